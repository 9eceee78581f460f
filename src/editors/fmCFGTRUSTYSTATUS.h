#pragma once
// The list window of the inmate programs; see TfrmCodeTableList and the member's
// description. The grid shows each program's item totals; a program is edited in place in
// TfrmInmateProgramsEdit, and the list is read again when that window closes. A program
// that has program items is not deleted (the items belong to other modules); deleting one
// removes its supervisors with it, in one unit of work.
#include "editors/fmCodeTableList.h"

class TfrmCFGTRUSTYSTATUS : public TfrmCodeTableList
{
    Q_OBJECT
public:
    using TfrmCodeTableList::TfrmCodeTableList;
};
