/*
 * Builds the site the settings tests share and the frame each settings test program runs in.
 * SettingsSite writes the given server key into the site's Korvel.ini as a CRLF-terminated
 * [Server] ServerKey line, and inserts agency, user and employee rows through exec.
 * SettingsTestCase makes one site in initTestCase and calls prepareSite. Before each test function
 * it clears the settings, creates the chosen module and calls prepareCase. After each test
 * function it deletes that module, checks that its global was cleared, then calls finishCase.
 */
#include "settings_fixture.h"

#include "foundation/KvUniqueID.h"
#include "settings/dmMastCfg.h"
#include "settings/dmSharedINI.h"

#include <QTest>

SettingsSite::SettingsSite(const QString& serverKey)
    : TestSite({.iniExtra = "[Server]\r\nServerKey=" + serverKey.toUtf8() + "\r\n"})
{
}

QString SettingsSite::addAgency(const QString& abbrev, const QString& name, bool primary,
                                const QString& serverKey)
{
    // The key is made before the insert so the same value can be stored and returned.
    const QString key = CreateUniqueKey();
    // Each text column is derived from the abbreviation: "AB" gives ORG_STATEA "AB" (left 2),
    // ORG_MSTATE "AB" (right 2) and ORI "ABORI". PRIMARY is quoted because it is an SQL keyword.
    // UseNIBRS is fixed at 0. A primary agency gets population 48250 and PRIMARY 1, and any other
    // gets 1200 and 0. An empty serverKey stores NULL rather than an empty string.
    exec(QStringLiteral(
             "INSERT INTO CFGAGNCY (ORG, ORG_ABBREV, ORG_COUNTY, ORG_STATE, ORG_STATEA, ORG_HEAD, ORG_TITLE,"
             " ORG_ADD, ORG_CITY, ORG_ZIP, ORG_MADD, ORG_MCITY, ORG_MSTATE, ORG_MZIP, ORG_PHONE, ORI,"
             " Pop_Served, \"PRIMARY\", ServerKey, UseNIBRS, UNIQUEKEY)"
             " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?)"),
         {name,
          abbrev,
          abbrev + QStringLiteral(" County"),
          abbrev + QStringLiteral(" State"),
          abbrev.left(2),
          abbrev + QStringLiteral(" Head"),
          abbrev + QStringLiteral(" Title"),
          abbrev + QStringLiteral(" Street"),
          abbrev + QStringLiteral(" City"),
          abbrev + QStringLiteral(" Zip"),
          abbrev + QStringLiteral(" MStreet"),
          abbrev + QStringLiteral(" MCity"),
          abbrev.right(2),
          abbrev + QStringLiteral(" MZip"),
          abbrev + QStringLiteral(" Phone"),
          abbrev + QStringLiteral("ORI"),
          primary ? 48250 : 1200,
          primary ? 1 : 0,
          serverKey.isEmpty() ? QVariant() : QVariant(serverKey),
          key});
    return key;
}

void SettingsSite::addUserWithAgency(const QString& user, const QString& perNo, const QString& agency)
{
    // The USERS and EMPMAST rows are tied only by perNo, and each row gets its own fresh
    // UNIQUEKEY.
    exec(QStringLiteral("INSERT INTO USERS (UserName, PerNo, UNIQUEKEY) VALUES (?, ?, ?)"),
         {user, perNo, CreateUniqueKey()});
    // An empty agency stores NULL in both PrimaryAgency and AGENCY, so the employee has no agency.
    // CALLNO is stored with surrounding blanks exactly as given.
    exec(QStringLiteral("INSERT INTO EMPMAST (PERNO, NAME, PrimaryAgency, AGENCY, CALLNO, UNIQUEKEY)"
                        " VALUES (?, ?, ?, ?, ?, ?)"),
         {perNo, user, agency.isEmpty() ? QVariant() : QVariant(agency),
          agency.isEmpty() ? QVariant() : QVariant(agency), QStringLiteral(" 12  "), CreateUniqueKey()});
}

SettingsTestCase::SettingsTestCase(CaseModule module, const QString& serverKey)
    : m_module(module), m_serverKey(serverKey)
{
}

void SettingsTestCase::initTestCase()
{
    // The site exists before prepareSite runs, so the hook can add rows to it or skip the whole
    // program.
    site = std::make_unique<SettingsSite>(m_serverKey);
    prepareSite();
}

void SettingsTestCase::cleanupTestCase()
{
    site.reset();
}

void SettingsTestCase::init()
{
    // The settings are cleared before the module is created, so each test function starts with no
    // SharedINI rows.
    site->clearSettings();
    switch (m_module) {
    case CaseModule::None:
        break;
    case CaseModule::SharedIni:
        dtmSharedINI = new TdtmSharedINI();
        break;
    case CaseModule::MastCfg:
        // Made without its creation handler: the tests run it where they need it.
        dtmMastCfg = new TdtmMastCfg();
        break;
    }
    prepareCase();
}

void SettingsTestCase::cleanup()
{
    switch (m_module) {
    case CaseModule::None:
        break;
    case CaseModule::SharedIni:
        delete dtmSharedINI;
        QVERIFY(!dtmSharedINI); // the module clears its global when it goes
        break;
    case CaseModule::MastCfg:
        delete dtmMastCfg;
        QVERIFY(!dtmMastCfg);
        break;
    }
    finishCase();
}
