#pragma once
// One unit of work: a cascade of deletes and writes that reaches the database whole or not
// at all, and datasets that show what the database holds afterwards.
//
// UnitOfWork::run() opens the connection's write transaction (SqlConnection::
// startTransaction: BEGIN IMMEDIATE on the embedded server, which waits for another
// station's write transaction as long as the connection's busy time-out allows), runs the
// work and commits when it returns. When the work raises (a statement refused, a record
// held by another station: EKvDBLockError, an abort) or the commit fails, everything the
// work wrote is rolled back and the exception is passed on unchanged. Nothing is left
// half done.
//
// Inside the work, posts and deletes of datasets on that connection go to the database in
// the transaction, with their record locks: a record another station holds stops the
// cascade with the usual lock message, before anything of it is kept. Rows removed by a
// plain statement (connection.execute("DELETE ...")) are part of the transaction too,
// but take no record locks: delete through a dataset where other stations may hold the
// records.
//
// After a rollback the datasets of the unit show what the database holds again: a
// pending edit or insert is cancelled and the rows are read again, the current row put
// back on the record (by its key fields) that was current when the dataset joined the
// unit, else on the row the re-read keeps. The datasets of the unit are those given to
// run() and every dataset that edits, inserts, posts or deletes a record on the unit's
// connection while it runs: it joins by itself before its first change, and so comes
// back to the record current then (name it to run() to come back to the record current
// at the start). After a commit the datasets show what they wrote themselves; rows that
// statements changed are read again by the caller, as after any statement
// (RefreshKeepingPosition).
//
// Nesting: run() on a connection that already runs a unit joins it: the inner work runs
// in the same transaction and the outermost unit alone commits. A failure inside an inner
// unit fails the whole unit, also when the inner caller catches it: the outermost unit
// then rolls back and raises that failure. run() on a connection with a transaction that
// no unit opened (startTransaction() called by hand) is refused with EDatabaseError.
//
// Cost: BEGIN and COMMIT (or ROLLBACK); nothing else goes to the database unless the
// unit rolls back. Main thread only, as every data access.
//
// A facility cascade (beds of every cell, the cells, the dorms, then the facility):
//
//     UnitOfWork::run(*dbJail, {tblCFGFACI, tblCFGDOORMS, tblCFGCELL, tblCFGBED}, [&] {
//         const QVariant facility = tblCFGFACI->fieldByName("FACILITYID")->value();
//         for (tblCFGCELL->first(); !tblCFGCELL->eof(); tblCFGCELL->next())
//             while (!tblCFGBED->isEmpty())        // the beds follow the current cell
//                 tblCFGBED->deleteRecord();       // locks each bed, in the transaction
//         dbJail->execute("DELETE FROM CfgCell WHERE FACILITYID = ?", {facility});
//         while (!tblCFGDOORMS->isEmpty())
//             tblCFGDOORMS->deleteRecord();
//         tblCFGFACI->deleteRecord();
//     });   // committed here; on any exception rolled back, datasets re-read, re-raised
//
// The caller shows the exception as any other (runGuarded, the window's error box).
#include <QList>
#include <functional>

class DataSet;
class SqlConnection;

class UnitOfWork
{
public:
    using Work = std::function<void()>;

    // Runs work as one unit on connection (see above). dataSets: datasets whose rows the
    // work changes other than through their own posts and deletes (by statements, or
    // through another dataset over the same table); each must be on connection.
    static void run(SqlConnection& connection, const QList<DataSet*>& dataSets, const Work& work);
    static void run(SqlConnection& connection, const Work& work) { run(connection, {}, work); }

    // Whether a unit runs on connection right now.
    static bool running(const SqlConnection& connection);

    // Called by a dataset before it writes a record: joins it to the unit that runs on its
    // connection, if any. Costs a look-up in an empty table when no unit runs.
    static void join(DataSet& dataSet);

    UnitOfWork() = delete;
};
