#pragma once
// The main menu of the main window as one table of rows, in menu order: submenus (closed
// by an end row), editor commands, plain commands, separators and the items that switch a
// site setting, each with its object name, caption, short-cut and state. The window builds
// its menu from these rows and sets the setting items from the rows' settings
// (fmVardo.cpp); nothing about an item is written anywhere else.
//
// A new item is one row: Editor(EditorCommand::X, "Caption") for a window (registered in
// the editor registry; present and disabled until a window is registered), Choice(...) rows
// inside a submenu for a setting with a few values (one exclusive group per submenu), Flag(...)
// for the check items of a submenu, NumberSetting(...) for a number asked in the integer
// dialog.
#include "foundation/SiteSettingDeclarations.h"

#include <QKeySequence>
#include <QList>
#include <QString>

class TfrmJBCFGMainMenu;

struct MainMenuRow
{
    enum Kind
    {
        Submenu, // opens a submenu; the rows up to its EndSubmenu are its items
        EndSubmenu,
        Editor,  // opens a window through the editor registry (name = the command)
        Command, // runs a slot of the window
        Separator,
        Choice,        // radio item: stores value in setting when clicked
        Flag,          // check item of a submenu: shows setting; without a setting it is the
                       // submenu's fallback, checked exactly when none of the others is
        NumberSetting, // asks for setting's number in the integer dialog and stores it
    };
    using Slot = void (TfrmJBCFGMainMenu::*)();

    Kind kind = Separator;
    const char* name = nullptr; // the item's object name
    QString caption;
    QKeySequence shortcut;
    bool hidden = false;
    bool disabled = false; // separators
    Slot slot = nullptr;   // Command

    // Choice, Flag, NumberSetting: the setting; Editor: shown only while this boolean
    // setting is true; Submenu: the text setting put into captionTemplate.
    const SiteSetting* setting = nullptr;
    int value = 0;                   // Choice: the stored value (booleans 1 and 0)
    bool writesOnlyOnChange = false; // Choice: a click on the checked item writes nothing
    int groupIndex = 0;              // Choice, Flag: the menu group of the item
    QString captionTemplate;         // Submenu: "%1" is the setting's text
    // NumberSetting: the dialog's caption and prompt; cutoff: the variant that turns a
    // number typed above the maximum into the maximum.
    QString dialogCaption;
    QString prompt;
    bool cutoff = false;

    // Modifiers for the table.
    MainMenuRow Hidden() const
    {
        auto r = *this;
        r.hidden = true;
        return r;
    }
    MainMenuRow Disabled() const
    {
        auto r = *this;
        r.disabled = true;
        return r;
    }
    MainMenuRow Group(int index) const
    {
        auto r = *this;
        r.groupIndex = index;
        return r;
    }
    MainMenuRow WritesOnlyOnChange() const
    {
        auto r = *this;
        r.writesOnlyOnChange = true;
        return r;
    }
    MainMenuRow ShownWhen(const SiteSetting& s) const
    {
        auto r = *this;
        r.setting = &s;
        return r;
    }
    MainMenuRow CaptionFrom(const SiteSetting& s, const char* templ) const
    {
        auto r = *this;
        r.setting = &s;
        r.captionTemplate = QString::fromLatin1(templ);
        return r;
    }
};

// The rows of the menu bar, in menu order.
const QList<MainMenuRow>& MainMenuRows();
