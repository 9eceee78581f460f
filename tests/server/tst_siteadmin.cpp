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
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <unistd.h>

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

private:
    static int login(QSqlDatabase& db, const QString& user, const QString& password, bool* expired = nullptr);
};

void TstSiteAdmin::initTestCase()
{
    InstallEmbeddedServer();
    Passwords::setMinimumHashCostForTests();
}

int TstSiteAdmin::login(QSqlDatabase& db, const QString& user, const QString& password, bool* expired)
{
    auto p = loginParams(user, password);
    const int r = (*EmbeddedServer::findProcedure(QStringLiteral("kvsp_Login")))(db, p);
    if (expired) *expired = p[2].value.toBool();
    return r;
}

void TstSiteAdmin::newSiteSignsInItsAdministrator()
{
    QTemporaryDir dir;
    const auto r = SiteAdmin::initSite(dir.filePath(QStringLiteral("site")), false, QStringLiteral("chief"));
    QCOMPARE(r.adminName, QStringLiteral("CHIEF"));
    QVERIFY(r.adminPassword.size() >= 12);
    QVERIFY(QFileInfo::exists(r.files.iniFile));

    const auto found = SiteAdmin::findSite(dir.filePath(QStringLiteral("site")));
    QCOMPARE(found.databaseFile, r.files.databaseFile);
    {
        QSqlDatabase db = SiteAdmin::openSite(found, QStringLiteral("admin1"));
        bool expired = false;
        QCOMPARE(login(db, QStringLiteral("CHIEF"), r.adminPassword, &expired), 1);
        QVERIFY(expired);  // a one-time password must be changed at once
        QCOMPARE(login(db, QStringLiteral("CHIEF"), QStringLiteral("guess1234")), 0);
        const auto users = SiteAdmin::listUsers(db);
        QCOMPARE(users.size(), 1);
        QCOMPARE(users.first().level, QStringLiteral("FA"));
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM ConnectLib WHERE UseInitial = 1")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), SiteAdmin::programIds().size());
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("admin1"));
}

void TstSiteAdmin::existingSiteIsRefused()
{
    QTemporaryDir dir;
    const auto r = SiteAdmin::initSite(dir.path(), false);
    QFile f(r.files.databaseFile);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray before = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    f.close();
    QVERIFY_THROWS_EXCEPTION(EKvException, SiteAdmin::initSite(dir.path(), true));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256), before);
}

void TstSiteAdmin::racingInitialisations()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("race"));
    QList<QProcess*> procs;
    for (int i = 0; i < 4; ++i) {
        auto* p = new QProcess(this);
        p->start(QStringLiteral(JAILCFG_HELPER_DIR "/helper_initsite"), {folder});
        procs << p;
    }
    int winners = 0;
    for (QProcess* p : procs) {
        QVERIFY(p->waitForFinished(60000));
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        if (p->exitCode() == 0) ++winners;
        else {
            QCOMPARE(p->exitCode(), 1);
            QVERIFY(!p->readAllStandardError().trimmed().isEmpty());
        }
        delete p;
    }
    QCOMPARE(winners, 1);
    const auto site = SiteAdmin::findSite(folder);
    {
        QSqlDatabase db = SiteAdmin::openSite(site, QStringLiteral("race"));
        QCOMPARE(SiteAdmin::listUsers(db).size(), 1);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("race"));
    QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/.jailcfg-init")));
}

void TstSiteAdmin::readOnlyFolder()
{
    QTemporaryDir dir;
    if (geteuid() == 0) {
        // File permissions do not bind the super-user: make the folder read-only with a
        // read-only bind mount in a private mount namespace, and run the command there.
        const QString admin = qEnvironmentVariable("JAILCFG_ADMIN");
        if (admin.isEmpty()) QSKIP("JAILCFG_ADMIN is not set");
        QProcess p;
        p.start(QStringLiteral("unshare"),
                {QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"),
                 QStringLiteral("mount --bind \"$1\" \"$1\" || exit 77; mount -o remount,ro,bind \"$1\" || exit 77; "
                                "exec \"$2\" init-site \"$1\""),
                 QStringLiteral("sh"), dir.path(), admin});
        QVERIFY(p.waitForFinished(60000));
        if (p.exitCode() == 77 || p.error() == QProcess::FailedToStart) QSKIP("no private mount namespace here");
        QVERIFY(p.exitCode() != 0);
        const QStringList lines = QString::fromUtf8(p.readAllStandardError()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().startsWith(QLatin1String("jailcfg-admin: ")), qPrintable(lines.first()));
    } else {
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
        QVERIFY_THROWS_EXCEPTION(EKvException, SiteAdmin::initSite(dir.path(), false));
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

void TstSiteAdmin::damagedSiteFile_data()
{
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
    if (damage == QLatin1String("truncate")) f.resize(size / 2);
    else if (damage == QLatin1String("garbage")) f.write(QByteArray(4096, 'x'));
    else if (damage == QLatin1String("empty")) f.resize(0);
    f.close();
    if (damage == QLatin1String("missing")) QVERIFY(f.remove());
    QByteArray before;
    if (f.open(QIODevice::ReadOnly)) {
        before = f.readAll();
        f.close();
    }
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, SiteAdmin::openSite(SiteAdmin::findSite(dir.path()), QStringLiteral("bad")));
    QSqlDatabase::removeDatabase(QStringLiteral("bad"));
    // Nothing was written to the file, and a missing one was not created.
    QCOMPARE(f.exists(), damage != QLatin1String("missing"));
    if (f.open(QIODevice::ReadOnly)) QCOMPARE(f.readAll(), before);
}

void TstSiteAdmin::userNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("stored");
    QTest::newRow("lower case, blanks") << "  jdoe " << "JDOE";
    QTest::newRow("15 characters") << "ABCDEFGHIJKLMNO" << "ABCDEFGHIJKLMNO";
    QTest::newRow("40 characters refused") << QString(40, QLatin1Char('A')) << "";
    QTest::newRow("16 characters refused") << "ABCDEFGHIJKLMNOP" << "";
    QTest::newRow("empty refused") << "   " << "";
    QTest::newRow("control character refused") << "AB\tC" << "";
}

void TstSiteAdmin::userNames()
{
    QFETCH(QString, name);
    QFETCH(QString, stored);
    RoutinesSite site;
    if (stored.isEmpty()) {
        QVERIFY_THROWS_EXCEPTION(EKvException, SiteAdmin::addUser(site.db(), name, QStringLiteral("Passw0rd"),
                                                                  QStringLiteral("LA")));
        QCOMPARE(site.scalar(QStringLiteral("SELECT COUNT(*) FROM USERS")).toInt(), 0);
        return;
    }
    SiteAdmin::addUser(site.db(), name, QStringLiteral("Passw0rd"), QStringLiteral("la"));
    QCOMPARE(SiteAdmin::listUsers(site.db()).first().userName, stored);
    QCOMPARE(SiteAdmin::listUsers(site.db()).first().level, QStringLiteral("LA"));
    QCOMPARE(login(site.db(), stored, QStringLiteral("Passw0rd")), 1);
    // Adding the same user again, a weak password or a strange level is refused.
    QVERIFY_THROWS_EXCEPTION(EKvException, SiteAdmin::addUser(site.db(), stored, QStringLiteral("Passw0rd"),
                                                              QStringLiteral("LA")));
    QVERIFY_THROWS_EXCEPTION(EKvException, SiteAdmin::addUser(site.db(), QStringLiteral("OTHER"),
                                                              QStringLiteral("short1"), QStringLiteral("LA")));
    QVERIFY_THROWS_EXCEPTION(EKvException, SiteAdmin::addUser(site.db(), QStringLiteral("OTHER"),
                                                              QStringLiteral("Passw0rd"), QStringLiteral("ZZ")));
}

// The command reads the password from standard input when that is not a terminal; the
// password never appears among the arguments.
void TstSiteAdmin::cliPasswordFromStandardInput()
{
    const QString admin = qEnvironmentVariable("JAILCFG_ADMIN");
    if (admin.isEmpty()) QSKIP("JAILCFG_ADMIN is set by ctest");
    QTemporaryDir dir;
    SiteAdmin::initSite(dir.path(), false);
    const QString password = QStringLiteral("a'b;\"Ćž9");
    QProcess p;
    p.start(admin, {QStringLiteral("user"), QStringLiteral("add"), QStringLiteral("o'hara"), QStringLiteral("--level"),
                    QStringLiteral("FA"), QStringLiteral("--site"), dir.path()});
    p.write(password.toUtf8() + "\n");
    p.closeWriteChannel();
    QVERIFY(p.waitForFinished(60000));
    QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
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
    again.start(admin, {QStringLiteral("user"), QStringLiteral("add"), QStringLiteral("O'HARA"), QStringLiteral("--site"),
                        dir.path()});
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
    for (int i = 0; i < 5; ++i) QCOMPARE(login(site.db(), QStringLiteral("JDOE"), QStringLiteral("wrong")), 0);
    QVERIFY(SiteAdmin::listUsers(site.db()).first().locked);  // the default limit is 5
    QCOMPARE(login(site.db(), QStringLiteral("JDOE"), QStringLiteral("Passw0rd")), 0);
    SiteAdmin::unlockUser(site.db(), QStringLiteral("jdoe"));
    QCOMPARE(login(site.db(), QStringLiteral("JDOE"), QStringLiteral("Passw0rd")), 1);
    // A new password from the administrator also clears a lock and must be changed.
    for (int i = 0; i < 5; ++i) login(site.db(), QStringLiteral("JDOE"), QStringLiteral("wrong"));
    SiteAdmin::setPassword(site.db(), QStringLiteral("JDOE"), QStringLiteral("N3wPassword"));
    bool expired = false;
    QCOMPARE(login(site.db(), QStringLiteral("JDOE"), QStringLiteral("N3wPassword"), &expired), 1);
    QVERIFY(expired);
    QVERIFY_THROWS_EXCEPTION(EKvException, SiteAdmin::unlockUser(site.db(), QStringLiteral("NOBODY")));
}

QTEST_GUILESS_MAIN(TstSiteAdmin)
#include "tst_siteadmin.moc"
