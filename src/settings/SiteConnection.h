#pragma once
// The database connection of a data module or window for one program id of the site.
#include <QString>

class QObject;
class TKvConfigInfo;
class TKvCustomConfigInfo;
class TKvSQLDatabase;

// A connection owned by owner, named name, reading the connection registry through
// configInfo for programId. The registry is read again on every connect, so a registry
// that cannot be read now is no error here: it shows where the connection is first used.
TKvSQLDatabase* NewSiteConnection(QObject* owner, const QString& name, TKvCustomConfigInfo* configInfo,
                                  const QString& programId);

// A data module's registry component "KvConfigInfo", owned by owner: over the site file the
// search finds, or over siteIniFile when one is given (tests, and a module opened on a
// site other than this station's).
TKvConfigInfo* NewSiteConfigInfo(QObject* owner, const QString& siteIniFile = QString());
