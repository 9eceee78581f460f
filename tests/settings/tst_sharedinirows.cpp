// One row per shared setting: stations that write a new setting at the same moment end
// with one row, and a site from before the unique index has its duplicates merged. A
// setting written by another station is read at once by a module that keeps its read
// statement prepared.
#include "settings_fixture.h"

#include "foundation/KvSQLDatabase.h"
#include "platform/KvExceptions.h"
#include "server/SiteSchema.h"
#include "settings/dmSharedINI.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <vector>

class TestSharedIniRows : public QObject
{
    Q_OBJECT
private slots:
    void simultaneousFirstWritesMakeOneRow();
    void olderSiteKeepsTheNewestOfEachSetting();
    void otherStationsWriteIsReadAtOnce();
};

namespace {

// Runs helper_sharedini to completion: the other station writes <id>1 of the group.
bool writeFromOtherStation(const QString& iniFile, const QString& group, const QString& id,
                           const QString& value)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KORVEL_INI"), iniFile);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(JAILCFG_HELPER_DIR "/helper_sharedini"), {group, id, value, QStringLiteral("1")});
    while (!p.canReadLine())
        if (!p.waitForReadyRead(30000)) return false;
    if (p.readLine().trimmed() != "READY") return false;
    p.write("go\n");
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        qWarning() << p.readAllStandardError();
        return false;
    }
    return true;
}

} // namespace

void TestSharedIniRows::otherStationsWriteIsReadAtOnce()
{
    SettingsSite site;
    TdtmSharedINI module;
    QStringList errors;
    module.SetErrorReporter([&errors](const QString& text) { errors << text; });
    const QString group = QStringLiteral("Booking"), id = QStringLiteral("OtherStation1");

    // read before the row exists: the default, and the read statement is kept from now on
    QCOMPARE(module.GetStringValue(group, id, QStringLiteral("none")), QStringLiteral("none"));
    QVERIFY(writeFromOtherStation(site.iniFile(), group, QStringLiteral("OtherStation"),
                                  QStringLiteral("first")));
    QCOMPARE(module.GetStringValue(group, id, QStringLiteral("none")), QStringLiteral("first"));
    // an update of the row by the other station
    QVERIFY(
        writeFromOtherStation(site.iniFile(), group, QStringLiteral("OtherStation"), QStringLiteral("TRUE")));
    QCOMPARE(module.GetStringValue(group, id, QStringLiteral("none")), QStringLiteral("TRUE"));
    QCOMPARE(module.GetBooleanValue(group, id, false), true);
    // the module's connection closed and opened again: the statement is prepared anew
    module.dbCFG->disconnect();
    QVERIFY(
        writeFromOtherStation(site.iniFile(), group, QStringLiteral("OtherStation"), QStringLiteral("42")));
    QCOMPARE(module.GetIntegerValue(group, id, 0), 42);
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
}

void TestSharedIniRows::simultaneousFirstWritesMakeOneRow()
{
    SettingsSite site;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KORVEL_INI"), site.iniFile());
    const int stations = 16, settings = 20;
    std::vector<std::unique_ptr<QProcess>> procs;
    QStringList written;
    for (int i = 0; i < stations; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        written << QStringLiteral("value %1").arg(i);
        p->start(QStringLiteral(JAILCFG_HELPER_DIR "/helper_sharedini"),
                 {QStringLiteral("Booking"), QStringLiteral("NewSetting"), written.last(),
                  QString::number(settings)});
        procs.push_back(std::move(p));
    }
    // all connected before any writes
    for (auto& p : procs) {
        while (!p->canReadLine())
            QVERIFY2(p->waitForReadyRead(30000), p->readAllStandardError().constData());
        QCOMPARE(p->readLine().trimmed(), QByteArray("READY"));
    }
    for (auto& p : procs) {
        p->write("go\n");
        QVERIFY(p->waitForBytesWritten(10000)); // now, not when its turn to be waited for comes
    }
    for (auto& p : procs) {
        QVERIFY(p->waitForFinished(60000));
        QVERIFY2(p->exitCode() == 0, p->readAllStandardError().constData());
    }
    for (int i = 1; i <= settings; ++i) {
        const QVariantList setting{QStringLiteral("Booking"), QStringLiteral("NewSetting%1").arg(i)};
        QCOMPARE(site.count(QStringLiteral(
                                "SELECT COUNT(*) FROM SharedINI WHERE VariableGroup = ? AND VariableId = ?"),
                            setting),
                 1);
        const QString value =
            site.scalar(QStringLiteral("SELECT VariableValue FROM SharedINI WHERE VariableGroup = ? "
                                       "AND VariableId = ?"),
                        setting)
                .toString();
        QVERIFY2(written.contains(value), qPrintable(value));
    }
}

void TestSharedIniRows::olderSiteKeepsTheNewestOfEachSetting()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("older.db"));
    SiteSchema::migrate(file, {SiteSchema::migrations().first()});
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("older"));
        db.setDatabaseName(file);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY2(q.exec(QStringLiteral("DELETE FROM SharedINI")), qPrintable(q.lastError().text()));
        // two stations inserted Booking/Rows, one in other letter case; the newest is the last
        QVERIFY(q.exec(QStringLiteral(
            "INSERT INTO SharedINI (VariableGroup, VariableId, VariableValue, UNIQUEKEY) VALUES"
            " ('Booking', 'Rows', 'first', 'k1'), ('Other', 'Alone', 'kept', 'k2'),"
            " ('BOOKING', 'rows', 'second', 'k3'), ('Booking', 'Rows', 'newest', 'k4')")));
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("older"));
    SiteSchema::migrate(file);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("migrated"));
    db.setDatabaseName(file);
    QVERIFY(db.open());
    {
        QSqlQuery q(db);
        QVERIFY(q.exec(
            QStringLiteral("SELECT VariableGroup || '|' || VariableId || '|' || VariableValue FROM SharedINI"
                           " ORDER BY VariableGroup")));
        QStringList rows;
        while (q.next())
            rows << q.value(0).toString();
        QCOMPARE(rows,
                 QStringList({QStringLiteral("Booking|Rows|newest"), QStringLiteral("Other|Alone|kept")}));
        // and no second row can come back
        QVERIFY(!q.exec(
            QStringLiteral("INSERT INTO SharedINI (VariableGroup, VariableId, VariableValue, UNIQUEKEY)"
                           " VALUES ('booking', 'ROWS', 'again', 'k5')")));
    }
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("migrated"));
}

QTEST_GUILESS_MAIN(TestSharedIniRows)
#include "tst_sharedinirows.moc"
