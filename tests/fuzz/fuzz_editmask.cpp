// Input masks on any input: the first line is the mask, the rest the text checked
// against it, as typed and with literals filled in.
#include "platform/EditMask.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString input = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype newline = input.indexOf(QLatin1Char('\n'));
    const QString mask = newline < 0 ? input : input.left(newline);
    const QString text = newline < 0 ? QString() : input.mid(newline + 1);
    try {
        const EditMask m(mask);
        (void)m.check(text);
        (void)m.checkFilling(text);
    } catch (const EEditMaskError&) {
        // refused masks are the parser's answer to bad input
    }
    return 0;
}
