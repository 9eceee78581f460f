#pragma once
// The classification edit window: code and description, in capitals.
// Its fields and caption are those of its code list's description (CodeTableDescription).
#include "editors/fmCodeTableEdit.h"

class TfrmClassEdit : public TfrmCodeTableEdit
{
    Q_OBJECT
public:
    using TfrmCodeTableEdit::TfrmCodeTableEdit;
};
