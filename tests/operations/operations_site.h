#pragma once
// The demo site for the operations windows' tests (TestSite with demonstration data),
// found through the site search, with the program's modules made over it as the start-up
// makes them (DataModules) and the demo administrator as the signed-in user.
#include "DataModules.h"
#include "ModalHelper.h"
#include "TestSite.h"
#include "app/EditorContext.h"

#include <QString>

class TdtmAccess;
class TdtmMastCfg;
class TdtmSharedINI;
class TdtmVARDO;

class OperationsSite : public TestSite
{
public:
    OperationsSite();
    // demo false: a fresh site, the schema and its built-in rows alone.
    explicit OperationsSite(bool demo);
    ~OperationsSite() override;

    // The modules, as the main window hands them to the windows it opens.
    EditorContext modules() const;
    // What `jailcfg-admin settings list GROUP --site <this site>` prints (stdout and
    // stderr); the test fails when the command cannot run.
    QString adminSettingsList(const QString& group);

    // The window a main-menu command opens through a registry holding the operations
    // windows, as the main window runs it (closed again at once).
    struct MenuWindow
    {
        bool registered = false; // the registry has the command
        bool opened = false;     // a window opened modally
        QString className;
        QString caption;
        bool topLevel = false; // the application's window, not owned by another
    };
    MenuWindow openFromMenu(const QString& command);

private:
    DataModules<TdtmAccess, TdtmMastCfg, TdtmVARDO, TdtmSharedINI> m_modules;
};
