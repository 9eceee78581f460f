// The message service: scripted answers, what each kind of box records, the answer a
// box gets when closed without a button, unexpected boxes, and the timed message window.
#include "platform/MessageService.h"
#include "widgets/TimedMessage.h"
#include "widgets/fmMakeADecision.h"

#include "ModalHelper.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>
#include <cstdio>
#include <unistd.h>

// These declarations let the enums and the flag type be QTest data columns.
Q_DECLARE_METATYPE(MsgKind)
Q_DECLARE_METATYPE(MsgButtons)
Q_DECLARE_METATYPE(MsgButton)

class TestMessageService : public QObject
{
    Q_OBJECT
private slots:
    void kindsAndButtons_data();
    void kindsAndButtons();
    void answersAreUsedInOrder();
    void inputBox();
    void unexpectedBoxGetsEscapeAnswer_data();
    void unexpectedBoxGetsEscapeAnswer();
    void scriptsNest();
    void twoChoiceQuestion();
    void twoChoiceDialog_data();
    void twoChoiceDialog();
    void timedMessageIsRecordedWithoutWaiting();
    void timedMessageWindowClosesItself();
    void withoutPresenterBoxesGoToStandardError_data();
    void withoutPresenterBoxesGoToStandardError();
};

void TestMessageService::kindsAndButtons_data()
{
    // call picks the service method in the switch of kindsAndButtons; the other columns are what
    // the record of the first call, made without a caption, must hold.
    QTest::addColumn<int>("call");
    QTest::addColumn<MsgKind>("kind");
    QTest::addColumn<MsgButtons>("buttons");
    QTest::addColumn<QString>("caption");
    QTest::newRow("information") << 0 << MsgKind::Information << MsgButtons(MsgButton::Ok) << "Information";
    QTest::newRow("warning") << 1 << MsgKind::Warning << MsgButtons(MsgButton::Ok) << "Warning";
    QTest::newRow("error") << 2 << MsgKind::Error << MsgButtons(MsgButton::Ok) << "Error";
    QTest::newRow("confirm") << 3 << MsgKind::Confirmation << (MsgButton::Yes | MsgButton::No) << "Confirm";
    QTest::newRow("warning yes/no") << 4 << MsgKind::Warning << (MsgButton::Yes | MsgButton::No) << "Warning";
    QTest::newRow("yes/no/cancel") << 5 << MsgKind::Confirmation
                                   << (MsgButton::Yes | MsgButton::No | MsgButton::Cancel) << "Confirm";
    QTest::newRow("ok/cancel") << 6 << MsgKind::Confirmation << (MsgButton::Ok | MsgButton::Cancel)
                               << "Confirm";
}

void TestMessageService::kindsAndButtons()
{
    QFETCH(int, call);
    QFETCH(MsgKind, kind);
    QFETCH(MsgButtons, buttons);
    QFETCH(QString, caption);
    MessageService& ms = MessageService::instance();
    // While the script exists, the service records each box in it and answers from its queue,
    // which is what shown() and pendingAnswers() read back.
    MessageScript script;
    const QString text = QStringLiteral("Delete Judge:\r\rJudge: SMITH?\r\r");
    // One queued answer for each of the two calls in the switch.
    script.answer(MsgButton::Ok).answer(MsgButton::Ok);
    switch (call) {
    case 0:
        ms.information(text);
        ms.information(text, "Mine");
        break;
    case 1:
        ms.warning(text);
        ms.warning(text, "Mine");
        break;
    case 2:
        ms.error(text);
        ms.error(text, "Mine");
        break;
    case 3:
        ms.confirm(text);
        ms.confirm(text, "Mine");
        break;
    case 4:
        ms.warningYesNo(text);
        ms.warningYesNo(text, "Mine");
        break;
    case 5:
        ms.confirmYesNoCancel(text);
        ms.confirmYesNoCancel(text, "Mine");
        break;
    case 6:
        ms.confirmOkCancel(text);
        ms.confirmOkCancel(text, "Mine");
        break;
    }
    QCOMPARE(script.shown().size(), 2);
    const MsgRecord& r = script.shown().at(0);
    QCOMPARE(r.kind, kind);
    QCOMPARE(r.buttons, buttons);
    QCOMPARE(r.text, text); // exactly as given, carriage returns included
    QCOMPARE(r.caption, caption);
    // A caption passed to the call replaces the default one for that box's kind.
    QCOMPARE(script.shown().at(1).caption, QStringLiteral("Mine"));
}

void TestMessageService::answersAreUsedInOrder()
{
    MessageService& ms = MessageService::instance();
    MessageScript script;
    // Answers are taken first in, first out: confirm gives false for No and true for Yes, and
    // confirmOkCancel gives true for Ok.
    script.answer(MsgButton::No).answer(MsgButton::Yes).answer(MsgButton::Cancel).answer(MsgButton::Ok);
    QCOMPARE(ms.confirm("first?"), false);
    QCOMPARE(ms.confirm("second?"), true);
    QCOMPARE(ms.confirmYesNoCancel("third?"), MsgButton::Cancel);
    QCOMPARE(ms.confirmOkCancel("fourth?"), true);
    // All four answers were used, one for each box.
    QCOMPARE(script.pendingAnswers(), 0);
    QCOMPARE(script.shownTexts(), QStringList({"first?", "second?", "third?", "fourth?"}));
    // Each record also keeps the answer its box got.
    QCOMPARE(script.shown().at(1).answer, MsgButton::Yes);
}

void TestMessageService::inputBox()
{
    MessageService& ms = MessageService::instance();
    MessageScript script;
    // The first box gets "Form B" typed and accepted, and the second gets Cancel.
    script.answerInput(QStringLiteral("Form B")).answer(MsgButton::Cancel);
    QString value = QStringLiteral("Form A");
    QVERIFY(ms.inputText(QStringLiteral("New Form"), QStringLiteral("Name:"), value));
    QCOMPARE(value, QStringLiteral("Form B"));
    QCOMPARE(script.shown().at(0).kind, MsgKind::Input);
    // The record keeps the value the box opened with, not the answer, and the prompt as its text.
    QCOMPARE(script.shown().at(0).inputValue, QStringLiteral("Form A"));
    QCOMPARE(script.shown().at(0).text, QStringLiteral("Name:"));

    QVERIFY(!ms.inputText(QStringLiteral("New Form"), QStringLiteral("Name:"), value));
    QCOMPARE(value, QStringLiteral("Form B")); // a cancelled box leaves the value alone
}

void TestMessageService::unexpectedBoxGetsEscapeAnswer_data()
{
    QTest::addColumn<MsgButtons>("buttons");
    QTest::addColumn<MsgButton>("answer");
    // With no queued answer the box gets the answer its Escape would give: Ok when Ok is the only
    // button, Cancel whenever Cancel is offered, and otherwise No.
    QTest::newRow("ok") << MsgButtons(MsgButton::Ok) << MsgButton::Ok;
    QTest::newRow("yes/no") << (MsgButton::Yes | MsgButton::No) << MsgButton::No;
    QTest::newRow("yes/no/cancel") << (MsgButton::Yes | MsgButton::No | MsgButton::Cancel)
                                   << MsgButton::Cancel;
    QTest::newRow("ok/cancel") << (MsgButton::Ok | MsgButton::Cancel) << MsgButton::Cancel;
}

void TestMessageService::unexpectedBoxGetsEscapeAnswer()
{
    QFETCH(MsgButtons, buttons);
    QFETCH(MsgButton, answer);
    MessageScript script;
    QList<MsgRecord> unexpected;
    // The handler is told of each box shown with no answer queued, and the box is still recorded
    // in the script.
    script.setUnexpectedHandler([&](const MsgRecord& r) { unexpected << r; });
    const MsgButton got = MessageService::instance().show(MsgKind::Warning, "surprise", buttons);
    QCOMPARE(got, answer);
    QCOMPARE(unexpected.size(), 1);
    QCOMPARE(unexpected.at(0).text, QStringLiteral("surprise"));
    QCOMPARE(script.shown().size(), 1);
}

// A script answers the two-choice question with Yes (the first choice) or No (the
// second); closing it without a choice is the second.
void TestMessageService::twoChoiceQuestion()
{
    MessageScript script;
    script.answer(MsgButton::Yes).answer(MsgButton::No);
    // Answer Yes gives true for the first choice, and the next box takes No and gives false.
    QVERIFY(MakeADecision("SUICIDE QUESTION TYPE", "CHOOSE WHAT TYPE OF SUICIDE TEST TO CREATE", "HIGH RISK",
                          "POINTS"));
    QVERIFY(!MakeADecision("Caption", "Message", "One", "Two"));
    const MsgRecord& r = script.shown().at(0);
    QCOMPARE(r.kind, MsgKind::Choice);
    QCOMPARE(r.caption, QStringLiteral("SUICIDE QUESTION TYPE"));
    QCOMPARE(r.text, QStringLiteral("CHOOSE WHAT TYPE OF SUICIDE TEST TO CREATE"));
    QCOMPARE(r.choices, QStringList({"HIGH RISK", "POINTS"}));
    // An empty handler lets the next box go with no answer queued, and as a close without a choice
    // it gives the second choice.
    script.setUnexpectedHandler([](const MsgRecord&) {});
    QVERIFY(!MakeADecision("Caption", "Message", "One", "Two"));
}

void TestMessageService::twoChoiceDialog_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("first");
    // how is the object name of the button to click, or "esc" for the Escape key.
    QTest::newRow("first button") << "btn1" << true;
    QTest::newRow("second button") << "btn2" << false;
    QTest::newRow("escape") << "esc" << false;
}

void TestMessageService::twoChoiceDialog()
{
    QFETCH(QString, how);
    QFETCH(bool, first);
    TfrmMakeADecision dlg;
    dlg.setup("SUICIDE QUESTION TYPE", "CHOOSE WHAT TYPE OF SUICIDE TEST TO CREATE", "HIGH RISK", "POINTS");
    QCOMPARE(dlg.windowTitle(), QStringLiteral("SUICIDE QUESTION TYPE"));
    QCOMPARE(dlg.btn1->text(), QStringLiteral("HIGH RISK"));
    QCOMPARE(dlg.btn2->text(), QStringLiteral("POINTS"));
    QVERIFY(dlg.lblMsg->wordWrap());
    // With no close button in the title bar, the dialog can only be left by a button or by Escape.
    QVERIFY(!dlg.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    // The callback acts on the dialog once exec() shows it, and the checks on probe require it to
    // have run and the dialog not to have stayed open.
    auto probe = onNextModal<TfrmMakeADecision>([&](TfrmMakeADecision* d) {
        if (how == "esc")
            QTest::keyClick(d->btn1, Qt::Key_Escape); // from any control
        else
            d->findChild<QPushButton*>(how)->click();
    });
    dlg.exec();
    QVERIFY(probe->reached);
    QVERIFY(!probe->leftOpen);
    // Only the first button counts as choosing the first option; the second button and Escape both
    // give false.
    QCOMPARE(dlg.firstChosen(), first);
}

void TestMessageService::scriptsNest()
{
    MessageService& ms = MessageService::instance();
    MessageScript outer;
    outer.answer(MsgButton::Yes);
    {
        // The newest script takes the boxes while it exists: the inner one answers No and the
        // outer records nothing.
        MessageScript inner;
        inner.answer(MsgButton::No);
        QVERIFY(!ms.confirm("inner"));
        QCOMPARE(outer.shown().size(), 0);
    }
    // Once the inner script is destroyed, the outer one takes boxes again and uses its Yes.
    QVERIFY(ms.confirm("outer"));
    QCOMPARE(outer.shownTexts(), QStringList{"outer"});
}

void TestMessageService::timedMessageIsRecordedWithoutWaiting()
{
    MessageScript script;
    // The record is made at once, although the message is meant to stay up for 5000 ms.
    MessageService::instance().timedMessage(QStringLiteral("Invalid Login Attempt"),
                                            QStringLiteral("Invalid password."), 5000);
    QCOMPARE(script.shown().size(), 1);
    const MsgRecord& r = script.shown().at(0);
    QCOMPARE(r.kind, MsgKind::Timed);
    QCOMPARE(r.caption, QStringLiteral("Invalid Login Attempt"));
    QCOMPARE(r.durationMs, 5000);
    // A timed message takes no answer from the queue.
    QCOMPARE(script.pendingAnswers(), 0);
}

void TestMessageService::timedMessageWindowClosesItself()
{
    // Repeating the sentence eight times makes it too wide for one line at the window's default
    // width, so the label must wrap.
    const QString longText = QString(QStringLiteral("The user name or password is wrong. ")).repeated(8);
    // A 30 ms duration lets the window close itself well within the 5000 ms the test waits.
    TimedMessage w(QStringLiteral("Invalid Login Attempt"), longText, 30);
    QSignalSpy finished(&w, &QDialog::finished);
    w.show();
    QVERIFY(w.isVisible());
    QVERIFY(w.windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(w.width(), TimedMessage::DefaultWidth);
    auto* label = w.findChild<QLabel*>(QStringLiteral("lblMessage"));
    QVERIFY(label && label->wordWrap());
    QVERIFY(label->height() > label->fontMetrics().height()); // wrapped onto several lines
    QVERIFY(finished.wait(5000));
    QVERIFY(!w.isVisible());
    // Closing itself counts as Accepted.
    QCOMPARE(w.result(), int(QDialog::Accepted));
}

// A console program installs no presenter: each box is one line on standard error and
// gets the answer closing it would give, so no question is ever answered Yes by itself.
void TestMessageService::withoutPresenterBoxesGoToStandardError_data()
{
    QTest::addColumn<int>("call");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("line");
    // Each line is the caption, a colon, and the text on one line: runs of carriage returns become
    // one space and trailing ones are dropped, so "Delete Judge:\r\rJudge: SMITH?\r\r" gives
    // "Delete Judge: Judge: SMITH?".
    QTest::newRow("confirm") << 0 << false << "Confirm: Delete Judge: Judge: SMITH?";
    QTest::newRow("warning yes/no") << 1 << false << "Warning: Delete Judge: Judge: SMITH?";
    QTest::newRow("yes/no/cancel") << 2 << false << "Confirm: Delete Judge: Judge: SMITH?";
    QTest::newRow("ok/cancel") << 3 << false << "Confirm: Delete Judge: Judge: SMITH?";
    QTest::newRow("input") << 4 << false << "Form Name: Delete Judge: Judge: SMITH?";
    QTest::newRow("error") << 5 << true << "Error: Delete Judge: Judge: SMITH?";
    QTest::newRow("timed") << 6 << true << "Invalid Login Attempt: Delete Judge: Judge: SMITH?";
}

void TestMessageService::withoutPresenterBoxesGoToStandardError()
{
    QFETCH(int, call);
    QFETCH(bool, result);
    QFETCH(QString, line);
    const QString text = QStringLiteral("Delete Judge:\r\rJudge: SMITH?\r\r");
    MessageService& ms = MessageService::instance();
    // setPresenter returns the presenter it replaces, which is put back after the calls so later
    // tests get it again.
    MessagePresenter* const installed = ms.setPresenter(nullptr);

    QTemporaryFile capture;
    QVERIFY(capture.open());
    // Output already buffered is flushed so it is not written into the capture, then standard
    // error is saved and pointed at the temporary file.
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    QVERIFY(saved >= 0);
    ::dup2(capture.handle(), STDERR_FILENO);
    bool got = false;
    QString value = QStringLiteral("Form A");
    switch (call) {
    case 0:
        got = ms.confirm(text);
        break;
    case 1:
        got = ms.warningYesNo(text);
        break;
    case 2:
        got = ms.confirmYesNoCancel(text) == MsgButton::Yes;
        break;
    case 3:
        got = ms.confirmOkCancel(text);
        break;
    case 4:
        got = ms.inputText(QStringLiteral("Form Name"), text, value);
        break;
    case 5:
        ms.error(text);
        got = true;
        break;
    case 6:
        ms.timedMessage(QStringLiteral("Invalid Login Attempt"), text, 5000);
        got = true;
        break;
    }
    // Asking once more shows the answer is Cancel, not merely something other than Yes.
    if (call == 2) QCOMPARE(ms.confirmYesNoCancel(text), MsgButton::Cancel);
    // Flushing before standard error is restored makes sure the lines reach the temporary file.
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    ms.setPresenter(installed);

    QCOMPARE(got, result);
    // An input box without a presenter is not accepted and leaves the value as it was.
    QCOMPARE(value, QStringLiteral("Form A"));
    capture.seek(0);
    // Only the first line is compared, because call 2 writes two boxes.
    const QStringList lines = QString::fromLocal8Bit(capture.readAll()).split(u'\n', Qt::SkipEmptyParts);
    QVERIFY(!lines.isEmpty());
    QCOMPARE(lines.at(0), line);
}

QTEST_MAIN(TestMessageService)
#include "tst_messageservice.moc"
