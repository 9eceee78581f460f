#pragma once
// Fixtures of the main window's tests.
//
// MainMenuSite: a temporary embedded demo site (schema, registry, demo data with the agency
// logo) found through the site search while it lives, with sign-in users added as a test
// needs them and direct access to the shared settings table.
//
// MainMenuModules: the program's global modules (dtmAccess, dtmMastCfg, dtmVARDO,
// dtmSharedINI) created over that site as the start-up creates them, freed in reverse.
//
// A window made by newWindow() records its termination instead of ending the test's
// event loop.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <memory>

class TdtmAccess;
class TfrmJBCFGMainMenu;

class MainMenuSite
{
public:
    MainMenuSite();
    ~MainMenuSite();
    MainMenuSite(const MainMenuSite&) = delete;
    MainMenuSite& operator=(const MainMenuSite&) = delete;

    QString iniFile() const { return m_ini; }

    // A user who must not change the password at sign-in, granted level for running this
    // program (any text; empty: no grant at all).
    void addUser(const QString& name, const QString& password, const QString& level);

    void exec(const QString& sql, const QVariantList& params = {});
    QVariant scalar(const QString& sql, const QVariantList& params = {});

    // The stored value of a setting; a null string when there is no row.
    QString setting(const QString& group, const QString& id);
    int settingRows(const QString& group, const QString& id);
    void setSetting(const QString& group, const QString& id, const QString& value);
    void clearSettings();

private:
    QTemporaryDir m_dir;
    QString m_ini;
    QString m_connection;
    QSqlDatabase m_db;
};

class MainMenuModules
{
public:
    MainMenuModules();
    ~MainMenuModules();
    MainMenuModules(const MainMenuModules&) = delete;
    MainMenuModules& operator=(const MainMenuModules&) = delete;

    // The next interactive sign-ins answer with this user and password (empty user:
    // the dialog is cancelled).
    void scriptLogin(const QString& user, const QString& password);
    int loginDialogsShown() const { return *m_loginDialogs; }

    // A main window as the start-up creates it (constructed, creation handler run), with
    // the given command line; its termination is only recorded.
    std::unique_ptr<TfrmJBCFGMainMenu> newWindow(const QStringList& arguments = {}, const QString& sessionKey = {});

    // Signs a user in as the program that starts this one would, and returns that
    // program's login session key (the starting program's session stays open while
    // this object lives).
    QString startingProgramSession(const QString& user, const QString& password);

private:
    std::shared_ptr<int> m_loginDialogs = std::make_shared<int>(0);
    std::unique_ptr<TdtmAccess> m_starter;
};
