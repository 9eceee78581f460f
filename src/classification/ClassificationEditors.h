#pragma once
// Wiring of the classification windows into the main menu.
//
//   RegisterClassificationEditors(EditorRegistry::instance());   // once, at start-up
class EditorRegistry;

void RegisterClassificationEditors(EditorRegistry& registry);
