/*
 * Queues a check of the active modal window on the application's event queue and returns a shared
 * probe that the queued lambda fills in once it runs.
 */
#include "ModalHelper.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

std::shared_ptr<ModalProbe> onNextModalWidget(std::function<bool(QWidget*)> action, ModalOptions options,
                                              const char* soughtClass)
{
    auto probe = std::make_shared<ModalProbe>();
    // A zero timeout fires when an event loop next runs, such as the dialog's own exec() loop. The
    // lambda holds its own reference to the probe, so the probe outlives this call.
    QTimer::singleShot(0, qApp, [action = std::move(action), options, soughtClass, probe] {
        // QPointer becomes null if the action deletes the window, which the visibility check below
        // relies on.
        QPointer<QWidget> modal = QApplication::activeModalWidget();
        if (!modal) return;
        if (options.skipClass && modal->inherits(options.skipClass)) return;
        if (!action(modal)) {
            qWarning("the modal window shown is a %s, not a %s", modal->metaObject()->className(),
                     soughtClass);
            if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
            return;
        }
        probe->reached = true;
        // A window the action closed may be gone already.
        if (!modal || !modal->isVisible()) return;
        probe->leftOpen = true;
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    });
    return probe;
}
