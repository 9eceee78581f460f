#pragma once
// Commands of jailcfg-admin. Each command lives in its own source file and registers
// itself with a static AdminCommandRegistration object.
#include <QStringList>
#include <functional>

struct AdminCommand
{
    QString name;    // first word on the command line ("check", "key", "settings", ...)
    QString summary; // one line for the overview
    QString usage;   // full help text, shown by "jailcfg-admin NAME --help"
    // Receives the arguments after the command name; returns the exit status.
    std::function<int(const QStringList& args)> run;
};

struct AdminCommandRegistration
{
    explicit AdminCommandRegistration(AdminCommand command);
};

const QList<AdminCommand>& adminCommands();

// Output helpers: every error is one clear line on standard error.
void adminOut(const QString& text);
int adminFail(const QString& message, int status = 1);
// For output that must not be lost (one-time passwords): writes and flushes standard
// output and raises EKvException when that fails (a full disk, a closed pipe).
void adminOutChecked(const QString& text);
