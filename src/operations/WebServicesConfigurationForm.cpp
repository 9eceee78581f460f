/*
 * Shows the CfgWebServices table, sorted by service name, in a grid where service addresses are
 * edited in place. The constructor builds the table, its data source, the grid and the Close
 * button, then opens the table on the VARDO module's jail connection. If opening fails, the error
 * is reported and the window still appears. The BeforeInsert abort and the disabled Insert and
 * Delete keys mean rows can only be edited. Each post stamps the row with the time and the user,
 * and done() stores any pending edit before closing the table.
 */
#include "operations/WebServicesConfigurationForm.h"

#include "app/dmVARDO.h"
#include "foundation/KvDataModule.h"
#include "foundation/KvMSAccess.h"
#include "foundation/KvSQLDatabase.h"
#include "platform/DataSet.h"
#include "platform/DataSource.h"
#include "platform/Field.h"
#include "platform/KvExceptions.h"
#include "session/dmAccess.h"
#include "widgets/DbGrid.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfrmWebServices::TfrmWebServices(const EditorContext& modules, QWidget* AOwner)
    : TOrvThemeForm(AOwner, Qt::Dialog), m_modules(modules)
{
    TdtmVARDO& vardo = m_modules.vardoModule();
    setObjectName(QStringLiteral("frmWebServices"));
    setWindowTitle(QStringLiteral("Configure Web Services"));

    tblWebServices = new TKvMSTable(this);
    tblWebServices->setObjectName(QStringLiteral("tblWebServices"));
    tblWebServices->setConnection(vardo.dbJail);
    tblWebServices->setTableName(QStringLiteral("CfgWebServices"));
    tblWebServices->setOrderFields(QStringLiteral("ServiceName"));
    // Services come from the database only: an insert is abandoned without a word.
    tblWebServices->setEvent(DataSetEvent::BeforeInsert, [](DataSet*) { throw EAbort(); });
    // Runs before every post, both for grid edits and for the post in done().
    tblWebServices->setEvent(DataSetEvent::BeforePost, [this](DataSet*) { tblWebServicesBeforePost(); });
    dsWebServices = new DataSource(this);
    dsWebServices->setObjectName(QStringLiteral("dsWebServices"));
    dsWebServices->setDataSet(tblWebServices);

    grdServices = new DbGrid(this);
    grdServices->setObjectName(QStringLiteral("grdServices"));
    grdServices->setColumns(
        {DbGridColumn::text(QStringLiteral("ServiceName"), 50, QStringLiteral("Service Name")).asReadOnly(),
         DbGridColumn::text(QStringLiteral("ServiceAddress"), 80, QStringLiteral("Service Address"))});
    grdServices->setEditable(true);
    // Together with the BeforeInsert abort, this keeps the keyboard from adding or removing rows.
    grdServices->setInsertOnInsertKey(false);
    grdServices->setDeleteOnDeleteKey(false);
    grdServices->setDataSource(dsWebServices);
    btnClose = new QPushButton(QStringLiteral("Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setAutoDefault(false);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grdServices, 1);
    layout->addLayout(buttons);

    // An open failure is reported and not rethrown, so the window still opens with an empty grid.
    try {
        tblWebServices->open();
    } catch (const std::exception& error) {
        ReportHandledError(error, QStringLiteral("TfrmWebServices.FormCreate"));
    }
    AfterConstruction();
    // Measured in the window's own font, known only now.
    grdServices->setMinimumWidth(grdServices->widthForAllColumns());
}

TfrmWebServices::~TfrmWebServices()
{
    CloseTable();
}

void TfrmWebServices::tblWebServicesBeforePost()
{
    TdtmVARDO& vardo = m_modules.vardoModule();
    // This is checked before any field is set, so without an access module the row is left
    // unstamped and the post fails with this message.
    if (!m_modules.access) throw EKvException(QStringLiteral("The access module has not been created."));
    tblWebServices->fieldByName(QStringLiteral("ModifiedDateTime"))->setValue(QDateTime::currentDateTime());
    // The access module turns the signed-in user's login name into the personnel number stored
    // with the row.
    tblWebServices->fieldByName(QStringLiteral("MOdifiedBy"))
        ->setAsString(m_modules.access->GetLoginPERNO(vardo.xsUserName));
}

void TfrmWebServices::CloseTable() noexcept
{
    // Runs in done() and again in the destructor, which is why it is declared noexcept.
    TKvDataModule::CloseQuietly(tblWebServices);
}

void TfrmWebServices::done(int result)
{
    // A row still being edited is stored (with its time and user) before the window goes.
    grdServices->commitOpenEditor();
    // Only an open table in Edit or Insert has a row to store. A failed post is reported, and the
    // table is still closed and the window still finishes.
    if (tblWebServices->active() &&
        (tblWebServices->state() == DataSetState::Edit || tblWebServices->state() == DataSetState::Insert)) {
        try {
            tblWebServices->post();
        } catch (const std::exception& error) {
            ReportHandledError(error, QStringLiteral("TfrmWebServices.FormClose"));
        }
    }
    CloseTable();
    TOrvThemeForm::done(result);
}
