#include "vanilla/docdb/LAYERS_MODULE.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "platform/com/variant.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/FEATURES_MODULE.h"
#include "vanilla/docdb/REFPROPS_MODULE.h"
#include "vanilla/docdb/UNDO_MODULE.h"
#include "vanilla/host/HOOKS_MODULE.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/services/VALUE_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"
#include "vanilla/themes/LAYERGROUPS_MODULE.h"
#include "vanilla/themes/SCHEMES_MODULE.h"

namespace LAYERS_MODULE {

namespace dao = platform::dao;
namespace vb = platform::vb;
using platform::com::Variant;

std::int16_t NextDefaultCode = 0;
std::int16_t DefaultLayerNumber = 0;

std::int32_t CurrentLayerID = 0;
std::int32_t ConstructionsLayerID = 0;
std::int32_t DeletionsLayerID = 0;
std::int32_t StationsLayerID = 0;
std::int32_t BackSightsLayerID = 0;
std::int32_t RastersLayerID = 0;
std::int32_t AnnotationsLayerID = 0;
std::int32_t CameraImageLayerID = 0;
std::int32_t ReferenceLinesLayerID = 0;
std::int32_t LasersLayerID = 0;

std::int32_t OverrideStack[OverrideSlots]{};
std::int16_t OverrideDepth = 0;

namespace {

constexpr const char* FieldSeparator = "\x01";

// Overrides nested past the 21 slots, so that every restore still matches its override:
// entry i holds the layer pushed at depth OverrideSlots + i.
std::vector<std::int32_t> deepOverrides;

// In read-only mode the Layers table lives in the working database.
dao::Database& LayersDatabase() {
    return DBMGR_MODULE::LocalPath.empty() ? *DBMGR_MODULE::TrevastDB : *DBMGR_MODULE::WorkDB;
}

dao::Recordset& Layers() { return DBMGR_MODULE::Opened(DBMGR_MODULE::LayersTable); }

// Seeks the Layers recordset by id; the row is current when found.
bool SeekLayer(std::int32_t layerID) {
    dao::Recordset& layers = Layers();
    layers.set_index("LayerIDIDX");
    return layers.seek("=", Variant(layerID));
}

bool IsNull(const Variant& value) { return value.vt == platform::com::VT_NULL; }

// A 16-bit result as the run time computes it (6 on overflow).
std::int16_t Int16(std::int32_t value) { return vb::CInt(Variant(value)); }

bool EndsWithColon(const std::string& text) { return !text.empty() && text.back() == ':'; }

bool SameText(std::string_view a, std::string_view b) { return vb::StrComp(a, b, vb::CompareMethod::Text) == 0; }

void SetField(dao::Recordset& rs, const char* field, const Variant& value) { rs[field].set_value(value); }

// The first layer above id 6 that is not locked and that the document's configuration does
// not hide (a LayerConfig row of its code with Hidden False, or none), in the order of
// LayerConfig.Position (a layer without a row first, as a Null position sorts); 0 when there
// is none. The two tables live in different files (and in read-only mode the Layers table is
// the working database's), so they are joined here rather than in one query.
std::int32_t FirstUsableLayer() {
    struct ConfigRow {
        std::int32_t code;
        bool hidden;
        Variant position;
    };
    std::vector<ConfigRow> config;
    {
        auto rows = DBMGR_MODULE::ConfigDB->open_recordset("SELECT Code, Hidden, Position FROM LayerConfig",
                                                          dao::Database::Kind::Dynaset, dao::Database::ReadOnlyOption);
        for (; !rows->eof(); rows->move_next()) {
            const Variant code = (*rows)["Code"].value();
            if (IsNull(code)) continue;  // joins no layer
            config.push_back({vb::CLng(code), vb::CBool((*rows)["Hidden"].value()), (*rows)["Position"].value()});
        }
        rows->close();
    }
    struct Candidate {
        std::int32_t layerID;
        Variant position;
    };
    std::vector<Candidate> candidates;
    {
        auto rows = LayersDatabase().open_recordset(
            "SELECT LayerID, Code FROM Layers WHERE Locked = False AND LayerID > 6 ORDER BY LayerID",
            dao::Database::Kind::Dynaset, dao::Database::ReadOnlyOption);
        for (; !rows->eof(); rows->move_next()) {
            const std::int32_t id = vb::CLng((*rows)["LayerID"].value());
            const Variant code = (*rows)["Code"].value();
            bool joined = false;
            if (!IsNull(code)) {
                const std::int32_t layerCode = vb::CLng(code);
                for (const ConfigRow& row : config) {
                    if (row.code != layerCode) continue;
                    joined = true;
                    if (!row.hidden) candidates.push_back({id, row.position});
                }
            }
            if (!joined) candidates.push_back({id, Variant::null()});
        }
        rows->close();
    }
    const auto before = [](const Candidate& a, const Candidate& b) {
        if (IsNull(a.position) || IsNull(b.position)) return IsNull(a.position) && !IsNull(b.position);
        return vb::CDbl(a.position) < vb::CDbl(b.position);
    };
    std::stable_sort(candidates.begin(), candidates.end(), before);
    return candidates.empty() ? 0 : candidates.front().layerID;
}

}  // namespace

// ---- the Layers table ----

void AddDefaultLayerRow(dao::Recordset& layers) {
    if (NextDefaultCode == 0) {
        // Read on the database's own connection, so that rows added in an open transaction
        // (an import's) count too; a snapshot sees committed rows only.
        auto count = LayersDatabase().open_recordset("SELECT Count(LayerID) FROM Layers", dao::Database::Kind::Dynaset,
                                                     dao::Database::ReadOnlyOption);
        const std::int32_t rows = vb::CLng(count->fields().at(0).value());
        count->close();
        NextDefaultCode = Int16(32767 - rows);
        DefaultLayerNumber = Int16(rows);
    }
    NextDefaultCode = Int16(NextDefaultCode - 1);
    DefaultLayerNumber = Int16(DefaultLayerNumber + 1);

    layers.add_new();
    SetField(layers, "Name", Variant::from_utf8("Layer " + std::to_string(DefaultLayerNumber)));
    SetField(layers, "Code", Variant(NextDefaultCode));
    for (const char* flag : {"Visible", "Selectable", "Hitable", "Enquirable", "Export"})
        SetField(layers, flag, Variant(true));
    for (const char* flag : {"Locked", "SnapRequired", "Pseudo", "SystemLayer"}) SetField(layers, flag, Variant(false));
    SetField(layers, "Color", Variant(std::int32_t{0}));
    SetField(layers, "FillBackcolor", Variant(std::int32_t{-16777216}));
    SetField(layers, "FillForecolor", Variant(std::int32_t{-16777216}));
    SetField(layers, "OutlineStyle", Variant(std::int32_t{0}));
    SetField(layers, "FillStyle", Variant(std::int32_t{15}));
    SetField(layers, "LineThickness", Variant(std::int16_t{0}));
    SetField(layers, "MinVisScale", Variant(std::int16_t{0}));
    SetField(layers, "MaxVisScale", Variant(std::int16_t{0}));
    SetField(layers, "Style", Variant(std::int32_t{0}));
    SetField(layers, "Priority", Variant(std::int16_t{128}));
}

void CheckNewLayerID() {
    std::int32_t id = 0;
    try {
        dao::Recordset& layers = Layers();
        layers.go_to(layers.last_modified());
        id = vb::CLng(layers["LayerID"].value());
    } catch (const vb::VbError&) {
        return;
    }
    if (id >= 65535)
        TREVAST_MODULE::MsgBoxSub(STDFMT_MODULE::StdFmtMsg("The ID number assigned to the new layer is beyond the upper "
                                                           "bound of integer values. Property references may be affected."),
                                  48);
}

void AddToLayersTable(std::string& definition) {
    std::string name;
    Variant code = Variant::null();
    {
        std::string list = definition;
        std::string token;
        Variant value;
        std::int16_t number = 0;
        while (!list.empty()) {
            FEATURES_MODULE::ParseFieldToken(list, token, value, number, FieldSeparator);
            if (SameText(token, "NAME"))
                name = VALUE_MODULE::ChangeNul(value);
            else if (SameText(token, "CODE"))
                code = value;
        }
    }
    if (EndsWithColon(name)) name.pop_back();
    // A name that is only the colon is no name either.
    if (name.empty()) return;

    dao::Recordset& layers = Layers();
    bool existing = false;
    if (!TREVAST_MODULE::NoChkDupLayer) {
        if (!IsNull(code)) {
            layers.set_index("CodeIDX");
            if (layers.seek("=", code)) {
                if (TREVAST_MODULE::AllowReimportLayerInfo == 0) return;
                existing = true;
            }
        }
        if (!existing) {
            // A new code (or none) under a name the table has already: the definition is
            // taken to be that layer's, and ignored.
            layers.set_index("NameIDX");
            if (layers.seek("=", Variant::from_utf8(name))) return;
        }
    }

    if (existing)
        layers.edit();
    else
        AddDefaultLayerRow(layers);

    std::string list = definition;
    std::string token;
    Variant value;
    std::int16_t number = 0;
    while (!list.empty()) {
        FEATURES_MODULE::ParseFieldToken(list, token, value, number, FieldSeparator);
        // The id is the database's and the system mark the template's: a definition
        // changes neither.
        if (SameText(token, "LayerID") || SameText(token, "SystemLayer")) continue;
        if (SameText(token, "NAME") && !IsNull(value)) {
            std::string text = vb::CStr(value);
            if (EndsWithColon(text)) {
                text.pop_back();
                value = Variant::from_utf8(text);
            }
        }
        if (token == "LineStyle") {
            const std::int32_t packed = vb::CLng(value);
            SetField(layers, "OutlineStyle", Variant(Int16(packed & 15)));
            SetField(layers, "FillStyle", Variant(Int16((packed & 240) / 16)));
            continue;
        }
        dao::Field field = layers[token];
        if (token == "Name" && !IsNull(value)) {
            const std::string text = vb::CStr(value);
            const int size = field.size();
            if (vb::Len(text) > size) {
                TREVAST_MODULE::MsgBoxSub(
                    STDFMT_MODULE::StdFmtMsg("Layer Name '^1' is too long - max langth is ^2 characters, truncating",
                                             {Variant::from_utf8(text), Variant(static_cast<std::int32_t>(size))}),
                    48);
                value = Variant::from_utf8(vb::Left(text, size));
            }
        }
        field.set_value(value);
    }

    layers.update();
    CheckNewLayerID();
    layers.go_to(layers.last_modified());
    REFPROPS_MODULE::CreateLayerReferenceProperty();
}

std::int32_t CreateLayer() {
    dao::Recordset& layers = Layers();
    AddDefaultLayerRow(layers);
    layers.update();
    CheckNewLayerID();
    layers.go_to(layers.last_modified());
    const std::int32_t id = vb::CLng(layers["LayerID"].value());
    RefreshLayers();
    // The broadcast's receivers may have moved the recordset: the new row is made current
    // again for its reference property.
    if (SeekLayer(id)) REFPROPS_MODULE::CreateLayerReferenceProperty();
    return id;
}

void RenameLayer(std::int32_t& layerID, const std::string& newName) {
    if (!SeekLayer(layerID)) return;
    dao::Recordset& layers = Layers();
    const std::string oldName = VALUE_MODULE::ChangeNul(layers["Name"].value());
    UNDO_MODULE::EditRecord(LayersDatabase(), layers);
    SetField(layers, "Name", Variant::from_utf8(vb::Trim(newName)));
    layers.update();
    SCHEMES_MODULE::RenameLayerInSchemes(oldName, newName);
    RefreshLayers();
}

void RenameLayerGroup(std::int32_t& groupID, const std::string& newName) {
    dao::Recordset& groups = DBMGR_MODULE::Opened(DBMGR_MODULE::LayerGroupsTable);
    groups.set_index("IDIDX");
    if (!groups.seek("=", Variant(groupID))) return;
    UNDO_MODULE::EditRecord(LayersDatabase(), groups);
    SetField(groups, "Name", Variant::from_utf8(vb::Trim(newName)));
    groups.update();
}

bool CodeInUse(std::int16_t code) {
    // A read-only copy on the database's own connection: a code added in an open
    // transaction is in use too.
    auto snapshot = Layers().reopen(dao::Database::Kind::Dynaset, dao::Database::ReadOnlyOption);
    const bool found = snapshot->find_first("Code=" + std::to_string(code));
    snapshot->close();
    return found;
}

std::string QuoteSQL(const std::string& text) {
    std::string quoted;
    quoted.reserve(text.size());
    for (char c : text) {
        if (c == '\'') quoted += '\'';
        quoted += c;
    }
    return quoted;
}

std::int32_t GetLayerByName(const std::string& name) {
    dao::Recordset& layers = Layers();
    layers.set_index("NameIDX");
    if (!layers.seek("=", Variant::from_utf8(name))) return 0;
    return vb::CLng(layers["LayerID"].value());
}

std::int32_t GetLayerCode(std::int32_t layerID) {
    if (!SeekLayer(layerID)) return 0;
    const Variant code = Layers()["Code"].value();
    return IsNull(code) ? 0 : vb::CLng(code);
}

std::string GetLayerName(std::int32_t layerID) {
    if (!SeekLayer(layerID)) return {};
    return VALUE_MODULE::ChangeNul(Layers()["Name"].value());
}

std::int16_t LayerIsLocked(std::int32_t& layerID) {
    if (!SeekLayer(layerID)) return 0;
    return vb::CBool(Layers()["Locked"].value()) ? -1 : 0;
}

bool LayerIsHitable(std::int32_t& layerID) {
    if (!SeekLayer(layerID)) return false;
    return vb::CBool(Layers()["Hitable"].value());
}

void InitLayersTable() {
    if (!TREVAST_MODULE::DocumentRestoring) {
        constexpr const char* tag = "LAYERS::InitLayersTable";
        TREVAST_MODULE::ObBeginTrans(tag);
        try {
            SCHEMES_MODULE::ResetCurrentLayerScheme();
            TREVAST_MODULE::CopyLayersTable();
            LAYERGROUPS_MODULE::CopyLayerGroupsTable();
            LAYERGROUPS_MODULE::CopyLayerGroupMembersTable();
            HOOKS_MODULE::EmptyHook0();
            TREVAST_MODULE::ObCommitTrans(tag);
        } catch (...) {
            // Half-copied tables must not survive into the document, nor the open level into
            // the caller's transactions.
            vb::resumeNext([&] { TREVAST_MODULE::ObRollback(tag); });
            throw;
        }
    }
    std::int32_t constructions = ConstructionsLayerID;
    SetDefaultLayer(constructions);
}

// ---- system layers and the current layer ----

void FindSystemLayers() {
    std::int32_t* ids[] = {&ConstructionsLayerID, &DeletionsLayerID,     &StationsLayerID,
                           &BackSightsLayerID,    &RastersLayerID,       &AnnotationsLayerID,
                           &CameraImageLayerID,   &ReferenceLinesLayerID, &LasersLayerID};
    const char* names[] = {"Constructions", "Deletions",    "Stations",        "BackSights", "Rasters",
                           "Annotations",   "Camera Image", "Reference Lines", "Lasers"};
    for (int i = 0; i < 9; ++i) *ids[i] = GetLayerByName(names[i]);
    CurrentLayerID = ConstructionsLayerID;
}

std::int32_t GetCurrentLayer() { return CurrentLayerID; }

void SetDefaultLayer(std::int32_t& layerID) {
    if (layerID == DeletionsLayerID) return;
    if (layerID == CurrentLayerID) return;
    CurrentLayerID = layerID;
    TREVAST_MODULE::Broadcast("NewCurrentLayer");
}

void OverrideDefaultLayer(std::int32_t& layerID) {
    if (OverrideDepth >= OverrideSlots - 1)
        TREVAST_MODULE::MsgBoxSub(STDFMT_MODULE::StdFmtMsg("Error - override layer nesting too deep"), 48);
    const std::int16_t depth = OverrideDepth < 0 ? 0 : OverrideDepth;
    const std::int16_t next = Int16(depth + 1);
    if (depth < OverrideSlots) {
        OverrideStack[depth] = CurrentLayerID;
    } else {
        deepOverrides.resize(static_cast<std::size_t>(depth - OverrideSlots));
        deepOverrides.push_back(CurrentLayerID);
    }
    OverrideDepth = next;
    CurrentLayerID = layerID;
}

void RestoreDefaultLayer() {
    if (OverrideDepth <= 0) return;
    --OverrideDepth;
    if (OverrideDepth < OverrideSlots) {
        CurrentLayerID = OverrideStack[OverrideDepth];
    } else {
        const auto at = static_cast<std::size_t>(OverrideDepth - OverrideSlots);
        CurrentLayerID = at < deepOverrides.size() ? deepOverrides[at] : 0;
        deepOverrides.resize(at);
    }
}

void NextUnlockedLayer() {
    if (!LayerIsLocked(CurrentLayerID)) return;
    std::int32_t candidate = ConstructionsLayerID;
    bool unlocked = false;
    if (LayerIsLocked(ConstructionsLayerID)) {
        if (const std::int32_t usable = FirstUsableLayer()) candidate = usable;
        if (candidate == ConstructionsLayerID) {
            TREVAST_MODULE::MsgBoxSub(STDFMT_MODULE::StdFmtMsg("All of the available user layers are locked. "
                                                               "Constructions layer will be unlocked."),
                                      64);
            if (SeekLayer(ConstructionsLayerID)) {
                dao::Recordset& layers = Layers();
                layers.edit();
                SetField(layers, "Locked", Variant(false));
                layers.update();
            }
            unlocked = true;
        }
    }
    CurrentLayerID = candidate;
    if (TREVAST_MODULE::CurrentMainForm) TREVAST_MODULE::CurrentMainForm->Signal().setText("NewCurrentLayer");
    if (unlocked) RefreshLayers();
}

// ---- lists ----

void RefreshLayers() { TREVAST_MODULE::Broadcast("RefreshLayers"); }

}  // namespace LAYERS_MODULE
