/*
 * Runs the shared list window of a code table from its CodeTableDescription: a search line, a
 * DbGrid over the description's data source, and Add, View/Edit, Delete and Close buttons, with
 * the description's extra buttons placed before Close. The description's open rule decides whether
 * the dataset is opened on construction or on first show, and whether leave() closes it again.
 * While the window is open it may replace three things on the shared dataset: the BeforePost
 * handler, the record filter and the order. leave(), run once from done() or the destructor, puts
 * each of them back. Add and View/Edit open the description's own edit window or a
 * RecordViewDialog.
 */
#include "editors/fmCodeTableList.h"

#include "app/dmVARDO.h"
#include "platform/DataSource.h"
#include "platform/DsTable.h"
#include "platform/KvExceptions.h"
#include "platform/MessageService.h"
#include "widgets/ColourList.h"
#include "widgets/DbControls.h"
#include "widgets/DbGrid.h"
#include "widgets/RecordViewDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <memory>

namespace {

bool inEditOrInsert(const DataSet* ds)
{
    return ds && (ds->state() == DataSetState::Edit || ds->state() == DataSetState::Insert);
}

void showMessage(MsgKind kind, const QString& text)
{
    // Any kind other than Warning or Error is shown as information.
    MessageService& ms = MessageService::instance();
    switch (kind) {
    case MsgKind::Warning:
        ms.warning(text);
        break;
    case MsgKind::Error:
        ms.error(text);
        break;
    default:
        ms.information(text);
        break;
    }
}

// The order of a dataset as its own statement or order field list gives it.
QString currentOrder(DataSet* ds)
{
    // A TableDataSet keeps its order as order fields, other datasets as ORDER BY text; reorder
    // sets it back through the matching setter.
    if (auto* t = qobject_cast<TableDataSet*>(ds)) return t->orderFields();
    return ds->orderBy();
}

} // namespace

TfrmCodeTableList::TfrmCodeTableList(const CodeTableDescription& description, const EditorContext& modules,
                                     QWidget* owner)
    : TOrvThemeForm(owner), m_d(description), m_modules(modules)
{
    TdtmVARDO& module = m_modules.vardoModule();
    m_dataSet = m_d.dataSet(module);
    m_source = m_d.dataSource(module);

    setObjectName(m_d.windowClass.mid(1)); // "frmCFGJUDGE"
    setWindowTitle(m_d.caption);
    setModal(true);

    auto* outer = new QVBoxLayout(this);
    auto* searchRow = new QHBoxLayout;
    auto* searchLabel = new QLabel(QStringLiteral("&Search:"), this);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("edtSearch"));
    m_search->setClearButtonEnabled(true);
    m_search->setPlaceholderText(QStringLiteral("Type to narrow the list"));
    searchLabel->setBuddy(m_search);
    searchRow->addWidget(searchLabel);
    searchRow->addWidget(m_search, 1);
    outer->addLayout(searchRow);

    m_grid = new DbGrid(this);
    m_grid->setObjectName(QStringLiteral("grdList"));
    m_grid->setColumns(m_d.columns);
    m_grid->setDataSource(m_source);
    m_grid->setEditable(m_d.gridEditable);
    m_grid->horizontalHeader()->setSectionsClickable(true);
    m_grid->horizontalHeader()->setSortIndicatorShown(false);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    outer->addWidget(m_grid, 1);

    auto* buttons = new QHBoxLayout;
    const std::pair<const char*, const char*> captions[] = {{"btnAdd", "&Add A New Record"},
                                                            {"btnViewEdit", "&View/Edit Selected Record"},
                                                            {"btnDelete", "&Delete Selected Record"},
                                                            {"btnClose", "&Close"}};
    QList<QPushButton*> made;
    // Caption overrides are matched by object name; the loop does not stop at a match, so the last
    // entry for a name wins.
    auto addButton = [&](const QString& name, QString caption) {
        for (const auto& [overridden, text] : m_d.buttonCaptions)
            if (overridden == name) caption = text;
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    // Extra buttons go in just before Close, so Close stays last. made holds only the four
    // standard buttons, in order, which the indices 0 to 3 below rely on.
    for (auto [name, caption] : captions) {
        if (QLatin1String(name) == QLatin1String("btnClose")) {
            for (const CodeTableButton& extra : m_d.extraButtons) {
                QPushButton* b = addButton(extra.objectName, extra.caption);
                // The description's callback is copied into the connection; an empty one makes the
                // button do nothing.
                connect(b, &QPushButton::clicked, this, [this, click = extra.click] {
                    if (click) click(*this);
                });
            }
        }
        made << addButton(QString::fromLatin1(name), QString::fromLatin1(caption));
    }
    outer->addLayout(buttons);
    connect(made[0], &QPushButton::clicked, this, &TfrmCodeTableList::btnAddClick);
    connect(made[1], &QPushButton::clicked, this, &TfrmCodeTableList::btnViewEditClick);
    connect(made[2], &QPushButton::clicked, this, &TfrmCodeTableList::btnDeleteClick);
    connect(made[3], &QPushButton::clicked, this, &TfrmCodeTableList::btnCloseClick);

    // Double-clicking a row opens it only when the description asks for that.
    if (m_d.gridDoubleClick)
        connect(m_grid, &DbGrid::rowActivated, this, [this](int) { btnViewEditClick(); });
    // Enter on a row does what View/Edit does, unless it ends an edit made in the grid
    // itself (the grid posts that row).
    connect(m_grid, &DbGrid::enterPressed, this, [this] {
        if (m_d.gridEnterViews && !inEditOrInsert(m_dataSet)) btnViewEditClick();
    });
    connect(m_search, &QLineEdit::textChanged, this, &TfrmCodeTableList::applySearch);
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        // The header section is mapped through the shown columns; a section outside them is
        // ignored.
        if (section >= 0 && section < m_grid->gridModel()->shownColumnCount())
            sortByColumn(m_grid->gridModel()->shownColumn(section).fieldName);
    });

    fitToColumns();
    // The width comes from fitToColumns; the starting height is fixed at 420.
    resize(width(), 420);

    // The OnCreate rules open the dataset here; the OnShow rules leave the opening to showEvent.
    if (m_dataSet && (m_d.openRule == CodeTableOpenRule::OnCreateWhenClosedKeepOpen ||
                      m_d.openRule == CodeTableOpenRule::OnCreateWhenClosedCloseOnLeave)) {
        if (!m_dataSet->active()) runGuarded([&] { m_dataSet->open(); });
    }
    installPostCheck();
    AfterConstruction();
}

// The description's check runs before the data module's own rules for as long as the
// window is open; leave() puts the data module's handler back.
void TfrmCodeTableList::installPostCheck()
{
    // Nothing is installed without both a check and a dataset; the saved handler may be empty.
    if (!m_d.postCheck || !m_dataSet) return;
    m_savedBeforePost = m_dataSet->event(DataSetEvent::BeforePost);
    m_postCheckInstalled = true;
    // A handler left behind by a window already gone runs only what it had replaced.
    m_dataSet->setEvent(DataSetEvent::BeforePost,
                        [window = QPointer<TfrmCodeTableList>(this), saved = m_savedBeforePost](DataSet* ds) {
                            // An error of the check itself leaves this handler and refuses the post.
                            if (window) {
                                // A refusal is shown before Abort(), and Abort() is what refuses
                                // the post.
                                if (const auto refusal = window->m_d.postCheck(ds, window->m_modules)) {
                                    showMessage(refusal->kind, refusal->text);
                                    Abort();
                                }
                            }
                            // With no refusal, the handler that was replaced still runs, as it
                            // does after the window is gone.
                            if (saved) saved(ds);
                        });
}

bool TfrmCodeTableList::refused(const CodeTableRowCheck& check)
{
    // An empty check never refuses.
    if (!check) return false;
    std::optional<CodeTableRefusal> refusal;
    // A check that cannot run refuses.
    if (!runGuarded([&] { refusal = check(m_dataSet, m_modules); })) return true;
    if (!refusal) return false;
    // A refusal is shown in its own message kind before the caller stops.
    showMessage(refusal->kind, refusal->text);
    return true;
}

TfrmCodeTableList::~TfrmCodeTableList()
{
    // The dataset is put back even when the window is destroyed without done(); m_left makes a
    // second call do nothing.
    leave();
}

QPushButton* TfrmCodeTableList::button(const QString& objectName) const
{
    return findChild<QPushButton*>(objectName);
}

void TfrmCodeTableList::showEvent(QShowEvent* event)
{
    TOrvThemeForm::showEvent(event);
    // m_shown limits the rest to the first show.
    if (m_shown || !m_dataSet) return;
    m_shown = true;
    fitToColumns(); // in the font the window took after it was made
    m_grid->setFocus();
    // OnShow also moves to the first row; OnShowWhenClosedKeepOpen only opens a closed dataset and
    // leaves the row where it is.
    if (m_d.openRule == CodeTableOpenRule::OnShow) {
        runGuarded([&] {
            if (!m_dataSet->active()) m_dataSet->open();
            m_dataSet->first();
        });
    } else if (m_d.openRule == CodeTableOpenRule::OnShowWhenClosedKeepOpen) {
        if (!m_dataSet->active()) runGuarded([&] { m_dataSet->open(); });
    }
}

// The grid's columns decide the window's width: every column shows whole up to a bound
// only the widest lists reach.
void TfrmCodeTableList::fitToColumns()
{
    const QMargins margins = layout()->contentsMargins();
    const int width = margins.left() + margins.right() + m_grid->widthForAllColumns();
    // With margins of 9 and 9 and columns of 400, the width is 418, which is raised to 520;
    // columns of 1500 give 1100.
    resize(qBound(520, width, 1100), height());
}

bool TfrmCodeTableList::emptyListStops(const EmptyListMessage& message)
{
    // Stops the caller only when the message has a check and the dataset is empty.
    if (!message.check || !m_dataSet || !m_dataSet->isEmpty()) return false;
    // An Ok message goes through the plain helper; any other button goes to the service's show
    // with that button passed as both button arguments.
    if (message.button == MsgButton::Ok)
        showMessage(message.kind, message.text);
    else
        MessageService::instance().show(message.kind, message.text, message.button, message.button);
    return true;
}

void TfrmCodeTableList::openEditor()
{
    runGuarded([&] {
        // A description with its own edit window uses it; everything else is edited in a
        // RecordViewDialog built from the description's fields and settings.
        if (m_d.usesEditWindow()) {
            // Freed when it closes; nothing else refers to it.
            std::unique_ptr<QDialog> window(m_d.editWindow(m_d, m_modules, this));
            window->exec();
            return;
        }
        RecordViewDialog dlg(m_source, m_d.fieldsFor(m_modules), this);
        dlg.setObjectName(QStringLiteral("dlgRecordView"));
        dlg.setCaption(m_d.editCaption);
        dlg.setNavigatorVisible(m_d.navigator);
        dlg.setConfirmCancel(m_d.confirmCancel);
        dlg.setStayOnTop(m_d.stayOnTop);
        if (m_d.labelsBelow) dlg.setLabelPosition(RecordViewDialog::LabelPosition::Below);
        dlg.exec();
    });
}

void TfrmCodeTableList::btnAddClick()
{
    if (!m_dataSet) return;
    // The defaults are set before newRowValues runs, so it sees them and can override them.
    const bool added = runGuarded([&] {
        m_dataSet->append(); // the data module's insert rule gives the row its key
        for (const auto& [field, value] : m_d.newRowDefaults)
            m_dataSet->fieldByName(field)->setValue(value);
        if (m_d.newRowValues) m_d.newRowValues(m_dataSet, m_modules);
    });
    if (!added) {
        // A failed append or failed defaults leave no half-made row behind.
        if (inEditOrInsert(m_dataSet)) runGuarded([&] { m_dataSet->cancel(); });
        return;
    }
    openEditor();
    // A row the editor left pending is dropped when the description says so.
    if (m_d.cancelPendingAfterAdd && inEditOrInsert(m_dataSet)) runGuarded([&] { m_dataSet->cancel(); });
    if (m_d.refreshAfterAdd) refreshList();
    m_grid->setFocus();
}

void TfrmCodeTableList::btnViewEditClick()
{
    if (!m_dataSet || emptyListStops(m_d.emptyOnView)) return;
    // A row that cannot be put into edit stops View/Edit before the editor opens.
    if (m_d.editBeforeView && !runGuarded([&] { m_dataSet->edit(); })) return;
    openEditor();
    if (m_d.refreshAfterEdit) refreshList();
}

void TfrmCodeTableList::btnDeleteClick()
{
    if (!m_dataSet || emptyListStops(m_d.emptyOnDelete)) return;
    if (!m_d.protectedField.isEmpty()) {
        const Field* f = m_dataSet->findField(m_d.protectedField);
        // The value is trimmed and upper-cased before the lookup, so "abc " compares as "ABC"; the
        // protected values must be upper case to match.
        const QString value = f ? f->asString().trimmed().toUpper() : QString();
        if (m_d.protectedValues.contains(value)) {
            MessageService::instance().warning(CodeTableRequiredBySystemText);
            return;
        }
    }
    if (refused(m_d.deleteGuard)) {
        m_grid->setFocus();
        return;
    }
    // The question is built from the current row. The description's deleteRow, when set, replaces
    // deleteRecord.
    if (MessageService::instance().confirm(m_d.deleteQuestion(m_dataSet)))
        runGuarded([&] {
            if (m_d.deleteRow)
                m_d.deleteRow(m_dataSet, m_modules);
            else
                m_dataSet->deleteRecord();
        });
    // The refresh runs whether or not the user agreed to the delete.
    if (m_d.refreshAfterDelete)
        refreshList();
    else
        m_grid->setFocus();
}

void TfrmCodeTableList::btnCloseClick()
{
    reject();
}

void TfrmCodeTableList::done(int result)
{
    // A change typed into an editable grid is saved or dropped as the user says, never
    // silently; Cancel keeps the window open.
    if (!m_left && !m_grid->askToSavePendingEdit()) return;
    leave();
    TOrvThemeForm::done(result);
}

void TfrmCodeTableList::refreshList()
{
    // A closed dataset is not opened by a refresh.
    if (!m_dataSet || !m_dataSet->active()) return;
    reorder(false, QString()); // a re-read that keeps the current row
}

// Re-reads the dataset (in a new order when one is given) and moves back to the row
// that was current.
void TfrmCodeTableList::reorder(bool changeOrder, const QString& orderBy)
{
    runGuarded([&] {
        // Any pending edit is ended before the read, as checkBrowseMode does.
        if (m_dataSet->active()) m_dataSet->checkBrowseMode();
        const QStringList keys = m_dataSet->keyFields();
        Field* keyField = keys.isEmpty() ? nullptr : m_dataSet->findField(keys.first());
        // Only the first key field is remembered; with no key fields or an empty dataset, no row
        // is sought afterwards.
        const QVariant key = keyField && !m_dataSet->isEmpty() ? keyField->value() : QVariant();
        const bool wasActive = m_dataSet->active();
        if (changeOrder) {
            if (auto* t = qobject_cast<TableDataSet*>(m_dataSet))
                t->setOrderFields(orderBy);
            else
                m_dataSet->setOrderBy(orderBy);
        }
        // A closed dataset only takes the new order and stays closed.
        if (!wasActive) return;
        if (m_dataSet->active())
            m_dataSet->refresh();
        else
            m_dataSet->open();
        // A key no longer present leaves the cursor where the re-read put it.
        if (key.isValid() && !key.isNull()) m_dataSet->locate(keys.first(), key);
    });
}

void TfrmCodeTableList::sortByColumn(const QString& fieldName)
{
    if (!m_dataSet) return;
    // Only a column of the description names the order: nothing typed reaches the statement.
    int shown = -1;
    QString field;
    for (int c = 0; c < m_grid->gridModel()->shownColumnCount(); ++c) {
        const QString name = m_grid->gridModel()->shownColumn(c).fieldName;
        // The column is matched without regard to case, and its name is used as the column spells
        // it.
        if (name.compare(fieldName, Qt::CaseInsensitive) == 0) {
            shown = c;
            field = name;
            break;
        }
    }
    if (shown < 0) return;
    // The order in force before the first sort is saved once; leave() puts it back.
    if (m_sortField.isEmpty()) m_originalOrder = currentOrder(m_dataSet);
    // Clicking the same column again reverses the order; a new column starts ascending. Clicking
    // NAME gives "NAME", NAME again gives "NAME DESC", then CODE gives "CODE".
    m_sortDescending = m_sortField == field ? !m_sortDescending : false;
    m_sortField = field;
    reorder(true, field + (m_sortDescending ? QStringLiteral(" DESC") : QString()));
    m_grid->horizontalHeader()->setSortIndicatorShown(true);
    m_grid->horizontalHeader()->setSortIndicator(shown,
                                                 m_sortDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

bool TfrmCodeTableList::acceptsRow(DataSet* ds) const
{
    for (const DbGridColumn& c : m_d.columns) {
        // Check-box columns never match the search.
        if (c.display == DbGridColumn::Display::CheckBox) continue;
        const Field* f = ds->findField(c.fieldName);
        if (!f) continue;
        QString shown = f->displayText();
        // Colour columns are matched by the colour's name rather than the stored value.
        if (c.display == DbGridColumn::Display::Colour) shown = ColourList::displayName(shown);
        // A row is kept when any column's shown text contains the search text, in any case.
        if (shown.contains(m_searchText, Qt::CaseInsensitive)) return true;
    }
    return false;
}

void TfrmCodeTableList::applySearch(const QString& text)
{
    if (!m_dataSet) return;
    m_searchText = text.trimmed();
    runGuarded([&] {
        if (m_searchText.isEmpty()) {
            // Clearing an already empty search does nothing.
            if (!m_searching) return;
            m_searching = false;
            m_dataSet->onFilterRecord = m_savedFilterRecord;
            if (m_savedFiltered)
                m_dataSet->setFilter(m_dataSet->filter()); // the dataset's own filter alone again
            else
                m_dataSet->setFiltered(false);
            return;
        }
        if (!m_searching) {
            m_searching = true;
            // The first non-empty search saves the dataset's own filter handler and filtered flag;
            // the new handler keeps rows that pass both.
            m_savedFilterRecord = m_dataSet->onFilterRecord;
            m_savedFiltered = m_dataSet->filtered();
            m_dataSet->onFilterRecord = [this](DataSet* ds) {
                return (!m_savedFilterRecord || m_savedFilterRecord(ds)) && acceptsRow(ds);
            };
        }
        // Each change of text re-applies the filter, so the view follows every keystroke.
        if (m_dataSet->filtered())
            m_dataSet->setFilter(m_dataSet->filter()); // the filter's text changed: rebuild the view
        else
            m_dataSet->setFiltered(true);
    });
}

void TfrmCodeTableList::leave()
{
    // Runs at most once. It restores in a fixed order: the post handler, then cancelling a pending
    // row, closing by the open rule, the filter, and last the order.
    if (m_left || !m_dataSet) return;
    m_left = true;
    if (m_postCheckInstalled) {
        m_postCheckInstalled = false;
        m_dataSet->setEvent(DataSetEvent::BeforePost, m_savedBeforePost);
    }
    // Only these two open rules close the dataset when the window is left.
    const bool closing = m_d.openRule == CodeTableOpenRule::OnShow ||
                         m_d.openRule == CodeTableOpenRule::OnCreateWhenClosedCloseOnLeave;
    if (inEditOrInsert(m_dataSet)) runGuarded([&] { m_dataSet->cancel(); });
    if (closing) runGuarded([&] { m_dataSet->close(); });
    if (m_searching) {
        m_searching = false;
        m_dataSet->onFilterRecord = m_savedFilterRecord;
        runGuarded([&] { m_dataSet->setFiltered(m_savedFiltered); });
    }
    if (!m_sortField.isEmpty()) {
        m_sortField.clear();
        // After the dataset has been closed, reorder only sets the saved order back and leaves the
        // dataset closed.
        reorder(true, m_originalOrder);
    }
}
