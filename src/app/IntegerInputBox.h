#pragma once
// Unit IntegerInputBox: a small dialog asking for one whole number, with optional lower
// and upper bounds.
//
//   int days = InputInteger("Set Reclassification Interval", "# of days for reclassification",
//                           true, 1, false, 0, current);
//
// The spin edit accepts any typed number; the bounds are enforced when the dialog is
// closed: while range checking is on, every attempt to close it (OK, Cancel or the close
// box) with a value outside the bounds shows "Value must be greater than <min>" or
// "Value must be less than <max>" and keeps the dialog open. A value equal to a bound is
// accepted. The arrows of the spin edit never step past a bound.
#include "desktop/utThemeSupport.h"

#include <QSpinBox>

class QLabel;
class QPushButton;

// The spin edit of the dialog: typing is free, stepping stays within the bounds.
class TIntegerSpinEdit : public QSpinBox
{
    Q_OBJECT
public:
    explicit TIntegerSpinEdit(QWidget* parent = nullptr);

    void SetStepBounds(bool hasMin, int min, bool hasMax, int max);
    void stepBy(int steps) override;

protected:
    StepEnabled stepEnabled() const override;

private:
    bool m_hasMin = false;
    bool m_hasMax = false;
    int m_min = 0;
    int m_max = 0;
};

class TfrmIntegerInputBox : public TOrvThemeForm
{
    Q_OBJECT
public:
    explicit TfrmIntegerInputBox(QWidget* AOwner = nullptr);
    // Caption and prompt; range checking is on when either bound applies, and each bound
    // that applies is set (an unbound side stays at the edit's extreme).
    static TfrmIntegerInputBox* CreateWithSettings(QWidget* AOwner, const QString& ACaption,
                                                   const QString& APrompt, bool AHasMin, int AMin,
                                                   bool AHasMax, int AMax);

    static QString DefaultCaption(); // "Input Integer"

    // Controls (objectName = member name).
    QLabel* lblMsg = nullptr;
    TIntegerSpinEdit* spnInteger = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    bool CheckRange() const { return m_checkRange; }
    int Min() const { return m_min; }
    int Max() const { return m_max; }
    bool HasMin() const { return m_hasMin; }
    bool HasMax() const { return m_hasMax; }
    int Value() const;
    void SetValue(int value);

    // Places the label, the spin edit and the buttons for the prompt's wrapped height and
    // grows the window when the buttons would fall outside it. Run on show.
    void ArrangeControls();

    // Empty when the current value may leave the dialog, else the error text.
    QString RangeError() const;

    // Every way of closing ends here: refused (with the error box) while the value is
    // out of range.
    void done(int r) override;

protected:
    void showEvent(QShowEvent* event) override;

    // The spin edit's range: the edit's extremes, so any number can be typed.
    static constexpr int EditMinimum = -2147483647;
    static constexpr int EditMaximum = 2147483647;

    bool m_checkRange = false;
    bool m_hasMin = false;
    bool m_hasMax = false;
    int m_min = EditMinimum;
    int m_max = EditMaximum;

    void ApplySettings(const QString& ACaption, const QString& APrompt, bool AHasMin, int AMin, bool AHasMax,
                       int AMax);
};

// The cut-off variant: a number typed above the maximum is turned into the maximum at
// once, so only the minimum can stop the dialog from closing.
class TfrmCutoff : public TfrmIntegerInputBox
{
    Q_OBJECT
public:
    explicit TfrmCutoff(QWidget* AOwner = nullptr);
    static TfrmCutoff* CreateWithSettings(QWidget* AOwner, const QString& ACaption, const QString& APrompt,
                                          bool AHasMin, int AMin, bool AHasMax, int AMax);

private:
    void ClampTypedValue();
};

// Shows the dialog modally and frees it. Returns the entered number after OK, else the
// initial value.
int InputInteger(const QString& ACaption, const QString& APrompt, bool AHasMin, int AMin, bool AHasMax,
                 int AMax, int AInitialValue);
// The same with the cut-off variant.
int InputCutoffMinutes(const QString& ACaption, const QString& APrompt, bool AHasMin, int AMin, bool AHasMax,
                       int AMax, int AInitialValue);
