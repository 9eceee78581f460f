// The dataset catalogue of the configuration data module: every dataset with its
// statement, declared fields (names, widths, labels, defaults), search indexes and data
// source. Nothing here opens a dataset or connects.
//
// Statements are written once in the site's SQL (table hints, database qualifiers); the
// connection's dialect turns them into what the connected server understands. Values are
// always parameters; the only macros (&Where) take fixed fragments chosen by code.
#include "app/dmVARDO.h"

#include "foundation/KvDBLib.h"
#include "foundation/KvMSAccess.h"
#include "foundation/KvMSSearchQuery.h"
#include "foundation/KvSQLDatabase.h"
#include "platform/DataSource.h"

namespace {

// Declares the fields of a dataset in order: Decl(ds).str("COURT", 20).str(...)...
class Decl
{
public:
    // Fields are added to ds in call order, so the declaration order is the dataset's field order.
    explicit Decl(DataSet* ds) : m_ds(ds) {}

    // size is the string width; the other kinds pass 0 and take their width from the type.
    Decl& str(const char* name, int size, const char* label = nullptr) { return add(name, FieldType::String, size, label); }
    Decl& integer(const char* name, const char* label = nullptr) { return add(name, FieldType::Integer, 0, label); }
    // A small integer field, with no label.
    Decl& small(const char* name) { return add(name, FieldType::SmallInt, 0, nullptr); }
    Decl& int64(const char* name) { return add(name, FieldType::LargeInt, 0, nullptr); }
    Decl& identity(const char* name) { return add(name, FieldType::AutoInc, 0, nullptr); }
    Decl& boolean(const char* name, const char* label = nullptr) { return add(name, FieldType::Boolean, 0, label); }
    Decl& datetime(const char* name) { return add(name, FieldType::DateTime, 0, nullptr); }
    Decl& flt(const char* name) { return add(name, FieldType::Float, 0, nullptr); }
    // A float shown as an amount of money.
    Decl& money(const char* name)
    {
        // Declared as a plain float; only the display format marks it as money.
        add(name, FieldType::Float, 0, nullptr);
        // Shows thousands separators and exactly two decimals, so 1234.5 is shown as 1,234.50.
        m_last->setDisplayFormat(QStringLiteral("#,##0.00"));
        return *this;
    }
    // Unlike money, this uses the Currency field type and sets no display format here.
    Decl& currency(const char* name) { return add(name, FieldType::Currency, 0, nullptr); }
    Decl& memo(const char* name, const char* label = nullptr) { return add(name, FieldType::Memo, 0, label); }
    // The 22-character key named "UNIQUEKEY" that most code tables carry.
    Decl& uniqueKey() { return add("UNIQUEKEY", FieldType::String, 22, nullptr); }
    // Same role as uniqueKey, for tables whose key column is "UniqueKey" and 25 characters wide.
    Decl& uniqueKey25() { return add("UniqueKey", FieldType::String, 25, nullptr); }
    // A calculated string that is not read from the server; m_last is set so that modifiers still
    // apply to it.
    Decl& calculated(const char* name, int size)
    {
        // FieldKind::Calculated marks the value as set by a calc rule rather than by a column.
        m_last = m_ds->addField(QString::fromLatin1(name), FieldType::String, size, FieldKind::Calculated);
        return *this;
    }

    // Modifiers of the field declared last.
    Decl& def(const QVariant& v)
    {
        // Applies to the field declared last, so def() must follow a declaration on the same Decl.
        m_last->setDefaultValue(v);
        return *this;
    }
    Decl& readOnly()
    {
        // Used for columns that the statement derives (joins, subqueries, CASE), which have no
        // column to write back.
        m_last->setReadOnly(true);
        return *this;
    }
    Decl& format(const QString& f)
    {
        m_last->setDisplayFormat(f);
        return *this;
    }

private:
    // A label is set only when one is passed; otherwise the field keeps its default label.
    Decl& add(const char* name, FieldType type, int size, const char* label)
    {
        m_last = m_ds->addField(QString::fromLatin1(name), type, size);
        if (label) m_last->setDisplayLabel(QString::fromLatin1(label));
        return *this;
    }
    DataSet* m_ds;
    // Null until the first declaration; each modifier dereferences it.
    Field* m_last = nullptr;
};

// Seven days, each with a FROM and a TO entry, giving 14 names in that order; both cell datasets
// declare one datetime field per name.
const char* const kWeekdayTimes[] = {"SUN_FROM", "SUN_TO", "MON_FROM", "MON_TO", "TUE_FROM", "TUE_TO", "WED_FROM",
                                     "WED_TO",   "THU_FROM", "THU_TO", "FRI_FROM", "FRI_TO", "SAT_FROM", "SAT_TO"};

// Each search index built here ignores letter case when it sorts or searches.
TIndexDef index(const char* name, const char* fields)
{
    return TIndexDef{QString::fromLatin1(name), QString::fromLatin1(fields), TIndexDef::CaseInsensitive};
}

// The columns of a suicide-test template.
const QString kSuicideTestColumns = QStringLiteral(
    "SELECT SUIC_ID, SUIC_TEST_DESC, HIGHRISK, POINTS, ACTIVE, LOW_RANGE, HIGH_RANGE, UNIQUEKEY\n"
    "FROM CFGSUICTEST\n");

// Both suicide-test datasets share the kSuicideTestColumns list, so one declaration keeps their
// fields in the same order as the SELECT.
void declareSuicideTest(DataSet* ds)
{
    Decl(ds).identity("SUIC_ID").str("SUIC_TEST_DESC", 50).boolean("HIGHRISK").boolean("POINTS").boolean("ACTIVE")
        .integer("LOW_RANGE").integer("HIGH_RANGE").uniqueKey();
}

// The inmate programs with their type, item counts and openings. The supervisor names are
// a calculated field (see the module's calc rule): a comma-separated list is written
// differently on every server, so it is built in the client.
QString programsStatement(bool workOnly)
{
    // The three subqueries are evaluated per program. For a program whose items have openings 10
    // and 5 and assigned counts 4 and 3, the statement returns ProgramItemsCount 2,
    // ProgramItemsTotalOpenings 15 and ProgramItemsTotalAvailable 15 − 7 = 8. A program without
    // items gets 0 through ISNULL. With workOnly set, the WHERE on the left-joined type also drops
    // programs that have no type.
    return QStringLiteral(
               "SELECT P.UNIQUEKEY, P.TRUSTY_STATUS, P.TRUSTY_STATUS_DESC, P.DAILYRATE, P.ProgramTypeFKey, P.Active,\n"
               "  P.Trustee, T.ProgramTypeName,\n"
               "  (SELECT COUNT(*) FROM JAIL.dbo.CfgProgramItem I (READUNCOMMITTED)\n"
               "     WHERE I.ProgramFkey = P.UNIQUEKEY) AS ProgramItemsCount,\n"
               "  ISNULL((SELECT SUM(I.NumberOfOpenings) FROM JAIL.dbo.CfgProgramItem I (READUNCOMMITTED)\n"
               "     WHERE I.ProgramFkey = P.UNIQUEKEY), 0) AS ProgramItemsTotalOpenings,\n"
               "  ISNULL((SELECT SUM(I.NumberOfOpenings) - SUM(I.NumberOfAssigned)\n"
               "     FROM JAIL.dbo.CfgProgramItem I (READUNCOMMITTED)\n"
               "     WHERE I.ProgramFkey = P.UNIQUEKEY), 0) AS ProgramItemsTotalAvailable\n"
               "FROM JAIL.dbo.CFGTRUSTYSTATUS P\n"
               "LEFT JOIN JAIL.dbo.CfgProgramType T (READUNCOMMITTED) ON T.UniqueKey = P.ProgramTypeFKey\n") +
           (workOnly ? QStringLiteral("WHERE T.IsWork = 1\n") : QString()) +
           QStringLiteral("ORDER BY P.TRUSTY_STATUS");
}

// TRUSTY_STATUS is as wide as its column (5) in both program lists: a wider field would
// accept codes the table cannot hold.
void declarePrograms(DataSet* ds)
{
    // The type name and the three counts are marked read-only because they come from the join and
    // the subqueries, not from CFGTRUSTYSTATUS.
    Decl(ds).uniqueKey().str("TRUSTY_STATUS", 5).str("TRUSTY_STATUS_DESC", 50).currency("DAILYRATE")
        .str("ProgramTypeFKey", 22).boolean("Active").boolean("Trustee").str("ProgramTypeName", 50).readOnly()
        .integer("ProgramItemsCount").readOnly().integer("ProgramItemsTotalOpenings").readOnly()
        .integer("ProgramItemsTotalAvailable").readOnly();
    // A memo, so the list of names is not limited to a fixed width.
    ds->addField(QStringLiteral("ProgramSupervisorNames"), FieldType::Memo, 0, FieldKind::Calculated);
}

// The check-in/out reason code shown as its built-in name for the four system codes.
const QString kReasonTranslation = QStringLiteral(
    "CASE CheckInOutReasonCode WHEN -1 THEN 'Booked' WHEN -2 THEN 'Released'\n"
    "  WHEN -3 THEN 'In For Weekend' WHEN -4 THEN 'Out For Weekend'\n"
    "  ELSE CheckInOutReasonString END AS CheckInOutReasonStringTranslation");

}  // namespace

void TdtmVARDO::CreateCodeTables()
{
    // Each call gives the dataset name, the data-source name, the connection and the server table;
    // fields are declared right after.
    tblCFGCOURT = NewTable("tblCFGCOURT", "dsCFGCOURT", dbJail, QStringLiteral("CFGCOURT"));
    // The widths cap what the editor accepts, for example two characters for STATE.
    Decl(tblCFGCOURT).str("COURT", 20).str("ADDRESS1", 30).str("ADDRESS2", 30).str("CITY", 20).str("STATE", 2)
        .str("ZIP", 10).str("PHONE", 13).str("FAX", 13).uniqueKey();

    tblCFGJUDGE = NewTable("tblCFGJUDGE", "dsCFGJUDGE", dbJail, QStringLiteral("CFGJUDGE"));
    Decl(tblCFGJUDGE).str("JUDGE", 20).uniqueKey();

    tblCFGVEH = NewTable("tblCFGVEH", "dsCFGVEH", dbJail, QStringLiteral("CFGVEH"));
    Decl(tblCFGVEH).str("VEHICLE", 10, "Vehicle").str("DESCRIPT", 50).uniqueKey();

    // A search query, so the indexes below let the user search it by either column.
    tblCFGCLASS = NewSearchQuery("tblCFGCLASS", "dsCFGCLASS", dbJail,
                                 QStringLiteral("SELECT CODE, CLASSDESC, UNIQUEKEY\n"
                                                "FROM CFGCLASS (READUNCOMMITTED)\n"
                                                "ORDER BY CLASSDESC"));
    // "CLASS" sorts by description, matching the statement's ORDER BY, and "LEVEL" sorts by code.
    tblCFGCLASS->IndexDefs() = {index("CLASS", "CLASSDESC"), index("LEVEL", "CODE")};
    Decl(tblCFGCLASS).str("CODE", 5, "Code").str("CLASSDESC", 40, "Description").uniqueKey();

    // WHERE 1=1 gives the &Where macro a clause to extend, so the statement stays valid both when
    // the macro is empty and when it adds conditions.
    tblCFGMOVE = NewSearchQuery("tblCFGMOVE", "dsCFGMOVE", dbJail,
                                QStringLiteral("SELECT * FROM CFGMOVE\n"
                                               "WHERE 1=1 &Where\n"
                                               "ORDER BY Movement"));
    // "MOVEMENT" matches the statement's order; "PK_CFGMOVE" searches by key.
    tblCFGMOVE->IndexDefs() = {index("MOVEMENT", "MOVEMENT"), index("PK_CFGMOVE", "UNIQUEKEY")};
    // The statement selects every column, so these declarations name the columns that the editors
    // rely on.
    Decl(tblCFGMOVE).str("MOVEMENT", 30, "Movement").str("DESCRIPT", 50).uniqueKey().boolean("IsMovement");

    tblCFGINCHG = NewSearchQuery("tblCFGINCHG", "dsCFGINCHG", dbJail,
                                 QStringLiteral("SELECT CHARGECODE, CHARGEDESC, PENALTY, UNIQUEKEY\n"
                                                "FROM CFGINCHG (READUNCOMMITTED)\n"
                                                "ORDER BY CHARGECODE"));
    // The index names are the texts that the search offers.
    tblCFGINCHG->IndexDefs() = {index("Charge Code", "CHARGECODE"), index("Charge Description", "CHARGEDESC")};
    Decl(tblCFGINCHG).str("CHARGECODE", 30, "Charge Code").str("CHARGEDESC", 60, "Charge Description")
        .str("PENALTY", 20).uniqueKey();

    // The dataset reads the server table CFGLOG.
    tblCFGLOGCODE = NewTable("tblCFGLOGCODE", "dsCFGLOGCODE", dbJail, QStringLiteral("CFGLOG"));
    // The LogTypeUse field holds a single character.
    Decl(tblCFGLOGCODE).str("CODEDESC", 40, "CODE DESC").str("COLOR", 10).str("LOGCODE", 10).uniqueKey()
        .boolean("ConsulateNotificationLogCode").str("LogTypeUse", 1).integer("AutomaticCountAdjustmentType");

    tblCFGMEDSVC = NewTable("tblCFGMEDSVC", "dsCFGMEDSVC", dbJail, QStringLiteral("CFGMEDSVC"));
    // Declaring CHARGE with money() makes amounts show with two decimals.
    Decl(tblCFGMEDSVC).str("MEDSVCCODE", 4).str("MEDSVCCODEDESC", 30).uniqueKey().money("CHARGE");

    tblCFGWORKREL = NewTable("tblCFGWORKREL", "dsCFGWORKREL", dbJail, QStringLiteral("CFGWORKREL"));
    Decl(tblCFGWORKREL).str("WORKRELTYPE", 10).str("WORKRELCOLOR", 10).str("WORKRELDESC", 30).uniqueKey();

    tblCfgRelationship = NewTable("tblCfgRelationship", "dtsCfgRelationship", dbJail, QStringLiteral("CFGRELATIONSHIP"));
    // The client sorts the rows by the relationship field.
    SetOrderFields(tblCfgRelationship, QStringLiteral("relationship"));
    Decl(tblCfgRelationship).str("RELATIONSHIP", 20, "Relationship").uniqueKey();

    tblCFGMedLab = NewTable("tblCFGMedLab", "dsCFGMedLab", dbJail, QStringLiteral("CFGMEDLAB"));
    Decl(tblCFGMedLab).str("MEDLABCODE", 4).str("MEDLABDESC", 30).money("CHARGE").uniqueKey();

    tblCFGEducationLevel = NewTable("tblCFGEducationLevel", "dsCFGEducationLevel", dbJail,
                                    QStringLiteral("CFGEDUCATIONLEVEL"));
    Decl(tblCFGEducationLevel).str("LEVEL", 40).uniqueKey();

    // The client index on Country: the rows come in country order.
    tblINSCountryCodes = NewTable("tblINSCountryCodes", "dtsINSCountryCodes", dbJail, QStringLiteral("CFGINSCOUNTRYCODE"));
    SetOrderFields(tblINSCountryCodes, QStringLiteral("COUNTRY"));
    // Apart from the country and its code, the fields hold the contact of the country's office.
    Decl(tblINSCountryCodes).str("COUNTRY", 60, "Country").str("COUNTRYCODE", 10, "Country Code").boolean("Notification")
        .str("FirstName", 15).str("MiddleName", 15).str("LastName", 20).str("Street", 30).str("City", 18)
        .str("State", 2).str("Zipcode", 5).str("Email", 40).str("PhoneNumber", 13).str("FaxNumber", 13).uniqueKey();

    qryCfgIncidentTypes = NewQuery("qryCfgIncidentTypes", "dtsCFGIncidentTypes", dbJail,
                                   QStringLiteral("SELECT Description, UniqueKey\n"
                                                  "FROM CFGIncidentTypes (READUNCOMMITTED)\n"
                                                  "ORDER BY Description"));
    // This table's key is the 25-character "UniqueKey" field.
    Decl(qryCfgIncidentTypes).str("Description", 20).uniqueKey25();

    tblCfgKeepFromTypes = NewTable("tblCfgKeepFromTypes", "dtsCfgKeepFromTypes", dbJail, QStringLiteral("cfgKeepFromTypes"));
    Decl(tblCfgKeepFromTypes).str("Description", 20).uniqueKey25();

    tblCfgSpecialRequirements = NewTable("tblCfgSpecialRequirements", "dtsCfgSpecialRequirements", dbJail,
                                         QStringLiteral("CfgSpecialRequirements"));
    Decl(tblCfgSpecialRequirements).str("Description", 30).boolean("MealService", "Meal Service").uniqueKey25();

    // "One row at a time": the grid reads pages as it scrolls, so no separate fetch size.
    qryCfgConditionAttitude = NewQuery("qryCfgConditionAttitude", "dsCfgConditionAttitude", dbJail,
                                       QStringLiteral("SELECT Description, UniqueKey\n"
                                                      "FROM CfgConditionAttitude (READUNCOMMITTED)\n"
                                                      "ORDER BY Description"));
    Decl(qryCfgConditionAttitude).str("Description", 20).uniqueKey25();

    qryCfgWatchType = NewQuery("qryCfgWatchType", "dsCfgWatchType", dbJail,
                               QStringLiteral("SELECT * FROM CfgWatchType (READUNCOMMITTED)\n"
                                              "ORDER BY Description"));
    // TimeInterval is a float; the remaining columns of the SELECT * keep their server types.
    Decl(qryCfgWatchType).str("Description", 20).uniqueKey25().str("Code", 5).flt("TimeInterval");

    // Status codes.
    tblCFGCASST = NewTable("tblCFGCASST", "dsCFGCASST", dbJail, QStringLiteral("CFGCASST"));
    // The labels read "Class Code" and "Class Desc" although the table holds case statuses.
    Decl(tblCFGCASST).str("CASE_STATUS_CODE", 4, "Class Code").str("CASE_STATUS_DESC", 20, "Class Desc").integer("LEVEL")
        .uniqueKey().integer("CASE_LEVEL_TYPE");

    // Created before tblCFGCHRST because that dataset's lookup fields point at it.
    tblCFGCHARGECODES_FBI = NewTable("tblCFGCHARGECODES_FBI", "dsCFGCHARGECODES_FBI", dbJail,
                                     QStringLiteral("CFGCHARGECODES_FBI"));
    // CHARGE_ID is the key that the lookups of tblCFGCHRST match against.
    Decl(tblCFGCHARGECODES_FBI).str("FBI_CHARGECODE", 4, "FBI CHARGE CODE").memo("FBI_CHARGEDESCRIPT", "FBI CHARGE DESCRIPT")
        .int64("CHARGE_ID").uniqueKey();

    tblCFGCHRST = NewTable("tblCFGCHRST", "dsCFGCHRST", dbJail, QStringLiteral("CFGCHRST"));
    Decl(tblCFGCHRST).str("CHARGE_STATUS_DESC", 20, "Status Desc").str("CHARGE_STATUS_CODE", 4, "Charge Status")
        .integer("FBI_ID_LINK");
    // For each status row, FBI_ID_LINK is matched with CHARGE_ID in tblCFGCHARGECODES_FBI, and the
    // matching FBI_CHARGECODE is shown here.
    tblCFGCHRST->addLookupField(QStringLiteral("lkpFBI_CODE"), FieldType::String, 30, QStringLiteral("FBI_ID_LINK"),
                                tblCFGCHARGECODES_FBI, QStringLiteral("CHARGE_ID"), QStringLiteral("FBI_CHARGECODE"));
    // Shows the matched description as a 60-character string through the same link.
    tblCFGCHRST->addLookupField(QStringLiteral("lkpFBI_DESCRIPT"), FieldType::String, 60, QStringLiteral("FBI_ID_LINK"),
                                tblCFGCHARGECODES_FBI, QStringLiteral("CHARGE_ID"), QStringLiteral("FBI_CHARGEDESCRIPT"));
    // A new Decl keeps adding to the same dataset, so these two fields follow the lookup fields.
    Decl(tblCFGCHRST).uniqueKey().boolean("IncludeOnPriorCharges");
}

void TdtmVARDO::CreateFacilityDataSets()
{
    tblCFGFACI = NewTable("tblCFGFACI", "dsCFGFACI", dbJail, QStringLiteral("CFGFACI"));
    // PERVISITOR defaults to true on a new facility row; the other fields have no default.
    Decl(tblCFGFACI).str("FACILITYDESC", 45, "Facility Description").str("FACILITYID", 10, "Facility").uniqueKey()
        .integer("ALLOWDAILY").integer("ALLOWWEEKLY").small("WEEKSTART").boolean("PERVISITOR").def(true)
        .small("ReserveHours");

    tblCFGDOORMS = NewTable("tblCFGDOORMS", "dtsCFGDOORMS", dbJail, QStringLiteral("CFGDORMS"));
    Decl(tblCFGDOORMS).str("DORMCODE", 10, "Code").str("FACILITYID", 10).str("DORMDESC", 60, "Dorm Description").uniqueKey();

    // The join adds the custody level name to each cell row; the rows are ordered by facility,
    // then dorm.
    tblCFGCELL = NewQuery("tblCFGCELL", "dsCFGCELL", dbJail,
                          QStringLiteral("SELECT CfgCell.*, CfgCustodyLevels.LevelName\n"
                                         "FROM CfgCell\n"
                                         "LEFT OUTER JOIN CfgCustodyLevels\n"
                                         "  ON CfgCell.CfgCustodyLevelsFKey = CfgCustodyLevels.UniqueKey\n"
                                         "ORDER BY CfgCell.FacilityID, CfgCell.DormCode"));
    // Edits are written only to CfgCell, because the statement also reads CfgCustodyLevels.
    tblCFGCELL->setUpdateTableName(QStringLiteral("CfgCell"));
    {
        Decl d(tblCFGCELL);
        d.boolean("ALLOWMANY").def(false).str("FLOOR", 15).str("CELLNO", 15).str("PHASE", 15).str("TOWER", 15)
            .str("POD", 15).str("CELLTYPE", 3);
        // Each weekday time field shows hours and minutes on a 12-hour clock with an AM/PM marker.
        for (const char* day : kWeekdayTimes) d.datetime(day).format(QStringLiteral("hh:mm AP"));
        // CELLKEY is declared as an identity, and LevelName as read-only because it comes from the
        // join.
        d.integer("ALLOW", "Max Amount").integer("ONCELL", "Inmates in Cell").str("FACILITYID", 10).str("DORMCODE", 10)
            .str("FACILITY", 45).boolean("AVAILABLE").def(false).identity("CELLKEY").uniqueKey()
            .str("CfgCustodyLevelsFKey", 22).str("LevelName", 30).readOnly();
    }

    tblCFGBED = NewTable("tblCFGBED", "dsCFGBED", dbJail, QStringLiteral("CFGBED"));
    // AVAILABLE defaults to true on a new bed.
    Decl(tblCFGBED).integer("CELLKEY").str("BEDDESC", 5).str("CELLNO", 5).boolean("AVAILABLE").def(true).uniqueKey()
        .int64("BEDNO");

    tblCfgCustodyLevels = NewTable("tblCfgCustodyLevels", "dsCfgCustodyLevels", dbJail, QStringLiteral("CfgCustodyLevels"));

    // Its user sets the statement; the rows must carry these columns.
    QryCell = NewQuery("QryCell", "dtsQryCell", dbJail, QString());
    {
        Decl d(QryCell);
        d.int64("CELLKEY").readOnly().str("FACILITYID", 10).str("FACILITY", 45).str("DORMCODE", 10).boolean("ALLOWMANY")
            .integer("ALLOW").integer("ONCELL").str("PHASE", 15).str("TOWER", 15).str("FLOOR", 15).str("POD", 15)
            .str("CELLNO", 15).str("CELLTYPE", 3);
        // Same weekday fields as tblCFGCELL, without the display format.
        for (const char* day : kWeekdayTimes) d.datetime(day);
        d.boolean("AVAILABLE").uniqueKey();
    }

    qryDorm = NewQuery("qryDorm", "dtsQryDorm", dbJail,
                       QStringLiteral("SELECT DORMCODE, FACILITYID, DORMDESC, UNIQUEKEY\n"
                                      "FROM CFGDORMS (READUNCOMMITTED)\n"
                                      "WHERE FACILITYID = :FACILITYID\n"
                                      "ORDER BY DORMCODE"));
    // Returns the dorms of one facility; the parameter is typed as a string.
    qryDorm->paramByName(QStringLiteral("FACILITYID")).dataType = FieldType::String;

    qryBed = NewQuery("qryBed", "dtsQryBed", dbJail,
                      QStringLiteral("SELECT CELLKEY, CELLNO, BEDNO, BEDDESC, AVAILABLE, UNIQUEKEY\n"
                                     "FROM CFGBED (READUNCOMMITTED)\n"
                                     "WHERE CELLKEY = :CELLKEY\n"
                                     "ORDER BY BEDNO"));
    qryBed->paramByName(QStringLiteral("CELLKEY")).dataType = FieldType::String;
    // BEDNO is the identity column of the bed rows.
    Decl(qryBed).integer("CELLKEY").str("CELLNO", 5).identity("BEDNO").str("BEDDESC", 5).boolean("AVAILABLE").uniqueKey();

    // No statement is set here; its user supplies one.
    qryGenericCellInfo = NewQuery("qryGenericCellInfo", "dtsQryGenericCellInfo", dbJail, QString());

    // Property storage.
    tblCFGPROPL = NewQuery("tblCFGPROPL", "dsCFGPROPL", dbJail,
                           QStringLiteral("SELECT LOCKEY, LOCATIONCODE, LOCATION, ALLOW, ONLOC, AVAILABLE, DefaultLocation,\n"
                                          "  UNIQUEKEY\n"
                                          "FROM [Jail].[dbo].[CFGPROPL]\n"
                                          "ORDER BY LOCATIONCODE"));
    // Edits are written back to CFGPROPL.
    tblCFGPROPL->setUpdateTableName(QStringLiteral("CFGPROPL"));
    Decl(tblCFGPROPL).identity("LOCKEY").str("LOCATIONCODE", 5).str("LOCATION", 30).integer("ALLOW").integer("ONLOC")
        .boolean("AVAILABLE").boolean("DefaultLocation").uniqueKey();

    // A detail of the locations; the property storage window sets the link fields it needs.
    tblCFGPROPC = NewTable("tblCFGPROPC", "dsCFGPROPC", dbJail, QStringLiteral("CFGPROPC"));
    // Needs dsCFGPROPL, which the NewQuery call for tblCFGPROPL published earlier in this method.
    tblCFGPROPC->setMasterSource(dsCFGPROPL);
    Decl(tblCFGPROPC).str("CONTAINER", 30, "Storage Description").str("LOCATIONCODE", 5).integer("LOCKEY")
        .boolean("AVAILABLE").def(false).int64("CONTAINERID").uniqueKey();

    // ContainersOnLocation counts the location's containers. AmountUse2 counts the distinct
    // non-zero container ids among items at the location, but only when some jbiprop row has the
    // same lockey. For a location with 3 containers whose items sit in containers 1, 1, 2 and 0,
    // the statement returns ContainersOnLocation 3 and AmountUse2 2.
    qryPropertyLocations = NewQuery(
        "qryPropertyLocations", "dtsPropertyLocations", dbJail,
        QStringLiteral("SELECT P.uniquekey, P.lockey, P.locationcode, P.location,\n"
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
    // Only cfgpropl columns are written back; the counts are read-only.
    qryPropertyLocations->setUpdateTableName(QStringLiteral("cfgpropl"));
    // Full is a 3-character calculated field, filled by a calc rule rather than by the server.
    Decl(qryPropertyLocations).str("uniquekey", 22).int64("lockey").readOnly().str("locationcode", 5).str("location", 30)
        .integer("ContainersOnLocation").readOnly().integer("AmountUse2").readOnly().calculated("Full", 3);

    // The first branch lists the location's containers that hold no unreleased item of any
    // booking, all marked 'Available'. The second lists the containers that hold an item of
    // :BOOKNO, marked 'Used By This Inmate' when AVAILABLE is 0. Containers that are busy for
    // other bookings appear in neither branch. UNION merges identical rows, so a container found
    // by both branches with the same status is listed once.
    qryContainers = NewQuery(
        "qryContainers", "dtsContainers", dbJail,
        QStringLiteral("SELECT C.CONTAINER, 'Available' AS STATUS, C.CONTAINERID, C.UNIQUEKEY, C.AVAILABLE,\n"
                       "  C.LOCATIONCODE, C.LOCKEY\n"
                       "FROM CFGPROPC C (READUNCOMMITTED)\n"
                       "WHERE C.LOCKEY = :LOCKEY\n"
                       "  AND NOT EXISTS (SELECT 1 FROM JBPITEMS I (READUNCOMMITTED)\n"
                       "                  JOIN JAILBOOK B (READUNCOMMITTED) ON B.BOOKNO = I.BOOKNO\n"
                       "                  WHERE I.LOCKEY = C.LOCKEY AND I.CONTAINERID = C.CONTAINERID AND I.RELEASE = 0)\n"
                       "UNION\n"
                       "SELECT C.CONTAINER,\n"
                       "  CASE WHEN C.AVAILABLE = 0 THEN 'Used By This Inmate' ELSE 'Available' END AS STATUS,\n"
                       "  C.CONTAINERID, C.UNIQUEKEY, C.AVAILABLE, C.LOCATIONCODE, C.LOCKEY\n"
                       "FROM CFGPROPC C (READUNCOMMITTED)\n"
                       "WHERE C.LOCKEY = :LOCKEY\n"
                       "  AND EXISTS (SELECT 1 FROM JBPITEMS I (READUNCOMMITTED)\n"
                       "              WHERE I.BOOKNO = :BOOKNO AND I.LOCKEY = C.LOCKEY AND I.CONTAINERID = C.CONTAINERID)\n"
                       "ORDER BY CONTAINER"));
    // LOCKEY is typed as an integer and BOOKNO as a string.
    qryContainers->paramByName(QStringLiteral("LOCKEY")).dataType = FieldType::Integer;
    qryContainers->paramByName(QStringLiteral("BOOKNO")).dataType = FieldType::String;
    qryContainers->setUpdateTableName(QStringLiteral("CFGPROPC"));
    // STATUS is computed by the statement, so it is read-only.
    Decl(qryContainers).str("CONTAINER", 30, "Container").str("STATUS", 20, "Status").readOnly().identity("CONTAINERID")
        .uniqueKey().boolean("AVAILABLE", "In Use?").str("LOCATIONCODE", 5, "Code").integer("LOCKEY");

    qryPropertyLocationFull = NewQuery("qryPropertyLocationFull", "dtsPropertyLocationFull", dbJail, QString());

    // Issuable property and visitation.
    tblCfgIssueProp = NewTable("tblCfgIssueProp", "dsCfgIssueProp", dbJail, QStringLiteral("CfgIssueProp"));
    tblCfgIssuePropSize = NewTable("tblCfgIssuePropSize", "dsCfgIssuePropSize", dbJail, QStringLiteral("CfgIssuePropSize"));
    // Returns the booths of one facility, selected by the facility's unique key.
    qryCfgBooths = NewQuery("qryCfgBooths", "dsCfgBooths", dbJail,
                            QStringLiteral("SELECT * FROM CfgBooths (READUNCOMMITTED)\n"
                                           "WHERE CfgFaciFKey = :CfgFaciUniqueKey\n"
                                           "ORDER BY BoothName"));
    qryCfgBooths->paramByName(QStringLiteral("CfgFaciUniqueKey")).dataType = FieldType::String;
}

void TdtmVARDO::CreateClassificationDataSets()
{
    tblCFGCPR = NewTable("tblCFGCPR", "dsCFGCPR", dbJail, QStringLiteral("CFGCPR"));
    // FROMPOINTS and TOPOINTS give each class its range of points.
    Decl(tblCFGCPR).str("CLASS", 20).str("CODE", 3).integer("FROMPOINTS").integer("TOPOINTS").uniqueKey();

    // Only active tests are listed here, while qrySelectedSuicideTest fetches one test by id
    // whether or not it is active.
    tblCFGSUICTEST = NewQuery("tblCFGSUICTEST", "dsCFGSUICTEST", dbJail, kSuicideTestColumns + QStringLiteral("WHERE ACTIVE = 1"));
    declareSuicideTest(tblCFGSUICTEST);
    qrySelectedSuicideTest = NewQuery("qrySelectedSuicideTest", "dsSelectedSuicideTest", dbJail,
                                      kSuicideTestColumns + QStringLiteral("WHERE SUIC_ID = :TestId"));
    qrySelectedSuicideTest->paramByName(QStringLiteral("TestId")).dataType = FieldType::Integer;
    declareSuicideTest(qrySelectedSuicideTest);

    // Returns the questions of one test, ordered by QID.
    tblCFGCTQ = NewQuery("tblCFGCTQ", "dsCFGCTQ", dbJail,
                         QStringLiteral("SELECT MODULE_NUM, QID, ACTIVE, QUESTION, ANSWER, HIGHRISK, LOWPOINTS, HIGHPOINTS,\n"
                                        "  UNIQUEKEY\n"
                                        "FROM CFGCTQ\n"
                                        "WHERE MODULE_NUM = :TestId\n"
                                        "ORDER BY MODULE_NUM, QID"));
    tblCFGCTQ->paramByName(QStringLiteral("TestId")).dataType = FieldType::Integer;

    // Updates go to the form store keyed by UNIQUEKEY (the generated statements of the
    // dataset core write exactly the changed columns of cfg_userdef_forms).
    qryCfg_UserDef_Forms = NewQuery("qryCfg_UserDef_Forms", "dsCfg_UserDef_Forms", dbJail,
                                    QStringLiteral("SELECT * FROM cfg_userdef_forms\n"
                                                   "WHERE FORM_TYPE = :FORM_TYPE"));
    qryCfg_UserDef_Forms->paramByName(QStringLiteral("FORM_TYPE")).dataType = FieldType::Integer;
    qryCfg_UserDef_Forms->setUpdateTableName(QStringLiteral("cfg_userdef_forms"));
    // UNIQUEKEY identifies the row that an update writes.
    qryCfg_UserDef_Forms->setKeyFields(QStringLiteral("UNIQUEKEY"));

    qryCustAssessPoints = NewQuery("qryCustAssessPoints", "dtsqryCustAssessPoints", dbJail,
                                   QStringLiteral("SELECT QUESTION, ANSWER, POINTS, UNIQUEKEY\n"
                                                  "FROM CFGCUSTASSESSPOINTS\n"
                                                  "ORDER BY QUESTION, POINTS"));
    qryCFGPopulationAssigment = NewQuery("qryCFGPopulationAssigment", "dtsCFGPopulationAssigment", dbJail,
                                         QStringLiteral("SELECT POPULATION_ASSIGMENT_CODE, POPULATION_ASSIGMENT_DESC, UNIQUEKEY\n"
                                                        "FROM CFGPOPULATIONASSIGMENT\n"
                                                        "ORDER BY POPULATION_ASSIGMENT_CODE, POPULATION_ASSIGMENT_DESC"));

    // The full program list. Its derived columns are read-only, so edits reach only
    // CFGTRUSTYSTATUS.
    qryCFGTRUSTYSTATUS = NewQuery("qryCFGTRUSTYSTATUS", "dsCFGTRUSTYSTATUS", dbJail, programsStatement(false));
    qryCFGTRUSTYSTATUS->setUpdateTableName(QStringLiteral("CFGTRUSTYSTATUS"));
    declarePrograms(qryCFGTRUSTYSTATUS);
    // Same columns and fields as the full list, restricted to work programs.
    qryFilteredCFGTRUSTYSTATUS =
        NewQuery("qryFilteredCFGTRUSTYSTATUS", "dtsFilteredCFGTRUSTYSTATUS", dbJail, programsStatement(true));
    qryFilteredCFGTRUSTYSTATUS->setUpdateTableName(QStringLiteral("CFGTRUSTYSTATUS"));
    declarePrograms(qryFilteredCFGTRUSTYSTATUS);

    qryProgramTypes = NewQuery("qryProgramTypes", "dtsProgramTypes", dbJail,
                               QStringLiteral("SELECT * FROM JAIL.dbo.CfgProgramType"));
    Decl(qryProgramTypes).str("UniqueKey", 22).str("ProgramTypeName", 50).str("ItemLabel", 30).str("OpeningLabel", 30)
        .str("PeriodLabel", 30);

    // Employees not yet assigned to the program as non-civilian supervisors; the list is
    // read-only.
    qryAvailabileSupervisors = NewQuery(
        "qryAvailabileSupervisors", "dtsAvailabileSupervisors", dbJail,
        QStringLiteral("SELECT E.PERNO, E.NAME, E.UNIQUEKEY\n"
                       "FROM EMPMAST.dbo.EMPMAST E (READUNCOMMITTED)\n"
                       "WHERE NOT EXISTS (SELECT 1 FROM JAIL.dbo.CfgProgramSupervisor S (READUNCOMMITTED)\n"
                       "                  WHERE S.ProgramFkey = :ProgramFkey AND S.IsCivilian = 0\n"
                       "                    AND S.EmployeeFkey = E.UNIQUEKEY)\n"
                       "ORDER BY E.NAME"));
    qryAvailabileSupervisors->paramByName(QStringLiteral("ProgramFkey")).dataType = FieldType::String;
    qryAvailabileSupervisors->setReadOnly(true);
    Decl(qryAvailabileSupervisors).str("PERNO", 15).str("NAME", 72, "Name").uniqueKey();

    // For civilian supervisors, the name and email come from the supervisor row; for the others
    // they come from the employee master. The LEFT JOIN keeps civilian rows that have no employee.
    qryAssignedSupervisors = NewQuery(
        "qryAssignedSupervisors", "dtsAssignedSupervisors", dbJail,
        QStringLiteral("SELECT S.UniqueKey, S.ProgramFkey, S.Notify, S.IsCivilian,\n"
                       "  CASE WHEN S.IsCivilian = 1 THEN S.CivilianName ELSE E.NAME END AS Name,\n"
                       "  CASE WHEN S.IsCivilian = 1 THEN S.CivEmail ELSE E.EMAIL END AS Email\n"
                       "FROM JAIL.dbo.CfgProgramSupervisor S (READUNCOMMITTED)\n"
                       "LEFT JOIN EMPMAST.dbo.EMPMAST E (READUNCOMMITTED) ON E.UNIQUEKEY = S.EmployeeFkey\n"
                       "WHERE S.ProgramFkey = :ProgramFkey\n"
                       "ORDER BY Name"));
    qryAssignedSupervisors->paramByName(QStringLiteral("ProgramFkey")).dataType = FieldType::String;
    // Edits go to CfgProgramSupervisor; Name and Email are read from the CASE expressions.
    qryAssignedSupervisors->setUpdateTableName(QStringLiteral("CfgProgramSupervisor"));

    qryCfgProgramAvailableSkills = NewQuery("qryCfgProgramAvailableSkills", "dtsCfgProgramAvailableSkills", dbJail,
                                            QStringLiteral("SELECT * FROM JAIL.dbo.cfgProgramAVAILABLESkills\n"
                                                           "ORDER BY AvailableSkills"));

    // Published as dtsInmateStatus.
    tblImateStatus = NewTable("tblImateStatus", "dtsInmateStatus", dbJail, QStringLiteral("CFGINMATESTATUS"));
    Decl(tblImateStatus).str("INMATESTATUS", 2).str("DESCRIPTION", 60).uniqueKey();
    tblCFGDispoCodes = NewTable("tblCFGDispoCodes", "dsCFGDispoCodes", dbJail, QStringLiteral("CFGDISPOcodes"));
    Decl(tblCFGDispoCodes).str("DISPOCODE", 5, "Code").str("DISPOCODEDESC", 30, "Description").uniqueKey();
}

void TdtmVARDO::CreateOperationsDataSets()
{
    tblCFGMedication = NewTable("tblCFGMedication", "dsCFGMedication", dbJail, QStringLiteral("CFGMEDICATION"));
    Decl(tblCFGMedication).str("MEDICATIONNAME", 30).str("MEDICATIONNO", 15).uniqueKey().money("COST")
        .str("MEDICATIONDESCR", 50).str("MEDICATIONPURPOSE", 50);

    tblCFGMedInteract = NewTable("tblCFGMedInteract", "dsCFGMedInteract", dbJail, QStringLiteral("CFGMEDINTERACTION"));
    Decl(tblCFGMedInteract).str("INTERACTNO", 15).str("INTERACTNAME", 30).str("MEDICATIONNO", 15).str("MEDICATIONNAME", 30)
        .memo("REACTION").uniqueKey();

    tblCFGGlobalFees = NewTable("tblCFGGlobalFees", "dtsCFGGlobalFees", dbJail, QStringLiteral("CFGGlobalFees"));
    // The boolean flags all default to false on a new row.
    Decl(tblCFGGlobalFees).currency("DAILYFEE").currency("BOOKINGFEE").flt("COMMISION").flt("STATETAX")
        .currency("ORDERS_MAX_AMOUNT").boolean("NEG_BAL").def(false).boolean("INDIGENT_ACCOUNTS").def(false)
        .boolean("INDIGENT_ZERO_BALANCE").def(false).boolean("INDIGENT_NO_DEPOSITS").def(false)
        .integer("INDIGENT_TIME_LIMIT").integer("INDIGENT_BALANCE_AMT").boolean("ALLOW_OUTSTANDING_ORDERS").def(false)
        .integer("INMATE_DEPOSIT_AMT").currency("GLOBALMEDVISITCOST").uniqueKey();

    // Searchable by vendor number or by vendor name.
    tblCFGVendor = NewSearchQuery("tblCFGVendor", "dsCFGVendor", dbJail,
                                  QStringLiteral("SELECT * FROM CFGVENDOR (READUNCOMMITTED)\n"
                                                 "ORDER BY VENDORNO"));
    tblCFGVendor->IndexDefs() = {index("VENDORNO", "VENDORNO"), index("VENDORNAME", "VENDORNAME")};
    // ACTIVE and PRIMARYVENDOR default to false.
    Decl(tblCFGVendor).str("VENDORNO", 15).str("VENDORNAME", 15).str("STREET", 25).str("CITY", 15).str("STATE", 15)
        .str("ZIP", 15).str("PHONENO", 15).str("EMAIL", 15).flt("COMMISSION").flt("VENDORTAX")
        .boolean("PRIMARYVENDOR").def(false).str("INTERFACETYPE", 15).str("INTERFACE_DLL", 30)
        .boolean("ACTIVE").def(false).str("FILEPATH", 255).uniqueKey();

    tblCFGDLL = NewTable("tblCFGDLL", "dsCFGDLL", dbJail, QStringLiteral("CFGDLL"));
    Decl(tblCFGDLL).str("DLL_NAME", 30).str("TYPE", 25).uniqueKey();

    // Bound to the jail connection, the one the movement list uses.
    qryCFGCount = NewQuery("qryCFGCount", nullptr, dbJail, QString());

    // The translation column shows the four system codes by name, so code −2 reads 'Released',
    // while any other code shows its own CheckInOutReasonString.
    tblCFGCHECKINOUTREASONS = NewSearchQuery(
        "tblCFGCHECKINOUTREASONS", "dtsCFGCHECKINOUTREASONS", dbJail,
        QStringLiteral("SELECT CheckInOutReasonCode, ReasonIsForCheckIn, ClockStopsOnCheckOutFlag, UNIQUEKEY, KeepCell,\n"
                       "  BilledStopsOnCheckOut, UseOptionalTimeIntervalToDefineDays, CheckInOutReasonString,\n"
                       "  IncludeOnAverageDailyPopulationReport,\n  ") +
            kReasonTranslation + QStringLiteral("\nFROM CFGCHECKINOUTREASONS\nORDER BY CheckInOutReasonString"));
    // The translation column is computed, so updates go to CFGCHECKINOUTREASONS only.
    tblCFGCHECKINOUTREASONS->setUpdateTableName(QStringLiteral("CFGCHECKINOUTREASONS"));

    // Lists the check-out reasons only (ReasonIsForCheckIn = 0), read-only.
    tblCheckedOutReasons = NewQuery("tblCheckedOutReasons", "dtsCheckedOutReasons", dbJail,
                                    QStringLiteral("SELECT CheckInOutReasonCode,\n  ") + kReasonTranslation +
                                        QStringLiteral("\nFROM CFGCHECKINOUTREASONS (READUNCOMMITTED)\n"
                                                       "WHERE ReasonIsForCheckIn = 0\n"
                                                       "ORDER BY CheckInOutReasonCode"));
    tblCheckedOutReasons->setReadOnly(true);

    // The table's columns are not declared here.
    tblCFGFINGERPRINT = NewTable("tblCFGFINGERPRINT", "dtsCFGFINGERPRINT", dbJail, QStringLiteral("CFGFINGERPRINT"));
}

void TdtmVARDO::CreateReportDataSets()
{
    // Always limited to the 'Jail' owner; &Where can only narrow that further.
    qryCFGCustomReportText = NewQuery("qryCFGCustomReportText", "dsCFGCustomReportText", dbJail,
                                      QStringLiteral("SELECT UniqueKey, ReportName, ReportSection, Pos, ReportText\n"
                                                     "FROM CFG.dbo.CFGCustomReportText (READUNCOMMITTED)\n"
                                                     "WHERE OwnerModule = 'Jail' &Where\n"
                                                     "ORDER BY ReportName, Pos"));
    // Edits go to CFGCustomReportText, named without its database qualifier.
    qryCFGCustomReportText->setUpdateTableName(QStringLiteral("CFGCustomReportText"));

    tblCFGInmatesIDTemplates = NewTable("tblCFGInmatesIDTemplates", "dtsCFGInmateIDTemplates", dbJail,
                                        QStringLiteral("CFGINMATEIDTEMPLATES"));
    tblCfgLabelPrinters = NewTable("tblCfgLabelPrinters", "dsCfgLabelPrinters", dbJail, QStringLiteral("CfgLabelPrinters"));
    // The client sorts label printers by Description.
    SetOrderFields(tblCfgLabelPrinters, QStringLiteral("Description"));
    // Uses the CFG connection rather than the jail connection.
    tblCFGGOC = NewTable("tblCFGGOC", "dtsCFGGOC", dbCFG, QStringLiteral("CFGGOC"));

    // Also on the CFG connection; rows with INACTIVE set are left out.
    tblFSS_AFIS = NewSearchQuery("tblFSS_AFIS", "dtsFSS_AFIS", dbCFG,
                                 QStringLiteral("SELECT REF_NUM, ChargeNum, FSN, AON, ACL, ACD, JUV, FCICCODEV, FSDESC,\n"
                                                "  VIOLATIONCODE, UNIQUEKEY\n"
                                                "FROM FSS_AFIS (READUNCOMMITTED)\n"
                                                "WHERE INACTIVE = 0\n"
                                                "ORDER BY FSN"));
    tblFSS_AFIS->IndexDefs() = {index("Charge Description", "FSDESC"), index("Charge Code", "FCICCODEV"),
                                index("Charge", "FSN")};

    // Because of the LEFT JOIN, a booking without a matching country still yields one row with
    // null contact columns, while an unknown BookNo yields no row.
    qryGetEmbassyInfo = NewQuery(
        "qryGetEmbassyInfo", "dtsGetEmbassyInfo", dbJail,
        QStringLiteral("SELECT C.Country, C.Email, C.FaxNumber, C.FirstName, C.LastName, C.MiddleName, C.PhoneNumber\n"
                       "FROM Jail..Jailbook B (READUNCOMMITTED)\n"
                       "LEFT JOIN CfgInsCountryCode C (READUNCOMMITTED)\n"
                       "  ON C.CountryCode = jail.dbo.fnkv_GetSCAAPCodeFromFBICode(B.InsCountryCode)\n"
                       "WHERE B.BookNo = :BookNo"));
    qryGetEmbassyInfo->paramByName(QStringLiteral("BookNo")).dataType = FieldType::String;
    qryGetEmbassyInfo->setReadOnly(true);

    // qryCFGGeneric is published as dtsCFGGeneric and starts with no statement.
    qryCFGGeneric = NewQuery("qryCFGGeneric", "dtsCFGGeneric", dbJail, QString());
    // QryGeneric has no data source and starts with no statement.
    QryGeneric = NewQuery("QryGeneric", nullptr, dbJail, QString());
}
