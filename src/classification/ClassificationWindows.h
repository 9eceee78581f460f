#pragma once
// Wiring of the windows of this library into the main menu (the custody evaluation).
//
//   RegisterClassificationWindows(EditorRegistry::instance());   // once, at start-up
class EditorRegistry;

void RegisterClassificationWindows(EditorRegistry& registry);
