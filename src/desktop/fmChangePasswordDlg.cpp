/*
 * Builds and runs the modal password-change dialog, which checks nothing itself and calls the
 * TPasswordServices operations passed to its constructor. ShowChangePasswordDialog fixes the user
 * (which must exist) before the dialog opens. Each showing clears the password boxes. OK then runs
 * three checks in order, each of which can refuse and keep the dialog open: the old password when
 * it is required, whether the two new entries match, and UpdateUserPassword. Enter moves through
 * the boxes and, in the last one, clicks OK.
 */
#include "desktop/fmChangePasswordDlg.h"

#include "desktop/Vardo.h"
#include "desktop/fmLoginDialog.h"
#include "platform/KvExceptions.h"
#include "platform/MessageService.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

QString TfrmChangePasswordDlg::PasswordExpiredMessage()
{
    // Comes from the access data module, so the dialog and the module show the same text.
    return TdtmAccess::PasswordExpiredMessage();
}

QString TfrmChangePasswordDlg::OldPasswordIncorrectMessage()
{
    return QStringLiteral("The old password is incorrect.");
}

QString TfrmChangePasswordDlg::PasswordsDoNotMatchMessage()
{
    return QStringLiteral("The passwords you typed do not match. Type the same \n"
                          "password in both text boxes.");
}

QString TfrmChangePasswordDlg::UserDoesNotExistMessage(const QString& userName)
{
    // The name is upper-cased to match what the dialog shows and passes on; "smith" gives "User
    // 'SMITH' does not exist."
    return QStringLiteral("User '") + userName.toUpper() + QStringLiteral("' does not exist.");
}

namespace {

QLabel* makeLabel(const QString& text, const QString& name, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

// Password boxes mask what is typed and upper-case it, so every password sent to the services is
// in upper case.
QLineEdit* makePasswordEdit(const QString& name, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    MakePasswordBox(edit);
    MakeUpperCase(edit);
    return edit;
}

} // namespace

TfrmChangePasswordDlg::TfrmChangePasswordDlg(TPasswordServices services, QWidget* parent)
    : TOrvThemeForm(parent), m_services(std::move(services))
{
    setObjectName(QStringLiteral("frmChangePasswordDlg"));
    setWindowTitle(QStringLiteral("Change Password"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    auto* userRow = new QHBoxLayout;
    lblUserName = makeLabel(QStringLiteral("User Name"), QStringLiteral("lblUserName"), this);
    edtUserName = new QLineEdit(this);
    edtUserName->setObjectName(QStringLiteral("edtUserName"));
    edtUserName->setReadOnly(true);
    edtUserName->setFocusPolicy(Qt::NoFocus);
    edtUserName->setMinimumWidth(180);
    userRow->addWidget(lblUserName);
    userRow->addWidget(edtUserName);
    layout->addLayout(userRow);

    // The old-password label and box share one frame, so SetRequireOldPassword can hide or show
    // both with a single call.
    pnlOldPassword = new QFrame(this);
    pnlOldPassword->setObjectName(QStringLiteral("pnlOldPassword"));
    lblOldPassword =
        makeLabel(QStringLiteral("&Old Password"), QStringLiteral("lblOldPassword"), pnlOldPassword);
    edtOldPassword = makePasswordEdit(QStringLiteral("edtOldPassword"), pnlOldPassword);
    lblOldPassword->setBuddy(edtOldPassword);
    auto* oldRow = new QHBoxLayout(pnlOldPassword);
    oldRow->setContentsMargins(0, 0, 0, 0);
    oldRow->addWidget(lblOldPassword);
    oldRow->addWidget(edtOldPassword);
    layout->addWidget(pnlOldPassword);

    auto* newRow = new QHBoxLayout;
    lblNewPassword = makeLabel(QStringLiteral("&New Password"), QStringLiteral("lblNewPassword"), this);
    edtNewPassword = makePasswordEdit(QStringLiteral("edtNewPassword"), this);
    lblNewPassword->setBuddy(edtNewPassword);
    newRow->addWidget(lblNewPassword);
    newRow->addWidget(edtNewPassword);
    layout->addLayout(newRow);

    auto* confirmRow = new QHBoxLayout;
    lblConfirmNewPassword =
        makeLabel(QStringLiteral("&Confirm New Password"), QStringLiteral("lblConfirmNewPassword"), this);
    edtConfirmNewPassword = makePasswordEdit(QStringLiteral("edtConfirmNewPassword"), this);
    lblConfirmNewPassword->setBuddy(edtConfirmNewPassword);
    confirmRow->addWidget(lblConfirmNewPassword);
    confirmRow->addWidget(edtConfirmNewPassword);
    layout->addLayout(confirmRow);

    pnlMessage = new QFrame(this);
    pnlMessage->setObjectName(QStringLiteral("pnlMessage"));
    pnlMessage->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    lblMessage = new QLabel(pnlMessage);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setWordWrap(true);
    auto* messageLayout = new QHBoxLayout(pnlMessage);
    messageLayout->addWidget(lblMessage);
    layout->addWidget(pnlMessage);

    auto* buttons = new QHBoxLayout;
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);

    // Enter in the confirmation box also comes here through btnOK->click(), so it gets the same
    // exception handling.
    connect(btnOK, &QPushButton::clicked, this, [this] {
        try {
            btnOKClick();
        } catch (...) {
            // A failing user-database call: reported, the dialog stays open.
            TKvApplication::Instance().HandleException(std::current_exception());
        }
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    edtOldPassword->installEventFilter(this);
    edtNewPassword->installEventFilter(this);
    edtConfirmNewPassword->installEventFilter(this);

    // Both panels start hidden: there is no old-password row and no message until the caller sets
    // them.
    SetRequireOldPassword(false);
    SetMessage(QString());
    AfterConstruction();

    // The labels line up in one column as wide as the widest of them in the final font.
    int labelWidth = 0;
    // The first pass finds the widest label and the second gives all four that width, so the edit
    // boxes start at the same x.
    for (QLabel* label : {lblUserName, lblOldPassword, lblNewPassword, lblConfirmNewPassword})
        labelWidth = qMax(labelWidth, label->sizeHint().width());
    for (QLabel* label : {lblUserName, lblOldPassword, lblNewPassword, lblConfirmNewPassword})
        label->setFixedWidth(labelWidth);
}

TfrmChangePasswordDlg::~TfrmChangePasswordDlg() = default;

void TfrmChangePasswordDlg::SetUserName(const QString& userName)
{
    // A services set with no CheckUserExists counts as "user does not exist", so a dialog is never
    // shown for an unchecked name.
    if (!m_services.CheckUserExists || !m_services.CheckUserExists(userName))
        throw EKvException(UserDoesNotExistMessage(userName));
    // UserName() reads this box back, so the services always receive the upper-cased name.
    edtUserName->setText(userName.toUpper());
}

QString TfrmChangePasswordDlg::UserName() const
{
    return edtUserName->text();
}

void TfrmChangePasswordDlg::SetRequireOldPassword(bool require)
{
    m_requireOldPassword = require;
    // Hiding the frame takes the row out of the fixed-size layout, so the dialog shrinks to fit.
    pnlOldPassword->setVisible(require);
}

bool TfrmChangePasswordDlg::RequireOldPassword() const
{
    return m_requireOldPassword;
}

void TfrmChangePasswordDlg::SetMessage(const QString& message)
{
    lblMessage->setText(message);
    // An empty text hides the frame as well as the label, so no empty sunken box is left behind.
    pnlMessage->setVisible(!message.isEmpty());
}

QString TfrmChangePasswordDlg::Message() const
{
    return lblMessage->text();
}

QLineEdit* TfrmChangePasswordDlg::FirstPasswordBox() const
{
    // This is the box where typing starts, and where focus returns after a wrong old password.
    return m_requireOldPassword ? edtOldPassword : edtNewPassword;
}

void TfrmChangePasswordDlg::showEvent(QShowEvent* event)
{
    TOrvThemeForm::showEvent(event);
    // The boxes are cleared on every show, so a reused dialog never shows earlier entries.
    edtOldPassword->clear();
    edtNewPassword->clear();
    edtConfirmNewPassword->clear();
    FirstPasswordBox()->setFocus(Qt::OtherFocusReason);
}

void TfrmChangePasswordDlg::btnOKClick()
{
    MessageService& messages = MessageService::instance();
    const QString user = UserName();

    // A missing CheckUserPassWord is treated as a wrong old password, so the change cannot go
    // ahead without a check.
    if (m_requireOldPassword &&
        !(m_services.CheckUserPassWord && m_services.CheckUserPassWord(user, edtOldPassword->text()))) {
        messages.warning(OldPasswordIncorrectMessage());
        // After a wrong old password all three boxes are cleared and entry starts again from the
        // first one.
        edtOldPassword->clear();
        edtNewPassword->clear();
        edtConfirmNewPassword->clear();
        FirstPasswordBox()->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The comparison is exact, but both texts are already upper case, so entries that differ only
    // in letter case match.
    if (edtNewPassword->text() != edtConfirmNewPassword->text()) {
        messages.warning(PasswordsDoNotMatchMessage());
        edtNewPassword->clear();
        edtConfirmNewPassword->clear();
        edtNewPassword->setFocus(Qt::OtherFocusReason);
        return;
    }
    // UpdateUserPassword fills this with the reason it refused; that text is what the warning
    // shows.
    QString errorMessage;
    if (m_services.UpdateUserPassword &&
        m_services.UpdateUserPassword(user, edtNewPassword->text(), errorMessage)) {
        // Only a successful update closes the dialog with Accepted, so ShowChangePasswordDialog
        // returns true.
        accept();
        return;
    }
    // The old password is kept here, since it has already been checked; only the two new boxes are
    // cleared.
    messages.warning(errorMessage);
    edtNewPassword->clear();
    edtConfirmNewPassword->clear();
    edtNewPassword->setFocus(Qt::OtherFocusReason);
}

bool TfrmChangePasswordDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Enter moves old → new → confirmation. In the confirmation box it clicks OK, so the click
        // goes through the same handler as a mouse click.
        if (IsEnterKey(key)) {
            if (watched == edtOldPassword) {
                edtNewPassword->setFocus(Qt::TabFocusReason);
                return true;
            }
            if (watched == edtNewPassword) {
                edtConfirmNewPassword->setFocus(Qt::TabFocusReason);
                return true;
            }
            if (watched == edtConfirmNewPassword) {
                btnOK->click();
                return true;
            }
        }
    }
    // All other keys and events, including Enter with modifiers, go to the base form.
    return TOrvThemeForm::eventFilter(watched, event);
}

bool ShowChangePasswordDialog(const TPasswordServices& services, const QString& userName,
                              bool requireOldPassword, const QString& message)
{
    // The dialog keeps its own copy of the services.
    TfrmChangePasswordDlg dialog(services);
    // Runs before exec(), so an unknown user raises EKvException and no window is shown.
    dialog.SetUserName(userName);
    dialog.SetRequireOldPassword(requireOldPassword);
    dialog.SetMessage(message);
    return dialog.exec() == QDialog::Accepted;
}
