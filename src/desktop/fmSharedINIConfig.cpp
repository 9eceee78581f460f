/*
 * Builds a modal grid window over one group of the shared settings table and drives it through a
 * single call. ShowSharedINIConfig constructs the form, opens the query for the group with
 * OpenGroup, centres and runs the window, then calls FinishEditing to post any pending row and
 * close the query. The query, its data source and the grid are chained in that order, and only the
 * value column can be edited.
 */
#include "desktop/fmSharedINIConfig.h"

#include "foundation/KvConfigInfo.h"
#include "foundation/KvSQLDatabase.h"
#include "platform/DataSet.h"
#include "platform/DataSource.h"
#include "platform/MessageService.h"
#include "settings/SiteConnection.h"
#include "widgets/DbGrid.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <memory>

TfrmSharedINIConfig::TfrmSharedINIConfig(QWidget* AOwner) : TOrvThemeForm(AOwner, Qt::Dialog)
{
    setObjectName(QStringLiteral("frmSharedINIConfig"));
    setWindowTitle(QStringLiteral("Shared INI Config"));
    setSizeGripEnabled(false);

    KvConfigInfo = new TKvConfigInfo(this);
    KvConfigInfo->setObjectName(QStringLiteral("KvConfigInfo"));
    dbCFG = NewSiteConnection(this, QStringLiteral("dbCFG"), KvConfigInfo, QStringLiteral("CFG"));

    qrySharedINI = new DataSet(this);
    qrySharedINI->setObjectName(QStringLiteral("qrySharedINI"));
    qrySharedINI->setConnection(dbCFG);
    qrySharedINI->setSql(QStringLiteral("SELECT * FROM SharedINI\n"
                                        "WHERE VariableGroup = :VariableGroup\n"
                                        "ORDER BY VariableGroup, VariableId"));
    qrySharedINI->setUpdateTableName(QStringLiteral("SharedINI"));
    struct Declared
    {
        const char* name;
        const char* label;
    };
    // Group, Id and Value are declared as 100-character strings under shorter display labels. The
    // key column below is declared apart because it is hidden and 22 long.
    for (const Declared& d : {Declared{"VariableGroup", "Group"}, Declared{"VariableId", "Id"},
                              Declared{"VariableValue", "Value"}}) {
        Field* f = qrySharedINI->addField(QString::fromLatin1(d.name), FieldType::String, 100);
        f->setDisplayLabel(QString::fromLatin1(d.label));
    }
    qrySharedINI->addField(QStringLiteral("UNIQUEKEY"), FieldType::String, 22)->setVisible(false);
    // Name and group are read only on the fields as well as in the grid, so VariableValue is the
    // only column any control can change.
    qrySharedINI->fieldByName(QStringLiteral("VariableId"))->setReadOnly(true);
    qrySharedINI->fieldByName(QStringLiteral("VariableGroup"))->setReadOnly(true);

    dsSharedINI = new DataSource(this);
    dsSharedINI->setObjectName(QStringLiteral("dsSharedINI"));
    dsSharedINI->setDataSet(qrySharedINI);

    grdSharedINI = new DbGrid(this);
    grdSharedINI->setObjectName(QStringLiteral("grdSharedINI"));
    // The group column is left out of the grid because every row of an opened query shares the one
    // group passed to OpenGroup.
    grdSharedINI->setColumns(
        {DbGridColumn::text(QStringLiteral("VariableId"), 30, QStringLiteral("Id")).asReadOnly(),
         DbGridColumn::text(QStringLiteral("VariableValue"), 50, QStringLiteral("Value"))});
    grdSharedINI->setDataSource(dsSharedINI);
    grdSharedINI->setEditable(true);
    grdSharedINI->setConfirmDelete(true);

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    // With neither default nor auto-default set, OK is no default button, so pressing Enter in a
    // grid cell does not accept the window.
    btnOK->setDefault(false);
    btnOK->setAutoDefault(false);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grdSharedINI, 1);
    layout->addLayout(buttons);
    resize(grdSharedINI->charsToPixels(84), 360);

    AfterConstruction();
}

TfrmSharedINIConfig::~TfrmSharedINIConfig()
{
    // Closing can raise; the exception is swallowed so that it never leaves the destructor.
    try {
        qrySharedINI->close();
    } catch (const std::exception&) {
    }
}

void TfrmSharedINIConfig::OpenGroup(const QString& AVariableGroup)
{
    // Closing first lets a second call run the query again with the new group.
    qrySharedINI->close();
    qrySharedINI->setParamValue(QStringLiteral("VariableGroup"), AVariableGroup);
    qrySharedINI->open();
}

void TfrmSharedINIConfig::FinishEditing()
{
    // Only a row in Edit or Insert state holds a pending change. In browse state the query is just
    // closed.
    if (qrySharedINI->state() == DataSetState::Edit || qrySharedINI->state() == DataSetState::Insert) {
        qrySharedINI->updateRecord();
        qrySharedINI->post();
    }
    qrySharedINI->close();
}

void ShowSharedINIConfig(const QString& AVariableGroup, const QString& ACaption)
{
    // The unique_ptr frees the window on every way out, including the early return when opening
    // fails.
    auto form = std::make_unique<TfrmSharedINIConfig>(QApplication::activeWindow());
    form->setWindowTitle(ACaption);
    try {
        form->OpenGroup(AVariableGroup);
    } catch (const EKvException& e) {
        MessageService::instance().error(e.message());
        return;
    }
    if (const QScreen* screen = form->screen()) {
        QRect r = form->frameGeometry();
        r.moveCenter(screen->availableGeometry().center());
        form->move(r.topLeft());
    }
    // The result of exec is not checked, so closing the window by any means, not only OK, goes on
    // to post the pending row.
    form->exec();
    try {
        form->FinishEditing();
    } catch (const EKvException& e) {
        MessageService::instance().error(e.message());
        try {
            // Cancel drops the edit that failed to post before the close. The inner catch keeps
            // this clean-up from raising out of the function.
            form->qrySharedINI->cancel();
            form->qrySharedINI->close();
        } catch (const std::exception&) {
        }
    }
}
