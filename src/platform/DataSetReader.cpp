#include "platform/DataSetReader.h"

#include "platform/DataSetRowStore.h"
#include "platform/DsSqlText.h"
#include "platform/KvExceptions.h"

#include <QRegularExpression>
#include <QSqlRecord>
#include <QSqlResult>
#include <limits>
#include <sqlite3.h>

namespace {

} // namespace

sqlite3_stmt* DataSetReader::sqliteStatement(const QSqlQuery& query)
{
    const QSqlResult* r = query.result();
    if (!r) return nullptr;
    const QVariant h = r->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3_stmt*") != 0) return nullptr;
    return *static_cast<sqlite3_stmt* const*>(h.data());
}

namespace {

struct OrderItem
{
    QString expression;
    QString collate;
    bool descending = false;
};

// The items of an ORDER BY list: split at top-level commas (literals, quoted names,
// comments and parentheses respected), each with its COLLATE and direction taken off.
QList<OrderItem> orderItems(const QString& order)
{
    QStringList parts;
    qsizetype start = 0;
    int depth = 0;
    for (qsizetype i = 0; i < order.size();) {
        const DsSqlText::SqlSpan span = DsSqlText::spanAt(order, i);
        if (span.kind == DsSqlText::SqlPiece::Code) {
            const QChar c = order.at(i);
            if (c == QLatin1Char('('))
                ++depth;
            else if (c == QLatin1Char(')'))
                --depth;
            else if (c == QLatin1Char(',') && depth == 0) {
                parts << order.mid(start, i - start);
                start = i + 1;
            }
        }
        i = qMax(span.end, i + 1);
    }
    parts << order.mid(start);
    static const QRegularExpression direction(QStringLiteral("\\s+(ASC|DESC)\\s*$"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression collate(QStringLiteral("\\s+COLLATE\\s+([A-Za-z0-9_]+)\\s*$"),
                                            QRegularExpression::CaseInsensitiveOption);
    QList<OrderItem> out;
    for (QString p : std::as_const(parts)) {
        p = p.trimmed();
        if (p.isEmpty()) continue;
        OrderItem item;
        if (const auto m = direction.match(p); m.hasMatch()) {
            item.descending = m.captured(1).compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0;
            p = p.left(m.capturedStart()).trimmed();
        }
        if (const auto m = collate.match(p); m.hasMatch()) {
            item.collate = m.captured(1);
            p = p.left(m.capturedStart()).trimmed();
        }
        item.expression = p;
        out << item;
    }
    return out;
}

// The result column an order expression names: a column number, or a (qualified,
// bracketed or quoted) column name whose last part is a column of the result.
int orderColumn(const QString& expression, const QStringList& names)
{
    bool number = false;
    const int n = expression.toInt(&number);
    if (number) return n >= 1 && n <= names.size() ? n - 1 : -1;
    QString plain = expression;
    plain.remove(QLatin1Char('[')).remove(QLatin1Char(']')).remove(QLatin1Char('"'));
    if (!DsSqlText::isIdentifier(plain)) return -1;
    const QString last = plain.section(QLatin1Char('.'), -1);
    int found = -1;
    for (int i = 0; i < names.size(); ++i) {
        if (names[i].compare(last, Qt::CaseInsensitive) != 0) continue;
        if (found >= 0) return -1;
        found = i;
    }
    return found;
}

} // namespace

DataSetReader::Plan DataSetReader::makePlan(const QString& sql, const QVariantList& values,
                                            const QStringList& resultNames, const QStringList& keyNames)
{
    Plan plan;
    static const QRegularExpression plainSelect(QStringLiteral("^\\s*SELECT\\s"),
                                                QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression top(QStringLiteral("^\\s*SELECT\\s+(DISTINCT\\s+)?TOP\\b"),
                                        QRegularExpression::CaseInsensitiveOption);
    if (!plainSelect.match(sql).hasMatch() || top.match(sql).hasMatch() || keyNames.isEmpty()) return plan;
    // the derived table needs one distinct name per column
    for (int i = 0; i < resultNames.size(); ++i) {
        if (resultNames[i].isEmpty()) return plan;
        for (int j = 0; j < i; ++j)
            if (resultNames[j].compare(resultNames[i], Qt::CaseInsensitive) == 0) return plan;
    }
    QList<OrderColumn> order;
    auto has = [&order](int column) {
        for (const OrderColumn& o : std::as_const(order))
            if (o.column == column && o.collate.isEmpty()) return true;
        return false;
    };
    for (const OrderItem& item : orderItems(DsSqlText::orderBy(sql))) {
        const int column = orderColumn(item.expression, resultNames);
        if (column < 0) return plan;
        if (has(column) && item.collate.isEmpty()) continue;
        order << OrderColumn{column, resultNames[column], item.collate, item.descending};
    }
    for (const QString& key : keyNames) {
        const int column = orderColumn(key, resultNames);
        if (column < 0) return plan;
        if (!has(column)) order << OrderColumn{column, resultNames[column], {}, false};
    }
    plan.baseSql = DsSqlText::withOrderBy(sql, QString());
    plan.values = values;
    plan.order = order;
    return plan;
}

// Rows after the cursor in the order of the plan. Both servers sort NULL before every
// value, so after a NULL of an ascending column come the values, after a value of a
// descending one the smaller values and then the NULLs.
QString DataSetReader::pageStatement(const Plan& plan, const SqlDialect& dialect, int rows,
                                     const QVariantList& cursor, QVariantList& values)
{
    values = plan.values;
    auto expr = [&](const OrderColumn& o) {
        QString e = dialect.quoteName(o.name);
        if (!o.collate.isEmpty()) e += QStringLiteral(" COLLATE ") + o.collate;
        return e;
    };
    QString where;
    if (!cursor.isEmpty()) {
        QStringList alternatives;
        for (int i = 0; i < plan.order.size() && i < cursor.size(); ++i) {
            const OrderColumn& o = plan.order[i];
            const QVariant& v = cursor[i];
            QString after;
            QVariantList afterValues;
            if (v.isNull()) {
                if (o.descending) continue; // nothing sorts after NULL going down
                after = expr(o) + QStringLiteral(" IS NOT NULL");
            } else if (o.descending) {
                after = QStringLiteral("(%1 < ? OR %1 IS NULL)").arg(expr(o));
                afterValues << v;
            } else {
                after = expr(o) + QStringLiteral(" > ?");
                afterValues << v;
            }
            QStringList terms;
            for (int j = 0; j < i; ++j) {
                if (cursor[j].isNull()) {
                    terms << expr(plan.order[j]) + QStringLiteral(" IS NULL");
                } else {
                    terms << expr(plan.order[j]) + QStringLiteral(" = ?");
                    values << cursor[j];
                }
            }
            terms << after;
            values << afterValues;
            alternatives << QLatin1Char('(') + terms.join(QStringLiteral(" AND ")) + QLatin1Char(')');
        }
        where =
            alternatives.isEmpty() ? QStringLiteral("1 = 0") : alternatives.join(QStringLiteral("\n   OR "));
        // a range on the first column lets the server start at the cursor in its index
        const OrderColumn& first = plan.order.first();
        if (!first.descending && !cursor.first().isNull()) {
            where = expr(first) + QStringLiteral(" >= ? AND (") + where + QLatin1Char(')');
            values.insert(plan.values.size(), cursor.first());
        }
    }
    QStringList order;
    for (const OrderColumn& o : plan.order)
        order << expr(o) + (o.descending ? QStringLiteral(" DESC") : QString());
    QString sql = QStringLiteral("SELECT ");
    if (rows > 0) sql += QStringLiteral("TOP %1 ").arg(rows);
    sql += QStringLiteral("* FROM (\n") + plan.baseSql.trimmed() + QStringLiteral("\n) kv_page");
    if (!where.isEmpty()) sql += QStringLiteral("\nWHERE ") + where;
    sql += QStringLiteral("\nORDER BY ") + order.join(QStringLiteral(", "));
    return sql;
}

void DataSetReader::clear()
{
    if (m_query) m_query->finish();
    m_query.reset();
    m_state = State::Done;
    m_ordered = false;
    m_connection = nullptr;
    m_plan = {};
    m_cursor.clear();
    m_rows.clear();
}

void DataSetReader::startQuery(std::unique_ptr<QSqlQuery> query, SqlConnection* connection, Plan plan,
                               bool ordered)
{
    clear();
    m_query = std::move(query);
    m_connection = connection;
    m_plan = std::move(plan);
    m_ordered = ordered;
    m_state = State::FirstQuery;
}

void DataSetReader::startRows(QList<QVariantList> rows)
{
    clear();
    m_rows = std::move(rows);
    m_state = State::Rows;
}

void DataSetReader::encodeRow(QSqlQuery& q, DataSetRowStore& store, const Columns& columns)
{
    sqlite3_stmt* st = sqliteStatement(q);
    store.beginRow();
    const size_t nFields = columns.columnOf.size();
    for (size_t i = 0; i < nFields; ++i) {
        const int col = columns.columnOf[i];
        if (col < 0 || col >= columns.resultColumns) {
            store.addNull();
            continue;
        }
        if (!st) {
            store.addValue(columns.convert(i, q.value(col)));
            continue;
        }
        const int want = columns.expectedType[i];
        switch (sqlite3_column_type(st, col)) {
        case SQLITE_INTEGER: {
            const qlonglong v = sqlite3_column_int64(st, col);
            if (want == QMetaType::Bool)
                store.addBool(v != 0);
            else if (want == QMetaType::LongLong || want == QMetaType::Int || want == QMetaType::UnknownType)
                store.addInt64(v);
            else
                store.addValue(columns.convert(i, QVariant(v)));
            break;
        }
        case SQLITE_FLOAT: {
            const double v = sqlite3_column_double(st, col);
            if (want == QMetaType::Double || want == QMetaType::UnknownType)
                store.addDouble(v);
            else
                store.addValue(columns.convert(i, QVariant(v)));
            break;
        }
        case SQLITE_NULL:
            if (want == QMetaType::QString || want == QMetaType::UnknownType)
                store.addNullString();
            else
                store.addNull();
            break;
        case SQLITE_BLOB: {
            const char* data = static_cast<const char*>(sqlite3_column_blob(st, col));
            const int n = sqlite3_column_bytes(st, col);
            if (want == QMetaType::QByteArray || want == QMetaType::UnknownType)
                store.addBytes(data, n);
            else
                store.addValue(columns.convert(i, QVariant(QByteArray(data, n))));
            break;
        }
        default: {
            const char* text = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
            int n = sqlite3_column_bytes(st, col);
            if (columns.trim)
                while (n > 0 && text[n - 1] == ' ')
                    --n;
            if (want == QMetaType::QString || want == QMetaType::UnknownType)
                store.addUtf8(text, n);
            else
                store.addValue(columns.convert(i, QVariant(QString::fromUtf8(text, n))));
        }
        }
    }
}

// The order values of the row the query stands on, as the server holds them (text
// untrimmed), for the condition of the next page.
void DataSetReader::captureCursor(QSqlQuery& q)
{
    m_cursor.clear();
    sqlite3_stmt* st = sqliteStatement(q);
    for (const OrderColumn& o : std::as_const(m_plan.order)) {
        if (!st) {
            m_cursor << q.value(o.column);
            continue;
        }
        switch (sqlite3_column_type(st, o.column)) {
        case SQLITE_INTEGER:
            m_cursor << QVariant(qlonglong(sqlite3_column_int64(st, o.column)));
            break;
        case SQLITE_FLOAT:
            m_cursor << QVariant(sqlite3_column_double(st, o.column));
            break;
        case SQLITE_NULL:
            m_cursor << QVariant();
            break;
        case SQLITE_BLOB:
            m_cursor << QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(st, o.column)),
                                            sqlite3_column_bytes(st, o.column)));
            break;
        default:
            m_cursor << QVariant(
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, o.column)),
                                  sqlite3_column_bytes(st, o.column)));
        }
    }
}

bool DataSetReader::readQuery(QSqlQuery& q, int limit, DataSetRowStore& store, const Columns& columns,
                              std::vector<int>& added)
{
    // The Qt driver of the embedded server has stepped to the first row while executing and
    // hands it over without stepping again; the rows after it are stepped here directly,
    // without the driver's copies of each row.
    if (!q.next()) return false;
    sqlite3_stmt* st = sqliteStatement(q);
    const bool paged = m_plan.valid();
    for (int n = 0;;) {
        if (n == limit) return true; // standing on a row not read: there are more
        encodeRow(q, store, columns);
        added.push_back(store.endRow());
        if (++n == limit && paged) captureCursor(q);
        if (!st) {
            if (!q.next()) return false;
            continue;
        }
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) continue;
        if (rc == SQLITE_DONE) return false;
        throw EDatabaseError(QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(st))));
    }
}

std::vector<int> DataSetReader::fetch(int count, DataSetRowStore& store, const Columns& columns)
{
    std::vector<int> added;
    const int limit = count > 0 ? count : std::numeric_limits<int>::max();
    switch (m_state) {
    case State::Done:
        return added;
    case State::Rows: {
        for (const QVariantList& row : std::as_const(m_rows)) {
            store.beginRow();
            for (size_t i = 0; i < columns.columnOf.size(); ++i) {
                const int col = columns.columnOf[i];
                store.addValue(col >= 0 && col < row.size() ? columns.convert(i, QVariant(row[col]))
                                                            : QVariant());
            }
            added.push_back(store.endRow());
        }
        clear();
        return added;
    }
    case State::FirstQuery: {
        bool more = false;
        try {
            more = readQuery(*m_query, m_plan.valid() ? limit : std::numeric_limits<int>::max(), store,
                             columns, added);
        } catch (...) {
            for (size_t i = 0; i < added.size(); ++i)
                store.dropLast();
            clear();
            throw;
        }
        m_query->finish();
        m_query.reset();
        if (!more) {
            clear();
            return added;
        }
        m_state = State::Paging;
        if (m_ordered) return added;
        // The statement's own order may leave ties in any order: read the rows again,
        // ordered by the plan.
        for (size_t i = 0; i < added.size(); ++i)
            store.dropLast();
        m_cursor.clear();
        return fetchPage(count, store, columns);
    }
    case State::Paging:
        return fetchPage(count, store, columns);
    }
    return added;
}

std::vector<int> DataSetReader::fetchPage(int count, DataSetRowStore& store, const Columns& columns)
{
    std::vector<int> added;
    // the rows end with the connection they were read from
    if (!m_connection || !m_connection->connected()) {
        clear();
        return added;
    }
    const int limit = count > 0 ? count : std::numeric_limits<int>::max();
    QVariantList values;
    const QString sql =
        pageStatement(m_plan, m_connection->dialect(), count > 0 ? count + 1 : 0, m_cursor, values);
    const QVariantList before = m_cursor;
    QSqlQuery q = m_connection->execute(sql, values);
    bool more = false;
    try {
        more = readQuery(q, limit, store, columns, added);
    } catch (...) {
        q.finish();
        for (size_t i = 0; i < added.size(); ++i)
            store.dropLast();
        throw;
    }
    q.finish();
    // a page that does not move on (values the server compares otherwise) ends the read
    if (!more || (!added.empty() && m_cursor == before)) clear();
    return added;
}

// --- the dataset's row source -------------------------------------------------------------------

#include "platform/DataSet.h"

#include <QSqlField>

void DataSet::openResult()
{
    QVariantList values;
    const QString sql = expandedStatement(values);
    // The same statement as at the last open (a refresh, a detail following its master):
    // its columns are known, so the first page is read in the keyset order at once.
    if (sql == m_pagedSql) {
        DataSetReader::Plan plan = DataSetReader::makePlan(sql, values, m_pagedColumns, m_pagedKeys);
        if (plan.valid()) {
            QVariantList pageValues;
            const QString page =
                DataSetReader::pageStatement(plan, m_connection->dialect(), m_pageSize + 1, {}, pageValues);
            std::unique_ptr<QSqlQuery> q;
            try {
                q = std::make_unique<QSqlQuery>(m_connection->execute(page, pageValues));
            } catch (const EDatabaseError&) {
                q.reset(); // the table changed under the statement: read it as written
            }
            if (q) {
                buildFields(*q);
                m_resultColumns = q->record().count();
                QStringList names;
                for (int i = 0; i < m_resultColumns; ++i)
                    names << q->record().fieldName(i);
                if (names == m_pagedColumns) {
                    m_reader.startQuery(std::move(q), m_connection, plan, true);
                    return;
                }
                q->finish();
            }
        }
    }
    std::unique_ptr<QSqlQuery> q;
    try {
        q = std::make_unique<QSqlQuery>(m_connection->execute(sql, values));
    } catch (const EDatabaseError& e) {
        raiseError(e.message());
    }
    if (!q->isSelect()) raiseError(QStringLiteral("The statement returns no rows"));
    buildFields(*q);
    m_resultColumns = q->record().count();
    QStringList names;
    for (int i = 0; i < m_resultColumns; ++i)
        names << q->record().fieldName(i);
    // Ties of the statement's order are broken by the key fields, or, without them, by
    // every column a row is compared by (as the generated updates identify a row).
    QStringList keys;
    for (const QString& k : keyFields())
        if (const Field* f = findField(k); f && f->kind() == FieldKind::Data) keys << f->fieldName();
    if (keys.size() != keyFields().size()) keys.clear();
    if (keys.isEmpty())
        for (const auto& f : m_fields)
            if (f->kind() == FieldKind::Data && f->dataType() != FieldType::Blob &&
                f->dataType() != FieldType::Memo)
                keys << f->fieldName();
    m_pagedSql = sql;
    m_pagedColumns = names;
    m_pagedKeys = keys;
    m_reader.startQuery(std::move(q), m_connection, DataSetReader::makePlan(sql, values, names, keys), false);
}

void DataSet::openResultRows(const QStringList& columns, const QList<QVariantList>& rows)
{
    QSqlRecord rec;
    for (qsizetype c = 0; c < columns.size(); ++c) {
        QMetaType type;
        for (const QVariantList& row : rows) {
            if (c < row.size() && row[c].metaType().isValid()) {
                type = row[c].metaType();
                break;
            }
        }
        rec.append(QSqlField(columns[c], type));
    }
    buildFields(rec, nullptr, true);
    m_resultColumns = int(columns.size());
    m_reader.startRows(rows);
}

void DataSet::openResultQuery(std::unique_ptr<QSqlQuery> query)
{
    std::unique_ptr<QSqlQuery> q = std::move(query);
    if (!q || !q->isActive() || !q->isSelect()) raiseError(QStringLiteral("The statement returns no rows"));
    buildFields(*q);
    m_resultColumns = q->record().count();
    m_reader.startQuery(std::move(q), m_connection, {}, false);
}

void DataSet::finishFetch()
{
    m_reader.clear();
    m_writtenWhileReading.clear();
    m_identityFields.clear();
}

DataSetReader::Columns DataSet::readerColumns() const
{
    DataSetReader::Columns c;
    c.columnOf = m_columnOf;
    c.expectedType = m_expectedType;
    c.trim = m_trimVarChar;
    c.resultColumns = m_resultColumns;
    c.convert = [this](size_t i, QVariant&& v) { return fieldValue(i, std::move(v)); };
    return c;
}

// A row written through the dataset while rows remain to fetch can be met again by a
// later page: a row inserted, or moved by an update, past the position read so far comes
// back, and so can a row of the other server's cursor. The dataset already holds such a
// row, so the read must skip it. Written rows are remembered by their key fields, or, when
// the dataset has none, by the values of all its columns of the update table (as the
// generated updates identify them), until the read ends.

// The text a row is remembered by: its identifying values in the form a fetched row
// holds them (whole numbers of either width alike, text without trailing blanks when
// those are trimmed on reading). Null when the row cannot be identified.
QString DataSet::rowIdentity(const Values& values)
{
    if (m_identityFields.empty()) {
        const QStringList keys = keyFields();
        for (const QString& k : keys)
            if (const Field* f = findField(k); f && f->kind() == FieldKind::Data)
                m_identityFields.push_back(f->index());
        // a key field missing from the dataset: its rows cannot be told apart
        if (m_identityFields.size() != size_t(keys.size())) m_identityFields.clear();
        if (keys.isEmpty())
            for (const auto& f : m_fields)
                if (f->kind() == FieldKind::Data && f->dataType() != FieldType::Blob &&
                    f->dataType() != FieldType::Memo &&
                    (!m_tableInfo.loaded || m_tableInfo.columns.contains(f->fieldName().toUpper())))
                    m_identityFields.push_back(f->index());
        if (m_identityFields.empty()) return {};
    }
    QString id;
    for (const int i : m_identityFields) {
        const QVariant& v = values.at(i);
        if (v.isNull()) {
            id += QChar(0x1);
        } else if (v.metaType().id() == QMetaType::Double || v.metaType().id() == QMetaType::Float) {
            id += QString::number(v.toDouble(), 'g', 17);
        } else if (v.metaType().id() == QMetaType::QString && m_trimVarChar) {
            const QString& t = *static_cast<const QString*>(v.constData());
            qsizetype n = t.size();
            while (n > 0 && t.at(n - 1) == QLatin1Char(' '))
                --n;
            id += QStringView(t).left(n);
        } else {
            id += v.toString();
        }
        id += QChar(0x1f);
    }
    return id;
}

// Records a row the dataset wrote while rows remain to fetch: before holds its values
// as they were on the server (none for an insert), after its values now (none for a
// delete). The read may bring each written row back once; a row that no longer exists
// as before cannot come back in that form.
void DataSet::noteWritten(const Values* before, const Values* after)
{
    if (!m_reader.hasMore()) return; // the read has ended: nothing can come back
    if (before && !m_writtenWhileReading.isEmpty()) {
        const auto it = m_writtenWhileReading.find(rowIdentity(*before));
        if (it != m_writtenWhileReading.end() && --*it <= 0) m_writtenWhileReading.erase(it);
    }
    if (after) {
        const QString id = rowIdentity(*after);
        if (!id.isNull()) ++m_writtenWhileReading[id];
    }
}

// Called for each fetched row while written rows are remembered: true for a row the
// dataset already holds (it is left out).
bool DataSet::dropRereadRow(const Values& values)
{
    const auto it = m_writtenWhileReading.find(rowIdentity(values));
    if (it == m_writtenWhileReading.end()) return false;
    if (--*it <= 0) m_writtenWhileReading.erase(it);
    return true;
}

// A value as the driver gives it, made into the field's type: text trimmed of trailing
// blanks (when on), whole numbers kept as 64-bit for integer fields (asInteger() reads
// either), 0/1 as a truth value, anything else through the field's conversion.
QVariant DataSet::fieldValue(size_t i, QVariant&& v) const
{
    const int have = v.metaType().id();
    const int want = m_expectedType[i];
    if (have == QMetaType::QString && m_trimVarChar) {
        const QString& s = *static_cast<const QString*>(v.constData());
        if (!s.isEmpty() && s.back() == QLatin1Char(' ')) {
            qsizetype n = s.size();
            while (n > 0 && s.at(n - 1) == QLatin1Char(' '))
                --n;
            v = s.left(n);
        }
    }
    if (have == want || want == QMetaType::UnknownType) return std::move(v);
    if (v.isNull()) return {};
    if (have == QMetaType::LongLong && want == QMetaType::Int) return std::move(v);
    if (have == QMetaType::LongLong && want == QMetaType::Bool)
        return QVariant(*static_cast<const qlonglong*>(v.constData()) != 0);
    return m_fields[i]->coerce(v);
}

bool DataSet::canFetchMore() const
{
    return active() && m_reader.hasMore();
}

int DataSet::fetchMore(int count)
{
    if (!active() || !m_reader.hasMore()) return 0;
    return fetchRows(count > 0 ? count : m_pageSize, true);
}

void DataSet::fetchAll()
{
    if (active() && m_reader.hasMore()) fetchRows(0, true);
}

// Reads up to count rows (0: all that remain) in one batch and shows those the filter
// accepts, announced once.
int DataSet::fetchRows(int count, bool notify)
{
    if (!m_reader.hasMore()) return 0;
    const std::vector<int> rows = m_reader.fetch(count, m_store, readerColumns());
    const bool inspect = m_hasCalc || m_filterActive || !m_writtenWhileReading.isEmpty();
    std::vector<int> added, fresh;
    if (!inspect) {
        fresh = rows;
    } else {
        Values values;
        for (int r : rows) {
            m_store.read(r, values);
            if (!m_writtenWhileReading.isEmpty() && dropRereadRow(values)) continue;
            if (m_hasCalc) {
                computeCalc(values);
                m_store.rewrite(r, values.constData());
            }
            fresh.push_back(r);
            if (m_filterActive && acceptRow(values)) added.push_back(r);
        }
    }
    if (!m_reader.hasMore()) {
        m_writtenWhileReading.clear();
        m_identityFields.clear();
    }
    const bool emitIt = notify && !quiet();
    if (!m_filterActive) added = std::move(fresh);
    auto& target = m_filterActive ? m_view : m_order;
    const int first = int(target.size());
    if (emitIt && !added.empty()) emit rowsAboutToBeInserted(first, first + int(added.size()) - 1);
    if (m_filterActive) m_order.insert(m_order.end(), fresh.begin(), fresh.end());
    target.insert(target.end(), added.begin(), added.end());
    if (emitIt && !added.empty()) emit rowsInserted(first, first + int(added.size()) - 1);
    return int(added.size());
}
