/*
 * Builds the modal, stay-on-top error dialog: the exception class and message, send and screenshot
 * boxes, an optional note, a box for the user's steps, read-only details shown on demand, and a
 * countdown that closes the dialog as OK does. After exec the caller reads the boxes, the steps
 * and whether Terminate was chosen. The countdown's length is one value shared by the whole
 * process; SetAutoCloseMs changes it for dialogs made afterwards, since each dialog copies it when
 * it is built.
 */
#include "fmErrorReport.h"

#include "errorreport/KorvelEurekaProcs7.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Set once from the settings' seconds, then changed only by SetAutoCloseMs.
int& autoCloseMs()
{
    static int ms = TErrorReportSettings::AutoCloseSeconds * 1000;
    return ms;
}
} // namespace

void TfrmErrorReport::SetAutoCloseMs(int ms)
{
    autoCloseMs() = ms;
}

int TfrmErrorReport::AutoCloseMs()
{
    return autoCloseMs();
}

TfrmErrorReport::TfrmErrorReport(const QString& exceptionClass, const QString& message,
                                 const QString& details, const QString& sendNote, int errorCount,
                                 QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmErrorReport"));
    // With no display name set, the application name is the title.
    setWindowTitle(QApplication::applicationDisplayName().isEmpty() ? QApplication::applicationName()
                                                                    : QApplication::applicationDisplayName());
    setModal(true);

    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(48, 48));
    icon->setAlignment(Qt::AlignTop);
    lblMessage = new QLabel(this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setWordWrap(true);
    lblMessage->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblMessage->setText(
        QStringLiteral("An error has occurred in the application.\n\n%1: %2").arg(exceptionClass, message));
    lblMessage->setMinimumWidth(420);
    auto* top = new QHBoxLayout;
    top->addWidget(icon);
    top->addWidget(lblMessage, 1);

    chkSendReport = new QCheckBox(QStringLiteral("&Send this error report"), this);
    chkSendReport->setObjectName(QStringLiteral("chkSendReport"));
    chkSendReport->setChecked(true);
    chkAttachScreenshot = new QCheckBox(QStringLiteral("&Attach a screenshot"), this);
    chkAttachScreenshot->setObjectName(QStringLiteral("chkAttachScreenshot"));
    chkAttachScreenshot->setChecked(true);
    // Unticking send only disables the screenshot box and keeps its tick; the caller reads
    // AttachScreenshot only when sending.
    connect(chkSendReport, &QCheckBox::toggled, chkAttachScreenshot, &QCheckBox::setEnabled);

    lblSendNote = new QLabel(sendNote, this);
    lblSendNote->setObjectName(QStringLiteral("lblSendNote"));
    lblSendNote->setWordWrap(true);
    // The note takes no room when there is nothing to say.
    lblSendNote->setVisible(!sendNote.isEmpty());

    auto* stepsLabel = new QLabel(QStringLiteral("&What were you doing when the error occurred?"), this);
    memReproduceSteps = new QPlainTextEdit(this);
    memReproduceSteps->setObjectName(QStringLiteral("memReproduceSteps"));
    memReproduceSteps->setTabChangesFocus(true);
    // Four lines plus 12 pixels: with a line spacing of 16 that is 76 pixels.
    memReproduceSteps->setFixedHeight(memReproduceSteps->fontMetrics().lineSpacing() * 4 + 12);
    stepsLabel->setBuddy(memReproduceSteps);

    memDetails = new QPlainTextEdit(details, this);
    memDetails->setObjectName(QStringLiteral("memDetails"));
    memDetails->setReadOnly(true);
    memDetails->setLineWrapMode(QPlainTextEdit::NoWrap);
    memDetails->setMinimumHeight(220);
    memDetails->setVisible(false);

    lblAutoClose = new QLabel(this);
    lblAutoClose->setObjectName(QStringLiteral("lblAutoClose"));

    btnDetails = new QPushButton(QStringLiteral("&Details >>"), this);
    btnDetails->setObjectName(QStringLiteral("btnDetails"));
    // With auto-default off, Enter goes to OK and not to the focused button.
    btnDetails->setAutoDefault(false);
    connect(btnDetails, &QPushButton::clicked, this, [this] {
        const bool show = !memDetails->isVisible();
        memDetails->setVisible(show);
        btnDetails->setText(show ? QStringLiteral("<< &Details") : QStringLiteral("&Details >>"));
        adjustSize();
    });
    btnTerminate = new QPushButton(QStringLiteral("&Terminate"), this);
    btnTerminate->setObjectName(QStringLiteral("btnTerminate"));
    btnTerminate->setAutoDefault(false);
    // Terminate appears only once the run's error count reaches the settings' threshold.
    btnTerminate->setVisible(errorCount >= TErrorReportSettings::TerminateButtonAfterErrors);
    // Terminate accepts as OK does, so the caller tells the two apart with TerminateChosen and not
    // by the result of exec.
    connect(btnTerminate, &QPushButton::clicked, this, [this] {
        m_terminate = true;
        accept();
    });
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnDetails);
    buttons->addStretch(1);
    buttons->addWidget(btnTerminate);
    buttons->addWidget(btnOK);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(chkSendReport);
    layout->addWidget(chkAttachScreenshot);
    layout->addWidget(lblSendNote);
    layout->addWidget(stepsLabel);
    layout->addWidget(memReproduceSteps);
    layout->addWidget(memDetails, 1);
    layout->addWidget(lblAutoClose);
    layout->addLayout(buttons);

    // Closes by itself, as OK does, unless the user starts answering.
    m_remainingMs = AutoCloseMs();
    m_timer = new QTimer(this);
    // The interval is at most one second and at least 1 ms. For 2500 ms the ticks leave 1500, then
    // 500, then -500, so the dialog closes at the third tick, 3000 ms. For 300 ms one tick of 300
    // ms closes it, and for 0 the first tick of 1 ms does.
    m_timer->setInterval(qMin(1000, qMax(1, m_remainingMs)));
    connect(m_timer, &QTimer::timeout, this, &TfrmErrorReport::tick);
    // Stops the countdown and clears its text, both only the first time.
    const auto stop = [this] {
        if (m_timer->isActive()) {
            m_timer->stop();
            lblAutoClose->clear();
        }
    };
    // Typing a step or opening the details stops the countdown; ticking a box does not.
    connect(memReproduceSteps, &QPlainTextEdit::textChanged, this, stop);
    connect(btnDetails, &QPushButton::clicked, this, stop);
    lblAutoClose->setText(
        QStringLiteral("This window closes by itself in %1 seconds.").arg((m_remainingMs + 999) / 1000));
    m_timer->start();
    btnOK->setFocus();
}

// Takes one interval off the time left; at zero or below the dialog is accepted, otherwise the
// shown seconds are updated.
void TfrmErrorReport::tick()
{
    m_remainingMs -= m_timer->interval();
    if (m_remainingMs <= 0) {
        m_timer->stop();
        // Closes as OK does, with the boxes as they stand; the send box starts ticked, so an
        // unanswered dialog has its report sent when sending is allowed.
        accept();
        return;
    }
    lblAutoClose->setText(
        QStringLiteral("This window closes by itself in %1 seconds.").arg((m_remainingMs + 999) / 1000));
}

bool TfrmErrorReport::SendReport() const
{
    return chkSendReport->isChecked();
}

bool TfrmErrorReport::AttachScreenshot() const
{
    return chkAttachScreenshot->isChecked();
}

QString TfrmErrorReport::ReproduceSteps() const
{
    return memReproduceSteps->toPlainText();
}
