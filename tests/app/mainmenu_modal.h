#pragma once
// Acting on the next modal dialog from a test without blocking: the action runs as soon
// as the dialog's own event loop is running. A dialog the action leaves open is a failure
// of the test; it is then hidden so the test still returns.
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <functional>
#include <memory>

struct ModalProbe
{
    bool reached = false;      // a modal dialog was shown
    bool leftOpen = false;     // the action did not close it
};

inline std::shared_ptr<ModalProbe> onNextModalDialog(std::function<void(QDialog*)> action)
{
    auto probe = std::make_shared<ModalProbe>();
    QTimer::singleShot(0, qApp, [action, probe] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        probe->reached = true;
        action(dialog);
        if (dialog->isVisible()) {
            probe->leftOpen = true;
            dialog->setResult(QDialog::Rejected);
            dialog->hide();
        }
    });
    return probe;
}
