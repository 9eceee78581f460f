/*
 * Decides whether a start from the command line belongs to a live login session.
 * IsWellFormedSessionKey rejects impossible keys before any query runs. IsOpenLoginSession then
 * asks KVLOGINSESSION for an open row that matches the key, user and station, and applies the idle
 * limit using the server's own timestamps. TouchLoginSession moves LastUsed forward for a start
 * that was accepted. TakeSessionKeyFromEnvironment reads the key once and removes it from the
 * environment.
 */
#include "SessionCheck.h"

#include "platform/SqlConnection.h"
#include "server/RoutinesCommon.h"

#include <QSqlQuery>

namespace SessionCheck {

bool IsWellFormedSessionKey(const QString& sessionKey)
{
    // The length is checked first. For example, a 21- or 23-character string is refused without
    // looking at its characters.
    if (sessionKey.size() != kSessionKeyWidth) return false;
    for (QChar c : sessionKey)
        if (c.isSpace() || c.category() == QChar::Other_Control) return false;
    return true;
}

bool IsOpenLoginSession(SqlConnection& empMast, const QString& userName, const QString& sessionKey,
                        const QString& station, int maxIdleHours)
{
    const QString user = userName.trimmed();
    // The user name is trimmed, but the key is not. A key carrying stray blanks fails both the
    // width check and the character check.
    if (user.isEmpty() || station.isEmpty() || !IsWellFormedSessionKey(sessionKey)) return false;
    QSqlQuery q =
        empMast.execute(QStringLiteral("SELECT TOP 1 LoginSessionKey, LoginTime, LastUsed, GETDATE()"
                                       " FROM KVLOGINSESSION (readuncommitted)"
                                       " WHERE LoginSessionKey = :LoginSessionKey AND UserName = :UserName"
                                       " AND Station = :Station AND LogoutTime IS NULL"),
                        {sessionKey, user, station});
    // The key column is compared once more here: SQL Server's default collation would
    // let a key differing only in letter case match, and keys are case-sensitive.
    if (!q.next() || q.value(0).toString() != sessionKey) return false;
    // A limit of 0 or below turns the idle check off, so any open matching session is accepted.
    if (maxIdleHours <= 0) return true;
    // Idle time by the server's clock, which wrote the times.
    const QDateTime loginTime = Routines::parseDateTime(q.value(1));
    const QDateTime lastUsed = Routines::parseDateTime(q.value(2));
    const QDateTime now = Routines::parseDateTime(q.value(3));
    // A session that was never used since sign-in has a null or earlier LastUsed. In that case the
    // login time counts as the last use.
    const QDateTime lastUse = lastUsed.isValid() && lastUsed > loginTime ? lastUsed : loginTime;
    // Unparsable times refuse the session rather than treat it as fresh.
    if (!lastUse.isValid() || !now.isValid()) return false;
    // With the default of 12 hours the limit is 43200 seconds. A last use at 09:00 and a server
    // time of 20:59 gives 43140 seconds, so the session is accepted. A server time of 21:01 gives
    // 43260 seconds, so it is refused.
    return lastUse.secsTo(now) <= qint64(maxIdleHours) * 3600;
}

void TouchLoginSession(SqlConnection& empMast, const QString& sessionKey)
{
    // Only a session that is still open is touched. A key that was logged out meanwhile updates no
    // row.
    empMast.execute(QStringLiteral("UPDATE KVLOGINSESSION SET LastUsed = GETDATE()"
                                   " WHERE LoginSessionKey = :LoginSessionKey AND LogoutTime IS NULL"),
                    {sessionKey});
}

QString TakeSessionKeyFromEnvironment()
{
    const QString key = qEnvironmentVariable(kSessionKeyVariable);
    // The variable is removed even when it was empty or unset, so a child process never inherits
    // the key.
    qunsetenv(kSessionKeyVariable);
    return key;
}

QString KeyOnCommandLineMessage()
{
    return QStringLiteral(
               "The login session key is not accepted on the command line, where every user of this"
               " station can read it. The program that starts this one must pass it in the environment"
               " variable %1.")
        .arg(QString::fromLatin1(kSessionKeyVariable));
}

} // namespace SessionCheck
