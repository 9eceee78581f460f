/*
 * Fills a new, empty site database with one consistent set of demonstration records: agencies and
 * staff, housing, code tables, medical and commissary setup, programs, screenings, site settings,
 * formatted charge descriptions and interview forms. Each row goes through insert(), which adds a
 * freshly generated row key and returns it. Later rows point back to earlier ones through these
 * returned keys, or through the driver's insert id where a caller asks for it. populate() refuses
 * a site that already has an agency, runs every section in one transaction in a fixed order, and
 * commits, or on any exception rolls back and rethrows. The same file also builds a WAV alert tone
 * and a JPEG or PNG star badge logo.
 */
#include "DemoSite.h"

#include "SchemaDefs.h"
#include "foundation/SiteSettingDeclarations.h"
#include "platform/KvExceptions.h"
#include "server/UserFormLayouts.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <QtMath>

using SiteSchemaDefs::exec;
using SiteSchemaDefs::quoteName;

namespace {

// The primary agency's abbreviation. It serves as its ORG_ABBREV, as the AGENCY of divisions and
// staff, and as the initials drawn on its logo, and primaryAgencyAbbrev() returns it.
const QString kAgency = QStringLiteral("ACSO");

// Inserts one row; table and column names come from the fixed lists below, values are
// parameters. The row key column is filled with a new key, which is returned.
QString insert(QSqlDatabase& db, const QString& table, const QStringList& columns, const QVariantList& values,
               const QString& keyColumn = QStringLiteral("UNIQUEKEY"), QVariant* identity = nullptr)
{
    // The key is made before the statement so that it can be bound as the last value and returned
    // to callers, which store it as a foreign key in later rows.
    const QString key = SiteSchemaDefs::newRowKey();
    QStringList cols;
    for (const QString& c : columns)
        cols << quoteName(c);
    // The key column goes last, so its placeholder pairs with the key bound last below. There is
    // one "?" per column including the key, so three data columns give "?, ?, ?, ?".
    cols << quoteName(keyColumn);
    QStringList marks;
    for (int i = 0; i < cols.size(); ++i)
        marks << QStringLiteral("?");
    QSqlQuery q(db);
    const QString sql =
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(quoteName(table), cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    // Both prepare and exec failures throw EDatabaseError with the driver's message and the SQL
    // text. The exception leaves every section function and reaches populate(), which rolls the
    // whole transaction back.
    if (!q.prepare(sql)) throw EDatabaseError(q.lastError().text() + QStringLiteral("\n") + sql);
    // Values are bound by position in column order, so each caller passes exactly one value per
    // listed column, in the same order.
    for (const QVariant& v : values)
        q.addBindValue(v);
    q.addBindValue(key);
    if (!q.exec()) throw EDatabaseError(q.lastError().text() + QStringLiteral("\n") + sql);
    // identity receives the driver's last insert id, not the generated key. Callers that ask for
    // it (cells, property locations, screenings) link their child rows to that id.
    if (identity) *identity = q.lastInsertId();
    return key;
}

// One site setting is one SharedINI row of group, variable id and text value, under the default
// UNIQUEKEY key column.
void setting(QSqlDatabase& db, const QString& group, const QString& id, const QString& value)
{
    insert(db, QStringLiteral("SharedINI"),
           {QStringLiteral("VariableGroup"), QStringLiteral("VariableId"), QStringLiteral("VariableValue")},
           {group, id, value});
}

// A time of day as the housing tables keep it: a date-time on the zero date.
QString timeOfDay(int hour, int minute = 0)
{
    return QStringLiteral("1899-12-30 %1:%2:00")
        .arg(hour, 2, 10, QLatin1Char('0'))
        .arg(minute, 2, 10, QLatin1Char('0'));
}

void addAgencies(QSqlDatabase& db)
{
    // One ConnectLib row per program ID, each with an empty connection string and UseInitial set
    // to 1.
    for (const char* id : {"CFG", "JAIL", "EMPMAST", "UserAccess", "CAD", "OFFENSE", "MCT_WEB", "kvadmin"}) {
        insert(db, QStringLiteral("ConnectLib"),
               {QStringLiteral("ProgramID"), QStringLiteral("ConnString"), QStringLiteral("UseInitial")},
               {QString::fromLatin1(id), QString(), 1});
    }

    // The single server row's key becomes the ServerKey of both agencies inserted below.
    const QString server =
        insert(db, QStringLiteral("CfgServer"), {QStringLiteral("ServerName"), QStringLiteral("Description")},
               {QStringLiteral("LOCAL"), QStringLiteral("Embedded site server")});

    // Twenty columns. Each agency's value list below follows this order position by position, so
    // adding a column means adding a value to both lists at the same place.
    const QStringList agencyColumns = {
        QStringLiteral("ORG"),        QStringLiteral("ORG_ABBREV"), QStringLiteral("ORG_COUNTY"),
        QStringLiteral("ORG_STATE"),  QStringLiteral("ORG_STATEA"), QStringLiteral("ORG_HEAD"),
        QStringLiteral("ORG_TITLE"),  QStringLiteral("ORG_ADD"),    QStringLiteral("ORG_CITY"),
        QStringLiteral("ORG_ZIP"),    QStringLiteral("ORG_MADD"),   QStringLiteral("ORG_MCITY"),
        QStringLiteral("ORG_MSTATE"), QStringLiteral("ORG_MZIP"),   QStringLiteral("ORG_PHONE"),
        QStringLiteral("ORI"),        QStringLiteral("Pop_Served"), QStringLiteral("PRIMARY"),
        QStringLiteral("ServerKey"),  QStringLiteral("UseNIBRS")};
    // The primary agency has PRIMARY 1. Its returned key ties the logo row to it.
    const QString primary = insert(db, QStringLiteral("CFGAGNCY"), agencyColumns,
                                   {QStringLiteral("Alder County Sheriff's Office"),
                                    kAgency,
                                    QStringLiteral("Alder"),
                                    QStringLiteral("Ohio"),
                                    QStringLiteral("OH"),
                                    QStringLiteral("Marian Tolliver"),
                                    QStringLiteral("Sheriff"),
                                    QStringLiteral("410 Courthouse Square"),
                                    QStringLiteral("Brennan Falls"),
                                    QStringLiteral("45099"),
                                    QStringLiteral("P.O. Box 118"),
                                    QStringLiteral("Brennan Falls"),
                                    QStringLiteral("OH"),
                                    QStringLiteral("45099"),
                                    QStringLiteral("(555) 010-4400"),
                                    QStringLiteral("OH0990000"),
                                    48250,
                                    1,
                                    server,
                                    1});
    // The second agency has PRIMARY 0 and null mailing-address fields (default QString values).
    // Its key is used by the billing row.
    const QString city = insert(db, QStringLiteral("CFGAGNCY"), agencyColumns,
                                {QStringLiteral("Brennan Falls Police Department"),
                                 QStringLiteral("BFPD"),
                                 QStringLiteral("Alder"),
                                 QStringLiteral("Ohio"),
                                 QStringLiteral("OH"),
                                 QStringLiteral("Dale Okafor"),
                                 QStringLiteral("Chief of Police"),
                                 QStringLiteral("22 Mill Street"),
                                 QStringLiteral("Brennan Falls"),
                                 QStringLiteral("45099"),
                                 QString(),
                                 QString(),
                                 QString(),
                                 QString(),
                                 QStringLiteral("(555) 010-7100"),
                                 QStringLiteral("OH0990100"),
                                 12400,
                                 0,
                                 server,
                                 1});

    // The logo row's AGENCY holds the primary agency's row key, not its abbreviation. The image is
    // drawn with kAgency's four letters, so it uses the smaller 30-pixel font.
    insert(db, QStringLiteral("CFGLOGO"),
           {QStringLiteral("BEGIN"), QStringLiteral("AGENCYLOGO"), QStringLiteral("AGENCY")},
           {QStringLiteral("2020-01-01 00:00:00"), DemoSite::agencyLogo(kAgency), primary});

    // Billing for the second agency charges the first day and check-in, but not the last day or
    // check-out, at 55.0. This table's key column is spelled UniqueKey.
    insert(db, QStringLiteral("AgencyBilling"),
           {QStringLiteral("AgencyFKey"), QStringLiteral("ChargeFirstDay"), QStringLiteral("ChargeLastDay"),
            QStringLiteral("ChargeCheckOut"), QStringLiteral("ChargeCheckIn"), QStringLiteral("Amount")},
           {city, 1, 0, 0, 1, 55.0}, QStringLiteral("UniqueKey"));

    // Division keys are kept in insertion order: index 0 Detention, 1 Patrol, 2 Administration.
    // The staff table's division field indexes this list.
    QStringList divisions;
    for (const char* d : {"Detention", "Patrol", "Administration"})
        divisions << insert(db, QStringLiteral("CFGDIVISIONS"),
                            {QStringLiteral("DIVISION"), QStringLiteral("AGENCY")},
                            {QString::fromLatin1(d), kAgency});

    // One employee per entry. division is an index into the divisions list built just above, not a
    // key.
    const struct
    {
        const char* perno;
        const char* first;
        const char* last;
        const char* rank;
        const char* badge;
        int division;
    } staff[] = {
        {"1001", "MARIAN", "TOLLIVER", "SHERIFF", "1", 2}, {"1014", "GRANT", "HOLLOWAY", "CAPTAIN", "14", 0},
        {"1027", "RENEE", "VASQUEZ", "SERGEANT", "27", 0}, {"1033", "TOBIAS", "LINDQVIST", "DEPUTY", "33", 0},
        {"1046", "ANIKA", "BRANDT", "DEPUTY", "46", 1},    {"1052", "COLE", "PEMBERTON", "CORPORAL", "52", 0},
    };
    // For each employee, NAME is "LAST, FIRST" and EMAIL is the lowercased first initial followed
    // by the lowercased last name. The office number appends the badge padded to two digits: badge
    // "1" gives "01", and badge "14" stays "14".
    for (const auto& s : staff) {
        const QString first = QString::fromLatin1(s.first);
        const QString last = QString::fromLatin1(s.last);
        insert(db, QStringLiteral("EMPMAST"),
               {QStringLiteral("PERNO"), QStringLiteral("FNAME"), QStringLiteral("LNAME"),
                QStringLiteral("NAME"), QStringLiteral("RANK"), QStringLiteral("BADGE_NUMBER"),
                QStringLiteral("PrimaryAgency"), QStringLiteral("AGENCY"), QStringLiteral("DIVISION"),
                QStringLiteral("EMAIL"), QStringLiteral("Office_No")},
               {QString::fromLatin1(s.perno), first, last, last + QStringLiteral(", ") + first,
                QString::fromLatin1(s.rank), QString::fromLatin1(s.badge), kAgency, kAgency,
                divisions.at(s.division),
                first.left(1).toLower() + last.toLower() + QStringLiteral("@alder-county.example"),
                QStringLiteral("(555) 010-44%1")
                    .arg(QString::fromLatin1(s.badge).rightJustified(2, QLatin1Char('0')))});
    }

    // Six state codes with their full names for CFGSTATE.
    for (const auto& st :
         {std::pair{"OH", "OHIO"}, std::pair{"IN", "INDIANA"}, std::pair{"KY", "KENTUCKY"},
          std::pair{"MI", "MICHIGAN"}, std::pair{"PA", "PENNSYLVANIA"}, std::pair{"WV", "WEST VIRGINIA"}})
        insert(db, QStringLiteral("CFGSTATE"), {QStringLiteral("CODE"), QStringLiteral("DESCRIPT")},
               {QString::fromLatin1(st.first), QString::fromLatin1(st.second)});
}

void addHousing(QSqlDatabase& db)
{
    // Custody levels get SortOrder 1, 2 and 3. Their keys are kept in that order, so a Dorm level
    // of 0, 1 or 2 picks MINIMUM, MEDIUM or MAXIMUM.
    QStringList levels;
    int order = 1;
    for (const char* l : {"MINIMUM", "MEDIUM", "MAXIMUM"})
        levels << insert(db, QStringLiteral("CfgCustodyLevels"),
                         {QStringLiteral("LevelName"), QStringLiteral("SortOrder")},
                         {QString::fromLatin1(l), order++}, QStringLiteral("UniqueKey"));

    // Facility columns. Both facility rows below give seven values in this order.
    const QStringList faciColumns = {QStringLiteral("FACILITYID"),  QStringLiteral("FACILITYDESC"),
                                     QStringLiteral("ALLOWDAILY"),  QStringLiteral("ALLOWWEEKLY"),
                                     QStringLiteral("WEEKSTART"),   QStringLiteral("PERVISITOR"),
                                     QStringLiteral("ReserveHours")};
    // mainKey ties the three main-facility booths to this facility. annexKey does the same for the
    // annex visiting room.
    const QString mainKey =
        insert(db, QStringLiteral("CFGFACI"), faciColumns,
               {QStringLiteral("MAIN"), QStringLiteral("Alder County Detention Center"), 60, 120, 1, 1, 24});
    const QString annexKey =
        insert(db, QStringLiteral("CFGFACI"), faciColumns,
               {QStringLiteral("ANNEX"), QStringLiteral("Work Release Annex"), 30, 90, 7, 0, 12});

    // cells is the number of cells in the dorm, beds the beds in each cell, and level an index
    // into levels.
    struct Dorm
    {
        const char* facility;
        const char* facilityDesc;
        const char* code;
        const char* desc;
        int cells;
        int beds;
        int level;
    };
    // Together these make 11 cells and 21 beds: A 4×2, B 3×1, MED 2×1 and W1 2×4.
    const Dorm dorms[] = {
        {"MAIN", "Alder County Detention Center", "A", "A Block - General Population", 4, 2, 1},
        {"MAIN", "Alder County Detention Center", "B", "B Block - Maximum Security", 3, 1, 2},
        {"MAIN", "Alder County Detention Center", "MED", "Medical Unit", 2, 1, 0},
        {"ANNEX", "Work Release Annex", "W1", "Work Release Dorm", 2, 4, 0},
    };
    for (const Dorm& d : dorms) {
        // Dorm rows are linked to their facility by the FACILITYID text, not by key, and cells
        // name their dorm the same way.
        insert(db, QStringLiteral("CFGDORMS"),
               {QStringLiteral("DORMCODE"), QStringLiteral("FACILITYID"), QStringLiteral("DORMDESC")},
               {QString::fromLatin1(d.code), QString::fromLatin1(d.facility), QString::fromLatin1(d.desc)});
        for (int c = 1; c <= d.cells; ++c) {
            // Cell numbers are three digits with zeros in front, counting from 1 within each dorm:
            // 1 gives "001".
            const QString cellNo = QStringLiteral("%1").arg(c, 3, 10, QLatin1Char('0'));
            QStringList cols = {QStringLiteral("ALLOWMANY"),
                                QStringLiteral("FLOOR"),
                                QStringLiteral("CELLNO"),
                                QStringLiteral("TOWER"),
                                QStringLiteral("POD"),
                                QStringLiteral("CELLTYPE"),
                                QStringLiteral("ALLOW"),
                                QStringLiteral("ONCELL"),
                                QStringLiteral("FACILITYID"),
                                QStringLiteral("DORMCODE"),
                                QStringLiteral("FACILITY"),
                                QStringLiteral("AVAILABLE"),
                                QStringLiteral("CfgCustodyLevelsFKey"),
                                QStringLiteral("SAT_FROM"),
                                QStringLiteral("SAT_TO"),
                                QStringLiteral("SUN_FROM"),
                                QStringLiteral("SUN_TO")};
            QVariant cellKey;
            // POD is the first three characters of the dorm code ("MED" stays "MED", "W1" stays
            // "W1"). CELLTYPE is GP for cells with more than one bed and SGL otherwise. ALLOW
            // equals the bed count with ONCELL 0. Saturday and Sunday visiting run from 13:00 to
            // 16:00. The driver's insert id is captured for the beds.
            insert(db, QStringLiteral("CfgCell"), cols,
                   {0, QStringLiteral("1"), cellNo, QStringLiteral("1"), QString::fromLatin1(d.code).left(3),
                    d.beds > 1 ? QStringLiteral("GP") : QStringLiteral("SGL"), d.beds, 0,
                    QString::fromLatin1(d.facility), QString::fromLatin1(d.code),
                    QString::fromLatin1(d.facilityDesc), 1, levels.at(d.level), timeOfDay(13), timeOfDay(16),
                    timeOfDay(13), timeOfDay(16)},
                   QStringLiteral("UNIQUEKEY"), &cellKey);
            // Beds link to their cell through cellKey, the driver insert id. They are numbered
            // "001" upward within each cell, and they repeat the cell number, so beds of different
            // dorms share CELLNO values.
            for (int b = 1; b <= d.beds; ++b) {
                insert(db, QStringLiteral("CFGBED"),
                       {QStringLiteral("CELLKEY"), QStringLiteral("BEDDESC"), QStringLiteral("CELLNO"),
                        QStringLiteral("AVAILABLE")},
                       {cellKey, QStringLiteral("%1").arg(b, 3, 10, QLatin1Char('0')), cellNo, 1});
            }
        }
    }

    for (const char* booth : {"Booth 1", "Booth 2", "Attorney Room"}) {
        // The literal is wrapped in a QByteArray to test its prefix. The attorney room takes 3
        // visitors with PassesUsed 0. The numbered booths take 2 visitors with PassesUsed 1.
        const bool attorney = QByteArray(booth).startsWith("Attorney");
        insert(db, QStringLiteral("CfgBooths"),
               {QStringLiteral("CfgFaciFKey"), QStringLiteral("BoothName"), QStringLiteral("MaxVisitors"),
                QStringLiteral("MultipleInmates"), QStringLiteral("PassesUsed")},
               {mainKey, QString::fromLatin1(booth), attorney ? 3 : 2, 0, attorney ? 0 : 1},
               QStringLiteral("UniqueKey"));
    }
    // The annex has one visiting room for up to 6 visitors, and it is the only booth that allows
    // multiple inmates.
    insert(db, QStringLiteral("CfgBooths"),
           {QStringLiteral("CfgFaciFKey"), QStringLiteral("BoothName"), QStringLiteral("MaxVisitors"),
            QStringLiteral("MultipleInmates"), QStringLiteral("PassesUsed")},
           {annexKey, QStringLiteral("Visiting Room"), 6, 1, 1}, QStringLiteral("UniqueKey"));

    // Property storage.
    struct Location
    {
        const char* code;
        const char* name;
        bool isDefault;
        QStringList containers;
    };
    // Two property locations. Only the main property room is the default, and each lists the
    // containers it holds.
    const QList<Location> locations = {
        {"PR1",
         "Main Property Room",
         true,
         {QStringLiteral("BIN 001"), QStringLiteral("BIN 002"), QStringLiteral("BIN 003")}},
        {"LCK", "Intake Lockers", false, {QStringLiteral("LOCKER 01"), QStringLiteral("LOCKER 02")}},
    };
    for (const Location& l : locations) {
        QVariant locKey;
        // ALLOW is the location's container count (3 and 2), with ONLOC 0. The driver insert id is
        // captured so the containers can point at the location.
        insert(db, QStringLiteral("CFGPROPL"),
               {QStringLiteral("LOCATIONCODE"), QStringLiteral("LOCATION"), QStringLiteral("ALLOW"),
                QStringLiteral("ONLOC"), QStringLiteral("AVAILABLE"), QStringLiteral("DefaultLocation")},
               {QString::fromLatin1(l.code), QString::fromLatin1(l.name), int(l.containers.size()), 0, 1,
                int(l.isDefault)},
               QStringLiteral("UNIQUEKEY"), &locKey);
        // Each container carries both the location's code and its driver insert id.
        for (const QString& c : l.containers)
            insert(db, QStringLiteral("CFGPROPC"),
                   {QStringLiteral("CONTAINER"), QStringLiteral("LOCATIONCODE"), QStringLiteral("LOCKEY"),
                    QStringLiteral("AVAILABLE")},
                   {c, QString::fromLatin1(l.code), locKey, 1});
    }

    // The uniform's key is kept for its sizes and for the issued-property row below. The blanket
    // and sandals keys are not needed.
    const QString uniform = insert(db, QStringLiteral("CfgIssueProp"),
                                   {QStringLiteral("Description"), QStringLiteral("Defaulted")},
                                   {QStringLiteral("UNIFORM"), 1}, QStringLiteral("UniqueKey"));
    insert(db, QStringLiteral("CfgIssueProp"), {QStringLiteral("Description"), QStringLiteral("Defaulted")},
           {QStringLiteral("BLANKET"), 1}, QStringLiteral("UniqueKey"));
    insert(db, QStringLiteral("CfgIssueProp"), {QStringLiteral("Description"), QStringLiteral("Defaulted")},
           {QStringLiteral("SHOWER SANDALS"), 0}, QStringLiteral("UniqueKey"));
    QString issuedSize;
    // Each size is a C string, so the M size is found by comparing bytes through QByteArray.
    // Comparing the pointers with == would not compare the text.
    for (const char* size : {"S", "M", "L", "XL", "2XL"}) {
        const QString key = insert(db, QStringLiteral("CfgIssuePropSize"),
                                   {QStringLiteral("CfgIssuePropFKey"), QStringLiteral("Description")},
                                   {uniform, QString::fromLatin1(size)}, QStringLiteral("UniqueKey"));
        if (QByteArray(size) == "M") issuedSize = key;
    }
    // Socks are not defaulted and get their own two sizes.
    const QString socks = insert(db, QStringLiteral("CfgIssueProp"),
                                 {QStringLiteral("Description"), QStringLiteral("Defaulted")},
                                 {QStringLiteral("SOCKS"), 0}, QStringLiteral("UniqueKey"));
    for (const char* size : {"REGULAR", "LARGE"})
        insert(db, QStringLiteral("CfgIssuePropSize"),
               {QStringLiteral("CfgIssuePropFKey"), QStringLiteral("Description")},
               {socks, QString::fromLatin1(size)}, QStringLiteral("UniqueKey"));
    // One uniform in size M is out with an inmate: neither the uniform nor that size can go.
    insert(
        db, QStringLiteral("JBIssuedProp"),
        {QStringLiteral("BOOKNO"), QStringLiteral("CfgIssuePropFKey"), QStringLiteral("CfgIssuePropSizeFKey"),
         QStringLiteral("QTY"), QStringLiteral("IssuedDate")},
        {QStringLiteral("2026-000123"), uniform, issuedSize, 1, QDateTime(QDate(2026, 11, 2), QTime(9, 30))},
        QStringLiteral("UniqueKey"));
}

using Row = QVariantList;

// Inserts each row through insert() with the same column list and key column. Every row needs one
// value per column.
void addRows(QSqlDatabase& db, const QString& table, const QStringList& columns, const QList<Row>& rows,
             const QString& keyColumn = QStringLiteral("UNIQUEKEY"))
{
    for (const Row& r : rows)
        insert(db, table, columns, r, keyColumn);
}

void addCodeTables(QSqlDatabase& db)
{
    // Three courts with their addresses and phone numbers.
    addRows(
        db, QStringLiteral("CFGCOURT"),
        {QStringLiteral("COURT"), QStringLiteral("ADDRESS1"), QStringLiteral("CITY"), QStringLiteral("STATE"),
         QStringLiteral("ZIP"), QStringLiteral("PHONE")},
        {{QStringLiteral("ALDER COMMON PLEAS"), QStringLiteral("410 COURTHOUSE SQ"),
          QStringLiteral("BRENNAN FALLS"), QStringLiteral("OH"), QStringLiteral("45099"),
          QStringLiteral("555-010-4600")},
         {QStringLiteral("BRENNAN FALLS MUNI"), QStringLiteral("22 MILL ST"), QStringLiteral("BRENNAN FALLS"),
          QStringLiteral("OH"), QStringLiteral("45099"), QStringLiteral("555-010-7150")},
         {QStringLiteral("ALDER JUVENILE"), QStringLiteral("9 ORCHARD RD"), QStringLiteral("CASSEL"),
          QStringLiteral("OH"), QStringLiteral("45098"), QStringLiteral("555-010-4680")}});
    addRows(db, QStringLiteral("CFGJUDGE"), {QStringLiteral("JUDGE")},
            {{QStringLiteral("HON. E. WHITCOMB")},
             {QStringLiteral("HON. R. DELACROIX")},
             {QStringLiteral("HON. S. MBEKI-HART")},
             {QStringLiteral("MAG. P. OYELARAN")}});
    addRows(db, QStringLiteral("CFGCLASS"), {QStringLiteral("CODE"), QStringLiteral("CLASSDESC")},
            {{QStringLiteral("MIN"), QStringLiteral("MINIMUM")},
             {QStringLiteral("MED"), QStringLiteral("MEDIUM")},
             {QStringLiteral("MAX"), QStringLiteral("MAXIMUM")},
             {QStringLiteral("PC"), QStringLiteral("PROTECTIVE CUSTODY")},
             {QStringLiteral("TRS"), QStringLiteral("TRUSTY")}});
    // Movement reasons, all flagged IsMovement 1.
    addRows(db, QStringLiteral("CFGMOVE"),
            {QStringLiteral("MOVEMENT"), QStringLiteral("DESCRIPT"), QStringLiteral("IsMovement")},
            {{QStringLiteral("COURT"), QStringLiteral("Out to court appearance"), 1},
             {QStringLiteral("MEDICAL"), QStringLiteral("Out to hospital or clinic"), 1},
             {QStringLiteral("RECREATION"), QStringLiteral("Recreation yard"), 1},
             {QStringLiteral("TRANSFER"), QStringLiteral("Transfer to another facility"), 1},
             {QStringLiteral("VISITATION"), QStringLiteral("Visiting room"), 1}});
    addRows(db, QStringLiteral("CFGVEH"), {QStringLiteral("VEHICLE"), QStringLiteral("DESCRIPT")},
            {{QStringLiteral("VAN1"), QStringLiteral("Transport van, 12 seats")},
             {QStringLiteral("CAR7"), QStringLiteral("Marked patrol car 7")},
             {QStringLiteral("BUS1"), QStringLiteral("Prisoner transport bus")}});
    addRows(db, QStringLiteral("CFGINCHG"),
            {QStringLiteral("CHARGECODE"), QStringLiteral("CHARGEDESC"), QStringLiteral("PENALTY")},
            {{QStringLiteral("IR-101"), QStringLiteral("Refusing a lawful order"),
              QStringLiteral("5 DAYS LOCKDOWN")},
             {QStringLiteral("IR-204"), QStringLiteral("Possession of contraband"),
              QStringLiteral("10 DAYS LOCKDOWN")},
             {QStringLiteral("IR-310"), QStringLiteral("Fighting"), QStringLiteral("15 DAYS SEGREGATION")}});
    // COLOR holds a colour name as text. Only CN is flagged as the consulate notification code,
    // and only OUT has a nonzero AutomaticCountAdjustmentType (2).
    addRows(db, QStringLiteral("CFGLOG"),
            {QStringLiteral("LOGCODE"), QStringLiteral("CODEDESC"), QStringLiteral("COLOR"),
             QStringLiteral("ConsulateNotificationLogCode"), QStringLiteral("LogTypeUse"),
             QStringLiteral("AutomaticCountAdjustmentType")},
            {{QStringLiteral("HC"), QStringLiteral("HEAD COUNT"), QStringLiteral("clBlue"), 0,
              QStringLiteral("A"), 0},
             {QStringLiteral("SW"), QStringLiteral("SUICIDE WATCH CHECK"), QStringLiteral("clRed"), 0,
              QStringLiteral("W"), 0},
             {QStringLiteral("MW"), QStringLiteral("MEDICAL WATCH CHECK"), QStringLiteral("clFuchsia"), 0,
              QStringLiteral("B"), 0},
             {QStringLiteral("CN"), QStringLiteral("CONSULATE NOTIFIED"), QStringLiteral("clGreen"), 1,
              QStringLiteral("A"), 0},
             {QStringLiteral("OUT"), QStringLiteral("INMATE OUT OF FACILITY"), QStringLiteral("clMaroon"), 0,
              QStringLiteral("A"), 2}});
    // Case statuses carry a numeric LEVEL and a CASE_LEVEL_TYPE. HOLD uses LEVEL -1.
    addRows(db, QStringLiteral("CFGCASST"),
            {QStringLiteral("CASE_STATUS_CODE"), QStringLiteral("CASE_STATUS_DESC"), QStringLiteral("LEVEL"),
             QStringLiteral("CASE_LEVEL_TYPE")},
            {{QStringLiteral("F1"), QStringLiteral("FELONY 1ST DEGREE"), 1, 1},
             {QStringLiteral("F3"), QStringLiteral("FELONY 3RD DEGREE"), 3, 1},
             {QStringLiteral("M1"), QStringLiteral("MISDEMEANOR 1ST"), 6, 2},
             {QStringLiteral("HOLD"), QStringLiteral("HOLD FOR AGENCY"), -1, 4}});
    // Plain-text national charge codes with CHARGE_ID 1 to 3. addFbiChargeCodes continues at 4
    // with formatted descriptions.
    addRows(
        db, QStringLiteral("CFGCHARGECODES_FBI"),
        {QStringLiteral("FBI_CHARGECODE"), QStringLiteral("FBI_CHARGEDESCRIPT"), QStringLiteral("CHARGE_ID")},
        {{QStringLiteral("13A"), QStringLiteral("Aggravated Assault"), 1},
         {QStringLiteral("220"), QStringLiteral("Burglary"), 2},
         {QStringLiteral("23H"), QStringLiteral("All Other Larceny"), 3}});
    // FBI_ID_LINK is an invalid QVariant, so it binds as NULL. Only CONV is included on prior
    // charges.
    addRows(db, QStringLiteral("CFGCHRST"),
            {QStringLiteral("CHARGE_STATUS_CODE"), QStringLiteral("CHARGE_STATUS_DESC"),
             QStringLiteral("FBI_ID_LINK"), QStringLiteral("IncludeOnPriorCharges")},
            {{QStringLiteral("PEND"), QStringLiteral("PENDING"), QVariant(), 0},
             {QStringLiteral("CONV"), QStringLiteral("CONVICTED"), QVariant(), 1},
             {QStringLiteral("DISM"), QStringLiteral("DISMISSED"), QVariant(), 0}});
    addRows(db, QStringLiteral("CFGRELATIONSHIP"), {QStringLiteral("RELATIONSHIP")},
            {{QStringLiteral("SPOUSE")},
             {QStringLiteral("PARENT")},
             {QStringLiteral("SIBLING")},
             {QStringLiteral("ATTORNEY")},
             {QStringLiteral("FRIEND")}});
    // Watch intervals of 15 and 30 are stored as doubles, and this table's key column is
    // UniqueKey.
    addRows(db, QStringLiteral("CfgWatchType"),
            {QStringLiteral("Code"), QStringLiteral("Description"), QStringLiteral("TimeInterval")},
            {{QStringLiteral("SUI"), QStringLiteral("SUICIDE WATCH"), 15.0},
             {QStringLiteral("MED"), QStringLiteral("MEDICAL WATCH"), 30.0}},
            QStringLiteral("UniqueKey"));
    addRows(db, QStringLiteral("CFGINMATESTATUS"),
            {QStringLiteral("INMATESTATUS"), QStringLiteral("DESCRIPTION")},
            {{QStringLiteral("PT"), QStringLiteral("PRE-TRIAL")},
             {QStringLiteral("SN"), QStringLiteral("SENTENCED")},
             {QStringLiteral("HD"), QStringLiteral("HOLD FOR OTHER AGENCY")}});
    addRows(db, QStringLiteral("CFGDISPOcodes"),
            {QStringLiteral("DISPOCODE"), QStringLiteral("DISPOCODEDESC")},
            {{QStringLiteral("BOND"), QStringLiteral("RELEASED ON BOND")},
             {QStringLiteral("TS"), QStringLiteral("TIME SERVED")},
             {QStringLiteral("XFER"), QStringLiteral("TRANSFERRED")}});
    // The point ranges are contiguous and do not overlap: a score of 8 falls in MEDIUM, and 15 up
    // to 99 falls in MAXIMUM.
    addRows(db, QStringLiteral("CFGCPR"),
            {QStringLiteral("CLASS"), QStringLiteral("CODE"), QStringLiteral("FROMPOINTS"),
             QStringLiteral("TOPOINTS")},
            {{QStringLiteral("MINIMUM"), QStringLiteral("MIN"), 0, 7},
             {QStringLiteral("MEDIUM"), QStringLiteral("MED"), 8, 14},
             {QStringLiteral("MAXIMUM"), QStringLiteral("MAX"), 15, 99}});
    // Reason 1 is a check-out (ReasonIsForCheckIn 0) that keeps the cell. Reason 2 is the matching
    // check-in. Both count toward the average daily population report.
    addRows(db, QStringLiteral("CFGCHECKINOUTREASONS"),
            {QStringLiteral("CheckInOutReasonCode"), QStringLiteral("CheckInOutReasonString"),
             QStringLiteral("ReasonIsForCheckIn"), QStringLiteral("ClockStopsOnCheckOutFlag"),
             QStringLiteral("KeepCell"), QStringLiteral("BilledStopsOnCheckOut"),
             QStringLiteral("UseOptionalTimeIntervalToDefineDays"),
             QStringLiteral("IncludeOnAverageDailyPopulationReport")},
            {{1, QStringLiteral("Hospital Stay"), 0, 0, 1, 0, 0, 1},
             {2, QStringLiteral("Returned From Hospital"), 1, 0, 0, 0, 0, 1}});
}

void addOperations(QSqlDatabase& db)
{
    // Medication numbers 10001 to 10005. addMedicationList continues from 10006 with the same
    // columns.
    const QStringList medColumns = {QStringLiteral("MEDICATIONNAME"), QStringLiteral("MEDICATIONNO"),
                                    QStringLiteral("COST"), QStringLiteral("MEDICATIONDESCR"),
                                    QStringLiteral("MEDICATIONPURPOSE")};
    addRows(db, QStringLiteral("CFGMEDICATION"), medColumns,
            {{QStringLiteral("ACETAMINOPHEN 500MG"), QStringLiteral("10001"), 0.05, QStringLiteral("Tablet"),
              QStringLiteral("Pain and fever")},
             {QStringLiteral("IBUPROFEN 200MG"), QStringLiteral("10002"), 0.04, QStringLiteral("Tablet"),
              QStringLiteral("Pain and inflammation")},
             {QStringLiteral("WARFARIN 5MG"), QStringLiteral("10003"), 0.35, QStringLiteral("Tablet"),
              QStringLiteral("Anticoagulant")},
             {QStringLiteral("METFORMIN 500MG"), QStringLiteral("10004"), 0.10, QStringLiteral("Tablet"),
              QStringLiteral("Type 2 diabetes")},
             {QStringLiteral("LORATADINE 10MG"), QStringLiteral("10005"), 0.08, QStringLiteral("Tablet"),
              QStringLiteral("Allergies")}});
    // An interaction is stored in both directions.
    const QStringList interactColumns = {QStringLiteral("MEDICATIONNO"), QStringLiteral("MEDICATIONNAME"),
                                         QStringLiteral("INTERACTNO"), QStringLiteral("INTERACTNAME"),
                                         QStringLiteral("REACTION")};
    const QString reaction = QStringLiteral("Increased risk of bleeding.");
    // The warfarin–ibuprofen interaction appears as two mirrored rows sharing one reaction text,
    // so a lookup from either medication's number finds it.
    addRows(db, QStringLiteral("CFGMEDINTERACTION"), interactColumns,
            {{QStringLiteral("10003"), QStringLiteral("WARFARIN 5MG"), QStringLiteral("10002"),
              QStringLiteral("IBUPROFEN 200MG"), reaction},
             {QStringLiteral("10002"), QStringLiteral("IBUPROFEN 200MG"), QStringLiteral("10003"),
              QStringLiteral("WARFARIN 5MG"), reaction}});
    addRows(db, QStringLiteral("CFGMEDSVC"),
            {QStringLiteral("MEDSVCCODE"), QStringLiteral("MEDSVCCODEDESC"), QStringLiteral("CHARGE")},
            {{QStringLiteral("SICK"), QStringLiteral("Sick call visit"), 5.0},
             {QStringLiteral("DENT"), QStringLiteral("Dental visit"), 10.0}});
    // A single global fees row: commission 0.1, state tax 0.0575, and 14 and 2 for the indigent
    // time limit and balance amount.
    addRows(db, QStringLiteral("CFGGlobalFees"),
            {QStringLiteral("DAILYFEE"), QStringLiteral("BOOKINGFEE"), QStringLiteral("COMMISION"),
             QStringLiteral("STATETAX"), QStringLiteral("ORDERS_MAX_AMOUNT"),
             QStringLiteral("INDIGENT_TIME_LIMIT"), QStringLiteral("INDIGENT_BALANCE_AMT"),
             QStringLiteral("INMATE_DEPOSIT_AMT"), QStringLiteral("GLOBALMEDVISITCOST")},
            {{25.0, 40.0, 0.1, 0.0575, 75.0, 14, 2, 0, 5.0}});
    // Two interface libraries, typed Synch and Orders. The vendor below names the Synch library as
    // its INTERFACE_DLL with interface type Synch.
    addRows(db, QStringLiteral("CFGDLL"), {QStringLiteral("DLL_NAME"), QStringLiteral("TYPE")},
            {{QStringLiteral("KvCommissarySynch.dll"), QStringLiteral("Synch")},
             {QStringLiteral("KvCommissaryOrders.dll"), QStringLiteral("Orders")}});
    addRows(db, QStringLiteral("CFGVENDOR"),
            {QStringLiteral("VENDORNO"), QStringLiteral("VENDORNAME"), QStringLiteral("STREET"),
             QStringLiteral("CITY"), QStringLiteral("STATE"), QStringLiteral("ZIP"),
             QStringLiteral("PHONENO"), QStringLiteral("EMAIL"), QStringLiteral("COMMISSION"),
             QStringLiteral("VENDORTAX"), QStringLiteral("PRIMARYVENDOR"), QStringLiteral("INTERFACETYPE"),
             QStringLiteral("INTERFACE_DLL"), QStringLiteral("ACTIVE"), QStringLiteral("FILEPATH")},
            {{QStringLiteral("100"), QStringLiteral("NORTHGATE SUPPL"), QStringLiteral("77 DEPOT ROAD"),
              QStringLiteral("CASSEL"), QStringLiteral("OH"), QStringLiteral("45098"),
              QStringLiteral("555-010-9000"), QStringLiteral("ORDERS@NG.TEST"), 0.1, 0.0575, 1,
              QStringLiteral("Synch"), QStringLiteral("KvCommissarySynch.dll"), 1,
              QStringLiteral("https://orders.northgate.example/exchange")}});
    addRows(db, QStringLiteral("CFGSCHEDULETYPE"), {QStringLiteral("SUBJECT_TYPE")},
            {{QStringLiteral("COURT APPEARANCE")},
             {QStringLiteral("MEDICAL APPOINTMENT")},
             {QStringLiteral("RELEASE DATE")},
             {QStringLiteral("TRANSPORT")}});

    // Programs.
    const QStringList typeColumns = {QStringLiteral("ProgramTypeName"), QStringLiteral("ItemLabel"),
                                     QStringLiteral("OpeningLabel"), QStringLiteral("PeriodLabel"),
                                     QStringLiteral("IsWork")};
    // Program types. The work detail has IsWork 1, and each type gives its own labels for item,
    // opening and period.
    const QString work = insert(db, QStringLiteral("CfgProgramType"), typeColumns,
                                {QStringLiteral("Work Detail"), QStringLiteral("Crew"),
                                 QStringLiteral("Positions"), QStringLiteral("Shift"), 1},
                                QStringLiteral("UniqueKey"));
    const QString education = insert(db, QStringLiteral("CfgProgramType"), typeColumns,
                                     {QStringLiteral("Education"), QStringLiteral("Class"),
                                      QStringLiteral("Seats"), QStringLiteral("Term"), 0},
                                     QStringLiteral("UniqueKey"));
    const QStringList programColumns = {QStringLiteral("TRUSTY_STATUS"), QStringLiteral("TRUSTY_STATUS_DESC"),
                                        QStringLiteral("DAILYRATE"),     QStringLiteral("ProgramTypeFKey"),
                                        QStringLiteral("Active"),        QStringLiteral("Trustee")};
    // Programs point at their type through the returned key. The kitchen crew is a trustee program
    // at a daily rate of 3.0, and GED preparation is unpaid.
    const QString kitchen =
        insert(db, QStringLiteral("CFGTRUSTYSTATUS"), programColumns,
               {QStringLiteral("KITCH"), QStringLiteral("Kitchen Crew"), 3.0, work, 1, 1});
    const QString ged =
        insert(db, QStringLiteral("CFGTRUSTYSTATUS"), programColumns,
               {QStringLiteral("GED"), QStringLiteral("GED Preparation"), 0.0, education, 1, 0});
    const QStringList itemColumns = {QStringLiteral("ProgramFkey"), QStringLiteral("ItemName"),
                                     QStringLiteral("Period"), QStringLiteral("NumberOfOpenings"),
                                     QStringLiteral("NumberOfAssigned")};
    // Program items point at their program's key: two kitchen shifts with 6 openings each, and one
    // GED class with 12 seats.
    insert(db, QStringLiteral("CfgProgramItem"), itemColumns,
           {kitchen, QStringLiteral("Breakfast Crew"), QStringLiteral("04:00-10:00"), 6, 4},
           QStringLiteral("UniqueKey"));
    insert(db, QStringLiteral("CfgProgramItem"), itemColumns,
           {kitchen, QStringLiteral("Dinner Crew"), QStringLiteral("14:00-19:00"), 6, 2},
           QStringLiteral("UniqueKey"));
    insert(db, QStringLiteral("CfgProgramItem"), itemColumns,
           {ged, QStringLiteral("Morning Class"), QStringLiteral("Spring"), 12, 7},
           QStringLiteral("UniqueKey"));
    for (const char* skill : {"COOKING", "CARPENTRY", "LAUNDRY", "JANITORIAL"})
        insert(db, QStringLiteral("cfgProgramAVAILABLESkills"), {QStringLiteral("AvailableSkills")},
               {QString::fromLatin1(skill)}, QStringLiteral("UniqueKey"));

    // A points-based suicide screening.
    QVariant testId;
    // A points-based screening (POINTS 1) with LOW_RANGE 0 and HIGH_RANGE 8. Its driver insert id
    // becomes each question's MODULE_NUM.
    insert(db, QStringLiteral("CFGSUICTEST"),
           {QStringLiteral("SUIC_TEST_DESC"), QStringLiteral("HIGHRISK"), QStringLiteral("POINTS"),
            QStringLiteral("ACTIVE"), QStringLiteral("LOW_RANGE"), QStringLiteral("HIGH_RANGE")},
           {QStringLiteral("Intake Suicide Screening"), 0, 1, 1, 0, 8}, QStringLiteral("UNIQUEKEY"), &testId);
    const struct
    {
        const char* question;
        int points;
    } questions[] = {{"HAS THE INMATE EVER ATTEMPTED SUICIDE?", 4},
                     {"IS THE INMATE UNDER THE INFLUENCE OF ALCOHOL OR DRUGS?", 2},
                     {"DOES THE INMATE EXPRESS HOPELESSNESS?", 3}};
    // Each question triggers on ANSWER 1 and scores LOWPOINTS. All three answered 1 add up to 4 +
    // 2 + 3 = 9.
    for (const auto& q : questions)
        insert(db, QStringLiteral("CFGCTQ"),
               {QStringLiteral("MODULE_NUM"), QStringLiteral("ACTIVE"), QStringLiteral("QUESTION"),
                QStringLiteral("ANSWER"), QStringLiteral("HIGHRISK"), QStringLiteral("LOWPOINTS")},
               {testId, 1, QString::fromLatin1(q.question), 1, 0, q.points});

    // Custody assessment points per answer for question keys A and C. More keys follow in
    // addCustodyAnswers.
    addRows(db, QStringLiteral("CfgCustAssessPoints"),
            {QStringLiteral("QUESTION"), QStringLiteral("ANSWER"), QStringLiteral("POINTS")},
            {{QStringLiteral("A"), QStringLiteral("LOW"), 0},
             {QStringLiteral("A"), QStringLiteral("MODERATE"), 2},
             {QStringLiteral("A"), QStringLiteral("HIGH"), 4},
             {QStringLiteral("C"), QStringLiteral("NONE"), 0},
             {QStringLiteral("C"), QStringLiteral("ATTEMPT IN LAST 5 YEARS"), 3}});
}

// Rich text as the booking stations' rich edit control stores it.
QString richText(const char* body)
{
    // Wraps an RTF body in a fixed header: a Windows-1252 code page, one Arial font, a colour
    // table whose entry 1 is the colour that \cf1 selects, a skipped \* generator group, and \fs20
    // (10 point, since RTF font sizes are half points). The result ends with \par and the closing
    // brace. For example, "\\b X\\b0" becomes the header, then "\\b X\\b0\\par\r\n}\r\n".
    return QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fswiss\\fcharset0 "
                          "Arial;}}\r\n{\\colortbl ;\\red128\\green0\\blue0;}\r\n"
                          "{\\*\\generator Msftedit 5.41.21.2510;}\\viewkind4\\uc1\\pard\\f0\\fs20 ") +
           QString::fromLatin1(body) + QStringLiteral("\\par\r\n}\r\n");
}

// National charge codes whose descriptions are formatted text.
void addFbiChargeCodes(QSqlDatabase& db)
{
    // Formatted charge descriptions with CHARGE_ID 4 to 9, continuing the three plain ones. 35A
    // holds two paragraphs with a second line in colour 1, and 26A uses named punctuation
    // (\endash, \ldblquote, \rdblquote).
    const struct
    {
        const char* code;
        const char* description;
        int chargeId;
    } codes[] = {
        {"09A",
         "\\b Murder and Nonnegligent Manslaughter\\b0 : the \\i willful\\i0  (nonnegligent) killing of one "
         "human "
         "being by another.",
         4},
        {"120",
         "\\b Robbery\\b0 : taking or attempting to take anything of value from the care, custody or control "
         "of a "
         "person by \\i force or threat of force\\i0 .",
         5},
        {"13B",
         "\\b Simple Assault\\b0 : an unlawful physical attack \\i without\\i0  a weapon, where the victim "
         "shows no "
         "apparent serious injury.",
         6},
        {"35A",
         "\\b Drug/Narcotic Violations\\b0 : the unlawful possession, sale, use, growing or manufacture of "
         "\\i controlled substances\\i0 .\\par \\cf1 Score equipment seizures under \\b 35B\\b0 .\\cf0",
         7},
        {"90D",
         "\\b Driving Under the Influence\\b0 : driving or operating a motor vehicle while \\i mentally or "
         "physically impaired\\i0  by alcohol or any drug.",
         8},
        {"26A",
         "\\b False Pretenses/Swindle/Confidence Game\\b0 : the intentional misrepresentation of existing "
         "fact to "
         "obtain money, goods or other things of value \\endash  \\ldblquote con games\\rdblquote .",
         9},
    };
    // Each description is stored as a whole RTF document built by richText().
    for (const auto& c : codes)
        insert(db, QStringLiteral("CFGCHARGECODES_FBI"),
               {QStringLiteral("FBI_CHARGECODE"), QStringLiteral("FBI_CHARGEDESCRIPT"),
                QStringLiteral("CHARGE_ID")},
               {QString::fromLatin1(c.code), richText(c.description), c.chargeId});
}

// Custody evaluation answers of further questions (stored question keys).
void addCustodyAnswers(QSqlDatabase& db)
{
    // Further answer points for more question keys. Points may be negative: GOOD for Ia subtracts
    // 2 from a total.
    addRows(db, QStringLiteral("CfgCustAssessPoints"),
            {QStringLiteral("QUESTION"), QStringLiteral("ANSWER"), QStringLiteral("POINTS")},
            {{QStringLiteral("Aa"), QStringLiteral("LOW"), 0},
             {QStringLiteral("Aa"), QStringLiteral("HIGH"), 4},
             {QStringLiteral("B"), QStringLiteral("NONE OR LOW"), 0},
             {QStringLiteral("B"), QStringLiteral("MODERATE"), 1},
             {QStringLiteral("B"), QStringLiteral("HIGH"), 3},
             {QStringLiteral("D"), QStringLiteral("NONE"), 0},
             {QStringLiteral("D"), QStringLiteral("ASSAULT WITHOUT INJURY"), 3},
             {QStringLiteral("D"), QStringLiteral("ASSAULT WITH SERIOUS INJURY"), 7},
             {QStringLiteral("EE"), QStringLiteral("NO KNOWN RISK"), 0},
             {QStringLiteral("EE"), QStringLiteral("PRIOR PREDATORY BEHAVIOR"), 5},
             {QStringLiteral("E"), QStringLiteral("NONE"), 0},
             {QStringLiteral("E"), QStringLiteral("ONE"), 2},
             {QStringLiteral("E"), QStringLiteral("TWO OR MORE"), 4},
             {QStringLiteral("Ia"), QStringLiteral("GOOD"), -2},
             {QStringLiteral("Ia"), QStringLiteral("POOR OR REFUSED"), 1}});
}

// More medications, so that the printed medication list shows a fuller page: rows whose
// description and purpose take more than one line among them.
void addMedicationList(QSqlDatabase& db)
{
    // The same five medication columns as in addOperations, filled with numbers 10006 to 10020.
    const QStringList columns = {QStringLiteral("MEDICATIONNAME"), QStringLiteral("MEDICATIONNO"),
                                 QStringLiteral("COST"), QStringLiteral("MEDICATIONDESCR"),
                                 QStringLiteral("MEDICATIONPURPOSE")};
    const struct
    {
        const char* name;
        const char* number;
        double cost;
        const char* description;
        const char* purpose;
    } medications[] = {
        {"AMOXICILLIN 500MG", "10006", 0.22, "Capsule", "Bacterial infections"},
        {"ATORVASTATIN 20MG", "10007", 0.18, "Tablet", "High cholesterol"},
        {"AMLODIPINE 5MG", "10008", 0.09, "Tablet", "High blood pressure"},
        {"LISINOPRIL 10MG", "10009", 0.07, "Tablet", "High blood pressure, heart failure"},
        {"OMEPRAZOLE 20MG", "10010", 0.15, "Delayed-release capsule, taken before a meal", "Acid reflux"},
        {"SERTRALINE 50MG", "10011", 0.12, "Tablet", "Depression and anxiety"},
        {"ALBUTEROL INHALER", "10012", 12.5, "Metered-dose inhaler, 200 puffs", "Asthma attacks"},
        {"INSULIN GLARGINE", "10013", 48.75, "Injection pen, refrigerate until first use",
         "Type 1 and type 2 diabetes"},
        {"NAPROXEN 250MG", "10014", 0.06, "Tablet", "Pain and inflammation"},
        {"CETIRIZINE 10MG", "10015", 0.05, "Tablet", "Allergies"},
        {"HYDROCHLOROTHIAZIDE 25MG", "10016", 0.04, "Tablet", "Fluid retention"},
        {"GABAPENTIN 300MG", "10017", 0.2, "Capsule", "Nerve pain and seizures"},
        {"PREDNISONE 10MG", "10018", 0.08, "Tablet, taken with food", "Inflammation"},
        {"TRAZODONE 50MG", "10019", 0.1, "Tablet", "Sleep problems"},
        {"NICOTINE PATCH 21MG", "10020", 1.35, "Transdermal patch, one a day", "Stopping smoking"},
    };
    // Converts the fixed table into rows in column order. The Latin-1 conversion matches the ASCII
    // literals.
    QList<Row> rows;
    for (const auto& m : medications)
        rows << Row{QString::fromLatin1(m.name), QString::fromLatin1(m.number), m.cost,
                    QString::fromLatin1(m.description), QString::fromLatin1(m.purpose)};
    addRows(db, QStringLiteral("CFGMEDICATION"), columns, rows);
}

// The jail log's watch codes with the settings that choose them, the AFIS interface's
// settings, the scanner options and the web services other modules call.
void addOperationsSettings(QSqlDatabase& db)
{
    namespace S = SiteSettings;
    // The same CFGLOG columns, in the same order, as the log codes in addCodeTables.
    const QStringList logColumns = {
        QStringLiteral("LOGCODE"),    QStringLiteral("CODEDESC"),
        QStringLiteral("COLOR"),      QStringLiteral("ConsulateNotificationLogCode"),
        QStringLiteral("LogTypeUse"), QStringLiteral("AutomaticCountAdjustmentType")};
    // Three more watch log codes. Their row keys are kept because the watch settings below store
    // them as values.
    const QString released = insert(db, QStringLiteral("CFGLOG"), logColumns,
                                    {QStringLiteral("WREL"), QStringLiteral("WATCH ENDED AT RELEASE"),
                                     QStringLiteral("clNavy"), 0, QStringLiteral("W"), 0});
    const QString suspended = insert(db, QStringLiteral("CFGLOG"), logColumns,
                                     {QStringLiteral("WSUS"), QStringLiteral("WATCH SUSPENDED"),
                                      QStringLiteral("clOlive"), 0, QStringLiteral("W"), 0});
    const QString resumed = insert(db, QStringLiteral("CFGLOG"), logColumns,
                                   {QStringLiteral("WRES"), QStringLiteral("WATCH RESUMED"),
                                    QStringLiteral("clTeal"), 0, QStringLiteral("B"), 0});
    // Each setting pairs a declared site setting with its stored text. The three log-code settings
    // store the CFGLOG row keys just returned, and the warning sound stores the file name from
    // watchAlertSoundName().
    const struct
    {
        const SiteSetting& setting;
        QString value;
    } settings[] = {
        {S::WatchReleaseCompleteLogCodeKey, released},
        {S::WatchSuspendLogCodeKey, suspended},
        {S::WatchUnsuspendLogCodeKey, resumed},
        {S::UseWatchExpiredSound, QStringLiteral("TRUE")},
        {S::UseWatchBeforeExpireSound, QStringLiteral("FALSE")},
        {S::WatchExpireWarningSound, DemoSite::watchAlertSoundName()},
        {S::CaptureFingerPrints, QStringLiteral("1")},
        {S::CaptureFingerPrintsMinToCapture, QStringLiteral("4")},
        {S::CaptureFingerPrintsMinPercentage, QStringLiteral("85")},
    };
    // A setting's Group() and Name() become the SharedINI group and id.
    for (const auto& s : settings)
        setting(db, s.setting.Group(), s.setting.Name(), s.value);

    // Fingerprint interface values as id/value pairs. The ORI matches the primary agency's ORI.
    addRows(db, QStringLiteral("CFGFINGERPRINT"),
            {QStringLiteral("VariableId"), QStringLiteral("VariableValue")},
            {{QStringLiteral("ORI"), QStringLiteral("OH0990000")},
             {QStringLiteral("DestinationAgency"), QStringLiteral("STATE AFIS")},
             {QStringLiteral("SubmissionFolder"), QStringLiteral("/srv/afis/outbox")}});
    // Web service entries with a modification time and user. The key column is UniqueKey, and
    // MOdifiedBy is spelled as the column is named.
    addRows(
        db, QStringLiteral("CfgWebServices"),
        {QStringLiteral("ServiceName"), QStringLiteral("ServiceAddress"), QStringLiteral("ModifiedDateTime"),
         QStringLiteral("MOdifiedBy")},
        {{QStringLiteral("InmateLookup"), QStringLiteral("https://services.acso.example/inmates/lookup.asmx"),
          QDateTime(QDate(2026, 10, 1), QTime(8, 0)), QStringLiteral("ADMIN")},
         {QStringLiteral("CommissaryOrders"),
          QStringLiteral("https://orders.northgate.example/exchange.asmx"),
          QDateTime(QDate(2026, 10, 1), QTime(8, 0)), QStringLiteral("ADMIN")},
         {QStringLiteral("VictimNotification"),
          QStringLiteral("https://notify.state.example/vine/service.asmx"),
          QDateTime(QDate(2026, 10, 1), QTime(8, 0)), QStringLiteral("ADMIN")}},
        QStringLiteral("UniqueKey"));
}

// A high-risk suicide screening with its questions, and supervisors of the kitchen crew
// (an employee and a civilian).
void addClassificationExamples(QSqlDatabase& db)
{
    QVariant testId;
    // A high-risk screening (HIGHRISK 1, POINTS 0) with no point range. Its driver insert id is
    // the MODULE_NUM of its questions.
    insert(db, QStringLiteral("CFGSUICTEST"),
           {QStringLiteral("SUIC_TEST_DESC"), QStringLiteral("HIGHRISK"), QStringLiteral("POINTS"),
            QStringLiteral("ACTIVE")},
           {QStringLiteral("Booking High Risk Screening"), 1, 0, 1}, QStringLiteral("UNIQUEKEY"), &testId);
    const struct
    {
        const char* question;
        int answer;   // the triggering answer
        int highRisk; // the answer alone qualifies the inmate as suicidal
    } questions[] = {{"IS THE INMATE THREATENING SUICIDE NOW?", 1, 1},
                     {"HAS A FAMILY MEMBER OR FRIEND REPORTED A RECENT ATTEMPT?", 1, 1},
                     {"DOES THE INMATE SHOW INTEREST IN THE FUTURE?", 0, 0}};
    // The first two questions trigger on answer 1 and each alone marks the inmate high risk. The
    // third triggers on answer 0 and does not mark the inmate high risk on its own.
    for (const auto& q : questions)
        insert(db, QStringLiteral("CFGCTQ"),
               {QStringLiteral("MODULE_NUM"), QStringLiteral("ACTIVE"), QStringLiteral("QUESTION"),
                QStringLiteral("ANSWER"), QStringLiteral("HIGHRISK")},
               {testId, 1, QString::fromLatin1(q.question), q.answer, q.highRisk});

    // Looks up the kitchen program added by addOperations, so this section must run after it. If
    // the lookup fails, the function returns without supervisors, with no exception, and
    // populate() still commits.
    QSqlQuery program(db);
    if (!program.exec(
            QStringLiteral("SELECT UNIQUEKEY FROM CFGTRUSTYSTATUS WHERE TRUSTY_STATUS = 'KITCH'")) ||
        !program.next())
        return;
    const QString kitchen = program.value(0).toString();
    // Looks up the employee with PERNO '1052' added by addAgencies. A missing row also ends the
    // section quietly.
    QSqlQuery employee(db);
    if (!employee.exec(QStringLiteral("SELECT PERNO, UNIQUEKEY FROM EMPMAST WHERE PERNO = '1052'")) ||
        !employee.next())
        return;
    // Supervisor columns. An employee row fills PERNO and EmployeeFkey, while a civilian row fills
    // CivilianName and CivEmail instead.
    const QStringList columns = {QStringLiteral("ProgramFkey"),  QStringLiteral("PERNO"),
                                 QStringLiteral("EmployeeFkey"), QStringLiteral("CivilianName"),
                                 QStringLiteral("IsCivilian"),   QStringLiteral("Notify"),
                                 QStringLiteral("CivEmail")};
    // The employee supervisor stores the PERNO and key returned by the query, with Notify 1.
    insert(db, QStringLiteral("CfgProgramSupervisor"), columns,
           {kitchen, employee.value(0), employee.value(1), QVariant(), 0, 1, QVariant()},
           QStringLiteral("UniqueKey"));
    // The civilian supervisor has IsCivilian 1, null employee fields and Notify 0.
    insert(db, QStringLiteral("CfgProgramSupervisor"), columns,
           {kitchen, QVariant(), QVariant(), QStringLiteral("DANA OKAFOR"), 1, 0,
            QStringLiteral("dana.okafor@food-services.example")},
           QStringLiteral("UniqueKey"));
}

void addSettings(QSqlDatabase& db)
{
    namespace S = SiteSettings;
    // Plain site settings. Each value is the stored text, converted from Latin-1 before it is
    // written.
    const struct
    {
        const SiteSetting& setting;
        const char* value; // the stored text, in the setting's encoding
    } settings[] = {
        {S::ChargeCountsMandatory, "TRUE"},    {S::InmateJurisdictionMandatory, "TRUE"},
        {S::PrintReleaseSheet, "2"},           {S::DaysUntilNextReclass, "30"},
        {S::MinimumMinutesForAdp, "720"},      {S::PropertyDescriptionMandatory, "1"},
        {S::ScheduleMultipleVisits, "1"},      {S::WatchBeforeExpireMinutes, "5"},
        {S::ShowWitnessSignatures, "TRUE"},    {S::SchedulerRefreshInterval, "2500"},
        {S::OptionalTimeIntervalMinutes, "1"}, {S::JuvenileAge, "18"},
        {S::HighCustodyScore, "10"},           {S::TotalCustodyScoreMax, "12"},
        {S::HighCustodyScoreMed1, "5"},        {S::HighCustodyScoreMed2, "11"},
        {S::HighCustodyScoreMin1, "4"},        {S::DocReportFacilityId, "A0990"},
        {S::DocReportCountyId, "99"},
    };
    for (const auto& s : settings)
        setting(db, s.setting.Group(), s.setting.Name(), QString::fromLatin1(s.value));
}

// The classification interview: the form type's base layout (a new interview form starts
// from it), the fields its forms may bind to, and one designed interview form.
void addInterviewForms(QSqlDatabase& db)
{
    // Both layouts are serialized before anything is written. An empty result counts as failure
    // and throws, so the transaction rolls back.
    const QByteArray base = UserFormLayouts::baseInterviewForm().write();
    const QByteArray demo = UserFormLayouts::demoInterviewForm().write();
    if (base.isEmpty() || demo.isEmpty())
        throw EDatabaseError(QStringLiteral("The interview layouts of the demo data cannot be written."));
    // The schema must already hold a form type with form_type 1. If it does not, the section
    // throws.
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("SELECT uniquekey FROM cfg_userdef_formtype WHERE form_type = 1")) ||
        !q.exec() || !q.next())
        throw EDatabaseError(QStringLiteral("The site has no classification interview form type."));
    const QString typeKey = q.value(0).toString();
    // The base layout becomes the form type's form_dfm, so a new interview form of this type
    // starts from it.
    exec(db, QStringLiteral("UPDATE cfg_userdef_formtype SET form_dfm = ? WHERE uniquekey = ?"),
         {base, typeKey});
    // One field row per demo field, each linked to the form type's key. The key column here is
    // lowercase uniquekey.
    for (const UserFormLayouts::InterviewField& f : UserFormLayouts::demoFields())
        insert(db, QStringLiteral("cfg_userdef_formfields"),
               {QStringLiteral("userdef_formtype_fkey"), QStringLiteral("sel_fieldname"),
                QStringLiteral("sel_fieldtype")},
               {typeKey, f.name, f.kind}, QStringLiteral("uniquekey"));
    // The designed interview form of type 1, holding the demo layout bytes.
    insert(db, QStringLiteral("cfg_userdef_forms"),
           {QStringLiteral("FORM_TYPE"), QStringLiteral("FORM_NAME"), QStringLiteral("FORM_DFM")},
           {1, QStringLiteral("Initial Housing Interview"), demo});
}

} // namespace

namespace DemoSite {

// The file name under which the watch warning sound is configured in addOperationsSettings.
QString watchAlertSoundName()
{
    return QStringLiteral("WatchAlert.wav");
}

// Builds a complete WAV file in memory: a standard RIFF header followed by the 16-bit samples.
QByteArray watchAlertSound()
{
    // 16-bit mono PCM at 8000 samples a second: 0.2 s at 880 Hz, then 0.2 s at 660 Hz.
    const int rate = 8000;
    QByteArray samples;
    // rate * 2 / 5 is 3200 samples, which is 0.4 s at 8000 per second. Samples 0 to 1599 use 880
    // Hz and the rest use 660 Hz.
    for (int i = 0; i < rate * 2 / 5; ++i) {
        const double hz = i < rate / 5 ? 880.0 : 660.0;
        // A peak of 8000 stays well inside the signed 16-bit range of ±32767, so no sample clips.
        const auto v = qint16(8000.0 * qSin(2.0 * M_PI * hz * i / rate));
        // Samples are stored little-endian, low byte first. For example, 8000 (0x1F40) appends
        // 0x40 then 0x1F, and a negative value gives its two's complement bytes.
        samples.append(char(v & 0xFF));
        samples.append(char((v >> 8) & 0xFF));
    }
    // Every header field is written little-endian by le(), which takes the given number of
    // low-order bytes of the value.
    QByteArray wave("RIFF");
    auto le = [&wave](quint32 v, int bytes) {
        for (int b = 0; b < bytes; ++b)
            wave.append(char((v >> (8 * b)) & 0xFF));
    };
    // The RIFF size counts everything after this field: 4 bytes for "WAVE", 24 for the fmt chunk
    // and 8 for the data header, plus the samples. That is 36 + 6400 = 6436.
    le(quint32(36 + samples.size()), 4);
    wave.append("WAVEfmt ");
    // The fmt chunk body is 16 bytes: format tag 1, one channel, sample rate, byte rate, block
    // align and bits per sample.
    le(16, 4);
    le(1, 2); // PCM
    le(1, 2); // mono
    le(rate, 4);
    // Byte rate is 8000 samples × 2 bytes = 16000 per second. The block align that follows is 2
    // bytes per mono 16-bit frame.
    le(rate * 2, 4);
    le(2, 2);
    le(16, 2);
    wave.append("data");
    // The data chunk size is the sample byte count alone, 6400.
    le(quint32(samples.size()), 4);
    return wave + samples;
}

// The abbreviation the primary agency is created with.
QString primaryAgencyAbbrev()
{
    return kAgency;
}

// Draws a 240-pixel square badge with the given initials, then returns it as JPEG bytes, or as PNG
// bytes if the JPEG write fails.
QByteArray agencyLogo(const QString& initials)
{
    // The centre is at 120. The star's outer radius of 112 plus half its 6-pixel pen reaches 115,
    // which stays inside the image edge.
    const int size = 240;
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // A seven-pointed star badge, gold on navy.
        const QPointF centre(size / 2.0, size / 2.0);
        // The star is a closed path of 14 points that alternate between the outer and inner
        // radius, which gives seven tips.
        auto star = [&](double outer, double inner) {
            QPainterPath path;
            for (int i = 0; i < 14; ++i) {
                const double r = (i % 2 == 0) ? outer : inner;
                // The step of π/7 over 14 points covers a full turn. Starting at -π/2 puts the
                // first outer tip straight up.
                const double a = -M_PI / 2 + i * M_PI / 7;
                const QPointF pt(centre.x() + r * std::cos(a), centre.y() + r * std::sin(a));
                if (i == 0)
                    path.moveTo(pt);
                else
                    path.lineTo(pt);
            }
            path.closeSubpath();
            return path;
        };
        // Gold fill with a navy outline for the star, then a navy disc of radius 58 with a gold
        // ring over its middle.
        p.setPen(QPen(QColor(0x1b, 0x2a, 0x4a), 6));
        p.setBrush(QColor(0xd4, 0xaf, 0x37));
        p.drawPath(star(112, 70));
        p.setPen(QPen(QColor(0xd4, 0xaf, 0x37), 4));
        p.setBrush(QColor(0x1b, 0x2a, 0x4a));
        p.drawEllipse(centre, 58, 58);
        // The initials are drawn only when the application is a QGuiApplication, because font
        // rendering needs one. Without it, the badge has no text.
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            QFont font;
            font.setBold(true);
            // Initials longer than three characters get 30 pixels so they fit the 116-pixel
            // square, and shorter ones get 40.
            font.setPixelSize(initials.size() > 3 ? 30 : 40);
            p.setFont(font);
            p.setPen(Qt::white);
            p.drawText(QRectF(centre.x() - 58, centre.y() - 58, 116, 116), Qt::AlignCenter, initials);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The image is saved as JPEG at quality 90. If that fails, the bytes are cleared, the buffer
    // is rewound, and the same image is written as PNG.
    if (!image.save(&buffer, "JPEG", 90)) {
        bytes.clear();
        buffer.seek(0);
        image.save(&buffer, "PNG");
    }
    return bytes;
}

// Adds all demo data to a site whose schema exists but has no agency. It throws EDatabaseError
// otherwise, and on any failure nothing is left written.
void populate(QSqlDatabase& db)
{
    {
        QSqlQuery q(db);
        // If the count query itself fails, the agency table is missing, so the site schema is not
        // in place.
        if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM CFGAGNCY")) || !q.next())
            throw EDatabaseError(QStringLiteral("The demo data need the site schema: ") +
                                 q.lastError().text());
        // Any existing agency means the site is not new. The data are refused before the
        // transaction begins.
        if (q.value(0).toInt() > 0)
            throw EDatabaseError(
                QStringLiteral("The site already has an agency; demo data are only added to a new site."));
    }
    // BEGIN IMMEDIATE takes the database's write lock at once, so the whole population runs as one
    // write transaction.
    exec(db, QStringLiteral("BEGIN IMMEDIATE"));
    try {
        // The order matters: addClassificationExamples looks up rows written by addAgencies and
        // addOperations, so it must come after both.
        addAgencies(db);
        addHousing(db);
        addCodeTables(db);
        addOperations(db);
        addMedicationList(db);
        addClassificationExamples(db);
        addSettings(db);
        addFbiChargeCodes(db);
        addCustodyAnswers(db);
        addOperationsSettings(db);
        addInterviewForms(db);
        exec(db, QStringLiteral("COMMIT"));
    } catch (...) {
        QSqlQuery q(db);
        q.exec(QStringLiteral("ROLLBACK"));
        throw;
    }
}

} // namespace DemoSite
