#pragma once
// A small SQLite database in a temporary folder for the window-kit tests: one code
// table with the kinds of columns the editors show (text, flag, colour, small number,
// date-time, picture), a lookup table, and datasets and data sources over them.
#include "platform/DataSet.h"
#include "platform/DataSource.h"
#include "platform/SqlConnection.h"

#include <QTemporaryDir>
#include <memory>

class UiTestDb
{
public:
    // Creates CFGTEST with `rows` rows (CODE "C00001".., DESCRIPT "Description 1"..,
    // ACTIVE alternating, WEEKSTART 1..7, COLOR "clRed"/"$000080FF"/empty) and CFGSTATE
    // (CODE, NAME) with three states.
    explicit UiTestDb(int rows = 5);
    ~UiTestDb();

    SqlConnection& connection() { return *m_conn; }
    QString fileName() const;
    void exec(const QString& sql, const QVariantList& params = {});
    QVariant scalar(const QString& sql, const QVariantList& params = {});
    // Fills CFGTEST with further rows quickly (one transaction).
    void addRows(int first, int count);

    // A dataset over the statement with a data source; both owned by `owner`.
    DataSet* openDataSet(const QString& sql, QObject* owner, int pageSize = 100);
    DataSource* sourceFor(DataSet* ds, QObject* owner);

private:
    QTemporaryDir m_dir;
    std::unique_ptr<SqlConnection> m_conn;
};

// Four rows of CFGTEST in code order, open in a dataset with its data source (both owned
// by `owner`): the set-up of the control and record-view dialog tests.
struct UiTestSource
{
    UiTestDb db{4};
    QObject owner;
    DataSet* ds = db.openDataSet(QStringLiteral("SELECT * FROM CFGTEST ORDER BY CODE"), &owner);
    DataSource* src = db.sourceFor(ds, &owner);
};
