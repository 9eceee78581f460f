// Interactive sign-in through TdtmAccess: the login dialog answered by a script, the
// server's refusals, expired passwords, cancelled changes, the station identity, the
// state a sign-in leaves for the error report and the password operations.
#include "HelperForAnyAccount.h"
#include "access_site.h"

#include "desktop/fmChangePasswordDlg.h"
#include "platform/KvExceptions.h"
#include "platform/MessageService.h"
#include "platform/OsFacts.h"
#include "session/dmAccess.h"

#include <QLineEdit>

#include <QDirIterator>
#include <QProcess>
#include <QTest>
#include <deque>
#include <unistd.h>

namespace {

// Answers of the login dialog, in order; a dialog beyond them is cancelled.
struct LoginAnswer
{
    // One scripted answer; changeRequested asks for a password change after the sign-in, as the
    // dialog's change option would.
    QString user, password;
    bool changeRequested = false;
};

// Stands in for the login and password dialogs of one module: answers are taken from the front of
// logins, and every showing is counted and recorded for the checks.
struct ScriptedDialogs
{
    std::deque<LoginAnswer> logins;
    int loginDialogsShown = 0;
    QStringList captions;
    // Password dialog: each call recorded; it changes the password to newPassword when set.
    struct PasswordCall
    {
        QString user;
        bool requireOld = true;
        QString message;
    };
    QList<PasswordCall> passwordCalls;
    QString newPassword;

    // Must be called on each module whose dialogs a test scripts; the password lambda keeps a
    // reference to that module, so the module must outlive any Login that may show the dialog.
    void install(TdtmAccess& access)
    {
        access.SetLoginDialog(
            [this](const QString& caption, bool allowChange, QString& user, bool& change, QString& password) {
                ++loginDialogsShown;
                captions << caption;
                // A dialog that allows no change, or one shown after the answers run out, is
                // cancelled; it is still counted and its caption kept.
                if (!allowChange || logins.empty()) return false;
                const LoginAnswer a = logins.front();
                logins.pop_front();
                user = a.user;
                password = a.password;
                change = a.changeRequested;
                return true;
            });
        access.SetChangePasswordDialog(
            [this, &access](const QString& user, bool requireOld, const QString& message) {
                passwordCalls.append({user, requireOld, message});
                // With no new password set the change is cancelled; otherwise it goes through
                // UpdateUserPassword, so the module's password rules apply and a refused password
                // is a failed change.
                if (newPassword.isEmpty()) return false;
                QString error;
                return access.UpdateUserPassword(user, newPassword, error);
            });
    }
};

} // namespace

// init builds a fresh site, module and message script for every test, so a sign-in or a changed
// password cannot reach the next test; the handled-error reporter is installed once for the whole
// run.
class TestSignIn : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void refusalThenSuccess();
    void cancelled();
    void expiredPassword_data();
    void expiredPassword();
    void changeRequestedAfterLogin();
    void longNameCutToColumnWidth();
    void nonPrimaryLoginVerifiesOnly();
    void logoutEndsSession();
    void reportFieldsAndHandlers();
    void errorIsReportedNotRaised();
    void stationIdentity_data();
    void stationIdentity();
    void stationIdentityNeedsAnAccount();
    void passwordOperations_data();
    void passwordOperations();
    void passwordDialogWithThisModule();
    void forcedChangeRefusesTheCurrentPassword();

private:
    QVariant sessionOpen(const QString& key);

    // Reset last in cleanup, after the module and the message script, so nothing of the module
    // outlives the site it uses.
    std::unique_ptr<AccessSite> m_site;
    std::unique_ptr<TdtmAccess> m_access;
    std::unique_ptr<MessageScript> m_script;
    ScriptedDialogs m_dialogs;
    // Every handled error reported during a test, as "message @ where".
    QStringList m_reported;
};

void TestSignIn::initTestCase()
{
    // Prefers the module's own exception message over what(), so errorIsReportedNotRaised checks
    // the text the module built.
    SetHandledErrorReporter([this](const std::exception& e, const QString& where) {
        const auto* kv = dynamic_cast<const EKvException*>(&e);
        m_reported << (kv ? kv->message() : QString::fromUtf8(e.what())) + QStringLiteral(" @ ") + where;
    });
}

void TestSignIn::init()
{
    m_site = std::make_unique<AccessSite>();
    m_site->addAgency(QStringLiteral("PRI"), QStringLiteral("Primary Office"), QStringLiteral("OK"), true);
    m_site->addAgency(QStringLiteral("ABC"), QStringLiteral("Abc County"), QStringLiteral("TX"), false);
    m_site->addUser(QStringLiteral("JSMITH"), QStringLiteral("Passw0rd1"));
    m_site->addEmployee(QStringLiteral("JSMITH"), QStringLiteral("John"), QStringLiteral("Q"),
                        QStringLiteral("Smith"), QStringLiteral("ABC"));
    m_access = m_site->createAccess();
    // Replacing the dialogs drops answers and records left by the previous test; install then
    // binds them to the new module.
    m_dialogs = ScriptedDialogs();
    m_dialogs.install(*m_access);
    m_script = std::make_unique<MessageScript>();
    m_reported.clear();
    // The sign-in report state is shared by the whole process, so each test starts it from its
    // state before any sign-in.
    SignInReportState().Reset();
}

void TestSignIn::cleanup()
{
    m_access.reset();
    m_script.reset();
    m_site.reset();
}

// Gives 1 for an open session, 0 for one with a logout time, and an invalid value when no session
// has that key.
QVariant TestSignIn::sessionOpen(const QString& key)
{
    return m_site->scalar(
        QStringLiteral("SELECT LogoutTime IS NULL FROM KVLOGINSESSION WHERE LoginSessionKey = ?"), {key});
}

void TestSignIn::refusalThenSuccess()
{
    // The first answer is refused and the second accepted, so the dialog is shown twice with one
    // timed refusal message between.
    m_dialogs.logins = {{QStringLiteral("JSMITH"), QStringLiteral("WRONG1234")},
                        {QStringLiteral("JSMITH"), QStringLiteral("Passw0rd1")}};
    QCOMPARE(m_access->Login(QStringLiteral("Jail Configuration Module"), true), QStringLiteral("JSMITH"));

    QCOMPARE(m_dialogs.loginDialogsShown, 2);
    QCOMPARE(m_dialogs.captions.first(), QStringLiteral("Jail Configuration Module"));
    QCOMPARE(m_script->shown().size(), 1);
    const MsgRecord& refusal = m_script->shown().first();
    QCOMPARE(refusal.kind, MsgKind::Timed);
    QCOMPARE(refusal.caption, QStringLiteral("Invalid Login Attempt"));
    QCOMPARE(refusal.text, QStringLiteral("Invalid user name or password."));
    // The refusal closes itself after 5000 ms instead of waiting for a button.
    QCOMPARE(refusal.durationMs, 5000);

    QCOMPARE(m_access->UserName(), QStringLiteral("JSMITH"));
    QCOMPARE(m_access->LoginSessionKey().size(), 22);
    QCOMPARE(sessionOpen(m_access->LoginSessionKey()).toInt(), 1);
    // A plain sign-in, with no change requested and no expired password, never shows the password
    // dialog.
    QVERIFY(m_dialogs.passwordCalls.isEmpty());
}

void TestSignIn::cancelled()
{
    // With no scripted answer the only dialog is cancelled: no session row is written and both
    // report fields stay "UNKNOWN".
    QCOMPARE(m_access->Login(QStringLiteral("X"), true), QString());
    QCOMPARE(m_dialogs.loginDialogsShown, 1);
    QCOMPARE(m_access->UserName(), QString());
    QCOMPARE(m_site->scalar(QStringLiteral("SELECT COUNT(*) FROM KVLOGINSESSION")).toInt(), 0);
    QCOMPARE(SignInReportState().CustomFieldValues,
             QStringList({QStringLiteral("UNKNOWN"), QStringLiteral("UNKNOWN")}));
}

void TestSignIn::expiredPassword_data()
{
    QTest::addColumn<QString>("newPassword");
    QTest::newRow("changed") << "N3wSecret9";
    QTest::newRow("change cancelled") << "";
}

void TestSignIn::expiredPassword()
{
    QFETCH(QString, newPassword);
    // With the flag set, the sign-in shows the password dialog once, without asking for the old
    // password and with the expiry message. A cancelled change leaves nobody signed in, no open
    // session and the old password; a made change signs the user in and clears the flag.
    m_site->exec(QStringLiteral("UPDATE USERS SET PwdChangeNow = 1 WHERE UserName = 'JSMITH'"));
    m_dialogs.logins = {{QStringLiteral("JSMITH"), QStringLiteral("Passw0rd1")}};
    m_dialogs.newPassword = newPassword;
    const QString result = m_access->Login(QStringLiteral("X"), true);

    QCOMPARE(m_dialogs.passwordCalls.size(), 1);
    QCOMPARE(m_dialogs.passwordCalls.first().user, QStringLiteral("JSMITH"));
    QCOMPARE(m_dialogs.passwordCalls.first().requireOld, false);
    QCOMPARE(m_dialogs.passwordCalls.first().message,
             QStringLiteral("Your password has expired and must be changed."));
    // Either way the server's session of this attempt is open only when the user is in.
    const int openSessions =
        m_site->scalar(QStringLiteral("SELECT COUNT(*) FROM KVLOGINSESSION WHERE LogoutTime IS NULL"))
            .toInt();
    if (newPassword.isEmpty()) {
        QCOMPARE(result, QString());
        QCOMPARE(m_access->UserName(), QString());
        QCOMPARE(openSessions, 0);
        QVERIFY(m_access->CheckUserPassWord(QStringLiteral("JSMITH"), QStringLiteral("Passw0rd1")));
    } else {
        QCOMPARE(result, QStringLiteral("JSMITH"));
        QCOMPARE(openSessions, 1);
        QVERIFY(m_access->CheckUserPassWord(QStringLiteral("JSMITH"), newPassword));
        QVERIFY(!m_access->CheckUserPassWord(QStringLiteral("JSMITH"), QStringLiteral("Passw0rd1")));
        QCOMPARE(m_site->scalar(QStringLiteral("SELECT PwdChangeNow FROM USERS WHERE UserName = 'JSMITH'"))
                     .toInt(),
                 0);
    }
}

void TestSignIn::changeRequestedAfterLogin()
{
    // The third value asks for a change once the password is accepted; the dialog then asks no old
    // password and shows no message, and the sign-in still succeeds.
    m_dialogs.logins = {{QStringLiteral("JSMITH"), QStringLiteral("Passw0rd1"), true}};
    m_dialogs.newPassword = QStringLiteral("Other7777");
    QCOMPARE(m_access->Login(QStringLiteral("X"), true), QStringLiteral("JSMITH"));
    QCOMPARE(m_dialogs.passwordCalls.size(), 1);
    QCOMPARE(m_dialogs.passwordCalls.first().requireOld, false);
    QCOMPARE(m_dialogs.passwordCalls.first().message, QString());
    QVERIFY(m_access->CheckUserPassWord(QStringLiteral("JSMITH"), QStringLiteral("Other7777")));
}

void TestSignIn::longNameCutToColumnWidth()
{
    m_site->addUser(QStringLiteral("ABCDEFGHIJKLMNO"), QStringLiteral("Passw0rd1"));
    // The 19 typed letters are cut to the first 15, the user added above, and the sign-in succeeds
    // with no message shown.
    m_dialogs.logins = {{QStringLiteral("ABCDEFGHIJKLMNOPQRS"), QStringLiteral("Passw0rd1")}};
    QCOMPARE(m_access->Login(QStringLiteral("X"), true), QStringLiteral("ABCDEFGHIJKLMNO"));
    QVERIFY(m_script->shown().isEmpty());
}

void TestSignIn::nonPrimaryLoginVerifiesOnly()
{
    m_site->addUser(QStringLiteral("OTHER"), QStringLiteral("Passw0rd1"));
    m_dialogs.logins = {{QStringLiteral("JSMITH"), QStringLiteral("Passw0rd1")},
                        {QStringLiteral("OTHER"), QStringLiteral("Passw0rd1")}};
    QCOMPARE(m_access->Login(QStringLiteral("X"), true), QStringLiteral("JSMITH"));
    const QString key = m_access->LoginSessionKey();
    // A non-primary Login only checks the credentials and returns the name: the module stays
    // JSMITH with the same key, and no second session row is written.
    QCOMPARE(m_access->Login(QStringLiteral("Verify"), false), QStringLiteral("OTHER"));
    QCOMPARE(m_access->UserName(), QStringLiteral("JSMITH"));
    QCOMPARE(m_access->LoginSessionKey(), key);
    QCOMPARE(sessionOpen(key).toInt(), 1);
    QCOMPARE(m_site->scalar(QStringLiteral("SELECT COUNT(*) FROM KVLOGINSESSION")).toInt(), 1);
}

void TestSignIn::logoutEndsSession()
{
    m_dialogs.logins = {{QStringLiteral("JSMITH"), QStringLiteral("Passw0rd1")},
                        {QStringLiteral("JSMITH"), QStringLiteral("Passw0rd1")}};
    QCOMPARE(m_access->Login(QStringLiteral("X"), true), QStringLiteral("JSMITH"));
    const QString first = m_access->LoginSessionKey();
    // The office number the site holds for JSMITH's employee record.
    QCOMPARE(m_access->Telephone(), QStringLiteral("555-0100"));

    // A second primary login ends the first session.
    QCOMPARE(m_access->Login(QStringLiteral("X"), true), QStringLiteral("JSMITH"));
    QCOMPARE(sessionOpen(first).toInt(), 0);
    const QString second = m_access->LoginSessionKey();
    QVERIFY(second != first);
    QCOMPARE(m_access->Telephone(), QStringLiteral("555-0100"));

    m_site->exec(QStringLiteral("UPDATE EMPMAST SET Office_No = '555-0199' WHERE PERNO = 'JSMITH'"));
    // The number is read once per sign-in and kept; the database change shows only after Logout
    // clears it and SetUserName reads the employee record again.
    QCOMPARE(m_access->Telephone(), QStringLiteral("555-0100")); // cached
    m_access->Logout();
    QCOMPARE(sessionOpen(second).toInt(), 0);
    QCOMPARE(m_access->UserName(), QString());
    QCOMPARE(m_access->LoginSessionKey(), QString());
    QCOMPARE(m_access->Telephone(), QString());
    m_access->SetUserName(QStringLiteral("JSMITH"), false);
    QCOMPARE(m_access->Telephone(), QStringLiteral("555-0199"));
}

void TestSignIn::reportFieldsAndHandlers()
{
    // Grants the right that CanViewJuvenileInfo checks, so the first handler's "J" shows that
    // rights are loaded before after-login handlers run.
    m_site->grant(QStringLiteral("JSMITH"), QStringLiteral("RMS"), QStringLiteral("ALL_APPS"),
                  QStringLiteral("VIEWJUV"), QStringLiteral("FA"));
    QStringList calls;
    m_access->AddAfterLoginEvent([&](TdtmAccess* sender) {
        calls << QStringLiteral("first:") + sender->UserName() + QLatin1Char(':') +
                     (sender->CanViewJuvenileInfo() ? QLatin1Char('J') : QLatin1Char('-'));
    });
    // A null handler is accepted and skipped; the others run in the order added, as the expected
    // list shows.
    m_access->AddAfterLoginEvent(nullptr);
    m_access->AddAfterLoginEvent([&](TdtmAccess*) { calls << QStringLiteral("second"); });
    m_dialogs.logins = {{QStringLiteral("JSMITH"), QStringLiteral("Passw0rd1")}};
    QCOMPARE(m_access->Login(QStringLiteral("X"), true), QStringLiteral("JSMITH"));

    QCOMPARE(calls, QStringList({QStringLiteral("first:JSMITH:J"), QStringLiteral("second")}));
    const TKvSignInReportState& report = SignInReportState();
    QCOMPARE(report.CurrentUserName, QStringLiteral("JSMITH"));
    // The agency fields come from the employee's agency ABC, not from the primary agency PRI.
    QCOMPARE(report.CurrentAgencyName, QStringLiteral("Abc County"));
    QCOMPARE(m_access->xsAgencyAbbrev, QStringLiteral("ABC"));
    // The values line up with these names one by one, e.g. KVFullName is "John Q Smith" and
    // KVState is the agency's state "TX".
    QCOMPARE(report.CustomFieldNames,
             QStringList({QStringLiteral("KVPerNo"), QStringLiteral("KVUserName"),
                          QStringLiteral("KVFullName"), QStringLiteral("KVAgencyName"),
                          QStringLiteral("KVAgencyAbbrev"), QStringLiteral("KVState")}));
    QCOMPARE(report.CustomFieldValues,
             QStringList({QStringLiteral("JSMITH"), QStringLiteral("JSMITH"), QStringLiteral("John Q Smith"),
                          QStringLiteral("Abc County"), QStringLiteral("ABC"), QStringLiteral("TX")}));

    // A user of no agency falls back to the installation's primary agency.
    m_site->exec(QStringLiteral("UPDATE EMPMAST SET PrimaryAgency = NULL WHERE PERNO = 'JSMITH'"));
    m_dialogs.logins = {{QStringLiteral("JSMITH"), QStringLiteral("Passw0rd1")}};
    QCOMPARE(m_access->Login(QStringLiteral("X"), true), QStringLiteral("JSMITH"));
    QCOMPARE(m_access->xsAgencyAbbrev, QStringLiteral("PRI"));
    // From index 3 on the values are the agency fields, now those of PRI.
    QCOMPARE(SignInReportState().CustomFieldValues.mid(3),
             QStringList({QStringLiteral("Primary Office"), QStringLiteral("PRI"), QStringLiteral("OK")}));
}

void TestSignIn::errorIsReportedNotRaised()
{
    // The user database cannot be reached: the sign-in reports and gives nobody.
    m_site->exec(QStringLiteral("DELETE FROM ConnectLib WHERE ProgramID = 'EmpMast'"));
    auto access = m_site->createAccess();
    m_dialogs.install(*access);
    m_dialogs.logins = {{QStringLiteral("JSMITH"), QStringLiteral("Passw0rd1")}};
    // The error reaches the handled-error reporter once, tagged with where it arose and without
    // the typed password; Login returns an empty name instead of throwing.
    QCOMPARE(access->Login(QStringLiteral("X"), true), QString());
    QCOMPARE(m_reported.size(), 1);
    QVERIFY2(m_reported.first().endsWith(QStringLiteral(" @ TdtmAccess.Login")),
             qPrintable(m_reported.first()));
    QVERIFY(!m_reported.first().contains(QStringLiteral("Passw0rd1")));
    QCOMPARE(access->UserName(), QString());
}

void TestSignIn::stationIdentity_data()
{
    // Only the row where both the site setting and the user's identity row allow it signs in
    // without a dialog; an empty setting leaves the site default, which does not allow it.
    QTest::addColumn<QString>("siteSetting");
    QTest::addColumn<bool>("hasRow");
    QTest::addColumn<bool>("rowAllows");
    QTest::addColumn<bool>("withoutDialog");
    QTest::newRow("site and user allow") << "UseWindowsAuthentication=1" << true << true << true;
    QTest::newRow("user does not allow") << "UseWindowsAuthentication=1" << true << false << false;
    QTest::newRow("no user for the identity") << "UseWindowsAuthentication=1" << false << false << false;
    QTest::newRow("site does not allow") << "UseWindowsAuthentication=0" << true << true << false;
    QTest::newRow("site default") << "" << true << true << false;
}

void TestSignIn::stationIdentity()
{
    QFETCH(QString, siteSetting);
    QFETCH(bool, hasRow);
    QFETCH(bool, rowAllows);
    QFETCH(bool, withoutDialog);
    // A site of its own, because the UserAccess setting is given when the site is made.
    AccessSite site(siteSetting);
    site.addUser(QStringLiteral("JSMITH"), QStringLiteral("Passw0rd1"));
    // Links JSMITH to this station's login name, allowing or forbidding station sign-in by
    // rowAllows.
    if (hasRow) site.setWindowsIdentity(QStringLiteral("JSMITH"), OsFacts::loginName(), rowAllows);
    auto access = site.createAccess();
    ScriptedDialogs dialogs;
    dialogs.install(*access);

    const QString result = access->Login(QStringLiteral("X"), true);
    // When the dialog is shown it has no scripted answer and is cancelled, so the result is empty.
    QCOMPARE(dialogs.loginDialogsShown, withoutDialog ? 0 : 1);
    QCOMPARE(result, withoutDialog ? QStringLiteral("JSMITH") : QString());
    if (withoutDialog) {
        // Recorded as a non-primary sign-in: no session key is held.
        QCOMPARE(access->LoginSessionKey(), QString());
        QCOMPARE(site.scalar(QStringLiteral("SELECT COUNT(*) FROM KVLOGINHISTORY WHERE UserName = 'JSMITH'"
                                            " AND Success = 1 AND PrimaryLogin = 0"))
                     .toInt(),
                 1);
    }
}

// The station identity is the account of the real user id. A user id without an entry
// in the account database (a container, a directory service that is down) has none: $USER
// says whatever anybody sets, so the dialog signs the user in.
void TestSignIn::stationIdentityNeedsAnAccount()
{
    if (::getuid() != 0) QSKIP("starting a process under a user id without an account needs root");
    // Searches upward from 54321 for the first user id with no account name on this machine.
    uid_t uid = 54321;
    while (!OsFacts::accountName(uid).isEmpty())
        ++uid;

    AccessSite site(QStringLiteral("UseWindowsAuthentication=1"));
    site.addUser(QStringLiteral("JSMITH"), QStringLiteral("Passw0rd1"));
    site.setWindowsIdentity(QStringLiteral("JSMITH"), QStringLiteral("JSMITH"), true);
    // The other user id must reach the site: the folder and its files are opened to it.
    QDirIterator files(site.folder(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                       QDirIterator::Subdirectories);
    // 0x7777 sets every read, write and execute flag Qt has for owner, user, group and others, on
    // the folder and on each entry below it.
    QVERIFY(QFile::setPermissions(site.folder(), QFile::Permissions(0x7777)));
    while (files.hasNext())
        QVERIFY(QFile::setPermissions(files.next(), QFile::Permissions(0x7777)));

    const HelperForAnyAccount anyAccount(QStringLiteral(JAILCFG_HELPER_DIR "/helper_signin"));
    QVERIFY(!anyAccount.path().isEmpty());
    // Runs the helper with USER and LOGNAME set to the given text and, when asked, under the
    // account-less id; the child sets its group and user id to that number and exits with code 3
    // if either fails. Returns the output followed by the exit code.
    const auto signIn = [&](bool asOtherUid, const QString& userVariable) {
        QProcess helper;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KORVEL_INI"), site.iniFile());
        env.insert(QStringLiteral("USER"), userVariable);
        env.insert(QStringLiteral("LOGNAME"), userVariable);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QDir::tempPath());
        helper.setProcessEnvironment(env);
        if (asOtherUid)
            helper.setChildProcessModifier([uid] {
                if (::setgid(uid) != 0 || ::setuid(uid) != 0) ::_exit(3);
            });
        helper.start(anyAccount.path(), {QStringLiteral("identity")});
        if (!helper.waitForFinished(60000)) return QStringLiteral("(did not finish)");
        return QString::fromUtf8(helper.readAllStandardOutput()) + QString::number(helper.exitCode());
    };
    // Control: the account of this user id is an identity.
    site.setWindowsIdentity(QStringLiteral("JSMITH"), OsFacts::accountName(), true);
    QCOMPARE(signIn(false, QStringLiteral("SOMEBODY")), QStringLiteral("signed in: JSMITH\n0"));
    // No account for the user id: $USER naming the station identity signs nobody in.
    site.setWindowsIdentity(QStringLiteral("JSMITH"), QStringLiteral("JSMITH"), true);
    // "login dialog" shows the helper fell back to the dialog, which it cancels, so nobody signs
    // in and the helper still exits with 0.
    QCOMPARE(signIn(true, QStringLiteral("JSMITH")), QStringLiteral("login dialog\nsigned in: \n0"));
}

void TestSignIn::passwordOperations_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("newPassword");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QString>("message");
    QTest::newRow("accepted") << "JSMITH"
                              << "Secret123" << true << "";
    QTest::newRow("too short") << "JSMITH"
                               << "Ab1" << false << "The password must be at least 8 characters long.";
    QTest::newRow("no digit") << "JSMITH"
                              << "Abcdefghij" << false
                              << "The password must contain at least one letter and one digit.";
    QTest::newRow("unknown user") << "NOBODY"
                                  << "Secret123" << false << "Unable to update password.";
}

void TestSignIn::passwordOperations()
{
    QFETCH(QString, user);
    QFETCH(QString, newPassword);
    QFETCH(bool, stored);
    QFETCH(QString, message);
    // Set beforehand to show that the call overwrites the error, leaving it empty on success.
    QString error = QStringLiteral("left over");
    QCOMPARE(m_access->UpdateUserPassword(user, newPassword, error), stored);
    QCOMPARE(error, message);
    // After a refusal the new password fails and the old one still passes; only an accepted change
    // replaces it. CheckUserExists is true only for JSMITH.
    QCOMPARE(m_access->CheckUserPassWord(user, newPassword), stored);
    QCOMPARE(m_access->CheckUserPassWord(QStringLiteral("JSMITH"), QStringLiteral("Passw0rd1")), !stored);
    QCOMPARE(m_access->CheckUserExists(user), user == QLatin1String("JSMITH"));
}

void TestSignIn::passwordDialogWithThisModule()
{
    // The dialog upper-cases what is typed, so the user's password is in upper case here.
    QString error;
    QVERIFY(m_access->UpdateUserPassword(QStringLiteral("JSMITH"), QStringLiteral("OLDPASS12"), error));
    TfrmChangePasswordDlg dlg(m_access->PasswordServices());
    // An unknown user name throws; a lower-case name of a known user is accepted.
    QVERIFY_THROWS_EXCEPTION(EKvException, dlg.SetUserName(QStringLiteral("nobody")));
    dlg.SetUserName(QStringLiteral("jsmith"));
    dlg.SetRequireOldPassword(true);
    // Each attempt clears the recorded messages, scripts an Ok answer for the message the dialog
    // shows, fills the three fields, presses OK and returns the shown texts joined by "|".
    const auto attempt = [&](const char* oldPw, const char* newPw, const char* confirm) {
        m_script->clearShown();
        m_script->answer(MsgButton::Ok);
        dlg.edtOldPassword->setText(QString::fromLatin1(oldPw));
        dlg.edtNewPassword->setText(QString::fromLatin1(newPw));
        dlg.edtConfirmNewPassword->setText(QString::fromLatin1(confirm));
        dlg.btnOKClick();
        return m_script->shownTexts().join(QLatin1Char('|'));
    };
    QCOMPARE(attempt("WRONG1234", "NEWPASS12", "NEWPASS12"),
             QStringLiteral("The old password is incorrect."));
    QVERIFY(attempt("OLDPASS12", "NEWPASS12", "OTHER1234")
                .startsWith(QStringLiteral("The passwords you typed do not match.")));
    QCOMPARE(attempt("OLDPASS12", "SHORT1", "SHORT1"),
             QStringLiteral("The password must be at least 8 characters long."));
    // None of the refused attempts changed the stored password.
    QVERIFY(m_access->CheckUserPassWord(QStringLiteral("JSMITH"), QStringLiteral("OLDPASS12")));
    m_script->clearShown();
    dlg.edtOldPassword->setText(QStringLiteral("OLDPASS12"));
    dlg.edtNewPassword->setText(QStringLiteral("NEWPASS12"));
    dlg.edtConfirmNewPassword->setText(QStringLiteral("NEWPASS12"));
    dlg.btnOKClick();
    // The accepted change shows no message and closes the dialog as accepted.
    QVERIFY(m_script->shown().isEmpty());
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QVERIFY(m_access->CheckUserPassWord(QStringLiteral("JSMITH"), QStringLiteral("NEWPASS12")));
}

// The forced change after an administrator's one-time password (or an expired one) must
// end that password: typing it again as the new one is refused and the change stays due.
void TestSignIn::forcedChangeRefusesTheCurrentPassword()
{
    m_site->exec(QStringLiteral("UPDATE USERS SET PwdChangeNow = 1 WHERE UserName = 'JSMITH'"));
    TfrmChangePasswordDlg dlg(m_access->PasswordServices());
    dlg.SetUserName(QStringLiteral("JSMITH"));
    dlg.SetRequireOldPassword(false);
    // Set up as the forced change after sign-in: no old password asked and the expiry message
    // shown.
    dlg.SetMessage(TfrmChangePasswordDlg::PasswordExpiredMessage());
    const auto attempt = [&](const QString& newPassword) {
        m_script->clearShown();
        m_script->answer(MsgButton::Ok);
        // Typed into the dialog, the password arrives in capitals.
        dlg.edtNewPassword->setText(newPassword);
        dlg.edtConfirmNewPassword->setText(newPassword);
        dlg.btnOKClick();
        return m_script->shownTexts().join(QLatin1Char('|'));
    };
    // "PASSW0RD1" differs from the current "Passw0rd1" only in letter case and is refused with the
    // module's same-password message; the dialog stays open, its new-password field is emptied and
    // the change stays due.
    QCOMPARE(attempt(QStringLiteral("PASSW0RD1")), TdtmAccess::SamePasswordMessage());
    QVERIFY(dlg.result() != QDialog::Accepted);
    QCOMPARE(dlg.edtNewPassword->text(), QString());
    QCOMPARE(
        m_site->scalar(QStringLiteral("SELECT PwdChangeNow FROM USERS WHERE UserName = 'JSMITH'")).toInt(),
        1);
    // The current password still passes when given in capitals.
    QVERIFY(m_access->CheckUserPassWord(QStringLiteral("JSMITH"), QStringLiteral("PASSW0RD1")));

    // A different password is accepted without a message and clears the change flag.
    QCOMPARE(attempt(QStringLiteral("FRESH2024")), QString());
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(
        m_site->scalar(QStringLiteral("SELECT PwdChangeNow FROM USERS WHERE UserName = 'JSMITH'")).toInt(),
        0);
}

QTEST_MAIN(TestSignIn)
#include "tst_signin.moc"
