/*
 * Implements SQL Server–style scalar functions as SQLite callbacks and registers them on a
 * connection. The callbacks share helpers that read argument text as UTF-8 and return text
 * results. Two callbacks run their own queries on the calling connection: one looks up a user's
 * stored password hash, the other a SharedINI mapping. registerFunctions walks a static table of
 * name, argument count, callback and flags, and has to run on each connection before its
 * statements use these names.
 */
#include "RoutinesFunctions.h"

#include "Passwords.h"
#include "RoutinesCommon.h"

#include <sqlite3.h>

#include <QUuid>
#include <exception>

namespace Routines {

namespace {

QString argText(sqlite3_value* v)
{
    // sqlite3_value_text is called before sqlite3_value_bytes so that the byte count matches the
    // UTF-8 conversion; a NULL argument yields a null QString.
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return p ? QString::fromUtf8(p, sqlite3_value_bytes(v)) : QString();
}

void resultText(sqlite3_context* ctx, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, because utf8 is destroyed when this returns.
    sqlite3_result_text(ctx, utf8.constData(), utf8.size(), SQLITE_TRANSIENT);
}

QVariant argValue(sqlite3_value* v)
{
    // An invalid QVariant, not empty text, is what tells parseDateTime that the argument was NULL.
    if (sqlite3_value_type(v) == SQLITE_NULL) return {};
    return argText(v);
}

void getDate(sqlite3_context* ctx, int, sqlite3_value**)
{
    resultText(ctx, nowText());
}

void newId(sqlite3_context* ctx, int, sqlite3_value**)
{
    resultText(ctx, QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
}

void isNull(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // The chosen argument is passed through unchanged, so its type is kept: ISNULL(NULL, 5)
    // returns the integer 5.
    sqlite3_result_value(ctx, sqlite3_value_type(argv[0]) == SQLITE_NULL ? argv[1] : argv[0]);
}

void len(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    QString s = argText(argv[0]);
    qsizetype n = s.size();
    // Only trailing spaces are dropped. "ab  " gives 2, "a b" gives 3, and leading blanks still
    // count.
    while (n > 0 && s.at(n - 1) == QLatin1Char(' '))
        --n;
    sqlite3_result_int64(ctx, n);
}

void justTheDate(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const QDateTime dt = parseDateTime(argValue(argv[0]));
    // NULL or unparseable input gives NULL rather than an error.
    if (!dt.isValid()) return sqlite3_result_null(ctx);
    resultText(ctx, dt.date().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00"));
}

void justTheTime(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const QDateTime dt = parseDateTime(argValue(argv[0]));
    if (!dt.isValid()) return sqlite3_result_null(ctx);
    resultText(ctx, QStringLiteral("1900-01-01 ") + dt.time().toString(QStringLiteral("hh:mm:ss")));
}

void getUniqueId(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const QString key = uniqueKeyFromGuidText(argText(argv[0]));
    // An empty key from uniqueKeyFromGuidText, for example from NULL or unreadable GUID text, is
    // replaced by a fresh random key. That is why this function is not flagged deterministic.
    resultText(ctx, key.isEmpty() ? newUniqueKey() : key);
}

void encryptPassword(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    // Exceptions are turned into SQL errors because they must not propagate through SQLite's C
    // callback.
    try {
        resultText(ctx, Passwords::hash(argText(argv[0])));
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

void checkPassword(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    sqlite3* db = sqlite3_context_db_handle(ctx);
    // The user name is trimmed and cut to the sign-in width before the lookup. The password
    // argument is used as given.
    const QByteArray user =
        Passwords::cutToWidth(argText(argv[0]).trimmed(), Passwords::kUserNameWidth).toUtf8();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT EncryptedPassword FROM USERS WHERE UserName = ? AND Disabled = 0", -1,
                           &stmt, nullptr) != SQLITE_OK) {
        sqlite3_result_error(ctx, sqlite3_errmsg(db), -1);
        return;
    }
    sqlite3_bind_text(stmt, 1, user.constData(), user.size(), SQLITE_TRANSIENT);
    QString stored;
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        if (p) stored = QString::fromUtf8(p);
    }
    sqlite3_finalize(stmt);
    // A missing or disabled user (SQLITE_DONE) is not an error; it leaves stored empty.
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        sqlite3_result_error(ctx, sqlite3_errmsg(db), -1);
        return;
    }
    try {
        const QString password = argText(argv[1]);
        // With no stored hash, the password still goes through a check, and the result is always 0
        // unless verifyAgainstNothing says otherwise.
        const bool ok = stored.isEmpty() ? Passwords::verifyAgainstNothing(password)
                                         : Passwords::verify(stored, password);
        sqlite3_result_int(ctx, ok ? 1 : 0);
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

void personHasOffenseAccess(sqlite3_context* ctx, int, sqlite3_value**)
{
    // Both arguments are ignored; the result is always 1.
    sqlite3_result_int(ctx, 1);
}

void scaapFromFbi(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    // The code is trimmed and upper-cased both for the lookup and for the fallback result.
    const QString code = argText(argv[0]).trimmed().toUpper();
    sqlite3* db = sqlite3_context_db_handle(ctx);
    sqlite3_stmt* stmt = nullptr;
    QString mapped;
    // A site without a SharedINI table has no mapping.
    if (sqlite3_prepare_v2(db,
                           "SELECT VariableValue FROM SharedINI WHERE VariableGroup = 'SCAAPCountryCodes'"
                           " AND VariableId = ?",
                           -1, &stmt, nullptr) == SQLITE_OK) {
        const QByteArray c = code.toUtf8();
        sqlite3_bind_text(stmt, 1, c.constData(), c.size(), SQLITE_TRANSIENT);
        if (sqlite3_step(stmt) == SQLITE_ROW) {
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            if (p) mapped = QString::fromUtf8(p).trimmed();
        }
    }
    // Finalize runs even when prepare failed; finalizing a null statement is a no-op in SQLite.
    sqlite3_finalize(stmt);
    resultText(ctx, mapped.isEmpty() ? code : mapped);
}

// args is the exact argument count SQLite enforces. flags is ORed with SQLITE_UTF8 at
// registration.
struct Function
{
    const char* name;
    int args;
    void (*fn)(sqlite3_context*, int, sqlite3_value**);
    int flags;
};

} // namespace

void registerFunctions(sqlite3* handle)
{
    // Password functions may only be used in statements the program runs itself, never
    // from a view or trigger stored in the file.
    static const Function functions[] = {
        {"GETDATE", 0, getDate, 0},
        {"NEWID", 0, newId, 0},
        {"ISNULL", 2, isNull, SQLITE_DETERMINISTIC},
        {"LEN", 1, len, SQLITE_DETERMINISTIC},
        {"JustTheDate", 1, justTheDate, SQLITE_DETERMINISTIC},
        {"JustTheTime", 1, justTheTime, SQLITE_DETERMINISTIC},
        {"fnkv_GetUniqueID", 1, getUniqueId, 0},
        {"fnkv_EncryptPassword", 1, encryptPassword, SQLITE_DIRECTONLY},
        {"fnkv_CheckPassword", 2, checkPassword, SQLITE_DIRECTONLY},
        {"fnkv_PersonHasOffenseAccess", 2, personHasOffenseAccess, SQLITE_DETERMINISTIC},
        {"fnkv_GetSCAAPCodeFromFBICode", 1, scaapFromFbi, 0},
    };
    // Each entry registers with no user data and no destructor; the name and argument count
    // together identify the function.
    for (const Function& f : functions)
        sqlite3_create_function_v2(handle, f.name, f.args, SQLITE_UTF8 | f.flags, nullptr, f.fn, nullptr,
                                   nullptr, nullptr);
}

} // namespace Routines
