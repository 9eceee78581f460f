/*
 * Describes the four-level facility window (facilities, their dorms, each dorm's cells, each
 * cell's beds) with rules that keep the levels consistent. A facility id or dorm code cannot be
 * renamed while rows below name the old value. Deleting a row with children warns first, then runs
 * a cascade as one unit of work: beds go through the bed dataset first, then the levels above them
 * up to the row itself. Afterwards, on success or failure, the levels below follow their parents
 * again. TfrmCFGFACILITY sorts cells by number, opens the custody levels on first show, edits
 * cells in TfrmCellEdit and restores the module's datasets once on close.
 */
#include "editors/fmCFGFACILITY.h"

#include "app/EditorRegistry.h"
#include "app/dmVARDO.h"
#include "editors/fmCellEdit.h"
#include "foundation/KvDBLib.h"
#include "foundation/KvSQLDatabase.h"
#include "platform/DataSet.h"
#include "platform/MessageService.h"
#include "platform/RunGuarded.h"
#include "platform/SqlConnection.h"
#include "platform/UnitOfWork.h"
#include "widgets/DbGrid.h"

#include <QScreen>
#include <QSqlQuery>

namespace {

// Delete questions break lines with bare carriage returns and the cascade warnings with CR+LF;
// kPermanent follows "Deleting Facility", "Deleting Dorm" or "Deleting Cell" in each warning.
const QString kCr = QStringLiteral("\r");
const QString kCrLf = QStringLiteral("\r\n");
const QString kPermanent =
    QStringLiteral(" is permanent. Inmate Assigments will be lost and must be re-entered manually.");

// Null-safe: a missing dataset counts as neither editing nor inserting.
bool inEditOrInsert(const DataSet* ds)
{
    return ds && (ds->state() == DataSetState::Edit || ds->state() == DataSetState::Insert);
}

// Goes through fieldByName, so the field must exist; value below reads the same way but keeps the
// variant.
QString text(DataSet* ds, const char* field)
{
    return ds->fieldByName(QString::fromLatin1(field))->asString();
}

QVariant value(DataSet* ds, const char* field)
{
    return ds->fieldByName(QString::fromLatin1(field))->value();
}

// Runs a COUNT statement through ExecuteScalar with the given values and reads the result as an
// int; the dorm, cell and bed counts and the facility rename check all use it.
int count(TdtmVARDO& m, const QString& sql, const QVariantList& values)
{
    return ExecuteScalar(m.dbJail, sql, values, int(values.size()) - 1).toInt();
}

int dormsOf(TdtmVARDO& m, const QVariant& facilityId)
{
    return count(m, QStringLiteral("SELECT COUNT(*) FROM CFGDORMS WHERE FACILITYID = :FacilityID"),
                 {facilityId});
}

// A cell belongs to a dorm through two columns, the facility id and the dorm code.
int cellsOf(TdtmVARDO& m, const QVariant& facilityId, const QVariant& dormCode)
{
    return count(m,
                 QStringLiteral("SELECT COUNT(*) FROM CfgCell WHERE FACILITYID = :FacilityID AND DORMCODE = "
                                ":DormCode"),
                 {facilityId, dormCode});
}

// Beds hang on the cell's CELLKEY alone.
int bedsOf(TdtmVARDO& m, const QVariant& cellKey)
{
    return count(m, QStringLiteral("SELECT COUNT(*) FROM CFGBED WHERE CELLKEY = :CellKey"), {cellKey});
}

// The keys of the cells a statement selects (its parameters by position).
QVariantList cellKeys(SqlConnection& c, const QString& sql, const QVariantList& params)
{
    // The first column of each row, in the order the statement returns them; no rows give an empty
    // list.
    QVariantList keys;
    QSqlQuery q = c.execute(sql, params);
    while (q.next())
        keys << q.value(0);
    return keys;
}

// Deletes the beds of those cells through the bed dataset, so that each bed's record lock
// is taken (a bed another station holds stops the unit). The bed grid's own filter is put
// back by the caller.
void deleteBedsOf(DataSet* beds, const QVariantList& keys)
{
    // Each key replaces the whole filter with one CELLKEY condition, then rows are deleted from
    // the first until none remain; keys {A, B} clear A's beds, then B's. An empty list deletes
    // nothing and leaves the filter as it was.
    for (const QVariant& key : keys) {
        FilterCondition c;
        c.fieldName = QStringLiteral("CELLKEY");
        c.value = key;
        beds->setFilter({c});
        // Filtering is switched on if it was off, so the loop below sees only this cell's beds.
        if (!beds->filtered()) beds->setFiltered(true);
        beds->first();
        while (!beds->isEmpty())
            beds->deleteRecord();
    }
}

// After a unit: each level below the first follows its parent again (the re-read of a
// rolled-back unit, or rows a statement removed, leave them out of step).
void followAll(TfrmLinkedGrids& w, int from)
{
    // Each level from the given one to the last is reloaded from the database, then filtered or
    // requeried against its parent's current row; going top-down settles each parent before its
    // child follows it.
    for (int level = from; level < w.levelCount(); ++level) {
        w.reloadLevel(level);
        w.followParent(level);
    }
}

// Runs a cascade as one unit; whatever happens, the grids show what the database holds.
void cascade(TfrmLinkedGrids& w, int from, const std::function<void()>& work)
{
    // The unit covers the level being deleted and every level below it.
    QList<DataSet*> sets;
    for (int level = from; level < w.levelCount(); ++level)
        sets << w.dataSet(level);
    try {
        // The connection is the deleted level's own; the statements each caller runs inside the
        // work use that same connection.
        UnitOfWork::run(*w.dataSet(from)->connection(), sets, work);
    } catch (...) {
        // The deleted level itself is left as the unit put it; only the levels below are brought
        // back in step, on failure before rethrowing and on success after the unit.
        followAll(w, from + 1);
        throw;
    }
    followAll(w, from + 1);
}

// A key column renamed while rows below name it by value would leave them behind.
void refuseRenamedKey(int children, const QString& message)
{
    // Zero or fewer children: the post goes on. Otherwise the user is warned and Abort() stops the
    // post.
    if (children <= 0) return;
    MessageService::instance().warning(message);
    Abort();
}

bool renamed(DataSet* ds, const char* field)
{
    // Only an edited row can be a rename; an inserted row has no old key that others could name.
    // Values compare trimmed, so changing "D1 " to "D1" is not a rename.
    if (ds->state() != DataSetState::Edit) return false;
    Field* f = ds->fieldByName(QString::fromLatin1(field));
    return f->oldValue().toString().trimmed() != f->asString().trimmed();
}

// Cell numbers and bed descriptions are three characters, numbers zero-filled.
void fillBedRow(TdtmVARDO&, DataSet* ds)
{
    // Null fields are skipped, and a field is only written when its filled, three-character text
    // differs from what it holds, so an already correct row is left unchanged.
    for (const char* name : {"CELLNO", "BEDDESC"}) {
        Field* f = ds->fieldByName(QString::fromLatin1(name));
        if (f->isNull()) continue;
        const QString stored = ZeroFilled(f->asString()).left(3);
        if (stored != f->asString()) f->setValue(stored);
    }
}

// Day names with the numbers 1 (Monday) to 7 (Sunday) that WEEKSTART stores; the record dialog's
// value list uses these pairs as they are.
QList<QPair<QString, QVariant>> weekdays()
{
    return {{QStringLiteral("Monday"), 1},   {QStringLiteral("Tuesday"), 2}, {QStringLiteral("Wednesday"), 3},
            {QStringLiteral("Thursday"), 4}, {QStringLiteral("Friday"), 5},  {QStringLiteral("Saturday"), 6},
            {QStringLiteral("Sunday"), 7}};
}

} // namespace

// Four levels side by side with movable borders, the buttons in a column at the right and a note
// under them.
LinkedGridsDescription FacilityListDescription()
{
    LinkedGridsDescription d;
    d.name = QStringLiteral("Facility List");
    d.windowClass = QStringLiteral("TfrmCFGFACILITY");
    d.caption = QStringLiteral("Facility List");
    d.menuCommand = QString::fromLatin1(EditorCommand::Facility);
    d.orientation = Qt::Horizontal;
    d.splitters = true;
    d.buttonLayout = Qt::Vertical;
    d.note = QStringLiteral(
        "Note: Modifying a Bed, Cell, or Dorm that is occupied by inmates may incorrectly record which Beds "
        "or "
        "Cells are occupied or cause multiple inmates to be assigned to a single occupancy cell. It is "
        "advised "
        "that you print the Inmate Roster to verify which cells are occupied. If you must change occupied "
        "cells, please contact Korvel support.");
    // Typing '-' in a grid adds to that grid's level and '.' deletes from it.
    d.addKey = QLatin1Char('-');
    d.deleteKey = QLatin1Char('.');
    d.window = d.windowOf<TfrmCFGFACILITY>();
    const auto toView = EmptyListMessage::information(QStringLiteral("There are no records to view."));
    const auto toDelete = EmptyListMessage::warning(QStringLiteral("There are no records to delete."));

    LinkedGridLevel facility;
    facility.name = QStringLiteral("Facility");
    facility.dataSet = [](TdtmVARDO& m) -> DataSet* { return m.tblCFGFACI; };
    facility.dataSource = [](TdtmVARDO& m) { return m.dsCFGFACI; };
    facility.orderFields = QStringLiteral("FACILITYDESC");
    // The visiting columns share this group heading in the facility grid.
    const QString visiting = QStringLiteral("Visiting Time (Time in Minutes)");
    QList<QPair<QString, QString>> dayNames;
    // The grid's mapped column takes (stored text, shown name) pairs, so each day is turned round:
    // ("Monday", 1) becomes ("1", "Monday").
    for (const auto& [name, number] : weekdays())
        dayNames << qMakePair(number.toString(), name);
    facility.columns = {
        DbGridColumn::text(QStringLiteral("FACILITYID"), 10, QStringLiteral("Facility")),
        DbGridColumn::text(QStringLiteral("FACILITYDESC"), 39, QStringLiteral("Description")),
        DbGridColumn::text(QStringLiteral("ALLOWDAILY"), 6, QStringLiteral("Daily")).inGroup(visiting),
        DbGridColumn::checkBox(QStringLiteral("PERVISITOR"), 15, QStringLiteral("Calc Daily By Visitor"))
            .inGroup(visiting),
        DbGridColumn::text(QStringLiteral("ALLOWWEEKLY"), 7, QStringLiteral("Weekly")).inGroup(visiting),
        DbGridColumn::mapped(QStringLiteral("WEEKSTART"), 14, QStringLiteral("Week Restart Day"), dayNames)
            .inGroup(visiting),
        DbGridColumn::text(QStringLiteral("ReserveHours"), 15,
                           QStringLiteral("Reservation Hold Time (Hours)"))};
    facility.addCaption = QStringLiteral("&Add A New Facility");
    facility.viewCaption = QStringLiteral("&View/Edit Facility");
    facility.deleteCaption = QStringLiteral("&Delete Facility");
    facility.editCaption = QStringLiteral("Facility Info");
    facility.fields = {
        RecordViewField::edit(QStringLiteral("FACILITYID"), 10, QStringLiteral("Facility")),
        RecordViewField::edit(QStringLiteral("FACILITYDESC"), 45, QStringLiteral("Description")),
        RecordViewField::edit(QStringLiteral("ALLOWDAILY"), 15,
                              QStringLiteral("Daily Visiting Time (Minutes)")),
        RecordViewField::checkBox(QStringLiteral("PERVISITOR"), 15, QStringLiteral("Calc Daily By Visitor?")),
        RecordViewField::edit(QStringLiteral("ALLOWWEEKLY"), 15,
                              QStringLiteral("Weekly Visiting Time (Minutes)")),
        RecordViewField::valueList(QStringLiteral("WEEKSTART"), 15, QStringLiteral("Week Reset Day"),
                                   weekdays()),
        RecordViewField::edit(QStringLiteral("ReserveHours"), 15,
                              QStringLiteral("Reservation Hold Time (Hours)"))};
    facility.emptyOnView = toView;
    facility.emptyOnDelete = toDelete;
    facility.deleteQuestion = [](DataSet* ds) {
        return QStringLiteral("Delete Facility Code:") + kCr + kCr + QStringLiteral("Code: ") +
               text(ds, "FACILITYID") + kCr + kCr + QStringLiteral(" - ") + text(ds, "FACILITYDESC") +
               QStringLiteral("?") + kCr + kCr;
    };
    // A facility with no dorms gets an empty text, so the plain deleteQuestion is asked instead of
    // this cascade warning.
    facility.deleteWarning = [](TdtmVARDO& m, DataSet* ds) {
        if (dormsOf(m, value(ds, "FACILITYID")) == 0) return QString();
        return QStringLiteral("Deleting Facility ") + text(ds, "FACILITYID") + QStringLiteral(" - ") +
               text(ds, "FACILITYDESC") + QStringLiteral(" will delete ALL dorms, cells and beds.") + kCrLf +
               kCrLf + QStringLiteral("Deleting Facility") + kPermanent + kCrLf + kCrLf +
               QStringLiteral("Are You Sure You Want to Delete Facility?");
    };
    // Replaces the dataset's delete with the cascade over dorms, cells and beds.
    facility.deleteRows = DeleteFacilityWithDorms;
    // On an edited row whose FACILITYID changed, dorms and cells still holding the old id are
    // counted together; renaming F1 to F2 with two dorms and no cells gives 2, so the post is
    // refused.
    facility.beforePost = [](TdtmVARDO& m, DataSet* ds) {
        if (!renamed(ds, "FACILITYID")) return;
        const QVariant old = ds->fieldByName(QStringLiteral("FACILITYID"))->oldValue();
        refuseRenamedKey(
            dormsOf(m, old) +
                count(m, QStringLiteral("SELECT COUNT(*) FROM CfgCell WHERE FACILITYID = :FacilityID"),
                      {old}),
            QStringLiteral("The facility id cannot be changed while dorms belong to it."));
    };

    LinkedGridLevel dorm;
    dorm.name = QStringLiteral("Dorm");
    dorm.dataSet = [](TdtmVARDO& m) -> DataSet* { return m.tblCFGDOORMS; };
    dorm.dataSource = [](TdtmVARDO& m) { return m.dtsCFGDOORMS; };
    dorm.orderFields = QStringLiteral("DORMCODE");
    dorm.columns = {DbGridColumn::text(QStringLiteral("DORMCODE"), 6, QStringLiteral("Code")),
                    DbGridColumn::text(QStringLiteral("DORMDESC"), 60, QStringLiteral("Dorm Description"))};
    // The dorm grid shows the rows whose FACILITYID equals the current facility's.
    dorm.link = LinkedGridLink::LocalFilter;
    dorm.linkField = QStringLiteral("FACILITYID");
    dorm.parentKeyField = QStringLiteral("FACILITYID");
    dorm.addCaption = QStringLiteral("&Add A New Dorm");
    dorm.viewCaption = QStringLiteral("&View/Edit Dorm");
    dorm.deleteCaption = QStringLiteral("&Delete Dorm");
    dorm.editCaption = QStringLiteral("Dorm Info");
    // FACILITYID is on its own line and read-only, since parentDefaults fills it from the
    // facility; code and description share the next line.
    dorm.fields = {
        RecordViewField::edit(QStringLiteral("FACILITYID"), 10, QStringLiteral("Facility"))
            .asReadOnly()
            .onLine(0),
        RecordViewField::edit(QStringLiteral("DORMCODE"), 6, QStringLiteral("Code")).onLine(1),
        RecordViewField::edit(QStringLiteral("DORMDESC"), 60, QStringLiteral("Dorm Description")).onLine(1)};
    dorm.parentDefaults = {{QStringLiteral("FACILITYID"), QStringLiteral("FACILITYID")}};
    dorm.noParentMessage = QStringLiteral("A facility must be entered or selected first.");
    dorm.emptyOnView = toView;
    dorm.emptyOnDelete = toDelete;
    dorm.deleteQuestion = [](DataSet* ds) {
        return QStringLiteral("Delete Dorm Code:") + kCr + kCr + QStringLiteral("Code: ") +
               text(ds, "DORMCODE") + kCr + kCr + QStringLiteral(" - ") + text(ds, "DORMDESC") +
               QStringLiteral("?") + kCr + kCr;
    };
    dorm.deleteWarning = [](TdtmVARDO& m, DataSet* ds) {
        if (cellsOf(m, value(ds, "FACILITYID"), value(ds, "DORMCODE")) == 0) return QString();
        return QStringLiteral("Deleting Dorm ") + text(ds, "DORMCODE") + QStringLiteral(" - ") +
               text(ds, "DORMDESC") + QStringLiteral(" will delete ALL cells and beds.") + kCrLf + kCrLf +
               QStringLiteral("Deleting Dorm") + kPermanent + kCrLf + kCrLf +
               QStringLiteral("Are You Sure You Want to Delete Dorm?");
    };
    dorm.deleteRows = DeleteDormWithCells;
    // The cells are counted with the row's current FACILITYID and the dorm code as it was before
    // the edit.
    dorm.beforePost = [](TdtmVARDO& m, DataSet* ds) {
        if (!renamed(ds, "DORMCODE")) return;
        refuseRenamedKey(
            cellsOf(m, value(ds, "FACILITYID"), ds->fieldByName(QStringLiteral("DORMCODE"))->oldValue()),
            QStringLiteral("The dorm code cannot be changed while cells belong to it."));
    };

    LinkedGridLevel cell;
    cell.name = QStringLiteral("Cell");
    cell.dataSet = [](TdtmVARDO& m) -> DataSet* { return m.tblCFGCELL; };
    cell.dataSource = [](TdtmVARDO& m) { return m.dsCFGCELL; };
    cell.columns = {DbGridColumn::checkBox(QStringLiteral("ALLOWMANY"), 9, QStringLiteral("Allow Many ?")),
                    DbGridColumn::text(QStringLiteral("ALLOW"), 10, QStringLiteral("Max Amount")),
                    DbGridColumn::text(QStringLiteral("ONCELL"), 11, QStringLiteral("Inmates in Cell")),
                    DbGridColumn::text(QStringLiteral("CELLTYPE"), 9, QStringLiteral("Cell Type")),
                    DbGridColumn::text(QStringLiteral("CELLNO"), 3, QStringLiteral("Cell No")),
                    DbGridColumn::text(QStringLiteral("FLOOR"), 6, QStringLiteral("Floor")),
                    DbGridColumn::text(QStringLiteral("POD"), 5, QStringLiteral("Pod")),
                    DbGridColumn::text(QStringLiteral("LevelName"), 20, QStringLiteral("Custody Level"))};
    // Adds fourteen columns, a From and a To for each day, named in capitals; for "Mon" and "To"
    // the field is MON_TO and the heading "Mon To".
    for (const char* day : {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"})
        for (const char* end : {"From", "To"})
            cell.columns << DbGridColumn::text(
                QString::fromLatin1(day).toUpper() + QLatin1Char('_') + QString::fromLatin1(end).toUpper(),
                10, QString::fromLatin1(day) + QLatin1Char(' ') + QLatin1String(end));
    cell.link = LinkedGridLink::LocalFilter;
    cell.linkField = QStringLiteral("FACILITYID");
    cell.parentKeyField = QStringLiteral("FACILITYID");
    // A cell must match the current dorm on DORMCODE as well as FACILITYID, the same two columns
    // cellsOf counts by.
    cell.moreLinks = {{QStringLiteral("DORMCODE"), QStringLiteral("DORMCODE")}};
    // The cell level has no dialog fields or editCaption: TfrmCFGFACILITY::editRow opens
    // TfrmCellEdit for it instead.
    cell.addCaption = QStringLiteral("&Add A New Cell");
    cell.viewCaption = QStringLiteral("&View/Edit Cell");
    cell.deleteCaption = QStringLiteral("&Delete Cell");
    // A new cell copies both link columns from the current dorm, so it stays inside the two-column
    // filter.
    cell.parentDefaults = {{QStringLiteral("DORMCODE"), QStringLiteral("DORMCODE")},
                           {QStringLiteral("FACILITYID"), QStringLiteral("FACILITYID")}};
    cell.newRowDefaults = {{QStringLiteral("ALLOWMANY"), false}};
    cell.noParentMessage = QStringLiteral("A dorm must be entered or selected first.");
    cell.reopenAfterDelete = true;
    cell.emptyOnView = toView;
    cell.emptyOnDelete = toDelete;
    cell.deleteQuestion = [](DataSet* ds) {
        return QStringLiteral("Delete Cell No :") + kCr + kCr + text(ds, "CELLNO") + kCr + kCr;
    };
    // Only a cell with beds gets this warning; otherwise the plain question is asked.
    cell.deleteWarning = [](TdtmVARDO& m, DataSet* ds) {
        if (bedsOf(m, value(ds, "CELLKEY")) == 0) return QString();
        return QStringLiteral("Deleting Cell [ ") + text(ds, "CELLNO") +
               QStringLiteral(" ] will delete ALL beds.") + kCrLf + kCrLf + QStringLiteral("Deleting Cell") +
               kPermanent + kCrLf + kCrLf + QStringLiteral("Are You Sure You Want to Delete Cell?");
    };
    cell.deleteRows = DeleteCellWithBeds;

    LinkedGridLevel bed;
    bed.name = QStringLiteral("Bed");
    bed.dataSet = [](TdtmVARDO& m) -> DataSet* { return m.tblCFGBED; };
    bed.dataSource = [](TdtmVARDO& m) { return m.dsCFGBED; };
    bed.orderFields = QStringLiteral("BEDDESC");
    bed.columns = {DbGridColumn::text(QStringLiteral("BEDDESC"), 3, QStringLiteral("Bed Description")),
                   DbGridColumn::text(QStringLiteral("AVAILABLE"), 5, QStringLiteral("Available"))};
    bed.link = LinkedGridLink::LocalFilter;
    bed.linkField = QStringLiteral("CELLKEY");
    bed.parentKeyField = QStringLiteral("CELLKEY");
    bed.addCaption = QStringLiteral("&Add A New Bed");
    bed.viewCaption = QStringLiteral("&View/Edit Bed");
    bed.deleteCaption = QStringLiteral("&Delete Bed");
    bed.editCaption = QStringLiteral("Bed Description");
    bed.fields = {RecordViewField::edit(QStringLiteral("CELLNO"), 3, QStringLiteral("Cell No")).asReadOnly(),
                  RecordViewField::edit(QStringLiteral("BEDDESC"), 3, QStringLiteral("Bed Description")),
                  RecordViewField::checkBox(QStringLiteral("AVAILABLE"), 5, QStringLiteral("Available ?"))};
    // A new bed copies its cell's key and number; the number is shown read-only in the dialog.
    bed.parentDefaults = {{QStringLiteral("CELLKEY"), QStringLiteral("CELLKEY")},
                          {QStringLiteral("CELLNO"), QStringLiteral("CELLNO")}};
    bed.noParentMessage = QStringLiteral("A cell must be entered or selected first.");
    bed.reopenAfterDelete = true;
    bed.emptyOnView = toView;
    bed.emptyOnDelete = toDelete;
    // No deleteWarning or deleteRows: a bed is deleted alone through its dataset.
    bed.deleteQuestion = [](DataSet*) { return QStringLiteral("Are you sure you want to delete the bed?"); };
    // Before each bed post, CELLNO and BEDDESC are cut to their stored three-character form.
    bed.beforePost = fillBedRow;

    d.levels = {facility, dorm, cell, bed};
    return d;
}

void DeleteFacilityWithDorms(TdtmVARDO&, TfrmLinkedGrids& w)
{
    // The facility id is read before the unit starts, since the facility row is deleted inside it.
    DataSet* facilities = w.dataSet(TfrmCFGFACILITY::FacilityLevel);
    DataSet* dorms = w.dataSet(TfrmCFGFACILITY::DormLevel);
    SqlConnection& c = *facilities->connection();
    const QVariant id = value(facilities, "FACILITYID");
    cascade(w, TfrmCFGFACILITY::FacilityLevel, [&] {
        // Beds go first, through the bed dataset, for every cell of the facility, while the cell
        // keys can still be selected.
        deleteBedsOf(w.dataSet(TfrmCFGFACILITY::BedLevel),
                     cellKeys(c, QStringLiteral("SELECT CELLKEY FROM CfgCell WHERE FACILITYID = ?"), {id}));
        // The cells then go by one statement, not through the cell dataset; followAll afterwards
        // brings that grid back in step.
        c.execute(QStringLiteral("DELETE FROM CfgCell WHERE FACILITYID = ?"), {id});
        dorms->first(); // the dorms of this facility, as the grid shows them
        while (!dorms->isEmpty())
            dorms->deleteRecord();
        // The facility row goes last, once nothing below still names its id.
        facilities->deleteRecord();
    });
}

void DeleteDormWithCells(TdtmVARDO&, TfrmLinkedGrids& w)
{
    DataSet* dorms = w.dataSet(TfrmCFGFACILITY::DormLevel);
    DataSet* cells = w.dataSet(TfrmCFGFACILITY::CellLevel);
    SqlConnection& c = *dorms->connection();
    // Facility id and dorm code, in the order of the two ? parameters of the cell-key statement.
    const QVariantList dorm = {value(dorms, "FACILITYID"), value(dorms, "DORMCODE")};
    cascade(w, TfrmCFGFACILITY::DormLevel, [&] {
        deleteBedsOf(
            w.dataSet(TfrmCFGFACILITY::BedLevel),
            cellKeys(c, QStringLiteral("SELECT CELLKEY FROM CfgCell WHERE FACILITYID = ? AND DORMCODE = ?"),
                     dorm));
        // Unlike the facility cascade, the dorm's cells are deleted through the cell dataset, row
        // by row.
        cells->first(); // the cells of this dorm, as the grid shows them
        while (!cells->isEmpty())
            cells->deleteRecord();
        dorms->deleteRecord();
    });
}

void DeleteCellWithBeds(TdtmVARDO&, TfrmLinkedGrids& w)
{
    DataSet* cells = w.dataSet(TfrmCFGFACILITY::CellLevel);
    const QVariant key = value(cells, "CELLKEY");
    // Only one cell's beds go, so its single key is passed straight to deleteBedsOf.
    cascade(w, TfrmCFGFACILITY::CellLevel, [&] {
        deleteBedsOf(w.dataSet(TfrmCFGFACILITY::BedLevel), {key});
        cells->deleteRecord();
    });
}

// The cell query's text is saved before SetOrderBy changes it, so restoreModule can put the
// module's own order back.
TfrmCFGFACILITY::TfrmCFGFACILITY(const LinkedGridsDescription& description, const EditorContext& modules,
                                 QWidget* owner)
    : TfrmLinkedGrids(description, modules, owner)
{
    // Cells in cell number order while the window is open.
    DataSet* cells = dataSet(CellLevel);
    m_cellSql = cells->sql();
    runGuarded([&] { SetOrderBy(cells, QStringLiteral("CfgCell.CELLNO")); });
    // The cell grid is wide: the window takes most of the screen it opens on.
    const QRect screen = this->screen()->availableGeometry();
    // Never smaller than the layout made it; otherwise 90% of the available width capped at 1500
    // and 80% of the available height capped at 620. An available area of 1920x1040 gives
    // 1500x620, one of 1280x680 gives 1152x544.
    resize(qMax(width(), qMin(1500, screen.width() * 9 / 10)),
           qMax(height(), qMin(620, screen.height() * 8 / 10)));
}

TfrmCFGFACILITY::~TfrmCFGFACILITY()
{
    // The m_restored flag makes this do nothing when done() has already restored the module.
    restoreModule();
}

void TfrmCFGFACILITY::showEvent(QShowEvent* event)
{
    // The flag is set before the base show runs, so only the first show opens the custody levels.
    const bool first = !m_openedLevels;
    m_openedLevels = true;
    TfrmLinkedGrids::showEvent(event);
    if (!first) return;
    // The custody level table is opened only here and closed again by restoreModule.
    DataSet* levels = modules().vardoModule().tblCfgCustodyLevels;
    runGuarded([&] {
        if (!levels->active()) levels->open();
    });
}

void TfrmCFGFACILITY::done(int result)
{
    // The base class finishes closing first; the module is restored afterwards.
    TfrmLinkedGrids::done(result);
    restoreModule();
}

// The module's datasets as other windows expect them: the cell query in its own order, the
// custody levels closed.
void TfrmCFGFACILITY::restoreModule()
{
    // done() and the destructor both call this, and only the first call restores.
    if (m_restored) return;
    m_restored = true;
    DataSet* cells = dataSet(CellLevel);
    runGuarded([&] {
        // The SQL is set back only when it differs from the saved text, so an unchanged query is
        // left alone.
        if (cells->sql() != m_cellSql) cells->setSql(m_cellSql);
        modules().vardoModule().tblCfgCustodyLevels->close();
    });
}

bool TfrmCFGFACILITY::editRow(int level, bool adding)
{
    // Every level but the cell level keeps the base dialog; cells use TfrmCellEdit.
    if (level != CellLevel) return TfrmLinkedGrids::editRow(level, adding);
    DataSet* cells = dataSet(CellLevel);
    if (adding) {
        runGuarded([&] {
            // Adding: the new cell's FACILITY field takes the current facility's description.
            cells->fieldByName(QStringLiteral("FACILITY"))
                ->setValue(value(dataSet(FacilityLevel), "FACILITYDESC"));
        });
    } else {
        // Viewing: the cell level is reloaded first, and an empty list shows the message and opens
        // no dialog.
        reloadLevel(CellLevel);
        if (cells->isEmpty()) {
            MessageService::instance().information(QStringLiteral("There are no records to view."));
            return false;
        }
    }
    int result = QDialog::Rejected;
    {
        // The editor is destroyed at the end of this block, before the row is cancelled and the
        // levels reloaded.
        TfrmCellEdit editor(modules(), this);
        result = editor.exec();
    }
    // An insert or edit the dialog left pending is cancelled, so nothing it did not post stays in
    // the cell dataset.
    if (inEditOrInsert(cells)) runGuarded([&] { cells->cancel(); });
    reloadLevel(CellLevel);
    // After the reload, the beds follow the cell row now current and focus returns to the cell
    // grid.
    followParent(BedLevel);
    grid(CellLevel)->setFocus();
    // True only when the dialog was accepted.
    return result == QDialog::Accepted;
}
