#include "vanilla/attribforms/FORMMGR_MODULE.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/forms/object.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"

#include "platform/forms/app.h"
#include "vanilla/attribforms/ATTRMGR_MODULE.h"
#include "vanilla/attribforms/frmAttribView.h"
#include "vanilla/docdb/AREAS_MODULE.h"
#include "vanilla/docdb/COMPOUND_MODULE.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/FEATURES_MODULE.h"
#include "vanilla/docdb/LAYERS_MODULE.h"
#include "vanilla/docdb/UNDO_MODULE.h"
#include "vanilla/editing/frmDimension.h"
#include "vanilla/editing/frmEnquiry.h"
#include "vanilla/cliff/ASCII_MODULE.h"
#include "vanilla/host/clsShellExtensionManager.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/shapefile/frmASCII.h"
#include "vanilla/shapefile/frmArcView2.h"
#include "vanilla/services/FILEPATH_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace FORMMGR_MODULE {

namespace dao = platform::dao;
using platform::com::Variant;

std::shared_ptr<dao::Database> FormsDB;
std::shared_ptr<dao::Database> TmpFormsDB;
std::string FormsDBPath;
std::string TmpFormsDBPath;
std::shared_ptr<dao::Recordset> PerClassTable;
std::shared_ptr<dao::Recordset> PerLayerTable;
std::shared_ptr<dao::Recordset> PerFeatureTable;
std::shared_ptr<dao::Recordset> FormNamesTable;

namespace {

// A read-only document's databases are held for this program alone and take no write.
dao::OpenFlags DocumentFlags() {
    return {.exclusive = DBMGR_MODULE::DocDBReadOnly, .read_only = DBMGR_MODULE::DocDBReadOnly};
}

// The handle the look-up tables were opened on.
const dao::Database* TablesOf = nullptr;

void ForgetFormTables() {
    TablesOf = nullptr;
    for (std::shared_ptr<dao::Recordset>* table : {&PerClassTable, &PerLayerTable, &PerFeatureTable, &FormNamesTable})
        table->reset();
}

}  // namespace

void OpenCustomDatabase(std::shared_ptr<dao::Database>& db, std::string& path, const char* file) {
    path = DBMGR_MODULE::DocDBPath + file;
    if (db) return;
    if (FILEPATH_MODULE::FileExists(path)) db = dao::Engine::instance().open(path, DocumentFlags());
}

void CloseCustomDatabase(std::shared_ptr<dao::Database>& db) {
    if (db) db->close();
    db.reset();
}

void InitFormsDatabase() {
    ForgetFormTables();
    OpenCustomDatabase(FormsDB, FormsDBPath, "FORMS.MDB");
    OpenCustomDatabase(TmpFormsDB, TmpFormsDBPath, "TMP_FORM.MDB");
    // A document without a forms database has no look-ups to open.
    if (FormsDB) OpenFormTables();
}

void OpenFormTables() {
    if (!FormsDB) FormsDB = dao::Engine::instance().open(FormsDBPath, DocumentFlags());
    // Tables of a handle that has since been replaced are forgotten, not read.
    if (TablesOf != FormsDB.get()) ForgetFormTables();
    TablesOf = FormsDB.get();
    const struct {
        std::shared_ptr<dao::Recordset>& table;
        const char* name;
    } tables[] = {{PerClassTable, "PerClass"}, {PerLayerTable, "PerLayer"}, {PerFeatureTable, "PerFeature"},
                  {FormNamesTable, "FormNames"}};
    dao::TableList present = FormsDB->tables();
    for (const auto& t : tables)
        if (!t.table && present.contains(t.name)) t.table = FormsDB->open_recordset(t.name, dao::Database::Kind::Table);
}

void CloseFormsDatabase() {
    for (std::shared_ptr<dao::Recordset>* table : {&PerClassTable, &PerLayerTable, &PerFeatureTable, &FormNamesTable})
        DBMGR_MODULE::CloseTable(*table);
    ForgetFormTables();
    CloseCustomDatabase(FormsDB);
}

void CloseCustomDatabases() {
    CloseFormsDatabase();
    CloseCustomDatabase(TmpFormsDB);
    // The attribute sink hears the tables close.
    ATTRMGR_MODULE::CloseAttribDatabase();
}

namespace {

// The look-up table: the one kept open with the database, else (the caller set the database
// up itself, so nothing outlives its handle) one for this look-up; none when the database has
// no such table.
std::shared_ptr<dao::Recordset> Table(const std::shared_ptr<dao::Recordset>& kept, const char* name) {
    if (kept && TablesOf == FormsDB.get()) return kept;
    if (!FormsDB->tables().contains(name)) return nullptr;
    return FormsDB->open_recordset(name, dao::Database::Kind::Table);
}

std::string TextOf(const Variant& value) { return value.vt == platform::com::VT_NULL ? std::string() : platform::vb::CStr(value); }

// The text field of the row the index finds for the key; "" without a match or with Null.
std::string SeekText(const std::shared_ptr<dao::Recordset>& kept, const char* table, const char* index,
                     const std::string& key, const char* field) {
    if (!FormsDB) return {};
    const std::shared_ptr<dao::Recordset> rows = Table(kept, table);
    if (!rows) return {};
    rows->set_index(index);
    if (!rows->seek("=", Variant::from_utf8(key))) return {};
    return TextOf((*rows)[field].value());
}

// The form recorded for the feature in PerFeature; "" without one.
std::string RecordedFormName(std::int32_t areaID, std::int32_t featureID) {
    const std::shared_ptr<dao::Recordset> rows = Table(PerFeatureTable, "PerFeature");
    if (!rows) return {};
    rows->set_index("FeatureUIDIDX");
    if (!rows->seek("=", Variant(areaID), Variant(featureID))) return {};
    return TextOf((*rows)["FormName"].value());
}

// The first row's first column of a query whose values are bound, never spliced; "" without
// a row. On the database's own connection, which a read-only document holds alone.
std::string FirstText(const char* sql, std::initializer_list<Variant> values, const char* field) {
    const std::vector<Variant> bound(values);
    const std::unique_ptr<dao::Recordset> rows =
        FormsDB->open_recordset(sql, dao::Database::Kind::Dynaset, dao::Database::ReadOnlyOption, bound);
    if (rows->eof()) return {};
    return TextOf((*rows)[field].value());
}

}  // namespace

std::string GetFormNameForLayer(const std::string& layerName) {
    std::string name = layerName;
    std::replace(name.begin(), name.end(), '_', ' ');
    return LayerFormName(name);
}

std::string LayerFormName(const std::string& layerName) {
    return SeekText(PerLayerTable, "PerLayer", "LayerNameIDX", layerName, "FormName");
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
    return GetTableForForm(form);
}

std::string GetTableForForm(const std::string& formName) {
    return SeekText(FormNamesTable, "FormNames", "FormNameIDX", formName, "TableName");
}

std::string GetFormForTable(const std::string& tableName) {
    return SeekText(FormNamesTable, "FormNames", "TableNameIDX", tableName, "FormName");
}

std::string GetFeatureRecordTable(const platform::com::Late& feature, std::int32_t areaID, std::int32_t featureID) {
    ENGINECALL::IdsOf(feature, areaID, featureID);
    if (!FormsDB) return {};
    std::string table = FirstText(
        "SELECT TableName FROM PerFeature, FormNames WHERE AreaID = ? AND FeatureID = ? "
        "AND PerFeature.FormName = FormNames.FormName",
        {Variant(areaID), Variant(featureID)}, "TableName");
    if (table.empty()) {
        const std::string layer = FEATURES_MODULE::GetFeatureLayerName(feature, featureID, areaID);
        table = FirstText(
            "SELECT FormNames.TableName FROM PerLayer, FormNames WHERE PerLayer.FormName = FormNames.FormName "
            "AND PerLayer.LayerName = ?",
            {Variant::from_utf8(layer)}, "TableName");
    }
    if (table.empty()) return {};
    // A mapping alone is no record.
    return ATTRMGR_MODULE::AM_SeekFeatureAttrib(table, areaID, featureID, false, false) ? table : std::string();
}

void LoadFormNames(platform::forms::Object& list, bool clearFirst, bool reportNone) {
    if (!FormsDB) return;
    if (clearFirst && platform::vb::CLng(list.get("ListCount")) > 0) list.call("Clear");
    const std::unique_ptr<dao::Recordset> rows =
        FormsDB->open_recordset("SELECT DISTINCT FormName FROM FormNames ORDER BY FormName",
                                dao::Database::Kind::Dynaset, dao::Database::ReadOnlyOption);
    if (rows->eof() && reportNone) TREVAST_MODULE::MsgBoxSub(STDFMT_MODULE::StdFmtMsg("No Attribute Forms Defined"), 0);
    for (; !rows->eof(); rows->move_next()) {
        const Variant name = (*rows)["FormName"].value();
        if (name.vt == platform::com::VT_NULL) continue;
        list.call("AddItem", {Variant::from_utf8(platform::vb::CStr(name))});
    }
}

void LoadFormNameList(platform::forms::Object& list, bool reportNone) { LoadFormNames(list, true, reportNone); }

void SetFormNameForFeature(const platform::com::Late& feature, std::int32_t areaID, std::int32_t featureID,
                           const std::string& formName) {
    ENGINECALL::IdsOf(feature, areaID, featureID);
    if (!FormsDB) return;
    const std::shared_ptr<dao::Recordset> table = Table(PerFeatureTable, "PerFeature");
    if (!table) throw dao::make_error(dao::err::ObjectNotFound, "PerFeature");
    dao::Recordset& rows = *table;
    rows.set_index("FeatureUIDIDX");
    if (rows.seek("=", Variant(areaID), Variant(featureID))) {
        UNDO_MODULE::EditRecord(*FormsDB, rows);
        rows["FormName"].set_value(Variant::from_utf8(formName));
        rows.update();
        return;
    }
    const std::string sep(1, '\x01');
    const std::string text = "AreaID=" + std::to_string(areaID) + sep + "FeatureID=" + std::to_string(featureID) + sep +
                             "TableName=" + formName;
    const platform::com::Late undo =
        ENGINECALL::Engine([] { return platform::com::Late(platform::com::Late(TREVAST_MODULE::MapDocument).get("Undo")); });
    ENGINECALL::Engine([&] { undo.call("Begin", {Variant(UNDO_MODULE::TagCreateObject)}); });
    // The row is stored while the entry is open, so that the journal records it there and
    // undoing the entry takes the row away.
    try {
        ENGINECALL::Engine([&] { undo.call("Add", {Variant::from_utf8(text)}); });
        rows.add_new();
        rows["AreaID"].set_value(Variant(areaID));
        rows["FeatureID"].set_value(Variant(featureID));
        rows["FormName"].set_value(Variant::from_utf8(formName));
        UNDO_MODULE::AddNewRecordUpdate(*FormsDB, rows);
    } catch (...) {
        platform::vb::resumeNext([&] { rows.cancel_update(); });
        platform::vb::resumeNext([&] { ENGINECALL::Engine([&] { undo.call("End"); }); });
        throw;
    }
    ENGINECALL::Engine([&] { undo.call("End"); });
}

platform::com::Late CurrentFeature;

bool IsDimensionClass(std::int32_t classID) {
    return classID == FEATURES_MODULE::ClassDimension || classID == FEATURES_MODULE::ClassNetworkDimensionBase ||
           classID == FEATURES_MODULE::ClassNetworkDimension;
}

namespace {

constexpr std::int16_t kCapture = 3;
constexpr std::int16_t kCritical = 16;
constexpr std::int16_t kInformation = 64;

// The form name of the class's first PerClass row; false without one (or a forms database).
bool ClassFormName(std::int32_t classID, std::string& name) {
    if (!FormsDB) return false;
    const Variant bound[] = {Variant(classID)};
    const std::unique_ptr<dao::Recordset> rows =
        FormsDB->open_recordset("SELECT DISTINCT FormName FROM PerClass WHERE ClassID=?", dao::Database::Kind::Dynaset,
                                dao::Database::ReadOnlyOption, bound);
    if (rows->eof()) return false;
    name = TextOf((*rows)["FormName"].value());
    return true;
}

// The extension aimed at the feature through its SetTargetFeature, the ids by reference.
void Target(const char* extension, std::int32_t areaID, std::int32_t featureID) {
    const platform::com::Ptr<platform::com::IDispatch> instance = ShellExtensionManager().Load(extension);
    if (!instance) return;
    Variant area(areaID), feature(featureID);
    Variant byRef[2];
    byRef[0].vt = byRef[1].vt = platform::com::VT_BYREF | platform::com::VT_VARIANT;
    byRef[0].pvarVal = &area;
    byRef[1].pvarVal = &feature;
    platform::com::Late(instance).call("SetTargetFeature", platform::com::Late::Args(byRef, 2));
}

void Tell(const char* message, std::int16_t style) {
    TREVAST_MODULE::MsgBoxSub(STDFMT_MODULE::StdFmtMsg(message), style);
}

}  // namespace

namespace {

// The generated forms the look-up took: held until they have unloaded, when the next one taken
// lets them go (a form is never destroyed while its unload runs).
void TakeRunTimeForm(std::unique_ptr<frmRTFGEN> form) {
    static std::vector<std::unique_ptr<frmRTFGEN>> taken;
    std::erase_if(taken, [](const std::unique_ptr<frmRTFGEN>& held) { return !held->loaded(); });
    taken.push_back(std::move(form));
}

}  // namespace

void GetFormForFeature(std::int32_t areaID, std::int32_t featureID) {
    namespace m = TREVAST_MODULE;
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
    Variant area(areaID), feature(featureID);
    Variant ids[2];
    ids[0].vt = ids[1].vt = platform::com::VT_BYREF | platform::com::VT_VARIANT;
    ids[0].pvarVal = &area;
    ids[1].pvarVal = &feature;
    if (ShellExtensionManager().Fire("AttribSink", "GetFormForFeature", ids, 2) == 0 && m::aForm) found = true;
    platform::forms::Form* supplied = m::aForm;
    m::aForm = nullptr;
    if (!found) ClassFormName(classID, name);
    const bool enquiry = frmEnquiry::IsKind(name);
    if (enquiry) {
        chosen = &frmEnquiry::New(name);
    } else if (name == "Dimension" || name == "CurveDimension" || name == "NetDimension") {
        chosen = &platform::forms::ThisModule().instance<frmDimension>();
    } else if (name == "ArcView") {
        chosen = &frmArcView2::New();
    } else if (name == "StationEnquiry") {
        if (m::OpMode != kCapture)
            Tell("The Total Station Interface is only available in OrbelGIS Capture.", kCritical);
        else if (ShellExtensionManager().isLoaded("Laser"))
            Tell("You cannot use the Station interface while the Laser interface is running.", kInformation);
        else
            Target("TotalStation", areaID, featureID);
        return;
    } else if (name == "Camera Image") {
        if (m::OpMode == kCapture)
            Target("Photo", areaID, featureID);
        else
            Tell("The Camera interface is only available in OrbelGIS Capture.", kCritical);
        return;
    } else if (name == "Sketch" || name == "CompoundObjectEnquiry") {
        return;
    } else if (supplied) {
        chosen = supplied;
    } else if (ShowRTForm(name, 0), RTForm) {
        chosen = RTForm.get();
        TakeRunTimeForm(std::move(RTForm));
    } else if (!ASCII_MODULE::AsciiFormForFeature(areaID, featureID)) {
        chosen = &frmASCII::New();
    } else {
        // No form: the record itself is shown, from the table named like the form.
        RTFormName = name;
        frmAttribView& view = frmAttribView::New();
        view.Load();
        view.Show(platform::forms::ShowMode::Modeless);
        return;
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
