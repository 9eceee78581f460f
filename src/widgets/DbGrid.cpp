/*
 * Shows a dataset in a table view with a row-marker column and optional two-level group headings,
 * and lets cells be edited where allowed. DbGridModel turns the dataset's fields into the shown
 * columns and relays its reset, insert, remove and change signals as model notifications. Cell
 * edits pass through setData to writeValue, which moves the dataset to the row and puts it into
 * edit first. DbGrid binds to a DataSource, keeps its current index and the dataset's current row
 * following each other, with m_syncing stopping the loop, and maps Enter, Escape, Insert and
 * Delete to post, cancel, insert and delete. Value-map columns get a drop-down editor, and
 * formatted rich-text columns get a delegate that draws the parsed document.
 */
#include "widgets/DbGrid.h"

#include "platform/DataSource.h"
#include "platform/MessageService.h"
#include "rtf/RtfReader.h"
#include "widgets/ColourList.h"
#include "widgets/DbControls.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCache>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <cmath>

namespace {

// Numeric types are right-aligned in plain text columns (see TextAlignmentRole in data()).
bool isNumeric(FieldType t)
{
    switch (t) {
    case FieldType::Integer:
    case FieldType::SmallInt:
    case FieldType::LargeInt:
    case FieldType::AutoInc:
    case FieldType::Float:
    case FieldType::Currency:
        return true;
    default:
        return false;
    }
}

// A column's own checked or unchecked value wins whenever it is valid; otherwise the stored form
// follows the field type: a bool for Boolean, "T"/"F" for String and Memo, and 1/0 for anything
// else, such as an integer field.
QVariant storedCheckValue(const Field* f, const DbGridColumn& c, bool on)
{
    const QVariant& explicitValue = on ? c.checkedValue : c.uncheckedValue;
    if (explicitValue.isValid()) return explicitValue;
    switch (f->dataType()) {
    case FieldType::Boolean:
        return on;
    case FieldType::String:
    case FieldType::Memo:
        return on ? QStringLiteral("T") : QStringLiteral("F");
    default:
        return on ? 1 : 0;
    }
}

// Edits value-map columns with a drop-down of the shown texts.
class ValueMapDelegate : public QStyledItemDelegate
{
public:
    explicit ValueMapDelegate(DbGridModel* model, QObject* parent)
        : QStyledItemDelegate(parent), m_model(model)
    {
    }

    // Columns other than value maps get the standard editor, with only the length limit added.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        const DbGridColumn& c = m_model->shownColumn(index.column());
        if (c.display != DbGridColumn::Display::ValueMap) {
            QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
            // A text takes no more characters than its column holds, as in an edit box.
            const Field* f = m_model->fieldAt(index.column());
            // The limit applies only to String fields that report a positive size, so a size of 0
            // leaves the line edit unlimited.
            if (auto* line = qobject_cast<QLineEdit*>(editor);
                line && f && f->dataType() == FieldType::String && f->size() > 0)
                line->setMaxLength(f->size());
            return editor;
        }
        // Each item shows the mapped text and carries the stored key as its data, which is what
        // setModelData writes back.
        auto* combo = new QComboBox(parent);
        for (const auto& [stored, shown] : c.valueMap)
            combo->addItem(shown, stored);
        return combo;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            // EditRole and DisplayRole of a value-map cell both give the shown text, so the
            // matching item is found by text; a value that is not in the map gives -1 and leaves
            // the combo with no selection.
            combo->setCurrentIndex(combo->findText(index.data(Qt::DisplayRole).toString()));
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            // With no item chosen nothing is written, so opening and closing the editor on an
            // unmapped value leaves the field alone.
            if (combo->currentIndex() >= 0) model->setData(index, combo->currentData(), Qt::EditRole);
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    DbGridModel* m_model;
};

// Draws rich text cells formatted: the cell's background and selection as any cell, then
// the document, its first line centred in the row. Documents are kept for the texts
// shown last, so scrolling does not read them again.
class RichTextDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The item is drawn with its text cleared so the style paints only the background, focus and
    // selection, and the document is then drawn over the text rectangle.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // EditRole holds the raw RTF, while DisplayRole would already be flattened to plain text
        // by textAt.
        const QString rtf = index.data(Qt::EditRole).toString();
        opt.text.clear();
        const QWidget* widget = opt.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        if (rtf.isEmpty()) return;

        QTextDocument* doc = document(rtf, opt.font);
        const QRect textRect =
            style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget).adjusted(2, 0, -2, 0);
        // An empty or unlaid-out document falls back to the full rect height, which makes the
        // offset below zero.
        const QTextLayout* first = doc->firstBlock().layout();
        const qreal lineHeight =
            first && first->lineCount() > 0 ? first->lineAt(0).height() : textRect.height();
        // Centres the first line: for a text rect starting at y 10 and 20 high with a 14-pixel
        // line, top is 10 + 3 = 13.
        const qreal top = textRect.top() + (textRect.height() - lineHeight) / 2;
        painter->save();
        painter->setClipRect(textRect);
        painter->translate(textRect.left(), top);
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette = opt.palette;
        const bool selected = opt.state & QStyle::State_Selected;
        // Text without its own colour takes the highlighted-text colour on selected rows so it
        // stays readable against the selection.
        context.palette.setColor(QPalette::Text,
                                 opt.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        // The clip is in the translated coordinates: with the numbers above its top is 10 - 13 =
        // -3, so it covers exactly the text rect.
        context.clip = QRectF(0, textRect.top() - top, textRect.width(), textRect.height());
        doc->documentLayout()->draw(painter, context);
        painter->restore();
    }

private:
    // Documents are cached by their RTF text, so cells holding the same text share one document.
    // The font is reset on a hit because the same text may be drawn in a different font.
    QTextDocument* document(const QString& rtf, const QFont& font) const
    {
        if (QTextDocument* kept = m_documents.object(rtf)) {
            if (kept->defaultFont() != font) kept->setDefaultFont(font);
            return kept;
        }
        auto* doc = new QTextDocument;
        doc->setDocumentMargin(0);
        doc->setDefaultFont(font);
        // Wrapping is turned off so the cell shows a single line, clipped at the right edge.
        QTextOption oneLine = doc->defaultTextOption();
        oneLine.setWrapMode(QTextOption::NoWrap);
        doc->setDefaultTextOption(oneLine);
        RtfReader().read(rtf, doc); // damaged text shows what could be read
        m_documents.insert(rtf, doc);
        return doc;
    }

    // The QCache owns its documents and drops the least recently used ones once more than 200 are
    // held.
    mutable QCache<QString, QTextDocument> m_documents{200};
};

} // namespace

// --- columns ---------------------------------------------------------------------------

DbGridColumn DbGridColumn::text(const QString& field, int width, const QString& title)
{
    DbGridColumn c;
    c.fieldName = field;
    c.width = width;
    c.title = title;
    return c;
}

// The checked and unchecked values may be left invalid, and storedCheckValue then picks a stored
// form from the field type.
DbGridColumn DbGridColumn::checkBox(const QString& field, int width, const QString& title,
                                    const QVariant& checked, const QVariant& unchecked)
{
    DbGridColumn c = text(field, width, title);
    c.display = Display::CheckBox;
    c.checkedValue = checked;
    c.uncheckedValue = unchecked;
    return c;
}

DbGridColumn DbGridColumn::colour(const QString& field, int width, const QString& title)
{
    DbGridColumn c = text(field, width, title);
    c.display = Display::Colour;
    return c;
}

DbGridColumn DbGridColumn::mapped(const QString& field, int width, const QString& title,
                                  const QList<QPair<QString, QString>>& valueMap)
{
    DbGridColumn c = text(field, width, title);
    c.display = Display::ValueMap;
    c.valueMap = valueMap;
    return c;
}

// --- model -----------------------------------------------------------------------------

DbGridModel::DbGridModel(QObject* parent) : QAbstractTableModel(parent)
{
}

// beginResetOnce and endResetOnce keep model resets paired when a dataset reset and a call here
// overlap: only the first begin reaches Qt, and m_resetting marks that one is open.
void DbGridModel::beginResetOnce()
{
    if (m_resetting) return;
    m_resetting = true;
    beginResetModel();
}

// An end with no open reset starts one first, so endResetModel always has its begin. The shown
// columns are rebuilt before the reset ends, so views read the new columns.
void DbGridModel::endResetOnce()
{
    if (!m_resetting) beginResetModel();
    resolveColumns();
    m_resetting = false;
    endResetModel();
}

// Passing the same dataset again does nothing. Otherwise the old dataset's connections are dropped
// inside the reset so no signal from it reaches the model halfway.
void DbGridModel::setDataSet(DataSet* dataSet)
{
    if (dataSet == m_dataSet) return;
    beginResetOnce();
    for (const auto& c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_dataSet = dataSet;
    connectDataSet();
    endResetOnce();
}

void DbGridModel::setColumns(const QList<DbGridColumn>& columns)
{
    beginResetOnce();
    m_columns = columns;
    endResetOnce();
}

// Each dataset signal is mapped to the matching model notification, and every connection is kept
// in m_connections so setDataSet can drop them together.
void DbGridModel::connectDataSet()
{
    if (!m_dataSet) return;
    DataSet* ds = m_dataSet;
    m_connections << connect(ds, &DataSet::aboutToReset, this, [this] { beginResetOnce(); });
    m_connections << connect(ds, &DataSet::reset, this, [this] { endResetOnce(); });
    m_connections << connect(ds, &DataSet::rowsAboutToBeInserted, this,
                             [this](int first, int last) { beginInsertRows({}, first, last); });
    m_connections << connect(ds, &DataSet::rowsInserted, this, [this] { endInsertRows(); });
    m_connections << connect(ds, &DataSet::rowsAboutToBeRemoved, this,
                             [this](int first, int last) { beginRemoveRows({}, first, last); });
    m_connections << connect(ds, &DataSet::rowsRemoved, this, [this] { endRemoveRows(); });
    // Changes to rows outside the model, or when no column is shown, are ignored, because index()
    // would give invalid indexes there.
    auto rowChanged = [this](int row) {
        if (row < 0 || row >= rowCount() || m_shown.isEmpty()) return;
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    };
    m_connections << connect(ds, &DataSet::rowChanged, this, rowChanged);
    m_connections << connect(ds, &DataSet::recordChanged, this,
                             [ds, rowChanged] { rowChanged(ds->currentRow()); });
    // A null field means the whole record changed. A calculated field refreshes every shown column
    // of the current row, and any other field refreshes only its own column.
    m_connections << connect(ds, &DataSet::fieldChanged, this, [this, ds](Field* f) {
        const int row = ds->currentRow();
        if (row < 0 || row >= rowCount()) return;
        for (int c = 0; c < m_shown.size(); ++c)
            if (f == nullptr || m_shown.at(c).fieldIndex == f->index() || f->isCalculated())
                emit dataChanged(index(row, c), index(row, c));
    });
    // When the dataset is destroyed the model resets, and its connections are only forgotten
    // because Qt has already cut them.
    m_connections << connect(ds, &QObject::destroyed, this, [this] {
        beginResetOnce();
        m_connections.clear();
        endResetOnce();
    });
}

// Three cases: with no active dataset every defined column is shown with field index -1, so titles
// appear without data; with no column definitions each visible field gets a default text column;
// otherwise defined columns whose field name is not found are left out.
void DbGridModel::resolveColumns()
{
    m_shown.clear();
    if (!m_dataSet || !m_dataSet->active()) {
        // Without fields the grid still shows its titles.
        for (const DbGridColumn& c : m_columns)
            m_shown.append({c, -1});
        return;
    }
    if (m_columns.isEmpty()) {
        for (Field* f : m_dataSet->fields())
            if (f->visible()) m_shown.append({DbGridColumn::text(f->fieldName()), f->index()});
        return;
    }
    for (const DbGridColumn& c : m_columns)
        if (Field* f = m_dataSet->findField(c.fieldName)) m_shown.append({c, f->index()});
}

// Gives null for columns with no field, including every column while the dataset is inactive, so
// callers must check the result.
Field* DbGridModel::fieldAt(int column) const
{
    if (!m_dataSet || column < 0 || column >= m_shown.size()) return nullptr;
    const int i = m_shown.at(column).fieldIndex;
    return i >= 0 && i < m_dataSet->fieldCount() ? m_dataSet->field(i) : nullptr;
}

// Field names are compared case-insensitively; -1 means no shown column has that field.
int DbGridModel::columnOfField(const QString& fieldName) const
{
    for (int c = 0; c < m_shown.size(); ++c)
        if (m_shown.at(c).def.fieldName.compare(fieldName, Qt::CaseInsensitive) == 0) return c;
    return -1;
}

int DbGridModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !m_dataSet || !m_dataSet->active()) return 0;
    return m_dataSet->rowCount();
}

int DbGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

void DbGridModel::setCellColour(CellColour colour)
{
    m_cellColour = std::move(colour);
    if (rowCount() > 0 && !m_shown.isEmpty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, int(m_shown.size()) - 1), {Qt::BackgroundRole});
}

// Turns a shown text back into its stored key. A string that matches no shown text is returned
// unchanged, so a stored key coming from the combo editor passes through.
QString DbGridModel::mappedValue(const DbGridColumn& column, const QString& shown)
{
    for (const auto& [stored, text] : column.valueMap)
        if (text == shown) return stored;
    return shown;
}

// Builds the displayed text. Value maps look up the trimmed value case-insensitively, so a stored
// " a " shows the text mapped to "A", and an unmapped key is shown as it is.
QString DbGridModel::textAt(int row, const Shown& c) const
{
    const Field* f = m_dataSet->field(c.fieldIndex);
    switch (c.def.display) {
    case DbGridColumn::Display::ValueMap: {
        const QVariant v = m_dataSet->value(row, c.fieldIndex);
        if (v.isNull()) return {};
        const QString key = v.toString().trimmed();
        for (const auto& [stored, text] : c.def.valueMap)
            if (stored.compare(key, Qt::CaseInsensitive) == 0) return text;
        return key;
    }
    case DbGridColumn::Display::Colour: {
        const QString t = ColourList::displayName(m_dataSet->value(row, c.fieldIndex).toString());
        return c.def.upperCase ? t.toUpper() : t;
    }
    // Check-box cells show no text, only the check indicator from CheckStateRole.
    case DbGridColumn::Display::CheckBox:
        return {};
    case DbGridColumn::Display::Text:
        break;
    }
    // Rich text is flattened to plain text, and newlines and tabs become spaces so the cell stays
    // on one line.
    if (c.def.richText != DbGridColumn::RichText::None) {
        QString t = RtfReader::plainText(m_dataSet->value(row, c.fieldIndex).toString());
        for (QChar& ch : t)
            if (ch == QLatin1Char('\n') || ch == QLatin1Char('\t')) ch = QLatin1Char(' ');
        return c.def.upperCase ? t.toUpper() : t;
    }
    const QString t = m_dataSet->displayText(row, f);
    return c.def.upperCase ? t.toUpper() : t;
}

QVariant DbGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !m_dataSet || index.row() >= rowCount() || index.column() >= m_shown.size())
        return {};
    const Shown& c = m_shown.at(index.column());
    // Columns without a resolved field give no data in any role.
    if (c.fieldIndex < 0) return {};
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole:
        return textAt(row, c);
    case Qt::EditRole: {
        // Value maps edit the shown text, which setEditorData looks up in the combo.
        if (c.def.display == DbGridColumn::Display::ValueMap) return textAt(row, c);
        const QVariant v = m_dataSet->value(row, c.fieldIndex);
        const Field* f = m_dataSet->field(c.fieldIndex);
        // A null String or Memo value becomes an empty QString so the delegate creates a text
        // editor rather than one for an invalid variant.
        if (v.isNull() && (f->dataType() == FieldType::String || f->dataType() == FieldType::Memo))
            return QString();
        return v;
    }
    case Qt::CheckStateRole:
        if (c.def.display != DbGridColumn::Display::CheckBox) return {};
        {
            const Qt::CheckState s =
                checkStateOf(m_dataSet->value(row, c.fieldIndex), c.def.checkedValue, c.def.uncheckedValue);
            // Any state other than checked, partial included, is shown as unchecked.
            return s == Qt::Checked ? Qt::Checked : Qt::Unchecked;
        }
    case Qt::DecorationRole:
        if (c.def.display != DbGridColumn::Display::Colour) return {};
        {
            const QString t = m_dataSet->value(row, c.fieldIndex).toString();
            // A blank colour value gets no swatch.
            if (t.trimmed().isEmpty()) return {};
            return ColourList::swatch(ColourList::textToColour(t));
        }
    case Qt::BackgroundRole:
        if (!m_cellColour) return {};
        {
            // The callback receives the column definition, the raw value and the row, and an
            // invalid colour leaves the default background.
            const QColor colour = m_cellColour(c.def, m_dataSet->value(row, c.fieldIndex), row);
            if (!colour.isValid()) return {};
            return colour;
        }
    case Qt::TextAlignmentRole:
        if (c.def.display == DbGridColumn::Display::Text &&
            isNumeric(m_dataSet->field(c.fieldIndex)->dataType()))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

// Moves the dataset to the row and, from browse state, starts editing. When the grid's data source
// serves this dataset the edit goes through it, and if it refuses nothing is written.
void DbGridModel::writeValue(int row, const Shown& c, const QVariant& value)
{
    DataSet* ds = m_dataSet;
    if (ds->currentRow() != row) ds->setCurrentRow(row);
    if (ds->state() == DataSetState::Browse) {
        if (m_source && m_source->dataSet() == ds) {
            if (!m_source->edit()) return;
        } else {
            ds->edit();
        }
    }
    Field* f = ds->field(c.fieldIndex);
    QVariant v = value;
    // Upper-case columns store upper-case text as well as showing it.
    if (c.def.upperCase && v.typeId() == QMetaType::QString) v = v.toString().toUpper();
    // An empty string written to a non-text field, such as clearing a number cell, is stored as
    // null instead of as an empty string.
    if (v.typeId() == QMetaType::QString && v.toString().isEmpty() && f->dataType() != FieldType::String &&
        f->dataType() != FieldType::Memo)
        v = QVariant();
    f->setValue(v);
}

bool DbGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // The flags check confirms the column has a writable field before m_shown and the field are
    // used.
    if (!index.isValid() || !m_dataSet || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    const Shown& c = m_shown.at(index.column());
    Field* f = m_dataSet->field(c.fieldIndex);
    QVariant v = value;
    if (role == Qt::CheckStateRole) {
        if (c.def.display != DbGridColumn::Display::CheckBox) return false;
        // The check state from the view becomes the column's stored checked or unchecked value.
        v = storedCheckValue(f, c.def, Qt::CheckState(value.toInt()) == Qt::Checked);
    } else if (role == Qt::EditRole) {
        // Check-box columns are changed only through CheckStateRole, so an EditRole write to them
        // is refused.
        if (c.def.display == DbGridColumn::Display::CheckBox) return false;
        if (c.def.display == DbGridColumn::Display::ValueMap && value.typeId() == QMetaType::QString)
            v = mappedValue(c.def, value.toString());
    } else {
        return false;
    }
    const int row = index.row();
    // The result is what runGuarded reports for the write.
    return runGuarded([&] { writeValue(row, c, v); });
}

Qt::ItemFlags DbGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.column() >= m_shown.size()) return Qt::NoItemFlags;
    Qt::ItemFlags fl = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const Shown& c = m_shown.at(index.column());
    const Field* f = fieldAt(index.column());
    // A cell is writable only when the grid is editable, the field exists, neither the column, the
    // field nor the dataset is read-only, the field is not calculated, and the column is not rich
    // text.
    const bool writable = m_editable && f && !c.def.readOnly && !f->readOnly() && !f->isCalculated() &&
                          m_dataSet && !m_dataSet->readOnly() &&
                          c.def.richText == DbGridColumn::RichText::None;
    // Check-box columns become checkable, not editable, so they open no text editor.
    if (c.def.display == DbGridColumn::Display::CheckBox) {
        if (writable) fl |= Qt::ItemIsUserCheckable;
    } else if (writable) {
        fl |= Qt::ItemIsEditable;
    }
    return fl;
}

QVariant DbGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_shown.size()) return {};
    if (role != Qt::DisplayRole) return {};
    const Shown& c = m_shown.at(section);
    // Header text falls back from the column title to the field's display label, then to the field
    // name, which is what an inactive dataset shows.
    if (!c.def.title.isEmpty()) return c.def.title;
    if (const Field* f = fieldAt(section)) return f->displayLabel();
    return c.def.fieldName;
}

bool DbGridModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && m_dataSet && m_dataSet->active() && m_dataSet->canFetchMore();
}

// The batch is the current row count held between the page size and the larger of the page size
// and m_maxFetchBatch. With page size 50 and a cap of 1000, 20 loaded rows fetch 50, 300 rows
// fetch 300, and 5000 rows fetch 1000.
void DbGridModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent)) return;
    // Growing batches: a drag to the end of a long list costs a few fetches, layouts
    // and repaints instead of one per page.
    const int batch =
        qBound(m_dataSet->pageSize(), m_dataSet->rowCount(), qMax(m_dataSet->pageSize(), m_maxFetchBatch));
    runGuarded([&] { m_dataSet->fetchMore(batch); });
}

// --- header ----------------------------------------------------------------------------

DbGridHeader::DbGridHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(false);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

DbGridModel* DbGridHeader::gridModel() const
{
    return qobject_cast<DbGridModel*>(model());
}

QString DbGridHeader::groupTitle(int logicalIndex) const
{
    const DbGridModel* m = gridModel();
    if (!m || logicalIndex < 0 || logicalIndex >= m->shownColumnCount()) return {};
    return m->shownColumn(logicalIndex).group;
}

// Gives the first and last logical index of the run of adjacent columns sharing this column's
// group title, or -1, -1 when it has none. Columns with the same title that are not adjacent form
// separate runs.
QPair<int, int> DbGridHeader::groupRange(int logicalIndex) const
{
    const QString g = groupTitle(logicalIndex);
    if (g.isEmpty()) return {-1, -1};
    int first = logicalIndex;
    int last = logicalIndex;
    while (first > 0 && groupTitle(first - 1) == g)
        --first;
    while (last + 1 < count() && groupTitle(last + 1) == g)
        ++last;
    return {first, last};
}

bool DbGridHeader::hasGroups() const
{
    const DbGridModel* m = gridModel();
    if (!m) return false;
    for (int i = 0; i < m->shownColumnCount(); ++i)
        if (!m->shownColumn(i).group.isEmpty()) return true;
    return false;
}

// Any group title doubles the header height: the upper half carries group headings, the lower half
// the column titles.
QSize DbGridHeader::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    if (hasGroups()) s.setHeight(s.height() * 2);
    return s;
}

// Once any column has a group, ungrouped columns still paint at full height, while grouped ones
// paint their title in the lower half.
void DbGridHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (!hasGroups()) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    const auto [first, last] = groupRange(logicalIndex);
    if (first < 0) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    const int half = rect.height() / 2;
    const QRect lower(rect.left(), rect.top() + half, rect.width(), rect.height() - half);
    QHeaderView::paintSection(painter, lower, logicalIndex);

    // The group heading spans its columns: each column paints its slice of it.
    int left = sectionViewportPosition(first);
    int width = 0;
    for (int i = first; i <= last; ++i)
        width += sectionSize(i);
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.rect = QRect(left, rect.top(), width, half);
    opt.section = first;
    opt.text = groupTitle(logicalIndex);
    opt.textAlignment = Qt::AlignCenter;
    opt.position = QStyleOptionHeader::Middle;
    painter->save();
    painter->setClipRect(QRect(rect.left(), rect.top(), rect.width(), half));
    style()->drawControl(QStyle::CE_Header, &opt, painter, this);
    painter->restore();
}

// --- indicator -------------------------------------------------------------------------

DbGridIndicator::DbGridIndicator(DbGrid* grid) : QHeaderView(Qt::Vertical, grid), m_grid(grid)
{
    setSectionsClickable(false);
    setHighlightSections(false);
}

// Draws the marker for the row from DbGrid::rowMarker on top of the ordinary section. All shapes
// scale with r, about a third of the smaller side: a 20 by 20 section gives r = 6.4.
void DbGridIndicator::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    // The base leaves the painter clipped to the section's label: keep it from that.
    painter->save();
    QHeaderView::paintSection(painter, rect, logicalIndex);
    painter->restore();
    const DbGrid::RowMarker marker = m_grid->rowMarker(logicalIndex);
    if (marker == DbGrid::RowMarker::None) return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QColor ink = palette().color(QPalette::ButtonText);
    const QPointF c = QRectF(rect).center();
    const qreal r = qMin(rect.width(), rect.height()) * 0.32;
    switch (marker) {
    case DbGrid::RowMarker::Current: { // an arrow pointing at the row
        const QPointF arrow[] = {
            {c.x() - r * 0.6, c.y() - r}, {c.x() + r * 0.8, c.y()}, {c.x() - r * 0.6, c.y() + r}};
        painter->setPen(Qt::NoPen);
        painter->setBrush(ink);
        painter->drawPolygon(arrow, 3);
        break;
    }
    // The drawing is rotated by -45 degrees around the centre; the body is a bar and the point a
    // triangle at its left end, with a small gap between them.
    case DbGrid::RowMarker::Edit: { // a pencil, point down to the left
        painter->translate(c);
        painter->rotate(-45);
        const qreal len = r * 2.2;
        const qreal half = qMax<qreal>(1.5, r * 0.35);
        painter->setPen(Qt::NoPen);
        painter->setBrush(ink);
        painter->drawRect(QRectF(-len / 2 + half * 1.6, -half, len - half * 1.6, half * 2));
        const QPointF tip[] = {{-len / 2, 0}, {-len / 2 + half * 1.4, -half}, {-len / 2 + half * 1.4, half}};
        painter->drawPolygon(tip, 3);
        break;
    }
    // Three lines through the centre at 90, 150 and 210 degrees form a six-armed star.
    case DbGrid::RowMarker::Insert: { // a star
        painter->setPen(QPen(ink, qMax<qreal>(1.5, r * 0.3), Qt::SolidLine, Qt::RoundCap));
        for (int i = 0; i < 3; ++i) {
            const qreal a = M_PI / 2 + i * M_PI / 3;
            const QPointF d(std::cos(a) * r, std::sin(a) * r);
            painter->drawLine(c - d, c + d);
        }
        break;
    }
    case DbGrid::RowMarker::None:
        break;
    }
    painter->restore();
}

// --- grid ------------------------------------------------------------------------------

DbGrid::DbGrid(QWidget* parent) : QTableView(parent)
{
    // The model must exist before the headers and delegates that use it are set.
    m_model = new DbGridModel(this);
    m_header = new DbGridHeader(this);
    setHorizontalHeader(m_header);
    setVerticalHeader(new DbGridIndicator(this));
    setModel(m_model);
    setItemDelegate(new ValueMapDelegate(m_model, this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(false);
    setAlternatingRowColors(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows have a fixed height of one text line plus 6 pixels, and the indicator column is as wide
    // as a row is high, so markers get a square.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setFixedWidth(verticalHeader()->defaultSectionSize());
    m_header->setStretchLastSection(false);
    applyEditTriggers();
    m_richTextDelegate = new RichTextDelegate(this);
    // After each reset the rich-text delegates and widths follow the new columns, the header takes
    // its new height, and the selection returns to the dataset's current row.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        applyRichTextDelegates();
        applyWidths();
        m_header->updateGeometry();
        if (DataSet* ds = dataSet()) followDataSet(ds->currentRow());
    });
}

// The data source outlives the grid or not independently of it, so its lambdas are cut here and
// cannot reach a destroyed grid.
DbGrid::~DbGrid()
{
    for (const auto& c : m_sourceConnections)
        disconnect(c);
}

DataSet* DbGrid::dataSet() const
{
    return m_model->dataSet();
}

// The grid watches the source so that a new dataset on it, or its destruction, rebinds the grid.
void DbGrid::setDataSource(DataSource* source)
{
    for (const auto& c : m_sourceConnections)
        disconnect(c);
    m_sourceConnections.clear();
    m_source = source;
    m_model->setDataSource(source);
    if (source) {
        m_sourceConnections << connect(source, &DataSource::dataSetChanged, this, [this] { bindSource(); });
        m_sourceConnections << connect(source, &QObject::destroyed, this, [this] {
            m_sourceConnections.clear();
            bindSource();
        });
    }
    bindSource();
}

// Every connection from the old dataset to the grid is cut first, so only the current dataset
// drives the view.
void DbGrid::bindSource()
{
    DataSet* ds = m_source ? m_source->dataSet() : nullptr;
    if (DataSet* old = m_model->dataSet()) disconnect(old, nullptr, this, nullptr);
    m_model->setDataSet(ds);
    if (ds) {
        connect(ds, &DataSet::currentRowChanged, this, [this](int row) {
            followDataSet(row);
            verticalHeader()->viewport()->update();
        });
        // Rows fetched while scrolling leave the view where the user took it; only a
        // current record the grid did not show yet is brought into view.
        connect(ds, &DataSet::rowsInserted, this, [this, ds] {
            if (currentIndex().row() != ds->currentRow()) followDataSet(ds->currentRow());
        });
        // A change of dataset state changes whether typing opens an editor and which marker the
        // indicator draws.
        connect(ds, &DataSet::stateChanged, this, [this](DataSetState) {
            applyEditTriggers();
            verticalHeader()->viewport()->update();
        });
    }
    applyWidths();
}

void DbGrid::setColumns(const QList<DbGridColumn>& columns)
{
    m_model->setColumns(columns);
    applyWidths();
}

void DbGrid::setEditable(bool on)
{
    m_model->setEditable(on);
    applyEditTriggers();
}

// When editable, double clicks, F2, any typed key and a click on a selected cell open an editor;
// otherwise nothing does.
void DbGrid::applyEditTriggers()
{
    if (editable())
        setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                        QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    else
        setEditTriggers(QAbstractItemView::NoEditTriggers);
}

// Columns that had the rich-text delegate go back to the default first, since column positions may
// have changed with the reset.
void DbGrid::applyRichTextDelegates()
{
    for (int c : std::as_const(m_richTextColumns))
        setItemDelegateForColumn(c, nullptr);
    m_richTextColumns.clear();
    for (int c = 0; c < m_model->shownColumnCount(); ++c)
        if (m_model->shownColumn(c).richText == DbGridColumn::RichText::Formatted) {
            setItemDelegateForColumn(c, m_richTextDelegate);
            m_richTextColumns << c;
        }
}

// The 10 pixels are padding around the text.
int DbGrid::charsToPixels(int chars) const
{
    return upperCaseTextWidth(fontMetrics(), chars) + 10;
}

// Width that shows every column without horizontal scrolling: both frames, the indicator, a
// vertical scroll bar and 4 spare pixels, plus the column widths.
int DbGrid::widthForAllColumns() const
{
    int width = 2 * frameWidth() +
                qMax(verticalHeader()->sizeHint().width(), verticalHeader()->minimumWidth()) +
                style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) + 4;
    for (int c = 0; c < m_model->columnCount(); ++c)
        width += columnWidth(c);
    return width;
}

// A column width is in characters: its own setting when positive, otherwise the field's display
// width, or 10 when it has no field.
void DbGrid::applyWidths()
{
    for (int c = 0; c < m_model->shownColumnCount(); ++c) {
        int chars = m_model->shownColumn(c).width;
        if (chars <= 0) {
            const Field* f = m_model->fieldAt(c);
            chars = f ? f->displayWidth() : 10;
        }
        // A title longer than the column widens it to fit.
        setColumnWidth(c, qMax(charsToPixels(chars), horizontalHeader()->sectionSizeHint(c)));
    }
}

// Puts the view's current index on the dataset's row, keeping the current column where it is
// valid. m_syncing stops currentChanged from moving the dataset back in turn, and a row outside
// the model clears the selection and the current index.
void DbGrid::followDataSet(int row)
{
    if (m_syncing) return;
    m_syncing = true;
    if (row < 0 || row >= m_model->rowCount()) {
        selectionModel()->clearSelection();
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    } else {
        const int col = qMax(0, currentIndex().column());
        const QModelIndex idx = m_model->index(row, qMin(col, qMax(0, m_model->columnCount() - 1)));
        if (idx.isValid()) {
            // With several rows selectable the selection is the user's; only the
            // current row follows the record.
            const auto how = selectionMode() == QAbstractItemView::SingleSelection
                                 ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows
                                 : QItemSelectionModel::NoUpdate;
            selectionModel()->setCurrentIndex(idx, how);
            scrollTo(idx);
        }
    }
    m_syncing = false;
}

// m_leavingRow is true only while the base call runs, so the editor it closes does not post
// through closeEditor; setCurrentRow below then leaves the row and posts it.
void DbGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // Leaving the row closes an open cell editor; the move below posts the row.
    m_leavingRow = current.row() != previous.row();
    QTableView::currentChanged(current, previous);
    m_leavingRow = false;
    if (m_syncing || !current.isValid() || current.row() == previous.row()) return;
    DataSet* ds = dataSet();
    if (!ds || !ds->active() || ds->currentRow() == current.row()) return;
    const int row = current.row();
    // On failure the view is put back on the dataset's row later, through the event queue, rather
    // than while the selection model is still handling this change.
    if (!runGuarded([&] { ds->setCurrentRow(row); })) {
        // The dataset stayed where it was (a pending change could not be posted).
        QMetaObject::invokeMethod(
            this,
            [this, ds] {
                // The check skips the move if the grid has been bound to another dataset since.
                if (dataSet() == ds) followDataSet(ds->currentRow());
            },
            Qt::QueuedConnection);
    }
}

// Only the submit hint posts, and not while moving to another row or when the grid is not
// editable.
void DbGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    QTableView::closeEditor(editor, hint);
    // Enter in the cell editor ends it with this hint: the row is posted as Enter does
    // outside the editor.
    if (hint == QAbstractItemDelegate::SubmitModelCache && !m_leavingRow && editable()) postPendingEdit();
}

// Only the dataset's current row gets a marker, chosen by the dataset state.
DbGrid::RowMarker DbGrid::rowMarker(int row) const
{
    const DataSet* ds = dataSet();
    if (!ds || !ds->active() || row < 0 || row != ds->currentRow()) return RowMarker::None;
    switch (ds->state()) {
    case DataSetState::Edit:
        return RowMarker::Edit;
    case DataSetState::Insert:
        return RowMarker::Insert;
    default:
        return RowMarker::Current;
    }
}

// The editor's value is committed and the base closeEditor is called directly, so closing it here
// does not post the row as this class's closeEditor would.
void DbGrid::commitOpenEditor()
{
    if (state() != QAbstractItemView::EditingState) return;
    if (QWidget* editor = indexWidget(currentIndex())) {
        commitData(editor);
        QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

// A record in edit or insert state that is not modified does not count as pending.
bool DbGrid::hasPendingEdit() const
{
    const DataSet* ds = dataSet();
    return ds && ds->modified() && (ds->state() == DataSetState::Edit || ds->state() == DataSetState::Insert);
}

// Returns true when no edit or insert is left open, whether because none was or because posting
// succeeded; a post that fails keeps the state and gives false.
bool DbGrid::postPendingEdit()
{
    DataSet* ds = dataSet();
    if (!ds || (ds->state() != DataSetState::Edit && ds->state() != DataSetState::Insert)) return true;
    runGuarded([&] { ds->post(); });
    return ds->state() != DataSetState::Edit && ds->state() != DataSetState::Insert;
}

// Returns whether the caller may go on: Yes posts and gives the post's result, No cancels the
// changes and gives true, and any other answer gives false.
bool DbGrid::askToSavePendingEdit()
{
    if (!editable()) return true;
    commitOpenEditor();
    if (!hasPendingEdit()) return true;
    switch (MessageService::instance().confirmYesNoCancel(SavePendingEditQuestion)) {
    case MsgButton::Yes:
        return postPendingEdit();
    case MsgButton::No:
        runGuarded([&] { dataSet()->cancel(); });
        return true;
    default:
        return false;
    }
}

// Deleting in insert state cancels the new record instead of deleting a stored one.
bool DbGrid::deleteCurrentRecord()
{
    DataSet* ds = dataSet();
    if (!ds || !ds->active() || ds->isEmpty()) return false;
    if (m_confirmDelete && !MessageService::instance().confirm(QStringLiteral("Delete record?")))
        return false;
    return runGuarded([&] {
        if (ds->state() == DataSetState::Insert)
            ds->cancel();
        else
            ds->deleteRecord();
    });
}

// The signals for Enter, Insert and Delete are emitted whether or not the grid is editable, and
// those keys are consumed here; other keys reach the base view.
void DbGrid::keyPressEvent(QKeyEvent* event)
{
    DataSet* ds = dataSet();
    const bool editing = ds && (ds->state() == DataSetState::Edit || ds->state() == DataSetState::Insert);
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // While a cell editor is open, Enter goes to the base view so the editor is closed there.
        if (state() == QAbstractItemView::EditingState) break;
        emit enterPressed();
        if (editable() && editing) postPendingEdit();
        event->accept();
        return;
    case Qt::Key_Escape:
        // Escape first closes an open cell editor through the base view; a second Escape then
        // cancels the record.
        if (editable() && editing && state() != QAbstractItemView::EditingState) {
            runGuarded([&] { ds->cancel(); });
            event->accept();
            return;
        }
        break;
    case Qt::Key_Insert:
        emit insertPressed();
        if (editable() && m_insertOnInsertKey && ds && ds->active()) runGuarded([&] { ds->insert(); });
        event->accept();
        return;
    case Qt::Key_Delete:
        emit deletePressed();
        // Delete removes the record when enabled for the key, and Ctrl+Delete always does in an
        // editable grid.
        if (editable() && (m_deleteOnDeleteKey || (event->modifiers() & Qt::ControlModifier)))
            deleteCurrentRecord();
        event->accept();
        return;
    default:
        // Printable keys without Ctrl or Alt are reported, and the base view still handles them,
        // where they may open an editor.
        if (!event->text().isEmpty() && event->text().at(0).isPrint() &&
            !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            emit characterTyped(event->text().at(0));
        break;
    }
    QTableView::keyPressEvent(event);
}

void DbGrid::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    // Column widths are in characters, so a new font recomputes them in pixels.
    if (event->type() == QEvent::FontChange) applyWidths();
}

void DbGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTableView::mouseDoubleClickEvent(event);
    // The signal follows the base handling, which may already have opened an editor, and a double
    // click outside any cell is not reported.
    const QModelIndex idx = indexAt(event->position().toPoint());
    if (idx.isValid()) emit rowActivated(idx.row());
}
