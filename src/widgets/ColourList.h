#pragma once
// The colour list of the colour pickers and grid colour boxes, and how a colour is kept
// in a text column of 10 characters (the log-code colour, the work-release cloth colour,
// the ID-card colour).
//
// Stored text
//   a listed colour   its list name: "clRed", "clSkyBlue", ... (the names of
//                     standardColours(), none longer than 10 characters)
//   any other colour  "$00" followed by the blue, green and red parts as two hex digits
//                     each: red 255/green 128/blue 0 is "$000080FF" (9 characters)
//   no colour         "clNone"; an empty column also reads as no colour
// This is the text the other modules of the product family read from the same columns.
// Reading is lenient, so rows typed by hand or by older programs still show: names are
// matched without regard to letter case and with or without the "cl" prefix ("RED",
// "Red", "clred"), "#RRGGBB" and plain decimal numbers (the same blue-green-red order
// as the "$" form) are understood, and so are the common colour names Qt knows
// ("orange").
#include <QColor>
#include <QComboBox>
#include <QList>
#include <QString>

namespace ColourList {

struct Entry
{
    QString name; // stored text, "clRed"
    QColor colour;
    QString title; // shown in the picker, "Red"
};

// The listed colours in picker order.
const QList<Entry>& standardColours();

constexpr int MaxStoredLength = 10;
inline const QString NoneText = QStringLiteral("clNone");

// The stored text of a colour (an invalid colour stores "clNone").
QString colourToText(const QColor& colour);
// The colour of a stored text; an invalid QColor for no colour. ok (when given) tells
// whether the text was understood (empty text and "clNone" are understood).
QColor textToColour(const QString& text, bool* ok = nullptr);
// The name shown for a stored text: the list title ("Red"), else the text itself.
QString displayName(const QString& text);
// A small swatch picture for a colour (a crossed box for no colour).
QIcon swatch(const QColor& colour, const QSize& size = QSize(16, 12));

} // namespace ColourList

// A drop-down of the listed colours with their swatches, plus "(None)" and custom
// colours; its value is the stored text described above.
class ColourComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit ColourComboBox(QWidget* parent = nullptr);

    // The stored text of the chosen colour ("" when nothing is chosen).
    QString colourText() const;
    // Chooses the colour of a stored text; a colour not in the list is added as a custom
    // entry so that it round-trips unchanged.
    void setColourText(const QString& text);
    QColor colour() const;

signals:
    void colourTextChanged(const QString& text);

private:
    int ensureEntry(const QString& storedText);
};
