#pragma once
// Add/Edit Vendor: one commissary vendor of the vendor list (CFGVENDOR through the
// configuration data module's dsCFGVendor), its address, its interface type and library
// and the folder or address of its exchange.
//
// The interface library box offers the libraries (CFGDLL) of the vendor's interface type
// only: the window filters the module's tblCFGDLL when it is shown and again whenever a
// type is chosen, and lifts the filter as it closes. While no type is chosen every
// library is offered.
//
// "&Save and Exit" checks the entries (ValidateEntries), then stores the vendor and
// closes; a refused check or a refused store keeps the window open with the vendor as
// typed. The entries are also checked when the path box is left for another box of the
// window. "&Cancel" drops the changes without checks.
//
// Object names: "frmCFGVendoredit"; "dbcbInterfaceType", "lkpInterface_dll", "dbedFilePath";
// the other boxes "ed"/"chk" + field name; the buttons "btnOK" and "btnCancel".
#include "editors/fmCodeTableEdit.h"
#include "platform/DataSet.h"

#include <QList>
#include <QString>

class DbComboBox;
class DbEdit;
class DbLookupCombo;

class TfrmCFGVendoredit : public TfrmCodeTableEdit
{
    Q_OBJECT
public:
    TfrmCFGVendoredit(const CodeTableDescription& description, const EditorContext& modules,
                      QWidget* owner = nullptr);
    ~TfrmCFGVendoredit() override;

    DbComboBox* dbcbInterfaceType = nullptr;
    DbLookupCombo* lkpInterface_dll = nullptr;
    DbEdit* dbedFilePath = nullptr;

    // The checks before the vendor is stored, each refusal said in its own box: a vendor
    // number another vendor holds, an e-mail address that is not one. A check that cannot
    // run says why and refuses as well. True when the vendor may be stored.
    bool ValidateEntries();

    // The sample address of the invalid e-mail message.
    static inline const QString SampleEmailAddress = QStringLiteral("ORDERS@VENDOR.COM");
    // "Error: Vendor Number: 100' already exists." and the advice, on two lines.
    static QString VendorNumberInUseText(const QString& vendorNo);
    static QString InvalidEmailText();

public slots:
    void btnSaveAndExitClick();
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Offers the libraries of the interface type the vendor holds (all of them for none).
    void FilterLibraries();
    void RestoreLibraries() noexcept;

    DataSet* m_vendor = nullptr;
    DataSet* m_libraries = nullptr;
    bool m_librariesTouched = false;
    bool m_librariesWereOpen = false;
    bool m_librariesWereFiltered = false;
    QList<FilterCondition> m_librariesFilter;
};

// Whether the whole text is one e-mail address: a local part of dot-separated words (runs
// of letters, digits, the characters !#$%&'*+-=?^_`{|}~ and characters 128 to 255, or
// quoted strings with backslash escapes), an at sign, and a domain of at least two
// dot-separated labels that start with a letter and do not end with a hyphen. Characters
// above 255 are refused except escaped inside a quoted string; an empty text is no address.
bool isValidEmailAddress(const QString& text);
