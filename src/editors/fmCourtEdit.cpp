/*
 * Builds the court edit window over the court data source of the VARDO module: a fixed list of
 * fields for the court's name, two address lines, city, State, ZIP code, phone and fax. The State
 * field is a pick list from the master configuration module's state codes when that module and its
 * state table exist, and a plain upper-cased box otherwise.
 */
#include "editors/fmCourtEdit.h"

#include "app/dmVARDO.h"
#include "foundation/KvMSAccess.h"
#include "platform/KvExceptions.h"
#include "platform/MessageService.h"
#include "settings/dmMastCfg.h"

namespace {

// The state codes of the master configuration module, opened for the State list.
DataSource* stateCodes()
{
    // Null when the master configuration module or its state table is absent, which makes Fields
    // fall back to a typed State box.
    if (!dtmMastCfg || !dtmMastCfg->tblCFGSTATE) return nullptr;
    // A failed open is shown as an error, but the data source is still returned, so the State list
    // may then be empty.
    try {
        if (!dtmMastCfg->tblCFGSTATE->active()) dtmMastCfg->tblCFGSTATE->open();
    } catch (const EKvException& e) {
        MessageService::instance().error(e.message());
    }
    return dtmMastCfg->DataSourceOf(dtmMastCfg->tblCFGSTATE);
}

}  // namespace

QList<RecordViewField> TfrmCourtEdit::Fields()
{
    const QString phoneMask = QStringLiteral("*3{#}-*4{#},{(*3{#}),*3{#}-}*3{#}-*4{#}");
    QList<RecordViewField> f{
        RecordViewField::edit(QStringLiteral("COURT"), 20, QStringLiteral("Court:")),
        RecordViewField::edit(QStringLiteral("ADDRESS1"), 30, QStringLiteral("Street Address:")),
        RecordViewField::edit(QStringLiteral("ADDRESS2"), 30, QStringLiteral("Mailing Address:")),
        RecordViewField::edit(QStringLiteral("CITY"), 20, QStringLiteral("City:")),
    };
    // The lookup both stores and shows the state's CODE column.
    if (DataSource* states = stateCodes())
        f << RecordViewField::lookup(QStringLiteral("STATE"), 4, QStringLiteral("State:"), states,
                                     QStringLiteral("CODE"), QStringLiteral("CODE"));
    else
        f << RecordViewField::edit(QStringLiteral("STATE"), 4, QStringLiteral("State:")).asUpperCase();
    // Phone and fax share one mask; ZIP has its own.
    f << RecordViewField::masked(QStringLiteral("ZIP"), 10, QStringLiteral("ZipCode:"), QStringLiteral("*5{#}[-*4#]"))
      << RecordViewField::masked(QStringLiteral("PHONE"), 13, QStringLiteral("Phone:"), phoneMask)
      << RecordViewField::masked(QStringLiteral("FAX"), 13, QStringLiteral("Fax:"), phoneMask);
    return f;
}

// Fields() is computed for each new window, so whether State is a lookup depends on the state
// codes at the time the window is made.
TfrmCourtEdit::TfrmCourtEdit(QWidget* owner)
    : TfrmCodeTableEdit(dtmVARDO->dsCFGCOURT, Fields(), QStringLiteral("Add/Edit Court"), true, owner)
{
    setObjectName(QStringLiteral("frmCourtEdit"));
}
