#pragma once
// Registers the embedded server's procedures and functions with EmbeddedServer, so that
// every SQLite connection opened afterwards answers like a site's SQL Server. Call it once
// at the start of every program and test (further calls do nothing).
void InstallEmbeddedServer();
