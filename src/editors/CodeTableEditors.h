#pragma once
// Wiring of the code-table editors into the main menu.
//
//   RegisterCodeTableEditors(EditorRegistry::instance());   // once, at start-up
//
// registers, for the menu command of every description that has one (CodeTableDescription::menuCommand),
// a factory that makes the list's window through its description (createWindow: TfrmCourt,
// TfrmCFGJUDGE, ...) over the data modules the registry passes it (EditorContext); the
// registry shows it modally and frees it when it closes.
#include "editors/CodeTableDescription.h"

class EditorRegistry;

void RegisterCodeTableEditors(EditorRegistry& registry);
// One list (the description is kept with its command).
void RegisterCodeTableEditor(EditorRegistry& registry, const CodeTableDescription& description);
