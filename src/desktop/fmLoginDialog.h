#pragma once
// The login dialog: user name and password (both upper-cased as typed), an optional
// "change password after login" request, Login and Cancel.
//
// The access data module drives it through ShowLoginDialog(); the sign-in loop itself
// (calling the server, the password dialog, retrying) lives there:
//
//   QString user, password; bool change = false;
//   while (ShowLoginDialog(caption, true, user, change, password)) {
//       ... kvsp_Login ...; if refused: TfrmLoginDialog::ShowInvalidLoginAttempt(msg);
//   }
#include "desktop/utThemeSupport.h"
#include "session/dmAccess.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QPixmap;

class TfrmLoginDialog : public TOrvStartupForm
{
    Q_OBJECT
public:
    // Caption prefix of the window.
    static QString CaptionPrefix(); // "Orvane Login: "
    // The refused-login window: caption and how long it stays.
    static QString InvalidLoginCaption(); // "Invalid Login Attempt"
    static constexpr int InvalidLoginMessageMs = TdtmAccess::InvalidLoginMessageMs;

    // When set, the next login dialog created keeps the letter case the user types (no
    // upper-casing); the switch then turns itself off. Off unless set by code.
    static bool KeepLetterCaseOnce;

    explicit TfrmLoginDialog(QWidget* parent = nullptr);
    ~TfrmLoginDialog() override;

    // "Orvane Login: " + caption.
    void SetDialogCaption(const QString& caption);
    // Shows or hides the "change password after login" panel; hidden, the login panel
    // shrinks to the name-and-password panel.
    void SetAllowPasswordChange(bool allow);
    bool AllowPasswordChange() const;

    QString UserName() const;
    QString Password() const;
    bool ChangePasswordRequested() const;
    // True when the user letters are upper-cased as typed (see KeepLetterCaseOnce).
    bool UpperCaseInput() const { return m_upperCase; }

    // Shows the server's refusal for 5 seconds in a stay-on-top window captioned
    // "Invalid Login Attempt" (through the message service's timed message).
    static void ShowInvalidLoginAttempt(const QString& errorMessage);

    // Controls (objectName = the member's name).
    QFrame* pnlLogin = nullptr;        // name and password + change-request panels
    QFrame* pnlUserPassword = nullptr; // the name-and-password panel
    QLabel* imgKorvel = nullptr;
    QLabel* lblUserName = nullptr; // "&User Name:"
    QLineEdit* edtUserName = nullptr;
    QLabel* lblPassword = nullptr; // "&Password:"
    QLineEdit* edtPassword = nullptr;
    QFrame* pnlRequestChangePassword = nullptr;
    QCheckBox* ckRequestChangePassword = nullptr; // "&Change password after login"
    QFrame* pnlButtons = nullptr;
    QPushButton* btnLogin = nullptr;  // "&Login"
    QPushButton* btnCancel = nullptr; // "Cancel"

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ReleaseMainForm();

    bool m_upperCase = true;
    QPointer<QWidget> m_disabledMainForm;
};

// Pieces shared by the two sign-in windows.
class QKeyEvent;
// Enter as the sign-in windows take it: Return, or Enter of the numeric keypad (which
// arrives with the keypad modifier), with no other modifier held.
bool IsEnterKey(const QKeyEvent* key);
// Makes a line edit a password box (masked with a bullet).
void MakePasswordBox(QLineEdit* edit);
// Makes a line edit turn typed letters to upper case.
void MakeUpperCase(QLineEdit* edit);
// The picture of the sign-in windows: a padlock of the given size.
QPixmap SignInPicture(int size);

// Shows the login dialog modally. Returns true only when the user confirmed with Login;
// then userName, changeRequested and password hold what was entered.
bool ShowLoginDialog(const QString& caption, bool allowPasswordChange, QString& userName,
                     bool& changeRequested, QString& password);
