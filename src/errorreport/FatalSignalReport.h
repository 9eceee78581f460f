#pragma once
// Reports that outlive the program: a fatal signal (segmentation fault, bus error,
// arithmetic fault, illegal instruction, abort) writes the report into the user's private
// report folder before the program dies, and a user-interface thread that stops
// processing events for too long has its report written there at once. The next start
// finds them (PendingReports) and offers to send them.
//
// A signal handler may only call a few functions: the report is rendered beforehand
// (Install, and Prepare after each sign-in) and the handler writes it with write(2),
// followed by the signal and the call stack of the failing thread.
#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace FatalSignalReport {

// Installs the handlers (once) and renders the report text.
void Install();
// Renders the report text again (the signed-in user changed).
void Prepare();
// The report files waiting in the private folder, oldest first.
QStringList PendingReports();
// The exception class written for a report file: "Fatal signal" or "Freeze".
QString ReportClass(const QString& file);

} // namespace FatalSignalReport

// Notices a user-interface thread that has not processed events for the time-out: a timer
// of that thread beats, a thread of the watchdog looks at the beat. A freeze is reported
// once (the report file written from the watchdog's thread, onFreeze called on the
// user-interface thread when it runs again); a new freeze after recovery is reported
// again.
class TFreezeWatchdog : public QObject
{
    Q_OBJECT
public:
    // onFreeze receives the report file written (empty when it could not be written).
    TFreezeWatchdog(int timeoutMs, std::function<void(const QString& reportFile)> onFreeze,
                    QObject* parent = nullptr);
    ~TFreezeWatchdog() override;

    // While one lives, no watchdog counts silence: the error reporter's own work on the
    // thread (building a report, its dialog) is not a freeze.
    class Paused
    {
    public:
        Paused();
        ~Paused();
        Paused(const Paused&) = delete;
        Paused& operator=(const Paused&) = delete;
    };

private:
    void beat();
    void watch();

    const int m_timeoutMs;
    std::function<void(const QString&)> m_onFreeze;
    std::atomic<qint64> m_lastBeat;
    std::atomic<bool> m_stop{false};
    std::mutex m_stopMutex;
    std::condition_variable m_stopped;
    std::thread m_thread;
    static std::atomic<int> s_paused;
};
