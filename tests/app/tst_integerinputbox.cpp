// The integer input dialog: its range check on every way of closing, its result, the
// cut-off variant that clamps a typed maximum, and the layout for a wrapped prompt.
#include "ModalHelper.h"
#include "app/IntegerInputBox.h"

#include "platform/MessageService.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

// Qt Test runs each private slot as a test; a slot ending in _data fills the rows that the slot of
// the same name without the suffix then runs once per row, reading the columns with QFETCH.
class TestIntegerInputBox : public QObject
{
    Q_OBJECT
private slots:
    void closeAttempts_data();
    void closeAttempts();
    void result_data();
    void result();
    void cutoffClampsTypedMaximum();
    void arrowsStayWithinBounds();
    void layoutFollowsPrompt_data();
    void layoutFollowsPrompt();
};

namespace {
// Focusing and selecting the whole text first makes the key clicks replace the current value
// instead of being appended to it. For example, "45" typed over "30" reads back as 45, not 3045.
// Callers type through this helper both before the first close attempt and again after an error.
void typeInto(TfrmIntegerInputBox* box, const QString& text)
{
    box->spnInteger->setFocus();
    box->spnInteger->selectAll();
    QTest::keyClicks(box->spnInteger, text);
}
} // namespace

// Each row gives the two bound flags with their values, the text typed, the way the dialog is
// closed, and the expected error text. When a flag is false its value column is ignored and is
// given as 0.
void TestIntegerInputBox::closeAttempts_data()
{
    QTest::addColumn<bool>("hasMin");
    QTest::addColumn<int>("min");
    QTest::addColumn<bool>("hasMax");
    QTest::addColumn<int>("max");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("how");     // ok, cancel, closebox
    QTest::addColumn<QString>("message"); // empty: the dialog closes

    const QString below = QStringLiteral("Value must be greater than 1");
    QTest::newRow("below minimum, OK") << true << 1 << false << 0 << "0"
                                       << "ok" << below;
    // Cancel does not skip the range check: a value below the minimum still shows the message and
    // keeps the dialog open, the same as OK.
    QTest::newRow("below minimum, Cancel") << true << 1 << false << 0 << "0"
                                           << "cancel" << below;
    QTest::newRow("below minimum, close box") << true << 1 << false << 0 << "-3"
                                              << "closebox" << below;
    // The minimum is inclusive. Typing exactly 1 with a minimum of 1 closes the dialog without a
    // message.
    QTest::newRow("equal to minimum") << true << 1 << true << 1440 << "1"
                                      << "ok"
                                      << "";
    QTest::newRow("above maximum") << true << 1 << true << 10 << "11"
                                   << "ok"
                                   << "Value must be less than 10";
    // With no minimum set, the maximum alone is still checked, and here the check is made on
    // Cancel.
    QTest::newRow("above maximum, no minimum") << false << 0 << true << 10 << "12"
                                               << "cancel"
                                               << "Value must be less than 10";
    QTest::newRow("equal to maximum") << true << 1 << true << 10 << "10"
                                      << "ok"
                                      << "";
    // The message quotes the bound itself, including its sign, so -6 against a minimum of -5 names
    // -5.
    QTest::newRow("negative minimum") << true << -5 << false << 0 << "-6"
                                      << "ok"
                                      << "Value must be greater than -5";
    // With neither bound set, CheckRange is off and any typed number closes the dialog.
    QTest::newRow("no bounds") << false << 0 << false << 0 << "-999999"
                               << "ok"
                               << "";
    // With only a maximum, nothing limits the value from below, so -1000000 closes the dialog.
    QTest::newRow("only a maximum, far below") << false << 0 << true << 10 << "-1000000"
                                               << "ok"
                                               << "";
}

void TestIntegerInputBox::closeAttempts()
{
    QFETCH(bool, hasMin);
    QFETCH(int, min);
    QFETCH(bool, hasMax);
    QFETCH(int, max);
    QFETCH(QString, typed);
    QFETCH(QString, how);
    QFETCH(QString, message);

    MessageScript script;
    if (!message.isEmpty()) script.answer(MsgButton::Ok);
    std::unique_ptr<TfrmIntegerInputBox> box(TfrmIntegerInputBox::CreateWithSettings(
        nullptr, QStringLiteral("Caption"), QStringLiteral("Prompt"), hasMin, min, hasMax, max));
    // The range check is expected to be on whenever at least one bound is given.
    QCOMPARE(box->CheckRange(), hasMin || hasMax);
    box->show();
    // The window must be exposed before focus and key clicks can reach the spin box.
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    typeInto(box.get(), typed);

    if (how == QLatin1String("ok"))
        box->btnOK->click();
    else if (how == QLatin1String("cancel"))
        box->btnCancel->click();
    else
        box->close();

    // A shown error keeps the dialog open. Without an error, each of the three ways of closing
    // hides it.
    QCOMPARE(box->isVisible(), !message.isEmpty());
    if (message.isEmpty()) {
        QVERIFY(script.shown().isEmpty());
    } else {
        // Exactly one message is expected, of kind Error, whatever way of closing produced it.
        QCOMPARE(script.shownTexts(), QStringList{message});
        QCOMPARE(script.shown().at(0).kind, MsgKind::Error);
        // Once a valid number is typed the same dialog closes.
        typeInto(box.get(), QString::number(hasMin ? min : max));
        box->btnOK->click();
        QVERIFY(!box->isVisible());
        // The second close is always by OK, so the result is Accepted even in rows whose first
        // attempt used Cancel or the close box.
        QCOMPARE(box->result(), int(QDialog::Accepted));
    }
}

void TestIntegerInputBox::result_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("expected");
    QTest::newRow("OK returns the typed number") << "45" << true << 45;
    QTest::newRow("Cancel returns the initial value") << "45" << false << 30;
    QTest::newRow("OK with the initial value untouched") << "" << true << 30;
}

void TestIntegerInputBox::result()
{
    QFETCH(QString, typed);
    QFETCH(bool, ok);
    QFETCH(int, expected);

    MessageScript script;
    QString caption, prompt;
    int shownValue = -1;
    // The dialog is driven from this callback. What it reads (caption, prompt, opening value) is
    // stored in captured locals and compared only after InputInteger has returned.
    auto probe = onNextModal([&](QDialog* dialog) {
        auto* box = qobject_cast<TfrmIntegerInputBox*>(dialog);
        // qobject_cast gives null for any other modal dialog, which the callback leaves alone.
        if (!box) return;
        caption = box->windowTitle();
        prompt = box->lblMsg->text();
        // Read before anything is typed, so it records the value the dialog opened with.
        shownValue = box->Value();
        if (!typed.isEmpty()) typeInto(box, typed);
        (ok ? box->btnOK : box->btnCancel)->click();
    });
    const int value = InputInteger(QStringLiteral("Set Reclassification Interval"),
                                   QStringLiteral("# of days for reclassification"), true, 1, false, 0, 30);
    // The probe must have reached the dialog, and must not have left it open.
    QVERIFY(probe->reached);
    QVERIFY(!probe->leftOpen);
    QCOMPARE(value, expected);
    QCOMPARE(caption, QStringLiteral("Set Reclassification Interval"));
    QCOMPARE(prompt, QStringLiteral("# of days for reclassification"));
    QCOMPARE(shownValue, 30);
    // No message box is expected in any row: both 30 and 45 are at or above the minimum of 1, and
    // no maximum is set.
    QVERIFY(script.shown().isEmpty());
}

void TestIntegerInputBox::cutoffClampsTypedMaximum()
{
    MessageScript script;
    // One OK answer is queued for the single error expected when 0 is typed below the minimum of
    // 1.
    script.answer(MsgButton::Ok);
    int afterTyping = -1;
    QStringList messages;
    auto probe = onNextModal([&](QDialog* dialog) {
        auto* box = qobject_cast<TfrmIntegerInputBox*>(dialog);
        if (!box) return;
        // 1441 is one above the maximum of 1440 and reads back as 1440 at once, before any close
        // attempt is made.
        typeInto(box, QStringLiteral("1441"));
        afterTyping = box->Value();
        // The minimum still stops the dialog.
        typeInto(box, QStringLiteral("0"));
        box->btnOK->click();
        messages = script.shownTexts();
        if (!box->isVisible()) return;
        // 99999 is clamped to 1440 in the same way, so this OK closes the dialog and
        // InputCutoffMinutes returns 1440 rather than the opening 720.
        typeInto(box, QStringLiteral("99999"));
        box->btnOK->click();
    });
    const int value = InputCutoffMinutes(QStringLiteral("Minutes for ADP Report"), QStringLiteral("Minutes:"),
                                         true, 1, true, 1440, 720);
    QVERIFY(probe->reached);
    QVERIFY(!probe->leftOpen);
    QCOMPARE(afterTyping, 1440);
    QCOMPARE(messages, QStringList{QStringLiteral("Value must be greater than 1")});
    QCOMPARE(value, 1440);
}

void TestIntegerInputBox::arrowsStayWithinBounds()
{
    std::unique_ptr<TfrmIntegerInputBox> box(TfrmIntegerInputBox::CreateWithSettings(
        nullptr, QStringLiteral("C"), QStringLiteral("P"), true, 1, true, 3));
    box->SetValue(2);
    // Five steps up from 2 would give 7, but the value stops at the maximum of 3.
    box->spnInteger->stepBy(5);
    QCOMPARE(box->Value(), 3);
    // Ten steps down from 3 would give -7, but the value stops at the minimum of 1.
    box->spnInteger->stepBy(-10);
    QCOMPARE(box->Value(), 1);
    // Without bounds the arrows go on past zero.
    std::unique_ptr<TfrmIntegerInputBox> free(new TfrmIntegerInputBox);
    // A default-constructed dialog gets this caption without any call to CreateWithSettings.
    QCOMPARE(free->windowTitle(), QStringLiteral("Input Integer"));
    free->spnInteger->stepBy(-2);
    QCOMPARE(free->Value(), -2);
}

void TestIntegerInputBox::layoutFollowsPrompt_data()
{
    QTest::addColumn<QString>("prompt");
    QTest::newRow("one line") << "# of days for reclassification";
    QTest::newRow("wrapped") << QString("Number of minutes an inmate must be checked in to be considered "
                                        "present for the Average Daily Population "
                                        "report: and a good deal more text so that the prompt needs several "
                                        "lines at this width, more than the "
                                        "window has room for at its initial height.");
}

void TestIntegerInputBox::layoutFollowsPrompt()
{
    QFETCH(QString, prompt);
    std::unique_ptr<TfrmIntegerInputBox> box(
        TfrmIntegerInputBox::CreateWithSettings(nullptr, QStringLiteral("C"), prompt, true, 1, false, 0));
    // The height is taken before show, because laying out the wrapped prompt on show may make the
    // window taller.
    const int initialHeight = box->height();
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));

    const QRect label = box->lblMsg->geometry();
    // The label must be at least as tall as its wrapped text needs at its current width, so no
    // line is clipped.
    QVERIFY(label.height() >= box->lblMsg->heightForWidth(label.width()));
    // Below the label come 8 pixels, then the spin box, then 5 pixels, then the buttons, which
    // share one row.
    QCOMPARE(box->spnInteger->y(), label.y() + label.height() + 8);
    QCOMPARE(box->btnOK->y(), box->spnInteger->y() + box->spnInteger->height() + 5);
    QCOMPARE(box->btnCancel->y(), box->btnOK->y());
    // At least 8 pixels must be left below the buttons.
    QVERIFY(box->height() >= box->btnOK->y() + box->btnOK->height() + 8);
    QVERIFY(box->height() >= initialHeight);
    const bool needsMore = box->btnOK->y() + box->btnOK->height() + 8 > initialHeight;
    QCOMPARE(box->height() > initialHeight, needsMore);
}

// QTEST_MAIN builds the application object and runs every slot. The .moc include is needed because
// a Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestIntegerInputBox)
#include "tst_integerinputbox.moc"
