#pragma once
// Where a dataset's rows come from, read in batches with no statement left open between
// calls: an open read pins an old snapshot of the embedded server (WAL), so that the
// connection's next write transaction fails, and SQL Server without multiple active
// result sets refuses any other statement while a result is pending.
//
// The first batch comes from the statement as the dataset runs it. A result that ends
// within that batch is complete. A longer one is read on by keyset pages: the statement
// (without its ORDER BY) becomes a derived table, ordered by its own order columns and
// then its key columns, and each page starts after the order and key values of the last
// row read ("SELECT TOP n * FROM (...) kv_page WHERE <after the last row> ORDER BY ...").
// Every page runs through SqlConnection::execute() and is reset before the call returns.
// A statement that cannot be paged so (no usable ORDER BY or key among its columns, TOP,
// a column name twice or none, no plain SELECT) is read whole by its first batch.
#include <QList>
#include <QPointer>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <vector>

#include "platform/SqlConnection.h"

class DataSetRowStore;
struct sqlite3_stmt;

class DataSetReader
{
public:
    struct OrderColumn
    {
        int column = -1; // in the result
        QString name;    // the result column's name
        QString collate; // COLLATE of the statement's order item, if any
        bool descending = false;
    };
    // How a statement is paged: the statement without its ORDER BY, its parameter
    // values, and the columns that order it (the statement's order, then the key).
    struct Plan
    {
        QString baseSql;
        QVariantList values;
        QList<OrderColumn> order;
        bool valid() const { return !order.isEmpty(); }
    };
    // How the result's columns become the values of the dataset's fields.
    struct Columns
    {
        std::vector<int> columnOf;     // field -> result column (-1: none)
        std::vector<int> expectedType; // field -> metatype id the field holds
        bool trim = true;              // trailing blanks of text removed
        int resultColumns = 0;
        // a value of the driver made into the field's type (the slow path)
        std::function<QVariant(size_t, QVariant&&)> convert;
    };

    // The plan for a statement (program SQL with "?" markers) whose result has the given
    // column names, ordered by its ORDER BY and then keyNames; invalid when it cannot be paged.
    static Plan makePlan(const QString& sql, const QVariantList& values, const QStringList& resultNames,
                         const QStringList& keyNames);
    // The statement of a page of at most rows rows (0: no limit) after the cursor (the
    // order values of the last row read; empty: the first page), with its values.
    static QString pageStatement(const Plan& plan, const SqlDialect& dialect, int rows,
                                 const QVariantList& cursor, QVariantList& values);

    // The embedded server's statement under a Qt query (null for any other driver).
    static sqlite3_stmt* sqliteStatement(const QSqlQuery& query);

    void clear();
    bool hasMore() const { return m_state != State::Done; }
    // An executed query, read by the next fetch in the same call. With a valid plan, a
    // result longer than that fetch is read on (or, when the query does not follow the
    // plan's order, read again from the start) by pages; without one, the next fetch
    // reads it whole.
    void startQuery(std::unique_ptr<QSqlQuery> query, SqlConnection* connection, Plan plan, bool ordered);
    // Rows given in memory (read whole by the next fetch).
    void startRows(QList<QVariantList> rows);
    // Reads up to count rows (count <= 0: all that remain) into the store and returns
    // their numbers in order. Runs one statement at most and leaves none open.
    std::vector<int> fetch(int count, DataSetRowStore& store, const Columns& columns);

private:
    enum class State
    {
        Done,
        Rows,
        FirstQuery,
        Paging
    };
    // Reads up to limit rows of an executed query; true when it has more.
    bool readQuery(QSqlQuery& q, int limit, DataSetRowStore& store, const Columns& columns,
                   std::vector<int>& added);
    void encodeRow(QSqlQuery& q, DataSetRowStore& store, const Columns& columns);
    void captureCursor(QSqlQuery& q);
    std::vector<int> fetchPage(int count, DataSetRowStore& store, const Columns& columns);

    State m_state = State::Done;
    std::unique_ptr<QSqlQuery> m_query; // the first query, during the call that opened it
    bool m_ordered = false;
    QPointer<SqlConnection> m_connection;
    Plan m_plan;
    QVariantList m_cursor;
    QList<QVariantList> m_rows;
};
