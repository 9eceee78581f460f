// The splash window: bar positions and step captions, the title labels appearing with the
// first step, the labels read from the program's compiled version values, and
// InitializeObjects with and without a splash of its own, also when a creation fails.
#include "desktop/fmSplash.h"
#include "platform/Version.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QtTest>
#include <stdexcept>

namespace {

// These are globals because the doubles are constructed by InitializeObjects, which offers no way
// to pass them state.
QStringList gLog;      // what the test doubles saw
QList<int> gBarValues; // positions of the bar of the splash they ran under

// The splash currently shown, if any.
TfrmSplash* shownSplash()
{
    // Only a visible splash counts, so a splash that was hidden or closed yields null.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* splash = qobject_cast<TfrmSplash*>(window); splash && splash->isVisible()) return splash;
    return nullptr;
}

QString seenFromSplash()
{
    // Returns the step caption the splash shows at this moment, so each double's constructor logs
    // the step it was created under.
    TfrmSplash* splash = shownSplash();
    if (!splash) return QStringLiteral("no splash");
    return splash->lblPrimaryCaption->text();
}

class ModuleDouble : public QObject
{
public:
    ModuleDouble() { gLog << QStringLiteral("module: ") + seenFromSplash(); }
};

class WindowDouble : public QWidget
{
public:
    WindowDouble() { gLog << QStringLiteral("window: ") + seenFromSplash(); }
};

class FailingDouble : public QObject
{
public:
    // Throws from the constructor, so InitializeObjects meets an exception partway through its
    // list.
    FailingDouble() { throw std::runtime_error("no site configuration file"); }
};

// InitializeObjects fills these pointers through the creation items. cleanup() destroys the
// objects they point to.
ModuleDouble* gFirst = nullptr;
WindowDouble* gWindow = nullptr;
ModuleDouble* gLast = nullptr;
FailingDouble* gFailing = nullptr;

} // namespace

class TstSplash : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void barPositions_data();
    void barPositions();
    void stepCaptions_data();
    void stepCaptions();
    void versionLabels();
    void initializeObjects_data();
    void initializeObjects();
    void initializeObjectsFailure();
};

void TstSplash::cleanup()
{
    // Destroying the created components after each test keeps objects and the main form from
    // carrying into the next test.
    TKvApplication::Instance().DestroyComponents();
    gLog.clear();
    gBarValues.clear();
}

void TstSplash::barPositions_data()
{
    QTest::addColumn<int>("steps"); // bar size given; 0 or less: the default overload
    QTest::addColumn<QList<int>>("positions");
    // The data matches step times 100 divided by the bar size, truncated: 100/6 gives 16, 200/6
    // gives 33, 400/6 gives 66.
    QTest::newRow("four steps of six") << 6 << QList<int>{16, 33, 50, 66};
    QTest::newRow("default of ten") << -1 << QList<int>{10, 20, 30};
    QTest::newRow("three of three") << 3 << QList<int>{33, 66, 100};
    // Steps past the bar's size stay at 100.
    QTest::newRow("more steps than the bar") << 2 << QList<int>{50, 100, 100};
    // A size of 0 behaves like the default of ten steps: 10, then 20.
    QTest::newRow("bar of no steps") << 0 << QList<int>{10, 20};
}

void TstSplash::barPositions()
{
    QFETCH(int, steps);
    QFETCH(QList<int>, positions);

    TfrmSplash splash;
    // A new splash starts with the bar at 0 and the title labels hidden.
    QCOMPARE(splash.pbarPrimary->value(), 0);
    QVERIFY(!splash.lblPROGRAM_GROUP->isVisibleTo(&splash));
    QVERIFY(!splash.lblMODULE_NAME->isVisibleTo(&splash));
    QVERIFY(!splash.lblVERSION_NO->isVisibleTo(&splash));

    QList<int> seen;
    for (int i = 0; i < positions.size(); ++i) {
        if (steps < 0)
            splash.PrimaryStepIt(QStringLiteral("Step"));
        else
            splash.PrimaryStepIt(steps, QStringLiteral("Step"));
        seen << splash.pbarPrimary->value();
        // The title labels appear with the first step; the step caption keeps its state.
        QVERIFY(splash.lblPROGRAM_GROUP->isVisibleTo(&splash));
        QVERIFY(splash.lblMODULE_NAME->isVisibleTo(&splash));
        QVERIFY(splash.lblVERSION_NO->isVisibleTo(&splash));
        // The step caption stays hidden even after steps that set its text.
        QVERIFY(!splash.lblPrimaryCaption->isVisibleTo(&splash));
    }
    QCOMPARE(seen, positions);
    // The counter counts every call, including steps past the end of the bar.
    QCOMPARE(splash.xiPrimaryStepCnt, int(positions.size()));
}

void TstSplash::stepCaptions_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain") << "Access"
                           << "Initializing [Access]...";
    // The caption is trimmed of spaces and tabs before it is wrapped as "Initializing [...]...".
    QTest::newRow("blanks around") << "  Master Configuration \t"
                                   << "Initializing [Master Configuration]...";
    QTest::newRow("empty") << ""
                           << "Initializing []...";
    QTest::newRow("ampersand shown as is") << "Tom & Jerry"
                                           << "Initializing [Tom & Jerry]...";
}

void TstSplash::stepCaptions()
{
    QFETCH(QString, caption);
    QFETCH(QString, shown);
    TfrmSplash splash;
    QCOMPARE(splash.lblPrimaryCaption->text(), QStringLiteral("..."));
    splash.PrimaryStepIt(6, caption);
    QCOMPARE(splash.lblPrimaryCaption->text(), shown);
    // Plain text means an ampersand shows as is and markup in a caption is never interpreted.
    QCOMPARE(splash.lblPrimaryCaption->textFormat(), Qt::PlainText);
}

void TstSplash::versionLabels()
{
    TfrmSplash splash;
    // By default the splash reads the running executable, whose version values are compiled in.
    QCOMPARE(splash.FileName(), QCoreApplication::applicationFilePath());
    QCOMPARE(splash.MaxSteps(), 10);
    QCOMPARE(splash.xiPrimaryStepCnt, 0);
    QCOMPARE(splash.windowTitle(), QStringLiteral("Initializing..."));
    // The splash has a fixed size.
    QCOMPARE(splash.size(), QSize(531, 310));
    // The program's own file: the values compiled into it.
    QCOMPARE(splash.lblPROGRAM_GROUP->text(), QStringLiteral(JAILCFG_FILE_DESCRIPTION));
    QCOMPARE(splash.lblMODULE_NAME->text(), QStringLiteral(JAILCFG_PRODUCT_NAME));
    QCOMPARE(splash.lblVERSION_NO->text(), QStringLiteral("Version " JAILCFG_VERSION));
    QCOMPARE(splash.ProgramGroup(), QStringLiteral(JAILCFG_FILE_DESCRIPTION));
    QCOMPARE(splash.ModuleName(), QStringLiteral(JAILCFG_PRODUCT_NAME));

    // Any other file carries no version values.
    const QString other = QFINDTESTDATA("tst_splash.cpp");
    QVERIFY(!other.isEmpty());
    // Setting another file rereads all three labels, each falling back to "Value Not Available".
    splash.SetFileName(other);
    QCOMPARE(splash.lblPROGRAM_GROUP->text(), QStringLiteral("Value Not Available"));
    QCOMPARE(splash.lblMODULE_NAME->text(), QStringLiteral("Value Not Available"));
    QCOMPARE(splash.lblVERSION_NO->text(), QStringLiteral("Version Value Not Available"));

    // The setters write straight to the labels, replacing what the file gave.
    splash.SetModuleName(QStringLiteral("Module"));
    splash.SetProgramGroup(QStringLiteral("Group"));
    QCOMPARE(splash.lblMODULE_NAME->text(), QStringLiteral("Module"));
    QCOMPARE(splash.lblPROGRAM_GROUP->text(), QStringLiteral("Group"));
}

void TstSplash::initializeObjects_data()
{
    QTest::addColumn<bool>("showSplash");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<QList<int>>("bar");
    // Three objects on a four-step bar: 0 on show, 25 on the first step, then 50, 75 and 100 as
    // each object's step comes. Each double logs the caption of its own step.
    QTest::newRow("under a splash") << true
                                    << QStringList{"module: Initializing [First]...",
                                                   "window: Initializing [Window]...",
                                                   "module: Initializing [Last]..."}
                                    << QList<int>{50, 75, 100};
    // Without a splash, every double finds none and no bar is recorded.
    QTest::newRow("without a window")
        << false << QStringList{"module: no splash", "window: no splash", "module: no splash"}
        << QList<int>{};
}

void TstSplash::initializeObjects()
{
    QFETCH(bool, showSplash);
    QFETCH(QStringList, log);
    QFETCH(QList<int>, bar);

    // The bar of the splash the objects are created under, as it moves.
    struct BarWatch : QObject
    {
        // Records the bar value when a splash is shown and every later change of it. The filter
        // returns false, so the Show event proceeds normally.
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Show) {
                if (auto* splash = qobject_cast<TfrmSplash*>(watched)) {
                    gBarValues << splash->pbarPrimary->value();
                    connect(splash->pbarPrimary, &QProgressBar::valueChanged,
                            [](int value) { gBarValues << value; });
                }
            }
            return false;
        }
    } watch;
    // Installed on the application, because the splash is created inside InitializeObjects where
    // the test cannot reach it.
    qApp->installEventFilter(&watch);

    const QList<TKvCreationItem> items{
        TKvCreationItem(&gFirst, false, QStringLiteral("First")),
        TKvCreationItem(&gWindow, true, QStringLiteral("Window")),
        TKvCreationItem(&gLast, true, QStringLiteral("Last")),
    };
    TfrmSplash::InitializeObjects(items, showSplash);
    // Removed before the local watch object is destroyed at the end of the function.
    qApp->removeEventFilter(&watch);

    QCOMPARE(gLog, log);
    // Components are registered in creation order, the window included.
    QCOMPARE(TKvApplication::Instance().Components(), (QList<QObject*>{gFirst, gWindow, gLast}));
    // The first window created through the form-creation service is the main window.
    QCOMPARE(TKvApplication::Instance().MainForm(), gWindow);
    // The bar starts at 0, the first step of four moves it to 25 before the first object.
    if (showSplash) bar.prepend(25), bar.prepend(0);
    QCOMPARE(gBarValues, bar);
    // On return the splash is gone and any override cursor is restored.
    QVERIFY(!shownSplash());
    QVERIFY(!QApplication::overrideCursor());
}

void TstSplash::initializeObjectsFailure()
{
    // Failing sits second, so First is created before the throw and Last never is.
    const QList<TKvCreationItem> items{
        TKvCreationItem(&gFirst, true, QStringLiteral("First")),
        TKvCreationItem(&gFailing, true, QStringLiteral("Failing")),
        TKvCreationItem(&gLast, true, QStringLiteral("Last")),
    };
    // The exception leaves InitializeObjects unchanged in type.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, TfrmSplash::InitializeObjects(items, true));
    // Only First was created, so only First logged.
    QCOMPARE(gLog, QStringList{"module: Initializing [First]..."});
    // The splash and the override cursor are cleared even though the creation failed.
    QVERIFY(!shownSplash());
    QVERIFY(!QApplication::overrideCursor());
    // Only First is registered. The failing object never finished constructing, and Last was never
    // reached.
    QCOMPARE(TKvApplication::Instance().Components(), QList<QObject*>{gFirst});
}

QTEST_MAIN(TstSplash)
#include "tst_splash.moc"
