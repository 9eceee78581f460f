// The configuration data module on an embedded site with the whole schema: the dataset
// catalogue against the schema, the insert rule, the integrity checks, the field rules,
// the facility filter, the fee reader, the site files and the operations' error reports.
#include "ModalHelper.h"
#include "app/FacilityPick.h"
#include "app/KvFormatSettings.h"
#include "app/dmVARDO.h"
#include "vardo_site.h"

#include "foundation/KvConfigInfo.h"
#include "foundation/KvMSAccess.h"
#include "foundation/KvMSSearchQuery.h"
#include "foundation/KvSQLDatabase.h"
#include "foundation/KvUniqueID.h"
#include "platform/DataSource.h"
#include "platform/MessageService.h"
#include "widgets/LookupDialog.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QtTest>
#include <functional>
#include <memory>

namespace {

// Walks DataSets() and returns the first dataset whose object name matches, or nullptr if none has
// that name.
DataSet* dataSetNamed(TdtmVARDO& m, const QString& name)
{
    for (DataSet* ds : m.DataSets())
        if (ds->objectName() == name) return ds;
    return nullptr;
}

// Adds the whole grid row to the dialog's selection without clearing earlier rows, so repeated
// calls tick several rows.
void tickRow(LookupDialog* dlg, int row)
{
    dlg->grid()->selectionModel()->select(dlg->grid()->model()->index(row, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

} // namespace

class TestDmVardo : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void creationOpensNothing();
    void catalogue_data();
    void catalogue();
    void insertRule_data();
    void insertRule();
    void duplicateChargeCode_data();
    void duplicateChargeCode();
    void consulateLogCode_data();
    void consulateLogCode();
    void fieldRules();
    void facilityString_data();
    void facilityString();
    void fees_data();
    void fees();
    void containerStatus_data();
    void containerStatus();
    void siteFiles_data();
    void siteFiles();
    void dateFormatFile_data();
    void dateFormatFile();
    void failureSuffix_data();
    void failureSuffix();

private:
    // The site, the module and the message script are rebuilt by init before each test row and
    // freed by cleanup in reverse order.
    std::unique_ptr<VardoSite> site;
    std::unique_ptr<TdtmVARDO> module;
    // The message script records every box the module shows. A test queues its answers with
    // answer() before the box is due and reads shown() afterwards.
    std::unique_ptr<MessageScript> boxes;
    // Any old module is dropped before the next one is built, so only one module lives over the
    // site at a time. dateFormatFile relies on a rebuild to read newly written site files.
    void newModule()
    {
        module.reset();
        module = std::make_unique<TdtmVARDO>(nullptr, site->iniFile());
        InstallVardoPickDialogs(*module);
    }
};

void TestDmVardo::init()
{
    // Format settings are global, so they are reset before and after each test. This keeps
    // fieldRules' time format and dateFormatFile's file from carrying over into other tests.
    KvResetFormatSettings();
    // Each test row gets a new site, so rows inserted by one test never reach another.
    site = std::make_unique<VardoSite>();
    boxes = std::make_unique<MessageScript>();
    newModule();
}

void TestDmVardo::cleanup()
{
    // Teardown runs in reverse of init: the module goes first, then the message script, then the
    // site.
    module.reset();
    boxes.reset();
    site.reset();
    KvResetFormatSettings();
}

void TestDmVardo::creationOpensNothing()
{
    for (DataSet* ds : module->DataSets())
        QVERIFY2(!ds->active(), qPrintable(ds->objectName()));
    // Constructing the module connects nothing, yet each connection already carries its program
    // name and the GOC and AFIS tables are bound to dbCFG.
    QVERIFY(!module->dbJail->connected());
    QVERIFY(!module->dbCFG->connected());
    QVERIFY(!module->xbBuildIWthDBConnected);
    QCOMPARE(module->dbJail->ProgramName(), QStringLiteral("JAIL"));
    QCOMPARE(module->dbCFG->ProgramName(), QStringLiteral("CFG"));
    QCOMPARE(module->tblCFGGOC->connection(), module->dbCFG);
    QCOMPARE(module->tblFSS_AFIS->connection(), module->dbCFG);
    QVERIFY(boxes->shown().isEmpty());
}

// One row per dataset: its data source, an optional statement for datasets whose user sets
// it, and its declared fields "NAME[:size][:label]" in order ("*": the columns as stored).
void TestDmVardo::catalogue_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("fields");
    // Each row's tag is the dataset's object name, which catalogue uses to look the dataset up. An
    // empty sql keeps the dataset's own statement.
    auto row = [](const char* ds, const char* src, const char* fields, const char* sql = "") {
        QTest::newRow(ds) << QString::fromLatin1(src) << QString::fromLatin1(sql)
                          << QString::fromLatin1(fields);
    };
    // The weekday times are shared by the cell and cell-query rows: a FROM and a TO column for
    // each day from Sunday to Saturday, fourteen in all.
    const char* weekdays =
        "SUN_FROM;SUN_TO;MON_FROM;MON_TO;TUE_FROM;TUE_TO;WED_FROM;WED_TO;THU_FROM;THU_TO;FRI_FROM;"
        "FRI_TO;SAT_FROM;SAT_TO";
    row("tblCFGCOURT", "dsCFGCOURT",
        "COURT:20;ADDRESS1:30;ADDRESS2:30;CITY:20;STATE:2;ZIP:10;PHONE:13;FAX:13;UNIQUEKEY:22");
    row("tblCFGJUDGE", "dsCFGJUDGE", "JUDGE:20;UNIQUEKEY:22");
    row("tblCFGVEH", "dsCFGVEH", "VEHICLE:10:Vehicle;DESCRIPT:50;UNIQUEKEY:22");
    row("tblCFGCLASS", "dsCFGCLASS", "CODE:5:Code;CLASSDESC:40:Description;UNIQUEKEY:22");
    row("tblCFGMOVE", "dsCFGMOVE", "MOVEMENT:30:Movement;DESCRIPT:50;UNIQUEKEY:22;IsMovement");
    row("tblCFGINCHG", "dsCFGINCHG",
        "CHARGECODE:30:Charge Code;CHARGEDESC:60:Charge Description;PENALTY:20;UNIQUEKEY:22");
    row("tblCFGLOGCODE", "dsCFGLOGCODE",
        "CODEDESC:40:CODE DESC;COLOR:10;LOGCODE:10;UNIQUEKEY:22;ConsulateNotificationLogCode;LogTypeUse:1;"
        "AutomaticCountAdjustmentType");
    row("tblCFGMEDSVC", "dsCFGMEDSVC", "MEDSVCCODE:4;MEDSVCCODEDESC:30;UNIQUEKEY:22;CHARGE");
    row("tblCFGWORKREL", "dsCFGWORKREL", "WORKRELTYPE:10;WORKRELCOLOR:10;WORKRELDESC:30;UNIQUEKEY:22");
    row("tblCfgRelationship", "dtsCfgRelationship", "RELATIONSHIP:20:Relationship;UNIQUEKEY:22");
    row("tblCFGMedLab", "dsCFGMedLab", "MEDLABCODE:4;MEDLABDESC:30;CHARGE;UNIQUEKEY:22");
    row("tblCFGEducationLevel", "dsCFGEducationLevel", "LEVEL:40;UNIQUEKEY:22");
    row("tblINSCountryCodes", "dtsINSCountryCodes",
        "COUNTRY:60:Country;COUNTRYCODE:10:Country "
        "Code;Notification;FirstName:15;MiddleName:15;LastName:20;Street:30;"
        "City:18;State:2;Zipcode:5;Email:40;PhoneNumber:13;FaxNumber:13;UNIQUEKEY:22");
    row("qryCfgIncidentTypes", "dtsCFGIncidentTypes", "Description:20;UniqueKey:25");
    row("tblCfgKeepFromTypes", "dtsCfgKeepFromTypes", "Description:20;UniqueKey:25");
    // An empty size between two colons, as in "MealService::Meal Service", checks the label but
    // not the size.
    row("tblCfgSpecialRequirements", "dtsCfgSpecialRequirements",
        "Description:30;MealService::Meal Service;UniqueKey:25");
    row("qryCfgConditionAttitude", "dsCfgConditionAttitude", "Description:20;UniqueKey:25");
    row("qryCfgWatchType", "dsCfgWatchType", "Description:20;UniqueKey:25;Code:5;TimeInterval");
    row("tblCFGCASST", "dsCFGCASST",
        "CASE_STATUS_CODE:4:Class Code;CASE_STATUS_DESC:20:Class Desc;LEVEL;UNIQUEKEY:22;CASE_LEVEL_TYPE");
    row("tblCFGCHRST", "dsCFGCHRST",
        "CHARGE_STATUS_DESC:20:Status Desc;CHARGE_STATUS_CODE:4:Charge Status;FBI_ID_LINK;lkpFBI_CODE:30;"
        "lkpFBI_DESCRIPT:60;UNIQUEKEY:22;IncludeOnPriorCharges");
    row("tblCFGCHARGECODES_FBI", "dsCFGCHARGECODES_FBI",
        "FBI_CHARGECODE:4:FBI CHARGE CODE;FBI_CHARGEDESCRIPT::FBI CHARGE DESCRIPT;CHARGE_ID;UNIQUEKEY:22");
    row("tblCFGFACI", "dsCFGFACI",
        "FACILITYDESC:45:Facility "
        "Description;FACILITYID:10:Facility;UNIQUEKEY:22;ALLOWDAILY;ALLOWWEEKLY;WEEKSTART;"
        "PERVISITOR;ReserveHours");
    row("tblCFGDOORMS", "dtsCFGDOORMS",
        "DORMCODE:10:Code;FACILITYID:10;DORMDESC:60:Dorm Description;UNIQUEKEY:22");
    // The cell fields place the weekday times between CELLTYPE and ALLOW, so the list is joined
    // around the shared piece.
    static const QByteArray cell =
        QByteArray("ALLOWMANY;FLOOR:15;CELLNO:15;PHASE:15;TOWER:15;POD:15;CELLTYPE:3;") + weekdays +
        ";ALLOW::Max Amount;ONCELL::Inmates in Cell;FACILITYID:10;DORMCODE:10;FACILITY:45;AVAILABLE;CELLKEY;"
        "UNIQUEKEY:22;CfgCustodyLevelsFKey:22;LevelName:30";
    row("tblCFGCELL", "dsCFGCELL", cell.constData());
    row("tblCFGBED", "dsCFGBED", "CELLKEY;BEDDESC:5;CELLNO:5;AVAILABLE;UNIQUEKEY:22;BEDNO");
    row("tblCfgCustodyLevels", "dsCfgCustodyLevels", "*");
    static const QByteArray qryCell =
        QByteArray(
            "CELLKEY;FACILITYID:10;FACILITY:45;DORMCODE:10;ALLOWMANY;ALLOW;ONCELL;PHASE:15;TOWER:15;FLOOR:15;"
            "POD:15;CELLNO:15;CELLTYPE:3;") +
        weekdays + ";AVAILABLE;UNIQUEKEY:22";
    row("QryCell", "dtsQryCell", qryCell.constData(), "SELECT * FROM CfgCell");
    row("qryDorm", "dtsQryDorm", "*");
    row("qryBed", "dtsQryBed", "CELLKEY;CELLNO:5;BEDNO;BEDDESC:5;AVAILABLE;UNIQUEKEY:22");
    row("qryGenericCellInfo", "dtsQryGenericCellInfo", "*", "SELECT CELLKEY FROM CfgCell");
    row("tblCFGPROPL", "dsCFGPROPL",
        "LOCKEY;LOCATIONCODE:5;LOCATION:30;ALLOW;ONLOC;AVAILABLE;DefaultLocation;UNIQUEKEY:22");
    row("tblCFGPROPC", "dsCFGPROPC",
        "CONTAINER:30:Storage Description;LOCATIONCODE:5;LOCKEY;AVAILABLE;CONTAINERID;UNIQUEKEY:22");
    row("qryPropertyLocations", "dtsPropertyLocations",
        "uniquekey:22;lockey;locationcode:5;location:30;ContainersOnLocation;AmountUse2;Full:3");
    row("qryContainers", "dtsContainers",
        "CONTAINER:30:Container;STATUS:20:Status;CONTAINERID;UNIQUEKEY:22;AVAILABLE::In "
        "Use?;LOCATIONCODE:5:Code;LOCKEY");
    row("qryPropertyLocationFull", "dtsPropertyLocationFull", "*", "SELECT LOCKEY FROM CFGPROPC");
    row("tblCfgIssueProp", "dsCfgIssueProp", "*");
    row("tblCfgIssuePropSize", "dsCfgIssuePropSize", "*");
    row("qryCfgBooths", "dsCfgBooths", "*");
    row("tblCFGCPR", "dsCFGCPR", "CLASS:20;CODE:3;FROMPOINTS;TOPOINTS;UNIQUEKEY:22");
    const char* suicide =
        "SUIC_ID;SUIC_TEST_DESC:50;HIGHRISK;POINTS;ACTIVE;LOW_RANGE;HIGH_RANGE;UNIQUEKEY:22";
    row("tblCFGSUICTEST", "dsCFGSUICTEST", suicide);
    row("qrySelectedSuicideTest", "dsSelectedSuicideTest", suicide);
    row("tblCFGCTQ", "dsCFGCTQ", "*");
    row("qryCfg_UserDef_Forms", "dsCfg_UserDef_Forms", "*");
    row("qryCustAssessPoints", "dtsqryCustAssessPoints", "*");
    row("qryCFGPopulationAssigment", "dtsCFGPopulationAssigment", "*");
    const char* programs =
        "UNIQUEKEY:22;TRUSTY_STATUS:5;TRUSTY_STATUS_DESC:50;DAILYRATE;ProgramTypeFKey:22;Active;Trustee;"
        "ProgramTypeName:50;ProgramItemsCount;ProgramItemsTotalOpenings;ProgramItemsTotalAvailable;"
        "ProgramSupervisorNames";
    row("qryCFGTRUSTYSTATUS", "dsCFGTRUSTYSTATUS", programs);
    row("qryFilteredCFGTRUSTYSTATUS", "dtsFilteredCFGTRUSTYSTATUS", programs);
    row("qryProgramTypes", "dtsProgramTypes",
        "UniqueKey:22;ProgramTypeName:50;ItemLabel:30;OpeningLabel:30;PeriodLabel:30");
    row("qryAvailabileSupervisors", "dtsAvailabileSupervisors", "PERNO:15;NAME:72:Name;UNIQUEKEY:22");
    row("qryAssignedSupervisors", "dtsAssignedSupervisors", "*");
    row("qryCfgProgramAvailableSkills", "dtsCfgProgramAvailableSkills", "*");
    row("tblImateStatus", "dtsInmateStatus", "INMATESTATUS:2;DESCRIPTION:60;UNIQUEKEY:22");
    row("tblCFGDispoCodes", "dsCFGDispoCodes", "DISPOCODE:5:Code;DISPOCODEDESC:30:Description;UNIQUEKEY:22");
    row("tblCFGMedication", "dsCFGMedication",
        "MEDICATIONNAME:30;MEDICATIONNO:15;UNIQUEKEY:22;COST;MEDICATIONDESCR:50;MEDICATIONPURPOSE:50");
    row("tblCFGMedInteract", "dsCFGMedInteract",
        "INTERACTNO:15;INTERACTNAME:30;MEDICATIONNO:15;MEDICATIONNAME:30;REACTION;UNIQUEKEY:22");
    row("tblCFGGlobalFees", "dtsCFGGlobalFees",
        "DAILYFEE;BOOKINGFEE;COMMISION;STATETAX;ORDERS_MAX_AMOUNT;NEG_BAL;INDIGENT_ACCOUNTS;INDIGENT_ZERO_"
        "BALANCE;"
        "INDIGENT_NO_DEPOSITS;INDIGENT_TIME_LIMIT;INDIGENT_BALANCE_AMT;ALLOW_OUTSTANDING_ORDERS;INMATE_"
        "DEPOSIT_AMT;"
        "GLOBALMEDVISITCOST;UNIQUEKEY:22");
    row("tblCFGVendor", "dsCFGVendor",
        "VENDORNO:15;VENDORNAME:15;STREET:25;CITY:15;STATE:15;ZIP:15;PHONENO:15;EMAIL:15;COMMISSION;"
        "VENDORTAX;"
        "PRIMARYVENDOR;INTERFACETYPE:15;INTERFACE_DLL:30;ACTIVE;FILEPATH:255;UNIQUEKEY:22");
    row("tblCFGDLL", "dsCFGDLL", "DLL_NAME:30;TYPE:25;UNIQUEKEY:22");
    // An empty source expects DataSourceOf to give no data source for this dataset.
    row("qryCFGCount", "", "*", "SELECT COUNT(*) FROM CFGMOVE");
    row("tblCFGCHECKINOUTREASONS", "dtsCFGCHECKINOUTREASONS", "*");
    row("tblCheckedOutReasons", "dtsCheckedOutReasons", "*");
    row("tblCFGFINGERPRINT", "dtsCFGFINGERPRINT", "*");
    row("qryCFGCustomReportText", "dsCFGCustomReportText", "*");
    row("tblCFGInmatesIDTemplates", "dtsCFGInmateIDTemplates", "*");
    row("tblCfgLabelPrinters", "dsCfgLabelPrinters", "*");
    row("tblCFGGOC", "dtsCFGGOC", "*");
    row("tblFSS_AFIS", "dtsFSS_AFIS", "*");
    row("qryGetEmbassyInfo", "dtsGetEmbassyInfo", "*");
    row("qryCFGGeneric", "dtsCFGGeneric", "*", "SELECT 1 AS One");
    row("QryGeneric", "", "*", "SELECT 1 AS One");
}

void TestDmVardo::catalogue()
{
    QFETCH(QString, source);
    QFETCH(QString, sql);
    QFETCH(QString, fields);
    DataSet* ds = dataSetNamed(*module, QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(ds);
    DataSource* src = module->DataSourceOf(ds);
    // A missing source compares as an empty name, which matches the rows whose source is "".
    QCOMPARE(src ? src->objectName() : QString(), source);
    // The member of that name is the same source.
    if (src) QCOMPARE(module->findChild<DataSource*>(source), src);

    // Datasets whose statement the user sets get a test statement here before they are opened.
    if (!sql.isEmpty()) ds->setSql(sql);
    // Every parameter is set to 0 so that queries with parameters can open. Only the fields are
    // checked here, not the rows.
    for (Param& p : ds->params())
        p.value = 0;
    ds->open();
    // Datasets listed as "*" must still open with at least one field.
    QVERIFY(ds->fieldCount() > 0);

    if (fields != QLatin1String("*")) {
        // For "VEHICLE:10:Vehicle" the name is VEHICLE, the size 10 and the label Vehicle. For
        // "IsMovement" there is no size check, and the label must equal the name.
        const QStringList expected = fields.split(QLatin1Char(';'));
        QStringList actual;
        for (Field* f : ds->fields())
            actual << f->fieldName();
        QStringList names;
        for (const QString& e : expected)
            names << e.section(QLatin1Char(':'), 0, 0);
        // The names are compared as ordered lists, so a missing, extra or moved field fails.
        QCOMPARE(actual, names);
        for (const QString& e : expected) {
            Field* f = ds->fieldByName(e.section(QLatin1Char(':'), 0, 0));
            const QString size = e.section(QLatin1Char(':'), 1, 1);
            const QString label = e.section(QLatin1Char(':'), 2, 2);
            // An empty size is not checked, and an empty label means the display label must equal
            // the field name.
            if (!size.isEmpty()) QCOMPARE(f->size(), size.toInt());
            QCOMPARE(f->displayLabel(), label.isEmpty() ? f->fieldName() : label);
        }
    }
    // Every declared text field of the table it updates is as wide as the stored column.
    const QString table =
        ds->updateTableName().section(QLatin1Char('.'), -1).remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    // Datasets that update no table skip the width check.
    if (!table.isEmpty()) {
        const QHash<QString, int> widths = site->textWidths(table);
        for (Field* f : ds->fields()) {
            // Only sized text data fields are compared. Lookup and computed fields and fields of
            // size 0 are skipped, and so are columns the stored table lacks.
            if (f->dataType() != FieldType::String || f->kind() != FieldKind::Data || f->size() == 0)
                continue;
            const QString col = f->fieldName().toUpper();
            if (widths.contains(col))
                QVERIFY2(
                    widths.value(col) == f->size(),
                    qPrintable(
                        QStringLiteral("%1 %2 vs stored %3").arg(col).arg(f->size()).arg(widths.value(col))));
        }
    }
    ds->close();
}

void TestDmVardo::insertRule_data()
{
    // keyed says whether appending a row fills UNIQUEKEY by itself. tblCFGDLL has no such rule, so
    // its key stays empty.
    QTest::addColumn<QString>("dataSet");
    QTest::addColumn<bool>("keyed");
    QTest::newRow("table") << "tblCFGJUDGE" << true;
    QTest::newRow("search query") << "tblCFGINCHG" << true;
    QTest::newRow("query with UniqueKey") << "qryCfgWatchType" << true;
    QTest::newRow("table with UniqueKey") << "tblCfgSpecialRequirements" << true;
    QTest::newRow("no insert rule") << "tblCFGDLL" << false;
}

void TestDmVardo::insertRule()
{
    QFETCH(QString, dataSet);
    QFETCH(bool, keyed);
    DataSet* ds = dataSetNamed(*module, dataSet);
    ds->open();
    // There are two appends, each cancelled so nothing is stored, and each must draw its own key.
    ds->append();
    const QString first = ds->fieldByName(QStringLiteral("UNIQUEKEY"))->asString();
    ds->cancel();
    ds->append();
    const QString second = ds->fieldByName(QStringLiteral("UNIQUEKEY"))->asString();
    ds->cancel();
    if (!keyed) {
        QVERIFY(first.isEmpty());
        return;
    }
    QVERIFY2(IsUniqueKey(first), qPrintable(first));
    QVERIFY(IsUniqueKey(second));
    // Two different keys show that a new key is made on each append.
    QVERIFY(first != second);
}

void TestDmVardo::duplicateChargeCode_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("editExisting");
    QTest::addColumn<bool>("refused");
    // The duplicate check ignores letter case and does not count the edited row against its own
    // code.
    QTest::newRow("new row, same code") << "BATTERY" << false << true;
    QTest::newRow("new row, code in other case") << "battery" << false << true;
    QTest::newRow("new row, new code") << "THEFT" << false << false;
    QTest::newRow("the row itself keeps its code") << "BATTERY" << true << false;
    QTest::newRow("existing row takes another's code") << "ESCAPE" << true << true;
}

void TestDmVardo::duplicateChargeCode()
{
    QFETCH(QString, code);
    QFETCH(bool, editExisting);
    QFETCH(bool, refused);
    // Two codes are stored first: BATTERY, which the rows reuse or edit, and ESCAPE, which an
    // existing row tries to take.
    site->exec(
        QStringLiteral(
            "INSERT INTO CFGINCHG (CHARGECODE, CHARGEDESC, UNIQUEKEY) VALUES ('BATTERY', 'Battery', ?)"),
        {CreateUniqueKey()});
    site->exec(QStringLiteral(
                   "INSERT INTO CFGINCHG (CHARGECODE, CHARGEDESC, UNIQUEKEY) VALUES ('ESCAPE', 'Escape', ?)"),
               {CreateUniqueKey()});
    // The charge-code dataset is opened on the rows just inserted, so locate finds BATTERY.
    DataSet* ds = module->tblCFGINCHG;
    ds->open();
    if (editExisting) {
        QVERIFY(ds->locate(QStringLiteral("CHARGECODE"), QStringLiteral("BATTERY")));
        ds->edit();
    } else {
        ds->append();
    }
    ds->fieldByName(QStringLiteral("CHARGECODE"))->setAsString(code);
    ds->fieldByName(QStringLiteral("CHARGEDESC"))->setAsString(QStringLiteral("changed"));
    // The refusal shows one error box, so an OK answer is queued before post() raises it.
    if (refused) boxes->answer(MsgButton::Ok);
    bool aborted = false;
    try {
        // A refused post ends in EAbort and leaves the dataset in edit or insert state.
        ds->post();
    } catch (const EAbort&) {
        aborted = true;
    }
    QCOMPARE(aborted, refused);
    if (refused) {
        QCOMPARE(boxes->shownTexts(), QStringList{QStringLiteral("Duplicate Charge Codes are not allowed!")});
        QCOMPARE(boxes->shown().at(0).kind, MsgKind::Error);
        QVERIFY(ds->state() == DataSetState::Edit || ds->state() == DataSetState::Insert);
        // After the refusal, cancelling the edit leaves no row with the new description in the
        // table.
        ds->cancel();
        QCOMPARE(site->count(QStringLiteral("SELECT COUNT(*) FROM CFGINCHG WHERE CHARGEDESC = 'changed'")),
                 0);
    } else {
        QVERIFY(boxes->shown().isEmpty());
        // An accepted post returns the dataset to browse state and stores exactly one row with the
        // code and the new description.
        QCOMPARE(ds->state(), DataSetState::Browse);
        QCOMPARE(
            site->count(QStringLiteral(
                            "SELECT COUNT(*) FROM CFGINCHG WHERE CHARGECODE = ? AND CHARGEDESC = 'changed'"),
                        {code}),
            1);
    }
}

void TestDmVardo::consulateLogCode_data()
{
    // oneIsSet says whether row A carries the flag before the edit, and tick is the value set on
    // the edited row. cancelled says whether the module refuses with a box and cancels the edit.
    QTest::addColumn<bool>("oneIsSet");
    QTest::addColumn<QString>("editRow");
    QTest::addColumn<bool>("tick");
    QTest::addColumn<bool>("cancelled");
    QTest::newRow("second code ticked") << true << "B" << true << true;
    QTest::newRow("first code ticked while none is set") << false << "A" << true << false;
    QTest::newRow("the flagged code cleared") << true << "A" << false << false;
    // Re-ticking row A while A is already the flagged row is still refused.
    QTest::newRow("the flagged code re-ticked") << true << "A" << true << true;
}

void TestDmVardo::consulateLogCode()
{
    QFETCH(bool, oneIsSet);
    QFETCH(QString, editRow);
    QFETCH(bool, tick);
    QFETCH(bool, cancelled);
    // Row A's flag comes from oneIsSet, and row B never has it.
    site->exec(
        QStringLiteral("INSERT INTO CFGLOG (LOGCODE, CODEDESC, ConsulateNotificationLogCode, UNIQUEKEY)"
                       " VALUES ('A', 'first', ?, ?), ('B', 'second', 0, ?)"),
        {oneIsSet ? 1 : 0, CreateUniqueKey(), CreateUniqueKey()});
    DataSet* ds = module->tblCFGLOGCODE;
    ds->open();
    QVERIFY(ds->locate(QStringLiteral("LOGCODE"), editRow));
    ds->edit();
    // The description is changed first, so the test can see that a refusal also drops this pending
    // change.
    ds->fieldByName(QStringLiteral("CODEDESC"))->setAsString(QStringLiteral("edited"));
    if (cancelled) boxes->answer(MsgButton::Ok);
    // The rule runs when the flag is set, not on post, so any box and cancel happen inside this
    // call.
    ds->fieldByName(QStringLiteral("ConsulateNotificationLogCode"))->setAsBoolean(tick);
    if (cancelled) {
        QCOMPARE(boxes->shownTexts(),
                 QStringList{QStringLiteral("There can only be one Consulate Notification Log Code")});
        QCOMPARE(ds->state(), DataSetState::Browse);
        // After the cancel the record shows its stored description again.
        QCOMPARE(ds->fieldByName(QStringLiteral("CODEDESC"))->asString(),
                 editRow == "A" ? QStringLiteral("first") : QStringLiteral("second"));
    } else {
        QVERIFY(boxes->shown().isEmpty());
        ds->post();
        QCOMPARE(
            site->count(QStringLiteral("SELECT ConsulateNotificationLogCode FROM CFGLOG WHERE LOGCODE = ?"),
                        {editRow}),
            tick ? 1 : 0);
    }
    // A refusal leaves exactly one flagged row. Otherwise the count follows tick: "first code
    // ticked" gives 1 and "the flagged code cleared" gives 0.
    QCOMPARE(
        site->count(QStringLiteral("SELECT COUNT(*) FROM CFGLOG WHERE ConsulateNotificationLogCode = 1")),
        cancelled ? 1 : (tick ? 1 : 0));
}

void TestDmVardo::fieldRules()
{
    // Beds: "Available" / "In Use", nothing without a current record.
    DataSet* beds = module->tblCFGBED;
    beds->open();
    Field* available = beds->fieldByName(QStringLiteral("AVAILABLE"));
    // The open dataset has no rows yet, so there is no current record and the text is empty.
    QCOMPARE(available->displayText(), QString());
    site->exec(QStringLiteral("INSERT INTO CFGBED (CELLKEY, BEDDESC, AVAILABLE, UNIQUEKEY) VALUES (1, 'A', "
                              "1, ?), (1, 'B', 0, ?)"),
               {CreateUniqueKey(), CreateUniqueKey()});
    // The rows were inserted behind the open dataset, so a refresh is needed to see them.
    beds->refresh();
    beds->first();
    QCOMPARE(available->displayText(), QStringLiteral("Available"));
    beds->next();
    QCOMPARE(available->displayText(), QStringLiteral("In Use"));

    // Weekday times of a cell: nothing for null or zero, else the time.
    site->exec(
        QStringLiteral("INSERT INTO CfgCell (FACILITYID, DORMCODE, SUN_FROM, SUN_TO, MON_FROM, UNIQUEKEY)"
                       " VALUES ('F', 'D', '2000-01-01 14:30:00', NULL, 0, ?)"),
        {CreateUniqueKey()});
    // The display uses LongTimeFormat, so with "HH:mm" the stored 14:30:00 shows as 14:30.
    KvFormatSettings().LongTimeFormat = QStringLiteral("HH:mm");
    // QryCell's statement is one its user sets, so it is set before opening.
    module->QryCell->setSql(QStringLiteral("SELECT * FROM CfgCell"));
    module->QryCell->open();
    QCOMPARE(module->QryCell->fieldByName(QStringLiteral("SUN_FROM"))->displayText(),
             QStringLiteral("14:30"));
    // SUN_TO is NULL and MON_FROM is 0, and both show as nothing.
    QCOMPARE(module->QryCell->fieldByName(QStringLiteral("SUN_TO"))->displayText(), QString());
    QCOMPARE(module->QryCell->fieldByName(QStringLiteral("MON_FROM"))->displayText(), QString());

    // A location is full when its used containers reach its containers; none at all is full.
    site->exec(QStringLiteral("INSERT INTO CFGPROPL (LOCATIONCODE, LOCATION, UNIQUEKEY) VALUES ('E', "
                              "'Empty', ?), ('S', 'Shelf', ?)"),
               {CreateUniqueKey(), CreateUniqueKey()});
    // count returns the single value its query gives, which here is the shelf location's LOCKEY.
    const int shelf = site->count(QStringLiteral("SELECT LOCKEY FROM CFGPROPL WHERE LOCATIONCODE = 'S'"));
    site->exec(QStringLiteral("INSERT INTO CFGPROPC (CONTAINER, LOCATIONCODE, LOCKEY, AVAILABLE, UNIQUEKEY) "
                              "VALUES ('Bag', 'S', ?, 1, ?)"),
               {shelf, CreateUniqueKey()});
    DataSet* loc = module->qryPropertyLocations;
    loc->open();
    QVERIFY(loc->locate(QStringLiteral("locationcode"), QStringLiteral("E")));
    // Location E has no containers at all and counts as full, both in its Full field and in
    // PropertyLocationFull.
    QCOMPARE(loc->fieldByName(QStringLiteral("Full"))->displayText(), QStringLiteral("Yes"));
    QVERIFY(module->PropertyLocationFull(loc->fieldByName(QStringLiteral("lockey"))->asInteger()));
    QVERIFY(loc->locate(QStringLiteral("locationcode"), QStringLiteral("S")));
    // Location S holds one container stored with AVAILABLE 1, which leaves S not full.
    QCOMPARE(loc->fieldByName(QStringLiteral("Full"))->displayText(), QStringLiteral("No"));
    QVERIFY(!module->PropertyLocationFull(shelf));
    QCOMPARE(module->GetCurrentPropertyLocation_Key(QStringLiteral("S")), shelf);
    // An unknown location code gives key 0.
    QCOMPARE(module->GetCurrentPropertyLocation_Key(QStringLiteral("none")), 0);
}

void TestDmVardo::facilityString_data()
{
    // ticked holds grid rows in the order the facilities are inserted: EAST, MAIN, O'NEIL.
    QTest::addColumn<QList<int>>("ticked");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QString>("expected");
    // Confirming with nothing ticked still takes the first row, EAST.
    QTest::newRow("nothing ticked takes the first") << QList<int>{} << true << "AND ( FaciCode = 'EAST')";
    // The quote in O'NEIL is doubled in the filter text, and each facility is joined to the next
    // with OR.
    QTest::newRow("two facilities") << QList<int>{0, 2} << true
                                    << "AND ( FaciCode = 'EAST' OR FaciCode = 'O''NEIL')";
    // Cancelling the lookup gives an empty filter.
    QTest::newRow("cancelled") << QList<int>{1} << false << "";
}

void TestDmVardo::facilityString()
{
    QFETCH(QList<int>, ticked);
    QFETCH(bool, confirm);
    QFETCH(QString, expected);
    for (const char* id : {"EAST", "MAIN", "O'NEIL"})
        site->exec(
            QStringLiteral("INSERT INTO CFGFACI (FACILITYID, FACILITYDESC, UNIQUEKEY) VALUES (?, 'x', ?)"),
            {QString::fromLatin1(id), CreateUniqueKey()});
    QString caption;
    // The action is registered before CreateFacilityString shows the lookup. It records the
    // caption, ticks the rows and presses OK or Cancel, found by object name.
    onNextModal<LookupDialog>([&](LookupDialog* dlg) {
        caption = dlg->windowTitle();
        for (int r : ticked)
            tickRow(dlg, r);
        dlg->findChild<QPushButton*>(confirm ? QStringLiteral("btnOK") : QStringLiteral("btnCancel"))
            ->click();
    });
    QCOMPARE(module->CreateFacilityString(), expected);
    QCOMPARE(caption, QStringLiteral("Select Your Facility"));
    // The facility table stays open after the lookup, whichever button closed it.
    QVERIFY(module->tblCFGFACI->active());
    QVERIFY(boxes->shown().isEmpty());
}

void TestDmVardo::fees_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("expected");
    // GetFees reads the named column of CFGGlobalFees and matches the name in any letter case. A
    // name that is not a column of that table gives 0 and shows one warning box.
    QTest::newRow("fee column") << "DAILYFEE" << 12.5;
    QTest::newRow("letter case ignored") << "bookingFee" << 40.0;
    QTest::newRow("statement text refused")
        << "DAILYFEE FROM CFGGlobalFees; DELETE FROM CFGGlobalFees; --" << 0.0;
    QTest::newRow("other table's column refused") << "VENDORNO" << 0.0;
    QTest::newRow("empty name refused") << "" << 0.0;
}

void TestDmVardo::fees()
{
    QFETCH(QString, name);
    QFETCH(double, expected);
    site->exec(
        QStringLiteral("INSERT INTO CFGGlobalFees (DAILYFEE, BOOKINGFEE, UNIQUEKEY) VALUES (12.5, 40, ?)"),
        {CreateUniqueKey()});
    // A refused row is recognised by its expected 0.0, and each such row queues one OK answer.
    const bool refused = expected == 0.0;
    if (refused) boxes->answer(MsgButton::Ok);
    QCOMPARE(module->GetFees(name), expected);
    if (refused) {
        QCOMPARE(boxes->shown().size(), 1);
        QCOMPARE(boxes->shown().at(0).kind, MsgKind::Warning);
        // The warning text ends with the procedure name, which tells which read failed.
        QVERIFY(boxes->shown().at(0).text.endsWith(QStringLiteral(" TdtmVARDO.GetFees")));
    }
    // The single fees row survives every case, including the name that holds a DELETE statement.
    QCOMPARE(site->count(QStringLiteral("SELECT COUNT(*) FROM CFGGlobalFees")), 1);
    QVERIFY(!module->qryCFGGeneric->active());
}

void TestDmVardo::containerStatus_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("itemLeft");
    // itemLeft says whether an item of booking B1 is still in the container unreleased, and
    // ownConnection whether the caller passes its own connection in a transaction. available is
    // the AVAILABLE value expected afterwards.
    QTest::addColumn<bool>("ownConnection");
    QTest::addColumn<bool>("available");
    QTest::newRow("in use") << "INUSE" << false << false << false;
    QTest::newRow("released, nothing left") << "FREE" << false << false << true;
    QTest::newRow("released, an item left") << "FREE" << true << false << false;
    QTest::newRow("caller's connection") << "FREE" << false << true << true;
}

void TestDmVardo::containerStatus()
{
    QFETCH(QString, status);
    QFETCH(bool, itemLeft);
    QFETCH(bool, ownConnection);
    QFETCH(bool, available);
    // The container starts in the opposite state to the expected one: AVAILABLE is 0 when 1 is
    // expected and 1 when 0 is, so every row must show a change.
    site->exec(QStringLiteral(
                   "INSERT INTO CFGPROPC (CONTAINER, LOCKEY, AVAILABLE, UNIQUEKEY) VALUES ('Bag', 7, ?, ?)"),
               {available ? 0 : 1, CreateUniqueKey()});
    // The container's CONTAINERID is read back because the insert does not set it.
    const int container = site->count(QStringLiteral("SELECT CONTAINERID FROM CFGPROPC"));
    // RELEASE 0 leaves the item in the container, and RELEASE 1 marks it released.
    site->exec(QStringLiteral("INSERT INTO JBPITEMS (BOOKNO, LOCKEY, CONTAINERID, RELEASE, UNIQUEKEY) VALUES "
                              "('B1', 7, ?, ?, ?)"),
               {container, itemLeft ? 0 : 1, CreateUniqueKey()});
    // All three reads must agree with itemLeft, since booking B1 has something left only while its
    // item is unreleased.
    QCOMPARE(module->RemainingInmateItemsOnContainer(QStringLiteral("B1"), 7, container), itemLeft);
    QCOMPARE(module->InmateIsUsingThisContainer(QStringLiteral("B1"), 7, container), itemLeft);
    QCOMPARE(module->InmateIsUsingContainersOnThisLocation(QStringLiteral("B1"), 7), itemLeft);

    // A second connection is made on the JAIL program with the module's configuration, and opened
    // with a transaction only when the row asks for it.
    TKvSQLDatabase own;
    own.setKvConfigInfo(module->KvConfigInfo);
    own.setProgramName(QStringLiteral("JAIL"));
    if (ownConnection) {
        own.connect();
        own.startTransaction();
    }
    module->UpdateContainerStatus(7, container, status, QStringLiteral("B1"), ownConnection ? &own : nullptr);
    if (ownConnection) {
        // The module's generic queries run on the caller's connection during the call and must be
        // back on dbJail afterwards. The commit then makes the update visible to the site's count.
        QCOMPARE(module->qryCFGGeneric->connection(), module->dbJail); // restored
        QCOMPARE(module->QryGeneric->connection(), module->dbJail);
        own.commit();
    }
    QVERIFY(boxes->shown().isEmpty());
    // AVAILABLE ends at 1 only when the container is freed with nothing left in it.
    QCOMPARE(site->count(QStringLiteral("SELECT AVAILABLE FROM CFGPROPC")), available ? 1 : 0);
}

void TestDmVardo::siteFiles_data()
{
    // Site files are found by name in any letter case. An empty name writes no file, so every read
    // gives its default.
    QTest::addColumn<QString>("configName");
    QTest::addColumn<QString>("uiName");
    QTest::addColumn<bool>("present");
    QTest::newRow("as named") << "JailConfig.Ini"
                              << "JailBookUISettings.ini" << true;
    QTest::newRow("other letter case") << "JAILCONFIG.INI"
                                       << "jailbookuisettings.INI" << true;
    QTest::newRow("absent") << ""
                            << "" << false;
}

void TestDmVardo::siteFiles()
{
    QFETCH(QString, configName);
    QFETCH(QString, uiName);
    QFETCH(bool, present);
    if (present) {
        site->writeSiteFile(configName, "[Booking]\r\nPrintMugs=1\r\nCopies=3\r\nLabel=Front Desk\r\n");
        site->writeSiteFile(uiName, "[Grid]\r\nColumns=BOOKNO,NAME\r\n");
    }
    const QString section = QStringLiteral("booking"); // sections and keys in any letter case
    // Keys are read from section "booking" with names such as "PRINTMUGS", although the file
    // writes "Booking" and "PrintMugs".
    QCOMPARE(module->ReadJailConfigBoolean(section, QStringLiteral("PRINTMUGS"), false), present);
    QCOMPARE(module->ReadJailConfigInteger(section, QStringLiteral("Copies"), -1), present ? 3 : -1);
    QCOMPARE(module->ReadJailConfigString(section, QStringLiteral("Label"), QStringLiteral("none")),
             present ? QStringLiteral("Front Desk") : QStringLiteral("none"));
    // A key absent from a present file also gives the default.
    QCOMPARE(module->ReadJailConfigString(section, QStringLiteral("Missing"), QStringLiteral("dflt")),
             QStringLiteral("dflt"));
    QCOMPARE(module->ReadJailUISettingsString(QStringLiteral("Grid"), QStringLiteral("Columns"),
                                              QStringLiteral("none")),
             present ? QStringLiteral("BOOKNO,NAME") : QStringLiteral("none"));
    QVERIFY(boxes->shown().isEmpty());
}

void TestDmVardo::dateFormatFile_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("shortDate");
    QTest::addColumn<QString>("longTime");
    // The system formats are read after init has reset them, so rows without a usable key expect
    // them back.
    const QString systemDate = KvFormatSettings().ShortDateFormat;
    const QString systemTime = KvFormatSettings().LongTimeFormat;
    QTest::newRow("no file") << "" << QByteArray() << systemDate << systemTime;
    // The file's formats use another notation: "mm/dd/yyyy" becomes "MM/dd/yyyy", and "hh:nn:ss
    // ampm" becomes "hh:mm:ss AP", with nn for minutes and ampm for the AM/PM marker.
    QTest::newRow("both formats")
        << "JAILCONFIG.ini"
        << QByteArray("[SYSTEM]\r\nKVShortDateFormat=mm/dd/yyyy\r\nKVLongTimeFormat=hh:nn:ss ampm\r\n")
        << "MM/dd/yyyy"
        << "hh:mm:ss AP";
    // An empty KVShortDateFormat keeps the system date, while "h:mm" carries over unchanged. The
    // file and section names differ in letter case from the row above.
    QTest::newRow("empty key keeps the system's")
        << "jailconfig.ini" << QByteArray("[System]\r\nKVShortDateFormat=\r\nKVLongTimeFormat=h:mm\r\n")
        << systemDate << "h:mm";
}

void TestDmVardo::dateFormatFile()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    QFETCH(QString, shortDate);
    QFETCH(QString, longTime);
    if (!fileName.isEmpty()) site->writeSiteFile(fileName, content);
    // The formats are applied when the module is built, so a new module is made after the file is
    // written.
    newModule();
    QCOMPARE(KvFormatSettings().ShortDateFormat, shortDate);
    QCOMPARE(KvFormatSettings().LongTimeFormat, longTime);
    QVERIFY(boxes->shown().isEmpty());
}

void TestDmVardo::failureSuffix_data()
{
    // Each row drops a table that its operation reads, so the operation fails. It must then show
    // one box of the given kind whose text ends with the given suffix.
    QTest::addColumn<QString>("dropTable");
    QTest::addColumn<int>("operation");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("suffix");
    // The suffixes are compared exactly, letter case included.
    QTest::newRow("location key") << "CFGPROPL" << 0 << int(MsgKind::Warning)
                                  << " TdtmVARDO.LaodPropertyLocations";
    QTest::newRow("location full") << "CFGPROPC" << 1 << int(MsgKind::Warning)
                                   << " TdtmVARDO.PropertyLocationFull";
    QTest::newRow("primary vendor") << "CFGVENDOR" << 2 << int(MsgKind::Warning)
                                    << " Error On Procedure: TdtmVARDO.GetPrimaryVendor";
    QTest::newRow("items on location") << "JBPITEMS" << 3 << int(MsgKind::Warning)
                                       << " / procedure: TdtmVARDO.InmateIsUsingContainersOnThisLocation";
    QTest::newRow("remaining items") << "JBPITEMS" << 4 << int(MsgKind::Error)
                                     << " On TdtmVarDO.RemainingInmateItemsOnContainer";
    QTest::newRow("container status")
        << "JBPITEMS" << 5 << int(MsgKind::Warning) << " TdtmVARDO.UpdateContainerStatus";
}

void TestDmVardo::failureSuffix()
{
    QFETCH(QString, dropTable);
    QFETCH(int, operation);
    QFETCH(int, kind);
    QFETCH(QString, suffix);
    // A container at location 7 is stored with AVAILABLE 0 for the reads and the status update to
    // find.
    site->exec(QStringLiteral(
                   "INSERT INTO CFGPROPC (CONTAINER, LOCKEY, AVAILABLE, UNIQUEKEY) VALUES ('Bag', 7, 0, ?)"),
               {CreateUniqueKey()});
    site->exec(QStringLiteral("DROP TABLE ") + dropTable);
    // One OK answer is queued for the single box the failure shows.
    boxes->answer(MsgButton::Ok);
    // result stays invalid for the status update, which returns nothing. Every other operation
    // must give a value that converts to false.
    QVariant result;
    switch (operation) {
    case 0:
        result = module->GetCurrentPropertyLocation_Key(QStringLiteral("S"));
        break;
    case 1:
        result = module->PropertyLocationFull(7);
        break;
    case 2:
        result = module->GetPrimaryVendor();
        break;
    case 3:
        result = module->InmateIsUsingContainersOnThisLocation(QStringLiteral("B1"), 7);
        break;
    case 4:
        result = module->RemainingInmateItemsOnContainer(QStringLiteral("B1"), 7, 1);
        break;
    case 5:
        module->UpdateContainerStatus(7, 1, QStringLiteral("FREE"), QStringLiteral("B1"));
        // The remaining items could not be read: the container is not freed.
        QCOMPARE(site->count(QStringLiteral("SELECT AVAILABLE FROM CFGPROPC")), 0);
        break;
    }
    QCOMPARE(boxes->shown().size(), 1);
    QCOMPARE(int(boxes->shown().at(0).kind), kind);
    const QString text = boxes->shown().at(0).text;
    // The text must hold more than the suffix, so a box showing only the procedure name fails.
    QVERIFY2(text.endsWith(suffix) && text.size() > suffix.size(), qPrintable(text));
    if (result.isValid()) QVERIFY(!result.toBool());
    // A failed operation leaves both generic queries closed.
    QVERIFY(!module->QryGeneric->active());
    QVERIFY(!module->qryCFGGeneric->active());
}

QTEST_MAIN(TestDmVardo)
#include "tst_dmvardo.moc"
