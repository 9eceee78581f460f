// The code tables of the configuration data module (see dmVARDOCodeTables.h).
#include "app/dmVARDOCodeTables.h"

#include "app/dmVARDO.h"
#include "foundation/KvDBLib.h"
#include "foundation/KvMSAccess.h"
#include "foundation/KvMSSearchQuery.h"
#include "platform/DataSource.h"
#include "platform/MessageService.h"

using VardoCatalogue::Decl;
using VardoCatalogue::index;

// Each dataset is created through the module (Table for a plain table, SearchQuery or Query for a
// statement) and then given its fields with a Decl chain. The three rules are attached at the very
// end, after the fields they look up by name (ConsulateNotificationLogCode, CASE_LEVEL_TYPE) have
// been declared.
void TVardoCodeTables::Create()
{
    TdtmVARDO& m = Module();
    tblCFGCOURT = m.Table("tblCFGCOURT", "dsCFGCOURT", dsCFGCOURT, m.dbJail, QStringLiteral("CFGCOURT"));
    Decl(tblCFGCOURT)
        .str("COURT", 20)
        .str("ADDRESS1", 30)
        .str("ADDRESS2", 30)
        .str("CITY", 20)
        .str("STATE", 2)
        .str("ZIP", 10)
        .str("PHONE", 13)
        .str("FAX", 13)
        .uniqueKey();

    tblCFGJUDGE = m.Table("tblCFGJUDGE", "dsCFGJUDGE", dsCFGJUDGE, m.dbJail, QStringLiteral("CFGJUDGE"));
    Decl(tblCFGJUDGE).str("JUDGE", 20).uniqueKey();

    tblCFGVEH = m.Table("tblCFGVEH", "dsCFGVEH", dsCFGVEH, m.dbJail, QStringLiteral("CFGVEH"));
    Decl(tblCFGVEH).str("VEHICLE", 10, "Vehicle").str("DESCRIPT", 50).uniqueKey();

    // Two client indexes give this list a second order: CLASS sorts by description, as the ORDER
    // BY does, and LEVEL sorts by CODE.
    tblCFGCLASS = m.SearchQuery("tblCFGCLASS", "dsCFGCLASS", dsCFGCLASS, m.dbJail,
                                QStringLiteral("SELECT CODE, CLASSDESC, UNIQUEKEY\n"
                                               "FROM CFGCLASS (READUNCOMMITTED)\n"
                                               "ORDER BY CLASSDESC"));
    tblCFGCLASS->IndexDefs() = {index("CLASS", "CLASSDESC"), index("LEVEL", "CODE")};
    Decl(tblCFGCLASS).str("CODE", 5, "Code").str("CLASSDESC", 40, "Description").uniqueKey();

    // The 1=1 keeps the WHERE clause valid whatever the &Where macro adds, so a caller can pass a
    // fragment that starts with AND, or nothing at all.
    tblCFGMOVE = m.SearchQuery("tblCFGMOVE", "dsCFGMOVE", dsCFGMOVE, m.dbJail,
                               QStringLiteral("SELECT * FROM CFGMOVE\n"
                                              "WHERE 1=1 &Where\n"
                                              "ORDER BY Movement"));
    tblCFGMOVE->IndexDefs() = {index("MOVEMENT", "MOVEMENT"), index("PK_CFGMOVE", "UNIQUEKEY")};
    Decl(tblCFGMOVE).str("MOVEMENT", 30, "Movement").str("DESCRIPT", 50).uniqueKey().boolean("IsMovement");

    tblCFGINCHG = m.SearchQuery("tblCFGINCHG", "dsCFGINCHG", dsCFGINCHG, m.dbJail,
                                QStringLiteral("SELECT CHARGECODE, CHARGEDESC, PENALTY, UNIQUEKEY\n"
                                               "FROM CFGINCHG (READUNCOMMITTED)\n"
                                               "ORDER BY CHARGECODE"));
    // Two client orders, by code and by description; the statement itself returns the rows by
    // code.
    tblCFGINCHG->IndexDefs() = {index("Charge Code", "CHARGECODE"),
                                index("Charge Description", "CHARGEDESC")};
    Decl(tblCFGINCHG)
        .str("CHARGECODE", 30, "Charge Code")
        .str("CHARGEDESC", 60, "Charge Description")
        .str("PENALTY", 20)
        .uniqueKey();

    // The dataset reads the CFGLOG table; the rule attached at the end of Create refuses a second
    // row with ConsulateNotificationLogCode set.
    tblCFGLOGCODE =
        m.Table("tblCFGLOGCODE", "dsCFGLOGCODE", dsCFGLOGCODE, m.dbJail, QStringLiteral("CFGLOG"));
    Decl(tblCFGLOGCODE)
        .str("CODEDESC", 40, "CODE DESC")
        .str("COLOR", 10)
        .str("LOGCODE", 10)
        .uniqueKey()
        .boolean("ConsulateNotificationLogCode")
        .str("LogTypeUse", 1)
        .integer("AutomaticCountAdjustmentType");

    tblCFGMEDSVC = m.Table("tblCFGMEDSVC", "dsCFGMEDSVC", dsCFGMEDSVC, m.dbJail, QStringLiteral("CFGMEDSVC"));
    Decl(tblCFGMEDSVC).str("MEDSVCCODE", 4).str("MEDSVCCODEDESC", 30).uniqueKey().money("CHARGE");

    tblCFGWORKREL =
        m.Table("tblCFGWORKREL", "dsCFGWORKREL", dsCFGWORKREL, m.dbJail, QStringLiteral("CFGWORKREL"));
    Decl(tblCFGWORKREL).str("WORKRELTYPE", 10).str("WORKRELCOLOR", 10).str("WORKRELDESC", 30).uniqueKey();

    tblCfgRelationship = m.Table("tblCfgRelationship", "dtsCfgRelationship", dtsCfgRelationship, m.dbJail,
                                 QStringLiteral("CFGRELATIONSHIP"));
    // Unlike most tables here, whose order is set in SetSortOrders, this one gets its order field
    // as soon as it is created.
    SetOrderFields(tblCfgRelationship, QStringLiteral("relationship"));
    Decl(tblCfgRelationship).str("RELATIONSHIP", 20, "Relationship").uniqueKey();

    tblCFGMedLab = m.Table("tblCFGMedLab", "dsCFGMedLab", dsCFGMedLab, m.dbJail, QStringLiteral("CFGMEDLAB"));
    Decl(tblCFGMedLab).str("MEDLABCODE", 4).str("MEDLABDESC", 30).money("CHARGE").uniqueKey();

    tblCFGEducationLevel = m.Table("tblCFGEducationLevel", "dsCFGEducationLevel", dsCFGEducationLevel,
                                   m.dbJail, QStringLiteral("CFGEDUCATIONLEVEL"));
    Decl(tblCFGEducationLevel).str("LEVEL", 40).uniqueKey();

    // The client index on Country: the rows come in country order.
    tblINSCountryCodes = m.Table("tblINSCountryCodes", "dtsINSCountryCodes", dtsINSCountryCodes, m.dbJail,
                                 QStringLiteral("CFGINSCOUNTRYCODE"));
    SetOrderFields(tblINSCountryCodes, QStringLiteral("COUNTRY"));
    Decl(tblINSCountryCodes)
        .str("COUNTRY", 60, "Country")
        .str("COUNTRYCODE", 10, "Country Code")
        .boolean("Notification")
        .str("FirstName", 15)
        .str("MiddleName", 15)
        .str("LastName", 20)
        .str("Street", 30)
        .str("City", 18)
        .str("State", 2)
        .str("Zipcode", 5)
        .str("Email", 40)
        .str("PhoneNumber", 13)
        .str("FaxNumber", 13)
        .uniqueKey();

    qryCfgIncidentTypes = m.Query("qryCfgIncidentTypes", "dtsCFGIncidentTypes", dtsCFGIncidentTypes, m.dbJail,
                                  QStringLiteral("SELECT Description, UniqueKey\n"
                                                 "FROM CFGIncidentTypes (READUNCOMMITTED)\n"
                                                 "ORDER BY Description"));
    Decl(qryCfgIncidentTypes).str("Description", 20).uniqueKey25();

    tblCfgKeepFromTypes = m.Table("tblCfgKeepFromTypes", "dtsCfgKeepFromTypes", dtsCfgKeepFromTypes, m.dbJail,
                                  QStringLiteral("cfgKeepFromTypes"));
    Decl(tblCfgKeepFromTypes).str("Description", 20).uniqueKey25();

    tblCfgSpecialRequirements =
        m.Table("tblCfgSpecialRequirements", "dtsCfgSpecialRequirements", dtsCfgSpecialRequirements, m.dbJail,
                QStringLiteral("CfgSpecialRequirements"));
    Decl(tblCfgSpecialRequirements)
        .str("Description", 30)
        .boolean("MealService", "Meal Service")
        .uniqueKey25();

    // "One row at a time": the grid reads pages as it scrolls, so no separate fetch size.
    qryCfgConditionAttitude =
        m.Query("qryCfgConditionAttitude", "dsCfgConditionAttitude", dsCfgConditionAttitude, m.dbJail,
                QStringLiteral("SELECT Description, UniqueKey\n"
                               "FROM CfgConditionAttitude (READUNCOMMITTED)\n"
                               "ORDER BY Description"));
    Decl(qryCfgConditionAttitude).str("Description", 20).uniqueKey25();

    qryCfgWatchType = m.Query("qryCfgWatchType", "dsCfgWatchType", dsCfgWatchType, m.dbJail,
                              QStringLiteral("SELECT * FROM CfgWatchType (READUNCOMMITTED)\n"
                                             "ORDER BY Description"));
    Decl(qryCfgWatchType).str("Description", 20).uniqueKey25().str("Code", 5).flt("TimeInterval");

    // Status codes.
    tblCFGCASST = m.Table("tblCFGCASST", "dsCFGCASST", dsCFGCASST, m.dbJail, QStringLiteral("CFGCASST"));
    Decl(tblCFGCASST)
        .str("CASE_STATUS_CODE", 4, "Class Code")
        .str("CASE_STATUS_DESC", 20, "Class Desc")
        .integer("LEVEL")
        .uniqueKey()
        .integer("CASE_LEVEL_TYPE");

    tblCFGCHARGECODES_FBI = m.Table("tblCFGCHARGECODES_FBI", "dsCFGCHARGECODES_FBI", dsCFGCHARGECODES_FBI,
                                    m.dbJail, QStringLiteral("CFGCHARGECODES_FBI"));
    Decl(tblCFGCHARGECODES_FBI)
        .str("FBI_CHARGECODE", 4, "FBI CHARGE CODE")
        .memo("FBI_CHARGEDESCRIPT", "FBI CHARGE DESCRIPT")
        .int64("CHARGE_ID")
        .uniqueKey();

    tblCFGCHRST = m.Table("tblCFGCHRST", "dsCFGCHRST", dsCFGCHRST, m.dbJail, QStringLiteral("CFGCHRST"));
    Decl(tblCFGCHRST)
        .str("CHARGE_STATUS_DESC", 20, "Status Desc")
        .str("CHARGE_STATUS_CODE", 4, "Charge Status")
        .integer("FBI_ID_LINK");
    // Two lookup fields resolve FBI_ID_LINK against CHARGE_ID in tblCFGCHARGECODES_FBI and show
    // its FBI_CHARGECODE and FBI_CHARGEDESCRIPT; that table is created just above, so it exists
    // when these lookups are bound.
    tblCFGCHRST->addLookupField(QStringLiteral("lkpFBI_CODE"), FieldType::String, 30,
                                QStringLiteral("FBI_ID_LINK"), tblCFGCHARGECODES_FBI,
                                QStringLiteral("CHARGE_ID"), QStringLiteral("FBI_CHARGECODE"));
    tblCFGCHRST->addLookupField(QStringLiteral("lkpFBI_DESCRIPT"), FieldType::String, 60,
                                QStringLiteral("FBI_ID_LINK"), tblCFGCHARGECODES_FBI,
                                QStringLiteral("CHARGE_ID"), QStringLiteral("FBI_CHARGEDESCRIPT"));
    Decl(tblCFGCHRST).uniqueKey().boolean("IncludeOnPriorCharges");

    // Each handler is a lambda capturing this, so it runs on this part; the log-code and
    // case-level rules react to a change of a single field, the charge-code rule to every post of
    // tblCFGINCHG.
    tblCFGLOGCODE->fieldByName(QStringLiteral("ConsulateNotificationLogCode"))->onChange = [this](Field* f) {
        tblCFGLOGCODEConsulateNotificationLogCodeChange(f);
    };
    tblCFGINCHG->setEvent(DataSetEvent::BeforePost, [this](DataSet* d) { tblCFGINCHGBeforePost(d); });
    tblCFGCASST->fieldByName(QStringLiteral("CASE_LEVEL_TYPE"))->onChange = [this](Field* f) {
        tblCFGCASSTCASE_LEVEL_TYPEChange(f);
    };
}

// Only a non-null value of 4 touches LEVEL: picking 4 writes -1 into LEVEL of the same row, while
// picking 2 or clearing the field leaves the LEVEL already entered. The null check comes first so
// asInteger is never read from an empty field.
void TVardoCodeTables::tblCFGCASSTCASE_LEVEL_TYPEChange(Field* Sender)
{
    if (!Sender->isNull() && Sender->asInteger() == 4)
        Sender->dataSet()->fieldByName(QStringLiteral("LEVEL"))->setValue(-1);
}

// The plain tables get their order through SetOrderFields, one field each, while the two search
// queries tblCFGINCHG and tblCFGCLASS get it through SetOrderBy, matching the ORDER BY already
// written in their statements.
void TVardoCodeTables::SetSortOrders()
{
    const QList<QPair<TKvMSTable*, const char*>> tables = {{tblCFGCASST, "CASE_STATUS_CODE"},
                                                           {tblCFGCHRST, "CHARGE_STATUS_CODE"},
                                                           {tblCFGCHARGECODES_FBI, "FBI_CHARGECODE"},
                                                           {tblCFGVEH, "VEHICLE"},
                                                           {tblCFGCOURT, "COURT"},
                                                           {tblCFGJUDGE, "JUDGE"},
                                                           {tblCFGLOGCODE, "LOGCODE"}};
    for (const auto& [table, fields] : tables)
        SetOrderFields(table, QString::fromLatin1(fields));
    SetOrderBy(tblCFGINCHG, QStringLiteral("CHARGECODE"));
    SetOrderBy(tblCFGCLASS, QStringLiteral("CLASSDESC"));
}

// Asks the database, through the shared scratch query QryGeneric, whether any stored CFGLog row
// already has the flag set. The query runs on every change, but only a change to true acts on it:
// with row A saved as the consulate code, ticking the box on row B shows the error and cancels B's
// whole pending edit, not just this field. The saved copy of the row being edited also counts, so
// unticking and re-ticking A before posting is refused too.
void TVardoCodeTables::tblCFGLOGCODEConsulateNotificationLogCodeChange(Field* Sender)
{
    DataSet* scratch = Module().QryGeneric;
    try {
        TdtmVARDO::PrepareScratch(scratch,
                                  QStringLiteral("SELECT UNIQUEKEY FROM CFGLog (READUNCOMMITTED)\n"
                                                 "WHERE ConsulateNotificationLogCode = 1"),
                                  {}, {});
        scratch->open();
        // The result is read before the close, so the shared scratch query is left closed for the
        // next rule that prepares it.
        const bool oneExists = !scratch->isEmpty();
        scratch->close();
        if (oneExists && Sender->asBoolean()) {
            MessageService::instance().error(
                QStringLiteral("There can only be one Consulate Notification Log Code"));
            Sender->dataSet()->cancel();
        }
    } catch (const std::exception& e) {
        // A failing query is closed quietly and reported as information; the exception is not
        // rethrown, so the field keeps the value just set.
        TKvDataModule::CloseQuietly(scratch);
        TKvDataModule::ShowError(
            MsgKind::Information, e,
            QStringLiteral(
                ": Error On : function TdtmVARDO.tblCFGLOGCODEConsulateNotificationLogCodeChange"));
    }
}

// Counts other CFGINCHG rows with the same CHARGECODE, leaving out the row itself by its
// UNIQUEKEY. Editing row K1 that already holds DUI counts 0 and passes; a new or other row with
// DUI counts 1 and fails. Both values are passed as text.
void TVardoCodeTables::tblCFGINCHGBeforePost(DataSet* DataSet)
{
    ::DataSet* scratch = Module().QryGeneric;
    TdtmVARDO::PrepareScratch(
        scratch,
        QStringLiteral("SELECT COUNT(*) FROM CFGINCHG (READUNCOMMITTED)\n"
                       "WHERE ChargeCode = :ChargeCode AND UniqueKey <> :UniqueKey"),
        {{QStringLiteral("ChargeCode"), DataSet->fieldByName(QStringLiteral("CHARGECODE"))->asString()},
         {QStringLiteral("UniqueKey"), DataSet->fieldByName(QStringLiteral("UNIQUEKEY"))->asString()}},
        {FieldType::String, FieldType::String});
    int duplicates = 0;
    try {
        scratch->open();
        duplicates = scratch->field(0)->asInteger();
        scratch->close();
    } catch (...) {
        // If opening or reading fails, the scratch query is closed and the exception rethrown, so
        // the post does not pass unchecked.
        TKvDataModule::CloseQuietly(scratch);
        throw;
    }
    // Any count above zero fails the check; the message is shown before Abort is called.
    if (duplicates > 0) {
        MessageService::instance().error(QStringLiteral("Duplicate Charge Codes are not allowed!"));
        Abort();
    }
}
