#include "SiteAdmin.h"

#include "DemoSite.h"
#include "Passwords.h"
#include "RoutinesCommon.h"
#include "RoutinesLogin.h"
#include "SiteSchema.h"
#include "foundation/KorvelCfg.h"
#include "platform/EmbeddedServer.h"
#include "platform/KvExceptions.h"
#include "platform/OleDbConnectionString.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace SiteAdmin {

namespace {

const QString kCfgFolder = QStringLiteral("Korvel.Cfg");
const QString kIniName = QStringLiteral("Korvel.ini");
const QString kDbName = QStringLiteral("site.db");
const QString kMarker = QStringLiteral(".jailcfg-init");

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Holds the exclusive marker of a site being created; removes it when done.
class InitMarker
{
public:
    explicit InitMarker(const QString& path) : m_path(path)
    {
        const QByteArray p = QFile::encodeName(path);
        m_fd = ::open(p.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
        if (m_fd < 0) {
            if (errno == EEXIST)
                throw EKvException(QStringLiteral("Another process is creating a site in %1 (the marker %2 exists).")
                                       .arg(QFileInfo(path).absolutePath(), kMarker));
            throw EKvException(QStringLiteral("Cannot create a site in %1: %2").arg(QFileInfo(path).absolutePath(),
                                                                                    systemError()));
        }
    }
    ~InitMarker()
    {
        ::close(m_fd);
        ::unlink(QFile::encodeName(m_path).constData());
    }

private:
    QString m_path;
    int m_fd = -1;
};

QSqlQuery run(QSqlDatabase& db, const QString& sql, const QVariantList& params = {})
{
    return Routines::exec(db, sql, params);
}

void grantRun(QSqlDatabase& db, const QString& perNo, const QString& level)
{
    run(db,
        QStringLiteral("DELETE FROM ACCESSv4 WHERE PERNO = ? AND SUITE = 'JAIL' AND MODULE = 'VARDO' AND SECTION = 'RUN'"),
        {perNo});
    run(db,
        QStringLiteral("INSERT INTO ACCESSv4 (SUITE, MODULE, SECTION, LEVEL, PERNO, UNIQUEKEY)"
                       " VALUES ('JAIL', 'VARDO', 'RUN', ?, ?, ?)"),
        {level, perNo, Routines::newUniqueKey()});
}

void checkPassword(QSqlDatabase& db, const QString& user, const QString& password)
{
    if (password.size() > Passwords::kPasswordWidth)
        throw EKvException(QStringLiteral("The password must not be longer than %1 characters.")
                               .arg(Passwords::kPasswordWidth));
    const QString error = Routines::passwordStrengthError(db, user, password);
    if (!error.isEmpty()) throw EKvException(error);
}

void insertUser(QSqlDatabase& db, const QString& user, const QString& password, const QString& level,
                const QString& windowsUser)
{
    run(db,
        QStringLiteral("INSERT INTO USERS (UserName, PerNo, WindowsUserName, UseWindowsAuthentication,"
                       " EncryptedPassword, PwdLastChanged, PwdChangeNow, UNIQUEKEY) VALUES (?, ?, ?, ?, ?, ?, 1, ?)"),
        {user, user, windowsUser.isEmpty() ? QVariant() : QVariant(windowsUser), windowsUser.isEmpty() ? 0 : 1,
         Passwords::hash(password), Routines::nowText(), Routines::newUniqueKey()});
    grantRun(db, user, level);
}

QString requireUser(QSqlDatabase& db, const QString& name)
{
    const QString user = checkedUserName(name);
    QSqlQuery q = run(db, QStringLiteral("SELECT UserName FROM USERS WHERE UserName = ?"), {user});
    if (!q.next()) throw EKvException(QStringLiteral("User '%1' does not exist.").arg(user));
    return q.value(0).toString();
}

}  // namespace

QStringList programIds()
{
    return {QStringLiteral("CFG"),     QStringLiteral("JAIL"),    QStringLiteral("EmpMast"),
            QStringLiteral("UserAccess"), QStringLiteral("CAD"),  QStringLiteral("OFFENSE"),
            QStringLiteral("MCT_WEB"), QStringLiteral("kvadmin")};
}

QString checkedUserName(const QString& name)
{
    const QString user = name.trimmed().toUpper();
    if (user.isEmpty()) throw EKvException(QStringLiteral("The user name is empty."));
    if (user.size() > Passwords::kUserNameWidth)
        throw EKvException(QStringLiteral("The user name '%1' is longer than %2 characters.")
                               .arg(user)
                               .arg(Passwords::kUserNameWidth));
    for (QChar c : user)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            throw EKvException(QStringLiteral("The user name contains a control character."));
    return user;
}

InitResult initSite(const QString& folder, bool demo, const QString& adminName)
{
    InitResult result;
    const QString admin = checkedUserName(adminName.isEmpty() ? QStringLiteral("ADMIN") : adminName);
    QDir dir(folder);
    if (!dir.exists() && !QDir().mkpath(folder))
        throw EKvException(QStringLiteral("Cannot create the folder %1.").arg(folder));
    const QString root = QFileInfo(folder).absoluteFilePath();
    if (!KorvelCfg::findKorvelIniIn(root).isEmpty() || QFileInfo::exists(root + QLatin1Char('/') + kCfgFolder))
        throw EKvException(QStringLiteral("%1 already holds a site; nothing was changed.").arg(root));

    InitMarker marker(root + QLatin1Char('/') + kMarker);
    // Checked again under the marker: another process may have finished in between.
    if (QFileInfo::exists(root + QLatin1Char('/') + kCfgFolder))
        throw EKvException(QStringLiteral("%1 already holds a site; nothing was changed.").arg(root));

    const QString cfg = root + QLatin1Char('/') + kCfgFolder;
    result.files = {root, cfg + QLatin1Char('/') + kIniName, cfg + QLatin1Char('/') + kDbName};
    if (!QDir().mkdir(cfg)) throw EKvException(QStringLiteral("Cannot create the folder %1: %2").arg(cfg, systemError()));

    const QString connection = QStringLiteral("siteadmin-init-") + QUuid::createUuid().toString(QUuid::Id128);
    try {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            db.setDatabaseName(result.files.databaseFile);
            if (!db.open()) throw EDatabaseError(db.lastError().text());
            EmbeddedServer::prepareConnection(db);
            run(db, QStringLiteral("PRAGMA journal_mode=WAL"));
            SiteSchema::create(db);
            if (demo) DemoSite::populate(db);
            // The demonstration data brings registry rows of its own; the others are added.
            for (const QString& id : programIds()) {
                if (run(db, QStringLiteral("SELECT 1 FROM ConnectLib WHERE ProgramID = ?"), {id}).next()) continue;
                run(db,
                    QStringLiteral("INSERT INTO ConnectLib (ProgramID, ConnString, HelpFile, LogFile, UseInitial,"
                                   " UNIQUEKEY) VALUES (?, '', '', '', 1, ?)"),
                    {id, Routines::newUniqueKey()});
            }

            Routines::WriteTransaction tx(db);
            result.adminName = admin;
            result.adminPassword = Passwords::randomPassword(12);
            insertUser(db, admin, result.adminPassword, QStringLiteral("FA"), QString());
            if (demo) {
                result.demoUserName = admin == QLatin1String("CLERK") ? QStringLiteral("CLERK2") : QStringLiteral("CLERK");
                result.demoPassword = Passwords::randomPassword(12);
                insertUser(db, result.demoUserName, result.demoPassword, QStringLiteral("LA"), QString());
            }
            tx.commit();
            db.close();
        }
        QSqlDatabase::removeDatabase(connection);

        // The site file last: a folder with Korvel.ini is a complete site.
        QSaveFile ini(result.files.iniFile);
        if (!ini.open(QIODevice::WriteOnly))
            throw EKvException(QStringLiteral("Cannot write %1: %2").arg(result.files.iniFile, ini.errorString()));
        ini.write("[DataProvider]\r\nConnStr=Provider=SQLite;Data Source=" + kDbName.toUtf8() + "\r\n");
        if (!ini.commit())
            throw EKvException(QStringLiteral("Cannot write %1: %2").arg(result.files.iniFile, ini.errorString()));
    } catch (...) {
        QSqlDatabase::removeDatabase(connection);
        QDir(cfg).removeRecursively();
        throw;
    }
    return result;
}

SiteFiles findSite(const QString& siteFolder)
{
    QString ini;
    if (!siteFolder.isEmpty()) {
        ini = KorvelCfg::findKorvelIniIn(QFileInfo(siteFolder).absoluteFilePath());
        if (ini.isEmpty()) throw EKvException(QStringLiteral("%1 holds no site (no Korvel.Cfg/Korvel.ini).").arg(siteFolder));
    } else {
        TKorvelIni finder(nullptr, TKorvelIni::LoadLater);
        ini = finder.FindSiteIniFile();
    }
    TKorvelIni reader(nullptr, TKorvelIni::LoadLater);
    reader.setOverrideIniFileName(true);
    reader.setKorvelIni(ini);
    reader.Loaded();
    const OleDbConnectionString cs(reader.ConnectionString());
    if (cs.providerKind() != OleDbConnectionString::Provider::Sqlite)
        throw EKvException(QStringLiteral("The site of %1 is not an embedded site; administer its users on its server.")
                               .arg(ini));
    QString file = cs.value(u"Data Source");
    if (file.isEmpty()) throw EKvException(QStringLiteral("The connection string of %1 names no Data Source.").arg(ini));
    const QFileInfo iniInfo(ini);
    if (QFileInfo(file).isRelative()) file = iniInfo.absolutePath() + QLatin1Char('/') + file;
    SiteFiles site;
    site.iniFile = iniInfo.absoluteFilePath();
    site.folder = QFileInfo(iniInfo.absolutePath()).absolutePath();
    site.databaseFile = QFileInfo(file).absoluteFilePath();
    return site;
}

QSqlDatabase openSite(const SiteFiles& site, const QString& connectionName)
{
    if (!QFileInfo(site.databaseFile).isFile())
        throw EDatabaseError(QStringLiteral("The site database %1 does not exist.").arg(site.databaseFile));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    db.setDatabaseName(site.databaseFile);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    if (!db.open())
        throw EDatabaseError(QStringLiteral("The site database %1 cannot be opened: %2")
                                 .arg(site.databaseFile, db.lastError().text()));
    EmbeddedServer::prepareConnection(db);
    QSqlQuery q(db);
    // A damaged or truncated file is refused before anything is written to it.
    if (!q.exec(QStringLiteral("PRAGMA quick_check")) || !q.next() || q.value(0).toString() != QLatin1String("ok"))
        throw EDatabaseError(QStringLiteral("The site database %1 is damaged or not a site database: %2")
                                 .arg(site.databaseFile,
                                      q.lastError().isValid() ? q.lastError().databaseText() : q.value(0).toString()));
    q.finish();
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM USERS")))
        throw EDatabaseError(QStringLiteral("The site database %1 cannot be read: %2")
                                 .arg(site.databaseFile, q.lastError().databaseText()));
    return db;
}

void addUser(QSqlDatabase& db, const QString& name, const QString& password, const QString& level,
             const QString& windowsUser)
{
    const QString user = checkedUserName(name);
    const QString lvl = level.trimmed().toUpper();
    if (lvl != QLatin1String("FA") && lvl != QLatin1String("LA"))
        throw EKvException(QStringLiteral("The level must be FA or LA."));
    if (run(db, QStringLiteral("SELECT 1 FROM USERS WHERE UserName = ?"), {user}).next())
        throw EKvException(QStringLiteral("User '%1' already exists.").arg(user));
    checkPassword(db, user, password);
    Routines::WriteTransaction tx(db);
    insertUser(db, user, password, lvl, windowsUser.trimmed().left(30));
    tx.commit();
}

void setPassword(QSqlDatabase& db, const QString& name, const QString& password)
{
    const QString user = requireUser(db, name);
    checkPassword(db, user, password);
    run(db,
        QStringLiteral("UPDATE USERS SET EncryptedPassword = ?, PwdLastChanged = ?, PwdChangeNow = 1,"
                       " FailedLogins = 0, Locked = 0 WHERE UserName = ?"),
        {Passwords::hash(password), Routines::nowText(), user});
}

void unlockUser(QSqlDatabase& db, const QString& name)
{
    const QString user = requireUser(db, name);
    run(db, QStringLiteral("UPDATE USERS SET FailedLogins = 0, Locked = 0 WHERE UserName = ?"), {user});
}

QList<UserRow> listUsers(QSqlDatabase& db)
{
    QList<UserRow> rows;
    QSqlQuery q = run(db, QStringLiteral(
                              "SELECT u.UserName, u.PerNo, u.WindowsUserName, u.Locked, u.Disabled, u.PwdChangeNow,"
                              " u.FailedLogins, (SELECT a.LEVEL FROM ACCESSv4 a WHERE a.PERNO = u.PerNo AND"
                              " a.SUITE = 'JAIL' AND a.MODULE = 'VARDO' AND a.SECTION = 'RUN' LIMIT 1)"
                              " FROM USERS u ORDER BY u.UserName"));
    while (q.next()) {
        UserRow r;
        r.userName = q.value(0).toString();
        r.perNo = q.value(1).toString();
        r.windowsUserName = q.value(2).toString();
        r.locked = q.value(3).toInt() != 0;
        r.disabled = q.value(4).toInt() != 0;
        r.changeNow = q.value(5).toInt() != 0;
        r.failedLogins = q.value(6).toInt();
        r.level = q.value(7).toString().trimmed().toUpper();
        if (r.level.isEmpty()) r.level = QStringLiteral("XX");
        rows << r;
    }
    return rows;
}

}  // namespace SiteAdmin
