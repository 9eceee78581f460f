/*
 * Keeps one process-wide registry of the embedded server's procedure routines, keyed by normalised
 * name, along with the initialisers run on each SQLite connection. Registering a row procedure
 * also puts a wrapper that drops its rows into the plain table, and registering a plain procedure
 * removes any row entry of that name. This keeps findProcedure() and findRowProcedure() consistent
 * with the latest registration.
 */
#include "EmbeddedServer.h"

#include <QSqlQuery>

#include <QHash>
#include <QSqlDriver>
#include <vector>

namespace {
struct Registry
{
    QHash<QString, EmbeddedProcedure> procedures;
    QHash<QString, EmbeddedRowProcedure> rowProcedures;
    std::vector<SqliteConnectionInit> inits;
};

Registry& registry()
{
    // A function-local static, built on first use and shared by every caller in the process.
    static Registry r;
    return r;
}
} // namespace

namespace EmbeddedServer {

// "[kvadmin].[dbo].[KvSp_Login];1" is cut at ';', stripped of brackets, reduced to "KvSp_Login"
// after the last dot, and gives "kvsp_login".
QString normaliseProcedureName(const QString& name)
{
    QString n = name.trimmed();
    const int semicolon = n.indexOf(QLatin1Char(';')); // "kvsp_GetNextNumber;1": group number
    if (semicolon >= 0) n.truncate(semicolon);
    n.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    const int dot = n.lastIndexOf(QLatin1Char('.')); // "kvadmin.dbo.name", "dbo.name"
    if (dot >= 0) n = n.mid(dot + 1);
    return n.toLower();
}

void registerProcedure(const QString& name, EmbeddedProcedure procedure)
{
    const QString key = normaliseProcedureName(name);
    registry().rowProcedures.remove(key); // the later registration of a name wins
    registry().procedures.insert(key, std::move(procedure));
}

const EmbeddedProcedure* findProcedure(const QString& name)
{
    const auto& procs = registry().procedures;
    auto it = procs.constFind(normaliseProcedureName(name));
    return it == procs.constEnd() ? nullptr : &it.value();
}

void registerRowProcedure(const QString& name, EmbeddedRowProcedure procedure)
{
    const QString key = normaliseProcedureName(name);
    // The wrapper holds its own copy of the routine and passes it a throwaway result set, so
    // running it through findProcedure() executes the procedure and discards its rows.
    registry().procedures.insert(key, [procedure](QSqlDatabase& db, QList<ProcParam>& params) {
        ProcResultSet ignored;
        return procedure(db, params, ignored);
    });
    registry().rowProcedures.insert(key, std::move(procedure));
}

const EmbeddedRowProcedure* findRowProcedure(const QString& name)
{
    const auto& procs = registry().rowProcedures;
    auto it = procs.constFind(normaliseProcedureName(name));
    return it == procs.constEnd() ? nullptr : &it.value();
}

void registerConnectionInit(SqliteConnectionInit init)
{
    registry().inits.push_back(std::move(init));
}

sqlite3* handleOf(const QSqlDatabase& db)
{
    if (!db.driver()) return nullptr;
    const QVariant v = db.driver()->handle();
    // Other drivers store a handle of a different type, so the type name is checked before the
    // stored pointer is read.
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0) return nullptr;
    return *static_cast<sqlite3* const*>(v.constData());
}

void prepareConnection(QSqlDatabase& db)
{
    sqlite3* handle = handleOf(db);
    if (!handle) return;
    // Initialisers run in registration order.
    for (const auto& init : registry().inits)
        init(handle, db);
}

bool installed()
{
    // Row procedures count here through their wrappers in the plain table.
    return !registry().inits.empty() || !registry().procedures.isEmpty();
}

QString databaseFile(const QSqlDatabase& db)
{
    if (db.driverName() != QLatin1String("QSQLITE") || !db.isOpen()) return {};
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA database_list"))) return {};
    while (q.next())
        if (q.value(1).toString() == QLatin1String("main")) return q.value(2).toString();
    return {};
}

} // namespace EmbeddedServer
