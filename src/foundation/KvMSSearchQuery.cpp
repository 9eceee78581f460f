/*
 * Reads a table's index metadata from SQLite or SQL Server into TIndexDefs and turns a chosen
 * definition into the query's ORDER BY. LoadIndexDefs picks the reader by server kind and gets key
 * columns ordered so that each index's columns are consecutive. It then groups them into one
 * definition per index. setTableName may rewrite the SQL and then reloads the definitions, while
 * setIndexName builds the ORDER BY from the definitions already loaded. Between BeginLoading and
 * Loaded, while m_loading is set, the setters only store their values.
 */
#include "foundation/KvMSSearchQuery.h"

#include "platform/DsSqlText.h"
#include "platform/SqlConnection.h"

#include <QSqlQuery>
#include <algorithm>
#include <utility>

TKvMSSearchQuery::TKvMSSearchQuery(QObject* owner) : TKvCustomMSQuery(owner)
{
    // No connection or table exists yet, so this first load step only clears m_loading.
    Loaded();
}

void TKvMSSearchQuery::setIndexDefs(const TIndexDefs& defs)
{
    if (m_loading) return;
    FIndexDefs = defs;
}

void TKvMSSearchQuery::Loaded()
{
    m_loading = false;
    if (FAutoLoadIndexDefs) LoadIndexDefs();
}

QString TKvMSSearchQuery::SqlServerIndexStatement()
{
    // Returns only the key columns of real indexes, leaving out heaps (type 0) and included
    // columns. Rows are ordered by index name and key position so that LoadIndexDefs can group
    // them.
    return QStringLiteral(
        "SELECT i.name AS INDEX_NAME, c.name AS COLUMN_NAME, ic.is_descending_key AS IS_DESCENDING\n"
        "FROM sys.indexes i\n"
        "JOIN sys.index_columns ic ON ic.object_id = i.object_id AND ic.index_id = i.index_id\n"
        "JOIN sys.columns c ON c.object_id = ic.object_id AND c.column_id = ic.column_id\n"
        "WHERE i.object_id = OBJECT_ID(?) AND i.type > 0 AND ic.is_included_column = 0\n"
        "ORDER BY i.name, ic.key_ordinal");
}

namespace {

struct IndexColumn
{
    QString index;
    QString column;
    bool descending = false;
};

} // namespace

// The embedded server keeps index names unique per file, not per table: where two tables
// use the same index name, the file stores it as "<table>$<name>". The product knows the
// index by its own name, so a leading "<table>$" (the table in any letter case) is taken
// off. SQLite's own indexes behind UNIQUE and PRIMARY KEY constraints
// ("sqlite_autoindex_<table>_<n>") are no index a user sorts by: they give empty text.
QString TKvMSSearchQuery::productIndexName(const QString& table, const QString& storedName)
{
    // For example, "sqlite_autoindex_Inmate_1" gives "".
    if (storedName.startsWith(QLatin1String("sqlite_autoindex_"), Qt::CaseInsensitive)) return {};
    const QString prefix = table + QLatin1Char('$');
    // For example, table "Inmate" with stored name "INMATE$ByName" gives "ByName"; a stored name
    // that is only the prefix, "Inmate$", is kept whole.
    if (storedName.size() > prefix.size() && storedName.startsWith(prefix, Qt::CaseInsensitive))
        return storedName.mid(prefix.size());
    return storedName;
}

namespace {

QList<IndexColumn> readSqliteIndexes(SqlConnection& c, const QString& table)
{
    // The table must exist: its name is checked through a parameter before it is
    // placed into the PRAGMA statements.
    const QString plain = table.section(QLatin1Char('.'), -1);
    QSqlQuery exists = c.execute(
        QStringLiteral(
            "SELECT name FROM sqlite_master WHERE type IN ('table', 'view') AND name = ? COLLATE NOCASE"),
        {plain});
    if (!exists.next()) throw EDatabaseError(QStringLiteral("Table '%1' not found").arg(table));
    // From here on the name is used as sqlite_master spells it, since the lookup ignored letter
    // case.
    const QString name = exists.value(0).toString();
    // finish() releases this statement before further statements run on the same connection.
    exists.finish();
    auto quote = [](QString s) {
        // Doubles embedded quotes so the name forms a valid quoted SQLite identifier.
        return QLatin1Char('"') + s.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
    };
    // stored name -> the name the product knows the index by
    QList<std::pair<QString, QString>> indexes;
    QSqlQuery list = c.execute(QStringLiteral("PRAGMA index_list(%1)").arg(quote(name)));
    while (list.next()) {
        const QString stored = list.value(1).toString();
        const QString shown = TKvMSSearchQuery::productIndexName(name, stored);
        if (!shown.isEmpty()) indexes.append({stored, shown});
    }
    list.finish();
    // Sorting case-insensitively by the product name orders the definitions, and each index's
    // columns are then read in one block for LoadIndexDefs to group.
    std::sort(indexes.begin(), indexes.end(), [](const auto& a, const auto& b) {
        return a.second.compare(b.second, Qt::CaseInsensitive) < 0;
    });
    QList<IndexColumn> out;
    for (const auto& [stored, shown] : std::as_const(indexes)) {
        QSqlQuery info = c.execute(QStringLiteral("PRAGMA index_xinfo(%1)").arg(quote(stored)));
        while (info.next()) {
            // In index_xinfo, column 5 is the key flag and column 2 the column name, which is null
            // for the rowid or an expression; column 3 is the descending flag.
            if (info.value(5).toInt() == 0 || info.value(2).isNull()) continue; // not a key column
            out.append({shown, info.value(2).toString(), info.value(3).toInt() != 0});
        }
    }
    return out;
}

QList<IndexColumn> readSqlServerIndexes(SqlConnection& c, const QString& table)
{
    QList<IndexColumn> out;
    QSqlQuery q = c.execute(TKvMSSearchQuery::SqlServerIndexStatement(), {table});
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toBool()});
    return out;
}

} // namespace

void TKvMSSearchQuery::LoadIndexDefs()
{
    SqlConnection* c = connection();
    // Without a connection or a table name, the current definitions are kept.
    if (!c || FTableName.isEmpty()) return;
    const bool wasOpen = active();
    // The query stays closed while metadata is read and is reopened only if it was open. If a
    // reader throws, the query stays closed and the old definitions remain.
    close();
    const QList<IndexColumn> columns = c->serverKind() == ServerKind::Sqlite
                                           ? readSqliteIndexes(*c, FTableName)
                                           : readSqlServerIndexes(*c, FTableName);
    FIndexDefs.clear();
    bool allDescending = true;
    for (const IndexColumn& col : columns) {
        // A new index name starts a definition; the one before it is marked Descending only if
        // every one of its columns was descending.
        if (FIndexDefs.isEmpty() || FIndexDefs.last().Name != col.index) {
            if (!FIndexDefs.isEmpty() && allDescending) FIndexDefs.last().Options |= TIndexDef::Descending;
            FIndexDefs.append({col.index, col.column, TIndexDef::CaseInsensitive});
            allDescending = col.descending;
        } else {
            FIndexDefs.last().Fields += QLatin1Char(';') + col.column;
            allDescending = allDescending && col.descending;
        }
    }
    // For example, rows (IX_A, Last, desc), (IX_A, First, desc), (IX_B, Id, asc) give IX_A
    // "Last;First" CaseInsensitive|Descending and IX_B "Id" CaseInsensitive. An index with mixed
    // directions gets no Descending.
    if (!FIndexDefs.isEmpty() && allDescending) FIndexDefs.last().Options |= TIndexDef::Descending;
    if (wasOpen) open();
}

void TKvMSSearchQuery::setIndexName(const QString& name)
{
    // While loading, the name is stored without checking it against the definitions, which may not
    // have been read yet.
    if (m_loading) {
        FIndexName = name;
        return;
    }
    const bool wasOpen = active();
    QString order;
    if (!name.isEmpty()) {
        const TIndexDef* exact = nullptr;
        bool other = false;
        for (const TIndexDef& d : std::as_const(FIndexDefs)) {
            // An exact match wins even when other definitions differ from the name only in letter
            // case.
            if (d.Name == name)
                exact = &d;
            else if (d.Name.compare(name, Qt::CaseInsensitive) == 0)
                other = true;
        }
        if (!exact) {
            if (other) throw EKvException(QStringLiteral("IndexName entered is not in IndexDefs."));
            raiseError(QStringLiteral("Index '%1' not found").arg(name));
        }
        QStringList parts;
        for (const QString& f : exact->Fields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            // Each field is placed into ORDER BY text, so anything that is not a plain identifier
            // is refused.
            if (!DsSqlText::isIdentifier(f.trimmed()))
                raiseError(QStringLiteral("Invalid index field '%1'").arg(f));
            parts << f.trimmed() +
                         ((exact->Options & TIndexDef::Descending) ? QStringLiteral(" DESC") : QString());
        }
        order = parts.join(QStringLiteral(", "));
    }
    FIndexName = name;
    setOrderBy(order);
    if (wasOpen) open();
}

void TKvMSSearchQuery::setTableName(const QString& name)
{
    // The query is closed first, even when the name is then refused.
    close();
    const QString t = name.trimmed();
    if (!t.isEmpty() && !DsSqlText::isIdentifier(t))
        raiseError(QStringLiteral("Invalid table name '%1'").arg(name));
    FTableName = t;
    // An empty name, or a load in progress, stores the name and leaves the SQL and the definitions
    // alone.
    if (t.isEmpty() || m_loading) return;
    // SQL that already reads t as its first table is kept, along with its own columns and clauses.
    if (sql().trimmed().isEmpty() || DsSqlText::firstTable(sql()) != t)
        setSql(QStringLiteral("SELECT *\nFROM ") + t);
    LoadIndexDefs();
}
