// The rich-text reader on what rich edit controls write: text and its escapes in their code
// pages, skipped destinations, character and paragraph formats, pictures, and damaged or
// oversized input refused with an error while the document keeps what was read.
#include "rtf/Rtf.h"
#include "rtf/RtfReader.h"

#include <QBuffer>
#include <QImage>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// What rich edit writes around a text: header, font and colour tables, the generator.
QByteArray wrapped(const QByteArray& body)
{
    // Font 2 declares character set 204 while the document is code page 1252. Colour entry 0 is
    // empty (automatic), 1 is red and 2 is navy. \fs20 makes the text 10 pt.
    return QByteArray(
               "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}"
               "{\\f1\\froman\\fcharset0 Times New Roman;}{\\f2\\fnil\\fcharset204 Tahoma;}}\r\n"
               "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue128;}\r\n"
               "{\\*\\generator Msftedit 5.41.21.2510;}\\viewkind4\\uc1\\pard\\f0\\fs20 ") +
           body + "\r\n}\r\n";
}

// The character format in effect over the first occurrence of the fragment.
QTextCharFormat formatOf(QTextDocument& doc, const QString& fragment)
{
    const QTextCursor found = doc.find(fragment);
    // A fragment that isn't found gives an empty format, so callers check the find on its own.
    if (found.isNull()) return {};
    QTextCursor at(&doc);
    // charFormat is the format of the character before the cursor, so one past the start gives the
    // fragment's first character.
    at.setPosition(found.selectionStart() + 1); // the format of the character before the cursor
    return at.charFormat();
}

QByteArray pngHex(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // The picture is returned as hex digits, as picture data is written inside \pict.
    return bytes.toHex();
}

} // namespace

class TestRtfReader : public QObject
{
    Q_OBJECT
private slots:
    void plainText_data();
    void plainText();
    void documentTextMatchesPlainText();
    void characterFormats_data();
    void characterFormats();
    void paragraphFormats_data();
    void paragraphFormats();
    void textInputKeepsItsCharacters();
    void pictures();
    void damagedInput_data();
    void damagedInput();
    void limits();
};

void TestRtfReader::plainText_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text");

    // A \par at the end adds no empty line.
    QTest::newRow("paragraphs, the last mark adds nothing")
        << wrapped("First\\par Second\\par") << QStringLiteral("First\nSecond");
    QTest::newRow("an empty paragraph in between")
        << wrapped("A\\par\\par B\\par") << QStringLiteral("A\n\nB");
    QTest::newRow("line break and tab") << wrapped("A\\line B\\tab C") << QStringLiteral("A\nB\tC");
    // A backslash followed by a line end acts as a paragraph mark.
    QTest::newRow("backslash and newline is a paragraph") << wrapped("A\\\r\nB") << QStringLiteral("A\nB");
    QTest::newRow("line ends of the file are not text") << wrapped("A\r\nB") << QStringLiteral("AB");
    // The first blank after \b is its delimiter and the second is text. After \b0 the blank is the
    // delimiter, so "two" and "x" join.
    QTest::newRow("the delimiter blank belongs to the word")
        << wrapped("\\b  two\\b0 x") << QStringLiteral(" twox");
    QTest::newRow("escaped braces and backslash") << wrapped("\\{a\\}\\\\") << QStringLiteral("{a}\\");
    QTest::newRow("no-break space, optional and no-break hyphen")
        << wrapped("a\\~b\\-c\\_d") << QStringLiteral("a\u00A0b\u00ADc\u2011d");
    QTest::newRow("named punctuation")
        << wrapped("\\lquote x\\rquote \\ldblquote y\\rdblquote \\emdash\\endash\\bullet")
        << QStringLiteral("\u2018x\u2019\u201Cy\u201D\u2014\u2013\u2022");
    // Under 1252, \'80 is the euro sign and \'93 and \'94 are curly quotes.
    QTest::newRow("Windows-1252 bytes")
        << wrapped("caf\\'e9 \\'80 \\'93q\\'94") << QStringLiteral("caf\u00E9 \u20AC \u201Cq\u201D");
    QTest::newRow("hex digits in either case") << wrapped("\\'C9\\'e9") << QStringLiteral("\u00C9\u00E9");
    QTest::newRow("document code page")
        << QByteArray("{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8}") << QStringLiteral("\u041F\u0440\u0438");
    // Under font 2 (character set 204) the byte \'cf is Cyrillic; back under font 0 the same byte
    // is Ï.
    QTest::newRow("font character set chooses the code page")
        << wrapped("\\f2\\'cf\\'f0\\f0\\'cf") << QStringLiteral("\u041F\u0440\u00CF");
    // In code page 932 two escaped bytes make one character, and the second byte may be below 128,
    // as \'7b is.
    QTest::newRow("double-byte code page")
        << QByteArray(
               "{\\rtf1\\ansi\\ansicpg932{\\fonttbl{\\f0\\fcharset128 MS Gothic;}}\\f0\\'93\\'fa\\'96\\'7b}")
        << QStringLiteral("\u65E5\u672C");
    QTest::newRow("unicode with its one replacement") << wrapped("\\u8364?x") << QStringLiteral("\u20ACx");
    // The replacement may itself be an escaped byte; it still counts as one.
    QTest::newRow("replacement as an escaped byte") << wrapped("\\u233\\'e9x") << QStringLiteral("\u00E9x");
    QTest::newRow("uc0 has no replacement") << wrapped("\\uc0\\u8364 ?") << QStringLiteral("\u20AC?");
    QTest::newRow("uc2 skips two") << wrapped("\\uc2\\u8364 ??x") << QStringLiteral("\u20ACx");
    // Negative values are signed 16-bit units: -10179 + 65536 = 0xD83D and -8704 + 65536 = 0xDE00,
    // a pair making U+1F600.
    QTest::newRow("negative unicode, a surrogate pair")
        << wrapped("\\u-10179?\\u-8704?") << QString::fromUtf8("\xF0\x9F\x98\x80");
    // The group closes before three replacements are used up, so the x after it is kept.
    QTest::newRow("a group ends the replacement")
        << wrapped("{\\uc3\\u8364 ?}x") << QStringLiteral("\u20ACx");
    QTest::newRow("uc belongs to its group") << wrapped("{\\uc0 a}\\u8364?x") << QStringLiteral("a\u20ACx");
    // A high surrogate with no low one after it becomes U+FFFD.
    QTest::newRow("lone surrogate replaced") << wrapped("\\u-10179?x") << QStringLiteral("\uFFFDx");
    QTest::newRow("tables, style sheet and information skipped")
        << QByteArray("{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red1\\green2\\blue3;}{\\stylesheet{\\s0 "
                      "Normal;}}{\\info{\\title T}{\\author A}}Body}")
        << QStringLiteral("Body");
    QTest::newRow("starred destinations skipped, nested too")
        << wrapped("a{\\*\\unknown {x}{\\b y}}b{\\*\\bkmkstart m}c") << QStringLiteral("abc");
    // The field instruction is dropped and only its result is text.
    QTest::newRow("field result kept, instruction skipped")
        << wrapped("{\\field{\\*\\fldinst HYPERLINK \"http://x\"}{\\fldrslt link}}")
        << QStringLiteral("link");
    QTest::newRow("headers and footers skipped")
        << wrapped("{\\header H}{\\footer F}T") << QStringLiteral("T");
    QTest::newRow("hidden text") << wrapped("a\\v hidden\\v0 b") << QStringLiteral("ab");
    // Unknown words are dropped with their numbers, negative ones too, and with the blank that
    // ends them.
    QTest::newRow("unknown words ignored") << wrapped("\\foo12 a\\bar-3 b\\qqq c") << QStringLiteral("abc");
    // \bin3 takes the three bytes "x}y" as data, so the brace among them does not close the group.
    QTest::newRow("binary data skipped") << wrapped("a{\\*\\blob\\bin3 x}y}b") << QStringLiteral("ab");
    QTest::newRow("picture data is no text")
        << wrapped("a{\\pict\\wmetafile8\\picw10 0100090000}b") << QStringLiteral("ab");
    QTest::newRow("text after the outermost group ignored")
        << QByteArray("{\\rtf1 in}out") << QStringLiteral("in");
    // Input that isn't rich text comes back unchanged, backslashes included.
    QTest::newRow("not rich text is returned as it is")
        << QByteArray("Plain \\b text") << QStringLiteral("Plain \\b text");
}

void TestRtfReader::plainText()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, text);
    QCOMPARE(RtfReader::plainText(rtf), text);
    // As database text (every character below 128 here, or the same byte values).
    QCOMPARE(RtfReader::plainText(QString::fromLatin1(rtf)), text);
}

void TestRtfReader::documentTextMatchesPlainText()
{
    const QByteArray rtf = wrapped("One \\b two\\b0\\par\\qc Three\\line four\\tab five\\par\\par Six\\par");
    QTextDocument doc;
    RtfReader reader;
    QVERIFY2(reader.read(rtf, &doc), qPrintable(reader.errorString()));
    QCOMPARE(doc.blockCount(), 4);
    // The four blocks are "One two", "Three…five", an empty one and "Six". toPlainText turns the
    // line break inside the second into "\n", matching plainText.
    QCOMPARE(doc.toPlainText(), RtfReader::plainText(rtf));
}

void TestRtfReader::characterFormats_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("fragment");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<bool>("underline");
    QTest::addColumn<bool>("strike");
    QTest::addColumn<QString>("colour"); // empty: the automatic colour
    QTest::addColumn<QString>("family");
    QTest::addColumn<double>("points");

    // All rows read one body and check the format of a different fragment. \cf picks from the
    // header's colour table and \f from its font table.
    const QByteArray body =
        "plain \\b bold\\b0  \\i italic\\i0  \\ul under\\ulnone  \\ul x\\ul0 y \\uldb dbl\\ul0  \\strike "
        "gone\\strike0 "
        " \\cf1 red\\cf2 navy\\cf0 auto \\f1 times\\f0  \\fs32 big\\fs20  {\\b\\i grouped} after "
        "\\b\\i\\ul\\cf1 all\\plain  reset";
    QTest::newRow("plain") << body << "plain" << false << false << false << false << ""
                           << "Arial" << 10.0;
    QTest::newRow("bold") << body << "bold" << true << false << false << false << ""
                          << "Arial" << 10.0;
    QTest::newRow("b0 ends bold") << body << "italic" << false << true << false << false << ""
                                  << "Arial" << 10.0;
    QTest::newRow("underline") << body << "under" << false << false << true << false << ""
                               << "Arial" << 10.0;
    QTest::newRow("ul0 ends underline") << body << "y " << false << false << false << false << ""
                                        << "Arial" << 10.0;
    QTest::newRow("double underline") << body << "dbl" << false << false << true << false << ""
                                      << "Arial" << 10.0;
    QTest::newRow("strike") << body << "gone" << false << false << false << true << ""
                            << "Arial" << 10.0;
    QTest::newRow("colour table") << body << "red" << false << false << false << false << "#ff0000"
                                  << "Arial" << 10.0;
    QTest::newRow("second colour") << body << "navy" << false << false << false << false << "#000080"
                                   << "Arial" << 10.0;
    QTest::newRow("cf0 is automatic") << body << "auto" << false << false << false << false << ""
                                      << "Arial" << 10.0;
    QTest::newRow("font table") << body << "times" << false << false << false << false << ""
                                << "Times New Roman" << 10.0;
    QTest::newRow("half-points") << body << "big" << false << false << false << false << ""
                                 << "Arial" << 16.0;
    QTest::newRow("group sets") << body << "grouped" << true << true << false << false << ""
                                << "Arial" << 10.0;
    QTest::newRow("group closing restores") << body << "after" << false << false << false << false << ""
                                            << "Arial" << 10.0;
    QTest::newRow("all at once") << body << "all" << true << true << true << false << "#ff0000"
                                 << "Arial" << 10.0;
    // After \plain the size is 12 pt, not the 10 pt set by \fs20 in the header; the family goes
    // back to font 0.
    QTest::newRow("plain resets to the default font and size")
        << body << "reset" << false << false << false << false << ""
        << "Arial" << 12.0;
}

void TestRtfReader::characterFormats()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, fragment);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    QFETCH(bool, underline);
    QFETCH(bool, strike);
    QFETCH(QString, colour);
    QFETCH(QString, family);
    QFETCH(double, points);
    QTextDocument doc;
    RtfReader reader;
    QVERIFY2(reader.read(wrapped(body), &doc), qPrintable(reader.errorString()));
    QVERIFY2(!doc.find(fragment).isNull(), qPrintable(doc.toPlainText()));
    const QTextCharFormat f = formatOf(doc, fragment);
    // Bold is any weight at or above QFont::Bold.
    QCOMPARE(f.fontWeight() >= QFont::Bold, bold);
    QCOMPARE(f.fontItalic(), italic);
    QCOMPARE(f.fontUnderline(), underline);
    QCOMPARE(f.fontStrikeOut(), strike);
    // A colour is compared only where a foreground is set; the automatic colour sets none.
    QCOMPARE(f.hasProperty(QTextFormat::ForegroundBrush) ? f.foreground().color().name() : QString(), colour);
    QCOMPARE(f.fontFamilies().toStringList().value(0), family);
    QCOMPARE(f.fontPointSize(), points);
}

void TestRtfReader::paragraphFormats_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("block");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<double>("left");
    QTest::addColumn<double>("right");
    QTest::addColumn<double>("indent");

    // The body gives seven paragraphs; the last has no \par. Indents are in twips, and at 15 twips
    // a pixel 720 gives 48, 1440 gives 96 and -360 gives -24.
    const QByteArray body = "left\\par\\qc centred\\par\\qr right\\par\\qj justified\\par"
                            "\\pard\\li720\\ri1440\\fi-360 indented\\par\\pard after pard\\par"
                            "\\qc{\\qr inner} last";
    QTest::newRow("left") << body << 0 << int(Qt::AlignLeft) << 0.0 << 0.0 << 0.0;
    QTest::newRow("centred") << body << 1 << int(Qt::AlignHCenter) << 0.0 << 0.0 << 0.0;
    QTest::newRow("right") << body << 2 << int(Qt::AlignRight) << 0.0 << 0.0 << 0.0;
    QTest::newRow("justified") << body << 3 << int(Qt::AlignJustify) << 0.0 << 0.0 << 0.0;
    QTest::newRow("indents in twips, pard sets left")
        << body << 4 << int(Qt::AlignLeft) << 48.0 << 96.0 << -24.0;
    // The \pard after the indented paragraph drops its alignment and indents again.
    QTest::newRow("pard resets") << body << 5 << int(Qt::AlignLeft) << 0.0 << 0.0 << 0.0;
    // The \qr inside the group ends with it, so the unmarked last paragraph keeps \qc.
    QTest::newRow("last paragraph without a mark, its props when the text ends")
        << body << 6 << int(Qt::AlignHCenter) << 0.0 << 0.0 << 0.0;
}

void TestRtfReader::paragraphFormats()
{
    QFETCH(QByteArray, body);
    QFETCH(int, block);
    QFETCH(int, alignment);
    QFETCH(double, left);
    QFETCH(double, right);
    QFETCH(double, indent);
    QTextDocument doc;
    RtfReader reader;
    QVERIFY2(reader.read(wrapped(body), &doc), qPrintable(reader.errorString()));
    QCOMPARE(doc.blockCount(), 7);
    const QTextBlockFormat f = doc.findBlockByNumber(block).blockFormat();
    QCOMPARE(int(f.alignment() & Qt::AlignHorizontal_Mask), alignment);
    QCOMPARE(f.leftMargin(), left);
    QCOMPARE(f.rightMargin(), right);
    QCOMPARE(f.textIndent(), indent);
}

void TestRtfReader::textInputKeepsItsCharacters()
{
    // A raw character above 127: a byte in the code page when bytes are read, itself in
    // database text.
    QCOMPARE(RtfReader::plainText(QByteArray("{\\rtf1\\ansi caf\xE9}")), QStringLiteral("caf\u00E9"));
    // Bytes above 127 are decoded in the document's code page: 0xE9 in 1252 is é, and 0xCF in 1251
    // is П.
    QCOMPARE(RtfReader::plainText(QByteArray("{\\rtf1\\ansi\\ansicpg1251 \xCF}")), QStringLiteral("\u041F"));
    // In text that is already Unicode the characters are kept as they are, not decoded again.
    QCOMPARE(RtfReader::plainText(QStringLiteral("{\\rtf1\\ansi\\ansicpg1251 \u00CF\u20AC}")),
             QStringLiteral("\u00CF\u20AC"));
}

void TestRtfReader::pictures()
{
    // The 600 by 300 twip goal sizes come out as 40 by 20 pixels.
    const QByteArray rtf = wrapped("A{\\pict\\pngblip\\picw4\\pich2\\picwgoal600\\pichgoal300 " +
                                   pngHex(4, 2) + "}{\\pict\\wmetafile8\\picw10\\pich10 0100090000}B");
    QTextDocument doc;
    RtfReader reader;
    QVERIFY2(reader.read(rtf, &doc), qPrintable(reader.errorString()));
    // U+FFFC marks the one picture in the text; the metafile gives nothing.
    QCOMPARE(doc.toPlainText(), QStringLiteral("A\uFFFCB")); // one picture; the metafile is skipped
    QTextCursor at(&doc);
    // Position 2 is just after the picture, so the format read there is the picture's.
    at.setPosition(2);
    const QTextImageFormat image = at.charFormat().toImageFormat();
    QVERIFY(image.isValid());
    QCOMPARE(image.width(), 40.0); // 600 twips
    QCOMPARE(image.height(), 20.0);
    // The picture is stored as a document resource under the name in its format.
    const QImage stored = doc.resource(QTextDocument::ImageResource, QUrl(image.name())).value<QImage>();
    QCOMPARE(stored.size(), QSize(4, 2));
    // plainText drops pictures, leaving just the two letters.
    QCOMPARE(RtfReader::plainText(rtf), QStringLiteral("AB"));

    // A picture larger than allowed is left out, the text around it stays.
    RtfReader::Limits small;
    // A limit of 4 pixels is below the 8 of the 4 by 2 picture, so it is left out. Reading into
    // the same document leaves only "AB", so nothing of the earlier read remains.
    small.maxPicturePixels = 4;
    RtfReader strict(small);
    QVERIFY(strict.read(rtf, &doc));
    QCOMPARE(doc.toPlainText(), QStringLiteral("AB"));
}

void TestRtfReader::damagedInput_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("kept");

    QTest::newRow("not rich text") << QByteArray("just text") << "not rich text"
                                   << "just text";
    QTest::newRow("empty") << QByteArray() << "not rich text"
                           << "";
    // Text read before the input ran out stays in the document.
    QTest::newRow("ends inside a group") << QByteArray("{\\rtf1 start {\\b bold") << "ends before"
                                         << "start bold";
    QTest::newRow("ends in a control word") << QByteArray("{\\rtf1 ab\\") << "ends before"
                                            << "ab";
    QTest::newRow("ends in an escape") << QByteArray("{\\rtf1 ab\\'4") << "ends before"
                                       << "ab";
    // 200 nested groups go past the default depth of 128; the "ok" read before them is kept.
    QTest::newRow("nests too deeply")
        << "{\\rtf1 ok" + QByteArray(200, '{') + "x" + QByteArray(200, '}') + "}"
        << "deeper than 128"
        << "ok";
}

void TestRtfReader::damagedInput()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, error);
    QFETCH(QString, kept);
    QTextDocument doc;
    RtfReader reader;
    QVERIFY(!reader.read(input, &doc));
    QVERIFY2(reader.errorString().contains(error), qPrintable(reader.errorString()));
    // Every refused input reports an offset of 0 or more.
    QVERIFY(reader.errorOffset() >= 0);
    QCOMPARE(doc.toPlainText(), kept);
}

void TestRtfReader::limits()
{
    RtfReader::Limits limits;
    limits.maxDepth = 3;
    limits.maxBytes = 64;
    RtfReader reader(limits);
    QTextDocument doc;
    // "{\rtf1{{x}}}" goes three groups deep, which is allowed; four fails.
    QVERIFY(reader.read(QByteArray("{\\rtf1{{x}}}"), &doc));
    QVERIFY(!reader.read(QByteArray("{\\rtf1{{{x}}}}"), &doc));
    QVERIFY(reader.errorString().contains(QStringLiteral("deeper than 3")));
    // "{\rtf1 " plus 64 letters and a closing brace is 72 bytes, over the 64 allowed.
    QVERIFY(!reader.read(QByteArray("{\\rtf1 ") + QByteArray(64, 'a') + "}", &doc));
    QVERIFY2(reader.errorString().contains(QStringLiteral("larger than 64")),
             qPrintable(reader.errorString()));
    // The input refused for its size leaves the document empty, although an earlier read had
    // filled it.
    QVERIFY(doc.isEmpty());
    // Binary data counted past the end stops at the end.
    QVERIFY(!reader.read(QByteArray("{\\rtf1{\\bin999999 ab}}"), &doc));
    // Leading blanks are allowed before the header, but "{\rt" is too short to count as rich text.
    QVERIFY(Rtf::isRichText(QByteArray("  {\\rtf1}")));
    QVERIFY(!Rtf::isRichText(QStringLiteral("{\\rt")));
}

QTEST_MAIN(TestRtfReader)
#include "tst_rtfreader.moc"
