#pragma once
// Reads rich text (RTF) into a QTextDocument: what a Windows word processor's rich edit
// control writes, so that formatted descriptions and texts show as they were written.
//
//   QTextDocument doc;
//   RtfReader reader;
//   if (!reader.read(field->asString(), &doc)) qWarning() << reader.errorString();
//   QString shown = RtfReader::plainText(field->asString());   // what a grid cell shows
//
// Read: the font table (\fN, with each font's character set choosing its code page), the
// colour table (\cfN, \highlightN), \fsN, \b \i \ul \strike \v (hidden), \super \sub and
// their 0 / \ulnone / \nosupersub forms, \plain; paragraphs (\par), line breaks (\line),
// tabs (\tab), \pard with \ql \qc \qr \qj, \li \ri \fi \sb \sa; \'hh bytes in the code
// page of the document (\ansicpgN, else Windows-1252) or of the font; \uN with its
// \ucN replacement count; the escapes \\ \{ \} \~ \- \_ and the named punctuation
// (\emdash, \lquote, \bullet, ...). PNG and JPEG pictures become images of the document;
// other pictures, the style sheet, document information, headers, footers, list tables,
// field instructions and every "\*" destination are skipped. Unknown control words are
// ignored. A final paragraph mark adds no empty paragraph.
//
// Damaged input never stops the program: a text that is not rich text, nests deeper than
// Limits::maxDepth, is larger than Limits::maxBytes or ends inside a group is refused
// with an error, and the document then holds what could be read before the fault (for
// text that is not rich text, the text itself).
#include <QByteArray>
#include <QString>

class QTextDocument;

class RtfReader
{
public:
    struct Limits
    {
        int maxDepth = 128;                          // nested groups
        qsizetype maxBytes = 16 * 1024 * 1024;       // the whole text
        qsizetype maxPictureBytes = 4 * 1024 * 1024; // one picture's data
        qint64 maxPicturePixels = 16 * 1024 * 1024;  // one decoded picture
    };

    RtfReader() = default;
    explicit RtfReader(const Limits& limits) : m_limits(limits) {}

    // Replaces the document's content. Bytes: as stored in a file or a binary column,
    // bytes above 127 in the text are in the document's code page. Text: as read from a
    // text column, characters above 127 are themselves. False on damaged input
    // (errorString(), errorOffset()); the document holds what was read.
    bool read(const QByteArray& rtf, QTextDocument* document);
    bool read(const QString& rtf, QTextDocument* document);

    QString errorString() const { return m_error; }
    // Where in the input the fault was found (-1 when there is none).
    qsizetype errorOffset() const { return m_errorOffset; }

    // The text alone: paragraphs and line breaks as "\n", tabs as "\t". A text that is not
    // rich text is returned as it is; damaged rich text gives what could be read.
    static QString plainText(const QString& rtf);
    static QString plainText(const QByteArray& rtf);

    // Where a reading goes (a document, or the text alone); defined with the reader.
    class Sink;

private:
    // bytes: the input's characters are bytes (each below 256), those above 127 in the
    // document's code page.
    bool parse(const QString& input, bool bytes, Sink& sink);
    bool fail(const QString& error, qsizetype offset);

    Limits m_limits;
    QString m_error;
    qsizetype m_errorOffset = -1;
};
