/*
 * Builds a site in a temporary folder through the administration, opens a uniquely named
 * connection on its database, and offers statement helpers that run through Routines::exec on that
 * connection. The destructor restores the environment first and then drops the connection. The
 * folder goes last, because m_dir is the first member.
 */
#include "TestSite.h"

#include "SiteEnvironment.h"
#include "platform/KvExceptions.h"
#include "server/EmbeddedServerInstall.h"
#include "server/Passwords.h"
#include "server/RoutinesCommon.h"
#include "server/SiteAdmin.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QUuid>

TestSite::TestSite() : TestSite(Options{})
{
}

TestSite::TestSite(const Options& options)
{
    if (!m_dir.isValid()) throw EKvException(QStringLiteral("test site: no temporary folder"));
    InstallEmbeddedServer();
    Passwords::setMinimumHashCostForTests();
    const SiteAdmin::InitResult site = SiteAdmin::initSite(m_dir.path(), options.demo);
    m_iniFile = site.files.iniFile;
    m_databaseFile = site.files.databaseFile;
    // The extra text is appended raw after whatever initSite wrote; a short write counts as a
    // failure.
    if (!options.iniExtra.isEmpty()) {
        QFile ini(m_iniFile);
        if (!ini.open(QIODevice::Append) || ini.write(options.iniExtra) != options.iniExtra.size())
            throw EKvException(QStringLiteral("test site: cannot extend ") + m_iniFile);
    }
    // A fresh UUID keeps the connection name unique, so two TestSite objects in one process never
    // share a named connection.
    m_connection = QStringLiteral("test-site-") + QUuid::createUuid().toString(QUuid::Id128);
    m_db = SiteAdmin::openSite(site.files, m_connection);
    // Pointing the environment comes last, once the site files exist; with pointEnvironment false,
    // the search is left as it was.
    if (options.pointEnvironment) m_environment = std::make_unique<SiteEnvironment>(m_iniFile);
}

TestSite::~TestSite()
{
    m_environment.reset();
    m_db.close();
    // The handle is emptied before removeDatabase, because Qt warns when a connection is removed
    // while a handle still refers to it.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connection);
}

QString TestSite::folder() const
{
    return m_dir.path();
}

QString TestSite::configFolder() const
{
    return QFileInfo(m_iniFile).absolutePath();
}

void TestSite::exec(const QString& sql, const QVariantList& params)
{
    Routines::exec(m_db, sql, params);
}

QVariant TestSite::scalar(const QString& sql, const QVariantList& params)
{
    QSqlQuery q = Routines::exec(m_db, sql, params);
    // No row gives an invalid QVariant, which count turns into 0.
    return q.next() ? q.value(0) : QVariant();
}

void TestSite::addUser(const QString& name, const QString& password, const QString& level, bool changeNow)
{
    // The administration grants only the two levels a person can be given; other levels
    // (and none) are set here directly.
    const bool plain = level == QLatin1String("FA") || level == QLatin1String("LA");
    // Any other level first gets LA from the administration, which revokeAll then removes. For
    // example, "ZZ" ends with one ACCESSv4 row JAIL/VARDO/RUN/ZZ, and an empty level ends with no
    // row.
    SiteAdmin::addUser(m_db, name, password, plain ? level : QStringLiteral("LA"));
    // The statements below match the upper-cased name.
    const QString user = name.toUpper();
    // PwdChangeNow is written for every level, FA and LA included, before the early return.
    exec(QStringLiteral("UPDATE USERS SET PwdChangeNow = ? WHERE UserName = ?"), {changeNow ? 1 : 0, user});
    if (plain) return;
    const QString perNo =
        scalar(QStringLiteral("SELECT PERNO FROM USERS WHERE UserName = ?"), {user}).toString();
    revokeAll(perNo);
    if (!level.isEmpty())
        grant(perNo, QStringLiteral("JAIL"), QStringLiteral("VARDO"), QStringLiteral("RUN"), level);
}

void TestSite::grant(const QString& perNo, const QString& suite, const QString& module,
                     const QString& section, const QString& level)
{
    // Each call adds a row with a new unique key, so granting the same level twice gives two rows.
    exec(QStringLiteral("INSERT INTO ACCESSv4 (SUITE, MODULE, SECTION, LEVEL, PERNO, UNIQUEKEY) VALUES (?, "
                        "?, ?, ?, ?, ?)"),
         {suite, module, section, level, perNo, Routines::newUniqueKey()});
}

void TestSite::revokeAll(const QString& perNo)
{
    exec(QStringLiteral("DELETE FROM ACCESSv4 WHERE PERNO = ?"), {perNo});
}

QString TestSite::setting(const QString& group, const QString& id)
{
    const QVariant value = scalar(
        QStringLiteral("SELECT VariableValue FROM SharedINI WHERE VariableGroup = ? AND VariableId = ?"),
        {group, id});
    return value.isValid() ? value.toString() : QString();
}

QString TestSite::settingRows(const QString& group, const QString& id)
{
    // Rows come in UNIQUEKEY order, so the joined text is stable; two rows give "G|I|a\nG|I|b".
    // Joining no rows gives an empty string.
    QSqlQuery q =
        Routines::exec(m_db,
                       QStringLiteral("SELECT VariableGroup, VariableId, VariableValue FROM SharedINI"
                                      " WHERE VariableGroup = ? AND VariableId = ? ORDER BY UNIQUEKEY"),
                       {group, id});
    QStringList rows;
    while (q.next())
        rows << q.value(0).toString() + QLatin1Char('|') + q.value(1).toString() + QLatin1Char('|') +
                    q.value(2).toString();
    return rows.join(QLatin1Char('\n'));
}

int TestSite::settingCount(const QString& group, const QString& id)
{
    return count(QStringLiteral("SELECT COUNT(*) FROM SharedINI WHERE VariableGroup = ? AND VariableId = ?"),
                 {group, id});
}

void TestSite::setSetting(const QString& group, const QString& id, const QString& value)
{
    // Deleting first means any number of existing rows, duplicates included, ends as exactly one
    // row.
    exec(QStringLiteral("DELETE FROM SharedINI WHERE VariableGroup = ? AND VariableId = ?"), {group, id});
    exec(QStringLiteral("INSERT INTO SharedINI (VariableGroup, VariableId, VariableValue, UNIQUEKEY)"
                        " VALUES (?, ?, ?, ?)"),
         {group, id, value, Routines::newUniqueKey()});
}

void TestSite::clearSettings()
{
    exec(QStringLiteral("DELETE FROM SharedINI"));
}

void TestSite::removeDatabase()
{
    // Only the connection is closed; the handle is kept, so the destructor's removeDatabase still
    // finds it.
    m_db.close();
    // The write-ahead log and shared-memory files beside the database are removed too; a file that
    // does not exist just makes QFile::remove return false.
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(m_databaseFile + QLatin1String(suffix));
}
