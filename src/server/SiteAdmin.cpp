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
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <optional>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace SiteAdmin {

namespace {

const QString kCfgFolder = QStringLiteral("Korvel.Cfg");
const QString kIniName = QStringLiteral("Korvel.ini");
const QString kDbName = QStringLiteral("site.db");
const QString kBuildPrefix = QStringLiteral(".Korvel.Cfg.new-");

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Decides between processes creating a site in one folder at the same moment: an
// exclusive lock on the folder itself, which the kernel releases when its holder ends,
// however it ends. Nothing is left behind to block a later attempt.
class FolderLock
{
public:
    explicit FolderLock(const QString& folder)
    {
        m_fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_fd < 0)
            throw EKvException(QStringLiteral("Cannot create a site in %1: %2").arg(folder, systemError()));
        if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            if (error == EWOULDBLOCK) {
                ::close(m_fd);
                throw EKvException(
                    QStringLiteral(
                        "Another process is creating a site in %1 at this moment; nothing was changed.")
                        .arg(folder));
            }
            // A file system without folder locks: the final rename still lets only one win.
        }
    }
    ~FolderLock() { ::close(m_fd); }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int m_fd = -1;
};

// Moves the finished site folder into place; fails when the target appeared meanwhile.
bool renameNoReplace(const QString& from, const QString& to)
{
    const QByteArray f = QFile::encodeName(from), t = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, f.constData(), AT_FDCWD, t.constData(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // No RENAME_NOREPLACE here: rename() refuses a non-empty target, and the folder lock
    // keeps other creators away.
    struct stat st
    {
    };
    if (::lstat(t.constData(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(f.constData(), t.constData()) == 0;
}

QString alreadyHoldsSite(const QString& root)
{
    return QStringLiteral("%1 already holds a site; nothing was changed.").arg(root);
}

QSqlQuery run(QSqlDatabase& db, const QString& sql, const QVariantList& params = {})
{
    return Routines::exec(db, sql, params);
}

void grantRun(QSqlDatabase& db, const QString& perNo, const QString& level)
{
    run(db,
        QStringLiteral("DELETE FROM ACCESSv4 WHERE PERNO = ? AND SUITE = 'JAIL' AND MODULE = 'VARDO' AND "
                       "SECTION = 'RUN'"),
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
        QStringLiteral(
            "INSERT INTO USERS (UserName, PerNo, WindowsUserName, UseWindowsAuthentication,"
            " EncryptedPassword, PwdLastChanged, PwdChangeNow, UNIQUEKEY) VALUES (?, ?, ?, ?, ?, ?, 1, ?)"),
        {user, user, windowsUser.isEmpty() ? QVariant() : QVariant(windowsUser),
         windowsUser.isEmpty() ? 0 : 1, Passwords::hash(password), Routines::nowText(),
         Routines::newUniqueKey()});
    grantRun(db, user, level);
}

QString requireUser(QSqlDatabase& db, const QString& name)
{
    const QString user = checkedUserName(name);
    QSqlQuery q = run(db, QStringLiteral("SELECT UserName FROM USERS WHERE UserName = ?"), {user});
    if (!q.next()) throw EKvException(QStringLiteral("User '%1' does not exist.").arg(user));
    return q.value(0).toString();
}

// Fills the new site database: schema, demonstration data, registry rows and users, all
// in the file itself when it returns.
void buildDatabase(QSqlDatabase& db, bool demo, const QString& admin, InitResult& result)
{
    run(db, QStringLiteral("PRAGMA journal_mode=WAL"));
    run(db, QStringLiteral("PRAGMA synchronous=FULL"));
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
        result.demoUserName =
            admin == QLatin1String("CLERK") ? QStringLiteral("CLERK2") : QStringLiteral("CLERK");
        result.demoPassword = Passwords::randomPassword(12);
        insertUser(db, result.demoUserName, result.demoPassword, QStringLiteral("LA"), QString());
    }
    tx.commit();
    // Everything into the database file itself, with its result checked: the
    // close that would do it reports nothing.
    QSqlQuery cp = run(db, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    if (!cp.next() || cp.value(0).toInt() != 0)
        throw EDatabaseError(QStringLiteral("The site database could not be written completely."));
    cp.finish();
}

// Why building the database failed, in words an administrator can act on: SQLite reports
// a full disk as a full database or as an I/O error, the system's error number says which.
QString buildFailure(QSqlDatabase& db, const QString& folder, const EKvException& e)
{
    int os = 0;
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        if (sqlite3* h = *static_cast<sqlite3* const*>(handle.constData())) os = sqlite3_system_errno(h);
    struct statvfs fs
    {
    };
    const bool full = os == ENOSPC || os == EDQUOT ||
                      (::statvfs(QFile::encodeName(folder).constData(), &fs) == 0 && fs.f_bavail == 0);
    QString reason = e.message();
    reason.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (full)
        return QStringLiteral("Cannot create the site database in %1: %2 (the disk is full)")
            .arg(folder, QString::fromLocal8Bit(std::strerror(os ? os : ENOSPC)));
    return QStringLiteral("Cannot create the site database in %1: %2").arg(folder, reason);
}

} // namespace

QStringList programIds()
{
    return {QStringLiteral("CFG"),        QStringLiteral("JAIL"),   QStringLiteral("EmpMast"),
            QStringLiteral("UserAccess"), QStringLiteral("CAD"),    QStringLiteral("OFFENSE"),
            QStringLiteral("MCT_WEB"),    QStringLiteral("kvadmin")};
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

InitResult initSite(const QString& folder, bool demo, const QString& adminName,
                    const std::function<void(const InitResult&)>& beforePublish)
{
    InitResult result;
    const QString admin = checkedUserName(adminName.isEmpty() ? QStringLiteral("ADMIN") : adminName);
    const QString root = QFileInfo(folder).absoluteFilePath();
    bool createdRoot = false;
    if (!QFileInfo(root).isDir()) {
        const QString parent = QFileInfo(root).absolutePath();
        if (!QFileInfo(parent).isDir() && !QDir().mkpath(parent))
            throw EKvException(QStringLiteral("Cannot create the folder %1.").arg(parent));
        if (::mkdir(QFile::encodeName(root).constData(), 0700) == 0) {
            createdRoot = true;
            ::chmod(QFile::encodeName(root).constData(), SiteSchema::kSiteFolderMode);
        } else if (errno != EEXIST) {
            throw EKvException(QStringLiteral("Cannot create the folder %1: %2").arg(root, systemError()));
        }
    }
    // A folder this call made is removed again when it fails.
    auto removeRoot = [&]() {
        if (createdRoot) ::rmdir(QFile::encodeName(root).constData());
    };
    if (!KorvelCfg::findKorvelIniIn(root).isEmpty() ||
        QFileInfo::exists(root + QLatin1Char('/') + kCfgFolder))
        throw EKvException(alreadyHoldsSite(root));

    std::optional<FolderLock> lock;
    try {
        lock.emplace(root);
    } catch (...) {
        removeRoot();
        throw;
    }
    // Checked again under the lock: another process may have finished in between.
    const QString cfg = root + QLatin1Char('/') + kCfgFolder;
    if (QFileInfo::exists(cfg)) throw EKvException(alreadyHoldsSite(root));
    // The site is built in a folder of its own beside its place and moved there when
    // complete, so a killed or failed run never leaves a half-made site. Under the lock,
    // such a folder can only be the remains of a run that was killed.
    for (const QFileInfo& old : QDir(root).entryInfoList({kBuildPrefix + QLatin1Char('*')},
                                                         QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
        QDir(old.absoluteFilePath()).removeRecursively();
    const QString build =
        root + QLatin1Char('/') + kBuildPrefix + QUuid::createUuid().toString(QUuid::Id128).left(12);
    result.files = {root, cfg + QLatin1Char('/') + kIniName, cfg + QLatin1Char('/') + kDbName};

    const QString connection = QStringLiteral("siteadmin-init-") + QUuid::createUuid().toString(QUuid::Id128);
    bool built = false;
    try {
        SiteSchema::makeSiteFolder(build);
        built = true;
        const QString dbFile = build + QLatin1Char('/') + kDbName;
        // Made before SQLite opens it, which would create it readable by everybody; its
        // journal files take its mode.
        SiteSchema::writeSiteFile(dbFile, QByteArray());
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            db.setDatabaseName(dbFile);
            if (!db.open()) throw EDatabaseError(db.lastError().text());
            EmbeddedServer::prepareConnection(db);
            try {
                buildDatabase(db, demo, admin, result);
            } catch (const EKvException& e) {
                throw EKvException(buildFailure(db, root, e));
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(connection);
        SiteSchema::writeSiteFile(
            build + QLatin1Char('/') + kIniName,
            "[DataProvider]\r\nConnStr=Provider=SQLite;Data Source=" + kDbName.toUtf8() + "\r\n");
        if (demo)
            SiteSchema::writeSiteFile(build + QLatin1Char('/') + DemoSite::watchAlertSoundName(),
                                      DemoSite::watchAlertSound());
        SiteSchema::syncFolder(build);
        // The caller shows the one-time passwords now; when it cannot, there is no site.
        if (beforePublish) beforePublish(result);
        if (!renameNoReplace(build, cfg)) {
            if (errno == EEXIST || errno == ENOTEMPTY) throw EKvException(alreadyHoldsSite(root));
            throw EKvException(QStringLiteral("Cannot create %1: %2").arg(cfg, systemError()));
        }
        built = false;
    } catch (...) {
        QSqlDatabase::removeDatabase(connection);
        if (built) QDir(build).removeRecursively();
        lock.reset();
        removeRoot();
        throw;
    }
    // The site is complete and in place; making its new name durable is the file
    // system's part, and a failure to confirm it does not undo the site.
    try {
        SiteSchema::syncFolder(root);
    } catch (const EKvException&) {
    }
    return result;
}

SiteFiles findSite(const QString& siteFolder)
{
    QString ini;
    if (!siteFolder.isEmpty()) {
        ini = KorvelCfg::findKorvelIniIn(QFileInfo(siteFolder).absoluteFilePath());
        if (ini.isEmpty())
            throw EKvException(
                QStringLiteral("%1 holds no site (no Korvel.Cfg/Korvel.ini).").arg(siteFolder));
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
        throw EKvException(
            QStringLiteral("The site of %1 is not an embedded site; administer its users on its server.")
                .arg(ini));
    QString file = cs.value(u"Data Source");
    if (file.isEmpty())
        throw EKvException(QStringLiteral("The connection string of %1 names no Data Source.").arg(ini));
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
    // A damaged or truncated file is refused before anything is written to it; a file
    // that cannot be read for another reason (a read-only mount) is named as such.
    if (!q.exec(QStringLiteral("PRAGMA quick_check")))
        throw EDatabaseError(SiteSchema::unreadableMessage(site.databaseFile, q.lastError()));
    if (!q.next() || q.value(0).toString() != QLatin1String("ok"))
        throw EDatabaseError(QStringLiteral("The site database \"%1\" is damaged: %2")
                                 .arg(site.databaseFile, q.value(0).toString()));
    q.finish();
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM USERS")))
        throw EDatabaseError(QStringLiteral("The site database %1 is not a site database: %2")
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
    const auto exists = [&]() {
        return run(db, QStringLiteral("SELECT 1 FROM USERS WHERE UserName = ?"), {user}).next();
    };
    const QString already = QStringLiteral("User '%1' already exists.").arg(user);
    if (exists()) throw EKvException(already);
    checkPassword(db, user, password);
    // Asked again inside the write transaction, which waits for any other writer: two
    // administrators adding the same name at once get this message, not a key violation.
    Routines::WriteTransaction tx(db);
    if (exists()) throw EKvException(already);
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
    QSqlQuery q =
        run(db, QStringLiteral(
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

} // namespace SiteAdmin
