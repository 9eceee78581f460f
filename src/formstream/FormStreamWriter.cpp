// Writing the object tree as a form stream: each value with its own tag and stored bytes,
// so that a tree read from a stream gives that stream back. What the stream cannot
// hold (names longer than a short string, an empty name where a zero byte ends a list)
// is refused rather than written in a form the reader would take for something else.
#include "formstream/FormDocument.h"

#include <QtEndian>

#include <limits>

namespace {

// Appends to out while walking the tree depth first, in the reader's order and under the reader's
// limits. It stops at the first refusal and leaves out partly written.
class FormStreamWriter
{
public:
    explicit FormStreamWriter(const FormStreamLimits& limits) : m_limits(limits) {}

    bool writeObject(const FormObject& object);
    QByteArray out;
    FormStreamError error;

private:
    bool fail(const QString& message);
    bool enter();
    void leave() { --m_depth; }
    bool count();
    bool writeShortString(const QByteArray& text, const char* what, bool allowEmpty);
    bool writeProperties(const FormProperties& properties);
    bool writeValue(const FormValue& value);
    template <typename T> void put(T value)
    {
        char bytes[sizeof(T)];
        qToLittleEndian(value, bytes);
        out.append(bytes, sizeof(T));
    }
    bool putLength(qsizetype length, const char* what);

    FormStreamLimits m_limits;
    int m_depth = 0;
    qsizetype m_values = 0;   // counted as the reader counts them, so that it can read the stream
    QList<QByteArray> m_path; // names of the objects being written, for the messages
};

bool FormStreamWriter::fail(const QString& message)
{
    // Keeps the first message only and adds the path of the objects being written, with unnamed
    // ones shown as (unnamed). A failure inside an unnamed child of frmMain ends in "(object
    // frmMain.(unnamed))".
    if (error.message.isEmpty()) {
        QByteArrayList path;
        for (const QByteArray& name : m_path)
            path << (name.isEmpty() ? QByteArray("(unnamed)") : name);
        error.message =
            path.isEmpty()
                ? message
                : QStringLiteral("%1 (object %2)").arg(message, QString::fromLatin1(path.join('.')));
    }
    return false;
}

bool FormStreamWriter::enter()
{
    // Uses the same depth rule as the reader, so anything written can be read back under the same
    // limits.
    if (++m_depth <= m_limits.maxDepth) return true;
    return fail(QStringLiteral("objects and values nest deeper than %1 levels").arg(m_limits.maxDepth));
}

bool FormStreamWriter::count()
{
    if (++m_values <= m_limits.maxValues) return true;
    return fail(QStringLiteral("more than %1 objects, properties and values").arg(m_limits.maxValues));
}

bool FormStreamWriter::writeShortString(const QByteArray& text, const char* what, bool allowEmpty)
{
    // The length has to fit in the single length byte.
    if (text.size() > 255)
        return fail(
            QStringLiteral("%1 of %2 bytes is longer than 255").arg(QLatin1String(what)).arg(text.size()));
    // An empty property name or set element would write a zero length byte, which the reader takes
    // as the end of the list.
    if (text.isEmpty() && !allowEmpty) return fail(QStringLiteral("%1 is empty").arg(QLatin1String(what)));
    out.append(char(text.size()));
    out.append(text);
    return true;
}

bool FormStreamWriter::putLength(qsizetype length, const char* what)
{
    // The length field is 32 bits wide.
    if (length > qsizetype(std::numeric_limits<quint32>::max()))
        return fail(QStringLiteral("%1 is longer than 4 GB").arg(QLatin1String(what)));
    put(quint32(length));
    return true;
}

bool FormStreamWriter::writeObject(const FormObject& object)
{
    // Pushed before the limit checks, so any failure names this object.
    m_path.append(object.name());
    if (!enter() || !count()) return false;
    if (object.hasPrefix()) {
        // A prefix without flags is written as 0xF0, so a stream that had one gets it back.
        out.append(char(0xF0 | object.prefixFlags()));
        if (object.prefixFlags() & FormObject::ChildPosition) {
            const FormValue* position = object.childPosition();
            // The reader accepts only an integer tag here.
            if (!position || !position->isInteger())
                return fail(QStringLiteral("the child position is missing or not an integer"));
            if (!writeValue(*position)) return false;
        }
    } else if (object.className().size() >= 0xF0) {
        // Its length byte would be read as a prefix.
        return fail(
            QStringLiteral("a class name of %1 bytes needs a prefix byte").arg(object.className().size()));
    }
    // The order matches what readObject expects: class name, component name, properties, children,
    // then a zero byte.
    if (!writeShortString(object.className(), "the class name", false) ||
        !writeShortString(object.name(), "the component name", true) || !writeProperties(object.properties()))
        return false;
    for (int i = 0; i < object.childCount(); ++i)
        if (!writeObject(*object.child(i))) return false;
    // Ends this object's child list.
    out.append('\0');
    leave();
    m_path.removeLast();
    return true;
}

bool FormStreamWriter::writeProperties(const FormProperties& properties)
{
    for (const FormProperty& property : properties) {
        // The property is counted after its name, and its value again in writeValue, just as the
        // reader counts both.
        if (!writeShortString(property.name, "a property name", false) || !count()) return false;
        if (!writeValue(property.value))
            return fail(QStringLiteral("property %1").arg(QString::fromLatin1(property.name)));
    }
    out.append('\0');
    return true;
}

bool FormStreamWriter::writeValue(const FormValue& value)
{
    const FormValueType type = value.type();
    if (!count()) return false;
    // The tag byte comes first, then the payload.
    out.append(char(type));
    switch (type) {
    case FormValueType::Null:
    case FormValueType::False:
    case FormValueType::True:
    case FormValueType::Nil:
        return true;
    case FormValueType::Int8:
    case FormValueType::Int16:
    case FormValueType::Int32:
    case FormValueType::Int64:
    case FormValueType::Currency:
    case FormValueType::Extended:
    case FormValueType::Single:
    case FormValueType::Date:
    case FormValueType::Double:
        // Fixed-size values are written exactly as rawBytes() holds them.
        out.append(value.rawBytes());
        return true;
    case FormValueType::String:
        return writeShortString(value.rawBytes(), "a string", true);
    case FormValueType::Ident:
        return writeShortString(value.rawBytes(), "an identifier", true);
    case FormValueType::Binary:
    case FormValueType::LString:
    case FormValueType::Utf8String: {
        const QByteArray bytes = value.rawBytes();
        // Binary data, long strings and UTF-8 strings store their length in bytes.
        if (!putLength(bytes.size(), "a value")) return false;
        out.append(bytes);
        return true;
    }
    case FormValueType::WString: {
        const QByteArray bytes = value.rawBytes();
        // The length counts 2-byte units, so 6 bytes are written with a length of 3.
        if (!putLength(bytes.size() / 2, "a wide string")) return false;
        out.append(bytes);
        return true;
    }
    case FormValueType::Set:
        // Each element is counted after its name, as the reader does.
        for (const QByteArray& name : value.setNames())
            if (!writeShortString(name, "a set element", false) || !count()) return false;
        out.append('\0');
        return true;
    case FormValueType::List:
        if (!enter()) return false;
        for (const FormValue& item : value.listItems()) {
            // A null would end the list.
            if (item.type() == FormValueType::Null) return fail(QStringLiteral("a list holds a null value"));
            if (!writeValue(item)) return false;
        }
        out.append('\0');
        leave();
        return true;
    case FormValueType::Collection:
        if (!enter()) return false;
        for (const FormCollectionItem& item : value.collectionItems()) {
            // Each item counts once, as in readCollection.
            if (!count()) return false;
            if (item.order) {
                // The reader treats only an integer tag as an order value.
                if (!item.order->isInteger())
                    return fail(QStringLiteral("a collection item's order value is not an integer"));
                if (!writeValue(*item.order)) return false;
            }
            // The list tag starts the item's properties.
            out.append(char(FormValueType::List));
            if (!writeProperties(item.properties)) return false;
        }
        out.append('\0');
        leave();
        return true;
    }
    return fail(QStringLiteral("unknown value tag %1").arg(int(type)));
}

} // namespace

QByteArray FormDocument::write(FormStreamError* error, const FormStreamLimits& limits) const
{
    FormStreamWriter writer(limits);
    // The stream is the signature, then the root, then the trailing bytes kept from reading.
    writer.out.append(Signature, 4);
    if (!writer.writeObject(m_root)) {
        if (error) *error = writer.error;
        return QByteArray();
    }
    writer.out.append(m_trailing);
    // The size limit is checked on the finished stream. The error has offset -1, so its text
    // carries no offset.
    if (writer.out.size() > limits.maxBytes) {
        if (error)
            *error = FormStreamError{
                -1, QStringLiteral("the stream of %1 bytes is larger than the %2 bytes allowed")
                        .arg(writer.out.size())
                        .arg(limits.maxBytes)};
        return QByteArray();
    }
    if (error) *error = FormStreamError();
    return writer.out;
}

bool FormDocument::allows(const FormObject& object, QByteArrayView name, const FormPropertyCheck& check)
{
    // With no check, or for a property the object already has, the value is allowed.
    if (!check || object.properties().contains(name)) return true;
    const std::optional<bool> has = check(object.className(), name);
    // The check answers for class and property name: no answer or true allows, false refuses.
    return !has || *has;
}

bool FormDocument::setValue(FormObject& object, const QByteArray& name, const FormValue& value,
                            const FormPropertyCheck& check)
{
    // A refused property leaves the object unchanged.
    if (!allows(object, name, check)) return false;
    object.properties().set(name, value);
    return true;
}
