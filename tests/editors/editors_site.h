#pragma once
// A temporary embedded site for the code-table editor tests (TestSite, optionally with
// the demonstration data), with the master configuration, configuration data and shared
// settings modules created over it and published through their globals, as the program does at start-up
// (DataModules).
//
// Also: acting on the next editor dialog without blocking, finding a field's control in an
// edit window or record-view dialog, and the small acts every editor test repeats (a button
// clicked or read, a grid column read, a linked-grids window opened, a picture saved).
#include "DataModules.h"
#include "ModalHelper.h"
#include "Screenshot.h"
#include "TestSite.h"
#include "app/EditorContext.h"

#include <QDialog>
#include <QProcess>
#include <QString>
#include <functional>
#include <memory>

class DbGrid;
class MessageScript;
class QPixmap;
class TfrmLinkedGrids;
class TdtmMastCfg;
class TdtmSharedINI;
class TdtmVARDO;

class EditorSite : public TestSite
{
public:
    explicit EditorSite(bool demo = false);
    ~EditorSite() override;

private:
    DataModules<TdtmMastCfg, TdtmVARDO, TdtmSharedINI> m_modules;
};

// The modules an EditorSite published in their globals, as the main window hands them to
// the editor registry.
EditorContext publishedModules();

// Runs action on the next modal dialog (ModalHelper). The list windows are modal
// themselves; the dialog sought is the one above them: while a list window is the active
// modal window, no action runs and the probe says the dialog was not reached.
inline std::shared_ptr<ModalProbe> onNextEditorDialog(std::function<void(QDialog*)> action)
{
    return onNextModal<QDialog>(std::move(action), {.skipClass = "TfrmCodeTableList"});
}

// The control of a field in an edit window ("ed"/"chk"/"cbo" + field) or a record-view
// dialog ("rv" + field).
QWidget* fieldControl(QDialog* dialog, const QString& field);
// Replaces the text of a line edit control by typing.
void typeInto(QWidget* control, const QString& text);

// Clicks the window's push button of that object name (a test failure when there is none).
void clickButton(QWidget* window, const char* button);
// The caption of the window's push button of that object name; empty when there is none.
QString buttonText(QWidget* window, const char* button);
// Boxes with only an OK button pass unanswered (they get OK); any other box stops the test.
void okBoxesNeedNoAnswer(MessageScript& script);
// The texts of one column of a grid, trimmed, top to bottom.
QStringList gridColumn(DbGrid* grid, int column = 0);
// The linked-grids window of that class on the published modules, shown and active; null
// when no description has that class.
std::unique_ptr<TfrmLinkedGrids> openLinkedGridsWindow(const char* windowClass);
// Focuses a level's grid of a linked-grids window the way a click does (the buttons
// follow it).
void focusGrid(TfrmLinkedGrids& window, int level);

// Another station holding a record's lock: helper_editorlock started with these arguments
// (the site file, the row's key, and optionally the dataset of the configuration data
// module and its key field), holding the lock until this goes.
class EditorLockHolder
{
public:
    explicit EditorLockHolder(const QStringList& arguments);
    ~EditorLockHolder();
    EditorLockHolder(const EditorLockHolder&) = delete;
    EditorLockHolder& operator=(const EditorLockHolder&) = delete;
    // The helper said it holds the lock.
    bool locked() const { return m_locked; }

private:
    QProcess m_process;
    bool m_locked = false;
};
