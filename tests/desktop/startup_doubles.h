/*
 * Builds the start-up sequence's step list out of objects that only write to a shared log. Each
 * double's constructor first calls constructing(), which may throw one of three kinds, and then
 * logs the splash's progress at that moment. Each DoCreate goes through creating(), and each
 * destructor logs a "free" line. All settings and the log are inline globals shared across the
 * test, so a test calls reset() before it arranges a failure.
 */
#pragma once
// Test doubles of the program's data modules and main window for the start-up sequence.
// Each records its construction (with the splash's bar and caption at that moment), its
// creation handler and its destruction in one log, and fails on request.
#include "desktop/Vardo.h"
#include "desktop/fmSplash.h"
#include "platform/KvExceptions.h"

#include <QLabel>
#include <QProgressBar>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <stdexcept>

namespace StartupDoubles {

// Chooses what constructing() throws for the double named in failingConstruct: the library's ini
// exception, a std::runtime_error, or a bare int that derives from no exception class.
enum FailureKind
{
    IniFileError,
    StandardError,
    OtherThrow
};

// One list for all doubles, in call order, with lines such as "create dtmVARDO" or "free
// frmJBCFGMainMenu".
inline QStringList log;
inline QString failingConstruct; // the double whose constructor throws
// Only read when a constructor's name matches failingConstruct.
inline FailureKind failureKind = IniFileError;
inline QString failingCreate; // the double whose creation handler throws
// When set, the main window closes itself once its first show has finished.
inline bool closeMainWindowOnShow = false;
// Set only after the main window's construction check has passed, so it stays null when that
// constructor throws.
inline QWidget* mainWindow = nullptr;

// Leaves the module pointers declared below untouched.
inline void reset()
{
    log.clear();
    failingConstruct.clear();
    failingCreate.clear();
    failureKind = IniFileError;
    closeMainWindowOnShow = false;
    mainWindow = nullptr;
}

// Gives "without splash" while frmSplash is null; otherwise the primary bar's value and caption,
// so the log shows how far the splash had got when each double was built.
inline QString splashState()
{
    if (!frmSplash) return QStringLiteral("without splash");
    return QStringLiteral("at %1 %2")
        .arg(frmSplash->pbarPrimary->value())
        .arg(frmSplash->lblPrimaryCaption->text());
}

inline void constructing(const QString& name)
{
    // The throw comes before the log line, so a failing constructor leaves no "construct" entry.
    if (name == failingConstruct) {
        switch (failureKind) {
        case IniFileError:
            throw EIniFileException(QStringLiteral("Unable to locate the Korvel.ini file."));
        case StandardError:
            throw std::runtime_error("bad allocation of the form store");
        case OtherThrow:
            throw 42;
        }
    }
    log << QStringLiteral("construct ") + name + ' ' + splashState();
}

inline void creating(const QString& name)
{
    // Logs before it throws, so a failing creation handler still shows its "create" line.
    log << QStringLiteral("create ") + name;
    if (name == failingCreate) throw EDatabaseError(QStringLiteral("Unable to connect to the CFG database."));
}

class ModuleDouble : public QObject
{
public:
    explicit ModuleDouble(const QString& name) : m_name(name) { constructing(name); }
    ~ModuleDouble() override { log << QStringLiteral("free ") + m_name; }
    void DoCreate() { creating(m_name); }

private:
    QString m_name;
};

class MainWindowDouble : public QWidget
{
public:
    MainWindowDouble()
    {
        constructing(QStringLiteral("frmJBCFGMainMenu"));
        mainWindow = this;
    }
    ~MainWindowDouble() override { log << QStringLiteral("free frmJBCFGMainMenu"); }
    void DoCreate() { creating(QStringLiteral("frmJBCFGMainMenu")); }

protected:
    void showEvent(QShowEvent*) override
    {
        // Later show events, such as after a hide and show, neither free the splash again nor log
        // again.
        if (m_shown) return;
        m_shown = true;
        FreeSplash();
        log << QStringLiteral("main window shown, splash freed");
        // The zero-delay timer closes the window from the event loop, after this handler has
        // returned.
        if (closeMainWindowOnShow) QTimer::singleShot(0, this, &QWidget::close);
    }

private:
    bool m_shown = false;
};

inline ModuleDouble* dtmAccess = nullptr;
inline ModuleDouble* dtmMastCfg = nullptr;
inline ModuleDouble* dtmVARDO = nullptr;
inline ModuleDouble* dtmUserDefForms = nullptr;
inline ModuleDouble* dtmSharedINI = nullptr;
inline MainWindowDouble* frmJBCFGMainMenu = nullptr;

// The program's steps, with the doubles in place of the real modules.
inline QList<TVardoStep> programSteps()
{
    // The third step builds three modules in a row, so a failure in dtmUserDefForms leaves
    // dtmVARDO already built.
    return {
        {TVardoStartup::StepAccess(),
         [](TKvApplication& a) { a.CreateForm(dtmAccess, QStringLiteral("dtmAccess")); }},
        {TVardoStartup::StepMasterConfiguration(),
         [](TKvApplication& a) { a.CreateForm(dtmMastCfg, QStringLiteral("dtmMastCfg")); }},
        {TVardoStartup::StepJailConfiguration(),
         [](TKvApplication& a) {
             a.CreateForm(dtmVARDO, QStringLiteral("dtmVARDO"));
             a.CreateForm(dtmUserDefForms, QStringLiteral("dtmUserDefForms"));
             a.CreateForm(dtmSharedINI, QStringLiteral("dtmSharedINI"));
         }},
        {TVardoStartup::StepMainMenu(), [](TKvApplication& a) { a.CreateForm(frmJBCFGMainMenu); }},
    };
}

} // namespace StartupDoubles
