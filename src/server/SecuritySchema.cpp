#include "SecuritySchema.h"

#include "RoutinesCommon.h"
#include "platform/KvExceptions.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

// Widths: USERS.UserName is 15 wide, as the sign-in procedures take it (longer names are
// cut to that width before they are sent). EncryptedPassword holds an Argon2id string in
// the self-describing form "$argon2id$v=19$m=...,t=...,p=...$salt$hash" (at most 128 bytes).
// Text codes compare without regard to letter case, as the SQL Server collation of a
// site does; UNIQUEKEY values are case-sensitive keys and keep the binary collation.

namespace {

const char* const kTables[] = {
    // The sign-in accounts. FailedLogins counts wrong passwords since the last good one;
    // Locked is set when that count reaches the site's limit and cleared by an
    // administrator; Disabled accounts cannot sign in at all.
    "CREATE TABLE USERS ("
    " UserName VARCHAR(15) COLLATE NOCASE NOT NULL PRIMARY KEY,"
    " PerNo VARCHAR(15) COLLATE NOCASE,"
    " WindowsUserName VARCHAR(30) COLLATE NOCASE,"
    " UseWindowsAuthentication BOOLEAN NOT NULL DEFAULT 0,"
    " EncryptedPassword VARCHAR(128),"
    " PwdLastChanged DATETIME,"
    " PwdChangeNow BOOLEAN NOT NULL DEFAULT 0,"
    " FailedLogins INTEGER NOT NULL DEFAULT 0,"
    " Locked BOOLEAN NOT NULL DEFAULT 0,"
    " Disabled BOOLEAN NOT NULL DEFAULT 0,"
    " LastLogin DATETIME,"
    " UNIQUEKEY VARCHAR(22) NOT NULL UNIQUE)",
    "CREATE INDEX IX_USERS_PerNo ON USERS (PerNo)",
    "CREATE INDEX IX_USERS_WindowsUserName ON USERS (WindowsUserName)",

    // One row per grant of a level to an employee.
    "CREATE TABLE ACCESSv4 ("
    " SUITE VARCHAR(20) COLLATE NOCASE NOT NULL,"
    " MODULE VARCHAR(30) COLLATE NOCASE NOT NULL,"
    " SECTION VARCHAR(30) COLLATE NOCASE NOT NULL,"
    " LEVEL VARCHAR(10) COLLATE NOCASE NOT NULL,"
    " PERNO VARCHAR(15) COLLATE NOCASE NOT NULL,"
    " UNIQUEKEY VARCHAR(22) NOT NULL UNIQUE)",
    "CREATE INDEX IX_ACCESSv4_Grant ON ACCESSv4 (PERNO, SUITE, MODULE, SECTION)",

    // The catalogue of levels each module offers.
    "CREATE TABLE UAMODULES ("
    " SUITE VARCHAR(20) COLLATE NOCASE NOT NULL,"
    " MODULE VARCHAR(30) COLLATE NOCASE NOT NULL,"
    " SECTION VARCHAR(30) COLLATE NOCASE NOT NULL,"
    " LEVEL VARCHAR(10) COLLATE NOCASE NOT NULL,"
    " MODULEDESC VARCHAR(100),"
    " SECTIONDESC VARCHAR(100),"
    " LEVELDESC VARCHAR(100),"
    " AVAILABLE BOOLEAN NOT NULL DEFAULT 1,"
    " UNIQUEKEY VARCHAR(22) NOT NULL UNIQUE)",
    "CREATE UNIQUE INDEX IX_UAMODULES_Level ON UAMODULES (SUITE, MODULE, SECTION, LEVEL)",

    // Every sign-in attempt, good or bad. Station is the host name of the workstation.
    "CREATE TABLE KVLOGINHISTORY ("
    " LoginTime DATETIME NOT NULL,"
    " UserName VARCHAR(15) COLLATE NOCASE NOT NULL,"
    " Success BOOLEAN NOT NULL,"
    " PrimaryLogin BOOLEAN NOT NULL,"
    " ModuleName VARCHAR(128),"
    " ModuleVersion VARCHAR(128),"
    " Station VARCHAR(128),"
    " LoginSessionKey VARCHAR(22),"
    " UNIQUEKEY VARCHAR(22) NOT NULL UNIQUE)",
    "CREATE INDEX IX_KVLOGINHISTORY_User ON KVLOGINHISTORY (UserName, LoginTime)",

    // Open and closed login sessions. A session is open while LogoutTime is null; a
    // program started by another checks the key it was handed against this table.
    "CREATE TABLE KVLOGINSESSION ("
    " LoginSessionKey VARCHAR(22) NOT NULL PRIMARY KEY,"
    " UserName VARCHAR(15) COLLATE NOCASE NOT NULL,"
    " Station VARCHAR(128) COLLATE NOCASE,"
    " ModuleName VARCHAR(128),"
    " ModuleVersion VARCHAR(128),"
    " LoginTime DATETIME NOT NULL,"
    " LogoutTime DATETIME,"
    " UNIQUEKEY VARCHAR(22) NOT NULL UNIQUE)",
    "CREATE INDEX IX_KVLOGINSESSION_User ON KVLOGINSESSION (UserName)",

    // Number sequences: the last number handed out per number type, agency and server.
    // The first number of a new sequence is StartNumber (1 unless a site sets it).
    "CREATE TABLE CfgNextNumber ("
    " TYPE VARCHAR(3) COLLATE NOCASE NOT NULL,"
    " AGENCY VARCHAR(4) COLLATE NOCASE NOT NULL DEFAULT '',"
    " SERVERKEY VARCHAR(22) NOT NULL DEFAULT '',"
    " LASTNUMBER INTEGER NOT NULL DEFAULT 0,"
    " STARTNUMBER INTEGER NOT NULL DEFAULT 1,"
    " DESCRIPTION VARCHAR(50),"
    " UNIQUEKEY VARCHAR(22) NOT NULL UNIQUE,"
    " PRIMARY KEY (TYPE, AGENCY, SERVERKEY))",
};

void run(QSqlDatabase& db, const QString& sql, const QVariantList& params = {})
{
    QSqlQuery q(db);
    if (!q.prepare(sql)) throw EDatabaseError(q.lastError().text());
    for (const QVariant& p : params)
        q.addBindValue(p);
    if (!q.exec()) throw EDatabaseError(q.lastError().text());
}

} // namespace

namespace SecuritySchema {

void createTables(QSqlDatabase& db)
{
    for (const char* sql : kTables)
        run(db, QString::fromLatin1(sql));
}

void seed(QSqlDatabase& db)
{
    struct Level
    {
        const char* level;
        const char* description;
    };
    static const Level levels[] = {
        {"FA", "Full Access"},
        {"LA", "Limited Access"},
    };
    for (const Level& l : levels) {
        run(db,
            QStringLiteral(
                "INSERT OR IGNORE INTO UAMODULES"
                " (SUITE, MODULE, SECTION, LEVEL, MODULEDESC, SECTIONDESC, LEVELDESC, AVAILABLE, UNIQUEKEY)"
                " VALUES (?, ?, ?, ?, ?, ?, ?, 1, ?)"),
            {QStringLiteral("JAIL"), QStringLiteral("VARDO"), QStringLiteral("RUN"),
             QString::fromLatin1(l.level), QStringLiteral("Jail Configuration"),
             QStringLiteral("Run the program"), QString::fromLatin1(l.description),
             Routines::newUniqueKey()});
    }
}

void addSessionLastUsed(QSqlDatabase& db)
{
    run(db, QStringLiteral("ALTER TABLE KVLOGINSESSION ADD COLUMN LastUsed DATETIME"));
}

} // namespace SecuritySchema
