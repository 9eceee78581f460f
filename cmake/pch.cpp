// Compiles the shared precompiled header that every library, test and tool reuses.
