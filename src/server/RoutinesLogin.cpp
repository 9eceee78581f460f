#include "RoutinesLogin.h"

#include "Passwords.h"
#include "RoutinesCommon.h"
#include "platform/EmbeddedServer.h"

#include <QSqlQuery>
#include <QSysInfo>

namespace Routines {

namespace {
constexpr int kModuleWidth = 128;
constexpr int kMessageWidth = 300;
constexpr int kKeyWidth = 22;

const QString kSecurity = QStringLiteral("Security");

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
             QStringLiteral("INSERT INTO KVLOGINSESSION (LoginSessionKey, UserName, Station, ModuleName, ModuleVersion,"
                            " LoginTime, LogoutTime, UNIQUEKEY) VALUES (?, ?, ?, ?, ?, ?, NULL, ?)"),
             {sessionKey, user, stationName(), module, version, now, newUniqueKey()});
    }
    exec(db,
         QStringLiteral("INSERT INTO KVLOGINHISTORY (LoginTime, UserName, Success, PrimaryLogin, ModuleName,"
                        " ModuleVersion, Station, LoginSessionKey, UNIQUEKEY) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
         {now, user, success ? 1 : 0, primary ? 1 : 0, module, version, stationName(),
          sessionKey.isEmpty() ? QVariant() : QVariant(sessionKey), newUniqueKey()});
    return sessionKey;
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

    QSqlQuery q = exec(db,
                       QStringLiteral("SELECT UserName, EncryptedPassword, PwdLastChanged, PwdChangeNow, Locked, Disabled"
                                      " FROM USERS WHERE UserName = ?"),
                       {user});
    const bool known = q.next();
    const bool disabled = known && q.value(5).toInt() != 0;
    const bool locked = known && q.value(4).toInt() != 0;

    auto refuse = [&](const QString& message) {
        WriteTransaction tx(db);
        recordSignIn(db, user, false, primary, module, version);
        tx.commit();
        a.setText(3, message, kMessageWidth);
        return 0;
    };

    if (!known || disabled) {
        Passwords::verifyAgainstNothing(password);
        return refuse(invalidLoginMessage());
    }
    if (locked) return refuse(lockedLoginMessage());

    const QString storedName = q.value(0).toString();
    const QString stored = q.value(1).toString();
    const QDateTime changed = parseDateTime(q.value(2));
    const bool changeNow = q.value(3).toInt() != 0;
    q.finish();

    if (!Passwords::verify(stored, password)) {
        const int maxFailures = settingInt(db, kSecurity, QStringLiteral("MaxFailedLogins"), 5);
        WriteTransaction tx(db);
        exec(db,
             QStringLiteral("UPDATE USERS SET FailedLogins = FailedLogins + 1,"
                            " Locked = CASE WHEN ? > 0 AND FailedLogins + 1 >= ? THEN 1 ELSE Locked END"
                            " WHERE UserName = ?"),
             {maxFailures, maxFailures, storedName});
        recordSignIn(db, user, false, primary, module, version);
        tx.commit();
        a.setText(3, invalidLoginMessage(), kMessageWidth);
        return 0;
    }

    const int maxAgeDays = settingInt(db, kSecurity, QStringLiteral("PasswordMaxAgeDays"), 0);
    bool expired = changeNow;
    if (maxAgeDays > 0 && (!changed.isValid() || changed.daysTo(QDateTime::currentDateTime()) >= maxAgeDays))
        expired = true;

    WriteTransaction tx(db);
    exec(db, QStringLiteral("UPDATE USERS SET FailedLogins = 0, LastLogin = ? WHERE UserName = ?"),
         {nowText(), storedName});
    const QString key = recordSignIn(db, storedName, true, primary, module, version);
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
    exec(db, QStringLiteral("UPDATE KVLOGINSESSION SET LogoutTime = ? WHERE LoginSessionKey = ? AND LogoutTime IS NULL"),
         {nowText(), key});
    return 0;
}

int writeLoginHistory(QSqlDatabase& db, QList<ProcParam>& params)
{
    ProcArgs a(QStringLiteral("kvsp_WriteLoginHistory"), params, 6);
    const QString user = a.text(0, Passwords::kUserNameWidth).trimmed();
    WriteTransaction tx(db);
    const QString key = recordSignIn(db, user, a.flag(1), a.flag(2), a.text(3, kModuleWidth), a.text(4, kModuleWidth));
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

}  // namespace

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

bool isSessionOpen(QSqlDatabase& db, const QString& sessionKey, const QString& userName, const QString& station)
{
    if (sessionKey.trimmed().isEmpty() || userName.trimmed().isEmpty()) return false;
    QSqlQuery q = exec(db,
                       QStringLiteral("SELECT 1 FROM KVLOGINSESSION WHERE LoginSessionKey = ? AND UserName = ?"
                                      " AND Station = ? AND LogoutTime IS NULL"),
                       {sessionKey.trimmed(), userName.trimmed(), station});
    return q.next();
}

QString passwordStrengthError(QSqlDatabase& db, const QString& userName, const QString& password)
{
    const int minLength = settingInt(db, kSecurity, QStringLiteral("PasswordMinLength"), 8);
    if (password.size() < minLength)
        return QStringLiteral("The password must be at least %1 characters long.").arg(minLength);
    if (settingBool(db, kSecurity, QStringLiteral("PasswordLetterAndDigit"), true)) {
        bool letter = false, digit = false;
        for (QChar c : password) {
            letter = letter || c.isLetter();
            digit = digit || c.isDigit();
        }
        if (!letter || !digit) return QStringLiteral("The password must contain at least one letter and one digit.");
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

}  // namespace Routines
