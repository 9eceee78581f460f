/*
 * Implements the application singleton and the start-up sequence. The application keeps its owned
 * objects as guarded pointers in creation order and takes the first window made by CreateForm as
 * its main window. It sends exceptions to an installed handler or, when none is installed, to an
 * error box. Start shows the splash and runs each step's creation function, stopping at the first
 * exception that escapes a step. Run then shows the main window, enters the event loop unless a
 * stop was requested, and frees every owned object in reverse order.
 */
#include "desktop/Vardo.h"

#include "desktop/fmSplash.h"
#include "platform/KvExceptions.h"
#include "platform/MessageService.h"
#include "session/StopSignals.h"

#include <QApplication>
#include <QProgressBar>
#include <QTextStream>

QString ExceptionText(const std::exception_ptr& error)
{
    if (!error) return QString();
    try {
        // The exception is rethrown so that the catch clauses below can pick its text by type.
        std::rethrow_exception(error);
    } catch (const EKvException& e) {
        // EKvException is tried first, so its message is used even where a later clause would also
        // match.
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("Unknown exception");
    }
}

// ---------------------------------------------------------------------------------------

TKvApplication& TKvApplication::Instance()
{
    // A function-local static is created on the first call and reused afterwards.
    static TKvApplication application;
    return application;
}

void TKvApplication::Initialize()
{
    TOrvStartupForm::SetMainFormOnTaskBar(false);
    SetTitle(QStringLiteral("Jail Configuration Module"));
    m_helpFile.clear();
}

void TKvApplication::SetTitle(const QString& title)
{
    m_title = title;
    // Not the toolkit's display name: the window manager would show every window's
    // caption followed by it.
    MessageService::setApplicationTitle(title);
}

void TKvApplication::Adopt(QObject* object, bool appCreate)
{
    m_components.append(object);
    // Only the first widget created through CreateForm becomes the main window; later windows and
    // CreateOwned objects are only owned.
    if (appCreate && !m_mainForm && object->isWidgetType()) {
        m_mainForm = static_cast<QWidget*>(object);
        TOrvThemeSupport::SetApplicationMainForm(m_mainForm);
    }
}

QList<QObject*> TKvApplication::Components() const
{
    QList<QObject*> result;
    for (const QPointer<QObject>& component : m_components)
        if (component) result.append(component.data());
    return result;
}

void TKvApplication::DestroyComponents()
{
    // takeLast frees the objects in reverse creation order. An object already freed elsewhere is a
    // null QPointer, and deleting null does nothing.
    while (!m_components.isEmpty()) {
        QPointer<QObject> component = m_components.takeLast();
        delete component.data();
    }
    m_mainForm = nullptr;
    TOrvThemeSupport::SetApplicationMainForm(nullptr);
}

QString TKvApplication::StartupFailedText()
{
    return QStringLiteral("The program cannot start and will now close.");
}

void TKvApplication::HandleException(const std::exception_ptr& error)
{
    if (m_exceptionHandler) {
        m_exceptionHandler(error, false);
        return;
    }
    MessageService::instance().error(ExceptionText(error));
}

void TKvApplication::HandleFatalException(const std::exception_ptr& error)
{
    const QString text = ExceptionText(error);
    // The text always goes to stderr before any handler runs, so a start-up failure is recorded
    // even if the handler shows nothing. When the title is empty, the application name is used.
    QTextStream(stderr) << (m_title.isEmpty() ? QCoreApplication::applicationName() : m_title) << ": " << text
                        << '\n';
    if (m_exceptionHandler) {
        m_exceptionHandler(error, true);
        return;
    }
    MessageService::instance().error(text + QStringLiteral("\n\n") + StartupFailedText());
}

// ---------------------------------------------------------------------------------------

QString TVardoStartup::StepAccess()
{
    return QStringLiteral("Access");
}

QString TVardoStartup::StepMasterConfiguration()
{
    return QStringLiteral("Master Configuration");
}

QString TVardoStartup::StepJailConfiguration()
{
    return QStringLiteral("Jail Configuration");
}

QString TVardoStartup::StepMainMenu()
{
    return QStringLiteral("Main Menu");
}

TVardoStartup::TVardoStartup(QList<TVardoStep> steps) : m_steps(std::move(steps))
{
}

bool TVardoStartup::Start()
{
    TKvApplication& application = TKvApplication::Instance();
    FreeSplash();
    frmSplash = new TfrmSplash(nullptr);
    frmSplash->setCursor(Qt::WaitCursor);
    frmSplash->pbarPrimary->setVisible(true);
    frmSplash->show();
    frmSplash->repaint();

    for (const TVardoStep& step : m_steps) {
        // Each step advances the bar by one of StepCount parts. The null check allows for a step
        // whose objects have already freed the splash.
        if (frmSplash) frmSplash->PrimaryStepIt(StepCount, step.Caption);
        try {
            if (step.Create) step.Create(application);
        } catch (...) {
            // Constructing a module failed (its creation handler's own failures are
            // reported inside CreateForm and do not come here): the program cannot go on.
            FreeSplash();
            // The splash is freed before the report so that the error message is not hidden behind
            // it.
            application.HandleFatalException(std::current_exception());
            return false;
        }
    }
    return true;
}

int TVardoStartup::Run()
{
    TKvApplication& application = TKvApplication::Instance();
    // A failed start frees whatever the earlier steps created and ends with exit code 1.
    if (!Start()) {
        application.DestroyComponents();
        return 1;
    }
    int result = 0;
    // Without a main window, no loop runs and the exit code stays 0.
    if (QWidget* mainForm = application.MainForm()) {
        mainForm->show();
        // A stop signal that arrived while the main window was signing the user in has
        // ended the session already: the program ends without running its loop.
        if (!StopSignals::Requested()) result = QApplication::exec();
    }
    // Frees the splash in case the main window did not.
    FreeSplash();
    application.DestroyComponents();
    return result;
}
