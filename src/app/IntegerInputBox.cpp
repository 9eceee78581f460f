/*
 * Provides a modal dialog that asks for one whole number, with optional bounds. TIntegerSpinEdit
 * lets any int be typed but keeps arrow steps within the bounds. TfrmIntegerInputBox builds the
 * label, spin edit and buttons, and gets its caption and bounds through ApplySettings, called by
 * CreateWithSettings. It lays the controls out again on show for the wrapped prompt, and every
 * close passes through done, which refuses an out-of-range value with an error box. TfrmCutoff
 * also pulls a typed value above the maximum down to it at once. InputInteger and
 * InputCutoffMinutes create a box, run it, delete it and return the result.
 */
#include "app/IntegerInputBox.h"

#include "platform/MessageService.h"

#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <memory>

namespace {
// Pixel spacing used by ArrangeControls.
constexpr int kMargin = 8;
constexpr int kSpinGap = 8;   // label -> spin edit
constexpr int kButtonGap = 5; // spin edit -> buttons
// Starting size only; ArrangeControls may make the window taller.
constexpr int kInitialWidth = 329;
constexpr int kInitialHeight = 121;
} // namespace

TIntegerSpinEdit::TIntegerSpinEdit(QWidget* parent) : QSpinBox(parent)
{
}

void TIntegerSpinEdit::SetStepBounds(bool hasMin, int min, bool hasMax, int max)
{
    m_hasMin = hasMin;
    m_min = min;
    m_hasMax = hasMax;
    m_max = max;
}

void TIntegerSpinEdit::stepBy(int steps)
{
    // Computed in 64 bits so a step near the int extremes cannot overflow: 2147483600 plus 100
    // gives 2147483700, which qBound below cuts to 2147483647.
    const qint64 target = qint64(value()) + qint64(steps) * singleStep();
    qint64 bounded = target;
    // The dialog's bounds are applied first, then the spin range: with a max of 10, value 9 and a
    // step of 5, the target 14 becomes 10.
    if (m_hasMax && bounded > m_max) bounded = m_max;
    if (m_hasMin && bounded < m_min) bounded = m_min;
    bounded = qBound<qint64>(qint64(minimum()), bounded, qint64(maximum()));
    setValue(int(bounded));
    // The new value is selected, so the next typed digit replaces it.
    selectAll();
}

QAbstractSpinBox::StepEnabled TIntegerSpinEdit::stepEnabled() const
{
    StepEnabled enabled = QSpinBox::stepEnabled();
    // Greys out the arrow at a bound; a typed value may still lie beyond it.
    if (m_hasMax && value() >= m_max) enabled &= ~StepUpEnabled;
    if (m_hasMin && value() <= m_min) enabled &= ~StepDownEnabled;
    return enabled;
}

// ---------------------------------------------------------------------------------------

QString TfrmIntegerInputBox::DefaultCaption()
{
    return QStringLiteral("Input Integer");
}

TfrmIntegerInputBox::TfrmIntegerInputBox(QWidget* AOwner) : TOrvThemeForm(AOwner)
{
    setObjectName(QStringLiteral("frmIntegerInputBox"));
    setWindowTitle(DefaultCaption());
    resize(kInitialWidth, kInitialHeight);

    lblMsg = new QLabel(this);
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    lblMsg->setWordWrap(true);
    QFont bold = lblMsg->font();
    bold.setBold(true);
    lblMsg->setFont(bold);
    // A placeholder position; ArrangeControls sets the real height from the wrapped prompt.
    lblMsg->setGeometry(kMargin, kMargin, kInitialWidth - 2 * kMargin, 13);

    spnInteger = new TIntegerSpinEdit(this);
    spnInteger->setObjectName(QStringLiteral("spnInteger"));
    // The full int range keeps every number typeable; the bounds are checked only in done.
    spnInteger->setRange(EditMinimum, EditMaximum);
    spnInteger->setValue(0);
    spnInteger->setGeometry(kMargin, 29, 121, 21);

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    // As the default button, Enter presses OK.
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    ArrangeControls();
    AfterConstruction();
}

void TfrmIntegerInputBox::ApplySettings(const QString& ACaption, const QString& APrompt, bool AHasMin,
                                        int AMin, bool AHasMax, int AMax)
{
    setWindowTitle(ACaption);
    lblMsg->setText(APrompt);
    // With neither bound set, RangeError always returns an empty string.
    m_checkRange = AHasMin || AHasMax;
    m_hasMin = AHasMin;
    m_hasMax = AHasMax;
    // A side without a bound keeps its earlier value (EditMinimum or EditMaximum on a new box);
    // RangeError never reads it, because m_hasMin and m_hasMax gate the checks.
    if (AHasMin) m_min = AMin;
    if (AHasMax) m_max = AMax;
    spnInteger->SetStepBounds(AHasMin, AMin, AHasMax, AMax);
}

TfrmIntegerInputBox* TfrmIntegerInputBox::CreateWithSettings(QWidget* AOwner, const QString& ACaption,
                                                             const QString& APrompt, bool AHasMin, int AMin,
                                                             bool AHasMax, int AMax)
{
    auto* box = new TfrmIntegerInputBox(AOwner);
    box->ApplySettings(ACaption, APrompt, AHasMin, AMin, AHasMax, AMax);
    return box;
}

int TfrmIntegerInputBox::Value() const
{
    return spnInteger->value();
}

void TfrmIntegerInputBox::SetValue(int value)
{
    spnInteger->setValue(value);
}

void TfrmIntegerInputBox::ArrangeControls()
{
    // At least 1, so heightForWidth never receives a width of zero or less.
    const int labelWidth = qMax(1, width() - 2 * kMargin);
    // Takes the wrapped height of the prompt, with at least one text line so an empty prompt still
    // reserves its row.
    const int labelHeight = qMax(lblMsg->fontMetrics().height(), lblMsg->heightForWidth(labelWidth));
    lblMsg->setGeometry(kMargin, kMargin, labelWidth, labelHeight);

    // QRect::bottom() is top + height - 1, hence the +1: a label at 8 with height 13 has bottom
    // 20, so the spin edit starts at 21 + 8 = 29.
    const int spinTop = lblMsg->geometry().bottom() + 1 + kSpinGap;
    spnInteger->move(kMargin, spinTop);

    // A spin edit at 29 with height 21 has bottom 49, so the buttons start at 50 + 5 = 55.
    const int buttonTop = spnInteger->geometry().bottom() + 1 + kButtonGap;
    const int buttonWidth = 75;
    const int buttonHeight = qMax(25, btnOK->sizeHint().height());
    // Cancel sits against the right margin, with OK 6 pixels to its left.
    btnCancel->setGeometry(width() - kMargin - buttonWidth, buttonTop, buttonWidth, buttonHeight);
    btnOK->setGeometry(btnCancel->x() - 6 - buttonWidth, buttonTop, buttonWidth, buttonHeight);

    const int needed = buttonTop + buttonHeight + kMargin;
    // The window only grows here: 55 + 25 + 8 = 88 fits within the initial 121, so no resize
    // happens.
    if (needed > height()) resize(width(), needed);
}

void TfrmIntegerInputBox::showEvent(QShowEvent* event)
{
    // Laid out before the base show, so the final width and prompt text are already in place.
    ArrangeControls();
    TOrvThemeForm::showEvent(event);
}

QString TfrmIntegerInputBox::RangeError() const
{
    if (!m_checkRange) return {};
    const int value = Value();
    // Both comparisons are strict, so a value equal to a bound passes.
    if (m_hasMin && value < m_min)
        return QStringLiteral("Value must be greater than ") + QString::number(m_min);
    if (m_hasMax && value > m_max) return QStringLiteral("Value must be less than ") + QString::number(m_max);
    return {};
}

void TfrmIntegerInputBox::done(int r)
{
    // A number still being typed counts.
    spnInteger->interpretText();
    const QString error = RangeError();
    if (!error.isEmpty()) {
        // Returning without calling the base done keeps the dialog open, for OK, Cancel and the
        // close box alike.
        MessageService::instance().error(error);
        return;
    }
    TOrvThemeForm::done(r);
}

// ---------------------------------------------------------------------------------------

TfrmCutoff::TfrmCutoff(QWidget* AOwner) : TfrmIntegerInputBox(AOwner)
{
    setObjectName(QStringLiteral("frmCutoff"));
    // textChanged fires on every keystroke, so a clamp takes effect while the user types.
    connect(spnInteger, &QSpinBox::textChanged, this, &TfrmCutoff::ClampTypedValue);
}

TfrmCutoff* TfrmCutoff::CreateWithSettings(QWidget* AOwner, const QString& ACaption, const QString& APrompt,
                                           bool AHasMin, int AMin, bool AHasMax, int AMax)
{
    auto* box = new TfrmCutoff(AOwner);
    box->ApplySettings(ACaption, APrompt, AHasMin, AMin, AHasMax, AMax);
    return box;
}

void TfrmCutoff::ClampTypedValue()
{
    if (!m_hasMax) return;
    bool ok = false;
    // Parsed as 64 bits. Only a value above the maximum is changed (a max of 1440 turns a typed
    // 2000 into 1440); a value below the minimum is left for done.
    const qint64 typed = spnInteger->cleanText().toLongLong(&ok);
    if (ok && typed > m_max) spnInteger->setValue(m_max);
}

// ---------------------------------------------------------------------------------------

namespace {
int RunInputBox(TfrmIntegerInputBox* created, int AInitialValue)
{
    // The box is deleted on every way out of this function, including an exception thrown from
    // exec.
    std::unique_ptr<TfrmIntegerInputBox> box(created);
    box->SetValue(AInitialValue);
    if (box->exec() == QDialog::Accepted) return box->Value();
    // On Cancel the caller gets back the initial value, not the edited one.
    return AInitialValue;
}
} // namespace

int InputInteger(const QString& ACaption, const QString& APrompt, bool AHasMin, int AMin, bool AHasMax,
                 int AMax, int AInitialValue)
{
    // With no owner, the box is a top-level window.
    return RunInputBox(
        TfrmIntegerInputBox::CreateWithSettings(nullptr, ACaption, APrompt, AHasMin, AMin, AHasMax, AMax),
        AInitialValue);
}

int InputCutoffMinutes(const QString& ACaption, const QString& APrompt, bool AHasMin, int AMin, bool AHasMax,
                       int AMax, int AInitialValue)
{
    return RunInputBox(
        TfrmCutoff::CreateWithSettings(nullptr, ACaption, APrompt, AHasMin, AMin, AHasMax, AMax),
        AInitialValue);
}
