#pragma once
// A dataset over one whole table: "SELECT * FROM <table>", ordered by its order fields,
// restricted to the master's current record when it is a detail (the detail fields, or
// the master fields' names, equal the master's values).
#include "platform/DataSet.h"

class TableDataSet : public DataSet
{
    Q_OBJECT
public:
    explicit TableDataSet(QObject* owner = nullptr);

    QString tableName() const { return m_table; }
    // A plain or qualified table name (letters, digits, _ # @ $ and dots); anything
    // else is refused. Closes the dataset.
    void setTableName(const QString& table);
    // ";"-separated field names, each optionally followed by DESC. Closes the dataset.
    QString orderFields() const { return m_orderFields; }
    void setOrderFields(const QString& fields);
    // The ORDER BY text of a table is its order field list.
    void setOrderBy(const QString& order) override;

protected:
    QString statementText() const override;
    void applyMasterValues(const QStringList& detailNames, const QVariantList& values) override;

private:
    void rebuild();
    QString m_table;
    QString m_orderFields;
    QStringList m_linkFields;
};
