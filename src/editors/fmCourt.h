#pragma once
// The list window of the courts; see TfrmCodeTableList and the member's description.
#include "editors/fmCodeTableList.h"

class TfrmCourt : public TfrmCodeTableList
{
    Q_OBJECT
public:
    using TfrmCodeTableList::TfrmCodeTableList;
};
