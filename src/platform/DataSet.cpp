#include "platform/DataSet.h"

#include "platform/DataSource.h"
#include "platform/DsSqlText.h"
#include "platform/SqlConnection.h"

#include <QMetaMethod>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>
#include <limits>
#include <sqlite3.h>

void Abort() { throw EAbort(); }

QString dataSetEventName(DataSetEvent e)
{
    static const char* const names[] = {
        "BeforeOpen", "AfterOpen", "BeforeClose", "AfterClose", "BeforeInsert", "AfterInsert",
        "BeforeEdit", "AfterEdit", "BeforePost", "AfterPost", "BeforeCancel", "AfterCancel",
        "BeforeDelete", "AfterDelete", "BeforeScroll", "AfterScroll", "BeforeRefresh", "AfterRefresh",
        "NewRecord", "CalcFields"};
    static_assert(sizeof(names) / sizeof(names[0]) == size_t(DataSetEvent::Count));
    return QString::fromLatin1(names[int(e)]);
}

namespace {

QStringList splitNames(const QString& names)
{
    QStringList out;
    for (const QString& n : names.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString t = n.trimmed();
        if (!t.isEmpty()) out << t;
    }
    return out;
}

bool sameValue(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
    if (a.metaType() == b.metaType()) return a == b;
    return QVariant::compare(a, b) == QPartialOrdering::Equivalent;
}

// A value of a field compared with a searched value (locate, lookup, filters).
bool matches(const Field* f, const QVariant& have, const QVariant& wanted, bool caseInsensitive, bool partial)
{
    if (wanted.isNull() || have.isNull()) return wanted.isNull() && have.isNull();
    const bool text = f->dataType() == FieldType::String || f->dataType() == FieldType::Memo;
    if (text || caseInsensitive || partial) {
        const QString h = have.toString();
        const QString w = wanted.toString();
        const Qt::CaseSensitivity cs = caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
        return partial ? h.startsWith(w, cs) : h.compare(w, cs) == 0;
    }
    return sameValue(have, f->coerce(wanted));
}

int compareValues(const QVariant& a, const QVariant& b, bool caseInsensitive)
{
    if (a.metaType().id() == QMetaType::QString || b.metaType().id() == QMetaType::QString)
        return a.toString().compare(b.toString(), caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
    const QPartialOrdering o = QVariant::compare(a, b);
    if (o == QPartialOrdering::Less) return -1;
    if (o == QPartialOrdering::Greater) return 1;
    return 0;
}

FieldType typeFromDecl(const QString& declared, int& size)
{
    const QString d = declared.toUpper();
    size = 0;
    const int open = d.indexOf(QLatin1Char('('));
    if (open >= 0) size = d.mid(open + 1, d.indexOf(QLatin1Char(')')) - open - 1).section(QLatin1Char(','), 0, 0).toInt();
    if (d.contains(QLatin1String("BIGINT"))) return FieldType::LargeInt;
    if (d.contains(QLatin1String("SMALLINT")) || d.contains(QLatin1String("TINYINT"))) return FieldType::SmallInt;
    if (d.contains(QLatin1String("INT"))) return FieldType::Integer;
    if (d.contains(QLatin1String("BIT")) || d.contains(QLatin1String("BOOL"))) return FieldType::Boolean;
    if (d.contains(QLatin1String("MAX")) || d == QLatin1String("TEXT") || d == QLatin1String("NTEXT") ||
        d.contains(QLatin1String("CLOB")))
        return size = 0, FieldType::Memo;
    if (d.contains(QLatin1String("CHAR")) || d.contains(QLatin1String("TEXT"))) return FieldType::String;
    if (d.contains(QLatin1String("MONEY"))) return FieldType::Currency;
    if (d.contains(QLatin1String("REAL")) || d.contains(QLatin1String("FLOA")) || d.contains(QLatin1String("DOUB")) ||
        d.contains(QLatin1String("NUMERIC")) || d.contains(QLatin1String("DECIMAL")))
        return FieldType::Float;
    if (d.contains(QLatin1String("DATETIME")) || d.contains(QLatin1String("TIMESTAMP")))
        return FieldType::DateTime;
    if (d == QLatin1String("DATE")) return FieldType::Date;
    if (d == QLatin1String("TIME")) return FieldType::Time;
    if (d.contains(QLatin1String("BLOB")) || d.contains(QLatin1String("BINARY")) || d.contains(QLatin1String("IMAGE")))
        return FieldType::Blob;
    return FieldType::Unknown;
}

FieldType typeFromMeta(int id)
{
    switch (id) {
    case QMetaType::Bool: return FieldType::Boolean;
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::UChar: return FieldType::SmallInt;
    case QMetaType::Int:
    case QMetaType::UInt: return FieldType::Integer;
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return FieldType::LargeInt;
    case QMetaType::Double:
    case QMetaType::Float: return FieldType::Float;
    case QMetaType::QDate: return FieldType::Date;
    case QMetaType::QTime: return FieldType::Time;
    case QMetaType::QDateTime: return FieldType::DateTime;
    case QMetaType::QByteArray: return FieldType::Blob;
    default: return FieldType::String;
    }
}

int metaIdOf(FieldType t)
{
    switch (t) {
    case FieldType::String:
    case FieldType::Memo: return QMetaType::QString;
    case FieldType::Integer:
    case FieldType::SmallInt: return QMetaType::Int;
    case FieldType::LargeInt:
    case FieldType::AutoInc: return QMetaType::LongLong;
    case FieldType::Boolean: return QMetaType::Bool;
    case FieldType::Float:
    case FieldType::Currency: return QMetaType::Double;
    case FieldType::Date: return QMetaType::QDate;
    case FieldType::Time: return QMetaType::QTime;
    case FieldType::DateTime: return QMetaType::QDateTime;
    case FieldType::Blob: return QMetaType::QByteArray;
    case FieldType::Unknown: break;
    }
    return QMetaType::UnknownType;
}

// The embedded server's statement under a Qt query (null for any other driver, and once
// the driver has finalized it).
sqlite3_stmt* sqliteStatement(const QSqlQuery& query)
{
    const QSqlResult* r = query.result();
    if (!r) return nullptr;
    const QVariant h = r->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3_stmt*") != 0) return nullptr;
    return *static_cast<sqlite3_stmt* const*>(h.data());
}

}  // namespace

DataSet::DataSet(QObject* owner) : QObject(owner) {}

DataSet::~DataSet()
{
    for (const auto& c : m_masterConnections) QObject::disconnect(c);
    // Destruction closes without events: the handlers' module may be going away too.
    finishFetch();
}

void DataSet::raiseError(const QString& message) const
{
    throw EDatabaseError(objectName().isEmpty() ? message : objectName() + QStringLiteral(": ") + message);
}

// --- connection and statement ----------------------------------------------------------

void DataSet::setConnection(SqlConnection* connection)
{
    if (m_connection == connection) return;
    close();
    m_connection = connection;
    m_tableInfo = {};
}

void DataSet::setSql(const QString& sql)
{
    close();
    m_sql = sql;
    m_tableInfo = {};
    QList<Param> params;
    for (const QString& name : DsSqlText::parameterNames(sql)) {
        Param p;
        p.name = name;
        if (const Param* old = findParam(name)) {
            p.value = old->value;
            p.dataType = old->dataType;
        }
        params << p;
    }
    m_params = params;
    QList<MacroDef> macros;
    for (const auto& m : DsSqlText::macros(sql)) {
        bool known = false;
        for (const auto& d : std::as_const(macros)) known = known || d.name.compare(m.name, Qt::CaseInsensitive) == 0;
        if (known) continue;
        MacroDef d{m.name, {}};
        for (const auto& old : std::as_const(m_macros))
            if (old.name.compare(m.name, Qt::CaseInsensitive) == 0) d.fragment = old.fragment;
        macros << d;
    }
    m_macros = macros;
}

Param* DataSet::findParam(const QString& name)
{
    for (Param& p : m_params)
        if (p.name.compare(name, Qt::CaseInsensitive) == 0) return &p;
    return nullptr;
}

Param& DataSet::paramByName(const QString& name)
{
    Param* p = findParam(name);
    if (!p) raiseError(QStringLiteral("Parameter '%1' not found").arg(name));
    return *p;
}

void DataSet::setMacro(const QString& name, const QString& fragment)
{
    for (MacroDef& m : m_macros) {
        if (m.name.compare(name, Qt::CaseInsensitive) == 0) {
            if (m.fragment != fragment) {
                close();
                m.fragment = fragment;
            }
            return;
        }
    }
    raiseError(QStringLiteral("Macro '%1' not found").arg(name));
}

QString DataSet::macro(const QString& name) const
{
    for (const MacroDef& m : m_macros)
        if (m.name.compare(name, Qt::CaseInsensitive) == 0) return m.fragment;
    return {};
}

QString DataSet::orderBy() const { return DsSqlText::orderBy(m_sql); }

void DataSet::setOrderBy(const QString& order)
{
    const QString sql = DsSqlText::withOrderBy(m_sql, order);
    if (sql != m_sql) setSql(sql);
}

QString DataSet::statementText() const
{
    QString sql = m_sql;
    const auto marks = DsSqlText::macros(sql);
    for (auto it = marks.crbegin(); it != marks.crend(); ++it) sql.replace(it->pos, it->length, macro(it->name));
    return sql;
}

QString DataSet::expandedStatement(QVariantList& values) const
{
    QStringList names;
    const QString sql = DsSqlText::positional(statementText(), names);
    values.clear();
    for (const QString& n : names) {
        const Param* p = const_cast<DataSet*>(this)->findParam(n);
        if (!p) raiseError(QStringLiteral("Parameter '%1' not found").arg(n));
        values << (p->dataType == FieldType::Unknown ? p->value : Field::coerceTo(p->dataType, p->value));
    }
    return sql;
}

QSqlQuery DataSet::runStatement(const QString& sql, const QVariantList& values)
{
    if (!m_connection) raiseError(QStringLiteral("No connection assigned"));
    return m_connection->execute(sql, values);
}

// --- updates ----------------------------------------------------------------------------------

QString DataSet::updateTableName() const
{
    return m_updateTable.isEmpty() ? DsSqlText::firstTable(statementText()) : m_updateTable;
}

QStringList DataSet::keyFields() const
{
    if (!m_keyFieldNames.isEmpty()) return m_keyFieldNames;
    if (findField(QStringLiteral("UNIQUEKEY"))) return {QStringLiteral("UNIQUEKEY")};
    return {};
}

void DataSet::setKeyFields(const QString& fields) { m_keyFieldNames = splitNames(fields); }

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

const DataSet::TableInfo& DataSet::tableInfo()
{
    if (m_tableInfo.loaded) return m_tableInfo;
    QSqlQuery q = runStatement(QStringLiteral("SELECT * FROM ") + quotedUpdateTable() + QStringLiteral(" WHERE 1 = 0"), {});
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

QString DataSet::keyCondition(QVariantList& params, RowValues values)
{
    const SqlDialect& d = m_connection->dialect();
    const TableInfo& info = tableInfo();
    QStringList parts;
    QStringList keys = keyFields();
    if (keys.isEmpty()) {
        // No key: the row is identified by all its original values.
        for (const auto& f : m_fields)
            if (f->kind() == FieldKind::Data && f->dataType() != FieldType::Blob && f->dataType() != FieldType::Memo &&
                info.columns.contains(f->fieldName().toUpper()))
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
    if (parts.isEmpty()) raiseError(QStringLiteral("The record cannot be identified for update"));
    return parts.join(QStringLiteral(" AND "));
}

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
        runStatement(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, cols.join(QStringLiteral(", ")),
                                                                         marks.join(QStringLiteral(", "))),
                     params);
    if (!identity.isEmpty()) {
        QSqlQuery q = runStatement(d.lastIdentitySql(), {});
        if (q.next())
            for (Field* f : identity) m_editValues[f->index()] = f->coerce(q.value(0));
    }
}

void DataSet::writeUpdate()
{
    const SqlDialect& d = m_connection->dialect();
    const TableInfo& info = tableInfo();
    QStringList sets;
    QVariantList params;
    for (const auto& f : m_fields) {
        if (f->kind() != FieldKind::Data) continue;
        const QString upper = f->fieldName().toUpper();
        if (!info.columns.contains(upper) || info.autoColumns.contains(upper) || f->dataType() == FieldType::AutoInc)
            continue;
        const QVariant& now = m_editValues[f->index()];
        if (sameValue(now, m_oldValues[f->index()])) continue;
        sets << d.quoteName(f->fieldName()) + QStringLiteral(" = ?");
        params << now;
    }
    if (sets.isEmpty()) return;
    const QString where = keyCondition(params, m_oldValues);
    QSqlQuery q = runStatement(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                                   .arg(quotedUpdateTable(), sets.join(QStringLiteral(", ")), where),
                               params);
    if (q.numRowsAffected() == 0)
        raiseError(QStringLiteral("Update failed. The record was not found or was changed by another user."));
}

void DataSet::writeDelete()
{
    QVariantList params;
    const QString where = keyCondition(params, rowValues(m_current));
    QSqlQuery q = runStatement(QStringLiteral("DELETE FROM %1 WHERE %2").arg(quotedUpdateTable(), where), params);
    if (q.numRowsAffected() == 0)
        raiseError(QStringLiteral("Delete failed. The record was not found or was changed by another user."));
}

void DataSet::reReadCurrent(RowValues values, bool mustExist)
{
    const QStringList keys = keyFields();
    if (keys.isEmpty() || !m_connection || updateTableName().isEmpty()) return;
    QVariantList params;
    const QString where = keyCondition(params, values);
    QSqlQuery q = runStatement(QStringLiteral("SELECT * FROM %1 WHERE %2").arg(quotedUpdateTable(), where), params);
    if (!q.next()) {
        if (mustExist) raiseError(QStringLiteral("Refresh failed. Found 0 records."));
        return;
    }
    const QSqlRecord rec = q.record();
    for (const auto& f : m_fields) {
        if (f->kind() != FieldKind::Data) continue;
        const int col = rec.indexOf(f->fieldName());
        if (col < 0) continue;
        QVariant v = q.value(col);
        if (m_trimVarChar && v.metaType().id() == QMetaType::QString) {
            QString s = v.toString();
            qsizetype n = s.size();
            while (n > 0 && s.at(n - 1) == QLatin1Char(' ')) --n;
            if (n != s.size()) v = s.left(n);
        }
        values[f->index()] = f->coerce(v);
    }
    if (m_hasCalc) computeCalc(values);
}

// --- fields -----------------------------------------------------------------------------------

Field* DataSet::addField(const QString& name, FieldType type, int size, FieldKind kind)
{
    if (active()) raiseError(QStringLiteral("Cannot add field '%1' to an open dataset").arg(name));
    if (findField(name)) raiseError(QStringLiteral("Duplicate field name '%1'").arg(name));
    if (!m_declaredFields) {
        m_fields.clear();
        m_fieldIndex.clear();
    }
    if (kind == FieldKind::Data) m_declaredFields = true;
    auto f = std::make_unique<Field>(this, name, type, size, kind);
    f->m_index = int(m_fields.size());
    m_fieldIndex.insert(name.toUpper(), f->m_index);
    m_hasCalc = m_hasCalc || kind == FieldKind::Calculated;
    m_hasLookup = m_hasLookup || kind == FieldKind::Lookup;
    m_fields.push_back(std::move(f));
    return m_fields.back().get();
}

Field* DataSet::addLookupField(const QString& name, FieldType type, int size, const QString& keyFields,
                               DataSet* lookupDataSet, const QString& lookupKeyFields,
                               const QString& lookupResultField)
{
    Field* f = addField(name, type, size, FieldKind::Lookup);
    f->setLookup(keyFields, lookupDataSet, lookupKeyFields, lookupResultField);
    return f;
}

void DataSet::clearFields()
{
    if (active()) raiseError(QStringLiteral("Cannot remove fields of an open dataset"));
    m_fields.clear();
    m_fieldIndex.clear();
    m_declaredFields = m_hasCalc = m_hasLookup = false;
}

QList<Field*> DataSet::fields() const
{
    QList<Field*> out;
    out.reserve(int(m_fields.size()));
    for (const auto& f : m_fields) out << f.get();
    return out;
}

Field* DataSet::findField(const QString& name) const
{
    auto it = m_fieldIndex.constFind(name.toUpper());
    return it == m_fieldIndex.constEnd() ? nullptr : m_fields[size_t(*it)].get();
}

Field* DataSet::fieldByName(const QString& name) const
{
    Field* f = findField(name);
    if (!f) raiseError(QStringLiteral("Field '%1' not found").arg(name));
    return f;
}

void DataSet::buildFields(const QSqlQuery& query)
{
    buildFields(query.record(), sqliteStatement(query), false);
}

// stmt: the embedded server's statement, whose declared column types give the fields'
// types and widths. sizedText: text columns stay text fields without a known width.
void DataSet::buildFields(const QSqlRecord& rec, sqlite3_stmt* stmt, bool sizedText)
{
    if (!m_declaredFields) {
        // Calculated and lookup fields declared beforehand stay after the data fields.
        std::vector<std::unique_ptr<Field>> extras;
        for (auto& f : m_fields)
            if (f->kind() != FieldKind::Data) extras.push_back(std::move(f));
        m_fields.clear();
        m_fieldIndex.clear();
        for (int i = 0; i < rec.count(); ++i) {
            const QSqlField qf = rec.field(i);
            int size = qf.length() > 0 ? qf.length() : 0;
            FieldType type = FieldType::Unknown;
            if (stmt) {
                const char* decl = sqlite3_column_decltype(stmt, i);
                if (decl) type = typeFromDecl(QString::fromUtf8(decl), size);
            }
            if (type == FieldType::Unknown) type = typeFromMeta(qf.metaType().id());
            if (qf.isAutoValue()) type = FieldType::AutoInc;
            if (type == FieldType::String && (size <= 0 || size > 8000) && !stmt && !sizedText) type = FieldType::Memo;
            if (m_fieldIndex.contains(qf.name().toUpper())) continue;  // a repeated column name
            auto f = std::make_unique<Field>(this, qf.name(), type, size, FieldKind::Data);
            f->m_index = int(m_fields.size());
            f->m_readOnly = false;
            m_fieldIndex.insert(qf.name().toUpper(), f->m_index);
            m_fields.push_back(std::move(f));
        }
        for (auto& f : extras) {
            f->m_index = int(m_fields.size());
            m_fieldIndex.insert(f->fieldName().toUpper(), f->m_index);
            m_fields.push_back(std::move(f));
        }
    }
    m_columnOf.assign(m_fields.size(), -1);
    m_expectedType.assign(m_fields.size(), QMetaType::UnknownType);
    for (const auto& f : m_fields) {
        f->m_column = -1;
        if (f->kind() != FieldKind::Data) continue;
        const int col = rec.indexOf(f->fieldName());
        if (col < 0) raiseError(QStringLiteral("Field '%1' not found").arg(f->fieldName()));
        f->m_column = col;
        m_columnOf[size_t(f->index())] = col;
        m_expectedType[size_t(f->index())] = metaIdOf(f->dataType());
    }
}

// --- opening ----------------------------------------------------------------------------------

void DataSet::checkActive() const
{
    if (!active()) raiseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void DataSet::checkCanModify() const
{
    checkActive();
    if (m_readOnly) raiseError(QStringLiteral("Cannot modify a read-only dataset"));
}

bool DataSet::quiet()
{
    if (m_disableCount > 0) {
        m_pendingNotify = true;
        return true;
    }
    return false;
}

void DataSet::fire(DataSetEvent e)
{
    const DataSetHandler& h = m_events[size_t(e)];
    if (h) h(this);
}

void DataSet::setState(DataSetState s)
{
    if (m_state == s) return;
    m_state = s;
    if (!quiet()) emit stateChanged(s);
}

void DataSet::openQuery()
{
    if (!m_connection) raiseError(QStringLiteral("No connection assigned"));
    if (m_masterSource && !m_masterFields.isEmpty()) {
        const QStringList masters = splitNames(m_masterFields);
        QStringList details = splitNames(m_detailFields);
        if (details.isEmpty()) details = masters;
        m_appliedMaster = masterValues();
        applyMasterValues(details, m_appliedMaster);
    }
    openResult();
}

void DataSet::openResult()
{
    QVariantList values;
    const QString sql = m_connection->dialect().translate(expandedStatement(values));
    auto q = std::make_unique<QSqlQuery>(m_connection->database());
    q->setForwardOnly(true);
    if (!q->prepare(sql)) raiseError(q->lastError().text());
    for (const QVariant& v : std::as_const(values)) q->addBindValue(v);
    if (!q->exec()) raiseError(q->lastError().text());
    openResultQuery(std::move(q));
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
    m_memRows = rows;
    m_memNext = 0;
    m_memActive = true;
}

void DataSet::openResultQuery(std::unique_ptr<QSqlQuery> query)
{
    std::unique_ptr<QSqlQuery> q = std::move(query);
    if (!q || !q->isActive() || !q->isSelect()) raiseError(QStringLiteral("The statement returns no rows"));
    buildFields(*q);
    m_resultColumns = q->record().count();
    m_stmt = nullptr;
    m_stmtOnRow = false;
    if (sqlite3_stmt* st = sqliteStatement(*q)) {
        // The driver stepped to the first row while executing and hands it over without
        // stepping again; from then on the rows are read straight from the statement.
        if (!q->next()) return;  // no rows: nothing left to fetch
        m_stmt = st;
        m_stmtOnRow = true;
    }
    m_query = std::move(q);
}

void DataSet::discardRows()
{
    finishFetch();
    m_order.clear();
    m_view.clear();
    m_store.clear();
    m_valueBlocks.clear();
    m_current = -1;
    m_editValues.clear();
    m_oldValues.clear();
    m_modified = false;
}

void DataSet::runOpen()
{
    discardRows();
    m_filterActive = m_filtered && (!m_filter.isEmpty() || onFilterRecord);
    try {
        openQuery();
        m_state = DataSetState::Browse;
        fetchRows(m_pageSize, false);
    } catch (...) {
        discardRows();
        m_state = DataSetState::Inactive;
        throw;
    }
    m_current = view().empty() ? -1 : 0;
    m_bof = true;
    m_eof = view().empty();
}

void DataSet::open()
{
    if (active()) return;
    fire(DataSetEvent::BeforeOpen);
    const bool notify = !quiet();
    if (notify) emit aboutToReset();
    try {
        runOpen();
    } catch (...) {
        if (notify) emit reset();
        throw;
    }
    if (notify) {
        emit reset();
        emit stateChanged(m_state);
        emit opened();
        emit currentRowChanged(m_current);
    }
    fire(DataSetEvent::AfterOpen);
    fire(DataSetEvent::AfterScroll);
}

void DataSet::close()
{
    if (!active()) return;
    fire(DataSetEvent::BeforeClose);
    const bool notify = !quiet();
    if (notify) emit aboutToReset();
    discardRows();
    if (!m_declaredFields) {
        std::vector<std::unique_ptr<Field>> extras;
        for (auto& f : m_fields)
            if (f->kind() != FieldKind::Data) extras.push_back(std::move(f));
        m_fields.clear();
        m_fieldIndex.clear();
        for (auto& f : extras) {
            f->m_index = int(m_fields.size());
            m_fieldIndex.insert(f->fieldName().toUpper(), f->m_index);
            m_fields.push_back(std::move(f));
        }
    }
    m_state = DataSetState::Inactive;
    m_bof = m_eof = true;
    m_appliedMaster.clear();
    if (notify) {
        emit reset();
        emit stateChanged(m_state);
        emit closed();
        emit currentRowChanged(-1);
    }
    recordLockRelease();
    fire(DataSetEvent::AfterClose);
}

int DataSet::execSql()
{
    if (!m_connection) raiseError(QStringLiteral("No connection assigned"));
    QVariantList values;
    const QString sql = expandedStatement(values);
    QSqlQuery q = m_connection->execute(sql, values);
    return q.numRowsAffected();
}

bool DataSet::rerunOpen()
{
    const bool notify = !quiet();
    if (notify) emit aboutToReset();
    try {
        runOpen();
    } catch (...) {
        m_state = DataSetState::Inactive;
        if (notify) {
            emit reset();
            emit stateChanged(m_state);
            emit closed();
        }
        throw;
    }
    return notify;
}

void DataSet::reopenKeepingRow()
{
    QVariantList keyValues;
    const QStringList keys = keyFields();
    if (m_current >= 0)
        for (const QString& k : keys) keyValues << rowValues(m_current).at(fieldByName(k)->index());
    const int oldRow = m_current;
    const bool notify = rerunOpen();
    int row = -1;
    if (!keyValues.isEmpty() && !keys.isEmpty()) row = findRow(keys, keyValues, 0);
    if (row < 0 && oldRow >= 0) {
        while (oldRow >= int(view().size()) && canFetchMore()) fetchRows(m_pageSize, false);
        row = qMin(oldRow, int(view().size()) - 1);
    }
    if (row >= 0) m_current = row;
    m_bof = m_current <= 0;
    m_eof = view().empty();
    if (notify) {
        emit reset();
        emit currentRowChanged(m_current);
    }
}

void DataSet::refresh()
{
    checkActive();
    checkBrowseMode();
    fire(DataSetEvent::BeforeRefresh);
    reopenKeepingRow();
    fire(DataSetEvent::AfterRefresh);
}

void DataSet::refreshRecord()
{
    checkActive();
    if (m_current < 0) return;
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert) {
        reReadCurrent(m_editValues, true);
    } else {
        reReadCurrent(view()[size_t(m_current)]->values, true);
    }
    if (!quiet()) {
        emit rowChanged(m_current);
        emit recordChanged();
    }
}

// --- fetching ---------------------------------------------------------------------------------

void DataSet::finishFetch()
{
    m_stmt = nullptr;
    m_stmtOnRow = false;
    m_query.reset();
    m_memRows.clear();
    m_memNext = 0;
    m_memActive = false;
    m_writtenWhileReading.clear();
    m_identityFields.clear();
}

// A row written through the dataset while its statement still has rows to give can be
// met again by that statement: the embedded server reads the table as it is when each
// row is stepped to, so a row inserted, or moved by an update, past the read's position
// comes back, and a cursor of the other server can do the same. The dataset already
// holds such a row, so the read must skip it. Written rows are remembered by their key
// fields, or, when the dataset has none, by the values of all its columns of the update
// table (as the generated updates identify them), until the read ends.

// The text a row is remembered by: its identifying values in the form a fetched row
// holds them (whole numbers of either width alike, text without trailing blanks when
// those are trimmed on reading). Null when the row cannot be identified.
QString DataSet::rowIdentity(RowValues values)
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
            while (n > 0 && t.at(n - 1) == QLatin1Char(' ')) --n;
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
void DataSet::noteWritten(RowValues before, RowValues after)
{
    if (!m_query) return;  // the read has ended: nothing can come back
    if (before && !m_writtenWhileReading.isEmpty()) {
        const auto it = m_writtenWhileReading.find(rowIdentity(before));
        if (it != m_writtenWhileReading.end() && --*it <= 0) m_writtenWhileReading.erase(it);
    }
    if (after) {
        const QString id = rowIdentity(after);
        if (!id.isNull()) ++m_writtenWhileReading[id];
    }
}

// Called for each fetched row while written rows are remembered: a row the dataset
// already holds is taken back out of the store (it is the last one added) and true is
// returned.
bool DataSet::dropRereadRow(Row& row)
{
    const auto it = m_writtenWhileReading.find(rowIdentity(row.values));
    if (it == m_writtenWhileReading.end()) return false;
    if (--*it <= 0) m_writtenWhileReading.erase(it);
    std::vector<QVariant>& block = m_valueBlocks.back();
    block.resize(size_t(row.values.data() - block.data()));
    m_store.pop_back();
    return true;
}

bool DataSet::nextResultRow()
{
    if (m_memActive) return m_memNext++ < m_memRows.size();
    if (!m_stmt) return m_query->next();
    if (m_stmtOnRow) {
        m_stmtOnRow = false;
        return true;
    }
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    const QString message = QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(m_stmt)));
    finishFetch();
    raiseError(message);
    return false;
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
            while (n > 0 && s.at(n - 1) == QLatin1Char(' ')) --n;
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

// Appends the current result row to the block, one value per field (null for the
// calculated and lookup ones). On the embedded server the columns come straight from
// the statement, with the types the Qt driver gives (64-bit integers, doubles, text,
// byte arrays; a null of a text column a null text).
void DataSet::readResultRow(std::vector<QVariant>& block)
{
    const size_t nFields = m_fields.size();
    const int nColumns = m_resultColumns;
    sqlite3_stmt* st = m_stmt;
    for (size_t i = 0; i < nFields; ++i) {
        const int col = m_columnOf[i];
        if (col < 0 || col >= nColumns) {
            block.emplace_back();
            continue;
        }
        if (m_memActive) {
            const QVariantList& row = m_memRows[m_memNext - 1];
            block.push_back(fieldValue(i, col < row.size() ? QVariant(row[col]) : QVariant()));
            continue;
        }
        if (!st) {
            block.push_back(fieldValue(i, m_query->value(col)));
            continue;
        }
        const int want = m_expectedType[i];
        switch (sqlite3_column_type(st, col)) {
        case SQLITE_INTEGER: {
            const qlonglong v = sqlite3_column_int64(st, col);
            if (want == QMetaType::Bool) block.emplace_back(v != 0);
            else if (want == QMetaType::LongLong || want == QMetaType::Int || want == QMetaType::UnknownType)
                block.emplace_back(v);
            else block.push_back(fieldValue(i, QVariant(v)));
            break;
        }
        case SQLITE_FLOAT: {
            const double v = sqlite3_column_double(st, col);
            if (want == QMetaType::Double || want == QMetaType::UnknownType) block.emplace_back(v);
            else block.push_back(fieldValue(i, QVariant(v)));
            break;
        }
        case SQLITE_NULL:
            if (want == QMetaType::QString || want == QMetaType::UnknownType)
                block.emplace_back(QMetaType::fromType<QString>());
            else block.emplace_back();
            break;
        case SQLITE_BLOB:
            block.push_back(fieldValue(i, QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(st, col)),
                                                              sqlite3_column_bytes(st, col)))));
            break;
        default: {
            const char* text = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
            int n = sqlite3_column_bytes(st, col);
            if (m_trimVarChar)
                while (n > 0 && text[n - 1] == ' ') --n;
            QString s = QString::fromUtf8(text, n);
            if (want == QMetaType::QString || want == QMetaType::UnknownType) block.emplace_back(std::move(s));
            else block.push_back(fieldValue(i, QVariant(std::move(s))));
        }
        }
    }
}

bool DataSet::canFetchMore() const { return m_query != nullptr; }

int DataSet::fetchMore(int count)
{
    if (!active() || !m_query) return 0;
    return fetchRows(count > 0 ? count : m_pageSize, true);
}

void DataSet::fetchAll()
{
    while (m_query) fetchRows(1 << 20, true);
}

int DataSet::fetchRows(int count, bool notify)
{
    // rows given in memory are all taken at once: nothing stays behind to fetch
    if (m_memActive) count = std::numeric_limits<int>::max();
    else if (!m_query) return 0;
    // the connection may have been closed since the last page (the driver then has
    // finalized the statement): the rows end there, as with the driver's own reads
    if (m_stmt && sqliteStatement(*m_query) != m_stmt) finishFetch();
    if (!m_query && !m_memActive) return 0;
    const bool hasExtras = m_hasCalc;
    std::vector<Row*> added, fresh;
    fresh.reserve(size_t(qMin(count, 4096)));
    int read = 0;
    while (read < count) {
        if (!nextResultRow()) {
            finishFetch();
            break;
        }
        Row& row = newRow(true);
        if (!m_writtenWhileReading.isEmpty() && dropRereadRow(row)) continue;
        ++read;
        if (hasExtras) computeCalc(row.values);
        fresh.push_back(&row);
        if (m_filterActive && acceptRow(row.values)) added.push_back(&row);
        // a handler above may have closed the connection under the statement
        if ((hasExtras || m_filterActive) && m_stmt && sqliteStatement(*m_query) != m_stmt) finishFetch();
        if (!m_query && !m_memActive) break;
    }
    const bool emitIt = notify && !quiet();
    if (!m_filterActive) added = fresh;
    auto& target = m_filterActive ? m_view : m_order;
    const int first = int(target.size());
    if (emitIt && !added.empty()) emit rowsAboutToBeInserted(first, first + int(added.size()) - 1);
    if (m_filterActive) m_order.insert(m_order.end(), fresh.begin(), fresh.end());
    target.insert(target.end(), added.begin(), added.end());
    if (emitIt && !added.empty()) emit rowsInserted(first, first + int(added.size()) - 1);
    return int(added.size());
}

int DataSet::rowCount() const { return active() ? int(view().size()) : 0; }

std::vector<QVariant>& DataSet::valueBlock()
{
    constexpr size_t kRowsPerBlock = 256;
    const size_t n = qMax<size_t>(m_fields.size(), 1);
    if (m_valueBlocks.empty() || m_valueBlocks.back().capacity() - m_valueBlocks.back().size() < n) {
        m_valueBlocks.emplace_back();
        m_valueBlocks.back().reserve(n * kRowsPerBlock);
    }
    return m_valueBlocks.back();
}

DataSet::Row& DataSet::newRow(bool fetched)
{
    std::vector<QVariant>& block = valueBlock();
    const size_t start = block.size();
    if (fetched) {
        try {
            readResultRow(block);
        } catch (...) {
            block.resize(start);  // never past the reserved room: the values must not move
            throw;
        }
    } else {
        block.resize(start + m_fields.size());
    }
    if (block.size() == start) block.emplace_back();  // a row without fields still has a place
    Row& row = m_store.emplace_back();
    row.id = m_nextId++;
    row.values = RowValues(block.data() + start, qsizetype(m_fields.size()));
    return row;
}

DataSet::RowValues DataSet::rowValues(int row) const
{
    const auto& v = view();
    if (row < 0 || row >= int(v.size())) return {};
    if (row == m_current && (m_state == DataSetState::Edit || m_state == DataSetState::Insert))
        return RowValues::reading(m_editValues);
    return v[size_t(row)]->values;
}

QVariant DataSet::value(int row, int fieldIndex) const
{
    const RowValues values = rowValues(row);
    if (!values || fieldIndex < 0 || fieldIndex >= fieldCount()) return {};
    const Field* f = field(fieldIndex);
    if (f->kind() == FieldKind::Lookup) return lookupValue(f, values);
    return values.at(fieldIndex);
}

QString DataSet::displayText(int row, const Field* f) const
{
    const RowValues values = rowValues(row);
    if (!values) return {};
    auto* self = const_cast<DataSet*>(this);
    const RowValues saved = self->m_context;
    self->m_context = values;
    QString text;
    try {
        text = f->displayText();
    } catch (...) {
        self->m_context = saved;
        throw;
    }
    self->m_context = saved;
    return text;
}

// --- field values -------------------------------------------------------------------------------

QVariant DataSet::readValue(const Field* f) const
{
    RowValues values = m_context;
    if (!values) {
        if (m_state == DataSetState::Edit || m_state == DataSetState::Insert) values = RowValues::reading(m_editValues);
        else if (m_current >= 0 && m_current < int(view().size())) values = view()[size_t(m_current)]->values;
    }
    if (!values || f->index() >= values.size()) return {};
    if (f->kind() == FieldKind::Lookup) return lookupValue(f, values);
    return values.at(f->index());
}

QVariant DataSet::lookupValue(const Field* f, RowValues values) const
{
    DataSet* other = f->lookupDataSet();
    if (!other || !other->active()) return {};
    const QStringList keys = splitNames(f->keyFields());
    QVariantList keyValues;
    for (const QString& k : keys) {
        const Field* kf = findField(k);
        if (!kf) return {};
        keyValues << values.at(kf->index());
    }
    return other->lookup(f->lookupKeyFields(),
                         keyValues.size() == 1 ? keyValues.first() : QVariant(keyValues), f->lookupResultField());
}

void DataSet::writeValue(Field* f, const QVariant& v)
{
    if (m_context && m_contextWritable) {
        if (f->kind() == FieldKind::Data) raiseError(QStringLiteral("Field '%1' cannot be modified").arg(f->fieldName()));
        m_context[f->index()] = f->coerce(v);
        return;
    }
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        raiseError(QStringLiteral("Dataset not in edit or insert mode"));
    if (f->readOnly() || f->kind() != FieldKind::Data)
        raiseError(QStringLiteral("Field '%1' cannot be modified").arg(f->fieldName()));
    const QVariant old = m_editValues[f->index()];
    m_editValues[f->index()] = f->coerce(v);
    if (f->onValidate) {
        try {
            f->onValidate(f);
        } catch (...) {
            m_editValues[f->index()] = old;
            throw;
        }
    }
    m_modified = true;
    if (m_hasCalc) computeCalc(m_editValues);
    if (f->onChange) f->onChange(f);
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert) {
        if (!quiet()) {
            emit fieldChanged(f);
            emit rowChanged(m_current);
        }
    }
}

void DataSet::computeCalc(RowValues values)
{
    const DataSetHandler& h = m_events[size_t(DataSetEvent::OnCalcFields)];
    if (!h) return;
    for (const auto& f : m_fields)
        if (f->kind() == FieldKind::Calculated) values[f->index()] = QVariant();
    const RowValues saved = m_context;
    const bool savedWritable = m_contextWritable;
    const DataSetState savedState = m_state;
    m_context = values;
    m_contextWritable = true;
    m_state = DataSetState::CalcFields;
    try {
        h(this);
    } catch (...) {
        m_state = savedState;
        m_context = saved;
        m_contextWritable = savedWritable;
        throw;
    }
    m_state = savedState;
    m_context = saved;
    m_contextWritable = savedWritable;
}

// --- navigation -------------------------------------------------------------------------------

bool DataSet::isEmpty() const { return !active() || view().empty(); }

void DataSet::moveTo(int row)
{
    checkActive();
    checkBrowseMode();
    fire(DataSetEvent::BeforeScroll);
    const bool moved = row != m_current;
    m_current = row;
    static const QMetaMethod moveSignal = QMetaMethod::fromSignal(&DataSet::currentRowChanged);
    if (moved && isSignalConnected(moveSignal) && !quiet()) emit currentRowChanged(m_current);
    fire(DataSetEvent::AfterScroll);
}

void DataSet::first()
{
    checkActive();
    moveTo(view().empty() ? -1 : 0);
    m_bof = true;
    m_eof = view().empty();
}

void DataSet::last()
{
    checkActive();
    checkBrowseMode();
    fetchAll();
    moveTo(int(view().size()) - 1);
    m_eof = true;
    m_bof = view().empty();
}

void DataSet::next()
{
    checkActive();
    checkBrowseMode();
    if (m_current + 1 >= int(view().size()) && m_query) fetchRows(m_pageSize, true);
    if (m_current + 1 >= int(view().size())) {
        m_eof = true;
        return;
    }
    moveTo(m_current + 1);
    m_bof = false;
    m_eof = false;
}

void DataSet::prior()
{
    checkActive();
    checkBrowseMode();
    if (m_current <= 0) {
        m_bof = true;
        return;
    }
    moveTo(m_current - 1);
    m_bof = false;
    m_eof = false;
}

int DataSet::moveBy(int distance)
{
    int moved = 0;
    while (distance > 0 && !eof()) {
        const int before = m_current;
        next();
        if (m_current != before) ++moved, --distance;
        else break;
    }
    while (distance < 0 && !bof()) {
        const int before = m_current;
        prior();
        if (m_current != before) --moved, ++distance;
        else break;
    }
    return moved;
}

void DataSet::setRecNo(int recNo) { setCurrentRow(recNo - 1); }

void DataSet::setCurrentRow(int row)
{
    checkActive();
    while (row >= int(view().size()) && m_query) fetchRows(m_pageSize, true);
    if (row < 0 || row >= int(view().size())) return;
    if (row == m_current) return;
    moveTo(row);
    m_bof = false;
    m_eof = false;
}

int DataSet::recordCount()
{
    if (!active()) return 0;
    fetchAll();
    return int(view().size());
}

int DataSet::findRow(const QStringList& names, const QVariantList& values, LocateOptions options)
{
    QList<const Field*> fs;
    for (const QString& n : names) fs << fieldByName(n);
    if (values.size() != fs.size()) raiseError(QStringLiteral("Wrong number of values"));
    const bool ci = options & LocateCaseInsensitive;
    const bool partial = options & LocatePartialKey;
    int row = 0;
    for (;;) {
        for (; row < int(view().size()); ++row) {
            const RowValues vals = rowValues(row);
            bool ok = true;
            for (int i = 0; ok && i < fs.size(); ++i) {
                const QVariant have = fs[i]->kind() == FieldKind::Lookup ? lookupValue(fs[i], vals)
                                                                          : vals.at(fs[i]->index());
                ok = matches(fs[i], have, values[i], ci, partial);
            }
            if (ok) return row;
        }
        if (!m_query) return -1;
        fetchRows(m_pageSize * 4, true);
    }
}

bool DataSet::locate(const QString& fieldNames, const QVariant& values, LocateOptions options)
{
    checkActive();
    checkBrowseMode();
    const QStringList names = splitNames(fieldNames);
    const QVariantList list = names.size() > 1 ? values.toList() : QVariantList{values};
    const int row = findRow(names, list, options);
    if (row < 0) return false;
    moveTo(row);
    m_bof = false;
    m_eof = false;
    return true;
}

QVariant DataSet::lookup(const QString& keyFields, const QVariant& keyValues, const QString& resultFields)
{
    if (!active()) return {};
    const QStringList names = splitNames(keyFields);
    const QVariantList list = names.size() > 1 ? keyValues.toList() : QVariantList{keyValues};
    const int row = findRow(names, list, 0);
    if (row < 0) return {};
    const QStringList results = splitNames(resultFields);
    if (results.size() == 1) return value(row, fieldByName(results.first()));
    QVariantList out;
    for (const QString& r : results) out << value(row, fieldByName(r));
    return out;
}

Bookmark DataSet::bookmark() const
{
    if (!active() || m_current < 0) return 0;
    return view()[size_t(m_current)]->id;
}

bool DataSet::bookmarkValid(Bookmark b) const
{
    if (!active() || b == 0) return false;
    for (const Row* r : view())
        if (r->id == b) return true;
    return false;
}

void DataSet::gotoBookmark(Bookmark b)
{
    checkActive();
    const auto& v = view();
    for (size_t i = 0; i < v.size(); ++i) {
        if (v[i]->id == b) {
            moveTo(int(i));
            m_bof = m_eof = false;
            return;
        }
    }
    raiseError(QStringLiteral("Record not found"));
}

// --- editing ------------------------------------------------------------------------------------

void DataSet::updateRecord()
{
    if (!quiet()) emit updateRecordRequested();
}

void DataSet::checkBrowseMode()
{
    checkActive();
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert) return;
    updateRecord();
    if (m_modified) post();
    else cancel();
}

void DataSet::append() { doInsert(true); }
void DataSet::insert() { doInsert(false); }

void DataSet::doInsert(bool append)
{
    checkCanModify();
    checkBrowseMode();
    fire(DataSetEvent::BeforeInsert);
    fire(DataSetEvent::BeforeScroll);
    m_beforeInsertRow = m_current;
    Row& row = newRow();
    for (const auto& f : m_fields)
        if (f->kind() == FieldKind::Data && !f->defaultValue().isNull())
            row.values[f->index()] = f->coerce(f->defaultValue());
    auto& v = m_filterActive ? m_view : m_order;
    const int pos = append || m_current < 0 ? int(v.size()) : m_current;
    // keep the unfiltered order in step with the shown one
    if (m_filterActive) {
        auto it = pos < int(m_view.size()) ? std::find(m_order.begin(), m_order.end(), m_view[size_t(pos)]) : m_order.end();
        m_order.insert(it, &row);
    }
    const bool notify = !quiet();
    if (notify) emit rowsAboutToBeInserted(pos, pos);
    v.insert(v.begin() + pos, &row);
    m_current = pos;
    m_editValues = row.values.toVector();
    m_oldValues = QVector<QVariant>(row.values.size());
    m_modified = false;
    m_state = DataSetState::Insert;
    m_eof = m_bof = false;
    if (notify) {
        emit rowsInserted(pos, pos);
        emit stateChanged(m_state);
        emit currentRowChanged(m_current);
    }
    try {
        if (m_hasCalc) computeCalc(m_editValues);
        fire(DataSetEvent::OnNewRecord);
    } catch (...) {
        cancel();
        throw;
    }
    fire(DataSetEvent::AfterInsert);
    fire(DataSetEvent::AfterScroll);
}

void DataSet::edit()
{
    checkActive();
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert) return;
    if (view().empty()) {
        insert();
        return;
    }
    checkCanModify();
    recordLockAcquire();
    try {
        fire(DataSetEvent::BeforeEdit);
        QVector<QVariant> values = view()[size_t(m_current)]->values.toVector();
        if (m_refreshBeforeEdit) {
            reReadCurrent(values, true);
            view()[size_t(m_current)]->values.assign(values);
        }
        m_editValues = values;
        m_oldValues = values;
        m_modified = false;
        setState(DataSetState::Edit);
    } catch (...) {
        recordLockRelease();
        throw;
    }
    if (!quiet()) {
        emit rowChanged(m_current);
        emit recordChanged();
    }
    fire(DataSetEvent::AfterEdit);
}

void DataSet::post()
{
    checkActive();
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        raiseError(QStringLiteral("Dataset not in edit or insert mode"));
    updateRecord();
    fire(DataSetEvent::BeforePost);
    for (const auto& f : m_fields)
        if (f->kind() == FieldKind::Data && f->required() && m_editValues[f->index()].isNull())
            raiseError(QStringLiteral("Field '%1' must have a value").arg(f->displayLabel()));
    const bool inserting = m_state == DataSetState::Insert;
    if (inserting) writeInsert();
    else if (m_modified) writeUpdate();
    if (inserting || m_modified)
        noteWritten(inserting ? RowValues() : RowValues::reading(m_oldValues),
                    RowValues::reading(m_editValues));
    view()[size_t(m_current)]->values.assign(m_editValues);
    m_editValues.clear();
    m_oldValues.clear();
    m_modified = false;
    setState(DataSetState::Browse);
    if (!quiet()) {
        emit rowChanged(m_current);
        emit recordChanged();
    }
    if (!inserting) recordLockRelease();
    fire(DataSetEvent::AfterPost);
}

void DataSet::removeViewRow(int row)
{
    Row* r = view()[size_t(row)];
    const bool notify = !quiet();
    if (notify) emit rowsAboutToBeRemoved(row, row);
    if (m_filterActive) m_view.erase(m_view.begin() + row);
    m_order.erase(std::find(m_order.begin(), m_order.end(), r));
    if (notify) emit rowsRemoved(row, row);
}

void DataSet::cancel()
{
    checkActive();
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert) return;
    fire(DataSetEvent::BeforeCancel);
    const bool wasEdit = m_state == DataSetState::Edit;
    m_editValues.clear();
    m_oldValues.clear();
    m_modified = false;
    if (!wasEdit) {
        const int row = m_current;
        m_state = DataSetState::Browse;
        removeViewRow(row);
        int back = m_beforeInsertRow;
        m_current = qMin(back < 0 ? 0 : back, int(view().size()) - 1);
        if (!quiet()) {
            emit stateChanged(m_state);
            emit currentRowChanged(m_current);
        }
    } else {
        setState(DataSetState::Browse);
        if (!quiet()) {
            emit rowChanged(m_current);
            emit recordChanged();
        }
        recordLockRelease();
    }
    m_bof = m_current <= 0;
    m_eof = view().empty();
    fire(DataSetEvent::AfterCancel);
}

void DataSet::deleteRecord()
{
    checkActive();
    if (m_state == DataSetState::Insert) {
        cancel();
        return;
    }
    if (view().empty()) raiseError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    checkCanModify();
    // Leaving the edit first releases its lock, so the delete takes its own.
    if (m_state == DataSetState::Edit) cancel();
    recordLockAcquire();
    try {
        fire(DataSetEvent::BeforeDelete);
        writeDelete();
        noteWritten(rowValues(m_current), {});
        removeViewRow(m_current);
    } catch (...) {
        recordLockRelease();
        throw;
    }
    recordLockRelease();
    if (m_current >= int(view().size()) && m_query) fetchRows(m_pageSize, true);
    m_current = qMin(m_current, int(view().size()) - 1);
    m_eof = view().empty();
    m_bof = m_current <= 0;
    if (!quiet()) emit currentRowChanged(m_current);
    fire(DataSetEvent::AfterDelete);
    fire(DataSetEvent::AfterScroll);
}

// --- transactions ------------------------------------------------------------------------------------

void DataSet::startTransaction()
{
    if (!m_connection) raiseError(QStringLiteral("No connection assigned"));
    m_connection->startTransaction();
}

void DataSet::commit()
{
    if (!m_connection) raiseError(QStringLiteral("No connection assigned"));
    m_connection->commit();
}

void DataSet::rollback()
{
    if (!m_connection) raiseError(QStringLiteral("No connection assigned"));
    m_connection->rollback();
}

// --- controls ------------------------------------------------------------------------------------------

void DataSet::disableControls() { ++m_disableCount; }

void DataSet::enableControls()
{
    if (m_disableCount == 0) return;
    if (--m_disableCount > 0 || !m_pendingNotify) return;
    m_pendingNotify = false;
    emit aboutToReset();
    emit reset();
    emit stateChanged(m_state);
    emit currentRowChanged(m_current);
}

// --- filters --------------------------------------------------------------------------------------------

bool DataSet::acceptRow(RowValues values)
{
    for (const FilterCondition& c : std::as_const(m_filter)) {
        const Field* f = fieldByName(c.fieldName);
        const QVariant have = f->kind() == FieldKind::Lookup ? lookupValue(f, values) : values.at(f->index());
        bool ok = false;
        switch (c.op) {
        case FilterCondition::IsNull: ok = have.isNull(); break;
        case FilterCondition::NotNull: ok = !have.isNull(); break;
        case FilterCondition::Equal: ok = matches(f, have, c.value, c.caseInsensitive, c.partial); break;
        case FilterCondition::NotEqual: ok = !matches(f, have, c.value, c.caseInsensitive, c.partial); break;
        default: {
            if (have.isNull() || c.value.isNull()) break;
            const int cmp = compareValues(have, f->coerce(c.value), c.caseInsensitive);
            ok = (c.op == FilterCondition::Less && cmp < 0) || (c.op == FilterCondition::LessOrEqual && cmp <= 0) ||
                 (c.op == FilterCondition::Greater && cmp > 0) || (c.op == FilterCondition::GreaterOrEqual && cmp >= 0);
        }
        }
        if (!ok) return false;
    }
    if (onFilterRecord) {
        const RowValues saved = m_context;
        m_context = values;
        bool ok = false;
        try {
            ok = onFilterRecord(this);
        } catch (...) {
            m_context = saved;
            throw;
        }
        m_context = saved;
        return ok;
    }
    return true;
}

void DataSet::rebuildView()
{
    if (!active()) return;
    checkBrowseMode();
    for (const FilterCondition& c : std::as_const(m_filter)) fieldByName(c.fieldName);  // unknown names raise
    Row* current = m_current >= 0 ? view()[size_t(m_current)] : nullptr;
    const bool notify = !quiet();
    if (notify) emit aboutToReset();
    m_filterActive = m_filtered && (!m_filter.isEmpty() || onFilterRecord);
    m_view.clear();
    if (m_filterActive)
        for (Row* r : m_order)
            if (acceptRow(r->values)) m_view.push_back(r);
    // a filter that hides everything fetched so far reads on until it shows a page
    while (m_filterActive && int(m_view.size()) < m_pageSize && m_query) fetchRows(m_pageSize, false);
    const auto& v = view();
    auto it = std::find(v.begin(), v.end(), current);
    m_current = it != v.end() ? int(it - v.begin()) : (v.empty() ? -1 : 0);
    m_bof = m_current <= 0;
    m_eof = v.empty();
    if (notify) {
        emit reset();
        emit currentRowChanged(m_current);
    }
}

void DataSet::setFilter(const QList<FilterCondition>& conditions)
{
    m_filter = conditions;
    if (m_filtered) rebuildView();
}

void DataSet::setFiltered(bool on)
{
    if (m_filtered == on) return;
    m_filtered = on;
    rebuildView();
}

// --- master/detail ---------------------------------------------------------------------------------------

DataSource* DataSet::masterSource() const { return m_masterSource.data(); }

void DataSet::setMasterSource(DataSource* source)
{
    if (m_masterSource == source) return;
    if (source && source->dataSet() == this) raiseError(QStringLiteral("Circular datalinks are not allowed"));
    m_masterSource = source;
    connectMaster();
    if (active()) masterChanged();
}

void DataSet::setMasterFields(const QString& fields)
{
    m_masterFields = fields;
    m_appliedMaster.clear();
    if (active()) masterChanged();
}

void DataSet::setDetailFields(const QString& fields)
{
    m_detailFields = fields;
    m_appliedMaster.clear();
    if (active()) masterChanged();
}

void DataSet::connectMaster()
{
    for (const auto& c : m_masterConnections) QObject::disconnect(c);
    m_masterConnections.clear();
    if (!m_masterSource) return;
    m_masterConnections << connect(m_masterSource, &DataSource::dataChanged, this, [this](Field* f) {
        if (f && !splitNames(m_masterFields).contains(f->fieldName(), Qt::CaseInsensitive)) return;
        masterChanged();
    });
    m_masterConnections << connect(m_masterSource, &DataSource::stateChanged, this, [this](DataSetState) {
        masterChanged();
    });
    m_masterConnections << connect(m_masterSource, &DataSource::dataSetChanged, this, [this]() { masterChanged(); });
}

QVariantList DataSet::masterValues() const
{
    QVariantList out;
    DataSet* master = m_masterSource ? m_masterSource->dataSet() : nullptr;
    for (const QString& name : splitNames(m_masterFields)) {
        if (!master || !master->active() || master->isEmpty()) {
            out << QVariant();
            continue;
        }
        out << master->fieldByName(name)->value();
    }
    return out;
}

void DataSet::masterChanged()
{
    if (!active() || !m_masterSource || m_masterFields.isEmpty()) return;
    const QVariantList values = masterValues();
    if (!m_appliedMaster.isEmpty() && values.size() == m_appliedMaster.size()) {
        bool same = true;
        for (int i = 0; same && i < values.size(); ++i) same = sameValue(values[i], m_appliedMaster[i]);
        if (same) return;
    }
    checkBrowseMode();
    const bool notify = rerunOpen();
    if (notify) {
        emit reset();
        emit currentRowChanged(m_current);
    }
    fire(DataSetEvent::AfterScroll);
}

void DataSet::applyMasterValues(const QStringList& detailNames, const QVariantList& values)
{
    for (int i = 0; i < detailNames.size() && i < values.size(); ++i)
        if (Param* p = findParam(detailNames[i])) p->value = values[i];
}

// --- events by name -------------------------------------------------------------------------------------

int DataSet::bindEvents(QObject* module)
{
    if (!module || objectName().isEmpty()) return 0;
    const QMetaObject* mo = module->metaObject();
    QPointer<QObject> target(module);
    int bound = 0;
    auto find = [mo](const QString& signature) {
        return mo->indexOfMethod(QMetaObject::normalizedSignature(signature.toLatin1().constData()).constData());
    };
    for (int e = 0; e < int(DataSetEvent::Count); ++e) {
        const int idx = find(objectName() + dataSetEventName(DataSetEvent(e)) + QStringLiteral("(DataSet*)"));
        if (idx < 0) continue;
        const QMetaMethod m = mo->method(idx);
        m_events[size_t(e)] = [target, m](DataSet* ds) {
            if (target) m.invoke(target.data(), Qt::DirectConnection, Q_ARG(DataSet*, ds));
        };
        ++bound;
    }
    for (const auto& f : m_fields) {
        const QString base = objectName() + f->fieldName();
        // "<dataset><FIELD>Change(Field*)" and "...Validate(Field*)" take the field alone.
        auto bindFieldHandler = [&](const QString& suffix, Field::Handler& handler) {
            const int at = find(base + suffix);
            if (at < 0) return;
            const QMetaMethod m = mo->method(at);
            handler = [target, m](Field* fld) {
                if (target) m.invoke(target.data(), Qt::DirectConnection, Q_ARG(Field*, fld));
            };
            ++bound;
        };
        bindFieldHandler(QStringLiteral("Change(Field*)"), f->onChange);
        bindFieldHandler(QStringLiteral("Validate(Field*)"), f->onValidate);
        int idx = find(base + QStringLiteral("GetText(Field*,bool)"));
        if (idx >= 0) {
            const QMetaMethod m = mo->method(idx);
            f->onGetText = [target, m](Field* fld, QString& text, bool display) {
                if (!target) return;
                QString result;
                m.invoke(target.data(), Qt::DirectConnection, Q_RETURN_ARG(QString, result), Q_ARG(Field*, fld),
                         Q_ARG(bool, display));
                text = result;
            };
            ++bound;
        }
    }
    return bound;
}
