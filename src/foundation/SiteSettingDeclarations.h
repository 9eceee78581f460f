/*
 * Each site setting is a constant SiteSetting, and the All array holds a pointer to each one, so
 * code can walk every setting without naming it. The strings are Latin-1 C literals. The accessors
 * turn them into QString on each call and report whether a default or a bound was declared, with
 * nullptr, INT_MIN and INT_MAX marking that none was. The declarations are inline constexpr, so
 * each one has a single address in the whole program, and a pointer taken from All compares equal
 * to the address of the named constant in any translation unit.
 */
#pragma once
// The declarations of the site-wide settings (rows of the table SharedINI, addressed by a
// group and a name) that this program reads or writes: each setting once, with its stored
// group and name, the encoding of its stored text, its default and what it means.
//
// The stored group, name and encoding are shared with the family's other programs and
// never change; names keep their spelling ("Foward", "Inerval", "Assesment", the blank in
// "Seal Cases").
//
// This header is plain data so that every layer can use it: the embedded server's demo
// site writes its settings by these declarations, and the settings layer reads and writes
// them through the shared settings module (settings/SettingsCatalogue.h). A new setting is
// one line below plus its entry in All.
#include <QString>
#include <climits>
#include <iterator>

// The encoding fixes both what is written and how strictly stored text is read back. A stored
// "TRUE" reads as true under TrueFalse but as false under OneZero, so two boolean settings can
// differ in this field alone.
enum class SettingEncoding
{
    TrueFalse, // "TRUE" / "FALSE"; read: "1"/"TRUE" true, "0"/"FALSE" false (any case), else the default
    OneZero,   // "1" / "0"; read: exactly "1" is true, anything else false
    Number,    // a whole number in decimal, "-" in front when negative
    Text,      // the text as it is
};

// The declarations fill this by aggregate initialisation in member order. Their arguments must
// therefore keep the order group, name, encoding, default, meaning, minimum, maximum, and bounds
// left off the end take the member initialisers.
struct SiteSetting
{
    // Group and name address the row exactly as spelled. Group() and Name() read them with
    // fromLatin1, so they must stay Latin-1 text.
    const char* group;
    const char* name;
    SettingEncoding encoding;
    // The stored text of the default that applies while no row exists; nullptr when each
    // caller gives its own.
    const char* defaultText;
    const char* meaning;
    // Numbers: the values a site may store (a value outside is refused where one is typed).
    int minimum = INT_MIN;
    // INT_MIN and INT_MAX mean no bound. DaysUntilNextReclass gives only a minimum of 1, so its
    // maximum stays INT_MAX and HasMaximum() returns false.
    int maximum = INT_MAX;

    QString Group() const { return QString::fromLatin1(group); }
    QString Name() const { return QString::fromLatin1(name); }
    bool HasDefault() const { return defaultText != nullptr; }
    // The null pointer and an empty literal differ here. DocReportCountyId declares "", so
    // HasDefault() is true and the text is empty. DefaultInmateAllowVisit declares nullptr, so
    // HasDefault() is false and a null QString comes back.
    QString DefaultText() const { return defaultText ? QString::fromLatin1(defaultText) : QString(); }
    // INT_MIN is the marker for no minimum, so a real minimum of INT_MIN cannot be declared.
    // PasswordMinLength passes INT_MIN itself to reach its maximum of 15, so HasMinimum() is false
    // and HasMaximum() is true.
    bool HasMinimum() const { return minimum != INT_MIN; }
    bool HasMaximum() const { return maximum != INT_MAX; }
};

namespace SiteSettings {

using E = SettingEncoding;

// ---- Booking ----------------------------------------------------------------------------------
inline constexpr SiteSetting ChargeCountsMandatory{"Booking", "ChargeCountsMandatory", E::TrueFalse, "TRUE",
                                                   "charge counts must be entered"};
// The C++ name and the stored name differ. Lookups in SharedINI go by the name field, not by the
// constant's name.
inline constexpr SiteSetting BringSkillsForward{
    "Booking", "BringInmateSkillsFowardOnFutureIncarceration", E::TrueFalse, "TRUE",
    "an inmate's skills are brought forward to a new incarceration"};
inline constexpr SiteSetting InmateJurisdictionMandatory{"Booking", "InmateJurisdictionMandatory",
                                                         E::TrueFalse, "TRUE",
                                                         "the inmate's jurisdiction must be entered"};
inline constexpr SiteSetting InmateStatusMandatory{"Booking", "InmateStatusMandatory", E::TrueFalse, "TRUE",
                                                   "the inmate's status must be entered"};
inline constexpr SiteSetting VerifyObts{"Booking", "VerifyOBTSPriorToRelease", E::TrueFalse, "TRUE",
                                        "warn at release for cases without an OBTS number"};
inline constexpr SiteSetting SexOffenderRegistration{"Booking", "SexualPredatorOrOffenderRegisterRequire",
                                                     E::TrueFalse, "TRUE",
                                                     "sexual predator or offender registration is required"};
// Stored as a number with no declared bounds. Of the three codes in its meaning, the default 0 is
// the one listed first.
inline constexpr SiteSetting PrintReleaseSheet{"Booking", "PrintReleaseSheet", E::Number, "0",
                                               "release sheet printing: 0 always, 2 ask, 1 never"};
inline constexpr SiteSetting KeepFromDeleteCommentMandatory{"Booking", "KeepFromDeletedCommentsMandatory",
                                                            E::TrueFalse, "TRUE",
                                                            "deleting a keep-from needs a comment"};
// The range 1..1440 spans one day in minutes, and the default of 720 is half of it.
inline constexpr SiteSetting MinimumMinutesForAdp{"Booking",
                                                  "MinimumMinutesToBeCountedForADPReport",
                                                  E::Number,
                                                  "720",
                                                  "minutes an inmate must be checked in to count for the "
                                                  "average daily population report",
                                                  1,
                                                  1440};
// No default text, so each reader of this setting supplies its own value while no row exists.
inline constexpr SiteSetting DefaultInmateAllowVisit{"Booking", "DefaultInmateAllowVisit", E::TrueFalse,
                                                     nullptr, "new inmates may have visits"};
inline constexpr SiteSetting CaseLevelMandatory{"Booking", "CaseLevelMandatory", E::TrueFalse, nullptr,
                                                "the case level must be entered"};
// The stored name contains a blank and must be matched with it.
inline constexpr SiteSetting SealCases{"Booking", "Seal Cases", E::TrueFalse, "FALSE", "cases may be sealed"};
inline constexpr SiteSetting KeepFromAtCellLevel{"Booking", "KeepFromAtCellLevel", E::TrueFalse, "TRUE",
                                                 "keep-froms are checked per cell (else per dorm) when "
                                                 "assigning a cell"};
// Only the minimum is passed, so the maximum falls back to INT_MAX.
inline constexpr SiteSetting DaysUntilNextReclass{
    "Booking", "DaysUntilNextReclass", E::Number, "30", "days until an inmate's reclassification", 1};
// OneZero: a value is true only when its stored text is exactly "1".
inline constexpr SiteSetting PropertyDescriptionMandatory{
    "Booking", "PropertyDescriptionMandatory", E::OneZero, "0", "a property item needs a description"};

// ---- JailBook ---------------------------------------------------------------------------------
inline constexpr SiteSetting ScheduleMultipleVisits{"JailBook", "ScheduleMultipleVisitsOptions", E::Number,
                                                    "1",
                                                    "visits a visitor may have per day: 0 one, 1 several for "
                                                    "different inmates, 2 several for any inmate"};
// This and the three wrist-band and ID-card settings after it share the group JailBook, each
// defaulting to "FALSE".
inline constexpr SiteSetting ShowIceOnWristBand{"JailBook", "ShowICENumberOnWristBand", E::TrueFalse, "FALSE",
                                                "the arm band shows the ICE number"};
inline constexpr SiteSetting ShowPinOnWristBand{"JailBook", "ShowPhonePinOnWristBand", E::TrueFalse, "FALSE",
                                                "the arm band shows the phone PIN"};
inline constexpr SiteSetting ShowIceOnIdCards{"JailBook", "ShowICENumberOnIDCards", E::TrueFalse, "FALSE",
                                              "the ID card shows the ICE number"};
inline constexpr SiteSetting ShowPinOnIdCards{"JailBook", "ShowPhonePinOnIDCards", E::TrueFalse, "FALSE",
                                              "the ID card shows the phone PIN"};

// ---- JailReports ------------------------------------------------------------------------------
inline constexpr SiteSetting ShowWitnessSignatures{"JailReports", "ShowWitnessSignatures", E::TrueFalse,
                                                   "TRUE", "reports print witness signature lines"};
// Declared under JailReports, not JailBook, so the group must match for the row to be found.
inline constexpr SiteSetting CaptureSignatures{"JailReports", "CaptureSignatures", E::TrueFalse, "FALSE",
                                               "signatures are captured for reports"};

// ---- UserStrings, MastConfig, JuvenileAges ----------------------------------------------------
inline constexpr SiteSetting FingerPrintLabel{"UserStrings", "FingerPrintLabel", E::Text, "OBTS",
                                              "the site's term for the OBTS number"};
// Text with an empty default. The text is stored as it is, with no conversion.
inline constexpr SiteSetting DocReportCountyId{"MastConfig", "DOCReportCountyId", E::Text, "",
                                               "county id of the DOC report"};
inline constexpr SiteSetting DocReportFacilityId{"MastConfig", "DOCReportFacilityId", E::Text, "",
                                                 "facility id of the DOC report"};
// The three juvenile ages share the group JuvenileAges and are told apart only by their names,
// "S", "V" and "General", all defaulting to 18 with no bounds.
inline constexpr SiteSetting JuvenileSuspectAge{"JuvenileAges", "S", E::Number, "18",
                                                "age below which a suspect is a juvenile"};
inline constexpr SiteSetting JuvenileVictimAge{"JuvenileAges", "V", E::Number, "18",
                                               "age below which a victim is a juvenile"};
inline constexpr SiteSetting JuvenileAge{"JuvenileAges", "General", E::Number, "18",
                                         "age below which a person is a juvenile"};

// ---- Security (the sign-in rules of the embedded server) ----------------------------------------
inline constexpr SiteSetting MaxFailedLogins{"Security", "MaxFailedLogins", E::Number, "5",
                                             "wrong passwords before an account locks (0 never locks)"};
// A Number with no declared range. Its meaning gives 0 the sense of no expiry.
inline constexpr SiteSetting PasswordMaxAgeDays{"Security", "PasswordMaxAgeDays", E::Number, "0",
                                                "days a password is valid (0 never expires)"};
// Passwords are at most 15 characters, so a longer minimum would lock every account.
inline constexpr SiteSetting PasswordMinLength{
    "Security", "PasswordMinLength", E::Number, "8", "the shortest password accepted", INT_MIN, 15};
// TrueFalse, so a stored "1" or "true" in any case reads as true.
inline constexpr SiteSetting PasswordLetterAndDigit{"Security", "PasswordLetterAndDigit", E::TrueFalse,
                                                    "TRUE", "a password needs a letter and a digit"};

// ---- settings of the operations windows -------------------------------------------------------
inline constexpr SiteSetting WatchBeforeExpireMinutes{
    "JailLog",
    "WatchBeforeExpireMinutes",
    E::Number,
    "1",
    "minutes before a watch check is due that the alert sounds",
    1,
    30};
// Jail log options: the log codes of the automatic watch entries (a CFGLOG row's UNIQUEKEY)
// and the alert sound (a bare wave file name).
inline constexpr SiteSetting WatchReleaseCompleteLogCodeKey{
    "JailBook", "WatchReleaseCompleteLogCodeKey", E::Text, "",
    "log code of the automatic entry for watches still active at release"};
// The watch log-code keys are stored under JailBook, while the watch sound settings are under
// JailLog, though they sit together here.
inline constexpr SiteSetting WatchSuspendLogCodeKey{"JailBook", "WatchSuspendLogCodeKey", E::Text, "",
                                                    "log code of the entry when a watch is suspended"};
inline constexpr SiteSetting WatchUnsuspendLogCodeKey{"JailBook", "WatchUnsuspendLogCodeKey", E::Text, "",
                                                      "log code of the entry when a watch is unsuspended"};
// The sound settings default to "TRUE" under the TrueFalse encoding.
inline constexpr SiteSetting UseWatchExpiredSound{"JailLog", "UseWatchExpiredSound", E::TrueFalse, "TRUE",
                                                  "an alert sounds when a watch check interval expires"};
// Its lead time is the separate WatchBeforeExpireMinutes setting, bounded 1..30.
inline constexpr SiteSetting UseWatchBeforeExpireSound{
    "JailLog", "UseWatchBeforeExpireSound", E::TrueFalse, "TRUE",
    "an alert sounds before a watch check interval expires"};
// An empty default: no file name is stored until a site sets one.
inline constexpr SiteSetting WatchExpireWarningSound{"JailLog", "WatchExpireWarningSound", E::Text, "",
                                                     "wave file name of the watch alert"};
// When inmate data is synchronised with the commissary vendors (always at booking).
inline constexpr SiteSetting SynchInterfaceDataWhenInmateReleased{
    "Commissary", "SynchInterfaceDataWhenInmateReleased", E::OneZero, "0",
    "commissary data is synchronised when an inmate is released"};
// The two commissary switches use OneZero, so only a stored "1" turns them on.
inline constexpr SiteSetting SynchInterfaceDataWhenInmateCheckOut{
    "Commissary", "SynchInterfaceDataWhenInmateCheckOut", E::OneZero, "0",
    "commissary data is synchronised at an inmate's check-out"};
// The bounds 0..2 match the three codes named in its meaning, so 3 falls outside the declared
// range.
inline constexpr SiteSetting SynchInterfaceInmateCheckOutWhenX{
    "Commissary",
    "SynchInterfaceInmateCheckOutWhenX",
    E::Number,
    "2",
    "check-outs that synchronise: 0 cell kept, 1 cell not kept, 2 both",
    0,
    2};
// The scheduler monitor's log.
inline constexpr SiteSetting MaxRecordsInJailScheduleLog{"JailScheduler",
                                                         "MaxRecordsInJailScheduleLog",
                                                         E::Number,
                                                         "200",
                                                         "records kept in the scheduler monitor's log",
                                                         0,
                                                         1000};
// Bounded 0..100, with a default of 15.
inline constexpr SiteSetting SchedulerLoggingLevel{
    "JailScheduler", "LoggingLevel", E::Number, "15", "how much the scheduler monitor logs", 0, 100};
// Fingerprint verification scanners.
inline constexpr SiteSetting CaptureFingerPrints{"JailBook", "CaptureFingerPrints", E::OneZero, "0",
                                                 "inmates' fingerprints are captured for verification"};
// Only a minimum of 1, so no upper bound is declared.
inline constexpr SiteSetting CaptureFingerPrintsMinToCapture{
    "JailBook", "CaptureFingerPrintsMinToCapture", E::Number, "10", "fewest prints a capture takes", 1};
// The range 0..100 matches a percentage, with 70 as the default.
inline constexpr SiteSetting CaptureFingerPrintsMinPercentage{
    "JailBook",
    "CaptureFingerPrintsMinPercentage",
    E::Number,
    "70",
    "lowest match percentage a verification accepts",
    0,
    100};
// The stored name keeps the spelling "Inerval". In milliseconds, the default is 2.5 seconds and
// the maximum is 100 seconds, and 0 falls inside the range.
inline constexpr SiteSetting SchedulerRefreshInterval{
    "JailScheduler",
    "SchedulerRefreshInerval",
    E::Number,
    "2500",
    "the scheduler monitor's polling interval in milliseconds",
    0,
    100000};
// This switch and the minutes below sit in the group Sentencing. The minutes are bounded 1..1440,
// one day.
inline constexpr SiteSetting UseOptionalTimeInterval{
    "Sentencing", "UseOptionalTimeIntervalToDefineDays", E::TrueFalse, "FALSE",
    "sentencing days are defined by the optional check in/out time interval"};
// The default of "1" lies at the lower bound of its range.
inline constexpr SiteSetting OptionalTimeIntervalMinutes{"Sentencing",
                                                         "OptionalTimeIntervalCalculationMinutes",
                                                         E::Number,
                                                         "1",
                                                         "minutes of the optional check in/out time interval",
                                                         1,
                                                         1440};
// Custody thresholds: whole numbers of points, typed in number boxes on their window.
inline constexpr SiteSetting HighCustodyScore{"CustodyAssesment", "HighCustodyScore", E::Number, "0",
                                              "high custody score (items A-E) for MAXIMUM custody"};
// The custody thresholds all default to "0" and declare no bounds. How they relate to each other
// is left to the code that reads them.
inline constexpr SiteSetting TotalCustodyScoreMax{"CustodyAssesment", "TotalCustodyScoreMax", E::Number, "0",
                                                  "total custody score (items A-J) for MAXIMUM custody"};
// Med1 and Med2 are separate rows, the lowest and highest MEDIUM totals.
inline constexpr SiteSetting HighCustodyScoreMed1{"CustodyAssesment", "HighCustodyScoreMed1", E::Number, "0",
                                                  "lowest total custody score for MEDIUM custody"};
inline constexpr SiteSetting HighCustodyScoreMed2{"CustodyAssesment", "HighCustodyScoreMed2", E::Number, "0",
                                                  "highest total custody score for MEDIUM custody"};
// The group is stored as "CustodyAssesment", spelled as shown.
inline constexpr SiteSetting HighCustodyScoreMin1{"CustodyAssesment", "HighCustodyScoreMin1", E::Number, "0",
                                                  "highest total custody score for MINIMUM custody"};

// Every declaration, in the order listings show them.
inline constexpr const SiteSetting* All[] = {
    &ChargeCountsMandatory,
    &BringSkillsForward,
    &InmateJurisdictionMandatory,
    &InmateStatusMandatory,
    &VerifyObts,
    &SexOffenderRegistration,
    &PrintReleaseSheet,
    &KeepFromDeleteCommentMandatory,
    &MinimumMinutesForAdp,
    &DefaultInmateAllowVisit,
    &CaseLevelMandatory,
    &SealCases,
    &KeepFromAtCellLevel,
    &DaysUntilNextReclass,
    &PropertyDescriptionMandatory,
    &ScheduleMultipleVisits,
    &ShowIceOnWristBand,
    &ShowPinOnWristBand,
    &ShowIceOnIdCards,
    &ShowPinOnIdCards,
    &ShowWitnessSignatures,
    &CaptureSignatures,
    &FingerPrintLabel,
    &DocReportCountyId,
    &DocReportFacilityId,
    &JuvenileSuspectAge,
    &JuvenileVictimAge,
    &JuvenileAge,
    &MaxFailedLogins,
    &PasswordMaxAgeDays,
    &PasswordMinLength,
    &PasswordLetterAndDigit,
    &WatchBeforeExpireMinutes,
    &WatchReleaseCompleteLogCodeKey,
    &WatchSuspendLogCodeKey,
    &WatchUnsuspendLogCodeKey,
    &UseWatchExpiredSound,
    &UseWatchBeforeExpireSound,
    &WatchExpireWarningSound,
    &SynchInterfaceDataWhenInmateReleased,
    &SynchInterfaceDataWhenInmateCheckOut,
    &SynchInterfaceInmateCheckOutWhenX,
    &SchedulerRefreshInterval,
    &MaxRecordsInJailScheduleLog,
    &SchedulerLoggingLevel,
    &CaptureFingerPrints,
    &CaptureFingerPrintsMinToCapture,
    &CaptureFingerPrintsMinPercentage,
    &UseOptionalTimeInterval,
    &OptionalTimeIntervalMinutes,
    &HighCustodyScore,
    &TotalCustodyScoreMax,
    &HighCustodyScoreMed1,
    &HighCustodyScoreMed2,
    &HighCustodyScoreMin1,
};
// Taken from the array, so Count follows any change to All. With the entries above it is 55.
// Listings follow All's order, not declaration order: SchedulerRefreshInterval comes before
// MaxRecordsInJailScheduleLog there, though it is declared after it.
inline constexpr int Count = int(std::size(All));

} // namespace SiteSettings
