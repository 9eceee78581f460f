#pragma once
// The list window of every code table: a read-only grid over the member's data source
// of the configuration data module the window is given (EditorContext, from the editor
// registry; the window keeps the modules and hands them to its edit window) and the buttons "&Add A New
// Record",
// "&View/Edit Selected Record", "&Delete Selected Record" and "&Close". What differs
// between the lists comes from the member's CodeTableDescription.
//
// Enter on a grid row opens the row as View/Edit does (also in lists whose grid ignores
// double clicks); in a grid that edits in place, Enter on a row being edited posts it.
//
// Above the grid a search box narrows the rows as one types (a row stays when any of its
// text columns contains the typed text, letter case ignored), and a click on a column
// title sorts the list by that column (a second click reverses it). Both work on the
// dataset in the client (a local filter, and a re-read ordered by a column named in the
// description), change nothing that is stored, and are undone when the window closes.
//
// Closing the window while a row typed into an editable grid is not posted yet asks
// whether to save it (DbGrid::askToSavePendingEdit); Cancel keeps the window open.
//
// A description may add buttons of its own before "&Close", rename the standard ones,
// compute values of a new row, guard a delete with a message of its own and check every
// post of its dataset while the window is open (CodeTableDescription).
//
// Object names: "edtSearch", "grdList", "btnAdd", "btnViewEdit", "btnDelete", "btnClose".
// The window's class name is the member's where it has one (TfrmCFGJUDGE, ..., the units
// fmCFG*.h; the description's listWindow makes it), else TfrmCodeTableList itself; its
// objectName is always the description's windowClass without its T ("frmCFGJUDGE").
#include "desktop/utThemeSupport.h"
#include "editors/CodeTableDescription.h"

#include <QString>
#include <functional>

class DataSet;
class DataSource;
class DbGrid;
class QDialog;
class QLineEdit;
class QPushButton;

class TfrmCodeTableList : public TOrvThemeForm
{
    Q_OBJECT
public:
    // Raises EKvException when modules holds no configuration data module.
    TfrmCodeTableList(const CodeTableDescription& description, const EditorContext& modules,
                      QWidget* owner = nullptr);
    ~TfrmCodeTableList() override;

    const CodeTableDescription& description() const { return m_d; }
    const EditorContext& modules() const { return m_modules; }
    DataSet* dataSet() const { return m_dataSet; }
    DataSource* dataSource() const { return m_source; }
    DbGrid* grid() const { return m_grid; }
    QLineEdit* searchBox() const { return m_search; }
    QPushButton* button(const QString& objectName) const;

    // The column the list is sorted by ("" when in its own order) and the direction.
    QString sortField() const { return m_sortField; }
    bool sortDescending() const { return m_sortDescending; }
    // Sorts by a column of the description (a second call for the same column reverses
    // the order). Unknown names are ignored.
    void sortByColumn(const QString& fieldName);

public slots:
    void btnAddClick();
    void btnViewEditClick();
    void btnDeleteClick();
    void btnCloseClick();
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void openEditor();
    void fitToColumns();
    void applySearch(const QString& text);
    bool acceptsRow(DataSet* ds) const;
    void reorder(bool changeOrder, const QString& orderBy);
    void refreshList();
    void leave();
    void installPostCheck();
    bool refused(const CodeTableRowCheck& check);
    bool emptyListStops(const EmptyListMessage& message);

    const CodeTableDescription m_d; // a copy: a description made at run time may go first
    const EditorContext m_modules;
    DataSet* m_dataSet = nullptr;
    DataSource* m_source = nullptr;
    DbGrid* m_grid = nullptr;
    QLineEdit* m_search = nullptr;
    QString m_searchText;
    std::function<bool(DataSet*)> m_savedFilterRecord;
    bool m_savedFiltered = false;
    bool m_searching = false;
    QString m_originalOrder;
    QString m_sortField;
    bool m_sortDescending = false;
    DataSetHandler m_savedBeforePost;
    bool m_postCheckInstalled = false;
    bool m_shown = false;
    bool m_left = false;
};
