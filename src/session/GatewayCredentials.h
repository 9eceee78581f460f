#pragma once
// Credentials of the gateway form of the access module (a program that signs in to the
// databases with an SQL Server account instead of the station's Windows identity).
//
// The account comes from the credentials file the program names ([SQL] Username and
// [SQL] Password). When that file lacks either value or cannot be read, the
// installation's gateway account is used: the same two keys in "Gateway.ini" in the
// site configuration folder (beside Korvel.ini). No account is built into the program;
// when neither file holds both values the access module cannot be created.
//
// The values are never logged or shown: error texts name files and keys only.
#include <QString>

struct GatewayCredentials
{
    QString UserName;
    QString Password;
    QString Source; // the file the pair came from
    bool IsComplete() const { return !UserName.isEmpty() && !Password.isEmpty(); }
};

namespace Gateway {

// File name of the installation's gateway account in the site configuration folder.
QString InstallationFileName();

// [SQL] Username and [SQL] Password of one file; both empty when it cannot be read.
GatewayCredentials ReadCredentialsFile(const QString& fileName);

// The credentials file when it holds both values, else siteFolder/Gateway.ini. Raises
// EIniFileException naming both files when neither holds both values.
GatewayCredentials Resolve(const QString& credentialsFile, const QString& siteFolder);

// The connection-string overlay that replaces Windows authentication by this account:
// "Integrated Security=;User ID=<user>;Password=<password>". The overlay is a plain
// ";"-separated list, so a value holding ";" would smuggle further items into every
// connection string (another server, another database): such values raise
// EIniFileException instead.
QString Overlay(const GatewayCredentials& credentials);

} // namespace Gateway
