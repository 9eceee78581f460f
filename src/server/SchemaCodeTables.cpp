// The flat code lists of the jail database that the code-table editors maintain, and the
// case-level, charge-status and national charge codes. Index names that the search
// queries offer to the user are the names those queries know.
#include "SchemaDefs.h"

namespace SiteSchemaDefs {

QList<Table> codeTables()
{
    QList<Table> t;

    t << Table{QStringLiteral("CFGCOURT"),
               {str(QStringLiteral("COURT"), 20), str(QStringLiteral("ADDRESS1"), 30),
                str(QStringLiteral("ADDRESS2"), 30), str(QStringLiteral("CITY"), 20),
                str(QStringLiteral("STATE"), 2), str(QStringLiteral("ZIP"), 10),
                str(QStringLiteral("PHONE"), 13), str(QStringLiteral("FAX"), 13), uniqueKey()},
               {Index{QStringLiteral("IX_CFGCOURT_COURT"), {QStringLiteral("COURT")}}}};

    t << Table{QStringLiteral("CFGJUDGE"),
               {str(QStringLiteral("JUDGE"), 20), uniqueKey()},
               {Index{QStringLiteral("IX_CFGJUDGE_JUDGE"), {QStringLiteral("JUDGE")}}}};

    t << Table{QStringLiteral("CFGVEH"),
               {str(QStringLiteral("VEHICLE"), 10), str(QStringLiteral("DESCRIPT"), 50), uniqueKey()},
               {Index{QStringLiteral("IX_CFGVEH_VEHICLE"), {QStringLiteral("VEHICLE")}}}};

    // Search indexes "CLASS" (description) and "LEVEL" (code).
    t << Table{QStringLiteral("CFGCLASS"),
               {str(QStringLiteral("CODE"), 5), str(QStringLiteral("CLASSDESC"), 40), uniqueKey()},
               {Index{QStringLiteral("CLASS"), {QStringLiteral("CLASSDESC")}},
                Index{QStringLiteral("LEVEL"), {QStringLiteral("CODE")}}}};

    // Movements; "MOVE TO CELL" and "REMOVE FROM CELL" are required by the system. Search
    // indexes "MOVEMENT" and "PK_CFGMOVE" (the row key index every table has).
    t << Table{QStringLiteral("CFGMOVE"),
               {str(QStringLiteral("MOVEMENT"), 30), str(QStringLiteral("DESCRIPT"), 50), uniqueKey(),
                boolean(QStringLiteral("IsMovement"), false)},
               {Index{QStringLiteral("MOVEMENT"), {QStringLiteral("MOVEMENT")}}}};

    // Institutional charges; the code is unique (checked before posting, compared
    // without regard to case). Search indexes "Charge Code" and "Charge Description".
    t << Table{QStringLiteral("CFGINCHG"),
               {str(QStringLiteral("CHARGECODE"), 30), str(QStringLiteral("CHARGEDESC"), 60),
                str(QStringLiteral("PENALTY"), 20), uniqueKey()},
               {Index{QStringLiteral("Charge Code"), {QStringLiteral("CHARGECODE")}},
                Index{QStringLiteral("Charge Description"), {QStringLiteral("CHARGEDESC")}}}};

    // Jail log codes. LogTypeUse: "A" activity, "W" watch, "B" both.
    // AutomaticCountAdjustmentType: 0 none, 1 increment, 2 decrement head count.
    t << Table{QStringLiteral("CFGLOG"),
               {str(QStringLiteral("CODEDESC"), 40), str(QStringLiteral("COLOR"), 10),
                str(QStringLiteral("LOGCODE"), 10), uniqueKey(),
                boolean(QStringLiteral("ConsulateNotificationLogCode"), false),
                fixed(QStringLiteral("LogTypeUse"), 1).withDefault(QStringLiteral("'A'")),
                integer(QStringLiteral("AutomaticCountAdjustmentType")).withDefault(QStringLiteral("0"))},
               {Index{QStringLiteral("IX_CFGLOG_LOGCODE"), {QStringLiteral("LOGCODE")}}}};

    t << Table{QStringLiteral("CFGMEDSVC"),
               {str(QStringLiteral("MEDSVCCODE"), 4), str(QStringLiteral("MEDSVCCODEDESC"), 30), uniqueKey(),
                flt(QStringLiteral("CHARGE"))},
               {Index{QStringLiteral("IX_CFGMEDSVC_MEDSVCCODE"), {QStringLiteral("MEDSVCCODE")}}}};

    t << Table{QStringLiteral("CFGWORKREL"),
               {str(QStringLiteral("WORKRELTYPE"), 10), str(QStringLiteral("WORKRELCOLOR"), 10),
                str(QStringLiteral("WORKRELDESC"), 30), uniqueKey()},
               {}};

    t << Table{QStringLiteral("CFGRELATIONSHIP"),
               {fixed(QStringLiteral("RELATIONSHIP"), 20), uniqueKey()},
               {Index{QStringLiteral("IX_CFGRELATIONSHIP_RELATIONSHIP"), {QStringLiteral("RELATIONSHIP")}}}};

    t << Table{QStringLiteral("CFGMEDLAB"),
               {str(QStringLiteral("MEDLABCODE"), 4), str(QStringLiteral("MEDLABDESC"), 30),
                flt(QStringLiteral("CHARGE")), uniqueKey()},
               {}};

    t << Table{QStringLiteral("CFGEDUCATIONLEVEL"), {str(QStringLiteral("LEVEL"), 40), uniqueKey()}, {}};

    // Countries with the consulate to notify (ICE country codes).
    t << Table{QStringLiteral("CFGINSCOUNTRYCODE"),
               {str(QStringLiteral("COUNTRY"), 60), str(QStringLiteral("COUNTRYCODE"), 10),
                boolean(QStringLiteral("Notification"), false), str(QStringLiteral("FirstName"), 15),
                str(QStringLiteral("MiddleName"), 15), str(QStringLiteral("LastName"), 20),
                str(QStringLiteral("Street"), 30), str(QStringLiteral("City"), 18),
                str(QStringLiteral("State"), 2), str(QStringLiteral("Zipcode"), 5),
                str(QStringLiteral("Email"), 40), str(QStringLiteral("PhoneNumber"), 13),
                str(QStringLiteral("FaxNumber"), 13), uniqueKey()},
               {Index{QStringLiteral("IX_CFGINSCOUNTRYCODE_Country"), {QStringLiteral("COUNTRY")}},
                Index{QStringLiteral("IX_CFGINSCOUNTRYCODE_CountryCode"), {QStringLiteral("COUNTRYCODE")}}}};

    // The newer code lists declare their key column UniqueKey, 25 wide.
    const QString uk = QStringLiteral("UniqueKey");
    t << Table{QStringLiteral("CFGIncidentTypes"),
               {str(QStringLiteral("Description"), 20), uniqueKey(uk, 25)},
               {},
               uk};
    t << Table{QStringLiteral("cfgKeepFromTypes"),
               {str(QStringLiteral("Description"), 20), uniqueKey(uk, 25)},
               {},
               uk};
    t << Table{QStringLiteral("CfgSpecialRequirements"),
               {str(QStringLiteral("Description"), 30), boolean(QStringLiteral("MealService"), false),
                uniqueKey(uk, 25)},
               {},
               uk};
    t << Table{QStringLiteral("CfgConditionAttitude"),
               {str(QStringLiteral("Description"), 20), uniqueKey(uk, 25)},
               {},
               uk};
    // Watch types; TimeInterval is the check interval in minutes.
    t << Table{QStringLiteral("CfgWatchType"),
               {str(QStringLiteral("Description"), 20), uniqueKey(uk, 25), str(QStringLiteral("Code"), 5),
                flt(QStringLiteral("TimeInterval"))},
               {},
               uk};

    // Case levels. CASE_LEVEL_TYPE: 1 felony, 2 misdemeanor, 3 other, 4 custom (LEVEL -1).
    t << Table{QStringLiteral("CFGCASST"),
               {str(QStringLiteral("CASE_STATUS_CODE"), 4), str(QStringLiteral("CASE_STATUS_DESC"), 20),
                integer(QStringLiteral("LEVEL")), uniqueKey(), integer(QStringLiteral("CASE_LEVEL_TYPE"))},
               {Index{QStringLiteral("IX_CFGCASST_CASE_STATUS_CODE"), {QStringLiteral("CASE_STATUS_CODE")}}}};

    // Charge statuses; FBI_ID_LINK is the CHARGE_ID of a national charge code.
    t << Table{
        QStringLiteral("CFGCHRST"),
        {str(QStringLiteral("CHARGE_STATUS_DESC"), 20), str(QStringLiteral("CHARGE_STATUS_CODE"), 4),
         integer(QStringLiteral("FBI_ID_LINK")), uniqueKey(),
         boolean(QStringLiteral("IncludeOnPriorCharges"), false)},
        {Index{QStringLiteral("IX_CFGCHRST_CHARGE_STATUS_CODE"), {QStringLiteral("CHARGE_STATUS_CODE")}}}};

    // National (FBI) charge codes; read, never edited, by this program.
    t << Table{
        QStringLiteral("CFGCHARGECODES_FBI"),
        {str(QStringLiteral("FBI_CHARGECODE"), 4), memo(QStringLiteral("FBI_CHARGEDESCRIPT")),
         int64(QStringLiteral("CHARGE_ID")), uniqueKey()},
        {Index{QStringLiteral("IX_CFGCHARGECODES_FBI_CHARGE_ID"), {QStringLiteral("CHARGE_ID")}, true},
         Index{QStringLiteral("IX_CFGCHARGECODES_FBI_FBI_CHARGECODE"), {QStringLiteral("FBI_CHARGECODE")}}}};

    return t;
}

} // namespace SiteSchemaDefs
