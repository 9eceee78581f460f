/*
 * Adds the classification windows to the editor registry. The detail editors are registered
 * through RegisterDetailEditors first, and then the suicide test templates and inmate skills
 * commands each get a factory that builds their window from the context and owner it is given.
 */
#include "editors/ClassificationEditors.h"

#include "app/EditorRegistry.h"
#include "editors/fmCFGSuicTestOptions.h"
#include "editors/fmDetail.h"
#include "editors/fmInmateSkills.h"

void RegisterClassificationEditors(EditorRegistry& registry)
{
    RegisterDetailEditors(registry);
    registry.registerEditor(EditorCommand::SuicidalTestTemplates,
                            [](const EditorContext& modules, QWidget* owner) -> QWidget* {
                                return new TfrmCFGSuicTestOptions(modules, owner);
                            });
    registry.registerEditor(EditorCommand::InmateSkills,
                            [](const EditorContext& modules, QWidget* owner) -> QWidget* {
                                return new TfrmInmateSkills(modules, owner);
                            });
}
