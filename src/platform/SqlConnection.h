#pragma once
// The platform's database connection: a named Qt SQL connection opened from an OLE DB
// connection string. The provider in the string chooses the server:
//   Provider=SQLite;Data Source=<file>            the embedded server (relative paths are
//                                                 resolved against baseFolder())
//   Provider=SQLOLEDB.1 / SQLNCLI* / MSOLEDBSQL*  SQL Server through ODBC and FreeTDS
// TKvSQLDatabase derives from it and refreshes the string from the registry on connect.
#include "EmbeddedServer.h"
#include "SqlDialect.h"

#include <QHash>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>
#include <memory>

class DataSet;
class SqlKeptRead;
struct sqlite3_stmt;

class SqlConnection : public QObject
{
    Q_OBJECT
public:
    explicit SqlConnection(QObject* owner = nullptr);
    ~SqlConnection() override;

    QString connectString() const { return m_connectString; }
    // Setting another string while connected disconnects first.
    void setConnectString(const QString& connectString);
    bool loginPrompt() const { return m_loginPrompt; }
    void setLoginPrompt(bool on) { m_loginPrompt = on; }
    // Lock time-out handed to the server in milliseconds; -1 waits without limit on SQL
    // Server and means a 10 s busy time-out on the embedded server.
    int defaultLockTimeout() const { return m_defaultLockTimeout; }
    void setDefaultLockTimeout(int ms) { m_defaultLockTimeout = ms; }
    // Folder against which a relative embedded-server file name is resolved.
    QString baseFolder() const { return m_baseFolder; }
    void setBaseFolder(const QString& folder) { m_baseFolder = folder; }
    // How connect errors name this connection: "program id \"JAIL\"" for a registry
    // connection; "the database" when not set.
    QString displayName() const { return m_displayName; }
    void setDisplayName(const QString& name) { m_displayName = name; }
    // Embedded server: whether this connection may share its native connection with the
    // other connections of this thread that allow it and reach the same database file
    // with the same busy time-out (off by default; see SqlConnection.cpp for what stays
    // each connection's own). Takes effect at the next connect.
    bool shareNative() const { return m_shareNative; }
    void setShareNative(bool on) { m_shareNative = on; }
    // Whether both use one native connection right now (for tests).
    bool sharesNativeWith(const SqlConnection& other) const;

    // Opens the connection (beforeConnect() runs first). Raises EDatabaseError with a
    // message that never contains the password.
    void connect();
    void disconnect();
    bool connected() const;

    ServerKind serverKind() const;     // from the provider of the connect string
    const SqlDialect& dialect() const; // valid once connected (or after setConnectString)
    // The database name the server reports (Initial Catalog; for the embedded server the
    // Initial Catalog item when given, else the file's base name).
    QString databaseName() const;
    // Embedded server: the database file the connect string names, resolved as connect()
    // opens it (without connecting); empty for another server or no Data Source.
    QString embeddedDatabaseFile() const;
    // The Qt connection; connects first when needed.
    QSqlDatabase database();

    // Prepares, binds (positional "?" or named ":name" placeholders, in order) and runs
    // one statement written in the program's SQL. Raises EDatabaseError on failure.
    // The query is forward-only: read its rows once, in order.
    //
    // Statements are translated and prepared once per connection and kept, by their text,
    // in a bounded cache (statementCacheLimit()). The query handed out holds its cached
    // statement until the caller's last copy of it goes: then the statement is reset (no
    // read stays open) and can be handed out again. A text whose statement is still held
    // (a nested execute of the same text) gets a statement of its own for that call. The
    // cache is dropped on disconnect; a statement that fails because the schema changed
    // under it is prepared again once.
    QSqlQuery execute(const QString& sql, const QVariantList& params = {});

    static constexpr int statementCacheLimit() { return 100; }
    // Statements kept prepared right now (for tests).
    int cachedStatementCount() const;

    // Embedded server: BEGIN IMMEDIATE (the write lock is taken at once; a second writer
    // waits for the busy time-out at its BEGIN). A failed commit leaves the transaction open.
    void startTransaction();
    void commit();
    void rollback();
    bool inTransaction() const { return m_inTransaction; }

    // Factory for ad-hoc datasets bound to this connection.
    virtual DataSet* createDataSet(QObject* owner);

signals:
    void afterConnect();
    void beforeDisconnect();

protected:
    virtual void beforeConnect() {}

private:
    friend class SqlKeptRead;
    struct Native;
    struct CachedStatement;
    QString nativeName() const;
    QString shareKey(const QString& file) const; // empty: not shared
    std::shared_ptr<Native> openSqlite(const QString& file);
    void takeNativeForTransaction();
    class CachedResult;
    void dropStatementCache();
    int schemaVersion(); // embedded server: PRAGMA schema_version, -1 when unknown
    void followSchemaChanges();
    void closeSqliteStatements(); // the cache and the raw statements, before a close
    std::shared_ptr<CachedStatement> takeStatement(QSqlDatabase& db, const QString& sql, bool forceNew);

    QString m_connectString;
    QString m_baseFolder;
    QString m_displayName;
    std::shared_ptr<Native> m_native; // the open Qt connection, maybe shared
    bool m_shareNative = false;
    bool m_loginPrompt = false;
    bool m_inTransaction = false;
    int m_defaultLockTimeout = -1;
    std::unique_ptr<SqlDialect> m_dialect;
    QHash<QString, std::shared_ptr<CachedStatement>> m_statements;
    quint64 m_statementClock = 0;
    sqlite3_stmt* m_schemaVersionStatement = nullptr;
    int m_knownSchemaVersion = -1;
    QList<SqlKeptRead*> m_keptReads; // released before the connection closes
};

// A read of at most one row that its holder keeps prepared on one connection, for the
// lookups read again and again (a site setting at every menu check). Every call runs the
// statement on the database: nothing of the result is kept. On the embedded server the
// native statement is bound, stepped once and reset at once, without the Qt result layer
// (no read stays open after the call); on SQL Server the call goes through execute().
// The connection finalizes the statement before it closes (it is prepared again at the
// next call, after a reconnect) and forgets the read when it goes itself.
class SqlKeptRead
{
public:
    // sql is written in the program's SQL with positional "?" placeholders.
    SqlKeptRead(SqlConnection* connection, QString sql);
    ~SqlKeptRead();
    SqlKeptRead(const SqlKeptRead&) = delete;
    SqlKeptRead& operator=(const SqlKeptRead&) = delete;

    // Binds params by position (texts, whole numbers, reals, truth values, bytes; a null
    // value binds NULL), runs the statement and reads column `column` of its first row as
    // text into value (a null QString for NULL). False when the statement gives no row.
    // Connects first when needed; raises EDatabaseError on failure.
    bool readText(const QVariantList& params, int column, QString& value);

private:
    friend class SqlConnection;
    void release(); // finalizes the native statement

    SqlConnection* m_connection;
    QString m_sql;
    sqlite3_stmt* m_stmt = nullptr;
};
