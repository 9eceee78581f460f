/*
 * Registers the label printer configuration window under the arm band printing command, created on
 * demand with the given modules and owner.
 */
#include "reports/ReportWindows.h"

#include "app/EditorRegistry.h"
#include "reports/fmCfgRBLabelConfiguration.h"

void RegisterReportWindows(EditorRegistry& registry)
{
    registry.registerEditor(EditorCommand::ArmBandPrinting,
                            [](const EditorContext& modules, QWidget* owner) -> QWidget* {
                                return new TfrmCfgRBLabelConfiguration(modules, owner);
                            });
}
