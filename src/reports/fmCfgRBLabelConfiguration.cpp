/*
 * Shows the rows of the configuration module's label printer table in a one-column grid and lets
 * the user add, view/edit or delete them. The table is opened when the window is shown and closed
 * whenever the dialog finishes. ReadRecord and WriteRecord convert between the current row and a
 * TLabelConfiguration. The add and edit handlers first run the editLabelConfiguration callback on
 * a copy; only after it returns true do they append or edit, write, post and refresh inside
 * runGuarded, cancelling the pending change if writing or posting throws.
 */
#include "reports/fmCfgRBLabelConfiguration.h"

#include "app/dmVARDO.h"
#include "foundation/KvMSAccess.h"
#include "platform/DataSet.h"
#include "platform/Field.h"
#include "platform/MessageService.h"
#include "platform/RunGuarded.h"
#include "reports/fmRBLabelConfiguration.h"
#include "widgets/DbGrid.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

// The table pointer is taken once from the module and used for the window's whole life; the grid
// is bound to the module's matching data source.
TfrmCfgRBLabelConfiguration::TfrmCfgRBLabelConfiguration(const EditorContext& modules, QWidget* AOwner)
    : TOrvThemeForm(AOwner), m_table(modules.vardoModule().tblCfgLabelPrinters)
{
    setObjectName(QStringLiteral("frmCfgRBLabelConfiguration"));
    setWindowTitle(QStringLiteral("Label Printer Types"));
    // Default editor; a test can assign another function to editLabelConfiguration before
    // triggering a command.
    editLabelConfiguration = [](TLabelConfiguration& config, QWidget* owner) {
        return EditLabelConfiguration(config, owner);
    };
    DBGridCFGCTQ = new DbGrid(this);
    DBGridCFGCTQ->setObjectName(QStringLiteral("DBGridCFGCTQ"));
    DBGridCFGCTQ->setColumns(
        {DbGridColumn::text(QStringLiteral("Description"), 66, QStringLiteral("Description"))});
    DBGridCFGCTQ->setDataSource(modules.vardoModule().dsCfgLabelPrinters);
    btnAdd = new QPushButton(QStringLiteral("&Add A New Record"), this);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnViewEdit = new QPushButton(QStringLiteral("&View/Edit Selected Record"), this);
    btnViewEdit->setObjectName(QStringLiteral("btnViewEdit"));
    btnDelete = new QPushButton(QStringLiteral("&Delete Selected Record"), this);
    btnDelete->setObjectName(QStringLiteral("btnDelete"));
    btnClose = new QPushButton(QStringLiteral("&Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btnAdd, btnViewEdit, btnDelete, btnClose})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBGridCFGCTQ, 1);
    layout->addLayout(buttons);
    connect(btnAdd, &QPushButton::clicked, this, &TfrmCfgRBLabelConfiguration::btnAddClick);
    connect(btnViewEdit, &QPushButton::clicked, this, &TfrmCfgRBLabelConfiguration::btnViewEditClick);
    // A double-click on the grid runs the same handler as the View/Edit button.
    connect(DBGridCFGCTQ, &DbGrid::doubleClicked, this, &TfrmCfgRBLabelConfiguration::btnViewEditClick);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmCfgRBLabelConfiguration::btnDeleteClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // The width fits whichever is wider, all grid columns or the button row, plus 24 pixels; the
    // height starts at 360.
    resize(std::max(DBGridCFGCTQ->widthForAllColumns() + 24, buttons->sizeHint().width() + 24), 360);
}

TfrmCfgRBLabelConfiguration::~TfrmCfgRBLabelConfiguration() = default;

void TfrmCfgRBLabelConfiguration::showEvent(QShowEvent* event)
{
    TOrvThemeForm::showEvent(event);
    // Opening only when inactive means showing the window again does not reopen a table that is
    // already open.
    if (!m_table->active()) m_table->open();
}

void TfrmCfgRBLabelConfiguration::done(int result)
{
    // This runs for every result, including the Close button's reject, so the table is closed
    // however the dialog ends.
    if (m_table->active()) m_table->close();
    TOrvThemeForm::done(result);
}

TLabelConfiguration TfrmCfgRBLabelConfiguration::ReadRecord(DataSet* table)
{
    auto number = [table](const char* name) {
        return table->fieldByName(QString::fromLatin1(name))->asFloat();
    };
    TLabelConfiguration c;
    c.Description = table->fieldByName(QStringLiteral("Description"))->asString();
    c.PWidth = number("PageWidth");
    c.PHeight = number("PageHeight");
    c.MTop = number("MarginTop");
    c.MBottom = number("MarginBottom");
    c.MLeft = number("MarginLeft");
    c.MRight = number("MarginRight");
    c.Portrait = table->fieldByName(QStringLiteral("Portrait"))->asBoolean();
    // The stored integer is narrowed to qint16 to match ColumnCount.
    c.ColumnCount = qint16(table->fieldByName(QStringLiteral("ColumnCount"))->asInteger());
    c.RowSpacing = number("RowSpacing");
    c.ColumnPositions = table->fieldByName(QStringLiteral("ColumnPositions"))->asString();
    // The detail size has no column in the table, so every record read gets 3.0 by 1.0;
    // EditLabelConfiguration keeps these two values unchanged.
    c.CfgDetailWidth = 3.0;
    c.CfgDetailHeight = 1.0;
    return c;
}

void TfrmCfgRBLabelConfiguration::WriteRecord(DataSet* table, const TLabelConfiguration& c)
{
    // The description is stored trimmed and ColumnCount is widened back to int; the detail size is
    // never written.
    auto set = [table](const char* name, const QVariant& value) {
        table->fieldByName(QString::fromLatin1(name))->setValue(value);
    };
    set("Description", c.Description.trimmed());
    set("PageWidth", c.PWidth);
    set("PageHeight", c.PHeight);
    set("MarginTop", c.MTop);
    set("MarginBottom", c.MBottom);
    set("MarginLeft", c.MLeft);
    set("MarginRight", c.MRight);
    set("Portrait", c.Portrait);
    set("ColumnCount", int(c.ColumnCount));
    set("RowSpacing", c.RowSpacing);
    set("ColumnPositions", c.ColumnPositions);
}

void TfrmCfgRBLabelConfiguration::btnAddClick()
{
    TLabelConfiguration config;
    // The editor starts from a default-constructed configuration; returning false leaves the table
    // untouched.
    if (!editLabelConfiguration(config, this)) return;
    runGuarded([&] {
        m_table->append();
        try {
            WriteRecord(m_table, config);
            m_table->post();
        } catch (...) {
            m_table->cancel();
            throw;
        }
        // Rereads the posted row.
        m_table->refreshRecord();
    });
    // Focus goes back to the grid whether or not the write succeeded.
    DBGridCFGCTQ->setFocus();
}

void TfrmCfgRBLabelConfiguration::btnViewEditClick()
{
    if (m_table->isEmpty()) {
        MessageService::instance().information(QStringLiteral("There are no records to view or edit."));
        return;
    }
    TLabelConfiguration config = ReadRecord(m_table);
    if (!editLabelConfiguration(config, this)) return;
    runGuarded([&] {
        m_table->edit();
        try {
            WriteRecord(m_table, config);
            m_table->post();
        } catch (...) {
            m_table->cancel();
            throw;
        }
        m_table->refreshRecord();
    });
    DBGridCFGCTQ->setFocus();
}

void TfrmCfgRBLabelConfiguration::btnDeleteClick()
{
    if (m_table->isEmpty()) {
        MessageService::instance().information(QStringLiteral("There are no records to delete."));
        return;
    }
    // The question names the current row's description.
    const QString question = QStringLiteral("Delete Label Printer Type ( %1 )?")
                                 .arg(m_table->fieldByName(QStringLiteral("Description"))->asString());
    if (!MessageService::instance().confirm(question)) return;
    // Deletes the grid's current row; any failure is reported through runGuarded.
    runGuarded([&] { m_table->deleteRecord(); });
}
