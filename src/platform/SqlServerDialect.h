#pragma once
// The SQL Server dialect. Statements are written in SQL Server's own form, so translate()
// leaves them as they are (hints, database qualifiers, TOP and the server's functions are
// all understood by the server itself); names are quoted with brackets.
#include "SqlDialect.h"

#include <memory>

std::unique_ptr<SqlDialect> makeSqlServerDialect();
