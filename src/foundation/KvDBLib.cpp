/*
 * Dataset helpers that reopen, requery and reorder datasets through the DataSet interface.
 * OpenWithParams and RefreshKeepingPosition hold an HourGlass for their whole run, so the wait
 * cursor is restored when they return or throw. ExecuteScalar runs one statement on a temporary
 * read-only dataset it owns. SetOrderBy reopens only datasets whose order really changes.
 */
#include "foundation/KvDBLib.h"

#include "foundation/KvMSAccess.h"
#include "platform/DsTable.h"
#include "platform/SqlConnection.h"

#include <QCursor>
#include <QGuiApplication>
#include <memory>

bool KvDBLibShowHourGlass = true;

namespace {

// Shows the hour-glass for its lifetime (when there is a GUI application).
class HourGlass
{
public:
    HourGlass()
    {
        // Whether the cursor was set is remembered, so the destructor restores it only then, even
        // if KvDBLibShowHourGlass changes meanwhile; a console application never touches the
        // cursor.
        m_on = KvDBLibShowHourGlass && qobject_cast<QGuiApplication*>(QCoreApplication::instance());
        if (m_on) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~HourGlass()
    {
        if (m_on) QGuiApplication::restoreOverrideCursor();
    }

private:
    bool m_on = false;
};

QString normalisedOrder(const QString& order)
{
    QString s = order;
    // E.g. "Name , ID desc" becomes "NAME,IDDESC", so spacing and case differences do not count as
    // a change.
    s.remove(QLatin1Char(' ')).remove(QLatin1Char('\t')).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    return s.toUpper().trimmed();
}

} // namespace

void OpenWithParams(const QList<DataSet*>& DataSets, const QString& ParamNames, const QVariant& Value)
{
    HourGlass cursor;
    QString names = ParamNames;
    // "A; B" and "A,B" both give the names A and B; empty pieces are dropped.
    names.replace(QLatin1Char(';'), QLatin1Char(','));
    QStringList list;
    for (const QString& n : names.split(QLatin1Char(','), Qt::SkipEmptyParts))
        list << n.trimmed();
    for (DataSet* ds : DataSets) {
        try {
            ds->close();
            // A single name takes Value as it is, even when it is a list; with several names,
            // missing list elements set an invalid QVariant, and with no names the dataset is only
            // reopened.
            if (list.size() == 1) {
                ds->paramByName(list.first()).value = Value;
            } else {
                const QVariantList values = Value.toList();
                for (int i = 0; i < list.size(); ++i)
                    ds->paramByName(list[i]).value = values.value(i);
            }
            ds->open();
        } catch (EKvException& e) {
            e.setMessage(e.message() + QStringLiteral("\r\nDataSet: ") + ds->objectName());
            throw;
        }
    }
}

void OpenWithParams(DataSet* DataSet, const QString& ParamNames, const QVariant& Value)
{
    OpenWithParams(QList<::DataSet*>{DataSet}, ParamNames, Value);
}

QVariant ExecuteScalar(SqlConnection* Connection, const QString& SQL, const QVariantList& Values,
                       int HighIndex)
{
    // When the connection creates no dataset, a TKvMSQuery is used instead; either way the
    // unique_ptr deletes it on return or throw.
    std::unique_ptr<DataSet> ds(Connection->createDataSet(nullptr));
    if (!ds) ds = std::make_unique<TKvMSQuery>();
    ds->setConnection(Connection);
    ds->setReadOnly(true);
    ds->setSql(SQL);
    // E.g. 3 parameters, HighIndex 1 and 5 values set 2 parameters; HighIndex -1 sets none.
    const int n = qMin(int(ds->params().size()), qMin(HighIndex + 1, int(Values.size())));
    for (int i = 0; i < n; ++i)
        ds->params()[i].value = Values[i];
    ds->open();
    QVariant result;
    if (ds->fieldCount() > 0) result = ds->field(0)->value();
    ds->close();
    return result;
}

void SetOrderBy(const QList<DataSet*>& DataSets, const QString& OrderBy)
{
    for (DataSet* ds : DataSets) {
        if (normalisedOrder(ds->orderBy()) == normalisedOrder(OrderBy)) continue;
        // Taken before the change, so only a dataset that was active is reopened and a closed one
        // stays closed.
        const bool wasOpen = ds->active();
        ds->setOrderBy(OrderBy);
        if (wasOpen) ds->open();
    }
}

void SetOrderBy(DataSet* Query, const QString& OrderBy)
{
    SetOrderBy(QList<DataSet*>{Query}, OrderBy);
}

void SetOrderFields(TableDataSet* Table, const QString& FieldList)
{
    Table->setOrderFields(FieldList);
}

void RefreshKeepingPosition(DataSet* DataSet, const QString& NewSQL)
{
    HourGlass cursor;
    QString key;
    bool haveKey = false;
    if (DataSet->active()) {
        if (Field* f = DataSet->findField(QStringLiteral("UniqueKey"))) {
            key = f->asString();
            // The position is restored only when there was a current record (currentRow() >= 0),
            // not on an empty result.
            haveKey = DataSet->currentRow() >= 0;
        }
    }
    const bool wasOpen = DataSet->active();
    DataSet->close();
    // An empty NewSQL keeps the current statement; a closed dataset gets the new statement but is
    // not opened.
    if (!NewSQL.isEmpty()) DataSet->setSql(NewSQL);
    if (wasOpen) {
        DataSet->open();
        if (haveKey) DataSet->locate(QStringLiteral("UniqueKey"), key);
    }
}
