/*
 * Edits the skills list in one editable grid column over the data module's skills dataset, which
 * the window opens on show and closes when destroyed. While the window exists its own BeforePost
 * check is put in front of whatever handler the dataset already had, and the destructor puts the
 * old handler back. A state-change connection keeps the add button off while a row is in edit or
 * insert. Closing over a pending row asks whether to store it, and the window stays open when the
 * post fails.
 */
#include "editors/fmInmateSkills.h"

#include "app/dmVARDO.h"
#include "foundation/KvDBLib.h"
#include "foundation/KvMSAccess.h"
#include "foundation/KvSQLDatabase.h"
#include "platform/DataSource.h"
#include "platform/MessageService.h"
#include "platform/RunGuarded.h"
#include "widgets/DbControls.h"
#include "widgets/DbGrid.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
bool editing(const DataSet* ds)
{
    // True only for a row being edited or inserted; a null dataset counts as not editing.
    return ds && (ds->state() == DataSetState::Edit || ds->state() == DataSetState::Insert);
}
} // namespace

TfrmInmateSkills::TfrmInmateSkills(const EditorContext& modules, QWidget* owner)
    : TOrvThemeForm(owner), m_modules(modules)
{
    TdtmVARDO& module = m_modules.vardoModule();
    m_skills = module.qryCfgProgramAvailableSkills;
    setObjectName(QStringLiteral("frmInmateSkills"));
    setWindowTitle(QStringLiteral("Inmate Skills"));
    setModal(true);

    dbgrdInmateSkills = new DbGrid(this);
    dbgrdInmateSkills->setObjectName(QStringLiteral("dbgrdInmateSkills"));
    dbgrdInmateSkills->setColumns(
        {DbGridColumn::text(QStringLiteral("AvailableSkills"), 40, QStringLiteral("Available Skills"))});
    dbgrdInmateSkills->setDataSource(module.dtsCfgProgramAvailableSkills);
    dbgrdInmateSkills->setEditable(true);
    dbgrdInmateSkills->horizontalHeader()->setStretchLastSection(true);

    auto button = [&](QPushButton*& b, const char* name, const char* caption,
                      void (TfrmInmateSkills::*slot)()) {
        b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
    };
    button(btnAdd, "btnAdd", "&Add A New Record", &TfrmInmateSkills::btnAddClick);
    button(btnDelete, "btnDelete", "&Delete Selected Record", &TfrmInmateSkills::btnDeleteClick);
    button(btnClose, "btnClose", "&Close", &TfrmInmateSkills::btnCloseClick);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btnAdd, btnDelete, btnClose})
        buttons->addWidget(b);
    auto* main = new QVBoxLayout(this);
    main->addWidget(dbgrdInmateSkills, 1);
    main->addLayout(buttons);

    // The window's rules, on the data module's dataset while the window exists.
    m_savedBeforePost = m_skills->event(DataSetEvent::BeforePost);
    // A handler left behind by a window already gone runs only what it had replaced.
    m_skills->setEvent(DataSetEvent::BeforePost,
                       [window = QPointer<TfrmInmateSkills>(this), saved = m_savedBeforePost](DataSet* ds) {
                           // The QPointer turns null once the window is destroyed, so a stale
                           // handler never calls into a deleted window.
                           if (window) window->beforePost(ds);
                           if (saved) saved(ds);
                       });
    m_stateConnection =
        connect(m_skills, &DataSet::stateChanged, this, [this] { btnAdd->setEnabled(!editing(m_skills)); });
    // At least 420 pixels wide; the 24 leaves room for the grid's frame and row marker.
    resize(qMax(dbgrdInmateSkills->widthForAllColumns() + 24, 420), 360);
    AfterConstruction();
}

TfrmInmateSkills::~TfrmInmateSkills()
{
    // Undone before the dataset is touched again, so the cancel and close below do not run the
    // lambda on a window being destroyed.
    disconnect(m_stateConnection);
    m_skills->setEvent(DataSetEvent::BeforePost, m_savedBeforePost);
    // Each dataset call is guarded, so a failing cancel still lets the close run.
    if (editing(m_skills)) runGuarded([&] { m_skills->cancel(); });
    runGuarded([&] { m_skills->close(); });
}

void TfrmInmateSkills::showEvent(QShowEvent* event)
{
    TOrvThemeForm::showEvent(event);
    // Opened only when not already active, so showing the window again keeps the current row.
    if (!m_skills->active()) runGuarded([&] { m_skills->open(); });
}

// A blank skill or one another row already has is refused with the reason; the row itself
// is left out of the comparison, so a skill stored again unchanged passes.
void TfrmInmateSkills::beforePost(DataSet* ds)
{
    // The text is trimmed, so a skill of only blanks counts as blank.
    const QString skill = ds->fieldByName(QStringLiteral("AvailableSkills"))->asString().trimmed();
    if (skill.isEmpty()) {
        MessageService::instance().warning(BlankSkill);
        Abort();
    }
    // Both sides are compared upper-cased and the stored side right-trimmed, so " welding " typed
    // here matches a stored "WELDING  ". The row's own UniqueKey is excluded, and the text is
    // bound as a parameter.
    const QVariant others = ExecuteScalar(
        m_modules.vardoModule().dbJail,
        QStringLiteral("SELECT COUNT(*) FROM JAIL.dbo.CfgProgramAvailableSkills (READUNCOMMITTED)\n"
                       "WHERE UPPER(RTRIM(AvailableSkills)) = UPPER(:skillToAdd) AND UniqueKey <> :RowKey"),
        {skill, ds->fieldByName(QStringLiteral("UniqueKey"))->asString()}, 1);
    if (others.toInt() > 0) {
        MessageService::instance().warning(DuplicateSkill);
        Abort();
    }
}

void TfrmInmateSkills::btnAddClick()
{
    if (!m_skills->active()) return;
    // runGuarded reports success, so focus moves to the grid only when the append worked.
    if (runGuarded([&] {
            // Settles any row still in edit before a new one is appended.
            m_skills->checkBrowseMode();
            m_skills->append();
        }))
        dbgrdInmateSkills->setFocus();
}

void TfrmInmateSkills::btnDeleteClick()
{
    // Nothing happens on a closed or empty list.
    if (!m_skills->active() || m_skills->isEmpty()) return;
    runGuarded([&] { m_skills->deleteRecord(); });
}

void TfrmInmateSkills::btnCloseClick()
{
    reject();
}

void TfrmInmateSkills::done(int result)
{
    if (editing(m_skills)) {
        // A value still in the grid's open cell editor is written to the row first, so the
        // question covers it.
        dbgrdInmateSkills->commitOpenEditor();
        if (MessageService::instance().confirm(
                QStringLiteral("Would you like to save your changes before exiting?"))) {
            // The base done is skipped, so the window neither closes nor loses the row.
            if (!postPendingRecord(m_skills)) return; // refused: the window stays with the row
        } else {
            runGuarded([&] { m_skills->cancel(); });
        }
    }
    TOrvThemeForm::done(result);
}
