// The settings catalogue: every declaration against the stored group, name, encoding and
// default the family's programs use (written out here, not taken from the catalogue), a
// round trip through a site for each encoding, and the ranges refused where a value is typed.
#include "settings_fixture.h"

#include "platform/MessageService.h"
#include "server/DemoSite.h"
#include "server/SiteSchema.h"
#include "settings/SettingsCatalogue.h"
#include "settings/dmSharedINI.h"

#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

// One expected declaration. encoding is compared against the text EncodingName gives. A null
// defaultText means the declaration must have no default, while "" is a real empty default.
struct Stored
{
    const char* group;
    const char* name;
    const char* encoding;    // as EncodingName shows it
    const char* defaultText; // nullptr: each caller gives its own
};

// The stored settings, as the family's programs keep them.
const Stored kStored[] = {
    {"Booking", "ChargeCountsMandatory", "TRUE/FALSE", "TRUE"},
    {"Booking", "BringInmateSkillsFowardOnFutureIncarceration", "TRUE/FALSE", "TRUE"},
    {"Booking", "InmateJurisdictionMandatory", "TRUE/FALSE", "TRUE"},
    {"Booking", "InmateStatusMandatory", "TRUE/FALSE", "TRUE"},
    {"Booking", "VerifyOBTSPriorToRelease", "TRUE/FALSE", "TRUE"},
    {"Booking", "SexualPredatorOrOffenderRegisterRequire", "TRUE/FALSE", "TRUE"},
    {"Booking", "PrintReleaseSheet", "number", "0"},
    {"Booking", "KeepFromDeletedCommentsMandatory", "TRUE/FALSE", "TRUE"},
    {"Booking", "MinimumMinutesToBeCountedForADPReport", "number", "720"},
    {"Booking", "DefaultInmateAllowVisit", "TRUE/FALSE", nullptr},
    {"Booking", "CaseLevelMandatory", "TRUE/FALSE", nullptr},
    {"Booking", "Seal Cases", "TRUE/FALSE", "FALSE"},
    {"Booking", "KeepFromAtCellLevel", "TRUE/FALSE", "TRUE"},
    {"Booking", "DaysUntilNextReclass", "number", "30"},
    {"Booking", "PropertyDescriptionMandatory", "1/0", "0"},
    {"JailBook", "ScheduleMultipleVisitsOptions", "number", "1"},
    {"JailBook", "ShowICENumberOnWristBand", "TRUE/FALSE", "FALSE"},
    {"JailBook", "ShowPhonePinOnWristBand", "TRUE/FALSE", "FALSE"},
    {"JailBook", "ShowICENumberOnIDCards", "TRUE/FALSE", "FALSE"},
    {"JailBook", "ShowPhonePinOnIDCards", "TRUE/FALSE", "FALSE"},
    {"JailReports", "ShowWitnessSignatures", "TRUE/FALSE", "TRUE"},
    {"JailReports", "CaptureSignatures", "TRUE/FALSE", "FALSE"},
    {"UserStrings", "FingerPrintLabel", "text", "OBTS"},
    {"MastConfig", "DOCReportCountyId", "text", ""},
    {"MastConfig", "DOCReportFacilityId", "text", ""},
    {"JuvenileAges", "S", "number", "18"},
    {"JuvenileAges", "V", "number", "18"},
    {"JuvenileAges", "General", "number", "18"},
    {"Security", "MaxFailedLogins", "number", "5"},
    {"Security", "PasswordMaxAgeDays", "number", "0"},
    {"Security", "PasswordMinLength", "number", "8"},
    {"Security", "PasswordLetterAndDigit", "TRUE/FALSE", "TRUE"},
    {"JailLog", "WatchBeforeExpireMinutes", "number", "1"},
    {"JailBook", "WatchReleaseCompleteLogCodeKey", "text", ""},
    {"JailBook", "WatchSuspendLogCodeKey", "text", ""},
    {"JailBook", "WatchUnsuspendLogCodeKey", "text", ""},
    {"JailLog", "UseWatchExpiredSound", "TRUE/FALSE", "TRUE"},
    {"JailLog", "UseWatchBeforeExpireSound", "TRUE/FALSE", "TRUE"},
    {"JailLog", "WatchExpireWarningSound", "text", ""},
    {"Commissary", "SynchInterfaceDataWhenInmateReleased", "1/0", "0"},
    {"Commissary", "SynchInterfaceDataWhenInmateCheckOut", "1/0", "0"},
    {"Commissary", "SynchInterfaceInmateCheckOutWhenX", "number", "2"},
    {"JailScheduler", "SchedulerRefreshInerval", "number", "2500"},
    {"JailScheduler", "MaxRecordsInJailScheduleLog", "number", "200"},
    {"JailScheduler", "LoggingLevel", "number", "15"},
    {"JailBook", "CaptureFingerPrints", "1/0", "0"},
    {"JailBook", "CaptureFingerPrintsMinToCapture", "number", "10"},
    {"JailBook", "CaptureFingerPrintsMinPercentage", "number", "70"},
    {"Sentencing", "UseOptionalTimeIntervalToDefineDays", "TRUE/FALSE", "FALSE"},
    {"Sentencing", "OptionalTimeIntervalCalculationMinutes", "number", "1"},
    {"CustodyAssesment", "HighCustodyScore", "number", "0"},
    {"CustodyAssesment", "TotalCustodyScoreMax", "number", "0"},
    {"CustodyAssesment", "HighCustodyScoreMed1", "number", "0"},
    {"CustodyAssesment", "HighCustodyScoreMed2", "number", "0"},
    {"CustodyAssesment", "HighCustodyScoreMin1", "number", "0"},
};

} // namespace

// Uses the SharedIni module, so a fresh one exists for every test function that reads or writes
// through the catalogue.
class TestCatalogue : public SettingsTestCase
{
    Q_OBJECT
public:
    TestCatalogue() : SettingsTestCase(CaseModule::SharedIni) {}

private slots:

    void declaration_data();
    void declaration();
    void everyDeclarationIsListedOnce();
    void roundTrip_data();
    void roundTrip();
    void refusal_data();
    void refusal();
    void demoSiteWritesDeclaredValues();

private:
};

void TestCatalogue::declaration_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("defaultText"); // null: the caller's
    // One data row per table entry, named "group/name". A null default becomes a null QString, so
    // declaration can tell "no default" apart from the empty default.
    for (const Stored& s : kStored)
        QTest::newRow((QByteArray(s.group) + '/' + s.name).constData())
            << QString::fromLatin1(s.group) << QString::fromLatin1(s.name) << QString::fromLatin1(s.encoding)
            << (s.defaultText ? QString::fromLatin1(s.defaultText) : QString());
}

void TestCatalogue::declaration()
{
    QFETCH(QString, group);
    QFETCH(QString, name);
    QFETCH(QString, encoding);
    QFETCH(QString, defaultText);
    // Find is given the exact stored spelling. The comparisons below then check that the
    // declaration keeps that spelling and letter case.
    const SiteSetting* s = SettingsCatalogue::Find(group, name);
    QVERIFY(s);
    // Stored exactly so: letter case and spelling included.
    QCOMPARE(s->Group(), group);
    QCOMPARE(s->Name(), name);
    QCOMPARE(SettingsCatalogue::EncodingName(s->encoding), encoding);
    // HasDefault must agree with the table: false for the nullptr rows such as
    // DefaultInmateAllowVisit, true for the rest.
    QCOMPARE(s->HasDefault(), !defaultText.isNull());
    if (!defaultText.isNull()) QCOMPARE(s->DefaultText(), defaultText);
    // Every declaration must carry a non-empty meaning, which list --known prints.
    QVERIFY(qstrlen(s->meaning) > 0);
}

void TestCatalogue::everyDeclarationIsListedOnce()
{
    // Every declaration is checked above: nothing is declared that the list lacks.
    QCOMPARE(int(SettingsCatalogue::All().size()), int(std::size(kStored)));
    // Group and name are joined and uppercased, so two declarations differing only in letter case
    // count as duplicates.
    QSet<QString> seen;
    for (const SiteSetting* s : SettingsCatalogue::All()) {
        const QString key = (s->Group() + QLatin1Char('/') + s->Name()).toUpper();
        QVERIFY2(!seen.contains(key), qPrintable(key));
        seen.insert(key);
    }
    // Lookup ignores letter case but not blanks. "SealCases" finds nothing, while "seal cases"
    // returns the one SealCases declaration.
    QVERIFY(!SettingsCatalogue::Find(QStringLiteral("Booking"), QStringLiteral("SealCases")));
    QCOMPARE(SettingsCatalogue::Find(QStringLiteral("booking"), QStringLiteral("seal cases")),
             &SiteSettings::SealCases);
}

// Each row optionally seeds a stored text, then reads through the encoding's reader, writes a
// typed value and reads again. A stored text the reader cannot parse gives the default: "yes"
// reads as true and "x" reads as 18. For 1/0, only "1" counts as on, so "TRUE" reads false.
void TestCatalogue::roundTrip_data()
{
    QTest::addColumn<QString>("setting"); // group/name
    QTest::addColumn<QString>("before");  // the stored text before; null: no row
    QTest::addColumn<QString>("readBefore");
    QTest::addColumn<QString>("write");  // the typed value written
    QTest::addColumn<QString>("stored"); // the stored text after
    QTest::addColumn<QString>("readAfter");

    QTest::newRow("TRUE/FALSE") << "Booking/ChargeCountsMandatory" << QString() << "true"
                                << "false"
                                << "FALSE"
                                << "false";
    QTest::newRow("TRUE/FALSE, read in any case") << "Booking/Seal Cases"
                                                  << "True"
                                                  << "true"
                                                  << "false"
                                                  << "FALSE"
                                                  << "false";
    QTest::newRow("TRUE/FALSE, unreadable gives the default") << "JailReports/ShowWitnessSignatures"
                                                              << "yes"
                                                              << "true"
                                                              << "false"
                                                              << "FALSE"
                                                              << "false";
    QTest::newRow("1/0") << "Booking/PropertyDescriptionMandatory" << QString() << "false"
                         << "true"
                         << "1"
                         << "true";
    QTest::newRow("1/0, only 1 is on") << "Booking/PropertyDescriptionMandatory"
                                       << "TRUE"
                                       << "false"
                                       << "false"
                                       << "0"
                                       << "false";
    QTest::newRow("number") << "Booking/PrintReleaseSheet" << QString() << "0"
                            << "2"
                            << "2"
                            << "2";
    QTest::newRow("number, negative") << "JuvenileAges/General"
                                      << "x"
                                      << "18"
                                      << "-3"
                                      << "-3"
                                      << "-3";
    QTest::newRow("text") << "MastConfig/DOCReportCountyId" << QString() << ""
                          << "12 'A'"
                          << "12 'A'"
                          << "12 'A'";
    QTest::newRow("text with a default") << "UserStrings/FingerPrintLabel" << QString() << "OBTS"
                                         << "CJIS"
                                         << "CJIS"
                                         << "CJIS";
}

void TestCatalogue::roundTrip()
{
    QFETCH(QString, setting);
    QFETCH(QString, before);
    QFETCH(QString, readBefore);
    QFETCH(QString, write);
    QFETCH(QString, stored);
    QFETCH(QString, readAfter);
    // "Booking/Seal Cases" splits into "Booking" and "Seal Cases". Section 1 with no end keeps the
    // rest, so any later slash stays in the name.
    const SiteSetting* s = SettingsCatalogue::Find(setting.section('/', 0, 0), setting.section('/', 1));
    QVERIFY(s);
    // A null "before" leaves the setting without a row, so the first read shows the declared
    // default.
    if (!before.isNull()) site->setSetting(s->Group(), s->Name(), before);

    // Turns each encoding's reading into text for comparison: booleans as "true" or "false",
    // numbers in decimal, text as stored. The Text case breaks out of the switch to the final
    // return.
    auto read = [s]() -> QString {
        switch (s->encoding) {
        case SettingEncoding::TrueFalse:
        case SettingEncoding::OneZero:
            return SettingsCatalogue::ReadBoolean(*s) ? "true" : "false";
        case SettingEncoding::Number:
            return QString::number(SettingsCatalogue::ReadInteger(*s));
        case SettingEncoding::Text:
            break;
        }
        return SettingsCatalogue::ReadText(*s);
    };
    MessageScript script;
    QCOMPARE(read(), readBefore);
    switch (s->encoding) {
    case SettingEncoding::TrueFalse:
    case SettingEncoding::OneZero:
        // The encoding decides the stored form of the same boolean: false is stored as "FALSE" for
        // TRUE/FALSE and "0" for 1/0, and true as "1" for 1/0.
        SettingsCatalogue::WriteBoolean(*s, write == QLatin1String("true"));
        break;
    case SettingEncoding::Number:
        // "-3" becomes -3 and is stored back as "-3", showing that negative numbers pass through
        // unchanged.
        SettingsCatalogue::WriteInteger(*s, write.toInt());
        break;
    case SettingEncoding::Text:
        SettingsCatalogue::WriteText(*s, write);
        break;
    }
    // Exactly one row is expected, holding the stored text in the encoding's form.
    QCOMPARE(site->settingRows(s->Group(), s->Name()), s->Group() + '|' + s->Name() + '|' + stored);
    QCOMPARE(read(), readAfter);
    // No read or write in this sequence may show a message.
    QVERIFY(script.shown().isEmpty());
}

void TestCatalogue::refusal_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("refused");
    // Ranges are checked on the trimmed number. 15 passes PasswordMinLength, 16 fails, 0 fails
    // DaysUntilNextReclass and " 1 " passes. "12.5" fails where a range exists. A number without a
    // range and any boolean text, even "maybe", are accepted.
    QTest::newRow("at the maximum") << "Security/PasswordMinLength"
                                    << "15" << false;
    QTest::newRow("above the maximum") << "Security/PasswordMinLength"
                                       << "16" << true;
    QTest::newRow("below the minimum") << "Booking/DaysUntilNextReclass"
                                       << "0" << true;
    QTest::newRow("at the minimum, blanks around") << "Booking/DaysUntilNextReclass"
                                                   << " 1 " << false;
    QTest::newRow("no number where a range applies") << "Booking/MinimumMinutesToBeCountedForADPReport"
                                                     << "12.5" << true;
    QTest::newRow("a number without a range") << "Booking/PrintReleaseSheet"
                                              << "7" << false;
    QTest::newRow("a boolean is stored as given") << "Booking/Seal Cases"
                                                  << "maybe" << false;
}

void TestCatalogue::refusal()
{
    QFETCH(QString, setting);
    QFETCH(QString, text);
    QFETCH(bool, refused);
    const SiteSetting* s = SettingsCatalogue::Find(setting.section('/', 0, 0), setting.section('/', 1));
    QVERIFY(s);
    // Refusal returns an empty string when the text is accepted. Otherwise it returns a reason
    // that names the setting.
    const QString why = SettingsCatalogue::Refusal(*s, text);
    QCOMPARE(!why.isEmpty(), refused);
    if (refused) QVERIFY2(why.contains(s->Name()), qPrintable(why));
}

void TestCatalogue::demoSiteWritesDeclaredValues()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("demo.db"));
    // The demo data goes into a fresh database in a temporary folder, which is deleted when dir
    // goes out of scope.
    SiteSchema::migrate(file);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("demo"));
        db.setDatabaseName(file);
        QVERIFY(db.open());
        DemoSite::populate(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("demo"));

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("demo-read"));
    db.setDatabaseName(file);
    QVERIFY(db.open());
    {
        // Each row the demo wrote must be a declared setting, in its exact spelling, accepted by
        // Refusal and stored in its declared encoding.
        QSqlQuery q(QStringLiteral("SELECT VariableGroup, VariableId, VariableValue FROM SharedINI"), db);
        int rows = 0;
        while (q.next()) {
            ++rows;
            const QString where = q.value(0).toString() + QLatin1Char('/') + q.value(1).toString();
            const SiteSetting* s = SettingsCatalogue::Find(q.value(0).toString(), q.value(1).toString());
            QVERIFY2(s, qPrintable(where + " is not declared"));
            QCOMPARE(q.value(0).toString(), s->Group());
            QCOMPARE(q.value(1).toString(), s->Name());
            const QString value = q.value(2).toString();
            QVERIFY2(SettingsCatalogue::Refusal(*s, value).isEmpty(), qPrintable(where));
            // Stored in the declared encoding.
            switch (s->encoding) {
            case SettingEncoding::TrueFalse:
                QVERIFY2(value == QLatin1String("TRUE") || value == QLatin1String("FALSE"),
                         qPrintable(where));
                break;
            case SettingEncoding::OneZero:
                QVERIFY2(value == QLatin1String("1") || value == QLatin1String("0"), qPrintable(where));
                break;
            case SettingEncoding::Number:
                // Converting to int and back must give the same text, so forms such as " 5", "05"
                // or "5x" fail.
                QCOMPARE(QString::number(value.toInt()), value);
                break;
            case SettingEncoding::Text:
                break;
            }
        }
        // More than ten rows is required, so a demo that writes no settings cannot pass trivially.
        QVERIFY(rows > 10);
    }
    db.close();
    // The handle is reset before removeDatabase for the same reason as the inner scope above.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("demo-read"));
}

QTEST_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
