/*
 * The judge code-table window: one 20-character "Judge" edit field over the VARDO module's judge
 * dataset, passed with its caption to the shared code-table edit window.
 */
#include "editors/fmJudgeEdit.h"

#include "app/dmVARDO.h"

QList<RecordViewField> TfrmJudgeEdit::Fields()
{
    return {RecordViewField::edit(QStringLiteral("JUDGE"), 20, QStringLiteral("Judge"))};
}

TfrmJudgeEdit::TfrmJudgeEdit(QWidget* owner)
    : TfrmCodeTableEdit(dtmVARDO->dsCFGJUDGE, Fields(), QStringLiteral("Add or Edit Judge"), true, owner)
{
    setObjectName(QStringLiteral("frmJudgeEdit"));
}
