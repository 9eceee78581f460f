#pragma once
// Password storage of the embedded server: Argon2id hashes in libsodium's self-describing
// string form (algorithm, version, cost, salt and hash in one text of at most 128 bytes),
// verified in constant time. A password is never stored, logged or returned in the clear.
//
// Cost: crypto_pwhash_OPSLIMIT_INTERACTIVE (2 passes) and MEMLIMIT_INTERACTIVE (64 MiB),
// meant for an interactive sign-in. A stored hash carries its own cost, so hashes made
// with another cost still verify. Letter case does not matter: passwords are hashed in
// capitals, the form the sign-in windows send.
#include <QString>
#include <cstddef>

namespace Passwords {

// Declared width of password parameters and of USERS.UserName: longer texts are cut to
// this many characters before use, as the server's varchar(15) parameters do.
constexpr int kPasswordWidth = 15;
constexpr int kUserNameWidth = 15;

// Cuts a text to a declared width without splitting a surrogate pair.
QString cutToWidth(const QString& text, int width);

// The stored form of a password (UTF-8 of the password cut to kPasswordWidth). Raises
// EKvException when hashing fails (out of memory).
QString hash(const QString& password);
// True when the stored form belongs to the password. Any malformed or empty stored form
// gives false.
bool verify(const QString& storedHash, const QString& password);
// Spends about the time of one verification and returns false: used for unknown users so
// that the answer time does not tell whether a user exists.
bool verifyAgainstNothing(const QString& password);
// The stored form that verifyAgainstNothing checks against: well-formed at the current
// cost, so that the check takes as long as a real one, but made from random bytes rather
// than by hashing (hashing it on the first unknown user's attempt made that answer take
// about twice as long as a known user's). Made once per process and cost; decoyHash()
// gives it, for checks of its form.
void prepareDecoy();
QString decoyHash();

// Process-wide hash cost. Only tests lower it (to libsodium's minimum) so the suite stays
// fast; every program uses the interactive cost.
void setHashCost(unsigned long long opsLimit, std::size_t memLimit);
void setMinimumHashCostForTests();
unsigned long long opsLimit();
std::size_t memLimit();

// A random one-time password of `length` characters from letters and digits (without
// the easily confused 0 O 1 l I), with at least one letter and one digit.
QString randomPassword(int length = 12);

} // namespace Passwords
