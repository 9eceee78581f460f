// jailcfg: the desktop program.
//
//   jailcfg                                   interactive sign-in
//   JAILCFG_SESSION_KEY=KEY jailcfg USER LEVEL
//                                             started by another program of the family for
//                                             its signed-in user: the user's login name and
//                                             the access level it claims for this module on
//                                             the command line, that program's login session
//                                             key in the environment (the command line is
//                                             visible to every user of the station)
//
// SIGTERM, SIGINT and SIGHUP end the sign-in session and the program as File > Exit does.
// The site configuration file is found through KORVEL_INI or the usual search.
//
// JAILCFG_EXIT_WHEN_SHOWN=1 makes the program end as soon as the main window has been
// shown and its sign-in has run: exit status 0 when a user is signed in with an access
// level, 3 otherwise. The start-up benchmark times whole runs with it.
#include "app/EditorRegistry.h"
#include "app/FacilityPick.h"
#include "app/dmVARDO.h"
#include "app/fmVardo.h"
#include "classification/ClassificationWindows.h"
#include "desktop/DesktopServices.h"
#include "desktop/Vardo.h"
#include "desktop/fmAbout.h"
#include "editors/ClassificationEditors.h"
#include "editors/CodeTableEditors.h"
#include "editors/LinkedGridsDescription.h"
#include "errordialog/ErrorReporter.h"
#include "errorreport/ErrorReport.h"
#include "errorreport/FatalSignalReport.h"
#include "foundation/KvConfigInfo.h"
#include "foundation/KvSQLDatabase.h"
#include "operations/OperationsWindows.h"
#include "platform/MessageService.h"
#include "platform/OsFacts.h"
#include "platform/Version.h"
#include "reports/ReportWindows.h"
#include "server/EmbeddedServerInstall.h"
#include "session/SessionCheck.h"
#include "session/StopSignals.h"
#include "session/dmAccess.h"
#include "settings/dmMastCfg.h"
#include "settings/dmSharedINI.h"
#include "userforms/UserFormWindows.h"
#include "userforms/dmUserDefForms.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <exception>

namespace {

// Every event is dispatched here: an exception that a handler let through is reported
// instead of unwinding through Qt's event loop.
class TJailCfgApplication : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (...) {
            TKvApplication::Instance().HandleException(std::current_exception());
            return false;
        }
    }
};

// The embedded site serves one machine: its database on a network file system, used from
// several machines, can be damaged. Said once at start-up; never stops the program. The
// file is found from the registry's connection string, without a connection of its own.
void WarnIfSiteOnNetwork()
{
    if (!dtmAccess || !dtmAccess->KvConfigInfo) return;
    try {
        TKvSQLDatabase db;
        db.setKvConfigInfo(dtmAccess->KvConfigInfo);
        db.setProgramName(QStringLiteral("CFG"));
        const QString file = db.embeddedDatabaseFile();
        if (file.isEmpty() || file == QLatin1String(":memory:")) return;
        const QString warning = OsFacts::networkDatabaseWarning(file);
        if (!warning.isEmpty()) MessageService::instance().warning(warning);
    } catch (const std::exception&) {
        // The sign-in reports a site that does not connect.
    }
}

// Ends the program once the watched window has been shown: the check is queued, so it
// runs after the window's own show handling (the sign-in) has finished.
class ExitWhenShown : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && !m_queued) {
            m_queued = true;
            QMetaObject::invokeMethod(
                this,
                [watched] {
                    const auto* window = qobject_cast<QWidget*>(watched);
                    const bool signedIn = window && window->isVisible() && dtmVARDO &&
                                          !dtmVARDO->xsAccessLevel.trimmed().isEmpty() &&
                                          dtmVARDO->xsAccessLevel.trimmed() != QLatin1String("XX");
                    QCoreApplication::exit(signedIn ? 0 : 3);
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    bool m_queued = false;
};

} // namespace

int main(int argc, char* argv[])
{
    // Taken out of the environment before anything can start another program with it.
    const QString sessionKey = SessionCheck::TakeSessionKeyFromEnvironment();
    TJailCfgApplication app(argc, argv);
    StopSignals::Install();
    InstallDesktopServices();
    QApplication::setApplicationName(QStringLiteral(JAILCFG_PRODUCT_NAME));
    QApplication::setApplicationVersion(QStringLiteral(JAILCFG_VERSION));

    // Qt has taken its own options out of argv by now.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    InstallEmbeddedServer();
    TKvApplication& application = TKvApplication::Instance();
    application.Initialize();
    // Unhandled and reported errors go to the error dialog from here on; the handed-over
    // session key never appears in a report.
    ErrorReportFacts::AddSecret(sessionKey);
    ErrorReporter::Install();
    // The main window enables the commands whose windows are registered by now.
    RegisterCodeTableEditors(EditorRegistry::instance());
    RegisterLinkedGridsEditors(EditorRegistry::instance());
    EditorRegistry::instance().registerEditor(
        EditorCommand::About,
        [](const EditorContext&, QWidget* owner) -> QWidget* { return new TfrmAbout(owner); });
    RegisterClassificationEditors(EditorRegistry::instance());
    RegisterClassificationWindows(EditorRegistry::instance());
    RegisterReportWindows(EditorRegistry::instance());
    RegisterOperationsWindows(EditorRegistry::instance());
    RegisterUserFormWindows(EditorRegistry::instance());

    const QList<TVardoStep> steps = {
        {TVardoStartup::StepAccess(),
         [](TKvApplication& a) {
             a.CreateForm(dtmAccess);
             // The report a fatal signal leaves names the user signed in. Rendering it reads
             // the system's process list: that waits until the main window is up and the
             // program idle (the report rendered at start serves until then).
             if (dtmAccess)
                 dtmAccess->AddAfterLoginEvent([](TdtmAccess*) {
                     // A zero timer fires once the events waiting have been handled.
                     auto* idle = new QTimer(qApp);
                     idle->setSingleShot(true);
                     idle->setInterval(0);
                     QObject::connect(idle, &QTimer::timeout, idle, [idle] {
                         FatalSignalReport::Prepare();
                         idle->deleteLater();
                     });
                     idle->start();
                 });
             WarnIfSiteOnNetwork();
         }},
        {TVardoStartup::StepMasterConfiguration(), [](TKvApplication& a) { a.CreateForm(dtmMastCfg); }},
        {TVardoStartup::StepJailConfiguration(),
         [](TKvApplication& a) {
             a.CreateForm(dtmVARDO);
             if (dtmVARDO) InstallVardoPickDialogs(*dtmVARDO);
             a.CreateForm(dtmSharedINI);
             a.CreateForm(dtmUserDefForms);
         }},
        {TVardoStartup::StepMainMenu(),
         [arguments, sessionKey](TKvApplication& a) {
             a.CreateForm(frmJBCFGMainMenu);
             frmJBCFGMainMenu->SetCommandLineArguments(arguments, sessionKey);
             if (qEnvironmentVariableIntValue("JAILCFG_EXIT_WHEN_SHOWN") == 1)
                 frmJBCFGMainMenu->installEventFilter(new ExitWhenShown(frmJBCFGMainMenu));
         }},
    };
    return TVardoStartup(steps).Run();
}
