#pragma once
// The schema of an embedded site: every table of the logical databases (JAIL, CFG,
// EmpMast, UserAccess, kvadmin, ...) in one SQLite file, versioned so that a newer
// program adds tables and columns to an existing site without losing a row.
//
// The version lives in the table SiteSchemaVersion, one row per applied migration; the
// schema version of a database is the highest Version there (0 for an empty database).
// Migrations run in ascending version order; version 1 creates the whole schema.
//
// Errors are raised as EDatabaseError with a message that names the file and the cause.
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>

namespace SiteSchema {

struct Migration
{
    int version = 0;        // the schema version the database has after this step
    QString description;    // shown in errors and stored in the version table
    std::function<void(QSqlDatabase&)> apply;  // runs inside the migration's transaction
};

// The migrations of this program, in ascending version order.
const QList<Migration>& migrations();

// The schema version this program writes: the version of its last migration.
int programVersion();

// The schema version of an open database: 0 when it has no version table (empty), else
// the highest version recorded.
int version(QSqlDatabase& db);

// Creates the whole schema on an empty database in one transaction (all or nothing).
// Raises when the database already holds tables.
void create(QSqlDatabase& db);
void create(QSqlDatabase& db, const QList<Migration>& steps);

// What opening a site does with its database file:
//  - a missing or empty file gets the whole schema;
//  - a file of the current version is left alone;
//  - an older file is first copied to "<file>.v<old>.bak" beside it, then migrated in one
//    transaction (a failing step leaves the file exactly as it was);
//  - a file of a newer version is refused, naming both versions;
//  - a file that is not a SQLite database, or is truncated or damaged, is refused and
//    never written to.
// The overload takes the migration list, so that tests can stage older and newer schemas.
void migrate(const QString& siteDatabaseFile);
void migrate(const QString& siteDatabaseFile, const QList<Migration>& steps);

// The tables and views of the current schema, in creation order (the security tables
// included once the database is created; this list names the ones this layer defines).
QStringList tableNames();
QStringList viewNames();

// The name under which the product's search queries know an index. Index names are
// unique per table on SQL Server but per file on SQLite; where two tables use the same
// name, the embedded file stores the second as "<table>$<name>". This gives back the
// product's name ("FSS_AFIS$Charge Code" -> "Charge Code"; other names unchanged).
QString productIndexName(const QString& storedIndexName);

}  // namespace SiteSchema
