#pragma once
// Wiring of the medical settings windows into the main menu: Medications, Medical
// Interactions and Global Medical Fee (the Application Settings / Medical sub-menu).
//
//   RegisterMedicalWindows(EditorRegistry::instance());   // once, at start-up
class EditorRegistry;

void RegisterMedicalWindows(EditorRegistry& registry);
