#pragma once
// Unit fmVardo: the main window "Jail Configuration". It is created last at start-up and
// lives until the program ends. On its first show it frees the splash, signs the user in
// (interactively, or for the program that started this one: user name, access level and
// that program's login session key on the command line), decides from the access level
// whether the program may run and whether the settings menu is usable, and sets every
// on/off item of the settings menu from the shared settings table.
//
// The settings menu opens the editors (through the editor registry, which this window
// gives the data modules the editors work on; a command whose window is not registered
// stays in its place, disabled) and switches the site-wide
// settings that are plain menu choices; a setting is written the moment its item is
// clicked. The menu is described once, as a table of rows (fmVardoMenu.h). The client
// area shows the primary agency's logo.
#include "app/EditorContext.h"
#include "desktop/utThemeSupport.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class DbImage;
class QAction;
class QActionGroup;
class QCloseEvent;
class QMenu;
class QMenuBar;
class QShowEvent;
struct MainMenuRow;

class TfrmJBCFGMainMenu : public TOrvMainThemeForm
{
    Q_OBJECT
public:
    static constexpr int FormWidth = 800;
    static constexpr int FormHeight = 600;

    explicit TfrmJBCFGMainMenu(QWidget* parent = nullptr);
    ~TfrmJBCFGMainMenu() override;

    // FormCreate: the size and position, and the logo dataset opened (run by the
    // application right after construction).
    void DoCreate();

    // The command line of the program (without the program name). Empty: interactive
    // sign-in. Otherwise: login name, access level, login session key of the starting
    // program.
    // USER LEVEL from the command line; the starting program's session key comes from the
    // environment (SessionCheck::TakeSessionKeyFromEnvironment).
    void SetCommandLineArguments(const QStringList& arguments, const QString& sessionKey = QString())
    {
        m_arguments = arguments;
        m_sessionKey = sessionKey;
    }
    QStringList CommandLineArguments() const { return m_arguments; }

    // FormShow: the start (runs once, at the first show).
    void FormShow();
    bool Started() const { return m_started; }

    // Ends the program: the message loop stops after the current event. Replaceable so a
    // test can see the termination without its own event loop ending.
    using TerminateHandler = std::function<void()>;
    void SetTerminateHandler(TerminateHandler handler) { m_terminateHandler = std::move(handler); }
    bool Terminated() const { return m_terminated; }

    // Texts.
    static QString Caption();            // "Jail Configuration"
    static QString LoginDialogCaption(); // "Jail Configuration Module"
    static QString NoRightsMessage();    // "You do not have rights to access this module. ..."
    static QString CloseQuestion();      // "Do you want to close VarDO?"
    static QString SettingsCaption();    // "&Application Settings" (design caption)
    static QString SettingsCaptionFA();  // "Application Settings"
    static QString SettingsCaptionLA();  // "You do not have rights To Configure the Jail System"

    // Every menu item by objectName (submenus by the objectName of their QMenu).
    QAction* Item(const QString& objectName) const { return m_items.value(objectName); }
    QMenu* Submenu(const QString& objectName) const { return m_menus.value(objectName); }

    // Components (objectName = member name).
    QMenuBar* mnuVARDO = nullptr;
    QMenu* File1 = nullptr;
    QMenu* ApplicationOptions1 = nullptr;
    QMenu* Help2 = nullptr;
    DbImage* imgLogo = nullptr;

    // The menu commands that open windows, as their item names (see EditorRegistry.h).
    QStringList EditorCommands() const { return m_editorCommands; }
    // Enables each editor command whose window is registered and disables the others.
    void UpdateEditorCommands();
    // What Help says when the site sets no help folder.
    static QString NoHelpFolderMessage();

public slots:
    void mmiExitClick();
    void miUserDefinedLabelsClick();
    void Help1Click();
    void RunEditorCommand(const QString& command);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Builds the menu bar from the menu's table (fmVardoMenu.h).
    void BuildMenu();
    QAction* AddRow(QMenu* parent, const MainMenuRow& row, QActionGroup*& group);

    bool SignIn();
    void Terminate();
    void RefuseAndTerminate();
    // Sets the setting items, the items shown by a setting and the captions taken from a
    // setting, from the shared settings table.
    void ReadMenuSettings();
    void ApplyAccessLevel(const QString& level);

    // The handlers of the setting items.
    void SettingChoiceClick(QAction* item, bool wasChecked);
    void SetIdReportMenuItems(QAction* item);
    void NumberSettingClick(QAction* item);

    const MainMenuRow* RowOf(QAction* item) const { return m_rows.value(item); }

    QStringList m_arguments;
    QString m_sessionKey;
    bool m_started = false;
    bool m_terminated = false;
    TerminateHandler m_terminateHandler;
    QHash<QString, QAction*> m_items;
    QHash<QString, QMenu*> m_menus;
    QHash<QAction*, const MainMenuRow*> m_rows;
    QList<QAction*> m_rowItems; // the items of the rows, in menu order
    QStringList m_editorCommands;
    EditorContext m_editorModules; // what this window gave the editor registry
};

extern TfrmJBCFGMainMenu* frmJBCFGMainMenu;
