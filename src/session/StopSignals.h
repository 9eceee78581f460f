#pragma once
// Stopping the program from outside. SIGTERM (a shutdown, kill), SIGINT (Ctrl+C in the
// terminal) and SIGHUP (the terminal or session went away) end the program as File > Exit
// does, without the question: the sign-in session is ended on the server, so that its key
// is no longer accepted, and the event loop ends so that the data modules are freed.
//
// A signal handler may do next to nothing, so it only writes the signal's number to a
// pipe; a socket notifier of the event loop reads it and does the work on the user-
// interface thread. A second signal of the three, once the first has arrived, ends the
// program at once (the default action).
#include <functional>

namespace StopSignals {

// Installs the handlers (once per process; later calls do nothing). Call it after the
// application object exists.
void Install();
// True once a stop signal has been handled: a start-up that has not reached its event
// loop yet does not start it.
bool Requested();
// What a stop signal does on the event loop; the default ends the session of dtmAccess
// (a failure is written to the error output, no window opens) and quits the event loop.
void SetAction(std::function<void(int signal)> action);
void EndSessionAndQuit();

} // namespace StopSignals
