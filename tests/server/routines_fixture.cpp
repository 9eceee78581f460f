/*
 * Builds and drives a throwaway SQLite site for the routine tests. The constructor opens site.db
 * inside the fixture's own temporary folder under a connection name unique to the instance. It
 * then creates the security tables, seeds them, adds the session last-used column and creates
 * SharedINI, in that order. addUser, setSetting, scalar and call all work on that one connection.
 * open also serves the helper processes, which reach the same file under their own name. The
 * destructor releases the connection before m_dir, destroyed last, deletes the folder.
 */
#include "routines_fixture.h"

#include "server/Passwords.h"
#include "server/RoutinesCommon.h"
#include "server/SecuritySchema.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QUuid>

RoutinesSite::RoutinesSite()
{
    m_file = m_dir.filePath(QStringLiteral("site.db"));
    // A fresh UUID lets several sites exist in one process without clashing in Qt's connection
    // registry.
    m_name = QStringLiteral("routines-") + QUuid::createUuid().toString(QUuid::Id128);
    m_db = open(m_file, m_name);
    SecuritySchema::createTables(m_db);
    SecuritySchema::seed(m_db);
    SecuritySchema::addSessionLastUsed(m_db);
    // NOCASE on group and id makes setting lookups ignore letter case.
    Routines::exec(m_db, QStringLiteral("CREATE TABLE SharedINI (VariableGroup VARCHAR(100) COLLATE NOCASE,"
                                        " VariableId VARCHAR(100) COLLATE NOCASE, VariableValue VARCHAR(100),"
                                        " UNIQUEKEY VARCHAR(22))"));
}

RoutinesSite::~RoutinesSite()
{
    m_db.close();
    // The handle is dropped before removeDatabase so Qt does not see the connection as still in
    // use.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

QSqlDatabase RoutinesSite::open(const QString& file, const QString& connectionName)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    db.setDatabaseName(file);
    // A locked file is waited on for up to ten seconds instead of failing at once, so separate
    // processes on one file queue behind each other.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    if (!db.open()) qFatal("cannot open %s", qPrintable(file));
    // WAL lets readers go on while another connection writes; the result of this statement is not
    // checked.
    QSqlQuery(db).exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    EmbeddedServer::prepareConnection(db);
    return db;
}

void RoutinesSite::addUser(const QString& name, const QString& password, bool pwdChangeNow)
{
    Routines::exec(
        m_db,
        QStringLiteral("INSERT INTO USERS (UserName, PerNo, EncryptedPassword, PwdLastChanged, PwdChangeNow,"
                       " UNIQUEKEY) VALUES (?, ?, ?, ?, ?, ?)"),
        {name, name + QStringLiteral("-P"), Passwords::hash(password), Routines::nowText(),
         pwdChangeNow ? 1 : 0, Routines::newUniqueKey()});
}

void RoutinesSite::setSetting(const QString& group, const QString& id, const QString& value)
{
    // Deleting first makes setSetting replace any earlier value for the pair, matched without
    // regard to case.
    Routines::exec(m_db, QStringLiteral("DELETE FROM SharedINI WHERE VariableGroup = ? AND VariableId = ?"),
                   {group, id});
    Routines::exec(
        m_db,
        QStringLiteral("INSERT INTO SharedINI (VariableGroup, VariableId, VariableValue, UNIQUEKEY)"
                       " VALUES (?, ?, ?, ?)"),
        {group, id, value, Routines::newUniqueKey()});
}

QVariant RoutinesSite::scalar(const QString& sql, const QVariantList& params)
{
    QSqlQuery q = Routines::exec(m_db, sql, params);
    // An invalid QVariant comes back when the query yields no row.
    return q.next() ? q.value(0) : QVariant();
}

int RoutinesSite::call(const QString& name, QList<ProcParam>& params)
{
    const EmbeddedProcedure* proc = EmbeddedServer::findProcedure(name);
    // An unregistered name stops the whole run rather than failing one test.
    if (!proc) qFatal("procedure %s is not registered", qPrintable(name));
    return (*proc)(m_db, params);
}

QList<ProcParam> loginParams(const QString& user, const QString& password, bool primary)
{
    return {
        {QStringLiteral("UserName"), user, ParamDirection::Input, 15},
        {QStringLiteral("Password"), password, ParamDirection::Input, 15},
        {QStringLiteral("PasswordExpired"), false, ParamDirection::InputOutput, 0},
        {QStringLiteral("ErrorMessage"), QString(), ParamDirection::InputOutput, 300},
        {QStringLiteral("PrimaryLogin"), primary, ParamDirection::Input, 0},
        {QStringLiteral("ModuleName"), QStringLiteral("jailcfg"), ParamDirection::Input, 128},
        {QStringLiteral("ModuleVersion"), QStringLiteral("0.1.0"), ParamDirection::Input, 128},
        {QStringLiteral("LoginSessionKey"), QString(), ParamDirection::InputOutput, 22},
    };
}
