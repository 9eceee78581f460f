/*
 * A modal dialog that lists the classification-interview forms (form type 1) from the module's
 * shared forms query, and lets the user add, rename, design, edit the report of, fill in and
 * delete them. The first show sets the type up in the user-defined forms store and opens the query
 * filtered to that type. The query is cancelled and closed both in done and in the destructor.
 * Adding asks for a unique name, posts the row with the type's default design, then writes the
 * default report file and opens the new form for design. Most steps run inside runGuarded, and its
 * result decides whether the next step runs.
 */
#include "userforms/fmCfgClassInterview.h"

#include "app/dmVARDO.h"
#include "foundation/KvDBLib.h"
#include "foundation/KvMSAccess.h"
#include "foundation/KvSQLDatabase.h"
#include "platform/DataSource.h"
#include "platform/Field.h"
#include "platform/MessageService.h"
#include "platform/RunGuarded.h"
#include "userforms/ScratchInterviewRecord.h"
#include "userforms/dmUserDefForms.h"
#include "userforms/fmClassificationInterview.h"
#include "userforms/fmInputBoxGeneric.h"
#include "widgets/DbGrid.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// kFormType is the store's classification-interview form type; kNameLength caps the name input box
// at 50 characters, the same width as the grid's name column.
constexpr int kFormType = 1;
constexpr int kNameLength = 50;

// True only while the dataset holds unposted changes (insert or edit) that cancel must discard;
// false for a null dataset.
bool pending(const DataSet* ds)
{
    return ds && (ds->state() == DataSetState::Insert || ds->state() == DataSetState::Edit);
}

} // namespace

// Builds only the grid, the buttons and the View/Edit drop-down; no data opens here, since the
// query is opened on the first show.
TfrmCfgClassInterview::TfrmCfgClassInterview(const EditorContext& modules, TdtmUserDefForms& forms,
                                             QWidget* AOwner)
    : TOrvThemeForm(AOwner, Qt::Dialog), m_modules(modules), m_forms(forms)
{
    setObjectName(QStringLiteral("frmCfgClassInterview"));
    setWindowTitle(QStringLiteral("Classification Interview Forms"));
    setModal(true);
    TdtmVARDO& m = m_modules.vardoModule();

    dbgrdCFGCLASS = new DbGrid(this);
    dbgrdCFGCLASS->setObjectName(QStringLiteral("dbgrdCFGCLASS"));
    dbgrdCFGCLASS->setColumns({DbGridColumn::text(QStringLiteral("FORM_NAME"), 50, QStringLiteral("Name"))});
    dbgrdCFGCLASS->setWordWrap(true);
    dbgrdCFGCLASS->setDataSource(m.dsCfg_UserDef_Forms);
    dbgrdCFGCLASS->horizontalHeader()->setStretchLastSection(true);

    // Auto-default is turned off so that no button becomes the dialog's default and fires when
    // Enter is pressed in the grid.
    auto button = [this](QPushButton*& b, const char* name, const char* caption) {
        b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
    };
    button(btnAdd, "btnAdd", "&Add A New Record");
    button(btnViewEdit, "btnViewEdit", "&View/Edit Selected Record");
    button(btnDelete, "btnDelete", "&Delete Selected Record");
    button(btnClose, "btnClose", "&Close");
    pmnViewEdit = new QMenu(btnViewEdit);
    pmnViewEdit->setObjectName(QStringLiteral("pmnViewEdit"));
    auto item = [this](QAction*& a, const char* name, const char* caption) {
        a = pmnViewEdit->addAction(QString::fromLatin1(caption));
        a->setObjectName(QString::fromLatin1(name));
    };
    item(mniFormName, "mniFormName", "Form Name                 ");
    item(mniForm, "mniForm", "Form");
    item(mniReport, "mniReport", "Report");
    item(mniFillIn, "mniFillIn", "Fill In");
    btnViewEdit->setMenu(pmnViewEdit);

    connect(btnAdd, &QPushButton::clicked, this, &TfrmCfgClassInterview::btnAddClick);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmCfgClassInterview::btnDeleteClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(mniFormName, &QAction::triggered, this, &TfrmCfgClassInterview::mniFormNameClick);
    connect(mniForm, &QAction::triggered, this, &TfrmCfgClassInterview::mniFormClick);
    connect(mniReport, &QAction::triggered, this, &TfrmCfgClassInterview::mniReportClick);
    connect(mniFillIn, &QAction::triggered, this, &TfrmCfgClassInterview::mniFillInClick);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(dbgrdCFGCLASS, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btnAdd, btnViewEdit, btnDelete})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);
    resize(640, 400);
    AfterConstruction();
}

// The query is the module's own and outlives this dialog, so any pending edit is discarded and the
// query closed here as well as in done.
TfrmCfgClassInterview::~TfrmCfgClassInterview()
{
    if (TKvMSQuery* q = Forms(); q && q->active()) {
        if (pending(q)) q->cancel();
        q->close();
    }
}

// The forms query of the context's module, or null when the context holds no such module.
TKvMSQuery* TfrmCfgClassInterview::Forms() const
{
    return m_modules.vardo ? m_modules.vardo->qryCfg_UserDef_Forms : nullptr;
}

void TfrmCfgClassInterview::showEvent(QShowEvent* event)
{
    TOrvThemeForm::showEvent(event);
    // m_shown limits the setup to the first show, so a later show keeps the query's current row.
    if (m_shown) return;
    m_shown = true;
    runGuarded([&] {
        // SetupFormType opens the type's row and field list in the store; GetDefaultForm,
        // DefaultReport and GetDBFieldsByType later read what it opened.
        m_forms.SetupFormType(kFormType);
        OpenWithParams(Forms(), QStringLiteral("FORM_TYPE"), kFormType);
        Forms()->first();
    });
    dbgrdCFGCLASS->setFocus();
}

// The shared query is closed before the dialog ends, with any pending insert or edit cancelled
// first so that it is not left half-changed.
void TfrmCfgClassInterview::done(int r)
{
    if (TKvMSQuery* q = Forms(); q && q->active()) {
        if (pending(q)) q->cancel();
        q->close();
    }
    TOrvThemeForm::done(r);
}

// Returns true, after telling the user, when there is no row to act on because the query is
// missing, closed or empty.
bool TfrmCfgClassInterview::NoCurrentForm()
{
    TKvMSQuery* q = Forms();
    if (q && q->active() && !q->isEmpty()) return false;
    MessageService::instance().information(NoRecordsMessage);
    return true;
}

bool TfrmCfgClassInterview::NameUsed(const QString& name)
{
    // Letter case is ignored, as the store's unique index ignores it.
    const QVariant counted =
        ExecuteScalar(m_modules.vardoModule().dbJail,
                      QStringLiteral("SELECT COUNT(*) AS counted FROM cfg_userdef_forms\n"
                                     "WHERE UPPER(FORM_NAME) = UPPER(:FORM_NAME)"),
                      {name}, 0);
    // The count has no FORM_TYPE condition, so a name used by a form of any type counts as used.
    return counted.toInt() > 0;
}

// Loops until it gets a free name. Cancelling, an empty entry or a failed check gives an empty
// name, which callers treat as "do nothing". A used name asks whether to try again, and declining
// also gives empty.
QString TfrmCfgClassInterview::GetUniqueName()
{
    for (;;) {
        QString name;
        if (!InputBoxGeneric(QStringLiteral("Enter Name For Interview Form"),
                             QStringLiteral("Interview Form Name Must Be Unique."), QString(), kNameLength,
                             name, this))
            return {};
        // For example, "  Intake  " is checked and stored as "Intake", and an entry of blanks only
        // counts as empty.
        name = name.trimmed();
        if (name.isEmpty()) return {};
        bool used = false;
        if (!runGuarded([&] { used = NameUsed(name); })) return {};
        if (!used) return name;
        if (!MessageService::instance().confirm(NameUsedQuestion)) return {};
    }
}

void TfrmCfgClassInterview::btnAddClick()
{
    const QString name = GetUniqueName();
    if (name.isEmpty()) return;
    TKvMSQuery* q = Forms();
    bool writeReport = true;
    // When a report file of that name already exists, Yes overwrites it with the default report,
    // No keeps the file, and Cancel adds nothing.
    if (QFileInfo::exists(m_forms.ReportFilePath(name))) {
        const MsgButton answer = MessageService::instance().confirmYesNoCancel(ReportExistsQuestion);
        if (answer == MsgButton::Cancel) return;
        writeReport = answer == MsgButton::Yes;
    }
    QByteArray design;
    QByteArray report;
    // If this step fails, design and report stay empty. The row is then posted without FORM_DFM,
    // and WriteReportFile writes nothing for the null report.
    runGuarded([&] {
        m_forms.GetDefaultForm(kFormType, design);
        report = m_forms.DefaultReport();
    });
    // The row first: when another station took the name meanwhile, the post fails on the
    // store's unique index and no report file is left behind.
    const bool posted = runGuarded([&] {
        q->append();
        q->fieldByName(QStringLiteral("FORM_TYPE"))->setAsInteger(kFormType);
        q->fieldByName(QStringLiteral("FORM_NAME"))->setAsString(name);
        if (!design.isEmpty()) q->fieldByName(QStringLiteral("FORM_DFM"))->setValue(design);
        q->post();
    });
    if (!posted) {
        // Cancelling the appended row returns the query to browse, so the grid shows no half-made
        // form.
        if (pending(q)) q->cancel();
        return;
    }
    if (writeReport) runGuarded([&] { m_forms.WriteReportFile(name, report); });
    // The new form, on its row, opens for design with the template's layout.
    mniFormClick();
}

void TfrmCfgClassInterview::mniFormNameClick()
{
    if (NoCurrentForm()) return;
    const QString name = GetUniqueName();
    if (name.isEmpty()) return;
    TKvMSQuery* q = Forms();
    // A failed post is cancelled, so the row keeps its old name.
    if (!runGuarded([&] {
            q->edit();
            q->fieldByName(QStringLiteral("FORM_NAME"))->setAsString(name);
            q->post();
        })) {
        if (pending(q)) q->cancel();
    }
}

void TfrmCfgClassInterview::mniFormClick()
{
    if (NoCurrentForm()) return;
    // Opens the form in design mode on the current row's FORM_DFM; the store's GetForm remembers
    // that field and its row key so that SaveForm writes back into this row.
    ShowUserDefinedForm(m_forms, true, Forms()->fieldByName(QStringLiteral("FORM_DFM")), nullptr, {}, nullptr,
                        nullptr, this);
}

void TfrmCfgClassInterview::mniReportClick()
{
    if (NoCurrentForm()) return;
    // The file is derived from the current name; for example, "Intake" opens Reports/Intake.rpt
    // beside the site configuration file.
    m_forms.RunReport(m_forms.ReportFilePath(Forms()->fieldByName(QStringLiteral("FORM_NAME"))->asString()));
}

void TfrmCfgClassInterview::mniFillInClick()
{
    if (NoCurrentForm()) return;
    QList<QPair<QString, int>> fields;
    runGuarded([&] {
        QStringList names;
        // Collects the open type's fields of kinds 1 to 8, each paired with its kind, as the
        // columns of the scratch record that the fill-in form binds to.
        for (int kind = 1; kind <= 8; ++kind) {
            names.clear();
            m_forms.GetDBFieldsByType(names, kind);
            for (const QString& n : std::as_const(names))
                fields << qMakePair(n, kind);
        }
    });
    std::unique_ptr<ScratchInterviewRecord> record;
    // When the scratch record cannot be built, the fill-in form is not shown.
    if (!runGuarded([&] { record = std::make_unique<ScratchInterviewRecord>(fields); })) return;
    // The employees the lookups tagged 1 offer.
    TKvMSQuery employees;
    // The employee query is local to this method and is destroyed when it returns.
    employees.setObjectName(QStringLiteral("qryEmpLookup"));
    employees.setConnection(m_modules.vardoModule().dbJail);
    employees.setSql(QStringLiteral("SELECT NAME, PERNO FROM EMPMAST.dbo.EMPMAST ORDER BY NAME"));
    employees.setReadOnly(true);
    ShowUserDefinedForm(m_forms, false, Forms()->fieldByName(QStringLiteral("FORM_DFM")), record->dataSet(),
                        {}, nullptr, &employees, this);
}

void TfrmCfgClassInterview::btnDeleteClick()
{
    if (NoCurrentForm()) return;
    TKvMSQuery* q = Forms();
    const QString name = q->fieldByName(QStringLiteral("FORM_NAME"))->asString();
    // Deletion first asks for confirmation, naming the form; the refresh that follows runs whether
    // or not the user agreed.
    if (MessageService::instance().confirm(DeleteQuestion(name))) runGuarded([&] { q->deleteRecord(); });
    runGuarded([&] { q->refresh(); });
}
