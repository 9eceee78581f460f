// Start-up of the real program, as a whole process, to a signed-in main window, against a
// bare Qt Widgets program that opens the same site file and shows a window (startup_bare).
// Both run alternately in the same run; the ratio is printed afterwards.
//
// The site is a fresh embedded site (the full schema) with one user who holds an open
// login session of a first program on this station; jailcfg is started for that user on
// the command line (user and level as arguments, the session key in JAILCFG_SESSION_KEY)
// with JAILCFG_EXIT_WHEN_SHOWN=1, so it ends once its main window is shown and signed in.
#include "bench_common.h"
#include "foundation/KorvelCfg.h"
#include "server/EmbeddedServerInstall.h"
#include "server/Passwords.h"
#include "server/SiteAdmin.h"
#include "session/dmAccess.h"

#include <QApplication>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

struct Site
{
    QTemporaryDir dir;
    SiteAdmin::InitResult init;
    std::unique_ptr<TdtmAccess> starter;
    QString user = QStringLiteral("BENCH");
    QString key;
    QStringList arguments;

    Site()
    {
        InstallEmbeddedServer();
        Passwords::setMinimumHashCostForTests();
        init = SiteAdmin::initSite(dir.path(), false);
        {
            QSqlDatabase db = SiteAdmin::openSite(init.files, QStringLiteral("bench-site"));
            SiteAdmin::addUser(db, user, QStringLiteral("Bench#2026x"), QStringLiteral("FA"));
            QSqlQuery(db).exec(QStringLiteral("UPDATE USERS SET PwdChangeNow = 0 WHERE UserName = 'BENCH'"));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("bench-site"));
        qputenv("KORVEL_INI", QFile::encodeName(init.files.iniFile));
        starter = std::make_unique<TdtmAccess>();
        bool asked = false;
        starter->SetLoginDialog([&](const QString&, bool, QString& u, bool& change, QString& password) {
            if (asked) return false;
            asked = true;
            u = user;
            password = QStringLiteral("Bench#2026x");
            change = false;
            return true;
        });
        starter->Login(QStringLiteral("Main"), true);
        key = starter->LoginSessionKey();
        arguments = {user, QStringLiteral("FA")};
    }
};

Site& site()
{
    static Site s;
    return s;
}

int runProcess(const QString& program, const QStringList& arguments, int timeoutMs = 60000)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KORVEL_INI"), site().init.files.iniFile);
    env.insert(QStringLiteral("JAILCFG_EXIT_WHEN_SHOWN"), QStringLiteral("1"));
    env.insert(QStringLiteral("JAILCFG_SESSION_KEY"), site().key);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(program, arguments);
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
}

void BM_BareQtProgram(benchmark::State& state)
{
    for (auto _ : state)
        if (runProcess(QStringLiteral(JAILCFG_BARE_PROGRAM), {site().init.files.databaseFile}) != 0)
            state.SkipWithError("the bare program failed");
}

void BM_JailcfgToSignedInMainWindow(benchmark::State& state)
{
    const QStringList arguments = site().arguments;
    for (auto _ : state)
        if (runProcess(QStringLiteral(JAILCFG_PROGRAM), arguments) != 0)
            state.SkipWithError("jailcfg did not reach a signed-in main window");
}

} // namespace

BENCHMARK(BM_BareQtProgram)->Unit(benchmark::kMillisecond)->Iterations(15);
BENCHMARK(BM_JailcfgToSignedInMainWindow)->Unit(benchmark::kMillisecond)->Iterations(15);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    site();
    bench::RatioReporter reporter;
    bench::runBenchmarks(argc, argv, &reporter);
    const double bare = reporter.ns["BM_BareQtProgram/iterations:15"];
    if (bare > 0)
        QTextStream(stdout)
            << QStringLiteral("ratio jailcfg start-up to a signed-in main window / bare Qt program: %1\n")
                   .arg(reporter.ns["BM_JailcfgToSignedInMainWindow/iterations:15"] / bare, 0, 'f', 2);
    // The first program signs out while the application and its database drivers still exist.
    site().starter.reset();
    return 0;
}
