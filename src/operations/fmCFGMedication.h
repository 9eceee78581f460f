#pragma once
// Medications Info: the site's medications (CFGMEDICATION), a code list
// (MedicationListDescription) edited in the record dialog "Medication Info", with a button
// that prints the medication list. The medication table is opened when the window is made
// (only when it is closed) and left open when it closes.
//
// Deleting a medication also deletes the interactions that name it, in one unit of work;
// the question says how many there are.
#include "editors/CodeTableDescription.h"
#include "editors/fmCodeTableList.h"

#include <QString>

class TfrmCFGMedication : public TfrmCodeTableList
{
    Q_OBJECT
public:
    TfrmCFGMedication(const CodeTableDescription& description, const EditorContext& modules,
                      QWidget* owner = nullptr);

public slots:
    // The medication list through the report engine's preview, with the hourglass while it
    // is prepared; errors are shown.
    void btnPrintClick();
};

// The list's description (menu command "Medications1").
CodeTableDescription MedicationListDescription();

// The entry patterns of the record dialog: the number is a letter or a digit followed by
// up to four letters, digits or hyphens (letters in upper case); the cost a decimal number
// with optional thousands separators, decimals and exponent, negative with a leading minus
// or in parentheses.
inline const QString MedicationNumberMask = QStringLiteral("{&,#}[&,#,-][&,#,-][&,#,-][&,#,-]");
QString MedicationCostMask();

// The delete question: the plain question, and a warning of the interactions that go with
// the medication when it has any.
QString MedicationDeleteQuestion(int interactionCount);
