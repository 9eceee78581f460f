/*
 * Helpers for filters, locates, lookups and master links. splitNames turns a semicolon list into
 * trimmed names. sameValue treats null as equal only to null and compares mixed types with
 * QVariant::compare. matches adds text, case-insensitive and prefix matching. compareValues gives
 * a three-way order and falls back to text when either side is a string.
 */
#pragma once
// Small comparisons shared by the dataset's source files (not part of its interface).
#include "platform/Field.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace DataSetInternal {

inline QStringList splitNames(const QString& names)
{
    QStringList out;
    // Empty pieces are dropped twice: SkipEmptyParts removes the gap in "a;;b", and the trim check
    // removes a blank piece such as "a; ;b".
    for (const QString& n : names.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString t = n.trimmed();
        if (!t.isEmpty()) out << t;
    }
    return out;
}

inline bool sameValue(const QVariant& a, const QVariant& b)
{
    if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
    if (a.metaType() == b.metaType()) return a == b;
    return QVariant::compare(a, b) == QPartialOrdering::Equivalent;
}

// A value of a field compared with a searched value (locate, lookup, filters).
inline bool matches(const Field* f, const QVariant& have, const QVariant& wanted, bool caseInsensitive,
                    bool partial)
{
    if (wanted.isNull() || have.isNull()) return wanted.isNull() && have.isNull();
    const bool text = f->dataType() == FieldType::String || f->dataType() == FieldType::Memo;
    if (text || caseInsensitive || partial) {
        const QString h = have.toString();
        const QString w = wanted.toString();
        const Qt::CaseSensitivity cs = caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
        return partial ? h.startsWith(w, cs) : h.compare(w, cs) == 0;
    }
    return sameValue(have, f->coerce(wanted));
}

inline int compareValues(const QVariant& a, const QVariant& b, bool caseInsensitive)
{
    if (a.metaType().id() == QMetaType::QString || b.metaType().id() == QMetaType::QString)
        return a.toString().compare(b.toString(), caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
    const QPartialOrdering o = QVariant::compare(a, b);
    if (o == QPartialOrdering::Less) return -1;
    if (o == QPartialOrdering::Greater) return 1;
    // Unordered values count as 0, so Less and Greater filters reject them while LessOrEqual and
    // GreaterOrEqual accept them.
    return 0;
}

} // namespace DataSetInternal
