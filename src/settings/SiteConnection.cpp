/*
 * Factories for a site database connection and for the registry component it reads. Each object is
 * constructed with owner and given an object name before it is returned.
 */
#include "settings/SiteConnection.h"

#include "foundation/KvConfigInfo.h"
#include "foundation/KvSQLDatabase.h"
#include "platform/KvExceptions.h"

TKvSQLDatabase* NewSiteConnection(QObject* owner, const QString& name, TKvCustomConfigInfo* configInfo,
                                  const QString& programId)
{
    auto* db = new TKvSQLDatabase(owner);
    db->setObjectName(name);
    db->setKvConfigInfo(configInfo);
    try {
        // Only EKvException is caught here, so creation still returns the connection object;
        // exceptions of any other type propagate to the caller.
        db->setProgramName(programId);
    } catch (const EKvException&) {
        // read again when the connection opens
    }
    return db;
}

TKvConfigInfo* NewSiteConfigInfo(QObject* owner, const QString& siteIniFile)
{
    TKvConfigInfo* info = nullptr;
    if (siteIniFile.isEmpty()) {
        info = new TKvConfigInfo(owner);
    } else {
        // With a site file given, the component is built with TKorvelIni::LoadLater and told to
        // override the searched file name with siteIniFile.
        info = new TKvConfigInfo(owner, TKorvelIni::LoadLater);
        info->setOverrideIniFileName(true);
        info->setKorvelIni(siteIniFile);
    }
    info->setObjectName(QStringLiteral("KvConfigInfo"));
    return info;
}
