#pragma once
// Unit KvSQLDatabase: the database connection of every data module. It is the
// platform connection (SqlConnection) named by a program id: each time it connects,
// including a reconnect, it takes its connection string from the connection registry
// through its configuration-info component (KvConfigInfo), so server names and
// credentials never come from the program itself. Relative embedded-server files are
// resolved against the folder of the site configuration file.
//
// Connect errors name the program id ("Cannot connect to program id \"JAIL\": ...") and
// never show a password.
#include "KorvelCfg.h"

#include "platform/SqlConnection.h"

#include <QPointer>

// Options of TKvSQLDatabase (the platform connection options plus two of its own).
class TKvSQLDatabaseOptions
{
public:
    explicit TKvSQLDatabaseOptions(SqlConnection* connection) : m_connection(connection) {}

    // Lock time-out handed to the server; -1 (default) waits without limit on SQL Server
    // (see SqlConnection for the embedded server).
    int DefaultLockTimeout() const { return m_connection->defaultLockTimeout(); }
    void setDefaultLockTimeout(int value) { m_connection->setDefaultLockTimeout(value); }
    // False (default): nothing stored as connected in a form resource connects on load;
    // connections open when code first uses them. This program has no form resources, so
    // it is only carried.
    bool KeepDesignConnected() const { return m_keepDesignConnected; }
    void setKeepDesignConnected(bool value) { m_keepDesignConnected = value; }

    // The Provider option as a form resource stored it: either an identifier of the
    // provider kinds ("prSQL", "prNativeClient", "prMSOLEDB", "prAuto") or an OLE DB
    // provider name ("SQLOLEDB.1", "SQLNCLI.1", "SQLNCLI11"). It is kept in the form it
    // was read, so it can be written back the same way.
    enum class ProviderValueType
    {
        None,
        Identifier,
        Text
    };
    void loadProvider(const QString& stored);
    QString Provider() const { return m_provider; }             // "prSQL", "prNativeClient", ...
    QString NativeClientVersion() const { return m_ncVersion; } // "", "10", "11"
    ProviderValueType LoadedProviderValueType() const { return FLoadedProviderValueType; }
    QString LoadedProviderText() const { return FLoadedProviderText; }
    QString storedProvider() const;

private:
    SqlConnection* m_connection;
    bool m_keepDesignConnected = false;
    QString m_provider = QStringLiteral("prAuto");
    QString m_ncVersion;
    ProviderValueType FLoadedProviderValueType = ProviderValueType::None;
    QString FLoadedProviderText;
};

class TKvSQLDatabase : public SqlConnection
{
    Q_OBJECT
    Q_PROPERTY(QString KvVersion READ KvVersion)
    Q_PROPERTY(QString ProgramName READ ProgramName WRITE setProgramName)
    Q_PROPERTY(QString HelpFilePath READ HelpFilePath)
    Q_PROPERTY(QString LogFilePath READ LogFilePath)
public:
    // Connect string cleared, login prompt off, no configuration-info component.
    explicit TKvSQLDatabase(QObject* owner = nullptr);
    ~TKvSQLDatabase() override;

    QString KvVersion() const { return QStringLiteral("2.1"); }

    QString ProgramName() const { return FProgramName; }
    // Stores the id; a non-empty id refreshes the connect string at once (a registry
    // lookup when a configuration-info component is set); becoming empty after having
    // been set clears it.
    void setProgramName(const QString& value);

    TKvCustomConfigInfo* KvConfigInfo() const { return FKvConfigInfo.data(); }
    // Not owned; the reference clears itself when that component goes away.
    void setKvConfigInfo(TKvCustomConfigInfo* value);

    TKvSQLDatabaseOptions& Options() { return m_options; }
    const TKvSQLDatabaseOptions& Options() const { return m_options; }

    // KvConfigInfo.GetHelpPath / GetLogPath of ProgramName; empty without a component.
    QString HelpFilePath() const;
    QString LogFilePath() const;

    // ConnectString := KvConfigInfo.GetConnectString(ProgramName) (when a component is
    // set), login prompt off, embedded files resolved against the site file's folder.
    void RefreshConnectString();
    void ClearConnectString();

    // Ad-hoc datasets of this connection are locking queries (TKvMSQuery).
    DataSet* createDataSet(QObject* owner) override;

protected:
    // Every connect reads the registry again.
    void beforeConnect() override;

private:
    QString connectionLabel() const;

    QString FProgramName;
    QPointer<TKvCustomConfigInfo> FKvConfigInfo;
    TKvSQLDatabaseOptions m_options;
    bool m_programNameWasSet = false;
};
