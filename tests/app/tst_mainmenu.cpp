// The main window: its menu tree, the start (interactive and command-line sign-in, access
// levels), the settings read at start and written by their items, the integer settings,
// the editor commands, the close question and the logo.
#include "ModalHelper.h"
#include "mainmenu_fixture.h"

#include "app/EditorRegistry.h"
#include "app/IntegerInputBox.h"
#include "app/dmVARDO.h"
#include "app/fmVardo.h"
#include "foundation/KvConfigInfo.h"
#include "platform/DataSource.h"
#include "platform/KvExceptions.h"
#include "platform/MessageService.h"
#include "session/SessionCheck.h"
#include "session/dmAccess.h"
#include "settings/dmMastCfg.h"
#include "settings/dmSharedINI.h"
#include "widgets/DbControls.h"

#include <QAction>
#include <QActionGroup>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {
// One password is shared by every user added in initTestCase. It is used both for the scripted
// interactive logins and for the starting-program sessions.
const QString kPassword = QStringLiteral("Passw0rd1");

// One line of the menu dump: "<indent><objectName>|<caption>|<short-cut>|<flags>".
void dumpMenu(const QList<QAction*>& actions, int depth, QStringList& out)
{
    // The walk is depth-first, and each action writes its own line before the lines of its
    // submenu, so the order matches the expected-tree file line by line.
    for (QAction* a : actions) {
        QStringList flags;
        if (a->menu()) flags << QStringLiteral("submenu");
        if (a->isSeparator()) flags << QStringLiteral("separator");
        // A checkable action in an exclusive group is flagged "radio", and any other checkable
        // action "check".
        if (a->isCheckable())
            flags << (a->actionGroup() && a->actionGroup()->isExclusive() ? QStringLiteral("radio")
                                                                          : QStringLiteral("check"));
        if (!a->isVisible()) flags << QStringLiteral("hidden");
        // "disabled" is written only for visible separators, so the enabled state of ordinary
        // items is not part of the dump.
        if (a->isSeparator() && a->isVisible() && !a->isEnabled()) flags << QStringLiteral("disabled");
        // Two spaces of indent per level, and separators print an empty caption. For example, a
        // checkable item in an exclusive group one level down reads "  name|caption||radio" when
        // it has no shortcut.
        out << QString(depth * 2, QLatin1Char(' ')) + a->objectName() + QLatin1Char('|') +
                   (a->isSeparator() ? QString() : a->text()) + QLatin1Char('|') +
                   a->shortcut().toString(QKeySequence::PortableText) + QLatin1Char('|') +
                   flags.join(QLatin1Char(','));
        if (a->menu()) dumpMenu(a->menu()->actions(), depth + 1, out);
    }
}

QStringList expectedTree()
{
    QFile file(QFINDTESTDATA("mainmenu_tree.txt"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    QStringList lines;
    // Blank lines are dropped, and only a '#' in the first column marks a comment. Leading spaces
    // are kept because they carry the nesting depth compared by menuTree.
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty() && !line.startsWith(QLatin1Char('#'))) lines << line;
    return lines;
}

MessageScript& quietScript(MessageScript& script)
{
    // A box nobody expected is recorded (and then compared), not fatal.
    script.setUnexpectedHandler([](const MsgRecord& box) { qWarning("box: %s", qPrintable(box.text)); });
    // The same script is returned so the call can be used inline. Tests that use this helper then
    // compare the recorded error boxes themselves.
    return script;
}
} // namespace

// The test users and the module fixture are made once for the whole test case. Stored settings are
// emptied before every row.
class TestMainMenu : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void menuTree_data();
    void menuTree();
    void menuTreeHasNothingElse();

    void interactiveSignIn_data();
    void interactiveSignIn();
    void commandLineSignIn_data();
    void commandLineSignIn();

    void menuStateFromSettings_data();
    void menuStateFromSettings();
    void obtsCaption_data();
    void obtsCaption();
    void signaturesItem_data();
    void signaturesItem();

    void settingItemWrites_data();
    void settingItemWrites();
    void idReportItems_data();
    void idReportItems();
    void integerSettings_data();
    void integerSettings();

    void editorCommands_data();
    void editorCommands();
    void closeQuestion_data();
    void closeQuestion();
    void helpCommand_data();
    void helpCommand();
    void logoAndScreenshot();

private:
    // A window signed in interactively as user (FA unless said otherwise).
    std::unique_ptr<TfrmJBCFGMainMenu> startedWindow(const QString& user = QStringLiteral("FAUSER"));

    // Holds the test users, their access levels and the stored settings read and written by the
    // window.
    std::unique_ptr<MainMenuSite> m_site;
    // Provides scripted logins, window creation and starting-program sessions. It is created after
    // the site and destroyed before it.
    std::unique_ptr<MainMenuModules> m_modules;
};

void TestMainMenu::initTestCase()
{
    m_site = std::make_unique<MainMenuSite>();
    m_site->addUser(QStringLiteral("FAUSER"), kPassword, QStringLiteral("FA"));
    m_site->addUser(QStringLiteral("LAUSER"), kPassword, QStringLiteral("LA"));
    m_site->addUser(QStringLiteral("XXUSER"), kPassword, QStringLiteral("XX"));
    m_site->addUser(QStringLiteral("ZZUSER"), kPassword, QStringLiteral("ZZ"));
    // A null level gives a user with no grant at all, which the "no grant" row expects to be
    // refused.
    m_site->addUser(QStringLiteral("NOGRANT"), kPassword, QString());
    m_modules = std::make_unique<MainMenuModules>();
}

void TestMainMenu::cleanupTestCase()
{
    // The fixtures are destroyed in the reverse order of their creation.
    m_modules.reset();
    m_site.reset();
}

void TestMainMenu::init()
{
    m_site->clearSettings();
}

std::unique_ptr<TfrmJBCFGMainMenu> TestMainMenu::startedWindow(const QString& user)
{
    m_modules->scriptLogin(user, kPassword);
    auto window = m_modules->newWindow();
    window->show();
    return window;
}

// ---- menu tree ---------------------------------------------------------------------------

void TestMainMenu::menuTree_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("expected");
    const QStringList lines = expectedTree();
    QVERIFY(!lines.isEmpty());
    for (int i = 0; i < lines.size(); ++i)
        QTest::addRow("%d %s", i, qPrintable(lines.at(i).trimmed().section(QLatin1Char('|'), 0, 0)))
            << i << lines.at(i);
}

void TestMainMenu::menuTree()
{
    QFETCH(int, index);
    QFETCH(QString, expected);
    // The window is constructed but not shown, and no login is scripted, so the dump is the menu
    // as built.
    TfrmJBCFGMainMenu window;
    QStringList dump;
    dumpMenu(window.mnuVARDO->actions(), 0, dump);
    // A dump shorter than the file fails here instead of indexing past its end.
    QVERIFY(index < dump.size());
    QCOMPARE(dump.at(index), expected);
}

void TestMainMenu::menuTreeHasNothingElse()
{
    TfrmJBCFGMainMenu window;
    QStringList dump;
    dumpMenu(window.mnuVARDO->actions(), 0, dump);
    // The per-line rows cannot notice extra items after the last expected line; comparing the
    // counts catches them.
    QCOMPARE(dump.size(), expectedTree().size());
    QCOMPARE(window.windowTitle(), QStringLiteral("Jail Configuration"));
    QCOMPARE(window.size(), QSize(800, 600));
    // The window's menu bar is mnuVARDO itself, not a separate bar that contains it.
    QVERIFY(window.menuBar() == window.mnuVARDO);
    QCOMPARE(window.mnuVARDO->objectName(), QStringLiteral("mnuVARDO"));
}

// ---- sign-in and access levels ----------------------------------------------------------------

void TestMainMenu::interactiveSignIn_data()
{
    QTest::addColumn<QString>("user"); // empty: the login dialog is cancelled
    QTest::addColumn<bool>("runs");
    QTest::addColumn<bool>("refused"); // the rights message was shown
    QTest::addColumn<QString>("settingsCaption");
    QTest::addColumn<bool>("settingsEnabled");

    // FA runs with settings enabled and a caption without the '&'. LA also runs, but the settings
    // menu is disabled and its caption is replaced by the rights text.
    QTest::newRow("FA") << "FAUSER" << true << false << "Application Settings" << true;
    QTest::newRow("LA") << "LAUSER" << true << false << "You do not have rights To Configure the Jail System"
                        << false;
    // Refused levels keep the built caption with its '&' accelerator and the menu enabled, but the
    // window is expected to terminate.
    QTest::newRow("XX") << "XXUSER" << false << true << "&Application Settings" << true;
    QTest::newRow("no grant") << "NOGRANT" << false << true << "&Application Settings" << true;
    QTest::newRow("unknown level") << "ZZUSER" << false << true << "&Application Settings" << true;
    // A cancelled login shows no rights message, yet the window still does not run.
    QTest::newRow("cancelled") << "" << false << false << "&Application Settings" << true;
}

void TestMainMenu::interactiveSignIn()
{
    QFETCH(QString, user);
    QFETCH(bool, runs);
    QFETCH(bool, refused);
    QFETCH(QString, settingsCaption);
    QFETCH(bool, settingsEnabled);

    MessageScript script;
    quietScript(script);
    // One OK answer is queued only in rows that expect the rights message.
    if (refused) script.answer(MsgButton::Ok);
    // Earlier rows also show login dialogs, so the count is checked relative to its value before
    // this start.
    const int dialogsBefore = m_modules->loginDialogsShown();
    auto window = startedWindow(user);

    // Started is expected to be true in every row, including refused and cancelled ones;
    // Terminated is what tells them apart.
    QVERIFY(window->Started());
    QVERIFY(m_modules->loginDialogsShown() > dialogsBefore);
    QCOMPARE(window->Terminated(), !runs);
    QStringList errors;
    for (const MsgRecord& r : script.shown())
        if (r.kind == MsgKind::Error) errors << r.text;
    QCOMPARE(errors, refused ? QStringList{TfrmJBCFGMainMenu::NoRightsMessage()} : QStringList{});
    QCOMPARE(window->ApplicationOptions1->title(), settingsCaption);
    QCOMPARE(window->ApplicationOptions1->menuAction()->isEnabled(), settingsEnabled);
    // File and Help stay usable whatever the level.
    QVERIFY(window->File1->menuAction()->isEnabled());
    QVERIFY(window->Help2->menuAction()->isEnabled());
    // The user name is recorded even for refused users. The cancelled row has no name, so it is
    // not checked.
    if (!user.isEmpty()) QCOMPARE(dtmVARDO->xsUserName, user);
    // The access level is the first two characters of the user name, for example "LAUSER" gives
    // "LA".
    if (runs) QCOMPARE(dtmVARDO->xsAccessLevel, user.left(2));
}

void TestMainMenu::commandLineSignIn_data()
{
    // Command-line arguments and the session key of the environment; "{key}" stands for
    // the open login session key of the starting program of user "starter".
    QTest::addColumn<QString>("starter");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("sessionKey");
    QTest::addColumn<bool>("runs");
    QTest::addColumn<QString>("refusal"); // "rights", "key on command line" or empty
    QTest::addColumn<bool>("settingsEnabled");

    const QString rights = QStringLiteral("rights");
    QTest::newRow("FA with its session")
        << "FAUSER" << QStringList{" FAUSER ", " FA "} << "{key}" << true << "" << true;
    // LA runs from the command line just as it does interactively, with the settings menu
    // disabled.
    QTest::newRow("LA with its session")
        << "LAUSER" << QStringList{"LAUSER", "LA"} << "{key}" << true << "" << false;
    QTest::newRow("forged session key")
        << "FAUSER" << QStringList{"FAUSER", "FA"} << "ABCDEFGHIJKLMNOPQRSTUV" << false << rights << true;
    // The session belongs to LAUSER while the arguments claim FAUSER, so the start is refused.
    QTest::newRow("another user's session")
        << "LAUSER" << QStringList{"FAUSER", "FA"} << "{key}" << false << rights << true;
    QTest::newRow("no session key") << "FAUSER" << QStringList{"FAUSER", "FA"} << "" << false << rights
                                    << true;
    // The session matches the user, but the level claimed, FA, is above the stored LA.
    QTest::newRow("higher level claimed")
        << "LAUSER" << QStringList{"LAUSER", "FA"} << "{key}" << false << rights << true;
    QTest::newRow("only a name") << "FAUSER" << QStringList{"FAUSER"} << "" << false << rights << true;
    // XX is the level actually stored for this user, but the level itself is one that is refused.
    QTest::newRow("XX claimed and stored")
        << "XXUSER" << QStringList{"XXUSER", "XX"} << "{key}" << false << rights << true;
    // A blank name is refused without any message.
    QTest::newRow("empty name") << "FAUSER" << QStringList{"  ", "FA"} << "{key}" << false << "" << true;
    // A key on the command line has been readable by every user of the station.
    QTest::newRow("key on the command line")
        << "FAUSER" << QStringList{"FAUSER", "FA", "{key}"} << "" << false << "key on command line" << true;
    // Having the key in the environment as well does not help: the same command-line refusal is
    // expected.
    QTest::newRow("key on the command line and in the environment")
        << "FAUSER" << QStringList{"FAUSER", "FA", "{key}"} << "{key}" << false << "key on command line"
        << true;
}

void TestMainMenu::commandLineSignIn()
{
    QFETCH(QString, starter);
    QFETCH(QStringList, arguments);
    QFETCH(QString, sessionKey);
    QFETCH(bool, runs);
    QFETCH(QString, refusal);
    QFETCH(bool, settingsEnabled);

    // Opens a real login session for the starter and returns its key, whose length is fixed at 22.
    const QString key = m_modules->startingProgramSession(starter, kPassword);
    QCOMPARE(key.size(), 22);
    // The placeholder is replaced in both the arguments and the environment key, so rows can place
    // the real key in either.
    arguments.replaceInStrings(QStringLiteral("{key}"), key);
    sessionKey.replace(QStringLiteral("{key}"), key);
    // value(0) gives an empty string for an empty list, and trimming turns the "  " name into an
    // empty user.
    const QString user = arguments.value(0).trimmed();
    const auto refusedStarts = [&] {
        return m_site
            ->scalar(QStringLiteral("SELECT COUNT(*) FROM KVLOGINHISTORY WHERE UserName = ?"
                                    " AND Success = 0"),
                     {user})
            .toInt();
    };
    const int refusedBefore = refusedStarts();

    MessageScript script;
    quietScript(script);
    if (!refusal.isEmpty()) script.answer(MsgButton::Ok);
    const int dialogsBefore = m_modules->loginDialogsShown();
    // The window is started from the arguments and the session key, with no login scripted.
    auto window = m_modules->newWindow(arguments, sessionKey);
    window->show();

    QCOMPARE(m_modules->loginDialogsShown(), dialogsBefore); // nobody is asked for a password
    QCOMPARE(window->Terminated(), !runs);
    QStringList errors;
    for (const MsgRecord& r : script.shown())
        if (r.kind == MsgKind::Error) errors << r.text;
    // Maps the refusal column to the text expected: the rights message, nothing, or the
    // command-line key message.
    const QString expected = refusal == QLatin1String("rights") ? TfrmJBCFGMainMenu::NoRightsMessage()
                             : refusal.isEmpty()                ? QString()
                                                                : SessionCheck::KeyOnCommandLineMessage();
    QCOMPARE(errors, expected.isEmpty() ? QStringList{} : QStringList{expected});
    // In refused rows the settings menu is expected to stay enabled, as in the interactive
    // refusals.
    QCOMPARE(window->ApplicationOptions1->menuAction()->isEnabled(), settingsEnabled);
    if (runs) QCOMPARE(dtmAccess->UserName(), user);
    // After a command-line key refusal, no user is left signed in.
    if (refusal == QLatin1String("key on command line")) QCOMPARE(dtmAccess->UserName(), QString());
    // Refused starts are in the login history (except a level refused after the session
    // was accepted, which is a sign-in of its own).
    if (!user.isEmpty() && refusal == QLatin1String("key on command line"))
        QCOMPARE(refusedStarts(), refusedBefore + 1);
}

// ---- settings read at the start -------------------------------------------------------------------

void TestMainMenu::menuStateFromSettings_data()
{
    QTest::addColumn<QStringList>("stored");  // "group|name|value"
    QTest::addColumn<QStringList>("checked"); // items that must be checked
    QTest::addColumn<QStringList>("unchecked");

    // With nothing stored, the defaults include release sheet Always, visitors MultiDiffInmates,
    // and the MNI number on both arm band and ID card.
    QTest::newRow("nothing stored: the defaults") << QStringList{}
                                                  << QStringList{"miInmateJurisdictionMandatory_ON",
                                                                 "miKeepFromCellLevel",
                                                                 "miShowWitnessSignatures_On",
                                                                 "miArmBandShowMNINumber",
                                                                 "miIDCardShowMNINumber",
                                                                 "mniChargeCountsMandatory_On",
                                                                 "mniPrintReleaseSheet_Always",
                                                                 "mniSealCases_Off",
                                                                 "miScheduleVisitorMultiDiffInmates",
                                                                 "mniWarnObts_On",
                                                                 "miBringSkillsForward_On"}
                                                  << QStringList{"miInmateJurisdictionMandatory_OFF",
                                                                 "miKeepFromDormLevel",
                                                                 "miShowWitnessSignatures_Off",
                                                                 "miArmBandShowICENo",
                                                                 "miArmBandShowPhonePIN",
                                                                 "miIDCardShowICENo",
                                                                 "miIDCardShowPhonePIN",
                                                                 "mniChargeCountsMandatory_Off",
                                                                 "mniPrintReleaseSheet_Ask",
                                                                 "mniPrintReleaseSheet_Never",
                                                                 "mniSealCases_On",
                                                                 "miScheduleVisitorOnceDaily",
                                                                 "miScheduleVisitorMultiAnyInmates",
                                                                 "mniWarnObts_Off",
                                                                 "miBringSkillsForward_Off"};
    // Switch values are read case-insensitively and as 0/1 ("FALSE", "false", "0", "TRUE", "1").
    // The numeric choices map as follows: release sheet 2 is Ask, and visitors 0 is once daily.
    QTest::newRow("every switch stored the other way")
        << QStringList{"Booking|InmateJurisdictionMandatory|FALSE",
                       "Booking|KeepFromAtCellLevel|false",
                       "JailReports|ShowWitnessSignatures|0",
                       "JailBook|ShowICENumberOnWristBand|TRUE",
                       "JailBook|ShowPhonePinOnIDCards|1",
                       "Booking|ChargeCountsMandatory|FALSE",
                       "Booking|PrintReleaseSheet|2",
                       "Booking|Seal Cases|TRUE",
                       "JailBook|ScheduleMultipleVisitsOptions|0",
                       "Booking|VerifyOBTSPriorToRelease|FALSE",
                       "Booking|BringInmateSkillsFowardOnFutureIncarceration|FALSE"}
        << QStringList{"miInmateJurisdictionMandatory_OFF",
                       "miKeepFromDormLevel",
                       "miShowWitnessSignatures_Off",
                       "miArmBandShowICENo",
                       "miIDCardShowPhonePIN",
                       "mniChargeCountsMandatory_Off",
                       "mniPrintReleaseSheet_Ask",
                       "mniSealCases_On",
                       "miScheduleVisitorOnceDaily",
                       "mniWarnObts_Off",
                       "miBringSkillsForward_Off"}
        << QStringList{"miInmateJurisdictionMandatory_ON",
                       "miKeepFromCellLevel",
                       "miShowWitnessSignatures_On",
                       "miArmBandShowMNINumber",
                       "miArmBandShowPhonePIN",
                       "miIDCardShowMNINumber",
                       "miIDCardShowICENo",
                       "mniChargeCountsMandatory_On",
                       "mniPrintReleaseSheet_Always",
                       "mniPrintReleaseSheet_Never",
                       "mniSealCases_Off",
                       "miScheduleVisitorMultiDiffInmates",
                       "mniWarnObts_On",
                       "miBringSkillsForward_On"};
    // Release sheet 1 is Never, and visitors 2 is any inmate. Together with the row above, this
    // covers every number each choice accepts.
    QTest::newRow("release sheet never, visitors any inmate")
        << QStringList{"Booking|PrintReleaseSheet|1", "JailBook|ScheduleMultipleVisitsOptions|2"}
        << QStringList{"mniPrintReleaseSheet_Never", "miScheduleVisitorMultiAnyInmates"}
        << QStringList{"mniPrintReleaseSheet_Always", "mniPrintReleaseSheet_Ask",
                       "miScheduleVisitorOnceDaily", "miScheduleVisitorMultiDiffInmates"};
    // Numbers beyond the choices (7 and 5) leave every item of both groups unchecked, instead of
    // falling back to a default.
    QTest::newRow("numbers outside the choices check nothing")
        << QStringList{"Booking|PrintReleaseSheet|7", "JailBook|ScheduleMultipleVisitsOptions|5"}
        << QStringList{}
        << QStringList{"mniPrintReleaseSheet_Always",       "mniPrintReleaseSheet_Ask",
                       "mniPrintReleaseSheet_Never",        "miScheduleVisitorOnceDaily",
                       "miScheduleVisitorMultiDiffInmates", "miScheduleVisitorMultiAnyInmates"};
    // Both ICE and PIN stored TRUE for the arm band check both items there and uncheck MNI. The ID
    // card has no rows and keeps its MNI default.
    QTest::newRow("both identifiers on an arm band")
        << QStringList{"JailBook|ShowICENumberOnWristBand|TRUE", "JailBook|ShowPhonePinOnWristBand|TRUE"}
        << QStringList{"miArmBandShowICENo", "miArmBandShowPhonePIN", "miIDCardShowMNINumber"}
        << QStringList{"miArmBandShowMNINumber"};
    // Texts that are neither a switch value nor a number give the same marks as when nothing is
    // stored.
    QTest::newRow("unreadable texts give the defaults")
        << QStringList{"Booking|ChargeCountsMandatory|maybe", "Booking|Seal Cases|yes",
                       "Booking|PrintReleaseSheet|often"}
        << QStringList{"mniChargeCountsMandatory_On", "mniSealCases_Off", "mniPrintReleaseSheet_Always"}
        << QStringList{"mniChargeCountsMandatory_Off", "mniSealCases_On"};
}

void TestMainMenu::menuStateFromSettings()
{
    QFETCH(QStringList, stored);
    QFETCH(QStringList, checked);
    QFETCH(QStringList, unchecked);
    for (const QString& s : stored)
        m_site->setSetting(s.section('|', 0, 0), s.section('|', 1, 1), s.section('|', 2));

    MessageScript script;
    auto window = startedWindow();
    QVERIFY(!window->Terminated());
    for (const QString& name : checked) {
        // Item gives null for an unknown name. Checking it first makes a misspelt name fail with
        // that name instead of crashing.
        QVERIFY2(window->Item(name), qPrintable(name));
        QVERIFY2(window->Item(name)->isChecked(), qPrintable(name + " should be checked"));
    }
    for (const QString& name : unchecked) {
        QVERIFY2(window->Item(name), qPrintable(name));
        QVERIFY2(!window->Item(name)->isChecked(), qPrintable(name + " should not be checked"));
    }
    // Reading writes nothing.
    QCOMPARE(m_site->scalar(QStringLiteral("SELECT COUNT(*) FROM SharedINI")).toInt(), stored.size());
}

void TestMainMenu::obtsCaption_data()
{
    QTest::addColumn<QString>("label"); // null: no row
    QTest::addColumn<QString>("caption");
    // Without a FingerPrintLabel row, the caption uses the built-in term.
    QTest::newRow("absent") << QString() << "Warn for cases without the OBTS number";
    QTest::newRow("the site's own term") << "CJIS Tracking"
                                         << "Warn for cases without the CJIS Tracking number";
}

void TestMainMenu::obtsCaption()
{
    QFETCH(QString, label);
    QFETCH(QString, caption);
    // A null QString means no row is stored at all, which differs from storing an empty label.
    if (!label.isNull())
        m_site->setSetting(QStringLiteral("UserStrings"), QStringLiteral("FingerPrintLabel"), label);
    MessageScript script;
    auto window = startedWindow();
    QCOMPARE(window->Submenu(QStringLiteral("mniWarnObts"))->title(), caption);
}

void TestMainMenu::signaturesItem_data()
{
    QTest::addColumn<QString>("capture"); // null: no row
    QTest::addColumn<bool>("registered");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("enabled");
    // Without a CaptureSignatures row, the item is hidden and disabled.
    QTest::newRow("absent") << QString() << true << false << false;
    QTest::newRow("captured, window registered") << "TRUE" << true << true << true;
    // With signatures captured but no runner registered, the item is shown but disabled.
    QTest::newRow("captured, no window yet") << "TRUE" << false << true << false;
    QTest::newRow("not captured") << "FALSE" << true << false << false;
}

void TestMainMenu::signaturesItem()
{
    QFETCH(QString, capture);
    QFETCH(bool, registered);
    QFETCH(bool, visible);
    QFETCH(bool, enabled);
    if (!capture.isNull())
        m_site->setSetting(QStringLiteral("JailReports"), QStringLiteral("CaptureSignatures"), capture);
    const QString command = QString::fromLatin1(EditorCommand::Signatures);
    // A no-op runner is registered only when the row says so. It is removed right after the start,
    // so later rows never see it.
    if (registered) EditorRegistry::instance().registerRunner(command, [](const EditorContext&, QWidget*) {});
    MessageScript script;
    auto window = startedWindow();
    EditorRegistry::instance().unregister(command);
    // These checks run after unregistering, so they reflect the state the item was given while the
    // window started.
    QCOMPARE(window->Item(command)->isVisible(), visible);
    QCOMPARE(window->Item(command)->isEnabled(), enabled);
}

// ---- settings written by their items ----------------------------------------------------------------

void TestMainMenu::settingItemWrites_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("before");   // null: no row
    QTest::addColumn<QString>("expected"); // the stored text after the click

    const QString skills = QStringLiteral("BringInmateSkillsFowardOnFutureIncarceration");
    // Switch items write the texts TRUE or FALSE, whatever form the stored value was in before.
    QTest::newRow("skills forward On") << "miBringSkillsForward_On"
                                       << "Booking" << skills << "FALSE"
                                       << "TRUE";
    QTest::newRow("skills forward Off") << "miBringSkillsForward_Off"
                                        << "Booking" << skills << QString() << "FALSE";
    QTest::newRow("OBTS warning On") << "mniWarnObts_On"
                                     << "Booking"
                                     << "VerifyOBTSPriorToRelease"
                                     << "FALSE"
                                     << "TRUE";
    QTest::newRow("OBTS warning Off") << "mniWarnObts_Off"
                                      << "Booking"
                                      << "VerifyOBTSPriorToRelease" << QString() << "FALSE";
    // The release sheet choices are stored as numbers: Always 0, Never 1, Ask 2.
    QTest::newRow("release sheet Always") << "mniPrintReleaseSheet_Always"
                                          << "Booking"
                                          << "PrintReleaseSheet"
                                          << "1"
                                          << "0";
    QTest::newRow("release sheet Ask") << "mniPrintReleaseSheet_Ask"
                                       << "Booking"
                                       << "PrintReleaseSheet" << QString() << "2";
    QTest::newRow("release sheet Never") << "mniPrintReleaseSheet_Never"
                                         << "Booking"
                                         << "PrintReleaseSheet" << QString() << "1";
    QTest::newRow("charge counts On") << "mniChargeCountsMandatory_On"
                                      << "Booking"
                                      << "ChargeCountsMandatory"
                                      << "FALSE"
                                      << "TRUE";
    QTest::newRow("charge counts Off") << "mniChargeCountsMandatory_Off"
                                       << "Booking"
                                       << "ChargeCountsMandatory" << QString() << "FALSE";
    // Charge counts rewrites its value as "TRUE" even when the stored "1" already reads as on.
    QTest::newRow("charge counts On, already on, written again") << "mniChargeCountsMandatory_On"
                                                                 << "Booking"
                                                                 << "ChargeCountsMandatory"
                                                                 << "1"
                                                                 << "TRUE";
    QTest::newRow("seal cases On") << "mniSealCases_On"
                                   << "Booking"
                                   << "Seal Cases" << QString() << "TRUE";
    QTest::newRow("seal cases Off") << "mniSealCases_Off"
                                    << "Booking"
                                    << "Seal Cases"
                                    << "TRUE"
                                    << "FALSE";
    // Seal cases leaves an existing "1" unchanged when its On item is chosen.
    QTest::newRow("seal cases On, already on, nothing written") << "mniSealCases_On"
                                                                << "Booking"
                                                                << "Seal Cases"
                                                                << "1"
                                                                << "1";
    // Visitor choices are stored as numbers: once daily 0, different inmates 1, any inmate 2.
    QTest::newRow("visitors once a day") << "miScheduleVisitorOnceDaily"
                                         << "JailBook"
                                         << "ScheduleMultipleVisitsOptions" << QString() << "0";
    QTest::newRow("visitors different inmates") << "miScheduleVisitorMultiDiffInmates"
                                                << "JailBook"
                                                << "ScheduleMultipleVisitsOptions"
                                                << "0"
                                                << "1";
    QTest::newRow("visitors any inmate") << "miScheduleVisitorMultiAnyInmates"
                                         << "JailBook"
                                         << "ScheduleMultipleVisitsOptions" << QString() << "2";
    QTest::newRow("witness lines On") << "miShowWitnessSignatures_On"
                                      << "JailReports"
                                      << "ShowWitnessSignatures"
                                      << "FALSE"
                                      << "TRUE";
    QTest::newRow("witness lines Off") << "miShowWitnessSignatures_Off"
                                       << "JailReports"
                                       << "ShowWitnessSignatures" << QString() << "FALSE";
    // Witness lines leaves an existing "0" unchanged when its Off item is chosen.
    QTest::newRow("witness lines Off, already off, nothing written") << "miShowWitnessSignatures_Off"
                                                                     << "JailReports"
                                                                     << "ShowWitnessSignatures"
                                                                     << "0"
                                                                     << "0";
    QTest::newRow("keep from cell level") << "miKeepFromCellLevel"
                                          << "Booking"
                                          << "KeepFromAtCellLevel"
                                          << "FALSE"
                                          << "TRUE";
    QTest::newRow("keep from dorm level") << "miKeepFromDormLevel"
                                          << "Booking"
                                          << "KeepFromAtCellLevel" << QString() << "FALSE";
    QTest::newRow("jurisdiction On") << "miInmateJurisdictionMandatory_ON"
                                     << "Booking"
                                     << "InmateJurisdictionMandatory"
                                     << "FALSE"
                                     << "TRUE";
    QTest::newRow("jurisdiction Off") << "miInmateJurisdictionMandatory_OFF"
                                      << "Booking"
                                      << "InmateJurisdictionMandatory" << QString() << "FALSE";
}

void TestMainMenu::settingItemWrites()
{
    QFETCH(QString, item);
    QFETCH(QString, group);
    QFETCH(QString, name);
    QFETCH(QString, before);
    QFETCH(QString, expected);
    // A null before value leaves the setting without a row, so the write must create one.
    if (!before.isNull()) m_site->setSetting(group, name, before);

    MessageScript script;
    auto window = startedWindow();
    QVERIFY(!window->Terminated());
    QAction* action = window->Item(item);
    QVERIFY(action);
    // trigger acts like a click. In an exclusive group, the triggered item ends up checked.
    action->trigger();

    QVERIFY(action->isChecked());
    QCOMPARE(m_site->setting(group, name), expected);
    // Exactly one row is expected, whether the click created it or updated an existing one.
    QCOMPARE(m_site->settingCount(group, name), 1);
    // Only this setting was touched.
    QCOMPARE(m_site->scalar(QStringLiteral("SELECT COUNT(*) FROM SharedINI")).toInt(), 1);
    // The other items of the group were cleared.
    for (QAction* other : action->actionGroup()->actions())
        if (other != action) QVERIFY2(!other->isChecked(), qPrintable(other->objectName()));
    // None of these items shows any box.
    QVERIFY(script.shown().isEmpty());
}

void TestMainMenu::idReportItems_data()
{
    QTest::addColumn<QString>("prefix");     // miArmBand / miIDCard
    QTest::addColumn<QStringList>("stored"); // "ICE|PIN" values before, null: no rows
    QTest::addColumn<QStringList>("clicks"); // item suffixes clicked in turn
    QTest::addColumn<QString>("checked");    // "ICE,PIN,MNI" check marks after, as 0/1
    QTest::addColumn<QString>("written");    // "ICE|PIN" stored after

    // Choosing the phone PIN clears ICE, and both are written, so the ICE row becomes "FALSE".
    QTest::newRow("arm band: phone PIN clears the others")
        << "miArmBand" << QStringList{"TRUE", "FALSE"} << QStringList{"ShowPhonePIN"} << "0,1,0"
        << "FALSE|TRUE";
    // MNI is already checked by default. Clicking it keeps it checked and writes FALSE for both
    // ICE and PIN.
    QTest::newRow("arm band: clicking the checked MNI number keeps it")
        << "miArmBand" << QStringList{} << QStringList{"ShowMNINumber"} << "0,0,1"
        << "FALSE|FALSE";
    // Clicking the checked ICE item unchecks it, and MNI becomes the mark.
    QTest::newRow("arm band: clearing ICE falls back to MNI")
        << "miArmBand" << QStringList{"TRUE", "FALSE"} << QStringList{"ShowICENo"} << "0,0,1"
        << "FALSE|FALSE";
    // Clicks are applied in order, so the later PIN replaces the earlier ICE.
    QTest::newRow("ID card: ICE then PIN")
        << "miIDCard" << QStringList{} << QStringList{"ShowICENo", "ShowPhonePIN"} << "0,1,0"
        << "FALSE|TRUE";
    QTest::newRow("ID card: MNI after ICE")
        << "miIDCard" << QStringList{"TRUE", "FALSE"} << QStringList{"ShowMNINumber"} << "0,0,1"
        << "FALSE|FALSE";
}

void TestMainMenu::idReportItems()
{
    QFETCH(QString, prefix);
    QFETCH(QStringList, stored);
    QFETCH(QStringList, clicks);
    QFETCH(QString, checked);
    QFETCH(QString, written);

    const bool armBand = prefix == QLatin1String("miArmBand");
    // The arm band and the ID card keep their settings under different names in the same JailBook
    // group.
    const QString iceName =
        armBand ? QStringLiteral("ShowICENumberOnWristBand") : QStringLiteral("ShowICENumberOnIDCards");
    const QString pinName =
        armBand ? QStringLiteral("ShowPhonePinOnWristBand") : QStringLiteral("ShowPhonePinOnIDCards");
    const QString group = QStringLiteral("JailBook");
    // An empty stored list means no rows at all. Otherwise it holds the ICE value followed by the
    // PIN value.
    if (!stored.isEmpty()) {
        m_site->setSetting(group, iceName, stored.at(0));
        m_site->setSetting(group, pinName, stored.at(1));
    }
    MessageScript script;
    auto window = startedWindow();
    for (const QString& click : clicks)
        window->Item(prefix + click)->trigger();

    // The marks are built in the same ICE, PIN, MNI order as the checked column, for example
    // "0,1,0".
    const QStringList marks = {window->Item(prefix + QStringLiteral("ShowICENo"))->isChecked() ? "1" : "0",
                               window->Item(prefix + QStringLiteral("ShowPhonePIN"))->isChecked() ? "1" : "0",
                               window->Item(prefix + QStringLiteral("ShowMNINumber"))->isChecked() ? "1"
                                                                                                   : "0"};
    QCOMPARE(marks.join(QLatin1Char(',')), checked);
    QCOMPARE(m_site->setting(group, iceName) + QLatin1Char('|') + m_site->setting(group, pinName), written);
    // The other submenu is left alone.
    const QString otherIce =
        armBand ? QStringLiteral("ShowICENumberOnIDCards") : QStringLiteral("ShowICENumberOnWristBand");
    QCOMPARE(m_site->settingCount(group, otherIce), 0);
}

void TestMainMenu::integerSettings_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("before"); // null: no row
    QTest::addColumn<QString>("typed");  // empty: nothing typed
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("shown"); // the value the dialog opened with
    QTest::addColumn<QString>("expected");

    // The dialog opens with the stored 14. The typed 45 is accepted and stored as "45".
    QTest::newRow("reclassification, OK") << "SetReclassificationInterval1"
                                          << "DaysUntilNextReclass"
                                          << "14"
                                          << "45" << true << "Set Reclassification Interval" << 14 << "45";
    QTest::newRow("reclassification, cancelled, absent row")
        << "SetReclassificationInterval1"
        << "DaysUntilNextReclass" << QString() << "45" << false << "Set Reclassification Interval" << 30
        << "30";
    // Cancel without typing writes the stored 14 back unchanged.
    QTest::newRow("reclassification, cancelled, stored value")
        << "SetReclassificationInterval1"
        << "DaysUntilNextReclass"
        << "14"
        << "" << false << "Set Reclassification Interval" << 14 << "14";
    // Without a row, the minutes dialog opens with 720.
    QTest::newRow("ADP minutes, OK") << "mniAverageDailyPopulationReportSettings"
                                     << "MinimumMinutesToBeCountedForADPReport" << QString() << "60" << true
                                     << "Minutes for ADP Report" << 720 << "60";
    // 1441 is clamped to the maximum of 1440 while it is typed (see the integer input box tests),
    // so "1440" is stored.
    QTest::newRow("ADP minutes above the maximum")
        << "mniAverageDailyPopulationReportSettings"
        << "MinimumMinutesToBeCountedForADPReport"
        << "30"
        << "1441" << true << "Minutes for ADP Report" << 30 << "1440";
}

void TestMainMenu::integerSettings()
{
    QFETCH(QString, item);
    QFETCH(QString, name);
    QFETCH(QString, before);
    QFETCH(QString, typed);
    QFETCH(bool, ok);
    QFETCH(QString, caption);
    QFETCH(int, shown);
    QFETCH(QString, expected);
    // Every integer setting tested here lives in the Booking group.
    const QString group = QStringLiteral("Booking");
    if (!before.isNull()) m_site->setSetting(group, name, before);

    MessageScript script;
    auto window = startedWindow();
    QString seenCaption;
    int seenValue = -1;
    // The dialog is driven from the callback, as in the integer input box tests, and what it saw
    // is compared after the trigger returns.
    auto probe = onNextModal([&](QDialog* dialog) {
        auto* box = qobject_cast<TfrmIntegerInputBox*>(dialog);
        if (!box) return;
        seenCaption = box->windowTitle();
        seenValue = box->Value();
        if (!typed.isEmpty()) {
            box->spnInteger->setFocus();
            box->spnInteger->selectAll();
            QTest::keyClicks(box->spnInteger, typed);
        }
        (ok ? box->btnOK : box->btnCancel)->click();
    });
    // trigger does not return until the dialog has closed and the setting has been written, so the
    // checks below see the final state.
    window->Item(item)->trigger();
    QVERIFY(probe->reached);
    QVERIFY(!probe->leftOpen);
    QCOMPARE(seenCaption, caption);
    QCOMPARE(seenValue, shown);
    QCOMPARE(m_site->setting(group, name), expected);
    // One row is left even after a cancel on a setting that had none.
    QCOMPARE(m_site->settingCount(group, name), 1);
    // No override cursor may remain set once the command has finished.
    QVERIFY(!QApplication::overrideCursor());
}

// ---- editor commands ------------------------------------------------------------------------------

void TestMainMenu::editorCommands_data()
{
    QTest::addColumn<bool>("dialog"); // a QDialog, else a plain window
    QTest::addColumn<bool>("raises"); // the window cannot be made
    QTest::newRow("dialog window") << true << false;
    QTest::newRow("plain window") << false << false;
    QTest::newRow("window that cannot be made") << true << true;
}

void TestMainMenu::editorCommands()
{
    QFETCH(bool, dialog);
    QFETCH(bool, raises);
    const QString judges = QString::fromLatin1(EditorCommand::JudgeList);
    const QString courts = QString::fromLatin1(EditorCommand::CourtConfiguration);
    // Court configuration is left without a window, so its item can be checked as present but
    // disabled.
    EditorRegistry::instance().unregister(courts);

    QPointer<QWidget> opened;
    bool wasModal = false;
    bool ownerless = false;
    EditorContext given;
    // The factory records the owner and the modules it was given. In the raising row it throws
    // before any window is made.
    EditorRegistry::instance().registerEditor(
        judges, [&](const EditorContext& modules, QWidget* owner) -> QWidget* {
            ownerless = owner == nullptr;
            given = modules;
            if (raises) throw EKvException(QStringLiteral("Table CFGJUDGE cannot be opened"));
            QWidget* w = dialog ? new QDialog(owner) : new QWidget(owner);
            opened = w;
            return w;
        });

    MessageScript script;
    quietScript(script);
    auto window = startedWindow();
    // Queued after the start, so no box shown during the start can use up this answer.
    if (raises) script.answer(MsgButton::Ok);
    QVERIFY(window->Item(judges)->isEnabled());
    QVERIFY(!window->Item(courts)->isEnabled()); // no window yet: present, disabled
    QVERIFY(window->Item(courts)->isVisible());

    // A probe is set only when a window will be made. onNextModal<QWidget> is used so that a plain
    // widget is caught as well as a dialog.
    std::shared_ptr<ModalProbe> probe;
    if (!raises)
        probe = onNextModal<QWidget>([&](QWidget* w) {
            wasModal = w == opened;
            // Closing the window ends the modal wait, so trigger can return.
            w->close();
        });
    window->Item(judges)->trigger();
    // Removed right after use so no later row finds this factory.
    EditorRegistry::instance().unregister(judges);
    QVERIFY(ownerless);
    // The window is made over the modules the main window was created with.
    QVERIFY(given.vardo && given.mastCfg && given.sharedIni);
    // The context must hold exactly the four module objects in use, not just three non-null ones.
    QVERIFY(given == (EditorContext{dtmVARDO, dtmMastCfg, dtmSharedINI, dtmAccess}));
    QVERIFY(window->isVisible());
    if (raises) {
        // Shown as an error; the menu stays usable.
        QCOMPARE(script.shown().size(), 1);
        QCOMPARE(script.shown().at(0).kind, MsgKind::Error);
        QVERIFY2(script.shown().at(0).text.contains(QStringLiteral("Table CFGJUDGE cannot be opened")),
                 qPrintable(script.shown().at(0).text));
        // After the error, the item stays enabled, so the command can be tried again.
        QVERIFY(window->Item(judges)->isEnabled());
        return;
    }
    QVERIFY(probe->reached);
    QVERIFY(wasModal);
    // The window was made without an owner, so nothing else keeps it alive once it closes.
    QVERIFY(opened.isNull()); // freed after it closed
    QVERIFY(script.shown().isEmpty());
}

// ---- closing -----------------------------------------------------------------------------------

void TestMainMenu::helpCommand_data()
{
    QTest::addColumn<bool>("withFolder");
    // A null help path is expected to give an Information box with the no-folder text.
    QTest::newRow("no help folder: says so") << false;
    // The temporary folder exists but holds no help file, so an Error box naming the full path is
    // expected.
    QTest::newRow("help folder without the help file") << true;
}

void TestMainMenu::helpCommand()
{
    QFETCH(bool, withFolder);
    auto window = startedWindow();
    TKvConfigInfo* config = dtmVARDO->KvConfigInfo;
    // The configuration is shared by the whole program, so both values are saved here and put back
    // after the trigger.
    const QString before = config->HelpFilePath();
    const bool overriding = config->OverrideSettings();
    // The temporary folder is removed when it goes out of scope, and it never holds the help file.
    QTemporaryDir folder;
    config->setOverrideSettings(true);
    config->setHelpFilePath(withFolder ? folder.path() : QString());

    MessageScript script;
    // One OK answer is queued for the single box every row expects.
    script.answer(MsgButton::Ok);
    QAction* help = window->findChild<QAction*>(QStringLiteral("Help1"));
    QVERIFY(help);
    QCOMPARE(help->shortcut(), QKeySequence(Qt::Key_F1));
    help->trigger();
    // Restored before any check, because a failing QCOMPARE returns from the function and would
    // otherwise leave the changed path in place for later tests.
    config->setHelpFilePath(before);
    config->setOverrideSettings(overriding);

    QCOMPARE(script.shown().size(), 1);
    if (withFolder) {
        QCOMPARE(script.shown().at(0).kind, MsgKind::Error);
        QCOMPARE(
            script.shownTexts().at(0),
            QStringLiteral("Help file '%1/WardLINE_Jail_Configuration.chm' not found.").arg(folder.path()));
    } else {
        QCOMPARE(script.shown().at(0).kind, MsgKind::Information);
        QCOMPARE(script.shownTexts().at(0), TfrmJBCFGMainMenu::NoHelpFolderMessage());
    }
}

void TestMainMenu::closeQuestion_data()
{
    QTest::addColumn<bool>("byExitItem");
    QTest::addColumn<bool>("yes");
    QTest::newRow("File/Exit, Yes") << true << true;
    QTest::newRow("File/Exit, No") << true << false;
    QTest::newRow("close box, Yes") << false << true;
    QTest::newRow("close box, No") << false << false;
}

void TestMainMenu::closeQuestion()
{
    QFETCH(bool, byExitItem);
    QFETCH(bool, yes);
    MessageScript script;
    auto window = startedWindow();
    QVERIFY(window->isVisible());
    // The answer is queued only after the start, so that it goes to the close question.
    script.answer(yes ? MsgButton::Yes : MsgButton::No);
    if (byExitItem)
        window->Item(QStringLiteral("mmiExit"))->trigger();
    else
        window->close();
    QCOMPARE(script.shownTexts(), QStringList{QStringLiteral("Do you want to close VarDO?")});
    QCOMPARE(script.shown().at(0).kind, MsgKind::Confirmation);
    // The answer No keeps the window open.
    QCOMPARE(window->isVisible(), !yes);
}

// ---- logo -------------------------------------------------------------------------------------

void TestMainMenu::logoAndScreenshot()
{
    MessageScript script;
    auto window = startedWindow();
    QVERIFY(!window->Terminated());
    QVERIFY(window->imgLogo->hasPicture());
    // The logo fills the window as its central widget.
    QCOMPARE(window->centralWidget(), window->imgLogo);

    // Where the documentation's picture of the window is made:
    // JAILCFG_SCREENSHOT=<file.png> names the file.
    const QString file = qEnvironmentVariable("JAILCFG_SCREENSHOT");
    // Without the variable, the test ends here after the logo checks.
    if (file.isEmpty()) return;
    // The window must be exposed so that grab captures painted content.
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    const QPixmap picture = window->grab();
    QVERIFY(!picture.isNull());
    // The file's extension chooses the picture format, since no format is given to save.
    QVERIFY(picture.save(file));
}

// QTEST_MAIN builds the application object and runs every slot. The .moc include is needed because
// a Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestMainMenu)
#include "tst_mainmenu.moc"
