/*
 * Provides the main window's test fixture. The global data modules are created over the site by
 * m_modules. dtmAccess's login dialog is replaced by a callback that counts each call and answers
 * from the file-wide g_login state, which scriptLogin fills. A scripted answer is used once and
 * pending is then cleared, so every later dialog returns false, which is a cancel.
 * startingProgramSession signs in through a second, separate TdtmAccess with its own callback and
 * keeps it in m_starter until the destructor.
 */
#include "mainmenu_fixture.h"

#include "app/dmVARDO.h"
#include "app/fmVardo.h"
#include "desktop/Vardo.h"
#include "platform/MessageService.h"
#include "session/dmAccess.h"
#include "settings/dmMastCfg.h"
#include "settings/dmSharedINI.h"

namespace {
struct LoginAnswer
{
    bool pending = false;
    QString user;
    QString password;
};
std::shared_ptr<LoginAnswer> g_login = std::make_shared<LoginAnswer>();
} // namespace

MainMenuModules::MainMenuModules() : m_modules(dtmAccess, dtmMastCfg, dtmVARDO, dtmSharedINI)
{
    // The callback copies the shared counter instead of capturing this, which keeps the int alive
    // as long as the callback exists.
    auto counter = m_loginDialogs;
    dtmAccess->SetLoginDialog(
        [counter](const QString&, bool, QString& user, bool& change, QString& password) {
            ++*counter;
            // An empty scripted user also cancels, as scriptLogin's contract says.
            if (!g_login->pending || g_login->user.isEmpty()) return false;
            g_login->pending = false;
            user = g_login->user;
            password = g_login->password;
            change = false;
            return true;
        });
}

MainMenuModules::~MainMenuModules()
{
    m_starter.reset();
    // Whatever the tests made through the application goes too, the last made first.
    TKvApplication::Instance().DestroyComponents();
}

void MainMenuModules::scriptLogin(const QString& user, const QString& password)
{
    g_login->pending = true;
    g_login->user = user;
    g_login->password = password;
}

std::unique_ptr<TfrmJBCFGMainMenu> MainMenuModules::newWindow(const QStringList& arguments,
                                                              const QString& sessionKey)
{
    auto window = std::make_unique<TfrmJBCFGMainMenu>();
    window->DoCreate();
    window->SetCommandLineArguments(arguments, sessionKey);
    // The termination handler does nothing, so terminating the window never ends the test's event
    // loop.
    window->SetTerminateHandler([] {});
    return window;
}

QString MainMenuModules::startingProgramSession(const QString& user, const QString& password)
{
    m_starter = std::make_unique<TdtmAccess>(nullptr);
    bool asked = false;
    // asked lets the callback answer only the first prompt and cancel any later one.
    m_starter->SetLoginDialog([&](const QString&, bool, QString& u, bool& change, QString& p) {
        if (asked) return false;
        asked = true;
        u = user;
        p = password;
        change = false;
        return true;
    });
    // While the script lives, any message box raised during the sign-in is logged as a warning
    // with its text.
    MessageScript script;
    script.setUnexpectedHandler(
        [](const MsgRecord& box) { qWarning("starting program: %s", qPrintable(box.text)); });
    // A sign-in that ends with another user, or with none, gives an empty key.
    if (m_starter->Login(QStringLiteral("Main"), true) != user) return {};
    // The callback refers to this call's locals, so it is removed before they go out of scope.
    m_starter->SetLoginDialog({});
    return m_starter->LoginSessionKey();
}
