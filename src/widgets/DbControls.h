#pragma once
// Data-aware controls: each shows one field of a data source's current record and
// writes the user's changes back into it.
//
//   auto* ed = new DbEdit(this);
//   ed->setObjectName("dedCODE");
//   ed->setDataSource(dsCFGCLASS);
//   ed->setDataField("CODE");
//   ed->setCharCase(DbEdit::CharCase::Upper);
//
// Common rules (DbFieldLink):
// - the control re-reads its field whenever the current record changes (scroll, open,
//   cancel, post, refresh) or the field is changed by code;
// - the user's first change asks the data source to edit (a browsing dataset goes into
//   edit when the source's autoEdit is on; otherwise the control refuses the change);
// - text-like controls (edit, memo, spin, date/time) write their value into the field
//   when they lose the focus and whenever the dataset asks for pending values (post
//   does); choices (check box, combos, colour, image) write at once;
// - a control is read-only while its field or source cannot be changed: no dataset,
//   source disabled, dataset inactive or read-only, field read-only, calculated or
//   lookup, or the control's own readOnly set; with autoEdit off it is read-only while
//   the dataset browses;
// - a value the field refuses (its validation raises) is shown as an error message and
//   the control shows the field's value again;
// - a control shows what the record holds: when a rule run by the user's change drops
//   the record's changes, the control re-reads the field (a check box is not left ticked);
// - text that an edit's input mask refuses is not written and not reported when the edit
//   loses the focus; the window reports it once when it posts (checkEditInputs).
#include "platform/DataSet.h"
#include "platform/MessageService.h"
#include "platform/RunGuarded.h"
#include "widgets/ColourList.h"
#include "widgets/EditMaskValidator.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <functional>

class DataSource;

// The check before a window posts its record: the first DbEdit among controls whose text
// its input mask refuses is reported (DbEdit::inputError) and takes the focus. False then.
bool checkEditInputs(const QList<QWidget*>& controls);

// Posts the record of a window's dataset (null: none) when it is in edit or insert state,
// as runGuarded does. False when the post failed: the record keeps its state and the
// window stays open.
bool postPendingRecord(DataSet* ds);

// The width in pixels that a text of chars upper-case letters and digits needs in the
// given font. Controls and grid columns sized in characters use it and add their own
// frame and margins.
int upperCaseTextWidth(const QFontMetrics& metrics, int chars);
// Gives a control the width of chars upper-case characters in its own font plus extra
// pixels (its frame, margins, arrow), now and again whenever its font changes (the theme
// moves windows to the system font after their controls are made). Fixed: exactly that
// width; otherwise at least that width.
void setWidthInChars(QWidget* control, int chars, int extra, bool fixed = true);

// Keeps a window that edits the current record of a data source on that record. When the
// record the window is adding leaves its insert state by anything but the window itself
// (a rule of the data module cancels it), that record is gone: the window closes, so it
// never goes on to show or write the record that became current instead. An edit of an
// existing record that a rule cancels leaves the record current and the window on it.
//
//   m_guard = new EditedRecordGuard(this, source);
//   m_guard->own([&] { ds->post(); });   // the window's own post, cancel or move
class EditedRecordGuard : public QObject
{
    Q_OBJECT
public:
    EditedRecordGuard(QDialog* window, DataSource* source);
    // Runs an operation of the window itself on its record; the states it leaves are meant.
    template <typename F> decltype(auto) own(F&& f)
    {
        struct Scope
        {
            int& n;
            explicit Scope(int& c) : n(c) { ++n; }
            ~Scope() { --n; }
        } scope(m_own);
        return f();
    }
    // Whether the window was closed because its record was dropped.
    bool recordDropped() const { return m_dropped; }

private:
    QDialog* m_window;
    DataSetState m_last = DataSetState::Inactive;
    int m_own = 0;
    bool m_dropped = false;
};

// The link between one control and one field of a data source.
class DbFieldLink : public QObject
{
    Q_OBJECT
public:
    explicit DbFieldLink(QWidget* control);
    ~DbFieldLink() override;

    DataSource* dataSource() const { return m_source; }
    void setDataSource(DataSource* source);
    QString dataField() const { return m_fieldName; }
    void setDataField(const QString& name);
    // The field on the current dataset (null when inactive or unknown).
    Field* field() const;
    DataSet* dataSet() const;

    // The control's own read-only switch.
    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool on);
    // Whether the user may change the value now (see the rules above).
    bool canModify() const;
    // Before the first change: asks the source to edit. Returns whether the dataset is
    // in edit or insert state now; shows the error when entering edit fails.
    bool beginEdit();
    // The user changed the control's value (changes made while reading the field are
    // ignored): begins the edit and marks the change pending, or re-reads the field when
    // the dataset cannot be edited.
    void userChanged();

    // The control changed since it last read or wrote the field.
    bool modified() const { return m_modified; }
    void setModified(bool on) { m_modified = on; }
    // Writes a value into the field; shows the error and re-reads when the field
    // refuses it. Returns whether the value was stored: false also when a rule run by
    // the change dropped the record's changes (the control then shows the record).
    bool write(const QVariant& value);
    // Re-reads the field into the control (drops a pending change).
    void reset();
    // Re-reads the field and re-applies the read-only rules (after code changed a
    // dataset's or field's read-only switch, which carry no signal).
    void refresh()
    {
        reset();
        refreshReadOnly();
    }
    bool reading() const { return m_reading; }

    // Set by the control.
    std::function<void()> readValue;         // show field() (null field: clear)
    std::function<void()> writePending;      // write the pending change (when modified)
    std::function<void(bool)> applyReadOnly; // true: the control must refuse changes

private:
    void bind();
    void onDataChanged(Field* f);
    void refreshReadOnly();

    QWidget* m_control;
    QPointer<DataSource> m_source;
    QString m_fieldName;
    QList<QMetaObject::Connection> m_connections;
    bool m_readOnly = false;
    bool m_modified = false;
    bool m_reading = false;
    bool m_writing = false;
    bool m_rereadWhileWriting = false;
};

// Declares setDataSource/setDataField/readOnly pass-throughs on a control.
#define JAILCFG_DB_CONTROL                                                                                   \
public:                                                                                                      \
    DbFieldLink* link() const                                                                                \
    {                                                                                                        \
        return m_link;                                                                                       \
    }                                                                                                        \
    DataSource* dataSource() const                                                                           \
    {                                                                                                        \
        return m_link->dataSource();                                                                         \
    }                                                                                                        \
    void setDataSource(DataSource* s)                                                                        \
    {                                                                                                        \
        m_link->setDataSource(s);                                                                            \
    }                                                                                                        \
    QString dataField() const                                                                                \
    {                                                                                                        \
        return m_link->dataField();                                                                          \
    }                                                                                                        \
    void setDataField(const QString& f)                                                                      \
    {                                                                                                        \
        m_link->setDataField(f);                                                                             \
    }                                                                                                        \
    Field* field() const                                                                                     \
    {                                                                                                        \
        return m_link->field();                                                                              \
    }                                                                                                        \
    bool isDbReadOnly() const                                                                                \
    {                                                                                                        \
        return m_link->readOnly();                                                                           \
    }                                                                                                        \
    void setDbReadOnly(bool on)                                                                              \
    {                                                                                                        \
        m_link->setReadOnly(on);                                                                             \
    }                                                                                                        \
                                                                                                             \
private:                                                                                                     \
    DbFieldLink* m_link = nullptr;

// Text edit. Maximum length from the field's size; optional forced case and input mask
// (an explicit mask, else the field's editMask()).
class DbEdit : public QLineEdit
{
    Q_OBJECT
    JAILCFG_DB_CONTROL
public:
    enum class CharCase
    {
        Normal,
        Upper,
        Lower
    };
    explicit DbEdit(QWidget* parent = nullptr);

    CharCase charCase() const { return m_charCase; }
    void setCharCase(CharCase c);
    // The mask language of EditMask; raises EEditMaskError for a bad mask.
    void setEditMask(const QString& mask);
    QString editMask() const;
    // Explicit maximum length (0: the field's size).
    void setMaxChars(int chars);
    // Empty when the text may be stored, else the reason ("Invalid input value").
    QString inputError() const;

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void readField();
    void writeField();
    void applyLimits();
    CharCase m_charCase = CharCase::Normal;
    QString m_mask;
    bool m_explicitMask = false;
    int m_maxChars = 0;
};

// Check box storing one value when ticked and another when clear ("T"/"F", "Y"/"N",
// 1/0, true/false). Without explicit values: true/false for boolean fields, "T"/"F" for
// text fields, 1/0 for numbers. A null value shows clear.
class DbCheckBox : public QCheckBox
{
    Q_OBJECT
    JAILCFG_DB_CONTROL
public:
    explicit DbCheckBox(QWidget* parent = nullptr);
    explicit DbCheckBox(const QString& caption, QWidget* parent = nullptr);
    void setValues(const QVariant& checkedValue, const QVariant& uncheckedValue);
    QVariant checkedValue() const { return m_checked; }
    QVariant uncheckedValue() const { return m_unchecked; }

protected:
    void nextCheckState() override;

private:
    void init();
    QVariant m_checked;
    QVariant m_unchecked;
};

// Drop-down of a fixed value list: each item has a shown text and a stored value.
class DbComboBox : public QComboBox
{
    Q_OBJECT
    JAILCFG_DB_CONTROL
public:
    explicit DbComboBox(QWidget* parent = nullptr);
    // Pairs of shown text and stored value, in list order.
    void setItems(const QList<QPair<QString, QVariant>>& items);
    // Items whose shown text is the stored value.
    void setItems(const QStringList& values);
    // The stored value of the chosen item (null when none).
    QVariant storedValue() const;

private:
    void readField();
};

// A group of radio buttons, one per item, each item a shown text and a stored value
// ("Yes" = "True", "No" = "False"), laid out in columns. The item whose value equals the
// field's (as text, without regard to letter case; for a boolean field as a boolean)
// is checked; none is when the field is null or holds another value. Choosing an item
// writes its value at once.
//
//   auto* grp = new DbRadioGroup(QStringLiteral("ANSWER"), this);
//   grp->setItems({{"Yes", "True"}, {"No", "False"}});
//   grp->setColumns(2);
//   grp->setDataSource(dsCFGCTQ);
//   grp->setDataField("ANSWER");
//
// The buttons are named after the group and the item's position ("<group>_0", ...).
class DbRadioGroup : public QGroupBox
{
    Q_OBJECT
    JAILCFG_DB_CONTROL
public:
    explicit DbRadioGroup(QWidget* parent = nullptr);
    explicit DbRadioGroup(const QString& title, QWidget* parent = nullptr);
    void setItems(const QList<QPair<QString, QVariant>>& items);
    int columns() const { return m_columns; }
    void setColumns(int columns);
    // The checked item (-1: none).
    int itemIndex() const;
    QVariant storedValue() const;
    QAbstractButton* itemButton(int index) const;
    // Chooses an item as the user does (writes its value); false when the field cannot
    // be changed now or refused the value.
    bool chooseItem(int index);

private:
    void init();
    void readField();
    void relayout();
    QList<QPair<QString, QVariant>> m_items;
    QList<QAbstractButton*> m_buttons;
    int m_columns = 1;
};

// Drop-down over another dataset: shows listField, stores keyField of the chosen row
// into the data field. The list is re-read whenever the list dataset reopens.
class DbLookupCombo : public QComboBox
{
    Q_OBJECT
    JAILCFG_DB_CONTROL
public:
    explicit DbLookupCombo(QWidget* parent = nullptr);
    void setListSource(DataSource* source);
    DataSource* listSource() const { return m_listSource; }
    void setListField(const QString& field); // shown
    void setKeyField(const QString& field);  // stored
    QString listField() const { return m_listField; }
    QString keyField() const { return m_keyField; }
    // Shows an empty first entry that stores null.
    void setAllowClear(bool on);
    QVariant storedValue() const;
    // Re-reads the list dataset's rows.
    void reloadList();

private:
    void readField();
    QPointer<DataSource> m_listSource;
    QList<QMetaObject::Connection> m_listConnections;
    QString m_listField;
    QString m_keyField;
    bool m_allowClear = false;
};

// Numeric edit with bounds and a step; decimals 0 stores whole numbers.
class DbSpinEdit : public QDoubleSpinBox
{
    Q_OBJECT
    JAILCFG_DB_CONTROL
public:
    explicit DbSpinEdit(QWidget* parent = nullptr);
    void setBounds(double minimum, double maximum) { setRange(minimum, maximum); }

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    void readField();
    void writeField();
};

// Date, time or date-time edit. A null field shows an empty box; clearing the text
// (Delete on an all-selected box) stores null. A time edit keeps the date part of the
// stored value (or 30 Dec 1899 for a new value), since only the time of day is used.
class DbDateTimeEdit : public QDateTimeEdit
{
    Q_OBJECT
    JAILCFG_DB_CONTROL
public:
    enum class Kind
    {
        Date,
        Time,
        DateTime
    };
    explicit DbDateTimeEdit(Kind kind = Kind::DateTime, QWidget* parent = nullptr);
    Kind kind() const { return m_kind; }
    bool isNull() const;
    void setNull();

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void readField();
    void writeField();
    Kind m_kind;
};

// Multi-line text.
class DbMemo : public QPlainTextEdit
{
    Q_OBJECT
    JAILCFG_DB_CONTROL
public:
    explicit DbMemo(QWidget* parent = nullptr);
    void setMaxChars(int chars) { m_maxChars = chars; }

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    void readField();
    void writeField();
    int m_maxChars = 0;
};

// Read-only text of a field (a label).
class DbText : public QLabel
{
    Q_OBJECT
    JAILCFG_DB_CONTROL
public:
    explicit DbText(QWidget* parent = nullptr);
};

// A picture kept in a blob field (JPEG, PNG, BMP, ... whatever Qt reads).
class DbImage : public QLabel
{
    Q_OBJECT
    JAILCFG_DB_CONTROL
public:
    explicit DbImage(QWidget* parent = nullptr);
    // Loads a picture file into the field; raises EKvException when the file cannot be
    // read or holds no picture Qt understands.
    void loadFromFile(const QString& path);
    // Stores picture bytes (checked to be a picture) into the field.
    void setPictureBytes(const QByteArray& bytes);
    void clearPicture();
    QImage picture() const { return m_image; }
    bool hasPicture() const { return !m_image.isNull(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void readField();
    void showImage();
    QImage m_image;
};

// Colour picker storing the colour's text (ColourList encoding) in a text field.
class DbColourCombo : public ColourComboBox
{
    Q_OBJECT
    JAILCFG_DB_CONTROL
public:
    explicit DbColourCombo(QWidget* parent = nullptr);
};
