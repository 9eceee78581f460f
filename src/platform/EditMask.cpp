#include "platform/EditMask.h"

#include <algorithm>
#include <utility>

struct EditMask::Node
{
    enum Kind
    {
        Sequence,
        Choice,
        Repeat,
        Class,
        Literal
    };
    Kind kind = Sequence;
    QChar ch;              // class character or literal
    bool optional = false; // Choice: nothing is an alternative too
    int count = 0;         // Repeat: exact count, or -1 for any number
    std::vector<std::shared_ptr<Node>> children;
};

// The mask compiled into a state machine that reads the text once, left to right.
struct EditMask::Program
{
    enum Kind
    {
        Char,
        Split,
        Match
    };
    struct State
    {
        Kind kind = Match;
        QChar ch;                      // Char: class character or literal
        bool isClass = false;          // Char: ch is a class (# ? & @ !), else a literal
        int next = -1;                 // Char: the state after it
        std::vector<int> alternatives; // Split: in order of preference
    };
    std::vector<State> states;
    int start = -1;
};

namespace {

using Node = EditMask::Node;
using NodePtr = std::shared_ptr<Node>;
using Program = EditMask::Program;

// Bounds of a mask. A counted repetition copies its item, so the size that counts is
// the size of the mask written out (every "*n X" as n copies of X): matching takes time
// proportional to that size times the length of the text. Nesting is bounded so that
// parsing and compiling never run out of stack.
constexpr qsizetype kMaxMaskLength = 1000;
constexpr int kMaxNesting = 32;
constexpr qint64 kMaxStates = 20000;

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
        if (m_s.size() > kMaxMaskLength)
            throw EEditMaskError(
                QStringLiteral("Invalid input mask: it is longer than %1 characters").arg(kMaxMaskLength));
        NodePtr root = parseChoice(QChar());
        if (m_i < m_s.size()) fail(QStringLiteral("unexpected '%1'").arg(m_s.at(m_i)));
        if (stateCount(*root) > kMaxStates)
            throw EEditMaskError(
                QStringLiteral("Invalid input mask \"%1\": written out it has more than %2 items")
                    .arg(m_s)
                    .arg(kMaxStates));
        return root;
    }

private:
    [[noreturn]] void fail(const QString& what) const
    {
        throw EEditMaskError(
            QStringLiteral("Invalid input mask \"%1\": %2 at position %3").arg(m_s, what).arg(m_i + 1));
    }
    bool atEnd() const { return m_i >= m_s.size(); }
    QChar peek() const { return atEnd() ? QChar() : m_s.at(m_i); }

    // Size of the mask written out, saturated just above the bound.
    static qint64 stateCount(const Node& n)
    {
        qint64 total = 0;
        switch (n.kind) {
        case Node::Class:
        case Node::Literal:
            return 1;
        case Node::Sequence:
        case Node::Choice:
            for (const auto& c : n.children)
                total = qMin(total + stateCount(*c), kMaxStates + 1);
            return qMin(total + 1, kMaxStates + 1);
        case Node::Repeat:
            total = stateCount(*n.children.front()) + 1;
            return qMin(n.count < 0 ? total : total * n.count, kMaxStates + 1);
        }
        return kMaxStates + 1;
    }

    struct Nesting
    {
        explicit Nesting(Parser& p) : m_p(p)
        {
            if (++m_p.m_depth > kMaxNesting)
                m_p.fail(QStringLiteral("nested deeper than %1 levels").arg(kMaxNesting));
        }
        ~Nesting() { --m_p.m_depth; }
        Parser& m_p;
    };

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
        const Nesting nesting(*this);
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
    int m_depth = 0;
};

// Builds the state machine: each item becomes states leading to the state given as next.
class Compiler
{
public:
    explicit Compiler(Program& p) : m_p(p) {}

    int compile(const Node& node, int next)
    {
        switch (node.kind) {
        case Node::Class:
        case Node::Literal: {
            Program::State s;
            s.kind = Program::Char;
            s.ch = node.ch;
            s.isClass = node.kind == Node::Class;
            s.next = next;
            return add(std::move(s));
        }
        case Node::Sequence:
            for (auto it = node.children.rbegin(); it != node.children.rend(); ++it)
                next = compile(**it, next);
            return next;
        case Node::Choice: {
            std::vector<int> alternatives;
            for (const auto& child : node.children)
                alternatives.push_back(compile(*child, next));
            if (node.optional) alternatives.push_back(next);
            return split(std::move(alternatives));
        }
        case Node::Repeat: {
            const Node& item = *node.children.front();
            if (node.count >= 0) {
                for (int i = 0; i < node.count; ++i)
                    next = compile(item, next);
                return next;
            }
            // Fewer repetitions are preferred, as with the optional group.
            const int loop = split({});
            const int body = compile(item, loop);
            m_p.states[size_t(loop)].alternatives = {next, body};
            return loop;
        }
        }
        return next;
    }

private:
    int add(Program::State s)
    {
        m_p.states.push_back(std::move(s));
        return int(m_p.states.size()) - 1;
    }
    int split(std::vector<int> alternatives)
    {
        Program::State s;
        s.kind = Program::Split;
        s.alternatives = std::move(alternatives);
        return add(std::move(s));
    }
    Program& m_p;
};

// Reads the text once, keeping the set of states the mask can be in after each character
// (each state once, reached by the most preferred way): time proportional to the text
// length times the number of states. Each way carries the text it produces (cases
// forced, literals filled in) as a chain of characters shared with the ways it came from.
class Runner
{
public:
    Runner(const Program& p, const QString& text, bool fill)
        : m_p(p), m_text(text), m_len(text.size()), m_fill(fill)
    {
        m_mark.assign(p.states.size(), -1);
    }

    EditMask::Result run()
    {
        std::vector<Thread> current, next;
        add(current, m_p.start, -1, 0);
        for (qsizetype pos = 0; pos < m_len; ++pos) {
            if (current.empty()) return {EditMask::State::Invalid, m_text};
            next.clear();
            const QChar c = m_text.at(pos);
            for (const Thread& t : current) {
                const Program::State& s = m_p.states[size_t(t.state)];
                if (s.kind != Program::Char || !accepts(s, c)) continue;
                add(next, s.next, produce(t.out, produced(s, c)), pos + 1);
            }
            std::swap(current, next);
        }
        if (current.empty()) return {EditMask::State::Invalid, m_text};
        for (const Thread& t : current)
            if (m_p.states[size_t(t.state)].kind == Program::Match)
                return {EditMask::State::Acceptable, textOf(t.out)};
        return {EditMask::State::Intermediate, textOf(current.front().out)};
    }

private:
    struct Thread
    {
        int state;
        int out; // last character produced, in m_chars; -1 for none
    };
    struct Produced
    {
        int previous;
        QChar ch;
    };

    static bool classAccepts(QChar cls, QChar c)
    {
        switch (cls.unicode()) {
        case u'#':
            return c >= u'0' && c <= u'9';
        case u'?':
        case u'&':
            return c.isLetter();
        default:
            return true; // '@' and '!'
        }
    }
    static bool accepts(const Program::State& s, QChar c)
    {
        if (s.isClass) return classAccepts(s.ch, c);
        return c == s.ch || (s.ch.isLetter() && c.toCaseFolded() == s.ch.toCaseFolded());
    }
    static QChar produced(const Program::State& s, QChar c)
    {
        if (!s.isClass) return s.ch;
        return s.ch == u'&' || s.ch == u'!' ? c.toUpper() : c;
    }
    int produce(int previous, QChar c)
    {
        m_chars.push_back({previous, c});
        return int(m_chars.size()) - 1;
    }
    QString textOf(int out) const
    {
        QString text;
        for (int i = out; i >= 0; i = m_chars[size_t(i)].previous)
            text += m_chars[size_t(i)].ch;
        std::reverse(text.begin(), text.end());
        return text;
    }

    // Adds a state and every state reachable from it without reading a character, in
    // order of preference; an explicit stack keeps deep masks off the call stack.
    void add(std::vector<Thread>& list, int state, int out, qsizetype pos)
    {
        std::vector<Thread> stack{{state, out}};
        while (!stack.empty()) {
            const Thread t = stack.back();
            stack.pop_back();
            if (m_mark[size_t(t.state)] == pos) continue;
            m_mark[size_t(t.state)] = pos;
            const Program::State& s = m_p.states[size_t(t.state)];
            if (s.kind == Program::Split) {
                for (auto it = s.alternatives.rbegin(); it != s.alternatives.rend(); ++it)
                    stack.push_back({*it, t.out});
                continue;
            }
            list.push_back(t);
            // While typing, a literal the next character does not match is filled in
            // and the character kept for what follows.
            if (s.kind == Program::Char && !s.isClass && m_fill && pos < m_len && !accepts(s, m_text.at(pos)))
                stack.push_back({s.next, produce(t.out, s.ch)});
        }
    }

    const Program& m_p;
    const QString& m_text;
    const qsizetype m_len;
    const bool m_fill;
    std::vector<qsizetype> m_mark; // the position at which a state was last added
    std::vector<Produced> m_chars;
};

} // namespace

EditMask::EditMask(const QString& mask) : m_mask(mask)
{
    if (mask.isEmpty()) return;
    const NodePtr root = Parser(m_mask).parseMask();
    auto program = std::make_shared<Program>();
    Program::State match;
    program->states.push_back(match);
    program->start = Compiler(*program).compile(*root, 0);
    m_program = std::move(program);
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
    if (!m_program) return {State::Acceptable, text};
    return Runner(*m_program, text, fill).run();
}
