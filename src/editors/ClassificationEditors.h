#pragma once
// Wiring of the classification windows that are not code lists into the main menu (the
// suicide test templates, the inmate status and disposition code frames, the inmate skills).
//
//   RegisterClassificationEditors(EditorRegistry::instance());   // once, at start-up
class EditorRegistry;

void RegisterClassificationEditors(EditorRegistry& registry);
