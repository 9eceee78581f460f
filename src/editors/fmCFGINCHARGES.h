#pragma once
// The list window of the institutional charges; see TfrmCodeTableList and the member's description.
#include "editors/fmCodeTableList.h"

class TfrmCFGINCHARGES : public TfrmCodeTableList
{
    Q_OBJECT
public:
    using TfrmCodeTableList::TfrmCodeTableList;
};
