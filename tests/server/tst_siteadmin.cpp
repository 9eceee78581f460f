// Creating a site and looking after its users: what an administrator does with
// jailcfg-admin, and the faults it must survive.
#include "platform/KvExceptions.h"
#include "routines_fixture.h"
#include "server/EmbeddedServerInstall.h"
#include "server/Passwords.h"
#include "server/RoutinesLogin.h"
#include "server/SiteAdmin.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Outcome of one shell() run. status holds the exit code of a normal exit, stays -1 when the run
// did not finish in time, is -2 after a crash or kill, and is 77 when the program could not be
// started or the script itself chose to skip.
struct Shell
{
    // Left at -1 when waitForFinished gives up, so callers can tell a hung run from any real exit
    // code.
    int status = -1;
    QString out, err;
    // The scripts below exit 77 when they cannot make their mount, and shell() returns 77 when the
    // process never starts; callers report both as a skip, not a failure.
    bool skipped() const { return status == 77; }
};

// Runs a shell script with arguments ($1, $2, ...); "$ADMIN" is the jailcfg-admin program.
// privateMounts: in a mount namespace of its own, so that what it mounts (a small or a
// read-only file system) is seen by it alone and goes away with it.
Shell shell(const QString& script, const QStringList& args, bool privateMounts = false)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Scripts refer to the command as "$ADMIN", so its path comes from JAILCFG_ADMIN; when that is
    // unset ADMIN is empty, which is why callers check it and skip first.
    env.insert(QStringLiteral("ADMIN"), qEnvironmentVariable("JAILCFG_ADMIN"));
    // A KORVEL_INI in the test's own environment would otherwise reach the command; removing it
    // leaves the command to work only from the arguments the script gives it.
    env.remove(QStringLiteral("KORVEL_INI"));
    p.setProcessEnvironment(env);
    // With sh -c, the word after the script becomes $0 and the rest become $1, $2 and so on.
    // Example: shell("echo $1", {"x"}) runs sh -c "echo $1" sh x and prints x.
    const QStringList shArgs =
        QStringList{QStringLiteral("sh"), QStringLiteral("-c"), script, QStringLiteral("sh")} + args;
    // unshare -m runs the same sh command line in a new mount namespace, so mounts made by the
    // script vanish when it exits.
    if (privateMounts)
        p.start(QStringLiteral("unshare"), QStringList{QStringLiteral("-m")} + shArgs);
    else
        p.start(shArgs.first(), shArgs.mid(1));
    // Closing standard input at once gives a script that reads it an end of file, instead of a
    // wait that would last until the timeout.
    p.closeWriteChannel();
    // A program that cannot be started yields status 77 and so a skip.
    if (!p.waitForStarted(30000)) return Shell{77, {}, {}};
    Shell r;
    // After two minutes the run is abandoned with status -1 and its output unread.
    if (!p.waitForFinished(120000)) return r;
    // A crashed or killed process has no meaningful exit code, so -2 keeps it apart from every
    // normal exit.
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Permission bits of a path; the 07777 mask also keeps the set-user, set-group and sticky bits, so
// a plain rw-rw---- file gives 0660 and any extra bit makes a comparison fail. A path that cannot
// be stat'ed gives 0.
mode_t modeOf(const QString& path)
{
    // Zero-initialised so no field holds garbage.
    struct stat st
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Every name in a folder, hidden ones included, without . and ..; the tests compare it with the
// exact list of what a site may leave behind.
QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

} // namespace

class TstSiteAdmin : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void newSiteSignsInItsAdministrator();
    void existingSiteIsRefused();
    void racingInitialisations();
    void readOnlyFolder();
    void damagedSiteFile_data();
    void damagedSiteFile();
    void userNames_data();
    void userNames();
    void cliPasswordFromStandardInput();
    void lockOutAndUnlock();
    void siteFilesAreForOwnerAndGroup();
    void fullDiskLeavesNothing_data();
    void fullDiskLeavesNothing();
    void unprintablePasswordsLeaveNoSite();
    void killedInitialisationsCanBeRetried();
    void clearMessages_data();
    void clearMessages();

private:
    // Signs in through the site's login procedure and returns its result (1 signed in, 0 refused,
    // in the tests below); when asked, also reports whether the password must be changed.
    static int login(QSqlDatabase& db, const QString& user, const QString& password, bool* expired = nullptr);
};

void TstSiteAdmin::initTestCase()
{
    // initTestCase runs once before the first test function, so what it sets up holds for every
    // test below.
    InstallEmbeddedServer();
    Passwords::setMinimumHashCostForTests();
}

int TstSiteAdmin::login(QSqlDatabase& db, const QString& user, const QString& password, bool* expired)
{
    // The procedure writes back into the parameter list, and p[2] is read after the call as the
    // flag that the password has expired.
    auto p = loginParams(user, password);
    const int r = (*EmbeddedServer::findProcedure(QStringLiteral("kvsp_Login")))(db, p);
    if (expired) *expired = p[2].value.toBool();
    return r;
}

void TstSiteAdmin::newSiteSignsInItsAdministrator()
{
    QTemporaryDir dir;
    // The folder "site" does not exist yet inside the temporary folder; initSite is given it
    // together with the administrator name in lower case.
    const auto r = SiteAdmin::initSite(dir.filePath(QStringLiteral("site")), false, QStringLiteral("chief"));
    // The administrator name is stored in upper case, whatever case it was given in.
    QCOMPARE(r.adminName, QStringLiteral("CHIEF"));
    QVERIFY(r.adminPassword.size() >= 12);
    QVERIFY(QFileInfo::exists(r.files.iniFile));

    // findSite, given only the folder, must find the same database file that initSite reported.
    const auto found = SiteAdmin::findSite(dir.filePath(QStringLiteral("site")));
    QCOMPARE(found.databaseFile, r.files.databaseFile);
    {
        QSqlDatabase db = SiteAdmin::openSite(found, QStringLiteral("admin1"));
        bool expired = false;
        QCOMPARE(login(db, QStringLiteral("CHIEF"), r.adminPassword, &expired), 1);
        QVERIFY(expired); // a one-time password must be changed at once
        // A wrong password for the same user gives 0.
        QCOMPARE(login(db, QStringLiteral("CHIEF"), QStringLiteral("guess1234")), 0);
        const auto users = SiteAdmin::listUsers(db);
        QCOMPARE(users.size(), 1);
        // The one user of a new site is the administrator, at level FA.
        QCOMPARE(users.first().level, QStringLiteral("FA"));
        QSqlQuery q(db);
        // Each program id gets a ConnectLib row with UseInitial = 1; the count must equal the
        // number of ids programIds() returns.
        QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM ConnectLib WHERE UseInitial = 1")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), SiteAdmin::programIds().size());
        // finish() releases the statement before the connection is closed.
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("admin1"));
}

void TstSiteAdmin::existingSiteIsRefused()
{
    QTemporaryDir dir;
    // The second call passes true where this one passes false, and must still be refused.
    const auto r = SiteAdmin::initSite(dir.path(), false);
    QFile f(r.files.databaseFile);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // A SHA-256 hash of the whole database file stands for its contents, so any byte changed by
    // the refused call shows up in the comparison below.
    const QByteArray before = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    f.close();
    // Initialising a folder that already holds a site throws and leaves the existing file byte for
    // byte as it was.
    QVERIFY_THROWS_EXCEPTION(EKvException, SiteAdmin::initSite(dir.path(), true));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256), before);
}

void TstSiteAdmin::racingInitialisations()
{
    QTemporaryDir dir;
    // The folder "race" does not exist yet; four helper processes are started on it at once, so
    // they compete to create the same site.
    const QString folder = dir.filePath(QStringLiteral("race"));
    QList<QProcess*> procs;
    for (int i = 0; i < 4; ++i) {
        auto* p = new QProcess(this);
        p->start(QStringLiteral(JAILCFG_HELPER_DIR "/helper_initsite"), {folder});
        procs << p;
    }
    // Exactly one run may succeed; each other run must end normally with status 1 and say why on
    // standard error.
    int winners = 0;
    for (QProcess* p : procs) {
        QVERIFY(p->waitForFinished(60000));
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        if (p->exitCode() == 0)
            ++winners;
        else {
            QCOMPARE(p->exitCode(), 1);
            QVERIFY(!p->readAllStandardError().trimmed().isEmpty());
        }
        delete p;
    }
    QCOMPARE(winners, 1);
    // The site the winner made must open and hold a single user, so no loser added an
    // administrator of its own.
    const auto site = SiteAdmin::findSite(folder);
    {
        QSqlDatabase db = SiteAdmin::openSite(site, QStringLiteral("race"));
        QCOMPARE(SiteAdmin::listUsers(db).size(), 1);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("race"));
    // Nothing of the losers' attempts is left beside the site.
    QCOMPARE(entries(folder), QStringList{QStringLiteral("Korvel.Cfg")});
}

void TstSiteAdmin::readOnlyFolder()
{
    QTemporaryDir dir;
    // As root, permission bits would not stop the write, so this branch goes through the command
    // in a read-only mount instead of calling initSite directly.
    if (geteuid() == 0) {
        // File permissions do not bind the super-user: make the folder read-only with a
        // read-only bind mount in a private mount namespace, and run the command there.
        const QString admin = qEnvironmentVariable("JAILCFG_ADMIN");
        if (admin.isEmpty()) QSKIP("JAILCFG_ADMIN is not set");
        QProcess p;
        // The folder is bind-mounted onto itself and then remounted read-only; either mount
        // failing exits 77. exec replaces the shell, so the exit code seen here is the command's.
        // $0 is sh, $1 the folder, $2 the command.
        p.start(QStringLiteral("unshare"),
                {QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"),
                 QStringLiteral(
                     "mount --bind \"$1\" \"$1\" || exit 77; mount -o remount,ro,bind \"$1\" || exit 77; "
                     "exec \"$2\" init-site \"$1\""),
                 QStringLiteral("sh"), dir.path(), admin});
        QVERIFY(p.waitForFinished(60000));
        // Status 77 or a failure to start unshare means no private namespace is available, so the
        // test is skipped.
        if (p.exitCode() == 77 || p.error() == QProcess::FailedToStart)
            QSKIP("no private mount namespace here");
        QVERIFY(p.exitCode() != 0);
        const QStringList lines =
            QString::fromUtf8(p.readAllStandardError()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // The command must fail with exactly one non-empty line on standard error, starting with
        // its own name.
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().startsWith(QLatin1String("jailcfg-admin: ")), qPrintable(lines.first()));
    } else {
        // Without the write bit the owner may still list the folder but not create anything in it,
        // so initSite must throw.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
        QVERIFY_THROWS_EXCEPTION(EKvException, SiteAdmin::initSite(dir.path(), false));
        // The write bit is given back so QTemporaryDir can delete the folder.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // In both branches the folder must stay empty: no half-made site and no leftover file.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList());
}

void TstSiteAdmin::damagedSiteFile_data()
{
    // Each row damages the database file of a fresh site in one way before openSite is tried.
    QTest::addColumn<QString>("damage");
    QTest::newRow("truncated") << "truncate";
    QTest::newRow("not a database") << "garbage";
    QTest::newRow("empty") << "empty";
    QTest::newRow("missing") << "missing";
}

void TstSiteAdmin::damagedSiteFile()
{
    QFETCH(QString, damage);
    QTemporaryDir dir;
    const auto r = SiteAdmin::initSite(dir.path(), false);
    QFile f(r.files.databaseFile);
    QVERIFY(f.open(QIODevice::ReadWrite));
    const qint64 size = f.size();
    // The file is open for reading and writing at position 0: truncate keeps the first half,
    // garbage overwrites the first 4096 bytes (the header included) with filler, and empty cuts it
    // to 0 bytes.
    if (damage == QLatin1String("truncate"))
        f.resize(size / 2);
    else if (damage == QLatin1String("garbage"))
        f.write(QByteArray(4096, 'x'));
    else if (damage == QLatin1String("empty"))
        f.resize(0);
    f.close();
    // The missing row removes the file only after it has been closed.
    if (damage == QLatin1String("missing")) QVERIFY(f.remove());
    // before holds the damaged bytes; for the missing row the open fails and it stays empty.
    QByteArray before;
    if (f.open(QIODevice::ReadOnly)) {
        before = f.readAll();
        f.close();
    }
    // Every kind of damage must make openSite throw EDatabaseError.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError,
                             SiteAdmin::openSite(SiteAdmin::findSite(dir.path()), QStringLiteral("bad")));
    // The named connection is removed even though opening failed, so later tests do not meet it.
    QSqlDatabase::removeDatabase(QStringLiteral("bad"));
    // Nothing was written to the file, and a missing one was not created.
    QCOMPARE(f.exists(), damage != QLatin1String("missing"));
    if (f.open(QIODevice::ReadOnly)) QCOMPARE(f.readAll(), before);
}

void TstSiteAdmin::userNames_data()
{
    // stored is the name as the USERS table must hold it; an empty stored means addUser must
    // refuse the name.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("stored");
    // Blanks around the name are dropped and letters upper-cased: "  jdoe " is stored as "JDOE".
    QTest::newRow("lower case, blanks") << "  jdoe "
                                        << "JDOE";
    // 15 characters is the longest accepted name; 16 and 40 are refused.
    QTest::newRow("15 characters") << "ABCDEFGHIJKLMNO"
                                   << "ABCDEFGHIJKLMNO";
    QTest::newRow("40 characters refused") << QString(40, QLatin1Char('A')) << "";
    QTest::newRow("16 characters refused") << "ABCDEFGHIJKLMNOP"
                                           << "";
    // A name of blanks only is empty once trimmed and is refused.
    QTest::newRow("empty refused") << "   "
                                   << "";
    // A tab inside a name is refused.
    QTest::newRow("control character refused") << "AB\tC"
                                               << "";
}

void TstSiteAdmin::userNames()
{
    QFETCH(QString, name);
    QFETCH(QString, stored);
    // site.db() is the connection every call below works through.
    RoutinesSite site;
    if (stored.isEmpty()) {
        // A refused name must leave USERS empty, so nothing was written before the check failed.
        QVERIFY_THROWS_EXCEPTION(EKvException, SiteAdmin::addUser(site.db(), name, QStringLiteral("Passw0rd"),
                                                                  QStringLiteral("LA")));
        QCOMPARE(site.scalar(QStringLiteral("SELECT COUNT(*) FROM USERS")).toInt(), 0);
        return;
    }
    // The level is given in lower case and must be stored as "LA".
    SiteAdmin::addUser(site.db(), name, QStringLiteral("Passw0rd"), QStringLiteral("la"));
    QCOMPARE(SiteAdmin::listUsers(site.db()).first().userName, stored);
    QCOMPARE(SiteAdmin::listUsers(site.db()).first().level, QStringLiteral("LA"));
    // Signing in uses the stored form of the name.
    QCOMPARE(login(site.db(), stored, QStringLiteral("Passw0rd")), 1);
    // Adding the same user again, a weak password or a strange level is refused.
    QVERIFY_THROWS_EXCEPTION(EKvException, SiteAdmin::addUser(site.db(), stored, QStringLiteral("Passw0rd"),
                                                              QStringLiteral("LA")));
    // "short1" has six characters and is refused as a weak password.
    QVERIFY_THROWS_EXCEPTION(EKvException,
                             SiteAdmin::addUser(site.db(), QStringLiteral("OTHER"), QStringLiteral("short1"),
                                                QStringLiteral("LA")));
    // "ZZ" is not an accepted level.
    QVERIFY_THROWS_EXCEPTION(EKvException,
                             SiteAdmin::addUser(site.db(), QStringLiteral("OTHER"),
                                                QStringLiteral("Passw0rd"), QStringLiteral("ZZ")));
}

// The command reads the password from standard input when that is not a terminal; the
// password never appears among the arguments.
void TstSiteAdmin::cliPasswordFromStandardInput()
{
    // The command's path comes through JAILCFG_ADMIN; without it there is nothing to run.
    const QString admin = qEnvironmentVariable("JAILCFG_ADMIN");
    if (admin.isEmpty()) QSKIP("JAILCFG_ADMIN is set by ctest");
    QTemporaryDir dir;
    SiteAdmin::initSite(dir.path(), false);
    // A single quote, a semicolon, a double quote and non-ASCII letters: a password that breaks if
    // it passes through a shell or is not read as UTF-8.
    const QString password = QStringLiteral("a'b;\"Ćž9");
    QProcess p;
    // The name is given in lower case with an apostrophe; the sign-in below uses its stored form
    // O'HARA.
    p.start(admin, {QStringLiteral("user"), QStringLiteral("add"), QStringLiteral("o'hara"),
                    QStringLiteral("--level"), QStringLiteral("FA"), QStringLiteral("--site"), dir.path()});
    // The password goes to standard input, ended by a newline, and the channel is then closed so
    // the command sees end of file.
    p.write(password.toUtf8() + "\n");
    p.closeWriteChannel();
    QVERIFY(p.waitForFinished(60000));
    QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
    // Nothing the command prints may echo the password.
    QVERIFY(!p.readAllStandardOutput().contains(password.toUtf8()));

    const auto site = SiteAdmin::findSite(dir.path());
    {
        QSqlDatabase db = SiteAdmin::openSite(site, QStringLiteral("cli"));
        QCOMPARE(login(db, QStringLiteral("O'HARA"), password), 1);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("cli"));

    // A second add of the same name fails with a message and a non-zero status.
    QProcess again;
    // The same name in upper case, without --level: names compare after upper-casing, so this is a
    // second add of O'HARA and must end with status 1.
    again.start(admin, {QStringLiteral("user"), QStringLiteral("add"), QStringLiteral("O'HARA"),
                        QStringLiteral("--site"), dir.path()});
    again.write("Passw0rd1\n");
    again.closeWriteChannel();
    QVERIFY(again.waitForFinished(60000));
    QCOMPARE(again.exitCode(), 1);
    QVERIFY(again.readAllStandardError().contains("already exists"));
}

void TstSiteAdmin::lockOutAndUnlock()
{
    RoutinesSite site;
    SiteAdmin::addUser(site.db(), QStringLiteral("JDOE"), QStringLiteral("Passw0rd"), QStringLiteral("LA"));
    // Five wrong passwords in a row, each refused with 0.
    for (int i = 0; i < 5; ++i)
        QCOMPARE(login(site.db(), QStringLiteral("JDOE"), QStringLiteral("wrong")), 0);
    QVERIFY(SiteAdmin::listUsers(site.db()).first().locked); // the default limit is 5
    // While locked, even the right password gives 0.
    QCOMPARE(login(site.db(), QStringLiteral("JDOE"), QStringLiteral("Passw0rd")), 0);
    // unlockUser is given the name in lower case and still finds JDOE.
    SiteAdmin::unlockUser(site.db(), QStringLiteral("jdoe"));
    QCOMPARE(login(site.db(), QStringLiteral("JDOE"), QStringLiteral("Passw0rd")), 1);
    // A new password from the administrator also clears a lock and must be changed.
    for (int i = 0; i < 5; ++i)
        login(site.db(), QStringLiteral("JDOE"), QStringLiteral("wrong"));
    SiteAdmin::setPassword(site.db(), QStringLiteral("JDOE"), QStringLiteral("N3wPassword"));
    bool expired = false;
    QCOMPARE(login(site.db(), QStringLiteral("JDOE"), QStringLiteral("N3wPassword"), &expired), 1);
    // The password set by the administrator signs in but is marked expired.
    QVERIFY(expired);
    // Unlocking a user that does not exist throws.
    QVERIFY_THROWS_EXCEPTION(EKvException, SiteAdmin::unlockUser(site.db(), QStringLiteral("NOBODY")));
}

// Password hashes and session keys are for the site's owner and group: whatever the
// umask, no file or folder of a site is open to other accounts.
void TstSiteAdmin::siteFilesAreForOwnerAndGroup()
{
    QTemporaryDir dir;
    // A umask of 022 would let other accounts read new files; initSite must still make them
    // without access for others. umask returns the previous mask, which is set back at once so
    // later tests run with it.
    const mode_t saved = ::umask(022);
    const auto r = SiteAdmin::initSite(dir.filePath(QStringLiteral("site")), false);
    ::umask(saved);
    // The site folder and the folder of the ini file get 0770, the ini and database files 0660:
    // full access for owner and group, none for other accounts.
    QCOMPARE(modeOf(r.files.folder), mode_t(0770));
    QCOMPARE(modeOf(QFileInfo(r.files.iniFile).absolutePath()), mode_t(0770));
    QCOMPARE(modeOf(r.files.iniFile), mode_t(0660));
    QCOMPARE(modeOf(r.files.databaseFile), mode_t(0660));
    // SQLite gives the files it makes beside the database the database's mode.
    {
        QSqlDatabase db = SiteAdmin::openSite(SiteAdmin::findSite(r.files.folder), QStringLiteral("modes"));
        // unlockUser is called through the connection so that SQLite has made its -wal and -shm
        // files; the test requires the -wal file to exist.
        SiteAdmin::unlockUser(db, QStringLiteral("ADMIN"));
        QVERIFY(QFileInfo::exists(r.files.databaseFile + QStringLiteral("-wal")));
        // & 07 keeps only the bits for other accounts, which must all be zero.
        QCOMPARE(modeOf(r.files.databaseFile + QStringLiteral("-wal")) & 07, mode_t(0));
        QCOMPARE(modeOf(r.files.databaseFile + QStringLiteral("-shm")) & 07, mode_t(0));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("modes"));
}

// A disk that fills up while the site is made: the command fails with one line, and the
// folder holds no site and nothing else of the attempt. Needs a small file system of its
// own: a tmpfs in a private mount namespace (as root), else the test is skipped.
void TstSiteAdmin::fullDiskLeavesNothing_data()
{
    // freeKb is the tmpfs size in KiB, passed to mount's size= option.
    QTest::addColumn<int>("freeKb");
    QTest::addColumn<int>("expected"); // 1: must fail, 0: must succeed, -1: either
    QTest::newRow("no room") << 8 << 1;
    QTest::newRow("room for a part of the database") << 200 << 1;
    // The middle rows may fail or succeed; whichever happens, the checks below for that outcome
    // must hold.
    QTest::newRow("room for the database, not its log") << 900 << -1;
    QTest::newRow("room for nearly all") << 1400 << -1;
    QTest::newRow("room enough") << 8000 << 0;
}

void TstSiteAdmin::fullDiskLeavesNothing()
{
    QFETCH(int, freeKb);
    QFETCH(int, expected);
    // Mounting a tmpfs needs root.
    if (geteuid() != 0) QSKIP("a small file system of its own needs the super-user");
    if (qEnvironmentVariable("JAILCFG_ADMIN").isEmpty()) QSKIP("JAILCFG_ADMIN is not set");
    QTemporaryDir dir;
    // The script mounts a tmpfs of $2 KiB on the temporary folder $1, seen only by this shell. The
    // command's output goes to $1.out and $1.err beside the mount point, outside the tmpfs, so
    // they take none of its room and stay out of the listing; the error text is replayed on
    // standard error. A site that was made is checked, printing CHECK FAILED when that fails. ls
    // -A then lists what the tmpfs holds, and the command's status is returned.
    const Shell r = shell(
        QStringLiteral(
            "mount -t tmpfs -o size=$2k tmpfs \"$1\" || exit 77\n"
            "\"$ADMIN\" init-site \"$1/site\" >\"$1.out\" 2>\"$1.err\"; rc=$?\n"
            "cat \"$1.err\" >&2; rm -f \"$1.out\" \"$1.err\"\n"
            "if [ $rc -eq 0 ]; then \"$ADMIN\" check --ini \"$1/site/Korvel.Cfg/Korvel.ini\" >/dev/null 2>&1 "
            "|| echo 'CHECK FAILED'; fi\n"
            "ls -A \"$1\"; exit $rc"),
        {dir.path(), QString::number(freeKb)}, true);
    // 77 means the tmpfs could not be mounted or the shell not started.
    if (r.skipped()) QSKIP("no private mount namespace here");
    // -1 or -2: the run hung or crashed.
    if (r.status < 0) QFAIL("the command did not finish");
    // Rows expecting 0 or 1 must end that way; the output is shown when they do not.
    if (expected >= 0) QVERIFY2((r.status == 0) == (expected == 0), qPrintable(r.out + r.err));
    // Standard output is the ls -A listing, plus CHECK FAILED if the made site did not pass its
    // check.
    const QStringList left = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (r.status == 0) {
        // A success leaves only the site folder and nothing on standard error; a CHECK FAILED line
        // would make this list longer.
        QCOMPARE(left, QStringList{QStringLiteral("site")});
        QVERIFY(r.err.isEmpty());
    } else {
        // A failure leaves the tmpfs empty and gives one line that names the lack of space.
        QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char(' '))));
        const QStringList lines = r.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().startsWith(QLatin1String("jailcfg-admin: ")), qPrintable(r.err));
        QVERIFY2(lines.first().contains(QLatin1String("space")) ||
                     lines.first().contains(QLatin1String("full")),
                 qPrintable(r.err));
    }
}

// The one-time passwords are the only way into a new site: when they cannot be shown,
// the command fails and makes no site.
void TstSiteAdmin::unprintablePasswordsLeaveNoSite()
{
    if (qEnvironmentVariable("JAILCFG_ADMIN").isEmpty()) QSKIP("JAILCFG_ADMIN is not set");
    if (!QFileInfo::exists(QStringLiteral("/dev/full"))) QSKIP("no /dev/full here");
    QTemporaryDir dir;
    // Every write to /dev/full fails with "no space left on device", so the command cannot print
    // the one-time passwords.
    const Shell r = shell(QStringLiteral("\"$ADMIN\" init-site \"$1\" >/dev/full"), {dir.path()});
    // It must then exit 1, say that standard output failed, and leave the folder empty.
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains(QLatin1String("standard output")), qPrintable(r.err));
    QCOMPARE(entries(dir.path()), QStringList());
}

// A creation killed at any moment leaves nothing that blocks the next attempt, which
// then succeeds (or finds the complete site the killed one had already made). The
// rounds run side by side in folders of their own to keep the test short.
void TstSiteAdmin::killedInitialisationsCanBeRetried()
{
    // helper_initsite creates a site in the folder it is given.
    const QString helper = QStringLiteral(JAILCFG_HELPER_DIR "/helper_initsite");
    QTemporaryDir dir;
    // How long one creation takes here.
    QElapsedTimer clock;
    // One uninterrupted creation is timed first.
    clock.start();
    {
        QProcess p;
        p.start(helper, {dir.filePath(QStringLiteral("probe"))});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
    }
    // Kill times are drawn from twice that time, so kills fall across the whole run and some after
    // it has ended. Example: a 300 ms probe gives span 600, and each round is killed between 0 and
    // 599 ms after the clock restarts.
    const int span = int(clock.elapsed()) * 2;

    constexpr int rounds = 20;
    QList<QProcess*> procs;
    QList<int> killAt;
    // All 20 rounds start at once, each in its own folder round0 to round19 and each with its own
    // random kill time.
    for (int i = 0; i < rounds; ++i) {
        auto* p = new QProcess(this);
        p->start(helper, {dir.filePath(QStringLiteral("round%1").arg(i))});
        procs << p;
        killAt << int(QRandomGenerator::global()->bounded(span));
    }
    // Kill times count from here, after every round has been started.
    clock.restart();
    // Each pass counts the rounds that have ended and kills the others whose time has come; done
    // is counted afresh each pass and the loop ends when all 20 have ended. qWait(2) lets the
    // event loop notice processes that ended.
    for (int done = 0; done < rounds;) {
        done = 0;
        for (int i = 0; i < rounds; ++i) {
            if (procs[i]->state() == QProcess::NotRunning)
                ++done;
            else if (clock.elapsed() >= killAt[i])
                procs[i]->kill();
        }
        QTest::qWait(2);
    }
    // Collects the exit of each killed process before the folders are inspected.
    for (QProcess* p : procs)
        p->waitForFinished(10000);
    // A run killed after moving its site into place (while it exits) made a whole site.
    QList<bool> completed;
    for (int i = 0; i < rounds; ++i)
        completed << QFileInfo::exists(dir.filePath(QStringLiteral("round%1/Korvel.Cfg").arg(i)));

    // Every folder takes a new attempt: it makes the site, or the killed run had
    // finished it.
    QList<QProcess*> retries;
    // Every folder, finished or not, gets a retry, all started together.
    for (int i = 0; i < rounds; ++i) {
        auto* p = new QProcess(this);
        p->start(helper, {dir.filePath(QStringLiteral("round%1").arg(i))});
        retries << p;
    }
    int completedBeforeKill = 0;
    for (int i = 0; i < rounds; ++i) {
        QProcess* p = retries[i];
        QVERIFY(p->waitForFinished(60000));
        const QString err = QString::fromUtf8(p->readAllStandardError());
        const bool finishedFirst = completed[i];
        // A completed site makes the retry exit 1 with "already holds a site"; otherwise the retry
        // must make the site and exit 0.
        if (finishedFirst) {
            ++completedBeforeKill;
            QCOMPARE(p->exitCode(), 1);
            QVERIFY2(err.contains(QLatin1String("already holds a site")), qPrintable(err));
        } else {
            QVERIFY2(p->exitCode() == 0, qPrintable(QStringLiteral("round %1: %2").arg(i).arg(err)));
        }
        const QString folder = dir.filePath(QStringLiteral("round%1").arg(i));
        // Either way the killed run's leftovers were cleared or kept whole: only Korvel.Cfg
        // remains, and the site holds one user.
        QCOMPARE(entries(folder), QStringList{QStringLiteral("Korvel.Cfg")});
        // A connection name per round, so each is opened and removed on its own.
        const QString connection = QStringLiteral("retry%1").arg(i);
        {
            QSqlDatabase db = SiteAdmin::openSite(SiteAdmin::findSite(folder), connection);
            QCOMPARE(SiteAdmin::listUsers(db).size(), 1);
            db.close();
        }
        QSqlDatabase::removeDatabase(connection);
    }
    // Both lists are deleted only once every process has finished.
    qDeleteAll(procs);
    qDeleteAll(retries);
    qInfo("%d of %d creations had finished before they were killed", completedBeforeKill, rounds);
}

// What an administrator reads when a site cannot be used: the cause in words of its own,
// never a driver's internal complaint.
void TstSiteAdmin::clearMessages_data()
{
    // expected is a phrase that must appear in the command's one-line message.
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QString>("expected");
    QTest::newRow("migrate a damaged database") << "damaged-migrate"
                                                << "is damaged";
    QTest::newRow("list users of a damaged database") << "damaged-list"
                                                      << "is damaged";
    QTest::newRow("migrate on a read-only mount") << "ro-migrate"
                                                  << "read-only file system";
    QTest::newRow("list users on a read-only mount") << "ro-list"
                                                     << "read-only file system";
    QTest::newRow("migrate in a read-only folder") << "ro-folder-migrate"
                                                   << "read-only";
    QTest::newRow("one user added twice at once") << "add-twice"
                                                  << "already exists";
}

void TstSiteAdmin::clearMessages()
{
    QFETCH(QString, scenario);
    QFETCH(QString, expected);
    if (qEnvironmentVariable("JAILCFG_ADMIN").isEmpty()) QSKIP("JAILCFG_ADMIN is not set");
    QTemporaryDir dir;
    // Every scenario starts from a good site in the folder "site"; cfg is the folder holding its
    // ini file.
    const auto site = SiteAdmin::initSite(dir.filePath(QStringLiteral("site")), false);
    const QString cfg = QFileInfo(site.files.iniFile).absolutePath();
    Shell r;
    if (scenario.startsWith(QLatin1String("damaged"))) {
        // The header stays, the pages after it are overwritten.
        QFile f(site.files.databaseFile);
        QVERIFY(f.open(QIODevice::ReadWrite));
        f.seek(100);
        // Everything from byte 100 to the end is filled with one repeated byte.
        f.write(QByteArray(int(f.size()) - 100, '\x5a'));
        f.close();
        // The migrate row runs migrate, the other runs user list, on the site folder.
        r = shell(scenario.endsWith(QLatin1String("migrate"))
                      ? QStringLiteral("\"$ADMIN\" migrate --site \"$1\"")
                      : QStringLiteral("\"$ADMIN\" user list --site \"$1\""),
                  {site.files.folder});
    } else if (scenario.startsWith(QLatin1String("ro-folder"))) {
        // As root, permission bits would not stop a write; the mount rows test read-only storage
        // for root instead.
        if (geteuid() == 0)
            QSKIP("permissions do not bind the super-user (the read-only mount rows cover it)");
        // The ini file's folder loses its write bit for the run of the command and gets it back at
        // once, so the temporary folder can be deleted.
        QFile::setPermissions(cfg, QFile::ReadOwner | QFile::ExeOwner);
        r = shell(QStringLiteral("\"$ADMIN\" user list --site \"$1\""), {site.files.folder});
        QFile::setPermissions(cfg, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    } else if (scenario.startsWith(QLatin1String("ro-"))) {
        if (geteuid() != 0) QSKIP("a read-only mount needs the super-user");
        // $1 is the ini file's folder, made read-only by a bind mount onto itself in this shell's
        // own namespace; $2 is the site folder; $3 is left unquoted so "user list" splits into two
        // arguments. exec makes the command's status the script's.
        r = shell(QStringLiteral("mount --bind \"$1\" \"$1\" && mount -o remount,ro,bind \"$1\" || exit 77\n"
                                 "exec \"$ADMIN\" $3 --site \"$2\""),
                  {cfg, site.files.folder,
                   scenario.endsWith(QLatin1String("migrate")) ? QStringLiteral("migrate")
                                                               : QStringLiteral("user list")},
                  true);
        if (r.skipped()) QSKIP("no private mount namespace here");
    } else {
        // Two administrators add the same name at the same moment: one gets the user, the
        // other this message.
        r = shell(QStringLiteral(
                      "for n in a b; do (echo Passw0rd1 | \"$ADMIN\" user add twin --site \"$1\" "
                      "2>\"$1/$n.err\"; echo $? >\"$1/$n.rc\") & done; wait\n"
                      "cat \"$1/a.err\" \"$1/b.err\" >&2; rc=$(( $(cat \"$1/a.rc\") + $(cat \"$1/b.rc\") ))\n"
                      "rm -f \"$1\"/?.err \"$1\"/?.rc; exit $rc"),
                  {site.files.folder});
        // Both commands write to the same standard output, so "Added TWIN" must appear there
        // exactly once.
        QVERIFY2(r.out.contains(QLatin1String("Added TWIN")), qPrintable(r.out + r.err));
        QCOMPARE(r.out.count(QLatin1String("Added TWIN")), 1);
    }
    // For the ro- rows, 77 means the shell or its mount could not run.
    if (scenario.startsWith(QLatin1String("ro-")) && r.skipped()) QSKIP("no private mount namespace here");
    // Every row ends the same way: status 1 and a single line, prefixed with the command's name,
    // holding the expected phrase.
    QCOMPARE(r.status, 1);
    const QStringList lines = r.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().startsWith(QLatin1String("jailcfg-admin: ")), qPrintable(r.err));
    QVERIFY2(lines.first().contains(expected), qPrintable(r.err));
    // Texts the database driver itself would print must not reach the message.
    for (const char* raw : {"Parameter count mismatch", "UNIQUE", "constraint"})
        QVERIFY2(!lines.first().contains(QLatin1String(raw)), qPrintable(r.err));
}

QTEST_GUILESS_MAIN(TstSiteAdmin)
#include "tst_siteadmin.moc"
