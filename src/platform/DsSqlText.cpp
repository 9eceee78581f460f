/*
 * Reads statement texts one character at a time. classify uses spanAt to build a map of the same
 * length that marks each position as code, literal or comment, or quoted name. The other functions
 * consult that map, so markers and keywords inside literals, comments and quoted names are
 * ignored. Parenthesis depth, counted only in code, limits FROM and ORDER BY to the top level.
 */
#include "platform/DsSqlText.h"

#include <QSet>

namespace DsSqlText {
namespace {

// 0 = code, 1 = literal or comment, 2 = quoted name
QByteArray classify(const QString& sql)
{
    // Every span ends at least one past i, so the loop always advances. "a 'b' c" gives 0 0 1 1 1
    // 0 0.
    const qsizetype n = sql.size();
    QByteArray kind(n, 0);
    qsizetype i = 0;
    while (i < n) {
        const SqlSpan span = spanAt(sql, i);
        if (span.kind != SqlPiece::Code) {
            const char k = span.kind == SqlPiece::QuotedName ? 2 : 1;
            for (qsizetype p = i; p < span.end; ++p)
                kind[p] = k;
        }
        i = span.end;
    }
    return kind;
}

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('#') || c == QLatin1Char('$') ||
           c == QLatin1Char('@');
}

// The marker must be followed by a letter or an underscore and must not follow a name character or
// another marker. So "10:30" and "x::int" are skipped, and "::" is stepped over whole. The name
// ends at the first character that is not a letter, digit or underscore, or that is not code. ":Id
// = 1" gives {0, 3, "Id"}.
QList<Placeholder> placeholders(const QString& sql, QChar marker)
{
    QList<Placeholder> out;
    const QByteArray kind = classify(sql);
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (kind[i] != 0 || sql.at(i) != marker) continue;
        if (i + 1 >= n || !(sql.at(i + 1).isLetter() || sql.at(i + 1) == QLatin1Char('_'))) {
            if (i + 1 < n && sql.at(i + 1) == marker) ++i; // "::"
            continue;
        }
        if (i > 0 && (isNameChar(sql.at(i - 1)) || sql.at(i - 1) == marker)) continue;
        qsizetype j = i + 1;
        while (j < n && kind[j] == 0 && (sql.at(j).isLetterOrNumber() || sql.at(j) == QLatin1Char('_')))
            ++j;
        out.append({i, j - i, sql.mid(i + 1, j - i - 1)});
        i = j - 1;
    }
    return out;
}

// word must be given in upper case, since each text character is upper-cased before comparing.
// Both ends must border a non-name character, so FROMX or XFROM do not match, and every character
// must be code.
bool keywordAt(const QString& sql, const QByteArray& kind, qsizetype i, QLatin1String word)
{
    if (i + word.size() > sql.size()) return false;
    if (i > 0 && isNameChar(sql.at(i - 1))) return false;
    for (qsizetype k = 0; k < word.size(); ++k)
        if (kind[i + k] != 0 || sql.at(i + k).toUpper() != QLatin1Char(word[k])) return false;
    const qsizetype e = i + word.size();
    return e >= sql.size() || !isNameChar(sql.at(e));
}

} // namespace

// i must be below sql.size(). A piece left open scans to n, and qMin caps its end at n. A line
// comment stops before its newline, leaving the newline as code. "'it''s' x" is one literal ending
// after the second quote of "s'".
SqlSpan spanAt(const QString& sql, qsizetype i, bool doubledBracket)
{
    const qsizetype n = sql.size();
    const QChar c = sql.at(i);
    const QChar next = i + 1 < n ? sql.at(i + 1) : QChar();
    if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('[')) {
        const QChar close = c == QLatin1Char('[') ? QChar(QLatin1Char(']')) : c;
        const bool doubledCloses = close != QLatin1Char(']') || doubledBracket;
        qsizetype j = i + 1;
        while (j < n) {
            if (sql.at(j) == close) {
                if (doubledCloses && j + 1 < n && sql.at(j + 1) == close) {
                    j += 2;
                    continue;
                }
                break;
            }
            ++j;
        }
        return {c == QLatin1Char('\'') ? SqlPiece::Literal : SqlPiece::QuotedName, qMin(j + 1, n)};
    }
    if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
        const qsizetype j = sql.indexOf(QLatin1Char('\n'), i);
        return {SqlPiece::Comment, j < 0 ? n : j};
    }
    if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
        const qsizetype j = sql.indexOf(QLatin1String("*/"), i + 2);
        return {SqlPiece::Comment, j < 0 ? n : j + 2};
    }
    return {SqlPiece::Code, i + 1};
}

QList<Placeholder> parameters(const QString& sql)
{
    return placeholders(sql, QLatin1Char(':'));
}
QList<Placeholder> macros(const QString& sql)
{
    return placeholders(sql, QLatin1Char('&'));
}

// Names are compared upper-cased, and the first spelling is kept.
QStringList parameterNames(const QString& sql)
{
    QStringList out;
    QSet<QString> seen;
    for (const auto& p : parameters(sql)) {
        const QString key = p.name.toUpper();
        if (seen.contains(key)) continue;
        seen.insert(key);
        out << p.name;
    }
    return out;
}

// A repeated name gives one entry per "?": "a = :X or b = :x" becomes "a = ? or b = ?" with names
// [X, x].
QString positional(const QString& sql, QStringList& names)
{
    names.clear();
    QString out;
    out.reserve(sql.size());
    qsizetype last = 0;
    for (const auto& p : parameters(sql)) {
        out += QStringView(sql).mid(last, p.pos - last);
        out += QLatin1Char('?');
        names << p.name;
        last = p.pos + p.length;
    }
    out += QStringView(sql).mid(last);
    return out;
}

// Only the first top-level FROM counts. The name is joined from bracketed, double-quoted and plain
// pieces with their dots, up to the first other character: "FROM [dbo].[My T] t" gives "dbo.My T".
QString firstTable(const QString& sql)
{
    const QByteArray kind = classify(sql);
    int depth = 0;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (kind[i] == 0) {
            if (sql.at(i) == QLatin1Char('('))
                ++depth;
            else if (sql.at(i) == QLatin1Char(')'))
                --depth;
        }
        if (depth != 0 || !keywordAt(sql, kind, i, QLatin1String("FROM"))) continue;
        qsizetype j = i + 4;
        while (j < n && sql.at(j).isSpace())
            ++j;
        QString name;
        while (j < n) {
            const QChar c = sql.at(j);
            if (c == QLatin1Char('[')) {
                qsizetype e = j + 1;
                while (e < n && kind[e] == 2 && sql.at(e) != QLatin1Char(']'))
                    ++e;
                // doubled "]]" inside the brackets
                while (e + 1 < n && sql.at(e + 1) == QLatin1Char(']') && kind[e + 1] == 2) {
                    e += 2;
                    while (e < n && sql.at(e) != QLatin1Char(']'))
                        ++e;
                }
                name += sql.mid(j + 1, e - j - 1).replace(QLatin1String("]]"), QLatin1String("]"));
                j = e + 1;
            } else if (c == QLatin1Char('"')) {
                qsizetype e = sql.indexOf(QLatin1Char('"'), j + 1);
                if (e < 0) e = n;
                name += sql.mid(j + 1, e - j - 1);
                j = e + 1;
            } else if (c == QLatin1Char('.') || isNameChar(c)) {
                name += c;
                ++j;
            } else {
                break;
            }
        }
        return name;
    }
    return {};
}

// Scanning does not stop at a match, so the last top-level ORDER BY wins. The result is the
// position of its "O".
qsizetype orderByPos(const QString& sql)
{
    const QByteArray kind = classify(sql);
    int depth = 0;
    qsizetype found = -1;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        if (kind[i] == 0) {
            if (sql.at(i) == QLatin1Char('('))
                ++depth;
            else if (sql.at(i) == QLatin1Char(')'))
                --depth;
        }
        if (depth != 0 || !keywordAt(sql, kind, i, QLatin1String("ORDER"))) continue;
        qsizetype j = i + 5;
        while (j < sql.size() && sql.at(j).isSpace())
            ++j;
        if (keywordAt(sql, kind, j, QLatin1String("BY"))) found = i;
    }
    return found;
}

QString orderBy(const QString& sql)
{
    const qsizetype p = orderByPos(sql);
    if (p < 0) return {};
    qsizetype j = p + 5;
    while (j < sql.size() && sql.at(j).isSpace())
        ++j;
    // j is at "BY"; skipping two characters leaves the sort list, e.g. "a, b".
    return sql.mid(j + 2).trimmed();
}

// Cuts off any top-level ORDER BY and everything after it, plus trailing whitespace. It then adds
// the new clause on its own line, or none when order is blank.
QString withOrderBy(const QString& sql, const QString& order)
{
    const qsizetype p = orderByPos(sql);
    QString base = p < 0 ? sql : sql.left(p);
    while (!base.isEmpty() && base.back().isSpace())
        base.chop(1);
    if (order.trimmed().isEmpty()) return base;
    return base + QStringLiteral("\nORDER BY ") + order.trimmed();
}

bool isIdentifier(const QString& name)
{
    if (name.isEmpty()) return false;
    // "CFG..X" passes, while ".X", "X." and "a b" fail, and so do brackets and quotes.
    for (const QString& part : name.split(QLatin1Char('.'))) {
        // "CFG..X": an empty owner part is allowed between two names
        if (part.isEmpty()) continue;
        for (QChar c : part)
            if (!isNameChar(c)) return false;
    }
    return !name.startsWith(QLatin1Char('.')) && !name.endsWith(QLatin1Char('.'));
}

} // namespace DsSqlText
