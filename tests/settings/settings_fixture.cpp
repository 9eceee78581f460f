#include "settings_fixture.h"

#include "foundation/KorvelCfg.h"
#include "foundation/KvUniqueID.h"
#include "platform/EmbeddedServer.h"
#include "server/EmbeddedServerInstall.h"
#include "server/SiteAdmin.h"
#include "server/SiteSchema.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

void FixtureSite::fail(const QString& what)
{
    qFatal("test site: %s", qPrintable(what));
}

FixtureSite::FixtureSite(const QByteArray& iniExtra)
{
    InstallEmbeddedServer();
    if (!m_dir.isValid()) fail(QStringLiteral("no temporary folder"));
    QDir(m_dir.path()).mkdir(QStringLiteral("Korvel.Cfg"));
    m_ini = m_dir.filePath(QStringLiteral("Korvel.Cfg/Korvel.ini"));
    m_db = m_dir.filePath(QStringLiteral("Korvel.Cfg/site.db"));
    SiteSchema::migrate(m_db);

    m_connection = QStringLiteral("fixture-site-") + QUuid::createUuid().toString(QUuid::Id128);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(m_db);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    if (!db.open()) fail(db.lastError().text());
    EmbeddedServer::prepareConnection(db);
    for (const QString& id : SiteAdmin::programIds())
        exec(QStringLiteral("INSERT INTO ConnectLib (ProgramID, ConnString, UseInitial, UNIQUEKEY) VALUES (?, '', 1, ?)"),
             {id, CreateUniqueKey()});

    QFile ini(m_ini);
    if (!ini.open(QIODevice::WriteOnly)) fail(QStringLiteral("cannot write ") + m_ini);
    ini.write("[DataProvider]\r\nConnStr=Provider=SQLite;Data Source=site.db\r\n" + iniExtra);
}

FixtureSite::~FixtureSite()
{
    {
        QSqlDatabase db = database(false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

QString FixtureSite::configFolder() const
{
    return m_dir.filePath(QStringLiteral("Korvel.Cfg"));
}

QSqlDatabase FixtureSite::database(bool open) const
{
    return QSqlDatabase::database(m_connection, open);
}

void FixtureSite::exec(const QString& sql, const QVariantList& params)
{
    QSqlQuery q(database());
    if (!q.prepare(sql)) fail(q.lastError().text() + QStringLiteral(": ") + sql);
    for (const QVariant& p : params) q.addBindValue(p);
    if (!q.exec()) fail(q.lastError().text() + QStringLiteral(": ") + sql);
}

QVariant FixtureSite::scalar(const QString& sql, const QVariantList& params)
{
    QSqlQuery q(database());
    if (!q.prepare(sql)) fail(q.lastError().text() + QStringLiteral(": ") + sql);
    for (const QVariant& p : params) q.addBindValue(p);
    if (!q.exec()) fail(q.lastError().text() + QStringLiteral(": ") + sql);
    return q.next() ? q.value(0) : QVariant();
}

SettingsSite::SettingsSite(const QString& serverKey)
    : FixtureSite("[Server]\r\nServerKey=" + serverKey.toUtf8() + "\r\n")
{
    m_previousEnvironment = KorvelCfg::defaultSearchEnvironment();
    SiteSearchEnvironment env;
    env.korvelIniVariable = iniFile();
    KorvelCfg::setDefaultSearchEnvironment(env);
}

SettingsSite::~SettingsSite()
{
    KorvelCfg::setDefaultSearchEnvironment(m_previousEnvironment);
}

QString SettingsSite::settingRows(const QString& group, const QString& id)
{
    QSqlQuery q(database());
    q.prepare(QStringLiteral("SELECT VariableGroup, VariableId, VariableValue FROM SharedINI"
                             " WHERE VariableGroup = ? AND VariableId = ? ORDER BY UNIQUEKEY"));
    q.addBindValue(group);
    q.addBindValue(id);
    if (!q.exec()) fail(q.lastError().text());
    QStringList rows;
    while (q.next()) rows << q.value(0).toString() + QLatin1Char('|') + q.value(1).toString() + QLatin1Char('|') +
                                 q.value(2).toString();
    return rows.join(QLatin1Char('\n'));
}

void SettingsSite::setSetting(const QString& group, const QString& id, const QString& value)
{
    exec(QStringLiteral("DELETE FROM SharedINI WHERE VariableGroup = ? AND VariableId = ?"), {group, id});
    exec(QStringLiteral("INSERT INTO SharedINI (VariableGroup, VariableId, VariableValue, UNIQUEKEY) VALUES (?, ?, ?, ?)"),
         {group, id, value, CreateUniqueKey()});
}

QString SettingsSite::addAgency(const QString& abbrev, const QString& name, bool primary, const QString& serverKey)
{
    const QString key = CreateUniqueKey();
    exec(QStringLiteral("INSERT INTO CFGAGNCY (ORG, ORG_ABBREV, ORG_COUNTY, ORG_STATE, ORG_STATEA, ORG_HEAD, ORG_TITLE,"
                        " ORG_ADD, ORG_CITY, ORG_ZIP, ORG_MADD, ORG_MCITY, ORG_MSTATE, ORG_MZIP, ORG_PHONE, ORI,"
                        " Pop_Served, \"PRIMARY\", ServerKey, UseNIBRS, UNIQUEKEY)"
                        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?)"),
         {name, abbrev, abbrev + QStringLiteral(" County"), abbrev + QStringLiteral(" State"),
          abbrev.left(2), abbrev + QStringLiteral(" Head"), abbrev + QStringLiteral(" Title"),
          abbrev + QStringLiteral(" Street"), abbrev + QStringLiteral(" City"), abbrev + QStringLiteral(" Zip"),
          abbrev + QStringLiteral(" MStreet"), abbrev + QStringLiteral(" MCity"), abbrev.right(2),
          abbrev + QStringLiteral(" MZip"), abbrev + QStringLiteral(" Phone"), abbrev + QStringLiteral("ORI"),
          primary ? 48250 : 1200, primary ? 1 : 0, serverKey.isEmpty() ? QVariant() : QVariant(serverKey), key});
    return key;
}

void SettingsSite::addUserWithAgency(const QString& user, const QString& perNo, const QString& agency)
{
    exec(QStringLiteral("INSERT INTO USERS (UserName, PerNo, UNIQUEKEY) VALUES (?, ?, ?)"), {user, perNo, CreateUniqueKey()});
    exec(QStringLiteral("INSERT INTO EMPMAST (PERNO, NAME, PrimaryAgency, AGENCY, CALLNO, UNIQUEKEY)"
                        " VALUES (?, ?, ?, ?, ?, ?)"),
         {perNo, user, agency.isEmpty() ? QVariant() : QVariant(agency), agency.isEmpty() ? QVariant() : QVariant(agency),
          QStringLiteral(" 12  "), CreateUniqueKey()});
}

void SettingsSite::removeDatabase()
{
    {
        QSqlDatabase db = database(false);
        db.close();
    }
    QFile::remove(databaseFile());
    QFile::remove(databaseFile() + QStringLiteral("-wal"));
    QFile::remove(databaseFile() + QStringLiteral("-shm"));
}
