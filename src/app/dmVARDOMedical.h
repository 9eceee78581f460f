#pragma once
// Medical settings in the configuration data module: medications, their interactions and
// the global fees (with the fee reader GetFees).
#include "app/dmVARDOPart.h"

#include <QStringList>

class DataSource;
class TKvMSTable;

class TVardoMedical : public TVardoPart<TVardoMedical>
{
public:
    TKvMSTable* tblCFGMedication = nullptr;
    DataSource* dsCFGMedication = nullptr;
    TKvMSTable* tblCFGMedInteract = nullptr;
    DataSource* dsCFGMedInteract = nullptr;
    TKvMSTable* tblCFGGlobalFees = nullptr;
    DataSource* dtsCFGGlobalFees = nullptr;

    // Column sFieldName of the first row of CFGGlobalFees; a name that is not one of its
    // columns is refused. 0 (after a warning) on error.
    double GetFees(const QString& sFieldName);
    // The columns of CFGGlobalFees that GetFees accepts.
    static const QStringList& GlobalFeeColumns();

protected:
    void Create();
    void SetSortOrders();
};
