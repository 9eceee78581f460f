/*
 * Builds a throwaway test site: a temporary folder with a Korvel.Cfg subfolder, an ini naming the
 * base connection string, and a SQLite database holding the seeded ConnectLib registry. Every
 * database access goes through withDatabase, which opens a uniquely named connection, runs a
 * callback and removes the connection, so none outlives a call. The constructor stops at the first
 * failing step and keeps the reason in m_error. Later helpers store their outcome in m_lastError.
 */
#include "TempSite.h"

#include "SiteEnvironment.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Makes connection names distinct, even across threads: the first call gets "tempsite-0" and the
// next "tempsite-1".
QAtomicInt g_counter;

// Runs fn with a short-lived connection to file; returns an error text or empty.
template <typename Fn> QString withDatabase(const QString& file, Fn fn)
{
    const QString name = QStringLiteral("tempsite-%1").arg(g_counter.fetchAndAddRelaxed(1));
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        // SQLite waits up to ten seconds on a locked file instead of failing at once, which
        // matters while code under test holds its own connection.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        if (!db.open())
            error = db.lastError().text();
        else
            error = fn(db);
        db.close();
    }
    // This runs after the block ends, so the QSqlDatabase handle is already destroyed and the
    // connection is no longer referenced when it is removed.
    QSqlDatabase::removeDatabase(name);
    return error;
}

QString run(QSqlDatabase& db, const QString& sql, const QVariantList& params, QVariant* first = nullptr)
{
    QSqlQuery q(db);
    // The error text ends with the statement in brackets, so a failing test shows which SQL
    // failed.
    if (!q.prepare(sql)) return q.lastError().text() + QStringLiteral(" [") + sql + QLatin1Char(']');
    for (const QVariant& p : params)
        q.addBindValue(p);
    if (!q.exec()) return q.lastError().text() + QStringLiteral(" [") + sql + QLatin1Char(']');
    // Only column 0 of the first row is read. With no rows, *first is left untouched.
    if (first && q.next()) *first = q.value(0);
    return {};
}

} // namespace

TempSite::TempSite(bool exportEnvironment)
{
    // Each failing step returns early with m_error set, so isValid() is false and the later steps
    // never run.
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("cannot create a temporary folder");
        return;
    }
    if (!QDir(m_dir.path()).mkpath(QStringLiteral("Korvel.Cfg"))) {
        m_error = QStringLiteral("cannot create Korvel.Cfg");
        return;
    }
    if (!writeIniWithConnStr(baseConnectionString())) {
        // writeIniWithConnStr reports only through m_lastError, so that message is copied here.
        m_error = m_lastError;
        return;
    }
    const QString error = withDatabase(databasePath(), [](QSqlDatabase& db) -> QString {
        // The statements are chained: each runs only while e is still empty, so the first error is
        // the one returned.
        QString e = run(db, QStringLiteral("PRAGMA journal_mode = WAL"), {});
        if (e.isEmpty())
            e = run(db,
                    QStringLiteral(
                        "CREATE TABLE ConnectLib (ProgramID VARCHAR(50) COLLATE NOCASE NOT NULL, "
                        "ConnString VARCHAR(1000) COLLATE NOCASE, HelpFile VARCHAR(255) COLLATE NOCASE, "
                        "LogFile VARCHAR(255) COLLATE NOCASE, UseInitial BOOLEAN DEFAULT 0, "
                        "UNIQUEKEY VARCHAR(22))"),
                    {});
        // The index uses the column's NOCASE collation, so "jail" and "JAIL" count as the same
        // ProgramID.
        if (e.isEmpty())
            e = run(db,
                    QStringLiteral("CREATE UNIQUE INDEX IX_ConnectLib_ProgramID ON ConnectLib (ProgramID)"),
                    {});
        const QStringList ids = {QStringLiteral("CFG"),     QStringLiteral("JAIL"),
                                 QStringLiteral("EmpMast"), QStringLiteral("UserAccess"),
                                 QStringLiteral("CAD"),     QStringLiteral("OFFENSE"),
                                 QStringLiteral("MCT_WEB")};
        // Seed rows have an empty ConnString and UseInitial 1.
        for (const QString& id : ids)
            if (e.isEmpty())
                e = run(db,
                        QStringLiteral(
                            "INSERT INTO ConnectLib (ProgramID, ConnString, UseInitial) VALUES (?, '', 1)"),
                        {id});
        return e;
    });
    if (!error.isEmpty()) {
        m_error = error;
        return;
    }
    if (exportEnvironment) m_environment = std::make_unique<SiteEnvironment>(iniPath());
}

TempSite::~TempSite() = default;

QString TempSite::root() const
{
    return m_dir.path();
}

QString TempSite::configFolder() const
{
    return m_dir.filePath(QStringLiteral("Korvel.Cfg"));
}

QString TempSite::iniPath() const
{
    return configFolder() + QStringLiteral("/Korvel.ini");
}

QString TempSite::databasePath() const
{
    return configFolder() + QStringLiteral("/site.db");
}

bool TempSite::writeIni(const QString& text)
{
    QFile f(iniPath());
    // Truncate discards the previous contents, and a write result of -1 counts as failure.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text.toUtf8()) < 0) {
        m_lastError = QStringLiteral("cannot write ") + iniPath();
        return false;
    }
    return true;
}

bool TempSite::writeIniWithConnStr(const QString& connStr, const QString& extraLines)
{
    // Lines end in CRLF. extraLines is appended verbatim, so it needs its own line endings.
    return writeIni(QStringLiteral("[DataProvider]\r\nConnStr=") + connStr + QStringLiteral("\r\n") +
                    extraLines);
}

void TempSite::setRegistryRow(const QString& programId, const QString& connString, bool useInitial,
                              const QString& helpFile, const QString& logFile)
{
    // Deleting first lets the insert act as a replace without violating the unique index.
    // m_lastError ends up holding the insert's result.
    removeRegistryRow(programId);
    exec(QStringLiteral("INSERT INTO ConnectLib (ProgramID, ConnString, HelpFile, LogFile, UseInitial) "
                        "VALUES (?, ?, ?, ?, ?)"),
         {programId, connString, helpFile, logFile, useInitial ? 1 : 0});
}

void TempSite::removeRegistryRow(const QString& programId)
{
    exec(QStringLiteral("DELETE FROM ConnectLib WHERE ProgramID = ?"), {programId});
}

bool TempSite::exec(const QString& sql, const QVariantList& params)
{
    const QString e = withDatabase(databasePath(), [&](QSqlDatabase& db) { return run(db, sql, params); });
    m_lastError = e;
    return e.isEmpty();
}

QVariant TempSite::scalar(const QString& sql, const QVariantList& params)
{
    QVariant value;
    const QString e =
        withDatabase(databasePath(), [&](QSqlDatabase& db) { return run(db, sql, params, &value); });
    m_lastError = e;
    // The value is returned even on error; it stays invalid if the query failed or returned no
    // rows.
    return value;
}

QString TempSite::createDatabase(const QString& fileName, const QStringList& statements)
{
    const QString path = configFolder() + QLatin1Char('/') + fileName;
    const QString e = withDatabase(path, [&](QSqlDatabase& db) {
        QString err = run(db, QStringLiteral("PRAGMA journal_mode = WAL"), {});
        for (const QString& s : statements)
            if (err.isEmpty()) err = run(db, s, {});
        return err;
    });
    m_lastError = e;
    // The path is returned whether or not the statements succeeded; check lastError().
    return path;
}
