/*
 * Keeps the document's layer table and the idea of a current layer: rows are added from field
 * lists or from defaults, found by id, name or code, listed in controls, copied to the standard
 * configuration and deleted along with their features. Much of the work goes through one shared
 * Layers recordset. A seek moves its row for all its users, so a row is sought just before it is
 * read and sought again after a broadcast. The ids of the system layers are cached in globals that
 * FindSystemLayers fills by name. Temporary changes of the current layer go on a stack and must be
 * paired, one restore for each override.
 */
#include "vanilla/docdb/LAYERS_MODULE.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string_view>
#include <vector>

#include "panelkit/FACES.h"

#include "platform/com/variant.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"
#include "vanilla/docdb/AREAS_MODULE.h"
#include "vanilla/docdb/COMPOUND_MODULE.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/FEATURES_MODULE.h"
#include "vanilla/docdb/REFPROPS_MODULE.h"
#include "vanilla/docdb/UNDO_MODULE.h"
#include "vanilla/host/HOOKS_MODULE.h"
#include "vanilla/host/clsShellExtensionManager.h"
#include "vanilla/mainwin/LISTMARKERS_MODULE.h"
#include "vanilla/services/PLEASEWAIT_MODULE.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/services/VALUE_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"
#include "vanilla/themes/LAYERGROUPS_MODULE.h"
#include "vanilla/themes/SCHEMES_MODULE.h"

namespace LAYERS_MODULE {

namespace dao = platform::dao;
namespace vb = platform::vb;
using platform::com::Variant;

// Zero means that the pair has not been seeded yet. AddDefaultLayerRow seeds both from the row
// count, then moves the code down and the number up, one step per row.
std::int16_t NextDefaultCode = 0;
std::int16_t DefaultLayerNumber = 0;

// This and the ids below hold 0 until a layer is found for them. Zero is also what GetLayerByName
// gives for a missing name, so 0 stands for "no such layer".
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
std::int32_t SketchesLayerID = 0;

// Slot i holds the layer that was current before the override made at depth i. OverrideDepth
// counts the overrides in force and so is also the next free slot.
std::int32_t OverrideStack[OverrideSlots]{};
std::int16_t OverrideDepth = 0;

// In read-only mode the Layers table lives in the working database.
dao::Database& LayersDatabase() {
    // A non-empty LocalPath selects the working database. Code that needs the Layers table by
    // query or for an undo record has to ask here, or it would read another table than the shared
    // recordset in one of the two modes.
    return DBMGR_MODULE::Opened(DBMGR_MODULE::LocalPath.empty() ? DBMGR_MODULE::TrevastDB : DBMGR_MODULE::WorkDB);
}

namespace {

// Stands between the tokens of a layer definition, and also serves as the optional leading mark of
// a layer description.
constexpr const char* FieldSeparator = "\x01";

// Overrides nested past the 21 slots, so that every restore still matches its override:
// entry i holds the layer pushed at depth OverrideSlots + i.
std::vector<std::int32_t> deepOverrides;

// The shared recordset itself, not a copy: an index set or a row moved through this reference
// changes what the next caller sees.
dao::Recordset& Layers() { return DBMGR_MODULE::Opened(DBMGR_MODULE::LayersTable); }

// Seeks the Layers recordset by id; the row is current when found.
bool SeekLayer(std::int32_t layerID) {
    dao::Recordset& layers = Layers();
    // The index is set before each seek because look-ups by name or code leave theirs selected,
    // and the id would then be compared with the wrong key.
    layers.set_index("LayerIDIDX");
    return layers.seek("=", Variant(layerID));
}

bool IsNull(const Variant& value) { return value.vt == platform::com::VT_NULL; }

// A 16-bit result as the run time computes it (6 on overflow).
std::int16_t Int16(std::int32_t value) { return vb::CInt(Variant(value)); }

bool EndsWithColon(const std::string& text) { return !text.empty() && text.back() == ':'; }

// Compares without regard to case, so "Name" and "NAME" are the same token.
bool SameText(std::string_view a, std::string_view b) { return vb::StrComp(a, b, vb::CompareMethod::Text) == 0; }

void SetField(dao::Recordset& rs, const char* field, const Variant& value) { rs[field].set_value(value); }

// The first layer above id 6 that is not locked and that the document's configuration does
// not hide (a LayerConfig row of its code with Hidden False, or none), in the order of
// LayerConfig.Position (a layer without a row first, as a Null position sorts); 0 when there
// is none. The two tables live in different files (and in read-only mode the Layers table is
// the working database's), so they are joined here rather than in one query.
std::int32_t FirstUsableLayer() {
    // The position stays a Variant so that a Null one can still be told from 0 when the candidates
    // are sorted.
    struct ConfigRow {
        std::int32_t code;
        bool hidden;
        Variant position;
    };
    // The configuration is read whole before the layers, so the join below needs no query per
    // layer.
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
        // The LayerID order matters beyond this query: the stable sort at the end keeps it among
        // layers of equal position.
        auto rows = LayersDatabase().open_recordset(
            "SELECT LayerID, Code FROM Layers WHERE Locked = False AND LayerID > 6 ORDER BY LayerID",
            dao::Database::Kind::Dynaset, dao::Database::ReadOnlyOption);
        for (; !rows->eof(); rows->move_next()) {
            const std::int32_t id = vb::CLng((*rows)["LayerID"].value());
            const Variant code = (*rows)["Code"].value();
            // Works as a left join. A layer gives one candidate for each matching row that is not
            // hidden; if its matching rows are all hidden it gives none, and only a layer without
            // any match gets the Null position.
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
    // A strict ordering, as the sort requires: Null comes before any number and two Nulls count as
    // equal. Positions 3, Null and 1 are sorted as Null, 1, 3.
    const auto before = [](const Candidate& a, const Candidate& b) {
        if (IsNull(a.position) || IsNull(b.position)) return IsNull(a.position) && !IsNull(b.position);
        return vb::CDbl(a.position) < vb::CDbl(b.position);
    };
    // Stability is needed for a repeatable result: of two layers without a position, the one with
    // the lower id wins.
    std::stable_sort(candidates.begin(), candidates.end(), before);
    return candidates.empty() ? 0 : candidates.front().layerID;
}

}  // namespace

// ---- the Layers table ----

void AddDefaultLayerRow(dao::Recordset& layers) {
    // The seed is taken once and later rows only step it. With 10 rows in the table the code
    // starts at 32757 and the number at 10, so the first row added gets code 32756 and the name
    // "Layer 11".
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
    // Both are stepped before use, and the step stays even when the caller's row is never saved. A
    // value past 16 bits raises an error here instead of wrapping.
    NextDefaultCode = Int16(NextDefaultCode - 1);
    DefaultLayerNumber = Int16(DefaultLayerNumber + 1);

    // The row is left pending: the caller may overwrite any of these defaults and must then call
    // update() to save it.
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

// Has to run straight after an update, since it finds the new row as the last modified one. It
// leaves the shared recordset on that row. A database error ends the check silently, because it
// exists only to warn.
void CheckNewLayerID() {
    std::int32_t id = 0;
    try {
        dao::Recordset& layers = Layers();
        layers.go_to(layers.last_modified());
        id = vb::CLng(layers["LayerID"].value());
    } catch (const vb::VbError&) {
        return;
    }
    // The row is kept either way. An id of 65534 passes without a word, 65535 already brings the
    // message.
    if (id >= 65535)
        TREVAST_MODULE::MsgBoxSub(STDFMT_MODULE::StdFmtMsg("The ID number assigned to the new layer is beyond the upper "
                                                           "bound of integer values. Property references may be affected."),
                                  48);
}

// Reads the definition twice: first for the name and code, which decide whether a row is added,
// updated or left alone, then to write the fields. A definition without a usable name is ignored.
void AddToLayersTable(std::string& definition) {
    std::string name;
    Variant code = Variant::null();
    {
        // ParseFieldToken eats the list it is given, so each pass works on a copy and the caller's
        // definition stays as it was.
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
    // One trailing colon is dropped before the look-up, so "Roads:" is sought as "Roads".
    if (EndsWithColon(name)) name.pop_back();
    // A name that is only the colon is no name either.
    if (name.empty()) return;

    dao::Recordset& layers = Layers();
    bool existing = false;
    // With NoChkDupLayer set neither look-up is made and the definition always adds a row, even
    // under a code or name already in the table.
    if (!TREVAST_MODULE::NoChkDupLayer) {
        if (!IsNull(code)) {
            layers.set_index("CodeIDX");
            if (layers.seek("=", code)) {
                // A known code means a known layer: it is left alone unless reimport is allowed,
                // and then its row is updated in place.
                if (TREVAST_MODULE::AllowReimportLayerInfo == 0) return;
                existing = true;
            }
        }
        // The name is not checked for a reimported layer, whose own row would usually match and
        // stop the update.
        if (!existing) {
            // A new code (or none) under a name the table has already: the definition is
            // taken to be that layer's, and ignored.
            layers.set_index("NameIDX");
            if (layers.seek("=", Variant::from_utf8(name))) return;
        }
    }

    // The edit applies to the row the seek by code has just found, so nothing may move the
    // recordset between the two. A new row begins with the defaults, and a definition need only
    // name the fields that differ.
    if (existing)
        layers.edit();
    else
        AddDefaultLayerRow(layers);

    std::string list = definition;
    std::string token;
    Variant value;
    std::int16_t number = 0;
    // Tokens are applied in order, so when a field is named twice the later value stands.
    while (!list.empty()) {
        FEATURES_MODULE::ParseFieldToken(list, token, value, number, FieldSeparator);
        // The id is the database's and the system mark the template's: a definition
        // changes neither.
        if (SameText(token, "LayerID") || SameText(token, "SystemLayer")) continue;
        // The colon is dropped here as well, so that the stored name is the one the duplicate
        // check looked for.
        if (SameText(token, "NAME") && !IsNull(value)) {
            std::string text = vb::CStr(value);
            if (EndsWithColon(text)) {
                text.pop_back();
                value = Variant::from_utf8(text);
            }
        }
        if (token == "LineStyle") {
            // One number carries two styles: the low four bits are the outline, the next four the
            // fill. For 53 the outline is 53 & 15 = 5 and the fill is (53 & 240) / 16 = 3; higher
            // bits are ignored.
            const std::int32_t packed = vb::CLng(value);
            SetField(layers, "OutlineStyle", Variant(Int16(packed & 15)));
            SetField(layers, "FillStyle", Variant(Int16((packed & 240) / 16)));
            continue;
        }
        dao::Field field = layers[token];
        if (token == "Name" && !IsNull(value)) {
            const std::string text = vb::CStr(value);
            const int size = field.size();
            // The limit is the field's own size, not a constant. A longer name is reported and cut
            // to its first characters, and the import goes on.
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

    // Until this call the new or edited row is only pending; an error raised in the loop above
    // leaves the table without it.
    layers.update();
    CheckNewLayerID();
    // CreateLayerReferenceProperty takes no id and works from the current row, so the saved row is
    // made current whatever the check before it did.
    layers.go_to(layers.last_modified());
    REFPROPS_MODULE::CreateLayerReferenceProperty();
}

// Adds a layer with default values only and returns its id. The lists are told before the
// reference property is made, which is why the row has to be sought a second time.
std::int32_t CreateLayer() {
    dao::Recordset& layers = Layers();
    AddDefaultLayerRow(layers);
    layers.update();
    CheckNewLayerID();
    layers.go_to(layers.last_modified());
    // Read before the broadcast, while the recordset is still known to be on the new row.
    const std::int32_t id = vb::CLng(layers["LayerID"].value());
    RefreshLayers();
    // The broadcast's receivers may have moved the recordset: the new row is made current
    // again for its reference property.
    if (SeekLayer(id)) REFPROPS_MODULE::CreateLayerReferenceProperty();
    return id;
}

// A new layer is first created under its default name and then renamed, so receivers get two
// RefreshLayers broadcasts. An existing layer is returned unchanged and without a broadcast.
std::int32_t GetOrCreateLayer(const std::string& name) {
    std::int32_t id = GetLayerByName(name);
    if (id != 0) return id;
    id = CreateLayer();
    RenameLayer(id, name);
    return id;
}

// An unknown id is ignored. The stored name is trimmed, and schemes are updated along with the row
// because they are addressed by the layer's name and not by its id.
void RenameLayer(std::int32_t& layerID, const std::string& newName) {
    if (!SeekLayer(layerID)) return;
    dao::Recordset& layers = Layers();
    // The old name has to be read before the row changes; afterwards nothing here could tell the
    // schemes which entry to rename.
    const std::string oldName = VALUE_MODULE::ChangeNul(layers["Name"].value());
    // The edit is opened through the undo module in place of a plain edit(). It applies to the
    // current row, so the seek, this call and the update must stay together.
    UNDO_MODULE::EditRecord(LayersDatabase(), layers);
    SetField(layers, "Name", Variant::from_utf8(vb::Trim(newName)));
    layers.update();
    SCHEMES_MODULE::RenameLayerInSchemes(oldName, newName);
    RefreshLayers();
}

// Follows the pattern of RenameLayer on the groups table, but touches no schemes and sends no
// broadcast. An unknown id is ignored.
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

// Doubles each single quote so that the text can stand inside a quoted SQL literal: King's Road
// becomes King''s Road. The enclosing quotes are left to the caller.
std::string QuoteSQL(const std::string& text) {
    std::string quoted;
    quoted.reserve(text.size());
    for (char c : text) {
        if (c == '\'') quoted += '\'';
        quoted += c;
    }
    return quoted;
}

// Returns 0 when no layer has the name. A hit leaves the shared recordset on that layer's row,
// with the name index selected.
std::int32_t GetLayerByName(const std::string& name) {
    dao::Recordset& layers = Layers();
    layers.set_index("NameIDX");
    if (!layers.seek("=", Variant::from_utf8(name))) return 0;
    return vb::CLng(layers["LayerID"].value());
}

// Returns 0 both for an unknown layer and for one whose code is Null, so the result cannot tell
// the two apart.
std::int32_t GetLayerCode(std::int32_t layerID) {
    if (!SeekLayer(layerID)) return 0;
    const Variant code = Layers()["Code"].value();
    return IsNull(code) ? 0 : vb::CLng(code);
}

// An unknown id gives an empty string, which LoadEnquiryLayerCombo takes as a previous layer that
// no longer exists.
std::string GetLayerName(std::int32_t layerID) {
    if (!SeekLayer(layerID)) return {};
    return VALUE_MODULE::ChangeNul(Layers()["Name"].value());
}

// The result is -1 for locked and 0 for unlocked, so test it against zero and not against 1. An
// unknown layer counts as unlocked.
std::int16_t LayerIsLocked(std::int32_t& layerID) {
    if (!SeekLayer(layerID)) return 0;
    return vb::CBool(Layers()["Locked"].value()) ? -1 : 0;
}

// An unknown layer counts as not hitable.
bool LayerIsHitable(std::int32_t& layerID) {
    if (!SeekLayer(layerID)) return false;
    return vb::CBool(Layers()["Hitable"].value());
}

// Fills the document's layer, group and group member tables, then makes Constructions the current
// layer. While a document is being restored the copying is skipped and only the current layer is
// set.
void InitLayersTable() {
    if (!TREVAST_MODULE::DocumentRestoring) {
        constexpr const char* tag = "LAYERS::InitLayersTable";
        // The same tag opens, commits and rolls back the level. All three tables are copied inside
        // it, so they arrive together or not at all.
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
    // SetDefaultLayer takes its id by reference, so it is handed a copy rather than the global.
    std::int32_t constructions = ConstructionsLayerID;
    SetDefaultLayer(constructions);
}

// ---- system layers and the current layer ----

void FindSystemLayers() {
    // The two arrays are paired by position and the loop runs to 9. A system layer added here
    // needs its name at the same place in the second array and a higher bound.
    std::int32_t* ids[] = {&ConstructionsLayerID, &DeletionsLayerID,     &StationsLayerID,
                           &BackSightsLayerID,    &RastersLayerID,       &AnnotationsLayerID,
                           &CameraImageLayerID,   &ReferenceLinesLayerID, &LasersLayerID};
    const char* names[] = {"Constructions", "Deletions",    "Stations",        "BackSights", "Rasters",
                           "Annotations",   "Camera Image", "Reference Lines", "Lasers"};
    for (int i = 0; i < 9; ++i) *ids[i] = GetLayerByName(names[i]);
    // Assigned directly, so no NewCurrentLayer broadcast is sent, unlike a change through
    // SetDefaultLayer.
    CurrentLayerID = ConstructionsLayerID;
}

std::int32_t GetCurrentLayer() { return CurrentLayerID; }

// Deletions can never be made current this way, and choosing the layer that is already current
// does nothing. A broadcast therefore always means a real change.
void SetDefaultLayer(std::int32_t& layerID) {
    if (layerID == DeletionsLayerID) return;
    if (layerID == CurrentLayerID) return;
    CurrentLayerID = layerID;
    TREVAST_MODULE::Broadcast("NewCurrentLayer");
}

// Changes the current layer for a while, without a broadcast. With layer 5 current, overriding to
// 9 at depth 0 stores 5 in slot 0 and makes the depth 1; the restore takes the depth back to 0 and
// makes 5 current again.
void OverrideDefaultLayer(std::int32_t& layerID) {
    // This only warns. The override is still carried out, because the caller's later restore will
    // expect it.
    if (OverrideDepth >= OverrideSlots - 1)
        TREVAST_MODULE::MsgBoxSub(STDFMT_MODULE::StdFmtMsg("Error - override layer nesting too deep"), 48);
    // A negative depth is treated as an empty stack, so it can never index before the first slot.
    const std::int16_t depth = OverrideDepth < 0 ? 0 : OverrideDepth;
    // Computed before anything is stored: if the depth overflows 16 bits, the error leaves the
    // stack and the current layer untouched.
    const std::int16_t next = Int16(depth + 1);
    if (depth < OverrideSlots) {
        OverrideStack[depth] = CurrentLayerID;
    } else {
        // The resize makes the push land at the index that belongs to this depth, dropping stale
        // entries or padding with 0. At depth 23 with 21 slots the vector is sized to 2 and the
        // layer goes to index 2.
        deepOverrides.resize(static_cast<std::size_t>(depth - OverrideSlots));
        deepOverrides.push_back(CurrentLayerID);
    }
    OverrideDepth = next;
    CurrentLayerID = layerID;
}

// A restore without a matching override is ignored. Like the override, it sends no broadcast.
void RestoreDefaultLayer() {
    if (OverrideDepth <= 0) return;
    --OverrideDepth;
    if (OverrideDepth < OverrideSlots) {
        CurrentLayerID = OverrideStack[OverrideDepth];
    } else {
        const auto at = static_cast<std::size_t>(OverrideDepth - OverrideSlots);
        // The depth has already been lowered, so this is the index the override pushed to. Should
        // the entry not be there, the current layer becomes 0 instead of a read past the end.
        CurrentLayerID = at < deepOverrides.size() ? deepOverrides[at] : 0;
        deepOverrides.resize(at);
    }
}

// Makes sure work does not go to a locked layer. The current layer is kept if unlocked; otherwise
// Constructions is tried, then the first usable user layer, and as a last resort Constructions is
// unlocked after a message.
void NextUnlockedLayer() {
    if (!LayerIsLocked(CurrentLayerID)) return;
    std::int32_t candidate = ConstructionsLayerID;
    bool unlocked = false;
    if (LayerIsLocked(ConstructionsLayerID)) {
        // FirstUsableLayer returns 0 when it finds nothing, and the candidate then stays
        // Constructions, which the next test takes as "no layer left".
        if (const std::int32_t usable = FirstUsableLayer()) candidate = usable;
        if (candidate == ConstructionsLayerID) {
            TREVAST_MODULE::MsgBoxSub(STDFMT_MODULE::StdFmtMsg("All of the available user layers are locked. "
                                                               "Constructions layer will be unlocked."),
                                      64);
            // The row is sought anew because the edit applies to whichever row the shared
            // recordset is on at that moment.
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

bool OverflowWarned = false;

namespace layer_lists {

// Closes a recordset that may be half made; nothing inside reaches the caller.
void CloseQuietly(std::unique_ptr<dao::Recordset>& rs) {
    // Closing errors are swallowed so that they cannot hide the error being handled. The pointer
    // is cleared afterwards, so a second call does nothing.
    if (rs) vb::resumeNext([&] { rs->close(); });
    rs.reset();
}

// The control as a late-bound object for an extension: the face does not own it.
Variant ControlValue(platform::forms::Object& control) {
    // The shared pointer has an empty owner and merely points at the control, so releasing the
    // face never destroys it. The value must therefore not be used after the control is gone.
    auto face = panelkit::formsObjectFace(std::shared_ptr<platform::forms::Object>(std::shared_ptr<void>(), &control));
    return Variant::adopt(face.detach());
}

void AddListItem(platform::forms::Object& control, const std::string& text, std::int32_t data) {
    control.call("AddItem", {Variant::from_utf8(text)});
    // The control says where it put the item, since a sorted list need not append it. The id is
    // then attached to that very index.
    const Variant index = control.get("NewIndex");
    control.put("ItemData", Variant(data), {index});
}

// True when the first LayerConfig row of the code says Hidden.
bool HiddenByConfig(dao::Recordset& config, const Variant& code) {
    // A layer without a code, or with a code that has no configuration row, is shown. The search
    // moves the configuration recordset, which LoadLayers opens in Position order, so "first"
    // means the lowest position.
    if (IsNull(code)) return false;
    if (!config.find_first("Code=" + std::to_string(vb::CLng(code)))) return false;
    return vb::CBool(config["Hidden"].value());
}

}  // namespace layer_lists

void RefreshLayers() { TREVAST_MODULE::Broadcast("RefreshLayers"); }

// Fills a list or combo control with the layers by name, each item carrying its layer id. Inactive
// layers and those hidden by the configuration are left out.
void LoadLayers(platform::forms::Object& control, std::int16_t& options) {
    {
        // Extensions are asked first: a result of 0 from Fire ends the call with the control
        // untouched here. The block releases the borrowed control value before the module's own
        // loading begins.
        Variant offer[2] = {layer_lists::ControlValue(control), Variant(options)};
        if (ShellExtensionManager().Fire("LayerSink", "LoadLayers", offer, 2) == 0) return;
    }
    std::unique_ptr<dao::Recordset> layers, config;
    try {
        layers = LayersDatabase().open_recordset("SELECT * FROM Layers ORDER BY Name", dao::Database::Kind::Dynaset,
                                                 dao::Database::ReadOnlyOption);
        config = DBMGR_MODULE::Opened(DBMGR_MODULE::ConfigDB)
                     .open_recordset("SELECT * FROM LayerConfig ORDER BY Position", dao::Database::Kind::Dynaset,
                                     dao::Database::ReadOnlyOption);
        // Cleared only after both recordsets are open, so a failure to open them leaves the old
        // list in place and goes on to the caller.
        control.call("Clear");
    } catch (...) {
        layer_lists::CloseQuietly(layers);
        layer_lists::CloseQuietly(config);
        throw;
    }
    // From here on a database or control error is not passed on: the loop stops, and the clean-up
    // below still runs.
    try {
        for (; !layers->eof(); layers->move_next()) {
            const std::int32_t id = vb::CLng((*layers)["LayerID"].value());
            if (!TREVAST_MODULE::HookLayerIsActive(id)) continue;
            if (layer_lists::HiddenByConfig(*config, (*layers)["Code"].value())) continue;
            layer_lists::AddListItem(control, MakeLayerDescFromDS(*layers, options), id);
        }
    } catch (const vb::VbError& e) {
        // The items taken so far stay; only a full control is worth telling the user about.
        if (e.number() == vb::err::OutOfMemory) LayerListOverflowWarning();
    }
    layer_lists::CloseQuietly(layers);
    layer_lists::CloseQuietly(config);
}

// The selection has to follow the load, because loading clears the control and the items get new
// indexes.
void RefreshLayerList(platform::forms::Object& control, std::int16_t options) {
    LoadLayers(control, options);
    VALUE_MODULE::SelectListItemData(control, CurrentLayerID);
}

// Shown once and then silent until the flag is reset. The flag is set before the message, so
// another list loaded while the box is open cannot bring up a second one.
void LayerListOverflowWarning() {
    if (OverflowWarned) return;
    OverflowWarned = true;
    TREVAST_MODULE::MsgBoxSub(STDFMT_MODULE::StdFmtMsg("WARNING: Due to Operating System limits it is not possible "
                                                       "to display all of the loaded layer names."),
                              64);
}

// Offers exactly two entries for a deleted feature: Deletions, and the layer it came from. If that
// layer has no name to show, the second entry carries id 0, which callers must not take for a
// layer.
void LoadEnquiryLayerCombo(platform::forms::Object& control, const platform::com::Late& feature, std::int32_t areaID,
                           std::int32_t featureID) {
    const std::int32_t previous = FEATURES_MODULE::GetFeatureOldLayer(feature, featureID, areaID);
    const std::string name = GetLayerName(previous);
    if (vb::CLng(control.get("ListCount")) > 0) control.call("Clear");
    layer_lists::AddListItem(control, "Deletions", DeletionsLayerID);
    if (name.empty())
        layer_lists::AddListItem(control, "Unknown Previous Layer", 0);
    else
        layer_lists::AddListItem(control, name, previous);
}

// Seeks first because MakeLayerDesc describes whatever row is current. An unknown layer gives an
// empty text.
std::string GetLayerDescription(std::int32_t& layerID, std::int16_t options) {
    if (!SeekLayer(layerID)) return {};
    return MakeLayerDesc(options);
}

// Builds the text from the row the given recordset is on, without moving it. The parts come in a
// fixed order, leading mark, line sample, name; with neither option bit set the result is the bare
// name.
std::string MakeLayerDescFromDS(dao::Recordset& layers, std::int16_t options) {
    std::string text;
    if (options & LayerDescLeadingMark) text += FieldSeparator;
    if (options & LayerDescSample) {
        // A Null colour or style is the caller's error (94), as the conversions raise it.
        const std::int32_t colour = vb::CLng(layers["Color"].value());
        const std::string style = vb::CStr(layers["OutlineStyle"].value());
        text += LISTMARKERS_MODULE::ListMarker1 + "DR" + "M!+20,+50:" + "C=" + std::to_string(colour) + "/" + style +
                ":" + "D+20,+0:M-20,+1:D+20,+0:M!+20,+0.";
    }
    text += VALUE_MODULE::ChangeNul(layers["Name"].value());
    return text;
}

// The shared recordset must already be on the wanted row; no seek is made here.
std::string MakeLayerDesc(std::int16_t options) { return MakeLayerDescFromDS(Layers(), options); }

// Replaces the layer tables of the standard configuration with the document's. Returns false on a
// database error, after closing what was open and rolling back the transaction if it had begun.
bool StoreLayerConfig() {
    std::shared_ptr<dao::Database> standard;
    try {
        standard = dao::Engine::instance().workspace().open(TREVAST_MODULE::TrevastDir + "CONFIG.MDB");
    } catch (const vb::VbError&) {
        return false;
    }
    constexpr const char* tag = "CONFIG::StoreLayerConfig";
    constexpr const char* tables[] = {"Layers", "LayerGroups", "LayerGroupMembers"};
    std::unique_ptr<dao::Recordset> source, target;
    // Tells the handler whether there is a level to roll back. Without it, a failure to begin
    // would roll back a level opened by someone else.
    bool begun = false;
    try {
        TREVAST_MODULE::ObBeginTrans(tag);
        begun = true;
        // All the tables are emptied before any is filled, so that the counter numbers claimed
        // below cannot clash with old rows.
        for (const char* table : tables) standard->execute(std::string("DELETE FROM ") + dao::quote_name(table));
        for (const char* table : tables) {
            source = LayersDatabase().open_recordset(table);
            target = standard->open_recordset(table);
            for (DBMGR_MODULE::TryMoveFirst(*source); !source->eof(); source->move_next()) {
                target->add_new();
                dao::FieldList fields = source->fields();
                for (int i = 0; i < fields.count(); ++i) {
                    const dao::Field from = fields.at(i);
                    // Fields are matched by name, so the two tables may list their columns in a
                    // different order.
                    dao::Field to = (*target)[from.name()];
                    // A counter takes the document's number, so that the group members and the
                    // layer codes still name the same rows.
                    if (to.attributes() & dao::FieldDef::AutoIncrement)
                        to.claim_number(from.value());
                    else
                        to.set_value(from.value());
                }
                target->update();
            }
            layer_lists::CloseQuietly(source);
            layer_lists::CloseQuietly(target);
        }
        // Pseudo rows are copied and then removed. Group members have to go before their groups,
        // because the subquery finds them through the group rows that the last statement deletes.
        standard->execute("DELETE FROM Layers WHERE Pseudo = True");
        standard->execute(
            "DELETE FROM LayerGroupMembers WHERE GroupID IN (SELECT ID FROM LayerGroups WHERE Pseudo = True)");
        standard->execute("DELETE FROM LayerGroups WHERE Pseudo = True");
        TREVAST_MODULE::ObCommitTrans(tag);
        begun = false;
    } catch (const vb::VbError&) {
        layer_lists::CloseQuietly(source);
        layer_lists::CloseQuietly(target);
        if (begun) vb::resumeNext([&] { TREVAST_MODULE::ObRollback(tag); });
        vb::resumeNext([&] { standard->close(); });
        return false;
    }
    standard->close();
    return true;
}

// ---- deletion ----

namespace layer_delete {

// Whole percentages, halves to the even neighbour (12.5 is 12, 37.5 is 38).
std::int16_t Percent(double value) { return static_cast<std::int16_t>(std::nearbyint(value)); }

using AREAS_MODULE::LoadedArea;
using AREAS_MODULE::LoadedAreas;

// The table name cannot be a parameter and is quoted into the text, while the layer id is bound to
// the placeholder.
std::int32_t CountOnLayer(std::int32_t areaID, std::int32_t layerID) {
    const Variant layer[] = {Variant(layerID)};
    auto count = AREAS_MODULE::AreaTableDatabase(areaID).open_recordset(
        "SELECT Count(*) AS N FROM " + dao::quote_name(AREAS_MODULE::AreaTableName(areaID)) + " WHERE LayerID = ?",
        dao::Database::Kind::Dynaset, dao::Database::ReadOnlyOption, layer);
    const std::int32_t n = vb::CLng((*count)["N"].value());
    count->close();
    return n;
}

// The loaded areas with the default area (1) in front when it holds features of the layer:
// area 1 has no Areas row, yet its table holds features like any sheet's, and a layer whose
// features lie there would otherwise count as empty and leave them behind under no layer.
// Its table lies in the working database, which stays writable: it never blocks.
std::vector<LoadedArea> AreasToClear(std::int32_t layerID) {
    std::vector<LoadedArea> areas = LoadedAreas();
    const bool listed = std::any_of(areas.begin(), areas.end(), [](const LoadedArea& a) { return a.id == 1; });
    if (!listed && CountOnLayer(1, layerID) > 0) areas.insert(areas.begin(), {1, false, "Default"});
    return areas;
}

// The ids are read before the first feature goes: destroying one removes its row.
std::vector<std::int32_t> FeatureIDsOnLayer(std::int32_t areaID, std::int32_t layerID) {
    std::vector<std::int32_t> ids;
    const Variant layer[] = {Variant(layerID)};
    auto rows = AREAS_MODULE::AreaTableDatabase(areaID).open_recordset(
        "SELECT FeatureID FROM " + dao::quote_name(AREAS_MODULE::AreaTableName(areaID)) + " WHERE LayerID = ?",
        dao::Database::Kind::Dynaset, dao::Database::ReadOnlyOption, layer);
    for (; !rows->eof(); rows->move_next()) ids.push_back(vb::CLng((*rows)["FeatureID"].value()));
    rows->close();
    return ids;
}

}  // namespace layer_delete

// Deletes a layer and the features on it, in a fixed order: refuse, ask, check for read-only
// sheets, destroy the features, remove the row, clear the undo list. Nothing is changed before the
// questions and the check are through.
void DeleteLayer(std::int32_t& layerID) {
    using TREVAST_MODULE::MsgBoxFn;
    using TREVAST_MODULE::MsgBoxSub;
    using STDFMT_MODULE::StdFmtMsg;
    std::unique_ptr<dao::Recordset> layer;
    try {
        // A recordset of its own is used instead of the shared one, so that look-ups made while
        // features are destroyed do not move this row or change its index.
        layer = LayersDatabase().open_recordset("Layers");
        layer->set_index("LayerIDIDX");
        if (!layer->seek("=", Variant(layerID))) {
            MsgBoxSub(StdFmtMsg("Layer ^1 does not exist.", {Variant(layerID)}), 64);
            layer_lists::CloseQuietly(layer);
            return;
        }
        const std::string name = VALUE_MODULE::ChangeNul((*layer)["Name"].value());
        const Variant nameValue = Variant::from_utf8(name);
        if (vb::CBool((*layer)["SystemLayer"].value())) {
            MsgBoxSub(StdFmtMsg("The layer '^1' cannot be deleted", {nameValue}), 64);
            layer_lists::CloseQuietly(layer);
            return;
        }
        // Both tests are needed: the default area has no Areas row, so its table is counted
        // separately.
        const bool empty = AREAS_MODULE::LayerHasNoFeatures(layerID) && layer_delete::CountOnLayer(1, layerID) == 0;
        // An empty layer takes one question, a layer with features two. Only 7 in the first
        // question, or 2 in the second, declines here; any other answer goes on.
        const bool confirmed =
            empty ? MsgBoxFn(StdFmtMsg("Are you sure you wish to delete layer '^1' ?", {nameValue}), 36) != 7
                  : MsgBoxFn(StdFmtMsg("Layer '^1' still has features in it.^nIf you wish to keep them, Cancel this "
                                       "operation.^nPress OK to delete the '^1' layer and its features",
                                       {nameValue}),
                             65) != 2;
        if (!confirmed ||
            (!empty && MsgBoxFn(StdFmtMsg("Deleting a layer that contains features is NOT undoable.^nAre you sure?"),
                                52) == 7)) {
            layer_lists::CloseQuietly(layer);
            return;
        }
        if (!empty) {
            const std::vector<AREAS_MODULE::LoadedArea> areas = layer_delete::AreasToClear(layerID);
            if (!areas.empty()) {
                const double count = static_cast<double>(areas.size());
                PLEASEWAIT_MODULE::PleaseWaitBegin(StdFmtMsg("Validating Deletion Of '^1'", {nameValue}));
                bool blocked = false;
                // All areas are checked before any feature is destroyed. Finding a read-only sheet
                // halfway through the deletion would leave the layer partly emptied, with no undo.
                for (std::size_t i = 0; i < areas.size() && !blocked; ++i) {
                    if (areas[i].readOnly && layer_delete::CountOnLayer(areas[i].id, layerID) > 0) blocked = true;
                    PLEASEWAIT_MODULE::PleaseWaitProgress(layer_delete::Percent((i + 1) * 100.0 / count));
                }
                PLEASEWAIT_MODULE::PleaseWaitEnd();
                if (blocked) {
                    MsgBoxSub(StdFmtMsg("The layer cannot be deleted since a read-only sheet contains features in "
                                        "this layer."),
                              48);
                    layer_lists::CloseQuietly(layer);
                    return;
                }

                TREVAST_MODULE::CloseEnquiryForms();
                PLEASEWAIT_MODULE::PleaseWaitBegin("");
                const platform::com::Late document(TREVAST_MODULE::MapDocument);
                // The base is the percentage covered by finished areas. The -1 matches no
                // percentage, so the first one reached is always shown.
                std::int16_t base = 0, passed = -1;
                int done = 0;
                for (const AREAS_MODULE::LoadedArea& area : areas) {
                    PLEASEWAIT_MODULE::PleaseWaitCaption(StdFmtMsg("Deleting Features In '^1^nFrom ^2",
                                                                   {nameValue, Variant::from_utf8(area.name)}));
                    const std::vector<std::int32_t> ids = layer_delete::FeatureIDsOnLayer(area.id, layerID);
                    const double features = static_cast<double>(ids.size());
                    for (std::size_t k = 0; k < ids.size(); ++k) {
                        // Ids of compound objects are passed over, but they still count towards
                        // the progress.
                        if (!COMPOUND_MODULE::FeatureIsCompound(area.id, ids[k]))
                            ENGINECALL::Engine([&] {
                                document.call("DestroyFeature", {Variant(area.id), Variant(ids[k])});
                            });
                        // Each area gets an equal share of the bar. With 2 areas, the second
                        // holding 4 features, its first feature gives 50 + 100 / 8 = 62.5, shown
                        // as 62. An area without features never reaches this division.
                        const std::int16_t percent =
                            layer_delete::Percent(base + (k + 1) * 100.0 / (features * count));
                        // The dialog is updated only when the whole percentage changes, not once
                        // for each of what may be thousands of features.
                        if (percent != passed) {
                            PLEASEWAIT_MODULE::PleaseWaitProgress(percent);
                            passed = percent;
                        }
                    }
                    ++done;
                    // Worked out anew from the number of finished areas, so rounding does not
                    // build up: three areas end at 33, 67 and 100.
                    base = layer_delete::Percent(done * 100.0 / count);
                    PLEASEWAIT_MODULE::PleaseWaitProgress(base);
                    passed = base;
                }
                PLEASEWAIT_MODULE::PleaseWaitEnd();
            }
        }

        // Receivers of the engine's reports may have moved nothing of ours, but the row is
        // sought again before it goes.
        if (layer->seek("=", Variant(layerID))) layer->remove();
        layer_lists::CloseQuietly(layer);

        // Runs for an empty layer too. It comes after the row is removed, so no undo step recorded
        // before the deletion remains.
        ENGINECALL::Engine([&] {
            const platform::com::Late document(TREVAST_MODULE::MapDocument);
            ENGINECALL::ObjectOf(document.get("Undo")).call("ClearTransactions");
        });

        // Set before the broadcast, because a list rebuilt through RefreshLayerList selects the
        // current layer, and that may have been the one just deleted.
        CurrentLayerID = ConstructionsLayerID;
        RefreshLayers();
        std::int32_t constructions = ConstructionsLayerID;
        SetDefaultLayer(constructions);
    } catch (const vb::VbError& e) {
        layer_lists::CloseQuietly(layer);
        // A progress dialog left open by the failing step goes too.
        PLEASEWAIT_MODULE::PleaseWaitEnd();
        MsgBoxSub(StdFmtMsg("Unexpected Error:^n^1", {Variant::from_utf8(e.description())}), 48);
    }
}

}  // namespace LAYERS_MODULE
