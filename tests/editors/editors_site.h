#pragma once
// A temporary embedded site for the code-table editor tests (TestSite, optionally with
// the demonstration data), with the master configuration, configuration data and shared
// settings modules created over it and published through their globals, as the program does at start-up
// (DataModules).
//
// Also: acting on the next editor dialog without blocking, and finding a field's control
// in an edit window or record-view dialog.
#include "DataModules.h"
#include "ModalHelper.h"
#include "TestSite.h"
#include "app/EditorContext.h"

#include <QDialog>
#include <QString>
#include <functional>
#include <memory>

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
