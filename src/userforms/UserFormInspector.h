#pragma once
// The object inspector of the form designer: the published properties of the selected
// control, from the run time's class table, one row each with an editor for its kind of
// value (text, number, yes/no, one of a list, a set, a colour, a font, lines). Events and
// the hidden properties (DataSource) are never listed, so a designed form can neither
// call code nor lose its binding. Edits go into the control's stored object (only
// properties its class has) and, where the run time shows them, onto the live control.
//
// Name is validated: a valid identifier, not used by another object of the form; the
// parts the form needs by name (dsDataSource, sbxClassificationForm, Exit1, MainMenu1,
// P1) are never renamed. DataField offers the configured fields of the control's kind.
#include <QByteArray>
#include <QPointer>
#include <QStringList>
#include <QTableWidget>
#include <functional>

class FormValue;
class UserFormDesignLink;

class UserFormInspector : public QTableWidget
{
    Q_OBJECT
public:
    explicit UserFormInspector(QWidget* parent = nullptr);

    void SetLink(UserFormDesignLink* link) { m_link = link; }
    void SetHiddenProps(const QStringList& names) { m_hidden = names; }
    // The field names a control of this class may show (its DataField list).
    void SetFieldList(std::function<QStringList(const QByteArray& className)> fields)
    {
        m_fields = std::move(fields);
    }

    QWidget* Instance() const { return m_instance; }
    void SetInstance(QWidget* control);
    // Lists the instance's properties again with their stored values.
    void Update();

    // The listed properties, in order.
    QStringList ListedProperties() const;
    // The editor of a listed property (null when not listed).
    QWidget* Editor(const QByteArray& name) const;
    // The values DataField's drop-down offers for the instance.
    QStringList DataFieldValues() const;

    // Sets a property from its text as the editor gives it (enumerations by name, sets
    // as "[a,b]", colours as names or "$00BBGGRR", booleans "True"/"False", lines
    // separated by line feeds). False, after saying why, when the text is not a value of
    // the property or the property cannot be changed.
    bool SetPropertyText(const QByteArray& name, const QString& text);
    bool SetFont(const QFont& font);

    // The names the form needs and that are never changed.
    static const QStringList& ProtectedNames();

private:
    bool rename(const QString& name);
    bool store(const QByteArray& name, const FormValue& value);
    void applyLive(const QByteArray& name);
    QString valueText(const QByteArray& name) const;
    void addRow(const QByteArray& name, QWidget* editor);

    QPointer<UserFormDesignLink> m_link;
    QPointer<QWidget> m_instance;
    QStringList m_hidden;
    std::function<QStringList(const QByteArray&)> m_fields;
    QList<QByteArray> m_rows;
};
