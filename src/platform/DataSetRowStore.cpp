/*
 * Keeps a dataset's rows as compact encoded bytes. Each value is written as a one-byte tag
 * followed by its payload into m_scratch. place() then copies the finished row into large heap
 * blocks, and m_rows keeps a pointer to each row's first byte. Values with no byte form are kept
 * whole in m_aside and referenced by index. Reading decodes a row in field order, so one field is
 * reached by skipping the fields before it.
 */
#include "platform/DataSetRowStore.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <cstring>

namespace {

// Default block size; a row longer than this gets a block of its own size.
constexpr size_t kBlockBytes = 64 * 1024;

template <typename T> T readRaw(const char*& p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    p += sizeof v;
    return v;
}

// Reads the seven-bit groups written by putLength, least significant first, while the high bit is
// set. For example, bytes 0xAC 0x02 give 0x2C | (2 << 7) = 300.
qsizetype readLength(const char*& p)
{
    qsizetype n = 0;
    int shift = 0;
    for (;;) {
        const auto b = static_cast<unsigned char>(*p++);
        n |= qsizetype(b & 0x7f) << shift;
        if (!(b & 0x80)) return n;
        shift += 7;
    }
}

// ASCII bytes read the same as Latin-1, so such text can use the Latin1 tag and decode without
// UTF-8 parsing.
bool isAscii(const char* text, qsizetype n)
{
    for (qsizetype i = 0; i < n; ++i)
        if (static_cast<unsigned char>(text[i]) >= 0x80) return false;
    return true;
}

} // namespace

void DataSetRowStore::reset(int fieldCount)
{
    m_fieldCount = fieldCount;
    m_scratch.clear();
    m_blocks.clear();
    m_rows.clear();
    m_aside.clear();
}

// Writes at least one byte, so a zero length still takes exactly one byte (0x00). For example, 300
// is written as 0xAC 0x02.
void DataSetRowStore::putLength(qsizetype n)
{
    auto u = quint64(n);
    do {
        unsigned char b = u & 0x7f;
        u >>= 7;
        if (u) b |= 0x80;
        m_scratch.push_back(char(b));
    } while (u);
}

// Chooses the smallest form that holds v: 100 takes one payload byte and 1000 takes four. Every
// form decodes back to qlonglong.
void DataSetRowStore::addInt64(qint64 v)
{
    if (v >= -128 && v <= 127) {
        putTag(Tag::Int8);
        m_scratch.push_back(char(qint8(v)));
    } else if (v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max()) {
        putTag(Tag::Int32Of64);
        const qint32 s = qint32(v);
        putRaw(&s, sizeof s);
    } else {
        putTag(Tag::Int64);
        putRaw(&v, sizeof v);
    }
}

void DataSetRowStore::addDouble(double v)
{
    putTag(Tag::Double);
    putRaw(&v, sizeof v);
}

void DataSetRowStore::addUtf8(const char* text, qsizetype bytes)
{
    putTag(isAscii(text, bytes) ? Tag::Latin1 : Tag::Utf8);
    putLength(bytes);
    putRaw(text, size_t(bytes));
}

void DataSetRowStore::addBytes(const char* data, qsizetype bytes)
{
    putTag(Tag::Bytes);
    putLength(bytes);
    putRaw(data, size_t(bytes));
}

// A null QString keeps its type through NullString, while an invalid variant becomes plain Null.
// Other null values, null byte arrays, invalid dates and times, and date-times that are neither
// local nor UTC all fall through to the Aside path below.
void DataSetRowStore::addValue(const QVariant& v)
{
    const int type = v.metaType().id();
    if (!v.isValid()) return addNull();
    if (v.isNull()) {
        if (type == QMetaType::QString) return addNullString();
    } else {
        switch (type) {
        case QMetaType::Bool:
            return addBool(v.toBool());
        case QMetaType::LongLong:
            return addInt64(*static_cast<const qlonglong*>(v.constData()));
        case QMetaType::Int: {
            // Kept apart from Int32Of64 so that decoding returns an int, not a qlonglong.
            putTag(Tag::Int32);
            const qint32 i = *static_cast<const int*>(v.constData());
            return putRaw(&i, sizeof i);
        }
        case QMetaType::Double:
            return addDouble(*static_cast<const double*>(v.constData()));
        case QMetaType::QString: {
            const QString& s = *static_cast<const QString*>(v.constData());
            bool latin1 = true;
            for (const QChar c : s)
                if (c.unicode() > 0xff) {
                    latin1 = false;
                    break;
                }
            // Every character fits in one byte, so s.size() is also the byte count of the Latin-1
            // form.
            if (latin1) {
                putTag(Tag::Latin1);
                putLength(s.size());
                const QByteArray l = s.toLatin1();
                return putRaw(l.constData(), size_t(l.size()));
            }
            const QByteArray u = s.toUtf8();
            putTag(Tag::Utf8);
            putLength(u.size());
            return putRaw(u.constData(), size_t(u.size()));
        }
        case QMetaType::QByteArray: {
            const QByteArray& b = *static_cast<const QByteArray*>(v.constData());
            if (b.isNull()) break;
            return addBytes(b.constData(), b.size());
        }
        case QMetaType::QDate: {
            const QDate d = v.toDate();
            if (!d.isValid()) break;
            putTag(Tag::Date);
            // Stored as a Julian day number, which decode turns back into a QDate.
            const qint64 jd = d.toJulianDay();
            return putRaw(&jd, sizeof jd);
        }
        case QMetaType::QTime: {
            const QTime t = v.toTime();
            if (!t.isValid()) break;
            putTag(Tag::Time);
            const qint32 ms = t.msecsSinceStartOfDay();
            return putRaw(&ms, sizeof ms);
        }
        case QMetaType::QDateTime: {
            const QDateTime dt = v.toDateTime();
            if (!dt.isValid() || (dt.timeSpec() != Qt::LocalTime && dt.timeSpec() != Qt::UTC)) break;
            putTag(dt.timeSpec() == Qt::UTC ? Tag::DateTimeUtc : Tag::DateTimeLocal);
            const qint64 jd = dt.date().toJulianDay();
            const qint32 ms = dt.time().msecsSinceStartOfDay();
            putRaw(&jd, sizeof jd);
            return putRaw(&ms, sizeof ms);
        }
        default:
            break;
        }
    }
    // Only the 32-bit index goes into the row; the variant itself is kept in m_aside until
    // reset().
    putTag(Tag::Aside);
    const auto index = quint32(m_aside.size());
    m_aside.push_back(v);
    putRaw(&index, sizeof index);
}

// A row never straddles two blocks. When the last block lacks room, a new block is started and the
// old block's spare bytes stay unused. Row pointers stay valid because each block's bytes are on
// the heap and are never moved.
const char* DataSetRowStore::place()
{
    const size_t n = m_scratch.size();
    if (m_blocks.empty() || m_blocks.back().capacity - m_blocks.back().size < n) {
        Block b;
        b.capacity = qMax(kBlockBytes, n);
        b.data.reset(new char[b.capacity]);
        m_blocks.push_back(std::move(b));
    }
    Block& b = m_blocks.back();
    char* at = b.data.get() + b.size;
    if (n) std::memcpy(at, m_scratch.data(), n);
    b.size += n;
    return at;
}

int DataSetRowStore::endRow()
{
    m_rows.push_back(place());
    return int(m_rows.size()) - 1;
}

int DataSetRowStore::appendRow(const QVariant* values)
{
    beginRow();
    for (int i = 0; i < m_fieldCount; ++i)
        addValue(values[i]);
    return endRow();
}

// Space is reclaimed only when the row lies in the last block. The comparison uses <= so that a
// zero-byte row at the block's end also qualifies. Aside entries are not removed.
void DataSetRowStore::dropLast()
{
    if (m_rows.empty()) return;
    const char* row = m_rows.back();
    m_rows.pop_back();
    Block& b = m_blocks.back();
    if (row >= b.data.get() && row <= b.data.get() + b.size) b.size = size_t(row - b.data.get());
}

// Writes the new encoding as fresh bytes and repoints the row. The old bytes stay in their block
// until reset().
void DataSetRowStore::rewrite(int row, const QVariant* values)
{
    beginRow();
    for (int i = 0; i < m_fieldCount; ++i)
        addValue(values[i]);
    m_rows[size_t(row)] = place();
}

// Payload widths must match what the add methods write: Aside is a 4-byte index, and a date-time
// is an 8-byte Julian day plus 4 bytes of milliseconds.
const char* DataSetRowStore::skip(const char* p)
{
    switch (Tag(*p++)) {
    case Tag::Null:
    case Tag::NullString:
    case Tag::False:
    case Tag::True:
        return p;
    case Tag::Int8:
        return p + 1;
    case Tag::Int32Of64:
    case Tag::Int32:
    case Tag::Time:
    case Tag::Aside:
        return p + 4;
    case Tag::Int64:
    case Tag::Double:
    case Tag::Date:
        return p + 8;
    case Tag::DateTimeLocal:
    case Tag::DateTimeUtc:
        return p + 12;
    case Tag::Latin1:
    case Tag::Utf8:
    case Tag::Bytes: {
        const qsizetype n = readLength(p);
        return p + n;
    }
    }
    return p;
}

QVariant DataSetRowStore::decode(const char*& p) const
{
    switch (Tag(*p++)) {
    case Tag::Null:
        return {};
    case Tag::NullString:
        return QVariant(QMetaType::fromType<QString>());
    case Tag::False:
        return QVariant(false);
    case Tag::True:
        return QVariant(true);
    case Tag::Int8:
        return QVariant(qlonglong(qint8(*p++)));
    case Tag::Int32Of64:
        return QVariant(qlonglong(readRaw<qint32>(p)));
    case Tag::Int64:
        return QVariant(qlonglong(readRaw<qint64>(p)));
    case Tag::Int32:
        return QVariant(int(readRaw<qint32>(p)));
    case Tag::Double:
        return QVariant(readRaw<double>(p));
    case Tag::Latin1: {
        const qsizetype n = readLength(p);
        const char* s = p;
        p += n;
        return QVariant(QString::fromLatin1(s, n));
    }
    case Tag::Utf8: {
        const qsizetype n = readLength(p);
        const char* s = p;
        p += n;
        return QVariant(QString::fromUtf8(s, n));
    }
    case Tag::Bytes: {
        const qsizetype n = readLength(p);
        const char* s = p;
        p += n;
        return QVariant(QByteArray(s, n));
    }
    case Tag::Date:
        return QVariant(QDate::fromJulianDay(readRaw<qint64>(p)));
    case Tag::Time:
        return QVariant(QTime::fromMSecsSinceStartOfDay(readRaw<qint32>(p)));
    case Tag::DateTimeLocal:
    case Tag::DateTimeUtc: {
        // p has already moved past the tag, so p[-1] is the tag byte.
        const bool utc = Tag(p[-1]) == Tag::DateTimeUtc;
        const QDate d = QDate::fromJulianDay(readRaw<qint64>(p));
        const QTime t = QTime::fromMSecsSinceStartOfDay(readRaw<qint32>(p));
        return QVariant(QDateTime(d, t, utc ? Qt::UTC : Qt::LocalTime));
    }
    case Tag::Aside:
        return m_aside[readRaw<quint32>(p)];
    }
    return {};
}

// Out-of-range row or field numbers return an invalid QVariant. Finding a field takes time in
// proportion to its position, because each earlier field is skipped one by one.
QVariant DataSetRowStore::value(int row, int field) const
{
    if (row < 0 || row >= size() || field < 0 || field >= m_fieldCount) return {};
    const char* p = m_rows[size_t(row)];
    for (int i = 0; i < field; ++i)
        p = skip(p);
    return decode(p);
}

// Decodes every field in one pass, unlike repeated value() calls. Unlike value(), it does not
// check that row is in range.
void DataSetRowStore::read(int row, QVector<QVariant>& out) const
{
    out.resize(m_fieldCount);
    const char* p = m_rows[size_t(row)];
    for (int i = 0; i < m_fieldCount; ++i)
        out[i] = decode(p);
}

// Counts each block's full capacity, not just its used bytes. Memory held inside the aside
// variants is not counted.
size_t DataSetRowStore::bytesUsed() const
{
    size_t n = m_rows.size() * sizeof(const char*) + m_aside.size() * sizeof(QVariant);
    for (const Block& b : m_blocks)
        n += b.capacity;
    return n;
}
