// The desktop's error-reporting service: lock and edit-mask errors keep their plain
// message, anything else opens the error dialog (top-most, send and screenshot ticked,
// details, the Terminate button from the second error), the report goes where the site's
// "ErrorReporting.ini" says (a server of the test's own), the same error is not sent
// twice, the dialog closes by itself, a freeze and a report left by a crashed run reach
// the user.
#include "LocalServers.h"
#include "ModalHelper.h"
#include "TestSite.h"
#include "desktop/Vardo.h"
#include "errordialog/ErrorReporter.h"
#include "errordialog/fmErrorReport.h"
#include "errorreport/ErrorReportSender.h"
#include "errorreport/FatalSignalReport.h"
#include "foundation/KvMSAccess.h"
#include "platform/EditMask.h"
#include "platform/MessageService.h"
#include "session/dmAccess.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

namespace {

// The installation file written in initTestCase carries this password. The archive checks below
// use it and expect an empty password to read nothing.
const QString kArchivePassword = QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FF}");

// The zip archive inside an upload's multipart body.
QByteArray uploadedArchive(const QByteArray& request)
{
    // "PK\x03\x04" is the zip local-file signature. The archive runs from it up to the next
    // multipart boundary line, and is empty if the body has no zip. If no boundary follows, end is
    // -1, and mid's negative length returns the rest of the request.
    const qsizetype start = request.indexOf("PK\x03\x04");
    if (start < 0) return {};
    const qsizetype end = request.indexOf("\r\n--", start);
    return request.mid(start, end - start);
}

} // namespace

class TestErrorDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void ignoredErrorsKeepPlainMessage_data();
    void ignoredErrorsKeepPlainMessage();
    void dialogAndReportSent();
    void noDestinationSaysSo();
    void closesByItself();
    void freezeReachesTheUser();
    void reportOfCrashedRunOffered();

private:
    void writeSettings(const QByteArray& lines);
    std::unique_ptr<TestSite> m_site;
    // This temporary directory serves as XDG_DATA_HOME and holds the installation file, so nothing
    // is written outside it.
    QTemporaryDir m_data;
    QString m_installation;
    // The replaced terminate action sets this flag, so pressing Terminate ends no process.
    bool m_terminated = false;
};

void TestErrorDialog::initTestCase()
{
    // The environment is set before the site is built and the reporter is installed, so both see
    // these paths from the start.
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_data.path()));
    m_installation = m_data.filePath(QStringLiteral("ErrorReportingInstallation.ini"));
    QFile f(m_installation);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[Installation]\nArchivePassword=" + kArchivePassword.toUtf8() + "\n");
    f.close();
    qputenv("JAILCFG_ERROR_REPORT_INSTALLATION", QFile::encodeName(m_installation));
    m_site = std::make_unique<TestSite>();
    // The terminate action is replaced before Install, so no error can reach the real action.
    ErrorReporter::SetTerminateAction([this] { m_terminated = true; });
    ErrorReporter::Install();
}

void TestErrorDialog::init()
{
    // Each test starts with a reset reporter, a 30-second auto-close and no "ErrorReporting.ini".
    // Tests that do not call writeSettings therefore have no destination.
    ErrorReporter::ResetForTests();
    TfrmErrorReport::SetAutoCloseMs(30000);
    m_terminated = false;
    QFile::remove(m_site->configFolder() + QStringLiteral("/ErrorReporting.ini"));
}

void TestErrorDialog::cleanup()
{
    // A dialog or box left open by a test would block the ones after it.
    QVERIFY(QApplication::activeModalWidget() == nullptr);
}

void TestErrorDialog::writeSettings(const QByteArray& lines)
{
    QFile f(m_site->configFolder() + QStringLiteral("/ErrorReporting.ini"));
    // Truncate replaces any earlier settings, so only these lines follow the section header.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("[ErrorReporting]\n" + lines + "\n");
}

void TestErrorDialog::ignoredErrorsKeepPlainMessage_data()
{
    QTest::addColumn<bool>("handled"); // reported by an operation, else unhandled
    QTest::addColumn<std::exception_ptr>("error");
    QTest::addColumn<QString>("text");
    const QString lockText = QStringLiteral("Record is locked by SMITH on STATION2.");
    const auto lock = std::make_exception_ptr(EKvDBLockError(lockText, {}, {}, {}, {}, {}, {}, {}));
    const auto mask = std::make_exception_ptr(EEditMaskError(QStringLiteral("Invalid input value.")));
    QTest::newRow("lock error, unhandled") << false << lock << lockText;
    // A handled error gets " / Procedure : " and the given procedure name appended to its plain
    // text.
    QTest::newRow("lock error, handled")
        << true << lock << lockText + QStringLiteral(" / Procedure : TfrmCFGJUDGE.btnEditClick");
    QTest::newRow("edit-mask error, unhandled") << false << mask << QStringLiteral("Invalid input value.");
}

void TestErrorDialog::ignoredErrorsKeepPlainMessage()
{
    QFETCH(bool, handled);
    QFETCH(std::exception_ptr, error);
    QFETCH(QString, text);
    MessageScript script;
    script.answer(MsgButton::Ok);
    if (handled) {
        try {
            // The error is thrown again only so that ReportHandledError receives it as a
            // std::exception.
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            ReportHandledError(e, QStringLiteral("TfrmCFGJUDGE.btnEditClick"));
        }
    } else {
        TKvApplication::Instance().HandleException(error);
    }
    QCOMPARE(script.shown().size(), 1);
    QCOMPARE(script.shown().at(0).kind, MsgKind::Error);
    QCOMPARE(script.shown().at(0).text, text);
    // An error count of 0 shows the error dialog never opened.
    QCOMPARE(ErrorReporter::ErrorCount(), 0); // no error dialog
}

void TestErrorDialog::dialogAndReportSent()
{
    LocalServer server(LocalServer::Kind::Http);
    // Method=4 sends the report over HTTP to the local server, on the port that server listens on.
    writeSettings("Method=4\nURL=127.0.0.1/upload\nWebPort=" + QByteArray::number(server.port()));
    QMainWindow window;
    // The active window's title appears in the details as "Form Text".
    window.setWindowTitle(QStringLiteral("Judge List"));
    window.resize(400, 300);
    window.show();
    window.activateWindow();

    const auto error =
        std::make_exception_ptr(EDatabaseError(QStringLiteral("Table CFGJUDGE does not exist.")));
    MessageScript script;
    script.answer(MsgButton::Ok);
    auto first = onNextModal<TfrmErrorReport>([](TfrmErrorReport* dialog) {
        const QString folder = qEnvironmentVariable("JAILCFG_SCREENSHOT_DIR");
        if (!folder.isEmpty()) {
            QDir().mkpath(folder);
            QVERIFY(dialog->grab().save(QDir(folder).filePath(QStringLiteral("crash-dialog.png")), "PNG"));
        }
        // The 30 seconds come from SetAutoCloseMs(30000) in init().
        QVERIFY(dialog->lblAutoClose->text().contains(QStringLiteral("30 seconds")));
        QVERIFY(dialog->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(dialog->chkSendReport->isVisible() && dialog->chkSendReport->isChecked());
        QVERIFY(dialog->chkAttachScreenshot->isVisible() && dialog->chkAttachScreenshot->isChecked());
        QVERIFY(!dialog->btnTerminate->isVisible());
        QVERIFY(dialog->lblMessage->text().contains(QStringLiteral("Table CFGJUDGE does not exist.")));
        QVERIFY(!dialog->memDetails->isVisible());
        dialog->btnDetails->click();
        QVERIFY(dialog->memDetails->isVisible());
        QVERIFY(dialog->memDetails->toPlainText().contains(QStringLiteral("Type: EDatabaseError\n")));
        QVERIFY(dialog->memDetails->toPlainText().contains(QStringLiteral("Form Text: Judge List\n")));
        dialog->memReproduceSteps->setPlainText(QStringLiteral("Opened the judge list and pressed Edit."));
        dialog->btnOK->click();
    });
    TKvApplication::Instance().HandleException(error);
    QVERIFY(first->reached);
    // Exactly one upload reached the server before the box saying the report was sent.
    QCOMPARE(server.completed(), 1);
    QCOMPARE(script.shown().size(), 1);
    QVERIFY2(script.shown().at(0).text.startsWith(QStringLiteral("The report was sent")),
             qPrintable(script.shown().at(0).text));

    // The archive: protected by the installation's password, with the steps and the picture.
    const QByteArray zip = uploadedArchive(server.received());
    QString why;
    // Without the password the archive yields no entries.
    QVERIFY(ErrorReportSender::ReadArchive(zip, QString(), &why).isEmpty());
    const auto entries = ErrorReportSender::ReadArchive(zip, kArchivePassword, &why);
    QCOMPARE(entries.size(), 2);
    const QString report = QString::fromUtf8(entries.at(0).Data);
    QVERIFY(report.contains(QStringLiteral("Opened the judge list and pressed Edit.")));
    // Both names are UNKNOWN because no user has logged in on this site.
    QVERIFY(report.contains(QStringLiteral("KVUserName=UNKNOWN\nKVAgencyName=UNKNOWN\n")));
    // The second entry is the attached screenshot, starting with the PNG signature.
    QVERIFY(entries.at(1).Data.startsWith("\x89PNG"));

    // The same error again: not sent again; the second error brings Terminate.
    script.clearShown();
    auto second = onNextModal<TfrmErrorReport>([](TfrmErrorReport* dialog) {
        // The same error again leaves "send" unticked and disabled.
        QVERIFY(!dialog->chkSendReport->isChecked());
        QVERIFY(!dialog->chkSendReport->isEnabled());
        QVERIFY(dialog->lblSendNote->text().contains(QStringLiteral("already been reported")));
        QVERIFY(dialog->btnTerminate->isVisible());
        dialog->btnTerminate->click();
    });
    TKvApplication::Instance().HandleException(error);
    QVERIFY(second->reached);
    // Terminate ran the action installed in initTestCase.
    QVERIFY(m_terminated);
    QCOMPARE(server.completed(), 1);
    // Nothing was sent, so no box reports on sending.
    QVERIFY(script.shown().isEmpty());
}

void TestErrorDialog::noDestinationSaysSo()
{
    // No "ErrorReporting.ini" and an installation without destinations.
    MessageScript script;
    script.answer(MsgButton::Ok);
    auto probe = onNextModal<TfrmErrorReport>([](TfrmErrorReport* dialog) {
        QVERIFY(dialog->lblSendNote->isVisible());
        QVERIFY(dialog->lblSendNote->text().contains(QStringLiteral("no web address is configured")));
        dialog->btnOK->click();
    });
    TKvApplication::Instance().HandleException(std::make_exception_ptr(std::runtime_error("boom")));
    QVERIFY(probe->reached);
    QCOMPARE(script.shown().size(), 1);
    // When nothing can be sent, the box is a warning saying the report was not sent.
    QCOMPARE(script.shown().at(0).kind, MsgKind::Warning);
    QVERIFY(!script.shown().at(0).text.contains(QStringLiteral("was sent")));
    QVERIFY(script.shown().at(0).text.contains(QStringLiteral("not sent")));
}

void TestErrorDialog::closesByItself()
{
    writeSettings("Method=0");
    // With sending off and no probe, only the 200 ms auto-close ends the dialog, and
    // HandleException returns after it.
    TfrmErrorReport::SetAutoCloseMs(200);
    MessageScript script; // no box expected: sending is off
    TKvApplication::Instance().HandleException(std::make_exception_ptr(std::runtime_error("left alone")));
    QCOMPARE(ErrorReporter::ErrorCount(), 1);
    QVERIFY(script.shown().isEmpty());
}

void TestErrorDialog::freezeReachesTheUser()
{
    writeSettings("Method=0");
    // The watchdog counts a freeze once the user-interface thread handles no events for 200 ms.
    std::unique_ptr<TFreezeWatchdog> watchdog(ErrorReporter::StartFreezeWatchdog(200));
    QCoreApplication::processEvents();
    // The dialog opens from a queued call once the thread runs again: looked for until then.
    QString message;
    QTimer poll;
    poll.setInterval(20);
    connect(&poll, &QTimer::timeout, this, [&message] {
        if (auto* dialog = qobject_cast<TfrmErrorReport*>(QApplication::activeModalWidget())) {
            message = dialog->lblMessage->text();
            dialog->btnOK->click();
        }
    });
    poll.start();
    // Sleeping 1.5 s blocks the event loop well past the 200 ms limit. The timer's clicks can only
    // run once QTRY_VERIFY spins the loop again.
    QThread::msleep(1500); // the user-interface thread stops processing events
    QTRY_VERIFY(!message.isEmpty());
    poll.stop();
    QCOMPARE(ErrorReporter::ErrorCount(), 1);
    QVERIFY2(message.contains(QStringLiteral("Freeze: The application did not respond")),
             qPrintable(message));
    // Seen by the user: no file waits for the next start.
    QVERIFY(FatalSignalReport::PendingReports().isEmpty());
}

void TestErrorDialog::reportOfCrashedRunOffered()
{
    LocalServer server(LocalServer::Kind::Http);
    writeSettings("Method=4\nURL=127.0.0.1/upload\nWebPort=" + QByteArray::number(server.port()));
    // A report file in the private folder stands for a run that crashed before sending.
    const QString file =
        ErrorReportSender::PrivateReportFolder() + QStringLiteral("/crash-20260101-120000-42.txt");
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("Signal: SIGSEGV (segmentation fault)\n");
    f.close();
    MessageScript script;
    // Yes accepts the offer to send, and Ok closes the box saying it was sent.
    script.answer(MsgButton::Yes).answer(MsgButton::Ok);
    ErrorReporter::OfferPendingReports();
    QCOMPARE(script.shown().size(), 2);
    QVERIFY(script.shown().at(0).text.contains(QStringLiteral("ended unexpectedly")));
    QVERIFY(script.shown().at(1).text.startsWith(QStringLiteral("The report was sent")));
    QCOMPARE(server.completed(), 1);
    const auto entries =
        ErrorReportSender::ReadArchive(uploadedArchive(server.received()), kArchivePassword, nullptr);
    QCOMPARE(entries.size(), 1);
    // The file's text is sent unchanged as the archive's only entry.
    QCOMPARE(entries.at(0).Data, QByteArray("Signal: SIGSEGV (segmentation fault)\n"));
    // After sending, the file is removed, so it is not offered again.
    QVERIFY(!QFile::exists(file));
}

QTEST_MAIN(TestErrorDialog)
#include "tst_errordialog.moc"
