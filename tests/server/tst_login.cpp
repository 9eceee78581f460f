// Sign-in on the embedded server: kvsp_Login's answers, lock-out, expiry, history and
// sessions, and the strength rules of new passwords.
#include "routines_fixture.h"
#include "server/EmbeddedServerInstall.h"
#include "server/Passwords.h"
#include "server/RoutinesCommon.h"
#include "server/RoutinesLogin.h"

#include <QProcess>
#include <QtTest>
#include <sodium.h>

// Qt Test runs initTestCase first and then the other private slots in the order declared; each
// slot ending in _data fills the rows for the slot of the same name without that ending, which
// then runs once for each row.
class TstLogin : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void login_data();
    void login();
    void lockOutAfterFailuresAndUnlock();
    void lockOutHoldsUnderParallelAttempts();
    void expiry_data();
    void expiry();
    void historyAndSessions();
    void strength_data();
    void strength();
    void unknownUserDecoy();
};

void TstLogin::initTestCase()
{
    // The embedded server is installed once, before any test builds a site or calls a procedure.
    InstallEmbeddedServer();
    // Called before any site stores a password, so every hash made in this run uses the cost it
    // sets, except where a test raises it for a while and then sets it back.
    Passwords::setMinimumHashCostForTests();
}

void TstLogin::login_data()
{
    // storedUser, storedPassword and disabled set up the site; the typed pair goes to kvsp_Login;
    // accepted is whether the procedure returns non-zero.
    QTest::addColumn<QString>("storedUser");
    QTest::addColumn<QString>("storedPassword");
    QTest::addColumn<bool>("disabled");
    QTest::addColumn<QString>("typedUser");
    QTest::addColumn<QString>("typedPassword");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("right password") << "JSMITH"
                                    << "Secret12" << false << "JSMITH"
                                    << "Secret12" << true;
    // Accepted only if the typed name is trimmed of blanks and compared without case against the
    // stored name.
    QTest::newRow("user name in other case, blanks") << "JSMITH"
                                                     << "Secret12" << false << " jsmith "
                                                     << "Secret12" << true;
    QTest::newRow("wrong password") << "JSMITH"
                                    << "Secret12" << false << "JSMITH"
                                    << "Secret13" << false;
    // The login dialog sends capitals, so a password set with small letters must match them.
    QTest::newRow("password set in small letters, typed in capitals") << "JSMITH"
                                                                      << "Secret12" << false << "JSMITH"
                                                                      << "SECRET12" << true;
    QTest::newRow("wrong password in capitals") << "JSMITH"
                                                << "Secret12" << false << "JSMITH"
                                                << "SECRET13" << false;
    QTest::newRow("unknown user") << "JSMITH"
                                  << "Secret12" << false << "NOBODY"
                                  << "Secret12" << false;
    QTest::newRow("disabled user") << "JSMITH"
                                   << "Secret12" << true << "JSMITH"
                                   << "Secret12" << false;
    // Quotes, a semicolon, a comment marker and non-ASCII letters must reach the hash and the
    // check unchanged for the same text to be accepted.
    QTest::newRow("quotes, semicolon, non-ASCII") << "OBRIEN"
                                                  << "O'B\";--ÄéŁ1" << false << "OBRIEN"
                                                  << "O'B\";--ÄéŁ1" << true;
    // Refused like any unknown name, with the same message and one failed history row.
    QTest::newRow("SQL in the user name") << "JSMITH"
                                          << "Secret12" << false << "' OR 1=1 --"
                                          << "x" << false;
    // Names and passwords are cut to the 15 characters of the parameters, as the site's
    // server does: a 40-character name signs in as its first 15 characters.
    QTest::newRow("40-character user name")
        << "ABCDEFGHIJKLMNO"
        << "Secret12" << false << "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789ABCD"
        << "Secret12" << true;
    // The stored 18-character password is accepted when only its first 15 characters
    // (abcdefghij12345) are typed, so the stored form must have been made from the same
    // 15-character cut.
    QTest::newRow("password longer than 15") << "LONGPW"
                                             << "abcdefghij12345XYZ" << false << "LONGPW"
                                             << "abcdefghij12345" << true;
}

void TstLogin::login()
{
    QFETCH(QString, storedUser);
    QFETCH(QString, storedPassword);
    QFETCH(bool, disabled);
    QFETCH(QString, typedUser);
    QFETCH(QString, typedPassword);
    QFETCH(bool, accepted);

    RoutinesSite site;
    site.addUser(storedUser, storedPassword);
    // No WHERE is needed: the site holds only the one user just added.
    if (disabled) Routines::exec(site.db(), QStringLiteral("UPDATE USERS SET Disabled = 1"));

    // Index 2 of the list is read back as the "must change password" flag, index 3 as the message
    // and index 7 as the session key.
    auto params = loginParams(typedUser, typedPassword);
    const int result = site.call(QStringLiteral("kvsp_Login"), params);
    // A non-zero return means the sign-in was accepted.
    QCOMPARE(result != 0, accepted);
    if (accepted) {
        QVERIFY(params[3].value.toString().isEmpty());
        // A session key of 22 characters, the length fnkv_GetUniqueID also returns.
        QCOMPARE(params[7].value.toString().size(), 22);
        // A freshly added password is not reported as due for change.
        QCOMPARE(params[2].value.toBool(), false);
    } else {
        // One message for unknown, disabled and wrong: it does not tell which.
        QCOMPARE(params[3].value.toString(), Routines::invalidLoginMessage());
        QVERIFY(params[7].value.toString().isEmpty());
    }
    // Every call, accepted or not, writes exactly one history row whose Success matches the
    // outcome.
    QCOMPARE(site.scalar(QStringLiteral("SELECT COUNT(*) FROM KVLOGINHISTORY WHERE Success = ?"),
                         {accepted ? 1 : 0})
                 .toInt(),
             1);
    // Nothing stores the password in the clear.
    const QString stored = site.scalar(QStringLiteral("SELECT EncryptedPassword FROM USERS")).toString();
    QVERIFY(stored.startsWith(QLatin1String("$argon2id$")));
    // The first six characters of the password must not appear in the stored form.
    QVERIFY(!stored.contains(storedPassword.left(6)));
}

void TstLogin::lockOutAfterFailuresAndUnlock()
{
    RoutinesSite site;
    site.addUser(QStringLiteral("JSMITH"), QStringLiteral("Secret12"));
    // With a limit of 3, the trace below is: bad1, bad2 make two failures; the right password
    // resets the count to 0; bad3, bad4 make two again and leave the account open; bad5 makes
    // three and locks it.
    site.setSetting(QStringLiteral("Security"), QStringLiteral("MaxFailedLogins"), QStringLiteral("3"));
    // Runs one kvsp_Login for the user and, when asked, copies out the message parameter (index
    // 3).
    auto attempt = [&](const QString& pw, QString* message = nullptr) {
        auto p = loginParams(QStringLiteral("JSMITH"), pw);
        const int r = site.call(QStringLiteral("kvsp_Login"), p);
        if (message) *message = p[3].value.toString();
        return r;
    };
    // A good password in between resets the count.
    QCOMPARE(attempt(QStringLiteral("bad1")), 0);
    QCOMPARE(attempt(QStringLiteral("bad2")), 0);
    QCOMPARE(attempt(QStringLiteral("Secret12")), 1);
    QCOMPARE(attempt(QStringLiteral("bad3")), 0);
    QCOMPARE(attempt(QStringLiteral("bad4")), 0);
    QCOMPARE(site.scalar(QStringLiteral("SELECT Locked FROM USERS")).toInt(), 0);
    QString message;
    QCOMPARE(attempt(QStringLiteral("bad5"), &message), 0);
    QCOMPARE(site.scalar(QStringLiteral("SELECT Locked FROM USERS")).toInt(), 1);
    // Locked: even the right password is refused.
    QCOMPARE(attempt(QStringLiteral("Secret12"), &message), 0);
    QCOMPARE(message, Routines::lockedLoginMessage());
    // Clearing both columns directly puts the account back in its unlocked state; the next line
    // shows the right password is then accepted again.
    Routines::exec(site.db(), QStringLiteral("UPDATE USERS SET Locked = 0, FailedLogins = 0"));
    QCOMPARE(attempt(QStringLiteral("Secret12")), 1);
}

// Many stations (or one attacker with many processes) sending wrong passwords at once:
// the count and the decision are taken together, so no more passwords are checked than
// the limit allows, and the account ends locked for the right password too.
void TstLogin::lockOutHoldsUnderParallelAttempts()
{
    RoutinesSite site;
    // A hash that takes some milliseconds to check, so that the attempts overlap.
    const auto ops = Passwords::opsLimit();
    const auto mem = Passwords::memLimit();
    // 3 passes and 8u << 20 = 8,388,608 bytes of memory apply only to the hash stored by addUser;
    // the libsodium string records its own cost, so checks against it pay that cost after the
    // restore.
    Passwords::setHashCost(3, 8u << 20);
    site.addUser(QStringLiteral("JSMITH"), QStringLiteral("Secret12"));
    Passwords::setHashCost(ops, mem);
    // Checked against both the count of checked passwords and the final FailedLogins value.
    const int limit = 5; // the default of MaxFailedLogins
    // Far more attempts than the limit, so most of them must be turned away as locked.
    const int attempts = 32;

    QList<QProcess*> running;
    // Each helper gets the database file, the user and its own wrong password; it prints "ready"
    // and waits for "go" before signing in.
    for (int i = 0; i < attempts; ++i) {
        auto* p = new QProcess(this);
        p->start(QStringLiteral(JAILCFG_HELPER_DIR "/helper_login"),
                 {site.file(), QStringLiteral("JSMITH"), QStringLiteral("WRONG%1").arg(i)});
        running << p;
    }
    // Every process must report "ready" before any "go" is sent, so start-up time does not spread
    // the attempts apart.
    for (QProcess* p : running) {
        while (!p->canReadLine())
            QVERIFY2(p->waitForReadyRead(60000), "a sign-in process did not start");
        QCOMPARE(p->readLine().trimmed(), QByteArray("ready"));
    }
    // All at once: each line is on its way before the next is written.
    for (QProcess* p : running) {
        p->write("go\n");
        QVERIFY(p->waitForBytesWritten(10000));
    }
    int checked = 0, refusedAsLocked = 0;
    // Each helper exits with 0 and prints the procedure's result and message separated by a tab.
    for (QProcess* p : running) {
        QVERIFY(p->waitForFinished(120000));
        QCOMPARE(p->exitCode(), 0);
        const QStringList answer =
            QString::fromUtf8(p->readAllStandardOutput()).trimmed().split(QLatin1Char('\t'));
        // value() yields an empty string for a missing field, so a malformed answer fails here or
        // is caught by the total check below.
        QCOMPARE(answer.value(0), QStringLiteral("0"));
        // "Invalid" is the answer of a checked password, "locked" of one never checked.
        if (answer.value(1) == Routines::invalidLoginMessage())
            ++checked;
        else if (answer.value(1) == Routines::lockedLoginMessage())
            ++refusedAsLocked;
        delete p;
    }
    QVERIFY2(checked <= limit, qPrintable(QStringLiteral("%1 passwords were checked").arg(checked)));
    // Every answer must be one of the two messages; any other text leaves the sum short of 32.
    QCOMPARE(checked + refusedAsLocked, attempts);
    QCOMPARE(site.scalar(QStringLiteral("SELECT Locked FROM USERS")).toInt(), 1);
    // The count stops at the limit: refusals of a locked account are not counted as failures.
    QCOMPARE(site.scalar(QStringLiteral("SELECT FailedLogins FROM USERS")).toInt(), limit);
    // All 32 attempts are still recorded as failed sign-ins.
    QCOMPARE(site.scalar(QStringLiteral("SELECT COUNT(*) FROM KVLOGINHISTORY WHERE Success = 0")).toInt(),
             attempts);

    auto right = loginParams(QStringLiteral("JSMITH"), QStringLiteral("Secret12"));
    QCOMPARE(site.call(QStringLiteral("kvsp_Login"), right), 0);
    QCOMPARE(right[3].value.toString(), Routines::lockedLoginMessage());
    // No attempt, including the last one with the right password, opened a session.
    QCOMPARE(site.scalar(QStringLiteral("SELECT COUNT(*) FROM KVLOGINSESSION")).toInt(), 0);
}

void TstLogin::expiry_data()
{
    // changeNow sets the stored "change now" flag; ageDays dates PwdLastChanged back; an empty
    // maxAge writes no setting, so the site's own default applies.
    QTest::addColumn<bool>("changeNow");
    QTest::addColumn<int>("ageDays");
    QTest::addColumn<QString>("maxAge");
    QTest::addColumn<bool>("expired");
    QTest::newRow("fresh") << false << 0 << "" << false;
    QTest::newRow("change now") << true << 0 << "" << true;
    // A maximum age of "0" means no maximum: 4000 days old is still not expired.
    QTest::newRow("old, no maximum age") << false << 4000 << "0" << false;
    // 40 days is past a 30-day maximum, so expired; 10 days, below it, is not.
    QTest::newRow("older than maximum") << false << 40 << "30" << true;
    QTest::newRow("younger than maximum") << false << 10 << "30" << false;
}

void TstLogin::expiry()
{
    QFETCH(bool, changeNow);
    QFETCH(int, ageDays);
    QFETCH(QString, maxAge);
    QFETCH(bool, expired);
    RoutinesSite site;
    site.addUser(QStringLiteral("JSMITH"), QStringLiteral("Secret12"), changeNow);
    Routines::exec(site.db(), QStringLiteral("UPDATE USERS SET PwdLastChanged = ?"),
                   {Routines::dateTimeText(QDateTime::currentDateTime().addDays(-ageDays))});
    if (!maxAge.isEmpty())
        site.setSetting(QStringLiteral("Security"), QStringLiteral("PasswordMaxAgeDays"), maxAge);
    auto p = loginParams(QStringLiteral("JSMITH"), QStringLiteral("Secret12"));
    // Expiry never refuses the sign-in: the return is 1 in every row, and only the flag at index 2
    // differs.
    QCOMPARE(site.call(QStringLiteral("kvsp_Login"), p), 1);
    QCOMPARE(p[2].value.toBool(), expired);
}

void TstLogin::historyAndSessions()
{
    RoutinesSite site;
    site.addUser(QStringLiteral("JSMITH"), QStringLiteral("Secret12"));
    // Sessions are bound to the user and to this station.
    const QString station = Routines::stationName();

    // A name in small letters and a dbo.-qualified procedure name are both accepted.
    auto p = loginParams(QStringLiteral("jsmith"), QStringLiteral("Secret12"));
    QCOMPARE(site.call(QStringLiteral("dbo.kvsp_Login"), p), 1);
    const QString key = p[7].value.toString();
    // A session counts as open only for the exact key, user and station; a brand-new key matches
    // nothing.
    QVERIFY(Routines::isSessionOpen(site.db(), key, QStringLiteral("JSMITH"), station));
    QVERIFY(!Routines::isSessionOpen(site.db(), key, QStringLiteral("OTHER"), station));
    QVERIFY(!Routines::isSessionOpen(site.db(), key, QStringLiteral("JSMITH"), QStringLiteral("elsewhere")));
    QVERIFY(!Routines::isSessionOpen(site.db(), Routines::newUniqueKey(), QStringLiteral("JSMITH"), station));

    // Logout takes only the 22-character key.
    QList<ProcParam> out{{QStringLiteral("LoginSessionKey"), key, ParamDirection::Input, 22}};
    QCOMPARE(site.call(QStringLiteral("kvsp_Logout"), out), 0);
    QVERIFY(!Routines::isSessionOpen(site.db(), key, QStringLiteral("JSMITH"), station));

    // A non-primary login only verifies: no session.
    auto np = loginParams(QStringLiteral("JSMITH"), QStringLiteral("Secret12"), false);
    QCOMPARE(site.call(QStringLiteral("kvsp_Login"), np), 1);
    QVERIFY(np[7].value.toString().isEmpty());

    // A program told its user by the program that started it records the sign-in.
    QList<ProcParam> h{{QStringLiteral("UserName"), QStringLiteral("JSMITH"), ParamDirection::Input, 15},
                       {QStringLiteral("Success"), true, ParamDirection::Input, 0},
                       {QStringLiteral("PrimaryLogin"), true, ParamDirection::Input, 0},
                       {QStringLiteral("ModuleName"), QStringLiteral("jailcfg"), ParamDirection::Input, 128},
                       {QStringLiteral("ModuleVersion"), QStringLiteral("1"), ParamDirection::Input, 128},
                       {QStringLiteral("LoginSessionKey"), QString(), ParamDirection::InputOutput, 22}};
    QCOMPARE(site.call(QStringLiteral("kvsp_WriteLoginHistory"), h), 0);
    QVERIFY(Routines::isSessionOpen(site.db(), h[5].value.toString(), QStringLiteral("JSMITH"), station));

    // Three successful rows: the primary login, the non-primary one, which records history
    // although it opens no session, and the one written directly.
    QCOMPARE(site.scalar(QStringLiteral(
                             "SELECT COUNT(*) FROM KVLOGINHISTORY WHERE UserName = 'JSMITH' AND Success = 1"))
                 .toInt(),
             3);
    // Two session rows: the logged-out one is still in the table though no longer open, plus the
    // one opened by kvsp_WriteLoginHistory.
    QCOMPARE(site.scalar(QStringLiteral("SELECT COUNT(*) FROM KVLOGINSESSION")).toInt(), 2);
}

void TstLogin::strength_data()
{
    // An empty minLength writes no setting; the "too short" row shows the default then is 8, since
    // 7 characters are refused.
    QTest::addColumn<QString>("minLength");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("error");
    QTest::newRow("good") << ""
                          << "Passw0rd"
                          << "";
    QTest::newRow("too short") << ""
                               << "Pass0rd"
                               << "The password must be at least 8 characters long.";
    // Exactly 12 characters pass a minimum of 12; 11 are refused.
    QTest::newRow("site minimum") << "12"
                                  << "Passw0rdPass"
                                  << "";
    QTest::newRow("below site minimum") << "12"
                                        << "Passw0rdPas"
                                        << "The password must be at least 12 characters long.";
    // Passwords are cut to 15 characters: a stored minimum above that is read as 15, or
    // nobody could ever set a new password.
    QTest::newRow("site minimum above 15, 15 characters") << "20"
                                                          << "Passw0rdPassw0r"
                                                          << "";
    QTest::newRow("site minimum above 15, 14 characters")
        << "20"
        << "Passw0rdPassw0"
        << "The password must be at least 15 characters long.";
    QTest::newRow("no digit") << ""
                              << "Password"
                              << "The password must contain at least one letter and one digit.";
    QTest::newRow("no letter") << ""
                               << "12345678"
                               << "The password must contain at least one letter and one digit.";
    // Letters outside ASCII satisfy the letter rule.
    QTest::newRow("non-ASCII letter counts") << ""
                                             << "ÄÖÜßéè12"
                                             << "";
    // Ten characters with letters and digits, so only the name rule can fail: it matches the user
    // name JSMITH2024 without regard to case.
    QTest::newRow("user name") << ""
                               << "jsmith2024"
                               << "The password must not be the user name.";
}

void TstLogin::strength()
{
    QFETCH(QString, minLength);
    QFETCH(QString, password);
    QFETCH(QString, error);
    RoutinesSite site;
    if (!minLength.isEmpty())
        site.setSetting(QStringLiteral("Security"), QStringLiteral("PasswordMinLength"), minLength);
    // Parameter widths 15, 15 and 300; the message parameter is sent empty and read back.
    QList<ProcParam> p{{QStringLiteral("UserName"), QStringLiteral("JSMITH2024"), ParamDirection::Input, 15},
                       {QStringLiteral("Password"), password, ParamDirection::Input, 15},
                       {QStringLiteral("ErrorMessage"), QString(), ParamDirection::InputOutput, 300}};
    const int result = site.call(QStringLiteral("kvsp_CheckPasswordStrength"), p);
    // Non-zero means acceptable, and then the message must be empty.
    QCOMPARE(result != 0, error.isEmpty());
    QCOMPARE(p[2].value.toString(), error);
}

// An unknown user's password is checked against a decoy that must cost a full hash:
// a stored form of the current cost that the library reads without objection.
void TstLogin::unknownUserDecoy()
{
    const auto ops = Passwords::opsLimit();
    const auto mem = Passwords::memLimit();
    // Run once at the current cost and once at a raised cost, so the decoy must follow whatever
    // cost is set.
    for (const auto& [o, m] : {std::pair{ops, mem}, std::pair{3ULL, std::size_t(8u << 20)}}) {
        Passwords::setHashCost(o, m);
        const QByteArray decoy = Passwords::decoyHash().toLatin1();
        QVERIFY2(decoy.startsWith("$argon2id$"), decoy.constData());
        // 0: well formed and made at exactly this cost (1: another cost, -1: malformed).
        QCOMPARE(crypto_pwhash_str_needs_rehash(decoy.constData(), o, m), 0);
        // The decoy must never match, whatever the password.
        QVERIFY(!Passwords::verifyAgainstNothing(QStringLiteral("Secret12")));
    }
    // Restored so later slots hash at the minimum cost again.
    Passwords::setHashCost(ops, mem);
}

QTEST_GUILESS_MAIN(TstLogin)
#include "tst_login.moc"
