// jailcfg-admin: site administration from the command line.
#include "AdminCommand.h"

#include "platform/KvExceptions.h"
#include "platform/Version.h"

#include <QGuiApplication>
#include <QTextStream>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {
QList<AdminCommand>& registry()
{
    static QList<AdminCommand> commands;
    return commands;
}

QString overview()
{
    QString text = QStringLiteral("Usage: jailcfg-admin COMMAND [ARGUMENTS]\n\n"
                                  "Administers a jailcfg site from the command line.\n\nCommands:\n");
    QList<AdminCommand> sorted = registry();
    std::sort(sorted.begin(), sorted.end(),
              [](const AdminCommand& a, const AdminCommand& b) { return a.name < b.name; });
    for (const AdminCommand& c : sorted)
        text += QStringLiteral("  %1  %2\n").arg(c.name, -10).arg(c.summary);
    text += QStringLiteral("\n\"jailcfg-admin COMMAND --help\" describes one command.\n");
    return text;
}
} // namespace

AdminCommandRegistration::AdminCommandRegistration(AdminCommand command)
{
    registry().append(std::move(command));
}

const QList<AdminCommand>& adminCommands()
{
    return registry();
}

void adminOut(const QString& text)
{
    QTextStream(stdout) << text << (text.endsWith(QLatin1Char('\n')) ? "" : "\n");
}

void adminOutChecked(const QString& text)
{
    const QByteArray bytes =
        (text.endsWith(QLatin1Char('\n')) ? text : text + QLatin1Char('\n')).toLocal8Bit();
    errno = 0;
    if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) != size_t(bytes.size()) ||
        std::fflush(stdout) != 0 || std::ferror(stdout)) {
        const QString reason =
            errno ? QString::fromLocal8Bit(std::strerror(errno)) : QStringLiteral("write error");
        std::clearerr(stdout);
        throw EKvException(QStringLiteral("Cannot write to standard output: %1").arg(reason));
    }
}

int adminFail(const QString& message, int status)
{
    // One line, whatever the message carries (a driver's error may span several).
    QString line = message.trimmed();
    line.replace(QLatin1String("\r\n"), QLatin1String(" "));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    QTextStream(stderr) << "jailcfg-admin: " << line << "\n";
    return status;
}

namespace {
// Qt's own debug and warning chatter (font and runtime-folder notices of the off-screen
// platform) would be mistaken for the command's output: only real errors get through.
void quietMessages(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg) QTextStream(stderr) << message << "\n";
}
} // namespace

int main(int argc, char* argv[])
{
    if (!qEnvironmentVariableIsSet("JAILCFG_DEBUG")) qInstallMessageHandler(quietMessages);
    // A GUI application (on the off-screen platform: the tool never shows a window) so that
    // text can be drawn, for instance the initials on the demo site's agency logo.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("jailcfg-admin"));
    QCoreApplication::setApplicationVersion(QStringLiteral(JAILCFG_VERSION));
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        QTextStream(stderr) << overview();
        return 2;
    }
    const QString name = args.takeFirst();
    if (name == QLatin1String("--help") || name == QLatin1String("-h") || name == QLatin1String("help")) {
        adminOut(overview());
        return 0;
    }
    if (name == QLatin1String("--version")) {
        adminOut(QStringLiteral("jailcfg-admin " JAILCFG_VERSION));
        return 0;
    }
    for (const AdminCommand& c : registry()) {
        if (c.name != name) continue;
        if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"))) {
            adminOut(c.usage);
            return 0;
        }
        try {
            return c.run(args);
        } catch (const std::exception& e) {
            return adminFail(QString::fromUtf8(e.what()));
        }
    }
    return adminFail(
        QStringLiteral("unknown command \"%1\"; \"jailcfg-admin --help\" lists the commands").arg(name), 2);
}
