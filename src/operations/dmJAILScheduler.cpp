/*
 * Builds the scheduler data module from the given site file: its own jail connection, the subject
 * list query with its data source, and a second query that starts with no SQL. Neither query takes
 * record locks, and both post to CFGSCHEDULETYPE. The destructor closes the module's data sets.
 */
#include "operations/dmJAILScheduler.h"

#include "foundation/KvConfigInfo.h"
#include "foundation/KvMSAccess.h"
#include "foundation/KvSQLDatabase.h"
#include "settings/SiteConnection.h"

// Starts null; the constructor shown here does not assign it.
TdtmJailScheduler* dtmJailScheduler = nullptr;

TdtmJailScheduler::TdtmJailScheduler(QObject* AOwner, const QString& ASiteIniFile) : TKvDataModule(AOwner)
{
    setObjectName(QStringLiteral("dtmJailScheduler"));
    KvConfigInfo = NewSiteConfigInfo(this, ASiteIniFile);
    dbJail = AddConnection(
        NewSiteConnection(this, QStringLiteral("dbJail"), KvConfigInfo, QStringLiteral("JAIL")));

    qryCFGScheduleType =
        NewQuery(QStringLiteral("qryCFGScheduleType"), dbJail,
                 QStringLiteral("SELECT SUBJECT_TYPE, UNIQUEKEY FROM CFGSCHEDULETYPE ORDER BY "
                                "SUBJECT_TYPE"),
                 QStringLiteral("dtsqryCFGScheduleType"));
    dtsqryCFGScheduleType = DataSourceOf(qryCFGScheduleType);
    qryCFGScheduleType->setRecordLocksMake(false);
    qryCFGScheduleType->setUpdateTableName(QStringLiteral("CFGSCHEDULETYPE"));
    // It has no statement yet, so it cannot be opened until one is set on it.
    qryGenericCFG = NewQuery(QStringLiteral("qryGenericCFG"), dbJail, QString());
    qryGenericCFG->setRecordLocksMake(false);
    qryGenericCFG->setUpdateTableName(QStringLiteral("CFGSCHEDULETYPE"));
}

TdtmJailScheduler::~TdtmJailScheduler()
{
    CloseDataSets();
}
