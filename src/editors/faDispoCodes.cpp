/*
 * Builds the disposition-code frame as a CodeGridFrame over the module's dsCFGDispoCodes, with a
 * seven-character code column and a 32-character description column.
 */
#include "editors/faDispoCodes.h"

#include "app/dmVARDO.h"

TfraDispoCodes::TfraDispoCodes(const EditorContext& modules, QWidget* parent)
    : CodeGridFrame(modules.vardoModule().dsCFGDispoCodes, QStringLiteral("dbgrdDispoCodes"),
                    {DbGridColumn::text(QStringLiteral("DISPOCODE"), 7, QStringLiteral("Code")),
                     DbGridColumn::text(QStringLiteral("DISPOCODEDESC"), 32, QStringLiteral("Description"))},
                    parent)
{
    setObjectName(QStringLiteral("fraDispoCodes"));
}
