#include "schema_fixture.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QUuid>

SchemaDb::SchemaDb(const QString& file)
    : m_name(QStringLiteral("schema-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    m_db.setDatabaseName(file);
    if (!m_db.open()) qFatal("cannot open %s", qPrintable(file));
}

SchemaDb::~SchemaDb()
{
    m_db.close();
    // The handle is released first so removeDatabase does not find the connection in use.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

QVariant SchemaDb::scalar(const QString& sql, const QVariantList& params)
{
    QSqlQuery q(m_db);
    if (!q.prepare(sql)) qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    for (const QVariant& p : params)
        q.addBindValue(p);
    if (!q.exec()) qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    return q.next() ? q.value(0) : QVariant();
}

void SchemaDb::exec(const QString& sql, const QVariantList& params)
{
    QSqlQuery q(m_db);
    if (!q.prepare(sql)) qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    for (const QVariant& p : params)
        q.addBindValue(p);
    if (!q.exec()) qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
}

bool SchemaDb::hasTable(const QString& name)
{
    return scalar(QStringLiteral(
                      "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"),
                  {name})
               .toInt() > 0;
}

bool SchemaDb::hasColumn(const QString& table, const QString& column)
{
    return scalar(QStringLiteral("SELECT COUNT(*) FROM pragma_table_info(?) WHERE name = ? COLLATE NOCASE"),
                  {table, column})
               .toInt() > 0;
}

QByteArray fileBytes(const QString& file)
{
    QFile f(file);
    // An unreadable or missing file gives the same empty result as an empty one.
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}
