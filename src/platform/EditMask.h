#pragma once
// Input masks: a small picture language that says what a text field may hold, with a
// parser and a matcher (line edits take it through widgets/EditMaskValidator.h).
//
// The language
// ------------
//   #        one digit 0-9
//   ?        one letter (either case)
//   &        one letter, turned into upper case
//   @        any one character
//   !        any one character, turned into upper case
//   *n X     exactly n repetitions of X (n written in decimal, X one item)
//   *X       any number of repetitions of X, none included
//   {A,B,..} a group: one of the comma-separated alternatives
//   [A,B,..] an optional group: one of the alternatives, or nothing
//   ;c       the character c taken literally (to write one of # ? & @ ! * { } [ ] , ;)
//   other    a literal character; a letter matches either case and is stored as written
// Commas at the outermost level separate alternatives of the whole mask. An item is one
// character class, one literal, one group or one repetition; blanks are literals.
//
// Examples
//   "*5{#}[-*4#]"                              ZIP code: 12345 or 12345-6789
//   "*3{#}-*4{#},{(*3{#}),*3{#}-}*3{#}-*4{#}"  phone: 555-1234, (555)555-1234 or
//                                              555-555-1234
//   "&&-*#"                                    two upper-case letters, a dash, digits
//
// Matching gives Acceptable (the text is a whole value the mask allows), Intermediate (the
// text can still be completed: it is the beginning of an allowed value) or Invalid.
// While typing, literal characters the mask expects are filled in automatically when the
// next typed character could only follow them ("5551" in the phone mask becomes "555-1");
// forced-case classes change the text to upper case. An empty mask allows any text.
//
// Bounds: a mask has at most 1000 characters, nests groups and repetitions at most 32
// deep, and written out (each "*n X" as n copies of X) has at most 20000 items; a larger
// one is refused with EEditMaskError. Checking a text reads it once, in time proportional
// to its length times the written-out size of the mask.
#include "platform/KvExceptions.h"

#include <QString>
#include <memory>
#include <vector>

// Raised for a mask that does not follow the language above, and by data-aware controls
// asked to store a value their mask does not allow.
class EEditMaskError : public EKvException
{
public:
    using EKvException::EKvException;
    QString className() const override { return QStringLiteral("EEditMaskError"); }
};

class EditMask
{
public:
    enum class State
    {
        Invalid,
        Intermediate,
        Acceptable
    };

    struct Result
    {
        State state = State::Invalid;
        QString text; // the input with forced cases applied (and literals filled in)
    };

    EditMask() = default;
    // Parses the mask; raises EEditMaskError naming the position of a syntax error.
    explicit EditMask(const QString& mask);
    ~EditMask();
    EditMask(const EditMask& other);
    EditMask& operator=(const EditMask& other);
    EditMask(EditMask&&) noexcept;
    EditMask& operator=(EditMask&&) noexcept;

    // Parses without raising; on failure returns false and describes the error.
    static bool isValidMask(const QString& mask, QString* error = nullptr);

    const QString& mask() const { return m_mask; }
    bool isEmpty() const { return !m_program; }

    // Checks the text as it stands (cases forced, nothing inserted).
    Result check(const QString& text) const { return run(text, false); }
    // Checks the text allowing the mask's literal characters to be filled in where the
    // next character of the text could only follow them.
    Result checkFilling(const QString& text) const { return run(text, true); }
    // True when the whole text is a value the mask allows (an empty mask allows anything).
    bool accepts(const QString& text) const { return check(text).state == State::Acceptable; }

    struct Node;
    struct Program;

private:
    Result run(const QString& text, bool fill) const;

    QString m_mask;
    std::shared_ptr<const Program> m_program; // immutable once built, so copies share it
};
