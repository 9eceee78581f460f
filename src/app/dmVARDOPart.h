#pragma once
// The pieces every subsystem group of the configuration data module is made of (see
// dmVARDO.h for the pattern): the group's base, which reaches the whole module, the list
// of groups the module is built from, and the field declarations of the catalogue.
#include "foundation/KvMSSearchQuery.h"
#include "platform/DataSet.h"
#include "platform/Field.h"

#include <QString>
#include <QVariant>

class TdtmVARDO;

// The base of a subsystem group: Group is the group's own class. A group builds its
// datasets in Create() (fields, rules, the data sources beside them) and sets their sort
// orders in SetSortOrders() (the module's creation handler calls it; a group without
// orders keeps this empty one).
template <class Group> class TVardoPart
{
protected:
    TdtmVARDO& Module(); // the module this group is part of (defined in dmVARDO.h)
    void SetSortOrders() {}
};

// The groups a module is made of, each a base part of it; CreateParts() and
// SetPartsSortOrders() run every group's Create() and SetSortOrders() in list order.
template <class... Parts> class TVardoParts : public Parts...
{
protected:
    void CreateParts() { (Parts::Create(), ...); }
    void SetPartsSortOrders() { (Parts::SetSortOrders(), ...); }
};

namespace VardoCatalogue {

// Declares the fields of a dataset in order: Decl(ds).str("COURT", 20).str(...)...
class Decl
{
public:
    explicit Decl(DataSet* ds) : m_ds(ds) {}

    Decl& str(const char* name, int size, const char* label = nullptr)
    {
        return add(name, FieldType::String, size, label);
    }
    Decl& integer(const char* name, const char* label = nullptr)
    {
        return add(name, FieldType::Integer, 0, label);
    }
    Decl& small(const char* name) { return add(name, FieldType::SmallInt, 0, nullptr); }
    Decl& int64(const char* name) { return add(name, FieldType::LargeInt, 0, nullptr); }
    Decl& identity(const char* name) { return add(name, FieldType::AutoInc, 0, nullptr); }
    Decl& boolean(const char* name, const char* label = nullptr)
    {
        return add(name, FieldType::Boolean, 0, label);
    }
    Decl& datetime(const char* name) { return add(name, FieldType::DateTime, 0, nullptr); }
    Decl& flt(const char* name) { return add(name, FieldType::Float, 0, nullptr); }
    // A float shown as an amount of money.
    Decl& money(const char* name)
    {
        add(name, FieldType::Float, 0, nullptr);
        m_last->setDisplayFormat(QStringLiteral("#,##0.00"));
        return *this;
    }
    Decl& currency(const char* name) { return add(name, FieldType::Currency, 0, nullptr); }
    Decl& memo(const char* name, const char* label = nullptr) { return add(name, FieldType::Memo, 0, label); }
    Decl& uniqueKey() { return add("UNIQUEKEY", FieldType::String, 22, nullptr); }
    Decl& uniqueKey25() { return add("UniqueKey", FieldType::String, 25, nullptr); }
    Decl& calculated(const char* name, int size)
    {
        m_last = m_ds->addField(QString::fromLatin1(name), FieldType::String, size, FieldKind::Calculated);
        return *this;
    }

    // Modifiers of the field declared last.
    Decl& def(const QVariant& v)
    {
        m_last->setDefaultValue(v);
        return *this;
    }
    Decl& readOnly()
    {
        m_last->setReadOnly(true);
        return *this;
    }
    Decl& format(const QString& f)
    {
        m_last->setDisplayFormat(f);
        return *this;
    }

private:
    Decl& add(const char* name, FieldType type, int size, const char* label)
    {
        m_last = m_ds->addField(QString::fromLatin1(name), type, size);
        if (label) m_last->setDisplayLabel(QString::fromLatin1(label));
        return *this;
    }
    DataSet* m_ds;
    Field* m_last = nullptr;
};

// A case-insensitive search index of a search query.
inline TIndexDef index(const char* name, const char* fields)
{
    return TIndexDef{QString::fromLatin1(name), QString::fromLatin1(fields), TIndexDef::CaseInsensitive};
}

} // namespace VardoCatalogue
