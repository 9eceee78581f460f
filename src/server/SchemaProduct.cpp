// Tables that the product's booking, property and scheduling modules own and that this
// program reads (to protect configuration rows still in use and to answer container and
// embassy questions). Only the columns those reads use, and the ones that tie them
// together, are defined; the owning modules add theirs in later schema versions.
#include "SchemaDefs.h"

namespace SiteSchemaDefs {

QList<Table> productTables()
{
    QList<Table> t;

    // Bookings: one row per incarceration, BOOKNO from the number sequences.
    t << Table{QStringLiteral("JAILBOOK"),
               {str(QStringLiteral("BOOKNO"), 15).required(), str(QStringLiteral("MNINO"), 15),
                str(QStringLiteral("LNAME"), 30), str(QStringLiteral("FNAME"), 20),
                str(QStringLiteral("MNAME"), 20), datetime(QStringLiteral("BOOKDATE")),
                datetime(QStringLiteral("RELEASEDATE")), str(QStringLiteral("AGENCY"), 4),
                str(QStringLiteral("FACILITYID"), 10), str(QStringLiteral("DORMCODE"), 10),
                integer(QStringLiteral("CELLKEY")), integer(QStringLiteral("BEDNO")),
                str(QStringLiteral("INMATESTATUS"), 2), str(QStringLiteral("InsCountryCode"), 10),
                uniqueKey()},
               {Index{QStringLiteral("IX_JAILBOOK_BOOKNO"), {QStringLiteral("BOOKNO")}, true},
                Index{QStringLiteral("IX_JAILBOOK_CELLKEY"), {QStringLiteral("CELLKEY")}}}};

    // Property inventories of a booking, stored at a property location.
    t << Table{
        QStringLiteral("JBIPROP"),
        {str(QStringLiteral("PROPERTYNO"), 15), str(QStringLiteral("BOOKNO"), 15),
         integer(QStringLiteral("LOCKEY")), datetime(QStringLiteral("INVENTORYDATE")), uniqueKey()},
        {Index{QStringLiteral("IX_JBIPROP_Booking"), {QStringLiteral("BOOKNO"), QStringLiteral("LOCKEY")}}}};

    // Property items; an item in a container has its CONTAINERID (0 = none) and stays
    // there until RELEASE is set.
    t << Table{
        QStringLiteral("JBPITEMS"),
        {str(QStringLiteral("PROPITEMNO"), 15),
         integer(QStringLiteral("PROPITEMINT")),
         str(QStringLiteral("PROPERTYNO"), 15),
         str(QStringLiteral("BOOKNO"), 15),
         str(QStringLiteral("ECSOID"), 15),
         str(QStringLiteral("GROUPID"), 15),
         integer(QStringLiteral("QTY")),
         str(QStringLiteral("DESCRIPTION"), 100),
         str(QStringLiteral("LOCATION"), 30),
         memo(QStringLiteral("COMMENTS")),
         boolean(QStringLiteral("CASH"), false),
         currency(QStringLiteral("CASHAMOUNT")),
         boolean(QStringLiteral("CHECK"), false),
         boolean(QStringLiteral("MONEYORDER"), false),
         str(QStringLiteral("CHECKNUMBER"), 20),
         str(QStringLiteral("MONEYORDERNUM"), 20),
         boolean(QStringLiteral("RELEASE"), false),
         str(QStringLiteral("RELEASENAME"), 72),
         str(QStringLiteral("RELEASETOMNI"), 15),
         integer(QStringLiteral("CONTAINERID")).withDefault(QStringLiteral("0")),
         boolean(QStringLiteral("VIC_UPDATE"), false),
         integer(QStringLiteral("LOCKEY")),
         uniqueKey()},
        {Index{QStringLiteral("IX_JBPITEMS_Booking"), {QStringLiteral("BOOKNO"), QStringLiteral("LOCKEY")}},
         Index{QStringLiteral("IX_JBPITEMS_Container"),
               {QStringLiteral("LOCKEY"), QStringLiteral("CONTAINERID")}}}};

    // Issued property (the item and size keys refer to CfgIssueProp and CfgIssuePropSize).
    t << Table{QStringLiteral("JBIssuedProp"),
               {str(QStringLiteral("BOOKNO"), 15), keyRef(QStringLiteral("CfgIssuePropFKey")),
                keyRef(QStringLiteral("CfgIssuePropSizeFKey")),
                integer(QStringLiteral("QTY")).withDefault(QStringLiteral("1")),
                datetime(QStringLiteral("IssuedDate")), datetime(QStringLiteral("ReturnedDate")),
                uniqueKey(QStringLiteral("UniqueKey"))},
               {Index{QStringLiteral("IX_JBIssuedProp_Item"), {QStringLiteral("CfgIssuePropFKey")}},
                Index{QStringLiteral("IX_JBIssuedProp_Size"), {QStringLiteral("CfgIssuePropSizeFKey")}},
                Index{QStringLiteral("IX_JBIssuedProp_Booking"), {QStringLiteral("BOOKNO")}}},
               QStringLiteral("UniqueKey")};

    // Scheduled events of the jail scheduler; SUBJECT_TYPE is a subject of CFGSCHEDULETYPE.
    t << Table{QStringLiteral("JBSCHEDULE"),
               {str(QStringLiteral("BOOKNO"), 15), str(QStringLiteral("SUBJECT_TYPE"), 30),
                datetime(QStringLiteral("SCHEDULEDATE")), memo(QStringLiteral("DESCRIPTION")),
                boolean(QStringLiteral("COMPLETED"), false), uniqueKey()},
               {Index{QStringLiteral("IX_JBSCHEDULE_Date"), {QStringLiteral("SCHEDULEDATE")}}}};
    return t;
}

} // namespace SiteSchemaDefs
