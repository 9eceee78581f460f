#pragma once
// Unit BookingIniProviderClass: typed getters and setters of the booking settings (group
// "Booking" of the shared settings table), by their declarations in the settings
// catalogue. Class operations only; every getter returns its default and every setter does
// nothing while the shared settings module (dtmSharedINI) does not exist. The stored names
// are the family's, spelling included.
#include <QString>

// How the release sheet is printed; stored as 0, 1, 2.
enum TReleasePrint
{
    rpAlways = 0,
    rpNever = 1,
    rpAsk = 2
};

class BookingIniProvider
{
public:
    BookingIniProvider() = delete;

    static QString Group(); // "Booking"

    static bool GetChargeCountsAreMandatory();
    static void SetChargeCountsAreMandatory(bool Value);
    static bool GetBringSkillsForward();
    static void SetBringSkillsForward(bool Value);
    static bool GetJurisdictionIsRequired();
    static void SetJurisdicitonIsRequired(bool Value);
    static bool GetInmateStatusIsRequired();
    static void SetInmateStatusIsRequired(bool Value);
    static bool GetVerifyObts();
    static void SetVerifyObts(bool Value);
    static bool GetSexOffenderRegistration();
    static void SetSexOffenderRegistration(bool Value);
    // A stored number other than 0, 1 or 2 reads as rpAlways.
    static TReleasePrint GetReleasePrintOption();
    static void SetReleasePrintOption(TReleasePrint Value);
    static bool GetKeepFromDeleteCommentMandatory();
    static void SetKeepFromDeleteCommentMandatory(bool Value);
    static int GetMinimumForAdp(int ADefault);
    static void SetMinimumForAdp(int Value);
    static bool GetAllowVisitDefault(bool ADefault);
    static void SetAllowVisitDefault(bool Value);
    static bool GetCaseLevelMandatory(bool ADefault);
    static void SetCaseLevelMandatory(bool Value);
    static bool GetAllowSealCase();
    static void SetAllowSealCase(bool Value);
};
