/*
 * Builds the generic input box and runs it for one question. The box holds a word-wrapped message
 * label tied to the edit as its buddy, the edit, an optional instruction line, and OK and Cancel
 * buttons that accept or reject the dialog. Setup fills in the caption, texts, length limit and
 * starting value. InputBoxGeneric creates the box on the stack, runs it modally and copies the
 * text back only after OK.
 */
#include "userforms/fmInputBoxGeneric.h"

#include "platform/DataSource.h"
#include "widgets/DbControls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmInputBoxGeneric::TfrmInputBoxGeneric(QWidget* AOwner) : TOrvThemeForm(AOwner, Qt::Dialog)
{
    setObjectName(QStringLiteral("frmInputBoxGeneric"));
    lblMessage = new QLabel(this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setWordWrap(true);
    edtInput = new QLineEdit(this);
    edtInput->setObjectName(QStringLiteral("edtInput"));
    lblMessage->setBuddy(edtInput);
    lblInstruction = new QLabel(this);
    lblInstruction->setObjectName(QStringLiteral("lblInstruction"));
    lblInstruction->setWordWrap(true);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    // As the default button, OK accepts the dialog when Enter is pressed in the edit.
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblMessage);
    layout->addWidget(edtInput);
    layout->addWidget(lblInstruction);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    setWidthInChars(edtInput, 40, 12, false);
    AfterConstruction();
}

void TfrmInputBoxGeneric::Setup(const QString& ACaption, const QString& AMessage, const QString& AInstruction,
                                int AMaxLength, const QString& AValue)
{
    setWindowTitle(ACaption);
    lblMessage->setText(AMessage);
    lblInstruction->setText(AInstruction);
    lblInstruction->setVisible(!AInstruction.isEmpty());
    // A limit of zero or less leaves the edit's maximum length as it was.
    if (AMaxLength > 0) edtInput->setMaxLength(AMaxLength);
    edtInput->setText(AValue);
    // The starting value is selected so that typing replaces it.
    edtInput->selectAll();
    adjustSize();
}

bool InputBoxGeneric(const QString& ACaption, const QString& AMessage, const QString& AInstruction,
                     int AMaxLength, QString& AValue, QWidget* AOwner)
{
    TfrmInputBoxGeneric box(AOwner);
    box.Setup(ACaption, AMessage, AInstruction, AMaxLength, AValue);
    // After Cancel or a close, AValue keeps what the caller passed in.
    if (box.exec() != QDialog::Accepted) return false;
    AValue = box.edtInput->text();
    return true;
}
