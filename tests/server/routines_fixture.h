#pragma once
// A small embedded site for the routine tests: a SQLite file in a temporary folder with
// the security tables and the shared settings table, opened like the platform opens a
// site connection (the embedded server's functions registered on it).
#include "platform/EmbeddedServer.h"

#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QVariantList>
#include <memory>

class RoutinesSite
{
public:
    RoutinesSite();
    ~RoutinesSite();
    QSqlDatabase& db() { return m_db; }
    QString file() const { return m_file; }

    // A user with that password (hashed as the site stores it).
    void addUser(const QString& name, const QString& password, bool pwdChangeNow = false);
    void setSetting(const QString& group, const QString& id, const QString& value);
    QVariant scalar(const QString& sql, const QVariantList& params = {});

    // Calls a procedure the way the stored-procedure dataset does on this server.
    int call(const QString& name, QList<ProcParam>& params);

    // A second connection to the same file, as another program would have.
    static QSqlDatabase open(const QString& file, const QString& connectionName);

private:
    QTemporaryDir m_dir;
    QString m_file;
    QString m_name;
    QSqlDatabase m_db;
};

// Parameters of kvsp_Login in declared order.
QList<ProcParam> loginParams(const QString& user, const QString& password, bool primary = true);
