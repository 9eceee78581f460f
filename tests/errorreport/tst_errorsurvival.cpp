// Reports that outlive the program: a child process dying of a fatal signal leaves its
// report in the user's private folder, and a frozen user-interface thread is noticed.
#include "errorreport/ErrorReportSender.h"
#include "errorreport/FatalSignalReport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

class TestErrorSurvival : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void crashingChildLeavesReport();
    void freezeIsReportedOnce();
    void endingDoesNotWaitOutTheWatch();

private:
    QTemporaryDir m_data;
};

void TestErrorSurvival::initTestCase()
{
    QVERIFY(m_data.isValid());
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_data.path()));
}

void TestErrorSurvival::crashingChildLeavesReport()
{
    QVERIFY(FatalSignalReport::PendingReports().isEmpty());
    QProcess child;
    child.setProgram(QStringLiteral(JAILCFG_HELPER_DIR "/helper_crash"));
    child.start();
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    const QStringList pending = FatalSignalReport::PendingReports();
    QCOMPARE(pending.size(), 1);
    QCOMPARE(FatalSignalReport::ReportClass(pending.first()), QStringLiteral("Fatal signal"));
    QFile f(pending.first());
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    QVERIFY2(text.startsWith("Signal: SIGSEGV"), text.left(200).constData());
    QVERIFY(text.contains("[Call Stack]\n"));
    QVERIFY(text.contains("KVUserName=CRASHER\n"));
    QVERIFY(text.contains("Type: Fatal signal\n"));
    QCOMPARE(f.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    QVERIFY(f.remove());
}

void TestErrorSurvival::freezeIsReportedOnce()
{
    QStringList reports;
    QString fileText;
    TFreezeWatchdog watchdog(200, [&](const QString& file) {
        reports << file;
        QFile f(file);
        if (f.open(QIODevice::ReadOnly)) fileText = QString::fromUtf8(f.readAll());
    });
    QCoreApplication::processEvents();
    // The thread does not process events for far longer than the time-out.
    QThread::msleep(1500);
    QTRY_COMPARE(reports.size(), 1);
    QVERIFY(fileText.contains(QStringLiteral("Type: Freeze\n")));
    QVERIFY(FatalSignalReport::PendingReports().contains(reports.first()));
    // Running again: no second report for the same freeze.
    QTest::qWait(500);
    QCOMPARE(reports.size(), 1);
    QFile::remove(reports.first());
}

// The watching thread looks once every twentieth of the time-out (three seconds for the
// program's minute); a program that ends must not wait for its next look.
void TestErrorSurvival::endingDoesNotWaitOutTheWatch()
{
    QElapsedTimer clock;
    {
        TFreezeWatchdog watchdog(10 * 60 * 1000, [](const QString&) {});
        QTest::qWait(50);
        clock.start();
    }
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
}

QTEST_GUILESS_MAIN(TestErrorSurvival)
#include "tst_errorsurvival.moc"
