/*
 * Reads and writes the site-wide settings kept as rows of the SharedINI table, over one
 * configuration connection that every query here shares. Reads go through a statement kept
 * prepared on that connection, then drop trailing blanks and fall back to the caller's default.
 * Writes first check the column widths and count the matching rows. When there are none they
 * insert a row; otherwise, or when a concurrent insert is refused, they update. Each failure is
 * caught in the operation where it happens and passed to ReportError, which uses the installed
 * reporter or the message service.
 */
#include "settings/dmSharedINI.h"

#include "foundation/KvConfigInfo.h"
#include "foundation/KvDataModule.h"
#include "foundation/KvMSAccess.h"
#include "foundation/KvSQLDatabase.h"
#include "platform/KvExceptions.h"
#include "platform/MessageService.h"
#include "settings/SiteConnection.h"

TdtmSharedINI* dtmSharedINI = nullptr;

namespace SharedIniText {

// The texts are compared exactly, without trimming: " 1" or "01" gives the default, while
// ToInteger would accept " 1".
bool ToBoolean(const QString& text, bool defaultValue)
{
    if (text == QLatin1String("1") || text.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0)
        return true;
    if (text == QLatin1String("0") || text.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0)
        return false;
    return defaultValue;
}

int ToInteger(const QString& text, int defaultValue)
{
    // Blanks around the number are dropped, so " 42 " reads as 42.
    const QString t = text.trimmed();
    if (t.isEmpty()) return defaultValue;
    // Decimal digits only: "0x10", "1e3", "12.0" and the like are not whole numbers here.
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        // The check on values below 128 refuses non-ASCII digits, which isDigit accepts but the
        // stored format never uses.
        if (c.isDigit() && c.unicode() < 128) continue;
        // A sign is allowed only in the first place and only when something follows it: "+5" gives
        // 5, while "-" or "5-" gives the default.
        if (i == 0 && (c == QLatin1Char('-') || c == QLatin1Char('+')) && t.size() > 1) continue;
        return defaultValue;
    }
    bool ok = false;
    // The scan does not limit the length, so toInt still checks the range: "99999999999" passes
    // the scan, overflows int, sets ok to false and gives the default.
    const int value = t.toInt(&ok, 10);
    return ok ? value : defaultValue;
}

QString FromBoolean(bool value)
{
    return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

QString FromInteger(int value)
{
    return QString::number(value);
}

} // namespace SharedIniText

namespace {

// The query is created with owner as its parent, so it lives as long as the module that owns it.
TKvMSQuery* makeQuery(QObject* owner, TKvSQLDatabase* db, const char* name, const QString& sql)
{
    auto* q = new TKvMSQuery(owner);
    q->setObjectName(QString::fromLatin1(name));
    q->setConnection(db);
    q->setSql(sql);
    return q;
}

// An empty text must reach the table as '' (a null QString would be bound as NULL).
QVariant textValue(const QString& s)
{
    return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s);
}

// The width counts QString characters. The EDatabaseError thrown here is caught by
// WriteVariableValue; for example, a 101-character group against a width of 100 is reported as
// "101 characters long; at most 100 fit".
void checkWidth(const QString& text, int width, const char* column)
{
    if (text.size() > width)
        throw EDatabaseError(QStringLiteral("The text for %1 is %2 characters long; at most %3 fit")
                                 .arg(QString::fromLatin1(column))
                                 .arg(text.size())
                                 .arg(width));
}

} // namespace

TdtmSharedINI::TdtmSharedINI(QObject* AOwner) : QObject(AOwner)
{
    setObjectName(QStringLiteral("dtmSharedINI"));
    KVConfigInfo = new TKvConfigInfo(this);
    KVConfigInfo->setObjectName(QStringLiteral("KVConfigInfo"));
    dbCFG = NewSiteConnection(this, QStringLiteral("dbCFG"), KVConfigInfo, QStringLiteral("CFG"));

    qryGetVariableValue =
        makeQuery(this, dbCFG, "qryGetVariableValue",
                  QStringLiteral("SELECT VariableGroup, VariableId, VariableValue, UNIQUEKEY\n"
                                 "FROM SharedINI\n"
                                 "WHERE VariableGroup = :VariableGroup AND VariableId = :VariableId"));
    // GetStringValue runs the same select through m_valueRead, with positional parameters, instead
    // of through this dataset.
    qryGetVariableValue->setReadOnly(true);
    m_valueRead = std::make_unique<SqlKeptRead>(
        dbCFG, QStringLiteral("SELECT VariableGroup, VariableId, VariableValue, "
                              "UNIQUEKEY FROM SharedINI "
                              "WHERE VariableGroup = ? AND VariableId = ?"));
    qryCountVariableId =
        makeQuery(this, dbCFG, "qryCountVariableId",
                  QStringLiteral("SELECT COUNT(VariableId) AS VariableCount\n"
                                 "FROM SharedINI\n"
                                 "WHERE VariableGroup = :VariableGroup AND VariableId = :VariableId"));
    qryCountVariableId->setReadOnly(true);
    // Group and id are set to the very values they are matched on, so only the value changes.
    // Every row that matches is updated, including duplicates.
    qryUpdateVariableValue = makeQuery(
        this, dbCFG, "qryUpdateVariableValue",
        QStringLiteral(
            "UPDATE SharedIni\n"
            "SET VariableGroup = :VariableGroup, VariableId = :VariableId, VariableValue = :VariableValue\n"
            "WHERE VariableGroup = :VariableGroup AND VariableId = :VariableId"));
    // UniqueKey is generated by a function on the server, so the caller never supplies it.
    qryInsertVariableValue = makeQuery(
        this, dbCFG, "qryInsertVariableValue",
        QStringLiteral(
            "INSERT INTO SharedIni (VariableGroup, VariableId, VariableValue, UniqueKey)\n"
            "VALUES (:VariableGroup, :VariableId, :VariableValue, kvadmin.dbo.fnkv_GetUniqueID(NEWID()))"));
}

TdtmSharedINI::~TdtmSharedINI()
{
    // The global is cleared only when it points at this instance, so destroying a second module
    // leaves it in place.
    if (dtmSharedINI == this) dtmSharedINI = nullptr;
}

void TdtmSharedINI::ReportError(const std::exception& error, const char* operation)
{
    const QString text = TKvDataModule::ErrorText(error) + QStringLiteral(" / Procedure : TdtmSharedINI.") +
                         QString::fromLatin1(operation);
    if (m_errorReporter)
        m_errorReporter(text);
    else
        MessageService::instance().error(text);
}

QString TdtmSharedINI::GetStringValue(const QString& VariableGroup, const QString& VariableId,
                                      const QString& DefaultValue)
{
    // qryGetVariableValue's statement, run on its kept read: the row's VariableValue as the
    // dataset would give it (trailing blanks trimmed, NULL as empty), else the default.
    QString result;
    try {
        // Both key parts go through textValue, so a null QString is bound as empty text rather
        // than NULL. A read error returns empty text, not DefaultValue.
        if (!m_valueRead->readText({textValue(VariableGroup), textValue(VariableId)}, 2, result))
            return DefaultValue;
    } catch (const std::exception& e) {
        ReportError(e, "GetStringValue");
        return QString();
    }
    // Only trailing spaces are removed and leading ones stay: "abc  " becomes "abc" and "   "
    // becomes empty.
    if (!result.isEmpty() && result.back() == QLatin1Char(' ')) {
        qsizetype n = result.size();
        while (n > 0 && result.at(n - 1) == QLatin1Char(' '))
            --n;
        result.truncate(n);
    }
    return result;
}

bool TdtmSharedINI::GetBooleanValue(const QString& VariableGroup, const QString& VariableId,
                                    bool DefaultValue)
{
    // A null default is passed here, so a missing row yields empty text, which ToBoolean turns
    // into DefaultValue. A read error also ends up at DefaultValue.
    return SharedIniText::ToBoolean(GetStringValue(VariableGroup, VariableId, QString()), DefaultValue);
}

int TdtmSharedINI::GetIntegerValue(const QString& VariableGroup, const QString& VariableId, int DefaultValue)
{
    return SharedIniText::ToInteger(GetStringValue(VariableGroup, VariableId, QString()), DefaultValue);
}

void TdtmSharedINI::WriteVariableValue(const QString& VariableGroup, const QString& VariableId,
                                       const QString& VariableValue)
{
    try {
        // All three widths are checked before any database work, so one over-long text means
        // nothing is written at all.
        checkWidth(VariableGroup, GroupWidth, "VariableGroup");
        checkWidth(VariableId, IdWidth, "VariableId");
        checkWidth(VariableValue, ValueWidth, "VariableValue");
    } catch (const std::exception& e) {
        ReportError(e, "WriteVariableValue");
        return;
    }
    // Closing first resets the shared query before its parameters are bound again. The insert and
    // the update both take the same three parameter names.
    auto run = [&](TKvMSQuery* q) {
        q->close();
        q->setParamValue(QStringLiteral("VariableGroup"), textValue(VariableGroup));
        q->setParamValue(QStringLiteral("VariableId"), textValue(VariableId));
        q->setParamValue(QStringLiteral("VariableValue"), textValue(VariableValue));
        q->execSql();
    };
    // CheckIfExist reports its own errors (and then answers true, so an update is tried).
    try {
        // When CheckIfExist fails it answers true, so the code goes straight to the update, which
        // may then change no rows. An insert refused with EKvException is counted again; if the
        // row is there now, the update follows, otherwise the error goes on to the outer catch.
        if (!CheckIfExist(VariableGroup, VariableId)) {
            try {
                run(qryInsertVariableValue);
                return;
            } catch (const EKvException&) {
                // Another station may have inserted the setting since it was counted: the
                // embedded server's unique index on group and name refuses a second row,
                // and the row that is there now is updated instead.
                if (!CheckIfExist(VariableGroup, VariableId)) throw;
            }
        }
        run(qryUpdateVariableValue);
    } catch (const std::exception& e) {
        ReportError(e, "WriteVariableValue");
    }
}

void TdtmSharedINI::WriteIntegerValue(const QString& VariableGroup, const QString& VariableId,
                                      int VariableValue)
{
    WriteVariableValue(VariableGroup, VariableId, SharedIniText::FromInteger(VariableValue));
}

void TdtmSharedINI::WriteBooleanValue(const QString& VariableGroup, const QString& VariableId,
                                      bool VariableValue)
{
    WriteVariableValue(VariableGroup, VariableId, SharedIniText::FromBoolean(VariableValue));
}

void TdtmSharedINI::WriteBooleanValue(const QString& VariableGroup, const QString& VariableId,
                                      int VariableValue)
{
    // The number is stored as decimal text. For example, 1 stores "1" and reads back true, while 2
    // stores "2" and reads back as the caller's default.
    WriteVariableValue(VariableGroup, VariableId, SharedIniText::FromInteger(VariableValue));
}

void TdtmSharedINI::WriteStringValue(const QString& VariableGroup, const QString& VariableId,
                                     const QString& VariableValue)
{
    WriteVariableValue(VariableGroup, VariableId, VariableValue);
}

bool TdtmSharedINI::CheckIfExist(const QString& VariableGroup, const QString& VariableId)
{
    try {
        qryCountVariableId->close();
        qryCountVariableId->setParamValue(QStringLiteral("VariableGroup"), textValue(VariableGroup));
        qryCountVariableId->setParamValue(QStringLiteral("VariableId"), textValue(VariableId));
        qryCountVariableId->open();
        qryCountVariableId->first();
        // The count can be above one when duplicate rows exist; any count above zero means the
        // setting exists.
        const int count = qryCountVariableId->fieldByName(QStringLiteral("VariableCount"))->asInteger();
        qryCountVariableId->close();
        return count > 0;
    } catch (const std::exception& e) {
        ReportError(e, "CheckIfExist");
        // The close has its own try block, so a second failure cannot escape this handler.
        try {
            qryCountVariableId->close();
        } catch (const std::exception&) {
        }
        return true;
    }
}

QList<SharedIniEntry> TdtmSharedINI::ListVariables(const QString& VariableGroup, bool* ok)
{
    QList<SharedIniEntry> entries;
    if (ok) *ok = false;
    try {
        // The query is local to this call and is destroyed at the end of the try block, even when
        // an exception is thrown.
        TKvMSQuery q;
        q.setConnection(dbCFG);
        q.setReadOnly(true);
        q.setSql(VariableGroup.isEmpty()
                     ? QStringLiteral("SELECT VariableGroup, VariableId, VariableValue FROM SharedINI\n"
                                      "ORDER BY VariableGroup, VariableId")
                     : QStringLiteral("SELECT VariableGroup, VariableId, VariableValue FROM SharedINI\n"
                                      "WHERE VariableGroup = :VariableGroup\n"
                                      "ORDER BY VariableGroup, VariableId"));
        // The parameter is bound only for the filtered statement. An empty group selects every
        // group, so a group whose name is empty text cannot be listed on its own.
        if (!VariableGroup.isEmpty()) q.setParamValue(QStringLiteral("VariableGroup"), VariableGroup);
        q.open();
        for (q.first(); !q.eof(); q.next())
            entries.append({q.fieldByName(QStringLiteral("VariableGroup"))->asString(),
                            q.fieldByName(QStringLiteral("VariableId"))->asString(),
                            q.fieldByName(QStringLiteral("VariableValue"))->asString()});
        q.close();
        if (ok) *ok = true;
    } catch (const std::exception& e) {
        ReportError(e, "ListVariables");
        // Rows read before the failure are dropped, so the caller gets either the full list or an
        // empty one.
        entries.clear();
    }
    return entries;
}
