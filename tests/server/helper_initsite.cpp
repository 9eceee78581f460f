// Creates a site as a separate process: helper_initsite DIR. Exit 0 when this process
// created it, 1 when it was refused (the reason on standard error).
#include "platform/KvExceptions.h"
#include "server/EmbeddedServerInstall.h"
#include "server/Passwords.h"
#include "server/SiteAdmin.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (app.arguments().size() != 2) return 2;
    InstallEmbeddedServer();
    Passwords::setMinimumHashCostForTests();
    try {
        SiteAdmin::initSite(app.arguments().at(1), false);
        return 0;
    } catch (const EKvException& e) {
        QTextStream(stderr) << e.message() << "\n";
        return 1;
    }
}
