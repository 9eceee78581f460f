/*
 * Builds the modal question editor for one template over the shared tblCFGCTQ dataset, opened with
 * TestId set to the template's id, while the range edits are bound to the template dataset through
 * dsCFGSUICTEST. The HighRisk flag fixed at construction picks the grid columns, the title and
 * which of the high-risk and points controls are shown, and setEditing enables the matching group
 * only while a question is added or edited. Add, Edit, Save So Far and Delete move the question
 * row between browse, insert and edit. leave, run once from done or the destructor, writes the
 * range into the template row, drops an unsaved question and closes the question query.
 */
#include "editors/fmCTQEdit.h"

#include "app/dmVARDO.h"
#include "foundation/KvDBLib.h"
#include "foundation/KvMSAccess.h"
#include "platform/DataSource.h"
#include "platform/MessageService.h"
#include "platform/RunGuarded.h"
#include "widgets/DbControls.h"
#include "widgets/DbGrid.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace {

// The question column: long questions wrap onto further lines of their row, so the answer
// and trigger columns stay in sight beside it on a usual screen.
constexpr int kQuestionWidth = 80;

// True while the dataset holds a row in edit or insert; a null pointer counts as not editing.
bool editing(const DataSet* ds)
{
    return ds && (ds->state() == DataSetState::Edit || ds->state() == DataSetState::Insert);
}

} // namespace

TfrmCTQEdit::TfrmCTQEdit(const EditorContext& modules, int TestId, bool HighRisk, const QString& TestName,
                         QWidget* owner)
    : TOrvThemeForm(owner), m_modules(modules), m_testId(TestId), m_highRisk(HighRisk), m_testName(TestName)
{
    TdtmVARDO& module = m_modules.vardoModule();
    m_questions = module.tblCFGCTQ;
    setObjectName(QStringLiteral("frmCTQEdit"));
    setWindowTitle(QStringLiteral("Edit Suicide Questions"));
    setModal(true);

    dgrdSuiQuestion = new DbGrid(this);
    dgrdSuiQuestion->setObjectName(QStringLiteral("dgrdSuiQuestion"));
    // Word wrap with rows sized to their contents lets a long question take several lines instead
    // of widening its column.
    dgrdSuiQuestion->setWordWrap(true);
    dgrdSuiQuestion->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    dgrdSuiQuestion->horizontalHeader()->setStretchLastSection(true);

    auto* numberLabel = new QLabel(QStringLiteral("QUESTION NUMBER :"), this);
    lblQuestNum = new QLabel(this);
    lblQuestNum->setObjectName(QStringLiteral("lblQuestNum"));
    lblQuestNum->setFrameShape(QFrame::Panel);
    lblQuestNum->setFrameShadow(QFrame::Sunken);
    // Wide enough for a four-digit number in the current font plus a little frame margin.
    lblQuestNum->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 8);

    auto* questionLabel = new QLabel(QStringLiteral("QUESTION :"), this);
    dedEdit = new DbEdit(this);
    dedEdit->setObjectName(QStringLiteral("dedEdit"));
    dedEdit->setCharCase(DbEdit::CharCase::Upper);
    dedEdit->setDataSource(module.dsCFGCTQ);
    dedEdit->setDataField(QStringLiteral("QUESTION"));
    questionLabel->setBuddy(dedEdit);

    grpAnswer = new DbRadioGroup(QStringLiteral("ANSWER"), this);
    grpAnswer->setObjectName(QStringLiteral("grpAnswer"));
    grpAnswer->setItems(
        {{QStringLiteral("Yes"), QStringLiteral("True")}, {QStringLiteral("No"), QStringLiteral("False")}});
    grpAnswer->setColumns(2);
    grpAnswer->setDataSource(module.dsCFGCTQ);
    grpAnswer->setDataField(QStringLiteral("ANSWER"));

    grpbxHighRisk = new QGroupBox(QStringLiteral("HIGH RISK ?"), this);
    grpbxHighRisk->setObjectName(QStringLiteral("grpbxHighRisk"));
    dbgbxHighRiskQuestion = new DbCheckBox(QStringLiteral("Yes"), grpbxHighRisk);
    dbgbxHighRiskQuestion->setObjectName(QStringLiteral("dbgbxHighRiskQuestion"));
    dbgbxHighRiskQuestion->setValues(QStringLiteral("True"), QStringLiteral("False"));
    dbgbxHighRiskQuestion->setToolTip(
        QStringLiteral("Answer To The Question Can Qualify The Inmate As Suicidal"));
    dbgbxHighRiskQuestion->setDataSource(module.dsCFGCTQ);
    dbgbxHighRiskQuestion->setDataField(QStringLiteral("HIGHRISK"));
    (new QVBoxLayout(grpbxHighRisk))->addWidget(dbgbxHighRiskQuestion);

    grpPts = new QGroupBox(QStringLiteral("POINT VALUE"), this);
    grpPts->setObjectName(QStringLiteral("grpPts"));
    edPoints = new DbEdit(grpPts);
    edPoints->setObjectName(QStringLiteral("edPoints"));
    edPoints->setMaxChars(6);
    edPoints->setDataSource(module.dsCFGCTQ);
    edPoints->setDataField(QStringLiteral("LOWPOINTS"));
    setWidthInChars(edPoints, 6, 12);
    (new QVBoxLayout(grpPts))->addWidget(edPoints);

    lblRange = new QLabel(QStringLiteral("TEMPLATE POINT RANGE: FROM LOW"), this);
    lblRangeTo = new QLabel(QStringLiteral("TO"), this);
    // The range edits bind to dsCFGSUICTEST, not the question source: typing in them edits the
    // template list's current row, which leave later writes back with updateRecord.
    auto rangeEdit = [&](const char* name, const char* field) {
        auto* e = new DbEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxChars(5);
        e->setDataSource(module.dsCFGSUICTEST);
        e->setDataField(QString::fromLatin1(field));
        setWidthInChars(e, 5, 12);
        return e;
    };
    DBEditModLow = rangeEdit("DBEditModLow", "LOW_RANGE");
    DBEditModHigh = rangeEdit("DBEditModHigh", "HIGH_RANGE");

    auto button = [&](QPushButton*& b, const char* name, const char* caption, void (TfrmCTQEdit::*slot)()) {
        b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
    };
    button(bbAdd, "bbAdd", "&Add", &TfrmCTQEdit::bbAddClick);
    button(bbDelete, "bbDelete", "&Delete", &TfrmCTQEdit::bbDeleteClick);
    button(bbEdit, "bbEdit", "&Edit", &TfrmCTQEdit::bbEditClick);
    button(bbSaveSoFar, "bbSaveSoFar", "&Save So Far", &TfrmCTQEdit::bbSaveSoFarClick);
    button(bbRefresh, "bbRefresh", "&Refresh", &TfrmCTQEdit::bbRefreshClick);
    button(bbClose, "bbClose", "&Close", &TfrmCTQEdit::bbCloseClick);

    auto* fields = new QGridLayout;
    fields->addWidget(numberLabel, 0, 0);
    fields->addWidget(lblQuestNum, 0, 1, Qt::AlignLeft);
    fields->addWidget(questionLabel, 1, 0);
    fields->addWidget(dedEdit, 1, 1, 1, 5);
    fields->setColumnStretch(5, 1);
    auto* groups = new QHBoxLayout;
    groups->addWidget(grpAnswer);
    groups->addWidget(grpbxHighRisk);
    groups->addWidget(grpPts);
    groups->addSpacing(12);
    groups->addWidget(lblRange);
    groups->addWidget(DBEditModLow);
    groups->addWidget(lblRangeTo);
    groups->addWidget(DBEditModHigh);
    groups->addStretch();
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {bbAdd, bbDelete, bbEdit, bbSaveSoFar, bbRefresh})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(bbClose);
    auto* main = new QVBoxLayout(this);
    main->addWidget(dgrdSuiQuestion, 1);
    main->addLayout(fields);
    main->addLayout(groups);
    main->addLayout(buttons);

    // The questions of this template, and the grid's columns and the caption by its type.
    const bool read = runGuarded([&] { OpenWithParams(m_questions, QStringLiteral("TestId"), m_testId); });
    // A failed open that still left the query active is closed, so Add, Edit, Delete and Refresh,
    // which all check active(), then do nothing.
    if (!read && m_questions->active()) runGuarded([&] { m_questions->close(); });
    if (m_highRisk) {
        dgrdSuiQuestion->setColumns(
            {DbGridColumn::text(QStringLiteral("QUESTION"), kQuestionWidth, QStringLiteral("Question")),
             DbGridColumn::checkBox(QStringLiteral("ANSWER"), 5, QStringLiteral("Answer"))
                 .inGroup(QStringLiteral("Trigger")),
             DbGridColumn::checkBox(QStringLiteral("HIGHRISK"), 15, QStringLiteral("High Risk"))
                 .inGroup(QStringLiteral("Trigger"))});
        setWindowTitle(QStringLiteral("Edit Questions of Test  [") + m_testName +
                       QStringLiteral("] | Type [ HIGH RISK ]"));
    } else {
        dgrdSuiQuestion->setColumns(
            {DbGridColumn::text(QStringLiteral("QUESTION"), kQuestionWidth, QStringLiteral("Question")),
             DbGridColumn::checkBox(QStringLiteral("ANSWER"), 5, QStringLiteral("Answer")),
             DbGridColumn::text(QStringLiteral("LOWPOINTS"), 4, QStringLiteral("Points"))});
        setWindowTitle(QStringLiteral("Edit Questions of Test [") + m_testName +
                       QStringLiteral("] | Type [ POINTS ]"));
    }
    dgrdSuiQuestion->setDataSource(module.dsCFGCTQ);
    grpbxHighRisk->setVisible(m_highRisk);
    for (QWidget* w :
         std::initializer_list<QWidget*>{grpPts, lblRange, lblRangeTo, DBEditModLow, DBEditModHigh})
        w->setVisible(!m_highRisk);
    // The number label follows row moves and dataset resets, such as the refresh after a delete.
    connect(m_questions, &DataSet::currentRowChanged, this, [this] { showQuestionNumber(); });
    connect(m_questions, &DataSet::reset, this, [this] { showQuestionNumber(); });
    connect(dgrdSuiQuestion, &DbGrid::insertPressed, this, &TfrmCTQEdit::bbAddClick);
    connect(dgrdSuiQuestion, &DbGrid::deletePressed, this, &TfrmCTQEdit::bbDeleteClick);
    showQuestionNumber();
    // Also gives dedEdit its info background from the first show.
    setEditing(false);
    // Keeps any width above 760 that the layout has already given the window.
    resize(qMax(width(), 760), 440);
    AfterConstruction();
}

TfrmCTQEdit::~TfrmCTQEdit()
{
    // Covers a window destroyed without done; m_left turns the second call into a no-op.
    leave();
}

void TfrmCTQEdit::showEvent(QShowEvent* event)
{
    // The question column is wide: the window grows so the trigger or points columns show
    // beside it, in the font the window took after it was made.
    dgrdSuiQuestion->setMinimumWidth(dgrdSuiQuestion->widthForAllColumns() + 4);
    TOrvThemeForm::showEvent(event);
    dgrdSuiQuestion->setFocus();
}

// The position of the current row in the grid, not its key.
void TfrmCTQEdit::showQuestionNumber()
{
    // Worked case: the third row shows 3; a closed query or a row of -1 clears the label.
    const int row = m_questions && m_questions->active() ? m_questions->currentRow() : -1;
    lblQuestNum->setText(row < 0 ? QString() : QString::number(row + 1));
}

void TfrmCTQEdit::setEditing(bool on)
{
    dedEdit->setEnabled(on);
    // White while the question is typed, the info background otherwise.
    QPalette p = dedEdit->palette();
    p.setColor(QPalette::Base, on ? QColor(Qt::white) : palette().color(QPalette::ToolTipBase));
    dedEdit->setPalette(p);
    grpAnswer->setEnabled(on);
    // Only the group of this template's type can be enabled; the other stays disabled while
    // editing as well as hidden.
    grpbxHighRisk->setEnabled(on && m_highRisk);
    grpPts->setEnabled(on && !m_highRisk);
}

void TfrmCTQEdit::bbAddClick()
{
    // A query that failed to open at construction makes Add do nothing, without a message.
    if (!m_questions->active()) return;
    const bool added = runGuarded([&] {
        m_questions->checkBrowseMode();
        m_questions->append();
        // MODULE_NUM takes m_testId, the value the query was opened with as TestId, tying the new
        // question to this template.
        m_questions->fieldByName(QStringLiteral("MODULE_NUM"))->setValue(m_testId);
        m_questions->fieldByName(QStringLiteral("ACTIVE"))->setValue(true);
    });
    // A failed append leaves the controls disabled.
    if (!added) return;
    setEditing(true);
    dedEdit->setFocus();
}

void TfrmCTQEdit::bbEditClick()
{
    if (!m_questions->active() || m_questions->isEmpty()) {
        MessageService::instance().information(QStringLiteral("No Record To Edit"));
        return;
    }
    if (!runGuarded([&] {
            // A row already in insert or edit is kept as it is rather than restarted.
            if (!editing(m_questions)) m_questions->edit();
        }))
        return;
    setEditing(true);
    dedEdit->setFocus();
}

void TfrmCTQEdit::bbSaveSoFarClick()
{
    // Only a pending row is posted; a refused post keeps the controls enabled so the entry can be
    // corrected.
    if (editing(m_questions) && !postPendingRecord(m_questions)) return;
    setEditing(false);
    dedEdit->clear();
    bbAdd->setFocus();
}

void TfrmCTQEdit::bbDeleteClick()
{
    // A pending question is posted before the delete so the delete acts on a stored row; a refused
    // post stops the delete.
    if (editing(m_questions) && !postPendingRecord(m_questions)) return;
    setEditing(false);
    if (!m_questions->active() || m_questions->isEmpty()) {
        MessageService::instance().information(QStringLiteral("There are no records available to delete."));
        return;
    }
    if (!MessageService::instance().confirm(QStringLiteral("Are you sure you want to delete this record?")))
        return;
    runGuarded([&] {
        m_questions->deleteRecord();
        // The query is read again so the grid and the question numbers match the stored rows.
        m_questions->refresh();
    });
}

void TfrmCTQEdit::bbRefreshClick()
{
    if (m_questions->active()) runGuarded([&] { RefreshKeepingPosition(m_questions); });
}

void TfrmCTQEdit::bbCloseClick()
{
    // reject reaches done, which runs leave.
    reject();
}

void TfrmCTQEdit::done(int result)
{
    // leave runs before the base done, so the template row is updated and the query closed
    // whatever the result code.
    leave();
    TOrvThemeForm::done(result);
}

void TfrmCTQEdit::leave()
{
    // Both done and the destructor call this; the flag makes only the first call act.
    if (m_left) return;
    m_left = true;
    // A range typed into the template's edits goes into the template row, which the
    // template list stores.
    DataSet* tests = m_modules.vardoModule().tblCFGSUICTEST;
    // The template row is only updated here, not posted; the list window's done posts it through
    // postPendingRecord.
    if (editing(tests)) runGuarded([&] { tests->updateRecord(); });
    // An unsaved question is discarded, not posted, whichever way the window closes.
    if (editing(m_questions)) runGuarded([&] { m_questions->cancel(); });
    // Closing frees tblCFGCTQ for the list window's Delete, which opens it again with its own
    // TestId.
    if (m_questions->active()) runGuarded([&] { m_questions->close(); });
}

void ShowSuicideTestQuestions(const EditorContext& modules, int TestId, bool HighRisk,
                              const QString& TestName, QWidget* owner)
{
    // The unique_ptr frees the window after exec returns.
    std::unique_ptr<TfrmCTQEdit> window;
    // If construction fails, nothing is shown and make_unique frees whatever was allocated.
    if (!runGuarded(
            [&] { window = std::make_unique<TfrmCTQEdit>(modules, TestId, HighRisk, TestName, owner); }))
        return;
    window->exec();
}
