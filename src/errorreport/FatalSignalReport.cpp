/*
 * Writes crash and freeze reports into the user's private report folder so a later start can find
 * them. Prepare renders the report text and the target path ahead of time into two atomic
 * pointers; Install sets onFatalSignal on the fatal signals, and the handler writes the signal
 * name, the call stack and that text with plain write calls, then lets the signal end the program.
 * TFreezeWatchdog pairs a timer beating on the thread that built it with its own thread, which
 * checks the time of the last beat and writes a freeze report once per freeze.
 */
#include "FatalSignalReport.h"

#include "ErrorReport.h"
#include "ErrorReportSender.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QTimer>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The signals that get a report; anything else keeps its usual handling.
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// Rendered beforehand; the handler only reads them.
std::atomic<const std::string*> preparedText{nullptr};
std::atomic<const std::string*> preparedPath{nullptr};

// Returns string literals only, so the handler can name the signal without allocating memory.
const char* signalName(int sig)
{
    switch (sig) {
    case SIGSEGV:
        return "SIGSEGV (segmentation fault)";
    case SIGBUS:
        return "SIGBUS (bus error)";
    case SIGFPE:
        return "SIGFPE (arithmetic fault)";
    case SIGILL:
        return "SIGILL (illegal instruction)";
    case SIGABRT:
        return "SIGABRT (abort)";
    }
    return "fatal signal";
}

// Loops because write may take only part of the text; it stops at the first failed or zero-byte
// write, so the handler cannot loop forever.
void writeAll(int fd, const char* text, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, text, size);
        if (n <= 0) return;
        text += n;
        size -= size_t(n);
    }
}

void writeText(int fd, const char* text)
{
    writeAll(fd, text, strlen(text));
}

// Runs on the failing thread. It only loads the prepared pointers and uses open, write, backtrace
// and close. Nothing is written until Prepare has stored both pointers.
void onFatalSignal(int sig)
{
    const std::string* path = preparedPath.load();
    const std::string* text = preparedText.load();
    if (path && text) {
        // Mode 0600 keeps the report readable by its owner only. An empty prepared path, when no
        // private folder exists, makes open fail, so no file is written.
        const int fd = ::open(path->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd >= 0) {
            writeText(fd, "Signal: ");
            writeText(fd, signalName(sig));
            writeText(fd, "\n\n[Call Stack]\n");
            void* frames[64];
            // Keeps at most 64 frames, counted from inside this handler.
            const int n = backtrace(frames, 64);
            backtrace_symbols_fd(frames, n, fd);
            writeText(fd, "\n");
            writeAll(fd, text->data(), text->size());
            ::close(fd);
        }
    }
    // The default action ends the program (and writes a core file where allowed).
    std::signal(sig, SIG_DFL);
    ::raise(sig);
}

// Builds "<folder>/<kind>-<yyyyMMdd-HHmmss>-<pid>.txt". The first arg call fills %1 and %2 and the
// second fills %3; the process id keeps two processes failing in the same second apart. Returns
// empty when there is no folder.
QString reportFile(const char* kind)
{
    const QString folder = ErrorReportSender::PrivateReportFolder();
    if (folder.isEmpty()) return {};
    return folder + QStringLiteral("/%1-%2-%3.txt")
                        .arg(QString::fromLatin1(kind),
                             QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")))
                        .arg(::getpid());
}

} // namespace

namespace FatalSignalReport {

void Prepare()
{
    TErrorReport report = TErrorReport::FromText(QStringLiteral("Fatal signal"),
                                                 QStringLiteral("The program ended on a fatal signal."));
    // The backtrace library loads lazily: load it now, not inside the handler.
    void* frames[2];
    // The result is thrown away; the call only makes sure the library is loaded.
    backtrace(frames, 2);
    // Earlier texts stay alive (a handler may be reading one) and reachable.
    static std::vector<std::unique_ptr<std::string>> kept;
    // Serialises concurrent Prepare calls. The handler never takes this lock.
    static std::mutex keeping;
    auto text = std::make_unique<std::string>(report.Text().toStdString());
    auto path = std::make_unique<std::string>(QFile::encodeName(reportFile("crash")).toStdString());
    const std::lock_guard lock(keeping);
    // New pointers are published before the old strings move into kept, and nothing is ever freed,
    // so a handler holding an old pointer still reads valid memory.
    preparedText.store(text.get());
    preparedPath.store(path.get());
    kept.push_back(std::move(text));
    kept.push_back(std::move(path));
}

void Install()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Prepare();
        for (int sig : kSignals) {
            struct sigaction sa
            {
            };
            sa.sa_handler = onFatalSignal;
            sigemptyset(&sa.sa_mask);
            // SA_RESETHAND restores the default action as the handler starts, so a second fault
            // inside it ends the program instead of calling the handler again. SA_ONSTACK runs the
            // handler on the thread's alternate signal stack when it has one.
            sa.sa_flags = SA_RESETHAND | SA_ONSTACK;
            sigaction(sig, &sa, nullptr);
        }
    });
}

QStringList PendingReports()
{
    const QString folder = ErrorReportSender::PrivateReportFolder();
    if (folder.isEmpty()) return {};
    QStringList files;
    const QFileInfoList entries =
        QDir(folder).entryInfoList({QStringLiteral("crash-*.txt"), QStringLiteral("freeze-*.txt")},
                                   QDir::Files, QDir::Time | QDir::Reversed);
    for (const QFileInfo& f : entries)
        if (f.size() > 0) files << f.absoluteFilePath();
    return files;
}

QString ReportClass(const QString& file)
{
    return QFileInfo(file).fileName().startsWith(QLatin1String("freeze")) ? QStringLiteral("Freeze")
                                                                          : QStringLiteral("Fatal signal");
}

} // namespace FatalSignalReport

// ---- freeze watchdog ----------------------------------------------------------------------------

namespace {
// Uses the steady clock, so changes to the wall clock never count as silence.
qint64 nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

std::atomic<int> TFreezeWatchdog::s_paused{0};

TFreezeWatchdog::Paused::Paused()
{
    ++s_paused;
}

TFreezeWatchdog::Paused::~Paused()
{
    --s_paused;
}

TFreezeWatchdog::TFreezeWatchdog(int timeoutMs, std::function<void(const QString&)> onFreeze, QObject* parent)
    : QObject(parent), m_timeoutMs(timeoutMs), m_onFreeze(std::move(onFreeze)), m_lastBeat(nowMs())
{
    auto* timer = new QTimer(this);
    // One tenth of the time-out, at least 10 ms: 60000 ms gives a beat every 6000 ms. The timer
    // belongs to the constructing thread, so it measures that thread's event loop.
    timer->setInterval(qMax(10, timeoutMs / 10));
    connect(timer, &QTimer::timeout, this, &TFreezeWatchdog::beat);
    timer->start();
    // Started last, so every member watch reads is already set.
    m_thread = std::thread([this] { watch(); });
}

TFreezeWatchdog::~TFreezeWatchdog()
{
    {
        // Wakes the watching thread at once: the program does not wait out its pause.
        std::lock_guard<std::mutex> lock(m_stopMutex);
        // Set under the mutex so the predicate in watch cannot miss it between its check and its
        // wait.
        m_stop = true;
    }
    m_stopped.notify_all();
    // Joined before the members are destroyed, because the thread reads them.
    if (m_thread.joinable()) m_thread.join();
}

void TFreezeWatchdog::beat()
{
    m_lastBeat = nowMs();
}

void TFreezeWatchdog::watch()
{
    // One twentieth of the time-out, at least 5 ms: for 60000 ms a check every 3000 ms, so a
    // freeze is noticed at most about 3 s after silence passes the time-out.
    const int step = qMax(5, m_timeoutMs / 20);
    bool reported = false;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_stopMutex);
            if (m_stopped.wait_for(lock, std::chrono::milliseconds(step), [this] { return m_stop.load(); }))
                return;
        }
        // A live Paused object in any watchdog moves the last beat forward, so silence counts only
        // from the end of the pause.
        if (s_paused > 0) m_lastBeat = nowMs();
        const qint64 silent = nowMs() - m_lastBeat;
        if (silent <= m_timeoutMs) {
            // Recovery re-arms the report, so the next freeze is reported again.
            reported = false;
            continue;
        }
        if (reported) continue;
        reported = true;
        TErrorReport report = TErrorReport::FromText(
            QStringLiteral("Freeze"),
            QStringLiteral("The application has not responded for %1 seconds.").arg(m_timeoutMs / 1000.0));
        const QString file = reportFile("freeze");
        QFile f(file);
        QString written;
        if (!file.isEmpty() && f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
            f.write(report.Text().toUtf8());
            f.close();
            written = file;
        }
        // Queued to this object's thread, so onFreeze runs once that frozen thread processes
        // events again.
        QMetaObject::invokeMethod(
            this, [this, written] { m_onFreeze(written); }, Qt::QueuedConnection);
    }
}
