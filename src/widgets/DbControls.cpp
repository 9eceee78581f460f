/*
 * Provides data-aware editing controls and the helpers they share. Each control owns a DbFieldLink
 * and fills in its callbacks: readValue copies the field into the control, writePending writes an
 * unwritten change when the source raises updateData, and applyReadOnly shows the result of
 * canModify(). The link listens to the data source's signals, puts the record into edit on the
 * first user change and writes through Field::setValue. After a failed or undone write it re-reads
 * the control. The m_reading and m_writing flags keep the control's own updates from counting as
 * user edits and keep a write from re-reading its own change.
 */
#include "widgets/DbControls.h"

#include "platform/DataSource.h"
#include "platform/MessageService.h"

#include <QBuffer>
#include <QFile>
#include <QGridLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QRadioButton>
#include <QResizeEvent>
#include <cmath>

namespace {

// Unknown counts as text, so for such fields empty input is stored as an empty string, not as
// null.
bool isTextType(FieldType t)
{
    return t == FieldType::String || t == FieldType::Memo || t == FieldType::Unknown;
}

bool isWholeNumber(FieldType t)
{
    return t == FieldType::Integer || t == FieldType::SmallInt || t == FieldType::LargeInt ||
           t == FieldType::AutoInc;
}

void showError(const EKvException& e)
{
    MessageService::instance().error(e.message());
}

} // namespace

// Measures a run of chars capital Ms; zero or a negative count still measures one M, so the width
// is never zero.
int upperCaseTextWidth(const QFontMetrics& metrics, int chars)
{
    // "M" is as wide as any upper-case letter or digit but "W": a box this wide holds any
    // code or name in capitals (the average character, a lower-case one, holds far less).
    return metrics.horizontalAdvance(QString(qMax(1, chars), QLatin1Char('M')));
}

namespace {

// Re-applies a width in characters when the control's font changes.
class CharWidthKeeper : public QObject
{
public:
    // Parented to the control, so it is deleted along with it; it starts filtering the control's
    // events and sets the width at once.
    CharWidthKeeper(QWidget* control, int chars, int extra, bool fixed)
        : QObject(control), m_chars(chars), m_extra(extra), m_fixed(fixed)
    {
        control->installEventFilter(this);
        apply(control);
    }
    // Replaces the settings and applies them immediately; setWidthInChars() uses this so that a
    // control never gets a second keeper.
    void set(QWidget* control, int chars, int extra, bool fixed)
    {
        m_chars = chars;
        m_extra = extra;
        m_fixed = fixed;
        apply(control);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only a font change on its own control re-applies the width; returning false lets every
        // event reach the control as usual.
        if (event->type() == QEvent::FontChange && watched == parent()) apply(static_cast<QWidget*>(watched));
        return false;
    }

private:
    void apply(QWidget* control) const
    {
        // With 10 chars and extra 6, the width is that of ten Ms in the control's current font
        // plus 6 pixels. When fixed, setFixedWidth sets both the minimum and the maximum;
        // otherwise only the minimum is set.
        const int px = upperCaseTextWidth(control->fontMetrics(), m_chars) + m_extra;
        if (m_fixed)
            control->setFixedWidth(px);
        else
            control->setMinimumWidth(px);
    }
    int m_chars;
    int m_extra;
    bool m_fixed;
};

} // namespace

void setWidthInChars(QWidget* control, int chars, int extra, bool fixed)
{
    // A keeper already among the control's children is updated and reused, so repeated calls
    // change the width instead of stacking filters.
    for (QObject* child : control->children())
        if (auto* keeper = dynamic_cast<CharWidthKeeper*>(child)) {
            keeper->set(control, chars, extra, fixed);
            return;
        }
    new CharWidthKeeper(control, chars, extra, fixed);
}

// --- edited record guard ---------------------------------------------------------------

EditedRecordGuard::EditedRecordGuard(QDialog* window, DataSource* source) : QObject(window), m_window(window)
{
    // Without a source the guard never reacts.
    if (!source) return;
    // Seeds the last state so that the first signal can tell whether the record is leaving Insert.
    m_last = source->state();
    connect(source, &DataSource::stateChanged, this, [this](DataSetState state) {
        // Only a change from Insert to any other state counts, such as the inserted record being
        // posted or cancelled.
        const bool insertLeft = m_last == DataSetState::Insert && state != DataSetState::Insert;
        m_last = state;
        // Leaving Insert is ignored while m_own is above zero or while the dialog is hidden;
        // otherwise m_dropped is set and the dialog is rejected.
        if (!insertLeft || m_own > 0 || !m_window->isVisible()) return;
        m_dropped = true;
        m_window->done(QDialog::Rejected);
    });
}

// --- link ------------------------------------------------------------------------------

DbFieldLink::DbFieldLink(QWidget* control) : QObject(control), m_control(control)
{
}

DbFieldLink::~DbFieldLink()
{
    for (const auto& c : m_connections)
        disconnect(c);
}

void DbFieldLink::setDataSource(DataSource* source)
{
    // Setting the same source again does nothing; any other value, null included, rebinds the
    // signals and re-reads the control.
    if (source == m_source) return;
    m_source = source;
    bind();
}

void DbFieldLink::setDataField(const QString& name)
{
    // A new field name re-reads the control and recomputes read-only at once.
    m_fieldName = name;
    reset();
    refreshReadOnly();
}

DataSet* DbFieldLink::dataSet() const
{
    return m_source ? m_source->dataSet() : nullptr;
}

Field* DbFieldLink::field() const
{
    // There is no field without a source, without a name or while the source is Inactive; the name
    // is looked up afresh on every call.
    if (!m_source || m_fieldName.isEmpty() || m_source->state() == DataSetState::Inactive) return nullptr;
    DataSet* ds = m_source->dataSet();
    return ds ? ds->findField(m_fieldName) : nullptr;
}

void DbFieldLink::setReadOnly(bool on)
{
    m_readOnly = on;
    refreshReadOnly();
}

bool DbFieldLink::canModify() const
{
    // Refuses when the link is read-only or the source is missing or disabled, and also when the
    // dataset or field is read-only, calculated or a lookup. Edit and Insert allow changes; Browse
    // allows them only when the source auto-edits; any other state refuses.
    if (m_readOnly || !m_source || !m_source->enabled()) return false;
    const Field* f = field();
    const DataSet* ds = dataSet();
    if (!f || !ds || ds->readOnly() || f->readOnly() || f->isCalculated() || f->isLookup()) return false;
    const DataSetState s = m_source->state();
    if (s == DataSetState::Edit || s == DataSetState::Insert) return true;
    return s == DataSetState::Browse && m_source->autoEdit();
}

bool DbFieldLink::beginEdit()
{
    if (!canModify()) return false;
    // Entering edit re-reads the record; the control keeps what the user is typing.
    const bool wasWriting = m_writing;
    m_writing = true;
    bool ok = false;
    try {
        // An EAbort is silent; any other EKvException is shown to the user; in both cases the
        // caller gets false.
        ok = m_source->edit();
    } catch (const EAbort&) {
    } catch (const EKvException& e) {
        m_writing = wasWriting;
        showError(e);
    }
    m_writing = wasWriting;
    return ok;
}

void DbFieldLink::userChanged()
{
    // Value changes made while the link reads the field into the control are not user edits.
    if (m_reading) return;
    // If the record cannot be put into edit, the control is re-read from the field, which undoes
    // the keystroke on screen.
    if (!beginEdit()) {
        reset();
        return;
    }
    // Marks an unwritten change, which updateData or the control's focus-out later writes.
    m_modified = true;
}

bool DbFieldLink::write(const QVariant& value)
{
    Field* f = field();
    if (!f) return false;
    if (!beginEdit()) {
        reset();
        return false;
    }
    m_writing = true;
    // Cleared just before setValue, so only a Browse or Inactive state reached during this write
    // marks it as undone.
    m_rereadWhileWriting = false;
    bool ok = true;
    try {
        // setValue may raise dataChanged for this very field; m_writing makes onDataChanged ignore
        // it.
        f->setValue(value);
    } catch (const EAbort&) {
        ok = false;
    } catch (const EKvException& e) {
        ok = false;
        m_writing = false;
        showError(e);
    }
    m_writing = false;
    // The pending change is cleared whether or not the write succeeded; a failed write also
    // re-reads the control below.
    m_modified = false;
    // A rule that cancelled the record's changes while the value went in: the value is
    // not stored, and the control shows what the record holds now.
    if (m_rereadWhileWriting) ok = false;
    if (!ok) reset();
    return ok;
}

void DbFieldLink::reset()
{
    m_modified = false;
    // Without a readValue callback only the modified flag is cleared.
    if (!readValue) return;
    // m_reading stays true while readValue runs, so the change signals raised by setting the
    // control's value are not taken as user edits.
    m_reading = true;
    readValue();
    m_reading = false;
}

void DbFieldLink::bind()
{
    // Earlier connections are dropped before new ones are made, so rebinding never doubles the
    // handlers.
    for (const auto& c : m_connections)
        disconnect(c);
    m_connections.clear();
    if (m_source) {
        DataSource* s = m_source;
        m_connections << connect(s, &DataSource::dataChanged, this, &DbFieldLink::onDataChanged);
        m_connections << connect(s, &DataSource::stateChanged, this, [this](DataSetState st) {
            refreshReadOnly();
            // Going to Browse or Inactive re-reads the control; if this happens inside write(),
            // the write is reported as not stored.
            if (st == DataSetState::Inactive || st == DataSetState::Browse) {
                if (m_writing) m_rereadWhileWriting = true;
                reset();
            }
        });
        // When the source raises updateData, a control holding an unwritten change writes it
        // through writePending; controls without that callback write nothing.
        m_connections << connect(s, &DataSource::updateData, this, [this] {
            if (m_modified && writePending) writePending();
        });
        // A different dataset behind the same source re-reads the control and its read-only state.
        m_connections << connect(s, &DataSource::dataSetChanged, this, [this] {
            reset();
            refreshReadOnly();
        });
        // When the source is destroyed, the kept connection handles are forgotten and the control
        // is re-read.
        m_connections << connect(s, &QObject::destroyed, this, [this] {
            m_connections.clear();
            reset();
            refreshReadOnly();
        });
    }
    // Binding always re-reads and recomputes read-only, even with a null source; in that case
    // field() is null and the control shows no value.
    reset();
    refreshReadOnly();
}

void DbFieldLink::onDataChanged(Field* f)
{
    // Changes raised by this link's own write are ignored, so the control is not overwritten while
    // writing.
    if (m_writing) return;
    // A null field means the whole record changed. Otherwise only a change to this field, matched
    // ignoring case, re-reads the control; read-only is recomputed in every case.
    if (f == nullptr || f->fieldName().compare(m_fieldName, Qt::CaseInsensitive) == 0) reset();
    refreshReadOnly();
}

void DbFieldLink::refreshReadOnly()
{
    if (applyReadOnly) applyReadOnly(!canModify());
}

// --- edit ------------------------------------------------------------------------------

DbEdit::DbEdit(QWidget* parent) : QLineEdit(parent), m_link(new DbFieldLink(this))
{
    m_link->readValue = [this] { readField(); };
    m_link->writePending = [this] { writeField(); };
    m_link->applyReadOnly = [this](bool ro) { setReadOnly(ro); };
    // textEdited fires only on user edits, not on setText() from readField(), so reading a value
    // never starts an edit.
    connect(this, &QLineEdit::textEdited, this, [this] { m_link->userChanged(); });
}

// Converts text already in the box at once and keeps the cursor where it was; later keystrokes are
// converted in keyPressEvent().
void DbEdit::setCharCase(CharCase c)
{
    m_charCase = c;
    if (c != CharCase::Normal && !text().isEmpty()) {
        const int pos = cursorPosition();
        setText(c == CharCase::Upper ? text().toUpper() : text().toLower());
        setCursorPosition(pos);
    }
}

void DbEdit::setEditMask(const QString& mask)
{
    EditMask parsed(mask); // raises on a bad mask before anything changes
    m_mask = mask;
    // An explicit mask takes over from now on, and applyLimits() stops replacing it with the
    // field's mask.
    m_explicitMask = true;
    // The old validator is deleted before the new one is set; an empty mask leaves no validator.
    delete validator();
    setValidator(parsed.isEmpty() ? nullptr : new EditMaskValidator(parsed, this));
}

QString DbEdit::editMask() const
{
    return m_mask;
}

void DbEdit::setMaxChars(int chars)
{
    m_maxChars = chars;
    applyLimits();
}

void DbEdit::applyLimits()
{
    const Field* f = m_link->field();
    // The length limit is setMaxChars() when positive, else the size of a String field, else a
    // large default; with no max chars and a String field of size 20, 20 characters are allowed.
    int max = m_maxChars;
    if (max <= 0 && f && f->dataType() == FieldType::String && f->size() > 0) max = f->size();
    setMaxLength(max > 0 ? max : 32767);
    // Without an explicit mask the field's edit mask is followed and rebuilt only when it differs
    // from the last one. A bad field mask is logged and treated as no mask; it does not raise.
    if (!m_explicitMask) {
        const QString fieldMask = f ? f->editMask() : QString();
        if (fieldMask != m_mask) {
            m_mask = fieldMask;
            delete validator();
            EditMask parsed;
            try {
                parsed = EditMask(fieldMask);
            } catch (const EEditMaskError& e) {
                qWarning("%s", qPrintable(e.message()));
            }
            setValidator(parsed.isEmpty() ? nullptr : new EditMaskValidator(parsed, this));
        }
    }
}

void DbEdit::readField()
{
    // Limits and mask are refreshed on each read, because the bound field may have changed.
    applyLimits();
    const Field* f = m_link->field();
    QString t;
    // While the box has focus and is editable it shows the field's edit text; otherwise it shows
    // the display text, which focus-out brings back through reset().
    if (f) t = hasFocus() && !isReadOnly() ? f->text() : f->displayText();
    if (t != text()) setText(t);
    setCursorPosition(0);
}

QString DbEdit::inputError() const
{
    // Empty text and an empty mask always pass; otherwise the whole text must satisfy the mask,
    // and the message names the field's display label, or the data field name when there is no
    // field.
    if (m_mask.isEmpty() || text().isEmpty()) return {};
    if (EditMask(m_mask).accepts(text())) return {};
    const Field* f = m_link->field();
    return QStringLiteral("Invalid input value for %1.").arg(f ? f->displayLabel() : m_link->dataField());
}

// Checks only the DbEdit controls, in list order; the first failing one is reported and focused,
// and the check stops with false.
bool checkEditInputs(const QList<QWidget*>& controls)
{
    for (QWidget* control : controls) {
        auto* edit = qobject_cast<DbEdit*>(control);
        if (!edit) continue;
        const QString err = edit->inputError();
        if (err.isEmpty()) continue;
        MessageService::instance().error(err);
        edit->setFocus();
        return false;
    }
    return true;
}

bool postPendingRecord(DataSet* ds)
{
    // A null dataset, or one not in Edit or Insert, needs no post and counts as success; otherwise
    // runGuarded() runs the post and its result is returned.
    if (!ds || (ds->state() != DataSetState::Edit && ds->state() != DataSetState::Insert)) return true;
    return runGuarded([&] { ds->post(); });
}

void DbEdit::writeField()
{
    Field* f = m_link->field();
    if (!f) return;
    if (!inputError().isEmpty()) return; // left modified; the owner reports inputError()
    QString t = text();
    // The case setting is applied again here to cover pasted text, which keyPressEvent() does not
    // convert.
    if (m_charCase == CharCase::Upper) t = t.toUpper();
    if (m_charCase == CharCase::Lower) t = t.toLower();
    QVariant v;
    // Empty text is stored as an empty string for text fields and as null for all other types.
    if (!t.isEmpty() || isTextType(f->dataType())) v = t;
    if (t.isEmpty() && !isTextType(f->dataType())) v = QVariant();
    // After a successful write the box shows the case-converted text.
    if (m_link->write(v) && t != text()) setText(t);
}

void DbEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    if (!m_link->modified()) {
        m_link->reset(); // back to the display form
        return;
    }
    // Text the mask refuses stays as typed and unwritten: the window's next action (OK,
    // moving to another record) reports it once; Cancel drops it without a word.
    if (!inputError().isEmpty()) return;
    writeField();
}

void DbEdit::keyPressEvent(QKeyEvent* event)
{
    // Escape with an unwritten change drops it by re-reading the field and is consumed; otherwise
    // Escape goes to the line edit as usual.
    if (event->key() == Qt::Key_Escape && m_link->modified()) {
        m_link->reset();
        event->accept();
        return;
    }
    // Letters typed without Ctrl or Alt are converted to the chosen case by passing on a copy of
    // the key event with changed text; shortcuts keep their keys.
    if (m_charCase != CharCase::Normal && !event->text().isEmpty() && event->text().at(0).isLetter() &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        const QString t = m_charCase == CharCase::Upper ? event->text().toUpper() : event->text().toLower();
        QKeyEvent changed(event->type(), event->key(), event->modifiers(), t, event->isAutoRepeat(),
                          ushort(event->count()));
        QLineEdit::keyPressEvent(&changed);
        return;
    }
    QLineEdit::keyPressEvent(event);
}

// --- check box -------------------------------------------------------------------------

DbCheckBox::DbCheckBox(QWidget* parent) : QCheckBox(parent), m_link(new DbFieldLink(this))
{
    init();
}

DbCheckBox::DbCheckBox(const QString& caption, QWidget* parent)
    : QCheckBox(caption, parent), m_link(new DbFieldLink(this))
{
    init();
}

void DbCheckBox::init()
{
    // Only a value that checkStateOf() reports as checked ticks the box; with no field the box
    // stays unticked.
    m_link->readValue = [this] {
        const Field* f = m_link->field();
        const Qt::CheckState s = f ? checkStateOf(f->value(), m_checked, m_unchecked) : Qt::Unchecked;
        setChecked(s == Qt::Checked);
    };
    // Read-only is shown by disabling the box.
    m_link->applyReadOnly = [this](bool ro) { setEnabled(!ro); };
}

void DbCheckBox::setValues(const QVariant& checkedValue, const QVariant& uncheckedValue)
{
    m_checked = checkedValue;
    m_unchecked = uncheckedValue;
    // New values re-read the field at once, so the tick follows the new mapping.
    m_link->reset();
}

// Replaces the box's own toggle, so the state never flips locally: the new value is written and
// the box then shows what the record holds. A click does nothing without a field or when the field
// cannot be modified.
void DbCheckBox::nextCheckState()
{
    Field* f = m_link->field();
    if (!f || !m_link->canModify()) return;
    const bool on = !isChecked();
    QVariant v = on ? m_checked : m_unchecked;
    // Without configured values, the stored value follows the field type: true/false for Boolean,
    // "T"/"F" for text, 1/0 for everything else.
    if (!v.isValid()) {
        if (f->dataType() == FieldType::Boolean)
            v = on;
        else if (isTextType(f->dataType()))
            v = on ? QStringLiteral("T") : QStringLiteral("F");
        else
            v = on ? 1 : 0;
    }
    if (m_link->write(v)) m_link->reset(); // shows what the record holds
}

// --- value-list combo -------------------------------------------------------------------

DbComboBox::DbComboBox(QWidget* parent) : QComboBox(parent), m_link(new DbFieldLink(this))
{
    setEditable(false);
    m_link->readValue = [this] { readField(); };
    m_link->applyReadOnly = [this](bool ro) { setEnabled(!ro); };
    // activated fires only on a user choice; the chosen item's data is written at once, and
    // nothing is written while the link is reading.
    connect(this, &QComboBox::activated, this, [this](int i) {
        if (i < 0 || m_link->reading()) return;
        m_link->write(itemData(i));
    });
}

void DbComboBox::setItems(const QList<QPair<QString, QVariant>>& items)
{
    // Replacing the items re-reads the field, so the selection matches the new list.
    clear();
    for (const auto& [shown, stored] : items)
        addItem(shown, stored);
    m_link->reset();
}

void DbComboBox::setItems(const QStringList& values)
{
    QList<QPair<QString, QVariant>> items;
    // Each plain value serves as both the shown text and the stored value.
    for (const QString& v : values)
        items.append({v, v});
    setItems(items);
}

QVariant DbComboBox::storedValue() const
{
    // Nothing selected gives an invalid QVariant.
    return currentIndex() < 0 ? QVariant() : currentData();
}

void DbComboBox::readField()
{
    const Field* f = m_link->field();
    int found = -1;
    // Compares item data with the field as trimmed text, ignoring case, so a field holding "a "
    // selects an item stored as "A". A null field or no match selects nothing.
    if (f && !f->isNull()) {
        const QString v = f->value().toString().trimmed();
        for (int i = 0; i < count() && found < 0; ++i)
            if (itemData(i).toString().trimmed().compare(v, Qt::CaseInsensitive) == 0) found = i;
    }
    setCurrentIndex(found);
}

// --- radio group -----------------------------------------------------------------------

DbRadioGroup::DbRadioGroup(QWidget* parent) : QGroupBox(parent), m_link(new DbFieldLink(this))
{
    init();
}

DbRadioGroup::DbRadioGroup(const QString& title, QWidget* parent)
    : QGroupBox(title, parent), m_link(new DbFieldLink(this))
{
    init();
}

void DbRadioGroup::init()
{
    // The layout belongs to the group box; relayout() reaches it through layout().
    new QGridLayout(this);
    m_link->readValue = [this] { readField(); };
    m_link->applyReadOnly = [this](bool ro) {
        for (QAbstractButton* b : m_buttons)
            b->setEnabled(!ro);
    };
}

void DbRadioGroup::setItems(const QList<QPair<QString, QVariant>>& items)
{
    // The old buttons are deleted before the new set is built; each new button is named after the
    // group plus its index.
    qDeleteAll(m_buttons);
    m_buttons.clear();
    m_items = items;
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items.at(i).first, this);
        b->setObjectName(objectName() + QStringLiteral("_") + QString::number(i));
        b->setAutoExclusive(false); // the group decides which one is checked: the field's
        // A click writes that item's value; if the value is not stored, the buttons are re-read so
        // the click does not stay shown.
        connect(b, &QAbstractButton::clicked, this, [this, i] {
            if (!chooseItem(i)) readField();
        });
        m_buttons << b;
    }
    relayout();
    m_link->refresh();
}

void DbRadioGroup::setColumns(int columns)
{
    // A column count below one is taken as one.
    m_columns = qMax(1, columns);
    relayout();
}

void DbRadioGroup::relayout()
{
    // The static_cast depends on init() having installed a QGridLayout.
    auto* grid = static_cast<QGridLayout*>(layout());
    for (QAbstractButton* b : m_buttons)
        grid->removeWidget(b);
    // Filled column by column, as many rows as the widest column needs.
    const int rows = (int(m_buttons.size()) + m_columns - 1) / m_columns;
    // Five buttons in two columns give three rows: buttons 0 to 2 fill column 0 and buttons 3 and
    // 4 fill column 1. With no buttons, rows is 0 and the loop does not run.
    for (int i = 0; i < m_buttons.size(); ++i)
        grid->addWidget(m_buttons.at(i), rows ? i % rows : 0, rows ? i / rows : 0);
}

int DbRadioGroup::itemIndex() const
{
    // The first checked button wins; -1 when none is checked.
    for (int i = 0; i < m_buttons.size(); ++i)
        if (m_buttons.at(i)->isChecked()) return i;
    return -1;
}

QVariant DbRadioGroup::storedValue() const
{
    const int i = itemIndex();
    return i < 0 ? QVariant() : m_items.at(i).second;
}

QAbstractButton* DbRadioGroup::itemButton(int index) const
{
    // value() gives null for an index outside the list.
    return m_buttons.value(index);
}

bool DbRadioGroup::chooseItem(int index)
{
    // Refuses an index outside the items and any change the link does not allow.
    if (index < 0 || index >= m_items.size() || !m_link->canModify()) return false;
    const bool stored = m_link->write(m_items.at(index).second);
    // Re-reads whatever the outcome, so the buttons always follow the stored value.
    m_link->reset(); // shows what the record holds
    return stored;
}

void DbRadioGroup::readField()
{
    const Field* f = m_link->field();
    int found = -1;
    if (f && !f->isNull()) {
        for (int i = 0; i < m_items.size() && found < 0; ++i) {
            const QVariant& v = m_items.at(i).second;
            // Boolean fields compare as booleans, and all others as trimmed text ignoring case.
            // The first matching item wins; a null field or no match leaves every button
            // unchecked.
            if (f->dataType() == FieldType::Boolean) {
                if (v.toBool() == f->asBoolean()) found = i;
            } else if (v.toString().trimmed().compare(f->value().toString().trimmed(), Qt::CaseInsensitive) ==
                       0) {
                found = i;
            }
        }
    }
    for (int i = 0; i < m_buttons.size(); ++i)
        m_buttons.at(i)->setChecked(i == found);
}

// --- lookup combo ---------------------------------------------------------------------

DbLookupCombo::DbLookupCombo(QWidget* parent) : QComboBox(parent), m_link(new DbFieldLink(this))
{
    setEditable(false);
    m_link->readValue = [this] { readField(); };
    m_link->applyReadOnly = [this](bool ro) { setEnabled(!ro); };
    connect(this, &QComboBox::activated, this, [this](int i) {
        if (i < 0 || m_link->reading()) return;
        m_link->write(itemData(i));
    });
}

void DbLookupCombo::setListSource(DataSource* source)
{
    // Old list connections are dropped first, so repeated calls do not stack reloads.
    for (const auto& c : m_listConnections)
        disconnect(c);
    m_listConnections.clear();
    m_listSource = source;
    if (source) {
        // Any state change of the list source reloads the list.
        m_listConnections << connect(source, &DataSource::stateChanged, this,
                                     [this](DataSetState) { reloadList(); });
        m_listConnections << connect(source, &DataSource::dataSetChanged, this, [this] {
            // A new dataset behind the list source repeats this setup from the event loop once the
            // signal has returned, which moves the reset and rowChanged connections to the new
            // dataset.
            QMetaObject::invokeMethod(
                this, [this] { setListSource(m_listSource); }, Qt::QueuedConnection);
        });
        if (DataSet* ds = source->dataSet()) {
            // Resets and row changes in the list dataset also reload.
            m_listConnections << connect(ds, &DataSet::reset, this, [this] { reloadList(); });
            m_listConnections << connect(ds, &DataSet::rowChanged, this, [this](int) { reloadList(); });
        }
    }
    reloadList();
}

void DbLookupCombo::setListField(const QString& field)
{
    m_listField = field;
    reloadList();
}

void DbLookupCombo::setKeyField(const QString& field)
{
    m_keyField = field;
    reloadList();
}

void DbLookupCombo::setAllowClear(bool on)
{
    m_allowClear = on;
    reloadList();
}

QVariant DbLookupCombo::storedValue() const
{
    return currentIndex() < 0 ? QVariant() : currentData();
}

void DbLookupCombo::reloadList()
{
    clear();
    DataSet* ds = m_listSource ? m_listSource->dataSet() : nullptr;
    // With allowClear, the first item is empty and holds a null value.
    if (m_allowClear) addItem(QString(), QVariant());
    if (ds && ds->active() && !m_listField.isEmpty()) {
        const Field* shown = ds->findField(m_listField);
        // Each row shows the list field and stores the key field; the key defaults to the list
        // field when no key is set.
        const Field* key = ds->findField(m_keyField.isEmpty() ? m_listField : m_keyField);
        if (shown && key) {
            try {
                // Every row is fetched before listing; a fetch error is shown, and the rows
                // already present are still listed.
                ds->fetchAll();
            } catch (const EKvException& e) {
                showError(e);
            }
            for (int r = 0; r < ds->rowCount(); ++r)
                addItem(ds->displayText(r, shown), ds->value(r, key));
        }
    }
    // Re-reads after every rebuild so the selection matches the new items.
    m_link->reset();
}

void DbLookupCombo::readField()
{
    const Field* f = m_link->field();
    int found = -1;
    // Compares as trimmed text and, unlike DbComboBox, with letter case; items with null data,
    // such as the clear item, never match.
    if (f && !f->isNull()) {
        const QVariant v = f->value();
        const QString vs = v.toString().trimmed();
        for (int i = 0; i < count() && found < 0; ++i) {
            const QVariant d = itemData(i);
            if (!d.isNull() && d.toString().trimmed() == vs) found = i;
        }
    } else if (m_allowClear && count() > 0) {
        found = 0;
    }
    setCurrentIndex(found);
}

// --- spin -------------------------------------------------------------------------------

DbSpinEdit::DbSpinEdit(QWidget* parent) : QDoubleSpinBox(parent), m_link(new DbFieldLink(this))
{
    setDecimals(0);
    setRange(-2147483647.0, 2147483647.0);
    // With keyboard tracking, valueChanged fires on each keystroke, so the first typed digit
    // starts the edit.
    setKeyboardTracking(true);
    m_link->readValue = [this] { readField(); };
    m_link->writePending = [this] { writeField(); };
    m_link->applyReadOnly = [this](bool ro) { setReadOnly(ro); };
    connect(this, &QDoubleSpinBox::valueChanged, this, [this] { m_link->userChanged(); });
}

void DbSpinEdit::readField()
{
    const Field* f = m_link->field();
    if (!f || f->isNull()) {
        // No field or a null field shows the minimum if it is above zero, else 0.
        setValue(minimum() > 0 ? minimum() : 0);
        return;
    }
    setValue(f->asFloat());
}

void DbSpinEdit::writeField()
{
    Field* f = m_link->field();
    if (!f) return;
    // interpretText() first takes the typed text into value(), so the write uses what is typed
    // even before the box commits it.
    interpretText();
    const double v = value();
    // Whole-number fields receive a floored qint64, and with no decimals shown other fields
    // receive a floored double; otherwise the value is written unchanged. With two decimals shown,
    // -2.50 in an integer field is stored as -3, since floor rounds down.
    if (isWholeNumber(f->dataType()) || decimals() == 0)
        m_link->write(isWholeNumber(f->dataType()) ? QVariant(qint64(std::floor(v)))
                                                   : QVariant(std::floor(v)));
    else
        m_link->write(v);
}

void DbSpinEdit::focusOutEvent(QFocusEvent* event)
{
    QDoubleSpinBox::focusOutEvent(event);
    if (m_link->modified()) writeField();
}

// --- date / time ------------------------------------------------------------------------

namespace {
// The editor's null value: it is also the minimum allowed, which the special value text shows as
// blank.
const QDateTime NullStamp(QDate(1752, 9, 14), QTime(0, 0));
// The date given to a time-only value when the field holds no date of its own.
const QDate TimeOnlyDate(1899, 12, 30);
} // namespace

DbDateTimeEdit::DbDateTimeEdit(Kind kind, QWidget* parent)
    : QDateTimeEdit(parent), m_link(new DbFieldLink(this)), m_kind(kind)
{
    switch (kind) {
    case Kind::Date:
        setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
        break;
    case Kind::Time:
        setDisplayFormat(QStringLiteral("hh:mm AP"));
        break;
    case Kind::DateTime:
        setDisplayFormat(QStringLiteral("MM/dd/yyyy hh:mm AP"));
        break;
    }
    // With the minimum at the null stamp and a single space as special text, a null value shows as
    // blank.
    setMinimumDateTime(NullStamp);
    setSpecialValueText(QStringLiteral(" "));
    // Only the kinds with a date get a calendar pop-up.
    setCalendarPopup(kind != Kind::Time);
    m_link->readValue = [this] { readField(); };
    m_link->writePending = [this] { writeField(); };
    m_link->applyReadOnly = [this](bool ro) { setReadOnly(ro); };
    connect(this, &QDateTimeEdit::dateTimeChanged, this, [this] { m_link->userChanged(); });
}

bool DbDateTimeEdit::isNull() const
{
    return dateTime() == NullStamp;
}

void DbDateTimeEdit::setNull()
{
    setDateTime(NullStamp);
}

void DbDateTimeEdit::readField()
{
    const Field* f = m_link->field();
    // No field, a null field or an invalid date all show as the null stamp.
    if (!f || f->isNull()) {
        setDateTime(NullStamp);
        return;
    }
    const QDateTime v = f->asDateTime();
    setDateTime(v.isValid() ? v : NullStamp);
}

void DbDateTimeEdit::writeField()
{
    Field* f = m_link->field();
    if (!f) return;
    // A blank editor writes null.
    if (isNull()) {
        m_link->write(QVariant());
        return;
    }
    QDateTime v = dateTime();
    // The Date kind stores midnight. The Time kind keeps the field's existing date, or the
    // time-only date when the field has none, and takes only the time from the editor.
    if (m_kind == Kind::Date) v.setTime(QTime(0, 0));
    if (m_kind == Kind::Time) {
        const QDateTime old = f->isNull() ? QDateTime() : f->asDateTime();
        v = QDateTime(old.isValid() ? old.date() : TimeOnlyDate, v.time());
    }
    m_link->write(v);
}

void DbDateTimeEdit::focusOutEvent(QFocusEvent* event)
{
    QDateTimeEdit::focusOutEvent(event);
    if (m_link->modified()) writeField();
}

void DbDateTimeEdit::keyPressEvent(QKeyEvent* event)
{
    // Delete or Backspace with the whole text selected clears the value to null, but only if the
    // record can be put into edit; the key is consumed in both cases.
    if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) && !isReadOnly() &&
        lineEdit()->selectedText() == lineEdit()->text()) {
        if (m_link->beginEdit()) {
            setNull();
            // Marks the change, so focus-out or updateData writes the null.
            m_link->setModified(true);
        }
        event->accept();
        return;
    }
    QDateTimeEdit::keyPressEvent(event);
}

// --- memo -------------------------------------------------------------------------------

DbMemo::DbMemo(QWidget* parent) : QPlainTextEdit(parent), m_link(new DbFieldLink(this))
{
    m_link->readValue = [this] { readField(); };
    m_link->writePending = [this] { writeField(); };
    m_link->applyReadOnly = [this](bool ro) { setReadOnly(ro); };
    // textChanged also fires on setPlainText() during reading, and the link ignores it while
    // m_reading is set.
    connect(this, &QPlainTextEdit::textChanged, this, [this] { m_link->userChanged(); });
}

void DbMemo::readField()
{
    const Field* f = m_link->field();
    const QString t = f ? f->asString() : QString();
    // Text is replaced only when it differs from the field.
    if (t != toPlainText()) setPlainText(t);
}

void DbMemo::writeField()
{
    const Field* f = m_link->field();
    if (!f) return;
    QString t = toPlainText();
    int max = m_maxChars;
    // Text beyond the limit is cut off; the limit is setMaxChars() when positive, else the String
    // field's size. Writing 300 characters into a String field of size 255 stores the first 255.
    if (max <= 0 && f->dataType() == FieldType::String && f->size() > 0) max = f->size();
    if (max > 0 && t.size() > max) t.truncate(max);
    m_link->write(t);
}

void DbMemo::focusOutEvent(QFocusEvent* event)
{
    QPlainTextEdit::focusOutEvent(event);
    if (m_link->modified()) writeField();
}

// --- text -------------------------------------------------------------------------------

DbText::DbText(QWidget* parent) : QLabel(parent), m_link(new DbFieldLink(this))
{
    // Plain text, so field values are never interpreted as rich text.
    setTextFormat(Qt::PlainText);
    m_link->readValue = [this] {
        const Field* f = m_link->field();
        setText(f ? f->displayText() : QString());
    };
    // The label never edits, so its link is read-only from the start and needs no write or
    // read-only callbacks.
    m_link->setReadOnly(true);
}

// --- image ------------------------------------------------------------------------------

DbImage::DbImage(QWidget* parent) : QLabel(parent), m_link(new DbFieldLink(this))
{
    setAlignment(Qt::AlignCenter);
    setMinimumSize(32, 32);
    setFrameShape(QFrame::StyledPanel);
    // Only readValue is set; the picture changes only through setPictureBytes() and
    // clearPicture().
    m_link->readValue = [this] { readField(); };
}

void DbImage::readField()
{
    const Field* f = m_link->field();
    m_image = QImage();
    if (f && !f->isNull()) {
        const QByteArray bytes = f->value().toByteArray();
        // Bytes that are not an image leave m_image null, and the label shows nothing.
        m_image.loadFromData(bytes);
    }
    showImage();
}

void DbImage::showImage()
{
    if (m_image.isNull()) {
        setPixmap(QPixmap());
        return;
    }
    const QSize box = contentsRect().size();
    QPixmap pm = QPixmap::fromImage(m_image);
    // Only pictures larger than the label are shrunk, keeping their aspect ratio; smaller ones
    // stay at their natural size.
    if (box.width() > 0 && box.height() > 0 && (pm.width() > box.width() || pm.height() > box.height()))
        pm = pm.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    setPixmap(pm);
}

void DbImage::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    // Rescales from the kept m_image, not from the pixmap shown, so growing the label again does
    // not blur the picture.
    showImage();
}

void DbImage::setPictureBytes(const QByteArray& bytes)
{
    QImage probe;
    // Checks in order for a readable picture, a field and permission to change it; each failure
    // raises EKvException before anything is written. On success the label re-reads the stored
    // bytes.
    if (!probe.loadFromData(bytes)) throw EKvException(QStringLiteral("The file does not hold a picture."));
    if (!m_link->field()) throw EKvException(QStringLiteral("No picture field to store into."));
    if (!m_link->canModify()) throw EKvException(QStringLiteral("The picture cannot be changed."));
    if (m_link->write(bytes)) m_link->reset();
}

void DbImage::loadFromFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EKvException(QStringLiteral("Cannot open file \"%1\".").arg(path));
    setPictureBytes(file.readAll());
}

void DbImage::clearPicture()
{
    // Unlike setPictureBytes(), this returns silently when there is no field or no permission.
    if (!m_link->field() || !m_link->canModify()) return;
    if (m_link->write(QVariant())) m_link->reset();
}

// --- colour -----------------------------------------------------------------------------

DbColourCombo::DbColourCombo(QWidget* parent) : ColourComboBox(parent), m_link(new DbFieldLink(this))
{
    m_link->readValue = [this] {
        const Field* f = m_link->field();
        // No field or a null field gives empty text, which clears the selection; any other text
        // selects its item, or adds one if it is not listed.
        setColourText(f && !f->isNull() ? f->asString() : QString());
    };
    m_link->applyReadOnly = [this](bool ro) { setEnabled(!ro); };
    connect(this, &QComboBox::activated, this, [this](int i) {
        if (i < 0 || m_link->reading()) return;
        // The text written is the item's data: a list name, NoneText for "(None)", or a custom
        // item's text exactly as it was read.
        const QString t = colourText();
        m_link->write(t);
    });
}
