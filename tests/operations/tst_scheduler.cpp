// The scheduler monitor's windows. Scheduler Logging: the stored values (or defaults) in
// thousands notation, the save buttons enabled only while something differs from what is
// stored, "&Defaults" only while something differs from the defaults, its question and
// the defaults stored at once. Event Subject: adding, editing, refusing a blank subject,
// duplicates, deleting with its question; and whatever a save or delete meets, the
// window is back to browsing with its buttons and the normal cursor.
#include "operations_site.h"

#include "foundation/KvMSAccess.h"
#include "operations/dmJAILScheduler.h"
#include "operations/fmEventSubject.h"
#include "operations/fmSchedulerLogging.h"
#include "platform/DataSet.h"
#include "platform/Field.h"
#include "platform/MessageService.h"
#include "widgets/DbGrid.h"
#include "widgets/NumberSpinBox.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

// Each test function, and each data row, runs on its own OperationsSite. Cleanup then requires
// that no override cursor is left behind, so a window that keeps its wait cursor after a save or
// delete fails whichever test opened it.
class TestScheduler : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    // Scheduler Logging
    void loggingDefaults();
    void loggingButtons();
    void loggingDefaultsQuestion_data();
    void loggingDefaultsQuestion();
    void loggingCloseStoresNothing();
    // Event Subject
    void subjectAddAndEdit();
    void subjectBlankIsRefused_data();
    void subjectBlankIsRefused();
    void subjectDelete_data();
    void subjectDelete();
    void subjectErrorsRestoreTheWindow_data();
    void subjectErrorsRestoreTheWindow();
    void screenshots();

private:
    QStringList subjects();
    // Owned by the test object. It is made in init and released in cleanup, so no test sees what
    // an earlier test or data row stored.
    std::unique_ptr<OperationsSite> m_site;
};

void TestScheduler::init()
{
    // QtTest calls init before every data row as well as every function, so rows such as "yes" and
    // "no" each start from a newly built site.
    m_site = std::make_unique<OperationsSite>();
}

void TestScheduler::cleanup()
{
    // The site is released before the cursor check. A failed QCOMPARE here marks the test that
    // just ran as failed.
    m_site.reset();
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

// Returns the stored subjects sorted by text, one entry per row, so duplicates appear twice.
// Literal lists in the tests rely on this ORDER BY. The query uses the site's own connection, so
// it sees what the windows stored, and it yields an empty list if the table cannot be read.
QStringList TestScheduler::subjects()
{
    QStringList list;
    QSqlQuery q(m_site->db());
    q.exec("SELECT SUBJECT_TYPE FROM CFGSCHEDULETYPE ORDER BY SUBJECT_TYPE");
    while (q.next())
        list << q.value(0).toString();
    return list;
}

// With no settings stored, the window shows the defaults and counts them as what is stored. That
// is why both save buttons start disabled, and "&Defaults" is disabled as well.
void TestScheduler::loggingDefaults()
{
    m_site->clearSettings();
    TfrmSchedulerLogging w;
    w.show();
    // Only the four-digit value gains a group separator: 2500 shows as "2,500", while 200 and 15
    // show unchanged.
    QCOMPARE(w.rzMillisecs->text(), QStringLiteral("2,500"));
    QCOMPARE(w.rzMaxRec->text(), QStringLiteral("200"));
    QCOMPARE(w.rzRecLog->text(), QStringLiteral("15"));
    QVERIFY(!w.btnDefaults->isEnabled());
    QVERIFY(!w.btnSaveSoFar->isEnabled());
    QVERIFY(!w.btnSaveAndExit()->isEnabled());
    QCOMPARE(w.rzMillisecs->toolTip(),
             QStringLiteral(
                 "Default is: 2500.\nSetting this number lower, then 2500, will cause the Jail Scheduler "
                 "Monitor to run MORE often."));
    QCOMPARE(w.rzMaxRec->toolTip(),
             QStringLiteral("Default is: 200.\nSetting this number lower, then 200, will cause "
                            "LESS records to be retained in the Jail Scheduler Log."));
    QCOMPARE(w.rzRecLog->toolTip(),
             QStringLiteral("Default is: 15.\nSetting this number lower, then 15, will cause "
                            "MORE records to be logged."));
    // The refresh box is expected to hold the focus as soon as the window shows.
    QCOMPARE(w.focusWidget(), w.rzMillisecs);
    QCOMPARE(w.rzMillisecs->maximum(), 100000);
    QCOMPARE(w.rzMaxRec->maximum(), 1000);
    QCOMPARE(w.rzRecLog->maximum(), 100);
}

// Trace: 300 differs from both the stored and the default 200, so all three buttons are enabled;
// setting 200 again disables them all. Saving 5000 keeps the window open and stores all three
// keys. Then Save and Exit stores 40 and hides the window.
void TestScheduler::loggingButtons()
{
    m_site->clearSettings();
    TfrmSchedulerLogging w;
    w.show();
    w.rzMaxRec->setValue(300);
    QVERIFY(w.btnSaveSoFar->isEnabled() && w.btnSaveAndExit()->isEnabled() && w.btnDefaults->isEnabled());
    w.rzMaxRec->setValue(200); // changed back
    QVERIFY(!w.btnSaveSoFar->isEnabled() && !w.btnSaveAndExit()->isEnabled() && !w.btnDefaults->isEnabled());
    w.rzMillisecs->setValue(5000);
    w.btnSaveSoFar->click();
    QVERIFY(w.isVisible());
    // A single save writes every key, including the two that were not changed (200 and 15).
    QCOMPARE(m_site->setting("JailScheduler", "SchedulerRefreshInerval"), QStringLiteral("5000"));
    QCOMPARE(m_site->setting("JailScheduler", "MaxRecordsInJailScheduleLog"), QStringLiteral("200"));
    QCOMPARE(m_site->setting("JailScheduler", "LoggingLevel"), QStringLiteral("15"));
    // Stored: nothing to save, but still not the defaults.
    QVERIFY(!w.btnSaveSoFar->isEnabled() && !w.btnSaveAndExit()->isEnabled());
    QVERIFY(w.btnDefaults->isEnabled());
    w.rzRecLog->setValue(40);
    w.btnSaveAndExit()->click();
    QVERIFY(!w.isVisible());
    QCOMPARE(m_site->setting("JailScheduler", "LoggingLevel"), QStringLiteral("40"));
}

void TestScheduler::loggingDefaultsQuestion_data()
{
    // Each row answers the confirmation differently. Because init rebuilds the site, the "no" row
    // does not see defaults stored by the "yes" row.
    QTest::addColumn<bool>("yes");
    QTest::newRow("yes stores the defaults") << true;
    QTest::newRow("no changes nothing") << false;
}

void TestScheduler::loggingDefaultsQuestion()
{
    QFETCH(bool, yes);
    // Two values away from their defaults are stored, and the max-records key is left without a
    // row, so the window loads 1000, 200 and 50.
    m_site->setSetting("JailScheduler", "SchedulerRefreshInerval", "1000");
    m_site->setSetting("JailScheduler", "LoggingLevel", "50");
    TfrmSchedulerLogging w;
    w.show();
    QCOMPARE(w.rzMillisecs->value(), 1000);
    QVERIFY(w.btnDefaults->isEnabled());
    MessageScript script;
    // The answer is queued before the click, because the question is shown during the click.
    script.answer(yes ? MsgButton::Yes : MsgButton::No);
    w.btnDefaults->click();
    // Each line of defaults in the question is indented by fifteen blanks, so the expected text
    // must match them character for character.
    const QString blanks(15, QLatin1Char(' '));
    QCOMPARE(script.shownTexts(),
             QStringList{"You have choosen to reset the data to the DEFAULT VALUES: \n\n" + blanks +
                         "Run Every: 2500 Milliseconds.\n" + blanks + "Max Records In Log: 200.\n" + blanks +
                         "Number of Records To Log: 15.\n\nAre you sure?"});
    QCOMPARE(script.shown().at(0).kind, MsgKind::Confirmation);
    // With "yes", the defaults are stored at once without a save click. With "no", the stored 1000
    // and 50 remain and "&Defaults" stays enabled.
    QCOMPARE(m_site->setting("JailScheduler", "SchedulerRefreshInerval"), yes ? "2500" : "1000");
    QCOMPARE(m_site->setting("JailScheduler", "LoggingLevel"), yes ? "15" : "50");
    QCOMPARE(w.btnDefaults->isEnabled(), !yes);
    QVERIFY(w.isVisible());
}

void TestScheduler::loggingCloseStoresNothing()
{
    // The raw stored rows are captured before the window opens, so the comparison after closing
    // also catches a rewrite of the same value.
    const QString before = m_site->settingRows("JailScheduler", "SchedulerRefreshInerval");
    TfrmSchedulerLogging w;
    w.show();
    w.rzMillisecs->setValue(9000);
    // Close discards the 9000 that was typed: the refresh rows are unchanged and no LoggingLevel
    // row is created.
    w.btnClose()->click();
    QVERIFY(!w.isVisible());
    QCOMPARE(m_site->settingRows("JailScheduler", "SchedulerRefreshInerval"), before);
    QCOMPARE(m_site->settingCount("JailScheduler", "LoggingLevel"), 0);
}

void TestScheduler::subjectAddAndEdit()
{
    // The site is seeded with four subjects; the final list below shows which ones.
    TfrmEventSubject w(m_site->modules());
    w.show();
    QVERIFY(w.Module());
    QCOMPARE(w.rzdbSubject->model()->rowCount(), 4);
    // While browsing, the entry box is hidden and there is nothing to save.
    QVERIFY(!w.btnSaveSoFar->isEnabled() && !w.edSubject->isVisible());
    // Add, twice the same text: both are stored.
    for (int i = 0; i < 2; ++i) {
        w.btnAdd->click();
        QCOMPARE(w.CurrentState(), TfrmEventSubject::State::Adding);
        QCOMPARE(w.lblSubject->text(), QStringLiteral("Add Subject:"));
        // While adding, the grid and Add are disabled, so the current row cannot move under the
        // entry.
        QVERIFY(w.edSubject->isVisible() && !w.rzdbSubject->isEnabled() && !w.btnAdd->isEnabled());
        QVERIFY(w.btnSaveSoFar->isEnabled() && w.btnSaveAndExit->isEnabled());
        QTest::keyClicks(w.edSubject, "VISITATION");
        w.btnSaveSoFar->click();
        QCOMPARE(w.CurrentState(), TfrmEventSubject::State::Browse);
        QVERIFY(w.rzdbSubject->isEnabled() && w.btnAdd->isEnabled() && !w.edSubject->isVisible());
    }
    // The same text is stored twice, once per pass of the loop: duplicates are not refused.
    QCOMPARE(m_site->count("SELECT COUNT(*) FROM CFGSCHEDULETYPE WHERE SUBJECT_TYPE = 'VISITATION'"), 2);
    // Six distinct keys of length 22 means the four seed rows also carry 22-character keys, and
    // the two new rows received different keys.
    QCOMPARE(
        m_site->count("SELECT COUNT(DISTINCT UNIQUEKEY) FROM CFGSCHEDULETYPE WHERE LENGTH(UNIQUEKEY) = 22"),
        6);
    QCOMPARE(w.rzdbSubject->model()->rowCount(), 6);

    // Edit the current row (the first by subject).
    DataSet* list = w.Module()->qryCFGScheduleType;
    // View/Edit works on the dataset's current row, so moving to the first row picks which subject
    // is edited. The list is sorted by subject.
    list->first();
    const QString first = list->fieldByName("SUBJECT_TYPE")->asString();
    QCOMPARE(first, QStringLiteral("COURT APPEARANCE"));
    w.btnViewEdit->click();
    QCOMPARE(w.lblSubject->text(), QStringLiteral("Edit Subject:"));
    QCOMPARE(w.edSubject->text(), first);
    // Selecting everything first makes the typed text replace the old subject instead of being
    // appended to it.
    w.edSubject->selectAll();
    QTest::keyClicks(w.edSubject, "ARRAIGNMENT");
    w.btnSaveAndExit->click();
    QVERIFY(!w.isVisible());
    // The edit replaced COURT APPEARANCE in place: the count stays at six and the new text sorts
    // first.
    QCOMPARE(subjects(), (QStringList{"ARRAIGNMENT", "MEDICAL APPOINTMENT", "RELEASE DATE", "TRANSPORT",
                                      "VISITATION", "VISITATION"}));
}

void TestScheduler::subjectBlankIsRefused_data()
{
    QTest::addColumn<bool>("editing");
    QTest::newRow("adding") << false;
    QTest::newRow("editing") << true;
}

// For both adding and editing, an emptied box is refused with one message, answered Ok. The window
// returns to browsing with nothing stored, and the grid still has four rows, so no blank row was
// left in it.
void TestScheduler::subjectBlankIsRefused()
{
    QFETCH(bool, editing);
    const QStringList before = subjects();
    TfrmEventSubject w(m_site->modules());
    w.show();
    (editing ? w.btnViewEdit : w.btnAdd)->click();
    w.edSubject->clear();
    MessageScript script;
    script.answer(MsgButton::Ok);
    w.btnSaveSoFar->click();
    QCOMPARE(script.shownTexts(), QStringList{TfrmEventSubject::BlankSubjectText});
    QCOMPARE(w.CurrentState(), TfrmEventSubject::State::Browse);
    QCOMPARE(subjects(), before);
    QCOMPARE(w.rzdbSubject->model()->rowCount(), 4);
    QVERIFY(w.btnClose->isEnabled() && w.rzdbSubject->isEnabled());
}

void TestScheduler::subjectDelete_data()
{
    // "empty" empties the table before the window opens; "yes" is the answer to the delete
    // question.
    QTest::addColumn<bool>("empty");
    QTest::addColumn<bool>("yes");
    QTest::newRow("yes") << false << true;
    QTest::newRow("no") << false << false;
    QTest::newRow("empty list asks nothing") << true << false;
}

void TestScheduler::subjectDelete()
{
    QFETCH(bool, empty);
    QFETCH(bool, yes);
    // The delete runs before the window is built, so the window loads no rows at all.
    if (empty) m_site->exec("DELETE FROM CFGSCHEDULETYPE");
    TfrmEventSubject w(m_site->modules());
    w.show();
    MessageScript script;
    if (!empty) {
        // Making RELEASE DATE current decides both the text of the question and the row deleted.
        w.Module()->qryCFGScheduleType->locate("SUBJECT_TYPE", "RELEASE DATE");
        script.answer(yes ? MsgButton::Yes : MsgButton::No);
    }
    w.btnDelete->click();
    // On an empty list the delete asks nothing and, as the button checks below show, leaves every
    // button enabled.
    if (empty) {
        QVERIFY(script.shown().isEmpty());
    } else {
        QCOMPARE(script.shownTexts(), QStringList{"You are about to delete: RELEASE DATE.  Are you sure?"});
        QCOMPARE(script.shown().at(0).kind, MsgKind::Confirmation);
    }
    QCOMPARE(subjects().contains("RELEASE DATE"), !empty && !yes);
    // Row counts: "yes" goes from four to three, "no" keeps four, and the empty list stays at
    // zero.
    QCOMPARE(subjects().size(), empty ? 0 : yes ? 3 : 4);
    for (QPushButton* b : {w.btnAdd, w.btnViewEdit, w.btnDelete, w.btnClose})
        QVERIFY2(b->isEnabled(), qPrintable(b->objectName()));
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void TestScheduler::subjectErrorsRestoreTheWindow_data()
{
    QTest::addColumn<QString>("operation");
    QTest::newRow("save of an added subject") << "add";
    QTest::newRow("save of an edited subject") << "edit";
    QTest::newRow("delete") << "delete";
}

void TestScheduler::subjectErrorsRestoreTheWindow()
{
    // Each row makes the database fail at the step the operation reaches: a save for add and edit,
    // the delete statement for delete.
    QFETCH(QString, operation);
    TfrmEventSubject w(m_site->modules());
    w.show();
    MessageScript script;
    if (operation == "delete") {
        script.answer(MsgButton::Yes);
        // The table goes away under the window: the delete statement fails.
        m_site->exec("DROP TABLE CFGSCHEDULETYPE");
    } else {
        (operation == "add" ? w.btnAdd : w.btnViewEdit)->click();
        QTest::keyClicks(w.edSubject, "X");
        m_site->exec("DROP TABLE CFGSCHEDULETYPE");
    }
    // In the delete row, this Ok follows the Yes queued above, matching the order the boxes
    // appear: question first, then error. The save rows show only the error.
    script.answer(MsgButton::Ok);
    (operation == "delete" ? w.btnDelete : w.btnSaveSoFar)->click();
    // The failure was said as an error naming the operation...
    QVERIFY(!script.shown().isEmpty());
    // last() is used because in the delete row the first box shown is the question.
    QCOMPARE(script.shown().last().kind, MsgKind::Error);
    QVERIFY2(script.shown().last().text.contains("TfrmEventSubject.act"),
             qPrintable(script.shown().last().text));
    // ... and the window is usable again.
    QCOMPARE(QApplication::overrideCursor(), nullptr);
    QCOMPARE(w.CurrentState(), TfrmEventSubject::State::Browse);
    for (QPushButton* b : {w.btnAdd, w.btnViewEdit, w.btnDelete, w.btnClose})
        QVERIFY2(b->isEnabled(), qPrintable(b->objectName()));
    QVERIFY(w.rzdbSubject->isEnabled());
    w.btnClose->click();
    QVERIFY(!w.isVisible());
}

// The subject window is put into its adding state, so its entry controls are shown while the
// widths are checked. Every visible button must be at least as wide as its size hint. Without
// JAILCFG_SCREENSHOT_DIR, only these checks run and nothing is saved.
void TestScheduler::screenshots()
{
    const QString folder = qEnvironmentVariable("JAILCFG_SCREENSHOT_DIR");
    TfrmSchedulerLogging logging;
    logging.show();
    QVERIFY(QTest::qWaitForWindowExposed(&logging));
    TfrmEventSubject subject(m_site->modules());
    subject.show();
    subject.btnAdd->click();
    QVERIFY(QTest::qWaitForWindowExposed(&subject));
    // The list's element type is spelled out because a braced list of pointers to two different
    // window classes cannot deduce one element type.
    for (QWidget* w : std::initializer_list<QWidget*>{&logging, &subject})
        for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
            if (b->isVisible()) QVERIFY2(b->width() >= b->sizeHint().width(), qPrintable(b->text()));
    if (folder.isEmpty()) return;
    QVERIFY(logging.grab().save(QDir(folder).filePath("scheduler-logging.png")));
    QVERIFY(subject.grab().save(QDir(folder).filePath("event-subject.png")));
    subject.btnClose->click();
}

// QTEST_MAIN creates the application object and runs every private slot. The moc include supplies
// the meta-object for a Q_OBJECT class declared in a .cpp file.
QTEST_MAIN(TestScheduler)
#include "tst_scheduler.moc"
