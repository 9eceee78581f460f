#pragma once
// The password dialog: the user name (read-only), the old password (only when it is
// required), the new password twice, an optional message, OK and Cancel.
//
// The dialog checks and stores nothing itself: the access data module gives it its
// user-database operations as TPasswordServices (session/dmAccess.h). OK checks the old
// password, compares the two new ones and asks UpdateUserPassword to store it; refusals
// are shown as warnings and the dialog stays open.
//
//   TPasswordServices services{ exists, checkPassword, updatePassword };
//   if (ShowChangePasswordDialog(services, user, false, TfrmChangePasswordDlg::PasswordExpiredMessage()))
//       ... password changed ...
#include "desktop/utThemeSupport.h"
#include "session/dmAccess.h"

#include <functional>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

class TfrmChangePasswordDlg : public TOrvThemeForm
{
    Q_OBJECT
public:
    static QString PasswordExpiredMessage(); // "Your password has expired and must be changed."
    static QString OldPasswordIncorrectMessage();
    static QString PasswordsDoNotMatchMessage();
    static QString UserDoesNotExistMessage(const QString& userName);

    explicit TfrmChangePasswordDlg(TPasswordServices services, QWidget* parent = nullptr);
    ~TfrmChangePasswordDlg() override;

    // Checks that the user exists (EKvException "User 'NAME' does not exist." otherwise)
    // and shows the name in upper case.
    void SetUserName(const QString& userName);
    QString UserName() const;
    // Shows the old-password panel (and checks the old password on OK).
    void SetRequireOldPassword(bool require);
    bool RequireOldPassword() const;
    // Shows the message panel with this text; empty hides it.
    void SetMessage(const QString& message);
    QString Message() const;

    // What OK does (also bound to the button and to Enter in the confirmation box).
    void btnOKClick();

    // Controls (objectName = the member's name).
    QLabel* lblUserName = nullptr;    // "User Name"
    QLineEdit* edtUserName = nullptr; // read-only
    QFrame* pnlOldPassword = nullptr;
    QLabel* lblOldPassword = nullptr; // "&Old Password"
    QLineEdit* edtOldPassword = nullptr;
    QLabel* lblNewPassword = nullptr; // "&New Password"
    QLineEdit* edtNewPassword = nullptr;
    QLabel* lblConfirmNewPassword = nullptr; // "&Confirm New Password"
    QLineEdit* edtConfirmNewPassword = nullptr;
    QFrame* pnlMessage = nullptr;
    QLabel* lblMessage = nullptr;
    QPushButton* btnOK = nullptr;     // "OK"
    QPushButton* btnCancel = nullptr; // "Cancel"

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* FirstPasswordBox() const;

    TPasswordServices m_services;
    bool m_requireOldPassword = false;
};

// Shows the password dialog modally for the user; true when the password was changed.
// Raises EKvException when the user does not exist.
bool ShowChangePasswordDialog(const TPasswordServices& services, const QString& userName,
                              bool requireOldPassword, const QString& message);
