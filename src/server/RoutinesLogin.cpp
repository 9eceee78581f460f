#include "RoutinesLogin.h"

#include "Passwords.h"
#include "RoutinesCommon.h"
#include "platform/EmbeddedServer.h"

#include <QSqlQuery>
#include <QSysInfo>
#include <functional>

namespace Routines {

namespace {
constexpr int kModuleWidth = 128;
constexpr int kMessageWidth = 300;
constexpr int kKeyWidth = 22;

// Writes one history row; opens a session for a successful primary sign-in and returns
// its key (empty otherwise). Runs inside the caller's transaction.
QString recordSignIn(QSqlDatabase& db, const QString& user, bool success, bool primary, const QString& module,
                     const QString& version)
{
    const QString now = nowText();
    QString sessionKey;
    if (success && primary) {
        sessionKey = newUniqueKey();
        exec(db,
             QStringLiteral(
                 "INSERT INTO KVLOGINSESSION (LoginSessionKey, UserName, Station, ModuleName, ModuleVersion,"
                 " LoginTime, LogoutTime, UNIQUEKEY) VALUES (?, ?, ?, ?, ?, ?, NULL, ?)"),
             {sessionKey, user, stationName(), module, version, now, newUniqueKey()});
    }
    exec(db,
         QStringLiteral(
             "INSERT INTO KVLOGINHISTORY (LoginTime, UserName, Success, PrimaryLogin, ModuleName,"
             " ModuleVersion, Station, LoginSessionKey, UNIQUEKEY) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
         {now, user, success ? 1 : 0, primary ? 1 : 0, module, version, stationName(),
          sessionKey.isEmpty() ? QVariant() : QVariant(sessionKey), newUniqueKey()});
    return sessionKey;
}

// What the first step of a sign-in found and decided about the account.
struct Attempt
{
    bool known = false;  // an enabled account of that name
    bool locked = false; // locked when the attempt was counted: no password check
    int maxFailures = 0; // the site's limit (0: never locks)
    QString storedName, storedHash;
    QDateTime changed;
    bool changeNow = false;
};

// Counts the attempt and decides, in one write transaction, whether its password is
// checked at all. Each checked attempt takes one of the limit's places before its (slow)
// check, so parallel attempts see each other: with a limit of N, no more than N passwords
// are checked after the last good one, however many attempts arrive at once. An attempt
// that finds every place taken locks the account and is refused unchecked.
Attempt countAttempt(QSqlDatabase& db, const QString& user)
{
    Attempt a;
    WriteTransaction tx(db);
    QSqlQuery q = exec(
        db,
        QStringLiteral("SELECT UserName, EncryptedPassword, PwdLastChanged, PwdChangeNow, Locked, Disabled,"
                       " FailedLogins FROM USERS WHERE UserName = ?"),
        {user});
    int failures = 0;
    if (q.next() && q.value(5).toInt() == 0) {
        a.known = true;
        a.storedName = q.value(0).toString();
        a.storedHash = q.value(1).toString();
        a.changed = parseDateTime(q.value(2));
        a.changeNow = q.value(3).toInt() != 0;
        a.locked = q.value(4).toInt() != 0;
        failures = q.value(6).toInt();
    }
    q.finish();
    if (a.known && !a.locked) {
        a.maxFailures = settingInt(db, SiteSettings::MaxFailedLogins);
        if (a.maxFailures > 0 && failures >= a.maxFailures) {
            a.locked = true;
            exec(db, QStringLiteral("UPDATE USERS SET Locked = 1 WHERE UserName = ?"), {a.storedName});
        } else {
            exec(db, QStringLiteral("UPDATE USERS SET FailedLogins = FailedLogins + 1 WHERE UserName = ?"),
                 {a.storedName});
        }
    }
    tx.commit();
    return a;
}

int login(QSqlDatabase& db, QList<ProcParam>& params)
{
    ProcArgs a(QStringLiteral("kvsp_Login"), params, 8);
    const QString user = a.text(0, Passwords::kUserNameWidth).trimmed();
    const QString password = a.text(1, Passwords::kPasswordWidth);
    const bool primary = a.flag(4);
    const QString module = a.text(5, kModuleWidth), version = a.text(6, kModuleWidth);
    a.setFlag(2, false);
    a.setText(3, QString(), kMessageWidth);
    a.setText(7, QString(), kKeyWidth);

    // Writes the history row of a refused attempt (after running `before` in the same
    // transaction) and sets the message.
    auto refuse = [&](const QString& message, const std::function<void()>& before = {}) {
        WriteTransaction tx(db);
        if (before) before();
        recordSignIn(db, user, false, primary, module, version);
        tx.commit();
        a.setText(3, message, kMessageWidth);
        return 0;
    };

    const Attempt attempt = countAttempt(db, user);
    if (!attempt.known) {
        // Unknown and disabled accounts take as long as a wrong password.
        Passwords::verifyAgainstNothing(password);
        return refuse(invalidLoginMessage());
    }
    if (attempt.locked) return refuse(lockedLoginMessage());
    if (!Passwords::verify(attempt.storedHash, password)) {
        // This attempt was counted already; it locks the account when it used the last
        // place (counted with the ones checked meanwhile).
        return refuse(invalidLoginMessage(), [&] {
            exec(db,
                 QStringLiteral(
                     "UPDATE USERS SET Locked = 1 WHERE UserName = ? AND ? > 0 AND FailedLogins >= ?"),
                 {attempt.storedName, attempt.maxFailures, attempt.maxFailures});
        });
    }

    const int maxAgeDays = settingInt(db, SiteSettings::PasswordMaxAgeDays);
    bool expired = attempt.changeNow;
    if (maxAgeDays > 0 &&
        (!attempt.changed.isValid() || attempt.changed.daysTo(QDateTime::currentDateTime()) >= maxAgeDays))
        expired = true;

    WriteTransaction tx(db);
    // Wrong passwords checked meanwhile may have locked the account: then the lock stands
    // and this sign-in is refused too.
    QSqlQuery reset = exec(db,
                           QStringLiteral("UPDATE USERS SET FailedLogins = 0, LastLogin = ?"
                                          " WHERE UserName = ? AND Locked = 0"),
                           {nowText(), attempt.storedName});
    if (reset.numRowsAffected() != 1) {
        tx.commit();
        return refuse(lockedLoginMessage());
    }
    const QString key = recordSignIn(db, attempt.storedName, true, primary, module, version);
    tx.commit();
    a.setFlag(2, expired);
    a.setText(7, key, kKeyWidth);
    return 1;
}

int logout(QSqlDatabase& db, QList<ProcParam>& params)
{
    ProcArgs a(QStringLiteral("kvsp_Logout"), params, 1);
    const QString key = a.text(0, kKeyWidth).trimmed();
    if (key.isEmpty()) return 0;
    exec(db,
         QStringLiteral(
             "UPDATE KVLOGINSESSION SET LogoutTime = ? WHERE LoginSessionKey = ? AND LogoutTime IS NULL"),
         {nowText(), key});
    return 0;
}

int writeLoginHistory(QSqlDatabase& db, QList<ProcParam>& params)
{
    ProcArgs a(QStringLiteral("kvsp_WriteLoginHistory"), params, 6);
    const QString user = a.text(0, Passwords::kUserNameWidth).trimmed();
    WriteTransaction tx(db);
    const QString key =
        recordSignIn(db, user, a.flag(1), a.flag(2), a.text(3, kModuleWidth), a.text(4, kModuleWidth));
    tx.commit();
    a.setText(5, key, kKeyWidth);
    return 0;
}

int checkPasswordStrength(QSqlDatabase& db, QList<ProcParam>& params)
{
    ProcArgs a(QStringLiteral("kvsp_CheckPasswordStrength"), params, 3);
    const QString error =
        passwordStrengthError(db, a.text(0, Passwords::kUserNameWidth), a.text(1, Passwords::kPasswordWidth));
    a.setText(2, error, kMessageWidth);
    return error.isEmpty() ? 1 : 0;
}

} // namespace

QString invalidLoginMessage()
{
    return QStringLiteral("Invalid user name or password.");
}

QString lockedLoginMessage()
{
    return QStringLiteral("This account is locked after too many failed login attempts. "
                          "Contact your System Administrator.");
}

QString stationName()
{
    return QSysInfo::machineHostName();
}

bool isSessionOpen(QSqlDatabase& db, const QString& sessionKey, const QString& userName,
                   const QString& station)
{
    if (sessionKey.trimmed().isEmpty() || userName.trimmed().isEmpty()) return false;
    QSqlQuery q =
        exec(db,
             QStringLiteral("SELECT 1 FROM KVLOGINSESSION WHERE LoginSessionKey = ? AND UserName = ?"
                            " AND Station = ? AND LogoutTime IS NULL"),
             {sessionKey.trimmed(), userName.trimmed(), station});
    return q.next();
}

namespace {
int storedPasswordMinLength(QSqlDatabase& db)
{
    return settingInt(db, SiteSettings::PasswordMinLength);
}

} // namespace

int passwordMinLength(QSqlDatabase& db)
{
    return qMin(storedPasswordMinLength(db), Passwords::kPasswordWidth);
}

QStringList securitySettingWarnings(QSqlDatabase& db)
{
    QStringList warnings;
    const int stored = storedPasswordMinLength(db);
    if (stored > Passwords::kPasswordWidth)
        warnings << QStringLiteral(
                        "%1/%2 is %3, more than a password can hold (%4 characters); it is read as %4.")
                        .arg(SiteSettings::PasswordMinLength.Group(), SiteSettings::PasswordMinLength.Name())
                        .arg(stored)
                        .arg(Passwords::kPasswordWidth);
    return warnings;
}

QString passwordStrengthError(QSqlDatabase& db, const QString& userName, const QString& password)
{
    const int minLength = passwordMinLength(db);
    if (password.size() < minLength)
        return QStringLiteral("The password must be at least %1 characters long.").arg(minLength);
    if (settingBool(db, SiteSettings::PasswordLetterAndDigit)) {
        bool letter = false, digit = false;
        for (QChar c : password) {
            letter = letter || c.isLetter();
            digit = digit || c.isDigit();
        }
        if (!letter || !digit)
            return QStringLiteral("The password must contain at least one letter and one digit.");
    }
    if (password.trimmed().compare(userName.trimmed(), Qt::CaseInsensitive) == 0)
        return QStringLiteral("The password must not be the user name.");
    return {};
}

void registerLoginProcedures()
{
    EmbeddedServer::registerProcedure(QStringLiteral("kvsp_Login"), login);
    EmbeddedServer::registerProcedure(QStringLiteral("kvsp_Logout"), logout);
    EmbeddedServer::registerProcedure(QStringLiteral("kvsp_WriteLoginHistory"), writeLoginHistory);
    EmbeddedServer::registerProcedure(QStringLiteral("kvsp_CheckPasswordStrength"), checkPasswordStrength);
}

} // namespace Routines
