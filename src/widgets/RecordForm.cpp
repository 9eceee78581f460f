/*
 * Turns a list of RecordViewField descriptions, made by the static factories, into labelled
 * controls bound to one data source. The constructor settles each caption, lets createControl pick
 * and configure a widget by kind and bind its DbFieldLink to the source and field, adds a buddy
 * label and marks read-only and required entries. buildLayout then places the entries in m_entries
 * by their line numbers, either beside or stacked with their labels, and runs again whenever the
 * label position changes. Lookups by field name ignore case, and checkInputs and focusFirstField
 * walk the entries in their given order.
 */
#include "widgets/RecordForm.h"

#include "platform/DataSource.h"
#include "platform/MessageService.h"
#include "widgets/DbControls.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Fills only the four members every factory shares; the rest keep their defaults until a factory
// sets them.
RecordViewField make(const QString& field, int width, const QString& label, RecordViewField::Kind kind)
{
    RecordViewField f;
    f.fieldName = field;
    f.width = width;
    f.label = label;
    f.kind = kind;
    return f;
}

DbFieldLink* linkOf(QWidget* w)
{
    // Only direct children are searched, so a link inside a nested widget is not found; a null
    // widget gives null.
    return w ? w->findChild<DbFieldLink*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

// Object-name prefix by kind: a check box on ACTIVE is named "chkACTIVE" unless
// Options.controlPrefix is set.
QString prefixOf(RecordViewField::Kind kind)
{
    switch (kind) {
    case RecordViewField::Kind::CheckBox:
        return QStringLiteral("chk");
    case RecordViewField::Kind::ValueList:
    case RecordViewField::Kind::LookupCombo:
    case RecordViewField::Kind::Colour:
        return QStringLiteral("cbo");
    default:
        return QStringLiteral("ed");
    }
}

// The kind a field's control takes: Auto by the field's type.
RecordViewField::Kind resolvedKind(const RecordViewField& f, const Field* field)
{
    // An explicit kind always wins; Auto on a field the data set lacks becomes a plain Edit.
    if (f.kind != RecordViewField::Kind::Auto) return f.kind;
    if (field) {
        switch (field->dataType()) {
        case FieldType::Boolean:
            return RecordViewField::Kind::CheckBox;
        case FieldType::Memo:
            return RecordViewField::Kind::Memo;
        case FieldType::Date:
            return RecordViewField::Kind::Date;
        case FieldType::Time:
            return RecordViewField::Kind::Time;
        case FieldType::DateTime:
            return RecordViewField::Kind::DateTime;
        default:
            break;
        }
    }
    return RecordViewField::Kind::Edit;
}

// Whether a control shows no value (check boxes and numbers always hold one).
bool isEmptyValue(QWidget* w)
{
    // Text of only spaces counts as empty, and so does a combo box with no current item.
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text().trimmed().isEmpty();
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->currentIndex() < 0 || c->currentText().trimmed().isEmpty();
    if (auto* m = qobject_cast<QPlainTextEdit*>(w)) return m->toPlainText().trimmed().isEmpty();
    if (auto* d = qobject_cast<DbDateTimeEdit*>(w)) return d->isNull();
    // Any other control never counts as empty, so the required check never stops on it.
    return false;
}

} // namespace

RecordViewField RecordViewField::edit(const QString& field, int width, const QString& label)
{
    return make(field, width, label, Kind::Edit);
}
RecordViewField RecordViewField::masked(const QString& field, int width, const QString& label,
                                        const QString& mask)
{
    RecordViewField f = make(field, width, label, Kind::Mask);
    f.mask = mask;
    return f;
}
RecordViewField RecordViewField::checkBox(const QString& field, int width, const QString& label,
                                          const QVariant& checked, const QVariant& unchecked)
{
    RecordViewField f = make(field, width, label, Kind::CheckBox);
    f.checkedValue = checked;
    f.uncheckedValue = unchecked;
    return f;
}
RecordViewField RecordViewField::valueList(const QString& field, int width, const QString& label,
                                           const QList<QPair<QString, QVariant>>& values)
{
    RecordViewField f = make(field, width, label, Kind::ValueList);
    f.values = values;
    return f;
}
RecordViewField RecordViewField::lookup(const QString& field, int width, const QString& label,
                                        DataSource* listSource, const QString& listField,
                                        const QString& keyField)
{
    RecordViewField f = make(field, width, label, Kind::LookupCombo);
    f.listSource = listSource;
    f.listField = listField;
    f.keyField = keyField;
    return f;
}
RecordViewField RecordViewField::lookup(const QString& field, int width, const QString& label,
                                        std::function<DataSource*()> findListSource, const QString& listField,
                                        const QString& keyField)
{
    // The finder variant stores no fixed source, so createControl calls the finder when the
    // control is built.
    RecordViewField f = lookup(field, width, label, nullptr, listField, keyField);
    f.findListSource = std::move(findListSource);
    return f;
}
RecordViewField RecordViewField::memo(const QString& field, int width, const QString& label)
{
    return make(field, width, label, Kind::Memo);
}
RecordViewField RecordViewField::date(const QString& field, int width, const QString& label)
{
    return make(field, width, label, Kind::Date);
}
RecordViewField RecordViewField::time(const QString& field, int width, const QString& label)
{
    return make(field, width, label, Kind::Time);
}
RecordViewField RecordViewField::dateTime(const QString& field, int width, const QString& label)
{
    return make(field, width, label, Kind::DateTime);
}
RecordViewField RecordViewField::spin(const QString& field, int width, const QString& label, double minimum,
                                      double maximum, double step, int decimals)
{
    RecordViewField f = make(field, width, label, Kind::Spin);
    f.minimum = minimum;
    f.maximum = maximum;
    f.step = step;
    f.decimals = decimals;
    return f;
}
RecordViewField RecordViewField::colour(const QString& field, int width, const QString& label)
{
    return make(field, width, label, Kind::Colour);
}
RecordViewField RecordViewField::text(const QString& field, int width, const QString& label)
{
    return make(field, width, label, Kind::Label);
}

RecordForm::RecordForm(DataSource* source, const QList<RecordViewField>& fields, const Options& options,
                       QWidget* parent)
    : QWidget(parent), m_source(source), m_options(options)
{
    const DataSet* ds = source ? source->dataSet() : nullptr;
    for (const RecordViewField& f : fields) {
        Entry e;
        e.def = f;
        const Field* field = ds ? ds->findField(f.fieldName) : nullptr;
        // Caption order: the given label, then the field's display label, then the bare field
        // name.
        e.caption = !f.label.isEmpty() ? f.label : field ? field->displayLabel() : f.fieldName;
        // Written back so createControl can use the settled caption as the check-box text.
        e.def.label = e.caption;
        e.control = createControl(e.def);
        // The controls are made without a parent; the form takes ownership here.
        e.control->setParent(this);
        // A check box that carries its own caption gets no separate label, and markEntry then
        // bolds the box itself.
        const bool captionOnBox = m_options.captionOnCheckBox && qobject_cast<DbCheckBox*>(e.control);
        if (!captionOnBox) {
            e.label = new QLabel(e.caption, this);
            e.label->setObjectName(QStringLiteral("lbl") + f.fieldName);
            e.label->setBuddy(e.control);
        }
        markEntry(e);
        m_entries.append(e);
    }
    buildLayout();
}

RecordForm::~RecordForm() = default;

QWidget* RecordForm::createControl(const RecordViewField& f)
{
    const DataSet* ds = m_source ? m_source->dataSet() : nullptr;
    const Field* field = ds ? ds->findField(f.fieldName) : nullptr;
    RecordViewField::Kind kind = resolvedKind(f, field);
    // A fixed list source wins over the finder; with neither, the lookup cannot list anything.
    DataSource* listSource = f.listSource       ? f.listSource.data()
                             : f.findListSource ? f.findListSource()
                                                : nullptr;
    // A lookup with no list source falls back to a plain edit box.
    if (kind == RecordViewField::Kind::LookupCombo && !listSource) kind = RecordViewField::Kind::Edit;
    int chars = f.width;
    // A width of 0 uses the field's display width, such as 8 characters, or 20 characters when the
    // field is not found.
    if (chars <= 0) chars = field ? field->displayWidth() : 20;

    QWidget* w = nullptr;
    DbFieldLink* link = nullptr;
    // Takes the made control, sized to chars upper-case characters plus extra pixels
    // (exactly, or at least when not fixed).
    const auto take = [&](auto* c, int extra, bool fixed = true) {
        setWidthInChars(c, chars, extra, fixed);
        w = c;
        link = c->link();
        return c;
    };
    switch (kind) {
    case RecordViewField::Kind::Auto:
    case RecordViewField::Kind::Edit:
    case RecordViewField::Kind::Mask: {
        auto* e = take(new DbEdit, 12);
        if (f.upperCase) e->setCharCase(DbEdit::CharCase::Upper);
        if (kind == RecordViewField::Kind::Mask) e->setEditMask(f.mask);
        break;
    }
    case RecordViewField::Kind::CheckBox: {
        // Check boxes skip take and keep their own width.
        auto* c = new DbCheckBox;
        if (m_options.captionOnCheckBox) c->setText(f.label);
        c->setValues(f.checkedValue, f.uncheckedValue);
        w = c;
        link = c->link();
        break;
    }
    case RecordViewField::Kind::ValueList:
        take(new DbComboBox, 36)->setItems(f.values);
        break;
    case RecordViewField::Kind::LookupCombo: {
        auto* c = take(new DbLookupCombo, 36);
        c->setListField(f.listField);
        c->setKeyField(f.keyField);
        c->setListSource(listSource);
        // An optional value can be taken back out of the list.
        c->setAllowClear(!f.required);
        break;
    }
    case RecordViewField::Kind::Memo:
        // Fixed at four text lines plus 12 pixels; only the width may grow.
        take(new DbMemo, 12, false)->setFixedHeight(fontMetrics().height() * 4 + 12);
        break;
    case RecordViewField::Kind::Date:
    case RecordViewField::Kind::Time:
    case RecordViewField::Kind::DateTime: {
        const auto k = kind == RecordViewField::Kind::Date   ? DbDateTimeEdit::Kind::Date
                       : kind == RecordViewField::Kind::Time ? DbDateTimeEdit::Kind::Time
                                                             : DbDateTimeEdit::Kind::DateTime;
        take(new DbDateTimeEdit(k), 36, false);
        break;
    }
    case RecordViewField::Kind::Spin: {
        auto* s = new DbSpinEdit;
        s->setDecimals(f.decimals);
        s->setRange(f.minimum, f.maximum);
        s->setSingleStep(f.step);
        take(s, 36);
        break;
    }
    case RecordViewField::Kind::Colour:
        take(new DbColourCombo, 36, false);
        break;
    case RecordViewField::Kind::Label:
        take(new DbText, 4, false);
        break;
    }
    // Read-only is set on the link before it is bound to the data source and field.
    if (f.readOnly) link->setReadOnly(true);
    link->setDataSource(m_source);
    link->setDataField(f.fieldName);
    // The name is the prefix and the field name, such as "edNAME"; it does not depend on the label
    // text.
    w->setObjectName((m_options.controlPrefix.isEmpty() ? prefixOf(kind) : m_options.controlPrefix) +
                     f.fieldName);
    return w;
}

void RecordForm::markEntry(const Entry& e)
{
    // Label kinds are excluded: they are not input boxes.
    if (e.def.readOnly && e.def.kind != RecordViewField::Kind::Label) {
        // An input box that takes nothing looks like the window behind it.
        QPalette p = e.control->palette();
        p.setColor(QPalette::Base, p.color(QPalette::Window));
        e.control->setPalette(p);
    }
    const DataSet* ds = m_source ? m_source->dataSet() : nullptr;
    const Field* field = ds ? ds->findField(e.def.fieldName) : nullptr;
    // Required either by the field description or by the data set's own field.
    if (e.def.required || (field && field->required())) {
        // The bold goes on the label, or on the control when it has none, such as a check box with
        // its caption on the box.
        QWidget* shown = e.label ? static_cast<QWidget*>(e.label) : e.control;
        QFont bold = shown->font();
        bold.setBold(true);
        shown->setFont(bold);
        shown->setProperty("required", true);
    }
}

void RecordForm::setLabelPosition(LabelPosition position)
{
    m_options.labels = position;
    buildLayout();
}

void RecordForm::buildLayout()
{
    // Deleting the old layout frees its nested layouts but keeps the widgets, which stay children
    // of the form, so a new layout can be installed on it.
    delete layout();

    // Rows in order of first appearance; fields without a line number get their own row.
    QList<int> rowKeys;
    QList<QList<const Entry*>> rows;
    for (int i = 0; i < m_entries.size(); ++i) {
        const int line = m_entries.at(i).def.line;
        // Entries with a negative line never join an existing row.
        const int at = line < 0 ? -1 : int(rowKeys.indexOf(line));
        if (at >= 0) {
            rows[at].append(&m_entries.at(i));
        } else {
            // Unlined entries get the key -1-i, distinct from every real line number. Lines {-1,
            // 2, -1, 2} give the rows [e0], [e1, e3], [e2].
            rowKeys.append(line < 0 ? -1 - i : line);
            rows.append({&m_entries.at(i)});
        }
    }

    if (m_options.labels == LabelPosition::Beside) {
        // The rows' first labels share a column, so the first boxes line up; a row's later
        // fields follow its first one (lining them up across rows would make the form as
        // wide as all the widest fields together).
        auto* grid = new QGridLayout(this);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setHorizontalSpacing(8);
        grid->setVerticalSpacing(6);
        for (int r = 0; r < rows.size(); ++r) {
            const QList<const Entry*>& cells = rows.at(r);
            // A row that starts with a captioned check box leaves column 0 empty.
            if (cells.first()->label)
                grid->addWidget(cells.first()->label, r, 0, Qt::AlignRight | Qt::AlignVCenter);
            if (cells.size() == 1) {
                grid->addWidget(cells.first()->control, r, 1, Qt::AlignLeft | Qt::AlignVCenter);
                continue;
            }
            auto* flow = new QHBoxLayout;
            flow->setSpacing(8);
            for (int c = 0; c < cells.size(); ++c) {
                if (c > 0) {
                    flow->addSpacing(8);
                    // Later fields in a row keep their labels in front of their controls inside
                    // the row's flow.
                    if (cells.at(c)->label) flow->addWidget(cells.at(c)->label, 0, Qt::AlignVCenter);
                }
                flow->addWidget(cells.at(c)->control, 0, Qt::AlignVCenter);
            }
            flow->addStretch(1); // the row's fields stay together at its start
            grid->addLayout(flow, r, 1);
        }
        // The spare width goes to column 2, so the label and field columns keep their natural
        // width.
        grid->setColumnStretch(2, 1);
        return;
    }

    // Labels above or beneath: each field a label and its control held close together,
    // the fields further apart, so a label plainly belongs to its own control.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    for (const QList<const Entry*>& cells : rows) {
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        for (const Entry* e : cells) {
            auto* cell = new QVBoxLayout;
            cell->setSpacing(1);
            // Only Above and Below reach here, since Beside returned earlier.
            if (e->label && m_options.labels == LabelPosition::Above)
                cell->addWidget(e->label, 0, Qt::AlignLeft);
            cell->addWidget(e->control, 0, Qt::AlignLeft);
            if (e->label && m_options.labels == LabelPosition::Below)
                cell->addWidget(e->label, 0, Qt::AlignLeft);
            row->addLayout(cell);
        }
        row->addStretch(1);
        column->addLayout(row);
    }
}

const RecordForm::Entry* RecordForm::find(const QString& fieldName) const
{
    for (const Entry& e : m_entries)
        if (e.def.fieldName.compare(fieldName, Qt::CaseInsensitive) == 0) return &e;
    return nullptr;
}

QWidget* RecordForm::control(const QString& fieldName) const
{
    const Entry* e = find(fieldName);
    return e ? e->control : nullptr;
}

QLabel* RecordForm::label(const QString& fieldName) const
{
    const Entry* e = find(fieldName);
    return e ? e->label : nullptr;
}

QString RecordForm::caption(const QString& fieldName) const
{
    const Entry* e = find(fieldName);
    return e ? e->caption : QString();
}

QList<QWidget*> RecordForm::controls() const
{
    QList<QWidget*> list;
    for (const Entry& e : m_entries)
        list << e.control;
    return list;
}

bool RecordForm::controlsModified() const
{
    for (const Entry& e : m_entries)
        if (const DbFieldLink* l = linkOf(e.control); l && l->modified()) return true;
    return false;
}

bool RecordForm::checkInputs()
{
    // The edit checks run first; if they fail, required fields are not examined.
    if (!checkEditInputs(controls())) return false;
    const DataSet* ds = m_source ? m_source->dataSet() : nullptr;
    for (const Entry& e : m_entries) {
        const Field* field = ds ? ds->findField(e.def.fieldName) : nullptr;
        if (!(e.def.required || (field && field->required())) || !isEmptyValue(e.control)) continue;
        QString name = e.caption;
        // "&Name:" is reported as "Name": the trailing colon and the accelerator ampersand are
        // removed.
        if (name.endsWith(QLatin1Char(':'))) name.chop(1);
        MessageService::instance().error(
            QStringLiteral("Field '%1' must have a value").arg(name.remove(QLatin1Char('&'))));
        // Only the first empty required field is reported, and focus moves to it.
        e.control->setFocus();
        return false;
    }
    return true;
}

bool RecordForm::focusFirstField()
{
    for (const Entry& e : m_entries) {
        const DbFieldLink* l = linkOf(e.control);
        // Skips controls that are read-only, disabled, unable to take focus or without a link.
        if (l && !l->readOnly() && e.control->isEnabled() && e.control->focusPolicy() != Qt::NoFocus) {
            e.control->setFocus();
            return true;
        }
    }
    // False when no control can take input.
    return false;
}
