#include "editors/fmCodeTableEdit.h"

#include "platform/DataSource.h"
#include "widgets/DbControls.h"
#include "platform/KvExceptions.h"
#include "platform/MessageService.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

bool inEditOrInsert(const DataSet* ds)
{
    return ds && (ds->state() == DataSetState::Edit || ds->state() == DataSetState::Insert);
}

QString controlPrefix(RecordViewField::Kind kind)
{
    switch (kind) {
    case RecordViewField::Kind::CheckBox: return QStringLiteral("chk");
    case RecordViewField::Kind::LookupCombo:
    case RecordViewField::Kind::ValueList: return QStringLiteral("cbo");
    default: return QStringLiteral("ed");
    }
}

}  // namespace

TfrmCodeTableEdit::TfrmCodeTableEdit(DataSource* source, const QList<RecordViewField>& fields,
                                     const QString& caption, bool focusFirstField, QWidget* owner)
    : TOrvThemeForm(owner), m_source(source), m_caption(caption), m_focusFirstField(focusFirstField)
{
    setModal(true);
    auto* outer = new QVBoxLayout(this);
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("pnlFields"));
    // One field per line: labels and boxes in two aligned columns. Fields that share a
    // line number stand side by side on their line, each line as wide as its own fields
    // (aligning them across lines would make the window as wide as all widest ones).
    bool lines = false;
    for (const RecordViewField& f : fields) lines = lines || f.line >= 0;
    auto* grid = lines ? nullptr : new QGridLayout(panel);
    auto* lineBox = lines ? new QVBoxLayout(panel) : nullptr;
    (lines ? static_cast<QLayout*>(lineBox) : grid)->setContentsMargins(0, 0, 0, 0);
    QMap<int, QHBoxLayout*> lineOf;
    int nextRow = 0;
    for (const RecordViewField& f : fields) {
        Entry e;
        e.fieldName = f.fieldName;
        e.control = createControl(f);
        e.control->setParent(panel);
        if (!qobject_cast<DbCheckBox*>(e.control)) {
            e.label = new QLabel(f.label.isEmpty() ? f.fieldName : f.label, panel);
            e.label->setObjectName(QStringLiteral("lbl") + f.fieldName);
            e.label->setBuddy(e.control);
        }
        if (grid) {
            const int row = nextRow++;
            if (e.label) grid->addWidget(e.label, row, 0, Qt::AlignRight | Qt::AlignVCenter);
            grid->addWidget(e.control, row, 1, Qt::AlignLeft | Qt::AlignVCenter);
        } else {
            const int line = f.line >= 0 ? f.line : 1000 + nextRow++;
            QHBoxLayout*& row = lineOf[line];
            if (!row) row = new QHBoxLayout;
            if (e.label) row->addWidget(e.label);
            row->addWidget(e.control);
            row->addSpacing(8);
        }
        m_entries << e;
    }
    if (grid) grid->setColumnStretch(2, 1);
    for (QHBoxLayout* row : std::as_const(lineOf)) {
        row->addStretch();
        lineBox->addLayout(row);
    }
    outer->addWidget(panel);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_ok = new QPushButton(QStringLiteral("&OK"), this);
    m_ok->setObjectName(QStringLiteral("btnOK"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    outer->addLayout(buttons);
    connect(m_ok, &QPushButton::clicked, this, &TfrmCodeTableEdit::btnOKClick);
    connect(m_cancel, &QPushButton::clicked, this, &TfrmCodeTableEdit::btnCancelClick);
    m_guard = new EditedRecordGuard(this, source);

    AfterConstruction();
}

TfrmCodeTableEdit::~TfrmCodeTableEdit() = default;

QWidget* TfrmCodeTableEdit::createControl(const RecordViewField& f)
{
    const int chars = f.width > 0 ? f.width : 20;
    QWidget* w = nullptr;
    switch (f.kind) {
    case RecordViewField::Kind::CheckBox: {
        auto* c = new DbCheckBox(f.label.isEmpty() ? f.fieldName : f.label);
        if (f.checkedValue.isValid()) c->setValues(f.checkedValue, f.uncheckedValue);
        c->setDataSource(m_source);
        c->setDataField(f.fieldName);
        w = c;
        break;
    }
    case RecordViewField::Kind::LookupCombo: {
        auto* c = new DbLookupCombo;
        c->setListField(f.listField);
        c->setKeyField(f.keyField);
        c->setListSource(f.listSource);
        c->setAllowClear(true);
        c->setDataSource(m_source);
        c->setDataField(f.fieldName);
        setWidthInChars(c, chars, 36);
        w = c;
        break;
    }
    default: {
        auto* e = new DbEdit;
        if (f.upperCase) e->setCharCase(DbEdit::CharCase::Upper);
        if (!f.mask.isEmpty()) e->setEditMask(f.mask);
        e->setDataSource(m_source);
        e->setDataField(f.fieldName);
        setWidthInChars(e, chars, 12);
        w = e;
        break;
    }
    }
    w->setObjectName(controlPrefix(f.kind) + f.fieldName);
    return w;
}

QWidget* TfrmCodeTableEdit::control(const QString& fieldName) const
{
    for (const Entry& e : m_entries)
        if (e.fieldName.compare(fieldName, Qt::CaseInsensitive) == 0) return e.control;
    return nullptr;
}

QLabel* TfrmCodeTableEdit::label(const QString& fieldName) const
{
    for (const Entry& e : m_entries)
        if (e.fieldName.compare(fieldName, Qt::CaseInsensitive) == 0) return e.label;
    return nullptr;
}

void TfrmCodeTableEdit::showEvent(QShowEvent* event)
{
    TOrvThemeForm::showEvent(event);
    if (!m_caption.isEmpty()) setWindowTitle(m_caption);
    if (m_focusFirstField && !m_entries.isEmpty()) m_entries.first().control->setFocus();
}

bool TfrmCodeTableEdit::checkInputs()
{
    QList<QWidget*> controls;
    for (const Entry& e : m_entries) controls << e.control;
    return checkEditInputs(controls);
}

void TfrmCodeTableEdit::btnOKClick()
{
    if (!checkInputs()) return;
    if (!m_guard->own([&] { return postPendingRecord(m_source ? m_source->dataSet() : nullptr); })) return;
    accept();
}

void TfrmCodeTableEdit::btnCancelClick() { reject(); }

void TfrmCodeTableEdit::reject()
{
    DataSet* ds = m_source ? m_source->dataSet() : nullptr;
    if (inEditOrInsert(ds)) m_guard->own([&] { return runGuarded([&] { ds->cancel(); }); });
    TOrvThemeForm::reject();
}
