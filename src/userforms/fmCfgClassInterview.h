#pragma once
// Unit fmCfgClassInterview: the list of the site's classification interview forms
// ("Classification Interview Forms"): a grid of their names and the commands Add, rename
// ("Form Name"), design ("Form"), run the report ("Report"), fill in on a scratch record
// ("Fill In") and Delete.
//
// A name is asked with the generic input box and must be unused by every user-defined
// form of any type (letter case ignored, as the store's index). Add posts the new row
// (the type's default design copied into it) before it writes the type's default report
// beside it, so a name lost to another station leaves no file behind; a type without a
// default report writes none. The report file keeps the name it was written under.
// "Form" shows the current form in edit mode with the form designer beside it.
#include "app/EditorContext.h"
#include "desktop/utThemeSupport.h"

#include <QString>

class DbGrid;
class QAction;
class QMenu;
class QPushButton;
class TKvMSQuery;
class TdtmUserDefForms;

class TfrmCfgClassInterview : public TOrvThemeForm
{
    Q_OBJECT
public:
    TfrmCfgClassInterview(const EditorContext& modules, TdtmUserDefForms& forms, QWidget* AOwner = nullptr);
    ~TfrmCfgClassInterview() override;

    static inline const QString NoRecordsMessage = QStringLiteral("There are no records available to view.");
    static inline const QString NameUsedQuestion =
        QStringLiteral("The name entered is already used.  Each name must be unique.  Do you want to try a "
                       "different name?");
    static inline const QString ReportExistsQuestion =
        QStringLiteral("The report for this name already exists.  Do you want to overwrite this file?");
    static QString DeleteQuestion(const QString& formName)
    {
        return QStringLiteral("Delete Classification InterView Form: ") + formName + QStringLiteral("?");
    }

    // Components (objectName = member name).
    DbGrid* dbgrdCFGCLASS = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnViewEdit = nullptr; // its menu: mniFormName, mniForm, mniReport, mniFillIn
    QPushButton* btnDelete = nullptr;
    QPushButton* btnClose = nullptr;
    QMenu* pmnViewEdit = nullptr;
    QAction* mniFormName = nullptr;
    QAction* mniForm = nullptr;
    QAction* mniReport = nullptr;
    QAction* mniFillIn = nullptr;

    TKvMSQuery* Forms() const;

    // Asks for a name until it is unused or the user gives up; empty when given up.
    QString GetUniqueName();
    void btnAddClick();
    void mniFormNameClick();
    void mniFormClick();
    void mniReportClick();
    void mniFillInClick();
    void btnDeleteClick();

    void done(int r) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool NoCurrentForm();
    bool NameUsed(const QString& name);

    EditorContext m_modules;
    TdtmUserDefForms& m_forms;
    bool m_shown = false;
};
