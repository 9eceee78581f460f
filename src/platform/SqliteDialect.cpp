#include "SqliteDialect.h"

#include "DsSqlText.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// Literals, quoted identifiers and comments are taken out of the statement and replaced
// by markers made of private-use characters, so the rewriting rules below only ever see
// SQL code; afterwards the markers are put back.
constexpr QChar kOpen = QChar(0xE000);
constexpr QChar kClose = QChar(0xE001);

struct Masked
{
    QString code;
    QStringList pieces;
};

Masked mask(const QString& sql)
{
    Masked m;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    auto keep = [&](qsizetype from, qsizetype to) {
        m.code += kOpen + QString::number(m.pieces.size()) + kClose;
        m.pieces << sql.mid(from, to - from);
    };
    while (i < n) {
        // SQLite ends a bracketed name at its first "]": no doubled "]]" there.
        const DsSqlText::SqlSpan span = DsSqlText::spanAt(sql, i, false);
        if (span.kind == DsSqlText::SqlPiece::Code) {
            // The marker characters themselves, should a statement hold them, are
            // taken out like a literal, so every marker in the code is one of ours.
            if (sql.at(i) == kOpen || sql.at(i) == kClose) {
                keep(i, i + 1);
                ++i;
                continue;
            }
            m.code += sql.at(i);
            ++i;
            continue;
        }
        // N'text': the national-character prefix means nothing to SQLite.
        if (span.kind == DsSqlText::SqlPiece::Literal && m.code.size() > 0 &&
            (m.code.endsWith(QLatin1Char('N')) || m.code.endsWith(QLatin1Char('n'))) &&
            (m.code.size() == 1 || !(m.code.at(m.code.size() - 2).isLetterOrNumber() ||
                                     m.code.at(m.code.size() - 2) == QLatin1Char('_'))))
            m.code.chop(1);
        keep(i, span.end);
        i = span.end;
    }
    return m;
}

QString unmask(const Masked& m, const QString& code)
{
    QString out;
    out.reserve(code.size() * 2);
    for (qsizetype i = 0; i < code.size(); ++i) {
        if (code.at(i) != kOpen) {
            out += code.at(i);
            continue;
        }
        const qsizetype end = code.indexOf(kClose, i);
        bool ok = false;
        const qsizetype piece = end < 0 ? -1 : code.mid(i + 1, end - i - 1).toLongLong(&ok);
        if (!ok || piece < 0 || piece >= m.pieces.size()) {
            out += code.at(i); // cannot happen: every marker was made by mask()
            continue;
        }
        out += m.pieces.at(piece);
        i = end;
    }
    return out;
}

const QRegularExpression& hintRe()
{
    // "WITH (NOLOCK)", "(readuncommitted)", "(NOLOCK, READPAST)" after a table name.
    static const QRegularExpression re(
        QStringLiteral(
            "\\s*(?:\\bWITH\\s*)?\\(\\s*(?:NOLOCK|READUNCOMMITTED|READPAST|ROWLOCK|UPDLOCK|HOLDLOCK|"
            "PAGLOCK|TABLOCK|TABLOCKX|XLOCK|READCOMMITTED|REPEATABLEREAD|SERIALIZABLE)"
            "(?:\\s*,\\s*(?:NOLOCK|READUNCOMMITTED|READPAST|ROWLOCK|UPDLOCK|HOLDLOCK|PAGLOCK|TABLOCK|"
            "TABLOCKX|XLOCK|READCOMMITTED|REPEATABLEREAD|SERIALIZABLE))*\\s*\\)"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression& qualifierRe()
{
    // db.schema. / db.. in front of a name; a bracketed part is a masked piece.
    static const QRegularExpression re(
        QStringLiteral("(?<![\\w.\\x{E001}])(?:[A-Za-z_][\\w$]*|\\x{E000}\\d+\\x{E001})\\s*\\.\\s*"
                       "(?:[A-Za-z_][\\w$]*|\\x{E000}\\d+\\x{E001})?\\s*\\.\\s*(?=[A-Za-z_@#\\x{E000}])"));
    return re;
}

const QRegularExpression& dboRe()
{
    static const QRegularExpression re(
        QStringLiteral("(?<![\\w.\\x{E001}])dbo\\s*\\.\\s*(?=[A-Za-z_\\x{E000}])"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression& topRe()
{
    static const QRegularExpression re(
        QStringLiteral("\\bSELECT(\\s+DISTINCT)?\\s+TOP\\s*(?:\\(\\s*(\\d+|:\\w+)\\s*\\)|(\\d+|:\\w+))\\s+"),
        QRegularExpression::CaseInsensitiveOption);
    return re;
}

// Moves every "TOP n" to a "LIMIT n" at the end of its own select: the end of the
// statement, a ";" or the parenthesis that closes the sub-select.
QString rewriteTop(QString code)
{
    for (;;) {
        const QRegularExpressionMatch m = topRe().match(code);
        if (!m.hasMatch()) return code;
        const QString count = m.captured(2).isEmpty() ? m.captured(3) : m.captured(2);
        const QString head = QStringLiteral("SELECT") + m.captured(1) + QLatin1Char(' ');
        code.replace(m.capturedStart(), m.capturedLength(), head);
        int depth = 0;
        qsizetype end = m.capturedStart() + head.size();
        for (; end < code.size(); ++end) {
            const QChar c = code.at(end);
            if (c == QLatin1Char('('))
                ++depth;
            else if (c == QLatin1Char(')')) {
                if (depth == 0) break;
                --depth;
            } else if (c == QLatin1Char(';') && depth == 0)
                break;
        }
        qsizetype insertAt = end;
        while (insertAt > 0 && code.at(insertAt - 1).isSpace())
            --insertAt;
        code.insert(insertAt, QStringLiteral(" LIMIT ") + count);
    }
}

class SqliteDialect final : public SqlDialect
{
public:
    ServerKind kind() const override { return ServerKind::Sqlite; }

    QString translate(const QString& sql) const override
    {
        const Masked m = mask(sql);
        QString code = m.code;
        code.replace(hintRe(), QString());
        code.replace(qualifierRe(), QString());
        code.replace(dboRe(), QString());
        code = rewriteTop(code);
        static const QRegularExpression isnull(QStringLiteral("\\bISNULL\\s*\\("),
                                               QRegularExpression::CaseInsensitiveOption);
        code.replace(isnull, QStringLiteral("IFNULL("));
        static const QRegularExpression identity(
            QStringLiteral("@@IDENTITY\\b|\\bSCOPE_IDENTITY\\s*\\(\\s*\\)"),
            QRegularExpression::CaseInsensitiveOption);
        code.replace(identity, QStringLiteral("last_insert_rowid()"));
        return unmask(m, code);
    }

    QString quoteName(const QString& name) const override
    {
        QString n = name;
        n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        return QLatin1Char('"') + n + QLatin1Char('"');
    }

    QString lastIdentitySql() const override { return QStringLiteral("SELECT last_insert_rowid()"); }
};

} // namespace

std::unique_ptr<SqlDialect> makeSqliteDialect()
{
    return std::make_unique<SqliteDialect>();
}
