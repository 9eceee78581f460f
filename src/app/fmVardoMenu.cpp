/*
 * Describes the main menu once, as a flat list of MainMenuRow values in menu order, and hands it
 * out through MainMenuRows. Each small helper fills the fields of one row kind and leaves every
 * other field at its MainMenuRow default. The modifiers (Hidden, Group, WritesOnlyOnChange,
 * ShownWhen, CaptionFrom) each return a changed copy, so they chain after a helper. Nesting is
 * expressed only by pairing: a Sub row opens a submenu and the next unmatched End row closes it.
 * The list is built on the first call and then kept for the life of the program.
 */
#include "app/fmVardoMenu.h"

#include "app/EditorRegistry.h"
#include "app/fmVardo.h"

namespace {

namespace S = SiteSettings;
namespace C = EditorCommand;
using R = MainMenuRow;

// Common base of every helper: it sets the kind, the object name and the caption. The caption is
// decoded as Latin-1, and the name is kept as the raw pointer, so it must point to storage that
// lasts as long as the table; every name here is a string literal.
R row(R::Kind kind, const char* name, const char* caption)
{
    R r;
    r.kind = kind;
    r.name = name;
    r.caption = QString::fromLatin1(caption);
    return r;
}

// The rows that follow, up to the matching End row, become this submenu's items.
R Sub(const char* name, const char* caption)
{
    return row(R::Submenu, name, caption);
}
// Has a null name and an empty caption; it carries nothing but the end of the innermost open
// submenu.
R End()
{
    return row(R::EndSubmenu, nullptr, "");
}
// The command constant is stored as the row's name, so it serves both as the item's object name
// and as the key the window passes on when the item runs.
R Editor(const char* command, const char* caption)
{
    return row(R::Editor, command, caption);
}
// Separators carry names ("N1" to "N4") so they can be looked up by objectName like any other
// item.
R Separator(const char* name)
{
    return row(R::Separator, name, "");
}

// The slot is a member pointer into the main window; the shortcut defaults to an empty key
// sequence. InmatePrograms1 passes nullptr and is also hidden.
R Command(const char* name, const char* caption, R::Slot slot, const QKeySequence& shortcut = {})
{
    R r = row(R::Command, name, caption);
    r.slot = slot;
    r.shortcut = shortcut;
    return r;
}

// Stores the address of the setting rather than a copy, so each SiteSetting must outlive the
// table. The value is chosen per row and does not follow the item's position: the three
// PrintReleaseSheet rows store 0 for Always, 2 for Ask and 1 for Never.
R Choice(const char* name, const char* caption, const SiteSetting& setting, int value)
{
    R r = row(R::Choice, name, caption);
    r.setting = &setting;
    r.value = value;
    return r;
}

// The On and Off items of a boolean setting.
R On(const char* name, const SiteSetting& setting)
{
    // A boolean setting is a pair of Choice rows: On stores 1 and Off stores 0, with the captions
    // "On" and "Off".
    return Choice(name, "On", setting, 1);
}
R Off(const char* name, const SiteSetting& setting)
{
    return Choice(name, "Off", setting, 0);
}

// The check items of one submenu share a group index (1 under Show On Arm Band, 10 under Show On
// ID Card). The setting pointer may be null; the MNI Number rows pass nullptr.
R Flag(const char* name, const char* caption, int groupIndex, const SiteSetting* setting)
{
    R r = row(R::Flag, name, caption);
    r.groupIndex = groupIndex;
    r.setting = setting;
    return r;
}

// The dialog caption and the prompt are fixed here for the integer dialog. Cutoff selects the
// variant that turns a number above the maximum into the maximum; only the Average Daily
// Population row sets it.
R NumberSetting(const char* name, const char* caption, const SiteSetting& setting, const char* dialogCaption,
                const char* prompt, bool cutoff)
{
    R r = row(R::NumberSetting, name, caption);
    r.setting = &setting;
    r.dialogCaption = QString::fromLatin1(dialogCaption);
    r.prompt = QString::fromLatin1(prompt);
    r.cutoff = cutoff;
    return r;
}

// Order in this list is the menu order, and each End closes the nearest Sub still open. For
// example, ApplicationOptions1 opens, Classification1 opens inside it, and
// BringInmateSkillsForward1 opens inside that; the first End closes BringInmateSkillsForward1, and
// the End after the Print Release Sheet choices closes Classification1.
QList<R> buildRows()
{
    using W = TfrmJBCFGMainMenu;
    // Only the charge-count pair (group 1) and the seal-case pair (group 253) get an explicit
    // group; all other Choice rows keep group 0. The seal-case and witness-signature pairs write
    // nothing when the checked item is clicked again. The Warn-for-OBTS submenu takes its caption
    // from FingerPrintLabel through "%1", and Signatures is shown only while CaptureSignatures is
    // true. Incident Types sits directly under Application Settings, after Incidents/Events
    // closes, and the Jail Scheduler Monitor submenu is built hidden together with its two
    // editors.
    return {
        Sub("File1", "&File"),
        Command("mmiExit", "E&xit", &W::mmiExitClick, QKeySequence(Qt::ALT | Qt::Key_X)),
        End(),

        Sub("ApplicationOptions1", "&Application Settings"),
        Sub("Classification1", "&Classification"),
        Editor(C::PrisonerClassification, "&Prisoner Classification Code"),
        Editor(C::SuicidalTestTemplates, "&Suicidal Test Templates"),
        Editor(C::WorkRelease, "&Work Release"),
        Editor(C::InmateSkills, "I&nmate Skills"),
        Editor(C::InmatePrograms, "&Inmate Programs"),
        Editor(C::InmateStatus, "Inmate Status"),
        Editor(C::IceCountryCodes, "ICE Country Codes"),
        Editor(C::CustodyEvaluationCodes, "C&ustody Evaluation Codes"),
        Editor(C::ClassificationInterview, "Classification Interview"),
        NumberSetting("SetReclassificationInterval1", "Set Reclassification Interval",
                      S::DaysUntilNextReclass, "Set Reclassification Interval",
                      "# of days for reclassification", false),
        Sub("BringInmateSkillsForward1", "Bring Inmate Skills Forward On Future Incarceration"),
        On("miBringSkillsForward_On", S::BringSkillsForward),
        Off("miBringSkillsForward_Off", S::BringSkillsForward),
        End(),
        Sub("mniWarnObts", "Warn for cases with no OBTS Number")
            .CaptionFrom(S::FingerPrintLabel, "Warn for cases without the %1 number"),
        On("mniWarnObts_On", S::VerifyObts),
        Off("mniWarnObts_Off", S::VerifyObts),
        End(),
        Sub("mniPrintReleaseSheet", "Print Release Sheet"),
        Choice("mniPrintReleaseSheet_Always", "Always", S::PrintReleaseSheet, 0),
        Choice("mniPrintReleaseSheet_Ask", "Ask", S::PrintReleaseSheet, 2),
        Choice("mniPrintReleaseSheet_Never", "Never", S::PrintReleaseSheet, 1),
        End(),
        End(),

        Sub("Property1", "&Property"),
        Editor(C::PropertyLocations, "&Locations/Containers"),
        End(),

        Sub("CasesChargesCourtJudge1", "Cases/Charges/Court/Judge"),
        Editor(C::ChargeStatusCodes, "Charge Status Codes"),
        Editor(C::CaseLevelCodes, "Case Level Codes"),
        Editor(C::CourtConfiguration, "C&ourt Configuration"),
        Editor(C::JudgeList, "&Judge List"),
        Editor(C::DispositionCodes, "Disposition Codes"),
        Sub("mniChargeCountsMandatory", "Set Charge Counts Mandatory"),
        On("mniChargeCountsMandatory_On", S::ChargeCountsMandatory).Group(1),
        Off("mniChargeCountsMandatory_Off", S::ChargeCountsMandatory).Group(1),
        End(),
        Sub("mniSealCases", "Seal Cases"),
        On("mniSealCases_On", S::SealCases).Group(253).WritesOnlyOnChange(),
        Off("mniSealCases_Off", S::SealCases).Group(253).WritesOnlyOnChange(),
        End(),
        End(),

        Sub("Transportation1", "Transportation"),
        Editor(C::MovementDestinations, "&Movement Destination / Location List"),
        Editor(C::VehicleConfiguration, "&Vehicle Configuration"),
        End(),

        Sub("IncidentsEvents1", "Incidents/Events"),
        Editor(C::InstitutionalCharges, "Institutional Charges"),
        End(),
        Editor(C::IncidentTypes, "Incident Types"),

        Sub("mnuFacility", "Facility"),
        Editor(C::Facility, "Facility/ Dorms/ Cells"),
        Editor(C::VisitationBooths, "Visitation Booths"),
        Sub("miScheduleVisitorOptions", "Schedule Visitor Options"),
        Choice("miScheduleVisitorOnceDaily", "Visitor Can Be Scheduled For Only One Visit Per Day",
               S::ScheduleMultipleVisits, 0),
        Choice("miScheduleVisitorMultiDiffInmates",
               "Visitor Can Be Scheduled For Multiple Visits Per Day For Different Inmates",
               S::ScheduleMultipleVisits, 1),
        Choice("miScheduleVisitorMultiAnyInmates",
               "Visitor Can Be Scheduled For Multiple Visits Per Day For Any Inmate",
               S::ScheduleMultipleVisits, 2),
        End(),
        Editor(C::WebServices, "Web Services"),
        End(),

        Sub("Medical1", "Medical"),
        Editor(C::MedServiceCodes, "Med Service Codes"),
        Editor(C::Medications, "Medications"),
        Editor(C::MedicalInteractions, "Medical Interactions"),
        Editor(C::MedicalLabs, "Medical Labs"),
        Editor(C::GlobalMedicalFee, "Global Medical Fee"),
        End(),

        Sub("CommissaryInterface1", "Commissary Interface"),
        Editor(C::CommissaryVendor, "Vendor"),
        End(),

        Sub("JailLog1", "Jail &Log"),
        Editor(C::JailLogCodes, "Jail &Log Codes"),
        Editor(C::JailLogOptions, "Jail Log Options"),
        Editor(C::WatchTypes, "Watch Types"),
        Editor(C::ConditionAttitude, "Condition and Attitude"),
        End(),

        Separator("N1").Disabled(),
        Sub("Reports1", "&Reports"),
        Editor(C::DocReport, "DOC report (Florida Only)"),
        Editor(C::ArmBandPrinting, "Arm Band Printing"),
        Editor(C::Billing, "&Billing"),
        Editor(C::FirstAppearanceCutoff, "First Appearance Cutoff Time"),
        Editor(C::FullDetailsReport, "Inmate Full Details Report Configuration"),
        Editor(C::IdCardTemplates, "&Inmate ID Card Templates"),
        Editor(C::ReportText, "Report Text Configuration"),
        Editor(C::Signatures, "Signatures").ShownWhen(S::CaptureSignatures),
        Sub("miShowOnArmBand", "Show On Arm Band"),
        Flag("miArmBandShowICENo", "Show ICE No.", 1, &S::ShowIceOnWristBand),
        Flag("miArmBandShowPhonePIN", "Show Phone PIN", 1, &S::ShowPinOnWristBand),
        Flag("miArmBandShowMNINumber", "Show MNI Number", 1, nullptr),
        End(),
        Sub("miShowOnIDCard", "Show On ID Card"),
        Flag("miIDCardShowICENo", "Show ICE No.", 10, &S::ShowIceOnIdCards),
        Flag("miIDCardShowPhonePIN", "Show Phone PIN", 10, &S::ShowPinOnIdCards),
        Flag("miIDCardShowMNINumber", "Show MNI Number", 10, nullptr),
        End(),
        Sub("miShowWitnessSignatures", "Show Witness Signature Lines"),
        On("miShowWitnessSignatures_On", S::ShowWitnessSignatures).WritesOnlyOnChange(),
        Off("miShowWitnessSignatures_Off", S::ShowWitnessSignatures).WritesOnlyOnChange(),
        End(),
        NumberSetting("mniAverageDailyPopulationReportSettings", "Average Daily Population Report Settings",
                      S::MinimumMinutesForAdp, "Minutes for ADP Report",
                      "Number of minutes an inmate must be checked in to be considered present for the "
                      "Average Daily Population report:",
                      true),
        End(),

        Command("miUserDefinedLabels", "User Defined Labels", &W::miUserDefinedLabelsClick),
        Separator("N2").Hidden(),

        Sub("Fingerprinting1", "Fingerprinting"),
        Editor(C::Afis, "AFIS"),
        Editor(C::VerificationScanners, "Inmate Verification Scanners"),
        End(),

        Sub("Sentencing1", "Sentencing"),
        Editor(C::CheckInOutReasons, "Check In/Out Reasons"),
        Editor(C::OptionalTimeIntervals, "Optional Check In/Out Time Interval Settings"),
        End(),

        Editor(C::Relationships, "Visit/JailBook Relationship"),
        Editor(C::IssuableProperty, "Inmate Issuable Property"),
        Separator("N3").Hidden(),
        // Hidden: present in the menu, never reachable.
        Command("InmatePrograms1", "Inmate Programs", nullptr).Hidden(),
        Editor(C::EducationLevel, "Education Level").Hidden(),
        Separator("N4").Hidden(),

        Sub("JailSchedulerMonitor1", "Jail Scheduler Monitor").Hidden(),
        Editor(C::SchedulerSubjects, "Subjects"),
        Editor(C::SchedulerLogging, "Logging Level"),
        End(),

        Sub("KeepFrom1", "Keep From"),
        Editor(C::KeepFromTypes, "Keep From Types"),
        Sub("miKeepFromCheckLevel", "Check When Assigning Cell At"),
        Choice("miKeepFromCellLevel", "Cell Level", S::KeepFromAtCellLevel, 1),
        Choice("miKeepFromDormLevel", "Dorm Level", S::KeepFromAtCellLevel, 0),
        End(),
        End(),

        Editor(C::SpecialRequirements, "Special Requirements"),
        Sub("miInmateJurisdictionMandatory", "Set Inmate Jurisdiction Mandatory"),
        On("miInmateJurisdictionMandatory_ON", S::InmateJurisdictionMandatory),
        Off("miInmateJurisdictionMandatory_OFF", S::InmateJurisdictionMandatory),
        End(),
        End(),

        Sub("Help2", "&Help"),
        Command("Help1", "&Help", &W::Help1Click, QKeySequence(Qt::Key_F1)),
        Editor(C::About, "&About  "),
        End(),
    };
}

} // namespace

// Returns the same list on every call, so pointers to its rows, such as those the window keeps per
// menu item, stay valid for the life of the program.
const QList<MainMenuRow>& MainMenuRows()
{
    // A function-local static is initialised only once, on the first call, and the language makes
    // that initialisation thread-safe; buildRows never runs again after it.
    static const QList<MainMenuRow> rows = buildRows();
    return rows;
}
