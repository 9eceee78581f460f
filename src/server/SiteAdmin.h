#pragma once
// Administration of an embedded site: creating a site folder and looking after its
// sign-in users. Used by jailcfg-admin and by tests.
//
// A site folder DIR holds Korvel.Cfg/Korvel.ini, whose [DataProvider] ConnStr is
// "Provider=SQLite;Data Source=site.db" (relative to the Korvel.Cfg folder), and that
// database Korvel.Cfg/site.db with the whole schema.
//
// User names: the sign-in cuts what is typed to the 15 characters of USERS.UserName, so
// a longer name could never be told apart from its first 15 characters; the
// administration therefore refuses names longer than 15 characters instead of storing a
// name nobody can type. Names are kept in upper case, as the login dialog sends them.
// Passwords set here must satisfy the site's strength rules and are at most 15
// characters (the width of the sign-in's password parameter); the user must change them
// at the first sign-in.
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>

namespace SiteAdmin {

struct SiteFiles
{
    QString folder;       // the site folder
    QString iniFile;      // folder/Korvel.Cfg/Korvel.ini
    QString databaseFile; // the embedded site database
};

// The program ids the program connects with; each gets a ConnectLib row that uses the
// site's base connection string.
QStringList programIds();

struct InitResult
{
    SiteFiles files;
    QString adminName, adminPassword;   // the one-time password, to be shown once
    QString demoUserName, demoPassword; // only with demo data
};

// Creates a new site in folder (created when missing). Refuses (EKvException) a folder
// that already holds a site or that another process is initialising at this moment.
// The site is built beside its place and moved there only when complete: a failure, a
// full disk or a killed process leaves no half-made site behind, and a later attempt
// starts afresh. beforePublish (when given) runs just before the site is moved into
// place, to show the one-time passwords; when it raises, the site is not created.
// Every file and folder of the site is for its owner and group only.
InitResult initSite(const QString& folder, bool demo, const QString& adminName = QStringLiteral("ADMIN"),
                    const std::function<void(const InitResult&)>& beforePublish = {});

// The site of a folder (siteFolder not empty) or the one the program would find
// (KORVEL_INI and the usual search). Raises when there is none or its connection string
// does not name an embedded database file that exists.
SiteFiles findSite(const QString& siteFolder);

// Opens the site database for administration (the embedded server's functions
// registered). Never creates a file. Raises EDatabaseError for a missing, damaged or
// foreign file. The connection name is returned through connectionName for closing.
QSqlDatabase openSite(const SiteFiles& site, const QString& connectionName);

// A user name as it is stored: trimmed, upper case; raises for an empty name, one longer
// than 15 characters or one with control characters.
QString checkedUserName(const QString& name);

struct UserRow
{
    QString userName, perNo, windowsUserName, level;
    bool locked = false, disabled = false, changeNow = false;
    int failedLogins = 0;
};

// Adds a user with that password (to be changed at the first sign-in) and grants the
// level ("FA" or "LA") for running this program. Raises when the user exists, the level
// is not one of these or the password breaks a strength rule.
void addUser(QSqlDatabase& db, const QString& name, const QString& password, const QString& level,
             const QString& windowsUser = QString());
// Sets a new password (to be changed at the next sign-in) and clears a lock-out.
void setPassword(QSqlDatabase& db, const QString& name, const QString& password);
// Clears the lock-out and the failed-attempt count.
void unlockUser(QSqlDatabase& db, const QString& name);
QList<UserRow> listUsers(QSqlDatabase& db);

} // namespace SiteAdmin
