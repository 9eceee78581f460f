/*
 * Implements the pessimistic record lock used by the locking query, table and stored-procedure
 * classes, along with its error type and the lock identity. TKvLockingDataSet installs a
 * TKvRecordLock on its dataset, and the dataset's acquire and release calls run MakeRecordLock and
 * ReleaseRecordLock against RecordLocks on the dataset's connection. The lock name is built from
 * the database, table and UniqueKey, and it is kept in FLockTableName until it is released. The
 * identity written into locks comes from the OS unless a process-wide override is set.
 */
#include "foundation/KvMSAccess.h"

#include "platform/OsFacts.h"
#include "platform/RecordLock.h"
#include "platform/SqlConnection.h"

#include <QLocale>
#include <optional>

EKvDBLockError::EKvDBLockError(const QString& AMessage, const QString& ADatabaseName,
                               const QString& ATableName, const QString& AUniqueKey,
                               const QString& AComputerName, const QString& AUserName,
                               const QString& AProgramName, const QDateTime& ATimeLocked)
    : EDatabaseError(AMessage), FDatabaseName(ADatabaseName), FTableName(ATableName), FUniqueKey(AUniqueKey),
      FComputerName(AComputerName), FUserName(AUserName), FProgramName(AProgramName), FTimeLocked(ATimeLocked)
{
}

namespace {
std::optional<KvLockIdentity>& identityOverride()
{
    // A function-local static, so one override is created on first use and shared by the whole
    // process.
    static std::optional<KvLockIdentity> v;
    return v;
}
} // namespace

KvLockIdentity KvCurrentLockIdentity()
{
    if (identityOverride()) return *identityOverride();
    return {OsFacts::hostName(), OsFacts::loginName(), OsFacts::programFileName()};
}

void KvSetLockIdentity(const KvLockIdentity& identity)
{
    identityOverride() = identity;
}
void KvResetLockIdentity()
{
    identityOverride().reset();
}

QString KvLockTimeText(const QDateTime& time)
{
    const QLocale loc = QLocale::system();
    QString timeFormat = loc.timeFormat(QLocale::LongFormat);
    // In Qt formats 't' is the time-zone letter, so lock times show no zone: "h:mm:ss AP t"
    // becomes "h:mm:ss AP".
    timeFormat.remove(QLatin1String(" t")).remove(QLatin1Char('t'));
    return time.date().toString(loc.dateFormat(QLocale::ShortFormat)) + QLatin1Char(' ') +
           time.time().toString(timeFormat.trimmed());
}

// --- lock steps -----------------------------------------------------------------------------

void TKvRecordLock::MakeRecordLock()
{
    if (!FRecordLocksMake) return;
    SqlConnection* c = m_dataSet->connection();
    Field* key = m_dataSet->findField(QStringLiteral("UniqueKey"));
    // With no connection, no UniqueKey field or no current row, no lock is taken and the stored
    // name is cleared, so a later ReleaseRecordLock does nothing.
    if (!c || !key || m_dataSet->currentRow() < 0) {
        FLockTableName.clear();
        return;
    }
    const QString database = c->databaseName();
    const QString table = m_dataSet->updateTableName();
    const QString uniqueKey = key->asString();
    const QString name = RecordLocks::lockName(database, table, uniqueKey);
    const KvLockIdentity me = KvCurrentLockIdentity();
    RecordLockHolder mine{database,
                          table,
                          uniqueKey,
                          me.ComputerName,
                          me.UserName,
                          me.ProgramName,
                          QDateTime::currentDateTime()};
    RecordLockHolder holder;
    bool known = false;
    QString failure;
    // holder and known are out-parameters of acquire; known decides below whether the holder's
    // details go into the message.
    RecordLocks::Outcome outcome;
    try {
        outcome = RecordLocks::acquire(*c, name, mine, holder, known, failure);
    } catch (...) {
        // When acquire throws, the name is cleared so that no release is attempted later, and the
        // error passes on to the caller.
        FLockTableName.clear();
        throw;
    }
    if (outcome == RecordLocks::Outcome::Taken) {
        // This lock name, not a table name, is what ReleaseRecordLock later hands to
        // RecordLocks::release.
        FLockTableName = name;
        return;
    }
    FLockTableName.clear();
    QString message = QStringLiteral("The requested lock could not be granted.");
    if (known) {
        const QString nl = QStringLiteral("\r\n");
        message += nl + nl + QStringLiteral("The record is already being edited.") + nl +
                   QStringLiteral("     User Name: ") + holder.userName + nl +
                   QStringLiteral("     Computer Name: ") + holder.computerName + nl +
                   QStringLiteral("     Program Name: ") + holder.programName + nl +
                   QStringLiteral("     Time Locked: ") + KvLockTimeText(holder.timeLocked) + nl +
                   QStringLiteral("     Table Name: ") + holder.tableName;
        throw EKvDBLockError(message, holder.databaseName, holder.tableName, holder.uniqueKey,
                             holder.computerName, holder.userName, holder.programName, holder.timeLocked);
    }
    // Refused with no known holder: the message keeps only its first sentence, and every detail
    // field of the error is empty.
    throw EKvDBLockError(message, {}, {}, {}, {}, {}, {}, {});
}

void TKvRecordLock::ReleaseRecordLock() noexcept
{
    // Returns at once when no lock is recorded, so a second call or a call after a failed acquire
    // does nothing.
    if (!FRecordLocksMake || FLockTableName.isEmpty()) return;
    // Without a connection the name is still cleared, so the lock is forgotten locally.
    if (SqlConnection* c = m_dataSet->connection()) RecordLocks::release(*c, FLockTableName);
    FLockTableName.clear();
}

bool TKvRecordLock::IsLocked()
{
    if (!FRecordLocksMake || !m_dataSet->active() || m_dataSet->currentRow() < 0) return false;
    const DataSetState s = m_dataSet->state();
    // A dataset that is already editing or inserting reports true without probing again.
    if (s == DataSetState::Edit || s == DataSetState::Insert) return true;
    bool locked = false;
    try {
        // The probe: edit() runs the acquire step, so any exception here, for whatever reason,
        // counts as locked.
        m_dataSet->edit();
    } catch (...) {
        locked = true;
    }
    // A successful probe left the dataset in edit holding the lock; cancel ends that edit.
    if (m_dataSet->state() == DataSetState::Edit || m_dataSet->state() == DataSetState::Insert)
        m_dataSet->cancel();
    return locked;
}

// --- dataset classes --------------------------------------------------------------------------

TKvLockingDataSet::TKvLockingDataSet(DataSet* dataSet)
{
    auto lock = std::make_unique<TKvRecordLock>(dataSet);
    m_lock = lock.get();
    // The dataset takes ownership of the hook, and m_lock keeps only a raw pointer to it.
    dataSet->setRecordLock(std::move(lock));
    dataSet->setRefreshBeforeEdit(true);
}

TKvCustomMSQuery::TKvCustomMSQuery(QObject* owner) : DataSet(owner), TKvLockingDataSet(this)
{
}

TKvMSQuery::TKvMSQuery(QObject* owner) : TKvCustomMSQuery(owner)
{
}

void TKvMSQuery::Loaded()
{
    // Raises when index definitions are present, auto-load has been switched off, or an index or
    // table name has been set; a query left at its defaults passes.
    if (!FIndexDefs.isEmpty() || !FAutoLoadIndexDefs || !FIndexName.isEmpty() || !FTableName.isEmpty())
        throw EKvException(
            QStringLiteral("TKvMSQuery '%1' must be converted to TKvMSSearchQuery").arg(objectName()));
}

TKvMSTable::TKvMSTable(QObject* owner) : TableDataSet(owner), TKvLockingDataSet(this)
{
}

TKvMSStoredProc::TKvMSStoredProc(QObject* owner) : StoredProcDataSet(owner), TKvLockingDataSet(this)
{
}
