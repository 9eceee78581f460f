#pragma once
// Wiring of the code-table editors into the main menu.
//
//   RegisterCodeTableEditors(EditorRegistry::instance());   // once, at start-up
//
// registers, for the menu command of every member (its CodeTableDescription::menuCommand),
// a factory creating the member's list window (TfrmCourt, TfrmCFGJUDGE, ...); the registry
// shows it modally and frees it when it closes.
#include "editors/CodeTableDescription.h"

class EditorRegistry;
class TfrmCodeTableList;
class QWidget;

void RegisterCodeTableEditors(EditorRegistry& registry);
// The list window of a member, of the member's own class.
TfrmCodeTableList* CreateCodeTableWindow(CodeTableMember member, QWidget* owner = nullptr);
