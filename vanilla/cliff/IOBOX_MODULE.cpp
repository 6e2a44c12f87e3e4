#include "vanilla/cliff/IOBOX_MODULE.h"

#include <string>

#include "platform/vb/error.h"
#include "vanilla/docdb/DBMGR_MODULE.h"

namespace IOBOX_MODULE {

std::shared_ptr<platform::dao::Recordset> ExportListTable;
std::shared_ptr<platform::dao::Recordset> RequestListTable;
std::shared_ptr<platform::dao::Recordset> ConfigParametersTable;

namespace {

// Handles of our own on a database the document tables have not opened.
std::shared_ptr<platform::dao::Database> ownTrevast, ownConfig;

platform::dao::Database& Opened(const std::shared_ptr<platform::dao::Database>& shared,
                                std::shared_ptr<platform::dao::Database>& own, const std::string& path) {
    if (shared && shared->is_open()) return *shared;
    if (!own) {
        try {
            own = platform::dao::Engine::instance().open(path);
        } catch (const platform::vb::VbError&) {
            platform::vb::Err().Raise(3024, "IOBOX", "Fatal: Unable to open database " + path);
        }
    }
    return *own;
}

void Open(std::shared_ptr<platform::dao::Recordset>& table, platform::dao::Database& db, const char* name) {
    if (!table) table = db.open_recordset(name);
}

void Close(std::shared_ptr<platform::dao::Recordset>& table) {
    if (table && table->is_open()) table->close();
    table.reset();
}

}  // namespace

void OpenIOBoxTables() {
    using namespace DBMGR_MODULE;
    platform::dao::Database& trevast = Opened(TrevastDB, ownTrevast, TrevastPath);
    Open(ExportListTable, trevast, "ExportList");
    Open(RequestListTable, trevast, "RequestList");
    Open(ConfigParametersTable, Opened(ConfigDB, ownConfig, ConfigPath), "ConfigParameters");
}

void CloseIOBoxTables() {
    Close(ExportListTable);
    Close(RequestListTable);
    Close(ConfigParametersTable);
    for (auto* own : {&ownTrevast, &ownConfig}) {
        if (*own) (*own)->close();
        own->reset();
    }
}

}  // namespace IOBOX_MODULE
