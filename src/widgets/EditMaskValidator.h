#pragma once
// The input mask of a line edit: a QValidator over EditMask (platform/EditMask.h).
#include "platform/EditMask.h"

#include <QValidator>

// A QValidator for a QLineEdit: Acceptable and Intermediate texts may be typed; literals
// are filled in and cases forced as the user types.
class EditMaskValidator : public QValidator
{
    Q_OBJECT
public:
    explicit EditMaskValidator(const EditMask& mask, QObject* parent = nullptr);
    const EditMask& editMask() const { return m_mask; }
    State validate(QString& input, int& pos) const override;

private:
    EditMask m_mask;
};
