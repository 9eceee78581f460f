/*
 * Implements an in-memory dataset over a SQL connection. Its statement, with named parameters and
 * macros, is expanded, run, and its rows fetched page by page into a row store. m_order lists the
 * store rows in order, and doInsert uses m_view in its place while a filter is active. A cursor
 * (m_current, m_bof, m_eof) moves over the shown rows. Edit and insert work on a copy of the
 * current row (m_editValues): post writes it back and cancel drops it. Fields are either declared
 * before opening or built from the result's columns, with calculated and lookup fields placed
 * after the data fields. Views learn of changes through Qt signals; disableControls holds them
 * back and enableControls replays them as one reset. The event handlers fire either way.
 */
#include "platform/DataSet.h"

#include "platform/DataSetInternal.h"
#include "platform/DataSource.h"
#include "platform/DsSqlText.h"
#include "platform/SqlConnection.h"
#include "platform/UnitOfWork.h"

#include <QMetaMethod>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>
#include <limits>
#include <sqlite3.h>

void Abort()
{
    throw EAbort();
}

QString dataSetEventName(DataSetEvent e)
{
    static const char* const names[] = {"BeforeOpen",    "AfterOpen",    "BeforeClose",  "AfterClose",
                                        "BeforeInsert",  "AfterInsert",  "BeforeEdit",   "AfterEdit",
                                        "BeforePost",    "AfterPost",    "BeforeCancel", "AfterCancel",
                                        "BeforeDelete",  "AfterDelete",  "BeforeScroll", "AfterScroll",
                                        "BeforeRefresh", "AfterRefresh", "NewRecord",    "CalcFields"};
    // Checked at compile time: adding a DataSetEvent without a name here fails the build.
    static_assert(sizeof(names) / sizeof(names[0]) == size_t(DataSetEvent::Count));
    // Looked up by enum value, so the names must follow the order of the enum.
    return QString::fromLatin1(names[int(e)]);
}

using namespace DataSetInternal;

namespace {

// Maps a declared column type to a field type and sets size from the first number in parentheses.
// For example, "VARCHAR(40)" gives String with size 40, "DECIMAL(10,2)" gives Float with size 10,
// and "NVARCHAR(MAX)" gives Memo with size 0. The tests run in order, so BIGINT and SMALLINT are
// caught before the plain INT test.
FieldType typeFromDecl(const QString& declared, int& size)
{
    const QString d = declared.toUpper();
    size = 0;
    const int open = d.indexOf(QLatin1Char('('));
    if (open >= 0)
        size =
            d.mid(open + 1, d.indexOf(QLatin1Char(')')) - open - 1).section(QLatin1Char(','), 0, 0).toInt();
    if (d.contains(QLatin1String("BIGINT"))) return FieldType::LargeInt;
    if (d.contains(QLatin1String("SMALLINT")) || d.contains(QLatin1String("TINYINT")))
        return FieldType::SmallInt;
    if (d.contains(QLatin1String("INT"))) return FieldType::Integer;
    if (d.contains(QLatin1String("BIT")) || d.contains(QLatin1String("BOOL"))) return FieldType::Boolean;
    // Checked before the CHAR/TEXT test, so a bare TEXT, NTEXT, a CLOB or any MAX width becomes
    // Memo with no size, while a sized CHAR stays String.
    if (d.contains(QLatin1String("MAX")) || d == QLatin1String("TEXT") || d == QLatin1String("NTEXT") ||
        d.contains(QLatin1String("CLOB")))
        return size = 0, FieldType::Memo;
    if (d.contains(QLatin1String("CHAR")) || d.contains(QLatin1String("TEXT"))) return FieldType::String;
    if (d.contains(QLatin1String("MONEY"))) return FieldType::Currency;
    if (d.contains(QLatin1String("REAL")) || d.contains(QLatin1String("FLOA")) ||
        d.contains(QLatin1String("DOUB")) || d.contains(QLatin1String("NUMERIC")) ||
        d.contains(QLatin1String("DECIMAL")))
        return FieldType::Float;
    if (d.contains(QLatin1String("DATETIME")) || d.contains(QLatin1String("TIMESTAMP")))
        return FieldType::DateTime;
    if (d == QLatin1String("DATE")) return FieldType::Date;
    if (d == QLatin1String("TIME")) return FieldType::Time;
    if (d.contains(QLatin1String("BLOB")) || d.contains(QLatin1String("BINARY")) ||
        d.contains(QLatin1String("IMAGE")))
        return FieldType::Blob;
    return FieldType::Unknown;
}

// Used only when the declared type is missing or not recognised; any Qt type not listed here
// becomes String.
FieldType typeFromMeta(int id)
{
    switch (id) {
    case QMetaType::Bool:
        return FieldType::Boolean;
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::UChar:
        return FieldType::SmallInt;
    case QMetaType::Int:
    case QMetaType::UInt:
        return FieldType::Integer;
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return FieldType::LargeInt;
    case QMetaType::Double:
    case QMetaType::Float:
        return FieldType::Float;
    case QMetaType::QDate:
        return FieldType::Date;
    case QMetaType::QTime:
        return FieldType::Time;
    case QMetaType::QDateTime:
        return FieldType::DateTime;
    case QMetaType::QByteArray:
        return FieldType::Blob;
    default:
        return FieldType::String;
    }
}

// The Qt type that values of each field type are expected to carry; Unknown has no expected type.
int metaIdOf(FieldType t)
{
    switch (t) {
    case FieldType::String:
    case FieldType::Memo:
        return QMetaType::QString;
    case FieldType::Integer:
    case FieldType::SmallInt:
        return QMetaType::Int;
    case FieldType::LargeInt:
    case FieldType::AutoInc:
        return QMetaType::LongLong;
    case FieldType::Boolean:
        return QMetaType::Bool;
    case FieldType::Float:
    case FieldType::Currency:
        return QMetaType::Double;
    case FieldType::Date:
        return QMetaType::QDate;
    case FieldType::Time:
        return QMetaType::QTime;
    case FieldType::DateTime:
        return QMetaType::QDateTime;
    case FieldType::Blob:
        return QMetaType::QByteArray;
    case FieldType::Unknown:
        break;
    }
    return QMetaType::UnknownType;
}

} // namespace

DataSet::DataSet(QObject* owner) : QObject(owner)
{
}

DataSet::~DataSet()
{
    // Cut first, so a master that changes during teardown cannot reach a half-destroyed detail.
    for (const auto& c : m_masterConnections)
        QObject::disconnect(c);
    // Destruction closes without events: the handlers' module may be going away too.
    finishFetch();
    // A lock still held from an edit or delete is given back before the lock object goes away.
    recordLockRelease();
}

void DataSet::setRecordLock(std::unique_ptr<DataSetRecordLock> lock)
{
    // Anything held under the old lock object is released before that object is replaced and
    // destroyed.
    recordLockRelease();
    m_recordLock = std::move(lock);
}

void DataSet::recordLockAcquire()
{
    // With no lock object set, acquiring and releasing do nothing.
    if (m_recordLock) m_recordLock->acquire(*this);
}

void DataSet::recordLockRelease() noexcept
{
    if (m_recordLock) m_recordLock->release(*this);
}

size_t DataSet::rowBytes() const
{
    // An estimate: the store's own byte count plus the reserved capacity of the two row-index
    // vectors.
    return m_store.bytesUsed() + (m_order.capacity() + m_view.capacity()) * sizeof(int);
}

void DataSet::raiseError(const QString& message) const
{
    // The dataset's object name is put in front when it has one, for example "tblCFGMedInteract:
    // Field 'X' not found".
    throw EDatabaseError(objectName().isEmpty() ? message : objectName() + QStringLiteral(": ") + message);
}

// --- connection and statement ----------------------------------------------------------

void DataSet::setConnection(SqlConnection* connection)
{
    // Setting the same connection again neither closes the dataset nor drops the cached table
    // info.
    if (m_connection == connection) return;
    // Closing first ensures no rows that were read over the old connection are still held.
    close();
    m_connection = connection;
    m_tableInfo = {};
    m_pagedSql.clear();
}

void DataSet::setSql(const QString& sql)
{
    close();
    m_sql = sql;
    m_tableInfo = {};
    QList<Param> params;
    // Parameters are rebuilt from the new text. A name that was already there (ignoring case)
    // keeps its value and type; names no longer in the text are dropped.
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
        // A macro named twice in the text gets a single entry; an old fragment under the same name
        // (ignoring case) is carried over.
        for (const auto& d : std::as_const(macros))
            known = known || d.name.compare(m.name, Qt::CaseInsensitive) == 0;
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
    // raiseError throws, so the dereference below is reached only when the parameter exists.
    if (!p) raiseError(QStringLiteral("Parameter '%1' not found").arg(name));
    return *p;
}

void DataSet::setMacro(const QString& name, const QString& fragment)
{
    for (MacroDef& m : m_macros) {
        if (m.name.compare(name, Qt::CaseInsensitive) == 0) {
            // Only a fragment that actually changes closes the dataset; setting the same one again
            // keeps it open.
            if (m.fragment != fragment) {
                close();
                m.fragment = fragment;
            }
            return;
        }
    }
    // Unknown macro names are refused rather than added, because the macro list always comes from
    // the statement text.
    raiseError(QStringLiteral("Macro '%1' not found").arg(name));
}

QString DataSet::macro(const QString& name) const
{
    for (const MacroDef& m : m_macros)
        if (m.name.compare(name, Qt::CaseInsensitive) == 0) return m.fragment;
    // An unknown name expands to empty text, and so does a macro with no fragment yet.
    return {};
}

QString DataSet::orderBy() const
{
    return DsSqlText::orderBy(m_sql);
}

void DataSet::setOrderBy(const QString& order)
{
    const QString sql = DsSqlText::withOrderBy(m_sql, order);
    // setSql is called only when the text really changes, because it closes the dataset.
    if (sql != m_sql) setSql(sql);
}

QString DataSet::statementText() const
{
    QString sql = m_sql;
    const auto marks = DsSqlText::macros(sql);
    // Marks are replaced from last to first, so positions earlier in the text are still valid
    // after a replacement changes its length.
    for (auto it = marks.crbegin(); it != marks.crend(); ++it)
        sql.replace(it->pos, it->length, macro(it->name));
    return sql;
}

QString DataSet::expandedStatement(QVariantList& values) const
{
    QStringList names;
    // Named parameters become positional ones, and values collects one value per name in the order
    // positional reports.
    const QString sql = DsSqlText::positional(statementText(), names);
    values.clear();
    for (const QString& n : names) {
        const Param* p = const_cast<DataSet*>(this)->findParam(n);
        if (!p) raiseError(QStringLiteral("Parameter '%1' not found").arg(n));
        // A parameter with no data type is passed on exactly as set; otherwise its value is
        // converted to that type first.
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

// --- fields -----------------------------------------------------------------------------------

Field* DataSet::addField(const QString& name, FieldType type, int size, FieldKind kind)
{
    // The field list can change only while the dataset is closed.
    if (active()) raiseError(QStringLiteral("Cannot add field '%1' to an open dataset").arg(name));
    if (findField(name)) raiseError(QStringLiteral("Duplicate field name '%1'").arg(name));
    if (!m_declaredFields) {
        m_fields.clear();
        m_fieldIndex.clear();
    }
    // Only data fields mark the list as declared; calculated or lookup fields alone still let open
    // build the data fields from the result.
    if (kind == FieldKind::Data) m_declaredFields = true;
    m_pagedSql.clear();
    auto f = std::make_unique<Field>(this, name, type, size, kind);
    f->m_index = int(m_fields.size());
    // The index is keyed by the upper-case name, so field lookups ignore case.
    m_fieldIndex.insert(name.toUpper(), f->m_index);
    // Together these flags decide whether writes and inserts run the OnCalcFields handler, and
    // whether lookup values need computing.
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
    // With the declared flag cleared, the next open builds the fields from the result again.
    m_declaredFields = m_hasCalc = m_hasLookup = false;
    m_pagedSql.clear();
}

QList<Field*> DataSet::fields() const
{
    QList<Field*> out;
    out.reserve(int(m_fields.size()));
    for (const auto& f : m_fields)
        out << f.get();
    return out;
}

Field* DataSet::findField(const QString& name) const
{
    auto it = m_fieldIndex.constFind(name.toUpper());
    // The name is upper-cased the same way as the index keys.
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
    // From a live query, text columns without a known width become Memo unless a statement
    // supplies their declared type.
    buildFields(query.record(), DataSetReader::sqliteStatement(query), false);
}

// stmt: the embedded server's statement, whose declared column types give the fields'
// types and widths. sizedText: text columns stay text fields without a known width.
void DataSet::buildFields(const QSqlRecord& rec, sqlite3_stmt* stmt, bool sizedText)
{
    // Declared fields are kept exactly as they are; only their mapping to result columns is redone
    // below.
    if (!m_declaredFields) {
        // Calculated and lookup fields declared beforehand stay after the data fields.
        std::vector<std::unique_ptr<Field>> extras;
        for (auto& f : m_fields)
            if (f->kind() != FieldKind::Data) extras.push_back(std::move(f));
        m_fields.clear();
        m_fieldIndex.clear();
        for (int i = 0; i < rec.count(); ++i) {
            const QSqlField qf = rec.field(i);
            // The column length is taken from the driver when it reports one, and is otherwise 0.
            int size = qf.length() > 0 ? qf.length() : 0;
            FieldType type = FieldType::Unknown;
            if (stmt) {
                const char* decl = sqlite3_column_decltype(stmt, i);
                // The declared type wins over the Qt value type and may also set size from its
                // parentheses.
                if (decl) type = typeFromDecl(QString::fromUtf8(decl), size);
            }
            if (type == FieldType::Unknown) type = typeFromMeta(qf.metaType().id());
            // An auto-value column becomes AutoInc whatever its declared type.
            if (qf.isAutoValue()) type = FieldType::AutoInc;
            // Without a statement, a text column with no length or one over 8000 becomes Memo
            // unless sizedText is set; for example, a driver length of 0 gives Memo.
            if (type == FieldType::String && (size <= 0 || size > 8000) && !stmt && !sizedText)
                type = FieldType::Memo;
            // A second column whose name matches an earlier one (ignoring case) is skipped; the
            // first keeps the name.
            if (m_fieldIndex.contains(qf.name().toUpper())) continue; // a repeated column name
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
    // Column and expected type are kept per field index; calculated and lookup fields keep -1 and
    // UnknownType.
    m_columnOf.assign(m_fields.size(), -1);
    m_expectedType.assign(m_fields.size(), QMetaType::UnknownType);
    for (const auto& f : m_fields) {
        f->m_column = -1;
        if (f->kind() != FieldKind::Data) continue;
        const int col = rec.indexOf(f->fieldName());
        // A declared data field that is missing from the result fails the open with a database
        // error.
        if (col < 0) raiseError(QStringLiteral("Field '%1' not found").arg(f->fieldName()));
        f->m_column = col;
        m_columnOf[size_t(f->index())] = col;
        m_expectedType[size_t(f->index())] = metaIdOf(f->dataType());
    }
    // The store is reset to the new field count, so it never holds rows of a different width.
    m_store.reset(int(m_fields.size()));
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

// While controls are disabled, this returns true and records that views will need one reset when
// controls are enabled again.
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
    // Handlers are indexed by event; an unset handler is skipped.
    const DataSetHandler& h = m_events[size_t(e)];
    if (h) h(this);
}

void DataSet::setState(DataSetState s)
{
    // Setting the same state again emits nothing.
    if (m_state == s) return;
    m_state = s;
    if (!quiet()) emit stateChanged(s);
}

void DataSet::openQuery()
{
    if (!m_connection) raiseError(QStringLiteral("No connection assigned"));
    // For a detail dataset, the master's current values are applied to the detail parameters
    // before the statement runs. When no detail names are given, the master names are used.
    if (m_masterSource && !m_masterFields.isEmpty()) {
        const QStringList masters = splitNames(m_masterFields);
        QStringList details = splitNames(m_detailFields);
        if (details.isEmpty()) details = masters;
        m_appliedMaster = masterValues();
        applyMasterValues(details, m_appliedMaster);
    }
    openResult();
}

void DataSet::discardRows()
{
    finishFetch();
    m_order.clear();
    m_order.shrink_to_fit();
    m_view.clear();
    m_view.shrink_to_fit();
    // The base moves past every bookmark handed out so far, so an old bookmark never matches a row
    // read again. For example, a base of 0 with 5 stored rows becomes 6, and the first new row
    // gets bookmark 7 instead of 1.
    m_bookmarkBase += Bookmark(m_store.size()) + 1; // rows read again are new records
    m_store.reset(int(m_fields.size()));
    m_current = -1;
    m_editValues.clear();
    m_oldValues.clear();
    m_modified = false;
}

void DataSet::runOpen()
{
    discardRows();
    // Filtering is active only when it is switched on and there is a filter text or a filter
    // handler.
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
    // After opening, the cursor is on the first row, or -1 when empty; bof is always true at this
    // point.
    m_current = view().empty() ? -1 : 0;
    m_bof = true;
    m_eof = view().empty();
}

void DataSet::open()
{
    // Opening an open dataset does nothing, and fires no events.
    if (active()) return;
    fire(DataSetEvent::BeforeOpen);
    // Whether views are told is decided once, so aboutToReset and reset stay paired even if the
    // open throws.
    const bool notify = !quiet();
    if (notify) emit aboutToReset();
    try {
        runOpen();
    } catch (...) {
        // The reset is sent on failure too, so a view that got aboutToReset is not left waiting.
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
    // Data fields built from the last result are thrown away, keeping calculated and lookup
    // fields, so the next open builds them again. Declared fields stay as they are.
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
    // Releases any lock still held, even though a dataset in edit should already have given its
    // lock back.
    recordLockRelease();
    fire(DataSetEvent::AfterClose);
}

// Runs the statement without opening the dataset or touching its rows. The count is
// numRowsAffected, which Qt gives as -1 when it cannot tell.
int DataSet::execSql()
{
    if (!m_connection) raiseError(QStringLiteral("No connection assigned"));
    QVariantList values;
    const QString sql = expandedStatement(values);
    QSqlQuery q = m_connection->execute(sql, values);
    return q.numRowsAffected();
}

// Returns whether views were told of the reset, so the caller can send the matching reset once the
// cursor is placed. On failure the dataset ends up closed, and views are told.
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
    // The key values of the current row are captured before the reopen throws the rows away.
    if (m_current >= 0)
        for (const QString& k : keys)
            keyValues << rowValues(m_current).at(fieldByName(k)->index());
    const int oldRow = m_current;
    const bool notify = rerunOpen();
    int row = -1;
    // First looks for the row with the same key values. Failing that, it fetches pages until the
    // old position exists, then clamps to the last row; for example, old row 7 with 5 rows left
    // lands on row 4.
    if (!keyValues.isEmpty() && !keys.isEmpty()) row = findRow(keys, keyValues, 0);
    if (row < 0 && oldRow >= 0) {
        while (oldRow >= int(view().size()) && canFetchMore())
            fetchRows(m_pageSize, false);
        row = qMin(oldRow, int(view().size()) - 1);
    }
    // When neither way finds a row, the cursor runOpen set stays.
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
    // In edit or insert, the re-read goes into the edit buffer and the store is left alone; in
    // browse, the re-read values are written into the store.
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert) {
        reReadCurrent(m_editValues, true);
    } else {
        Values values = rowValues(m_current);
        reReadCurrent(values, true);
        m_store.rewrite(storeRow(m_current), values.constData());
    }
    if (!quiet()) {
        emit rowChanged(m_current);
        emit recordChanged();
    }
}

int DataSet::rowCount() const
{
    return active() ? int(view().size()) : 0;
}

int DataSet::newRow()
{
    Values values(qsizetype(m_fields.size()));
    for (const auto& f : m_fields)
        if (f->kind() == FieldKind::Data && !f->defaultValue().isNull())
            values[f->index()] = f->coerce(f->defaultValue());
    return m_store.appendRow(values.constData());
}

DataSet::Values DataSet::rowValues(int row) const
{
    const auto& v = view();
    if (row < 0 || row >= int(v.size())) return {};
    // The current row in edit or insert is read from the edit buffer, so views show values that
    // have not been posted yet.
    if (row == m_current && (m_state == DataSetState::Edit || m_state == DataSetState::Insert))
        return m_editValues;
    Values values;
    m_store.read(v[size_t(row)], values);
    return values;
}

QVariant DataSet::value(int row, int fieldIndex) const
{
    if (row < 0 || row >= int(view().size()) || fieldIndex < 0 || fieldIndex >= fieldCount()) return {};
    const Field* f = field(fieldIndex);
    // Lookup values are never stored; each read searches the lookup dataset using this row's key
    // fields.
    if (f->kind() == FieldKind::Lookup) return lookupValue(f, rowValues(row));
    if (row == m_current && (m_state == DataSetState::Edit || m_state == DataSetState::Insert))
        return m_editValues.at(fieldIndex);
    return m_store.value(storeRow(row), fieldIndex);
}

QString DataSet::displayText(int row, const Field* f) const
{
    Values values = rowValues(row);
    // A row outside the view gives empty text; a dataset with no fields still asks the field.
    if (values.isEmpty() && m_fields.size() > 0) return {};
    auto* self = const_cast<DataSet*>(this);
    // The field is evaluated against this row by pointing m_context at a copy of it. The previous
    // context is restored even on a throw, so a call nested inside OnCalcFields keeps its own.
    Values* const saved = self->m_context;
    const bool savedWritable = self->m_contextWritable;
    self->m_context = &values;
    self->m_contextWritable = false;
    QString text;
    try {
        text = f->displayText();
    } catch (...) {
        self->m_context = saved;
        self->m_contextWritable = savedWritable;
        throw;
    }
    self->m_context = saved;
    self->m_contextWritable = savedWritable;
    return text;
}

// --- field values -------------------------------------------------------------------------------

QVariant DataSet::readValue(const Field* f) const
{
    // Values are read from an explicit context if set, then from the edit buffer, then from the
    // current stored row.
    const Values* values = m_context;
    if (!values && (m_state == DataSetState::Edit || m_state == DataSetState::Insert)) values = &m_editValues;
    if (values) {
        // A values list shorter than the field index, such as the empty one from a row outside the
        // view, gives null.
        if (f->index() >= values->size()) return {};
        if (f->kind() == FieldKind::Lookup) return lookupValue(f, *values);
        return values->at(f->index());
    }
    if (m_current < 0 || m_current >= int(view().size())) return {};
    if (f->kind() == FieldKind::Lookup) return lookupValue(f, rowValues(m_current));
    return m_store.value(storeRow(m_current), f->index());
}

QVariant DataSet::lookupValue(const Field* f, const Values& values) const
{
    DataSet* other = f->lookupDataSet();
    if (!other || !other->active()) return {};
    const QStringList keys = splitNames(f->keyFields());
    QVariantList keyValues;
    for (const QString& k : keys) {
        const Field* kf = findField(k);
        if (!kf || kf->index() >= values.size()) return {};
        keyValues << values.at(kf->index());
    }
    return other->lookup(f->lookupKeyFields(),
                         keyValues.size() == 1 ? keyValues.first() : QVariant(keyValues),
                         f->lookupResultField());
}

void DataSet::writeValue(Field* f, const QVariant& v)
{
    // Inside OnCalcFields, writes go into the row being computed, and only calculated or lookup
    // fields may be set there.
    if (m_context && m_contextWritable) {
        if (f->kind() == FieldKind::Data)
            raiseError(QStringLiteral("Field '%1' cannot be modified").arg(f->fieldName()));
        (*m_context)[f->index()] = f->coerce(v);
        return;
    }
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        raiseError(QStringLiteral("Dataset not in edit or insert mode"));
    if (f->readOnly() || f->kind() != FieldKind::Data)
        raiseError(QStringLiteral("Field '%1' cannot be modified").arg(f->fieldName()));
    // The old value is kept so that a throwing onValidate puts it back; in that case m_modified,
    // the calculation and onChange are all skipped.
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
    // Calculated fields are recomputed after every accepted write, before onChange and the view
    // signals.
    if (m_hasCalc) computeCalc(m_editValues);
    if (f->onChange) f->onChange(f);
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert) {
        if (!quiet()) {
            emit fieldChanged(f);
            emit rowChanged(m_current);
        }
    }
}

void DataSet::computeCalc(Values& values)
{
    const DataSetHandler& h = m_events[size_t(DataSetEvent::OnCalcFields)];
    if (!h) return;
    // Calculated fields are cleared before the handler runs, so any field it does not set reads
    // null rather than a stale value.
    for (const auto& f : m_fields)
        if (f->kind() == FieldKind::Calculated) values[f->index()] = QVariant();
    Values* const saved = m_context;
    const bool savedWritable = m_contextWritable;
    const DataSetState savedState = m_state;
    m_context = &values;
    m_contextWritable = true;
    // The CalcFields state, like the context, is restored even if the handler throws.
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

bool DataSet::isEmpty() const
{
    return !active() || view().empty();
}

void DataSet::moveTo(int row)
{
    checkActive();
    checkBrowseMode();
    fire(DataSetEvent::BeforeScroll);
    // BeforeScroll and AfterScroll fire even when the row does not change; the signal goes out
    // only on a real move to a connected listener.
    const bool moved = row != m_current;
    m_current = row;
    static const QMetaMethod moveSignal = QMetaMethod::fromSignal(&DataSet::currentRowChanged);
    if (moved && isSignalConnected(moveSignal) && !quiet()) emit currentRowChanged(m_current);
    fire(DataSetEvent::AfterScroll);
}

void DataSet::first()
{
    checkActive();
    // On an empty dataset the cursor goes to -1.
    moveTo(view().empty() ? -1 : 0);
    m_bof = true;
    m_eof = view().empty();
}

void DataSet::last()
{
    checkActive();
    checkBrowseMode();
    // Fetches every remaining row first, so the last row is the real end of the result.
    fetchAll();
    moveTo(int(view().size()) - 1);
    m_eof = true;
    m_bof = view().empty();
}

void DataSet::next()
{
    checkActive();
    checkBrowseMode();
    // At the end of the fetched rows, the next page is fetched before deciding the dataset is at
    // its end.
    if (m_current + 1 >= int(view().size()) && m_reader.hasMore()) fetchRows(m_pageSize, true);
    // With no next row, only eof is set; the cursor stays and no scroll events fire.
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
    // Already on the first row, only bof is set.
    if (m_current <= 0) {
        m_bof = true;
        return;
    }
    moveTo(m_current - 1);
    m_bof = false;
    m_eof = false;
}

// Steps one row at a time and stops when a step does not move, returning the signed number of rows
// moved. For example, moveBy(3) from the second-to-last row returns 1.
int DataSet::moveBy(int distance)
{
    int moved = 0;
    while (distance > 0 && !eof()) {
        const int before = m_current;
        next();
        if (m_current != before)
            ++moved, --distance;
        else
            break;
    }
    while (distance < 0 && !bof()) {
        const int before = m_current;
        prior();
        if (m_current != before)
            --moved, ++distance;
        else
            break;
    }
    return moved;
}

void DataSet::setRecNo(int recNo)
{
    // Record numbers start at 1; rows start at 0.
    setCurrentRow(recNo - 1);
}

void DataSet::setCurrentRow(int row)
{
    checkActive();
    // Pages are fetched until the row exists; a row out of range, or the current one, leaves the
    // cursor as it is.
    while (row >= int(view().size()) && m_reader.hasMore())
        fetchRows(m_pageSize, true);
    if (row < 0 || row >= int(view().size())) return;
    if (row == m_current) return;
    moveTo(row);
    m_bof = false;
    m_eof = false;
}

int DataSet::recordCount()
{
    if (!active()) return 0;
    // Counting fetches every remaining row, so it costs as much as reading the whole result.
    fetchAll();
    return int(view().size());
}

int DataSet::findRow(const QStringList& names, const QVariantList& values, LocateOptions options)
{
    QList<const Field*> fs;
    for (const QString& n : names)
        fs << fieldByName(n);
    // The number of values must match the number of field names.
    if (values.size() != fs.size()) raiseError(QStringLiteral("Wrong number of values"));
    const bool ci = options & LocateCaseInsensitive;
    const bool partial = options & LocatePartialKey;
    int row = 0;
    int batch = m_pageSize;
    for (;;) {
        for (; row < int(view().size()); ++row) {
            bool ok = true;
            for (int i = 0; ok && i < fs.size(); ++i)
                ok = matches(fs[i], value(row, fs[i]->index()), values[i], ci, partial);
            if (ok) return row;
        }
        if (!m_reader.hasMore()) return -1;
        // each batch twice the last: a search through a long list takes few statements
        batch = qMin(batch * 2, 1 << 20);
        fetchRows(batch, true);
    }
}

bool DataSet::locate(const QString& fieldNames, const QVariant& values, LocateOptions options)
{
    checkActive();
    checkBrowseMode();
    const QStringList names = splitNames(fieldNames);
    // With several names, the value must convert to a list; a single name takes the value as it
    // is.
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
    // No options are passed, so the search is neither case-insensitive nor partial; it also
    // fetches pages as needed.
    const int row = findRow(names, list, 0);
    if (row < 0) return {};
    const QStringList results = splitNames(resultFields);
    // One result field returns its value; several return a list in the order named.
    if (results.size() == 1) return value(row, fieldByName(results.first()));
    QVariantList out;
    for (const QString& r : results)
        out << value(row, fieldByName(r));
    return out;
}

Bookmark DataSet::bookmark() const
{
    // Bookmark 0 stands for no row, and bookmarkValid rejects it.
    if (!active() || m_current < 0) return 0;
    return m_bookmarkBase + storeRow(m_current) + 1;
}

bool DataSet::bookmarkValid(Bookmark b) const
{
    if (!active() || b == 0) return false;
    // A linear search over the shown rows, so a row removed by a delete or a filter is no longer
    // valid.
    for (const int r : view())
        if (m_bookmarkBase + r + 1 == b) return true;
    return false;
}

void DataSet::gotoBookmark(Bookmark b)
{
    checkActive();
    const auto& v = view();
    for (size_t i = 0; i < v.size(); ++i) {
        if (m_bookmarkBase + v[i] + 1 == b) {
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
    // Sent before post and checkBrowseMode read the record, so listeners can act first; nothing is
    // sent while controls are disabled.
    if (!quiet()) emit updateRecordRequested();
}

void DataSet::checkBrowseMode()
{
    checkActive();
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert) return;
    updateRecord();
    // Leaving edit or insert posts when anything was written and cancels otherwise, so an
    // untouched inserted row disappears.
    if (m_modified)
        post();
    else
        cancel();
}

void DataSet::append()
{
    doInsert(true);
}
void DataSet::insert()
{
    doInsert(false);
}

void DataSet::doInsert(bool append)
{
    checkCanModify();
    checkBrowseMode();
    UnitOfWork::join(*this);
    fire(DataSetEvent::BeforeInsert);
    fire(DataSetEvent::BeforeScroll);
    // Remembered so that cancelling the insert returns the cursor to where it was.
    m_beforeInsertRow = m_current;
    const int row = newRow();
    auto& v = m_filterActive ? m_view : m_order;
    // The new row goes in at the current row, or at the end for append or an empty dataset.
    const int pos = append || m_current < 0 ? int(v.size()) : m_current;
    // keep the unfiltered order in step with the shown one
    if (m_filterActive) {
        // While filtered, the new store row is put into m_order just before the row it precedes in
        // the view, or at the end, so both lists keep the same relative order.
        auto it = pos < int(m_view.size()) ? std::find(m_order.begin(), m_order.end(), m_view[size_t(pos)])
                                           : m_order.end();
        m_order.insert(it, row);
    }
    const bool notify = !quiet();
    if (notify) emit rowsAboutToBeInserted(pos, pos);
    v.insert(v.begin() + pos, row);
    m_current = pos;
    m_store.read(row, m_editValues);
    // An insert has no old values, which is why post passes nullptr to noteWritten for it.
    m_oldValues = Values(m_editValues.size());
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
        // If the calculation or OnNewRecord throws, the insert is cancelled and its row removed
        // before the error goes on.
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
    // Editing an empty dataset starts an insert instead.
    if (view().empty()) {
        insert();
        return;
    }
    checkCanModify();
    UnitOfWork::join(*this);
    // The lock is taken before BeforeEdit and released again if anything up to the Edit state
    // throws.
    recordLockAcquire();
    try {
        fire(DataSetEvent::BeforeEdit);
        Values values = rowValues(m_current);
        // When set, the row is read again first, so the edit starts from the current database
        // values.
        if (m_refreshBeforeEdit) {
            reReadCurrent(values, true);
            m_store.rewrite(storeRow(m_current), values.constData());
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
    // A required data field that is null stops the post before anything is written, leaving the
    // dataset in edit or insert with its buffer intact.
    for (const auto& f : m_fields)
        if (f->kind() == FieldKind::Data && f->required() && m_editValues[f->index()].isNull())
            raiseError(QStringLiteral("Field '%1' must have a value").arg(f->displayLabel()));
    const bool inserting = m_state == DataSetState::Insert;
    // An edit with no changes writes nothing but still returns to browse.
    if (inserting || m_modified) UnitOfWork::join(*this);
    if (inserting)
        writeInsert();
    else if (m_modified)
        writeUpdate();
    if (inserting || m_modified) noteWritten(inserting ? nullptr : &m_oldValues, &m_editValues);
    m_store.rewrite(storeRow(m_current), m_editValues.constData());
    m_editValues.clear();
    m_oldValues.clear();
    m_modified = false;
    setState(DataSetState::Browse);
    if (!quiet()) {
        emit rowChanged(m_current);
        emit recordChanged();
    }
    // Only an edit took a lock; an insert has none to give back.
    if (!inserting) recordLockRelease();
    fire(DataSetEvent::AfterPost);
}

void DataSet::removeViewRow(int row)
{
    const int r = storeRow(row);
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
    // Cancelling an insert removes its row and goes back to the row before the insert, clamped to
    // the rows left; an insert into an empty dataset leaves the cursor at -1.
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
    // Deleting during an insert only cancels it; nothing is written.
    if (m_state == DataSetState::Insert) {
        cancel();
        return;
    }
    if (view().empty()) raiseError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    checkCanModify();
    // Leaving the edit first releases its lock, so the delete takes its own.
    if (m_state == DataSetState::Edit) cancel();
    UnitOfWork::join(*this);
    recordLockAcquire();
    try {
        fire(DataSetEvent::BeforeDelete);
        writeDelete();
        const Values deleted = rowValues(m_current);
        noteWritten(&deleted, nullptr);
        removeViewRow(m_current);
    } catch (...) {
        recordLockRelease();
        throw;
    }
    recordLockRelease();
    // Deleting the last fetched row fetches the next page, so the cursor can stay at the same
    // position.
    if (m_current >= int(view().size()) && m_reader.hasMore()) fetchRows(m_pageSize, true);
    // The cursor is clamped to the last row left, or -1 when none remain.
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

void DataSet::disableControls()
{
    ++m_disableCount;
}

void DataSet::enableControls()
{
    // Extra calls beyond the matching disableControls are ignored.
    if (m_disableCount == 0) return;
    // Only the outermost enable, and only if a notification was held back, sends one full reset
    // followed by the state and the row.
    if (--m_disableCount > 0 || !m_pendingNotify) return;
    m_pendingNotify = false;
    emit aboutToReset();
    emit reset();
    emit stateChanged(m_state);
    emit currentRowChanged(m_current);
}
