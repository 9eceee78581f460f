#pragma once
// Sign-in routines of the embedded server: kvsp_Login, kvsp_Logout,
// kvsp_WriteLoginHistory, kvsp_CheckPasswordStrength, and the session check that lets a
// program started by another make sure its user really signed in.
//
// kvsp_Login (UserName in 15, Password in 15, PasswordExpired io, ErrorMessage io 300,
// PrimaryLogin in, ModuleName in 128, ModuleVersion in 128, LoginSessionKey io 22):
//  - an unknown user, a disabled user and a wrong password all get the same message, and
//    the answer takes as long (an unknown user's password is checked against a dummy hash);
//  - a locked account is refused without checking the password;
//  - each wrong password counts; at the site's "Security"/"MaxFailedLogins" (default 5)
//    the account is locked until an administrator unlocks it; a good password resets
//    the count;
//  - PasswordExpired is set when PwdChangeNow is set or the password is older than
//    "Security"/"PasswordMaxAgeDays" (0 = never);
//  - every attempt is written to KVLOGINHISTORY; a successful primary login opens a
//    session in KVLOGINSESSION and returns its 22-character key (a non-primary login
//    only verifies and returns an empty key).
// Returns 1 when signed in, 0 when refused.
#include <QSqlDatabase>
#include <QString>

namespace Routines {

QString invalidLoginMessage();
QString lockedLoginMessage();

// True while the session of that key is open and belongs to that user at that station
// (user and station compared without regard to letter case).
bool isSessionOpen(QSqlDatabase& db, const QString& sessionKey, const QString& userName, const QString& station);
// The name of this workstation as sessions record it.
QString stationName();

// The strength rules of the site; empty when acceptable, else the message naming the
// rule that is broken.
QString passwordStrengthError(QSqlDatabase& db, const QString& userName, const QString& password);

void registerLoginProcedures();

}  // namespace Routines
