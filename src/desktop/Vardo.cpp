#include "desktop/Vardo.h"

#include "platform/KvExceptions.h"
#include "platform/MessageService.h"
#include "session/StopSignals.h"
#include "desktop/fmSplash.h"

#include <QApplication>
#include <QProgressBar>
#include <QTextStream>

QString ExceptionText(const std::exception_ptr& error)
{
    if (!error) return QString();
    try {
        std::rethrow_exception(error);
    } catch (const EKvException& e) {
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
    static TKvApplication application;
    return application;
}

void TKvApplication::Initialize()
{
    TOrvStartupForm::SetMainFormOnTaskBar(false);
    SetTitle(QStringLiteral("Jail Configuration Module"));
    FHelpFile.clear();
}

void TKvApplication::SetTitle(const QString& title)
{
    FTitle = title;
    // Not the toolkit's display name: the window manager would show every window's
    // caption followed by it.
    MessageService::setApplicationTitle(title);
}

void TKvApplication::Adopt(QObject* object, bool appCreate)
{
    FComponents.append(object);
    if (appCreate && !FMainForm && object->isWidgetType()) {
        FMainForm = static_cast<QWidget*>(object);
        TOrvThemeSupport::SetApplicationMainForm(FMainForm);
    }
}

QList<QObject*> TKvApplication::Components() const
{
    QList<QObject*> result;
    for (const QPointer<QObject>& component : FComponents)
        if (component) result.append(component.data());
    return result;
}

void TKvApplication::DestroyComponents()
{
    while (!FComponents.isEmpty()) {
        QPointer<QObject> component = FComponents.takeLast();
        delete component.data();
    }
    FMainForm = nullptr;
    TOrvThemeSupport::SetApplicationMainForm(nullptr);
}

QString TKvApplication::StartupFailedText()
{
    return QStringLiteral("The program cannot start and will now close.");
}

void TKvApplication::HandleException(const std::exception_ptr& error)
{
    if (FExceptionHandler) {
        FExceptionHandler(error, false);
        return;
    }
    MessageService::instance().error(ExceptionText(error));
}

void TKvApplication::HandleFatalException(const std::exception_ptr& error)
{
    const QString text = ExceptionText(error);
    QTextStream(stderr) << (FTitle.isEmpty() ? QCoreApplication::applicationName() : FTitle) << ": "
                        << text << '\n';
    if (FExceptionHandler) {
        FExceptionHandler(error, true);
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

TVardoStartup::TVardoStartup(QList<TVardoStep> steps) : FSteps(std::move(steps)) {}

bool TVardoStartup::Start()
{
    TKvApplication& application = TKvApplication::Instance();
    FreeSplash();
    frmSplash = new TfrmSplash(nullptr);
    frmSplash->setCursor(Qt::WaitCursor);
    frmSplash->pbarPrimary->setVisible(true);
    frmSplash->show();
    frmSplash->repaint();

    for (const TVardoStep& step : FSteps) {
        if (frmSplash) frmSplash->PrimaryStepIt(StepCount, step.Caption);
        try {
            if (step.Create) step.Create(application);
        } catch (...) {
            // Constructing a module failed (its creation handler's own failures are
            // reported inside CreateForm and do not come here): the program cannot go on.
            FreeSplash();
            application.HandleFatalException(std::current_exception());
            return false;
        }
    }
    return true;
}

int TVardoStartup::Run()
{
    TKvApplication& application = TKvApplication::Instance();
    if (!Start()) {
        application.DestroyComponents();
        return 1;
    }
    int result = 0;
    if (QWidget* mainForm = application.MainForm()) {
        mainForm->show();
        // A stop signal that arrived while the main window was signing the user in has
        // ended the session already: the program ends without running its loop.
        if (!StopSignals::Requested()) result = QApplication::exec();
    }
    FreeSplash();
    application.DestroyComponents();
    return result;
}
