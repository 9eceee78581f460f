#pragma once
// The classification edit window: description and code, both in upper case.
// Bound to dsCFGCLASS of the configuration data module.
#include "editors/fmCodeTableEdit.h"

class TfrmClassEdit : public TfrmCodeTableEdit
{
    Q_OBJECT
public:
    explicit TfrmClassEdit(QWidget* owner = nullptr);
    // The fields of the window.
    static QList<RecordViewField> Fields();
};
