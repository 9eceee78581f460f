#pragma once
// Acting on a modal window from a test without blocking: the action runs once the next
// modal window is shown (its own event loop is running). A window the action leaves open
// is rejected afterwards, so a test that fails inside the action still returns.
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QtTest>
#include <functional>

template <class Window>
void onNextModal(std::function<void(Window*)> action)
{
    QTimer::singleShot(0, qApp, [action] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* window = qobject_cast<Window*>(modal);
        if (!window) {
            qWarning("no modal window of the expected class is shown");
            if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
            return;
        }
        action(window);
        if (window->isVisible()) window->reject();
    });
}
