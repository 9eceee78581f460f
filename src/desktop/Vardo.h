#pragma once
// The program's start-up: the application object (title, help file, the objects it owns,
// its main window, its exception handling) and the start-up sequence that creates the
// data modules and the main window one splash step at a time.
//
// The modules and the main window belong to higher layers, so the sequence is given its
// steps by the program's entry point:
//
//   TKvApplication::Instance().Initialize();                    // title, help file
//   QList<TVardoStep> steps = {
//       {TVardoStartup::StepAccess, [](TKvApplication& a) { a.CreateForm(dtmAccess); }},
//       {TVardoStartup::StepMasterConfiguration, ...},
//       {TVardoStartup::StepJailConfiguration, ... three modules ...},
//       {TVardoStartup::StepMainMenu, [](TKvApplication& a) { a.CreateForm(frmJBCFGMainMenu); }},
//   };
//   return TVardoStartup(steps).Run();
//
// Failures: an object is created in two phases, construction and its creation handler
// (a public member DoCreate(), when the class has one, called right after construction;
// the constructor must not call it itself). An exception from the creation handler is
// reported through the application's exception handler and start-up goes on with the
// object created. An exception while constructing (for example the site configuration
// file not being found) ends the sequence: it is reported as a start-up failure and the
// program stops.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <concepts>
#include <exception>
#include <functional>
#include <type_traits>

class TfrmSplash;

// The text of an exception for a message: EKvException's message, std::exception's
// what(), or "Unknown exception" for anything else.
QString ExceptionText(const std::exception_ptr& error);

template <class T>
concept KvHasCreationHandler = requires(T& object)
{
    object.DoCreate();
};

class TKvApplication
{
public:
    static TKvApplication& Instance();

    // What the start-up does first: the title "Jail Configuration Module" (also the
    // application's display name), no help file, the main window not on the task bar.
    void Initialize();

    QString Title() const { return m_title; }
    void SetTitle(const QString& title);
    QString HelpFile() const { return m_helpFile; }
    void SetHelpFile(const QString& file) { m_helpFile = file; }

    // The application's form-creation service: constructs T (a data module or window, no
    // owner of Qt's), stores it in ref, takes ownership, runs its creation handler. The
    // first window created becomes the main window.
    template <class T, class... Args> T* CreateForm(T*& ref, Args&&... args)
    {
        return Create(ref, true, std::forward<Args>(args)...);
    }
    // Plain construction with the application as owner: owned, never the main window.
    template <class T, class... Args> T* CreateOwned(T*& ref, Args&&... args)
    {
        return Create(ref, false, std::forward<Args>(args)...);
    }

    QWidget* MainForm() const { return m_mainForm; }
    // The objects the application owns, in creation order (freed ones are skipped).
    QList<QObject*> Components() const;
    // Frees every owned object, the last created first (the main window, then the data
    // modules in reverse order). Run when the program ends.
    void DestroyComponents();

    // Reports an exception that a handler did not catch (a creation handler's): the
    // error-reporting service when installed, else an error box with the text.
    void HandleException(const std::exception_ptr& error);
    // Reports the exception that stops the program at start-up.
    void HandleFatalException(const std::exception_ptr& error);

    using ExceptionHandler = std::function<void(const std::exception_ptr& error, bool fatal)>;
    // Installs the error-reporting service (an empty handler restores the error box).
    void SetExceptionHandler(ExceptionHandler handler) { m_exceptionHandler = std::move(handler); }

    // The text shown, after the exception's own, when start-up fails.
    static QString StartupFailedText();

private:
    TKvApplication() = default;

    template <class T, class... Args> T* Create(T*& ref, bool appCreate, Args&&... args)
    {
        static_assert(std::is_base_of_v<QObject, T>, "the application owns QObjects only");
        T* object = new T(std::forward<Args>(args)...);
        ref = object;
        Adopt(object, appCreate);
        if constexpr (KvHasCreationHandler<T>) {
            try {
                object->DoCreate();
            } catch (...) {
                HandleException(std::current_exception());
            }
        }
        return object;
    }
    void Adopt(QObject* object, bool appCreate);

    QString m_title;
    QString m_helpFile;
    QList<QPointer<QObject>> m_components;
    QPointer<QWidget> m_mainForm;
    ExceptionHandler m_exceptionHandler;
};

// One step of the start-up: its splash caption and what it creates.
struct TVardoStep
{
    QString Caption;
    std::function<void(TKvApplication& application)> Create;
};

class TVardoStartup
{
public:
    // The captions of this program's steps, in their order.
    static QString StepAccess();              // "Access"
    static QString StepMasterConfiguration(); // "Master Configuration"
    static QString StepJailConfiguration();   // "Jail Configuration"
    static QString StepMainMenu();            // "Main Menu"
    // The bar is divided into six steps; the four steps leave it at 66 until the main window
    // frees the splash.
    static constexpr int StepCount = 6;

    explicit TVardoStartup(QList<TVardoStep> steps);

    // Shows the splash (global frmSplash) and runs every step behind it. Returns false when
    // a construction failed: it has been reported, the splash is freed and the remaining
    // steps did not run. On success the splash stays for the main window to free.
    bool Start();
    // Start(), then shows the main window and runs the message loop; returns the exit code
    // (1 when start-up failed). Frees the owned objects before returning.
    int Run();

private:
    QList<TVardoStep> m_steps;
};
