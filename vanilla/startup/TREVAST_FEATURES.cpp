// The main module's services on single features: the MapText row of a new text, deleting a
// feature and the user's delete command on the selection, a duplicated attribute row, the
// layer of a new symbol, the document's shapes; and the import's error report the readers of
// files call.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/com/late.h"
#include "platform/com/variant.h"
#include "platform/dao/dao.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"
#include "vanilla/attribforms/ATTRMGR_MODULE.h"
#include "vanilla/docdb/COMPOUND_MODULE.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/FEATURES_MODULE.h"
#include "vanilla/docdb/LAYERS_MODULE.h"
#include "vanilla/docdb/RECODE_MODULE.h"
#include "vanilla/docdb/UNDO_MODULE.h"
#include "vanilla/host/STATIONS_MODULE.h"
#include "vanilla/host/clsShellExtensionManager.h"
#include "vanilla/services/SCREEN_MODULE.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/services/VALUE_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace TREVAST_MODULE {

namespace com = platform::com;
namespace dao = platform::dao;
namespace vb = platform::vb;
using com::Late;
using com::Variant;
using STDFMT_MODULE::StdFmtMsg;

bool AddTextOnImport = false;
bool DebugFlag = false;

namespace {

constexpr std::int32_t kClassSymbol = 0xB0000;
constexpr std::int32_t kClassAnnotation = 0x510000;
constexpr std::int16_t kExclamation = 48;
constexpr std::int16_t kInformation = 64;
// The system modal values are sums of message box flags: 4144 is 4096 (system modal) + 48
// (exclamation), 4148 adds 4 for Yes and No buttons, and 4132 is 4096 + 32 (question) + 4.
constexpr std::int16_t kSystemModalExclamation = 4144;
constexpr std::int16_t kSystemModalYesNoExclamation = 4148;
constexpr std::int16_t kSystemModalYesNoQuestion = 4132;
constexpr std::int16_t kYes = 6;

// Wraps MapDocument anew at each call, so callers follow the current document. It does not test
// for a missing one; DocumentIncludesShape does that itself before calling.
Late FeaturesDocument() { return Late(MapDocument); }

// The document's undo manager, its group opened with the tag; `end` closes one level.
Late FeaturesUndoManager() {
    // This only fetches the manager. The group is opened by the caller's own "Begin", which the
    // caller must match with one "end" on both its normal and its failing path.
    return ENGINECALL::Engine([] { return Late(FeaturesDocument().get("Undo")); });
}
void FeaturesUndoCall(const Late& undo, const char* member, std::initializer_list<Variant> args = {}) {
    ENGINECALL::Engine([&] { undo.call(member, args); });
}

// A selected feature as the delete command walks it, read before anything changes.
struct SelectedFeature {
    Late feature;
    std::int32_t areaID = 0, featureID = 0;
};

// Copies the live selection into a list, so that callers can deselect and delete without
// disturbing a walk in progress. With no selection object the list is empty.
std::vector<SelectedFeature> FeaturesSelected() {
    std::vector<SelectedFeature> features;
    ENGINECALL::Engine([&] {
        const Late selection = ENGINECALL::ObjectOf(FeaturesDocument().get("Selection"));
        if (!selection) return;
        selection.call("First");
        for (;;) {
            // "Next" both returns a feature and moves on, and Nothing marks the end, so it must be
            // called exactly once per turn, after "First" has gone back to the start.
            const Late feature = ENGINECALL::ObjectOf(selection.call("Next"));
            if (!feature) break;
            features.push_back(
                {feature, vb::CLng(feature.get("AreaID")), vb::CLng(feature.get("ID"))});
        }
    });
    return features;
}

// A symbol's shape name; a feature of a kind without one has none.
std::string FeaturesShapeName(const Late& feature) {
    // Stays empty when the property cannot be read, because resumeNext swallows the error. A
    // comparison with a real shape name then simply fails.
    std::string name;
    vb::resumeNext([&] { ENGINECALL::Engine([&] { name = VALUE_MODULE::ChangeNul(feature.get("ShapeName")); }); });
    return name;
}

std::int32_t FeaturesSelectionSize() {
    return ENGINECALL::Engine([] { return vb::CLng(FeaturesDocument().get("SelectionSize")); });
}

void FeaturesSelectionClear() {
    ENGINECALL::Engine([] { FeaturesDocument().call("SelectionClear"); });
}

}  // namespace

bool DebugState() { return DebugFlag; }

// Everything is read from the feature before the new row starts, so a failing engine call leaves
// no half-filled row in the MapText table.
void AddMapTextRecord(std::int32_t areaID, std::int32_t featureID, const Late& feature) {
    std::string text;
    ENGINECALL::Engine([&] { text = VALUE_MODULE::ChangeNul(feature.get("Text")); });
    // A text that is only a number gets no row at all unless AddPureNumerics is set: "125" is left
    // out, "12A" is stored.
    if (vb::IsNumeric(Variant::from_utf8(text)) && !AddPureNumerics) return;
    double x = 0, y = 0;
    bool annotation = false;
    ENGINECALL::Engine([&] {
        // Index 0 is the feature's first point; the row keeps that one position however many
        // points the feature has.
        x = vb::CDbl(feature.get("PointX", {Variant(std::int32_t{0})}));
        y = vb::CDbl(feature.get("PointY", {Variant(std::int32_t{0})}));
        annotation = vb::CBool(feature.call("IsKindOf", {Variant(kClassAnnotation)}));
    });
    dao::Recordset& mapText = DBMGR_MODULE::Opened(DBMGR_MODULE::MapTextTable);
    dao::Database& db = DBMGR_MODULE::Opened(DBMGR_MODULE::TrevastDB);
    mapText.add_new();
    try {
        mapText["AreaID"].set_value(Variant(areaID));
        mapText["FeatureID"].set_value(Variant(featureID));
        // The column gets at most 30 characters: of a text of 45, the first 30 are stored. The
        // numeric test above looked at the whole text.
        mapText["Text"].set_value(Variant::from_utf8(vb::Left(text, 30)));
        mapText["X"].set_value(Variant(x));
        mapText["Y"].set_value(Variant(y));
        mapText["Annotation"].set_value(Variant(annotation));
        // Stores the row, journals it and makes it the current row.
        UNDO_MODULE::AddNewRecordUpdate(db, mapText);
    } catch (...) {
        // The recordset is shared and stays open, so the unfinished row must be dropped before the
        // error goes on; otherwise the next user would find it in the middle of an addition.
        DBMGR_MODULE::DropPendingRow(mapText);
        throw;
    }
}

// Deletes by recoding the feature to the deletions layer, with its former state kept for undo. A
// run-time error is shown here and not passed on, so DeleteSelection goes on with its next
// feature. The undo group opened here nests inside the caller's, if there is one.
void DeleteFeature(std::int32_t areaID, std::int32_t featureID) {
    Late undo;
    // Set only once "Begin" has succeeded, so the handler never sends an "end" for a group that
    // was not opened.
    bool groupOpen = false;
    try {
        undo = FeaturesUndoManager();
        FeaturesUndoCall(undo, "Begin", {Variant(UNDO_MODULE::TagDeleteFeatures)});
        groupOpen = true;
        // The engine's silent look-up: a feature it does not hold is no error here.
        const Late feature = ENGINECALL::Engine([&] {
            return ENGINECALL::ObjectOf(
                FeaturesDocument().call("TryFindFeature", {Variant(areaID), Variant(featureID)}));
        });
        if (feature) {
            std::int16_t flags = 0;
            std::int32_t layer = 0;
            FEATURES_MODULE::GetFeatureLayerAndFlags(feature, featureID, areaID, flags, layer);
            // A feature deleted already is not recoded again.
            if (layer != LAYERS_MODULE::DeletionsLayerID) {
                // Must come before the recoding: the undo entry has to hold the feature as it was,
                // with its old layer.
                const std::string text = UNDO_MODULE::SerialiseFeature(areaID, featureID);
                FeaturesUndoCall(undo, "Add", {Variant::from_utf8(text)});
                RECODE_MODULE::RecodeToDeleted(Late(), featureID, areaID, layer);
            }
            const std::int32_t classID = ENGINECALL::Engine([&] { return vb::CLng(feature.get("ClassID")); });
            // A total-station set-up; layer 0 (no stations layer found) is nobody's station.
            if (classID == kClassSymbol && layer != 0 && layer == LAYERS_MODULE::StationsLayerID) {
                STATIONS_MODULE::DeleteBacksight(areaID, featureID);
                STATIONS_MODULE::DeleteStationObservations(areaID, featureID);
                dao::Recordset& stations = DBMGR_MODULE::Opened(DBMGR_MODULE::StationsTable);
                // Seek works through the current index, so the index is chosen first. The key is
                // the area id and then the feature id; when no row matches, there is nothing to
                // delete.
                stations.set_index("FeatureUIDIDX");
                if (stations.seek("=", Variant(areaID), Variant(featureID)))
                    UNDO_MODULE::DeleteRecord(DBMGR_MODULE::Opened(DBMGR_MODULE::TrevastDB), stations);
            }
            // Outside the layer test above, so listeners are told and the feature is refreshed
            // even when it was on the deletions layer already.
            NotifyFeatureDeleted(feature, areaID, featureID);
            RefreshFeature(feature, areaID, featureID, 0);
            ENGINECALL::Engine([&] { feature.call("Touch"); });
        }
        // Cleared before the call, so that a failing "end" is not sent a second time by the
        // handler.
        groupOpen = false;
        FeaturesUndoCall(undo, "end");
    } catch (const vb::VbError& e) {
        // Guarded, so that a second failure while closing the group does not hide the error about
        // to be shown.
        if (groupOpen) vb::resumeNext([&] { FeaturesUndoCall(undo, "end"); });
        MsgBoxSub(StdFmtMsg("An error has occurred in DeleteFeature: ^1.", {Variant::from_utf8(e.description())}),
                  kExclamation);
    }
}

// Works in stages: check and classify the whole selection, ask the user, then delete. Ordinary
// features go through DeleteFeature within one undo group and transaction; constructions are left
// to the map document. The two kinds are not deleted in one run.
void DeleteSelection() {
    namespace l = LAYERS_MODULE;
    if (FeaturesSelectionSize() < 1) {
        MsgBoxSub(StdFmtMsg("There is nothing selected to delete."), kExclamation);
        return;
    }
    const std::vector<SelectedFeature> selected = FeaturesSelected();
    std::int32_t constructions = 0, deleted = 0, ordinary = 0;
    bool onLasers = false;
    // Runs parallel to the selected list, one entry per feature in the same order, so that index i
    // means the same feature in both when the others are deselected below.
    std::vector<bool> isConstruction;
    for (const SelectedFeature& s : selected) {
        // One feature that may not be changed cancels the whole command. The test runs in this
        // first loop, before any feature has been altered.
        if (!RECODE_MODULE::FeatureIsUpdatable(s.feature, false)) {
            MsgBoxSub(StdFmtMsg("Selection contains features which are^nlocked or too close to the edge of the^n"
                                "loaded write permission area^n^nTap OK to cancel operation."),
                      kSystemModalExclamation);
            FeaturesSelectionClear();
            return;
        }
        std::int16_t flags = 0;
        std::int32_t layer = 0;
        FEATURES_MODULE::GetFeatureLayerAndFlags(s.feature, s.featureID, s.areaID, flags, layer);
        const bool construction = layer == l::ConstructionsLayerID;
        isConstruction.push_back(construction);
        // Each feature falls into one group only. Those on the deletions layer count as neither
        // construction nor ordinary, so a selection of nothing else brings no question and is
        // merely cleared.
        if (construction)
            ++constructions;
        else if (layer == l::DeletionsLayerID)
            ++deleted;
        else
            ++ordinary;
        // Any laser feature of the selection lets the laser extension go, not only the last.
        if (layer != 0 && layer == l::LasersLayerID) onLasers = true;
    }

    const std::int32_t size = FeaturesSelectionSize();
    // With 2 constructions among 5 selected features the question appears. With 5 of 5 it does
    // not, and they go straight to the document's own deletion below. With none, the ordinary
    // branch decides.
    if (constructions >= 1 && constructions != size) {
        const std::string question = StdFmtMsg(
            "Selection contains both construction and^nnon-construction features; they cannot be^ndeleted "
            "together in one operation.^n^nDo you want to delete only^nthe CONSTRUCTION data?");
        if (MsgBoxFn(question, kSystemModalYesNoExclamation) != kYes) {
            FeaturesSelectionClear();
            return;
        }
        // Only the constructions stay selected; the ids were read before the first change.
        ENGINECALL::Engine([&] {
            for (std::size_t i = 0; i < selected.size(); ++i)
                if (!isConstruction[i])
                    FeaturesDocument().call("DeselectFeature",
                                            {Variant(selected[i].areaID), Variant(selected[i].featureID)});
        });
    } else if (ordinary >= 1) {
        // Asked whenever an ordinary feature is selected, whatever else is.
        const std::string question =
            StdFmtMsg("Delete selected ^1{feature?|features?}", {Variant(static_cast<std::int16_t>(ordinary > 1 ? 1 : 0))});
        if (MsgBoxFn(question, kSystemModalYesNoQuestion) == kYes) {
            if (onLasers) ShellExtensionManager().Unload("Laser");
            constexpr const char* kTag = "TREVAST::DeleteSelection";
            const Late undo = FeaturesUndoManager();
            // This outer level encloses the groups that DeleteFeature opens for each feature, and
            // needs exactly one "end" of its own, here or in the handler.
            FeaturesUndoCall(undo, "Begin", {Variant(UNDO_MODULE::TagDeleteFeatures)});
            bool inTransaction = false;
            try {
                ObBeginTrans(kTag);
                inTransaction = true;
                // The laser symbol goes last, after everything that may refer to it.
                std::optional<std::pair<std::int32_t, std::int32_t>> laser;
                for (const SelectedFeature& s : selected) {
                    // A feature whose shape name cannot be read gives an empty name and is deleted
                    // in this first pass.
                    if (FeaturesShapeName(s.feature) == "Laser")
                        laser = {s.areaID, s.featureID};
                    else
                        DeleteFeature(s.areaID, s.featureID);
                }
                if (laser) DeleteFeature(laser->first, laser->second);
                // Cleared before the commit, so a commit that fails is not followed by a rollback;
                // the flag is set only after the transaction has begun.
                inTransaction = false;
                ObCommitTrans(kTag);
            } catch (...) {
                // Each clean-up step is guarded by itself: a failing rollback must neither keep
                // the undo group open nor replace the error that is rethrown.
                if (inTransaction) vb::resumeNext([&] { ObRollback(kTag); });
                vb::resumeNext([&] { FeaturesUndoCall(undo, "end"); });
                FeaturesSelectionClear();
                throw;
            }
            FeaturesUndoCall(undo, "end");
        }
    }
    // Constructions have no lasting rows: the map document deletes them itself.
    if (constructions >= 1)
        ENGINECALL::Engine([] { FeaturesDocument().call("SelectionDelete"); });
    // Reached after a No to the ordinary question as well, so the selection ends empty whichever
    // way the user answers.
    FeaturesSelectionClear();
}

namespace {

// Appends to `table` a copy of the row `source` stands on, detached from any feature; raises.
void AppendAttribCopy(dao::Database& db, dao::Recordset& table, dao::Recordset& source) {
    // Read first: once the new row starts, a source that is the table reads the new row.
    std::vector<std::pair<std::string, Variant>> values;
    const dao::FieldList fields = source.fields();
    for (int i = 0; i < fields.count(); ++i) {
        const dao::Field field = fields.at(i);
        // Upper case makes the comparison independent of how the table spells its columns:
        // "FeatureID" and "FEATUREID" are both left out. The original spelling is kept for the
        // copy.
        const std::string name = vb::UCase(field.name());
        if (name == "FEATUREID" || name == "AREAID") continue;
        values.emplace_back(field.name(), field.value());
    }
    table.add_new();
    try {
        for (const auto& [name, value] : values) table[name].set_value(value);
        // Detached from any feature until the caller gives it the duplicate's ids.
        table["AreaID"].set_value(Variant(std::int32_t{0}));
        table["FeatureID"].set_value(Variant(std::int32_t{0}));
        UNDO_MODULE::AddNewRecordUpdate(db, table);
    } catch (...) {
        // Ends the pending addition before the error goes on, which matters most when the table is
        // the caller's own recordset.
        DBMGR_MODULE::DropPendingRow(table);
        throw;
    }
}

void DuplicateAttribFailed(const vb::VbError& e) {
    MsgBoxSub(StdFmtMsg("An error has occurred in DuplicateAttribRecord: ^1", {Variant::from_utf8(e.description())}),
              kExclamation);
}

}  // namespace

// Opens a recordset of its own on the named table, so the new row does not move the caller's
// source. False means the error has already been shown to the user.
bool DuplicateAttribRecord(std::string_view tableName, dao::Recordset& source) {
    try {
        dao::Database& db = DBMGR_MODULE::Opened(ATTRMGR_MODULE::AttribsDB);
        auto copy = db.open_recordset(tableName);
        AppendAttribCopy(db, *copy, source);
        copy->close();
        return true;
    } catch (const vb::VbError& e) {
        DuplicateAttribFailed(e);
        return false;
    }
}

// Adds through the caller's recordset, which then stands on the new row, ready to take the
// duplicate's ids. Table and source may be the same recordset, since the values are read before
// the row starts.
bool DuplicateAttribRecord(dao::Recordset& table, dao::Recordset& source) {
    try {
        AppendAttribCopy(DBMGR_MODULE::Opened(ATTRMGR_MODULE::AttribsDB), table, source);
        return true;
    } catch (const vb::VbError& e) {
        DuplicateAttribFailed(e);
        return false;
    }
}

void TouchObject(std::int32_t areaID, std::int32_t featureID) { COMPOUND_MODULE::FeatureTouch(areaID, featureID); }

// The three fixed kinds are matched exactly, including case. Other kinds are looked up as layer
// names only when MapSymbolsToLayers is set.
std::int32_t LayerForSymbolKind(std::string_view kind) {
    namespace l = LAYERS_MODULE;
    std::int32_t layer = 0;
    if (kind == "Station")
        layer = l::StationsLayerID;
    else if (kind == "Photo")
        layer = l::CameraImageLayerID;
    else if (kind == "Sketch")
        layer = l::SketchesLayerID;
    else if (MapSymbolsToLayers)
        layer = l::GetLayerByName(std::string(kind));
    // 0 means no layer was found, for the fixed kinds too: a "Station" while StationsLayerID is 0
    // goes on the current layer.
    return layer != 0 ? layer : l::GetCurrentLayer();
}

bool DocumentIncludesShape(std::string_view name) {
    // Without a document the answer is no rather than an error, so this can be asked before a map
    // is open.
    if (!MapDocument) return false;
    return ENGINECALL::Engine([&] {
        const Late shapes = ENGINECALL::ObjectOf(FeaturesDocument().get("Shapes"));
        // The first test guards the second: a document with no shapes object gives false without a
        // call on Nothing.
        return shapes && vb::CBool(shapes.call("IncludesShape", {Variant::from_utf8(std::string(name))}));
    });
}

void ReportImportError(const Variant& fileName, const Variant& first, const Variant& second) {
    // A batch of several files counts the failure in its summary instead.
    if (ImportTotal < 2)
        MsgBoxSub(StdFmtMsg("Error importing '^1'. ", {Variant::from_utf8(VALUE_MODULE::ChangeNul(fileName))}) +
                      VALUE_MODULE::ChangeNul(first) + "\n" + VALUE_MODULE::ChangeNul(second),
                  kInformation);
    // Runs whether or not the message was shown, so the windows are also updated after a failure
    // within a batch.
    SCREEN_MODULE::UpdateAllWindows();
}

}  // namespace TREVAST_MODULE
