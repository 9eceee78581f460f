// Operations settings: medications and their interactions, global fees, commissary
// vendors and interface libraries, check-in/out reasons, scheduler event subjects, AFIS
// settings, web services, and the offence code tables of the configuration database.
#include "SchemaDefs.h"

namespace SiteSchemaDefs {

QList<Table> operationsTables()
{
    QList<Table> t;

    t << Table{QStringLiteral("CFGMEDICATION"),
               {str(QStringLiteral("MEDICATIONNAME"), 30), str(QStringLiteral("MEDICATIONNO"), 15),
                uniqueKey(), flt(QStringLiteral("COST")), str(QStringLiteral("MEDICATIONDESCR"), 50),
                str(QStringLiteral("MEDICATIONPURPOSE"), 50)},
               {Index{QStringLiteral("IX_CFGMEDICATION_Name"),
                      {QStringLiteral("MEDICATIONNAME"), QStringLiteral("MEDICATIONNO")}},
                Index{QStringLiteral("IX_CFGMEDICATION_MEDICATIONNO"), {QStringLiteral("MEDICATIONNO")}}}};

    // Interactions are stored as symmetric pairs of rows (A, B) and (B, A).
    t << Table{QStringLiteral("CFGMEDINTERACTION"),
               {str(QStringLiteral("INTERACTNO"), 15), str(QStringLiteral("INTERACTNAME"), 30),
                str(QStringLiteral("MEDICATIONNO"), 15), str(QStringLiteral("MEDICATIONNAME"), 30),
                memo(QStringLiteral("REACTION")), uniqueKey()},
               {Index{QStringLiteral("IX_CFGMEDINTERACTION_Pair"),
                      {QStringLiteral("MEDICATIONNO"), QStringLiteral("INTERACTNO")}}}};

    // One row of site-wide fees and commissary limits.
    t << Table{QStringLiteral("CFGGlobalFees"),
               {currency(QStringLiteral("DAILYFEE")), currency(QStringLiteral("BOOKINGFEE")),
                flt(QStringLiteral("COMMISION")), flt(QStringLiteral("STATETAX")),
                currency(QStringLiteral("ORDERS_MAX_AMOUNT")), boolean(QStringLiteral("NEG_BAL"), false),
                boolean(QStringLiteral("INDIGENT_ACCOUNTS"), false),
                boolean(QStringLiteral("INDIGENT_ZERO_BALANCE"), false),
                boolean(QStringLiteral("INDIGENT_NO_DEPOSITS"), false),
                integer(QStringLiteral("INDIGENT_TIME_LIMIT")),
                integer(QStringLiteral("INDIGENT_BALANCE_AMT")),
                boolean(QStringLiteral("ALLOW_OUTSTANDING_ORDERS"), false),
                integer(QStringLiteral("INMATE_DEPOSIT_AMT")), currency(QStringLiteral("GLOBALMEDVISITCOST")),
                uniqueKey()},
               {}};

    // Commissary vendors. Search indexes "VENDORNO" and "VENDORNAME".
    t << Table{QStringLiteral("CFGVENDOR"),
               {str(QStringLiteral("VENDORNO"), 15), str(QStringLiteral("VENDORNAME"), 15),
                str(QStringLiteral("STREET"), 25), str(QStringLiteral("CITY"), 15),
                str(QStringLiteral("STATE"), 15), str(QStringLiteral("ZIP"), 15),
                str(QStringLiteral("PHONENO"), 15), str(QStringLiteral("EMAIL"), 15),
                flt(QStringLiteral("COMMISSION")), flt(QStringLiteral("VENDORTAX")),
                boolean(QStringLiteral("PRIMARYVENDOR"), false), str(QStringLiteral("INTERFACETYPE"), 15),
                str(QStringLiteral("INTERFACE_DLL"), 30), boolean(QStringLiteral("ACTIVE"), false),
                str(QStringLiteral("FILEPATH"), 255), uniqueKey()},
               {Index{QStringLiteral("VENDORNO"), {QStringLiteral("VENDORNO")}},
                Index{QStringLiteral("VENDORNAME"), {QStringLiteral("VENDORNAME")}}}};

    // Commissary interface libraries; TYPE is "Orders" or "Synch".
    t << Table{QStringLiteral("CFGDLL"),
               {str(QStringLiteral("DLL_NAME"), 30), str(QStringLiteral("TYPE"), 25), uniqueKey()},
               {}};

    // Check-in/out reasons. Codes -1 to -4 are built in; the policy flags stay null until
    // an administrator chooses them.
    t << Table{
        QStringLiteral("CFGCHECKINOUTREASONS"),
        {integer(QStringLiteral("CheckInOutReasonCode")).required(),
         str(QStringLiteral("CheckInOutReasonString"), 50), boolean(QStringLiteral("ReasonIsForCheckIn")),
         boolean(QStringLiteral("ClockStopsOnCheckOutFlag")), uniqueKey(),
         boolean(QStringLiteral("KeepCell")), boolean(QStringLiteral("BilledStopsOnCheckOut")),
         boolean(QStringLiteral("UseOptionalTimeIntervalToDefineDays")),
         boolean(QStringLiteral("IncludeOnAverageDailyPopulationReport"))},
        {Index{
             QStringLiteral("IX_CFGCHECKINOUTREASONS_Code"), {QStringLiteral("CheckInOutReasonCode")}, true},
         Index{QStringLiteral("ReasonIsForCheckIn"), {QStringLiteral("ReasonIsForCheckIn")}},
         Index{QStringLiteral("UseOptionalTimeIntervalToDefineDays"),
               {QStringLiteral("UseOptionalTimeIntervalToDefineDays")}}}};

    // Subjects of the jail scheduler's events; duplicates are allowed.
    t << Table{QStringLiteral("CFGSCHEDULETYPE"),
               {str(QStringLiteral("SUBJECT_TYPE"), 30), uniqueKey()},
               {Index{QStringLiteral("IX_CFGSCHEDULETYPE_SUBJECT_TYPE"), {QStringLiteral("SUBJECT_TYPE")}}}};

    // Settings of the AFIS interface; identifiers may be empty or repeated.
    t << Table{
        QStringLiteral("CFGFINGERPRINT"),
        {str(QStringLiteral("VariableId"), 100), str(QStringLiteral("VariableValue"), 255), uniqueKey()},
        {}};

    t << Table{QStringLiteral("CfgWebServices"),
               {str(QStringLiteral("ServiceName"), 50), str(QStringLiteral("ServiceAddress"), 255),
                datetime(QStringLiteral("ModifiedDateTime")), str(QStringLiteral("MOdifiedBy"), 15),
                uniqueKey(QStringLiteral("UniqueKey"))},
               {Index{QStringLiteral("IX_CfgWebServices_ServiceName"), {QStringLiteral("ServiceName")}}},
               QStringLiteral("UniqueKey")};

    // General offence codes (configuration database).
    t << Table{QStringLiteral("CFGGOC"),
               {str(QStringLiteral("GOC"), 10), str(QStringLiteral("DESCRIPTION"), 60), uniqueKey()},
               {Index{QStringLiteral("IX_CFGGOC_GOC"), {QStringLiteral("GOC")}}}};

    // The state's statute and charge table for fingerprint submissions (configuration
    // database). Search indexes "Charge Description", "Charge Code" and "Charge"; the
    // first two names are also those of the institutional charge indexes, so they are
    // stored with this table's name in front (see SiteSchema::productIndexName).
    t << Table{QStringLiteral("FSS_AFIS"),
               {integer(QStringLiteral("REF_NUM")), str(QStringLiteral("ChargeNum"), 20),
                str(QStringLiteral("FSN"), 20), str(QStringLiteral("AON"), 1), str(QStringLiteral("ACL"), 2),
                str(QStringLiteral("ACD"), 2), str(QStringLiteral("JUV"), 1),
                str(QStringLiteral("FCICCODEV"), 10), str(QStringLiteral("FSDESC"), 100),
                str(QStringLiteral("VIOLATIONCODE"), 10), boolean(QStringLiteral("INACTIVE"), false),
                uniqueKey()},
               {Index{QStringLiteral("FSS_AFIS$Charge Description"), {QStringLiteral("FSDESC")}},
                Index{QStringLiteral("FSS_AFIS$Charge Code"), {QStringLiteral("FCICCODEV")}},
                Index{QStringLiteral("Charge"), {QStringLiteral("FSN")}}}};
    return t;
}

} // namespace SiteSchemaDefs
