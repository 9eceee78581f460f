#pragma once
// Event Subject: the subjects a scheduled event of the jail scheduler is given. The list
// is browsed in the grid; a subject is added or edited in the box below it, and saved
// with "&Save So Far" or "Save And E&xit" (which also closes). A blank subject is refused.
//
// The window works through its own data module (TdtmJailScheduler), made when the window
// first becomes active over the site of the configuration module it is given and freed
// when the window closes.
//
// Whatever a save or a delete meets (a refusal, a database error), the window comes back
// to browsing with its grid and buttons enabled and the normal cursor: the wait cursor and
// the disabled buttons never outlive the operation.
#include "app/EditorContext.h"
#include "desktop/utThemeSupport.h"

class DbGrid;
class QLabel;
class QLineEdit;
class QPushButton;
class TdtmJailScheduler;

class TfrmEventSubject : public TOrvThemeForm
{
    Q_OBJECT
public:
    explicit TfrmEventSubject(const EditorContext& modules, QWidget* AOwner = nullptr);
    ~TfrmEventSubject() override;

    enum class State
    {
        Browse,
        Adding,
        Editing
    };
    State CurrentState() const { return m_state; }
    TdtmJailScheduler* Module() const { return m_module; }

    DbGrid* rzdbSubject = nullptr;
    QLabel* lblSubject = nullptr;
    QLineEdit* edSubject = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnViewEdit = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnSaveSoFar = nullptr;
    QPushButton* btnSaveAndExit = nullptr;
    QPushButton* btnClose = nullptr;

    static inline const QString BlankSubjectText =
        QStringLiteral("A blank subject is not valid, therefore, your data will NOT be saved.");

public slots:
    void actAddExecute();
    void actViewEditExecute();
    void actDeleteExecute();
    void actSaveSoFarExecute();
    void actSaveAndExitExecute();
    void done(int result) override;

protected:
    bool event(QEvent* event) override;

private:
    // Makes the data module and opens the list (once).
    void Activate();
    void SetState(State state);
    // Saves the subject being added or edited; true when the window is back to browsing.
    bool Save();
    void CloseModule() noexcept;

    const EditorContext m_modules;
    TdtmJailScheduler* m_module = nullptr;
    State m_state = State::Browse;
};
