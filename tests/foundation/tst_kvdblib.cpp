// The dataset helper routines.
#include "datasetfixture.h"
#include "foundation/KvDBLib.h"
#include "foundation/KvMSAccess.h"

#include <QSignalSpy>

// Each test runs against a fresh scratch database whose CFGJUDGE holds three rows: k1 'b' 2, k2
// 'a' 3, k3 'c' 1.
class TestKvDBLib : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<SqlConnection> m_conn;

    // Each dataset gets a name so that errors from the helpers can name it, as
    // openWithParamsNamesTheFailingDataSet checks.
    std::unique_ptr<TKvMSQuery> query(const QString& sql, const QString& name = QStringLiteral("qryJudge"))
    {
        auto q = std::make_unique<TKvMSQuery>();
        q->setObjectName(name);
        q->setConnection(m_conn.get());
        q->setSql(sql);
        return q;
    }

private slots:
    void init()
    {
        // The counter gives each test its own file, so a row inserted by one test does not reach
        // the next one.
        static int n = 0;
        const QString db = createScratchDatabase(
            m_dir.filePath(QStringLiteral("lib%1.db").arg(++n)),
            {QStringLiteral("CREATE TABLE CFGJUDGE (UNIQUEKEY VARCHAR(22), NAME VARCHAR(30), CODE INT)"),
             QStringLiteral("INSERT INTO CFGJUDGE VALUES ('k1', 'b', 2), ('k2', 'a', 3), ('k3', 'c', 1)")});
        m_conn = connectScratch(db);
    }
    void cleanup() { m_conn.reset(); }

    void openWithParams_data()
    {
        QTest::addColumn<QString>("names");
        QTest::addColumn<QVariant>("values");
        QTest::addColumn<QString>("key");
        // Only :Name is given, so :Code stays null and its IS NULL test lets the NAME match
        // decide: 'a' gives k2.
        QTest::newRow("one name, one value") << "Name" << QVariant("a") << "k2";
        QTest::newRow("names with ;") << "Name;Code" << QVariant(QVariantList{"c", 1}) << "k3";
        // Names may be separated by ';' or ',' with spaces, and values pair with names by
        // position: Code 2 and Name 'b' give k1.
        QTest::newRow("names with ,") << "Code, Name" << QVariant(QVariantList{2, "b"}) << "k1";
        // The quoted value is bound as data, matches no row and leaves the dataset open but empty,
        // so the key read is empty.
        QTest::newRow("quote in value") << "Name" << QVariant("a' OR ''='") << "";
    }
    void openWithParams()
    {
        QFETCH(QString, names);
        QFETCH(QVariant, values);
        QFETCH(QString, key);
        auto a = query(
            QStringLiteral("SELECT * FROM CFGJUDGE WHERE NAME = :Name AND (:Code IS NULL OR CODE = :Code)"));
        auto b = query(
            QStringLiteral("SELECT * FROM CFGJUDGE WHERE NAME = :Name AND (:Code IS NULL OR CODE = :Code)"));
        a->open(); // an open dataset is closed and reopened with the new values
        // Both datasets receive the same names and values.
        OpenWithParams(QList<DataSet*>{a.get(), b.get()}, names, values);
        for (DataSet* ds : {static_cast<DataSet*>(a.get()), static_cast<DataSet*>(b.get())}) {
            QVERIFY(ds->active());
            QCOMPARE(ds->fieldByName(QStringLiteral("UNIQUEKEY"))->asString(), key);
        }
    }

    void openWithParamsNamesTheFailingDataSet()
    {
        auto ok =
            query(QStringLiteral("SELECT * FROM CFGJUDGE WHERE NAME = :Name"), QStringLiteral("qryFirst"));
        auto bad =
            query(QStringLiteral("SELECT * FROM CFGJUDGE WHERE CODE = :Code"), QStringLiteral("qrySecond"));
        try {
            // The second query has no :Name parameter, so it fails; the message must end with a
            // CRLF line naming that dataset.
            OpenWithParams(QList<DataSet*>{ok.get(), bad.get()}, QStringLiteral("Name"), QStringLiteral("a"));
            QFAIL("no error");
        } catch (const EKvException& e) {
            QVERIFY(e.message().endsWith(QStringLiteral("\r\nDataSet: qrySecond")));
            QVERIFY(e.message().contains(QStringLiteral("Parameter 'Name' not found")));
        }
        // The dataset opened before the failure stays open.
        QVERIFY(ok->active());
    }

    void executeScalar_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<int>("high");
        QTest::addColumn<QVariant>("result");
        // With no values and -1 as the top index nothing is bound; sorted by NAME the first row is
        // k2, whose CODE is 3.
        QTest::newRow("first column of first row")
            << "SELECT CODE, NAME FROM CFGJUDGE ORDER BY NAME" << QVariantList{} << -1 << QVariant(3);
        QTest::newRow("parameters by position")
            << "SELECT NAME FROM CFGJUDGE WHERE CODE = :A AND UNIQUEKEY = :B" << QVariantList{1, "k3"} << 1
            << QVariant("c");
        // Top index 0 binds only :A = 1, so :B stays null, the OR holds for every row and COUNT(*)
        // is 3.
        QTest::newRow("high index limits the values")
            << "SELECT COUNT(*) FROM CFGJUDGE WHERE CODE = :A OR :B IS NULL" << QVariantList{1, "x"} << 0
            << QVariant(3);
        QTest::newRow("no row gives null")
            << "SELECT NAME FROM CFGJUDGE WHERE CODE = :A" << QVariantList{99} << 0 << QVariant();
    }
    void executeScalar()
    {
        QFETCH(QString, sql);
        QFETCH(QVariantList, values);
        QFETCH(int, high);
        QFETCH(QVariant, result);
        const QVariant got = ExecuteScalar(m_conn.get(), sql, values, high);
        // Null is checked apart from the value, which is compared as text, whatever variant type
        // the driver gives back.
        QCOMPARE(got.isNull(), result.isNull());
        if (!result.isNull()) QCOMPARE(got.toString(), result.toString());
    }

    void setOrderByOnlyWhenItDiffers()
    {
        auto q = query(QStringLiteral("SELECT * FROM CFGJUDGE ORDER BY NAME,CODE"));
        q->open();
        q->next();
        QSignalSpy reopened(q.get(), &DataSet::opened);
        // The new order matches the current one once case and spaces are ignored, so the dataset
        // is not reopened and stays on record 2.
        SetOrderBy(q.get(), QStringLiteral(" Name , Code "));
        QCOMPARE(reopened.count(), 0);
        QCOMPARE(q->recNo(), 2);
        // A different order reopens once: by CODE DESC the first row is k2, whose code is 3.
        SetOrderBy(q.get(), QStringLiteral("CODE DESC"));
        QCOMPARE(reopened.count(), 1);
        QVERIFY(q->active());
        QCOMPARE(q->fieldByName(QStringLiteral("UNIQUEKEY"))->asString(), QStringLiteral("k2"));
        auto closed = query(QStringLiteral("SELECT * FROM CFGJUDGE"));
        // On a closed dataset only the order is stored; nothing opens it.
        SetOrderBy(closed.get(), QStringLiteral("NAME"));
        QVERIFY(!closed->active());
        QCOMPARE(closed->orderBy(), QStringLiteral("NAME"));
    }

    void setOrderFieldsOrdersATable()
    {
        TKvMSTable t;
        t.setConnection(m_conn.get());
        t.setTableName(QStringLiteral("CFGJUDGE"));
        // Ordered by CODE the table's first row is k3, whose code is 1.
        SetOrderFields(&t, QStringLiteral("CODE"));
        t.open();
        QCOMPARE(t.fieldByName(QStringLiteral("UNIQUEKEY"))->asString(), QStringLiteral("k3"));
        // A field list that is not plain identifiers throws EDatabaseError.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError,
                                 SetOrderFields(&t, QStringLiteral("CODE; DROP TABLE CFGJUDGE")));
    }

    void refreshKeepingPosition()
    {
        auto q = query(QStringLiteral("SELECT * FROM CFGJUDGE ORDER BY NAME"));
        q->open();
        QVERIFY(q->locate(QStringLiteral("UNIQUEKEY"), QStringLiteral("k3")));
        // The new row 'a0' sorts between 'a' and 'b', which moves k3 to a later position.
        m_conn->execute(QStringLiteral("INSERT INTO CFGJUDGE VALUES ('k0', 'a0', 9)"));
        RefreshKeepingPosition(q.get());
        QCOMPARE(q->recordCount(), 4);
        QCOMPARE(q->fieldByName(QStringLiteral("UNIQUEKEY"))->asString(), QStringLiteral("k3"));
        // With the new SQL, codes run 9, 3, 2, 1, so k3 is now record 4 and the cursor follows it
        // there.
        RefreshKeepingPosition(q.get(), QStringLiteral("SELECT * FROM CFGJUDGE ORDER BY CODE DESC"));
        QCOMPARE(q->recNo(), 4);
        QCOMPARE(q->fieldByName(QStringLiteral("UNIQUEKEY"))->asString(), QStringLiteral("k3"));
        auto closed = query(QStringLiteral("SELECT * FROM CFGJUDGE"));
        // On a closed dataset the SQL is replaced but the dataset is not opened.
        RefreshKeepingPosition(closed.get(), QStringLiteral("SELECT NAME FROM CFGJUDGE"));
        QVERIFY(!closed->active());
        QCOMPARE(closed->sql(), QStringLiteral("SELECT NAME FROM CFGJUDGE"));
    }
};

QTEST_MAIN(TestKvDBLib)
#include "tst_kvdblib.moc"
