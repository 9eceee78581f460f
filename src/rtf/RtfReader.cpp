#include "rtf/RtfReader.h"

#include "platform/CodePage.h"
#include "rtf/Rtf.h"

#include <QBuffer>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QList>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>
#include <string_view>
#include <unordered_map>

// Where the reader puts what it reads: a document, or the text alone.
class RtfReader::Sink
{
public:
    virtual ~Sink() = default;
    // Whether formats and pictures are wanted (the text alone needs neither).
    virtual bool wantsFormats() const = 0;
    // One run of characters that share a format. When wantsFormats() is false, the format is a
    // default QTextCharFormat.
    virtual void text(const QString& text, const QTextCharFormat& format) = 0;
    // Ends the current paragraph, which takes the format.
    virtual void endParagraph(const QTextBlockFormat& format) = 0;
    // The size is in document pixels, already limited by the parser to 1 through 4096 on each
    // side.
    virtual void image(const QImage& image, const QSizeF& size) = 0;
    // The end of the text: the last paragraph (when no paragraph mark ended it) takes the
    // format.
    virtual void finish(const QTextBlockFormat& format) = 0;
};

namespace {

// \line becomes this separator, which breaks the line inside the same paragraph. PlainTextSink
// turns it into '\n'.
constexpr char16_t kLineSeparator = 0x2028;
// The largest length taken from the text, in twips (22 inches, the widest page).
constexpr int kMaxTwips = 31680;

// The character properties a group carries. Equality decides whether the next character can join
// the current run or must start a new one.
struct CharProps
{
    // A \fN number, looked up in the font table when the format is built; -1 means no font.
    int font = -1;
    int halfPoints = Rtf::DefaultHalfPoints;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool hidden = false;
    int colour = 0; // colour table index; 0 = automatic
    // A colour table index for the background; 0 means none.
    int highlight = 0;
    QTextCharFormat::VerticalAlignment vertical = QTextCharFormat::AlignNormal;
    bool operator==(const CharProps&) const = default;
};

// Held in twips and divided by TwipsPerPixel only in blockFormat, so \li720 becomes a 48-pixel
// left margin.
struct ParaProps
{
    Qt::Alignment alignment = Qt::AlignLeft;
    int left = 0; // twips
    int right = 0;
    int first = 0;
    int before = 0;
    int after = 0;
};

// Where the characters of the current group go. A nested group inherits it, and closing that group
// returns to the outer one's.
enum class Destination
{
    Text,
    FontTable,
    ColourTable,
    Picture,
    Skip,
};

// On "{" the whole state of the enclosing group is copied. On "}" it is popped, which undoes any
// formatting set inside the group.
struct Group
{
    CharProps chars;
    ParaProps para;
    Destination destination = Destination::Text;
    int unicodeSkip = 1; // characters after \uN that stand in for it (\ucN)
};

// A font table entry, keyed by its \fN number in m_fonts.
struct Font
{
    QString name;
    int codePage = 0; // 0: the document's
};

enum class Word
{
    // document
    Ansi,
    Mac,
    Pc,
    Pca,
    AnsiCpg,
    DefaultFont,
    UnicodeSkip,
    Unicode,
    Bin,
    // destinations
    FontTable,
    ColourTable,
    Picture,
    SkippedDestination,
    // font and colour tables
    FontCharset,
    FontCodePage,
    Red,
    Green,
    Blue,
    // pictures
    PngBlip,
    JpegBlip,
    PictureWidthGoal,
    PictureHeightGoal,
    PictureScaleX,
    PictureScaleY,
    // characters
    Plain,
    Font,
    FontSize,
    Bold,
    Italic,
    Underline,
    UnderlineNone,
    Strike,
    Hidden,
    Colour,
    Highlight,
    Super,
    Sub,
    NoSuperSub,
    // paragraphs
    Paragraph,
    Line,
    Tab,
    ParagraphDefault,
    AlignLeft,
    AlignCentre,
    AlignRight,
    AlignJustify,
    LeftIndent,
    RightIndent,
    FirstIndent,
    SpaceBefore,
    SpaceAfter,
    // one character
    Character,
};

// character is read only for Word::Character, the words that stand for a single symbol.
struct WordInfo
{
    Word word;
    char16_t character = 0; // Word::Character
};

const std::unordered_map<std::string_view, WordInfo>& words()
{
    // Built once, on the first call. The keys are views of string literals, which last for the
    // whole program.
    static const std::unordered_map<std::string_view, WordInfo> table = [] {
        std::unordered_map<std::string_view, WordInfo> t = {
            {"ansi", {Word::Ansi}},
            {"mac", {Word::Mac}},
            {"pc", {Word::Pc}},
            {"pca", {Word::Pca}},
            {"ansicpg", {Word::AnsiCpg}},
            {"deff", {Word::DefaultFont}},
            {"uc", {Word::UnicodeSkip}},
            {"u", {Word::Unicode}},
            {"bin", {Word::Bin}},
            {"fonttbl", {Word::FontTable}},
            {"colortbl", {Word::ColourTable}},
            {"pict", {Word::Picture}},
            {"fcharset", {Word::FontCharset}},
            {"cpg", {Word::FontCodePage}},
            {"red", {Word::Red}},
            {"green", {Word::Green}},
            {"blue", {Word::Blue}},
            {"pngblip", {Word::PngBlip}},
            {"jpegblip", {Word::JpegBlip}},
            {"picwgoal", {Word::PictureWidthGoal}},
            {"pichgoal", {Word::PictureHeightGoal}},
            {"picscalex", {Word::PictureScaleX}},
            {"picscaley", {Word::PictureScaleY}},
            {"plain", {Word::Plain}},
            {"f", {Word::Font}},
            {"fs", {Word::FontSize}},
            {"b", {Word::Bold}},
            {"i", {Word::Italic}},
            {"ul", {Word::Underline}},
            {"ulnone", {Word::UnderlineNone}},
            {"strike", {Word::Strike}},
            {"striked", {Word::Strike}},
            {"v", {Word::Hidden}},
            {"cf", {Word::Colour}},
            {"highlight", {Word::Highlight}},
            {"cb", {Word::Highlight}},
            {"super", {Word::Super}},
            {"sub", {Word::Sub}},
            {"nosupersub", {Word::NoSuperSub}},
            {"par", {Word::Paragraph}},
            {"sect", {Word::Paragraph}},
            {"page", {Word::Paragraph}},
            {"row", {Word::Paragraph}},
            {"line", {Word::Line}},
            {"tab", {Word::Tab}},
            {"cell", {Word::Tab}},
            {"pard", {Word::ParagraphDefault}},
            {"ql", {Word::AlignLeft}},
            {"qc", {Word::AlignCentre}},
            {"qr", {Word::AlignRight}},
            {"qj", {Word::AlignJustify}},
            {"li", {Word::LeftIndent}},
            {"ri", {Word::RightIndent}},
            {"fi", {Word::FirstIndent}},
            {"sb", {Word::SpaceBefore}},
            {"sa", {Word::SpaceAfter}},
            {"emdash", {Word::Character, 0x2014}},
            {"endash", {Word::Character, 0x2013}},
            {"emspace", {Word::Character, 0x2003}},
            {"enspace", {Word::Character, 0x2002}},
            {"qmspace", {Word::Character, 0x2005}},
            {"bullet", {Word::Character, 0x2022}},
            {"lquote", {Word::Character, 0x2018}},
            {"rquote", {Word::Character, 0x2019}},
            {"ldblquote", {Word::Character, 0x201C}},
            {"rdblquote", {Word::Character, 0x201D}},
            {"zwj", {Word::Character, 0x200D}},
            {"zwnj", {Word::Character, 0x200C}},
            {"ltrmark", {Word::Character, 0x200E}},
            {"rtlmark", {Word::Character, 0x200F}},
        };
        // Underline styles: shown as a plain underline.
        for (const char* u :
             {"uld", "uldash", "uldashd", "uldashdd", "uldb", "ulhwave", "ulldash", "ulth", "ulthd",
              "ulthdash", "ulthdashd", "ulthdashdd", "ulthldash", "ululdbwave", "ulw", "ulwave"})
            t.emplace(u, WordInfo{Word::Underline});
        // Destinations whose content is not text of the document.
        for (const char* d : {"stylesheet",
                              "info",
                              "header",
                              "headerl",
                              "headerr",
                              "headerf",
                              "footer",
                              "footerl",
                              "footerr",
                              "footerf",
                              "footnote",
                              "fldinst",
                              "object",
                              "nonshppict",
                              "pn",
                              "pntxta",
                              "pntxtb",
                              "listtable",
                              "listoverridetable",
                              "revtbl",
                              "rsidtbl",
                              "xmlnstbl",
                              "themedata",
                              "colorschememapping",
                              "latentstyles",
                              "datastore",
                              "generator",
                              "filetbl",
                              "annotation",
                              "atnid",
                              "atnauthor",
                              "bkmkstart",
                              "bkmkend",
                              "txe",
                              "xe",
                              "tc",
                              "private",
                              "userprops",
                              "docvar",
                              "mmathPr",
                              "listtext",
                              "fldtype"})
            t.emplace(d, WordInfo{Word::SkippedDestination});
        return t;
    }();
    return table;
}

// Control word names are ASCII letters only. QChar::isLetter would also accept other scripts and
// run a word into the text after it.
bool isAsciiLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

bool isAsciiDigit(QChar c)
{
    const char16_t u = c.unicode();
    return u >= '0' && u <= '9';
}

// Returns -1 for anything that is not a hex digit, which is how callers detect broken escapes and
// skip whitespace inside picture data.
int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    return -1;
}

// Lone surrogates (a \uN that stood for half a pair) become replacement characters.
void mendSurrogates(QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i;
        } else if (c.isSurrogate()) {
            text[i] = QChar::ReplacementCharacter;
        }
    }
}

// Holds all the state of one parse; a new Parser is made for each call to RtfReader::parse.
class Parser
{
public:
    // m_in and m_limits are kept as references, so the input and limits must outlive the parser,
    // as they do in parse().
    Parser(const QString& input, bool bytes, RtfReader::Sink& sink, const RtfReader::Limits& limits)
        : m_in(input), m_bytes(bytes), m_sink(sink), m_limits(limits), m_formats(sink.wantsFormats())
    {
    }

    // False on damaged input: error() and offset() say why and where.
    bool run();
    QString error() const { return m_error; }
    qsizetype offset() const { return m_errorOffset; }

private:
    // Empty only before the first "{". run() checks that the input opens with "{", so the first
    // group exists before any other token is handled.
    Group& group() { return m_groups.last(); }
    // Stores the message and offset and returns false, so callers can write "return fail(...)".
    bool fail(const QString& error, qsizetype offset)
    {
        m_error = error;
        m_errorOffset = offset;
        return false;
    }

    void openGroup();
    void closeGroup();
    void controlSequence();
    void controlWord(std::string_view name, bool hasParam, int param);
    void controlSymbol(QChar c);
    bool skipsToken();
    void rawCharacter(QChar c);
    void pushByte(uchar b);
    void flushBytes();
    void character(QChar c);
    void flushRun();
    void endParagraph();
    void commitFont();
    void commitColour();
    void pictureByte(uchar b);
    void finishPicture();
    int codePageNow() const;
    QTextCharFormat charFormat(const CharProps& p) const;
    QTextBlockFormat blockFormat(const ParaProps& p) const;

    const QString& m_in;
    // True when each input character is one byte of the original data. Characters of 0x80 and
    // above are then bytes to decode, not Unicode.
    const bool m_bytes;
    RtfReader::Sink& m_sink;
    const RtfReader::Limits& m_limits;
    const bool m_formats;
    qsizetype m_pos = 0;
    QString m_error;
    qsizetype m_errorOffset = -1;

    QList<Group> m_groups;
    bool m_star = false; // "\*" seen: the next control word opens a destination to skip
    int m_skip = 0;      // characters left to skip after \uN
    // The document code page from \ansi, \mac, \pc, \pca or \ansicpgN, used when neither the
    // current font nor the font table entry names its own.
    int m_codePage = Rtf::DefaultCodePage;
    // Set by \deffN; \plain restores it as the current font.
    int m_defaultFont = -1;

    // Consecutive escaped or raw bytes are decoded as one block. Multibyte code pages such as 932
    // can then join a lead byte and a trail byte written as two separate \'hh escapes.
    QByteArray m_pendingBytes;
    int m_pendingCodePage = 0;
    // The text not yet given to the sink and the properties all of it shares.
    QString m_run;
    CharProps m_runProps;

    QHash<int, Font> m_fonts;
    int m_fontNumber = -1; // the font being read in the font table
    Font m_font;
    // Index 0 is the first table entry, which is usually the empty automatic entry. charFormat
    // never uses index 0 for a colour.
    QList<QColor> m_colours;
    // -1 means the component was not given in the current entry.
    int m_red = -1;
    int m_green = -1;
    int m_blue = -1;

    struct Picture
    {
        int depth = 0; // the group depth whose closing ends the picture; 0: none
        // Null until \pngblip or \jpegblip appears. A picture in any other format keeps it null
        // and is dropped in finishPicture.
        const char* format = nullptr;
        QByteArray data;
        int nibble = -1; // the high half of a byte read from hex digits
        // Set once the data passes maxPictureBytes. From then on bytes are ignored and the picture
        // is dropped.
        bool tooLarge = false;
        int widthGoal = 0; // twips
        int heightGoal = 0;
        // Percentages, limited to 1 through 1000.
        int scaleX = 100;
        int scaleY = 100;
    } m_picture;
};

bool Parser::run()
{
    // Counts characters. For byte input that is one per byte, so the limit is the same for both
    // forms.
    if (m_in.size() > m_limits.maxBytes)
        return fail(QStringLiteral("The rich text is larger than %1 bytes.").arg(m_limits.maxBytes), 0);
    // QChar::isSpace accepts more kinds of blank than the four isRichText allows. This loop
    // therefore comes first, and isRichText then sees the opening brace directly.
    while (m_pos < m_in.size() && m_in.at(m_pos).isSpace())
        ++m_pos;
    if (!Rtf::isRichText(QStringView(m_in).mid(m_pos)))
        return fail(QStringLiteral("The text is not rich text."), 0);

    const qsizetype n = m_in.size();
    while (m_pos < n) {
        const QChar c = m_in.at(m_pos);
        switch (c.unicode()) {
        case '{':
            // Pending bytes are decoded before the group changes, so they land in the destination
            // and code page they were read under.
            flushBytes();
            // qMax keeps at least the outermost group open even with a limit of 0 or less. On
            // overflow the text read so far is still passed to the sink before the failure, so the
            // document shows a partial result.
            if (m_groups.size() >= qMax(1, m_limits.maxDepth)) {
                flushRun();
                m_sink.finish(blockFormat(group().para));
                return fail(
                    QStringLiteral("The rich text nests its groups deeper than %1.").arg(m_limits.maxDepth),
                    m_pos);
            }
            ++m_pos;
            openGroup();
            break;
        case '}':
            flushBytes();
            ++m_pos;
            // Only the outermost group is left, so this brace ends the document.
            if (m_groups.size() == 1) {
                flushRun();
                m_sink.finish(blockFormat(group().para));
                return true; // what follows the outermost group is not part of the text
            }
            closeGroup();
            break;
        case '\\':
            ++m_pos;
            controlSequence();
            break;
        default:
            ++m_pos;
            rawCharacter(c);
            break;
        }
    }
    // The input ended inside a group. What was read is delivered, and the failure gives the input
    // length as its offset.
    flushBytes();
    flushRun();
    m_sink.finish(blockFormat(group().para));
    return fail(QStringLiteral("The rich text ends before its groups are closed."), n);
}

void Parser::openGroup()
{
    m_skip = 0;
    flushRun();
    // The first group starts from defaults; each later group starts as a copy of its parent.
    m_groups.append(m_groups.isEmpty() ? Group() : group());
    m_star = false;
}

void Parser::closeGroup()
{
    m_skip = 0;
    m_star = false;
    flushRun();
    // A copy is taken because the group is removed below, after the destination's work is
    // finished.
    const Group closing = group();
    // The last font entry may have no closing ';', so it is committed when the table's group
    // closes.
    if (closing.destination == Destination::FontTable) commitFont();
    // Only the group that read \pict ends the picture. Nested groups inside it, such as starred
    // ones turned into Skip, close without finishing it.
    if (closing.destination == Destination::Picture && m_picture.depth == m_groups.size()) finishPicture();
    m_groups.removeLast();
}

// A token (character, escaped byte, control word or symbol) that stands in for a \uN
// character just read is dropped.
bool Parser::skipsToken()
{
    if (m_skip <= 0) return false;
    --m_skip;
    return true;
}

void Parser::controlSequence()
{
    const qsizetype n = m_in.size();
    if (m_pos >= n) return; // a lone backslash at the end
    const QChar c = m_in.at(m_pos);
    // A non-letter after the backslash is a one-character control symbol such as \' \* \{ or \~.
    if (!isAsciiLetter(c)) {
        ++m_pos;
        controlSymbol(c);
        return;
    }
    // Names are at most 32 letters; a longer one is no word we know.
    char name[33];
    // length counts every letter, but only 32 are stored. A longer name is passed as an empty
    // view, which matches nothing in the table.
    int length = 0;
    while (m_pos < n && isAsciiLetter(m_in.at(m_pos))) {
        if (length < 32) name[length] = char(m_in.at(m_pos).unicode());
        ++length;
        ++m_pos;
    }
    bool negative = false;
    // A '-' counts as a sign only when a digit follows. Otherwise it stays in the input and is
    // read as text.
    if (m_pos + 1 < n && m_in.at(m_pos) == QLatin1Char('-') && isAsciiDigit(m_in.at(m_pos + 1))) {
        negative = true;
        ++m_pos;
    }
    bool hasParam = false;
    qint64 value = 0;
    int digits = 0;
    // Digits after the tenth are consumed but ignored, so ten digits always fit in qint64. The
    // value is then clamped: \fs99999999999 keeps 9999999999 and becomes INT_MAX.
    while (m_pos < n && isAsciiDigit(m_in.at(m_pos))) {
        if (digits < 10) value = value * 10 + (m_in.at(m_pos).unicode() - '0');
        ++digits;
        hasParam = true;
        ++m_pos;
    }
    if (negative) value = -value;
    const int param = int(qBound<qint64>(qint64(INT_MIN), value, qint64(INT_MAX)));
    if (m_pos < n && m_in.at(m_pos) == QLatin1Char(' ')) ++m_pos; // the delimiter belongs to the word
    // Bytes collected before this word are decoded now, before the word can switch the font and
    // with it the code page.
    flushBytes();
    controlWord(length <= 32 ? std::string_view(name, size_t(length)) : std::string_view(), hasParam, param);
}

void Parser::controlSymbol(QChar c)
{
    if (c == QLatin1Char('\'')) {
        // \'hh: one byte in the code page, two hex digits.
        const qsizetype n = m_in.size();
        // For \'4: the hi digit is valid and lo is missing, so the escape is dropped and m_pos
        // moves past the 4.
        const int hi = m_pos < n ? hexValue(m_in.at(m_pos)) : -1;
        const int lo = m_pos + 1 < n ? hexValue(m_in.at(m_pos + 1)) : -1;
        if (hi < 0 || lo < 0) {
            m_pos += hi < 0 ? 0 : 1; // a broken escape is dropped with its digit
            return;
        }
        m_pos += 2;
        if (skipsToken()) return;
        pushByte(uchar(hi * 16 + lo));
        return;
    }
    flushBytes();
    // The flag lives only until the next token. Every other symbol, raw character and control word
    // clears it.
    if (c == QLatin1Char('*')) {
        m_star = true;
        return;
    }
    m_star = false;
    if (skipsToken()) return;
    switch (c.unicode()) {
    case '\\':
    case '{':
    case '}':
        character(c);
        break;
    case '~':
        character(QChar(0x00A0)); // no-break space
        break;
    case '-':
        character(QChar(0x00AD)); // optional hyphen
        break;
    case '_':
        character(QChar(0x2011)); // non-breaking hyphen
        break;
    // A backslash before a line end of the file is a paragraph mark, but only in body text.
    case '\r':
    case '\n':
        if (group().destination == Destination::Text) endParagraph();
        break;
    case '\t':
        character(QLatin1Char('\t'));
        break;
    default:
        break; // \| \: and the like mark index entries and formulas
    }
}

void Parser::controlWord(std::string_view name, bool hasParam, int param)
{
    // The star is read and cleared first, so it applies only to this word, whatever the word turns
    // out to be.
    const bool star = m_star;
    m_star = false;
    Group& g = group();
    const auto it = words().find(name);

    // \bin: that many bytes of binary data follow, in whatever destination.
    if (it != words().end() && it->second.word == Word::Bin) {
        // A missing or negative count gives 0, and a count past the end of the input stops at the
        // end.
        const qsizetype count = qBound<qsizetype>(0, qsizetype(hasParam ? param : 0), m_in.size() - m_pos);
        if (g.destination == Destination::Picture)
            for (qsizetype i = 0; i < count; ++i) {
                // Clears any half hex byte, so a stray digit before \bin does not combine with
                // binary data.
                m_picture.nibble = -1;
                // Byte input holds one byte per character. For string input only the low eight
                // bits are taken.
                pictureByte(uchar(m_in.at(m_pos + i).unicode() & 0xFF));
            }
        m_pos += count;
        return;
    }
    // Inside a skipped destination nothing but \bin has any effect, so neither groups nor words in
    // it change the document.
    if (g.destination == Destination::Skip) return;
    if (skipsToken()) return;
    if (star) {
        // "\*\shppict" holds the picture as the writer meant it to be seen; every other
        // starred destination is one we need not understand.
        if (name != "shppict") g.destination = Destination::Skip;
        return;
    }
    if (it == words().end()) return; // unknown words are ignored
    const WordInfo& w = it->second;
    // \b and \b1 turn bold on, \b0 turns it off; the same holds for the other toggles.
    const bool on = !hasParam || param != 0;
    CharProps& ch = g.chars;
    ParaProps& para = g.para;
    const auto twips = [&] { return qBound(-kMaxTwips, hasParam ? param : 0, kMaxTwips); };

    switch (w.word) {
    case Word::Ansi:
        m_codePage = Rtf::DefaultCodePage;
        return;
    case Word::Mac:
        m_codePage = 10000;
        return;
    case Word::Pc:
        m_codePage = 437;
        return;
    case Word::Pca:
        m_codePage = 850;
        return;
    case Word::AnsiCpg:
        // A code page that CodePage does not know leaves the current one unchanged.
        if (hasParam && CodePage::isKnown(param)) m_codePage = param;
        return;
    case Word::DefaultFont:
        if (hasParam) {
            m_defaultFont = param;
            // The current group takes the default font as well, so text before any \fN uses it.
            ch.font = param;
        }
        return;
    case Word::UnicodeSkip:
        g.unicodeSkip = qBound(0, hasParam ? param : 1, 16);
        return;
    case Word::Unicode: {
        if (!hasParam) return;
        const int code = param < 0 ? param + 65536 : param;
        if (code >= 0 && code <= 0xFFFF) character(QChar(char16_t(code)));
        m_skip = g.unicodeSkip;
        return;
    }
    case Word::Bin:
        return; // above
    case Word::FontTable:
        g.destination = Destination::FontTable;
        // Clears any entry number left over from an earlier table.
        m_fontNumber = -1;
        return;
    case Word::ColourTable:
        g.destination = Destination::ColourTable;
        m_red = m_green = m_blue = -1;
        return;
    case Word::Picture:
        // depth is the group count at this word, which closeGroup compares against to know when
        // the picture ends.
        m_picture = Picture();
        m_picture.depth = int(m_groups.size());
        g.destination = Destination::Picture;
        return;
    case Word::SkippedDestination:
        g.destination = Destination::Skip;
        return;
    default:
        break;
    }

    switch (g.destination) {
    case Destination::FontTable:
        switch (w.word) {
        case Word::Font:
            // \fN starts a new entry. The previous entry is committed first in case no ';' ended
            // it.
            commitFont();
            m_fontNumber = hasParam ? param : -1;
            break;
        case Word::FontCharset:
            // Character sets without their own code page give 0, so the entry falls back to the
            // document's code page.
            if (hasParam) m_font.codePage = Rtf::codePageOfCharset(param);
            break;
        case Word::FontCodePage:
            if (hasParam && CodePage::isKnown(param)) m_font.codePage = param;
            break;
        default:
            break;
        }
        return;
    case Destination::ColourTable: {
        // Components are limited to 0 through 255. Other words inside the colour table are
        // ignored.
        const int component = qBound(0, hasParam ? param : 0, 255);
        if (w.word == Word::Red) m_red = component;
        if (w.word == Word::Green) m_green = component;
        if (w.word == Word::Blue) m_blue = component;
        return;
    }
    case Destination::Picture:
        switch (w.word) {
        case Word::PngBlip:
            m_picture.format = "png";
            break;
        case Word::JpegBlip:
            m_picture.format = "jpeg";
            break;
        case Word::PictureWidthGoal:
            m_picture.widthGoal = twips();
            break;
        case Word::PictureHeightGoal:
            m_picture.heightGoal = twips();
            break;
        case Word::PictureScaleX:
            m_picture.scaleX = qBound(1, hasParam ? param : 100, 1000);
            break;
        case Word::PictureScaleY:
            m_picture.scaleY = qBound(1, hasParam ? param : 100, 1000);
            break;
        default:
            break;
        }
        return;
    case Destination::Skip:
        return;
    case Destination::Text:
        break;
    }

    switch (w.word) {
    case Word::Plain:
        ch = CharProps();
        // \plain resets all character properties but returns to the \deff font, not to "no font".
        ch.font = m_defaultFont;
        break;
    case Word::Font:
        if (hasParam) ch.font = param;
        break;
    case Word::FontSize:
        // \fs0, a negative size or no parameter gives the default 24. The cap of 3276 half-points
        // is 1638 pt.
        ch.halfPoints = hasParam && param > 0 ? qMin(param, 3276) : Rtf::DefaultHalfPoints;
        break;
    case Word::Bold:
        ch.bold = on;
        break;
    case Word::Italic:
        ch.italic = on;
        break;
    case Word::Underline:
        ch.underline = on;
        break;
    case Word::UnderlineNone:
        ch.underline = false;
        break;
    case Word::Strike:
        ch.strike = on;
        break;
    case Word::Hidden:
        ch.hidden = on;
        break;
    case Word::Colour:
        // A negative index falls back to 0, which means the automatic colour.
        ch.colour = hasParam ? qMax(0, param) : 0;
        break;
    case Word::Highlight:
        ch.highlight = hasParam ? qMax(0, param) : 0;
        break;
    case Word::Super:
        ch.vertical = on ? QTextCharFormat::AlignSuperScript : QTextCharFormat::AlignNormal;
        break;
    case Word::Sub:
        ch.vertical = on ? QTextCharFormat::AlignSubScript : QTextCharFormat::AlignNormal;
        break;
    case Word::NoSuperSub:
        ch.vertical = QTextCharFormat::AlignNormal;
        break;
    case Word::Paragraph:
        // \par, \sect, \page and \row all end a paragraph, so each table row becomes its own
        // paragraph.
        endParagraph();
        break;
    case Word::Line:
        character(QChar(kLineSeparator));
        break;
    case Word::Tab:
        // \cell maps here too, so the cells of a row come out separated by tabs.
        character(QLatin1Char('\t'));
        break;
    case Word::ParagraphDefault:
        // \pard resets only the paragraph properties; the character properties stay as they are.
        para = ParaProps();
        break;
    case Word::AlignLeft:
        para.alignment = Qt::AlignLeft;
        break;
    case Word::AlignCentre:
        para.alignment = Qt::AlignHCenter;
        break;
    case Word::AlignRight:
        para.alignment = Qt::AlignRight;
        break;
    case Word::AlignJustify:
        para.alignment = Qt::AlignJustify;
        break;
    case Word::LeftIndent:
        para.left = twips();
        break;
    case Word::RightIndent:
        para.right = twips();
        break;
    case Word::FirstIndent:
        para.first = twips();
        break;
    case Word::SpaceBefore:
        para.before = twips();
        break;
    case Word::SpaceAfter:
        para.after = twips();
        break;
    case Word::Character:
        character(QChar(w.character));
        break;
    default:
        break;
    }
}

void Parser::rawCharacter(QChar c)
{
    const char16_t u = c.unicode();
    // Line ends in the file only separate source lines. Paragraphs come from \par or from an
    // escaped line end.
    if (u == '\r' || u == '\n') return; // line ends of the file are not text
    m_star = false;
    // In byte input, characters of 0x80 and above are undeclared 8-bit bytes. They are buffered
    // like \'hh so they decode in the current code page.
    if (m_bytes && u >= 0x80) {
        if (skipsToken()) return;
        pushByte(uchar(u));
        return;
    }
    // Pending bytes are decoded before this ASCII character, which keeps the text in the order it
    // was read.
    flushBytes();
    if (skipsToken()) return;
    character(c);
}

int Parser::codePageNow() const
{
    // Inside the font table the entry being read supplies the code page, because font names are
    // written in the entry's own character set.
    const Group& g = m_groups.last();
    if (g.destination == Destination::FontTable) return m_font.codePage ? m_font.codePage : m_codePage;
    const auto f = m_fonts.constFind(g.chars.font);
    // Otherwise the current font's code page applies, and the document's if the font is unknown or
    // names none: \f1 from an entry with \fcharset204 decodes in 1251.
    return f != m_fonts.cend() && f->codePage ? f->codePage : m_codePage;
}

void Parser::pushByte(uchar b)
{
    // Bytes inside a picture go straight into its data; the code page does not apply.
    if (group().destination == Destination::Picture) {
        // An escaped byte inside picture data is data.
        m_picture.nibble = -1;
        pictureByte(b);
        return;
    }
    const int cp = codePageNow();
    // A change of code page, for example a font switch between escapes, decodes the bytes already
    // collected, so two code pages never share one decode.
    if (!m_pendingBytes.isEmpty() && cp != m_pendingCodePage) flushBytes();
    m_pendingCodePage = cp;
    m_pendingBytes.append(char(b));
}

void Parser::flushBytes()
{
    if (m_pendingBytes.isEmpty()) return;
    const QString decoded = CodePage::decode(m_pendingCodePage, m_pendingBytes);
    m_pendingBytes.clear();
    // Decoded characters go through character(), so they follow the current destination and run
    // rules like any other character.
    for (const QChar c : decoded)
        character(c);
}

// One character of the current destination.
void Parser::character(QChar c)
{
    Group& g = group();
    switch (g.destination) {
    case Destination::Text: {
        const char16_t u = c.unicode();
        // Hidden text is dropped, not stored with a hidden format.
        if (g.chars.hidden) return;
        // Control characters other than tab are dropped; characters from \line and \par never
        // reach this check.
        if (u < 0x20 && u != '\t') return; // control characters are no text
        // A change of properties hands the current run to the sink and starts a new one. A run
        // therefore never mixes formats.
        if (!m_run.isEmpty() && !(g.chars == m_runProps)) flushRun();
        m_runProps = g.chars;
        m_run.append(c);
        return;
    }
    case Destination::FontTable:
        // A ';' ends an entry. Names are capped at 256 characters and control characters are left
        // out.
        if (c == QLatin1Char(';'))
            commitFont();
        else if (c.unicode() >= 0x20 && m_font.name.size() < 256)
            m_font.name.append(c);
        return;
    case Destination::ColourTable:
        // Only the ';' counts here: "\red255\green0\blue0;" adds red, and a bare ";" adds the
        // automatic entry.
        if (c == QLatin1Char(';')) commitColour();
        return;
    case Destination::Picture: {
        // Hex digits pair up across any whitespace and line ends between them, so "8 9" gives the
        // byte 0x89.
        const int h = hexValue(c);
        if (h < 0) return;
        if (m_picture.nibble < 0) {
            m_picture.nibble = h;
        } else {
            pictureByte(uchar(m_picture.nibble * 16 + h));
            m_picture.nibble = -1;
        }
        return;
    }
    case Destination::Skip:
        return;
    }
}

void Parser::flushRun()
{
    if (m_run.isEmpty()) return;
    // Lone surrogates are mended for each run, just before the run goes to the sink.
    mendSurrogates(m_run);
    m_sink.text(m_run, m_formats ? charFormat(m_runProps) : QTextCharFormat());
    m_run.clear();
}

void Parser::endParagraph()
{
    flushBytes();
    flushRun();
    // The paragraph takes the properties in effect at its mark. A \pard after \par therefore
    // affects only the next paragraph.
    m_sink.endParagraph(m_formats ? blockFormat(group().para) : QTextBlockFormat());
}

void Parser::commitFont()
{
    // An entry without a \fN number is discarded.
    if (m_fontNumber >= 0) {
        m_font.name = m_font.name.trimmed();
        mendSurrogates(m_font.name);
        m_fonts.insert(m_fontNumber, m_font);
    }
    m_fontNumber = -1;
    m_font = Font();
}

void Parser::commitColour()
{
    // An entry without components is the automatic colour (the text's own).
    m_colours.append(m_red < 0 && m_green < 0 && m_blue < 0
                         ? QColor()
                         : QColor(qMax(0, m_red), qMax(0, m_green), qMax(0, m_blue)));
    // Missing components count as 0, so "\red255;" gives QColor(255, 0, 0).
    m_red = m_green = m_blue = -1;
}

void Parser::pictureByte(uchar b)
{
    if (m_picture.tooLarge) return;
    // Once the limit is reached the data is cleared, so no memory stays held by a picture that
    // will be dropped.
    if (m_picture.data.size() >= m_limits.maxPictureBytes) {
        m_picture.tooLarge = true;
        m_picture.data.clear();
        return;
    }
    m_picture.data.append(char(b));
}

void Parser::finishPicture()
{
    // Moved out and reset, so a later \pict starts from an empty state even if this one is dropped
    // below.
    Picture picture = std::move(m_picture);
    m_picture = Picture();
    // Plain-text output, an unknown format, an oversized picture or empty data ends here without
    // any output.
    if (!m_formats || !picture.format || picture.tooLarge || picture.data.isEmpty()) return;
    QBuffer buffer(&picture.data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, picture.format);
    // size() reads only the image header. Oversized pictures are rejected against maxPicturePixels
    // before any pixels are decoded.
    const QSize size = reader.size();
    if (!size.isValid() || qint64(size.width()) * size.height() > m_limits.maxPicturePixels) return;
    const QImage image = reader.read();
    if (image.isNull()) return;
    // The size it is shown at: the goal size scaled, else the picture's own.
    const double w = picture.widthGoal > 0 ? picture.widthGoal * picture.scaleX / 100.0 / Rtf::TwipsPerPixel
                                           : image.width() * picture.scaleX / 100.0;
    const double h = picture.heightGoal > 0 ? picture.heightGoal * picture.scaleY / 100.0 / Rtf::TwipsPerPixel
                                            : image.height() * picture.scaleY / 100.0;
    // Text read before the picture goes to the sink first, so the picture appears after it.
    flushRun();
    m_sink.image(image, QSizeF(qBound(1.0, w, 4096.0), qBound(1.0, h, 4096.0)));
}

QTextCharFormat Parser::charFormat(const CharProps& p) const
{
    QTextCharFormat f;
    // The family is set only for a table entry with a name; otherwise the document's default font
    // shows.
    const auto font = m_fonts.constFind(p.font);
    if (font != m_fonts.cend() && !font->name.isEmpty()) f.setFontFamilies(QStringList{font->name});
    // Half-points are halved, so the default 24 gives 12 pt.
    f.setFontPointSize(p.halfPoints / 2.0);
    f.setFontWeight(p.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(p.italic);
    f.setFontUnderline(p.underline);
    f.setFontStrikeOut(p.strike);
    f.setVerticalAlignment(p.vertical);
    // Index 0, an index past the table and an automatic (invalid) entry all leave the colour
    // unset.
    if (p.colour > 0 && p.colour < m_colours.size() && m_colours.at(p.colour).isValid())
        f.setForeground(m_colours.at(p.colour));
    if (p.highlight > 0 && p.highlight < m_colours.size() && m_colours.at(p.highlight).isValid())
        f.setBackground(m_colours.at(p.highlight));
    return f;
}

QTextBlockFormat Parser::blockFormat(const ParaProps& p) const
{
    QTextBlockFormat f;
    f.setAlignment(p.alignment);
    // Every length is divided by 15: \fi-360 becomes a first-line indent of -24 pixels.
    f.setLeftMargin(p.left / Rtf::TwipsPerPixel);
    f.setRightMargin(p.right / Rtf::TwipsPerPixel);
    f.setTextIndent(p.first / Rtf::TwipsPerPixel);
    f.setTopMargin(p.before / Rtf::TwipsPerPixel);
    f.setBottomMargin(p.after / Rtf::TwipsPerPixel);
    return f;
}

// --- sinks -----------------------------------------------------------------------------

class DocumentSink : public RtfReader::Sink
{
public:
    explicit DocumentSink(QTextDocument* document) : m_document(document)
    {
        // The document is cleared at once, even if the input then turns out not to be rich text.
        m_document->clear();
        m_cursor = QTextCursor(m_document);
    }
    bool wantsFormats() const override { return true; }
    void text(const QString& text, const QTextCharFormat& format) override
    {
        openBlock();
        m_cursor.insertText(text, format);
    }
    void endParagraph(const QTextBlockFormat& format) override
    {
        // A pending paragraph is opened first, so the format goes to the block this mark ends and
        // not to the one before.
        openBlock();
        m_cursor.setBlockFormat(format);
        // The next block is opened only when content arrives, so a final \par does not leave an
        // empty last paragraph.
        m_blockPending = true;
    }
    void image(const QImage& image, const QSizeF& size) override
    {
        openBlock();
        // A counter per sink gives each image its own resource name within the document.
        const QUrl name(QStringLiteral("rtf-image:%1").arg(++m_images));
        m_document->addResource(QTextDocument::ImageResource, name, image);
        QTextImageFormat f;
        f.setName(name.toString());
        f.setWidth(size.width());
        f.setHeight(size.height());
        m_cursor.insertImage(f);
    }
    void finish(const QTextBlockFormat& format) override
    {
        // When the last paragraph already had its mark, its format is already set, and the state
        // at the end of the text is not applied.
        if (!m_blockPending) m_cursor.setBlockFormat(format);
    }

private:
    // A paragraph mark opens the next paragraph only when something follows it.
    void openBlock()
    {
        if (!m_blockPending) return;
        // The new block first copies the previous block's format. Its own mark, if it has one,
        // replaces that format later.
        m_cursor.insertBlock(m_cursor.blockFormat());
        m_blockPending = false;
    }

    QTextDocument* m_document;
    QTextCursor m_cursor;
    bool m_blockPending = false;
    int m_images = 0;
};

class PlainTextSink : public RtfReader::Sink
{
public:
    // Paragraphs are joined by single newlines with none at the end: "{\rtf1 a\par b\par}" gives
    // "a\nb".
    QString result;

    bool wantsFormats() const override { return false; }
    void text(const QString& text, const QTextCharFormat&) override
    {
        openBlock();
        for (const QChar c : text)
            result.append(c.unicode() == kLineSeparator ? QChar(QLatin1Char('\n')) : c);
    }
    void endParagraph(const QTextBlockFormat&) override
    {
        openBlock();
        m_blockPending = true;
    }
    void image(const QImage&, const QSizeF&) override {}
    void finish(const QTextBlockFormat&) override {}

private:
    void openBlock()
    {
        if (!m_blockPending) return;
        result.append(QLatin1Char('\n'));
        m_blockPending = false;
    }
    bool m_blockPending = false;
};

QString latin1Units(const QByteArray& bytes)
{
    // The parser gets each byte back through uchar(u) when it reads byte input.
    return QString::fromLatin1(bytes); // every byte one character of the same value
}

} // namespace

bool RtfReader::fail(const QString& error, qsizetype offset)
{
    m_error = error;
    m_errorOffset = offset;
    return false;
}

bool RtfReader::parse(const QString& input, bool bytes, Sink& sink)
{
    // Earlier errors are cleared, so error state describes only this call.
    m_error.clear();
    m_errorOffset = -1;
    Parser parser(input, bytes, sink, m_limits);
    if (parser.run()) return true;
    return fail(parser.error(), parser.offset());
}

bool RtfReader::read(const QByteArray& rtf, QTextDocument* document)
{
    DocumentSink sink(document);
    // Text that is not rich is still shown, decoded as 1252, if within the size limit, yet the
    // call returns false with the reason.
    if (!Rtf::isRichText(rtf)) {
        if (rtf.size() <= m_limits.maxBytes)
            document->setPlainText(CodePage::decode(Rtf::DefaultCodePage, rtf));
        return fail(rtf.size() > m_limits.maxBytes
                        ? QStringLiteral("The text is larger than %1 bytes.").arg(m_limits.maxBytes)
                        : QStringLiteral("The text is not rich text."),
                    0);
    }
    // Byte input goes to the parser with one character per byte, and bytes=true, so code pages
    // decide how they are decoded.
    return parse(latin1Units(rtf), true, sink);
}

bool RtfReader::read(const QString& rtf, QTextDocument* document)
{
    DocumentSink sink(document);
    if (!Rtf::isRichText(rtf)) {
        // Text that is not rich is shown as it is, if within the size limit, and the call still
        // returns false.
        if (rtf.size() <= m_limits.maxBytes) document->setPlainText(rtf);
        return fail(rtf.size() > m_limits.maxBytes
                        ? QStringLiteral("The text is larger than %1 bytes.").arg(m_limits.maxBytes)
                        : QStringLiteral("The text is not rich text."),
                    0);
    }
    return parse(rtf, false, sink);
}

QString RtfReader::plainText(const QString& rtf)
{
    // Text that is not rich is returned unchanged.
    if (!Rtf::isRichText(rtf)) return rtf;
    PlainTextSink sink;
    // A default RtfReader supplies the limits. A failed parse is not reported; the result holds
    // whatever text was read before the failure.
    RtfReader().parse(rtf, false, sink);
    return sink.result;
}

QString RtfReader::plainText(const QByteArray& rtf)
{
    // Bytes that are not rich text are decoded as 1252 and returned.
    if (!Rtf::isRichText(rtf)) return CodePage::decode(Rtf::DefaultCodePage, rtf);
    PlainTextSink sink;
    RtfReader().parse(latin1Units(rtf), true, sink);
    return sink.result;
}
