// Operations settings in the configuration data module (see dmVARDOOperations.h).
#include "app/dmVARDOOperations.h"

#include "app/dmVARDO.h"
#include "foundation/KvDBLib.h"
#include "foundation/KvMSAccess.h"
#include "foundation/KvMSSearchQuery.h"
#include "platform/DataSource.h"
#include "platform/Field.h"

using VardoCatalogue::Decl;
using VardoCatalogue::index;

namespace {

// The check-in/out reason code shown as its built-in name for the four system codes.
const QString kReasonTranslation =
    QStringLiteral("CASE CheckInOutReasonCode WHEN -1 THEN 'Booked' WHEN -2 THEN 'Released'\n"
                   "  WHEN -3 THEN 'In For Weekend' WHEN -4 THEN 'Out For Weekend'\n"
                   "  ELSE CheckInOutReasonString END AS CheckInOutReasonStringTranslation");

} // namespace

// Vendors and check-in/out reasons are search queries with case-insensitive indexes. The
// checked-out list is a read-only query over the same reasons table.
void TVardoOperations::Create()
{
    TdtmVARDO& m = Module();
    tblCFGVendor = m.SearchQuery("tblCFGVendor", "dsCFGVendor", dsCFGVendor, m.dbJail,
                                 QStringLiteral("SELECT * FROM CFGVENDOR (READUNCOMMITTED)\n"
                                                "ORDER BY VENDORNO"));
    tblCFGVendor->IndexDefs() = {index("VENDORNO", "VENDORNO"), index("VENDORNAME", "VENDORNAME")};
    Decl(tblCFGVendor)
        .str("VENDORNO", 15)
        .str("VENDORNAME", 15)
        .str("STREET", 25)
        .str("CITY", 15)
        .str("STATE", 15)
        .str("ZIP", 15)
        .str("PHONENO", 15)
        .str("EMAIL", 15)
        .flt("COMMISSION")
        .flt("VENDORTAX")
        .boolean("PRIMARYVENDOR")
        .def(false)
        .str("INTERFACETYPE", 15)
        .str("INTERFACE_DLL", 30)
        .boolean("ACTIVE")
        .def(false)
        .str("FILEPATH", 255)
        .uniqueKey();

    tblCFGDLL = m.Table("tblCFGDLL", "dsCFGDLL", dsCFGDLL, m.dbJail, QStringLiteral("CFGDLL"));
    Decl(tblCFGDLL).str("DLL_NAME", 30).str("TYPE", 25).uniqueKey();

    // The translated column shows the fixed names for codes -1 to -4 and the stored string for any
    // other code. It is built from the same text used by tblCheckedOutReasons, so both lists name
    // system codes alike.
    tblCFGCHECKINOUTREASONS = m.SearchQuery(
        "tblCFGCHECKINOUTREASONS", "dtsCFGCHECKINOUTREASONS", dtsCFGCHECKINOUTREASONS, m.dbJail,
        QStringLiteral(
            "SELECT CheckInOutReasonCode, ReasonIsForCheckIn, ClockStopsOnCheckOutFlag, UNIQUEKEY, "
            "KeepCell,\n"
            "  BilledStopsOnCheckOut, UseOptionalTimeIntervalToDefineDays, CheckInOutReasonString,\n"
            "  IncludeOnAverageDailyPopulationReport,\n  ") +
            kReasonTranslation +
            QStringLiteral("\nFROM CFGCHECKINOUTREASONS\nORDER BY CheckInOutReasonString"));
    // The select includes a computed column beside the table's own. The table to update is
    // therefore named explicitly.
    tblCFGCHECKINOUTREASONS->setUpdateTableName(QStringLiteral("CFGCHECKINOUTREASONS"));
    tblCFGCHECKINOUTREASONS->IndexDefs() = {
        index("ReasonIsForCheckIn", "ReasonIsForCheckIn"),
        index("UseOptionalTimeIntervalToDefineDays", "UseOptionalTimeIntervalToDefineDays"),
        index("UNIQUEKEY", "UNIQUEKEY")};

    // Only reasons with ReasonIsForCheckIn = 0 are listed. Ordering by code puts the negative
    // system codes before any positive code.
    tblCheckedOutReasons =
        m.Query("tblCheckedOutReasons", "dtsCheckedOutReasons", dtsCheckedOutReasons, m.dbJail,
                QStringLiteral("SELECT CheckInOutReasonCode,\n  ") + kReasonTranslation +
                    QStringLiteral("\nFROM CFGCHECKINOUTREASONS (READUNCOMMITTED)\n"
                                   "WHERE ReasonIsForCheckIn = 0\n"
                                   "ORDER BY CheckInOutReasonCode"));
    // The list only offers reasons for choosing and is never written through.
    tblCheckedOutReasons->setReadOnly(true);

    tblCFGFINGERPRINT = m.Table("tblCFGFINGERPRINT", "dtsCFGFINGERPRINT", dtsCFGFINGERPRINT, m.dbJail,
                                QStringLiteral("CFGFINGERPRINT"));
    m.WithoutInsertRule({tblCFGDLL});
}

void TVardoOperations::SetSortOrders()
{
    SetOrderBy(tblCFGVendor, QStringLiteral("VENDORNO"));
    SetOrderBy(tblCFGCHECKINOUTREASONS, QStringLiteral("CheckInOutReasonString"));
}

QString TVardoOperations::GetPrimaryVendor()
{
    // When several vendors are flagged primary, the first row returned wins. An error gives a
    // warning and no value, so empty is returned.
    const auto vendor = TdtmVARDO::FirstValueOrWarn(
        Module().QryGeneric,
        QStringLiteral("SELECT VENDORNO FROM CFGVENDOR (READUNCOMMITTED)\n"
                       "WHERE PRIMARYVENDOR = 1"),
        {}, {}, QStringLiteral(" Error On Procedure: TdtmVARDO.GetPrimaryVendor"));
    return vendor ? vendor->toString() : QString();
}

std::optional<int> TVardoOperations::MaxCheckInOutReasonCode()
{
    DataSet* q = Module().QryGeneric;
    try {
        TdtmVARDO::PrepareScratch(q,
                                  QStringLiteral("SELECT MAX(CheckInOutReasonCode) AS MAX\n"
                                                 "FROM CfgCheckInOutReasons (READUNCOMMITTED)"),
                                  {}, {});
        q->open();
        // MAX over an empty table still returns one row holding NULL. That null becomes nullopt,
        // which is how "no reasons at all" is told apart from a real code.
        const QVariant highest = q->isEmpty() ? QVariant() : q->field(0)->value();
        q->close();
        if (highest.isNull()) return std::nullopt;
        return highest.toInt();
    } catch (...) {
        TdtmVARDO::CloseQuietly(q);
        throw;
    }
}

bool TVardoOperations::CheckInOutReasonCodeInUse(int code)
{
    DataSet* q = Module().QryGeneric;
    try {
        TdtmVARDO::PrepareScratch(
            q,
            QStringLiteral("SELECT COUNT(*) FROM CFGCHECKINOUTREASONS (READUNCOMMITTED)\n"
                           "WHERE CheckInOutReasonCode = :Code"),
            {{QStringLiteral("Code"), code}}, {FieldType::Integer});
        q->open();
        // True when at least one stored reason has the code. An empty result also counts as not in
        // use.
        const bool inUse = !q->isEmpty() && q->field(0)->value().toInt() > 0;
        q->close();
        return inUse;
    } catch (...) {
        TdtmVARDO::CloseQuietly(q);
        throw;
    }
}

bool TVardoOperations::VendorNumberInUse(const QString& vendorNo, const QString& ownKey)
{
    DataSet* query = Module().qryCFGCount;
    // A key bound as null would compare unknown and hide every other vendor.
    TdtmVARDO::PrepareScratch(
        query,
        QStringLiteral("SELECT COUNT(*) FROM CFGVENDOR (READUNCOMMITTED)\n"
                       "WHERE RTRIM(VENDORNO) = RTRIM(:VENDORNO) AND UNIQUEKEY <> :UNIQUEKEY"),
        {{QStringLiteral("VENDORNO"), vendorNo},
         {QStringLiteral("UNIQUEKEY"), ownKey.isNull() ? QStringLiteral("") : ownKey}},
        {FieldType::String, FieldType::String});
    try {
        query->open();
        // The key is compared with <>, so a vendor's own row never counts against it and a number
        // taken only by itself returns false.
        const int others = query->isEmpty() ? 0 : query->field(0)->value().toInt();
        query->close();
        return others > 0;
    } catch (...) {
        TdtmVARDO::CloseQuietly(query);
        throw;
    }
}
