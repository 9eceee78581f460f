// A second station for the editor lock test: over the site of <ini> it edits the judge
// whose UNIQUEKEY is <key> through the configuration data module, prints "LOCKED" (or
// "REFUSED") and keeps the record lock until it reads "exit" on standard input.
//   helper_editorlock <ini> <key>
#include "app/dmVARDO.h"
#include "foundation/KvMSAccess.h"
#include "server/EmbeddedServerInstall.h"

#include <QCoreApplication>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) return 2;
    InstallEmbeddedServer();
    KvSetLockIdentity({QStringLiteral("station-a"), QStringLiteral("alice"), QStringLiteral("Vardo.exe")});
    try {
        TdtmVARDO module(nullptr, args[1]);
        module.tblCFGJUDGE->open();
        if (!module.tblCFGJUDGE->locate(QStringLiteral("UNIQUEKEY"), args[2])) {
            std::cout << "MISSING" << std::endl;
            return 1;
        }
        module.tblCFGJUDGE->edit();
        std::cout << "LOCKED" << std::endl;
        std::string line;
        while (std::getline(std::cin, line))
            if (line == "exit") break;
        module.tblCFGJUDGE->cancel();
    } catch (const EKvException& e) {
        std::cout << "REFUSED " << e.message().toStdString() << std::endl;
        return 1;
    }
    return 0;
}
