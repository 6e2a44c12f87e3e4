#include "vanilla/attribforms/FORMMGR_MODULE.h"

#include <algorithm>
#include <string>

#include "platform/forms/object.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"

#include "platform/forms/app.h"
#include "vanilla/attribforms/ATTRMGR_MODULE.h"
#include "vanilla/docdb/AREAS_MODULE.h"
#include "vanilla/docdb/COMPOUND_MODULE.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/FEATURES_MODULE.h"
#include "vanilla/docdb/LAYERS_MODULE.h"
#include "vanilla/docdb/UNDO_MODULE.h"
#include "vanilla/editing/frmDimension.h"
#include "vanilla/editing/frmEnquiry.h"
#include "vanilla/host/clsShellExtensionManager.h"
#include "vanilla/services/FILEPATH_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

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
    ATTRMGR_MODULE::ForgetAttribTables();
    CloseCustomDatabase(ATTRMGR_MODULE::AttribsDB);
}

namespace {

// The text field of the row the index finds for the key; "" without a match or with Null.
std::string SeekText(const char* table, const char* index, const std::string& key, const char* field) {
    if (!FormsDB) return {};
    const std::unique_ptr<platform::dao::Recordset> rows = FormsDB->open_recordset(table);
    rows->set_index(index);
    if (!rows->seek("=", platform::com::Variant::from_utf8(key))) return {};
    const platform::com::Variant value = (*rows)[field].value();
    return value.vt == platform::com::VT_NULL ? std::string() : platform::vb::CStr(value);
}

}  // namespace

std::string GetFormNameForLayer(const std::string& layerName) {
    std::string name = layerName;
    std::replace(name.begin(), name.end(), '_', ' ');
    return LayerFormName(name);
}

std::string LayerFormName(const std::string& layerName) { return SeekText("PerLayer", "LayerNameIDX", layerName, "FormName"); }

// The form recorded for the feature in PerFeature; "" without one.
std::string RecordedFormName(std::int32_t areaID, std::int32_t featureID) {
    const std::unique_ptr<platform::dao::Recordset> rows = FormsDB->open_recordset("PerFeature");
    rows->set_index("FeatureUIDIDX");
    if (rows->seek("=", platform::com::Variant(areaID), platform::com::Variant(featureID))) {
        const platform::com::Variant value = (*rows)["FormName"].value();
        if (value.vt != platform::com::VT_NULL) return platform::vb::CStr(value);
    }
    return {};
}

std::string GetFormNameForFeature(std::int32_t areaID, std::int32_t featureID) {
    if (!FormsDB) return {};
    const std::string name = RecordedFormName(areaID, featureID);
    if (!name.empty()) return name;
    return GetFormNameForLayer(FEATURES_MODULE::GetFeatureLayerName(platform::com::Late(), featureID, areaID));
}

std::string GetAttribTableForFeature(std::int32_t areaID, std::int32_t featureID) {
    if (!FormsDB) return {};
    std::string form = RecordedFormName(areaID, featureID);
    if (form.empty()) {
        const platform::com::Late none;
        // A deleted feature keeps its record under the form of the layer it was on.
        const std::int32_t layer = FEATURES_MODULE::FeatureIsDeleted(none, areaID, featureID)
                                       ? FEATURES_MODULE::GetFeatureOldLayer(none, featureID, areaID)
                                       : FEATURES_MODULE::GetFeatureLayer(none, featureID, areaID);
        form = GetFormNameForLayer(LAYERS_MODULE::GetLayerName(layer));
    }
    if (form.empty()) return {};
    if (form == "ArcView") return AREAS_MODULE::GetAreaName(areaID);
    return FormTableName(form);
}

std::string FormTableName(const std::string& formName) { return SeekText("FormNames", "FormNameIDX", formName, "TableName"); }

void LoadFormNameList(platform::forms::Object& list) {
    if (!FormsDB) return;
    const std::unique_ptr<platform::dao::Recordset> rows =
        FormsDB->open_recordset("SELECT FormName FROM FormNames ORDER BY FormName", platform::dao::Database::Kind::Dynaset,
                                platform::dao::Database::ReadOnlyOption);
    for (; !rows->eof(); rows->move_next()) {
        const platform::com::Variant name = (*rows)["FormName"].value();
        if (name.vt == platform::com::VT_NULL) continue;
        list.call("AddItem", {platform::com::Variant::from_utf8(platform::vb::CStr(name))});
    }
}

void SetFormNameForFeature(const platform::com::Late& feature, std::int32_t areaID, std::int32_t featureID,
                           const std::string& formName) {
    using platform::com::Variant;
    ENGINECALL::IdsOf(feature, areaID, featureID);
    if (!FormsDB) return;
    const std::unique_ptr<platform::dao::Recordset> rows = FormsDB->open_recordset("PerFeature");
    rows->set_index("FeatureUIDIDX");
    const bool found = rows->seek("=", Variant(areaID), Variant(featureID));
    if (found) {
        UNDO_MODULE::EditRecord(*FormsDB, *rows);
    } else {
        const std::string sep(1, '\x01');
        const std::string text = "AreaID=" + std::to_string(areaID) + sep + "FeatureID=" + std::to_string(featureID) +
                                 sep + "TableName=" + formName;
        ENGINECALL::Engine([&] {
            const platform::com::Late undo(platform::com::Late(TREVAST_MODULE::MapDocument).get("Undo"));
            undo.call("Begin", {Variant(UNDO_MODULE::TagCreateObject)});
            try {
                undo.call("Add", {Variant::from_utf8(text)});
            } catch (...) {
                platform::vb::resumeNext([&] { undo.call("End"); });
                throw;
            }
            undo.call("End");
        });
        rows->add_new();
        (*rows)["AreaID"].set_value(Variant(areaID));
        (*rows)["FeatureID"].set_value(Variant(featureID));
    }
    (*rows)["FormName"].set_value(Variant::from_utf8(formName));
    if (found)
        rows->update();
    else
        UNDO_MODULE::AddNewRecordUpdate(*FormsDB, *rows);
}

platform::com::Late CurrentFeature;

bool IsDimensionClass(std::int32_t classID) {
    return classID == FEATURES_MODULE::ClassDimension || classID == FEATURES_MODULE::ClassNetworkDimensionBase ||
           classID == FEATURES_MODULE::ClassNetworkDimension;
}

namespace {

// The form name of the class's first PerClass row; false without one (or a forms database).
bool ClassFormName(std::int32_t classID, std::string& name) {
    if (!FormsDB) return false;
    auto query = FormsDB->query("PARAMETERS [pClassID] Long; SELECT DISTINCT FormName FROM PerClass WHERE ClassID=[pClassID]");
    query->set_param("pClassID", platform::com::Variant(classID));
    const std::unique_ptr<platform::dao::Recordset> rows = query->open(platform::dao::Database::Kind::Snapshot);
    if (rows->eof()) return false;
    const platform::com::Variant value = (*rows)["FormName"].value();
    name = value.vt == platform::com::VT_NULL ? std::string() : platform::vb::CStr(value);
    return true;
}

}  // namespace

void GetFormForFeature(std::int32_t areaID, std::int32_t featureID) {
    namespace m = TREVAST_MODULE;
    using platform::com::Variant;
    platform::forms::Form* chosen = nullptr;
    m::aForm = nullptr;
    const std::int32_t classID = COMPOUND_MODULE::FeatureClassID(areaID, featureID);
    m::anAreaID = areaID;
    m::anID = featureID;
    std::string name;
    bool found = false;
    // A dimension's form goes by its class alone.
    if (!IsDimensionClass(classID)) {
        name = GetFormNameForFeature(areaID, featureID);
        found = !name.empty();
    }
    Variant ids[2] = {Variant(areaID), Variant(featureID)};
    if (ShellExtensionManager().Fire("AttribSink", "GetFormForFeature", ids, 2) == 0 && m::aForm) found = true;
    platform::forms::Form* supplied = m::aForm;
    m::aForm = nullptr;
    if (!found) ClassFormName(classID, name);
    const bool enquiry = frmEnquiry::IsKind(name);
    if (enquiry) {
        chosen = &frmEnquiry::New(name);
    } else if (name == "Dimension" || name == "CurveDimension" || name == "NetDimension") {
        chosen = &platform::forms::ThisModule().instance<frmDimension>();
    } else if (name != "Sketch" && name != "CompoundObjectEnquiry") {
        chosen = supplied;
    }
    if (!chosen) return;
    m::anAreaID = areaID;
    m::anID = featureID;
    // Held while the form loads, which is when a form takes it, then let go: no global keeps a
    // feature alive past its deletion or its document.
    struct Handed {
        ~Handed() { CurrentFeature = {}; }
    } handed;
    if (classID != COMPOUND_MODULE::CompoundClassID)
        CurrentFeature = ENGINECALL::Engine([&] {
            return ENGINECALL::ObjectOf(
                platform::com::Late(m::MapDocument).call("Feature", {Variant(areaID), Variant(featureID)}));
        });
    m::aForm = chosen;
    // A refused tool window takes the form with it.
    if (m::ToolFormRefused) {
        chosen->Unload();
        m::aForm = nullptr;
        m::ToolFormRefused = false;
        return;
    }
    if (enquiry) static_cast<frmEnquiry*>(chosen)->Feature = CurrentFeature;
    if (!chosen->loaded()) chosen->Load();
    chosen->setTag(m::EnquiryTag(areaID, featureID));
}

}  // namespace FORMMGR_MODULE
