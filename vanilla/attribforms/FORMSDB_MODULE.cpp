/*
 * Opens and closes the two per-document databases and looks up a layer's form in the first. Both
 * share one open and one close helper; a missing file leaves the pointer unset, which the look-up
 * answers with an empty name.
 */
#include "vanilla/attribforms/FORMSDB_MODULE.h"

#include <algorithm>
#include <string>

#include "platform/vb/convert.h"

#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/services/FILEPATH_MODULE.h"

namespace FORMSDB_MODULE {

std::shared_ptr<platform::dao::Database> FormsDB;
std::shared_ptr<platform::dao::Database> AttribsDB;

namespace {

void OpenIfThere(std::shared_ptr<platform::dao::Database>& db, const char* file) {
    // An open database is kept, so repeated initialisation does not open it twice.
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

std::string GetFormNameForLayer(const std::string& layerName) {
    if (!FormsDB) return {};
    std::string name = layerName;
    // "Main_Road" is sought as "Main Road", so a row stored with the underscore is not found.
    std::replace(name.begin(), name.end(), '_', ' ');
    const std::unique_ptr<platform::dao::Recordset> perLayer = FormsDB->open_recordset("PerLayer");
    perLayer->set_index("LayerNameIDX");
    // The seek compares against the index selected just before it, so that order matters.
    if (!perLayer->seek("=", platform::com::Variant::from_utf8(name))) return {};
    const platform::com::Variant form = (*perLayer)["FormName"].value();
    return form.vt == platform::com::VT_NULL ? std::string() : platform::vb::CStr(form);
}

}  // namespace FORMSDB_MODULE
