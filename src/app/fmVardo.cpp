#include "app/fmVardo.h"

#include "app/EditorRegistry.h"
#include "app/IntegerInputBox.h"
#include "app/dmVARDO.h"
#include "foundation/KvConfigInfo.h"
#include "foundation/KvMSAccess.h"
#include "platform/DataSet.h"
#include "platform/DataSource.h"
#include "platform/DbControls.h"
#include "platform/MessageService.h"
#include "session/SessionCheck.h"
#include "session/Vardo.h"
#include "session/dmAccess.h"
#include "session/fmSplash.h"
#include "settings/dmMastCfg.h"
#include "settings/dmSharedINI.h"
#include "settings/fmSharedINIConfig.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QShowEvent>
#include <QUrl>

TfrmJBCFGMainMenu* frmJBCFGMainMenu = nullptr;

namespace {

// Stored names of the settings switched from the menu.
const QString kBooking = QStringLiteral("Booking");
const QString kJailBook = QStringLiteral("JailBook");
const QString kJailReports = QStringLiteral("JailReports");

// The item property holding the menu group of the arm band and ID card items.
constexpr char kGroupIndex[] = "GroupIndex";
// Set while a click is checking an item that was not checked before.
constexpr char kCheckingNow[] = "_checkingNow";

bool ReadBoolean(const QString& group, const QString& name, bool defaultValue)
{
    return dtmSharedINI ? dtmSharedINI->GetBooleanValue(group, name, defaultValue) : defaultValue;
}

int ReadInteger(const QString& group, const QString& name, int defaultValue)
{
    return dtmSharedINI ? dtmSharedINI->GetIntegerValue(group, name, defaultValue) : defaultValue;
}

void WriteBoolean(const QString& group, const QString& name, bool value)
{
    if (dtmSharedINI) dtmSharedINI->WriteBooleanValue(group, name, value);
}

void WriteInteger(const QString& group, const QString& name, int value)
{
    if (dtmSharedINI) dtmSharedINI->WriteIntegerValue(group, name, value);
}

// The handler of a radio item that stands for one stored value of a setting: every click,
// also on the checked item, writes that value.
std::function<void(QAction*, bool)> StoresInteger(const QString& group, const QString& name, int value)
{
    return [group, name, value](QAction*, bool) { WriteInteger(group, name, value); };
}

std::function<void(QAction*, bool)> StoresBoolean(const QString& group, const QString& name, bool value)
{
    return [group, name, value](QAction*, bool) { WriteBoolean(group, name, value); };
}

// Restores the normal cursor when a write under the hour-glass ends, also by an exception.
struct WaitCursor
{
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

QString TfrmJBCFGMainMenu::Caption() { return QStringLiteral("Jail Configuration"); }
QString TfrmJBCFGMainMenu::LoginDialogCaption() { return QStringLiteral("Jail Configuration Module"); }
QString TfrmJBCFGMainMenu::NoRightsMessage()
{
    return QStringLiteral("You do not have rights to access this module. Contact your System Administrator.");
}
QString TfrmJBCFGMainMenu::CloseQuestion() { return QStringLiteral("Do you want to close VarDO?"); }
QString TfrmJBCFGMainMenu::SettingsCaption() { return QStringLiteral("&Application Settings"); }
QString TfrmJBCFGMainMenu::SettingsCaptionFA() { return QStringLiteral("Application Settings"); }
QString TfrmJBCFGMainMenu::SettingsCaptionLA()
{
    return QStringLiteral("You do not have rights To Configure the Jail System");
}

TfrmJBCFGMainMenu::TfrmJBCFGMainMenu(QWidget* parent) : TOrvMainThemeForm(parent)
{
    setObjectName(QStringLiteral("frmJBCFGMainMenu"));
    setWindowTitle(Caption());
    resize(FormWidth, FormHeight);

    FTerminateHandler = [] {
        // Like the application's Terminate: the loop ends once the current event is done,
        // also when it has not started yet.
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    };

    imgLogo = new DbImage(this);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setAlignment(Qt::AlignCenter);
    imgLogo->setDbReadOnly(true);
    setCentralWidget(imgLogo);

    BuildMenu();
    UpdateEditorCommands();
    AfterConstruction();
}

TfrmJBCFGMainMenu::~TfrmJBCFGMainMenu()
{
    if (frmJBCFGMainMenu == this) frmJBCFGMainMenu = nullptr;
}

void TfrmJBCFGMainMenu::DoCreate()
{
    resize(FormWidth, FormHeight);
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        move(available.center() - QPoint(FormWidth / 2, FormHeight / 2));
    }
    if (dtmMastCfg) {
        imgLogo->setDataSource(dtmMastCfg->dtsCFGLOGO);
        imgLogo->setDataField(QStringLiteral("AGENCYLOGO"));
        if (dtmMastCfg->tblCFGLOGO && !dtmMastCfg->tblCFGLOGO->active()) dtmMastCfg->tblCFGLOGO->open();
    }
}

// ---- menu construction ---------------------------------------------------------------------

QMenu* TfrmJBCFGMainMenu::AddSubmenu(QMenu* parent, const char* name, const QString& caption)
{
    QMenu* menu = parent ? parent->addMenu(caption) : mnuVARDO->addMenu(caption);
    menu->setObjectName(QString::fromLatin1(name));
    menu->menuAction()->setObjectName(QString::fromLatin1(name));
    FMenus.insert(menu->objectName(), menu);
    return menu;
}

QAction* TfrmJBCFGMainMenu::AddItem(QMenu* parent, const char* name, const QString& caption,
                                    const QKeySequence& shortcut)
{
    QAction* item = parent->addAction(caption);
    item->setObjectName(QString::fromLatin1(name));
    if (!shortcut.isEmpty()) item->setShortcut(shortcut);
    FItems.insert(item->objectName(), item);
    return item;
}

QAction* TfrmJBCFGMainMenu::AddEditor(QMenu* parent, const char* name, const QString& caption)
{
    QAction* item = AddItem(parent, name, caption);
    const QString command = item->objectName();
    FEditorCommands << command;
    connect(item, &QAction::triggered, this, [this, command] { RunEditorCommand(command); });
    return item;
}

QAction* TfrmJBCFGMainMenu::AddSeparator(QMenu* parent, const char* name, bool visible, bool enabled)
{
    QAction* separator = parent->addSeparator();
    separator->setObjectName(QString::fromLatin1(name));
    separator->setVisible(visible);
    separator->setEnabled(enabled);
    FItems.insert(separator->objectName(), separator);
    return separator;
}

QAction* TfrmJBCFGMainMenu::AddRadio(QMenu* parent, QActionGroup* group, const char* name, const QString& caption,
                                     std::function<void(QAction*, bool)> handler)
{
    QAction* item = AddItem(parent, name, caption);
    item->setCheckable(true);
    group->addAction(item);
    // A click on an unchecked item checks it (toggled, then triggered); a click on the
    // checked item of an exclusive group only triggers.
    connect(item, &QAction::toggled, this, [item](bool on) { item->setProperty(kCheckingNow, on); });
    connect(item, &QAction::triggered, this, [item, handler] {
        const bool wasChecked = !item->property(kCheckingNow).toBool();
        item->setProperty(kCheckingNow, false);
        handler(item, wasChecked);
    });
    return item;
}

QAction* TfrmJBCFGMainMenu::AddIdReportItem(QMenu* parent, const char* name, const QString& caption,
                                            int groupIndex)
{
    QAction* item = AddItem(parent, name, caption);
    item->setCheckable(true);
    item->setProperty(kGroupIndex, groupIndex);
    connect(item, &QAction::triggered, this, [this, item] { SetIdReportMenuItems(item); });
    return item;
}

void TfrmJBCFGMainMenu::BuildMenu()
{
    mnuVARDO = menuBar();
    mnuVARDO->setObjectName(QStringLiteral("mnuVARDO"));

    // File
    File1 = AddSubmenu(nullptr, "File1", QStringLiteral("&File"));
    QAction* exit = AddItem(File1, "mmiExit", QStringLiteral("E&xit"), QKeySequence(Qt::ALT | Qt::Key_X));
    connect(exit, &QAction::triggered, this, &TfrmJBCFGMainMenu::mmiExitClick);

    // Application Settings
    ApplicationOptions1 = AddSubmenu(nullptr, "ApplicationOptions1", SettingsCaption());
    QMenu* settings = ApplicationOptions1;
    QActionGroup* group = nullptr;
    auto newGroup = [this] {
        auto* g = new QActionGroup(this);
        g->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
        return g;
    };

    // -- Classification
    QMenu* m = AddSubmenu(settings, "Classification1", QStringLiteral("&Classification"));
    AddEditor(m, EditorCommand::PrisonerClassification, QStringLiteral("&Prisoner Classification Code"));
    AddEditor(m, EditorCommand::SuicidalTestTemplates, QStringLiteral("&Suicidal Test Templates"));
    AddEditor(m, EditorCommand::WorkRelease, QStringLiteral("&Work Release"));
    AddEditor(m, EditorCommand::InmateSkills, QStringLiteral("I&nmate Skills"));
    AddEditor(m, EditorCommand::InmatePrograms, QStringLiteral("&Inmate Programs"));
    AddEditor(m, EditorCommand::InmateStatus, QStringLiteral("Inmate Status"));
    AddEditor(m, EditorCommand::IceCountryCodes, QStringLiteral("ICE Country Codes"));
    AddEditor(m, EditorCommand::CustodyEvaluationCodes, QStringLiteral("C&ustody Evaluation Codes"));
    AddEditor(m, EditorCommand::ClassificationInterview, QStringLiteral("Classification Interview"));
    connect(AddItem(m, "SetReclassificationInterval1", QStringLiteral("Set Reclassification Interval")),
            &QAction::triggered, this, &TfrmJBCFGMainMenu::SetReclassificationInterval1Click);

    QMenu* sub = AddSubmenu(m, "BringInmateSkillsForward1",
                            QStringLiteral("Bring Inmate Skills Forward On Future Incarceration"));
    group = newGroup();
    auto skills = [this](QAction* item, bool) {
        CheckOnOffItem(item, QStringLiteral("BringInmateSkillsFowardOnFutureIncarceration"), "miBringSkillsForward_On");
    };
    AddRadio(sub, group, "miBringSkillsForward_On", QStringLiteral("On"), skills);
    AddRadio(sub, group, "miBringSkillsForward_Off", QStringLiteral("Off"), skills);

    sub = AddSubmenu(m, "mniWarnObts", QStringLiteral("Warn for cases with no OBTS Number"));
    group = newGroup();
    auto obts = [this](QAction* item, bool) {
        CheckOnOffItem(item, QStringLiteral("VerifyOBTSPriorToRelease"), "mniWarnObts_On");
    };
    AddRadio(sub, group, "mniWarnObts_On", QStringLiteral("On"), obts);
    AddRadio(sub, group, "mniWarnObts_Off", QStringLiteral("Off"), obts);

    sub = AddSubmenu(m, "mniPrintReleaseSheet", QStringLiteral("Print Release Sheet"));
    group = newGroup();
    const QString releaseSheet = QStringLiteral("PrintReleaseSheet");
    AddRadio(sub, group, "mniPrintReleaseSheet_Always", QStringLiteral("Always"),
             StoresInteger(kBooking, releaseSheet, 0));
    AddRadio(sub, group, "mniPrintReleaseSheet_Ask", QStringLiteral("Ask"),
             StoresInteger(kBooking, releaseSheet, 2));
    AddRadio(sub, group, "mniPrintReleaseSheet_Never", QStringLiteral("Never"),
             StoresInteger(kBooking, releaseSheet, 1));

    // -- Property
    m = AddSubmenu(settings, "Property1", QStringLiteral("&Property"));
    AddEditor(m, EditorCommand::PropertyLocations, QStringLiteral("&Locations/Containers"));

    // -- Cases/Charges/Court/Judge
    m = AddSubmenu(settings, "CasesChargesCourtJudge1", QStringLiteral("Cases/Charges/Court/Judge"));
    AddEditor(m, EditorCommand::ChargeStatusCodes, QStringLiteral("Charge Status Codes"));
    AddEditor(m, EditorCommand::CaseLevelCodes, QStringLiteral("Case Level Codes"));
    AddEditor(m, EditorCommand::CourtConfiguration, QStringLiteral("C&ourt Configuration"));
    AddEditor(m, EditorCommand::JudgeList, QStringLiteral("&Judge List"));
    AddEditor(m, EditorCommand::DispositionCodes, QStringLiteral("Disposition Codes"));

    sub = AddSubmenu(m, "mniChargeCountsMandatory", QStringLiteral("Set Charge Counts Mandatory"));
    group = newGroup();
    auto counts = [this](QAction* item, bool) {
        CheckOnOffItem(item, QStringLiteral("ChargeCountsMandatory"), "mniChargeCountsMandatory_On");
    };
    AddRadio(sub, group, "mniChargeCountsMandatory_On", QStringLiteral("On"), counts)->setProperty(kGroupIndex, 1);
    AddRadio(sub, group, "mniChargeCountsMandatory_Off", QStringLiteral("Off"), counts)->setProperty(kGroupIndex, 1);

    sub = AddSubmenu(m, "mniSealCases", QStringLiteral("Seal Cases"));
    group = newGroup();
    auto seal = [this](QAction* item, bool wasChecked) { SwitchAllowSealCasesSetting(item, wasChecked); };
    AddRadio(sub, group, "mniSealCases_On", QStringLiteral("On"), seal)->setProperty(kGroupIndex, 253);
    AddRadio(sub, group, "mniSealCases_Off", QStringLiteral("Off"), seal)->setProperty(kGroupIndex, 253);

    // -- Transportation
    m = AddSubmenu(settings, "Transportation1", QStringLiteral("Transportation"));
    AddEditor(m, EditorCommand::MovementDestinations, QStringLiteral("&Movement Destination / Location List"));
    AddEditor(m, EditorCommand::VehicleConfiguration, QStringLiteral("&Vehicle Configuration"));

    // -- Incidents/Events
    m = AddSubmenu(settings, "IncidentsEvents1", QStringLiteral("Incidents/Events"));
    AddEditor(m, EditorCommand::InstitutionalCharges, QStringLiteral("Institutional Charges"));
    AddEditor(settings, EditorCommand::IncidentTypes, QStringLiteral("Incident Types"));

    // -- Facility
    m = AddSubmenu(settings, "mnuFacility", QStringLiteral("Facility"));
    AddEditor(m, EditorCommand::Facility, QStringLiteral("Facility/ Dorms/ Cells"));
    AddEditor(m, EditorCommand::VisitationBooths, QStringLiteral("Visitation Booths"));
    sub = AddSubmenu(m, "miScheduleVisitorOptions", QStringLiteral("Schedule Visitor Options"));
    group = newGroup();
    const QString visits = QStringLiteral("ScheduleMultipleVisitsOptions");
    AddRadio(sub, group, "miScheduleVisitorOnceDaily",
             QStringLiteral("Visitor Can Be Scheduled For Only One Visit Per Day"),
             StoresInteger(kJailBook, visits, 0));
    AddRadio(sub, group, "miScheduleVisitorMultiDiffInmates",
             QStringLiteral("Visitor Can Be Scheduled For Multiple Visits Per Day For Different Inmates"),
             StoresInteger(kJailBook, visits, 1));
    AddRadio(sub, group, "miScheduleVisitorMultiAnyInmates",
             QStringLiteral("Visitor Can Be Scheduled For Multiple Visits Per Day For Any Inmate"),
             StoresInteger(kJailBook, visits, 2));
    AddEditor(m, EditorCommand::WebServices, QStringLiteral("Web Services"));

    // -- Medical
    m = AddSubmenu(settings, "Medical1", QStringLiteral("Medical"));
    AddEditor(m, EditorCommand::MedServiceCodes, QStringLiteral("Med Service Codes"));
    AddEditor(m, EditorCommand::Medications, QStringLiteral("Medications"));
    AddEditor(m, EditorCommand::MedicalInteractions, QStringLiteral("Medical Interactions"));
    AddEditor(m, EditorCommand::MedicalLabs, QStringLiteral("Medical Labs"));
    AddEditor(m, EditorCommand::GlobalMedicalFee, QStringLiteral("Global Medical Fee"));

    // -- Commissary Interface
    m = AddSubmenu(settings, "CommissaryInterface1", QStringLiteral("Commissary Interface"));
    AddEditor(m, EditorCommand::CommissaryVendor, QStringLiteral("Vendor"));

    // -- Jail Log
    m = AddSubmenu(settings, "JailLog1", QStringLiteral("Jail &Log"));
    AddEditor(m, EditorCommand::JailLogCodes, QStringLiteral("Jail &Log Codes"));
    AddEditor(m, EditorCommand::JailLogOptions, QStringLiteral("Jail Log Options"));
    AddEditor(m, EditorCommand::WatchTypes, QStringLiteral("Watch Types"));
    AddEditor(m, EditorCommand::ConditionAttitude, QStringLiteral("Condition and Attitude"));

    // -- Reports (after a disabled separator)
    AddSeparator(settings, "N1", true, false);
    m = AddSubmenu(settings, "Reports1", QStringLiteral("&Reports"));
    AddEditor(m, EditorCommand::DocReport, QStringLiteral("DOC report (Florida Only)"));
    AddEditor(m, EditorCommand::ArmBandPrinting, QStringLiteral("Arm Band Printing"));
    AddEditor(m, EditorCommand::Billing, QStringLiteral("&Billing"));
    AddEditor(m, EditorCommand::FirstAppearanceCutoff, QStringLiteral("First Appearance Cutoff Time"));
    AddEditor(m, EditorCommand::FullDetailsReport, QStringLiteral("Inmate Full Details Report Configuration"));
    AddEditor(m, EditorCommand::IdCardTemplates, QStringLiteral("&Inmate ID Card Templates"));
    AddEditor(m, EditorCommand::ReportText, QStringLiteral("Report Text Configuration"));
    AddEditor(m, EditorCommand::Signatures, QStringLiteral("Signatures"));

    sub = AddSubmenu(m, "miShowOnArmBand", QStringLiteral("Show On Arm Band"));
    AddIdReportItem(sub, "miArmBandShowICENo", QStringLiteral("Show ICE No."), 1);
    AddIdReportItem(sub, "miArmBandShowPhonePIN", QStringLiteral("Show Phone PIN"), 1);
    AddIdReportItem(sub, "miArmBandShowMNINumber", QStringLiteral("Show MNI Number"), 1);
    sub = AddSubmenu(m, "miShowOnIDCard", QStringLiteral("Show On ID Card"));
    AddIdReportItem(sub, "miIDCardShowICENo", QStringLiteral("Show ICE No."), 10);
    AddIdReportItem(sub, "miIDCardShowPhonePIN", QStringLiteral("Show Phone PIN"), 10);
    AddIdReportItem(sub, "miIDCardShowMNINumber", QStringLiteral("Show MNI Number"), 10);

    sub = AddSubmenu(m, "miShowWitnessSignatures", QStringLiteral("Show Witness Signature Lines"));
    group = newGroup();
    auto witness = [](QAction* item, bool wasChecked) {
        if (wasChecked) return;
        WriteBoolean(kJailReports, QStringLiteral("ShowWitnessSignatures"),
                     item->objectName() == QLatin1String("miShowWitnessSignatures_On"));
    };
    AddRadio(sub, group, "miShowWitnessSignatures_On", QStringLiteral("On"), witness);
    AddRadio(sub, group, "miShowWitnessSignatures_Off", QStringLiteral("Off"), witness);

    connect(AddItem(m, "mniAverageDailyPopulationReportSettings",
                    QStringLiteral("Average Daily Population Report Settings")),
            &QAction::triggered, this, &TfrmJBCFGMainMenu::mniAverageDailyPopulationReportSettingsClick);

    // -- User Defined Labels
    connect(AddItem(settings, "miUserDefinedLabels", QStringLiteral("User Defined Labels")), &QAction::triggered,
            this, &TfrmJBCFGMainMenu::miUserDefinedLabelsClick);
    AddSeparator(settings, "N2", false);

    // -- Fingerprinting
    m = AddSubmenu(settings, "Fingerprinting1", QStringLiteral("Fingerprinting"));
    AddEditor(m, EditorCommand::Afis, QStringLiteral("AFIS"));
    AddEditor(m, EditorCommand::VerificationScanners, QStringLiteral("Inmate Verification Scanners"));

    // -- Sentencing
    m = AddSubmenu(settings, "Sentencing1", QStringLiteral("Sentencing"));
    AddEditor(m, EditorCommand::CheckInOutReasons, QStringLiteral("Check In/Out Reasons"));
    AddEditor(m, EditorCommand::OptionalTimeIntervals, QStringLiteral("Optional Check In/Out Time Interval Settings"));

    AddEditor(settings, EditorCommand::Relationships, QStringLiteral("Visit/JailBook Relationship"));
    AddEditor(settings, EditorCommand::IssuableProperty, QStringLiteral("Inmate Issuable Property"));
    AddSeparator(settings, "N3", false);
    // Hidden: present in the menu, never reachable.
    AddItem(settings, "InmatePrograms1", QStringLiteral("Inmate Programs"))->setVisible(false);
    AddEditor(settings, EditorCommand::EducationLevel, QStringLiteral("Education Level"))->setVisible(false);
    AddSeparator(settings, "N4", false);

    // -- Jail Scheduler Monitor (hidden)
    m = AddSubmenu(settings, "JailSchedulerMonitor1", QStringLiteral("Jail Scheduler Monitor"));
    m->menuAction()->setVisible(false);
    AddEditor(m, EditorCommand::SchedulerSubjects, QStringLiteral("Subjects"));
    AddEditor(m, EditorCommand::SchedulerLogging, QStringLiteral("Logging Level"));

    // -- Keep From
    m = AddSubmenu(settings, "KeepFrom1", QStringLiteral("Keep From"));
    AddEditor(m, EditorCommand::KeepFromTypes, QStringLiteral("Keep From Types"));
    sub = AddSubmenu(m, "miKeepFromCheckLevel", QStringLiteral("Check When Assigning Cell At"));
    group = newGroup();
    const QString cellLevel = QStringLiteral("KeepFromAtCellLevel");
    AddRadio(sub, group, "miKeepFromCellLevel", QStringLiteral("Cell Level"), StoresBoolean(kBooking, cellLevel, true));
    AddRadio(sub, group, "miKeepFromDormLevel", QStringLiteral("Dorm Level"), StoresBoolean(kBooking, cellLevel, false));

    AddEditor(settings, EditorCommand::SpecialRequirements, QStringLiteral("Special Requirements"));
    sub = AddSubmenu(settings, "miInmateJurisdictionMandatory", QStringLiteral("Set Inmate Jurisdiction Mandatory"));
    group = newGroup();
    const QString jurisdiction = QStringLiteral("InmateJurisdictionMandatory");
    AddRadio(sub, group, "miInmateJurisdictionMandatory_ON", QStringLiteral("On"),
             StoresBoolean(kBooking, jurisdiction, true));
    AddRadio(sub, group, "miInmateJurisdictionMandatory_OFF", QStringLiteral("Off"),
             StoresBoolean(kBooking, jurisdiction, false));

    // Help
    Help2 = AddSubmenu(nullptr, "Help2", QStringLiteral("&Help"));
    connect(AddItem(Help2, "Help1", QStringLiteral("&Help"), QKeySequence(Qt::Key_F1)), &QAction::triggered, this,
            &TfrmJBCFGMainMenu::Help1Click);
    AddEditor(Help2, EditorCommand::About, QStringLiteral("&About  "));
}

void TfrmJBCFGMainMenu::UpdateEditorCommands()
{
    const EditorRegistry& registry = EditorRegistry::instance();
    for (const QString& command : std::as_const(FEditorCommands)) {
        QAction* item = FItems.value(command);
        bool enabled = registry.contains(command);
        if (command == QLatin1String(EditorCommand::Signatures)) enabled = enabled && item->isVisible();
        item->setEnabled(enabled);
    }
}

// ---- start ------------------------------------------------------------------------------------

void TfrmJBCFGMainMenu::showEvent(QShowEvent* event)
{
    TOrvMainThemeForm::showEvent(event);
    if (!FStarted && !event->spontaneous()) FormShow();
}

void TfrmJBCFGMainMenu::FormShow()
{
    if (FStarted) return;
    FStarted = true;
    FreeSplash();
    QApplication::restoreOverrideCursor();

    if (!SignIn()) return;

    const QString level = dtmVARDO ? dtmVARDO->xsAccessLevel.trimmed() : QString();
    if (level.isEmpty() || level == QLatin1String("XX")) {
        RefuseAndTerminate();
        return;
    }
    ReadMenuSettings();
    ApplyAccessLevel(level);
}

bool TfrmJBCFGMainMenu::SignIn()
{
    if (!dtmVARDO || !dtmAccess) {
        Terminate();
        return false;
    }
    const auto accessLevelOf = [](const QString& loginName) {
        return dtmAccess->GetAccessLevel(loginName, QStringLiteral("JAIL"), QStringLiteral("VARDO"),
                                         QStringLiteral("RUN"));
    };

    if (FArguments.isEmpty()) {
        dtmVARDO->xsUserName = AccessLogin(LoginDialogCaption(), true);
        if (dtmVARDO->xsUserName.trimmed().isEmpty()) {
            Terminate();
            return false;
        }
        dtmVARDO->xsAccessLevel = accessLevelOf(dtmVARDO->xsUserName);
        return true;
    }

    // Started by another program of the family for its signed-in user. The name alone
    // proves nothing, so the user is taken only with that program's open login session,
    // whose key comes in the environment.
    const QString loginName = FArguments.value(0).trimmed();
    const QString claimedLevel = FArguments.value(1).trimmed();
    dtmVARDO->xsUserName = loginName;
    if (loginName.isEmpty()) {
        Terminate();
        return false;
    }
    if (FArguments.size() > 2) {
        // A key on the command line has been on show to every user of the station.
        dtmAccess->Logout();
        dtmAccess->RecordRefusedCommandLineLogin(loginName);
        MessageService::instance().error(SessionCheck::KeyOnCommandLineMessage());
        Terminate();
        return false;
    }
    if (!dtmAccess->CommandLineLogin(loginName, FSessionKey.trimmed())) {
        RefuseAndTerminate();
        return false;
    }
    dtmVARDO->xsAccessLevel = accessLevelOf(loginName);
    if (claimedLevel != dtmVARDO->xsAccessLevel) {
        RefuseAndTerminate();
        return false;
    }
    return true;
}

void TfrmJBCFGMainMenu::Terminate()
{
    FTerminated = true;
    if (FTerminateHandler) FTerminateHandler();
}

void TfrmJBCFGMainMenu::RefuseAndTerminate()
{
    MessageService::instance().error(NoRightsMessage());
    Terminate();
}

void TfrmJBCFGMainMenu::ReadMenuSettings()
{
    auto setPair = [this](const char* on, const char* off, bool value) {
        Item(QString::fromLatin1(value ? on : off))->setChecked(true);
    };

    QAction* signatures = Item(QString::fromLatin1(EditorCommand::Signatures));
    const bool captureSignatures = ReadBoolean(kJailReports, QStringLiteral("CaptureSignatures"), false);
    signatures->setVisible(captureSignatures);
    signatures->setEnabled(captureSignatures && EditorRegistry::instance().contains(signatures->objectName()));

    setPair("miInmateJurisdictionMandatory_ON", "miInmateJurisdictionMandatory_OFF",
            ReadBoolean(kBooking, QStringLiteral("InmateJurisdictionMandatory"), true));
    setPair("miKeepFromCellLevel", "miKeepFromDormLevel",
            ReadBoolean(kBooking, QStringLiteral("KeepFromAtCellLevel"), true));
    setPair("miShowWitnessSignatures_On", "miShowWitnessSignatures_Off",
            ReadBoolean(kJailReports, QStringLiteral("ShowWitnessSignatures"), true));

    auto setIdItems = [this](const char* ice, const char* pin, const char* mni, const QString& iceName,
                             const QString& pinName) {
        const bool showIce = ReadBoolean(kJailBook, iceName, false);
        const bool showPin = ReadBoolean(kJailBook, pinName, false);
        Item(QString::fromLatin1(ice))->setChecked(showIce);
        Item(QString::fromLatin1(pin))->setChecked(showPin);
        Item(QString::fromLatin1(mni))->setChecked(!showIce && !showPin);
    };
    setIdItems("miArmBandShowICENo", "miArmBandShowPhonePIN", "miArmBandShowMNINumber",
               QStringLiteral("ShowICENumberOnWristBand"), QStringLiteral("ShowPhonePinOnWristBand"));
    setIdItems("miIDCardShowICENo", "miIDCardShowPhonePIN", "miIDCardShowMNINumber",
               QStringLiteral("ShowICENumberOnIDCards"), QStringLiteral("ShowPhonePinOnIDCards"));

    setPair("mniChargeCountsMandatory_On", "mniChargeCountsMandatory_Off",
            ReadBoolean(kBooking, QStringLiteral("ChargeCountsMandatory"), true));

    // A stored value other than the three leaves every item unchecked.
    auto checkByValue = [this](const QStringList& items, const QList<int>& values, int value) {
        for (int i = 0; i < items.size(); ++i) Item(items.at(i))->setChecked(values.at(i) == value);
    };
    checkByValue({QStringLiteral("mniPrintReleaseSheet_Always"), QStringLiteral("mniPrintReleaseSheet_Ask"),
                  QStringLiteral("mniPrintReleaseSheet_Never")},
                 {0, 2, 1}, ReadInteger(kBooking, QStringLiteral("PrintReleaseSheet"), 0));

    setPair("mniSealCases_On", "mniSealCases_Off", ReadBoolean(kBooking, QStringLiteral("Seal Cases"), false));

    checkByValue({QStringLiteral("miScheduleVisitorOnceDaily"), QStringLiteral("miScheduleVisitorMultiDiffInmates"),
                  QStringLiteral("miScheduleVisitorMultiAnyInmates")},
                 {0, 1, 2}, ReadInteger(kJailBook, QStringLiteral("ScheduleMultipleVisitsOptions"), 1));

    QString obtsLabel = QStringLiteral("OBTS");
    if (dtmMastCfg) {
        try {
            obtsLabel = dtmMastCfg->SharedIniReadString(QStringLiteral("UserStrings"),
                                                        QStringLiteral("FingerPrintLabel"), QStringLiteral("OBTS"));
        } catch (const std::exception& error) {
            ReportHandledError(error, QStringLiteral("TfrmJBCFGMainMenu.FormShow"));
        }
    }
    Submenu(QStringLiteral("mniWarnObts"))
        ->setTitle(QStringLiteral("Warn for cases without the ") + obtsLabel + QStringLiteral(" number"));
    setPair("mniWarnObts_On", "mniWarnObts_Off",
            ReadBoolean(kBooking, QStringLiteral("VerifyOBTSPriorToRelease"), true));

    setPair("miBringSkillsForward_On", "miBringSkillsForward_Off",
            ReadBoolean(kBooking, QStringLiteral("BringInmateSkillsFowardOnFutureIncarceration"), true));

    // Checked here, not by a click: the next click on one of these is a click on a
    // checked item.
    for (QAction* item : std::as_const(FItems)) item->setProperty(kCheckingNow, QVariant());
}

void TfrmJBCFGMainMenu::ApplyAccessLevel(const QString& level)
{
    QAction* settings = ApplicationOptions1->menuAction();
    if (level == QLatin1String("FA")) {
        ApplicationOptions1->setTitle(SettingsCaptionFA());
        settings->setEnabled(true);
    } else if (level == QLatin1String("LA")) {
        ApplicationOptions1->setTitle(SettingsCaptionLA());
        settings->setEnabled(false);
    } else {
        RefuseAndTerminate();
    }
}

// ---- settings handlers ---------------------------------------------------------------------------

void TfrmJBCFGMainMenu::CheckOnOffItem(QAction* item, const QString& name, const char* onItem)
{
    item->setChecked(true);
    WriteBoolean(kBooking, name, item == Item(QString::fromLatin1(onItem)));
}

void TfrmJBCFGMainMenu::SwitchAllowSealCasesSetting(QAction* item, bool wasChecked)
{
    if (wasChecked) return;
    WriteBoolean(kBooking, QStringLiteral("Seal Cases"), item == Item(QStringLiteral("mniSealCases_On")));
}

void TfrmJBCFGMainMenu::SetIdReportMenuItems(QAction* item)
{
    // The click has already toggled the check mark.
    QMenu* menu = qobject_cast<QMenu*>(item->parent());
    if (!menu) return;
    const bool armBand = menu->objectName() == QLatin1String("miShowOnArmBand");
    const QString prefix = armBand ? QStringLiteral("miArmBand") : QStringLiteral("miIDCard");
    QAction* ice = Item(prefix + QStringLiteral("ShowICENo"));
    QAction* pin = Item(prefix + QStringLiteral("ShowPhonePIN"));
    QAction* mni = Item(prefix + QStringLiteral("ShowMNINumber"));

    if (item->isChecked()) {
        const QVariant groupIndex = item->property(kGroupIndex);
        for (QAction* other : menu->actions())
            if (other != item && other->property(kGroupIndex) == groupIndex) other->setChecked(false);
    } else {
        mni->setChecked(true);
    }

    if (armBand) {
        WriteBoolean(kJailBook, QStringLiteral("ShowICENumberOnWristBand"), ice->isChecked());
        WriteBoolean(kJailBook, QStringLiteral("ShowPhonePinOnWristBand"), pin->isChecked());
    } else {
        WriteBoolean(kJailBook, QStringLiteral("ShowICENumberOnIDCards"), ice->isChecked());
        WriteBoolean(kJailBook, QStringLiteral("ShowPhonePinOnIDCards"), pin->isChecked());
    }
}

void TfrmJBCFGMainMenu::SetReclassificationInterval1Click()
{
    const QString name = QStringLiteral("DaysUntilNextReclass");
    const int current = ReadInteger(kBooking, name, 30);
    // A cancelled dialog gives back the current value, which is written all the same.
    const int days = InputInteger(QStringLiteral("Set Reclassification Interval"),
                                  QStringLiteral("# of days for reclassification"), true, 1, false, 0, current);
    WriteInteger(kBooking, name, days);
}

void TfrmJBCFGMainMenu::mniAverageDailyPopulationReportSettingsClick()
{
    const QString name = QStringLiteral("MinimumMinutesToBeCountedForADPReport");
    const int current = ReadInteger(kBooking, name, 720);
    const int minutes = InputCutoffMinutes(
        QStringLiteral("Minutes for ADP Report"),
        QStringLiteral("Number of minutes an inmate must be checked in to be considered present for the Average "
                       "Daily Population report:"),
        true, 1, true, 1440, current);
    WaitCursor wait;
    WriteInteger(kBooking, name, minutes);
}

void TfrmJBCFGMainMenu::miUserDefinedLabelsClick()
{
    ShowSharedINIConfig(QStringLiteral("JailUserStrings"), QStringLiteral("User Defined Labels"));
}

void TfrmJBCFGMainMenu::Help1Click()
{
    if (!dtmVARDO || !dtmVARDO->KvConfigInfo) return;
    QString folder = dtmVARDO->KvConfigInfo->HelpFilePath();
    if (folder.isEmpty()) return;
    if (!folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\'))) folder += QLatin1Char('/');
    const QString helpFile = folder + QStringLiteral("WardLINE_Jail_Configuration.chm");
    TKvApplication::Instance().SetHelpFile(helpFile);
    QDesktopServices::openUrl(QUrl::fromLocalFile(helpFile));
}

void TfrmJBCFGMainMenu::RunEditorCommand(const QString& command)
{
    try {
        EditorRegistry::instance().run(command, nullptr);
    } catch (const std::exception& error) {
        // The window is already freed; the failure is shown and the menu stays usable.
        ReportHandledError(error, QStringLiteral("TfrmJBCFGMainMenu.") + command + QStringLiteral("Click"));
    } catch (...) {
        TKvApplication::Instance().HandleException(std::current_exception());
    }
}

// ---- closing ---------------------------------------------------------------------------------------

void TfrmJBCFGMainMenu::mmiExitClick()
{
    close();
}

void TfrmJBCFGMainMenu::closeEvent(QCloseEvent* event)
{
    if (FTerminated || MessageService::instance().confirm(CloseQuestion())) {
        event->accept();
        return;
    }
    event->ignore();
}
