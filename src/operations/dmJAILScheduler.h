#pragma once
// The data module of the event subject window: its own connection to the jail database,
// the subject list (CFGSCHEDULETYPE by subject) and a query the window points at one
// subject to edit or delete it. The subject list takes no record locks; duplicate
// subjects are allowed.
//
//   TdtmJailScheduler module(nullptr, siteIniFile);   // empty: the usual search
//   module.qryCFGScheduleType->open();
#include "foundation/KvDataModule.h"

class DataSource;
class TKvConfigInfo;
class TKvMSQuery;
class TKvSQLDatabase;

class TdtmJailScheduler : public TKvDataModule
{
    Q_OBJECT
public:
    explicit TdtmJailScheduler(QObject* AOwner = nullptr, const QString& ASiteIniFile = QString());
    ~TdtmJailScheduler() override;

    TKvConfigInfo* KvConfigInfo = nullptr;
    TKvSQLDatabase* dbJail = nullptr;
    TKvMSQuery* qryCFGScheduleType = nullptr;
    DataSource* dtsqryCFGScheduleType = nullptr;
    TKvMSQuery* qryGenericCFG = nullptr;

    // The statements the window sets on qryGenericCFG (parameter SubjectKey).
    static inline const QString SelectSubjectSql =
        QStringLiteral("SELECT SUBJECT_TYPE, UNIQUEKEY FROM CFGSCHEDULETYPE WHERE UNIQUEKEY = :SubjectKey");
    static inline const QString DeleteSubjectSql =
        QStringLiteral("DELETE FROM CFGSCHEDULETYPE WHERE UNIQUEKEY = :SubjectKey");
};

extern TdtmJailScheduler* dtmJailScheduler;
