/*
 * Builds lookup-dialog pickers that exist as a description and only become a window for the length
 * of a call to Execute. Execute clears the last result, builds a PickLookupDialog from the
 * description, applies caption, selection mode, height and upper-casing, calls OnInitDialog, runs
 * the modal loop, keeps the chosen keys on OK and then destroys the window. PickLookupDialog calls
 * OnCloseDialog before either button closes it, while m_dialog is still set, so the handler can
 * use CurrentKeys and SelectRow. TVardoPickDialogs creates three pickers as its children and
 * installs the module's FacilityChooser, which runs the multi-facility picker and returns the keys
 * its close handler recorded.
 */
#include "app/FacilityPick.h"

#include "app/dmVARDO.h"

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
        : LookupDialog(owner->LookupSource, owner->Columns, owner->SearchField, owner->KeyField, parent),
          m_owner(owner)
    {
    }
    // The handler runs before the base accept, so a row it adds with SelectRow is part of the
    // selectedKeys that Execute reads once exec returns.
    void accept() override
    {
        if (m_owner->OnCloseDialog) m_owner->OnCloseDialog(m_owner);
        LookupDialog::accept();
    }
    // The handler also runs on Cancel, so whatever it records is kept even though Execute stores
    // no keys after a rejection.
    void reject() override
    {
        if (m_owner->OnCloseDialog) m_owner->OnCloseDialog(m_owner);
        LookupDialog::reject();
    }

private:
    TPickDialog* m_owner;
};

} // namespace

TPickDialog::TPickDialog(QObject* owner) : QObject(owner)
{
}

TPickDialog::~TPickDialog()
{
    // m_dialog is set only while Execute runs, so at any other time this deletes a null pointer
    // and does nothing.
    delete m_dialog;
}

bool TPickDialog::Execute(QWidget* parent)
{
    // Cleared first, so a cancelled run leaves SelectedKeys empty rather than still holding the
    // previous result.
    m_selected.clear();
    auto* dialog = new PickLookupDialog(this, parent);
    // Set before OnInitDialog and exec, so that Dialog(), CurrentKeys and SelectRow work from
    // inside both handlers.
    m_dialog = dialog;
    dialog->setCaption(Caption);
    dialog->setMultiSelect(MultiSelect);
    // A MaxHeight of zero or less sets no limit.
    if (MaxHeight > 0) dialog->setMaximumHeight(MaxHeight);
    if (UpperCaseSearch) {
        QLineEdit* edit = dialog->searchEdit();
        // textEdited fires only for user edits, so the setText below does not re-enter this
        // lambda; the cursor is restored because setText moves it to the end (typing "ab" shows
        // "AB" with the cursor after B).
        QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
            const QString upper = text.toUpper();
            if (upper != text) {
                const int pos = edit->cursorPosition();
                edit->setText(upper);
                edit->setCursorPosition(pos);
            }
        });
    }
    // Runs after every option is applied and before the window is shown.
    if (OnInitDialog) OnInitDialog(this);
    const bool ok = dialog->exec() == QDialog::Accepted;
    // Read before the delete below, while the window and its grid still exist.
    if (ok) m_selected = dialog->selectedKeys();
    // Cleared before the delete, so Dialog() returns null from now on.
    m_dialog = nullptr;
    delete dialog;
    return ok;
}

QVariantList TPickDialog::CurrentKeys() const
{
    // Outside Execute there is no window, so the list is empty.
    return m_dialog ? m_dialog->selectedKeys() : QVariantList();
}

void TPickDialog::SelectRow(int row)
{
    if (!m_dialog) return;
    DbGrid* grid = m_dialog->grid();
    const QModelIndex idx = grid->model()->index(row, 0);
    // A negative row or one past the model's last row gives an invalid index, and the call then
    // does nothing.
    if (!idx.isValid()) return;
    if (MultiSelect)
        grid->selectionModel()->select(idx, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    else
        grid->setCurrentIndex(idx);
}

// ---- the module's pick dialogs ------------------------------------------------------------

TVardoPickDialogs::TVardoPickDialogs(TdtmVARDO& AModule) : QObject(&AModule), m_module(&AModule)
{
    setObjectName(QStringLiteral("VardoPickDialogs"));
    // One column list, copied into both facility pickers.
    const QList<DbGridColumn> facilityColumns = {
        DbGridColumn::text(QStringLiteral("FACILITYID"), 10, QStringLiteral("Facility")),
        DbGridColumn::text(QStringLiteral("FACILITYDESC"), 45, QStringLiteral("Description"))};
    // Captures AModule and facilityColumns by reference; it is called only inside this
    // constructor, while both still exist.
    auto facilityPick = [&](const char* name, bool multi) {
        auto* d = new TPickDialog(this);
        d->setObjectName(QString::fromLatin1(name));
        d->Caption = QStringLiteral("Select Your Facility");
        d->LookupSource = AModule.dsCFGFACI;
        d->Columns = facilityColumns;
        d->SearchField = QStringLiteral("FACILITYID");
        d->KeyField = QStringLiteral("FACILITYID");
        d->MultiSelect = multi;
        d->MaxHeight = 209;
        return d;
    };
    dlstSelectFaci = facilityPick("dlstSelectFaci", false);
    // The single picker puts the focus in its search box when it opens.
    dlstSelectFaci->OnInitDialog = [](TPickDialog* d) {
        if (d->Dialog()) d->Dialog()->searchEdit()->setFocus();
    };
    dlstSelectMultiFaci = facilityPick("dlstSelectMultiFaci", true);
    // Runs on OK and Cancel alike, so m_pickedFacilities is filled whichever button closed the
    // window.
    dlstSelectMultiFaci->OnCloseDialog = [this](TPickDialog* d) {
        // Nothing ticked: the first facility is the choice.
        if (d->SelectedCount() == 0) d->SelectRow(0);
        m_pickedFacilities = d->CurrentKeys();
    };
    // Searches by TITLE but returns UNIQUEKEY, and leaves typed text as it is instead of
    // upper-casing it.
    dlgInmateIDTemplates = new TPickDialog(this);
    dlgInmateIDTemplates->setObjectName(QStringLiteral("dlgInmateIDTemplates"));
    dlgInmateIDTemplates->Caption = QStringLiteral("Select an ID template layout");
    dlgInmateIDTemplates->LookupSource = AModule.dtsCFGInmateIDTemplates;
    dlgInmateIDTemplates->Columns = {
        DbGridColumn::text(QStringLiteral("TITLE"), 50, QStringLiteral("Title")),
        DbGridColumn::text(QStringLiteral("IDLAYOUT"), 12, QStringLiteral("Layout"))};
    dlgInmateIDTemplates->SearchField = QStringLiteral("TITLE");
    dlgInmateIDTemplates->KeyField = QStringLiteral("UNIQUEKEY");
    dlgInmateIDTemplates->UpperCaseSearch = false;

    // Clears the stored keys and runs the picker with no parent window. ids receives whatever the
    // close handler stored, even when the call returns false.
    AModule.FacilityChooser = [this](QVariantList& ids) {
        m_pickedFacilities.clear();
        const bool confirmed = dlstSelectMultiFaci->Execute();
        ids = m_pickedFacilities;
        return confirmed;
    };
}

TVardoPickDialogs::~TVardoPickDialogs()
{
    // While the module lives (it clears this pointer before it deletes its children).
    if (m_module) m_module->FacilityChooser = nullptr;
}

TVardoPickDialogs* InstallVardoPickDialogs(TdtmVARDO& AModule)
{
    // Only direct children are searched, so repeated calls return the same object instead of
    // adding a second chooser.
    if (auto* existing = AModule.findChild<TVardoPickDialogs*>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new TVardoPickDialogs(AModule);
}
