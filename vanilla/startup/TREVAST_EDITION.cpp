// The customer edition's data-source groups and scales: the current group, the stored
// position, the group buttons of the toolbars ("dld:GROUP;scale"), the notice shown while the
// view is not at the group's decision scale, the zoom limits and the standard scales of a
// group, all read from the main INI file's Tesmar sections at each use.
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "lib/string/STRING_MODULE.h"
#include "platform/com/late.h"
#include "platform/forms/form.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"
#include "platform/sys/process.h"
#include "platform/sys/sys.h"
#include "vanilla/services/FILEPATH_MODULE.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/services/VALUE_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/GRIDREF_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"
#include "vanilla/startup/frmDetailSheet.h"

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

// An area at a point (area 1 left out) with the name of its data source, the one whose id is
// the area id's high word; none when the document holds no such source.
struct AreaAtPoint {
    std::int32_t areaID;
    const std::string* sourceName;
};

struct AreasAtPoint {
    std::vector<AreaAtPoint> areas;
    std::vector<std::pair<std::int32_t, std::string>> sources;
    auto begin() const { return areas.begin(); }
    auto end() const { return areas.end(); }
};

AreasAtPoint AreasAt(double x, double y) {
    AreasAtPoint found;
    std::vector<std::int32_t> ids;
    ENGINECALL::Engine([&] {
        const com::Late document(MapDocument);
        const com::Late areas(document.call("AreasContaining", {Variant(x), Variant(y)}));
        areas.call("First");
        for (std::int32_t id = vb::CLng(areas.call("Next")); id != -1; id = vb::CLng(areas.call("Next")))
            ids.push_back(id);
        const com::Late sources(document.get("Datasources"));
        sources.call("First");
        for (std::int32_t id = vb::CLng(sources.call("Next")); id != -1; id = vb::CLng(sources.call("Next")))
            found.sources.emplace_back(
                id, vb::CStr(com::Late(document.call("Datasource", {Variant(id)})).get("SourceName")));
    });
    for (const std::int32_t area : ids) {
        if (area == 1) continue;
        const std::int32_t owner = static_cast<std::uint16_t>(VALUE_MODULE::HiWord(area));
        const std::string* name = nullptr;
        for (const auto& [id, sourceName] : found.sources)
            if (id == owner) name = &sourceName;
        found.areas.push_back({area, name});
    }
    return found;
}

// The active view, found afresh into the program-wide variable (the notice reads it there).
com::Late FindActiveView() {
    GetActiveView();
    return ActiveMapView;
}

// The view pixels (rounded) as map units of the active view, found afresh; false without one.
bool ActiveViewPixelsToMap(double& x, double& y) {
    const com::Late view = FindActiveView();
    if (!view) return false;
    const Variant px(static_cast<std::int32_t>(std::nearbyint(x)));
    const Variant py(static_cast<std::int32_t>(std::nearbyint(y)));
    ENGINECALL::Engine([&] {
        x = vb::CDbl(view.call("ToMapXAt", {px, py}));
        y = vb::CDbl(view.call("ToMapYAt", {px, py}));
    });
    return true;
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
        // The detail sheets at the stored position open in a window of their own instead.
        if (BeginsWith(vb::UCase(group), "DS")) {
            OpenDetailSheets();
            return;
        }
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
    if (!inMapUnits && !ActiveViewPixelsToMap(x, y)) return;
    std::string list;
    const std::string detailSheets = "DS" + vb::UCase(CurrentDatasourceGroup);
    for (const AreaAtPoint& at : AreasAt(x, y)) {
        const std::string* name = at.sourceName;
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

void LoadDecisionScale() {
    // No group: the standard edition, whose view stays where the user put it.
    if (CurrentDatasourceGroup.empty()) return;
    UpdateOperationalNotice();
}

double GetDecisionScale(const std::string& source, bool zoom) {
    CurrentDatasourceGroup = source;
    const double scale = DecisionScale(source).value_or(10000);
    if (!zoom) return scale;
    const ReleaseActiveView release;
    if (const com::Late view = FindActiveView())
        ZoomViewTo(view, static_cast<float>(scale), StoredPositionX, StoredPositionY);
    return scale;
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
            const Variant form = ToolbarWindow(window);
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

// ---- the edition's services: the cross-hair, the book sheet, the viewers, the detail sheets ----

std::int32_t CrossHairMarkSerial = 0;
std::function<void(std::vector<clsDetailSheet>&)> DetailSheetWindowOpener;

namespace {

// The started program's failure as the run time describes it.
std::string StartFailure(int rc) {
    if (rc == ENOENT) return vb::errorText(vb::err::FileNotFound);
    return std::error_code(rc, std::generic_category()).message();
}

// The file a setting names, as the file system has it (names found whatever their case).
std::string ExistingPath(const std::string& path) {
    return platform::sys::findPath(platform::sys::fromText(path)).string();
}

// The detail sheet's name shown to the user: the second to fourth parts of its name, "-"
// between them (missing parts empty).
std::string VisibleSheetName(const std::string& name) {
    std::vector<std::string> parts(1);
    for (const char c : name) {
        if (c == '-') parts.emplace_back();
        else parts.back() += c;
    }
    parts.resize(std::max<std::size_t>(parts.size(), 4));
    return parts[1] + "-" + parts[2] + "-" + parts[3];
}

}  // namespace

void PlaceCrossHairMark(double x, double y, bool inMapUnits) {
    if (!MapDocument) return;
    const ReleaseActiveView release;
    if (!inMapUnits && !ActiveViewPixelsToMap(x, y)) return;
    StoredPositionX = x;
    StoredPositionY = y;
    ENGINECALL::Engine([&] {
        const com::Late document(MapDocument);
        // A marker taken away meanwhile (the markers cleared, another document) is made again:
        // moving a serial the document no longer holds would show nothing.
        if (CrossHairMarkSerial != 0 && vb::CBool(document.call("MarkExists", {Variant(CrossHairMarkSerial)})))
            document.call("PositionMark", {Variant(CrossHairMarkSerial), Variant(x), Variant(y)});
        else
            CrossHairMarkSerial =
                vb::CLng(document.call("Mark", {Variant(x), Variant(y), Variant::from_utf8("CrossHair")}));
    });
}

std::string FormatBookSheet(double x, double y) {
    const std::string book = GRIDREF_MODULE::FormatGridReference(x, y, 6);
    double cornerX = 0, cornerY = 0;
    GRIDREF_MODULE::ParseGridReference(book, cornerX, cornerY);
    const auto sheet = [](double offset) { return vb::CStr(Variant(std::floor(offset / 100000))); };
    return "Book: " + book + " " + "Sheet: " + sheet(x - cornerX) + sheet(y - cornerY) +
           " Grid Ref: " + GRIDREF_MODULE::FormatGridReference(x, y, 12);
}

void ViewDocuments() {
    constexpr std::int16_t kExclamation = 48;
    constexpr int kMaximisedFocus = 3;
    const auto tell = [&](const char* message) { MsgBoxSub(STDFMT_MODULE::StdFmtMsg(message), kExclamation); };
    const std::string viewer = Setting("Documents", "DocumentViewer");
    if (viewer.empty()) return tell("No Document Viewer has been configured in OrbelGIS.INI.");
    if (!FILEPATH_MODULE::FileExists(viewer)) return tell("Document Viewer specified in OrbelGIS.INI does not exist.");
    const std::string master = Setting("Documents", "MasterDocument");
    if (master.empty()) return tell("No Master Document has been configured in OrbelGIS.INI.");
    if (!FILEPATH_MODULE::FileExists(master)) return tell("Master Document specified in OrbelGIS.INI does not exist.");
    // The viewer and its document as two arguments: blanks in either path split nothing.
    std::int64_t pid = 0;
    const int rc =
        platform::sys::startProgramDetached({ExistingPath(viewer), ExistingPath(master)}, kMaximisedFocus, pid);
    if (rc != 0) {
        MsgBoxSub(STDFMT_MODULE::StdFmtMsg("Unexpected error while launching document viewer: ") + StartFailure(rc),
                  kExclamation);
        return;
    }
    DelayMs(1000);
}

void CollectDetailSheets(std::vector<clsDetailSheet>& sheets) {
    if (!MapDocument) return;
    const std::string wanted = "DS" + vb::UCase(CurrentDatasourceGroup);
    for (const AreaAtPoint& at : AreasAt(StoredPositionX, StoredPositionY)) {
        // An area without its source is no sheet of anyone's.
        if (at.sourceName == nullptr || GroupOfSource(*at.sourceName) != wanted) continue;
        const std::string fileName = vb::CStr(ENGINECALL::Engine([&] {
            const com::Late area = ENGINECALL::ObjectOf(com::Late(MapDocument).get("Area", {Variant(at.areaID)}));
            return area ? area.get("FileName") : Variant::from_utf8("");
        }));
        clsDetailSheet sheet;
        sheet.Name = FILEPATH_MODULE::ExtractFileStem(FILEPATH_MODULE::ExtractFileName(fileName));
        sheet.VisibleName = VisibleSheetName(sheet.Name);
        sheet.AreaID = at.areaID;
        sheets.push_back(std::move(sheet));
    }
}

void OpenDetailSheets() {
    std::vector<clsDetailSheet> sheets;
    CollectDetailSheets(sheets);
    if (sheets.empty()) return;
    sheets.front().Visible = true;
    if (DetailSheetWindowOpener)
        DetailSheetWindowOpener(sheets);
    else
        frmDetailSheet::Open(std::move(sheets));
}

std::string PageshowPath() {
    return INIFILE_MODULE::GetINIFileString("Printing", "Pageshow", TrevastDir + "PAGESHOW.EXE");
}

void LaunchPageshow(const std::vector<std::string>& arguments) {
    constexpr std::int16_t kExclamation = 48;
    constexpr int kNormalFocus = 1;
    const std::string program = PageshowPath();
    if (program.empty()) return;
    if (!FILEPATH_MODULE::FileExists(program)) {
        MsgBoxSub(STDFMT_MODULE::StdFmtMsg("Plot template viewer '^1' not found", {Variant::from_utf8(program)}),
                  kExclamation);
        return;
    }
    std::vector<std::string> command{ExistingPath(program)};
    command.insert(command.end(), arguments.begin(), arguments.end());
    std::int64_t pid = 0;
    const int rc = platform::sys::startProgramDetached(command, kNormalFocus, pid);
    if (rc != 0)
        MsgBoxSub(STDFMT_MODULE::StdFmtMsg("Error while trying to run the plot template previewer: ") +
                      StartFailure(rc),
                  kExclamation);
}

bool PageshowExists() {
    try {
        return FILEPATH_MODULE::FileExists(PageshowPath());
    } catch (const vb::VbError&) {
        return false;
    }
}

}  // namespace TREVAST_MODULE
