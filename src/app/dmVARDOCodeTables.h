#pragma once
// The code tables of the configuration data module: the flat code lists of the code-table
// editors and the case-level and charge-status codes, with their two integrity checks
// (a unique institutional charge code, a single consulate-notification log code).
#include "app/dmVARDOPart.h"

class DataSource;
class TKvMSQuery;
class TKvMSSearchQuery;
class TKvMSTable;

class TVardoCodeTables : public TVardoPart<TVardoCodeTables>
{
public:
    TKvMSTable* tblCFGCOURT = nullptr;
    DataSource* dsCFGCOURT = nullptr;
    TKvMSTable* tblCFGJUDGE = nullptr;
    DataSource* dsCFGJUDGE = nullptr;
    TKvMSTable* tblCFGVEH = nullptr;
    DataSource* dsCFGVEH = nullptr;
    TKvMSSearchQuery* tblCFGCLASS = nullptr;
    DataSource* dsCFGCLASS = nullptr;
    TKvMSSearchQuery* tblCFGMOVE = nullptr;
    DataSource* dsCFGMOVE = nullptr; // macro &Where
    TKvMSSearchQuery* tblCFGINCHG = nullptr;
    DataSource* dsCFGINCHG = nullptr;
    TKvMSTable* tblCFGLOGCODE = nullptr;
    DataSource* dsCFGLOGCODE = nullptr;
    TKvMSTable* tblCFGMEDSVC = nullptr;
    DataSource* dsCFGMEDSVC = nullptr;
    TKvMSTable* tblCFGWORKREL = nullptr;
    DataSource* dsCFGWORKREL = nullptr;
    TKvMSTable* tblCfgRelationship = nullptr;
    DataSource* dtsCfgRelationship = nullptr;
    TKvMSTable* tblCFGMedLab = nullptr;
    DataSource* dsCFGMedLab = nullptr;
    TKvMSTable* tblCFGEducationLevel = nullptr;
    DataSource* dsCFGEducationLevel = nullptr;
    TKvMSTable* tblINSCountryCodes = nullptr;
    DataSource* dtsINSCountryCodes = nullptr;
    TKvMSQuery* qryCfgIncidentTypes = nullptr;
    DataSource* dtsCFGIncidentTypes = nullptr;
    TKvMSTable* tblCfgKeepFromTypes = nullptr;
    DataSource* dtsCfgKeepFromTypes = nullptr;
    TKvMSTable* tblCfgSpecialRequirements = nullptr;
    DataSource* dtsCfgSpecialRequirements = nullptr;
    TKvMSQuery* qryCfgConditionAttitude = nullptr;
    DataSource* dsCfgConditionAttitude = nullptr;
    TKvMSQuery* qryCfgWatchType = nullptr;
    DataSource* dsCfgWatchType = nullptr;

    // Status codes.
    TKvMSTable* tblCFGCASST = nullptr;
    DataSource* dsCFGCASST = nullptr;
    TKvMSTable* tblCFGCHRST = nullptr;
    DataSource* dsCFGCHRST = nullptr;
    TKvMSTable* tblCFGCHARGECODES_FBI = nullptr;
    DataSource* dsCFGCHARGECODES_FBI = nullptr;

    // Rules.
    void tblCFGLOGCODEConsulateNotificationLogCodeChange(Field* Sender);
    void tblCFGINCHGBeforePost(DataSet* DataSet);
    // A custom case level type has no priority of its own: choosing it sets LEVEL to -1.
    void tblCFGCASSTCASE_LEVEL_TYPEChange(Field* Sender);

protected:
    void Create();
    void SetSortOrders();
};
