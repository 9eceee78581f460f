// Access levels: normalisation of names and codes, the caching and the plain helper, the
// agency narrowing, report-number prefixes, the catalogue and grant operations.
#include "access_site.h"

#include "foundation/KvMSAccess.h"
#include "foundation/KvSQLDatabase.h"
#include "session/dmAccess.h"

#include <QProcess>
#include <QTest>

class TestUserAccess : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void levelLookup_data();
    void levelLookup();
    void caching_data();
    void caching();
    void agencyNarrowing_data();
    void agencyNarrowing();
    void reportNumberAgency_data();
    void reportNumberAgency();
    void reportNumberNarrowing();
    void catalogue();
    void addUserAccess_data();
    void addUserAccess();
    void addUserAccessRespectsRecordLock();
    void agencyLookups();
    void adminCommand();

private:
    std::unique_ptr<AccessSite> m_site;
    std::unique_ptr<TdtmAccess> m_access;
};

// Builds the site and access object that levelLookup reads. The first user gets FA through the
// third argument of addUser, which the tests later read back for JAIL/VARDO/RUN. The second user
// gets no level at all.
void TestUserAccess::initTestCase()
{
    m_site = std::make_unique<AccessSite>();
    m_site->addUser(QStringLiteral("JSMITH"), QStringLiteral("Passw0rd1"), QStringLiteral("FA"));
    m_site->addUser(QStringLiteral("NOGRANT"), QStringLiteral("Passw0rd1"), QString());
    // The level is stored in lower case with a trailing blank. The "stored lower case with blank"
    // row expects it back as "FA", so stored codes are trimmed and upper-cased on read.
    m_site->grant(QStringLiteral("JSMITH"), QStringLiteral("RMS"), QStringLiteral("ALL_APPS"),
                  QStringLiteral("VIEWJUV"), QStringLiteral("fa "));
    m_access = m_site->createAccess();
}

void TestUserAccess::cleanupTestCase()
{
    // Releases the access object first, the reverse of the order initTestCase created them in.
    m_access.reset();
    m_site.reset();
}

// Each row gives a login, suite and section, plus the expected PERNO and level. Rows in the RMS
// suite use the ALL_APPS module granted in initTestCase.
void TestUserAccess::levelLookup_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("suite");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("perNo");
    QTest::addColumn<QString>("level");
    QTest::newRow("exact") << "JSMITH"
                           << "JAIL"
                           << "RUN"
                           << "JSMITH"
                           << "FA";
    // Login, suite and section are all trimmed and upper-cased before matching. PERNO still comes
    // back as the stored upper-case login.
    QTest::newRow("blanks and lower case") << "  jsmith "
                                           << " jail"
                                           << "run "
                                           << "JSMITH"
                                           << "FA";
    QTest::newRow("stored lower case with blank") << "JSMITH"
                                                  << "RMS"
                                                  << "VIEWJUV"
                                                  << "JSMITH"
                                                  << "FA";
    // The user exists, so a PERNO is found. With no grant, the level falls back to "XX".
    QTest::newRow("no grant") << "NOGRANT"
                              << "JAIL"
                              << "RUN"
                              << "NOGRANT"
                              << "XX";
    // An unknown login yields an empty PERNO and the same "XX" level. An empty login gives the
    // same results.
    QTest::newRow("no such user") << "NOBODY"
                                  << "JAIL"
                                  << "RUN"
                                  << ""
                                  << "XX";
    QTest::newRow("empty name") << ""
                                << "JAIL"
                                << "RUN"
                                << ""
                                << "XX";
}

void TestUserAccess::levelLookup()
{
    QFETCH(QString, login);
    QFETCH(QString, suite);
    QFETCH(QString, section);
    QFETCH(QString, perNo);
    QFETCH(QString, level);
    // Picks the module from the normalised suite. " jail" becomes "JAIL" and gets VARDO, which
    // matches the grant that addUser makes.
    const QString module = suite.trimmed().toUpper() == QLatin1String("RMS") ? QStringLiteral("ALL_APPS")
                                                                             : QStringLiteral("VARDO");
    QCOMPARE(m_access->GetLoginPERNO(login), perNo);
    QCOMPARE(m_access->GetAccessLevel(login, suite, module, section), level);
}

// The setting string goes to AccessSite. An empty one leaves the site default, which is expected
// to enable caching.
void TestUserAccess::caching_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<bool>("cached");
    QTest::newRow("default caches") << "" << true;
    QTest::newRow("caching on") << "PermissionCaching=1" << true;
    QTest::newRow("caching off") << "PermissionCaching=0" << false;
}

void TestUserAccess::caching()
{
    QFETCH(QString, setting);
    QFETCH(bool, cached);
    // Each row builds its own site with its own setting, so a cache filled by one row cannot
    // answer for another.
    AccessSite site(setting);
    site.addUser(QStringLiteral("JSMITH"), QStringLiteral("Passw0rd1"), QStringLiteral("FA"));
    auto access = site.createAccess();
    QCOMPARE(access->PermissionCaching(), cached);
    const auto level = [&] {
        return access->GetAccessLevel(QStringLiteral("JSMITH"), QStringLiteral("JAIL"),
                                      QStringLiteral("VARDO"), QStringLiteral("RUN"));
    };
    QCOMPARE(level(), QStringLiteral("FA"));

    // revokeAll removes the grants from the database only. With caching on, the FA answered above
    // is still served from memory. With it off, the next read finds nothing and returns "XX".
    site.revokeAll(QStringLiteral("JSMITH"));
    QCOMPARE(level(), cached ? QStringLiteral("FA") : QStringLiteral("XX"));

    // "XX" is remembered as well: with caching, a grant made after a refusal needs a restart.
    const auto newSection = [&] {
        return access->GetAccessLevel(QStringLiteral("JSMITH"), QStringLiteral("JAIL"),
                                      QStringLiteral("VARDO"), QStringLiteral("NEW"));
    };
    QCOMPARE(newSection(), QStringLiteral("XX"));
    site.grant(QStringLiteral("JSMITH"), QStringLiteral("JAIL"), QStringLiteral("VARDO"),
               QStringLiteral("NEW"), QStringLiteral("LA"));
    QCOMPARE(newSection(), cached ? QStringLiteral("XX") : QStringLiteral("LA"));

    // A user unknown at first is found once added: misses of the name cache are not kept.
    QCOMPARE(access->GetLoginPERNO(QStringLiteral("LATER")), QString());
    site.addUser(QStringLiteral("LATER"), QStringLiteral("Passw0rd1"), QStringLiteral("LA"));
    QCOMPARE(access->GetLoginPERNO(QStringLiteral("LATER")), QStringLiteral("LATER"));
}

// Every row but the last turns AllowAllAgencyAccess off. In the narrowing rows, a user whose home
// agency is ABC asks with another agency. FA drops to LA, while LA and XX stay as they are.
void TestUserAccess::agencyNarrowing_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("agency");
    QTest::addColumn<QString>("level");
    const QString off = QStringLiteral("AllowAllAgencyAccess=0");
    QTest::newRow("other agency") << off << "FULL"
                                  << "XYZ"
                                  << "LA";
    // The agency is compared without regard to case, so "abc" counts as the user's own agency and
    // FA is kept.
    QTest::newRow("own agency, other case") << off << "FULL"
                                            << "abc"
                                            << "FA";
    // An agency of only blanks is treated as none given, and the level is left unchanged.
    QTest::newRow("empty agency") << off << "FULL"
                                  << "  "
                                  << "FA";
    QTest::newRow("no access stays") << off << "NONE"
                                     << "XYZ"
                                     << "XX";
    QTest::newRow("limited stays limited") << off << "LIMITED"
                                           << "XYZ"
                                           << "LA";
    QTest::newRow("cross-agency allowed") << ""
                                          << "FULL"
                                          << "XYZ"
                                          << "FA";
}

void TestUserAccess::agencyNarrowing()
{
    QFETCH(QString, setting);
    QFETCH(QString, user);
    QFETCH(QString, agency);
    QFETCH(QString, level);
    AccessSite site(setting);
    site.addUser(QStringLiteral("FULL"), QStringLiteral("Passw0rd1"), QStringLiteral("FA"));
    site.addUser(QStringLiteral("LIMITED"), QStringLiteral("Passw0rd1"), QStringLiteral("LA"));
    site.addUser(QStringLiteral("NONE"), QStringLiteral("Passw0rd1"), QString());
    // The fifth argument of addEmployee is the user's home agency. agencyLookups reads it back
    // through GetUserPrimaryAgency.
    for (const char* u : {"FULL", "LIMITED", "NONE"})
        site.addEmployee(QString::fromLatin1(u), QStringLiteral("A"), QString(), QStringLiteral("B"),
                         QStringLiteral("ABC"));
    auto access = site.createAccess();
    // Cross-agency access is on by default. It reads false only when the setting string turns it
    // off.
    QCOMPARE(access->AllowAllAgencyAccess(), setting.isEmpty());
    QCOMPARE(access->GetAccessLevelByAgency(user, QStringLiteral("JAIL"), QStringLiteral("VARDO"),
                                            QStringLiteral("RUN"), agency),
             level);
}

// The prefix is whatever comes before the first digit, but only when that digit sits at index 1 to
// 4. So the prefix is one to four characters long. For "ABC1234" the first digit is at index 3,
// giving "ABC". For "ABCDE1" it is at index 5, giving "". A number that starts with a digit, or
// has none, also yields "".
void TestUserAccess::reportNumberAgency_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("three letters") << "ABC1234"
                                   << "ABC";
    QTest::newRow("digit second") << "A1"
                                  << "A";
    QTest::newRow("digit fifth") << "ABCD1"
                                 << "ABCD";
    QTest::newRow("digit sixth") << "ABCDE1"
                                 << "";
    QTest::newRow("digit seventh") << "ABCDEF1"
                                   << "";
    QTest::newRow("starts with digit") << "12345"
                                       << "";
    QTest::newRow("no digit") << "ABCDEF"
                              << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestUserAccess::reportNumberAgency()
{
    QFETCH(QString, number);
    QFETCH(QString, prefix);
    QCOMPARE(TdtmAccess::ReportNumberAgency(number), prefix);
}

// Narrowing by report number goes through ReportNumberAgency. The prefix is used as the agency,
// and an empty prefix leaves the level untouched.
void TestUserAccess::reportNumberNarrowing()
{
    AccessSite site(QStringLiteral("AllowAllAgencyAccess=0"));
    site.addUser(QStringLiteral("FULL"), QStringLiteral("Passw0rd1"), QStringLiteral("FA"));
    site.addEmployee(QStringLiteral("FULL"), QStringLiteral("A"), QString(), QStringLiteral("B"),
                     QStringLiteral("ABC"));
    auto access = site.createAccess();
    const auto level = [&](const QString& number) {
        return access->GetAccessLevelByReportNumber(QStringLiteral("FULL"), QStringLiteral("JAIL"),
                                                    QStringLiteral("VARDO"), QStringLiteral("RUN"), number);
    };
    // The prefix is "XYZ", which is not the user's agency ABC, so FA drops to LA.
    QCOMPARE(level(QStringLiteral("XYZ2024")), QStringLiteral("LA"));
    QCOMPARE(level(QStringLiteral("ABC2024")), QStringLiteral("FA"));
    QCOMPARE(level(QStringLiteral("12345")), QStringLiteral("FA"));
    // The first digit is at index 7, so there is no prefix and FA stays.
    QCOMPARE(level(QStringLiteral("XYZABCD1")), QStringLiteral("FA"));
    QCOMPARE(level(QStringLiteral("   ")), QStringLiteral("FA"));
}

// Checks that catalogue entries in UAMODULES are keyed by suite, module, section and level.
// Deleting a level also removes the grants made at that level.
void TestUserAccess::catalogue()
{
    AccessSite site;
    auto access = site.createAccess();
    const auto catalogueRows = [&](const QString& level) {
        return site
            .scalar(QStringLiteral("SELECT COUNT(*) FROM UAMODULES WHERE SUITE = 'JAIL' AND MODULE = 'EDIT'"
                                   " AND SECTION = 'CELLS' AND LEVEL = ?"),
                    {level})
            .toInt();
    };
    access->AddAccessLevel(QStringLiteral("JAIL"), QStringLiteral("EDIT"), QStringLiteral("CELLS"),
                           QStringLiteral("FA"), QStringLiteral("Editor"), QStringLiteral("Cells"),
                           QStringLiteral("Full"));
    // This call uses the same suite, module, section and level as the call above with different
    // texts. The checks below expect a single FA row that still holds the first call's
    // description, so this call changes nothing.
    access->AddAccessLevel(QStringLiteral("JAIL"), QStringLiteral("EDIT"), QStringLiteral("CELLS"),
                           QStringLiteral("FA"), QStringLiteral("Other"), QStringLiteral("Other"),
                           QStringLiteral("Changed"));
    access->AddAccessLevel(QStringLiteral("JAIL"), QStringLiteral("EDIT"), QStringLiteral("CELLS"),
                           QStringLiteral("LA"), QStringLiteral("Editor"), QStringLiteral("Cells"),
                           QStringLiteral("Limited"));
    QCOMPARE(catalogueRows(QStringLiteral("FA")), 1);
    // The result combines LEVELDESC, AVAILABLE and the length of UNIQUEKEY. It expects the first
    // call's description, AVAILABLE set to 1 and a UNIQUEKEY of 22 characters.
    QCOMPARE(site.scalar(QStringLiteral(
                             "SELECT LEVELDESC || '/' || AVAILABLE || '/' || LENGTH(UNIQUEKEY) FROM UAMODULES"
                             " WHERE MODULE = 'EDIT' AND LEVEL = 'FA'"))
                 .toString(),
             QStringLiteral("Full/1/22"));

    // Three grants on the same section: two at FA and one at LA. This lets the delete below show
    // that it removes only the matching level.
    for (const char* perNo : {"E1", "E2"})
        site.grant(QString::fromLatin1(perNo), QStringLiteral("JAIL"), QStringLiteral("EDIT"),
                   QStringLiteral("CELLS"), QStringLiteral("FA"));
    site.grant(QStringLiteral("E3"), QStringLiteral("JAIL"), QStringLiteral("EDIT"), QStringLiteral("CELLS"),
               QStringLiteral("LA"));
    // A value with a quote travels as a parameter and matches nothing.
    access->DeleteAccessLevel(QStringLiteral("JAIL"), QStringLiteral("EDIT"), QStringLiteral("CELLS"),
                              QStringLiteral("FA' OR '1'='1"));
    // All three grants survive, so the quoted value removed nothing.
    QCOMPARE(site.scalar(QStringLiteral("SELECT COUNT(*) FROM ACCESSv4 WHERE MODULE = 'EDIT'")).toInt(), 3);

    // Removes the FA catalogue row together with the two FA grants. The LA row and the LA grant
    // remain.
    access->DeleteAccessLevel(QStringLiteral("JAIL"), QStringLiteral("EDIT"), QStringLiteral("CELLS"),
                              QStringLiteral("FA"));
    QCOMPARE(catalogueRows(QStringLiteral("FA")), 0);
    QCOMPARE(catalogueRows(QStringLiteral("LA")), 1);
    QCOMPARE(site.scalar(QStringLiteral("SELECT GROUP_CONCAT(PERNO) FROM ACCESSv4 WHERE MODULE = 'EDIT'"))
                 .toString(),
             QStringLiteral("E3"));
}

// Covers AddUserAccess when no grant exists yet and when one exists at a lower or higher level.
void TestUserAccess::addUserAccess_data()
{
    QTest::addColumn<QString>("existing");
    QTest::addColumn<QString>("asked");
    QTest::newRow("new grant") << ""
                               << "LA";
    QTest::newRow("existing raised") << "LA"
                                     << "FA";
    QTest::newRow("existing lowered") << "FA"
                                      << "LA";
}

void TestUserAccess::addUserAccess()
{
    QFETCH(QString, existing);
    QFETCH(QString, asked);
    // Caching is off so that the read-back below sees the level just written and not one
    // remembered earlier.
    AccessSite site(QStringLiteral("PermissionCaching=0"));
    auto access = site.createAccess();
    if (!existing.isEmpty())
        site.grant(QStringLiteral("E9"), QStringLiteral("JAIL"), QStringLiteral("VARDO"),
                   QStringLiteral("RUN"), existing);
    access->AddUserAccess(QStringLiteral("JAIL"), QStringLiteral("VARDO"), QStringLiteral("RUN"), asked,
                          QStringLiteral("E9"));
    // Exactly one row exists whether or not a grant was there before. An existing grant is
    // overwritten in place, not duplicated.
    QCOMPARE(site.scalar(QStringLiteral("SELECT COUNT(*) FROM ACCESSv4 WHERE PERNO = 'E9'")).toInt(), 1);
    // The lower-case "e9" still finds the PERNO stored as "E9".
    QCOMPARE(access->GetAccessLevelByPerNo(QStringLiteral("e9"), QStringLiteral("JAIL"),
                                           QStringLiteral("VARDO"), QStringLiteral("RUN")),
             asked);
}

// A second access object on the same site holds E9's grant row in edit mode through its own
// dataset.
void TestUserAccess::addUserAccessRespectsRecordLock()
{
    AccessSite site(QStringLiteral("PermissionCaching=0"));
    site.grant(QStringLiteral("E9"), QStringLiteral("JAIL"), QStringLiteral("VARDO"), QStringLiteral("RUN"),
               QStringLiteral("LA"));
    auto holder = site.createAccess(); // another station editing the grant
    // The dataset stays open and in edit until cancel below. That is what keeps the row held while
    // the other access object writes.
    std::unique_ptr<DataSet> held(holder->dbUserAccess->createDataSet(nullptr));
    held->setSql(QStringLiteral("SELECT * FROM ACCESSv4 WHERE PERNO = 'E9'"));
    held->open();
    held->edit();

    auto access = site.createAccess();
    // While the row is held, AddUserAccess throws EKvDBLockError. The stored level stays LA, so a
    // failed write leaves the old grant intact.
    QVERIFY_THROWS_EXCEPTION(EKvDBLockError,
                             access->AddUserAccess(QStringLiteral("JAIL"), QStringLiteral("VARDO"),
                                                   QStringLiteral("RUN"), QStringLiteral("FA"),
                                                   QStringLiteral("E9")));
    QCOMPARE(site.scalar(QStringLiteral("SELECT LEVEL FROM ACCESSv4 WHERE PERNO = 'E9'")).toString(),
             QStringLiteral("LA"));
    // Cancelling the edit releases the row, and the same call then succeeds.
    held->cancel();
    access->AddUserAccess(QStringLiteral("JAIL"), QStringLiteral("VARDO"), QStringLiteral("RUN"),
                          QStringLiteral("FA"), QStringLiteral("E9"));
    QCOMPARE(site.scalar(QStringLiteral("SELECT LEVEL FROM ACCESSv4 WHERE PERNO = 'E9'")).toString(),
             QStringLiteral("FA"));
}

void TestUserAccess::agencyLookups()
{
    AccessSite site;
    auto access = site.createAccess();
    // An empty string is returned while no agency on the site is marked primary.
    QCOMPARE(access->GetPrimaryAgency(), QString()); // none marked primary
    site.addAgency(QStringLiteral("ABC"), QStringLiteral("Abc County Sheriff"), QStringLiteral("TX"), false);
    // The last argument marks the agency as primary. GetPrimaryAgency returns its abbreviation
    // from then on.
    site.addAgency(QStringLiteral("PRI"), QStringLiteral("Primary Office"), QStringLiteral("OK"), true);
    site.addUser(QStringLiteral("JSMITH"), QStringLiteral("Passw0rd1"));
    // The home agency is stored with a trailing blank. The lookup below expects it back trimmed.
    site.addEmployee(QStringLiteral("JSMITH"), QStringLiteral("John"), QString(), QStringLiteral("Smith"),
                     QStringLiteral("ABC "));
    QCOMPARE(access->GetPrimaryAgency(), QStringLiteral("PRI"));
    QCOMPARE(access->GetAgencyNameFromAbrev(QStringLiteral("ABC")), QStringLiteral("Abc County Sheriff"));
    QCOMPARE(access->GetAgencyNameFromAbrev(QStringLiteral("NONE")), QString());
    // Takes an agency abbreviation and returns that agency's state. An empty abbreviation gives an
    // empty result.
    QCOMPARE(access->GetPrimaryAgencyState(QStringLiteral("PRI")), QStringLiteral("OK"));
    QCOMPARE(access->GetPrimaryAgencyState(QString()), QString());
    // The login is trimmed and matched without regard to case.
    QCOMPARE(access->GetUserPrimaryAgency(QStringLiteral(" jsmith ")), QStringLiteral("ABC"));
    QCOMPARE(access->GetUserPrimaryAgency(QStringLiteral("NOBODY")), QString());
    QCOMPARE(access->GetUserPrimaryAgency(QStringLiteral("  ")), QString());
}

// Runs the external admin program named by JAILCFG_ADMIN against the test site's folder. It checks
// exit status, output and the database state each command leaves for the next.
void TestUserAccess::adminCommand()
{
    const QString admin = qEnvironmentVariable("JAILCFG_ADMIN");
    if (admin.isEmpty()) QSKIP("JAILCFG_ADMIN is not set (run through ctest)");
    // Cross-agency access is off, so the "--agency XYZ" step narrows FA to LA. The user starts
    // with no level, so the first get prints "XX".
    AccessSite site(QStringLiteral("AllowAllAgencyAccess=0"));
    site.addUser(QStringLiteral("JSMITH"), QStringLiteral("Passw0rd1"), QString());
    site.addEmployee(QStringLiteral("JSMITH"), QStringLiteral("A"), QString(), QStringLiteral("B"),
                     QStringLiteral("ABC"));

    struct Step
    {
        QStringList args;
        // The expected exit code. The steps use 0 for success, 1 for a rejected level or user, and
        // 2 for a wrong argument count.
        int status;
        QString out; // standard output, or the start of the one error line
    };
    // The steps run in order and depend on each other. Each get checks the grant or revoke before
    // it, and the grant of LA replaces the earlier FA.
    const QList<Step> steps = {
        {{"access", "get", "jsmith", "jail", "vardo", "run"}, 0, "XX"},
        {{"access", "grant", "jail", "vardo", "run", "fa", "jsmith"},
         0,
         "Granted FA for JAIL/VARDO/RUN to JSMITH."},
        {{"access", "get", "JSMITH", "JAIL", "VARDO", "RUN"}, 0, "FA"},
        {{"access", "get", "JSMITH", "JAIL", "VARDO", "RUN", "--agency", "XYZ"}, 0, "LA"},
        {{"access", "grant", "JAIL", "VARDO", "RUN", "LA", "JSMITH"}, 0, "Granted LA"},
        {{"access", "get", "JSMITH", "JAIL", "VARDO", "RUN"}, 0, "LA"},
        {{"access", "grant", "JAIL", "VARDO", "RUN", "ZZ", "JSMITH"}, 1, "jailcfg-admin: level ZZ is not"},
        {{"access", "grant", "JAIL", "VARDO", "RUN", "FA", "NOBODY"},
         1,
         "jailcfg-admin: User 'NOBODY' does not exist"},
        {{"access", "revoke", "JAIL", "VARDO", "RUN", "JSMITH"}, 0, "Revoked JAIL/VARDO/RUN from JSMITH."},
        {{"access", "get", "JSMITH", "JAIL", "VARDO", "RUN"}, 0, "XX"},
        {{"access", "get", "JSMITH", "JAIL"}, 2, "jailcfg-admin: wrong number of arguments"},
        {{"access", "levels", "JAIL", "VARDO"}, 0, "SUITE"},
    };
    for (const Step& step : steps) {
        QProcess p;
        QStringList args = step.args;
        // Every command gets "--site" and the test site's folder, so it works on this site's
        // database.
        args << QStringLiteral("--site") << site.folder();
        p.start(admin, args);
        // Waits up to 30000 ms for the command to finish. A run that does not finish fails the
        // test.
        QVERIFY(p.waitForFinished(30000));
        const QString out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
        const QString err = QString::fromUtf8(p.readAllStandardError()).trimmed();
        // Builds the failure message from the arguments and both output streams.
        const QString what = step.args.join(QLatin1Char(' ')) + QStringLiteral(": ") + out + err;
        QVERIFY2(p.exitCode() == step.status, qPrintable(what));
        // On success, standard output must start with the expected text and nothing may be written
        // to standard error. On failure, standard error must start with the expected text and hold
        // one line only.
        if (step.status == 0) {
            QVERIFY2(out.startsWith(step.out), qPrintable(what));
            QVERIFY2(err.isEmpty(), qPrintable(what));
        } else {
            QVERIFY2(err.startsWith(step.out) && !err.contains(QLatin1Char('\n')), qPrintable(what));
        }
    }
}

// Generates main, which runs each private slot in the order it is declared.
QTEST_MAIN(TestUserAccess)
#include "tst_useraccess.moc"
