// The booking and master-configuration setting providers: every property's group, name
// (spelling included), stored encoding and default, and their behaviour before the
// shared settings module exists.
#include "settings_fixture.h"

#include "platform/MessageService.h"
#include "settings/BookingIniProviderClass.h"
#include "settings/MastConfigIniProviderClass.h"
#include "settings/dmSharedINI.h"

#include <QTest>
#include <functional>
#include <memory>

namespace {

// One provider property: how to read it (as text, for comparison), how to write a
// non-default value, where it is stored and as what.
struct Property
{
    // Used as the data row's name, so failures name the property.
    const char* name;
    // Group and id must match the SharedINI VariableGroup and VariableId character for character,
    // spaces included.
    QString group;
    QString id;
    // Returns the property's value as text, so that bools, enums, ints and strings compare the
    // same way.
    std::function<QString()> get;
    QString defaultText;         // what get() gives without a row
    std::function<void()> write; // writes a value other than the default
    QString stored;              // what that write stores
    QString readBack;            // what get() gives afterwards
};

// Gives lower-case words for comparing get() results. The stored encoding written by the providers
// is upper case (TRUE/FALSE), which is why readBack and stored are kept apart.
QString b(bool v)
{
    return v ? QStringLiteral("true") : QStringLiteral("false");
}

// Built once, on the first call, and kept. The indices handed out by everyProperty_data therefore
// stay valid in everyProperty and withoutModule.
const QList<Property>& properties()
{
    using B = BookingIniProvider;
    using M = MastConfigIniProvider;
    const QString bk = QStringLiteral("Booking"), mc = QStringLiteral("MastConfig");
    // Bools are stored as TRUE/FALSE. ReleasePrintOption is stored as its number (rpAsk is "2").
    // MinimumForAdp is stored as a signed integer, and -15 shows that negatives survive. The
    // MastConfig ids default to empty text. Where a getter takes a default (240, false, true),
    // that is what it gives with no row. Every write stores a value different from the default.
    static const QList<Property> list = {
        {"ChargeCountsAreMandatory", bk, QStringLiteral("ChargeCountsMandatory"),
         [] { return b(B::GetChargeCountsAreMandatory()); }, QStringLiteral("true"),
         [] { B::SetChargeCountsAreMandatory(false); }, QStringLiteral("FALSE"), QStringLiteral("false")},
        {"BringSkillsForward", bk, QStringLiteral("BringInmateSkillsFowardOnFutureIncarceration"),
         [] { return b(B::GetBringSkillsForward()); }, QStringLiteral("true"),
         [] { B::SetBringSkillsForward(false); }, QStringLiteral("FALSE"), QStringLiteral("false")},
        {"JurisdictionIsRequired", bk, QStringLiteral("InmateJurisdictionMandatory"),
         [] { return b(B::GetJurisdictionIsRequired()); }, QStringLiteral("true"),
         [] { B::SetJurisdicitonIsRequired(false); }, QStringLiteral("FALSE"), QStringLiteral("false")},
        {"InmateStatusIsRequired", bk, QStringLiteral("InmateStatusMandatory"),
         [] { return b(B::GetInmateStatusIsRequired()); }, QStringLiteral("true"),
         [] { B::SetInmateStatusIsRequired(false); }, QStringLiteral("FALSE"), QStringLiteral("false")},
        {"VerifyObts", bk, QStringLiteral("VerifyOBTSPriorToRelease"), [] { return b(B::GetVerifyObts()); },
         QStringLiteral("true"), [] { B::SetVerifyObts(false); }, QStringLiteral("FALSE"),
         QStringLiteral("false")},
        {"SexOffenderRegistration", bk, QStringLiteral("SexualPredatorOrOffenderRegisterRequire"),
         [] { return b(B::GetSexOffenderRegistration()); }, QStringLiteral("true"),
         [] { B::SetSexOffenderRegistration(false); }, QStringLiteral("FALSE"), QStringLiteral("false")},
        {"ReleasePrintOption", bk, QStringLiteral("PrintReleaseSheet"),
         [] { return QString::number(int(B::GetReleasePrintOption())); }, QStringLiteral("0"),
         [] { B::SetReleasePrintOption(rpAsk); }, QStringLiteral("2"), QStringLiteral("2")},
        {"KeepFromDeleteCommentMandatory", bk, QStringLiteral("KeepFromDeletedCommentsMandatory"),
         [] { return b(B::GetKeepFromDeleteCommentMandatory()); }, QStringLiteral("true"),
         [] { B::SetKeepFromDeleteCommentMandatory(false); }, QStringLiteral("FALSE"),
         QStringLiteral("false")},
        {"MinimumForAdp", bk, QStringLiteral("MinimumMinutesToBeCountedForADPReport"),
         [] { return QString::number(B::GetMinimumForAdp(240)); }, QStringLiteral("240"),
         [] { B::SetMinimumForAdp(-15); }, QStringLiteral("-15"), QStringLiteral("-15")},
        {"AllowVisitDefault", bk, QStringLiteral("DefaultInmateAllowVisit"),
         [] { return b(B::GetAllowVisitDefault(false)); }, QStringLiteral("false"),
         [] { B::SetAllowVisitDefault(true); }, QStringLiteral("TRUE"), QStringLiteral("true")},
        {"CaseLevelMandatory", bk, QStringLiteral("CaseLevelMandatory"),
         [] { return b(B::GetCaseLevelMandatory(true)); }, QStringLiteral("true"),
         [] { B::SetCaseLevelMandatory(false); }, QStringLiteral("FALSE"), QStringLiteral("false")},
        {"AllowSealCase", bk, QStringLiteral("Seal Cases"), [] { return b(B::GetAllowSealCase()); },
         QStringLiteral("false"), [] { B::SetAllowSealCase(true); }, QStringLiteral("TRUE"),
         QStringLiteral("true")},
        {"CountyId", mc, QStringLiteral("DOCReportCountyId"), [] { return M::GetCountyId(); }, QString(),
         [] { M::SetCountyId(QStringLiteral("C-17")); }, QStringLiteral("C-17"), QStringLiteral("C-17")},
        {"FacilityId", mc, QStringLiteral("DOCReportFacilityId"), [] { return M::GetFacilityId(); },
         QString(), [] { M::SetFacilityId(QStringLiteral("F 9")); }, QStringLiteral("F 9"),
         QStringLiteral("F 9")},
    };
    return list;
}

} // namespace

class TestProviders : public SettingsTestCase
{
    Q_OBJECT
public:
    // Only the shared settings module is set up, which withoutModule then deletes.
    TestProviders() : SettingsTestCase(CaseModule::SharedIni) {}

private slots:
    void everyProperty_data();
    void everyProperty();
    // Reuses the same rows, so both cases cover every property.
    void withoutModule_data() { everyProperty_data(); }
    void withoutModule();
    void releasePrintReadsOnlyKnownOptions_data();
    void releasePrintReadsOnlyKnownOptions();

private:
};

void TestProviders::everyProperty_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < properties().size(); ++i)
        QTest::newRow(properties()[i].name) << i;
}

void TestProviders::everyProperty()
{
    QFETCH(int, index);
    const Property& p = properties()[index];
    MessageScript script;
    // The site holds no row yet, so get() must give the default.
    QCOMPARE(p.get(), p.defaultText);
    p.write();
    // Exactly one row, in the property's group, under its exact name, with its encoding.
    QCOMPARE(site->count(QStringLiteral("SELECT COUNT(*) FROM SharedINI")), 1);
    QCOMPARE(site->scalar(QStringLiteral("SELECT VariableGroup || '|' || VariableId || '|' || VariableValue"
                                         " FROM SharedINI"))
                 .toString(),
             p.group + QLatin1Char('|') + p.id + QLatin1Char('|') + p.stored);
    // Reading back decodes the stored text, for example "FALSE" to false.
    QCOMPARE(p.get(), p.readBack);
    // No property reads or writes with a box shown.
    QVERIFY(script.shown().isEmpty());
}

void TestProviders::withoutModule()
{
    QFETCH(int, index);
    const Property& p = properties()[index];
    // A stored value that differs from the default must not be read without the module.
    site->setSetting(p.group, p.id, p.stored);
    // With dtmSharedINI deleted, get() gives the default even though a different value is stored.
    // The write must still leave the group and id holding exactly the stored encoding.
    delete dtmSharedINI;
    QCOMPARE(p.get(), p.defaultText);
    p.write();
    QCOMPARE(site->settingRows(p.group, p.id),
             p.group + QLatin1Char('|') + p.id + QLatin1Char('|') + p.stored);
    // The module is recreated so that the next case finds it.
    dtmSharedINI = new TdtmSharedINI();
}

void TestProviders::releasePrintReadsOnlyKnownOptions_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("expected");
    QTest::newRow("always") << "0" << int(rpAlways);
    QTest::newRow("never") << "1" << int(rpNever);
    QTest::newRow("ask") << "2" << int(rpAsk);
    // Only 0, 1 and 2 map to options. Out-of-range numbers, negatives and words all read as
    // rpAlways, the default.
    QTest::newRow("out of range") << "7" << int(rpAlways);
    QTest::newRow("negative") << "-1" << int(rpAlways);
    QTest::newRow("word") << "ASK" << int(rpAlways);
}

void TestProviders::releasePrintReadsOnlyKnownOptions()
{
    QFETCH(QString, stored);
    QFETCH(int, expected);
    site->setSetting(QStringLiteral("Booking"), QStringLiteral("PrintReleaseSheet"), stored);
    QCOMPARE(int(BookingIniProvider::GetReleasePrintOption()), expected);
}

QTEST_MAIN(TestProviders)
#include "tst_providers.moc"
