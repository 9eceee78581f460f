#include "mainmenu_fixture.h"

#include "app/dmVARDO.h"
#include "app/fmVardo.h"
#include "foundation/KorvelCfg.h"
#include "platform/MessageService.h"
#include "server/EmbeddedServerInstall.h"
#include "server/Passwords.h"
#include "server/RoutinesCommon.h"
#include "server/SiteAdmin.h"
#include "desktop/Vardo.h"
#include "session/dmAccess.h"
#include "settings/dmMastCfg.h"
#include "settings/dmSharedINI.h"

#include <QSqlQuery>
#include <QUuid>

MainMenuSite::MainMenuSite()
{
    InstallEmbeddedServer();
    Passwords::setMinimumHashCostForTests();
    const SiteAdmin::InitResult site = SiteAdmin::initSite(m_dir.path(), true);
    m_ini = site.files.iniFile;
    SiteSearchEnvironment env;
    env.korvelIniVariable = m_ini;
    KorvelCfg::setDefaultSearchEnvironment(env);
    m_connection = QStringLiteral("mainmenu-site-") + QUuid::createUuid().toString(QUuid::Id128);
    m_db = SiteAdmin::openSite(site.files, m_connection);
}

MainMenuSite::~MainMenuSite()
{
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connection);
    KorvelCfg::setDefaultSearchEnvironment(std::nullopt);
}

void MainMenuSite::addUser(const QString& name, const QString& password, const QString& level)
{
    // The administration grants only the two levels a person can be given; other levels
    // (and none) are set here directly.
    const bool plain = level == QLatin1String("FA") || level == QLatin1String("LA");
    SiteAdmin::addUser(m_db, name, password, plain ? level : QStringLiteral("LA"));
    const QString user = name.toUpper();
    exec(QStringLiteral("UPDATE USERS SET PwdChangeNow = 0 WHERE UserName = ?"), {user});
    if (plain) return;
    const QVariant perNo = scalar(QStringLiteral("SELECT PERNO FROM USERS WHERE UserName = ?"), {user});
    exec(QStringLiteral("DELETE FROM ACCESSv4 WHERE PERNO = ?"), {perNo});
    if (!level.isEmpty())
        exec(QStringLiteral("INSERT INTO ACCESSv4 (SUITE, MODULE, SECTION, LEVEL, PERNO, UNIQUEKEY)"
                            " VALUES ('JAIL', 'VARDO', 'RUN', ?, ?, ?)"),
             {level, perNo, Routines::newUniqueKey()});
}

void MainMenuSite::exec(const QString& sql, const QVariantList& params)
{
    Routines::exec(m_db, sql, params);
}

QVariant MainMenuSite::scalar(const QString& sql, const QVariantList& params)
{
    QSqlQuery q = Routines::exec(m_db, sql, params);
    return q.next() ? q.value(0) : QVariant();
}

QString MainMenuSite::setting(const QString& group, const QString& id)
{
    const QVariant value = scalar(
        QStringLiteral("SELECT VariableValue FROM SharedINI WHERE VariableGroup = ? AND VariableId = ?"), {group, id});
    return value.isValid() ? value.toString() : QString();
}

int MainMenuSite::settingRows(const QString& group, const QString& id)
{
    return scalar(QStringLiteral("SELECT COUNT(*) FROM SharedINI WHERE VariableGroup = ? AND VariableId = ?"),
                  {group, id})
        .toInt();
}

void MainMenuSite::setSetting(const QString& group, const QString& id, const QString& value)
{
    exec(QStringLiteral("DELETE FROM SharedINI WHERE VariableGroup = ? AND VariableId = ?"), {group, id});
    exec(QStringLiteral("INSERT INTO SharedINI (VariableGroup, VariableId, VariableValue, UNIQUEKEY)"
                        " VALUES (?, ?, ?, ?)"),
         {group, id, value, Routines::newUniqueKey()});
}

void MainMenuSite::clearSettings()
{
    exec(QStringLiteral("DELETE FROM SharedINI"));
}

// ---------------------------------------------------------------------------------------

namespace {
struct LoginAnswer
{
    bool pending = false;
    QString user;
    QString password;
};
std::shared_ptr<LoginAnswer> g_login = std::make_shared<LoginAnswer>();
}  // namespace

MainMenuModules::MainMenuModules()
{
    TKvApplication& application = TKvApplication::Instance();
    application.CreateOwned(dtmAccess);
    application.CreateOwned(dtmMastCfg);
    application.CreateOwned(dtmVARDO);
    application.CreateOwned(dtmSharedINI);

    auto counter = m_loginDialogs;
    dtmAccess->SetLoginDialog([counter](const QString&, bool, QString& user, bool& change, QString& password) {
        ++*counter;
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
    TKvApplication::Instance().DestroyComponents();
    dtmAccess = nullptr;
    dtmMastCfg = nullptr;
    dtmVARDO = nullptr;
    dtmSharedINI = nullptr;
}

void MainMenuModules::scriptLogin(const QString& user, const QString& password)
{
    g_login->pending = true;
    g_login->user = user;
    g_login->password = password;
}

std::unique_ptr<TfrmJBCFGMainMenu> MainMenuModules::newWindow(const QStringList& arguments, const QString& sessionKey)
{
    auto window = std::make_unique<TfrmJBCFGMainMenu>();
    window->DoCreate();
    window->SetCommandLineArguments(arguments, sessionKey);
    window->SetTerminateHandler([] {});
    return window;
}

QString MainMenuModules::startingProgramSession(const QString& user, const QString& password)
{
    m_starter = std::make_unique<TdtmAccess>(nullptr);
    bool asked = false;
    m_starter->SetLoginDialog([&](const QString&, bool, QString& u, bool& change, QString& p) {
        if (asked) return false;
        asked = true;
        u = user;
        p = password;
        change = false;
        return true;
    });
    MessageScript script;
    script.setUnexpectedHandler([](const MsgRecord& box) { qWarning("starting program: %s", qPrintable(box.text)); });
    if (m_starter->Login(QStringLiteral("Main"), true) != user) return {};
    m_starter->SetLoginDialog({});
    return m_starter->LoginSessionKey();
}
