/*
 * Static pass-through accessors for two master-configuration text values, read with ReadText and
 * written with WriteText; Group reports the group of the DocReportCountyId declaration.
 */
#include "settings/MastConfigIniProviderClass.h"

#include "settings/SettingsCatalogue.h"

namespace S = SiteSettings;
using namespace SettingsCatalogue;

QString MastConfigIniProvider::Group()
{
    return S::DocReportCountyId.Group();
}

QString MastConfigIniProvider::GetCountyId()
{
    return ReadText(S::DocReportCountyId);
}
void MastConfigIniProvider::SetCountyId(const QString& Value)
{
    WriteText(S::DocReportCountyId, Value);
}

QString MastConfigIniProvider::GetFacilityId()
{
    return ReadText(S::DocReportFacilityId);
}
void MastConfigIniProvider::SetFacilityId(const QString& Value)
{
    WriteText(S::DocReportFacilityId, Value);
}
