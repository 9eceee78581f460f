// jailcfg-admin error-report test: what a site's "ErrorReporting.ini" gives, and a test
// report sent to a server of the test's own.
#include "LocalServers.h"
#include "TestSite.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestErrorReportAdmin : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void test_data();
    void test();

private:
    QString m_program;
};

void TestErrorReportAdmin::initTestCase()
{
    m_program = qEnvironmentVariable("JAILCFG_ADMIN");
    if (m_program.isEmpty()) QSKIP("JAILCFG_ADMIN is not set (run through ctest)");
}

void TestErrorReportAdmin::test_data()
{
    QTest::addColumn<QByteArray>("ini"); // empty: no file; "PORT" stands for the server's port
    QTest::addColumn<bool>("send");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("output");
    QTest::addColumn<int>("received");

    QTest::newRow("no file, no installation endpoint")
        << QByteArray() << false << 1 << QStringLiteral("Settings file: none (the defaults apply)") << 0;
    QTest::newRow("Method=5 on 443") << QByteArray("Method=5\nURL=reports.site.invalid/in") << false << 0
                                     << QStringLiteral(
                                            "Method 5: HTTPS upload to reports.site.invalid/in, port 443")
                                     << 0;
    QTest::newRow("Method=0") << QByteArray("Method=0") << false << 1
                              << QStringLiteral("Sending error reports is switched off.") << 0;
    QTest::newRow("Method=4 sends a test report")
        << QByteArray("Method=4\nURL=127.0.0.1/upload\nWebPort=PORT") << true << 0
        << QStringLiteral("The report was sent (Method 4: HTTP upload to 127.0.0.1/upload") << 1;
}

void TestErrorReportAdmin::test()
{
    QFETCH(QByteArray, ini);
    QFETCH(bool, send);
    QFETCH(int, status);
    QFETCH(QString, output);
    QFETCH(int, received);

    LocalServer server(LocalServer::Kind::Http);
    TestSite site({.pointEnvironment = false});
    if (!ini.isEmpty()) {
        QFile f(site.configFolder() + QStringLiteral("/ErrorReporting.ini"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[ErrorReporting]\n" + ini.replace("PORT", QByteArray::number(server.port())) + "\n");
    }
    QTemporaryDir none;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("KORVEL_INI"));
    env.insert(QStringLiteral("JAILCFG_ERROR_REPORT_INSTALLATION"),
               none.filePath(QStringLiteral("absent.ini")));
    p.setProcessEnvironment(env);
    QStringList args{QStringLiteral("error-report"), QStringLiteral("test"), QStringLiteral("--site"),
                     site.folder()};
    if (send) args << QStringLiteral("--send");
    p.start(m_program, args);
    QVERIFY(p.waitForFinished(60000));
    const QString all = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    QVERIFY2(p.exitCode() == status, qPrintable(all));
    QVERIFY2(all.contains(output), qPrintable(all));
    QCOMPARE(server.completed(), received);
}

QTEST_GUILESS_MAIN(TestErrorReportAdmin)
#include "tst_errorreportadmin.moc"
