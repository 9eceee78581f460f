#pragma once
// The relationship edit window: the relationship to the inmate, in upper case.
// Bound to dtsCfgRelationship of the configuration data module.
#include "editors/fmCodeTableEdit.h"

class TfrmRelationshipEdit : public TfrmCodeTableEdit
{
    Q_OBJECT
public:
    explicit TfrmRelationshipEdit(QWidget* owner = nullptr);
    // The fields of the window.
    static QList<RecordViewField> Fields();
};
