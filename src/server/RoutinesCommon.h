#pragma once
// Pieces shared by the embedded server's routines: row keys, the server clock, the
// site's shared settings, parameters of procedure calls and write transactions.
#include "foundation/SiteSettingDeclarations.h"
#include "platform/EmbeddedServer.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <functional>

struct sqlite3;

namespace Routines {

// A new 22-character row key (the form CreateUniqueKey gives).
QString newUniqueKey();
// The key for a GUID in any of its text forms (braces and hyphens are ignored); empty
// when the text does not hold 32 hexadecimal digits.
QString uniqueKeyFromGuidText(const QString& guid);

// The server clock as date-times are stored: local time, "yyyy-MM-dd hh:mm:ss".
QString nowText();
QString dateTimeText(const QDateTime& dt);
// Reads a stored date-time ("yyyy-MM-dd hh:mm:ss[.zzz]", also with a "T"); invalid
// when the text is none of these.
QDateTime parseDateTime(const QVariant& value);

// The site's shared settings (table SharedINI, group and name as an ini file). A site
// whose database has no SharedINI table, or no such row, gets the default.
// The sign-in routines read the "Security" settings by their declarations
// (SiteSettings::MaxFailedLogins, ...), with the declared defaults.
QString settingText(QSqlDatabase& db, const QString& group, const QString& id, const QString& defaultValue);
int settingInt(QSqlDatabase& db, const SiteSetting& setting);
bool settingBool(QSqlDatabase& db, const SiteSetting& setting);

using EmbeddedServer::handleOf;

// Reading and writing procedure parameters by their declared position. Input texts are
// cut to the declared width as the server's varchar parameters do.
class ProcArgs
{
public:
    ProcArgs(const QString& procedure, QList<ProcParam>& params, int expected);
    QString text(int index, int width) const;
    bool flag(int index) const;
    void setText(int index, const QString& value, int width);
    void setFlag(int index, bool value);

private:
    QList<ProcParam>& m_params;
};

// A write transaction: BEGIN IMMEDIATE on a connection in autocommit mode (waiting for
// other writers, also of other processes), or a savepoint inside the caller's own
// transaction. Rolls back unless committed.
class WriteTransaction
{
public:
    explicit WriteTransaction(QSqlDatabase& db);
    ~WriteTransaction();
    void commit();

private:
    QSqlDatabase& m_db;
    bool m_savepoint = false;
    bool m_open = false;
};

// Calls attempt (one try of a SQLite call, returning its result code) again while the
// code says that another connection holds a lock it needs: any SQLITE_BUSY_* code (a
// stale snapshot, SQLITE_BUSY_SNAPSHOT, included) or SQLITE_LOCKED_* code, whatever busy
// time-out the connection has. Waits between tries for up to 30 seconds in all; returns
// the last code.
int waitWhileBusy(const std::function<int()>& attempt);

// Runs one statement with bound values; raises EDatabaseError naming the routine.
QSqlQuery exec(QSqlDatabase& db, const QString& sql, const QVariantList& params = {});

} // namespace Routines
