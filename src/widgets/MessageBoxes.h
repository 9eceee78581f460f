#pragma once
// The message service's boxes as windows: QMessageBox for messages and questions,
// QInputDialog for input boxes, TfrmMakeADecision for two-choice questions, the TimedMessage window for timed
// messages, centred on the active window. The desktop program installs them at start-up:
//
//   MessageBoxes boxes;                       // lives as long as the program
//   MessageService::instance().setPresenter(&boxes);
//
// On a platform that cannot show windows to anyone (the "offscreen" and "minimal"
// platforms) a box would wait for no one: it stops the program with a fatal error naming
// the box instead (MessageService::unexpectedBox).
#include "platform/MessageService.h"

class MessageBoxes : public MessagePresenter
{
public:
    MsgButton present(MsgRecord& rec, QString* value) override;
    void showTimed(const MsgRecord& rec) override;
};
