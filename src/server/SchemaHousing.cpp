// The housing tree (facilities, dorms, cells, beds) with custody levels, property storage
// locations and containers, issuable property and visitation booths.
//
// The housing levels link by value: a dorm by FACILITYID, a cell by FACILITYID and
// DORMCODE, a bed by CELLKEY. Cells, beds, locations and containers get their numbers
// from the database (identity columns).
#include "SchemaDefs.h"

namespace SiteSchemaDefs {

QList<Table> housingTables()
{
    QList<Table> t;
    const QString uk = QStringLiteral("UniqueKey");

    // WEEKSTART: 1 Monday ... 7 Sunday. ALLOWDAILY and ALLOWWEEKLY are visiting minutes.
    t << Table{QStringLiteral("CFGFACI"),
               {str(QStringLiteral("FACILITYDESC"), 45), str(QStringLiteral("FACILITYID"), 10).required(),
                uniqueKey(), integer(QStringLiteral("ALLOWDAILY")), integer(QStringLiteral("ALLOWWEEKLY")),
                small(QStringLiteral("WEEKSTART")), boolean(QStringLiteral("PERVISITOR"), true),
                small(QStringLiteral("ReserveHours"))},
               {Index{QStringLiteral("IX_CFGFACI_FACILITYID"), {QStringLiteral("FACILITYID")}, true}}};

    t << Table{QStringLiteral("CFGDORMS"),
               {str(QStringLiteral("DORMCODE"), 10), str(QStringLiteral("FACILITYID"), 10),
                str(QStringLiteral("DORMDESC"), 60), uniqueKey()},
               {Index{QStringLiteral("IX_CFGDORMS_Dorm"),
                      {QStringLiteral("FACILITYID"), QStringLiteral("DORMCODE")}}}};

    t << Table{QStringLiteral("CfgCustodyLevels"),
               {uniqueKey(uk), str(QStringLiteral("LevelName"), 30), integer(QStringLiteral("SortOrder"))},
               {Index{QStringLiteral("IX_CfgCustodyLevels_LevelName"), {QStringLiteral("LevelName")}}},
               uk};

    // Cells. The fourteen weekday columns hold visiting hours (only the time of day is
    // used); FACILITY repeats the facility's description; CfgCustodyLevelsFKey is the
    // UniqueKey of a custody level.
    QList<Column> cell = {boolean(QStringLiteral("ALLOWMANY"), false),
                          str(QStringLiteral("FLOOR"), 15),
                          str(QStringLiteral("CELLNO"), 15),
                          str(QStringLiteral("PHASE"), 15),
                          str(QStringLiteral("TOWER"), 15),
                          str(QStringLiteral("POD"), 15),
                          str(QStringLiteral("CELLTYPE"), 3)};
    for (const char* day : {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"}) {
        cell << datetime(QString::fromLatin1(day) + QStringLiteral("_FROM"))
             << datetime(QString::fromLatin1(day) + QStringLiteral("_TO"));
    }
    cell << integer(QStringLiteral("ALLOW"))
         << integer(QStringLiteral("ONCELL")).withDefault(QStringLiteral("0"))
         << str(QStringLiteral("FACILITYID"), 10) << str(QStringLiteral("DORMCODE"), 10)
         << str(QStringLiteral("FACILITY"), 45) << boolean(QStringLiteral("AVAILABLE"), false)
         << identity(QStringLiteral("CELLKEY")) << uniqueKey()
         << keyRef(QStringLiteral("CfgCustodyLevelsFKey"));
    t << Table{
        QStringLiteral("CfgCell"),
        cell,
        {Index{QStringLiteral("IX_CfgCell_Dorm"), {QStringLiteral("FACILITYID"), QStringLiteral("DORMCODE")}},
         Index{QStringLiteral("IX_CfgCell_CustodyLevel"), {QStringLiteral("CfgCustodyLevelsFKey")}}}};

    t << Table{QStringLiteral("CFGBED"),
               {integer(QStringLiteral("CELLKEY")), str(QStringLiteral("BEDDESC"), 5),
                str(QStringLiteral("CELLNO"), 5), boolean(QStringLiteral("AVAILABLE"), true), uniqueKey(),
                identity(QStringLiteral("BEDNO"))},
               {Index{QStringLiteral("IX_CFGBED_CELLKEY"), {QStringLiteral("CELLKEY")}}}};

    // Property storage: locations and the containers (bags, lockers) in them.
    t << Table{QStringLiteral("CFGPROPL"),
               {identity(QStringLiteral("LOCKEY")), str(QStringLiteral("LOCATIONCODE"), 5),
                str(QStringLiteral("LOCATION"), 30),
                integer(QStringLiteral("ALLOW")).withDefault(QStringLiteral("0")),
                integer(QStringLiteral("ONLOC")).withDefault(QStringLiteral("0")),
                boolean(QStringLiteral("AVAILABLE"), true), boolean(QStringLiteral("DefaultLocation"), false),
                uniqueKey()},
               {Index{QStringLiteral("IX_CFGPROPL_LOCATIONCODE"), {QStringLiteral("LOCATIONCODE")}}}};

    t << Table{QStringLiteral("CFGPROPC"),
               {str(QStringLiteral("CONTAINER"), 30), str(QStringLiteral("LOCATIONCODE"), 5),
                integer(QStringLiteral("LOCKEY")), boolean(QStringLiteral("AVAILABLE"), false),
                identity(QStringLiteral("CONTAINERID")), uniqueKey()},
               {Index{QStringLiteral("IX_CFGPROPC_Location"),
                      {QStringLiteral("LOCKEY"), QStringLiteral("CONTAINER")}},
                Index{QStringLiteral("IX_CFGPROPC_LOCATIONCODE"), {QStringLiteral("LOCATIONCODE")}}}};

    // Issuable property (uniforms, blankets, ...) and the sizes each comes in.
    t << Table{
        QStringLiteral("CfgIssueProp"),
        {uniqueKey(uk), str(QStringLiteral("Description"), 50), boolean(QStringLiteral("Defaulted"), false)},
        {Index{QStringLiteral("IX_CfgIssueProp_Description"), {QStringLiteral("Description")}}},
        uk};
    t << Table{
        QStringLiteral("CfgIssuePropSize"),
        {uniqueKey(uk), keyRef(QStringLiteral("CfgIssuePropFKey")), str(QStringLiteral("Description"), 30)},
        {Index{QStringLiteral("IX_CfgIssuePropSize_Item"), {QStringLiteral("CfgIssuePropFKey")}}},
        uk};

    // Visitation booths of a facility (CfgFaciFKey = the facility's UNIQUEKEY).
    t << Table{QStringLiteral("CfgBooths"),
               {uniqueKey(uk), keyRef(QStringLiteral("CfgFaciFKey")), str(QStringLiteral("BoothName"), 30),
                integer(QStringLiteral("MaxVisitors")).withDefault(QStringLiteral("0")),
                boolean(QStringLiteral("MultipleInmates"), false),
                boolean(QStringLiteral("PassesUsed"), true)},
               {Index{QStringLiteral("IX_CfgBooths_Facility"),
                      {QStringLiteral("CfgFaciFKey"), QStringLiteral("BoothName")}}},
               uk};
    return t;
}

} // namespace SiteSchemaDefs
