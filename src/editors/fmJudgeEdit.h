#pragma once
// The judge edit window: the judge's name.
// Bound to dsCFGJUDGE of the configuration data module.
#include "editors/fmCodeTableEdit.h"

class TfrmJudgeEdit : public TfrmCodeTableEdit
{
    Q_OBJECT
public:
    explicit TfrmJudgeEdit(QWidget* owner = nullptr);
    // The fields of the window.
    static QList<RecordViewField> Fields();
};
