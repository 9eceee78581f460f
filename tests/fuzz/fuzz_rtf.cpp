// Rich text on any bytes: read into a document (as stored bytes and as database text),
// laid out, and read as plain text, which must say what the document says.
#include "rtf/RtfReader.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Documents lay out with fonts, which need the application object.
void ensureApplication()
{
    if (QCoreApplication::instance()) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz_rtf";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
}

// The document's text as the plain-text reading gives it: the document's own line and
// paragraph separators, no-break spaces and pictures aside.
QString comparable(QString text)
{
    for (QChar& c : text) {
        if (c == QChar::LineSeparator || c == QChar::ParagraphSeparator) c = QLatin1Char('\n');
        if (c == QChar::Nbsp) c = QLatin1Char(' ');
    }
    text.remove(QChar::ObjectReplacementCharacter);
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ensureApplication();
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    RtfReader::Limits limits;
    limits.maxBytes = 256 * 1024;
    RtfReader reader(limits);
    QTextDocument document;
    const bool ok = reader.read(bytes, &document);
    (void)document.documentLayout()->documentSize();
    if (ok && comparable(document.toPlainText()) != comparable(RtfReader::plainText(bytes))) std::abort();

    const QString text = QString::fromUtf8(bytes);
    (void)reader.read(text, &document);
    (void)RtfReader::plainText(text);
    return 0;
}
