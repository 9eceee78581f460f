#include "widgets/RecordViewDialog.h"

#include "platform/DataSource.h"
#include "widgets/DbControls.h"
#include "platform/MessageService.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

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
    return w ? w->findChild<DbFieldLink*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

}  // namespace

RecordViewField RecordViewField::edit(const QString& field, int width, const QString& label)
{
    return make(field, width, label, Kind::Edit);
}
RecordViewField RecordViewField::masked(const QString& field, int width, const QString& label, const QString& mask)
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

RecordViewDialog::RecordViewDialog(DataSource* source, const QList<RecordViewField>& fields, QWidget* parent)
    : QDialog(parent), m_source(source)
{
    setObjectName(QStringLiteral("RecordViewDialog"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(true);
    // Take the owning window's font and palette, so themed windows theme their dialogs too.
    setAttribute(Qt::WA_WindowPropagation);

    m_fieldPanel = new QWidget(this);
    m_fieldPanel->setObjectName(QStringLiteral("pnlRecord"));
    for (const RecordViewField& f : fields) {
        Entry e;
        e.def = f;
        e.control = createControl(f);
        e.control->setParent(m_fieldPanel);
        e.control->setObjectName(QStringLiteral("rv") + f.fieldName);
        QString caption = f.label;
        if (caption.isEmpty()) {
            const DataSet* ds = source ? source->dataSet() : nullptr;
            const Field* field = ds ? ds->findField(f.fieldName) : nullptr;
            caption = field ? field->displayLabel() : f.fieldName;
        }
        e.label = new QLabel(caption, m_fieldPanel);
        e.label->setObjectName(QStringLiteral("lbl") + f.fieldName);
        e.label->setBuddy(e.control);
        m_entries.append(e);
    }

    m_navigator = new QWidget(this);
    m_navigator->setObjectName(QStringLiteral("pnlNavigator"));
    auto* nav = new QHBoxLayout(m_navigator);
    nav->setContentsMargins(0, 0, 0, 0);
    const struct { const char* name; const char* text; const char* hint; } navButtons[] = {
        {"btnFirst", "|<", "First record"},
        {"btnPrior", "<", "Prior record"},
        {"btnNext", ">", "Next record"},
        {"btnLast", ">|", "Last record"},
    };
    for (int i = 0; i < 4; ++i) {
        auto* b = new QPushButton(QString::fromLatin1(navButtons[i].text), m_navigator);
        b->setObjectName(QString::fromLatin1(navButtons[i].name));
        b->setToolTip(QString::fromLatin1(navButtons[i].hint));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, i] { navigate(i); });
        nav->addWidget(b);
    }
    nav->addStretch();
    m_navigator->setVisible(false);

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("btnOK"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    connect(m_ok, &QPushButton::clicked, this, &RecordViewDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &RecordViewDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_navigator);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    auto* main = new QVBoxLayout(this);
    main->addWidget(m_fieldPanel);
    main->addStretch();
    main->addLayout(buttons);
    buildLayout();
    m_guard = new EditedRecordGuard(this, source);
}

RecordViewDialog::~RecordViewDialog() = default;

QWidget* RecordViewDialog::createControl(const RecordViewField& f)
{
    RecordViewField::Kind kind = f.kind;
    const DataSet* ds = m_source ? m_source->dataSet() : nullptr;
    const Field* field = ds ? ds->findField(f.fieldName) : nullptr;
    if (kind == RecordViewField::Kind::Auto) {
        kind = RecordViewField::Kind::Edit;
        if (field) {
            switch (field->dataType()) {
            case FieldType::Boolean: kind = RecordViewField::Kind::CheckBox; break;
            case FieldType::Memo: kind = RecordViewField::Kind::Memo; break;
            case FieldType::Date: kind = RecordViewField::Kind::Date; break;
            case FieldType::Time: kind = RecordViewField::Kind::Time; break;
            case FieldType::DateTime: kind = RecordViewField::Kind::DateTime; break;
            default: break;
            }
        }
    }
    int chars = f.width;
    if (chars <= 0) chars = field ? field->displayWidth() : 20;

    QWidget* w = nullptr;
    DbFieldLink* link = nullptr;
    switch (kind) {
    case RecordViewField::Kind::Auto:
    case RecordViewField::Kind::Edit:
    case RecordViewField::Kind::Mask: {
        auto* e = new DbEdit;
        if (f.upperCase) e->setCharCase(DbEdit::CharCase::Upper);
        if (kind == RecordViewField::Kind::Mask) e->setEditMask(f.mask);
        setWidthInChars(e, chars, 12);
        w = e;
        link = e->link();
        break;
    }
    case RecordViewField::Kind::CheckBox: {
        auto* c = new DbCheckBox;
        c->setValues(f.checkedValue, f.uncheckedValue);
        w = c;
        link = c->link();
        break;
    }
    case RecordViewField::Kind::ValueList: {
        auto* c = new DbComboBox;
        c->setItems(f.values);
        setWidthInChars(c, chars, 32);
        w = c;
        link = c->link();
        break;
    }
    case RecordViewField::Kind::LookupCombo: {
        auto* c = new DbLookupCombo;
        c->setListField(f.listField);
        c->setKeyField(f.keyField);
        c->setListSource(f.listSource);
        setWidthInChars(c, chars, 32);
        w = c;
        link = c->link();
        break;
    }
    case RecordViewField::Kind::Memo: {
        auto* m = new DbMemo;
        setWidthInChars(m, chars, 12, false);
        m->setFixedHeight(fontMetrics().height() * 4 + 12);
        w = m;
        link = m->link();
        break;
    }
    case RecordViewField::Kind::Date:
    case RecordViewField::Kind::Time:
    case RecordViewField::Kind::DateTime: {
        const auto k = kind == RecordViewField::Kind::Date   ? DbDateTimeEdit::Kind::Date
                       : kind == RecordViewField::Kind::Time ? DbDateTimeEdit::Kind::Time
                                                             : DbDateTimeEdit::Kind::DateTime;
        auto* d = new DbDateTimeEdit(k);
        setWidthInChars(d, chars, 36, false);
        w = d;
        link = d->link();
        break;
    }
    case RecordViewField::Kind::Spin: {
        auto* s = new DbSpinEdit;
        s->setDecimals(f.decimals);
        s->setRange(f.minimum, f.maximum);
        s->setSingleStep(f.step);
        setWidthInChars(s, chars, 36);
        w = s;
        link = s->link();
        break;
    }
    case RecordViewField::Kind::Colour: {
        auto* c = new DbColourCombo;
        setWidthInChars(c, chars, 36, false);
        w = c;
        link = c->link();
        break;
    }
    case RecordViewField::Kind::Label: {
        auto* t = new DbText;
        setWidthInChars(t, chars, 4, false);
        w = t;
        link = t->link();
        break;
    }
    }
    if (f.readOnly) link->setReadOnly(true);
    link->setDataSource(m_source);
    link->setDataField(f.fieldName);
    return w;
}

void RecordViewDialog::setLabelPosition(LabelPosition position)
{
    m_labelPosition = position;
    buildLayout();
}

void RecordViewDialog::buildLayout()
{
    delete m_fieldPanel->layout();
    auto* grid = new QGridLayout(m_fieldPanel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(m_labelPosition == LabelPosition::Beside ? 6 : 2);

    // Rows in order of first appearance; fields without a line number get their own row.
    QList<int> rowKeys;
    QList<QList<int>> rows;
    for (int i = 0; i < m_entries.size(); ++i) {
        const int line = m_entries.at(i).def.line;
        const int at = line < 0 ? -1 : int(rowKeys.indexOf(line));
        if (at >= 0) {
            rows[at].append(i);
        } else {
            rowKeys.append(line < 0 ? -1 - i : line);
            rows.append(QList<int>{i});
        }
    }
    int maxCells = 1;
    for (int r = 0; r < rows.size(); ++r) {
        const QList<int>& cells = rows.at(r);
        maxCells = qMax(maxCells, int(cells.size()));
        for (int c = 0; c < cells.size(); ++c) {
            const Entry& e = m_entries.at(cells.at(c));
            switch (m_labelPosition) {
            case LabelPosition::Beside:
                grid->addWidget(e.label, r, 2 * c, Qt::AlignRight | Qt::AlignVCenter);
                grid->addWidget(e.control, r, 2 * c + 1, Qt::AlignLeft);
                break;
            case LabelPosition::Above:
                grid->addWidget(e.label, 2 * r, c, Qt::AlignLeft | Qt::AlignBottom);
                grid->addWidget(e.control, 2 * r + 1, c, Qt::AlignLeft);
                break;
            case LabelPosition::Below:
                grid->addWidget(e.control, 2 * r, c, Qt::AlignLeft);
                grid->addWidget(e.label, 2 * r + 1, c, Qt::AlignLeft | Qt::AlignTop);
                break;
            }
        }
    }
    const int lastColumn = m_labelPosition == LabelPosition::Beside ? 2 * maxCells : maxCells;
    grid->setColumnStretch(lastColumn, 1);
}

void RecordViewDialog::setNavigatorVisible(bool on)
{
    m_navigatorVisible = on;
    m_navigator->setVisible(on);
}

QWidget* RecordViewDialog::control(const QString& fieldName) const
{
    for (const Entry& e : m_entries)
        if (e.def.fieldName.compare(fieldName, Qt::CaseInsensitive) == 0) return e.control;
    return nullptr;
}

QLabel* RecordViewDialog::label(const QString& fieldName) const
{
    for (const Entry& e : m_entries)
        if (e.def.fieldName.compare(fieldName, Qt::CaseInsensitive) == 0) return e.label;
    return nullptr;
}

QPushButton* RecordViewDialog::button(const QString& objectName) const
{
    return findChild<QPushButton*>(objectName);
}

bool RecordViewDialog::hasChanges() const
{
    const DataSet* ds = m_source ? m_source->dataSet() : nullptr;
    if (!ds || (ds->state() != DataSetState::Edit && ds->state() != DataSetState::Insert)) return false;
    if (ds->modified()) return true;
    for (const Entry& e : m_entries)
        if (const DbFieldLink* l = linkOf(e.control); l && l->modified()) return true;
    return false;
}

bool RecordViewDialog::checkInputs()
{
    QList<QWidget*> controls;
    for (const Entry& e : m_entries) controls << e.control;
    return checkEditInputs(controls);
}

void RecordViewDialog::accept()
{
    if (!checkInputs()) return;
    if (!m_guard->own([&] { return postPendingRecord(m_source ? m_source->dataSet() : nullptr); })) return;
    QDialog::accept();
}

void RecordViewDialog::reject()
{
    DataSet* ds = m_source ? m_source->dataSet() : nullptr;
    if (ds && (ds->state() == DataSetState::Edit || ds->state() == DataSetState::Insert)) {
        if (m_confirmCancel && hasChanges()
            && !MessageService::instance().confirm(QStringLiteral("Cancel changes?")))
            return;
        m_guard->own([&] { return runGuarded([&] { ds->cancel(); }); });
    }
    QDialog::reject();
}

void RecordViewDialog::navigate(int how)
{
    DataSet* ds = m_source ? m_source->dataSet() : nullptr;
    if (!ds || !ds->active()) return;
    if (!checkInputs()) return;
    m_guard->own([&] {
        return runGuarded([&] {
            ds->checkBrowseMode();
            switch (how) {
            case 0: ds->first(); break;
            case 1: ds->prior(); break;
            case 2: ds->next(); break;
            default: ds->last(); break;
            }
        });
    });
}

void RecordViewDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_controlsAnnounced) {
        // Whoever themes the owning window sees every control before the user does.
        m_controlsAnnounced = true;
        for (const Entry& e : m_entries) emit afterCreateControl(e.control);
    }
    for (const Entry& e : m_entries) {
        const DbFieldLink* l = linkOf(e.control);
        if (l && !l->readOnly() && e.control->isEnabled() && e.control->focusPolicy() != Qt::NoFocus) {
            e.control->setFocus();
            break;
        }
    }
}
