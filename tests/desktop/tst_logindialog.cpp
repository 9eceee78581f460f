// The login dialog: its controls and texts, upper-casing, keys, the optional password-change
// panel, the main window being held while it is open, and the refused-login message.
#include "ModalHelper.h"
#include "desktop/fmLoginDialog.h"
#include "platform/MessageService.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

// Qt Test case class. Each private slot runs as one test, and a slot ending in `_data` feeds rows
// to the slot of the same name without the suffix, so controlTexts and keys run once per row.
class TstLoginDialog : public QObject
{
    Q_OBJECT

private slots:
    void controlTexts_data();
    void controlTexts();
    void captionAndMask();
    void upperCaseUnlessKeptOnce();
    void keys_data();
    void keys();
    void passwordChangePanel();
    void mainWindowHeldWhileOpen();
    void showLoginDialogResults();
    void invalidLoginMessage();
};

// Each row pairs a child's object name with the text its "text" property must hold. The ampersand
// marks the accelerator letter, so a changed mnemonic fails here as well as a changed word.
void TstLoginDialog::controlTexts_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::newRow("user label") << "lblUserName"
                                << "&User Name:";
    QTest::newRow("password label") << "lblPassword"
                                    << "&Password:";
    QTest::newRow("change request") << "ckRequestChangePassword"
                                    << "&Change password after login";
    QTest::newRow("login") << "btnLogin"
                           << "&Login";
    QTest::newRow("cancel") << "btnCancel"
                            << "Cancel";
}

void TstLoginDialog::controlTexts()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    TfrmLoginDialog dialog;
    // The lookup is by object name rather than through the public members, so a renamed control
    // fails the QVERIFY2 below with its name printed instead of crashing on a null pointer.
    QObject* control = dialog.findChild<QObject*>(name);
    QVERIFY2(control, qPrintable(name));
    // The generic "text" property works for labels, the check box and the buttons alike, so one
    // comparison covers every row.
    QCOMPARE(control->property("text").toString(), text);
}

void TstLoginDialog::captionAndMask()
{
    TfrmLoginDialog dialog;
    // These widgets carry no text to compare, so only their presence under the expected object
    // names is checked.
    for (const char* name : {"edtUserName", "edtPassword", "imgKorvel", "pnlRequestChangePassword"})
        QVERIFY2(dialog.findChild<QWidget*>(QString::fromLatin1(name)), name);
    dialog.SetDialogCaption(QStringLiteral("Jail Configuration Module"));
    // The caption passed in is appended after a fixed prefix and a colon with a space.
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Orvane Login: Jail Configuration Module"));
    QCOMPARE(dialog.edtPassword->echoMode(), QLineEdit::Password);
    QCOMPARE(dialog.edtUserName->echoMode(), QLineEdit::Normal);
    // The accelerators lead to the boxes.
    QCOMPARE(dialog.lblUserName->buddy(), dialog.edtUserName);
    QCOMPARE(dialog.lblPassword->buddy(), dialog.edtPassword);
}

void TstLoginDialog::upperCaseUnlessKeptOnce()
{
    {
        // With the flag clear, both boxes are upper-cased: "jDoe" reads back as "JDOE", and digits
        // pass unchanged, so "s3cret" becomes "S3CRET".
        TfrmLoginDialog dialog;
        QTest::keyClicks(dialog.edtUserName, QStringLiteral("jDoe"));
        QTest::keyClicks(dialog.edtPassword, QStringLiteral("s3cret"));
        QCOMPARE(dialog.UserName(), QStringLiteral("JDOE"));
        QCOMPARE(dialog.Password(), QStringLiteral("S3CRET"));
    }
    // KeepLetterCaseOnce is static and affects dialogs created afterwards, so it is set between
    // the two scoped dialogs rather than on an instance.
    TfrmLoginDialog::KeepLetterCaseOnce = true;
    {
        TfrmLoginDialog dialog;
        QTest::keyClicks(dialog.edtUserName, QStringLiteral("jDoe"));
        QTest::keyClicks(dialog.edtPassword, QStringLiteral("s3cret"));
        QCOMPARE(dialog.UserName(), QStringLiteral("jDoe"));
        QCOMPARE(dialog.Password(), QStringLiteral("s3cret"));
    }
    // By the time the second dialog is gone the flag reads false again. Without that, every later
    // dialog in the process would keep letter case.
    QVERIFY(!TfrmLoginDialog::KeepLetterCaseOnce);
    // This third dialog proves that upper-casing returns once the flag has been used up.
    TfrmLoginDialog dialog;
    QTest::keyClicks(dialog.edtUserName, QStringLiteral("jDoe"));
    QCOMPARE(dialog.UserName(), QStringLiteral("JDOE"));
}

void TstLoginDialog::keys_data()
{
    // Each row names the focused control, the key and its modifier, and whether the dialog stays
    // visible. It also gives the result() expected and, when not empty, the widget that must hold
    // focus afterwards. Rows that stay open expect Rejected, which is the result of a dialog that
    // has not finished yet.
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("stillOpen");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("focusAfter");
    // The modifiers are kept as int because the column is typed int. keys() turns them back into
    // Qt::KeyboardModifiers.
    const int none = Qt::NoModifier, keypad = Qt::KeypadModifier;
    QTest::newRow("enter in user name moves on")
        << "edtUserName" << int(Qt::Key_Return) << none << true << int(QDialog::Rejected) << "edtPassword";
    // The keypad's Enter arrives with the keypad modifier; it must not reach the default
    // button (a login with an empty password that counts as a failure).
    QTest::newRow("keypad enter in user name moves on")
        << "edtUserName" << int(Qt::Key_Enter) << keypad << true << int(QDialog::Rejected) << "edtPassword";
    // Return in the password box accepts the dialog without any click on Login.
    QTest::newRow("enter in password logs in")
        << "edtPassword" << int(Qt::Key_Return) << none << false << int(QDialog::Accepted) << "";
    QTest::newRow("keypad enter in password logs in")
        << "edtPassword" << int(Qt::Key_Enter) << keypad << false << int(QDialog::Accepted) << "";
    // The check box rows rely on keys() allowing the password change, so the box is shown and can
    // take focus.
    QTest::newRow("enter on check box logs in")
        << "ckRequestChangePassword" << int(Qt::Key_Return) << none << false << int(QDialog::Accepted) << "";
    QTest::newRow("keypad enter on check box logs in")
        << "ckRequestChangePassword" << int(Qt::Key_Enter) << keypad << false << int(QDialog::Accepted) << "";
    // Escape rejects the dialog from the password box just as Cancel does.
    QTest::newRow("esc in password cancels")
        << "edtPassword" << int(Qt::Key_Escape) << none << false << int(QDialog::Rejected) << "";
    QTest::newRow("enter on cancel cancels")
        << "btnCancel" << int(Qt::Key_Return) << none << false << int(QDialog::Rejected) << "";
}

void TstLoginDialog::keys()
{
    QFETCH(QString, control);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, stillOpen);
    QFETCH(int, result);
    QFETCH(QString, focusAfter);

    TfrmLoginDialog dialog;
    // Allowing the change makes the check box visible, so the check box rows have a target that
    // can take focus.
    dialog.SetAllowPasswordChange(true);
    dialog.show();
    // Focus and key handling need a shown, exposed window. Without the wait, the focus checks can
    // run before the window is mapped.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.focusWidget(), dialog.edtUserName); // the user name has the focus on show
    auto* target = dialog.findChild<QWidget*>(control);
    QVERIFY(target);
    target->setFocus();
    // The key goes straight to the focused target. The dialog's own handling decides whether it
    // moves focus, accepts or rejects.
    QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // A dialog closed by the key is hidden, and result() then tells whether it was accepted or
    // rejected.
    QCOMPARE(dialog.isVisible(), stillOpen);
    QCOMPARE(dialog.result(), result);
    // Rows that close the dialog leave focusAfter empty, so focus is only checked while the dialog
    // is still open.
    if (!focusAfter.isEmpty()) QCOMPARE(dialog.focusWidget()->objectName(), focusAfter);
}

void TstLoginDialog::passwordChangePanel()
{
    // With the change allowed and the box checked, ChangePasswordRequested reports the request.
    TfrmLoginDialog offered;
    offered.SetAllowPasswordChange(true);
    offered.ckRequestChangePassword->setChecked(true);
    offered.show();
    QVERIFY(offered.ChangePasswordRequested());

    TfrmLoginDialog plain;
    plain.SetAllowPasswordChange(false);
    plain.show();
    // With the change not allowed, the setting reads back false, the panel is hidden after show,
    // and no request is reported.
    QVERIFY(!plain.AllowPasswordChange());
    QVERIFY(!plain.pnlRequestChangePassword->isVisible());
    QVERIFY(!plain.ChangePasswordRequested());
    // The login panel closes up to the name-and-password panel plus its bevel.
    QCOMPARE(plain.pnlLogin->height(), plain.pnlUserPassword->height() + 2 * plain.pnlLogin->frameWidth());
    // Hiding the panel shrinks the whole dialog, not just the login panel.
    QVERIFY(plain.height() < offered.height());
}

void TstLoginDialog::mainWindowHeldWhileOpen()
{
    QWidget mainWindow;
    // Registers a plain widget as the application main form, so the dialog has a main window to
    // disable and re-enable.
    TOrvThemeSupport::SetApplicationMainForm(&mainWindow);
    {
        TfrmLoginDialog dialog;
        dialog.show();
        // Showing the dialog disables the main window, so the main window takes no input while the
        // login is open.
        QVERIFY(!mainWindow.isEnabled());
        // reject() closes the dialog, and closing gives the main window back.
        dialog.reject();
        QVERIFY(mainWindow.isEnabled());

        // Closed by its destruction while open, it gives the main window back too.
        auto* open = new TfrmLoginDialog;
        open->show();
        QVERIFY(!mainWindow.isEnabled());
        delete open;
        QVERIFY(mainWindow.isEnabled());
    }
    // mainWindow is destroyed when this function returns. Clearing the main form keeps later tests
    // from reaching a destroyed widget.
    TOrvThemeSupport::SetApplicationMainForm(nullptr);
}

void TstLoginDialog::showLoginDialogResults()
{
    // The out-parameters start with sentinel values, so the test can tell whether a cancelled
    // dialog wrote to them.
    QString user = QStringLiteral("unchanged");
    QString password = QStringLiteral("unchanged");
    bool change = true;

    // ShowLoginDialog runs the dialog modally and blocks. The checks therefore run in the callback
    // given to onNextModal, against the dialog once it is open.
    onNextModal<TfrmLoginDialog>([](TfrmLoginDialog* dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Orvane Login: Caption"));
        // The false passed as the second argument below means no password change is offered.
        QVERIFY(!dialog->AllowPasswordChange());
        QTest::keyClicks(dialog->edtUserName, QStringLiteral("admin"));
        QTest::keyClicks(dialog->edtPassword, QStringLiteral("pw"));
        dialog->btnCancel->click();
    });
    // Cancel makes ShowLoginDialog return false, and user keeps its sentinel even though text had
    // been typed.
    QVERIFY(!ShowLoginDialog(QStringLiteral("Caption"), false, user, change, password));
    QCOMPARE(user, QStringLiteral("unchanged"));

    onNextModal<TfrmLoginDialog>([](TfrmLoginDialog* dialog) {
        QTest::keyClicks(dialog->edtUserName, QStringLiteral("admin"));
        QTest::keyClicks(dialog->edtPassword, QStringLiteral("pw"));
        dialog->ckRequestChangePassword->setChecked(true);
        // Return in the password box accepts the dialog, as in the keys rows.
        QTest::keyClick(dialog->edtPassword, Qt::Key_Return);
    });
    QVERIFY(ShowLoginDialog(QStringLiteral("Caption"), true, user, change, password));
    // The returned values are upper-cased, so "admin" becomes "ADMIN" and "pw" becomes "PW", and
    // change reports the checked box.
    QCOMPARE(user, QStringLiteral("ADMIN"));
    QCOMPARE(password, QStringLiteral("PW"));
    QVERIFY(change);
}

void TstLoginDialog::invalidLoginMessage()
{
    // The script records each message shown while it exists. The test reads them back from
    // shown().
    MessageScript script;
    TfrmLoginDialog::ShowInvalidLoginAttempt(QStringLiteral("Invalid user name or password."));
    QCOMPARE(script.shown().size(), 1);
    const MsgRecord& box = script.shown().first();
    // The refusal is a timed box with a fixed caption and the passed text, and it lasts 5000 ms.
    QCOMPARE(box.kind, MsgKind::Timed);
    QCOMPARE(box.caption, QStringLiteral("Invalid Login Attempt"));
    QCOMPARE(box.text, QStringLiteral("Invalid user name or password."));
    QCOMPARE(box.durationMs, 5000);
}

QTEST_MAIN(TstLoginDialog)
#include "tst_logindialog.moc"
