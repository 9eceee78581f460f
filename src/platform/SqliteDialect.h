#pragma once
// The embedded server's dialect. Statements keep the SQL Server form; translate() turns
// them into SQLite:
//   - table hints "(readuncommitted)", "(NOLOCK)", "WITH (NOLOCK)" (any list of locking
//     hints) are dropped: SQLite readers never wait behind writers in WAL mode anyway;
//   - database qualifiers "JAIL.dbo.X", "CFG..X", "[JAIL].[dbo].[X]" and "dbo.X" become
//     the bare name, since one site file holds every logical database;
//   - "SELECT [DISTINCT] TOP n ..." becomes "SELECT [DISTINCT] ... LIMIT n" (n a number or
//     a named parameter; a positional "?" is left alone because moving it would change the
//     order of the parameters), also inside a parenthesised sub-select;
//   - ISNULL( becomes IFNULL(, @@IDENTITY and SCOPE_IDENTITY() become last_insert_rowid(),
//     the N prefix of N'text' literals goes; GETDATE(), NEWID(), LEN(), JustTheDate() and
//     the fnkv_ functions are functions the server layer registers on every connection.
// String concatenation with "+" is NOT rewritten (SQLite's "+" is numeric): statements
// that run on both servers are written without it. Text inside string literals, quoted
// identifiers and comments is never touched.
#include "SqlDialect.h"

#include <memory>

std::unique_ptr<SqlDialect> makeSqliteDialect();
