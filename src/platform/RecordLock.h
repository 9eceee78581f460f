#pragma once
// Pessimistic record locks shared with the other programs of the product family.
// A lock is named after the database, the table and the record's unique key; taking
// it is atomic (of two stations racing on one record exactly one wins), and it
// disappears with the connection that holds it, also when its process is killed.
//
//   SQL Server: a global temporary table of that name in tempdb; its existence is the
//               lock and its one row names the holder.
//   SQLite:     a row of the lock table KVLOCKS (primary key: the lock name) written
//               inside BEGIN IMMEDIATE, plus an open-file-description lock held by the
//               owning connection on one byte of a side file next to the database. A row
//               whose owner byte is no longer locked belongs to a dead connection and is
//               taken over at once. The row's name identifies the database by what it is
//               (an identity stored in the file), not by the connection string, and
//               compares without regard to letter case, as tempdb's table names do.
#include <QDateTime>
#include <QString>
#include <QStringList>

class QSqlQuery;
class SqlConnection;

struct RecordLockHolder
{
    QString databaseName;
    QString tableName;
    QString uniqueKey;
    QString computerName;
    QString userName;
    QString programName;
    QDateTime timeLocked;

    // The values cut to the widths of the lock columns (30, 100, 22, 30, 30, 30).
    RecordLockHolder truncated() const;
    // Reads the six names from the current row of a query whose first six columns are
    // the lock columns in this order. The time is left to the caller: each database
    // stores it in its own form.
    void readNames(const QSqlQuery& row);
};

namespace RecordLocks {

enum class Outcome
{
    Taken,   // the lock is ours
    Refused, // someone holds it (holder filled when its row could be read)
    Failed   // the lock could not be created for another reason (message given)
};

// "[tempdb].[dbo].[##LOCK-<database>.<table>.<key>]", a "]" inside a part doubled.
QString lockName(const QString& databaseName, const QString& tableName, const QString& uniqueKey);

// Takes the lock named name. Refused/Failed: holderKnown tells whether holder was read.
// When the holder row cannot be written after the lock was created, the lock is
// dropped again and the write's EDatabaseError propagates.
Outcome acquire(SqlConnection& connection, const QString& name, const RecordLockHolder& mine,
                RecordLockHolder& holder, bool& holderKnown, QString& failure);
// Releases a lock this connection holds; errors are ignored (the lock goes with the
// connection anyway).
void release(SqlConnection& connection, const QString& name) noexcept;

// The statements of the SQL Server lock, as sent (values travel as parameters).
namespace SqlServer {
QString createStatement(const QString& name);
QString insertStatement(const QString& name);
QString selectStatement(const QString& name);
QString dropStatement(const QString& name);
} // namespace SqlServer

namespace Sqlite {
// The side file whose bytes the owners lock: "<database file>-kvlocks".
QString sideFilePath(const QString& databaseFile);
// The KVLOCKS row name of a record: lockName() of the database's stored identity, the
// bare table name (qualifiers dropped: on the embedded server they all name this file)
// and the key, case-folded.
QString rowName(const QString& databaseId, const QString& tableName, const QString& uniqueKey);
} // namespace Sqlite

} // namespace RecordLocks
