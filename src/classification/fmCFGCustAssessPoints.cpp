/*
 * Custody evaluation window: one tab per question, a grid of the answers stored for the tab shown,
 * five threshold boxes kept as shared settings, and action buttons. The constructor makes the data
 * module, and done or the destructor frees it; after that, Answers returns null and every handler
 * checks for it. Changing tab commits the open cell, offers to save a pending row, then reloads
 * the grid with the new tab's key. The BeforePost handler refuses blank answers and stamps each
 * posted row with the key of the tab shown. Save posts, reloads, and always writes the thresholds.
 */
#include "classification/fmCFGCustAssessPoints.h"

#include "classification/dmCustAssessPoints.h"
#include "foundation/KvMSAccess.h"
#include "foundation/KvUniqueID.h"
#include "platform/DataSource.h"
#include "platform/MessageService.h"
#include "platform/RunGuarded.h"
#include "settings/SettingsCatalogue.h"
#include "widgets/DbControls.h"
#include "widgets/DbGrid.h"
#include "widgets/TabRows.h"

#include <QAction>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

namespace S = SiteSettings;

constexpr int kWidth = 800;
constexpr int kHeight = 600;
// The thresholds a site may type: whole numbers of points either way of zero.
constexpr int kThresholdLimit = 99999;

// A button showing an action: its caption and enabled state follow the action.
QPushButton* actionButton(QAction* action, QWidget* parent, const char* name)
{
    // The button mirrors its action: a click triggers the action, and every change of the action
    // copies its enabled state and its text back to the button. Auto-default is turned off so that
    // Enter, pressed while the grid has focus, does not press a button of the dialog.
    auto* button = new QPushButton(action->text(), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    button->setEnabled(action->isEnabled());
    QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
    QObject::connect(action, &QAction::changed, button, [button, action] {
        button->setEnabled(action->isEnabled());
        button->setText(action->text());
    });
    return button;
}

bool pending(const DataSet* ds)
{
    // Null-safe: returns true only for a dataset in Insert or Edit, meaning a row that is not yet
    // posted.
    return ds && (ds->state() == DataSetState::Insert || ds->state() == DataSetState::Edit);
}

} // namespace

// The index into this table is the tab index (m_shownTab), so the order of the entries is the
// order of the tabs. The stored key of an entry is what QUESTION holds for its answers, so
// changing a key hides the rows already stored under the old one.
const CustodyQuestion TfrmCFGCustAssessPoints::Questions[QuestionCount] = {
    {"Question A", "Severity of Current Offense (Score the most severe current offense or detainer charge)",
     "A", "A"},
    {"Question A (Reclass)",
     "Severity of Current Offense (Score the most severe current offense or detainer charge)", "Aa", "Ar"},
    {"Question B",
     "Severity of Prior Criminal Convictions (Score the most severe prior conviction in the past 10 years)",
     "B", "B"},
    {"Question B (Reclass)",
     "Severity of Prior Criminal Convictions (Score the most severe prior conviction in the past 10 years)",
     "Ba", "Br"},
    {"Question C", "History of Escape or Attempts to Escape", "C", "C"},
    {"Question C (Reclass)", "History of Escape or Attempts to Escape", "Ca", "Cr"},
    {"Question D", "History of Institutional Violence", "D", "D"},
    {"Question D (Reclass)", "History of Institutional Violence", "Da", "Dr"},
    {"Question E", "Inmate Sexual Assault Risk Assessment", "EE", "EE"},
    {"Question E (Reclass)", "Inmate Sexual Assault Risk Assessment", "EEa", "EEr"},
    {"Question F", "Prior Felony Convictions - Adult or Juvenile (in the past 10 years)", "E", "E"},
    {"Question F (Reclass)", "Prior Felony Convictions - Adult or Juvenile (in the past 10 years)", "Ea",
     "Er"},
    {"Question G", "Drug / Alcohol History", "F", "F"},
    {"Question G (Reclass)", "Number of Disciplinary Reports (in the past 12 months)", "Fa", "Fr"},
    {"Question H", "Age", "G", "G"},
    {"Question H (Reclass)", "Most Severe Disciplinary Reports (in the last 12 months)", "Ga", "Gr"},
    {"Question I", "Education", "H", "H"},
    {"Question I (Reclass)", "Age", "Ha", "Hr"},
    {"Question J", "Employment", "I", "I"},
    {"Question J (Reclass)", "Program Participation /  Work Performance", "Ia", "Ir"},
};

// Puts the question's prompt name P into the sentence, giving "You have NOT SAVED the data for
// question P.  Do you want to save this data?".
QString TfrmCFGCustAssessPoints::UnsavedQuestion(const QString& promptName)
{
    return QStringLiteral("You have NOT SAVED the data for question ") + promptName +
           QStringLiteral(".  Do you want to save this data?");
}

TfrmCFGCustAssessPoints::TfrmCFGCustAssessPoints(const EditorContext& modules, QWidget* AOwner)
    : TOrvThemeForm(AOwner, Qt::Dialog), m_modules(modules)
{
    setObjectName(QStringLiteral("frmCFGCustAssessPoints"));
    setWindowTitle(QStringLiteral("Custody Evaluation"));
    // The module's constructor also sets the global dtmCFGCustAssessPoints when it is null; the
    // code that follows reaches the module through that global, and FreeDataModule deletes it.
    dtmCFGCustAssessPoints = new TdtmCFGCustAssessPoints(this);

    // The questions.
    RzPageControl1 = new QTabWidget(this);
    RzPageControl1->setObjectName(QStringLiteral("RzPageControl1"));
    RzPageControl1->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    // Page and label names are one-based (TabSheet1, lblQuestion1), while the tab index is
    // zero-based and matches Questions.
    for (int i = 0; i < QuestionCount; ++i) {
        auto* page = new QWidget(RzPageControl1);
        page->setObjectName(QStringLiteral("TabSheet%1").arg(i + 1));
        auto* text = new QLabel(QString::fromLatin1(Questions[i].text), page);
        text->setObjectName(QStringLiteral("lblQuestion%1").arg(i + 1));
        text->setWordWrap(true);
        QFont bold = text->font();
        bold.setBold(true);
        text->setFont(bold);
        auto* pageLayout = new QVBoxLayout(page);
        pageLayout->addWidget(text);
        RzPageControl1->addTab(page, QString::fromLatin1(Questions[i].caption));
    }

    // The answers of the question shown, edited in place.
    dgrCustodyEval = new DbGrid(this);
    dgrCustodyEval->setObjectName(QStringLiteral("dgrCustodyEval"));
    // The answer column shows its text in upper case; both columns edit fields of
    // qryCFGCustAssessPoints.
    dgrCustodyEval->setColumns(
        {DbGridColumn::text(QStringLiteral("ANSWER"), 100, QStringLiteral("Answer")).asUpperCase(),
         DbGridColumn::text(QStringLiteral("POINTS"), 10, QStringLiteral("Points"))});
    dgrCustodyEval->setEditable(true);
    dgrCustodyEval->setDataSource(dtmCFGCustAssessPoints->dtsqryCFGCustAssessPoints);
    // The filter catches Ctrl+Delete in the grid; see eventFilter.
    dgrCustodyEval->installEventFilter(this);
    // The answer takes the room the window leaves beside the points.
    dgrCustodyEval->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);

    // The thresholds.
    auto* thresholds = new QFrame(this);
    thresholds->setObjectName(QStringLiteral("pnlThresholds"));
    thresholds->setFrameShape(QFrame::StyledPanel);
    // Threshold boxes take whole numbers from -99999 to 99999 and have no spin arrows, so values
    // are typed.
    auto numberBox = [thresholds](const char* name) {
        auto* box = new QSpinBox(thresholds);
        box->setObjectName(QString::fromLatin1(name));
        box->setRange(-kThresholdLimit, kThresholdLimit);
        box->setButtonSymbols(QAbstractSpinBox::NoButtons);
        box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        setWidthInChars(box, 6, 12);
        return box;
    };
    edtHighCustodyScore1 = numberBox("edtHighCustodyScore1");
    edtTotalCustodyScore1 = numberBox("edtTotalCustodyScore1");
    edtTotalCustodyScore2 = numberBox("edtTotalCustodyScore2");
    edtTotalCustodyScore3 = numberBox("edtTotalCustodyScore3");
    edtTotalCustodyScore4 = numberBox("edtTotalCustodyScore4");
    auto label = [thresholds](const char* text, bool bold = false) {
        auto* l = new QLabel(QString::fromLatin1(text), thresholds);
        if (bold) {
            QFont f = l->font();
            f.setBold(true);
            l->setFont(f);
        }
        return l;
    };
    // Row 0 is the high-custody maximum, row 1 the total maximum, row 2 the medium range (from,
    // to), and row 3 the total minimum. Column 6 takes the spare width.
    auto* grid = new QGridLayout(thresholds);
    grid->setHorizontalSpacing(8);
    grid->addWidget(label("High Custody Score (items A- E)"), 0, 0);
    grid->addWidget(edtHighCustodyScore1, 0, 1);
    grid->addWidget(label("or more points"), 0, 2, 1, 3);
    grid->addWidget(label("MAXIMUM", true), 0, 5);
    grid->addWidget(label("Total Custody Score (items A - J)"), 1, 0);
    grid->addWidget(edtTotalCustodyScore1, 1, 1);
    grid->addWidget(label("or more points"), 1, 2, 1, 3);
    grid->addWidget(label("MAXIMUM", true), 1, 5);
    grid->addWidget(edtTotalCustodyScore2, 2, 1);
    grid->addWidget(label("to"), 2, 2);
    grid->addWidget(edtTotalCustodyScore3, 2, 3);
    grid->addWidget(label("points"), 2, 4);
    grid->addWidget(label("MEDIUM", true), 2, 5);
    grid->addWidget(edtTotalCustodyScore4, 3, 1);
    grid->addWidget(label("or fewer points"), 3, 2, 1, 3);
    grid->addWidget(label("MINIMUM", true), 3, 5);
    grid->setColumnStretch(6, 1);

    // The actions and their buttons.
    auto action = [this](const char* name, const char* text, void (TfrmCFGCustAssessPoints::*slot)()) {
        auto* a = new QAction(QString::fromLatin1(text), this);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    actAdd = action("actAdd", "&Add", &TfrmCFGCustAssessPoints::actAddExecute);
    actDelete = action("actDelete", "&Delete", &TfrmCFGCustAssessPoints::actDeleteExecute);
    actEdit = action("actEdit", "&Edit", &TfrmCFGCustAssessPoints::actEditExecute);
    // Connected through a lambda because actSaveExecute returns bool and so does not fit the void
    // slot type that the action helper takes.
    actSave = new QAction(QStringLiteral("&Save"), this);
    actSave->setObjectName(QStringLiteral("actSave"));
    connect(actSave, &QAction::triggered, this, [this] { actSaveExecute(); });
    actCancel = action("actCancel", "Ca&ncel", &TfrmCFGCustAssessPoints::actCancelExecute);
    actClose = action("actClose", "&Close", &TfrmCFGCustAssessPoints::actCloseExecute);
    btnAdd = actionButton(actAdd, this, "btnAdd");
    btnDelete = actionButton(actDelete, this, "btnDelete");
    btnEdit = actionButton(actEdit, this, "btnEdit");
    btnSave = actionButton(actSave, this, "btnSave");
    btnCancel = actionButton(actCancel, this, "btnCancel");
    btnClose = actionButton(actClose, this, "btnClose");
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btnAdd, btnDelete, btnEdit, btnSave, btnCancel})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(btnClose);

    // All twenty tabs in view, in rows.
    tabQuestions = new TabRows(RzPageControl1, this);
    auto* questions = new QVBoxLayout;
    questions->setSpacing(0);
    questions->addWidget(tabQuestions);
    questions->addWidget(RzPageControl1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(questions);
    layout->addWidget(dgrCustodyEval, 1);
    layout->addWidget(thresholds);
    layout->addLayout(buttons);
    resize(kWidth, kHeight);

    // An answer is posted only with its text, under the key of the question shown, by
    // whichever way it is posted.
    DataSet* answers = Answers();
    // Throwing EAbort stops the post, so a blank answer is never stored. The key comes from
    // m_shownTab at the time of posting; a save made while changing tab runs before ShowAnswers
    // moves m_shownTab, so the row gets the key of the tab being left.
    answers->setEvent(DataSetEvent::BeforePost, [this](DataSet* ds) {
        if (ds->fieldByName(QStringLiteral("ANSWER"))->asString().trimmed().isEmpty()) {
            MessageService::instance().show(MsgKind::Information, BlankAnswerMessage, MsgButton::Ok,
                                            MsgButton::None, MessageService::applicationTitle());
            throw EAbort();
        }
        ds->fieldByName(QStringLiteral("QUESTION"))
            ->setAsString(QString::fromLatin1(Questions[m_shownTab].storedKey));
    });
    // Any change of state, current row or contents re-derives which actions are enabled.
    connect(answers, &DataSet::stateChanged, this, [this] { UpdateActions(); });
    connect(answers, &DataSet::currentRowChanged, this, [this] { UpdateActions(); });
    connect(answers, &DataSet::reset, this, [this] { UpdateActions(); });
    connect(RzPageControl1, &QTabWidget::currentChanged, this,
            &TfrmCFGCustAssessPoints::RzPageControl1Change);

    // Starts on the first question, loads its answers and the stored thresholds, then sets the
    // actions for that state.
    RzPageControl1->setCurrentIndex(0);
    ShowAnswers(0);
    ReadThresholds();
    UpdateActions();
    AfterConstruction();
}

TfrmCFGCustAssessPoints::~TfrmCFGCustAssessPoints()
{
    // FreeDataModule returns at once when done has already freed the module, so running it again
    // here does nothing.
    FreeDataModule();
}

void TfrmCFGCustAssessPoints::FreeDataModule()
{
    if (!dtmCFGCustAssessPoints) return;
    DataSet* answers = Answers();
    // Signals are disconnected first so that closing the dataset runs no UpdateActions during
    // teardown. The grid drops its data source before the module is deleted, so it keeps no
    // pointer into the freed module.
    disconnect(answers, nullptr, this, nullptr);
    TKvDataModule::CloseQuietly(answers);
    dgrCustodyEval->setDataSource(nullptr);
    delete dtmCFGCustAssessPoints;
    dtmCFGCustAssessPoints = nullptr;
}

DataSet* TfrmCFGCustAssessPoints::Answers() const
{
    // Null once the module has been freed; every caller checks for it or passes it to the
    // null-safe pending.
    return dtmCFGCustAssessPoints ? dtmCFGCustAssessPoints->qryCFGCustAssessPoints : nullptr;
}

void TfrmCFGCustAssessPoints::ShowAnswers(int tab)
{
    // m_shownTab is updated before the reload so that later posts take this tab's key. The
    // parameter is set while the query is closed, and the reopen reads only this question's rows.
    m_shownTab = tab;
    DataSet* ds = Answers();
    if (!ds) return;
    runGuarded([&] {
        ds->close();
        ds->setParamValue(QStringLiteral("Question"), QString::fromLatin1(Questions[tab].storedKey));
        ds->open();
    });
}

void TfrmCFGCustAssessPoints::RzPageControl1Change(int index)
{
    // An index of -1 (no current tab) or the tab already shown does nothing.
    if (index < 0 || index == m_shownTab) return;
    // Committing the open cell first makes typed but unposted text count as pending. If the user
    // declines to save, the reload in ShowAnswers drops the row. Saving here also writes the
    // thresholds.
    dgrCustodyEval->commitOpenEditor();
    if (pending(Answers()) && MessageService::instance().confirm(
                                  UnsavedQuestion(QString::fromLatin1(Questions[m_shownTab].promptName))))
        actSaveExecute();
    // A row left unsaved goes with the answers of the tab left.
    ShowAnswers(index);
}

void TfrmCFGCustAssessPoints::ReadThresholds()
{
    // On a settings error the message is shown and the boxes keep their current values.
    try {
        TdtmSharedINI* settings = &m_modules.sharedIniModule();
        edtHighCustodyScore1->setValue(SettingsCatalogue::ReadInteger(S::HighCustodyScore, settings));
        edtTotalCustodyScore1->setValue(SettingsCatalogue::ReadInteger(S::TotalCustodyScoreMax, settings));
        edtTotalCustodyScore2->setValue(SettingsCatalogue::ReadInteger(S::HighCustodyScoreMed1, settings));
        edtTotalCustodyScore3->setValue(SettingsCatalogue::ReadInteger(S::HighCustodyScoreMed2, settings));
        edtTotalCustodyScore4->setValue(SettingsCatalogue::ReadInteger(S::HighCustodyScoreMin1, settings));
    } catch (const EKvException& e) {
        MessageService::instance().error(e.message());
    }
}

void TfrmCFGCustAssessPoints::WriteThresholds()
{
    try {
        TdtmSharedINI* settings = &m_modules.sharedIniModule();
        for (QSpinBox* box : {edtHighCustodyScore1, edtTotalCustodyScore1, edtTotalCustodyScore2,
                              edtTotalCustodyScore3, edtTotalCustodyScore4})
            box->interpretText(); // a number still being typed counts
        SettingsCatalogue::WriteInteger(S::HighCustodyScore, edtHighCustodyScore1->value(), settings);
        SettingsCatalogue::WriteInteger(S::TotalCustodyScoreMax, edtTotalCustodyScore1->value(), settings);
        SettingsCatalogue::WriteInteger(S::HighCustodyScoreMed1, edtTotalCustodyScore2->value(), settings);
        SettingsCatalogue::WriteInteger(S::HighCustodyScoreMed2, edtTotalCustodyScore3->value(), settings);
        SettingsCatalogue::WriteInteger(S::HighCustodyScoreMin1, edtTotalCustodyScore4->value(), settings);
    } catch (const EKvException& e) {
        MessageService::instance().error(e.message());
    }
}

bool TfrmCFGCustAssessPoints::DiscardBlankAnswer()
{
    // Returns true only for a pending row whose answer is blank after trimming; that row is
    // cancelled after the message. A false result tells callers to go on and post.
    DataSet* ds = Answers();
    if (!pending(ds) || !ds->fieldByName(QStringLiteral("ANSWER"))->asString().trimmed().isEmpty())
        return false;
    MessageService::instance().show(MsgKind::Information, BlankAnswerMessage, MsgButton::Ok, MsgButton::None,
                                    MessageService::applicationTitle());
    runGuarded([&] { ds->cancel(); });
    return true;
}

void TfrmCFGCustAssessPoints::actAddExecute()
{
    DataSet* ds = Answers();
    if (!ds) return;
    dgrCustodyEval->commitOpenEditor();
    // A pending row is either discarded (blank) or posted; if the post fails, adding stops and the
    // row stays for correction. The new row gets its unique key here, because no insert rule fills
    // it, and an empty answer.
    if (pending(ds) && !DiscardBlankAnswer() && !runGuarded([&] { ds->post(); })) return;
    if (!runGuarded([&] {
            ds->append();
            ds->fieldByName(QStringLiteral("UNIQUEKEY"))->setAsString(CreateUniqueKey());
            ds->fieldByName(QStringLiteral("ANSWER"))->setAsString(QString());
        }))
        return;
    FocusAnswerCell();
}

void TfrmCFGCustAssessPoints::actEditExecute()
{
    DataSet* ds = Answers();
    // Editing starts only from Browse on an existing current row, so a row already in Insert or
    // Edit is never re-entered.
    if (!ds || ds->state() != DataSetState::Browse || ds->currentRow() < 0) return;
    if (runGuarded([&] { ds->edit(); })) FocusAnswerCell();
}

bool TfrmCFGCustAssessPoints::actSaveExecute()
{
    DataSet* ds = Answers();
    dgrCustodyEval->commitOpenEditor();
    bool saved = true;
    // A blank pending row is cancelled and still counts as saved. saved turns false only when the
    // post fails; after a successful post the reload re-sorts the rows by points.
    if (pending(ds) && !DiscardBlankAnswer()) saved = runGuarded([&] { ds->post(); });
    if (saved) ShowAnswers(m_shownTab);
    // The thresholds are written whatever became of the answer.
    WriteThresholds();
    return saved;
}

void TfrmCFGCustAssessPoints::actCancelExecute()
{
    DataSet* ds = Answers();
    dgrCustodyEval->commitOpenEditor();
    if (pending(ds)) runGuarded([&] { ds->cancel(); });
}

void TfrmCFGCustAssessPoints::actDeleteExecute()
{
    DataSet* ds = Answers();
    // Warns instead of deleting when the dataset is closed or empty or has no current row.
    if (!ds || !ds->active() || ds->currentRow() < 0 || ds->isEmpty()) {
        MessageService::instance().warning(NothingToDelete);
        return;
    }
    if (!MessageService::instance().confirm(DeleteQuestion)) return;
    dgrCustodyEval->commitOpenEditor();
    // Confirmation is asked even for a new row; cancelling it is enough, since DeleteAnswer would
    // find no stored row under its key.
    if (ds->state() == DataSetState::Insert) {
        runGuarded([&] { ds->cancel(); }); // the new row was never stored
        return;
    }
    // The key is read before an edit is cancelled. The row is deleted through the scratch query,
    // and the grid is reloaded only when the delete succeeded.
    const QString key = ds->fieldByName(QStringLiteral("UNIQUEKEY"))->asString();
    if (ds->state() == DataSetState::Edit) runGuarded([&] { ds->cancel(); });
    if (runGuarded([&] { dtmCFGCustAssessPoints->DeleteAnswer(key); })) ShowAnswers(m_shownTab);
}

void TfrmCFGCustAssessPoints::actCloseExecute()
{
    // The window closes only when the save succeeded; a failed post keeps it open with the row
    // still pending.
    if (actSaveExecute()) accept();
}

void TfrmCFGCustAssessPoints::done(int r)
{
    // The module is freed before the dialog finishes, so nothing reaches the answers once done has
    // run.
    FreeDataModule();
    TOrvThemeForm::done(r);
}

bool TfrmCFGCustAssessPoints::eventFilter(QObject* watched, QEvent* event)
{
    // Ctrl+Delete in the grid runs the delete action and is consumed there; every other key goes
    // on to the base filter.
    if (watched == dgrCustodyEval && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete && (key->modifiers() & Qt::ControlModifier)) {
            actDelete->trigger();
            return true;
        }
    }
    return TOrvThemeForm::eventFilter(watched, event);
}

void TfrmCFGCustAssessPoints::UpdateActions()
{
    const DataSet* ds = Answers();
    const bool editing = pending(ds);
    // Edit needs an open, non-empty dataset in Browse with a current row. Save and Cancel need a
    // pending row. Add and Delete are never disabled here; Delete checks its own preconditions
    // when it runs.
    actEdit->setEnabled(ds && ds->active() && ds->state() == DataSetState::Browse && !ds->isEmpty() &&
                        ds->currentRow() >= 0);
    actSave->setEnabled(editing);
    actCancel->setEnabled(editing);
}

void TfrmCFGCustAssessPoints::FocusAnswerCell()
{
    const DataSet* ds = Answers();
    // The column is looked up by field name in the grid's model. The cell is chosen from the
    // dataset's current row, and the method does nothing when there is no module, no current row
    // or no answer column.
    const int column = dgrCustodyEval->gridModel()->columnOfField(QStringLiteral("ANSWER"));
    if (!ds || ds->currentRow() < 0 || column < 0) return;
    dgrCustodyEval->setFocus();
    dgrCustodyEval->setCurrentIndex(dgrCustodyEval->model()->index(ds->currentRow(), column));
}
