#pragma once
// The relationship edit window: the relationship to the inmate, in capitals.
// Its fields and caption are those of its code list's description (CodeTableDescription).
#include "editors/fmCodeTableEdit.h"

class TfrmRelationshipEdit : public TfrmCodeTableEdit
{
    Q_OBJECT
public:
    using TfrmCodeTableEdit::TfrmCodeTableEdit;
};
