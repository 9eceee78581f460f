#pragma once
// The program edit window: the program row of the list is edited in place (code, title,
// type, who may join, active), and its supervisors are kept beside it: employees moved
// from the available list ("-->", or a double click) to the assigned list and back
// ("<--"), and civilians added by name and e-mail address. Supervisor changes are stored
// at once, each batch in one unit of work, and only for a stored program: a new program is
// posted before its first supervisor is stored (a program that cannot be stored gets none).
// A click on an assigned supervisor's "Notify" box stores the tick at once.
//
// The search box narrows the available employees to the names containing its text, letter
// case ignored (Enter in the box or "Search"); the narrowing ends with the window.
//
// On close the supervisor lists and the program types are closed and the program row is
// completed: posted when it holds changes, dropped when it is a new row nobody typed into.
//
// Messages: "Civilian Name cannot be blank" and "Civilian Email cannot be blank" (titled
// "Error").
#include "app/EditorContext.h"
#include "desktop/utThemeSupport.h"

#include <QVariantList>

class DataSet;
class DbEdit;
class DbGrid;
class DbLookupCombo;
class DbRadioGroup;
class QLineEdit;
class QPushButton;

class TfrmInmateProgramsEdit : public TOrvThemeForm
{
    Q_OBJECT
public:
    explicit TfrmInmateProgramsEdit(const EditorContext& modules, QWidget* owner = nullptr);
    ~TfrmInmateProgramsEdit() override;

    DbEdit* edtProgramCode = nullptr;
    DbEdit* edtProgramTitle = nullptr;
    DbLookupCombo* cmbProgramType = nullptr;
    DbRadioGroup* rgAvailableTo = nullptr;
    DbRadioGroup* rgIsActive = nullptr;
    QLineEdit* edtEmployeeSearch = nullptr;
    QPushButton* btnSearch = nullptr;
    DbGrid* dbgrdAvailableEmployees = nullptr;
    QPushButton* btnAddSupervisor = nullptr;
    QPushButton* btnRemoveSupervisor = nullptr;
    DbGrid* dbgrdSelectedEmployees = nullptr;
    QLineEdit* edtCivName = nullptr;
    QLineEdit* edtCivAddress = nullptr;
    QPushButton* btnAddCivilian = nullptr;

    // The e-mail address pattern of the civilian box.
    static bool isEmailAddress(const QString& text);

public slots:
    void btnSearchClick();
    void actAddSupervisorExecute();
    void actRemoveFromSupervisorListExecute();
    void btnAddCivilianClick();
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Stores the program row when it is new or changed; false when it cannot be stored.
    bool programStored();
    QVariantList selectedValues(DbGrid* grid, const char* field) const;
    void rereadLists();
    void updateButtons();
    void leave();

    const EditorContext m_modules;
    DataSet* m_program = nullptr;
    DataSet* m_available = nullptr;
    DataSet* m_assigned = nullptr;
    DataSet* m_types = nullptr;
    bool m_shown = false;
    bool m_left = false;
};
