// The custody evaluation window on the demonstration site: the question tabs and the keys
// their answers are stored under, answers added, edited, cancelled and deleted, the
// thresholds read and written, the questions and messages it shows, a blank answer never
// posted by any path, the thresholds written also when the tab shown has no answer, the
// threshold boxes taking whole numbers only, and another station's record lock. When the
// environment variable JAILCFG_SCREENSHOT_DIR names a folder, the window's picture is
// saved there as custody-points.png.
#include "DataModules.h"
#include "ModalHelper.h"
#include "TestSite.h"
#include "app/EditorRegistry.h"
#include "classification/ClassificationWindows.h"
#include "classification/dmCustAssessPoints.h"
#include "classification/fmCFGCustAssessPoints.h"
#include "desktop/Vardo.h"
#include "foundation/KvMSAccess.h"
#include "platform/DataSet.h"
#include "platform/MessageService.h"
#include "settings/dmSharedINI.h"
#include "widgets/DbGrid.h"
#include "widgets/TabRows.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>
#include <memory>

namespace {

// Settings group in SharedINI that holds the five thresholds. storedThresholds, the deletes and
// the restores all address the values by this group and the names below.
const QString kGroup = QStringLiteral("CustodyAssesment");
// Setting names in the same order as thresholdBoxes, so index i of one pairs with index i of the
// other. The demo site stores 10, 12, 5, 11 and 4 in this order.
const QStringList kThresholdNames = {"HighCustodyScore", "TotalCustodyScoreMax", "HighCustodyScoreMed1",
                                     "HighCustodyScoreMed2", "HighCustodyScoreMin1"};

// Spin boxes in kThresholdNames order. The box named HighCustodyScore1 holds HighCustodyScore, and
// the TotalCustodyScore1 to 4 boxes hold the other four names in turn. For example,
// edtTotalCustodyScore3 is HighCustodyScoreMed2.
QList<QSpinBox*> thresholdBoxes(TfrmCFGCustAssessPoints* w)
{
    return {w->edtHighCustodyScore1, w->edtTotalCustodyScore1, w->edtTotalCustodyScore2,
            w->edtTotalCustodyScore3, w->edtTotalCustodyScore4};
}

// Types the answer into the grid's answer cell, as a person does.
void typeAnswer(TfrmCFGCustAssessPoints* w, const QString& text)
{
    DbGrid* grid = w->dgrCustodyEval;
    grid->setFocus();
    // F2 opens the editor of the current cell. The editor then takes focus, so it is found through
    // focusWidget rather than by searching the grid.
    QTest::keyClick(grid, Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY2(editor, "no cell editor");
    // Selecting everything first makes the typed text replace the cell's value instead of being
    // added to it.
    editor->selectAll();
    QTest::keyClicks(editor, text);
}

// Writes the fields on the answers dataset directly, without the grid. It is called only after Add
// or Edit has put the current row into Insert or Edit state.
void setAnswer(TfrmCFGCustAssessPoints* w, const QString& answer, int points)
{
    w->Answers()->fieldByName(QStringLiteral("ANSWER"))->setAsString(answer);
    w->Answers()->fieldByName(QStringLiteral("POINTS"))->setValue(points);
}

} // namespace

// One demonstration site is shared by every slot. A slot that changes rows or settings puts them
// back before it ends, so the next slot again sees the three answers of question A and the
// thresholds 10, 12, 5, 11, 4.
class TestCustAssessPoints : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestSite> m_site;
    // Opens the shared settings module that modules() hands to each window. cleanupTestCase resets
    // it before the site it was opened on.
    std::unique_ptr<DataModules<TdtmSharedINI>> m_modules;

    // Context given to every window and to the editor registry. Only the shared settings module is
    // filled in.
    EditorContext modules() const { return EditorContext{.sharedIni = dtmSharedINI}; }
    // Shows a fresh window and waits for it to become active, so focus and keyboard steps such as
    // typeAnswer reach it. A window that never becomes active only logs a warning, and the checks
    // that follow then fail on their own terms.
    std::unique_ptr<TfrmCFGCustAssessPoints> window()
    {
        auto w = std::make_unique<TfrmCFGCustAssessPoints>(modules());
        w->show();
        if (!QTest::qWaitForWindowActive(w.get())) qWarning("window not active");
        return w;
    }
    // Counts stored rows for a question key. The default null answer counts every row of the key.
    // Any other value, an empty but non-null string included, counts only rows with exactly that
    // answer.
    int answers(const QString& key, const QString& answer = {})
    {
        return answer.isNull()
                   ? m_site->count(
                         QStringLiteral("SELECT COUNT(*) FROM CfgCustAssessPoints WHERE QUESTION = ?"), {key})
                   : m_site->count(
                         QStringLiteral(
                             "SELECT COUNT(*) FROM CfgCustAssessPoints WHERE QUESTION = ? AND ANSWER = ?"),
                         {key, answer});
    }
    // Returns the five stored values in kThresholdNames order, so the result can be compared with
    // one expected string list.
    QStringList storedThresholds()
    {
        QStringList values;
        for (const QString& name : kThresholdNames)
            values << m_site->setting(kGroup, name);
        return values;
    }

private slots:
    void initTestCase()
    {
        // The application singleton is initialized before the site or any data module is opened.
        TKvApplication::Instance().Initialize();
        // A demonstration site, whose seeded answers and thresholds are the values the slots
        // expect.
        m_site = std::make_unique<TestSite>(TestSite::Options{.demo = true});
        m_modules = std::make_unique<DataModules<TdtmSharedINI>>(dtmSharedINI);
    }
    void cleanupTestCase()
    {
        // Modules go before the site they were opened on.
        m_modules.reset();
        m_site.reset();
    }

    void opensOnTheFirstQuestion()
    {
        MessageScript script;
        auto w = window();
        QCOMPARE(w->windowTitle(), QStringLiteral("Custody Evaluation"));
        QCOMPARE(w->size(), QSize(800, 600));
        // Twenty tabs: ten questions, each followed by its reclass tab.
        QCOMPARE(w->RzPageControl1->count(), 20);
        QCOMPARE(w->RzPageControl1->currentIndex(), 0);
        QVERIFY(w->dtmCFGCustAssessPoints);
        // The answers of question A, by their points.
        DataSet* ds = w->Answers();
        // Three demo answers are stored under key A. The grid's first column shows their answer
        // text.
        QCOMPARE(ds->rowCount(), 3);
        QStringList shown;
        for (int r = 0; r < ds->rowCount(); ++r)
            shown << w->dgrCustodyEval->model()->index(r, 0).data().toString();
        QCOMPARE(shown, QStringList({"LOW", "MODERATE", "HIGH"}));
        QList<int> values;
        for (QSpinBox* box : thresholdBoxes(w.get()))
            values << box->value();
        // The demo values, in box order, which matches kThresholdNames.
        QCOMPARE(values, QList<int>({10, 12, 5, 11, 4}));
        QCOMPARE(w->btnCancel->text(), QStringLiteral("Ca&ncel"));
        QVERIFY(w->actEdit->isEnabled());
        // In Browse state nothing is pending, so Edit is offered and Save and Cancel are not.
        QVERIFY(!w->actSave->isEnabled() && !w->actCancel->isEnabled());
        QVERIFY(script.shown().isEmpty());
    }

    void withoutStoredThresholdsAllAreZero()
    {
        // Saved first because the deletes below remove the rows, and the loop at the end writes
        // the same values back.
        const QStringList before = storedThresholds();
        for (const QString& name : kThresholdNames)
            m_site->exec(QStringLiteral("DELETE FROM SharedINI WHERE VariableGroup = ? AND VariableId = ?"),
                         {kGroup, name});
        MessageScript script;
        auto w = window();
        // With the settings missing, every box shows 0 rather than staying empty.
        for (QSpinBox* box : thresholdBoxes(w.get()))
            QCOMPARE(box->text(), QStringLiteral("0"));
        w.reset();
        for (int i = 0; i < kThresholdNames.size(); ++i)
            m_site->setSetting(kGroup, kThresholdNames.at(i), before.at(i));
    }

    // Tab index, caption and label text, paired with the key under which answers are stored. From
    // question E on, the key does not follow the caption letter: E is stored as EE, F as E, G as
    // F, and so on down to J as I. Each reclass tab adds a lower-case a, so tab 11, Question F
    // (Reclass), uses Ea.
    void answersAreStoredUnderTheQuestionsKey_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        const QString severity =
            "Severity of Current Offense (Score the most severe current offense or detainer charge)";
        const QString prior = "Severity of Prior Criminal Convictions (Score the most severe prior "
                              "conviction in the past 10 years)";
        const QString felonies = "Prior Felony Convictions - Adult or Juvenile (in the past 10 years)";
        QTest::newRow("A") << 0 << "Question A" << severity << "A";
        QTest::newRow("A reclass") << 1 << "Question A (Reclass)" << severity << "Aa";
        QTest::newRow("B") << 2 << "Question B" << prior << "B";
        QTest::newRow("B reclass") << 3 << "Question B (Reclass)" << prior << "Ba";
        QTest::newRow("C") << 4 << "Question C"
                           << "History of Escape or Attempts to Escape"
                           << "C";
        QTest::newRow("C reclass") << 5 << "Question C (Reclass)"
                                   << "History of Escape or Attempts to Escape"
                                   << "Ca";
        QTest::newRow("D") << 6 << "Question D"
                           << "History of Institutional Violence"
                           << "D";
        QTest::newRow("D reclass") << 7 << "Question D (Reclass)"
                                   << "History of Institutional Violence"
                                   << "Da";
        QTest::newRow("E is EE") << 8 << "Question E"
                                 << "Inmate Sexual Assault Risk Assessment"
                                 << "EE";
        QTest::newRow("E reclass") << 9 << "Question E (Reclass)"
                                   << "Inmate Sexual Assault Risk Assessment"
                                   << "EEa";
        QTest::newRow("F is E") << 10 << "Question F" << felonies << "E";
        QTest::newRow("F reclass") << 11 << "Question F (Reclass)" << felonies << "Ea";
        QTest::newRow("G is F") << 12 << "Question G"
                                << "Drug / Alcohol History"
                                << "F";
        QTest::newRow("G reclass") << 13 << "Question G (Reclass)"
                                   << "Number of Disciplinary Reports (in the past 12 months)"
                                   << "Fa";
        QTest::newRow("H is G") << 14 << "Question H"
                                << "Age"
                                << "G";
        QTest::newRow("H reclass") << 15 << "Question H (Reclass)"
                                   << "Most Severe Disciplinary Reports (in the last 12 months)"
                                   << "Ga";
        QTest::newRow("I is H") << 16 << "Question I"
                                << "Education"
                                << "H";
        QTest::newRow("I reclass") << 17 << "Question I (Reclass)"
                                   << "Age"
                                   << "Ha";
        QTest::newRow("J is I") << 18 << "Question J"
                                << "Employment"
                                << "I";
        QTest::newRow("J reclass") << 19 << "Question J (Reclass)"
                                   << "Program Participation /  Work Performance"
                                   << "Ia";
    }
    void answersAreStoredUnderTheQuestionsKey()
    {
        QFETCH(int, tab);
        QFETCH(QString, caption);
        QFETCH(QString, text);
        QFETCH(QString, key);
        MessageScript script;
        auto w = window();
        // Each tab's caption and the first label on its page must match the row's text.
        QCOMPARE(w->RzPageControl1->tabText(tab), caption);
        QCOMPARE(w->RzPageControl1->widget(tab)->findChild<QLabel*>()->text(), text);
        w->RzPageControl1->setCurrentIndex(tab);
        // Before the add, the grid already lists exactly the stored answers of this key.
        const int before = answers(key);
        QCOMPARE(w->Answers()->rowCount(), before);
        // Add puts the dataset in Insert, which turns on Save and Cancel and turns off Edit.
        w->btnAdd->click();
        QCOMPARE(w->Answers()->state(), DataSetState::Insert);
        QVERIFY(w->btnSave->isEnabled() && w->btnCancel->isEnabled() && !w->btnEdit->isEnabled());
        // Typed in lower case through the grid's editor, so the check that follows can show the
        // conversion to upper case.
        typeAnswer(w.get(), QStringLiteral("repeat offender"));
        w->btnSave->click();
        QCOMPARE(w->Answers()->state(), DataSetState::Browse);
        QCOMPARE(answers(key, QStringLiteral("REPEAT OFFENDER")), 1); // typed in upper case
        QCOMPARE(answers(key), before + 1);
        QCOMPARE(w->Answers()->rowCount(), before + 1); // the list was read again
        // The new row received a generated UNIQUEKEY 22 characters long.
        QCOMPARE(m_site->count(QStringLiteral("SELECT COUNT(*) FROM CfgCustAssessPoints WHERE ANSWER = ? AND "
                                              "length(UNIQUEKEY) = 22"),
                               {QStringLiteral("REPEAT OFFENDER")}),
                 1);
        QVERIFY(script.shown().isEmpty());
        // Removes the added row so later slots see the demo counts again.
        m_site->exec(QStringLiteral("DELETE FROM CfgCustAssessPoints WHERE ANSWER = 'REPEAT OFFENDER'"));
    }

    void blankAnswerIsRefusedOnSave()
    {
        MessageScript script;
        // Ok answers the blank-answer message that Save is expected to show.
        script.answer(MsgButton::Ok);
        auto w = window();
        w->btnAdd->click();
        // A threshold is changed before Save so the test can show thresholds are written even
        // though the row is refused.
        w->edtHighCustodyScore1->setValue(14);
        w->btnSave->click();
        QCOMPARE(script.shownTexts(), QStringList{TfrmCFGCustAssessPoints::BlankAnswerMessage});
        QCOMPARE(script.shown().at(0).caption, MessageService::applicationTitle());
        QCOMPARE(w->Answers()->state(), DataSetState::Browse); // the row is discarded
        // Question A still has its three demo answers.
        QCOMPARE(answers(QStringLiteral("A")), 3);
        // The thresholds are written all the same.
        QCOMPARE(m_site->setting(kGroup, QStringLiteral("HighCustodyScore")), QStringLiteral("14"));
        // Puts back the demo value.
        m_site->setSetting(kGroup, QStringLiteral("HighCustodyScore"), QStringLiteral("10"));
    }

    void addNeverPostsABlankAnswer()
    {
        MessageScript script;
        script.answer(MsgButton::Ok);
        auto w = window();
        w->btnAdd->click();
        w->btnAdd->click(); // the first row is still blank
        QCOMPARE(script.shownTexts(), QStringList{TfrmCFGCustAssessPoints::BlankAnswerMessage});
        QCOMPARE(answers(QStringLiteral("A")), 3);
        QCOMPARE(w->Answers()->state(), DataSetState::Insert); // the new row
        // A row with its answer is posted by the next Add.
        setAnswer(w.get(), QStringLiteral("SEVERE"), 6);
        // With an answer set, Add posts the pending row and starts another insert.
        w->btnAdd->click();
        QCOMPARE(answers(QStringLiteral("A"), QStringLiteral("SEVERE")), 1);
        QCOMPARE(w->Answers()->state(), DataSetState::Insert);
        // Cancel drops only the second, still blank insert. The posted SEVERE row stays, so A now
        // has four answers.
        w->btnCancel->click();
        QCOMPARE(w->Answers()->state(), DataSetState::Browse);
        QCOMPARE(answers(QStringLiteral("A")), 4);
        // Removes the posted row to restore the demo count of three.
        m_site->exec(QStringLiteral("DELETE FROM CfgCustAssessPoints WHERE ANSWER = 'SEVERE'"));
    }

    void leavingTheRowInTheGridNeverPostsABlankAnswer()
    {
        MessageScript script;
        script.answer(MsgButton::Ok);
        auto w = window();
        w->btnAdd->click();
        // Moving to another row posts the row first: refused, the row stays to be typed.
        w->dgrCustodyEval->setCurrentIndex(w->dgrCustodyEval->model()->index(0, 0));
        QCOMPARE(script.shownTexts(), QStringList{TfrmCFGCustAssessPoints::BlankAnswerMessage});
        QCOMPARE(w->Answers()->state(), DataSetState::Insert);
        QCOMPARE(answers(QStringLiteral("A")), 3);
        // Discards the blank row still waiting to be typed.
        w->btnCancel->click();
    }

    void closingOnATabWithoutAnswersWritesTheThresholds()
    {
        MessageScript script;
        auto w = window();
        w->RzPageControl1->setCurrentIndex(3); // B (reclass): no answers
        QCOMPARE(w->Answers()->rowCount(), 0);
        // One value per box, in kThresholdNames order.
        const QList<int> typed = {21, 30, 8, 29, 7};
        for (int i = 0; i < typed.size(); ++i)
            thresholdBoxes(w.get()).at(i)->setValue(typed.at(i));
        // Close accepts the dialog and writes the thresholds with no message, even though the tab
        // shown has no answer row.
        w->btnClose->click();
        QVERIFY(script.shown().isEmpty());
        QCOMPARE(w->result(), int(QDialog::Accepted));
        QVERIFY(!w->isVisible());
        QVERIFY(!w->dtmCFGCustAssessPoints); // the data module went with the window
        QCOMPARE(storedThresholds(), QStringList({"21", "30", "8", "29", "7"}));
        // Writes back the demo values in kThresholdNames order.
        for (int i = 0; i < kThresholdNames.size(); ++i)
            m_site->setSetting(kGroup, kThresholdNames.at(i),
                               QStringList({"10", "12", "5", "11", "4"}).at(i));
    }

    // Typed text paired with what the box keeps. Letters, the decimal point and blanks are dropped
    // while digits and a leading minus stay, so "7.5" becomes 75 rather than 7 or 8.
    void thresholdBoxesTakeWholeNumbersOnly_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("digits") << "15"
                                << "15";
        QTest::newRow("letters refused") << "1x2y"
                                         << "12";
        QTest::newRow("decimal point refused") << "7.5"
                                               << "75";
        QTest::newRow("negative") << "-3"
                                  << "-3";
        QTest::newRow("blanks refused") << " 9 "
                                        << "9";
    }
    void thresholdBoxesTakeWholeNumbersOnly()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        MessageScript script;
        auto w = window();
        // The fourth box, stored as HighCustodyScoreMed2.
        QSpinBox* box = w->edtTotalCustodyScore3;
        box->setFocus();
        // The current value is selected and deleted so the typed text becomes the whole content.
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, typed);
        QCOMPARE(box->text(), stored);
        QVERIFY(!w->btnSave->isEnabled()); // Save is for a row; Close saves the thresholds
        w->btnClose->click();
        // The value that survived filtering is what Close writes.
        QCOMPARE(m_site->setting(kGroup, QStringLiteral("HighCustodyScoreMed2")), stored);
        // Puts back the demo value.
        m_site->setSetting(kGroup, QStringLiteral("HighCustodyScoreMed2"), QStringLiteral("11"));
    }

    void leavingATabWithAnUnsavedRow_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes saves it") << true;
        QTest::newRow("no loses it") << false;
    }
    // Switching tabs with a row still in Insert asks whether to keep it. The message names the
    // stored key F, not the caption letter G.
    void leavingATabWithAnUnsavedRow()
    {
        QFETCH(bool, yes);
        MessageScript script;
        script.answer(yes ? MsgButton::Yes : MsgButton::No);
        auto w = window();
        w->RzPageControl1->setCurrentIndex(12); // Question G, stored as F
        w->btnAdd->click();
        setAnswer(w.get(), QStringLiteral("DAILY USE"), 3);
        // Leaving tab 12 for tab 13 is what raises the question.
        w->RzPageControl1->setCurrentIndex(13);
        QCOMPARE(script.shownTexts(),
                 QStringList{QStringLiteral(
                     "You have NOT SAVED the data for question F.  Do you want to save this data?")});
        QCOMPARE(script.shown().at(0).kind, MsgKind::Confirmation);
        // Yes posts DAILY USE under F, and No discards it.
        QCOMPARE(answers(QStringLiteral("F"), QStringLiteral("DAILY USE")), yes ? 1 : 0);
        // Nothing is stored under the key of the tab moved to.
        QCOMPARE(answers(QStringLiteral("Fa")), 0);
        // Whichever answer is given, the move goes ahead and the new tab shows its own list, empty
        // and in Browse.
        QCOMPARE(w->ShownTab(), 13);
        QCOMPARE(w->Answers()->state(), DataSetState::Browse);
        QCOMPARE(w->Answers()->rowCount(), 0);
        // Removes the row in case Yes posted it.
        m_site->exec(QStringLiteral("DELETE FROM CfgCustAssessPoints WHERE ANSWER = 'DAILY USE'"));
    }

    void editAndCancel()
    {
        MessageScript script;
        auto w = window();
        DataSet* ds = w->Answers();
        ds->setCurrentRow(1); // MODERATE
        w->btnEdit->click();
        QCOMPARE(ds->state(), DataSetState::Edit);
        QVERIFY(!w->btnEdit->isEnabled() && w->btnSave->isEnabled());
        // Edit puts the grid cursor on the answer column.
        QCOMPARE(w->dgrCustodyEval->currentIndex().column(), 0);
        setAnswer(w.get(), QStringLiteral("MODERATE RISK"), 2);
        // Cancel leaves the stored MODERATE row untouched.
        w->btnCancel->click();
        QCOMPARE(ds->state(), DataSetState::Browse);
        QCOMPARE(answers(QStringLiteral("A"), QStringLiteral("MODERATE")), 1);
        // Edited and saved: the row keeps its key and question.
        const QString key = ds->fieldByName(QStringLiteral("UNIQUEKEY"))->asString();
        w->btnEdit->click();
        setAnswer(w.get(), QStringLiteral("MODERATE RISK"), 2);
        w->btnSave->click();
        QCOMPARE(m_site
                     ->scalar(QStringLiteral("SELECT ANSWER || '/' || QUESTION FROM CfgCustAssessPoints "
                                             "WHERE UNIQUEKEY = ?"),
                              {key})
                     .toString(),
                 QStringLiteral("MODERATE RISK/A"));
        // Puts back the demo answer under the same key.
        m_site->exec(QStringLiteral("UPDATE CfgCustAssessPoints SET ANSWER = 'MODERATE' WHERE UNIQUEKEY = ?"),
                     {key});
        QVERIFY(script.shown().isEmpty());
    }

    void deleteAsksAndDeletesTheCurrentRow_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void deleteAsksAndDeletesTheCurrentRow()
    {
        QFETCH(bool, yes);
        // Adds two rows under Ga and one under Ha that shares the answer ONE MAJOR. This shows
        // that delete goes by the current row, not by matching answer text.
        m_site->exec(QStringLiteral("INSERT INTO CfgCustAssessPoints (QUESTION, ANSWER, POINTS, UNIQUEKEY) "
                                    "VALUES ('Ga', 'ONE MINOR', 1, 'KEYGA1................'), "
                                    "('Ga', 'ONE MAJOR', 4, 'KEYGA2................'), "
                                    "('Ha', 'ONE MAJOR', 4, 'KEYHA2................')"));
        MessageScript script;
        script.answer(yes ? MsgButton::Yes : MsgButton::No);
        auto w = window();
        // H (reclass), stored as Ga: chosen by a click on its tab.
        QTest::mouseClick(w->tabQuestions, Qt::LeftButton, {}, w->tabQuestions->tabRect(15).center());
        QCOMPARE(w->RzPageControl1->currentIndex(), 15);
        DataSet* ds = w->Answers();
        // Only the two Ga rows are listed on tab 15.
        QCOMPARE(ds->rowCount(), 2);
        // Row 1 is ONE MAJOR, which is why ONE MINOR is expected to remain.
        ds->setCurrentRow(1);
        // The Delete button and Ctrl+Delete in the grid both lead to the same confirmation, and
        // the scripted answer decides the outcome.
        if (yes)
            w->btnDelete->click();
        else
            QTest::keyClick(w->dgrCustodyEval, Qt::Key_Delete, Qt::ControlModifier); // the same question
        QCOMPARE(script.shownTexts(), QStringList{TfrmCFGCustAssessPoints::DeleteQuestion});
        QCOMPARE(script.shown().at(0).kind, MsgKind::Confirmation);
        // Yes leaves one Ga row, and No leaves both.
        QCOMPARE(answers(QStringLiteral("Ga")), yes ? 1 : 2);
        QCOMPARE(answers(QStringLiteral("Ga"), QStringLiteral("ONE MINOR")), 1);
        QCOMPARE(answers(QStringLiteral("Ha")), 1); // the same answer of another question stays
        QCOMPARE(ds->rowCount(), yes ? 1 : 2);
        // Removes every row this slot added.
        m_site->exec(QStringLiteral("DELETE FROM CfgCustAssessPoints WHERE QUESTION IN ('Ga', 'Ha')"));
    }

    void deleteOnAnEmptyList()
    {
        MessageScript script;
        script.answer(MsgButton::Ok);
        auto w = window();
        w->RzPageControl1->setCurrentIndex(5); // C (reclass): no answers
        QCOMPARE(w->Answers()->rowCount(), 0);
        // Edit is off while the list is empty.
        QVERIFY(!w->btnEdit->isEnabled());
        // Delete stays clickable and answers with a warning instead of a confirmation.
        w->btnDelete->click();
        QCOMPARE(script.shownTexts(), QStringList{TfrmCFGCustAssessPoints::NothingToDelete});
        QCOMPARE(script.shown().at(0).kind, MsgKind::Warning);
    }

    void anotherStationsLockRefusesTheEdit()
    {
        // Key of question A's HIGH answer from the demo data.
        const QString key = m_site
                                ->scalar(QStringLiteral("SELECT UNIQUEKEY FROM CfgCustAssessPoints WHERE "
                                                        "QUESTION = 'A' AND ANSWER = 'HIGH'"))
                                .toString();
        QProcess holder;
        // A helper process locks that row through the same dataset name and key field, then prints
        // LOCKED. The test waits for that line before opening the window, so the lock is already
        // held.
        holder.start(
            QStringLiteral(JAILCFG_HELPER_DIR "/helper_editorlock"),
            {m_site->iniFile(), key, QStringLiteral("qryCustAssessPoints"), QStringLiteral("UNIQUEKEY")});
        QVERIFY(holder.waitForStarted(10000));
        QVERIFY(holder.waitForReadyRead(30000));
        QCOMPARE(holder.readLine().trimmed(), QByteArray("LOCKED"));

        MessageScript script;
        script.answer(MsgButton::Ok);
        auto w = window();
        DataSet* ds = w->Answers();
        // Moves the cursor to the locked row.
        QVERIFY(ds->locate(QStringLiteral("UNIQUEKEY"), key));
        // Edit is refused with exactly one error message that names the other station's user, and
        // the dataset stays in Browse.
        w->btnEdit->click();
        QCOMPARE(script.shown().size(), 1);
        QCOMPARE(script.shown().at(0).kind, MsgKind::Error);
        QVERIFY2(script.shown().at(0).text.contains(QStringLiteral("alice")),
                 qPrintable(script.shown().at(0).text));
        QCOMPARE(ds->state(), DataSetState::Browse);

        // Asks the helper to exit, which releases its lock.
        holder.write("exit\n");
        QVERIFY(holder.waitForFinished(10000));
        w->btnEdit->click(); // free again
        QCOMPARE(ds->state(), DataSetState::Edit);
        // Leaves Edit so the test holds no lock afterwards.
        w->btnCancel->click();
    }

    void menuCommandOpensTheWindow()
    {
        // The registry is built with the same context as window(), and the classification windows
        // are registered in it.
        EditorRegistry registry(modules());
        RegisterClassificationWindows(registry);
        MessageScript script;
        // Runs once the window opens modally. It checks the title and modality, then closes the
        // window so registry.run can return.
        auto probe = onNextModal<TfrmCFGCustAssessPoints>([](TfrmCFGCustAssessPoints* w) {
            QCOMPARE(w->windowTitle(), QStringLiteral("Custody Evaluation"));
            QVERIFY(w->isModal());
            w->btnClose->click();
        });
        // Runs the command by name. The probe must have reached the window and seen it closed.
        QVERIFY(registry.run(QString::fromLatin1(EditorCommand::CustodyEvaluationCodes)));
        QVERIFY(probe->reached);
        QVERIFY(!probe->leftOpen);
        // The shared data module pointer is cleared once the window is gone.
        QVERIFY(!dtmCFGCustAssessPoints);
    }

    void screenshot()
    {
        MessageScript script;
        auto w = window();
        w->RzPageControl1->setCurrentIndex(2); // B: three answers
        QCOMPARE(w->Answers()->rowCount(), 3);
        // Lets pending layout work finish before sizes are measured.
        QCoreApplication::processEvents();
        // Nothing cut off: every tab in view with its whole caption, every label and box
        // with its whole text, the question text included, and the points column in view.
        TabRows* tabs = w->tabQuestions;
        // Twenty captions need more than one row of tabs.
        QVERIFY(tabs->rowCount() > 1);
        for (int i = 0; i < w->RzPageControl1->count(); ++i) {
            const QRect r = tabs->tabRect(i);
            QVERIFY2(tabs->rect().contains(r), qPrintable(w->RzPageControl1->tabText(i)));
            // Each tab is wider than its caption text.
            QVERIFY(r.width() > tabs->fontMetrics().horizontalAdvance(w->RzPageControl1->tabText(i)));
        }
        for (QLabel* l : w->findChildren<QLabel*>()) {
            if (!l->isVisible()) continue;
            // Word-wrapped labels are checked by the height they need at their width, and the
            // others by width alone.
            if (l->wordWrap())
                QVERIFY2(l->heightForWidth(l->width()) <= l->height(), qPrintable(l->text()));
            else
                QVERIFY2(l->sizeHint().width() <= l->width(), qPrintable(l->text()));
        }
        // Each box's editor has room for "-99999".
        for (QSpinBox* box : thresholdBoxes(w.get()))
            QVERIFY(box->fontMetrics().horizontalAdvance(QStringLiteral("-99999")) <
                    box->findChild<QLineEdit*>()->width());
        for (QPushButton* b : w->findChildren<QPushButton*>())
            QVERIFY2(b->sizeHint().width() <= b->width(), qPrintable(b->text()));
        DbGrid* grid = w->dgrCustodyEval;
        // The points column, column 1, ends inside the viewport, so both columns show without
        // scrolling.
        QVERIFY(grid->columnViewportPosition(1) + grid->columnWidth(1) <= grid->viewport()->width());
        const QString folder = qEnvironmentVariable("JAILCFG_SCREENSHOT_DIR");
        // The picture is saved only when the variable names a folder. The folder is created if it
        // is missing.
        if (!folder.isEmpty()) {
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(w->grab().save(QDir(folder).filePath(QStringLiteral("custody-points.png")), "PNG"));
        }
    }
};

QTEST_MAIN(TestCustAssessPoints)
#include "tst_custassesspoints.moc"
