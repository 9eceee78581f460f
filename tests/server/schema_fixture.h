#pragma once
// Site files for the schema and demo-data tests: a private SQLite connection to a file,
// scalar reads, and byte-exact snapshots of a file to prove it was left untouched.
#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantList>

class SchemaDb
{
public:
    explicit SchemaDb(const QString& file);
    ~SchemaDb();
    SchemaDb(const SchemaDb&) = delete;
    SchemaDb& operator=(const SchemaDb&) = delete;

    QSqlDatabase& db() { return m_db; }
    // The first column of the first row (invalid when there is none); fails the test on
    // a statement error.
    QVariant scalar(const QString& sql, const QVariantList& params = {});
    void exec(const QString& sql, const QVariantList& params = {});
    bool hasTable(const QString& name);
    bool hasColumn(const QString& table, const QString& column);

private:
    QString m_name;
    QSqlDatabase m_db;
};

QByteArray fileBytes(const QString& file);
