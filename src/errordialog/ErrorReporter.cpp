/*
 * Turns an error into a shown and maybe sent report: Report and ReportHandled show errors of
 * ignored classes as plain messages and hand the rest to report, which runs showReport and falls
 * back to a plain message if that throws. showReport takes facts about the active window, runs
 * TfrmErrorReport, and passes what the user chose to deliver, which packs an archive and sends it
 * on a worker thread. One ReporterState is shared by all of these, by the freeze callback and by
 * the test hooks. Install wires the handlers, then starts the watchdog, then offers reports an
 * earlier run left.
 */
#include "ErrorReporter.h"

#include "desktop/Vardo.h"
#include "errorreport/ErrorReport.h"
#include "errorreport/ErrorReportSender.h"
#include "errorreport/FatalSignalReport.h"
#include "errorreport/KorvelEurekaProcs7.h"
#include "fmErrorReport.h"
#include "platform/KvExceptions.h"
#include "platform/MessageService.h"
#include "session/dmAccess.h"

#include <QApplication>
#include <QBuffer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProgressDialog>
#include <QScreen>
#include <QSet>
#include <QWidget>
#include <thread>

namespace {

// One state for the whole process, shared by every report, by the freeze callback and by the test
// hooks.
struct ReporterState
{
    int errorCount = 0;
    QSet<QString> sent; // fingerprints of errors already reported
    std::function<void()> terminate;
    // True only while the dialog's modal loop runs; the freeze callback reads it and then reports
    // nothing, so a dialog left waiting for the user does not bring up a second one.
    bool showing = false;
};

// A function-local static is created on first use, so the state exists even when Install never
// ran, as in tests.
ReporterState& state()
{
    static ReporterState s;
    return s;
}

// A failing logout must not stop the exit. std::_Exit ends the process without running static
// destructors or atexit handlers.
void defaultTerminate()
{
    try {
        if (dtmAccess) dtmAccess->Logout();
    } catch (...) {
        // Ending anyway.
    }
    std::_Exit(1);
}

// Uses the active window unless it is ignore; otherwise the first visible top-level widget that is
// neither ignore nor a menu. DisplayMode comes from the primary screen, e.g. a 1920 by 1080 screen
// of depth 24 gives "1920x1080, 24 bits". With no window found, the screenshot stays empty and
// deliver adds no image.
TErrorReportScreenFacts screenFacts(QWidget* ignore)
{
    TErrorReportScreenFacts facts;
    QWidget* window = QApplication::activeWindow();
    if (window == ignore) window = nullptr;
    if (!window) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w != ignore && !w->inherits("QMenu")) {
                window = w;
                break;
            }
    }
    if (window) {
        facts.ActiveFormClass = QString::fromLatin1(window->metaObject()->className());
        facts.ActiveFormCaption = window->windowTitle();
        if (QWidget* focus = window->focusWidget()) {
            facts.ActiveControlClass = QString::fromLatin1(focus->metaObject()->className());
            facts.ActiveControlName = focus->objectName();
        }
        // The buffer writes into its own byte array, which is read after save has finished.
        QBuffer png;
        png.open(QIODevice::WriteOnly);
        window->grab().save(&png, "PNG");
        facts.Screenshot = png.data();
    }
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        facts.DisplayMode = QStringLiteral("%1x%2, %3 bits")
                                .arg(screen->geometry().width())
                                .arg(screen->geometry().height())
                                .arg(screen->depth());
    return facts;
}

// Sends on a thread of its own while a small window says so; the user-interface thread
// keeps painting.
ErrorReportSender::TSendResult sendWithProgress(const TErrorReportSettings& settings,
                                                const QByteArray& archive, const QString& name)
{
    // The worker writes result and the caller reads it only after join. The quit is queued, so it
    // stays pending if Send ends before exec starts and quits the loop once it runs. User input is
    // left out of the loop, so nothing can be clicked while sending goes on. The empty cancel text
    // gives no cancel button, and the range 0 to 0 gives a busy bar.
    ErrorReportSender::TSendResult result;
    QProgressDialog progress(QStringLiteral("Sending the error report..."), QString(), 0, 0);
    progress.setObjectName(QStringLiteral("frmSendingErrorReport"));
    progress.setWindowFlag(Qt::WindowStaysOnTopHint);
    progress.setMinimumDuration(500);
    QEventLoop loop;
    std::thread worker([&] {
        result = ErrorReportSender::Send(settings, archive, name);
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    return result;
}

// The archive holds report.txt and, when a screenshot was passed, screenshot.png, under the
// settings' archive password. An empty archive means packing failed: the user is warned with the
// error text and nothing is sent.
void deliver(const TErrorReport& report, const QString& reportText, const QByteArray& screenshot)
{
    const TErrorReportSettings settings = KorvelEurekaProcs7::CurrentSettings();
    QList<ErrorReportSender::TArchiveEntry> entries{{QStringLiteral("report.txt"), reportText.toUtf8()}};
    if (!screenshot.isEmpty()) entries.append({QStringLiteral("screenshot.png"), screenshot});
    QString error;
    const QByteArray archive = ErrorReportSender::BuildArchive(entries, settings.ArchivePassword, &error);
    if (archive.isEmpty()) {
        MessageService::instance().warning(QStringLiteral("The error report could not be packed: ") + error);
        return;
    }
    const ErrorReportSender::TSendResult result =
        sendWithProgress(settings, archive, ErrorReportSender::ArchiveFileName(report.ExceptionDate));
    if (result.Sent)
        MessageService::instance().information(result.Message);
    else
        MessageService::instance().warning(result.Message);
}

QStringList sendingSecrets(const TErrorReportSettings& s)
{
    return {s.SMTPPassword, s.WebPassword, s.ArchivePassword};
}

// The count goes up before the dialog is made, so the dialog gets the count that includes this
// error. The settings are read anew for each report. A fingerprint already in sent, or a send
// method of None, unticks and disables the send box. The note is the settings' reason for not
// sending, replaced by the duplicate note for a repeat. The report is taken by value, so Screen
// and ReproduceSteps are filled in on this copy only.
void showReport(TErrorReport report)
{
    const TFreezeWatchdog::Paused paused;
    ReporterState& st = state();
    ++st.errorCount;
    const TErrorReportSettings settings = KorvelEurekaProcs7::CurrentSettings();
    const bool duplicate = st.sent.contains(report.Fingerprint());
    QString note = settings.NotSendableReason();
    if (duplicate) note = QStringLiteral("This error has already been reported.");

    // Taken before the dialog exists, so the screenshot shows the window where the error happened.
    report.Screen = screenFacts(nullptr);
    TfrmErrorReport dialog(report.ExceptionClass, report.ExceptionMessage,
                           report.Text(sendingSecrets(settings)), note, st.errorCount,
                           QApplication::activeWindow());
    if (duplicate || settings.SendMethod == TErrorSendMethod::None) {
        dialog.chkSendReport->setChecked(false);
        dialog.chkSendReport->setEnabled(false);
    }
    st.showing = true;
    dialog.exec();
    st.showing = false;
    // Terminate skips sending altogether; an empty terminate action falls back to the default.
    if (dialog.TerminateChosen()) {
        (st.terminate ? st.terminate : defaultTerminate)();
        return;
    }
    if (!dialog.SendReport() || duplicate) return;
    report.ReproduceSteps = dialog.ReproduceSteps();
    // Recorded before the send is tried, so an error whose send fails still counts as sent.
    st.sent.insert(report.Fingerprint());
    // The text is made again here so that it holds the steps the user typed.
    deliver(report, report.Text(sendingSecrets(settings)),
            dialog.AttachScreenshot() ? report.Screen.Screenshot : QByteArray());
}

// Only std::exception is caught; the plain text of the original error is then shown together with
// what the reporter itself raised.
void report(TErrorReport r, const QString& plainText)
{
    try {
        showReport(std::move(r));
    } catch (const std::exception& e) {
        // The reporter must not fail the program: say what happened plainly.
        MessageService::instance().error(plainText + QStringLiteral("\n\n") +
                                         QString::fromLocal8Bit(e.what()));
    }
}

} // namespace

namespace ErrorReporter {

// The ignored check comes first, so those errors get no dialog and are not counted. For a fatal
// error the start-up failure text follows the report.
void Report(const std::exception_ptr& error, const QString& where, bool fatal)
{
    KorvelEurekaProcs7::Initialize();
    if (IsIgnoredException(error)) {
        // The plain message the lock and edit-mask errors always get.
        MessageService::instance().error(ExceptionText(error));
        return;
    }
    report(TErrorReport::FromException(error, where), ExceptionText(error));
    if (fatal) MessageService::instance().error(TKvApplication::StartupFailedText());
}

// An EKvException gives its own message; any other exception gives what(). With a where of "Save",
// an ignored error reads "text / Procedure : Save".
void ReportHandled(const std::exception& error, const QString& where)
{
    KorvelEurekaProcs7::Initialize();
    const QString text = dynamic_cast<const EKvException*>(&error)
                             ? static_cast<const EKvException&>(error).message()
                             : QString::fromLocal8Bit(error.what());
    if (IsIgnoredExceptionClass(typeid(error))) {
        // As an operation shows its errors: the text, then where it failed.
        MessageService::instance().error(where.isEmpty() ? text
                                                         : text + QStringLiteral(" / Procedure : ") + where);
        return;
    }
    report(TErrorReport::FromException(error, where), text);
}

// The watchdog is paused while the user answers. A file that cannot be read, or is empty, gets no
// question. A class of "Freeze" reads "stopped responding"; any other class reads "ended
// unexpectedly". The file's text is sent as it stands, with no screenshot.
void OfferPendingReports()
{
    const TFreezeWatchdog::Paused paused;
    for (const QString& file : FatalSignalReport::PendingReports()) {
        QFile f(file);
        QByteArray text;
        if (f.open(QIODevice::ReadOnly)) text = f.readAll();
        f.close();
        const QString what = FatalSignalReport::ReportClass(file) == QLatin1String("Freeze")
                                 ? QStringLiteral("stopped responding")
                                 : QStringLiteral("ended unexpectedly");
        const bool send =
            !text.isEmpty() &&
            MessageService::instance().confirm(
                QStringLiteral("The program %1 the last time it ran (%2).\n\nSend the error report now?")
                    .arg(what, QFileInfo(file).lastModified().toString(Qt::TextDate)));
        // The file is removed before anything is sent, whatever the answer was, so the same report
        // is never offered twice.
        QFile::remove(file);
        if (send) {
            TErrorReport report = TErrorReport::FromText(FatalSignalReport::ReportClass(file), QString());
            deliver(report, QString::fromUtf8(text), {});
        }
    }
}

// A time-out of 60000 ms reads "more than 60 seconds"; 1500 ms reads "1.5 seconds". qApp is passed
// as the watchdog's owner.
TFreezeWatchdog* StartFreezeWatchdog(int timeoutMs)
{
    return new TFreezeWatchdog(
        timeoutMs,
        [timeoutMs](const QString& file) {
            // Shown once the thread runs again; the file only waits for a run that never
            // got there.
            if (!file.isEmpty()) QFile::remove(file);
            if (state().showing) return;
            report(TErrorReport::FromText(
                       QStringLiteral("Freeze"),
                       QStringLiteral("The application did not respond for more than %1 seconds.")
                           .arg(timeoutMs / 1000.0)),
                   QString());
        },
        qApp);
}

// The handlers are in place before the earlier reports are offered, so an error while offering
// them is reported as well.
void Install()
{
    KorvelEurekaProcs7::Initialize();
    TKvApplication::Instance().SetExceptionHandler(
        [](const std::exception_ptr& error, bool fatal) { Report(error, {}, fatal); });
    SetHandledErrorReporter(ReportHandled);
    FatalSignalReport::Install();
    StartFreezeWatchdog(TErrorReportSettings::FreezeTimeoutSeconds * 1000);
    OfferPendingReports();
}

void SetTerminateAction(std::function<void()> action)
{
    state().terminate = std::move(action);
}

int ErrorCount()
{
    return state().errorCount;
}

// The terminate action and the showing flag are kept.
void ResetForTests()
{
    state().errorCount = 0;
    state().sent.clear();
}

} // namespace ErrorReporter
