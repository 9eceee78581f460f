#pragma once
// Reading the program's own statement texts: where the parameters, macros, the first
// table and the ORDER BY clause are. Literals, quoted names and comments are skipped.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace DsSqlText {

struct Placeholder
{
    qsizetype pos = 0; // of the ':' or '&'
    qsizetype length = 0;
    QString name;
};

// ":Name" placeholders in order (":" inside literals, "::" and "a:b" times skipped).
QList<Placeholder> parameters(const QString& sql);
// Distinct parameter names in order of first use (case-insensitive).
QStringList parameterNames(const QString& sql);
// "&Name" macros in order.
QList<Placeholder> macros(const QString& sql);
// The statement with each placeholder replaced by "?"; names receives the parameter
// name of each "?" in order.
QString positional(const QString& sql, QStringList& names);
// The first table named after a top-level FROM (as written, without brackets, with
// any database/owner qualifiers); empty when there is none.
QString firstTable(const QString& sql);
// Position of the top-level "ORDER BY" (the last one), or -1.
qsizetype orderByPos(const QString& sql);
QString orderBy(const QString& sql);
QString withOrderBy(const QString& sql, const QString& order);
// What begins at position i of a statement and where it ends (one past its last
// character): a string literal '...', a quoted name "..." or [...], a comment (-- to the end
// of the line, or /* ... */), or else one character of code. A doubled closing quote inside a
// literal or quoted name stands for itself; inside [...] only when doubledBracket is set. A
// piece left open runs to the end of the statement.
enum class SqlPiece
{
    Code,
    Literal,
    QuotedName,
    Comment
};
struct SqlSpan
{
    SqlPiece kind = SqlPiece::Code;
    qsizetype end = 0;
};
SqlSpan spanAt(const QString& sql, qsizetype i, bool doubledBracket = true);
// Whether a name is a plain identifier (letters, digits, _ # @ $), optionally
// qualified with dots: safe to place into a statement.
bool isIdentifier(const QString& name);

} // namespace DsSqlText
