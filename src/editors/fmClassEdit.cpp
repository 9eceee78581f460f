/*
 * Gives the classification edit window its two upper-cased fields, description and code, over the
 * classification data source, with its caption and object name.
 */
#include "editors/fmClassEdit.h"

#include "app/dmVARDO.h"

QList<RecordViewField> TfrmClassEdit::Fields()
{
    return {RecordViewField::edit(QStringLiteral("CLASSDESC"), 40, QStringLiteral("Class Description:")).asUpperCase(),
            RecordViewField::edit(QStringLiteral("CODE"), 5, QStringLiteral("Code:")).asUpperCase()};
}

TfrmClassEdit::TfrmClassEdit(QWidget* owner)
    : TfrmCodeTableEdit(dtmVARDO->dsCFGCLASS, Fields(), QStringLiteral("Add/Edit Classification"), true, owner)
{
    setObjectName(QStringLiteral("frmClassEdit"));
}
