/*
 * Builds the master/detail descriptions for issuable property with its sizes and for visitation
 * booths per facility. It gathers them, with the property-location and facility descriptions, into
 * one list built on first use. Windows are found in that list by class name, and each description
 * is registered as a menu factory that makes its window from a kept copy. The issuable-property
 * delete is a cascade: its refusal rule counts issued rows first, and only when there are none
 * does DeleteIssuablePropertyWithSizes remove the sizes and the item together in one unit of work.
 */
#include "editors/LinkedGridsDescription.h"

#include "app/EditorRegistry.h"
#include "app/dmVARDO.h"
#include "editors/fmCFGFACILITY.h"
#include "editors/fmCFGIssueProp.h"
#include "editors/fmCFGPROPL.h"
#include "editors/fmCfgVisitationBooths.h"
#include "foundation/KvDBLib.h"
#include "foundation/KvSQLDatabase.h"
#include "platform/DataSet.h"
#include "platform/SqlConnection.h"
#include "platform/UnitOfWork.h"

#include <exception>
#include <memory>

namespace {

// Uses findField rather than fieldByName, so a missing column gives an empty text and the delete
// question still reads.
QString fieldText(DataSet* ds, const char* field)
{
    const Field* f = ds->findField(QString::fromLatin1(field));
    return f ? f->asString() : QString();
}

// Issued rows of an item or of any of its sizes (the sizes the database holds for it).
int issuedOfItem(TdtmVARDO& m, const QVariant& itemKey)
{
    // Counts issued rows that name the item itself or any size row whose CfgIssuePropFKey is the
    // item; the key is bound twice because the statement names it as two parameters, :ItemKey and
    // :ItemKey2.
    return ExecuteScalar(m.dbJail,
                         QStringLiteral("SELECT COUNT(*) FROM JBIssuedProp (READUNCOMMITTED)\n"
                                        "WHERE CfgIssuePropFKey = :ItemKey\n"
                                        "OR CfgIssuePropSizeFKey IN (SELECT UniqueKey FROM CfgIssuePropSize "
                                        "(READUNCOMMITTED) WHERE CfgIssuePropFKey = :ItemKey2)"),
                         {itemKey, itemKey}, 1)
        .toInt();
}

int issuedOfSize(TdtmVARDO& m, const QVariant& sizeKey)
{
    // Counts only the issued rows that name this one size.
    return ExecuteScalar(m.dbJail,
                         QStringLiteral("SELECT COUNT(*) FROM JBIssuedProp (READUNCOMMITTED)\n"
                                        "WHERE CfgIssuePropSizeFKey = :SizeKey"),
                         {sizeKey}, 0)
        .toInt();
}

// Two grids side by side: the properties, and the sizes of the current property, filtered in the
// client on CfgIssuePropFKey equal to its UniqueKey.
LinkedGridsDescription issuableProperty()
{
    LinkedGridsDescription d;
    d.name = QStringLiteral("Issuable Property");
    d.windowClass = QStringLiteral("TfrmCFGIssueProp");
    d.caption = QStringLiteral("Issuable Property and Sizes");
    d.menuCommand = QString::fromLatin1(EditorCommand::IssuableProperty);
    d.orientation = Qt::Horizontal;
    d.window = d.windowOf<TfrmCFGIssueProp>();
    const auto toView = EmptyListMessage::information(QStringLiteral("There are no records to view."));
    const auto toDelete = EmptyListMessage::information(QStringLiteral("There are no records to delete."));

    LinkedGridLevel item;
    item.name = QStringLiteral("Property");
    item.title = QStringLiteral("Property");
    item.dataSet = [](TdtmVARDO& m) -> DataSet* { return m.tblCfgIssueProp; };
    item.dataSource = [](TdtmVARDO& m) { return m.dsCfgIssueProp; };
    item.columns = {
        DbGridColumn::text(QStringLiteral("Description"), 27, QStringLiteral("Description")),
        DbGridColumn::checkBox(QStringLiteral("Defaulted"), 5, QStringLiteral("Auto Selected When Added"))};
    item.addCaption = QStringLiteral("&Add New Property");
    item.viewCaption = QStringLiteral("&View/Edit Property");
    item.deleteCaption = QStringLiteral("&Delete Property");
    item.editCaption = QStringLiteral("Property Description");
    item.fields = {RecordViewField::edit(QStringLiteral("DESCRIPTION"), 30, QStringLiteral("Property")),
                   RecordViewField::checkBox(QStringLiteral("Defaulted"), 5,
                                             QStringLiteral("Checked by Default on Add"))};
    item.newRowDefaults = {{QStringLiteral("Defaulted"), false}};
    item.emptyOnView = toView;
    item.emptyOnDelete = toDelete;
    item.deleteQuestion = [](DataSet* ds) {
        return QStringLiteral("Delete property ") + fieldText(ds, "DESCRIPTION") + QStringLiteral("?");
    };
    // Runs after the user answers Yes: an item with one size issued twice counts 2 and is kept
    // with the refusal text, while a count of zero gives an empty text and the delete goes on.
    item.deleteRefusal = [](TdtmVARDO& m, DataSet* ds) {
        return issuedOfItem(m, ds->fieldByName(QStringLiteral("UniqueKey"))->value()) > 0
                   ? QStringLiteral("The property type has already been assigned and cannot be deleted.")
                   : QString();
    };
    // Replaces the dataset's own delete, so the sizes are removed with the item.
    item.deleteRows = DeleteIssuablePropertyWithSizes;

    LinkedGridLevel size;
    size.name = QStringLiteral("Sizes");
    size.title = QStringLiteral("Sizes");
    size.dataSet = [](TdtmVARDO& m) -> DataSet* { return m.tblCfgIssuePropSize; };
    size.dataSource = [](TdtmVARDO& m) { return m.dsCfgIssuePropSize; };
    size.columns = {DbGridColumn::text(QStringLiteral("DESCRIPTION"), 30, QStringLiteral("Description"))};
    size.link = LinkedGridLink::LocalFilter;
    size.linkField = QStringLiteral("CfgIssuePropFKey");
    size.parentKeyField = QStringLiteral("UniqueKey");
    size.addCaption = QStringLiteral("&Add New Size");
    size.viewCaption = QStringLiteral("&View/Edit Size");
    size.deleteCaption = QStringLiteral("&Delete Size");
    size.editCaption = QStringLiteral("Size");
    size.fields = {RecordViewField::edit(QStringLiteral("DESCRIPTION"), 30, QStringLiteral("Size"))};
    // A new size takes the current property's UniqueKey into CfgIssuePropFKey, which is also what
    // keeps it inside the local filter.
    size.parentDefaults = {{QStringLiteral("CfgIssuePropFKey"), QStringLiteral("UniqueKey")}};
    size.noParentMessage = QStringLiteral("A property item must be entered or selected first.");
    size.emptyOnView = toView;
    size.emptyOnDelete = toDelete;
    size.deleteQuestion = [](DataSet* ds) {
        return QStringLiteral("Delete size ") + fieldText(ds, "DESCRIPTION") + QStringLiteral("?");
    };
    // Unlike the item rule, this count ignores the other sizes of the same property.
    size.deleteRefusal = [](TdtmVARDO& m, DataSet* ds) {
        return issuedOfSize(m, ds->fieldByName(QStringLiteral("UniqueKey"))->value()) > 0
                   ? QStringLiteral("The property size has already been assigned and cannot be deleted.")
                   : QString();
    };
    // Order matters: level 0 is the property and level 1 the sizes, the indexes
    // DeleteIssuablePropertyWithSizes reads.
    d.levels = {item, size};
    return d;
}

// Stacked levels: a facility lookup list above the booth grid, whose query is reopened with the
// chosen facility's UNIQUEKEY as its CfgFaciUniqueKey parameter.
LinkedGridsDescription visitationBooths()
{
    LinkedGridsDescription d;
    d.name = QStringLiteral("Visitation Booths");
    d.windowClass = QStringLiteral("TfrmCfgVisitationBooths");
    d.caption = QStringLiteral("Visitation Booths");
    d.menuCommand = QString::fromLatin1(EditorCommand::VisitationBooths);
    d.orientation = Qt::Vertical;
    d.window = d.windowOf<TfrmCfgVisitationBooths>();

    LinkedGridLevel facility;
    facility.name = QStringLiteral("Facility");
    facility.dataSet = [](TdtmVARDO& m) -> DataSet* { return m.tblCFGFACI; };
    facility.dataSource = [](TdtmVARDO& m) { return m.dsCFGFACI; };
    facility.orderFields = QStringLiteral("FACILITYDESC");
    // As a lookup list this level has no columns, captions or dialog fields; it only picks the
    // facility whose booths are shown.
    facility.lookupList = true;
    facility.listLabel = QStringLiteral("Selected Facility:");
    facility.listField = QStringLiteral("FACILITYDESC");
    facility.listWidth = 45;
    facility.listKeyField = QStringLiteral("UNIQUEKEY");

    LinkedGridLevel booth;
    booth.name = QStringLiteral("Booths");
    booth.dataSet = [](TdtmVARDO& m) -> DataSet* { return m.qryCfgBooths; };
    booth.dataSource = [](TdtmVARDO& m) { return m.dsCfgBooths; };
    booth.columns = {
        DbGridColumn::text(QStringLiteral("BoothName"), 20, QStringLiteral("Booth Name")),
        DbGridColumn::text(QStringLiteral("MaxVisitors"), 10, QStringLiteral("Max Visitors in Booth")),
        DbGridColumn::checkBox(QStringLiteral("MultipleInmates"), 5,
                               QStringLiteral("Multiple Inmates Allowed in Booth")),
        DbGridColumn::checkBox(QStringLiteral("PassesUsed"), 5, QStringLiteral("Issue Passes to Visitors"))};
    booth.link = LinkedGridLink::QueryParam;
    booth.linkField = QStringLiteral("CfgFaciUniqueKey");
    booth.parentKeyField = QStringLiteral("UNIQUEKEY");
    booth.addCaption = QStringLiteral("&Add A New Booth");
    booth.viewCaption = QStringLiteral("&View/Edit Booth");
    booth.deleteCaption = QStringLiteral("&Delete Booth");
    booth.editCaption = QStringLiteral("Facility Info");
    booth.fields = {
        RecordViewField::edit(QStringLiteral("BoothName"), 20, QStringLiteral("Booth Name")),
        RecordViewField::edit(QStringLiteral("MaxVisitors"), 10, QStringLiteral("Max Visitors in Booth")),
        RecordViewField::checkBox(QStringLiteral("MultipleInmates"), 5,
                                  QStringLiteral("Allow Multiple Inmates in Booth?")),
        RecordViewField::checkBox(QStringLiteral("PassesUsed"), 5,
                                  QStringLiteral("Issue Passes to Visitors?"))};
    // The stored link column CfgFaciFKey differs from the query parameter name; a new booth copies
    // the facility's UNIQUEKEY into it.
    booth.parentDefaults = {{QStringLiteral("CfgFaciFKey"), QStringLiteral("UNIQUEKEY")}};
    booth.newRowDefaults = {{QStringLiteral("MaxVisitors"), 0},
                            {QStringLiteral("MultipleInmates"), false},
                            {QStringLiteral("PassesUsed"), true}};
    // A booth belongs to a facility: without one chosen nothing is added.
    booth.noParentMessage = QStringLiteral("A facility must be selected first.");
    // Both reopen the query keeping the current row, so the grid shows the booths as the database
    // now holds them.
    booth.reopenAfterEdit = true;
    booth.reopenAfterDelete = true;
    booth.emptyOnView = EmptyListMessage::information(QStringLiteral("There are no records to view."));
    // Delete on an empty list warns, while View only informs.
    booth.emptyOnDelete = EmptyListMessage::warning(QStringLiteral("There are no records to delete."));
    // No refusal or delete rule: after Yes the booth query's own delete runs.
    booth.deleteQuestion = [](DataSet* ds) {
        return QStringLiteral("Delete Booth: ") + fieldText(ds, "BoothName");
    };

    d.levels = {facility, booth};
    return d;
}

} // namespace

// Sizes of an issued item stay only while the item does: the item goes with its sizes in
// one unit of work, after its caller made sure none of them was issued. Any failure undoes
// all of it, and both grids show what the database holds again.
void DeleteIssuablePropertyWithSizes(TdtmVARDO&, TfrmLinkedGrids& window)
{
    // Indexes follow issuableProperty's level order: 0 the items, 1 the sizes.
    DataSet* items = window.dataSet(0);
    DataSet* sizes = window.dataSet(1);
    try {
        // Both datasets take part in the unit; while the sizes dataset is active its filter shows
        // only the current item's sizes, so deleting from the first row until it is empty removes
        // exactly those, and an inactive one is skipped.
        UnitOfWork::run(*items->connection(), {items, sizes}, [&] {
            if (sizes->active()) {
                sizes->first();
                while (!sizes->isEmpty())
                    sizes->deleteRecord();
            }
            // The item goes last, once no size row still names it.
            items->deleteRecord();
        });
    } catch (...) {
        window.followParent(1); // the sizes follow the item the re-read put back
        // The failure is passed on after the sizes are back in step.
        throw;
    }
}

// Built once on the first call and kept for the program's life, so the pointers
// FindLinkedGridsDescription returns stay valid.
const QList<LinkedGridsDescription>& LinkedGridsDescriptions()
{
    static const QList<LinkedGridsDescription> all = {
        issuableProperty(), visitationBooths(), PropertyLocationsDescription(), FacilityListDescription()};
    return all;
}

// Linear search; the first description with that window class wins, and an unknown class gives
// nullptr.
const LinkedGridsDescription* FindLinkedGridsDescription(const QString& windowClass)
{
    for (const LinkedGridsDescription& d : LinkedGridsDescriptions())
        if (d.windowClass == windowClass) return &d;
    return nullptr;
}

// Every description in the list is registered, whatever its menu command holds.
void RegisterLinkedGridsEditors(EditorRegistry& registry)
{
    for (const LinkedGridsDescription& d : LinkedGridsDescriptions()) {
        // The factory owns a shared const copy of the description, so each window it makes reads
        // the same settings however often the factory is copied.
        auto kept = std::make_shared<const LinkedGridsDescription>(d);
        registry.registerEditor(d.menuCommand,
                                [kept](const EditorContext& modules, QWidget* owner) -> QWidget* {
                                    return kept->createWindow(modules, owner);
                                });
    }
}
