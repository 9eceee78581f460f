/*
 * Implements helpers the routines share: key conversion, date-time text in the stored form,
 * SharedINI lookups with declared defaults, positional parameter access and write transactions.
 * WriteTransaction picks its mode from the connection. Without a raw SQLite handle it uses Qt's
 * transaction calls; in autocommit mode it begins an immediate transaction; inside an open
 * transaction it sets a savepoint. Both raw-handle paths retry lock conflicts through
 * waitWhileBusy. A routine constructs WriteTransaction, runs statements with exec, then calls
 * commit; leaving scope without commit rolls back.
 */
#include "RoutinesCommon.h"

#include "foundation/KvUniqueID.h"
#include "platform/KvExceptions.h"
#include "platform/SqliteStatement.h"

#include <sqlite3.h>

#include <QElapsedTimer>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

namespace Routines {

QString uniqueKeyFromGuidText(const QString& guid)
{
    // Any text form of a GUID: only its hexadecimal digits count.
    const QString hex = HexDigitsOf(guid);
    // Any other digit count, such as 31, gives an empty text rather than a partial key.
    return hex.size() == 32 ? HexToKey(hex) : QString();
}

QString newUniqueKey()
{
    return CreateUniqueKey();
}

QString dateTimeText(const QDateTime& dt)
{
    return dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

QString nowText()
{
    return dateTimeText(QDateTime::currentDateTime());
}

QDateTime parseDateTime(const QVariant& value)
{
    if (value.isNull()) return {};
    if (value.metaType().id() == QMetaType::QDateTime) return value.toDateTime();
    QString t = value.toString().trimmed();
    // With "T" turned into a space, ISO-style text with a T separator matches the same patterns.
    t.replace(QLatin1Char('T'), QLatin1Char(' '));
    // Patterns go from most to least precise and the first that parses wins, so a date alone gives
    // midnight.
    for (const char* f :
         {"yyyy-MM-dd hh:mm:ss.zzz", "yyyy-MM-dd hh:mm:ss", "yyyy-MM-dd hh:mm", "yyyy-MM-dd"}) {
        const QDateTime dt = QDateTime::fromString(t, QString::fromLatin1(f));
        if (dt.isValid()) return dt;
    }
    return {};
}

QString settingText(QSqlDatabase& db, const QString& group, const QString& id, const QString& defaultValue)
{
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral(
            "SELECT VariableValue FROM SharedINI WHERE VariableGroup = ? AND VariableId = ?"))) {
        // No SharedINI table in this database: the defaults apply.
        return defaultValue;
    }
    q.addBindValue(group);
    q.addBindValue(id);
    if (!q.exec()) throw EDatabaseError(q.lastError().text());
    // A missing row and a NULL value both give the default; a stored value is trimmed but
    // otherwise returned as is.
    if (!q.next() || q.value(0).isNull()) return defaultValue;
    return q.value(0).toString().trimmed();
}

int settingInt(QSqlDatabase& db, const SiteSetting& setting)
{
    // A non-numeric stored value such as "abc" fails the ok check and falls back to the declared
    // default; a non-numeric default itself becomes 0.
    const int defaultValue = setting.DefaultText().toInt();
    bool ok = false;
    const int v = settingText(db, setting.Group(), setting.Name(), QString::number(defaultValue)).toInt(&ok);
    return ok ? v : defaultValue;
}

bool settingBool(QSqlDatabase& db, const SiteSetting& setting)
{
    // The empty default makes a missing row fall through like an unrecognised value, so both end
    // at the declared default below.
    const QString v = settingText(db, setting.Group(), setting.Name(), QString()).toUpper();
    if (v == QLatin1String("1") || v == QLatin1String("TRUE") || v == QLatin1String("-1")) return true;
    if (v == QLatin1String("0") || v == QLatin1String("FALSE")) return false;
    const QString d = setting.DefaultText().toUpper();
    return d == QLatin1String("TRUE") || d == QLatin1String("1");
}

ProcArgs::ProcArgs(const QString& procedure, QList<ProcParam>& params, int expected) : m_params(params)
{
    // Only too few parameters is an error; extra ones pass.
    if (params.size() < expected)
        throw EDatabaseError(QStringLiteral("Procedure %1 expects %2 parameters, %3 were supplied.")
                                 .arg(procedure)
                                 .arg(expected)
                                 .arg(params.size()));
}

QString ProcArgs::text(int index, int width) const
{
    const QVariant& v = m_params.at(index).value;
    if (v.isNull()) return {};
    QString t = v.toString();
    // Cutting may leave a lone high surrogate at the end; chopping it keeps the pair whole, so a
    // pair at positions 15 and 16 with width 15 gives 14 characters.
    if (t.size() > width) {
        t.truncate(width);
        if (t.at(width - 1).isHighSurrogate()) t.chop(1);
    }
    return t;
}

bool ProcArgs::flag(int index) const
{
    const QVariant& v = m_params.at(index).value;
    if (v.metaType().id() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toUpper();
        return s == QLatin1String("TRUE") || s == QLatin1String("1") || s == QLatin1String("-1");
    }
    // Non-text values count as true when toBool is true or the integer is nonzero; NULL gives
    // false.
    return v.toBool() || v.toInt() != 0;
}

void ProcArgs::setText(int index, const QString& value, int width)
{
    m_params[index].value = value.left(width);
}

void ProcArgs::setFlag(int index, bool value)
{
    m_params[index].value = value;
}

QSqlQuery exec(QSqlDatabase& db, const QString& sql, const QVariantList& params)
{
    QSqlQuery q(db);
    if (!q.prepare(sql)) throw EDatabaseError(q.lastError().text());
    for (const QVariant& p : params)
        q.addBindValue(p);
    if (!q.exec()) throw EDatabaseError(q.lastError().text());
    return q;
}

int waitWhileBusy(const std::function<int()>& attempt)
{
    QElapsedTimer timer;
    timer.start();
    // The delay doubles from 200 µs: 200, 400, … 12800, then 20000 µs for every later try.
    unsigned delayUs = 200;
    for (;;) {
        const int rc = attempt();
        // The 30-second limit is checked only after a try, so that last try's code is what is
        // returned.
        if (!SqliteApi::isBusy(rc) || timer.elapsed() > 30000) return rc;
        QThread::usleep(delayUs);
        delayUs = qMin(delayUs * 2, 20000u);
    }
}

namespace {
// Runs a statement that may meet another writer's lock, waiting as waitWhileBusy does.
void execWaiting(sqlite3* h, const char* sql)
{
    const int rc = waitWhileBusy([h, sql] { return sqlite3_exec(h, sql, nullptr, nullptr, nullptr); });
    if (rc != SQLITE_OK)
        throw EDatabaseError(QStringLiteral("%1 failed: %2")
                                 .arg(QString::fromLatin1(sql), QString::fromUtf8(sqlite3_errmsg(h))));
}
} // namespace

WriteTransaction::WriteTransaction(QSqlDatabase& db) : m_db(db)
{
    sqlite3* h = handleOf(db);
    if (!h) {
        if (!db.transaction()) throw EDatabaseError(db.lastError().text());
    } else if (sqlite3_get_autocommit(h)) {
        execWaiting(h, "BEGIN IMMEDIATE");
    } else {
        m_savepoint = true;
        execWaiting(h, "SAVEPOINT kv_routine");
    }
    m_open = true;
}

WriteTransaction::~WriteTransaction()
{
    // Rollback failures are ignored because a destructor must not throw.
    if (!m_open) return;
    sqlite3* h = handleOf(m_db);
    if (!h)
        m_db.rollback();
    else if (m_savepoint)
        sqlite3_exec(h, "ROLLBACK TO kv_routine; RELEASE kv_routine", nullptr, nullptr, nullptr);
    else
        sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
}

void WriteTransaction::commit()
{
    sqlite3* h = handleOf(m_db);
    if (!h) {
        if (!m_db.commit()) throw EDatabaseError(m_db.lastError().text());
    } else {
        // m_open is cleared only after success, so if commit throws, the destructor still rolls
        // back.
        execWaiting(h, m_savepoint ? "RELEASE kv_routine" : "COMMIT");
    }
    m_open = false;
}

} // namespace Routines
