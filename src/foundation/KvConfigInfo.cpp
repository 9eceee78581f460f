/*
 * Answers the per-program lookups with read-only SELECTs on ConnectLib, run on a registry
 * connection the process shares per site folder and connection string. openRegistry finds or
 * creates that connection in a process-wide table of weak pointers. readRegistry wraps each read
 * so that a failure on an already kept connection is retried once on a new one. forgetRegistry
 * drops this component's hold and the table entry after a failure. Each reading lambda resets its
 * output before filling it, so a retried read never keeps results from the failed attempt.
 */
#include "KvConfigInfo.h"

#include "platform/KvExceptions.h"
#include "platform/SqlConnection.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>

bool registryBool(const QVariant& value)
{
    if (value.isNull() || !value.isValid()) return false;
    bool ok = false;
    // Anything that converts to a number is decided by zero ("0" false, "1" or "2.5" true); only
    // text that is not numeric, including empty text, reaches the word tests.
    const double number = value.toDouble(&ok);
    if (ok) return number != 0.0;
    const QString t = value.toString().trimmed();
    return t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
           t.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0 ||
           t.compare(QLatin1String("T"), Qt::CaseInsensitive) == 0 ||
           t.compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0;
}

QString TKvConfigInfo::RegistryDisplayName() const
{
    return QStringLiteral("the connection registry (the base connection string of %1)")
        .arg(FKorvelIni.isEmpty() ? QStringLiteral("the site configuration") : FKorvelIni);
}

namespace {

// The registry connections kept open, by site folder and base connection string. Every
// configuration-info component of the process that reads the same registry shares one;
// it closes when the last of them goes.
QHash<QString, std::weak_ptr<SqlConnection>>& registryConnections()
{
    // Weak pointers keep no connection alive: when its last holder goes, the entry locks to null
    // and is replaced by the next openRegistry.
    static QHash<QString, std::weak_ptr<SqlConnection>> connections;
    return connections;
}

} // namespace

std::shared_ptr<SqlConnection> TKvConfigInfo::openRegistry()
{
    // The NUL separator keeps keys distinct that plain joining would merge, e.g. folder "a" with
    // string "bc" and folder "ab" with string "c".
    const QString key = SiteFolder() + QChar(0) + ConnectionString();
    // A changed SiteFolder or ConnectionString (overlay included) gives a new key, so the old hold
    // is dropped and the matching shared connection is looked up.
    if (m_registry && m_registryKey == key) return m_registry;
    m_registry.reset();
    std::shared_ptr<SqlConnection> connection = registryConnections().value(key).lock();
    if (!connection) {
        connection = std::make_shared<SqlConnection>();
        connection->setDefaultLockTimeout(-1);
        connection->setDisplayName(RegistryDisplayName());
        connection->setBaseFolder(SiteFolder());
        connection->setConnectString(ConnectionString());
        connection->setLoginPrompt(false);
        // Only reads: the program's connections to the registry's file use the same
        // native connection.
        connection->setShareNative(true);
        // Connecting before inserting means a connection whose connect() throws is never
        // registered for others to share.
        connection->connect();
        registryConnections().insert(key, connection);
    }
    m_registry = connection;
    m_registryKey = key;
    return connection;
}

void TKvConfigInfo::forgetRegistry()
{
    if (!m_registry) return;
    const QString key = m_registryKey;
    m_registry.reset();
    // Others may still hold it; new lookups start on a fresh connection.
    registryConnections().remove(key);
}

template <typename Read> void TKvConfigInfo::readRegistry(Read read)
{
    // A kept connection may have been lost since the last lookup (server restarted,
    // network): the read is tried once more on a new connection before it fails.
    for (int attempt = 0;; ++attempt) {
        // Computed before openRegistry: only a connection that already existed may have been lost,
        // so a failure on a freshly made one is rethrown at once. After the first failure
        // forgetRegistry has removed the entry, so the second attempt always opens a new
        // connection.
        const bool kept = m_registry != nullptr ||
                          registryConnections().contains(SiteFolder() + QChar(0) + ConnectionString());
        try {
            std::shared_ptr<SqlConnection> connection = openRegistry();
            read(*connection);
            return;
        } catch (const EKvException&) {
            forgetRegistry();
            if (attempt > 0 || !kept) throw;
        }
    }
}

QString TKvConfigInfo::LookupProgramValue(const QString& AProgramID, const QString& AFieldName,
                                          const QString& ADefault)
{
    if (m_skipLookups) return {};
    // The column name is placed into the statement text, not passed as a parameter, so only plain
    // identifiers pass: "ConnString" is accepted, "ConnString;x" raises EDatabaseError.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!identifier.match(AFieldName).hasMatch())
        throw EDatabaseError(QStringLiteral("Invalid registry column name \"%1\"").arg(AFieldName));

    QString result;
    readRegistry([&](SqlConnection& connection) {
        const SqlDialect& d = connection.dialect();
        QSqlQuery q =
            connection.execute(QStringLiteral("SELECT %1, %2 FROM ConnectLib (readuncommitted) WHERE %3 = ?")
                                   .arg(d.quoteName(AFieldName), d.quoteName(QStringLiteral("UseInitial")),
                                        d.quoteName(QStringLiteral("ProgramID"))),
                               {AProgramID});
        // Cleared inside the lambda so that a retried read starts from empty.
        result.clear();
        // No row leaves the result empty; a row with UseInitial true gives ADefault whatever its
        // column holds.
        if (q.next()) result = registryBool(q.value(1)) ? ADefault : q.value(0).toString();
    });
    return result;
}

void TKvConfigInfo::GetProgramList(QStringList& APrograms)
{
    // Cleared before the skip test, so skipped lookups return an empty list.
    APrograms.clear();
    if (m_skipLookups) return;
    readRegistry([&](SqlConnection& connection) {
        APrograms.clear();
        QSqlQuery q = connection.execute(
            QStringLiteral("SELECT ProgramID FROM ConnectLib (readuncommitted) ORDER BY ProgramID"));
        while (q.next())
            APrograms << q.value(0).toString();
    });
}

QList<ConnectLibRow> TKvConfigInfo::ReadRegistry()
{
    QList<ConnectLibRow> rows;
    readRegistry([&](SqlConnection& connection) {
        // Reset per attempt, so rows from a failed first read never remain.
        rows.clear();
        QSqlQuery q = connection.execute(QStringLiteral(
            "SELECT ProgramID, ConnString, HelpFile, LogFile, UseInitial FROM ConnectLib (readuncommitted) "
            "ORDER BY ProgramID"));
        while (q.next()) {
            ConnectLibRow r;
            r.ProgramID = q.value(0).toString();
            r.ConnString = q.value(1).toString();
            r.HelpFile = q.value(2).toString();
            r.LogFile = q.value(3).toString();
            r.UseInitial = registryBool(q.value(4));
            rows << r;
        }
    });
    return rows;
}
