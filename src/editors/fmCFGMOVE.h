#pragma once
// The list window of the movement destinations and locations; see TfrmCodeTableList and the member's
// description.
#include "editors/fmCodeTableList.h"

class TfrmCFGMOVE : public TfrmCodeTableList
{
    Q_OBJECT
public:
    using TfrmCodeTableList::TfrmCodeTableList;
};
