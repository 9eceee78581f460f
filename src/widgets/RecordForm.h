#pragma once
// The record-form builder: a panel of data-aware controls generated from a list of field
// descriptions over a data source, with their labels. The record-view dialog, the
// code-table edit windows and any window that edits one record put one in their layout
// instead of placing controls by hand.
//
//   auto* form = new RecordForm(dsCFGCOURT, {
//       RecordViewField::edit("COURT", 20, "Court:").asRequired(),
//       RecordViewField::masked("ZIP", 10, "ZipCode:", "*5{#}[-*4#]"),
//       RecordViewField::checkBox("Notification", 5, "Notification").onLine(1),
//   }, RecordForm::Options{}, this);
//   layout->addWidget(form);
//   ...
//   if (!form->checkInputs()) return;   // before posting
//
// Layout: one row per field; fields sharing a line number stand side by side on one row.
// Labels beside (right-aligned in a first column that the rows share, the row's later
// fields flowing after it), above or beneath their control. Widths are given in
// characters and fit that many upper-case letters and digits in the control's own font
// (upperCaseTextWidth), also after the window's font changes. A field marked read-only
// refuses changes and shows the window's background instead of the white of an input
// box; a required field's label is bold, and checkInputs() refuses to go on while it is
// empty ("Field 'Court' must have a value", as the dataset says for required fields).
//
// Object names: each control Options::controlPrefix + field name ("rv" in the record-view
// dialog), or with an empty prefix by kind: "chk" for check boxes, "cbo" for drop-downs,
// "ed" for the rest; each separate label "lbl" + field name.
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <functional>

class DataSource;
class QLabel;

struct RecordViewField
{
    enum class Kind
    {
        Auto, // by the field's type: check box for booleans, memo for memos,
              // date-time edit for dates and times, else a text edit
        Edit,
        Mask, // text edit with an input mask (EditMask language)
        CheckBox,
        ValueList,   // drop-down of shown text / stored value pairs
        LookupCombo, // drop-down over another data source
        Memo,
        Date,
        Time,
        DateTime,
        Spin,
        Colour, // colour picker storing the ColourList text
        Label,  // read-only text
    };

    QString fieldName;
    int width = 0; // characters; 0: the field's display width
    QString label; // empty: the field's display label
    Kind kind = Kind::Auto;
    int line = -1; // fields sharing a line number are laid out on one row
    bool readOnly = false;
    bool required = false;
    bool upperCase = false;
    QString mask;                           // Mask
    QList<QPair<QString, QVariant>> values; // ValueList: shown, stored
    QVariant checkedValue, uncheckedValue;  // CheckBox
    QPointer<DataSource> listSource;        // LookupCombo
    // LookupCombo: finds (and opens) the list's data source when the form is built, for
    // lists of data modules that exist only at run time. A lookup without a list source
    // is typed into a text edit instead.
    std::function<DataSource*()> findListSource;
    QString listField, keyField;                                        // LookupCombo: shown, stored
    double minimum = -2147483647.0, maximum = 2147483647.0, step = 1.0; // Spin
    int decimals = 0;                                                   // Spin

    static RecordViewField edit(const QString& field, int width = 0, const QString& label = {});
    static RecordViewField masked(const QString& field, int width, const QString& label, const QString& mask);
    static RecordViewField checkBox(const QString& field, int width = 0, const QString& label = {},
                                    const QVariant& checked = {}, const QVariant& unchecked = {});
    static RecordViewField valueList(const QString& field, int width, const QString& label,
                                     const QList<QPair<QString, QVariant>>& values);
    static RecordViewField lookup(const QString& field, int width, const QString& label,
                                  DataSource* listSource, const QString& listField, const QString& keyField);
    static RecordViewField lookup(const QString& field, int width, const QString& label,
                                  std::function<DataSource*()> findListSource, const QString& listField,
                                  const QString& keyField);
    static RecordViewField memo(const QString& field, int width = 0, const QString& label = {});
    static RecordViewField date(const QString& field, int width = 0, const QString& label = {});
    static RecordViewField time(const QString& field, int width = 0, const QString& label = {});
    static RecordViewField dateTime(const QString& field, int width = 0, const QString& label = {});
    static RecordViewField spin(const QString& field, int width, const QString& label, double minimum,
                                double maximum, double step = 1.0, int decimals = 0);
    static RecordViewField colour(const QString& field, int width = 0, const QString& label = {});
    static RecordViewField text(const QString& field, int width = 0, const QString& label = {});

    RecordViewField& onLine(int n)
    {
        line = n;
        return *this;
    }
    RecordViewField& asReadOnly()
    {
        readOnly = true;
        return *this;
    }
    RecordViewField& asRequired()
    {
        required = true;
        return *this;
    }
    RecordViewField& asUpperCase()
    {
        upperCase = true;
        return *this;
    }
};
Q_DECLARE_METATYPE(RecordViewField)

class RecordForm : public QWidget
{
    Q_OBJECT
public:
    enum class LabelPosition
    {
        Beside,
        Above,
        Below
    };
    struct Options
    {
        LabelPosition labels = LabelPosition::Beside;
        // "rv": every control "rv" + field name; empty: by kind (see above).
        QString controlPrefix;
        // Check boxes carry their caption themselves, with no separate label.
        bool captionOnCheckBox = false;
    };

    RecordForm(DataSource* source, const QList<RecordViewField>& fields, const Options& options,
               QWidget* parent = nullptr);
    ~RecordForm() override;

    DataSource* dataSource() const { return m_source; }
    LabelPosition labelPosition() const { return m_options.labels; }
    // Lays the controls out anew.
    void setLabelPosition(LabelPosition position);

    // The control and label of a field (null when the field is not in the form or has
    // no separate label); field names compare without regard to letter case.
    QWidget* control(const QString& fieldName) const;
    QLabel* label(const QString& fieldName) const;
    QList<QWidget*> controls() const;
    // The caption shown for a field (its label, else the field's display label).
    QString caption(const QString& fieldName) const;

    // Whether a control holds a change it has not written into the record yet.
    bool controlsModified() const;
    // The check before the record is posted: a masked value its mask refuses, then an
    // empty required field, is reported and takes the focus. False then.
    bool checkInputs();
    // Gives the focus to the first control that accepts input; false when there is none.
    bool focusFirstField();

private:
    struct Entry
    {
        RecordViewField def;
        QString caption;
        QWidget* control = nullptr;
        QLabel* label = nullptr;
    };
    QWidget* createControl(const RecordViewField& f);
    void markEntry(const Entry& e);
    void buildLayout();
    const Entry* find(const QString& fieldName) const;

    QPointer<DataSource> m_source;
    Options m_options;
    QList<Entry> m_entries;
};
