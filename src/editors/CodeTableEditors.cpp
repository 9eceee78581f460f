/*
 * Registers one window factory for each code-table description that has a menu command; each
 * factory keeps its own const copy of the description and builds the window over the modules it is
 * given.
 */
#include "editors/CodeTableEditors.h"

#include "app/EditorRegistry.h"
#include "editors/fmCodeTableList.h"

#include <memory>

void RegisterCodeTableEditor(EditorRegistry& registry, const CodeTableDescription& description)
{
    auto kept = std::make_shared<const CodeTableDescription>(description);
    registry.registerEditor(description.menuCommand,
                            [kept](const EditorContext& modules, QWidget* owner) -> QWidget* {
                                return kept->createWindow(modules, owner);
                            });
}

void RegisterCodeTableEditors(EditorRegistry& registry)
{
    for (const CodeTableDescription& d : CodeTableDescriptions())
        if (!d.menuCommand.isEmpty()) RegisterCodeTableEditor(registry, d);
}
