/*
 * Builds the site database schema from column and table descriptions and keeps it current through
 * numbered steps, each of which is recorded in the SiteSchemaVersion table. create writes the
 * whole schema into an empty database inside one BEGIN IMMEDIATE transaction. migrate takes a file
 * path and picks a route: a missing or empty file gets the full schema. An existing file has its
 * header checked, its version read, and its integrity checked; a backup copy is written, and the
 * missing steps are applied in one transaction. The file helpers at the end create files and
 * folders with restricted modes and flush them with fsync.
 */
#include "SiteSchema.h"

#include "SchemaDefs.h"
#include "SecuritySchema.h"
#include "platform/KvExceptions.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>
#include <QUuid>
#include <QVariant>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

using namespace SiteSchemaDefs;
using SiteSchema::Migration;

// ---------------------------------------------------------------------------------------
// Column vocabulary and DDL generation

namespace SiteSchemaDefs {

namespace {
// noCase marks text columns; createStatements turns it into COLLATE NOCASE, so comparisons and
// indexes on the column ignore letter case.
Column make(const QString& name, const QString& type, bool noCase = false)
{
    Column c;
    c.name = name;
    c.type = type;
    c.noCase = noCase;
    return c;
}
} // namespace

// A text column compared without letter case; for example, 'abc' and 'ABC' match in a WHERE clause
// or collide in a unique index.
Column str(const QString& name, int width)
{
    return make(name, QStringLiteral("VARCHAR(%1)").arg(width), true);
}
Column fixed(const QString& name, int width)
{
    return make(name, QStringLiteral("CHAR(%1)").arg(width), true);
}
// Same type as str but without noCase, so values referring to keys are compared exactly, letter
// case included.
Column keyRef(const QString& name, int width)
{
    return make(name, QStringLiteral("VARCHAR(%1)").arg(width));
}
Column integer(const QString& name)
{
    return make(name, QStringLiteral("INTEGER"));
}
Column small(const QString& name)
{
    return make(name, QStringLiteral("SMALLINT"));
}
Column int64(const QString& name)
{
    return make(name, QStringLiteral("BIGINT"));
}
// createStatements emits PRIMARY KEY AUTOINCREMENT for this column, so SQLite assigns increasing
// numbers and does not reuse those of deleted rows.
Column identity(const QString& name)
{
    Column c = make(name, QStringLiteral("INTEGER"));
    c.identity = true;
    return c;
}
Column boolean(const QString& name)
{
    return make(name, QStringLiteral("BOOLEAN"));
}
// The default is written as the literal 1 or 0, which is how SQLite stores a BOOLEAN column.
Column boolean(const QString& name, bool defaultValue)
{
    return make(name, QStringLiteral("BOOLEAN"))
        .withDefault(defaultValue ? QStringLiteral("1") : QStringLiteral("0"));
}
Column datetime(const QString& name)
{
    return make(name, QStringLiteral("DATETIME"));
}
Column flt(const QString& name)
{
    return make(name, QStringLiteral("FLOAT"));
}
Column currency(const QString& name)
{
    return make(name, QStringLiteral("DECIMAL(19,4)"));
}
Column memo(const QString& name)
{
    return make(name, QStringLiteral("TEXT"), true);
}
Column wideMemo(const QString& name)
{
    return make(name, QStringLiteral("NTEXT"), true);
}
Column blob(const QString& name)
{
    return make(name, QStringLiteral("BLOB"));
}
// createStatements adds this column to any table whose column list does not name its key column.
// The DEFAULT fills it whenever an insert leaves it out.
Column uniqueKey(const QString& name, int width)
{
    // 11 random bytes written as 22 upper-case hexadecimal digits: symbols of the key
    // alphabet, so a key made by the database looks like any other key.
    return make(name, QStringLiteral("VARCHAR(%1)").arg(width))
        .required()
        .withDefault(QStringLiteral("(hex(randomblob(11)))"));
}

// Any double quote inside the name is doubled, so the result is always one quoted identifier; for
// example, a"b becomes "a""b".
QString quoteName(const QString& name)
{
    QString n = name;
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

// Returns the statements in a fixed order: CREATE TABLE, then the unique PK_ index on the key
// column, then each declared index. For a table Foo keyed on UNIQUEKEY, the second statement is
// CREATE UNIQUE INDEX "PK_Foo" ON "Foo" ("UNIQUEKEY").
QStringList createStatements(const Table& table)
{
    QList<Column> columns = table.columns;
    bool hasKey = false;
    // The key column is matched without letter case, so a column listed as UniqueKey is not added
    // a second time as UNIQUEKEY.
    for (const Column& c : columns)
        if (c.name.compare(table.keyColumn, Qt::CaseInsensitive) == 0) hasKey = true;
    if (!hasKey) columns.append(uniqueKey(table.keyColumn));

    QStringList defs;
    for (const Column& c : columns) {
        QString d = quoteName(c.name) + QLatin1Char(' ') + c.type;
        // Clauses are appended in a fixed order (primary key, NOT NULL, DEFAULT, COLLATE) to form
        // one column definition.
        if (c.identity) d += QStringLiteral(" PRIMARY KEY AUTOINCREMENT");
        if (c.notNull) d += QStringLiteral(" NOT NULL");
        if (!c.defaultSql.isEmpty()) d += QStringLiteral(" DEFAULT ") + c.defaultSql;
        if (c.noCase) d += QStringLiteral(" COLLATE NOCASE");
        defs << d;
    }
    QStringList out;
    out << QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteName(table.name), defs.join(QStringLiteral(", ")));
    out << QStringLiteral("CREATE UNIQUE INDEX %1 ON %2 (%3)")
               .arg(quoteName(QStringLiteral("PK_") + table.name), quoteName(table.name),
                    quoteName(table.keyColumn));
    for (const Index& ix : table.indexes) {
        QStringList cols;
        for (const QString& col : ix.columns) {
            // A trailing " DESC" (5 characters) is taken off before quoting and put back after it;
            // for example, "Date DESC" becomes "Date" DESC rather than one quoted name with a
            // space in it.
            if (col.endsWith(QStringLiteral(" DESC")))
                cols << quoteName(col.left(col.size() - 5)) + QStringLiteral(" DESC");
            else
                cols << quoteName(col);
        }
        out << QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                   .arg(ix.unique ? QStringLiteral("UNIQUE ") : QString(), quoteName(ix.name),
                        quoteName(table.name), cols.join(QStringLiteral(", ")));
    }
    return out;
}

// Parameters are bound by position, in list order, to the ? markers. On failure the error text is
// followed by a newline and the SQL, which callers such as buildFailure in SiteAdmin flatten into
// one line.
void exec(QSqlDatabase& db, const QString& sql, const QVariantList& params)
{
    QSqlQuery q(db);
    if (!q.prepare(sql)) throw EDatabaseError(q.lastError().text() + QStringLiteral("\n") + sql);
    for (const QVariant& p : params)
        q.addBindValue(p);
    if (!q.exec()) throw EDatabaseError(q.lastError().text() + QStringLiteral("\n") + sql);
}

} // namespace SiteSchemaDefs

// ---------------------------------------------------------------------------------------
// Versions and migrations

namespace {

const QString kVersionTable = QStringLiteral("SiteSchemaVersion");

// The table groups are joined in a fixed order; createVersion1 creates the tables in this order
// and tableNames reports them in the same order.
QList<Table> allTables()
{
    QList<Table> all;
    all << masterTables() << codeTables() << housingTables() << classificationTables() << operationsTables()
        << reportTables() << productTables();
    return all;
}

// Version 1: the whole schema of the first release.
void createVersion1(QSqlDatabase& db)
{
    // The security tables come first; the views are created only after all tables, since a view's
    // SELECT refers to them; seed rows are inserted last.
    SecuritySchema::createTables(db);
    for (const Table& t : allTables())
        for (const QString& sql : createStatements(t))
            exec(db, sql);
    for (const View& v : masterViews())
        exec(db, QStringLiteral("CREATE VIEW %1 AS %2").arg(quoteName(v.name), v.selectSql));
    SecuritySchema::seed(db);
    insertSeedRows(db);
}

// Version 2: a shared setting is one row. Two stations writing a setting that did not
// exist yet could both insert it; of such rows the newest (the last inserted) stays, and
// a unique index on group and name (compared as the columns compare, without letter
// case) lets the writer's insert fail instead, so that it updates the row the other
// station made.
void uniqueSharedSettings(QSqlDatabase& db)
{
    // The duplicates are removed before the unique index is built, since CREATE UNIQUE INDEX fails
    // on a table that already holds duplicate pairs. MAX(rowid) keeps the row inserted last in
    // each group.
    exec(db, QStringLiteral("DELETE FROM SharedINI WHERE rowid NOT IN "
                            "(SELECT MAX(rowid) FROM SharedINI GROUP BY VariableGroup, VariableId)"));
    // Any earlier index of this name is dropped, so the unique one can take its place under the
    // same name.
    exec(db, QStringLiteral("DROP INDEX IF EXISTS \"IX_SharedINI_Variable\""));
    exec(db, QStringLiteral("CREATE UNIQUE INDEX \"IX_SharedINI_Variable\" ON \"SharedINI\" "
                            "(\"VariableGroup\", \"VariableId\")"));
}

// Holds one private SQLite connection and removes it on every way out.
class PrivateConnection
{
public:
    // The UUID gives each instance its own connection name, so several can be open at once. Extra
    // options are appended after a ';' behind the busy timeout of 10000 ms.
    explicit PrivateConnection(const QString& file, const QString& options = {})
        : m_name(QStringLiteral("SiteSchema-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        {
            // This local handle goes out of scope before m_db takes a handle of its own, so no
            // stray copy of the connection is left.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
            db.setDatabaseName(file);
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000") +
                                 (options.isEmpty() ? QString() : QStringLiteral(";") + options));
        }
        m_db = QSqlDatabase::database(m_name, false);
        if (!m_db.open())
            throw EDatabaseError(QStringLiteral("The site database \"%1\" cannot be opened: %2")
                                     .arg(QDir::toNativeSeparators(file), m_db.lastError().text()));
    }
    // m_db is emptied before removeDatabase, which expects no handle to the connection to remain
    // in use.
    ~PrivateConnection()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    QSqlDatabase& db() { return m_db; }

private:
    QString m_name;
    QSqlDatabase m_db;
};

// The name is compared without letter case, as SQLite treats table names.
bool hasTable(QSqlDatabase& db, const QString& name)
{
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral(
            "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE")))
        throw EDatabaseError(q.lastError().text());
    q.addBindValue(name);
    if (!q.exec() || !q.next()) throw EDatabaseError(q.lastError().text());
    return q.value(0).toInt() > 0;
}

// Counts tables and views, leaving out SQLite's own sqlite_ objects; create uses it to refuse a
// database that already holds anything.
int userTableCount(QSqlDatabase& db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type IN ('table', 'view')"
                               " AND name NOT LIKE 'sqlite_%'")) ||
        !q.next())
        throw EDatabaseError(q.lastError().text());
    return q.value(0).toInt();
}

// As with every table built by createStatements, this table also receives the PK_ unique index on
// its key column. The unique index on Version refuses a second row for the same step.
void createVersionTable(QSqlDatabase& db)
{
    Table t;
    t.name = kVersionTable;
    t.columns = {integer(QStringLiteral("Version")).required(), str(QStringLiteral("Description"), 200),
                 datetime(QStringLiteral("AppliedOn")).required()};
    t.indexes = {Index{QStringLiteral("IX_SiteSchemaVersion_Version"), {QStringLiteral("Version")}, true}};
    for (const QString& sql : createStatements(t))
        exec(db, sql);
}

// Steps at or below fromVersion are skipped. Each applied step inserts its version row right after
// running, so both stay inside the caller's transaction. Only EKvException is rewrapped with the
// step number and description; any other exception passes through unchanged.
void applySteps(QSqlDatabase& db, const QList<Migration>& steps, int fromVersion)
{
    for (const Migration& m : steps) {
        if (m.version <= fromVersion) continue;
        try {
            m.apply(db);
            exec(db,
                 QStringLiteral(
                     "INSERT INTO SiteSchemaVersion (Version, Description, AppliedOn) VALUES (?, ?, ?)"),
                 {m.version, m.description,
                  QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))});
        } catch (const EKvException& e) {
            throw EDatabaseError(QStringLiteral("Schema step %1 (%2) failed: %3")
                                     .arg(m.version)
                                     .arg(m.description, e.message()));
        }
    }
}

// Versions must rise strictly and each step must have an apply function, but they need not start
// at 1 or be consecutive: 1, 2, 5 passes, while 1, 3, 3 fails. An empty list passes here.
void checkSteps(const QList<Migration>& steps)
{
    int last = 0;
    for (const Migration& m : steps) {
        if (m.version <= last || !m.apply)
            throw EDatabaseError(QStringLiteral("The schema steps are not in ascending version order."));
        last = m.version;
    }
}

void begin(QSqlDatabase& db)
{
    // IMMEDIATE takes the write lock at once, so two stations migrating together run one after the
    // other. The second waits up to the busy timeout and then finds the new version.
    exec(db, QStringLiteral("BEGIN IMMEDIATE"));
}
void commit(QSqlDatabase& db)
{
    exec(db, QStringLiteral("COMMIT"));
}
void rollback(QSqlDatabase& db)
{
    QSqlQuery q(db);
    q.exec(QStringLiteral("ROLLBACK")); // nothing to undo when the transaction already ended
}

// Reads size bytes, most significant first; for example, bytes 0x10 0x00 give 4096.
quint32 bigEndian(const QByteArray& b, int at, int size)
{
    quint32 v = 0;
    for (int i = 0; i < size; ++i)
        v = (v << 8) | quint8(b.at(at + i));
    return v;
}

// Refuses a file that is not a SQLite database or is shorter than its header says,
// without opening it through SQLite (which would accept and later trip over either).
void checkFileHeader(const QString& file)
{
    const QString shown = QDir::toNativeSeparators(file);
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw EDatabaseError(
            QStringLiteral("The site database \"%1\" cannot be read: %2").arg(shown, f.errorString()));
    const qint64 size = f.size();
    const QByteArray header = f.read(100);
    static const QByteArray magic("SQLite format 3\0", 16);
    if (header.size() < 16 || !header.startsWith(magic))
        throw EDatabaseError(
            QStringLiteral("The file \"%1\" is not a site database (not a SQLite database file).")
                .arg(shown));
    if (header.size() < 100)
        throw EDatabaseError(
            QStringLiteral("The site database \"%1\" is truncated (%2 bytes).").arg(shown).arg(size));
    // The page size lies at offset 16, and the stored value 1 stands for 65536 in SQLite's file
    // format. A size is accepted only as a power of two from 512 to 65536; for example, 4096 &
    // 4095 is 0.
    quint32 pageSize = bigEndian(header, 16, 2);
    if (pageSize == 1) pageSize = 65536;
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
        throw EDatabaseError(
            QStringLiteral("The site database \"%1\" is damaged (bad page size).").arg(shown));
    // The page count at offset 28 is trusted only when the number at offset 92 equals the change
    // counter at offset 24. With 10 pages of 4096 bytes, a file of 32768 bytes is refused as
    // truncated because it is below 40960.
    const quint32 changeCounter = bigEndian(header, 24, 4);
    const quint32 pageCount = bigEndian(header, 28, 4);
    const quint32 validFor = bigEndian(header, 92, 4);
    if (pageCount > 0 && validFor == changeCounter && size < qint64(pageCount) * pageSize)
        throw EDatabaseError(QStringLiteral("The site database \"%1\" is truncated: %2 bytes of %3.")
                                 .arg(shown)
                                 .arg(size)
                                 .arg(qint64(pageCount) * pageSize));
}

void checkIntegrity(QSqlDatabase& db, const QString& file)
{
    // quick_check returns the single row "ok" or one row per problem; only the first three
    // problems go into the message, to keep it short.
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA quick_check")))
        throw EDatabaseError(QStringLiteral("The site database \"%1\" is damaged: %2")
                                 .arg(QDir::toNativeSeparators(file), q.lastError().text()));
    QStringList problems;
    while (q.next()) {
        const QString line = q.value(0).toString();
        if (line != QLatin1String("ok")) problems << line;
    }
    if (!problems.isEmpty())
        throw EDatabaseError(
            QStringLiteral("The site database \"%1\" is damaged: %2")
                .arg(QDir::toNativeSeparators(file), problems.mid(0, 3).join(QStringLiteral("; "))));
}

void checkWritable(const QString& file, bool fileExists)
{
    const QFileInfo info(file);
    const QString folder = info.absolutePath();
    const QFileInfo folderInfo(folder);
    if (!folderInfo.exists() || !folderInfo.isDir())
        throw EDatabaseError(
            QStringLiteral("The site folder \"%1\" does not exist.").arg(QDir::toNativeSeparators(folder)));
    // Asked of the file system itself (permissions, ACLs, read-only mounts): SQLite needs
    // to create its journal beside the file, and the backup copy goes there too.
    QTemporaryFile probe(folder + QStringLiteral("/.jailcfg-probe-XXXXXX"));
    // A real temporary file is created to ask the question; QTemporaryFile removes it again when
    // probe goes out of scope.
    if (!probe.open())
        throw EDatabaseError(
            QStringLiteral("The site folder \"%1\" is read-only; the site database \"%2\" cannot be "
                           "created or brought up to date there.")
                .arg(QDir::toNativeSeparators(folder), info.fileName()));
    probe.close();
    // Opening the existing file for reading and writing finds a read-only file before any backup
    // or schema change is tried.
    if (fileExists) {
        QFile f(file);
        if (!f.open(QIODevice::ReadWrite))
            throw EDatabaseError(
                QStringLiteral("The site database \"%1\" is read-only; it cannot be brought up to "
                               "date.")
                    .arg(QDir::toNativeSeparators(file)));
    }
}

// The name never overwrites an earlier copy; for example, site.db at version 2 gives
// site.db.v2.bak, then site.db.v2-2.bak, site.db.v2-3.bak and so on.
QString backupName(const QString& file, int oldVersion)
{
    QString name = QStringLiteral("%1.v%2.bak").arg(file).arg(oldVersion);
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = QStringLiteral("%1.v%2-%3.bak").arg(file).arg(oldVersion).arg(n);
    return name;
}

// A consistent copy of the open database (whatever its journal mode) through SQLite's
// online backup.
void writeBackup(QSqlDatabase& db, const QString& target)
{
    const QVariant handle = db.driver()->handle();
    sqlite3* source = nullptr;
    // The driver handle is used only when it really is a sqlite3 pointer; anything else leaves
    // source null and is refused.
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        source = *static_cast<sqlite3* const*>(handle.constData());
    if (!source)
        throw EDatabaseError(QStringLiteral("The site database cannot be copied (no SQLite handle)."));

    // Created first with the database file's mode and group: SQLite would make it
    // readable by everybody.
    SiteSchema::writeSiteFile(target, QByteArray(), db.databaseName());
    sqlite3* dest = nullptr;
    const QByteArray path = QFile::encodeName(target);
    int rc = sqlite3_open_v2(path.constData(), &dest, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    QString error;
    if (rc == SQLITE_OK) {
        sqlite3_backup* backup = sqlite3_backup_init(dest, "main", source, "main");
        if (backup) {
            // A step count of -1 copies all pages in one call, so SQLITE_DONE is the only success.
            rc = sqlite3_backup_step(backup, -1);
            if (rc != SQLITE_DONE) error = QString::fromUtf8(sqlite3_errstr(rc));
            sqlite3_backup_finish(backup);
        } else {
            error = QString::fromUtf8(sqlite3_errmsg(dest));
        }
    } else {
        error = dest ? QString::fromUtf8(sqlite3_errmsg(dest)) : QString::fromUtf8(sqlite3_errstr(rc));
    }
    // dest is closed on every path, including after a failed open that still returned a handle.
    sqlite3_close(dest);
    if (!error.isEmpty()) {
        // A partly written copy is removed, so a failed backup leaves no file that looks like a
        // good one.
        QFile::remove(target);
        throw EDatabaseError(QStringLiteral("The backup copy \"%1\" could not be written: %2")
                                 .arg(QDir::toNativeSeparators(target), error));
    }
}

// The version of an open database whose header already passed; wraps SQLite's own
// complaints about damaged files into a message that names the file.
int readVersion(QSqlDatabase& db, const QString& file)
{
    {
        // A plain read of sqlite_master runs first, so a file that cannot be read at all gets
        // unreadableMessage's cause (read-only mount, folder rights, damage) rather than a bare
        // SQL error.
        QSqlQuery probe(db);
        if (!probe.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master")))
            throw EDatabaseError(SiteSchema::unreadableMessage(file, probe.lastError()));
    }
    try {
        return SiteSchema::version(db);
    } catch (const EKvException& e) {
        throw EDatabaseError(QStringLiteral("The site database \"%1\" cannot be read (damaged or not a site "
                                            "database): %2")
                                 .arg(QDir::toNativeSeparators(file), e.message()));
    }
}

} // namespace

namespace SiteSchema {

const QList<Migration>& migrations()
{
    // Steps must be appended with a higher version, never renumbered, since databases in use
    // record the versions already applied.
    static const QList<Migration> steps = {
        {1, QStringLiteral("The whole schema of the first release"), createVersion1},
        {2, QStringLiteral("Login sessions record their last use"), SecuritySchema::addSessionLastUsed},
        {3, QStringLiteral("One row per shared setting"), uniqueSharedSettings},
    };
    return steps;
}

int programVersion()
{
    // The last step's version is the one this program writes; with the list above it is 3.
    return migrations().constLast().version;
}

// A database without the version table counts as version 0. MAX over an empty table gives NULL,
// which toInt also turns into 0.
int version(QSqlDatabase& db)
{
    if (!hasTable(db, kVersionTable)) return 0;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT MAX(Version) FROM SiteSchemaVersion")) || !q.next())
        throw EDatabaseError(q.lastError().text());
    return q.value(0).toInt();
}

void create(QSqlDatabase& db)
{
    create(db, migrations());
}

// The step list is checked before anything is written. Everything runs in one transaction, so a
// failure leaves the database as empty as it was.
void create(QSqlDatabase& db, const QList<Migration>& steps)
{
    checkSteps(steps);
    if (userTableCount(db) > 0)
        throw EDatabaseError(
            QStringLiteral("The database already holds tables; the site schema is created only on an "
                           "empty database."));
    begin(db);
    try {
        createVersionTable(db);
        applySteps(db, steps, 0);
        commit(db);
    } catch (...) {
        rollback(db);
        throw;
    }
}

void migrate(const QString& siteDatabaseFile)
{
    migrate(siteDatabaseFile, migrations());
}

// Five cases: a missing or empty file gets the whole schema; a file without version and without
// tables also gets it; a newer version is refused; an equal version is left as it is; an older one
// is backed up and brought forward.
void migrate(const QString& siteDatabaseFile, const QList<Migration>& steps)
{
    checkSteps(steps);
    if (steps.isEmpty()) throw EDatabaseError(QStringLiteral("There are no schema steps."));
    const int target = steps.constLast().version;
    const QString file = QFileInfo(siteDatabaseFile).absoluteFilePath();
    const QString shown = QDir::toNativeSeparators(file);
    const QFileInfo info(file);

    if (info.exists() && !info.isFile())
        throw EDatabaseError(QStringLiteral("The site database \"%1\" is not a file.").arg(shown));

    // A new site: a missing or empty file receives the whole schema.
    if (!info.exists() || info.size() == 0) {
        const bool existed = info.exists();
        checkWritable(file, existed);
        bool created = false;
        try {
            PrivateConnection conn(file);
            created = true;
            create(conn.db(), steps);
        } catch (...) {
            if (created && !existed) QFile::remove(file);
            throw;
        }
        return;
    }

    checkFileHeader(file);
    PrivateConnection conn(file);
    QSqlDatabase& db = conn.db();
    const int current = readVersion(db, file);
    // Version 0 together with tables means a database of another kind, which is not written over.
    if (current == 0) {
        if (userTableCount(db) > 0)
            throw EDatabaseError(
                QStringLiteral("The database \"%1\" holds tables but no site schema version; it is not "
                               "a site database of this program.")
                    .arg(shown));
        checkWritable(file, true);
        create(db, steps);
        return;
    }
    if (current > target)
        throw EDatabaseError(
            QStringLiteral("The site database \"%1\" has schema version %2, which is newer than "
                           "version %3 of this program. Install the program version that "
                           "matches the site.")
                .arg(shown)
                .arg(current)
                .arg(target));
    if (current == target) return;

    checkWritable(file, true);
    // The integrity check and backup come before the transaction, so a damaged file is refused and
    // a copy of the old version exists before anything changes.
    checkIntegrity(db, file);
    writeBackup(db, backupName(file, current));

    begin(db);
    try {
        // Another station may have brought the file up to date since it was read.
        const int now = version(db);
        if (now > target)
            throw EDatabaseError(
                QStringLiteral("The site database \"%1\" has schema version %2, which is newer than "
                               "version %3 of this program.")
                    .arg(shown)
                    .arg(now)
                    .arg(target));
        applySteps(db, steps, now);
        commit(db);
    } catch (const EKvException& e) {
        rollback(db);
        throw EDatabaseError(
            QStringLiteral("The site database \"%1\" could not be brought from schema version %2 to "
                           "%3; it was left unchanged. %4")
                .arg(shown)
                .arg(current)
                .arg(target)
                .arg(e.message()));
    } catch (...) {
        rollback(db);
        throw;
    }
}

QStringList tableNames()
{
    QStringList names;
    for (const Table& t : allTables())
        names << t.name;
    return names;
}

QStringList viewNames()
{
    QStringList names;
    for (const View& v : masterViews())
        names << v.name;
    return names;
}

// Keeps the part after the first '$'; for example, Foo$IX_Bar gives IX_Bar, and a name without '$'
// is returned unchanged.
QString productIndexName(const QString& storedIndexName)
{
    const int at = storedIndexName.indexOf(QLatin1Char('$'));
    return at < 0 ? storedIndexName : storedIndexName.mid(at + 1);
}

namespace {

QString osError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

// O_EXCL refuses a path that already exists, so no existing file is ever overwritten. With
// likeFile, the mode and group are copied from that file, with the bits for others and the special
// bits masked off by 0770; for example, 0664 becomes 0660.
void writeSiteFile(const QString& path, const QByteArray& content, const QString& likeFile)
{
    const QString shown = QDir::toNativeSeparators(path);
    mode_t mode = kSiteFileMode;
    gid_t group = gid_t(-1);
    if (!likeFile.isEmpty()) {
        struct stat model
        {
        };
        if (::stat(QFile::encodeName(likeFile).constData(), &model) == 0) {
            mode = model.st_mode & 0770;
            group = model.st_gid;
        }
    }
    const QByteArray name = QFile::encodeName(path);
    // The file is created with 0600, so nobody else can read it before the final mode is set.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) throw EKvException(QStringLiteral("Cannot create \"%1\": %2").arg(shown, osError(errno)));
    int error = 0;
    // The mode is set explicitly: the umask may only have taken bits away.
    if (::fchmod(fd, mode) != 0) error = errno;
    // EPERM is tolerated: an owner who is not a member of the model's group keeps the default
    // group, and the file is still written.
    if (!error && group != gid_t(-1) && ::fchown(fd, uid_t(-1), group) != 0 && errno != EPERM) error = errno;
    qsizetype done = 0;
    while (!error && done < content.size()) {
        const ssize_t n = ::write(fd, content.constData() + done, size_t(content.size() - done));
        // An interrupted write is retried. A write that reports 0 bytes is treated as a full disk
        // (ENOSPC), so the loop cannot spin forever.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            error = n < 0 ? errno : ENOSPC;
        else
            done += n;
    }
    if (!error && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && !error) error = errno;
    // On any failure the file is removed, so a caller never finds a partial file under the final
    // name.
    if (error) {
        ::unlink(name.constData());
        throw EKvException(QStringLiteral("Cannot write \"%1\": %2").arg(shown, osError(error)));
    }
}

void makeSiteFolder(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    // mkdir fails when the folder already exists, so the caller always gets a new, empty folder.
    // The folder is made with 0700 and then given kSiteFolderMode, so the umask cannot take bits
    // away.
    if (::mkdir(name.constData(), 0700) != 0 || ::chmod(name.constData(), kSiteFolderMode) != 0)
        throw EKvException(QStringLiteral("Cannot create the folder \"%1\": %2")
                               .arg(QDir::toNativeSeparators(path), osError(errno)));
}

QString unreadableMessage(const QString& databaseFile, const QSqlError& error)
{
    const QString shown = QDir::toNativeSeparators(databaseFile);
    const QByteArray file = QFile::encodeName(databaseFile);
    const QByteArray folder = QFile::encodeName(QFileInfo(databaseFile).absolutePath());
    struct statvfs fs
    {
    };
    // The checks go from the most general cause to the most specific (read-only file system, then
    // folder rights, then file rights), and the SQLite error is consulted only after these.
    if (::statvfs(folder.constData(), &fs) == 0 && (fs.f_flag & ST_RDONLY))
        return QStringLiteral(
                   "The site database \"%1\" lies on a read-only file system; a site database is used "
                   "only where it can be written (SQLite writes its journal beside it even to read).")
            .arg(shown);
    if (::access(folder.constData(), W_OK) != 0)
        return QStringLiteral(
                   "The folder of the site database \"%1\" is read-only for this account; SQLite needs "
                   "to write its journal files there.")
            .arg(shown);
    if (::access(file.constData(), W_OK) != 0)
        return QStringLiteral("The site database \"%1\" is read-only for this account.").arg(shown);
    // The low byte of an extended code is the primary code; for example, 779 & 0xff gives 11,
    // which is SQLITE_CORRUPT.
    const int code = error.nativeErrorCode().toInt() & 0xff; // the primary code of an extended one
    if (code == SQLITE_CORRUPT || code == SQLITE_NOTADB)
        return QStringLiteral("The site database \"%1\" is damaged: %2").arg(shown, error.databaseText());
    return QStringLiteral("The site database \"%1\" cannot be read: %2").arg(shown, error.text());
}

void syncFolder(const QString& path)
{
    // Flushes the folder's entries, so a file just created or renamed there survives a crash. A
    // folder that cannot be opened is passed over silently.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    const int rc = ::fsync(fd);
    // errno is saved before close, which could change it.
    const int error = errno;
    ::close(fd);
    // Some file systems cannot sync a folder (EINVAL); what matters is a failed write.
    if (rc != 0 && error != EINVAL && error != EROFS)
        throw EKvException(QStringLiteral("Cannot write the folder \"%1\": %2")
                               .arg(QDir::toNativeSeparators(path), osError(error)));
}

} // namespace SiteSchema
