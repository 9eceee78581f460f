/*
 * Maps a stored provider text to a provider identifier and back. It also makes a database
 * connection take its connect string from a configuration-info component, looked up by
 * ProgramName. setProgramName and setKvConfigInfo refresh or clear the connect string whenever
 * either value changes. beforeConnect refreshes it once more and turns a missing or failed lookup
 * into an EDatabaseError that names the program id. Datasets created by the connection are
 * TKvMSQuery objects bound to it.
 */
#include "KvSQLDatabase.h"

#include "foundation/KvMSAccess.h"
#include "platform/KvExceptions.h"

#include <QRegularExpression>

// ---- TKvSQLDatabaseOptions ------------------------------------------------------------

void TKvSQLDatabaseOptions::loadProvider(const QString& stored)
{
    const QString v = stored.trimmed();
    FLoadedProviderText = v;
    // Text starting with "pr" (case-sensitive) is already an identifier and is taken unchanged.
    if (v.startsWith(QLatin1String("pr"))) {
        FLoadedProviderValueType = ProviderValueType::Identifier;
        m_provider = v;
        m_ncVersion.clear();
        return;
    }
    FLoadedProviderValueType = v.isEmpty() ? ProviderValueType::None : ProviderValueType::Text;
    // Compiled once; the first group captures the version digits. For example, "SQLNCLI11.1" gives
    // prNativeClient with version "11", and plain "SQLNCLI" gives an empty version.
    static const QRegularExpression nc(QStringLiteral("^SQLNCLI(\\d*)(\\.\\d+)?$"),
                                       QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression ms(QStringLiteral("^MSOLEDBSQL(\\d*)(\\.\\d+)?$"),
                                       QRegularExpression::CaseInsensitiveOption);
    const auto m = nc.match(v);
    if (m.hasMatch()) {
        m_provider = QStringLiteral("prNativeClient");
        m_ncVersion = m.captured(1);
    } else if (ms.match(v).hasMatch()) {
        m_provider = QStringLiteral("prMSOLEDB");
        m_ncVersion.clear();
    } else if (v.startsWith(QLatin1String("SQLOLEDB"), Qt::CaseInsensitive)) {
        m_provider = QStringLiteral("prSQL");
        m_ncVersion.clear();
    } else {
        // Any other text, including empty text, falls back to prAuto.
        m_provider = QStringLiteral("prAuto");
        m_ncVersion.clear();
    }
}

QString TKvSQLDatabaseOptions::storedProvider() const
{
    // Provider text is written back exactly as it was read, so "sqloledb.1" stays "sqloledb.1"
    // rather than becoming prSQL. Empty stored text is written back as prAuto.
    return FLoadedProviderValueType == ProviderValueType::Text ? FLoadedProviderText : m_provider;
}

// ---- TKvSQLDatabase ---------------------------------------------------------------------

TKvSQLDatabase::TKvSQLDatabase(QObject* owner) : SqlConnection(owner), m_options(this)
{
    // Starts with no connect string and no login prompt, until a program name and configuration
    // info supply one.
    setConnectString(QString());
    setLoginPrompt(false);
    // The program ids of a site mostly reach one database file: their connections share
    // its native connection (a transaction still runs on a connection of its own).
    setShareNative(true);
}

TKvSQLDatabase::~TKvSQLDatabase() = default;

QString TKvSQLDatabase::connectionLabel() const
{
    return FProgramName.isEmpty() ? QString() : QStringLiteral("program id \"%1\"").arg(FProgramName);
}

void TKvSQLDatabase::setProgramName(const QString& value)
{
    FProgramName = value;
    setDisplayName(connectionLabel());
    if (!value.isEmpty()) {
        m_programNameWasSet = true;
        RefreshConnectString();
    } else if (m_programNameWasSet) {
        // Clearing the program name empties the connect string only if a program name was set
        // before, so a connect string given directly is kept.
        ClearConnectString();
    }
}

void TKvSQLDatabase::setKvConfigInfo(TKvCustomConfigInfo* value)
{
    // QPointer is the removal notice: it clears itself when the component is destroyed.
    FKvConfigInfo = value;
    // Without a program name there is nothing to look up, and the connect string is left as it is.
    if (FProgramName.isEmpty()) return;
    if (value)
        RefreshConnectString();
    else
        ClearConnectString();
}

void TKvSQLDatabase::RefreshConnectString()
{
    TKvCustomConfigInfo* info = FKvConfigInfo.data();
    // Without configuration info, the current connect string is kept.
    if (!info) return;
    setBaseFolder(info->SiteFolder());
    setConnectString(info->GetConnectString(FProgramName));
    setLoginPrompt(false);
}

void TKvSQLDatabase::ClearConnectString()
{
    setConnectString(QString());
    setLoginPrompt(false);
}

QString TKvSQLDatabase::HelpFilePath() const
{
    TKvCustomConfigInfo* info = FKvConfigInfo.data();
    return info ? info->GetHelpPath(FProgramName) : QString();
}

QString TKvSQLDatabase::LogFilePath() const
{
    TKvCustomConfigInfo* info = FKvConfigInfo.data();
    return info ? info->GetLogPath(FProgramName) : QString();
}

void TKvSQLDatabase::beforeConnect()
{
    setDisplayName(connectionLabel());
    const QString who = FProgramName.isEmpty() ? QStringLiteral("the database") : connectionLabel();
    // With configuration info, the connect string is looked up again at every connect.
    if (FKvConfigInfo) {
        try {
            RefreshConnectString();
        } catch (const EKvException& e) {
            throw EDatabaseError(
                QStringLiteral("Cannot connect to %1: the connection registry lookup failed: %2")
                    .arg(who, e.message()));
        }
        if (connectString().trimmed().isEmpty()) {
            if (FProgramName.isEmpty())
                throw EDatabaseError(QStringLiteral("Cannot connect to the database: no ProgramName is set"));
            throw EDatabaseError(
                QStringLiteral(
                    "Cannot connect to %1: the connection registry (ConnectLib) gives no connection "
                    "string for it (no row for this program id, or an empty ConnString)")
                    .arg(who));
        }
    } else if (connectString().trimmed().isEmpty() && !FProgramName.isEmpty()) {
        throw EDatabaseError(
            QStringLiteral("Cannot connect to %1: no configuration-info component (KvConfigInfo) is set")
                .arg(who));
    }
}

DataSet* TKvSQLDatabase::createDataSet(QObject* owner)
{
    auto* query = new TKvMSQuery(owner);
    // The owner is passed to the constructor, and the query is bound to this connection before it
    // is returned.
    query->setConnection(this);
    return query;
}
