/*
 * Builds the frame of an in-place code-table editor around one DataSource that feeds both the
 * navigator and the grid, so a move, post or cancel made in either one shows in the other. The
 * constructor only lays out the navigator, the grid and the close panel from top to bottom; the
 * table is loaded when the host calls openOrRefresh, and Close shuts whatever top-level window
 * holds the frame.
 */
#include "editors/CodeGridFrame.h"

#include "platform/DataSet.h"
#include "platform/DataSource.h"
#include "platform/RunGuarded.h"
#include "widgets/DbNavigator.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

CodeGridFrame::CodeGridFrame(DataSource* source, const QString& gridName, const QList<DbGridColumn>& columns,
                             QWidget* parent)
    : QWidget(parent), m_source(source)
{
    m_navigator = new DbNavigator(this);
    m_navigator->setObjectName(QStringLiteral("navTable"));
    m_navigator->setButtons({DbNavigator::Insert, DbNavigator::Delete, DbNavigator::Edit, DbNavigator::Post,
                             DbNavigator::Cancel, DbNavigator::Refresh});
    // While the current row is being inserted or edited, the navigator's Delete button stays off.
    m_navigator->setDeleteWhileEditing(false);
    m_navigator->setDataSource(source);

    m_grid = new DbGrid(this);
    m_grid->setObjectName(gridName);
    m_grid->setColumns(columns);
    m_grid->setDataSource(source);
    m_grid->setEditable(true);
    // With this set, the Delete key in the grid deletes the current row, in addition to the
    // navigator's Delete button.
    m_grid->setDeleteOnDeleteKey(true);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    // Every column shows whole: the host window grows to the grid's width.
    m_grid->setMinimumWidth(m_grid->widthForAllColumns());

    auto* bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("pnlBottom"));
    m_bottomRow = new QHBoxLayout(bottom);
    m_bottomRow->setContentsMargins(0, 0, 0, 0);
    m_bottomRow->addStretch();
    m_close = new QPushButton(QStringLiteral("&Close"), bottom);
    m_close->setObjectName(QStringLiteral("btnClose"));
    // The Close button never becomes a dialog's default button, so pressing Enter while editing in
    // the grid does not close the window.
    m_close->setAutoDefault(false);
    m_bottomRow->addWidget(m_close);
    connect(m_close, &QPushButton::clicked, this, &CodeGridFrame::btnCloseClick);

    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->addWidget(m_navigator);
    // The stretch factor of 1 gives all the spare height to the grid; the navigator and the bottom
    // panel keep their natural heights.
    main->addWidget(m_grid, 1);
    main->addWidget(bottom);
}

void CodeGridFrame::openOrRefresh()
{
    DataSet* ds = m_source ? m_source->dataSet() : nullptr;
    if (!ds) return;
    // Any failure from open or refresh is handled inside runGuarded, so the call returns normally
    // and the navigator is updated afterwards either way.
    runGuarded([&] {
        if (ds->active())
            ds->refresh();
        else
            ds->open();
    });
    // The buttons are updated after the open or refresh, so that Insert, Delete and the other
    // buttons reflect the state the dataset ended up in.
    m_navigator->updateButtons();
}

void CodeGridFrame::btnCloseClick()
{
    // Closes the top-level window that holds the frame, not just the frame, which is a child
    // widget of that window.
    window()->close();
}
