#pragma once
// What differs between the two database servers a site can run on. Statements are
// written once, in the SQL Server form the product's other modules use; the dialect
// turns them into what the connected server understands.
#include <QString>
#include <memory>

enum class ServerKind
{
    Sqlite,
    SqlServer
};

class SqlDialect
{
public:
    virtual ~SqlDialect() = default;
    virtual ServerKind kind() const = 0;

    // Rewrites a statement written in the program's SQL for this server: table hints
    // (READUNCOMMITTED, NOLOCK), database qualifiers (JAIL.dbo.X, CFG..X),
    // TOP n, server functions. Values never pass through here: they travel as parameters.
    virtual QString translate(const QString& sql) const = 0;

    // Quotes an identifier (table or column name from a fixed list).
    virtual QString quoteName(const QString& name) const = 0;

    // The expression that yields the identity value of the row just inserted.
    virtual QString lastIdentitySql() const = 0;

    static std::unique_ptr<SqlDialect> create(ServerKind kind);
};
