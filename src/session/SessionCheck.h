#pragma once
// The check behind a command-line start. A program started by another of the family for
// its signed-in user receives that user's name on its command line and the starting
// program's login session key in the environment variable JAILCFG_SESSION_KEY (never on
// the command line, where every user of the station can read it in the process list);
// it takes the user only when the server still holds that session open for that user at
// this station, and the session has been used within the site's idle limit. A name alone
// proves nothing: anybody can type it.
#include <QString>

class SqlConnection;

namespace SessionCheck {

// Width of a login session key.
constexpr int kSessionKeyWidth = 22;
// The environment variable that carries the starting program's session key.
constexpr const char* kSessionKeyVariable = "JAILCFG_SESSION_KEY";
// Hours a session may go unused before it is no longer accepted, unless the site's
// "Security"/"SessionMaxIdleHours" says otherwise (0 or less: no limit).
constexpr int kDefaultSessionMaxIdleHours = 12;

// Whether text can be a session key at all (22 characters, none of them blank or a
// control character). Anything else is refused before the server is asked.
bool IsWellFormedSessionKey(const QString& sessionKey);

// True when the login-session table of the user database (KVLOGINSESSION) holds an open
// session (no logout time) with that key, that user and that station, last used (signed
// in, or used for a start) no more than maxIdleHours ago by the server's clock. All
// values travel as parameters; the same statement serves both servers. Database errors
// propagate.
bool IsOpenLoginSession(SqlConnection& empMast, const QString& userName, const QString& sessionKey,
                        const QString& station, int maxIdleHours = kDefaultSessionMaxIdleHours);
// Records that the open session of that key was used now (for a start it accepted).
void TouchLoginSession(SqlConnection& empMast, const QString& sessionKey);

// Takes the session key from JAILCFG_SESSION_KEY and removes the variable from the
// environment, so that no program this one starts inherits it. Empty when not set.
QString TakeSessionKeyFromEnvironment();
// What a start with a session key on its command line is told.
QString KeyOnCommandLineMessage();

} // namespace SessionCheck
