// Check-in/out reasons and the optional time interval on the demo site (and a fresh site
// for the first code): the list shows the built-in names; a new reason is numbered from
// the highest code, and an add whose highest code cannot be read stops with the error
// instead of handing out a code in use; a reason another station stored with the same new
// code meanwhile makes ours take the next one (two processes); the edit window enables
// what the reason's code and type allow, refuses an incomplete reason with the warnings
// and keeps it being edited, and Cancel stores nothing; built-in reasons cannot be
// deleted. The interval window shows the stored settings as hours and minutes, OK stores
// them and Cancel leaves `jailcfg-admin settings list Sentencing` as it was.
#include "operations_site.h"

#include "app/EditorRegistry.h"
#include "app/dmVARDO.h"
#include "operations/OperationsWindows.h"
#include "operations/fmCFGCheckInOutReasons.h"
#include "operations/fmCFGCheckInOutReasonsEdit.h"
#include "operations/fmCfgOptionalTimeIntervalOptions.h"
#include "platform/DataSet.h"
#include "platform/MessageService.h"
#include "widgets/DbControls.h"
#include "widgets/DbGrid.h"

#include <QCheckBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>

namespace {

// New reasons are found by the description the test typed, because their code is the value under
// test.
const char* const kCodeOf =
    "SELECT CheckInOutReasonCode FROM CFGCHECKINOUTREASONS WHERE CheckInOutReasonString = ?";

// What a new reason is given in the edit window: the description typed, then the items
// chosen in the six groups (-1: none), in the order type, clock, cell, billing, interval,
// population.
struct Choices
{
    // When empty, nothing is typed and the name field keeps what the window shows.
    QString description;
    // choose stops at the shorter of this list and the six groups, so missing trailing entries
    // leave those groups alone.
    QList<int> items;
};

// Types the description, then clicks the chosen item of each group in the fixed order, as a user
// would. For example, {1, 0, 0, -1, 1, 0} picks Check-out, the first clock and cell items, no
// billing item, the second interval item and the first population item.
void choose(TfrmCFGCheckInOutReasonsEdit* w, const Choices& c)
{
    if (!c.description.isEmpty()) QTest::keyClicks(w->dbeReasonName, c.description);
    const QList<DbRadioGroup*> groups = {w->dbrgCheckInOut,
                                         w->rgClockStops,
                                         w->rgKeepCell,
                                         w->rgJurisdictionBilling,
                                         w->rgOptionalTimeIntervalOptions,
                                         w->dbrgDailyPopulation};
    for (int g = 0; g < groups.size() && g < c.items.size(); ++g)
        if (c.items.at(g) >= 0) groups.at(g)->itemButton(c.items.at(g))->click();
}

// A check-in reason: the type and the interval option chosen.
Choices checkIn(const QString& description)
{
    // Item 0 of the type group is Check-In and item 0 of the interval group is the first option.
    // The clock, cell, billing and population groups stay unchosen, which okChecks shows a
    // check-in reason may be.
    return {description, {0, -1, -1, -1, 0, -1}};
}

} // namespace

// One OperationsSite serves each test. init makes it and cleanup drops it, so every test function
// and data row starts on a new site.
class TestCheckInOut : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void menuCommandsOpenTheirWindows_data();
    void menuCommandsOpenTheirWindows();
    void listShowsBuiltInNames();
    void nextCode_data();
    void nextCode();
    void addNumbersFromHighestCode_data();
    void addNumbersFromHighestCode();
    void failedReadStopsTheAdd();
    void codeTakenByAnotherStation();
    void editRules_data();
    void editRules();
    void typeSwitchesCheckOutPolicies();
    void okChecks_data();
    void okChecks();
    void cancelStoresNothing();
    void deleteReason_data();
    void deleteReason();

    void intervalShowsStored();
    void hoursAndMinutes_data();
    void hoursAndMinutes();
    void intervalOkStores();
    void intervalCancelStoresNothing();

    void screenshots();

private:
    // The edit window over the stored reason of the code, the dataset open on it.
    std::unique_ptr<TfrmCFGCheckInOutReasonsEdit> editReason(int code);
    // Made in init when absent and reset in cleanup. addNumbersFromHighestCode replaces it with a
    // demo or fresh site of its own.
    std::unique_ptr<OperationsSite> m_site;
    // dtmVARDO is the module the current site made, so this always refers to the reasons table of
    // whichever site is live.
    DataSet* reasons() const { return dtmVARDO->tblCFGCHECKINOUTREASONS; }
};

void TestCheckInOut::init()
{
    // cleanup always resets the site, so in practice this builds a new demo site before every test
    // and data row.
    if (!m_site) m_site = std::make_unique<OperationsSite>();
}

void TestCheckInOut::cleanup()
{
    // The dataset is taken back to Browse and closed before the site's modules go. Otherwise a
    // test that stopped mid-edit, such as after a failed QVERIFY, would leave a pending insert or
    // edit behind.
    if (reasons()->active()) {
        if (reasons()->state() != DataSetState::Browse) reasons()->cancel();
        reasons()->close();
    }
    m_site.reset();
}

std::unique_ptr<TfrmCFGCheckInOutReasonsEdit> TestCheckInOut::editReason(int code)
{
    // The dataset is opened and moved to the code before the window is made, because the window
    // shows the current record. An unknown code returns an empty pointer, which callers check with
    // QVERIFY.
    reasons()->open();
    if (!reasons()->locate(QStringLiteral("CheckInOutReasonCode"), code)) return {};
    auto w = std::make_unique<TfrmCFGCheckInOutReasonsEdit>(m_site->modules());
    w->show();
    return w;
}

void TestCheckInOut::menuCommandsOpenTheirWindows_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("windowClass");
    QTest::addColumn<QString>("caption");
    QTest::newRow("Check In/Out Reasons") << EditorCommand::CheckInOutReasons << "TfrmCFGCheckInOutReasons"
                                          << "Configuration of Check-In/Check-Out Reasons";
    QTest::newRow("Optional Check In/Out Time Interval Settings")
        << EditorCommand::OptionalTimeIntervals << "TfrmCfgOptionalTimeIntervalOptions"
        << "Optional Time Interval Options";
}

void TestCheckInOut::menuCommandsOpenTheirWindows()
{
    QFETCH(QString, command);
    QFETCH(QString, windowClass);
    QFETCH(QString, caption);
    const auto window = m_site->openFromMenu(command);
    QVERIFY(window.registered);
    QVERIFY(window.opened);
    QCOMPARE(window.className, windowClass);
    QCOMPARE(window.caption, caption);
}

void TestCheckInOut::listShowsBuiltInNames()
{
    // Whatever a built-in reason's stored description, its built-in name is shown.
    m_site->exec("UPDATE CFGCHECKINOUTREASONS SET CheckInOutReasonString = 'Typed Over' WHERE "
                 "CheckInOutReasonCode < 0");
    // Showing the list opens the reasons dataset, which the next check relies on.
    std::unique_ptr<TfrmCodeTableList> w(CheckInOutReasonsDescription().createWindow(m_site->modules()));
    w->show();
    QVERIFY(reasons()->active());
    QMap<int, QString> shown;
    // Walks every row the list read and maps each code to the translated name the grid shows.
    for (reasons()->first(); !reasons()->eof(); reasons()->next())
        shown.insert(reasons()->fieldByName("CheckInOutReasonCode")->asInteger(),
                     reasons()->fieldByName("CheckInOutReasonStringTranslation")->asString());
    // Negative codes are built-in and show fixed names even though the UPDATE set all of them to
    // 'Typed Over'. Code 1 is a demo reason and keeps its own stored text.
    QCOMPARE(shown.value(-1), QStringLiteral("Booked"));
    QCOMPARE(shown.value(-2), QStringLiteral("Released"));
    QCOMPARE(shown.value(-3), QStringLiteral("In For Weekend"));
    QCOMPARE(shown.value(-4), QStringLiteral("Out For Weekend"));
    QCOMPARE(shown.value(1), QStringLiteral("Hospital Stay"));
    // The grid: reason first, code last, check boxes between, under their headings.
    const DbGridModel* model = w->grid()->gridModel();
    // Eight columns are shown. The group values are heading prefixes over check-box columns,
    // trailing space included.
    QCOMPARE(model->shownColumnCount(), 8);
    QCOMPARE(model->shownColumn(0).title, QStringLiteral("Reason"));
    QCOMPARE(model->shownColumn(3).group, QStringLiteral("Time Interval To "));
    QCOMPARE(model->shownColumn(5).group, QStringLiteral("Clock Stops "));
    QCOMPARE(model->shownColumn(6).title, QStringLiteral("Average Daily Population Report"));
    QCOMPARE(model->shownColumn(7).title, QStringLiteral("Code"));
    w->close();
    // Closing the list also closes the dataset it opened.
    QVERIFY(!reasons()->active());
}

void TestCheckInOut::nextCode_data()
{
    QTest::addColumn<int>("highest"); // INT_MIN: no reason at all
    QTest::addColumn<int>("next");
    // A highest code below 1 leads to 1, so the built-in negatives or a stray 0 never produce a
    // code below 1. Otherwise the next code is highest plus one, so 7 gives 8.
    QTest::newRow("only built-in reasons") << -1 << 1;
    QTest::newRow("reasons up to 7") << 7 << 8;
    QTest::newRow("a code 0") << 0 << 1;
    QTest::newRow("no reason at all") << INT_MIN << 1;
    QTest::newRow("only the weekender reasons") << -3 << 1;
}

void TestCheckInOut::nextCode()
{
    QFETCH(int, highest);
    QFETCH(int, next);
    // The optional is empty when the row's highest is INT_MIN, which is the case of a table with
    // no rows.
    QCOMPARE(NextCheckInOutReasonCode(highest == INT_MIN ? std::nullopt : std::optional<int>(highest)), next);
}

void TestCheckInOut::addNumbersFromHighestCode_data()
{
    QTest::addColumn<bool>("demo");
    QTest::addColumn<QString>("setUp");
    QTest::addColumn<int>("code");
    // A fresh site has only built-in reasons, so the next code is 1. The demo site's highest code
    // is 2, so it is 3. An added row with code 7 makes it 8.
    QTest::newRow("fresh site") << false << "" << 1;
    QTest::newRow("demo site") << true << "" << 3;
    QTest::newRow("reasons up to 7") << true
                                     << "INSERT INTO CFGCHECKINOUTREASONS (CheckInOutReasonCode, "
                                        "CheckInOutReasonString, UNIQUEKEY) VALUES (7, 'Court', 'K7')"
                                     << 8;
}

void TestCheckInOut::addNumbersFromHighestCode()
{
    QFETCH(bool, demo);
    QFETCH(QString, setUp);
    QFETCH(int, code);
    // The site is rebuilt with this row's demo flag, replacing the one init made.
    m_site.reset();
    m_site = std::make_unique<OperationsSite>(demo);
    if (!setUp.isEmpty()) m_site->exec(setUp);
    const int before = m_site->count("SELECT COUNT(*) FROM CFGCHECKINOUTREASONS");
    std::unique_ptr<TfrmCodeTableList> list(CheckInOutReasonsDescription().createWindow(m_site->modules()));
    list->show();
    int offered = 0;
    // Runs when Add opens the edit window. It reads the code already placed in the new record,
    // fills in a check-in reason and presses OK.
    auto probe = onNextModal<TfrmCFGCheckInOutReasonsEdit>([&](TfrmCFGCheckInOutReasonsEdit* w) {
        offered = reasons()->fieldByName("CheckInOutReasonCode")->asInteger();
        choose(w, checkIn("Court Appearance"));
        w->btnOK->click();
    });
    MessageScript script; // any box fails the test
    list->button("btnAdd")->click();
    QVERIFY(probe->reached);
    // After OK, the window did not stay open.
    QVERIFY(!probe->leftOpen);
    QCOMPARE(offered, code);
    QCOMPARE(m_site->scalar(kCodeOf, {"Court Appearance"}).toInt(), code);
    QCOMPARE(m_site->count("SELECT COUNT(*) FROM CFGCHECKINOUTREASONS"), before + 1);
    // The list is back on the new reason.
    QCOMPARE(reasons()->fieldByName("CheckInOutReasonCode")->asInteger(), code);
    QVERIFY(script.shown().isEmpty());
}

void TestCheckInOut::failedReadStopsTheAdd()
{
    std::unique_ptr<TfrmCodeTableList> list(CheckInOutReasonsDescription().createWindow(m_site->modules()));
    list->show();
    const int rows = reasons()->recordCount();
    // The table is out of reach while the list shows what it read.
    m_site->exec("ALTER TABLE CFGCHECKINOUTREASONS RENAME TO CFGCHECKINOUTREASONS_AWAY");
    auto probe =
        onNextModal<TfrmCFGCheckInOutReasonsEdit>([](TfrmCFGCheckInOutReasonsEdit* w) { w->reject(); });
    MessageScript script;
    // The one box expected is the error, answered with Ok.
    script.answer(MsgButton::Ok);
    list->button("btnAdd")->click();
    // The table is restored before the count checks, so they and later tests see it again.
    m_site->exec("ALTER TABLE CFGCHECKINOUTREASONS_AWAY RENAME TO CFGCHECKINOUTREASONS");
    QCOMPARE(reasons()->state(), DataSetState::Browse);
    QCOMPARE(reasons()->recordCount(), rows);
    list->close();
    QTest::qWait(20);         // the probe looks once more, with no window left
    QVERIFY(!probe->reached); // no reason was offered to fill in
    QCOMPARE(script.shown().size(), 1);
    QCOMPARE(script.shown().at(0).kind, MsgKind::Error);
    const QString text = script.shown().at(0).text;
    // The error names the method that reads the highest code and ends with the list window's
    // not-added text.
    QVERIFY2(text.contains(" On TfrmCFGCheckInOutReasons.GetMaxNo"), qPrintable(text));
    QVERIFY2(text.endsWith(TfrmCFGCheckInOutReasons::NotAddedText), qPrintable(text));
    // No row was added.
    QCOMPARE(m_site->count("SELECT COUNT(*) FROM CFGCHECKINOUTREASONS"), rows);
}

void TestCheckInOut::codeTakenByAnotherStation()
{
    std::unique_ptr<TfrmCodeTableList> list(CheckInOutReasonsDescription().createWindow(m_site->modules()));
    list->show();
    QString other;
    int offered = 0;
    // While this window holds code 3 (the demo highest of 2, plus one), a second process reads the
    // same highest code and stores 3 first. On OK, this station's insert collides and has to end
    // on 4 without any box being shown.
    auto probe = onNextModal<TfrmCFGCheckInOutReasonsEdit>([&](TfrmCFGCheckInOutReasonsEdit* w) {
        offered = reasons()->fieldByName("CheckInOutReasonCode")->asInteger();
        // While this reason is being filled in, another station adds one of its own.
        QProcess station;
        // The helper's folder is fixed at build time. The helper prints the code it stored.
        station.start(QStringLiteral(JAILCFG_HELPER_DIR "/helper_checkinout"),
                      {m_site->iniFile(), QStringLiteral("Other Station")});
        // The wait happens inside the modal callback, so the edit window stays open until the
        // other station has stored its reason.
        QVERIFY(station.waitForFinished(60000));
        other = QString::fromUtf8(station.readAllStandardOutput()).trimmed();
        choose(w, checkIn("This Station"));
        w->btnOK->click();
    });
    MessageScript script; // the collision is settled without a word
    list->button("btnAdd")->click();
    QVERIFY(probe->reached);
    QVERIFY(!probe->leftOpen);
    // Both stations were offered 3. The other station stored 3, and ours ended on 4.
    QCOMPARE(offered, 3);
    QCOMPARE(other, QStringLiteral("3"));
    QCOMPARE(m_site->scalar(kCodeOf, {"Other Station"}).toInt(), 3);
    QCOMPARE(m_site->scalar(kCodeOf, {"This Station"}).toInt(), 4);
    QVERIFY(script.shown().isEmpty());
    // The dataset is back in Browse, so the collision left no insert pending.
    QCOMPARE(reasons()->state(), DataSetState::Browse);
}

void TestCheckInOut::editRules_data()
{
    // The groups enabled, in the order type, clock, cell, billing, interval, population.
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QList<bool>>("enabled");
    QTest::addColumn<QString>("warning"); // empty: hidden
    // Negative codes show a warning: one text for the weekender reasons and another for Booked and
    // Released.
    const QString weekender = TfrmCFGCheckInOutReasonsEdit::WeekenderWarningText;
    const QString fixed = TfrmCFGCheckInOutReasonsEdit::BookedReleasedWarningText;
    // Booked and Released allow only the population option. In For Weekend also allows the
    // interval. Out For Weekend, a check-out reason, adds the three check-out policies. Site
    // reasons allow their type, and a site check-in reason has the check-out policies disabled.
    QTest::newRow("Booked") << -1 << "Booked" << QList<bool>{false, false, false, false, false, true}
                            << fixed;
    QTest::newRow("Released") << -2 << "Released" << QList<bool>{false, false, false, false, false, true}
                              << fixed;
    QTest::newRow("In For Weekend") << -3 << "In For Weekend"
                                    << QList<bool>{false, false, false, false, true, true} << weekender;
    QTest::newRow("Out For Weekend") << -4 << "Out For Weekend"
                                     << QList<bool>{false, true, true, true, true, true} << weekender;
    QTest::newRow("site check-out reason")
        << 1 << "Hospital Stay" << QList<bool>{true, true, true, true, true, true} << "";
    QTest::newRow("site check-in reason")
        << 2 << "Returned From Hospital" << QList<bool>{true, false, false, false, true, true} << "";
}

void TestCheckInOut::editRules()
{
    QFETCH(int, code);
    QFETCH(QString, name);
    QFETCH(QList<bool>, enabled);
    QFETCH(QString, warning);
    auto w = editReason(code);
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), TfrmCFGCheckInOutReasonsEdit::CaptionText);
    QCOMPARE(w->dbeReasonName->text(), name);
    // A built-in reason keeps its name: the field is disabled and focus starts on Cancel.
    QCOMPARE(w->dbeReasonName->isEnabled(), code >= 0);
    QCOMPARE(w->focusWidget(), code < 0 ? static_cast<QWidget*>(w->btnCancel) : w->dbeReasonName);
    const QList<DbRadioGroup*> groups = {w->dbrgCheckInOut,
                                         w->rgClockStops,
                                         w->rgKeepCell,
                                         w->rgJurisdictionBilling,
                                         w->rgOptionalTimeIntervalOptions,
                                         w->dbrgDailyPopulation};
    for (int g = 0; g < groups.size(); ++g) {
        // Every group shows the stored choice, whether it is enabled or not.
        QVERIFY2(groups.at(g)->itemIndex() >= 0, qPrintable(groups.at(g)->objectName())); // the stored choice
        QVERIFY2(groups.at(g)->isEnabled() == enabled.at(g), qPrintable(groups.at(g)->objectName()));
    }
    QCOMPARE(w->lblReasonEditWarning->isVisible(), !warning.isEmpty());
    if (!warning.isEmpty()) QCOMPARE(w->lblReasonEditWarning->text(), warning);
    // Nothing has changed yet, so OK stays disabled until an edit.
    QVERIFY(!w->btnOK->isEnabled());

    // What may be changed is stored by OK; "Released" its population option alone.
    if (code == -2) {
        // Item 1 of the population group is stored as IncludeOnAverageDailyPopulationReport = 1.
        // The query also requires ClockStopsOnCheckOutFlag = 1 on the same row, a field this
        // window kept disabled.
        w->dbrgDailyPopulation->itemButton(1)->click();
        QVERIFY(w->btnOK->isEnabled());
        MessageScript script;
        w->btnOK->click();
        QVERIFY(!w->isVisible());
        QCOMPARE(w->result(), int(QDialog::Accepted));
        QCOMPARE(
            m_site->count("SELECT COUNT(*) FROM CFGCHECKINOUTREASONS WHERE CheckInOutReasonCode = -2 AND "
                          "IncludeOnAverageDailyPopulationReport = 1 AND ClockStopsOnCheckOutFlag = 1"),
            1);
    }
}

void TestCheckInOut::typeSwitchesCheckOutPolicies()
{
    auto w = editReason(1); // a check-out reason
    QVERIFY(w);
    // Choosing Check-In disables the three check-out policies, while the interval group stays
    // enabled.
    w->dbrgCheckInOut->itemButton(0)->click(); // Check-In
    QVERIFY(w->btnOK->isEnabled());
    for (DbRadioGroup* g : {w->rgClockStops, w->rgKeepCell, w->rgJurisdictionBilling})
        QVERIFY2(!g->isEnabled(), qPrintable(g->objectName()));
    QVERIFY(w->rgOptionalTimeIntervalOptions->isEnabled());
    w->dbrgCheckInOut->itemButton(1)->click(); // Check-out again
    for (DbRadioGroup* g : {w->rgClockStops, w->rgKeepCell, w->rgJurisdictionBilling})
        QVERIFY2(g->isEnabled(), qPrintable(g->objectName()));

    // A new reason with no type chosen yet may still become a check-out reason.
    w->reject();
    w.reset();
    // Appending a record with a code but no type gives the window a new reason with every choice
    // empty.
    reasons()->append();
    reasons()->fieldByName("CheckInOutReasonCode")->setValue(50);
    TfrmCFGCheckInOutReasonsEdit added(m_site->modules());
    added.show();
    QVERIFY(added.dbeReasonName->isEnabled());
    QCOMPARE(added.focusWidget(), static_cast<QWidget*>(added.dbeReasonName));
    // With no type chosen, the type group and the three policies are enabled and unselected, so
    // either type can still be picked.
    for (DbRadioGroup* g :
         {added.dbrgCheckInOut, added.rgClockStops, added.rgKeepCell, added.rgJurisdictionBilling})
        QVERIFY2(g->isEnabled() && g->itemIndex() < 0, qPrintable(g->objectName()));
    QVERIFY(!added.lblReasonEditWarning->isVisible());
    added.reject();
    // Rejecting the window ended the append.
    QCOMPARE(reasons()->state(), DataSetState::Browse);
}

void TestCheckInOut::okChecks_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QList<int>>("items"); // type, clock, cell, billing, interval, population
    QTest::addColumn<QString>("warning");  // empty: stored
    using E = TfrmCFGCheckInOutReasonsEdit;
    // Each failing row breaks one rule: description, type, interval option, then, for a check-out,
    // all four of clock, cell, billing and population. A check-in reason needs none of the four.
    QTest::newRow("no description") << "" << QList<int>{0, -1, -1, -1, 0, -1} << E::DescriptionRequiredText;
    QTest::newRow("no type") << "Furlough" << QList<int>{-1, 0, 0, 0, 0, 0} << E::TypeRequiredText;
    QTest::newRow("no interval option")
        << "Furlough" << QList<int>{1, 0, 0, 0, -1, 0} << E::IntervalRequiredText;
    QTest::newRow("check-out without policies")
        << "Furlough" << QList<int>{1, -1, -1, -1, 0, -1} << E::PoliciesRequiredText;
    QTest::newRow("check-out without population option")
        << "Furlough" << QList<int>{1, 1, 1, 1, 0, -1} << E::PoliciesRequiredText;
    QTest::newRow("check-out without billing policy")
        << "Furlough" << QList<int>{1, 0, 0, -1, 1, 0} << E::PoliciesRequiredText;
    QTest::newRow("check-in without policies") << "Furlough" << QList<int>{0, -1, -1, -1, 1, -1} << "";
    QTest::newRow("check-out with all four") << "Furlough" << QList<int>{1, 1, 0, 1, 0, 1} << "";
}

void TestCheckInOut::okChecks()
{
    QFETCH(QString, description);
    QFETCH(QList<int>, items);
    QFETCH(QString, warning);
    reasons()->open();
    reasons()->append();
    // Code 3 comes right after the demo site's highest code, so the count query below can only
    // find this new row.
    reasons()->fieldByName("CheckInOutReasonCode")->setValue(3);
    TfrmCFGCheckInOutReasonsEdit w(m_site->modules());
    w.show();
    choose(&w, {description, items});
    MessageScript script;
    // Only a failing row expects a box. For the others, the empty script fails the test on any
    // box.
    if (!warning.isEmpty()) script.answer(MsgButton::Ok);
    w.btnOK->click();
    const int stored =
        m_site->count("SELECT COUNT(*) FROM CFGCHECKINOUTREASONS WHERE CheckInOutReasonCode = 3");
    if (warning.isEmpty()) {
        QVERIFY(script.shown().isEmpty());
        QVERIFY(!w.isVisible());
        QCOMPARE(stored, 1);
        // Type item 0 stores ReasonIsForCheckIn true, and interval item 1 stores
        // UseOptionalTimeIntervalToDefineDays true. For example, "check-in without policies" must
        // store 1 in both.
        QCOMPARE(m_site->count("SELECT COUNT(*) FROM CFGCHECKINOUTREASONS WHERE CheckInOutReasonCode = 3 AND "
                               "ReasonIsForCheckIn = ? AND UseOptionalTimeIntervalToDefineDays = ?",
                               {items.at(0) == 0, items.at(4) == 1}),
                 1);
        return;
    }
    // Exactly one box is shown, carrying the row's warning text.
    QCOMPARE(script.shownTexts(), QStringList{warning});
    QCOMPARE(script.shown().at(0).kind, MsgKind::Warning);
    QVERIFY(w.isVisible());
    QCOMPARE(reasons()->state(), DataSetState::Insert); // still being added, as chosen
    QCOMPARE(stored, 0);
    // A missing description also moves focus back to the name field.
    if (warning == TfrmCFGCheckInOutReasonsEdit::DescriptionRequiredText)
        QCOMPARE(w.focusWidget(), static_cast<QWidget*>(w.dbeReasonName));
    // Cancel ends the pending insert.
    w.btnCancel->click();
    QCOMPARE(reasons()->state(), DataSetState::Browse);
}

void TestCheckInOut::cancelStoresNothing()
{
    // The three fields joined together give a fingerprint of the stored row, to compare after
    // Escape.
    const QString before = m_site
                               ->scalar("SELECT CheckInOutReasonString || KeepCell || BilledStopsOnCheckOut "
                                        "FROM CFGCHECKINOUTREASONS WHERE CheckInOutReasonCode = 1")
                               .toString();
    auto w = editReason(1);
    QVERIFY(w);
    QTest::keyClicks(w->dbeReasonName, " Ward");
    // The name and two policies are changed so that OK is enabled and Cancel has real edits to
    // drop.
    w->rgKeepCell->itemButton(0)->click();
    w->rgJurisdictionBilling->itemButton(1)->click();
    QVERIFY(w->btnOK->isEnabled());
    MessageScript script;
    QTest::keyClick(w.get(), Qt::Key_Escape); // as Cancel does
    QVERIFY(!w->isVisible());
    QCOMPARE(w->result(), int(QDialog::Rejected));
    QCOMPARE(reasons()->state(), DataSetState::Browse);
    // The dataset's own record is back on the stored name, not only the table.
    QCOMPARE(reasons()->fieldByName("CheckInOutReasonString")->asString(), QStringLiteral("Hospital Stay"));
    QCOMPARE(m_site
                 ->scalar("SELECT CheckInOutReasonString || KeepCell || BilledStopsOnCheckOut "
                          "FROM CFGCHECKINOUTREASONS WHERE CheckInOutReasonCode = 1")
                 .toString(),
             before);
    QVERIFY(script.shown().isEmpty());
}

void TestCheckInOut::deleteReason_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("answer"); // a MsgButton
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("deleted");
    // A built-in reason gets a warning and no question. A site reason gets a confirmation naming
    // it, and only Yes deletes it.
    QTest::newRow("built-in reason") << -4 << int(MsgButton::Ok) << "This record cannot be deleted." << false;
    QTest::newRow("site reason, Yes")
        << 1 << int(MsgButton::Yes) << "Are you sure you want to Delete Reason Code [Hospital Stay] ?"
        << true;
    QTest::newRow("site reason, No") << 1 << int(MsgButton::No)
                                     << "Are you sure you want to Delete Reason Code [Hospital Stay] ?"
                                     << false;
}

void TestCheckInOut::deleteReason()
{
    QFETCH(int, code);
    QFETCH(int, answer);
    QFETCH(QString, shown);
    QFETCH(bool, deleted);
    std::unique_ptr<TfrmCodeTableList> list(CheckInOutReasonsDescription().createWindow(m_site->modules()));
    list->show();
    QVERIFY(reasons()->locate("CheckInOutReasonCode", code));
    MessageScript script;
    script.answer(MsgButton(answer));
    list->button("btnDelete")->click();
    QCOMPARE(script.shownTexts(), QStringList{shown});
    // Ok is scripted only in the built-in row, and that row's box is a warning; the other rows
    // show a confirmation.
    QCOMPARE(script.shown().at(0).kind,
             MsgButton(answer) == MsgButton::Ok ? MsgKind::Warning : MsgKind::Confirmation);
    QCOMPARE(
        m_site->count("SELECT COUNT(*) FROM CFGCHECKINOUTREASONS WHERE CheckInOutReasonCode = ?", {code}),
        deleted ? 0 : 1);
}

void TestCheckInOut::intervalShowsStored()
{
    // The settings are written before the window is built, and the checks that follow show it has
    // read them by then. 90 minutes shows as 1 hours 30 minutes.
    m_site->setSetting("Sentencing", "UseOptionalTimeIntervalToDefineDays", "TRUE");
    m_site->setSetting("Sentencing", "OptionalTimeIntervalCalculationMinutes", "90");
    TfrmCfgOptionalTimeIntervalOptions w;
    QVERIFY(w.cbUseOptionalTimeInterval->isChecked());
    QCOMPARE(w.seTimeIntervalMinutes->value(), 90);
    QCOMPARE(w.lblHourAndMinutes->text(), QStringLiteral("(1 hours 30 minutes)"));
    // The spin box spans 1 to 1440 minutes, one whole day.
    QCOMPARE(w.seTimeIntervalMinutes->minimum(), 1);
    QCOMPARE(w.seTimeIntervalMinutes->maximum(), 1440);
    w.show();
    QVERIFY(!w.btnOK->isEnabled()); // showing is no change
    w.seTimeIntervalMinutes->setValue(61);
    QCOMPARE(w.lblHourAndMinutes->text(), QStringLiteral("(1 hours 1 minutes)"));
    QVERIFY(w.btnOK->isEnabled());

    // A fresh site's defaults.
    m_site->clearSettings();
    // Without settings, the check box is off and the minutes sit at 1, the spin box minimum.
    TfrmCfgOptionalTimeIntervalOptions fresh;
    QVERIFY(!fresh.cbUseOptionalTimeInterval->isChecked());
    QCOMPARE(fresh.seTimeIntervalMinutes->value(), 1);
    QCOMPARE(fresh.lblHourAndMinutes->text(), QStringLiteral("(0 hours 1 minutes)"));
}

void TestCheckInOut::hoursAndMinutes_data()
{
    QTest::addColumn<int>("minutes");
    QTest::addColumn<QString>("shown");
    // Hours are the minutes divided by 60 and the remaining minutes the rest: 90 gives 1 and 30,
    // and 1440 gives 24 and 0. Zero and negative input both show 0 hours 0 minutes.
    QTest::newRow("90") << 90 << "(1 hours 30 minutes)";
    QTest::newRow("a whole day") << 1440 << "(24 hours 0 minutes)";
    QTest::newRow("under an hour") << 59 << "(0 hours 59 minutes)";
    QTest::newRow("zero") << 0 << "(0 hours 0 minutes)";
    QTest::newRow("negative") << -75 << "(0 hours 0 minutes)";
}

void TestCheckInOut::hoursAndMinutes()
{
    QFETCH(int, minutes);
    QFETCH(QString, shown);
    QCOMPARE(TfrmCfgOptionalTimeIntervalOptions::HoursAndMinutes(minutes), shown);
}

void TestCheckInOut::intervalOkStores()
{
    TfrmCfgOptionalTimeIntervalOptions w;
    w.show();
    // Only whole minutes from 1 to 1440 can be typed.
    w.seTimeIntervalMinutes->selectAll();
    // Typing 99999 does not get past the maximum, and setValue(0) is raised to the minimum of 1.
    QTest::keyClicks(w.seTimeIntervalMinutes, "99999");
    QVERIFY(w.seTimeIntervalMinutes->value() <= 1440);
    w.seTimeIntervalMinutes->setValue(0);
    QCOMPARE(w.seTimeIntervalMinutes->value(), 1);
    // On OK, 135 minutes and the checked box are stored as Sentencing settings, the flag as the
    // text TRUE.
    w.seTimeIntervalMinutes->setValue(135);
    w.cbUseOptionalTimeInterval->setChecked(true);
    MessageScript script;
    w.btnOK->click();
    QVERIFY(!w.isVisible());
    QCOMPARE(w.result(), int(QDialog::Accepted));
    QCOMPARE(m_site->setting("Sentencing", "UseOptionalTimeIntervalToDefineDays"), QStringLiteral("TRUE"));
    QCOMPARE(m_site->setting("Sentencing", "OptionalTimeIntervalCalculationMinutes"), QStringLiteral("135"));

    TfrmCfgOptionalTimeIntervalOptions again;
    again.show();
    // Unchecking in a new window stores the text FALSE, so the setting remains present.
    again.cbUseOptionalTimeInterval->setChecked(false);
    again.btnOK->click();
    QCOMPARE(m_site->setting("Sentencing", "UseOptionalTimeIntervalToDefineDays"), QStringLiteral("FALSE"));
    QVERIFY(script.shown().isEmpty());
}

void TestCheckInOut::intervalCancelStoresNothing()
{
    // The admin tool's listing taken before any window is shown must already name the minutes
    // setting.
    const QString listed = m_site->adminSettingsList("Sentencing");
    QVERIFY2(listed.contains("OptionalTimeIntervalCalculationMinutes"), qPrintable(listed));
    {
        // OK disabled: opening and closing writes nothing.
        TfrmCfgOptionalTimeIntervalOptions w;
        w.show();
        // Clicking the disabled OK does nothing, and the window stays open.
        w.btnOK->click();
        QVERIFY(w.isVisible());
        w.close();
    }
    // Nothing wrote the flag setting.
    QCOMPARE(m_site->settingCount("Sentencing", "UseOptionalTimeIntervalToDefineDays"), 0);
    TfrmCfgOptionalTimeIntervalOptions w;
    w.show();
    w.cbUseOptionalTimeInterval->setChecked(true);
    w.seTimeIntervalMinutes->setValue(480);
    QVERIFY(w.btnOK->isEnabled());
    // Cancel after real changes leaves the admin listing as it was and still writes no flag
    // setting.
    w.btnCancel->click();
    QCOMPARE(w.result(), int(QDialog::Rejected));
    QCOMPARE(m_site->adminSettingsList("Sentencing"), listed);
    QCOMPARE(m_site->settingCount("Sentencing", "UseOptionalTimeIntervalToDefineDays"), 0);
}

void TestCheckInOut::screenshots()
{
    // Images are saved only when this folder is set, while the size checks always run.
    const QString folder = qEnvironmentVariable("JAILCFG_SCREENSHOT_DIR");
    auto w = editReason(-4); // with its warning
    QVERIFY(w);
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    // Every caption whole: the radio items and the group titles.
    for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
        if (b->isVisible()) QVERIFY2(b->width() >= b->sizeHint().width(), qPrintable(b->text()));
    // Each group is at least as wide as its title plus 16 pixels.
    for (DbRadioGroup* g : w->findChildren<DbRadioGroup*>())
        QVERIFY2(g->width() >= g->fontMetrics().horizontalAdvance(g->title()) + 16, qPrintable(g->title()));
    // The warning label is tall enough for its wrapped text at its current width.
    QVERIFY(w->lblReasonEditWarning->height() >=
            w->lblReasonEditWarning->heightForWidth(w->lblReasonEditWarning->width()));
    if (!folder.isEmpty()) QVERIFY(w->grab().save(QDir(folder).filePath("check-in-out-reason.png")));
    w->reject();
    // editReason opened the dataset, so it is closed here before the list opens it again.
    reasons()->close();

    std::unique_ptr<TfrmCodeTableList> list(CheckInOutReasonsDescription().createWindow(m_site->modules()));
    list->show();
    QVERIFY(QTest::qWaitForWindowExposed(list.get()));
    // Every column in sight, every title whole in its column.
    QVERIFY(list->width() >= 1024);
    // No horizontal scrolling, so every column fits in the window.
    QCOMPARE(list->grid()->horizontalScrollBar()->maximum(), 0);
    const QHeaderView* header = list->grid()->horizontalHeader();
    // Each header section is wide enough for its whole title.
    for (int c = 0; c < list->grid()->gridModel()->shownColumnCount(); ++c) {
        const QString title = list->grid()->gridModel()->shownColumn(c).title;
        QVERIFY2(header->sectionSize(c) >= header->fontMetrics().horizontalAdvance(title), qPrintable(title));
    }
    if (!folder.isEmpty()) QVERIFY(list->grab().save(QDir(folder).filePath("check-in-out-reasons.png")));
    list->close();

    TfrmCfgOptionalTimeIntervalOptions interval;
    interval.show();
    QVERIFY(QTest::qWaitForWindowExposed(&interval));
    // The hours-and-minutes label shows its whole text.
    QVERIFY(interval.lblHourAndMinutes->width() >=
            interval.lblHourAndMinutes->fontMetrics().horizontalAdvance(interval.lblHourAndMinutes->text()));
    if (!folder.isEmpty()) QVERIFY(interval.grab().save(QDir(folder).filePath("optional-time-interval.png")));
}

QTEST_MAIN(TestCheckInOut)
#include "tst_checkinout.moc"
