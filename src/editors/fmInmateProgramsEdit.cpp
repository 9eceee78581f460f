/*
 * Edits the current inmate program row of the VARDO module through data-bound controls, together
 * with the program's supervisors. Two queries keyed by the program's UNIQUEKEY list the employees
 * available and the supervisors assigned; they open on the first show. Adding or removing a
 * supervisor, or ticking Notify, writes straight to CfgProgramSupervisor with SQL and then
 * re-reads the lists. Supervisor rows need the program row posted first (programStored). leave(),
 * run by done() or the destructor, closes the lists and then posts the program row or drops it.
 */
#include "editors/fmInmateProgramsEdit.h"

#include "app/dmVARDO.h"
#include "foundation/KvDBLib.h"
#include "foundation/KvMSAccess.h"
#include "foundation/KvSQLDatabase.h"
#include "foundation/KvUniqueID.h"
#include "platform/DataSource.h"
#include "platform/MessageService.h"
#include "platform/RunGuarded.h"
#include "platform/UnitOfWork.h"
#include "widgets/DbControls.h"
#include "widgets/DbGrid.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

// Matches the whole text, case ignored: dot-separated runs of letters, digits, "_" or "-" on both
// sides of one "@". "a.b@c" matches; "a..b@c" does not, since a run cannot be empty.
const QRegularExpression kEmail(QStringLiteral("^[a-z0-9_-]+(\\.[a-z0-9_-]+)*@[a-z0-9_-]+(\\.[a-z0-9_-]+)*$"),
                                QRegularExpression::CaseInsensitiveOption);

// Supervisor rows name their columns: the table's column order is no part of the statement.
const QString kInsertSupervisor = QStringLiteral(
    "INSERT INTO JAIL.dbo.CfgProgramSupervisor\n"
    "  (UniqueKey, ProgramFkey, PERNO, EmployeeFkey, CivilianName, IsCivilian, Notify, CivEmail)\n"
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");

// True only for a non-null data set in Edit or Insert state.
bool editing(const DataSet* ds)
{
    return ds && (ds->state() == DataSetState::Edit || ds->state() == DataSetState::Insert);
}

} // namespace

// True only when the whole text matches kEmail.
bool TfrmInmateProgramsEdit::isEmailAddress(const QString& text)
{
    return kEmail.match(text).hasMatch();
}

// The four data sets belong to the VARDO module; nothing is opened here, because the program key
// the lists need is read in showEvent.
TfrmInmateProgramsEdit::TfrmInmateProgramsEdit(const EditorContext& modules, QWidget* owner)
    : TOrvThemeForm(owner), m_modules(modules)
{
    TdtmVARDO& module = m_modules.vardoModule();
    m_program = module.qryCFGTRUSTYSTATUS;
    m_available = module.qryAvailabileSupervisors;
    m_assigned = module.qryAssignedSupervisors;
    m_types = module.qryProgramTypes;
    setObjectName(QStringLiteral("frmInmateProgramsEdit"));
    setWindowTitle(QStringLiteral("Edit Inmate Programs"));
    setModal(true);

    edtProgramCode = new DbEdit(this);
    edtProgramCode->setObjectName(QStringLiteral("edtProgramCode"));
    edtProgramCode->setDataSource(module.dsCFGTRUSTYSTATUS);
    edtProgramCode->setDataField(QStringLiteral("TRUSTY_STATUS"));
    setWidthInChars(edtProgramCode, 6, 12);
    edtProgramTitle = new DbEdit(this);
    edtProgramTitle->setObjectName(QStringLiteral("edtProgramTitle"));
    edtProgramTitle->setDataSource(module.dsCFGTRUSTYSTATUS);
    edtProgramTitle->setDataField(QStringLiteral("TRUSTY_STATUS_DESC"));
    setWidthInChars(edtProgramTitle, 40, 12, false);
    cmbProgramType = new DbLookupCombo(this);
    cmbProgramType->setObjectName(QStringLiteral("cmbProgramType"));
    cmbProgramType->setListSource(module.dtsProgramTypes);
    cmbProgramType->setListField(QStringLiteral("ProgramTypeName"));
    cmbProgramType->setKeyField(QStringLiteral("UniqueKey"));
    cmbProgramType->setDataSource(module.dsCFGTRUSTYSTATUS);
    cmbProgramType->setDataField(QStringLiteral("ProgramTypeFKey"));
    rgAvailableTo = new DbRadioGroup(QStringLiteral("Available to"), this);
    rgAvailableTo->setObjectName(QStringLiteral("rgAvailableTo"));
    // The Trustee field stores the text "False" for All Inmates and "True" for Cleared for
    // trustee.
    rgAvailableTo->setItems({{QStringLiteral("All Inmates"), QStringLiteral("False")},
                             {QStringLiteral("Cleared for trustee"), QStringLiteral("True")}});
    rgAvailableTo->setDataSource(module.dsCFGTRUSTYSTATUS);
    rgAvailableTo->setDataField(QStringLiteral("Trustee"));
    rgIsActive = new DbRadioGroup(QStringLiteral("Is Active"), this);
    rgIsActive->setObjectName(QStringLiteral("rgIsActive"));
    rgIsActive->setItems({{QStringLiteral("Active"), QStringLiteral("True")},
                          {QStringLiteral("Inactive"), QStringLiteral("False")}});
    rgIsActive->setDataSource(module.dsCFGTRUSTYSTATUS);
    rgIsActive->setDataField(QStringLiteral("Active"));

    auto* program = new QFormLayout;
    program->addRow(QStringLiteral("Program Code"), edtProgramCode);
    program->addRow(QStringLiteral("Program Title"), edtProgramTitle);
    program->addRow(QStringLiteral("Program Type"), cmbProgramType);
    auto* radios = new QHBoxLayout;
    radios->addWidget(rgAvailableTo);
    radios->addWidget(rgIsActive);
    radios->addStretch();

    auto* supervisors = new QGroupBox(QStringLiteral("Program Supervisor"), this);
    supervisors->setObjectName(QStringLiteral("grpSupervisor"));
    edtEmployeeSearch = new QLineEdit(supervisors);
    edtEmployeeSearch->setObjectName(QStringLiteral("edtEmployeeSearch"));
    setWidthInChars(edtEmployeeSearch, 16, 12, false);
    btnSearch = new QPushButton(QStringLiteral("Search"), supervisors);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    // Buttons are not auto-default, so Enter in a line edit runs only that edit's returnPressed
    // handler and clicks no button of the dialog.
    btnSearch->setAutoDefault(false);
    dbgrdAvailableEmployees = new DbGrid(supervisors);
    dbgrdAvailableEmployees->setObjectName(QStringLiteral("dbgrdAvailableEmployees"));
    dbgrdAvailableEmployees->setColumns(
        {DbGridColumn::text(QStringLiteral("NAME"), 30, QStringLiteral("Name"))});
    dbgrdAvailableEmployees->setDataSource(module.dtsAvailabileSupervisors);
    // Several rows can be selected; selectedValues reads all of them.
    dbgrdAvailableEmployees->setSelectionMode(QAbstractItemView::ExtendedSelection);
    dbgrdAvailableEmployees->horizontalHeader()->setStretchLastSection(true);
    btnAddSupervisor = new QPushButton(QStringLiteral("-->"), supervisors);
    btnAddSupervisor->setObjectName(QStringLiteral("btnAddSupervisor"));
    btnAddSupervisor->setAutoDefault(false);
    btnRemoveSupervisor = new QPushButton(QStringLiteral("<--"), supervisors);
    btnRemoveSupervisor->setObjectName(QStringLiteral("btnRemoveSupervisor"));
    btnRemoveSupervisor->setAutoDefault(false);
    dbgrdSelectedEmployees = new DbGrid(supervisors);
    dbgrdSelectedEmployees->setObjectName(QStringLiteral("dbgrdSelectedEmployees"));
    dbgrdSelectedEmployees->setColumns(
        {DbGridColumn::checkBox(QStringLiteral("Notify"), 5, QStringLiteral("Notify")),
         DbGridColumn::text(QStringLiteral("Name"), 20, QStringLiteral("Name")),
         DbGridColumn::text(QStringLiteral("Email"), 20, QStringLiteral("Email"))});
    dbgrdSelectedEmployees->setDataSource(module.dtsAssignedSupervisors);
    dbgrdSelectedEmployees->setSelectionMode(QAbstractItemView::ExtendedSelection);
    dbgrdSelectedEmployees->horizontalHeader()->setStretchLastSection(true);

    auto* civilian = new QGroupBox(QStringLiteral("Add Civilian Supervisor"), supervisors);
    civilian->setObjectName(QStringLiteral("grpCivilian"));
    edtCivName = new QLineEdit(civilian);
    edtCivName->setObjectName(QStringLiteral("edtCivName"));
    edtCivName->setMaxLength(72);
    edtCivAddress = new QLineEdit(civilian);
    edtCivAddress->setObjectName(QStringLiteral("edtCivAddress"));
    edtCivAddress->setMaxLength(100);
    // Only text of an e-mail address's form can be typed (the box refuses, and beeps at,
    // anything else).
    edtCivAddress->setValidator(new QRegularExpressionValidator(
        QRegularExpression(
            QStringLiteral("[a-zA-Z0-9_-]+(\\.[a-zA-Z0-9_-]*)*(@([a-zA-Z0-9_-]+(\\.[a-zA-Z0-9_-]*)*)?)?")),
        edtCivAddress));
    btnAddCivilian = new QPushButton(QStringLiteral("Add"), civilian);
    btnAddCivilian->setObjectName(QStringLiteral("btnAddCivilian"));
    btnAddCivilian->setAutoDefault(false);
    auto* civ = new QGridLayout(civilian);
    civ->addWidget(new QLabel(QStringLiteral("Name"), civilian), 0, 0);
    civ->addWidget(edtCivName, 0, 1);
    civ->addWidget(new QLabel(QStringLiteral("Email Address"), civilian), 1, 0);
    civ->addWidget(edtCivAddress, 1, 1);
    civ->addWidget(btnAddCivilian, 1, 2);

    auto* sup = new QGridLayout(supervisors);
    auto* search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("Search Employees"), supervisors));
    search->addWidget(edtEmployeeSearch, 1);
    search->addWidget(btnSearch);
    sup->addLayout(search, 0, 0);
    // The available grid spans both rows on the left, the arrows sit between, and the assigned
    // grid stands above the civilian box on the right.
    sup->addWidget(dbgrdAvailableEmployees, 1, 0, 2, 1);
    auto* arrows = new QVBoxLayout;
    arrows->addStretch();
    arrows->addWidget(btnAddSupervisor);
    arrows->addWidget(btnRemoveSupervisor);
    arrows->addStretch();
    sup->addLayout(arrows, 1, 1, 2, 1);
    sup->addWidget(dbgrdSelectedEmployees, 1, 2);
    sup->addWidget(civilian, 2, 2);

    auto* main = new QVBoxLayout(this);
    main->addLayout(program);
    main->addLayout(radios);
    main->addWidget(supervisors, 1);

    connect(btnSearch, &QPushButton::clicked, this, &TfrmInmateProgramsEdit::btnSearchClick);
    connect(edtEmployeeSearch, &QLineEdit::returnPressed, this, &TfrmInmateProgramsEdit::btnSearchClick);
    connect(btnAddSupervisor, &QPushButton::clicked, this, &TfrmInmateProgramsEdit::actAddSupervisorExecute);
    // Activating a row moves it: from the available grid it is added, from the assigned grid it is
    // removed.
    connect(dbgrdAvailableEmployees, &DbGrid::rowActivated, this,
            &TfrmInmateProgramsEdit::actAddSupervisorExecute);
    connect(btnRemoveSupervisor, &QPushButton::clicked, this,
            &TfrmInmateProgramsEdit::actRemoveFromSupervisorListExecute);
    connect(dbgrdSelectedEmployees, &DbGrid::rowActivated, this,
            &TfrmInmateProgramsEdit::actRemoveFromSupervisorListExecute);
    // Enter in the name box moves on to the e-mail box; Enter there adds the civilian.
    connect(edtCivName, &QLineEdit::returnPressed, edtCivAddress, qOverload<>(&QWidget::setFocus));
    connect(edtCivAddress, &QLineEdit::returnPressed, this, &TfrmInmateProgramsEdit::btnAddCivilianClick);
    connect(btnAddCivilian, &QPushButton::clicked, this, &TfrmInmateProgramsEdit::btnAddCivilianClick);
    // A click on an assigned supervisor's Notify box stores the tick at once.
    connect(dbgrdSelectedEmployees, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (index.column() != dbgrdSelectedEmployees->gridModel()->columnOfField(QStringLiteral("Notify")))
            return;
        const QVariant key =
            m_assigned->value(index.row(), m_assigned->fieldByName(QStringLiteral("UniqueKey")));
        const bool notify =
            m_assigned->value(index.row(), m_assigned->fieldByName(QStringLiteral("Notify"))).toBool();
        runGuarded([&] {
            m_modules.vardoModule().dbJail->execute(
                QStringLiteral("UPDATE JAIL.dbo.CfgProgramSupervisor SET Notify = ? WHERE UniqueKey = ?"),
                {notify ? 0 : 1, key});
            RefreshKeepingPosition(m_assigned);
        });
    });
    // Each change to either list's rows re-evaluates which buttons and grids are enabled.
    for (DataSet* ds : {m_available, m_assigned}) {
        connect(ds, &DataSet::reset, this, [this] { updateButtons(); });
        connect(ds, &DataSet::rowsRemoved, this, [this] { updateButtons(); });
        connect(ds, &DataSet::rowsInserted, this, [this] { updateButtons(); });
    }
    resize(900, 560);
    AfterConstruction();
}

TfrmInmateProgramsEdit::~TfrmInmateProgramsEdit()
{
    leave();
}

void TfrmInmateProgramsEdit::showEvent(QShowEvent* event)
{
    // The assigned supervisors' columns whole, in the font the window took after it was made.
    dbgrdSelectedEmployees->setMinimumWidth(dbgrdSelectedEmployees->widthForAllColumns() + 4);
    dbgrdAvailableEmployees->setMinimumWidth(dbgrdAvailableEmployees->widthForAllColumns() + 4);
    TOrvThemeForm::showEvent(event);
    // Later shows only refit the grid widths; the lists are loaded once.
    if (m_shown) return;
    m_shown = true;
    // For a new program this is the key its insert rule gave, so its supervisors can be added
    // before it is first posted.
    const QString program = m_program->fieldByName(QStringLiteral("UNIQUEKEY"))->asString();
    runGuarded([&] {
        for (DataSet* ds : {m_available, m_assigned}) {
            // Closed and reopened so the parameter takes effect even when the query was left open.
            ds->close();
            ds->setParamValue(QStringLiteral("ProgramFkey"), program);
            ds->open();
        }
        if (!m_types->active()) m_types->open();
    });
    // Reloaded after the types open, so the combo lists their rows.
    cmbProgramType->reloadList();
    updateButtons();
}

// Each button and its grid is enabled only while its list is open and has rows, so the actions
// never run on an empty list from here.
void TfrmInmateProgramsEdit::updateButtons()
{
    const bool available = m_available->active() && !m_available->isEmpty();
    const bool assigned = m_assigned->active() && !m_assigned->isEmpty();
    btnAddSupervisor->setEnabled(available);
    dbgrdAvailableEmployees->setEnabled(available);
    btnRemoveSupervisor->setEnabled(assigned);
    dbgrdSelectedEmployees->setEnabled(assigned);
}

void TfrmInmateProgramsEdit::btnSearchClick()
{
    // Empty or blank text removes the filter and shows every available employee.
    const QString text = edtEmployeeSearch->text().trimmed();
    runGuarded([&] {
        if (text.isEmpty()) {
            m_available->onFilterRecord = nullptr;
            m_available->setFiltered(false);
            return;
        }
        // The lambda holds its own copy of the text: "smi" keeps a row whose NAME is "SMITH,
        // JOHN".
        m_available->onFilterRecord = [text](DataSet* ds) {
            return ds->fieldByName(QStringLiteral("NAME"))->asString().contains(text, Qt::CaseInsensitive);
        };
        if (m_available->filtered())
            m_available->setFilter(m_available->filter()); // the text changed: rebuild the view
        else
            m_available->setFiltered(true);
    });
    updateButtons();
}

// Callers go on to write supervisor rows only when this returns true.
bool TfrmInmateProgramsEdit::programStored()
{
    return postPendingRecord(m_program);
}

// Values come in ascending row order, e.g. selected rows 5 and 2 give row 2's then row 5's; with
// no selection the current row is used, and with neither the list is empty. Two calls on one grid
// therefore pair up by index.
QVariantList TfrmInmateProgramsEdit::selectedValues(DbGrid* grid, const char* field) const
{
    DataSet* ds = grid->dataSet();
    const Field* f = ds->fieldByName(QString::fromLatin1(field));
    QList<int> rows;
    for (const QModelIndex& index : grid->selectionModel()->selectedRows())
        rows << index.row();
    if (rows.isEmpty() && ds->currentRow() >= 0) rows << ds->currentRow();
    std::sort(rows.begin(), rows.end());
    QVariantList values;
    for (int row : rows)
        values << ds->value(row, f);
    return values;
}

void TfrmInmateProgramsEdit::rereadLists()
{
    // Selections are cleared before the re-read so no row index from the old contents stays
    // selected.
    dbgrdAvailableEmployees->clearSelection();
    dbgrdSelectedEmployees->clearSelection();
    runGuarded([&] {
        m_available->refresh();
        m_assigned->refresh();
    });
    updateButtons();
}

void TfrmInmateProgramsEdit::actAddSupervisorExecute()
{
    if (!m_available->active() || m_available->isEmpty()) return;
    // Both lists follow the same sorted rows, so perNos.at(i) belongs to employees.at(i).
    const QVariantList employees = selectedValues(dbgrdAvailableEmployees, "UNIQUEKEY");
    const QVariantList perNos = selectedValues(dbgrdAvailableEmployees, "PERNO");
    if (employees.isEmpty() || !programStored()) return;
    const QString program = m_program->fieldByName(QStringLiteral("UNIQUEKEY"))->asString();
    TKvSQLDatabase* db = m_modules.vardoModule().dbJail;
    runGuarded([&] {
        UnitOfWork::run(*db, [&] {
            // Each employee gets a fresh UniqueKey, this program's key, its PERNO and key, no
            // civilian name or e-mail, IsCivilian 0 and Notify 0; all the inserts run inside one
            // UnitOfWork::run.
            for (int i = 0; i < employees.size(); ++i)
                db->execute(kInsertSupervisor, {CreateUniqueKey(), program, perNos.at(i), employees.at(i),
                                                QVariant(), 0, 0, QVariant()});
        });
    });
    // Both lists are re-read after either outcome, so they show what the table now holds.
    rereadLists();
}

void TfrmInmateProgramsEdit::actRemoveFromSupervisorListExecute()
{
    // No programStored check here: the rows removed already exist and are deleted by their own
    // UniqueKey.
    if (!m_assigned->active() || m_assigned->isEmpty()) return;
    const QVariantList keys = selectedValues(dbgrdSelectedEmployees, "UniqueKey");
    TKvSQLDatabase* db = m_modules.vardoModule().dbJail;
    runGuarded([&] {
        UnitOfWork::run(*db, [&] {
            // One DELETE per selected assigned row, all inside one UnitOfWork::run.
            for (const QVariant& key : keys)
                db->execute(QStringLiteral("DELETE FROM JAIL.dbo.CfgProgramSupervisor WHERE UniqueKey = ?"),
                            {key});
        });
    });
    rereadLists();
}

void TfrmInmateProgramsEdit::btnAddCivilianClick()
{
    MessageService& ms = MessageService::instance();
    const QString name = edtCivName->text().trimmed();
    const QString email = edtCivAddress->text().trimmed();
    // Both boxes are required; the e-mail box's validator has already limited what could be typed
    // there.
    if (name.isEmpty()) {
        ms.show(MsgKind::Error, QStringLiteral("Civilian Name cannot be blank"), MsgButton::Ok, MsgButton::Ok,
                QStringLiteral("Error"));
        return;
    }
    if (email.isEmpty()) {
        ms.show(MsgKind::Error, QStringLiteral("Civilian Email cannot be blank"), MsgButton::Ok,
                MsgButton::Ok, QStringLiteral("Error"));
        return;
    }
    if (!programStored()) return;
    const QString program = m_program->fieldByName(QStringLiteral("UNIQUEKEY"))->asString();
    // A civilian row: no PERNO or employee key, IsCivilian 1, Notify 0. Only the assigned list is
    // re-read, since the available employees do not change.
    if (!runGuarded([&] {
            m_modules.vardoModule().dbJail->execute(
                kInsertSupervisor, {CreateUniqueKey(), program, QVariant(), QVariant(), name, 1, 0, email});
            m_assigned->refresh();
        }))
        return;
    // The boxes are cleared only when runGuarded reports success, so a failed add keeps the text
    // for another try.
    edtCivName->clear();
    edtCivAddress->clear();
    updateButtons();
}

void TfrmInmateProgramsEdit::done(int result)
{
    // The program row is settled and the lists closed before the dialog closes.
    leave();
    TOrvThemeForm::done(result);
}

void TfrmInmateProgramsEdit::leave()
{
    // Runs once, although both done() and the destructor call it.
    if (m_left) return;
    m_left = true;
    // The filter callback is dropped before filtering is switched off, so the shared available
    // query is left unfiltered for its next user.
    m_available->onFilterRecord = nullptr;
    runGuarded([&] {
        m_available->setFiltered(false);
        for (DataSet* ds : {m_available, m_assigned, m_types})
            ds->close();
    });
    // The program row: posted with its changes, dropped when new and untouched (its key,
    // given by the insert rule, is no change of the user's).
    bool untouched = m_program->state() == DataSetState::Insert;
    // A new row stays untouched only while all five user fields are empty; typing only a Program
    // Code makes it a change to post.
    for (const char* field : {"TRUSTY_STATUS", "TRUSTY_STATUS_DESC", "ProgramTypeFKey", "Active", "Trustee"})
        if (untouched && !m_program->fieldByName(QString::fromLatin1(field))->asString().isEmpty())
            untouched = false;
    // A post that fails and leaves the row still in Edit or Insert is cancelled, so the module's
    // program query is never left mid-edit.
    if (untouched)
        runGuarded([&] { m_program->cancel(); });
    else if (editing(m_program) && !postPendingRecord(m_program) && editing(m_program))
        runGuarded([&] { m_program->cancel(); });
}
