// Window titles as the X11 window manager shows them: after the program's own start-up
// initialisation (the application title), a code-table list window and its edit dialog
// carry exactly their captions in _NET_WM_NAME and WM_NAME, read back from the X server
// with xprop. The program re-runs itself on a virtual X display (xvfb-run) with the xcb
// platform; without xvfb-run or xprop the test is skipped.
#include "editors_site.h"

#include "desktop/Vardo.h"
#include "editors/CodeTableEditors.h"
#include "editors/fmCodeTableList.h"
#include "platform/MessageService.h"

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

namespace {

const char* const ChildMarker = "JAILCFG_TITLES_ON_X11";

// The window's title properties as xprop prints them ("_NET_WM_NAME(UTF8_STRING) = ...").
QString titleOnX11(QWidget* w, const char* property)
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(w->window()->winId()),
                                          QString::fromLatin1(property)});
    if (!xprop.waitForFinished(10000)) return QStringLiteral("(xprop did not answer)");
    const QString out = QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
    const int eq = out.indexOf(QStringLiteral(" = \""));
    if (eq < 0 || !out.endsWith(QLatin1Char('"'))) return out;
    return out.mid(eq + 4, out.size() - eq - 5);
}

// Waits until the window manager's view of the window carries a title.
QString settledTitle(QWidget* w, const char* property)
{
    QString t;
    for (int i = 0; i < 50; ++i) {
        QCoreApplication::processEvents();
        QApplication::sync();
        t = titleOnX11(w, property);
        if (!t.startsWith(QLatin1String("(xprop")) && !t.contains(QLatin1String("not found"))) return t;
        QTest::qWait(20);
    }
    return t;
}

} // namespace

class TestWindowTitles : public QObject
{
    Q_OBJECT
    std::unique_ptr<EditorSite> m_site;

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("no virtual X display (xvfb-run) or no xprop");
        TKvApplication::Instance().Initialize();
        m_site = std::make_unique<EditorSite>(true);
    }
    void cleanupTestCase() { m_site.reset(); }

    void captionsAreShownAsGiven_data()
    {
        QTest::addColumn<QByteArray>("property");
        QTest::newRow("_NET_WM_NAME") << QByteArray("_NET_WM_NAME");
        QTest::newRow("WM_NAME") << QByteArray("WM_NAME");
    }
    void captionsAreShownAsGiven()
    {
        QFETCH(QByteArray, property);
        QCOMPARE(MessageService::applicationTitle(), QStringLiteral("Jail Configuration Module"));
        std::unique_ptr<TfrmCodeTableList> w(
            CodeTableDescriptionOf(CodeTableMember::Judge).createWindow(publishedModules()));
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QCOMPARE(settledTitle(w.get(), property.constData()), QStringLiteral("Judge List"));

        QString dialogTitle;
        auto found = onNextEditorDialog([&](QDialog* dlg) {
            QVERIFY(QTest::qWaitForWindowExposed(dlg));
            dialogTitle = settledTitle(dlg, property.constData());
            dlg->reject();
        });
        w->btnViewEditClick();
        QVERIFY(found->reached);
        QCOMPARE(dialogTitle, QStringLiteral("Add or Edit Judge"));
        w->btnCloseClick();
    }
};

int main(int argc, char** argv)
{
    // First run: start this program again on a virtual X display with the xcb platform.
    if (!qEnvironmentVariableIsSet(ChildMarker)) {
        QCoreApplication parent(argc, argv);
        const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
        const QString xprop = QStandardPaths::findExecutable(QStringLiteral("xprop"));
        if (!xvfbRun.isEmpty() && !xprop.isEmpty()) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QString::fromLatin1(ChildMarker), QStringLiteral("1"));
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
            QProcess child;
            child.setProcessEnvironment(env);
            child.setProcessChannelMode(QProcess::ForwardedChannels);
            QStringList args{QStringLiteral("-a"), QString::fromLocal8Bit(argv[0])};
            for (int i = 1; i < argc; ++i)
                args << QString::fromLocal8Bit(argv[i]);
            child.start(xvfbRun, args);
            if (!child.waitForFinished(300000)) {
                child.kill();
                child.waitForFinished();
                return 1;
            }
            return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : 1;
        }
    }
    QApplication app(argc, argv);
    TestWindowTitles test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowtitles.moc"
