#pragma once
// The ICE country code edit window: the country, its code and the consulate's contact in four lines.
// Its fields and caption are those of its code list's description (CodeTableDescription).
#include "editors/fmCodeTableEdit.h"

class TfrmINSCountryCodesEdit : public TfrmCodeTableEdit
{
    Q_OBJECT
public:
    using TfrmCodeTableEdit::TfrmCodeTableEdit;
};
