#pragma once
// Hooks through which the embedded server (SQLite) gets its routines. On SQL Server
// the stored procedures and functions live in the database; on the embedded server
// the server layer registers C++ implementations here, and every SQLite connection
// the platform opens is prepared with them. Callers cannot tell which server answers.
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

struct sqlite3;

enum class ParamDirection
{
    Input,
    InputOutput,
    Output,
    ReturnValue
};

// One parameter of a stored-procedure call, in the procedure's parameter order.
struct ProcParam
{
    QString name; // without the leading "@"
    QVariant value;
    ParamDirection direction = ParamDirection::Input;
    int size = 0; // width of text parameters; 0 when not a text
};

// The embedded stand-in for one stored procedure. It reads and writes params (in the
// declared order) and returns the procedure's RETURN_VALUE. Errors are raised as
// EDatabaseError.
using EmbeddedProcedure = std::function<int(QSqlDatabase& db, QList<ProcParam>& params)>;

// The rows a procedure returns (its result set), filled by the procedure: the column
// names, and per row one value per column in that order. A column's type is that of its
// first value with a type, so a procedure gives typed nulls (for example
// QVariant(QMetaType::fromType<QString>())) where a column may hold no value.
struct ProcResultSet
{
    QStringList columns;
    QList<QVariantList> rows;
};

// The embedded stand-in for a stored procedure that returns rows.
using EmbeddedRowProcedure =
    std::function<int(QSqlDatabase& db, QList<ProcParam>& params, ProcResultSet& result)>;

// Called on every new SQLite connection right after it opens (functions, pragmas).
using SqliteConnectionInit = std::function<void(sqlite3* handle, QSqlDatabase& db)>;

namespace EmbeddedServer {
// Name as callers write it: "kvsp_Login", "dbo.kvsp_Login", "kvsp_GetNextNumber;1" all
// name the same procedure (case-insensitive).
void registerProcedure(const QString& name, EmbeddedProcedure procedure);
const EmbeddedProcedure* findProcedure(const QString& name);
// A procedure that returns rows. findProcedure() finds it too, as the call without its
// rows (executing it); findRowProcedure() finds only these.
void registerRowProcedure(const QString& name, EmbeddedRowProcedure procedure);
const EmbeddedRowProcedure* findRowProcedure(const QString& name);
QString normaliseProcedureName(const QString& name);

void registerConnectionInit(SqliteConnectionInit init);
// The SQLite handle under a Qt connection (null for any other driver or when closed).
sqlite3* handleOf(const QSqlDatabase& db);
// Runs every registered initialiser on a freshly opened SQLite connection.
void prepareConnection(QSqlDatabase& db);
// The file of an open SQLite connection's main database; empty for another driver or a
// database in memory.
QString databaseFile(const QSqlDatabase& db);
// Whether the server layer has registered its routines in this process.
bool installed();
} // namespace EmbeddedServer
