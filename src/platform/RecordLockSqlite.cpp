// Record locks on the embedded server.
//
// Each connection that takes a lock becomes a lock owner: it opens the side file next
// to the database and holds an open-file-description write lock (F_OFD_SETLK) on one
// byte of it, its slot, for as long as it lives. The slot is chosen inside a write
// transaction, and rows a former owner of the same slot left behind are removed in that
// same transaction. A lock is a row of KVLOCKS carrying the owner's slot and token.
// Another station that meets the row tests the slot byte: when nobody holds it, the
// owner is gone (closed, crashed or killed) and the row is taken over at once.
// Open-file-description locks belong to the open file, not to the process, so two
// connections of one process hold different slots, and closing any other descriptor of
// the file never drops them.
//
// The row's name names the database by the identity stored inside it (table KVDATABASE,
// made by the first lock ever taken there), not by the connection string that reached
// it: stations whose strings differ (Initial Catalog or not, another file name, another
// mount point of the site folder) lock the same rows, and so does a site folder that
// was moved. The table part is the bare table name (qualifiers such as "JAIL.dbo." all
// name this one file), and the whole name is compared without regard to letter case, as
// the server's tempdb compares its table names.
//
// The side file gets the database file's group and permission bits for owner and group
// (never any for others), whatever the creating process's umask: every account that may
// write the site database must be able to lock records of it.
#include "platform/EmbeddedServer.h"
#include "platform/KvExceptions.h"
#include "platform/RecordLock.h"
#include "platform/SqlConnection.h"
#include "platform/SqliteStatement.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QUuid>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace RecordLocks {
namespace Sqlite {

namespace {

constexpr int kMaxSlots = 1 << 16;

struct Owner
{
    int fd = -1;
    int slot = -1;
    QString token = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QString databaseId;           // the identity stored in the database
    bool tablesDurable = false;   // the lock tables and the identity are committed
    QHash<QString, QString> held; // lock name as the caller gave it -> KVLOCKS row name
    QMetaObject::Connection onDisconnect;
    QMetaObject::Connection onDestroyed;
    ~Owner()
    {
        if (fd >= 0) ::close(fd); // releases the slot
        QObject::disconnect(onDisconnect);
        QObject::disconnect(onDestroyed);
    }
};

QHash<SqlConnection*, std::shared_ptr<Owner>>& owners()
{
    static QHash<SqlConnection*, std::shared_ptr<Owner>> map;
    return map;
}

bool lockByte(int fd, int slot, short type, int cmd)
{
    struct flock fl = {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = slot;
    fl.l_len = 1;
    fl.l_pid = 0;
    return ::fcntl(fd, cmd, &fl) == 0;
}

// Whether another open file description holds the slot byte.
bool slotAlive(int fd, int slot)
{
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = slot;
    fl.l_len = 1;
    fl.l_pid = 0;
    if (::fcntl(fd, F_OFD_GETLK, &fl) != 0) return true; // cannot tell: treat as held
    return fl.l_type != F_UNLCK;
}

sqlite3* handleFor(SqlConnection& c)
{
    sqlite3* h = EmbeddedServer::handleOf(c.database());
    if (!h) throw EDatabaseError(QStringLiteral("The connection is not open on the embedded server"));
    return h;
}

// Gives an existing side file the database file's group and mode when this account
// owns it (a file made by an older program with the umask's mode is mended by its owner).
void matchDatabaseFile(int fd, const struct stat& database, mode_t mode)
{
    struct stat st = {};
    if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid()) return;
    if (st.st_gid != database.st_gid && ::fchown(fd, uid_t(-1), database.st_gid) != 0) {
        // not a member of the database's group: the file keeps ours
    }
    if ((st.st_mode & 07777) != mode) ::fchmod(fd, mode);
}

// Opens the side file, creating it with the database file's group and mode: it is made
// complete under a temporary name and linked into place, so no other account ever finds
// it with the creator's umask mode.
int openSideFile(const QString& databaseFile)
{
    const QString side = sideFilePath(databaseFile);
    const QByteArray path = QFile::encodeName(side);
    struct stat database = {};
    const bool known = ::stat(QFile::encodeName(databaseFile).constData(), &database) == 0;
    const mode_t mode = known ? ((database.st_mode & 0660) | 0600) : 0600;
    for (int attempt = 0; attempt < 3; ++attempt) {
        int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC);
        if (fd >= 0) {
            if (known) matchDatabaseFile(fd, database, mode);
            return fd;
        }
        if (errno != ENOENT) break;
        QByteArray temp = path + ".XXXXXX";
        fd = ::mkostemp(temp.data(), O_CLOEXEC);
        if (fd < 0) break;
        if (known && ::fchown(fd, uid_t(-1), database.st_gid) != 0) {
            // not a member of the database's group: the file keeps ours
        }
        const bool ready = ::fchmod(fd, mode) == 0 && ::link(temp.constData(), path.constData()) == 0;
        ::unlink(temp.constData());
        if (ready) return fd;
        ::close(fd); // another station linked its file first: open that one
        if (errno != EEXIST) break;
    }
    throw EDatabaseError(QStringLiteral("The record lock file %1 cannot be opened: %2")
                             .arg(side, QString::fromLocal8Bit(std::strerror(errno))));
}

// Reads (and on first use stores) the identity of the database.
QString databaseIdentity(sqlite3* h)
{
    SqliteApi::Statement(
        h, "CREATE TABLE IF NOT EXISTS KVDATABASE (Id INTEGER NOT NULL PRIMARY KEY CHECK (Id = 1), "
           "DatabaseId VARCHAR(40) NOT NULL)")
        .finish();
    SqliteApi::Statement(h, "INSERT OR IGNORE INTO KVDATABASE (Id, DatabaseId) VALUES (1, ?)")
        .bind(1, QUuid::createUuid().toString(QUuid::WithoutBraces))
        .finish();
    SqliteApi::Statement read(h, "SELECT DatabaseId FROM KVDATABASE WHERE Id = 1");
    if (!read.step()) throw EDatabaseError(QStringLiteral("The database has no identity"));
    return read.text(0);
}

Owner& ownerFor(SqlConnection& c)
{
    auto& map = owners();
    auto it = map.find(&c);
    if (it != map.end()) return **it;
    sqlite3* h = handleFor(c);
    auto owner = std::make_shared<Owner>();
    const char* file = sqlite3_db_filename(h, "main");
    if (file && *file) {
        // the file itself, however the connection string reached it (links, "..")
        const QString named = QFile::decodeName(file);
        const QString canonical = QFileInfo(named).canonicalFilePath();
        owner->fd = openSideFile(canonical.isEmpty() ? named : canonical);
    }
    SqlConnection* key = &c;
    // The locks go with the connection: forget the owner (closing its descriptor)
    // when the connection closes or goes away.
    owner->onDisconnect = QObject::connect(&c, &SqlConnection::beforeDisconnect, [key]() {
        auto& m = owners();
        auto found = m.find(key);
        if (found == m.end()) return;
        try {
            SqliteApi::Statement(handleFor(*key), "DELETE FROM KVLOCKS WHERE OwnerToken = ?")
                .bind(1, (*found)->token)
                .finish();
        } catch (...) {
        }
        m.erase(found);
    });
    owner->onDestroyed = QObject::connect(&c, &QObject::destroyed, [key]() { owners().remove(key); });
    return **map.insert(&c, owner);
}

// Makes the lock tables and reads the database's identity. Made inside a transaction of
// the caller they may still be rolled back, so they are made again until they are made
// in autocommit mode.
void prepareTables(sqlite3* h, Owner& owner)
{
    if (owner.tablesDurable) return;
    SqliteApi::Statement(h, "CREATE TABLE IF NOT EXISTS KVLOCKS (LockName VARCHAR(300) NOT NULL PRIMARY KEY, "
                            "DatabaseName VARCHAR(30), TableName VARCHAR(100), UniqueKey VARCHAR(22), "
                            "ComputerName VARCHAR(30), UserName VARCHAR(30), ProgramName VARCHAR(30), "
                            "TimeLocked DATETIME, OwnerSlot INTEGER, OwnerToken VARCHAR(40))")
        .finish();
    owner.databaseId = databaseIdentity(h);
    owner.tablesDurable = sqlite3_get_autocommit(h) != 0;
}

// Inside the write transaction: take a free slot and clear what its former owner left.
void takeSlot(sqlite3* h, Owner& owner)
{
    if (owner.slot >= 0 || owner.fd < 0) return;
    for (int slot = 0; slot < kMaxSlots; ++slot) {
        if (lockByte(owner.fd, slot, F_WRLCK, F_OFD_SETLK)) {
            owner.slot = slot;
            break;
        }
    }
    if (owner.slot < 0) throw EDatabaseError(QStringLiteral("No record lock slot is free"));
    SqliteApi::Statement(h, "DELETE FROM KVLOCKS WHERE OwnerSlot = ?").bind(1, qint64(owner.slot)).finish();
}

void run(sqlite3* h, const char* sql)
{
    const int rc = sqlite3_exec(h, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) throw EDatabaseError(QString::fromUtf8(sqlite3_errmsg(h)));
}

} // namespace

QString sideFilePath(const QString& databaseFile)
{
    return databaseFile + QStringLiteral("-kvlocks");
}

QString rowName(const QString& databaseId, const QString& tableName, const QString& uniqueKey)
{
    QString table = tableName.section(QLatin1Char('.'), -1).trimmed();
    if (table.size() >= 2 && ((table.front() == QLatin1Char('[') && table.back() == QLatin1Char(']')) ||
                              (table.front() == QLatin1Char('"') && table.back() == QLatin1Char('"'))))
        table = table.mid(1, table.size() - 2);
    return lockName(databaseId, table, uniqueKey).toCaseFolded();
}

Outcome acquire(SqlConnection& c, const QString& name, const RecordLockHolder& mine, RecordLockHolder& holder,
                bool& holderKnown, QString& failure)
{
    holderKnown = false;
    Owner* owner = nullptr;
    sqlite3* h = nullptr;
    try {
        owner = &ownerFor(c);
        h = handleFor(c);
        prepareTables(h, *owner);
    } catch (const EKvException& e) {
        failure = e.message();
        return Outcome::Failed;
    }
    const QString row = rowName(owner->databaseId, mine.tableName, mine.uniqueKey);
    // Inside a transaction of the caller the lock is written there; otherwise in one of its own.
    const bool ownTransaction = sqlite3_get_autocommit(h) != 0;
    const bool hadSlot = owner->slot >= 0;
    try {
        if (ownTransaction) run(h, "BEGIN IMMEDIATE");
    } catch (const EKvException& e) {
        failure = e.message();
        return Outcome::Failed;
    }
    try {
        takeSlot(h, *owner);
        {
            SqliteApi::Statement q(h, "SELECT DatabaseName, TableName, UniqueKey, ComputerName, UserName, "
                                      "ProgramName, TimeLocked, OwnerSlot, OwnerToken FROM KVLOCKS "
                                      "WHERE LockName = ?");
            if (q.bind(1, row).step()) {
                const int slot = q.isNull(7) ? -1 : int(q.int64(7));
                const QString token = q.text(8);
                const bool alive =
                    token == owner->token || owner->fd < 0 || slot < 0 || slotAlive(owner->fd, slot);
                if (alive) {
                    holder.databaseName = q.text(0);
                    holder.tableName = q.text(1);
                    holder.uniqueKey = q.text(2);
                    holder.computerName = q.text(3);
                    holder.userName = q.text(4);
                    holder.programName = q.text(5);
                    holder.timeLocked = QDateTime::fromString(q.text(6), Qt::ISODateWithMs);
                    holderKnown = true;
                    failure = QStringLiteral("The record is locked");
                    q.reset();
                    // commit, not roll back: a slot just taken has cleared its stale rows
                    if (ownTransaction) run(h, "COMMIT");
                    return Outcome::Refused;
                }
            }
        }
        SqliteApi::Statement(h, "DELETE FROM KVLOCKS WHERE LockName = ?").bind(1, row).finish();
        const RecordLockHolder v = mine.truncated();
        SqliteApi::Statement(
            h, "INSERT INTO KVLOCKS (LockName, DatabaseName, TableName, UniqueKey, ComputerName, "
               "UserName, ProgramName, TimeLocked, OwnerSlot, OwnerToken) "
               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
            .bind(1, row)
            .bind(2, v.databaseName)
            .bind(3, v.tableName)
            .bind(4, v.uniqueKey)
            .bind(5, v.computerName)
            .bind(6, v.userName)
            .bind(7, v.programName)
            .bind(8, v.timeLocked.toString(Qt::ISODateWithMs))
            .bind(9, qint64(owner->slot))
            .bind(10, owner->token)
            .finish();
        if (ownTransaction) run(h, "COMMIT");
        owner->held.insert(name, row);
        return Outcome::Taken;
    } catch (...) {
        if (ownTransaction) sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
        if (!hadSlot && owner->slot >= 0 && owner->fd >= 0) {
            // the slot's clean-up was rolled back: give the slot up again
            lockByte(owner->fd, owner->slot, F_UNLCK, F_OFD_SETLK);
            owner->slot = -1;
        }
        throw;
    }
}

void release(SqlConnection& c, const QString& name) noexcept
{
    try {
        auto& map = owners();
        auto it = map.find(&c);
        if (it == map.end()) return;
        const QString row = (*it)->held.take(name);
        if (row.isEmpty()) return;
        SqliteApi::Statement(handleFor(c), "DELETE FROM KVLOCKS WHERE LockName = ? AND OwnerToken = ?")
            .bind(1, row)
            .bind(2, (*it)->token)
            .finish();
    } catch (...) {
    }
}

} // namespace Sqlite
} // namespace RecordLocks
