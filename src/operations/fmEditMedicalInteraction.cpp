/*
 * Edits the current row of the module's interaction table through controls bound to
 * dsCFGMedInteract, with both name lists drawn from dsCFGMedication. On first show the window
 * opens the medication table if it is closed and remembers doing so, then prepares the spelling
 * checker. Each user pick goes through picked(), which checks the pair against the row and against
 * a parameterised COUNT query before writing the side's number. OK takes the names from the boxes
 * and the numbers from the row, hands them to PostMedInteraction, and then refreshes and accepts.
 * done() runs once: it cancels a pending edit, closes the query and closes the medication table
 * only if this window opened it.
 */
#include "operations/fmEditMedicalInteraction.h"

#include "app/dmVARDO.h"
#include "foundation/KvDBLib.h"
#include "foundation/KvMSAccess.h"
#include "foundation/KvSQLDatabase.h"
#include "platform/DataSet.h"
#include "platform/DataSource.h"
#include "platform/Field.h"
#include "platform/MessageService.h"
#include "platform/RunGuarded.h"
#include "spelling/SpellChecker.h"
#include "widgets/DbControls.h"
#include "widgets/SpellCheckDialog.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Suffixes added to error messages so the message names the operation: the save one comes from OK,
// the open one from exec().
const QString kSaveProcedure =
    QStringLiteral(" / Procedure : TfrmEditMedicalInteraction.btnSaveAndExitClick");
const QString kOpenProcedure = QStringLiteral(" / Procedure: TfrmEditMedicationInteractions.btnAddClick");

// True only while the row is being edited or inserted; a null data set counts as not pending.
bool pending(const DataSet* ds)
{
    return ds && (ds->state() == DataSetState::Edit || ds->state() == DataSetState::Insert);
}

// Opens the drop-down list when the box is entered from the keyboard (a click opens it
// anyway).
class DropDownOnEntry : public QObject
{
public:
    using QObject::QObject;

protected:
    // Acts only on Tab or Backtab focus. The popup is deferred to the next event-loop pass and
    // only opens if the box still has focus and is enabled then, so focus that moves on at once
    // opens nothing. Returning false lets the box handle the focus event as usual.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn) {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            auto* box = qobject_cast<QComboBox*>(watched);
            if (box && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason))
                QTimer::singleShot(0, box, [box] {
                    if (box->hasFocus() && box->isEnabled()) box->showPopup();
                });
        }
        return false;
    }
};

} // namespace

TfrmEditMedicalInteraction::TfrmEditMedicalInteraction(const EditorContext& modules, QWidget* owner)
    : TOrvThemeForm(owner), m_modules(modules)
{
    // Both data sets belong to the module; the window only points at them.
    TdtmVARDO& module = m_modules.vardoModule();
    m_pairs = module.tblCFGMedInteract;
    m_medications = module.tblCFGMedication;
    setObjectName(QStringLiteral("frmEditMedicalInteraction"));
    setWindowTitle(QStringLiteral("Reactions between Medications"));
    setModal(true);

    QryCheckIfInteractionAlreadyExists = new TKvMSQuery(this);
    QryCheckIfInteractionAlreadyExists->setObjectName(QStringLiteral("QryCheckIfInteractionAlreadyExists"));
    QryCheckIfInteractionAlreadyExists->setConnection(module.dbJail);
    QryCheckIfInteractionAlreadyExists->setReadOnly(true);
    // The table hint lets the count run without waiting on other sessions' locks. The query counts
    // rows for one ordered pair only: (12, 7) does not match a row stored as (7, 12).
    QryCheckIfInteractionAlreadyExists->setSql(
        QStringLiteral("SELECT COUNT(*) AS InteractionExistCount FROM CFGMEDINTERACTION (READUNCOMMITTED)\n"
                       "WHERE MEDICATIONNO = :MEDICATIONNO AND INTERACTNO = :INTERACTNO"));

    // The key field is the name, so a box writes the chosen name into its field of the interaction
    // row; the matching number is written separately by picked().
    auto lookup = [&](const char* name, const char* field) {
        auto* box = new DbLookupCombo(this);
        box->setObjectName(QString::fromLatin1(name));
        box->setListSource(module.dsCFGMedication);
        box->setListField(QStringLiteral("MEDICATIONNAME"));
        box->setKeyField(QStringLiteral("MEDICATIONNAME"));
        box->setDataSource(module.dsCFGMedInteract);
        box->setDataField(QString::fromLatin1(field));
        setWidthInChars(box, 30, 40);
        return box;
    };
    // Number fields are read-only and take no focus, so Tab passes from one name box to the next.
    auto display = [&](const char* name, const char* field) {
        auto* edit = new DbEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setDataSource(module.dsCFGMedInteract);
        edit->setDataField(QString::fromLatin1(field));
        edit->setDbReadOnly(true);
        edit->setFocusPolicy(Qt::NoFocus);
        setWidthInChars(edit, 8, 12);
        return edit;
    };
    dblMedName = lookup("dblMedName", "MEDICATIONNAME");
    // Only the first box opens its list on keyboard entry. The filter is a child of the box, so it
    // is destroyed with it.
    dblMedName->installEventFilter(new DropDownOnEntry(dblMedName));
    dbedtMedNo = display("dbedtMedNo", "MEDICATIONNO");
    dblInteractName = lookup("dblInteractName", "INTERACTNAME");
    dbedtMedInteractNo = display("dbedtMedInteractNo", "INTERACTNO");
    mmReactionComments = new DbMemo(this);
    mmReactionComments->setObjectName(QStringLiteral("mmReactionComments"));
    mmReactionComments->setDataSource(module.dsCFGMedInteract);
    mmReactionComments->setDataField(QStringLiteral("REACTION"));
    mmReactionComments->setMinimumHeight(110);

    auto* sentence = new QGridLayout;
    auto addSide = [&](int row, DbLookupCombo* box, DbEdit* number) {
        auto* name = new QLabel(QStringLiteral("Medication Name:"), this);
        name->setBuddy(box);
        sentence->addWidget(name, row, 0);
        sentence->addWidget(box, row, 1);
        sentence->addWidget(new QLabel(QStringLiteral("Med No"), this), row, 2);
        sentence->addWidget(number, row, 3);
    };
    addSide(0, dblMedName, dbedtMedNo);
    auto* between = new QLabel(QStringLiteral("cannot be taken with"), this);
    between->setObjectName(QStringLiteral("lblCannotBeTakenWith"));
    QFont emphasis = between->font();
    emphasis.setBold(true);
    between->setFont(emphasis);
    sentence->addWidget(between, 1, 1);
    addSide(2, dblInteractName, dbedtMedInteractNo);
    sentence->setColumnStretch(4, 1);

    auto* reactionLabel = new QLabel(QStringLiteral("Reaction"), this);
    reactionLabel->setBuddy(mmReactionComments);

    actSpellCheck = new QAction(QStringLiteral("Spell Chec&k"), this);
    actSpellCheck->setObjectName(QStringLiteral("actSpellCheck"));
    btnSpellCheck = new QPushButton(this);
    btnSpellCheck->setObjectName(QStringLiteral("btnSpellCheck"));
    btnSpellCheck->setText(actSpellCheck->text());
    btnSpellCheck->setAutoDefault(false);
    connect(btnSpellCheck, &QPushButton::clicked, actSpellCheck, &QAction::trigger);
    // Keeps the button in step with the action; updateActions also sets it directly.
    connect(actSpellCheck, &QAction::changed, this,
            [this] { btnSpellCheck->setEnabled(actSpellCheck->isEnabled()); });
    connect(actSpellCheck, &QAction::triggered, this, &TfrmEditMedicalInteraction::actSpellCheckExecute);
    btnSaveAndExit = new QPushButton(QStringLiteral("OK"), this);
    btnSaveAndExit->setObjectName(QStringLiteral("btnSaveAndExit"));
    btnSaveAndExit->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnSpellCheck);
    buttons->addStretch(1);
    buttons->addWidget(btnSaveAndExit);
    buttons->addWidget(btnCancel);

    auto* outer = new QVBoxLayout(this);
    outer->addLayout(sentence);
    outer->addSpacing(6);
    outer->addWidget(reactionLabel);
    outer->addWidget(mmReactionComments, 1);
    outer->addLayout(buttons);

    // activated is emitted only for a choice made by the user, so filling the boxes from the row
    // does not run picked().
    connect(dblMedName, &QComboBox::activated, this, &TfrmEditMedicalInteraction::dblMedNameCloseUp);
    connect(dblInteractName, &QComboBox::activated, this,
            &TfrmEditMedicalInteraction::dblInteractNameCloseUp);
    connect(btnSaveAndExit, &QPushButton::clicked, this, &TfrmEditMedicalInteraction::btnSaveAndExitClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmEditMedicalInteraction::btnCancelClick);
    // Spell Check follows the interaction row's state: enabled in Edit or Insert, disabled
    // otherwise.
    connect(module.dsCFGMedInteract, &DataSource::stateChanged, this,
            [this](DataSetState) { updateActions(); });
    updateActions();
    resize(640, 330);
    AfterConstruction();
}

TfrmEditMedicalInteraction::~TfrmEditMedicalInteraction() = default;

// An EAbort closes the window silently as Rejected. An EKvException is shown with the
// open-operation suffix and also returns Rejected. Any other exception passes to the caller.
int TfrmEditMedicalInteraction::exec()
{
    try {
        return TOrvThemeForm::exec();
    } catch (const EAbort&) {
        return Rejected;
    } catch (const EKvException& e) {
        MessageService::instance().error(e.message() + kOpenProcedure);
        return Rejected;
    }
}

void TfrmEditMedicalInteraction::showEvent(QShowEvent* event)
{
    TOrvThemeForm::showEvent(event);
    // Setup runs on the first show only; later shows skip it.
    if (m_shown) return;
    m_shown = true;
    runGuarded([&] {
        // The table is opened only when closed, and the flag records that, so done() closes only
        // what this window opened.
        if (!m_medications->active()) {
            m_medications->open();
            m_openedMedications = true;
        }
        m_medications->first();
    });
    // The checker exists only from here on, which is why spellChecker() is null before the first
    // show.
    prepareSpellChecker();
    // Focus goes to the first name only when a new row is being added.
    if (m_pairs->state() == DataSetState::Insert) dblMedName->setFocus(Qt::OtherFocusReason);
    updateActions();
}

void TfrmEditMedicalInteraction::prepareSpellChecker()
{
    TdtmVARDO& module = m_modules.vardoModule();
    SpellChecker::Options options;
    const QString folder = module.SiteFolder();
    // A user word list is set only when both the site folder and the user name are known;
    // otherwise the checker is built without one.
    if (!folder.isEmpty() && !module.xsUserName.isEmpty())
        options.userDictionary = SpellChecker::userDictionaryFile(folder, module.xsUserName);
    m_checker = std::make_unique<SpellChecker>(options);
}

void TfrmEditMedicalInteraction::updateActions()
{
    actSpellCheck->setEnabled(pending(m_pairs));
    btnSpellCheck->setEnabled(actSpellCheck->isEnabled());
}

// The COUNT query returns a single row, and an empty result counts as 0. The query is closed
// before returning so the next call reopens it with new parameters.
int TfrmEditMedicalInteraction::pairCount(const QString& medicationNo, const QString& interactNo)
{
    OpenWithParams(QryCheckIfInteractionAlreadyExists, QStringLiteral("MEDICATIONNO;INTERACTNO"),
                   QVariantList{medicationNo, interactNo});
    const int count = QryCheckIfInteractionAlreadyExists->isEmpty()
                          ? 0
                          : QryCheckIfInteractionAlreadyExists->field(0)->asInteger();
    QryCheckIfInteractionAlreadyExists->close();
    return count;
}

void TfrmEditMedicalInteraction::dblMedNameCloseUp(int index)
{
    picked(index, true);
}

void TfrmEditMedicalInteraction::dblInteractNameCloseUp(int index)
{
    picked(index, false);
}

// The picked medication fills its side's number unless the pair would join a medication
// with itself or is stored already; then the pick is undone.
void TfrmEditMedicalInteraction::picked(int index, bool first)
{
    // Ignores picks while the row is not being edited or added, and indexes outside the medication
    // table's rows.
    if (!pending(m_pairs) || index < 0 || index >= m_medications->rowCount()) return;
    const QString ownNumber = first ? QStringLiteral("MEDICATIONNO") : QStringLiteral("INTERACTNO");
    const QString ownName = first ? QStringLiteral("MEDICATIONNAME") : QStringLiteral("INTERACTNAME");
    const QString otherNumber = first ? QStringLiteral("INTERACTNO") : QStringLiteral("MEDICATIONNO");
    // When the guarded block does not succeed, the count query is closed, since an error inside
    // pairCount can leave it open.
    if (!runGuarded([&] {
            // Clearing the number first means a blank or refused pick leaves no number from an
            // earlier pick on this side.
            m_pairs->fieldByName(ownNumber)->clear();
            const QString number =
                m_medications->value(index, m_medications->fieldByName(QStringLiteral("MEDICATIONNO")))
                    .toString()
                    .trimmed();
            // A medication with a blank number leaves this side's number empty and its name as
            // picked.
            if (number.isEmpty()) return;
            const QString other = m_pairs->fieldByName(otherNumber)->asString().trimmed();
            QString refusal;
            // Example: picking number 12 on the first side while the second holds 12 is refused as
            // the same medication. pairCount always gets (first side, second side), so a pick on
            // the second side swaps the arguments.
            if (number == other)
                refusal = SameMedicationText;
            else if (first ? pairCount(number, other) > 0 : pairCount(other, number) > 0)
                refusal = PairExistsText;
            if (!refusal.isEmpty()) {
                MessageService::instance().information(refusal);
                // Clearing the name undoes the pick shown in the box; the other side and the
                // reaction stay.
                m_pairs->fieldByName(ownName)->clear();
                return;
            }
            m_pairs->fieldByName(ownNumber)->setAsString(number);
        }))
        QryCheckIfInteractionAlreadyExists->close();
}

void TfrmEditMedicalInteraction::btnSaveAndExitClick()
{
    // A box with no current item gives an empty name; the numbers sent along are the ones picked()
    // wrote into the row.
    const QString medicationName = dblMedName->currentIndex() < 0 ? QString() : dblMedName->currentText();
    const QString interactName =
        dblInteractName->currentIndex() < 0 ? QString() : dblInteractName->currentText();
    const QString reaction = mmReactionComments->toPlainText();
    // Names and reaction made only of spaces count as missing.
    if (medicationName.trimmed().isEmpty() || interactName.trimmed().isEmpty() ||
        reaction.trimmed().isEmpty()) {
        MessageService::instance().information(IncompleteText);
        return;
    }
    const MedInteraction pair{m_pairs->fieldByName(QStringLiteral("MEDICATIONNO"))->asString(),
                              medicationName, m_pairs->fieldByName(QStringLiteral("INTERACTNO"))->asString(),
                              interactName, reaction};
    // An EAbort leaves the window open without a message. An EKvException closes the count query,
    // shows the error with the save suffix and also leaves the window open with what was entered.
    try {
        m_modules.vardoModule().PostMedInteraction(pair);
    } catch (const EAbort&) {
        return;
    } catch (const EKvException& e) {
        QryCheckIfInteractionAlreadyExists->close();
        MessageService::instance().error(e.message() + kSaveProcedure);
        return;
    }
    // Refreshes only after a successful post. A failed refresh is guarded and the window still
    // closes as accepted.
    runGuarded([&] { RefreshKeepingPosition(m_pairs); });
    accept();
}

void TfrmEditMedicalInteraction::btnCancelClick()
{
    reject();
}

void TfrmEditMedicalInteraction::actSpellCheckExecute()
{
    // Runs only while the row is pending; an empty or blank reaction gets a message instead of a
    // check.
    if (!pending(m_pairs)) return;
    QString text = mmReactionComments->toPlainText();
    if (text.trimmed().isEmpty()) {
        MessageService::instance().information(NothingToCheckText);
        return;
    }
    // Builds the checker now if the action runs before the first show prepared it.
    if (!m_checker) prepareSpellChecker();
    // NotReady changes nothing. Otherwise the row field is written only when the checked text
    // differs from the memo, so an unchanged text does not touch the row.
    if (CheckSpelling(*m_checker, text, this) == SpellCheckResult::NotReady) return;
    if (text != mmReactionComments->toPlainText())
        runGuarded([&] { m_pairs->fieldByName(QStringLiteral("REACTION"))->setAsString(text); });
}

void TfrmEditMedicalInteraction::done(int result)
{
    // The flag makes the cleanup run once even if done() is called again. An edit or insert still
    // pending at close is cancelled.
    if (!m_left) {
        m_left = true;
        if (pending(m_pairs)) runGuarded([&] { m_pairs->cancel(); });
        QryCheckIfInteractionAlreadyExists->close();
        if (m_openedMedications) runGuarded([&] { m_medications->close(); });
    }
    TOrvThemeForm::done(result);
}
