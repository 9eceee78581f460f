// The inmate programs and skills on a site of their own (each test stores its programs,
// items, employees and supervisors). Covered: the list's messages and delete question, a
// program with items refused, a program deleted with its supervisors as one unit (a
// refusal of the database undoing all of it), the list's totals; in the edit window the
// employee search, assigning and removing several employees at once, an employee of one
// program still available for another, civilians with their two messages, the Notify tick,
// a new program stored before its first supervisor and a new untouched one dropped; the
// skills window refusing blank and duplicate skills with the reason, a skill stored again
// unchanged, the question on closing and the Add button's state.
#include "editors_site.h"

#include "app/dmVARDO.h"
#include "editors/CodeTableDescription.h"
#include "editors/fmCodeTableList.h"
#include "editors/fmInmateProgramsEdit.h"
#include "editors/fmInmateSkills.h"
#include "platform/DataSet.h"
#include "platform/MessageService.h"
#include "platform/RunGuarded.h"
#include "widgets/DbControls.h"
#include "widgets/DbGrid.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// Selects the rows of a grid whose field holds one of the values.
void selectRows(DbGrid* grid, const char* field, const QStringList& values)
{
    // Clears the selection first, so only the rows matched here stay selected. The match is on the
    // field's text, exact and case-sensitive. Each hit selects the whole row through its column 0
    // index.
    DataSet* ds = grid->dataSet();
    grid->clearSelection();
    for (int r = 0; r < ds->rowCount(); ++r)
        if (values.contains(ds->value(r, ds->fieldByName(QString::fromLatin1(field))).toString()))
            grid->selectionModel()->select(grid->model()->index(r, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

} // namespace

// One EditorSite serves the whole run. Tests that use programs, items or supervisors call
// programs() first to rebuild those rows. The skills test resets its own table, so the tests do
// not depend on each other's leftovers.
class TestInmatePrograms : public QObject
{
    Q_OBJECT
    std::unique_ptr<EditorSite> m_site;

    // The seed gives KITCH two items and HOLLOWAY as supervisor. GED has no items and TOLLIVER as
    // supervisor. VASQUEZ supervises nothing.
    void programs()
    {
        dtmVARDO->qryCFGTRUSTYSTATUS->close();
        // Supervisors and items are deleted before the programs and employees that their
        // ProgramFkey and EmployeeFkey columns refer to.
        for (const char* table : {"CfgProgramSupervisor", "CfgProgramItem", "CFGTRUSTYSTATUS", "EMPMAST"})
            m_site->exec(QStringLiteral("DELETE FROM ") + QString::fromLatin1(table));
        m_site->exec(
            "INSERT INTO CFGTRUSTYSTATUS (TRUSTY_STATUS, TRUSTY_STATUS_DESC, Active, Trustee, UNIQUEKEY) "
            "VALUES ('KITCH', 'Kitchen Crew', 1, 1, 'program-kitchen-000001'), "
            "('GED', 'GED Preparation', 1, 0, 'program-ged-0000000001')");
        // KITCH's items give 6 + 6 = 12 openings and 4 + 2 = 6 assigned, so 12 - 6 = 6 are still
        // available.
        m_site->exec("INSERT INTO CfgProgramItem (ProgramFkey, ItemName, NumberOfOpenings, NumberOfAssigned, "
                     "UniqueKey) "
                     "VALUES ('program-kitchen-000001', 'Breakfast', 6, 4, 'item-1'), "
                     "('program-kitchen-000001', 'Dinner', 6, 2, 'item-2')");
        m_site->exec("INSERT INTO EMPMAST (PERNO, NAME, EMAIL, UNIQUEKEY) VALUES "
                     "('1001', 'TOLLIVER, MARIAN', 'mt@example.org', 'employee-1001'), "
                     "('1014', 'HOLLOWAY, GRANT', 'gh@example.org', 'employee-1014'), "
                     "('1027', 'VASQUEZ, RENEE', 'rv@example.org', 'employee-1027')");
        m_site->exec(
            "INSERT INTO CfgProgramSupervisor (UniqueKey, ProgramFkey, PERNO, EmployeeFkey, IsCivilian, "
            "Notify) VALUES ('sup-ged-1', 'program-ged-0000000001', '1001', 'employee-1001', 0, 0), "
            "('sup-kitchen-1', 'program-kitchen-000001', '1014', 'employee-1014', 0, 0)");
    }
    // The program's UniqueKey is bound as a parameter, not its TRUSTY_STATUS code.
    int supervisorsOf(const QString& program)
    {
        return m_site->count("SELECT COUNT(*) FROM CfgProgramSupervisor WHERE ProgramFkey = ?", {program});
    }
    // The caller owns the window through the unique_ptr. It is shown before being returned so its
    // buttons respond to clicks.
    std::unique_ptr<TfrmCodeTableList> openList()
    {
        std::unique_ptr<TfrmCodeTableList> w(
            CodeTableDescriptionOf(CodeTableMember::InmatePrograms).createWindow(publishedModules()));
        w->show();
        return w;
    }
    // Moves the shared program query's cursor by code. A failed QVERIFY here marks the test failed
    // but returns only from this helper.
    void selectProgram(const char* code)
    {
        QVERIFY(
            dtmVARDO->qryCFGTRUSTYSTATUS->locate(QStringLiteral("TRUSTY_STATUS"), QString::fromLatin1(code)));
    }

private slots:
    void initTestCase() { m_site = std::make_unique<EditorSite>(); }
    void cleanupTestCase() { m_site.reset(); }

    void listShowsTotals()
    {
        programs();
        auto w = openList();
        selectProgram("KITCH");
        DataSet* ds = w->dataSet();
        // These are the figures worked out from the seeded items: 2 items, 12 openings and 12 - 6
        // = 6 available.
        QCOMPARE(ds->fieldByName("ProgramItemsCount")->asInteger(), 2);
        QCOMPARE(ds->fieldByName("ProgramItemsTotalOpenings")->asInteger(), 12);
        QCOMPARE(ds->fieldByName("ProgramItemsTotalAvailable")->asInteger(), 6);
    }

    // An answer of 0 means no Yes/No question is expected, as for KITCH, whose items block the
    // delete. The "database refuses" message text also tells deleteProgram to install the refusing
    // trigger.
    void deleteProgram_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("answer"); // 0: no question
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("has items") << "KITCH" << 0 << "This program has program items and cannot be deleted."
                                   << false;
        QTest::newRow("answered No") << "GED" << int(MsgButton::No) << "" << false;
        QTest::newRow("answered Yes") << "GED" << int(MsgButton::Yes) << "" << true;
        QTest::newRow("database refuses")
            << "GED" << int(MsgButton::Yes) << "refused by the database" << false;
    }
    void deleteProgram()
    {
        QFETCH(QString, code);
        QFETCH(int, answer);
        QFETCH(QString, message);
        QFETCH(bool, deleted);
        programs();
        // Maps the code to the seeded UniqueKey so the database checks below can look the program
        // up by key.
        const QString key = code == "GED" ? "program-ged-0000000001" : "program-kitchen-000001";
        const bool refused = message == "refused by the database";
        // The trigger aborts the program's delete. The checks below then prove its supervisors
        // were kept too, so both deletes succeed or fail together.
        if (refused)
            m_site->exec("CREATE TRIGGER refuse_program BEFORE DELETE ON CFGTRUSTYSTATUS "
                         "BEGIN SELECT RAISE(ABORT, 'refused by the database'); END");
        // Drops the trigger even when a QCOMPARE returns early, so later data rows and tests never
        // meet it.
        auto drop = qScopeGuard([&] { m_site->exec("DROP TRIGGER IF EXISTS refuse_program"); });
        auto w = openList();
        selectProgram(qPrintable(code));
        MessageScript script;
        okBoxesNeedNoAnswer(script);
        if (answer) script.answer(MsgButton(answer));
        w->button("btnDelete")->click();
        // Only rows that expect a question check that the first box shown was the delete question
        // naming the code.
        if (answer) QCOMPARE(script.shown().at(0).text, "Delete Trusty Status ( " + code + ")");
        if (!message.isEmpty()) {
            QVERIFY(script.shown().last().text.contains(message));
            QCOMPARE(script.shown().last().kind, refused ? MsgKind::Error : MsgKind::Information);
        }
        QCOMPARE(m_site->count("SELECT COUNT(*) FROM CFGTRUSTYSTATUS WHERE UNIQUEKEY = ?", {key}),
                 deleted ? 0 : 1);
        // There are two seeded supervisors. Deleting GED removes just its own one, so 2 - 1 = 1
        // remains, all of them KITCH's.
        QCOMPARE(supervisorsOf(key), deleted ? 0 : 1); // never the supervisors without the program
        QCOMPARE(supervisorsOf("program-kitchen-000001") + supervisorsOf("program-ged-0000000001"),
                 deleted ? 1 : 2);
    }

    // Items are deleted before the programs so the list opens empty. Both buttons must then answer
    // with an information box instead of a window.
    void emptyListMessages()
    {
        programs();
        m_site->exec("DELETE FROM CfgProgramItem");
        m_site->exec("DELETE FROM CFGTRUSTYSTATUS");
        auto w = openList();
        MessageScript script;
        okBoxesNeedNoAnswer(script);
        w->button("btnViewEdit")->click();
        w->button("btnDelete")->click();
        QCOMPARE(script.shownTexts(),
                 QStringList({"There are no records to view or edit.", "There are no records to delete."}));
        QCOMPARE(script.shown().at(1).kind, MsgKind::Information);
    }

    // The handler runs inside the editor dialog, opened by btnViewEdit, and only records results
    // into locals. The comparisons are made after the click returns, so they run outside the
    // dialog.
    void supervisors()
    {
        programs();
        auto w = openList();
        selectProgram("GED");
        MessageScript script;
        okBoxesNeedNoAnswer(script);
        QStringList available, afterSearch, afterAssign, assignedNames, errors;
        QString civilianRow;
        int notify = -1;
        // found->reached confirms the handler actually ran for the dialog.
        auto found = onNextEditorDialog([&](QDialog* dlg) {
            auto* e = qobject_cast<TfrmInmateProgramsEdit*>(dlg);
            QVERIFY(e);
            DataSet* avail = e->dbgrdAvailableEmployees->dataSet();
            DataSet* assigned = e->dbgrdSelectedEmployees->dataSet();
            auto names = [](DataSet* ds, const char* field) {
                QStringList n;
                for (int r = 0; r < ds->rowCount(); ++r)
                    n << ds->value(r, ds->fieldByName(QString::fromLatin1(field))).toString();
                return n;
            };
            // TOLLIVER is left out because he already supervises GED. HOLLOWAY is offered although
            // he supervises KITCH.
            available = names(avail, "NAME");
            // "way" is in HOLLOWAY only, in other letters.
            e->edtEmployeeSearch->setText("way");
            e->btnSearch->click();
            afterSearch = names(avail, "NAME");
            // An empty search restores the full list before the rows are selected.
            e->edtEmployeeSearch->clear();
            e->btnSearch->click();
            // Both employees are assigned in one click, which leaves the available grid empty.
            selectRows(e->dbgrdAvailableEmployees, "NAME", {"HOLLOWAY, GRANT", "VASQUEZ, RENEE"});
            e->btnAddSupervisor->click();
            afterAssign = names(avail, "NAME");
            // Civilians: both boxes are needed.
            e->btnAddCivilian->click();
            e->edtCivName->setText("DANA OKAFOR");
            e->btnAddCivilian->click();
            QTest::keyClicks(e->edtCivAddress, "dana okafor@food.example"); // the blank is refused
            e->btnAddCivilian->click();
            // Holds exactly the two errors, which shows that the third click raised no message.
            // The cleared boxes checked next confirm the civilian was accepted.
            errors = script.shownTexts();
            QVERIFY(e->edtCivName->text().isEmpty());
            QVERIFY(e->edtCivAddress->text().isEmpty());
            // The expected list is in alphabetical order, with the civilian among the employees.
            assignedNames = names(assigned, "Name");
            for (int r = 0; r < assigned->rowCount(); ++r)
                if (assigned->value(r, assigned->fieldByName("Name")).toString() == "DANA OKAFOR")
                    civilianRow = assigned->value(r, assigned->fieldByName("Email")).toString();
            // Notify: one click on the box stores the tick.
            const int row = assignedNames.indexOf("VASQUEZ, RENEE");
            // VASQUEZ is at index 3 of the assigned names. The grid's clicked signal is emitted on
            // column 0 of that row instead of a mouse click.
            const QModelIndex box = e->dbgrdSelectedEmployees->model()->index(row, 0);
            emit e->dbgrdSelectedEmployees->clicked(box);
            // Notify is read straight from the table, which proves the tick was stored at once,
            // without waiting for the window to close.
            notify =
                m_site->scalar("SELECT Notify FROM CfgProgramSupervisor WHERE EmployeeFkey = 'employee-1027'")
                    .toInt();
            // Removing two at once.
            selectRows(e->dbgrdSelectedEmployees, "Name", {"TOLLIVER, MARIAN", "DANA OKAFOR"});
            e->btnRemoveSupervisor->click();
            dlg->close();
        });
        w->button("btnViewEdit")->click();
        QVERIFY(found->reached);
        QCOMPARE(available, QStringList({"HOLLOWAY, GRANT", "VASQUEZ, RENEE"})); // TOLLIVER supervises GED
        QCOMPARE(afterSearch, QStringList{"HOLLOWAY, GRANT"});                   // also supervises KITCH
        QCOMPARE(afterAssign, QStringList());
        QCOMPARE(errors, QStringList({"Civilian Name cannot be blank", "Civilian Email cannot be blank"}));
        QCOMPARE(script.shown().at(0).caption, QStringLiteral("Error"));
        QCOMPARE(assignedNames,
                 QStringList({"DANA OKAFOR", "HOLLOWAY, GRANT", "TOLLIVER, MARIAN", "VASQUEZ, RENEE"}));
        QCOMPARE(civilianRow, QStringLiteral("danaokafor@food.example"));
        QCOMPARE(notify, 1);
        QCOMPARE(m_site->count("SELECT COUNT(*) FROM CfgProgramSupervisor WHERE ProgramFkey = "
                               "'program-ged-0000000001' AND IsCivilian = 0 AND PERNO IN ('1014', '1027')"),
                 2);
        // Three distinct keys cover GED's two rows plus KITCH's one. So the new rows got their own
        // keys, and HOLLOWAY now supervises both programs.
        QCOMPARE(m_site->count("SELECT COUNT(DISTINCT UniqueKey) FROM CfgProgramSupervisor"), 3);
        QCOMPARE(supervisorsOf("program-ged-0000000001"), 2);
        QCOMPARE(supervisorsOf("program-kitchen-000001"), 1);
        // The list shows the supervisors' names after the window closed.
        selectProgram("GED");
        QCOMPARE(w->dataSet()->fieldByName("ProgramSupervisorNames")->asString(),
                 QStringLiteral("HOLLOWAY, GRANT, VASQUEZ, RENEE"));
        // The window must leave the shared available-supervisors query closed and unfiltered.
        // Otherwise the next opening would start from this run's search.
        QVERIFY(!dtmVARDO->qryAvailabileSupervisors->active());
        QVERIFY(!dtmVARDO->qryAvailabileSupervisors->filtered());
    }

    // The first Add closes the window untouched, and the program count must stay at the seeded 2.
    void newPrograms()
    {
        programs();
        auto w = openList();
        MessageScript script;
        okBoxesNeedNoAnswer(script);
        // Untouched: dropped.
        auto found = onNextEditorDialog([](QDialog* dlg) { dlg->close(); });
        w->button("btnAdd")->click();
        QVERIFY(found->reached);
        QCOMPARE(m_site->count("SELECT COUNT(*) FROM CFGTRUSTYSTATUS"), 2);
        // A supervisor for a new program: the program is stored first.
        found = onNextEditorDialog([](QDialog* dlg) {
            auto* e = qobject_cast<TfrmInmateProgramsEdit*>(dlg);
            // keyClicks types the code as key events instead of setting the text directly.
            QTest::keyClicks(e->edtProgramCode, "LAUND");
            e->edtCivName->setText("PAT REYES");
            e->edtCivAddress->setText("pat@laundry.example");
            // The civilian is added to a program never saved. The join below finds it only if the
            // program row was stored before the supervisor.
            e->btnAddCivilian->click();
            dlg->close();
        });
        w->button("btnAdd")->click();
        QVERIFY(found->reached);
        QCOMPARE(script.shown().size(), 0);
        QCOMPARE(
            m_site->count("SELECT COUNT(*) FROM CfgProgramSupervisor S JOIN CFGTRUSTYSTATUS P ON "
                          "P.UNIQUEKEY = S.ProgramFkey WHERE P.TRUSTY_STATUS = 'LAUND' AND S.IsCivilian = 1"),
            1);
        // The list now holds the two seeded programs plus LAUND.
        QCOMPARE(w->dataSet()->rowCount(), 3);
    }

    // isEmailAddress is static, so these rows need no window.
    void emailPattern_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << "pat@laundry.example" << true;
        QTest::newRow("dotted user") << "pat.reyes_2@mail.food-services.example" << true;
        QTest::newRow("no at sign") << "pat.laundry.example" << false;
        QTest::newRow("blank inside") << "pat reyes@laundry.example" << false;
        QTest::newRow("two at signs") << "pat@@laundry.example" << false;
    }
    void emailPattern()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(TfrmInmateProgramsEdit::isEmailAddress(text), valid);
    }

    void skills()
    {
        // The shared skills query is closed before its table is reseeded.
        dtmVARDO->qryCfgProgramAvailableSkills->close();
        m_site->exec("DELETE FROM cfgProgramAVAILABLESkills");
        m_site->exec("INSERT INTO cfgProgramAVAILABLESkills (AvailableSkills, UniqueKey) VALUES "
                     "('COOKING', 'skill-1'), ('LAUNDRY', 'skill-2')");
        auto w = std::make_unique<TfrmInmateSkills>(publishedModules());
        w->show();
        DataSet* ds = w->dbgrdInmateSkills->dataSet();
        QCOMPARE(ds->rowCount(), 2);
        MessageScript script;
        okBoxesNeedNoAnswer(script);
        w->btnAdd->click();
        // While a new row is pending, Add is disabled.
        QVERIFY(!w->btnAdd->isEnabled());
        // runGuarded returning false means the post was refused. The dataset still in Insert state
        // afterwards shows the row was kept for correction.
        QVERIFY(!runGuarded([&] { ds->post(); })); // blank
        ds->fieldByName("AvailableSkills")->setValue(QStringLiteral("cooking"));
        // "cooking" matches the seeded "COOKING", so the duplicate check ignores case.
        QVERIFY(!runGuarded([&] { ds->post(); })); // another row's, in other letters
        QCOMPARE(script.shownTexts(),
                 QStringList({TfrmInmateSkills::BlankSkill, TfrmInmateSkills::DuplicateSkill}));
        QCOMPARE(ds->state(), DataSetState::Insert);
        // Closing: Yes with a refused skill keeps the window open; No drops the row.
        script.answer(MsgButton::Yes);
        w->btnClose->click();
        QVERIFY(w->isVisible());
        script.answer(MsgButton::No);
        w->btnClose->click();
        QVERIFY(!w->isVisible());
        QCOMPARE(m_site->count("SELECT COUNT(*) FROM cfgProgramAVAILABLESkills"), 2);

        w.reset(); // one window at a time, as the menu opens them
        w = std::make_unique<TfrmInmateSkills>(publishedModules());
        w->show();
        ds = w->dbgrdInmateSkills->dataSet();
        // A skill stored again unchanged passes; a new one is stored; Delete is immediate.
        ds->edit();
        QVERIFY(runGuarded([&] { ds->post(); }));
        QVERIFY(w->btnAdd->isEnabled());
        w->btnAdd->click();
        ds->fieldByName("AvailableSkills")->setValue(QStringLiteral("CARPENTRY"));
        QVERIFY(runGuarded([&] { ds->post(); }));
        QCOMPARE(m_site->count("SELECT COUNT(*) FROM cfgProgramAVAILABLESkills"), 3);
        // No answer is scripted, so Delete removes the current row without a question, taking the
        // count from 3 to 2.
        w->btnDelete->click();
        QCOMPARE(m_site->count("SELECT COUNT(*) FROM cfgProgramAVAILABLESkills"), 2);
        // Destroying the window must leave the shared skills query closed.
        w.reset();
        QVERIFY(!dtmVARDO->qryCfgProgramAvailableSkills->active());
        // The window's rule went with it.
        script.clearShown();
        // A blank row now posts with no message at all. Closing the dataset afterwards leaves the
        // query as the window left it.
        ds->open();
        ds->append();
        QVERIFY(runGuarded([&] { ds->post(); }));
        QCOMPARE(script.shown().size(), 0);
        ds->close();
    }
};

// QTEST_MAIN supplies main and the application object the windows need. The moc include is
// required because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestInmatePrograms)
#include "tst_inmateprograms.moc"
