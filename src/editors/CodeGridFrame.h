#pragma once
// The frame of a small code table edited in place: from top to bottom a navigator bar
// (Insert, Delete, Edit, Post, Cancel, Refresh), an editable grid over the table, which
// also deletes the current row with its Delete key, and a bottom panel with "&Close",
// which closes the window holding the frame. Delete is off while the row shown is being
// added or edited. The inmate status and disposition code frames are two of them.
//
// Object names: "navTable", the grid as the frame names it, "pnlBottom", "btnClose".
#include "widgets/DbGrid.h"

#include <QWidget>

class DataSource;
class DbNavigator;
class QHBoxLayout;
class QPushButton;

class CodeGridFrame : public QWidget
{
    Q_OBJECT
public:
    CodeGridFrame(DataSource* source, const QString& gridName, const QList<DbGridColumn>& columns,
                  QWidget* parent = nullptr);

    DbNavigator* navigator() const { return m_navigator; }
    DbGrid* grid() const { return m_grid; }
    QPushButton* closeButton() const { return m_close; }

    // Opens the table, or re-reads it when it is open already. Errors are shown.
    void openOrRefresh();

public slots:
    void btnCloseClick();

protected:
    // The bottom panel's row, "&Close" at its right end, for controls of the frame's own.
    QHBoxLayout* bottomRow() const { return m_bottomRow; }

private:
    DataSource* m_source;
    DbNavigator* m_navigator = nullptr;
    DbGrid* m_grid = nullptr;
    QPushButton* m_close = nullptr;
    QHBoxLayout* m_bottomRow = nullptr;
};
