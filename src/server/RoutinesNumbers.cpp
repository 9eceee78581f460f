#include "RoutinesNumbers.h"

#include "RoutinesCommon.h"
#include "platform/EmbeddedServer.h"
#include "platform/KvExceptions.h"
#include "platform/SqliteStatement.h"

#include <QSqlQuery>

namespace Routines {

namespace {
int getNextNumber(QSqlDatabase& db, QList<ProcParam>& params)
{
    ProcArgs a(QStringLiteral("kvsp_GetNextNumber"), params, 4);
    int code = 0;
    const QString number = nextNumber(db, a.text(0, 3), a.text(1, 4), a.text(2, 22), &code);
    if (code == 0)
        a.setText(3, number, 15);
    else
        a.setText(3, code == 1 ? QStringLiteral("NO NUMBER TYPE") : QStringLiteral("OVERFLOW"), 15);
    return code;
}

// The property-item UCR configuration of the site: one row per property type of the
// configuration table CfgPropertyType with the UCR code that property items of that type
// are reported under, in the order of the description (then the code, then the key, so
// that equal descriptions keep one order). Columns: UniqueKey, Description, UCRCode,
// as text; a type without a code has a null UCRCode. The call takes no parameters and
// returns 0. Descriptions and codes come back as stored, without trailing blanks.
int getPropertyItemUCRConfiguration(QSqlDatabase& db, QList<ProcParam>&, ProcResultSet& result)
{
    result.columns = {QStringLiteral("UniqueKey"), QStringLiteral("Description"), QStringLiteral("UCRCode")};
    QSqlQuery q =
        exec(db, QStringLiteral("SELECT UniqueKey, RTRIM(Description), RTRIM(UCRCode) FROM CfgPropertyType"
                                " ORDER BY Description, UCRCode, UniqueKey"));
    auto text = [&q](int column) {
        const QVariant v = q.value(column);
        return v.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(v.toString());
    };
    while (q.next())
        result.rows.append(QVariantList{text(0), text(1), text(2)});
    return 0;
}
} // namespace

namespace {
enum class Advance
{
    Taken,
    NoRow
};

// Moves the sequence on by one in one statement and gives the new number, inside the
// caller's write transaction. NoRow: no such sequence, or the next number would not fit.
Advance advance(sqlite3* h, const QString& type, const QString& agency, const QString& key, qint64& number)
{
    SqliteApi::Statement st(h, "UPDATE CfgNextNumber SET LASTNUMBER = MAX(LASTNUMBER + 1, STARTNUMBER)"
                               " WHERE TYPE = ? AND AGENCY = ? AND SERVERKEY = ?"
                               " AND MAX(LASTNUMBER + 1, STARTNUMBER) <= 999999999999999"
                               " RETURNING LASTNUMBER");
    st.bind(1, type).bind(2, agency).bind(3, key);
    bool found = false;
    const int rc = waitWhileBusy([&] {
        st.reset();
        found = false;
        int step = st.tryStep();
        if (step == SQLITE_ROW) {
            found = true;
            number = st.int64(0);
            step = st.tryStep();
        }
        return step;
    });
    if (rc != SQLITE_DONE) st.fail(rc);
    return found ? Advance::Taken : Advance::NoRow;
}
} // namespace

QString nextNumber(QSqlDatabase& db, const QString& numberType, const QString& agency,
                   const QString& serverKey, int* code)
{
    // A missing agency or server key is the empty text (never NULL) in the sequence's key.
    auto text = [](const QString& s) { return s.isNull() ? QStringLiteral("") : s; };
    const QString type = numberType.trimmed().toUpper();
    const QString agcy = text(agency.trimmed().toUpper());
    const QString key = text(serverKey.trimmed());
    auto fail = [&](int c) {
        if (code) *code = c;
        return QString();
    };
    if (type.isEmpty()) return fail(1);
    sqlite3* h = handleOf(db);
    if (!h) throw EDatabaseError(QStringLiteral("Number sequences are kept by the embedded server only."));

    // The write lock is taken before the sequence is read (BEGIN IMMEDIATE): stations
    // drawing numbers at once then queue on the lock instead of each finding its read
    // outdated and starting over. The number is handed out only after the commit, which
    // is flushed to disk (the connection runs with synchronous=FULL), so it never comes
    // back after a power loss; inside a transaction of the caller it is that transaction's.
    qint64 next = 0;
    WriteTransaction tx(db);
    if (advance(h, type, agcy, key, next) == Advance::NoRow) {
        // First use of the sequence, or its end: create it if missing and try again.
        exec(db,
             QStringLiteral(
                 "INSERT OR IGNORE INTO CfgNextNumber (TYPE, AGENCY, SERVERKEY, LASTNUMBER, STARTNUMBER, "
                 "UNIQUEKEY) VALUES (?, ?, ?, 0, 1, ?)"),
             {type, agcy, key, newUniqueKey()});
        if (advance(h, type, agcy, key, next) == Advance::NoRow) return fail(2);
    }
    tx.commit();
    if (code) *code = 0;
    return QString::number(next);
}

void registerNumberProcedures()
{
    // A number handed out must survive a power loss: every commit is flushed to disk.
    EmbeddedServer::registerConnectionInit([](sqlite3* handle, QSqlDatabase&) {
        sqlite3_exec(handle, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    });
    EmbeddedServer::registerProcedure(QStringLiteral("kvsp_GetNextNumber"), getNextNumber);
    EmbeddedServer::registerRowProcedure(QStringLiteral("kvsp_GetPropertyItemUCRConfiguration"),
                                         getPropertyItemUCRConfiguration);
}

} // namespace Routines
