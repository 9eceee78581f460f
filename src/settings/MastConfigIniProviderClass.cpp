#include "settings/MastConfigIniProviderClass.h"

#include "settings/dmSharedINI.h"

namespace {

const QString kGroup = QStringLiteral("MastConfig");

QString readText(const char* id)
{
    if (!dtmSharedINI) return QString();
    return dtmSharedINI->GetStringValue(kGroup, QString::fromLatin1(id), QString());
}

void writeText(const char* id, const QString& value)
{
    if (dtmSharedINI) dtmSharedINI->WriteStringValue(kGroup, QString::fromLatin1(id), value);
}

}  // namespace

QString MastConfigIniProvider::Group()
{
    return kGroup;
}

QString MastConfigIniProvider::GetCountyId()
{
    return readText("DOCReportCountyId");
}

void MastConfigIniProvider::SetCountyId(const QString& Value)
{
    writeText("DOCReportCountyId", Value);
}

QString MastConfigIniProvider::GetFacilityId()
{
    return readText("DOCReportFacilityId");
}

void MastConfigIniProvider::SetFacilityId(const QString& Value)
{
    writeText("DOCReportFacilityId", Value);
}
