// jailcfg: the desktop program. Until the main window exists it only reports what it
// would start on; the README's run command shows the site diagnosis instead.
#include "platform/Version.h"

#include <QApplication>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral(JAILCFG_PRODUCT_NAME));
    QApplication::setApplicationVersion(QStringLiteral(JAILCFG_VERSION));
    QTextStream(stderr) << "jailcfg " JAILCFG_VERSION ": the main window is not built yet; "
                           "use \"jailcfg-admin check\" to diagnose the site.\n";
    return 1;
}
