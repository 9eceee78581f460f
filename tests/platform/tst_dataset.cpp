// The dataset core against a real embedded database: paging, navigation, fields,
// generated updates, events, filters, master/detail and the controls' notifications.
#include "foundation/datasetfixture.h"
#include "platform/DataSet.h"
#include "platform/DataSource.h"
#include "platform/DsSqlText.h"
#include "platform/DsTable.h"

#include <QSignalSpy>

// Handlers of a data module, bound to a dataset in code as the data modules bind theirs.
struct JudgeModule
{
    // Records the handlers in the order they fire; eventsAndAbort compares it against an exact
    // list.
    QStringList calls;
    void tblJUDGEAfterInsert(DataSet* ds)
    {
        calls << QStringLiteral("AfterInsert");
        // The key counts the calls recorded so far: on the first insert calls holds one entry, so
        // the key is "K-1".
        ds->fieldByName(QStringLiteral("UNIQUEKEY"))->setAsString(QStringLiteral("K-%1").arg(calls.size()));
    }
    void tblJUDGEBeforePost(DataSet* ds)
    {
        calls << QStringLiteral("BeforePost");
        // Abort() raises EAbort, which stops the post and leaves the dataset in Insert state.
        if (ds->fieldByName(QStringLiteral("JUDGE"))->asString() == QLatin1String("refuse")) Abort();
    }
    void tblJUDGEJUDGEChange(Field* f) { calls << QStringLiteral("Change:") + f->asString(); }
    // Maps the boolean to "Yes" or "No"; the display flag makes no difference.
    QString tblJUDGEACTIVEGetText(Field* f, bool)
    {
        return f->asBoolean() ? QStringLiteral("Yes") : QStringLiteral("No");
    }

    // fieldByName raises for a field that does not exist, so bind must run after open has created
    // the fields.
    void bind(DataSet& ds)
    {
        ds.setEvent(DataSetEvent::AfterInsert, [this](DataSet* d) { tblJUDGEAfterInsert(d); });
        ds.setEvent(DataSetEvent::BeforePost, [this](DataSet* d) { tblJUDGEBeforePost(d); });
        ds.fieldByName(QStringLiteral("JUDGE"))->onChange = [this](Field* f) { tblJUDGEJUDGEChange(f); };
        // Adapts the module's return value to the field event's out-parameter.
        ds.fieldByName(QStringLiteral("ACTIVE"))->onGetText = [this](Field* f, QString& text, bool display) {
            text = tblJUDGEACTIVEGetText(f, display);
        };
    }
};

class TestDataSet : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_db;
    // Recreated by every init and released by cleanup, so no test inherits another's connection.
    std::unique_ptr<SqlConnection> m_conn;

    QString scalar(const QString& sql, const QVariantList& params = {})
    {
        QSqlQuery q = m_conn->execute(sql, params);
        return q.next() ? q.value(0).toString() : QStringLiteral("<none>");
    }

private slots:
    void init()
    {
        // The static counter gives every test a new file (ds1.db, ds2.db, ...), so no test reads a
        // database an earlier test changed.
        static int n = 0;
        // Builds three judges in CFGJUDGE; 1000 rows in ROWS, where N equals ID because ID is
        // assigned 1..1000 in insert order; and a FACI → DORM → CELL hierarchy for master/detail.
        m_db = createScratchDatabase(
            m_dir.filePath(QStringLiteral("ds%1.db").arg(++n)),
            {QStringLiteral(
                 "CREATE TABLE CFGJUDGE (UNIQUEKEY VARCHAR(22) PRIMARY KEY, JUDGE VARCHAR(30) NOT NULL, "
                 "PHONE VARCHAR(20), ACTIVE BIT DEFAULT 1, SINCE DATETIME)"),
             QStringLiteral(
                 "INSERT INTO CFGJUDGE VALUES ('k1', 'Adams   ', '555', 1, '2020-01-02 03:04:05')"),
             QStringLiteral("INSERT INTO CFGJUDGE VALUES ('k2', 'baker', NULL, 0, NULL)"),
             QStringLiteral("INSERT INTO CFGJUDGE VALUES ('k3', 'Clark', '777', 1, NULL)"),
             QStringLiteral("CREATE TABLE ROWS (ID INTEGER PRIMARY KEY, N INT)"),
             QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 1000) "
                            "INSERT INTO ROWS (N) SELECT x FROM c"),
             QStringLiteral("CREATE INDEX ROWS_N ON ROWS (N)"),
             QStringLiteral("CREATE TABLE FACI (UNIQUEKEY VARCHAR(22), FACILITYID VARCHAR(10))"),
             QStringLiteral(
                 "CREATE TABLE DORM (UNIQUEKEY VARCHAR(22), FACILITYID VARCHAR(10), DORMID VARCHAR(10))"),
             QStringLiteral(
                 "CREATE TABLE CELL (UNIQUEKEY VARCHAR(22), DORMID VARCHAR(10), CELLID VARCHAR(10))"),
             QStringLiteral("INSERT INTO FACI VALUES ('f1', 'A'), ('f2', 'B')"),
             QStringLiteral(
                 "INSERT INTO DORM VALUES ('d1', 'A', 'A1'), ('d2', 'A', 'A2'), ('d3', 'B', 'B1')"),
             QStringLiteral(
                 "INSERT INTO CELL VALUES ('c1', 'A1', 'x'), ('c2', 'A1', 'y'), ('c3', 'B1', 'z')")});
        m_conn = connectScratch(m_db);
    }
    // Drops the connection after each test, before the next init opens another file.
    void cleanup() { m_conn.reset(); }

    void opensOnePageAndFetchesOnDemand()
    {
        DataSet ds;
        ds.setConnection(m_conn.get());
        // A page size of 50 makes open read only the first 50 of the 1000 rows.
        ds.setPageSize(50);
        ds.setSql(QStringLiteral("SELECT ID, N FROM ROWS ORDER BY ID"));
        QSignalSpy inserted(&ds, &DataSet::rowsInserted);
        ds.open();
        QCOMPARE(ds.rowCount(), 50);
        QVERIFY(ds.canFetchMore());
        // fetchMore returns how many rows it added. It announces them in one rowsInserted signal
        // whose first row is 50, the first new index.
        QCOMPARE(ds.fetchMore(30), 30);
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(inserted.first().at(0).toInt(), 50);
        // Row 79 is the 80th row, so N is 80.
        QCOMPARE(ds.value(79, 1).toInt(), 80);
        QCOMPARE(ds.currentRow(), 0); // the grid's reads never move the record
        int seen = 0;
        // Navigating with next() fetches the remaining pages as needed, so all 1000 rows are
        // visited.
        for (ds.first(); !ds.eof(); ds.next())
            ++seen;
        QCOMPARE(seen, 1000);
        // After the loop the record stays on the last row (N = 1000). Field names are matched
        // without regard to case.
        QCOMPARE(ds.fieldByName(QStringLiteral("n"))->asInteger(), 1000);
        QVERIFY(!ds.canFetchMore());
        QCOMPARE(ds.recordCount(), 1000);
        // From eof on row 1000, prior() moves to 999. recNo is 1-based.
        ds.prior();
        QCOMPARE(ds.recNo(), 999);
        ds.first();
        // prior() on the first record sets bof and stays on record 1.
        ds.prior();
        QVERIFY(ds.bof());
        QCOMPARE(ds.recNo(), 1);
    }

    // Rows are read from the open statement page by page; when the connection closes
    // under it, the rows fetched so far stay and fetching ends instead of reading a
    // statement the driver has already finalized.
    void closingTheConnectionEndsFetching()
    {
        DataSet ds;
        ds.setConnection(m_conn.get());
        ds.setPageSize(50);
        ds.setSql(QStringLiteral("SELECT ID, N FROM ROWS ORDER BY ID"));
        ds.open();
        // 50 rows from open plus 10 gives 60 before the disconnect.
        QCOMPARE(ds.fetchMore(10), 10);
        m_conn->disconnect();
        QCOMPARE(ds.fetchMore(10), 0);
        QVERIFY(!ds.canFetchMore());
        QCOMPARE(ds.rowCount(), 60);
        // The last fetched row, index 59, still holds N = 60.
        QCOMPARE(ds.value(59, 1).toInt(), 60);
    }

    // A row written through the dataset while its read is still open (only the first
    // page fetched) may be met again by that read when it sorts after the rows fetched
    // so far: it must still appear once, whether the dataset has key fields or knows
    // its rows only by their values, and the rest of the read stays as the server has
    // it (a row the dataset deleted and another writer added again is read).
    void rowWrittenDuringPagedReadAppearsOnce_data()
    {
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("action");
        // Each row gives the ORDER BY column, the key fields (empty means rows are known by their
        // values) and the write to make.
        QTest::newRow("append, no key fields") << "ID"
                                               << ""
                                               << "append";
        QTest::newRow("append, key ID") << "ID"
                                        << "ID"
                                        << "append";
        QTest::newRow("insert mid-page") << "ID"
                                         << "ID"
                                         << "insert";
        QTest::newRow("unfetched row deleted, append") << "ID"
                                                       << "ID"
                                                       << "delete unfetched";
        QTest::newRow("appended row deleted, key used again") << "ID"
                                                              << "ID"
                                                              << "append, delete, reuse";
        // Sorted by N, setting N = 5000 on record 10 moves that row past every row not yet
        // fetched, so the open read meets it again.
        QTest::newRow("edit moves a row on, key ID") << "N"
                                                     << "ID"
                                                     << "edit sort column";
        QTest::newRow("edit moves a row on, no key") << "N"
                                                     << ""
                                                     << "edit sort column";
        // With N as the key, the edit changes the very key the read would match the row by.
        QTest::newRow("edit changes the key") << "N"
                                              << "N"
                                              << "edit sort column";
    }
    void rowWrittenDuringPagedReadAppearsOnce()
    {
        QFETCH(QString, order);
        QFETCH(QString, keys);
        QFETCH(QString, action);
        DataSet ds;
        ds.setConnection(m_conn.get());
        ds.setPageSize(50);
        ds.setSql(QStringLiteral("SELECT ID, N FROM ROWS ORDER BY ") + order);
        ds.setKeyFields(keys);
        ds.open();
        QCOMPARE(ds.rowCount(), 50);
        QVERIFY(ds.canFetchMore());
        Field* n = ds.fieldByName(QStringLiteral("N"));
        if (action == QLatin1String("edit sort column")) {
            // setRecNo is 1-based, so this is the tenth row.
            ds.setRecNo(10);
            ds.edit();
            n->setAsInteger(5000);
            ds.post();
        } else {
            if (action == QLatin1String("delete unfetched"))
                m_conn->execute(QStringLiteral("DELETE FROM ROWS WHERE ID = 500"));
            if (action == QLatin1String("insert")) {
                ds.setRecNo(20);
                ds.insert();
            } else {
                ds.append();
            }
            n->setAsInteger(2000);
            ds.post();
            // ID is the table's integer primary key, so the new row gets 1001 and the dataset
            // reads it back.
            QCOMPARE(ds.fieldByName(QStringLiteral("ID"))->asInteger(), 1001);
            if (action == QLatin1String("append, delete, reuse")) {
                // After the dataset deletes its own row, another writer adds the same key again.
                // The rest of the read must show that row.
                ds.deleteRecord();
                m_conn->execute(QStringLiteral("INSERT INTO ROWS (ID, N) VALUES (1001, 2000)"));
            }
        }
        // The write must not end the read that is still open.
        QVERIFY(ds.canFetchMore());
        ds.fetchAll();
        QList<qlonglong> got;
        for (int r = 0; r < ds.rowCount(); ++r)
            got << ds.value(r, ds.fieldByName(QStringLiteral("ID"))).toLongLong();
        std::sort(got.begin(), got.end());
        QList<qlonglong> want;
        QSqlQuery q = m_conn->execute(QStringLiteral("SELECT ID FROM ROWS ORDER BY ID"));
        while (q.next())
            want << q.value(0).toLongLong();
        QCOMPARE(got, want);
    }

    // A list read in small batches holds every row once, in the statement's order with
    // ties in key order, whatever the order: descending, NULLs in the order columns, text
    // compared without regard to case, qualified and bracketed names, a column number, no
    // ORDER BY at all, a detail's parameter.
    void keysetPagesFollowEveryOrder_data()
    {
        QTest::addColumn<QString>("sql");
        // Each expected order repeats the statement's order and appends UNIQUEKEY, so ties have a
        // single answer.
        QTest::addColumn<QString>("order"); // the same order, on the raw read, ties by key
        QTest::newRow("text, ties") << "SELECT * FROM P ORDER BY NAME"
                                    << "NAME, UNIQUEKEY";
        QTest::newRow("descending with NULLs") << "SELECT * FROM P ORDER BY GRADE DESC"
                                               << "GRADE DESC, UNIQUEKEY";
        QTest::newRow("NULLs ascending, two columns") << "SELECT * FROM P ORDER BY GRADE, NAME DESC"
                                                      << "GRADE, NAME DESC, UNIQUEKEY";
        QTest::newRow("qualified and bracketed") << "SELECT P.* FROM P P ORDER BY P.[NAME], P.GRADE"
                                                 << "NAME, GRADE, UNIQUEKEY";
        QTest::newRow("column number") << "SELECT UNIQUEKEY, NAME, GRADE FROM P ORDER BY 3 DESC, 2"
                                       << "GRADE DESC, NAME, UNIQUEKEY";
        QTest::newRow("no order") << "SELECT * FROM P"
                                  << "UNIQUEKEY";
        QTest::newRow("parameter, key descending")
            << "SELECT * FROM P WHERE GRADE IS NULL OR GRADE <> :G ORDER BY UNIQUEKEY DESC"
            << "UNIQUEKEY DESC";
    }
    void keysetPagesFollowEveryOrder()
    {
        QFETCH(QString, sql);
        QFETCH(QString, order);
        m_conn->execute(QStringLiteral(
            "CREATE TABLE P (UNIQUEKEY VARCHAR(22) PRIMARY KEY, NAME VARCHAR(20) COLLATE NOCASE, "
            "GRADE INT, ACTIVE BIT)"));
        // 90 rows. NAME cycles through 'abc', 'ABC', 'b' || x and 'abc  ', giving large tie
        // groups; every fifth GRADE is NULL; ACTIVE alternates 0 and 1.
        m_conn->execute(QStringLiteral(
            "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 90) "
            "INSERT INTO P SELECT printf('p%02d', x), CASE x % 4 WHEN 0 THEN 'abc' WHEN 1 THEN 'ABC' "
            "WHEN 2 THEN 'b' || x ELSE 'abc  ' END, CASE WHEN x % 5 = 0 THEN NULL ELSE x % 3 END, x % 2 FROM "
            "c"));
        // The second run also calls refresh, which must page the same way.
        for (int run = 0; run < 2; ++run) { // the second open knows the columns already
            DataSet ds;
            ds.setConnection(m_conn.get());
            // Pages of 7 and batches of 5 put many batch boundaries inside tie groups, where a
            // keyset read could skip or repeat rows.
            ds.setPageSize(7);
            ds.setSql(sql);
            // Only the parameter row has :G; it is given the value 2.
            if (ds.findParam(QStringLiteral("G"))) ds.setParamValue(QStringLiteral("G"), 2);
            ds.open();
            if (run == 1) ds.refresh();
            QCOMPARE(ds.rowCount(), 7);
            // A BIT column must type as Boolean even when the dataset reads it page by page.
            if (Field* active =
                    ds.findField(QStringLiteral("ACTIVE"))) // typed by the column, also when paged
                QCOMPARE(active->dataType(), FieldType::Boolean);
            while (ds.canFetchMore())
                ds.fetchMore(5);
            QStringList got;
            for (int r = 0; r < ds.rowCount(); ++r)
                got << ds.value(r, ds.fieldByName(QStringLiteral("UNIQUEKEY"))).toString();
            QStringList want;
            // The expected list comes from the statement passed through withOrderBy with an empty
            // order, wrapped as a subquery and sorted by the expected order.
            QString base = DsSqlText::withOrderBy(sql, QString());
            // :G is replaced by the literal 2, so the raw read needs no parameter.
            base.replace(QLatin1String(":G"), QLatin1String("2"));
            QSqlQuery q =
                m_conn->execute(QStringLiteral("SELECT UNIQUEKEY FROM (%1) ORDER BY %2").arg(base, order));
            while (q.next())
                want << q.value(0).toString();
            // finish ends the read before the next run creates a dataset.
            q.finish();
            QCOMPARE(got, want);
        }
    }

    void fieldsReadTypedAndTrimmed()
    {
        DataSet ds;
        ds.setConnection(m_conn.get());
        ds.setSql(QStringLiteral("SELECT * FROM CFGJUDGE ORDER BY UNIQUEKEY"));
        ds.open();
        Field* judge = ds.fieldByName(QStringLiteral("judge"));
        QCOMPARE(judge->dataType(), FieldType::String);
        QCOMPARE(judge->size(), 30);
        // 'Adams   ' comes back trimmed. The size 30 comes from VARCHAR(30), BIT is typed as
        // Boolean, and the DATETIME text is read as a QDateTime.
        QCOMPARE(judge->asString(), QStringLiteral("Adams"));
        QCOMPARE(ds.fieldByName(QStringLiteral("ACTIVE"))->dataType(), FieldType::Boolean);
        QCOMPARE(ds.fieldByName(QStringLiteral("ACTIVE"))->value(), QVariant(true));
        QCOMPARE(ds.fieldByName(QStringLiteral("SINCE"))->asDateTime(),
                 QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5)));
        // findField returns null for an unknown name, whereas fieldByName raises with the field's
        // name in the message.
        QVERIFY(!ds.findField(QStringLiteral("NOPE")));
        try {
            ds.fieldByName(QStringLiteral("NOPE"));
            QFAIL("no error");
        } catch (const EDatabaseError& e) {
            QVERIFY(e.message().contains(QStringLiteral("Field 'NOPE' not found")));
        }
        ds.next();
        // k2 has a NULL phone: isNull holds and asString gives an empty string. Its ACTIVE is 0.
        QVERIFY(ds.fieldByName(QStringLiteral("PHONE"))->isNull());
        QCOMPARE(ds.fieldByName(QStringLiteral("PHONE"))->asString(), QString());
        QCOMPARE(ds.fieldByName(QStringLiteral("ACTIVE"))->asInteger(), 0);
    }

    void locate_data()
    {
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QVariant>("values");
        QTest::addColumn<int>("options");
        QTest::addColumn<int>("recNo");
        // The last column is the record number expected; 0 means not found. Ordered by key, the
        // records are k1 Adams, k2 baker, k3 Clark.
        QTest::newRow("exact") << "JUDGE" << QVariant("Clark") << 0 << 3;
        // Without the option the match is case-sensitive, so "BAKER" misses "baker".
        QTest::newRow("case differs") << "JUDGE" << QVariant("BAKER") << 0 << 0;
        QTest::newRow("case-insensitive") << "JUDGE" << QVariant("BAKER") << int(LocateCaseInsensitive) << 2;
        QTest::newRow("partial") << "JUDGE" << QVariant("Cl") << int(LocatePartialKey) << 3;
        QTest::newRow("partial needs option") << "JUDGE" << QVariant("Cl") << 0 << 0;
        // Several fields are separated by ";", their names matched without case, with one value
        // per field in a list.
        QTest::newRow("two fields") << "judge;PHONE" << QVariant(QVariantList{"Clark", "777"}) << 0 << 3;
        // A null value matches k2's NULL phone.
        QTest::newRow("null value") << "PHONE" << QVariant() << 0 << 2;
        QTest::newRow("boolean") << "ACTIVE" << QVariant(false) << 0 << 2;
    }
    void locate()
    {
        QFETCH(QString, fields);
        QFETCH(QVariant, values);
        QFETCH(int, options);
        QFETCH(int, recNo);
        DataSet ds;
        ds.setConnection(m_conn.get());
        ds.setSql(QStringLiteral("SELECT * FROM CFGJUDGE ORDER BY UNIQUEKEY"));
        ds.open();
        const bool found = ds.locate(fields, values, options);
        QCOMPARE(found, recNo > 0);
        // A miss leaves the record where open put it, on record 1.
        QCOMPARE(ds.recNo(), recNo > 0 ? recNo : 1); // a miss stays put
    }

    void insertUpdateDeleteWriteTheFirstTable()
    {
        DataSet ds;
        ds.setConnection(m_conn.get());
        ds.setSql(
            QStringLiteral("SELECT j.UNIQUEKEY, j.JUDGE, j.PHONE FROM CFGJUDGE j ORDER BY j.UNIQUEKEY"));
        ds.open();
        // The update table is the first table of the FROM clause, named without its alias j.
        QCOMPARE(ds.updateTableName(), QStringLiteral("CFGJUDGE"));
        ds.append();
        QCOMPARE(ds.state(), DataSetState::Insert);
        ds.fieldByName(QStringLiteral("UNIQUEKEY"))->setAsString(QStringLiteral("k9"));
        // The quote and semicolon reach the server only as a bound value, so they are stored
        // verbatim and the table survives.
        ds.fieldByName(QStringLiteral("JUDGE"))->setAsString(QStringLiteral("O'Neil; DROP TABLE CFGJUDGE"));
        ds.post();
        QCOMPARE(scalar(QStringLiteral("SELECT JUDGE FROM CFGJUDGE WHERE UNIQUEKEY = 'k9'")),
                 QStringLiteral("O'Neil; DROP TABLE CFGJUDGE"));

        // only changed fields are written: a change made elsewhere to another column survives
        QVERIFY(ds.locate(QStringLiteral("UNIQUEKEY"), QStringLiteral("k1")));
        // With refreshBeforeEdit off, edit does not reread the row. The outside change to PHONE
        // therefore stays unseen and is kept only if the update writes just the changed JUDGE.
        ds.setRefreshBeforeEdit(false);
        ds.edit();
        m_conn->execute(QStringLiteral("UPDATE CFGJUDGE SET PHONE = 'other' WHERE UNIQUEKEY = 'k1'"));
        ds.fieldByName(QStringLiteral("JUDGE"))->setAsString(QStringLiteral("Adams II"));
        ds.post();
        QCOMPARE(scalar(QStringLiteral("SELECT JUDGE || '/' || PHONE FROM CFGJUDGE WHERE UNIQUEKEY = 'k1'")),
                 QStringLiteral("Adams II/other"));

        QVERIFY(ds.locate(QStringLiteral("UNIQUEKEY"), QStringLiteral("k2")));
        // The deleted record's successor k3 becomes current. The row count is 4 after the append,
        // minus 1 = 3.
        ds.deleteRecord();
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM CFGJUDGE WHERE UNIQUEKEY = 'k2'")),
                 QStringLiteral("0"));
        QCOMPARE(ds.fieldByName(QStringLiteral("UNIQUEKEY"))->asString(), QStringLiteral("k3"));
        QCOMPARE(ds.rowCount(), 3);
    }

    void identityIsReadBackAfterInsert()
    {
        DataSet ds;
        ds.setConnection(m_conn.get());
        // :Min is matched by "min" without regard to case. ID > 995 gives 996..1000, 5 rows.
        ds.setSql(QStringLiteral("SELECT ID, N FROM ROWS WHERE ID > :Min"));
        ds.setParamValue(QStringLiteral("min"), 995);
        ds.open();
        QCOMPARE(ds.rowCount(), 5);
        ds.append();
        ds.fieldByName(QStringLiteral("N"))->setAsInteger(-1);
        ds.post();
        // The new ID, 1001, is read back into the record after the post.
        QCOMPARE(ds.fieldByName(QStringLiteral("ID"))->asInteger(), 1001);
        QCOMPARE(scalar(QStringLiteral("SELECT N FROM ROWS WHERE ID = 1001")), QStringLiteral("-1"));
    }

    void editRereadsTheRecordAndCancelRestores()
    {
        DataSet ds;
        ds.setConnection(m_conn.get());
        ds.setSql(QStringLiteral("SELECT * FROM CFGJUDGE ORDER BY UNIQUEKEY"));
        ds.open();
        m_conn->execute(QStringLiteral("UPDATE CFGJUDGE SET PHONE = 'fresh' WHERE UNIQUEKEY = 'k1'"));
        // edit rereads the current row from the server, so the outside change to 'fresh' appears.
        ds.edit();
        QCOMPARE(ds.fieldByName(QStringLiteral("PHONE"))->asString(), QStringLiteral("fresh"));
        ds.fieldByName(QStringLiteral("PHONE"))->setAsString(QStringLiteral("typed"));
        // During the edit, the row buffer seen by the grid already shows the typed value.
        QCOMPARE(ds.value(0, ds.fieldByName(QStringLiteral("PHONE"))).toString(), QStringLiteral("typed"));
        // cancel restores the values the edit reread, not those read at open.
        ds.cancel();
        QCOMPARE(ds.state(), DataSetState::Browse);
        QCOMPARE(ds.fieldByName(QStringLiteral("PHONE"))->asString(), QStringLiteral("fresh"));

        m_conn->execute(QStringLiteral("DELETE FROM CFGJUDGE WHERE UNIQUEKEY = 'k1'"));
        // The row was deleted elsewhere, so edit's reread fails and the dataset stays in Browse.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, ds.edit());
        QCOMPARE(ds.state(), DataSetState::Browse);
    }

    void postErrorsKeepTheEdit_data()
    {
        QTest::addColumn<bool>("required");
        QTest::newRow("required field empty") << true;
        QTest::newRow("server refuses") << false;
    }
    void postErrorsKeepTheEdit()
    {
        QFETCH(bool, required);
        DataSet ds;
        ds.setConnection(m_conn.get());
        ds.setSql(QStringLiteral("SELECT * FROM CFGJUDGE"));
        ds.open();
        // The two cases fail in different places: a required PHONE left empty is refused by the
        // dataset, while a null JUDGE is refused by the server's NOT NULL.
        if (required) ds.fieldByName(QStringLiteral("PHONE"))->setRequired(true);
        ds.append();
        ds.fieldByName(QStringLiteral("UNIQUEKEY"))->setAsString(QStringLiteral("new"));
        if (required) ds.fieldByName(QStringLiteral("JUDGE"))->setAsString(QStringLiteral("x"));
        // else JUDGE stays null: NOT NULL fails in the server
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, ds.post());
        // After either failure the insert and its typed values are kept. cancel then drops the
        // pending row, leaving 3.
        QCOMPARE(ds.state(), DataSetState::Insert);
        QCOMPARE(ds.fieldByName(QStringLiteral("UNIQUEKEY"))->asString(), QStringLiteral("new"));
        ds.cancel();
        QCOMPARE(ds.rowCount(), 3);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM CFGJUDGE")), QStringLiteral("3"));
    }

    void eventsAndAbort()
    {
        JudgeModule module;
        DataSet ds;
        // Named as a data module's table would be. The handlers are bound only after open has
        // created the fields.
        ds.setObjectName(QStringLiteral("tblJUDGE"));
        ds.setConnection(m_conn.get());
        ds.setSql(QStringLiteral("SELECT * FROM CFGJUDGE ORDER BY UNIQUEKEY"));
        ds.open();
        module.bind(ds);
        // Record 1 (k1) is active, so it shows "Yes". displayText reads row 1 (k2, inactive) as
        // "No" without moving the record.
        QCOMPARE(ds.fieldByName(QStringLiteral("ACTIVE"))->displayText(), QStringLiteral("Yes"));
        QCOMPARE(ds.displayText(1, ds.fieldByName(QStringLiteral("ACTIVE"))), QStringLiteral("No"));
        // insert fires AfterInsert, which sets the key K-1. ACTIVE stays null: the column's
        // DEFAULT 1 is not applied to the new record.
        ds.insert();
        QCOMPARE(ds.fieldByName(QStringLiteral("UNIQUEKEY"))->asString(), QStringLiteral("K-1"));
        QCOMPARE(ds.fieldByName(QStringLiteral("ACTIVE"))->isNull(), true);
        ds.fieldByName(QStringLiteral("JUDGE"))->setAsString(QStringLiteral("refuse"));
        // BeforePost aborts the post, so the record stays in Insert with its values.
        QVERIFY_THROWS_EXCEPTION(EAbort, ds.post());
        QCOMPARE(ds.state(), DataSetState::Insert);
        ds.fieldByName(QStringLiteral("JUDGE"))->setAsString(QStringLiteral("Dunn"));
        ds.post();
        // Change fires on each setAsString and BeforePost on each attempt to post. AfterInsert
        // fires once.
        QCOMPARE(module.calls,
                 (QStringList{"AfterInsert", "Change:refuse", "BeforePost", "Change:Dunn", "BeforePost"}));
        QCOMPARE(scalar(QStringLiteral("SELECT JUDGE FROM CFGJUDGE WHERE UNIQUEKEY = 'K-1'")),
                 QStringLiteral("Dunn"));

        // a before-event that raises stops the operation before anything changed
        ds.setEvent(DataSetEvent::BeforeDelete, [](DataSet*) { Abort(); });
        // The BeforeDelete abort comes before any write: 3 original rows + Dunn = 4.
        QVERIFY_THROWS_EXCEPTION(EAbort, ds.deleteRecord());
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM CFGJUDGE")), QStringLiteral("4"));
    }

    void validateRefusesTheValue()
    {
        DataSet ds;
        ds.setConnection(m_conn.get());
        ds.setSql(QStringLiteral("SELECT * FROM CFGJUDGE ORDER BY UNIQUEKEY"));
        ds.open();
        ds.fieldByName(QStringLiteral("PHONE"))->onValidate = [](Field* f) {
            // Throwing from onValidate refuses the value: the field keeps 555 and the record is
            // not marked modified.
            if (f->asString().size() > 3) throw EDatabaseError(QStringLiteral("too long"));
        };
        ds.edit();
        QVERIFY_THROWS_EXCEPTION(EDatabaseError,
                                 ds.fieldByName(QStringLiteral("PHONE"))->setAsString("12345"));
        QCOMPARE(ds.fieldByName(QStringLiteral("PHONE"))->asString(), QStringLiteral("555"));
        QVERIFY(!ds.modified());
        // writing outside edit or insert state is refused
        ds.cancel();
        // After cancel the dataset is in Browse, where any field write raises.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, ds.fieldByName(QStringLiteral("PHONE"))->setAsString("1"));
    }

    void calculatedAndLookupFields()
    {
        DataSet faci;
        faci.setConnection(m_conn.get());
        faci.setSql(QStringLiteral("SELECT * FROM FACI"));
        faci.open();
        DataSet dorm;
        dorm.setConnection(m_conn.get());
        dorm.setSql(QStringLiteral("SELECT * FROM DORM ORDER BY DORMID"));
        // Fields declared before open fix the field list: three data fields plus one calculated
        // and one lookup make 5.
        dorm.addField(QStringLiteral("UNIQUEKEY"), FieldType::String, 22);
        dorm.addField(QStringLiteral("FACILITYID"), FieldType::String, 10);
        dorm.addField(QStringLiteral("DORMID"), FieldType::String, 10);
        dorm.addField(QStringLiteral("Full"), FieldType::String, 20, FieldKind::Calculated);
        // For each dorm row, its FACILITYID is looked up in faci's FACILITYID, and faci's
        // UNIQUEKEY is returned.
        dorm.addLookupField(QStringLiteral("FaciKey"), FieldType::String, 22, QStringLiteral("FACILITYID"),
                            &faci, QStringLiteral("FACILITYID"), QStringLiteral("UNIQUEKEY"));
        // Runs for every record and again after a field changes; the edit to DORMID makes Full
        // "A/A9".
        dorm.setEvent(DataSetEvent::OnCalcFields, [](DataSet* d) {
            d->fieldByName(QStringLiteral("Full"))
                ->setAsString(d->fieldByName(QStringLiteral("FACILITYID"))->asString() + QLatin1Char('/') +
                              d->fieldByName(QStringLiteral("DORMID"))->asString());
        });
        dorm.open();
        QCOMPARE(dorm.fieldCount(), 5);
        QCOMPARE(dorm.fieldByName(QStringLiteral("Full"))->asString(), QStringLiteral("A/A1"));
        // Sorted by DORMID, the rows are A1, A2, B1, so row 2 is d3: Full "B/B1", FaciKey f2.
        QCOMPARE(dorm.value(2, dorm.fieldByName(QStringLiteral("Full"))).toString(), QStringLiteral("B/B1"));
        QCOMPARE(dorm.value(2, dorm.fieldByName(QStringLiteral("FaciKey"))).toString(), QStringLiteral("f2"));
        dorm.edit();
        dorm.fieldByName(QStringLiteral("DORMID"))->setAsString(QStringLiteral("A9"));
        QCOMPARE(dorm.fieldByName(QStringLiteral("Full"))->asString(), QStringLiteral("A/A9"));
        // A calculated field refuses writes from outside its calculation.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, dorm.fieldByName(QStringLiteral("Full"))->setAsString("x"));
        dorm.post();
        // Only DORMID of d1 is written to the server.
        QCOMPARE(scalar(QStringLiteral("SELECT DORMID FROM DORM WHERE UNIQUEKEY = 'd1'")),
                 QStringLiteral("A9"));
    }

    void localFilter_data()
    {
        QTest::addColumn<int>("op");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("ci");
        QTest::addColumn<bool>("partial");
        QTest::addColumn<QStringList>("keys");
        // Ordered by key, the JUDGE values are Adams (k1), baker (k2) and Clark (k3).
        QTest::newRow("equal") << int(FilterCondition::Equal) << QVariant("Clark") << false << false
                               << QStringList{"k3"};
        QTest::newRow("equal ci") << int(FilterCondition::Equal) << QVariant("BAKER") << true << false
                                  << QStringList{"k2"};
        QTest::newRow("prefix") << int(FilterCondition::Equal) << QVariant("A") << false << true
                                << QStringList{"k1"};
        QTest::newRow("not equal") << int(FilterCondition::NotEqual) << QVariant("Clark") << false << false
                                   << QStringList{"k1", "k2"};
        // Both "baker" and "Clark" compare greater than "Adams", so k2 and k3 pass.
        QTest::newRow("greater") << int(FilterCondition::Greater) << QVariant("Adams") << false << false
                                 << QStringList{"k2", "k3"};
        // A quote in the value is compared as text, not run as SQL, so no row matches.
        QTest::newRow("quote in value")
            << int(FilterCondition::Equal) << QVariant("x' OR '1'='1") << false << false << QStringList{};
    }
    void localFilter()
    {
        QFETCH(int, op);
        QFETCH(QVariant, value);
        QFETCH(bool, ci);
        QFETCH(bool, partial);
        QFETCH(QStringList, keys);
        DataSet ds;
        ds.setConnection(m_conn.get());
        ds.setSql(QStringLiteral("SELECT * FROM CFGJUDGE ORDER BY UNIQUEKEY"));
        ds.open();
        FilterCondition c;
        c.fieldName = QStringLiteral("JUDGE");
        c.op = FilterCondition::Op(op);
        c.value = value;
        c.caseInsensitive = ci;
        c.partial = partial;
        ds.setFilter({c});
        ds.setFiltered(true);
        QStringList got;
        for (ds.first(); !ds.eof(); ds.next())
            got << ds.fieldByName(QStringLiteral("UNIQUEKEY"))->asString();
        QCOMPARE(got, keys);
        ds.setFiltered(false);
        // Turning the filter off shows all 3 rows again.
        QCOMPARE(ds.recordCount(), 3);
    }

    void masterDetailThreeLevels()
    {
        TableDataSet faci, dorm, cell;
        for (TableDataSet* t : {&faci, &dorm, &cell})
            t->setConnection(m_conn.get());
        faci.setTableName(QStringLiteral("FACI"));
        faci.setOrderFields(QStringLiteral("FACILITYID"));
        dorm.setTableName(QStringLiteral("DORM"));
        dorm.setOrderFields(QStringLiteral("DORMID DESC"));
        cell.setTableName(QStringLiteral("CELL"));
        cell.setOrderFields(QStringLiteral("CELLID"));
        DataSource dsFaci, dsDorm;
        dsFaci.setDataSet(&faci);
        dsDorm.setDataSet(&dorm);
        // dorm follows faci's current record through dsFaci, matching FACILITYID. cell follows
        // dorm the same way on DORMID.
        dorm.setMasterSource(&dsFaci);
        dorm.setMasterFields(QStringLiteral("FACILITYID"));
        cell.setMasterSource(&dsDorm);
        cell.setMasterFields(QStringLiteral("DORMID"));
        // Masters open before their details, so each detail has a current master record to filter
        // by.
        faci.open();
        dorm.open();
        cell.open();
        auto keys = [](DataSet& d) {
            QStringList out;
            for (int r = 0; r < d.rowCount(); ++r)
                out << d.value(r, d.fieldByName(QStringLiteral("UNIQUEKEY"))).toString();
            return out;
        };
        // faci opens on A. dorm, ordered DORMID DESC, lists A2 (d2) then A1 (d1), and A2 has no
        // cells.
        QCOMPARE(keys(dorm), (QStringList{"d2", "d1"}));
        QCOMPARE(keys(cell), QStringList{}); // A2 has no cells
        // Moving dorm to A1 requeries cell, giving c1 and c2.
        dorm.next();
        QCOMPARE(keys(cell), (QStringList{"c1", "c2"}));
        // faci on B gives dorm d3 (B1), which gives cell c3.
        faci.next();
        QCOMPARE(keys(dorm), QStringList{"d3"});
        QCOMPARE(keys(cell), QStringList{"c3"});
        // a detail inserted while the master shows B keeps its own values
        cell.append();
        cell.fieldByName(QStringLiteral("DORMID"))->setAsString(QStringLiteral("B1"));
        cell.fieldByName(QStringLiteral("UNIQUEKEY"))->setAsString(QStringLiteral("c4"));
        // The pending insert is posted, so B1 has c3 and c4 = 2 rows, and dorm shows facility A
        // again.
        faci.first(); // the detail's pending insert is posted before it reopens
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM CELL WHERE DORMID = 'B1'")),
                 QStringLiteral("2"));
        QCOMPARE(keys(dorm), (QStringList{"d2", "d1"}));
    }

    void paramsMacrosAndOrderBy()
    {
        DataSet ds;
        ds.setConnection(m_conn.get());
        // ':NotAParam' sits inside quotes and is no parameter. &Where is a macro. The ORDER BY is
        // split out of the text.
        ds.setSql(QStringLiteral(
            "SELECT UNIQUEKEY FROM CFGJUDGE WHERE JUDGE <> ':NotAParam' &Where ORDER BY UNIQUEKEY DESC"));
        QCOMPARE(ds.params().size(), 0);
        QCOMPARE(ds.orderBy(), QStringLiteral("UNIQUEKEY DESC"));
        // Macro names are matched without case. The fragment brings in a :Phone parameter.
        ds.setMacro(QStringLiteral("where"), QStringLiteral("AND PHONE = :Phone"));
        ds.setSql(ds.sql()); // the macro's fragment keeps its place
        // setOrderBy replaces the statement's ORDER BY.
        ds.setOrderBy(QStringLiteral("JUDGE"));
        QCOMPARE(ds.orderBy(), QStringLiteral("JUDGE"));
        // Asking for a parameter that is not in the list raises.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, ds.paramByName(QStringLiteral("Other")));
        // a macro fragment that names a parameter takes its value from the parameter list
        ds.params().append(Param{QStringLiteral("Phone"), QStringLiteral("777"), FieldType::String});
        ds.open();
        QCOMPARE(ds.recordCount(), 1);
        QCOMPARE(ds.fieldByName(QStringLiteral("UNIQUEKEY"))->asString(), QStringLiteral("k3"));
        // Setting an unknown macro raises.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, ds.setMacro(QStringLiteral("Unknown"), QString()));
    }

    void bookmarksAndRefreshKeepTheRecord()
    {
        DataSet ds;
        ds.setConnection(m_conn.get());
        ds.setSql(QStringLiteral("SELECT * FROM CFGJUDGE ORDER BY JUDGE"));
        ds.open();
        // Sorted by JUDGE, uppercase letters come before lowercase: Adams (k1), Clark (k3), baker
        // (k2). The last record is therefore k2.
        ds.last();
        const Bookmark b = ds.bookmark();
        ds.first();
        ds.gotoBookmark(b);
        QCOMPARE(ds.fieldByName(QStringLiteral("UNIQUEKEY"))->asString(), QStringLiteral("k2"));
        // 'Aaron' sorts first. refresh must stay on k2 while the count grows to 4.
        m_conn->execute(QStringLiteral("INSERT INTO CFGJUDGE (UNIQUEKEY, JUDGE) VALUES ('k0', 'Aaron')"));
        ds.refresh();
        QCOMPARE(ds.fieldByName(QStringLiteral("UNIQUEKEY"))->asString(), QStringLiteral("k2"));
        QCOMPARE(ds.recordCount(), 4);
        QVERIFY(!ds.bookmarkValid(b)); // rows read again are new records
    }

    void controlsFollowTheDataSource()
    {
        DataSet ds;
        ds.setConnection(m_conn.get());
        ds.setSql(QStringLiteral("SELECT * FROM CFGJUDGE ORDER BY UNIQUEKEY"));
        DataSource src;
        src.setDataSet(&ds);
        QSignalSpy state(&src, &DataSource::stateChanged);
        QSignalSpy data(&src, &DataSource::dataChanged);
        QSignalSpy update(&src, &DataSource::updateData);
        ds.open();
        QCOMPARE(src.state(), DataSetState::Browse);
        // With auto-edit on, src.edit puts the dataset into Edit and returns true.
        QVERIFY(src.edit()); // auto-edit
        QCOMPARE(ds.state(), DataSetState::Edit);
        // Cleared so that only the field change is counted.
        data.clear();
        ds.fieldByName(QStringLiteral("PHONE"))->setAsString(QStringLiteral("1"));
        QCOMPARE(data.count(), 1);
        // dataChanged carries the field that changed.
        QCOMPARE(data.first().at(0).value<Field*>(), ds.fieldByName(QStringLiteral("PHONE")));
        ds.post();
        // The post asks the controls once to write their data into the fields.
        QCOMPARE(update.count(), 1);
        QVERIFY(state.count() >= 3); // browse, edit, browse
        src.setAutoEdit(false);
        // Without auto-edit, src.edit refuses and returns false.
        QVERIFY(!src.edit());

        // with controls disabled nothing is announced until they are enabled again
        QSignalSpy moved(&ds, &DataSet::currentRowChanged);
        QSignalSpy reset(&ds, &DataSet::reset);
        // While controls are disabled the moves are not announced. Enabling them sends one
        // currentRowChanged and one reset in their place.
        ds.disableControls();
        ds.next();
        ds.next();
        QCOMPARE(moved.count(), 0);
        ds.enableControls();
        QCOMPARE(moved.count(), 1);
        QCOMPARE(reset.count(), 1);
    }

    // A delete the server refuses (a trigger raises for one record) keeps the record: in
    // the rows, as the current record, in browse state, with no row announced as removed,
    // whether the dataset was browsing or editing it, filtered or with rows left to read.
    void refusedDeleteKeepsTheRow_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("keyField");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<bool>("editing");
        QTest::addColumn<bool>("filtered");
        // Columns: table, key field and key of the protected row, trigger timing, whether the
        // record is being edited, and whether the view is filtered.
        QTest::newRow("first row, browsing") << "CFGJUDGE"
                                             << "UNIQUEKEY"
                                             << "k1"
                                             << "BEFORE" << false << false;
        QTest::newRow("last row, editing") << "CFGJUDGE"
                                           << "UNIQUEKEY"
                                           << "k3"
                                           << "AFTER" << true << false;
        QTest::newRow("filtered view") << "CFGJUDGE"
                                       << "UNIQUEKEY"
                                       << "k3"
                                       << "BEFORE" << false << true;
        // ROWS has 1000 rows, so record ID 50 sits among rows with more still to read.
        QTest::newRow("rows left to read") << "ROWS"
                                           << "ID"
                                           << "50"
                                           << "AFTER" << false << false;
    }
    void refusedDeleteKeepsTheRow()
    {
        QFETCH(QString, table);
        QFETCH(QString, keyField);
        QFETCH(QString, key);
        QFETCH(QString, trigger);
        QFETCH(bool, editing);
        QFETCH(bool, filtered);
        // The WHEN clause compares the key as text, so one trigger form serves both the text key
        // of CFGJUDGE and the integer ID of ROWS. RAISE(ABORT) refuses the delete whether the
        // trigger runs BEFORE or AFTER it.
        m_conn->execute(
            QStringLiteral("CREATE TRIGGER KEEP_ROW %1 DELETE ON %2 WHEN CAST(OLD.%3 AS TEXT) = '%4' "
                           "BEGIN SELECT RAISE(ABORT, 'this row stays'); END")
                .arg(trigger, table, keyField, key));
        DataSet ds;
        ds.setConnection(m_conn.get());
        ds.setSql(QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(table, keyField));
        ds.setKeyFields(keyField);
        ds.open();
        // The filter on ACTIVE = 1 hides k2, while k3 stays visible.
        if (filtered) {
            FilterCondition active;
            active.fieldName = QStringLiteral("ACTIVE");
            active.value = 1;
            ds.setFilter({active});
            ds.setFiltered(true);
        }
        Field* keyOf = ds.fieldByName(keyField);
        const int rows = ds.rowCount();
        // Makes the protected record current before the delete is tried.
        QVERIFY(ds.locate(keyField, key));
        const int row = ds.currentRow();
        if (editing) ds.edit();
        // The spy is set up after locate, so only signals from the refused delete are counted.
        QSignalSpy removed(&ds, &DataSet::rowsAboutToBeRemoved);
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, ds.deleteRecord());
        QCOMPARE(removed.count(), 0);
        QCOMPARE(ds.state(), DataSetState::Browse);
        QCOMPARE(ds.rowCount(), rows);
        QCOMPARE(ds.currentRow(), row);
        QCOMPARE(keyOf->asString(), key);
        QCOMPARE(ds.value(row, keyOf).toString(), key);
        QVERIFY(!ds.eof());
        // the dataset carries on: another record deletes, the refused one stays
        ds.first();
        // If the first record is the protected one, the next one is deleted instead.
        if (keyOf->asString() == key) ds.next();
        ds.deleteRecord();
        // A delete the server accepts removes exactly one row, and the protected record can still
        // be found.
        QCOMPARE(ds.rowCount(), rows - 1);
        QVERIFY(ds.locate(keyField, key));
        // The server still holds the refused row.
        QCOMPARE(
            scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE CAST(%2 AS TEXT) = ?").arg(table, keyField),
                   {key}),
            QStringLiteral("1"));
    }

    void transactionMakesOneUnit()
    {
        DataSet ds;
        ds.setConnection(m_conn.get());
        ds.setSql(QStringLiteral("SELECT * FROM CFGJUDGE ORDER BY UNIQUEKEY"));
        ds.open();
        // Both deletes run in the dataset's transaction, so the rollback restores all 3 rows.
        ds.startTransaction();
        ds.deleteRecord();
        ds.deleteRecord();
        ds.rollback();
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM CFGJUDGE")), QStringLiteral("3"));
    }

    // Text given to a number field in the forms an amount is typed in, an amount in
    // parentheses being negative; anything else is refused.
    void textToNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("value");
        // Columns: the text given, whether it is accepted, and the number expected.
        QTest::newRow("plain") << "12.5" << true << 12.5;
        QTest::newRow("exponent") << "1.5e3" << true << 1500.0;
        QTest::newRow("minus") << "-2.25" << true << -2.25;
        // A number in parentheses is negative: "(2.25)" gives -2.25. An open or empty pair of
        // parentheses is refused.
        QTest::newRow("parentheses") << "(2.25)" << true << -2.25;
        QTest::newRow("open parenthesis") << "(2.25" << false << 0.0;
        QTest::newRow("empty parentheses") << "()" << false << 0.0;
        QTest::newRow("letters") << "12a" << false << 0.0;
    }
    void textToNumber()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(double, value);
        if (!valid) {
            // Refused text raises EDatabaseError rather than coercing to 0.
            QVERIFY_THROWS_EXCEPTION(EDatabaseError, Field::coerceTo(FieldType::Float, text));
            return;
        }
        // Float and Currency must accept the same forms and give the same value.
        QCOMPARE(Field::coerceTo(FieldType::Float, text).toDouble(), value);
        QCOMPARE(Field::coerceTo(FieldType::Currency, text).toDouble(), value);
    }
};

QTEST_MAIN(TestDataSet)
#include "tst_dataset.moc"
