// Takes numbers from a site file as a separate process: helper_nextnumber FILE TYPE COUNT
// prints each number it got on its own line.
#include "routines_fixture.h"
#include "server/EmbeddedServerInstall.h"
#include "server/RoutinesNumbers.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

// Exit status is 2 on a wrong argument count, 1 when a call returned nonzero (numbers printed
// before it stay on standard output), and 0 otherwise.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) return 2;
    InstallEmbeddedServer();
    // status lives outside the block so the connection and stream are gone before removeDatabase
    // runs, yet the result survives.
    int status = 0;
    {
        QSqlDatabase db = RoutinesSite::open(args.at(1), QStringLiteral("helper"));
        QTextStream out(stdout);
        const int count = args.at(3).toInt();
        for (int i = 0; i < count; ++i) {
            // A fresh list on each pass, so NextNumber starts empty for every call; Agency is
            // fixed to ABC and ServerKey left empty.
            QList<ProcParam> p{{QStringLiteral("NumberType"), args.at(2), ParamDirection::Input, 3},
                               {QStringLiteral("Agency"), QStringLiteral("ABC"), ParamDirection::Input, 4},
                               {QStringLiteral("ServerKey"), QString(), ParamDirection::Input, 22},
                               {QStringLiteral("NextNumber"), QString(), ParamDirection::InputOutput, 15}};
            if ((*EmbeddedServer::findProcedure(QStringLiteral("kvsp_GetNextNumber;1")))(db, p) != 0) {
                status = 1;
                break;
            }
            // NextNumber is the fourth parameter, written back by the procedure as an in-out
            // value.
            out << p[3].value.toString() << '\n';
        }
        db.close();
    }
    // Runs only after db has left scope, since Qt treats a connection with a live handle as still
    // in use.
    QSqlDatabase::removeDatabase(QStringLiteral("helper"));
    return status;
}
