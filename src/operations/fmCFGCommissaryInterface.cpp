/*
 * Builds the commissary vendor list window on top of the generic code-table list, and supplies the
 * description that drives the list's grid columns, the vendor edit window's fields and the delete
 * question. The constructor moves the base list's Add, View/Edit and Delete buttons into a "Modify
 * Vendor" group. That group sits beside a group of site-wide synch options, with Close at the
 * right. The options are read from the shared settings on first show, and each click writes one
 * value and reads them all back. Changes to the vendors, changes to their data source and focus
 * entering the grid all call UpdateButtons.
 */
#include "operations/fmCFGCommissaryInterface.h"

#include "app/EditorRegistry.h"
#include "app/dmVARDO.h"
#include "foundation/KvDBLib.h"
#include "operations/fmCFGVendoredit.h"
#include "platform/DataSet.h"
#include "platform/DataSource.h"
#include "platform/Field.h"
#include "platform/RunGuarded.h"
#include "settings/SettingsCatalogue.h"
#include "widgets/DbGrid.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace S = SiteSettings;

namespace {

// A lone carriage return is the line break of the delete question; two in a row leave a blank line
// between its parts.
const QString CR = QStringLiteral("\r");

// Reads a field of the current row as text; the field must exist in the data set, since the result
// of fieldByName is used without a check.
QString text(DataSet* ds, const char* field)
{
    return ds->fieldByName(QString::fromLatin1(field))->asString();
}

} // namespace

// For vendor 12 named ACME the question starts "Delete Vendor Number:", then a blank line, "Vendor
// Number: 12", a blank line and "Vendor Name - ACME", and ends with " ?". An empty field still
// shows its caption with nothing after it.
QString VendorDeleteQuestion(DataSet* vendor)
{
    QString q = QStringLiteral("Delete Vendor Number:") + CR + CR + QStringLiteral("Vendor Number: ") +
                text(vendor, "VENDORNO");
    // The captions appear in this fixed order, each one followed by the field named beside it.
    const std::pair<const char*, const char*> parts[] = {{"Vendor Name - ", "VENDORNAME"},
                                                         {"Street - ", "STREET"},
                                                         {"City - ", "CITY"},
                                                         {"State - ", "STATE"},
                                                         {"Zip Code - ", "ZIP"},
                                                         {"Phone Number - ", "PHONENO"},
                                                         {"E-Mail - ", "EMAIL"}};
    for (const auto& [caption, field] : parts)
        q += CR + CR + QString::fromLatin1(caption) + text(vendor, field);
    return q + QStringLiteral(" ?");
}

TfrmCFGCommissaryInterface::TfrmCFGCommissaryInterface(const CodeTableDescription& description,
                                                       const EditorContext& modules, QWidget* owner)
    : TfrmCodeTableList(description, modules, owner)
{
    // The grid and buttons are taken from the base list under the base list's own names, and only
    // then given this window's object names.
    dbgrdCFGVendor = grid();
    dbgrdCFGVendor->setObjectName(QStringLiteral("dbgrdCFGVendor"));
    // Watching the grid lets focus entering it refresh the buttons, through eventFilter.
    dbgrdCFGVendor->installEventFilter(this);
    bbAdd = button(QStringLiteral("btnAdd"));
    bbEdit = button(QStringLiteral("btnViewEdit"));
    bbDelete = button(QStringLiteral("btnDelete"));
    QPushButton* close = button(QStringLiteral("btnClose"));
    bbAdd->setObjectName(QStringLiteral("bbAdd"));
    bbEdit->setObjectName(QStringLiteral("bbEdit"));
    bbDelete->setObjectName(QStringLiteral("bbDelete"));

    // The list's buttons move into their group, beside the options.
    auto* outer = qobject_cast<QVBoxLayout*>(layout());
    // The last item of the base list's vertical layout is taken as its row of buttons. This code
    // relies on that layout being a QVBoxLayout whose button row comes last.
    QLayout* oldButtons = outer->itemAt(outer->count() - 1)->layout();
    auto* modify = new QGroupBox(QStringLiteral("Modify Vendor"), this);
    modify->setObjectName(QStringLiteral("grpModifyVendor"));
    auto* modifyRow = new QHBoxLayout(modify);
    // Adding the buttons to the group's row reparents them, so they survive when the old button
    // row is deleted below.
    for (QPushButton* b : {bbAdd, bbEdit, bbDelete})
        modifyRow->addWidget(b);

    auto* options = new QGroupBox(QStringLiteral("Global Vendor Options"), this);
    options->setObjectName(QStringLiteral("grpGlobalVendorOptions"));
    cbSynchWhenReleased = new QCheckBox(
        QStringLiteral(
            "Synch Data when Inmate Released? ( Note: Data will always Synch when Inmate is Booked )"),
        options);
    cbSynchWhenReleased->setObjectName(QStringLiteral("cbSynchWhenReleased"));
    cbSynchWhenCheckOut = new QCheckBox(QStringLiteral("Synch Data when Inmate Check Out?"), options);
    cbSynchWhenCheckOut->setObjectName(QStringLiteral("cbSynchWhenCheckOut"));
    rgSynchCheckOutWhen = new QGroupBox(options);
    rgSynchCheckOutWhen->setObjectName(QStringLiteral("rgSynchCheckOutWhen"));
    auto* radios = new QHBoxLayout(rgSynchCheckOutWhen);
    // The button ids are the values stored in the check-out setting, and LoadOptions maps a stored
    // value back to its button through them.
    m_checkOutWhen = new QButtonGroup(this);
    rbIfCellKept = new QRadioButton(QStringLiteral("If Cell Kept"), rgSynchCheckOutWhen);
    rbIfCellNotKept = new QRadioButton(QStringLiteral("If Cell Not Kept "), rgSynchCheckOutWhen);
    rbBoth = new QRadioButton(QStringLiteral("Both"), rgSynchCheckOutWhen);
    const std::pair<QRadioButton*, const char*> items[] = {
        {rbIfCellKept, "rbIfCellKept"}, {rbIfCellNotKept, "rbIfCellNotKept"}, {rbBoth, "rbBoth"}};
    // Ids follow the order of the items array: If Cell Kept is 0, If Cell Not Kept is 1 and Both
    // is 2.
    int id = 0;
    for (const auto& [radio, name] : items) {
        radio->setObjectName(QString::fromLatin1(name));
        m_checkOutWhen->addButton(radio, id++);
        radios->addWidget(radio);
    }
    radios->addStretch(1);
    auto* optionRows = new QVBoxLayout(options);
    optionRows->addWidget(cbSynchWhenReleased);
    optionRows->addWidget(cbSynchWhenCheckOut);
    optionRows->addWidget(rgSynchCheckOutWhen);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(modify, 0, Qt::AlignTop);
    bottom->addWidget(options, 1);
    bottom->addWidget(close, 0, Qt::AlignBottom);
    // The old row is taken out of the outer layout and deleted. Deleting a layout leaves its
    // widgets alone, and they have all been moved into the new row already.
    outer->removeItem(outer->itemAt(outer->count() - 1));
    delete oldButtons;
    outer->addLayout(bottom);

    // Each option is stored as soon as the user changes it. The shared settings module
    // reports a write it could not make itself, without telling its caller: the boxes are
    // read back after every write, so they never show a value that was not stored.
    const auto store = [this](auto write) {
        // The options are reloaded whether or not the write succeeded, so the boxes show what the
        // settings now hold.
        runGuarded(write);
        LoadOptions();
    };
    TdtmSharedINI* ini = this->modules().sharedIni;
    // The write is tied to clicked, not toggled, because clicked fires only on user action. When
    // LoadOptions calls setChecked it therefore does not write the value straight back.
    connect(cbSynchWhenReleased, &QCheckBox::clicked, this, [store, ini](bool on) {
        store([&] { SettingsCatalogue::WriteBoolean(S::SynchInterfaceDataWhenInmateReleased, on, ini); });
    });
    connect(cbSynchWhenCheckOut, &QCheckBox::clicked, this, [store, ini](bool on) {
        store([&] { SettingsCatalogue::WriteBoolean(S::SynchInterfaceDataWhenInmateCheckOut, on, ini); });
    });
    // Enabling follows toggled, which also fires on a programmatic setChecked, so the group tracks
    // both clicks and values that LoadOptions reads.
    connect(cbSynchWhenCheckOut, &QCheckBox::toggled, rgSynchCheckOutWhen, &QWidget::setEnabled);
    // The clicked id (0, 1 or 2) is written as the integer setting.
    connect(m_checkOutWhen, &QButtonGroup::idClicked, this, [store, ini](int which) {
        store([&] { SettingsCatalogue::WriteInteger(S::SynchInterfaceInmateCheckOutWhenX, which, ini); });
    });
    // The radio group starts disabled until the options have been read.
    rgSynchCheckOutWhen->setEnabled(false);

    // The vendors in vendor-number order, on their own (no master rows narrow them).
    if (DataSet* vendors = dataSet()) {
        // The master link is cleared so that every vendor is listed. The data set is moved to its
        // first row only if it is already open.
        runGuarded([&] {
            vendors->setMasterSource(nullptr);
            SetOrderBy(vendors, QStringLiteral("VENDORNO"));
            if (vendors->active()) vendors->first();
        });
        // A reset of the vendors, such as a reopen or a refresh, can make the list empty or
        // non-empty, so the buttons are refreshed then.
        connect(vendors, &DataSet::reset, this, &TfrmCFGCommissaryInterface::UpdateButtons);
    }
    if (DataSource* source = dataSource()) {
        connect(source, &DataSource::stateChanged, this, &TfrmCFGCommissaryInterface::UpdateButtons);
        connect(source, &DataSource::dataChanged, this, &TfrmCFGCommissaryInterface::UpdateButtons);
    }
    // Sets the buttons' starting state before the window is shown.
    UpdateButtons();
}

// The list closes its vendors as it goes, after this part of the window is gone.
TfrmCFGCommissaryInterface::~TfrmCFGCommissaryInterface()
{
    // Signals that the vendors or their source emit while the base list is closing would otherwise
    // reach UpdateButtons after this part of the window is destroyed.
    if (DataSet* vendors = dataSet()) disconnect(vendors, nullptr, this, nullptr);
    if (DataSource* source = dataSource()) disconnect(source, nullptr, this, nullptr);
}

void TfrmCFGCommissaryInterface::showEvent(QShowEvent* event)
{
    TfrmCodeTableList::showEvent(event);
    // Only the first show loads the options and focuses the grid. Later shows keep the boxes as
    // the last write left them.
    if (m_optionsLoaded) return;
    m_optionsLoaded = true;
    // Focus entering the grid also reaches eventFilter, which refreshes the buttons.
    dbgrdCFGVendor->setFocus();
    LoadOptions();
    UpdateButtons();
}

bool TfrmCFGCommissaryInterface::eventFilter(QObject* watched, QEvent* event)
{
    // Only observes the event; the base class's result decides whether the event is consumed.
    if (watched == dbgrdCFGVendor && event->type() == QEvent::FocusIn) UpdateButtons();
    return TfrmCodeTableList::eventFilter(watched, event);
}

void TfrmCFGCommissaryInterface::LoadOptions()
{
    TdtmSharedINI* ini = modules().sharedIni;
    runGuarded([&] {
        // A programmatic setChecked does not emit clicked, so reading the settings never triggers
        // a write.
        cbSynchWhenReleased->setChecked(
            SettingsCatalogue::ReadBoolean(S::SynchInterfaceDataWhenInmateReleased, ini));
        cbSynchWhenCheckOut->setChecked(
            SettingsCatalogue::ReadBoolean(S::SynchInterfaceDataWhenInmateCheckOut, ini));
        // button() returns null for an id no radio has, such as a stored 5 or -1.
        QAbstractButton* chosen =
            m_checkOutWhen->button(SettingsCatalogue::ReadInteger(S::SynchInterfaceInmateCheckOutWhenX, ini));
        if (chosen) {
            chosen->setChecked(true);
        } else if (QAbstractButton* current = m_checkOutWhen->checkedButton()) {
            // A stored value no item stands for: none is chosen.
            m_checkOutWhen->setExclusive(false);
            current->setChecked(false);
            m_checkOutWhen->setExclusive(true);
        }
    });
    // Enabled here explicitly as well, because toggled does not fire when the box already held the
    // value read, nor when the read failed.
    rgSynchCheckOutWhen->setEnabled(cbSynchWhenCheckOut->isChecked());
}

void TfrmCFGCommissaryInterface::UpdateButtons()
{
    DataSet* vendors = dataSet();
    // A current vendor needs the data set to exist, be open and hold at least one row. Add stays
    // enabled even on an empty list.
    const bool current = vendors && vendors->active() && !vendors->isEmpty();
    bbAdd->setEnabled(true);
    bbEdit->setEnabled(current);
    bbDelete->setEnabled(current);
}

// Builds the description from which the base list makes its grid, its buttons, the edit window and
// the delete question.
CodeTableDescription CommissaryVendorListDescription()
{
    CodeTableDescription d;
    d.name = QStringLiteral("Commissary Vendors");
    d.windowClass = QStringLiteral("TfrmCFGCommissaryInterface");
    d.listWindow = [](const CodeTableDescription& desc, const EditorContext& modules,
                      QWidget* owner) -> TfrmCodeTableList* {
        return new TfrmCFGCommissaryInterface(desc, modules, owner);
    };
    d.caption = QStringLiteral("Add/ Edit Vendor");
    d.menuCommand = QString::fromLatin1(EditorCommand::CommissaryVendor);
    d.menuCaption = QStringLiteral("Vendor");
    d.dataSetName = QStringLiteral("tblCFGVendor");
    d.dataSourceName = QStringLiteral("dsCFGVendor");
    // The vendors and their data source come from the module passed in, so each caller's module
    // supplies its own tables.
    d.dataSet = [](TdtmVARDO& m) -> DataSet* { return m.tblCFGVendor; };
    d.dataSource = [](TdtmVARDO& m) { return m.dsCFGVendor; };
    const auto col = [](const char* field, int width, const char* title) {
        return DbGridColumn::text(QString::fromLatin1(field), width, QString::fromLatin1(title));
    };
    d.columns = {DbGridColumn::checkBox(QStringLiteral("ACTIVE"), 5, QStringLiteral("Active")),
                 col("VENDORNAME", 30, "Vendor Name"),
                 col("INTERFACETYPE", 15, "Interface Type"),
                 col("INTERFACE_DLL", 25, "Interface DLL"),
                 col("FILEPATH", 60, "File path or URL"),
                 col("STREET", 25, "Street"),
                 col("CITY", 15, "City"),
                 col("STATE", 15, "State"),
                 col("ZIP", 15, "Zip"),
                 col("PHONENO", 15, "Phone No"),
                 col("EMAIL", 15, "Email"),
                 col("VENDORNO", 15, "Vendor No")};
    // Captions are keyed by the base list's button names, the names the constructor looks the
    // buttons up by.
    d.buttonCaptions = {{QStringLiteral("btnAdd"), QStringLiteral("&Add Vendor")},
                        {QStringLiteral("btnViewEdit"), QStringLiteral("&View/Edit Vendor")},
                        {QStringLiteral("btnDelete"), QStringLiteral("&Delete Vendor")}};

    d.editClass = QStringLiteral("TfrmCFGVendoredit");
    d.editCaption = QStringLiteral("Add/Edit Vendor");
    d.editWindow = [](const CodeTableDescription& desc, const EditorContext& modules,
                      QWidget* owner) -> QDialog* { return new TfrmCFGVendoredit(desc, modules, owner); };
    using F = RecordViewField;
    // Makes a plain edit field that forces its text to upper case.
    const auto upper = [](const char* field, int width, const char* label) {
        return F::edit(QString::fromLatin1(field), width, QString::fromLatin1(label)).asUpperCase();
    };
    // The fields in the order of the vendor's record, a few to a row so the window stays
    // narrow enough for any screen.
    d.fields = {
        F::masked(QStringLiteral("VENDORNO"), 10, QStringLiteral("Vendor No"), QStringLiteral("#*#"))
            .asRequired()
            .onLine(0),
        upper("VENDORNAME", 15, "Name").onLine(0),
        upper("STREET", 25, "Street").onLine(1),
        upper("CITY", 15, "City").onLine(1),
        upper("STATE", 15, "State").onLine(2),
        F::masked(QStringLiteral("ZIP"), 10, QStringLiteral("Zip"), QStringLiteral("*5{#}[-*4#]")).onLine(2),
        F::masked(QStringLiteral("PHONENO"), 14, QStringLiteral("Phone Number"),
                  QStringLiteral("[(*3{#}) ,*3{#}-]*3{#}-*4{#}"))
            .onLine(3),
        upper("EMAIL", 18, "E-MAIL").onLine(3),
        F::checkBox(QStringLiteral("PRIMARYVENDOR"), 0, QStringLiteral("Primary Vendor ? ")).onLine(3),
        F::valueList(QStringLiteral("INTERFACETYPE"), 10, QStringLiteral("Interface Type"),
                     {{QString(), QString()}, {QStringLiteral("Synch"), QStringLiteral("Synch")}})
            .onLine(4),
        F::lookup(QStringLiteral("INTERFACE_DLL"), 30, QStringLiteral("Interface DLL"),
                  std::function<DataSource*()>(), QStringLiteral("DLL_NAME"), QStringLiteral("DLL_NAME"))
            .onLine(4),
        F::checkBox(QStringLiteral("ACTIVE"), 0, QStringLiteral("Active")).onLine(4),
        F::edit(QStringLiteral("FILEPATH"), 60, QStringLiteral("File path or URL")).onLine(5)};
    // The DLL field is declared with an empty data source; its list of DLL_NAME values is supplied
    // here, by field name, from the module's dsCFGDLL.
    d.moduleLookups = {{QStringLiteral("INTERFACE_DLL"),
                        [](const EditorContext& modules) { return modules.vardoModule().dsCFGDLL; }}};

    // These are the messages shown when View/Edit or Delete is pressed on an empty list.
    d.emptyOnView = EmptyListMessage::informationYes(QStringLiteral("There are no records to edit."));
    d.emptyOnDelete = EmptyListMessage::warning(QStringLiteral("There are no records to delete."));
    // Builds the question from the row that is current when Delete is pressed.
    d.deleteQuestion = [](DataSet* ds) { return VendorDeleteQuestion(ds); };
    // New vendors are neither primary nor active.
    d.newRowDefaults = {{QStringLiteral("PRIMARYVENDOR"), false}, {QStringLiteral("ACTIVE"), false}};
    d.openRule = CodeTableOpenRule::OnCreateWhenClosedCloseOnLeave;
    d.editBeforeView = true;
    d.refreshAfterDelete = false;
    d.cancelPendingAfterAdd = true;
    return d;
}
