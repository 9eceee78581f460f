// jailcfg-admin access ...: access levels of a site, through the program's own access
// data module (the same lookups, catalogue and grant operations the program uses).
#include "AdminCommand.h"

#include "foundation/KorvelCfg.h"
#include "platform/KvExceptions.h"
#include "server/EmbeddedServerInstall.h"
#include "server/SiteAdmin.h"
#include "session/dmAccess.h"

#include <QStringList>

namespace {

// Printed for "jailcfg-admin access --help". The argument counts it gives must agree with the
// shapes table in run, so a change to one needs the same change to the other.
const QString kUsage = QStringLiteral(
    "Usage: jailcfg-admin access SUB-COMMAND ... [--site DIR]\n"
    "\n"
    "Access levels of the signed-in users of a site. Suite, module, section and level\n"
    "codes are compared in upper case.\n"
    "\n"
    "  get USER SUITE MODULE SECTION [--agency AGENCY]\n"
    "        prints the user's level (\"XX\": no access); with --agency, the level for a\n"
    "        record of that agency (\"LA\" for another agency when the site does not\n"
    "        allow cross-agency access)\n"
    "  grant SUITE MODULE SECTION LEVEL USER\n"
    "        grants a level of the catalogue to the user (replacing the level the user\n"
    "        had for that section)\n"
    "  revoke SUITE MODULE SECTION USER\n"
    "        removes the user's grant for that section\n"
    "  levels [SUITE MODULE]\n"
    "        lists the catalogue of levels\n"
    "  add-level SUITE MODULE SECTION LEVEL [--module-desc T] [--section-desc T] [--level-desc T]\n"
    "        adds a level to the catalogue (an existing one is left as it is)\n"
    "  delete-level SUITE MODULE SECTION LEVEL\n"
    "        removes a level from the catalogue and every grant of it\n"
    "\n"
    "Without --site, the site is found as the program finds it (KORVEL_INI, then the\n"
    "usual search for Korvel.Cfg/Korvel.ini).\n");

// Filled by accessCommand: the option values, then every other argument in order. agency stays a
// null string unless --agency is given, and run tests exactly that to choose between the two kinds
// of lookup in get.
struct Options
{
    QString site, agency, moduleDesc, sectionDesc, levelDesc;
    QStringList words;
};

// Turns a typed word into the form used for comparison and display, e.g. " intake " becomes
// "INTAKE".
QString code(const QString& text)
{
    return text.trimmed().toUpper();
}

// Checks the sub-command, its argument count and blank words before any database work, so usage
// errors exit with status 2 without touching the site. EKvException from the data module is left
// for accessCommand to catch.
int run(const Options& o)
{
    QStringList words = o.words;
    if (words.isEmpty()) return adminFail(QStringLiteral("access needs a sub-command; see --help"), 2);
    const QString sub = words.takeFirst();
    // Allowed number of words after the sub-command. levels takes none or two (suite and module).
    struct Shape
    {
        const char* name;
        int minWords, maxWords;
    };
    static const Shape shapes[] = {{"get", 4, 4},    {"grant", 5, 5},     {"revoke", 4, 4},
                                   {"levels", 0, 2}, {"add-level", 4, 4}, {"delete-level", 4, 4}};
    const Shape* shape = nullptr;
    for (const Shape& s : shapes)
        if (sub == QLatin1String(s.name)) shape = &s;
    if (!shape) return adminFail(QStringLiteral("unknown sub-command access %1; see --help").arg(sub), 2);
    // The size-1 test only matters for levels: its 0..2 range would otherwise accept a suite
    // without a module.
    if (words.size() < shape->minWords || words.size() > shape->maxWords || words.size() == 1)
        return adminFail(QStringLiteral("wrong number of arguments for access %1; see --help").arg(sub), 2);
    // A blank word such as "  " would trim to an empty code, so it is refused with status 2.
    for (const QString& w : words)
        if (w.trimmed().isEmpty())
            return adminFail(QStringLiteral("empty argument for access %1").arg(sub), 2);

    InstallEmbeddedServer();
    // --site points the KORVEL_INI search at the ini file of the named site directory. This is set
    // before the data module is made; without the option the default search stays in effect.
    if (!o.site.isEmpty()) {
        SiteSearchEnvironment env;
        env.korvelIniVariable = SiteAdmin::findSite(o.site).iniFile;
        KorvelCfg::setDefaultSearchEnvironment(env);
    }
    TdtmAccess access(nullptr);

    // Grants and revokes are keyed by employee number, not user name. An unknown user, or one
    // without an employee number, throws, and accessCommand reports it as one error line with
    // status 1.
    auto perNoOf = [&access](const QString& user) {
        const QString perNo = access.GetLoginPERNO(user);
        if (perNo.isEmpty())
            throw EKvException(QStringLiteral("User '%1' does not exist or has no employee number.")
                                   .arg(user.trimmed().toUpper()));
        return perNo;
    };

    // The words are passed as typed. A --agency given with any value, even an empty one, selects
    // the lookup by agency.
    if (sub == QLatin1String("get")) {
        const QString level =
            o.agency.isNull()
                ? access.GetAccessLevel(words[0], words[1], words[2], words[3])
                : access.GetAccessLevelByAgency(words[0], words[1], words[2], words[3], o.agency);
        adminOut(level);
        return 0;
    }
    // With no words every level is listed; otherwise words[0] and words[1] narrow the list to that
    // suite and module.
    if (sub == QLatin1String("levels")) {
        const QList<TdtmAccess::TAccessLevelRow> rows =
            words.isEmpty() ? access.GetAccessLevels()
                            : access.GetAccessLevels(code(words[0]), code(words[1]));
        // Negative field widths left-align and pad on the right: SUITE fills ten characters,
        // MODULE twelve, and so on.
        adminOut(QStringLiteral("%1 %2 %3 %4 %5")
                     .arg(QStringLiteral("SUITE"), -10)
                     .arg(QStringLiteral("MODULE"), -12)
                     .arg(QStringLiteral("SECTION"), -12)
                     .arg(QStringLiteral("LEVEL"), -6)
                     .arg(QStringLiteral("DESCRIPTION")));
        // The two-argument arg fills %5 and %6 together, so an unavailable level gets " (not
        // available)" after its description and an available one gets nothing.
        for (const TdtmAccess::TAccessLevelRow& r : rows)
            adminOut(QStringLiteral("%1 %2 %3 %4 %5%6")
                         .arg(r.Suite, -10)
                         .arg(r.Module, -12)
                         .arg(r.Section, -12)
                         .arg(r.Level, -6)
                         .arg(r.LevelDesc, r.Available ? QString() : QStringLiteral(" (not available)")));
        return 0;
    }
    // Every sub-command left has suite, module and section as its first three words; its shape
    // guarantees at least four words.
    const QString suite = code(words[0]), module = code(words[1]), section = code(words[2]);
    if (sub == QLatin1String("grant")) {
        const QString level = code(words[3]);
        // The user is looked up before the catalogue is checked, so an unknown user is reported
        // first.
        const QString perNo = perNoOf(words[4]);
        // The grant goes ahead only if the catalogue for this suite and module lists the section
        // with this level as available. For example, "grant JAIL BOOK INTAKE ZZ bob" fails with
        // status 1 when no available INTAKE row has level ZZ.
        bool offered = false;
        for (const TdtmAccess::TAccessLevelRow& r : access.GetAccessLevels(suite, module))
            offered = offered || (r.Section == section && r.Level == level && r.Available);
        if (!offered)
            return adminFail(
                QStringLiteral("level %1 is not an available level of %2/%3/%4; see \"access levels %2 %3\"")
                    .arg(level, suite, module, section));
        access.AddUserAccess(suite, module, section, level, perNo);
        adminOut(QStringLiteral("Granted %1 for %2/%3/%4 to %5.")
                     .arg(level, suite, module, section, code(words[4])));
    } else if (sub == QLatin1String("revoke")) {
        access.RevokeUserAccess(suite, module, section, perNoOf(words[3]));
        adminOut(QStringLiteral("Revoked %1/%2/%3 from %4.").arg(suite, module, section, code(words[3])));
    } else if (sub == QLatin1String("add-level")) {
        // Descriptions that were not given are passed as empty strings.
        access.AddAccessLevel(suite, module, section, code(words[3]), o.moduleDesc, o.sectionDesc,
                              o.levelDesc);
        adminOut(QStringLiteral("Level %1 of %2/%3/%4 is in the catalogue.")
                     .arg(code(words[3]), suite, module, section));
    } else {
        // Only delete-level can reach this branch.
        access.DeleteAccessLevel(suite, module, section, code(words[3]));
        adminOut(QStringLiteral("Deleted level %1 of %2/%3/%4 and its grants.")
                     .arg(code(words[3]), suite, module, section));
    }
    return 0;
}

// Options may appear anywhere among the words. Each option takes the next argument as its value,
// even when that argument starts with "--".
int accessCommand(const QStringList& args)
{
    Options o;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        const bool hasValue = i + 1 < args.size();
        // Advances i past the value it returns, so the loop does not treat the value as a word.
        auto value = [&]() { return args.at(++i); };
        // An argument starting with "--" in the last position is refused as needing a value before
        // it is matched. So a trailing unknown option such as "--x" reports "needs a value", not
        // "unknown option".
        if (a.startsWith(QLatin1String("--")) && !hasValue)
            return adminFail(QStringLiteral("option %1 needs a value").arg(a), 2);
        if (a == QLatin1String("--site"))
            o.site = value();
        else if (a == QLatin1String("--agency"))
            o.agency = value();
        else if (a == QLatin1String("--module-desc"))
            o.moduleDesc = value();
        else if (a == QLatin1String("--section-desc"))
            o.sectionDesc = value();
        else if (a == QLatin1String("--level-desc"))
            o.levelDesc = value();
        else if (a.startsWith(QLatin1String("--")))
            return adminFail(QStringLiteral("unknown option %1").arg(a), 2);
        else
            o.words << a;
    }
    // Only EKvException becomes an error line here, with status 1; usage errors have already
    // returned 2.
    try {
        return run(o);
    } catch (const EKvException& e) {
        return adminFail(e.message());
    }
}

// Built at static initialisation, this adds the command to adminCommands() under the first word
// "access".
const AdminCommandRegistration accessRegistration({
    QStringLiteral("access"),
    QStringLiteral("show, grant and revoke access levels; the catalogue of levels"),
    kUsage,
    accessCommand,
});

} // namespace
