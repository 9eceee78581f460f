/*
 * Registers the login and number procedures once per process, and has each SQLite connection
 * initialised by the embedded server get the routine functions on its handle.
 */
#include "EmbeddedServerInstall.h"

#include "RoutinesFunctions.h"
#include "RoutinesLogin.h"
#include "RoutinesNumbers.h"
#include "platform/EmbeddedServer.h"

void InstallEmbeddedServer()
{
    static bool installed = false;
    if (installed) return;
    installed = true;
    Routines::registerLoginProcedures();
    Routines::registerNumberProcedures();
    EmbeddedServer::registerConnectionInit(
        [](sqlite3* handle, QSqlDatabase&) { Routines::registerFunctions(handle); });
}
