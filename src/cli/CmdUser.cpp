// jailcfg-admin user ...: the sign-in users of an embedded site.
#include "AdminCommand.h"

#include "platform/KvExceptions.h"
#include "server/EmbeddedServerInstall.h"
#include "server/SiteAdmin.h"

#include <QSqlDatabase>
#include <QTextStream>
#include <cstdio>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace {

// One line of standard input; on a terminal without echo. Never from the command line.
QString readSecretLine(const QString& prompt)
{
    // Whether standard input is a terminal decides three things: the prompt, echo suppression, and
    // the repeated entry in readNewPassword.
    const bool tty = isatty(STDIN_FILENO);
    termios saved{};
    if (tty) {
        QTextStream(stderr) << prompt << Qt::flush;
        // Only the ECHO flag is cleared. TCSAFLUSH also discards input typed before the prompt.
        tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::string line;
    // getline fails at end of input with nothing read, for example on an empty pipe.
    const bool ok = static_cast<bool>(std::getline(std::cin, line));
    if (tty) {
        // The saved settings are restored before the throw below, so the terminal gets its echo
        // back even when no password arrives.
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        // The user's Enter was not echoed, so a newline is written to keep the next output on its
        // own line.
        QTextStream(stderr) << "\n";
    }
    if (!ok) throw EKvException(QStringLiteral("No password was given."));
    // Drops the carriage return that CRLF-terminated piped input leaves at the end of the line.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const QString password = QString::fromStdString(line);
    // Overwrites the std::string's characters once they are copied into the returned QString.
    std::fill(line.begin(), line.end(), '\0');
    return password;
}

QString readNewPassword(const QString& user)
{
    const QString first = readSecretLine(QStringLiteral("New password for %1: ").arg(user));
    // The password is asked again only on a terminal; piped input gives exactly one line. A
    // mismatch throws before any SiteAdmin call, so nothing is written.
    if (isatty(STDIN_FILENO) && readSecretLine(QStringLiteral("Repeat the password: ")) != first)
        throw EKvException(QStringLiteral("The passwords do not match; nothing was changed."));
    return first;
}

// Options may appear anywhere among the words. The value lambda consumes the next argument, or
// returns an empty string when the option is last. For example, "user list --site" leaves site
// empty.
int userCommand(const QStringList& argsIn)
{
    QStringList args = argsIn;
    QString site, windowsUser, level = QStringLiteral("LA");
    QStringList words;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        auto value = [&]() -> QString { return i + 1 < args.size() ? args.at(++i) : QString(); };
        if (a == QLatin1String("--site"))
            site = value();
        else if (a == QLatin1String("--windows-user"))
            windowsUser = value();
        else if (a == QLatin1String("--level"))
            level = value();
        else if (a.startsWith(QLatin1String("--")))
            return adminFail(QStringLiteral("unknown option %1").arg(a), 2);
        else
            words << a;
    }
    if (words.isEmpty()) return adminFail(QStringLiteral("user needs a sub-command; see --help"), 2);
    const QString sub = words.takeFirst();
    // Every sub-command except list needs exactly one name. "user add A B" fails here with status
    // 2.
    const bool needsName = sub != QLatin1String("list");
    if (needsName && words.size() != 1)
        return adminFail(QStringLiteral("user %1 needs one user name").arg(sub), 2);
    if (!needsName && !words.isEmpty()) return adminFail(QStringLiteral("user list takes no name"), 2);
    // The name count is checked before the sub-command is known. So "user foo" reports that it
    // needs a user name, and "user foo X" reports an unknown sub-command.
    if (sub != QLatin1String("add") && sub != QLatin1String("passwd") && sub != QLatin1String("unlock") &&
        sub != QLatin1String("list"))
        return adminFail(QStringLiteral("unknown sub-command user %1").arg(sub), 2);

    InstallEmbeddedServer();
    // A fixed connection name, so the connection can be removed by name at the end.
    const QString connection = QStringLiteral("jailcfg-admin-user");
    int status = 0;
    try {
        const SiteAdmin::SiteFiles files = SiteAdmin::findSite(site);
        QSqlDatabase db = SiteAdmin::openSite(files, connection);
        // The inner try lets db.close run after a failed command. The outer one covers findSite
        // and openSite.
        try {
            if (sub == QLatin1String("list")) {
                // Negative field widths left-align and pad each column, matching the rows printed
                // below.
                adminOut(QStringLiteral("%1 %2 %3 %4")
                             .arg(QStringLiteral("USER"), -15)
                             .arg(QStringLiteral("LEVEL"), -5)
                             .arg(QStringLiteral("WINDOWS USER"), -20)
                             .arg(QStringLiteral("STATE")));
                for (const SiteAdmin::UserRow& r : SiteAdmin::listUsers(db)) {
                    QStringList state;
                    if (r.locked) state << QStringLiteral("locked");
                    if (r.disabled) state << QStringLiteral("disabled");
                    if (r.changeNow) state << QStringLiteral("must change password");
                    // The failed sign-in count is shown only for users that are not locked.
                    if (r.failedLogins > 0 && !r.locked)
                        state << QStringLiteral("%1 failed sign-ins").arg(r.failedLogins);
                    adminOut(QStringLiteral("%1 %2 %3 %4")
                                 .arg(r.userName, -15)
                                 .arg(r.level, -5)
                                 .arg(r.windowsUserName, -20)
                                 .arg(state.join(QStringLiteral(", "))));
                }
            } else {
                // The name is checked before any password is read, so a bad name fails without a
                // prompt. The checked form is what gets stored and printed.
                const QString user = SiteAdmin::checkedUserName(words.first());
                if (sub == QLatin1String("add")) {
                    SiteAdmin::addUser(db, user, readNewPassword(user), level, windowsUser);
                    // The level is passed to addUser as typed, but printed in upper case.
                    adminOut(QStringLiteral(
                                 "Added %1 with level %2; the password must be changed at the first sign-in.")
                                 .arg(user, level.toUpper()));
                } else if (sub == QLatin1String("passwd")) {
                    SiteAdmin::setPassword(db, user, readNewPassword(user));
                    adminOut(
                        QStringLiteral("Set a new password for %1; it must be changed at the next sign-in.")
                            .arg(user));
                } else {
                    // Only unlock is left here, since the earlier check rejects every other
                    // sub-command.
                    SiteAdmin::unlockUser(db, user);
                    adminOut(QStringLiteral("Unlocked %1.").arg(user));
                }
            }
        } catch (const EKvException& e) {
            status = adminFail(e.message());
        }
        db.close();
    } catch (const EKvException& e) {
        status = adminFail(e.message());
    }
    // db was declared inside the try and is already destroyed here. The connection is therefore no
    // longer in use when it is removed on every path.
    QSqlDatabase::removeDatabase(connection);
    return status;
}

// Registered at static initialisation, like the site commands.
const AdminCommandRegistration userRegistration({
    QStringLiteral("user"),
    QStringLiteral("add users, set passwords, unlock and list users"),
    QStringLiteral("Usage: jailcfg-admin user add NAME [--level FA|LA] [--windows-user W] [--site DIR]\n"
                   "       jailcfg-admin user passwd NAME [--site DIR]\n"
                   "       jailcfg-admin user unlock NAME [--site DIR]\n"
                   "       jailcfg-admin user list [--site DIR]\n\n"
                   "Looks after the sign-in users of an embedded site. The password of add and passwd\n"
                   "is read from the terminal without echo (asked twice), or as one line from\n"
                   "standard input when that is not a terminal; never from the command line. It must\n"
                   "satisfy the site's password rules and be changed at the next sign-in. User names\n"
                   "are stored in upper case and may have at most 15 characters (what the sign-in\n"
                   "accepts). --level grants full (FA) or limited (LA, the default) access to this\n"
                   "program. unlock clears a lock-out after too many wrong passwords. Without --site,\n"
                   "the site is found as the program finds it (KORVEL_INI first)."),
    userCommand,
});

} // namespace
