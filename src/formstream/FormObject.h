#pragma once
// One object of a stored form: its class name, component name, properties and the
// objects it owns, in stream order. Objects of classes nobody here knows are kept as
// they were read, so that writing the form gives them back.
//
//   for (int i = 0; i < form.childCount(); ++i)
//       if (form.child(i)->className() == "TLabel") ...
//   if (FormObject* ds = form.findChild("dsDataSource")) ...
//
// Children are owned by their parent and keep their address while the tree changes
// elsewhere; copying an object copies its whole subtree.
#include "formstream/FormValue.h"

#include <memory>

class FormObject
{
public:
    // Bits of the prefix byte, whose upper four bits are always set.
    enum PrefixFlag : quint8
    {
        Inherited = 0x01,
        ChildPosition = 0x02, // followed by an integer value
        Inline = 0x04,
    };

    FormObject() = default;
    FormObject(const QByteArray& className, const QByteArray& name);
    FormObject(const FormObject& other);
    FormObject& operator=(const FormObject& other);
    FormObject(FormObject&& other) noexcept;
    FormObject& operator=(FormObject&& other) noexcept;
    ~FormObject();

    // As stored: 8-bit names.
    const QByteArray& className() const { return m_className; }
    void setClassName(const QByteArray& className) { m_className = className; }
    const QByteArray& name() const { return m_name; }
    void setName(const QByteArray& name) { m_name = name; }
    // The names as text (Windows-1252).
    QString classNameText() const;
    QString nameText() const;

    // The prefix byte: present for inherited, inline or ordered objects (and kept as it
    // was when a stream had one without any of these). prefixFlags() is its low four bits.
    bool hasPrefix() const { return m_hasPrefix; }
    quint8 prefixFlags() const { return m_prefixFlags; }
    bool isInherited() const { return m_prefixFlags & Inherited; }
    bool isInline() const { return m_prefixFlags & Inline; }
    // The explicit child position (flag ChildPosition); nullptr when there is none.
    const FormValue* childPosition() const { return m_childPosition ? &*m_childPosition : nullptr; }
    // Sets the prefix: flags (low four bits); position required exactly when the flags
    // hold ChildPosition. No flags and no position remove the prefix byte.
    void setPrefix(quint8 flags, std::optional<FormValue> position = std::nullopt);

    FormProperties& properties() { return m_properties; }
    const FormProperties& properties() const { return m_properties; }
    // Shortcut for properties().value(name).
    const FormValue* value(QByteArrayView name) const { return m_properties.value(name); }

    FormObject* parent() const { return m_parent; }
    int childCount() const { return int(m_children.size()); }
    FormObject* child(int i) const { return m_children[size_t(i)].get(); }
    int indexOfChild(const FormObject* child) const;
    // Adds a copy of child at the end (or at index); returns the object now in the tree.
    FormObject* appendChild(FormObject child);
    FormObject* insertChild(int index, FormObject child);
    // Removes the child and hands it over.
    std::unique_ptr<FormObject> takeChild(int index);
    // The first object of this name among the children, their children and so on
    // (depth first, in stream order); nullptr when none. An empty name finds nothing.
    FormObject* findChild(QByteArrayView name) const;

    // Same names, prefix, properties and children.
    bool operator==(const FormObject& other) const;
    bool operator!=(const FormObject& other) const { return !(*this == other); }

private:
    void copyFrom(const FormObject& other);
    void adoptChildren();

    QByteArray m_className;
    QByteArray m_name;
    bool m_hasPrefix = false;
    quint8 m_prefixFlags = 0;
    std::optional<FormValue> m_childPosition;
    FormProperties m_properties;
    std::vector<std::unique_ptr<FormObject>> m_children;
    FormObject* m_parent = nullptr;

    friend class FormStreamReader;
};
