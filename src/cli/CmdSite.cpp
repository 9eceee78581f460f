// jailcfg-admin init-site / migrate: creating a site folder and bringing a site to this
// program's schema version.
#include "AdminCommand.h"

#include "platform/KvExceptions.h"
#include "server/EmbeddedServerInstall.h"
#include "server/SiteAdmin.h"
#include "server/SiteSchema.h"

namespace {

// Options and the folder may come in any order. A trailing "--admin" with no value falls through
// to the "--" branch, so "init-site DIR --admin" fails as an unknown option instead of leaving the
// name empty.
int initSite(const QStringList& args)
{
    QString folder, admin = QStringLiteral("ADMIN");
    bool demo = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (a == QLatin1String("--demo"))
            demo = true;
        else if (a == QLatin1String("--admin") && i + 1 < args.size())
            admin = args.at(++i);
        else if (a.startsWith(QLatin1String("--")))
            return adminFail(QStringLiteral("unknown option %1").arg(a), 2);
        else if (folder.isEmpty())
            folder = a;
        else
            return adminFail(QStringLiteral("only one folder may be given"), 2);
    }
    // Every argument error returns status 2. The embedded server is installed only after the
    // arguments pass these checks.
    if (folder.isEmpty()) return adminFail(QStringLiteral("init-site needs a folder; see --help"), 2);
    InstallEmbeddedServer();
    try {
        // The passwords are shown before the site is moved into place: when they cannot
        // be shown (a full disk, a closed pipe), there is no site either.
        SiteAdmin::initSite(folder, demo, admin, [](const SiteAdmin::InitResult& r) {
            QString text =
                QStringLiteral("Created the site %1 (site file %2).\n").arg(r.files.folder, r.files.iniFile);
            text += QStringLiteral("Administrator: %1  one-time password: %2\n")
                        .arg(r.adminName, r.adminPassword);
            // The demo user's line appears only when the result carries a demo user name.
            if (!r.demoUserName.isEmpty())
                text += QStringLiteral("Demo user (limited access): %1  one-time password: %2\n")
                            .arg(r.demoUserName, r.demoPassword);
            text += QStringLiteral(
                "These passwords are shown only now and must be changed at the first sign-in.");
            adminOutChecked(text);
        });
        // Status 0 is returned only after initSite has returned normally, so the callback's output
        // succeeded too.
        return 0;
    } catch (const EKvException& e) {
        // Site errors go through adminFail with its default status, and the message is flattened
        // to one line.
        return adminFail(e.message());
    }
}

// Only "--site DIR" is accepted, so a bare folder or a trailing "--site" returns status 2. With no
// "--site", folder stays empty and findSite is given an empty string.
int migrate(const QStringList& args)
{
    QString folder;
    for (int i = 0; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--site") && i + 1 < args.size())
            folder = args.at(++i);
        else
            return adminFail(QStringLiteral("unknown argument %1").arg(args.at(i)), 2);
    }
    InstallEmbeddedServer();
    try {
        const SiteAdmin::SiteFiles site = SiteAdmin::findSite(folder);
        // The migration works on the database file that findSite resolved, not on the folder
        // given.
        SiteSchema::migrate(site.databaseFile);
        // Reached only when migrate did not throw, so the version printed is the program's own
        // schema version.
        adminOut(QStringLiteral("%1 has the schema version %2.")
                     .arg(site.databaseFile)
                     .arg(SiteSchema::programVersion()));
        return 0;
    } catch (const EKvException& e) {
        return adminFail(e.message());
    }
}

const AdminCommandRegistration initSiteCommand({
    QStringLiteral("init-site"),
    QStringLiteral("create a new embedded site in a folder"),
    QStringLiteral("Usage: jailcfg-admin init-site DIR [--demo] [--admin NAME]\n\n"
                   "Creates DIR (when missing) with Korvel.Cfg/Korvel.ini and the site database\n"
                   "Korvel.Cfg/site.db holding the whole schema, the connection registry and an\n"
                   "administrator (default ADMIN) with full access to this program. The\n"
                   "administrator's one-time password is random, printed once, and must be changed\n"
                   "at the first sign-in. --demo adds the demonstration data and a second user with\n"
                   "limited access (its password printed too). A folder that already holds a site\n"
                   "is refused and left as it is."),
    initSite,
});

// Registered the same way. The help text is printed for "migrate --help" before migrate runs.
const AdminCommandRegistration migrateCommand({
    QStringLiteral("migrate"),
    QStringLiteral("bring a site to this program's schema version"),
    QStringLiteral("Usage: jailcfg-admin migrate [--site DIR]\n\n"
                   "Brings the site database to this program's schema version. An older database is\n"
                   "first copied beside itself (\"<file>.v<old>.bak\"); a newer or damaged one is\n"
                   "refused. Without --site, the site is found as the program finds it (KORVEL_INI\n"
                   "first)."),
    migrate,
});

} // namespace
