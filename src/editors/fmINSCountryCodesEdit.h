#pragma once
// The country code edit window: the country, its code and the consulate to notify, in four lines; the focus is left where it falls.
// Bound to dtsINSCountryCodes of the configuration data module.
#include "editors/fmCodeTableEdit.h"

class TfrmINSCountryCodesEdit : public TfrmCodeTableEdit
{
    Q_OBJECT
public:
    explicit TfrmINSCountryCodesEdit(QWidget* owner = nullptr);
    // The fields of the window.
    static QList<RecordViewField> Fields();
};
