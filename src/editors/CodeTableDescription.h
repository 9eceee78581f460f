#pragma once
// The code-table editors are one list window (TfrmCodeTableList) driven by a description
// per code list. A description says everything that differs between the lists: the
// window's class name, caption and factory, the menu command that opens it, the dataset
// and data source of the configuration data module it binds to, the grid columns, how a
// row is edited (the fields, laid out by RecordForm in a dedicated edit window or in the
// record-view dialog, and that window's caption), the empty-list messages with their box
// kinds, the delete question, rows the system needs, new-row defaults and the list's own
// rules (when its dataset opens and closes, when the list is refreshed). Nothing about a
// list is written anywhere else: the menu command opens the window its description makes.
//
// A description names its dataset and data source, it does not hold them: the window
// resolves them against the configuration data module it is given (EditorContext, from the
// editor registry), so one description serves the modules of any site.
//
//   const CodeTableDescription& d = CodeTableDescriptionOf(CodeTableMember::Judge);
//   d.windowClass   == "TfrmCFGJUDGE"
//   d.dataSet(module)                        -> module.tblCFGJUDGE
//   d.deleteQuestion(module.tblCFGJUDGE)     -> "Delete Judge:\r\rJudge: Adams?\r\r"
//   TfrmCodeTableList* w = d.createWindow(modules, owner);
//
// A new flat code list is one row (the dataset and data source are the data module's,
// found by their names; its columns are its fields):
//
//   list << CodeTableDescription::flatList("Escort Types", "TfrmCFGEscortTypes", "Escort Types",
//               EditorCommand::EscortTypes, "tblCfgEscortTypes", "dtsCfgEscortTypes", "Escort Type",
//               {RecordViewField::edit("Code", 5, "Code"), RecordViewField::edit("Description", 35,
//               "Description")});
#include "app/EditorContext.h"
#include "platform/MessageService.h"
#include "widgets/DbGrid.h"
#include "widgets/RecordForm.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

class DataSet;
class DataSource;
class TdtmVARDO;
class QDialog;
class QWidget;
class TfrmCodeTableList;

enum class CodeTableMember
{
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
    CaseLevel,
    ChargeStatus,
    CprRanges,
    InmatePrograms,
};

// What View/Edit or Delete says when the list is empty. Without a check the command
// goes ahead on the empty list.
struct EmptyListMessage
{
    bool check = false;
    MsgKind kind = MsgKind::Information;
    QString text;
    MsgButton button = MsgButton::Ok; // the box's one button

    static EmptyListMessage none() { return {}; }
    static EmptyListMessage information(const QString& text) { return {true, MsgKind::Information, text}; }
    static EmptyListMessage warning(const QString& text) { return {true, MsgKind::Warning, text}; }
    // An information box whose one button is Yes.
    static EmptyListMessage informationYes(const QString& text)
    {
        return {true, MsgKind::Information, text, MsgButton::Yes};
    }
};

// Why a list refuses a delete or a post: the message shown and its box kind.
struct CodeTableRefusal
{
    MsgKind kind = MsgKind::Warning;
    QString text;
};
using CodeTableRowCheck = std::function<std::optional<CodeTableRefusal>(DataSet*, const EditorContext&)>;

// A button of the list's own, placed before "&Close"; click runs with the list window.
struct CodeTableButton
{
    QString objectName; // "btnLinkToFBI"
    QString caption;    // "&Link To FBI Code"
    std::function<void(TfrmCodeTableList&)> click;
};

// When a list opens its dataset and whether it closes it again.
enum class CodeTableOpenRule
{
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
    // The lists built into the program; a list added by description alone has none.
    std::optional<CodeTableMember> member;
    QString name;        // "Judge"
    QString windowClass; // "TfrmCFGJUDGE"
    // Makes the list window (a class of the member's own) over the given modules; empty: a
    // TfrmCodeTableList.
    std::function<TfrmCodeTableList*(const CodeTableDescription&, const EditorContext& modules,
                                     QWidget* owner)>
        listWindow;
    QString caption;        // "Judge List"
    QString menuCommand;    // objectName of the main menu item ("mmiCFGJUDGE"); empty: opened by code only
    QString menuCaption;    // "&Judge List"
    QString dataSetName;    // "tblCFGJUDGE"
    QString dataSourceName; // "dsCFGJUDGE"
    // The dataset and data source of the given module (null when it has none).
    std::function<DataSet*(TdtmVARDO&)> dataSet;
    std::function<DataSource*(TdtmVARDO&)> dataSource;

    QList<DbGridColumn> columns;
    bool gridDoubleClick = true; // a double click does what View/Edit does
    bool gridEnterViews = true;  // Enter on a row (not being edited) does what View/Edit does
    // Buttons of the list's own, before "&Close", and captions replacing the standard
    // buttons' (by objectName: "btnAdd", "btnViewEdit", "btnDelete", "btnClose").
    QList<CodeTableButton> extraButtons;
    QList<QPair<QString, QString>> buttonCaptions;
    bool gridEditable = false; // the grid edits in place

    // Editing: a dedicated edit window (editWindow set, a TfrmCodeTableEdit) or the
    // record-view dialog, either over the fields below.
    QString editClass;   // "TfrmJudgeEdit"; empty for record-dialog members
    QString editCaption; // caption of the edit window or of the record dialog
    std::function<QDialog*(const CodeTableDescription&, const EditorContext& modules, QWidget* owner)>
        editWindow;
    QList<RecordViewField> fields;
    // Lists of drop-down fields that come from a data module (field name, the list's data
    // source in the given modules); fieldsFor binds them to a window's modules.
    QList<QPair<QString, std::function<DataSource*(const EditorContext&)>>> moduleLookups;
    bool focusFirstField = true; // the edit window puts the focus in its first field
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
    // Values a new row starts with (set right after the insert rule gave it its key), then
    // values computed for it (from other rows, the modules, ...).
    QList<QPair<QString, QVariant>> newRowDefaults;
    std::function<void(DataSet*, const EditorContext&)> newRowValues;
    // Delete: a refusal shows its message and deletes nothing (no question is asked).
    CodeTableRowCheck deleteGuard;
    // Deletes the current row after the question instead of the plain delete (a row with
    // rows of its own in other tables: all of them in one unit of work). Errors are shown.
    std::function<void(DataSet*, const EditorContext&)> deleteRow;
    // Runs before every post of the list's dataset while the window is open (the edit
    // window's, the record dialog's or the grid's): a refusal shows its message and the
    // row stays as it is, in its state. A check that cannot run (its statement raises)
    // refuses the post too, with the error shown.
    CodeTableRowCheck postCheck;

    CodeTableOpenRule openRule = CodeTableOpenRule::OnShow;
    bool refreshAfterDelete = true;
    bool refreshAfterAdd = false;
    bool refreshAfterEdit = false;
    bool cancelPendingAfterAdd = false; // a row left in insert after the dialog is cancelled
    bool editBeforeView = false;        // View/Edit puts the row in edit first

    bool usesEditWindow() const { return bool(editWindow); }
    // The fields, their module lookups bound to the given modules.
    QList<RecordViewField> fieldsFor(const EditorContext& modules) const;
    // The list window over the given modules, of the member's own class when it has one
    // (owner null: the application's). The caller frees it. Raises EKvException when no
    // configuration data module is given.
    TfrmCodeTableList* createWindow(const EditorContext& modules, QWidget* owner = nullptr) const;

    // A flat code list edited in the record-view dialog, bound to the data module's
    // dataset and data source of the given names. Its grid shows its fields (text, check
    // box, colour and value-list columns); the empty list warns "There are no records to
    // view." / "There are no records to delete.", Delete asks "Are you sure you want to
    // delete this record?", and a row the dialog leaves pending after an add is cancelled.
    // Set any member afterwards to depart from that.
    static CodeTableDescription flatList(const QString& name, const QString& windowClass,
                                         const QString& caption, const QString& menuCommand,
                                         const QString& dataSetName, const QString& dataSourceName,
                                         const QString& editCaption, const QList<RecordViewField>& fields);
};

// The warning of rows the system needs (two blanks after the first full stop).
inline const QString CodeTableRequiredBySystemText =
    QStringLiteral("This record may not be deleted.  It is required by the system.");

// Every member, in menu-table order.
const QList<CodeTableDescription>& CodeTableDescriptions();
const CodeTableDescription& CodeTableDescriptionOf(CodeTableMember member);
// The member of a window class name ("TfrmCFGJUDGE"); null when there is none.
const CodeTableDescription* FindCodeTableDescription(const QString& windowClass);
