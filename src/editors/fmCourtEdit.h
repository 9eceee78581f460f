#pragma once
// The court edit window: the court's address, telephone and fax, its State chosen from the state codes of the master configuration module.
// Bound to dsCFGCOURT of the configuration data module.
#include "editors/fmCodeTableEdit.h"

class TfrmCourtEdit : public TfrmCodeTableEdit
{
    Q_OBJECT
public:
    explicit TfrmCourtEdit(QWidget* owner = nullptr);
    // The fields of the window.
    static QList<RecordViewField> Fields();
};
