// A new document's databases for a bench: the templates made in `home` (ending with a
// separator), copied into its state folder, the main module's folders and the database
// manager's paths set, and the document tables opened as the program opens them.
#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/MDBGEN.h"
#include "vanilla/startup/TREVAST_MODULE.h"

inline void OpenBenchDocumentTables(const std::string& home) {
    namespace m = TREVAST_MODULE;
    m::HomeDir = m::TrevastDir = home;
    m::MainIniPath = home + "ORBELGIS.INI";
    m::StatePath = home + "TVXSTATE/";
    std::filesystem::create_directories(m::StatePath);
    MDBGEN::MakeTemplateDatabases(home);
    for (const char* file : {"TREVAST.MDB", "CONFIG.MDB"})
        std::filesystem::copy_file(home + file, m::StatePath + file);
    DBMGR_MODULE::DocDBPath = m::StatePath;
    DBMGR_MODULE::TrevastPath = m::StatePath + "TREVAST.MDB";
    DBMGR_MODULE::ConfigPath = m::StatePath + "CONFIG.MDB";
    DBMGR_MODULE::StartupConfigPath = home + "CONFIG.MDB";
    DBMGR_MODULE::OpenDocumentTables();
}

// The count a SELECT COUNT(*) answers on the document's TREVAST.MDB, read straight through
// SQLite (read-only); -1 when it answers no row.
inline long CountOf(const char* sql) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(DBMGR_MODULE::TrevastPath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    const long n = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return n;
}
