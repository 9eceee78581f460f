#pragma once
// Unit fmCFGCustAssessPoints: the custody evaluation window ("Custody Evaluation"). For each
// of the twenty questions (ten, each with its reclassification variant) a site keeps its
// own answers with the points each scores; five thresholds turn the summed points into a
// custody level. One tab per question (all in view, in rows) shows the question's text;
// the grid below edits the
// answers of the tab shown, in place; the thresholds and the buttons are under it.
//
// The window makes its own data module (TdtmCFGCustAssessPoints, with its own
// connection) and frees it when it closes. The thresholds are shared settings of the
// group "CustodyAssesment", read through the shared settings module the window is given
// when it is made and written on every Save and on Close.
//
// Rules:
// - An answer is stored under the key of the question shown (which differs from the tab's
//   letter from question E on) and is never posted blank: a blank answer is refused with
//   BlankAnswerMessage wherever it would be posted (Save, Add, the grid leaving the row).
//   Save and Add discard the blank row; the grid keeps it for the answer to be typed.
// - Save (and Close, which saves first) writes the thresholds also when the question
//   shown has no answer or the pending answer was refused.
// - The thresholds are whole numbers; their boxes take nothing else.
// - Leaving a tab with a row added or edited and not saved asks UnsavedQuestion; No loses
//   the row.
#include "app/EditorContext.h"
#include "desktop/utThemeSupport.h"

#include <QString>

class DataSet;
class DbGrid;
class QAction;
class QLabel;
class QPushButton;
class QSpinBox;
class QTabWidget;
class TabRows;
class TdtmCFGCustAssessPoints;

// One question tab: caption, the question's text, the key its answers are stored under,
// and its name in the unsaved-data question.
struct CustodyQuestion
{
    const char* caption;
    const char* text;
    const char* storedKey;
    const char* promptName;
};

class TfrmCFGCustAssessPoints : public TOrvThemeForm
{
    Q_OBJECT
public:
    TfrmCFGCustAssessPoints(const EditorContext& modules, QWidget* AOwner = nullptr);
    ~TfrmCFGCustAssessPoints() override;

    static constexpr int QuestionCount = 20;
    static const CustodyQuestion Questions[QuestionCount];
    static inline const QString BlankAnswerMessage =
        QStringLiteral("A blank ANSWER is not valid, therefore, your data will NOT be saved.");
    static inline const QString DeleteQuestion =
        QStringLiteral("Are you sure you want to delete the selected record?");
    static inline const QString NothingToDelete = QStringLiteral("There are no records to delete.");
    // The question asked on leaving a tab with a pending row.
    static QString UnsavedQuestion(const QString& promptName);

    // Components (objectName = member name).
    TdtmCFGCustAssessPoints* dtmCFGCustAssessPoints = nullptr;
    QTabWidget* RzPageControl1 = nullptr;
    TabRows* tabQuestions = nullptr; // the tabs of RzPageControl1, in rows
    DbGrid* dgrCustodyEval = nullptr;
    QSpinBox* edtHighCustodyScore1 = nullptr;  // HighCustodyScore
    QSpinBox* edtTotalCustodyScore1 = nullptr; // TotalCustodyScoreMax
    QSpinBox* edtTotalCustodyScore2 = nullptr; // HighCustodyScoreMed1
    QSpinBox* edtTotalCustodyScore3 = nullptr; // HighCustodyScoreMed2
    QSpinBox* edtTotalCustodyScore4 = nullptr; // HighCustodyScoreMin1
    QAction* actAdd = nullptr;
    QAction* actDelete = nullptr;
    QAction* actEdit = nullptr;
    QAction* actSave = nullptr;
    QAction* actCancel = nullptr;
    QAction* actClose = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnEdit = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnClose = nullptr;

    // The answer query of the data module.
    DataSet* Answers() const;
    // The tab whose answers are shown.
    int ShownTab() const { return m_shownTab; }

    // Event handlers.
    void actAddExecute();
    void actDeleteExecute();
    void actEditExecute();
    // Returns false when a pending row could not be posted (the database refused it).
    bool actSaveExecute();
    void actCancelExecute();
    void actCloseExecute();
    void RzPageControl1Change(int index);

    void done(int r) override;

protected:
    // Ctrl+Delete in the grid deletes as Delete does, with its question and statement.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowAnswers(int tab);
    void ReadThresholds();
    void WriteThresholds();
    // Refuses a pending row with a blank answer: says so and discards it. True when it did.
    bool DiscardBlankAnswer();
    void UpdateActions();
    void FocusAnswerCell();
    // Closes the answers and frees the data module (the window is closing).
    void FreeDataModule();

    EditorContext m_modules;
    int m_shownTab = 0;
};
