#pragma once
// The small vocabulary in which the site tables are written down (one Schema*.cpp per
// group of tables), and the generator that turns a description into SQLite DDL.
//
// Declared types keep the SQL Server vocabulary of the site databases as far as SQLite
// and Qt's SQLite driver understand it:
//   text of n characters   VARCHAR(n)            fixed text   CHAR(n)
//   32-bit integer         INTEGER               16-bit       SMALLINT
//   64-bit integer         BIGINT                identity     INTEGER PRIMARY KEY AUTOINCREMENT
//   truth value            BOOLEAN (0/1)         date-time    DATETIME ("yyyy-MM-dd hh:mm:ss")
//   float, money           FLOAT                 currency     DECIMAL(19,4)
//   memo                   TEXT                  wide memo    NTEXT
//   binary                 BLOB
//
// Letter case: codes, names, groups and descriptions compare without regard to case, as
// on a site's SQL Server, so every text column is COLLATE NOCASE, except columns that
// hold row keys (UNIQUEKEY and the columns that refer to one), which are case-sensitive
// keys of the 64-symbol key alphabet and keep the binary collation.
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace SiteSchemaDefs {

struct Column
{
    QString name;
    QString type;          // declared type, see above
    bool noCase = false;   // COLLATE NOCASE
    bool identity = false; // INTEGER PRIMARY KEY AUTOINCREMENT
    bool notNull = false;
    QString defaultSql; // literal SQL text of the default, empty for none

    Column& withDefault(const QString& sql)
    {
        defaultSql = sql;
        return *this;
    }
    Column& required()
    {
        notNull = true;
        return *this;
    }
};

struct Index
{
    QString name;        // the name the product's search queries know it by
    QStringList columns; // in key order; "COL DESC" for a descending part
    bool unique = false;
};

struct Table
{
    QString name;
    QList<Column> columns; // in table order (some inserts rely on it)
    QList<Index> indexes;
    QString keyColumn = QStringLiteral("UNIQUEKEY"); // spelling of the row key column
};

struct View
{
    QString name;
    QString selectSql;
};

// Column makers.
Column str(const QString& name, int width);         // VARCHAR(width), case-insensitive
Column fixed(const QString& name, int width);       // CHAR(width), case-insensitive
Column keyRef(const QString& name, int width = 22); // a row key or a reference to one
Column integer(const QString& name);
Column small(const QString& name);
Column int64(const QString& name);
Column identity(const QString& name);
Column boolean(const QString& name);
Column boolean(const QString& name, bool defaultValue);
Column datetime(const QString& name);
Column flt(const QString& name);      // float, and money (a float shown as currency)
Column currency(const QString& name); // fixed point, four decimals
Column memo(const QString& name);
Column wideMemo(const QString& name);
Column blob(const QString& name);
// The row key column: NOT NULL, and filled with 22 random key symbols when an insert
// leaves it out, so rows added by plain SQL text still have a key.
Column uniqueKey(const QString& name = QStringLiteral("UNIQUEKEY"), int width = 22);

// The statements that create a table: CREATE TABLE, the unique index on its row key
// (named PK_<table>, as a SQL Server primary key is) and its other indexes.
QStringList createStatements(const Table& table);
QString quoteName(const QString& name);

// The table groups.
QList<Table> masterTables(); // connection registry, agency, employees, master codes, shared settings
QList<View> masterViews();
QList<Table> codeTables();           // flat code lists and status codes
QList<Table> housingTables();        // facility tree, property storage, issuable property, booths
QList<Table> classificationTables(); // questionnaires, custody points, programs, statuses
QList<Table> operationsTables(); // medical, commissary, check-in/out, scheduler, fingerprints, web services
QList<Table> reportTables();     // report texts, ID cards, labels, billing, signatures, user-defined forms
QList<Table> productTables();    // tables of the product's other modules that this program reads

// A new row key (CreateUniqueKey).
QString newRowKey();

// Rows the system itself needs (first version of the schema).
void insertSeedRows(QSqlDatabase& db);

// Runs one statement with positional parameters; raises EDatabaseError.
void exec(QSqlDatabase& db, const QString& sql, const QVariantList& params = {});

} // namespace SiteSchemaDefs
