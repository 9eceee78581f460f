// jailcfg-admin check: is this site usable? (Parts 1.1 and 1.2)
#include "AdminCommand.h"

#include "foundation/KvConfigInfo.h"
#include "foundation/KvSQLDatabase.h"
#include "platform/EmbeddedServer.h"
#include "platform/IniFile.h"
#include "platform/KvExceptions.h"
#include "platform/OleDbConnectionString.h"
#include "platform/OsFacts.h"
#include "server/RoutinesLogin.h"

#include <QDir>
#include <QFileInfo>
#include <memory>

namespace {

// The exit statuses described here are the ones runCheck returns: 0 when usable, 1 from
// adminFail's default status, and 2 for argument errors.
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
    "    OFFENSE, MCT_WEB) whether a connection to it opens, and the error when not;\n"
    "  - every on/off switch read from the site configuration file with the value in\n"
    "    effect (0 is off, any other whole number on; any other value leaves the\n"
    "    default);\n"
    "  - warnings that do not stop the site: a switch whose value is not a number, a\n"
    "    site database, backup or site configuration file that other accounts of this\n"
    "    machine can read, an embedded site database on a network file system.\n"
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

// The order of the "Connections" lines. Each id is tried even when an earlier one fails.
const QStringList kProgramIds = {
    QStringLiteral("CFG"), QStringLiteral("JAIL"),    QStringLiteral("EmpMast"), QStringLiteral("UserAccess"),
    QStringLiteral("CAD"), QStringLiteral("OFFENSE"), QStringLiteral("MCT_WEB")};
// Only these ids turn a failed connection into a problem that makes the exit status 1; the other
// ids in kProgramIds are only reported.
const QStringList kRequired = {QStringLiteral("CFG"), QStringLiteral("JAIL"), QStringLiteral("EmpMast"),
                               QStringLiteral("UserAccess")};

// Makes an empty value visible in the listing instead of leaving the column blank.
QString shown(const QString& value)
{
    return value.isEmpty() ? QStringLiteral("(empty)") : value;
}

// The on/off switches of the site configuration file, with the defaults of the modules
// that read them.
struct Switch
{
    const char* section;
    const char* key;
    bool defaultValue;
};
// These defaults decide what the listing reports as in effect when a key is absent or not a
// number, so they must match the modules that read the keys.
const Switch kSwitches[] = {
    {"Paging", "Enabled", false},
    {"UserAccess", "AllowAllAgencyAccess", true},
    {"UserAccess", "UseWindowsAuthentication", false},
    {"UserAccess", "PermissionCaching", true},
};

QString onOff(bool value)
{
    return value ? QStringLiteral("on") : QStringLiteral("off");
}

// Lists the switches as the program reads them; a value that is not a number is read as
// the default (as every program of the product reads it), which is worth a warning:
// "AllowAllAgencyAccess=False" grants every agency.
void listSwitches(const QString& iniFile, QStringList& warnings)
{
    IniFile ini;
    // A file that cannot be loaded lists no switches; its name has already been printed by the
    // caller.
    if (!ini.load(iniFile)) return;
    adminOut(QString());
    adminOut(QStringLiteral("Switches (0 = off, any other whole number = on):"));
    for (const Switch& sw : kSwitches) {
        const QString section = QLatin1String(sw.section), key = QLatin1String(sw.key);
        // Whether the key exists, its raw text and its effective value are read separately, so
        // each line can say where the value came from. For example, AllowAllAgencyAccess=False is
        // present but not a number, so it shows "on (default: ...)" and adds a warning.
        const bool present = ini.valueExists(section, key);
        const QString raw = ini.readString(section, key);
        const bool value = ini.readBool(section, key, sw.defaultValue);
        int number = 0;
        const bool isNumber = IniFile::parseInteger(raw, &number);
        QString how;
        if (!present)
            how = QStringLiteral(" (default)");
        else if (!isNumber)
            how = QStringLiteral(" (default: \"%1\" is not a number)").arg(raw);
        adminOut(QStringLiteral("  [%1] %2: %3%4").arg(section, key, onOff(value), how));
        if (present && !isNumber)
            warnings << QStringLiteral(
                            "[%1] %2=%3 in %4 is not a number, so the default (%5) is in effect; write 0 "
                            "for off or 1 for on.")
                            .arg(section, key, raw, iniFile, onOff(sw.defaultValue));
    }
}

// Only the read bit for other accounts is tested; a file that does not exist gives no warning. The
// path is quoted in the suggested chmod command.
void warnIfOthersCanRead(const QString& file, const QString& what, QStringList& warnings)
{
    const QFileInfo info(file);
    if (info.exists() && (info.permissions() & QFileDevice::ReadOther))
        warnings << QStringLiteral(
                        "%1 %2 can be read by every account of this machine; it holds site secrets. "
                        "Run: chmod o-rwx '%2'")
                        .arg(what, file);
}

// CRLF pairs are replaced before lone LFs, so "\r\n" becomes a single space rather than leaving a
// carriage return in the one-line error.
QString oneLine(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

// Accepts both "--ini FILE" and "--ini=FILE"; if given twice, the last one wins. Only a failure in
// stage 1 ends the check early. Later stages collect problems and warnings and report them at the
// end.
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
            return adminFail(
                QStringLiteral("check: unknown argument \"%1\"; \"jailcfg-admin check --help\" describes "
                               "the command")
                    .arg(a),
                2);
        }
    }

    // 1. The site configuration file.
    auto info = std::make_unique<TKvConfigInfo>(nullptr, TKorvelIni::LoadLater);
    // With --ini the override flag is set before the file name. Otherwise Loaded() is called, and
    // the file it settles on is read back below through KorvelIni(). Either path can throw.
    try {
        if (!iniFile.isEmpty()) {
            info->setOverrideIniFileName(true);
            info->setKorvelIni(iniFile);
        } else {
            info->Loaded();
        }
    } catch (const EKvException& e) {
        // If a file was found before the failure, its name and search rule are still printed, so
        // the single error line can be tied to a file.
        if (!info->KorvelIni().isEmpty()) {
            adminOut(QStringLiteral("Site configuration file: %1").arg(info->KorvelIni()));
            adminOut(QStringLiteral("Found by: %1").arg(info->FoundByText()));
        }
        return adminFail(QStringLiteral("the site is not usable: %1").arg(oneLine(e.message())));
    }
    adminOut(QStringLiteral("Site configuration file: %1").arg(info->KorvelIni()));
    // With --ini no search rule applies, so the option is named instead.
    adminOut(QStringLiteral("Found by: %1")
                 .arg(iniFile.isEmpty() ? info->FoundByText() : QStringLiteral("given with --ini")));
    if (info->IsMobile())
        adminOut(QStringLiteral("Mobile installation: yes (Palomet.ini beside the program)"));
    adminOut(QStringLiteral("Base connection string: %1")
                 .arg(OleDbConnectionString::maskPasswords(info->BaseConnectionString())));
    adminOut(QStringLiteral("Help path: %1").arg(shown(info->HelpFilePath())));
    adminOut(QStringLiteral("Log path: %1").arg(shown(info->LogFilePath())));
    adminOut(QStringLiteral("Library path: %1").arg(shown(info->LibPath())));
    adminOut(QStringLiteral("Server key: %1").arg(shown(info->ServerKey())));
    adminOut(QStringLiteral("Paging enabled: %1")
                 .arg(info->PagingEnabled() ? QStringLiteral("yes") : QStringLiteral("no")));

    // Warnings are printed together after the connections and never change the exit status.
    QStringList warnings;
    warnIfOthersCanRead(info->KorvelIni(), QStringLiteral("The site configuration file"), warnings);
    listSwitches(info->KorvelIni(), warnings);

    // 2. The connection registry.
    QStringList problems;
    QList<ConnectLibRow> rows;
    bool registryOk = true;
    QString registryError;
    // A registry that cannot be read becomes a problem but does not stop the check; the
    // connections are still tried.
    try {
        rows = info->ReadRegistry();
    } catch (const EKvException& e) {
        registryOk = false;
        registryError = oneLine(e.message());
        problems << QStringLiteral("the connection registry cannot be read: %1").arg(registryError);
    }
    adminOut(QString());
    if (registryOk) {
        // Singular or plural: "1 row", "3 rows".
        adminOut(QStringLiteral("Connection registry (ConnectLib): %1 row%2")
                     .arg(rows.size())
                     .arg(rows.size() == 1 ? QString() : QStringLiteral("s")));
        for (const ConnectLibRow& r : rows) {
            adminOut(QStringLiteral("  %1").arg(r.ProgramID));
            adminOut(QStringLiteral("    ConnString: %1")
                         .arg(shown(OleDbConnectionString::maskPasswords(r.ConnString))));
            adminOut(QStringLiteral("    HelpFile:   %1").arg(shown(r.HelpFile)));
            adminOut(QStringLiteral("    LogFile:    %1").arg(shown(r.LogFile)));
            adminOut(QStringLiteral("    UseInitial: %1")
                         .arg(r.UseInitial ? QStringLiteral("True") : QStringLiteral("False")));
        }
    } else {
        adminOut(QStringLiteral("Connection registry (ConnectLib): cannot be read: %1").arg(registryError));
    }

    // 3. The program ids this program uses.
    adminOut(QString());
    adminOut(QStringLiteral("Connections:"));
    // Embedded database files of connections that opened, each kept once even when several ids
    // share a file. Stage 4 examines them.
    QStringList databaseFiles;
    for (const QString& id : kProgramIds) {
        QString state;
        QString detail;
        bool ok = false;
        // A fresh database object for each id, so one failed connection cannot affect the next.
        TKvSQLDatabase db;
        try {
            db.setKvConfigInfo(info.get());
            db.setProgramName(id);
            db.connect();
            ok = true;
            state = QStringLiteral("connects");
            detail = OleDbConnectionString::maskPasswords(db.connectString());
            // Only a non-empty file name is kept; the disconnect that follows runs only after a
            // successful connect.
            const QString file = EmbeddedServer::databaseFile(db.database());
            if (!file.isEmpty() && !databaseFiles.contains(file)) databaseFiles << file;
            db.disconnect();
        } catch (const EKvException& e) {
            state = QStringLiteral("DOES NOT CONNECT");
            detail = oneLine(e.message());
        }
        const bool required = kRequired.contains(id);
        // Id and state are left-aligned in widths 11 and 17, so the details line up.
        adminOut(QStringLiteral("  %1 %2 %3").arg(id, -11).arg(state, -17).arg(detail));
        if (!ok && required) problems << QStringLiteral("%1 does not connect").arg(id);
    }

    // 4. The embedded database files: who can read them, where they lie.
    for (const QString& file : databaseFiles) {
        warnIfOthersCanRead(file, QStringLiteral("The site database"), warnings);
        const QFileInfo info(file);
        // Backups next to the database that match "FILE.v*.bak", hidden ones included, get the
        // same read check.
        for (const QFileInfo& backup : info.dir().entryInfoList({info.fileName() + QStringLiteral(".v*.bak")},
                                                                QDir::Files | QDir::Hidden))
            warnIfOthersCanRead(backup.absoluteFilePath(), QStringLiteral("The backup"), warnings);
        // An empty text means there is nothing to warn about.
        const QString network = OsFacts::networkDatabaseWarning(file);
        if (!network.isEmpty()) warnings << network;
    }
    // Sign-in settings the embedded server cannot honour (a warning: the site stays usable).
    try {
        // The sign-in settings are checked only when CFG is an Sqlite server. Any exception is
        // ignored because a CFG that fails is already reported in stage 3.
        TKvSQLDatabase cfg;
        cfg.setKvConfigInfo(info.get());
        cfg.setProgramName(QStringLiteral("CFG"));
        QSqlDatabase db = cfg.database();
        if (cfg.serverKind() == ServerKind::Sqlite)
            for (const QString& warning : Routines::securitySettingWarnings(db))
                warnings << warning;
    } catch (const EKvException&) {
        // An unreachable CFG is reported above.
    }
    if (!warnings.isEmpty()) {
        adminOut(QString());
        for (const QString& w : warnings)
            adminOut(QStringLiteral("Warning: %1").arg(w));
    }

    adminOut(QString());
    // problems holds only required ids that did not connect and a registry that could not be read,
    // so an empty list means the site is usable.
    if (problems.isEmpty()) {
        adminOut(QStringLiteral("The site is usable."));
        return 0;
    }
    adminOut(QStringLiteral("The site is NOT usable."));
    // The verdict line goes to standard output. adminFail then writes one error line with every
    // problem joined by "; " and returns status 1.
    return adminFail(QStringLiteral("the site is not usable: %1").arg(problems.join(QStringLiteral("; "))));
}

// Registered at static initialisation under the first word "check"; its usage text is converted
// from Latin-1.
const AdminCommandRegistration registration(AdminCommand{
    QStringLiteral("check"),
    QStringLiteral("show the site configuration file, the connection registry and which program ids connect"),
    QString::fromLatin1(kUsage), runCheck});

} // namespace
