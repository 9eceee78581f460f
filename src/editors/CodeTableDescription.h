#pragma once
// The code-table editors are one list window (TfrmCodeTableList) driven by a description
// per code list. A description says everything that differs between the lists: the
// window's class name and caption, the menu command that opens it, the dataset and data
// source of the configuration data module it binds to, the grid columns, how a row is
// edited (a dedicated edit window or the generated record-view dialog with its fields),
// the empty-list messages with their box kinds, the delete question, rows the system
// needs, new-row defaults and the list's own rules (when its dataset opens and closes,
// when the list is refreshed).
//
//   const CodeTableDescription& d = CodeTableDescriptionOf(CodeTableMember::Judge);
//   d.windowClass   == "TfrmCFGJUDGE"
//   d.deleteQuestion(dtmVARDO->tblCFGJUDGE)  -> "Delete Judge:\r\rJudge: Adams?\r\r"
#include "widgets/DbGrid.h"
#include "platform/MessageService.h"
#include "widgets/RecordViewDialog.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class DataSet;
class DataSource;
class TdtmVARDO;
class QDialog;
class QWidget;

enum class CodeTableMember {
    Court,
    Judge,
    Classification,
    Relationship,
    CountryCodes,
    Movement,
    Vehicle,
    InstitutionalCharges,
    LogCodes,
    MedicalServiceCodes,
    WorkRelease,
    MedicalLabs,
    EducationLevel,
    IncidentTypes,
    KeepFromTypes,
    SpecialRequirements,
    ConditionAttitude,
    WatchTypes,
};

// What View/Edit or Delete says when the list is empty. Without a check the command
// goes ahead on the empty list.
struct EmptyListMessage
{
    bool check = false;
    MsgKind kind = MsgKind::Information;
    QString text;

    static EmptyListMessage none() { return {}; }
    static EmptyListMessage information(const QString& text) { return {true, MsgKind::Information, text}; }
    static EmptyListMessage warning(const QString& text) { return {true, MsgKind::Warning, text}; }
};

// When a list opens its dataset and whether it closes it again.
enum class CodeTableOpenRule {
    // Opens the dataset and moves to its first row when the window is shown; closes it
    // when the window closes.
    OnShow,
    // Opens it when the window is created, only when it is closed, without moving;
    // leaves it open when the window closes.
    OnCreateWhenClosedKeepOpen,
    // The same, but when the window is shown.
    OnShowWhenClosedKeepOpen,
    // Opens it when the window is created, only when it is closed; closes it when the
    // window closes.
    OnCreateWhenClosedCloseOnLeave,
};

struct CodeTableDescription
{
    CodeTableMember member = CodeTableMember::Court;
    QString name;           // "Judge"
    QString windowClass;    // "TfrmCFGJUDGE"
    QString caption;        // "Judge List"
    QString menuCommand;    // objectName of the main menu item ("mmiCFGJUDGE")
    QString menuCaption;    // "&Judge List"
    QString dataSetName;    // "tblCFGJUDGE"
    QString dataSourceName; // "dsCFGJUDGE"
    std::function<DataSet*(TdtmVARDO&)> dataSet;
    std::function<DataSource*(TdtmVARDO&)> dataSource;

    QList<DbGridColumn> columns;
    bool gridDoubleClick = true;  // a double click does what View/Edit does
    bool gridEditable = false;    // the grid edits in place

    // Editing: a dedicated edit window (editWindow set) or the record-view dialog over
    // the fields below.
    QString editClass;    // "TfrmJudgeEdit"; empty for record-dialog members
    QString editCaption;  // caption of the edit window or of the record dialog
    std::function<QDialog*(QWidget* owner)> editWindow;
    QList<RecordViewField> fields;
    bool navigator = false;
    bool confirmCancel = true;
    bool stayOnTop = false;
    bool labelsBelow = false;

    EmptyListMessage emptyOnView;
    EmptyListMessage emptyOnDelete;
    std::function<QString(DataSet*)> deleteQuestion;
    // Rows the system needs: when protectedField of the row, upper-cased and trimmed, is
    // one of protectedValues, Delete shows the warning and deletes nothing.
    QString protectedField;
    QStringList protectedValues;
    // Values a new row starts with (set right after the insert rule gave it its key).
    QList<QPair<QString, QVariant>> newRowDefaults;

    CodeTableOpenRule openRule = CodeTableOpenRule::OnShow;
    bool refreshAfterDelete = true;
    bool refreshAfterAdd = false;
    bool refreshAfterEdit = false;
    bool cancelPendingAfterAdd = false;  // a row left in insert after the dialog is cancelled
    bool editBeforeView = false;         // View/Edit puts the row in edit first

    bool usesEditWindow() const { return bool(editWindow); }
};

// The warning of rows the system needs (two blanks after the first full stop).
inline const QString CodeTableRequiredBySystemText =
    QStringLiteral("This record may not be deleted.  It is required by the system.");

// Every member, in menu-table order.
const QList<CodeTableDescription>& CodeTableDescriptions();
const CodeTableDescription& CodeTableDescriptionOf(CodeTableMember member);
// The member of a window class name ("TfrmCFGJUDGE"); null when there is none.
const CodeTableDescription* FindCodeTableDescription(const QString& windowClass);
