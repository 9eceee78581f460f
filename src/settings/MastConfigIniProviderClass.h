#pragma once
// Unit MastConfigIniProviderClass: the master-configuration settings of the shared
// settings table (group "MastConfig"): text values, default empty. While the shared
// settings module (dtmSharedINI) does not exist, getters return empty and setters do
// nothing.
#include <QString>

class MastConfigIniProvider
{
public:
    MastConfigIniProvider() = delete;

    static QString Group(); // "MastConfig"

    static QString GetCountyId();
    static void SetCountyId(const QString& Value);
    static QString GetFacilityId();
    static void SetFacilityId(const QString& Value);
};
