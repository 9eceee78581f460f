#pragma once
// Housing in the configuration data module: facilities, dorms, cells, beds, custody
// levels and the visitation booths of a facility, with their display rules and the
// facility filter (CreateFacilityString).
#include "app/dmVARDOPart.h"

#include <QString>
#include <QVariantList>
#include <functional>

class DataSource;
class TKvMSQuery;
class TKvMSTable;

class TVardoHousing : public TVardoPart<TVardoHousing>
{
public:
    TKvMSTable* tblCFGFACI = nullptr;
    DataSource* dsCFGFACI = nullptr;
    TKvMSTable* tblCFGDOORMS = nullptr;
    DataSource* dtsCFGDOORMS = nullptr;
    TKvMSQuery* tblCFGCELL = nullptr;
    DataSource* dsCFGCELL = nullptr; // CfgCell + LevelName
    TKvMSTable* tblCFGBED = nullptr;
    DataSource* dsCFGBED = nullptr;
    TKvMSTable* tblCfgCustodyLevels = nullptr;
    DataSource* dsCfgCustodyLevels = nullptr;
    TKvMSQuery* QryCell = nullptr;
    DataSource* dtsQryCell = nullptr; // statement set by its user
    TKvMSQuery* qryDorm = nullptr;
    DataSource* dtsQryDorm = nullptr; // :FACILITYID
    TKvMSQuery* qryBed = nullptr;
    DataSource* dtsQryBed = nullptr; // :CELLKEY (text)
    TKvMSQuery* qryGenericCellInfo = nullptr;
    DataSource* dtsQryGenericCellInfo = nullptr;
    TKvMSQuery* qryCfgBooths = nullptr;
    DataSource* dsCfgBooths = nullptr; // :CfgFaciUniqueKey

    QString xsFacilityString; // filter fragment built from the facilities last picked

    // The window that lets the user pick facilities among the rows of dsCFGFACI. The
    // module shows no window itself: the window layer installs it (FacilityPick.h). It
    // returns whether the user confirmed, and the FACILITYIDs picked (in pick order; the
    // first facility when none was ticked) whichever button closed it.
    using TFacilityChooser = std::function<bool(QVariantList& AFacilityIds)>;
    TFacilityChooser FacilityChooser;

    // Lets the user pick facilities; "AND ( FaciCode = 'A' OR FaciCode = 'B')" for the
    // picked ones, empty when cancelled.
    QString CreateFacilityString();
    // The filter fragment of those facilities without its closing parenthesis:
    // "AND ( FaciCode = 'A' OR FaciCode = 'B'" (quotes in an id doubled).
    static QString FacilityFilter(const QVariantList& AFacilityIds);

    // Rules.
    QString tblCFGBEDAVAILABLEGetText(Field* Sender, bool DisplayText);
    QString qryBedAVAILABLEGetText(Field* Sender, bool DisplayText);
    QString QryCellSUN_FROMGetText(Field* Sender, bool DisplayText);

protected:
    void Create();
    void SetSortOrders();
};
