// jailcfg-admin key: unique row keys.
#include "AdminCommand.h"

#include "foundation/KvUniqueID.h"

namespace {

const char* const kUsage =
    "Usage: jailcfg-admin key [--guid GUID]\n"
    "\n"
    "Prints a unique key: the 22-character UNIQUEKEY text that every row of the site's\n"
    "tables carries, made from a new GUID exactly as the program makes them.\n"
    "\n"
    "  --guid GUID   print the key of the given GUID instead, written\n"
    "                {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX} (braces optional, any letter\n"
    "                case); the same GUID always gives the same key.\n"
    "\n"
    "Exit status: 0 when a key was printed; 2 for a malformed GUID or an unknown\n"
    "argument (one line on standard error).\n";

// With no arguments, prints a fresh key; with --guid, prints the key derived from that GUID. When
// --guid is given more than once, the last one wins.
int runKey(const QStringList& args)
{
    QString guid;
    bool haveGuid = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (a == QLatin1String("--guid")) {
            if (i + 1 >= args.size()) return adminFail(QStringLiteral("key: --guid needs a GUID"), 2);
            guid = args.at(++i);
            haveGuid = true;
        } else if (a.startsWith(QLatin1String("--guid="))) {
            guid = a.mid(7);
            haveGuid = true;
        } else {
            return adminFail(
                QStringLiteral("key: unknown argument \"%1\"; \"jailcfg-admin key --help\" describes the "
                               "command")
                    .arg(a),
                2);
        }
    }
    if (!haveGuid) {
        adminOut(CreateUniqueKey());
        return 0;
    }
    // The text is validated before conversion; the echoed input is cut to 80 characters so that a
    // long argument still gives a short line.
    if (!IsGuidText(guid))
        return adminFail(QStringLiteral("key: \"%1\" is not a GUID; write it as "
                                        "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX} with hexadecimal digits")
                             .arg(guid.left(80)),
                         2);
    adminOut(UniqueKeyFromGuidText(guid));
    return 0;
}

// Registers "key" when the program starts.
const AdminCommandRegistration registration(AdminCommand{
    QStringLiteral("key"), QStringLiteral("print a new unique key, or the key of a given GUID"),
    QString::fromLatin1(kUsage), runKey});

} // namespace
