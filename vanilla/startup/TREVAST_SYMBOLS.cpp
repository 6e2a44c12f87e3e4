// Symbols and dimensions at taps, and the instrument symbols: the symbol buttons, the
// dimension from the taps, the dimensions deleted in the view; the station set-ups and the
// laser position in area 1, symbols of any kind for the tools and extensions, the laser's
// bilateration dimensions, and the short delay that keeps the windows running.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/sys/clock.h"
#include "platform/com/late.h"
#include "platform/dao/dao.h"
#include "platform/forms/app.h"
#include "platform/forms/controls.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"
#include "vanilla/attribforms/ATTRMGR_MODULE.h"
#include "vanilla/attribforms/FORMMGR_MODULE.h"
#include "vanilla/docdb/AREAS_MODULE.h"
#include "vanilla/docdb/FEATURES_MODULE.h"
#include "vanilla/docdb/LAYERS_MODULE.h"
#include "vanilla/docdb/UNDO_MODULE.h"
#include "vanilla/editing/SYMBOLS_MODULE.h"
#include "vanilla/editing/frmDimension.h"
#include "vanilla/host/clsShellExtensionManager.h"
#include "vanilla/mainwin/frmTrevast.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/services/SCREEN_MODULE.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/services/TOPMOST_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace TREVAST_MODULE {

// Places symbols, stations, the laser and dimensions in the map document, mostly from the taps,
// and deletes dimensions from the view. Small guard objects open an undo group, push a default
// layer or make area 1 current, and take that back when their scope ends, so their order and scope
// matter. The three entry points for symbols sort out the kind and hand stations and the laser to
// CreateStationsAtTaps and PositionLaser, which work in area 1 under an undo group of their own.
// Calls into the engine run inside ENGINECALL::Engine on the shared MapDocument.
platform::com::Late TargetFeature;
platform::forms::Form* TextEditorOpener = nullptr;

namespace {

namespace com = platform::com;
namespace dao = platform::dao;
namespace forms = platform::forms;
namespace vb = platform::vb;
using com::Late;
using com::Variant;

constexpr std::int16_t kSymbolInformation = 64;
constexpr std::int16_t kSymbolWarning = 48;
// This is the message box sum 4096 (system modal) + 48 (exclamation).
constexpr std::int16_t kSymbolSystemModal = 4144;
constexpr std::int32_t kSymbolTagCreateImage = -27;
constexpr std::int32_t kSymbolTagCreateObject = UNDO_MODULE::TagCreateObject;
constexpr std::int32_t kSymbolTagDeleteDimensions = -24;
constexpr std::int32_t kSymbolTagCreateStation = -16;
// PositionLaser marks its undo group with this tag and UnloadLaserInterface looks for it on the
// undo manager, so both must go on using the same value.
constexpr std::int32_t kSymbolTagSetLaserPosition = -56;
constexpr std::int32_t kInstrumentArea = 1;
constexpr std::int32_t kSymbolClass = 0xB0000;
constexpr std::int32_t kSymbolNoDimension = -21;
constexpr std::string_view kSymbolEntryPrefix = "Create Symbol:";

// The wrapper is built anew on each call, so it follows MapDocument when that is set to another
// document.
Late SymbolsDocument() { return Late(MapDocument); }

std::int32_t SymbolsTapCount() {
    return vb::CLng(ENGINECALL::Engine([] { return SymbolsDocument().get("TapCount"); }));
}

void SymbolsClearTaps() {
    ENGINECALL::Engine([] { SymbolsDocument().call("TapsClear"); });
}

// The document's undo manager, with one group opened. close() ends it on the normal path,
// where a failing End reaches the caller; a failure on the way ends it in the destructor.
class SymbolsUndoGroup {
public:
    // If Begin fails here, the constructor has not finished and the destructor does not run, so no
    // End is sent for a group that was never opened.
    explicit SymbolsUndoGroup(std::int32_t tag) {
        undo_ = ENGINECALL::Engine([] { return Late(SymbolsDocument().get("Undo")); });
        ENGINECALL::Engine([&] { undo_.call("Begin", {Variant(tag)}); });
    }
    ~SymbolsUndoGroup() {
        if (closed_) return;
        // A destructor is noexcept by default: an error leaving it would terminate the program, so
        // End's failure has to be caught here.
        try {
            ENGINECALL::Engine([&] { undo_.call("End"); });
        } catch (...) {  // NOLINT(bugprone-empty-catch): the failure that is unwinding is the one to report
        }
    }
    // A copy would send a second End for the same group.
    SymbolsUndoGroup(const SymbolsUndoGroup&) = delete;
    SymbolsUndoGroup& operator=(const SymbolsUndoGroup&) = delete;
    const Late& manager() const { return undo_; }
    void close() {
        // The flag is set before End is called, so that a failing End is not sent again by the
        // destructor.
        closed_ = true;
        ENGINECALL::Engine([&] { undo_.call("End"); });
    }

private:
    Late undo_;
    bool closed_ = false;
};

// The layer pushed as the temporary default layer, popped on every path.
class SymbolsLayerOverride {
public:
    explicit SymbolsLayerOverride(std::int32_t layerID) { LAYERS_MODULE::OverrideDefaultLayer(layerID); }
    ~SymbolsLayerOverride() { LAYERS_MODULE::RestoreDefaultLayer(); }
    // Each object stands for one pushed layer; a copy would pop a second one.
    SymbolsLayerOverride(const SymbolsLayerOverride&) = delete;
    SymbolsLayerOverride& operator=(const SymbolsLayerOverride&) = delete;
};

// Area 1 made current; restore() puts the one current before back on the normal path (its
// failure reaches the caller), the destructor on a failure.
class SymbolsAreaOne {
public:
    // SetCurrentArea hands back the area it replaces. If area 1 was current already, previous_ is
    // 1 and restoring just sets it again.
    SymbolsAreaOne() : previous_(AREAS_MODULE::SetCurrentArea(kInstrumentArea)) {}
    ~SymbolsAreaOne() {
        if (restored_) return;
        try {
            AREAS_MODULE::SetCurrentArea(previous_);
        } catch (...) {  // NOLINT(bugprone-empty-catch): the failure that is unwinding is the one to report
        }
    }
    SymbolsAreaOne(const SymbolsAreaOne&) = delete;
    SymbolsAreaOne& operator=(const SymbolsAreaOne&) = delete;
    void restore() {
        // As in SymbolsUndoGroup::close(), the flag goes first, so a failing restore is not tried
        // a second time while its error unwinds.
        restored_ = true;
        AREAS_MODULE::SetCurrentArea(previous_);
    }

private:
    std::int32_t previous_;
    bool restored_ = false;
};

// One symbol at the most recent tap (no position) or at the point.
Late PlaceOneSymbol(const std::string& shape, double scaleX, double scaleY, double rotation) {
    return ENGINECALL::Engine([&] {
        return ENGINECALL::ObjectOf(SymbolsDocument().call(
            "CreateASymbol", {Variant::from_utf8(shape), Variant(scaleX), Variant(scaleY), Variant(rotation)}));
    });
}

// The engine places the whole set in one call and answers with a code, not with the symbols.
// Callers that need the feature itself use PlaceOneSymbol instead.
std::int32_t PlaceSymbolsAtEveryTap(const std::string& shape, double scaleX, double scaleY, double rotation) {
    return vb::CLng(ENGINECALL::Engine([&] {
        return SymbolsDocument().call("CreateSymbols",
                               {Variant::from_utf8(shape), Variant(scaleX), Variant(scaleY), Variant(rotation)});
    }));
}

void SymbolsTapAt(double x, double y) {
    ENGINECALL::Engine([&] { SymbolsDocument().call("TapAt", {Variant(x), Variant(y), Variant(1E+308)}); });
}

}  // namespace

// The entry is changed for the caller too: it comes back without its prefix once the tap checks
// have passed. Stations and the laser are finished by their own methods; other kinds choose a
// layer and perhaps a form, and are placed at the end.
void CreateSymbolAtTaps(std::string& entry) {
    // Several taps are allowed unless the setting holds something other than "1"; a missing
    // setting counts as "1".
    const bool multi = INIFILE_MODULE::GetINIFileString("General", "MultiSymbolCreate", "1") == "1";
    const std::int32_t taps = SymbolsTapCount();
    if (taps < 1) {
        MsgBoxSub(STDFMT_MODULE::StdFmtMsg(multi ? "At least one tap is required for this operation"
                                                 : "Please use a single tap to indicate the symbol position."),
                  kSymbolInformation);
        return;
    }
    if (taps > 1 && !multi) {
        MsgBoxSub(STDFMT_MODULE::StdFmtMsg("Only a single tap may be used for this operation."), kSymbolInformation);
        return;
    }
    // The prefix is cut by its length of 14 and is not compared. "Create Symbol:Photo\Large"
    // leaves "Photo\Large", from which kind becomes "Photo" and upper "PHOTO". An entry of 14
    // characters or fewer becomes empty.
    entry = entry.size() > kSymbolEntryPrefix.size() ? entry.substr(kSymbolEntryPrefix.size()) : std::string();
    const std::string kind = entry.substr(0, entry.find('\\'));
    const std::string upper = vb::UCase(kind);
    std::string name = kind, layer, form;
    bool instrument = false;
    if (upper == "STATION") {
        std::int32_t count = taps;
        CreateStationsAtTaps(count);
        // With layer and form left empty, this flag keeps the general placing below from adding a
        // second symbol.
        instrument = true;
    } else if (upper == "LASER") {
        PositionLaser();
        instrument = true;
    } else if (upper == "SKETCH") {
        layer = form = "Sketch";
    } else if (upper == "PHOTO" || upper == "IMAGE") {
        layer = "Camera image";
        form = "Camera Image";
    } else {
        const SYMBOLS_MODULE::SymbolDetails details = SYMBOLS_MODULE::ExtractSymbolDetails(entry);
        name = details.name;
        layer = details.layer;
        form = details.form;
    }
    // The pointer makes the override optional, yet lets it live to the end of the function, so the
    // layer is in force for both ways of placing and is popped on the early return as well.
    std::unique_ptr<SymbolsLayerOverride> overridden;
    if (!layer.empty()) {
        // This runs whatever MapSymbolsToLayers says, so a missing layer is made first; the
        // setting then only decides which lookup supplies the pushed ID.
        const std::int32_t made = LAYERS_MODULE::GetOrCreateLayer(layer);
        overridden = std::make_unique<SymbolsLayerOverride>(MapSymbolsToLayers ? made
                                                                          : LAYERS_MODULE::GetLayerByName(layer));
    }
    if (!form.empty()) {
        // The count is fixed before the loop, so nothing that placing a symbol does to the taps
        // can change the number of rounds.
        const std::int32_t n = SymbolsTapCount();
        if (n < 1) {
            MsgBoxSub(STDFMT_MODULE::StdFmtMsg("You have not specified any points, using Taps, for the operation."),
                      kSymbolSystemModal);
            return;
        }
        SymbolsUndoGroup group(upper == "IMAGE" ? kSymbolTagCreateImage : kSymbolTagCreateObject);
        for (std::int32_t i = 0; i < n; ++i) {
            // Symbols with a form are made one at a time, because the form name has to be attached
            // to the feature that comes back. A round that yields no feature is passed over.
            const Late symbol = PlaceOneSymbol(name, 1, 1, 0);
            if (symbol) FORMMGR_MODULE::SetFormNameForFeature(symbol, 0, 0, form);
        }
        group.close();
    } else if (!instrument) {
        std::int32_t code = PlaceSymbolsAtEveryTap(name, 1, 1, 0);
        StandardErrorHandler(code);
    }
}

void CreateDimensionFromTaps(std::int16_t mode) {
    // The destructor runs on each way out, including the return without a dimension, so neither
    // TargetDimension nor the taps outlive this call.
    struct Cleared {
        ~Cleared() {
            TargetDimension = {};
            try {
                SymbolsClearTaps();
            } catch (...) {  // NOLINT(bugprone-empty-catch): the dimension's own failure goes on
            }
        }
    } cleared;
    TargetDimension = ENGINECALL::Engine(
        [&] { return ENGINECALL::ObjectOf(SymbolsDocument().call("CreateDimension", {Variant(std::int32_t{mode})})); });
    if (!TargetDimension) {
        std::int32_t code = kSymbolNoDimension;
        StandardErrorHandler(code);
        return;
    }
    std::int32_t areaID = 0, featureID = 0;
    ENGINECALL::Engine([&] {
        areaID = vb::CLng(TargetDimension.get("AreaID"));
        featureID = vb::CLng(TargetDimension.get("ID"));
    });
    frmDimension& window = forms::ThisModule().instance<frmDimension>();
    if (!window.loaded()) window.Load();
    // TargetDimension is still set while the signal is raised and the window shown, as cleared is
    // destroyed only when the function returns. Anything that needs the dimension later has to go
    // by the window's Tag, which holds its area and feature IDs.
    window.Signal().setText("Target");
    window.setTag(EnquiryTag(areaID, featureID));
    TOPMOST_MODULE::ShowTopmost(window);
}

// Works in two steps: the features found in the view's rectangle are narrowed to dimensions, then
// deleted one by one in a single undo group. Without a view it returns with no message.
void DeleteDimensionsInView() {
    frmTrevast& main = forms::ThisModule().instance<frmTrevast>();
    const Late view = ENGINECALL::Engine([&] { return ENGINECALL::ObjectOf(main.tvxView().get("View")); });
    if (!view) return;
    const Late features = ENGINECALL::Engine([&] {
        const Late found = ENGINECALL::ObjectOf(SymbolsDocument().call(
            "FeaturesIn", {view.get("Left"), view.get("Bottom"), view.get("Width"), view.get("Height"),
                           Variant(std::int32_t{2})}));
        if (found) found.call("SelectByClass", {Variant(FEATURES_MODULE::ClassDimension)});
        return found;
    });
    // Dimensions on the back sights layer are counted here too, though the loop keeps them. A view
    // holding only those gives no message and loses nothing.
    if (!features || vb::CLng(ENGINECALL::Engine([&] { return features.get("Count"); })) == 0) {
        MsgBoxSub(STDFMT_MODULE::StdFmtMsg("No dimensions currently in view."), kSymbolInformation);
        return;
    }
    SymbolsUndoGroup group(kSymbolTagDeleteDimensions);
    // First only sets the walk to its start; the features themselves come from Next, and an empty
    // answer ends the loop.
    ENGINECALL::Engine([&] { features.call("First"); });
    for (Late dimension = ENGINECALL::Engine([&] { return ENGINECALL::ObjectOf(features.call("Next")); }); dimension;
         dimension = ENGINECALL::Engine([&] { return ENGINECALL::ObjectOf(features.call("Next")); })) {
        std::int32_t areaID = 0, featureID = 0;
        ENGINECALL::Engine([&] {
            areaID = vb::CLng(dimension.get("AreaID"));
            featureID = vb::CLng(dimension.get("ID"));
        });
        if (FEATURES_MODULE::GetFeatureLayer(dimension, featureID, areaID) == LAYERS_MODULE::BackSightsLayerID)
            continue;
        ENGINECALL::Engine([&] { dimension.call("Del"); });
    }
    group.close();
}

// The count chooses the way of placing and is not checked against the document: 1 means a single
// station at the most recent tap, even if there are more taps. CreateInstrumentSymbol relies on
// this.
void CreateStationsAtTaps(std::int32_t& taps) {
    // The group, the layer and the area are put back whatever fails on the way.
    SymbolsUndoGroup group(kSymbolTagCreateStation);
    std::int32_t code = 0;
    {
        // The inner scope ends before group.close(), so the default layer and the area are back in
        // place when the undo group ends.
        const SymbolsLayerOverride stations(LAYERS_MODULE::StationsLayerID);
        SymbolsAreaOne area;
        if (taps == 1) {
            PlaceOneSymbol("Station", 1, 1, 0);
            // CreateASymbol returns the symbol and no code, so the outcome is read from the
            // document's ErrorStatus; CreateSymbols returns its code directly.
            code = vb::CLng(ENGINECALL::Engine([] { return SymbolsDocument().get("ErrorStatus"); }));
        } else {
            code = PlaceSymbolsAtEveryTap("Station", 1, 1, 0);
        }
        StandardErrorHandler(code);
        area.restore();
    }
    group.close();
}

// Moves the one laser symbol to the latest tap, or makes it if there is none. The Laser extension
// is told to abort before the work and told of the update only after success; without a tap it
// hears nothing.
void PositionLaser() {
    if (SymbolsTapCount() < 1) {
        MsgBoxSub(STDFMT_MODULE::StdFmtMsg("You must specify a position for the laser with a tap."), 0);
        return;
    }
    ShellExtensionManager().sendMsg("Laser", "ABORTPOSITION");
    try {
        double x = 0, y = 0, z = 0;
        ENGINECALL::Engine([&] {
            // Index 0 is the latest tap. Its coordinates are copied out before the taps are
            // cleared.
            const Late tap = ENGINECALL::ObjectOf(SymbolsDocument().call("TapsRetrieve", {Variant(std::int32_t{0})}));
            x = vb::CDbl(tap.get("X"));
            y = vb::CDbl(tap.get("Y"));
            z = vb::CDbl(tap.get("Z"));
        });
        SymbolsClearTaps();
        SymbolsUndoGroup group(kSymbolTagSetLaserPosition);
        // The transaction is added inside the open group and carries the same tag as the group.
        ENGINECALL::Engine([&] {
            group.manager().call("AddAsTransaction", {Variant(kSymbolTagSetLaserPosition), Variant::from_utf8("")});
        });
        // The first laser symbol of area 1 not deleted; a new one when there is none.
        Late laser;
        {
            const std::string sql = "SELECT FeatureID FROM [" + AREAS_MODULE::AreaTableName(kInstrumentArea) +
                                    "] WHERE LayerID = ? AND StateFlags >= 0";
            const Variant layer(LAYERS_MODULE::LasersLayerID);
            // A dynaset, so that rows of an open transaction are seen.
            const std::unique_ptr<dao::Recordset> rows = AREAS_MODULE::AreaTableDatabase(kInstrumentArea)
                                                             .open_recordset(sql, dao::Database::Kind::Dynaset,
                                                                             dao::Database::ReadOnlyOption,
                                                                             std::span<const Variant>(&layer, 1));
            // Only the first row is used, and the query sets no order, so with several laser
            // symbols it is not fixed which one moves.
            if (!rows->eof()) {
                const Variant id = (*rows)["FeatureID"].value();
                laser = ENGINECALL::Engine([&] {
                    return ENGINECALL::ObjectOf(SymbolsDocument().call("Feature", {Variant(kInstrumentArea), id}));
                });
            }
            rows->close();
        }
        if (!laser) {
            laser = ENGINECALL::Engine([] {
                const Late symbol = ENGINECALL::ObjectOf(SymbolsDocument().call("NewFeature", {Variant(kSymbolClass)}));
                symbol.put("ShapeName", Variant::from_utf8("Laser"));
                return symbol;
            });
        }
        ENGINECALL::Engine([&] { laser.call("MoveTo3D", {Variant(x), Variant(y), Variant(z)}); });
        {
            // EndChange has to run while area 1 is current and the lasers layer is the default, so
            // both are set just around it.
            SymbolsAreaOne area;
            const SymbolsLayerOverride lasers(LAYERS_MODULE::LasersLayerID);
            ENGINECALL::Engine([&] { laser.call("EndChange"); });
            area.restore();
        }
        std::int32_t areaID = 0, featureID = 0;
        // The IDs are read after EndChange, so they are the ones the feature carries once its
        // change has ended.
        ENGINECALL::Engine([&] {
            areaID = vb::CLng(laser.get("AreaID"));
            featureID = vb::CLng(laser.get("ID"));
        });
        FEATURES_MODULE::SetFeatureLayer(laser, featureID, areaID, LAYERS_MODULE::LasersLayerID);
        group.close();
    } catch (const vb::VbError& e) {
        MsgBoxSub(STDFMT_MODULE::StdFmtMsg("The following error occurred while updating the laser: '^1'",
                                           {Variant::from_utf8(e.description())}),
                  kSymbolWarning);
        return;
    }
    ShellExtensionManager().sendMsg("Laser", "POSITIONUPDATED");
}

// Scale and rotation count only for kinds other than Station and Laser. The names are compared
// with their case, unlike in CreateSymbolAtTaps.
void CreateInstrumentSymbol(const std::string& kind, double scaleX, double scaleY, double rotation, double x,
                            double y) {
    // A -1 in either coordinate means no position: x = 250 with y = -1 falls back to the most
    // recent tap.
    const bool at = x != -1 && y != -1;
    if (kind == "Station") {
        // Stations and the laser take their place from a tap, so a given position is first turned
        // into one.
        if (at) SymbolsTapAt(x, y);
        std::int32_t one = 1;
        CreateStationsAtTaps(one);
    } else if (kind == "Laser") {
        if (at) SymbolsTapAt(x, y);
        PositionLaser();
    } else {
        const SymbolsLayerOverride layer(LayerForSymbolKind(kind));
        if (at)
            ENGINECALL::Engine([&] {
                SymbolsDocument().call("CreateASymbol", {Variant::from_utf8(kind), Variant(scaleX), Variant(scaleY),
                                                  Variant(rotation), Variant(x), Variant(y)});
            });
        else
            PlaceOneSymbol(kind, scaleX, scaleY, rotation);
    }
}

// Stations and the laser report their own errors, so 0 is returned for them whatever happened. For
// other shapes the engine's code goes back unreported, for the caller to handle.
std::int32_t CreateSymbols(const std::string& shapeName, double scaleX, double scaleY, double rotation) {
    if (shapeName == "Station") {
        std::int32_t taps = SymbolsTapCount();
        CreateStationsAtTaps(taps);
        return 0;
    }
    if (shapeName == "Laser") {
        PositionLaser();
        return 0;
    }
    const SymbolsLayerOverride layer(LayerForSymbolKind(shapeName));
    return PlaceSymbolsAtEveryTap(shapeName, scaleX, scaleY, rotation);
}

// Tells whether the feature is either of the two dimensions in the LaserBilat record that
// move_first reaches; further records are not read.
bool FindLaserBilat(std::int32_t areaID, std::int32_t featureID) {
    // Without the attribute database there is no laser set-up to find.
    if (!ATTRMGR_MODULE::AttribsDB) return false;
    const std::unique_ptr<dao::Recordset> bilat = ATTRMGR_MODULE::AttribsDB->open_recordset("LaserBilat");
    bool found = false;
    try {
        bilat->move_first();
        const auto same = [&](const char* area, const char* feature) {
            const Variant a = (*bilat)[area].value(), f = (*bilat)[feature].value();
            // The null tests come first, so that CLng is not given a Null; a record with a missing
            // ID simply does not match.
            return a.vt != com::VT_NULL && f.vt != com::VT_NULL && vb::CLng(a) == areaID && vb::CLng(f) == featureID;
        };
        found = same("Dim1AID", "Dim1FID") || same("Dim2AID", "Dim2FID");
    } catch (...) {
        bilat->close();
        throw;
    }
    bilat->close();
    return found;
}

// False means a read-only document, where nothing is touched. True does not say that the extension
// was unloaded: that happens only if the undo manager's Tag is the laser position's and Laser is
// loaded.
bool UnloadLaserInterface() {
    if (DocumentReadOnly) return false;
    const std::int32_t tag = vb::CLng(ENGINECALL::Engine([] { return Late(SymbolsDocument().get("Undo")).get("Tag"); }));
    if (tag == kSymbolTagSetLaserPosition && ShellExtensionManager().isLoaded("Laser")) ShellExtensionManager().Unload("Laser");
    return true;
}

void DelayMs(std::int32_t ms) {
    const std::uint64_t start = platform::sys::tickCount64();
    // A negative time becomes 0 and returns at once; cast as it is, it would turn into an enormous
    // unsigned wait. With a start of 1000 and 250 ms, the loop ends at tick 1250 or later, since
    // events handled in between may take longer.
    const std::uint64_t wait = ms > 0 ? static_cast<std::uint64_t>(ms) : 0;
    while (platform::sys::tickCount64() - start < wait) SCREEN_MODULE::OrbelDoEvents();
}

}  // namespace TREVAST_MODULE
