#include "app/EditorRegistry.h"

#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QWidget>
#include <memory>

namespace {

// Ends a local event loop when the watched window is hidden or closed.
class HideWatcher : public QObject
{
public:
    explicit HideWatcher(QEventLoop& loop) : m_loop(loop) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide) m_loop.quit();
        return QObject::eventFilter(watched, event);
    }

private:
    QEventLoop& m_loop;
};

} // namespace

EditorRegistry& EditorRegistry::instance()
{
    static EditorRegistry registry;
    return registry;
}

void EditorRegistry::registerEditor(const QString& command, Factory factory)
{
    m_entries[command] = Entry{std::move(factory), {}};
}

void EditorRegistry::registerRunner(const QString& command, Runner runner)
{
    m_entries[command] = Entry{{}, std::move(runner)};
}

void EditorRegistry::unregister(const QString& command)
{
    m_entries.erase(command);
}

void EditorRegistry::clear()
{
    m_entries.clear();
}

bool EditorRegistry::contains(const QString& command) const
{
    return m_entries.find(command) != m_entries.end();
}

QStringList EditorRegistry::commands() const
{
    QStringList result;
    for (const auto& [name, entry] : m_entries)
        result << name;
    return result;
}

bool EditorRegistry::run(const QString& command, QWidget* owner) const
{
    const auto it = m_entries.find(command);
    if (it == m_entries.end()) return false;
    // Copy the callable: a window may register or unregister commands while
    // its modal loop runs.
    const Entry entry = it->second;
    const EditorContext modules = m_modules;
    if (entry.runner) {
        entry.runner(modules, owner);
        return true;
    }
    if (!entry.factory) return false;
    showModalAndFree(entry.factory(modules, owner));
    return true;
}

void EditorRegistry::showModalAndFree(QWidget* window)
{
    if (!window) return;
    // The window is owned here from now on; it must not delete itself on
    // close while the loop still refers to it.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    QPointer<QWidget> guard(window);
    struct Deleter
    {
        QPointer<QWidget>& w;
        ~Deleter()
        {
            // Clear the reference before the window goes, so nothing reaches
            // a half-destroyed window through it.
            QWidget* doomed = w.data();
            w.clear();
            delete doomed;
        }
    } deleter{guard};

    if (auto* dialog = qobject_cast<QDialog*>(window)) {
        dialog->exec();
        return;
    }
    window->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    HideWatcher watcher(loop);
    window->installEventFilter(&watcher);
    window->show();
    if (guard && guard->isVisible()) loop.exec(QEventLoop::DialogExec);
    if (guard) guard->removeEventFilter(&watcher);
}
