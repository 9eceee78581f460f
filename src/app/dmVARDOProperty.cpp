// Property in the configuration data module (see dmVARDOProperty.h).
#include "app/dmVARDOProperty.h"

#include "app/dmVARDO.h"
#include "foundation/KvDBLib.h"
#include "foundation/KvMSAccess.h"
#include "platform/DataSource.h"

using VardoCatalogue::Decl;

void TVardoProperty::Create()
{
    TdtmVARDO& m = Module();

    // The query names its database and schema explicitly and is ordered by location code. The
    // update table name tells writes where to go.
    tblCFGPROPL = m.Query(
        "tblCFGPROPL", "dsCFGPROPL", dsCFGPROPL, m.dbJail,
        QStringLiteral("SELECT LOCKEY, LOCATIONCODE, LOCATION, ALLOW, ONLOC, AVAILABLE, DefaultLocation,\n"
                       "  UNIQUEKEY\n"
                       "FROM [Jail].[dbo].[CFGPROPL]\n"
                       "ORDER BY LOCATIONCODE"));
    tblCFGPROPL->setUpdateTableName(QStringLiteral("CFGPROPL"));
    Decl(tblCFGPROPL)
        .identity("LOCKEY")
        .str("LOCATIONCODE", 5)
        .str("LOCATION", 30)
        .integer("ALLOW")
        .integer("ONLOC")
        .boolean("AVAILABLE")
        .boolean("DefaultLocation")
        .uniqueKey();

    // A detail of the locations; the property storage window sets the link fields it needs.
    tblCFGPROPC = m.Table("tblCFGPROPC", "dsCFGPROPC", dsCFGPROPC, m.dbJail, QStringLiteral("CFGPROPC"));
    // Containers follow the current location row of dsCFGPROPL as their master.
    tblCFGPROPC->setMasterSource(dsCFGPROPL);
    Decl(tblCFGPROPC)
        .str("CONTAINER", 30, "Storage Description")
        .str("LOCATIONCODE", 5)
        .integer("LOCKEY")
        .boolean("AVAILABLE")
        .def(false)
        .int64("CONTAINERID")
        .uniqueKey();

    // ContainersOnLocation counts every container at the location. AmountUse2 counts distinct
    // non-zero container ids with items of an existing booking at that location, and ISNULL makes
    // an empty count 0. The calculated Full field compares the two.
    qryPropertyLocations = m.Query(
        "qryPropertyLocations", "dtsPropertyLocations", dtsPropertyLocations, m.dbJail,
        QStringLiteral(
            "SELECT P.uniquekey, P.lockey, P.locationcode, P.location,\n"
            "  (SELECT COUNT(*) FROM cfgpropc C (READUNCOMMITTED) WHERE C.lockey = P.lockey)\n"
            "    AS ContainersOnLocation,\n"
            "  ISNULL((SELECT COUNT(DISTINCT I.containerid)\n"
            "          FROM jbpitems I (READUNCOMMITTED)\n"
            "          JOIN Jailbook B (READUNCOMMITTED) ON B.bookno = I.bookno\n"
            "          WHERE I.lockey = P.lockey AND I.containerid <> 0\n"
            "            AND EXISTS (SELECT 1 FROM jbiprop J (READUNCOMMITTED) WHERE J.lockey = I.lockey)),\n"
            "         0) AS AmountUse2\n"
            "FROM cfgpropl P (READUNCOMMITTED)\n"
            "ORDER BY Location"));
    qryPropertyLocations->setUpdateTableName(QStringLiteral("cfgpropl"));
    // The key and both counts are read-only, since they come from the database or from subqueries.
    // Full is calculated and three characters wide, enough for "Yes".
    Decl(qryPropertyLocations)
        .str("uniquekey", 22)
        .int64("lockey")
        .readOnly()
        .str("locationcode", 5)
        .str("location", 30)
        .integer("ContainersOnLocation")
        .readOnly()
        .integer("AmountUse2")
        .readOnly()
        .calculated("Full", 3);

    // The first half lists containers at the location holding no unreleased item of any booking,
    // as "Available". The second half lists containers at the location holding an item of the
    // given booking, labelled by their AVAILABLE flag. UNION merges rows that come out identical
    // from both halves.
    qryContainers =
        m.Query("qryContainers", "dtsContainers", dtsContainers, m.dbJail,
                QStringLiteral(
                    "SELECT C.CONTAINER, 'Available' AS STATUS, C.CONTAINERID, C.UNIQUEKEY, C.AVAILABLE,\n"
                    "  C.LOCATIONCODE, C.LOCKEY\n"
                    "FROM CFGPROPC C (READUNCOMMITTED)\n"
                    "WHERE C.LOCKEY = :LOCKEY\n"
                    "  AND NOT EXISTS (SELECT 1 FROM JBPITEMS I (READUNCOMMITTED)\n"
                    "                  JOIN JAILBOOK B (READUNCOMMITTED) ON B.BOOKNO = I.BOOKNO\n"
                    "                  WHERE I.LOCKEY = C.LOCKEY AND I.CONTAINERID = C.CONTAINERID AND "
                    "I.RELEASE = 0)\n"
                    "UNION\n"
                    "SELECT C.CONTAINER,\n"
                    "  CASE WHEN C.AVAILABLE = 0 THEN 'Used By This Inmate' ELSE 'Available' END AS STATUS,\n"
                    "  C.CONTAINERID, C.UNIQUEKEY, C.AVAILABLE, C.LOCATIONCODE, C.LOCKEY\n"
                    "FROM CFGPROPC C (READUNCOMMITTED)\n"
                    "WHERE C.LOCKEY = :LOCKEY\n"
                    "  AND EXISTS (SELECT 1 FROM JBPITEMS I (READUNCOMMITTED)\n"
                    "              WHERE I.BOOKNO = :BOOKNO AND I.LOCKEY = C.LOCKEY AND I.CONTAINERID = "
                    "C.CONTAINERID)\n"
                    "ORDER BY CONTAINER"));
    // LOCKEY and BOOKNO each occur twice in the statement. Their types are set here, once, before
    // any open.
    qryContainers->paramByName(QStringLiteral("LOCKEY")).dataType = FieldType::Integer;
    qryContainers->paramByName(QStringLiteral("BOOKNO")).dataType = FieldType::String;
    qryContainers->setUpdateTableName(QStringLiteral("CFGPROPC"));
    Decl(qryContainers)
        .str("CONTAINER", 30, "Container")
        .str("STATUS", 20, "Status")
        .readOnly()
        .identity("CONTAINERID")
        .uniqueKey()
        .boolean("AVAILABLE", "In Use?")
        .str("LOCATIONCODE", 5, "Code")
        .integer("LOCKEY");

    // The query starts without SQL. PropertyLocationFull supplies its statement each time it runs.
    qryPropertyLocationFull = m.Query("qryPropertyLocationFull", "dtsPropertyLocationFull",
                                      dtsPropertyLocationFull, m.dbJail, QString());

    // Issuable property.
    tblCfgIssueProp = m.Table("tblCfgIssueProp", "dsCfgIssueProp", dsCfgIssueProp, m.dbJail,
                              QStringLiteral("CfgIssueProp"));
    tblCfgIssuePropSize = m.Table("tblCfgIssuePropSize", "dsCfgIssuePropSize", dsCfgIssuePropSize, m.dbJail,
                                  QStringLiteral("CfgIssuePropSize"));

    // The handler is attached after the fields were declared, because fieldByName needs Full to
    // exist.
    qryPropertyLocations->fieldByName(QStringLiteral("Full"))->onGetText =
        [this](Field* f, QString& text, bool display) { text = qryPropertyLocationsFullGetText(f, display); };
}

void TVardoProperty::SetSortOrders()
{
    SetOrderFields(tblCFGPROPC, QStringLiteral("LOCATIONCODE"));
    SetOrderBy(tblCFGPROPL, QStringLiteral("LOCATIONCODE"));
    SetOrderFields(tblCfgIssueProp, QStringLiteral("Description"));
    SetOrderFields(tblCfgIssuePropSize, QStringLiteral("Description"));
}

// For example, 4 containers with 4 in use gives "Yes" and 4 with 3 gives "No". A location with no
// containers gives 0 >= 0, so it shows "Yes".
QString TVardoProperty::qryPropertyLocationsFullGetText(Field* Sender, bool)
{
    DataSet* ds = Sender->dataSet();
    const int used = ds->fieldByName(QStringLiteral("AmountUse2"))->asInteger();
    const int containers = ds->fieldByName(QStringLiteral("ContainersOnLocation"))->asInteger();
    return used >= containers ? QStringLiteral("Yes") : QStringLiteral("No");
}

int TVardoProperty::GetCurrentPropertyLocation_Key(const QString& sLocationCode)
{
    const auto key =
        TdtmVARDO::FirstValueOrWarn(Module().QryGeneric,
                                    QStringLiteral("SELECT LOCKEY FROM CFGPROPL (READUNCOMMITTED)\n"
                                                   "WHERE LOCATIONCODE = :LOCATIONCODE"),
                                    {{QStringLiteral("LOCATIONCODE"), sLocationCode}}, {FieldType::String},
                                    QStringLiteral(" TdtmVARDO.LaodPropertyLocations"));
    // A missing location code and a failed read both give 0. The caller cannot tell them apart.
    return key ? key->toInt() : 0;
}

// A location is full when none of its containers has AVAILABLE set, including a location with no
// containers at all. A failed read gives no value, so the result is false.
bool TVardoProperty::PropertyLocationFull(int iLocationKey)
{
    const auto free = TdtmVARDO::FirstValueOrWarn(
        qryPropertyLocationFull,
        QStringLiteral("SELECT COUNT(*) AS FreeContainers FROM CFGPROPC (READUNCOMMITTED)\n"
                       "WHERE LOCKEY = :LOCKEY AND AVAILABLE = :AVAILABLE"),
        {{QStringLiteral("LOCKEY"), iLocationKey}, {QStringLiteral("AVAILABLE"), true}},
        {FieldType::Integer, FieldType::Boolean}, QStringLiteral(" TdtmVARDO.PropertyLocationFull"));
    return free && free->toInt() == 0;
}

// Only unreleased items placed in a container count. Items with ContainerID 0 at the location are
// ignored.
bool TVardoProperty::InmateIsUsingContainersOnThisLocation(const QString& sBookNo, int iLocKey)
{
    const auto count = TdtmVARDO::FirstValueOrWarn(
        Module().QryGeneric,
        QStringLiteral("SELECT COUNT(*) FROM JBPItems (READUNCOMMITTED)\n"
                       "WHERE BookNo = :BookNo AND LocKey = :LocKey AND ContainerID <> 0\n"
                       "  AND Release = :RELEASE"),
        {{QStringLiteral("BookNo"), sBookNo},
         {QStringLiteral("LocKey"), iLocKey},
         {QStringLiteral("RELEASE"), false}},
        {FieldType::String, FieldType::Integer, FieldType::Boolean},
        QStringLiteral(" / procedure: TdtmVARDO.InmateIsUsingContainersOnThisLocation"));
    return count && count->toInt() > 0;
}

// This is true when the booking has an unreleased item in exactly this container, and false on a
// failed read.
bool TVardoProperty::InmateIsUsingThisContainer(const QString& sBookNo, int iLocKey, int iContainerID)
{
    const auto count = TdtmVARDO::FirstValueOrWarn(
        Module().QryGeneric,
        QStringLiteral("SELECT COUNT(*) FROM JBPItems (READUNCOMMITTED)\n"
                       "WHERE BookNo = :BookNo AND LocKey = :LocKey AND ContainerID = :ContainerID\n"
                       "  AND Release = :RELEASE"),
        {{QStringLiteral("BookNo"), sBookNo},
         {QStringLiteral("LocKey"), iLocKey},
         {QStringLiteral("ContainerID"), iContainerID},
         {QStringLiteral("RELEASE"), false}},
        {FieldType::String, FieldType::Integer, FieldType::Integer, FieldType::Boolean},
        QStringLiteral(" / procedure: TdtmVARDO.InmateIsAlreadyUsingThisContainer"));
    return count && count->toInt() > 0;
}

namespace {

// The full item rows are selected, but only whether any exist is used. Errors are not caught here,
// so each caller decides what a failed read means.
bool remainingItems(DataSet* query, const QString& bookNo, int locKey, int containerKey)
{
    TdtmVARDO::PrepareScratch(
        query,
        QStringLiteral(
            "SELECT PROPITEMNO, PROPITEMINT, PROPERTYNO, BOOKNO, ECSOID, GROUPID, QTY, DESCRIPTION,\n"
            "  LOCATION, COMMENTS, CASH, CASHAMOUNT, [CHECK], MONEYORDER, CHECKNUMBER, MONEYORDERNUM,\n"
            "  RELEASE, RELEASENAME, RELEASETOMNI, CONTAINERID, VIC_UPDATE, LOCKEY, UNIQUEKEY\n"
            "FROM JBPITEMS (READUNCOMMITTED)\n"
            "WHERE BOOKNO = :BOOKNO AND LOCKEY = :LOCKEY AND CONTAINERID = :CONTAINERID\n"
            "  AND RELEASE = :RELEASE"),
        {{QStringLiteral("BOOKNO"), bookNo},
         {QStringLiteral("LOCKEY"), locKey},
         {QStringLiteral("CONTAINERID"), containerKey},
         {QStringLiteral("RELEASE"), false}},
        {FieldType::String, FieldType::Integer, FieldType::Integer, FieldType::Boolean});
    query->open();
    const bool any = !query->isEmpty();
    query->close();
    return any;
}

} // namespace

// The check runs on the connection given. An error is shown and false is returned, so false can
// mean either no items or a failed read.
bool TVardoProperty::RemainingInmateItemsOnContainer(const QString& sBookNo, int iLockey, int iContainerKey,
                                                     SqlConnection* aConnection)
{
    TdtmVARDO& m = Module();
    bool any = false;
    try {
        TdtmVARDO::WithConnection(m.QryGeneric, aConnection, [&] {
            any = remainingItems(m.QryGeneric, sBookNo, iLockey, iContainerKey);
        });
    } catch (const std::exception& e) {
        TKvDataModule::ShowError(MsgKind::Error, e,
                                 QStringLiteral(" On TdtmVarDO.RemainingInmateItemsOnContainer"));
        return false;
    }
    return any;
}

// "INUSE" marks the container unavailable. Any other status frees it only when remainingItems
// finds no unreleased item of the booking there. For example, a booking with one unreleased item
// left keeps AVAILABLE at false.
void TVardoProperty::UpdateContainerStatus(int iLocationKey, int iContainerKey, const QString& sStatus,
                                           const QString& sBookNo, SqlConnection* aConnection)
{
    TdtmVARDO& m = Module();
    try {
        TdtmVARDO::WithConnection(m.qryCFGGeneric, aConnection, [&] {
            // A container becomes available again once the booking has no unreleased item
            // left in it. When that cannot be read, nothing is updated (rather than freeing
            // a container that may still hold property).
            bool available = false;
            if (sStatus != QLatin1String("INUSE")) {
                bool remaining = false;
                // An exception from this read leaves the outer lambda before the UPDATE is
                // prepared, so the container keeps its current flag.
                TdtmVARDO::WithConnection(m.QryGeneric, aConnection, [&] {
                    remaining = remainingItems(m.QryGeneric, sBookNo, iLocationKey, iContainerKey);
                });
                available = !remaining;
            }
            TdtmVARDO::PrepareScratch(m.qryCFGGeneric,
                                      QStringLiteral("UPDATE CFGPROPC SET AVAILABLE = :AVAILABLE\n"
                                                     "WHERE LOCKEY = :LOCKEY AND CONTAINERID = :CONTAINERID"),
                                      {{QStringLiteral("AVAILABLE"), available},
                                       {QStringLiteral("LOCKEY"), iLocationKey},
                                       {QStringLiteral("CONTAINERID"), iContainerKey}},
                                      {FieldType::Boolean, FieldType::Integer, FieldType::Integer});
            m.qryCFGGeneric->execSql();
            // The statement is cleared after execution, so the shared scratch query does not keep
            // this UPDATE.
            m.qryCFGGeneric->setSql(QString());
        });
    } catch (const std::exception& e) {
        // Failures only raise a warning here. The caller is not told that the status was left
        // unchanged.
        TKvDataModule::ShowError(MsgKind::Warning, e, QStringLiteral(" TdtmVARDO.UpdateContainerStatus"));
    }
}
