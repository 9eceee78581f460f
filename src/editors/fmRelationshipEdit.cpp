/*
 * Gives the relationship edit window one field, RELATIONSHIP, of width 20 and shown in upper case,
 * over the configured relationship dataset, with its caption and object name.
 */
#include "editors/fmRelationshipEdit.h"

#include "app/dmVARDO.h"

QList<RecordViewField> TfrmRelationshipEdit::Fields()
{
    return {RecordViewField::edit(QStringLiteral("RELATIONSHIP"), 20, QStringLiteral("Relationship")).asUpperCase()};
}

TfrmRelationshipEdit::TfrmRelationshipEdit(QWidget* owner)
    : TfrmCodeTableEdit(dtmVARDO->dtsCfgRelationship, Fields(), QStringLiteral("Enter Relationship to Inmate"), true,
                        owner)
{
    setObjectName(QStringLiteral("frmRelationshipEdit"));
}
