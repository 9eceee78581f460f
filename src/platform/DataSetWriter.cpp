// The dataset's update writer: the inserts, updates and deletes it generates for its
// update table, and re-reading a record by its key.
#include "platform/DataSet.h"
#include "platform/DataSetInternal.h"
#include "platform/DsSqlText.h"

#include <QSqlField>
#include <QSqlRecord>

using namespace DataSetInternal;

// The table set explicitly wins; otherwise it is the first table after the top-level FROM of the
// statement text, and an empty result makes quotedUpdateTable raise an error.
QString DataSet::updateTableName() const
{
    return m_updateTable.isEmpty() ? DsSqlText::firstTable(statementText()) : m_updateTable;
}

// Explicit key names come first; otherwise a field named UNIQUEKEY is the only key. An empty list
// makes keyCondition identify the row by all its comparable original values instead.
QStringList DataSet::keyFields() const
{
    if (!m_keyFieldNames.isEmpty()) return m_keyFieldNames;
    if (findField(QStringLiteral("UNIQUEKEY"))) return {QStringLiteral("UNIQUEKEY")};
    return {};
}

void DataSet::setKeyFields(const QString& fields)
{
    m_keyFieldNames = splitNames(fields);
    m_pagedSql.clear();
}

// A plain name is quoted by the connection's dialect. A dotted name is not quoted: each part is
// only checked to hold name characters, so "JAIL.dbo.X" passes as it is.
QString DataSet::quotedUpdateTable() const
{
    const QString table = updateTableName();
    if (table.isEmpty()) raiseError(QStringLiteral("The statement names no table to update"));
    if (!table.contains(QLatin1Char('.'))) {
        if (!m_connection) raiseError(QStringLiteral("No connection assigned"));
        return m_connection->dialect().quoteName(table);
    }
    // A qualified name (JAIL.dbo.X) is left to the dialect, which maps qualifiers.
    if (!DsSqlText::isIdentifier(table)) raiseError(QStringLiteral("Invalid table name '%1'").arg(table));
    return table;
}

// Runs once and is then served from m_tableInfo. The probe with WHERE 1 = 0 returns no rows but
// still describes every column. Names are stored upper-case, so callers must upper-case before
// contains().
const DataSet::TableInfo& DataSet::tableInfo()
{
    if (m_tableInfo.loaded) return m_tableInfo;
    QSqlQuery q = runStatement(
        QStringLiteral("SELECT * FROM ") + quotedUpdateTable() + QStringLiteral(" WHERE 1 = 0"), {});
    const QSqlRecord rec = q.record();
    TableInfo info;
    for (int i = 0; i < rec.count(); ++i) {
        info.columns << rec.fieldName(i).toUpper();
        if (rec.field(i).isAutoValue()) info.autoColumns << rec.fieldName(i).toUpper();
    }
    // The embedded server reports its identity (INTEGER PRIMARY KEY) only in the
    // table's own description.
    const QString plain = updateTableName().section(QLatin1Char('.'), -1);
    const QSqlRecord tableRec = m_connection->database().record(plain);
    for (int i = 0; i < tableRec.count(); ++i)
        if (tableRec.field(i).isAutoValue() && !info.autoColumns.contains(tableRec.fieldName(i).toUpper()))
            info.autoColumns << tableRec.fieldName(i).toUpper();
    info.loaded = true;
    m_tableInfo = info;
    return m_tableInfo;
}

// Builds e.g. "ID = ? AND CODE IS NULL": a null key becomes IS NULL, since "= ?" never matches a
// null. Parameters are appended to params, after any SET parameters already in it, so they follow
// the order of the "?" marks.
QString DataSet::keyCondition(QVariantList& params, const Values& values)
{
    const SqlDialect& d = m_connection->dialect();
    const TableInfo& info = tableInfo();
    QStringList parts;
    QStringList keys = keyFields();
    // Without keys, each data field that is a table column takes part, except Blob and Memo
    // fields.
    if (keys.isEmpty()) {
        // No key: the row is identified by all its original values.
        for (const auto& f : m_fields)
            if (f->kind() == FieldKind::Data && f->dataType() != FieldType::Blob &&
                f->dataType() != FieldType::Memo && info.columns.contains(f->fieldName().toUpper()))
                keys << f->fieldName();
    }
    for (const QString& k : keys) {
        const Field* f = fieldByName(k);
        const QVariant v = values[f->index()];
        if (v.isNull()) {
            parts << d.quoteName(f->fieldName()) + QStringLiteral(" IS NULL");
        } else {
            parts << d.quoteName(f->fieldName()) + QStringLiteral(" = ?");
            params << v;
        }
    }
    // Raised when no field qualifies, e.g. a table whose matching fields are all Blob or Memo.
    if (parts.isEmpty()) raiseError(QStringLiteral("The record cannot be identified for update"));
    return parts.join(QStringLiteral(" AND "));
}

// Only data fields that are table columns and have a non-null edit value are sent, so null columns
// take the table's defaults. Auto and identity columns left null are collected and filled in after
// the insert; if one was given a value, it is inserted like any other.
void DataSet::writeInsert()
{
    const SqlDialect& d = m_connection->dialect();
    const TableInfo& info = tableInfo();
    QStringList cols, marks;
    QVariantList params;
    QList<Field*> identity;
    for (const auto& f : m_fields) {
        if (f->kind() != FieldKind::Data) continue;
        const QString upper = f->fieldName().toUpper();
        if (!info.columns.contains(upper)) continue;
        if (f->dataType() == FieldType::AutoInc || info.autoColumns.contains(upper)) {
            if (m_editValues[f->index()].isNull()) {
                identity << f.get();
                continue;
            }
        }
        const QVariant v = m_editValues[f->index()];
        if (v.isNull()) continue;
        cols << d.quoteName(f->fieldName());
        marks << QStringLiteral("?");
        params << v;
    }
    const QString table = quotedUpdateTable();
    if (cols.isEmpty())
        runStatement(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" DEFAULT VALUES"), {});
    else
        runStatement(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                         .arg(table, cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                     params);
    // Only the first column of the first row of the identity query is read. It goes to every
    // collected identity field, converted to each field's own type.
    if (!identity.isEmpty()) {
        QSqlQuery q = runStatement(d.lastIdentitySql(), {});
        if (q.next())
            for (Field* f : identity)
                m_editValues[f->index()] = f->coerce(q.value(0));
    }
}

// SET lists only the columns whose edit value differs from the old one, never auto columns. WHERE
// uses the old values, so a changed key is still found under its old value.
void DataSet::writeUpdate()
{
    const SqlDialect& d = m_connection->dialect();
    const TableInfo& info = tableInfo();
    QStringList sets;
    QVariantList params;
    for (const auto& f : m_fields) {
        if (f->kind() != FieldKind::Data) continue;
        const QString upper = f->fieldName().toUpper();
        if (!info.columns.contains(upper) || info.autoColumns.contains(upper) ||
            f->dataType() == FieldType::AutoInc)
            continue;
        const QVariant& now = m_editValues[f->index()];
        if (sameValue(now, m_oldValues[f->index()])) continue;
        sets << d.quoteName(f->fieldName()) + QStringLiteral(" = ?");
        params << now;
    }
    // Nothing changed: no statement is run and no row count is checked.
    if (sets.isEmpty()) return;
    const QString where = keyCondition(params, m_oldValues);
    QSqlQuery q = runStatement(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                                   .arg(quotedUpdateTable(), sets.join(QStringLiteral(", ")), where),
                               params);
    // Zero rows means the key or the original values no longer match the stored row.
    if (q.numRowsAffected() == 0)
        raiseError(QStringLiteral("Update failed. The record was not found or was changed by another user."));
}

void DataSet::writeDelete()
{
    QVariantList params;
    // The row is identified by the values currently stored for the current row.
    const QString where = keyCondition(params, rowValues(m_current));
    QSqlQuery q =
        runStatement(QStringLiteral("DELETE FROM %1 WHERE %2").arg(quotedUpdateTable(), where), params);
    if (q.numRowsAffected() == 0)
        raiseError(QStringLiteral("Delete failed. The record was not found or was changed by another user."));
}

void DataSet::reReadCurrent(Values& values, bool mustExist)
{
    const QStringList keys = keyFields();
    // Without key fields this returns at once; it does not fall back to matching all values.
    if (keys.isEmpty() || !m_connection || updateTableName().isEmpty()) return;
    QVariantList params;
    const QString where = keyCondition(params, values);
    QSqlQuery q =
        runStatement(QStringLiteral("SELECT * FROM %1 WHERE %2").arg(quotedUpdateTable(), where), params);
    if (!q.next()) {
        if (mustExist) raiseError(QStringLiteral("Refresh failed. Found 0 records."));
        return;
    }
    const QSqlRecord rec = q.record();
    // Data fields are matched to result columns by name. Fields missing from the result keep their
    // values, and each value found is converted to its field's type.
    for (const auto& f : m_fields) {
        if (f->kind() != FieldKind::Data) continue;
        const int col = rec.indexOf(f->fieldName());
        if (col < 0) continue;
        QVariant v = q.value(col);
        // With m_trimVarChar, text loses its trailing blanks ("AB  " becomes "AB"); other types
        // are left alone.
        if (m_trimVarChar && v.metaType().id() == QMetaType::QString) {
            QString s = v.toString();
            qsizetype n = s.size();
            while (n > 0 && s.at(n - 1) == QLatin1Char(' '))
                --n;
            if (n != s.size()) v = s.left(n);
        }
        values[f->index()] = f->coerce(v);
    }
    // Calculated fields are recomputed from the refreshed values.
    if (m_hasCalc) computeCalc(values);
}
