#pragma once
// The desktop program's error-reporting service. Every exception that escapes an event
// handler or start-up, and every error an operation reports as handled, comes here:
//
//  - an exception of an ignored class (the record-lock error, the edit-mask error) is
//    shown as the plain error message it always was, and nothing else happens;
//  - anything else opens the error dialog (TfrmErrorReport) over the settings read at
//    that moment ("ErrorReporting.ini" beside the site file); the report holds the facts
//    of ErrorReport.h plus the active window, its screenshot and the user's steps; when the
//    user leaves "send" ticked it is packed and sent, and the user is told where it went
//    or why it was not sent. The same error a second time is not sent again.
//  - a freeze of the user-interface thread and a fatal signal are reported too (see
//    FatalSignalReport.h); reports left by an earlier run are offered at start-up.
//
// Nothing is written to disk, except a report the user keeps for the mail program and
// the reports that must outlive the program.
#include <QString>
#include <exception>
#include <functional>

class TFreezeWatchdog;

namespace ErrorReporter {

// Installs the service into the application (its exception handler and the access
// module's handled-error entry), the fatal-signal handlers and the freeze watchdog, and
// offers the reports an earlier run left.
void Install();

// Reports one exception (fatal: start-up failed and the program ends after it).
void Report(const std::exception_ptr& error, const QString& where = {}, bool fatal = false);
// Reports an error an operation caught and reported (the access module's entry).
void ReportHandled(const std::exception& error, const QString& where);

// Offers to send each report an earlier run left; each is removed afterwards.
void OfferPendingReports();

// Starts the freeze watchdog with the given time-out (60 s in the program).
TFreezeWatchdog* StartFreezeWatchdog(int timeoutMs);

// What Terminate does (the default ends the sign-in session and the process); tests
// replace it.
void SetTerminateAction(std::function<void()> action); // empty restores the default
// How many errors the dialog has shown in this run.
int ErrorCount();
// Forgets the errors of this run (tests).
void ResetForTests();

} // namespace ErrorReporter
