// The shared settings module: how stored texts read as booleans and integers, what each
// writer stores, updates in place in the caller's letter case, values that must reach
// the table untouched, and the one error box per failing operation.
#include "settings_fixture.h"

#include "foundation/KvUniqueID.h"
#include "platform/MessageService.h"
#include "settings/dmSharedINI.h"

#include <QTest>
#include <memory>

// Each case gets a fresh TdtmSharedINI from prepareCase and the fixture's site through site. The
// site helpers setSetting, exec, settingRows, scalar and count reach the SharedINI table directly,
// so each expectation is checked against what is stored, not only against what the module reads
// back. A MessageScript made in a case records every box shown while it lives, and each expected
// box has an Ok answer queued before the call that shows it.
class TestSharedIni : public SettingsTestCase
{
    Q_OBJECT
private slots:
    void readRules_data();
    void readRules();
    void writerEncodings_data();
    void writerEncodings();
    void updateTakesCallersCaseAndKeepsOneRow();
    void storedFormsReadAsTheDatasetGivesThem_data();
    void storedFormsReadAsTheDatasetGivesThem();
    void awkwardValuesRoundTrip_data();
    void awkwardValuesRoundTrip();
    void overlongTextIsRefused();
    void unreachableDatabaseShowsOneBoxAndDefault();
    void unreachableDatabaseWritesNothing();

private:
    // A new module for every case, so nothing the module holds carries over from one case to the
    // next.
    void prepareCase() override { module = std::make_unique<TdtmSharedINI>(); }
    // Released at the end of each case; in the unreachable-database cases this frees the module
    // made mid-case.
    void finishCase() override { module.reset(); }

    std::unique_ptr<TdtmSharedINI> module;
};

// The rows set the read rules. A boolean read gives true only for "1" or "true" in any letter
// case, and false only for "0" or "false" in any letter case. Anything else, empty included, gives
// the caller's default. An integer read accepts only plain decimal text, with or without a minus
// sign, that fits in an int. So "12abc", "12.0", "0x10" and "99999999999" all give the default 7.
void TestSharedIni::readRules_data()
{
    // stored: null QString = no row. Boolean read with default true and with default
    // false; integer read with default 7.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("boolWhenDefaultTrue");
    QTest::addColumn<bool>("boolWhenDefaultFalse");
    QTest::addColumn<int>("integer");
    QTest::newRow("no row") << QString() << true << false << 7;
    QTest::newRow("empty") << QStringLiteral("") << true << false << 7;
    QTest::newRow("1") << QStringLiteral("1") << true << true << 1;
    QTest::newRow("0") << QStringLiteral("0") << false << false << 0;
    QTest::newRow("TRUE") << QStringLiteral("TRUE") << true << true << 7;
    QTest::newRow("true") << QStringLiteral("true") << true << true << 7;
    QTest::newRow("True") << QStringLiteral("True") << true << true << 7;
    QTest::newRow("FALSE") << QStringLiteral("FALSE") << false << false << 7;
    QTest::newRow("fAlSe") << QStringLiteral("fAlSe") << false << false << 7;
    QTest::newRow("yes") << QStringLiteral("yes") << true << false << 7;
    QTest::newRow("2") << QStringLiteral("2") << true << false << 2;
    // "-1" parses as the integer -1 but is not one of the boolean words, so each boolean read
    // returns its default.
    QTest::newRow("-1 is not true here") << QStringLiteral("-1") << true << false << -1;
    QTest::newRow("negative") << QStringLiteral("-250") << true << false << -250;
    QTest::newRow("garbage after digits") << QStringLiteral("12abc") << true << false << 7;
    QTest::newRow("decimal point") << QStringLiteral("12.0") << true << false << 7;
    QTest::newRow("hex") << QStringLiteral("0x10") << true << false << 7;
    QTest::newRow("too big") << QStringLiteral("99999999999") << true << false << 7;
}

void TestSharedIni::readRules()
{
    QFETCH(QString, stored);
    QFETCH(bool, boolWhenDefaultTrue);
    QFETCH(bool, boolWhenDefaultFalse);
    QFETCH(int, integer);
    // A null stored text leaves the table with no row, while an empty one inserts a row whose
    // value is empty.
    if (!stored.isNull()) site->setSetting(QStringLiteral("Booking"), QStringLiteral("X"), stored);
    MessageScript script; // no box expected
    QCOMPARE(module->GetBooleanValue(QStringLiteral("Booking"), QStringLiteral("X"), true),
             boolWhenDefaultTrue);
    QCOMPARE(module->GetBooleanValue(QStringLiteral("Booking"), QStringLiteral("X"), false),
             boolWhenDefaultFalse);
    QCOMPARE(module->GetIntegerValue(QStringLiteral("Booking"), QStringLiteral("X"), 7), integer);
    // A string read returns the stored text as it is, empty included; "dflt" comes back only when
    // there is no row.
    QCOMPARE(module->GetStringValue(QStringLiteral("Booking"), QStringLiteral("X"), QStringLiteral("dflt")),
             stored.isNull() ? QStringLiteral("dflt") : stored);
    // A row counts as existing even when its value is empty or does not read as a number.
    QCOMPARE(module->CheckIfExist(QStringLiteral("Booking"), QStringLiteral("X")), !stored.isNull());
    // A read that falls back to its default is not an error: none of these reads shows a box.
    QVERIFY(script.shown().isEmpty());
}

// writer picks one of the module's write calls by index. expected is both the text passed to the
// two string writers and the text each writer leaves in the table.
void TestSharedIni::writerEncodings_data()
{
    QTest::addColumn<int>("writer");
    QTest::addColumn<QString>("expected");
    QTest::newRow("boolean true") << 0 << QStringLiteral("TRUE");
    QTest::newRow("boolean false") << 1 << QStringLiteral("FALSE");
    // Passing the int 2 to the boolean writer stores "2", not "TRUE". The read rules above then
    // give the caller's default for it.
    QTest::newRow("integer-valued boolean") << 2 << QStringLiteral("2");
    QTest::newRow("negative integer") << 3 << QStringLiteral("-42");
    QTest::newRow("string") << 4 << QStringLiteral("Cell Block A");
    QTest::newRow("variable value") << 5 << QStringLiteral("x");
}

void TestSharedIni::writerEncodings()
{
    QFETCH(int, writer);
    QFETCH(QString, expected);
    const QString g = QStringLiteral("Grp"), id = QStringLiteral("Name");
    MessageScript script;
    switch (writer) {
    case 0:
        module->WriteBooleanValue(g, id, true);
        break;
    case 1:
        module->WriteBooleanValue(g, id, false);
        break;
    case 2:
        module->WriteBooleanValue(g, id, 2);
        break;
    case 3:
        module->WriteIntegerValue(g, id, -42);
        break;
    case 4:
        module->WriteStringValue(g, id, expected);
        break;
    case 5:
        module->WriteVariableValue(g, id, expected);
        break;
    }
    QVERIFY(script.shown().isEmpty());
    // The row is compared as group, id and value joined by "|". For the boolean-true case that is
    // "Grp|Name|TRUE".
    QCOMPARE(site->settingRows(g, id), QStringLiteral("Grp|Name|") + expected);
    // The key comes from the server's key function: a well-formed 22-character key.
    const QString key =
        site->scalar(QStringLiteral("SELECT UNIQUEKEY FROM SharedINI WHERE VariableId = 'Name'")).toString();
    QVERIFY2(IsUniqueKey(key), qPrintable(key));
}

// A row stored as "booking"/"seal cases" is updated by a write naming "Booking"/"Seal Cases". The
// lookup ignores letter case, the table keeps its one row, and the group and id take the writer's
// spelling.
void TestSharedIni::updateTakesCallersCaseAndKeepsOneRow()
{
    site->setSetting(QStringLiteral("booking"), QStringLiteral("seal cases"), QStringLiteral("FALSE"));
    const QString key = site->scalar(QStringLiteral("SELECT UNIQUEKEY FROM SharedINI")).toString();
    MessageScript script;
    module->WriteBooleanValue(QStringLiteral("Booking"), QStringLiteral("Seal Cases"), true);
    QCOMPARE(site->count(QStringLiteral("SELECT COUNT(*) FROM SharedINI")), 1);
    QCOMPARE(site->settingRows(QStringLiteral("Booking"), QStringLiteral("Seal Cases")),
             QStringLiteral("Booking|Seal Cases|TRUE"));
    // The key read before the write is still the row's key, so the write updated the row instead
    // of inserting a new one.
    QCOMPARE(site->scalar(QStringLiteral("SELECT UNIQUEKEY FROM SharedINI")).toString(), key);
    // After the write, a read in all upper case still finds the row and gives true.
    QVERIFY(module->GetBooleanValue(QStringLiteral("BOOKING"), QStringLiteral("SEAL CASES"), false));
}

void TestSharedIni::storedFormsReadAsTheDatasetGivesThem_data()
{
    // stored by another program: a NULL (read as empty, not as the default), trailing
    // blanks (trimmed, leading ones kept), the name asked for in other letter case
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("askedGroup");
    QTest::addColumn<QString>("askedId");
    QTest::addColumn<QString>("expected");
    QTest::newRow("null") << QVariant() << "Booking"
                          << "X"
                          << "";
    QTest::newRow("trailing blanks") << QVariant(QStringLiteral(" ab c   ")) << "Booking"
                                     << "X"
                                     << " ab c";
    QTest::newRow("other letter case") << QVariant(QStringLiteral("v")) << "BOOKING"
                                       << "x"
                                       << "v";
}

void TestSharedIni::storedFormsReadAsTheDatasetGivesThem()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, askedGroup);
    QFETCH(QString, askedId);
    QFETCH(QString, expected);
    // The row goes in with a bound value and not through the module's writers. This lets a NULL
    // and trailing blanks reach the table exactly as another program could leave them.
    site->exec(QStringLiteral("INSERT INTO SharedINI (VariableGroup, VariableId, VariableValue, UNIQUEKEY) "
                              "VALUES ('Booking', 'X', ?, 'K0000000000000000000001')"),
               {stored});
    MessageScript script; // no box expected
    // For the null row the result is "", not "dflt": a row that exists does not yield the default.
    QCOMPARE(module->GetStringValue(askedGroup, askedId, QStringLiteral("dflt")), expected);
    QVERIFY(script.shown().isEmpty());
}

// Each value, from quotes and statement text to the empty string, comes back from the table
// character for character.
void TestSharedIni::awkwardValuesRoundTrip_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("quotes") << QStringLiteral("O'Brien said \"hi\"");
    QTest::newRow("statement text") << QStringLiteral("x'; DROP TABLE SharedINI; --");
    QTest::newRow("semicolons and line breaks") << QStringLiteral("a;b\r\nc\nd");
    QTest::newRow("parameter marks") << QStringLiteral(":VariableGroup ? &Where");
    QTest::newRow("accents") << QStringLiteral("Zelle Nr. 5 — Größe ÄÖÜ");
    QTest::newRow("empty") << QStringLiteral("");
}

void TestSharedIni::awkwardValuesRoundTrip()
{
    QFETCH(QString, value);
    MessageScript script;
    module->WriteStringValue(QStringLiteral("JailUserStrings"), QStringLiteral("Label1"), value);
    QCOMPARE(module->GetStringValue(QStringLiteral("JailUserStrings"), QStringLiteral("Label1"),
                                    QStringLiteral("none")),
             value);
    // settingRows still finds the table and the row after "x'; DROP TABLE SharedINI; --" is
    // written, so that text was stored only as a value.
    QCOMPARE(site->settingRows(QStringLiteral("JailUserStrings"), QStringLiteral("Label1")),
             QStringLiteral("JailUserStrings|Label1|") + value);
    QVERIFY(script.shown().isEmpty());
}

// Two writes are refused: one with a 101-character value, one with a 101-character id. Each shows
// one error box, and neither changes nor adds a row.
void TestSharedIni::overlongTextIsRefused()
{
    site->setSetting(QStringLiteral("G"), QStringLiteral("N"), QStringLiteral("old"));
    MessageScript script;
    script.answer(MsgButton::Ok).answer(MsgButton::Ok);
    module->WriteStringValue(QStringLiteral("G"), QStringLiteral("N"), QString(101, QLatin1Char('v')));
    module->WriteStringValue(QStringLiteral("G"), QString(101, QLatin1Char('n')), QStringLiteral("v"));
    QCOMPARE(script.shown().size(), 2);
    for (const MsgRecord& box : script.shown()) {
        QCOMPARE(box.kind, MsgKind::Error);
        // Both boxes name WriteVariableValue, so WriteStringValue does its writing through that
        // method.
        QVERIFY2(box.text.endsWith(QStringLiteral(" / Procedure : TdtmSharedINI.WriteVariableValue")),
                 qPrintable(box.text));
    }
    // The earlier row keeps "old" and the table keeps its single row, so the long id got no row
    // either.
    QCOMPARE(site->settingRows(QStringLiteral("G"), QStringLiteral("N")), QStringLiteral("G|N|old"));
    QCOMPARE(site->count(QStringLiteral("SELECT COUNT(*) FROM SharedINI")), 1);
    // Exactly 100 characters still fit.
    module->WriteStringValue(QStringLiteral("G"), QStringLiteral("N"), QString(100, QLatin1Char('v')));
    // The 100-character value is read back whole: the limit sits between 100 and 101 characters.
    QCOMPARE(module->GetStringValue(QStringLiteral("G"), QStringLiteral("N"), QString()),
             QString(100, QLatin1Char('v')));
}

// With the database removed, each failing read shows exactly one error box and still returns a
// value.
void TestSharedIni::unreachableDatabaseShowsOneBoxAndDefault()
{
    SettingsSite gone;
    gone.removeDatabase();
    // Made anew only after the database is removed, so this module works against the site without
    // one.
    module = std::make_unique<TdtmSharedINI>();
    MessageScript script;
    script.answer(MsgButton::Ok);
    QCOMPARE(
        module->GetBooleanValue(QStringLiteral("Booking"), QStringLiteral("ChargeCountsMandatory"), true),
        true);
    QCOMPARE(script.shown().size(), 1);
    QCOMPARE(script.shown().at(0).kind, MsgKind::Error);
    // The boolean read's box names GetStringValue. So the boolean read gets its text through
    // GetStringValue and shows no box of its own.
    QVERIFY2(
        script.shown().at(0).text.endsWith(QStringLiteral(" / Procedure : TdtmSharedINI.GetStringValue")),
        qPrintable(script.shown().at(0).text));

    // Two more answers, one for each of the two reads that follow.
    script.answer(MsgButton::Ok).answer(MsgButton::Ok);
    QCOMPARE(module->GetIntegerValue(QStringLiteral("Booking"), QStringLiteral("Minutes"), 15), 15);
    // A failing string read gives an empty string, not the caller's "dflt". The failing integer
    // read above gives its default, 15.
    QCOMPARE(
        module->GetStringValue(QStringLiteral("Booking"), QStringLiteral("Text"), QStringLiteral("dflt")),
        QString());
    // One box from the boolean read plus one from each later read: three in all.
    QCOMPARE(script.shown().size(), 3);
}

void TestSharedIni::unreachableDatabaseWritesNothing()
{
    SettingsSite gone;
    gone.removeDatabase();
    module = std::make_unique<TdtmSharedINI>();
    MessageScript script;
    // Three answers: one for the direct CheckIfExist call and two for the write that follows it.
    script.answer(MsgButton::Ok).answer(MsgButton::Ok).answer(MsgButton::Ok);
    // The failed existence check answers true, so the write tries an update, which
    // fails in turn: two boxes, each naming its operation.
    QVERIFY(module->CheckIfExist(QStringLiteral("G"), QStringLiteral("N")));
    module->WriteVariableValue(QStringLiteral("G"), QStringLiteral("N"), QStringLiteral("v"));
    QCOMPARE(script.shown().size(), 3);
    QVERIFY(script.shown().at(0).text.endsWith(QStringLiteral(" / Procedure : TdtmSharedINI.CheckIfExist")));
    QVERIFY(script.shown().at(1).text.endsWith(QStringLiteral(" / Procedure : TdtmSharedINI.CheckIfExist")));
    QVERIFY(script.shown().at(2).text.endsWith(
        QStringLiteral(" / Procedure : TdtmSharedINI.WriteVariableValue")));
    // None of the failing calls created the database file again.
    QVERIFY(!QFile::exists(gone.databaseFile()));
}

QTEST_MAIN(TestSharedIni)
#include "tst_sharedini.moc"
