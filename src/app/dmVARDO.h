#pragma once
// Unit dmVARDO: the configuration data module. It holds every dataset the configuration
// editors work on, the two connections they use, the rule that gives every new row its
// unique key, the field and dataset rules, the two integrity checks (unique institutional
// charge code, a single consulate-notification log code), the facility pick dialogs, the
// readers of the three small ini files beside the site configuration file, and the query
// operations about property storage containers and inmate property items.
//
// Editors reach everything through the global dtmVARDO:
//
//   dtmVARDO->tblCFGJUDGE->open();                 // the editor opens what it shows
//   grid->setDataSource(dtmVARDO->dsCFGJUDGE);      // and binds to the data source
//   ...
//   dtmVARDO->tblCFGJUDGE->close();                // and closes it when it leaves
//
// Creating the module is cheap: it builds the dataset objects with their statements,
// declared fields, labels, orders and rules, but opens nothing and does not connect.
// Every dataset opens lazily when its editor opens it; each connection connects on the
// first open (taking its connection string from the registry).
//
// The module finds the site configuration file the usual way (KORVEL_INI, then the
// search); a test or a caller that already knows the file passes it to the constructor:
//
//   TdtmVARDO module(nullptr, site.iniFile());
//
// Site files beside the site configuration file: "JAILCONFIG.ini" (date and time
// formats), "JailConfig.Ini" and "JailBookUISettings.ini". On Windows the first two
// names are one file. Here every such name is looked up in the site folder without
// regard to letter case (an entry whose name matches exactly is preferred), so a site
// copied from Windows keeps working whatever case its files were saved in.
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

class DataSet;
class DataSource;
class Field;
class IniFile;
class SqlConnection;
class TKvConfigInfo;
class TKvSQLDatabase;
class TKvMSQuery;
class TKvMSTable;
class TKvMSSearchQuery;
class TPickDialog;

// The process-wide date and time formats (the site's date-format file may replace any
// of them). Formats are Qt date/time format strings; the values read from the site file
// are converted from the platform's notation ("mm/dd/yyyy", "hh:nn:ss ampm").
struct TKvFormatSettings
{
    QString ShortDateFormat;
    QString LongDateFormat;
    QString ShortTimeFormat;
    QString LongTimeFormat;
};
// The current formats (initially the system locale's).
TKvFormatSettings& KvFormatSettings();
// Restores the system locale's formats (tests).
void KvResetFormatSettings();
// Converts a date/time format of the platform's notation to Qt's: d/dd/ddd/dddd day,
// m/mm/mmm/mmmm month (minutes right after an hour), n/nn minutes, yy/yyyy year,
// h/hh hour, s/ss seconds, z/zzz milliseconds, am/pm and ampm markers, quoted text kept.
QString KvFormatToQt(const QString& format);

class TdtmVARDO : public QObject
{
    Q_OBJECT
public:
    // ASiteIniFile: the site configuration file; empty = found by the usual search.
    // Raises EIniFileException when there is no usable site configuration file.
    explicit TdtmVARDO(QObject* AOwner = nullptr, const QString& ASiteIniFile = QString());
    ~TdtmVARDO() override;

    // ---- state -----------------------------------------------------------------------
    QString xsUserName;        // login name of the signed-in user (set by the main window)
    QString xsAccessLevel;     // that user's access level for this module ("FA", "LA", ...)
    QString xsFacilityString;  // filter fragment built by the multi-facility pick dialog
    // Whether either connection was already open when the module finished loading. The
    // connections are created closed here, so this is false after construction.
    bool xbBuildIWthDBConnected = false;
    QString xsKVShortDateFormat;
    QString xsKVLongDateFormat;
    QString xsKVShortTimeFormat;
    QString xsKVLongTimeFormat;

    // ---- connections -------------------------------------------------------------------
    TKvConfigInfo* KvConfigInfo = nullptr;
    TKvSQLDatabase* dbJail = nullptr;  // program id "JAIL": every dataset except two
    TKvSQLDatabase* dbCFG = nullptr;   // program id "CFG": tblCFGGOC, tblFSS_AFIS

    // ---- code tables of the code-table editors ----------------------------------------------
    TKvMSTable* tblCFGCOURT = nullptr;             DataSource* dsCFGCOURT = nullptr;
    TKvMSTable* tblCFGJUDGE = nullptr;             DataSource* dsCFGJUDGE = nullptr;
    TKvMSTable* tblCFGVEH = nullptr;               DataSource* dsCFGVEH = nullptr;
    TKvMSSearchQuery* tblCFGCLASS = nullptr;       DataSource* dsCFGCLASS = nullptr;
    TKvMSSearchQuery* tblCFGMOVE = nullptr;        DataSource* dsCFGMOVE = nullptr;  // macro &Where
    TKvMSSearchQuery* tblCFGINCHG = nullptr;       DataSource* dsCFGINCHG = nullptr;
    TKvMSTable* tblCFGLOGCODE = nullptr;           DataSource* dsCFGLOGCODE = nullptr;
    TKvMSTable* tblCFGMEDSVC = nullptr;            DataSource* dsCFGMEDSVC = nullptr;
    TKvMSTable* tblCFGWORKREL = nullptr;           DataSource* dsCFGWORKREL = nullptr;
    TKvMSTable* tblCfgRelationship = nullptr;      DataSource* dtsCfgRelationship = nullptr;
    TKvMSTable* tblCFGMedLab = nullptr;            DataSource* dsCFGMedLab = nullptr;
    TKvMSTable* tblCFGEducationLevel = nullptr;    DataSource* dsCFGEducationLevel = nullptr;
    TKvMSTable* tblINSCountryCodes = nullptr;      DataSource* dtsINSCountryCodes = nullptr;
    TKvMSQuery* qryCfgIncidentTypes = nullptr;     DataSource* dtsCFGIncidentTypes = nullptr;
    TKvMSTable* tblCfgKeepFromTypes = nullptr;     DataSource* dtsCfgKeepFromTypes = nullptr;
    TKvMSTable* tblCfgSpecialRequirements = nullptr; DataSource* dtsCfgSpecialRequirements = nullptr;
    TKvMSQuery* qryCfgConditionAttitude = nullptr; DataSource* dsCfgConditionAttitude = nullptr;
    TKvMSQuery* qryCfgWatchType = nullptr;         DataSource* dsCfgWatchType = nullptr;

    // ---- status codes -------------------------------------------------------------------
    TKvMSTable* tblCFGCASST = nullptr;             DataSource* dsCFGCASST = nullptr;
    TKvMSTable* tblCFGCHRST = nullptr;             DataSource* dsCFGCHRST = nullptr;
    TKvMSTable* tblCFGCHARGECODES_FBI = nullptr;   DataSource* dsCFGCHARGECODES_FBI = nullptr;

    // ---- facility structure -------------------------------------------------------------------
    TKvMSTable* tblCFGFACI = nullptr;              DataSource* dsCFGFACI = nullptr;
    TKvMSTable* tblCFGDOORMS = nullptr;            DataSource* dtsCFGDOORMS = nullptr;
    TKvMSQuery* tblCFGCELL = nullptr;              DataSource* dsCFGCELL = nullptr;  // CfgCell + LevelName
    TKvMSTable* tblCFGBED = nullptr;               DataSource* dsCFGBED = nullptr;
    TKvMSTable* tblCfgCustodyLevels = nullptr;     DataSource* dsCfgCustodyLevels = nullptr;
    TKvMSQuery* QryCell = nullptr;                 DataSource* dtsQryCell = nullptr;  // statement set by its user
    TKvMSQuery* qryDorm = nullptr;                 DataSource* dtsQryDorm = nullptr;  // :FACILITYID
    TKvMSQuery* qryBed = nullptr;                  DataSource* dtsQryBed = nullptr;   // :CELLKEY (text)
    TKvMSQuery* qryGenericCellInfo = nullptr;      DataSource* dtsQryGenericCellInfo = nullptr;

    // ---- property storage ---------------------------------------------------------------------
    TKvMSQuery* tblCFGPROPL = nullptr;             DataSource* dsCFGPROPL = nullptr;
    TKvMSTable* tblCFGPROPC = nullptr;             DataSource* dsCFGPROPC = nullptr;  // master dsCFGPROPL
    TKvMSQuery* qryPropertyLocations = nullptr;    DataSource* dtsPropertyLocations = nullptr;
    TKvMSQuery* qryContainers = nullptr;           DataSource* dtsContainers = nullptr;  // :LOCKEY, :BOOKNO
    TKvMSQuery* qryPropertyLocationFull = nullptr; DataSource* dtsPropertyLocationFull = nullptr;

    // ---- issuable property and visitation --------------------------------------------------------
    TKvMSTable* tblCfgIssueProp = nullptr;         DataSource* dsCfgIssueProp = nullptr;
    TKvMSTable* tblCfgIssuePropSize = nullptr;     DataSource* dsCfgIssuePropSize = nullptr;
    TKvMSQuery* qryCfgBooths = nullptr;            DataSource* dsCfgBooths = nullptr;  // :CfgFaciUniqueKey

    // ---- classification and programs ----------------------------------------------------------------
    TKvMSTable* tblCFGCPR = nullptr;               DataSource* dsCFGCPR = nullptr;
    TKvMSQuery* tblCFGSUICTEST = nullptr;          DataSource* dsCFGSUICTEST = nullptr;
    TKvMSQuery* qrySelectedSuicideTest = nullptr;  DataSource* dsSelectedSuicideTest = nullptr;  // :TestId
    TKvMSQuery* tblCFGCTQ = nullptr;               DataSource* dsCFGCTQ = nullptr;  // :TestId
    TKvMSQuery* qryCfg_UserDef_Forms = nullptr;    DataSource* dsCfg_UserDef_Forms = nullptr;  // :FORM_TYPE
    TKvMSQuery* qryCustAssessPoints = nullptr;     DataSource* dtsqryCustAssessPoints = nullptr;
    TKvMSQuery* qryCFGPopulationAssigment = nullptr; DataSource* dtsCFGPopulationAssigment = nullptr;
    TKvMSQuery* qryCFGTRUSTYSTATUS = nullptr;      DataSource* dsCFGTRUSTYSTATUS = nullptr;
    TKvMSQuery* qryFilteredCFGTRUSTYSTATUS = nullptr; DataSource* dtsFilteredCFGTRUSTYSTATUS = nullptr;
    TKvMSQuery* qryProgramTypes = nullptr;         DataSource* dtsProgramTypes = nullptr;
    TKvMSQuery* qryAvailabileSupervisors = nullptr; DataSource* dtsAvailabileSupervisors = nullptr;  // :ProgramFkey
    TKvMSQuery* qryAssignedSupervisors = nullptr;  DataSource* dtsAssignedSupervisors = nullptr;   // :ProgramFkey
    TKvMSQuery* qryCfgProgramAvailableSkills = nullptr; DataSource* dtsCfgProgramAvailableSkills = nullptr;
    TKvMSTable* tblImateStatus = nullptr;          DataSource* dtsInmateStatus = nullptr;
    TKvMSTable* tblCFGDispoCodes = nullptr;        DataSource* dsCFGDispoCodes = nullptr;

    // ---- operations settings -------------------------------------------------------------------------
    TKvMSTable* tblCFGMedication = nullptr;        DataSource* dsCFGMedication = nullptr;
    TKvMSTable* tblCFGMedInteract = nullptr;       DataSource* dsCFGMedInteract = nullptr;
    TKvMSTable* tblCFGGlobalFees = nullptr;        DataSource* dtsCFGGlobalFees = nullptr;
    TKvMSSearchQuery* tblCFGVendor = nullptr;      DataSource* dsCFGVendor = nullptr;
    TKvMSTable* tblCFGDLL = nullptr;               DataSource* dsCFGDLL = nullptr;
    TKvMSQuery* qryCFGCount = nullptr;             // statement set by its user; no data source
    TKvMSSearchQuery* tblCFGCHECKINOUTREASONS = nullptr; DataSource* dtsCFGCHECKINOUTREASONS = nullptr;
    TKvMSQuery* tblCheckedOutReasons = nullptr;    DataSource* dtsCheckedOutReasons = nullptr;
    TKvMSTable* tblCFGFINGERPRINT = nullptr;       DataSource* dtsCFGFINGERPRINT = nullptr;

    // ---- reports and others ----------------------------------------------------------------------------
    TKvMSQuery* qryCFGCustomReportText = nullptr;  DataSource* dsCFGCustomReportText = nullptr;  // macro &Where
    TKvMSTable* tblCFGInmatesIDTemplates = nullptr; DataSource* dtsCFGInmateIDTemplates = nullptr;
    TKvMSTable* tblCfgLabelPrinters = nullptr;     DataSource* dsCfgLabelPrinters = nullptr;
    TKvMSTable* tblCFGGOC = nullptr;               DataSource* dtsCFGGOC = nullptr;    // on dbCFG
    TKvMSSearchQuery* tblFSS_AFIS = nullptr;       DataSource* dtsFSS_AFIS = nullptr;  // on dbCFG
    TKvMSQuery* qryGetEmbassyInfo = nullptr;       DataSource* dtsGetEmbassyInfo = nullptr;  // :BookNo
    // Scratch queries: each operation sets the statement, runs it and closes it again.
    TKvMSQuery* qryCFGGeneric = nullptr;           DataSource* dtsCFGGeneric = nullptr;
    TKvMSQuery* QryGeneric = nullptr;

    // ---- pick dialogs (see FacilityPick.h) -----------------------------------------------------------------
    TPickDialog* dlstSelectFaci = nullptr;        // one facility of tblCFGFACI
    TPickDialog* dlstSelectMultiFaci = nullptr;   // several facilities (CreateFacilityString)
    TPickDialog* dlgInmateIDTemplates = nullptr;  // an ID-card template layout

    // Every dataset of the module in catalogue order, and the data source of a dataset
    // (null for the two without one).
    QList<DataSet*> DataSets() const { return FDataSets; }
    DataSource* DataSourceOf(const DataSet* ADataSet) const;

    // ---- operations ---------------------------------------------------------------------------------------
    // Opens the working set of tables in a fixed order; errors reach the caller.
    void TurnJBCFGTalesOn();
    // Column sFieldName of the first row of CFGGlobalFees; a name that is not one of its
    // columns is refused. 0 (after a warning) on error.
    double GetFees(const QString& sFieldName);
    // VENDORNO of the first primary vendor; empty when none or on error.
    QString GetPrimaryVendor();
    // ReportText of the custom report text row with that key (empty when none); errors
    // reach the caller.
    QString GetCustomReportText(const QString& UniqueKey);
    // Shows the multi-facility dialog; "AND ( FaciCode = 'A' OR FaciCode = 'B')" for the
    // picked facilities, empty when cancelled.
    QString CreateFacilityString();
    // LOCKEY of the location with that code; 0 when none or on error.
    int GetCurrentPropertyLocation_Key(const QString& sLocationCode);
    // True when no container of that location is available (also when it has none).
    bool PropertyLocationFull(int iLocationKey);
    bool InmateIsUsingContainersOnThisLocation(const QString& sBookNo, int iLocKey);
    bool InmateIsUsingThisContainer(const QString& sBookNo, int iLocKey, int iContainerID);
    // aConnection: run on the caller's connection (and transaction); null = dbJail.
    bool RemainingInmateItemsOnContainer(const QString& sBookNo, int iLockey, int iContainerKey,
                                         SqlConnection* aConnection = nullptr);
    void UpdateContainerStatus(int iLocationKey, int iContainerKey, const QString& sStatus, const QString& sBookNo,
                               SqlConnection* aConnection = nullptr);

    // "JailConfig.Ini" and "JailBookUISettings.ini" beside the site configuration file;
    // DefaultValue when the file or the key is missing.
    bool ReadJailConfigBoolean(const QString& Section, const QString& Key, bool DefaultValue);
    int ReadJailConfigInteger(const QString& Section, const QString& Key, int DefaultValue);
    QString ReadJailConfigString(const QString& Section, const QString& Key, const QString& DefaultValue);
    QString ReadJailUISettingsString(const QString& Section, const QString& Key, const QString& DefaultValue);

    static bool CtrlDown();
    static bool ShiftDown();
    static bool AltDown();
    // Terminates every process of this user whose executable name or full path equals
    // FileName (letter case ignored). Non-zero when the last termination succeeded; 0
    // when none matched.
    static int KillTask(const QString& FileName);

    // The folder of the site configuration file (with a trailing "/"), and the file of
    // that folder whose name equals AFileName in any letter case (empty when none).
    QString SiteFolder() const;
    QString SiteFile(const QString& AFileName) const;

    // The columns of CFGGlobalFees that GetFees accepts.
    static const QStringList& GlobalFeeColumns();

public slots:
    // The insert rule: a new row's UNIQUEKEY (or UniqueKey) gets a new key.
    void AllDataSetsAfterInsert(DataSet* DataSet);
    // Field and dataset rules (bound by name).
    QString tblCFGBEDAVAILABLEGetText(Field* Sender, bool DisplayText);
    QString qryBedAVAILABLEGetText(Field* Sender, bool DisplayText);
    QString QryCellSUN_FROMGetText(Field* Sender, bool DisplayText);
    QString qryPropertyLocationsFullGetText(Field* Sender, bool DisplayText);
    void tblCFGLOGCODEConsulateNotificationLogCodeChange(Field* Sender);
    void tblCFGINCHGBeforePost(DataSet* DataSet);

private:
    void DataModuleCreate();
    void CreateCodeTables();
    void CreateFacilityDataSets();
    void CreateClassificationDataSets();
    void CreateOperationsDataSets();
    void CreateReportDataSets();
    void SetSortOrders();
    void BindRules();
    void ReadDateFormats();

    TKvSQLDatabase* NewDatabase(const char* name, const QString& programId);
    TKvMSTable* NewTable(const char* name, const char* source, TKvSQLDatabase* db, const QString& table);
    TKvMSQuery* NewQuery(const char* name, const char* source, TKvSQLDatabase* db, const QString& sql);
    TKvMSSearchQuery* NewSearchQuery(const char* name, const char* source, TKvSQLDatabase* db, const QString& sql);
    DataSource* NewSource(const char* name, DataSet* dataSet);
    void Register(DataSet* dataSet, const char* source);

    // Runs fn on a scratch query, bound to aConnection when given; the query's own
    // connection is restored on every way out.
    void WithConnection(DataSet* query, SqlConnection* aConnection, const std::function<void()>& fn);

    QList<DataSet*> FDataSets;
    QList<DataSource*> FDataSources;
    std::unique_ptr<IniFile> FDateFormatFile;  // kept while the module lives
};

// The program's one instance (set by whoever creates it; cleared when it is destroyed).
extern TdtmVARDO* dtmVARDO;
