// Reading a form stream into the object tree. Every length and count is compared with
// the bytes that remain before anything is allocated for it, so a damaged or hostile
// blob costs no more memory than its own size and ends in an error with its offset.
#include "formstream/FormDocument.h"

#include <QtEndian>

#include <cstring>

// Reads one stream front to back with a single cursor. Each read method consumes its own record
// and returns false at the first problem, leaving the message in error and the tree partly filled.
class FormStreamReader
{
public:
    // Only a pointer to the stream's bytes is kept, so stream must stay alive and unchanged while
    // the reader works.
    FormStreamReader(const QByteArray& stream, const FormStreamLimits& limits)
        : m_data(reinterpret_cast<const uchar*>(stream.constData())), m_size(stream.size()), m_limits(limits)
    {
    }

    bool readDocument(FormDocument* document);
    FormStreamError error;

private:
    bool fail(qsizetype offset, const QString& message);
    bool need(qsizetype bytes, const char* what);
    bool enter(qsizetype offset);
    void leave() { --m_depth; }
    bool count(qsizetype offset);
    bool readByte(quint8* byte, const char* what);
    bool readShortString(QByteArray* text, const char* what);
    bool readLength(qsizetype* length, qsizetype unitBytes, const char* what);
    bool readObject(FormObject* object);
    bool readProperties(FormProperties* properties);
    bool readValue(FormValue* value);
    bool readIntegerValue(FormValue* value, const char* what);
    bool readCollection(FormValue* value);

    const uchar* m_data;
    qsizetype m_size;
    // Offset of the next unread byte. Every read checks need() first, so it never passes m_size.
    qsizetype m_pos = 0;
    FormStreamLimits m_limits;
    // Number of objects, lists and collections now open, compared with maxDepth.
    int m_depth = 0;
    // Running total of objects, properties, values and set elements over the whole stream,
    // compared with maxValues.
    qsizetype m_values = 0;
};

namespace {

bool isIntegerTag(quint8 tag)
{
    return tag == quint8(FormValueType::Int8) || tag == quint8(FormValueType::Int16) ||
           tag == quint8(FormValueType::Int32) || tag == quint8(FormValueType::Int64);
}

} // namespace

bool FormStreamReader::fail(qsizetype offset, const QString& message)
{
    // Keeps the first failure only, so a later call cannot replace the message and offset of the
    // check that stopped the read.
    if (error.offset < 0 && error.message.isEmpty()) {
        error.offset = offset;
        error.message = message;
    }
    return false;
}

bool FormStreamReader::need(qsizetype bytes, const char* what)
{
    // Written as a subtraction so a huge request cannot overflow m_pos + bytes. Asking for 4 bytes
    // with 3 left fails at the current offset and reports both numbers.
    if (bytes <= m_size - m_pos) return true;
    return fail(m_pos, QStringLiteral("the stream ends inside %1 (%2 bytes needed, %3 left)")
                           .arg(QLatin1String(what))
                           .arg(bytes)
                           .arg(m_size - m_pos));
}

bool FormStreamReader::enter(qsizetype offset)
{
    // The depth is raised even when this check fails; reading stops there, so the missing leave()
    // does not matter.
    if (++m_depth <= m_limits.maxDepth) return true;
    return fail(offset,
                QStringLiteral("objects and values nest deeper than %1 levels").arg(m_limits.maxDepth));
}

bool FormStreamReader::count(qsizetype offset)
{
    if (++m_values <= m_limits.maxValues) return true;
    return fail(offset,
                QStringLiteral("more than %1 objects, properties and values").arg(m_limits.maxValues));
}

bool FormStreamReader::readByte(quint8* byte, const char* what)
{
    if (!need(1, what)) return false;
    *byte = m_data[m_pos++];
    return true;
}

bool FormStreamReader::readShortString(QByteArray* text, const char* what)
{
    quint8 length = 0;
    // The length byte allows 0 to 255 bytes. A string longer than the bytes left fails before
    // anything is allocated.
    if (!readByte(&length, what) || !need(length, what)) return false;
    *text = QByteArray(reinterpret_cast<const char*>(m_data + m_pos), length);
    m_pos += length;
    return true;
}

// A 32-bit count of units of unitBytes each that must lie within the stream.
bool FormStreamReader::readLength(qsizetype* length, qsizetype unitBytes, const char* what)
{
    const qsizetype at = m_pos;
    if (!need(4, what)) return false;
    // The count is unsigned and little-endian, so it can never be negative.
    const quint32 units = qFromLittleEndian<quint32>(m_data + m_pos);
    m_pos += 4;
    // The product is taken in 64 bits, so even 0xFFFFFFFF two-byte units cannot overflow. It is
    // compared with the bytes left after the count, and the error points at the count itself.
    // Three 2-byte units with 5 bytes left fail.
    if (qint64(units) * unitBytes > qint64(m_size - m_pos))
        return fail(at, QStringLiteral("%1 of %2 bytes is longer than the %3 bytes left in the stream")
                            .arg(QLatin1String(what))
                            .arg(qint64(units) * unitBytes)
                            .arg(m_size - m_pos));
    *length = qsizetype(units) * unitBytes;
    return true;
}

bool FormStreamReader::readDocument(FormDocument* document)
{
    // An oversized stream is refused at offset 0 before any parsing.
    if (m_size > m_limits.maxBytes)
        return fail(0, QStringLiteral("the stream of %1 bytes is larger than the %2 bytes allowed")
                           .arg(m_size)
                           .arg(m_limits.maxBytes));
    if (m_size < 4 || memcmp(m_data, FormDocument::Signature, 4) != 0)
        return fail(0, QStringLiteral("not a form stream: it does not start with the signature TPF0"));
    m_pos = 4;
    if (!readObject(&document->root())) return false;
    // Bytes after the root's closing zero byte are kept as they stand, so writing the document
    // gives them back.
    document->setTrailingBytes(QByteArray(reinterpret_cast<const char*>(m_data + m_pos), m_size - m_pos));
    return true;
}

bool FormStreamReader::readObject(FormObject* object)
{
    const qsizetype start = m_pos;
    // Objects count against both the depth and the value limit. The depth is released only after
    // the children's closing zero byte.
    if (!enter(start) || !count(start)) return false;
    if (!need(1, "an object record")) return false;
    // A first byte of 0xF0 or more is a prefix: its upper four bits mark it and its low four bits
    // are the flags. A prefix without flags still sets m_hasPrefix. This is why an unprefixed
    // class name cannot have a length byte of 0xF0 or more.
    if (m_data[m_pos] >= 0xF0) {
        object->m_hasPrefix = true;
        object->m_prefixFlags = m_data[m_pos++] & 0x0F;
        if (object->m_prefixFlags & FormObject::ChildPosition) {
            FormValue position;
            // The position must start with an integer tag; any other tag fails here.
            if (!readIntegerValue(&position, "a child position")) return false;
            object->m_childPosition = std::move(position);
        }
    }
    const qsizetype classAt = m_pos;
    if (!readShortString(&object->m_className, "a class name")) return false;
    // An empty class name is refused, because its zero length byte is the byte that ends a child
    // list.
    if (object->m_className.isEmpty())
        return fail(classAt, QStringLiteral("an object record without class name"));
    if (!readShortString(&object->m_name, "a component name")) return false;
    if (!readProperties(&object->m_properties)) return false;
    // Children follow the properties until a zero byte; any other byte starts a nested object,
    // which is read recursively.
    for (;;) {
        if (!need(1, "the children of an object")) return false;
        if (m_data[m_pos] == 0) {
            ++m_pos;
            break;
        }
        FormObject child;
        if (!readObject(&child)) return false;
        // The local object is moved into a new heap node. Each move re-points its children's
        // parent pointers, so the finished subtree points at the node that sits in the tree.
        object->appendChild(std::move(child));
    }
    leave();
    return true;
}

bool FormStreamReader::readProperties(FormProperties* properties)
{
    for (;;) {
        const qsizetype at = m_pos;
        QByteArray name;
        if (!readShortString(&name, "a property list")) return false;
        // A zero length byte ends the list. The property is counted at the offset of its name, and
        // its value is counted again in readValue.
        if (name.isEmpty()) return true;
        if (!count(at)) return false;
        FormValue value;
        if (!readValue(&value)) return false;
        properties->append(name, value);
    }
}

bool FormStreamReader::readIntegerValue(FormValue* value, const char* what)
{
    const qsizetype at = m_pos;
    if (!need(1, what)) return false;
    // Peeks at the tag without consuming it, so readValue reads the tag and the value as usual.
    if (!isIntegerTag(m_data[m_pos]))
        return fail(at, QStringLiteral("%1 holds a value of tag %2 instead of an integer")
                            .arg(QLatin1String(what))
                            .arg(m_data[m_pos]));
    return readValue(value);
}

bool FormStreamReader::readValue(FormValue* value)
{
    const qsizetype at = m_pos;
    quint8 tag = 0;
    // Every value counts once, including list items and collection order values.
    if (!count(at) || !readByte(&tag, "a value")) return false;
    // A tag at or past FormValueTypeCount fails at the tag's own offset.
    if (tag >= FormValueTypeCount) return fail(at, QStringLiteral("unknown value tag %1").arg(tag));
    const auto type = FormValueType(tag);
    FormValue v(type);
    // Stores the next bytes unchanged in m_bytes, for the types that are kept as raw bytes.
    auto take = [&](qsizetype bytes, const char* what) {
        if (!need(bytes, what)) return false;
        v.m_bytes = QByteArray(reinterpret_cast<const char*>(m_data + m_pos), bytes);
        m_pos += bytes;
        return true;
    };
    qsizetype length = 0;
    switch (type) {
    case FormValueType::Null:
    case FormValueType::False:
    case FormValueType::True:
    case FormValueType::Nil:
        break;
    case FormValueType::Int8:
        if (!need(1, "an 8-bit integer")) return false;
        // The byte is sign-extended, so 0xFF reads as -1.
        v.m_integer = qint8(m_data[m_pos]);
        m_pos += 1;
        break;
    case FormValueType::Int16:
        if (!need(2, "a 16-bit integer")) return false;
        v.m_integer = qFromLittleEndian<qint16>(m_data + m_pos);
        m_pos += 2;
        break;
    case FormValueType::Int32:
        if (!need(4, "a 32-bit integer")) return false;
        v.m_integer = qFromLittleEndian<qint32>(m_data + m_pos);
        m_pos += 4;
        break;
    case FormValueType::Int64:
    // Currency uses the same 8-byte little-endian integer storage as Int64.
    case FormValueType::Currency:
        if (!need(8, type == FormValueType::Int64 ? "a 64-bit integer" : "a currency value")) return false;
        v.m_integer = qFromLittleEndian<qint64>(m_data + m_pos);
        m_pos += 8;
        break;
    // Floats and dates are kept as their stored 10, 4 or 8 bytes, without conversion.
    case FormValueType::Extended:
        if (!take(10, "an extended float")) return false;
        break;
    case FormValueType::Single:
        if (!take(4, "a 32-bit float")) return false;
        break;
    case FormValueType::Date:
    case FormValueType::Double:
        if (!take(8, type == FormValueType::Date ? "a date" : "a 64-bit float")) return false;
        break;
    case FormValueType::String:
    case FormValueType::Ident:
        if (!readShortString(&v.m_bytes, type == FormValueType::String ? "a string" : "an identifier"))
            return false;
        break;
    case FormValueType::Binary:
        // Binary data, long strings and UTF-8 strings count bytes, so a length of 5 takes 5 bytes.
        if (!readLength(&length, 1, "binary data") || !take(length, "binary data")) return false;
        break;
    case FormValueType::LString:
        if (!readLength(&length, 1, "a long string") || !take(length, "a long string")) return false;
        break;
    case FormValueType::Utf8String:
        if (!readLength(&length, 1, "a UTF-8 string") || !take(length, "a UTF-8 string")) return false;
        break;
    case FormValueType::WString:
        // Wide strings count 2-byte units, so a length of 3 takes 6 bytes, which are still kept
        // raw.
        if (!readLength(&length, 2, "a wide string") || !take(length, "a wide string")) return false;
        break;
    case FormValueType::Set:
        // Element names run until an empty one. Each element counts against maxValues, at the
        // offset just after its name.
        for (;;) {
            QByteArray name;
            if (!readShortString(&name, "a set")) return false;
            if (name.isEmpty()) break;
            if (!count(m_pos)) return false;
            v.m_set.append(name);
        }
        break;
    case FormValueType::List:
        // A list adds a depth level. Items run until a zero byte, so a list cannot hold an item
        // whose tag byte is zero.
        if (!enter(at)) return false;
        for (;;) {
            if (!need(1, "a list")) return false;
            if (m_data[m_pos] == 0) {
                ++m_pos;
                break;
            }
            FormValue item;
            if (!readValue(&item)) return false;
            v.m_list.push_back(std::move(item));
        }
        leave();
        break;
    case FormValueType::Collection:
        if (!readCollection(&v)) return false;
        break;
    }
    *value = std::move(v);
    return true;
}

// Items until a zero byte; each an optional integer order value, the list tag, then its
// properties until a zero byte.
bool FormStreamReader::readCollection(FormValue* value)
{
    // m_pos - 1 is the offset of the collection's own tag, which readValue has already consumed.
    if (!enter(m_pos - 1)) return false;
    for (;;) {
        const qsizetype at = m_pos;
        if (!need(1, "a collection")) return false;
        quint8 tag = m_data[m_pos];
        if (tag == 0) {
            ++m_pos;
            break;
        }
        // Each item counts once, before its order value and properties are counted.
        if (!count(at)) return false;
        FormCollectionItem item;
        // An integer tag starts an order value, and the list tag must follow it.
        if (isIntegerTag(tag)) {
            FormValue order;
            if (!readValue(&order)) return false;
            item.order = std::move(order);
            if (!need(1, "a collection item")) return false;
            tag = m_data[m_pos];
        }
        // Without an order value, the item must start directly with the list tag, which is skipped
        // next.
        if (tag != quint8(FormValueType::List))
            return fail(m_pos,
                        QStringLiteral("a collection item starts with tag %1 instead of a list").arg(tag));
        ++m_pos;
        if (!readProperties(&item.properties)) return false;
        value->m_items.push_back(std::move(item));
    }
    leave();
    return true;
}

// Returns nothing on failure and resets error on success, so a reused error never keeps an old
// message.
std::optional<FormDocument> FormDocument::read(const QByteArray& stream, FormStreamError* error,
                                               const FormStreamLimits& limits)
{
    FormStreamReader reader(stream, limits);
    FormDocument document;
    if (!reader.readDocument(&document)) {
        if (error) *error = reader.error;
        return std::nullopt;
    }
    if (error) *error = FormStreamError();
    return document;
}

QString FormStreamError::text() const
{
    // Errors without an offset show only the message, such as the writer's size error, which uses
    // -1. Others read like "offset 12: unknown value tag 99".
    if (offset < 0) return message;
    return QStringLiteral("offset %1: %2").arg(offset).arg(message);
}
