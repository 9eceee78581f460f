#pragma once
// The suicide test templates ("Questionnaire"): the active templates in a grid where only
// "Active" can be changed (one click toggles it), high-risk cells painted red, points
// cells yellow and active cells lime.
//
// Add asks for a name ("Enter Test Name"), then for the type (MakeADecision: "HIGH RISK"
// or "POINTS"; Esc is points), stores the template and opens its questions at once.
// View/Edit opens the questions of an active template (nothing for an inactive one).
// Delete removes the template and its questions in one unit of work, asking first when it
// has questions; on an empty list it says "There are no records to delete.". Close (and
// the close box) posts a pending change of the template list first (an Active tick, a
// range typed in the question window).
//
// The template dataset is opened when the window is made, if closed, and stays open.
#include "app/EditorContext.h"
#include "desktop/utThemeSupport.h"

class DataSet;
class DbGrid;
class QPushButton;

class TfrmCFGSuicTestOptions : public TOrvThemeForm
{
    Q_OBJECT
public:
    explicit TfrmCFGSuicTestOptions(const EditorContext& modules, QWidget* owner = nullptr);

    DbGrid* dgrSuicideTests = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnEdit = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnClose = nullptr;

    static inline const QString DeleteQuestion =
        QStringLiteral("There are questions within this Suicidal Test Template. If you delete\r"
                       "this template these questions will be deleted.\r\rDo you want to continue?");

public slots:
    void btnAddClick();
    void btnEditClick();
    void btnDeleteClick();
    void btnCloseClick();
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    const EditorContext m_modules;
    DataSet* m_tests = nullptr;
};
