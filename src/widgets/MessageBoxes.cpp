/*
 * Implements MessagePresenter by showing each message record as a window. present dispatches on
 * rec.kind: input boxes go to QInputDialog, two-choice questions to TfrmMakeADecision and every
 * other kind to a QMessageBox whose buttons come from rec.buttons. Each branch stores the user's
 * answer in rec.answer and returns it. showTimed passes timed messages to TimedMessage. Both
 * methods test for a headless platform before any window opens.
 */
#include "widgets/MessageBoxes.h"

#include "widgets/TimedMessage.h"
#include "widgets/fmMakeADecision.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {
// True on Qt's "offscreen" and "minimal" platforms, which show no windows.
bool headlessPlatform()
{
    const QString p = QGuiApplication::platformName();
    return p == QLatin1String("offscreen") || p == QLatin1String("minimal");
}
} // namespace

void MessageBoxes::showTimed(const MsgRecord& rec)
{
    if (headlessPlatform()) MessageService::unexpectedBox(rec);
    TimedMessage::showTimedMessage(rec.caption, rec.text, rec.durationMs);
}

MsgButton MessageBoxes::present(MsgRecord& rec, QString* value)
{
    if (headlessPlatform()) MessageService::unexpectedBox(rec);
    // The active window, which may be null, parents the box.
    QWidget* parent = QApplication::activeWindow();
    if (rec.kind == MsgKind::Input) {
        bool ok = false;
        const QString text =
            QInputDialog::getText(parent, rec.caption, rec.text, QLineEdit::Normal, rec.inputValue, &ok);
        // The caller's value is written only when the user pressed OK and a value pointer was
        // given; Cancel leaves it unchanged.
        if (ok && value) *value = text;
        rec.answer = ok ? MsgButton::Ok : MsgButton::Cancel;
        return rec.answer;
    }

    if (rec.kind == MsgKind::Choice) {
        TfrmMakeADecision dlg(parent);
        // value() gives empty strings when fewer than two choices are listed.
        dlg.setup(rec.caption, rec.text, rec.choices.value(0), rec.choices.value(1));
        dlg.exec();
        // Anything but the first choice, closing the dialog included, counts as No.
        rec.answer = dlg.firstChosen() ? MsgButton::Yes : MsgButton::No;
        return rec.answer;
    }

    QMessageBox box(parent);
    box.setWindowTitle(rec.caption);
    box.setText(rec.text);
    box.setTextFormat(Qt::PlainText);
    switch (rec.kind) {
    case MsgKind::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case MsgKind::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case MsgKind::Confirmation:
        box.setIcon(QMessageBox::Question);
        break;
    default:
        box.setIcon(QMessageBox::Information);
        break;
    }
    struct Map
    {
        MsgButton ours;
        QMessageBox::StandardButton qt;
    };
    // Links each of our buttons to its Qt button; it is used to build the button set, pick the
    // default and escape buttons and translate the click back.
    const Map map[] = {{MsgButton::Ok, QMessageBox::Ok},
                       {MsgButton::Yes, QMessageBox::Yes},
                       {MsgButton::No, QMessageBox::No},
                       {MsgButton::Cancel, QMessageBox::Cancel}};
    const MsgButton escape = MessageService::escapeAnswer(rec.buttons);
    QMessageBox::StandardButtons qtButtons;
    for (const Map& m : map)
        if (rec.buttons & m.ours) qtButtons |= m.qt;
    box.setStandardButtons(qtButtons);
    for (const Map& m : map) {
        if (m.ours == rec.defaultButton) box.setDefaultButton(m.qt);
        if (m.ours == escape) box.setEscapeButton(m.qt);
    }
    box.exec();
    // Preset to the escape answer, so a box closed without a button click still returns a defined
    // answer.
    rec.answer = escape;
    if (QAbstractButton* clicked = box.clickedButton()) {
        const auto std = box.standardButton(clicked);
        for (const Map& m : map)
            if (m.qt == std) rec.answer = m.ours;
    }
    return rec.answer;
}
