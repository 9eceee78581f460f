/*
 * Builds a table dataset's statement from the table name and order fields, and adds the
 * master-detail restriction when the statement is read. Both setters check their input, call
 * close(), store the cleaned value and call rebuild(), which hands the plain SELECT to setSql().
 * applyMasterValues() stores the detail field names and fills one MASTER_i parameter per name.
 * statementText() then uses those names to add the WHERE clause, but only while a master source is
 * set.
 */
#include "platform/DsTable.h"

#include "platform/DsSqlText.h"

TableDataSet::TableDataSet(QObject* owner) : DataSet(owner)
{
}

void TableDataSet::setTableName(const QString& table)
{
    // An empty or blank name is accepted; rebuild() then sets an empty statement.
    const QString t = table.trimmed();
    if (!t.isEmpty() && !DsSqlText::isIdentifier(t))
        raiseError(QStringLiteral("Invalid table name '%1'").arg(table));
    close();
    m_table = t;
    rebuild();
}

void TableDataSet::setOrderFields(const QString& fields)
{
    QStringList items;
    for (const QString& raw : fields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList words = raw.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty()) continue;
        const bool dirOk =
            words.size() == 1 ||
            (words.size() == 2 && (words[1].compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0 ||
                                   words[1].compare(QLatin1String("ASC"), Qt::CaseInsensitive) == 0));
        // Each item is a name, optionally followed by ASC or DESC. "Name desc" is kept as "Name
        // desc", while "T.Name", "Name DOWN" and "A B C" are refused.
        if (!dirOk || !DsSqlText::isIdentifier(words[0]) || words[0].contains(QLatin1Char('.')))
            raiseError(QStringLiteral("Invalid order field '%1'").arg(raw.trimmed()));
        items << words.join(QLatin1Char(' '));
    }
    close();
    m_orderFields = items.join(QLatin1Char(';'));
    rebuild();
}

void TableDataSet::setOrderBy(const QString& order)
{
    QString fields = order;
    // "A, B DESC" becomes "A; B DESC", so both forms pass the same checks.
    fields.replace(QLatin1Char(','), QLatin1Char(';'));
    setOrderFields(fields);
}

void TableDataSet::rebuild()
{
    if (m_table.isEmpty()) {
        setSql(QString());
        return;
    }
    QString sql = QStringLiteral("SELECT * FROM ") + m_table;
    if (!m_orderFields.isEmpty())
        sql +=
            QStringLiteral("\nORDER BY ") + m_orderFields.split(QLatin1Char(';')).join(QStringLiteral(", "));
    setSql(sql);
}

QString TableDataSet::statementText() const
{
    QString sql = DataSet::statementText();
    if (m_linkFields.isEmpty() || !masterSource()) return sql;
    QStringList conditions;
    for (int i = 0; i < m_linkFields.size(); ++i)
        conditions << m_linkFields[i] + QStringLiteral(" = :MASTER_%1").arg(i);
    const QString where = QStringLiteral("\nWHERE ") + conditions.join(QStringLiteral(" AND "));
    // When a position is found, the text before it is trimmed and the WHERE clause goes between it
    // and the rest.
    const qsizetype pos = DsSqlText::orderByPos(sql);
    if (pos < 0) return sql + where;
    return sql.left(pos).trimmed() + where + QLatin1Char('\n') + sql.mid(pos);
}

void TableDataSet::applyMasterValues(const QStringList& detailNames, const QVariantList& values)
{
    for (const QString& name : detailNames)
        if (!DsSqlText::isIdentifier(name) || name.contains(QLatin1Char('.')))
            raiseError(QStringLiteral("Invalid detail field '%1'").arg(name));
    m_linkFields = detailNames;
    for (int i = 0; i < detailNames.size(); ++i) {
        const QString name = QStringLiteral("MASTER_%1").arg(i);
        Param* p = findParam(name);
        if (!p) {
            // Parameters are created on the first call and reused by name after that. Names A and
            // B with values [5] give MASTER_0 = 5 and MASTER_1 = null.
            params().append(Param{name, {}, FieldType::Unknown});
            p = &params().last();
        }
        p->value = i < values.size() ? values[i] : QVariant();
    }
}
