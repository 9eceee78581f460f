#pragma once
// Unit dmCustAssessPoints: the data module of the custody evaluation window, made when
// the window is made and freed with it. Its own connection to the jail database reads
// the answers of one question at a time; the window fills each new row's key itself (no
// insert rule) and deletes through the scratch query.
#include "foundation/KvDataModule.h"

class DataSource;
class TKvConfigInfo;
class TKvMSQuery;
class TKvSQLDatabase;

class TdtmCFGCustAssessPoints : public TKvDataModule
{
    Q_OBJECT
public:
    explicit TdtmCFGCustAssessPoints(QObject* AOwner = nullptr);
    ~TdtmCFGCustAssessPoints() override;

    // Components (objectName = member name).
    TKvConfigInfo* KvConfigInfo = nullptr;
    TKvSQLDatabase* dbJail = nullptr; // program id "JAIL"
    // QUESTION, ANSWER, POINTS, UNIQUEKEY of CfgCustAssessPoints where Question = :Question,
    // ordered by Points.
    TKvMSQuery* qryCFGCustAssessPoints = nullptr;
    DataSource* dtsqryCFGCustAssessPoints = nullptr;
    TKvMSQuery* qryGeneric = nullptr; // statements of the moment
    DataSource* dtsqryGeneric = nullptr;

    // Deletes the answer row whose key is sUniqueKey (through qryGeneric).
    void DeleteAnswer(const QString& sUniqueKey);
};

extern TdtmCFGCustAssessPoints* dtmCFGCustAssessPoints;
