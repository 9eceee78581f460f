#pragma once
// Acting on the next modal window from a test without blocking. The action is queued
// now and runs once the window's own event loop is running (exec() of a dialog, or any
// modal window shown with a local loop), so the call that opens the window can be made
// right after:
//
//   auto probe = onNextModal<TfrmLoginDialog>([](TfrmLoginDialog* dialog) {
//       QTest::keyClicks(dialog->edtUserName, QStringLiteral("jsmith"));
//       dialog->btnOK->click();
//   });
//   QVERIFY(ShowLoginDialog(...));
//   QVERIFY(probe->reached);
//
// The window acted on is the active modal window. When it is not a Window the action is
// not run: a warning names the class found, and a dialog found is rejected so the test
// returns. A window the action leaves open is rejected (dialogs, through their own
// reject()) or closed, and leftOpen tells so, so a failing check inside the action never
// leaves the test waiting.
#include <QDialog>
#include <QWidget>
#include <functional>
#include <memory>
#include <type_traits>

struct ModalProbe
{
    bool reached = false;  // the action ran on a modal window of the class sought
    bool leftOpen = false; // the action did not close it: it was closed afterwards
};

struct ModalOptions
{
    // A modal window of this class (its own or a base class's name) is looked through:
    // the window sought is expected above it, and when it is the active one no action
    // runs and it is left alone (a list window that is modal itself, say).
    const char* skipClass = nullptr;
};

// The untyped form: action receives the active modal window and returns false when it is
// not of the class sought.
std::shared_ptr<ModalProbe> onNextModalWidget(std::function<bool(QWidget*)> action, ModalOptions options = {},
                                              const char* soughtClass = "QWidget");

template <class Window = QDialog>
std::shared_ptr<ModalProbe> onNextModal(std::type_identity_t<std::function<void(Window*)>> action,
                                        ModalOptions options = {})
{
    return onNextModalWidget(
        [action = std::move(action)](QWidget* modal) {
            auto* window = qobject_cast<Window*>(modal);
            if (!window) return false;
            action(window);
            return true;
        },
        options, Window::staticMetaObject.className());
}
