// A program that dies of a segmentation fault after installing the fatal-signal report,
// with "CRASHER" signed in. The report goes to the private folder of XDG_DATA_HOME.
#include "errorreport/FatalSignalReport.h"
#include "session/dmAccess.h"

#include <QCoreApplication>
#include <csignal>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    SignInReportState().CustomFieldNames = {QStringLiteral("KVUserName")};
    SignInReportState().CustomFieldValues = {QStringLiteral("CRASHER")};
    FatalSignalReport::Install();
    std::raise(SIGSEGV);
    return 0;
}
