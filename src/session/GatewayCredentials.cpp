/*
 * Resolves the account that the access module uses to sign in to SQL Server, and turns it into a
 * connection-string overlay. Resolve first tries the file the program names and then the site's
 * Gateway.ini, and it raises EIniFileException when neither file holds both values.
 * ReadCredentialsFile does the reading for each file and records which file the pair came from.
 * Overlay checks both values for ";" before it joins them into the "Integrated Security=;User
 * ID=…;Password=…" text.
 */
#include "GatewayCredentials.h"

#include "platform/IniFile.h"
#include "platform/KvExceptions.h"

#include <QDir>
#include <QFileInfo>

namespace Gateway {

QString InstallationFileName()
{
    return QStringLiteral("Gateway.ini");
}

GatewayCredentials ReadCredentialsFile(const QString& fileName)
{
    GatewayCredentials c;
    // An empty name skips the file entirely, so Resolve goes on to the installation file.
    if (fileName.isEmpty()) return c;
    IniFile ini;
    // A file that fails to load gives an incomplete result with no Source, and the caller treats
    // it the same as a file that lacks the keys.
    if (!ini.load(fileName)) return c;
    c.UserName = ini.readString(QStringLiteral("SQL"), QStringLiteral("Username"));
    c.Password = ini.readString(QStringLiteral("SQL"), QStringLiteral("Password"));
    // Source is kept only so that error texts can name the file. The values themselves never
    // appear in a message.
    c.Source = fileName;
    return c;
}

GatewayCredentials Resolve(const QString& credentialsFile, const QString& siteFolder)
{
    GatewayCredentials c = ReadCredentialsFile(credentialsFile);
    // Both values must be present. A file that has only a Username still falls through to
    // Gateway.ini.
    if (c.IsComplete()) return c;
    QString installation;
    // With no site folder there is no second file to try. The error text then names the bare
    // "Gateway.ini".
    if (!siteFolder.isEmpty()) {
        installation = QDir(siteFolder).filePath(InstallationFileName());
        c = ReadCredentialsFile(installation);
        if (c.IsComplete()) return c;
    }
    throw EIniFileException(
        QStringLiteral(
            "Gateway credentials not found: neither '%1' nor '%2' holds [SQL] Username and Password")
            .arg(QDir::toNativeSeparators(credentialsFile),
                 installation.isEmpty() ? InstallationFileName() : QDir::toNativeSeparators(installation)));
}

QString Overlay(const GatewayCredentials& credentials)
{
    // The check has to run before concatenation, because after joining nothing can tell a value's
    // ";" from a separator.
    if (credentials.UserName.contains(QLatin1Char(';')) || credentials.Password.contains(QLatin1Char(';')))
        throw EIniFileException(
            QStringLiteral("The gateway account in '%1' holds a \";\", which a connection string"
                           " cannot carry")
                .arg(QDir::toNativeSeparators(credentials.Source)));
    return QStringLiteral("Integrated Security=;User ID=") + credentials.UserName +
           QStringLiteral(";Password=") + credentials.Password;
}

} // namespace Gateway
