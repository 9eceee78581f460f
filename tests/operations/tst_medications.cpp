// The medical settings on the demo site: the medication list with its record dialog, entry
// patterns and print button; deleting a medication with the interactions that name it (all
// or nothing, also when another station holds one of them); the interaction pairs kept
// alike on add, edit and delete; the picks the edit window refuses; the spelling check of a
// reaction with the user's own word list; the global medical fee on a site with and without
// its row; and the menu commands.
#include "editors_site.h"
#include "operations_site.h"

#include "app/EditorRegistry.h"
#include "app/dmVARDO.h"
#include "operations/OperationsWindows.h"
#include "operations/fmCFGGlobalMedicalFee.h"
#include "operations/fmCFGMedication.h"
#include "operations/fmEditMedicalInteraction.h"
#include "operations/fmMedicationInteractionsList.h"
#include "platform/DataSet.h"
#include "platform/EditMask.h"
#include "platform/Field.h"
#include "platform/MessageService.h"
#include "report/ReportLayout.h"
#include "reports/faReportPreviewer.h"
#include "reports/fmVardoRpts.h"
#include "spelling/SpellChecker.h"
#include "widgets/DbControls.h"
#include "widgets/DbGrid.h"
#include "widgets/SpellCheckDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

namespace {

// This is the demo reaction of the WARFARIN/IBUPROFEN pair; editKeepsBothRowsAlike appends text to
// it and expects the result on both rows.
const QString kBleeding = QStringLiteral("Increased risk of bleeding.");

// Holds one CFGMEDINTERACTION row without its key, so whole rows can be compared.
struct PairRow
{
    QString medicationNo, medicationName, interactNo, interactName, reaction;
};

// Compares field by field; QCOMPARE on QList<PairRow> needs this operator.
bool operator==(const PairRow& a, const PairRow& b)
{
    return a.medicationNo == b.medicationNo && a.medicationName == b.medicationName &&
           a.interactNo == b.interactNo && a.interactName == b.interactName && a.reaction == b.reaction;
}

// QTest finds this overload when a PairRow comparison fails and prints rows like "(10003 WARFARIN
// 5MG, 10002 IBUPROFEN 200MG: ...)".
char* toString(const PairRow& r)
{
    return QTest::toString(
        QStringLiteral("(%1 %2, %3 %4: %5)")
            .arg(r.medicationNo, r.medicationName, r.interactNo, r.interactName, r.reaction));
}

} // namespace

// init creates a fresh site per test. cleanup also clears the static print preview hook before
// dropping the site.
class TestMedications : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void medicationListWindow();
    void entryPatterns_data();
    void entryPatterns();
    void addStoresTypedCost_data();
    void addStoresTypedCost();
    void emptyLists_data();
    void emptyLists();
    void deleteMedicationTakesItsInteractions_data();
    void deleteMedicationTakesItsInteractions();
    void heldInteractionKeepsTheMedication();
    void printMedicationList();
    void interactionListWindow();
    void addPairStoresBothRows();
    void editKeepsBothRowsAlike_data();
    void editKeepsBothRowsAlike();
    void heldReverseRowStoresNothing();
    void heldPairRowDeletesNothing();
    void deletePair_data();
    void deletePair();
    void refusedPicks_data();
    void refusedPicks();
    void incompletePairStoresNothing();
    void spellCheckReaction();
    void globalFeeOnSiteWithoutRow();
    void globalFeeKeepsCents_data();
    void globalFeeKeepsCents();
    void globalFeeCancelStoresNothing();
    void menuCommandsOpenTheirWindows_data();
    void menuCommandsOpenTheirWindows();
    void screenshots();

private:
    // This is the global data module whose tables the windows share; tests inspect its table
    // states directly.
    TdtmVARDO& module() const { return *dtmVARDO; }
    // Builds the window through its list description, as the menu path would, and shows it.
    std::unique_ptr<TfrmCodeTableList> medicationWindow();
    std::unique_ptr<TfrmCodeTableList> interactionWindow();
    // The edit window over the interaction table's current row (or a row added first).
    std::unique_ptr<TfrmEditMedicalInteraction> editWindow(bool adding);
    // An empty number selects every row; otherwise only the rows naming that number on either
    // side.
    QList<PairRow> pairs(const QString& whereNumber = {});
    // Gives the key of one direction of a pair, used to hold that row as another station would.
    QString interactionKey(const QString& medicationNo, const QString& interactNo);
    // Selects an entry by name the way a user does, including the activated signal.
    static void pick(QComboBox* box, const QString& name);

    // Rebuilt for each test by init.
    std::unique_ptr<OperationsSite> m_site;
};

void TestMedications::init()
{
    m_site = std::make_unique<OperationsSite>();
}

void TestMedications::cleanup()
{
    // The hook is static, and printMedicationList sets it to a lambda capturing a local by
    // reference, so leaving it set would let later tests call into a dead frame.
    TfrmVardoRpts::previewHook = nullptr;
    m_site.reset();
}

std::unique_ptr<TfrmCodeTableList> TestMedications::medicationWindow()
{
    // The concrete class of the created window is checked by medicationListWindow and
    // menuCommandsOpenTheirWindows.
    std::unique_ptr<TfrmCodeTableList> w(MedicationListDescription().createWindow(m_site->modules()));
    w->show();
    return w;
}

std::unique_ptr<TfrmCodeTableList> TestMedications::interactionWindow()
{
    // Built through the interactions list description, then shown, the same way as
    // medicationWindow.
    std::unique_ptr<TfrmCodeTableList> w(
        MedicationInteractionsListDescription().createWindow(m_site->modules()));
    w->show();
    return w;
}

std::unique_ptr<TfrmEditMedicalInteraction> TestMedications::editWindow(bool adding)
{
    DataSet* rows = module().tblCFGMedInteract;
    // The table is opened only when closed, so a row a test has already located stays current.
    if (!rows->active()) rows->open();
    // When adding, a blank row is appended before the window is built, so the window opens on the
    // insert.
    if (adding) rows->append();
    auto w = std::make_unique<TfrmEditMedicalInteraction>(m_site->modules());
    w->show();
    return w;
}

QList<PairRow> TestMedications::pairs(const QString& whereNumber)
{
    QList<PairRow> list;
    QSqlQuery q(m_site->db());
    // A '*' in the first placeholder matches every row. Otherwise a row matches when the number is
    // on either side, so both rows of a pair come back. The ORDER BY keeps list comparisons
    // stable.
    q.prepare(QStringLiteral("SELECT MEDICATIONNO, MEDICATIONNAME, INTERACTNO, INTERACTNAME, REACTION FROM "
                             "CFGMEDINTERACTION WHERE ? = '*' OR MEDICATIONNO = ? OR INTERACTNO = ? "
                             "ORDER BY MEDICATIONNO, INTERACTNO"));
    // For example, pairs("10003") binds 10003 three times; '10003' = '*' is false, so only rows
    // with MEDICATIONNO or INTERACTNO 10003 are returned.
    const QString number = whereNumber.isEmpty() ? QStringLiteral("*") : whereNumber;
    q.addBindValue(number);
    q.addBindValue(number);
    q.addBindValue(number);
    // If the query fails, its error goes to the log and an empty list comes back, which the
    // caller's comparison then reports.
    if (!q.exec()) qWarning("%s", qPrintable(q.lastError().text()));
    while (q.next())
        list << PairRow{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                        q.value(3).toString(), q.value(4).toString()};
    return list;
}

QString TestMedications::interactionKey(const QString& medicationNo, const QString& interactNo)
{
    // A missing row gives an empty key, which heldInteractionKeepsTheMedication checks before
    // using it.
    return m_site
        ->scalar(QStringLiteral(
                     "SELECT UNIQUEKEY FROM CFGMEDINTERACTION WHERE MEDICATIONNO = ? AND INTERACTNO = ?"),
                 {medicationNo, interactNo})
        .toString();
}

void TestMedications::pick(QComboBox* box, const QString& name)
{
    // The test fails with the name if the box does not offer it.
    const int index = box->findText(name);
    QVERIFY2(index >= 0, qPrintable(name));
    box->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, the signal of a user choice, so it is emitted here
    // to run the window's pick handling.
    emit box->activated(index);
}

// ---- medications ----------------------------------------------------------------------

void TestMedications::medicationListWindow()
{
    // The medication table is closed on a fresh site, so finding it open below shows that the
    // window opened it.
    DataSet* meds = module().tblCFGMedication;
    QVERIFY(!meds->active());
    {
        auto w = medicationWindow();
        QCOMPARE(w->metaObject()->className(), "TfrmCFGMedication");
        QCOMPARE(w->windowTitle(), QStringLiteral("Medications Info"));
        QVERIFY(meds->active());
        // The captions are read by object name, the same names the tests click by.
        const QStringList captions = {buttonText(w.get(), "btnAdd"), buttonText(w.get(), "btnViewEdit"),
                                      buttonText(w.get(), "btnDelete"), buttonText(w.get(), "btnPrint"),
                                      buttonText(w.get(), "btnClose")};
        QCOMPARE(captions, (QStringList{"&Add A New Record", "&View/Edit Selected Record",
                                        "&Delete Selected Record", "&Print Medication List", "&Close"}));
        QAbstractItemModel* model = w->grid()->model();
        QStringList titles;
        for (int c = 0; c < model->columnCount(); ++c)
            titles << model->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(titles, (QStringList{"Name", "Number", "Cost", "Description", "Purpose"}));
        // The grid lists every medication in the table.
        QCOMPARE(model->rowCount(), m_site->count("SELECT COUNT(*) FROM CFGMEDICATION"));

        // View/Edit opens "Medication Info" on the current medication, without a navigator.
        QVERIFY(meds->locate("MEDICATIONNO", "10003"));
        // The probe runs on the dialog View/Edit opens; reached, checked after the click, proves
        // the dialog came up.
        auto probe = onNextEditorDialog([](QDialog* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Medication Info"));
            QCOMPARE(qobject_cast<QLineEdit*>(fieldControl(d, "MEDICATIONNAME"))->text(),
                     QStringLiteral("WARFARIN 5MG"));
            // The navigator's first-record button is either absent or hidden.
            QVERIFY(!d->findChild<QPushButton*>("btnFirst") ||
                    !d->findChild<QPushButton*>("btnFirst")->isVisible());
            d->reject();
        });
        clickButton(w.get(), "btnViewEdit");
        QVERIFY(probe->reached);
        w->close();
    }
    QVERIFY(meds->active()); // left open for the next window
}

void TestMedications::entryPatterns_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("stored");
    // Both masks are fetched from the code under test, so the rows check the masks the dialog
    // really uses.
    const QString number = MedicationNumberMask;
    const QString cost = MedicationCostMask();
    // Accepted number text comes back upper-cased: "a12-b" becomes "A12-B".
    QTest::newRow("number: letter first") << number << "a12-b" << true << "A12-B";
    QTest::newRow("number: digit first") << number << "1abc" << true << "1ABC";
    QTest::newRow("number: one character") << number << "7" << true << "7";
    // Refused shapes: a leading hyphen, more than five characters, or a blank inside.
    QTest::newRow("number: hyphen first") << number << "-123" << false << "";
    QTest::newRow("number: six characters") << number << "A12345" << false << "";
    QTest::newRow("number: blank inside") << number << "A1 2" << false << "";
    // The cost mask takes grouping commas, an exponent, a leading minus, or a full pair of
    // parentheses, and keeps the text as typed.
    QTest::newRow("cost: plain") << cost << "12.50" << true << "12.50";
    QTest::newRow("cost: thousands") << cost << "1,234.5" << true << "1,234.5";
    QTest::newRow("cost: exponent") << cost << "1.5e3" << true << "1.5e3";
    QTest::newRow("cost: leading minus") << cost << "-3" << true << "-3";
    QTest::newRow("cost: parentheses") << cost << "(2.25)" << true << "(2.25)";
    // An unclosed parenthesis, letters or a currency sign are refused.
    QTest::newRow("cost: open parenthesis") << cost << "(2.25" << false << "";
    QTest::newRow("cost: letters") << cost << "12a" << false << "";
    QTest::newRow("cost: currency sign") << cost << "$5" << false << "";
}

void TestMedications::entryPatterns()
{
    QFETCH(QString, mask);
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    QFETCH(QString, stored);
    // The mask is checked on its own, with no window involved.
    const EditMask parsed(mask);
    const EditMask::Result result = parsed.check(typed);
    QCOMPARE(result.state == EditMask::State::Acceptable, accepted);
    // The stored text is compared only for accepted input, since refused rows carry an empty
    // placeholder.
    if (accepted) QCOMPARE(result.text, stored);
}

void TestMedications::addStoresTypedCost_data()
{
    QTest::addColumn<QString>("cost");
    QTest::addColumn<double>("stored");
    // The typed cost is converted on save: "1,234.50" gives 1234.5, the parentheses in "(2.25)"
    // make it -2.25, and "1.5e1" gives 15.
    QTest::newRow("thousands and cents") << "1,234.50" << 1234.5;
    QTest::newRow("negative in parentheses") << "(2.25)" << -2.25;
    QTest::newRow("exponent") << "1.5e1" << 15.0;
}

void TestMedications::addStoresTypedCost()
{
    QFETCH(QString, cost);
    QFETCH(double, stored);
    auto w = medicationWindow();
    MessageScript script;
    // The whole dialog is filled in and confirmed inside the probe. The lowercase number "c10-9"
    // checks the mask's upper-casing on save.
    auto probe = onNextEditorDialog([&](QDialog* d) {
        typeInto(fieldControl(d, "MEDICATIONNAME"), "CLONIDINE 0.1MG");
        typeInto(fieldControl(d, "MEDICATIONNO"), "c10-9");
        typeInto(fieldControl(d, "COST"), cost);
        typeInto(fieldControl(d, "MEDICATIONDESCR"), "Tablet");
        clickButton(d, "btnOK");
    });
    clickButton(w.get(), "btnAdd");
    QVERIFY(probe->reached);
    // leftOpen means OK did not close the dialog; any message texts are printed to show why.
    QVERIFY2(!probe->leftOpen, qPrintable(script.shownTexts().join('|')));
    QVERIFY(script.shown().isEmpty());
    QSqlQuery q(m_site->db());
    QVERIFY(q.exec(
        "SELECT MEDICATIONNO, COST, UNIQUEKEY FROM CFGMEDICATION WHERE MEDICATIONNAME = 'CLONIDINE 0.1MG'"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("C10-9"));
    QCOMPARE(q.value(1).toDouble(), stored);
    // The new row received a 22-character unique key.
    QCOMPARE(q.value(2).toString().size(), 22);
}

void TestMedications::emptyLists_data()
{
    QTest::addColumn<QString>("table");
    QTest::newRow("medications") << "CFGMEDICATION";
    QTest::newRow("interactions") << "CFGMEDINTERACTION";
}

void TestMedications::emptyLists()
{
    QFETCH(QString, table);
    QSqlQuery q(m_site->db());
    // The table name comes only from the data rows above.
    QVERIFY(q.exec("DELETE FROM " + table));
    auto w = table == "CFGMEDICATION" ? medicationWindow() : interactionWindow();
    MessageScript script;
    // One OK answer is scripted for each of the two information boxes, one per button.
    script.answer(MsgButton::Ok).answer(MsgButton::Ok);
    clickButton(w.get(), "btnViewEdit");
    clickButton(w.get(), "btnDelete");
    QCOMPARE(script.shownTexts(),
             (QStringList{"There are no records to view or edit.", "There are no records to delete."}));
    QCOMPARE(script.shown().at(0).kind, MsgKind::Information);
    QCOMPARE(script.shown().at(1).kind, MsgKind::Information);
}

void TestMedications::deleteMedicationTakesItsInteractions_data()
{
    QTest::addColumn<bool>("yes");
    QTest::addColumn<bool>("numberShared");
    QTest::newRow("yes") << true << false;
    QTest::newRow("no") << false << false;
    // A second medication sharing number 10003 keeps the interactions from being deleted with
    // WARFARIN.
    QTest::newRow("another medication keeps the number") << true << true;
}

void TestMedications::deleteMedicationTakesItsInteractions()
{
    QFETCH(bool, yes);
    QFETCH(bool, numberShared);
    QSqlQuery q(m_site->db());
    if (numberShared)
        QVERIFY(q.exec("INSERT INTO CFGMEDICATION (MEDICATIONNAME, MEDICATIONNO, UNIQUEKEY) "
                       "VALUES ('WARFARIN 5MG GENERIC', '10003', 'kwarfaringeneric000001')"));
    // Counted after the optional insert, so the expected count after deleting is this number minus
    // one.
    const int medications = m_site->count("SELECT COUNT(*) FROM CFGMEDICATION");
    auto w = medicationWindow();
    QVERIFY(module().tblCFGMedication->locate("MEDICATIONNAME", "WARFARIN 5MG"));
    MessageScript script;
    script.answer(yes ? MsgButton::Yes : MsgButton::No);
    clickButton(w.get(), "btnDelete");
    // The interactions go with the medication unless another one keeps its number.
    QCOMPARE(script.shownTexts(), QStringList{MedicationDeleteQuestion(numberShared ? 0 : 2)});
    QVERIFY(script.shownTexts().at(0).startsWith("Are you sure you want to delete this record?"));
    QCOMPARE(script.shown().at(0).kind, MsgKind::Confirmation);
    QCOMPARE(m_site->count("SELECT COUNT(*) FROM CFGMEDICATION"), yes ? medications - 1 : medications);
    QCOMPARE(m_site->count("SELECT COUNT(*) FROM CFGMEDICATION WHERE MEDICATIONNAME = 'WARFARIN 5MG'"),
             yes ? 0 : 1);
    // The pair disappears only when the answer is Yes and no other medication holds 10003;
    // otherwise both rows stay.
    QCOMPARE(pairs("10003").size(), yes && !numberShared ? 0 : 2);
    // The grid is refreshed to match the table after the delete or the refusal.
    QCOMPARE(w->grid()->model()->rowCount(), m_site->count("SELECT COUNT(*) FROM CFGMEDICATION"));
}

void TestMedications::heldInteractionKeepsTheMedication()
{
    // The reverse row (10002, 10003) belongs to the medication's pair and is held as if by another
    // station.
    const QString key = interactionKey("10002", "10003");
    QVERIFY(!key.isEmpty());
    EditorLockHolder holder(
        {m_site->iniFile(), key, QStringLiteral("tblCFGMedInteract"), QStringLiteral("UNIQUEKEY")});
    QVERIFY(holder.locked());
    auto w = medicationWindow();
    QVERIFY(module().tblCFGMedication->locate("MEDICATIONNO", "10003"));
    MessageScript script;
    // Yes confirms the delete, and OK closes the error naming the station's user.
    script.answer(MsgButton::Yes).answer(MsgButton::Ok);
    clickButton(w.get(), "btnDelete");
    QCOMPARE(script.shown().size(), 2);
    QCOMPARE(script.shown().at(1).kind, MsgKind::Error);
    QVERIFY2(script.shown().at(1).text.contains("alice"), qPrintable(script.shown().at(1).text));
    // Nothing of the cascade was kept: the medication and both rows of its pair stay.
    QCOMPARE(m_site->count("SELECT COUNT(*) FROM CFGMEDICATION WHERE MEDICATIONNO = '10003'"), 1);
    QCOMPARE(pairs("10003").size(), 2);
    // The current row is left on the medication that could not be deleted.
    QCOMPARE(module().tblCFGMedication->fieldByName("MEDICATIONNO")->asString(), QStringLiteral("10003"));
}

void TestMedications::printMedicationList()
{
    auto w = medicationWindow();
    int shownRows = -1;
    // The hook runs while the preview is up. The report form exists only during printing, and the
    // layout's record count gives the rows printed.
    TfrmVardoRpts::previewHook = [&](TppPrintPreview* preview) {
        QVERIFY(frmVardoRpts);
        QCOMPARE(frmVardoRpts->rptMedList->name, QStringLiteral("rptMedList"));
        shownRows = preview->Previewer->Layout()->recordCount();
    };
    clickButton(w.get(), "btnPrint");
    // Every medication was printed.
    QCOMPARE(shownRows, m_site->count("SELECT COUNT(*) FROM CFGMEDICATION"));
    // Afterwards the busy cursor is gone, the report form is freed, and the medication table stays
    // open.
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(!frmVardoRpts);
    QVERIFY(module().tblCFGMedication->active());
}

// ---- interactions ---------------------------------------------------------------------

void TestMedications::interactionListWindow()
{
    DataSet* rows = module().tblCFGMedInteract;
    {
        auto w = interactionWindow();
        QCOMPARE(w->metaObject()->className(), "TfrmMedicationInteractionsList");
        QCOMPARE(w->windowTitle(), QStringLiteral("Medical Interactions"));
        // Opening this list opens the interaction table.
        QVERIFY(rows->active());
        QCOMPARE(buttonText(w.get(), "btnAdd"), QStringLiteral("&Add Interaction"));
        QCOMPARE(buttonText(w.get(), "btnViewEdit"), QStringLiteral("&View/Edit"));
        QCOMPARE(buttonText(w.get(), "btnDelete"), QStringLiteral("&Delete "));
        QCOMPARE(buttonText(w.get(), "btnClose"), QStringLiteral("&Close"));
        // The grid header groups columns; the first group starts at column 0 and the interacting
        // one at column 3.
        auto* header = qobject_cast<DbGridHeader*>(w->grid()->horizontalHeader());
        QVERIFY(header);
        QCOMPARE(header->groupTitle(0), QStringLiteral("Medication"));
        QCOMPARE(header->groupTitle(3), QStringLiteral("Interacting Medication"));
        QVERIFY(w->grid()->wordWrap());
        // In the medication's name order: IBUPROFEN before WARFARIN.
        QCOMPARE(gridColumn(w->grid(), 0), (QStringList{"IBUPROFEN 200MG", "WARFARIN 5MG"}));
        w->close();
    }
    // Closing this list closes the interaction table, unlike the medication list, which leaves its
    // table open.
    QVERIFY(!rows->active());
}

void TestMedications::addPairStoresBothRows()
{
    // Taken before the window appends its blank row, so the final count shows exactly two stored
    // rows.
    const int before = pairs().size();
    auto w = editWindow(true);
    QCOMPARE(w->windowTitle(), QStringLiteral("Reactions between Medications"));
    // On a new row, spell checking is available at once.
    QVERIFY(w->actSpellCheck->isEnabled());
    pick(w->dblMedName, "SERTRALINE 50MG");
    pick(w->dblInteractName, "TRAZODONE 50MG");
    // Picking a name fills its number from the medication list.
    QCOMPARE(w->dbedtMedNo->text(), QStringLiteral("10011"));
    QCOMPARE(w->dbedtMedInteractNo->text(), QStringLiteral("10019"));
    w->mmReactionComments->setFocus();
    QTest::keyClicks(w->mmReactionComments, "Serotonin syndrome.");
    MessageScript script;
    w->btnSaveAndExit->click();
    QVERIFY(script.shown().isEmpty());
    QCOMPARE(w->result(), int(QDialog::Accepted));
    // One saved pair gives two rows, one per direction, with names swapped and the same reaction.
    QCOMPARE(pairs().size(), before + 2);
    QCOMPARE(
        pairs("10011"),
        (QList<PairRow>{{"10011", "SERTRALINE 50MG", "10019", "TRAZODONE 50MG", "Serotonin syndrome."},
                        {"10019", "TRAZODONE 50MG", "10011", "SERTRALINE 50MG", "Serotonin syndrome."}}));
    // Every row, old and new, has a 22-character key.
    QCOMPARE(m_site->count("SELECT COUNT(*) FROM CFGMEDINTERACTION WHERE LENGTH(UNIQUEKEY) = 22"),
             before + 2);
}

void TestMedications::editKeepsBothRowsAlike_data()
{
    QTest::addColumn<bool>("changeInteracting");
    QTest::addColumn<bool>("oneSided");
    QTest::newRow("reaction changed") << false << false;
    // With the reverse row deleted beforehand, saving must create it again.
    QTest::newRow("reaction changed, reverse row missing") << false << true;
    // Switching the interacting medication to NAPROXEN must move the reverse row as well.
    QTest::newRow("interacting medication changed") << true << false;
}

// (WARFARIN, IBUPROFEN) edited: the reverse row says the same afterwards; when the
// interacting medication changes to NAPROXEN, the old reverse row goes.
void TestMedications::editKeepsBothRowsAlike()
{
    QFETCH(bool, changeInteracting);
    QFETCH(bool, oneSided);
    QSqlQuery q(m_site->db());
    // Deletes the (10002, 10003) row, leaving the WARFARIN side alone.
    if (oneSided) QVERIFY(q.exec("DELETE FROM CFGMEDINTERACTION WHERE MEDICATIONNO = '10002'"));
    module().tblCFGMedInteract->open();
    // Makes the WARFARIN side of the pair current before the window opens on it.
    QVERIFY(module().tblCFGMedInteract->locate("MEDICATIONNO;INTERACTNO", QVariantList{"10003", "10002"}));
    auto w = editWindow(false);
    QVERIFY(!w->actSpellCheck->isEnabled()); // browsing until something changes
    if (changeInteracting) {
        pick(w->dblInteractName, "NAPROXEN 250MG");
        QCOMPARE(w->dbedtMedInteractNo->text(), QStringLiteral("10014"));
    }
    w->mmReactionComments->setFocus();
    // Ctrl+End puts the cursor after the stored reaction, so the typed text is appended to
    // kBleeding.
    QTest::keyClick(w->mmReactionComments, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(w->mmReactionComments, " Watch the INR.");
    QVERIFY(w->actSpellCheck->isEnabled());
    MessageScript script;
    w->btnSaveAndExit->click();
    QVERIFY2(script.shown().isEmpty(), qPrintable(script.shownTexts().join('|')));
    // The expected text is "Increased risk of bleeding. Watch the INR." on both rows.
    const QString reaction = kBleeding + " Watch the INR.";
    if (changeInteracting) {
        QCOMPARE(pairs("10003"),
                 (QList<PairRow>{{"10003", "WARFARIN 5MG", "10014", "NAPROXEN 250MG", reaction},
                                 {"10014", "NAPROXEN 250MG", "10003", "WARFARIN 5MG", reaction}}));
        // After the switch, no row names IBUPROFEN's number 10002 any more.
        QCOMPARE(pairs("10002").size(), 0);
    } else {
        QCOMPARE(pairs("10003"),
                 (QList<PairRow>{{"10002", "IBUPROFEN 200MG", "10003", "WARFARIN 5MG", reaction},
                                 {"10003", "WARFARIN 5MG", "10002", "IBUPROFEN 200MG", reaction}}));
    }
}

void TestMedications::heldReverseRowStoresNothing()
{
    // The reverse row is held, so saving the edited row, which must also write its reverse, has to
    // fail as a whole.
    const QString key = interactionKey("10002", "10003");
    EditorLockHolder holder(
        {m_site->iniFile(), key, QStringLiteral("tblCFGMedInteract"), QStringLiteral("UNIQUEKEY")});
    QVERIFY(holder.locked());
    module().tblCFGMedInteract->open();
    QVERIFY(module().tblCFGMedInteract->locate("MEDICATIONNO;INTERACTNO", QVariantList{"10003", "10002"}));
    auto w = editWindow(false);
    w->mmReactionComments->setFocus();
    QTest::keyClicks(w->mmReactionComments, "Changed ");
    MessageScript script;
    script.answer(MsgButton::Ok);
    w->btnSaveAndExit->click();
    QCOMPARE(script.shown().size(), 1);
    QCOMPARE(script.shown().at(0).kind, MsgKind::Error);
    QVERIFY(script.shown().at(0).text.contains("alice"));
    // The error ends with the procedure that raised it.
    QVERIFY(
        script.shown().at(0).text.endsWith(" / Procedure : TfrmEditMedicalInteraction.btnSaveAndExitClick"));
    // Nothing stored; the window stays open with what was typed.
    QCOMPARE(m_site->count("SELECT COUNT(*) FROM CFGMEDINTERACTION WHERE REACTION LIKE 'Changed%'"), 0);
    QVERIFY(w->isVisible());
    // The row stays in Edit state so the typed text can still be saved or discarded; Cancel
    // returns the table to Browse.
    QCOMPARE(module().tblCFGMedInteract->state(), DataSetState::Edit);
    QVERIFY(w->mmReactionComments->toPlainText().startsWith("Changed "));
    w->btnCancel->click();
    QCOMPARE(module().tblCFGMedInteract->state(), DataSetState::Browse);
}

// Deleting a pair row that another station holds deletes neither row: the reverse row,
// deleted first, comes back with the unit.
void TestMedications::heldPairRowDeletesNothing()
{
    const QString key = interactionKey("10003", "10002");
    EditorLockHolder holder(
        {m_site->iniFile(), key, QStringLiteral("tblCFGMedInteract"), QStringLiteral("UNIQUEKEY")});
    QVERIFY(holder.locked());
    auto w = interactionWindow();
    // The current grid row is the held WARFARIN row itself.
    QVERIFY(module().tblCFGMedInteract->locate("MEDICATIONNO", "10003"));
    MessageScript script;
    script.answer(MsgButton::Yes).answer(MsgButton::Ok);
    clickButton(w.get(), "btnDelete");
    QCOMPARE(script.shown().size(), 2);
    QCOMPARE(script.shown().at(1).kind, MsgKind::Error);
    QVERIFY2(script.shown().at(1).text.contains("alice"), qPrintable(script.shown().at(1).text));
    // Both rows survive in the table and in the grid.
    QCOMPARE(pairs().size(), 2);
    QCOMPARE(w->grid()->model()->rowCount(), 2);
}

void TestMedications::deletePair_data()
{
    QTest::addColumn<QString>("medicationNo");
    QTest::addColumn<bool>("oneSided");
    // Deleting from either side removes both rows.
    QTest::newRow("either row, both go") << "10002" << false;
    QTest::newRow("the other row, both go") << "10003" << false;
    // A row without its reverse is deleted alone, with no error.
    QTest::newRow("a row without its reverse") << "10003" << true;
}

void TestMedications::deletePair()
{
    QFETCH(QString, medicationNo);
    QFETCH(bool, oneSided);
    QSqlQuery q(m_site->db());
    if (oneSided) QVERIFY(q.exec("DELETE FROM CFGMEDINTERACTION WHERE MEDICATIONNO = '10002'"));
    auto w = interactionWindow();
    QVERIFY(module().tblCFGMedInteract->locate("MEDICATIONNO", medicationNo));
    const QString name = module().tblCFGMedInteract->fieldByName("MEDICATIONNAME")->asString();
    const QString other = module().tblCFGMedInteract->fieldByName("INTERACTNAME")->asString();
    MessageScript script;
    script.answer(MsgButton::Yes);
    clickButton(w.get(), "btnDelete");
    // The question names both sides, for example "Delete interaction: WARFARIN 5MG ---> IBUPROFEN
    // 200MG".
    QCOMPARE(script.shownTexts(), QStringList{MedicationInteractionDeleteQuestion(name, other)});
    QCOMPARE(script.shownTexts().at(0), QStringLiteral("Delete interaction: ") + name + " ---> " + other);
    QCOMPARE(pairs().size(), 0);
    QCOMPARE(w->grid()->model()->rowCount(), 0);
}

void TestMedications::refusedPicks_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("oneSided");
    QTest::newRow("same on both sides")
        << "WARFARIN 5MG"
        << "WARFARIN 5MG" << TfrmEditMedicalInteraction::SameMedicationText << false;
    QTest::newRow("stored pair") << "WARFARIN 5MG"
                                 << "IBUPROFEN 200MG" << TfrmEditMedicalInteraction::PairExistsText << false;
    // A one-sided pair is not refused when picked in reverse; saving completes it instead.
    QTest::newRow("reverse of a one-sided pair") << "IBUPROFEN 200MG"
                                                 << "WARFARIN 5MG" << QString() << true;
}

void TestMedications::refusedPicks()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, message);
    QFETCH(bool, oneSided);
    QSqlQuery q(m_site->db());
    // Deletes the IBUPROFEN side, leaving only (WARFARIN, IBUPROFEN) stored.
    if (oneSided) QVERIFY(q.exec("DELETE FROM CFGMEDINTERACTION WHERE MEDICATIONNO = '10002'"));
    auto w = editWindow(true);
    w->mmReactionComments->setFocus();
    // The reaction is typed before the picks, to show that a refused pick does not lose it.
    QTest::keyClicks(w->mmReactionComments, "Stomach bleeding.");
    MessageScript script;
    if (!message.isEmpty()) script.answer(MsgButton::Ok);
    pick(w->dblMedName, first);
    pick(w->dblInteractName, second);
    if (!message.isEmpty()) {
        QCOMPARE(script.shownTexts(), QStringList{message});
        QCOMPARE(script.shown().at(0).kind, MsgKind::Information);
        // The second pick is undone; the rest of the row stays.
        QCOMPARE(w->dblInteractName->currentIndex(), -1);
        QVERIFY(w->dbedtMedInteractNo->text().isEmpty());
        QCOMPARE(w->dblMedName->currentText(), first);
        QCOMPARE(w->mmReactionComments->toPlainText(), QStringLiteral("Stomach bleeding."));
        w->btnCancel->click();
        // Only the two demo rows remain.
        QCOMPARE(m_site->count("SELECT COUNT(*) FROM CFGMEDINTERACTION"), 2);
        return;
    }
    // (IBUPROFEN, WARFARIN) is stored; the existing (WARFARIN, IBUPROFEN) is not doubled and
    // now says the same.
    w->btnSaveAndExit->click();
    QVERIFY(script.shown().isEmpty());
    QCOMPARE(pairs(),
             (QList<PairRow>{{"10002", "IBUPROFEN 200MG", "10003", "WARFARIN 5MG", "Stomach bleeding."},
                             {"10003", "WARFARIN 5MG", "10002", "IBUPROFEN 200MG", "Stomach bleeding."}}));
}

void TestMedications::incompletePairStoresNothing()
{
    auto w = editWindow(true);
    // Both picks are valid, but no reaction is typed.
    pick(w->dblMedName, "LISINOPRIL 10MG");
    pick(w->dblInteractName, "NAPROXEN 250MG");
    MessageScript script;
    script.answer(MsgButton::Ok);
    w->btnSaveAndExit->click();
    QCOMPARE(script.shownTexts(), QStringList{TfrmEditMedicalInteraction::IncompleteText});
    QCOMPARE(m_site->count("SELECT COUNT(*) FROM CFGMEDINTERACTION"), 2);
    QVERIFY(w->isVisible()); // open for the correction
    w->mmReactionComments->setFocus();
    QTest::keyClicks(w->mmReactionComments, "Kidney strain.");
    w->btnSaveAndExit->click();
    // The corrected pair adds its two rows to the two demo rows.
    QCOMPARE(m_site->count("SELECT COUNT(*) FROM CFGMEDINTERACTION"), 4);
}

// A misspelt word of a reaction is offered suggestions; a word added to the user's own word
// list is known to the next check, also in a new window.
void TestMedications::spellCheckReaction()
{
    {
        auto w = editWindow(true);
        MessageScript script;
        script.answer(MsgButton::Ok);
        // With an empty reaction, the check only reports that there is nothing to check, though
        // the checker is already loaded.
        w->actSpellCheck->trigger();
        QCOMPARE(script.shownTexts(), QStringList{TfrmEditMedicalInteraction::NothingToCheckText});
        QVERIFY(w->spellChecker() && w->spellChecker()->isReady());

        w->mmReactionComments->setFocus();
        QTest::keyClicks(w->mmReactionComments, "Risk of bleding with Xarelto.");
        QStringList suggestions;
        // The dialog first stops at "bleding", which is corrected to "bleeding", then at
        // "Xarelto", which is added to the user's word list.
        auto probe = onNextModal<SpellCheckDialog>([&](SpellCheckDialog* dialog) {
            QCOMPARE(dialog->word(), QStringLiteral("bleding"));
            for (int i = 0; i < dialog->lstSuggestions->count(); ++i)
                suggestions << dialog->lstSuggestions->item(i)->text();
            dialog->edtChangeTo->setText("bleeding");
            dialog->btnChange->click();
            QCOMPARE(dialog->word(), QStringLiteral("Xarelto"));
            dialog->btnAdd->click();
        });
        // Earlier messages are cleared, so only the closing message of this run is compared.
        script.clearShown();
        script.answer(MsgButton::Ok);
        w->actSpellCheck->trigger();
        QVERIFY(probe->reached);
        QVERIFY2(suggestions.contains("bleeding"), qPrintable(suggestions.join(',')));
        QCOMPARE(script.shownTexts(), QStringList{SpellCheckCompleteText});
        QCOMPARE(w->mmReactionComments->toPlainText(), QStringLiteral("Risk of bleeding with Xarelto."));
        // The correction reaches the REACTION field of the row, not only the edit box.
        QCOMPARE(module().tblCFGMedInteract->fieldByName("REACTION")->asString(),
                 QStringLiteral("Risk of bleeding with Xarelto."));
        w->btnCancel->click();
    }
    // The user's word list lives in the site configuration folder, under the user's name.
    QVERIFY(QFile::exists(SpellChecker::userDictionaryFile(m_site->configFolder(), "ADMIN")));
    auto w = editWindow(true);
    w->mmReactionComments->setFocus();
    QTest::keyClicks(w->mmReactionComments, "Xarelto raises the risk.");
    // The word added in the first window is known in this second one.
    QVERIFY(w->spellChecker()->isKnown("Xarelto"));
    QVERIFY(!w->spellChecker()->nextMisspelling(w->mmReactionComments->toPlainText()));
    MessageScript script;
    script.answer(MsgButton::Ok);
    w->actSpellCheck->trigger(); // no unknown word: no dialog, only the closing message
    QCOMPARE(script.shownTexts(), QStringList{SpellCheckCompleteText});
    w->btnCancel->click();
}

// ---- global medical fee ---------------------------------------------------------------

void TestMedications::globalFeeOnSiteWithoutRow()
{
    QSqlQuery q(m_site->db());
    // Removes the only fee row, as on a site that never had one.
    QVERIFY(q.exec("DELETE FROM CFGGlobalFees"));
    {
        TfrmCFGGlobalMedicalFee w(m_site->modules());
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("Global Medical Fee Settings"));
        // OK works even though there is no row to edit.
        QVERIFY(w.btnOK->isEnabled());
        // The booking fee box is hidden in this window.
        QVERIFY(!w.dbedtBookingFee->isVisible());
        w.dbedtGlobalMedicalFee->setFocus();
        // Selecting all makes the typed text replace the current value.
        w.dbedtGlobalMedicalFee->selectAll();
        QTest::keyClicks(w.dbedtGlobalMedicalFee, "7.35");
        MessageScript script;
        w.btnOK->click();
        QVERIFY(script.shown().isEmpty());
    }
    // OK created exactly one row.
    QCOMPARE(m_site->count("SELECT COUNT(*) FROM CFGGlobalFees"), 1);
    QCOMPARE(m_site->scalar("SELECT GLOBALMEDVISITCOST FROM CFGGlobalFees").toDouble(), 7.35);
    QCOMPARE(m_site->scalar("SELECT LENGTH(UNIQUEKEY) FROM CFGGlobalFees").toInt(), 22);
    // The data module's fee lookup reads the new value.
    QCOMPARE(module().GetFees("GLOBALMEDVISITCOST"), 7.35);
}

void TestMedications::globalFeeKeepsCents_data()
{
    QTest::addColumn<double>("stored");
    QTest::addColumn<QString>("shown");
    // The fee is shown with cents and grouping, and negatives in parentheses: 1234.5 shows as
    // "1,234.50" and -3.5 as "(3.50)".
    QTest::newRow("cents") << 5.25 << "5.25";
    QTest::newRow("thousands") << 1234.5 << "1,234.50";
    QTest::newRow("negative") << -3.5 << "(3.50)";
}

// The fee shows its cents, and OK without a change stores them unchanged.
void TestMedications::globalFeeKeepsCents()
{
    QFETCH(double, stored);
    QFETCH(QString, shown);
    QSqlQuery q(m_site->db());
    q.prepare("UPDATE CFGGlobalFees SET GLOBALMEDVISITCOST = ?");
    q.addBindValue(stored);
    QVERIFY(q.exec());
    TfrmCFGGlobalMedicalFee w(m_site->modules());
    w.show();
    QCOMPARE(w.dbedtGlobalMedicalFee->text(), shown);
    // Parsing the shown text gives back the exact stored number, so OK without an edit writes the
    // same value.
    QCOMPARE(w.dbedtGlobalMedicalFee->valueFromText(shown), stored);
    w.btnOK->click();
    QCOMPARE(m_site->scalar("SELECT GLOBALMEDVISITCOST FROM CFGGlobalFees").toDouble(), stored);
}

void TestMedications::globalFeeCancelStoresNothing()
{
    // Read as text so the comparison after Cancel is exact.
    const QString before = m_site->scalar("SELECT GLOBALMEDVISITCOST FROM CFGGlobalFees").toString();
    {
        TfrmCFGGlobalMedicalFee w(m_site->modules());
        w.show();
        w.dbedtGlobalMedicalFee->setFocus();
        w.dbedtGlobalMedicalFee->selectAll();
        QTest::keyClicks(w.dbedtGlobalMedicalFee, "99");
        w.btnOK->setFocus(); // the box writes its value into the row
        w.btnCancel->click();
        // Cancel discards the edit and returns the table to Browse.
        QCOMPARE(module().tblCFGGlobalFees->state(), DataSetState::Browse);
    }
    QCOMPARE(m_site->scalar("SELECT GLOBALMEDVISITCOST FROM CFGGlobalFees").toString(), before);
    // A fresh site without the row: Cancel adds none.
    QSqlQuery q(m_site->db());
    // Removing the row shows that Cancel on an empty table does not create one.
    QVERIFY(q.exec("DELETE FROM CFGGlobalFees"));
    {
        TfrmCFGGlobalMedicalFee w(m_site->modules());
        w.show();
        w.btnCancel->click();
    }
    QCOMPARE(m_site->count("SELECT COUNT(*) FROM CFGGlobalFees"), 0);
}

// ---- menu and pictures ----------------------------------------------------------------

void TestMedications::menuCommandsOpenTheirWindows_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("windowClass");
    QTest::newRow("Medications") << EditorCommand::Medications << "TfrmCFGMedication";
    QTest::newRow("Medical Interactions")
        << EditorCommand::MedicalInteractions << "TfrmMedicationInteractionsList";
    QTest::newRow("Global Medical Fee") << EditorCommand::GlobalMedicalFee << "TfrmCFGGlobalMedicalFee";
}

void TestMedications::menuCommandsOpenTheirWindows()
{
    QFETCH(QString, command);
    QFETCH(QString, windowClass);
    // The menu path reports whether the command is registered, whether a window opened, and that
    // window's class.
    const auto window = m_site->openFromMenu(command);
    QVERIFY(window.registered);
    QVERIFY(window.opened);
    QCOMPARE(window.className, windowClass);
}

void TestMedications::screenshots()
{
    // When no folder is set, the pictures are not saved and the final file check is skipped.
    const QString folder = qEnvironmentVariable("JAILCFG_SCREENSHOT_DIR");
    {
        auto w = medicationWindow();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        saveScreenshot(w->grab(), "medications.png");
        // No horizontal scroll bar means every column fits.
        QVERIFY(!w->grid()->horizontalScrollBar()->isVisible()); // every column shows
        QPixmap dialog;
        auto probe = onNextEditorDialog([&](QDialog* d) {
            QVERIFY(QTest::qWaitForWindowExposed(d));
            // The dialog is captured while it is up, then rejected so nothing changes.
            dialog = d->grab();
            d->reject();
        });
        clickButton(w.get(), "btnViewEdit");
        QVERIFY(probe->reached);
        saveScreenshot(dialog, "medication-edit.png");
    }
    auto list = interactionWindow();
    QVERIFY(QTest::qWaitForWindowExposed(list.get()));
    saveScreenshot(list->grab(), "medical-interactions.png");
    // The edit window opens on the WARFARIN row.
    QVERIFY(module().tblCFGMedInteract->locate("MEDICATIONNO", "10003"));
    auto edit = editWindow(false);
    QVERIFY(QTest::qWaitForWindowExposed(edit.get()));
    saveScreenshot(edit->grab(), "medical-interaction-edit.png");
    edit->btnCancel->click();
    TfrmCFGGlobalMedicalFee fee(m_site->modules());
    fee.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fee));
    saveScreenshot(fee.grab(), "global-medical-fee.png");
    fee.btnCancel->click();
    // With a folder set, the first picture must have been written there.
    if (!folder.isEmpty()) QVERIFY(QFile::exists(QDir(folder).filePath("medications.png")));
}

QTEST_MAIN(TestMedications)
#include "tst_medications.moc"
