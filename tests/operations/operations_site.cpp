/*
 * Builds the operations test site on TestSite, creates the program's four modules over it and
 * signs in as ADMIN. Tests get three helpers from it: the module set as an EditorContext, the
 * output of the admin tool's settings listing for this site's folder, and a probe that runs a menu
 * command through a newly filled registry and records the modal window it opens.
 */
#include "operations_site.h"

#include "app/EditorRegistry.h"
#include "app/dmVARDO.h"
#include "operations/OperationsWindows.h"
#include "session/dmAccess.h"
#include "settings/dmMastCfg.h"
#include "settings/dmSharedINI.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

namespace {

// Only the demo flag is set; every other TestSite option keeps its default.
TestSite::Options siteOptions(bool demo)
{
    TestSite::Options options;
    options.demo = demo;
    return options;
}

} // namespace

OperationsSite::OperationsSite() : OperationsSite(true)
{
}

OperationsSite::OperationsSite(bool demo)
    : TestSite(siteOptions(demo)), m_modules(dtmAccess, dtmMastCfg, dtmVARDO, dtmSharedINI)
{
    // This is set after the modules are built, so each test on this site works as the demo
    // administrator.
    dtmVARDO->xsUserName = QStringLiteral("ADMIN");
}

OperationsSite::~OperationsSite() = default;

EditorContext OperationsSite::modules() const
{
    return EditorContext{dtmVARDO, dtmMastCfg, dtmSharedINI, dtmAccess};
}

QString OperationsSite::adminSettingsList(const QString& group)
{
    const QString admin = qEnvironmentVariable("JAILCFG_ADMIN");
    // Without the tool's path, the result is this marker text and not a listing, and the warning
    // names the cause.
    if (admin.isEmpty()) {
        qWarning("JAILCFG_ADMIN is not set");
        return QStringLiteral("(no jailcfg-admin)");
    }
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(admin,
            {QStringLiteral("settings"), QStringLiteral("list"), group, QStringLiteral("--site"), folder()});
    // A run longer than a minute or a non-zero exit gives the merged output prefixed with
    // "(failed) ".
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("(failed) ") + QString::fromUtf8(p.readAll());
    return QString::fromUtf8(p.readAll());
}

OperationsSite::MenuWindow OperationsSite::openFromMenu(const QString& command)
{
    MenuWindow result;
    EditorRegistry registry(modules());
    RegisterOperationsWindows(registry);
    result.registered = registry.contains(command);
    // For a command the registry lacks, the result has opened false and no command is run.
    if (!result.registered) return result;
    // The probe is armed before the command runs. Its callback records class, caption and whether
    // the window has a parent, then closes the window.
    auto probe = onNextModal<QWidget>([&result](QWidget* w) {
        result.className = QString::fromLatin1(w->metaObject()->className());
        result.caption = w->windowTitle();
        result.topLevel = w->parentWidget() == nullptr;
        w->close();
    });
    registry.run(command);
    // reached stays false when the command opened no modal window.
    result.opened = probe->reached;
    return result;
}
