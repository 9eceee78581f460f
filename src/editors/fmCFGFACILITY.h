#pragma once
// The facility list: facilities, their dorms, the dorms' cells and the cells' beds, four
// grids side by side (see TfrmLinkedGrids and FacilityListDescription). Cells are added
// and edited in the cell editor (TfrmCellEdit); the other levels in their record dialogs.
//
// The levels are linked by value (a dorm names its facility's id, a cell its facility's
// id and dorm code, a bed its cell's key): a delete takes everything below it with it,
// in one unit of work, and a facility id or dorm code stays as it is while rows below
// name it.
#include "editors/fmLinkedGrids.h"

class TfrmCFGFACILITY : public TfrmLinkedGrids
{
    Q_OBJECT
public:
    enum Level
    {
        FacilityLevel,
        DormLevel,
        CellLevel,
        BedLevel
    };
    TfrmCFGFACILITY(const LinkedGridsDescription& description, const EditorContext& modules,
                    QWidget* owner = nullptr);
    ~TfrmCFGFACILITY() override;

public slots:
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool editRow(int level, bool adding) override;

private:
    void restoreModule();

    QString m_cellSql; // the cell query's statement before the window ordered it
    bool m_openedLevels = false;
    bool m_restored = false;
};

// The window's description: its levels, columns, captions, dialogs and delete rules.
LinkedGridsDescription FacilityListDescription();

// The cascades of the window, each one unit of work: the beds of every cell of the current
// facility, its cells, dorms and the facility itself; the beds and cells of the current
// dorm and the dorm; the beds of the current cell and the cell.
void DeleteFacilityWithDorms(TdtmVARDO& module, TfrmLinkedGrids& window);
void DeleteDormWithCells(TdtmVARDO& module, TfrmLinkedGrids& window);
void DeleteCellWithBeds(TdtmVARDO& module, TfrmLinkedGrids& window);
