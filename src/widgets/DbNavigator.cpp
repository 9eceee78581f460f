/*
 * Builds a bar of tool buttons, one per Button value, and keeps each enabled only while its action
 * can run on the dataset reached through the data source. setDataSource connects to the source
 * and, through bindDataSet, to its current dataset; every signal from either side re-runs
 * updateButtons. canRun decides each button from the dataset's state, row position and read-only
 * flag. A click calls doAction, which checks canRun again, lets beforeAction veto, confirms a
 * delete, then runs the dataset call under runGuarded and refreshes the buttons.
 */
#include "widgets/DbNavigator.h"

#include "platform/DataSet.h"
#include "platform/DataSource.h"
#include "platform/MessageService.h"
#include "platform/RunGuarded.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace {

// Static text for one button: object name, caption and tool-tip hint.
struct ButtonText
{
    const char* name;
    const char* text;
    const char* hint;
};
// Indexed by the Button enum, so its entries must stay in the enum's order.
constexpr ButtonText kButtons[DbNavigator::ButtonCount] = {
    {"btnFirst", "|<", "First record"},
    {"btnPrior", "<", "Prior record"},
    {"btnNext", ">", "Next record"},
    {"btnLast", ">|", "Last record"},
    {"btnInsert", "Insert", "Insert new record"},
    {"btnDelete", "Delete", "Delete current record"},
    {"btnEdit", "Edit", "Edit current record"},
    {"btnPost", "Post", "Post changes of current record"},
    {"btnCancel", "Cancel", "Cancel changes made to current record"},
    {"btnRefresh", "Refresh", "Refresh the contents of the dataset"},
};

// True while the record is being edited or inserted; a null dataset counts as not editing.
bool editing(const DataSet* ds)
{
    return ds && (ds->state() == DataSetState::Edit || ds->state() == DataSetState::Insert);
}

} // namespace

DbNavigator::DbNavigator(QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    for (int i = 0; i < ButtonCount; ++i) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(kButtons[i].name));
        b->setText(QString::fromLatin1(kButtons[i].text));
        b->setToolTip(hint(Button(i)));
        b->setAutoRaise(false);
        // All buttons get the same minimum width, the width of "Refresh" plus 12 pixels, so short
        // captions like "<" do not make narrow buttons.
        b->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("Refresh")) + 12);
        connect(b, &QToolButton::clicked, this, [this, i] { doAction(Button(i)); });
        row->addWidget(b);
        m_buttons[i] = b;
    }
    row->addStretch();
    // No data source is set yet, so this disables every button.
    updateButtons();
}

DbNavigator::~DbNavigator()
{
    for (const auto& c : m_connections)
        disconnect(c);
    for (const auto& c : m_dataSetConnections)
        disconnect(c);
}

QString DbNavigator::hint(Button which)
{
    return QString::fromLatin1(kButtons[which].hint);
}

// Buttons left out of the list are hidden but still exist, and updateButtons still sets their
// enabled state.
void DbNavigator::setButtons(const QList<Button>& buttons)
{
    auto* row = static_cast<QHBoxLayout*>(layout());
    for (QToolButton* b : m_buttons) {
        row->removeWidget(b);
        b->hide();
    }
    int at = 0;
    for (Button which : buttons) {
        // Inserting at a running position keeps the listed buttons in the given order, ahead of
        // the stretch added by the constructor.
        row->insertWidget(at++, m_buttons[which]);
        m_buttons[which]->show();
    }
}

void DbNavigator::setDeleteWhileEditing(bool on)
{
    m_deleteWhileEditing = on;
    updateButtons();
}

DataSet* DbNavigator::dataSet() const
{
    return m_source ? m_source->dataSet() : nullptr;
}

void DbNavigator::setDataSource(DataSource* source)
{
    for (const auto& c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_source = source;
    if (source) {
        // When the source is destroyed, m_source becomes null, so this updateButtons call disables
        // every button.
        m_connections << connect(source, &DataSource::dataSetChanged, this, [this] { bindDataSet(); })
                      << connect(source, &DataSource::stateChanged, this, [this] { updateButtons(); })
                      << connect(source, &DataSource::dataChanged, this, [this] { updateButtons(); })
                      << connect(source, &QObject::destroyed, this, [this] { updateButtons(); });
    }
    // Rebinds even when the source is null, so the old dataset's connections are dropped.
    bindDataSet();
}

void DbNavigator::bindDataSet()
{
    for (const auto& c : m_dataSetConnections)
        disconnect(c);
    m_dataSetConnections.clear();
    if (DataSet* ds = dataSet()) {
        // Rows come and go without the current record's state changing (a delete, a re-read).
        m_dataSetConnections << connect(ds, &DataSet::reset, this, [this] { updateButtons(); })
                             << connect(ds, &DataSet::rowsInserted, this, [this] { updateButtons(); })
                             << connect(ds, &DataSet::rowsRemoved, this, [this] { updateButtons(); })
                             << connect(ds, &DataSet::currentRowChanged, this, [this] { updateButtons(); });
    }
    updateButtons();
}

bool DbNavigator::canRun(Button which) const
{
    const DataSet* ds = dataSet();
    // A non-null dataset implies m_source is set, so its enabled() call is reached only with a
    // live source.
    if (!ds || !ds->active() || !m_source->enabled()) return false;
    const bool changeable = !ds->readOnly();
    const bool empty = ds->isEmpty();
    const bool browsing = ds->state() == DataSetState::Browse;
    switch (which) {
    case First:
    case Prior:
        return !empty && ds->currentRow() > 0;
    case Next:
    case Last:
        // Example: with 5 rows read and row 4 current, 4 < 4 fails, so Next and Last stay enabled
        // only while the dataset can still fetch more rows.
        return !empty && (ds->currentRow() < ds->rowCount() - 1 || ds->canFetchMore());
    case Insert:
        return changeable;
    case Delete:
        return changeable && !empty && (m_deleteWhileEditing || !editing(ds));
    case Edit:
        return changeable && !empty && browsing;
    case Post:
    case Cancel:
        return editing(ds);
    case Refresh:
        return browsing;
    case ButtonCount:
        break;
    }
    return false;
}

void DbNavigator::updateButtons()
{
    for (int i = 0; i < ButtonCount; ++i)
        m_buttons[i]->setEnabled(canRun(Button(i)));
}

bool DbNavigator::doAction(Button which)
{
    // Checked again here because doAction can be called directly, not only from an enabled button.
    if (!canRun(which)) return false;
    if (beforeAction && !beforeAction(which)) return false;
    DataSet* ds = dataSet();
    if (which == Delete && m_confirmDelete && !MessageService::instance().confirm(DeleteQuestion))
        return false;
    // An action that fails makes runGuarded return false, which doAction returns.
    const bool done = runGuarded([&] {
        switch (which) {
        case First:
        case Prior:
        case Next:
        case Last:
            // Called before each move, inside the guard, so an error it raises is shown and the
            // move does not happen.
            ds->checkBrowseMode();
            if (which == First) ds->first();
            if (which == Prior) ds->prior();
            if (which == Next) ds->next();
            if (which == Last) ds->last();
            break;
        case Insert:
            ds->insert();
            break;
        case Delete:
            ds->deleteRecord();
            break;
        case Edit:
            // Edit goes through the data source, unlike the other actions, which call the dataset
            // directly.
            m_source->edit();
            break;
        case Post:
            ds->post();
            break;
        case Cancel:
            ds->cancel();
            break;
        case Refresh:
            ds->refresh();
            break;
        case ButtonCount:
            break;
        }
    });
    // Runs after a failed action too, since the dataset's state may still have changed.
    updateButtons();
    return done;
}
