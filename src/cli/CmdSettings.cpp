// jailcfg-admin settings: read and write the site-wide shared settings (table SharedINI)
// through the same module the program uses, so values are stored exactly as the
// program stores them.
#include "AdminCommand.h"

#include "foundation/KorvelCfg.h"
#include "platform/KvExceptions.h"
#include "server/EmbeddedServerInstall.h"
#include "settings/SettingsCatalogue.h"
#include "settings/dmSharedINI.h"

#include <QTextStream>
#include <functional>
#include <memory>

namespace {

// Printed for --help and passed to the registration at the end of the file.
const char* const kUsage =
    "Usage: jailcfg-admin settings get GROUP NAME [--default TEXT] [--site DIR]\n"
    "       jailcfg-admin settings set GROUP NAME VALUE [--site DIR]\n"
    "       jailcfg-admin settings list [GROUP] [--site DIR]\n"
    "       jailcfg-admin settings list --known [GROUP] [--site DIR]\n"
    "\n"
    "Reads and writes the site-wide settings that every station shares (the table\n"
    "SharedINI of the configuration database), addressed by a group and a name. Group\n"
    "and name are compared the way the database compares texts (without regard to\n"
    "letter case on the usual servers).\n"
    "\n"
    "  get   prints the stored text exactly as stored, followed by a line break. When the\n"
    "        setting is not stored, prints TEXT of --default, or fails without one.\n"
    "  set   stores VALUE as it is given (no conversion: on/off settings are written\n"
    "        TRUE or FALSE by the program, a few 1 or 0; numbers as decimal digits).\n"
    "        Group, name and value may be at most 100 characters each. Blanks at the\n"
    "        end of a value are not kept (the settings are read without them).\n"
    "        A setting the program knows with a range of numbers takes only a whole\n"
    "        number within it (list --known shows the ranges).\n"
    "  list  prints every stored setting of GROUP (of all groups without one), one per\n"
    "        line: group, name and value separated by a tab; a backslash, tab, carriage\n"
    "        return or line feed inside them is written \\\\, \\t, \\r, \\n.\n"
    "  list --known  prints every setting the program reads or writes (of GROUP only\n"
    "        with one), one per line, tab-separated: group, name, the value on the\n"
    "        site, \"set\" when it is stored or \"default\" when the default applies,\n"
    "        the encoding (TRUE/FALSE, 1/0, number or text, with the accepted range)\n"
    "        and the setting's meaning. A setting without a default of its own shows\n"
    "        an empty value and \"unset\" while it is not stored.\n"
    "\n"
    "  --site DIR   the site whose folder DIR holds Korvel.Cfg/Korvel.ini; without it the\n"
    "               site configuration file is searched for as the program does\n"
    "               (KORVEL_INI first)\n"
    "\n"
    "Exit status: 0 on success; 1 when the setting is not stored (get without --default)\n"
    "or the site or its database cannot be used (the reason on one line of standard\n"
    "error); 2 for wrong arguments.\n";

// "\r\n" is replaced first, so the pair becomes one blank rather than two: "a\r\nb" gives "a b".
QString oneLine(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text;
}

// A single pass, so an inserted backslash is never escaped a second time. A value holding a tab
// between a and b prints as a, backslash, t, b, which keeps each list line at its tab-separated
// fields.
QString escaped(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Prints the text unchanged plus a line feed; the stream flushes when it is destroyed on return.
void printRaw(const QString& text)
{
    QTextStream out(stdout);
    out << text << '\n';
}

int usageError(const QString& message)
{
    return adminFail(
        QStringLiteral("settings: %1; \"jailcfg-admin settings --help\" describes the command").arg(message),
        2);
}

// Appends the accepted range to the encoding name: with minimum 1 and maximum 60 the result is the
// name followed by " 1..60"; with only a minimum of 0 it is the name followed by " >= 0".
QString encodingText(const SiteSetting& setting)
{
    QString text = SettingsCatalogue::EncodingName(setting.encoding);
    if (setting.HasMinimum() && setting.HasMaximum())
        text += QStringLiteral(" %1..%2").arg(setting.minimum).arg(setting.maximum);
    else if (setting.HasMinimum())
        text += QStringLiteral(" >= %1").arg(setting.minimum);
    else if (setting.HasMaximum())
        text += QStringLiteral(" <= %1").arg(setting.maximum);
    return text;
}

// The catalogue with each setting's value on the site.
int listKnown(TdtmSharedINI& module, const QString& group, const std::function<int()>& failed)
{
    for (const SiteSetting* setting : SettingsCatalogue::All()) {
        // The group filter compares without regard to letter case, here in the program and not in
        // the database.
        if (!group.isEmpty() && group.compare(setting->Group(), Qt::CaseInsensitive) != 0) continue;
        const bool stored = module.CheckIfExist(setting->Group(), setting->Name());
        if (int status = failed()) return status;
        // The catalogue's default is shown unless the setting is stored; for a setting without a
        // default this gives the empty value described in the usage text.
        QString value = setting->DefaultText();
        if (stored) {
            value = module.GetStringValue(setting->Group(), setting->Name(), QString());
            if (int status = failed()) return status;
        }
        // "set" wins over the default; "unset" is left only for settings that are not stored and
        // have no default.
        const QString state = stored                  ? QStringLiteral("set")
                              : setting->HasDefault() ? QStringLiteral("default")
                                                      : QStringLiteral("unset");
        printRaw(QStringList{escaped(setting->Group()), escaped(setting->Name()), escaped(value), state,
                             encodingText(*setting), QString::fromLatin1(setting->meaning)}
                     .join(QLatin1Char('\t')));
    }
    return 0;
}

// Parses options and words, checks them against the action, refuses out-of-range values for known
// settings, then opens the settings module and performs get, set or list.
int runSettings(const QStringList& args)
{
    QString siteFolder;
    QString defaultValue;
    bool haveDefault = false;
    bool known = false;
    QStringList words;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (a == QLatin1String("--site") || a == QLatin1String("--default")) {
            if (i + 1 >= args.size()) return usageError(QStringLiteral("%1 needs a value").arg(a));
            if (a == QLatin1String("--site")) {
                siteFolder = args.at(++i);
            } else {
                defaultValue = args.at(++i);
                haveDefault = true;
            }
        } else if (a.startsWith(QLatin1String("--site="))) {
            siteFolder = a.mid(7);
        } else if (a.startsWith(QLatin1String("--default="))) {
            defaultValue = a.mid(10);
            haveDefault = true;
        } else if (a == QLatin1String("--known")) {
            known = true;
        } else if (a.startsWith(QLatin1String("--")) && a.size() > 2) {
            return usageError(QStringLiteral("unknown option \"%1\"").arg(a));
        } else {
            words << a;
        }
    }
    if (words.isEmpty()) return usageError(QStringLiteral("get, set or list is missing"));
    const QString action = words.takeFirst();
    // get takes 2 operands and set takes 3; list also yields -1 here, but it is handled by the
    // first branch below before -1 would mean unknown.
    const int expected = action == QLatin1String("get") ? 2 : action == QLatin1String("set") ? 3 : -1;
    if (action == QLatin1String("list")) {
        if (words.size() > 1) return usageError(QStringLiteral("list takes at most one group"));
    } else if (expected < 0) {
        return usageError(QStringLiteral("unknown action \"%1\"").arg(action));
    } else if (words.size() != expected) {
        return usageError(action == QLatin1String("get") ? QStringLiteral("get needs GROUP and NAME")
                                                         : QStringLiteral("set needs GROUP, NAME and VALUE"));
    }
    if (haveDefault && action != QLatin1String("get"))
        return usageError(QStringLiteral("--default belongs to get"));
    if (known && action != QLatin1String("list"))
        return usageError(QStringLiteral("--known belongs to list"));
    if (action == QLatin1String("set")) {
        // Refused before the site is opened: the value could never be stored.
        if (const SiteSetting* setting = SettingsCatalogue::Find(words.at(0), words.at(1))) {
            const QString refusal = SettingsCatalogue::Refusal(*setting, words.at(2));
            if (!refusal.isEmpty()) return adminFail(QStringLiteral("settings: %1").arg(refusal));
        }
    }
    // Applies only to get and set; for list an empty or missing GROUP means all groups.
    if (expected > 0 && (words.at(0).isEmpty() || words.at(1).isEmpty()))
        return usageError(QStringLiteral("GROUP and NAME must not be empty"));

    // Redirects the site search before the module below is created.
    if (!siteFolder.isEmpty()) {
        const QString ini = KorvelCfg::findKorvelIniIn(siteFolder);
        if (ini.isEmpty())
            return adminFail(
                QStringLiteral("settings: no site configuration file Korvel.Cfg/Korvel.ini in \"%1\"")
                    .arg(siteFolder));
        SiteSearchEnvironment env;
        env.korvelIniVariable = ini;
        KorvelCfg::setDefaultSearchEnvironment(env);
    }

    InstallEmbeddedServer();
    std::unique_ptr<TdtmSharedINI> module;
    try {
        module = std::make_unique<TdtmSharedINI>();
    } catch (const EKvException& e) {
        return adminFail(QStringLiteral("settings: %1").arg(oneLine(e.message())));
    }
    QStringList errors;
    // The module reports its errors through this callback; failed() turns the first collected
    // error into one line on standard error and adminFail's status, or returns 0 when none was
    // collected.
    module->SetErrorReporter([&errors](const QString& text) { errors << text; });
    auto failed = [&errors]() {
        return errors.isEmpty() ? 0 : adminFail(QStringLiteral("settings: %1").arg(oneLine(errors.first())));
    };

    if (action == QLatin1String("get")) {
        const QString& group = words.at(0);
        const QString& name = words.at(1);
        // Existence is checked first, so a stored empty value is told apart from a setting that is
        // not stored.
        const bool exists = module->CheckIfExist(group, name);
        if (int status = failed()) return status;
        if (!exists) {
            if (!haveDefault)
                return adminFail(QStringLiteral("settings: \"%1\" \"%2\" is not set").arg(group, name));
            printRaw(defaultValue);
            return 0;
        }
        // The setting exists here, so defaultValue serves only as the fallback the call requires.
        const QString value = module->GetStringValue(group, name, defaultValue);
        if (int status = failed()) return status;
        printRaw(value);
        return 0;
    }
    if (action == QLatin1String("set")) {
        // Success is known only through the error reporter: no collected error gives status 0.
        module->WriteStringValue(words.at(0), words.at(1), words.at(2));
        return failed();
    }
    // words.value(0) gives an empty group when none was named, which lists every group.
    if (known) return listKnown(*module, words.value(0), failed);
    bool ok = false;
    const QList<SharedIniEntry> entries = module->ListVariables(words.value(0), &ok);
    if (int status = failed()) return status;
    // Each stored entry is printed on one line with group, name and value escaped and separated by
    // tabs.
    for (const SharedIniEntry& e : entries)
        printRaw(escaped(e.VariableGroup) + QLatin1Char('\t') + escaped(e.VariableId) + QLatin1Char('\t') +
                 escaped(e.VariableValue));
    return 0;
}

// Registers "settings" when the program starts.
const AdminCommandRegistration registration({QStringLiteral("settings"),
                                             QStringLiteral("read and write the site-wide shared settings"),
                                             QString::fromLatin1(kUsage), runSettings});

} // namespace
