#pragma once
// Wiring of the user-defined forms into the program: the classification interview list
// in the main menu, over the program's form store (dtmUserDefForms).
//
//   RegisterUserFormWindows(EditorRegistry::instance());   // once, at start-up
class EditorRegistry;

void RegisterUserFormWindows(EditorRegistry& registry);
