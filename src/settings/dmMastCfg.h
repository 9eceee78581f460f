#pragma once
// Unit dmMastCfg: the family-wide master configuration data module. It holds the
// datasets of the master code tables on the configuration, employee, dispatch, offence
// and mobile-web databases, gives every new record its unique key, and offers the agency
// record as named items (GetAgencyInfo), the agency logo, server keys, the next-number
// generator and its own readers and writer of the shared settings table.
//
// Two-phase creation: the constructor builds the components; the creation handler
// DoCreate() (run by the application right after construction) reads the juvenile ages,
// sets the tables' order fields and, unless the installation is mobile, reads the
// default area code and the geographic area labels. It needs the configuration database.
//
// Its shared-settings booleans differ from the shared settings module's: a missing row
// reads as the default written "-1"/"0", a stored number is true unless zero, the words
// true/false count in any letter case, and any other text raises EConvertError.
#include "settings/PrimaryAgencyInfoProviderInterface.h"

#include "foundation/KvDataModule.h"
#include "platform/KvExceptions.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class DataSet;
class DataSource;
class TKvConfigInfo;
class TKvSQLDatabase;
class TKvMSQuery;
class TKvMSTable;
class TKvMSStoredProc;

// A text that does not convert to the asked type ("'yes' is not a valid boolean value").
class EConvertError : public EKvException
{
public:
    using EKvException::EKvException;
    QString className() const override { return QStringLiteral("EConvertError"); }
};

// The dispatch geography labels and the default area code read at creation; the family's
// other programs use them.
struct TMastCfgGeoLabels
{
    QString DefaultAreaCode;
    // GEO_PRIMARY_NAME, GEO_LAW_SUB1..3_NAME, GEO_FIRE_SUB1..3_NAME, GEO_EMS_SUB1..3_NAME
    QStringList AreaNames;
    QString PrimaryAreaLabel = QStringLiteral("ZONE");
    QString FirstLevelLabel = QStringLiteral("DIST");
    QString SecondLevelLabel = QStringLiteral("GRID");
};
TMastCfgGeoLabels& MastCfgGeoLabels();

class TdtmMastCfg : public TKvDataModule, public IPrimaryAgencyInfoProvider
{
    Q_OBJECT
public:
    explicit TdtmMastCfg(QObject* AOwner = nullptr);
    // The gateway form: the databases are reached with the SQL Server account of the
    // credentials file AFilename ([SQL] Username and Password).
    TdtmMastCfg(QObject* AOwner, const QString& AFilename);
    ~TdtmMastCfg() override;

    // The creation handler (see above). Errors propagate to the application's handler.
    void DoCreate();

    // ---- connections ----------------------------------------------------------------
    TKvConfigInfo* KvConfigInfo = nullptr;
    TKvSQLDatabase* dbCFG = nullptr;     // "CFG"
    TKvSQLDatabase* dbEmpMast = nullptr; // "EMPMAST"
    TKvSQLDatabase* dbCAD = nullptr;     // "CAD"
    TKvSQLDatabase* dbCADMain = nullptr; // "CAD", street geography (read only)
    TKvSQLDatabase* dbOffense = nullptr; // "OFFENSE"
    TKvSQLDatabase* dbMCT_WEB = nullptr; // "MCT_WEB"

    // ---- configuration database ---------------------------------------------------------
    TKvMSTable* tblCFGRACE = nullptr;
    TKvMSTable* tblCFGGEND = nullptr;
    TKvMSTable* tblCFGUNIT = nullptr;
    // A query rather than a table: its order "PRIMARY" needs the column name quoted,
    // which a table's plain order field list cannot express.
    TKvMSQuery* tblCFGAGNCY = nullptr;
    TKvMSTable* tblCFGGNXTN = nullptr;
    TKvMSTable* tblCFGRANK = nullptr;
    TKvMSTable* tblCFGPUNIT = nullptr;
    TKvMSTable* tblCFGPOSIT = nullptr;
    TKvMSTable* tblAREACODE = nullptr;
    TKvMSTable* tblCFGINTEL = nullptr;
    TKvMSTable* tblCFGHAIR = nullptr;
    TKvMSTable* tblCFGEYES = nullptr;
    TKvMSTable* tblGANGCFG = nullptr;
    TKvMSTable* tblCFGSTATE = nullptr;
    TKvMSTable* tblNCICCode = nullptr;
    TKvMSTable* tblVehClr = nullptr;
    TKvMSTable* tblVehStyle = nullptr;
    TKvMSTable* tblCfgChoices = nullptr;
    TKvMSTable* tblNextNumber = nullptr;
    TKvMSTable* tblCFGRACE_FBI = nullptr;
    TKvMSTable* tblCFGHAIR_FBI = nullptr;
    TKvMSTable* tblCFGEYES_FBI = nullptr;
    TKvMSTable* tblCFGGEND_FBI = nullptr;
    TKvMSTable* tblCFGServer = nullptr;
    TKvMSTable* tblCfgApp = nullptr;
    TKvMSTable* tblIBRSXRef = nullptr;
    TKvMSTable* tblCFGDivisions = nullptr;
    TKvMSTable* tblCfgTerminateReason = nullptr;
    TKvMSTable* tblCfgStates = nullptr;

    TKvMSQuery* tblCFGLOGO = nullptr; // the logo rows of the primary agency
    TKvMSQuery* qryCFGLOGOList = nullptr;
    TKvMSQuery* qryConfig = nullptr;
    TKvMSQuery* qryGetOrgFromOrg_Abbrev = nullptr;
    TKvMSQuery* qryCfgServer = nullptr;
    TKvMSQuery* qryIBRSCfg = nullptr;
    TKvMSQuery* qryCfgGEND = nullptr;
    TKvMSQuery* qryCFGRace = nullptr;
    TKvMSQuery* qryIsNIBRS = nullptr;
    TKvMSQuery* qryCfgCourt = nullptr;
    TKvMSQuery* qryCFGUnits = nullptr;
    TKvMSQuery* qryCfgSRR = nullptr;
    TKvMSQuery* qryOffSectionCfg = nullptr;
    TKvMSQuery* qryCfgCountry = nullptr;
    TKvMSQuery* qryProperty = nullptr;
    TKvMSQuery* qryCfgBusinessTypeStandard = nullptr;
    TKvMSQuery* qryCfgBusinessType = nullptr;
    TKvMSQuery* qrySharedIni = nullptr;
    TKvMSQuery* qryUpdateSharedIni = nullptr;
    TKvMSQuery* qryInsertSharedIni = nullptr;
    TKvMSStoredProc* kvsp_GetNextNum = nullptr;
    TKvMSStoredProc* spPropertyConfig = nullptr;

    // ---- employee database ----------------------------------------------------------------
    TKvMSTable* tblEmpMast = nullptr; // with the calculated field CALLNOTRIM
    TKvMSQuery* qryEmpMast = nullptr; // with the calculated field CALLNOTRIM
    TKvMSTable* tblCFG_EMPMAST_ID_TYPE = nullptr;
    TKvMSTable* tblCfgEmpMastHistType = nullptr;
    TKvMSTable* tblCfgEmpMastHistFields = nullptr;
    TKvMSQuery* qryEmpMastHistoryAvailableFields = nullptr;

    // ---- dispatch ----------------------------------------------------------------------------
    TKvMSTable* tblCFG_CAD = nullptr; // view vwkv_CfgGeoAreaNames
    TKvMSTable* tblCFG_PGEO = nullptr;
    TKvMSQuery* qryCADGEO = nullptr;
    TKvMSTable* tblCADGEO = nullptr; // on dbCADMain: read only, no record locks

    // ---- offence module ------------------------------------------------------------------------
    TKvMSTable* tblCfgSolvabilityQuestions = nullptr;
    TKvMSQuery* qryCfgSolvabilityRecommendations = nullptr;
    TKvMSQuery* qryCfgSolvabilityCheck = nullptr;
    TKvMSQuery* qryCfgCaseRoles = nullptr;
    TKvMSQuery* qryCfgCaseActivity = nullptr;

    // ---- paging gateway --------------------------------------------------------------------------
    TKvMSTable* tblPAGE_GTW = nullptr;
    TKvMSTable* tblPAGE_TXQ = nullptr;

    // Data sources: one beside every dataset, named "dts" + the dataset's name without its
    // "tbl"/"qry" prefix (dtsCFGLOGO, dtsCFGAGNCY, ...; DataSourceOf()). The two the
    // windows bind to:
    DataSource* dtsCFGLOGO = nullptr;
    DataSource* dtsCFGAGNCY = nullptr;

    // ---- services ----------------------------------------------------------------------------------
    // The next number of a type for an agency (empty: the user's agency), or
    // "ERRORERRORERROR" after showing why.
    QString GetNextNumber(const QString& sWhatType, const QString& sAgency);
    static QString NextNumberError() { return QStringLiteral("ERRORERRORERROR"); }
    // The agency's server key; without an abbreviation the primary agency's (empty when
    // none). Raises EKvException "Agency '<abbrev>' does not exist in table CfgAgncy.".
    QString GetServerKey(const QString& AAgencyAbbrev);

    QString SharedIniReadString(const QString& ASection, const QString& AIdent, const QString& ADefault);
    int SharedIniReadInteger(const QString& ASection, const QString& AIdent, int ADefault);
    bool SharedIniReadBool(const QString& ASection, const QString& AIdent, bool ADefault);
    bool SharedIniCheckIfExist(const QString& VariableGroup, const QString& VariableId);
    void SharedIniWriteString(const QString& VariableGroup, const QString& VariableId,
                              const QString& VariableValue);

    // The division name of an employee (empty when none).
    QString GetEmployeeDivision(const QString& sPerno);

    // IPrimaryAgencyInfoProvider.
    TJPEGImage* GetLogoAsJpeg() override;
    QString GetAgencyName() override;

    int JuvenileSuspectAge() const { return FJuvenileSuspectAge; }
    int JuvenileVictimAge() const { return FJuvenileVictimAge; }
    int JuvenileAge() const { return FJuvenileAge; }

    QString tblEMPMAST_TableName;

    // The text-to-boolean rule of this module's reader (see above).
    static bool StrToBool(const QString& text);

public slots:
    // Event handlers (bound to the datasets in the constructor; the insert rule
    // AllDataSetsAfterInsert is every data module's).
    void qryCFGLOGOListAfterInsert(DataSet* DataSet);
    void qryCFGUnitsAfterInsert(DataSet* DataSet);
    void tblEmpMastCalcFields(DataSet* DataSet);
    void qryEmpMastCalcFields(DataSet* DataSet);
    void qryPropertyBeforePost(DataSet* DataSet);
    void qryCfgCourtBeforePost(DataSet* DataSet);

private:
    void CreateComponents();
    TKvSQLDatabase* NewDatabase(const char* name, const QString& programId);
    // The factories of every data module, with this module's data source names.
    TKvMSTable* NewTable(const char* name, TKvSQLDatabase* db, const QString& table);
    TKvMSQuery* NewQuery(const char* name, TKvSQLDatabase* db, const QString& sql);
    TKvMSStoredProc* NewProc(const char* name, TKvSQLDatabase* db, const QString& procedure);
    void ReadGeoLabels();

    bool FOverride = false;
    QString FConfigFilename;
    int FJuvenileSuspectAge = 18;
    int FJuvenileVictimAge = 18;
    int FJuvenileAge = 18;
    std::unique_ptr<TJPEGImage> FPrimaryAgencyLogo;
};

// The program's one instance (set by whoever creates it; the module clears it when it is
// destroyed).
extern TdtmMastCfg* dtmMastCfg;

// One item of the agency record of the user's agency ("NAME", "ABBREV", "ORGCOUNTY",
// "ORGSTATE", "ORG_STATEA", "BOSS", "BOSS_TITLE", "STREET", "CITY", "STATE", "ZIP",
// "MSTREET", "MCITY", "MSTATE", "MZIP", "PHONE", "ORI", "UNIQUEKEY", "POPULATION"; any
// letter case). The agency is the signed-in user's when the user has one, else the
// primary agency; on a mobile installation [USER_DATA] Agency of the site configuration
// file. Never raises: an unknown item, no matching agency or any error gives "XXXX".
QString GetAgencyInfo(const QString& AItem);
