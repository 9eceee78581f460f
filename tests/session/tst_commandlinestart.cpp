// A program started by another one for its signed-in user: the user is taken only with
// the starting program's open login session (same user, same station, not left unused
// too long), handed over in the environment; refusals are in the login history; a stop
// signal ends the started program's own session.
#include "access_site.h"

#include "platform/MessageService.h"
#include "platform/OsFacts.h"
#include "server/RoutinesCommon.h"
#include "session/SessionCheck.h"
#include "session/dmAccess.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <csignal>

// One site with users JSMITH and OTHER, made in initTestCase, serves every test; each test opens a
// starting session through startingProgramSession and then a second module on the same database.
class TestCommandLineStart : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void validSession();
    void refused_data();
    void refused();
    void idleLimit_data();
    void idleLimit();
    void stopSignalEndsSession_data();
    void stopSignalEndsSession();

private:
    // Signs JSMITH in to a first program (primary login) and returns its session key.
    QString startingProgramSession(std::unique_ptr<TdtmAccess>& starter);

    std::unique_ptr<AccessSite> m_site;
};

void TestCommandLineStart::initTestCase()
{
    m_site = std::make_unique<AccessSite>();
    m_site->addUser(QStringLiteral("JSMITH"), QStringLiteral("Passw0rd1"));
    m_site->addUser(QStringLiteral("OTHER"), QStringLiteral("Passw0rd1"));
}

void TestCommandLineStart::cleanupTestCase()
{
    m_site.reset();
}

QString TestCommandLineStart::startingProgramSession(std::unique_ptr<TdtmAccess>& starter)
{
    // The module goes back through the caller's pointer so the caller keeps it alive and can still
    // call VerifyStartedBy or Logout on it later.
    starter = m_site->createAccess();
    bool asked = false;
    // Answers only the first dialog and cancels any later one, so a refused sign-in makes Login
    // return instead of asking again.
    starter->SetLoginDialog([&](const QString&, bool, QString& user, bool& change, QString& password) {
        if (asked) return false;
        asked = true;
        user = QStringLiteral("JSMITH");
        password = QStringLiteral("Passw0rd1");
        change = false;
        return true;
    });
    // Any other result gives an empty key, which fails each caller's check for 22 characters at
    // once.
    if (starter->Login(QStringLiteral("Main"), true) != QLatin1String("JSMITH")) return {};
    return starter->LoginSessionKey();
}

void TestCommandLineStart::validSession()
{
    std::unique_ptr<TdtmAccess> starter;
    const QString key = startingProgramSession(starter);
    QCOMPARE(key.size(), 22);

    auto started = m_site->createAccess();
    // The spaces around the name are accepted and UserName gives plain JSMITH, the owner of the
    // key's open session.
    QVERIFY(started->CommandLineLogin(QStringLiteral(" JSMITH "), key));
    QCOMPARE(started->UserName(), QStringLiteral("JSMITH"));
    // The started program holds a session of its own, which it ends itself.
    const QString own = started->LoginSessionKey();
    QCOMPARE(own.size(), 22);
    QVERIFY(own != key);
    // Destroying the started module leaves the starter's session alone: its key still proves a
    // start by JSMITH, while the started module's own key does not.
    started.reset();
    QVERIFY(starter->VerifyStartedBy(QStringLiteral("JSMITH"), key));
    QVERIFY(!starter->VerifyStartedBy(QStringLiteral("JSMITH"), own));
}

void TestCommandLineStart::refused_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("keyKind");
    QTest::newRow("forged key") << "JSMITH"
                                << "forged";
    QTest::newRow("another user's name") << "OTHER"
                                         << "valid";
    QTest::newRow("stale key (logged out)") << "JSMITH"
                                            << "stale";
    QTest::newRow("session of another station") << "JSMITH"
                                                << "elsewhere";
    QTest::newRow("key in other letter case") << "JSMITH"
                                              << "case";
    QTest::newRow("key with a quote") << "JSMITH"
                                      << "quote";
    QTest::newRow("no key") << "JSMITH"
                            << "empty";
    QTest::newRow("no user") << ""
                             << "valid";
}

void TestCommandLineStart::refused()
{
    QFETCH(QString, user);
    QFETCH(QString, keyKind);
    std::unique_ptr<TdtmAccess> starter;
    QString key = startingProgramSession(starter);
    QCOMPARE(key.size(), 22);
    // Each kind changes one thing about a valid key: a new key that matches no session, a
    // logged-out session, a session moved to another station, other letter case, a tail of quoted
    // query text, or no key.
    if (keyKind == QLatin1String("forged")) key = Routines::newUniqueKey();
    if (keyKind == QLatin1String("stale")) starter->Logout();
    if (keyKind == QLatin1String("elsewhere"))
        m_site->exec(
            QStringLiteral("UPDATE KVLOGINSESSION SET Station = 'elsewhere' WHERE LoginSessionKey = ?"),
            {key});
    if (keyKind == QLatin1String("case")) {
        // Lower case is used when it changes the key, upper case otherwise; the check below stops
        // a row passing with an unchanged key, such as one with no letters.
        const QString swapped = key.toLower() != key ? key.toLower() : key.toUpper();
        QVERIFY(swapped != key);
        key = swapped;
    }
    // The first 14 characters are kept and the rest becomes text that would widen a WHERE clause
    // if read as query text; the refusal shows the key is compared as a value.
    if (keyKind == QLatin1String("quote")) key = key.left(14) + QStringLiteral("' OR '1'='1");
    if (keyKind == QLatin1String("empty")) key.clear();

    auto started = m_site->createAccess();
    // A user already set shows that a refused start also clears an earlier sign-in, as the checks
    // below expect.
    started->SetUserName(QStringLiteral("OTHER"), true); // somebody signed in before
    // Counts failed primary sign-ins under the given name; counting before and after isolates this
    // call, since one site serves every row.
    const auto refusals = [&] {
        return m_site
            ->scalar(QStringLiteral("SELECT COUNT(*) FROM KVLOGINHISTORY WHERE UserName = ? AND Success = 0"
                                    " AND PrimaryLogin = 1"),
                     {user})
            .toInt();
    };
    const int refusalsBefore = refusals();
    QVERIFY(!started->CommandLineLogin(user, key));
    // Written to the login history (a start without a name has nobody to write).
    QCOMPARE(refusals(), refusalsBefore + (user.isEmpty() ? 0 : 1));
    QCOMPARE(started->UserName(), QString());
    QCOMPARE(started->LoginSessionKey(), QString());
    QCOMPARE(started->GetAccessLevel(started->UserName(), QStringLiteral("JAIL"), QStringLiteral("VARDO"),
                                     QStringLiteral("RUN")),
             QStringLiteral("XX"));
}

void TestCommandLineStart::idleLimit_data()
{
    QTest::addColumn<int>("signedInHoursAgo");
    QTest::addColumn<int>("usedHoursAgo");     // -1: not used since the sign-in
    QTest::addColumn<QString>("maxIdleHours"); // empty: the default (12)
    QTest::addColumn<bool>("accepted");
    QTest::newRow("signed in 11 hours ago") << 11 << -1 << "" << true;
    QTest::newRow("signed in 13 hours ago") << 13 << -1 << "" << false;
    QTest::newRow("signed in long ago, used 2 hours ago") << 40 << 2 << "" << true;
    QTest::newRow("signed in long ago, used 13 hours ago") << 40 << 13 << "" << false;
    QTest::newRow("site allows 24 hours") << 13 << -1 << "24" << true;
    QTest::newRow("site allows 1 hour") << 2 << -1 << "1" << false;
    QTest::newRow("site sets no limit") << 400 << -1 << "0" << true;
}

void TestCommandLineStart::idleLimit()
{
    QFETCH(int, signedInHoursAgo);
    QFETCH(int, usedHoursAgo);
    QFETCH(QString, maxIdleHours);
    QFETCH(bool, accepted);
    std::unique_ptr<TdtmAccess> starter;
    const QString key = startingProgramSession(starter);
    QCOMPARE(key.size(), 22);
    // Formats the moment that many hours ago in the site's text form; 13 gives the time 46800
    // seconds before now.
    const auto hoursAgo = [](int hours) {
        return Routines::dateTimeText(QDateTime::currentDateTime().addSecs(-qint64(hours) * 3600));
    };
    // LastUsed is left NULL unless the row gives it. The rows show idle time runs from LastUsed
    // when set, else from LoginTime: signed in 40 hours ago and used 2 hours ago is accepted, used
    // 13 hours ago is not.
    m_site->exec(
        QStringLiteral("UPDATE KVLOGINSESSION SET LoginTime = ?, LastUsed = ? WHERE LoginSessionKey = ?"),
        {hoursAgo(signedInHoursAgo), usedHoursAgo < 0 ? QVariant() : QVariant(hoursAgo(usedHoursAgo)), key});
    // Removes any Security setting so the default 12-hour limit holds unless this row inserts its
    // own; "0" lifts the limit, so a 400-hour-old session passes.
    m_site->exec(QStringLiteral("DELETE FROM SharedINI WHERE VariableGroup = 'Security'"));
    if (!maxIdleHours.isEmpty())
        m_site->exec(
            QStringLiteral("INSERT INTO SharedINI (VariableGroup, VariableId, VariableValue, UNIQUEKEY)"
                           " VALUES ('Security', 'SessionMaxIdleHours', ?, ?)"),
            {maxIdleHours, Routines::newUniqueKey()});

    auto started = m_site->createAccess();
    QCOMPARE(started->CommandLineLogin(QStringLiteral("JSMITH"), key), accepted);
    if (!accepted) return;
    // The start is a use: the session's idle time starts again.
    const QDateTime lastUsed = Routines::parseDateTime(m_site->scalar(
        QStringLiteral("SELECT LastUsed FROM KVLOGINSESSION WHERE LoginSessionKey = ?"), {key}));
    QVERIFY(lastUsed.isValid());
    // LastUsed within 600 seconds of now shows the accepted start replaced the backdated value.
    QVERIFY(lastUsed.secsTo(QDateTime::currentDateTime()) < 600);
}

void TestCommandLineStart::stopSignalEndsSession_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

// A started program ended by a signal ends its own session, as File > Exit does, so that
// its key is not accepted afterwards; the starting program's session stays open.
void TestCommandLineStart::stopSignalEndsSession()
{
    QFETCH(int, signal);
    std::unique_ptr<TdtmAccess> starter;
    const QString key = startingProgramSession(starter);
    QCOMPARE(key.size(), 22);

    QProcess started;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KORVEL_INI"), m_site->iniFile());
    env.insert(QString::fromLatin1(SessionCheck::kSessionKeyVariable), key);
    started.setProcessEnvironment(env);
    started.start(QStringLiteral(JAILCFG_HELPER_DIR "/helper_signin"),
                  {QStringLiteral("started"), QStringLiteral("JSMITH")});
    QString output;
    const QRegularExpression signedIn(QStringLiteral("signed in: JSMITH (\\S{22})\n"));
    QRegularExpressionMatch match;
    // Output can arrive in pieces, so reading goes on until the whole line with its 22-character
    // key is in; 60 seconds without output fails, showing output and standard error.
    while (!(match = signedIn.match(output)).hasMatch()) {
        QVERIFY2(started.waitForReadyRead(60000), qPrintable(output + started.readAllStandardError()));
        output += QString::fromUtf8(started.readAllStandardOutput());
    }
    // Nothing the started program starts in turn inherits the key.
    QVERIFY2(output.startsWith(QStringLiteral("key variable: cleared\n")), qPrintable(output));
    const QString own = match.captured(1);
    const QString openSql =
        QStringLiteral("SELECT LogoutTime IS NULL FROM KVLOGINSESSION WHERE LoginSessionKey = ?");
    QCOMPARE(m_site->scalar(openSql, {own}).toInt(), 1);

    // The helper's stop-signal handling must end its event loop, so it exits normally with code 0
    // and prints "stopped" instead of dying of the signal.
    QCOMPARE(::kill(pid_t(started.processId()), signal), 0);
    QVERIFY(started.waitForFinished(60000));
    output += QString::fromUtf8(started.readAllStandardOutput());
    QCOMPARE(started.exitStatus(), QProcess::NormalExit);
    QCOMPARE(started.exitCode(), 0);
    QVERIFY2(output.endsWith(QStringLiteral("stopped\n")), qPrintable(output));
    // The started program's session now has a logout time, the starting session is still open, and
    // the ended key no longer proves a start by JSMITH.
    QCOMPARE(m_site->scalar(openSql, {own}).toInt(), 0);
    QCOMPARE(m_site->scalar(openSql, {key}).toInt(), 1);
    QVERIFY(!starter->VerifyStartedBy(QStringLiteral("JSMITH"), own));
}

QTEST_MAIN(TestCommandLineStart)
#include "tst_commandlinestart.moc"
