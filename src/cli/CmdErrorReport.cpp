// jailcfg-admin error-report test: where would this site's error reports go?
#include "AdminCommand.h"

#include "errorreport/ErrorReport.h"
#include "errorreport/ErrorReportSender.h"
#include "errorreport/KorvelEurekaProcs7.h"
#include "foundation/KorvelCfg.h"

#include <QDateTime>

namespace {

// The same text is printed for --help and handed to the command registration below as its long
// description, so a change here shows in both places.
const char* const kUsage =
    "Usage: jailcfg-admin error-report test [--send] [--site DIR]\n"
    "\n"
    "Says how the program would send an error report on this site: the settings file\n"
    "ErrorReporting.ini beside the site configuration file (or that there is none and the\n"
    "installation's defaults apply), the method, destination and port, and whether a\n"
    "report can be sent at all. The installation's own settings (destinations used when\n"
    "the site's file names none, the archive password) come from the file named by\n"
    "JAILCFG_ERROR_REPORT_INSTALLATION, else ErrorReportingInstallation.ini beside the\n"
    "program, else /etc/jailcfg/ErrorReportingInstallation.ini.\n"
    "\n"
    "  --send       also send a test report that way\n"
    "  --site DIR   the site whose folder DIR holds Korvel.Cfg/Korvel.ini; without it the\n"
    "               site configuration file is searched for as the program does\n"
    "               (KORVEL_INI first)\n"
    "\n"
    "Exit status: 0 when a report can be sent (and, with --send, was sent); 1 when not\n"
    "(the reason on standard error); 2 for wrong arguments.\n";

// Parses the arguments, points the site search at --site when given, then prints the site and
// installation settings line by line. The exit status comes from NotSendableReason, and with
// --send from the actual send.
int errorReportCommand(const QStringList& args)
{
    QString siteFolder;
    bool send = false;
    QStringList words;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (a == QLatin1String("--site")) {
            // --site as the last argument has no folder after it and ends with status 2.
            if (i + 1 >= args.size())
                return adminFail(QStringLiteral("error-report: --site needs a folder"), 2);
            siteFolder = args.at(++i);
        } else if (a.startsWith(QLatin1String("--site="))) {
            // mid(7) skips the seven characters of "--site=", so "--site=/srv/a" gives "/srv/a";
            // "--site=" alone leaves the folder empty and the normal search applies.
            siteFolder = a.mid(7);
        } else if (a == QLatin1String("--send")) {
            send = true;
        } else if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            adminOut(QString::fromLatin1(kUsage));
            return 0;
        } else if (a.startsWith(QLatin1String("--"))) {
            return adminFail(QStringLiteral("error-report: unknown option %1").arg(a), 2);
        } else {
            words << a;
        }
    }
    // Exactly one plain word, "test", is accepted: no word, "tests" or "test test" all end with
    // status 2.
    if (words != QStringList{QStringLiteral("test")})
        return adminFail(QStringLiteral("error-report: say \"test\"; \"jailcfg-admin error-report --help\" "
                                        "describes the command"),
                         2);
    // Done before the settings are read below, so that they look for the site configuration in
    // this folder rather than through the normal search.
    if (!siteFolder.isEmpty()) {
        const QString ini = KorvelCfg::findKorvelIniIn(siteFolder);
        // An empty result means the folder holds no Korvel.Cfg/Korvel.ini; this ends with
        // adminFail's default status.
        if (ini.isEmpty())
            return adminFail(
                QStringLiteral("error-report: no site configuration file Korvel.Cfg/Korvel.ini in \"%1\"")
                    .arg(siteFolder));
        SiteSearchEnvironment env;
        env.korvelIniVariable = ini;
        KorvelCfg::setDefaultSearchEnvironment(env);
    }

    const TErrorReportInstallation installation = TErrorReportInstallation::Load();
    const TErrorReportSettings settings = KorvelEurekaProcs7::CurrentSettings();
    // A site that cannot be found is only reported; the command goes on and describes the
    // defaults.
    if (!settings.SiteProblem.isEmpty())
        adminOut(QStringLiteral("Site: not found (%1); the defaults apply").arg(settings.SiteProblem));
    adminOut(QStringLiteral("Settings file: %1")
                 .arg(settings.SettingsFile.isEmpty() ? QStringLiteral("none (the defaults apply)")
                                                      : settings.SettingsFile));
    adminOut(
        QStringLiteral("Installation settings: %1")
            .arg(installation.SourceFile.isEmpty()
                     ? QStringLiteral("none (%1 does not exist)").arg(TErrorReportInstallation::FileName())
                     : installation.SourceFile));
    adminOut(QStringLiteral("Sending: %1").arg(settings.Describe()));
    adminOut(QStringLiteral("Archive: %1")
                 .arg(settings.ArchivePassword.isEmpty()
                          ? QStringLiteral("not protected (no archive password)")
                          : QStringLiteral("protected with the archive password")));
    // The description above is printed even when no report can be sent, so status 1 still comes
    // with the full picture on standard output.
    const QString reason = settings.NotSendableReason();
    if (!reason.isEmpty()) return adminFail(reason);
    // Without --send, sendable settings end the command with status 0.
    if (!send) return 0;

    TErrorReport report = TErrorReport::FromText(
        QStringLiteral("Test"), QStringLiteral("A test report sent by jailcfg-admin error-report."));
    const QString text = report.Text({settings.SMTPPassword, settings.WebPassword, settings.ArchivePassword});
    QString error;
    // The archive holds one entry, report.txt, with the report text as UTF-8; an empty result
    // means it could not be built, and error holds the reason.
    const QByteArray archive = ErrorReportSender::BuildArchive(
        {{QStringLiteral("report.txt"), text.toUtf8()}}, settings.ArchivePassword, &error);
    if (archive.isEmpty())
        return adminFail(QStringLiteral("error-report: the archive could not be made: ") + error);
    // The archive's file name is derived from the report's ExceptionDate.
    const ErrorReportSender::TSendResult result =
        ErrorReportSender::Send(settings, archive, ErrorReportSender::ArchiveFileName(report.ExceptionDate));
    // The send result's message goes to standard error with status 1 on failure, and to standard
    // output on success.
    if (!result.Sent) return adminFail(result.Message);
    adminOut(result.Message);
    return 0;
}

// A namespace-scope object, so it is constructed when the program starts and registers
// "error-report" with its summary, usage text and handler.
const AdminCommandRegistration registration(AdminCommand{
    QStringLiteral("error-report"),
    QStringLiteral("where this site's error reports go; --send sends a test report"),
    QString::fromLatin1(kUsage),
    errorReportCommand,
});

} // namespace
