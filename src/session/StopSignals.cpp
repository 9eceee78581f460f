/*
 * Turns SIGTERM, SIGINT and SIGHUP into work on the Qt event loop through a self-pipe. The handler
 * writes one byte to one end of a socket pair and restores the default actions. A QSocketNotifier
 * on the other end reads that byte, sets the requested flag and runs the installed action. By
 * default the action signs out through dtmAccess and queues the application's exit. Install must
 * run after the QCoreApplication exists, because the notifier is parented to it.
 */
#include "StopSignals.h"

#include "dmAccess.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace StopSignals {

namespace {

// These same three signals are installed by Install and reset by restoreDefaults.
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
int g_pipe[2] = {-1, -1}; // [0] written by the handler, [1] read by the event loop
// Set only on the event loop, never inside the signal handler.
bool g_requested = false;

// A function-local static, so the default action exists even when SetAction is never called.
std::function<void(int)>& action()
{
    static std::function<void(int)> a = [](int) { EndSessionAndQuit(); };
    return a;
}

void restoreDefaults()
{
    struct sigaction dfl
    {
    };
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    for (int s : kSignals)
        sigaction(s, &dfl, nullptr);
}

extern "C" void onStopSignal(int signal)
{
    // write may change errno, so it is saved and restored for the code the signal interrupted.
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    // The write end is non-blocking, so a full buffer drops the byte instead of hanging the
    // handler. The result is ignored because the handler has nothing it could do about a failed
    // write.
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[0], &number, 1);
    // The next one stops the program at once.
    restoreDefaults();
    errno = saved;
}

} // namespace

void Install()
{
    // The handle is already set after a first successful call. Without an application object there
    // is no event loop to hand the work to.
    if (g_pipe[0] >= 0 || !QCoreApplication::instance()) return;
    // SOCK_CLOEXEC keeps both ends out of any program this one starts.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pipe) != 0) {
        qWarning("Stop signals cannot be handled: %s", strerror(errno));
        return;
    }
    ::fcntl(g_pipe[0], F_SETFL, O_NONBLOCK);
    // The notifier is parented to the application, so it lives exactly as long as the event loop
    // it serves.
    auto* notifier = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier] {
        unsigned char number = 0;
        if (::read(g_pipe[1], &number, 1) != 1) return;
        // After the first byte the notifier is disabled, so the action runs only once. A later
        // signal is met by the default action that the handler has restored.
        notifier->setEnabled(false);
        g_requested = true;
        if (action()) action()(number);
    });

    struct sigaction sa
    {
    };
    sa.sa_handler = onStopSignal;
    sigemptyset(&sa.sa_mask);
    // SA_RESTART lets system calls that the signal interrupts continue instead of failing with
    // EINTR.
    sa.sa_flags = SA_RESTART;
    for (int s : kSignals)
        sigaction(s, &sa, nullptr);
}

bool Requested()
{
    return g_requested;
}

void SetAction(std::function<void(int signal)> a)
{
    action() = std::move(a);
}

void EndSessionAndQuit()
{
    // With no access module there is no session to end, and only the quit is queued.
    if (dtmAccess) {
        try {
            dtmAccess->Logout();
        } catch (const std::exception& e) {
            // No window: nobody may be there to close it.
            qWarning("The sign-in session could not be ended: %s", e.what());
        }
    }
    // Queued, so that it also ends a modal window's loop from inside that loop.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

} // namespace StopSignals
