// The unloading of areas: the user's choice walked area by area, one area's unload through the
// map engine, and the clean-ups that go with it (the dimensions on the area's ground, its
// sketches).
#include <functional>
#include <string>

#include "platform/com/late.h"
#include "platform/dao/dao.h"
#include "platform/forms/app.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "vanilla/attribforms/ATTRMGR_MODULE.h"
#include "vanilla/docdb/AREAS_MODULE.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/FEATURES_MODULE.h"
#include "vanilla/host/clsShellExtensionManager.h"
#include "vanilla/mainwin/frmTrevast.h"
#include "vanilla/services/PLEASEWAIT_MODULE.h"
#include "vanilla/services/SCREEN_MODULE.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace TREVAST_MODULE {

namespace {

namespace com = platform::com;
namespace dao = platform::dao;
namespace forms = platform::forms;
namespace vb = platform::vb;
using com::Variant;

// Unloads the areas the user picks, one after another, and holds the clean-ups for dimensions and
// sketches. UnloadAreas drives the walk: it moves the current area to the default if needed,
// removes the area's dimensions, calls UnloadArea and asks for the next selected area until none
// is left. Its steps run through Statement, which shows an error and lets the walk decide how to
// go on. AreaUnloading is shared state, raised only around the engine's own unload call.
// DeleteAreaSketches is not part of this walk.
constexpr std::int32_t NoID = DBMGR_MODULE::NoID;
constexpr std::int32_t kDefaultArea = 1;
constexpr std::int32_t kUnloadable = 4;  // the capability bit of sources whose areas may be unloaded
// These are message box sums: 4096 (system modal) + 64 (information) and 4096 + 48 (exclamation).
constexpr std::int16_t kSystemModalInformation = 4160, kSystemModalExclamation = 4144;
constexpr std::int16_t kAnswerCancel = 2;

// Runs one statement of the unload loop; an error it raises is shown with the stage and the
// next statement runs. True when it ran through.
bool Statement(const std::string& stage, const std::function<void()>& statement) {
    try {
        statement();
        return true;
    } catch (const vb::VbError& e) {
        MsgBoxSub(
            STDFMT_MODULE::StdFmtMsg("^1 while: ^2", {Variant::from_utf8(e.description()), Variant::from_utf8(stage)}),
            0);
        return false;
    }
}

// Both edges belong to the range: with low 100 and extent 50, the values 100 and 150 are inside
// and 150.01 is not.
bool Inside(double value, double low, double extent) { return low <= value && value <= low + extent; }

}  // namespace

void UnloadAreas() {
    std::string stage = "select an area";
    std::int32_t id = NoID;
    // If the choice fails, id is still NoID, so the loop is skipped.
    Statement(stage, [&] { id = PickAreas(STDFMT_MODULE::StdFmtMsg("Unload Area..."), kUnloadable); });
    stage = "select an area - done";
    while (id != NoID) {
        if (id == kDefaultArea) {
            MsgBoxSub(STDFMT_MODULE::StdFmtMsg("Default area cannot be unloaded"), kSystemModalInformation);
            // The return ends the whole walk, not just this round; areas still selected stay
            // loaded.
            return;
        }
        if (id == AREAS_MODULE::GetCurrentArea()) {
            std::int16_t answer = 0;
            Statement(stage, [&] {
                answer = MsgBoxFn(
                    STDFMT_MODULE::StdFmtMsg("You are unloading the current area.^nSetting current area to Default"),
                    kSystemModalInformation);
            });
            if (answer == kAnswerCancel) return;
            Statement(stage, [] { SCREEN_MODULE::OrbelDoEvents(); });
            // The current area is moved away before the unload, so that the document is not left
            // with a current area that has gone.
            Statement(stage, [] { AREAS_MODULE::SetCurrentArea(kDefaultArea); });
        }
        // This must come before UnloadArea, because it asks the engine for the area's extent and
        // does nothing once the area cannot be found. An error here is shown and the unload still
        // goes ahead.
        Statement(stage, [&] { RemoveAreaDimensions(id); });
        // The veto asked of the extensions before an unload always allows here.
        stage = "hookunloadfile";
        stage = "unload area";
        bool unloaded = false, failed = false;
        if (!Statement(stage, [&] {
                bool mappingFiles = false;
                unloaded = UnloadArea(id, mappingFiles);
            }))
            failed = true;
        // UnloadArea can also answer false without an error, for instance when there is no such
        // area. The walk then stops quietly; the extra message is for a raised error only.
        if (!unloaded) {
            if (failed)
                MsgBoxSub(STDFMT_MODULE::StdFmtMsg("Error occurred while attempting to unload area!"),
                          kSystemModalExclamation);
            return;
        }
        stage = "end";
        stage = "refresh";
        // The unloaded area's row has gone: the walk from the start finds the next chosen one.
        if (!Statement(stage, [&] { id = AREAS_MODULE::NextSelectedArea(NoID); })) id = NoID;
    }
    Statement(stage, [] {
        // Only a main window that is there: asking for its control would load it.
        frmTrevast& main = forms::ThisModule().instance<frmTrevast>();
        if (main.loaded()) main.tvxView().call("Refresh");
    });
}

// Returns true only after the engine's unload call has come through. NoID, the default area, a
// missing document or an unknown area give false without a message. The suspend and the wait
// notice are ended by hand on both the normal and the failing path, so a new early return must not
// bypass them.
bool UnloadArea(std::int32_t& areaID, bool& mappingFiles) {
    ShellExtensionManager().AppSuspend();
    bool waiting = false, unloaded = false;
    try {
        if (areaID != NoID && areaID != kDefaultArea) {
            PLEASEWAIT_MODULE::PleaseWaitBegin(
                mappingFiles ? STDFMT_MODULE::StdFmtMsg("Building mapping files...")
                             : STDFMT_MODULE::StdFmtMsg("Unloading area '^1'...",
                                                        {Variant::from_utf8(AREAS_MODULE::GetAreaName(areaID))}));
            // The flag is set only after PleaseWaitBegin has returned, so PleaseWaitEnd is not
            // called for a notice that failed to start.
            waiting = true;
            CloseEnquiryForms();
            if (MapDocument) {
                const com::Late document(MapDocument);
                ENGINECALL::Engine([&] {
                    const com::Late area = ENGINECALL::ObjectOf(document.get("Area", {Variant(areaID)}));
                    // This leaves only the lambda: unloaded stays false and the closing steps
                    // below still run.
                    if (!area) return;
                    // The sheet the post-unload hook is handed; it does nothing with it here.
                    (void)area.get("SheetLeft"), (void)area.get("SheetBottom"), (void)area.get("SheetWidth"),
                        (void)area.get("SheetHeight");
                    AreaUnloading = true;
                    try {
                        document.call("UnloadArea", {Variant(areaID)});
                    } catch (...) {
                        // The flag is lowered before the error goes on; otherwise it would stay
                        // raised after a failed unload.
                        AreaUnloading = false;
                        throw;
                    }
                    AreaUnloading = false;
                    unloaded = true;
                });
            }
        }
    } catch (...) {
        if (waiting) PLEASEWAIT_MODULE::PleaseWaitEnd();
        ShellExtensionManager().AppResume();
        throw;
    }
    if (waiting) PLEASEWAIT_MODULE::PleaseWaitEnd();
    ShellExtensionManager().AppResume();
    return unloaded;
}

// The engine's search supplies the candidates, and the loop then deletes those with at least one
// point inside the rectangle around the area's features. For a rectangle from 0 to 100 both ways,
// a dimension from (-10, 50) to (110, 50) crosses it but stays, while one with a point at (50, 50)
// goes.
void RemoveAreaDimensions(std::int32_t& areaID) {
    if (!MapDocument) return;
    const com::Late document(MapDocument);
    ENGINECALL::Engine([&] {
        const com::Late area = ENGINECALL::ObjectOf(document.get("Area", {Variant(areaID)}));
        if (!area) return;
        const double left = vb::CDbl(area.get("FeaturesLeft")), bottom = vb::CDbl(area.get("FeaturesBottom"));
        const double width = vb::CDbl(area.get("FeaturesWidth")), height = vb::CDbl(area.get("FeaturesHeight"));
        const com::Late features =
            ENGINECALL::ObjectOf(document.call("FeaturesIntersecting", {Variant(left), Variant(bottom), Variant(width),
                                                                        Variant(height), Variant(std::int32_t{2})}));
        if (!features) return;
        features.call("SelectByClass", {Variant(FEATURES_MODULE::ClassDimension)});
        if (vb::CLng(features.get("Count")) == 0) return;
        features.call("First");
        for (com::Late dimension = ENGINECALL::ObjectOf(features.call("Next")); dimension;
             dimension = ENGINECALL::ObjectOf(features.call("Next"))) {
            const std::int32_t points = vb::CLng(dimension.get("Count"));
            for (std::int32_t i = 0; i < points; ++i) {
                const com::Late point = ENGINECALL::ObjectOf(dimension.call("Points", {Variant(i)}));
                if (!point) continue;
                if (Inside(vb::CDbl(point.get("X")), left, width) && Inside(vb::CDbl(point.get("Y")), bottom, height)) {
                    dimension.call("Del");
                    // One point inside is enough, and the deleted dimension must not be asked for
                    // further points.
                    break;
                }
            }
        }
    });
}

void DeleteAreaSketches(std::int32_t& areaID) {
    dao::Database* attributes = ATTRMGR_MODULE::AttribsDB.get();
    // A document without an attribute database or a Sketches table has no sketches to lose.
    if (!attributes || !attributes->is_open() || !attributes->tables().contains("Sketches")) return;
    // The reading and the deleting share this text, so they cover the same rows.
    const std::string where = " FROM Sketches WHERE AreaID = " + std::to_string(areaID);
    {
        auto sketches = attributes->open_recordset("SELECT *" + where, dao::Database::Kind::Dynaset);
        // The packed files go first, because their names are found only in these rows. If deleting
        // a file fails, the error leaves before the DELETE and the rows remain. Without a
        // document, only the rows are deleted.
        if (MapDocument) {
            const com::Late document(MapDocument);
            for (; !sketches->eof(); sketches->move_next()) {
                const Variant file = (*sketches)["TIFF"].value();
                if (file.vt == com::VT_NULL || file.vt == com::VT_EMPTY) continue;
                ENGINECALL::Engine([&] { document.call("DeletePackedFile", {Variant::from_utf8(vb::CStr(file))}); });
            }
        }
        sketches->close();
    }
    attributes->execute("DELETE" + where);
}

}  // namespace TREVAST_MODULE
