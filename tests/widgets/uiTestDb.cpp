/*
 * Builds the SQLite database used by the widget tests. The constructor creates an empty file in
 * m_dir, connects through SqlConnection, creates CFGTEST and a three-row CFGSTATE table, then
 * fills CFGTEST with generated rows. exec and scalar run statements on that connection.
 * openDataSet and sourceFor wrap it in a DataSet and a DataSource whose lifetime follows the given
 * owner.
 */
#include "uiTestDb.h"

#include <QFile>
#include <QSqlQuery>
#include <QTest>

UiTestDb::UiTestDb(int rows)
{
    {
        // The connection opens existing database files only: create an empty one.
        QFile f(fileName());
        // qFatal ends the whole test run, since no test can proceed without the file.
        if (!f.open(QIODevice::WriteOnly)) qFatal("cannot create the test database");
    }
    m_conn = std::make_unique<SqlConnection>();
    m_conn->setConnectString(QStringLiteral("Provider=SQLite;Data Source=%1").arg(fileName()));
    m_conn->connect();
    exec(QStringLiteral("CREATE TABLE CFGTEST (UNIQUEKEY varchar(22) NOT NULL PRIMARY KEY, CODE varchar(8), "
                        "DESCRIPT varchar(50), ACTIVE bit, COLOR varchar(10), WEEKSTART smallint, "
                        "AMOUNT int, STAMP datetime, ZIP varchar(10), FLAG char(1), STATE varchar(2), "
                        "NOTES text, PICTURE blob)"));
    exec(QStringLiteral("CREATE TABLE CFGSTATE (UNIQUEKEY varchar(22) NOT NULL PRIMARY KEY, "
                        "CODE varchar(2), NAME varchar(30))"));
    exec(QStringLiteral("INSERT INTO CFGSTATE VALUES ('S1', 'FL', 'Florida'), "
                        "('S2', 'GA', 'Georgia'), ('S3', 'AL', 'Alabama')"));
    // Generated keys start at 1, matching the keys the tests name.
    addRows(1, rows);
}

UiTestDb::~UiTestDb() = default;

QString UiTestDb::fileName() const
{
    return m_dir.filePath(QStringLiteral("ui.db"));
}

void UiTestDb::exec(const QString& sql, const QVariantList& params)
{
    m_conn->execute(sql, params);
}

QVariant UiTestDb::scalar(const QString& sql, const QVariantList& params)
{
    QSqlQuery q = m_conn->execute(sql, params);
    // A query with no row yields a null QVariant instead of failing.
    return q.next() ? q.value(0) : QVariant();
}

void UiTestDb::addRows(int first, int count)
{
    QSqlDatabase db = m_conn->database();
    // All the inserts run in one transaction, committed at the end.
    db.transaction();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO CFGTEST (UNIQUEKEY, CODE, DESCRIPT, ACTIVE, COLOR, "
                             "WEEKSTART, AMOUNT, FLAG) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
    static const char* const colours[] = {"clRed", "$000080FF", ""};
    for (int i = first; i < first + count; ++i) {
        // Row 1 gives "K" plus 1 padded to 21 digits, 22 characters to fit varchar(22); its CODE
        // is "C00001".
        q.addBindValue(QStringLiteral("K%1").arg(i, 21, 10, QLatin1Char('0')));
        q.addBindValue(QStringLiteral("C%1").arg(i, 5, 10, QLatin1Char('0')));
        q.addBindValue(QStringLiteral("Description %1").arg(i));
        q.addBindValue(i % 2);
        // Row i takes entry i % 3 of colours, so the three entries repeat every three rows.
        q.addBindValue(QString::fromLatin1(colours[i % 3]));
        // WEEKSTART cycles from 1 to 7: i = 1 gives 1, i = 7 gives 7, and i = 8 gives 1 again.
        q.addBindValue((i - 1) % 7 + 1);
        q.addBindValue(i * 10);
        // Odd rows get FLAG "Y" and even rows "N", matching ACTIVE's i % 2.
        q.addBindValue(i % 2 ? QStringLiteral("Y") : QStringLiteral("N"));
        if (!q.exec()) qFatal("fixture insert failed");
    }
    db.commit();
}

DataSet* UiTestDb::openDataSet(const QString& sql, QObject* owner, int pageSize)
{
    auto* ds = new DataSet(owner);
    ds->setConnection(m_conn.get());
    ds->setSql(sql);
    ds->setPageSize(pageSize);
    // The dataset is opened here, so its query has already run on return.
    ds->open();
    return ds;
}

DataSource* UiTestDb::sourceFor(DataSet* ds, QObject* owner)
{
    auto* src = new DataSource(owner);
    src->setDataSet(ds);
    return src;
}
