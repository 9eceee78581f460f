/*
 * Builds the dialect for a server kind: Sqlite gets the SQLite dialect, and every other kind gets
 * the SQL Server one.
 */
#include "SqlDialect.h"

#include "SqlServerDialect.h"
#include "SqliteDialect.h"

std::unique_ptr<SqlDialect> SqlDialect::create(ServerKind kind)
{
    switch (kind) {
    case ServerKind::Sqlite:
        return makeSqliteDialect();
    case ServerKind::SqlServer:
        break;
    }
    return makeSqlServerDialect();
}
