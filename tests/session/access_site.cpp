#include "access_site.h"

#include "foundation/KorvelCfg.h"
#include "server/EmbeddedServerInstall.h"
#include "server/Passwords.h"
#include "server/RoutinesCommon.h"
#include "server/SiteAdmin.h"
#include "session/dmAccess.h"

#include <QFile>
#include <QSqlQuery>
#include <QTest>
#include <QUuid>

AccessSite::AccessSite(const QString& userAccessSection)
{
    InstallEmbeddedServer();
    Passwords::setMinimumHashCostForTests();
    const SiteAdmin::InitResult site = SiteAdmin::initSite(m_dir.path(), false);
    m_ini = site.files.iniFile;
    if (!userAccessSection.isEmpty()) {
        QFile f(m_ini);
        if (!f.open(QIODevice::Append)) qFatal("cannot extend %s", qPrintable(m_ini));
        f.write("\r\n[UserAccess]\r\n" + userAccessSection.toUtf8() + "\r\n");
    }
    SiteSearchEnvironment env;
    env.korvelIniVariable = m_ini;
    KorvelCfg::setDefaultSearchEnvironment(env);

    m_connection = QStringLiteral("access-site-") + QUuid::createUuid().toString(QUuid::Id128);
    m_db = SiteAdmin::openSite(site.files, m_connection);
}

AccessSite::~AccessSite()
{
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connection);
    KorvelCfg::setDefaultSearchEnvironment(std::nullopt);
}

QString AccessSite::folder() const
{
    return m_dir.path();
}

void AccessSite::exec(const QString& sql, const QVariantList& params)
{
    Routines::exec(m_db, sql, params);
}

QVariant AccessSite::scalar(const QString& sql, const QVariantList& params)
{
    QSqlQuery q = Routines::exec(m_db, sql, params);
    return q.next() ? q.value(0) : QVariant();
}

void AccessSite::addUser(const QString& name, const QString& password, const QString& runLevel, bool changeNow)
{
    SiteAdmin::addUser(m_db, name, password, runLevel.isEmpty() ? QStringLiteral("LA") : runLevel);
    if (runLevel.isEmpty()) revokeAll(name.toUpper());
    exec(QStringLiteral("UPDATE USERS SET PwdChangeNow = ? WHERE UserName = ?"), {changeNow ? 1 : 0, name.toUpper()});
}

void AccessSite::setWindowsIdentity(const QString& user, const QString& windowsUser, bool useWindowsAuthentication)
{
    exec(QStringLiteral("UPDATE USERS SET WindowsUserName = ?, UseWindowsAuthentication = ? WHERE UserName = ?"),
         {windowsUser, useWindowsAuthentication ? 1 : 0, user});
}

void AccessSite::addEmployee(const QString& perNo, const QString& first, const QString& middle, const QString& last,
                             const QString& agency)
{
    exec(QStringLiteral("INSERT INTO EMPMAST (PERNO, SSN, FNAME, MNAME, LNAME, NAME, UNIT, RANK, EMPID, BADGE_NUMBER,"
                        " Office_No, PrimaryAgency, UNIQUEKEY) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
         {perNo, QStringLiteral("123-45-6789"), first + QStringLiteral("  "), middle, last,
          last + QStringLiteral(", ") + first, QStringLiteral("PATROL "), QStringLiteral(" SGT"),
          QStringLiteral("E42"), QStringLiteral("B7"), QStringLiteral("555-0100"), agency, Routines::newUniqueKey()});
}

void AccessSite::addAgency(const QString& abbrev, const QString& name, const QString& state, bool primary)
{
    exec(QStringLiteral("INSERT INTO CFGAGNCY (ORG, ORG_ABBREV, ORG_STATEA, [PRIMARY], UNIQUEKEY) VALUES (?, ?, ?, ?, ?)"),
         {name + QStringLiteral(" "), abbrev, state, primary ? 1 : 0, Routines::newUniqueKey()});
}

void AccessSite::grant(const QString& perNo, const QString& suite, const QString& module, const QString& section,
                       const QString& level)
{
    exec(QStringLiteral("INSERT INTO ACCESSv4 (SUITE, MODULE, SECTION, LEVEL, PERNO, UNIQUEKEY) VALUES (?, ?, ?, ?, ?, ?)"),
         {suite, module, section, level, perNo, Routines::newUniqueKey()});
}

void AccessSite::revokeAll(const QString& perNo)
{
    exec(QStringLiteral("DELETE FROM ACCESSv4 WHERE PERNO = ?"), {perNo});
}

std::unique_ptr<TdtmAccess> AccessSite::createAccess()
{
    return std::make_unique<TdtmAccess>(nullptr);
}
