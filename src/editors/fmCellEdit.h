#pragma once
// The cell editor of the facility window: one cell (the current row of the module's cell
// query) with its place in the dorm, its hold capacity and custody level, and its visiting
// hours per weekday.
//
// Hold capacity: never 0 and never below the inmates now in the cell, checked when the
// edit is left; a cell that allows many inmates has no fixed capacity (0, the edit
// disabled). A cell needs a cell number or a pod: without either the window saves
// nothing and closes only by Cancel. "Set All Custody Levels" gives the chosen level to
// every other cell of the cell's dorm at once; the cell itself takes it when it is saved.
//
// Object names: "frmCellEdit"; "grpCellInfo", "grpVisitingHours"; each control "ed" +
// field ("chkALLOWMANY", "cboCfgCustodyLevelsFKey"); the buttons "btnSetAllCustodyLevels",
// "btnSaveSoFar", "btnSaveAndExit", "btnCancel".
#include "app/EditorContext.h"
#include "desktop/utThemeSupport.h"

#include <QString>

class DataSet;
class DataSource;
class DbCheckBox;
class DbEdit;
class DbLookupCombo;
class QPushButton;
class RecordForm;

// A number of one or two digits (after trimming) made three long with leading zeros
// ("7" -> "007", " 12" -> "012"); anything else (empty, longer, or with another
// character) is returned as it is. Cell numbers and bed descriptions are stored so.
QString ZeroFilled(const QString& text);

class TfrmCellEdit : public TOrvThemeForm
{
    Q_OBJECT
public:
    TfrmCellEdit(const EditorContext& modules, QWidget* owner = nullptr);
    ~TfrmCellEdit() override;

    DataSet* cells() const { return m_cells; }
    QWidget* control(const QString& fieldName) const;
    QPushButton* button(const QString& objectName) const;

public slots:
    void btnSaveSoFarClick();
    void btnSaveAndExitClick();
    void btnCancelClick();
    void btnSetAllCustodyLevelsClick();
    void chkAllowManyClick();
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool save();
    bool cellNoOrPodMissing() const;
    void leaveCellNo();
    bool leaveHoldCapacity();
    void showHoldCapacityEnabled(bool enabled);
    void editRow();

    const EditorContext m_modules;
    DataSet* m_cells = nullptr;
    DataSource* m_source = nullptr;
    RecordForm* m_info = nullptr;
    DbEdit* m_cellNo = nullptr;
    DbEdit* m_pod = nullptr;
    DbEdit* m_hold = nullptr;
    DbCheckBox* m_allowMany = nullptr;
    DbLookupCombo* m_level = nullptr;
    bool m_cancelled = false;
    bool m_checkingHold = false;
};
