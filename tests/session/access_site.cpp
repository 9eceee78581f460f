/*
 * Builds a test site whose ini file can carry an extra [UserAccess] section, then seeds its
 * database through parameterized exec calls with users' Windows identities, employees and
 * agencies; createAccess returns a new TdtmAccess built with a null argument.
 */
#include "access_site.h"

#include "server/RoutinesCommon.h"
#include "session/dmAccess.h"

namespace {
// An empty section adds no bytes, so no header is written; "A=1" becomes
// "\r\n[UserAccess]\r\nA=1\r\n".
QByteArray userAccessLines(const QString& section)
{
    return section.isEmpty() ? QByteArray() : "\r\n[UserAccess]\r\n" + section.toUtf8() + "\r\n";
}
} // namespace

AccessSite::AccessSite(const QString& userAccessSection)
    : TestSite({.iniExtra = userAccessLines(userAccessSection)})
{
}

void AccessSite::setWindowsIdentity(const QString& user, const QString& windowsUser,
                                    bool useWindowsAuthentication)
{
    // The flag is stored as 1 or 0, and a user name with no matching row changes nothing.
    exec(QStringLiteral(
             "UPDATE USERS SET WindowsUserName = ?, UseWindowsAuthentication = ? WHERE UserName = ?"),
         {windowsUser, useWindowsAuthentication ? 1 : 0, user});
}

void AccessSite::addEmployee(const QString& perNo, const QString& first, const QString& middle,
                             const QString& last, const QString& agency)
{
    // Several values are stored padded; NAME is built as "last, first", e.g. "Smith, John".
    exec(QStringLiteral(
             "INSERT INTO EMPMAST (PERNO, SSN, FNAME, MNAME, LNAME, NAME, UNIT, RANK, EMPID, BADGE_NUMBER,"
             " Office_No, PrimaryAgency, UNIQUEKEY) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
         {perNo, QStringLiteral("123-45-6789"), first + QStringLiteral("  "), middle, last,
          last + QStringLiteral(", ") + first, QStringLiteral("PATROL "), QStringLiteral(" SGT"),
          QStringLiteral("E42"), QStringLiteral("B7"), QStringLiteral("555-0100"), agency,
          Routines::newUniqueKey()});
}

void AccessSite::addAgency(const QString& abbrev, const QString& name, const QString& state, bool primary)
{
    // PRIMARY is bracketed to quote it as an identifier, and each row gets a fresh unique key.
    exec(QStringLiteral("INSERT INTO CFGAGNCY (ORG, ORG_ABBREV, ORG_STATEA, [PRIMARY], UNIQUEKEY) VALUES (?, "
                        "?, ?, ?, ?)"),
         {name + QStringLiteral(" "), abbrev, state, primary ? 1 : 0, Routines::newUniqueKey()});
}

std::unique_ptr<TdtmAccess> AccessSite::createAccess()
{
    return std::make_unique<TdtmAccess>(nullptr);
}
