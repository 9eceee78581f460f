#pragma once
// A scratch SQLite database for dataset and lock tests: a temporary file created with
// the given statements, and connections to it through the platform connection.
#include "platform/SqlConnection.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

inline QString createScratchDatabase(const QString& path, const QStringList& statements)
{
    const QString name = QStringLiteral("scratch-setup");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open()) qFatal("cannot create %s", qPrintable(path));
        // pragmas (journal mode) cannot run inside the set-up transaction
        for (const QString& s : statements)
            if (s.startsWith(QLatin1String("PRAGMA"))) QSqlQuery(db).exec(s);
        db.transaction();
        for (const QString& s : statements) {
            if (s.startsWith(QLatin1String("PRAGMA"))) continue;
            QSqlQuery q(db);
            if (!q.exec(s)) qFatal("setup failed: %s: %s", qPrintable(s), qPrintable(q.lastError().text()));
        }
        db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return path;
}

inline std::unique_ptr<SqlConnection> connectScratch(const QString& path)
{
    auto c = std::make_unique<SqlConnection>();
    c->setConnectString(QStringLiteral("Provider=SQLite;Data Source=") + path);
    c->connect();
    return c;
}
