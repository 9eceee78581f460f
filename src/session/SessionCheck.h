#pragma once
// The check behind a command-line start. A program started by another of the family for
// its signed-in user receives that user's name and the starting program's login session
// key; it takes the user only when the server still holds that session open for that
// user at this station. A name alone proves nothing: anybody can type it.
#include <QString>

class SqlConnection;

namespace SessionCheck {

// Width of a login session key.
constexpr int kSessionKeyWidth = 22;

// Whether text can be a session key at all (22 characters, none of them blank or a
// control character). Anything else is refused before the server is asked.
bool IsWellFormedSessionKey(const QString& sessionKey);

// True when the login-session table of the user database (KVLOGINSESSION) holds an open
// session (no logout time) with that key, that user and that station. All three travel
// as parameters; the same statement serves both servers. Database errors propagate.
bool IsOpenLoginSession(SqlConnection& empMast, const QString& userName, const QString& sessionKey,
                        const QString& station);

}  // namespace SessionCheck
