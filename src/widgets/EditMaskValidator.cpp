/*
 * Checks line-edit text against the EditMask as typed, then falls back to the mask's filling
 * check, replacing the text with the mask's result and moving the cursor by the change in length.
 */
#include "widgets/EditMaskValidator.h"

EditMaskValidator::EditMaskValidator(const EditMask& mask, QObject* parent) : QValidator(parent), m_mask(mask)
{
}

QValidator::State EditMaskValidator::validate(QString& input, int& pos) const
{
    if (m_mask.isEmpty()) return Acceptable;
    EditMask::Result r = m_mask.check(input);
    if (r.state == EditMask::State::Invalid) {
        EditMask::Result filled = m_mask.checkFilling(input);
        if (filled.state != EditMask::State::Invalid) r = filled;
    }
    if (r.state == EditMask::State::Invalid) return Invalid;
    if (r.text != input) {
        // The cursor shifts by the length change, kept inside the new text: input "12", pos 2,
        // result "12-" gives pos 3.
        pos = qBound(0, pos + int(r.text.size() - input.size()), int(r.text.size()));
        input = r.text;
    }
    return r.state == EditMask::State::Acceptable ? Acceptable : Intermediate;
}
