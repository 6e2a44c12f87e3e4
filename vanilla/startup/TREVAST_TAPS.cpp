// The taps and the selection on the status bar, and the measures on the taps: the counters in
// their panels, the window commands when the menus' enabled state may change (remembered in
// the menus' Tags), the angle and the length along the last taps, clearing them.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "lib/units/UNITS.h"
#include "platform/com/late.h"
#include "platform/forms/app.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/vb/convert.h"
#include "vanilla/services/CONFIG_MODULE.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/services/VALUE_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace TREVAST_MODULE {

namespace {

namespace com = platform::com;
namespace forms = platform::forms;
namespace vb = platform::vb;
using com::Variant;

constexpr std::int16_t kInformation = 64;

// The control of that name on the form; none when it has no such control.
forms::Control* ControlNamed(forms::Form& form, std::string_view name) {
    forms::ControlsCollection& controls = form.Controls();
    for (std::int16_t i = 0; i < controls.Count(); ++i)
        if (vb::StrComp(controls.Item(i).Name(), name, vb::CompareMethod::Text) == 0) return &controls.Item(i);
    return nullptr;
}

// The Tag of the main window's menu, the store of what was last announced; none without a
// main window.
forms::Control* MenuTag(std::string_view menu) {
    if (!CurrentMainForm || !CurrentMainForm->loaded()) return nullptr;
    return ControlNamed(*CurrentMainForm, menu);
}

std::int32_t TapCount() {
    return vb::CLng(ENGINECALL::Engine([] { return com::Late(MapDocument).get("TapCount"); }));
}

com::Late Tap(std::int32_t index) {
    return ENGINECALL::Engine(
        [&] { return ENGINECALL::ObjectOf(com::Late(MapDocument).call("TapsRetrieve", {Variant(index)})); });
}

void ClearLastTaps(std::int32_t count) {
    ENGINECALL::Engine([&] {
        const com::Late document(MapDocument);
        for (std::int32_t i = 0; i < count; ++i) document.call("TapsClearLast");
    });
}

}  // namespace

void StatusMsg(forms::Form* f, std::string_view pan, std::string_view msg, bool updateNow) {
    forms::Form* window = f ? f : CurrentMainForm;
    if (!window || !window->loaded()) return;
    auto* panel = dynamic_cast<forms::Label*>(ControlNamed(*window, pan));
    if (!panel) return;
    panel->setCaption(std::string(msg));
    if (updateNow) panel->Refresh();
}

void UpdateTapsStatus(std::int32_t count) {
    if (count == -1) count = TapCount();
    StatusMsg(nullptr, "TapCount", STDFMT_MODULE::StdFmtMsg("Taps: ^1", {Variant(count)}), false);
    forms::Control* tag = MenuTag("mnuTaps");
    // An empty tag reads 0: nothing announced yet.
    const double previous = tag ? vb::Val("0" + tag->Tag()) : 0;
    if ((count == 0) != (previous == 0)) Broadcast("TapsMenu");
    if (count == 0 && ObctrlsLibrary && CurrentMainForm) {
        const Variant window = ToolbarWindow(*CurrentMainForm);
        ENGINECALL::Engine([&] {
            com::Late(ObctrlsLibrary)
                .call("ObSetButtonEnable", {window, Variant::from_utf8("TAPSCLEARLAST"), Variant(false)});
        });
    }
    if ((count > 2) != (previous > 2)) Broadcast("TAPSPOLYGON");
    if (tag) tag->setTag(std::to_string(count));
}

void UpdateSelectionStatus(std::int32_t count) {
    if (count == -1) count = vb::CLng(ENGINECALL::Engine([] { return com::Late(MapDocument).get("SelectionSize"); }));
    StatusMsg(nullptr, "SelCount", STDFMT_MODULE::StdFmtMsg("Sel: ^1", {Variant(count)}), false);
    const std::string state = count >= 1 ? "-1" : "0";
    struct {
        const char* menu;
        const char* word;
    } const menus[] = {{"mnuTools", "ToolsMenu"}, {"mnuEdit", "EditMEnu"}};
    for (const auto& m : menus) {
        forms::Control* tag = MenuTag(m.menu);
        if (tag && tag->Tag() == state) continue;
        Broadcast(m.word);
        if (tag) tag->setTag(state);
    }
}

double TapsAngle(bool& clear) {
    if (TapCount() < 2) return 0;
    const com::Late last = Tap(0), before = Tap(1);
    double dx = 0, dy = 0;
    ENGINECALL::Engine([&] {
        dx = vb::CDbl(last.get("X")) - vb::CDbl(before.get("X"));
        dy = vb::CDbl(last.get("Y")) - vb::CDbl(before.get("Y"));
    });
    if (clear) ClearLastTaps(2);
    if (dx == 0 && dy == 0) {
        MsgBoxSub(STDFMT_MODULE::StdFmtMsg(
                      "The last two taps lie exactly on top of one another: there is no angle between them"),
                  kInformation);
        return 0;
    }
    const units::cUnitsFunctions& library = CONFIG_MODULE::UnitsLibrary();
    const double degrees = library.NormAngle(VALUE_MODULE::Atn2(dy, dx) * 180 / library.PI(), 0, 360);
    // Cut to tenths; a hair is added first, so that the rounding of the arithmetic does not
    // cost an exact direction its last tenth (315 coming out as 314.99999999999994).
    const double tenths = std::floor(degrees * 10 + 1e-6);
    return tenths >= 3600 ? 0 : tenths / 10;
}

double TapsDistance(bool& clear, std::int16_t n) {
    const std::int32_t taps = TapCount();
    if (taps < 2) return 0;
    // The stack answers a point at the origin beyond its end: the line stops at its first tap.
    const std::int32_t count = n < 0 || n > taps ? taps : n;
    double sum = 0;
    for (std::int32_t i = count - 1; i >= 1; --i) {
        const com::Late tap = Tap(i), next = Tap(i - 1);
        sum += vb::CDbl(ENGINECALL::Engine([&] { return tap.call("DistanceTo", {next.get("X"), next.get("Y")}); }));
    }
    if (clear) ClearLastTaps(count - 1);
    return sum;
}

void ClearTaps() {
    ENGINECALL::Engine([] { com::Late(MapDocument).call("TapsClear"); });
}

}  // namespace TREVAST_MODULE
