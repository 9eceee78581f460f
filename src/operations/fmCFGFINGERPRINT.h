#pragma once
// Fingerprinting Configuration: the identifier/value pairs of the AFIS interface
// (CFGFINGERPRINT), a code list (FingerprintListDescription) with its own edit window.
// Identifiers may be empty or repeated: the interface that reads them decides.
#include "editors/CodeTableDescription.h"
#include "editors/fmCodeTableEdit.h"
#include "editors/fmCodeTableList.h"

class QLineEdit;

class TfrmCFGFINGERPRINT : public TfrmCodeTableList
{
    Q_OBJECT
public:
    TfrmCFGFINGERPRINT(const CodeTableDescription& description, const EditorContext& modules,
                       QWidget* owner = nullptr);
};

// "Identifier:" dbeIdentifier and "Value:" dbeValue; the cursor starts in the value box
// when the identifier is filled.
class TfrmCFGFINGERPRINTedit : public TfrmCodeTableEdit
{
    Q_OBJECT
public:
    TfrmCFGFINGERPRINTedit(const CodeTableDescription& description, const EditorContext& modules,
                           QWidget* owner = nullptr);

    QLineEdit* dbeIdentifier = nullptr;
    QLineEdit* dbeValue = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};

// The list's description (menu command "miAFIS").
CodeTableDescription FingerprintListDescription();
// "Delete the following Identifier and Value?:" with each on its own line.
QString FingerprintDeleteQuestion(const QString& identifier, const QString& value);
