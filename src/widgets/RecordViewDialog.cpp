/*
 * Builds a modal dialog around a RecordForm over the data source, with a row of navigation buttons
 * (hidden until setNavigatorVisible) and OK/Cancel. Every call that changes the dataset runs
 * inside m_guard->own, and wherever its result is checked, a false result keeps the dialog open.
 * accept() and navigate() stop while the form's checkInputs() fails; accept() then either writes
 * the pending control values or posts the record, and reject() cancels an edit or insert after an
 * optional confirmation. The controls are announced through afterCreateControl only on the first
 * show.
 */
#include "widgets/RecordViewDialog.h"

#include "platform/DataSource.h"
#include "platform/MessageService.h"
#include "widgets/DbControls.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

RecordViewDialog::RecordViewDialog(DataSource* source, const QList<RecordViewField>& fields, QWidget* parent)
    : QDialog(parent), m_source(source)
{
    setObjectName(QStringLiteral("RecordViewDialog"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(true);
    // Take the owning window's font and palette, so themed windows theme their dialogs too.
    setAttribute(Qt::WA_WindowPropagation);

    RecordForm::Options options;
    // The "rv" prefix names every control "rv" + field name, whatever its kind.
    options.controlPrefix = QStringLiteral("rv");
    m_form = new RecordForm(source, fields, options, this);
    m_form->setObjectName(QStringLiteral("pnlRecord"));

    m_navigator = new QWidget(this);
    m_navigator->setObjectName(QStringLiteral("pnlNavigator"));
    auto* nav = new QHBoxLayout(m_navigator);
    nav->setContentsMargins(0, 0, 0, 0);
    const struct
    {
        const char* name;
        const char* text;
        const char* hint;
    } navButtons[] = {
        {"btnFirst", "|<", "First record"},
        {"btnPrior", "<", "Prior record"},
        {"btnNext", ">", "Next record"},
        {"btnLast", ">|", "Last record"},
    };
    // The loop index i is captured by value, so each button passes its own position in navButtons
    // to navigate(): 0 first, 1 prior, 2 next, 3 last.
    for (int i = 0; i < 4; ++i) {
        auto* b = new QPushButton(QString::fromLatin1(navButtons[i].text), m_navigator);
        b->setObjectName(QString::fromLatin1(navButtons[i].name));
        b->setToolTip(QString::fromLatin1(navButtons[i].hint));
        // Not auto-default, so a focused navigation button does not take Enter away from OK, the
        // dialog's default button.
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
    main->addWidget(m_form);
    main->addStretch();
    main->addLayout(buttons);
    m_guard = new EditedRecordGuard(this, source);
}

RecordViewDialog::~RecordViewDialog() = default;

void RecordViewDialog::setLabelPosition(LabelPosition position)
{
    m_form->setLabelPosition(position);
}

void RecordViewDialog::setNavigatorVisible(bool on)
{
    m_navigatorVisible = on;
    m_navigator->setVisible(on);
}

QWidget* RecordViewDialog::control(const QString& fieldName) const
{
    return m_form->control(fieldName);
}

QLabel* RecordViewDialog::label(const QString& fieldName) const
{
    return m_form->label(fieldName);
}

QPushButton* RecordViewDialog::button(const QString& objectName) const
{
    return findChild<QPushButton*>(objectName);
}

bool RecordViewDialog::hasChanges() const
{
    const DataSet* ds = m_source ? m_source->dataSet() : nullptr;
    // With no source or dataset, or outside edit or insert state, nothing counts as a change, even
    // text typed into a control.
    if (!ds || (ds->state() != DataSetState::Edit && ds->state() != DataSetState::Insert)) return false;
    return ds->modified() || m_form->controlsModified();
}

void RecordViewDialog::accept()
{
    // An input the form refuses (a mask it fails, or an empty required field) stops OK before the
    // dataset is touched.
    if (!m_form->checkInputs()) return;
    DataSet* ds = m_source ? m_source->dataSet() : nullptr;
    if (!m_postOnAccept) {
        // The caller posts: only the values typed and not yet written go into the record.
        if (ds && (ds->state() == DataSetState::Edit || ds->state() == DataSetState::Insert) &&
            !m_guard->own([&] { return runGuarded([&] { ds->updateRecord(); }); }))
            return;
        QDialog::accept();
        return;
    }
    // A false result from the guarded post leaves the dialog open with the record in its current
    // state.
    if (!m_guard->own([&] { return postPendingRecord(ds); })) return;
    QDialog::accept();
}

void RecordViewDialog::reject()
{
    DataSet* ds = m_source ? m_source->dataSet() : nullptr;
    if (ds && (ds->state() == DataSetState::Edit || ds->state() == DataSetState::Insert)) {
        // Only a pending edit or insert is cancelled; answering No returns with the record still
        // pending and the dialog open.
        if (m_confirmCancel && hasChanges() &&
            !MessageService::instance().confirm(QStringLiteral("Cancel changes?")))
            return;
        // The guard's result is not checked here, so the dialog closes whether or not the cancel
        // went through.
        m_guard->own([&] { return runGuarded([&] { ds->cancel(); }); });
    }
    QDialog::reject();
}

void RecordViewDialog::navigate(int how)
{
    DataSet* ds = m_source ? m_source->dataSet() : nullptr;
    if (!ds || !ds->active()) return;
    // Inputs are checked before leaving the record, so a refused value keeps the user on it.
    if (!m_form->checkInputs()) return;
    m_guard->own([&] {
        return runGuarded([&] {
            // checkBrowseMode runs first, in the same guarded call as the move.
            ds->checkBrowseMode();
            switch (how) {
            case 0:
                ds->first();
                break;
            case 1:
                ds->prior();
                break;
            case 2:
                ds->next();
                break;
            default:
                ds->last();
                break;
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
        for (QWidget* control : m_form->controls())
            emit afterCreateControl(control);
    }
    // The focus goes to the first editable field on every show, not only the first one.
    m_form->focusFirstField();
}
