#pragma once
// A whole stored form: the binary component stream a form's layout is kept in (the
// FORM_DFM / form_dfm blobs), read into an object tree and written back.
//
//   FormStreamError error;
//   std::optional<FormDocument> form = FormDocument::read(blob, &error);
//   if (!form) return fail(error.text());          // "offset 123: ..."
//   form->root().findChild("lblTitle")->properties().setText("Caption", title);
//   QByteArray stored = form->write();             // only the caption's bytes differ
//
// The stream: the signature "TPF0", then one object record: an optional prefix byte
// (0xF0 and above; bit 0 inherited, bit 1 followed by an integer child position, bit 2
// inline), class name and component name as short strings, the properties (name as a
// short string and one tagged value each) until a zero byte, the child records until a
// zero byte. Bytes after the root object are kept and written back.
//
// Reading checks every length and count against the bytes that remain, and bounds the
// nesting depth, the stream's size and the number of values (FormStreamLimits). A damaged
// stream gives no document at all, so that a stream that failed to read can never be
// written back, and an error naming the byte offset of the fault.
#include "formstream/FormObject.h"

#include <functional>

struct FormStreamError
{
    qsizetype offset = -1; // where in the stream the fault was found; -1 for none
    QString message;

    // "offset N: message" (the message alone without an offset).
    QString text() const;
};

struct FormStreamLimits
{
    int maxDepth = 64;                     // objects, lists and collections inside each other
    qsizetype maxBytes = 64 * 1024 * 1024; // the whole stream
    qsizetype maxValues = 4 * 1024 * 1024; // objects, properties and values together
};

// Whether a class has a property, for the edits of a caller that knows its classes
// (FormDocument::setValue). Classes it does not know are left alone: it answers
// std::nullopt for them.
using FormPropertyCheck =
    std::function<std::optional<bool>(QByteArrayView className, QByteArrayView propertyName)>;

class FormDocument
{
public:
    static constexpr char Signature[] = "TPF0";

    // An empty root object, which cannot be written until it has a class name.
    FormDocument() = default;
    explicit FormDocument(FormObject root) : m_root(std::move(root)) {}

    // The form of a stream; nullopt (and the error) when it is damaged or too large.
    static std::optional<FormDocument> read(const QByteArray& stream, FormStreamError* error = nullptr,
                                            const FormStreamLimits& limits = {});

    // The stream of the form. Empty (and the error) when the tree cannot be stored: an
    // object without class name, a name or short string longer than 255 bytes, a
    // prefix with ChildPosition but no position, a collection item's order value that is
    // not an integer, or nesting deeper than the limits.
    QByteArray write(FormStreamError* error = nullptr, const FormStreamLimits& limits = {}) const;

    // The form in the textual form-resource notation: "object Name: TClass", one
    // "Name = value" line per property, children two blanks further in, "end".
    QString toText() const;
    // The notation of a stream; empty (and the error) when the stream does not read.
    static QString streamToText(const QByteArray& stream, FormStreamError* error = nullptr,
                                const FormStreamLimits& limits = {});

    FormObject& root() { return m_root; }
    const FormObject& root() const { return m_root; }

    // Bytes that followed the root object in the stream, written back after it.
    const QByteArray& trailingBytes() const { return m_trailing; }
    void setTrailingBytes(const QByteArray& bytes) { m_trailing = bytes; }

    // Whether an edit may give the object this property: it has it already (read from a
    // stream), there is no check, or the check does not deny it for the object's class.
    static bool allows(const FormObject& object, QByteArrayView name, const FormPropertyCheck& check);
    // Changes a property of an object of this form when allows() says so: false (and
    // nothing changed) when check says the object's class has no such property.
    static bool setValue(FormObject& object, const QByteArray& name, const FormValue& value,
                         const FormPropertyCheck& check);

private:
    FormObject m_root;
    QByteArray m_trailing;
};
