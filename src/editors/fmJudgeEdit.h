#pragma once
// The judge edit window: the judge's name.
// Its fields and caption are those of its code list's description (CodeTableDescription).
#include "editors/fmCodeTableEdit.h"

class TfrmJudgeEdit : public TfrmCodeTableEdit
{
    Q_OBJECT
public:
    using TfrmCodeTableEdit::TfrmCodeTableEdit;
};
