// The configuration data module as its subsystem groups build it, on a demonstration
// site: every dataset of every group opens against the site's schema.
#include "app/dmVARDO.h"

#include "foundation/KvDataModule.h"
#include "platform/DsTable.h"
#include "platform/MessageService.h"
#include "server/EmbeddedServerInstall.h"
#include "server/Passwords.h"
#include "server/SiteAdmin.h"

#include <QTemporaryDir>
#include <QtTest>

class TestVardoGroups : public QObject
{
    Q_OBJECT
private slots:
    void everyDataSetOnTheDemoSite();

private:
    MessageScript boxes;
};

// Every dataset of every group of the module opens on a demonstration site (so its declared
// fields are columns of the site's schema) and shows every row through its field rules.
// Datasets whose statement their user sets are given one over their own table.
void TestVardoGroups::everyDataSetOnTheDemoSite()
{
    InstallEmbeddedServer();
    Passwords::setMinimumHashCostForTests();
    QTemporaryDir dir;
    const SiteAdmin::InitResult demo = SiteAdmin::initSite(dir.filePath(QStringLiteral("demo")), true);
    TdtmVARDO dm(nullptr, demo.files.iniFile);
    const QHash<QString, QString> ownStatement = {
        {QStringLiteral("QryCell"), QStringLiteral("SELECT * FROM CfgCell")},
        {QStringLiteral("qryGenericCellInfo"), QStringLiteral("SELECT * FROM CfgCell")},
        {QStringLiteral("qryPropertyLocationFull"), QStringLiteral("SELECT * FROM CFGPROPC")},
        {QStringLiteral("qryCFGCount"), QStringLiteral("SELECT COUNT(*) FROM CFGMOVE")},
        {QStringLiteral("qryCFGGeneric"), QStringLiteral("SELECT 1 AS One")},
        {QStringLiteral("QryGeneric"), QStringLiteral("SELECT 1 AS One")}};
    int rows = 0;
    for (DataSet* ds : dm.DataSets()) {
        const QString name = ds->objectName();
        if (!dynamic_cast<TableDataSet*>(ds) && ds->sql().isEmpty()) {
            QVERIFY2(ownStatement.contains(name), qPrintable(name + QStringLiteral(" has no statement")));
            ds->setSql(ownStatement.value(name));
        }
        for (Param& p : ds->params())
            p.value = 0;
        try {
            ds->open();
            for (ds->first(); !ds->eof(); ds->next(), ++rows)
                for (Field* f : ds->fields())
                    (void)f->displayText();
            ds->close();
        } catch (const std::exception& e) {
            QFAIL(qPrintable(name + QStringLiteral(": ") + TKvDataModule::ErrorText(e)));
        }
    }
    QVERIFY(rows > 0); // the demonstration data reached some of them
    QVERIFY(boxes.shown().isEmpty());
}

QTEST_MAIN(TestVardoGroups)
#include "tst_vardogroups.moc"
