#pragma once
// A field of a dataset: one column of the current record (or of any fetched row, for
// the grid), with the display rules a data module attaches to it. Fields belong to
// their dataset; they are created when the dataset opens (one per result column) or
// declared by the data module beforehand (persistent fields, calculated and lookup
// fields), in which case only the declared fields exist.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class DataSet;

// Shared by the grid and the data-aware check box: whether a stored value means ticked.
// Returns Qt::PartiallyChecked for null and values that mean neither.
Qt::CheckState checkStateOf(const QVariant& value, const QVariant& checkedValue,
                            const QVariant& uncheckedValue);

enum class FieldType
{
    Unknown,
    String,   // fixed or variable text of size() characters
    Integer,  // 32-bit
    SmallInt, // 16-bit
    LargeInt, // 64-bit
    AutoInc,  // identity assigned by the server, read-only
    Boolean,
    Float,
    Currency,
    Date,
    Time,
    DateTime,
    Memo, // text blob
    Blob  // binary
};

enum class FieldKind
{
    Data,
    Calculated,
    Lookup
};

class Field
{
public:
    using Handler = std::function<void(Field*)>;
    // Replaces the shown text; displayText is true for display, false for editing.
    using GetTextHandler = std::function<void(Field*, QString& text, bool displayText)>;

    Field(DataSet* dataSet, const QString& fieldName, FieldType type, int size, FieldKind kind);
    Field(const Field&) = delete;
    Field& operator=(const Field&) = delete;

    DataSet* dataSet() const { return m_dataSet; }
    QString fieldName() const { return m_fieldName; }
    FieldType dataType() const { return m_type; }
    int size() const { return m_size; }
    FieldKind kind() const { return m_kind; }
    bool isCalculated() const { return m_kind == FieldKind::Calculated; }
    bool isLookup() const { return m_kind == FieldKind::Lookup; }
    // Position in DataSet::fields().
    int index() const { return m_index; }

    QString displayLabel() const { return m_displayLabel.isEmpty() ? m_fieldName : m_displayLabel; }
    void setDisplayLabel(const QString& label) { m_displayLabel = label; }
    // Width in characters for grids and generated record views (default: size, at most 60).
    int displayWidth() const;
    void setDisplayWidth(int chars) { m_displayWidth = chars; }
    bool readOnly() const { return m_readOnly || m_type == FieldType::AutoInc; }
    void setReadOnly(bool on) { m_readOnly = on; }
    bool required() const { return m_required; }
    void setRequired(bool on) { m_required = on; }
    bool visible() const { return m_visible; }
    void setVisible(bool on) { m_visible = on; }
    // Value a new record starts with (before OnNewRecord and the after-insert event).
    QVariant defaultValue() const { return m_defaultValue; }
    void setDefaultValue(const QVariant& v) { m_defaultValue = v; }
    // Format of numbers ("0.00", "#,##0.00") and dates ("MM/dd/yyyy", Qt date syntax).
    QString displayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString& format) { m_displayFormat = format; }
    QString editMask() const { return m_editMask; }
    void setEditMask(const QString& mask) { m_editMask = mask; }

    // Lookup fields: the value is lookupResultField of the lookupDataSet row whose
    // lookupKeyFields equal this dataset's keyFields (";"-separated lists).
    QString keyFields() const { return m_keyFields; }
    DataSet* lookupDataSet() const { return m_lookupDataSet; }
    QString lookupKeyFields() const { return m_lookupKeyFields; }
    QString lookupResultField() const { return m_lookupResultField; }
    void setLookup(const QString& keyFields, DataSet* lookupDataSet, const QString& lookupKeyFields,
                   const QString& lookupResultField);

    // Value of the current record. Null when the dataset has no current record.
    QVariant value() const;
    // Stores a value in the current record (the dataset must be in edit or insert
    // state, or computing calculated fields). OnValidate runs first and may raise to
    // refuse the value; OnChange runs after it is stored.
    void setValue(const QVariant& value);
    bool isNull() const;
    void clear() { setValue(QVariant()); }
    QVariant oldValue() const; // the value before the pending edit

    QString asString() const;
    void setAsString(const QString& text);
    int asInteger() const;
    void setAsInteger(int v) { setValue(v); }
    qint64 asLargeInt() const;
    void setAsLargeInt(qint64 v) { setValue(v); }
    bool asBoolean() const;
    void setAsBoolean(bool v) { setValue(v); }
    double asFloat() const;
    void setAsFloat(double v) { setValue(v); }
    QDateTime asDateTime() const;
    void setAsDateTime(const QDateTime& v) { setValue(v); }

    // Text shown in grids and controls (display format and OnGetText applied).
    QString displayText() const;
    // Text for editing (OnGetText with displayText false).
    QString text() const;
    // Shown text of a value of this field (used by the grid for non-current rows).
    QString textOf(const QVariant& value, bool forDisplay) const;

    Handler onChange;
    Handler onValidate;
    GetTextHandler onGetText;

    // Converts a value read from the server or given by code to this field's type
    // (text to boolean, ISO text to date-time, ...). Null stays null.
    QVariant coerce(const QVariant& value) const;
    static QVariant coerceTo(FieldType type, const QVariant& value);

private:
    friend class DataSet;
    DataSet* m_dataSet;
    QString m_fieldName;
    FieldType m_type;
    int m_size;
    FieldKind m_kind;
    int m_index = -1;
    int m_column = -1; // result column of a data field
    QString m_displayLabel;
    int m_displayWidth = 0;
    bool m_readOnly = false;
    bool m_required = false;
    bool m_visible = true;
    QVariant m_defaultValue;
    QString m_displayFormat;
    QString m_editMask;
    QString m_keyFields;
    DataSet* m_lookupDataSet = nullptr;
    QString m_lookupKeyFields;
    QString m_lookupResultField;
};
