/*
 * Builds the fixture shared by the editor tests. EditorSite builds the site and then the three
 * data modules over it. publishedModules reads their globals into an EditorContext for the
 * windows. The free helpers find a dialog's controls by object-name prefix, type and click as a
 * user would, read grid cells, and open a linked-grids window from its description.
 * EditorLockHolder starts a separate helper process that holds a record lock until it is told to
 * exit.
 */
#include "editors_site.h"

#include "app/dmVARDO.h"
#include "editors/LinkedGridsDescription.h"
#include "editors/fmLinkedGrids.h"
#include "platform/MessageService.h"
#include "settings/dmMastCfg.h"
#include "settings/dmSharedINI.h"
#include "widgets/DbGrid.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTest>

// Base classes are built before members, so the site exists before m_modules opens the modules
// over it. The modules are also destroyed first, before the site goes.
EditorSite::EditorSite(bool demo) : TestSite({.demo = demo}), m_modules(dtmMastCfg, dtmVARDO, dtmSharedINI)
{
}

EditorSite::~EditorSite() = default;

// The globals are read at the moment of the call, so this is only meaningful while an EditorSite
// is alive.
EditorContext publishedModules()
{
    return EditorContext{.vardo = dtmVARDO, .mastCfg = dtmMastCfg, .sharedIni = dtmSharedINI};
}

QWidget* fieldControl(QDialog* dialog, const QString& field)
{
    // The prefixes are tried in order, and the first control found wins. For the field JUDGE,
    // "rvJUDGE" is sought first, then "edJUDGE", "chkJUDGE" and "cboJUDGE".
    for (const char* prefix : {"rv", "ed", "chk", "cbo"})
        if (auto* w = dialog->findChild<QWidget*>(QString::fromLatin1(prefix) + field)) return w;
    return nullptr;
}

void typeInto(QWidget* control, const QString& text)
{
    auto* e = qobject_cast<QLineEdit*>(control);
    // A missing or non-line-edit control only logs a warning, and the test's later comparisons
    // report the failure.
    if (!e) {
        qWarning("not a line edit: %s",
                 qPrintable(control ? control->objectName() : QStringLiteral("(none)")));
        return;
    }
    e->setFocus();
    // Selecting everything first makes the typed text replace the field's content instead of being
    // appended to it.
    e->selectAll();
    QTest::keyClicks(e, text);
}

void clickButton(QWidget* window, const char* button)
{
    auto* b = window->findChild<QPushButton*>(QString::fromLatin1(button));
    QVERIFY2(b, button);
    b->click();
}

QString buttonText(QWidget* window, const char* button)
{
    auto* b = window->findChild<QPushButton*>(QString::fromLatin1(button));
    return b ? b->text() : QString();
}

void okBoxesNeedNoAnswer(MessageScript& script)
{
    script.setUnexpectedHandler([](const MsgRecord& r) {
        // A box whose buttons are anything other than a lone Ok, and which has no answer queued,
        // aborts the whole test run.
        if (r.buttons != MsgButtons(MsgButton::Ok)) qFatal("unexpected question: %s", qPrintable(r.text));
    });
}

QStringList gridColumn(DbGrid* grid, int column)
{
    QStringList out;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        out << grid->model()->index(r, column).data().toString().trimmed();
    return out;
}

std::unique_ptr<TfrmLinkedGrids> openLinkedGridsWindow(const char* windowClass)
{
    const LinkedGridsDescription* d = FindLinkedGridsDescription(QString::fromLatin1(windowClass));
    // An unknown window class gives an empty pointer, not a failure.
    if (!d) return {};
    std::unique_ptr<TfrmLinkedGrids> w(d->createWindow(publishedModules()));
    w->show();
    QApplication::setActiveWindow(w.get());
    return w;
}

void focusGrid(TfrmLinkedGrids& window, int level)
{
    QApplication::setActiveWindow(&window);
    window.grid(level)->setFocus(Qt::MouseFocusReason);
    // Processing events lets the focus change reach the window before its active level is
    // compared.
    QCoreApplication::processEvents();
    QCOMPARE(window.activeLevel(), level);
}

EditorLockHolder::EditorLockHolder(const QStringList& arguments)
{
    m_process.start(QStringLiteral(JAILCFG_HELPER_DIR "/helper_editorlock"), arguments);
    // The helper gets 20 s to start and 30 s for each wait on its first line. If either wait times
    // out, m_locked stays false.
    if (!m_process.waitForStarted(20000)) return;
    while (!m_process.canReadLine())
        if (!m_process.waitForReadyRead(30000)) return;
    // Only an exact "LOCKED" line counts as a lock. "MISSING" or "REFUSED ..." leave m_locked
    // false.
    m_locked = m_process.readLine().trimmed() == "LOCKED";
}

EditorLockHolder::~EditorLockHolder()
{
    if (m_process.state() == QProcess::NotRunning) return;
    // "exit" ends the helper's read loop, so it cancels its edit and releases the lock. Closing
    // the write channel ends its input even if the line is never read, and the wait is capped at
    // 20 s.
    m_process.write("exit\n");
    m_process.closeWriteChannel();
    m_process.waitForFinished(20000);
}
