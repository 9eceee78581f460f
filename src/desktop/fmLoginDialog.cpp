/*
 * Provides the sign-in dialog and the small helpers it shares with the password dialog: masked and
 * upper-casing edit boxes, Enter-key detection and a padlock picture drawn at any size. The dialog
 * upper-cases the name and password unless KeepLetterCaseOnce was set just before it was built.
 * While it is shown, it disables the application's main window and enables it again on close or
 * destruction. ShowLoginDialog sets the caption and whether a password change may be requested,
 * runs the dialog, and writes the entries back only when the user logs in.
 */
#include "desktop/fmLoginDialog.h"

#include "platform/MessageService.h"
#include "session/dmAccess.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValidator>

namespace {

// Turns what is typed into upper case, keeping the cursor where it was.
class TUpperCaseValidator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        // Every edit is replaced by its upper-case form and always accepted, so the user can never
        // reach a refused state.
        input = input.toUpper();
        return Acceptable;
    }
};

} // namespace

void MakePasswordBox(QLineEdit* edit)
{
    edit->setEchoMode(QLineEdit::Password);
    // U+25CF BLACK CIRCLE, whatever the style would choose.
    edit->setStyleSheet(QStringLiteral("lineedit-password-character: 9679;"));
}

bool IsEnterKey(const QKeyEvent* key)
{
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // The keypad Enter key carries KeypadModifier, so that modifier is masked out; Shift+Enter,
    // Ctrl+Enter and similar are not treated as Enter.
    return enter && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

void MakeUpperCase(QLineEdit* edit)
{
    // The validator is parented to the edit, so it is deleted together with it.
    edit->setValidator(new TUpperCaseValidator(edit));
}

// Every coordinate is a fraction of size, so the padlock scales. For size 64, the shackle pen is
// 5.76 wide and its arc fills the rectangle at (17.92, 5.12), 28.16×32. The arc runs from 0 to
// 180×16 sixteenths of a degree, which is the upper half. The body spans y 26.88 to 58.88.
QPixmap SignInPicture(int size)
{
    QPixmap picture(size, size);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor blue(47, 96, 187);
    const qreal s = size;
    // Shackle.
    painter.setPen(QPen(blue.darker(120), s * 0.09));
    painter.setBrush(Qt::NoBrush);
    painter.drawArc(QRectF(s * 0.28, s * 0.08, s * 0.44, s * 0.5), 0, 180 * 16);
    painter.drawLine(QPointF(s * 0.28, s * 0.33), QPointF(s * 0.28, s * 0.45));
    painter.drawLine(QPointF(s * 0.72, s * 0.33), QPointF(s * 0.72, s * 0.45));
    // Body and keyhole.
    painter.setPen(Qt::NoPen);
    painter.setBrush(blue);
    painter.drawRoundedRect(QRectF(s * 0.16, s * 0.42, s * 0.68, s * 0.5), s * 0.06, s * 0.06);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPointF(s * 0.5, s * 0.6), s * 0.06, s * 0.06);
    painter.drawRect(QRectF(s * 0.475, s * 0.62, s * 0.05, s * 0.16));
    return picture;
}

// The flag is read and reset by the constructor, so it affects only the next dialog built.
bool TfrmLoginDialog::KeepLetterCaseOnce = false;

QString TfrmLoginDialog::CaptionPrefix()
{
    return QStringLiteral("Orvane Login: ");
}

QString TfrmLoginDialog::InvalidLoginCaption()
{
    return TdtmAccess::InvalidLoginCaption();
}

TfrmLoginDialog::TfrmLoginDialog(QWidget* parent) : TOrvStartupForm(parent)
{
    setObjectName(QStringLiteral("frmLoginDialog"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // The flag is cleared straight after it is read, so any later dialog upper-cases again.
    m_upperCase = !KeepLetterCaseOnce;
    KeepLetterCaseOnce = false;

    imgKorvel = new QLabel(this);
    imgKorvel->setObjectName(QStringLiteral("imgKorvel"));
    imgKorvel->setPixmap(SignInPicture(64));
    imgKorvel->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    pnlLogin = new QFrame(this);
    pnlLogin->setObjectName(QStringLiteral("pnlLogin"));
    pnlLogin->setFrameStyle(QFrame::Panel | QFrame::Raised);

    pnlUserPassword = new QFrame(pnlLogin);
    pnlUserPassword->setObjectName(QStringLiteral("pnlUserPassword"));
    lblUserName = new QLabel(QStringLiteral("&User Name:"), pnlUserPassword);
    lblUserName->setObjectName(QStringLiteral("lblUserName"));
    edtUserName = new QLineEdit(pnlUserPassword);
    edtUserName->setObjectName(QStringLiteral("edtUserName"));
    lblUserName->setBuddy(edtUserName);
    lblPassword = new QLabel(QStringLiteral("&Password:"), pnlUserPassword);
    lblPassword->setObjectName(QStringLiteral("lblPassword"));
    edtPassword = new QLineEdit(pnlUserPassword);
    edtPassword->setObjectName(QStringLiteral("edtPassword"));
    lblPassword->setBuddy(edtPassword);
    MakePasswordBox(edtPassword);
    // The password box is masked in both cases; only upper-casing depends on the flag.
    if (m_upperCase) {
        MakeUpperCase(edtUserName);
        MakeUpperCase(edtPassword);
    }
    auto* grid = new QGridLayout(pnlUserPassword);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->addWidget(lblUserName, 0, 0);
    grid->addWidget(edtUserName, 0, 1);
    grid->addWidget(lblPassword, 1, 0);
    grid->addWidget(edtPassword, 1, 1);
    grid->setColumnMinimumWidth(1, 160);

    pnlRequestChangePassword = new QFrame(pnlLogin);
    pnlRequestChangePassword->setObjectName(QStringLiteral("pnlRequestChangePassword"));
    ckRequestChangePassword =
        new QCheckBox(QStringLiteral("&Change password after login"), pnlRequestChangePassword);
    ckRequestChangePassword->setObjectName(QStringLiteral("ckRequestChangePassword"));
    auto* requestLayout = new QHBoxLayout(pnlRequestChangePassword);
    requestLayout->setContentsMargins(8, 0, 8, 8);
    requestLayout->addWidget(ckRequestChangePassword);

    // The panels sit inside the login panel's bevel (the frame's contents rectangle).
    auto* loginLayout = new QVBoxLayout(pnlLogin);
    loginLayout->setContentsMargins(0, 0, 0, 0);
    loginLayout->setSpacing(0);
    loginLayout->addWidget(pnlUserPassword);
    loginLayout->addWidget(pnlRequestChangePassword);

    pnlButtons = new QFrame(this);
    pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    btnLogin = new QPushButton(QStringLiteral("&Login"), pnlButtons);
    btnLogin->setObjectName(QStringLiteral("btnLogin"));
    btnLogin->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), pnlButtons);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto* buttons = new QHBoxLayout(pnlButtons);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch();
    buttons->addWidget(btnLogin);
    buttons->addWidget(btnCancel);

    auto* top = new QHBoxLayout;
    top->addWidget(imgKorvel);
    top->addWidget(pnlLogin, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(pnlButtons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(btnLogin, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    edtUserName->installEventFilter(this);
    edtPassword->installEventFilter(this);
    ckRequestChangePassword->installEventFilter(this);

    // Entry runs name → password → checkbox → Login → Cancel. The Enter handling on the name box
    // relies on this order to reach the password.
    setTabOrder(edtUserName, edtPassword);
    setTabOrder(edtPassword, ckRequestChangePassword);
    setTabOrder(ckRequestChangePassword, btnLogin);
    setTabOrder(btnLogin, btnCancel);

    AfterConstruction();
}

TfrmLoginDialog::~TfrmLoginDialog()
{
    // If the dialog is destroyed without done() running, the main window is still enabled again.
    ReleaseMainForm();
}

void TfrmLoginDialog::SetDialogCaption(const QString& caption)
{
    // For example, "Production" gives the title "Orvane Login: Production".
    setWindowTitle(CaptionPrefix() + caption);
}

void TfrmLoginDialog::SetAllowPasswordChange(bool allow)
{
    // Hidden, the panel leaves the layout and the login panel closes up around the
    // name-and-password panel (its height plus the bevel above and below).
    pnlRequestChangePassword->setVisible(allow);
    // Unchecking when the option is removed means ChangePasswordRequested cannot report a stale
    // tick.
    if (!allow) ckRequestChangePassword->setChecked(false);
}

bool TfrmLoginDialog::AllowPasswordChange() const
{
    // isHidden reflects the explicit setVisible call even before the dialog is shown, while
    // isVisible would report false at that point.
    return !pnlRequestChangePassword->isHidden();
}

QString TfrmLoginDialog::UserName() const
{
    return edtUserName->text();
}

QString TfrmLoginDialog::Password() const
{
    return edtPassword->text();
}

bool TfrmLoginDialog::ChangePasswordRequested() const
{
    return AllowPasswordChange() && ckRequestChangePassword->isChecked();
}

void TfrmLoginDialog::ShowInvalidLoginAttempt(const QString& errorMessage)
{
    TdtmAccess::ShowInvalidLoginAttempt(errorMessage);
}

void TfrmLoginDialog::showEvent(QShowEvent* event)
{
    TOrvStartupForm::showEvent(event);
    // The main window (when there is one) takes no input until the dialog closes.
    QWidget* mainForm = ApplicationMainForm();
    // The main window is disabled only if it is enabled and not already held. A repeated show
    // therefore does not overwrite the saved pointer, and the release never enables a window that
    // was disabled elsewhere.
    if (mainForm && mainForm != this && mainForm->isEnabled() && !m_disabledMainForm) {
        mainForm->setEnabled(false);
        m_disabledMainForm = mainForm;
    }
    edtUserName->setFocus(Qt::OtherFocusReason);
}

void TfrmLoginDialog::done(int result)
{
    // The main window is enabled before the base class ends exec(), so it takes input again as
    // soon as the caller resumes.
    ReleaseMainForm();
    TOrvStartupForm::done(result);
}

void TfrmLoginDialog::ReleaseMainForm()
{
    // Clearing the pointer makes a second call (from done() and then the destructor) do nothing.
    if (m_disabledMainForm) m_disabledMainForm->setEnabled(true);
    m_disabledMainForm = nullptr;
}

bool TfrmLoginDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress) return TOrvStartupForm::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (IsEnterKey(key)) {
        if (watched == edtUserName) {
            // Follows the tab order set in the constructor, so Enter in the name box moves to the
            // password.
            focusNextChild();
            return true;
        }
        if (watched == edtPassword || watched == ckRequestChangePassword) {
            // Goes through the button, whose clicked signal is connected to accept().
            btnLogin->click();
            return true;
        }
    }
    // Esc in the password box cancels the dialog here, before the box itself can handle the key.
    if (watched == edtPassword && key->key() == Qt::Key_Escape) {
        reject();
        return true;
    }
    return TOrvStartupForm::eventFilter(watched, event);
}

bool ShowLoginDialog(const QString& caption, bool allowPasswordChange, QString& userName,
                     bool& changeRequested, QString& password)
{
    TfrmLoginDialog dialog;
    dialog.SetDialogCaption(caption);
    dialog.SetAllowPasswordChange(allowPasswordChange);
    // On cancel the three output arguments are left as the caller passed them.
    if (dialog.exec() != QDialog::Accepted) return false;
    userName = dialog.UserName();
    changeRequested = dialog.ChangePasswordRequested();
    password = dialog.Password();
    return true;
}
