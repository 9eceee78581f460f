#pragma once
// Unit fmInputBoxGeneric: the generic input box: a caption, a message above the edit, an
// optional instruction line below it, a length limit, OK and Cancel.
//
//   QString name;
//   if (InputBoxGeneric("Enter Name For Interview Form", "Interview Form Name Must Be Unique.", "", 50,
//   name))
//       ...   // name holds the text as typed (not trimmed)
#include "desktop/utThemeSupport.h"

class QLabel;
class QLineEdit;
class QPushButton;

class TfrmInputBoxGeneric : public TOrvThemeForm
{
    Q_OBJECT
public:
    explicit TfrmInputBoxGeneric(QWidget* AOwner = nullptr);

    // Components (objectName = member name).
    QLabel* lblMessage = nullptr;
    QLineEdit* edtInput = nullptr;
    QLabel* lblInstruction = nullptr; // hidden when there is no instruction
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    void Setup(const QString& ACaption, const QString& AMessage, const QString& AInstruction, int AMaxLength,
               const QString& AValue);
};

// Shows the box modally; true and the text typed after OK.
bool InputBoxGeneric(const QString& ACaption, const QString& AMessage, const QString& AInstruction,
                     int AMaxLength, QString& AValue, QWidget* AOwner = nullptr);
