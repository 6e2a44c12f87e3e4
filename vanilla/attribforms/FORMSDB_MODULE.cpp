#include "vanilla/attribforms/FORMSDB_MODULE.h"

#include <string>

#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/services/FILEPATH_MODULE.h"

namespace FORMSDB_MODULE {

std::shared_ptr<platform::dao::Database> FormsDB;
std::shared_ptr<platform::dao::Database> AttribsDB;

namespace {

void OpenIfThere(std::shared_ptr<platform::dao::Database>& db, const char* file) {
    if (db) return;
    const std::string path = DBMGR_MODULE::DocDBPath + file;
    if (FILEPATH_MODULE::FileExists(path)) db = platform::dao::Engine::instance().open(path);
}

void Close(std::shared_ptr<platform::dao::Database>& db) {
    if (db) db->close();
    db.reset();
}

}  // namespace

void InitFormsDatabase() { OpenIfThere(FormsDB, "FORMS.MDB"); }
void InitAttribDatabase() { OpenIfThere(AttribsDB, "ATTRIBS.MDB"); }

void CloseCustomDatabases() {
    Close(FormsDB);
    Close(AttribsDB);
}

}  // namespace FORMSDB_MODULE
