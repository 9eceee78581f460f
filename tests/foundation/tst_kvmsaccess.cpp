// The locking datasets: lock names and statements, the lock error, and the lock steps
// of edit, delete, post, cancel and close (two connections of one process are two
// stations: each holds its own lock owner).
#include "datasetfixture.h"
#include "foundation/KvMSAccess.h"
#include "lockholder.h"
#include "platform/DataSource.h"
#include "platform/RecordLock.h"

// Each slot runs against a new file made by init, so lock rows, edits and deletes from one slot
// never reach the next; every lock check in the slots goes between m_a and m_b.
class TestKvMSAccess : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_db;
    std::unique_ptr<SqlConnection> m_a, m_b;

    // Returns the query already open; with the default statement, the current row after open is
    // the lowest key, 'k1' in init's file, which is the row the slots edit and lock.
    std::unique_ptr<TKvMSQuery>
    query(SqlConnection* c, const QString& sql = QStringLiteral("SELECT * FROM CFGJUDGE ORDER BY UNIQUEKEY"))
    {
        auto q = std::make_unique<TKvMSQuery>();
        q->setObjectName(QStringLiteral("qryJudge"));
        q->setConnection(c);
        q->setSql(sql);
        q->open();
        return q;
    }
    // Counts KVLOCKS rows through m_a and gives -1 only when the count yields no row; a 0 after a
    // cancel, close or delete shows the lock row itself was removed.
    int lockRows()
    {
        QSqlQuery q = m_a->execute(QStringLiteral("SELECT COUNT(*) FROM KVLOCKS"));
        return q.next() ? q.value(0).toInt() : -1;
    }

    // A site file in WAL mode (as sites are made) with a judge list of several pages, a
    // master row whose judges are its details, and a table nobody reads.
    QString walSite()
    {
        // Counts over the whole run so each call makes a new file, wal1.db, wal2.db and so on, in
        // the one folder.
        static int n = 0;
        // The recursive insert makes 200 judges keyed j001 to j200, all in group 'g1' like the
        // master row; names use x % 120, so x = 120 gives 'Judge 000', x = 1 and x = 121 both give
        // 'Judge 001', and names 081 to 119 appear once.
        QStringList statements{
            QStringLiteral("PRAGMA journal_mode=WAL"),
            QStringLiteral(
                "CREATE TABLE CFGJUDGE (UNIQUEKEY VARCHAR(22) PRIMARY KEY, JUDGE VARCHAR(30) COLLATE NOCASE, "
                "PHONE VARCHAR(20), GRP VARCHAR(5))"),
            QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 200) "
                           "INSERT INTO CFGJUDGE SELECT printf('j%03d', x), printf('Judge %03d', x % 120), "
                           "NULL, 'g1' FROM c"),
            QStringLiteral(
                "CREATE TABLE MASTER (UNIQUEKEY VARCHAR(22) PRIMARY KEY, GRP VARCHAR(5), NOTE VARCHAR(20))"),
            QStringLiteral("INSERT INTO MASTER VALUES ('m1', 'g1', 'old')"),
            QStringLiteral("CREATE TABLE OTHER (N INT)")};
        return createScratchDatabase(m_dir.filePath(QStringLiteral("wal%1.db").arg(++n)), statements);
    }

private slots:
    // JUDGE is NOT NULL, so a cleared judge makes a post fail, and NOKEY has no UniqueKey column
    // at all.
    void init()
    {
        static int n = 0;
        m_db = createScratchDatabase(
            m_dir.filePath(QStringLiteral("acc%1.db").arg(++n)),
            {QStringLiteral(
                 "CREATE TABLE CFGJUDGE (UniqueKey VARCHAR(22) PRIMARY KEY, JUDGE VARCHAR(30) NOT NULL)"),
             QStringLiteral("INSERT INTO CFGJUDGE VALUES ('k1', 'Adams'), ('k2', 'Baker')"),
             QStringLiteral("CREATE TABLE NOKEY (ID INT, NAME VARCHAR(10))"),
             QStringLiteral("INSERT INTO NOKEY VALUES (1, 'a')")});
        m_a = connectScratch(m_db);
        m_b = connectScratch(m_db);
        // The identity set here is the one stored with each lock taken from now on;
        // lockErrorMessageAndCutValues changes it between stations to show which identity a lock
        // keeps.
        KvSetLockIdentity(
            {QStringLiteral("station-a"), QStringLiteral("alice"), QStringLiteral("Vardo.exe")});
    }
    void cleanup()
    {
        m_a.reset();
        m_b.reset();
        KvResetLockIdentity();
    }

    void lockName_data()
    {
        QTest::addColumn<QString>("db");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "JAIL"
                               << "CFGJUDGE"
                               << "0ID5PuchpUy18qLdYQlDxm"
                               << "[tempdb].[dbo].[##LOCK-JAIL.CFGJUDGE.0ID5PuchpUy18qLdYQlDxm]";
        // Every ']' inside a part is doubled and other characters are kept: 'JA]L' gives 'JA]]L',
        // 'T]' gives 'T]]', and key '3|||{]' gives '3|||{]]', which ends in ']]]' once the closing
        // bracket follows.
        QTest::newRow("brackets doubled") << "JA]L"
                                          << "T]"
                                          << "3|||{]"
                                          << "[tempdb].[dbo].[##LOCK-JA]]L.T]].3|||{]]]";
    }
    void lockName()
    {
        QFETCH(QString, db);
        QFETCH(QString, table);
        QFETCH(QString, key);
        QFETCH(QString, name);
        QCOMPARE(RecordLocks::lockName(db, table, key), name);
    }

    // The builders take the name already bracketed and add no brackets; insert lists the same
    // seven columns as create, in the same order, with one placeholder each.
    void sqlServerStatements()
    {
        const QString n = QStringLiteral("[tempdb].[dbo].[##LOCK-JAIL.CFGJUDGE.k1]");
        QCOMPARE(
            RecordLocks::SqlServer::createStatement(n),
            QStringLiteral("CREATE TABLE [tempdb].[dbo].[##LOCK-JAIL.CFGJUDGE.k1] (DatabaseName VARCHAR(30), "
                           "TableName VARCHAR(100), UniqueKey VARCHAR(22), ComputerName VARCHAR(30), "
                           "UserName VARCHAR(30), ProgramName VARCHAR(30), TimeLocked DateTime)"));
        QCOMPARE(
            RecordLocks::SqlServer::insertStatement(n),
            QStringLiteral(
                "INSERT INTO [tempdb].[dbo].[##LOCK-JAIL.CFGJUDGE.k1] (DatabaseName, TableName, "
                "UniqueKey, ComputerName, UserName, ProgramName, TimeLocked) VALUES (?, ?, ?, ?, ?, ?, ?)"));
        QCOMPARE(RecordLocks::SqlServer::dropStatement(n), QStringLiteral("DROP TABLE ") + n);
        QCOMPARE(RecordLocks::SqlServer::selectStatement(n), QStringLiteral("SELECT * FROM ") + n);
    }

    void lockErrorMessageAndCutValues()
    {
        // 25 'c' plus the 19-character tail makes 44 characters; only the first 30, 25 'c' and
        // '-tail', are expected back, the width of the ComputerName column.
        const QString longComputer = QStringLiteral("c").repeated(25) + QStringLiteral("-tail-cut-away-here");
        KvSetLockIdentity({longComputer, QStringLiteral("alice"), QStringLiteral("Vardo.exe")});
        TKvMSTable holder;
        holder.setConnection(m_a.get());
        holder.setTableName(QStringLiteral("CFGJUDGE"));
        holder.setOrderFields(QStringLiteral("UniqueKey"));
        holder.open();
        // Edits the first row by UniqueKey, 'k1', so the lock name comes from m_a's database name,
        // CFGJUDGE and 'k1'.
        holder.edit();
        QCOMPARE(
            holder.LockTableName(),
            RecordLocks::lockName(m_a->databaseName(), QStringLiteral("CFGJUDGE"), QStringLiteral("k1")));

        // The second station now edits under its own identity, yet the error below still names the
        // holder's user and cut computer name, so the message reports what was stored with the
        // lock rather than the caller.
        KvSetLockIdentity({QStringLiteral("station-b"), QStringLiteral("bob"), QStringLiteral("Vardo.exe")});
        auto q = query(m_b.get());
        try {
            q->edit();
            QFAIL("no lock error");
        } catch (const EKvDBLockError& e) {
            QCOMPARE(e.className(), QStringLiteral("EKvDBLockError"));
            QCOMPARE(e.ComputerName(), longComputer.left(30));
            QCOMPARE(e.DatabaseName(), m_a->databaseName());
            // Lines end in CR LF and detail lines are indented five spaces; the time text is built
            // with KvLockTimeText from the error's own time, so the comparison depends neither on
            // the clock nor on the format.
            const QString expected =
                QStringLiteral(
                    "The requested lock could not be granted.\r\n\r\nThe record is already being edited.\r\n"
                    "     User Name: alice\r\n     Computer Name: %1\r\n     Program Name: Vardo.exe\r\n"
                    "     Time Locked: %2\r\n     Table Name: CFGJUDGE")
                    .arg(longComputer.left(30), KvLockTimeText(e.TimeLocked()));
            QCOMPARE(e.message(), expected);
            const QDateTime t = e.TimeLocked();
            QVERIFY(qAbs(t.secsTo(QDateTime::currentDateTime())) < 60);
        }
        QCOMPARE(q->state(), DataSetState::Browse);
        holder.close(); // closing releases
        QCOMPARE(lockRows(), 0);
        // With the holder closed, the second station can edit the same row 'k1'; cancel ends that
        // edit.
        q->edit();
        q->cancel();
    }

    void insertTakesNoLock()
    {
        auto q = query(m_a.get());
        q->append();
        q->fieldByName(QStringLiteral("UNIQUEKEY"))->setAsString(QStringLiteral("k3"));
        q->fieldByName(QStringLiteral("JUDGE"))->setAsString(QStringLiteral("Clark"));
        // An appended row has nothing to lock yet, so no lock name exists before or after the
        // post.
        QVERIFY(q->LockTableName().isEmpty());
        QVERIFY(q->IsLocked()); // a dataset that is itself inserting
        q->post();
        QVERIFY(q->LockTableName().isEmpty());
        // Asks the schema rather than lockRows, because a count of 0 here means the KVLOCKS table
        // itself was never made on this file.
        QSqlQuery rows =
            m_a->execute(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'KVLOCKS'"));
        QVERIFY(rows.next());
        QCOMPARE(rows.value(0).toInt(), 0); // no lock was ever taken
    }

    // NOKEY has only ID and NAME; even with ID as key field on both stations, the first edit takes
    // no lock and the second still enters Edit on the same row.
    void tableWithoutUniqueKeyIsNeverLocked()
    {
        auto a = query(m_a.get(), QStringLiteral("SELECT * FROM NOKEY"));
        auto b = query(m_b.get(), QStringLiteral("SELECT * FROM NOKEY"));
        b->setKeyFields(QStringLiteral("ID"));
        a->setKeyFields(QStringLiteral("ID"));
        a->edit();
        QVERIFY(a->LockTableName().isEmpty());
        QVERIFY(!b->IsLocked());
        b->edit();
        QCOMPARE(b->state(), DataSetState::Edit);
        a->cancel();
        b->cancel();
    }

    // a holds the lock on 'k1'; with record lock checks off, b neither reports that row as locked
    // nor takes a lock of its own when it edits it.
    void recordLocksMakeOff()
    {
        auto a = query(m_a.get());
        a->edit();
        auto b = query(m_b.get());
        b->setRecordLocksCheck(false);
        QVERIFY(!b->RecordLocksMake());
        QVERIFY(!b->IsLocked());
        b->edit();
        QVERIFY(b->LockTableName().isEmpty());
        b->cancel();
        a->cancel();
    }

    // Clearing the NOT NULL judge makes the post throw; the dataset stays in Edit and keeps its
    // lock, so the other station sees the row as locked until cancel.
    void failedPostKeepsTheLock()
    {
        auto a = query(m_a.get());
        a->edit();
        a->fieldByName(QStringLiteral("JUDGE"))->clear();
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, a->post());
        QCOMPARE(a->state(), DataSetState::Edit);
        QVERIFY(!a->LockTableName().isEmpty());
        auto b = query(m_b.get());
        QVERIFY(b->IsLocked());
        a->cancel();
        QVERIFY(a->LockTableName().isEmpty());
        QVERIFY(!b->IsLocked());
        QCOMPARE(lockRows(), 0); // the test edit left nothing behind
    }

    // While a edits 'k1', b's delete of that row is refused and both rows remain; once a cancels,
    // the delete succeeds and its lock is gone afterwards, leaving one row and no lock rows.
    void deleteTakesTheLockForItsDuration()
    {
        auto a = query(m_a.get());
        a->edit();
        auto b = query(m_b.get());
        QVERIFY_THROWS_EXCEPTION(EKvDBLockError, b->deleteRecord());
        QCOMPARE(b->recordCount(), 2);
        a->cancel();
        b->deleteRecord();
        QCOMPARE(lockRows(), 0);
        QSqlQuery left = m_a->execute(QStringLiteral("SELECT COUNT(*) FROM CFGJUDGE"));
        QVERIFY(left.next());
        QCOMPARE(left.value(0).toInt(), 1);
    }

    // a never cancels or closes; after the query is destroyed and its connection dropped, b no
    // longer sees the lock, though the slot does not tell which of the two steps released it.
    void lockGoesWithTheConnection()
    {
        auto a = query(m_a.get());
        a->edit();
        auto b = query(m_b.get());
        QVERIFY(b->IsLocked());
        a.reset();
        m_a->disconnect();
        QVERIFY(!b->IsLocked());
    }

    // No read of a station stays open between calls: while a list, a detail or a lookup
    // dataset is read only in part, another station writes (the edited row, or only
    // another table), and this station's next edit still takes its lock, sees the other
    // station's value and posts.
    void partlyReadDataSetsDoNotBlockTheNextEdit_data()
    {
        QTest::addColumn<QString>("partly");
        QTest::addColumn<bool>("sameRow");
        for (const char* partly : {"list", "detail", "lookup"}) {
            QTest::addRow("%s, other station writes the row", partly) << QString::fromLatin1(partly) << true;
            QTest::addRow("%s, other station writes another table", partly)
                << QString::fromLatin1(partly) << false;
        }
    }
    void partlyReadDataSetsDoNotBlockTheNextEdit()
    {
        QFETCH(QString, partly);
        QFETCH(bool, sameRow);
        // A new WAL site per data row, with connections of its own; init's m_a and m_b play no
        // part here.
        const QString db = walSite();
        auto a = connectScratch(db);
        auto b = connectScratch(db);
        // list: the list itself is edited; detail and lookup: the master row is
        TKvMSQuery list, master;
        DataSource masterSource;
        masterSource.setDataSet(&master);
        master.setConnection(a.get());
        master.setSql(QStringLiteral("SELECT * FROM MASTER"));
        list.setConnection(a.get());
        // 50 rows a page against 200 rows leaves the list only partly read after open.
        list.setPageSize(50);
        if (partly == QLatin1String("detail")) {
            // The master row's GRP 'g1' fills :GRP, and every judge is in 'g1', so the detail
            // covers all 200 rows.
            list.setSql(QStringLiteral("SELECT * FROM CFGJUDGE WHERE GRP = :GRP ORDER BY JUDGE DESC"));
            list.setMasterSource(&masterSource);
            list.setMasterFields(QStringLiteral("GRP"));
        } else {
            list.setSql(QStringLiteral("SELECT * FROM CFGJUDGE ORDER BY JUDGE"));
        }
        // AJUDGE looks up the master's GRP in the list's GRP and shows its JUDGE; with the list
        // ordered by name, the first 'g1' row is j120, 'Judge 000'.
        if (partly == QLatin1String("lookup"))
            master.addLookupField(QStringLiteral("AJUDGE"), FieldType::String, 30, QStringLiteral("GRP"),
                                  &list, QStringLiteral("GRP"), QStringLiteral("JUDGE"));
        master.open();
        list.open();
        if (partly == QLatin1String("lookup"))
            QCOMPARE(master.fieldByName(QStringLiteral("AJUDGE"))->asString(), QStringLiteral("Judge 000"));
        QVERIFY(list.canFetchMore());
        // In the list case the edited row is the list's first, j120 with an empty PHONE; otherwise
        // it is master row 'm1' with NOTE 'old'.
        TKvMSQuery& edited = partly == QLatin1String("list") ? list : master;
        const QString table =
            partly == QLatin1String("list") ? QStringLiteral("CFGJUDGE") : QStringLiteral("MASTER");
        const QString column =
            partly == QLatin1String("list") ? QStringLiteral("PHONE") : QStringLiteral("NOTE");
        // Key and old value are read before the other station writes, so before holds what this
        // station loaded.
        const QString key = edited.fieldByName(QStringLiteral("UNIQUEKEY"))->asString();
        const QString before = edited.fieldByName(column)->asString();
        if (sameRow)
            b->execute(QStringLiteral("UPDATE %1 SET %2 = 'from B' WHERE UNIQUEKEY = ?").arg(table, column),
                       {key});
        else
            b->execute(QStringLiteral("INSERT INTO OTHER VALUES (1)"));
        // The edit must get its lock and, when the row changed, show the other station's 'from B'
        // rather than the loaded value.
        edited.edit();
        QCOMPARE(edited.fieldByName(column)->asString(), sameRow ? QStringLiteral("from B") : before);
        edited.fieldByName(column)->setAsString(QStringLiteral("from A"));
        edited.post();
        // Reading back through b shows A's post reached the file; finish ends that read so b keeps
        // nothing open.
        QSqlQuery q =
            b->execute(QStringLiteral("SELECT %1 FROM %2 WHERE UNIQUEKEY = ?").arg(column, table), {key});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("from A"));
        q.finish();
        // the rest of the list is still read, each row once
        list.fetchAll();
        // 200 is every row walSite made; the detail case gives the same count because all rows are
        // in 'g1'.
        QCOMPARE(list.rowCount(), 200);
    }

    // The same with the other station in a process of its own: it edits and posts the row
    // this station shows first while this station's list is read only in part.
    void otherProcessWritesWhileAListIsPartlyRead()
    {
        const QString db = walSite();
        auto a = connectScratch(db);
        TKvMSQuery list;
        list.setConnection(a.get());
        list.setPageSize(50);
        // UNIQUEKEY breaks ties between equal names, so the first row is fixed: j120, the only
        // 'Judge 000'.
        list.setSql(QStringLiteral("SELECT * FROM CFGJUDGE ORDER BY JUDGE, UNIQUEKEY"));
        list.open();
        QVERIFY(list.canFetchMore());
        const QString key = list.fieldByName(QStringLiteral("UNIQUEKEY"))->asString();
        // The other process, as the following lines show, holds the lock on the shown row until
        // told to post.
        auto other = startLockHolder(db, key, QStringLiteral("bob"), QStringLiteral("station-b"),
                                     QStringLiteral("Other.exe"));
        QVERIFY(other);
        QVERIFY_THROWS_EXCEPTION(EKvDBLockError, list.edit()); // held by the other process
        // After 'post' the other process has written 'posted' to PHONE and released its lock; exit
        // then ends it, waited on for up to 20 seconds.
        QVERIFY(lockHolderCommand(*other, "post"));
        other->write("exit\n");
        QVERIFY(other->waitForFinished(20000));
        // The edit now gets the lock and re-reads the row, so the value the other process posted
        // is seen.
        list.edit();
        QCOMPARE(list.fieldByName(QStringLiteral("PHONE"))->asString(), QStringLiteral("posted"));
        list.fieldByName(QStringLiteral("PHONE"))->setAsString(QStringLiteral("station A"));
        list.post();
        QVERIFY(list.LockTableName().isEmpty());
    }

    void loadedRejectsIndexProperties_data()
    {
        // 0 sets nothing; 1 to 4 each set one index property.
        QTest::addColumn<int>("use");
        QTest::newRow("none") << 0;
        QTest::newRow("IndexName") << 1;
        QTest::newRow("TableName") << 2;
        QTest::newRow("AutoLoadIndexDefs false") << 3;
        QTest::newRow("IndexDefs") << 4;
    }
    // Loaded throws an EKvException naming the query's object name when any index property was
    // set, and returns without error when none was.
    void loadedRejectsIndexProperties()
    {
        QFETCH(int, use);
        TKvMSQuery q;
        q.setObjectName(QStringLiteral("qryCFGX"));
        if (use == 1) q.setIndexName(QStringLiteral("ByName"));
        if (use == 2) q.setTableName(QStringLiteral("CFGX"));
        if (use == 3) q.setAutoLoadIndexDefs(false);
        if (use == 4) q.IndexDefs().append({QStringLiteral("ByName"), QStringLiteral("NAME"), 0});
        if (use == 0) {
            q.Loaded();
            return;
        }
        try {
            q.Loaded();
            QFAIL("accepted");
        } catch (const EKvException& e) {
            QCOMPARE(e.message(),
                     QStringLiteral("TKvMSQuery 'qryCFGX' must be converted to TKvMSSearchQuery"));
        }
    }
};

QTEST_MAIN(TestKvMSAccess)
#include "tst_kvmsaccess.moc"
