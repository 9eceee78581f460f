// jailcfg-admin check: is this site usable? (Parts 1.1 and 1.2)
#include "AdminCommand.h"

#include "foundation/KvConfigInfo.h"
#include "foundation/KvSQLDatabase.h"
#include "platform/KvExceptions.h"
#include "platform/OleDbConnectionString.h"
#include "server/RoutinesLogin.h"

#include <memory>

namespace {

const char* const kUsage =
    "Usage: jailcfg-admin check [--ini FILE]\n"
    "\n"
    "Checks the site configuration of this machine and prints:\n"
    "  - the site configuration file in use (Korvel.ini) and the search rule that found\n"
    "    it: the KORVEL_INI environment variable, Palomet.ini beside the program,\n"
    "    Korvel.Cfg beside the KORVEL.APP folder of the program's path, Korvel.Cfg at the\n"
    "    root of the program's file system, or Korvel.Cfg on a mounted local or network\n"
    "    file system;\n"
    "  - its base connection string ([DataProvider] ConnStr), passwords masked;\n"
    "  - every row of the connection registry ConnectLib (ProgramID, ConnString with\n"
    "    passwords masked, HelpFile, LogFile, UseInitial);\n"
    "  - for each program id this program uses (CFG, JAIL, EmpMast, UserAccess, CAD,\n"
    "    OFFENSE, MCT_WEB) whether a connection to it opens, and the error when not.\n"
    "\n"
    "  --ini FILE   check FILE instead of searching for the site configuration file\n"
    "\n"
    "The site is usable when the site configuration file is found and readable and has\n"
    "a base connection string, the connection registry can be read through it, and the\n"
    "program ids CFG, JAIL, EmpMast and UserAccess all connect (CAD, OFFENSE and MCT_WEB\n"
    "are reported but not required: only some of the program's windows use them).\n"
    "\n"
    "Exit status: 0 when the site is usable; 1 when it is not (the reason on one line of\n"
    "standard error); 2 for an unknown argument.\n";

const QStringList kProgramIds = {QStringLiteral("CFG"),  QStringLiteral("JAIL"),    QStringLiteral("EmpMast"),
                                 QStringLiteral("UserAccess"), QStringLiteral("CAD"), QStringLiteral("OFFENSE"),
                                 QStringLiteral("MCT_WEB")};
const QStringList kRequired = {QStringLiteral("CFG"), QStringLiteral("JAIL"), QStringLiteral("EmpMast"),
                               QStringLiteral("UserAccess")};

QString shown(const QString& value)
{
    return value.isEmpty() ? QStringLiteral("(empty)") : value;
}

QString oneLine(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

int runCheck(const QStringList& args)
{
    QString iniFile;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (a == QLatin1String("--ini")) {
            if (i + 1 >= args.size()) return adminFail(QStringLiteral("check: --ini needs a file name"), 2);
            iniFile = args.at(++i);
        } else if (a.startsWith(QLatin1String("--ini="))) {
            iniFile = a.mid(6);
        } else {
            return adminFail(QStringLiteral("check: unknown argument \"%1\"; \"jailcfg-admin check --help\" describes "
                                            "the command")
                                 .arg(a),
                             2);
        }
    }

    // 1. The site configuration file.
    auto info = std::make_unique<TKvConfigInfo>(nullptr, TKorvelIni::LoadLater);
    try {
        if (!iniFile.isEmpty()) {
            info->setOverrideIniFileName(true);
            info->setKorvelIni(iniFile);
        } else {
            info->Loaded();
        }
    } catch (const EKvException& e) {
        if (!info->KorvelIni().isEmpty()) {
            adminOut(QStringLiteral("Site configuration file: %1").arg(info->KorvelIni()));
            adminOut(QStringLiteral("Found by: %1").arg(info->FoundByText()));
        }
        return adminFail(QStringLiteral("the site is not usable: %1").arg(oneLine(e.message())));
    }
    adminOut(QStringLiteral("Site configuration file: %1").arg(info->KorvelIni()));
    adminOut(QStringLiteral("Found by: %1").arg(iniFile.isEmpty() ? info->FoundByText()
                                                                  : QStringLiteral("given with --ini")));
    if (info->IsMobile()) adminOut(QStringLiteral("Mobile installation: yes (Palomet.ini beside the program)"));
    adminOut(QStringLiteral("Base connection string: %1")
                 .arg(OleDbConnectionString::maskPasswords(info->BaseConnectionString())));
    adminOut(QStringLiteral("Help path: %1").arg(shown(info->HelpFilePath())));
    adminOut(QStringLiteral("Log path: %1").arg(shown(info->LogFilePath())));
    adminOut(QStringLiteral("Library path: %1").arg(shown(info->LibPath())));
    adminOut(QStringLiteral("Server key: %1").arg(shown(info->ServerKey())));
    adminOut(QStringLiteral("Paging enabled: %1").arg(info->PagingEnabled() ? QStringLiteral("yes") : QStringLiteral("no")));

    // 2. The connection registry.
    QStringList problems;
    QList<ConnectLibRow> rows;
    bool registryOk = true;
    QString registryError;
    try {
        rows = info->ReadRegistry();
    } catch (const EKvException& e) {
        registryOk = false;
        registryError = oneLine(e.message());
        problems << QStringLiteral("the connection registry cannot be read: %1").arg(registryError);
    }
    adminOut(QString());
    if (registryOk) {
        adminOut(QStringLiteral("Connection registry (ConnectLib): %1 row%2")
                     .arg(rows.size())
                     .arg(rows.size() == 1 ? QString() : QStringLiteral("s")));
        for (const ConnectLibRow& r : rows) {
            adminOut(QStringLiteral("  %1").arg(r.ProgramID));
            adminOut(QStringLiteral("    ConnString: %1").arg(shown(OleDbConnectionString::maskPasswords(r.ConnString))));
            adminOut(QStringLiteral("    HelpFile:   %1").arg(shown(r.HelpFile)));
            adminOut(QStringLiteral("    LogFile:    %1").arg(shown(r.LogFile)));
            adminOut(QStringLiteral("    UseInitial: %1").arg(r.UseInitial ? QStringLiteral("True") : QStringLiteral("False")));
        }
    } else {
        adminOut(QStringLiteral("Connection registry (ConnectLib): cannot be read: %1").arg(registryError));
    }

    // 3. The program ids this program uses.
    adminOut(QString());
    adminOut(QStringLiteral("Connections:"));
    for (const QString& id : kProgramIds) {
        QString state;
        QString detail;
        bool ok = false;
        TKvSQLDatabase db;
        try {
            db.setKvConfigInfo(info.get());
            db.setProgramName(id);
            db.connect();
            ok = true;
            state = QStringLiteral("connects");
            detail = OleDbConnectionString::maskPasswords(db.connectString());
            db.disconnect();
        } catch (const EKvException& e) {
            state = QStringLiteral("DOES NOT CONNECT");
            detail = oneLine(e.message());
        }
        const bool required = kRequired.contains(id);
        adminOut(QStringLiteral("  %1 %2 %3").arg(id, -11).arg(state, -17).arg(detail));
        if (!ok && required) problems << QStringLiteral("%1 does not connect").arg(id);
    }

    // Sign-in settings the embedded server cannot honour (a warning: the site stays usable).
    try {
        TKvSQLDatabase cfg;
        cfg.setKvConfigInfo(info.get());
        cfg.setProgramName(QStringLiteral("CFG"));
        QSqlDatabase db = cfg.database();
        if (cfg.serverKind() == ServerKind::Sqlite)
            for (const QString& warning : Routines::securitySettingWarnings(db))
                adminOut(QStringLiteral("Warning: %1").arg(warning));
    } catch (const EKvException&) {
        // An unreachable CFG is reported above.
    }

    adminOut(QString());
    if (problems.isEmpty()) {
        adminOut(QStringLiteral("The site is usable."));
        return 0;
    }
    adminOut(QStringLiteral("The site is NOT usable."));
    return adminFail(QStringLiteral("the site is not usable: %1").arg(problems.join(QStringLiteral("; "))));
}

const AdminCommandRegistration registration(AdminCommand{
    QStringLiteral("check"),
    QStringLiteral("show the site configuration file, the connection registry and which program ids connect"),
    QString::fromLatin1(kUsage), runCheck});

}  // namespace
