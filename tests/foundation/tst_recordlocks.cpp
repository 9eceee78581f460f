// Record locks between real processes on the embedded server.
#include "HelperForAnyAccount.h"
#include "datasetfixture.h"
#include "foundation/KvMSAccess.h"
#include "lockholder.h"
#include "platform/RecordLock.h"

#include <QFile>
#include <QProcess>
#include <csignal>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

// Runs each lock holder as a separate process, so every lock crosses a real process boundary; this
// process acts as a second station against the same database file.
class TestRecordLocks : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Path of the scratch database that init() makes for the current test function or data row.
    QString m_db;

    // Starts a holder of record k1 and waits until it reports the lock.
    std::unique_ptr<QProcess> startHolder(const QString& user, const QString& computer,
                                          const QString& program)
    {
        return startLockHolder(m_db, QStringLiteral("k1"), user, computer, program);
    }

    // The ORDER BY puts k1 on the first row and k2 on the second, which the tests rely on when
    // they call edit, next and first.
    std::unique_ptr<TKvMSQuery> openJudge(SqlConnection* c, const QString& table = QStringLiteral("CFGJUDGE"))
    {
        auto q = std::make_unique<TKvMSQuery>();
        q->setConnection(c);
        q->setSql(QStringLiteral("SELECT * FROM %1 ORDER BY UNIQUEKEY").arg(table));
        q->open();
        return q;
    }

private slots:
    void init()
    {
        // The counter gives each test and each data row a new file, so no lock row or table state
        // carries over from an earlier run.
        static int n = 0;
        m_db = createScratchDatabase(
            m_dir.filePath(QStringLiteral("locks%1.db").arg(++n)),
            {QStringLiteral("PRAGMA journal_mode=WAL"),
             QStringLiteral("CREATE TABLE CFGJUDGE (UNIQUEKEY VARCHAR(22) PRIMARY KEY, JUDGE VARCHAR(30), "
                            "PHONE VARCHAR(20))"),
             QStringLiteral("INSERT INTO CFGJUDGE VALUES ('k1', 'Adams', NULL), ('k2', 'Baker', NULL)"),
             QStringLiteral("CREATE TABLE GUARD (N INT)"), QStringLiteral("INSERT INTO GUARD VALUES (0)")});
        // This process locks as bob on station-b while holders run as alice on station-a, so the
        // error fields can only have come from the holder.
        KvSetLockIdentity({QStringLiteral("station-b"), QStringLiteral("bob"), QStringLiteral("jailcfg")});
    }
    // Resets the identity so the next test starts from the same state.
    void cleanup() { KvResetLockIdentity(); }

    void secondStationSeesTheHolder_data()
    {
        QTest::addColumn<QByteArray>("release");
        QTest::newRow("holder posts") << QByteArray("post");
        QTest::newRow("holder cancels") << QByteArray("cancel");
    }
    void secondStationSeesTheHolder()
    {
        QFETCH(QByteArray, release);
        // The one-second slack lets a lock time truncated to whole seconds still pass the lower
        // bound.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        auto holder =
            startHolder(QStringLiteral("alice"), QStringLiteral("station-a"), QStringLiteral("Vardo.exe"));
        QVERIFY(holder);
        auto conn = connectScratch(m_db);
        auto q = openJudge(conn.get());
        try {
            // edit() on k1, which the holder has locked, must throw rather than enter Edit.
            q->edit();
            QFAIL("the record was not locked");
        } catch (const EKvDBLockError& e) {
            QCOMPARE(e.UserName(), QStringLiteral("alice"));
            QCOMPARE(e.ComputerName(), QStringLiteral("station-a"));
            QCOMPARE(e.ProgramName(), QStringLiteral("Vardo.exe"));
            QCOMPARE(e.UniqueKey(), QStringLiteral("k1"));
            QCOMPARE(e.TableName(), QStringLiteral("CFGJUDGE"));
            QVERIFY(e.TimeLocked() >= before && e.TimeLocked() <= QDateTime::currentDateTime());
            QVERIFY(e.message().contains(QStringLiteral("\r\n     User Name: alice\r\n")));
        }
        // After the refusal the dataset stays in Browse and holds no lock of its own, yet
        // IsLocked() still reports the holder's lock; the repeated state check shows that asking
        // does not change the state.
        QCOMPARE(q->state(), DataSetState::Browse);
        QVERIFY(q->LockTableName().isEmpty());
        QVERIFY(q->IsLocked());
        QCOMPARE(q->state(), DataSetState::Browse);
        // another record of the same table is free
        q->next();
        q->edit();
        q->cancel();
        q->first();

        // After the holder posts or cancels, the lock must be gone at once; the PHONE check then
        // shows that the edit reads the holder's committed value, or null after a cancel.
        QVERIFY(lockHolderCommand(*holder, release));
        QVERIFY(!q->IsLocked());
        q->edit();
        QCOMPARE(q->fieldByName(QStringLiteral("PHONE"))->asString(),
                 release == "post" ? QStringLiteral("posted") : QString());
        // While in Edit the dataset now holds its own lock.
        QVERIFY(!q->LockTableName().isEmpty());
        q->cancel();
        // The holder ends on "exit"; the wait keeps it from outliving the test.
        holder->write("exit\n");
        QVERIFY(holder->waitForFinished(10000));
    }

    void killedHolderFreesTheLockAtOnce()
    {
        auto holder =
            startHolder(QStringLiteral("alice"), QStringLiteral("station-a"), QStringLiteral("Vardo.exe"));
        QVERIFY(holder);
        auto conn = connectScratch(m_db);
        auto q = openJudge(conn.get());
        QVERIFY_THROWS_EXCEPTION(EKvDBLockError, q->edit());
        ::kill(pid_t(holder->processId()), SIGKILL);
        QVERIFY(holder->waitForFinished(10000));
        q->edit(); // no waiting: the dead holder's row is taken over
        QCOMPARE(q->state(), DataSetState::Edit);
        QVERIFY(!q->LockTableName().isEmpty());
        q->cancel();
    }

    // Stations whose connection strings reach the file differently, or whose statements
    // spell the table differently, still lock one and the same record.
    void oneRecordHoweverTheStationsNameIt_data()
    {
        QTest::addColumn<bool>("throughLink");
        QTest::addColumn<QString>("holderTable");
        QTest::addColumn<QString>("holderExtra");
        QTest::addColumn<QString>("myTable");
        QTest::newRow("one station names the catalog")
            << false << QStringLiteral("CFGJUDGE") << QStringLiteral("Initial Catalog=JAIL")
            << QStringLiteral("CFGJUDGE");
        QTest::newRow("file reached through a link of another name")
            << true << QStringLiteral("CFGJUDGE") << QString() << QStringLiteral("CFGJUDGE");
        QTest::newRow("table in another letter case")
            << false << QStringLiteral("CFGJUDGE") << QString() << QStringLiteral("cfgjudge");
        QTest::newRow("table with its database qualifier")
            << false << QStringLiteral("JAIL.dbo.CFGJUDGE") << QString() << QStringLiteral("CFGJUDGE");
    }
    void oneRecordHoweverTheStationsNameIt()
    {
        QFETCH(bool, throughLink);
        QFETCH(QString, holderTable);
        QFETCH(QString, holderExtra);
        QFETCH(QString, myTable);
        QString path = m_db;
        if (throughLink) {
            path = m_dir.filePath(QStringLiteral("other-name.db"));
            // m_dir lives for the whole test object while the link name is fixed, so a link left
            // by an earlier row is removed first or the new link would fail.
            QFile::remove(path);
            QVERIFY(QFile::link(m_db, path));
        }
        // The holder reaches the file through path and names the table as holderTable, with
        // holderExtra added to its connection; this process always uses m_db and myTable.
        auto holder =
            startLockHolder(path, QStringLiteral("k1"), QStringLiteral("alice"), QStringLiteral("station-a"),
                            QStringLiteral("Vardo.exe"), {holderTable, holderExtra, {}, {}});
        QVERIFY(holder);
        auto conn = connectScratch(m_db);
        auto q = openJudge(conn.get(), myTable);
        try {
            q->edit();
            QFAIL("both stations hold the record");
        } catch (const EKvDBLockError& e) {
            QCOMPARE(e.UserName(), QStringLiteral("alice"));
        }
        // Once the holder cancels, the same record must be free again under this station's naming.
        QVERIFY(lockHolderCommand(*holder, "cancel"));
        q->edit(); // free again for everyone
        q->cancel();
        holder->write("exit\n");
        QVERIFY(holder->waitForFinished(10000));
    }

    // A site shared by two accounts of one group: whichever account first locks a record
    // creates the lock file, and the other can still lock records and sees its locks.
    void twoAccountsShareTheLocks()
    {
        // Switching user and group ids in the child needs root, so the test skips otherwise.
        if (::geteuid() != 0) QSKIP("acting as two accounts needs root");
        static constexpr gid_t group = 54320;
        const uid_t first = 54321, second = 54322;
        QTemporaryDir site;
        // The site directory is root-owned with mode 0770 for the group, so both accounts reach it
        // only through group rights.
        QVERIFY(::chown(QFile::encodeName(site.path()).constData(), 0, group) == 0);
        QVERIFY(::chmod(QFile::encodeName(site.path()).constData(), 0770) == 0);
        const QString db = createScratchDatabase(
            site.filePath(QStringLiteral("shared.db")),
            {QStringLiteral("PRAGMA journal_mode=WAL"),
             QStringLiteral("CREATE TABLE CFGJUDGE (UNIQUEKEY VARCHAR(22) PRIMARY KEY, JUDGE VARCHAR(30), "
                            "PHONE VARCHAR(20))"),
             QStringLiteral("INSERT INTO CFGJUDGE VALUES ('k1', 'Adams', NULL), ('k2', 'Baker', NULL)")});
        // The database belongs to the first account with group read and write, so the second
        // account also uses it only through the group.
        QVERIFY(::chown(QFile::encodeName(db).constData(), first, group) == 0);
        QVERIFY(::chmod(QFile::encodeName(db).constData(), 0660) == 0);
        // as(uid) builds a child-process modifier that drops supplementary groups and sets the
        // group before the user, since setgid would fail once the uid is no longer root; on any
        // failure the child exits with 126 instead of running as root. The umask of 022 would
        // strip group write from new files.
        auto as = [](uid_t uid) {
            return [uid] {
                if (::setgroups(0, nullptr) != 0 || ::setgid(group) != 0 || ::setuid(uid) != 0) ::_exit(126);
                ::umask(022);
            };
        };
        const HelperForAnyAccount helper(lockHolderProgram());
        QVERIFY(!helper.path().isEmpty());
        const LockHolderWay firstAccount{QStringLiteral("CFGJUDGE"), QString(), as(first), helper.path()};
        const LockHolderWay secondAccount{QStringLiteral("CFGJUDGE"), QString(), as(second), helper.path()};
        auto a = startLockHolder(db, QStringLiteral("k1"), QStringLiteral("alice"),
                                 QStringLiteral("station-a"), QStringLiteral("Vardo.exe"), firstAccount);
        QVERIFY(a);
        struct stat st = {};
        // The first account's lock creates the side file; its owner, group and mode show who made
        // it and that the group can open it.
        QVERIFY(::stat(QFile::encodeName(RecordLocks::Sqlite::sideFilePath(db)).constData(), &st) == 0);
        QCOMPARE(st.st_uid, first);
        QCOMPARE(st.st_gid, group);
        QCOMPARE(st.st_mode & 0777, mode_t(0660)); // the database's mode, whatever the umask
        // The second account locks k2 through the side file the first account created.
        auto b = startLockHolder(db, QStringLiteral("k2"), QStringLiteral("bob"), QStringLiteral("station-b"),
                                 QStringLiteral("Vardo.exe"), secondAccount);
        QVERIFY(b);
        // The refused attempt is started directly, so its output can be read once it exits.
        QProcess refused;
        refused.setChildProcessModifier(secondAccount.inChild);
        refused.start(helper.path(), {QStringLiteral("hold"), db, QStringLiteral("k1"), QStringLiteral("bob"),
                                      QStringLiteral("station-b"), QStringLiteral("Vardo.exe")});
        QVERIFY(refused.waitForFinished(20000));
        // The child prints REFUSED and names the holding user on standard error.
        QCOMPARE(refused.readAllStandardOutput().trimmed(), QByteArray("REFUSED"));
        QVERIFY(refused.readAllStandardError().contains("     User Name: alice")); // refused by the holder
        for (auto* p : {a.get(), b.get()}) {
            p->write("exit\n");
            QVERIFY(p->waitForFinished(10000));
        }
    }

    void racingStationsNeverHoldTogether()
    {
        const int stations = 16;
        std::vector<std::unique_ptr<QProcess>> procs;
        for (int i = 0; i < stations; ++i) {
            auto p = std::make_unique<QProcess>();
            // Sixteen processes race for k1 at once; each prints four words, the second counting
            // its wins and the fourth its overlaps.
            p->start(lockHolderProgram(),
                     {QStringLiteral("race"), m_db, QStringLiteral("k1"), QStringLiteral("15")});
            procs.push_back(std::move(p));
        }
        int wins = 0;
        for (auto& p : procs) {
            QVERIFY(p->waitForFinished(60000));
            // A nonzero exit code from any racer fails the test.
            QCOMPARE(p->exitCode(), 0);
            const QStringList words = QString::fromLatin1(p->readAllStandardOutput()).split(QLatin1Char(' '));
            QCOMPARE(words.size(), 4);
            QCOMPARE(words[3].trimmed(), QStringLiteral("0")); // overlaps
            wins += words[1].toInt();
        }
        // At least one win is needed, or the zero-overlap checks would pass without any lock ever
        // being taken.
        QVERIFY(wins > 0);
        // nothing is left behind
        auto conn = connectScratch(m_db);
        // After every racer has exited, KVLOCKS must be empty.
        QSqlQuery left = conn->execute(QStringLiteral("SELECT COUNT(*) FROM KVLOCKS"));
        QVERIFY(left.next());
        QCOMPARE(left.value(0).toInt(), 0);
    }
};

QTEST_MAIN(TestRecordLocks)
#include "tst_recordlocks.moc"
