#pragma once
// The questions of one suicide test template. The template's id, its high-risk flag and
// its name are given when the window is made (ShowSuicideTestQuestions) and kept while it
// is open; its questions are read from tblCFGCTQ (TestId = the template's id) when it is
// made and the query is closed when it closes.
//
// A high-risk template shows the columns "Question", "Answer" and "High Risk" (the last
// two under "Trigger") and the "HIGH RISK ?" group; a points template shows "Question",
// "Answer" and "Points", the "POINT VALUE" group and the template's point range, which
// belongs to the template row (tblCFGSUICTEST) and is stored when the template list posts.
//
// The question controls are disabled (info background) until Add or Edit; Save So Far
// posts and disables them again. Insert and Delete in the grid do what Add and Delete do.
// Messages: "No Record To Edit", "There are no records available to delete.", and the
// question "Are you sure you want to delete this record?".
#include "app/EditorContext.h"
#include "desktop/utThemeSupport.h"

class DataSet;
class DbCheckBox;
class DbEdit;
class DbGrid;
class DbRadioGroup;
class QGroupBox;
class QLabel;
class QPushButton;

class TfrmCTQEdit : public TOrvThemeForm
{
    Q_OBJECT
public:
    TfrmCTQEdit(const EditorContext& modules, int TestId, bool HighRisk, const QString& TestName,
                QWidget* owner = nullptr);
    ~TfrmCTQEdit() override;

    DbGrid* dgrdSuiQuestion = nullptr;
    QLabel* lblQuestNum = nullptr;
    DbEdit* dedEdit = nullptr;
    DbRadioGroup* grpAnswer = nullptr;
    QGroupBox* grpbxHighRisk = nullptr;
    DbCheckBox* dbgbxHighRiskQuestion = nullptr;
    QGroupBox* grpPts = nullptr;
    DbEdit* edPoints = nullptr;
    QLabel* lblRange = nullptr;
    QLabel* lblRangeTo = nullptr;
    DbEdit* DBEditModLow = nullptr;
    DbEdit* DBEditModHigh = nullptr;
    QPushButton* bbAdd = nullptr;
    QPushButton* bbDelete = nullptr;
    QPushButton* bbEdit = nullptr;
    QPushButton* bbSaveSoFar = nullptr;
    QPushButton* bbRefresh = nullptr;
    QPushButton* bbClose = nullptr;

    int testId() const { return m_testId; }
    bool highRisk() const { return m_highRisk; }
    QString testName() const { return m_testName; }

public slots:
    void bbAddClick();
    void bbEditClick();
    void bbSaveSoFarClick();
    void bbDeleteClick();
    void bbRefreshClick();
    void bbCloseClick();
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setEditing(bool on);
    void showQuestionNumber();
    void leave();

    const EditorContext m_modules;
    const int m_testId;
    const bool m_highRisk;
    const QString m_testName;
    DataSet* m_questions = nullptr;
    bool m_left = false;
};

// Shows the questions of a template in TfrmCTQEdit, modally, and frees the window.
void ShowSuicideTestQuestions(const EditorContext& modules, int TestId, bool HighRisk,
                              const QString& TestName, QWidget* owner = nullptr);
