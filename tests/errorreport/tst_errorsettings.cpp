// The error report's configuration and custom fields: "ErrorReporting.ini" beside the site
// file with every Method, the defaults without it (and without a site), the ignored
// exception classes, the custom fields' widths and the "UNKNOWN" state before sign-in.
#include "TestSite.h"
#include "errorreport/ErrorReport.h"
#include "errorreport/KorvelEurekaProcs7.h"
#include "foundation/KorvelCfg.h"
#include "foundation/KvMSAccess.h"
#include "platform/EditMask.h"
#include "session/dmAccess.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A lock error of a class of its own: the ignored list compares exact classes.
class ELockErrorDescendant : public EKvDBLockError
{
public:
    ELockErrorDescendant() : EKvDBLockError(QStringLiteral("locked"), {}, {}, {}, {}, {}, {}, {}) {}
};

TErrorReportInstallation installation()
{
    TErrorReportInstallation i;
    i.SupportMailbox = QStringLiteral("support@example.invalid");
    i.NoReplySender = QStringLiteral("noreply@example.invalid");
    i.MailServer = QStringLiteral("mail.example.invalid");
    i.WebEndpoint = QStringLiteral("reports.example.invalid/upload");
    i.ArchivePassword = QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FF}");
    return i;
}

void writeFile(const QString& path, const QByteArray& text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

} // namespace

class TestErrorSettings : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { KorvelEurekaProcs7::Initialize(); }
    void init() { SignInReportState().Reset(); }

    void settingsFromFile_data();
    void settingsFromFile();
    void fileIsReadAgainAtEachError();
    void missingSiteFileGivesDefaults();
    void ignoredClassesByExactType_data();
    void ignoredClassesByExactType();
    void customFieldWidths_data();
    void customFieldWidths();
    void customErrorInfoOverGivenLists();
    void beforeSignInOnlyUnknownFields();
    void signedInUserNameCutInReport();
    void sessionKeyNeverInReport();
};

void TestErrorSettings::settingsFromFile_data()
{
    QTest::addColumn<QByteArray>("ini"); // empty: no file
    QTest::addColumn<int>("method");
    QTest::addColumn<bool>("byMail");
    QTest::addColumn<bool>("byWeb");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("destination"); // URL or mail address
    QTest::addColumn<bool>("sendable");

    const QString web = QStringLiteral("reports.example.invalid/upload");
    const QString mail = QStringLiteral("support@example.invalid");
    QTest::newRow("no file: HTTP on port 80") << QByteArray() << 4 << false << true << 80 << web << true;
    QTest::newRow("Method=0 sends nothing")
        << QByteArray("Method=0") << 0 << false << false << 80 << web << false;
    QTest::newRow("Method=1 the mail program")
        << QByteArray("Method=1\nEmailDestAddress=desk@site.invalid") << 1 << true << false << 25
        << QStringLiteral("desk@site.invalid") << true;
    QTest::newRow("Method=2 SMTP, installation's server")
        << QByteArray("Method=2") << 2 << true << false << 25 << mail << true;
    QTest::newRow("Method=3 SMTP client with its port")
        << QByteArray("Method=3\nSMTPHost=smtp.site.invalid\nSMTPPort=587\nSMTPUserID=u\nSMTPPassword=p") << 3
        << true << false << 587 << mail << true;
    QTest::newRow("Method=4 HTTP") << QByteArray("Method=4\nURL=http://r.site.invalid/x") << 4 << false
                                   << true << 80 << QStringLiteral("http://r.site.invalid/x") << true;
    QTest::newRow("Method=4 with a password and no TLS: refused")
        << QByteArray("Method=4\nWebUser=u\nWebPassword=secret") << 4 << false << true << 80 << web << false;
    QTest::newRow("Method=4 plain password allowed by the file")
        << QByteArray("Method=4\nWebUser=u\nWebPassword=secret\nAllowPlainPassword=1") << 4 << false << true
        << 80 << web << true;
    QTest::newRow("Method=5 SSL on 443")
        << QByteArray("Method=5") << 5 << false << true << 443 << web << true;
    QTest::newRow("Method=5 WebPort wins")
        << QByteArray("Method=5\nWebPort=8443") << 5 << false << true << 8443 << web << true;
    QTest::newRow("Method=6 FTP on 21") << QByteArray("Method=6\nURL=ftp.site.invalid/in") << 6 << false
                                        << true << 21 << QStringLiteral("ftp.site.invalid/in") << true;
    QTest::newRow("unknown Method keeps the defaults")
        << QByteArray("Method=9") << 9 << false << true << 80 << web << true;
}

void TestErrorSettings::settingsFromFile()
{
    QFETCH(QByteArray, ini);
    QFETCH(int, method);
    QFETCH(bool, byMail);
    QFETCH(bool, byWeb);
    QFETCH(int, port);
    QFETCH(QString, destination);
    QFETCH(bool, sendable);

    QTemporaryDir dir;
    // The file name is matched without regard to letter case.
    if (!ini.isEmpty())
        writeFile(dir.path() + QStringLiteral("/errorreporting.INI"), "[ErrorReporting]\n" + ini + '\n');
    const TErrorReportSettings s = KorvelEurekaProcs7::ReadSettings(dir.path(), installation());
    QCOMPARE(s.Method, method);
    QCOMPARE(s.SendByMail, byMail);
    QCOMPARE(s.SendByWeb, byWeb);
    QCOMPARE(byMail ? s.SMTPPort : s.WebPort, port);
    QCOMPARE(byMail ? s.EmailDestAddress : s.URL, destination);
    QCOMPARE(s.NotSendableReason().isEmpty(), sendable);
    QCOMPARE(s.SettingsFile.isEmpty(), ini.isEmpty());
    QCOMPARE(s.ArchivePassword, installation().ArchivePassword);
    QCOMPARE(s.Subject, QStringLiteral("Technical support from: ") + KorvelEurekaProcs7::ProgramName());
}

void TestErrorSettings::fileIsReadAgainAtEachError()
{
    TestSite site;
    const QString file = site.configFolder() + QStringLiteral("/ErrorReporting.ini");
    QCOMPARE(KorvelEurekaProcs7::CurrentSettings().SendMethod, TErrorSendMethod::Http);
    writeFile(file, "[ErrorReporting]\nMethod=0\n");
    const TErrorReportSettings off = KorvelEurekaProcs7::CurrentSettings();
    QCOMPARE(off.SendMethod, TErrorSendMethod::None);
    QCOMPARE(QFileInfo(off.SettingsFile).canonicalFilePath(), QFileInfo(file).canonicalFilePath());
    writeFile(file, "[ErrorReporting]\nMethod=5\n");
    QCOMPARE(KorvelEurekaProcs7::CurrentSettings().SendMethod, TErrorSendMethod::Https);
}

void TestErrorSettings::missingSiteFileGivesDefaults()
{
    QTemporaryDir dir;
    SiteSearchEnvironment env;
    env.korvelIniVariable = dir.path() + QStringLiteral("/Korvel.Cfg/Korvel.ini"); // does not exist
    KorvelCfg::setDefaultSearchEnvironment(env);
    TErrorReportSettings s;
    try {
        s = KorvelEurekaProcs7::CurrentSettings();
    } catch (...) {
        KorvelCfg::setDefaultSearchEnvironment(std::nullopt);
        QFAIL("reading the settings raised");
    }
    KorvelCfg::setDefaultSearchEnvironment(std::nullopt);
    QCOMPARE(s.SendMethod, TErrorSendMethod::Http);
    QCOMPARE(s.WebPort, 80);
    QVERIFY2(s.SiteProblem.contains(QStringLiteral("not found"), Qt::CaseInsensitive),
             qPrintable(s.SiteProblem));
}

void TestErrorSettings::ignoredClassesByExactType_data()
{
    QTest::addColumn<std::exception_ptr>("error");
    QTest::addColumn<bool>("ignored");
    QTest::newRow("lock error") << std::make_exception_ptr(EKvDBLockError(QStringLiteral("Record locked"), {},
                                                                          {}, {}, {}, {}, {}, {}))
                                << true;
    QTest::newRow("edit-mask error") << std::make_exception_ptr(EEditMaskError(QStringLiteral("bad")))
                                     << true;
    QTest::newRow("descendant of the lock error") << std::make_exception_ptr(ELockErrorDescendant()) << false;
    QTest::newRow("database error (a base)")
        << std::make_exception_ptr(EDatabaseError(QStringLiteral("x"))) << false;
    QTest::newRow("not a std::exception") << std::make_exception_ptr(42) << false;
}

void TestErrorSettings::ignoredClassesByExactType()
{
    QFETCH(std::exception_ptr, error);
    QFETCH(bool, ignored);
    QCOMPARE(IsIgnoredException(error), ignored);
}

void TestErrorSettings::customFieldWidths_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("width");
    for (const TKvCustomField& f : kCustomErrorFields)
        QTest::newRow(f.Name) << QString::fromLatin1(f.Name) << f.MaxLength;
}

void TestErrorSettings::customFieldWidths()
{
    QFETCH(QString, field);
    QFETCH(int, width);
    TKvCustomErrorInfo info; // owns its lists
    const QString long60 = QStringLiteral("  ") + QString(60, QLatin1Char('x')) + QStringLiteral("  ");
    using Setter = void (TKvCustomErrorInfo::*)(const QString&);
    using Getter = QString (TKvCustomErrorInfo::*)() const;
    const QHash<QString, std::pair<Setter, Getter>> properties = {
        {QStringLiteral("KVPerNo"), {&TKvCustomErrorInfo::SetPerNo, &TKvCustomErrorInfo::PerNo}},
        {QStringLiteral("KVUserName"), {&TKvCustomErrorInfo::SetUserName, &TKvCustomErrorInfo::UserName}},
        {QStringLiteral("KVFullName"), {&TKvCustomErrorInfo::SetFullName, &TKvCustomErrorInfo::FullName}},
        {QStringLiteral("KVAgencyName"),
         {&TKvCustomErrorInfo::SetAgencyName, &TKvCustomErrorInfo::AgencyName}},
        {QStringLiteral("KVAgencyAbbrev"),
         {&TKvCustomErrorInfo::SetAgencyAbbrev, &TKvCustomErrorInfo::AgencyAbbrev}},
        {QStringLiteral("KVState"), {&TKvCustomErrorInfo::SetState, &TKvCustomErrorInfo::State}},
    };
    const auto [set, get] = properties.value(field);
    QVERIFY(set && get);
    QCOMPARE((info.*get)(), QString());
    (info.*set)(long60);
    QCOMPARE((info.*get)(), QString(width, QLatin1Char('x')));
    QCOMPARE(info.GetFieldValue(field), QString(width, QLatin1Char('x')));
    // Setting again replaces the value in place.
    (info.*set)(QStringLiteral(" y "));
    QCOMPARE(info.FieldNames(), QStringList{field});
    QCOMPARE(info.FieldValues(), QStringList{QStringLiteral("y")});
}

void TestErrorSettings::customErrorInfoOverGivenLists()
{
    QStringList names{QStringLiteral("KVState"), QStringLiteral("Note")};
    QStringList values{QStringLiteral("TX")}; // "Note" has no value entry
    {
        TKvCustomErrorInfo info(&names, &values);
        QCOMPARE(info.State(), QStringLiteral("TX"));
        QCOMPARE(info.GetFieldValue(QStringLiteral("Note")), QString());
        QCOMPARE(info.GetFieldValue(QStringLiteral("Other")), QString());
        info.SetFieldValue(QStringLiteral("Note"), QStringLiteral(" a long note "), 0); // no limit
        info.SetFieldValue(QStringLiteral("KVState"), QStringLiteral("Washington"), 2);
    }
    // The lists stay the caller's, changed by the object: a name without a value entry is
    // appended again with its value.
    QCOMPARE(names, (QStringList{QStringLiteral("KVState"), QStringLiteral("Note"), QStringLiteral("Note")}));
    QCOMPARE(values, (QStringList{QStringLiteral("Wa"), QStringLiteral("a long note")}));
}

void TestErrorSettings::beforeSignInOnlyUnknownFields()
{
    QCOMPARE(KorvelEurekaProcs7::CustomDataLines(),
             (QStringList{QStringLiteral("KVUserName=UNKNOWN"), QStringLiteral("KVAgencyName=UNKNOWN")}));
    const QString text =
        TErrorReport::FromText(QStringLiteral("EAccessViolation"), QStringLiteral("boom")).Text();
    QVERIFY(text.contains(QStringLiteral("KVUserName=UNKNOWN\nKVAgencyName=UNKNOWN\n")));
    QVERIFY(!text.contains(QStringLiteral("KVPerNo")));
}

void TestErrorSettings::signedInUserNameCutInReport()
{
    // The sign-in replaces the lists' content (out of order and with a name too long).
    TKvSignInReportState& state = SignInReportState();
    state.CustomFieldNames = {QStringLiteral("KVState"), QStringLiteral("KVUserName"),
                              QStringLiteral("KVPerNo")};
    state.CustomFieldValues = {QStringLiteral("WAY"), QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY"),
                               QStringLiteral(" 77 ")};
    QCOMPARE(KorvelEurekaProcs7::CustomDataLines(),
             (QStringList{QStringLiteral("KVPerNo=77"), QStringLiteral("KVUserName=ABCDEFGHIJKLMNOPQRST"),
                          QStringLiteral("KVState=WA")}));
    const QString text = TErrorReport::FromText(QStringLiteral("E"), QStringLiteral("m")).Text();
    QVERIFY(text.contains(QStringLiteral("KVUserName=ABCDEFGHIJKLMNOPQRST\n")));
    QVERIFY(!text.contains(QStringLiteral("ABCDEFGHIJKLMNOPQRSTU")));
}

void TestErrorSettings::sessionKeyNeverInReport()
{
    TestSite site;
    site.addUser(QStringLiteral("JSMITH"), QStringLiteral("Passw0rd1"));
    TdtmAccess access(nullptr);
    dtmAccess = &access;
    bool asked = false;
    access.SetLoginDialog([&](const QString&, bool, QString& user, bool& change, QString& password) {
        if (asked) return false;
        asked = true;
        user = QStringLiteral("JSMITH");
        password = QStringLiteral("Passw0rd1");
        change = false;
        return true;
    });
    QCOMPARE(access.Login(QStringLiteral("Jail Configuration Module"), true), QStringLiteral("JSMITH"));
    const QString key = access.LoginSessionKey();
    QCOMPARE(key.size(), 22);
    // The key in the exception's text, the environment and a connection string.
    qputenv("JAILCFG_TEST_CARRIER", key.toUtf8());
    TErrorReport report = TErrorReport::FromText(
        QStringLiteral("EDatabaseError"),
        QStringLiteral("session %1 failed; Data Source=x;User ID=sa;Password=Hunter2;").arg(key));
    report.ReproduceSteps = QStringLiteral("Pwd=Hunter3 and the key ") + key;
    const QString text = report.Text();
    qunsetenv("JAILCFG_TEST_CARRIER");
    dtmAccess = nullptr;
    QVERIFY(text.contains(QStringLiteral("JAILCFG_TEST_CARRIER=")));
    QVERIFY(!text.contains(key));
    QVERIFY(!text.contains(QStringLiteral("Hunter2")));
    QVERIFY(!text.contains(QStringLiteral("Hunter3")));
    QVERIFY(text.contains(QStringLiteral("KVUserName=JSMITH")));
}

QTEST_GUILESS_MAIN(TestErrorSettings)
#include "tst_errorsettings.moc"
