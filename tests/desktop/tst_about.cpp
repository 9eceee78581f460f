// The about box (names from the version values or the application information, the site
// file in use, the access type, the parent program of a library, the loaded modules and
// their sorting), the versions read from files, and the help dispatcher (missing files,
// local copies of compiled help on network file systems and their reuse, numbered copy
// names, the old help format, a viewer that cannot start, clean-up).
#include "desktop/KvApplicationInfo.h"
#include "desktop/KvHtmlHelp.h"
#include "desktop/Vardo.h"
#include "desktop/fmAbout.h"
#include "desktop/fmSplash.h"
#include "foundation/KorvelCfg.h"
#include "platform/MessageService.h"
#include "platform/Version.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Records what the dispatcher asks to show; each open gives a new viewer id, or 0 when
// told to fail.
struct ViewerLog
{
    // Example: "<dir>/help/Local.chm|1|0" for a contents request on a local file.
    QStringList opened; // "file|command|data"
    // Viewer ids passed to Close, in call order.
    QList<int> closed;
    bool fail = false;
    // The first successful Open returns 100 and the second returns 101; the tests below rely on
    // exactly these ids.
    int nextId = 100;
};

// The log is held through a shared_ptr because the dispatcher takes ownership of the viewer, and
// the test reads the log while the dispatcher still exists and after it is gone.
class RecordingViewer : public TKvHelpViewer
{
public:
    explicit RecordingViewer(std::shared_ptr<ViewerLog> log) : m_log(std::move(log)) {}
    int Open(QWidget*, const QString& file, int command, int data) override
    {
        m_log->opened << QStringLiteral("%1|%2|%3").arg(file).arg(command).arg(data);
        // A failing open returns 0 and does not use up an id.
        return m_log->fail ? 0 : m_log->nextId++;
    }
    void Close(int viewer) override { m_log->closed << viewer; }

private:
    std::shared_ptr<ViewerLog> m_log;
};

// Creates any missing parent folders. The default content is 10000 'h' bytes. A failed QVERIFY
// returns from this helper only, but the failure is still recorded for the running test.
void writeFile(const QString& path, const QByteArray& bytes = QByteArray(10000, 'h'))
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Returns the texts of one column over the top-level rows, in display order.
QStringList columnTexts(const QTreeWidget* list, int column)
{
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts << list->topLevelItem(i)->text(column);
    return texts;
}

} // namespace

class TestAbout : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void aboutPageOfTheProgram();
    void applicationInfoNamesWin();
    void aboutPageOfALibrary();
    void fileVersionsListAndSorting();
    void fileVersionOf_data();
    void fileVersionOf();

    void helpFileMissing();
    void localHelpOpensInPlace();
    void networkHelpCopiedOnceAndReused();
    void sameNameFromAnotherShareGetsNumberedCopy();
    void goneCopyIsMadeAgain();
    void oldHelpFormatHandedOnUntouched();
    void contextRequestShowsTopic();
    void viewerThatCannotStart();
    void dispatcherRemovesItsCopies();

    void screenshot();

private:
    std::unique_ptr<TKvHtmlHelp> newHelp(bool network);

    QTemporaryDir m_dir;
    std::shared_ptr<ViewerLog> m_log;
};

// m_dir lives as long as the test object, so files written in one test function are still there in
// the next.
void TestAbout::init()
{
    QVERIFY(m_dir.isValid());
    SiteSearchEnvironment env;
    // Points the Korvel ini search at a file in the temporary folder whose connection string names
    // a SQLite database.
    env.korvelIniVariable = m_dir.filePath(QStringLiteral("Korvel.Cfg/Korvel.ini"));
    writeFile(*env.korvelIniVariable, "[DataProvider]\nConnStr=Provider=SQLite;Data Source=site.db\n");
    KorvelCfg::setDefaultSearchEnvironment(env);
    // Assigning a default-built value clears the names that applicationInfoNamesWin sets through
    // the shared application information.
    KvApplicationInfo() = TKvApplicationInfo();
    m_log = std::make_shared<ViewerLog>();
}

// Restores every global changed by init or by the tests, so the next test starts with no ini
// override, no names and no help file.
void TestAbout::cleanup()
{
    KorvelCfg::setDefaultSearchEnvironment(std::nullopt);
    KvApplicationInfo() = TKvApplicationInfo();
    TKvApplication::Instance().SetHelpFile(QString());
}

// With no names set, every label comes from the compiled-in JAILCFG_ values. The version label is
// the executable's file name, a space, then the version.
void TestAbout::aboutPageOfTheProgram()
{
    TfrmAbout about;
    about.FormShow();
    QCOMPARE(about.windowTitle(), QStringLiteral("About " JAILCFG_FILE_DESCRIPTION));
    QCOMPARE(about.lblPROGRAM_GROUP->text(), QStringLiteral(JAILCFG_PRODUCT_NAME));
    QCOMPARE(about.lblMODULE_NAME->text(), QStringLiteral(JAILCFG_FILE_DESCRIPTION));
    QCOMPARE(about.lblVERSION_NO->text(), QFileInfo(QCoreApplication::applicationFilePath()).fileName() +
                                              QStringLiteral(" " JAILCFG_VERSION));
    // This is the ini path that init placed in the search environment.
    QCOMPARE(about.lblKorvelIni->text(), m_dir.filePath(QStringLiteral("Korvel.Cfg/Korvel.ini")));
    QCOMPARE(about.lblDBAccessTypes->text(), QStringLiteral(JAILCFG_DATA_ACCESS_METHOD));
    // The parent-program panel stays hidden when the about box describes the running program
    // itself.
    QVERIFY(about.pnlParentAppInfo->isHidden());
    // The warning is shown as one paragraph that wraps to the window.
    QVERIFY(!about.MemoWARN->toPlainText().contains(QLatin1Char('\n')));
    QVERIFY(about.MemoWARN->toPlainText().startsWith(QLatin1String("Warning:")));
    QCOMPARE(about.mmCopyright->toPlainText(), about.mmCopyright->toPlainText().trimmed());
}

// Names set in the application information replace the compiled-in values in the title and in both
// labels.
void TestAbout::applicationInfoNamesWin()
{
    KvApplicationInfo().SetLongName(QStringLiteral("Jail Setup"));
    KvApplicationInfo().SetLongGroupName(QStringLiteral("Jail Suite"));
    TfrmAbout about;
    about.FormShow();
    QCOMPARE(about.windowTitle(), QStringLiteral("About Jail Setup"));
    QCOMPARE(about.lblPROGRAM_GROUP->text(), QStringLiteral("Jail Suite"));
    QCOMPARE(about.lblMODULE_NAME->text(), QStringLiteral("Jail Setup"));
}

void TestAbout::aboutPageOfALibrary()
{
    // A file other than the program carries no version values: the names say so, the
    // access type falls back to "SQL Server" and the program that loaded it is named.
    const QString library = m_dir.filePath(QStringLiteral("libreports.so.2.1.0"));
    writeFile(library);
    TfrmAbout about;
    about.SetFilename(library);
    about.FormShow();
    QCOMPARE(about.lblMODULE_NAME->text(), TKvVersionInfo::ValueNotAvailable());
    QCOMPARE(about.lblDBAccessTypes->text(), QStringLiteral("SQL Server"));
    QVERIFY(!about.pnlParentAppInfo->isHidden());
    // The parent named here is the test executable with the compiled-in version.
    QCOMPARE(about.lblParentAppInfo->text(), QFileInfo(QCoreApplication::applicationFilePath()).fileName() +
                                                 QStringLiteral(" " JAILCFG_VERSION));
}

void TestAbout::fileVersionsListAndSorting()
{
    TfrmAbout about;
    about.show();
    // The button switches the page control to the file-versions tab.
    QTest::mouseClick(about.btnFileVersions, Qt::LeftButton);
    QCOMPARE(about.pcAbout->currentWidget(), about.tsFileVersions);
    const QStringList paths = columnTexts(about.lvFileVersions, 2);
    // Column 2 holds full paths with links resolved, so the executable is looked up by its
    // canonical path.
    QVERIFY(paths.contains(QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath()));
    // The test itself loads the Qt 6 Core library, so it must be listed, and its version column
    // must read as three dot-separated numbers.
    const int core = paths.indexOf(QRegularExpression(QStringLiteral(".*/libQt6Core\\.so.*")));
    // On failure, prints every listed path.
    QVERIFY2(core >= 0, qPrintable(paths.join(QLatin1Char('\n'))));
    QVERIFY(QRegularExpression(QStringLiteral("^6\\.\\d+\\.\\d+$"))
                .match(about.lvFileVersions->topLevelItem(core)->text(1))
                .hasMatch());

    // Sorted by name, ascending, ignoring letter case.
    QStringList names = columnTexts(about.lvFileVersions, 0);
    QStringList sorted = names;
    std::sort(sorted.begin(), sorted.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    QCOMPARE(names, sorted);

    // Two clicks on Version: descending by version.
    QHeaderView* header = about.lvFileVersions->header();
    // The first click on the Version header sorts that column ascending because it is a new
    // column; the second click reverses it.
    for (int click = 0; click < 2; ++click)
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
    QCOMPARE(about.SortColumn(), 1);
    QVERIFY(about.SortDescending());
    const QStringList versions = columnTexts(about.lvFileVersions, 1);
    // Versions are compared as text, so "6.5.3" before "1.2.13" counts as descending because '6'
    // sorts after '1'.
    for (int i = 1; i < versions.size(); ++i)
        QVERIFY2(versions.at(i - 1).compare(versions.at(i), Qt::CaseInsensitive) >= 0,
                 qPrintable(versions.at(i - 1) + QStringLiteral(" before ") + versions.at(i)));
    // Another column starts ascending again.
    about.lvFileVersionsColumnClick(2);
    QVERIFY(!about.SortDescending());

    // Esc on this page goes back to the about page; the window stays open.
    QTest::keyClick(about.lvFileVersions, Qt::Key_Escape);
    QCOMPARE(about.pcAbout->currentWidget(), about.tsAbout);
    QVERIFY(about.isVisible());
}

void TestAbout::fileVersionOf_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("linkTo"); // the file is a link to this name when set
    QTest::addColumn<QString>("version");
    // The version is the part of the name after ".so.", e.g. "libz.so.1.2.13" gives "1.2.13".
    QTest::newRow("full version in the name") << "libz.so.1.2.13"
                                              << ""
                                              << "1.2.13";
    QTest::newRow("major only") << "libodbc.so.2"
                                << ""
                                << "2";
    // The file is a link named with the major version only; the expected version comes from the
    // name of the file it points to.
    QTest::newRow("link name resolves to the real file") << "libbar.so.1"
                                                         << "libbar.so.1.4.0"
                                                         << "1.4.0";
    QTest::newRow("no version in the name") << "libplain.so"
                                            << ""
                                            << "";
    // ".so." appears inside the name, yet a name ending in ".txt" gives no version.
    QTest::newRow("not a library") << "notes.so.txt"
                                   << ""
                                   << "";
}

void TestAbout::fileVersionOf()
{
    QFETCH(QString, file);
    QFETCH(QString, linkTo);
    QFETCH(QString, version);
    // Each data row gets its own folder, removed when the function returns.
    QTemporaryDir dir;
    const QString path = dir.filePath(file);
    if (linkTo.isEmpty()) {
        writeFile(path);
    } else {
        writeFile(dir.filePath(linkTo));
        // QFile::link makes a symbolic link on Unix: path is the link, and the content lives under
        // the linkTo name.
        QVERIFY(QFile::link(dir.filePath(linkTo), path));
    }
    QCOMPARE(TKvVersionInfo::FileVersionOf(path), version);
}

// Builds a dispatcher with a recording viewer. A path counts as network only when network is true
// and the path starts with m_dir's "shares" folder, so newHelp(true) still treats m_dir/help as a
// local disk.
std::unique_ptr<TKvHtmlHelp> TestAbout::newHelp(bool network)
{
    auto help = std::make_unique<TKvHtmlHelp>(std::make_unique<RecordingViewer>(m_log));
    const QString shares = m_dir.filePath(QStringLiteral("shares"));
    help->SetNetworkTest(
        [network, shares](const QString& path) { return network && path.startsWith(shares); });
    return help;
}

void TestAbout::helpFileMissing()
{
    auto help = newHelp(false);
    MessageScript script;
    // The error box is answered with Ok.
    script.answer(MsgButton::Ok);
    const QString missing = m_dir.filePath(QStringLiteral("help/none.chm"));
    help->OpenHTMLHelpFile(nullptr, missing, 0, TKvHtmlHelp::DisplayContents);
    // The message quotes the full path, and the viewer is never asked to open anything.
    QCOMPARE(script.shownTexts(), QStringList{QStringLiteral("Help file '%1' not found.").arg(missing)});
    QCOMPARE(script.shown().at(0).kind, MsgKind::Error);
    QVERIFY(m_log->opened.isEmpty());
}

void TestAbout::localHelpOpensInPlace()
{
    const QString file = m_dir.filePath(QStringLiteral("help/Local.chm"));
    writeFile(file);
    auto help = newHelp(true); // not below the shares: a local disk
    help->OpenHTMLHelpFile(nullptr, file, 0, TKvHtmlHelp::DisplayContents);
    // A contents request reaches the viewer as command 1 with data 0, on the original path and not
    // on a copy.
    QCOMPARE(m_log->opened, QStringList{file + QStringLiteral("|1|0")});
    // A local file is opened where it is, so the dispatcher keeps no copies.
    QVERIFY(help->slTempFiles().isEmpty());
}

void TestAbout::networkHelpCopiedOnceAndReused()
{
    const QString file = m_dir.filePath(QStringLiteral("shares/one/Jail.chm"));
    // The "end" suffix lets the content check below show that the whole file was copied.
    writeFile(file, QByteArray(9000, 'x') + "end");
    // The source is readable by its owner only; the copy must still be made and match it.
    QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
    auto help = newHelp(true);
    help->OpenHTMLHelpFile(nullptr, file, 0, TKvHtmlHelp::DisplayContents);
    help->OpenHTMLHelpFile(nullptr, file, 7, TKvHtmlHelp::DisplayTopic);

    const QString copy = help->TempFolder() + QStringLiteral("/Jail.chm");
    // Both opens go to the same copy in TempFolder. The topic request reaches the viewer as
    // command 0 with the topic number 7 as data.
    QCOMPARE(m_log->opened, (QStringList{copy + QStringLiteral("|1|0"), copy + QStringLiteral("|0|7")}));
    // Only one file in the folder: the second open reused the first copy.
    QCOMPARE(QDir(help->TempFolder()).entryList(QDir::Files), QStringList{QStringLiteral("Jail.chm")});
    QFile in(copy);
    QVERIFY(in.open(QIODevice::ReadOnly));
    QCOMPARE(in.readAll(), QByteArray(9000, 'x') + "end");
    // The copy keeps the source's modification time.
    QCOMPARE(QFileInfo(copy).lastModified(), QFileInfo(file).lastModified());
    // The list holds source paths, not copy paths, and each source only once.
    QCOMPARE(help->slTempFiles(), QStringList{file});
    // The first open got id 100 and the second 101; the record keeps the latest.
    QCOMPARE(help->TempHelpInfo(file).HelpWindowHandle, 101); // the viewer shown last
    // Nobody else on the machine reads the copies.
    QCOMPARE(QFileInfo(help->TempFolder()).permissions() & (QFile::ReadOther | QFile::ReadGroup),
             QFile::Permissions());
}

void TestAbout::sameNameFromAnotherShareGetsNumberedCopy()
{
    const QString first = m_dir.filePath(QStringLiteral("shares/one/Jail.chm"));
    const QString second = m_dir.filePath(QStringLiteral("shares/two/Jail.chm"));
    writeFile(first, "first");
    writeFile(second, "second");
    auto help = newHelp(true);
    help->OpenHTMLHelpFile(nullptr, first, 0, TKvHtmlHelp::DisplayContents);
    help->OpenHTMLHelpFile(nullptr, second, 0, TKvHtmlHelp::DisplayContents);
    // The first copy already holds "Jail.chm", so the second becomes "Jail0.CHM", with the number
    // added and the extension in capitals.
    QCOMPARE(help->TempHelpInfo(second).TempFileName, help->TempFolder() + QStringLiteral("/Jail0.CHM"));
    QFile in(help->TempHelpInfo(second).TempFileName);
    QVERIFY(in.open(QIODevice::ReadOnly));
    // The content shows the numbered copy came from the second share and not from the first.
    QCOMPARE(in.readAll(), QByteArray("second"));
}

void TestAbout::goneCopyIsMadeAgain()
{
    const QString file = m_dir.filePath(QStringLiteral("shares/one/Jail.chm"));
    writeFile(file);
    auto help = newHelp(true);
    help->OpenHTMLHelpFile(nullptr, file, 0, TKvHtmlHelp::DisplayContents);
    const QString copy = help->TempHelpInfo(file).TempFileName;
    // Deletes the copy behind the dispatcher's back.
    QVERIFY(QFile::remove(copy));
    help->OpenHTMLHelpFile(nullptr, file, 0, TKvHtmlHelp::DisplayContents);
    // The second open copies the file again under the same name, still lists the source once, and
    // opens the viewer again.
    QVERIFY(QFileInfo::exists(copy));
    QCOMPARE(help->slTempFiles(), QStringList{file});
    QCOMPARE(m_log->opened.size(), 2);
}

void TestAbout::oldHelpFormatHandedOnUntouched()
{
    // Not checked, not copied: the desktop decides what to do with it.
    const QString old = m_dir.filePath(QStringLiteral("shares/one/OLD.HLP"));
    TKvApplication::Instance().SetHelpFile(old);
    auto help = newHelp(true);
    // A true return means the request was handled. The old format reaches the viewer as command 3.
    QVERIFY(help->ApplicationOnHelp(TKvHtmlHelp::HelpContents, 0));
    QCOMPARE(m_log->opened, QStringList{old + QStringLiteral("|3|0")});
    QVERIFY(help->slTempFiles().isEmpty());
}

void TestAbout::contextRequestShowsTopic()
{
    const QString file = m_dir.filePath(QStringLiteral("help/Jail.chm"));
    writeFile(file);
    auto help = newHelp(false);
    // With no help file set the request is declined, and the viewer is not called: the log below
    // holds only the two later opens.
    QVERIFY(!help->ApplicationOnHelp(TKvHtmlHelp::HelpContents, 0)); // no help file set
    TKvApplication::Instance().SetHelpFile(file);
    // A context request reaches the viewer as command 0, with the context number 42 as data.
    QVERIFY(help->ApplicationOnHelp(TKvHtmlHelp::HelpContext, 42));
    QVERIFY(help->ApplicationOnHelp(TKvHtmlHelp::HelpContents, 0));
    QCOMPARE(m_log->opened, (QStringList{file + QStringLiteral("|0|42"), file + QStringLiteral("|1|0")}));
}

void TestAbout::viewerThatCannotStart()
{
    const QString file = m_dir.filePath(QStringLiteral("help/Jail.chm"));
    writeFile(file);
    // Open now returns 0, the value the dispatcher must treat as a viewer that did not start.
    m_log->fail = true;
    auto help = newHelp(false);
    MessageScript script;
    script.answer(MsgButton::Ok);
    help->OpenHTMLHelpFile(nullptr, file, 0, TKvHtmlHelp::DisplayContents);
    QCOMPARE(script.shown().size(), 1);
    QCOMPARE(script.shown().at(0).kind, MsgKind::Error);
    // The single error box names the file that could not be shown.
    QVERIFY(script.shownTexts().at(0).contains(file));
}

void TestAbout::dispatcherRemovesItsCopies()
{
    const QString file = m_dir.filePath(QStringLiteral("shares/one/Jail.chm"));
    writeFile(file);
    auto help = newHelp(true);
    help->OpenHTMLHelpFile(nullptr, file, 0, TKvHtmlHelp::DisplayContents);
    const QString folder = help->TempFolder();
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("/Jail.chm")));
    // Destroying the dispatcher closes the one viewer it opened, id 100, and deletes its whole
    // temporary folder.
    help.reset();
    QCOMPARE(m_log->closed, QList<int>{100});
    QVERIFY(!QFileInfo::exists(folder));
    QVERIFY(QFileInfo::exists(file)); // the share's own file stays
}

void TestAbout::screenshot()
{
    const QString dir = qEnvironmentVariable("JAILCFG_SCREENSHOT_DIR");
    // Runs only when the screenshot folder is given in the environment.
    if (dir.isEmpty()) QSKIP("JAILCFG_SCREENSHOT_DIR not set");
    TfrmAbout about;
    about.show();
    QVERIFY(about.grab().save(dir + QStringLiteral("/about.png")));
    // Calls the button's handler directly to switch pages before the second grab.
    about.btnFileVersionsClick();
    QVERIFY(about.grab().save(dir + QStringLiteral("/about-file-versions.png")));
}

QTEST_MAIN(TestAbout)
#include "tst_about.moc"
