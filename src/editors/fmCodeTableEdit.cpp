/*
 * Lays out the description's fields over its data source in a RecordForm with OK and Cancel, and
 * runs both ways out of an edit through EditedRecordGuard. OK has the form check its inputs, then
 * posts the pending row inside the guard, and closes only when that post succeeds. reject()
 * cancels a pending row inside the guard before closing, and so serves Cancel, Esc and the close
 * box alike.
 */
#include "editors/fmCodeTableEdit.h"

#include "app/dmVARDO.h"
#include "editors/CodeTableDescription.h"
#include "platform/DataSource.h"
#include "platform/KvExceptions.h"
#include "widgets/DbControls.h"
#include "widgets/RecordForm.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

bool inEditOrInsert(const DataSet* ds)
{
    return ds && (ds->state() == DataSetState::Edit || ds->state() == DataSetState::Insert);
}

} // namespace

TfrmCodeTableEdit::TfrmCodeTableEdit(const CodeTableDescription& description, const EditorContext& modules,
                                     QWidget* owner)
    : TOrvThemeForm(owner), m_modules(modules), m_source(description.dataSource(m_modules.vardoModule())),
      m_caption(description.editCaption), m_focusFirstField(description.focusFirstField)
{
    setObjectName(description.editClass.mid(1)); // "frmJudgeEdit"
    setModal(true);
    auto* outer = new QVBoxLayout(this);
    RecordForm::Options options;
    options.captionOnCheckBox = true;
    m_form = new RecordForm(m_source, description.fieldsFor(m_modules), options, this);
    m_form->setObjectName(QStringLiteral("pnlFields"));
    outer->addWidget(m_form);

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
    // The guard is bound to the same data source, so it can follow the row that OK and reject()
    // act on.
    m_guard = new EditedRecordGuard(this, m_source);

    AfterConstruction();
}

TfrmCodeTableEdit::~TfrmCodeTableEdit() = default;

QWidget* TfrmCodeTableEdit::control(const QString& fieldName) const
{
    return m_form->control(fieldName);
}

QLabel* TfrmCodeTableEdit::label(const QString& fieldName) const
{
    return m_form->label(fieldName);
}

void TfrmCodeTableEdit::showEvent(QShowEvent* event)
{
    TOrvThemeForm::showEvent(event);
    // The caption is set again on each show; an empty caption keeps the title the window already
    // has.
    if (!m_caption.isEmpty()) setWindowTitle(m_caption);
    if (m_focusFirstField) m_form->focusFirstField();
}

void TfrmCodeTableEdit::btnOKClick()
{
    // Failed input checks stop OK before anything is written.
    if (!m_form->checkInputs()) return;
    // A false result from the guarded post keeps the window open with the row as it stands.
    if (!m_guard->own([&] { return postPendingRecord(m_source ? m_source->dataSet() : nullptr); })) return;
    accept();
}

void TfrmCodeTableEdit::btnCancelClick()
{
    reject();
}

void TfrmCodeTableEdit::reject()
{
    DataSet* ds = m_source ? m_source->dataSet() : nullptr;
    // A row in browse state is left untouched; only a pending edit or insert is cancelled.
    if (inEditOrInsert(ds)) m_guard->own([&] { return runGuarded([&] { ds->cancel(); }); });
    TOrvThemeForm::reject();
}
