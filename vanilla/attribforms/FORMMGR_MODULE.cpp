#include "vanilla/attribforms/FORMMGR_MODULE.h"

#include <algorithm>
#include <string>

#include "platform/vb/convert.h"
#include "platform/vb/error.h"

#include "vanilla/attribforms/ATTRMGR_MODULE.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/services/FILEPATH_MODULE.h"

namespace FORMMGR_MODULE {

std::shared_ptr<platform::dao::Database> FormsDB;
std::shared_ptr<platform::dao::Database> TmpFormsDB;
std::string FormsDBPath;
std::string TmpFormsDBPath;

void OpenCustomDatabase(std::shared_ptr<platform::dao::Database>& db, std::string& path, const char* file) {
    path = DBMGR_MODULE::DocDBPath + file;
    if (db) return;
    // A read-only document's folder may take no write: its forms are read as they are.
    if (FILEPATH_MODULE::FileExists(path))
        db = platform::dao::Engine::instance().open(path, {.read_only = DBMGR_MODULE::DocDBReadOnly});
}

void CloseCustomDatabase(std::shared_ptr<platform::dao::Database>& db) {
    if (db) db->close();
    db.reset();
}

void InitFormsDatabase() {
    OpenCustomDatabase(FormsDB, FormsDBPath, "FORMS.MDB");
    OpenCustomDatabase(TmpFormsDB, TmpFormsDBPath, "TMP_FORM.MDB");
}

void CloseCustomDatabases() {
    CloseCustomDatabase(FormsDB);
    CloseCustomDatabase(TmpFormsDB);
    CloseCustomDatabase(ATTRMGR_MODULE::AttribsDB);
}

std::string GetFormNameForLayer(const std::string& layerName) {
    if (!FormsDB) return {};
    std::string name = layerName;
    std::replace(name.begin(), name.end(), '_', ' ');
    const std::unique_ptr<platform::dao::Recordset> perLayer = FormsDB->open_recordset("PerLayer");
    perLayer->set_index("LayerNameIDX");
    if (!perLayer->seek("=", platform::com::Variant::from_utf8(name))) return {};
    const platform::com::Variant form = (*perLayer)["FormName"].value();
    return form.vt == platform::com::VT_NULL ? std::string() : platform::vb::CStr(form);
}

std::unique_ptr<clsFGSchema> FormSchema;
bool SchemaOpen = false;

void OpenFormSchema() {
    FormSchema = std::make_unique<clsFGSchema>();
    SchemaOpen = false;
    try {
        FormSchema->DB = platform::dao::Engine::instance().open(DBMGR_MODULE::DocDBPath + "RTFORMS.LFS",
                                                                {.read_only = true});
        SchemaOpen = true;
    } catch (const platform::vb::VbError&) {
        // No run-time forms for this document.
    }
}

void CloseFormSchema() {
    if (SchemaOpen && FormSchema && FormSchema->DB) {
        FormSchema->DB->close();
        FormSchema->DB.reset();
    }
    SchemaOpen = false;
}

}  // namespace FORMMGR_MODULE
