/*
 * Builds the description that the shared list and record windows run from for the medication code
 * list, and the one window class it adds: a list with a print button. MedicationListDescription
 * sets the columns, the record-dialog fields with their entry masks, the empty-list messages and
 * how deleting works. Its deleteQuestion asks the owning data module how many interactions name
 * the current medication, and MedicationDeleteQuestion turns that count into the text. The print
 * button is attached through extraButtons and reaches btnPrintClick by casting the shared window
 * back to this class.
 */
#include "operations/fmCFGMedication.h"

#include "app/EditorRegistry.h"
#include "app/dmVARDO.h"
#include "platform/DataSet.h"
#include "platform/Field.h"
#include "platform/RunGuarded.h"
#include "reports/fmVardoRpts.h"

#include <QPushButton>

namespace {

// Both forms of the delete question start with this text, so the interaction warning only ever
// adds to it.
const QString kDeleteQuestion = QStringLiteral("Are you sure you want to delete this record?");

} // namespace

// Uses one number pattern twice, so the signed form and the bracketed form accept the same digits,
// separators, decimals and exponent.
QString MedicationCostMask()
{
    // Digits with thousands separators among them, then optional decimals and exponent.
    const QString number = QStringLiteral("#*{#,;,}[.*#][{e,E}[+,-]#*#]");
    // Puts an optional leading minus before the number, and also gives the number wrapped in
    // parentheses, so a negative cost can be typed either way.
    return QStringLiteral("[-]") + number + QStringLiteral(",(") + number + QStringLiteral(")");
}

QString MedicationDeleteQuestion(int interactionCount)
{
    // A count of zero or less gives the bare question, including the zero passed when no data
    // module can be found.
    if (interactionCount <= 0) return kDeleteQuestion;
    // Example: a count of 1 reads "The 1 interaction row naming…" and 3 reads "The 3 interaction
    // rows naming…"; the second argument adds only the plural s.
    return kDeleteQuestion + QStringLiteral("\n\nThe %1 interaction row%2 naming this medication will be "
                                            "deleted with it.")
                                 .arg(interactionCount)
                                 .arg(interactionCount == 1 ? QString() : QStringLiteral("s"));
}

TfrmCFGMedication::TfrmCFGMedication(const CodeTableDescription& description, const EditorContext& modules,
                                     QWidget* owner)
    : TfrmCodeTableList(description, modules, owner)
{
    // Keeps the print button from becoming the dialog's default button, so pressing Enter does not
    // start a print.
    if (auto* print = button(QStringLiteral("btnPrint"))) print->setAutoDefault(false);
}

// Anything the print call throws is handled by runGuarded and does not escape the slot.
void TfrmCFGMedication::btnPrintClick()
{
    // PrintMedicationList restores the cursor also when it fails.
    runGuarded([&] { PrintMedicationList(modules(), this); });
}

CodeTableDescription MedicationListDescription()
{
    CodeTableDescription d;
    d.name = QStringLiteral("Medications");
    d.windowClass = QStringLiteral("TfrmCFGMedication");
    // The factory builds this subclass, which lets the print button's handler cast the window and
    // reach btnPrintClick.
    d.listWindow = [](const CodeTableDescription& desc, const EditorContext& modules,
                      QWidget* owner) -> TfrmCodeTableList* {
        return new TfrmCFGMedication(desc, modules, owner);
    };
    d.caption = QStringLiteral("Medications Info");
    d.menuCommand = QString::fromLatin1(EditorCommand::Medications);
    d.menuCaption = QStringLiteral("Medications");
    d.dataSetName = QStringLiteral("tblCFGMedication");
    d.dataSourceName = QStringLiteral("dsCFGMedication");
    // These lambdas pick the table and source from whichever module they are given, so the
    // description itself holds no module.
    d.dataSet = [](TdtmVARDO& m) -> DataSet* { return m.tblCFGMedication; };
    d.dataSource = [](TdtmVARDO& m) { return m.dsCFGMedication; };
    // Narrower than the fields (a description or purpose holds up to 50 characters) so that
    // every column shows in a window of ordinary width; mixed-case text takes about two
    // thirds of the width reserved per upper-case character, so the demo rows show whole.
    d.columns = {DbGridColumn::text(QStringLiteral("MEDICATIONNAME"), 26, QStringLiteral("Name")),
                 DbGridColumn::text(QStringLiteral("MEDICATIONNO"), 8, QStringLiteral("Number")),
                 DbGridColumn::text(QStringLiteral("COST"), 8, QStringLiteral("Cost")),
                 DbGridColumn::text(QStringLiteral("MEDICATIONDESCR"), 28, QStringLiteral("Description")),
                 DbGridColumn::text(QStringLiteral("MEDICATIONPURPOSE"), 22, QStringLiteral("Purpose"))};
    d.extraButtons = {
        {QStringLiteral("btnPrint"), QStringLiteral("&Print Medication List"), [](TfrmCodeTableList& w) {
             // If the window is not a medication list the cast yields null and the button does
             // nothing.
             if (auto* meds = qobject_cast<TfrmCFGMedication*>(&w)) meds->btnPrintClick();
         }}};
    d.editCaption = QStringLiteral("Medication Info");
    d.fields = {
        RecordViewField::edit(QStringLiteral("MEDICATIONNAME"), 40, QStringLiteral("Name")),
        RecordViewField::masked(QStringLiteral("MEDICATIONNO"), 6, QStringLiteral("Number"),
                                MedicationNumberMask),
        RecordViewField::masked(QStringLiteral("COST"), 10, QStringLiteral("Cost"), MedicationCostMask()),
        RecordViewField::edit(QStringLiteral("MEDICATIONDESCR"), 50, QStringLiteral("Description")),
        RecordViewField::edit(QStringLiteral("MEDICATIONPURPOSE"), 50, QStringLiteral("Purpose"))};
    d.navigator = false;
    d.confirmCancel = true;
    d.emptyOnView = EmptyListMessage::information(QStringLiteral("There are no records to view or edit."));
    d.emptyOnDelete = EmptyListMessage::information(QStringLiteral("There are no records to delete."));
    // The count comes from the current row's number and unique key, through the data module that
    // owns the dataset. A dataset without such a parent counts as having no interactions.
    d.deleteQuestion = [](DataSet* ds) {
        auto* module = qobject_cast<TdtmVARDO*>(ds->parent());
        const QString no = ds->fieldByName(QStringLiteral("MEDICATIONNO"))->asString();
        const QString key = ds->fieldByName(QStringLiteral("UNIQUEKEY"))->asString();
        return MedicationDeleteQuestion(module ? module->MedicationInteractionCount(no, key) : 0);
    };
    // The dataset argument is not used; the row is deleted through the module's DeleteMedication.
    d.deleteRow = [](DataSet*, const EditorContext& modules) { modules.vardoModule().DeleteMedication(); };
    d.openRule = CodeTableOpenRule::OnCreateWhenClosedKeepOpen;
    d.cancelPendingAfterAdd = true;
    d.refreshAfterDelete = true;
    return d;
}
