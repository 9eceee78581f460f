/*
 * Modal edit dialog for one check-in/out reason, working on the VARDO module's shared reasons
 * table and data source rather than its own. The constructor binds a description edit and six
 * radio groups to the reason's fields. showEvent picks which field the name box shows, locks name
 * and type for built-in (negative) codes, and then starts watching user input, which alone enables
 * OK. UpdateControls enables policy groups by code and type. OK then checks the row, posts it and
 * accepts, while reject cancels any pending edit.
 */
#include "operations/fmCFGCheckInOutReasonsEdit.h"

#include "app/dmVARDO.h"
#include "operations/fmCFGCheckInOutReasons.h"
#include "platform/DataSet.h"
#include "platform/DataSource.h"
#include "platform/Field.h"
#include "platform/MessageService.h"
#include "platform/RunGuarded.h"
#include "widgets/DbControls.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {

const QString kCode = QStringLiteral("CheckInOutReasonCode");
const QString kDescription = QStringLiteral("CheckInOutReasonString");
const QString kCheckIn = QStringLiteral("ReasonIsForCheckIn");

// A null data set counts as not editing, so callers need no separate null check.
bool editing(const DataSet* ds)
{
    return ds && (ds->state() == DataSetState::Edit || ds->state() == DataSetState::Insert);
}

// Whether the reason's field holds a choice (a null policy has not been chosen yet).
bool chosen(DataSet* ds, const char* field)
{
    // A field missing from the data set counts as not chosen, the same as a null value.
    const Field* f = ds->findField(QString::fromLatin1(field));
    return f && !f->isNull();
}

} // namespace

TfrmCFGCheckInOutReasonsEdit::TfrmCFGCheckInOutReasonsEdit(const EditorContext& modules, QWidget* owner)
    : TOrvThemeForm(owner), m_modules(modules)
{
    TdtmVARDO& module = m_modules.vardoModule();
    // Because the table is shared, posting or cancelling here changes the state of the module's
    // table itself.
    m_reasons = module.tblCFGCHECKINOUTREASONS;
    m_source = module.dtsCFGCHECKINOUTREASONS;
    setObjectName(QStringLiteral("frmCFGCheckInOutReasonsEdit"));
    setWindowTitle(CaptionText);
    setModal(true);

    auto* nameLabel = new QLabel(QStringLiteral("Reason Description"), this);
    dbeReasonName = new DbEdit(this);
    dbeReasonName->setObjectName(QStringLiteral("dbeReasonName"));
    dbeReasonName->setDataSource(m_source);
    setWidthInChars(dbeReasonName, 50, 12);
    nameLabel->setBuddy(dbeReasonName);

    lblReasonEditWarning = new QLabel(this);
    lblReasonEditWarning->setObjectName(QStringLiteral("lblReasonEditWarning"));
    lblReasonEditWarning->setWordWrap(true);
    lblReasonEditWarning->setStyleSheet(QStringLiteral("color: maroon; font-weight: bold;"));
    lblReasonEditWarning->hide();

    // Each policy group stores false for its first item and true for its second.
    const auto yesNo = [](const char* no, const char* yes) -> QList<QPair<QString, QVariant>> {
        return {{QString::fromLatin1(no), false}, {QString::fromLatin1(yes), true}};
    };
    // Unlike the yes/no groups, the type lists true first: Check-In stores true and Check-out
    // stores false.
    dbrgCheckInOut = NewGroup("dbrgCheckInOut", QStringLiteral("Reason Type"),
                              {{QStringLiteral("Check-In"), true}, {QStringLiteral("Check-out"), false}});
    dbrgCheckInOut->setColumns(2);
    dbrgCheckInOut->setDataField(kCheckIn);
    rgClockStops = NewGroup("rgClockStops", QStringLiteral("Check Out Time Served Policy"),
                            yesNo("- Inmate earns Time Served even when checked out of the facility.",
                                  "- Inmate does NOT earn Time Served when checked out.  (Clock stops.)"));
    rgClockStops->setDataField(QStringLiteral("ClockStopsOnCheckOutFlag"));
    rgKeepCell = NewGroup("rgKeepCell", QStringLiteral("Check Out Cell Assignment Policy"),
                          yesNo("Inmate's Cell Set To Available", "Inmate Keeps Current Cell"));
    rgKeepCell->setDataField(QStringLiteral("KeepCell"));
    rgJurisdictionBilling =
        NewGroup("rgJurisdictionBilling", QStringLiteral("Jurisdiction Billing Policy"),
                 yesNo("Billing Continues when checked out.", "Billing Stops when checked out."));
    rgJurisdictionBilling->setDataField(QStringLiteral("BilledStopsOnCheckOut"));
    rgOptionalTimeIntervalOptions =
        NewGroup("rgOptionalTimeIntervalOptions", QStringLiteral("Optional Time Interval Options"),
                 yesNo("Don't Use Time to define days.", "Use Time to define days."));
    rgOptionalTimeIntervalOptions->setDataField(QStringLiteral("UseOptionalTimeIntervalToDefineDays"));
    dbrgDailyPopulation =
        NewGroup("dbrgDailyPopulation", QStringLiteral("Include on Average Daily Population Report"),
                 yesNo("Don't include on Average Daily Population.", "Include on Average Daily Population."));
    dbrgDailyPopulation->setDataField(QStringLiteral("IncludeOnAverageDailyPopulationReport"));

    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    // OK stays disabled until Changed() runs, so a dialog left untouched can only be cancelled.
    btnOK->setEnabled(false);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    connect(btnOK, &QPushButton::clicked, this, &TfrmCFGCheckInOutReasonsEdit::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmCFGCheckInOutReasonsEdit::btnCancelClick);

    auto* name = new QHBoxLayout;
    name->addWidget(nameLabel);
    name->addWidget(dbeReasonName);
    name->addStretch(1);
    // The type and the three check-out policies on the left, the options every reason
    // has on the right.
    auto* groups = new QGridLayout;
    groups->addWidget(dbrgCheckInOut, 0, 0);
    groups->addWidget(rgClockStops, 1, 0);
    groups->addWidget(rgKeepCell, 2, 0);
    groups->addWidget(rgJurisdictionBilling, 0, 1);
    groups->addWidget(rgOptionalTimeIntervalOptions, 1, 1);
    groups->addWidget(dbrgDailyPopulation, 2, 1);
    groups->setColumnStretch(0, 1);
    groups->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* main = new QVBoxLayout(this);
    main->addLayout(name);
    main->addWidget(lblReasonEditWarning);
    main->addLayout(groups);
    main->addStretch(1);
    main->addLayout(buttons);

    // The guard watches the same source; PostReason and reject run their post and cancel through
    // its own().
    m_guard = new EditedRecordGuard(this, m_source);
    // Both data and state changes re-run UpdateControls, so the enabled groups follow the record's
    // current code and type.
    connect(m_source, &DataSource::dataChanged, this, [this] { UpdateControls(); });
    connect(m_source, &DataSource::stateChanged, this, [this] { UpdateControls(); });
    AfterConstruction();
}

TfrmCFGCheckInOutReasonsEdit::~TfrmCFGCheckInOutReasonsEdit() = default;

DbRadioGroup* TfrmCFGCheckInOutReasonsEdit::NewGroup(const char* name, const QString& title,
                                                     const QList<QPair<QString, QVariant>>& items)
{
    auto* group = new DbRadioGroup(title, this);
    group->setObjectName(QString::fromLatin1(name)); // before the items, which are named after it
    group->setItems(items);
    group->setDataSource(m_source);
    return group;
}

void TfrmCFGCheckInOutReasonsEdit::showEvent(QShowEvent* event)
{
    TOrvThemeForm::showEvent(event);
    if (m_shown) return;
    m_shown = true;
    // A closed table, a missing code field or a null code all count as not built in. For example,
    // -3 is built in, while 0 and 5 are not.
    const Field* code = m_reasons->active() ? m_reasons->findField(kCode) : nullptr;
    const bool builtIn = code && !code->isNull() && code->asInteger() < 0;
    if (builtIn) {
        // A built-in reason shows its built-in name and keeps its name and type.
        dbeReasonName->setDataField(QStringLiteral("CheckInOutReasonStringTranslation"));
        dbeReasonName->setEnabled(false);
        dbrgCheckInOut->setEnabled(false);
        btnCancel->setFocus();
    } else {
        dbeReasonName->setDataField(kDescription);
        dbeReasonName->setFocus();
    }
    UpdateControls();
    // Watched only now: showing the reason is no change.
    connect(dbeReasonName, &QLineEdit::textEdited, this, &TfrmCFGCheckInOutReasonsEdit::Changed);
    // Only clicks on the items' buttons enable OK, not values set through the data source. The
    // inner loop stops at the first index where itemButton returns null.
    for (DbRadioGroup* g : {dbrgCheckInOut, rgClockStops, rgKeepCell, rgJurisdictionBilling,
                            rgOptionalTimeIntervalOptions, dbrgDailyPopulation})
        for (int i = 0; QAbstractButton* b = g->itemButton(i); ++i)
            connect(b, &QAbstractButton::clicked, this, &TfrmCFGCheckInOutReasonsEdit::Changed);
}

void TfrmCFGCheckInOutReasonsEdit::Changed()
{
    btnOK->setEnabled(true);
}

void TfrmCFGCheckInOutReasonsEdit::UpdateControls()
{
    // Nothing is adjusted for a closed table, an empty table with no row being inserted, or a null
    // code.
    if (!m_reasons->active() || (m_reasons->isEmpty() && !editing(m_reasons))) return;
    const Field* codeField = m_reasons->findField(kCode);
    const Field* checkInField = m_reasons->findField(kCheckIn);
    if (!codeField || codeField->isNull()) return;
    const int code = codeField->asInteger();
    // A reason that is not (yet) a check-in reason is, or may become, a check-out reason.
    const bool checkIn = checkInField && !checkInField->isNull() && checkInField->asBoolean();
    // Both codes show the weekender warning, but only -4 may change its clock policy. Cell and
    // billing stay open only to check-out reasons. For example, -3 as a check-out reason has clock
    // disabled and cell and billing enabled.
    if (code == -4 || code == -3) {
        lblReasonEditWarning->setText(WeekenderWarningText);
        lblReasonEditWarning->show();
        rgClockStops->setEnabled(code == -4);
        rgKeepCell->setEnabled(!checkIn);
        rgJurisdictionBilling->setEnabled(!checkIn);
    } else if (code == -2 || code == -1) {
        lblReasonEditWarning->setText(BookedReleasedWarningText);
        lblReasonEditWarning->show();
        for (DbRadioGroup* g :
             {rgClockStops, rgKeepCell, rgJurisdictionBilling, rgOptionalTimeIntervalOptions})
            g->setEnabled(false);
    } else if (code >= 0 && code <= 999) {
        for (DbRadioGroup* g : {rgClockStops, rgKeepCell, rgJurisdictionBilling})
            g->setEnabled(!checkIn);
    }
}

bool TfrmCFGCheckInOutReasonsEdit::ReasonComplete()
{
    MessageService& ms = MessageService::instance();
    // Checks run in order and stop at the first gap, so the user sees one warning at a time. A
    // description of blanks only counts as empty.
    if (m_reasons->fieldByName(kDescription)->asString().trimmed().isEmpty()) {
        ms.warning(DescriptionRequiredText);
        dbeReasonName->setFocus();
        return false;
    }
    if (!chosen(m_reasons, "ReasonIsForCheckIn")) {
        ms.warning(TypeRequiredText);
        return false;
    }
    if (!chosen(m_reasons, "UseOptionalTimeIntervalToDefineDays")) {
        ms.warning(IntervalRequiredText);
        return false;
    }
    // This is reached only with a non-null type, so a check-in reason needs no check-out policies.
    if (m_reasons->fieldByName(kCheckIn)->asBoolean()) return true;
    if (chosen(m_reasons, "ClockStopsOnCheckOutFlag") && chosen(m_reasons, "KeepCell") &&
        chosen(m_reasons, "IncludeOnAverageDailyPopulationReport") &&
        chosen(m_reasons, "BilledStopsOnCheckOut"))
        return true;
    ms.warning(PoliciesRequiredText);
    return false;
}

bool TfrmCFGCheckInOutReasonsEdit::CodeTakenMeanwhile(int code)
{
    try {
        return m_modules.vardoModule().CheckInOutReasonCodeInUse(code);
    } catch (const EKvException&) {
        return false; // the failed store's own error is shown instead
    }
}

bool TfrmCFGCheckInOutReasonsEdit::PostReason()
{
    // With nothing pending there is nothing to post, and that counts as success.
    if (!editing(m_reasons)) return true;
    // Taken before the post, because the retry below applies only to a row that was being added.
    const bool adding = m_reasons->state() == DataSetState::Insert;
    QString failure;
    try {
        m_guard->own([&] { m_reasons->post(); });
        return true;
    } catch (const EAbort&) {
        return false;
    } catch (const EKvException& e) {
        // The message is kept rather than shown, so that when the retry applies only its outcome
        // is reported.
        failure = e.message();
    }
    // Two stations adding a reason at the same moment number it alike and the second to
    // store it is refused: it takes the next free code, once.
    Field* code = m_reasons->fieldByName(kCode);
    // Example: both stations read highest code 7 and number their rows 8. The second station is
    // refused, finds 8 in use, reads the highest as 8 and posts as 9.
    if (adding && m_reasons->state() == DataSetState::Insert && !code->isNull() &&
        CodeTakenMeanwhile(code->asInteger())) {
        const std::optional<int> next = TfrmCFGCheckInOutReasons::NewReasonCode(m_modules.vardoModule());
        // NewReasonCode has already shown why the code could not be read.
        if (!next) return false;
        return m_guard->own([&] {
            return runGuarded([&] {
                code->setValue(*next);
                m_reasons->post();
            });
        });
    }
    // Any other failure, or a refused code not found in use, shows the first post's message.
    MessageService::instance().error(failure);
    return false;
}

void TfrmCFGCheckInOutReasonsEdit::btnOKClick()
{
    // A description being typed goes into the reason first.
    if (!checkEditInputs({dbeReasonName})) return;
    // The completeness check reads the record's fields, so the editors' values must reach the
    // record first. A failure here keeps the dialog open.
    if (editing(m_reasons) && !runGuarded([&] { m_reasons->updateRecord(); })) return;
    // Each failed step returns without accepting, leaving the dialog open with the row still
    // pending.
    if (!ReasonComplete()) return;
    if (!PostReason()) return;
    accept();
}

void TfrmCFGCheckInOutReasonsEdit::btnCancelClick()
{
    reject();
}

void TfrmCFGCheckInOutReasonsEdit::reject()
{
    // A pending insert or edit is cancelled first, so the shared table is not left in edit after
    // the dialog closes.
    if (editing(m_reasons)) m_guard->own([&] { return runGuarded([&] { m_reasons->cancel(); }); });
    TOrvThemeForm::reject();
}
