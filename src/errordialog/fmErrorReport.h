#pragma once
// The error dialog: what went wrong, whether to send a report (ticked) and attach a
// screenshot (ticked), the steps that led to it, the details of the report, and after the
// second error a Terminate button that ends the program. It stays on top of every window
// and closes by itself, as if OK were pressed, after 30 seconds.
#include <QDialog>
#include <QString>
#include <functional>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimer;

class TfrmErrorReport : public QDialog
{
    Q_OBJECT
public:
    // errorCount: this error's number in the run (the Terminate button from the second on).
    TfrmErrorReport(const QString& exceptionClass, const QString& message, const QString& details,
                    const QString& sendNote, int errorCount, QWidget* parent = nullptr);

    QLabel* lblMessage = nullptr;
    QCheckBox* chkSendReport = nullptr;
    QCheckBox* chkAttachScreenshot = nullptr;
    QPlainTextEdit* memReproduceSteps = nullptr;
    QLabel* lblSendNote = nullptr;
    QPlainTextEdit* memDetails = nullptr;
    QPushButton* btnDetails = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnTerminate = nullptr;
    QLabel* lblAutoClose = nullptr;

    bool SendReport() const;
    bool AttachScreenshot() const;
    QString ReproduceSteps() const;
    bool TerminateChosen() const { return m_terminate; }

    // How long the dialog waits before closing by itself (30 s; tests shorten it).
    static void SetAutoCloseMs(int ms);
    static int AutoCloseMs();

private:
    void tick();

    QTimer* m_timer = nullptr;
    int m_remainingMs = 0;
    bool m_terminate = false;
};
