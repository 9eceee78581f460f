// SqlConnection on the embedded server: connecting, statements with parameters, the
// dialect on the way, transactions, and the failures of a connect.
#include "platform/DataSet.h"
#include "platform/KvExceptions.h"
#include "platform/SqlConnection.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A fresh SQLite file with one table.
QString makeDatabase(const QString& path)
{
    {
        // The setup connection gets its own name so that it can be removed afterwards without
        // touching any other connection. The enclosing block ends db and q before removeDatabase
        // runs, so no handle still refers to the connection when it is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("conn-setup"));
        db.setDatabaseName(path);
        // Returns the driver's error text. An empty string means success, and init compares the
        // result against QString() to fail the test with that text.
        if (!db.open()) return db.lastError().text();
        QSqlQuery q(db);
        // COLLATE NOCASE on ProgramID is what lets the lowercase 'jail' in connectsAndExecutes
        // find the row stored as 'JAIL'.
        q.exec(QStringLiteral("CREATE TABLE ConnectLib (ProgramID VARCHAR(50) COLLATE NOCASE, ConnString "
                              "VARCHAR(1000), UseInitial BOOLEAN)"));
        q.exec(
            QStringLiteral("INSERT INTO ConnectLib VALUES ('JAIL', 'Provider=SQLite;Data Source=x.db', 0)"));
        // The doubled quote is SQL escaping, so the stored ProgramID is O'Brien. The parameter
        // tests use it to show that a quote inside a bound value needs no escaping.
        q.exec(QStringLiteral("INSERT INTO ConnectLib VALUES ('O''Brien', 'quoted', 1)"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("conn-setup"));
    return {};
}

// The SQLite statement behind a query.
const void* statementOf(const QSqlQuery& q)
{
    // handle() wraps the driver's native statement pointer in a QVariant. constData points at that
    // stored pointer, so dereferencing it yields the statement itself, and an invalid handle
    // yields nullptr. Comparing these pointers tells whether two queries ran on the same prepared
    // statement.
    const QVariant h = q.result()->handle();
    return h.isValid() ? *static_cast<void* const*>(h.constData()) : nullptr;
}

} // namespace

// Every slot works on its own copy of the two-row table, because init rebuilds the file before
// each slot.
class TestConnSqlite : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls init before every test slot, so each test starts from exactly the two rows of
    // makeDatabase.
    void init()
    {
        QVERIFY(m_dir.isValid());
        // m_dir lives as long as the test object, so every init uses the same path. The file is
        // removed first so that CREATE TABLE meets no table left by an earlier test and rows
        // inserted there are gone.
        m_file = m_dir.filePath(QStringLiteral("site.db"));
        QFile::remove(m_file);
        QCOMPARE(makeDatabase(m_file), QString());
    }

    void connectsAndExecutes()
    {
        SqlConnection c;
        // The provider alone fixes the server kind and the dialect, before any connect.
        c.setConnectString(QStringLiteral("Provider=SQLite;Data Source=") + m_file);
        QCOMPARE(c.serverKind(), ServerKind::Sqlite);
        QCOMPARE(c.dialect().kind(), ServerKind::Sqlite);
        c.connect();
        QVERIFY(c.connected());
        // The SQL Server table hint (readuncommitted) is left for the connection's dialect to
        // handle on SQLite. The lowercase 'jail' matches 'JAIL' through the column's NOCASE
        // collation.
        QSqlQuery q = c.execute(
            QStringLiteral("SELECT ConnString FROM ConnectLib (readuncommitted) WHERE ProgramID = ?"),
            {QStringLiteral("jail")});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("Provider=SQLite;Data Source=x.db"));
        // Exactly one row matches, so a second next() must fail.
        QVERIFY(!q.next());
        c.disconnect();
        QVERIFY(!c.connected());
    }

    void executeConnectsOnFirstUse()
    {
        SqlConnection c;
        c.setConnectString(QStringLiteral("Provider=SQLite;Data Source=") + m_file);
        // No connect() comes first: execute is expected to open the connection itself. The
        // three-part name CFG.dbo.ConnectLib and the WITH (NOLOCK) hint must also pass on SQLite,
        // and the count of 2 is the two rows of makeDatabase.
        QSqlQuery q = c.execute(QStringLiteral("SELECT count(*) FROM CFG.dbo.ConnectLib WITH (NOLOCK)"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 2);
    }

    void parametersAreValuesNotSql()
    {
        SqlConnection c;
        c.setConnectString(QStringLiteral("Provider=SQLite;Data Source=") + m_file);
        // Had the value been spliced into the text, the WHERE would hold for both rows and the
        // count would be 2. Bound as a value it equals no ProgramID, so the count is 0.
        QSqlQuery q = c.execute(QStringLiteral("SELECT count(*) FROM ConnectLib WHERE ProgramID = ?"),
                                {QStringLiteral("x' OR '1'='1")});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 0);
        // A named placeholder (:id) is filled from the same value list as a ? placeholder.
        q = c.execute(QStringLiteral("SELECT ConnString FROM ConnectLib WHERE ProgramID = :id"),
                      {QStringLiteral("O'Brien")});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("quoted"));
    }

    void relativeFileAgainstBaseFolder()
    {
        SqlConnection c;
        // The base folder has to be set before the string, so that the relative Data Source
        // site.db resolves inside m_dir.
        c.setBaseFolder(m_dir.path());
        c.setConnectString(QStringLiteral("Provider=SQLite;Data Source=site.db"));
        c.connect();
        QVERIFY(c.connected());
        // Without Initial Catalog the database name is the file's base name: site.db gives "site".
        QCOMPARE(c.databaseName(), QStringLiteral("site"));
        // A Windows-style relative name works too.
        QDir(m_dir.path()).mkdir(QStringLiteral("Data"));
        QVERIFY(QFile::copy(m_file, m_dir.filePath(QStringLiteral("Data/other.db"))));
        SqlConnection d;
        d.setBaseFolder(m_dir.path());
        // The backslash separator must resolve on every platform, and Initial Catalog overrides
        // the file-based name, so the name is "JAIL" and not "other".
        d.setConnectString(QStringLiteral("Provider=SQLite;Data Source=Data\\other.db;Initial Catalog=JAIL"));
        d.connect();
        QCOMPARE(d.databaseName(), QStringLiteral("JAIL"));
    }

    void missingFileIsNotCreated()
    {
        const QString missing = m_dir.filePath(QStringLiteral("nothere.db"));
        SqlConnection c;
        // The display name is what the error message uses to name the connection.
        c.setDisplayName(QStringLiteral("program id \"JAIL\""));
        c.setConnectString(QStringLiteral("Provider=SQLite;Data Source=") + missing);
        try {
            c.connect();
            QFAIL("connect succeeded");
        } catch (const EDatabaseError& e) {
            QVERIFY2(e.message().contains(QLatin1String("program id \"JAIL\"")), qPrintable(e.message()));
            QVERIFY2(e.message().contains(missing), qPrintable(e.message()));
        }
        // The failed connect must not leave an empty database behind, which SQLite would create by
        // default when it opens a missing file.
        QVERIFY(!QFile::exists(missing));
        QVERIFY(!c.connected());
    }

    void notADatabaseFails()
    {
        const QString junk = m_dir.filePath(QStringLiteral("junk.db"));
        QFile f(junk);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // 4096 bytes of 'x' carry no SQLite header, so connect must raise rather than report
        // success on a file that merely exists.
        f.write(QByteArray(4096, 'x'));
        f.close();
        SqlConnection c;
        c.setConnectString(QStringLiteral("Provider=SQLite;Data Source=") + junk);
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, c.connect());
        QVERIFY(!c.connected());
    }

    void emptyAndUnknownProvider()
    {
        // With no connection string set at all, connect raises the exact message below.
        SqlConnection c;
        c.setDisplayName(QStringLiteral("program id \"CAD\""));
        try {
            c.connect();
            QFAIL("connect succeeded");
        } catch (const EDatabaseError& e) {
            QCOMPARE(e.message(),
                     QStringLiteral("Cannot connect to program id \"CAD\": the connection string is empty"));
        }
        c.setConnectString(
            QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=x.mdb;Password=secret"));
        try {
            c.connect();
            QFAIL("connect succeeded");
        } catch (const EDatabaseError& e) {
            QVERIFY2(e.message().contains(QLatin1String("unknown provider \"Microsoft.Jet.OLEDB.4.0\"")),
                     qPrintable(e.message()));
            QVERIFY(!e.message().contains(QLatin1String("secret")));
        }
        // Empty segments between semicolons are skipped, so the Provider is found, but the missing
        // Data Source still makes connect raise.
        c.setConnectString(QStringLiteral(";;Provider=SQLite;;"));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, c.connect()); // no Data Source
    }

    void sqlServerFailureHidesPassword()
    {
        // A server that refuses at once: port 1 on this machine. The error names the
        // connection and never the password.
        SqlConnection c;
        c.setDisplayName(QStringLiteral("program id \"JAIL\""));
        // SQLOLEDB.1 selects SQL Server. Server kind and Initial Catalog are read from the string
        // without connecting, and port 1 on the loopback address is expected to refuse at once.
        c.setConnectString(QStringLiteral("Provider=SQLOLEDB.1;Data Source=127.0.0.1,1;Initial Catalog=JAIL;"
                                          "User ID=sa;Password=S3cr3tPw;Connect Timeout=2"));
        QCOMPARE(c.serverKind(), ServerKind::SqlServer);
        QCOMPARE(c.databaseName(), QStringLiteral("JAIL"));
        QElapsedTimer t;
        t.start();
        try {
            c.connect();
            QFAIL("connect succeeded");
        } catch (const EDatabaseError& e) {
            QVERIFY2(e.message().startsWith(
                         QLatin1String("Cannot connect to program id \"JAIL\" on the server 127.0.0.1,1: ")),
                     qPrintable(e.message()));
            QVERIFY(!e.message().contains(QLatin1String("S3cr3tPw")));
        }
        // The 20-second ceiling only guards against a hang; a refused port should end the attempt
        // long before it.
        QVERIFY(t.elapsed() < 20000);
    }

    void transactions()
    {
        SqlConnection a;
        a.setConnectString(QStringLiteral("Provider=SQLite;Data Source=") + m_file);
        // startTransaction connects on first use. A second start while one is open raises rather
        // than nesting.
        a.startTransaction();
        QVERIFY(a.inTransaction());
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, a.startTransaction());
        a.execute(QStringLiteral("INSERT INTO ConnectLib (ProgramID) VALUES (?)"), {QStringLiteral("NEW")});
        // Rollback discards the uncommitted insert, so the count is back to 2.
        a.rollback();
        QVERIFY(!a.inTransaction());
        QSqlQuery q = a.execute(QStringLiteral("SELECT count(*) FROM ConnectLib"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 2);
        // finish ends the read, so this statement holds no read lock into the next transaction.
        q.finish();

        a.startTransaction();
        a.execute(QStringLiteral("INSERT INTO ConnectLib (ProgramID) VALUES (?)"), {QStringLiteral("NEW")});
        // BEGIN IMMEDIATE: a second writer cannot start while the first holds the write lock.
        SqlConnection b;
        // A 50 ms lock wait keeps the expected refusal quick. b has its own connection to the same
        // file.
        b.setDefaultLockTimeout(50);
        b.setConnectString(QStringLiteral("Provider=SQLite;Data Source=") + m_file);
        // a holds the write lock since its insert, so b's start fails within the timeout and
        // leaves b outside any transaction.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, b.startTransaction());
        QVERIFY(!b.inTransaction());
        a.commit();
        b.startTransaction();
        QSqlQuery r = b.execute(QStringLiteral("SELECT count(*) FROM ConnectLib"));
        QVERIFY(r.next());
        // After a's commit, b sees 2 + 1 = 3 rows.
        QCOMPARE(r.value(0).toInt(), 3);
        r.finish();
        b.commit();
        // A commit with no open transaction raises.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, b.commit());
    }

    // Connections that allow it share the native connection of one file (one open and one
    // schema read), yet a transaction stays its starter's own: the others neither see nor
    // join its writes, its rollback takes only its own, and they wait for its write lock
    // as another station would.
    void sharedNativeKeepsTransactionsApart()
    {
        const QString cs = QStringLiteral("Provider=SQLite;Data Source=") + m_file;
        SqlConnection a, b, other, alone;
        // Sharing, the lock timeout and the string are all set before connect().
        const auto setUp = [](SqlConnection& c, const QString& s, bool share) {
            c.setShareNative(share);
            c.setDefaultLockTimeout(50);
            c.setConnectString(s);
            c.connect();
        };
        setUp(a, cs, true);
        setUp(b, cs, true);
        // Another way to the same file.
        setUp(other,
              QStringLiteral("Provider=SQLite;Data Source=") + m_dir.path() + QStringLiteral("/./site.db"),
              true);
        // share false keeps alone on a native connection of its own.
        setUp(alone, cs, false);
        QVERIFY(a.sharesNativeWith(b));
        QVERIFY(a.sharesNativeWith(other));
        QVERIFY(!a.sharesNativeWith(alone));

        const auto count = [](SqlConnection& c) {
            QSqlQuery q = c.execute(QStringLiteral("SELECT count(*) FROM ConnectLib"));
            return q.next() ? q.value(0).toInt() : -1;
        };
        const QString insert = QStringLiteral("INSERT INTO ConnectLib (ProgramID) VALUES (?)");

        a.startTransaction();
        // Starting a transaction takes a out of the sharing; b and other still share with each
        // other.
        QVERIFY(!a.sharesNativeWith(b));
        QVERIFY(b.sharesNativeWith(other));
        a.execute(insert, {QStringLiteral("IN A")});
        // a sees its own uncommitted insert (2 + 1 = 3), while b still sees 2.
        QCOMPARE(count(a), 3);
        QCOMPARE(count(b), 2);
        // Both b's autocommit write and its start of a transaction must wait for a's write lock
        // and fail after 50 ms.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, b.execute(insert, {QStringLiteral("IN B")}));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, b.startTransaction());
        QVERIFY(!b.inTransaction());
        a.rollback();
        // After a's rollback, b still counts 2 rows.
        QCOMPARE(count(b), 2);

        // A write of b in autocommit mode is kept whatever a's next transaction does.
        b.execute(insert, {QStringLiteral("IN B")});
        a.startTransaction();
        a.execute(insert, {QStringLiteral("IN A")});
        a.rollback();
        QCOMPARE(count(other), 3);
        QCOMPARE(count(a), 3);

        // The shared native connection stays open for the others when one goes.
        b.disconnect();
        QVERIFY(other.connected());
        QCOMPARE(count(other), 3);
    }

    void changingTheStringDisconnects()
    {
        SqlConnection c;
        c.setConnectString(QStringLiteral("Provider=SQLite;Data Source=") + m_file);
        c.connect();
        int before = 0;
        // Counts the beforeDisconnect signals raised by the change of string.
        QObject::connect(&c, &SqlConnection::beforeDisconnect, [&] { ++before; });
        // The trailing ";" makes the text differ although it names the same file. Any change of
        // string is expected to disconnect, announcing it exactly once.
        c.setConnectString(QStringLiteral("Provider=SQLite;Data Source=") + m_file + QStringLiteral(";"));
        QVERIFY(!c.connected());
        QCOMPARE(before, 1);
    }

    void oddFileNames()
    {
        // Blanks, "#", "?" and "%" in the path survive the file: URI.
        const QString odd = m_dir.filePath(QStringLiteral("a dir #1/100% ?site.db"));
        QVERIFY(QDir().mkpath(QFileInfo(odd).absolutePath()));
        QVERIFY(QFile::copy(m_file, odd));
        SqlConnection c;
        // The Data Source value is given in double quotes, which the parser is expected to strip.
        c.setConnectString(QStringLiteral("Provider=SQLite;Data Source=\"") + odd + QStringLiteral("\""));
        // A count of 2 proves that the copied file was opened and not a new, empty one.
        QSqlQuery q = c.execute(QStringLiteral("SELECT count(*) FROM ConnectLib"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 2);
    }

    void createDataSet()
    {
        SqlConnection c;
        c.setConnectString(QStringLiteral("Provider=SQLite;Data Source=") + m_file);
        // The dataset is owned by the caller, held here in a unique_ptr, and must point back at c.
        std::unique_ptr<DataSet> ds(c.createDataSet(nullptr));
        QVERIFY(ds);
        QCOMPARE(ds->connection(), &c);
    }

    // The statement of a text is prepared once and reused: the same SQLite statement
    // answers both calls, each with its own parameters.
    void statementsArePreparedOnce()
    {
        SqlConnection c;
        c.setConnectString(QStringLiteral("Provider=SQLite;Data Source=") + m_file);
        const QString sql =
            QStringLiteral("SELECT ConnString FROM ConnectLib (readuncommitted) WHERE ProgramID = ?");
        const void* first = nullptr;
        {
            // The inner block destroys q before the second execute, so the statement is free again
            // and can be handed out once more.
            QSqlQuery q = c.execute(sql, {QStringLiteral("JAIL")});
            first = statementOf(q);
            QVERIFY(first);
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toString(), QStringLiteral("Provider=SQLite;Data Source=x.db"));
        }
        QSqlQuery q = c.execute(sql, {QStringLiteral("O'Brien")});
        // Pointer equality shows the same prepared statement answered both calls, and the cache
        // holds one entry.
        QCOMPARE(statementOf(q), first);
        QVERIFY(q.next());
        // Reading by column name checks that the reused statement still reports its record.
        QCOMPARE(q.value(QStringLiteral("ConnString")).toString(), QStringLiteral("quoted"));
        QVERIFY(!q.next());
        QCOMPARE(c.cachedStatementCount(), 1);
    }

    // A kept statement read half-way and then let go must not keep its read open: on a
    // WAL file the open read would pin an old snapshot and the connection's next write
    // after another station's write would fail.
    void letGoStatementHoldsNoRead()
    {
        SqlConnection a, b;
        a.setConnectString(QStringLiteral("Provider=SQLite;Data Source=") + m_file);
        b.setConnectString(a.connectString());
        // WAL mode is stored in the file itself, so b's later connection uses it too.
        a.execute(QStringLiteral("PRAGMA journal_mode = WAL"));
        {
            QSqlQuery q = a.execute(QStringLiteral("SELECT ProgramID FROM ConnectLib ORDER BY ProgramID"));
            // Dropping q leaves one of the two rows unread. If the statement were kept still
            // stepping, a's read snapshot would stay open.
            QVERIFY(q.next()); // one of two rows read, then dropped
        }
        // b's insert makes a newer snapshot than any read a might still hold.
        b.execute(QStringLiteral("INSERT INTO ConnectLib (ProgramID) VALUES ('B')"));
        a.startTransaction();
        // With a stale snapshot still held, this write would fail in WAL mode. It succeeds only if
        // the dropped statement was reset.
        a.execute(QStringLiteral("INSERT INTO ConnectLib (ProgramID) VALUES ('A')"));
        a.commit();
        QSqlQuery n = b.execute(QStringLiteral("SELECT count(*) FROM ConnectLib"));
        QVERIFY(n.next());
        // 2 original rows + 'B' + 'A' = 4.
        QCOMPARE(n.value(0).toInt(), 4);
    }

    // A text whose statement is still being read is not handed out a second time: the
    // nested call gets a statement of its own and the outer read goes on undisturbed.
    void nestedExecuteOfTheSameText()
    {
        SqlConnection c;
        c.setConnectString(QStringLiteral("Provider=SQLite;Data Source=") + m_file);
        const QString sql =
            QStringLiteral("SELECT ProgramID FROM ConnectLib WHERE ProgramID <> ? ORDER BY ProgramID");
        // outer stays in the middle of its read while inner runs the same text.
        QSqlQuery outer = c.execute(sql, {QStringLiteral("nothing")});
        QVERIFY(outer.next());
        QCOMPARE(outer.value(0).toString(), QStringLiteral("JAIL"));
        {
            // The cached statement is busy with outer, so inner must get another one.
            QSqlQuery inner = c.execute(sql, {QStringLiteral("JAIL")});
            QVERIFY(statementOf(inner) != statementOf(outer));
            QVERIFY(inner.next());
            // Excluding JAIL leaves only O'Brien.
            QCOMPARE(inner.value(0).toString(), QStringLiteral("O'Brien"));
            QVERIFY(!inner.next());
        }
        // outer resumes at its second row, unaffected by inner.
        QVERIFY(outer.next());
        QCOMPARE(outer.value(0).toString(), QStringLiteral("O'Brien"));
        QVERIFY(!outer.next());
        // After both queries, the cache still holds one statement for the text.
        QCOMPARE(c.cachedStatementCount(), 1);
    }

    // The cache is dropped on disconnect (its statements belong to the closed session), and
    // stays within its bound.
    void cacheIsDroppedAndBounded()
    {
        SqlConnection c;
        c.setConnectString(QStringLiteral("Provider=SQLite;Data Source=") + m_file);
        // Each text differs by its number, so every pass prepares a new statement,
        // statementCacheLimit() + 20 in all.
        for (int i = 0; i < SqlConnection::statementCacheLimit() + 20; ++i) {
            QSqlQuery q = c.execute(QStringLiteral("SELECT %1 FROM ConnectLib LIMIT 1").arg(i));
            QVERIFY(q.next());
            // SELECT i returns the literal i, which proves each result came from its own text.
            QCOMPARE(q.value(0).toInt(), i);
        }
        // The cache stays capped at its limit even though more texts than that were run.
        QCOMPARE(c.cachedStatementCount(), SqlConnection::statementCacheLimit());
        // held keeps a statement alive across the disconnect.
        QSqlQuery held = c.execute(QStringLiteral("SELECT 1"));
        c.disconnect();
        // disconnect empties the cache.
        QCOMPARE(c.cachedStatementCount(), 0);
        // Releasing a statement after its session closed must not fail, and the next execute
        // reconnects.
        held = QSqlQuery(); // a statement let go after its session closed
        QSqlQuery q = c.execute(QStringLiteral("SELECT 5 FROM ConnectLib LIMIT 1"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 5);
    }

    // A kept statement follows changes of the schema made by another connection.
    void keptStatementFollowsSchemaChanges()
    {
        SqlConnection a, b;
        a.setConnectString(QStringLiteral("Provider=SQLite;Data Source=") + m_file);
        b.setConnectString(a.connectString());
        const QString sql = QStringLiteral("SELECT * FROM ConnectLib WHERE ProgramID = 'JAIL'");
        {
            QSqlQuery q = a.execute(sql);
            // The table starts with 3 columns.
            QCOMPARE(q.record().count(), 3);
        }
        // b changes the schema through another connection. a's kept statement must pick up the new
        // column with its default 'h.chm'.
        b.execute(QStringLiteral("ALTER TABLE ConnectLib ADD COLUMN HelpFile VARCHAR(255) DEFAULT 'h.chm'"));
        {
            QSqlQuery q = a.execute(sql);
            QCOMPARE(q.record().count(), 4);
            QVERIFY(q.next());
            QCOMPARE(q.value(QStringLiteral("HelpFile")).toString(), QStringLiteral("h.chm"));
        }
        // Dropping and recreating the table with other columns must also reach a's kept statement:
        // 2 columns, with Other = 'o'.
        b.execute(QStringLiteral("DROP TABLE ConnectLib"));
        b.execute(QStringLiteral("CREATE TABLE ConnectLib (ProgramID TEXT, Other TEXT)"));
        b.execute(QStringLiteral("INSERT INTO ConnectLib VALUES ('JAIL', 'o')"));
        QSqlQuery q = a.execute(sql);
        QVERIFY(q.next());
        QCOMPARE(q.record().count(), 2);
        QCOMPARE(q.value(QStringLiteral("Other")).toString(), QStringLiteral("o"));
    }

    void badStatementRaises()
    {
        SqlConnection c;
        c.setConnectString(QStringLiteral("Provider=SQLite;Data Source=") + m_file);
        // A statement that fails to prepare raises EDatabaseError instead of returning an inactive
        // query.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, c.execute(QStringLiteral("SELECT * FROM NoSuchTable")));
    }

private:
    // The temporary directory and its files are removed when the test object is destroyed.
    QTemporaryDir m_dir;
    QString m_file;
};

// Runs the tests with a QCoreApplication; no GUI is needed.
QTEST_GUILESS_MAIN(TestConnSqlite)
#include "tst_connsqlite.moc"
