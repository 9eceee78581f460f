#include "UserAccessHelper.h"

#include "platform/SqlConnection.h"

#include <QSqlQuery>

namespace {

// The level returned when there is no employee number or no grant. It is also cached like any
// other answer.
const QString kNoAccess = QStringLiteral("XX");

// The first column of the first row as trimmed upper-case text; empty for no row or null.
QString scalarText(SqlConnection* connection, const QString& sql, const QVariantList& params)
{
    // A query error is not caught here and reaches the caller.
    QSqlQuery q = connection->execute(sql, params);
    if (!q.next()) return {};
    const QVariant v = q.value(0);
    // The value is upper-cased here, so a stored level "fa " comes back as "FA".
    return v.isNull() ? QString() : v.toString().trimmed().toUpper();
}

} // namespace

TUserAccessHelper::TUserAccessHelper(SqlConnection* AEmpMastConnection, SqlConnection* AUserAccessConnection)
    : FEmpMastConnection(AEmpMastConnection), FUserAccessConnection(AUserAccessConnection)
{
}

TUserAccessHelper::~TUserAccessHelper() = default;

std::unique_ptr<TUserAccessHelper> TUserAccessHelper::Create(SqlConnection* AEmpMastConnection,
                                                             SqlConnection* AUserAccessConnection)
{
    return std::make_unique<TUserAccessHelper>(AEmpMastConnection, AUserAccessConnection);
}

QString TUserAccessHelper::GetLoginPerNo(const QString& ALoginName)
{
    // An empty name is answered without a query. The caching override then also does not store it.
    if (ALoginName.isEmpty()) return {};
    return scalarText(
        FEmpMastConnection,
        QStringLiteral("SELECT TOP 1 PerNo FROM dbo.Users (readuncommitted) WHERE UserName = :UserName"),
        {ALoginName});
}

QString TUserAccessHelper::GetAccessLevelByPerNo(const QString& APerNo, const QString& ASuite,
                                                 const QString& AModule, const QString& ASection)
{
    // No employee number means no grant, and the server is not asked.
    if (APerNo.isEmpty()) return kNoAccess;
    const QString level = scalarText(FUserAccessConnection,
                                     QStringLiteral("SELECT TOP 1 [Level] FROM AccessV4 (readuncommitted)"
                                                    " WHERE PerNo = :PerNo AND Suite = :Suite"
                                                    " AND Module = :Module AND Section = :Section"),
                                     {APerNo, ASuite, AModule, ASection});
    // Both a missing row and a NULL or blank level come back as "XX".
    return level.isEmpty() ? kNoAccess : level;
}

TUserAccessCachingHelper::TUserAccessCachingHelper(SqlConnection* AEmpMastConnection,
                                                   SqlConnection* AUserAccessConnection)
    : TUserAccessHelper(AEmpMastConnection, AUserAccessConnection)
{
}

std::unique_ptr<TUserAccessHelper> TUserAccessCachingHelper::Create(SqlConnection* AEmpMastConnection,
                                                                    SqlConnection* AUserAccessConnection)
{
    return std::make_unique<TUserAccessCachingHelper>(AEmpMastConnection, AUserAccessConnection);
}

QString TUserAccessCachingHelper::AccessKey(const QString& APerNo, const QString& ASuite,
                                            const QString& AModule, const QString& ASection)
{
    // For example, "123", "RMS", "ALL", "VIEW" become "123", "RMS", "ALL" and "VIEW" separated by
    // that character. This keeps "1","23" apart from "12","3".
    const QChar sep(28);
    return APerNo + sep + ASuite + sep + AModule + sep + ASection;
}

QString TUserAccessCachingHelper::GetLoginPerNo(const QString& ALoginName)
{
    // A hit is answered without a query. Names are looked up exactly as passed, so callers must
    // normalise them first.
    const auto it = FUserNamePerNoCache.constFind(ALoginName);
    if (it != FUserNamePerNoCache.constEnd()) return it.value();
    const QString perNo = TUserAccessHelper::GetLoginPerNo(ALoginName);
    // An empty answer is not cached. A name that is unknown now is asked for again next time.
    if (!perNo.isEmpty()) FUserNamePerNoCache.insert(ALoginName, perNo);
    return perNo;
}

QString TUserAccessCachingHelper::GetAccessLevelByPerNo(const QString& APerNo, const QString& ASuite,
                                                        const QString& AModule, const QString& ASection)
{
    const QString key = AccessKey(APerNo, ASuite, AModule, ASection);
    const auto it = FPerNoAccessLevelCache.constFind(key);
    if (it != FPerNoAccessLevelCache.constEnd()) return it.value();
    const QString level = TUserAccessHelper::GetAccessLevelByPerNo(APerNo, ASuite, AModule, ASection);
    // Unlike the employee numbers, "XX" answers are stored as well. A grant added while the
    // program runs is therefore not seen until a restart.
    FPerNoAccessLevelCache.insert(key, level);
    return level;
}
