/*
 * Sets up the Medical Interactions code list. The window subclass only turns on word wrap and sets
 * the order of the interaction table. Everything else lives in the description that
 * MedicationInteractionsListDescription fills in. From it the generic list window lays out the
 * grouped grid, captions its buttons, opens the edit dialog, asks before a delete and carries it
 * out. A delete goes to the configuration module's DeleteMedInteraction rather than to the grid's
 * own row. Each add, edit or delete is followed by a refresh of the list.
 */
#include "operations/fmMedicationInteractionsList.h"

#include "app/EditorRegistry.h"
#include "app/dmVARDO.h"
#include "foundation/KvDBLib.h"
#include "foundation/KvMSAccess.h"
#include "operations/fmEditMedicalInteraction.h"
#include "platform/DataSet.h"
#include "platform/Field.h"
#include "platform/RunGuarded.h"
#include "widgets/DbGrid.h"

TfrmMedicationInteractionsList::TfrmMedicationInteractionsList(const CodeTableDescription& description,
                                                               const EditorContext& modules, QWidget* owner)
    : TfrmCodeTableList(description, modules, owner)
{
    // Names can be longer than their columns of 30, so they wrap onto more lines instead of being
    // cut off.
    grid()->setWordWrap(true);
    runGuarded(
        [&] { SetOrderFields(modules.vardoModule().tblCFGMedInteract, QStringLiteral("MEDICATIONNAME")); });
}

// For example, ("Aspirin", "Warfarin") gives "Delete interaction: Aspirin ---> Warfarin"; an empty
// name just leaves its side of the arrow blank.
QString MedicationInteractionDeleteQuestion(const QString& medicationName, const QString& interactName)
{
    return QStringLiteral("Delete interaction: ") + medicationName + QStringLiteral(" ---> ") + interactName;
}

CodeTableDescription MedicationInteractionsListDescription()
{
    CodeTableDescription d;
    d.name = QStringLiteral("Medical Interactions");
    d.windowClass = QStringLiteral("TfrmMedicationInteractionsList");
    // The generic list code creates windows only through this factory, which is how it ends up
    // with this subclass and its grid settings.
    d.listWindow = [](const CodeTableDescription& desc, const EditorContext& modules,
                      QWidget* owner) -> TfrmCodeTableList* {
        return new TfrmMedicationInteractionsList(desc, modules, owner);
    };
    d.caption = QStringLiteral("Medical Interactions");
    d.menuCommand = QString::fromLatin1(EditorCommand::MedicalInteractions);
    d.menuCaption = QStringLiteral("Medical Interactions");
    d.dataSetName = QStringLiteral("tblCFGMedInteract");
    d.dataSourceName = QStringLiteral("dsCFGMedInteract");
    // The table and its source are looked up in the module at the time of the call, so the
    // description holds no pointers of its own.
    d.dataSet = [](TdtmVARDO& m) -> DataSet* { return m.tblCFGMedInteract; };
    d.dataSource = [](TdtmVARDO& m) { return m.dsCFGMedInteract; };
    const QString medication = QStringLiteral("Medication");
    const QString interacting = QStringLiteral("Interacting Medication");
    // Each pair of columns (a name and a number) sits under one group header, so the grid shows
    // "Medication" and "Interacting Medication" once each.
    d.columns = {
        DbGridColumn::text(QStringLiteral("MEDICATIONNAME"), 30, QStringLiteral("Name")).inGroup(medication),
        DbGridColumn::text(QStringLiteral("MEDICATIONNO"), 15, QStringLiteral("No.")).inGroup(medication),
        DbGridColumn::text(QStringLiteral("INTERACTNAME"), 30, QStringLiteral("Name")).inGroup(interacting),
        DbGridColumn::text(QStringLiteral("INTERACTNO"), 15, QStringLiteral("No.")).inGroup(interacting)};
    d.buttonCaptions = {{QStringLiteral("btnAdd"), QStringLiteral("&Add Interaction")},
                        {QStringLiteral("btnViewEdit"), QStringLiteral("&View/Edit")},
                        {QStringLiteral("btnDelete"), QStringLiteral("&Delete ")}};
    d.editClass = QStringLiteral("TfrmEditMedicalInteraction");
    d.editCaption = QStringLiteral("Reactions between Medications");
    d.editWindow = [](const CodeTableDescription&, const EditorContext& modules, QWidget* owner) -> QDialog* {
        return new TfrmEditMedicalInteraction(modules, owner);
    };
    // Both rows of the pair go, or neither.
    d.deleteQuestion = [](DataSet* ds) {
        // The question is built from the current row; fieldByName raises a database error if
        // either field is missing.
        return MedicationInteractionDeleteQuestion(
            ds->fieldByName(QStringLiteral("MEDICATIONNAME"))->asString(),
            ds->fieldByName(QStringLiteral("INTERACTNAME"))->asString());
    };
    // The dataset handed in is ignored: the whole delete is left to the module's
    // DeleteMedInteraction, which works on its own table.
    d.deleteRow = [](DataSet*, const EditorContext& modules) {
        modules.vardoModule().DeleteMedInteraction();
    };
    // An empty list says so, as the medication list does, instead of opening a window on
    // no row or asking about an empty pair.
    d.emptyOnView = EmptyListMessage::information(QStringLiteral("There are no records to view or edit."));
    // The check for an empty list happens before deleteQuestion runs, so the question is never
    // built from a row that does not exist.
    d.emptyOnDelete = EmptyListMessage::information(QStringLiteral("There are no records to delete."));
    d.openRule = CodeTableOpenRule::OnShow;
    d.cancelPendingAfterAdd = true;
    d.refreshAfterAdd = true;
    d.refreshAfterEdit = true;
    d.refreshAfterDelete = true;
    return d;
}
