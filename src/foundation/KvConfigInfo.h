#pragma once
// Unit KvConfigInfo: TKvConfigInfo answers the per-program lookups of
// TKvCustomConfigInfo from the connection registry table ConnectLib, which lives in the
// database that the site configuration file's base connection string points to.
//
// Every lookup reads one row with the READUNCOMMITTED hint, passing the program id as a
// parameter, on a registry connection of its own (base connection string with the
// overlay; relative embedded-server files resolved against the site file's folder),
// never on a connection that does the caller's work. That connection is kept open and
// shared by every component of the process that reads the same registry, so the many
// lookups of a start-up open it once; it closes with the last of them. A lookup that
// fails on a kept connection is tried once more on a new one. Failures (registry
// unreachable, table missing) raise EDatabaseError to the caller.
#include "KorvelCfg.h"

#include <QList>
#include <QVariant>
#include <memory>

class SqlConnection;

// One row of ConnectLib as stored (for the administration command).
struct ConnectLibRow
{
    QString ProgramID;
    QString ConnString;
    QString HelpFile;
    QString LogFile;
    bool UseInitial = false;
};

class TKvConfigInfo : public TKvCustomConfigInfo
{
    Q_OBJECT
    Q_PROPERTY(QString KvVersion READ KvVersion)
public:
    using TKvCustomConfigInfo::TKvCustomConfigInfo;

    QString KvVersion() const { return QStringLiteral("2.1"); }

    // AFieldName is a fixed column name chosen by the caller ("ConnString", "HelpFile",
    // "LogFile"); anything but a plain identifier is refused.
    QString LookupProgramValue(const QString& AProgramID, const QString& AFieldName,
                               const QString& ADefault) override;
    void GetProgramList(QStringList& APrograms) override;

    // Every row of the registry in ProgramID order, as stored (an addition of
    // ours: jailcfg-admin check prints it).
    QList<ConnectLibRow> ReadRegistry();

    // How registry connections are named in error messages.
    QString RegistryDisplayName() const;

private:
    // The shared registry connection for the current site values, connected.
    std::shared_ptr<SqlConnection> openRegistry();
    void forgetRegistry();
    template <typename Read> void readRegistry(Read read);

    std::shared_ptr<SqlConnection> m_registry;
    QString m_registryKey;
};

// A registry value read as a truth value: NULL and empty are false; numbers are true when
// not 0; texts "true"/"yes"/"T"/"Y" (any case) are true.
bool registryBool(const QVariant& value);
