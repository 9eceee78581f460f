#pragma once
// Global Medical Fee Settings: the fee per medical visit (GLOBALMEDVISITCOST of the one row
// of CFGGlobalFees). The row is put into edit when the window is made; a site without the
// row gets one, stored by OK. OK posts, Cancel and the close box discard the change.
//
// The fee shows whole currency units and cents with thousands separators, negatives in
// parentheses ("1,234.50", "(12.00)"): a stored fee keeps its cents through the window.
// The booking fee (BOOKINGFEE) sits on the window hidden, as in the other fee settings.
#include "app/EditorContext.h"
#include "desktop/utThemeSupport.h"
#include "widgets/DbControls.h"

#include <QString>

class QLabel;
class QPushButton;

// A money box: two decimals, thousands separators, negatives in parentheses.
class FeeSpinEdit : public DbSpinEdit
{
    Q_OBJECT
public:
    explicit FeeSpinEdit(QWidget* parent = nullptr);
    QString textFromValue(double value) const override;
    double valueFromText(const QString& text) const override;
    QValidator::State validate(QString& text, int& pos) const override;
};

class TfrmCFGGlobalMedicalFee : public TOrvThemeForm
{
    Q_OBJECT
public:
    explicit TfrmCFGGlobalMedicalFee(const EditorContext& modules, QWidget* owner = nullptr);
    ~TfrmCFGGlobalMedicalFee() override;

    QLabel* lblGlobalMedicalFee = nullptr;
    FeeSpinEdit* dbedtGlobalMedicalFee = nullptr;
    QLabel* lblBookingFee = nullptr;
    FeeSpinEdit* dbedtBookingFee = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

public slots:
    void btnOKClick();
    void btnCancelClick();

protected:
    void done(int result) override;

private:
    void leave();

    DataSet* m_fees = nullptr;
    bool m_left = false;
};
