#pragma once
// Reports and documents in the configuration data module: custom report texts, ID-card
// templates, label printers, the charge tables of the configuration database and the
// consulate details of a booking.
#include "app/dmVARDOPart.h"

#include <QString>

class DataSource;
class TKvMSQuery;
class TKvMSSearchQuery;
class TKvMSTable;

class TVardoReports : public TVardoPart<TVardoReports>
{
public:
    TKvMSQuery* qryCFGCustomReportText = nullptr;
    DataSource* dsCFGCustomReportText = nullptr; // macro &Where
    TKvMSTable* tblCFGInmatesIDTemplates = nullptr;
    DataSource* dtsCFGInmateIDTemplates = nullptr;
    TKvMSTable* tblCfgLabelPrinters = nullptr;
    DataSource* dsCfgLabelPrinters = nullptr;
    TKvMSTable* tblCFGGOC = nullptr;
    DataSource* dtsCFGGOC = nullptr; // on dbCFG
    TKvMSSearchQuery* tblFSS_AFIS = nullptr;
    DataSource* dtsFSS_AFIS = nullptr; // on dbCFG
    TKvMSQuery* qryGetEmbassyInfo = nullptr;
    DataSource* dtsGetEmbassyInfo = nullptr; // :BookNo

    // ReportText of the custom report text row with that key (empty when none); errors
    // reach the caller.
    QString GetCustomReportText(const QString& UniqueKey);

protected:
    void Create();
    void SetSortOrders();
};
