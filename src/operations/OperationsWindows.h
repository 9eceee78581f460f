#pragma once
// Wiring of the operations settings windows into the main menu: jail log options, the
// scheduler monitor's subjects and logging (their sub-menu is hidden, the commands are
// there all the same), the AFIS list and the verification scanners, and web services.
//
//   RegisterOperationsWindows(EditorRegistry::instance());   // once, at start-up
class EditorRegistry;

void RegisterOperationsWindows(EditorRegistry& registry);
