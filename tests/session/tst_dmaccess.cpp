// The access module's creation (gateway credentials, connection-string overlay, program
// ids) and its employee lookups.
#include "access_site.h"

#include "foundation/KvConfigInfo.h"
#include "foundation/KvSQLDatabase.h"
#include "platform/KvExceptions.h"
#include "session/GatewayCredentials.h"
#include "session/dmAccess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace {
// Creates or truncates the file and writes the bytes; a file that cannot be opened stops the whole
// run through qFatal.
void writeFile(const QString& path, const QByteArray& text)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) qFatal("cannot write %s", qPrintable(path));
    f.write(text);
}
} // namespace

// One site and one module from initTestCase serve every test except overlayConstructor and
// gatewayCredentials, which build their own module on the same site.
class TestDmAccess : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void programIds();
    void overlayConstructor();
    void gatewayCredentials_data();
    void gatewayCredentials();
    void employeeLookups_data();
    void employeeLookups();
    void longNameOrders_data();
    void longNameOrders();

private:
    std::unique_ptr<AccessSite> m_site;
    std::unique_ptr<TdtmAccess> m_access;
};

void TestDmAccess::initTestCase()
{
    m_site = std::make_unique<AccessSite>();
    m_site->addUser(QStringLiteral("JSMITH"), QStringLiteral("Passw0rd1"));
    m_site->addEmployee(QStringLiteral("JSMITH"), QStringLiteral("John"), QStringLiteral("Q"),
                        QStringLiteral("Smith"));
    m_site->addUser(QStringLiteral("NOMIDDLE"), QStringLiteral("Passw0rd1"));
    m_site->addEmployee(QStringLiteral("NOMIDDLE"), QStringLiteral("Ann"), QString(), QStringLiteral("Lee"));
    m_site->addUser(QStringLiteral("NOEMP"), QStringLiteral("Passw0rd1"));
    m_access = m_site->createAccess();
}

void TestDmAccess::cleanupTestCase()
{
    m_access.reset();
    m_site.reset();
}

void TestDmAccess::programIds()
{
    // Each database has its own program name but all three share the module's single config
    // object, as the loop checks.
    QCOMPARE(m_access->dbCFG->ProgramName(), QStringLiteral("Cfg"));
    QCOMPARE(m_access->dbEmpMast->ProgramName(), QStringLiteral("EmpMast"));
    QCOMPARE(m_access->dbUserAccess->ProgramName(), QStringLiteral("UserAccess"));
    for (TKvSQLDatabase* db : {m_access->dbCFG, m_access->dbEmpMast, m_access->dbUserAccess})
        QCOMPARE(db->KvConfigInfo(), static_cast<TKvCustomConfigInfo*>(m_access->KvConfigInfo));
    // Compared as exact text, comment marker and double space included, so any change in how the
    // module builds the query shows here.
    QCOMPARE(m_access->xsUsersSql,
             QStringLiteral("SELECT /* 000042-000000 */ UserName, PerNo  FROM USERS (readuncommitted)"));
    QCOMPARE(QFileInfo(m_access->LibPath()).absolutePath(), QFileInfo(m_site->iniFile()).absolutePath());
}

void TestDmAccess::overlayConstructor()
{
    // The test expects the overlay appended to the connection string after a semicolon, with the
    // module still able to reach the users.
    TdtmAccess access(nullptr, true, QStringLiteral("Application Name=jailcfg-test"));
    QVERIFY(access.KvConfigInfo->OverrideSettings());
    QVERIFY(
        access.KvConfigInfo->ConnectionString().endsWith(QStringLiteral(";Application Name=jailcfg-test")));
    QVERIFY(access.CheckUserExists(QStringLiteral("JSMITH")));
}

void TestDmAccess::gatewayCredentials_data()
{
    // The credentials file supplies the account only when it has both user name and password;
    // otherwise the installation file supplies both, so a credentials file without a password
    // gives "inst" and "Inst9", never a mix. Creation is refused when no file has a whole account,
    // or when a password holds a semicolon that would begin another connection setting.
    QTest::addColumn<QByteArray>("credentialsFile"); // empty: no such file
    QTest::addColumn<QByteArray>("installationFile");
    QTest::addColumn<QString>("overlay"); // empty: creation refused
    QTest::newRow("credentials file") << QByteArray("[SQL]\nUsername=gw\nPassword=S3cret\n")
                                      << QByteArray("[SQL]\nUsername=inst\nPassword=Inst9\n")
                                      << "Integrated Security=;User ID=gw;Password=S3cret";
    QTest::newRow("file lacks password")
        << QByteArray("[SQL]\nUsername=gw\n") << QByteArray("[SQL]\nUsername=inst\nPassword=Inst9\n")
        << "Integrated Security=;User ID=inst;Password=Inst9";
    QTest::newRow("no file") << QByteArray() << QByteArray("[SQL]\nUsername=inst\nPassword=Inst9\n")
                             << "Integrated Security=;User ID=inst;Password=Inst9";
    QTest::newRow("no account anywhere") << QByteArray("[SQL]\nPassword=Partial1\n") << QByteArray() << "";
    QTest::newRow("separator in password")
        << QByteArray("[SQL]\nUsername=gw\nPassword=x;Data Source=elsewhere\n") << QByteArray() << "";
}

void TestDmAccess::gatewayCredentials()
{
    QFETCH(QByteArray, credentialsFile);
    QFETCH(QByteArray, installationFile);
    QFETCH(QString, overlay);
    // The credentials file sits in the site's folder and the installation file beside the site
    // file; both are removed first so a file from an earlier row cannot decide this one.
    const QString siteFolder = QFileInfo(m_site->iniFile()).absolutePath();
    const QString credentials = QDir(m_site->folder()).filePath(QStringLiteral("credentials.ini"));
    const QString installation = QDir(siteFolder).filePath(Gateway::InstallationFileName());
    QFile::remove(credentials);
    QFile::remove(installation);
    if (!credentialsFile.isEmpty()) writeFile(credentials, credentialsFile);
    if (!installationFile.isEmpty()) writeFile(installation, installationFile);

    if (overlay.isEmpty()) {
        try {
            // Construction must throw EIniFileException; reaching QFAIL means a module was
            // created.
            TdtmAccess access(nullptr, credentials);
            QFAIL("created without a usable gateway account");
        } catch (const EIniFileException& e) {
            // The message names files, never a value.
            QVERIFY(!e.message().contains(QStringLiteral("Partial1")));
            QVERIFY(!e.message().contains(QStringLiteral("elsewhere")));
        }
        return;
    }
    TdtmAccess access(nullptr, credentials);
    QCOMPARE(access.KvConfigInfo->ConnectionStringOverlay(), overlay);
    // The overlay reaches every connection of the module.
    QVERIFY(
        access.dbEmpMast->connectString().contains(overlay.mid(overlay.indexOf(QLatin1String("User ID")))));
    QVERIFY(access.CheckUserExists(QStringLiteral("JSMITH")));
}

void TestDmAccess::employeeLookups_data()
{
    // Each row names a lookup by a tag that employeeLookups maps to a call; expected texts are
    // what the site holds for the employees added in initTestCase. The lower-case "jsmith" is
    // matched too. The empty results show that a user without an employee record, an unknown user
    // or an unknown employee number gives an empty string, not an error.
    QTest::addColumn<QString>("lookup");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("expected");
    QTest::newRow("name") << "OFFNAME"
                          << "jsmith"
                          << "Smith, John";
    QTest::newRow("rank") << "OFFRANK"
                          << "JSMITH"
                          << "SGT";
    QTest::newRow("rank again") << "Rank"
                                << "JSMITH"
                                << "SGT";
    QTest::newRow("badge") << "OFFBADGE"
                           << "JSMITH"
                           << "E42/B7";
    QTest::newRow("ssn") << "SSN"
                         << "JSMITH"
                         << "123-45-6789";
    QTest::newRow("unit") << "Unit"
                          << "JSMITH"
                          << "PATROL";
    QTest::newRow("login name by employee number") << "LoginName"
                                                   << "JSMITH"
                                                   << "JSMITH";
    QTest::newRow("employee name by number") << "EmployeeName"
                                             << "NOMIDDLE"
                                             << "Lee, Ann";
    QTest::newRow("user without employee") << "OFFBADGE"
                                           << "NOEMP"
                                           << "";
    QTest::newRow("unknown user") << "OFFNAME"
                                  << "NOBODY"
                                  << "";
    QTest::newRow("unknown employee number") << "LoginName"
                                             << "X1"
                                             << "";
}

void TestDmAccess::employeeLookups()
{
    QFETCH(QString, lookup);
    QFETCH(QString, argument);
    QFETCH(QString, expected);
    QString actual;
    // An unknown tag fails the row before any comparison.
    if (lookup == QLatin1String("OFFNAME"))
        actual = m_access->GetLoginOFFNAME(argument);
    else if (lookup == QLatin1String("OFFRANK"))
        actual = m_access->GetLoginOFFRANK(argument);
    else if (lookup == QLatin1String("Rank"))
        actual = m_access->GetLoginRank(argument);
    else if (lookup == QLatin1String("OFFBADGE"))
        actual = m_access->GetLoginOFFBADGE(argument);
    else if (lookup == QLatin1String("SSN"))
        actual = m_access->GetLoginSSN(argument);
    else if (lookup == QLatin1String("Unit"))
        actual = m_access->GetUserUnit(argument);
    else if (lookup == QLatin1String("LoginName"))
        actual = m_access->GetLoginName(argument);
    else if (lookup == QLatin1String("EmployeeName"))
        actual = m_access->GetEmployeeNameByPerNo(argument);
    else
        QFAIL("unknown lookup");
    QCOMPARE(actual, expected);
}

void TestDmAccess::longNameOrders_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("lastNameFirst");
    QTest::addColumn<QString>("expected");
    // A missing middle name leaves no extra space: "Ann Lee" and "Lee, Ann"; a user without an
    // employee record gets an empty name.
    QTest::newRow("first name first") << "JSMITH" << false << "John Q Smith";
    QTest::newRow("last name first") << "JSMITH" << true << "Smith, John Q";
    QTest::newRow("no middle, first name first") << "NOMIDDLE" << false << "Ann Lee";
    QTest::newRow("no middle, last name first") << "NOMIDDLE" << true << "Lee, Ann";
    QTest::newRow("no employee") << "NOEMP" << true << "";
}

void TestDmAccess::longNameOrders()
{
    QFETCH(QString, user);
    QFETCH(bool, lastNameFirst);
    QFETCH(QString, expected);
    QCOMPARE(m_access->GetUserLongName(user, lastNameFirst), expected);
}

QTEST_MAIN(TestDmAccess)
#include "tst_dmaccess.moc"
