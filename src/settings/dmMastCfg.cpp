/*
 * TdtmMastCfg is the master-configuration data module. Its constructors build six connections with
 * NewSiteConnection, every table, query and stored procedure over them, and their row events.
 * DoCreate, the creation handler, does the rest of the setup. When a configuration file was given
 * it applies gateway credentials. It then reads the juvenile ages from SHAREDINI, sets sort
 * orders, and fills the process-wide MastCfgGeoLabels with the default area code and geography
 * labels. The services read agency fields, draw numbers from kvsp_GetNextNumber, and read or write
 * SHAREDINI rows. Those SHAREDINI calls close and reopen the shared qrySharedIni and insert/update
 * queries on each call. GetAgencyInfo works only through the global dtmMastCfg.
 */
#include "settings/dmMastCfg.h"

#include "foundation/KvConfigInfo.h"
#include "foundation/KvDBLib.h"
#include "foundation/KvMSAccess.h"
#include "foundation/KvSQLDatabase.h"
#include "foundation/SiteSettingDeclarations.h"
#include "platform/DataSource.h"
#include "platform/IniFile.h"
#include "platform/MessageService.h"
#include "session/GatewayCredentials.h"
#include "session/dmAccess.h"
#include "settings/SiteConnection.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QLocale>

// GetAgencyInfo returns its missing marker while this is null; the destructor clears it when it
// points at the instance being destroyed.
TdtmMastCfg* dtmMastCfg = nullptr;

// A function-local static gives one label set for the whole process, created on first call;
// DoCreate and ReadGeoLabels overwrite its fields in place.
TMastCfgGeoLabels& MastCfgGeoLabels()
{
    static TMastCfgGeoLabels labels;
    return labels;
}

namespace {

// Returned by GetAgencyInfo when there is no module, no matching agency row, an unknown item, or
// an exception while reading.
const QString kAgencyInfoMissing = QStringLiteral("XXXX");

// A null QString is sent as an empty text variant rather than a null one: QString() and "" both
// bind as "".
QVariant textValue(const QString& s)
{
    return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s);
}

// Order field lists are written with commas; the table wants them ";"-separated.
void orderFields(TKvMSTable* table, const QString& fields)
{
    QString list = fields;
    list.replace(QLatin1Char(','), QLatin1Char(';'));
    // e.g. "Description, Type" becomes "Description; Type"; the space after each comma is kept.
    SetOrderFields(table, list);
}

// The agency record items and their CFGAGNCY columns.
struct AgencyItem
{
    const char* item;
    const char* column;
};
// GetAgencyInfo matches item case-insensitively and stops at the first hit; both ORG_STATEA and
// STATE map to column ORG_STATEA, so those two items return the same value.
constexpr AgencyItem kAgencyItems[] = {
    {"NAME", "ORG"},
    {"ABBREV", "ORG_ABBREV"},
    {"ORGCOUNTY", "ORG_COUNTY"},
    {"ORGSTATE", "ORG_STATE"},
    {"ORG_STATEA", "ORG_STATEA"},
    {"BOSS", "ORG_HEAD"},
    {"BOSS_TITLE", "ORG_TITLE"},
    {"STREET", "ORG_ADD"},
    {"CITY", "ORG_CITY"},
    {"STATE", "ORG_STATEA"},
    {"ZIP", "ORG_ZIP"},
    {"MSTREET", "ORG_MADD"},
    {"MCITY", "ORG_MCITY"},
    {"MSTATE", "ORG_MSTATE"},
    {"MZIP", "ORG_MZIP"},
    {"PHONE", "ORG_PHONE"},
    {"ORI", "ORI"},
    {"UNIQUEKEY", "UNIQUEKEY"},
    {"POPULATION", "Pop_Served"},
};

} // namespace

// ---------------------------------------------------------------------------------------
// Construction

TdtmMastCfg::TdtmMastCfg(QObject* AOwner) : TKvDataModule(AOwner)
{
    CreateComponents();
}

TdtmMastCfg::TdtmMastCfg(QObject* AOwner, const QString& AFilename) : TKvDataModule(AOwner)
{
    // FOverride records that a configuration file was supplied; DoCreate later resolves gateway
    // credentials from FConfigFilename only when it is set.
    FOverride = true;
    FConfigFilename = AFilename;
    CreateComponents();
}

TdtmMastCfg::~TdtmMastCfg()
{
    // The global is cleared only when it points at this instance, so destroying some other
    // TdtmMastCfg leaves the registered one reachable.
    if (dtmMastCfg == this) dtmMastCfg = nullptr;
}

TKvSQLDatabase* TdtmMastCfg::NewDatabase(const char* name, const QString& programId)
{
    // Every connection reads the registry through this module's KvConfigInfo, which therefore has
    // to exist before the first NewDatabase call.
    return AddConnection(NewSiteConnection(this, QString::fromLatin1(name), KvConfigInfo, programId));
}

namespace {

// "dts" + the dataset's name without its "tbl"/"qry" prefix.
QString sourceName(const char* dataSetName)
{
    QString base = QString::fromLatin1(dataSetName);
    // e.g. "tblCFGRACE" gives "dtsCFGRACE" and "qryConfig" gives "dtsConfig", while
    // "kvsp_GetNextNum" keeps its whole name and gives "dtskvsp_GetNextNum".
    if (base.startsWith(QLatin1String("tbl")) || base.startsWith(QLatin1String("qry"))) base = base.mid(3);
    return QStringLiteral("dts") + base;
}

} // namespace

TKvMSTable* TdtmMastCfg::NewTable(const char* name, TKvSQLDatabase* db, const QString& table)
{
    return TKvDataModule::NewTable(QString::fromLatin1(name), db, table, sourceName(name));
}

TKvMSQuery* TdtmMastCfg::NewQuery(const char* name, TKvSQLDatabase* db, const QString& sql)
{
    return TKvDataModule::NewQuery(QString::fromLatin1(name), db, sql, sourceName(name));
}

TKvMSStoredProc* TdtmMastCfg::NewProc(const char* name, TKvSQLDatabase* db, const QString& procedure)
{
    return NewStoredProc(QString::fromLatin1(name), db, procedure, sourceName(name));
}

void TdtmMastCfg::CreateComponents()
{
    setObjectName(QStringLiteral("dtmMastCfg"));
    // Created before the connections because NewDatabase hands KvConfigInfo to each of them.
    KvConfigInfo = new TKvConfigInfo(this);
    KvConfigInfo->setObjectName(QStringLiteral("KvConfigInfo"));

    dbCFG = NewDatabase("dbCFG", QStringLiteral("CFG"));
    dbEmpMast = NewDatabase("dbEmpMast", QStringLiteral("EMPMAST"));
    dbCAD = NewDatabase("dbCAD", QStringLiteral("CAD"));
    // Same program id as dbCAD but a separate connection; only tblCADGEO runs over it.
    dbCADMain = NewDatabase("dbCADMain", QStringLiteral("CAD"));
    dbOffense = NewDatabase("dbOffense", QStringLiteral("OFFENSE"));
    dbMCT_WEB = NewDatabase("dbMCT_WEB", QStringLiteral("MCT_WEB"));

    // Configuration database: tables.
    tblCFGRACE = NewTable("tblCFGRACE", dbCFG, QStringLiteral("CFGRACE"));
    tblCFGGEND = NewTable("tblCFGGEND", dbCFG, QStringLiteral("CFGGEND"));
    tblCFGUNIT = NewTable("tblCFGUNIT", dbCFG, QStringLiteral("CFGUNIT"));
    // The agency list is a query over CFGAGNCY although it carries the tbl prefix; DoCreate sorts
    // it with SetOrderBy and GetAgencyInfo filters and refreshes it.
    tblCFGAGNCY = NewQuery("tblCFGAGNCY", dbCFG, QStringLiteral("SELECT * FROM CFGAGNCY"));
    tblCFGGNXTN = NewTable("tblCFGGNXTN", dbCFG, QStringLiteral("CFGGNXTN"));
    tblCFGRANK = NewTable("tblCFGRANK", dbCFG, QStringLiteral("CFGRANK"));
    tblCFGPUNIT = NewTable("tblCFGPUNIT", dbCFG, QStringLiteral("CFGPUNIT"));
    tblCFGPOSIT = NewTable("tblCFGPOSIT", dbCFG, QStringLiteral("CFGPOSIT"));
    tblAREACODE = NewTable("tblAREACODE", dbCFG, QStringLiteral("AREACODE"));
    tblCFGINTEL = NewTable("tblCFGINTEL", dbCFG, QStringLiteral("CFGINTEL"));
    tblCFGHAIR = NewTable("tblCFGHAIR", dbCFG, QStringLiteral("CFGHAIR"));
    tblCFGEYES = NewTable("tblCFGEYES", dbCFG, QStringLiteral("CFGEYES"));
    tblGANGCFG = NewTable("tblGANGCFG", dbCFG, QStringLiteral("GANGCFG"));
    tblCFGSTATE = NewTable("tblCFGSTATE", dbCFG, QStringLiteral("CFGSTATE"));
    tblNCICCode = NewTable("tblNCICCode", dbCFG, QStringLiteral("NCICCODE"));
    tblVehClr = NewTable("tblVehClr", dbCFG, QStringLiteral("VEHCLR"));
    tblVehStyle = NewTable("tblVehStyle", dbCFG, QStringLiteral("VEHSTYLE"));
    tblCfgChoices = NewTable("tblCfgChoices", dbCFG, QStringLiteral("CfgChoices"));
    tblNextNumber = NewTable("tblNextNumber", dbCFG, QStringLiteral("CfgNextNumber"));
    tblCFGRACE_FBI = NewTable("tblCFGRACE_FBI", dbCFG, QStringLiteral("CFGRACE_FBI"));
    tblCFGHAIR_FBI = NewTable("tblCFGHAIR_FBI", dbCFG, QStringLiteral("CFGHAIR_FBI"));
    tblCFGEYES_FBI = NewTable("tblCFGEYES_FBI", dbCFG, QStringLiteral("CFGEYES_FBI"));
    tblCFGGEND_FBI = NewTable("tblCFGGEND_FBI", dbCFG, QStringLiteral("CFGGEND_FBI"));
    tblCFGServer = NewTable("tblCFGServer", dbCFG, QStringLiteral("CfgServer"));
    tblCfgApp = NewTable("tblCfgApp", dbCFG, QStringLiteral("CfgAGNCYAPP"));
    orderFields(tblCfgApp, QStringLiteral("Description, Type"));
    tblIBRSXRef = NewTable("tblIBRSXRef", dbCFG, QStringLiteral("CFGIBRS"));
    tblCFGDivisions = NewTable("tblCFGDivisions", dbCFG, QStringLiteral("CFGDIVISIONS"));
    orderFields(tblCFGDivisions, QStringLiteral("Division"));
    tblCfgTerminateReason = NewTable("tblCfgTerminateReason", dbCFG, QStringLiteral("CfgTerminateReason"));
    tblCfgStates = NewTable("tblCfgStates", dbCFG, QStringLiteral("CFGSTATES"));

    // Configuration database: queries. Values are parameters throughout; the one macro
    // (&Where of qryCfgBusinessType) takes fixed fragments chosen by code.
    tblCFGLOGO = NewQuery("tblCFGLOGO", dbCFG,
                          QStringLiteral("SELECT CFGLOGO.*, CFGAGNCY.UNIQUEKEY AS UNIQUEKEY_1\n"
                                         "FROM CFGLOGO\n"
                                         "INNER JOIN CFGAGNCY ON CFGLOGO.AGENCY = CFGAGNCY.UNIQUEKEY\n"
                                         "WHERE CFGAGNCY.[PRIMARY] = 1"));
    dtsCFGLOGO = DataSourceOf(tblCFGLOGO);
    dtsCFGAGNCY = DataSourceOf(tblCFGAGNCY);
    qryCFGLOGOList = NewQuery("qryCFGLOGOList", dbCFG,
                              QStringLiteral("SELECT * FROM CFGLOGO\nWHERE AGENCY = :CurrentAgency"));
    qryConfig =
        NewQuery("qryConfig", dbCFG,
                 QStringLiteral("SELECT DISTINCT groupid, comment FROM cfgchoices (READUNCOMMITTED)"));
    // Marking a dataset read-only here also keeps it out of the insert-key rule bound at the end
    // of this method.
    qryConfig->setReadOnly(true);
    qryGetOrgFromOrg_Abbrev = NewQuery("qryGetOrgFromOrg_Abbrev", dbCFG,
                                       QStringLiteral("SELECT ORG FROM CfgAgncy (READUNCOMMITTED)\n"
                                                      "WHERE Org_Abbrev = :Org_Abbrev"));
    qryGetOrgFromOrg_Abbrev->setReadOnly(true);
    qryCfgServer = NewQuery("qryCfgServer", dbCFG,
                            QStringLiteral("SELECT * FROM CfgServer\nWHERE UNIQUEKEY = :ServerKey"));
    qryIBRSCfg = NewQuery(
        "qryIBRSCfg", dbCFG,
        QStringLiteral("SELECT * FROM CFGIBRSChoices\nWHERE GroupID = :GroupID\nORDER BY DESCRIPTION"));
    qryCfgGEND = NewQuery(
        "qryCfgGEND", dbCFG,
        QStringLiteral("SELECT G.*, C.DESCRIPTION AS IBRSDescription\n"
                       "FROM CFGGEND G\n"
                       "LEFT JOIN CFGIBRS X ON X.TableName = 'CFGGEND' AND X.Code = G.CODE\n"
                       "LEFT JOIN CFGIBRSChoices C ON C.GroupID = X.GroupID AND C.CODE = X.IBRSCode\n"
                       "ORDER BY G.CODE"));
    qryCFGRace = NewQuery(
        "qryCFGRace", dbCFG,
        QStringLiteral("SELECT R.*, C.DESCRIPTION AS IBRSDescription\n"
                       "FROM CFGRACE R\n"
                       "LEFT JOIN CFGIBRS X ON X.TableName = 'CFGRACE' AND X.Code = R.CODE\n"
                       "LEFT JOIN CFGIBRSChoices C ON C.GroupID = X.GroupID AND C.CODE = X.IBRSCode\n"
                       "ORDER BY R.CODE"));
    qryIsNIBRS =
        NewQuery("qryIsNIBRS", dbCFG,
                 QStringLiteral("SELECT UseNIBRS FROM CFGAGNCY (READUNCOMMITTED)\nWHERE [PRIMARY] = 1"));
    qryIsNIBRS->setReadOnly(true);
    qryCfgCourt =
        NewQuery("qryCfgCourt", dbCFG,
                 QStringLiteral("SELECT UniqueKey, CourtDesc, CourtCode, Include FROM CfgCourtTypes"));
    qryCFGUnits = NewQuery(
        "qryCFGUnits", dbCFG,
        QStringLiteral(
            "SELECT U.*,\n"
            "  CASE WHEN EXISTS (SELECT 1 FROM EmpMast.dbo.EMPMAST E (READUNCOMMITTED)\n"
            "                    WHERE E.AGENCY = U.ORG_ABBREV AND E.UNIT = U.ORG_UNIT AND E.HIDE = 0)\n"
            "       THEN 'In Use' ELSE '' END AS InUse\n"
            "FROM CFGUNIT U\n"
            "ORDER BY U.ORG_ABBREV, U.ORG_UNIT"));
    qryCfgSRR =
        NewQuery("qryCfgSRR", dbCFG,
                 QStringLiteral("SELECT * FROM CfgSubjectResistanceChoices\nWHERE Category = :Category"));
    qryOffSectionCfg =
        NewQuery("qryOffSectionCfg", dbCFG,
                 QStringLiteral("SELECT * FROM SHAREDINI\nWHERE VariableGroup = 'RMS_SectionCfg'\n"
                                "ORDER BY VariableID"));
    qryCfgCountry =
        NewQuery("qryCfgCountry", dbCFG,
                 QStringLiteral("SELECT Country FROM CfgCountry (READUNCOMMITTED)\nORDER BY Country"));
    qryCfgCountry->setReadOnly(true);
    qryProperty =
        NewQuery("qryProperty", dbCFG,
                 QStringLiteral("SELECT * FROM CFG..CfgPropertyType\nWHERE UniqueKey = :UniqueKey"));
    qryCfgBusinessTypeStandard =
        NewQuery("qryCfgBusinessTypeStandard", dbCFG,
                 QStringLiteral("SELECT * FROM CfgBusinessTypeStandard\nORDER BY Description"));
    qryCfgBusinessType =
        NewQuery("qryCfgBusinessType", dbCFG,
                 QStringLiteral("SELECT * FROM CfgBusinessType\n&Where\nORDER BY Description"));
    qrySharedIni =
        NewQuery("qrySharedIni", dbCFG,
                 QStringLiteral("SELECT VariableValue FROM SHAREDINI\n"
                                "WHERE VariableGroup = :VariableGroup AND VariableId = :VariableId"));
    qrySharedIni->setReadOnly(true);
    // Update and insert are separate statements; SharedIniWriteString chooses between them after
    // checking whether the group and id row exists.
    qryUpdateSharedIni = NewQuery(
        "qryUpdateSharedIni", dbCFG,
        QStringLiteral(
            "UPDATE SharedIni\n"
            "SET VariableGroup = :VariableGroup, VariableId = :VariableId, VariableValue = :VariableValue\n"
            "WHERE VariableGroup = :VariableGroup AND VariableId = :VariableId"));
    qryInsertSharedIni = NewQuery(
        "qryInsertSharedIni", dbCFG,
        QStringLiteral(
            "INSERT INTO SharedIni (VariableGroup, VariableId, VariableValue, UniqueKey)\n"
            "VALUES (:VariableGroup, :VariableId, :VariableValue, kvadmin.dbo.fnkv_GetUniqueID(NEWID()))"));

    kvsp_GetNextNum = NewProc("kvsp_GetNextNum", dbCFG, QStringLiteral("kvsp_GetNextNumber;1"));
    // GetNextNumber sets all four parameters, including clearing NextNumber, before every
    // execution.
    kvsp_GetNextNum->addProcParam(QStringLiteral("NumberType"), ParamDirection::Input, QString(), 3);
    kvsp_GetNextNum->addProcParam(QStringLiteral("Agency"), ParamDirection::Input, QString(), 4);
    kvsp_GetNextNum->addProcParam(QStringLiteral("ServerKey"), ParamDirection::Input, QString(), 22);
    kvsp_GetNextNum->addProcParam(QStringLiteral("NextNumber"), ParamDirection::InputOutput, QString(), 15);
    spPropertyConfig =
        NewProc("spPropertyConfig", dbCFG, QStringLiteral("kvsp_GetPropertyItemUCRConfiguration;1"));

    // Employee database.
    tblEmpMast = NewTable("tblEmpMast", dbEmpMast, QStringLiteral("EMPMAST"));
    // CALLNOTRIM is filled row by row by tblEmpMastCalcFields; qryEmpMast gets the same field
    // below so that one handler serves both datasets.
    tblEmpMast->addField(QStringLiteral("CALLNOTRIM"), FieldType::String, 10, FieldKind::Calculated);
    qryEmpMast =
        NewQuery("qryEmpMast", dbEmpMast,
                 QStringLiteral("SELECT UNIQUEKEY, NAME, CALLNO, UNIT, PERNO, HIDE, LNAME, FNAME, MNAME,\n"
                                "  AGENCY, TITLE, ISAPPARATUS\n"
                                "FROM EMPMAST"));
    qryEmpMast->addField(QStringLiteral("CALLNOTRIM"), FieldType::String, 10, FieldKind::Calculated);
    tblCFG_EMPMAST_ID_TYPE =
        NewTable("tblCFG_EMPMAST_ID_TYPE", dbEmpMast, QStringLiteral("dbo.CFG_EMPMAST_ID_TYPE"));
    orderFields(tblCFG_EMPMAST_ID_TYPE, QStringLiteral("Description"));
    tblCfgEmpMastHistType =
        NewTable("tblCfgEmpMastHistType", dbEmpMast, QStringLiteral("CfgEmpMastHistType"));
    tblCfgEmpMastHistFields =
        NewTable("tblCfgEmpMastHistFields", dbEmpMast, QStringLiteral("CfgEmpMastHistFields"));
    orderFields(tblCfgEmpMastHistFields, QStringLiteral("TableName, FieldName"));
    qryEmpMastHistoryAvailableFields =
        NewQuery("qryEmpMastHistoryAvailableFields", dbEmpMast,
                 QStringLiteral("SELECT COLUMN_NAME AS FieldName FROM INFORMATION_SCHEMA.COLUMNS\n"
                                "WHERE TABLE_NAME = 'EmpMast' AND COLUMN_NAME NOT IN\n"
                                "  (SELECT FieldName FROM CfgEmpMastHistFields WHERE TableName = 'EmpMast')\n"
                                "ORDER BY COLUMN_NAME"));
    qryEmpMastHistoryAvailableFields->setReadOnly(true);

    // Dispatch geography and streets.
    tblCFG_CAD = NewTable("tblCFG_CAD", dbCAD, QStringLiteral("vwkv_CfgGeoAreaNames"));
    tblCFG_CAD->setReadOnly(true);
    tblCFG_PGEO = NewTable("tblCFG_PGEO", dbCAD, QStringLiteral("CFG_PGEO"));
    qryCADGEO = NewQuery("qryCADGEO", dbCAD,
                         QStringLiteral("SELECT * FROM CADGEO (READUNCOMMITTED)\nORDER BY STREET"));
    tblCADGEO = NewTable("tblCADGEO", dbCADMain, QStringLiteral("CADGEO"));
    tblCADGEO->setReadOnly(true);
    tblCADGEO->setRecordLocksMake(false);

    // Offence module code tables.
    tblCfgSolvabilityQuestions =
        NewTable("tblCfgSolvabilityQuestions", dbOffense, QStringLiteral("CfgSolvabilityQuestions"));
    qryCfgSolvabilityRecommendations =
        NewQuery("qryCfgSolvabilityRecommendations", dbOffense,
                 QStringLiteral("SELECT * FROM CfgSolvabilityRecommendations\nORDER BY MinimumScore"));
    qryCfgSolvabilityCheck =
        NewQuery("qryCfgSolvabilityCheck", dbOffense,
                 QStringLiteral("SELECT * FROM CfgSolvabilityCheck\nORDER BY Description"));
    qryCfgCaseRoles = NewQuery("qryCfgCaseRoles", dbOffense,
                               QStringLiteral("SELECT * FROM CfgCaseRoles\nWHERE ChoiceID <> 111001\n"
                                              "ORDER BY Description"));
    qryCfgCaseActivity = NewQuery("qryCfgCaseActivity", dbOffense,
                                  QStringLiteral("SELECT * FROM CfgCaseActivity\nORDER BY Description"));

    // Paging gateway.
    tblPAGE_GTW = NewTable("tblPAGE_GTW", dbMCT_WEB, QStringLiteral("PAGE_GTW"));
    tblPAGE_TXQ = NewTable("tblPAGE_TXQ", dbMCT_WEB, QStringLiteral("PAGE_TXQ"));

    // Events. Every dataset that can take a new row gives it its key on insert.
    QList<DataSet*> insertable;
    // Every listed dataset that is neither a stored procedure nor read-only gets the key rule.
    // This loop has to run after all the setReadOnly calls above, or a dataset marked read-only
    // later would still be bound.
    for (DataSet* ds : DataSets())
        if (!qobject_cast<TKvMSStoredProc*>(ds) && !ds->readOnly()) insertable << ds;
    BindInsertRule(insertable);
    // Both AfterInsert handlers only forward to AllDataSetsAfterInsert; qryProperty reuses the
    // units handler.
    qryCFGLOGOList->setEvent(DataSetEvent::AfterInsert, [this](DataSet* d) { qryCFGLOGOListAfterInsert(d); });
    qryCFGUnits->setEvent(DataSetEvent::AfterInsert, [this](DataSet* d) { qryCFGUnitsAfterInsert(d); });
    qryProperty->setEvent(DataSetEvent::AfterInsert, [this](DataSet* d) { qryCFGUnitsAfterInsert(d); });
    tblEmpMast->setEvent(DataSetEvent::OnCalcFields, [this](DataSet* d) { tblEmpMastCalcFields(d); });
    qryEmpMast->setEvent(DataSetEvent::OnCalcFields, [this](DataSet* d) { qryEmpMastCalcFields(d); });
    // qryProperty carries two events: the forwarded AfterInsert and this BeforePost stamp of
    // LastModified and ModifiedBy.
    qryProperty->setEvent(DataSetEvent::BeforePost, [this](DataSet* d) { qryPropertyBeforePost(d); });
    qryCfgCourt->setEvent(DataSetEvent::BeforePost, [this](DataSet* d) { qryCfgCourtBeforePost(d); });
}

// ---------------------------------------------------------------------------------------
// Creation handler

void TdtmMastCfg::DoCreate()
{
    if (FOverride) {
        // The gateway account: the credentials file, else the installation's own account
        // (Gateway.ini beside the site configuration file). Values that would smuggle
        // further items into the connection strings are refused.
        const GatewayCredentials credentials = Gateway::Resolve(FConfigFilename, KvConfigInfo->SiteFolder());
        KvConfigInfo->setConnectionStringOverlay(Gateway::Overlay(credentials));
        // Every connection is dropped after the overlay is set, so none keeps a session opened
        // before the credentials changed.
        for (TKvSQLDatabase* db : Connections())
            db->disconnect();
    }

    // This module's own reader, by the catalogue's declarations.
    const auto readAge = [this](const SiteSetting& s) {
        // These ages are read straight from SHAREDINI through qrySharedIni, not through the
        // catalogue's module. A declared default that is not a number becomes 0 via toInt.
        return SharedIniReadInteger(s.Group(), s.Name(), s.DefaultText().toInt());
    };
    FJuvenileSuspectAge = readAge(SiteSettings::JuvenileSuspectAge);
    FJuvenileVictimAge = readAge(SiteSettings::JuvenileVictimAge);
    FJuvenileAge = readAge(SiteSettings::JuvenileAge);

    tblEMPMAST_TableName = tblEmpMast->tableName();

    orderFields(tblNextNumber, QStringLiteral("TYPE"));
    orderFields(tblCFGUNIT, QStringLiteral("ORG_ABBREV, ORG_UNIT, GEO_PRIMARY_AREA"));
    orderFields(tblCFG_PGEO, QStringLiteral("GEO_PRIMARY_AREA"));
    orderFields(tblCFGRANK, QStringLiteral("RANK"));
    orderFields(tblCFGPUNIT, QStringLiteral("UNITPOS"));
    orderFields(tblCFGPOSIT, QStringLiteral("POSITION"));
    // "PRIMARY" is a reserved word: the agency list keeps it quoted.
    SetOrderBy(tblCFGAGNCY, QStringLiteral("[PRIMARY], ORG_ABBREV"));

    TMastCfgGeoLabels& geo = MastCfgGeoLabels();
    // On a mobile installation the area code table is not opened, and DefaultAreaCode keeps
    // whatever it held before.
    if (!KvConfigInfo->IsMobile()) {
        tblAREACODE->open();
        tblAREACODE->first();
        // Only the first row's AREACODE is used; an empty table gives a null string.
        geo.DefaultAreaCode = tblAREACODE->isEmpty()
                                  ? QString()
                                  : tblAREACODE->fieldByName(QStringLiteral("AREACODE"))->asString();
        tblAREACODE->close();
    }

    orderFields(tblCfgTerminateReason, QStringLiteral("Description"));
    orderFields(tblCfgEmpMastHistType, QStringLiteral("Description"));
    orderFields(tblCFGHAIR, QStringLiteral("CODE"));
    orderFields(tblCFGEYES, QStringLiteral("CODE"));
    orderFields(tblCFGSTATE, QStringLiteral("CODE"));
    orderFields(tblCfgStates, QStringLiteral("State"));
    orderFields(tblCFGRACE_FBI, QStringLiteral("FBI_RACECODE"));
    orderFields(tblCFGHAIR_FBI, QStringLiteral("FBI_HAIRCODE"));
    orderFields(tblCFGEYES_FBI, QStringLiteral("FBI_EYESCODE"));
    orderFields(tblNCICCode, QStringLiteral("DESCRIPT"));
    orderFields(tblGANGCFG, QStringLiteral("NAME"));
    orderFields(tblVehClr, QStringLiteral("DESCRIPT"));
    orderFields(tblVehStyle, QStringLiteral("BODYSTYLE"));
    orderFields(tblCADGEO, QStringLiteral("STREET"));

    // ReadGeoLabels checks whether tblCFG_CAD is open. When it was not opened here (mobile), it
    // takes the fixed ZONE, DIST and GRID labels.
    if (!KvConfigInfo->IsMobile()) tblCFG_CAD->open();
    ReadGeoLabels();

    // The query is sorted with SetOrderBy while the table gets order fields; both sort on CALLNO.
    SetOrderBy(qryEmpMast, QStringLiteral("CALLNO"));
    orderFields(tblEmpMast, QStringLiteral("CALLNO"));
    orderFields(tblPAGE_GTW, QStringLiteral("GATEWAY"));
    orderFields(tblCfgChoices, QStringLiteral("GroupID, Priority, LongDescr"));
}

void TdtmMastCfg::ReadGeoLabels()
{
    TMastCfgGeoLabels& geo = MastCfgGeoLabels();
    // The order matters: entries 0, 1 and 2 become the primary, first-level and second-level
    // labels below.
    static const char* const names[] = {"GEO_PRIMARY_NAME",   "GEO_LAW_SUB1_NAME",  "GEO_LAW_SUB2_NAME",
                                        "GEO_LAW_SUB3_NAME",  "GEO_FIRE_SUB1_NAME", "GEO_FIRE_SUB2_NAME",
                                        "GEO_FIRE_SUB3_NAME", "GEO_EMS_SUB1_NAME",  "GEO_EMS_SUB2_NAME",
                                        "GEO_EMS_SUB3_NAME"};
    if (tblCFG_CAD->active()) {
        tblCFG_CAD->first();
        geo.AreaNames.clear();
        for (const char* n : names) {
            const Field* f = tblCFG_CAD->findField(QString::fromLatin1(n));
            // A missing column or an empty view still appends a null string, so AreaNames always
            // ends with ten entries and at(0), at(1) and at(2) stay in range.
            geo.AreaNames << (f && !tblCFG_CAD->isEmpty() ? f->asString() : QString());
        }
        geo.PrimaryAreaLabel = geo.AreaNames.at(0);
        geo.FirstLevelLabel = geo.AreaNames.at(1);
        geo.SecondLevelLabel = geo.AreaNames.at(2);
        // The view is closed after reading, so a later call without reopening it falls to the
        // fixed labels.
        tblCFG_CAD->close();
    } else {
        geo.PrimaryAreaLabel = QStringLiteral("ZONE");
        geo.FirstLevelLabel = QStringLiteral("DIST");
        geo.SecondLevelLabel = QStringLiteral("GRID");
    }
}

// ---------------------------------------------------------------------------------------
// Event handlers

void TdtmMastCfg::qryCFGLOGOListAfterInsert(DataSet* DataSet)
{
    AllDataSetsAfterInsert(DataSet);
}

void TdtmMastCfg::qryCFGUnitsAfterInsert(DataSet* DataSet)
{
    AllDataSetsAfterInsert(DataSet);
}

void TdtmMastCfg::tblEmpMastCalcFields(DataSet* DataSet)
{
    // Computed for each row, e.g. CALLNO " 12 " shows as "12" in CALLNOTRIM; any dataset using
    // this handler needs both fields.
    DataSet->fieldByName(QStringLiteral("CALLNOTRIM"))
        ->setAsString(DataSet->fieldByName(QStringLiteral("CALLNO"))->asString().trimmed());
}

void TdtmMastCfg::qryEmpMastCalcFields(DataSet* DataSet)
{
    tblEmpMastCalcFields(DataSet);
}

void TdtmMastCfg::qryPropertyBeforePost(DataSet* DataSet)
{
    DataSet->fieldByName(QStringLiteral("LastModified"))->setAsDateTime(QDateTime::currentDateTime());
    QString perNo;
    // Without an access module or a logged-in user name, ModifiedBy is written as an empty value.
    if (dtmAccess && !dtmAccess->UserName().isEmpty())
        perNo = dtmAccess->GetLoginPERNO(dtmAccess->UserName());
    DataSet->fieldByName(QStringLiteral("ModifiedBy"))->setAsString(perNo);
}

void TdtmMastCfg::qryCfgCourtBeforePost(DataSet* DataSet)
{
    // Both values are trimmed, so whitespace-only code or name counts as blank.
    const QString code = DataSet->fieldByName(QStringLiteral("CourtCode"))->asString().trimmed();
    const QString name = DataSet->fieldByName(QStringLiteral("CourtDesc"))->asString().trimmed();
    QString message;
    // A blank code and a blank name are reported together in one message rather than as two.
    if (code.isEmpty() && name.isEmpty())
        message = QStringLiteral("Court Code and Court Name cannot be blank");
    else if (code.isEmpty())
        message = QStringLiteral("Court Code cannot be blank");
    else if (name.isEmpty())
        message = QStringLiteral("Court Name cannot be blank");
    if (message.isEmpty()) return;
    MessageService::instance().information(message);
    // Abort stops the post once the user has seen the message.
    Abort();
}

// ---------------------------------------------------------------------------------------
// Services

QString GetAgencyInfo(const QString& AItem)
{
    QString result = kAgencyInfoMissing;
    if (!dtmMastCfg) return result;
    DataSet* agencies = dtmMastCfg->tblCFGAGNCY;
    try {
        // An open dataset is refreshed so agency changes made since it opened are seen; a closed
        // one is opened.
        if (agencies->active())
            agencies->refresh();
        else
            agencies->open();

        // The primary agency, unless the installation or the user names another.
        FilterCondition condition;
        condition.fieldName = QStringLiteral("PRIMARY");
        condition.value = true;
        QString agency;
        // Mobile installations name the agency in the site file under USER_DATA/Agency, others
        // take the logged-in user's primary agency; if neither yields a name the filter stays on
        // PRIMARY = true.
        if (dtmMastCfg->KvConfigInfo->IsMobile()) {
            IniFile site;
            if (site.load(dtmMastCfg->KvConfigInfo->KorvelIni()))
                agency = site.readString(QStringLiteral("USER_DATA"), QStringLiteral("Agency"));
        } else if (dtmAccess && !dtmAccess->UserName().isEmpty()) {
            agency = dtmAccess->GetUserPrimaryAgency(dtmAccess->UserName());
        }
        if (!agency.isEmpty()) {
            condition.fieldName = QStringLiteral("ORG_ABBREV");
            condition.value = agency;
        }
        agencies->setFilter({condition});
        agencies->setFiltered(true);
        // When several rows pass the filter, the first one supplies the value.
        if (!agencies->isEmpty()) {
            agencies->first();
            for (const AgencyItem& item : kAgencyItems) {
                if (AItem.compare(QLatin1String(item.item), Qt::CaseInsensitive) != 0) continue;
                const Field* f = agencies->fieldByName(QString::fromLatin1(item.column));
                result =
                    qstrcmp(item.item, "POPULATION") == 0 ? QString::number(f->asLargeInt()) : f->asString();
                break;
            }
        }
    } catch (const std::exception&) {
        result = kAgencyInfoMissing;
    }
    // The filter is removed in its own try after success and failure alike, so the shared
    // tblCFGAGNCY is left unfiltered for the next user; errors while removing it are ignored.
    try {
        agencies->setFiltered(false);
        agencies->setFilter({});
    } catch (const std::exception&) {
    }
    return result;
}

QString TdtmMastCfg::GetAgencyName()
{
    return GetAgencyInfo(QStringLiteral("NAME"));
}

QString TdtmMastCfg::GetNextNumber(const QString& sWhatType, const QString& sAgency)
{
    try {
        // An empty sAgency resolves to the current agency's ABBREV, which may be the XXXX marker
        // when that lookup fails.
        const QString agency = sAgency.isEmpty() ? GetAgencyInfo(QStringLiteral("ABBREV")) : sAgency;
        const QString serverKey = KvConfigInfo->ServerKey();
        kvsp_GetNextNum->procParamByName(QStringLiteral("NumberType")).value = sWhatType;
        kvsp_GetNextNum->procParamByName(QStringLiteral("Agency")).value = agency;
        kvsp_GetNextNum->procParamByName(QStringLiteral("ServerKey")).value = serverKey;
        // NextNumber is an in/out parameter; it is cleared so a number from an earlier call cannot
        // come back.
        kvsp_GetNextNum->procParamByName(QStringLiteral("NextNumber")).value = QString();
        kvsp_GetNextNum->execProc();
        const int code = kvsp_GetNextNum->returnValue();
        const QString returned =
            kvsp_GetNextNum->procParamByName(QStringLiteral("NextNumber")).value.toString();
        // Return code 0 means NextNumber holds the number, trimmed here. Any other code is
        // reported with the returned text as its description.
        if (code == 0) return returned.trimmed();
        const QStringList lines = {
            QStringLiteral("Could not obtain next number for ") + MessageService::applicationTitle() +
                QStringLiteral(".  "),
            QStringLiteral("Please contact your administrator with the following information:  "),
            QStringLiteral("Error returned by kvsp_GetNextNumber.  "),
            QStringLiteral("Code: ") + QString::number(code),
            QStringLiteral("Description: ") + returned,
            QStringLiteral("Number Type: ") + sWhatType,
            QStringLiteral("Agency: ") + agency,
            QStringLiteral("Server Key: ") + serverKey,
        };
        MessageService::instance().error(lines.join(QStringLiteral("\r\n")));
        // A non-zero code and an exception both yield NextNumberError(); only the non-zero code
        // shows a message first.
        return NextNumberError();
    } catch (const std::exception&) {
        return NextNumberError();
    }
}

QString TdtmMastCfg::GetServerKey(const QString& AAgencyAbbrev)
{
    // With an abbreviation, a missing agency raises EKvException. Without one, the primary
    // agency's key is read, and no such row gives an empty string instead of an error.
    if (!AAgencyAbbrev.isEmpty()) {
        const QVariant key =
            ExecuteScalar(dbCFG,
                          QStringLiteral("SELECT TOP 1 ServerKey FROM CfgAgncy (READUNCOMMITTED)\n"
                                         "WHERE Org_Abbrev = :AgencyAbbrev"),
                          {AAgencyAbbrev}, 0);
        if (key.isNull())
            throw EKvException(
                QStringLiteral("Agency '%1' does not exist in table CfgAgncy.").arg(AAgencyAbbrev));
        return key.toString();
    }
    const QVariant key = ExecuteScalar(
        dbCFG, QStringLiteral("SELECT TOP 1 ServerKey FROM CfgAgncy (READUNCOMMITTED)\nWHERE [Primary] = 1"),
        {}, -1);
    return key.isNull() ? QString() : key.toString();
}

QString TdtmMastCfg::SharedIniReadString(const QString& ASection, const QString& AIdent,
                                         const QString& ADefault)
{
    // The query is closed first so the new parameter values apply on open, and closed again
    // afterwards so it is free for SharedIniCheckIfExist and the next read.
    qrySharedIni->close();
    qrySharedIni->setParamValue(QStringLiteral("VariableGroup"), textValue(ASection));
    qrySharedIni->setParamValue(QStringLiteral("VariableId"), textValue(AIdent));
    qrySharedIni->open();
    // ADefault applies only when no row exists; a row holding an empty value returns that empty
    // value.
    QString result = ADefault;
    if (!qrySharedIni->isEmpty()) {
        qrySharedIni->first();
        result = qrySharedIni->fieldByName(QStringLiteral("VariableValue"))->asString();
    }
    qrySharedIni->close();
    return result;
}

int TdtmMastCfg::SharedIniReadInteger(const QString& ASection, const QString& AIdent, int ADefault)
{
    // The default travels as text and is parsed back. e.g. with ADefault 18, a missing row gives
    // "18" and so 18, and a stored "abc" fails parseInteger and also gives 18.
    const QString text = SharedIniReadString(ASection, AIdent, QString::number(ADefault));
    int value = 0;
    return IniFile::parseInteger(text, &value) ? value : ADefault;
}

// Numeric text in C-locale form counts by value, e.g. "-1" or "2.5" true and "0" false. Otherwise
// only "true" or "false" in any case are accepted, compared without trimming, and anything else
// throws EConvertError.
bool TdtmMastCfg::StrToBool(const QString& text)
{
    bool isNumber = false;
    const double number = QLocale::c().toDouble(text.trimmed(), &isNumber);
    if (isNumber) return number != 0.0;
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
    if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
    throw EConvertError(QStringLiteral("'%1' is not a valid boolean value").arg(text));
}

bool TdtmMastCfg::SharedIniReadBool(const QString& ASection, const QString& AIdent, bool ADefault)
{
    // A true default is encoded as "-1", which StrToBool reads as true; a stored value StrToBool
    // cannot read throws out of this method.
    return StrToBool(
        SharedIniReadString(ASection, AIdent, ADefault ? QStringLiteral("-1") : QStringLiteral("0")));
}

bool TdtmMastCfg::SharedIniCheckIfExist(const QString& VariableGroup, const QString& VariableId)
{
    qrySharedIni->close();
    qrySharedIni->setParamValue(QStringLiteral("VariableGroup"), textValue(VariableGroup));
    qrySharedIni->setParamValue(QStringLiteral("VariableId"), textValue(VariableId));
    qrySharedIni->open();
    const bool found = !qrySharedIni->isEmpty();
    qrySharedIni->close();
    return found;
}

void TdtmMastCfg::SharedIniWriteString(const QString& VariableGroup, const QString& VariableId,
                                       const QString& VariableValue)
{
    try {
        // Each of the three texts is limited to 100 characters. e.g. a 130-character value raises
        // an error quoting its first 20 characters and the length 130, and nothing is written.
        for (const QString& text : {VariableGroup, VariableId, VariableValue})
            if (text.size() > 100)
                throw EDatabaseError(
                    QStringLiteral("The text \"%1...\" is %2 characters long; at most 100 fit")
                        .arg(text.left(20))
                        .arg(text.size()));
        TKvMSQuery* q =
            SharedIniCheckIfExist(VariableGroup, VariableId) ? qryUpdateSharedIni : qryInsertSharedIni;
        q->close();
        q->setParamValue(QStringLiteral("VariableGroup"), textValue(VariableGroup));
        q->setParamValue(QStringLiteral("VariableId"), textValue(VariableId));
        q->setParamValue(QStringLiteral("VariableValue"), textValue(VariableValue));
        q->execSql();
    } catch (const std::exception& e) {
        // Every error, the length check included, is shown to the user and not rethrown, so the
        // caller gets no sign that the write failed.
        ShowError(MsgKind::Error, e, QStringLiteral(" / Procedure : TdtmMastCfg.SharedIniWriteString"));
    }
}

QString TdtmMastCfg::GetEmployeeDivision(const QString& sPerno)
{
    // Two steps: EMPMAST gives the employee's DIVISION key, then CFGDivisions gives its name. A
    // blank or missing key returns an empty string without running the second query.
    const QVariant key = ExecuteScalar(
        dbEmpMast, QStringLiteral("SELECT DIVISION FROM EMPMAST (READUNCOMMITTED)\nWHERE PERNO = :PerNo"),
        {sPerno}, 0);
    const QString division = key.toString().trimmed();
    if (division.isEmpty()) return QString();
    const QVariant name = ExecuteScalar(
        dbCFG,
        QStringLiteral("SELECT DIVISION FROM CFGDivisions (READUNCOMMITTED)\nWHERE UNIQUEKEY = :DivisionKey"),
        {division}, 0);
    return name.toString();
}

TJPEGImage* TdtmMastCfg::GetLogoAsJpeg()
{
    // Cached after the first successful load. A missing row or a null logo leaves the cache empty,
    // so each later call queries again.
    if (!FPrimaryAgencyLogo) {
        // The table is put back to its prior open or closed state on success and on exception
        // alike.
        const bool wasOpen = tblCFGLOGO->active();
        if (!wasOpen) tblCFGLOGO->open();
        try {
            tblCFGLOGO->first();
            const Field* logo =
                tblCFGLOGO->isEmpty() ? nullptr : tblCFGLOGO->fieldByName(QStringLiteral("AgencyLogo"));
            if (logo && !logo->isNull()) {
                auto image = std::make_unique<TJPEGImage>();
                image->LoadFromBytes(logo->value().toByteArray());
                FPrimaryAgencyLogo = std::move(image);
            }
        } catch (...) {
            if (!wasOpen) tblCFGLOGO->close();
            throw;
        }
        if (!wasOpen) tblCFGLOGO->close();
    }
    return FPrimaryAgencyLogo.get();
}
