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
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <functional>

namespace SiteSchema {

struct Migration
{
    int version = 0;                          // the schema version the database has after this step
    QString description;                      // shown in errors and stored in the version table
    std::function<void(QSqlDatabase&)> apply; // runs inside the migration's transaction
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

// Files and folders of a site hold password hashes and session keys: they are for the
// site's owner and group only, never for other accounts of the machine. A new site file
// is 0660 and a site folder 0770, whatever the umask; a file made beside an existing one
// (a backup beside the database) takes that file's mode without the bits for others, and
// its group.
constexpr unsigned kSiteFileMode = 0660;
constexpr unsigned kSiteFolderMode = 0770;
// Creates path (which must not exist) with that content: every write, the flush to disk
// and the close are checked, so a full disk raises EKvException naming the file instead
// of leaving an empty or short file. likeFile: take its mode and group.
void writeSiteFile(const QString& path, const QByteArray& content, const QString& likeFile = QString());
// Creates the folder path (its parent must exist) with the site folder mode.
void makeSiteFolder(const QString& path);
// The message for a site database that SQLite could not read: a read-only file system,
// folder or file is named as such (SQLite must write beside a site database even to
// read it), a damaged file as damaged, anything else with SQLite's own words.
QString unreadableMessage(const QString& databaseFile, const QSqlError& error);
// Flushes a folder's entries (a new or renamed file in it) to disk.
void syncFolder(const QString& path);

} // namespace SiteSchema
