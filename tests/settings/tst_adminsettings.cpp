// jailcfg-admin settings: values round-trip exactly through the same module the program
// uses, a value the program stored reads back as written, listing escapes what would
// break lines, and every error is one line on standard error with a non-zero status.
#include "settings_fixture.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <memory>

namespace {

// The outcome of one run of the program. Status stays -1 when the run timed out or did not end
// normally. out and err hold the UTF-8 decoded output streams.
struct Run
{
    int status = -1;
    QString out;
    QString err;
};

} // namespace

class TestAdminSettings : public SettingsTestCase
{
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void readsWhatTheProgramStored();
    void missingSettingAndDefault();
    void listEscapesLineBreaksAndTabs();
    void listKnown();
    void errors_data();
    void errors();
    void unusableSiteIsOneLine();
    void passwordMinLengthLimit();

private:
    void prepareSite() override;
    Run admin(const QStringList& args);
    QString program;
};

// Starts the program with args and waits at most 60 seconds. On timeout it kills the process and
// returns a Run with status -1 and empty output. Otherwise it returns the exit code and both
// captured streams.
Run TestAdminSettings::admin(const QStringList& args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // KORVEL_INI is removed so the program finds the site only through the --site or --ini
    // argument each test passes, and never through the caller's environment.
    env.remove(QStringLiteral("KORVEL_INI"));
    p.setProcessEnvironment(env);
    p.start(program, args);
    Run r;
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    // A crash maps to -1, so it can never match an expected status of 0, 1 or 2.
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

void TestAdminSettings::prepareSite()
{
    // The program's path comes only from the environment. Skipping here skips every test function
    // in the program.
    program = qEnvironmentVariable("JAILCFG_ADMIN");
    if (program.isEmpty()) QSKIP("JAILCFG_ADMIN is not set (run through ctest)");
}

void TestAdminSettings::roundTrip_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("plain") << QStringLiteral("Cell Block A");
    QTest::newRow("quotes") << QStringLiteral("O'Brien \"the\" guard");
    QTest::newRow("semicolons") << QStringLiteral("a;b;;c;");
    QTest::newRow("line breaks") << QStringLiteral("first\nsecond\r\nthird\n");
    QTest::newRow("statement text") << QStringLiteral("'; DELETE FROM SharedINI; --");
    QTest::newRow("non-ASCII") << QStringLiteral("Größe — ÄÖÜ");
    QTest::newRow("empty") << QString(QStringLiteral(""));
}

// Sets a value through the program and checks the stored row holds exactly that text. It reads the
// value back and expects it followed by one newline. It then sets the value again and checks that
// the table still holds one row.
void TestAdminSettings::roundTrip()
{
    QFETCH(QString, value);
    const QString dir = site->folder();
    Run set = admin({QStringLiteral("settings"), QStringLiteral("set"), QStringLiteral("JailUserStrings"),
                     QStringLiteral("Label 1"), value, QStringLiteral("--site"), dir});
    QVERIFY2(set.status == 0, qPrintable(set.err));
    QCOMPARE(set.out, QString());
    // settingRows gives "group|name|value", e.g. "JailUserStrings|Label 1|Cell Block A" for the
    // plain row. The value is therefore compared byte for byte, including quotes, semicolons and
    // line breaks.
    QCOMPARE(site->settingRows(QStringLiteral("JailUserStrings"), QStringLiteral("Label 1")),
             QStringLiteral("JailUserStrings|Label 1|") + value);
    // The lowercase group and name show that get matches the stored row regardless of letter case.
    Run get = admin({QStringLiteral("settings"), QStringLiteral("get"), QStringLiteral("jailuserstrings"),
                     QStringLiteral("label 1"), QStringLiteral("--site"), dir});
    QVERIFY2(get.status == 0, qPrintable(get.err));
    QCOMPARE(get.out, value + QLatin1Char('\n'));
    // A second set updates the one row.
    set = admin({QStringLiteral("settings"), QStringLiteral("set"), QStringLiteral("JailUserStrings"),
                 QStringLiteral("Label 1"), QStringLiteral("x"), QStringLiteral("--site=") + dir});
    // This second set uses the joined "--site=dir" form, so both spellings of the option are
    // covered.
    QCOMPARE(set.status, 0);
    // One row after two sets means the second set replaced the value instead of adding a row.
    QCOMPARE(site->count(QStringLiteral("SELECT COUNT(*) FROM SharedINI")), 1);
}

void TestAdminSettings::readsWhatTheProgramStored()
{
    // Booleans the program stored are shown as stored, not converted.
    site->setSetting(QStringLiteral("Booking"), QStringLiteral("Seal Cases"), QStringLiteral("TRUE"));
    // The rows are written straight into the table, bypassing the program, so they stand for
    // values stored elsewhere.
    site->setSetting(QStringLiteral("Booking"), QStringLiteral("PrintReleaseSheet"), QStringLiteral("2"));
    Run a = admin({QStringLiteral("settings"), QStringLiteral("get"), QStringLiteral("Booking"),
                   QStringLiteral("Seal Cases"), QStringLiteral("--site"), site->folder()});
    QCOMPARE(a.status, 0);
    QCOMPARE(a.out, QStringLiteral("TRUE\n"));
    Run b = admin({QStringLiteral("settings"), QStringLiteral("get"), QStringLiteral("Booking"),
                   QStringLiteral("PrintReleaseSheet"), QStringLiteral("--default"), QStringLiteral("0"),
                   QStringLiteral("--site"), site->folder()});
    // The stored "2" wins over --default 0, because the default applies only when no row exists.
    QCOMPARE(b.status, 0);
    QCOMPARE(b.out, QStringLiteral("2\n"));
}

void TestAdminSettings::missingSettingAndDefault()
{
    // Without a row and without --default, get fails with status 1. It prints nothing on standard
    // output and exactly one error line.
    Run a = admin({QStringLiteral("settings"), QStringLiteral("get"), QStringLiteral("Booking"),
                   QStringLiteral("Nope"), QStringLiteral("--site"), site->folder()});
    QCOMPARE(a.status, 1);
    QCOMPARE(a.out, QString());
    QCOMPARE(a.err.count(QLatin1Char('\n')), 1);
    QVERIFY2(a.err.contains(QStringLiteral("is not set")), qPrintable(a.err));
    // The default is printed verbatim, including its semicolon, and is not stored.
    Run b = admin({QStringLiteral("settings"), QStringLiteral("get"), QStringLiteral("Booking"),
                   QStringLiteral("Nope"), QStringLiteral("--default"), QStringLiteral("dflt;x"),
                   QStringLiteral("--site"), site->folder()});
    QCOMPARE(b.status, 0);
    QCOMPARE(b.out, QStringLiteral("dflt;x\n"));
    QCOMPARE(site->count(QStringLiteral("SELECT COUNT(*) FROM SharedINI")), 0); // reading writes nothing
}

void TestAdminSettings::listEscapesLineBreaksAndTabs()
{
    // The rows are inserted out of order to show that list sorts by group, then by name.
    site->setSetting(QStringLiteral("B"), QStringLiteral("two"), QStringLiteral("x\ty\\z"));
    site->setSetting(QStringLiteral("A"), QStringLiteral("one"), QStringLiteral("line1\r\nline2"));
    site->setSetting(QStringLiteral("B"), QStringLiteral("one"), QStringLiteral("plain"));
    Run all =
        admin({QStringLiteral("settings"), QStringLiteral("list"), QStringLiteral("--site"), site->folder()});
    QCOMPARE(all.status, 0);
    // Each line is group, name and value separated by tabs. Tab, backslash, CR and LF in the value
    // are escaped as \t, \\, \r and \n, so "x<tab>y\z" prints as x\ty\\z and every setting stays
    // on one line.
    QCOMPARE(all.out, QStringLiteral("A\tone\tline1\\r\\nline2\nB\tone\tplain\nB\ttwo\tx\\ty\\\\z\n"));
    // The lowercase group filter "b" still selects group B.
    Run group = admin({QStringLiteral("settings"), QStringLiteral("list"), QStringLiteral("b"),
                       QStringLiteral("--site"), site->folder()});
    QCOMPARE(group.status, 0);
    QCOMPARE(group.out, QStringLiteral("B\tone\tplain\nB\ttwo\tx\\ty\\\\z\n"));
}

void TestAdminSettings::listKnown()
{
    // After this row and the set below, the table holds exactly two rows, which the count at the
    // end checks.
    site->setSetting(QStringLiteral("Booking"), QStringLiteral("Seal Cases"), QStringLiteral("TRUE"));
    // Accepted at its bound.
    Run set = admin({QStringLiteral("settings"), QStringLiteral("set"), QStringLiteral("Security"),
                     QStringLiteral("PasswordMinLength"), QStringLiteral("15"), QStringLiteral("--site"),
                     site->folder()});
    QVERIFY2(set.status == 0, qPrintable(set.err));

    // With --known, each declared setting gets a line with six tab-separated fields: group, name,
    // value, state (set, default or unset), the accepted form and the meaning.
    Run all = admin({QStringLiteral("settings"), QStringLiteral("list"), QStringLiteral("--known"),
                     QStringLiteral("--site"), site->folder()});
    QVERIFY2(all.status == 0, qPrintable(all.err));
    const QStringList lines = all.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Returns the first line with the given start, or an empty string, so a missing line fails the
    // comparison instead of crashing.
    auto line = [&lines](const QString& start) {
        for (const QString& l : lines)
            if (l.startsWith(start)) return l;
        return QString();
    };
    QCOMPARE(line(QStringLiteral("Booking\tSeal Cases\t")),
             QStringLiteral("Booking\tSeal Cases\tTRUE\tset\tTRUE/FALSE\tcases may be sealed"));
    // Fields 2 to 4 are value, state and form. A declared default with no row shows its default
    // and "default".
    QCOMPARE(line(QStringLiteral("Booking\tChargeCountsMandatory\t")).section(QLatin1Char('\t'), 2, 4),
             QStringLiteral("TRUE\tdefault\tTRUE/FALSE"));
    // A setting with no default and no row shows an empty value and "unset".
    QCOMPARE(line(QStringLiteral("Booking\tDefaultInmateAllowVisit\t")).section(QLatin1Char('\t'), 2, 3),
             QStringLiteral("\tunset"));
    QCOMPARE(line(QStringLiteral("Security\tPasswordMinLength\t")).section(QLatin1Char('\t'), 2, 4),
             QStringLiteral("15\tset\tnumber <= 15"));
    QCOMPARE(line(QStringLiteral("Booking\tMinimumMinutesToBeCountedForADPReport\t"))
                 .section(QLatin1Char('\t'), 2, 4),
             QStringLiteral("720\tdefault\tnumber 1..1440"));
    // Five tabs on every line mean exactly six fields, even when the value is empty.
    for (const QString& l : lines)
        QCOMPARE(l.count(QLatin1Char('\t')), 5);

    Run group = admin({QStringLiteral("settings"), QStringLiteral("list"), QStringLiteral("--known"),
                       QStringLiteral("security"), QStringLiteral("--site"), site->folder()});
    QCOMPARE(group.status, 0);
    const QStringList security = group.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The security group lists four lines, and each of them must start with "Security".
    QCOMPARE(security.size(), 4);
    for (const QString& l : security)
        QVERIFY2(l.startsWith(QStringLiteral("Security\t")), qPrintable(l));
    // Listing writes nothing.
    QCOMPARE(site->count(QStringLiteral("SELECT COUNT(*) FROM SharedINI")), 2);
}

// Usage mistakes (a missing or unknown action, missing arguments, an empty name, an unknown or
// misplaced option) expect status 2. Values the program refuses expect status 1, e.g. 101
// characters, 16 for PasswordMinLength, or "thirty" where a range is declared.
void TestAdminSettings::errors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::newRow("no action") << QStringList{} << 2;
    QTest::newRow("unknown action") << QStringList{QStringLiteral("del"), QStringLiteral("G"),
                                                   QStringLiteral("N")}
                                    << 2;
    QTest::newRow("get without name") << QStringList{QStringLiteral("get"), QStringLiteral("G")} << 2;
    QTest::newRow("set without value")
        << QStringList{QStringLiteral("set"), QStringLiteral("G"), QStringLiteral("N")} << 2;
    QTest::newRow("empty name") << QStringList{QStringLiteral("set"), QStringLiteral("G"), QString(),
                                               QStringLiteral("v")}
                                << 2;
    QTest::newRow("unknown option") << QStringList{QStringLiteral("list"), QStringLiteral("--all")} << 2;
    QTest::newRow("value too long") << QStringList{QStringLiteral("set"), QStringLiteral("G"),
                                                   QStringLiteral("N"), QString(101, QLatin1Char('v'))}
                                    << 1;
    QTest::newRow("number above its declared range")
        << QStringList{QStringLiteral("set"), QStringLiteral("Security"), QStringLiteral("PasswordMinLength"),
                       QStringLiteral("16")}
        << 1;
    QTest::newRow("not a number where a range is declared")
        << QStringList{QStringLiteral("set"), QStringLiteral("booking"),
                       QStringLiteral("DaysUntilNextReclass"), QStringLiteral("thirty")}
        << 1;
    QTest::newRow("--known outside list") << QStringList{QStringLiteral("get"), QStringLiteral("G"),
                                                         QStringLiteral("N"), QStringLiteral("--known")}
                                          << 2;
    // Passwords are at most 15 characters: a longer minimum would shut every user out.
    QTest::newRow("password minimum above 15, other letter case")
        << QStringList{QStringLiteral("set"), QStringLiteral("security"), QStringLiteral("passwordminlength"),
                       QStringLiteral(" 40")}
        << 1;
}

void TestAdminSettings::errors()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    // Every row has "settings" prepended and a valid --site appended, so only the row's own
    // arguments can cause the failure.
    Run r = admin(QStringList{QStringLiteral("settings")} + args +
                  QStringList{QStringLiteral("--site"), site->folder()});
    QCOMPARE(r.status, status);
    // Every failure leaves standard output empty and prints one prefixed line on standard error.
    QCOMPARE(r.out, QString());
    QCOMPARE(r.err.count(QLatin1Char('\n')), 1);
    QVERIFY(r.err.startsWith(QStringLiteral("jailcfg-admin: settings: ")));
    // No row is written even when the arguments name a real setting.
    QCOMPARE(site->count(QStringLiteral("SELECT COUNT(*) FROM SharedINI")), 0);
}

void TestAdminSettings::unusableSiteIsOneLine()
{
    // A folder that does not exist must fail with status 1 and a single error line.
    Run noSite = admin({QStringLiteral("settings"), QStringLiteral("list"), QStringLiteral("--site"),
                        site->folder() + QStringLiteral("/nowhere")});
    QCOMPARE(noSite.status, 1);
    QCOMPARE(noSite.err.count(QLatin1Char('\n')), 1);

    // A second, separate site whose database file is removed, so the site's folder exists but its
    // database does not.
    SettingsSite gone;
    gone.removeDatabase();
    Run r = admin({QStringLiteral("settings"), QStringLiteral("set"), QStringLiteral("G"),
                   QStringLiteral("N"), QStringLiteral("v"), QStringLiteral("--site"), gone.folder()});
    QCOMPARE(r.status, 1);
    QCOMPARE(r.err.count(QLatin1Char('\n')), 1);
    QVERIFY2(r.err.contains(QStringLiteral("does not exist")), qPrintable(r.err));

    // --help needs no site and succeeds, printing usage on standard output.
    Run help = admin({QStringLiteral("settings"), QStringLiteral("--help")});
    QCOMPARE(help.status, 0);
    QVERIFY(help.out.startsWith(QStringLiteral("Usage: jailcfg-admin settings get")));
}

// The largest minimum is stored; a larger one already stored (by an older program or by
// hand) is named by check, which still finds the site usable.
void TestAdminSettings::passwordMinLengthLimit()
{
    Run set = admin({QStringLiteral("settings"), QStringLiteral("set"), QStringLiteral("Security"),
                     QStringLiteral("PasswordMinLength"), QStringLiteral("15"), QStringLiteral("--site"),
                     site->folder()});
    // 15 is accepted and stored as typed.
    QCOMPARE(set.status, 0);
    QCOMPARE(site->settingRows(QStringLiteral("Security"), QStringLiteral("PasswordMinLength")),
             QStringLiteral("Security|PasswordMinLength|15"));
    Run refused = admin({QStringLiteral("settings"), QStringLiteral("set"), QStringLiteral("Security"),
                         QStringLiteral("PasswordMinLength"), QStringLiteral("16"), QStringLiteral("--site"),
                         site->folder()});
    // 16 is refused with status 1, and the stored 15 is left unchanged.
    QCOMPARE(refused.status, 1);
    QVERIFY2(refused.err.contains(QStringLiteral("of at most 15")), qPrintable(refused.err));
    QCOMPARE(site->settingRows(QStringLiteral("Security"), QStringLiteral("PasswordMinLength")),
             QStringLiteral("Security|PasswordMinLength|15"));

    // With 15 stored, check prints no password warning. Its status is kept as the baseline.
    Run quiet = admin({QStringLiteral("check"), QStringLiteral("--ini"), site->iniFile()});
    QVERIFY2(!quiet.out.contains(QStringLiteral("Warning: Security/PasswordMinLength")),
             qPrintable(quiet.out));
    // 20 is written straight into the table, bypassing the program's refusal.
    site->setSetting(QStringLiteral("Security"), QStringLiteral("PasswordMinLength"), QStringLiteral("20"));
    Run check = admin({QStringLiteral("check"), QStringLiteral("--ini"), site->iniFile()});
    // The same status as the baseline shows that the warning alone does not make check fail.
    QCOMPARE(check.status, quiet.status);
    QVERIFY2(check.out.contains(
                 QStringLiteral("Warning: Security/PasswordMinLength is 20, more than a password can hold"
                                " (15 characters); it is read as 15.")),
             qPrintable(check.out));
}

QTEST_MAIN(TestAdminSettings)
#include "tst_adminsettings.moc"
