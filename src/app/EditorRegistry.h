#pragma once
// Registry of the windows the main menu opens.
//
// The main window cannot know the editor classes (they live in a higher
// layer), so every editor registers itself here under the objectName of the
// menu item that opens it. The main window enables a menu command only when
// a window is registered for it; a command without one stays present and
// disabled in its place.
//
// Registering (from the editors layer, once at start-up, before the main
// window is created):
//
//   EditorRegistry::instance().registerEditor(EditorCommand::Facility,
//       [](const EditorContext& modules, QWidget* owner) -> QWidget* {
//           return new TfrmCFGFACILITY(modules, owner);
//       });
//
// (the code lists register through their descriptions: RegisterCodeTableEditors).
//
// The data modules: the registry's maker gives it the modules its windows work
// on (the main window, as it is created: setModules), and the registry passes
// them to every factory and runner (EditorContext). A window takes its modules
// from there and keeps them; it never reads a module's global.
//
// The factory creates the window (owner is nullptr: the application owns it,
// it is a top-level window); the registry shows it modally and deletes it
// when the modal loop ends, also when an exception leaves the loop.
// Windows that need their own way of being shown register a runner instead,
// which does everything itself.

#include "app/EditorContext.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <map>

class QWidget;

// objectNames of the menu items that open windows.
namespace EditorCommand {
// Classification
inline constexpr char PrisonerClassification[] = "mmiPrisonerClassification"; // TfrmCFGCLASS
inline constexpr char SuicidalTestTemplates[] = "SuicidalTest1";              // TfrmCFGSuicTestOptions
inline constexpr char WorkRelease[] = "WorkRelease1";                         // TfrmCFGWorkRelease
inline constexpr char InmateSkills[] = "miInmateSkills";                      // TfrmInmateSkills
inline constexpr char InmatePrograms[] = "TrustyStatus1";                     // TfrmCFGTRUSTYSTATUS
inline constexpr char InmateStatus[] = "InmateStatusOptions1"; // TfrmDetail + inmate status frame
inline constexpr char IceCountryCodes[] = "INSCountryCodes1";  // TfrmINSCountryCodes
inline constexpr char CustodyEvaluationCodes[] = "CustodyEvaluationCodes1";   // TfrmCFGCustAssessPoints
inline constexpr char ClassificationInterview[] = "ClassificationInterview1"; // TfrmCfgClassInterview
// Property
inline constexpr char PropertyLocations[] = "mmiCFGPROPL"; // TfrmCFGPROPL
// Cases/Charges/Court/Judge
inline constexpr char ChargeStatusCodes[] = "ChargeCodes1";           // TfrmCfgChargeStatus
inline constexpr char CaseLevelCodes[] = "CaseCodes1";                // TfrmCFGCASESTATUS
inline constexpr char CourtConfiguration[] = "mmiCourtConfiguration"; // TfrmCourt
inline constexpr char JudgeList[] = "mmiCFGJUDGE";                    // TfrmCFGJUDGE
inline constexpr char DispositionCodes[] = "DispositionCodes1";       // TfrmDetail + disposition frame
// Transportation
inline constexpr char MovementDestinations[] = "mmiCFGMOVE";              // TfrmCFGMOVE
inline constexpr char VehicleConfiguration[] = "mmiVehicleConfiguration"; // TfrmVehicle
// Incidents/Events
inline constexpr char InstitutionalCharges[] = "InstitutionalCharges1"; // TfrmCFGINCHARGES
inline constexpr char IncidentTypes[] = "IncidentTypes1";               // TfrmCFGIncidentTypes
// Facility
inline constexpr char Facility[] = "Facility1";                  // TfrmCFGFACILITY
inline constexpr char VisitationBooths[] = "miVisitationBooths"; // TfrmCfgVisitationBooths
inline constexpr char WebServices[] = "mnuWebServices";          // TfrmWebServices
// Medical
inline constexpr char MedServiceCodes[] = "MediServiceCodes1";        // TfrmCFGMEDSVC
inline constexpr char Medications[] = "Medications1";                 // TfrmCFGMedication
inline constexpr char MedicalInteractions[] = "MedicalInteractions1"; // TfrmMedicationInteractionsList
inline constexpr char MedicalLabs[] = "MedicalLabs1";                 // TfrmCFGMedLab
inline constexpr char GlobalMedicalFee[] = "mmGlobalMedicalFee";      // TfrmCFGGlobalMedicalFee
// Commissary Interface
inline constexpr char CommissaryVendor[] = "Vendor1"; // TfrmCFGCommissaryInterface
// Jail Log
inline constexpr char JailLogCodes[] = "JailLogCodes1";               // TfrmCFGLOGCODE
inline constexpr char JailLogOptions[] = "miJailLogOptions";          // TfrmCfgJailLog
inline constexpr char WatchTypes[] = "miWatchTypes";                  // TfrmCFGWatchType
inline constexpr char ConditionAttitude[] = "miConditionandAttitude"; // TfrmCFGConditionAttitude
// Reports
inline constexpr char DocReport[] = "mniDocReport";           // EditDocReportSettings
inline constexpr char ArmBandPrinting[] = "ArmBandPrinting1"; // TfrmCfgRBLabelConfiguration
inline constexpr char Billing[] = "Billing1";                 // ShowAgencyBilling
inline constexpr char FirstAppearanceCutoff[] =
    "miFirstAppearanceCutoffTime"; // TfrmCfgFirstAppearanceCutoffTime
inline constexpr char FullDetailsReport[] =
    "miInmateFullDetailsReportConfiguration";                     // TfrmFullDetailsReportOptions
inline constexpr char IdCardTemplates[] = "InmateIDCards1";       // TfrmInmateIDTemplates
inline constexpr char ReportText[] = "miReportTextConfiguration"; // TfrmCFGCustomReportText
inline constexpr char Signatures[] = "miSignatures";              // signature report configuration
// Fingerprinting
inline constexpr char Afis[] = "miAFIS";                                 // TfrmCFGFINGERPRINT
inline constexpr char VerificationScanners[] = "miVerificationScanners"; // TfrmCfgFingerScanners
// Sentencing
inline constexpr char CheckInOutReasons[] = "CheckInCheckOut1"; // TfrmCFGCheckInOutReasons
inline constexpr char OptionalTimeIntervals[] =
    "OptionalTimeIntervalSettings1"; // TfrmCfgOptionalTimeIntervalOptions
// Top level of the settings menu
inline constexpr char Relationships[] = "Visit1";                      // TfrmCFGRelationship
inline constexpr char IssuableProperty[] = "miInmateIssuableProperty"; // TfrmCFGIssueProp
inline constexpr char EducationLevel[] = "EducationLevel1";            // TfrmCFGEducationLevel (hidden item)
inline constexpr char SchedulerSubjects[] = "Subjects";                // TfrmEventSubject (hidden submenu)
inline constexpr char SchedulerLogging[] = "LoggingLevel1";           // TfrmSchedulerLogging (hidden submenu)
inline constexpr char KeepFromTypes[] = "KeepFromTypes1";             // TfrmCFGKeepFromTypes
inline constexpr char SpecialRequirements[] = "SpecialRequirements1"; // TfrmCFGSpecialRequirements
// Help
inline constexpr char About[] = "mmtAbout"; // TfrmAbout
} // namespace EditorCommand

class EditorRegistry
{
public:
    // Creates the window over the given modules with the given owner
    // (nullptr = the application).
    using Factory = std::function<QWidget*(const EditorContext& modules, QWidget* owner)>;
    // Opens and closes the window itself (for windows with their own
    // creation operation or extra arguments).
    using Runner = std::function<void(const EditorContext& modules, QWidget* owner)>;

    explicit EditorRegistry(const EditorContext& modules = {}) : m_modules(modules) {}

    // The registry of the program (its modules are the main window's).
    static EditorRegistry& instance();

    // The data modules passed to the windows the registry opens from now on.
    void setModules(const EditorContext& modules) { m_modules = modules; }
    const EditorContext& modules() const { return m_modules; }

    // A later registration for the same command replaces the earlier one.
    void registerEditor(const QString& command, Factory factory);
    void registerRunner(const QString& command, Runner runner);
    void unregister(const QString& command);
    void clear();

    bool contains(const QString& command) const;
    QStringList commands() const;

    // Runs the command: creates the window, shows it modally (QDialog::exec
    // for dialogs, an application-modal loop for other widgets) and deletes
    // it afterwards. Returns false when nothing is registered for the command.
    bool run(const QString& command, QWidget* owner = nullptr) const;

    // Shows an already created window modally and deletes it when the modal
    // loop ends (or an exception leaves it). Public for windows that are
    // created by other means and follow the same rule.
    static void showModalAndFree(QWidget* window);

private:
    struct Entry
    {
        Factory factory;
        Runner runner;
    };
    std::map<QString, Entry> m_entries;
    EditorContext m_modules;
};
