#pragma once
// The data modules a window opened from the main menu works on.
//
// The main window hands them to the editor registry (EditorRegistry::setModules), the
// registry passes them to every window factory, and each window keeps the modules it was
// given: a window never looks a data module up through its global (dtmVARDO, dtmMastCfg,
// dtmSharedINI), so the same window works over any site's modules, a test's second site
// included.
//
//   registry.registerEditor(EditorCommand::Facility,
//       [](const EditorContext& modules, QWidget* owner) -> QWidget* {
//           return new TfrmCFGFACILITY(modules, owner);
//       });
//
// A module a window needs and was not given is an error of the window's maker; the
// window says so (vardoModule()) instead of reaching for the global.

class TdtmAccess;
class TdtmMastCfg;
class TdtmSharedINI;
class TdtmVARDO;

struct EditorContext
{
    TdtmVARDO* vardo = nullptr;         // the configuration data module
    TdtmMastCfg* mastCfg = nullptr;     // the master configuration module (state codes, logo)
    TdtmSharedINI* sharedIni = nullptr; // the shared settings table
    TdtmAccess* access = nullptr;       // the access module (the users' personnel numbers)

    // The configuration data module; raises EKvException "The configuration data module
    // has not been created." when none was given.
    TdtmVARDO& vardoModule() const;
    // The shared settings module; raises EKvException "The shared settings module has not
    // been created." when none was given.
    TdtmSharedINI& sharedIniModule() const;

    bool operator==(const EditorContext&) const = default;
};
