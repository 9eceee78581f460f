// jailcfg-admin report: writes a built-in report of a site to a file, as the program
// prints it, so that a site can script it.
#include "AdminCommand.h"

#include "foundation/KorvelCfg.h"
#include "platform/KvExceptions.h"
#include "reportlayouts/MedListReport.h"
#include "server/EmbeddedServerInstall.h"
#include "settings/dmMastCfg.h"

#include <QFileInfo>
#include <memory>

namespace {

// Printed for --help and passed to the registration at the end of the file.
const char* const kUsage =
    "Usage: jailcfg-admin report medications --pdf FILE [--site DIR]\n"
    "\n"
    "Writes the \"Medication List\" of the site to FILE as a PDF document: every\n"
    "medication of the site by name, on US Legal paper in two columns, with the\n"
    "primary agency's name and logo, exactly as the program prints it. An existing\n"
    "FILE is replaced.\n"
    "\n"
    "  --site DIR   the site whose folder DIR holds Korvel.Cfg/Korvel.ini; without it the\n"
    "               site configuration file is searched for as the program does\n"
    "               (KORVEL_INI first)\n"
    "\n"
    "Exit status: 0 when the file was written (its page count is printed); 1 when the\n"
    "site cannot be read or the file cannot be written (the reason on one line of\n"
    "standard error); 2 for wrong arguments.\n";

// Prefixes "report:", adds the pointer to --help and returns status 2.
int usageError(const QString& message)
{
    return adminFail(
        QStringLiteral("report: %1; \"jailcfg-admin report --help\" describes the command").arg(message), 2);
}

// Parses the report name and options, points the site search at --site when given, creates the
// settings module and writes the PDF through it.
int runReport(const QStringList& args)
{
    QString report, pdf, siteFolder;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (a == QLatin1String("--pdf") || a == QLatin1String("--site")) {
            // The conditional expression picks which string, pdf or siteFolder, receives the next
            // argument.
            if (i + 1 >= args.size()) return usageError(QStringLiteral("%1 needs a value").arg(a));
            (a == QLatin1String("--pdf") ? pdf : siteFolder) = args.at(++i);
        } else if (a.startsWith(QLatin1String("--pdf="))) {
            pdf = a.mid(6);
        } else if (a.startsWith(QLatin1String("--site="))) {
            siteFolder = a.mid(7);
        } else if (a.startsWith(QLatin1String("-"))) {
            return usageError(QStringLiteral("unknown option %1").arg(a));
        } else if (report.isEmpty()) {
            report = a;
        } else {
            return usageError(QStringLiteral("unexpected argument \"%1\"").arg(a));
        }
    }
    // "medications" is the only report; an empty name and an unknown name get different messages.
    if (report != QLatin1String("medications"))
        return usageError(report.isEmpty() ? QStringLiteral("name the report (medications)")
                                           : QStringLiteral("unknown report \"%1\"").arg(report));
    if (pdf.isEmpty()) return usageError(QStringLiteral("--pdf FILE is required"));

    // Redirects the site search before the module below reads the site configuration.
    if (!siteFolder.isEmpty()) {
        const QString ini = KorvelCfg::findKorvelIniIn(siteFolder);
        if (ini.isEmpty())
            return adminFail(
                QStringLiteral("report: no site configuration file Korvel.Cfg/Korvel.ini in \"%1\"")
                    .arg(siteFolder));
        SiteSearchEnvironment env;
        env.korvelIniVariable = ini;
        KorvelCfg::setDefaultSearchEnvironment(env);
    }

    // Called before the module is created.
    InstallEmbeddedServer();
    std::unique_ptr<TdtmMastCfg> module;
    try {
        // A failure while constructing the module arrives as EKvException and becomes status 1.
        module = std::make_unique<TdtmMastCfg>();
    } catch (const EKvException& e) {
        return adminFail(QStringLiteral("report: %1").arg(e.message()));
    }
    // The agency name is read as the program reads it, through the program's module.
    dtmMastCfg = module.get();
    QString error;
    int pages = 0;
    const bool written = WriteMedicationListPdf(*module, pdf, &error, &pages);
    // The global is cleared right after the write and before the module is destroyed on return, so
    // it never points at a freed module.
    dtmMastCfg = nullptr;
    // On failure, error holds the reason and the file may not have been written.
    if (!written) return adminFail(QStringLiteral("report: %1").arg(error));
    // pages is filled by the writer; the absolute path shows where a relative FILE went.
    adminOut(QStringLiteral("%1: %2 page(s)").arg(QFileInfo(pdf).absoluteFilePath()).arg(pages));
    return 0;
}

const AdminCommandRegistration registration({QStringLiteral("report"),
                                             QStringLiteral("write a built-in report of the site to a file"),
                                             QString::fromLatin1(kUsage), runReport});

} // namespace
