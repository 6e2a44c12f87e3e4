// The main window's menu tree: every menu and entry of the window in the order the menus
// show them, made once with the window. The units that act on an entry find it here by name
// and give it its command.
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/forms/controls.h"
#include "vanilla/mainwin/frmTrevast.h"

namespace forms = platform::forms;

namespace {

enum : std::uint8_t { kShown = 0, kHidden = 1, kDisabled = 2, kArray = 4 };

// One entry of the tree: its depth (0 a menu of the bar or a pop-up), its name, its caption
// as stored and how it starts.
struct MenuRow {
    std::uint8_t depth;
    const char* name;
    const char* caption;
    std::uint8_t flags = kShown;
};

// Captions no command gives are ours; separators the commands do not name are numbered on.
constexpr MenuRow kMenuTree[] = {
    {0, "mnuFile", "&File"},
    {1, "mnuFileNew", "&New"},
    {1, "mnuFileOpen", "&Open..."},
    {1, "mnuFileSave", "&Save"},
    {1, "mnuFileSaveas", "Save &As..."},
    {1, "mnuFileSep99", "-"},
    {1, "mnuFileCheckpoint", "&Checkpoint"},
    {1, "mnuFileCompact", "Compact Checkpoint"},
    {1, "mnuFileSep0", "-"},
    {1, "mnuFileQuilManage", "&Projects..."},
    {1, "mnuFileQuilSave", "Save Pro&ject"},
    {1, "mnuFileQuilSaveAs", "Save Project As..."},
    {1, "mnuFileQuilExport", "Export Projects..."},
    {1, "mnuFileSep1", "-"},
    {1, "mnuFileReadonly", "&Read-Only"},
    {1, "mnuFileCurrentArea", "Current &Area..."},
    {1, "mnuFileUnload", "&Unload..."},
    {1, "mnuFileSep2", "-"},
    {1, "mnuFileImport", "&Import..."},
    {1, "mnuFileImportDirectory", "Import &Folder..."},
    {1, "mnuFileBatchImport", "&Import From InBox"},
    {1, "mnuFileDemandLoadSetup", "&Demand Load Setup..."},
    {1, "mnuFileExport", "&Export..."},
    {1, "mnuFileExportStationLog", "Export Observation Log..."},
    {1, "mnuFileIoboxExport", "IOBox E&xport List..."},
    {1, "mnuFileEditRequestList", "IOBox &Request List..."},
    {1, "mnuFileLaunchIOBox", "&Launch IOBox"},
    {1, "mnuFileSep4", "-"},
    {1, "mnuFileConnections", "&Connections..."},
    {1, "mnuFileValidate", "&Validate..."},
    {1, "mnuFileBuildGazetteer", "Build &Gazetteer..."},
    {1, "mnuFileSaveLayers", "Save &Layers"},
    {1, "mnuFileSep5", "-"},
    {1, "mnuFilePrint", "&Print..."},
    {1, "mnuFilePrintsetup", "P&rint Setup..."},
    {1, "mnuFileSep3", "-"},
    {1, "mnuFileMRU", "", kArray | kHidden},
    {1, "mnuFileSepMRU", "-"},
    {1, "mnuFileExit", "E&xit"},

    {0, "mnuEdit", "&Edit"},
    {1, "mnuEditUndo", "Undo ", kDisabled},
    {1, "mnuEditSep1", "-"},
    {1, "mnuEditCut", "&Delete"},
    {1, "mnuEditCopy", "&Copy"},
    {1, "mnuEditPaste", "&Paste"},
    {1, "mnuEditSelectall", "Select &All"},
    {1, "mnuEditDeselectall", "Dese&lect All"},
    {1, "mnuEditDuplicate", "&Duplicate"},
    {1, "mnuEditDelDim", "Delete Di&mensions"},
    {1, "mnuEditSep2", "-"},
    {1, "mnuEditDelObj", "Delete Object"},
    {1, "mnuEditSep3", "-"},
    {1, "mnuEditSymbolPalette", "S&ymbol Palette..."},
    {1, "mnuEditFillStyles", "&Fill Styles..."},
    {1, "mnuEditLayerGroups", "Layer &Groups..."},
    {1, "mnuEditSaveLayerInfoToStartup", "Save Layer Setup to Startup"},
    {1, "mnuEditSKB", "Soft &Keyboard"},

    {0, "mnuView", "&View"},
    {1, "mnuViewUndo", "&Undo", kDisabled},
    {1, "mnuViewZoomIn2", "Zoom In (2)   +"},
    {1, "mnuViewZoomOut2", "Zoom Out (2)  -"},
    {1, "mnuViewFloatingview", "&Sub View  F"},
    {1, "mnuViewSep1", "-"},
    {1, "mnuViewGazetteer", "&Gazetteer..."},
    {1, "mnuViewThemeControl", "&Theme Control...", kHidden},
    {1, "mnuViewAnnotations", "&Annotations...", kHidden},
    {1, "mnuViewDocs", "&Documents && Other Information..."},
    {1, "mnuViewLayercontrol", "&Layer Control...", kHidden},
    {1, "mnuViewCreatenewlayer", "Create &New Layer", kHidden | kDisabled},
    {1, "mnuViewSep3", "-"},
    {1, "mnuViewDatabase", "Data&base...", kHidden},
    {1, "mnuViewSep5", "-"},
    {1, "mnuViewPOI", "Saved Views..."},
    {1, "mnuViewNavigate", "Navigate To...", kHidden | kDisabled},
    {1, "mnuViewForcerepaint", "Force Re&paint", kHidden},
    {1, "mnuViewZoom", "&Zoom", kHidden},
    {2, "mnuViewZoomOverview", "&Overview"},
    {2, "mnuViewZoomOut10", "Zoom Out (10)", kHidden},
    {2, "mnuViewZoomOut5", "Zoom Out (5)", kHidden},
    {2, "mnuViewZoomOut1_5", "Zoom Out (1.5)", kHidden},
    {2, "mnuViewZoomIn1_5", "Zoom In (1.5)", kHidden},
    {2, "mnuViewZoomIn5", "Zoom In (5)", kHidden},
    {2, "mnuViewZoomIn10", "Zoom In (10)", kHidden},
    {2, "mnuViewZoomShowall", "Show &All", kHidden},
    {2, "mnuViewZoomtotaps", "Zoom To &Taps", kHidden},
    {2, "mnuViewZoomToAreas", "Zoom to &Area(s)", kHidden},
    {1, "mnuViewAttrib", "&Colour Scheme", kHidden},
    {2, "mnuViewAttribByLayer", "By &Layer/Theme"},
    {2, "mnuViewAttribDateRange", "By &Timestamp", kHidden},
    {2, "mnuViewAttribDeletions", "D&eletions", kHidden},
    {1, "mnuViewShowRP", "Show Rotation Point", kHidden},
    // Shown once the window has toolbars.
    {1, "mnuViewToolbarsSep", "-", kHidden},
    {1, "mnuViewToolbars", "Toolbars", kHidden},

    {0, "mnuOptions", "&Options"},
    {1, "mnuOptionsGeneral", "&General..."},
    {1, "mnuOptionsConfiguration", "C&onfiguration..."},
    {1, "mnuOptionsAutosave", "A&utosave..."},
    {1, "mnuOptionsColour", "&Colours..."},
    {1, "mnuOptionsUnits", "&Units..."},
    {1, "mnuOptionsTapStack", "&Tap Stack..."},
    {1, "mnuOptionsGCSetup", "&Grid Setup..."},
    {1, "mnuOptionsExport", "&Export Setup..."},
    {1, "mnuOptionsDateRange", "'&By Timestamp' Colour Scheme..."},
    {1, "mnuOptionsSelections", "&Selections..."},
    {1, "mnuOptionsComm", "Comm Setup..."},
    {1, "mnuOptionsCopyLast", "'Copy &Last' Setup..."},
    {1, "mnuOptionsSetattributes", "Set &Attributes..."},

    {0, "mnuTools", "&Tools"},
    {1, "mnuToolsArea", "&Area Calculator..."},
    {1, "mnuToolsClose", "&Close   A"},
    {1, "mnuToolsOpen", "&Open"},
    {1, "mnuToolsVertexfilter", "&Point Filter"},
    {2, "mnuToolsFilterFine", "&Fine"},
    {2, "mnuToolsFilterMedium", "&Medium"},
    {2, "mnuToolsFilterCoarse", "&Coarse"},
    {1, "mnuToolsClosedrightangles", "Closed &Right Angles"},
    {1, "mnuToolsOpenrightangles", "Open Right Angles"},
    {1, "mnuToolsPolyline", "Convert to &Polyline"},
    {1, "mnuToolsStraighten", "&Straighten", kHidden | kDisabled},
    {1, "mnuToolsSelToComp", "Selection to Compound"},
    {1, "mnuToolsSelToPoly", "Selection to Polygon"},
    {1, "mnuToolsSelToShape", "Selection to Shape..."},
    {1, "mnuToolsCircle", "Convert to &Circle"},
    {1, "mnuToolsCirculararc", "Convert to Circular &Arc"},
    {1, "mnuToolsFlipSel", "&Flip Selection"},
    {2, "mnuToolsFlipV", "&Vertical"},
    {2, "mnuToolsFlipH", "&Horizontal"},
    {1, "mnuToolsSelMerge", "Selection &Merge"},

    {0, "mnuTaps", "Ta&ps"},
    {1, "mnuTapsClear", "&Clear"},
    {1, "mnuTapsClearLast", "Clear &Last"},
    {1, "mnuTapsSelect", "&Selection"},
    {2, "mnuTapsSelAdd", "&Add"},
    {2, "mnuTapsSelReplace", "&Replace"},
    {2, "mnuTapsSelDeselect", "&Deselect"},
    {2, "mnuTapsSelToggle", "&Toggle"},
    {1, "mnuTapsSep1", "-"},
    {1, "mnuTapsJoin", "&Join             J"},
    {1, "mnuTapsCurve", "Cur&ve"},
    {1, "mnuTapsDimension", "&Dimension...  D"},
    {1, "mnuTapsAddText", "Add &Text...     V"},
    {1, "mnuTapsAddSymbols", "Add S&ymbols..."},
    {1, "mnuTapsCircleArc", "Circle/&Arc"},
    {2, "mnuTapsToArc", "3 Point &Arc"},
    {2, "mnuTapsToCircle3Pt", "3 Point &Circle"},
    {2, "mnuTapsToCircleCC", "Centre/Circu&m"},
    {2, "mnuTapsToCircleCR", "Centre/&Radius..."},
    {1, "mnuTapsPolygon", "Polygon"},
    {2, "mnuTapsPolygonCreatePolygon", "Create Polygon"},
    {2, "mnuTapsPolygonConvertPolygon", "Convert to Polygon"},
    {2, "mnuTapsPolygonCreateHole", "Create Hole"},
    {2, "mnuTapsPolygonCreateIsland", "Create Island"},
    {2, "mnuTapsPolygonDeleteHole", "Delete Hole"},
    {2, "mnuTapsPolygonSep", "-"},
    {2, "mnuTapsPolygonOperationUnion", "Union"},
    {2, "mnuTapsPolygonOperationSubtract", "Subtract"},
    {2, "mnuTapsPolygonOperationIntersect", "Intersect"},
    {2, "mnuTapsPolygonOperationXOR", "XOR"},
    {1, "mnuTapsInsertPoints", "Add &Points"},
    {1, "mnuTapsInsert", "&Insert"},
    {2, "mnuTapsJutRecess", "&Jut/Recess..."},
    {2, "mnuTapsInsertPolyline", "&Polyline"},
    {2, "mnuTapsInsertCurve", "&Curve"},
    {1, "mnuTapsMerge", "&Merge"},
    {2, "mnuTapsJoinMerge", "&Join/Merge"},
    {2, "mnuTapsCurveMerge", "&Curve/Merge"},
    {2, "mnuTapsMergeLink", "&Link"},
    {2, "mnuTapsMergeAvg", "&Average"},
    {2, "mnuTapsMergeMove", "&Move"},
    {1, "mnuTapsIsect", "I&ntersection"},
    {2, "mnuTapsIntersect", "&Intersect     I  "},
    {2, "mnuTapsTrisect", "&Trisect        K"},
    {1, "mnuTapsExtendCutback", "&Extend/Cutback"},
    {1, "mnuTapsDeletePoints", "De&lete Points"},
    {1, "mnuTapsSplitatnode", "Split At Point"},
    {1, "mnuTapsDeletepart", "Delete &Part"},
    {1, "mnuTapsAdjustBackdrop", "Adjust &Backdrop", kHidden | kDisabled},
    {1, "mnuTapsReflectselection", "&Reflect Selection", kHidden},
    {1, "mnuTapsSep2", "-"},
    {1, "mnuTapsSketch", "Sketch...", kHidden},
    {1, "mnuTapsImage", "Image..."},
    {1, "mnuTapsPhoto", "Photo...", kHidden},
    {1, "mnuTapsCreateSymbols", "Create Symbols", kHidden},

    {0, "mnuTrace", "Tra&ce"},
    {1, "mnuTraceTraceNetwork", "&Trace Network..."},
    {1, "mnuTraceClearMarkers", "&Clear Markers"},

    // Its commands come with the GPS functions; until then it has nothing to offer.
    {0, "mnuGPS", "&GPS", kHidden},
    {1, "mnuGPSOptions", "&Options..."},
    {1, "mnuGPSInput", "&Input..."},
    {1, "mnuGPSCommTest", "Comm &Test"},
    {1, "mnuGPSCalibrate", "&Calibrate"},
    {1, "mnuGPSTransform", "T&ransform"},
    {1, "mnuGPSMarker", "&Marker"},
    {1, "mnuGPSFind", "&Find"},
    {1, "mnuGPSCreate", "Cr&eate"},
    {1, "mnuGPSIgnorWarn", "Ignore &Warnings"},
    {1, "mnuGPSSkyPlot", "S&ky Plot"},
    {1, "mnuGPSTimeLine", "Time &Line"},
    {1, "mnuGPSSave", "&Save Input..."},
    {1, "mnuGPSSep1", "-"},
    {1, "mnuGPSHelp", "&GPS Help"},

    // The menus an extension adds: shown once an extension gives it entries.
    {0, "mnuExtensions", "E&xtensions", kHidden},
    {1, "mnuExtFirst", "<extensions>", kArray},

    {0, "mnuHelp", "&Help"},
    {1, "mnuHelpContents", "&Contents"},
    {1, "mnuHelpSearch", "&Search For Help On..."},
    {1, "mnuHelpLaser", "&Laser Rangefinder Help"},
    {1, "mnuHelpSep1", "-"},
    {1, "mnuHelpFreeResources", "&Free Resources..."},
    {1, "mnuComponents", "C&omponents..."},
    {1, "mnuAboutTrevast", "&About..."},

    // The pop-up menus, never on the bar.
    {0, "mnuScales", "Scale", kHidden},
    {1, "mnuScaleList", "<scale-list>", kArray},
    {1, "mnuScaleCentre", "Centre"},
    {1, "mnuScaleCancel", "Cancel"},
    {0, "mnuDLD", "D&LD", kHidden | kDisabled},
    {1, "mnuDLDLoadFiles", "&Load Files"},
    {0, "mnuToolbar", "Toolbar", kHidden},
    {1, "mnuToolbarFloat", "Float"},
    {1, "mnuToolbarTop", "Top"},
    {1, "mnuToolbarLeft", "Left"},
    {1, "mnuToolbarRight", "Right"},
    {1, "mnuToolbarBottom", "Bottom"},
    {1, "mnuToolbarClose", "Close"},
};

}  // namespace

void frmTrevast::createMenus() {
    std::vector<forms::Menu*> parents;
    for (const MenuRow& row : kMenuTree) {
        parents.resize(row.depth);
        forms::Menu* parent = row.depth == 0 ? nullptr : parents.back();
        forms::Menu* made = nullptr;
        if (row.flags & kArray) {
            auto& array = addArray<forms::Menu>(row.name, parent);
            made = &array(0);
            made->setCaption(row.caption);
            if (std::string_view(row.name) == "mnuFileMRU") mnuFileMRU_ = &array;
            if (std::string_view(row.name) == "mnuExtFirst") mnuExtFirst_ = &array;
            if (std::string_view(row.name) == "mnuScaleList") mnuScaleList_ = &array;
        } else {
            made = &addMenu(row.name, row.caption, parent);
        }
        if (row.flags & kHidden) made->setVisible(false);
        if (row.flags & kDisabled) made->setEnabled(false);
        parents.push_back(made);
    }
}
