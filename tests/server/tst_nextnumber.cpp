// Number sequences: one per type, agency and server key, without gaps or repeats, also
// when several processes ask at once.
#include "platform/KvExceptions.h"
#include "routines_fixture.h"
#include "server/EmbeddedServerInstall.h"
#include "server/RoutinesCommon.h"
#include "server/RoutinesNumbers.h"

#include <QProcess>
#include <QSet>
#include <QSqlQuery>
#include <QtTest>
#include <sqlite3.h>
#include <thread>

// Qt Test runs initTestCase first, then each slot in turn; slots ending in _data supply rows to
// their same-named test.
class TstNextNumber : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { InstallEmbeddedServer(); }
    void sequences();
    void throughTheProcedure_data();
    void throughTheProcedure();
    void insideCallersTransaction();
    void concurrentProcesses();
    void numbersAreFlushedOnCommit();
    void everyBusyCodeIsWaitedOut_data();
    void everyBusyCodeIsWaitedOut();
    void writeTransactionWaitsForSharedCacheWriter();
};

void TstNextNumber::sequences()
{
    RoutinesSite site;
    // Hands out the next number of one (type, agency, server key) sequence on the site's
    // connection.
    auto next = [&](const char* type, const char* agency, const char* key) {
        return Routines::nextNumber(site.db(), QString::fromLatin1(type), QString::fromLatin1(agency),
                                    QString::fromLatin1(key));
    };
    // A fresh sequence starts at 1.
    QCOMPARE(next("BK", "ABC", "K1"), QStringLiteral("1"));
    QCOMPARE(next("BK", "ABC", "K1"), QStringLiteral("2"));
    // Trailing blanks are dropped as well: "bk " continues the BK sequence.
    QCOMPARE(next("bk ", "abc", "K1"), QStringLiteral("3")); // codes compare without case
    // A different agency, server key or type each starts its own sequence at 1.
    QCOMPARE(next("BK", "XYZ", "K1"), QStringLiteral("1"));
    QCOMPARE(next("BK", "ABC", "K2"), QStringLiteral("1"));
    QCOMPARE(next("CS", "ABC", "K1"), QStringLiteral("1"));
    // A site may start a sequence elsewhere.
    Routines::exec(site.db(),
                   QStringLiteral("UPDATE CfgNextNumber SET STARTNUMBER = 24000 WHERE TYPE = 'CS'"));
    QCOMPARE(next("CS", "ABC", "K1"), QStringLiteral("24000"));
    QCOMPARE(next("CS", "ABC", "K1"), QStringLiteral("24001"));
}

void TstNextNumber::throughTheProcedure_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<qlonglong>("last");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("nextNumber");
    // Both rows below are set to the same last number; the expected value is last plus one.
    QTest::newRow("first") << "BK" << 0LL << 0 << "1";
    QTest::newRow("type cut to 3") << "BKXX" << 41LL << 0 << "42";
    // A blank type returns 1 and puts the error text in NextNumber instead of a number.
    QTest::newRow("no type") << "  " << 0LL << 1 << "NO NUMBER TYPE";
    // 15 nines is the widest value the 15-character NextNumber parameter takes; one more returns 2
    // and "OVERFLOW".
    QTest::newRow("largest") << "BK" << 999999999999998LL << 0 << "999999999999999";
    QTest::newRow("overflow") << "BK" << 999999999999999LL << 2 << "OVERFLOW";
}

void TstNextNumber::throughTheProcedure()
{
    QFETCH(QString, type);
    QFETCH(qlonglong, last);
    QFETCH(int, result);
    QFETCH(QString, nextNumber);
    RoutinesSite site;
    Routines::exec(site.db(),
                   QStringLiteral("INSERT INTO CfgNextNumber (TYPE, AGENCY, SERVERKEY, LASTNUMBER, UNIQUEKEY)"
                                  " VALUES ('BKX', 'ABC', 'K', ?, 'k1'), ('BK', 'ABC', 'K', ?, 'k2')"),
                   {last, last});
    QList<ProcParam> p{{QStringLiteral("NumberType"), type, ParamDirection::Input, 3},
                       {QStringLiteral("Agency"), QStringLiteral("ABC"), ParamDirection::Input, 4},
                       {QStringLiteral("ServerKey"), QStringLiteral("K"), ParamDirection::Input, 22},
                       {QStringLiteral("NextNumber"), QString(), ParamDirection::InputOutput, 15}};
    // The ";1" suffix on the procedure name is accepted.
    QCOMPARE(site.call(QStringLiteral("kvsp_GetNextNumber;1"), p), result);
    QCOMPARE(p[3].value.toString(), nextNumber);
}

// A caller that already holds a transaction gets its number inside it; rolling back
// returns the number.
void TstNextNumber::insideCallersTransaction()
{
    RoutinesSite site;
    QVERIFY(site.db().transaction());
    QCOMPARE(Routines::nextNumber(site.db(), QStringLiteral("BK"), QString(), QString()),
             QStringLiteral("1"));
    // Rolling back returns number 1, so it is handed out again.
    QVERIFY(site.db().rollback());
    QCOMPARE(Routines::nextNumber(site.db(), QStringLiteral("BK"), QString(), QString()),
             QStringLiteral("1"));
    QCOMPARE(Routines::nextNumber(site.db(), QStringLiteral("BK"), QString(), QString()),
             QStringLiteral("2"));
}

void TstNextNumber::concurrentProcesses()
{
    RoutinesSite site;
    // 6 processes times 25 numbers = 150 numbers in all.
    const int processes = 6, each = 25;
    QList<QProcess*> running;
    for (int i = 0; i < processes; ++i) {
        auto* p = new QProcess(this);
        p->start(QStringLiteral(JAILCFG_HELPER_DIR "/helper_nextnumber"),
                 {site.file(), QStringLiteral("BK"), QString::number(each)});
        running << p;
    }
    QSet<qlonglong> seen;
    for (QProcess* p : running) {
        QVERIFY(p->waitForFinished(120000));
        QCOMPARE(p->exitCode(), 0);
        // Each helper prints one number per line, 25 lines in all.
        const auto lines =
            QString::fromLatin1(p->readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), each);
        for (const QString& l : lines) {
            QVERIFY2(!seen.contains(l.toLongLong()),
                     qPrintable(QStringLiteral("number %1 handed out twice").arg(l)));
            seen.insert(l.toLongLong());
        }
        delete p;
    }
    // No gaps: exactly 1..N.
    for (qlonglong n = 1; n <= processes * each; ++n)
        QVERIFY(seen.contains(n));
}

// A number handed out must survive a power loss: the routines' connections flush every commit.
void TstNextNumber::numbersAreFlushedOnCommit()
{
    RoutinesSite site;
    QCOMPARE(site.scalar(QStringLiteral("PRAGMA synchronous")).toInt(), 2); // FULL
}

// The waiting loop of the routines retries a call while SQLite says another connection is
// in the way, in whichever extended form it says so, and gives up at once on anything else.
void TstNextNumber::everyBusyCodeIsWaitedOut_data()
{
    // tries is 3 when the code must be retried until the fake call reports SQLITE_OK on its third
    // try, and 1 when the loop must return the code at once.
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("tries");
    QTest::newRow("busy") << SQLITE_BUSY << 3;
    QTest::newRow("stale snapshot") << SQLITE_BUSY_SNAPSHOT << 3;
    QTest::newRow("recovery") << SQLITE_BUSY_RECOVERY << 3;
    QTest::newRow("busy time-out") << SQLITE_BUSY_TIMEOUT << 3;
    QTest::newRow("locked") << SQLITE_LOCKED << 3;
    QTest::newRow("shared cache") << SQLITE_LOCKED_SHAREDCACHE << 3;
    QTest::newRow("constraint") << SQLITE_CONSTRAINT_UNIQUE << 1;
    QTest::newRow("i/o error") << SQLITE_IOERR_WRITE << 1;
}

void TstNextNumber::everyBusyCodeIsWaitedOut()
{
    QFETCH(int, code);
    QFETCH(int, tries);
    int calls = 0;
    // Returns the code on calls 1 and 2 and SQLITE_OK from call 3 on.
    const int rc = Routines::waitWhileBusy([&] { return ++calls < 3 ? code : SQLITE_OK; });
    QCOMPARE(calls, tries);
    QCOMPARE(rc, tries == 3 ? SQLITE_OK : code);
}

// A real extended code: on a shared cache the second writer gets SQLITE_LOCKED_SHAREDCACHE
// (never the plain code) at its BEGIN IMMEDIATE, and must wait until the first commits.
void TstNextNumber::writeTransactionWaitsForSharedCacheWriter()
{
    RoutinesSite site;
    // Both connections in this process open the file through one shared cache.
    const QString uri = QStringLiteral("file:") + site.file() + QStringLiteral("?cache=shared");
    sqlite3* first = nullptr;
    QCOMPARE(
        sqlite3_open_v2(uri.toUtf8().constData(), &first, SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI, nullptr),
        SQLITE_OK);
    QSqlDatabase second =
        QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("shared-second"));
    second.setDatabaseName(uri);
    second.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
    QVERIFY(second.open());
    // The first connection takes the write lock and holds it with an uncommitted update.
    QCOMPARE(sqlite3_exec(first, "BEGIN IMMEDIATE; UPDATE USERS SET Disabled = Disabled", nullptr, nullptr,
                          nullptr),
             SQLITE_OK);
    // Releases the lock after 200 ms, while the second connection is waiting.
    std::thread committer([first] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        sqlite3_exec(first, "COMMIT", nullptr, nullptr, nullptr);
    });
    bool began = false;
    try {
        Routines::WriteTransaction tx(second);
        Routines::exec(second, QStringLiteral("UPDATE USERS SET Disabled = Disabled"));
        tx.commit();
        // Set only if the transaction began, the update ran and the commit succeeded; a failure
        // lands in the catch.
        began = true;
    } catch (const EKvException& e) {
        qWarning("%s", qPrintable(e.message()));
    }
    // The thread uses the first handle, so it is joined before that handle is closed.
    committer.join();
    sqlite3_close(first);
    second.close();
    // The last copy of the handle is dropped before removeDatabase, so no open connection remains
    // under that name.
    second = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("shared-second"));
    // Checked only after clean-up, so a failure still closes both connections.
    QVERIFY(began);
}

QTEST_GUILESS_MAIN(TstNextNumber)
#include "tst_nextnumber.moc"
