#pragma once
// The program's datasets: a query, a table and a stored-procedure call that take a
// pessimistic record lock while a record is edited or deleted. Another station (of
// this or any program of the family) that tries to edit the same record gets
// EKvDBLockError naming who holds it. See platform/RecordLock.h for how the lock is
// kept on each server.
//
// Lock steps: edit takes the lock before the record is re-read and entered into edit
// (a failed edit releases it); delete takes it for the duration of the delete; post
// and cancel of an edit release it (a failed post keeps it); close releases it.
// Inserting takes no lock; datasets without a UniqueKey field never lock.
#include "platform/DataSet.h"
#include "platform/DsStoredProc.h"
#include "platform/DsTable.h"
#include "platform/KvExceptions.h"

#include <QDateTime>
#include <QList>

class EKvDBLockError : public EDatabaseError
{
public:
    EKvDBLockError(const QString& AMessage, const QString& ADatabaseName, const QString& ATableName,
                   const QString& AUniqueKey, const QString& AComputerName, const QString& AUserName,
                   const QString& AProgramName, const QDateTime& ATimeLocked);
    QString className() const override { return QStringLiteral("EKvDBLockError"); }

    QString DatabaseName() const { return FDatabaseName; }
    QString TableName() const { return FTableName; }
    QString UniqueKey() const { return FUniqueKey; }
    QString ComputerName() const { return FComputerName; }
    QString UserName() const { return FUserName; }
    QString ProgramName() const { return FProgramName; }
    QDateTime TimeLocked() const { return FTimeLocked; }

private:
    QString FDatabaseName;
    QString FTableName;
    QString FUniqueKey;
    QString FComputerName;
    QString FUserName;
    QString FProgramName;
    QDateTime FTimeLocked;
};

// Who this process is, as written into the locks it takes: by default the host name,
// the login name of the process owner and the program's file name. Tests replace it.
struct KvLockIdentity
{
    QString ComputerName;
    QString UserName;
    QString ProgramName;
};
KvLockIdentity KvCurrentLockIdentity();
void KvSetLockIdentity(const KvLockIdentity& identity);
void KvResetLockIdentity();

// The date-time text of lock messages: the client's short date and long time format.
QString KvLockTimeText(const QDateTime& time);

// The record-lock hook of the three dataset classes: the lock state and steps.
class TKvRecordLock : public DataSetRecordLock
{
public:
    explicit TKvRecordLock(DataSet* dataSet) : m_dataSet(dataSet) {}
    bool FRecordLocksMake = true;
    QString FLockTableName;
    void MakeRecordLock();
    void ReleaseRecordLock() noexcept;
    bool IsLocked();

    void acquire(DataSet&) override { MakeRecordLock(); }
    void release(DataSet&) noexcept override { ReleaseRecordLock(); }

private:
    DataSet* m_dataSet;
};

// The published lock options of the three dataset classes. It gives the dataset its
// record-lock hook (which the dataset owns) and answers for it.
class TKvLockingDataSet
{
public:
    QString KvVersion() const { return QStringLiteral("2.1"); }
    bool RecordLocksMake() const { return m_lock->FRecordLocksMake; }
    void setRecordLocksMake(bool on) { m_lock->FRecordLocksMake = on; }
    bool RecordLocksCheck() const { return m_lock->FRecordLocksMake; }
    void setRecordLocksCheck(bool on) { m_lock->FRecordLocksMake = on; }
    QString LockTableName() const { return m_lock->FLockTableName; }
    bool IsLocked() { return m_lock->IsLocked(); }

protected:
    // Gives dataSet its lock hook; refreshes the record before it enters edit.
    explicit TKvLockingDataSet(DataSet* dataSet);
    ~TKvLockingDataSet() = default;

private:
    TKvRecordLock* m_lock; // owned by the dataset
};

class TKvCustomMSQuery : public DataSet, public TKvLockingDataSet
{
    Q_OBJECT
public:
    explicit TKvCustomMSQuery(QObject* owner = nullptr);
};

// An index definition of the table-style sorting interface (TKvMSSearchQuery).
struct TIndexDef
{
    enum Option
    {
        Descending = 1,
        CaseInsensitive = 2
    };
    QString Name;
    QString Fields; // ";"-separated
    int Options = 0;
};
using TIndexDefs = QList<TIndexDef>;

class TKvMSQuery : public TKvCustomMSQuery
{
    Q_OBJECT
public:
    explicit TKvMSQuery(QObject* owner = nullptr);

    // Kept only so that old descriptions load; Loaded() refuses any use of them.
    QString IndexName() const { return FIndexName; }
    void setIndexName(const QString& v) { FIndexName = v; }
    TIndexDefs& IndexDefs() { return FIndexDefs; }
    QString TableName() const { return FTableName; }
    void setTableName(const QString& v) { FTableName = v; }
    bool AutoLoadIndexDefs() const { return FAutoLoadIndexDefs; }
    void setAutoLoadIndexDefs(bool v) { FAutoLoadIndexDefs = v; }

    // The check after a data module has set the properties: raises EKvException
    // "TKvMSQuery '<name>' must be converted to TKvMSSearchQuery" when any index
    // property is used.
    void Loaded();

private:
    QString FIndexName;
    TIndexDefs FIndexDefs;
    QString FTableName;
    bool FAutoLoadIndexDefs = true;
};

class TKvMSTable : public TableDataSet, public TKvLockingDataSet
{
    Q_OBJECT
public:
    explicit TKvMSTable(QObject* owner = nullptr);
};

class TKvMSStoredProc : public StoredProcDataSet, public TKvLockingDataSet
{
    Q_OBJECT
public:
    explicit TKvMSStoredProc(QObject* owner = nullptr);
};
