// The password dialog: controls, the unknown user, what OK checks and in which order, the
// boxes it empties and where it puts the focus, Enter moving through the boxes, and the
// expired-password and cancelled paths of ShowChangePasswordDialog.
#include "ModalHelper.h"
#include "desktop/fmChangePasswordDlg.h"
#include "platform/KvExceptions.h"
#include "platform/MessageService.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// A user database of one user, JSMITH, whose password is OLDPW; it refuses new passwords
// shorter than four letters, as a strength rule would.
struct FakeUsers
{
    // Filled only by UpdateUserPassword, e.g. "JSMITH/NEWPW".
    QStringList updates; // "user/password" of every accepted update

    // CheckUserExists compares in capitals, so "jsmith" is found. CheckUserPassWord needs the
    // exact capital forms, which the dialog supplies because it turns typed letters into capitals.
    TPasswordServices services()
    {
        TPasswordServices s;
        s.CheckUserExists = [](const QString& user) { return user.toUpper() == "JSMITH"; };
        s.CheckUserPassWord = [](const QString& user, const QString& password) {
            return user == "JSMITH" && password == "OLDPW";
        };
        // Captures this, so the returned services must not outlive the FakeUsers object; each test
        // keeps users alive as long as the dialog.
        s.UpdateUserPassword = [this](const QString& user, const QString& password, QString& error) {
            // A refused password sets the error text and stores nothing; "AB" is refused, and
            // "NEWPW" at 5 letters is accepted.
            if (password.size() < 4) {
                error = QStringLiteral("Password must be at least 4 characters long.");
                return false;
            }
            updates.append(user + '/' + password);
            return true;
        };
        return s;
    }
};

} // namespace

class TstChangePasswordDlg : public QObject
{
    Q_OBJECT

private slots:
    void controls();
    void unknownUserRaises();
    void okChecks_data();
    void okChecks();
    void enterMovesThroughBoxes_data();
    void enterMovesThroughBoxes();
    void expiredAndCancelledPaths();
};

void TstChangePasswordDlg::controls()
{
    FakeUsers users;
    TfrmChangePasswordDlg dialog(users.services());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Change Password"));
    const QList<QPair<const char*, QString>> texts{
        {"lblUserName", "User Name"},
        {"lblOldPassword", "&Old Password"},
        {"lblNewPassword", "&New Password"},
        {"lblConfirmNewPassword", "&Confirm New Password"},
        {"btnOK", "OK"},
        {"btnCancel", "Cancel"},
    };
    for (const auto& [name, text] : texts) {
        // Controls are found by object name and compared through their "text" property, which
        // labels and buttons both have.
        QObject* control = dialog.findChild<QObject*>(QString::fromLatin1(name));
        QVERIFY2(control, name);
        QCOMPARE(control->property("text").toString(), text);
    }
    QVERIFY(dialog.edtUserName->isReadOnly());
    for (QLineEdit* box : {dialog.edtOldPassword, dialog.edtNewPassword, dialog.edtConfirmNewPassword}) {
        QCOMPARE(box->echoMode(), QLineEdit::Password);
        // Emptied first so the check sees only the typed letters, which the box turns into
        // capitals.
        box->clear();
        QTest::keyClicks(box, QStringLiteral("abc"));
        QCOMPARE(box->text(), QStringLiteral("ABC"));
    }

    dialog.SetUserName(QStringLiteral("jsmith"));
    // The name is stored in capitals.
    QCOMPARE(dialog.edtUserName->text(), QStringLiteral("JSMITH"));
    dialog.show();
    // By default the old-password panel is hidden, no message is shown, and the focus starts on
    // the new password.
    QVERIFY(!dialog.pnlOldPassword->isVisible());
    QVERIFY(!dialog.pnlMessage->isVisible());
    QCOMPARE(dialog.focusWidget(), dialog.edtNewPassword);
    dialog.hide();
    dialog.SetRequireOldPassword(true);
    dialog.SetMessage(QStringLiteral("Pick a new one."));
    // Leftover text shows that showing the dialog empties the boxes.
    dialog.edtNewPassword->setText(QStringLiteral("LEFTOVER"));
    dialog.show();
    QVERIFY(dialog.pnlOldPassword->isVisible());
    QVERIFY(dialog.pnlMessage->isVisible());
    QCOMPARE(dialog.lblMessage->text(), QStringLiteral("Pick a new one."));
    // When the old password is required, the focus starts on its box instead.
    QCOMPARE(dialog.focusWidget(), dialog.edtOldPassword);
    QVERIFY(dialog.edtNewPassword->text().isEmpty()); // emptied on show
}

void TstChangePasswordDlg::unknownUserRaises()
{
    FakeUsers users;
    TfrmChangePasswordDlg dialog(users.services());
    try {
        dialog.SetUserName(QStringLiteral("nobody"));
        QFAIL("an unknown user was accepted");
    } catch (const EKvException& e) {
        // The message names the user in capitals.
        QCOMPARE(e.message(), QStringLiteral("User 'NOBODY' does not exist."));
    }
    // A refused name is not kept.
    QVERIFY(dialog.UserName().isEmpty());
}

void TstChangePasswordDlg::okChecks_data()
{
    QTest::addColumn<bool>("requireOld");
    QTest::addColumn<QString>("oldPassword");
    QTest::addColumn<QString>("newPassword");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<QString>("warning"); // empty: none
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("oldAfter");
    QTest::addColumn<QString>("newAfter");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("update"); // the update made, if any

    // The expected text has a space and then a line break in the middle.
    const QString mismatch = QStringLiteral("The passwords you typed do not match. Type the same \n"
                                            "password in both text boxes.");
    // A wrong old password empties all three boxes and moves the focus to the old box.
    QTest::newRow("wrong old password") << true << "WRONG"
                                        << "NEWPW"
                                        << "NEWPW"
                                        << "The old password is incorrect." << false << ""
                                        << ""
                                        << "edtOldPassword"
                                        << "";
    // The old password is checked before the two new boxes are compared, so only its warning
    // appears.
    QTest::newRow("wrong old password wins over a mismatch")
        << true << "WRONG"
        << "NEWPW"
        << "OTHER"
        << "The old password is incorrect." << false << ""
        << ""
        << "edtOldPassword"
        << "";
    // A mismatch empties both new boxes but keeps a correct old password.
    QTest::newRow("mismatch keeps the old password") << true << "OLDPW"
                                                     << "NEWPW"
                                                     << "OTHER" << mismatch << false << "OLDPW"
                                                     << ""
                                                     << "edtNewPassword"
                                                     << "";
    QTest::newRow("mismatch without old password") << false << ""
                                                   << "NEWPW"
                                                   << "NEWPX" << mismatch << false << ""
                                                   << ""
                                                   << "edtNewPassword"
                                                   << "";
    // The strength rule's own text is shown as the warning, and the new boxes are emptied.
    QTest::newRow("refused by the strength rule")
        << false << ""
        << "AB"
        << "AB"
        << "Password must be at least 4 characters long." << false << ""
        << ""
        << "edtNewPassword"
        << "";
    // On success the boxes keep their text. No focus is checked, and exactly one update is stored.
    QTest::newRow("changed with old password") << true << "OLDPW"
                                               << "NEWPW"
                                               << "NEWPW"
                                               << "" << true << "OLDPW"
                                               << "NEWPW"
                                               << ""
                                               << "JSMITH/NEWPW";
    QTest::newRow("changed without old password") << false << ""
                                                  << "NEWPW"
                                                  << "NEWPW"
                                                  << "" << true << ""
                                                  << "NEWPW"
                                                  << ""
                                                  << "JSMITH/NEWPW";
}

void TstChangePasswordDlg::okChecks()
{
    QFETCH(bool, requireOld);
    QFETCH(QString, oldPassword);
    QFETCH(QString, newPassword);
    QFETCH(QString, confirmation);
    QFETCH(QString, warning);
    QFETCH(bool, accepted);
    QFETCH(QString, oldAfter);
    QFETCH(QString, newAfter);
    QFETCH(QString, focus);
    QFETCH(QString, update);

    FakeUsers users;
    TfrmChangePasswordDlg dialog(users.services());
    dialog.SetUserName(QStringLiteral("JSMITH"));
    dialog.SetRequireOldPassword(requireOld);
    dialog.show();
    // Typing into the old box does not depend on its panel being visible; the row data are already
    // in capitals.
    QTest::keyClicks(dialog.edtOldPassword, oldPassword);
    QTest::keyClicks(dialog.edtNewPassword, newPassword);
    QTest::keyClicks(dialog.edtConfirmNewPassword, confirmation);

    MessageScript script;
    // An Ok answer is queued only when a warning box is expected.
    if (!warning.isEmpty()) script.answer(MsgButton::Ok);
    dialog.btnOK->click();

    if (warning.isEmpty()) {
        QVERIFY(script.shown().isEmpty());
    } else {
        QCOMPARE(script.shown().size(), 1);
        QCOMPARE(script.shown().first().kind, MsgKind::Warning);
        QCOMPARE(script.shown().first().text, warning);
    }
    QCOMPARE(dialog.result() == QDialog::Accepted, accepted);
    // An accepted dialog is hidden; a refused one stays open for another try.
    QCOMPARE(dialog.isVisible(), !accepted);
    QCOMPARE(dialog.edtOldPassword->text(), oldAfter);
    QCOMPARE(dialog.edtNewPassword->text(), newAfter);
    // The confirmation box always ends up like the new-password box.
    QCOMPARE(dialog.edtConfirmNewPassword->text(), newAfter);
    if (!focus.isEmpty()) QCOMPARE(dialog.focusWidget()->objectName(), focus);
    QCOMPARE(users.updates, update.isEmpty() ? QStringList() : QStringList{update});
}

void TstChangePasswordDlg::enterMovesThroughBoxes_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("return") << int(Qt::Key_Return) << int(Qt::NoModifier);
    // The keypad's Enter carries the keypad modifier: it must move on like Return, not
    // press OK with boxes still empty.
    QTest::newRow("keypad enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
}

void TstChangePasswordDlg::enterMovesThroughBoxes()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    const auto enter = Qt::Key(key);
    const auto mods = Qt::KeyboardModifiers(modifiers);
    FakeUsers users;
    TfrmChangePasswordDlg dialog(users.services());
    dialog.SetUserName(QStringLiteral("JSMITH"));
    dialog.SetRequireOldPassword(true);
    dialog.show();
    // Lower-case "oldpw" becomes OLDPW in the box, the password FakeUsers accepts.
    QTest::keyClicks(dialog.edtOldPassword, QStringLiteral("oldpw"));
    QTest::keyClick(dialog.edtOldPassword, enter, mods);
    QCOMPARE(dialog.focusWidget(), dialog.edtNewPassword);
    QTest::keyClicks(dialog.edtNewPassword, QStringLiteral("newpw"));
    QTest::keyClick(dialog.edtNewPassword, enter, mods);
    QCOMPARE(dialog.focusWidget(), dialog.edtConfirmNewPassword);
    // Two presses of Enter have only moved the focus: the dialog is still open and nothing is
    // stored.
    QVERIFY(dialog.isVisible());
    QVERIFY(users.updates.isEmpty());
    QTest::keyClicks(dialog.edtConfirmNewPassword, QStringLiteral("newpw"));
    // Enter in the last box presses OK, which stores the password in capitals.
    QTest::keyClick(dialog.edtConfirmNewPassword, enter, mods);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(users.updates, QStringList{QStringLiteral("JSMITH/NEWPW")});
}

void TstChangePasswordDlg::expiredAndCancelledPaths()
{
    FakeUsers users;
    // The action is queued before ShowChangePasswordDialog blocks in the dialog's own event loop,
    // and runs once that window is up.
    onNextModal<TfrmChangePasswordDlg>([](TfrmChangePasswordDlg* dialog) {
        QVERIFY(!dialog->pnlOldPassword->isVisible());
        QVERIFY(dialog->pnlMessage->isVisible());
        QCOMPARE(dialog->lblMessage->text(),
                 QStringLiteral("Your password has expired and must be changed."));
        QTest::keyClicks(dialog->edtNewPassword, QStringLiteral("fresh1"));
        QTest::keyClicks(dialog->edtConfirmNewPassword, QStringLiteral("fresh1"));
        dialog->btnOK->click();
    });
    // With false, no old password is asked for; the expired message is shown, and the call returns
    // true once OK succeeds.
    QVERIFY(ShowChangePasswordDialog(users.services(), QStringLiteral("jsmith"), false,
                                     TfrmChangePasswordDlg::PasswordExpiredMessage()));
    QCOMPARE(users.updates, QStringList{QStringLiteral("JSMITH/FRESH1")});

    // Matching passwords are typed and then cancelled.
    onNextModal<TfrmChangePasswordDlg>([](TfrmChangePasswordDlg* dialog) {
        QTest::keyClicks(dialog->edtNewPassword, QStringLiteral("other1"));
        QTest::keyClicks(dialog->edtConfirmNewPassword, QStringLiteral("other1"));
        dialog->btnCancel->click();
    });
    // Cancel returns false, and the update count stays at the single earlier one.
    QVERIFY(!ShowChangePasswordDialog(users.services(), QStringLiteral("jsmith"), false, QString()));
    QCOMPARE(users.updates.size(), 1); // cancelled: nothing stored

    // An unknown user never gets a window.
    QVERIFY_THROWS_EXCEPTION(
        EKvException, ShowChangePasswordDialog(users.services(), QStringLiteral("ghost"), false, QString()));
}

QTEST_MAIN(TstChangePasswordDlg)
#include "tst_changepassworddlg.moc"
