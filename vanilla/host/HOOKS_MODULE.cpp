#include "vanilla/host/HOOKS_MODULE.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/com/variant.h"
#include "platform/dao/dao.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/files.h"
#include "platform/vb/strings.h"
#include "vanilla/attribforms/ATTRMGR_MODULE.h"
#include "vanilla/attribforms/FORMMGR_MODULE.h"
#include "vanilla/docdb/COMPOUND_MODULE.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/FEATURES_MODULE.h"
#include "vanilla/docdb/LAYERS_MODULE.h"
#include "vanilla/docdb/UNDO_MODULE.h"
#include "vanilla/mainwin/frmTrevast.h"
#include "vanilla/services/FILEPATH_MODULE.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/shapefile/ARCVIEW_MODULE.h"
#include "vanilla/shapefile/DGNINFO_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/host/clsShellExtensionManager.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace HOOKS_MODULE {

void InitCustomDatabases() {
    FORMMGR_MODULE::InitFormsDatabase();
    ATTRMGR_MODULE::InitAttribDatabase();
}

void HookOpenDatabase() {
    // A checkpoint closed them: they open again with the document tables.
    FORMMGR_MODULE::InitFormsDatabase();
    ATTRMGR_MODULE::InitAttribDatabase();
    const std::string link = DGNINFO_MODULE::ExtAttrDBPath;
    if (!link.empty() && !(DGNINFO_MODULE::ExtAttrDB && DGNINFO_MODULE::ExtAttrDB->is_open()))
        DGNINFO_MODULE::OpenExtAttrDB(link);
    ShellExtensionManager().Fire("DocSink", "HookOpenDatabase");
}

void HookCloseDatabases() {
    FORMMGR_MODULE::CloseCustomDatabases();
    // Closed with the others; its path stays, so that the next opening brings it back.
    const std::string link = DGNINFO_MODULE::ExtAttrDBPath;
    DGNINFO_MODULE::CloseExtAttrDB();
    DGNINFO_MODULE::ExtAttrDBPath = link;
    ShellExtensionManager().Fire("DocSink", "HookCloseDatabases");
}

bool HookClearDatabases() {
    namespace vb = platform::vb;
    using platform::com::Variant;
    std::string source = INIFILE_MODULE::GetINIFileString("Paths", "InitialCustomDBs", TREVAST_MODULE::HomeDir);
    if (!source.empty() && !FILEPATH_MODULE::IsSeparator(source.back())) source += '/';
    for (const char* name : {"FORMS.MDB", "ATTRIBS.MDB", "RTFORMS.LFS"}) {
        const std::string from = source + name;
        // An installation without forms or attributes ships no such database: the document
        // goes without, as its checkpoint does.
        if (!FILEPATH_MODULE::FileExists(from)) continue;
        const std::string to = DBMGR_MODULE::DocDBPath + name;
        try {
            vb::FileCopy(from, to);
        } catch (const vb::VbError& e) {
            vb::Err().Clear();
            TREVAST_MODULE::MsgBoxSub(
                STDFMT_MODULE::StdFmtMsg("^1^ncopying ^2^nto ^3", {Variant::from_utf8(e.description()),
                                                                    Variant::from_utf8(from), Variant::from_utf8(to)}),
                48);
            return false;
        }
    }
    // A sink that answers 1 or more made its own databases and reports the standard reset
    // as not done.
    return ShellExtensionManager().Fire("DocSink", "HookClearDatabases") < 1;
}

bool HookBeginCheckPointDatabases(std::string& files) {
    // A database the document does not have cannot be packed: listed, it would fail the save.
    for (const char* name : {"FORMS.MDB", "ATTRIBS.MDB"}) {
        const std::string path = DBMGR_MODULE::DocDBPath + name;
        if (!FILEPATH_MODULE::FileExists(path)) continue;
        if (!files.empty() && files.back() != ';') files += ';';
        files += path;
    }
    if (!files.empty() && files.back() == ';') files.pop_back();
    platform::com::Variant list = platform::com::Variant::from_utf8(files);
    ShellExtensionManager().Fire("DocSink", "HookBeginCheckPointDatabases", &list, 1);
    // The sink may hand back a list of its own.
    if (list.vt == platform::com::VT_BSTR) files = platform::vb::CStr(list);
    return true;
}

void BroadcastOpenDatabases() {
    TREVAST_MODULE::Broadcast("OPENDATABASES");
    TREVAST_MODULE::SetDatabasesOpen(true);
}

void BroadcastCloseDatabases() {
    TREVAST_MODULE::Broadcast("CLOSEDATABASES");
    TREVAST_MODULE::SetDatabasesOpen(false);
}

bool HookExportAllowed(std::int32_t, std::string_view) { return true; }

void HookChainAndOffset(double chain, double offset, double, std::int16_t side, std::int16_t startAt,
                        const std::string& shapeName, const platform::com::Late& feature) {
    namespace vb = platform::vb;
    using platform::com::Variant;
    if (!feature) return;
    double x = 0, y = 0, z = 0;
    ENGINECALL::Engine([&] {
        const platform::com::Late point = ENGINECALL::ObjectOf(feature.call(
            "ChainAndOffset", {Variant(chain), Variant(offset), Variant(std::int32_t{side}),
                               Variant(std::int32_t{startAt}), Variant::from_utf8(shapeName), Variant::missing()}));
        x = vb::CDbl(point.get("X"));
        y = vb::CDbl(point.get("Y"));
        z = vb::CDbl(point.get("Z"));
    });
    if (shapeName == "Tap") {
        const platform::com::Late document(TREVAST_MODULE::MapDocument);
        ENGINECALL::Engine([&] { document.call("TapAt", {Variant(x), Variant(y), Variant(z)}); });
        return;
    }
    TREVAST_MODULE::CreateInstrumentSymbol(shapeName, 1.0, 1.0, 0.0, x, y);
}

void HookInitialise() { ShellExtensionManager().Fire("DocSink", "HookInitialise"); }

void EmptyHook0() {}

void EmptyHook1(platform::com::Variant&) {}

void EmptyHook4(std::int32_t&, std::int32_t&, std::int32_t&, std::int32_t&) {}

void SetWritableRegion() {
    namespace m = TREVAST_MODULE;
    m::CollectLoadedAreas();
    // Read-only: the region stays as the walk left it, empty.
    if (m::DocumentReadOnly || !m::MapDocument) return;
    if (m::DatasourceCount() == 0) {
        m::MsgBoxSub(STDFMT_MODULE::StdFmtMsg("Attempted to set writable region when no datasources connected."), 48);
        return;
    }
    const platform::com::Late document(m::MapDocument);
    ENGINECALL::Engine([&] {
        using platform::com::Variant;
        document.call("ClearUpdateRegion");
        document.call("AddToUpdateRegion", {Variant(-1E11), Variant(-1E11), Variant(2E11), Variant(2E11)});
    });
}

void HookUnloadArea(std::int32_t areaID) {
    namespace dao = platform::dao;
    namespace vb = platform::vb;
    // The sketches first: their rows name the packed files that go with them.
    TREVAST_MODULE::DeleteAreaSketches(areaID);
    dao::Database* attributes = ATTRMGR_MODULE::AttribsDB.get();
    if (attributes && attributes->is_open()) {
        dao::TableList tables = attributes->tables();
        std::vector<std::string> keyed;
        for (int i = 0; i < tables.count(); ++i) {
            const dao::TableDef table = tables.at(i);
            if (std::any_of(table.fields.begin(), table.fields.end(), [](const auto& field) {
                    return vb::StrComp(field.name, "AreaID", vb::CompareMethod::Text) == 0;
                }))
                keyed.push_back(table.name);
        }
        // Table names come from the file: quoted as names, the area bound as a value.
        for (const std::string& name : keyed) {
            std::string quoted;
            try {
                quoted = dao::quote_name(name);
            } catch (const vb::VbError&) {
                // No statement can name it; its rows stay rather than the unload stopping.
                vb::Err().Clear();
                continue;
            }
            const auto remove = attributes->query("PARAMETERS [UnloadedArea] Long; DELETE FROM " + quoted +
                                                  " WHERE AreaID = [UnloadedArea]");
            remove->set_param("UnloadedArea", platform::com::Variant(areaID));
            remove->execute();
        }
    }
    platform::com::Variant area(areaID);
    ShellExtensionManager().Fire("DocSink", "HookUnloadArea", &area, 1);
}

void HookAssignFeature(const platform::com::Late& areas, const platform::com::Late& feature,
                       const platform::com::Late& parent) {
    namespace vb = platform::vb;
    using platform::com::Variant;
    if (!areas || !feature) return;
    const auto empty = [&] {
        ENGINECALL::Engine([&] {
            areas.call("First");
            while (vb::CLng(areas.call("Next")) != -1) areas.call("Remove");
        });
    };
    // Left empty, the engine refuses the feature as one without an area.
    if (TREVAST_MODULE::DocumentReadOnly) {
        empty();
        return;
    }
    std::int32_t areaID = kNoArea;
    bool dimension = false;
    ENGINECALL::Engine([&] {
        areaID = vb::CLng(feature.get("AreaID"));
        if (parent && areaID == kNoArea) areaID = vb::CLng(parent.get("AreaID"));
        dimension = vb::CLng(feature.get("ClassID")) == kDimensionClassID;
    });
    if (dimension) areaID = kSystemArea;
    empty();
    if (areaID == kNoArea) {
        areaID = AREAS_MODULE::GetCurrentArea();
        // An area the document does not hold cannot take it.
        const platform::com::Late document(TREVAST_MODULE::MapDocument);
        if (!document ||
            !ENGINECALL::Engine([&] { return bool(ENGINECALL::ObjectOf(document.get("Area", {Variant(areaID)}))); }))
            areaID = kSystemArea;
    }
    ENGINECALL::Engine([&] {
        areas.call("Add", {Variant(areaID)});
        // Given its area, the engine takes the feature as assigned: its own check of a listed
        // area asks for a writable region that it keeps for no native document's source.
        feature.put("AreaID", Variant(areaID));
    });
    TREVAST_MODULE::ExpandSheetToFeature(areaID, feature);
}

namespace {

// The row of a feature the engine changed, marked modified; none, nothing.
void MarkFeatureModified(const platform::com::Late& feature) {
    if (!feature) return;
    FEATURES_MODULE::UpdateFeatureRecord(feature, 0, 0, true);
}

}  // namespace

void HookFeatureTransformed(std::int32_t& areaID, const platform::com::Late& feature, std::int32_t, std::int32_t) {
    MarkFeatureModified(feature);
    TREVAST_MODULE::RefreshCalcArea();
    TREVAST_MODULE::ExpandSheetToFeature(areaID, feature);
}

void HookFeatureExtentChanged(std::int32_t& areaID, const platform::com::Late& feature) {
    MarkFeatureModified(feature);
    TREVAST_MODULE::ExpandSheetToFeature(areaID, feature);
}

void HookFeaturePointsAdded(const platform::com::Late& feature, std::int32_t, std::int32_t) {
    MarkFeatureModified(feature);
}

void HookFeaturePointsMoved(const platform::com::Late& feature, std::int32_t, std::int32_t) {
    MarkFeatureModified(feature);
}

void HookFeaturePointsCycled(const platform::com::Late& feature, std::int32_t) { MarkFeatureModified(feature); }

void HookFeaturePointsAddedFrom(const platform::com::Late& feature, std::int32_t, std::int32_t,
                                const platform::com::Late&) {
    MarkFeatureModified(feature);
}

void HookFeatureClosedFlagChanged(const platform::com::Late& feature, bool) { MarkFeatureModified(feature); }

void HookFeaturePropertyChanged(const platform::com::Late& feature) {
    if (!feature) return;
    // Property set 3: the feature's own drawing properties.
    ENGINECALL::Engine([&] { feature.call("PropertyChanged", {platform::com::Variant(std::int32_t{3})}); });
}

void HookPolygonBooleanOperation() {}

std::int32_t UpdateTriggerDepth = 0;

namespace {

namespace com = platform::com;
namespace vb = platform::vb;
using com::Variant;

// The property set the main window's map view draws; 0 without a main view.
std::int32_t MainViewPropertySet() {
    auto* main = dynamic_cast<frmTrevast*>(TREVAST_MODULE::CurrentMainForm);
    if (!main || !main->loaded()) return 0;
    const com::Late view = main->View();
    if (!view) return 0;
    return ENGINECALL::Engine([&] { return vb::CLng(view.get("PropertySet")); });
}

}  // namespace

void HookUpdateTrigger(std::int32_t& areaID, std::int32_t& featureID, std::int32_t&) {
    ++UpdateTriggerDepth;
    bool breakOut = false;
    // A depth put right after falling below 0 is no 250th level.
    if (UpdateTriggerDepth > 0 && UpdateTriggerDepth % 250 == 0)
        breakOut = TREVAST_MODULE::MsgBoxFn(STDFMT_MODULE::StdFmtMsg("Possible infinite loop in HookUpdateTrigger "
                                                                     "(current depth ^1). Do you want to break out "
                                                                     "of loop?",
                                                                     {Variant(UpdateTriggerDepth)}),
                                            4 + 48) == 6;
    if (!breakOut && !TREVAST_MODULE::ImportRunning) {
        // What goes wrong here ends the refresh only: the row was written, and the depth must
        // come back down.
        vb::resumeNext([&] {
            COMPOUND_MODULE::RefreshCompoundDescendants(areaID, featureID, 100);
            Variant ids[2] = {Variant(areaID), Variant(featureID)};
            ShellExtensionManager().Fire("AttribSink", "UpdateTrigger", ids, 2);
        });
    }
    --UpdateTriggerDepth;
    if (UpdateTriggerDepth < 0) {
        TREVAST_MODULE::MsgBoxSub(STDFMT_MODULE::StdFmtMsg("Recursion count error (<0) in HookUpdateTrigger"), 64);
        UpdateTriggerDepth = 0;
    }
}

void HookLayerChange(std::int32_t& areaID, std::int32_t& featureID, std::int32_t& oldLayerID,
                     std::int32_t& newLayerID) {
    // A layer with an attribute form holds the feature's attributes in its own table.
    if (newLayerID != LAYERS_MODULE::DeletionsLayerID &&
        !FORMMGR_MODULE::GetFormNameForLayer(LAYERS_MODULE::GetLayerName(newLayerID)).empty()) {
        TREVAST_MODULE::MsgBoxSub(STDFMT_MODULE::StdFmtMsg("Sorry, Can't change layer of a feature with database "
                                                           "attributes"),
                                  48);
        newLayerID = oldLayerID;
        return;
    }
    COMPOUND_MODULE::RefreshCompoundChildren(areaID, featureID, MainViewPropertySet());
    FEATURES_MODULE::UpdateFeatureRecord(com::Late(), areaID, featureID, true);
}

void HookFeatureStateChanged(const com::Late& feature, const com::Late&) {
    if (TREVAST_MODULE::ImportRunning) return;
    std::int32_t areaID = 0, featureID = 0;
    ENGINECALL::Engine([&] {
        areaID = vb::CLng(feature.get("AreaID"));
        featureID = vb::CLng(feature.get("ID"));
    });
    const std::int16_t flags = FEATURES_MODULE::GetFeatureFlags(feature, areaID, featureID);
    FEATURES_MODULE::SetFeatureFlags(feature, areaID, featureID,
                                     static_cast<std::int16_t>(flags | FEATURES_MODULE::FlagNew));
    // In the selection mode that edits one object at a time the new feature becomes it.
    const com::Late document(TREVAST_MODULE::MapDocument);
    if (!document) return;
    ENGINECALL::Engine([&] {
        if (vb::CLng(document.get("NewSelectMode")) != 2) return;
        if (ENGINECALL::ObjectOf(document.get("ModObj"))) document.call("ClearModObj");
        document.call("SetModObj", {Variant(areaID), Variant(featureID)});
    });
}

void HookDatabaseNameToHandle(std::string& name) {
    const std::string upper = vb::UCase(name);
    if (upper == "ATTRIBS.MDB")
        UNDO_MODULE::UndoDatabase = ATTRMGR_MODULE::AttribsDB;
    else if (upper == "FORMS.MDB")
        UNDO_MODULE::UndoDatabase = FORMMGR_MODULE::FormsDB;
    Variant named = Variant::from_utf8(name);
    if (ShellExtensionManager().Fire("DocSink", "HookDatabaseNameToHandle", &named, 1) < 1) return;
    // A database has no automation face here: the sink answers with the file's path, which
    // the journal then works on.
    const Variant result = ShellExtensionManager().GetResult("DocSink");
    if (result.vt != com::VT_BSTR) return;
    const std::string path = vb::CStr(result);
    if (path.empty()) return;
    UNDO_MODULE::UndoDatabase = platform::dao::Engine::instance().open(path);
}

void HookFeaturePointsReversed(const com::Late& feature) {
    if (!feature) return;
    FEATURES_MODULE::UpdateFeatureRecord(feature, 0, 0, true);
}

void HookScribble(const com::Late& view, std::int32_t& ink) {
    if (!view) return;
    // The capture ends also when the engine refuses the ink.
    struct Ended {
        const com::Late& view;
        ~Ended() {
            frmTrevast::InkMode = 0;
            try {
                ENGINECALL::Engine([&] { view.put("PenMode", Variant(std::int32_t{0})); });
            } catch (...) {  // NOLINT(bugprone-empty-catch): the ink's own failure is the one to report
            }
        }
    } ended{view};
    ENGINECALL::Engine([&] {
        if (frmTrevast::InkMode == 2)
            view.call("InkToSelectionLasso", {Variant(ink)});
        else if (frmTrevast::InkMode == 1)
            view.call("InkToPolylines", {Variant(ink), Variant(false)});
        else
            return;
        // The view has taken the ink.
        ink = 0;
    });
}

std::int32_t HookValidation(std::int32_t operation, const com::Late&) { return operation; }

bool ToleranceCheckAnswer = true;

bool HookToleranceCheck(std::int32_t, double, double) { return ToleranceCheckAnswer; }

void IntersectLines(std::int16_t mode) {
    constexpr std::int16_t kYesNoQuestion = 4 + 32;
    constexpr std::int16_t kNo = 7;
    // One kilometre in the document's units times its MapUnits.
    constexpr double kFarAway = 1e9;
    // The height of a tap that has none.
    constexpr double kNoHeight = 1e308;
    const com::Late document(TREVAST_MODULE::MapDocument);
    if (!document) return;
    double x = 0, y = 0, distance = 0, units = 0;
    std::int32_t status = 0;
    ENGINECALL::Engine([&] {
        const com::Late point = ENGINECALL::ObjectOf(document.call("Intersect", {Variant(std::int32_t{mode})}));
        status = vb::CLng(document.get("ErrorStatus"));
        if (status != 0 || !point) return;
        x = vb::CDbl(point.get("X"));
        y = vb::CDbl(point.get("Y"));
        const com::Late tap = ENGINECALL::ObjectOf(document.call("TapsRetrieve", {Variant(std::int32_t{0})}));
        if (tap) distance = vb::CDbl(point.call("DistanceTo", {tap.get("X"), tap.get("Y")}));
        units = vb::CDbl(document.get("MapUnits"));
    });
    if (status == 0) {
        if (distance * units > kFarAway &&
            TREVAST_MODULE::MsgBoxFn(STDFMT_MODULE::StdFmtMsg(kFarIntersection), kYesNoQuestion) == kNo)
            return;
        const std::string shape = INIFILE_MODULE::GetINIFileString("General", "DefaultSymbol", "Building Seed");
        ENGINECALL::Engine([&] {
            document.call("TapAt", {Variant(x), Variant(y), Variant(kNoHeight)});
            const com::Late symbol = ENGINECALL::ObjectOf(
                document.call("CreateASymbol", {Variant::from_utf8(shape), Variant(1.0), Variant(1.0), Variant(0.0),
                                                Variant::missing(), Variant::missing(), Variant::missing()}));
            status = symbol ? 0 : vb::CLng(document.get("ErrorStatus"));
        });
    }
    TREVAST_MODULE::StandardErrorHandler(status);
}

void MergeTaps() {
    std::int32_t status =
        vb::CLng(ENGINECALL::Engine([] { return com::Late(TREVAST_MODULE::MapDocument).call("TapsMerge"); }));
    TREVAST_MODULE::StandardErrorHandler(status);
}

void HookZoomed(platform::forms::Form& window, const platform::com::Late& view, double oldScale, double newScale,
                const std::string& groupKey, bool ignoreZoomOutLimit) {
    TREVAST_MODULE::ApplyScaleLimits(window, view, oldScale, newScale, groupKey, ignoreZoomOutLimit);
}

}  // namespace HOOKS_MODULE
