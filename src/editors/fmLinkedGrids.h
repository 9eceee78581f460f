#pragma once
// The master/detail window: the levels of a LinkedGridsDescription, each a grid (or a
// lookup list that picks the parent row), side by side or stacked, and the buttons
// "btnAdd", "btnViewEdit", "btnDelete" and "btnClose". Add, View/Edit and Delete act on
// the level whose grid has the focus (the first grid when the window opens) and take that
// level's captions. A double click or Enter on a row does what View/Edit does, and the
// description's add and delete characters typed in a grid do Add and Delete for it.
//
// Between splitters (LinkedGridsDescription::splitters) the grids share the window's width:
// a grid that needs less than an equal share gets what it needs, the others share the rest,
// until the user moves a splitter.
//
// A detail level follows its parent's current row: a local filter on its link column, its
// query reopened with the parent's key as parameter, or the dataset's own master/detail
// link. Datasets the window opened are closed when it closes, and filters and orders it
// set are undone (a master/detail link stays: it is the data module's).
//
// Object names: the window's class name without its T ("frmCFGIssueProp"); grids
// "grd" + level name, lookup lists "cbo" + level name.
#include "app/EditorContext.h"
#include "desktop/utThemeSupport.h"
#include "editors/LinkedGridsDescription.h"

#include <QList>
#include <QString>

class DataSet;
class DataSource;
class DbGrid;
class DbLookupCombo;
class QPushButton;

class TfrmLinkedGrids : public TOrvThemeForm
{
    Q_OBJECT
public:
    TfrmLinkedGrids(const LinkedGridsDescription& description, const EditorContext& modules,
                    QWidget* owner = nullptr);
    ~TfrmLinkedGrids() override;

    const LinkedGridsDescription& description() const { return m_d; }
    // The data modules the window was opened with (from the registry that made it).
    const EditorContext& modules() const { return m_modules; }
    int levelCount() const { return int(m_levels.size()); }
    DataSet* dataSet(int level) const { return m_levels.at(level).dataSet; }
    DataSource* dataSource(int level) const { return m_levels.at(level).source; }
    DbGrid* grid(int level) const { return m_levels.at(level).grid; }
    DbLookupCombo* lookupList(int level) const { return m_levels.at(level).list; }
    QPushButton* button(const QString& objectName) const;
    // The level the buttons act on.
    int activeLevel() const { return m_active; }
    void setActiveLevel(int level);

    // Makes the level's parent follow: filter or reopen the level below the given one.
    void followParent(int level);
    // Re-reads a level from the database, keeping its current row where it still exists.
    void reloadLevel(int level);

public slots:
    void btnAddClick();
    void btnViewEditClick();
    void btnDeleteClick();
    void btnCloseClick();
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Before Delete asks its question about the level's current row: false stops the
    // delete (the window has said why).
    virtual bool mayDelete(int level);
    // OK of the record dialog of a level whose dialog does not post: the row is still
    // pending; true posts it, false drops it (the window has said why).
    virtual bool acceptPendingRow(int level, bool adding);
    // Add (the new row made, its defaults set) and View/Edit of a level: the level's
    // record dialog. A window with an edit window of its own for a level replaces it.
    // Returns whether the row was saved.
    virtual bool editRow(int level, bool adding);

private:
    struct Level
    {
        DataSet* dataSet = nullptr;
        DataSource* source = nullptr;
        DbGrid* grid = nullptr;
        DbLookupCombo* list = nullptr;
        QString savedOrder;
        bool orderChanged = false;
        bool filterSet = false;
    };
    const LinkedGridLevel& desc(int level) const { return m_d.levels.at(level); }
    void pickFromList(int level);
    void syncList(int level);
    void fitGrids();
    void leave();

    const LinkedGridsDescription m_d;
    const EditorContext m_modules;
    TdtmVARDO& m_vardo;
    std::vector<Level> m_levels;
    int m_active = 0;
    bool m_shown = false;
    bool m_left = false;
    bool m_splitByUser = false; // the user moved a splitter: the window keeps the widths
};
