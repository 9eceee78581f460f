// Linked into every test and helper program: a message box shown while no MessageScript
// answers it is a fault of the test. It would wait for a person in the desktop program and
// be answered blindly in a console program; here it stops the program, naming the box.
// A test that wants the real boxes installs widgets/MessageBoxes.h over this.
#include "platform/MessageService.h"

namespace {

class StrictMessages : public MessagePresenter
{
public:
    MsgButton present(MsgRecord& rec, QString*) override { MessageService::unexpectedBox(rec); }
    void showTimed(const MsgRecord& rec) override { MessageService::unexpectedBox(rec); }
};

const bool installed = [] {
    static StrictMessages strict;
    MessageService::instance().setPresenter(&strict);
    return true;
}();

} // namespace
