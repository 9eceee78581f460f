/*
 * Static typed accessors for the booking settings. Each getter or setter passes a SiteSettings
 * declaration to the catalogue's ReadBoolean, ReadInteger, WriteBoolean or WriteInteger. The class
 * keeps no state of its own, so every value lives in whatever shared settings module the catalogue
 * resolves at the moment of the call. Getters without a parameter fall back on the declaration's
 * default. Those that take ADefault hand it on as the caller's default instead, and it replaces
 * the declared one.
 */
#include "settings/BookingIniProviderClass.h"

#include "settings/SettingsCatalogue.h"

namespace S = SiteSettings;
using namespace SettingsCatalogue;

QString BookingIniProvider::Group()
{
    // The group is taken from the ChargeCountsMandatory declaration alone; the other declarations
    // used by this class are not consulted.
    return S::ChargeCountsMandatory.Group();
}

bool BookingIniProvider::GetChargeCountsAreMandatory()
{
    return ReadBoolean(S::ChargeCountsMandatory);
}
void BookingIniProvider::SetChargeCountsAreMandatory(bool Value)
{
    WriteBoolean(S::ChargeCountsMandatory, Value);
}

bool BookingIniProvider::GetBringSkillsForward()
{
    return ReadBoolean(S::BringSkillsForward);
}
void BookingIniProvider::SetBringSkillsForward(bool Value)
{
    WriteBoolean(S::BringSkillsForward, Value);
}

bool BookingIniProvider::GetJurisdictionIsRequired()
{
    return ReadBoolean(S::InmateJurisdictionMandatory);
}
void BookingIniProvider::SetJurisdicitonIsRequired(bool Value)
{
    WriteBoolean(S::InmateJurisdictionMandatory, Value);
}

bool BookingIniProvider::GetInmateStatusIsRequired()
{
    return ReadBoolean(S::InmateStatusMandatory);
}
void BookingIniProvider::SetInmateStatusIsRequired(bool Value)
{
    WriteBoolean(S::InmateStatusMandatory, Value);
}

bool BookingIniProvider::GetVerifyObts()
{
    return ReadBoolean(S::VerifyObts);
}
void BookingIniProvider::SetVerifyObts(bool Value)
{
    WriteBoolean(S::VerifyObts, Value);
}

bool BookingIniProvider::GetSexOffenderRegistration()
{
    return ReadBoolean(S::SexOffenderRegistration);
}
void BookingIniProvider::SetSexOffenderRegistration(bool Value)
{
    WriteBoolean(S::SexOffenderRegistration, Value);
}

TReleasePrint BookingIniProvider::GetReleasePrintOption()
{
    // Only the three known options; anything else would be an undefined enumeration value.
    switch (ReadInteger(S::PrintReleaseSheet)) {
    // The stored integer is matched against the enumerator values, so stored 1 gives rpNever and
    // stored 2 gives rpAsk.
    case rpNever:
        return rpNever;
    case rpAsk:
        return rpAsk;
    // Default covers rpAlways (0) and every out-of-range number alike, e.g. -1 or 7 both read as
    // rpAlways, so no enumeration value outside the three can leave this method.
    default:
        return rpAlways;
    }
}

void BookingIniProvider::SetReleasePrintOption(TReleasePrint Value)
{
    // The enumerator's integer is stored, the same numbers GetReleasePrintOption switches on, so a
    // written option reads back unchanged.
    WriteInteger(S::PrintReleaseSheet, int(Value));
}

bool BookingIniProvider::GetKeepFromDeleteCommentMandatory()
{
    return ReadBoolean(S::KeepFromDeleteCommentMandatory);
}
void BookingIniProvider::SetKeepFromDeleteCommentMandatory(bool Value)
{
    WriteBoolean(S::KeepFromDeleteCommentMandatory, Value);
}

int BookingIniProvider::GetMinimumForAdp(int ADefault)
{
    // ADefault takes the place of the declared default, both for an absent row and when there is
    // no settings module at all.
    return ReadInteger(S::MinimumMinutesForAdp, ADefault);
}
void BookingIniProvider::SetMinimumForAdp(int Value)
{
    WriteInteger(S::MinimumMinutesForAdp, Value);
}

bool BookingIniProvider::GetAllowVisitDefault(bool ADefault)
{
    // The caller's ADefault is used instead of the declaration's, both when the row is absent and
    // when no module exists.
    return ReadBoolean(S::DefaultInmateAllowVisit, ADefault);
}
void BookingIniProvider::SetAllowVisitDefault(bool Value)
{
    WriteBoolean(S::DefaultInmateAllowVisit, Value);
}

bool BookingIniProvider::GetCaseLevelMandatory(bool ADefault)
{
    return ReadBoolean(S::CaseLevelMandatory, ADefault);
}
void BookingIniProvider::SetCaseLevelMandatory(bool Value)
{
    WriteBoolean(S::CaseLevelMandatory, Value);
}

bool BookingIniProvider::GetAllowSealCase()
{
    return ReadBoolean(S::SealCases);
}
void BookingIniProvider::SetAllowSealCase(bool Value)
{
    WriteBoolean(S::SealCases, Value);
}
