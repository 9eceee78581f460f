#pragma once
// Classification and inmate programs in the configuration data module: CPR point ranges,
// suicide-test templates and questions, custody assessment points, population
// assignments, inmate programs with their types, supervisors and skills, inmate status
// and disposition codes.
#include "app/dmVARDOPart.h"

class DataSource;
class TKvMSQuery;
class TKvMSTable;

class TVardoClassification : public TVardoPart<TVardoClassification>
{
public:
    TKvMSTable* tblCFGCPR = nullptr;
    DataSource* dsCFGCPR = nullptr;
    TKvMSQuery* tblCFGSUICTEST = nullptr;
    DataSource* dsCFGSUICTEST = nullptr;
    TKvMSQuery* qrySelectedSuicideTest = nullptr;
    DataSource* dsSelectedSuicideTest = nullptr; // :TestId
    TKvMSQuery* tblCFGCTQ = nullptr;
    DataSource* dsCFGCTQ = nullptr; // :TestId
    TKvMSQuery* qryCustAssessPoints = nullptr;
    DataSource* dtsqryCustAssessPoints = nullptr;
    TKvMSQuery* qryCFGPopulationAssigment = nullptr;
    DataSource* dtsCFGPopulationAssigment = nullptr;
    TKvMSQuery* qryCFGTRUSTYSTATUS = nullptr;
    DataSource* dsCFGTRUSTYSTATUS = nullptr;
    TKvMSQuery* qryFilteredCFGTRUSTYSTATUS = nullptr;
    DataSource* dtsFilteredCFGTRUSTYSTATUS = nullptr;
    TKvMSQuery* qryProgramTypes = nullptr;
    DataSource* dtsProgramTypes = nullptr;
    TKvMSQuery* qryAvailabileSupervisors = nullptr;
    DataSource* dtsAvailabileSupervisors = nullptr; // :ProgramFkey
    TKvMSQuery* qryAssignedSupervisors = nullptr;
    DataSource* dtsAssignedSupervisors = nullptr; // :ProgramFkey
    TKvMSQuery* qryCfgProgramAvailableSkills = nullptr;
    DataSource* dtsCfgProgramAvailableSkills = nullptr;
    TKvMSTable* tblImateStatus = nullptr;
    DataSource* dtsInmateStatus = nullptr;
    TKvMSTable* tblCFGDispoCodes = nullptr;
    DataSource* dsCFGDispoCodes = nullptr;

    // Rules: the supervisor names of a program, "A, B, C".
    void qryCFGTRUSTYSTATUSCalcFields(DataSet* DataSet);

protected:
    void Create();
    void SetSortOrders();
};
