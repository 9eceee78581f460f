#pragma once
// A locking query that can also be sorted by named index definitions, read from the
// server's index metadata of TableName, and that can build its own SELECT from a table
// name. Generated updates and record locks use the first table named in its SQL.
#include "foundation/KvMSAccess.h"

class TKvMSSearchQuery : public TKvCustomMSQuery
{
    Q_OBJECT
public:
    // Created in code, the load step runs at once (it does nothing until a connection
    // and a table name are set).
    explicit TKvMSSearchQuery(QObject* owner = nullptr);

    const TIndexDefs& IndexDefs() const { return FIndexDefs; }
    // The stored definitions, filled directly while a description loads.
    TIndexDefs& IndexDefs() { return FIndexDefs; }
    // Copies the definitions (ignored while loading).
    void setIndexDefs(const TIndexDefs& defs);
    QString IndexName() const { return FIndexName; }
    // Orders the query by the definition of that exact name ("IndexName entered is not
    // in IndexDefs." for a name that differs only in letter case, "Index 'X' not found"
    // for an unknown one); empty removes the ORDER BY. An open query is reopened.
    void setIndexName(const QString& name);
    QString TableName() const { return FTableName; }
    // Closes the query; an SQL text that does not already read that table first is
    // replaced by "SELECT *" / "FROM <table>"; then the index definitions are loaded.
    void setTableName(const QString& name);
    bool AutoLoadIndexDefs() const { return FAutoLoadIndexDefs; }
    void setAutoLoadIndexDefs(bool on) { FAutoLoadIndexDefs = on; }

    // While loading a description the setters only store their value; Loaded() ends
    // loading and loads the index definitions when AutoLoadIndexDefs is on.
    void BeginLoading() { m_loading = true; }
    void Loaded();
    void LoadIndexDefs();

    // The SQL Server statement that reads a table's index columns (parameter: the table).
    static QString SqlServerIndexStatement();
    // The name under which the product knows an index the embedded server stores as
    // storedName on table: "<table>$" taken off the front; empty for SQLite's own
    // "sqlite_autoindex_*" indexes, which are left out of IndexDefs.
    static QString productIndexName(const QString& table, const QString& storedName);

private:
    TIndexDefs FIndexDefs;
    QString FIndexName;
    QString FTableName;
    bool FAutoLoadIndexDefs = true;
    bool m_loading = false;
};
