#pragma once
// Medical Interactions: the pairs of medications that must not be taken together
// (CFGMEDINTERACTION), a code list (MedicationInteractionsListDescription) whose rows are
// edited in TfrmEditMedicalInteraction. Every pair is stored as two rows, (A, B) and
// (B, A); adding, editing and deleting keep both alike (TVardoMedical).
//
// The grid groups its columns under "Medication" and "Interacting Medication" and wraps
// long names; the interaction table is opened when the window is shown, ordered by the
// medication's name, and closed when it closes.
#include "editors/CodeTableDescription.h"
#include "editors/fmCodeTableList.h"

class TfrmMedicationInteractionsList : public TfrmCodeTableList
{
    Q_OBJECT
public:
    TfrmMedicationInteractionsList(const CodeTableDescription& description, const EditorContext& modules,
                                   QWidget* owner = nullptr);
};

// The list's description (menu command "MedicalInteractions1").
CodeTableDescription MedicationInteractionsListDescription();
// "Delete interaction: <name> ---> <interacting name>"
QString MedicationInteractionDeleteQuestion(const QString& medicationName, const QString& interactName);
