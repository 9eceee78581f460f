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

// The property-item configuration of the site: the procedure's rows are what a
// caller reads from CfgPropertyType; the embedded server has nothing to prepare, so
// the call succeeds without changing anything.
int getPropertyItemUCRConfiguration(QSqlDatabase&, QList<ProcParam>&)
{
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
    EmbeddedServer::registerProcedure(QStringLiteral("kvsp_GetPropertyItemUCRConfiguration"),
                                      getPropertyItemUCRConfiguration);
}

}  // namespace Routines
