#pragma once
// Number sequences of the embedded server: kvsp_GetNextNumber;1 (NumberType in 3,
// Agency in 4, ServerKey in 22, NextNumber io 15) and kvsp_GetPropertyItemUCRConfiguration.
//
// Each (number type, agency, server key) has its own sequence in CfgNextNumber, created
// on first use. A number is the sequence's counter in decimal digits: the first is the
// row's STARTNUMBER (1 unless the site sets another), then one more each call. The
// counter is moved on and read back by one statement, a write transaction of its own
// (or part of the caller's transaction), so callers in any number of processes never get
// the same number and never skip one; a number is handed out only once its commit has
// been flushed to disk.
// Results: 0 = success and NextNumber holds the number; otherwise NextNumber holds a
// short description: 1 "NO NUMBER TYPE", 2 "OVERFLOW" (the counter has 15 digits).
#include <QSqlDatabase>
#include <QString>

namespace Routines {

// The same as the procedure, for C++ callers: the next number, or an empty text with
// the failure code in *code.
QString nextNumber(QSqlDatabase& db, const QString& numberType, const QString& agency,
                   const QString& serverKey, int* code = nullptr);

void registerNumberProcedures();

} // namespace Routines
