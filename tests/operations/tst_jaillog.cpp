// Jail Log Options on the demo site: only watch log codes are offered and the stored ones
// are chosen; the sounds come from the site folder and the program's folder and only the
// file name is kept; OK with an alert and no sound is refused with nothing stored; OK
// stores every setting, Cancel none (read back through jailcfg-admin); a stored code or
// sound that is gone shows nothing; the play button plays the file or says why not; the
// log code list is whole again once the window has closed.
#include "RecordingWavePlayer.h"
#include "operations_site.h"

#include "app/dmVARDO.h"
#include "operations/fmCfgJailLog.h"
#include "platform/DataSet.h"
#include "platform/MessageService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

namespace {

// Collects every entry of the box in display order, so a test can compare the whole list or check
// membership; an empty box gives an empty list.
QStringList items(QComboBox* box)
{
    QStringList list;
    for (int i = 0; i < box->count(); ++i)
        list << box->itemText(i);
    return list;
}

// Reads the CFGLOG UNIQUEKEY of a log code. The window stores codes by this key, not by name, so
// the tests compare stored settings against it.
QString keyOf(TestSite& site, const char* code)
{
    return site
        .scalar(QStringLiteral("SELECT UNIQUEKEY FROM CFGLOG WHERE LOGCODE = ?"), {QString::fromLatin1(code)})
        .toString();
}

} // namespace

// init gives each test a fresh OperationsSite and cleanup drops it, so settings and sound files
// changed by one test do not reach the next.
class TestJailLog : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void showsStoredSettings();
    void noSettingsStored();
    void okStoresEverySetting();
    void cancelStoresNothing();
    void goneCodeAndSound();
    void testPlay_data();
    void testPlay();
    void logCodesWholeAfterClose();
    void screenshot();

private:
    // Rebuilt by init before every test and reset by cleanup after it.
    std::unique_ptr<OperationsSite> m_site;
    // The site's configuration folder: init writes the second sound here, and tests delete sounds
    // from here.
    QString siteFolder() const { return m_site->configFolder(); }
};

void TestJailLog::init()
{
    // The site is created first because the wave file below is written into its folder.
    m_site = std::make_unique<OperationsSite>();
    // The demo site brings WatchAlert.wav; a second sound beside it.
    QVERIFY(RecordingWavePlayer::writeWave(QDir(siteFolder()).filePath("Klaxon.WAV")));
}

void TestJailLog::cleanup()
{
    // Resetting here ensures no site outlives its test.
    m_site.reset();
}

void TestJailLog::showsStoredSettings()
{
    TfrmCfgJailLog w(m_site->modules());
    w.show();
    // The demo site's log code table holds more than these five (logCodesWholeAfterClose counts
    // eight), so an exact match shows that every other code is filtered out.
    const QStringList watchCodes = {"SUICIDE WATCH CHECK", "MEDICAL WATCH CHECK", "WATCH ENDED AT RELEASE",
                                    "WATCH SUSPENDED", "WATCH RESUMED"};
    for (QComboBox* box : {w.dcbWatchLogReleaseCode, w.dcbWatchLogSuspendCode, w.dcbWatchLogUnsuspendCode}) {
        QStringList offered = items(box);
        // Both lists are sorted so only membership counts, not the order the window uses.
        offered.sort();
        QStringList expected = watchCodes;
        expected.sort();
        QCOMPARE(offered, expected); // no activity code ("A")
    }
    // Each box preselects the code stored for it.
    QCOMPARE(w.dcbWatchLogReleaseCode->currentText(), QStringLiteral("WATCH ENDED AT RELEASE"));
    QCOMPARE(w.dcbWatchLogSuspendCode->currentText(), QStringLiteral("WATCH SUSPENDED"));
    QCOMPARE(w.dcbWatchLogUnsuspendCode->currentText(), QStringLiteral("WATCH RESUMED"));
    QVERIFY(w.ckAudibleExpire->isChecked());
    QVERIFY(!w.ckAudibleBeforeExpire->isChecked());
    QCOMPARE(w.edMinutes->value(), 5);
    QVERIFY(items(w.cbWavFiles).contains("WatchAlert.wav"));
    QVERIFY(items(w.cbWavFiles).contains("Klaxon.WAV"));
    QCOMPARE(w.cbWavFiles->currentText(), QStringLiteral("WatchAlert.wav"));
    // Checks that the preselected demo sound is itself a valid wave, so the rest of the test rests
    // on the window and not on the file.
    QCOMPARE(waveFileProblem(QDir(siteFolder()).filePath("WatchAlert.wav")), QString());
    // With nothing edited yet, OK starts disabled; noSettingsStored shows an edit enabling it.
    QVERIFY(!w.btnOK->isEnabled());
    // The minutes box accepts 1 to 30, and the values the tests type (3, 12, 20) fall inside that
    // range.
    QCOMPARE(w.edMinutes->minimum(), 1);
    QCOMPARE(w.edMinutes->maximum(), 30);
}

void TestJailLog::noSettingsStored()
{
    // With the settings cleared, the window falls back to defaults: both alerts on, 1 minute, and
    // no sound or code chosen.
    m_site->clearSettings();
    TfrmCfgJailLog w(m_site->modules());
    w.show();
    QVERIFY(w.ckAudibleExpire->isChecked());
    QVERIFY(w.ckAudibleBeforeExpire->isChecked());
    QCOMPARE(w.edMinutes->value(), 1);
    QCOMPARE(w.cbWavFiles->currentIndex(), -1);
    QCOMPARE(w.dcbWatchLogReleaseCode->currentIndex(), -1);
    QVERIFY(!w.btnOK->isEnabled());
    // Changing the minutes from 1 to 3 is the edit that enables OK.
    w.edMinutes->setValue(3);
    QVERIFY(w.btnOK->isEnabled());
    // One OK answer is scripted for the single information box expected.
    MessageScript script;
    script.answer(MsgButton::Ok);
    w.btnOK->click();
    QCOMPARE(script.shownTexts(), QStringList{TfrmCfgJailLog::SoundRequiredText});
    QCOMPARE(script.shown().at(0).kind, MsgKind::Information);
    // The refused dialog stays open, and a zero count in both sections shows nothing was partly
    // written before the sound check.
    QVERIFY(w.isVisible());
    QCOMPARE(m_site->settingCount("JailLog", "WatchBeforeExpireMinutes"), 0);
    QCOMPARE(m_site->settingCount("JailBook", "WatchSuspendLogCodeKey"), 0);
}

void TestJailLog::okStoresEverySetting()
{
    TfrmCfgJailLog w(m_site->modules());
    w.show();
    // The release code is chosen by its name and read back below as the key of code SW. The
    // suspend and resume codes keep their stored values.
    w.dcbWatchLogReleaseCode->setCurrentText("SUICIDE WATCH CHECK");
    w.ckAudibleExpire->setChecked(false);
    w.ckAudibleBeforeExpire->setChecked(false);
    // Choosing no sound is allowed here because both alerts are turned off.
    w.cbWavFiles->setCurrentIndex(-1);
    w.edMinutes->setValue(12);
    // No answer is scripted, so any message box fails the test.
    MessageScript script; // any box fails the test
    w.btnOK->click();
    QVERIFY(!w.isVisible());
    QCOMPARE(w.result(), int(QDialog::Accepted));
    // Each code is stored as its CFGLOG key, looked up through keyOf from its short code.
    QCOMPARE(m_site->setting("JailBook", "WatchReleaseCompleteLogCodeKey"), keyOf(*m_site, "SW"));
    QCOMPARE(m_site->setting("JailBook", "WatchSuspendLogCodeKey"), keyOf(*m_site, "WSUS"));
    QCOMPARE(m_site->setting("JailBook", "WatchUnsuspendLogCodeKey"), keyOf(*m_site, "WRES"));
    // Check boxes are stored as the text TRUE or FALSE.
    QCOMPARE(m_site->setting("JailLog", "UseWatchExpiredSound"), QStringLiteral("FALSE"));
    QCOMPARE(m_site->setting("JailLog", "UseWatchBeforeExpireSound"), QStringLiteral("FALSE"));
    // Both alerts off: an empty sound is stored without a word.
    QCOMPARE(m_site->setting("JailLog", "WatchExpireWarningSound"), QStringLiteral(""));
    // The spin box value is stored as decimal text.
    QCOMPARE(m_site->setting("JailLog", "WatchBeforeExpireMinutes"), QStringLiteral("12"));
    QVERIFY(script.shown().isEmpty());

    // A sound chosen is stored by its bare name.
    TfrmCfgJailLog again(m_site->modules());
    // The second window starts from what the first one stored, with both alerts off. Turning one
    // alert on makes a sound required, and choosing Klaxon.WAV satisfies that.
    again.show();
    again.ckAudibleBeforeExpire->setChecked(true);
    again.cbWavFiles->setCurrentText("Klaxon.WAV");
    again.btnOK->click();
    // Only the file name is kept, without the site folder path shown to the player.
    QCOMPARE(m_site->setting("JailLog", "WatchExpireWarningSound"), QStringLiteral("Klaxon.WAV"));
    QCOMPARE(m_site->setting("JailLog", "UseWatchBeforeExpireSound"), QStringLiteral("TRUE"));
}

void TestJailLog::cancelStoresNothing()
{
    // The baseline listings come through jailcfg-admin before the window opens and are compared
    // verbatim after Cancel.
    const QString jailLog = m_site->adminSettingsList("JailLog");
    const QString jailBook = m_site->adminSettingsList("JailBook");
    // The demo sound setting is already present, so an unchanged listing proves nothing was
    // rewritten. It is not empty both times.
    QVERIFY2(jailLog.contains("WatchExpireWarningSound") && jailLog.contains("WatchAlert.wav"),
             qPrintable(jailLog));
    TfrmCfgJailLog w(m_site->modules());
    w.show();
    w.dcbWatchLogSuspendCode->setCurrentText("MEDICAL WATCH CHECK");
    w.ckAudibleBeforeExpire->setChecked(true);
    w.edMinutes->setValue(20);
    w.cbWavFiles->setCurrentText("Klaxon.WAV");
    // OK is enabled, so leaving through Cancel is a real choice not to save.
    QVERIFY(w.btnOK->isEnabled());
    w.btnCancel->click();
    QCOMPARE(w.result(), int(QDialog::Rejected));
    QCOMPARE(m_site->adminSettingsList("JailLog"), jailLog);
    QCOMPARE(m_site->adminSettingsList("JailBook"), jailBook);
}

void TestJailLog::goneCodeAndSound()
{
    // The suspend code's row and the demo sound file are removed, so both stored references now
    // point at nothing.
    m_site->exec("DELETE FROM CFGLOG WHERE LOGCODE = 'WSUS'");
    QVERIFY(QFile::remove(QDir(siteFolder()).filePath("WatchAlert.wav")));
    TfrmCfgJailLog w(m_site->modules());
    w.show();
    // A reference that points at nothing shows as no selection (-1), not as some other entry.
    QCOMPARE(w.dcbWatchLogSuspendCode->currentIndex(), -1);
    QCOMPARE(w.cbWavFiles->currentIndex(), -1);
    QVERIFY(!w.btnOK->isEnabled());
    // Saving after another change stores the gone code as empty.
    w.ckAudibleExpire->setChecked(false);
    w.btnOK->click();
    QVERIFY(!w.isVisible());
    // The gone code is written as an empty string, while the untouched resume code keeps its key.
    QCOMPARE(m_site->setting("JailBook", "WatchSuspendLogCodeKey"), QStringLiteral(""));
    QCOMPARE(m_site->setting("JailBook", "WatchUnsuspendLogCodeKey"), keyOf(*m_site, "WRES"));
}

void TestJailLog::testPlay_data()
{
    QTest::addColumn<QString>("choose");   // the sound chosen; empty: none
    QTest::addColumn<bool>("removeFirst"); // the file is gone before Play
    QTest::addColumn<QString>("played");   // the file handed to the player
    QTest::addColumn<QString>("message");  // part of the error shown
    // A chosen file that exists is handed to the player with its site folder path, and no message
    // is shown.
    QTest::newRow("plays from the site folder") << "Klaxon.WAV" << false << "Klaxon.WAV"
                                                << "";
    QTest::newRow("nothing chosen") << "" << false << ""
                                    << "";
    // The file is deleted after it was chosen, so nothing reaches the player and the error names
    // the file.
    QTest::newRow("file gone since") << "Klaxon.WAV" << true << ""
                                     << "Klaxon.WAV was not found";
}

void TestJailLog::testPlay()
{
    QFETCH(QString, choose);
    QFETCH(bool, removeFirst);
    QFETCH(QString, played);
    QFETCH(QString, message);
    // The recorder is created before the window, so it catches every file that Play hands over.
    RecordingWavePlayer player;
    TfrmCfgJailLog w(m_site->modules());
    w.show();
    if (choose.isEmpty())
        w.cbWavFiles->setCurrentIndex(-1);
    else
        w.cbWavFiles->setCurrentText(choose);
    // The file is removed only after the choice, so the box still shows the name. Play must
    // therefore check the file when it is clicked.
    if (removeFirst) QVERIFY(QFile::remove(QDir(siteFolder()).filePath(choose)));
    MessageScript script;
    // An answer is scripted only when an error is expected; otherwise any box fails the test.
    if (!message.isEmpty()) script.answer(MsgButton::Ok);
    w.pbTestPlay->click();
    // The player gets the full path, for example siteFolder/Klaxon.WAV, although the box shows the
    // bare name.
    QCOMPARE(player.played,
             played.isEmpty() ? QStringList() : QStringList{QDir(siteFolder()).filePath(played)});
    if (message.isEmpty()) {
        QVERIFY(script.shown().isEmpty());
    } else {
        QCOMPARE(script.shown().size(), 1);
        QCOMPARE(script.shown().at(0).kind, MsgKind::Error);
        QVERIFY2(script.shown().at(0).text.contains(message), qPrintable(script.shown().at(0).text));
    }
}

void TestJailLog::logCodesWholeAfterClose()
{
    // This shared data module table is filtered by the window while the window is open.
    DataSet* codes = dtmVARDO->tblCFGLOGCODE;
    {
        TfrmCfgJailLog w(m_site->modules());
        w.show();
        QVERIFY(codes->active());
        // While the window is open, the table holds only the five watch codes.
        QCOMPARE(codes->recordCount(), 5);
        w.btnCancel->click();
        // Closing through Cancel also closes the table.
        QVERIFY(!codes->active());
    }
    // Reopened outside any window, all eight codes are back, so the filter did not stay on the
    // shared table.
    codes->open();
    QCOMPARE(codes->recordCount(), 8);
    // Closed again so it is left as the window found it.
    codes->close();
}

void TestJailLog::screenshot()
{
    TfrmCfgJailLog w(m_site->modules());
    w.show();
    // Widget sizes are only settled once the window is on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Every caption whole.
    for (QWidget* c : w.findChildren<QWidget*>()) {
        // Hidden widgets are skipped, since their geometry does not matter for the picture.
        if (!c->isVisible()) continue;
        // A button narrower than its size hint would cut its caption. The caption is printed on
        // failure.
        if (auto* b = qobject_cast<QAbstractButton*>(c))
            QVERIFY2(b->width() >= b->sizeHint().width(), qPrintable(b->text()));
    }
    // Each code box must be at least three quarters of forty 'M' widths, that is thirty, so long
    // code names fit.
    for (QComboBox* box : {w.dcbWatchLogReleaseCode, w.dcbWatchLogSuspendCode, w.dcbWatchLogUnsuspendCode})
        QVERIFY(box->width() >= box->fontMetrics().horizontalAdvance(QString(40, QLatin1Char('M'))) * 3 / 4);
    // A picture is saved only when the environment variable names a folder; otherwise only the
    // layout checks run.
    const QString folder = qEnvironmentVariable("JAILCFG_SCREENSHOT_DIR");
    if (!folder.isEmpty()) QVERIFY(w.grab().save(QDir(folder).filePath("jail-log-options.png")));
}

// QTEST_MAIN builds the application object that the widgets need and runs every private slot as a
// test.
QTEST_MAIN(TestJailLog)
#include "tst_jaillog.moc"
