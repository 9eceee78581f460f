#pragma once
// The record-lock hook of a dataset: while a user edits or deletes an existing record,
// the hook given to the dataset (DataSet::setRecordLock) holds a lock on it that other
// stations respect. The locking datasets (foundation/KvMSAccess.h) give theirs.
class DataSet;

class DataSetRecordLock
{
public:
    virtual ~DataSetRecordLock() = default;
    // Before an edit or delete of an existing record; raising stops that edit or delete.
    virtual void acquire(DataSet& dataSet) = 0;
    // After post or cancel of an edit, after a delete (whether or not it succeeded) and
    // when the dataset closes or goes away. Never raises.
    virtual void release(DataSet& dataSet) noexcept = 0;
};
