// jailcfg-admin check and key, run as the administrator runs them (JAILCFG_ADMIN names
// the program; CTest sets it).
#include "TempSite.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QtTest>

namespace {

// Holds the outcome of one run. status stays -1 when the program never started or timed out,
// becomes -2 when it ended abnormally, and otherwise is its exit code; out and err are its
// standard output and standard error, read as UTF-8.
struct Run
{
    int status = -1;
    QString out;
    QString err;
};

// Runs the program named by JAILCFG_ADMIN with args. A null korvelIni, which is also the default,
// removes KORVEL_INI from the inherited environment so the program does its own search. Any
// non-null value is set as the variable.
Run admin(const QStringList& args, const QString& korvelIni = QString())
{
    Run r;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // isNull rather than isEmpty, so a caller can still set the variable to an empty string; only
    // the default null QString() removes it.
    if (korvelIni.isNull())
        env.remove(QStringLiteral("KORVEL_INI"));
    else
        env.insert(QStringLiteral("KORVEL_INI"), korvelIni);
    p.setProcessEnvironment(env);
    p.start(qEnvironmentVariable("JAILCFG_ADMIN"), args);
    // When the program cannot be started, status stays -1 and err carries the reason, so the
    // tests' QVERIFY2 messages show why.
    if (!p.waitForStarted(30000)) {
        r.err =
            QStringLiteral("cannot start %1: %2").arg(qEnvironmentVariable("JAILCFG_ADMIN"), p.errorString());
        return r;
    }
    // After two minutes the process is killed and reaped, so no child outlives the test; status
    // stays -1 and err reports the time-out.
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        r.err = QStringLiteral("timed out");
        return r;
    }
    // An abnormal end maps to -2, so the leftover exit code of a crash is never read as 0 or 1.
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    // Output is read only after the process has finished; QProcess keeps it buffered until then.
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// True only when the text is exactly one line ending in a newline. For example "x\n" passes, while
// "x" (no newline) and "a\nb\n" (two newlines) fail. The tests use it to check that each error is
// one line.
bool oneLine(const QString& text)
{
    return text.endsWith(QLatin1Char('\n')) && text.count(QLatin1Char('\n')) == 1;
}

} // namespace

class TestAdminCheck : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Without the variable, admin() would start an empty program name, so the whole suite is
        // skipped instead of failing.
        if (qEnvironmentVariable("JAILCFG_ADMIN").isEmpty())
            QSKIP("JAILCFG_ADMIN is not set (run through CTest)");
    }

    void usableSite()
    {
        TempSite site(false);
        QVERIFY2(site.isValid(), qPrintable(site.error()));
        site.setRegistryRow(
            QStringLiteral("CAD"),
            QStringLiteral("Provider=SQLOLEDB.1;Data Source=127.0.0.1,1;User ID=cad;Password=TopSecret1;"
                           "Connect Timeout=2"),
            false, QStringLiteral("/help/cad.chm"), QStringLiteral("/log/cad.log"));
        // The site file is passed through KORVEL_INI, which is why the output must report it as
        // found by the environment variable.
        const Run r = admin({QStringLiteral("check")}, site.iniPath());
        QVERIFY2(r.status == 0, qPrintable(r.out + r.err));
        QVERIFY(r.err.isEmpty());
        QVERIFY(r.out.contains(QStringLiteral("Site configuration file: ") + site.iniPath()));
        QVERIFY(r.out.contains(QLatin1String("Found by: named by the environment variable KORVEL_INI")));
        QVERIFY(
            r.out.contains(QStringLiteral("Base connection string: ") + TempSite::baseConnectionString()));
        // The row count, the masked password, and the absence of the row's real password together
        // show that check lists every registry row without revealing passwords.
        QVERIFY(r.out.contains(QLatin1String("Connection registry (ConnectLib): 7 rows")));
        QVERIFY(r.out.contains(QLatin1String("Password=*****")));
        QVERIFY(r.out.contains(QLatin1String("/help/cad.chm")));
        QVERIFY(r.out.contains(QLatin1String("UseInitial: True")));
        QVERIFY(!r.out.contains(QLatin1String("TopSecret1")));
        // Each row is matched at the start of an output line, indented by two spaces and followed
        // by one or more spaces before its state.
        for (const char* id : {"CFG", "JAIL", "EmpMast", "UserAccess"})
            QVERIFY2(r.out.contains(
                         QRegularExpression(QStringLiteral("\\n  %1 +connects").arg(QLatin1String(id)))),
                     qPrintable(r.out));
        // CAD failing to connect still leaves status 0 and a usable site, unlike the required rows
        // in requiredProgramDoesNotConnect.
        QVERIFY2(r.out.contains(QRegularExpression(
                     QStringLiteral("\\n  CAD +DOES NOT CONNECT +Cannot connect to program id \"CAD\""))),
                 qPrintable(r.out));
        QVERIFY(r.out.contains(QLatin1String("The site is usable.")));
    }

    // A SQL Server that accepts the connection and never answers: check gives up after the
    // row's login time-out (plus the rest of the run, well within 2 s on top), naming the
    // server and never the password.
    void silentServer()
    {
        QTcpServer silent; // the kernel accepts; nobody answers
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        // SQL Server's "host,port" form of Data Source, naming the listener's port, which the
        // operating system chose.
        const QString server = QStringLiteral("127.0.0.1,%1").arg(silent.serverPort());
        TempSite site(false);
        QVERIFY(site.isValid());
        site.setRegistryRow(QStringLiteral("CAD"),
                            QStringLiteral("Provider=SQLOLEDB.1;Data Source=%1;User ID=cad;Password=Hush4Now;"
                                           "Connect Timeout=2")
                                .arg(server),
                            false);
        // The timer covers the whole run, including starting the program and checking the other
        // rows.
        QElapsedTimer t;
        t.start();
        const Run r = admin({QStringLiteral("check")}, site.iniPath());
        const qint64 elapsed = t.elapsed();
        QVERIFY2(r.status == 0, qPrintable(r.out + r.err));
        QVERIFY2(r.out.contains(
                     QStringLiteral("Cannot connect to program id \"CAD\" on the server %1").arg(server)),
                 qPrintable(r.out));
        QVERIFY(!r.out.contains(QLatin1String("Hush4Now")));
        // The bound works out to 8000 ms: the row's 2-second login time-out, another 2 seconds of
        // slack, and 4 seconds for the rest of the run.
        QVERIFY2(elapsed < 2000 + 2000 + 4000,
                 qPrintable(QString::number(elapsed))); // + the program's own run
    }

    void iniOption()
    {
        TempSite site(false);
        QVERIFY(site.isValid());
        // The null korvelIni removes KORVEL_INI, so only --ini can lead the program to the site
        // file.
        const Run r = admin({QStringLiteral("check"), QStringLiteral("--ini"), site.iniPath()}, QString());
        QVERIFY2(r.status == 0, qPrintable(r.out + r.err));
        QVERIFY(r.out.contains(QLatin1String("Found by: given with --ini")));
    }

    void siteMissing()
    {
        // A KORVEL_INI naming a missing file gives exit 1, not a fallback to the search. The
        // second run, without KORVEL_INI, shows that a missing --ini file gives exit 1 with the
        // path quoted.
        const Run r = admin({QStringLiteral("check")}, QStringLiteral("/nonexistent/Korvel.ini"));
        QCOMPARE(r.status, 1);
        QVERIFY2(oneLine(r.err), qPrintable(r.err));
        QVERIFY(r.err.contains(QLatin1String("Korvel.ini not found.")));
        const Run s =
            admin({QStringLiteral("check"), QStringLiteral("--ini"), QStringLiteral("/nonexistent/x.ini")});
        QCOMPARE(s.status, 1);
        QVERIFY2(oneLine(s.err), qPrintable(s.err));
        QVERIFY(s.err.contains(QLatin1String("File not found: '/nonexistent/x.ini'")));
    }

    void emptyConnStr()
    {
        TempSite site(false);
        QVERIFY(site.isValid());
        // An empty ConnStr makes the site unusable, and the one-line error names the missing key
        // as section.key.
        QVERIFY(site.writeIniWithConnStr(QString()));
        const Run r = admin({QStringLiteral("check")}, site.iniPath());
        QCOMPARE(r.status, 1);
        QVERIFY2(oneLine(r.err), qPrintable(r.err));
        QVERIFY(r.err.contains(QLatin1String("(DataProvider.ConnStr)")));
    }

    void requiredProgramDoesNotConnect()
    {
        TempSite site(false);
        QVERIFY(site.isValid());
        // JAIL is pointed at a database file of that name and UserAccess loses its row. Both
        // failures must appear together in the single error line, with the verdict on standard
        // output.
        site.setRegistryRow(QStringLiteral("JAIL"), QStringLiteral("Provider=SQLite;Data Source=missing.db"),
                            false);
        site.removeRegistryRow(QStringLiteral("UserAccess"));
        const Run r = admin({QStringLiteral("check")}, site.iniPath());
        QCOMPARE(r.status, 1);
        QVERIFY2(oneLine(r.err), qPrintable(r.err));
        QVERIFY2(r.err.contains(QLatin1String("JAIL does not connect")), qPrintable(r.err));
        QVERIFY2(r.err.contains(QLatin1String("UserAccess does not connect")), qPrintable(r.err));
        QVERIFY(r.out.contains(QLatin1String("The site is NOT usable.")));
    }

    void registryUnreadable()
    {
        TempSite site(false);
        QVERIFY(site.isValid());
        // Removing the registry table makes check stop with exit 1 and a one-line error.
        QVERIFY(site.exec(QStringLiteral("DROP TABLE ConnectLib")));
        const Run r = admin({QStringLiteral("check")}, site.iniPath());
        QCOMPARE(r.status, 1);
        QVERIFY2(oneLine(r.err), qPrintable(r.err));
        QVERIFY(r.err.contains(QLatin1String("connection registry cannot be read")));
    }

    // Every switch of the site file with the value in effect; a word where a number
    // belongs is read as the default, as the product's other programs read it, and warned
    // about ("AllowAllAgencyAccess=False" grants every agency).
    void switches()
    {
        TempSite site(false);
        QVERIFY(site.isValid());
        // PermissionCaching=0 reads as off, Enabled=1 as on, and a missing
        // UseWindowsAuthentication as off (default). The word False falls back to the default,
        // which is on.
        QVERIFY(site.writeIniWithConnStr(TempSite::baseConnectionString(),
                                         QStringLiteral("[UserAccess]\r\nAllowAllAgencyAccess=False\r\n"
                                                        "PermissionCaching=0\r\n[Paging]\r\nEnabled=1\r\n")));
        const Run r = admin({QStringLiteral("check")}, site.iniPath());
        QVERIFY2(r.status == 0, qPrintable(r.out + r.err));
        QVERIFY2(r.out.contains(QLatin1String(
                     "[UserAccess] AllowAllAgencyAccess: on (default: \"False\" is not a number)")),
                 qPrintable(r.out));
        QVERIFY(r.out.contains(QLatin1String("[UserAccess] PermissionCaching: off\n")));
        QVERIFY(r.out.contains(QLatin1String("[UserAccess] UseWindowsAuthentication: off (default)\n")));
        QVERIFY(r.out.contains(QLatin1String("[Paging] Enabled: on\n")));
        // Exactly one line may start with "Warning: [", and it must name the bad entry and give
        // the accepted values.
        const QStringList warnings =
            r.out.split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral("^Warning: \\[")));
        QCOMPARE(warnings.size(), 1);
        QVERIFY2(warnings.first().contains(QLatin1String("AllowAllAgencyAccess=False")),
                 qPrintable(warnings.first()));
        QVERIFY(warnings.first().contains(QLatin1String("write 0 for off or 1 for on")));
    }

    // Files of a site that other accounts of the machine can read are named; the site
    // stays usable.
    void filesReadableByOthers()
    {
        TempSite site(false);
        QVERIFY(site.isValid());
        // Read and write for owner and group, nothing for other accounts. With these permissions
        // the first run must give no warning at all.
        const QFile::Permissions closed =
            QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup;
        // A copy beside the database with a .bak suffix is checked as one of the site's files too.
        const QString backup = site.databasePath() + QStringLiteral(".v1.bak");
        QVERIFY(QFile::copy(site.databasePath(), backup));
        for (const QString& f : {site.iniPath(), site.databasePath(), backup})
            QVERIFY(QFile::setPermissions(f, closed));
        Run r = admin({QStringLiteral("check")}, site.iniPath());
        QVERIFY2(r.status == 0, qPrintable(r.out + r.err));
        QVERIFY2(!r.out.contains(QLatin1String("can be read by every account")), qPrintable(r.out));

        // Only read-for-others is added, and now each of the three files must be named in its own
        // warning line, while the exit status stays 0.
        for (const QString& f : {site.iniPath(), site.databasePath(), backup})
            QVERIFY(QFile::setPermissions(f, closed | QFile::ReadOther));
        r = admin({QStringLiteral("check")}, site.iniPath());
        QVERIFY2(r.status == 0, qPrintable(r.out + r.err));
        for (const QString& f : {site.iniPath(), site.databasePath(), backup})
            QVERIFY2(r.out.contains(
                         QRegularExpression(QStringLiteral("\nWarning: [^\n]*%1 can be read by every account")
                                                .arg(QRegularExpression::escape(f)))),
                     qPrintable(r.out));
    }

    // A runaway value in the site file is refused at once with its reason.
    void hugeConnectionString()
    {
        TempSite site(false);
        QVERIFY(site.isValid());
        // 20 * 1024 * 1024 = 20,971,520 characters of 'x', far above the 1024 KB the program
        // accepts. The failure messages show only the first 300 characters of err.
        QVERIFY(site.writeIniWithConnStr(QStringLiteral("Provider=SQLite;Data Source=site.db;X=") +
                                         QString(20 * 1024 * 1024, QLatin1Char('x'))));
        const Run r = admin({QStringLiteral("check")}, site.iniPath());
        QCOMPARE(r.status, 1);
        QVERIFY2(oneLine(r.err), qPrintable(r.err.left(300)));
        QVERIFY2(r.err.contains(QLatin1String("larger than 1024 KB")), qPrintable(r.err.left(300)));
    }

    void badArguments()
    {
        // Exit status 2 is kept for bad command lines, such as an unknown option or --ini without
        // a value; --help exits 0.
        Run r = admin({QStringLiteral("check"), QStringLiteral("--bogus")});
        QCOMPARE(r.status, 2);
        QVERIFY(oneLine(r.err));
        r = admin({QStringLiteral("check"), QStringLiteral("--ini")});
        QCOMPARE(r.status, 2);
        QVERIFY(oneLine(r.err));
        r = admin({QStringLiteral("check"), QStringLiteral("--help")});
        QCOMPARE(r.status, 0);
        QVERIFY(r.out.contains(QLatin1String("The site is usable when")));
    }

    void key()
    {
        // A generated key is 22 characters: one of 0 to 3, then 21 from the set in the pattern,
        // then a newline. Two runs must give different keys.
        Run r = admin({QStringLiteral("key")});
        QCOMPARE(r.status, 0);
        QVERIFY(QRegularExpression(QStringLiteral("^[0-3][0-9A-Za-z{|]{21}\\n$")).match(r.out).hasMatch());
        const Run r2 = admin({QStringLiteral("key")});
        QVERIFY(r2.out != r.out);

        // With a GUID given, the output is fixed for that GUID. Both "--guid value" and
        // "--guid=value" are accepted.
        r = admin({QStringLiteral("key"), QStringLiteral("--guid"),
                   QStringLiteral("{12345678-9ABC-DEF0-1234-56789ABCDEF0}")});
        QCOMPARE(r.status, 0);
        QCOMPARE(r.out, QStringLiteral("0ID5PuchpUy18qLdYQlDxm\n"));
        r = admin({QStringLiteral("key"), QStringLiteral("--guid={00000000-0000-0000-0000-000000000000}")});
        QCOMPARE(r.out, QStringLiteral("0000000000000000000000\n"));

        // A non-hex digit, an empty value, and plain text are each refused with status 2, a
        // one-line error, and nothing on standard output.
        for (const char* bad : {"{12345678-9ABC-DEF0-1234-56789ABCDEFG}", "", "nonsense"}) {
            r = admin({QStringLiteral("key"), QStringLiteral("--guid"), QString::fromLatin1(bad)});
            QCOMPARE(r.status, 2);
            QVERIFY2(oneLine(r.err), qPrintable(r.err));
            QVERIFY(r.out.isEmpty());
        }
        r = admin({QStringLiteral("key"), QStringLiteral("--guid")});
        QCOMPARE(r.status, 2);
        r = admin({QStringLiteral("key"), QStringLiteral("extra")});
        QCOMPARE(r.status, 2);
        r = admin({QStringLiteral("key"), QStringLiteral("--help")});
        QCOMPARE(r.status, 0);
        QVERIFY(r.out.contains(QLatin1String("--guid")));
    }
};

// Runs the tests under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestAdminCheck)
#include "tst_admin_check.moc"
