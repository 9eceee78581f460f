// Stored-form streams on any bytes: what reads must write back to the very same bytes,
// show as text, and survive an edit that is written and read again; what does not read
// gives an error with an offset inside the input.
#include "formstream/FormDocument.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    FormStreamLimits limits;
    limits.maxBytes = 1024 * 1024;
    limits.maxValues = 64 * 1024;
    FormStreamError error;
    std::optional<FormDocument> form = FormDocument::read(bytes, &error, limits);
    if (!form) {
        if (error.offset < 0 || error.offset > bytes.size() || error.message.isEmpty()) std::abort();
        return 0;
    }
    if (form->write(nullptr, limits) != bytes) std::abort();
    (void)form->toText();

    // An edit of the root's first property (or a new one) keeps every other byte's
    // meaning: the edited form reads back as the same tree.
    FormProperties& props = form->root().properties();
    const QByteArray name = props.isEmpty() ? QByteArray("Caption") : props.at(0).name;
    if (const FormValue* old = props.value(name); old && old->isInteger())
        props.setInteger(name, old->toInteger() ^ 0x12345);
    else
        props.setText(name, QStringLiteral("Edited \u00e9\u0416"));
    const QByteArray edited = form->write(nullptr, limits);
    if (edited.isEmpty()) return 0; // the edit made it larger than the limits allow
    const std::optional<FormDocument> back = FormDocument::read(edited, nullptr, limits);
    if (!back || back->root() != form->root() || back->write(nullptr, limits) != edited) std::abort();
    return 0;
}
