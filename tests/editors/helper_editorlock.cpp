// A second station for the editor lock tests: over the site of <ini> it edits the row whose
// key is <key> of a dataset of the configuration data module (the judges unless named;
// a query's parameter given as NAME=VALUE, a whole number bound as one) prints "LOCKED"
// (or "REFUSED") and keeps the record lock until it reads "exit" on standard input.
//   helper_editorlock <ini> <key> [<dataset> <key field> [<parameter>=<value>]]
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
    KvSetLockIdentity({QStringLiteral("station-a"), QStringLiteral("alice"), QStringLiteral("Vardo.exe")});
    try {
        TdtmVARDO module(nullptr, args[1]);
        DataSet* ds = args.size() > 4 ? module.findChild<DataSet*>(args[3]) : module.tblCFGJUDGE;
        const QString keyField = args.size() > 4 ? args[4] : QStringLiteral("UNIQUEKEY");
        if (!ds) return 2;
        if (args.size() > 5) {
            const qsizetype eq = args[5].indexOf(QLatin1Char('='));
            if (eq <= 0) return 2;
            const QString text = args[5].mid(eq + 1);
            bool whole = false;
            const int number = text.toInt(&whole);
            OpenWithParams(ds, args[5].left(eq), whole ? QVariant(number) : QVariant(text));
        } else {
            ds->open();
        }
        if (!ds->locate(keyField, args[2])) {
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
