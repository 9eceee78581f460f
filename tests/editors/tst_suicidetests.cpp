// The suicide test templates and their questions, on a site of their own (each test
// stores its own templates: a points template with two questions, a high-risk template
// with one, a template without questions). Covered: adding a template (name box, type
// question, the questions window opened at once, nothing made without a name), the
// windows of the two types, the question number as a position, adding, editing, saving
// and deleting questions with their messages, the template range stored when the list
// closes, Active toggled and refused by View/Edit, the cell colours, and deleting a
// template with its questions as one unit (asked once, other templates untouched, a
// refusal of the database or a template held by another station undoing all of it, the
// empty list's message).
#include "editors_site.h"

#include "app/EditorRegistry.h"
#include "app/dmVARDO.h"
#include "editors/ClassificationEditors.h"
#include "editors/fmCFGSuicTestOptions.h"
#include "editors/fmCTQEdit.h"
#include "platform/DataSet.h"
#include "platform/MessageService.h"
#include "widgets/DbControls.h"
#include "widgets/DbGrid.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// The message Delete gives in the questions window when the template has no questions. The
// template list's empty-list message at the end of this file has different wording.
const QString NoMoreToDelete = QStringLiteral("There are no records available to delete.");

// Collects the horizontal header texts of the grid's model, in column order, so that a whole row
// of column titles can be compared at once.
QStringList titles(DbGrid* grid)
{
    QStringList t;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        t << grid->model()->headerData(c, Qt::Horizontal).toString();
    return t;
}

} // namespace

class TestSuicideTests : public QObject
{
    Q_OBJECT
    std::unique_ptr<EditorSite> m_site;
    // These hold the SUIC_ID keys of the three templates that templates() creates again for each
    // test.
    int m_points = 0, m_highRisk = 0, m_empty = 0;

    // HIGHRISK and POINTS are written as opposite flags, so a template is of exactly one type. The
    // id is read back by description, so names must differ between templates. The unique key is
    // cut to 22 characters: "suicide-test-INTAKE" (19) stays whole, while "suicide-test-HIGH RISK
    // SCREEN" (29) becomes "suicide-test-HIGH RISK".
    int addTemplate(const char* name, bool highRisk, int low = 0, int high = 0)
    {
        m_site->exec(
            "INSERT INTO CFGSUICTEST (SUIC_TEST_DESC, HIGHRISK, POINTS, ACTIVE, LOW_RANGE, HIGH_RANGE, "
            "UNIQUEKEY) VALUES (?, ?, ?, 1, ?, ?, ?)",
            {QString::fromLatin1(name), highRisk ? 1 : 0, highRisk ? 0 : 1, low, high,
             QStringLiteral("suicide-test-%1").arg(QString::fromLatin1(name)).left(22)});
        return m_site
            ->scalar("SELECT SUIC_ID FROM CFGSUICTEST WHERE SUIC_TEST_DESC = ?", {QString::fromLatin1(name)})
            .toInt();
    }
    // MODULE_NUM ties the question to its template's SUIC_ID. Every question starts active, with
    // ANSWER 1, HIGHRISK 0 and the given points in LOWPOINTS.
    void addQuestion(int test, int qid, const char* question, int points)
    {
        m_site->exec(
            "INSERT INTO CFGCTQ (MODULE_NUM, QID, ACTIVE, QUESTION, ANSWER, HIGHRISK, LOWPOINTS, UNIQUEKEY) "
            "VALUES (?, ?, 1, ?, 1, 0, ?, ?)",
            {test, qid, QString::fromLatin1(question), points, QStringLiteral("suicide-q-%1").arg(qid)});
    }
    // Both datasets are closed before their tables are emptied, so neither keeps rows that are
    // gone. The result is INTAKE (points, range 0 to 8, questions 17 and 23), HIGH RISK SCREEN
    // (question 30) and DRAFT (no questions). Each test calls this first, so no test depends on
    // another's leftovers.
    void templates()
    {
        dtmVARDO->tblCFGSUICTEST->close();
        dtmVARDO->tblCFGCTQ->close();
        m_site->exec("DELETE FROM CFGCTQ");
        m_site->exec("DELETE FROM CFGSUICTEST");
        m_points = addTemplate("INTAKE", false, 0, 8);
        m_highRisk = addTemplate("HIGH RISK SCREEN", true);
        m_empty = addTemplate("DRAFT", false);
        addQuestion(m_points, 17, "EVER ATTEMPTED SUICIDE?", 4);
        addQuestion(m_points, 23, "UNDER THE INFLUENCE?", 2);
        addQuestion(m_highRisk, 30, "SAYS HE WILL HURT HIMSELF?", 0);
    }
    int questionsOf(int test)
    {
        return m_site->count("SELECT COUNT(*) FROM CFGCTQ WHERE MODULE_NUM = ?", {test});
    }
    int templatesNamed(const QString& name)
    {
        return m_site->count("SELECT COUNT(*) FROM CFGSUICTEST WHERE SUIC_TEST_DESC = ?", {name});
    }
    // The caller owns the shown list window, which is destroyed when the returned pointer goes out
    // of scope at the end of the test.
    std::unique_ptr<TfrmCFGSuicTestOptions> openList()
    {
        auto w = std::make_unique<TfrmCFGSuicTestOptions>(publishedModules());
        w->show();
        return w;
    }
    // Makes the template of the given id current in the list.
    static void select(TfrmCFGSuicTestOptions& w, int id)
    {
        // The list follows the current row of the shared template dataset, so moving that cursor
        // is what selects the row. The check fails if no row has that id.
        QVERIFY(dtmVARDO->tblCFGSUICTEST->locate(QStringLiteral("SUIC_ID"), id));
        Q_UNUSED(w);
    }

private slots:
    // One site serves every test in this class. The fixed rows come from templates(), not from
    // here.
    void initTestCase() { m_site = std::make_unique<EditorSite>(); }
    void cleanupTestCase() { m_site.reset(); }

    void menuCommands()
    {
        EditorRegistry registry;
        RegisterClassificationEditors(registry);
        for (const char* command : {EditorCommand::SuicidalTestTemplates, EditorCommand::InmateStatus,
                                    EditorCommand::DispositionCodes})
            QVERIFY2(registry.contains(QString::fromLatin1(command)), command);
    }

    void addTemplate_data()
    {
        QTest::addColumn<QString>("name");    // typed; "-" cancels the name box
        // Yes and No are stored as ints and converted back with MsgButton(choice) when the answer
        // is queued.
        QTest::addColumn<int>("choice");      // MsgButton::Yes = HIGH RISK, No = POINTS; 0: not asked
        QTest::addColumn<QString>("caption"); // of the questions window; empty: none opened
        QTest::newRow("no name") << "" << 0 << "";
        QTest::newRow("name box cancelled") << "-" << 0 << "";
        QTest::newRow("high risk") << "JAIL SCREEN" << int(MsgButton::Yes)
                                   << "Edit Questions of Test  [JAIL SCREEN] | Type [ HIGH RISK ]";
        QTest::newRow("points (also Esc)") << "JAIL SCREEN" << int(MsgButton::No)
                                           << "Edit Questions of Test [JAIL SCREEN] | Type [ POINTS ]";
    }
    void addTemplate()
    {
        QFETCH(QString, name);
        QFETCH(int, choice);
        QFETCH(QString, caption);
        templates();
        auto w = openList();
        MessageScript script;
        if (name == "-")
            script.answer(MsgButton::Cancel);
        else
            script.answerInput(name);
        // The script answers boxes in queue order: the name box first, then the type question if a
        // name was given.
        if (choice) script.answer(MsgButton(choice));
        QString shownCaption;
        bool riskGroup = false, pointGroup = false;
        int questionsOpen = -1;
        // The probe acts only when a TfrmCTQEdit opens modally, and skipClass keeps it off the
        // list window. It records what the questions window shows while open, then closes it.
        auto probe = onNextModal<TfrmCTQEdit>(
            [&](TfrmCTQEdit* q) {
                shownCaption = q->windowTitle();
                riskGroup = q->grpbxHighRisk->isVisibleTo(q);
                pointGroup = q->grpPts->isVisibleTo(q);
                // -1 marks a closed question dataset, so a window opened without its questions
                // cannot pass as an empty list of 0.
                questionsOpen = dtmVARDO->tblCFGCTQ->active() ? dtmVARDO->tblCFGCTQ->rowCount() : -1;
                q->bbClose->click();
            },
            {.skipClass = "TfrmCFGSuicTestOptions"});
        w->btnAdd->click();
        // Pending events are handled before probe->reached is read, so any queued opening of the
        // questions window has run.
        QCoreApplication::processEvents();
        QCOMPARE(probe->reached, !caption.isEmpty());
        QCOMPARE(shownCaption, caption);
        const QStringList boxes = script.shownTexts();
        // An empty or cancelled name ends the flow after the name box alone, so only one box is
        // shown.
        QCOMPARE(boxes.size(), choice ? 2 : 1);
        QCOMPARE(script.shown().at(0).caption, QStringLiteral("Enter Test Name"));
        QCOMPARE(script.shown().at(0).text, QStringLiteral("Suicide Test Name: "));
        if (choice) {
            QCOMPARE(script.shown().at(1).kind, MsgKind::Choice);
            QCOMPARE(script.shown().at(1).choices, QStringList({"HIGH RISK", "POINTS"}));
        }
        // Both the empty name and the cancelled name box leave no template behind.
        QCOMPARE(templatesNamed("JAIL SCREEN"), caption.isEmpty() ? 0 : 1);
        if (caption.isEmpty()) return;
        const bool highRisk = choice == int(MsgButton::Yes);
        QCOMPARE(riskGroup, highRisk);
        QCOMPARE(pointGroup, !highRisk);
        QCOMPARE(questionsOpen, 0); // the new template's (empty) question list
        // A high-risk template is stored as HIGHRISK 1, POINTS 0 and a points template as 0, 1.
        // COALESCE counts a null POINTS as 0.
        QCOMPARE(m_site->count(
                     "SELECT COUNT(*) FROM CFGSUICTEST WHERE SUIC_TEST_DESC = 'JAIL SCREEN' AND ACTIVE = 1 "
                     "AND HIGHRISK = ? AND COALESCE(POINTS, 0) = ?",
                     {highRisk ? 1 : 0, highRisk ? 0 : 1}),
                 1);
        QVERIFY(!dtmVARDO->tblCFGCTQ->active()); // closed with its window
    }

    void windowsOfTheTwoTypes_data()
    {
        QTest::addColumn<bool>("highRisk");
        QTest::addColumn<QStringList>("columns");
        QTest::newRow("high risk") << true << QStringList{"Question", "Answer", "High Risk"};
        QTest::newRow("points") << false << QStringList{"Question", "Answer", "Points"};
    }
    void windowsOfTheTwoTypes()
    {
        QFETCH(bool, highRisk);
        QFETCH(QStringList, columns);
        templates();
        // The questions window is built directly for one template id and type, with a caption of
        // its own, and without the list.
        TfrmCTQEdit q(publishedModules(), highRisk ? m_highRisk : m_points, highRisk, "T");
        q.show();
        QCOMPARE(titles(q.dgrdSuiQuestion), columns);
        QCOMPARE(q.dgrdSuiQuestion->gridHeader()->groupTitle(1),
                 highRisk ? QStringLiteral("Trigger") : QString());
        QCOMPARE(q.grpbxHighRisk->isVisibleTo(&q), highRisk);
        for (QWidget* w :
             std::initializer_list<QWidget*>{q.grpPts, q.DBEditModLow, q.DBEditModHigh, q.lblRange})
            QCOMPARE(w->isVisibleTo(&q), !highRisk);
        // Only this template's questions; the number is the row's position, not its key.
        QCOMPARE(q.dgrdSuiQuestion->model()->rowCount(), highRisk ? 1 : 2);
        // The label shows the row's position: INTAKE's questions have QIDs 17 and 23 but are
        // numbered 1 and 2.
        QCOMPARE(q.lblQuestNum->text(), QStringLiteral("1"));
        if (!highRisk) {
            dtmVARDO->tblCFGCTQ->next();
            QCOMPARE(q.lblQuestNum->text(), QStringLiteral("2"));
        }
        // Nothing editable until Add or Edit.
        QVERIFY(!q.dedEdit->isEnabled());
        QVERIFY(!q.grpAnswer->isEnabled());
    }

    void questionsAddEditSaveDelete()
    {
        templates();
        // DRAFT has no questions, so Edit and Delete start with nothing to act on.
        TfrmCTQEdit q(publishedModules(), m_empty, false, "DRAFT");
        q.show();
        MessageScript script;
        // Any box with more than an OK button stops the run, because no answer is queued for a
        // question at that point.
        script.setUnexpectedHandler([](const MsgRecord& r) {
            if (r.buttons != MsgButtons(MsgButton::Ok)) qFatal("unexpected question: %s", qPrintable(r.text));
        });
        q.bbEdit->click();
        q.bbDelete->click();
        QCOMPARE(script.shownTexts(), QStringList({"No Record To Edit", NoMoreToDelete}));
        QCOMPARE(script.shown().at(0).kind, MsgKind::Information);

        q.bbAdd->click();
        QVERIFY(q.dedEdit->isEnabled());
        QVERIFY(q.grpAnswer->isEnabled());
        QVERIFY(q.grpPts->isEnabled());
        // The text is typed in lower case; the check below finds it stored in upper case.
        QTest::keyClicks(q.dedEdit, "any thoughts of suicide?");
        q.grpAnswer->itemButton(1)->click(); // No
        // Seven digits are typed and 123456 is stored, so the points field keeps six characters.
        QTest::keyClicks(q.edPoints, "1234567");
        q.bbSaveSoFar->click();
        QVERIFY(!q.dedEdit->isEnabled());
        // QID IS NOT NULL checks that saving gave the new question a number.
        QCOMPARE(
            m_site->count("SELECT COUNT(*) FROM CFGCTQ WHERE MODULE_NUM = ? AND QUESTION = "
                          "'ANY THOUGHTS OF SUICIDE?' AND ANSWER = 0 AND LOWPOINTS = 123456 AND ACTIVE = 1 "
                          "AND QID IS NOT NULL",
                          {m_empty}),
            1);

        // Edit puts it into edit; Delete posts it first, then asks.
        q.bbEdit->click();
        QCOMPARE(dtmVARDO->tblCFGCTQ->state(), DataSetState::Edit);
        q.grpAnswer->itemButton(0)->click(); // Yes
        script.clearShown();
        // The answer changed to Yes has not been saved. The No answer cancels the delete, yet the
        // database already holds ANSWER 1, so the edit was posted before the question was asked.
        script.answer(MsgButton::No);
        q.bbDelete->click();
        QCOMPARE(script.shownTexts(), QStringList{"Are you sure you want to delete this record?"});
        QCOMPARE(m_site->count("SELECT COUNT(*) FROM CFGCTQ WHERE MODULE_NUM = ? AND ANSWER = 1", {m_empty}),
                 1);
        script.answer(MsgButton::Yes);
        q.bbDelete->click();
        QCOMPARE(questionsOf(m_empty), 0);
        QCOMPARE(q.dgrdSuiQuestion->model()->rowCount(), 0);
        // INTAKE's two questions are untouched, because the delete only reaches DRAFT's rows.
        QCOMPARE(questionsOf(m_points), 2);
    }

    // The range typed in a points template's question window belongs to the template row and
    // is stored when the template list closes.
    void rangeStoredWhenTheListCloses()
    {
        templates();
        auto w = openList();
        select(*w, m_points);
        auto probe = onNextModal<TfrmCTQEdit>(
            [&](TfrmCTQEdit* q) {
                q->DBEditModHigh->setFocus();
                q->DBEditModHigh->selectAll();
                // "123456" replaces the high range, and 12345 is stored, so this field keeps five
                // characters.
                QTest::keyClicks(q->DBEditModHigh, "123456");
                q->bbClose->click();
            },
            {.skipClass = "TfrmCFGSuicTestOptions"});
        w->btnEdit->click();
        QVERIFY(probe->reached);
        // The question window has closed, but the database still holds the old range of 8.
        QCOMPARE(m_site->scalar("SELECT HIGH_RANGE FROM CFGSUICTEST WHERE SUIC_ID = ?", {m_points}).toInt(),
                 8);
        w->btnClose->click();
        QCOMPARE(m_site->scalar("SELECT HIGH_RANGE FROM CFGSUICTEST WHERE SUIC_ID = ?", {m_points}).toInt(),
                 12345);
    }

    // HIGH RISK SCREEN is the row checked: a high-risk type with no points and active.
    void activeToggleColoursAndRefusedView()
    {
        templates();
        auto w = openList();
        DbGridModel* m = w->dgrSuicideTests->gridModel();
        select(*w, m_highRisk);
        const int row = dtmVARDO->tblCFGSUICTEST->currentRow();
        const int risk = m->columnOfField("HIGHRISK"), points = m->columnOfField("POINTS"),
                  active = m->columnOfField("ACTIVE");
        // A high-risk cell is red, a points cell of 0 has no background, and an active cell is
        // green.
        QCOMPARE(m->index(row, risk).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::red));
        QVERIFY(!m->index(row, points).data(Qt::BackgroundRole).isValid());
        QCOMPARE(m->index(row, active).data(Qt::BackgroundRole).value<QColor>(), QColor(0, 255, 0));
        // Only ACTIVE can be ticked in the grid. The type columns are not checkable.
        QVERIFY(!(m->flags(m->index(row, risk)) & Qt::ItemIsUserCheckable));
        // setData returning true shows the untick was accepted, and the cell then loses its green.
        QVERIFY(m->setData(m->index(row, active), Qt::Unchecked, Qt::CheckStateRole));
        QVERIFY(!m->index(row, active).data(Qt::BackgroundRole).isValid());
        // Unticked: View/Edit opens nothing, and the row is still listed.
        auto probe = onNextModal<TfrmCTQEdit>([](TfrmCTQEdit* q) { q->reject(); },
                                              {.skipClass = "TfrmCFGSuicTestOptions"});
        w->btnEdit->click();
        QCoreApplication::processEvents();
        QVERIFY(!probe->reached);
        w->btnClose->click();
        // The untick reaches the database only when the list closes.
        QCOMPARE(m_site->scalar("SELECT ACTIVE FROM CFGSUICTEST WHERE SUIC_ID = ?", {m_highRisk}).toInt(), 0);
        QCOMPARE(dtmVARDO->tblCFGSUICTEST->active(), true); // stays open for the next opening
    }

    void deleteTemplate_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<int>("answer"); // to the question; 0: none asked
        QTest::addColumn<bool>("deleted");
        QTest::newRow("with questions, No") << "points" << int(MsgButton::No) << false;
        QTest::newRow("with questions, Yes") << "points" << int(MsgButton::Yes) << true;
        QTest::newRow("without questions") << "empty" << 0 << true;
        // This row deletes the points template while a trigger makes the database refuse it.
        QTest::newRow("database refuses the template") << "refused" << int(MsgButton::Yes) << false;
    }
    void deleteTemplate()
    {
        QFETCH(QString, which);
        QFETCH(int, answer);
        QFETCH(bool, deleted);
        templates();
        // The refused case uses INTAKE, so its two questions are the ones that must come back.
        const int id = which == "empty" ? m_empty : m_points;
        if (which == "refused")
            m_site->exec("CREATE TRIGGER refuse_template BEFORE DELETE ON CFGSUICTEST "
                         "BEGIN SELECT RAISE(ABORT, 'refused by the database'); END");
        // The guard drops the trigger even when a check fails, so later data rows start without
        // it. IF EXISTS makes the drop harmless when no trigger was created.
        auto drop = qScopeGuard([&] { m_site->exec("DROP TRIGGER IF EXISTS refuse_template"); });
        auto w = openList();
        select(*w, id);
        MessageScript script;
        script.setUnexpectedHandler([](const MsgRecord& r) {
            if (r.buttons != MsgButtons(MsgButton::Ok)) qFatal("unexpected question: %s", qPrintable(r.text));
        });
        // With no answer queued, a template without questions must be deleted without being asked.
        // Only OK boxes may appear.
        if (answer) script.answer(MsgButton(answer));
        w->btnDelete->click();
        QStringList expected;
        if (answer) expected << TfrmCFGSuicTestOptions::DeleteQuestion;
        if (which == "refused") {
            // A refusal shows the confirmation, then an error box.
            QCOMPARE(script.shown().size(), 2);
            QCOMPARE(script.shown().at(1).kind, MsgKind::Error);
        } else {
            QCOMPARE(script.shownTexts(), expected);
        }
        QCOMPARE(m_site->count("SELECT COUNT(*) FROM CFGSUICTEST WHERE SUIC_ID = ?", {id}), deleted ? 0 : 1);
        // INTAKE has 2 questions and DRAFT has 0, so a failed delete must leave exactly that
        // number.
        const int before = id == m_points ? 2 : 0;
        QCOMPARE(questionsOf(id), deleted ? 0 : before); // never the questions without the template
        QCOMPARE(questionsOf(m_highRisk), 1);
        // The shared dataset drops from three rows to two only when the delete went through.
        QCOMPARE(dtmVARDO->tblCFGSUICTEST->rowCount(), deleted ? 2 : 3);
        QVERIFY(!dtmVARDO->tblCFGCTQ->active());
    }

    // Another station holds the template (it edits it): the delete stops at the template
    // with the lock message, and the questions deleted before it in the same unit come back.
    void templateHeldByAnotherStation()
    {
        templates();
        // The lock is taken on the template's UNIQUEKEY, the same key column the editor locks by.
        const QString key =
            m_site->scalar("SELECT UNIQUEKEY FROM CFGSUICTEST WHERE SUIC_ID = ?", {m_points}).toString();
        EditorLockHolder holder(
            {m_site->iniFile(), key, QStringLiteral("tblCFGSUICTEST"), QStringLiteral("UNIQUEKEY")});
        QVERIFY(holder.locked());
        auto w = openList();
        select(*w, m_points);
        MessageScript script;
        // Yes answers the delete question and Ok closes the lock message.
        script.answer(MsgButton::Yes).answer(MsgButton::Ok);
        w->btnDelete->click();
        QCOMPARE(script.shown().size(), 2);
        QCOMPARE(script.shown().at(1).kind, MsgKind::Error);
        // The lock message names the user recorded by the holder's lock.
        QVERIFY2(script.shown().at(1).text.contains("alice"), qPrintable(script.shown().at(1).text));
        // Both questions are back although they were deleted before the template was reached.
        QCOMPARE(questionsOf(m_points), 2);
        QCOMPARE(m_site->count("SELECT COUNT(*) FROM CFGSUICTEST WHERE SUIC_ID = ?", {m_points}), 1);
        QCOMPARE(dtmVARDO->tblCFGSUICTEST->rowCount(), 3);
    }

    void deleteOnAnEmptyList()
    {
        templates();
        // Every row is removed after templates(), so the list opens with nothing in it.
        m_site->exec("DELETE FROM CFGCTQ");
        m_site->exec("DELETE FROM CFGSUICTEST");
        auto w = openList();
        MessageScript script;
        // Any box is accepted here; the checks below name the one expected.
        script.setUnexpectedHandler([](const MsgRecord&) {});
        w->btnDelete->click();
        QCOMPARE(script.shownTexts(), QStringList{"There are no records to delete."});
        QCOMPARE(script.shown().at(0).kind, MsgKind::Warning);
        auto probe = onNextModal<TfrmCTQEdit>([](TfrmCTQEdit* q) { q->reject(); },
                                              {.skipClass = "TfrmCFGSuicTestOptions"});
        // View/Edit on the empty list must not open a questions window either.
        w->btnEdit->click();
        QCoreApplication::processEvents();
        QVERIFY(!probe->reached);
    }
};

QTEST_MAIN(TestSuicideTests)
#include "tst_suicidetests.moc"
