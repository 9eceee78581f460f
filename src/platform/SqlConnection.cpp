// The platform connection over Qt SQL.
//
// Embedded server (Provider=SQLite): "Data Source" is the database file; a relative name
// is resolved against baseFolder() (TKvSQLDatabase sets the folder of the site
// configuration file), else against the current folder; "\" in a name written on Windows
// counts as "/". The file is opened through QSQLITE with a file: URI in mode=rw, so a
// connect never creates a missing or empty database: it fails naming the file. Each
// connection then gets
//   - a busy time-out: defaultLockTimeout() milliseconds, or 10 s when it is -1 (the
//     SQL Server meaning "wait without limit" would let one hung station freeze every
//     other one; 10 s is far beyond any statement of this program);
//   - PRAGMA foreign_keys = ON (SQL Server enforces its foreign keys too);
//   - a read of the schema, so that a file that is not a database fails at connect;
//   - EmbeddedServer::prepareConnection(): the server layer's functions and pragmas.
// The journal mode is left as the file has it (the site's creator chooses WAL).
//
// Connections that allow it (setShareNative: the program's registry-named connections and
// the registry's own) share one native connection per database file, busy time-out and
// thread: the ten or so connections a start-up makes to one site file then open it and read
// its schema once. A shared native connection is only ever in autocommit mode: a connection
// that starts a transaction first takes its native connection for itself (it is taken off
// the shared list when no other connection uses it, else the connection opens one of its
// own), so a transaction, its locks and its rollback stay those of the one connection that
// started it, exactly as with a native connection per connection. Statements other
// connections run meanwhile do not join it: they go through the shared connection, wait for
// its write lock like any other station's and read what is committed.
//
// Transactions on SQLite start with BEGIN IMMEDIATE: the write lock is taken at once, so a
// transaction that reads and then writes never fails half-way with "database is locked"
// because another connection wrote in between; a second writer waits (busy time-out)
// at the BEGIN instead. On SQL Server they are ODBC transactions (auto-commit off).
//
// SQL Server (SQLOLEDB.1, SQLNCLI*, MSOLEDBSQL*): the OLE DB string is translated into an
// ODBC connection string for FreeTDS (OleDbConnectionString::toFreeTds) and opened through
// QODBC with SQL_ATTR_LOGIN_TIMEOUT (Connect Timeout, else 15 s). A lock time-out other
// than -1 (the server's default) is set with SET LOCK_TIMEOUT after the login.
//
// Statements run forward-only (rows are read once, in order; DataSet pages through them).
// Error texts never contain a password: the connection string is only shown masked and
// the passwords it holds are scrubbed from driver messages.
#include "SqlConnection.h"

#include "DataSet.h"
#include "KvExceptions.h"
#include "OleDbConnectionString.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QSqlResult>
#include <QThread>
#include <QUrl>
#include <sqlite3.h>

namespace {

QAtomicInt g_connectionCounter;

constexpr int kDefaultSqliteBusyMs = 10000;

QString errorText(const QSqlError& e)
{
    QString t = e.databaseText().trimmed();
    if (t.isEmpty()) t = e.driverText().trimmed();
    if (t.isEmpty()) t = e.text().trimmed();
    return t;
}

ServerKind kindOf(OleDbConnectionString::Provider p)
{
    return p == OleDbConnectionString::Provider::Sqlite ? ServerKind::Sqlite : ServerKind::SqlServer;
}

} // namespace

// One open Qt connection (and so one native connection of the server). shareKey is set
// while it is on the shared list.
struct SqlConnection::Native
{
    QString name = QStringLiteral("jailcfg-connection-%1").arg(g_connectionCounter.fetchAndAddRelaxed(1) + 1);
    QString shareKey;

    Native() = default;
    Native(const Native&) = delete;
    Native& operator=(const Native&) = delete;
    ~Native()
    {
        unshare();
        if (!QSqlDatabase::contains(name)) return;
        {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            if (db.isOpen()) db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }

    static QMutex& listMutex()
    {
        static QMutex mutex;
        return mutex;
    }
    static QHash<QString, std::weak_ptr<Native>>& list()
    {
        static QHash<QString, std::weak_ptr<Native>> natives;
        return natives;
    }
    static std::shared_ptr<Native> shared(const QString& key)
    {
        const QMutexLocker lock(&listMutex());
        return list().value(key).lock();
    }
    static void share(const std::shared_ptr<Native>& native, const QString& key)
    {
        const QMutexLocker lock(&listMutex());
        list().insert(key, native);
        native->shareKey = key;
    }
    void unshare()
    {
        if (shareKey.isEmpty()) return;
        const QMutexLocker lock(&listMutex());
        auto it = list().find(shareKey);
        if (it != list().end()) {
            const std::shared_ptr<Native> listed = it.value().lock();
            if (!listed || listed.get() == this) list().erase(it);
        }
        shareKey.clear();
    }
};

SqlConnection::SqlConnection(QObject* owner)
    : QObject(owner), m_dialect(SqlDialect::create(ServerKind::SqlServer))
{
}

SqlConnection::~SqlConnection()
{
    closeSqliteStatements();
    for (SqlKeptRead* read : std::as_const(m_keptReads))
        read->m_connection = nullptr;
    if (m_native && m_inTransaction) {
        QSqlDatabase db = QSqlDatabase::database(m_native->name, false);
        if (db.isOpen()) db.rollback();
    }
    m_inTransaction = false;
    m_native.reset();
}

QString SqlConnection::nativeName() const
{
    return m_native ? m_native->name : QString();
}

bool SqlConnection::sharesNativeWith(const SqlConnection& other) const
{
    return m_native && m_native == other.m_native;
}

void SqlConnection::setConnectString(const QString& connectString)
{
    if (connectString == m_connectString) return;
    if (connected()) disconnect();
    m_connectString = connectString;
    m_dialect = SqlDialect::create(serverKind());
}

ServerKind SqlConnection::serverKind() const
{
    return kindOf(OleDbConnectionString(m_connectString).providerKind());
}

const SqlDialect& SqlConnection::dialect() const
{
    return *m_dialect;
}

QString SqlConnection::databaseName() const
{
    const OleDbConnectionString cs(m_connectString);
    const QString catalog = cs.value({u"Initial Catalog", u"Database"}).trimmed();
    if (!catalog.isEmpty() || serverKind() != ServerKind::Sqlite) return catalog;
    QString file = cs.value({u"Data Source", u"DataSource"}).trimmed();
    file.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return QFileInfo(file).completeBaseName();
}

QString SqlConnection::embeddedDatabaseFile() const
{
    const OleDbConnectionString cs(m_connectString);
    if (cs.providerKind() != OleDbConnectionString::Provider::Sqlite) return {};
    QString file = cs.value({u"Data Source", u"DataSource"}).trimmed();
    if (file.isEmpty() || file == QLatin1String(":memory:")) return file;
    file.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (QFileInfo(file).isRelative())
        file = QDir(m_baseFolder.isEmpty() ? QDir::currentPath() : m_baseFolder).absoluteFilePath(file);
    return QDir::cleanPath(file);
}

bool SqlConnection::connected() const
{
    return m_native && QSqlDatabase::database(m_native->name, false).isOpen();
}

void SqlConnection::connect()
{
    if (connected()) return;
    closeSqliteStatements(); // statements of an earlier session of this connection
    beforeConnect();

    const QString who = m_displayName.isEmpty() ? QStringLiteral("the database") : m_displayName;
    QString prefix = QStringLiteral("Cannot connect to %1: ").arg(who);
    const auto fail = [&](const QString& reason) -> void {
        throw EDatabaseError(prefix + OleDbConnectionString::scrub(reason, m_connectString));
    };

    const OleDbConnectionString cs(m_connectString);
    if (m_connectString.trimmed().isEmpty() || cs.isEmpty())
        fail(QStringLiteral("the connection string is empty"));
    const auto provider = cs.providerKind();
    if (provider == OleDbConnectionString::Provider::Unknown)
        fail(QStringLiteral(
                 "unknown provider \"%1\" (this program knows SQLite, SQLOLEDB.1, SQLNCLI* and MSOLEDBSQL*)")
                 .arg(cs.provider()));
    const ServerKind kind = kindOf(provider);
    m_dialect = SqlDialect::create(kind);
    const QString driverName =
        kind == ServerKind::Sqlite ? QStringLiteral("QSQLITE") : QStringLiteral("QODBC");
    if (!QSqlDatabase::isDriverAvailable(driverName))
        fail(QStringLiteral("the Qt SQL driver %1 is not installed (Debian package %2)")
                 .arg(driverName, kind == ServerKind::Sqlite ? QStringLiteral("libqt6sql6-sqlite")
                                                             : QStringLiteral("libqt6sql6-odbc")));
    m_native.reset();
    m_inTransaction = false;

    if (kind == ServerKind::Sqlite) {
        const QString file = embeddedDatabaseFile();
        if (file.isEmpty())
            fail(QStringLiteral("the connection string names no database file (Data Source)"));
        if (file != QLatin1String(":memory:")) {
            const QFileInfo fi(file);
            if (!fi.exists()) fail(QStringLiteral("the database file \"%1\" does not exist").arg(file));
            if (!fi.isFile()) fail(QStringLiteral("\"%1\" is not a database file").arg(file));
        }
        const QString key = shareKey(file);
        std::shared_ptr<Native> native = key.isEmpty() ? nullptr : Native::shared(key);
        if (!native) {
            try {
                native = openSqlite(file);
            } catch (const EDatabaseError& e) {
                fail(e.message());
            }
            if (!key.isEmpty()) Native::share(native, key);
        }
        m_native = std::move(native);
        m_knownSchemaVersion = schemaVersion();
    } else {
        auto native = std::make_shared<Native>();
        QSqlDatabase db = QSqlDatabase::addDatabase(driverName, native->name);
        OleDbConnectionString::OdbcConnect odbc;
        try {
            odbc = cs.toFreeTds(OleDbConnectionString::freeTdsDriver());
        } catch (const EDatabaseError& e) {
            fail(e.message());
        }
        prefix = QStringLiteral("Cannot connect to %1 on the server %2: ").arg(who, odbc.server);
        db.setDatabaseName(odbc.connectString);
        db.setUserName(QString());
        db.setPassword(QString());
        db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(odbc.loginTimeoutSeconds));
        const bool ok = db.open();
        db.setDatabaseName(QString()); // the ODBC string holds the password: keep it nowhere
        if (!ok) {
            QString reason = errorText(db.lastError());
            if (odbc.kerberos && !reason.contains(QLatin1String("Unknown host")) &&
                !reason.contains(QLatin1String("Unexpected EOF")))
                reason += QStringLiteral(
                    " (Windows authentication on this platform uses the Kerberos ticket of the "
                    "user running the program, from kinit, or a \"DOMAIN\\user\" User ID with "
                    "its Password)");
            fail(reason);
        }
        if (m_defaultLockTimeout != -1) {
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("SET LOCK_TIMEOUT %1").arg(m_defaultLockTimeout))) {
                const QString reason = errorText(q.lastError());
                q.finish();
                db.close();
                fail(reason);
            }
        }
        db = QSqlDatabase();
        m_native = std::move(native);
    }
    emit afterConnect();
}

QString SqlConnection::shareKey(const QString& file) const
{
    if (!m_shareNative || file.isEmpty() || file == QLatin1String(":memory:")) return {};
    // The file itself, however the connection string reached it (links, ".."); the busy
    // time-out is the native connection's; Qt connections serve the thread that made them.
    const QString canonical = QFileInfo(file).canonicalFilePath();
    const int busy = m_defaultLockTimeout < 0 ? kDefaultSqliteBusyMs : m_defaultLockTimeout;
    return QStringLiteral("%1\n%2\n%3")
        .arg(canonical.isEmpty() ? file : canonical)
        .arg(busy)
        .arg(quintptr(QThread::currentThread()));
}

std::shared_ptr<SqlConnection::Native> SqlConnection::openSqlite(const QString& file)
{
    auto native = std::make_shared<Native>();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), native->name);
    const QString uri =
        file == QLatin1String(":memory:")
            ? QStringLiteral("file::memory:")
            : QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded) + QStringLiteral("?mode=rw");
    const int busy = m_defaultLockTimeout < 0 ? kDefaultSqliteBusyMs : m_defaultLockTimeout;
    db.setDatabaseName(uri);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(busy));
    if (!db.open()) throw EDatabaseError(errorText(db.lastError()));
    {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("PRAGMA foreign_keys = ON")) ||
            !q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
            const QString reason = QStringLiteral("\"%1\": %2").arg(file, errorText(q.lastError()));
            q.finish();
            db.close();
            throw EDatabaseError(reason);
        }
    }
    EmbeddedServer::prepareConnection(db);
    return native;
}

void SqlConnection::takeNativeForTransaction()
{
    if (!m_native || m_native->shareKey.isEmpty()) return;
    if (m_native.use_count() == 1) {
        // Nobody else uses it: it simply leaves the shared list.
        m_native->unshare();
        return;
    }
    // Others use it: this connection goes on a native connection of its own. Its kept
    // statements belong to the shared one.
    closeSqliteStatements();
    std::shared_ptr<Native> own;
    try {
        own = openSqlite(embeddedDatabaseFile());
    } catch (const EDatabaseError& e) {
        const QString who = m_displayName.isEmpty() ? QStringLiteral("the database") : m_displayName;
        throw EDatabaseError(QStringLiteral("Cannot connect to %1: %2")
                                 .arg(who, OleDbConnectionString::scrub(e.message(), m_connectString)));
    }
    m_native = std::move(own);
    m_knownSchemaVersion = schemaVersion();
}

void SqlConnection::disconnect()
{
    if (!connected()) {
        closeSqliteStatements();
        m_native.reset();
        m_inTransaction = false;
        return;
    }
    emit beforeDisconnect();
    closeSqliteStatements(); // after the listeners, which may still run statements
    if (m_inTransaction) {
        QSqlDatabase db = QSqlDatabase::database(m_native->name, false);
        if (m_dialect->kind() == ServerKind::Sqlite)
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        else
            db.rollback();
        m_inTransaction = false;
    }
    // Closed with the last connection that uses it.
    m_native.reset();
}

QSqlDatabase SqlConnection::database()
{
    if (!connected()) connect();
    return QSqlDatabase::database(m_native->name, false);
}

// ---- statement cache --------------------------------------------------------------------

// One prepared statement of the cache: the text as written, its translation, and the
// prepared query. inUse while a query handed out by execute() still refers to it.
struct SqlConnection::CachedStatement
{
    QString translated;
    QSqlQuery query;
    bool inUse = false;
    bool cached = false; // false for a one-off (nested use of a text, cache dropped)
    quint64 lastUse = 0;
};

namespace {

sqlite3* sqliteHandleOf(const QSqlDatabase& db)
{
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0) return nullptr;
    return *static_cast<sqlite3* const*>(h.constData());
}

} // namespace

int SqlConnection::schemaVersion()
{
    if (!m_schemaVersionStatement) {
        sqlite3* handle = sqliteHandleOf(QSqlDatabase::database(nativeName(), false));
        if (!handle || sqlite3_prepare_v3(handle, "PRAGMA schema_version", -1, SQLITE_PREPARE_PERSISTENT,
                                          &m_schemaVersionStatement, nullptr) != SQLITE_OK)
            return -1;
    }
    int version = -1;
    if (sqlite3_step(m_schemaVersionStatement) == SQLITE_ROW)
        version = sqlite3_column_int(m_schemaVersionStatement, 0);
    sqlite3_reset(m_schemaVersionStatement);
    return version;
}

void SqlConnection::followSchemaChanges()
{
    // Qt's SQLite driver sizes a row by the column count a statement had before its step;
    // when SQLite re-prepares a statement inside that step because another connection
    // changed the schema, Qt would read the new row with the old column list. So every
    // execute first compares the schema version: when it moved, the connection reloads
    // its schema (any statement that reads the schema table does) and the kept
    // statements, prepared under the old one, are dropped.
    const int version = schemaVersion();
    if (version == m_knownSchemaVersion) return;
    if (m_knownSchemaVersion != -1) {
        dropStatementCache();
        if (sqlite3* handle = sqliteHandleOf(QSqlDatabase::database(nativeName(), false)))
            sqlite3_exec(handle, "SELECT 1 FROM sqlite_master LIMIT 1", nullptr, nullptr, nullptr);
    }
    m_knownSchemaVersion = version;
}

// What execute() hands out: a result that reads through the cached statement. When the
// caller's last copy of the QSqlQuery goes, Qt deletes this result, which resets the
// statement (no cursor or read snapshot outlives the caller) and frees it for the next call.
class SqlConnection::CachedResult final : public QSqlResult
{
public:
    CachedResult(std::shared_ptr<CachedStatement> statement)
        : QSqlResult(statement->query.driver()), m_statement(std::move(statement))
    {
        QSqlQuery& q = m_statement->query;
        setQuery(m_statement->translated);
        setForwardOnly(true);
        setSelect(q.isSelect());
        setActive(q.isActive());
        setAt(QSql::BeforeFirstRow);
    }
    ~CachedResult() override
    {
        m_statement->query.finish();
        m_statement->inUse = false;
    }

protected:
    QVariant data(int i) override { return m_statement->query.value(i); }
    bool isNull(int i) override { return m_statement->query.isNull(i); }
    bool reset(const QString&) override { return false; }
    bool fetch(int i) override { return moved(m_statement->query.seek(i)); }
    bool fetchNext() override { return moved(m_statement->query.next()); }
    bool fetchPrevious() override { return moved(m_statement->query.previous()); }
    bool fetchFirst() override { return moved(m_statement->query.first()); }
    bool fetchLast() override { return moved(m_statement->query.last()); }
    int size() override { return m_statement->query.size(); }
    int numRowsAffected() override { return m_statement->query.numRowsAffected(); }
    QSqlRecord record() const override { return m_statement->query.record(); }
    QVariant lastInsertId() const override { return m_statement->query.lastInsertId(); }
    QVariant handle() const override { return m_statement->query.result()->handle(); }
    void detachFromResultSet() override { m_statement->query.finish(); }

private:
    bool moved(bool ok)
    {
        if (ok) {
            setAt(m_statement->query.at());
        } else {
            setAt(QSql::AfterLastRow);
            if (m_statement->query.lastError().isValid()) setLastError(m_statement->query.lastError());
        }
        return ok;
    }

    std::shared_ptr<CachedStatement> m_statement;
};

int SqlConnection::cachedStatementCount() const
{
    return int(m_statements.size());
}

void SqlConnection::dropStatementCache()
{
    // Statements still held by a caller stay valid until the caller lets go; they are
    // simply no longer found here.
    for (const auto& s : std::as_const(m_statements))
        s->cached = false;
    m_statements.clear();
}

void SqlConnection::closeSqliteStatements()
{
    dropStatementCache();
    for (SqlKeptRead* read : std::as_const(m_keptReads))
        read->release();
    if (m_schemaVersionStatement) {
        sqlite3_finalize(m_schemaVersionStatement);
        m_schemaVersionStatement = nullptr;
    }
    m_knownSchemaVersion = -1;
}

std::shared_ptr<SqlConnection::CachedStatement>
SqlConnection::takeStatement(QSqlDatabase& db, const QString& sql, bool forceNew)
{
    const auto prepareNew = [&]() {
        auto s = std::make_shared<CachedStatement>();
        s->translated = m_dialect->translate(sql);
        s->query = QSqlQuery(db);
        s->query.setForwardOnly(true);
        if (!s->query.prepare(s->translated))
            throw EDatabaseError(
                OleDbConnectionString::scrub(errorText(s->query.lastError()), m_connectString));
        return s;
    };

    auto it = m_statements.find(sql);
    if (it != m_statements.end()) {
        if (forceNew) {
            it.value()->cached = false;
            m_statements.erase(it);
        } else if (it.value()->inUse) {
            return prepareNew(); // a nested execute of the same text: a statement of its own
        } else {
            it.value()->lastUse = ++m_statementClock;
            return it.value();
        }
    }
    auto s = prepareNew();
    if (m_statements.size() >= statementCacheLimit()) {
        // Evict the least recently used statement that nobody holds.
        auto victim = m_statements.end();
        for (auto i = m_statements.begin(); i != m_statements.end(); ++i)
            if (!i.value()->inUse &&
                (victim == m_statements.end() || i.value()->lastUse < victim.value()->lastUse))
                victim = i;
        if (victim != m_statements.end()) {
            victim.value()->cached = false;
            m_statements.erase(victim);
        }
    }
    if (m_statements.size() < statementCacheLimit()) {
        s->cached = true;
        s->lastUse = ++m_statementClock;
        m_statements.insert(sql, s);
    }
    return s;
}

QSqlQuery SqlConnection::execute(const QString& sql, const QVariantList& params)
{
    QSqlDatabase db = database();
    if (m_dialect->kind() == ServerKind::Sqlite) followSchemaChanges();
    for (int attempt = 0;; ++attempt) {
        std::shared_ptr<CachedStatement> s = takeStatement(db, sql, attempt > 0);
        QSqlQuery& q = s->query;
        for (int i = 0; i < params.size(); ++i)
            q.bindValue(i, params[i]);
        if (q.exec()) {
            s->inUse = true;
            return QSqlQuery(new CachedResult(std::move(s)));
        }
        const QSqlError error = q.lastError();
        q.finish();
        // The schema changed under a kept statement (SQLITE_SCHEMA): prepare it again, once.
        if (attempt == 0 && m_dialect->kind() == ServerKind::Sqlite &&
            error.nativeErrorCode() == QLatin1String("17"))
            continue;
        throw EDatabaseError(OleDbConnectionString::scrub(errorText(error), m_connectString));
    }
}

void SqlConnection::startTransaction()
{
    QSqlDatabase db = database();
    if (m_inTransaction)
        throw EDatabaseError(QStringLiteral("A transaction is already active on this connection"));
    if (m_dialect->kind() == ServerKind::Sqlite) {
        takeNativeForTransaction();
        QSqlQuery q(QSqlDatabase::database(m_native->name, false));
        if (!q.exec(QStringLiteral("BEGIN IMMEDIATE"))) throw EDatabaseError(errorText(q.lastError()));
    } else if (!db.transaction()) {
        throw EDatabaseError(errorText(db.lastError()));
    }
    m_inTransaction = true;
}

void SqlConnection::commit()
{
    if (!m_inTransaction) throw EDatabaseError(QStringLiteral("No transaction is active on this connection"));
    QSqlDatabase db = database();
    if (m_dialect->kind() == ServerKind::Sqlite) {
        QSqlQuery q(db);
        // A failed COMMIT (SQLITE_BUSY) leaves the transaction open: the caller may retry or roll back.
        if (!q.exec(QStringLiteral("COMMIT"))) throw EDatabaseError(errorText(q.lastError()));
    } else if (!db.commit()) {
        throw EDatabaseError(errorText(db.lastError()));
    }
    m_inTransaction = false;
}

void SqlConnection::rollback()
{
    if (!m_inTransaction) throw EDatabaseError(QStringLiteral("No transaction is active on this connection"));
    QSqlDatabase db = database();
    m_inTransaction = false;
    if (m_dialect->kind() == ServerKind::Sqlite) {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("ROLLBACK"))) throw EDatabaseError(errorText(q.lastError()));
    } else if (!db.rollback()) {
        throw EDatabaseError(errorText(db.lastError()));
    }
}

DataSet* SqlConnection::createDataSet(QObject* owner)
{
    // A plain dataset bound to this connection; TKvSQLDatabase returns a TKvMSQuery.
    auto* dataSet = new DataSet(owner);
    dataSet->setConnection(this);
    return dataSet;
}

// ---- kept single-row reads -------------------------------------------------------------

SqlKeptRead::SqlKeptRead(SqlConnection* connection, QString sql)
    : m_connection(connection), m_sql(std::move(sql))
{
    if (m_connection) m_connection->m_keptReads.append(this);
}

SqlKeptRead::~SqlKeptRead()
{
    release();
    if (m_connection) m_connection->m_keptReads.removeOne(this);
}

void SqlKeptRead::release()
{
    if (m_stmt) sqlite3_finalize(m_stmt);
    m_stmt = nullptr;
}

namespace {

// Binds one value; texts and bytes are bound without a copy (the caller's values outlive
// the step, and the statement is reset before the call returns).
int bindNative(sqlite3_stmt* st, int index, const QVariant& v)
{
    if (v.isNull()) return sqlite3_bind_null(st, index);
    switch (v.metaType().id()) {
    case QMetaType::QString: {
        const QString& t = *static_cast<const QString*>(v.constData());
        return sqlite3_bind_text16(st, index, t.utf16(), int(t.size() * sizeof(char16_t)), SQLITE_STATIC);
    }
    case QMetaType::QByteArray: {
        const QByteArray& b = *static_cast<const QByteArray*>(v.constData());
        return sqlite3_bind_blob(st, index, b.constData(), int(b.size()), SQLITE_STATIC);
    }
    case QMetaType::Bool:
        return sqlite3_bind_int(st, index, v.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::UChar:
        return sqlite3_bind_int64(st, index, v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(st, index, v.toDouble());
    default: {
        const QString t = v.toString();
        return sqlite3_bind_text16(st, index, t.utf16(), int(t.size() * sizeof(char16_t)), SQLITE_TRANSIENT);
    }
    }
}

} // namespace

bool SqlKeptRead::readText(const QVariantList& params, int column, QString& value)
{
    if (!m_connection) throw EDatabaseError(QStringLiteral("The connection of this read no longer exists"));
    if (!m_stmt) {
        // First use, or the connection closed since: connect when needed, then prepare.
        QSqlDatabase db = m_connection->database();
        if (m_connection->dialect().kind() != ServerKind::Sqlite) {
            QSqlQuery q = m_connection->execute(m_sql, params);
            if (!q.next()) return false;
            value = q.isNull(column) ? QString() : q.value(column).toString();
            return true;
        }
        sqlite3* handle = sqliteHandleOf(db);
        if (!handle)
            throw EDatabaseError(QStringLiteral("The embedded server's connection has no native handle"));
        const QByteArray translated = m_connection->dialect().translate(m_sql).toUtf8();
        if (sqlite3_prepare_v3(handle, translated.constData(), int(translated.size()),
                               SQLITE_PREPARE_PERSISTENT, &m_stmt, nullptr) != SQLITE_OK) {
            const QString message = QString::fromUtf8(sqlite3_errmsg(handle));
            release();
            throw EDatabaseError(message);
        }
    }
    sqlite3_stmt* st = m_stmt;
    const int count = sqlite3_bind_parameter_count(st);
    for (int i = 0; i < count; ++i) {
        const int rc = i < params.size() ? bindNative(st, i + 1, params[i]) : sqlite3_bind_null(st, i + 1);
        if (rc != SQLITE_OK) {
            const QString message = QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(st)));
            sqlite3_clear_bindings(st);
            throw EDatabaseError(message);
        }
    }
    const int rc = sqlite3_step(st);
    bool found = false;
    if (rc == SQLITE_ROW) {
        found = true;
        if (column < 0 || column >= sqlite3_column_count(st)) {
            sqlite3_reset(st);
            sqlite3_clear_bindings(st);
            throw EDatabaseError(QStringLiteral("The statement has no column %1").arg(column));
        }
        if (sqlite3_column_type(st, column) == SQLITE_NULL) {
            value = QString();
        } else {
            const auto* p = static_cast<const char16_t*>(sqlite3_column_text16(st, column));
            value = QString::fromUtf16(p, sqlite3_column_bytes16(st, column) / qsizetype(sizeof(char16_t)));
        }
    } else if (rc != SQLITE_DONE) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(st)));
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        throw EDatabaseError(message);
    }
    // No read stays open, and no bound text of the caller stays referred to.
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    return found;
}
