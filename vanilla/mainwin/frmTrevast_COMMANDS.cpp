// The toolbar commands of the main window: a toolbar item's command text turned into the
// window's action (most of them a menu item's Click), the magnifier switched at the view's
// centre, and the two GPS switches of the toolbar.
#include "vanilla/mainwin/frmTrevast.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "lib/string/STRING_MODULE.h"
#include "platform/com/late.h"
#include "platform/forms/controls.h"
#include "platform/vb/convert.h"
#include "platform/vb/interaction.h"
#include "platform/vb/strings.h"
#include "vanilla/editing/TVXFORM_MODULE.h"
#include "vanilla/host/clsShellExtensionManager.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/services/SKB_MODULE.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace com = platform::com;
namespace forms = platform::forms;
namespace vb = platform::vb;
using com::Variant;

namespace {

constexpr std::int16_t kWarningIcon = 48;

// What a command does besides running a menu item; false when the map is to keep the focus
// where it is.
using Action = bool (*)(frmTrevast& window, std::string& tag, std::int16_t& buttonDown);

// One command: its text in capitals, then the menu item whose Click it runs, or its action.
struct Command {
    const char* tag;
    const char* menu;
    Action action = nullptr;
};

template <void (*F)()>
bool run(frmTrevast&, std::string&, std::int16_t&) {
    F();
    return true;
}

bool nothing(frmTrevast&, std::string&, std::int16_t&) { return true; }

bool toggleDistanceMeasure(frmTrevast&, std::string&, std::int16_t&) {
    frmTrevast::MeasureDistance = !frmTrevast::MeasureDistance;
    return true;
}

bool toggleDefaultSource(frmTrevast&, std::string&, std::int16_t&) {
    namespace m = TREVAST_MODULE;
    if (!m::MapDocument) return true;
    ENGINECALL::Engine([] {
        const com::Late source(com::Late(m::MapDocument).call("Datasource", {Variant::from_utf8("Default")}));
        source.put("Visible", Variant(!vb::CBool(source.get("Visible"))));
    });
    return true;
}

// The layer list of the bar that raised the event.
bool selectCurrentLayer(frmTrevast& window, std::string&, std::int16_t&) {
    namespace m = TREVAST_MODULE;
    if (!m::ObctrlsLibrary) return true;
    forms::Object* list = ENGINECALL::Engine([&] {
        return m::ToolbarEntryList(window, com::Late(com::Late(m::ObctrlsLibrary).get("aBar")), "CurrentLayer");
    });
    if (list) m::SelectCurrentLayer(*list);
    return true;
}

bool softKeyboard(frmTrevast& window, std::string&, std::int16_t&) {
    SKB_MODULE::ShowSoftKeyboard(&window);
    return true;
}

bool undoLast(frmTrevast& window, std::string&, std::int16_t&) {
    window.UndoLast();
    return true;
}

bool spinUp(frmTrevast& window, std::string&, std::int16_t&) {
    window.SpinScale(false);
    return true;
}

bool spinDown(frmTrevast& window, std::string&, std::int16_t&) {
    window.SpinScale(true);
    return true;
}

// The scale the spin steps chose; none chosen (the spin's field written without a step) zooms
// nothing, since -1 is no scale.
bool zoomToPendingScale(frmTrevast& window, std::string&, std::int16_t&) {
    if (window.PendingSpinScale >= 0) window.ZoomToScale(static_cast<float>(window.PendingSpinScale));
    window.PendingSpinScale = -1;
    return true;
}

bool scalePopup(frmTrevast& window, std::string&, std::int16_t&) {
    window.RebuildScaleList();
    window.PopupMenu(window.mnuScales());
    return true;
}

bool selectionToPolygons(frmTrevast&, std::string&, std::int16_t&) {
    namespace m = TREVAST_MODULE;
    if (m::SelectionCount() < 1) {
        vb::MsgBox("You must select feature(s) before you can perform this operation.", kWarningIcon);
        return false;
    }
    ENGINECALL::Engine([] { com::Late(m::MapDocument).call("SelectionToPolygons"); });
    return true;
}

bool tapOptions(frmTrevast& window, std::string&, std::int16_t&) {
    window.ShowOptionsPage("TAPSTACK");
    return true;
}

bool tapsTrail(frmTrevast& window, std::string&, std::int16_t& buttonDown) {
    window.SetTapStackTrail(buttonDown != 0);
    return true;
}

bool magnifier(frmTrevast& window, std::string&, std::int16_t&) {
    window.ToggleMagnifier();
    return true;
}

bool useGps(frmTrevast& window, std::string&, std::int16_t&) {
    window.ToggleUseGps();
    return true;
}

// The marquee modes: the tag as cut, armed while the button is down.
bool marqueeMode(frmTrevast& window, std::string& tag, std::int16_t& buttonDown) {
    window.SetMarqueeMode(tag, buttonDown != 0);
    return true;
}

bool gpsInput(frmTrevast& window, std::string&, std::int16_t&) {
    window.ToggleGpsInput();
    return true;
}

// The enquiry at the last tap on this window's view; the view stays this window's control's.
bool tapsEnquiry(frmTrevast& window, std::string&, std::int16_t&) {
    com::Late view = window.View();
    TVXFORM_MODULE::EnquireAtTap(view, 3);
    return true;
}

template <const char* Message>
bool gpsMessage(frmTrevast&, std::string&, std::int16_t&) {
    if (TREVAST_MODULE::GPSEnabled) TREVAST_MODULE::GPSMessage(Message);
    return true;
}

constexpr char kAutoPan[] = "AUTOPAN";
constexpr char kAutoPop[] = "AUTOPOP";
constexpr char kEpochClick[] = "EPOCHCLICK";
constexpr char kShow[] = "SHOW";

// In the order they are tried.
const Command kCommands[] = {
    {"DISTANCEMEASURE", nullptr, toggleDistanceMeasure},
    {"SHOWTHEME", "mnuViewThemeControl"},
    {"HIDEDATA", nullptr, toggleDefaultSource},
    {"NAVIGATE", "mnuViewNavigate"},
    {"GAZETTEER", "mnuViewGazetteer"},
    {"POI", "mnuViewPOI"},
    {"CONNECTIONS", "mnuFileConnections"},
    {"CURRENTLAYER", nullptr, selectCurrentLayer},
    {"SKB", nullptr, softKeyboard},
    {"AREACALCULATOR", "mnuToolsArea"},
    {"NEW", "mnuFileNew"},
    {"OPEN", "mnuFileOpen"},
    {"SAVE", "mnuFileSave"},
    {"PRINT", "mnuFilePrint"},
    {"IMPORT", "mnuFileImport"},
    {"EXPORT", "mnuFileExport"},
    {"DESELECTALL", "mnuEditDeselectall"},
    {"UNDO", nullptr, undoLast},
    {"ZOOMIN", "mnuViewZoomIn2"},
    {"ZOOMOUT", "mnuViewZoomOut2"},
    {"FLOATVIEW", "mnuViewFloatingview"},
    {"HELP", "mnuHelpContents"},
    {"TAPCOUNT", "mnuTapsClear"},
    {"SELCOUNT", "mnuEditDeselectall"},
    {"SETATTRIBS", "mnuOptionsSetattributes"},
    {"SPINSCALE_SPINUP", nullptr, spinUp},
    {"SPINSCALE_SPINDOWN", nullptr, spinDown},
    {"SPINSCALE", nullptr, zoomToPendingScale},
    {"SPINSCALE_CHANGE", nullptr, nothing},
    {"SCALE", nullptr, scalePopup},
    {"MSG", nullptr, nothing},
    {"ACTIVITY", nullptr, nothing},
    {"IMPDLD", "mnuDLDLoadFiles"},
    {"ANNOTATE", nullptr, marqueeMode},
    {"MARQUEESELECT", nullptr, marqueeMode},
    {"MARQUEEZOOM", nullptr, marqueeMode},
    {"LASSOSELECT", nullptr, marqueeMode},
    {"COPYVIEW", nullptr, marqueeMode},
    {"READONLY", "mnuFileReadonly"},
    {"TAPSCLEARLAST", "mnuTapsClearLast"},
    {"TAPSCLEAR", "mnuTapsClear"},
    {"TAPSSELADD", "mnuTapsSelAdd"},
    {"TAPSSELREPLACE", "mnuTapsSelReplace"},
    {"TAPSSELDESELECT", "mnuTapsSelDeselect"},
    {"TAPSSELTOGGLE", "mnuTapsSelToggle"},
    {"TAPSJOIN", "mnuTapsJoin"},
    {"TAPSCURVE", "mnuTapsCurve"},
    {"TAPSDIMENSION", "mnuTapsDimension"},
    {"TAPSADDTEXT", "mnuTapsAddText"},
    {"TAPSADDSYMBOLS", "mnuTapsAddSymbols"},
    {"TAPS3POINTARC", "mnuTapsToArc"},
    {"TAPS3POINTCIRCLE", "mnuTapsToCircle3Pt"},
    {"TAPSCCCIRCLE", "mnuTapsToCircleCC"},
    {"TAPSCRCIRCLE", "mnuTapsToCircleCR"},
    {"TAPSADDVERTICES", "mnuTapsInsertPoints"},
    {"TAPSJUTRECESS", "mnuTapsJutRecess"},
    {"TAPSINSERTLINE", "mnuTapsInsertPolyline"},
    {"TAPSINSERTCURVE", "mnuTapsInsertCurve"},
    {"TAPSMERGEJOIN", "mnuTapsJoinMerge"},
    {"TAPSMERGECURVE", "mnuTapsCurveMerge"},
    {"TAPSMERGELINK", "mnuTapsMergeLink"},
    {"TAPSMERGEAVERAGE", "mnuTapsMergeAvg"},
    {"TAPSMERGEMOVE", "mnuTapsMergeMove"},
    {"TAPSINTERSECT", "mnuTapsIntersect"},
    {"TAPSTRISECT", "mnuTapsTrisect"},
    {"TAPSEXTENDCUTBACK", "mnuTapsExtendCutback"},
    {"TAPSDELETEVERTICES", "mnuTapsDeletePoints"},
    {"TAPSSPLIT", "mnuTapsSplitatnode"},
    {"TAPSDELETEPART", "mnuTapsDeletepart"},
    {"EDITSYMBOLPALETTE", "mnuEditSymbolPalette"},
    {"TAPSENQUIRY", nullptr, tapsEnquiry},
    // The polygon commands of the Taps menu call the same polygon operations.
    {"TAPSTONTPOLYGON", "mnuTapsPolygonCreatePolygon"},
    {"TAPSTONTPOLYGONHOLE", "mnuTapsPolygonCreateHole"},
    {"TAPDELETENTPOLYGONHOLE", "mnuTapsPolygonDeleteHole"},
    {"TAPSPOLYGONUNION", "mnuTapsPolygonOperationUnion"},
    {"TAPSPOLYGONINTERSECT", "mnuTapsPolygonOperationIntersect"},
    {"TAPSPOLYGONSUBTRACT", "mnuTapsPolygonOperationSubtract"},
    {"TAPSPOLYGONXOR", "mnuTapsPolygonOperationXOR"},
    {"TAPFEATURETONTPOLYGON", "mnuTapsPolygonConvertPolygon"},
    {"SELECTIONTONTPOLYGONS", nullptr, selectionToPolygons},
    {"TAPADDHOLEISLAND", "mnuTapsPolygonCreateIsland"},
    {"TAPOPTIONS", nullptr, tapOptions},
    {"TAPSTRAIL", nullptr, tapsTrail},
    {"TAPSDISTANCE", nullptr, run<TREVAST_MODULE::ClearTaps>},
    {"DOCS", nullptr, run<TREVAST_MODULE::ViewDocuments>},
    {"MAGNIFIER", nullptr, magnifier},
    {"USEGPS", nullptr, useGps},
    {"SVS", nullptr, nothing},
    {"PDOP", nullptr, nothing},
    {"HDOP", nullptr, nothing},
    {"VDOP", nullptr, nothing},
    {"LONG", nullptr, nothing},
    {"LAT", nullptr, nothing},
    {"GPSINPUT", nullptr, gpsInput},
    {"GPSAUTOPAN", nullptr, gpsMessage<kAutoPan>},
    {"AUTOPOP", nullptr, gpsMessage<kAutoPop>},
    {"EPOCHS", nullptr, gpsMessage<kEpochClick>},
    {"GPSGRID", nullptr, gpsMessage<kShow>},
};

bool startsWith(std::string_view text, std::string_view start) { return text.substr(0, start.size()) == start; }

}  // namespace

void frmTrevast::RunToolbarCommand(std::string& tag, std::int16_t& buttonDown) {
    namespace m = TREVAST_MODULE;
    if (MenusDisabled) return;
    std::string whole = tag;
    tag = stringlib::Token2(whole, "|");
    const std::string upper = vb::UCase(tag);
    bool focus = true;
    const Command* command = nullptr;
    for (const Command& c : kCommands)
        if (upper == c.tag) {
            command = &c;
            break;
        }
    if (command && command->menu) {
        // Exactly as if the user had chosen it, whatever the item shows now.
        MenuEntry(command->menu).Click.raise(-1);
    } else if (command) {
        focus = command->action(*this, tag, buttonDown);
    } else if (startsWith(upper, "RW_BUTTON;")) {
        Variant value = Variant::from_utf8(tag);
        ShellExtensionManager().Fire("DocSink", "RW_BUTTON", &value, 1);
        return;
    } else if (startsWith(upper, "CREATE SYMBOL:")) {
        if (!m::GPSEnabled || !m::UseGPSState) {
            std::string entry = tag;
            m::CreateSymbolAtTaps(entry);
        } else {
            m::GPSMessage("CREATEMRSYMBOL;" + tag);
        }
    } else {
        std::string rest = tag;
        if (vb::UCase(stringlib::Token2(rest, ":")) == "DLD") m::SelectScale(tag);
    }
    if (!focus || m::InMsgBox || upper == "DOCS" || upper == "GAZETTEER") return;
    FocusMap();
}

void frmTrevast::ToggleMagnifier() {
    const com::Late view = View();
    if (!view) return;
    ENGINECALL::Engine([&] {
        if (vb::CDbl(view.get("Magnification")) > 0) {
            view.put("Magnification", Variant(0.0));
            return;
        }
        const double left = vb::CDbl(view.get("Left")), width = vb::CDbl(view.get("Width"));
        const double height = vb::CDbl(view.get("Height")), bottom = vb::CDbl(view.get("Bottom"));
        view.call("MagnifyAt", {Variant(left + width / 2), Variant(bottom + height / 2)});
        view.put("Magnification", Variant(vb::Val(INIFILE_MODULE::GetINIFileString("Tesmar Misc", "Magnifier", "2"))));
    });
}

namespace {

// The pressed state of the toolbars' USEGPS buttons, on every window.
void ShowUseGpsState(bool pressed) {
    namespace m = TREVAST_MODULE;
    if (!m::ObctrlsLibrary) return;
    ENGINECALL::Engine([&] {
        com::Late(m::ObctrlsLibrary)
            .call("ObSetFunctionState", {Variant::adopt(static_cast<com::IDispatch*>(nullptr)),
                                         Variant::from_utf8("USEGPS"), Variant(pressed)});
    });
}

}  // namespace

void frmTrevast::ToggleUseGps() {
    namespace m = TREVAST_MODULE;
    if (!m::GPSEnabled) return;
    if (m::DocumentReadOnly) {
        m::MsgBoxSub(STDFMT_MODULE::StdFmtMsg("The document is currently read only. Clear^nthe Read-Only item on the "
                                              "File menu to allow^nchanges to be made."),
                     kWarningIcon);
        ShowUseGpsState(false);
        return;
    }
    m::UseGPSState = !m::UseGPSState;
    ShowUseGpsState(m::UseGPSState);
}

void frmTrevast::ToggleGpsInput() {
    namespace m = TREVAST_MODULE;
    if (!m::GPSEnabled) return;
    m::GPSInput = !m::GPSInput;
    m::GPSMessage("RESET");
    if (m::GPSInput) {
        m::GPSMessage("ENABLEGPS");
        return;
    }
    if (m::GPSMarkSerial != 0 && m::MapDocument) {
        ENGINECALL::Engine([] { com::Late(m::MapDocument).call("UnMark", {Variant(m::GPSMarkSerial)}); });
        m::GPSMarkSerial = 0;
    }
    m::GPSMessage("DISABLEGPS");
}
