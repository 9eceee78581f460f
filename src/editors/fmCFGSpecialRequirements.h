#pragma once
// The list window of the special requirements; see TfrmCodeTableList and the member's description.
#include "editors/fmCodeTableList.h"

class TfrmCFGSpecialRequirements : public TfrmCodeTableList
{
    Q_OBJECT
public:
    using TfrmCodeTableList::TfrmCodeTableList;
};
