#pragma once
// One statement of the embedded server run straight through the SQLite library, for the
// few hot paths (record locks, number sequences) where the Qt layer's per-call cost
// would dominate the database's own work. Finalized when it goes out of scope, so that
// no statement outlives the call and the Qt driver can always close its connection.
// Errors are raised as EDatabaseError with SQLite's message; the result code of the last
// step is kept for callers that must tell a busy database from other failures.
#include "platform/KvExceptions.h"

#include <QString>
#include <sqlite3.h>

namespace SqliteApi {

// Whether a result code (plain or extended) means that another connection holds a lock
// the statement needs: every SQLITE_BUSY_* and SQLITE_LOCKED_* variant. Such a failure
// passes once the other connection finishes; any other failure does not.
inline bool isBusy(int rc)
{
    const int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

class Statement
{
public:
    Statement(sqlite3* db, const char* sql) : m_db(db)
    {
        const int rc = sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr);
        if (rc != SQLITE_OK) fail(rc);
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Binds by position (1-based); a null QString binds NULL.
    Statement& bind(int index, const QString& value)
    {
        if (value.isNull())
            sqlite3_bind_null(m_stmt, index);
        else
            sqlite3_bind_text16(m_stmt, index, value.utf16(), int(value.size() * sizeof(char16_t)),
                                SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bind(int index, qint64 value)
    {
        sqlite3_bind_int64(m_stmt, index, value);
        return *this;
    }

    // One step: true for a row, false when done. Raises on failure (lastCode() tells why).
    bool step()
    {
        m_rc = sqlite3_step(m_stmt);
        if (m_rc == SQLITE_ROW) return true;
        if (m_rc == SQLITE_DONE) return false;
        fail(m_rc);
    }
    // Steps to the end: the statement's work is complete (and, in autocommit mode,
    // committed) only then.
    void finish()
    {
        while (step()) {
        }
    }
    // Steps without raising; returns the result code (SQLITE_ROW, SQLITE_DONE or an error).
    int tryStep() { return m_rc = sqlite3_step(m_stmt); }
    void reset() { sqlite3_reset(m_stmt); }

    bool isNull(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }
    qint64 int64(int column) const { return sqlite3_column_int64(m_stmt, column); }
    QString text(int column) const
    {
        const auto* p = static_cast<const char16_t*>(sqlite3_column_text16(m_stmt, column));
        if (!p) return {};
        return QString::fromUtf16(p, sqlite3_column_bytes16(m_stmt, column) / qsizetype(sizeof(char16_t)));
    }
    int lastCode() const { return m_rc; }

    [[noreturn]] void fail(int rc)
    {
        m_rc = rc;
        throw EDatabaseError(QString::fromUtf8(sqlite3_errmsg(m_db)));
    }

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
    int m_rc = SQLITE_OK;
};

} // namespace SqliteApi
