// A second station for the interview list tests: over the site of <ini> it edits the
// interview form whose key is <key>, prints "LOCKED" (or "REFUSED") and keeps the record
// lock until it reads "exit" on standard input.
//   helper_formlock <ini> <key>
#include "app/dmVARDO.h"
#include "foundation/KvDBLib.h"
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
    KvSetLockIdentity({QStringLiteral("station-b"), QStringLiteral("bob"), QStringLiteral("Vardo.exe")});
    try {
        TdtmVARDO module(nullptr, args[1]);
        TKvMSQuery* ds = module.qryCfg_UserDef_Forms;
        OpenWithParams(ds, QStringLiteral("FORM_TYPE"), 1);
        if (!ds->locate(QStringLiteral("UNIQUEKEY"), args[2])) {
            std::cout << "MISSING" << std::endl;
            return 1;
        }
        ds->edit();
        std::cout << "LOCKED" << std::endl;
        std::string line;
        while (std::getline(std::cin, line))
            if (line == "exit") break;
        ds->cancel();
    } catch (const EKvException& e) {
        std::cout << "REFUSED " << e.message().toStdString() << std::endl;
        return 1;
    }
    return 0;
}
