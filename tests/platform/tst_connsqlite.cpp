// SqlConnection on the embedded server: connecting, statements with parameters, the
// dialect on the way, transactions, and the failures of a connect.
#include "platform/DataSet.h"
#include "platform/KvExceptions.h"
#include "platform/SqlConnection.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A fresh SQLite file with one table.
QString makeDatabase(const QString& path)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("conn-setup"));
        db.setDatabaseName(path);
        if (!db.open()) return db.lastError().text();
        QSqlQuery q(db);
        q.exec(QStringLiteral("CREATE TABLE ConnectLib (ProgramID VARCHAR(50) COLLATE NOCASE, ConnString "
                              "VARCHAR(1000), UseInitial BOOLEAN)"));
        q.exec(QStringLiteral("INSERT INTO ConnectLib VALUES ('JAIL', 'Provider=SQLite;Data Source=x.db', 0)"));
        q.exec(QStringLiteral("INSERT INTO ConnectLib VALUES ('O''Brien', 'quoted', 1)"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("conn-setup"));
    return {};
}

}  // namespace

class TestConnSqlite : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_file = m_dir.filePath(QStringLiteral("site.db"));
        QFile::remove(m_file);
        QCOMPARE(makeDatabase(m_file), QString());
    }

    void connectsAndExecutes()
    {
        SqlConnection c;
        c.setConnectString(QStringLiteral("Provider=SQLite;Data Source=") + m_file);
        QCOMPARE(c.serverKind(), ServerKind::Sqlite);
        QCOMPARE(c.dialect().kind(), ServerKind::Sqlite);
        c.connect();
        QVERIFY(c.connected());
        QSqlQuery q = c.execute(QStringLiteral("SELECT ConnString FROM ConnectLib (readuncommitted) WHERE ProgramID = ?"),
                                {QStringLiteral("jail")});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("Provider=SQLite;Data Source=x.db"));
        QVERIFY(!q.next());
        c.disconnect();
        QVERIFY(!c.connected());
    }

    void executeConnectsOnFirstUse()
    {
        SqlConnection c;
        c.setConnectString(QStringLiteral("Provider=SQLite;Data Source=") + m_file);
        QSqlQuery q = c.execute(QStringLiteral("SELECT count(*) FROM CFG.dbo.ConnectLib WITH (NOLOCK)"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 2);
    }

    void parametersAreValuesNotSql()
    {
        SqlConnection c;
        c.setConnectString(QStringLiteral("Provider=SQLite;Data Source=") + m_file);
        QSqlQuery q = c.execute(QStringLiteral("SELECT count(*) FROM ConnectLib WHERE ProgramID = ?"),
                                {QStringLiteral("x' OR '1'='1")});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 0);
        q = c.execute(QStringLiteral("SELECT ConnString FROM ConnectLib WHERE ProgramID = :id"), {QStringLiteral("O'Brien")});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("quoted"));
    }

    void relativeFileAgainstBaseFolder()
    {
        SqlConnection c;
        c.setBaseFolder(m_dir.path());
        c.setConnectString(QStringLiteral("Provider=SQLite;Data Source=site.db"));
        c.connect();
        QVERIFY(c.connected());
        QCOMPARE(c.databaseName(), QStringLiteral("site"));
        // A Windows-style relative name works too.
        QDir(m_dir.path()).mkdir(QStringLiteral("Data"));
        QVERIFY(QFile::copy(m_file, m_dir.filePath(QStringLiteral("Data/other.db"))));
        SqlConnection d;
        d.setBaseFolder(m_dir.path());
        d.setConnectString(QStringLiteral("Provider=SQLite;Data Source=Data\\other.db;Initial Catalog=JAIL"));
        d.connect();
        QCOMPARE(d.databaseName(), QStringLiteral("JAIL"));
    }

    void missingFileIsNotCreated()
    {
        const QString missing = m_dir.filePath(QStringLiteral("nothere.db"));
        SqlConnection c;
        c.setDisplayName(QStringLiteral("program id \"JAIL\""));
        c.setConnectString(QStringLiteral("Provider=SQLite;Data Source=") + missing);
        try {
            c.connect();
            QFAIL("connect succeeded");
        } catch (const EDatabaseError& e) {
            QVERIFY2(e.message().contains(QLatin1String("program id \"JAIL\"")), qPrintable(e.message()));
            QVERIFY2(e.message().contains(missing), qPrintable(e.message()));
        }
        QVERIFY(!QFile::exists(missing));
        QVERIFY(!c.connected());
    }

    void notADatabaseFails()
    {
        const QString junk = m_dir.filePath(QStringLiteral("junk.db"));
        QFile f(junk);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
        f.close();
        SqlConnection c;
        c.setConnectString(QStringLiteral("Provider=SQLite;Data Source=") + junk);
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, c.connect());
        QVERIFY(!c.connected());
    }

    void emptyAndUnknownProvider()
    {
        SqlConnection c;
        c.setDisplayName(QStringLiteral("program id \"CAD\""));
        try {
            c.connect();
            QFAIL("connect succeeded");
        } catch (const EDatabaseError& e) {
            QCOMPARE(e.message(), QStringLiteral("Cannot connect to program id \"CAD\": the connection string is empty"));
        }
        c.setConnectString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=x.mdb;Password=secret"));
        try {
            c.connect();
            QFAIL("connect succeeded");
        } catch (const EDatabaseError& e) {
            QVERIFY2(e.message().contains(QLatin1String("unknown provider \"Microsoft.Jet.OLEDB.4.0\"")),
                     qPrintable(e.message()));
            QVERIFY(!e.message().contains(QLatin1String("secret")));
        }
        c.setConnectString(QStringLiteral(";;Provider=SQLite;;"));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, c.connect());  // no Data Source
    }

    void sqlServerFailureHidesPassword()
    {
        // A server that refuses at once: port 1 on this machine. The error names the
        // connection and never the password.
        SqlConnection c;
        c.setDisplayName(QStringLiteral("program id \"JAIL\""));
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
            QVERIFY2(e.message().startsWith(QLatin1String("Cannot connect to program id \"JAIL\": ")),
                     qPrintable(e.message()));
            QVERIFY(!e.message().contains(QLatin1String("S3cr3tPw")));
        }
        QVERIFY(t.elapsed() < 20000);
    }

    void transactions()
    {
        SqlConnection a;
        a.setConnectString(QStringLiteral("Provider=SQLite;Data Source=") + m_file);
        a.startTransaction();
        QVERIFY(a.inTransaction());
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, a.startTransaction());
        a.execute(QStringLiteral("INSERT INTO ConnectLib (ProgramID) VALUES (?)"), {QStringLiteral("NEW")});
        a.rollback();
        QVERIFY(!a.inTransaction());
        QSqlQuery q = a.execute(QStringLiteral("SELECT count(*) FROM ConnectLib"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 2);
        q.finish();

        a.startTransaction();
        a.execute(QStringLiteral("INSERT INTO ConnectLib (ProgramID) VALUES (?)"), {QStringLiteral("NEW")});
        // BEGIN IMMEDIATE: a second writer cannot start while the first holds the write lock.
        SqlConnection b;
        b.setDefaultLockTimeout(50);
        b.setConnectString(QStringLiteral("Provider=SQLite;Data Source=") + m_file);
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, b.startTransaction());
        QVERIFY(!b.inTransaction());
        a.commit();
        b.startTransaction();
        QSqlQuery r = b.execute(QStringLiteral("SELECT count(*) FROM ConnectLib"));
        QVERIFY(r.next());
        QCOMPARE(r.value(0).toInt(), 3);
        r.finish();
        b.commit();
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, b.commit());
    }

    void changingTheStringDisconnects()
    {
        SqlConnection c;
        c.setConnectString(QStringLiteral("Provider=SQLite;Data Source=") + m_file);
        c.connect();
        int before = 0;
        QObject::connect(&c, &SqlConnection::beforeDisconnect, [&] { ++before; });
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
        c.setConnectString(QStringLiteral("Provider=SQLite;Data Source=\"") + odd + QStringLiteral("\""));
        QSqlQuery q = c.execute(QStringLiteral("SELECT count(*) FROM ConnectLib"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 2);
    }

    void createDataSet()
    {
        SqlConnection c;
        c.setConnectString(QStringLiteral("Provider=SQLite;Data Source=") + m_file);
        std::unique_ptr<DataSet> ds(c.createDataSet(nullptr));
        QVERIFY(ds);
        QCOMPARE(ds->connection(), &c);
    }

    void badStatementRaises()
    {
        SqlConnection c;
        c.setConnectString(QStringLiteral("Provider=SQLite;Data Source=") + m_file);
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, c.execute(QStringLiteral("SELECT * FROM NoSuchTable")));
    }

private:
    QTemporaryDir m_dir;
    QString m_file;
};

QTEST_GUILESS_MAIN(TestConnSqlite)
#include "tst_connsqlite.moc"
