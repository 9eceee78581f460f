#pragma once
// The list window of the case level codes; see TfrmCodeTableList and the member's
// description (a code already in the table is refused before the row is stored, on add
// and on edit alike; "Custom" sets the level to -1, a rule of the data module).
#include "editors/fmCodeTableList.h"

class TfrmCFGCASESTATUS : public TfrmCodeTableList
{
    Q_OBJECT
public:
    using TfrmCodeTableList::TfrmCodeTableList;
};
