// The record-view dialog over a real SQLite table: controls generated from the field
// description, OK posting (and staying open when the post is refused, or leaving the
// record pending when asked to), Cancel and the close box cancelling with or without the
// confirmation, the navigator, label placement, lines of several fields, caption and
// stay-on-top.
#include "platform/MessageService.h"
#include "widgets/DbControls.h"
#include "widgets/RecordViewDialog.h"

#include "ModalHelper.h"
#include "uiTestDb.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {
// Adds to the shared fixture a way to read one column straight from the table, so the tests can
// tell what reached the database apart from what the dataset holds in memory.
struct Setup : UiTestSource
{
    // The default key is the first fixture row: addRows pads 1 to 21 digits after "K", giving
    // these 22 characters. Most tests leave the dialog on that record, whose DESCRIPT is
    // "Description 1".
    QString stored(const QString& column, const QString& key = QStringLiteral("K000000000000000000001"))
    {
        // The column name is spliced in with arg because a placeholder can bind only a value, and
        // the key is bound. When no row matches, scalar returns a null QVariant, so the result is
        // an empty string.
        return db.scalar(QStringLiteral("SELECT %1 FROM CFGTEST WHERE UNIQUEKEY = ?").arg(column), {key})
            .toString();
    }
};

// A log-code form with five kinds of control. CODE is upper-cased as it is typed, FLAG is a check
// box that stores "Y" or "N", and WEEKSTART is a list whose captions map to 0, 1 and 2.
QList<RecordViewField> logCodeFields()
{
    return {RecordViewField::edit("CODE", 10, "Log Code").asUpperCase(),
            RecordViewField::colour("COLOR", 15, "Color To Be Show On Jail Log Grid For This Code"),
            RecordViewField::edit("DESCRIPT", 40, "Description"),
            RecordViewField::checkBox("FLAG", 5, "Notify Consulate", "Y", "N"),
            RecordViewField::valueList(
                "WEEKSTART", 25, "Adjustment Count",
                {{"Do not adjust", 0}, {"Increment Head Count", 1}, {"Decrement Head Count", 2}})};
}

// Types as key clicks rather than calling setText, so the control reacts as it would to a user. A
// failing QVERIFY here leaves only this helper: the test is marked failed, but the caller goes on.
void typeInto(QWidget* w, const QString& text)
{
    auto* e = qobject_cast<QLineEdit*>(w);
    QVERIFY(e);
    // Selecting first makes the typed text replace the current value instead of being inserted
    // into it.
    e->selectAll();
    QTest::keyClicks(e, text);
}
} // namespace

class TestRecordViewDialog : public QObject
{
    Q_OBJECT
private slots:
    void controlsFollowTheDescription_data();
    void controlsFollowTheDescription();
    void okPostsAndCloses();
    void refusedPostKeepsTheDialogOpen();
    void okLeavesPostingToTheCaller();
    void cancelling_data();
    void cancelling();
    void navigator();
    void ruleDroppingTheRecord_data();
    void ruleDroppingTheRecord();
    void maskedValueReportedOnceCancelNeverChecks();
    void labelPlacementAndLines_data();
    void labelPlacementAndLines();
    void controlsAnnouncedOnceAndOwnerFontTaken();
    void requiredAndReadOnlyFields();
};

void TestRecordViewDialog::controlsFollowTheDescription_data()
{
    // Each row pairs one field description with the control class it must produce and the label
    // text shown for it.
    QTest::addColumn<RecordViewField>("field");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("label");
    QTest::newRow("edit") << RecordViewField::edit("CODE", 10, "Log Code") << "DbEdit"
                          << "Log Code";
    // With no caption given, the label falls back to the field name.
    QTest::newRow("label from field") << RecordViewField::edit("CODE") << "DbEdit"
                                      << "CODE";
    // An explicit edit kind stays a DbEdit even over ACTIVE, a bit column; compare the next row.
    QTest::newRow("auto boolean") << RecordViewField::edit("ACTIVE", 5, "Active").onLine(-1) << "DbEdit"
                                  << "Active";
    // The kind is set to Auto after construction. The same Auto kind yields a check box over the
    // bit column ACTIVE and a date-time edit over the datetime column STAMP.
    QTest::newRow("auto check") <<
        [] {
            auto f = RecordViewField::edit("ACTIVE", 5, "Active");
            f.kind = RecordViewField::Kind::Auto;
            return f;
        }() << "DbCheckBox"
                                << "Active";
    QTest::newRow("auto date-time") <<
        [] {
            auto f = RecordViewField::edit("STAMP");
            f.kind = RecordViewField::Kind::Auto;
            return f;
        }() << "DbDateTimeEdit"
                                    << "STAMP";
    // A masked field is still a plain DbEdit; the mask is enforced when OK is pressed (see
    // refusedPostKeepsTheDialogOpen).
    QTest::newRow("mask") << RecordViewField::masked("ZIP", 10, "ZipCode:", "*5{#}[-*4#]") << "DbEdit"
                          << "ZipCode:";
    QTest::newRow("value list") << RecordViewField::valueList("FLAG", 30, "Log Type", {{"Activity", "A"}})
                                << "DbComboBox"
                                << "Log Type";
    QTest::newRow("memo") << RecordViewField::memo("NOTES", 40, "Notes") << "DbMemo"
                          << "Notes";
    QTest::newRow("spin") << RecordViewField::spin("AMOUNT", 10, "Amount", 0, 99) << "DbSpinEdit"
                          << "Amount";
    QTest::newRow("time") << RecordViewField::time("STAMP", 10, "From") << "DbDateTimeEdit"
                          << "From";
    QTest::newRow("colour") << RecordViewField::colour("COLOR", 15, "Cloth Color") << "DbColourCombo"
                            << "Cloth Color";
    QTest::newRow("read-only text") << RecordViewField::text("CODE", 10, "Facility") << "DbText"
                                    << "Facility";
    // The lookup's list factory returns null, and the dialog then falls back to a plain edit on
    // the field.
    QTest::newRow("lookup without its list")
        << RecordViewField::lookup(
               "CODE", 4, "State:", [] { return static_cast<DataSource*>(nullptr); }, "CODE", "CODE")
        << "DbEdit"
        << "State:";
}

void TestRecordViewDialog::controlsFollowTheDescription()
{
    QFETCH(RecordViewField, field);
    QFETCH(QString, className);
    QFETCH(QString, label);
    Setup s;
    RecordViewDialog dlg(s.src, {field});
    // Controls are found by field name; each must be named "rv" plus that name, for example
    // "rvCODE".
    QWidget* c = dlg.control(field.fieldName);
    QVERIFY(c);
    QCOMPARE(QString::fromLatin1(c->metaObject()->className()), className);
    QCOMPARE(c->objectName(), QStringLiteral("rv") + field.fieldName);
    QCOMPARE(dlg.label(field.fieldName)->text(), label);
    // findChild searches recursively, so the link object may sit anywhere under the control. It
    // must bind the control to the dialog's own data source and field.
    const DbFieldLink* link = c->findChild<DbFieldLink*>();
    QVERIFY(link);
    QCOMPARE(link->dataSource(), s.src);
    QCOMPARE(link->dataField(), field.fieldName);
}

void TestRecordViewDialog::okPostsAndCloses()
{
    Setup s;
    RecordViewDialog dlg(s.src, logCodeFields());
    dlg.setCaption("Log Code Info");
    dlg.setStayOnTop(true);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Log Code Info"));
    QVERIFY(dlg.stayOnTop());
    // isVisibleTo answers before the dialog is ever shown, so this checks that the navigator
    // starts hidden.
    QVERIFY(!dlg.navigatorVisible());
    QVERIFY(!dlg.button("btnFirst")->isVisibleTo(&dlg));
    // The dialog shows the current record as soon as it is constructed, before exec runs.
    QCOMPARE(qobject_cast<QLineEdit*>(dlg.control("DESCRIPT"))->text(), QStringLiteral("Description 1"));

    // Driven inside exec(): nothing blocks.
    auto probe = onNextModal<RecordViewDialog>([&](RecordViewDialog*) {
        // exec blocks, so the typing runs in the callback that onNextModal fires once the dialog
        // is modal. "new1" is stored as "NEW1" because CODE is upper-cased.
        typeInto(dlg.control("CODE"), "new1");
        typeInto(dlg.control("DESCRIPT"), "Typed in the dialog");
        // Row 1 has FLAG "Y" (odd rows get "Y" in addRows), so one click stores "N".
        qobject_cast<QCheckBox*>(dlg.control("FLAG"))->click();
        auto* combo = qobject_cast<QComboBox*>(dlg.control("WEEKSTART"));
        combo->setCurrentIndex(2);
        // setCurrentIndex does not emit activated, so the test emits it by hand as a user pick
        // would. Index 2 is "Decrement Head Count", whose value is 2.
        emit combo->activated(2);
        dlg.button("btnOK")->click();
    });
    QCOMPARE(dlg.exec(), int(QDialog::Accepted));
    // reached proves the callback actually ran inside exec, rather than exec returning without it.
    QVERIFY(probe->reached);
    // Browse state after Accepted shows that OK posted the record rather than leaving it in edit.
    QCOMPARE(s.ds->state(), DataSetState::Browse);
    QCOMPARE(s.stored("CODE"), QStringLiteral("NEW1"));
    QCOMPARE(s.stored("DESCRIPT"), QStringLiteral("Typed in the dialog"));
    QCOMPARE(s.stored("FLAG"), QStringLiteral("N")); // was "Y"
    QCOMPARE(s.stored("WEEKSTART"), QStringLiteral("2"));

    // OK on an unchanged record just closes.
    RecordViewDialog again(s.src, logCodeFields());
    // The second dialog opens on the record just posted; with nothing typed, OK accepts without a
    // post being needed.
    again.show();
    again.button("btnOK")->click();
    QCOMPARE(again.result(), int(QDialog::Accepted));
}

// With postOnOk off, OK writes what was typed into the record and closes; the record
// stays in edit, nothing is stored until the caller posts, and Cancel still cancels.
void TestRecordViewDialog::okLeavesPostingToTheCaller()
{
    Setup s;
    RecordViewDialog dlg(s.src, logCodeFields());
    dlg.setPostOnOk(false);
    auto probe = onNextModal<RecordViewDialog>([&](RecordViewDialog*) {
        typeInto(dlg.control("DESCRIPT"), "Typed, not posted");
        dlg.button("btnOK")->click();
    });
    QCOMPARE(dlg.exec(), int(QDialog::Accepted));
    QVERIFY(probe->reached);
    // The dataset holds the typed text while the table still has the old value; only the caller's
    // post at 260 stores it.
    QCOMPARE(s.ds->state(), DataSetState::Edit);
    QCOMPARE(s.ds->fieldByName("DESCRIPT")->asString(), QStringLiteral("Typed, not posted"));
    QCOMPARE(s.stored("DESCRIPT"), QStringLiteral("Description 1"));
    s.ds->post();
    QCOMPARE(s.stored("DESCRIPT"), QStringLiteral("Typed, not posted"));

    // A second dialog on the same dataset, with the confirmation off so that Cancel needs no
    // scripted answer.
    RecordViewDialog cancelled(s.src, logCodeFields());
    cancelled.setPostOnOk(false);
    cancelled.setConfirmCancel(false);
    auto second = onNextModal<RecordViewDialog>([&](RecordViewDialog*) {
        typeInto(cancelled.control("DESCRIPT"), "Dropped");
        cancelled.button("btnCancel")->click();
    });
    QCOMPARE(cancelled.exec(), int(QDialog::Rejected));
    // Cancel drops "Dropped" and returns to Browse. The field keeps the value posted earlier,
    // because only the pending edit is cancelled.
    QCOMPARE(s.ds->state(), DataSetState::Browse);
    QCOMPARE(s.ds->fieldByName("DESCRIPT")->asString(), QStringLiteral("Typed, not posted"));
}

void TestRecordViewDialog::refusedPostKeepsTheDialogOpen()
{
    Setup s;
    // Throwing from BeforePost makes the post fail, so the dialog must report the text and keep
    // the record in edit.
    s.ds->setEvent(DataSetEvent::BeforePost, [](DataSet* ds) {
        if (ds->fieldByName("CODE")->asString() == QLatin1String("C00002"))
            throw EDatabaseError(QStringLiteral("Duplicate Charge Codes are not allowed!"));
    });
    RecordViewDialog dlg(s.src, {RecordViewField::edit("CODE", 17, "CHARGE CODE"),
                                 RecordViewField::masked("ZIP", 10, "ZipCode:", "*5{#}[-*4#]")});
    dlg.show();
    typeInto(dlg.control("CODE"), "C00002");
    MessageScript script;
    // Two answers are queued: one for the duplicate-code error now, and one for the mask message
    // after the second OK.
    script.answer(MsgButton::Ok).answer(MsgButton::Ok);
    dlg.button("btnOK")->click();
    QVERIFY(dlg.isVisible());
    QCOMPARE(s.ds->state(), DataSetState::Edit);
    QCOMPARE(script.shownTexts(), QStringList{"Duplicate Charge Codes are not allowed!"});

    // An incomplete masked value is reported before posting is tried.
    typeInto(dlg.control("CODE"), "C00009");
    // Four digits are refused by this mask. The message comes before any post, so the stored CODE
    // is still C00001 even though C00009 was typed.
    typeInto(dlg.control("ZIP"), "3230");
    dlg.button("btnOK")->click();
    QVERIFY(dlg.isVisible());
    QCOMPARE(script.shownTexts().last(), QStringLiteral("Invalid input value for ZIP."));
    QCOMPARE(s.stored("CODE"), QStringLiteral("C00001"));

    // Five digits pass the mask, so the post goes through and both typed values are stored.
    typeInto(dlg.control("ZIP"), "32301");
    dlg.button("btnOK")->click();
    QVERIFY(!dlg.isVisible());
    QCOMPARE(s.stored("CODE"), QStringLiteral("C00009"));
    QCOMPARE(s.stored("ZIP"), QStringLiteral("32301"));
}

void TestRecordViewDialog::cancelling_data()
{
    QTest::addColumn<bool>("insert");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<bool>("change");
    QTest::addColumn<int>("answer"); // 0 none expected
    QTest::addColumn<bool>("byCloseBox");
    QTest::addColumn<bool>("closed");
    // Rows mix edit and insert, Cancel and the close box, and confirmation on or off. The
    // confirmation appears only when it is on and something was typed, and answering No keeps the
    // dialog open.
    QTest::newRow("edit, confirmed") << false << true << true << int(MsgButton::Yes) << false << true;
    QTest::newRow("edit, refused") << false << true << true << int(MsgButton::No) << false << false;
    QTest::newRow("edit, close box") << false << true << true << int(MsgButton::Yes) << true << true;
    QTest::newRow("no confirmation") << false << false << true << 0 << false << true;
    QTest::newRow("nothing changed") << false << true << false << 0 << false << true;
    QTest::newRow("insert, close box") << true << true << true << int(MsgButton::Yes) << true << true;
}

void TestRecordViewDialog::cancelling()
{
    QFETCH(bool, insert);
    QFETCH(bool, confirm);
    QFETCH(bool, change);
    QFETCH(int, answer);
    QFETCH(bool, byCloseBox);
    QFETCH(bool, closed);
    Setup s;
    // UNIQUEKEY is a NOT NULL primary key, so an appended record gets a fixed key the moment it is
    // inserted.
    s.ds->setEvent(DataSetEvent::AfterInsert,
                   [](DataSet* ds) { ds->fieldByName("UNIQUEKEY")->setValue("NEWKEY0000000000000001"); });
    if (insert) s.ds->append();
    RecordViewDialog dlg(s.src, logCodeFields());
    dlg.setConfirmCancel(confirm);
    dlg.show();
    if (change) typeInto(dlg.control("DESCRIPT"), "Not wanted");
    MessageScript script;
    // An answer is queued only when a confirmation is expected; rows with 0 expect no message at
    // all.
    if (answer) script.answer(MsgButton(answer));
    // The close box goes through close(), which must confirm and cancel exactly as the Cancel
    // button does.
    if (byCloseBox)
        dlg.close();
    else
        dlg.button("btnCancel")->click();
    QCOMPARE(script.shown().size(), answer ? 1 : 0);
    if (answer) {
        QCOMPARE(script.shown().at(0).text, QStringLiteral("Cancel changes?"));
        QCOMPARE(script.shown().at(0).buttons, MsgButton::Yes | MsgButton::No);
    }
    QCOMPARE(dlg.isVisible(), !closed);
    if (closed) {
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QCOMPARE(s.ds->state(), DataSetState::Browse);
        // Still four rows when cancelling an insert: the appended record is dropped, not stored.
        QCOMPARE(s.db.scalar("SELECT COUNT(*) FROM CFGTEST").toInt(), 4); // no half-made row
        QCOMPARE(s.stored("DESCRIPT"), QStringLiteral("Description 1"));
    } else {
        // After No, the record stays in edit and the typed text stays in the box.
        QVERIFY(s.ds->state() == DataSetState::Edit);
        QCOMPARE(qobject_cast<QLineEdit*>(dlg.control("DESCRIPT"))->text(), QStringLiteral("Not wanted"));
    }
}

// A rule of the field that cancels the record (as the single consulate code rule does):
// a dialog adding a record closes, since that record is gone and another one became
// current; a dialog editing one stays on it and shows what it holds, and goes on writing
// only that record.
void TestRecordViewDialog::ruleDroppingTheRecord_data()
{
    QTest::addColumn<bool>("insert");
    QTest::newRow("adding") << true;
    QTest::newRow("editing") << false;
}

void TestRecordViewDialog::ruleDroppingTheRecord()
{
    QFETCH(bool, insert);
    Setup s;
    s.ds->setEvent(DataSetEvent::AfterInsert,
                   [](DataSet* ds) { ds->fieldByName("UNIQUEKEY")->setValue("NEWKEY0000000000000001"); });
    // Ticking FLAG shows an error and then cancels the whole record from inside the field's change
    // handler, while the dialog is still open on it.
    s.ds->fieldByName("FLAG")->onChange = [](Field* f) {
        if (f->asString() == QLatin1String("Y")) {
            MessageService::instance().error(QStringLiteral("Only one may be ticked"));
            f->dataSet()->cancel();
        }
    };
    // Row 1 is the second fixture record, C00002, whose FLAG is "N", so the click ticks it.
    s.ds->setCurrentRow(1);
    // When adding, the appended record becomes current and the dialog is opened on it.
    if (insert) s.ds->append();
    RecordViewDialog dlg(s.src, logCodeFields());
    dlg.show();
    typeInto(dlg.control("CODE"), "NEW1");
    typeInto(dlg.control("DESCRIPT"), "Typed");
    MessageScript script;
    script.answer(MsgButton::Ok);
    auto* box = qobject_cast<QCheckBox*>(dlg.control("FLAG"));
    box->click();
    QCOMPARE(script.shownTexts(), QStringList{"Only one may be ticked"});
    QCOMPARE(s.ds->state(), DataSetState::Browse);
    // The box shows the record's value again after the cancel, not the tick that triggered it.
    QVERIFY(!box->isChecked());
    QCOMPARE(dlg.isVisible(), !insert);
    if (insert) {
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
    } else {
        // The record as stored, not the typed values; going on edits the same record.
        QCOMPARE(qobject_cast<QLineEdit*>(dlg.control("CODE"))->text(), QStringLiteral("C00002"));
        // The typed "Typed" is gone with the cancel; the box shows what the record holds.
        QCOMPARE(qobject_cast<QLineEdit*>(dlg.control("DESCRIPT"))->text(), QStringLiteral("Description 2"));
        typeInto(dlg.control("DESCRIPT"), "Second");
        dlg.button("btnOK")->click();
        QVERIFY(!dlg.isVisible());
    }
    // No NEW1 row exists in either case, and only C00001 and C00003 keep "Y", as they did at the
    // start.
    QCOMPARE(s.db.scalar("SELECT COUNT(*) FROM CFGTEST").toInt(), 4);
    QCOMPARE(s.db.scalar("SELECT COUNT(*) FROM CFGTEST WHERE CODE = 'NEW1'").toInt(), 0);
    QCOMPARE(s.db.scalar("SELECT COUNT(*) FROM CFGTEST WHERE FLAG = 'Y'").toInt(), 2); // C00001, C00003
    QCOMPARE(s.db.scalar("SELECT DESCRIPT FROM CFGTEST WHERE CODE = 'C00002'").toString(),
             insert ? QStringLiteral("Description 2") : QStringLiteral("Second"));
    // When editing, C00002 now reads "Second", so three descriptions keep their generated text;
    // when adding, all four do.
    QCOMPARE(s.db.scalar("SELECT COUNT(*) FROM CFGTEST WHERE DESCRIPT LIKE 'Description %'").toInt(),
             insert ? 4 : 3);
}

// A masked value the mask refuses: leaving its box says nothing, OK reports it once and
// keeps the dialog, Cancel closes at the first press without a check.
void TestRecordViewDialog::maskedValueReportedOnceCancelNeverChecks()
{
    Setup s;
    RecordViewDialog dlg(s.src, {RecordViewField::edit("DESCRIPT", 40, "Description"),
                                 RecordViewField::masked("ZIP", 10, "ZipCode:", "*5{#}[-*4#]")});
    dlg.setConfirmCancel(false);
    const QString stored = s.stored("ZIP");
    dlg.show();
    // The window must be active for the focus calls below to take effect.
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    auto* zip = qobject_cast<QLineEdit*>(dlg.control("ZIP"));
    zip->setFocus();
    typeInto(zip, "323");
    MessageScript script;
    script.answer(MsgButton::Ok);
    QTest::mouseClick(dlg.button("btnOK"), Qt::LeftButton); // takes the focus from the box first
    QCOMPARE(script.shownTexts(), QStringList{"Invalid input value for ZIP."});
    QVERIFY(dlg.isVisible());
    // After the report, the focus is back in the refused box so that it can be corrected.
    QVERIFY(zip->hasFocus());
    // Clearing the record of shown messages lets the next check prove that Cancel shows none.
    script.clearShown();
    QTest::mouseClick(dlg.button("btnCancel"), Qt::LeftButton);
    QCOMPARE(script.shownTexts(), QStringList{});
    QVERIFY(!dlg.isVisible());
    QCOMPARE(s.ds->state(), DataSetState::Browse);
    // The refused value never reached the table.
    QCOMPARE(s.stored("ZIP"), stored);
}

void TestRecordViewDialog::navigator()
{
    Setup s;
    RecordViewDialog dlg(s.src, {RecordViewField::edit("DESCRIPT", 40, "Description")});
    dlg.setNavigatorVisible(true);
    dlg.show();
    auto* desc = qobject_cast<QLineEdit*>(dlg.control("DESCRIPT"));
    QVERIFY(dlg.button("btnNext")->isVisible());
    // Last reaches the fourth fixture row, and Prior steps back to the third.
    dlg.button("btnLast")->click();
    QCOMPARE(desc->text(), QStringLiteral("Description 4"));
    dlg.button("btnPrior")->click();
    QCOMPARE(desc->text(), QStringLiteral("Description 3"));
    // A change is posted before moving on.
    typeInto(desc, "Edited then moved");
    // Moving to First posts the edit to row 3 (key ...0003) before leaving it.
    dlg.button("btnFirst")->click();
    QCOMPARE(desc->text(), QStringLiteral("Description 1"));
    QCOMPARE(s.stored("DESCRIPT", "K000000000000000000003"), QStringLiteral("Edited then moved"));
    dlg.button("btnNext")->click();
    QCOMPARE(desc->text(), QStringLiteral("Description 2"));
}

void TestRecordViewDialog::labelPlacementAndLines_data()
{
    QTest::addColumn<int>("position");
    QTest::newRow("beside") << int(RecordViewDialog::LabelPosition::Beside);
    QTest::newRow("above") << int(RecordViewDialog::LabelPosition::Above);
    QTest::newRow("below") << int(RecordViewDialog::LabelPosition::Below);
}

void TestRecordViewDialog::labelPlacementAndLines()
{
    QFETCH(int, position);
    const auto pos = RecordViewDialog::LabelPosition(position);
    Setup s;
    RecordViewDialog dlg(s.src, {RecordViewField::edit("CODE", 10, "Code").onLine(1),
                                 RecordViewField::edit("DESCRIPT", 30, "Description").onLine(1),
                                 RecordViewField::checkBox("ACTIVE", 5, "Active"),
                                 RecordViewField::edit("ZIP", 10, "Zip")});
    dlg.setLabelPosition(pos);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // Positions are mapped to dialog coordinates because the controls and labels may sit in
    // different nested widgets.
    const auto top = [&](const QString& f) { return dlg.control(f)->mapTo(&dlg, QPoint(0, 0)); };
    const auto labelTop = [&](const QString& f) { return dlg.label(f)->mapTo(&dlg, QPoint(0, 0)); };
    // The two fields of line 1 share a row; the others follow, one row each.
    QCOMPARE(top("CODE").y(), top("DESCRIPT").y());
    QVERIFY(top("DESCRIPT").x() > top("CODE").x());
    QVERIFY(top("ACTIVE").y() > top("CODE").y());
    QVERIFY(top("ZIP").y() > top("ACTIVE").y());
    // Only CODE and ZIP are checked for label placement; ACTIVE is a check box.
    for (const QString f : {"CODE", "ZIP"}) {
        switch (pos) {
        case RecordViewDialog::LabelPosition::Beside:
            QVERIFY(labelTop(f).x() < top(f).x());
            // Beside means the label's vertical centre lies within 4 pixels of the control's.
            QVERIFY(qAbs(dlg.label(f)->geometry().center().y() - dlg.control(f)->geometry().center().y()) <
                    4);
            break;
        case RecordViewDialog::LabelPosition::Above:
            QVERIFY(labelTop(f).y() < top(f).y());
            break;
        case RecordViewDialog::LabelPosition::Below:
            QVERIFY(labelTop(f).y() > top(f).y());
            break;
        }
    }
    // Widths follow the characters given.
    QVERIFY(dlg.control("DESCRIPT")->width() > dlg.control("CODE")->width() * 2);
    // Saves a picture for each placement only when the variable is set; the file name carries the
    // position's integer value.
    if (qEnvironmentVariableIsSet("JAILCFG_GRAB_DIR"))
        dlg.grab().save(qEnvironmentVariable("JAILCFG_GRAB_DIR") +
                        QStringLiteral("/recordview_%1.png").arg(position));
}

void TestRecordViewDialog::controlsAnnouncedOnceAndOwnerFontTaken()
{
    Setup s;
    QWidget owner;
    QFont font(QStringLiteral("DejaVu Sans"), 9);
    font.setBold(true);
    owner.setFont(font);
    // The owner is passed as the dialog's parent; the bold font set on it must reach the controls.
    RecordViewDialog dlg(s.src, logCodeFields(), &owner);
    // The spy is attached after construction, so any announcement it counts is emitted later, when
    // the dialog is shown.
    QSignalSpy announced(&dlg, &RecordViewDialog::afterCreateControl);
    dlg.show();
    dlg.hide();
    dlg.show();
    // Showing twice still gives one announcement per field, and the first one carries the CODE
    // control.
    QCOMPARE(announced.count(), logCodeFields().size());
    QCOMPARE(announced.first().first().value<QWidget*>(), dlg.control(QStringLiteral("CODE")));
    QVERIFY(dlg.control(QStringLiteral("DESCRIPT"))->font().bold());
    // Closes the dialog shown with owner as its parent.
    dlg.reject();
}

// The form builder's marks: a required field's label is bold and OK refuses it empty
// (naming it, taking the focus, posting nothing); a read-only field takes no typing and
// looks unlike an input box.
void TestRecordViewDialog::requiredAndReadOnlyFields()
{
    Setup s;
    RecordViewDialog dlg(s.src, {RecordViewField::edit("CODE", 10, "Code:").asRequired(),
                                 RecordViewField::edit("DESCRIPT", 40, "Description").asReadOnly(),
                                 RecordViewField::edit("ZIP", 10, "Zip")});
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    QVERIFY(dlg.label("CODE")->font().bold());
    QVERIFY(!dlg.label("ZIP")->font().bold());
    auto* desc = qobject_cast<QLineEdit*>(dlg.control("DESCRIPT"));
    QVERIFY(desc->isReadOnly());
    // A read-only box paints its base in the window colour; ZIP keeps an input-box base.
    QCOMPARE(desc->palette().color(QPalette::Base), desc->palette().color(QPalette::Window));
    QVERIFY(dlg.control("ZIP")->palette().color(QPalette::Base) !=
            dlg.control("ZIP")->palette().color(QPalette::Window));
    QTest::keyClicks(desc, "X");
    QCOMPARE(desc->text(), QStringLiteral("Description 1"));
    // The first box that takes input has the focus.
    QVERIFY(dlg.control("CODE")->hasFocus());
    if (qEnvironmentVariableIsSet("JAILCFG_GRAB_DIR"))
        dlg.grab().save(qEnvironmentVariable("JAILCFG_GRAB_DIR") + QStringLiteral("/recordview_marks.png"));

    // Two spaces count as empty for a required field. The message names the field by its label
    // without the colon.
    typeInto(dlg.control("CODE"), "  ");
    typeInto(dlg.control("ZIP"), "32301");
    MessageScript script;
    script.answer(MsgButton::Ok);
    dlg.button("btnOK")->click();
    QCOMPARE(script.shownTexts(), QStringList{"Field 'Code' must have a value"});
    QVERIFY(dlg.isVisible());
    QVERIFY(dlg.control("CODE")->hasFocus());
    // Nothing was posted: the stored CODE is still the fixture value.
    QCOMPARE(s.stored("CODE"), QStringLiteral("C00001"));

    typeInto(dlg.control("CODE"), "C00009");
    dlg.button("btnOK")->click();
    QVERIFY(!dlg.isVisible());
    QCOMPARE(s.stored("CODE"), QStringLiteral("C00009"));
    QCOMPARE(s.stored("ZIP"), QStringLiteral("32301"));
}

QTEST_MAIN(TestRecordViewDialog)
#include "tst_recordviewdialog.moc"
