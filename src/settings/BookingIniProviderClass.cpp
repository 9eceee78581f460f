#include "settings/BookingIniProviderClass.h"

#include "settings/dmSharedINI.h"

namespace {

const QString kGroup = QStringLiteral("Booking");

bool readBool(const char* id, bool defaultValue)
{
    if (!dtmSharedINI) return defaultValue;
    return dtmSharedINI->GetBooleanValue(kGroup, QString::fromLatin1(id), defaultValue);
}

void writeBool(const char* id, bool value)
{
    if (dtmSharedINI) dtmSharedINI->WriteBooleanValue(kGroup, QString::fromLatin1(id), value);
}

}  // namespace

QString BookingIniProvider::Group()
{
    return kGroup;
}

bool BookingIniProvider::GetChargeCountsAreMandatory()
{
    return readBool("ChargeCountsMandatory", true);
}

void BookingIniProvider::SetChargeCountsAreMandatory(bool Value)
{
    writeBool("ChargeCountsMandatory", Value);
}

bool BookingIniProvider::GetBringSkillsForward()
{
    return readBool("BringInmateSkillsFowardOnFutureIncarceration", true);
}

void BookingIniProvider::SetBringSkillsForward(bool Value)
{
    writeBool("BringInmateSkillsFowardOnFutureIncarceration", Value);
}

bool BookingIniProvider::GetJurisdictionIsRequired()
{
    return readBool("InmateJurisdictionMandatory", true);
}

void BookingIniProvider::SetJurisdicitonIsRequired(bool Value)
{
    writeBool("InmateJurisdictionMandatory", Value);
}

bool BookingIniProvider::GetInmateStatusIsRequired()
{
    return readBool("InmateStatusMandatory", true);
}

void BookingIniProvider::SetInmateStatusIsRequired(bool Value)
{
    writeBool("InmateStatusMandatory", Value);
}

bool BookingIniProvider::GetVerifyObts()
{
    return readBool("VerifyOBTSPriorToRelease", true);
}

void BookingIniProvider::SetVerifyObts(bool Value)
{
    writeBool("VerifyOBTSPriorToRelease", Value);
}

bool BookingIniProvider::GetSexOffenderRegistration()
{
    return readBool("SexualPredatorOrOffenderRegisterRequire", true);
}

void BookingIniProvider::SetSexOffenderRegistration(bool Value)
{
    writeBool("SexualPredatorOrOffenderRegisterRequire", Value);
}

TReleasePrint BookingIniProvider::GetReleasePrintOption()
{
    if (!dtmSharedINI) return rpAlways;
    const int stored = dtmSharedINI->GetIntegerValue(kGroup, QStringLiteral("PrintReleaseSheet"), int(rpAlways));
    // Only the three known options; anything else would be an undefined enumeration value.
    switch (stored) {
    case rpNever: return rpNever;
    case rpAsk: return rpAsk;
    default: return rpAlways;
    }
}

void BookingIniProvider::SetReleasePrintOption(TReleasePrint Value)
{
    // Stored through the integer-valued boolean writer: "0", "1" or "2".
    if (dtmSharedINI) dtmSharedINI->WriteBooleanValue(kGroup, QStringLiteral("PrintReleaseSheet"), int(Value));
}

bool BookingIniProvider::GetKeepFromDeleteCommentMandatory()
{
    return readBool("KeepFromDeletedCommentsMandatory", true);
}

void BookingIniProvider::SetKeepFromDeleteCommentMandatory(bool Value)
{
    writeBool("KeepFromDeletedCommentsMandatory", Value);
}

int BookingIniProvider::GetMinimumForAdp(int ADefault)
{
    if (!dtmSharedINI) return ADefault;
    return dtmSharedINI->GetIntegerValue(kGroup, QStringLiteral("MinimumMinutesToBeCountedForADPReport"), ADefault);
}

void BookingIniProvider::SetMinimumForAdp(int Value)
{
    if (dtmSharedINI) dtmSharedINI->WriteIntegerValue(kGroup, QStringLiteral("MinimumMinutesToBeCountedForADPReport"), Value);
}

bool BookingIniProvider::GetAllowVisitDefault(bool ADefault)
{
    return readBool("DefaultInmateAllowVisit", ADefault);
}

void BookingIniProvider::SetAllowVisitDefault(bool Value)
{
    writeBool("DefaultInmateAllowVisit", Value);
}

bool BookingIniProvider::GetCaseLevelMandatory(bool ADefault)
{
    return readBool("CaseLevelMandatory", ADefault);
}

void BookingIniProvider::SetCaseLevelMandatory(bool Value)
{
    writeBool("CaseLevelMandatory", Value);
}

bool BookingIniProvider::GetAllowSealCase()
{
    return readBool("Seal Cases", false);
}

void BookingIniProvider::SetAllowSealCase(bool Value)
{
    writeBool("Seal Cases", Value);
}
