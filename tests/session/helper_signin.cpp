// The access module as a separate program of the station, on the site KORVEL_INI names:
//
//   helper_signin identity
//       signs in as the main window does (station identity allowed by the site; a login
//       dialog prints "login dialog" and is cancelled) and prints "signed in: NAME"
//       (empty when nobody).
//   helper_signin started USER
//       a program started by another for its signed-in USER, the key in
//       JAILCFG_SESSION_KEY: prints "key variable: set|cleared", then "signed in: NAME KEY"
//       with its own session key, handles the stop signals as the program does and runs
//       its event loop until one arrives; prints "stopped" on the way out.
#include "server/EmbeddedServerInstall.h"
#include "session/SessionCheck.h"
#include "session/StopSignals.h"
#include "session/dmAccess.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char* argv[])
{
    // As the program does, before anything else.
    const QString sessionKey = SessionCheck::TakeSessionKeyFromEnvironment();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) return 2;
    QTextStream out(stdout);
    InstallEmbeddedServer();
    SetHandledErrorReporter([&out](const std::exception& e, const QString& where) {
        out << "error: " << e.what() << " @ " << where << Qt::endl;
    });
    int status = 0;
    dtmAccess = new TdtmAccess(nullptr);
    dtmAccess->SetLoginDialog([&out](const QString&, bool, QString&, bool&, QString&) {
        out << "login dialog" << Qt::endl;
        return false;
    });
    if (args.at(1) == QLatin1String("identity")) {
        const QString user = dtmAccess->Login(QStringLiteral("Helper"), true);
        out << "signed in: " << user << Qt::endl;
    } else if (args.at(1) == QLatin1String("started") && args.size() == 3) {
        out << "key variable: "
            << (qEnvironmentVariableIsSet(SessionCheck::kSessionKeyVariable) ? "set" : "cleared") << Qt::endl;
        StopSignals::Install();
        if (dtmAccess->CommandLineLogin(args.at(2), sessionKey)) {
            out << "signed in: " << dtmAccess->UserName() << ' ' << dtmAccess->LoginSessionKey() << Qt::endl;
            status = QCoreApplication::exec();
            out << "stopped" << Qt::endl;
        } else {
            out << "refused" << Qt::endl;
            status = 1;
        }
    } else {
        status = 2;
    }
    delete dtmAccess;
    return status;
}
