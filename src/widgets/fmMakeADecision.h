#pragma once
// The two-choice dialog: a caption, a centred word-wrapping message and two buttons whose
// texts the caller names. The first button answers true, the second false; so do Esc
// and any way of closing the window without the first button, since the window has no
// title-bar buttons of its own.
//
//   if (MakeADecision("SUICIDE QUESTION TYPE", "CHOOSE WHAT TYPE OF SUICIDE TEST TO CREATE",
//                     "HIGH RISK", "POINTS"))
//       makeHighRiskTemplate();
//
// MakeADecision asks through the message service (MsgKind::Choice), so a test answers it
// with MessageScript (Yes: the first choice, No: the second); the message boxes of the
// desktop program show this window for it.
//
// Object names: the window "frmMakeADecision", the message "lblMsg", the buttons "btn1"
// and "btn2".
#include <QDialog>

class QLabel;
class QPushButton;

class TfrmMakeADecision : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmMakeADecision(QWidget* parent = nullptr);

    // Sets the caption, the message and the two choices.
    void setup(const QString& caption, const QString& message, const QString& firstChoice,
               const QString& secondChoice);
    // Whether the first choice was taken (after exec()).
    bool firstChosen() const { return m_first; }

    QLabel* lblMsg = nullptr;
    QPushButton* btn1 = nullptr;
    QPushButton* btn2 = nullptr;

public slots:
    void btn1Click();
    void btn2Click();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_first = false;
};

// Asks the two-choice question through the message service: true for the first choice.
bool MakeADecision(const QString& caption, const QString& message, const QString& firstChoice,
                   const QString& secondChoice);
