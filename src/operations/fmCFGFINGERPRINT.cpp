/*
 * Supplies the AFIS settings as a code-table description, plus a list window and an edit window
 * that add little to the generic ones. The list window only sets a minimum width of 800. The edit
 * window finds its two line edits among the generic controls by field name and renames them. When
 * it is shown with the identifier already filled, it moves the cursor to the value. A deletion is
 * confirmed with a question that lists the row's identifier and value.
 */
#include "operations/fmCFGFINGERPRINT.h"

#include "app/EditorRegistry.h"
#include "app/dmVARDO.h"
#include "platform/DataSet.h"
#include "platform/Field.h"

#include <QLineEdit>
#include <QPushButton>

TfrmCFGFINGERPRINT::TfrmCFGFINGERPRINT(const CodeTableDescription& description, const EditorContext& modules,
                                       QWidget* owner)
    : TfrmCodeTableList(description, modules, owner)
{
    setMinimumWidth(800);
}

TfrmCFGFINGERPRINTedit::TfrmCFGFINGERPRINTedit(const CodeTableDescription& description,
                                               const EditorContext& modules, QWidget* owner)
    : TfrmCodeTableEdit(description, modules, owner)
{
    // qobject_cast yields null when the control for a field is missing or is not a QLineEdit, so
    // every later use checks both pointers.
    dbeIdentifier = qobject_cast<QLineEdit*>(control(QStringLiteral("VariableId")));
    dbeValue = qobject_cast<QLineEdit*>(control(QStringLiteral("VariableValue")));
    if (dbeIdentifier) dbeIdentifier->setObjectName(QStringLiteral("dbeIdentifier"));
    if (dbeValue) dbeValue->setObjectName(QStringLiteral("dbeValue"));
    // The caption is set only if the base window has a button named btnOK.
    if (auto* ok = findChild<QPushButton*>(QStringLiteral("btnOK"))) ok->setText(QStringLiteral("OK"));
}

void TfrmCFGFINGERPRINTedit::showEvent(QShowEvent* event)
{
    TfrmCodeTableEdit::showEvent(event);
    // When an existing row with an identifier is opened, the cursor goes to the value. A new row,
    // whose identifier is empty, keeps the base window's focus.
    if (dbeIdentifier && dbeValue && !dbeIdentifier->text().isEmpty()) dbeValue->setFocus();
}

QString FingerprintDeleteQuestion(const QString& identifier, const QString& value)
{
    // For identifier Port and value 8080, this gives the heading, then " Port" and " 8080", each
    // on its own line.
    return QStringLiteral("Delete the following Identifier and Value?:") + QStringLiteral("\n ") +
           identifier + QStringLiteral("\n ") + value;
}

CodeTableDescription FingerprintListDescription()
{
    CodeTableDescription d;
    d.name = QStringLiteral("Fingerprinting");
    d.windowClass = QStringLiteral("TfrmCFGFINGERPRINT");
    d.listWindow = [](const CodeTableDescription& desc, const EditorContext& modules,
                      QWidget* owner) -> TfrmCodeTableList* {
        return new TfrmCFGFINGERPRINT(desc, modules, owner);
    };
    d.caption = QStringLiteral("Fingerprinting Configuration");
    d.menuCommand = QString::fromLatin1(EditorCommand::Afis);
    d.menuCaption = QStringLiteral("AFIS");
    d.dataSetName = QStringLiteral("tblCFGFINGERPRINT");
    d.dataSourceName = QStringLiteral("dtsCFGFINGERPRINT");
    d.dataSet = [](TdtmVARDO& m) -> DataSet* { return m.tblCFGFINGERPRINT; };
    d.dataSource = [](TdtmVARDO& m) { return m.dtsCFGFINGERPRINT; };
    d.columns = {DbGridColumn::text(QStringLiteral("VariableId"), 38, QStringLiteral("Identifier")),
                 DbGridColumn::text(QStringLiteral("VariableValue"), 100, QStringLiteral("Value"))};
    d.editClass = QStringLiteral("TfrmCFGFINGERPRINTedit");
    d.editCaption = QStringLiteral("Add/Edit Fingerprinting Information");
    d.editWindow = [](const CodeTableDescription& desc, const EditorContext& modules,
                      QWidget* owner) -> QDialog* {
        return new TfrmCFGFINGERPRINTedit(desc, modules, owner);
    };
    d.fields = {RecordViewField::edit(QStringLiteral("VariableId"), 38, QStringLiteral("Identifier:")),
                RecordViewField::edit(QStringLiteral("VariableValue"), 60, QStringLiteral("Value:"))};
    d.emptyOnDelete = EmptyListMessage::warning(QStringLiteral("There are no records to delete."));
    // Reads both fields of the current row when Delete is pressed.
    d.deleteQuestion = [](DataSet* ds) {
        return FingerprintDeleteQuestion(ds->fieldByName(QStringLiteral("VariableId"))->asString(),
                                         ds->fieldByName(QStringLiteral("VariableValue"))->asString());
    };
    d.refreshAfterDelete = true;
    d.cancelPendingAfterAdd = true;
    return d;
}
