// The form in the textual form-resource notation, for reading a stored form:
//
//   object frmClassificationInterview: TfrmClassificationInterview
//     Caption = 'Classification Interview'
//     Font.Style = [fsBold]
//     Items.Strings = (
//       'Yes'
//       'No')
//     object lblTitle: TLabel
//       Left = 8
//     end
//   end
//
// Inherited and inline objects start with "inherited" and "inline" instead of "object";
// an explicit child position follows the class name in brackets. Text is quoted, quotes
// doubled, control characters and lone surrogates as #code; binary data is hexadecimal
// in braces; collections are "<", items "item" ... "end", ">". Floats are written with
// the digits that give the value back, 32-bit floats, currency and dates with the
// suffixes s, c and d.
#include "formstream/FormDocument.h"

#include "platform/CodePage.h"

#include <QLocale>

namespace {

// Builds the notation in out one line at a time. Values are returned as strings, so one property
// line can carry a value that spans several lines.
class FormTextWriter
{
public:
    QString out;

    void writeObject(const FormObject& object, int indent);

private:
    void line(int indent, const QString& text);
    void writeProperties(const FormProperties& properties, int indent);
    // The value after "name = " or as a list item; may span lines, ends without a break.
    QString value(const FormValue& value, int indent);
};

// Names are stored as 8-bit bytes and shown as Windows-1252 text.
QString name(const QByteArray& bytes)
{
    return CodePage::fromWindows1252(bytes);
}

// Runs of printable characters share one pair of quotes, and everything else becomes #code between
// the runs. For example, a'b followed by a newline becomes 'a''b'#10.
QString quoted(const QString& text)
{
    if (text.isEmpty()) return QStringLiteral("''");
    QString out;
    bool inQuotes = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A high surrogate followed by a low one is written as a pair. A lone surrogate, codes
        // below 32, 127 and 0x80 to 0x9F are written as numbers.
        const bool pair = c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        const bool plain = pair || (!c.isSurrogate() && c.unicode() >= 32 && c.unicode() != 127 &&
                                    !(c.unicode() >= 0x80 && c.unicode() < 0xA0));
        if (plain) {
            if (!inQuotes) out += QLatin1Char('\'');
            inQuotes = true;
            out += c;
            if (pair) out += text.at(++i);
            if (c == QLatin1Char('\'')) out += c;
        } else {
            if (inQuotes) out += QLatin1Char('\'');
            inQuotes = false;
            out += QLatin1Char('#') + QString::number(c.unicode());
        }
    }
    if (inQuotes) out += QLatin1Char('\'');
    return out;
}

QString number(double value)
{
    // Uses the shortest digits that read back as the same double. A whole number gets ".0" so it
    // is not read as an integer: 3 becomes 3.0, while 0.5, 1e+20, nan and inf are left as they
    // are.
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) &&
        !text.contains(QLatin1Char('n')))
        text += QStringLiteral(".0");
    return text;
}

void FormTextWriter::line(int indent, const QString& text)
{
    out += QString(indent, QLatin1Char(' '));
    out += text;
    out += QLatin1Char('\n');
}

void FormTextWriter::writeObject(const FormObject& object, int indent)
{
    // An object with both the Inherited and Inline flags is written as inherited.
    QString head = object.isInherited() ? QStringLiteral("inherited ")
                   : object.isInline()  ? QStringLiteral("inline ")
                                        : QStringLiteral("object ");
    // An unnamed object is written with its class name only.
    if (!object.name().isEmpty()) head += name(object.name()) + QStringLiteral(": ");
    head += name(object.className());
    if (const FormValue* position = object.childPosition())
        head += QStringLiteral(" [%1]").arg(position->toInteger());
    line(indent, head);
    // Properties come before children, both two spaces deeper than the object line.
    writeProperties(object.properties(), indent + 2);
    for (int i = 0; i < object.childCount(); ++i)
        writeObject(*object.child(i), indent + 2);
    line(indent, QStringLiteral("end"));
}

void FormTextWriter::writeProperties(const FormProperties& properties, int indent)
{
    for (const FormProperty& p : properties)
        line(indent, name(p.name) + QStringLiteral(" = ") + value(p.value, indent));
}

QString FormTextWriter::value(const FormValue& v, int indent)
{
    // Continuation lines of lists, binary data and collection items sit two spaces deeper than the
    // property line.
    const QString inner(indent + 2, QLatin1Char(' '));
    switch (v.type()) {
    case FormValueType::Null:
        return QStringLiteral("Null");
    case FormValueType::Nil:
        return QStringLiteral("nil");
    case FormValueType::False:
        return QStringLiteral("False");
    case FormValueType::True:
        return QStringLiteral("True");
    case FormValueType::Int8:
    case FormValueType::Int16:
    case FormValueType::Int32:
    case FormValueType::Int64:
        return QString::number(v.toInteger());
    case FormValueType::Extended:
    case FormValueType::Double:
        // Extended and double values print alike; other floats, currency and dates get a suffix to
        // tell them apart.
        return number(v.toDouble());
    case FormValueType::Single:
        return number(v.toDouble()) + QLatin1Char('s');
    case FormValueType::Currency:
        return number(v.toDouble()) + QLatin1Char('c');
    case FormValueType::Date:
        return number(v.toDouble()) + QLatin1Char('d');
    case FormValueType::Ident:
        // Identifiers are written bare, without quotes.
        return v.toString();
    case FormValueType::String:
    case FormValueType::LString:
    case FormValueType::WString:
    case FormValueType::Utf8String:
        return quoted(v.toString());
    case FormValueType::Set:
        // Set names are joined as [a, b]; an empty set prints [].
        return QLatin1Char('[') + v.setNameStrings().join(QStringLiteral(", ")) + QLatin1Char(']');
    case FormValueType::Binary: {
        const QByteArray hex = v.rawBytes().toHex().toUpper();
        QString text = QStringLiteral("{");
        // Each line holds 64 hex digits, that is 32 bytes. 100 bytes give lines of 64, 64, 64 and
        // 8 digits; empty data prints {}.
        for (qsizetype i = 0; i < hex.size(); i += 64)
            text += QLatin1Char('\n') + inner + QString::fromLatin1(hex.mid(i, 64));
        return text + QLatin1Char('}');
    }
    case FormValueType::List: {
        QString text = QStringLiteral("(");
        for (const FormValue& item : v.listItems())
            text += QLatin1Char('\n') + inner + value(item, indent + 2);
        return text + QLatin1Char(')');
    }
    case FormValueType::Collection: {
        QString text = QStringLiteral("<");
        for (const FormCollectionItem& item : v.collectionItems()) {
            text += QLatin1Char('\n') + inner + QStringLiteral("item");
            if (item.order) text += QStringLiteral(" [%1]").arg(item.order->toInteger());
            text += QLatin1Char('\n');
            // A separate writer puts the item's properties at indent + 4, two spaces deeper than
            // "item". Its lines already end in a break, so "end" follows directly at the item's
            // indent.
            FormTextWriter nested;
            nested.writeProperties(item.properties, indent + 4);
            text += nested.out + inner + QStringLiteral("end");
        }
        return text + QLatin1Char('>');
    }
    }
    // A type outside the cases above gives empty value text.
    return QString();
}

} // namespace

QString FormDocument::toText() const
{
    FormTextWriter writer;
    writer.writeObject(m_root, 0);
    return writer.out;
}

QString FormDocument::streamToText(const QByteArray& stream, FormStreamError* error,
                                   const FormStreamLimits& limits)
{
    const std::optional<FormDocument> document = read(stream, error, limits);
    // Returns empty text on failure; error then holds the reader's error.
    return document ? document->toText() : QString();
}
