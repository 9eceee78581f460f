#include "RoutinesNumbers.h"

#include "RoutinesCommon.h"
#include "platform/EmbeddedServer.h"
#include "platform/KvExceptions.h"

#include <QSqlQuery>

namespace Routines {

namespace {
constexpr qint64 kLargest = 999999999999999LL;  // 15 digits

int getNextNumber(QSqlDatabase& db, QList<ProcParam>& params)
{
    ProcArgs a(QStringLiteral("kvsp_GetNextNumber"), params, 4);
    int code = 0;
    const QString number = nextNumber(db, a.text(0, 3), a.text(1, 4), a.text(2, 22), &code);
    if (code == 0) a.setText(3, number, 15);
    else a.setText(3, code == 1 ? QStringLiteral("NO NUMBER TYPE") : QStringLiteral("OVERFLOW"), 15);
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
    QSqlQuery q = exec(db, QStringLiteral("SELECT UniqueKey, RTRIM(Description), RTRIM(UCRCode) FROM CfgPropertyType"
                                          " ORDER BY Description, UCRCode, UniqueKey"));
    auto text = [&q](int column) {
        const QVariant v = q.value(column);
        return v.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(v.toString());
    };
    while (q.next()) result.rows.append(QVariantList{text(0), text(1), text(2)});
    return 0;
}
}  // namespace

QString nextNumber(QSqlDatabase& db, const QString& numberType, const QString& agency, const QString& serverKey,
                   int* code)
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

    WriteTransaction tx(db);
    exec(db,
         QStringLiteral("INSERT OR IGNORE INTO CfgNextNumber (TYPE, AGENCY, SERVERKEY, LASTNUMBER, STARTNUMBER, UNIQUEKEY)"
                        " VALUES (?, ?, ?, 0, 1, ?)"),
         {type, agcy, key, newUniqueKey()});
    QSqlQuery q = exec(db,
                       QStringLiteral("SELECT LASTNUMBER, STARTNUMBER FROM CfgNextNumber"
                                      " WHERE TYPE = ? AND AGENCY = ? AND SERVERKEY = ?"),
                       {type, agcy, key});
    if (!q.next()) throw EDatabaseError(QStringLiteral("The number sequence %1 could not be created.").arg(type));
    const qint64 last = q.value(0).toLongLong();
    const qint64 start = q.value(1).toLongLong();
    q.finish();
    const qint64 next = qMax(last + 1, start);
    if (next > kLargest || next < 0) return fail(2);
    exec(db, QStringLiteral("UPDATE CfgNextNumber SET LASTNUMBER = ? WHERE TYPE = ? AND AGENCY = ? AND SERVERKEY = ?"),
         {next, type, agcy, key});
    tx.commit();
    if (code) *code = 0;
    return QString::number(next);
}

void registerNumberProcedures()
{
    EmbeddedServer::registerProcedure(QStringLiteral("kvsp_GetNextNumber"), getNextNumber);
    EmbeddedServer::registerRowProcedure(QStringLiteral("kvsp_GetPropertyItemUCRConfiguration"),
                                         getPropertyItemUCRConfiguration);
}

}  // namespace Routines
