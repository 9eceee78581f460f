#pragma once
// The data-aware grid: a table view over a data source.
//
//   auto* grid = new DbGrid(this);
//   grid->setObjectName("wwDBGrid1");
//   grid->setColumns({DbGridColumn::text("CODE", 8, "Code"),
//                     DbGridColumn::text("CLASSDESC", 56, "Code Description"),
//                     DbGridColumn::checkBox("IsMovement", 11, "Movement"),
//                     DbGridColumn::colour("COLOR", 10, "Color")});
//   grid->setDataSource(dsCFGCLASS);
//   connect(grid, &DbGrid::doubleClicked, this, &TfrmX::btnEditClick);
//
// Read-only with whole-row selection unless setEditable(true). The grid's current row
// follows the dataset's current record and moving in the grid moves the record (a
// pending change is posted first; when that fails the error is shown and the grid
// stays). Rows are fetched from the dataset as the grid scrolls, in batches that grow
// with the rows already read (one page first, then as many as are shown, up to
// maxFetchBatch), so a large table opens at once and scrolling to its end costs a
// few fetches; fetching never moves the view or the current record. Columns that name
// a field the dataset does not have are left out. Without columns, every visible field
// is shown.
//
// The indicator column left of the rows marks the current record: an arrow while it is
// browsed, a pencil while it is edited, a star while it is a new record not yet posted.
//
// Keys: Enter, Insert and Delete are reported as signals (enterPressed, insertPressed,
// deletePressed) and every key with text as characterTyped, for the window to act on.
// An editable grid also edits in place (typing or F2 starts the editor; Enter, in the
// cell editor or not, posts the row, as does leaving the row; Esc cancels it), inserts a
// row on Insert when insertOnInsertKey is set and deletes the current row on Ctrl+Delete
// (and Delete when deleteOnDeleteKey is set), asking "Delete record?" first unless
// confirmDelete is off. A window closing over an editable grid asks what becomes of a
// change not yet posted (askToSavePendingEdit).
//
// A column of rich text (DbGridColumn::asRichText) shows the stored RTF formatted, or its
// plain text, never the markup.
#include "platform/DataSet.h"
#include "platform/DataSource.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QPointer>
#include <QTableView>
#include <functional>

class DataSource;
class DbGrid;
class Field;

struct DbGridColumn
{
    enum class Display
    {
        Text,     // the field's display text
        CheckBox, // a check box: checkedValue / uncheckedValue
        Colour,   // a colour swatch with the colour's name (ColourList text)
        ValueMap, // the text of valueMap for the stored value
    };

    QString fieldName;
    int width = 0; // in characters; 0: the field's display width
    QString title; // empty: the field's display label
    Display display = Display::Text;
    QString group; // heading above this column, shared with adjacent columns of the same group
    bool readOnly = false;
    bool upperCase = false; // show (and store, when edited) in upper case
    // Check boxes: the stored values meaning ticked and clear. Invalid values mean the
    // field's own booleans (a boolean field, or "T"/"F", "Y"/"N", "1"/"0", "TRUE"/"FALSE"
    // text read case-insensitively).
    QVariant checkedValue;
    QVariant uncheckedValue;
    // Value maps: pairs of stored value (as text) and shown text, in list order.
    QList<QPair<QString, QString>> valueMap;

    static DbGridColumn text(const QString& field, int width = 0, const QString& title = {});
    static DbGridColumn checkBox(const QString& field, int width = 0, const QString& title = {},
                                 const QVariant& checked = {}, const QVariant& unchecked = {});
    static DbGridColumn colour(const QString& field, int width = 0, const QString& title = {});
    static DbGridColumn mapped(const QString& field, int width, const QString& title,
                               const QList<QPair<QString, QString>>& valueMap);
    DbGridColumn& inGroup(const QString& heading)
    {
        group = heading;
        return *this;
    }
    DbGridColumn& asReadOnly()
    {
        readOnly = true;
        return *this;
    }
    DbGridColumn& asUpperCase()
    {
        upperCase = true;
        return *this;
    }
    // Rich text (RTF) stored in the field. Formatted draws it with its fonts, styles and
    // colours; Plain shows its text alone. Either way the cell's text is the plain text on
    // one line, and the cell is not edited in place.
    enum class RichText
    {
        None,
        Plain,
        Formatted,
    };
    RichText richText = RichText::None;
    DbGridColumn& asRichText(RichText how = RichText::Formatted)
    {
        richText = how;
        return *this;
    }
};

class DbGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // The background of a cell from its column, its stored value and its row; an invalid
    // colour leaves the cell as the style paints it.
    using CellColour = std::function<QColor(const DbGridColumn& column, const QVariant& value, int row)>;

    explicit DbGridModel(QObject* parent = nullptr);

    DataSet* dataSet() const { return m_dataSet; }
    void setDataSet(DataSet* dataSet);
    QList<DbGridColumn> columns() const { return m_columns; }
    void setColumns(const QList<DbGridColumn>& columns);
    void setEditable(bool on) { m_editable = on; }
    bool editable() const { return m_editable; }
    void setCellColour(CellColour colour);
    // The data source whose autoEdit rule applies to edits in place (may be null).
    void setDataSource(DataSource* source) { m_source = source; }

    // The columns shown (those whose field exists), with their fields.
    int shownColumnCount() const { return int(m_shown.size()); }
    const DbGridColumn& shownColumn(int column) const { return m_shown.at(column).def; }
    Field* fieldAt(int column) const;
    int columnOfField(const QString& fieldName) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    // Reads the next batch: as many rows as are already read (at least a page, at most
    // maxFetchBatch), announced once.
    void fetchMore(const QModelIndex& parent) override;
    int maxFetchBatch() const { return m_maxFetchBatch; }
    void setMaxFetchBatch(int rows) { m_maxFetchBatch = qMax(1, rows); }

    // The value stored for a shown text of a value-map column (the text itself when
    // the map has no such entry).
    static QString mappedValue(const DbGridColumn& column, const QString& shown);

private:
    struct Shown
    {
        DbGridColumn def;
        int fieldIndex = -1;
    };
    void resolveColumns();
    void connectDataSet();
    void beginResetOnce();
    void endResetOnce();
    QString textAt(int row, const Shown& c) const;
    void writeValue(int row, const Shown& c, const QVariant& value);

    QPointer<DataSet> m_dataSet;
    QPointer<DataSource> m_source;
    QList<DbGridColumn> m_columns;
    QList<Shown> m_shown;
    QList<QMetaObject::Connection> m_connections;
    CellColour m_cellColour;
    bool m_editable = false;
    bool m_resetting = false;
    // About a tenth of a second of reading: the most a drag of the scroll bar waits for.
    int m_maxFetchBatch = 65536;
};

// A header that can show a second row of group headings above the column titles.
class DbGridHeader : public QHeaderView
{
    Q_OBJECT
public:
    explicit DbGridHeader(QWidget* parent = nullptr);
    // The grouped range (first and last logical column) of a column; {-1,-1} when the
    // column belongs to no group.
    QPair<int, int> groupRange(int logicalIndex) const;
    QString groupTitle(int logicalIndex) const;
    bool hasGroups() const;
    QSize sizeHint() const override;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    DbGridModel* gridModel() const;
};

// The indicator column: the marker of the current record in its state.
class DbGridIndicator : public QHeaderView
{
    Q_OBJECT
public:
    explicit DbGridIndicator(DbGrid* grid);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    DbGrid* m_grid;
};

class DbGrid : public QTableView
{
    Q_OBJECT
public:
    explicit DbGrid(QWidget* parent = nullptr);
    ~DbGrid() override;

    DataSource* dataSource() const { return m_source; }
    void setDataSource(DataSource* source);
    DataSet* dataSet() const;
    void setColumns(const QList<DbGridColumn>& columns);
    QList<DbGridColumn> columns() const { return m_model->columns(); }
    DbGridModel* gridModel() const { return m_model; }
    DbGridHeader* gridHeader() const { return m_header; }

    bool editable() const { return m_model->editable(); }
    void setEditable(bool on);
    // Paints cells in colours of the caller's choosing (DbGridModel::CellColour), say a
    // ticked flag in red; null: the style's colours.
    void setCellColour(DbGridModel::CellColour colour) { m_model->setCellColour(std::move(colour)); }
    bool readOnly() const { return !editable(); }
    void setReadOnly(bool on) { setEditable(!on); }
    bool confirmDelete() const { return m_confirmDelete; }
    void setConfirmDelete(bool on) { m_confirmDelete = on; }
    bool deleteOnDeleteKey() const { return m_deleteOnDeleteKey; }
    void setDeleteOnDeleteKey(bool on) { m_deleteOnDeleteKey = on; }
    bool insertOnInsertKey() const { return m_insertOnInsertKey; }
    void setInsertOnInsertKey(bool on) { m_insertOnInsertKey = on; }

    // Pixel width of a column of the given width in characters.
    int charsToPixels(int chars) const;
    // The width the grid needs to show every column whole: its frame, the row indicator,
    // the columns and room for a vertical scroll bar.
    int widthForAllColumns() const;
    // Deletes the current record (asking first when confirmDelete); errors are shown.
    // Returns whether a record was deleted.
    bool deleteCurrentRecord();

    // What the indicator column shows for a row.
    enum class RowMarker
    {
        None,
        Current,
        Edit,
        Insert
    };
    RowMarker rowMarker(int row) const;

    // Writes the text of an open cell editor into the record (the editor closes).
    void commitOpenEditor();
    // Whether the record holds a change made here and not yet posted (an open cell
    // editor counts once commitOpenEditor has run).
    bool hasPendingEdit() const;
    // Posts a pending change; errors are shown. Returns whether nothing is left pending.
    bool postPendingEdit();
    // For a window about to close: with a pending change in an editable grid, asks
    // SavePendingEditQuestion (Yes/No/Cancel). Yes posts it, No cancels it; returns
    // whether the window may close (false on Cancel or when the post failed).
    bool askToSavePendingEdit();
    static inline const QString SavePendingEditQuestion = QStringLiteral("Save changes?");

signals:
    void enterPressed();
    void insertPressed();
    void deletePressed();
    void characterTyped(QChar ch);
    void rowActivated(int row); // double click on a row (the record is current then)

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override; // a new font re-measures the columns
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    void bindSource();
    void followDataSet(int row);
    void applyWidths();
    void applyEditTriggers();
    void applyRichTextDelegates();

    DbGridModel* m_model = nullptr;
    QAbstractItemDelegate* m_richTextDelegate = nullptr;
    QList<int> m_richTextColumns;
    DbGridHeader* m_header = nullptr;
    QPointer<DataSource> m_source;
    QList<QMetaObject::Connection> m_sourceConnections;
    bool m_syncing = false;
    bool m_leavingRow = false; // the view is moving to another row (which posts by itself)
    bool m_confirmDelete = true;
    bool m_deleteOnDeleteKey = false;
    bool m_insertOnInsertKey = false;
};
