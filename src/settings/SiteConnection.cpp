#include "settings/SiteConnection.h"

#include "foundation/KvSQLDatabase.h"
#include "platform/KvExceptions.h"

TKvSQLDatabase* NewSiteConnection(QObject* owner, const QString& name, TKvCustomConfigInfo* configInfo,
                                  const QString& programId)
{
    auto* db = new TKvSQLDatabase(owner);
    db->setObjectName(name);
    db->setKvConfigInfo(configInfo);
    try {
        db->setProgramName(programId);
    } catch (const EKvException&) {
        // read again when the connection opens
    }
    return db;
}
