/*
 * Converts between colours and the short text kept in colour columns, and supplies the picker
 * drop-down that works on that text. standardColours() is the one table every conversion consults.
 * colourToText() maps a colour to its table name or to the "$00BBGGRR" hex form. textToColour()
 * reads names, hex, "#" and decimal forms back, and displayName() turns stored text into a picker
 * label. ColourComboBox fills itself from the same table and keeps the stored text as each item's
 * data. It adds a custom item for any text not yet listed, so a value read from a row shows and
 * goes back unchanged.
 */
#include "widgets/ColourList.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>

namespace ColourList {

// Built on the first call and shared by every later call; the conversions and the combo all read
// this one list in this order.
const QList<Entry>& standardColours()
{
    static const QList<Entry> list = {
        {QStringLiteral("clBlack"), QColor(0, 0, 0), QStringLiteral("Black")},
        {QStringLiteral("clMaroon"), QColor(128, 0, 0), QStringLiteral("Maroon")},
        {QStringLiteral("clGreen"), QColor(0, 128, 0), QStringLiteral("Green")},
        {QStringLiteral("clOlive"), QColor(128, 128, 0), QStringLiteral("Olive")},
        {QStringLiteral("clNavy"), QColor(0, 0, 128), QStringLiteral("Navy")},
        {QStringLiteral("clPurple"), QColor(128, 0, 128), QStringLiteral("Purple")},
        {QStringLiteral("clTeal"), QColor(0, 128, 128), QStringLiteral("Teal")},
        {QStringLiteral("clGray"), QColor(128, 128, 128), QStringLiteral("Gray")},
        {QStringLiteral("clSilver"), QColor(192, 192, 192), QStringLiteral("Silver")},
        {QStringLiteral("clRed"), QColor(255, 0, 0), QStringLiteral("Red")},
        {QStringLiteral("clLime"), QColor(0, 255, 0), QStringLiteral("Lime")},
        {QStringLiteral("clYellow"), QColor(255, 255, 0), QStringLiteral("Yellow")},
        {QStringLiteral("clBlue"), QColor(0, 0, 255), QStringLiteral("Blue")},
        {QStringLiteral("clFuchsia"), QColor(255, 0, 255), QStringLiteral("Fuchsia")},
        {QStringLiteral("clAqua"), QColor(0, 255, 255), QStringLiteral("Aqua")},
        {QStringLiteral("clWhite"), QColor(255, 255, 255), QStringLiteral("White")},
        {QStringLiteral("clSkyBlue"), QColor(166, 202, 240), QStringLiteral("Sky Blue")},
        {QStringLiteral("clCream"), QColor(255, 251, 240), QStringLiteral("Cream")},
        {QStringLiteral("clMedGray"), QColor(160, 160, 164), QStringLiteral("Medium Gray")},
    };
    return list;
}

static QString hexText(const QColor& c)
{
    // Writes the parts blue first, then green, then red, each as two hex digits after "$00": red
    // 255, green 128, blue 0 gives "$000080FF". toUpper() only changes the hex letters, since the
    // prefix has none.
    return QStringLiteral("$00%1%2%3")
        .arg(c.blue(), 2, 16, QLatin1Char('0'))
        .arg(c.green(), 2, 16, QLatin1Char('0'))
        .arg(c.red(), 2, 16, QLatin1Char('0'))
        .toUpper();
}

QString colourToText(const QColor& colour)
{
    // An invalid colour is the no-colour value and stores as NoneText.
    if (!colour.isValid()) return NoneText;
    // Compares by rgb(), which ignores alpha, so a semi-transparent red still stores as its list
    // name.
    const QRgb rgb = colour.rgb();
    for (const Entry& e : standardColours())
        if (e.colour.rgb() == rgb) return e.name;
    // Anything not in the table falls back to the hex form, which is 9 characters long and fits
    // within MaxStoredLength.
    return hexText(colour);
}

// Reads a number in blue-green-red order, with the low byte as red: 0x0080FF gives red 255, green
// 128, blue 0. Anything outside 0..0xFFFFFF clears ok and gives an invalid colour.
static QColor fromBgr(qint64 v, bool* ok)
{
    if (v < 0 || v > 0xFFFFFF) {
        if (ok) *ok = false;
        return {};
    }
    if (ok) *ok = true;
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

QColor textToColour(const QString& raw, bool* ok)
{
    const QString text = raw.trimmed();
    // ok starts true so that the empty and none cases and every successful branch report
    // understood text; only fromBgr() and the final fall-through clear it.
    if (ok) *ok = true;
    // Empty text, NoneText and the bare word "None" all read as no colour, returned as an invalid
    // QColor.
    if (text.isEmpty() || text.compare(NoneText, Qt::CaseInsensitive) == 0 ||
        text.compare(QLatin1String("None"), Qt::CaseInsensitive) == 0)
        return {};
    // Each entry matches by its stored name ("clRed"), by that name without its first two
    // characters ("Red", "SkyBlue") or by its title ("Sky Blue"), all ignoring case.
    for (const Entry& e : standardColours()) {
        if (text.compare(e.name, Qt::CaseInsensitive) == 0 ||
            text.compare(e.name.mid(2), Qt::CaseInsensitive) == 0 ||
            text.compare(e.title, Qt::CaseInsensitive) == 0)
            return e.colour;
    }
    bool parsed = false;
    // With a "$" prefix the digits are hex in blue-green-red order; digits that do not parse drop
    // straight to the failure at the end, and no other form is tried.
    if (text.startsWith(u'$')) {
        const qint64 v = text.mid(1).toLongLong(&parsed, 16);
        if (parsed) return fromBgr(v, ok);
    } else if (text.startsWith(u'#')) {
        // The "#" form goes to Qt's own parser, so it is read in red-green-blue order, unlike the
        // "$" and decimal forms.
        const QColor c = QColor::fromString(text);
        if (c.isValid()) return c;
    } else {
        // Plain decimal text uses the same blue-green-red order as the "$" form: 255 is red and
        // 16711680 is blue.
        const qint64 v = text.toLongLong(&parsed, 10);
        if (parsed) return fromBgr(v, ok);
        QString name = text;
        // An unlisted name may still carry the "cl" prefix, which is removed before Qt's
        // named-colour lookup, so "clOrange" is read as "orange".
        if (name.startsWith(QLatin1String("cl"), Qt::CaseInsensitive)) name = name.mid(2);
        const QColor c = QColor::fromString(name.toLower());
        if (c.isValid()) return c;
    }
    if (ok) *ok = false;
    return {};
}

// Only an exact stored name, ignoring case, maps to its title. Any other text, such as a hex
// value, is shown trimmed; blank text gives an empty string.
QString displayName(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return {};
    // NoneText shows as "(None)", the same label as the combo's first item.
    if (t.compare(NoneText, Qt::CaseInsensitive) == 0) return QStringLiteral("(None)");
    for (const Entry& e : standardColours())
        if (t.compare(e.name, Qt::CaseInsensitive) == 0) return e.title;
    return t;
}

QIcon swatch(const QColor& colour, const QSize& size)
{
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    // The rectangle is one pixel short of the size on each side, so the black outline drawn last
    // falls inside the pixmap. No colour gives a white box crossed by both diagonals.
    const QRect r(0, 0, size.width() - 1, size.height() - 1);
    if (colour.isValid()) {
        p.fillRect(r, colour);
    } else {
        p.fillRect(r, Qt::white);
        p.drawLine(r.topLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomLeft());
    }
    p.setPen(Qt::black);
    p.drawRect(r);
    return QIcon(pm);
}

} // namespace ColourList

ColourComboBox::ColourComboBox(QWidget* parent) : QComboBox(parent)
{
    // The first item is "(None)" with NoneText as its data, and after it comes one item per table
    // entry with its stored name as data; colourText() returns that data.
    addItem(ColourList::swatch(QColor()), QStringLiteral("(None)"), ColourList::NoneText);
    for (const ColourList::Entry& e : ColourList::standardColours())
        addItem(ColourList::swatch(e.colour), e.title, e.name);
    // Starts with nothing chosen, which colourText() reports as an empty string, not NoneText.
    setCurrentIndex(-1);
    // Every index change, whether made by the user or by setColourText(), emits the stored text;
    // clearing to -1 emits an empty string.
    connect(this, &QComboBox::currentIndexChanged, this,
            [this](int) { emit colourTextChanged(colourText()); });
}

QString ColourComboBox::colourText() const
{
    return currentIndex() < 0 ? QString() : currentData().toString();
}

QColor ColourComboBox::colour() const
{
    return ColourList::textToColour(colourText());
}

// Looks for an item whose data equals the text, ignoring case, so a repeated call reuses that item
// and adds no duplicate. Otherwise it appends a custom item that keeps the text exactly as given.
// The item takes its swatch from textToColour() (a crossed box when the text is unreadable) and
// its label from displayName(); for example, "$000080FF" is labelled "$000080FF".
int ColourComboBox::ensureEntry(const QString& storedText)
{
    for (int i = 0; i < count(); ++i)
        if (itemData(i).toString().compare(storedText, Qt::CaseInsensitive) == 0) return i;
    const QColor c = ColourList::textToColour(storedText);
    addItem(ColourList::swatch(c), ColourList::displayName(storedText), storedText);
    return count() - 1;
}

void ColourComboBox::setColourText(const QString& text)
{
    const QString t = text.trimmed();
    // Blank text clears the selection instead of choosing "(None)", so an empty column reads back
    // as empty, while "clNone" selects the "(None)" item.
    setCurrentIndex(t.isEmpty() ? -1 : ensureEntry(t));
}
