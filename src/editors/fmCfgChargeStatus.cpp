/*
 * Adds linking to a national charge code to the charge-status list. The constructor opens the
 * national code table when it is closed. btnLinkToFBIClick reopens that table if it is needed,
 * takes a code from a lookup dialog, and edits, sets and posts the current status row in one
 * guarded step.
 */
#include "editors/fmCfgChargeStatus.h"

#include "app/dmVARDO.h"
#include "foundation/KvMSAccess.h"
#include "platform/DataSource.h"
#include "platform/RunGuarded.h"
#include "widgets/DbGrid.h"
#include "widgets/LookupDialog.h"

TfrmCfgChargeStatus::TfrmCfgChargeStatus(const CodeTableDescription& description,
                                         const EditorContext& modules, QWidget* owner)
    : TfrmCodeTableList(description, modules, owner)
{
    DataSet* fbi = modules.vardoModule().tblCFGCHARGECODES_FBI;
    // A failed open is left to runGuarded; the window is built either way.
    if (fbi && !fbi->active()) runGuarded([&] { fbi->open(); });
}

void TfrmCfgChargeStatus::btnLinkToFBIClick()
{
    TdtmVARDO& module = modules().vardoModule();
    DataSet* status = dataSet();
    DataSet* fbi = module.tblCFGCHARGECODES_FBI;
    // Nothing to link on an empty list.
    if (!status || !fbi || !status->active() || status->isEmpty() || !runGuarded([&] {
            if (!fbi->active()) fbi->open();
        }))
        return;
    LookupDialog dlg(
        module.dsCFGCHARGECODES_FBI,
        {DbGridColumn::text(QStringLiteral("FBI_CHARGECODE"), 4, QStringLiteral("FBI CHARGE CODE")),
         DbGridColumn::text(QStringLiteral("FBI_CHARGEDESCRIPT"), 45, QStringLiteral("FBI CHARGE DESCRIPT"))
             .asRichText()},
        QStringLiteral("FBI_CHARGECODE"), QStringLiteral("CHARGE_ID"), this);
    dlg.setObjectName(QStringLiteral("dlgLinkToFBI"));
    dlg.setCaption(QStringLiteral("Link To FBI Charge Code"));
    if (dlg.exec() != QDialog::Accepted) return;
    const QVariant chargeId = dlg.selectedKey();
    // An accepted dialog with no key chosen changes nothing.
    if (chargeId.isNull()) return;
    const bool linked = runGuarded([&] {
        status->edit();
        status->fieldByName(QStringLiteral("FBI_ID_LINK"))->setValue(chargeId);
        status->post();
    });
    // Only a row left in edit by a failed edit or post is cancelled, so the status row goes back
    // to its stored link.
    if (!linked && (status->state() == DataSetState::Edit)) runGuarded([&] { status->cancel(); });
    grid()->setFocus();
}
