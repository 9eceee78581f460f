/*
 * Lists the schedule subject types of a jail scheduler data module that the window creates on
 * first show or activation and owns. SetState switches between browsing the grid and adding or
 * editing one subject in the line edit, enabling the matching buttons. Add appends a row to the
 * list query. View/Edit instead loads the chosen row by UNIQUEKEY into the module's generic query.
 * Save posts whichever row is open and refreshes the list; Delete runs the delete SQL by key after
 * a confirmation. CloseModule, reached from done() and the destructor, cancels any pending row,
 * closes both queries and deletes the module.
 */
#include "operations/fmEventSubject.h"

#include "app/dmVARDO.h"
#include "foundation/KvConfigInfo.h"
#include "foundation/KvMSAccess.h"
#include "foundation/KvUniqueID.h"
#include "operations/dmJAILScheduler.h"
#include "platform/DataSet.h"
#include "platform/Field.h"
#include "platform/MessageService.h"
#include "session/dmAccess.h"
#include "widgets/DbGrid.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The wait cursor for the life of an operation.
class WaitCursor
{
public:
    // Sets the wait cursor on construction and restores it on destruction, so it is restored on
    // every return path and on exceptions.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

TfrmEventSubject::TfrmEventSubject(const EditorContext& modules, QWidget* AOwner)
    : TOrvThemeForm(AOwner, Qt::Dialog), m_modules(modules)
{
    m_modules.vardoModule();
    setObjectName(QStringLiteral("frmEventSubject"));
    setWindowTitle(QStringLiteral("Event Subject"));
    rzdbSubject = new DbGrid(this);
    rzdbSubject->setObjectName(QStringLiteral("rzdbSubject"));
    rzdbSubject->setSelectionBehavior(QAbstractItemView::SelectRows);
    rzdbSubject->setColumns(
        {DbGridColumn::text(QStringLiteral("SUBJECT_TYPE"), 30, QStringLiteral("SUBJECT"))});
    // Activating a row opens it for editing, as View/Edit does.
    connect(rzdbSubject, &DbGrid::rowActivated, this, [this] { actViewEditExecute(); });
    lblSubject = new QLabel(this);
    lblSubject->setObjectName(QStringLiteral("lblSubject"));
    edSubject = new QLineEdit(this);
    edSubject->setObjectName(QStringLiteral("edSubject"));
    // The subject entered is limited to 30 characters.
    edSubject->setMaxLength(30);
    lblSubject->setBuddy(edSubject);

    auto button = [this](QPushButton*& b, const char* name, const char* caption) {
        b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
    };
    button(btnAdd, "btnAdd", "&Add");
    button(btnViewEdit, "btnViewEdit", "&View/Edit");
    button(btnDelete, "btnDelete", "&Delete");
    button(btnSaveSoFar, "btnSaveSoFar", "&Save So Far");
    button(btnSaveAndExit, "btnSaveAndExit", "Save And E&xit");
    button(btnClose, "btnClose", "&Close");
    connect(btnAdd, &QPushButton::clicked, this, &TfrmEventSubject::actAddExecute);
    connect(btnViewEdit, &QPushButton::clicked, this, &TfrmEventSubject::actViewEditExecute);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmEventSubject::actDeleteExecute);
    connect(btnSaveSoFar, &QPushButton::clicked, this, &TfrmEventSubject::actSaveSoFarExecute);
    connect(btnSaveAndExit, &QPushButton::clicked, this, &TfrmEventSubject::actSaveAndExitExecute);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    auto* subject = new QHBoxLayout;
    subject->addWidget(lblSubject);
    subject->addWidget(edSubject, 1);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {btnAdd, btnViewEdit, btnDelete, btnSaveSoFar, btnSaveAndExit})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(btnClose);
    auto* left = new QVBoxLayout;
    left->addWidget(rzdbSubject, 1);
    left->addLayout(subject);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);
    // The label is as wide as its longer caption, so the box does not move between them.
    lblSubject->setMinimumWidth(lblSubject->fontMetrics().horizontalAdvance(QStringLiteral("Add Subject:_")));
    // Starts in browse mode: list buttons and grid enabled, save buttons disabled, subject box
    // hidden.
    SetState(State::Browse);
    AfterConstruction();
    // Measured in the window's own font, known only now.
    rzdbSubject->setMinimumWidth(rzdbSubject->widthForAllColumns());
}

TfrmEventSubject::~TfrmEventSubject()
{
    // Safe to reach after done(), since CloseModule returns at once when no module is held.
    CloseModule();
}

bool TfrmEventSubject::event(QEvent* event)
{
    // Runs on every show and activation, but Activate returns at once once a module exists.
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::Show) Activate();
    return TOrvThemeForm::event(event);
}

void TfrmEventSubject::Activate()
{
    // If the module's constructor throws, m_module stays null and the next activation tries again.
    // If only opening the list fails, the module is kept and the list is not opened again.
    if (m_module) return;
    try {
        TdtmVARDO& vardo = m_modules.vardoModule();
        m_module =
            new TdtmJailScheduler(this, vardo.KvConfigInfo ? vardo.KvConfigInfo->KorvelIni() : QString());
        m_module->qryCFGScheduleType->open();
        rzdbSubject->setDataSource(m_module->dtsqryCFGScheduleType);
    } catch (const std::exception& error) {
        ReportHandledError(error, QStringLiteral("TfrmEventSubject.FormActivate"));
    }
}

// Close is enabled in every state; the save buttons and the subject box are active only while
// adding or editing; the label's caption names which of the two.
void TfrmEventSubject::SetState(State state)
{
    m_state = state;
    const bool browse = state == State::Browse;
    btnAdd->setEnabled(browse);
    btnViewEdit->setEnabled(browse);
    btnDelete->setEnabled(browse);
    btnClose->setEnabled(true);
    btnSaveSoFar->setEnabled(!browse);
    btnSaveAndExit->setEnabled(!browse);
    rzdbSubject->setEnabled(browse);
    lblSubject->setVisible(!browse);
    edSubject->setVisible(!browse);
    if (state == State::Adding) lblSubject->setText(QStringLiteral("Add Subject:"));
    if (state == State::Editing) lblSubject->setText(QStringLiteral("Edit Subject:"));
}

void TfrmEventSubject::actAddExecute()
{
    // Does nothing before the module exists or while the list query is closed.
    if (!m_module || !m_module->qryCFGScheduleType->active()) return;
    try {
        // The state is set before the append, so on failure it is put back to Browse.
        SetState(State::Adding);
        m_module->qryCFGScheduleType->append();
        edSubject->clear();
        edSubject->setFocus();
    } catch (const std::exception& error) {
        SetState(State::Browse);
        ReportHandledError(error, QStringLiteral("TfrmEventSubject.actAddExecute"));
    }
}

void TfrmEventSubject::actViewEditExecute()
{
    if (!m_module || !m_module->qryCFGScheduleType->active() || m_module->qryCFGScheduleType->isEmpty())
        return;
    try {
        SetState(State::Editing);
        // Editing goes through the generic query, loaded by the current row's key. The list row is
        // not touched until the list is refreshed after saving.
        const QString key =
            m_module->qryCFGScheduleType->fieldByName(QStringLiteral("UNIQUEKEY"))->asString();
        DataSet* q = m_module->qryGenericCFG;
        q->close();
        q->setSql(TdtmJailScheduler::SelectSubjectSql);
        q->setParamValue(QStringLiteral("SubjectKey"), key);
        q->open();
        q->edit();
        edSubject->setText(q->fieldByName(QStringLiteral("SUBJECT_TYPE"))->asString());
        edSubject->setFocus();
    } catch (const std::exception& error) {
        // On failure the generic query is closed and browsing resumes, so no half-opened edit
        // remains.
        TKvDataModule::CloseQuietly(m_module->qryGenericCFG);
        SetState(State::Browse);
        ReportHandledError(error, QStringLiteral("TfrmEventSubject.actViewEditExecute"));
    }
}

bool TfrmEventSubject::Save()
{
    // With nothing being added or edited there is nothing to save, and true is returned. Otherwise
    // it returns true only when a row was posted; a blank subject or an error gives false.
    if (m_state == State::Browse || !m_module) return true;
    WaitCursor wait;
    const State state = m_state;
    DataSet* list = m_module->qryCFGScheduleType;
    // Adding writes the row appended to the list; editing writes the row held in the generic
    // query.
    DataSet* row = state == State::Adding ? list : static_cast<DataSet*>(m_module->qryGenericCFG);
    bool saved = false;
    try {
        const QString subject = edSubject->text();
        // An empty subject drops the add or edit instead of keeping it open. Only an empty string
        // counts: a subject of spaces is stored.
        if (subject.isEmpty()) {
            MessageService::instance().information(BlankSubjectText);
            row->cancel();
        } else {
            // New rows get their key here; an edited row keeps the key it was loaded by.
            if (state == State::Adding)
                row->fieldByName(QStringLiteral("UNIQUEKEY"))->setAsString(CreateUniqueKey());
            row->fieldByName(QStringLiteral("SUBJECT_TYPE"))->setAsString(subject);
            row->post();
            saved = true;
        }
        // The generic query is closed after an edit, and the list is refreshed in both cases so
        // the grid shows what was stored.
        if (state == State::Editing) row->close();
        list->refresh();
    } catch (const std::exception& error) {
        // The row is not kept half-made: the list shows what the database holds.
        try {
            if (row->state() == DataSetState::Edit || row->state() == DataSetState::Insert) row->cancel();
        } catch (...) {
        }
        if (state == State::Editing) TKvDataModule::CloseQuietly(row);
        SetState(State::Browse);
        ReportHandledError(error, QStringLiteral("TfrmEventSubject.actSaveExecute"));
        return false;
    }
    SetState(State::Browse);
    return saved;
}

void TfrmEventSubject::actSaveSoFarExecute()
{
    Save();
}

void TfrmEventSubject::actSaveAndExitExecute()
{
    // Closes the window whatever Save returned; a blank subject has already been dropped and an
    // error already reported.
    Save();
    accept();
}

void TfrmEventSubject::actDeleteExecute()
{
    if (!m_module || !m_module->qryCFGScheduleType->active()) return;
    DataSet* list = m_module->qryCFGScheduleType;
    // These four are disabled for the length of the delete. Restore enables them again and pops
    // one cursor when the function leaves, on any path.
    const QList<QPushButton*> held = {btnAdd, btnViewEdit, btnDelete, btnClose};
    for (QPushButton* b : held)
        b->setEnabled(false);
    // The buttons and the cursor come back whatever the delete meets.
    struct Restore
    {
        QList<QPushButton*> buttons;
        ~Restore()
        {
            for (QPushButton* b : buttons)
                b->setEnabled(true);
            QApplication::restoreOverrideCursor();
        }
    } restore{held};
    // Pushed after Restore is built, so Restore's pop removes it.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // An empty list leaves at once; Restore still brings the buttons and cursor back.
        if (list->isEmpty()) return;
        const QString subject = list->fieldByName(QStringLiteral("SUBJECT_TYPE"))->asString();
        const QString key = list->fieldByName(QStringLiteral("UNIQUEKEY"))->asString();
        // The arrow cursor is pushed over the wait cursor for the question and popped after it,
        // leaving the wait cursor for Restore to remove.
        QApplication::setOverrideCursor(Qt::ArrowCursor);
        const bool yes = MessageService::instance().confirm(QStringLiteral("You are about to delete: ") +
                                                            subject + QStringLiteral(".  Are you sure?"));
        QApplication::restoreOverrideCursor();
        if (!yes) return;
        DataSet* q = m_module->qryGenericCFG;
        q->close();
        // The row is deleted through the generic query by key, then the list is re-read so the
        // grid drops it.
        q->setSql(TdtmJailScheduler::DeleteSubjectSql);
        q->setParamValue(QStringLiteral("SubjectKey"), key);
        q->execSql();
        list->refresh();
    } catch (const std::exception& error) {
        ReportHandledError(error, QStringLiteral("TfrmEventSubject.actDeleteExecute"));
    }
}

void TfrmEventSubject::CloseModule() noexcept
{
    // Returns at once when no module is held, so a second call (done() and then the destructor)
    // does nothing.
    if (!m_module) return;
    // The grid is detached first so it does not read from queries that are being closed.
    rzdbSubject->setDataSource(nullptr);
    try {
        DataSet* list = m_module->qryCFGScheduleType;
        if (list->state() == DataSetState::Insert || list->state() == DataSetState::Edit) list->cancel();
    } catch (...) {
    }
    TKvDataModule::CloseQuietly(m_module->qryGenericCFG);
    TKvDataModule::CloseQuietly(m_module->qryCFGScheduleType);
    delete m_module;
    // Cleared so that a later show or activation creates a fresh module.
    m_module = nullptr;
}

void TfrmEventSubject::done(int result)
{
    // The module is closed on every close, whether OK, Close or reject.
    CloseModule();
    TOrvThemeForm::done(result);
}
