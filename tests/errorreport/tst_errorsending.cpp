// Packing and sending error reports: the protected archive, and every sending method
// against servers of the test's own on 127.0.0.1 (never the network).
#include "LocalServers.h"
#include "errorreport/ErrorReportSender.h"
#include "errorreport/KorvelEurekaProcs7.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace ErrorReportSender;

Q_DECLARE_METATYPE(TErrorSendMethod)

class TestErrorSending : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void archiveProtectedByPassword_data();
    void archiveProtectedByPassword();
    void send_data();
    void send();
    void httpsUpload();
    void mailProgramGetsTheArchive();

private:
    QByteArray m_archive;
    QTemporaryDir m_dir;
};

void TestErrorSending::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    m_archive = BuildArchive({{QStringLiteral("report.txt"), "the report"}}, QString());
    QVERIFY(m_archive.startsWith("PK"));
}

void TestErrorSending::archiveProtectedByPassword_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("openWith");
    QTest::addColumn<bool>("readable");
    const QString pw = QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FF}");
    QTest::newRow("protected, right password") << pw << pw << true;
    QTest::newRow("protected, no password") << pw << QString() << false;
    QTest::newRow("protected, wrong password")
        << pw << QStringLiteral("{00000000-0000-0000-0000-000000000000}") << false;
    QTest::newRow("no installation password") << QString() << QString() << true;
}

void TestErrorSending::archiveProtectedByPassword()
{
    QFETCH(QString, password);
    QFETCH(QString, openWith);
    QFETCH(bool, readable);
    const QByteArray png("\x89PNG\r\n\x1a\n-image-bytes-", 20);
    QString error;
    const QByteArray zip = BuildArchive(
        {{QStringLiteral("report.txt"), "report text Ünïcode"}, {QStringLiteral("screenshot.png"), png}},
        password, &error);
    QVERIFY2(!zip.isEmpty(), qPrintable(error));
    // The text is not readable in the archive's bytes when protected.
    QCOMPARE(zip.contains("report text"), password.isEmpty() ? zip.contains("report text") : false);
    const QList<TArchiveEntry> entries = ReadArchive(zip, openWith, &error);
    QCOMPARE(!entries.isEmpty(), readable);
    if (readable) {
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.at(0).Data, QByteArray("report text Ünïcode"));
        QCOMPARE(entries.at(1).Name, QStringLiteral("screenshot.png"));
        QCOMPARE(entries.at(1).Data, png);
    }
}

void TestErrorSending::send_data()
{
    QTest::addColumn<int>("server"); // LocalServer::Kind, -1: none
    QTest::addColumn<QString>("ini");
    QTest::addColumn<bool>("sent");
    QTest::addColumn<QByteArray>("serverSees");      // in what the server received
    QTest::addColumn<QByteArray>("serverNeverSees"); // never in it

    const int http = int(LocalServer::Kind::Http);
    const int smtp = int(LocalServer::Kind::Smtp);
    QTest::newRow("no file: HTTP upload")
        << http << QString() << true << QByteArray("POST /upload HTTP/1.1") << QByteArray("Authorization");
    QTest::newRow("Method=4 with user, no password")
        << http << QStringLiteral("Method=4\nWebUser=desk") << true << QByteArray("Authorization: Basic")
        << QByteArray();
    QTest::newRow("Method=4 password without TLS: not sent")
        << http << QStringLiteral("Method=4\nWebUser=desk\nWebPassword=S3cretPw") << false << QByteArray()
        << QByteArray("POST");
    QTest::newRow("Method=4 plain password allowed")
        << http << QStringLiteral("Method=4\nWebUser=desk\nWebPassword=S3cretPw\nAllowPlainPassword=1")
        << true << QByteArray("Authorization: Basic ZGVzazpTM2NyZXRQdw==") << QByteArray();
    QTest::newRow("Method=5 to a server without TLS: not sent")
        << http << QStringLiteral("Method=5") << false << QByteArray() << QByteArray("POST");
    QTest::newRow("Method=0: nothing")
        << http << QStringLiteral("Method=0") << false << QByteArray() << QByteArray("POST");
    QTest::newRow("Method=2 SMTP") << smtp << QStringLiteral("Method=2\nEmailDestAddress=desk@site.invalid")
                                   << true << QByteArray("RCPT TO:<desk@site.invalid>") << QByteArray("AUTH");
    QTest::newRow("Method=3 password, server offers no TLS: not sent")
        << smtp << QStringLiteral("Method=3\nSMTPUserID=u\nSMTPPassword=S3cretPw") << false << QByteArray()
        << QByteArray("AUTH");
    QTest::newRow("Method=3 plain password allowed")
        << smtp << QStringLiteral("Method=3\nSMTPUserID=u\nSMTPPassword=S3cretPw\nAllowPlainPassword=1")
        << true << QByteArray("AUTH") << QByteArray();
}

void TestErrorSending::send()
{
    QFETCH(int, server);
    QFETCH(QString, ini);
    QFETCH(bool, sent);
    QFETCH(QByteArray, serverSees);
    QFETCH(QByteArray, serverNeverSees);

    LocalServer local{static_cast<LocalServer::Kind>(server)};
    const QString port = QString::number(local.port());
    QTemporaryDir site;
    if (!ini.isEmpty()) {
        QFile f(site.path() + QStringLiteral("/ErrorReporting.ini"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The local server's port unless the row sets one.
        f.write(("[ErrorReporting]\n" + ini + "\nWebPort=" + port + "\nSMTPPort=" + port +
                 "\nSMTPHost=127.0.0.1\nURL=127.0.0.1/upload\n")
                    .toUtf8());
    }
    TErrorReportInstallation installation;
    installation.WebEndpoint = QStringLiteral("127.0.0.1/upload");
    installation.MailServer = QStringLiteral("127.0.0.1");
    installation.NoReplySender = QStringLiteral("noreply@site.invalid");
    installation.SupportMailbox = QStringLiteral("support@site.invalid");
    TErrorReportSettings settings = KorvelEurekaProcs7::ReadSettings(site.path(), installation);
    // Without the file (or for Method 2) the ports are the defaults: point them here.
    if (ini.isEmpty()) settings.WebPort = local.port();
    if (settings.Method == 2) settings.SMTPPort = local.port();

    const TSendResult result = Send(settings, m_archive, QStringLiteral("jail_20260101_120000.zip"));
    QVERIFY2(result.Sent == sent, qPrintable(result.Message));
    QCOMPARE(result.Message.contains(QStringLiteral("was sent")), sent);
    const QByteArray seen = local.received();
    if (sent) {
        QCOMPARE(local.completed(), 1);
        QVERIFY(seen.contains("jail_20260101_120000.zip"));
    }
    if (!serverSees.isEmpty()) QVERIFY2(seen.contains(serverSees), seen.left(2000).constData());
    if (!serverNeverSees.isEmpty()) QVERIFY2(!seen.contains(serverNeverSees), seen.left(2000).constData());
    QVERIFY(!seen.contains("S3cretPw"));
}

void TestErrorSending::httpsUpload()
{
    QString cert, key;
    if (!LocalServer::makeCertificate(m_dir.path(), &cert, &key))
        QSKIP("the openssl program is not installed");
    LocalServer local(LocalServer::Kind::Https, cert, key);
    TErrorReportSettings s;
    s.Method = 5;
    s.SendMethod = TErrorSendMethod::Https;
    s.URL = QStringLiteral("http://localhost/upload"); // HTTPS never falls back to plain HTTP
    s.WebPort = local.port();
    s.WebUser = QStringLiteral("desk");
    s.WebPassword = QStringLiteral("S3cretPw");
    // Not trusted: refused.
    TSendResult result = Send(s, m_archive, QStringLiteral("a.zip"));
    QVERIFY2(!result.Sent, qPrintable(result.Message));
    QCOMPARE(local.completed(), 0);
    // Trusted through the installation's certificate file.
    s.CaCertificates = cert;
    result = Send(s, m_archive, QStringLiteral("a.zip"));
    QVERIFY2(result.Sent, qPrintable(result.Message));
    QCOMPARE(local.completed(), 1);
    QVERIFY(local.received().contains("POST /upload HTTP/1.1"));
    QVERIFY(local.received().contains("Authorization: Basic ZGVzazpTM2NyZXRQdw=="));
}

void TestErrorSending::mailProgramGetsTheArchive()
{
    QString program;
    QStringList arguments;
    SetMailProgramLauncher([&](const QString& p, const QStringList& a) {
        program = p;
        arguments = a;
        return true;
    });
    TErrorReportSettings s;
    s.Method = 1;
    s.SendMethod = TErrorSendMethod::MailProgram;
    s.EmailDestAddress = QStringLiteral("desk@site.invalid");
    s.Subject = QStringLiteral("Technical support from: jailcfg");
    s.Message = QStringLiteral("see attached");
    const TSendResult result = Send(s, m_archive, QStringLiteral("jailcfg_20260101_120000.zip"));
    SetMailProgramLauncher({});
    QVERIFY2(result.Sent, qPrintable(result.Message));
    QCOMPARE(program, QStringLiteral("xdg-email"));
    const qsizetype attach = arguments.indexOf(QStringLiteral("--attach"));
    QVERIFY(attach >= 0);
    const QString file = arguments.value(attach + 1);
    QCOMPARE(arguments.last(), QStringLiteral("desk@site.invalid"));
    QVERIFY(arguments.contains(QStringLiteral("Technical support from: jailcfg")));
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), m_archive);
    QCOMPARE(f.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    f.remove();
}

QTEST_GUILESS_MAIN(TestErrorSending)
#include "tst_errorsending.moc"
