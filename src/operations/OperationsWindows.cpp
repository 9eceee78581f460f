/*
 * Fills the editor registry with the operations settings windows, one entry per menu command. Code
 * lists go through RegisterCodeTableEditor, and the check-in/out and medical windows go through
 * their own registration functions. Each factory gets the editor context and an owner widget and
 * returns a new window.
 */
#include "operations/OperationsWindows.h"

#include "app/EditorRegistry.h"
#include "editors/CodeTableEditors.h"
#include "operations/MedicalWindows.h"
#include "operations/WebServicesConfigurationForm.h"
#include "operations/fmCFGCheckInOutReasons.h"
#include "operations/fmCFGCommissaryInterface.h"
#include "operations/fmCFGFINGERPRINT.h"
#include "operations/fmCfgFingerScanners.h"
#include "operations/fmCfgJailLog.h"
#include "operations/fmEventSubject.h"
#include "operations/fmSchedulerLogging.h"

void RegisterOperationsWindows(EditorRegistry& registry)
{
    namespace C = EditorCommand;
    registry.registerEditor(C::JailLogOptions, [](const EditorContext& modules, QWidget* owner) -> QWidget* {
        return new TfrmCfgJailLog(modules, owner);
    });
    registry.registerEditor(C::SchedulerSubjects,
                            [](const EditorContext& modules, QWidget* owner) -> QWidget* {
                                return new TfrmEventSubject(modules, owner);
                            });
    // The scheduler logging and scanner forms take only the owner, so the editor context is not
    // used here.
    registry.registerEditor(C::SchedulerLogging, [](const EditorContext&, QWidget* owner) -> QWidget* {
        return new TfrmSchedulerLogging(owner);
    });
    // The AFIS list is a code table, so its description supplies its menu command, columns and
    // data set.
    RegisterCodeTableEditor(registry, FingerprintListDescription());
    registry.registerEditor(C::VerificationScanners, [](const EditorContext&, QWidget* owner) -> QWidget* {
        return new TfrmCfgFingerScanners(owner);
    });
    registry.registerEditor(C::WebServices, [](const EditorContext& modules, QWidget*) -> QWidget* {
        return new TfrmWebServices(modules, nullptr);
    });
    // Sentencing: check-in/out reasons and the optional time interval.
    RegisterCheckInOutWindows(registry);

    // Medications, their interactions and the global medical fee.
    RegisterMedicalWindows(registry);

    // Commissary vendors and their interface options.
    RegisterCodeTableEditor(registry, CommissaryVendorListDescription());
}
