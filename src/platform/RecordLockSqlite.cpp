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
#include "platform/KvExceptions.h"
#include "platform/RecordLock.h"
#include "platform/SqlConnection.h"

#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>
#include <fcntl.h>
#include <memory>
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
    bool tableReady = false;
    QMetaObject::Connection onDisconnect;
    QMetaObject::Connection onDestroyed;
    ~Owner()
    {
        if (fd >= 0) ::close(fd);  // releases the slot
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
    if (::fcntl(fd, F_OFD_GETLK, &fl) != 0) return true;  // cannot tell: treat as held
    return fl.l_type != F_UNLCK;
}

QString databaseFile(SqlConnection& c)
{
    QSqlQuery q = c.execute(QStringLiteral("PRAGMA database_list"));
    while (q.next())
        if (q.value(1).toString() == QLatin1String("main")) return q.value(2).toString();
    return {};
}

Owner& ownerFor(SqlConnection& c)
{
    auto& map = owners();
    auto it = map.find(&c);
    if (it != map.end()) return **it;
    auto owner = std::make_shared<Owner>();
    const QString file = databaseFile(c);
    if (!file.isEmpty()) {
        const QByteArray path = QFile::encodeName(sideFilePath(file));
        owner->fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (owner->fd < 0)
            throw EDatabaseError(QStringLiteral("The record lock file %1 cannot be opened").arg(sideFilePath(file)));
    }
    SqlConnection* key = &c;
    // The locks go with the connection: forget the owner (closing its descriptor)
    // when the connection closes or goes away.
    owner->onDisconnect = QObject::connect(&c, &SqlConnection::beforeDisconnect, [key]() {
        auto& m = owners();
        auto found = m.find(key);
        if (found == m.end()) return;
        try {
            key->execute(QStringLiteral("DELETE FROM KVLOCKS WHERE OwnerToken = ?"), {(*found)->token});
        } catch (...) {
        }
        m.erase(found);
    });
    owner->onDestroyed = QObject::connect(&c, &QObject::destroyed, [key]() { owners().remove(key); });
    return **map.insert(&c, owner);
}

void ensureTable(SqlConnection& c, Owner& owner)
{
    if (owner.tableReady) return;
    c.execute(QStringLiteral(
        "CREATE TABLE IF NOT EXISTS KVLOCKS (LockName VARCHAR(300) NOT NULL PRIMARY KEY, DatabaseName VARCHAR(30), "
        "TableName VARCHAR(100), UniqueKey VARCHAR(22), ComputerName VARCHAR(30), UserName VARCHAR(30), "
        "ProgramName VARCHAR(30), TimeLocked DATETIME, OwnerSlot INTEGER, OwnerToken VARCHAR(40))"));
    owner.tableReady = true;
}

// Inside the write transaction: take a free slot and clear what its former owner left.
void takeSlot(SqlConnection& c, Owner& owner)
{
    if (owner.slot >= 0 || owner.fd < 0) return;
    for (int slot = 0; slot < kMaxSlots; ++slot) {
        if (lockByte(owner.fd, slot, F_WRLCK, F_OFD_SETLK)) {
            owner.slot = slot;
            break;
        }
    }
    if (owner.slot < 0) throw EDatabaseError(QStringLiteral("No record lock slot is free"));
    c.execute(QStringLiteral("DELETE FROM KVLOCKS WHERE OwnerSlot = ?"), {owner.slot});
}

}  // namespace

QString sideFilePath(const QString& databaseFile) { return databaseFile + QStringLiteral("-kvlocks"); }

Outcome acquire(SqlConnection& c, const QString& name, const RecordLockHolder& mine, RecordLockHolder& holder,
                bool& holderKnown, QString& failure)
{
    holderKnown = false;
    Owner* owner = nullptr;
    try {
        owner = &ownerFor(c);
        ensureTable(c, *owner);
    } catch (const EKvException& e) {
        failure = e.message();
        return Outcome::Failed;
    }
    const bool ownTransaction = !c.inTransaction();
    const bool hadSlot = owner->slot >= 0;
    try {
        if (ownTransaction) c.startTransaction();
    } catch (const EKvException& e) {
        failure = e.message();
        return Outcome::Failed;
    }
    try {
        takeSlot(c, *owner);
        QSqlQuery q = c.execute(QStringLiteral("SELECT DatabaseName, TableName, UniqueKey, ComputerName, UserName, "
                                               "ProgramName, TimeLocked, OwnerSlot, OwnerToken FROM KVLOCKS "
                                               "WHERE LockName = ?"),
                                {name});
        if (q.next()) {
            const int slot = q.value(7).isNull() ? -1 : q.value(7).toInt();
            const QString token = q.value(8).toString();
            const bool alive = token == owner->token || owner->fd < 0 || slot < 0 || slotAlive(owner->fd, slot);
            if (alive) {
                holder.readNames(q);
                holder.timeLocked = QDateTime::fromString(q.value(6).toString(), Qt::ISODateWithMs);
                holderKnown = true;
                failure = QStringLiteral("The record is locked");
                q.finish();
                // commit, not roll back: a slot just taken has cleared its stale rows
                if (ownTransaction) c.commit();
                return Outcome::Refused;
            }
            q.finish();
            c.execute(QStringLiteral("DELETE FROM KVLOCKS WHERE LockName = ?"), {name});
        }
        const RecordLockHolder v = mine.truncated();
        c.execute(QStringLiteral("INSERT INTO KVLOCKS (LockName, DatabaseName, TableName, UniqueKey, ComputerName, "
                                 "UserName, ProgramName, TimeLocked, OwnerSlot, OwnerToken) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  {name, v.databaseName, v.tableName, v.uniqueKey, v.computerName, v.userName, v.programName,
                   v.timeLocked.toString(Qt::ISODateWithMs), owner->slot, owner->token});
        if (ownTransaction) c.commit();
        return Outcome::Taken;
    } catch (...) {
        if (ownTransaction) {
            try {
                c.rollback();
            } catch (...) {
            }
        }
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
        c.execute(QStringLiteral("DELETE FROM KVLOCKS WHERE LockName = ? AND OwnerToken = ?"), {name, (*it)->token});
    } catch (...) {
    }
}

}  // namespace Sqlite
}  // namespace RecordLocks
