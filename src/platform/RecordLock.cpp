/*
 * Holds the server-independent parts of record locking: reading and cutting holder names, and
 * building lock names. It also holds the SQL Server lock, a global temporary table whose CREATE
 * succeeds for only one connection, and whose single row names the holder. acquire and release
 * check the connection's server kind and pass the embedded server to the Sqlite functions; every
 * other kind uses the SQL Server statements here.
 */
#include "platform/RecordLock.h"

#include "platform/KvExceptions.h"
#include "platform/SqlConnection.h"

#include <QSqlQuery>
#include <QVariant>

void RecordLockHolder::readNames(const QSqlQuery& row)
{
    // Columns 0 to 5 must be the six names in this order; SELECT * on the lock table gives them so
    // because createStatement declares them in that order.
    databaseName = row.value(0).toString();
    tableName = row.value(1).toString();
    uniqueKey = row.value(2).toString();
    computerName = row.value(3).toString();
    userName = row.value(4).toString();
    programName = row.value(5).toString();
}

RecordLockHolder RecordLockHolder::truncated() const
{
    RecordLockHolder h = *this;
    // The widths equal the VARCHAR sizes in createStatement, so every value fits its column; a
    // 40-character user name, for example, is stored as its first 30.
    h.databaseName.truncate(30);
    h.tableName.truncate(100);
    h.uniqueKey.truncate(22);
    h.computerName.truncate(30);
    h.userName.truncate(30);
    h.programName.truncate(30);
    return h;
}

namespace RecordLocks {

namespace Sqlite {
// Declared here and defined with the embedded-server locks, so that the dispatch below can call
// them.
Outcome acquire(SqlConnection& c, const QString& name, const RecordLockHolder& mine, RecordLockHolder& holder,
                bool& holderKnown, QString& failure);
void release(SqlConnection& c, const QString& name) noexcept;
} // namespace Sqlite

QString lockName(const QString& databaseName, const QString& tableName, const QString& uniqueKey)
{
    // Doubling "]" stops a part from closing the bracketed name early: database "S", table "a]b"
    // and key "7" give "[tempdb].[dbo].[##LOCK-S.a]]b.7]".
    auto part = [](QString s) { return s.replace(QLatin1String("]"), QLatin1String("]]")); };
    return QStringLiteral("[tempdb].[dbo].[##LOCK-%1.%2.%3]")
        .arg(part(databaseName), part(tableName), part(uniqueKey));
}

namespace SqlServer {

QString createStatement(const QString& name)
{
    return QStringLiteral(
               "CREATE TABLE %1 (DatabaseName VARCHAR(30), TableName VARCHAR(100), UniqueKey VARCHAR(22), "
               "ComputerName VARCHAR(30), UserName VARCHAR(30), ProgramName VARCHAR(30), TimeLocked "
               "DateTime)")
        .arg(name);
}

QString insertStatement(const QString& name)
{
    return QStringLiteral(
               "INSERT INTO %1 (DatabaseName, TableName, UniqueKey, ComputerName, UserName, ProgramName, "
               "TimeLocked) VALUES (?, ?, ?, ?, ?, ?, ?)")
        .arg(name);
}

QString selectStatement(const QString& name)
{
    return QStringLiteral("SELECT * FROM %1").arg(name);
}

QString dropStatement(const QString& name)
{
    return QStringLiteral("DROP TABLE %1").arg(name);
}

namespace {

Outcome acquire(SqlConnection& c, const QString& name, const RecordLockHolder& mine, RecordLockHolder& holder,
                bool& holderKnown, QString& failure)
{
    holderKnown = false;
    try {
        // The CREATE is the atomic step: it fails when the table already exists, which is how a
        // held lock shows. When the holder row is then missing or unreadable (e.g. created but not
        // yet inserted), the outcome is Failed with the CREATE's message rather than Refused.
        c.execute(createStatement(name));
    } catch (const EKvException& e) {
        failure = e.message();
        try {
            QSqlQuery q = c.execute(selectStatement(name));
            if (q.next()) {
                holder.readNames(q);
                holder.timeLocked = q.value(6).toDateTime();
                holderKnown = true;
            }
        } catch (...) {
        }
        return holderKnown ? Outcome::Refused : Outcome::Failed;
    }
    const RecordLockHolder v = mine.truncated();
    try {
        c.execute(insertStatement(name), {v.databaseName, v.tableName, v.uniqueKey, v.computerName,
                                          v.userName, v.programName, v.timeLocked});
    } catch (...) {
        // A table with no holder row would still lock the record while naming nobody, so it is
        // dropped. A failing drop is ignored, and the insert's own error is then rethrown.
        try {
            c.execute(dropStatement(name));
        } catch (...) {
        }
        throw;
    }
    return Outcome::Taken;
}

} // namespace
} // namespace SqlServer

Outcome acquire(SqlConnection& connection, const QString& name, const RecordLockHolder& mine,
                RecordLockHolder& holder, bool& holderKnown, QString& failure)
{
    if (connection.serverKind() == ServerKind::Sqlite)
        return Sqlite::acquire(connection, name, mine, holder, holderKnown, failure);
    return SqlServer::acquire(connection, name, mine, holder, holderKnown, failure);
}

void release(SqlConnection& connection, const QString& name) noexcept
{
    // Any error is swallowed to keep the noexcept promise; on SQL Server, dropping the table is
    // the release.
    try {
        if (connection.serverKind() == ServerKind::Sqlite) {
            Sqlite::release(connection, name);
        } else {
            connection.execute(SqlServer::dropStatement(name));
        }
    } catch (...) {
    }
}

} // namespace RecordLocks
