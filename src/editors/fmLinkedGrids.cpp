/*
 * Builds a window from a LinkedGridsDescription: a chain of levels, each shown as a read-only grid
 * or a lookup combo, where each level after the first follows the current row of the level before
 * it. A level follows through the dataset's master fields, through a query parameter (close, set,
 * reopen) or through a client-side filter. The Add, View/Edit and Delete buttons act on the active
 * grid level and take their captions from it, and rows are edited in a RecordViewDialog. The
 * datasets are opened on the first show, and leave closes them from the last level back and
 * restores the filters and sort orders the window changed.
 */
#include "editors/fmLinkedGrids.h"

#include "app/dmVARDO.h"
#include "platform/DataSource.h"
#include "platform/DsTable.h"
#include "platform/KvExceptions.h"
#include "platform/MessageService.h"
#include "widgets/DbControls.h"
#include "widgets/DbGrid.h"
#include "widgets/RecordViewDialog.h"

#include <QBoxLayout>
#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>

namespace {

bool inEditOrInsert(const DataSet* ds)
{
    // A null dataset counts as not editing, so callers need no separate null check.
    return ds && (ds->state() == DataSetState::Edit || ds->state() == DataSetState::Insert);
}

bool emptyListStops(const EmptyListMessage& message, DataSet* ds)
{
    // Stops only when the description asks for the check and the dataset is missing, closed or has
    // no rows; the message goes out as a warning or as information.
    if (!message.check || !ds || (ds->active() && !ds->isEmpty())) return false;
    MessageService& ms = MessageService::instance();
    if (message.kind == MsgKind::Warning)
        ms.warning(message.text);
    else
        ms.information(message.text);
    return true;
}

QVariant keyOf(DataSet* ds, const QString& fields)
{
    // From "ProgramId;Seq" only "ProgramId" is used.
    const QString field = fields.section(QLatin1Char(';'), 0, 0).trimmed(); // the first of a list
    // A null result means there is no current row; callers treat it as "no parent chosen".
    if (!ds || !ds->active() || ds->isEmpty()) return {};
    const Field* f = ds->findField(field);
    return f ? f->value() : QVariant();
}

} // namespace

TfrmLinkedGrids::TfrmLinkedGrids(const LinkedGridsDescription& description, const EditorContext& modules,
                                 QWidget* owner)
    : TOrvThemeForm(owner), m_d(description), m_modules(modules), m_vardo(modules.vardoModule())
{
    // The first character of the description's window class name is dropped for the object name.
    setObjectName(m_d.windowClass.mid(1));
    setWindowTitle(m_d.caption);
    setModal(true);

    auto* outer = new QVBoxLayout(this);
    auto* body = new QHBoxLayout; // the grids, and the button column when there is one
    outer->addLayout(body, 1);
    QBoxLayout* grids = nullptr;
    QSplitter* splitter = nullptr;
    if (m_d.splitters) {
        splitter = new QSplitter(m_d.orientation, this);
        splitter->setObjectName(QStringLiteral("splGrids"));
        splitter->setChildrenCollapsible(false);
        // Once the user drags a handle, resizes no longer share the width out again (see
        // eventFilter).
        connect(splitter, &QSplitter::splitterMoved, this, [this] { m_splitByUser = true; });
        splitter->installEventFilter(this); // its width is shared out again as it changes
        body->addWidget(splitter, 1);
    } else {
        grids = new QBoxLayout(m_d.orientation == Qt::Horizontal ? QBoxLayout::LeftToRight
                                                                 : QBoxLayout::TopToBottom);
        body->addLayout(grids, 1);
    }
    const auto addToGrids = [&](QWidget* w) {
        if (splitter)
            splitter->addWidget(w);
        else
            grids->addWidget(w, 1);
    };
    // -1 until the first grid level is met, so the first grid, not a lookup level, starts as
    // active.
    m_active = -1;
    for (int i = 0; i < m_d.levels.size(); ++i) {
        const LinkedGridLevel& l = m_d.levels.at(i);
        Level level;
        level.dataSet = l.dataSet(m_vardo);
        level.source = l.dataSource(m_vardo);
        if (l.lookupList) {
            auto* row = new QHBoxLayout;
            auto* label = new QLabel(l.listLabel, this);
            level.list = new DbLookupCombo(this);
            level.list->setObjectName(QStringLiteral("cbo") + l.name);
            level.list->setListSource(level.source);
            level.list->setListField(l.listField);
            level.list->setKeyField(l.listKeyField);
            setWidthInChars(level.list, l.listWidth, 40, false);
            label->setBuddy(level.list);
            row->addWidget(label);
            row->addWidget(level.list);
            row->addStretch(1);
            outer->addLayout(row);
            // Picking an entry moves that level's dataset and refreshes the next level
            // (pickFromList).
            connect(level.list, &QComboBox::activated, this, [this, i](int) { pickFromList(i); });
        } else {
            level.grid = new DbGrid(this);
            level.grid->setObjectName(QStringLiteral("grd") + l.name);
            level.grid->setColumns(l.columns);
            level.grid->setDataSource(level.source);
            level.grid->setEditable(false);
            level.grid->horizontalHeader()->setStretchLastSection(true);
            level.grid->installEventFilter(this);
            if (!l.title.isEmpty()) {
                auto* box = new QGroupBox(l.title, this);
                box->setObjectName(QStringLiteral("grp") + l.name);
                auto* inBox = new QVBoxLayout(box);
                inBox->addWidget(level.grid);
                addToGrids(box);
            } else {
                addToGrids(level.grid);
            }
            connect(level.grid, &DbGrid::rowActivated, this, [this, i](int) {
                setActiveLevel(i);
                btnViewEditClick();
            });
            connect(level.grid, &DbGrid::enterPressed, this, [this, i] {
                setActiveLevel(i);
                btnViewEditClick();
            });
            connect(level.grid, &DbGrid::characterTyped, this, [this, i](QChar ch) {
                // Only the description's add and delete keys act; any other character is left to
                // the grid.
                if (ch.isNull() || (ch != m_d.addKey && ch != m_d.deleteKey)) return;
                setActiveLevel(i);
                if (ch == m_d.addKey)
                    btnAddClick();
                else
                    btnDeleteClick();
            });
            if (m_active < 0) m_active = i;
        }
        if (l.link == LinkedGridLink::MasterFields && i > 0 && level.dataSet) {
            // m_levels holds every earlier level by now, since levels are pushed in order.
            DataSource* master = m_levels[size_t(i - 1)].source;
            runGuarded([&] {
                level.dataSet->setMasterSource(master);
                level.dataSet->setMasterFields(l.parentKeyField);
                level.dataSet->setDetailFields(l.linkField);
            });
        }
        m_levels.push_back(level);
    }
    // A detail follows its parent's current row.
    for (int i = 1; i < int(m_levels.size()); ++i) {
        DataSet* parent = m_levels[size_t(i - 1)].dataSet;
        const LinkedGridLink link = m_d.levels.at(i).link;
        // MasterFields details are driven by the dataset link itself, and None levels do not
        // follow, so only QueryParam and LocalFilter levels get this connection.
        if (!parent || link == LinkedGridLink::None || link == LinkedGridLink::MasterFields) continue;
        connect(parent, &DataSet::currentRowChanged, this, [this, i](int) {
            // Skipped before the first show and after leave, so datasets are not reopened while
            // the window is being built or torn down.
            if (m_shown && !m_left) followParent(i);
        });
    }

    auto* buttons = new QBoxLayout(m_d.buttonLayout == Qt::Horizontal ? QBoxLayout::LeftToRight
                                                                      : QBoxLayout::TopToBottom);
    const std::pair<const char*, void (TfrmLinkedGrids::*)()> made[] = {
        {"btnAdd", &TfrmLinkedGrids::btnAddClick},
        {"btnViewEdit", &TfrmLinkedGrids::btnViewEditClick},
        {"btnDelete", &TfrmLinkedGrids::btnDeleteClick},
        {"btnClose", &TfrmLinkedGrids::btnCloseClick}};
    for (auto [name, slot] : made) {
        auto* b = new QPushButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        connect(b, &QPushButton::clicked, this, slot);
    }
    // The other three captions come from the active level in setActiveLevel.
    button(QStringLiteral("btnClose"))->setText(QStringLiteral("&Close"));
    QLabel* note = nullptr;
    if (!m_d.note.isEmpty()) {
        note = new QLabel(m_d.note, this);
        note->setObjectName(QStringLiteral("lblNote"));
        note->setWordWrap(true);
        note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    if (m_d.buttonLayout == Qt::Horizontal) {
        outer->addLayout(buttons);
        if (note) outer->addWidget(note);
    } else {
        auto* column = new QWidget(this);
        column->setObjectName(QStringLiteral("pnlButtons"));
        auto* inColumn = new QVBoxLayout(column);
        inColumn->setContentsMargins(0, 0, 0, 0);
        inColumn->addLayout(buttons);
        if (note) {
            note->setParent(column);
            inColumn->addWidget(note);
        }
        inColumn->addStretch(1);
        // As wide as the widest caption any level gives the buttons, and no wider.
        int widest = 0;
        const QFontMetrics fm = fontMetrics();
        // The widest caption of every level is taken, with the mnemonic '&' removed, so the column
        // need not resize when the active level changes.
        for (const LinkedGridLevel& l : m_d.levels)
            for (const QString& c : {l.addCaption, l.viewCaption, l.deleteCaption})
                widest = qMax(widest, fm.horizontalAdvance(QString(c).remove(QLatin1Char('&'))));
        // Six average character widths are added as room around the text.
        column->setFixedWidth(widest + 6 * fm.averageCharWidth());
        body->addWidget(column);
    }
    // With no grid level at all, level 0 is used.
    if (m_active < 0) m_active = 0;
    setActiveLevel(m_active);
    fitGrids();
    resize(sizeHint().width(), 420);
    AfterConstruction();
}

TfrmLinkedGrids::~TfrmLinkedGrids()
{
    leave();
}

QPushButton* TfrmLinkedGrids::button(const QString& objectName) const
{
    return findChild<QPushButton*>(objectName);
}

void TfrmLinkedGrids::setActiveLevel(int level)
{
    // Out-of-range levels and lookup-list levels are ignored, so the buttons always show a grid
    // level's captions.
    if (level < 0 || level >= int(m_levels.size()) || !m_d.levels.at(level).isGrid()) return;
    m_active = level;
    const LinkedGridLevel& l = desc(level);
    button(QStringLiteral("btnAdd"))->setText(l.addCaption);
    button(QStringLiteral("btnViewEdit"))->setText(l.viewCaption);
    button(QStringLiteral("btnDelete"))->setText(l.deleteCaption);
}

bool TfrmLinkedGrids::eventFilter(QObject* watched, QEvent* event)
{
    // Refits on splitter resizes only after the first show and only until the user has moved a
    // handle.
    if (event->type() == QEvent::Resize && watched->objectName() == QLatin1String("splGrids") && m_shown &&
        !m_splitByUser)
        fitGrids();
    if (event->type() == QEvent::FocusIn) {
        // A grid taking focus becomes the active level, so the buttons and their captions follow
        // the focus.
        for (int i = 0; i < int(m_levels.size()); ++i)
            if (m_levels[size_t(i)].grid == watched) setActiveLevel(i);
    }
    return TOrvThemeForm::eventFilter(watched, event);
}

void TfrmLinkedGrids::showEvent(QShowEvent* event)
{
    TOrvThemeForm::showEvent(event);
    // Datasets are opened and the grids fitted only on the first show.
    if (m_shown) return;
    m_shown = true;
    fitGrids(); // in the font the window took after it was made
    resize(qMax(width(), sizeHint().width()), height());

    runGuarded([&] {
        for (int i = 0; i < int(m_levels.size()); ++i) {
            Level& level = m_levels[size_t(i)];
            const LinkedGridLevel& l = desc(i);
            if (!level.dataSet) continue;
            // A QueryParam level is opened by followParent with the parent's key rather than
            // opened plainly.
            if (l.link == LinkedGridLink::QueryParam) {
                followParent(i);
                continue;
            }
            if (!level.dataSet->active()) {
                auto* table = qobject_cast<TableDataSet*>(level.dataSet);
                if (table && !l.orderFields.isEmpty()) {
                    // The table's own order is saved so leave can restore it.
                    level.savedOrder = table->orderFields();
                    level.orderChanged = true;
                    table->setOrderFields(l.orderFields);
                }
                level.dataSet->open();
                level.dataSet->first();
            } else if (l.link == LinkedGridLink::None && !l.lookupList) {
                level.dataSet->first();
            }
            // The filter is applied after opening, once the parent's current row is known.
            if (l.link == LinkedGridLink::LocalFilter) followParent(i);
            if (level.list) syncList(i);
        }
    });
    if (m_levels[size_t(m_active)].grid) m_levels[size_t(m_active)].grid->setFocus();
}

// Every grid is wide enough to show all its columns whole. Between splitters the grids
// share the window's width in that proportion instead, and scroll what they cannot show.
void TfrmLinkedGrids::fitGrids()
{
    auto* splitter = findChild<QSplitter*>(QStringLiteral("splGrids"));
    QList<int> widths;
    for (Level& level : m_levels) {
        if (!level.grid) continue;
        const int all = level.grid->widthForAllColumns();
        // Without a splitter a grid may never shrink below all its columns; between splitters it
        // may go down to 12 characters, or to all its columns if narrower, and scrolls.
        level.grid->setMinimumWidth(splitter ? qMin(all, level.grid->charsToPixels(12)) : all);
        widths << all;
    }
    if (!splitter) return;
    // What the splitter has is shared out: a grid that needs less than an equal share gets
    // what it needs, the others share the rest equally.
    if (splitter->width() > 0 && isVisible()) {
        // The handles' widths are taken out first; three grids with 5-pixel handles lose 10
        // pixels.
        const int handles = splitter->handleWidth() * (splitter->count() - 1);
        int left = splitter->width() - handles;
        QList<int> given(widths.size(), -1);
        // Repeats while a pass settles some grid. Example: 590 pixels left and widths 100, 400 and
        // 300 give an equal share of 196, so the 100 grid gets its 100 and 490 remain; on the next
        // pass the share is 245, neither 400 nor 300 fits, and both get 245 below.
        for (bool settled = true; settled;) {
            settled = false;
            const int open = int(given.count(-1));
            if (open == 0) break;
            for (int i = 0; i < widths.size(); ++i)
                if (given[i] < 0 && widths[i] <= left / open) {
                    given[i] = widths[i];
                    left -= widths[i];
                    settled = true;
                }
        }
        const int open = int(given.count(-1));
        for (int& g : given)
            if (g < 0) g = left / qMax(1, open);
        widths = given;
    }
    // Without width or visibility the grids' full widths are asked for unchanged.
    splitter->setSizes(widths);
}

void TfrmLinkedGrids::followParent(int level)
{
    if (level <= 0 || level >= int(m_levels.size())) return;
    const LinkedGridLevel& l = desc(level);
    Level& me = m_levels[size_t(level)];
    const Level& parent = m_levels[size_t(level - 1)];
    // Levels that do not follow, and MasterFields levels handled by the dataset link, are left
    // alone.
    if (!me.dataSet || l.link == LinkedGridLink::None || l.link == LinkedGridLink::MasterFields) return;
    QVariant key;
    // When the parent is a lookup list with nothing picked, the key stays null, so the detail
    // shows no rows.
    if (!parent.list || parent.list->currentIndex() >= 0) key = keyOf(parent.dataSet, l.parentKeyField);
    runGuarded([&] {
        // A pending detail row is dropped before the detail moves to a new parent.
        if (inEditOrInsert(me.dataSet)) me.dataSet->cancel();
        if (l.link == LinkedGridLink::LocalFilter) {
            // The key is compared in the client: nothing of it reaches a statement.
            FilterCondition c;
            c.fieldName = l.linkField;
            c.value = key;
            if (key.isNull()) {
                // No parent row: no row belongs to it (every row has its key).
                const QStringList keys = me.dataSet->keyFields();
                // Filtering the dataset's first key field for null leaves the grid empty; without
                // key fields the link field is used.
                c.fieldName = keys.isEmpty() ? l.linkField : keys.first();
                c.op = FilterCondition::IsNull;
            }
            QList<FilterCondition> conditions{c};
            // The extra link conditions are added only with a parent key, since with none the grid
            // is already empty.
            if (!key.isNull()) {
                for (const auto& [field, parentField] : l.moreLinks) {
                    FilterCondition more;
                    more.fieldName = field;
                    more.value = keyOf(parent.dataSet, parentField);
                    conditions << more;
                }
            }
            me.dataSet->setFilter(conditions);
            if (!me.dataSet->filtered()) me.dataSet->setFiltered(true);
            // Remembered so leave clears this filter.
            me.filterSet = true;
            if (me.dataSet->active()) me.dataSet->first();
        } else {
            // The parameter is set while the dataset is closed, and reopening runs it with the new
            // key.
            me.dataSet->close();
            me.dataSet->setParamValue(l.linkField, key);
            me.dataSet->open();
        }
    });
}

void TfrmLinkedGrids::reloadLevel(int level)
{
    DataSet* ds = m_levels[size_t(level)].dataSet;
    if (!ds || !ds->active()) return;
    runGuarded([&] {
        // Settles any pending row before refreshing.
        ds->checkBrowseMode();
        const QStringList keys = ds->keyFields();
        // The current row's first key field is kept so the refreshed dataset can go back to the
        // same row.
        const QVariant key = keys.isEmpty() ? QVariant() : keyOf(ds, keys.first());
        ds->refresh();
        // With no key, as on an empty list, the refresh leaves the position wherever the dataset
        // puts it.
        if (key.isValid() && !key.isNull()) ds->locate(keys.first(), key);
    });
}

void TfrmLinkedGrids::pickFromList(int level)
{
    Level& me = m_levels[size_t(level)];
    // A null stored value leaves the dataset where it was, but the next level still follows it.
    const QVariant key = me.list->storedValue();
    if (!key.isNull()) runGuarded([&] { me.dataSet->locate(desc(level).listKeyField, key); });
    followParent(level + 1);
}

void TfrmLinkedGrids::syncList(int level)
{
    Level& me = m_levels[size_t(level)];
    const QString key = keyOf(me.dataSet, desc(level).listKeyField).toString().trimmed();
    int found = -1;
    // Keys are compared as trimmed strings; no match or an empty key sets the index to -1 and
    // clears the combo.
    for (int i = 0; i < me.list->count() && found < 0; ++i)
        if (!key.isEmpty() && me.list->itemData(i).toString().trimmed() == key) found = i;
    me.list->setCurrentIndex(found);
}

bool TfrmLinkedGrids::editRow(int level, bool adding)
{
    const LinkedGridLevel& l = desc(level);
    DataSet* ds = m_levels[size_t(level)].dataSet;
    bool accepted = false;
    runGuarded([&] {
        RecordViewDialog dlg(m_levels[size_t(level)].source, l.fields, this);
        dlg.setObjectName(QStringLiteral("dlgRecordView"));
        dlg.setCaption(l.editCaption);
        dlg.setStayOnTop(l.dialogOnTop);
        dlg.setPostOnOk(l.postOnOk);
        // The level's own rule runs on the row before the dialog posts it.
        if (l.beforePost) dlg.setBeforePost([this, &l](DataSet* row) { l.beforePost(m_vardo, row); });
        accepted = dlg.exec() == QDialog::Accepted;
    });
    if (inEditOrInsert(ds)) {
        // OK posts what is still pending once the window accepts it; anything else drops
        // it (the dialog is gone, nobody could finish the row).
        if (accepted) accepted = acceptPendingRow(level, adding) && postPendingRecord(ds);
        if (!accepted) runGuarded([&] { ds->cancel(); });
    }
    // Reloaded only after an accepted edit, keeping the same row current.
    if (accepted && l.reopenAfterEdit) reloadLevel(level);
    return accepted;
}

void TfrmLinkedGrids::btnAddClick()
{
    const int level = m_active;
    const LinkedGridLevel& l = desc(level);
    Level& me = m_levels[size_t(level)];
    if (!me.dataSet) return;
    // A linked detail needs a chosen parent with a non-null key, or the level's message is shown
    // and nothing is added.
    if (level > 0 && l.link != LinkedGridLink::None) {
        const Level& parent = m_levels[size_t(level - 1)];
        const bool chosen = !parent.list || parent.list->currentIndex() >= 0;
        if (!chosen || keyOf(parent.dataSet, l.parentKeyField).isNull()) {
            MessageService::instance().information(l.noParentMessage);
            if (me.grid) me.grid->setFocus();
            return;
        }
        // The detail is first reopened on the current parent key, so the new row lands in the
        // right set.
        if (l.link == LinkedGridLink::QueryParam) followParent(level);
    }
    const bool added = runGuarded([&] {
        if (!me.dataSet->active()) me.dataSet->open();
        me.dataSet->append(); // the data module's insert rule gives the row its key
        if (level > 0) {
            DataSet* parent = m_levels[size_t(level - 1)].dataSet;
            // Values are copied from the parent's current row into the new row as the description
            // maps them.
            for (const auto& [field, parentField] : l.parentDefaults)
                me.dataSet->fieldByName(field)->setValue(parent->fieldByName(parentField)->value());
        }
        for (const auto& [field, value] : l.newRowDefaults)
            me.dataSet->fieldByName(field)->setValue(value);
    });
    if (!added) {
        // When a default or the append fails, any half-made row is cancelled.
        if (inEditOrInsert(me.dataSet)) runGuarded([&] { me.dataSet->cancel(); });
    } else {
        editRow(level, true);
    }
    if (me.grid) me.grid->setFocus();
}

void TfrmLinkedGrids::btnViewEditClick()
{
    const int level = m_active;
    Level& me = m_levels[size_t(level)];
    if (!me.dataSet || emptyListStops(desc(level).emptyOnView, me.dataSet)) return;
    editRow(level, false);
    if (me.grid) me.grid->setFocus();
}

void TfrmLinkedGrids::btnDeleteClick()
{
    const int level = m_active;
    const LinkedGridLevel& l = desc(level);
    Level& me = m_levels[size_t(level)];
    if (!me.dataSet || emptyListStops(l.emptyOnDelete, me.dataSet)) return;
    if (!mayDelete(level)) {
        if (me.grid) me.grid->setFocus();
        return;
    }
    QString warning;
    // When computing the warning fails, the delete stops without asking.
    if (l.deleteWarning && !runGuarded([&] { warning = l.deleteWarning(m_vardo, me.dataSet); })) return;
    MessageService& ms = MessageService::instance();
    // Without a warning the level's plain question is asked; with one, a yes/no warning replaces
    // it.
    if (warning.isEmpty() ? ms.confirm(l.deleteQuestion(me.dataSet)) : ms.warningYesNo(warning)) {
        QString refusal;
        const bool checked = runGuarded([&] {
            if (l.deleteRefusal) refusal = l.deleteRefusal(m_vardo, me.dataSet);
        });
        // A non-empty refusal is only shown and nothing is deleted; when the refusal check itself
        // fails, nothing happens.
        if (checked && !refusal.isEmpty()) {
            MessageService::instance().information(refusal);
        } else if (checked) {
            runGuarded([&] {
                // A level with its own delete routine gets the whole window; otherwise the current
                // row is deleted.
                if (l.deleteRows)
                    l.deleteRows(m_vardo, *this);
                else
                    me.dataSet->deleteRecord();
            });
            if (l.reopenAfterDelete) reloadLevel(level);
        }
    }
    if (me.grid) me.grid->setFocus();
}

bool TfrmLinkedGrids::mayDelete(int)
{
    // Here every delete may go ahead; the level number is not looked at.
    return true;
}

bool TfrmLinkedGrids::acceptPendingRow(int, bool)
{
    // Here every pending row is accepted for posting, whether added or edited.
    return true;
}

void TfrmLinkedGrids::btnCloseClick()
{
    reject();
}

void TfrmLinkedGrids::done(int result)
{
    // Datasets are released before the base closes the window; the destructor's leave then does
    // nothing.
    leave();
    TOrvThemeForm::done(result);
}

void TfrmLinkedGrids::leave()
{
    // Runs once, whether reached from done or from the destructor.
    if (m_left) return;
    m_left = true;
    // From the last level to the first, so each detail is closed before the level it follows.
    for (int i = int(m_levels.size()) - 1; i >= 0; --i) {
        Level& level = m_levels[size_t(i)];
        DataSet* ds = level.dataSet;
        if (!ds) continue;
        runGuarded([&] {
            // Each dataset's steps are guarded on their own, so a failure on one level still lets
            // the others close.
            if (inEditOrInsert(ds)) ds->cancel();
            ds->close();
            if (level.filterSet) {
                level.filterSet = false;
                ds->setFilter({});
                ds->setFiltered(false);
            }
            if (level.orderChanged) {
                level.orderChanged = false;
                if (auto* table = qobject_cast<TableDataSet*>(ds)) table->setOrderFields(level.savedOrder);
            }
        });
    }
}

TfrmLinkedGrids* LinkedGridsDescription::createWindow(const EditorContext& modules, QWidget* owner) const
{
    // The description's window factory is used when it has one, otherwise a plain TfrmLinkedGrids
    // is built.
    return window ? window(*this, modules, owner) : new TfrmLinkedGrids(*this, modules, owner);
}
