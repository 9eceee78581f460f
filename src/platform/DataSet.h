#pragma once
// The dataset core: a statement over a SqlConnection, its rows fetched in batches, a
// current record with the states browse, edit and insert, fields, events, local
// filters, master/detail links and generated updates of the statement's first table.
//
// Its parts live in files of their own:
//   DataSetRowStore   the rows' values, compactly encoded (DataSetRowStore.h)
//   DataSetReader     where rows come from: the first batch, then keyset pages; no
//                     statement stays open after the call that read it (DataSetReader.h)
//   DataSetWriter.cpp generated inserts, updates and deletes, re-reading a record
//   DataSetFilter.cpp local filters and master/detail links
//   DataSetRecordLock the record-lock hook given to a dataset (DataSetRecordLock.h)
//
// Rows are read pageSize() rows at a time, as the caller asks: opening a large table
// reads only its first page. recordCount(), last() and locate() read the rest when they
// need it. The grid reads any fetched row with value(row, field) without moving the
// current record, and follows the row and state signals below.
//
// Updates: inserts, updates and deletes are generated for updateTableName() (the
// first table named in the statement unless set), keyed by keyFields() (UNIQUEKEY
// unless set). Only changed fields are written on update. Values always travel as
// parameters; names come from the statement and the field list and are quoted with
// the connection's dialect.
#include "platform/DataSetReader.h"
#include "platform/DataSetRecordLock.h"
#include "platform/DataSetRowStore.h"
#include "platform/Field.h"
#include "platform/KvExceptions.h"
#include "platform/SqlConnection.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <QVector>
#include <array>
#include <functional>
#include <memory>
#include <vector>

class DataSource;
struct sqlite3_stmt;

// Raised to abandon an operation silently (for example from a before-post event):
// the operation stops and the boundary that catches it shows nothing.
class EAbort : public EKvException
{
public:
    EAbort() : EKvException(QStringLiteral("Operation aborted")) {}
    QString className() const override { return QStringLiteral("EAbort"); }
};
[[noreturn]] void Abort();

enum class DataSetState
{
    Inactive,
    Browse,
    Edit,
    Insert,
    CalcFields
};

enum class DataSetEvent
{
    BeforeOpen,
    AfterOpen,
    BeforeClose,
    AfterClose,
    BeforeInsert,
    AfterInsert,
    BeforeEdit,
    AfterEdit,
    BeforePost,
    AfterPost,
    BeforeCancel,
    AfterCancel,
    BeforeDelete,
    AfterDelete,
    BeforeScroll,
    AfterScroll,
    BeforeRefresh,
    AfterRefresh,
    OnNewRecord,
    OnCalcFields,
    Count
};
// The handler-name suffix of an event ("AfterInsert", "OnNewRecord" -> "NewRecord").
QString dataSetEventName(DataSetEvent e);

using DataSetHandler = std::function<void(DataSet*)>;

enum LocateOption
{
    LocateCaseInsensitive = 1,
    LocatePartialKey = 2
};
using LocateOptions = int;

// One condition of a local filter. The value is compared with the field's value in
// the client; nothing of it reaches a statement.
struct FilterCondition
{
    enum Op
    {
        Equal,
        NotEqual,
        Less,
        LessOrEqual,
        Greater,
        GreaterOrEqual,
        IsNull,
        NotNull
    };
    QString fieldName;
    Op op = Equal;
    QVariant value;
    bool caseInsensitive = false;
    bool partial = false; // Equal/NotEqual on text: prefix match
};

// A statement parameter (":Name" in the statement text).
struct Param
{
    QString name;
    QVariant value;
    FieldType dataType = FieldType::Unknown; // converts the value when set
    bool isNull() const { return value.isNull(); }
};

using Bookmark = qint64; // 0 = none

class DataSet : public QObject
{
    Q_OBJECT
public:
    explicit DataSet(QObject* owner = nullptr);
    ~DataSet() override;

    // --- connection and statement ---------------------------------------------------
    SqlConnection* connection() const { return m_connection; }
    void setConnection(SqlConnection* connection);
    QString sql() const { return m_sql; }
    // Closes the dataset, keeps the values of parameters whose name survives.
    void setSql(const QString& sql);

    QList<Param>& params() { return m_params; }
    Param* findParam(const QString& name);
    // Raises EDatabaseError "Parameter 'X' not found" for an unknown name.
    Param& paramByName(const QString& name);
    void setParamValue(const QString& name, const QVariant& value) { paramByName(name).value = value; }
    QVariant paramValue(const QString& name) { return paramByName(name).value; }

    // Macros ("&Where" in the statement) are replaced by fixed fragments chosen by
    // code, never by data; an unset macro is replaced by nothing.
    void setMacro(const QString& name, const QString& fragment);
    QString macro(const QString& name) const;

    // The statement's ORDER BY list (without the keywords); empty when it has none.
    QString orderBy() const;
    // Replaces (or adds, or with empty text removes) the ORDER BY of the statement.
    // Closes the dataset; the caller reopens it.
    virtual void setOrderBy(const QString& order);

    // --- updates ----------------------------------------------------------------------
    QString updateTableName() const;
    void setUpdateTableName(const QString& table) { m_updateTable = table; }
    // ";"-separated key fields; default: the field UNIQUEKEY when the dataset has it.
    QStringList keyFields() const;
    void setKeyFields(const QString& fields);
    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool on) { m_readOnly = on; }
    // Re-read the record from the server by key before it enters edit (default on).
    bool refreshBeforeEdit() const { return m_refreshBeforeEdit; }
    void setRefreshBeforeEdit(bool on) { m_refreshBeforeEdit = on; }
    // Trailing blanks of text values are removed when read (default on).
    bool trimVarChar() const { return m_trimVarChar; }
    void setTrimVarChar(bool on) { m_trimVarChar = on; }

    // --- fields -------------------------------------------------------------------------
    // Declares a field before the dataset opens. Declared data fields replace the
    // automatic field list: only they are read.
    Field* addField(const QString& name, FieldType type, int size = 0, FieldKind kind = FieldKind::Data);
    Field* addLookupField(const QString& name, FieldType type, int size, const QString& keyFields,
                          DataSet* lookupDataSet, const QString& lookupKeyFields,
                          const QString& lookupResultField);
    void clearFields(); // removes declared fields (dataset must be closed)
    int fieldCount() const { return int(m_fields.size()); }
    Field* field(int i) const { return m_fields[size_t(i)].get(); }
    QList<Field*> fields() const;
    // Case-insensitive. findField returns null; fieldByName raises
    // EDatabaseError "Field 'X' not found".
    Field* findField(const QString& name) const;
    Field* fieldByName(const QString& name) const;

    // --- opening ------------------------------------------------------------------------
    void open();
    virtual void close();
    bool active() const { return m_state != DataSetState::Inactive; }
    void setActive(bool on) { on ? open() : close(); }
    // Runs a statement that returns no rows; returns the rows affected.
    int execSql();
    // Closes and opens again, keeping nothing but the statement (see KvDBLib for a
    // refresh that keeps the position). The current record moves to the same row
    // number when there is one.
    void refresh();
    // Re-reads the current record from the server by key.
    void refreshRecord();

    // --- state and navigation -------------------------------------------------------------
    DataSetState state() const { return m_state; }
    bool isEmpty() const;
    bool modified() const { return m_modified; }
    bool bof() const { return m_bof; }
    bool eof() const { return m_eof; }
    void first();
    void last(); // reads all rows
    void next();
    void prior();
    int moveBy(int distance);
    // 1-based number of the current record; 0 when there is none.
    int recNo() const { return m_current + 1; }
    void setRecNo(int recNo);
    // Number of records after the filter; reads all rows.
    int recordCount();
    // Moves to the first record whose fields (";"-separated) equal the values (one
    // value, or a QVariantList for several fields). Returns false and stays put when
    // there is none.
    bool locate(const QString& fieldNames, const QVariant& values, LocateOptions options = 0);
    // The result fields (";"-separated; a QVariantList for several) of the first record
    // whose key fields equal the values, without moving the current record.
    QVariant lookup(const QString& keyFields, const QVariant& keyValues, const QString& resultFields);
    Bookmark bookmark() const;
    bool bookmarkValid(Bookmark b) const;
    void gotoBookmark(Bookmark b); // raises when the record is gone

    // --- editing -----------------------------------------------------------------------------
    void append();
    void insert();
    virtual void edit();
    virtual void post();
    virtual void cancel();
    virtual void deleteRecord();
    // Posts a modified record in edit or insert state, cancels an unmodified one.
    void checkBrowseMode();
    // Asks the controls to write their pending values into the fields.
    void updateRecord();

    // --- transactions on the connection --------------------------------------------------------
    // The connection's bare transaction. A cascade of writes runs as a UnitOfWork
    // (UnitOfWork.h), which also brings its datasets back after a rollback.
    void startTransaction();
    void commit();
    void rollback();

    // --- controls ---------------------------------------------------------------------------------
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disableCount > 0; }

    // --- local filter ----------------------------------------------------------------------------------
    void setFilter(const QList<FilterCondition>& conditions);
    QList<FilterCondition> filter() const { return m_filter; }
    bool filtered() const { return m_filtered; }
    void setFiltered(bool on);
    // Further filter in code (returns whether the current record is accepted).
    std::function<bool(DataSet*)> onFilterRecord;

    // --- master/detail --------------------------------------------------------------------------------
    // A detail dataset reopens whenever its master's current record changes. For each
    // master field (";"-separated) the value goes to the detail field of the same
    // position in detailFields(), or to the parameter of the master field's name when
    // no detail fields are set. A query uses parameters; a table adds conditions.
    DataSource* masterSource() const;
    void setMasterSource(DataSource* source);
    QString masterFields() const { return m_masterFields; }
    void setMasterFields(const QString& fields);
    QString detailFields() const { return m_detailFields; }
    void setDetailFields(const QString& fields);

    // --- rows for the grid (never move the current record) ------------------------------------------------
    int rowCount() const; // rows available now (fetched, filtered, with a pending insert)
    // Whether the result may hold rows not fetched yet.
    bool canFetchMore() const;
    // Reads up to count more rows of the result in one go (0 = pageSize()) and returns how
    // many were added to the rows shown (after the filter). The whole batch is announced
    // once: one rowsAboutToBeInserted/rowsInserted pair covering every added row (none
    // when nothing was added, or while controls are disabled). The current record does
    // not move. A grid that scrolls ahead calls it with growing counts.
    int fetchMore(int count = 0);
    // Reads every remaining row (announced as with fetchMore).
    void fetchAll();
    int pageSize() const { return m_pageSize; }
    void setPageSize(int rows) { m_pageSize = rows > 0 ? rows : 1; }
    QVariant value(int row, int fieldIndex) const;
    QVariant value(int row, const Field* f) const { return value(row, f->index()); }
    QString displayText(int row, const Field* f) const;
    int currentRow() const { return m_current; } // 0-based, -1 when none
    // Moves the current record (posting a pending edit, with the scroll events).
    void setCurrentRow(int row);

    // --- record lock ---------------------------------------------------------------------------------
    // The hook that locks a record while it is edited or deleted (none by default). The
    // dataset owns it.
    void setRecordLock(std::unique_ptr<DataSetRecordLock> lock);
    DataSetRecordLock* recordLock() const { return m_recordLock.get(); }

    // Bytes the fetched rows take (their values and the row lists), for measurements.
    size_t rowBytes() const;

    // --- events ----------------------------------------------------------------------------------------
    void setEvent(DataSetEvent e, DataSetHandler handler) { m_events[size_t(e)] = std::move(handler); }
    const DataSetHandler& event(DataSetEvent e) const { return m_events[size_t(e)]; }
    using QObject::event; // Qt's event handler keeps working beside the handler lookup above

signals:
    void stateChanged(DataSetState state);
    void aboutToReset(); // before open, close, refresh, a filter change, re-order
    void reset();        // after them: re-read rowCount() and everything else
    void opened();
    void closed();
    void rowsAboutToBeInserted(int first, int last);
    void rowsInserted(int first, int last); // fetched, appended or inserted rows
    void rowsAboutToBeRemoved(int first, int last);
    void rowsRemoved(int first, int last);
    void rowChanged(int row);        // values of a row changed (post, refresh, edit)
    void currentRowChanged(int row); // the current record moved (-1: none)
    void fieldChanged(Field* field); // a value of the current record changed
    void recordChanged();            // several values of the current record changed
    void updateRecordRequested();    // controls: write pending values now

protected:
    // The statement the dataset runs (a table dataset builds its own).
    virtual QString statementText() const;
    // Called with the master values before the dataset reopens for a master change.
    virtual void applyMasterValues(const QStringList& detailNames, const QVariantList& values);
    // Runs what the dataset reads while it opens: by default its statement. A dataset
    // whose rows come from elsewhere (a stored procedure) overrides it and hands them
    // over with one of the two calls below.
    virtual void openResult();
    // The rows of a query already executed; one that has more rows than the first batch
    // is read whole by that batch (it cannot be paged again).
    void openResultQuery(std::unique_ptr<QSqlQuery> query);
    // Rows given in memory, one value per column (all read at once). The fields are the
    // columns, typed after each column's first value that has a type, unless declared.
    void openResultRows(const QStringList& columns, const QList<QVariantList>& rows);
    void raiseError(const QString& message) const; // EDatabaseError, prefixed with the name
    bool editingExisting() const { return m_state == DataSetState::Edit; }

private:
    using Values = QVector<QVariant>;
    struct MacroDef
    {
        QString name;
        QString fragment;
    };
    struct TableInfo
    {
        bool loaded = false;
        QStringList columns;     // upper-case names of the update table's columns
        QStringList autoColumns; // upper-case identity columns
    };

    void fire(DataSetEvent e);
    void setState(DataSetState s);
    void checkActive() const;
    void checkCanModify() const;
    void runOpen();
    void openQuery();
    void buildFields(const QSqlQuery& query);
    void buildFields(const QSqlRecord& record, sqlite3_stmt* stmt, bool sizedText);
    // row source (DataSetReader.cpp)
    void openStatement();
    DataSetReader::Columns readerColumns() const;
    int fetchRows(int count, bool notify);
    QVariant fieldValue(size_t fieldIndex, QVariant&& v) const;
    void finishFetch();
    QString rowIdentity(const Values& values);
    void noteWritten(const Values* before, const Values* after);
    bool dropRereadRow(const Values& values);
    // rows
    const std::vector<int>& view() const { return m_filterActive ? m_view : m_order; }
    int storeRow(int row) const { return view()[size_t(row)]; }
    Values rowValues(int row) const; // empty when there is no such row
    int newRow();                    // a row of the fields' defaults (or nulls)
    void computeCalc(Values& values);
    QVariant readValue(const Field* f) const;
    void writeValue(Field* f, const QVariant& v);
    QVariant lookupValue(const Field* f, const Values& values) const;
    void recordLockAcquire();
    void recordLockRelease() noexcept;
    void moveTo(int row);
    void doInsert(bool append);
    void removeViewRow(int row);
    // update writer (DataSetWriter.cpp)
    void writeInsert();
    void writeUpdate();
    void writeDelete();
    void reReadCurrent(Values& values, bool mustExist);
    const TableInfo& tableInfo();
    QString quotedUpdateTable() const;
    QString keyCondition(QVariantList& params, const Values& values);
    QSqlQuery runStatement(const QString& sql, const QVariantList& values);
    QString expandedStatement(QVariantList& values) const;
    // filters and master/detail (DataSetFilter.cpp)
    bool acceptRow(const Values& values);
    void rebuildView();
    void masterChanged();
    void connectMaster();
    QVariantList masterValues() const;

    void discardRows();
    void reopenKeepingRow();
    // Runs the statement of the open data set again, between aboutToReset and the reset
    // the caller emits; a failure leaves it closed, tells the views and is passed on.
    // Gives whether the views are told (the data set is not quiet).
    bool rerunOpen();
    bool quiet();
    int findRow(const QStringList& names, const QVariantList& values, LocateOptions options);

    friend class Field;

    QPointer<SqlConnection> m_connection;
    QString m_sql;
    QList<Param> m_params;
    QList<MacroDef> m_macros;
    QString m_updateTable;
    QStringList m_keyFieldNames;
    bool m_readOnly = false;
    bool m_refreshBeforeEdit = true;
    bool m_trimVarChar = true;
    TableInfo m_tableInfo;

    std::vector<std::unique_ptr<Field>> m_fields;
    QHash<QString, int> m_fieldIndex; // upper-case name -> index
    bool m_declaredFields = false;    // the data fields were declared by code
    bool m_hasCalc = false;
    bool m_hasLookup = false;

    DataSetState m_state = DataSetState::Inactive;
    DataSetReader m_reader;
    // The statement whose result columns were last seen, and those columns: the next
    // open of the same statement reads its first page in the keyset order at once.
    QString m_pagedSql;
    QStringList m_pagedColumns;
    QStringList m_pagedKeys; // the columns that break ties of the statement's order
    // Rows this dataset wrote while rows remained to fetch, by rowIdentity(), with how
    // many times the rest of the read may still bring each back (see noteWritten()).
    QHash<QString, int> m_writtenWhileReading;
    std::vector<int> m_identityFields; // the fields rowIdentity() reads (empty: not chosen yet)
    std::vector<int> m_columnOf;       // field index -> result column (-1: none)
    std::vector<int> m_expectedType;   // field index -> metatype id the field holds
    DataSetRowStore m_store;           // every row fetched or inserted since the open
    std::vector<int> m_order;          // the dataset's rows in order (numbers in m_store)
    std::vector<int> m_view;           // filtered rows (when m_filterActive)
    bool m_filterActive = false;
    int m_current = -1;
    bool m_bof = true;
    bool m_eof = true;
    Bookmark m_bookmarkBase = 0; // bookmark of a row: this plus its number in m_store, plus 1
    int m_pageSize = 50;         // about one screen of a grid
    int m_resultColumns = 0;

    // edit buffer of the current record in edit or insert state
    Values m_editValues;
    Values m_oldValues;
    bool m_modified = false;
    int m_beforeInsertRow = -1;
    // row whose values fields read while calculated fields, filters or the grid's
    // display text are computed (writable for calculated fields)
    Values* m_context = nullptr;
    bool m_contextWritable = false;

    int m_disableCount = 0;
    bool m_pendingNotify = false;

    QList<FilterCondition> m_filter;
    bool m_filtered = false;

    QPointer<DataSource> m_masterSource;
    QString m_masterFields;
    QString m_detailFields;
    QVariantList m_appliedMaster;
    QList<QMetaObject::Connection> m_masterConnections;

    std::unique_ptr<DataSetRecordLock> m_recordLock;
    std::array<DataSetHandler, size_t(DataSetEvent::Count)> m_events;
};
