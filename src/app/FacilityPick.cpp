#include "app/FacilityPick.h"

#include "platform/DataSource.h"
#include "widgets/LookupDialog.h"

#include <QItemSelectionModel>
#include <QLineEdit>

namespace {

// The lookup window of a pick dialog: the close handler runs before either button closes
// it, so the handler can still read and change the choice.
class PickLookupDialog : public LookupDialog
{
public:
    PickLookupDialog(TPickDialog* owner, QWidget* parent)
        : LookupDialog(owner->LookupSource, owner->Columns, owner->SearchField, owner->KeyField, parent), m_owner(owner)
    {
    }
    void accept() override
    {
        if (m_owner->OnCloseDialog) m_owner->OnCloseDialog(m_owner);
        LookupDialog::accept();
    }
    void reject() override
    {
        if (m_owner->OnCloseDialog) m_owner->OnCloseDialog(m_owner);
        LookupDialog::reject();
    }

private:
    TPickDialog* m_owner;
};

}  // namespace

TPickDialog::TPickDialog(QObject* owner) : QObject(owner) {}

TPickDialog::~TPickDialog()
{
    delete FDialog;
}

bool TPickDialog::Execute(QWidget* parent)
{
    FSelected.clear();
    auto* dialog = new PickLookupDialog(this, parent);
    FDialog = dialog;
    dialog->setCaption(Caption);
    dialog->setMultiSelect(MultiSelect);
    if (MaxHeight > 0) dialog->setMaximumHeight(MaxHeight);
    if (UpperCaseSearch) {
        QLineEdit* edit = dialog->searchEdit();
        QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
            const QString upper = text.toUpper();
            if (upper != text) {
                const int pos = edit->cursorPosition();
                edit->setText(upper);
                edit->setCursorPosition(pos);
            }
        });
    }
    if (OnInitDialog) OnInitDialog(this);
    const bool ok = dialog->exec() == QDialog::Accepted;
    if (ok) FSelected = dialog->selectedKeys();
    FDialog = nullptr;
    delete dialog;
    return ok;
}

QVariantList TPickDialog::CurrentKeys() const
{
    return FDialog ? FDialog->selectedKeys() : QVariantList();
}

void TPickDialog::SelectRow(int row)
{
    if (!FDialog) return;
    DbGrid* grid = FDialog->grid();
    const QModelIndex idx = grid->model()->index(row, 0);
    if (!idx.isValid()) return;
    if (MultiSelect)
        grid->selectionModel()->select(idx, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    else
        grid->setCurrentIndex(idx);
}
