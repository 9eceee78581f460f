#include "editors/fmCodeTableEdit.h"

#include "platform/DataSource.h"
#include "platform/DbControls.h"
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
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);

    // Fields that share a line number stand side by side; the others each take a line.
    QMap<int, int> columnOfLine;
    int nextLine = 0;
    for (const RecordViewField& f : fields) {
        int row = f.line >= 0 ? f.line : nextLine;
        nextLine = qMax(nextLine, row + 1);
        const int column = columnOfLine.value(row, 0);
        columnOfLine[row] = column + 2;

        Entry e;
        e.fieldName = f.fieldName;
        e.control = createControl(f);
        e.control->setParent(panel);
        if (!qobject_cast<DbCheckBox*>(e.control)) {
            e.label = new QLabel(f.label.isEmpty() ? f.fieldName : f.label, panel);
            e.label->setObjectName(QStringLiteral("lbl") + f.fieldName);
            e.label->setBuddy(e.control);
            grid->addWidget(e.label, row, column, Qt::AlignRight | Qt::AlignVCenter);
        }
        grid->addWidget(e.control, row, column + 1, Qt::AlignLeft | Qt::AlignVCenter);
        m_entries << e;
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

    AfterConstruction();
}

TfrmCodeTableEdit::~TfrmCodeTableEdit() = default;

QWidget* TfrmCodeTableEdit::createControl(const RecordViewField& f)
{
    const int chars = f.width > 0 ? f.width : 20;
    const int px = fontMetrics().averageCharWidth() * chars + 12;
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
        c->setFixedWidth(px + 24);
        w = c;
        break;
    }
    default: {
        auto* e = new DbEdit;
        if (f.upperCase) e->setCharCase(DbEdit::CharCase::Upper);
        if (!f.mask.isEmpty()) e->setEditMask(f.mask);
        e->setDataSource(m_source);
        e->setDataField(f.fieldName);
        e->setFixedWidth(px);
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
    if (!postPendingRecord(m_source ? m_source->dataSet() : nullptr)) return;
    accept();
}

void TfrmCodeTableEdit::btnCancelClick() { reject(); }

void TfrmCodeTableEdit::reject()
{
    DataSet* ds = m_source ? m_source->dataSet() : nullptr;
    if (inEditOrInsert(ds)) {
        try {
            ds->cancel();
        } catch (const EKvException& e) {
            MessageService::instance().error(e.message());
        }
    }
    TOrvThemeForm::reject();
}
