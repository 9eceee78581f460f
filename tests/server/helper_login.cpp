// One sign-in attempt as a separate process: helper_login FILE USER PASSWORD.
// Opens the site, prints "ready", waits for a line on standard input (so that a test
// can let many processes go at once), calls kvsp_Login and prints its result and
// message on one line: "1" or "0", a tab, the message.
#include "routines_fixture.h"
#include "server/EmbeddedServerInstall.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) return 2;
    InstallEmbeddedServer();
    {
        QSqlDatabase db = RoutinesSite::open(args.at(1), QStringLiteral("helper"));
        const EmbeddedProcedure* login = EmbeddedServer::findProcedure(QStringLiteral("kvsp_Login"));
        auto p = loginParams(args.at(2), args.at(3));
        std::fputs("ready\n", stdout);
        std::fflush(stdout);
        char line[16];
        if (!std::fgets(line, sizeof line, stdin)) return 3;
        const int result = (*login)(db, p);
        QTextStream out(stdout);
        out << result << '\t' << p[3].value.toString() << '\n';
        out.flush();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("helper"));
    return 0;
}
