#pragma once
// The court edit window: the court's address, telephone and fax, its State chosen from the state codes of the
// master configuration module. Its fields and caption are those of its code list's description
// (CodeTableDescription).
#include "editors/fmCodeTableEdit.h"

class TfrmCourtEdit : public TfrmCodeTableEdit
{
    Q_OBJECT
public:
    using TfrmCodeTableEdit::TfrmCodeTableEdit;
};
