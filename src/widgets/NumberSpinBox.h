#pragma once
// A spin box of whole numbers shown with thousands separators and negatives in
// parentheses ("2,500", "(15)"), as the numeric boxes of the settings windows show them.
// Typed text may use the separators, a leading "-" or the parentheses.
#include <QSpinBox>

class NumberSpinBox : public QSpinBox
{
    Q_OBJECT
public:
    explicit NumberSpinBox(QWidget* parent = nullptr);

    static QString format(int value);

protected:
    QString textFromValue(int value) const override;
    int valueFromText(const QString& text) const override;
    QValidator::State validate(QString& text, int& pos) const override;
};
