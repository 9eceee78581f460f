// The search query: index definitions from the embedded server's metadata, ordering by
// index name, and the TableName rule.
#include "datasetfixture.h"
#include "foundation/KvMSSearchQuery.h"

// Each slot gets a new file holding CFGCLASS with two indexes and three rows.
class TestKvMSSearchQuery : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<SqlConnection> m_conn;

    // Walks from first to eof collecting one field's text, which leaves the dataset at its end.
    static QStringList column(DataSet& ds, const QString& field)
    {
        QStringList out;
        for (ds.first(); !ds.eof(); ds.next())
            out << ds.fieldByName(field)->asString();
        return out;
    }

private slots:
    void init()
    {
        static int n = 0;
        // The expected orders follow from these rows: by ByDesc, 'same' comes before 'other' and,
        // within 'same', class B (k1) before A (k2); by ByClass, A, B, C gives k2, k1, k3.
        const QString db = createScratchDatabase(
            m_dir.filePath(QStringLiteral("sq%1.db").arg(++n)),
            {QStringLiteral(
                 "CREATE TABLE CFGCLASS (UNIQUEKEY VARCHAR(22), CLASS VARCHAR(10), CLASSDESC VARCHAR(30))"),
             QStringLiteral("CREATE INDEX ByDesc ON CFGCLASS (CLASSDESC DESC, CLASS DESC)"),
             QStringLiteral("CREATE INDEX ByClass ON CFGCLASS (CLASS)"),
             QStringLiteral("INSERT INTO CFGCLASS VALUES ('k1', 'B', 'same'), ('k2', 'A', 'same'), ('k3', "
                            "'C', 'other')")});
        m_conn = connectScratch(db);
    }
    void cleanup() { m_conn.reset(); }

    // Setting the table name alone loads the definitions from the file's metadata, ByClass before
    // ByDesc; fields are joined with ';', a descending column sets Descending, and a plain
    // ascending index reads as CaseInsensitive only. A default statement is built but not opened.
    void loadsIndexDefinitions()
    {
        TKvMSSearchQuery q;
        q.setConnection(m_conn.get());
        q.setTableName(QStringLiteral("CFGCLASS"));
        QCOMPARE(q.IndexDefs().size(), 2);
        QCOMPARE(q.IndexDefs()[0].Name, QStringLiteral("ByClass"));
        QCOMPARE(q.IndexDefs()[0].Fields, QStringLiteral("CLASS"));
        QCOMPARE(q.IndexDefs()[0].Options, int(TIndexDef::CaseInsensitive));
        QCOMPARE(q.IndexDefs()[1].Fields, QStringLiteral("CLASSDESC;CLASS"));
        QVERIFY(q.IndexDefs()[1].Options & TIndexDef::Descending);
        QCOMPARE(q.sql(), QStringLiteral("SELECT *\nFROM CFGCLASS"));
        QVERIFY(!q.active());
    }

    // A statement set before the table name is kept because it reads that table; the name is
    // trimmed, definitions still load, and a name carrying more than an identifier is refused with
    // EDatabaseError.
    void tableNameKeepsAStatementThatReadsIt()
    {
        TKvMSSearchQuery q;
        q.setConnection(m_conn.get());
        const QString sql =
            QStringLiteral("SELECT CLASS, UNIQUEKEY FROM CFGCLASS (READUNCOMMITTED) WHERE CLASS <> 'Z'");
        q.setSql(sql);
        q.setTableName(QStringLiteral(" CFGCLASS "));
        QCOMPARE(q.sql(), sql);
        QCOMPARE(q.TableName(), QStringLiteral("CFGCLASS"));
        QCOMPARE(q.IndexDefs().size(), 2);
        QCOMPARE(q.updateTableName(), QStringLiteral("CFGCLASS"));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError,
                                 q.setTableName(QStringLiteral("CFGCLASS; DROP TABLE CFGCLASS")));
    }

    void indexNameOrdersTheQuery()
    {
        TKvMSSearchQuery q;
        q.setConnection(m_conn.get());
        q.setTableName(QStringLiteral("CFGCLASS"));
        q.open();
        // Changing the index on an open query reorders it and leaves it open; an empty name
        // removes the order, still without closing.
        q.setIndexName(QStringLiteral("ByDesc"));
        QVERIFY(q.active());
        QCOMPARE(q.orderBy(), QStringLiteral("CLASSDESC DESC, CLASS DESC"));
        QCOMPARE(column(q, QStringLiteral("UNIQUEKEY")), (QStringList{"k1", "k2", "k3"}));
        q.setIndexName(QStringLiteral("ByClass"));
        QCOMPARE(column(q, QStringLiteral("UNIQUEKEY")), (QStringList{"k2", "k1", "k3"}));
        q.setIndexName(QString());
        QCOMPARE(q.orderBy(), QString());
        QVERIFY(q.active());
    }

    void unknownIndexNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        // A name that differs only in letter case gets its own message, distinct from a name that
        // matches nothing.
        QTest::newRow("other letter case") << "byclass"
                                           << "IndexName entered is not in IndexDefs.";
        QTest::newRow("no such index") << "Nothing"
                                       << "Index 'Nothing' not found";
    }
    // After either refusal, the index name and the order set before remain unchanged.
    void unknownIndexNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);
        TKvMSSearchQuery q;
        q.setConnection(m_conn.get());
        q.setTableName(QStringLiteral("CFGCLASS"));
        q.setIndexName(QStringLiteral("ByClass"));
        try {
            q.setIndexName(name);
            QFAIL("accepted");
        } catch (const EKvException& e) {
            QVERIFY2(e.message().endsWith(message), qPrintable(e.message()));
        }
        QCOMPARE(q.IndexName(), QStringLiteral("ByClass"));
        QCOMPARE(q.orderBy(), QStringLiteral("CLASS"));
    }

    void autoLoadOffKeepsStoredDefinitions_data()
    {
        QTest::addColumn<bool>("autoLoad");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("auto-load off") << false << QStringList{"Stored"};
        QTest::newRow("auto-load on") << true << QStringList{"ByClass", "ByDesc"};
    }
    // Between BeginLoading and Loaded, the definition appended directly survives setIndexDefs; at
    // Loaded, auto-load on replaces it with the two read from the file, while off keeps the one
    // stored definition.
    void autoLoadOffKeepsStoredDefinitions()
    {
        QFETCH(bool, autoLoad);
        QFETCH(QStringList, names);
        TKvMSSearchQuery q;
        q.BeginLoading();
        q.setConnection(m_conn.get());
        q.IndexDefs().append({QStringLiteral("Stored"), QStringLiteral("UNIQUEKEY"), TIndexDef::Descending});
        q.setIndexDefs({}); // the setter is ignored while loading
        q.setAutoLoadIndexDefs(autoLoad);
        q.setSql(QStringLiteral("SELECT * FROM CFGCLASS"));
        q.setTableName(QStringLiteral("CFGCLASS"));
        q.Loaded();
        QStringList got;
        for (const TIndexDef& d : q.IndexDefs())
            got << d.Name;
        QCOMPARE(got, names);
        if (!autoLoad) {
            q.setIndexName(QStringLiteral("Stored"));
            // The stored Descending option becomes DESC in the order.
            QCOMPARE(q.orderBy(), QStringLiteral("UNIQUEKEY DESC"));
        }
    }

    // A prefix made of the table's own name and '$', matched in any letter case, is cut off;
    // another table's prefix, a prefix that names a longer table, and a prefix with nothing after
    // it stay whole; SQLite's automatic index names map to empty.
    void productIndexNames_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain name") << "FSS_AFIS"
                                    << "ByCode"
                                    << "ByCode";
        QTest::newRow("table prefix") << "FSS_AFIS"
                                      << "FSS_AFIS$Charge Code"
                                      << "Charge Code";
        QTest::newRow("prefix in other case") << "FSS_AFIS"
                                              << "fss_afis$Charge Description"
                                              << "Charge Description";
        QTest::newRow("another table's prefix") << "FSS_AFIS"
                                                << "CHARGES$Charge Code"
                                                << "CHARGES$Charge Code";
        QTest::newRow("prefix of a longer table") << "FSS"
                                                  << "FSS_AFIS$Charge Code"
                                                  << "FSS_AFIS$Charge Code";
        QTest::newRow("nothing after the prefix") << "FSS_AFIS"
                                                  << "FSS_AFIS$"
                                                  << "FSS_AFIS$";
        QTest::newRow("autoindex") << "FSS_AFIS"
                                   << "sqlite_autoindex_FSS_AFIS_1"
                                   << "";
        QTest::newRow("autoindex in other case") << "T"
                                                 << "SQLITE_AUTOINDEX_T_2"
                                                 << "";
    }
    void productIndexNames()
    {
        QFETCH(QString, table);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QCOMPARE(TKvMSSearchQuery::productIndexName(table, stored), shown);
    }

    // Index names as the embedded file stores them (one name per file) are shown and
    // used under the product's names; SQLite's constraint indexes are left out.
    void storedIndexNamesShowTheProductsNames()
    {
        // PRIMARY KEY and UNIQUE give the table two automatic indexes, which are left out of the
        // list; the mixed-case 'Fss_Afis$' prefix is still cut.
        const QString file = createScratchDatabase(
            m_dir.filePath(QStringLiteral("afis.db")),
            {QStringLiteral(
                 "CREATE TABLE FSS_AFIS (UNIQUEKEY VARCHAR(22) PRIMARY KEY, CODE VARCHAR(10) UNIQUE, "
                 "DESCRIPTION VARCHAR(60))"),
             QStringLiteral("CREATE INDEX \"Fss_Afis$Charge Code\" ON FSS_AFIS (CODE DESC)"),
             QStringLiteral("CREATE INDEX \"FSS_AFIS$Charge Description\" ON FSS_AFIS (DESCRIPTION)"),
             QStringLiteral("CREATE INDEX ByKey ON FSS_AFIS (UNIQUEKEY)"),
             QStringLiteral("INSERT INTO FSS_AFIS VALUES ('k1', 'A', 'zeta'), ('k2', 'B', 'alpha')")});
        auto conn = connectScratch(file);
        TKvMSSearchQuery q;
        q.setConnection(conn.get());
        q.setTableName(QStringLiteral("FSS_AFIS"));
        QStringList names;
        for (const TIndexDef& d : q.IndexDefs())
            names << d.Name;
        QCOMPARE(names, (QStringList{"ByKey", "Charge Code", "Charge Description"}));
        q.setIndexName(QStringLiteral("Charge Code"));
        // The shown name selects the stored index, whose descending CODE column gives the order.
        QCOMPARE(q.orderBy(), QStringLiteral("CODE DESC"));
        q.setIndexName(QStringLiteral("Charge Description"));
        q.open();
        // Ascending DESCRIPTION puts 'alpha' (k2) before 'zeta' (k1).
        QCOMPARE(column(q, QStringLiteral("UNIQUEKEY")), (QStringList{"k2", "k1"}));
    }

    // Only parts of the SQL Server text are checked: it reads sys.indexes, binds the table to
    // OBJECT_ID, and orders by index name, then key position, so each index's columns come in key
    // order.
    void sqlServerIndexStatement()
    {
        const QString sql = TKvMSSearchQuery::SqlServerIndexStatement();
        QVERIFY(sql.contains(QStringLiteral("sys.indexes")));
        QVERIFY(sql.contains(QStringLiteral("OBJECT_ID(?)"))); // the table travels as a parameter
        QVERIFY(sql.contains(QStringLiteral("ORDER BY i.name, ic.key_ordinal")));
        QVERIFY(sql.contains(QStringLiteral("is_descending_key")));
    }
};

QTEST_MAIN(TestKvMSSearchQuery)
#include "tst_kvmssearchquery.moc"
