#pragma once
// Tables of sign-in, passwords, login sessions, access levels and number sequences,
// and the rows the system itself needs in them. Part of the site schema's first version.
#include <QSqlDatabase>

namespace SecuritySchema {
// Creates the tables (and their indexes) on a database that has none of them yet.
void createTables(QSqlDatabase& db);
// Inserts the rows the system itself needs (the access catalogue of this module).
void seed(QSqlDatabase& db);
}  // namespace SecuritySchema
