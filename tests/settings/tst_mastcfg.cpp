// The master configuration module: the juvenile ages and its own shared-settings rules,
// the agency items for the primary agency, the signed-in user's agency and a mobile
// installation, next numbers and their failure message, server keys, divisions, the
// logo, new-row keys, the calculated call number and the court rule.
#include "settings_fixture.h"

#include "foundation/KvConfigInfo.h"
#include "foundation/KvMSAccess.h"
#include "foundation/KvUniqueID.h"
#include "platform/MessageService.h"
#include "session/dmAccess.h"
#include "settings/dmMastCfg.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

class TestMastCfg : public SettingsTestCase
{
    Q_OBJECT
public:
    // The server key given here is the one the next-number cases expect in CfgNextNumber rows and
    // in the failure text, so changing it means changing those expectations too.
    TestMastCfg() : SettingsTestCase(CaseModule::MastCfg, QStringLiteral("SRVKEY-TEST")) {}

private slots:
    void juvenileAges_data();
    void juvenileAges();
    void readBoolRule_data();
    void readBoolRule();
    void readBoolRefusesOtherTexts_data();
    void readBoolRefusesOtherTexts();
    void writerInsertsThenUpdates();
    void writerShowsItsError();
    void agencyItems_data();
    void agencyItems();
    void agencyFollowsSignedInUser();
    void agencyOfMobileInstallation();
    void agencyInfoWithoutAgency();
    void nextNumber();
    void nextNumberFailureMessage();
    void nextNumberWithDatabaseGone();
    void serverKey();
    void employeeDivision();
    void logo();
    void newRowsGetKeys();
    void callNumberTrimmed();
    void courtRule_data();
    void courtRule();
    void credentialsFileOverlay();

private:
    void prepareSite() override;
    void finishCase() override;

    // Unique key that addAgency returns for the primary agency. agencyFollowsSignedInUser compares
    // it with GetAgencyInfo("UNIQUEKEY"), and logo uses it as the CFGLOGO agency.
    QString primaryKey;
    // Unique key of the second agency, used the same way for the signed-in city user and for the
    // logo that must not be picked.
    QString cityKey;
};

// Seeds the data the cases rely on: two agencies, a user tied to the second one and a user with no
// agency.
void TestMastCfg::prepareSite()
{
    // This title appears in the next-number failure text ("...for Jail Configuration Module."), so
    // nextNumberFailureMessage depends on it.
    MessageService::setApplicationTitle(QStringLiteral("Jail Configuration Module"));
    // The true flag makes this the agency that GetAgencyInfo answers for when no user agency
    // applies. SRV-ACSO is the server key that serverKey expects for it.
    primaryKey = site->addAgency(QStringLiteral("ACSO"), QStringLiteral("Alder County Sheriff's Office"),
                                 true, QStringLiteral("SRV-ACSO"));
    cityKey = site->addAgency(QStringLiteral("BFPD"), QStringLiteral("Brennan Falls Police"), false);
    // CITYUSER lets agencyFollowsSignedInUser see the agency switch. Its personnel number P100 is
    // the employee that employeeDivision and callNumberTrimmed look up.
    site->addUserWithAgency(QStringLiteral("CITYUSER"), QStringLiteral("P100"), QStringLiteral("BFPD"));
    // An empty agency, which agencyFollowsSignedInUser expects to fall back to the primary agency.
    // P200 also has no division.
    site->addUserWithAgency(QStringLiteral("NOAGENCY"), QStringLiteral("P200"), QString());
}

void TestMastCfg::finishCase()
{
    // Each case that creates a TdtmAccess leaves it here, and deleting and nulling it means the
    // next case starts with no signed-in user. The first check in agencyFollowsSignedInUser relies
    // on that.
    delete dtmAccess;
    dtmAccess = nullptr;
}

void TestMastCfg::juvenileAges_data()
{
    QTest::addColumn<QString>("suspect");
    QTest::addColumn<QString>("victim");
    QTest::addColumn<QString>("general");
    QTest::addColumn<QList<int>>("ages");
    // A null text means no row is written, so each age falls back to 18.
    QTest::newRow("no rows") << QString() << QString() << QString() << QList<int>{18, 18, 18};
    QTest::newRow("stored") << "16"
                            << "17"
                            << "21" << QList<int>{16, 17, 21};
    // Non-numeric, empty and fractional texts are all refused as ages and give the default 18.
    // This shows that only whole numbers are taken.
    QTest::newRow("not numbers") << "x"
                                 << ""
                                 << "16.5" << QList<int>{18, 18, 18};
}

void TestMastCfg::juvenileAges()
{
    QFETCH(QString, suspect);
    QFETCH(QString, victim);
    QFETCH(QString, general);
    QFETCH(QList<int>, ages);
    // isNull rather than isEmpty, so that the empty victim text in "not numbers" is really stored
    // as a row instead of being skipped.
    if (!suspect.isNull()) site->setSetting(QStringLiteral("JuvenileAges"), QStringLiteral("S"), suspect);
    if (!victim.isNull()) site->setSetting(QStringLiteral("JuvenileAges"), QStringLiteral("V"), victim);
    if (!general.isNull())
        site->setSetting(QStringLiteral("JuvenileAges"), QStringLiteral("General"), general);
    // The ages are read when DoCreate runs, so it is called after the rows are written.
    dtmMastCfg->DoCreate();
    QCOMPARE((QList<int>{dtmMastCfg->JuvenileSuspectAge(), dtmMastCfg->JuvenileVictimAge(),
                         dtmMastCfg->JuvenileAge()}),
             ages);
    // The creation handler also read the geography labels (the site's standard view).
    QCOMPARE(MastCfgGeoLabels().PrimaryAreaLabel, QStringLiteral("ZONE"));
    // The site's standard view supplies ten area names, and this count must follow it.
    QCOMPARE(MastCfgGeoLabels().AreaNames.size(), 10);
    QCOMPARE(dtmMastCfg->tblEMPMAST_TableName, QStringLiteral("EMPMAST"));
}

void TestMastCfg::readBoolRule_data()
{
    QTest::addColumn<QString>("stored"); // null: no row
    QTest::addColumn<bool>("defaultValue");
    QTest::addColumn<bool>("expected");
    QTest::newRow("no row, default true") << QString() << true << true;
    QTest::newRow("no row, default false") << QString() << false << false;
    // Numeric texts are read by value: any nonzero number ("-1", "2") is true and zero ("0",
    // "0.0") is false. The default is used only when there is no row.
    QTest::newRow("-1") << "-1" << false << true;
    QTest::newRow("0") << "0" << true << false;
    QTest::newRow("2") << "2" << false << true;
    QTest::newRow("0.0") << "0.0" << true << false;
    // The words true and false are matched regardless of case.
    QTest::newRow("TrUe") << "TrUe" << false << true;
    QTest::newRow("FALSE") << "FALSE" << true << false;
}

void TestMastCfg::readBoolRule()
{
    QFETCH(QString, stored);
    QFETCH(bool, defaultValue);
    QFETCH(bool, expected);
    if (!stored.isNull()) site->setSetting(QStringLiteral("G"), QStringLiteral("B"), stored);
    QCOMPARE(dtmMastCfg->SharedIniReadBool(QStringLiteral("G"), QStringLiteral("B"), defaultValue), expected);
    // SharedIniCheckIfExist reports only whether a row is present, whatever its value.
    QCOMPARE(dtmMastCfg->SharedIniCheckIfExist(QStringLiteral("G"), QStringLiteral("B")), !stored.isNull());
}

void TestMastCfg::readBoolRefusesOtherTexts_data()
{
    QTest::addColumn<QString>("stored");
    // None of these is a number or a true/false word, so reading throws EConvertError quoting the
    // text instead of returning the default. The empty text is not treated like a missing row.
    QTest::newRow("yes") << "yes";
    QTest::newRow("empty") << "";
    QTest::newRow("T") << "T";
}

void TestMastCfg::readBoolRefusesOtherTexts()
{
    QFETCH(QString, stored);
    site->setSetting(QStringLiteral("G"), QStringLiteral("B"), stored);
    try {
        dtmMastCfg->SharedIniReadBool(QStringLiteral("G"), QStringLiteral("B"), true);
        // Reached only if SharedIniReadBool returned normally.
        QFAIL("no conversion error");
    } catch (const EConvertError& e) {
        QCOMPARE(e.message(), QStringLiteral("'%1' is not a valid boolean value").arg(stored));
    }
}

void TestMastCfg::writerInsertsThenUpdates()
{
    // No answers are queued, and the case ends by checking that no box was shown.
    MessageScript script;
    // The quote and the semicolon check that the value is stored literally.
    dtmMastCfg->SharedIniWriteString(QStringLiteral("MastConfig"), QStringLiteral("DOCReportCountyId"),
                                     QStringLiteral("a'b"));
    // Group and id differ from the first write only in case. The writer updates the same row
    // instead of adding a second one, and the row takes the new spelling.
    dtmMastCfg->SharedIniWriteString(QStringLiteral("MASTCONFIG"), QStringLiteral("docreportcountyid"),
                                     QStringLiteral("c;d"));
    QCOMPARE(site->settingRows(QStringLiteral("MastConfig"), QStringLiteral("DOCReportCountyId")),
             QStringLiteral("MASTCONFIG|docreportcountyid|c;d"));
    // The writer generated the row's UNIQUEKEY, and it must be a valid unique key.
    QVERIFY(IsUniqueKey(site->scalar(QStringLiteral("SELECT UNIQUEKEY FROM SharedINI")).toString()));
    // Reading with the first spelling still finds the row, so lookups ignore case.
    QCOMPARE(dtmMastCfg->SharedIniReadString(QStringLiteral("MastConfig"),
                                             QStringLiteral("DOCReportCountyId"), {}),
             QStringLiteral("c;d"));
    QVERIFY(script.shown().isEmpty());
}

void TestMastCfg::writerShowsItsError()
{
    MessageScript script;
    // One Ok answer for the single error box this write is expected to raise.
    script.answer(MsgButton::Ok);
    // A 101-character value makes the write fail. The writer reports the failure in one error box
    // naming its procedure instead of throwing, and stores no row.
    dtmMastCfg->SharedIniWriteString(QStringLiteral("G"), QStringLiteral("N"),
                                     QString(101, QLatin1Char('x')));
    QCOMPARE(script.shown().size(), 1);
    QCOMPARE(script.shown().at(0).kind, MsgKind::Error);
    QVERIFY(script.shown().at(0).text.endsWith(
        QStringLiteral(" / Procedure : TdtmMastCfg.SharedIniWriteString")));
    QCOMPARE(site->count(QStringLiteral("SELECT COUNT(*) FROM SharedINI")), 0);
}

void TestMastCfg::agencyItems_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("expected");
    // Item names are matched without regard to case, as the lower-case "name" row shows.
    QTest::newRow("NAME") << "NAME"
                          << "Alder County Sheriff's Office";
    QTest::newRow("name in lower case") << "name"
                                        << "Alder County Sheriff's Office";
    QTest::newRow("ABBREV") << "ABBREV"
                            << "ACSO";
    QTest::newRow("ORGCOUNTY") << "ORGCOUNTY"
                               << "ACSO County";
    QTest::newRow("ORGSTATE") << "ORGSTATE"
                              << "ACSO State";
    QTest::newRow("ORG_STATEA") << "ORG_STATEA"
                                << "AC";
    // "State" is answered with the ORG_STATEA value.
    QTest::newRow("STATE is ORG_STATEA") << "State"
                                         << "AC";
    QTest::newRow("BOSS") << "BOSS"
                          << "ACSO Head";
    QTest::newRow("BOSS_TITLE") << "BOSS_TITLE"
                                << "ACSO Title";
    QTest::newRow("STREET") << "STREET"
                            << "ACSO Street";
    QTest::newRow("CITY") << "CITY"
                          << "ACSO City";
    QTest::newRow("ZIP") << "ZIP"
                         << "ACSO Zip";
    QTest::newRow("MSTREET") << "MSTREET"
                             << "ACSO MStreet";
    QTest::newRow("MCITY") << "MCITY"
                           << "ACSO MCity";
    QTest::newRow("MSTATE") << "MSTATE"
                            << "SO";
    QTest::newRow("MZIP") << "MZIP"
                          << "ACSO MZip";
    QTest::newRow("PHONE") << "PHONE"
                           << "ACSO Phone";
    QTest::newRow("ORI") << "ORI"
                         << "ACSOORI";
    // Numeric items such as POPULATION come back as text.
    QTest::newRow("POPULATION") << "POPULATION"
                                << "48250";
    // Any item that is not recognised, including the empty one, gives "XXXX".
    QTest::newRow("unknown item") << "FAX"
                                  << "XXXX";
    QTest::newRow("empty item") << ""
                                << "XXXX";
}

void TestMastCfg::agencyItems()
{
    QFETCH(QString, item);
    QFETCH(QString, expected);
    // GetAgencyInfo filters the agency table to one agency while it reads.
    QCOMPARE(GetAgencyInfo(item), expected);
    // The filter is removed afterwards: the agency list shows both agencies again.
    QCOMPARE(dtmMastCfg->tblCFGAGNCY->recordCount(), 2);
}

void TestMastCfg::agencyFollowsSignedInUser()
{
    // No TdtmAccess exists yet, so the primary agency answers.
    QCOMPARE(GetAgencyInfo(QStringLiteral("UNIQUEKEY")), primaryKey);
    dtmAccess = new TdtmAccess();
    dtmAccess->SetUserName(QStringLiteral("CITYUSER"), false);
    // Once a user tied to BFPD is signed in, every item, the key and GetAgencyName come from that
    // user's agency.
    QCOMPARE(GetAgencyInfo(QStringLiteral("ABBREV")), QStringLiteral("BFPD"));
    QCOMPARE(GetAgencyInfo(QStringLiteral("UNIQUEKEY")), cityKey);
    QCOMPARE(dtmMastCfg->GetAgencyName(), QStringLiteral("Brennan Falls Police"));
    // A user whose agency is empty falls back to the primary agency again.
    dtmAccess->SetUserName(QStringLiteral("NOAGENCY"), false);
    QCOMPARE(GetAgencyInfo(QStringLiteral("ABBREV")), QStringLiteral("ACSO"));
}

void TestMastCfg::agencyOfMobileInstallation()
{
    // A mobile station names its agency in the site configuration file, whoever signs in.
    QFile ini(site->iniFile());
    // Appending keeps the site's own settings. CRLF line ends match the INI format that is read
    // back.
    QVERIFY(ini.open(QIODevice::Append));
    ini.write("[USER_DATA]\r\nAgency=BFPD\r\n");
    ini.close();
    // A fresh module is created so that it reads the appended section.
    delete dtmMastCfg;
    dtmMastCfg = new TdtmMastCfg();
    // With override and mobile set, the agency comes from the file. Without them, NOAGENCY would
    // get the primary agency, ACSO.
    dtmMastCfg->KvConfigInfo->setOverrideSettings(true);
    dtmMastCfg->KvConfigInfo->setIsMobile(true);
    dtmAccess = new TdtmAccess();
    dtmAccess->SetUserName(QStringLiteral("NOAGENCY"), false);
    const QString abbrev = GetAgencyInfo(QStringLiteral("ABBREV"));
    // Restore the file before checking, so a failure leaves the site as it was.
    QByteArray text;
    QVERIFY(ini.open(QIODevice::ReadOnly));
    text = ini.readAll();
    ini.close();
    // Removes exactly the text appended above, leaving the file byte-for-byte as before.
    text.replace("[USER_DATA]\r\nAgency=BFPD\r\n", "");
    QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write(text);
    ini.close();
    QCOMPARE(abbrev, QStringLiteral("BFPD"));
}

void TestMastCfg::agencyInfoWithoutAgency()
{
    dtmAccess = new TdtmAccess();
    // GHOST's employee row names agency NONE, which is not in CfgAgncy.
    site->exec(QStringLiteral("INSERT INTO USERS (UserName, PerNo, UNIQUEKEY) VALUES ('GHOST', 'P300', ?)"),
               {CreateUniqueKey()});
    site->exec(
        QStringLiteral("INSERT INTO EMPMAST (PERNO, PrimaryAgency, UNIQUEKEY) VALUES ('P300', 'NONE', ?)"),
        {CreateUniqueKey()});
    dtmAccess->SetUserName(QStringLiteral("GHOST"), false);
    // An employee agency that does not exist gives "XXXX" and does not fall back to the primary
    // agency.
    QCOMPARE(GetAgencyInfo(QStringLiteral("NAME")), QStringLiteral("XXXX"));
    delete dtmMastCfg;
    QCOMPARE(GetAgencyInfo(QStringLiteral("NAME")), QStringLiteral("XXXX"));
    // The rows inserted by this case are removed so that later cases see only the seeded users.
    site->exec(QStringLiteral("DELETE FROM EMPMAST WHERE PERNO = 'P300'"));
    site->exec(QStringLiteral("DELETE FROM USERS WHERE UserName = 'GHOST'"));
}

void TestMastCfg::nextNumber()
{
    MessageScript script;
    // An empty agency means the user's agency. With no one signed in that is the primary agency,
    // ACSO, so the explicit ACSO call continues the same counter: if first is "7", second must be
    // "8".
    const QString first = dtmMastCfg->GetNextNumber(QStringLiteral("BK"), QString());
    const QString second = dtmMastCfg->GetNextNumber(QStringLiteral("BK"), QStringLiteral("ACSO"));
    // BFPD has its own counter, starting at "1".
    const QString other = dtmMastCfg->GetNextNumber(QStringLiteral("BK"), QStringLiteral("BFPD"));
    QVERIFY(script.shown().isEmpty());
    QCOMPARE(second.toLongLong(), first.toLongLong() + 1);
    QCOMPARE(other, QStringLiteral("1"));
    // The empty agency was the user's (primary) agency, under the site's server key.
    QCOMPARE(
        site->count(QStringLiteral("SELECT COUNT(*) FROM CfgNextNumber WHERE TYPE = 'BK' AND AGENCY = 'ACSO'"
                                   " AND SERVERKEY = 'SRVKEY-TEST'")),
        1);
}

void TestMastCfg::nextNumberFailureMessage()
{
    MessageScript script;
    script.answer(MsgButton::Ok);
    // An empty number type makes the stored procedure fail. GetNextNumber then returns the
    // sentinel "ERRORERRORERROR" and shows one error box instead of throwing.
    QCOMPARE(dtmMastCfg->GetNextNumber(QString(), QStringLiteral("ACSO")), QStringLiteral("ERRORERRORERROR"));
    QCOMPARE(script.shown().size(), 1);
    QCOMPARE(script.shown().at(0).kind, MsgKind::Error);
    // The text is built from the application title set in prepareSite, the procedure's code and
    // description, the empty number type, the agency and the constructor's server key. Lines are
    // joined with two spaces and CRLF, except the last four, which have no trailing spaces.
    QCOMPARE(script.shown().at(0).text,
             QStringLiteral("Could not obtain next number for Jail Configuration Module.  \r\n"
                            "Please contact your administrator with the following information:  \r\n"
                            "Error returned by kvsp_GetNextNumber.  \r\n"
                            "Code: 1\r\n"
                            "Description: NO NUMBER TYPE\r\n"
                            "Number Type: \r\n"
                            "Agency: ACSO\r\n"
                            "Server Key: SRVKEY-TEST"));
}

void TestMastCfg::nextNumberWithDatabaseGone()
{
    SettingsSite gone;
    gone.removeDatabase();
    // This module is built against the site whose database was just removed.
    TdtmMastCfg module;
    MessageScript script; // no box: the failure is only the result
    // With no database, the sentinel is still returned.
    QCOMPARE(module.GetNextNumber(QStringLiteral("BK"), QStringLiteral("ACSO")),
             QStringLiteral("ERRORERRORERROR"));
    QVERIFY(script.shown().isEmpty());
}

void TestMastCfg::serverKey()
{
    // An empty agency gives the primary agency's server key.
    QCOMPARE(dtmMastCfg->GetServerKey(QStringLiteral("ACSO")), QStringLiteral("SRV-ACSO"));
    QCOMPARE(dtmMastCfg->GetServerKey(QString()), QStringLiteral("SRV-ACSO"));
    try {
        // An agency name not in CfgAgncy throws EKvException. The name appears verbatim in the
        // message, quote included.
        dtmMastCfg->GetServerKey(QStringLiteral("X'Y"));
        QFAIL("no error for an unknown agency");
    } catch (const EKvException& e) {
        QCOMPARE(e.message(), QStringLiteral("Agency 'X'Y' does not exist in table CfgAgncy."));
    }
}

void TestMastCfg::employeeDivision()
{
    // EMPMAST.DIVISION holds the division's unique key, and GetEmployeeDivision resolves it to the
    // DIVISION text of CFGDIVISIONS.
    const QString division = CreateUniqueKey();
    site->exec(
        QStringLiteral("INSERT INTO CFGDIVISIONS (DIVISION, AGENCY, UNIQUEKEY) VALUES ('Patrol', 'ACSO', ?)"),
        {division});
    site->exec(QStringLiteral("UPDATE EMPMAST SET DIVISION = ? WHERE PERNO = 'P100'"), {division});
    QCOMPARE(dtmMastCfg->GetEmployeeDivision(QStringLiteral("P100")), QStringLiteral("Patrol"));
    // An employee with no division and an unknown personnel number both give an empty string.
    QCOMPARE(dtmMastCfg->GetEmployeeDivision(QStringLiteral("P200")), QString());
    QCOMPARE(dtmMastCfg->GetEmployeeDivision(QStringLiteral("NOBODY")), QString());
    // Both changes are undone so that other cases see the seeded employees unchanged.
    site->exec(QStringLiteral("UPDATE EMPMAST SET DIVISION = NULL"));
    site->exec(QStringLiteral("DELETE FROM CFGDIVISIONS"));
}

void TestMastCfg::logo()
{
    // With no CFGLOGO row, the result is a null pointer.
    QVERIFY(!dtmMastCfg->GetLogoAsJpeg());
    // A 12x8 image encoded to JPEG in memory, whose size is checked after the round trip.
    QImage picture(12, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(picture.save(&buffer, "JPEG"));
    // The other agency's logo is not the primary one.
    site->exec(QStringLiteral("INSERT INTO CFGLOGO (AGENCYLOGO, AGENCY, UNIQUEKEY) VALUES (?, ?, ?)"),
               {QByteArray("not this one"), cityKey, CreateUniqueKey()});
    site->exec(QStringLiteral("INSERT INTO CFGLOGO (AGENCYLOGO, AGENCY, UNIQUEKEY) VALUES (?, ?, ?)"),
               {jpeg, primaryKey, CreateUniqueKey()});
    TJPEGImage* logo = dtmMastCfg->GetLogoAsJpeg();
    QVERIFY(logo);
    // Data and SaveToBytes both return the stored bytes unchanged. Only the primary agency's row
    // is used.
    QCOMPARE(logo->Data(), jpeg);
    QCOMPARE(logo->SaveToBytes(), jpeg);
    QCOMPARE(logo->Image().size(), QSize(12, 8));
    QVERIFY(!dtmMastCfg->tblCFGLOGO->active()); // closed again, as it was
    site->exec(QStringLiteral("DELETE FROM CFGLOGO"));
    QCOMPARE(dtmMastCfg->GetLogoAsJpeg(), logo); // kept until the module goes
}

void TestMastCfg::newRowsGetKeys()
{
    // For each of these datasets, append alone fills UniqueKey with a valid key before any field
    // is set. Cancel and close then leave nothing stored.
    for (DataSet* ds :
         {static_cast<DataSet*>(dtmMastCfg->tblCFGRACE), static_cast<DataSet*>(dtmMastCfg->qryCfgCourt),
          static_cast<DataSet*>(dtmMastCfg->tblCFGAGNCY)}) {
        ds->open();
        ds->append();
        // The same field is read as "UniqueKey" here and as "UNIQUEKEY" below, so field lookup
        // ignores case.
        const QString key = ds->fieldByName(QStringLiteral("UniqueKey"))->asString();
        QVERIFY2(IsUniqueKey(key), qPrintable(ds->objectName() + QStringLiteral(": ") + key));
        ds->cancel();
        ds->close();
    }
    dtmMastCfg->tblCFGRACE->open();
    dtmMastCfg->tblCFGRACE->append();
    const QString first = dtmMastCfg->tblCFGRACE->fieldByName(QStringLiteral("UNIQUEKEY"))->asString();
    dtmMastCfg->tblCFGRACE->fieldByName(QStringLiteral("CODE"))->setAsString(QStringLiteral("W"));
    dtmMastCfg->tblCFGRACE->post();
    // A second append must get a new key, while the posted row keeps the key it was given at
    // append.
    dtmMastCfg->tblCFGRACE->append();
    QVERIFY(dtmMastCfg->tblCFGRACE->fieldByName(QStringLiteral("UNIQUEKEY"))->asString() != first);
    dtmMastCfg->tblCFGRACE->cancel();
    QCOMPARE(site->scalar(QStringLiteral("SELECT UNIQUEKEY FROM CFGRACE WHERE CODE = 'W'")).toString(),
             first);
    site->exec(QStringLiteral("DELETE FROM CFGRACE"));
}

void TestMastCfg::callNumberTrimmed()
{
    // DoCreate runs before the datasets open. Both the query and the table must offer the
    // calculated CALLNOTRIM field with P100's trimmed call number, "12".
    dtmMastCfg->DoCreate();
    dtmMastCfg->qryEmpMast->open();
    QVERIFY(dtmMastCfg->qryEmpMast->locate(QStringLiteral("PERNO"), QStringLiteral("P100")));
    QCOMPARE(dtmMastCfg->qryEmpMast->fieldByName(QStringLiteral("CALLNOTRIM"))->asString(),
             QStringLiteral("12"));
    dtmMastCfg->tblEmpMast->open();
    QVERIFY(dtmMastCfg->tblEmpMast->locate(QStringLiteral("PERNO"), QStringLiteral("P100")));
    QCOMPARE(dtmMastCfg->tblEmpMast->fieldByName(QStringLiteral("CALLNOTRIM"))->asString(),
             QStringLiteral("12"));
}

void TestMastCfg::courtRule_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message"); // empty: posted
    // Text of spaces only counts as blank. Both blank gives one combined message, and each blank
    // field alone gives its own message.
    QTest::newRow("both blank") << "  "
                                << ""
                                << "Court Code and Court Name cannot be blank";
    QTest::newRow("code of blanks") << "   "
                                    << "District Court"
                                    << "Court Code cannot be blank";
    QTest::newRow("name blank") << "DC"
                                << " "
                                << "Court Name cannot be blank";
    QTest::newRow("both given") << "DC"
                                << "District Court"
                                << "";
}

void TestMastCfg::courtRule()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, message);
    DataSet* courts = dtmMastCfg->qryCfgCourt;
    courts->open();
    courts->append();
    courts->fieldByName(QStringLiteral("CourtCode"))->setAsString(code);
    courts->fieldByName(QStringLiteral("CourtDesc"))->setAsString(name);
    MessageScript script;
    // An Ok answer is queued only when an information box is expected.
    if (!message.isEmpty()) script.answer(MsgButton::Ok);
    try {
        // When a court rule fails, post shows the box and throws EAbort. The record stays in
        // Insert state, which is why the handler cancels it.
        courts->post();
        QVERIFY(message.isEmpty());
    } catch (const EAbort&) {
        QVERIFY(!message.isEmpty());
        QCOMPARE(courts->state(), DataSetState::Insert);
        courts->cancel();
    }
    QCOMPARE(script.shown().size(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty()) {
        QCOMPARE(script.shown().at(0).kind, MsgKind::Information);
        QCOMPARE(script.shown().at(0).text, message);
    }
    // A row is stored only when both code and name are given.
    QCOMPARE(site->count(QStringLiteral("SELECT COUNT(*) FROM CfgCourtTypes")), message.isEmpty() ? 1 : 0);
    courts->close();
    // The table is emptied so that each data row starts with no courts.
    site->exec(QStringLiteral("DELETE FROM CfgCourtTypes"));
}

void TestMastCfg::credentialsFileOverlay()
{
    // The temporary directory, and both files in it, are removed when it goes out of scope.
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("gateway.ini"));
    const QString bad = dir.filePath(QStringLiteral("smuggle.ini"));
    QFile f(good);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The credentials file is read from its [SQL] section.
    f.write("[SQL]\r\nUsername=gw_user\r\nPassword=s3cret\r\n");
    f.close();
    QFile g(bad);
    QVERIFY(g.open(QIODevice::WriteOnly));
    // The password carries ";Data Source=", which would add another item to the connection string.
    g.write("[SQL]\r\nUsername=gw_user\r\nPassword=x;Data Source=other.db\r\n");
    g.close();

    // The second argument is the credentials file path.
    TdtmMastCfg gateway(nullptr, good);
    gateway.DoCreate();
    // The overlay sets Integrated Security empty and takes User ID and Password from the file,
    // joined with semicolons.
    QCOMPARE(gateway.KvConfigInfo->ConnectionStringOverlay(),
             QStringLiteral("Integrated Security=;User ID=gw_user;Password=s3cret"));
    // The module still reads settings normally: with no row, the juvenile age is the default 18.
    QCOMPARE(gateway.JuvenileAge(), 18);

    // A value that would add items to every connection string is refused.
    TdtmMastCfg smuggled(nullptr, bad);
    QVERIFY_THROWS_EXCEPTION(EIniFileException, smuggled.DoCreate());
    // After the refusal no overlay is kept, so nothing from that file reaches the connection
    // string.
    QCOMPARE(smuggled.KvConfigInfo->ConnectionStringOverlay(), QString());
}

QTEST_MAIN(TestMastCfg)
#include "tst_mastcfg.moc"
