#pragma once
// The charge status edit window: code and description in capitals and whether charges in
// the status count as prior charges. Its fields and caption are those of its code list's
// description (CodeTableDescription).
#include "editors/fmCodeTableEdit.h"

class TfrmCFGCHARGESTATUSedit : public TfrmCodeTableEdit
{
    Q_OBJECT
public:
    using TfrmCodeTableEdit::TfrmCodeTableEdit;
};
