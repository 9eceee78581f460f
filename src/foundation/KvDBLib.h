#pragma once
// Dataset helper routines other units call.
#include "platform/DataSet.h"

#include <QList>
#include <QVariant>

class SqlConnection;
class TableDataSet;

// Show the hour-glass while OpenWithParams and RefreshKeepingPosition work (on by default).
extern bool KvDBLibShowHourGlass;

// Closes each dataset, sets the named parameters (names separated by "," or ";"; one
// name takes Value itself, several take the elements of a QVariantList in order) and
// opens it again. A failure names the dataset: "\r\nDataSet: <name>" is appended.
void OpenWithParams(DataSet* DataSet, const QString& ParamNames, const QVariant& Value);
void OpenWithParams(const QList<DataSet*>& DataSets, const QString& ParamNames, const QVariant& Value);

// The first column of the first row of a statement run on the connection through a
// dataset the connection creates; the values go to the parameters by position (as
// many as both have; HighIndex is the highest index of Values to use). Null when
// the statement returns no column or no row.
QVariant ExecuteScalar(SqlConnection* Connection, const QString& SQL, const QVariantList& Values,
                       int HighIndex);

// Changes the ORDER BY of each dataset (reopening those that were open) only where it
// differs when blanks are removed and letter case ignored.
void SetOrderBy(DataSet* Query, const QString& OrderBy);
void SetOrderBy(const QList<DataSet*>& DataSets, const QString& OrderBy);

// Sets the table's order field list.
void SetOrderFields(TableDataSet* Table, const QString& FieldList);

// Reopens the dataset (with the new statement when one is given) and moves back to the
// record whose UniqueKey equals the one that was current.
void RefreshKeepingPosition(DataSet* DataSet, const QString& NewSQL = QString());
