/*
 * Implements the SQL Server dialect in an unnamed namespace, so other files reach it only through
 * makeSqlServerDialect(), which SqlDialect::create calls for the SqlServer kind.
 */
#include "SqlServerDialect.h"

namespace {

class SqlServerDialect final : public SqlDialect
{
public:
    ServerKind kind() const override { return ServerKind::SqlServer; }

    QString translate(const QString& sql) const override { return sql; }

    QString quoteName(const QString& name) const override
    {
        QString n = name;
        // Doubling each "]" keeps the name one bracketed identifier: a]b becomes [a]]b].
        n.replace(QLatin1Char(']'), QStringLiteral("]]"));
        return QLatin1Char('[') + n + QLatin1Char(']');
    }

    QString lastIdentitySql() const override
    {
        return QStringLiteral("SELECT CAST(SCOPE_IDENTITY() AS INT)");
    }
};

} // namespace

std::unique_ptr<SqlDialect> makeSqlServerDialect()
{
    return std::make_unique<SqlServerDialect>();
}
