// The customer edition's data-source groups and scales: the current group, the stored
// position, the group buttons of the toolbars ("dld:GROUP;scale"), the notice shown while the
// view is not at the group's decision scale, the zoom limits and the standard scales of a
// group, all read from the main INI file's Tesmar sections at each use.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/string/STRING_MODULE.h"
#include "panelkit/FACES.h"
#include "platform/com/late.h"
#include "platform/forms/form.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/services/VALUE_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace TREVAST_MODULE {

namespace com = platform::com;
namespace vb = platform::vb;
using com::Variant;

std::string CurrentDatasourceGroup;
double StoredPositionX = 0;
double StoredPositionY = 0;
bool ScaleLimitGuard = false;

namespace {

constexpr std::int16_t kExclamation = 48;
constexpr std::int32_t kNoticeColour = 255;
constexpr std::int32_t kSourceOverrideMask = 512;
constexpr std::int32_t kGroupTag = -75;
constexpr std::int32_t kPreviousGroupTag = -76;
constexpr std::string_view kGroupCommand = "dld:";

std::string Setting(std::string_view section, std::string_view key) {
    return INIFILE_MODULE::GetINIFileString(section, key, "");
}

// A number written in the English form, blanks around it allowed; nothing for any other text.
std::optional<double> Number(std::string_view text) {
    const std::string trimmed = vb::Trim(text);
    if (trimmed.empty()) return std::nullopt;
    double value = 0;
    const char* end = trimmed.data() + trimmed.size();
    const auto [at, error] = std::from_chars(trimmed.data(), end, value);
    // "inf" and "nan" read as numbers too; no scale is either.
    if (error != std::errc() || at != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

struct Limits {
    double zoomIn;
    double zoomOut;
};

// The group's zoom-in and zoom-out limits; none without an entry of two numbers.
std::optional<Limits> ScaleLimits(std::string_view key) {
    const std::string entry = vb::Trim(Setting("Tesmar Scale Limits", key));
    const std::size_t comma = entry.find(',');
    if (comma == std::string::npos) return std::nullopt;
    const auto zoomIn = Number(std::string_view(entry).substr(0, comma));
    const auto zoomOut = Number(std::string_view(entry).substr(comma + 1));
    if (!zoomIn || !zoomOut) return std::nullopt;
    return Limits{*zoomIn, *zoomOut};
}

// The decision scale of the group, blanks removed; none when missing or no number.
std::optional<double> DecisionScale(std::string_view key) {
    return Number(vb::Replace(Setting("Tesmar Decision", key), " ", ""));
}

// The group a source belongs to: its name before the first ":".
std::string GroupOfSource(const std::string& sourceName) { return sourceName.substr(0, sourceName.find(':')); }

bool BeginsWith(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

// Every data source of the document in order, with the view's record of it (its override
// mask set first); the body answers false to stop the walk.
void ForEachSource(const com::Late& view,
                   const std::function<bool(const std::string& name, const com::Late& property)>& body) {
    if (!MapDocument) return;
    ENGINECALL::Engine([&] {
        const com::Late document(MapDocument);
        const com::Late ids(document.get("Datasources"));
        ids.call("First");
        for (std::int32_t id = vb::CLng(ids.call("Next")); id != -1; id = vb::CLng(ids.call("Next"))) {
            const com::Late source(document.call("Datasource", {Variant(id)}));
            const std::string name = vb::CStr(source.get("SourceName"));
            const com::Late property(view.get("DatasourceProperty", {Variant::from_utf8(name)}));
            property.put("OverrideMask", Variant(kSourceOverrideMask));
            if (!body(name, property)) return;
        }
    });
}

// Every toolbar the toolbar library knows.
void ForEachBar(const std::function<void(const com::Late& bar)>& body) {
    if (!ObctrlsLibrary) return;
    ENGINECALL::Engine([&] {
        const com::Late library(ObctrlsLibrary);
        library.call("ObTBeginScan", {Variant::adopt(static_cast<com::IDispatch*>(nullptr))});
        while (vb::CBool(library.call("OBTNextScan"))) {
            const com::Late bar(library.get("aBar"));
            if (bar) body(bar);
        }
    });
}

// Every button of every toolbar.
void ForEachButton(const std::function<void(const com::Late& button)>& body) {
    ForEachBar([&](const com::Late& bar) {
        const com::Late buttons(bar.get("buttons"));
        const std::int32_t count = vb::CLng(buttons.get("Count"));
        for (std::int32_t i = 1; i <= count; ++i) {
            const com::Late button(buttons.get("item", {Variant(i)}));
            if (button) body(button);
        }
    });
}

// Every group button with the group its command names (as written there, in capitals).
void ForEachGroupButton(const std::function<void(const com::Late& button, const std::string& group)>& body) {
    ForEachButton([&](const com::Late& button) {
        const std::string command = vb::CStr(button.get("Command"));
        if (!BeginsWith(command, kGroupCommand)) return;
        const std::string rest = command.substr(kGroupCommand.size());
        body(button, rest.substr(0, rest.find(';')));
    });
}

// The notice button of every toolbar that has one; the others are passed over.
void ForEachNoticeButton(const std::function<void(const com::Late& button)>& body) {
    ForEachBar([&](const com::Late& bar) {
        com::Late button;
        if (!vb::resumeNext([&] {
                button = com::Late(com::Late(bar.get("buttons")).get("item", {Variant::from_utf8("OpNotice")}));
            }))
            return;
        if (button) body(button);
    });
}

// The active view, found afresh into the program-wide variable (the notice reads it there).
com::Late FindActiveView() {
    GetActiveView();
    return ActiveMapView;
}

// Lets the program-wide view go when the operation ends, whichever way it ends.
struct ReleaseActiveView {
    ~ReleaseActiveView() { ActiveMapView = {}; }
};

// Shows each source of the group in the view and hides every other; meeting one of the group
// makes the group current.
void ShowOnlyGroup(const com::Late& view, const std::string& group,
                   const std::function<void(const std::string& name, bool visible)>& before) {
    const std::string wanted = vb::UCase(group);
    ForEachSource(view, [&](const std::string& name, const com::Late& property) {
        if (before) before(name, vb::CBool(property.get("Visible")));
        const bool inGroup = vb::UCase(GroupOfSource(name)) == wanted;
        property.put("Visible", Variant(inGroup));
        if (inGroup) CurrentDatasourceGroup = group;
        return true;
    });
}

}  // namespace

void SelectScale(const std::string& command) {
    const ReleaseActiveView release;
    const com::Late view = FindActiveView();
    com::Late undo;
    bool open = false;
    try {
        const std::size_t colon = command.find(':');
        std::string rest = colon == std::string::npos ? std::string() : command.substr(colon + 1);
        std::string group = stringlib::Token2(rest, ";");
        // The detail sheets come with their own window; their group opens nothing here yet.
        if (BeginsWith(vb::UCase(group), "DS")) return;
        const float scale = static_cast<float>(vb::CLng(Variant::from_utf8(rest)));
        const std::string previous = CurrentDatasourceGroup;
        ENGINECALL::Engine([&] {
            undo = com::Late(view.get("Undo"));
            undo.call("Begin", {Variant(kGroupTag)});
        });
        open = true;
        ShowOnlyGroup(view, group, [&](const std::string& name, bool visible) {
            undo.call("Add", {Variant::from_utf8(name + (visible ? ";True" : ";False"))});
        });
        PressGroupButton(group);
        ZoomViewTo(view, scale, StoredPositionX, StoredPositionY);
        UpdateOperationalNotice();
        ENGINECALL::Engine([&] {
            undo.call("AddAsTransaction", {Variant(kPreviousGroupTag), Variant::from_utf8(previous)});
            undo.call("end");
        });
        open = false;
    } catch (const vb::VbError& e) {
        // A group left open would take the next undoable step into it, and one undo both back.
        if (open) {
            vb::resumeNext([&] { ENGINECALL::Engine([&] { undo.call("Abort"); }); });
            vb::resumeNext([&] { ENGINECALL::Engine([&] { undo.call("end"); }); });
        }
        MsgBoxSub(e.description(), kExclamation);
    }
}

void ShowDatasourceGroup(const std::string& group, bool zoomToDecision) {
    // No group: the standard edition, whose sources stay as they are.
    if (group.empty()) return;
    const com::Late view = FindActiveView();
    if (!view) return;
    ShowOnlyGroup(view, group, {});
    std::string pressed = group;
    PressGroupButton(pressed);
    if (!zoomToDecision) return;
    UpdateOperationalNotice();
    const float scale = static_cast<float>(std::nearbyint(DecisionScale(group).value_or(10000)));
    ZoomViewTo(view, scale, StoredPositionX, StoredPositionY);
}

void PressGroupButton(std::string& group) {
    group = vb::UCase(group);
    ForEachGroupButton([&](const com::Late& button, const std::string& buttonGroup) {
        button.put("Value", Variant(buttonGroup == group));
    });
}

void EnableGroupButtonsAt(double x, double y, bool inMapUnits) {
    if (!MapDocument) return;
    const ReleaseActiveView release;
    if (!inMapUnits) {
        const com::Late view = FindActiveView();
        if (!view) return;
        const Variant px(static_cast<std::int32_t>(std::nearbyint(x)));
        const Variant py(static_cast<std::int32_t>(std::nearbyint(y)));
        ENGINECALL::Engine([&] {
            x = vb::CDbl(view.call("ToMapXAt", {px, py}));
            y = vb::CDbl(view.call("ToMapYAt", {px, py}));
        });
    }
    std::vector<std::int32_t> areas;
    std::vector<std::pair<std::int32_t, std::string>> sources;
    ENGINECALL::Engine([&] {
        const com::Late document(MapDocument);
        const com::Late found(document.call("AreasContaining", {Variant(x), Variant(y)}));
        found.call("First");
        for (std::int32_t id = vb::CLng(found.call("Next")); id != -1; id = vb::CLng(found.call("Next")))
            areas.push_back(id);
        const com::Late ids(document.get("Datasources"));
        ids.call("First");
        for (std::int32_t id = vb::CLng(ids.call("Next")); id != -1; id = vb::CLng(ids.call("Next")))
            sources.emplace_back(id, vb::CStr(com::Late(document.call("Datasource", {Variant(id)})).get("SourceName")));
    });
    std::string list;
    const std::string detailSheets = "DS" + vb::UCase(CurrentDatasourceGroup);
    for (const std::int32_t area : areas) {
        if (area == 1) continue;
        const std::int32_t owner = static_cast<std::uint16_t>(VALUE_MODULE::HiWord(area));
        const std::string* name = nullptr;
        for (const auto& [id, sourceName] : sources)
            if (id == owner) name = &sourceName;
        if (name == nullptr) {
            MsgBoxSub(STDFMT_MODULE::StdFmtMsg(
                          "Area / Datasource mismatch.  Please report this to your system administrator."),
                      kExclamation);
            continue;
        }
        if (!BeginsWith(vb::UCase(*name), "DS"))
            list += *name + ";";
        else if (vb::UCase(GroupOfSource(*name)) == detailSheets)
            list += "DS;";
    }
    EnableGroupButtons(list);
}

void EnableGroupButtons(const std::string& list) {
    std::vector<std::string> groups;
    std::string rest = list;
    while (!rest.empty()) groups.push_back(vb::UCase(GroupOfSource(stringlib::Token2(rest, ";"))));
    ForEachGroupButton([&](const com::Late& button, const std::string& buttonGroup) {
        bool enabled = false;
        for (const std::string& group : groups) enabled = enabled || group == vb::UCase(buttonGroup);
        button.put("Enabled", Variant(enabled));
    });
}

void UpdateOperationalNotice() {
    if (!ActiveMapView) GetActiveView();
    const com::Late view = ActiveMapView;
    if (!view) return;
    double zoom = 0;
    ENGINECALL::Engine([&] {
        view.call("PanTo", {Variant(StoredPositionX), Variant(StoredPositionY)});
        zoom = vb::CDbl(view.get("Zoom"));
    });
    const auto decision = DecisionScale(CurrentDatasourceGroup);
    ShowOpNotice(!decision || *decision != zoom);
}

void ShowOpNotice(bool show) {
    const std::string notice =
        show ? INIFILE_MODULE::GetINIFileString("Tesmar Misc", "OpRestriction", "Non Operational View") : "";
    ForEachNoticeButton([&](const com::Late& button) {
        if (show) button.put("TextColor", Variant(kNoticeColour));
        button.put("Caption", Variant::from_utf8(notice));
    });
}

void ApplyScaleLimits(platform::forms::Form& window, const com::Late& view, double oldScale, double newScale,
                      const std::string& groupKey, bool ignoreZoomOutLimit) {
    // Setting the scale back reports a zoom again, from inside the setting: that one is ours.
    if (ScaleLimitGuard) {
        ScaleLimitGuard = false;
        return;
    }
    const std::string key = groupKey.empty() ? CurrentDatasourceGroup : groupKey;
    if (key.empty()) return;
    if (const auto limits = ScaleLimits(key)) {
        const bool beyond = (!ignoreZoomOutLimit && newScale > limits->zoomOut) || newScale < limits->zoomIn;
        if (beyond) {
            ScaleLimitGuard = true;
            ENGINECALL::Engine([&] { view.put("Zoom", Variant(oldScale)); });
        }
        if (ObctrlsLibrary) {
            const auto face =
                panelkit::formsObjectFace(std::shared_ptr<platform::forms::Object>(std::shared_ptr<void>(), &window));
            const Variant form = Variant::adopt(com::Ptr<com::IDispatch>(face).detach());
            ENGINECALL::Engine([&] {
                const com::Late library(ObctrlsLibrary);
                library.call("ObSetFunctionEnabled",
                             {form, Variant::from_utf8("ZOOMOUT"), Variant(newScale < limits->zoomOut)});
                library.call("ObSetFunctionEnabled",
                             {form, Variant::from_utf8("ZOOMIN"), Variant(newScale > limits->zoomIn)});
            });
        }
    }
    const auto decision = DecisionScale(key);
    ShowOpNotice(!(decision && *decision == newScale));
}

double AllowedScale(double scale) {
    const auto limits = ScaleLimits(CurrentDatasourceGroup);
    if (!limits) return scale;
    double lower = limits->zoomIn, upper = limits->zoomOut;
    std::string list = Setting("Tesmar Scales", CurrentDatasourceGroup);
    while (!list.empty()) {
        std::string entry = stringlib::Token2(list, ",");
        if (entry.find("META:") != std::string::npos) {
            const std::size_t first = entry.find(':');
            const std::size_t second = entry.find(':', first + 1);
            entry = second == std::string::npos ? std::string() : entry.substr(second + 1);
        }
        const auto s = Number(entry);
        if (!s) continue;
        if (*s < scale) {
            if (std::fabs(*s - scale) < std::fabs(lower - scale)) lower = *s;
        } else if (std::fabs(*s - scale) < std::fabs(upper - scale)) {
            upper = *s;
        }
    }
    return std::fabs(upper - scale) < std::fabs(lower - scale) ? upper : lower;
}

std::string GetScaleListEntry() { return Setting("Tesmar Scales", CurrentDatasourceGroup); }

void FindVisibleDatasourceGroup() {
    if (CurrentDatasourceGroup.empty()) return;
    const ReleaseActiveView release;
    const com::Late view = FindActiveView();
    if (!view) return;
    ForEachSource(view, [&](const std::string& name, const com::Late& property) {
        if (!vb::CBool(property.get("Visible"))) return true;
        CurrentDatasourceGroup = GroupOfSource(name);
        return false;
    });
}

}  // namespace TREVAST_MODULE
