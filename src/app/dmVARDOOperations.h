#pragma once
// Operations settings in the configuration data module: commissary vendors and interface
// libraries, sentencing check-in/out reasons and fingerprinting.
#include "app/dmVARDOPart.h"

#include <QString>
#include <optional>

class DataSource;
class TKvMSQuery;
class TKvMSSearchQuery;
class TKvMSTable;

class TVardoOperations : public TVardoPart<TVardoOperations>
{
public:
    TKvMSSearchQuery* tblCFGVendor = nullptr;
    DataSource* dsCFGVendor = nullptr;
    TKvMSTable* tblCFGDLL = nullptr;
    DataSource* dsCFGDLL = nullptr;
    TKvMSSearchQuery* tblCFGCHECKINOUTREASONS = nullptr;
    DataSource* dtsCFGCHECKINOUTREASONS = nullptr;
    TKvMSQuery* tblCheckedOutReasons = nullptr;
    DataSource* dtsCheckedOutReasons = nullptr;
    TKvMSTable* tblCFGFINGERPRINT = nullptr;
    DataSource* dtsCFGFINGERPRINT = nullptr;

    // VENDORNO of the first primary vendor; empty when none or on error.
    QString GetPrimaryVendor();
    // Whether a vendor other than the row keyed ownKey holds the vendor number (counted in
    // the database, trailing blanks ignored). Raises when the count cannot be made: the
    // caller must then not take the number for free.
    bool VendorNumberInUse(const QString& vendorNo, const QString& ownKey);

    // The highest CheckInOutReasonCode stored, read past other stations' open
    // transactions; null when there is no reason at all. Raises when it cannot be read.
    std::optional<int> MaxCheckInOutReasonCode();
    // Whether a stored reason has the code (another station may have taken it since the
    // code was numbered). Raises when it cannot be read.
    bool CheckInOutReasonCodeInUse(int code);

protected:
    void Create();
    void SetSortOrders();
};
