#include "operations_site.h"

#include "app/dmVARDO.h"
#include "session/dmAccess.h"
#include "settings/dmMastCfg.h"
#include "settings/dmSharedINI.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

namespace {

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
    if (admin.isEmpty()) {
        qWarning("JAILCFG_ADMIN is not set");
        return QStringLiteral("(no jailcfg-admin)");
    }
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(admin,
            {QStringLiteral("settings"), QStringLiteral("list"), group, QStringLiteral("--site"), folder()});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return QStringLiteral("(failed) ") + QString::fromUtf8(p.readAll());
    return QString::fromUtf8(p.readAll());
}
