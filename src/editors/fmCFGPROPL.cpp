/*
 * Edits property storage locations and the containers within each, shown as two stacked linked
 * grids whose columns, dialogs and delete prompts come from PropertyLocationsDescription. Before a
 * dialog's row is kept, acceptPendingRow sends level 0 to acceptLocation and level 1 to
 * acceptContainer, and mayDelete guards deletes. Both run COUNT queries through countsAny, and a
 * count that cannot be read refuses the action just as a positive one does. The constructor adds a
 * checkbox bound to a shared site setting, which is read on each show and written on each click.
 * It also keeps the containers box title naming the current location as rows change or either grid
 * takes focus.
 */
#include "editors/fmCFGPROPL.h"

#include "app/EditorRegistry.h"
#include "app/dmVARDO.h"
#include "foundation/KvMSAccess.h"
#include "foundation/KvSQLDatabase.h"
#include "platform/DataSource.h"
#include "platform/DsTable.h"
#include "platform/MessageService.h"
#include "platform/RunGuarded.h"
#include "settings/SettingsCatalogue.h"
#include "widgets/DbGrid.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>

namespace {

// Level names; kContainers also forms the object name grpContainers that the constructor looks up.
const QString kLocations = QStringLiteral("Locations");
const QString kContainers = QStringLiteral("Containers");
// The containers of a location in the order the window shows them; the order and the
// link to the location stay on the dataset after the window closes.
const QString kContainerOrder = QStringLiteral("LOCKEY;LOCATIONCODE;CONTAINER");

// Gives an empty string when the dataset lacks the field, so a missing column reads as an empty
// code or name.
QString fieldText(DataSet* ds, const char* field)
{
    const Field* f = ds->findField(QString::fromLatin1(field));
    return f ? f->asString() : QString();
}

// Unlike fieldText, this gives a null QVariant for a null, closed or empty dataset as well as for
// a missing field, so a key bound from it is null when no row is current.
QVariant fieldValue(DataSet* ds, const char* field)
{
    const Field* f =
        ds && ds->active() && !ds->isEmpty() ? ds->findField(QString::fromLatin1(field)) : nullptr;
    return f ? f->value() : QVariant();
}

void warn(const QString& text)
{
    MessageService::instance().warning(text);
}

// One count over the JAIL database on a query made for it and freed after it, rows read
// without locks, values as typed parameters. Nothing when it cannot be read: the warning
// then names the check, and the caller refuses what the check guards.
std::optional<bool> countsAny(TdtmVARDO& module, const char* check, const QString& sql,
                              const TdtmVARDO::TParams& params, const QList<FieldType>& types)
{
    try {
        TKvMSQuery query;
        query.setConnection(module.dbJail);
        query.setReadOnly(true);
        TdtmVARDO::PrepareScratch(&query, sql, params, types);
        query.open();
        // A COUNT(*) yields one row; an empty result is taken as zero, so the answer is false, not
        // a failure.
        const int rows = query.isEmpty() ? 0 : query.field(0)->asInteger();
        query.close();
        return rows > 0;
    } catch (const std::exception& e) {
        // The check's name is appended so the warning says which check failed; returning nullopt
        // makes every caller refuse the row or delete.
        TKvDataModule::ShowError(MsgKind::Warning, e,
                                 QStringLiteral(" / procedure: TfrmCFGPROPL.") + QLatin1String(check));
        return std::nullopt;
    }
}

} // namespace

TfrmCFGPROPL::TfrmCFGPROPL(const LinkedGridsDescription& description, const EditorContext& modules,
                           QWidget* owner)
    : TfrmLinkedGrids(description, modules, owner)
{
    // Only the containers dataset is reordered, and only when its order differs from
    // kContainerOrder; the change runs under runGuarded.
    if (auto* containers = qobject_cast<TableDataSet*>(dataSet(1)))
        if (containers->orderFields() != kContainerOrder)
            runGuarded([&] { containers->setOrderFields(kContainerOrder); });
    // Looked up by name; if no such box exists, m_containerBox stays null and updateContainerTitle
    // does nothing.
    m_containerBox = findChild<QGroupBox*>(QStringLiteral("grp") + kContainers);

    auto* panel = new QGroupBox(QStringLiteral("Property Items"), this);
    panel->setObjectName(QStringLiteral("grpPropertyItems"));
    auto* inPanel = new QHBoxLayout(panel);
    m_descriptionMandatory = new QCheckBox(QStringLiteral("Description Mandatory?"), panel);
    m_descriptionMandatory->setObjectName(QStringLiteral("chkDescriptionMandatory"));
    inPanel->addWidget(m_descriptionMandatory);
    inPanel->addStretch(1);
    // The setting belongs to the shared settings module the window was given; without one
    // there is nothing to show or write.
    m_descriptionMandatory->setEnabled(modules.sharedIni != nullptr);
    // clicked is emitted only for user clicks and not for setChecked, so loading the value in
    // showEvent never writes it back.
    connect(m_descriptionMandatory, &QCheckBox::clicked, this, &TfrmCFGPROPL::chkDescriptionMandatoryClick);
    if (auto* outer = qobject_cast<QBoxLayout*>(layout()))
        outer->insertWidget(outer->count() - 1, panel); // above the buttons
    resize(width(), 600);                               // room for a few rows in each of the stacked grids

    // Each change of current location renames the containers box; the connection handle is kept so
    // the destructor can drop it.
    if (DataSet* locations = dataSet(0))
        m_followLocation =
            connect(locations, &DataSet::currentRowChanged, this, [this](int) { updateContainerTitle(); });
    // Sets the title once now, before any row change has fired.
    updateContainerTitle();
}

TfrmCFGPROPL::~TfrmCFGPROPL()
{
    // The base closes the datasets after this part of the window is gone.
    disconnect(m_followLocation);
}

void TfrmCFGPROPL::showEvent(QShowEvent* event)
{
    TfrmLinkedGrids::showEvent(event);
    setWindowTitle(QStringLiteral("Add/Edit Property Location and Containers"));
    updateContainerTitle();
    // Reread on every show, so a value written elsewhere since the last show appears; with no
    // shared module the box stays disabled and unchanged.
    if (TdtmSharedINI* shared = modules().sharedIni)
        m_descriptionMandatory->setChecked(
            SettingsCatalogue::ReadBoolean(SiteSettings::PropertyDescriptionMandatory, shared));
}

bool TfrmCFGPROPL::eventFilter(QObject* watched, QEvent* event)
{
    // The base handles the event first and its answer is returned unchanged; the title refresh is
    // only a side effect of focus entering either grid.
    const bool handled = TfrmLinkedGrids::eventFilter(watched, event);
    if (event->type() == QEvent::FocusIn && (watched == grid(0) || watched == grid(1)))
        updateContainerTitle();
    return handled;
}

void TfrmCFGPROPL::updateContainerTitle()
{
    if (!m_containerBox) return;
    // The brackets hold the current location's description (LOCATION), not its code.
    m_containerBox->setTitle(QStringLiteral("Containers Within Location [") +
                             fieldText(dataSet(0), "LOCATION") + QStringLiteral("]"));
}

void TfrmCFGPROPL::chkDescriptionMandatoryClick(bool checked)
{
    // Written straight to the shared setting on each click, independent of any row being edited in
    // the grids.
    if (TdtmSharedINI* shared = modules().sharedIni)
        SettingsCatalogue::WriteBoolean(SiteSettings::PropertyDescriptionMandatory, checked, shared);
}

// ---- checks ------------------------------------------------------------------------------------------

std::optional<bool> TfrmCFGPROPL::CheckIfPropertyLocationAlreadyExist(const QString& code)
{
    // Counts every location with this code, stored row included; acceptLocation calls it only when
    // adding or when the code changed, so the row's own stored code is never counted.
    return countsAny(modules().vardoModule(), "CheckIfPropertyLocationAlreadyExist",
                     QStringLiteral("SELECT COUNT(*) FROM CFGPROPL (READUNCOMMITTED)\n"
                                    "WHERE LOCATIONCODE = :LOCATIONCODE"),
                     {{QStringLiteral("LOCATIONCODE"), code}}, {FieldType::String});
}

std::optional<bool> TfrmCFGPROPL::CheckIfThereIsAlreadyDefaultLocation(const QString& code)
{
    // Rows with the given code are left out, so passing the row's stored code keeps the row from
    // counting against itself. Example: editing default location A finds only defaults other than
    // A.
    return countsAny(
        modules().vardoModule(), "CheckIfThereIsAlreadyDefaultLocation",
        QStringLiteral("SELECT COUNT(*) FROM CFGPROPL (READUNCOMMITTED)\n"
                       "WHERE DefaultLocation = :DefaultLocation AND LOCATIONCODE <> :LOCATIONCODE"),
        {{QStringLiteral("DefaultLocation"), true}, {QStringLiteral("LOCATIONCODE"), code}},
        {FieldType::Boolean, FieldType::String});
}

std::optional<bool> TfrmCFGPROPL::CheckIfContainerAlreadyExist(const QString& container,
                                                               const QVariant& locationKey)
{
    // Container names are unique only within a location: the same name under another LOCKEY is not
    // counted.
    return countsAny(modules().vardoModule(), "CheckIfContainerAlreadyExist",
                     QStringLiteral("SELECT COUNT(*) FROM CFGPROPC (READUNCOMMITTED)\n"
                                    "WHERE CONTAINER = :CONTAINER AND LOCKEY = :LOCKEY"),
                     {{QStringLiteral("CONTAINER"), container}, {QStringLiteral("LOCKEY"), locationKey}},
                     {FieldType::String, FieldType::LargeInt});
}

std::optional<bool> TfrmCFGPROPL::CheckIfLocationHasContainers(const QVariant& locationKey,
                                                               const QString& code)
{
    // Matches by key or by code, so containers linked through either field are found.
    return countsAny(modules().vardoModule(), "CheckIfLocationHasContainers",
                     QStringLiteral("SELECT COUNT(*) FROM CFGPROPC (READUNCOMMITTED)\n"
                                    "WHERE LOCKEY = :LOCKEY OR LOCATIONCODE = :LOCATIONCODE"),
                     {{QStringLiteral("LOCKEY"), locationKey}, {QStringLiteral("LOCATIONCODE"), code}},
                     {FieldType::LargeInt, FieldType::String});
}

std::optional<bool> TfrmCFGPROPL::CheckIfItemsAreStoredOnLocation(const QVariant& locationKey)
{
    return countsAny(modules().vardoModule(), "CheckIfItemsAreStoredOnLocation",
                     QStringLiteral("SELECT COUNT(*) FROM JBPITEMS (READUNCOMMITTED)\n"
                                    "WHERE LOCKEY = :LOCKEY"),
                     {{QStringLiteral("LOCKEY"), locationKey}}, {FieldType::LargeInt});
}

std::optional<bool> TfrmCFGPROPL::CheckIfContainerIsInUse(const QVariant& containerId)
{
    // A container counts as in use unless AVAILABLE is true, so NULL and false both count. New
    // containers get AVAILABLE true from newRowDefaults and start out not in use.
    return countsAny(modules().vardoModule(), "CheckIfContainerIsInUse",
                     QStringLiteral("SELECT COUNT(*) FROM CFGPROPC (READUNCOMMITTED)\n"
                                    "WHERE CONTAINERID = :CONTAINERID\n"
                                    "  AND (AVAILABLE IS NULL OR AVAILABLE <> :AVAILABLE)"),
                     {{QStringLiteral("CONTAINERID"), containerId}, {QStringLiteral("AVAILABLE"), true}},
                     {FieldType::LargeInt, FieldType::Boolean});
}

std::optional<bool> TfrmCFGPROPL::CheckIfItemsAreStoredInContainer(const QVariant& containerId)
{
    return countsAny(modules().vardoModule(), "CheckIfItemsAreStoredInContainer",
                     QStringLiteral("SELECT COUNT(*) FROM JBPITEMS (READUNCOMMITTED)\n"
                                    "WHERE CONTAINERID = :CONTAINERID"),
                     {{QStringLiteral("CONTAINERID"), containerId}}, {FieldType::LargeInt});
}

// ---- saving and deleting -----------------------------------------------------------------------------

bool TfrmCFGPROPL::acceptPendingRow(int level, bool adding)
{
    // Any level other than 0 is treated as a container; the description defines only these two
    // levels.
    return level == 0 ? acceptLocation(adding) : acceptContainer(adding);
}

bool TfrmCFGPROPL::acceptLocation(bool adding)
{
    DataSet* ds = dataSet(0);
    const QString code = fieldText(ds, "LOCATIONCODE");
    const QString alreadyExist =
        QStringLiteral("Property Location ") + code + QStringLiteral(" already exist.");
    const QString secondDefault =
        QStringLiteral("A default Property Location already exist, you can only have one default Location.");
    // fieldByName is used here rather than the helpers, so the DefaultLocation field must exist on
    // the dataset.
    const bool isDefault = ds->fieldByName(QStringLiteral("DefaultLocation"))->asBoolean();
    // The code the row had when the dialog opened (the row itself keeps it in the database).
    const QString before =
        adding ? code : ds->fieldByName(QStringLiteral("LOCATIONCODE"))->oldValue().toString();
    // Example: adding A, or renaming A to B, runs the checks below; editing A without changing its
    // code skips them and goes straight to the default check.
    if (adding || code != before) {
        if (!adding) {
            // Containers name their location by its code as well: a new code would strand them.
            const auto linked = CheckIfLocationHasContainers(fieldValue(ds, "LOCKEY"), before);
            // nullopt means the count failed and was already reported, so the row is refused.
            if (!linked) return false;
            if (*linked) {
                warn(QStringLiteral(
                    "Cannot change the code of a location with containers,bags or lockers assigned to it!"));
                return false;
            }
        }
        // On a rename this runs only after the containers check passed, so a location with
        // containers is refused before uniqueness is asked.
        const auto exists = CheckIfPropertyLocationAlreadyExist(code);
        if (!exists) return false;
        if (*exists) {
            warn(alreadyExist);
            return false;
        }
    }
    // Runs on every accept with the box ticked, even if nothing else changed; before is passed so
    // the row is not counted against itself.
    if (isDefault) {
        const auto other = CheckIfThereIsAlreadyDefaultLocation(before);
        if (!other) return false;
        if (*other) {
            warn(secondDefault);
            return false;
        }
    }
    return true;
}

bool TfrmCFGPROPL::acceptContainer(bool adding)
{
    DataSet* ds = dataSet(1);
    const QString name = fieldText(ds, "CONTAINER");
    // On edit, an unchanged name skips the count, which would otherwise find the row's own stored
    // name as a duplicate.
    if (!adding && name == ds->fieldByName(QStringLiteral("CONTAINER"))->oldValue().toString()) return true;
    // The location key comes from the current location row, which the container grid is linked to.
    const auto exists = CheckIfContainerAlreadyExist(name, fieldValue(dataSet(0), "LOCKEY"));
    if (!exists) return false;
    if (*exists) {
        warn(QStringLiteral("Property Container ") + name + QStringLiteral(" already exist."));
        return false;
    }
    return true;
}

bool TfrmCFGPROPL::mayDelete(int level)
{
    DataSet* ds = dataSet(level);
    if (level == 0) {
        // Checks run in order and stop at the first refusal: containers first, then stored
        // property items.
        const QVariant key = fieldValue(ds, "LOCKEY");
        const auto containers = CheckIfLocationHasContainers(key, fieldText(ds, "LOCATIONCODE"));
        if (!containers) return false;
        if (*containers) {
            warn(QStringLiteral("Cannot delete a location with containers,bags or lockers assigned to it!"));
            return false;
        }
        const auto items = CheckIfItemsAreStoredOnLocation(key);
        if (!items) return false;
        if (*items) {
            warn(QStringLiteral("Cannot delete a location with inmate property items assigned to it!"));
            return false;
        }
        return true;
    }
    // Any level but 0 is a container; it must be neither in use nor holding items.
    const QVariant id = fieldValue(ds, "CONTAINERID");
    const auto inUse = CheckIfContainerIsInUse(id);
    if (!inUse) return false;
    if (*inUse) {
        warn(QStringLiteral("Cannot delete a container that is in use by an inmate!"));
        return false;
    }
    const auto items = CheckIfItemsAreStoredInContainer(id);
    if (!items) return false;
    if (*items) {
        warn(QStringLiteral("Cannot delete a container with inmate property items assigned to it!"));
        return false;
    }
    return true;
}

// ---- description -------------------------------------------------------------------------------------

LinkedGridsDescription PropertyLocationsDescription()
{
    LinkedGridsDescription d;
    d.name = QStringLiteral("Property Locations");
    d.windowClass = QStringLiteral("TfrmCFGPROPL");
    d.caption = QStringLiteral("Property Storage Location");
    d.menuCommand = QString::fromLatin1(EditorCommand::PropertyLocations);
    d.orientation = Qt::Vertical; // the long container names need the width
    d.window = d.windowOf<TfrmCFGPROPL>();
    // One warning and one information message, shared by both levels, for an empty grid.
    const auto toView = EmptyListMessage::warning(QStringLiteral("There are no records to view."));
    const auto toDelete =
        EmptyListMessage::information(QStringLiteral("There are no records available to delete."));

    LinkedGridLevel location;
    location.name = kLocations;
    location.title = QStringLiteral("Locations");
    location.dataSet = [](TdtmVARDO& m) -> DataSet* { return m.tblCFGPROPL; };
    location.dataSource = [](TdtmVARDO& m) { return m.dsCFGPROPL; };
    location.columns = {
        DbGridColumn::text(QStringLiteral("LOCATIONCODE"), 5, QStringLiteral("Code")),
        DbGridColumn::text(QStringLiteral("LOCATION"), 30, QStringLiteral("Description")),
        DbGridColumn::checkBox(QStringLiteral("AVAILABLE"), 5, QStringLiteral("Available ?")),
        DbGridColumn::checkBox(QStringLiteral("DefaultLocation"), 1, QStringLiteral("Default"))};
    location.addCaption = QStringLiteral("&Add A New Location");
    location.viewCaption = QStringLiteral("&View/Edit Location");
    location.deleteCaption = QStringLiteral("&Delete Location");
    location.editCaption = QStringLiteral("Location Type");
    location.fields = {
        RecordViewField::edit(QStringLiteral("LOCATIONCODE"), 5, QStringLiteral("Code")),
        RecordViewField::edit(QStringLiteral("LOCATION"), 30, QStringLiteral("Description")),
        RecordViewField::checkBox(QStringLiteral("AVAILABLE"), 5, QStringLiteral("Available ?")),
        RecordViewField::checkBox(QStringLiteral("DefaultLocation"), 1, QStringLiteral("Default"))};
    location.dialogOnTop = true;
    location.postOnOk = false;
    // New locations start available and not default, so a fresh row passes the single-default
    // check until the box is ticked.
    location.newRowDefaults = {{QStringLiteral("AVAILABLE"), true},
                               {QStringLiteral("DefaultLocation"), false}};
    location.emptyOnView = toView;
    location.emptyOnDelete = toDelete;
    location.deleteQuestion = [](DataSet* ds) {
        return QStringLiteral("Delete Location :") + fieldText(ds, "LOCATIONCODE").trimmed();
    };

    LinkedGridLevel container;
    container.name = kContainers;
    // The empty brackets are a placeholder that updateContainerTitle fills with the current
    // location's description.
    container.title = QStringLiteral("Containers Within Location []");
    container.dataSet = [](TdtmVARDO& m) -> DataSet* { return m.tblCFGPROPC; };
    container.dataSource = [](TdtmVARDO& m) { return m.dsCFGPROPC; };
    container.columns = {
        DbGridColumn::text(QStringLiteral("CONTAINER"), 70, QStringLiteral("Container Description"))};
    container.link = LinkedGridLink::MasterFields;
    // Containers are linked by both LOCKEY and LOCATIONCODE, which is why acceptLocation refuses a
    // code change on a location that has containers.
    container.parentKeyField = QStringLiteral("LOCKEY;LOCATIONCODE");
    container.linkField = QStringLiteral("LOCKEY;LOCATIONCODE");
    container.addCaption = QStringLiteral("&Add A New Container");
    container.viewCaption = QStringLiteral("&View/Edit Container");
    container.deleteCaption = QStringLiteral("&Delete Container");
    container.editCaption = QStringLiteral("Container Type");
    // The location code is shown but cannot be edited; it comes from parentDefaults.
    container.fields = {
        RecordViewField::edit(QStringLiteral("LOCATIONCODE"), 5, QStringLiteral("Location")).asReadOnly(),
        RecordViewField::edit(QStringLiteral("CONTAINER"), 30, QStringLiteral("Container"))};
    container.dialogOnTop = true;
    container.postOnOk = false;
    // A new container copies LOCATIONCODE and LOCKEY from the current location row, matching the
    // two link fields.
    container.parentDefaults = {{QStringLiteral("LOCATIONCODE"), QStringLiteral("LOCATIONCODE")},
                                {QStringLiteral("LOCKEY"), QStringLiteral("LOCKEY")}};
    container.newRowDefaults = {{QStringLiteral("AVAILABLE"), true}};
    // A container belongs to a location: without one nothing is added.
    container.noParentMessage = QStringLiteral("A property location must be entered or selected first.");
    container.emptyOnView = toView;
    container.emptyOnDelete = toDelete;
    container.deleteQuestion = [](DataSet* ds) {
        return QStringLiteral("Delete Container :") + fieldText(ds, "CONTAINER").trimmed();
    };

    // Order matters: index 0 is the locations and 1 the containers, as dataSet(0), dataSet(1),
    // grid(0) and grid(1) assume throughout the window.
    d.levels = {location, container};
    return d;
}
