/*
 * Holds the fixed catalogue of code-table editors. build() fills one CodeTableDescription per
 * table: its list and edit window factories, the data-module members it works on, its grid columns
 * and record-view fields, and the messages, checks and options the list window reads.
 * CodeTableDescriptions() builds that list once, and every lookup (by member or by window class)
 * walks the same list, so the references and pointers returned stay valid for the life of the
 * program. fieldsFor binds per-window lookups to an EditorContext, and flatList gives the shared
 * shape used by the description-only lists.
 */
#include "editors/CodeTableDescription.h"

#include "app/EditorRegistry.h"
#include "app/dmVARDO.h"
#include "editors/fmCFGCASESTATUS.h"
#include "editors/fmCFGCHARGESTATUSedit.h"
#include "editors/fmCFGCLASS.h"
#include "editors/fmCFGConditionAttitude.h"
#include "editors/fmCFGEducationLevel.h"
#include "editors/fmCFGINCHARGES.h"
#include "editors/fmCFGIncidentTypes.h"
#include "editors/fmCFGJUDGE.h"
#include "editors/fmCFGKeepFromTypes.h"
#include "editors/fmCFGLOGCODE.h"
#include "editors/fmCFGMEDSVC.h"
#include "editors/fmCFGMOVE.h"
#include "editors/fmCFGMedLab.h"
#include "editors/fmCFGRelationship.h"
#include "editors/fmCFGSpecialRequirements.h"
#include "editors/fmCFGTRUSTYSTATUS.h"
#include "editors/fmCFGWatchType.h"
#include "editors/fmCFGWorkRelease.h"
#include "editors/fmCPREdit.h"
#include "editors/fmCfgCPR.h"
#include "editors/fmCfgChargeStatus.h"
#include "editors/fmClassEdit.h"
#include "editors/fmCodeTableList.h"
#include "editors/fmCourt.h"
#include "editors/fmCourtEdit.h"
#include "editors/fmINSCountryCodes.h"
#include "editors/fmINSCountryCodesEdit.h"
#include "editors/fmInmateProgramsEdit.h"
#include "editors/fmJudgeEdit.h"
#include "editors/fmRelationshipEdit.h"
#include "editors/fmVehicle.h"
#include "foundation/KvDBLib.h"
#include "foundation/KvMSAccess.h"
#include "foundation/KvMSSearchQuery.h"
#include "foundation/KvSQLDatabase.h"
#include "platform/DataSet.h"
#include "platform/DataSource.h"
#include "platform/KvExceptions.h"
#include "platform/MessageService.h"
#include "platform/UnitOfWork.h"
#include "settings/dmMastCfg.h"

namespace {

// A carriage return is the line break in the delete questions. Two in a row, as in most of them,
// leave a blank line between the parts of the question.
const QString CR = QStringLiteral("\r");

// The text of a field of the current row ("" when the list has no such field or row).
QString text(DataSet* ds, const char* field)
{
    // A null dataset gives the same null text as a missing field. That text concatenates as
    // nothing, so every delete question can still be built.
    Field* f = ds ? ds->findField(QString::fromLatin1(field)) : nullptr;
    return f ? f->asString() : QString();
}

// Message texts shared by many descriptions. Each description still picks for itself whether a
// text is shown as a warning or as information.
const QString NoRecordsToDelete = QStringLiteral("There are no records to delete.");
const QString NoRecordsToView = QStringLiteral("There are no records to view.");
const QString NoRecordsToViewOrEdit = QStringLiteral("There are no records to view or edit.");
const QString AreYouSure = QStringLiteral("Are you sure you want to delete this record?");

// The case level types, stored by number.
const QList<QPair<QString, QVariant>> kCaseLevelTypes = {{QStringLiteral("Felony"), 1},
                                                         {QStringLiteral("Misdemeanor"), 2},
                                                         {QStringLiteral("Other"), 3},
                                                         {QStringLiteral("Custom"), 4}};

// Refuses a row whose code another row of the table already has (blanks at the end and
// letter case ignored, as the site's server compares). The row's own key is left out, so
// a row stored again with its own code passes, on add and on edit alike. Table and column
// come from the description, never from input.
CodeTableRowCheck uniqueCode(const char* table, const char* column, const QString& refusal)
{
    // Only the table and column are spliced into the text; the code and row key stay parameters.
    // For example, CFGCASST and CASE_STATUS_CODE give "WHERE UPPER(RTRIM(CASE_STATUS_CODE)) =
    // UPPER(RTRIM(:Code)) AND UNIQUEKEY <> :RowKey".
    const QString sql =
        QStringLiteral("SELECT COUNT(*) FROM %1 (READUNCOMMITTED)\n"
                       "WHERE UPPER(RTRIM(%2)) = UPPER(RTRIM(:Code)) AND UNIQUEKEY <> :RowKey")
            .arg(QString::fromLatin1(table), QString::fromLatin1(column));
    // The column name is also the field name that the check reads from the current row, so the
    // description's column must exist in the dataset under that same name.
    const QString field = QString::fromLatin1(column);
    return
        [sql, field, refusal](DataSet* ds, const EditorContext& modules) -> std::optional<CodeTableRefusal> {
            const QString code = ds->fieldByName(field)->asString();
            const QString key = ds->fieldByName(QStringLiteral("UNIQUEKEY"))->asString();
            // Parameters go by position: the code fills :Code and the key fills :RowKey. For
            // example, a row with key 17 and code "fel " against another row holding "FEL" counts
            // 1 and is refused; a row storing its own code counts 0 and passes.
            const QVariant n = ExecuteScalar(modules.vardoModule().dbJail, sql, {code, key}, 1);
            // Any count above zero refuses the row. A zero count, or a result that is not a number
            // (toInt gives 0), lets it be stored.
            if (n.toInt() > 0) return CodeTableRefusal{MsgKind::Information, refusal};
            return std::nullopt;
        };
}

// Shorthand for a plain text grid column, so the column lists below stay one line per column.
DbGridColumn col(const char* field, int width, const QString& title)
{
    return DbGridColumn::text(QString::fromLatin1(field), width, title);
}
// Shorthand for a plain edit field. Callers chain modifiers such as asUpperCase or onLine onto the
// field it returns.
RecordViewField fld(const char* field, int width, const QString& label)
{
    return RecordViewField::edit(QString::fromLatin1(field), width, label);
}

// Binds a description to a dataset and data source member of the data module (members of
// one of its groups, Group).
template <class D, class Group>
void bind(CodeTableDescription& d, D* Group::*dataSet, DataSource* Group::*source, const char* dataSetName,
          const char* sourceName)
{
    // The member pointer may belong to a base class of the data module that declares it;
    // m.*dataSet reaches it through the module. The result converts to DataSet*, so D must derive
    // from DataSet.
    d.dataSet = [dataSet](TdtmVARDO& m) -> DataSet* { return m.*dataSet; };
    d.dataSource = [source](TdtmVARDO& m) { return m.*source; };
    // The member names are kept as text next to the accessors, for code that finds the dataset and
    // source by name.
    d.dataSetName = QString::fromLatin1(dataSetName);
    d.dataSourceName = QString::fromLatin1(sourceName);
}
// The macro turns the member names into strings. For example, BIND(d, tblCFGCOURT, dsCFGCOURT)
// stores "tblCFGCOURT" and "dsCFGCOURT" as the names and the matching member pointers as the
// accessors.
#define BIND(d, ds, src) bind(d, &TdtmVARDO::ds, &TdtmVARDO::src, #ds, #src)

// A member with its own list window class W (whose name is the member's window class).
template <class W> void listWindow(CodeTableDescription& d, CodeTableMember member)
{
    d.member = member;
    // The window class name is taken from W's meta-object, so FindCodeTableDescription finds this
    // description under W's own class name.
    d.windowClass = QString::fromLatin1(W::staticMetaObject.className());
    // The factory captures nothing; it receives the description as an argument, so it works
    // unchanged on every copy of the description.
    d.listWindow = [](const CodeTableDescription& desc, const EditorContext& modules,
                      QWidget* owner) -> TfrmCodeTableList* { return new W(desc, modules, owner); };
}

template <class W>
CodeTableDescription base(CodeTableMember member, const char* name, const char* caption,
                          const char* menuCommand, const char* menuCaption)
{
    // Only the list window and the menu parts are set here. The caller adds the data binding,
    // columns, edit fields and messages.
    CodeTableDescription d;
    listWindow<W>(d, member);
    d.name = QString::fromLatin1(name);
    d.caption = QString::fromLatin1(caption);
    d.menuCommand = QString::fromLatin1(menuCommand);
    d.menuCaption = QString::fromLatin1(menuCaption);
    return d;
}

// A member edited in a dedicated window of class W over its fields.
template <class W>
void editWindow(CodeTableDescription& d, const char* caption, const QList<RecordViewField>& fields)
{
    // As with the list window, the edit class name comes from W's meta-object, so the name and the
    // factory always match.
    d.editClass = QString::fromLatin1(W::staticMetaObject.className());
    d.editCaption = QString::fromLatin1(caption);
    d.editWindow = [](const CodeTableDescription& desc, const EditorContext& modules,
                      QWidget* owner) -> QDialog* { return new W(desc, modules, owner); };
    // These fields describe the edit window. fieldsFor binds any module lookups into a copy of
    // them, and this list itself is never modified.
    d.fields = fields;
}

// The state codes of the given master configuration module, opened for the court's State
// list.
DataSource* stateCodes(const EditorContext& modules)
{
    TdtmMastCfg* mastCfg = modules.mastCfg;
    // Without a master configuration module, or without its state table, no data source is
    // returned.
    if (!mastCfg || !mastCfg->tblCFGSTATE) return nullptr;
    // A failed open is reported as an error and goes no further. The table's data source is
    // returned whether or not the open succeeded.
    try {
        if (!mastCfg->tblCFGSTATE->active()) mastCfg->tblCFGSTATE->open();
    } catch (const EKvException& e) {
        MessageService::instance().error(e.message());
    }
    return mastCfg->DataSourceOf(mastCfg->tblCFGSTATE);
}

QList<CodeTableDescription> build()
{
    using M = CodeTableMember;
    // Each block below builds one description and appends it. The order of the blocks is the order
    // of CodeTableDescriptions(), which is also the order in which lookups search.
    QList<CodeTableDescription> list;

    {
        auto d = base<TfrmCourt>(M::Court, "Court", "Court Configuration", EditorCommand::CourtConfiguration,
                                 "C&ourt Configuration");
        BIND(d, tblCFGCOURT, dsCFGCOURT);
        // As wide as the columns' texts (20 and 30 characters).
        d.columns = {col("COURT", 20, QStringLiteral("Court")),
                     col("ADDRESS1", 30, QStringLiteral("Street Address")),
                     col("ADDRESS2", 30, QStringLiteral("Mailing Address"))};
        // One mask shared by PHONE and FAX, so both fields accept the same input format.
        const QString phoneMask = QStringLiteral("*3{#}-*4{#},{(*3{#}),*3{#}-}*3{#}-*4{#}");
        editWindow<TfrmCourtEdit>(
            d, "Add/Edit Court",
            {fld("COURT", 20, QStringLiteral("Court:")),
             fld("ADDRESS1", 30, QStringLiteral("Street Address:")),
             fld("ADDRESS2", 30, QStringLiteral("Mailing Address:")),
             fld("CITY", 20, QStringLiteral("City:")),
             // Typed in capitals when the state codes cannot be had. Its list is the window's
             // master configuration module's (moduleLookups).
             RecordViewField::lookup(QStringLiteral("STATE"), 4, QStringLiteral("State:"),
                                     std::function<DataSource*()>(), QStringLiteral("CODE"),
                                     QStringLiteral("CODE"))
                 .asUpperCase(),
             RecordViewField::masked(QStringLiteral("ZIP"), 10, QStringLiteral("ZipCode:"),
                                     QStringLiteral("*5{#}[-*4#]")),
             RecordViewField::masked(QStringLiteral("PHONE"), 13, QStringLiteral("Phone:"), phoneMask),
             RecordViewField::masked(QStringLiteral("FAX"), 13, QStringLiteral("Fax:"), phoneMask)});
        // The State field was created with an empty list-source function. fieldsFor replaces it
        // with a call to stateCodes that uses the window's own context.
        d.moduleLookups = {{QStringLiteral("STATE"), stateCodes}};
        d.emptyOnDelete = EmptyListMessage::warning(NoRecordsToDelete);
        // The court name is shown between angle brackets. For example, a court "MAIN" gives
        // "Delete Court: <MAIN> ?".
        d.deleteQuestion = [](DataSet* ds) {
            return QStringLiteral("Delete Court: <") + text(ds, "COURT") + QStringLiteral("> ?");
        };
        list << d;
    }
    {
        auto d = base<TfrmCFGJUDGE>(M::Judge, "Judge", "Judge List", EditorCommand::JudgeList, "&Judge List");
        BIND(d, tblCFGJUDGE, dsCFGJUDGE);
        d.columns = {col("JUDGE", 20, QStringLiteral("Judge"))};
        editWindow<TfrmJudgeEdit>(d, "Add or Edit Judge", {fld("JUDGE", 20, QStringLiteral("Judge"))});
        // No empty check on either command: the question is asked with an empty name.
        d.deleteQuestion = [](DataSet* ds) {
            // For example, a judge "X" gives "Delete Judge:", a blank line, "Judge: X?", and a
            // trailing blank line.
            return QStringLiteral("Delete Judge:") + CR + CR + QStringLiteral("Judge: ") + text(ds, "JUDGE") +
                   QStringLiteral("?") + CR + CR;
        };
        list << d;
    }
    {
        auto d = base<TfrmCFGCLASS>(M::Classification, "Classification", "Prisoner Classification List",
                                    EditorCommand::PrisonerClassification, "&Prisoner Classification Code");
        BIND(d, tblCFGCLASS, dsCFGCLASS);
        d.columns = {col("CODE", 8, QStringLiteral("Code")),
                     col("CLASSDESC", 56, QStringLiteral("Code Description"))};
        // The edit window shows the description before the code, even though the grid lists the
        // code first. Both fields are typed in capitals.
        editWindow<TfrmClassEdit>(d, "Add/Edit Classification",
                                  {fld("CLASSDESC", 40, QStringLiteral("Class Description:")).asUpperCase(),
                                   fld("CODE", 5, QStringLiteral("Code:")).asUpperCase()});
        d.emptyOnView =
            EmptyListMessage::information(QStringLiteral("There are no records available to view."));
        // A delete on an empty list shows the same information message as a view on an empty list.
        d.emptyOnDelete = d.emptyOnView;
        d.deleteQuestion = [](DataSet* ds) {
            // The code and the description are on separate lines, the description starting with "
            // - ". For example, CODE "A1" and CLASSDESC "MIN" give "Code: A1", a blank line, then
            // " - MIN?".
            return QStringLiteral("Delete Classification:") + CR + CR + QStringLiteral("Code: ") +
                   text(ds, "CODE") + CR + CR + QStringLiteral(" - ") + text(ds, "CLASSDESC") +
                   QStringLiteral("?") + CR + CR;
        };
        list << d;
    }
    {
        auto d = base<TfrmCFGRelationship>(M::Relationship, "Relationship", "Relationship to Inmate List",
                                           EditorCommand::Relationships, "Visit/JailBook Relationship");
        BIND(d, tblCfgRelationship, dtsCfgRelationship);
        d.columns = {col("RELATIONSHIP", 20, QStringLiteral("Relationship"))};
        editWindow<TfrmRelationshipEdit>(
            d, "Enter Relationship to Inmate",
            {fld("RELATIONSHIP", 20, QStringLiteral("Relationship")).asUpperCase()});
        // Double-clicking the grid is turned off for this list. No empty-list messages are set for
        // it.
        d.gridDoubleClick = false;
        d.deleteQuestion = [](DataSet* ds) {
            return QStringLiteral("Delete relationship: ") + text(ds, "RELATIONSHIP");
        };
        list << d;
    }
    {
        auto d = base<TfrmINSCountryCodes>(M::CountryCodes, "Country Codes", "ICE Country Codes",
                                           EditorCommand::IceCountryCodes, "ICE Country Codes");
        BIND(d, tblINSCountryCodes, dtsINSCountryCodes);
        d.columns = {
            col("COUNTRY", 55, QStringLiteral("Country")),
            col("COUNTRYCODE", 10, QStringLiteral("Country Code")),
            DbGridColumn::checkBox(QStringLiteral("Notification"), 5, QStringLiteral("Notification"))};
        // Ten contact columns are added after the three fixed ones, each titled with its own field
        // name, which makes 13 grid columns in all.
        for (auto [f, w] : {std::pair{"FirstName", 15},
                            {"MiddleName", 15},
                            {"LastName", 20},
                            {"Street", 30},
                            {"City", 18},
                            {"State", 2},
                            {"Zipcode", 5},
                            {"Email", 40},
                            {"PhoneNumber", 13},
                            {"FaxNumber", 13}})
            d.columns << col(f, w, QString::fromLatin1(f));
        // Four lines; the focus is left where it falls.
        auto named = [](const char* field, int width, int line) {
            // The label is the bare field name; the line number places the field on one of the
            // edit window's rows, 0 to 3.
            return fld(field, width, QString::fromLatin1(field)).onLine(line);
        };
        // Row 0 holds the country, code and Notification; row 1 the names; row 2 the address; row
        // 3 the e-mail, fax and phone. The 13 fields match the 13 grid columns.
        editWindow<TfrmINSCountryCodesEdit>(
            d, "Add/Edit ICE Country Codes",
            {named("COUNTRY", 60, 0), named("COUNTRYCODE", 10, 0),
             RecordViewField::checkBox(QStringLiteral("Notification"), 5, QStringLiteral("Notification"))
                 .onLine(0),
             named("FirstName", 15, 1), named("LastName", 20, 1), named("MiddleName", 15, 1),
             named("Street", 30, 2), named("City", 18, 2), named("State", 2, 2), named("Zipcode", 5, 2),
             named("Email", 40, 3), named("FaxNumber", 13, 3), named("PhoneNumber", 13, 3)});
        d.focusFirstField = false;
        d.gridDoubleClick = false;
        // The grid can be edited directly, as well as through the edit window.
        d.gridEditable = true;
        d.emptyOnDelete = EmptyListMessage::warning(NoRecordsToDelete);
        d.deleteQuestion = [](DataSet* ds) {
            return QStringLiteral("Delete Code: <") + text(ds, "COUNTRYCODE") + QStringLiteral("> ?");
        };
        list << d;
    }
    {
        auto d =
            base<TfrmCFGMOVE>(M::Movement, "Movement", "Movement Destination / Location List",
                              EditorCommand::MovementDestinations, "&Movement Destination / Location List");
        BIND(d, tblCFGMOVE, dsCFGMOVE);
        d.columns = {col("MOVEMENT", 22, QStringLiteral("Movement")),
                     col("DESCRIPT", 48, QStringLiteral("Description")),
                     DbGridColumn::checkBox(QStringLiteral("IsMovement"), 11, QStringLiteral("Movement"))};
        // The edit caption and fields are set directly, without editWindow, so editClass and
        // editWindow keep their default values here.
        d.editCaption = QStringLiteral("Movement Type");
        d.fields = {
            fld("MOVEMENT", 30, QStringLiteral("Type Of Movement")),
            fld("DESCRIPT", 50, QStringLiteral("Description")),
            RecordViewField::checkBox(QStringLiteral("IsMovement"), 5, QStringLiteral("Movement Location"))};
        d.emptyOnView = EmptyListMessage::information(NoRecordsToView);
        d.emptyOnDelete = EmptyListMessage::warning(NoRecordsToDelete);
        // Rows whose MOVEMENT text is exactly one of the two values below are marked through
        // protectedField and protectedValues.
        d.protectedField = QStringLiteral("MOVEMENT");
        d.protectedValues = {QStringLiteral("MOVE TO CELL"), QStringLiteral("REMOVE FROM CELL")};
        // A new row starts with IsMovement set to false rather than empty, so its check box has a
        // definite state.
        d.newRowDefaults = {{QStringLiteral("IsMovement"), false}};
        d.refreshAfterAdd = true;
        // After an add the list is re-read, but after a delete it is not.
        d.refreshAfterDelete = false;
        d.deleteQuestion = [](DataSet* ds) {
            // Unlike the other questions, MOVEMENT and DESCRIPT are trimmed here, so values padded
            // with blanks show without trailing spaces before "?".
            return QStringLiteral("Delete Movement Record for: ") + CR + CR + QStringLiteral("Movement:  ") +
                   text(ds, "MOVEMENT").trimmed() + CR + CR + QStringLiteral("Description:  ") +
                   text(ds, "DESCRIPT").trimmed() + QStringLiteral("?") + CR;
        };
        list << d;
    }
    {
        auto d = base<TfrmVehicle>(M::Vehicle, "Vehicle", "Vehicle Configuration",
                                   EditorCommand::VehicleConfiguration, "&Vehicle Configuration");
        BIND(d, tblCFGVEH, dsCFGVEH);
        d.columns = {col("VEHICLE", 10, QStringLiteral("Vehicle")),
                     col("DESCRIPT", 50, QStringLiteral("Description"))};
        d.editCaption = QStringLiteral("Transaction Type");
        d.fields = {fld("VEHICLE", 10, QStringLiteral("Vehicle")),
                    fld("DESCRIPT", 50, QStringLiteral("Description"))};
        d.emptyOnView = EmptyListMessage::information(NoRecordsToView);
        d.emptyOnDelete = EmptyListMessage::information(NoRecordsToDelete);
        d.deleteQuestion = [](DataSet* ds) {
            return QStringLiteral("Delete Vehicle Code?") + CR + CR + QStringLiteral("VEHICLE: ") +
                   text(ds, "VEHICLE") + CR + CR + QStringLiteral("DESCRIPTION: ") + text(ds, "DESCRIPT");
        };
        list << d;
    }
    {
        auto d =
            base<TfrmCFGINCHARGES>(M::InstitutionalCharges, "Institutional Charges", "Institutional Charges",
                                   EditorCommand::InstitutionalCharges, "Institutional Charges");
        BIND(d, tblCFGINCHG, dsCFGINCHG);
        d.columns = {col("CHARGECODE", 17, QStringLiteral("CHARGE CODE")),
                     col("CHARGEDESC", 60, QStringLiteral("CHARGE DESC.")),
                     col("PENALTY", 20, QStringLiteral("PENALTY"))};
        d.editCaption = QStringLiteral("Institutional Charges");
        d.fields = {fld("CHARGECODE", 30, QStringLiteral("CHARGE CODE")),
                    fld("CHARGEDESC", 60, QStringLiteral("CHARGE DESC.")),
                    fld("PENALTY", 20, QStringLiteral("PENALTY"))};
        // This is the only description in the list that sets stayOnTop.
        d.stayOnTop = true;
        d.emptyOnDelete = EmptyListMessage::information(NoRecordsToDelete);
        d.refreshAfterDelete = false;
        // A fixed question; none of the row's values appear in it.
        d.deleteQuestion = [](DataSet*) { return AreYouSure; };
        list << d;
    }
    {
        auto d = base<TfrmCFGLOGCODE>(M::LogCodes, "Log Codes", "Log Code List", EditorCommand::JailLogCodes,
                                      "Jail &Log Codes");
        BIND(d, tblCFGLOGCODE, dsCFGLOGCODE);
        d.columns = {col("LOGCODE", 8, QStringLiteral("Log Code")),
                     col("CODEDESC", 40, QStringLiteral("Description")),
                     DbGridColumn::colour(QStringLiteral("COLOR"), 10, QStringLiteral("Color")).asReadOnly(),
                     DbGridColumn::checkBox(QStringLiteral("ConsulateNotificationLogCode"), 13,
                                            QStringLiteral("Notify Consulate")),
                     DbGridColumn::mapped(QStringLiteral("LogTypeUse"), 17, QStringLiteral("Log Type"),
                                          {{QStringLiteral("A"), QStringLiteral("Activity")},
                                           {QStringLiteral("W"), QStringLiteral("Watch")},
                                           {QStringLiteral("B"), QStringLiteral("Activity/Watch")}})};
        d.editCaption = QStringLiteral("Log Code Info");
        // Log Type is stored as a letter and Adjustment Count as a number. Only Log Type has a
        // grid column, where the letters A, W and B are mapped back to their names.
        d.fields = {
            fld("LOGCODE", 10, QStringLiteral("Log Code")),
            RecordViewField::colour(QStringLiteral("COLOR"), 15,
                                    QStringLiteral("Color To Be Show On Jail Log Grid For This Code")),
            fld("CODEDESC", 40, QStringLiteral("Description")),
            RecordViewField::checkBox(QStringLiteral("ConsulateNotificationLogCode"), 5,
                                      QStringLiteral("Notify Consulate")),
            RecordViewField::valueList(QStringLiteral("LogTypeUse"), 30, QStringLiteral("Log Type"),
                                       {{QStringLiteral("Activity"), QStringLiteral("A")},
                                        {QStringLiteral("Watch"), QStringLiteral("W")},
                                        {QStringLiteral("Activity/Watch"), QStringLiteral("B")}}),
            RecordViewField::valueList(QStringLiteral("AutomaticCountAdjustmentType"), 25,
                                       QStringLiteral("Adjustment Count"),
                                       {{QStringLiteral("Do not adjust"), 0},
                                        {QStringLiteral("Increment Head Count"), 1},
                                        {QStringLiteral("Decrement Head Count"), 2}})};
        // Edit labels go below their fields. cancelPendingAfterAdd is set here, as it is for every
        // flatList description.
        d.labelsBelow = true;
        d.emptyOnView = EmptyListMessage::warning(NoRecordsToView);
        d.emptyOnDelete = EmptyListMessage::warning(NoRecordsToDelete);
        d.cancelPendingAfterAdd = true;
        d.deleteQuestion = [](DataSet* ds) {
            return QStringLiteral("Delete Log Code:") + CR + CR + QStringLiteral("Code: ") +
                   text(ds, "LOGCODE") + CR + CR + QStringLiteral(" - ") + text(ds, "CODEDESC") +
                   QStringLiteral("?") + CR + CR;
        };
        list << d;
    }
    {
        auto d = base<TfrmCFGMEDSVC>(M::MedicalServiceCodes, "Medical Service Codes", "Medical Service Codes",
                                     EditorCommand::MedServiceCodes, "Med Service Codes");
        BIND(d, tblCFGMEDSVC, dsCFGMEDSVC);
        d.columns = {col("MEDSVCCODE", 9, QStringLiteral("Med Code")),
                     col("MEDSVCCODEDESC", 48, QStringLiteral("Med Service Description")),
                     col("CHARGE", 10, QStringLiteral("Cost"))};
        d.editCaption = QStringLiteral("Medical Service");
        d.fields = {fld("MEDSVCCODE", 7, QStringLiteral("Med Code")),
                    fld("MEDSVCCODEDESC", 30, QStringLiteral("Med Service Description")),
                    fld("CHARGE", 10, QStringLiteral("Cost"))};
        d.gridDoubleClick = false;
        d.emptyOnView = EmptyListMessage::information(NoRecordsToViewOrEdit);
        d.emptyOnDelete = EmptyListMessage::information(NoRecordsToDelete);
        // Medical Service Codes and Work Release share this open rule, Medical Labs uses
        // OnShowWhenClosedKeepOpen, and Education Level uses OnCreateWhenClosedCloseOnLeave.
        d.openRule = CodeTableOpenRule::OnCreateWhenClosedKeepOpen;
        d.refreshAfterDelete = false;
        d.deleteQuestion = [](DataSet*) { return AreYouSure; };
        list << d;
    }
    {
        auto d = base<TfrmCFGWorkRelease>(M::WorkRelease, "Work Release", "Work Release Types",
                                          EditorCommand::WorkRelease, "&Work Release");
        BIND(d, tblCFGWORKREL, dsCFGWORKREL);
        d.columns = {
            col("WORKRELTYPE", 11, QStringLiteral("Type")),
            DbGridColumn::colour(QStringLiteral("WORKRELCOLOR"), 16, QStringLiteral("Color")).asUpperCase(),
            col("WORKRELDESC", 30, QStringLiteral("Description"))};
        d.editCaption = QStringLiteral("Transaction Type");
        d.fields = {
            fld("WORKRELTYPE", 10, QStringLiteral("Type")),
            RecordViewField::colour(QStringLiteral("WORKRELCOLOR"), 15, QStringLiteral("Cloth Color")),
            fld("WORKRELDESC", 30, QStringLiteral("Description"))};
        d.emptyOnView = EmptyListMessage::information(NoRecordsToViewOrEdit);
        d.emptyOnDelete = EmptyListMessage::information(NoRecordsToDelete);
        d.openRule = CodeTableOpenRule::OnCreateWhenClosedKeepOpen;
        d.refreshAfterDelete = false;
        d.cancelPendingAfterAdd = true;
        d.deleteQuestion = [](DataSet*) { return AreYouSure; };
        list << d;
    }
    {
        auto d = base<TfrmCFGMedLab>(M::MedicalLabs, "Medical Labs", "Medical Labs Info",
                                     EditorCommand::MedicalLabs, "Medical Labs");
        BIND(d, tblCFGMedLab, dsCFGMedLab);
        d.columns = {col("MEDLABCODE", 5, QStringLiteral("Lab Code")),
                     col("MEDLABDESC", 30, QStringLiteral("Lab Code Description")),
                     col("CHARGE", 10, QStringLiteral("Cost"))};
        d.editCaption = QStringLiteral("Record View");
        d.fields = {fld("MEDLABCODE", 4, QStringLiteral("Lab Code")),
                    fld("MEDLABDESC", 30, QStringLiteral("Lab Code Description")),
                    fld("CHARGE", 10, QStringLiteral("Cost"))};
        d.gridDoubleClick = false;
        d.gridEditable = true;
        d.emptyOnView = EmptyListMessage::information(NoRecordsToViewOrEdit);
        d.emptyOnDelete = EmptyListMessage::information(NoRecordsToDelete);
        d.openRule = CodeTableOpenRule::OnShowWhenClosedKeepOpen;
        d.refreshAfterDelete = false;
        d.deleteQuestion = [](DataSet*) { return AreYouSure; };
        list << d;
    }
    {
        auto d = base<TfrmCFGEducationLevel>(M::EducationLevel, "Education Level", "Inmate Education Levels",
                                             EditorCommand::EducationLevel, "Education Level");
        BIND(d, tblCFGEducationLevel, dsCFGEducationLevel);
        d.columns = {col("LEVEL", 40, QStringLiteral("Level of Education"))};
        d.editCaption = QStringLiteral("Record View");
        d.fields = {fld("LEVEL", 40, QStringLiteral("Level of Education"))};
        // Education Level is the only one of the hand-built descriptions above that sets the
        // navigator.
        d.navigator = true;
        d.emptyOnView = EmptyListMessage::information(NoRecordsToViewOrEdit);
        d.emptyOnDelete = EmptyListMessage::information(NoRecordsToDelete);
        d.openRule = CodeTableOpenRule::OnCreateWhenClosedCloseOnLeave;
        d.editBeforeView = true;
        d.refreshAfterDelete = false;
        d.deleteQuestion = [](DataSet* ds) {
            return QStringLiteral("Delete Education Level:") + CR + CR + QStringLiteral("Level: ") +
                   text(ds, "LEVEL") + QStringLiteral("?") + CR + CR;
        };
        list << d;
    }

    {
        auto d = base<TfrmCFGCASESTATUS>(M::CaseLevel, "Case Level Codes", "Case Level Code List",
                                         EditorCommand::CaseLevelCodes, "Case Level Codes");
        BIND(d, tblCFGCASST, dsCFGCASST);
        QList<QPair<QString, QString>> typeNames;
        // Each pair is reversed into a map from stored value to shown text. For example,
        // {"Felony", 1} becomes {"1", "Felony"}, so a stored 1 shows as Felony in the grid.
        for (const auto& [name, value] : kCaseLevelTypes)
            typeNames.append({value.toString(), name});
        d.columns = {DbGridColumn::mapped(QStringLiteral("CASE_LEVEL_TYPE"), 14,
                                          QStringLiteral("Case Level Type"), typeNames),
                     col("CASE_STATUS_CODE", 14, QStringLiteral("Class Code")),
                     col("CASE_STATUS_DESC", 42, QStringLiteral("Description")),
                     col("LEVEL", 10, QStringLiteral("Level"))};
        d.editCaption = QStringLiteral("Case Level");
        d.fields = {fld("CASE_STATUS_CODE", 5, QStringLiteral("Class Code")),
                    fld("CASE_STATUS_DESC", 25, QStringLiteral("Class Desc")),
                    fld("LEVEL", 10, QStringLiteral("Level")),
                    RecordViewField::valueList(QStringLiteral("CASE_LEVEL_TYPE"), 14,
                                               QStringLiteral("Case Level Type"), kCaseLevelTypes)};
        // Cancelling is not confirmed, and editBeforeView is set, as it is for Education Level.
        d.confirmCancel = false;
        d.editBeforeView = true;
        d.emptyOnView = EmptyListMessage::information(NoRecordsToViewOrEdit);
        d.emptyOnDelete = EmptyListMessage::warning(NoRecordsToDelete);
        // Checked before the row is stored, so a duplicate is never written: the dialog
        // stays open on the row for another code or Cancel.
        d.postCheck = uniqueCode(
            "CFGCASST", "CASE_STATUS_CODE",
            QStringLiteral(
                "This Class Code already exists in the table.  This operation will be cancelled. "));
        d.deleteQuestion = [](DataSet* ds) {
            return QStringLiteral("Delete Case Status:") + CR + CR + text(ds, "CASE_STATUS_CODE") + CR + CR +
                   QStringLiteral(" - ") + text(ds, "CASE_STATUS_DESC") + QStringLiteral("?") + CR + CR;
        };
        list << d;
    }
    {
        auto d = base<TfrmCfgChargeStatus>(M::ChargeStatus, "Charge Status Codes", "Charge Status Code List",
                                           EditorCommand::ChargeStatusCodes, "Charge Status Codes");
        BIND(d, tblCFGCHRST, dsCFGCHRST);
        d.columns = {col("CHARGE_STATUS_DESC", 30, QStringLiteral("Description")),
                     col("CHARGE_STATUS_CODE", 17, QStringLiteral("Charge Status")),
                     col("lkpFBI_CODE", 6, QStringLiteral("FBI Code")),
                     col("lkpFBI_DESCRIPT", 45, QStringLiteral("FBI Description"))
                         .asRichText(DbGridColumn::RichText::Plain)};
        editWindow<TfrmCFGCHARGESTATUSedit>(
            d, "Add/Edit Charge Code",
            {fld("CHARGE_STATUS_CODE", 5, QStringLiteral("Code:")).asUpperCase(),
             fld("CHARGE_STATUS_DESC", 20, QStringLiteral("Description:")).asUpperCase(),
             RecordViewField::checkBox(QStringLiteral("IncludeOnPriorCharges"), 5,
                                       QStringLiteral("Include on Classification Prior Charges?"))});
        // The button's action receives the list window. The cast makes the action run only when
        // that window is a TfrmCfgChargeStatus; on any other window it does nothing.
        d.extraButtons = {
            {QStringLiteral("btnLinkToFBI"), QStringLiteral("&Link To FBI Code"), [](TfrmCodeTableList& w) {
                 if (auto* list = qobject_cast<TfrmCfgChargeStatus*>(&w)) list->btnLinkToFBIClick();
             }}};
        d.emptyOnDelete = EmptyListMessage::warning(NoRecordsToDelete);
        d.deleteQuestion = [](DataSet* ds) {
            return QStringLiteral("Delete Charge Status:") + CR + CR + QStringLiteral("Code: ") +
                   text(ds, "CHARGE_STATUS_CODE") + CR + CR + QStringLiteral(" - ") +
                   text(ds, "CHARGE_STATUS_DESC") + QStringLiteral("?") + CR + CR;
        };
        list << d;
    }

    {
        // The CPR ranges have an empty menu command and menu caption. The grid shows CLASS and
        // CODE only, while the edit window also has the point range.
        auto d = base<TfrmCfgCPR>(M::CprRanges, "CPR Configuration", "CPR Configuration", "", "");
        BIND(d, tblCFGCPR, dsCFGCPR);
        d.columns = {col("CLASS", 20, QStringLiteral("Class")), col("CODE", 5, QStringLiteral("Code"))};
        editWindow<TfrmCPREdit>(d, "Add/Edit CPR",
                                {fld("CLASS", 20, QStringLiteral("Class:")),
                                 fld("CODE", 5, QStringLiteral("Code:")),
                                 fld("FROMPOINTS", 8, QStringLiteral("From Points:")),
                                 fld("TOPOINTS", 8, QStringLiteral("To Points:"))});
        d.emptyOnDelete = EmptyListMessage::warning(NoRecordsToDelete);
        d.deleteQuestion = [](DataSet* ds) {
            return QStringLiteral("Delete CPR:") + CR + CR + QStringLiteral("CLASS: ") + text(ds, "CLASS") +
                   CR + CR + QStringLiteral("CODE: ") + text(ds, "CODE") + QStringLiteral("?") + CR + CR;
        };
        list << d;
    }

    {
        auto d = base<TfrmCFGTRUSTYSTATUS>(M::InmatePrograms, "Inmate Programs", "Inmate Programs",
                                           EditorCommand::InmatePrograms, "&Inmate Programs");
        // Bound to a query rather than a table. Its grid shows the program item count,
        // availability, openings and type next to the description.
        BIND(d, qryCFGTRUSTYSTATUS, dsCFGTRUSTYSTATUS);
        d.columns = {col("TRUSTY_STATUS_DESC", 28, QStringLiteral("Description")),
                     col("ProgramItemsCount", 12, QStringLiteral("Program Items")),
                     col("ProgramItemsTotalAvailable", 9, QStringLiteral("Available")),
                     col("ProgramItemsTotalOpenings", 9, QStringLiteral("Openings")),
                     col("ProgramTypeName", 14, QStringLiteral("Type"))};
        // The edit class is given as text and the factory is written by hand, because
        // TfrmInmateProgramsEdit is built from the context and owner only. d.fields stays empty.
        d.editClass = QStringLiteral("TfrmInmateProgramsEdit");
        d.editCaption = QStringLiteral("Edit Inmate Programs");
        d.editWindow = [](const CodeTableDescription&, const EditorContext& modules,
                          QWidget* owner) -> QDialog* { return new TfrmInmateProgramsEdit(modules, owner); };
        d.emptyOnView = EmptyListMessage::information(NoRecordsToViewOrEdit);
        d.emptyOnDelete = EmptyListMessage::information(NoRecordsToDelete);
        d.refreshAfterAdd = true;
        d.refreshAfterEdit = true;
        d.deleteQuestion = [](DataSet* ds) {
            // For example, TRUSTY_STATUS "X" gives "Delete Trusty Status ( X)".
            return QStringLiteral("Delete Trusty Status ( ") + text(ds, "TRUSTY_STATUS") +
                   QStringLiteral(")");
        };
        // The items of a program (with their openings and assignments) belong to other
        // modules: a program that has any stays.
        d.deleteGuard = [](DataSet* ds, const EditorContext& modules) -> std::optional<CodeTableRefusal> {
            // The items are counted by the program's UNIQUEKEY, which is passed as the single
            // positional parameter for :Program.
            const QVariant items = ExecuteScalar(
                modules.vardoModule().dbJail,
                QStringLiteral("SELECT COUNT(*) FROM JAIL.dbo.CfgProgramItem (READUNCOMMITTED)\n"
                               "WHERE ProgramFkey = :Program"),
                {ds->fieldByName(QStringLiteral("UNIQUEKEY"))->asString()}, 0);
            if (items.toInt() > 0)
                return CodeTableRefusal{
                    MsgKind::Information,
                    QStringLiteral("This program has program items and cannot be deleted.")};
            return std::nullopt;
        };
        // Its supervisors go with it, or nothing does.
        d.deleteRow = [](DataSet* ds, const EditorContext& modules) {
            TKvSQLDatabase* db = modules.vardoModule().dbJail;
            const QString program = ds->fieldByName(QStringLiteral("UNIQUEKEY"))->asString();
            // The supervisor rows go first through direct SQL, and only then is the program row
            // deleted through the dataset, both inside one unit of work over ds.
            UnitOfWork::run(*db, {ds}, [&] {
                db->execute(QStringLiteral("DELETE FROM JAIL.dbo.CfgProgramSupervisor WHERE ProgramFkey = ?"),
                            {program});
                ds->deleteRecord();
            });
        };
        list << d;
    }

    // The newer description-only lists are flat lists of one shape.
    auto described = [&](const char* name, const char* caption, const char* menuCommand,
                         const char* menuCaption, const char* dialogCaption, bool navigator,
                         std::function<QString(DataSet*)> question) {
        // flatList is given an empty window class and empty dataset and source names. listWindow
        // and BIND, called afterwards by each block, set these and replace flatList's findChild
        // accessors.
        auto d = CodeTableDescription::flatList(
            QString::fromLatin1(name), {}, QString::fromLatin1(caption), QString::fromLatin1(menuCommand), {},
            {}, QString::fromLatin1(dialogCaption), {fld("Description", 20, QStringLiteral("Description"))});
        d.menuCaption = QString::fromLatin1(menuCaption);
        // This replaces the 20-wide column that flatList derived from the single field with a
        // 60-wide one.
        d.columns = {col("Description", 60, QStringLiteral("Description"))};
        d.navigator = navigator;
        // This replaces flatList's fixed AreYouSure question.
        d.deleteQuestion = std::move(question);
        return d;
    };
    auto descriptionQuestion = [](const char* head, const char* label) {
        const QString h = QString::fromLatin1(head), l = QString::fromLatin1(label);
        // For example, "Delete Watch Type:" and "Description: " with Description "X" give "Delete
        // Watch Type:", a blank line, "Description: X?", and a trailing blank line.
        return [h, l](DataSet* ds) {
            return h + CR + CR + l + text(ds, "Description") + QStringLiteral("?") + CR + CR;
        };
    };
    {
        auto d =
            described("Incident Types", "Incident Types List", EditorCommand::IncidentTypes, "Incident Types",
                      "Incident Types", true, descriptionQuestion("Delete Incident Type:", "Code: "));
        // listWindow must come after described, because it sets the member and the window class
        // that flatList left empty; BIND then replaces the name-based accessors.
        listWindow<TfrmCFGIncidentTypes>(d, M::IncidentTypes);
        BIND(d, qryCfgIncidentTypes, dtsCFGIncidentTypes);
        list << d;
    }
    {
        auto d = described("Keep From Types", "Keep From Types", EditorCommand::KeepFromTypes,
                           "Keep From Types", "Keep From Types", true,
                           descriptionQuestion("Delete Keep From Type:", "Description: "));
        listWindow<TfrmCFGKeepFromTypes>(d, M::KeepFromTypes);
        BIND(d, tblCfgKeepFromTypes, dtsCfgKeepFromTypes);
        list << d;
    }
    {
        auto d = described("Special Requirements", "Special Requirements", EditorCommand::SpecialRequirements,
                           "Special Requirements", "Special Requirements", false,
                           descriptionQuestion("Delete Special Requirement:", "Description: "));
        listWindow<TfrmCFGSpecialRequirements>(d, M::SpecialRequirements);
        BIND(d, tblCfgSpecialRequirements, dtsCfgSpecialRequirements);
        // Special Requirements replaces both the columns and the fields to add the MealService
        // check box, and is the only described list without a navigator.
        d.columns = {
            col("Description", 30, QStringLiteral("Description")),
            DbGridColumn::checkBox(QStringLiteral("MealService"), 5, QStringLiteral("Meal Service"))};
        d.fields = {
            fld("Description", 20, QStringLiteral("Description")),
            RecordViewField::checkBox(QStringLiteral("MealService"), 5, QStringLiteral("Meal Service"))};
        // As with IsMovement, a new row's MealService check box starts as false.
        d.newRowDefaults = {{QStringLiteral("MealService"), false}};
        list << d;
    }
    {
        auto d =
            described("Condition and Attitude", "Condition and Attitude List",
                      EditorCommand::ConditionAttitude, "Condition and Attitude", "Conditions and Attitudes",
                      true, descriptionQuestion("Delete Condition/Attitude Type:", "Code: "));
        listWindow<TfrmCFGConditionAttitude>(d, M::ConditionAttitude);
        BIND(d, qryCfgConditionAttitude, dsCfgConditionAttitude);
        list << d;
    }
    {
        auto d = described("Watch Types", "Watch Types", EditorCommand::WatchTypes, "Watch Types",
                           "Watch Type", true, descriptionQuestion("Delete Watch Type:", "Description: "));
        listWindow<TfrmCFGWatchType>(d, M::WatchTypes);
        BIND(d, qryCfgWatchType, dsCfgWatchType);
        // Watch Types adds Code and TimeInterval to both the grid and the edit fields. Its rows
        // are re-read after every add and edit.
        d.columns = {col("Code", 8, QStringLiteral("Code")),
                     col("Description", 35, QStringLiteral("Description")),
                     col("TimeInterval", 20, QStringLiteral("Check Interval in Minutes"))};
        d.fields = {fld("Code", 5, QStringLiteral("Code")),
                    fld("Description", 35, QStringLiteral("Description")),
                    fld("TimeInterval", 10, QStringLiteral("Check Interval in Minutes"))};
        d.confirmCancel = false;
        d.refreshAfterAdd = true;
        d.refreshAfterEdit = true;
        list << d;
    }
    return list;
}

} // namespace

const QList<CodeTableDescription>& CodeTableDescriptions()
{
    // A function-local static: build() runs once, on the first call, and later calls return the
    // same list. That is why the references and pointers handed out by the lookups stay valid.
    static const QList<CodeTableDescription> list = build();
    return list;
}

const CodeTableDescription& CodeTableDescriptionOf(CodeTableMember member)
{
    // A linear search in list order, where the first description with a matching member wins.
    for (const CodeTableDescription& d : CodeTableDescriptions())
        if (d.member == member) return d;
    // Every member that is looked up is expected to have a description. The end of the loop is
    // marked as unreachable.
    Q_UNREACHABLE();
}

QList<RecordViewField> CodeTableDescription::fieldsFor(const EditorContext& modules) const
{
    // The stored fields are copied, so binding to one window's context never changes the shared
    // description.
    QList<RecordViewField> bound = fields;
    // Each lookup is matched to fields by exact field name. For Court, the STATE field gets a list
    // source that calls stateCodes; every field with that name is bound.
    for (const auto& lookup : moduleLookups)
        for (RecordViewField& f : bound)
            if (f.fieldName == lookup.first)
                f.findListSource = [source = lookup.second, modules] { return source(modules); };
    return bound;
}

TfrmCodeTableList* CodeTableDescription::createWindow(const EditorContext& modules, QWidget* owner) const
{
    // When a description has no list window factory, a plain TfrmCodeTableList is built from the
    // description.
    return listWindow ? listWindow(*this, modules, owner) : new TfrmCodeTableList(*this, modules, owner);
}

CodeTableDescription CodeTableDescription::flatList(const QString& name, const QString& windowClass,
                                                    const QString& caption, const QString& menuCommand,
                                                    const QString& dataSetName, const QString& dataSourceName,
                                                    const QString& editCaption,
                                                    const QList<RecordViewField>& fields)
{
    CodeTableDescription d;
    d.name = name;
    d.windowClass = windowClass;
    d.caption = caption;
    d.menuCommand = menuCommand;
    d.dataSetName = dataSetName;
    d.dataSourceName = dataSourceName;
    // findChild searches the module's child objects recursively by object name and returns null
    // when no object of that type has the name.
    d.dataSet = [dataSetName](TdtmVARDO& m) { return m.findChild<DataSet*>(dataSetName); };
    d.dataSource = [dataSourceName](TdtmVARDO& m) { return m.findChild<DataSource*>(dataSourceName); };
    // A grid column is derived from each field, in field order, with the column type picked from
    // the field's kind.
    for (const RecordViewField& f : fields) {
        switch (f.kind) {
        case RecordViewField::Kind::CheckBox:
            // A check-box column keeps the field's own checked and unchecked values, so the grid
            // and the edit window store the same values.
            d.columns << DbGridColumn::checkBox(f.fieldName, f.width, f.label, f.checkedValue,
                                                f.uncheckedValue);
            break;
        case RecordViewField::Kind::Colour:
            d.columns << DbGridColumn::colour(f.fieldName, f.width, f.label);
            break;
        case RecordViewField::Kind::ValueList: {
            // Like the case-level types, each pair is reversed: {"Activity", "A"} becomes {"A",
            // "Activity"}, so the grid maps stored values back to their names.
            QList<QPair<QString, QString>> shown;
            for (const auto& [text, value] : f.values)
                shown.append({value.toString(), text});
            d.columns << DbGridColumn::mapped(f.fieldName, f.width, f.label, shown);
            break;
        }
        // Every other kind, including masked and lookup fields, becomes a plain text column.
        default:
            d.columns << DbGridColumn::text(f.fieldName, f.width, f.label);
            break;
        }
    }
    d.editCaption = editCaption;
    d.fields = fields;
    // The defaults for every flat list: warnings on an empty list, cancelPendingAfterAdd on, and a
    // fixed delete question. Callers may override any of them afterwards.
    d.emptyOnView = EmptyListMessage::warning(NoRecordsToView);
    d.emptyOnDelete = EmptyListMessage::warning(NoRecordsToDelete);
    d.cancelPendingAfterAdd = true;
    d.deleteQuestion = [](DataSet*) { return AreYouSure; };
    return d;
}

const CodeTableDescription* FindCodeTableDescription(const QString& windowClass)
{
    // Window class names are compared as exact text, and the first match wins. The pointer refers
    // into the static list, so it stays valid.
    for (const CodeTableDescription& d : CodeTableDescriptions())
        if (d.windowClass == windowClass) return &d;
    return nullptr;
}
