#include "platform/UnitOfWork.h"

#include "platform/DataSet.h"
#include "platform/KvExceptions.h"
#include "platform/SqlConnection.h"

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <exception>

namespace {

// A dataset of a unit and the record that was current when it joined.
struct Member
{
    QPointer<DataSet> dataSet;
    QString keyFields; // ";"-separated; empty when no record was current
    QVariant key;      // one value, or a QVariantList for several key fields
};

struct Unit
{
    SqlConnection* connection = nullptr;
    QList<Member> members;
    // The first failure of an inner unit: the whole unit fails with it, even when the
    // inner caller caught it.
    std::exception_ptr innerFailure;
};

// The unit running on each connection (main thread only).
QHash<const SqlConnection*, Unit*> g_units;

void addMember(Unit& unit, DataSet* dataSet)
{
    if (!dataSet) return;
    for (const Member& m : std::as_const(unit.members))
        if (m.dataSet == dataSet) return;
    if (dataSet->connection() != unit.connection)
        throw EDatabaseError(
            QStringLiteral("%1 is not on the connection of the unit of work")
                .arg(dataSet->objectName().isEmpty() ? QStringLiteral("A dataset") : dataSet->objectName()));
    Member m;
    m.dataSet = dataSet;
    // The record to come back to: the current one, unless it is a new record (gone after
    // a rollback).
    if (dataSet->active() && dataSet->currentRow() >= 0 && dataSet->state() != DataSetState::Insert) {
        const QStringList keys = dataSet->keyFields();
        QVariantList values;
        for (const QString& k : keys)
            values << dataSet->fieldByName(k)->value();
        if (!keys.isEmpty()) {
            m.keyFields = keys.join(QLatin1Char(';'));
            m.key = values.size() == 1 ? values.first() : QVariant(values);
        }
    }
    unit.members << m;
}

// Brings the datasets back to what the database holds. A dataset that cannot be read
// again is left as its failed re-read leaves it (closed, its views told): the unit's own
// failure is the one reported.
void restore(Unit& unit) noexcept
{
    for (const Member& m : std::as_const(unit.members)) {
        DataSet* ds = m.dataSet;
        if (!ds || !ds->active()) continue;
        try {
            if (ds->state() == DataSetState::Edit || ds->state() == DataSetState::Insert) {
                try {
                    ds->cancel();
                } catch (...) {
                }
                // A record that would not leave edit is dropped with the rows: it must
                // never be posted now, outside the unit.
                if (ds->state() != DataSetState::Browse) {
                    ds->close();
                    continue;
                }
            }
            ds->refresh();
            if (!m.keyFields.isEmpty()) ds->locate(m.keyFields, m.key);
        } catch (...) {
        }
    }
}

} // namespace

bool UnitOfWork::running(const SqlConnection& connection)
{
    return g_units.contains(&connection);
}

void UnitOfWork::join(DataSet& dataSet)
{
    if (g_units.isEmpty() || !dataSet.connection()) return;
    if (Unit* unit = g_units.value(dataSet.connection())) addMember(*unit, &dataSet);
}

void UnitOfWork::run(SqlConnection& connection, const QList<DataSet*>& dataSets, const Work& work)
{
    if (Unit* outer = g_units.value(&connection)) {
        // Joins the unit already running: its outermost run commits or rolls back.
        for (DataSet* ds : dataSets)
            addMember(*outer, ds);
        try {
            work();
        } catch (...) {
            if (!outer->innerFailure) outer->innerFailure = std::current_exception();
            throw;
        }
        return;
    }
    if (connection.inTransaction())
        throw EDatabaseError(QStringLiteral(
            "A unit of work cannot start: a transaction is already active on this connection"));

    Unit unit;
    unit.connection = &connection;
    for (DataSet* ds : dataSets)
        addMember(unit, ds);
    connection.startTransaction(); // a busy database is waited for here; nothing to undo yet
    g_units.insert(&connection, &unit);
    struct Registration
    {
        const SqlConnection* connection;
        ~Registration() { g_units.remove(connection); }
    } registration{&connection};
    try {
        work();
        if (unit.innerFailure) std::rethrow_exception(unit.innerFailure);
        connection.commit(); // a failed commit leaves the transaction open: rolled back below
    } catch (...) {
        g_units.remove(&connection);
        if (connection.inTransaction()) {
            try {
                connection.rollback();
            } catch (...) {
                // The server ended the transaction itself (a trigger's RAISE(ROLLBACK), a
                // full disk): nothing of it is kept either way.
            }
        }
        restore(unit);
        throw;
    }
}
