/*
 * Registers the medical settings windows with the editor registry. The medication list and the
 * medication interactions list are code tables made from their descriptions, and the global
 * medical fee form is registered through a factory.
 */
#include "operations/MedicalWindows.h"

#include "app/EditorRegistry.h"
#include "editors/CodeTableEditors.h"
#include "operations/fmCFGGlobalMedicalFee.h"
#include "operations/fmCFGMedication.h"
#include "operations/fmMedicationInteractionsList.h"

void RegisterMedicalWindows(EditorRegistry& registry)
{
    RegisterCodeTableEditor(registry, MedicationListDescription());
    RegisterCodeTableEditor(registry, MedicationInteractionsListDescription());
    registry.registerEditor(EditorCommand::GlobalMedicalFee,
                            [](const EditorContext& modules, QWidget* owner) -> QWidget* {
                                return new TfrmCFGGlobalMedicalFee(modules, owner);
                            });
}
