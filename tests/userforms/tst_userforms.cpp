// User-defined forms on the demonstration site: the store (form type, fields, default
// design, the textual notation, saving by the row read), report file names kept inside
// the site's Reports folder, the ".rpt" association, the lookup descriptions, the run time
// (a designed interview filled in on a scratch record and posted; colours, scaling, the
// bare form, streams that cannot be shown) and the classification interview list (add,
// names used by any form type refused, the report file written after the row, rename,
// report, delete, another station's lock). When JAILCFG_SCREENSHOT_DIR names a folder,
// the filled-in demo interview is saved there as classification-interview.png.
#include "DataModules.h"
#include "ModalHelper.h"
#include "TestSite.h"
#include "app/EditorRegistry.h"
#include "app/dmVARDO.h"
#include "desktop/Vardo.h"
#include "editors_site.h"
#include "formstream/FormDocument.h"
#include "foundation/KvDBLib.h"
#include "foundation/KvMSAccess.h"
#include "foundation/KvSQLDatabase.h"
#include "platform/DataSet.h"
#include "platform/DataSource.h"
#include "platform/Field.h"
#include "platform/MessageService.h"
#include "server/UserFormLayouts.h"
#include "settings/dmMastCfg.h"
#include "settings/dmSharedINI.h"
#include "userforms/ScratchInterviewRecord.h"
#include "userforms/UserFormRuntime.h"
#include "userforms/UserFormWindows.h"
#include "userforms/dmUserDefForms.h"
#include "userforms/fmCfgClassInterview.h"
#include "userforms/fmClassificationInterview.h"
#include "userforms/fmInputBoxGeneric.h"
#include "userforms/fmUserDefForms.h"
#include "widgets/DbControls.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QtTest>
#include <memory>

namespace {

// Reads the whole file, or returns an empty array when it cannot be opened, so a missing file
// compares equal to empty contents; callers that must tell the two apart also check
// QFileInfo::exists.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the parent folders first so files can be seeded under the temporary desktop folders or
// the site's Reports folder; a failed open fails the running test but only returns from this
// helper, so the caller carries on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Answers the next name prompt with text (OK), then runs next (which may queue the next
// prompt's answer).
std::shared_ptr<ModalProbe> answerName(const QString& text, std::function<void()> next = {})
{
    // next runs before OK is clicked, so a probe it queues is already waiting when the code behind
    // this prompt opens its next modal window; skipClass names the list window's class, which is
    // open under every prompt these helpers answer.
    return onNextModal<TfrmInputBoxGeneric>(
        [text, next](TfrmInputBoxGeneric* box) {
            if (next) next();
            box->edtInput->setText(text);
            box->btnOK->click();
        },
        {.skipClass = "TfrmCfgClassInterview"});
}

// Closes the interview form Add opens for design next, noting that it was in design mode
// with the designer beside it.
std::shared_ptr<ModalProbe> closeDesignedForm(bool* designed = nullptr)
{
    // The flag is written through a raw pointer when the handler runs, so the caller's bool must
    // outlive the click that opens the form; in this file it is a local in the same test.
    return onNextModal<TfrmClassificationInterview>(
        [designed](TfrmClassificationInterview* form) {
            if (designed)
                *designed = form->EditMode && FormDesignerWindow() && FormDesignerWindow()->isVisible();
            form->Exit1Click();
        },
        {.skipClass = "TfrmCfgClassInterview"});
}

// The key of the interview form of that name (empty when none).
QString formKey(TestSite& site, const QString& name)
{
    // The name is bound as a parameter; a missing row gives a null value whose toString is empty,
    // which is how callers test for "no such form".
    return site.scalar(QStringLiteral("SELECT UNIQUEKEY FROM cfg_userdef_forms WHERE FORM_NAME = ?"), {name})
        .toString();
}

} // namespace

// All slots share one demo site, one set of data modules and one user-forms module, and they run
// in declaration order: rows and settings left by one slot are seen by the next, for example the
// type 1 report template set in addRefusesANameOfAnotherTypeThenAdds is what
// addWithAnExistingReport expects to be copied.
class TestUserForms : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestSite> m_site;
    // Built from the global data module pointers, which modules() and the shared queries such as
    // dtmVARDO->qryCfg_UserDef_Forms then use; reset before the site in cleanupTestCase.
    std::unique_ptr<DataModules<TdtmMastCfg, TdtmVARDO, TdtmSharedINI>> m_modules;
    // Created after the site so it is given the site's ini file, under whose folder ReportsFolder
    // lies.
    std::unique_ptr<TdtmUserDefForms> m_forms;
    // XDG_DATA_HOME and XDG_CONFIG_HOME are pointed inside this folder, so the ".rpt" association
    // seen by the code comes only from the files initTestCase writes here.
    QTemporaryDir m_desktop; // the desktop's MIME database and default applications

    // Packs the three global data modules into the context the list window and the editor registry
    // are built with.
    EditorContext modules() const
    {
        return EditorContext{.vardo = dtmVARDO, .mastCfg = dtmMastCfg, .sharedIni = dtmSharedINI};
    }
    // Shows a list window and waits until it is active, so keyboard input and the modal probes
    // reach it; a window that fails to activate only logs a warning and the test goes on.
    std::unique_ptr<TfrmCfgClassInterview> list()
    {
        auto w = std::make_unique<TfrmCfgClassInterview>(modules(), *m_forms);
        w->show();
        if (!QTest::qWaitForWindowActive(w.get())) qWarning("window not active");
        return w;
    }
    // The folder ends with '/': reportFileStaysInTheFolder compares it with a path plus '/', and
    // addRefusesANameOfAnotherTypeThenAdds appends a file name directly.
    QString reports() const { return m_forms->ReportsFolder(); }

private slots:
    void initTestCase()
    {
        // ".rpt" files open with the report designer on this desktop (set before the MIME
        // database is first read).
        const QString data = m_desktop.filePath(QStringLiteral("data"));
        const QString config = m_desktop.filePath(QStringLiteral("config"));
        // Declares a MIME type matched by the "*.rpt" glob, so the desktop resolves report files
        // to it.
        writeFile(data + QStringLiteral("/mime/packages/crystal-report.xml"),
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                  "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                  "  <mime-type type=\"application/x-test-crystal-report\">\n"
                  "    <comment>Report file</comment>\n"
                  "    <glob pattern=\"*.rpt\" weight=\"90\"/>\n"
                  "  </mime-type>\n"
                  "</mime-info>\n");
        // The default application for that type lists crw32.desktop first;
        // rptAssociationFromTheDesktop expects the command from that entry's main Exec line, not
        // from its [Desktop Action New] section.
        writeFile(config + QStringLiteral("/mimeapps.list"),
                  "[Added Associations]\ntext/plain=other.desktop;\n\n"
                  "[Default Applications]\napplication/x-test-crystal-report=crw32.desktop;other.desktop;\n");
        writeFile(data + QStringLiteral("/applications/crw32.desktop"),
                  "[Desktop Entry]\nType=Application\nName=Report Designer\n"
                  "Exec=\"/opt/reports/drive_c/CR/CRW32.EXE\" %f\n[Desktop Action New]\nExec=other\n");
        // Both variables are set before the application is initialized and before the site is
        // opened, matching the note that they must precede the first read of the MIME database.
        qputenv("XDG_DATA_HOME", data.toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", config.toLocal8Bit());
        TKvApplication::Instance().Initialize();
        // The demo site supplies the rows later slots look up, such as the "Initial Housing
        // Interview" form and the employee list used by the officer lookup.
        m_site = std::make_unique<TestSite>(TestSite::Options{.demo = true});
        m_modules = std::make_unique<DataModules<TdtmMastCfg, TdtmVARDO, TdtmSharedINI>>(dtmMastCfg, dtmVARDO,
                                                                                         dtmSharedINI);
        m_forms = std::make_unique<TdtmUserDefForms>(nullptr, m_site->iniFile());
    }
    // Teardown runs in reverse order of construction, so the user-forms module goes before the
    // data modules and the site it was built on.
    void cleanupTestCase()
    {
        m_forms.reset();
        m_modules.reset();
        m_site.reset();
    }

    // ---- the store ---------------------------------------------------------------------

    void formTypeFieldsAndDefaultDesign()
    {
        // The refused type 5 sits between two accepted calls for type 1, so the field,
        // default-form and notation checks below run with type 1 set up.
        QVERIFY(m_forms->SetupFormType(1));
        QVERIFY(!m_forms->SetupFormType(5));
        QVERIFY(m_forms->SetupFormType(1));
        QStringList text;
        // GetDBFieldsByType fills the list with the names of that kind of field and returns how
        // many it found; type 1 has two text fields.
        QCOMPARE(m_forms->GetDBFieldsByType(text, UserFormLayouts::TextField), 2);
        QCOMPARE(text, (QStringList{"HOUSING_NEEDS", "INTERVIEWER"}));
        // An unknown kind returns 0 and leaves the list as it was, still holding the two names
        // from the previous call, so the list is not cleared first.
        QCOMPARE(m_forms->GetDBFieldsByType(text, 99), 0);
        QCOMPARE(text.size(), 2);
        QByteArray stream;
        // The stored default for type 1 is byte for byte the base interview layout, which is also
        // what a newly added form receives.
        QVERIFY(m_forms->GetDefaultForm(1, stream));
        QCOMPARE(stream, UserFormLayouts::baseInterviewForm().write());
        // The textual notation begins with the root object's declaration and includes the data
        // source object; the first 80 characters are printed on failure.
        const QString notation = m_forms->GetFormString();
        QVERIFY2(notation.startsWith(
                     QStringLiteral("object frmClassificationInterview: TfrmClassificationInterview")),
                 qPrintable(notation.left(80)));
        QVERIFY(notation.contains(QStringLiteral("object dsDataSource: TDataSource")));
    }

    void saveDefaultFormAddsAMissingType()
    {
        const QByteArray stream = UserFormLayouts::baseInterviewForm().write();
        MessageScript script;
        // Type 7 has no row yet: saving adds one named "Unknown Type" with the stream as its
        // design, and shows no message.
        QVERIFY(m_forms->SaveDefaultForm(7, stream));
        QCOMPARE(
            m_site->scalar(QStringLiteral("SELECT form_name FROM cfg_userdef_formtype WHERE form_type = 7"))
                .toString(),
            QStringLiteral("Unknown Type"));
        QCOMPARE(
            m_site->scalar(QStringLiteral("SELECT form_dfm FROM cfg_userdef_formtype WHERE form_type = 7"))
                .toByteArray(),
            stream);
        QVERIFY(script.shown().isEmpty());
        // A form that could not be written is refused, the stored one kept.
        script.answer(MsgButton::Ok);
        // An empty stream is refused with one warning whose text ends with the procedure name, and
        // the row written above stays as it was.
        QVERIFY(!m_forms->SaveDefaultForm(7, QByteArray()));
        QCOMPARE(script.shown().size(), 1);
        QVERIFY(script.shown().at(0).text.endsWith(
            QStringLiteral(" / Procedure : TdtmUserDefForms.SaveDefaultForm")));
        QCOMPARE(script.shown().at(0).kind, MsgKind::Warning);
        // Removes the added type so later slots see the form-type table as the site set it up.
        m_site->exec(QStringLiteral("DELETE FROM cfg_userdef_formtype WHERE form_type = 7"));
    }

    // The row GetForm read is the one SaveForm writes, wherever the list stands by then.
    void saveFormWritesTheRowItRead()
    {
        // Both rows start with identical designs, so only the row SaveForm chooses shows the edit.
        const QByteArray a = UserFormLayouts::demoInterviewForm().write();
        m_site->exec(
            QStringLiteral("INSERT INTO cfg_userdef_forms (UNIQUEKEY, FORM_TYPE, FORM_NAME, FORM_DFM) "
                           "VALUES ('SAVEROWA', 1, 'Save Row A', ?), ('SAVEROWB', 1, 'Save Row B', ?)"),
            {a, a});
        TKvMSQuery* q = dtmVARDO->qryCfg_UserDef_Forms;
        // Opens the shared list query filtered to form type 1; several slots reuse this query and
        // close it when done.
        OpenWithParams(q, QStringLiteral("FORM_TYPE"), 1);
        QVERIFY(q->locate(QStringLiteral("UNIQUEKEY"), QStringLiteral("SAVEROWA")));
        QByteArray stream;
        QVERIFY(m_forms->GetForm(1, stream, q->fieldByName(QStringLiteral("FORM_DFM"))));
        QCOMPARE(stream, a);
        // The cursor is moved to row B after GetForm read row A, so a SaveForm that wrote to the
        // current row would change the wrong one.
        QVERIFY(q->locate(QStringLiteral("UNIQUEKEY"), QStringLiteral("SAVEROWB")));
        std::optional<FormDocument> doc = FormDocument::read(stream);
        QVERIFY(doc);
        // The title caption is changed through the document model, which makes the edited bytes
        // differ from the stored ones.
        doc->root().findChild("lblTitle")->properties().setText("Caption", QStringLiteral("EDITED"));
        const QByteArray edited = doc->write();
        MessageScript script;
        // Expected to write the bytes back to SAVEROWA, the row read at GetForm, and to leave
        // SAVEROWB unchanged.
        QVERIFY(m_forms->SaveForm(1, edited));
        QCOMPARE(m_site
                     ->scalar(QStringLiteral(
                         "SELECT FORM_DFM FROM cfg_userdef_forms WHERE UNIQUEKEY = 'SAVEROWA'"))
                     .toByteArray(),
                 edited);
        QCOMPARE(m_site
                     ->scalar(QStringLiteral(
                         "SELECT FORM_DFM FROM cfg_userdef_forms WHERE UNIQUEKEY = 'SAVEROWB'"))
                     .toByteArray(),
                 a);
        // Closed so later slots reopen the query with their own parameters; the two rows are then
        // deleted.
        q->close();
        m_site->exec(
            QStringLiteral("DELETE FROM cfg_userdef_forms WHERE UNIQUEKEY IN ('SAVEROWA', 'SAVEROWB')"));
    }

    void lookupDescriptions()
    {
        // A lookup built with no display lines returns null for index 0.
        TKvUserFormLookup lookup(nullptr, QStringLiteral("PERNO"), {});
        QVERIFY(!lookup.GetDisplayLine(0));
        // Setting index 5 grows the list to six lines, filling indexes 0 to 4 with empty lines
        // whose Name is empty.
        lookup.SetDisplayLine(
            5, TKvUserFormLookupDisplay(QStringLiteral("PERNO"), QStringLiteral("PER. NO."), 15));
        QCOMPARE(lookup.DisplayCount(), 6);
        QCOMPARE(lookup.GetDisplayLine(0)->Name, QString());
        QCOMPARE(lookup.GetDisplayLine(5)->Title, QStringLiteral("PER. NO."));
        // Reading past the end returns null instead of growing the list.
        QVERIFY(!lookup.GetDisplayLine(6));
        TKvUserFormLookup one(
            nullptr, QStringLiteral("NAME"),
            {TKvUserFormLookupDisplay(QStringLiteral("PERNO"), QStringLiteral("PER. NO."), 15)});
        // Each display line is written as name, width, title and a trailing T field, separated by
        // tabs and ended with CR LF.
        QCOMPARE(one.FormatLookupDisplayed(), QStringLiteral("PERNO\t15\tPER. NO.\tT\r\n"));
    }

    // ---- report files ----------------------------------------------------------------------

    void reportFileStaysInTheFolder_data()
    {
        // Per the rows below, path separators, colons, tabs and wildcards become '_', leading dots
        // and spaces go, trailing dots go, and dots inside stay; e.g. "..\\C:\\x" loses its
        // leading "..", then each '\\' and ':' becomes '_', giving "_C__x.rpt".
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file");
        QTest::newRow("plain") << "Intake Interview"
                               << "Intake Interview.rpt";
        QTest::newRow("parent folders") << "../../etc/passwd"
                                        << "_.._etc_passwd.rpt";
        QTest::newRow("windows path") << "..\\C:\\x"
                                      << "_C__x.rpt";
        // Nothing is left of " .. " once its dots and spaces are dropped; the expected file is
        // then "_.rpt".
        QTest::newRow("only dots") << " .. "
                                   << "_.rpt";
        QTest::newRow("control and wildcards") << "a\tb*?"
                                               << "a_b__.rpt";
        QTest::newRow("dots inside kept") << "v1.2 form."
                                          << "v1.2 form.rpt";
    }
    // Checks both the bare file name and that the full path's folder is exactly the Reports
    // folder, which itself lies under the folder of the site's ini file.
    void reportFileStaysInTheFolder()
    {
        QFETCH(QString, name);
        QFETCH(QString, file);
        QCOMPARE(TdtmUserDefForms::ReportFileName(name), file);
        const QString path = m_forms->ReportFilePath(name);
        QCOMPARE(QFileInfo(path).absolutePath() + QLatin1Char('/'), reports());
        QVERIFY(reports().startsWith(QFileInfo(m_site->iniFile()).absolutePath()));
    }

    void nullReportWritesNoFile()
    {
        // An empty report is refused and no file appears; a non-empty one is written byte for
        // byte.
        QVERIFY(!m_forms->WriteReportFile(QStringLiteral("No Report"), QByteArray()));
        QVERIFY(!QFileInfo::exists(m_forms->ReportFilePath(QStringLiteral("No Report"))));
        QVERIFY(m_forms->WriteReportFile(QStringLiteral("Some Report"), QByteArray("RPT", 3)));
        QCOMPARE(fileBytes(m_forms->ReportFilePath(QStringLiteral("Some Report"))), QByteArray("RPT"));
    }

    void reportAssociation_data()
    {
        // Each row is the command the association hook returns; only the first row, a quoted path
        // to the designer, is expected to make RunReport open the file.
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("opens");
        QTest::newRow("quoted designer") << R"("C:\Program Files\Reports\crw32.exe" "%1")" << true;
        QTest::newRow("unquoted with arguments") << R"(C:\Reports\CRW32.EXE %1)" << false;
        QTest::newRow("another program") << R"("/usr/bin/libreoffice" %f)" << false;
        QTest::newRow("none") << "" << false;
    }
    void reportAssociation()
    {
        QFETCH(QString, command);
        QFETCH(bool, opens);
        // A local module is used so the replaced hooks do not touch the shared m_forms.
        TdtmUserDefForms forms(nullptr, m_site->iniFile());
        forms.AssociatedCommand = [command] { return command; };
        QStringList opened;
        // The stubbed open returns 2, which the test expects to come back to the user as
        // ShellErrorMessage(2).
        forms.ShellOpen = [&](const QString& file) {
            opened << file;
            return 2;
        };
        MessageScript script;
        script.answer(MsgButton::Ok);
        // For the opening row the file is handed to ShellOpen and its result reported; for the
        // others nothing is opened and NotAssociatedMessage is shown instead.
        forms.RunReport(QStringLiteral("/x/Reports/A.rpt"));
        QCOMPARE(opened.size(), opens ? 1 : 0);
        QCOMPARE(script.shownTexts(), QStringList{opens ? TdtmUserDefForms::ShellErrorMessage(2)
                                                        : TdtmUserDefForms::NotAssociatedMessage()});
    }

    void rptAssociationFromTheDesktop()
    {
        // Reads the association written in initTestCase: the Exec line of the default application,
        // from which RptAssociatedProgram takes the quoted program path without its arguments.
        const QString command = RptAssociatedCommand();
        QCOMPARE(command, QStringLiteral("\"/opt/reports/drive_c/CR/CRW32.EXE\" %f"));
        QCOMPARE(RptAssociatedProgram(command), QStringLiteral("/opt/reports/drive_c/CR/CRW32.EXE"));
        TdtmUserDefForms forms(nullptr, m_site->iniFile());
        QStringList opened;
        forms.ShellOpen = [&](const QString& file) {
            opened << file;
            // With the real association hook and a return of 42 the file is opened and no message
            // is shown.
            return 42;
        };
        MessageScript script;
        forms.RunReport(QStringLiteral("/x/Reports/A.rpt"));
        QCOMPARE(opened, QStringList{QStringLiteral("/x/Reports/A.rpt")});
        QVERIFY(script.shown().isEmpty());
    }

    void printingWithoutARunnerSaysSo()
    {
        MessageScript script;
        script.answer(MsgButton::Ok);
        // No report runner is installed here, so printing returns false and shows a message
        // beginning with the problem text.
        QVERIFY(!m_forms->PrintSingleCRReport(TKvUserFormPrint(QStringLiteral("Reports/A.rpt"),
                                                               QStringLiteral("BookNo"), true,
                                                               QStringLiteral("1"), false, {}, {})));
        QVERIFY(script.shownTexts().at(0).startsWith(
            QStringLiteral("There was a problem running the requested report:\n")));
    }

    // ---- the run time ---------------------------------------------------------------------------------

    void colours_data()
    {
        // Integers are read as blue-green-red: 0xE1FFFF splits into blue 0xE1, green 0xFF and red
        // 0xFF, giving QColor(0xFF, 0xFF, 0xE1).
        QTest::addColumn<FormValue>("value");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("cl name") << FormValue::identifier("clRed") << QColor(255, 0, 0);
        QTest::newRow("bgr number") << FormValue::integer(0xE1FFFF) << QColor(0xFF, 0xFF, 0xE1);
        QTest::newRow("navy") << FormValue::identifier("clNavy") << QColor(0, 0, 0x80);
        // The cast turns 0xFF000005 into the negative 32-bit value a stream holds; it is expected
        // to map to the application palette's Base colour, as clBtnFace maps to Button.
        QTest::newRow("system window") << FormValue::integer(qint64(qint32(0xFF000005)))
                                       << QApplication::palette().color(QPalette::Base);
        QTest::newRow("system name") << FormValue::identifier("clBtnFace")
                                     << QApplication::palette().color(QPalette::Button);
    }
    void colours()
    {
        QFETCH(FormValue, value);
        QFETCH(QColor, colour);
        const auto c = UserFormColour(value);
        QVERIFY(c);
        QCOMPARE(*c, colour);
        // clNone gives no colour at all rather than a transparent one.
        QVERIFY(!UserFormColour(FormValue::identifier("clNone")));
    }

    void registeredClasses()
    {
        const QStringList names = RegisteredUserFormClasses();
        // The count and the first and last names pin down the registered class list; adding,
        // removing or reordering classes changes these expectations.
        QCOMPARE(names.size(), 19);
        QCOMPARE(names.first(), QStringLiteral("TLabel"));
        QCOMPARE(names.last(), QStringLiteral("TKvMSTable"));
    }

    // Positions and fonts scaled from the stream's pixels per inch; fonts of the parent
    // unless the control has its own; unknown classes left out of the window but kept.
    void scalingFontsAndUnknownClasses()
    {
        FormDocument doc = UserFormLayouts::baseInterviewForm();
        // At 192 pixels per inch the stored positions are halved: Left 200, Top 100, Width 400 and
        // Height 40 become the rectangle (100, 50, 200, 20) checked below.
        doc.root().properties().setInteger("PixelsPerInch", 192);
        FormObject* box = doc.root().findChild(UserFormLayouts::ScrollBoxName);
        FormObject plain{"TLabel", "lblPlain"};
        for (auto [k, v] : {std::pair{"Left", 200}, {"Top", 100}, {"Width", 400}, {"Height", 40}})
            plain.properties().setInteger(k, v);
        plain.properties().setText("Caption", QStringLiteral("Plain"));
        // AutoSize is off so the label keeps the stored size and the geometry check is exact.
        plain.properties().setBool("AutoSize", false);
        box->appendChild(plain);
        // An unregistered class: it gets no widget, so Component returns null, but it stays in the
        // document, so writing it back reproduces the stream.
        FormObject gadget{"TSomeGadget", "gadget1"};
        gadget.properties().setInteger("Left", 1);
        box->appendChild(gadget);
        const QByteArray stream = doc.write();

        TfrmClassificationInterview w(*m_forms);
        QVERIFY2(w.LoadForm(stream), qPrintable(w.LoadError()));
        QWidget* label = w.Component(QStringLiteral("lblPlain"));
        QVERIFY(label);
        QCOMPARE(label->geometry(), QRect(100, 50, 200, 20));
        // The plain label has no font of its own, so it takes the scroll box's pixel size.
        QCOMPARE(label->font().pixelSize(),
                 w.Component(QString::fromLatin1(UserFormLayouts::ScrollBoxName))->font().pixelSize());
        QWidget* title = w.Component(QStringLiteral("lblTitle"));
        QCOMPARE(title->font().pixelSize(), 10); // its own -19 at 192 pixels per inch
        QVERIFY(title->font().bold());
        QVERIFY(!w.Component(QStringLiteral("gadget1")));
        QCOMPARE(w.Document().write(), stream);
    }

    void bareFormWhenNothingIsStored()
    {
        // An empty stream is not an error: it yields the bare form with scroll box, title, data
        // source, main menu and the designed caption.
        TfrmClassificationInterview w(*m_forms);
        QVERIFY(w.LoadForm(QByteArray()));
        QVERIFY(w.sbxClassificationForm);
        auto* title = qobject_cast<QLabel*>(w.Component(QStringLiteral("lblTitle")));
        QVERIFY(title);
        QCOMPARE(title->text(), QStringLiteral("CLASSIFICATION INTERVIEW"));
        QVERIFY(w.dsDataSource);
        QVERIFY(w.MainMenu1);
        QCOMPARE(w.windowTitle(), TfrmClassificationInterview::DesignedCaption());
        // No report runner here: printing stays disabled.
        QAction* print = w.Built().menuItems.value(QStringLiteral("ClassificationInterviewForm1"));
        QVERIFY(print);
        QVERIFY(!print->isEnabled());
    }

    void formsThatCannotBeShown_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QString>("reason");
        // Removing the data source from an otherwise valid layout must stop the form from showing,
        // with dsDataSource named in the error.
        FormDocument noSource = UserFormLayouts::baseInterviewForm();
        noSource.root().takeChild(noSource.root().indexOfChild(noSource.root().findChild("dsDataSource")));
        QTest::newRow("no data source") << noSource.write() << "dsDataSource";
        // A stream cut to 40 bytes and plain text are both unreadable; their errors are expected
        // to mention an offset.
        QTest::newRow("damaged") << UserFormLayouts::baseInterviewForm().write().left(40) << "offset";
        QTest::newRow("not a form") << QByteArray("hello world") << "offset";
    }
    void formsThatCannotBeShown()
    {
        QFETCH(QByteArray, stream);
        QFETCH(QString, reason);
        // The broken stream is stored in a real row and reached through the list query's field, as
        // the list window does.
        m_site->exec(
            QStringLiteral("INSERT INTO cfg_userdef_forms (UNIQUEKEY, FORM_TYPE, FORM_NAME, FORM_DFM) "
                           "VALUES ('BROKEN', 1, 'Broken', ?)"),
            {stream});
        TKvMSQuery* q = dtmVARDO->qryCfg_UserDef_Forms;
        OpenWithParams(q, QStringLiteral("FORM_TYPE"), 1);
        QVERIFY(q->locate(QStringLiteral("UNIQUEKEY"), QStringLiteral("BROKEN")));
        MessageScript script;
        script.answer(MsgButton::Ok);
        // Showing fails with exactly one error message containing the row's reason.
        QVERIFY(!ShowUserDefinedForm(*m_forms, false, q->fieldByName(QStringLiteral("FORM_DFM")), nullptr, {},
                                     nullptr, nullptr));
        QCOMPARE(script.shown().size(), 1);
        QCOMPARE(script.shown().at(0).kind, MsgKind::Error);
        QVERIFY2(script.shown().at(0).text.contains(reason), qPrintable(script.shown().at(0).text));
        q->close();
        // Each data row inserts the same key, so the row is deleted before the next one runs.
        m_site->exec(QStringLiteral("DELETE FROM cfg_userdef_forms WHERE UNIQUEKEY = 'BROKEN'"));
    }

    // The demo interview, filled in through its designed controls on a scratch record,
    // is posted when the window closes.
    void designedFormFillsAndPostsARecord()
    {
        // The scratch record gets one field per demo field with its kind; its data set is what the
        // form edits and posts.
        QList<QPair<QString, int>> fields;
        for (const auto& f : UserFormLayouts::demoFields())
            fields << qMakePair(f.name, f.kind);
        ScratchInterviewRecord record(fields);
        DataSet* ds = record.dataSet();
        TKvMSQuery* q = dtmVARDO->qryCfg_UserDef_Forms;
        OpenWithParams(q, QStringLiteral("FORM_TYPE"), 1);
        // The demo site's form is read from the list query, and its stored bytes are kept to prove
        // later that filling in leaves the design unchanged.
        QVERIFY(q->locate(QStringLiteral("FORM_NAME"), QStringLiteral("Initial Housing Interview")));
        const QByteArray stored = q->fieldByName(QStringLiteral("FORM_DFM"))->value().toByteArray();
        // Passed as the last argument of ShowUserDefinedForm; the lookups tagged 1 fill from it,
        // which is why the officer list has more than three entries.
        TKvMSQuery employees;
        employees.setConnection(dtmVARDO->dbJail);
        employees.setSql(QStringLiteral("SELECT NAME, PERNO FROM EMPMAST.dbo.EMPMAST ORDER BY NAME"));
        MessageScript script;
        // Runs while the form is modal: it fills each control through the keyboard or clicks,
        // checks colours and the document, then closes through the Exit item, after which the
        // record is expected to be posted.
        auto probe = onNextModal<TfrmClassificationInterview>([&](TfrmClassificationInterview* form) {
            QCOMPARE(form->dsDataSource->dataSet(), ds);
            // Lookups tagged 1 list the employees.
            auto* officer = qobject_cast<DbLookupCombo*>(form->Component(QStringLiteral("lcbOfficer")));
            QVERIFY(officer);
            QVERIFY(officer->count() > 3);
            officer->setFocus();
            // Down selects an employee; only a non-empty OFFICER value is checked afterwards.
            QTest::keyClick(officer, Qt::Key_Down);
            auto* edit = qobject_cast<DbEdit*>(form->Component(QStringLiteral("dbeInterviewer")));
            QVERIFY(edit);
            edit->setFocus();
            QTest::keyClicks(edit, QStringLiteral("SGT. VASQUEZ"));
            auto* housing = qobject_cast<DbEdit*>(form->Component(QStringLiteral("dbeHousingNeeds")));
            QVERIFY(housing);
            housing->setFocus();
            QTest::keyClicks(housing, QStringLiteral("LOWER BUNK"));
            auto* keep = qobject_cast<DbCheckBox*>(form->Component(QStringLiteral("chkKeepSeparate")));
            QVERIFY(keep);
            keep->click();
            auto* work = qobject_cast<DbRadioGroup*>(form->Component(QStringLiteral("rgpWorkEligible")));
            QVERIFY(work);
            // The first radio item stores "Y", the checked box "T", and End on the custody combo
            // picks its last item, "MAXIMUM", as the field checks after the form closes show.
            work->itemButton(0)->click();
            auto* custody = qobject_cast<DbComboBox*>(form->Component(QStringLiteral("cboCustodyRequest")));
            QVERIFY(custody);
            custody->setFocus();
            QTest::keyClick(custody, Qt::Key_End);
            auto* memo = qobject_cast<DbMemo*>(form->Component(QStringLiteral("memMedicalNotes")));
            QVERIFY(memo);
            memo->setFocus();
            QTest::keyClicks(memo, QStringLiteral("Takes blood pressure medication."));
            QVERIFY(qobject_cast<DbDateTimeEdit*>(form->Component(QStringLiteral("dtpInterviewDate"))));
            QVERIFY(qobject_cast<DbLookupCombo*>(form->Component(QStringLiteral("lcbOfficer"))));
            QVERIFY(qobject_cast<QScrollArea*>(form->sbxClassificationForm));
            // The note panel's own colour (a BGR number); the scroll box's by name.
            QCOMPARE(form->Component(QStringLiteral("pnlNote"))->palette().color(QPalette::Window),
                     QColor(0xFF, 0xFF, 0xE1));
            QCOMPARE(form->sbxClassificationForm->palette().color(QPalette::Base),
                     QApplication::palette().color(QPalette::Base));
            // Focus is moved back to the interviewer edit and events are processed before the
            // document check, the screenshot and the exit.
            edit->setFocus();
            QApplication::processEvents();
            // Filling in changes the record, never the stored form.
            QCOMPARE(form->Document().write(), stored);
            if (const QByteArray dir = qgetenv("JAILCFG_SCREENSHOT_DIR"); !dir.isEmpty())
                form->grab().save(QString::fromLocal8Bit(dir) +
                                  QStringLiteral("/classification-interview.png"));
            QAction* exit = form->Built().menuItems.value(QStringLiteral("Exit1"));
            QVERIFY(exit);
            exit->trigger();
        });
        // Returns true once the form closes; the probe must have run and the form must not be left
        // open.
        QVERIFY(ShowUserDefinedForm(*m_forms, false, q->fieldByName(QStringLiteral("FORM_DFM")), ds, {},
                                    nullptr, &employees));
        QVERIFY(probe->reached);
        QVERIFY(!probe->leftOpen);
        QVERIFY2(script.shown().isEmpty(), qPrintable(script.shownTexts().join('\n')));
        // Browse state after closing means the edits were posted; after a refresh the record holds
        // one row with every filled value.
        QCOMPARE(ds->state(), DataSetState::Browse);
        ds->refresh();
        QCOMPARE(ds->rowCount(), 1);
        QCOMPARE(ds->fieldByName(QStringLiteral("INTERVIEWER"))->asString(), QStringLiteral("SGT. VASQUEZ"));
        QCOMPARE(ds->fieldByName(QStringLiteral("HOUSING_NEEDS"))->asString(), QStringLiteral("LOWER BUNK"));
        QCOMPARE(ds->fieldByName(QStringLiteral("KEEP_SEPARATE"))->asString(), QStringLiteral("T"));
        QCOMPARE(ds->fieldByName(QStringLiteral("WORK_ELIGIBLE"))->asString(), QStringLiteral("Y"));
        QCOMPARE(ds->fieldByName(QStringLiteral("CUSTODY_REQUEST"))->asString(), QStringLiteral("MAXIMUM"));
        QVERIFY(!ds->fieldByName(QStringLiteral("OFFICER"))->asString().isEmpty());
        QCOMPARE(ds->fieldByName(QStringLiteral("MEDICAL_NOTES"))->asString(),
                 QStringLiteral("Takes blood pressure medication."));
        q->close();
    }

    // With a report runner installed, the form's print item posts the record, hands the
    // record's BookNo to the signature store, prints the form's report from the site
    // folder and calls the logging callback.
    void printThroughAnInstalledRunner()
    {
        // Records each call as a string: the report path, the values and the names joined with
        // '|', or the signature form title.
        struct Runner : UserFormReportRunner
        {
            QStringList calls;
            void PassParamsAndOpen(const QString& path, const QVariant& values, const QString& names) override
            {
                calls << path + QLatin1Char('|') + values.toString() + QLatin1Char('|') + names;
            }
            void ShowSignatureReport(const TKvUserFormPrint& print) override
            {
                calls << print.SignatureFormTitle;
            }
        } runner;
        // Installed before LoadForm, since the bare-form slot shows the print item disabled when
        // no runner is present; install returns the previous runner.
        UserFormReportRunner* previous = UserFormReportRunner::install(&runner);
        ScratchInterviewRecord record({{QStringLiteral("INTERVIEWER"), UserFormLayouts::TextField}});
        DataSet* ds = record.dataSet();
        // BookNo exists although only INTERVIEWER was listed, and its value is what the print item
        // hands on.
        ds->fieldByName(QStringLiteral("BookNo"))->setAsString(QStringLiteral("B-1001"));
        TfrmClassificationInterview form(*m_forms);
        QVERIFY(form.LoadForm(UserFormLayouts::baseInterviewForm().write()));
        form.dsDataSource->setDataSet(ds);
        QStringList log;
        form.SetAttachedToKey = [&](const QString& key) { log << QStringLiteral("key ") + key; };
        form.TransLogCall = [&] { log << QStringLiteral("logged"); };
        // The report path is relative; the final check expects it joined to the folder of the
        // site's ini file.
        form.PrintInfo =
            std::make_shared<TKvUserFormPrint>(QStringLiteral("Reports/Intake.rpt"), QStringLiteral("BookNo"),
                                               true, QStringLiteral("B-1001"), false, QString(), QString());
        QAction* print = form.Built().menuItems.value(QStringLiteral("ClassificationInterviewForm1"));
        QVERIFY(print->isEnabled());
        // With EditMode set, triggering print reaches neither the runner nor the callbacks.
        form.EditMode = true; // designing: printing does nothing
        print->trigger();
        QVERIFY(runner.calls.isEmpty());
        form.EditMode = false;
        print->trigger();
        // The previous runner is restored before any check, so a failing QCOMPARE, which returns
        // early, cannot leave the stack-held runner installed.
        UserFormReportRunner::install(previous);
        QCOMPARE(ds->state(), DataSetState::Browse);
        // The key callback receives the record's BookNo before the logging callback runs.
        QCOMPARE(log, (QStringList{QStringLiteral("key B-1001"), QStringLiteral("logged")}));
        // Exactly one runner call is expected: the report opened with B-1001 as the value and
        // BookNo as the name, and no signature-report entry.
        QCOMPARE(runner.calls, QStringList{QFileInfo(m_site->iniFile()).absolutePath() +
                                           QStringLiteral("/Reports/Intake.rpt|B-1001|BookNo")});
    }

    // ---- the classification interview list ---------------------------------------------------------

    void listShowsTheFormsAndOpensFromTheMenu()
    {
        // The registry runs the ClassificationInterview command, which opens the list modally; the
        // probe closes it again through its Close button.
        EditorRegistry registry(modules());
        RegisterUserFormWindows(registry);
        auto opened =
            onNextModal<TfrmCfgClassInterview>([](TfrmCfgClassInterview* list) { list->btnClose->click(); });
        QVERIFY(registry.run(QString::fromLatin1(EditorCommand::ClassificationInterview)));
        QVERIFY(opened->reached);
        QVERIFY(!opened->leftOpen);
        auto w = list();
        QCOMPARE(w->windowTitle(), QStringLiteral("Classification Interview Forms"));
        // Forms() is the list window's query; with the demo row current the Form item is enabled.
        QVERIFY(w->Forms()->locate(QStringLiteral("FORM_NAME"), QStringLiteral("Initial Housing Interview")));
        QVERIFY(w->mniForm->isEnabled());
        if (const QByteArray dir = qgetenv("JAILCFG_SCREENSHOT_DIR"); !dir.isEmpty())
            w->grab().save(QString::fromLocal8Bit(dir) +
                           QStringLiteral("/classification-interview-list.png"));
        // Fill In opens the current form over a scratch record.
        MessageScript script;
        // Fill In opens the current form over a scratch record with the employee list loaded, so
        // the officer lookup is filled.
        auto probe = onNextModal<TfrmClassificationInterview>(
            [](TfrmClassificationInterview* form) {
                QVERIFY(form->Component(QStringLiteral("dbeInterviewer")));
                // The officer lookup (tagged 1) lists the employees.
                auto* officer = qobject_cast<DbLookupCombo*>(form->Component(QStringLiteral("lcbOfficer")));
                QVERIFY(officer);
                QVERIFY(officer->count() > 3);
                form->close();
            },
            {.skipClass = "TfrmCfgClassInterview"});
        w->mniFillIn->trigger();
        QVERIFY(probe->reached);
        QVERIFY2(script.shown().isEmpty(), qPrintable(script.shownTexts().join('\n')));
    }

    void namePromptAsksForAUniqueName()
    {
        auto w = list();
        // The prompt's title, message, hidden instruction and 50-character limit are checked
        // before it is answered.
        auto probe = onNextModal<TfrmInputBoxGeneric>(
            [](TfrmInputBoxGeneric* box) {
                QCOMPARE(box->windowTitle(), QStringLiteral("Enter Name For Interview Form"));
                QCOMPARE(box->lblMessage->text(), QStringLiteral("Interview Form Name Must Be Unique."));
                QVERIFY(box->lblInstruction->isHidden());
                QCOMPARE(box->edtInput->maxLength(), 50);
                if (const QByteArray dir = qgetenv("JAILCFG_SCREENSHOT_DIR"); !dir.isEmpty())
                    box->grab().save(QString::fromLocal8Bit(dir) +
                                     QStringLiteral("/interview-name-prompt.png"));
                box->edtInput->setText(QStringLiteral("  Padded Name  "));
                box->btnOK->click();
            },
            {.skipClass = "TfrmCfgClassInterview"});
        // GetUniqueName trims the answer: "  Padded Name  " comes back as "Padded Name".
        QCOMPARE(w->GetUniqueName(), QStringLiteral("Padded Name"));
        QVERIFY(probe->reached);
    }

    // The demo form type has no default report: a new form gets its row and no file.
    void addWithoutADefaultReportWritesNoFile()
    {
        auto w = list();
        MessageScript script;
        bool designed = false;
        // The design-form probe is queued from inside the prompt handler, so it is waiting when
        // Add opens the new form for design.
        answerName(QStringLiteral("No Template Report"), [&designed] { closeDesignedForm(&designed); });
        w->btnAdd->click();
        QVERIFY(designed);
        QVERIFY(script.shown().isEmpty());
        // The row is added, but type 1 has no report template at this point, so no report file is
        // written.
        QVERIFY(!formKey(*m_site, QStringLiteral("No Template Report")).isEmpty());
        QVERIFY(!QFileInfo::exists(m_forms->ReportFilePath(QStringLiteral("No Template Report"))));
    }

    // A name any form type uses is refused (letter case ignored); Yes asks again.
    void addRefusesANameOfAnotherTypeThenAdds()
    {
        // A type 2 row whose name differs from the first answer only in letter case; Add must
        // refuse it even though the list shows type 1 forms.
        m_site->exec(QStringLiteral("INSERT INTO cfg_userdef_forms (UNIQUEKEY, FORM_TYPE, FORM_NAME) "
                                    "VALUES ('OTHERTYPE', 2, 'Medical Intake')"));
        // Sets the type 1 report template, which stays set for the slots that follow.
        m_site->exec(QStringLiteral("UPDATE cfg_userdef_formtype SET form_rpt = ? WHERE form_type = 1"),
                     {QByteArray("RPT-TEMPLATE")});
        auto w = list();
        MessageScript script;
        // Yes to the name-used question asks for a name again; the second answer is then accepted
        // and the design form closed.
        script.answer(MsgButton::Yes);
        auto first = answerName(QStringLiteral("medical intake"), [] {
            answerName(QStringLiteral("Work Release Review"), [] { closeDesignedForm(); });
        });
        w->btnAdd->click();
        QVERIFY(first->reached);
        QCOMPARE(script.shownTexts(), QStringList{TfrmCfgClassInterview::NameUsedQuestion});
        // The new row is type 1, holds the base layout as its design and gets a report file
        // holding the template bytes.
        const QString key = formKey(*m_site, QStringLiteral("Work Release Review"));
        QVERIFY(!key.isEmpty());
        QCOMPARE(
            m_site
                ->scalar(QStringLiteral("SELECT FORM_TYPE FROM cfg_userdef_forms WHERE UNIQUEKEY = ?"), {key})
                .toInt(),
            1);
        QCOMPARE(
            m_site
                ->scalar(QStringLiteral("SELECT FORM_DFM FROM cfg_userdef_forms WHERE UNIQUEKEY = ?"), {key})
                .toByteArray(),
            UserFormLayouts::baseInterviewForm().write());
        QCOMPARE(fileBytes(reports() + QStringLiteral("Work Release Review.rpt")),
                 QByteArray("RPT-TEMPLATE"));
    }

    // A report file already exists for the name: Yes overwrites it with the template, No keeps it
    // and still adds the row, Cancel adds nothing.
    void addWithAnExistingReport_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("added");
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("yes overwrites") << int(MsgButton::Yes) << true << QByteArray("RPT-TEMPLATE");
        QTest::newRow("no keeps the file") << int(MsgButton::No) << true << QByteArray("OLD");
        QTest::newRow("cancel adds nothing") << int(MsgButton::Cancel) << false << QByteArray("OLD");
    }
    void addWithAnExistingReport()
    {
        QFETCH(int, answer);
        QFETCH(bool, added);
        QFETCH(QByteArray, file);
        // The answer's number is part of the name, so each data row uses its own row and file.
        const QString name = QStringLiteral("Existing Report %1").arg(answer);
        writeFile(m_forms->ReportFilePath(name), "OLD");
        auto w = list();
        MessageScript script;
        script.answer(MsgButton(answer));
        // The design-form probe is created only inside the prompt handler, after answerName
        // returns, so it is stored through a shared pointer the test reads after the click; on
        // Cancel none is queued.
        auto designed = std::make_shared<std::shared_ptr<ModalProbe>>();
        answerName(name, [added, designed] {
            if (added) *designed = closeDesignedForm();
        });
        w->btnAdd->click();
        if (added) QVERIFY(*designed && (*designed)->reached);
        QCOMPARE(script.shownTexts(), QStringList{TfrmCfgClassInterview::ReportExistsQuestion});
        QCOMPARE(!formKey(*m_site, name).isEmpty(), added);
        QCOMPARE(fileBytes(m_forms->ReportFilePath(name)), file);
    }

    // The row is posted before the report is written: a refused post leaves no file.
    void refusedPostWritesNoReport()
    {
        auto w = list();
        TKvMSQuery* q = w->Forms();
        // The list query's BeforePost handler is saved and replaced by one that throws, standing
        // for a post the database refuses.
        const DataSetHandler saved = q->event(DataSetEvent::BeforePost);
        q->setEvent(DataSetEvent::BeforePost,
                    [](DataSet*) { throw EKvException(QStringLiteral("Name taken meanwhile.")); });
        MessageScript script;
        script.answer(MsgButton::Ok);
        answerName(QStringLiteral("Lost Race"));
        w->btnAdd->click();
        // Restored right after the click so later slots post normally.
        q->setEvent(DataSetEvent::BeforePost, saved);
        // The exception's text is shown as is; no row and no report file remain, and the query is
        // back in Browse.
        QCOMPARE(script.shownTexts(), QStringList{QStringLiteral("Name taken meanwhile.")});
        QVERIFY(formKey(*m_site, QStringLiteral("Lost Race")).isEmpty());
        QVERIFY(!QFileInfo::exists(m_forms->ReportFilePath(QStringLiteral("Lost Race"))));
        QCOMPARE(q->state(), DataSetState::Browse);
    }

    void renameThenReportLooksForTheNewName()
    {
        m_site->exec(QStringLiteral("INSERT INTO cfg_userdef_forms (UNIQUEKEY, FORM_TYPE, FORM_NAME) "
                                    "VALUES ('RENAMEME', 1, 'Before Rename')"));
        auto w = list();
        QVERIFY(w->Forms()->locate(QStringLiteral("UNIQUEKEY"), QStringLiteral("RENAMEME")));
        answerName(QStringLiteral("After Rename"));
        // Renames the current row through the prompt; the database row is expected to carry the
        // new name.
        w->mniFormName->trigger();
        QCOMPARE(m_site
                     ->scalar(QStringLiteral(
                         "SELECT FORM_NAME FROM cfg_userdef_forms WHERE UNIQUEKEY = 'RENAMEME'"))
                     .toString(),
                 QStringLiteral("After Rename"));
        QStringList opened;
        // A quoted command makes RunReport hand the file to ShellOpen, so the opened path shows
        // which name Report used.
        m_forms->AssociatedCommand = [] { return QStringLiteral("\"C:\\CR\\CRW32.EXE\" \"%1\""); };
        m_forms->ShellOpen = [&](const QString& f) {
            opened << f;
            return 42;
        };
        w->mniReport->trigger();
        m_forms->AssociatedCommand = [] { return RptAssociatedCommand(); };
        // The report opened is the file for the new name.
        QCOMPARE(opened, QStringList{m_forms->ReportFilePath(QStringLiteral("After Rename"))});
    }

    void deleteAsksAndLeavesTheReport()
    {
        m_site->exec(QStringLiteral("INSERT INTO cfg_userdef_forms (UNIQUEKEY, FORM_TYPE, FORM_NAME) "
                                    "VALUES ('DELETEME', 1, 'Delete Me')"));
        writeFile(m_forms->ReportFilePath(QStringLiteral("Delete Me")), "R");
        auto w = list();
        QVERIFY(w->Forms()->locate(QStringLiteral("UNIQUEKEY"), QStringLiteral("DELETEME")));
        MessageScript script;
        // The first delete question is answered No, which keeps the row and the cursor on it; the
        // second, Yes, deletes it.
        script.answer(MsgButton::No).answer(MsgButton::Yes);
        w->btnDeleteClick();
        QVERIFY(!formKey(*m_site, QStringLiteral("Delete Me")).isEmpty());
        QVERIFY(w->Forms()->locate(QStringLiteral("UNIQUEKEY"), QStringLiteral("DELETEME")));
        w->btnDeleteClick();
        QCOMPARE(script.shownTexts(),
                 (QStringList{TfrmCfgClassInterview::DeleteQuestion(QStringLiteral("Delete Me")),
                              TfrmCfgClassInterview::DeleteQuestion(QStringLiteral("Delete Me"))}));
        QVERIFY(formKey(*m_site, QStringLiteral("Delete Me")).isEmpty());
        // Deleting the form leaves its report file on disk.
        QVERIFY(QFileInfo::exists(m_forms->ReportFilePath(QStringLiteral("Delete Me"))));
    }

    void commandsOnAnEmptyList()
    {
        // Moves every type 1 row to type 3 so the list opens empty.
        m_site->exec(QStringLiteral("UPDATE cfg_userdef_forms SET FORM_TYPE = 3 WHERE FORM_TYPE = 1"));
        auto w = list();
        MessageScript script;
        script.answer(MsgButton::Ok)
            .answer(MsgButton::Ok)
            .answer(MsgButton::Ok)
            .answer(MsgButton::Ok)
            .answer(MsgButton::Ok);
        w->mniFormName->trigger();
        w->mniForm->trigger();
        w->mniReport->trigger();
        w->mniFillIn->trigger();
        w->btnDeleteClick();
        // Each of the five commands shows the no-records message once instead of acting.
        QCOMPARE(script.shownTexts(), QStringList(5, TfrmCfgClassInterview::NoRecordsMessage));
        // The list is closed before the rows move back to type 1.
        w.reset();
        m_site->exec(QStringLiteral("UPDATE cfg_userdef_forms SET FORM_TYPE = 1 WHERE FORM_TYPE = 3"));
    }

    void anotherStationsLockRefusesTheRename()
    {
        m_site->exec(QStringLiteral("INSERT INTO cfg_userdef_forms (UNIQUEKEY, FORM_TYPE, FORM_NAME) "
                                    "VALUES ('LOCKEDFORM', 1, 'Locked Form')"));
        // Holds the row's editor lock as another station would, keyed by the row's key, query, key
        // field and filter.
        EditorLockHolder holder({m_site->iniFile(), QStringLiteral("LOCKEDFORM"),
                                 QStringLiteral("qryCfg_UserDef_Forms"), QStringLiteral("UNIQUEKEY"),
                                 QStringLiteral("FORM_TYPE=1")});
        QVERIFY(holder.locked());

        auto w = list();
        QVERIFY(w->Forms()->locate(QStringLiteral("UNIQUEKEY"), QStringLiteral("LOCKEDFORM")));
        MessageScript script;
        script.answer(MsgButton::Ok);
        answerName(QStringLiteral("Stolen Name"));
        w->mniFormName->trigger();
        // The rename is refused with one error naming the lock's holder; the query returns to
        // Browse and the stored name is unchanged.
        QCOMPARE(script.shown().size(), 1);
        QCOMPARE(script.shown().at(0).kind, MsgKind::Error);
        QVERIFY2(script.shown().at(0).text.contains(QStringLiteral("alice")),
                 qPrintable(script.shown().at(0).text));
        QCOMPARE(w->Forms()->state(), DataSetState::Browse);
        QCOMPARE(m_site
                     ->scalar(QStringLiteral(
                         "SELECT FORM_NAME FROM cfg_userdef_forms WHERE UNIQUEKEY = 'LOCKEDFORM'"))
                     .toString(),
                 QStringLiteral("Locked Form"));
    }
};

// QTEST_MAIN creates the QApplication the widgets need; the moc include is required because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestUserForms)
#include "tst_userforms.moc"
