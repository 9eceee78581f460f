// jailcfg-admin form: the text of a stream, copies that keep every byte, and a site's
// stored layouts moved to and from files, with damaged files refused before anything
// changes.
#include "FormStreamBytes.h"
#include "TestSite.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Outcome of one run of the admin tool. The status stays -1 when the process does not finish
// within the wait, and it becomes -2 when the process ends abnormally instead of exiting.
struct Run
{
    int status = -1;
    QString out, err;
};

// Runs the executable named by JAILCFG_ADMIN with "form" placed before the given arguments, and
// waits up to two minutes. Standard output and error are read as UTF-8 only after the process has
// finished.
Run admin(const QStringList& args)
{
    QProcess p;
    p.start(qEnvironmentVariable("JAILCFG_ADMIN"), QStringList{QStringLiteral("form")} + args);
    Run r;
    if (!p.waitForFinished(120000)) return r;
    // The exit code counts only on a normal exit. A crash maps to -2, so it can never match the 0,
    // 1 or 2 that the tests expect.
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Builds a root form with an 8-bit caption and a ten-byte extended Scale, and one child. The
// child's 0xF2 prefix carries child position 0, and its caption is a wide string, so text and copy
// both meet a prefix and two string encodings.
QByteArray layout(const QByteArray& caption)
{
    FormStreamBytes s;
    s.signature().object("TfrmClassificationInterview", "frmClassificationInterview");
    // This end closes the root's property list, so the label written next belongs to the root's
    // child list.
    s.name("Caption").string(caption).name("Scale").extended(extendedPointOne()).end();
    // The two ends after the label close its property list and its own empty child list. The end
    // on the next statement closes the root's child list.
    s.raw({0xF2})
        .int16(0)
        .object("TLabel", "lblHeading")
        .name("Caption")
        .wide(QStringLiteral("\u0416"))
        .end()
        .end();
    s.end();
    return s.bytes;
}

// Writes the bytes to a file in the temporary directory and returns its path. A failed open or a
// short write aborts the whole run through qFatal, so a later check never reads a half-written
// input.
QString saved(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// Returns the whole file, or an empty array when it cannot be opened. A missing output therefore
// compares unequal to any non-empty expectation.
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestFormAdmin : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (qEnvironmentVariable("JAILCFG_ADMIN").isEmpty())
            QSKIP("JAILCFG_ADMIN is not set (run through ctest)");
    }

    void textAndCopy()
    {
        QTemporaryDir dir;
        // The caption holds the single byte 0xE9, which must come out as é in the UTF-8 text that
        // the tool prints.
        const QByteArray stream = layout("Caf\xe9");
        const QString in = saved(dir, QStringLiteral("in.dfm"), stream);
        const Run text = admin({QStringLiteral("text"), in});
        QCOMPARE(text.status, 0);
        // Scale prints as 0.1 even though its ten stored bytes have no exact double. The child's
        // 0xF2 prefix shows up as its position [0] after the class name.
        QCOMPARE(text.out, QStringLiteral("object frmClassificationInterview: TfrmClassificationInterview\n"
                                          "  Caption = 'Caf\u00e9'\n"
                                          "  Scale = 0.1\n"
                                          "  object lblHeading: TLabel [0]\n"
                                          "    Caption = '\u0416'\n"
                                          "  end\n"
                                          "end\n"));

        // The copy must report identity and also produce a file equal to the input byte for byte.
        const QString out = dir.filePath(QStringLiteral("out.dfm"));
        const Run copy = admin({QStringLiteral("copy"), in, out});
        QCOMPARE(copy.status, 0);
        QVERIFY(copy.out.contains(QStringLiteral("identical to the input")));
        QCOMPARE(contents(out), stream);
    }

    // A damaged file names the offset of its fault; no output file appears and an
    // existing one is left as it was.
    void damagedFileIsRefused()
    {
        QTemporaryDir dir;
        const QByteArray stream = layout("Housing");
        // Dropping the last three bytes removes the closing ends. The reader runs out exactly
        // where the file stops, and that length is the offset the message must name.
        const QString in = saved(dir, QStringLiteral("in.dfm"), stream.left(stream.size() - 3));
        const Run text = admin({QStringLiteral("text"), in});
        QCOMPARE(text.status, 1);
        QVERIFY(text.out.isEmpty());
        QVERIFY2(text.err.contains(QStringLiteral("offset %1:").arg(stream.size() - 3)),
                 qPrintable(text.err));

        // An existing output holding "earlier" must survive a refused copy unchanged, and a
        // refused copy to a new path must create no file.
        const QString out = saved(dir, QStringLiteral("out.dfm"), "earlier");
        QCOMPARE(admin({QStringLiteral("copy"), in, out}).status, 1);
        QCOMPARE(contents(out), QByteArray("earlier"));
        QCOMPARE(admin({QStringLiteral("copy"), in, dir.filePath(QStringLiteral("new.dfm"))}).status, 1);
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("new.dfm"))));
        // Calling text with no file argument must give status 2, which is distinct from the status
        // 1 of a damaged file.
        QCOMPARE(admin({QStringLiteral("text")}).status, 2);
    }

    // Export writes the stored bytes; import stores a file that reads and refuses the
    // rest, leaving the stored layout as it was. Names reach the database as values only.
    void exportAndImport()
    {
        TestSite site;
        const QByteArray stored = layout("Housing");
        const QString insert = QStringLiteral(
            "INSERT INTO cfg_userdef_forms (UNIQUEKEY, FORM_TYPE, FORM_NAME, FORM_DFM) VALUES (?, 1, ?, ?)");
        // FORMKEY1 holds the layout. FORMKEY2 holds a null layout and is checked after each
        // import, to show that only the named row changes.
        site.exec(insert, {QStringLiteral("FORMKEY1"), QStringLiteral("Housing Form"), stored});
        site.exec(insert, {QStringLiteral("FORMKEY2"), QStringLiteral("Blank Form"),
                           QVariant(QMetaType::fromType<QByteArray>())});
        auto dfm = [&](const QString& key) {
            return site
                .scalar(QStringLiteral("SELECT FORM_DFM FROM cfg_userdef_forms WHERE UNIQUEKEY = ?"), {key})
                .toByteArray();
        };
        QTemporaryDir dir;
        const QString siteArg = QStringLiteral("--site=") + site.folder();

        const QString exported = dir.filePath(QStringLiteral("housing.dfm"));
        // The upper-case name still finds the row stored as "Housing Form", so export matches
        // names regardless of case.
        Run r = admin({QStringLiteral("export"), QStringLiteral("HOUSING FORM"), exported, siteArg});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QCOMPARE(contents(exported), stored);

        const QByteArray changed = layout("Needs");
        r = admin({QStringLiteral("import"), QStringLiteral("Housing Form"),
                   saved(dir, QStringLiteral("needs.dfm"), changed), siteArg});
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QCOMPARE(dfm(QStringLiteral("FORMKEY1")), changed);
        QVERIFY(dfm(QStringLiteral("FORMKEY2")).isNull());

        // The first 30 bytes of a valid layout must be refused with an offset. FORMKEY1 must keep
        // the layout from the earlier import.
        const QString damaged = saved(dir, QStringLiteral("damaged.dfm"), changed.left(30));
        r = admin({QStringLiteral("import"), QStringLiteral("Housing Form"), damaged, siteArg});
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(QStringLiteral("offset")), qPrintable(r.err));
        QCOMPARE(dfm(QStringLiteral("FORMKEY1")), changed);

        const QString valid = saved(dir, QStringLiteral("valid.dfm"), stored);
        // Neither name may match a row. The second one is built of quotes so that, spliced into
        // SQL text, it would match every row; afterwards both stored layouts must be as they were.
        for (const QString& name : {QStringLiteral("Unknown Form"), QStringLiteral("x' OR '1'='1")}) {
            r = admin({QStringLiteral("import"), name, valid, siteArg});
            QCOMPARE(r.status, 1);
            QVERIFY2(r.err.contains(QStringLiteral("no form named")), qPrintable(r.err));
        }
        QCOMPARE(dfm(QStringLiteral("FORMKEY1")), changed);
        QVERIFY(dfm(QStringLiteral("FORMKEY2")).isNull());

        // Exporting a row whose layout is null fails and creates no output file.
        r = admin({QStringLiteral("export"), QStringLiteral("Blank Form"),
                   dir.filePath(QStringLiteral("b.dfm")), siteArg});
        QCOMPARE(r.status, 1);
        QVERIFY2(r.err.contains(QStringLiteral("has no layout stored")), qPrintable(r.err));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("b.dfm"))));
    }
};

QTEST_GUILESS_MAIN(TestFormAdmin)
#include "tst_formadmin.moc"
