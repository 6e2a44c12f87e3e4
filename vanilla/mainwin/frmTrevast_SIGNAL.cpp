// The main window's Signal box: the words the rest of the program writes into it to have a
// window refresh part of its interface or run one of its operations. Words compare in
// capitals and whole (a blank around a word makes it no word); the first equal word of the
// table runs; a text beginning DATAMODE switches the customer edition's data mode; anything
// else reaches the unhandled-signal hook. The box is empty again when the write returns.
#include "vanilla/mainwin/frmTrevast.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "lib/string/STRING_MODULE.h"
#include "platform/com/late.h"
#include "platform/forms/controls.h"
#include "platform/vb/convert.h"
#include "platform/vb/strings.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/host/clsShellExtensionManager.h"
#include "vanilla/services/CONFIG_MODULE.h"
#include "vanilla/services/SCREEN_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/IMPORT_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"
#include "vanilla/themes/THEMES_MODULE.h"

namespace forms = platform::forms;
namespace com = platform::com;
namespace vb = platform::vb;
using com::Variant;

namespace {

enum class SignalAction {
    Units,
    BuildGazetteer,
    RefreshLayers,
    NewCurrentLayer,
    FileOpen,
    ZoomToLastLoaded,
    ShowZoom,
    SkbState,
    ReadOnly,
    ShowRotation,
    EndCapture,
    UpdateSel,
    Marquee,
    ToolsMenu,
    EditMenu,
    TapsPolygon,
    TapsMenu,
    Resize,
    ExecuteCommand,
    StationClosed,
    LaserClosed,
    PhotoClosed,
};

struct SignalEntry {
    std::string_view word;
    SignalAction action;
};

// In the order they are tested.
constexpr std::array<SignalEntry, 30> kSignalWords{{
    {"UNITS", SignalAction::Units},
    {"BUILD_GAZETTEER", SignalAction::BuildGazetteer},
    {"REFRESHLAYERS", SignalAction::RefreshLayers},
    {"NEWCURRENTLAYER", SignalAction::NewCurrentLayer},
    {"FILEOPEN", SignalAction::FileOpen},
    {"ZOOMTOLASTLOADED", SignalAction::ZoomToLastLoaded},
    {"SHOWZOOM", SignalAction::ShowZoom},
    {"SKBSTATE", SignalAction::SkbState},
    {"READONLY", SignalAction::ReadOnly},
    {"SHOWROTATION", SignalAction::ShowRotation},
    {"ENDCAPTURE", SignalAction::EndCapture},
    {"UPDATESEL", SignalAction::UpdateSel},
    {"ANNOTATE", SignalAction::Marquee},
    {"LASSOSELECT", SignalAction::Marquee},
    {"MARQUEESELECT", SignalAction::Marquee},
    {"COPYVIEW", SignalAction::Marquee},
    {"MARQUEEZOOM", SignalAction::Marquee},
    {"NOCAPTURE", SignalAction::Marquee},
    {"ALLUSEMARQUEE", SignalAction::Marquee},
    {"TOOLSMENU", SignalAction::ToolsMenu},
    {"EDITMENU", SignalAction::EditMenu},
    {"TAPSPOLYGON", SignalAction::TapsPolygon},
    {"TAPSMENU", SignalAction::TapsMenu},
    {"REFORMAT", SignalAction::Resize},
    {"REBUILTBAR", SignalAction::Resize},
    {"RESIZE", SignalAction::Resize},
    {"EXECUTECOMMAND", SignalAction::ExecuteCommand},
    {"STATIONCLOSED", SignalAction::StationClosed},
    {"LASERCLOSED", SignalAction::LaserClosed},
    {"PHOTOCLOSED", SignalAction::PhotoClosed},
}};

// The property sets the view settings register with a document, in the order they are set.
constexpr std::array<std::int32_t, 3> kSelectionColourSets{100, 3, 102};

std::int32_t DocumentSelectionSize() {
    if (!TREVAST_MODULE::MapDocument) return 0;
    return vb::CLng(ENGINECALL::Engine([] { return com::Late(TREVAST_MODULE::MapDocument).get("SelectionSize"); }));
}

std::int32_t DocumentTapCount() {
    if (!TREVAST_MODULE::MapDocument) return 0;
    return vb::CLng(ENGINECALL::Engine([] { return com::Late(TREVAST_MODULE::MapDocument).get("TapCount"); }));
}

}  // namespace

void frmTrevast::Signal_Change() {
    const std::string text = Signal().Text();
    const std::string word = vb::UCase(text);
    // Emptied on every way out, so that the same word again acts again; a window the word
    // unloaded has no box left to empty (touching it would load the window again).
    try {
        RunSignalWord(text, word);
    } catch (...) {
        if (loaded()) Signal().setText("");
        throw;
    }
    if (loaded()) Signal().setText("");
}

void frmTrevast::RunSignalWord(const std::string& text, const std::string& word) {
    namespace m = TREVAST_MODULE;
    const SignalEntry* entry = nullptr;
    for (const SignalEntry& e : kSignalWords)
        if (e.word == word) {
            entry = &e;
            break;
        }
    if (!entry) {
        if (word.substr(0, 8) == "DATAMODE") {
            std::string rest = word;
            stringlib::Token2(rest, ":");
            SignalDataMode(rest);
        }
        m::UnhandledSignal("TrevastForm", *this);
        return;
    }
    switch (entry->action) {
        case SignalAction::Units:
            // The read-out is the main window's, whichever window heard the word.
            ShowTapsDistance(m::CurrentMainForm);
            break;
        case SignalAction::BuildGazetteer:
            BuildGazetteer(m::GazBuildPath, m::GazBuildFiles, vb::CInt(Variant(m::GazBuildFileCount)));
            break;
        case SignalAction::RefreshLayers:
            LayerSignal = text;
            LayerListsSignal("RefreshLayers");
            THEMES_MODULE::ShowLegend();
            break;
        case SignalAction::NewCurrentLayer:
            LayerSignal = text;
            LayerListsSignal("NewCurrentLayer");
            break;
        case SignalAction::FileOpen: {
            std::int32_t result = 0;
            FileImport(result);
            if (result == -1) Unload();
            break;
        }
        case SignalAction::ZoomToLastLoaded: SignalZoomToLastLoaded(); break;
        case SignalAction::ShowZoom: ShowScale(); break;
        case SignalAction::SkbState: break;
        case SignalAction::ReadOnly: SignalReadOnly(); break;
        case SignalAction::ShowRotation: mnuViewShowRP().setChecked(m::RotationPointShown); break;
        case SignalAction::EndCapture: SetMarqueeMode("ENDCAPTURE", false); break;
        case SignalAction::UpdateSel: SignalUpdateSel(); break;
        case SignalAction::Marquee: SignalMarquee(); break;
        case SignalAction::ToolsMenu: SignalToolsMenu(); break;
        case SignalAction::EditMenu: SignalEditMenu(); break;
        case SignalAction::TapsPolygon: SignalTapsPolygon(); break;
        case SignalAction::TapsMenu: SignalTapsMenu(); break;
        // A bar docked, floated or rebuilt: the bars and the map are laid out again.
        case SignalAction::Resize: Form_Resize(); break;
        case SignalAction::ExecuteCommand: RunToolbarCommand(m::aString, m::aCmdFlag); break;
        case SignalAction::StationClosed: ShellExtensionManager().Unload("TotalStation"); break;
        case SignalAction::LaserClosed: ShellExtensionManager().Unload("Laser"); break;
        case SignalAction::PhotoClosed: ShellExtensionManager().Unload("Photo"); break;
    }
}

void frmTrevast::SignalZoomToLastLoaded() {
    namespace m = TREVAST_MODULE;
    if (!m::MapDocument) return;
    double left = 0, bottom = 0, width = 0, height = 0;
    bool found = false;
    ENGINECALL::Engine([&] {
        const com::Late area = ENGINECALL::ObjectOf(
            com::Late(m::MapDocument).get("Area", {Variant(IMPORT_MODULE::LoadedArea)}));
        // No area loaded last (or one gone since): nothing to show.
        if (!area) return;
        found = true;
        left = vb::CDbl(area.get("SheetLeft"));
        bottom = vb::CDbl(area.get("SheetBottom"));
        width = vb::CDbl(area.get("SheetWidth"));
        height = vb::CDbl(area.get("SheetHeight"));
    });
    if (found) ZoomToRectangle(left, bottom, width, height);
}

void frmTrevast::SignalReadOnly() {
    namespace m = TREVAST_MODULE;
    const bool readOnly = m::DocumentReadOnly;
    mnuFileReadonly().setChecked(readOnly);
    mnuEdit().setEnabled(!readOnly);
    mnuTools().setEnabled(!readOnly);
    mnuTaps().setEnabled(!readOnly);
    // The viewing mode's File menu is its own.
    if (m::OpMode == 0) return;
    const bool importable = !DBMGR_MODULE::DocDBReadOnly && !readOnly;
    mnuFileImport().setEnabled(importable);
    mnuFileSave().setEnabled(!readOnly);
    mnuFileUnload().setEnabled(importable);
    if (forms::Menu* folder = FindMenu("mnuFileImportDirectory")) folder->setEnabled(importable);
}

void frmTrevast::SignalUpdateSel() {
    namespace m = TREVAST_MODULE;
    const std::int32_t focus = vb::CLng(CONFIG_MODULE::GetConfigProperty("ColourFocus"));
    const std::int32_t selected = vb::CLng(CONFIG_MODULE::GetConfigProperty("ColourSelected"));
    if (!m::MapDocument) return;
    ENGINECALL::Engine([&] {
        const com::Late selection =
            ENGINECALL::ObjectOf(com::Late(m::MapDocument).call("GetSelection", {Variant::from_utf8("Default")}));
        if (!selection) return;
        // A set the document has not registered has no property to colour.
        for (const std::int32_t set : kSelectionColourSets) {
            if (const com::Late p = ENGINECALL::ObjectOf(selection.call("GetFocusProperty", {Variant(set)})))
                p.put("Color", Variant(focus));
            if (const com::Late p = ENGINECALL::ObjectOf(selection.call("GetProperty", {Variant(set)})))
                p.put("Color", Variant(selected));
        }
    });
}

void frmTrevast::SignalMarquee() {
    namespace m = TREVAST_MODULE;
    const auto& cursors = SCREEN_MODULE::MapCursors;
    std::uint32_t cursor = 0;
    std::int32_t penMode = 0;
    if (InkMode == 1) {
        cursor = cursors[3];
        penMode = 1;
    } else if (InkMode == 2) {
        cursor = cursors[2];
        penMode = 1;
    } else if (DragMode == 7 || DragMode == 15) {
        cursor = cursors[0];
    } else if (DragMode == kAllPurposeMarqueeArmed) {
        cursor = cursors[0];
        penMode = 2;
    } else if (DragMode == 12) {
        cursor = cursors[1];
    }
    if (cursor != 0) m::SetViewClassCursor(cursor);
    else m::RestoreViewClassCursor();
    if (const com::Late view = View())
        ENGINECALL::Engine([&] { view.put("PenMode", Variant(penMode)); });
    if (!m::ObctrlsLibrary) return;
    const com::Late library(m::ObctrlsLibrary);
    const Variant window = m::ToolbarWindow(*this);
    const struct {
        const char* function;
        bool pressed;
    } states[] = {
        {"Annotate", InkMode == 1},     {"LassoSelect", InkMode == 2}, {"MarqueeSelect", DragMode == 7},
        {"MarqueeZoom", DragMode == 12}, {"CopyView", DragMode == 15},
    };
    ENGINECALL::Engine([&] {
        for (const auto& s : states)
            library.call("ObSetFunctionState", {window, Variant::from_utf8(s.function), Variant(s.pressed)});
    });
}

void frmTrevast::SignalToolsMenu() {
    const std::int32_t selected = DocumentSelectionSize();
    SCREEN_MODULE::EnableMenuByCaption(*this, "&Tools", selected > 0);
    if (forms::Menu* area = FindMenu("mnuToolsArea")) area->setEnabled(DocumentTapCount() > 2 || selected > 0);
}

void frmTrevast::SignalEditMenu() {
    const bool selected = DocumentSelectionSize() > 0;
    for (const char* name : {"mnuEditCut", "mnuEditDeselectall", "mnuEditDelObj", "mnuEditDuplicate"})
        if (forms::Menu* item = FindMenu(name)) item->setEnabled(selected);
}

void frmTrevast::SignalTapsPolygon() {
    if (forms::Menu* area = FindMenu("mnuToolsArea")) area->setEnabled(DocumentTapCount() > 2 || DocumentSelectionSize() > 0);
}

void frmTrevast::SignalTapsMenu() {
    namespace m = TREVAST_MODULE;
    const bool taps = DocumentTapCount() > 0;
    SCREEN_MODULE::EnableMenuByCaption(*this, "Ta&ps", taps);
    if (!m::ObctrlsLibrary) return;
    const com::Late library(m::ObctrlsLibrary);
    const Variant window = m::ToolbarWindow(*this);
    ENGINECALL::Engine(
        [&] { library.call("ObSetButtonEnable", {window, Variant::from_utf8("TAPSCLEARLAST"), Variant(taps)}); });
}

void frmTrevast::SignalDataMode(const std::string& mode) {
    namespace m = TREVAST_MODULE;
    m::GetActiveView();
    if (const com::Late view = m::ActiveMapView) {
        ENGINECALL::Engine([&] {
            m::StoredPositionX = vb::CDbl(view.get("Left")) + vb::CDbl(view.get("Width")) / 2;
            m::StoredPositionY = vb::CDbl(view.get("Bottom")) + vb::CDbl(view.get("Height")) / 2;
        });
    }
    m::ActiveMapView = {};
    m::PlaceCrossHairMark(m::StoredPositionX, m::StoredPositionY, true);
    m::CurrentDatasourceGroup = mode;
    m::GetDecisionScale(mode, true);
    m::EnableGroupButtonsAt(m::StoredPositionX, m::StoredPositionY, true);
}
