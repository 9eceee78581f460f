/*
 * Implements the form object tree. Each object owns its children through unique pointers, and each
 * child keeps a raw pointer back to its parent. Copies rebuild the subtree node by node, moves
 * hand the nodes over unchanged, and both finish with adoptChildren so every child points at the
 * object that now holds it. Insertion and removal keep that back pointer right; equality and
 * search walk the subtree recursively.
 */
#include "formstream/FormObject.h"

#include "platform/CodePage.h"

#include <algorithm>

FormObject::FormObject(const QByteArray& className, const QByteArray& name)
    : m_className(className), m_name(name)
{
}

// The parent pointer is not copied and stays null, so a copy starts outside any tree.
FormObject::FormObject(const FormObject& other)
{
    copyFrom(other);
}

FormObject& FormObject::operator=(const FormObject& other)
{
    if (this != &other) {
        // Building the copy first matters when other is a descendant. The move releases this
        // object's old children, and other with them, only after other has been read in full.
        FormObject copy(other); // other may live below this object
        *this = std::move(copy);
    }
    return *this;
}

// The child nodes are taken without reallocation, so their addresses stay valid. m_parent is not
// taken, so the new object starts without a parent.
FormObject::FormObject(FormObject&& other) noexcept
    : m_className(std::move(other.m_className)), m_name(std::move(other.m_name)),
      m_hasPrefix(other.m_hasPrefix), m_prefixFlags(other.m_prefixFlags),
      m_childPosition(std::move(other.m_childPosition)), m_properties(std::move(other.m_properties)),
      m_children(std::move(other.m_children))
{
    // The moved nodes still point at other as their parent; this re-points them.
    adoptChildren();
}

FormObject& FormObject::operator=(FormObject&& other) noexcept
{
    // This object's own m_parent is kept, so an object assigned in place stays where it is in its
    // tree.
    if (this != &other) {
        m_className = std::move(other.m_className);
        m_name = std::move(other.m_name);
        m_hasPrefix = other.m_hasPrefix;
        m_prefixFlags = other.m_prefixFlags;
        m_childPosition = std::move(other.m_childPosition);
        m_properties = std::move(other.m_properties);
        m_children = std::move(other.m_children);
        adoptChildren();
    }
    return *this;
}

FormObject::~FormObject() = default;

void FormObject::copyFrom(const FormObject& other)
{
    m_className = other.m_className;
    m_name = other.m_name;
    m_hasPrefix = other.m_hasPrefix;
    m_prefixFlags = other.m_prefixFlags;
    m_childPosition = other.m_childPosition;
    m_properties = other.m_properties;
    // Each child is copied through the copy constructor, which copies its own children in turn, so
    // the whole subtree is duplicated.
    m_children.clear();
    m_children.reserve(other.m_children.size());
    for (const auto& child : other.m_children)
        m_children.push_back(std::make_unique<FormObject>(*child));
    adoptChildren();
}

void FormObject::adoptChildren()
{
    for (const auto& child : m_children)
        child->m_parent = this;
}

QString FormObject::classNameText() const
{
    return CodePage::fromWindows1252(m_className);
}

QString FormObject::nameText() const
{
    return CodePage::fromWindows1252(m_name);
}

void FormObject::setPrefix(quint8 flags, std::optional<FormValue> position)
{
    // Only the low four bits are kept, so 0xF3 keeps 0x03 and with it the position. Flags of zero
    // clear both the position and the prefix.
    m_prefixFlags = flags & 0x0F;
    m_childPosition = (m_prefixFlags & ChildPosition) ? std::move(position) : std::nullopt;
    m_hasPrefix = m_prefixFlags != 0;
}

int FormObject::indexOfChild(const FormObject* child) const
{
    for (size_t i = 0; i < m_children.size(); ++i)
        if (m_children[i].get() == child) return int(i);
    return -1;
}

FormObject* FormObject::appendChild(FormObject child)
{
    return insertChild(childCount(), std::move(child));
}

FormObject* FormObject::insertChild(int index, FormObject child)
{
    // The index is clamped to 0..childCount(). With three children, -1 inserts first and 10
    // appends.
    index = std::clamp(index, 0, childCount());
    auto it = m_children.insert(m_children.begin() + index, std::make_unique<FormObject>(std::move(child)));
    (*it)->m_parent = this;
    return it->get();
}

std::unique_ptr<FormObject> FormObject::takeChild(int index)
{
    // An out-of-range index returns nullptr. The taken node loses its parent pointer but keeps its
    // own children.
    if (index < 0 || index >= childCount()) return nullptr;
    std::unique_ptr<FormObject> taken = std::move(m_children[size_t(index)]);
    m_children.erase(m_children.begin() + index);
    taken->m_parent = nullptr;
    return taken;
}

FormObject* FormObject::findChild(QByteArrayView name) const
{
    if (name.isEmpty()) return nullptr;
    // Pre-order search: a child's name is checked before its subtree, and the whole subtree before
    // the next sibling. A match deep under the first child wins over a later direct child with the
    // same name.
    for (const auto& child : m_children) {
        if (QByteArrayView(child->m_name) == name) return child.get();
        if (FormObject* found = child->findChild(name)) return found;
    }
    return nullptr;
}

bool FormObject::operator==(const FormObject& other) const
{
    // The parent pointer is not compared, so equal subtrees in different places compare equal.
    // Children are compared in order.
    if (m_className != other.m_className || m_name != other.m_name || m_hasPrefix != other.m_hasPrefix ||
        m_prefixFlags != other.m_prefixFlags || m_childPosition != other.m_childPosition ||
        !(m_properties == other.m_properties) || m_children.size() != other.m_children.size())
        return false;
    for (size_t i = 0; i < m_children.size(); ++i)
        if (*m_children[i] != *other.m_children[i]) return false;
    return true;
}
