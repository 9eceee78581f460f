/*
 * Registers the custody evaluation window under its editor command; each call of the factory makes
 * a new TfrmCFGCustAssessPoints from the given modules and owner.
 */
#include "classification/ClassificationWindows.h"

#include "app/EditorRegistry.h"
#include "classification/fmCFGCustAssessPoints.h"

void RegisterClassificationWindows(EditorRegistry& registry)
{
    registry.registerEditor(EditorCommand::CustodyEvaluationCodes,
                            [](const EditorContext& modules, QWidget* owner) -> QWidget* {
                                return new TfrmCFGCustAssessPoints(modules, owner);
                            });
}
