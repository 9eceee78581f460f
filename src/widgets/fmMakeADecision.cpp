/*
 * Implements the two-choice dialog and the MakeADecision helper. The constructor places the
 * message above a centred row of two buttons, and setup fills in the caption, message and button
 * texts. Each button's slot records the choice in m_first before it closes the dialog: btn1 closes
 * it with accept and btn2 with reject, so firstChosen() agrees with the result of exec().
 * MakeADecision does not build this window. It hands the question to MessageService's
 * chooseBetween and returns that answer.
 */
#include "widgets/fmMakeADecision.h"

#include "platform/MessageService.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmMakeADecision::TfrmMakeADecision(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmMakeADecision"));
    setWindowTitle(QStringLiteral("Make A Decision"));
    setModal(true);
    // No title-bar buttons: the two choices are the only ways out (and Esc, the second).
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // The window takes its font and palette from its parent.
    setAttribute(Qt::WA_WindowPropagation);

    lblMsg = new QLabel(this);
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    lblMsg->setAlignment(Qt::AlignCenter);
    lblMsg->setWordWrap(true);
    lblMsg->setTextFormat(Qt::PlainText);
    lblMsg->setMinimumWidth(320);
    btn1 = new QPushButton(this);
    btn1->setObjectName(QStringLiteral("btn1"));
    // btn1 is the default button, so Enter answers the first choice. Auto-default is off on btn2,
    // so focusing btn2 does not take Enter away from btn1.
    btn1->setDefault(true);
    btn2 = new QPushButton(this);
    btn2->setObjectName(QStringLiteral("btn2"));
    btn2->setAutoDefault(false);
    connect(btn1, &QPushButton::clicked, this, &TfrmMakeADecision::btn1Click);
    connect(btn2, &QPushButton::clicked, this, &TfrmMakeADecision::btn2Click);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btn1);
    buttons->addWidget(btn2);
    buttons->addStretch();
    auto* main = new QVBoxLayout(this);
    // The stretch factor gives the message any extra height and leaves the buttons at their
    // natural size.
    main->addWidget(lblMsg, 1);
    main->addLayout(buttons);
}

void TfrmMakeADecision::setup(const QString& caption, const QString& message, const QString& firstChoice,
                              const QString& secondChoice)
{
    setWindowTitle(caption);
    lblMsg->setText(message);
    btn1->setText(firstChoice);
    btn2->setText(secondChoice);
}

void TfrmMakeADecision::btn1Click()
{
    // The answer is stored before accept() so that code run on the dialog's close already sees it.
    m_first = true;
    accept();
}

void TfrmMakeADecision::btn2Click()
{
    // Clearing the flag here also covers a dialog that is opened a second time after a
    // first-choice answer.
    m_first = false;
    reject();
}

// Esc anywhere in the window answers the second choice (QDialog rejects on Esc too; the
// answer is set here so it never depends on which control has the focus).
void TfrmMakeADecision::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        btn2Click();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool MakeADecision(const QString& caption, const QString& message, const QString& firstChoice,
                   const QString& secondChoice)
{
    return MessageService::instance().chooseBetween(caption, message, firstChoice, secondChoice);
}
