#pragma once
// The about box: what is running (program group, module, version, the site configuration
// file in use, how the program reaches its database) and, on a second page, every module
// loaded in the process with its version and path, sortable by any column.
//
//   TfrmAbout about;              // describes the running program
//   about.exec();
#include "desktop/utThemeSupport.h"

class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

class TfrmAbout : public TOrvThemeForm
{
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget* parent = nullptr);

    // The file described; the setter keeps its full path with links resolved.
    QString Filename() const { return FFilename; }
    void SetFilename(const QString& value);

    // Fills the about page (also done each time the window is shown).
    void FormShow();
    // Lists the loaded modules and turns to their page; stays on the about page when the
    // list of modules cannot be read.
    void btnFileVersionsClick();
    // Back to the about page.
    void btnOk2Click();
    // A click on the sorting column reverses the order; on another column sorts by it,
    // ascending.
    void lvFileVersionsColumnClick(int column);
    // Compares two rows on the sorting column's text, ignoring letter case (<0, 0, >0;
    // the order of the descending sort is the reverse).
    int lvFileVersionsCompare(const QTreeWidgetItem* item1, const QTreeWidgetItem* item2) const;

    int SortColumn() const { return iSortColumn; }
    bool SortDescending() const { return bSortDescending; }

    // Controls (objectName = the member's name).
    QTabWidget* pcAbout = nullptr; // its tabs are hidden
    QWidget* tsAbout = nullptr;
    QWidget* tsFileVersions = nullptr;
    QLabel* imageKorvel = nullptr;
    QLabel* lblPROGRAM_GROUP = nullptr;
    QLabel* lblMODULE_NAME = nullptr;
    QLabel* lblVERSION_NO = nullptr;
    QFrame* pnlParentAppInfo = nullptr;
    QLabel* lblParentAppInfo = nullptr;
    QFrame* pnlConfigInfo = nullptr;
    QLabel* lblKorvelIni = nullptr;
    QLabel* lblDBAccessTypes = nullptr;
    QPlainTextEdit* mmCopyright = nullptr;
    QPlainTextEdit* MemoWARN = nullptr;
    QPushButton* btnOk = nullptr;           // "OK"
    QPushButton* btnFileVersions = nullptr; // "File &Versions"
    QTreeWidget* lvFileVersions = nullptr;  // "Name", "Version", "Full Path"
    QPushButton* btnOk2 = nullptr;          // "OK"

    // Esc: on the file versions page it returns to the about page, as its OK does.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void sortFileVersions();

    QString FFilename;
    int iSortColumn = 0;
    bool bSortDescending = false;
};
