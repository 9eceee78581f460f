#include "KvConfigInfo.h"

#include "platform/KvExceptions.h"
#include "platform/SqlConnection.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>

bool registryBool(const QVariant& value)
{
    if (value.isNull() || !value.isValid()) return false;
    bool ok = false;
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

std::unique_ptr<SqlConnection> TKvConfigInfo::openRegistry()
{
    auto connection = std::make_unique<SqlConnection>();
    connection->setDefaultLockTimeout(-1);
    connection->setDisplayName(RegistryDisplayName());
    connection->setBaseFolder(SiteFolder());
    connection->setConnectString(ConnectionString());
    connection->setLoginPrompt(false);
    connection->connect();
    return connection;
}

QString TKvConfigInfo::LookupProgramValue(const QString& AProgramID, const QString& AFieldName, const QString& ADefault)
{
    if (FSkipLookups) return {};
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!identifier.match(AFieldName).hasMatch())
        throw EDatabaseError(QStringLiteral("Invalid registry column name \"%1\"").arg(AFieldName));

    std::unique_ptr<SqlConnection> connection = openRegistry();
    const SqlDialect& d = connection->dialect();
    QString result;
    {
        QSqlQuery q = connection->execute(QStringLiteral("SELECT %1, %2 FROM ConnectLib (readuncommitted) WHERE %3 = ?")
                                              .arg(d.quoteName(AFieldName), d.quoteName(QStringLiteral("UseInitial")),
                                                   d.quoteName(QStringLiteral("ProgramID"))),
                                          {AProgramID});
        if (q.next()) result = registryBool(q.value(1)) ? ADefault : q.value(0).toString();
        q.finish();
    }
    connection->disconnect();
    return result;
}

void TKvConfigInfo::GetProgramList(QStringList& APrograms)
{
    APrograms.clear();
    if (FSkipLookups) return;
    std::unique_ptr<SqlConnection> connection = openRegistry();
    {
        QSqlQuery q = connection->execute(QStringLiteral("SELECT ProgramID FROM ConnectLib (readuncommitted) ORDER BY ProgramID"));
        while (q.next()) APrograms << q.value(0).toString();
        q.finish();
    }
    connection->disconnect();
}

QList<ConnectLibRow> TKvConfigInfo::ReadRegistry()
{
    QList<ConnectLibRow> rows;
    std::unique_ptr<SqlConnection> connection = openRegistry();
    {
        QSqlQuery q = connection->execute(
            QStringLiteral("SELECT ProgramID, ConnString, HelpFile, LogFile, UseInitial FROM ConnectLib (readuncommitted) "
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
        q.finish();
    }
    connection->disconnect();
    return rows;
}
