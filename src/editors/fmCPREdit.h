#pragma once
// The CPR range edit window: class, code, and the range's ends. Its fields and caption are
// those of its code list's description (CodeTableDescription).
#include "editors/fmCodeTableEdit.h"

class TfrmCPREdit : public TfrmCodeTableEdit
{
    Q_OBJECT
public:
    using TfrmCodeTableEdit::TfrmCodeTableEdit;
};
