// A station writing a shared setting in a process of its own:
//   helper_sharedini <group> <id> <value> <count>
// finds the site through KORVEL_INI, connects, prints "READY", waits for one line on
// standard input and then writes the settings <id>1 .. <id><count> of the group, each
// with the value; prints "DONE", or the error and exit code 1.
#include "server/EmbeddedServerInstall.h"
#include "settings/dmSharedINI.h"

#include <QCoreApplication>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5) return 2;
    InstallEmbeddedServer();
    bool failed = false;
    TdtmSharedINI module;
    module.SetErrorReporter([&failed](const QString& text) {
        std::cerr << text.toStdString() << std::endl;
        failed = true;
    });
    module.CheckIfExist(QStringLiteral("Helper"), QStringLiteral("Connect")); // connects
    if (failed) return 1;
    std::cout << "READY" << std::endl;
    std::string line;
    std::getline(std::cin, line);
    const int count = args[4].toInt();
    for (int i = 1; i <= count && !failed; ++i)
        module.WriteVariableValue(args[1], args[2] + QString::number(i), args[3]);
    if (failed) return 1;
    std::cout << "DONE" << std::endl;
    return 0;
}
