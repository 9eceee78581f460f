#pragma once
// The rows of a dataset, kept compactly. Each row's values are encoded one after another
// in large blocks of bytes: a tag byte per value, then its payload (whole numbers in 1, 4
// or 8 bytes, doubles in 8, text in Latin-1 when every character fits and UTF-8 otherwise,
// dates and times as numbers). Nulls, truth values and empty texts are a tag alone. A
// value without such a form (an unusual type) is kept aside as a QVariant and the row
// holds its number. So a fully read list costs little more than the bytes of its values,
// instead of a QVariant (and a string block) per value.
//
// Rows are numbered in the order they were added; the numbers never change. A row is
// rewritten as a whole: its new encoding is appended and the old bytes stay unused (edits
// are rare next to reads). Reading decodes values into QVariants again, equal to the ones
// stored and of the same type.
#include <QString>
#include <QVariant>
#include <QVector>
#include <deque>
#include <memory>
#include <string>
#include <vector>

class DataSetRowStore
{
public:
    DataSetRowStore() = default;
    DataSetRowStore(const DataSetRowStore&) = delete;
    DataSetRowStore& operator=(const DataSetRowStore&) = delete;

    // Forgets every row; the values of each row from now on number fieldCount.
    void reset(int fieldCount);
    int fieldCount() const { return m_fieldCount; }
    int size() const { return int(m_rows.size()); }

    // Building the next row value by value (exactly fieldCount() of them), then endRow().
    void beginRow() { m_scratch.clear(); }
    void addNull() { m_scratch.push_back(char(Tag::Null)); }
    void addNullString() { m_scratch.push_back(char(Tag::NullString)); }
    void addBool(bool v) { m_scratch.push_back(char(v ? Tag::True : Tag::False)); }
    void addInt64(qint64 v);
    void addDouble(double v);
    // Text given as UTF-8 (as the embedded server hands it over).
    void addUtf8(const char* text, qsizetype bytes);
    void addBytes(const char* data, qsizetype bytes);
    void addValue(const QVariant& v);
    int endRow(); // the new row's number

    // A row of the given values (one per field).
    int appendRow(const QVariant* values);
    // Takes back the row added last (nothing may have been added since).
    void dropLast();
    // Replaces the values of a row (one per field).
    void rewrite(int row, const QVariant* values);

    QVariant value(int row, int field) const;
    // All values of a row into out (resized to fieldCount()).
    void read(int row, QVector<QVariant>& out) const;

    // Bytes held: blocks, row index and values kept aside (for the memory measurement).
    size_t bytesUsed() const;

private:
    enum class Tag : unsigned char
    {
        Null,
        NullString,
        False,
        True,
        Int8,
        Int32Of64,
        Int64,
        Int32,
        Double,
        Latin1,
        Utf8,
        Bytes,
        Date,
        Time,
        DateTimeLocal,
        DateTimeUtc,
        Aside
    };
    void putTag(Tag t) { m_scratch.push_back(char(t)); }
    void putRaw(const void* p, size_t n) { m_scratch.append(static_cast<const char*>(p), n); }
    void putLength(qsizetype n);
    const char* place(); // copies the scratch row into a block
    static const char* skip(const char* p);
    QVariant decode(const char*& p) const;

    struct Block
    {
        std::unique_ptr<char[]> data;
        size_t size = 0;
        size_t capacity = 0;
    };
    int m_fieldCount = 0;
    std::string m_scratch;
    std::vector<Block> m_blocks;
    std::deque<const char*> m_rows;
    std::vector<QVariant> m_aside;
};
