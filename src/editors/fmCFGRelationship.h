#pragma once
// The list window of the relationships to the inmate; see TfrmCodeTableList and the member's description.
#include "editors/fmCodeTableList.h"

class TfrmCFGRelationship : public TfrmCodeTableList
{
    Q_OBJECT
public:
    using TfrmCodeTableList::TfrmCodeTableList;
};
