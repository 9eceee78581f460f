// The start-up sequence with test doubles of the data modules and the main window: the
// order of creation behind the splash steps, the splash left at 66 for the main window,
// destruction in reverse order, a creation handler's failure reported while start-up goes
// on, a construction failure reported and stopping the program, and the message loop.
#include "desktop/fmSplash.h"
#include "platform/KvExceptions.h"
#include "platform/MessageService.h"
#include "startup_doubles.h"

#include <QLabel>
#include <QProgressBar>
#include <QtTest>
#include <stdexcept>

// Qt Test runs init before every test function and cleanup after it, and each slot ending in _data
// supplies the rows of the test function of the same name, so every row of a data-driven test also
// gets its own init and cleanup.
class TstStartup : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void orderBehindTheSplash();
    void creationHandlerFailure_data();
    void creationHandlerFailure();
    void constructionFailure_data();
    void constructionFailure();
    void runsUntilTheMainWindowCloses();
};

void TstStartup::init()
{
    // Runs before every test and every data row. The tests set failingCreate, failingConstruct,
    // failureKind and closeMainWindowOnShow and then read log, so each one has to start from the
    // doubles' reset state.
    StartupDoubles::reset();
}

void TstStartup::cleanup()
{
    // The tests that call Start leave their components alive and the splash up. Destroying the
    // components here, clearing any handler set by the reporting-service row, and freeing the
    // splash keeps the next test from starting on top of them.
    TKvApplication::Instance().DestroyComponents();
    TKvApplication::Instance().SetExceptionHandler({});
    FreeSplash();
}

void TstStartup::orderBehindTheSplash()
{
    // Start runs only the creation steps and returns whether start-up went on. Nothing here waits
    // for the main window to close, so the splash, the components and the log can be inspected
    // afterwards.
    QVERIFY(TVardoStartup(StartupDoubles::programSteps()).Start());

    // Each module logs the splash position and caption in force while it is built, and then its
    // creation. The steps run at 16, 33, 50 and 66, and three modules share step 50 with a single
    // caption.
    QCOMPARE(StartupDoubles::log, (QStringList{
                                      "construct dtmAccess at 16 Initializing [Access]...",
                                      "create dtmAccess",
                                      "construct dtmMastCfg at 33 Initializing [Master Configuration]...",
                                      "create dtmMastCfg",
                                      "construct dtmVARDO at 50 Initializing [Jail Configuration]...",
                                      "create dtmVARDO",
                                      "construct dtmUserDefForms at 50 Initializing [Jail Configuration]...",
                                      "create dtmUserDefForms",
                                      "construct dtmSharedINI at 50 Initializing [Jail Configuration]...",
                                      "create dtmSharedINI",
                                      "construct frmJBCFGMainMenu at 66 Initializing [Main Menu]...",
                                      "create frmJBCFGMainMenu",
                                  }));
    // The splash stays, at 66, until the main window frees it.
    QVERIFY(frmSplash);
    // The last splash step, 66, is the one shown while the main window is built. The splash has to
    // stay visible and keep its program-group label until the main window takes over.
    QVERIFY(frmSplash->isVisible());
    QCOMPARE(frmSplash->pbarPrimary->value(), 66);
    QVERIFY(frmSplash->lblPROGRAM_GROUP->isVisible());
    // The main window must be registered both as the application's main form and as the theme
    // support's main form.
    QCOMPARE(TKvApplication::Instance().MainForm(), StartupDoubles::mainWindow);
    QCOMPARE(TOrvThemeSupport::ApplicationMainForm(), StartupDoubles::mainWindow);

    // The log is cleared so that the comparison below sees only the entries of destruction.
    StartupDoubles::log.clear();
    // Components are freed in the reverse order of their creation, so the main window goes first
    // and dtmAccess goes last.
    TKvApplication::Instance().DestroyComponents();
    QCOMPARE(StartupDoubles::log,
             (QStringList{"free frmJBCFGMainMenu", "free dtmSharedINI", "free dtmUserDefForms",
                          "free dtmVARDO", "free dtmMastCfg", "free dtmAccess"}));
    // Once the main window is freed, the theme support no longer names a main form.
    QVERIFY(!TOrvThemeSupport::ApplicationMainForm());
}

void TstStartup::creationHandlerFailure_data()
{
    // One row lets the failure go to an error box. The other installs an exception handler, so the
    // failure goes to the reporting service instead of a box.
    QTest::addColumn<bool>("reportingService");
    QTest::newRow("error box") << false;
    QTest::newRow("error-reporting service") << true;
}

void TstStartup::creationHandlerFailure()
{
    QFETCH(bool, reportingService);
    // Only dtmMastCfg's creation handler throws. Its construction succeeds, which is why it is
    // still counted among the six components below.
    StartupDoubles::failingCreate = QStringLiteral("dtmMastCfg");
    QStringList reported;
    if (reportingService)
        TKvApplication::Instance().SetExceptionHandler(
            [&reported](const std::exception_ptr& error, bool fatal) {
                // The handler appends " (fatal)" when start-up passes fatal. Comparing against the
                // bare text below therefore proves that this failure is reported as not fatal.
                reported << ExceptionText(error) + (fatal ? " (fatal)" : "");
            });

    MessageScript script;
    // The error box is the only one expected, so it gets a single Ok queued. The reporting-service
    // row queues nothing because no box may appear.
    if (!reportingService) script.answer(MsgButton::Ok);
    // A creation handler's failure does not stop start-up, so Start still returns true.
    QVERIFY(TVardoStartup(StartupDoubles::programSteps()).Start());

    const QString text = QStringLiteral("Unable to connect to the CFG database.");
    if (reportingService) {
        QCOMPARE(reported, QStringList{text});
        // With a handler installed, the failure goes only to the handler and no box is shown.
        QVERIFY(script.shown().isEmpty());
    } else {
        QCOMPARE(script.shown().size(), 1);
        QCOMPARE(script.shown().first().kind, MsgKind::Error);
        QCOMPARE(script.shown().first().text, text);
    }
    // Start-up went on: every module and the main window exist, the failed one included.
    QCOMPARE(TKvApplication::Instance().Components().size(), 6);
    // The main window is still constructed at the splash's last step, after the failed module.
    QVERIFY(StartupDoubles::log.contains("construct frmJBCFGMainMenu at 66 Initializing [Main Menu]..."));
    QVERIFY(StartupDoubles::log.contains("create dtmSharedINI"));
    QVERIFY(frmSplash);
}

void TstStartup::constructionFailure_data()
{
    QTest::addColumn<QString>("failing");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("created");
    QTest::newRow("no site file, first module") << "dtmAccess" << int(StartupDoubles::IniFileError)
                                                << "Unable to locate the Korvel.ini file." << QStringList{};
    QTest::newRow("standard exception, later module")
        << "dtmUserDefForms" << int(StartupDoubles::StandardError) << "bad allocation of the form store"
        << QStringList{"dtmAccess", "dtmMastCfg", "dtmVARDO"};
    QTest::newRow("anything else thrown")
        << "frmJBCFGMainMenu" << int(StartupDoubles::OtherThrow) << "Unknown exception"
        << QStringList{"dtmAccess", "dtmMastCfg", "dtmVARDO", "dtmUserDefForms", "dtmSharedINI"};
}

// The row's module throws during construction, with the row's kind of exception.
void TstStartup::constructionFailure()
{
    QFETCH(QString, failing);
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(QStringList, created);

    StartupDoubles::failingConstruct = failing;
    StartupDoubles::failureKind = StartupDoubles::FailureKind(kind);
    MessageScript script;
    // One Ok is queued for the single error box that stops the program.
    script.answer(MsgButton::Ok);

    // Run gives exit code 1 when a module's construction fails; the "anything else thrown" row
    // shows that this holds even for a non-standard throw.
    QCOMPARE(TVardoStartup(StartupDoubles::programSteps()).Run(), 1);

    QCOMPARE(script.shown().size(), 1);
    QCOMPARE(script.shown().first().kind, MsgKind::Error);
    // The box shows the exception's own text, or "Unknown exception" when the thrown value is not
    // an exception, followed by a blank line and the general start-up failure text.
    QCOMPARE(script.shown().first().text,
             text + QStringLiteral("\n\n") + TKvApplication::StartupFailedText());
    // section(' ', 1, 1) takes the second word of each construct entry. For example, "construct
    // dtmAccess at 16 Initializing [Access]..." gives "dtmAccess". The failing module is not among
    // the names collected.
    QStringList constructed;
    for (const QString& line : StartupDoubles::log)
        if (line.startsWith("construct ")) constructed << line.section(' ', 1, 1);
    QCOMPARE(constructed, created);
    // Nothing after the failure ran, the splash is gone and what was created is freed.
    QVERIFY(!frmSplash);
    // Every module that was built before the failure is freed, and nothing is left registered.
    QVERIFY(TKvApplication::Instance().Components().isEmpty());
    QCOMPARE(StartupDoubles::log.filter("free ").size(), created.size());
}

void TstStartup::runsUntilTheMainWindowCloses()
{
    // Initialize sets the application's title, and the message service's title follows from it.
    TKvApplication::Instance().Initialize();
    QCOMPARE(TKvApplication::Instance().Title(), QStringLiteral("Jail Configuration Module"));
    QCOMPARE(MessageService::applicationTitle(), QStringLiteral("Jail Configuration Module"));
    // No display name of its own: the window system shows every caption as it is given
    // instead of appending " \u2014 " and the display name to it.
    QCOMPARE(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
    // No help file is set, and the main window is not put on the task bar by itself.
    QVERIFY(TKvApplication::Instance().HelpFile().isEmpty());
    QVERIFY(!TOrvStartupForm::MainFormOnTaskBar());

    // The main window frees the splash when first shown; here it then closes at once.
    StartupDoubles::closeMainWindowOnShow = true;
    // Run returns 0 once the main window closes. Here the main window closes as soon as it is
    // first shown, so the message loop ends at once.
    QCOMPARE(TVardoStartup(StartupDoubles::programSteps()).Run(), 0);

    // The main window double logs this line when it is shown and frees the splash.
    QVERIFY(StartupDoubles::log.contains("main window shown, splash freed"));
    QVERIFY(!frmSplash);
    // Destruction on the way out keeps the same reverse order as DestroyComponents: the main
    // window is freed first and dtmAccess last.
    QCOMPARE(StartupDoubles::log.last(), QStringLiteral("free dtmAccess"));
    QCOMPARE(StartupDoubles::log.filter("free ").first(), QStringLiteral("free frmJBCFGMainMenu"));
    QVERIFY(TKvApplication::Instance().Components().isEmpty());
}

QTEST_MAIN(TstStartup)
#include "tst_startup.moc"
