// A cascade of deletes as one unit of work on the embedded server: committed whole, or
// rolled back whole with the datasets showing what the database holds; record locks and
// busy databases of another station (a process of its own).
#include "datasetfixture.h"
#include "foundation/KvMSAccess.h"
#include "lockholder.h"
#include "platform/UnitOfWork.h"

#include <QProcess>

namespace {

// The housing tree as a window shows it: one locking dataset per level, all rows, in key
// order, on one connection.
struct Housing
{
    TKvMSQuery faci, dorms, cells, beds;

    explicit Housing(SqlConnection& c)
    {
        const auto open = [&c](TKvMSQuery& q, const char* name, const char* table) {
            q.setObjectName(QString::fromLatin1(name));
            q.setConnection(&c);
            q.setSql(QStringLiteral("SELECT * FROM %1 ORDER BY UNIQUEKEY").arg(QLatin1String(table)));
            q.open();
        };
        open(faci, "tblCFGFACI", "CFGFACI");
        open(dorms, "tblCFGDOORMS", "CFGDORMS");
        open(cells, "tblCFGCELL", "CfgCell");
        open(beds, "tblCFGBED", "CFGBED");
    }
    QList<DataSet*> all() { return {&faci, &dorms, &cells, &beds}; }
};

QString keyOf(DataSet& ds)
{
    return ds.fieldByName(QStringLiteral("UNIQUEKEY"))->asString();
}

// Deletes the current facility with its dorms, cells and beds: beds and dorms through
// their datasets (each record locked), the cells by one statement.
// Names every dataset to the unit, or (listAll false) only the cells, which the statement
// changes: the others join by themselves as they delete.
void deleteFacility(SqlConnection& c, Housing& h, const std::function<void()>& atEnd = {},
                    bool listAll = true)
{
    UnitOfWork::run(c, listAll ? h.all() : QList<DataSet*>{&h.cells}, [&] {
        const QString id = h.faci.fieldByName(QStringLiteral("FACILITYID"))->asString();
        QList<qint64> cells;
        for (h.cells.first(); !h.cells.eof(); h.cells.next())
            if (h.cells.fieldByName(QStringLiteral("FACILITYID"))->asString() == id)
                cells << h.cells.fieldByName(QStringLiteral("CELLKEY"))->asLargeInt();
        h.beds.first();
        while (!h.beds.eof()) {
            if (cells.contains(h.beds.fieldByName(QStringLiteral("CELLKEY"))->asLargeInt()))
                h.beds.deleteRecord();
            else
                h.beds.next();
        }
        c.execute(QStringLiteral("DELETE FROM CfgCell WHERE FACILITYID = ?"), {id});
        h.dorms.first();
        while (!h.dorms.eof()) {
            if (h.dorms.fieldByName(QStringLiteral("FACILITYID"))->asString() == id)
                h.dorms.deleteRecord();
            else
                h.dorms.next();
        }
        h.faci.deleteRecord();
        if (atEnd) atEnd();
    });
}

} // namespace

class TestUnitOfWork : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_db;
    std::unique_ptr<SqlConnection> m_conn;
    std::unique_ptr<SqlConnection> m_other; // another station's view of the database

    QStringList keysIn(const QString& table)
    {
        QStringList keys;
        QSqlQuery q =
            m_other->execute(QStringLiteral("SELECT UNIQUEKEY FROM %1 ORDER BY UNIQUEKEY").arg(table));
        while (q.next())
            keys << q.value(0).toString();
        return keys;
    }
    QString tree() // every key of the four tables, as committed
    {
        return QStringList{
            keysIn(QStringLiteral("CFGFACI")).join(u','), keysIn(QStringLiteral("CFGDORMS")).join(u','),
            keysIn(QStringLiteral("CfgCell")).join(u','), keysIn(QStringLiteral("CFGBED")).join(u',')}
            .join(u'|');
    }
    // Puts each dataset on a record that is neither its first nor its last.
    static void placeCurrentRows(Housing& h)
    {
        QVERIFY(h.faci.locate(QStringLiteral("UNIQUEKEY"), QStringLiteral("fe")));
        QVERIFY(h.dorms.locate(QStringLiteral("UNIQUEKEY"), QStringLiteral("de1")));
        QVERIFY(h.cells.locate(QStringLiteral("UNIQUEKEY"), QStringLiteral("ce2")));
        QVERIFY(h.beds.locate(QStringLiteral("UNIQUEKEY"), QStringLiteral("be31")));
    }
    // Each dataset shows the rows the database holds, in browse state, on its record of
    // placeCurrentRows() (the beds on bedCurrent).
    void checkShowsDatabase(Housing& h, const QString& bedCurrent = QStringLiteral("be31"))
    {
        const QList<std::pair<DataSet*, QString>> levels = {{&h.faci, QStringLiteral("CFGFACI")},
                                                            {&h.dorms, QStringLiteral("CFGDORMS")},
                                                            {&h.cells, QStringLiteral("CfgCell")},
                                                            {&h.beds, QStringLiteral("CFGBED")}};
        const QStringList current = {QStringLiteral("fe"), QStringLiteral("de1"), QStringLiteral("ce2"),
                                     bedCurrent};
        for (qsizetype i = 0; i < levels.size(); ++i) {
            DataSet& ds = *levels[i].first;
            QCOMPARE(ds.state(), DataSetState::Browse);
            ds.fetchAll();
            QStringList shown;
            for (int row = 0; row < ds.rowCount(); ++row)
                shown << ds.value(row, ds.fieldByName(QStringLiteral("UNIQUEKEY"))).toString();
            QCOMPARE(shown, keysIn(levels[i].second));
            QCOMPARE(keyOf(ds), current[i]);
        }
    }

private slots:
    void init()
    {
        static int n = 0;
        m_db = createScratchDatabase(
            m_dir.filePath(QStringLiteral("unit%1.db").arg(++n)),
            {QStringLiteral("PRAGMA journal_mode=WAL"),
             QStringLiteral(
                 "CREATE TABLE CFGFACI (UNIQUEKEY VARCHAR(22) PRIMARY KEY, FACILITYID VARCHAR(10))"),
             QStringLiteral(
                 "CREATE TABLE CFGDORMS (UNIQUEKEY VARCHAR(22) PRIMARY KEY, FACILITYID VARCHAR(10), "
                 "DORMCODE VARCHAR(10))"),
             QStringLiteral("CREATE TABLE CfgCell (CELLKEY INTEGER PRIMARY KEY, UNIQUEKEY VARCHAR(22), "
                            "FACILITYID VARCHAR(10), DORMCODE VARCHAR(10), CELLNO VARCHAR(3))"),
             QStringLiteral("CREATE TABLE CFGBED (BEDNO INTEGER PRIMARY KEY, UNIQUEKEY VARCHAR(22), CELLKEY "
                            "INTEGER, BEDDESC VARCHAR(3))"),
             QStringLiteral("INSERT INTO CFGFACI VALUES ('fa', 'ALPHA'), ('fe', 'EAST'), ('fw', 'WEST')"),
             QStringLiteral("INSERT INTO CFGDORMS VALUES ('da1', 'ALPHA', 'D1'), ('de1', 'EAST', 'D1'), "
                            "('de2', 'EAST', 'D2')"),
             QStringLiteral("INSERT INTO CfgCell VALUES (1, 'ca1', 'ALPHA', 'D1', '001'), "
                            "(2, 'ce1', 'EAST', 'D1', '001'), (3, 'ce2', 'EAST', 'D1', '002'), "
                            "(4, 'ce3', 'EAST', 'D2', '001')"),
             QStringLiteral("INSERT INTO CFGBED (UNIQUEKEY, CELLKEY, BEDDESC) VALUES ('ba1', 1, '001'), "
                            "('be21', 2, '001'), ('be22', 2, '002'), ('be31', 3, '001'), ('be32', 3, '002'), "
                            "('be41', 4, '001'), ('be42', 4, '002')")});
        m_conn = connectScratch(m_db);
        m_other = connectScratch(m_db);
        KvSetLockIdentity({QStringLiteral("station-b"), QStringLiteral("bob"), QStringLiteral("jailcfg")});
    }
    void cleanup()
    {
        KvResetLockIdentity();
        m_conn.reset();
        m_other.reset();
    }

    void cascadeCommitsWhole()
    {
        Housing h(*m_conn);
        placeCurrentRows(h);
        deleteFacility(*m_conn, h);
        QVERIFY(!m_conn->inTransaction());
        QVERIFY(!UnitOfWork::running(*m_conn));
        // committed: another connection sees the whole facility gone, the others kept
        QCOMPARE(tree(), QStringLiteral("fa,fw|da1|ca1|ba1"));
        // the datasets show what they deleted themselves
        QCOMPARE(h.faci.rowCount(), 2);
        QCOMPARE(h.dorms.rowCount(), 1);
        QCOMPARE(h.beds.rowCount(), 1);
        QCOMPARE(keyOf(h.faci), QStringLiteral("fw"));
    }

    // A failure anywhere in the cascade leaves the facility with all its dorms, cells and
    // beds, and the datasets as the database holds them, each on the record it was on.
    void failureRollsBackEverything_data()
    {
        // A trigger refuses deleting the record `key` of `table` (none: the work itself
        // raises after its last delete), with RAISE(`raise`, `message`).
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("raise");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("listAll");
        QTest::addColumn<QString>("bedCurrent");
        QTest::newRow("a bed in the middle") << "CFGBED"
                                             << "be32"
                                             << "ABORT"
                                             << "bed in use" << true << "be31";
        QTest::newRow("a dorm after the cells' statement") << "CFGDORMS"
                                                           << "de2"
                                                           << "ABORT"
                                                           << "dorm in use" << true << "be31";
        QTest::newRow("the facility itself") << "CFGFACI"
                                             << "fe"
                                             << "ABORT"
                                             << "facility in use" << true << "be31";
        QTest::newRow("the server ends the transaction") << "CFGDORMS"
                                                         << "de1"
                                                         << "ROLLBACK"
                                                         << "gone" << true << "be31";
        QTest::newRow("the work raises after the last delete")
            << QString() << QString() << QString() << "Operation aborted" << true << "be31";
        // the beds join the unit at their first delete, on the first bed of the facility
        QTest::newRow("datasets joining by themselves")
            << QString() << QString() << QString() << "Operation aborted" << false << "be21";
    }
    void failureRollsBackEverything()
    {
        QFETCH(QString, table);
        QFETCH(QString, key);
        QFETCH(QString, raise);
        QFETCH(QString, message);
        QFETCH(bool, listAll);
        QFETCH(QString, bedCurrent);
        const bool abortAtEnd = table.isEmpty();
        if (!abortAtEnd)
            m_conn->execute(
                QStringLiteral("CREATE TRIGGER INJECTED BEFORE DELETE ON %1 WHEN OLD.UNIQUEKEY = '%2' "
                               "BEGIN SELECT RAISE(%3, '%4'); END")
                    .arg(table, key, raise, message));
        const QString before = tree();
        Housing h(*m_conn);
        placeCurrentRows(h);
        QString raised;
        try {
            const auto atEnd = [&] {
                if (abortAtEnd) Abort();
            };
            deleteFacility(*m_conn, h, atEnd, listAll);
        } catch (const EKvException& e) {
            raised = e.message();
        }
        QVERIFY2(raised.contains(message), qPrintable(raised));
        QVERIFY(!m_conn->inTransaction());
        QVERIFY(!UnitOfWork::running(*m_conn));
        QCOMPARE(tree(), before);
        checkShowsDatabase(h, bedCurrent);
        // the connection carries on: without the failure the same cascade commits
        if (!abortAtEnd) {
            m_conn->execute(QStringLiteral("DROP TRIGGER INJECTED"));
            deleteFacility(*m_conn, h);
            QCOMPARE(tree(), QStringLiteral("fa,fw|da1|ca1|ba1"));
        }
    }

    // Another station edits one bed of the facility: the cascade stops with the lock
    // message naming that station and changes nothing; once it lets go, the cascade runs.
    void recordHeldElsewhereStopsTheCascade()
    {
        auto holder = startLockHolder(m_db, QStringLiteral("be32"), QStringLiteral("alice"),
                                      QStringLiteral("station-a"), QStringLiteral("Vardo.exe"),
                                      {QStringLiteral("CFGBED"), {}, {}, {}});
        QVERIFY(holder);
        const QString before = tree();
        Housing h(*m_conn);
        placeCurrentRows(h);
        try {
            deleteFacility(*m_conn, h);
            QFAIL("the cascade ran over a record another station holds");
        } catch (const EKvDBLockError& e) {
            QVERIFY(e.message().startsWith(QStringLiteral("The requested lock could not be granted.")));
            QVERIFY(e.message().contains(QStringLiteral("\r\n     User Name: alice\r\n")));
            QCOMPARE(e.UniqueKey(), QStringLiteral("be32"));
        }
        QVERIFY(!m_conn->inTransaction());
        QCOMPARE(tree(), before);
        checkShowsDatabase(h);
        QVERIFY(h.beds.LockTableName().isEmpty());

        QVERIFY(lockHolderCommand(*holder, "cancel"));
        holder->write("exit\n");
        QVERIFY(holder->waitForFinished(10000));
        deleteFacility(*m_conn, h);
        QCOMPARE(tree(), QStringLiteral("fa,fw|da1|ca1|ba1"));
    }

    // Another station holds the write transaction: the unit waits for it as long as the
    // connection's busy time-out allows, then runs after it (and sees its write); beyond
    // the time-out it fails before any work, changing nothing.
    void busyDatabaseIsWaitedFor_data()
    {
        QTest::addColumn<int>("holdMs");
        QTest::addColumn<int>("timeoutMs");
        QTest::newRow("released within the time-out") << 300 << -1;
        QTest::newRow("held beyond the time-out") << 0 << 200;
    }
    void busyDatabaseIsWaitedFor()
    {
        QFETCH(int, holdMs);
        QFETCH(int, timeoutMs);
        SqlConnection conn;
        conn.setConnectString(QStringLiteral("Provider=SQLite;Data Source=") + m_db);
        conn.setDefaultLockTimeout(timeoutMs);
        conn.connect();
        Housing h(conn);
        placeCurrentRows(h);
        const QString before = tree();
        auto holder =
            startBusyHolder(m_db, holdMs, QStringLiteral("INSERT INTO CFGFACI VALUES ('fl', 'LATE')"));
        QVERIFY(holder);
        int seenLate = -1;
        QString raised;
        try {
            deleteFacility(conn, h, [&] {
                QSqlQuery q =
                    conn.execute(QStringLiteral("SELECT COUNT(*) FROM CFGFACI WHERE UNIQUEKEY = 'fl'"));
                seenLate = q.next() ? q.value(0).toInt() : -1;
            });
        } catch (const EDatabaseError& e) {
            raised = e.message();
        }
        QVERIFY(!conn.inTransaction());
        if (holdMs > 0) {
            QVERIFY2(raised.isEmpty(), qPrintable(raised));
            QCOMPARE(seenLate, 1); // the unit started after the other station committed
            QVERIFY(holder->waitForFinished(10000));
            QCOMPARE(tree(), QStringLiteral("fa,fl,fw|da1|ca1|ba1"));
        } else {
            QVERIFY2(raised.contains(QStringLiteral("locked")), qPrintable(raised));
            QCOMPARE(seenLate, -1); // no work ran
            QCOMPARE(tree(), before);
            QCOMPARE(keyOf(h.faci), QStringLiteral("fe"));
            QVERIFY(lockHolderCommand(*holder, "commit"));
            QVERIFY(holder->waitForFinished(10000));
        }
    }

    // A record the failed work left in edit (or a record it was inserting) is cancelled:
    // nothing of it can be posted later outside the unit, and its record lock is gone.
    void pendingEditIsCancelled_data()
    {
        QTest::addColumn<bool>("inserting");
        QTest::newRow("edit") << false;
        QTest::newRow("insert") << true;
    }
    void pendingEditIsCancelled()
    {
        QFETCH(bool, inserting);
        Housing h(*m_conn);
        placeCurrentRows(h);
        QVERIFY_THROWS_EXCEPTION(
            EAbort, UnitOfWork::run(*m_conn, [&] {
                h.dorms.deleteRecord(); // de1
                inserting ? h.faci.append() : h.faci.edit();
                h.faci.fieldByName(QStringLiteral("FACILITYID"))->setAsString(QStringLiteral("X"));
                Abort();
            }));
        QVERIFY(h.faci.LockTableName().isEmpty());
        checkShowsDatabase(h);
        QCOMPARE(h.faci.fieldByName(QStringLiteral("FACILITYID"))->asString(), QStringLiteral("EAST"));
        // another station can take the record at once
        Housing other(*m_other);
        QVERIFY(other.faci.locate(QStringLiteral("UNIQUEKEY"), QStringLiteral("fe")));
        other.faci.edit();
        other.faci.cancel();
    }

    // A unit run inside another joins it: one transaction, committed once by the outer.
    void innerUnitJoinsTheOuter()
    {
        Housing h(*m_conn);
        bool innerRan = false;
        QString committedInside;
        UnitOfWork::run(*m_conn, [&] {
            QVERIFY(h.beds.locate(QStringLiteral("UNIQUEKEY"), QStringLiteral("ba1")));
            h.beds.deleteRecord();
            UnitOfWork::run(*m_conn, {&h.cells}, [&] {
                innerRan = UnitOfWork::running(*m_conn);
                m_conn->execute(QStringLiteral("DELETE FROM CfgCell WHERE UNIQUEKEY = 'ca1'"));
            });
            QVERIFY(m_conn->inTransaction());
            committedInside = tree();
        });
        QVERIFY(innerRan);
        QCOMPARE(committedInside,
                 QStringLiteral("fa,fe,fw|da1,de1,de2|ca1,ce1,ce2,ce3|ba1,be21,be22,be31,be32,be41,be42"));
        QCOMPARE(tree(), QStringLiteral("fa,fe,fw|da1,de1,de2|ce1,ce2,ce3|be21,be22,be31,be32,be41,be42"));
    }

    // An inner unit that fails fails the whole, even when its caller catches the failure
    // and goes on: the outer unit rolls back and raises the inner failure.
    void innerFailureFailsTheWholeUnit()
    {
        m_conn->execute(QStringLiteral("CREATE TRIGGER INJECTED BEFORE DELETE ON CFGBED WHEN OLD.UNIQUEKEY = "
                                       "'be32' BEGIN SELECT RAISE(ABORT, "
                                       "'bed in use'); END"));
        const QString before = tree();
        Housing h(*m_conn);
        placeCurrentRows(h);
        bool caughtInside = false;
        QString raised;
        try {
            UnitOfWork::run(*m_conn, {&h.faci}, [&] {
                try {
                    deleteFacility(*m_conn, h);
                } catch (const EDatabaseError&) {
                    caughtInside = true;
                }
                h.faci.deleteRecord(); // carries on: must not be kept
            });
        } catch (const EDatabaseError& e) {
            raised = e.message();
        }
        QVERIFY(caughtInside);
        QVERIFY2(raised.contains(QStringLiteral("bed in use")), qPrintable(raised));
        QVERIFY(!m_conn->inTransaction());
        QCOMPARE(tree(), before);
        checkShowsDatabase(h);
    }

    // What a unit refuses before it starts: a transaction it did not open, a dataset of
    // another connection. Nothing runs, nothing changes.
    void refusedBeforeItStarts_data()
    {
        QTest::addColumn<bool>("plainTransaction");
        QTest::newRow("a transaction opened by hand") << true;
        QTest::newRow("a dataset of another connection") << false;
    }
    void refusedBeforeItStarts()
    {
        QFETCH(bool, plainTransaction);
        Housing mine(*m_conn);
        Housing theirs(*m_other);
        if (plainTransaction) m_conn->startTransaction();
        bool ran = false;
        QVERIFY_THROWS_EXCEPTION(
            EDatabaseError,
            UnitOfWork::run(*m_conn, {plainTransaction ? &mine.faci : &theirs.faci}, [&] { ran = true; }));
        QVERIFY(!ran);
        QVERIFY(!UnitOfWork::running(*m_conn));
        QCOMPARE(m_conn->inTransaction(), plainTransaction);
        if (plainTransaction) m_conn->rollback();
    }
};

QTEST_MAIN(TestUnitOfWork)
#include "tst_unitofwork.moc"
