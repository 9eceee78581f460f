// Another station adding a check-in/out reason: over the site of <ini> it numbers a new
// check-in reason named <description> as the reason list does, stores it and prints its
// code ("FAILED <message>" when it could not).
//   helper_checkinout <ini> <description>
#include "app/dmVARDO.h"
#include "operations/fmCFGCheckInOutReasons.h"
#include "platform/DataSet.h"
#include "server/EmbeddedServerInstall.h"

#include <QCoreApplication>
#include <iostream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) return 2;
    InstallEmbeddedServer();
    try {
        TdtmVARDO module(nullptr, args[1]);
        DataSet* reasons = module.tblCFGCHECKINOUTREASONS;
        reasons->open();
        reasons->append();
        const int code = NextCheckInOutReasonCode(module.MaxCheckInOutReasonCode());
        reasons->fieldByName(QStringLiteral("CheckInOutReasonCode"))->setValue(code);
        reasons->fieldByName(QStringLiteral("CheckInOutReasonString"))->setValue(args[2]);
        reasons->fieldByName(QStringLiteral("ReasonIsForCheckIn"))->setValue(true);
        reasons->fieldByName(QStringLiteral("UseOptionalTimeIntervalToDefineDays"))->setValue(false);
        reasons->post();
        reasons->close();
        std::cout << code << std::endl;
    } catch (const EKvException& e) {
        std::cout << "FAILED " << e.message().toStdString() << std::endl;
        return 1;
    }
    return 0;
}
