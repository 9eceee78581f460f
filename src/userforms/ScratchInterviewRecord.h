#pragma once
// A record to fill an interview form in without touching the site: a private database
// in a temporary folder with one table, "InterviewRecord", whose columns are BookNo and
// the fields the form type lists (each typed after its kind), and a dataset over it
// standing on a new row. Field names that are not plain identifiers are left out.
#include <QList>
#include <QPair>
#include <QString>
#include <QTemporaryDir>
#include <memory>

class DataSet;
class SqlConnection;

class ScratchInterviewRecord
{
public:
    // fields: name and kind (cfg_userdef_formfields.sel_fieldtype). Raises EKvException
    // when the private database cannot be made.
    explicit ScratchInterviewRecord(const QList<QPair<QString, int>>& fields);
    ~ScratchInterviewRecord();

    // In insert state on its new row until the row is posted.
    DataSet* dataSet() const { return m_dataSet.get(); }
    // The columns made (BookNo first).
    QStringList columns() const { return m_columns; }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<SqlConnection> m_connection;
    std::unique_ptr<DataSet> m_dataSet;
    QStringList m_columns;
};
