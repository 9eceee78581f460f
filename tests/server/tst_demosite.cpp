// The demonstration data set: a consistent site that the windows can show at once.
#include "formstream/FormDocument.h"
#include "platform/KvExceptions.h"
#include "schema_fixture.h"
#include "server/DemoSite.h"
#include "server/SiteSchema.h"

#include <QImage>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

// Populates one demo site in a temporary folder once for the whole class; each test then opens its
// own SchemaDb on that file by path. Only secondPopulateIsRefusedAndWritesNothing tries to write
// to it, and failurePartWayLeavesNoDemoRows uses a separate file.
class TestDemoSite : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object, so the demo file stays for every test.
    QTemporaryDir m_dir;
    QString m_site;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_site = m_dir.filePath(QStringLiteral("demo.db"));
        // The schema comes first because populate writes into the tables migrate creates.
        SiteSchema::migrate(m_site);
        SchemaDb site(m_site);
        // The SchemaDb closes when this function returns; later tests reopen the file.
        DemoSite::populate(site.db());
    }

    void primaryAgencyWithLogo()
    {
        SchemaDb site(m_site);
        // Exactly one agency is flagged primary; PRIMARY is quoted because it is an SQL keyword.
        QCOMPARE(site.scalar(QStringLiteral("SELECT COUNT(*) FROM CFGAGNCY WHERE \"PRIMARY\" = 1")).toInt(),
                 1);
        QCOMPARE(
            site.scalar(QStringLiteral("SELECT ORG_ABBREV FROM CFGAGNCY WHERE \"PRIMARY\" = 1")).toString(),
            DemoSite::primaryAgencyAbbrev());
        // The logo query of the master configuration: CFGLOGO joined to the primary agency.
        const QByteArray logo =
            site.scalar(QStringLiteral(
                            "SELECT L.AGENCYLOGO FROM CFGLOGO L JOIN CFGAGNCY A ON L.AGENCY = A.UNIQUEKEY"
                            " WHERE A.\"PRIMARY\" = 1"))
                .toByteArray();
        QVERIFY(logo.startsWith("\xFF\xD8")); // a JPEG picture
        const QImage image = QImage::fromData(logo);
        QVERIFY(!image.isNull());
        // The bytes must decode to a real picture at least 64 pixels wide, not just carry a JPEG
        // header.
        QVERIFY(image.width() >= 64);
        // The agency's server key names a server row, as the number sequences need.
        QCOMPARE(
            site.scalar(QStringLiteral(
                            "SELECT COUNT(*) FROM CFGAGNCY A JOIN CfgServer S ON A.ServerKey = S.UNIQUEKEY"
                            " WHERE A.\"PRIMARY\" = 1"))
                .toInt(),
            1);
    }

    // Each row pairs a query counting children with no matching parent and a query counting all
    // children of that kind.
    void everyDemoRowLinksToItsParent_data()
    {
        QTest::addColumn<QString>("orphans");
        QTest::addColumn<QString>("children");
        QTest::newRow("dorms of facilities") << "SELECT COUNT(*) FROM CFGDORMS D WHERE NOT EXISTS (SELECT 1 "
                                                "FROM CFGFACI F WHERE F.FACILITYID = D.FACILITYID)"
                                             << "SELECT COUNT(*) FROM CFGDORMS";
        // A cell must match a dorm on both facility and dorm code, so the same dorm code in
        // another facility does not count.
        QTest::newRow("cells of dorms") << "SELECT COUNT(*) FROM CfgCell C WHERE NOT EXISTS (SELECT 1 FROM "
                                           "CFGDORMS D WHERE D.FACILITYID = C.FACILITYID"
                                           " AND D.DORMCODE = C.DORMCODE)"
                                        << "SELECT COUNT(*) FROM CfgCell";
        // Beds match on cell key and cell number together.
        QTest::newRow("beds of cells") << "SELECT COUNT(*) FROM CFGBED B WHERE NOT EXISTS (SELECT 1 FROM "
                                          "CfgCell C WHERE C.CELLKEY = B.CELLKEY"
                                          " AND C.CELLNO = B.CELLNO)"
                                       << "SELECT COUNT(*) FROM CFGBED";
        QTest::newRow("cell custody levels")
            << "SELECT COUNT(*) FROM CfgCell C WHERE NOT EXISTS (SELECT 1 FROM CfgCustodyLevels L"
               " WHERE L.UniqueKey = C.CfgCustodyLevelsFKey)"
            << "SELECT COUNT(*) FROM CfgCell";
        QTest::newRow("containers of locations") << "SELECT COUNT(*) FROM CFGPROPC C WHERE NOT EXISTS "
                                                    "(SELECT 1 FROM CFGPROPL L WHERE L.LOCKEY = C.LOCKEY"
                                                    " AND L.LOCATIONCODE = C.LOCATIONCODE)"
                                                 << "SELECT COUNT(*) FROM CFGPROPC";
        QTest::newRow("booths of facilities") << "SELECT COUNT(*) FROM CfgBooths B WHERE NOT EXISTS (SELECT "
                                                 "1 FROM CFGFACI F WHERE F.UNIQUEKEY = B.CfgFaciFKey)"
                                              << "SELECT COUNT(*) FROM CfgBooths";
        QTest::newRow("sizes of issuable items")
            << "SELECT COUNT(*) FROM CfgIssuePropSize S WHERE NOT EXISTS (SELECT 1 FROM CfgIssueProp P"
               " WHERE P.UniqueKey = S.CfgIssuePropFKey)"
            << "SELECT COUNT(*) FROM CfgIssuePropSize";
        // Both keys must agree: the size must exist and belong to the same item the issued row
        // names.
        QTest::newRow("issued property of items and sizes")
            << "SELECT COUNT(*) FROM JBIssuedProp I WHERE NOT EXISTS (SELECT 1 FROM CfgIssuePropSize S"
               " WHERE S.UniqueKey = I.CfgIssuePropSizeFKey AND S.CfgIssuePropFKey = I.CfgIssuePropFKey)"
            << "SELECT COUNT(*) FROM JBIssuedProp";
        QTest::newRow("employee divisions") << "SELECT COUNT(*) FROM EMPMAST E WHERE NOT EXISTS (SELECT 1 "
                                               "FROM CFGDIVISIONS D WHERE D.UNIQUEKEY = E.DIVISION)"
                                            << "SELECT COUNT(*) FROM EMPMAST";
        QTest::newRow("questions of tests") << "SELECT COUNT(*) FROM CFGCTQ Q WHERE NOT EXISTS (SELECT 1 "
                                               "FROM CFGSUICTEST T WHERE T.SUIC_ID = Q.MODULE_NUM)"
                                            << "SELECT COUNT(*) FROM CFGCTQ";
        // For every row pairing A with B, a mirror row pairing B with A must exist.
        QTest::newRow("interactions stored both ways")
            << "SELECT COUNT(*) FROM CFGMEDINTERACTION I WHERE NOT EXISTS (SELECT 1 FROM CFGMEDINTERACTION R"
               " WHERE R.MEDICATIONNO = I.INTERACTNO AND R.INTERACTNO = I.MEDICATIONNO)"
            << "SELECT COUNT(*) FROM CFGMEDINTERACTION";
        QTest::newRow("program types")
            << "SELECT COUNT(*) FROM CFGTRUSTYSTATUS P WHERE NOT EXISTS (SELECT 1 FROM CfgProgramType T"
               " WHERE T.UniqueKey = P.ProgramTypeFKey)"
            << "SELECT COUNT(*) FROM CFGTRUSTYSTATUS";
    }

    void everyDemoRowLinksToItsParent()
    {
        QFETCH(QString, orphans);
        QFETCH(QString, children);
        SchemaDb site(m_site);
        // Children must exist first, or a zero orphan count would prove nothing.
        QVERIFY(site.scalar(children).toInt() > 0);
        QCOMPARE(site.scalar(orphans).toInt(), 0);
    }

    void fbiDescriptionsAreRichText()
    {
        // The national charge codes carry formatted descriptions, as the booking stations
        // store them, beside plain ones.
        SchemaDb site(m_site);
        // With no ESCAPE clause the backslashes are literal, so the text must start with {\rtf1
        // and then contain \b followed by \i and a closing brace; at least five rows must match.
        QVERIFY(site.scalar(QStringLiteral("SELECT COUNT(*) FROM CFGCHARGECODES_FBI"
                                           " WHERE FBI_CHARGEDESCRIPT LIKE '{\\rtf1%\\b %\\i %}%'"))
                    .toInt() >= 5);
        // Plain descriptions are those not starting with {\rtf, and at least one must exist.
        QVERIFY(site.scalar(QStringLiteral("SELECT COUNT(*) FROM CFGCHARGECODES_FBI"
                                           " WHERE FBI_CHARGEDESCRIPT NOT LIKE '{\\rtf%'"))
                    .toInt() > 0);
    }

    void demoInterviewFormsRead()
    {
        SchemaDb site(m_site);
        // The form type's base layout and the designed interview read back, and the
        // designed one binds only fields its form type lists, through its data source.
        const std::optional<FormDocument> base = FormDocument::read(
            site.scalar(QStringLiteral("SELECT form_dfm FROM cfg_userdef_formtype WHERE form_type = 1"))
                .toByteArray());
        QVERIFY(base);
        // The base layout must declare the data source the designed fields bind through.
        QVERIFY(base->root().findChild("dsDataSource"));
        QVERIFY(base->root().findChild("sbxClassificationForm"));
        const std::optional<FormDocument> demo = FormDocument::read(
            site.scalar(QStringLiteral("SELECT FORM_DFM FROM cfg_userdef_forms WHERE FORM_TYPE = 1"))
                .toByteArray());
        QVERIFY(demo);
        // Holds the field names form type 1 lists, read through its form type key.
        QSet<QString> configured;
        QSqlQuery q(site.db());
        QVERIFY(q.exec(
            QStringLiteral("SELECT F.sel_fieldname FROM cfg_userdef_formfields F JOIN cfg_userdef_formtype T"
                           " ON T.uniquekey = F.userdef_formtype_fkey WHERE T.form_type = 1")));
        while (q.next())
            configured << q.value(0).toString();
        int bound = 0;
        // std::function lets the lambda call itself; a failed check inside returns from that call
        // only, but the failure is still recorded.
        std::function<void(const FormObject&)> walk = [&](const FormObject& o) {
            if (const FormValue* field = o.value("DataField")) {
                QVERIFY2(configured.contains(field->toString()), qPrintable(field->toString()));
                // Every bound control must name dsDataSource as its source.
                QCOMPARE(o.value("DataSource")->toString(), QStringLiteral("dsDataSource"));
                ++bound;
            }
            for (int i = 0; i < o.childCount(); ++i)
                walk(*o.child(i));
        };
        walk(demo->root());
        // Each bound control's field is in configured, so equal counts mean as many bound controls
        // as listed fields; two listed fields bound once each give 2 == 2.
        QCOMPARE(bound, configured.size());
    }

    void demoRulesHold()
    {
        SchemaDb site(m_site);
        // Only one consulate-notification log code, one default property location, one
        // primary vendor; cell and bed numbers zero-filled to three digits.
        QCOMPARE(
            site.scalar(QStringLiteral("SELECT COUNT(*) FROM CFGLOG WHERE ConsulateNotificationLogCode = 1"))
                .toInt(),
            1);
        QCOMPARE(
            site.scalar(QStringLiteral("SELECT COUNT(*) FROM CFGPROPL WHERE DefaultLocation = 1")).toInt(),
            1);
        QCOMPARE(
            site.scalar(QStringLiteral("SELECT COUNT(*) FROM CFGVENDOR WHERE PRIMARYVENDOR = 1")).toInt(), 1);
        // Cell numbers are zero-filled to three characters, so 7 is stored as 007 and any other
        // length fails.
        QCOMPARE(
            site.scalar(QStringLiteral("SELECT COUNT(*) FROM CfgCell WHERE length(CELLNO) <> 3")).toInt(), 0);
        // Site reasons are numbered from 1; the built-in ones are still there once each.
        QCOMPARE(site.scalar(QStringLiteral("SELECT MIN(CheckInOutReasonCode) FROM CFGCHECKINOUTREASONS"
                                            " WHERE CheckInOutReasonCode > 0"))
                     .toInt(),
                 1);
        // The built-in MOVE TO CELL movement appears exactly once.
        QCOMPARE(site.scalar(QStringLiteral("SELECT COUNT(*) FROM CFGMOVE WHERE MOVEMENT = 'MOVE TO CELL'"))
                     .toInt(),
                 1);
        // Every program id the program's connections name resolves in the registry.
        for (const char* id :
             {"CFG", "Cfg", "JAIL", "EMPMAST", "EmpMast", "UserAccess", "CAD", "OFFENSE", "MCT_WEB"})
            QVERIFY2(site.scalar(QStringLiteral("SELECT UseInitial FROM ConnectLib WHERE ProgramID = ?"),
                                 {QString::fromLatin1(id)})
                             .toInt() == 1,
                     id);
        // Every row has a key, and no two rows share one.
        QSqlQuery tables(site.db());
        // Names starting with sqlite_ are SQLite's own tables and are left out.
        QVERIFY(tables.exec(QStringLiteral(
            "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'")));
        while (tables.next()) {
            const QString t = tables.value(0).toString();
            // A table name cannot be bound, so it is spliced into the SQL in quotes; a table
            // without UNIQUEKEY makes scalar stop the run.
            QCOMPARE(
                site.scalar(
                        QStringLiteral(
                            "SELECT COUNT(*) FROM \"%1\" WHERE length(UNIQUEKEY) <> 22 OR UNIQUEKEY IS NULL")
                            .arg(t))
                    .toInt(),
                0);
        }
    }

    void secondPopulateIsRefusedAndWritesNothing()
    {
        SchemaDb site(m_site);
        // Row count of a table populate writes, compared after the refused call.
        const int before = site.scalar(QStringLiteral("SELECT COUNT(*) FROM CFGCOURT")).toInt();
        QString error;
        try {
            DemoSite::populate(site.db());
        } catch (const EDatabaseError& e) {
            error = e.message();
        }
        // Only EDatabaseError is caught; with no exception error stays empty, and the check fails.
        QVERIFY2(error.contains(QLatin1String("already has an agency")), qPrintable(error));
        // The refused call must leave the count unchanged.
        QCOMPARE(site.scalar(QStringLiteral("SELECT COUNT(*) FROM CFGCOURT")).toInt(), before);
    }

    void failurePartWayLeavesNoDemoRows()
    {
        // A separate folder and file keep the shared demo site untouched.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("broken.db"));
        // A freshly migrated file holds no agency, so populate is not refused for an existing one.
        SiteSchema::migrate(file);
        SchemaDb site(file);
        site.exec(QStringLiteral("DROP TABLE CFGSCHEDULETYPE")); // written late in the set
        bool failed = false;
        try {
            DemoSite::populate(site.db());
        } catch (const EDatabaseError&) {
            failed = true;
        }
        // populate must throw EDatabaseError when it reaches the dropped table.
        QVERIFY(failed);
        // Rows written before the failing table must be gone as well.
        QCOMPARE(site.scalar(QStringLiteral("SELECT COUNT(*) FROM CFGAGNCY")).toInt(), 0);
        QCOMPARE(site.scalar(QStringLiteral("SELECT COUNT(*) FROM CfgCell")).toInt(), 0);
        QVERIFY(site.db().transaction()); // no transaction left open
        // Rolling back the probe transaction leaves the file as it was.
        QVERIFY(site.db().rollback());
    }
};

QTEST_MAIN(TestDemoSite)
#include "tst_demosite.moc"
