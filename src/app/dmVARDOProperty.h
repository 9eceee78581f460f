#pragma once
// Property in the configuration data module: storage locations and their containers,
// issuable property, and the operations about containers and inmate property items that
// the product's property windows call (no window of this program calls them).
#include "app/dmVARDOPart.h"

#include <QString>

class DataSource;
class SqlConnection;
class TKvMSQuery;
class TKvMSTable;

class TVardoProperty : public TVardoPart<TVardoProperty>
{
public:
    TKvMSQuery* tblCFGPROPL = nullptr;
    DataSource* dsCFGPROPL = nullptr;
    TKvMSTable* tblCFGPROPC = nullptr;
    DataSource* dsCFGPROPC = nullptr; // master dsCFGPROPL
    TKvMSQuery* qryPropertyLocations = nullptr;
    DataSource* dtsPropertyLocations = nullptr;
    TKvMSQuery* qryContainers = nullptr;
    DataSource* dtsContainers = nullptr; // :LOCKEY, :BOOKNO
    TKvMSQuery* qryPropertyLocationFull = nullptr;
    DataSource* dtsPropertyLocationFull = nullptr;

    // Issuable property.
    TKvMSTable* tblCfgIssueProp = nullptr;
    DataSource* dsCfgIssueProp = nullptr;
    TKvMSTable* tblCfgIssuePropSize = nullptr;
    DataSource* dsCfgIssuePropSize = nullptr;

    // LOCKEY of the location with that code; 0 when none or on error.
    int GetCurrentPropertyLocation_Key(const QString& sLocationCode);
    // True when no container of that location is available (also when it has none).
    bool PropertyLocationFull(int iLocationKey);
    bool InmateIsUsingContainersOnThisLocation(const QString& sBookNo, int iLocKey);
    bool InmateIsUsingThisContainer(const QString& sBookNo, int iLocKey, int iContainerID);
    // aConnection: run on the caller's connection (and transaction); null = dbJail.
    bool RemainingInmateItemsOnContainer(const QString& sBookNo, int iLockey, int iContainerKey,
                                         SqlConnection* aConnection = nullptr);
    void UpdateContainerStatus(int iLocationKey, int iContainerKey, const QString& sStatus,
                               const QString& sBookNo, SqlConnection* aConnection = nullptr);

    // Rules.
    QString qryPropertyLocationsFullGetText(Field* Sender, bool DisplayText);

protected:
    void Create();
    void SetSortOrders();
};
