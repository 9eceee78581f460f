/*
 * Builds a modal dialog from a search box, a read-only DbGrid over the given data source and
 * OK/Cancel buttons. Edits in the box run search, which locates the first matching record in the
 * data set and makes it current; a filter object forwards the box's navigation keys to the grid.
 * The m_multi flag set by setMultiSelect is read by the row-activation handler, by search and by
 * selectedKeys. Every way of accepting goes through accept, which closes only when selectedKeys,
 * read through keyAt from the key field, is not empty.
 */
#include "widgets/LookupDialog.h"

#include "platform/DataSource.h"
#include "platform/MessageService.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Passes the navigation keys of the search box on to the grid, so the user can move in
// the list without leaving the box.
class SearchKeys : public QObject
{
public:
    // Parented to the search box, so the filter is destroyed with it.
    SearchKeys(QLineEdit* edit, DbGrid* grid) : QObject(edit), m_grid(grid)
    {
        edit->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Only key presses are filtered; every other event reaches the box unchanged.
        if (event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown: {
            // A new event with the same key and modifiers goes to the grid, and returning true
            // keeps the search box from also handling the key.
            QKeyEvent copy(QEvent::KeyPress, key->key(), key->modifiers());
            QCoreApplication::sendEvent(m_grid, &copy);
            return true;
        }
        default:
            return false;
        }
    }

private:
    DbGrid* m_grid;
};

} // namespace

LookupDialog::LookupDialog(DataSource* source, const QList<DbGridColumn>& columns, const QString& searchField,
                           const QString& keyField, QWidget* parent)
    : QDialog(parent), m_source(source), m_searchField(searchField), m_keyField(keyField)
{
    setObjectName(QStringLiteral("LookupDialog"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(true);

    m_searchLabel = new QLabel(QStringLiteral("Search for:"), this);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("edtSearch"));
    m_searchLabel->setBuddy(m_search);
    m_grid = new DbGrid(this);
    m_grid->setObjectName(QStringLiteral("grdLookup"));
    m_grid->setColumns(columns);
    m_grid->setDataSource(source);
    m_grid->setReadOnly(true);
    // Not kept in a variable: the search box owns the filter as its parent.
    new SearchKeys(m_search, m_grid);

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("btnOK"));
    m_ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    connect(m_ok, &QPushButton::clicked, this, &LookupDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &LookupDialog::reject);
    connect(m_search, &QLineEdit::textEdited, this, &LookupDialog::search);
    // In multiple selection, activating a row does not close the dialog; OK or Enter does.
    connect(m_grid, &DbGrid::rowActivated, this, [this](int) {
        if (!m_multi) accept();
    });
    connect(m_grid, &DbGrid::enterPressed, this, &LookupDialog::accept);

    auto* top = new QHBoxLayout;
    top->addWidget(m_searchLabel);
    top->addWidget(m_search, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    auto* main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addWidget(m_grid, 1);
    main->addLayout(buttons);
    // Width is the grid header's length plus 40 pixels, at least 400: a 300-pixel header gives
    // 400, a 520-pixel header gives 560.
    resize(qMax(400, m_grid->horizontalHeader()->length() + 40), 360);
    m_search->setFocus();
}

void LookupDialog::setSearchLabel(const QString& text)
{
    m_searchLabel->setText(text);
}

void LookupDialog::setMultiSelect(bool on)
{
    m_multi = on;
    // The grid's selection mode follows the flag, so ticking several rows is possible only in
    // multiple selection.
    m_grid->setSelectionMode(on ? QAbstractItemView::MultiSelection : QAbstractItemView::SingleSelection);
    // Rows are ticked by the user only; the current record alone is no choice.
    if (on) m_grid->selectionModel()->clearSelection();
}

void LookupDialog::setSearchText(const QString& text)
{
    // setText does not emit textEdited, so the search is run directly.
    m_search->setText(text);
    search(text);
}

void LookupDialog::search(const QString& text)
{
    DataSet* ds = m_source ? m_source->dataSet() : nullptr;
    // Reset first, so empty text, a missing source or an inactive data set all report not found.
    m_found = false;
    if (!ds || !ds->active() || text.isEmpty()) return;
    try {
        // Matches are case-insensitive prefixes of the search field's value. If locate throws
        // EKvException, the message is shown and m_found stays false.
        m_found = ds->locate(m_searchField, text, LocateCaseInsensitive | LocatePartialKey);
    } catch (const EKvException& e) {
        MessageService::instance().error(e.message());
    }
    if (m_multi && m_found) {
        // In multiple selection the search moves without ticking rows.
        const QModelIndex idx = m_grid->model()->index(ds->currentRow(), 0);
        // NoUpdate moves the grid's current index to the found row without ticking or unticking
        // any row.
        m_grid->selectionModel()->setCurrentIndex(idx, QItemSelectionModel::NoUpdate);
    }
}

QVariant LookupDialog::keyAt(int row) const
{
    DataSet* ds = m_source ? m_source->dataSet() : nullptr;
    const Field* key = ds ? ds->findField(m_keyField) : nullptr;
    // Null for a missing data set or key field, or a row outside the data set, such as a current
    // row of -1.
    if (!key || row < 0 || row >= ds->rowCount()) return {};
    return ds->value(row, key);
}

QVariant LookupDialog::selectedKey() const
{
    DataSet* ds = m_source ? m_source->dataSet() : nullptr;
    // An inactive data set has no current record, so the key is null.
    if (!ds || !ds->active()) return {};
    return keyAt(ds->currentRow());
}

QVariantList LookupDialog::selectedKeys() const
{
    if (!m_multi) {
        const QVariant k = selectedKey();
        // At most one key; a null key gives an empty list, and accept then refuses to close.
        return k.isNull() ? QVariantList() : QVariantList{k};
    }
    QList<int> rows;
    for (const QModelIndex& idx : m_grid->selectionModel()->selectedRows())
        rows << idx.row();
    // selectedRows follows the order rows were ticked, so rows are sorted to give keys in row
    // order.
    std::sort(rows.begin(), rows.end());
    QVariantList keys;
    for (int r : rows)
        keys << keyAt(r);
    return keys;
}

void LookupDialog::accept()
{
    // Applies to OK, Enter and row activation alike, since all of them call this slot.
    if (selectedKeys().isEmpty()) return; // nothing chosen: OK does nothing
    QDialog::accept();
}
