#pragma once
// Fixtures of the main window's tests.
//
// MainMenuSite: a temporary embedded demo site (schema, registry, demo data with the agency
// logo) found through the site search while it lives (TestSite: sign-in users and the
// shared settings table as a test needs them).
//
// MainMenuModules: the program's global modules (dtmAccess, dtmMastCfg, dtmVARDO,
// dtmSharedINI) created over that site as the start-up creates them (DataModules), freed
// in reverse.
//
// A window made by newWindow() records its termination instead of ending the test's
// event loop.
#include "DataModules.h"
#include "TestSite.h"

#include <QString>
#include <QStringList>
#include <memory>

class TdtmAccess;
class TdtmMastCfg;
class TdtmSharedINI;
class TdtmVARDO;
class TfrmJBCFGMainMenu;

// The demo site (TestSite with demonstration data), found through the site search.
class MainMenuSite : public TestSite
{
public:
    MainMenuSite() : TestSite({.demo = true}) {}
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
    std::unique_ptr<TfrmJBCFGMainMenu> newWindow(const QStringList& arguments = {},
                                                 const QString& sessionKey = {});

    // Signs a user in as the program that starts this one would, and returns that
    // program's login session key (the starting program's session stays open while
    // this object lives).
    QString startingProgramSession(const QString& user, const QString& password);

private:
    DataModules<TdtmAccess, TdtmMastCfg, TdtmVARDO, TdtmSharedINI> m_modules;
    std::shared_ptr<int> m_loginDialogs = std::make_shared<int>(0);
    std::unique_ptr<TdtmAccess> m_starter;
};
