#pragma once
// Tables of sign-in, passwords, login sessions, access levels and number sequences,
// and the rows the system itself needs in them. Part of the site schema's first version.
#include <QSqlDatabase>

namespace SecuritySchema {
// Creates the tables (and their indexes) on a database that has none of them yet.
void createTables(QSqlDatabase& db);
// Inserts the rows the system itself needs (the access catalogue of this module).
void seed(QSqlDatabase& db);
// Second version: KVLOGINSESSION.LastUsed, when a session was last used to start a
// program (null: not since its sign-in). A session idle for longer than the site allows
// is no longer accepted.
void addSessionLastUsed(QSqlDatabase& db);
} // namespace SecuritySchema
