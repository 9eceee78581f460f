#include "platform/EditMask.h"

#include <utility>

struct EditMask::Node
{
    enum Kind { Sequence, Choice, Repeat, Class, Literal };
    Kind kind = Sequence;
    QChar ch;              // class character or literal
    bool optional = false; // Choice: nothing is an alternative too
    int count = 0;         // Repeat: exact count, or -1 for any number
    std::vector<std::shared_ptr<Node>> children;
};

namespace {

using Node = EditMask::Node;
using NodePtr = std::shared_ptr<Node>;

bool isClassChar(QChar c)
{
    return c == u'#' || c == u'?' || c == u'&' || c == u'@' || c == u'!';
}

class Parser
{
public:
    explicit Parser(const QString& mask) : m_s(mask) {}

    NodePtr parseMask()
    {
        NodePtr root = parseChoice(QChar());
        if (m_i < m_s.size()) fail(QStringLiteral("unexpected '%1'").arg(m_s.at(m_i)));
        return root;
    }

private:
    [[noreturn]] void fail(const QString& what) const
    {
        throw EEditMaskError(QStringLiteral("Invalid input mask \"%1\": %2 at position %3")
                                 .arg(m_s, what)
                                 .arg(m_i + 1));
    }
    bool atEnd() const { return m_i >= m_s.size(); }
    QChar peek() const { return atEnd() ? QChar() : m_s.at(m_i); }

    // Alternatives separated by commas, up to the closing character (none at top level).
    NodePtr parseChoice(QChar close)
    {
        auto choice = std::make_shared<Node>();
        choice->kind = Node::Choice;
        for (;;) {
            choice->children.push_back(parseSequence(close));
            if (peek() == u',') {
                ++m_i;
                continue;
            }
            break;
        }
        if (choice->children.size() == 1) return choice->children.front();
        return choice;
    }

    NodePtr parseSequence(QChar close)
    {
        auto seq = std::make_shared<Node>();
        seq->kind = Node::Sequence;
        while (!atEnd()) {
            const QChar c = peek();
            if (c == u',') break;
            if (!close.isNull() && c == close) break;
            seq->children.push_back(parseItem());
        }
        if (seq->children.empty()) fail(QStringLiteral("empty alternative"));
        if (seq->children.size() == 1) return seq->children.front();
        return seq;
    }

    NodePtr parseItem()
    {
        const QChar c = peek();
        auto node = std::make_shared<Node>();
        if (c == u'*') {
            ++m_i;
            int n = -1;
            if (peek().isDigit()) {
                n = 0;
                while (peek().isDigit()) {
                    n = n * 10 + peek().digitValue();
                    if (n > 10000) fail(QStringLiteral("repetition count too large"));
                    ++m_i;
                }
                if (n == 0) fail(QStringLiteral("repetition count must be at least 1"));
            }
            if (atEnd() || peek() == u',' || peek() == u'}' || peek() == u']')
                fail(QStringLiteral("'*' without an item to repeat"));
            node->kind = Node::Repeat;
            node->count = n;
            node->children.push_back(parseItem());
            return node;
        }
        if (c == u'{' || c == u'[') {
            const QChar close = c == u'{' ? QChar(u'}') : QChar(u']');
            ++m_i;
            NodePtr inner = parseChoice(close);
            if (peek() != close) fail(QStringLiteral("missing '%1'").arg(close));
            ++m_i;
            if (c == u'{') return inner;
            node->kind = Node::Choice;
            node->optional = true;
            if (inner->kind == Node::Choice && !inner->optional)
                node->children = inner->children;
            else
                node->children.push_back(inner);
            return node;
        }
        if (c == u'}' || c == u']') fail(QStringLiteral("unexpected '%1'").arg(c));
        if (c == u';') {
            ++m_i;
            if (atEnd()) fail(QStringLiteral("';' at the end of the mask"));
            node->kind = Node::Literal;
            node->ch = peek();
            ++m_i;
            return node;
        }
        node->kind = isClassChar(c) ? Node::Class : Node::Literal;
        node->ch = c;
        ++m_i;
        return node;
    }

    const QString& m_s;
    qsizetype m_i = 0;
};

// Runs the mask over a text as a set of partial matches: each state is a position in the
// text and the output built so far. Only the first state reaching a position is kept,
// which bounds the work by the text length and prefers earlier alternatives.
class Runner
{
public:
    using States = std::vector<std::pair<qsizetype, QString>>;

    Runner(const QString& text, bool fill) : m_text(text), m_len(text.size()), m_fill(fill) {}

    EditMask::Result run(const Node& root)
    {
        States start;
        add(start, 0, QString());
        const States end = apply(root, start);
        for (const auto& [pos, out] : end)
            if (pos == m_len) return {EditMask::State::Acceptable, out};
        if (m_reachedEnd) return {EditMask::State::Intermediate, m_endOut};
        return {EditMask::State::Invalid, m_text};
    }

private:
    void add(States& states, qsizetype pos, const QString& out)
    {
        for (const auto& s : states)
            if (s.first == pos) return;
        states.emplace_back(pos, out);
        if (pos == m_len && !m_reachedEnd) {
            m_reachedEnd = true;
            m_endOut = out;
        }
    }

    static bool classAccepts(QChar cls, QChar c)
    {
        switch (cls.unicode()) {
        case u'#': return c >= u'0' && c <= u'9';
        case u'?':
        case u'&': return c.isLetter();
        default: return true;  // '@' and '!'
        }
    }

    States apply(const Node& node, const States& in)
    {
        States out;
        switch (node.kind) {
        case Node::Class:
            for (const auto& [pos, o] : in) {
                if (pos >= m_len) continue;
                const QChar c = m_text.at(pos);
                if (!classAccepts(node.ch, c)) continue;
                const bool upper = node.ch == u'&' || node.ch == u'!';
                add(out, pos + 1, o + (upper ? c.toUpper() : c));
            }
            break;
        case Node::Literal:
            for (const auto& [pos, o] : in) {
                if (pos >= m_len) continue;
                const QChar c = m_text.at(pos);
                if (c == node.ch || (node.ch.isLetter() && c.toCaseFolded() == node.ch.toCaseFolded()))
                    add(out, pos + 1, o + node.ch);
                else if (m_fill)
                    add(out, pos, o + node.ch);  // the literal is filled in, the character kept
            }
            break;
        case Node::Sequence: {
            States cur = in;
            for (const auto& child : node.children) {
                cur = apply(*child, cur);
                if (cur.empty()) break;
            }
            out = std::move(cur);
            break;
        }
        case Node::Choice:
            for (const auto& child : node.children)
                for (const auto& [pos, o] : apply(*child, in)) add(out, pos, o);
            if (node.optional)
                for (const auto& [pos, o] : in) add(out, pos, o);
            break;
        case Node::Repeat: {
            const Node& item = *node.children.front();
            if (node.count >= 0) {
                States cur = in;
                for (int i = 0; i < node.count && !cur.empty(); ++i) cur = apply(item, cur);
                out = std::move(cur);
            } else {
                for (const auto& [pos, o] : in) add(out, pos, o);
                States frontier = in;
                while (!frontier.empty()) {
                    States next;
                    for (const auto& [pos, o] : apply(item, frontier)) {
                        bool seen = false;
                        for (const auto& s : out) seen = seen || s.first == pos;
                        if (!seen) {
                            add(out, pos, o);
                            next.emplace_back(pos, o);
                        }
                    }
                    frontier = std::move(next);
                }
            }
            break;
        }
        }
        return out;
    }

    const QString& m_text;
    const qsizetype m_len;
    const bool m_fill;
    bool m_reachedEnd = false;
    QString m_endOut;
};

}  // namespace

EditMask::EditMask(const QString& mask) : m_mask(mask)
{
    if (!mask.isEmpty()) m_root = Parser(m_mask).parseMask();
}

EditMask::~EditMask() = default;
EditMask::EditMask(const EditMask& other) = default;
EditMask& EditMask::operator=(const EditMask& other) = default;
EditMask::EditMask(EditMask&&) noexcept = default;
EditMask& EditMask::operator=(EditMask&&) noexcept = default;

bool EditMask::isValidMask(const QString& mask, QString* error)
{
    try {
        EditMask m(mask);
        return true;
    } catch (const EEditMaskError& e) {
        if (error) *error = e.message();
        return false;
    }
}

EditMask::Result EditMask::run(const QString& text, bool fill) const
{
    if (!m_root) return {State::Acceptable, text};
    return Runner(text, fill).run(*m_root);
}

EditMaskValidator::EditMaskValidator(const EditMask& mask, QObject* parent)
    : QValidator(parent), m_mask(mask)
{
}

QValidator::State EditMaskValidator::validate(QString& input, int& pos) const
{
    if (m_mask.isEmpty()) return Acceptable;
    EditMask::Result r = m_mask.check(input);
    if (r.state == EditMask::State::Invalid) {
        EditMask::Result filled = m_mask.checkFilling(input);
        if (filled.state != EditMask::State::Invalid) r = filled;
    }
    if (r.state == EditMask::State::Invalid) return Invalid;
    if (r.text != input) {
        pos = qBound(0, pos + int(r.text.size() - input.size()), int(r.text.size()));
        input = r.text;
    }
    return r.state == EditMask::State::Acceptable ? Acceptable : Intermediate;
}
