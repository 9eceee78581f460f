#include "SessionCheck.h"

#include "platform/SqlConnection.h"

#include <QSqlQuery>

namespace SessionCheck {

bool IsWellFormedSessionKey(const QString& sessionKey)
{
    if (sessionKey.size() != kSessionKeyWidth) return false;
    for (QChar c : sessionKey)
        if (c.isSpace() || c.category() == QChar::Other_Control) return false;
    return true;
}

bool IsOpenLoginSession(SqlConnection& empMast, const QString& userName, const QString& sessionKey,
                        const QString& station)
{
    const QString user = userName.trimmed();
    if (user.isEmpty() || station.isEmpty() || !IsWellFormedSessionKey(sessionKey)) return false;
    QSqlQuery q = empMast.execute(QStringLiteral("SELECT TOP 1 LoginSessionKey FROM KVLOGINSESSION (readuncommitted)"
                                                 " WHERE LoginSessionKey = :LoginSessionKey AND UserName = :UserName"
                                                 " AND Station = :Station AND LogoutTime IS NULL"),
                                  {sessionKey, user, station});
    // The key column is compared once more here: SQL Server's default collation would
    // let a key differing only in letter case match, and keys are case-sensitive.
    return q.next() && q.value(0).toString() == sessionKey;
}

}  // namespace SessionCheck
