// The Taps menu's commands through the real main window's items, over the engine's document:
// the document call each item makes (the document a recording stand-in that passes every call
// on, or answers a status of the test's), the report of its status (the Errors table's text,
// the taps kept; none on 0, the taps cleared), Extend/Cutback's undo group on the document's
// own undo manager, the photo symbol on the camera layer and the windows the items open.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/com/object.h"
#include "platform/forms/controls.h"
#include "platform/vb/convert.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/docdb/FEATURES_MODULE.h"
#include "vanilla/docdb/LAYERS_MODULE.h"
#include "vanilla/editing/POLYGON_MODULE.h"
#include "vanilla/editing/frmCircleRadius.h"
#include "vanilla/editing/frmJutRecess.h"
#include "vanilla/editing/frmTextCreateEdit.h"
#include "vanilla/mainwin/tests/mainwin_testing.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"
#include "vanilla/startup/tests/proxy_document.h"

namespace {

namespace com = platform::com;
namespace forms = platform::forms;
namespace vb = platform::vb;
namespace m = TREVAST_MODULE;
using com::Late;
using com::Variant;
using Calls = std::vector<std::string>;

constexpr std::int32_t kPolylineClass = 0xA0000;
constexpr std::int32_t kSymbolClass = 0xB0000;

// An argument as the log shows it.
std::string ArgText(const VARIANT& v) {
    const VARIANT& a = v.vt == (com::VT_VARIANT | com::VT_BYREF) ? *v.pvarVal : v;
    switch (a.vt) {
    case com::VT_I4: return std::to_string(a.lVal);
    case com::VT_I2: return std::to_string(a.iVal);
    case com::VT_R8: {
        char text[32];
        std::snprintf(text, sizeof text, "%g", a.dblVal);
        return text;
    }
    case com::VT_BOOL: return a.boolVal ? "True" : "False";
    case com::VT_ERROR: return "missing";
    case com::VT_BSTR: return vb::CStr(Variant(a));
    case com::VT_DISPATCH:
    case com::VT_UNKNOWN: return "object";
    default: return "?";
    }
}

// The document (or its undo manager) as the program reaches it: every call logged as
// "Member(arguments)" and passed on, but for the members the test answers with a status. The
// undo manager it hands out logs into the same list.
class TapsRecorder final : public ProxyDocument<TapsRecorder> {
public:
    TapsRecorder(com::Ptr<com::IDispatch> real, Calls& log, std::map<std::string, std::int32_t> statuses = {})
        : ProxyDocument(real), real_(std::move(real)), log_(log), statuses_(std::move(statuses)) {}
    std::optional<com::HRESULT> Intercept(const std::string& name, com::DISPPARAMS* params, com::VARIANT* result) {
        // The counts the window reads for its panels are not commands.
        if (name == "TapCount" || name == "SelectionSize") return std::nullopt;
        std::string entry = name + "(";
        for (com::UINT i = params ? params->cArgs : 0; i > 0; --i)
            entry += ArgText(params->rgvarg[i - 1]) + (i > 1 ? ", " : "");
        log_.push_back(entry + ")");
        if (const auto status = statuses_.find(name); status != statuses_.end()) {
            if (result) {
                result->vt = com::VT_I4;
                result->lVal = status->second;
            }
            return com::S_OK;
        }
        if (name == "Undo" && result) {
            const Variant undo = Late(real_).get("Undo");
            auto manager = com::make_object<TapsRecorder>(com::Ptr<com::IDispatch>::retain_raw(undo.pdispVal), log_);
            Variant::adopt(static_cast<com::IDispatch*>(manager.detach())).detach(result);
            return com::S_OK;
        }
        return std::nullopt;
    }

private:
    com::Ptr<com::IDispatch> real_;
    Calls& log_;
    std::map<std::string, std::int32_t> statuses_;
};

class TapsMenu : public mainwin_testing::MainWindowTest {
protected:
    void SetUp() override {
        // The photo and image shapes in the document's symbol file, read when it is made.
        const std::filesystem::path symbols = platform::testing::testHome() / "symbols";
        std::filesystem::create_directories(symbols);
        std::ofstream(symbols / "orbelgis.sym", std::ios::binary)
            << "DEFINE VECTOR Photo\r\nCIRCLE 0,0 1\r\nEND\r\nDEFINE VECTOR Image\r\nCIRCLE 0,0 1\r\nEND\r\n";
        MainWindowTest::SetUp();
        // Each change of the taps shows their distance in the user's unit.
        makeUnitsLibraryOnce();
        OpenWindowDocument();
        real_ = m::MapDocument;
        kept_ = m::OpMode;
        for (const char* row : {"0, ''", "-15, 'Too few taps'", "-1, 'Some failure'", "7, 'Seven went wrong'"})
            DBMGR_MODULE::ConfigDB->execute(std::string("INSERT INTO Errors (ErrorNumber, ErrorMessage) VALUES (") +
                                            row + ")");
    }
    void TearDown() override {
        m::MapDocument = real_;
        m::OpMode = kept_;
        m::TargetFeature = {};
        for (forms::Form* form : {static_cast<forms::Form*>(&forms::ThisModule().instance<frmCircleRadius>()),
                                  static_cast<forms::Form*>(&forms::ThisModule().instance<frmJutRecess>()),
                                  static_cast<forms::Form*>(&forms::ThisModule().instance<frmTextCreateEdit>())})
            form->Unload();
        MainWindowTest::TearDown();
    }
    Late Real() const { return Late(real_); }
    void TapAt(double x, double y) { Real().call("TapAt", {Variant(x), Variant(y), Variant(0.0)}); }
    std::int32_t TapCount() { return vb::CLng(Real().get("TapCount")); }
    void Taps(int n) {
        for (int i = 0; i < n; ++i) TapAt(1000.0 + 300 * i, 2000.0 + 100 * (i % 2));
    }
    // From now on the program reaches the document through the recorder.
    void Record(std::map<std::string, std::int32_t> statuses = {}) {
        log.clear();
        recorder_ = com::make_object<TapsRecorder>(real_, log, std::move(statuses));
        m::MapDocument = com::Ptr<com::IDispatch>::retain_raw(recorder_.get());
    }
    // The item's command, as its click or the toolbar runs it (hidden items too).
    void Click(const char* item) { window_->MenuEntry(item).Click.raise(-1); }
    // The log's entries of those members alone.
    Calls Only(const std::vector<std::string_view>& members) const {
        Calls kept;
        for (const std::string& entry : log)
            for (std::string_view member : members)
                if (entry.compare(0, entry.find('('), member) == 0) kept.push_back(entry);
        return kept;
    }
    // The texts of the boxes shown from the index on.
    static Calls Shown(std::size_t from) {
        Calls texts;
        const auto& boxes = platform::testing::scriptedPrompter().boxes();
        for (std::size_t i = from; i < boxes.size(); ++i) texts.push_back(boxes[i].text);
        return texts;
    }
    static std::size_t BoxCount() { return platform::testing::scriptedPrompter().boxes().size(); }
    // The document's features of the class.
    std::vector<Late> Features(std::int32_t classID) {
        return mainwin_testing::DocumentFeatures(Real(), classID);
    }
    // A line joined from two taps through the real document.
    void Line(double x1, double y1, double x2, double y2) {
        TapAt(x1, y1);
        TapAt(x2, y2);
        ASSERT_EQ(vb::CLng(Real().call("TapsToPolyline")), 0);
        Real().call("TapsClear");
    }

    Calls log;
    com::Ptr<com::IDispatch> real_;
    com::Ptr<TapsRecorder> recorder_;
    std::int16_t kept_ = 0;
};

// Each reporting item makes its one document call; a status other than 0 shows its Errors
// text and keeps the taps, 0 shows nothing and clears them.
TEST_F(TapsMenu, EachItemMakesItsCallAndReportsTheStatus) {
    const struct {
        const char* item;
        const char* member;
        Calls calls;  // what the item asks of the document before the report
    } cases[] = {
        {"mnuTapsSelAdd", "TapsSelect", {"TapsSelect(2)"}},
        {"mnuTapsSelReplace", "TapsSelect", {"TapsSelect(1)"}},
        {"mnuTapsSelDeselect", "TapsSelect", {"TapsSelect(0)"}},
        {"mnuTapsSelToggle", "TapsSelect", {"TapsSelect(3)"}},
        {"mnuTapsJoin", "TapsToPolyline", {"TapsToPolyline()"}},
        {"mnuTapsCurve", "TapsToCurve", {"TapsToCurve(missing)"}},
        {"mnuTapsToArc", "TapsToArc", {"TapsToArc()"}},
        {"mnuTapsToCircle3Pt", "TapsToCircle", {"TapsToCircle(3, 0)"}},
        {"mnuTapsToCircleCC", "TapsToCircle", {"TapsToCircle(2, 0)"}},
        {"mnuTapsInsertPolyline", "TapsToPolylineAndInsert", {"TapsToPolylineAndInsert()"}},
        {"mnuTapsInsertCurve", "TapsToCurveAndInsert", {"TapsToCurveAndInsert(missing)"}},
        {"mnuTapsJoinMerge", "TapsToPolylineAndMerge", {"TapsToPolylineAndMerge()"}},
        {"mnuTapsCurveMerge", "TapsToCurveAndMerge", {"TapsToCurveAndMerge(missing)"}},
        {"mnuTapsMergeLink", "TapsMerge", {"SetMergeParams(0, 3)", "TapsMerge()"}},
        {"mnuTapsMergeAvg", "TapsMerge", {"SetMergeParams(2, 3)", "TapsMerge()"}},
        {"mnuTapsMergeMove", "TapsMerge", {"SetMergeParams(1, 3)", "TapsMerge()"}},
        {"mnuTapsDeletePoints", "TapsDeletePoints", {"TapsDeletePoints(missing)"}},
        {"mnuTapsSplitatnode", "TapsSplit", {"TapsSplit()"}},
        {"mnuTapsDeletepart", "TapsDeletePart", {"TapsDeletePart()"}},
        {"mnuTapsReflectselection", "TapsSelectionReflect", {"TapsSelectionReflect()"}},
        {"mnuTapsPolygonCreatePolygon", "TapsToNTPolygon", {"TapsToNTPolygon()"}},
    };
    for (const auto& c : cases) {
        for (const std::int32_t status : {7, 0}) {
            SCOPED_TRACE(std::string(c.item) + " answering " + std::to_string(status));
            Real().call("TapsClear");
            Taps(3);
            Record({{c.member, status}});
            const std::size_t before = BoxCount();
            if (status != 0) boxes().expect(1, "Seven went wrong");
            Click(c.item);
            m::MapDocument = real_;
            Calls expected = c.calls;
            if (status == 0) expected.push_back("TapsClear()");
            EXPECT_EQ(log, expected);
            EXPECT_EQ(Shown(before), status == 0 ? Calls{} : Calls{"Seven went wrong"});
            EXPECT_EQ(TapCount(), status == 0 ? 0 : 3);
        }
    }
}

// Join through the real document: taps it cannot join (one) show the engine's status text and
// stay; two become a line, which gets its row, and the taps are gone.
TEST_F(TapsMenu, JoinKeepsTapsItCannotJoinAndClearsThemOnSuccess) {
    TapAt(100, 100);
    std::size_t before = BoxCount();
    boxes().expect(1);
    Click("mnuTapsJoin");
    EXPECT_EQ(Shown(before).size(), 1u);
    EXPECT_EQ(TapCount(), 1);
    EXPECT_TRUE(Features(kPolylineClass).empty());

    TapAt(600, 100);
    before = BoxCount();
    Click("mnuTapsJoin");
    EXPECT_EQ(Shown(before), Calls{});
    EXPECT_EQ(TapCount(), 0);
    const std::vector<Late> lines = Features(kPolylineClass);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(FEATURES_MODULE::GetFeatureFlags(lines[0], 0, 0) & FEATURES_MODULE::FlagNew, FEATURES_MODULE::FlagNew);
}

// Clear Last and Add Points tell nothing whatever the status, and keep the taps; Add Points
// hands the document the tap count as it stands. Clear empties the stack.
TEST_F(TapsMenu, ClearLastAndAddPointsTellNothing) {
    Taps(3);
    Record({{"TapsClearLast", 7}, {"TapsInsertPoints", 7}});
    const std::size_t before = BoxCount();
    Click("mnuTapsClearLast");
    Click("mnuTapsInsertPoints");
    EXPECT_EQ(log, (Calls{"TapsClearLast()", "TapsInsertPoints(3, False)"}));
    EXPECT_EQ(Shown(before), Calls{});
    EXPECT_EQ(TapCount(), 3);
    log.clear();
    Click("mnuTapsClear");
    EXPECT_EQ(log, Calls{"TapsClear()"});
    EXPECT_EQ(TapCount(), 0);
}

// Extend/Cutback: one tap reports -15 and opens no group; two taps and no line end under the
// first abort the group the engine's attempt opened and report its error status, the taps
// kept; a line extended to another keeps its group, marks its row modified and clears the taps.
TEST_F(TapsMenu, ExtendCutbackGroupsItsChangeAndAbortsAFailure) {
    // The group's calls and the document's around them (the window's relays read the undo
    // manager at each transaction's end too).
    const std::vector<std::string_view> group = {"Begin", "ExtendCutback", "ErrorStatus", "Abort", "end", "TapsClear"};
    TapAt(5000, 5000);
    Record();
    std::size_t before = BoxCount();
    boxes().expect(1, "Too few taps");
    Click("mnuTapsExtendCutback");
    EXPECT_EQ(Only(group), Calls{});
    EXPECT_EQ(Shown(before), Calls{"Too few taps"});
    EXPECT_EQ(TapCount(), 1);

    TapAt(5500, 5000);
    before = BoxCount();
    boxes().expect(1);
    Click("mnuTapsExtendCutback");
    const std::int32_t status = vb::CLng(Real().get("ErrorStatus"));
    EXPECT_NE(status, 0);
    EXPECT_EQ(Only(group), (Calls{"Begin(-8)", "ExtendCutback()", "ErrorStatus()", "Abort()", "end()"}));
    EXPECT_EQ(Shown(before).size(), 1u);
    EXPECT_EQ(TapCount(), 2);

    m::MapDocument = real_;
    Real().call("TapsClear");
    Line(0, 0, 1000, 0);
    Line(2000, -500, 2000, 500);
    std::vector<Late> lines = Features(kPolylineClass);
    ASSERT_EQ(lines.size(), 2u);
    for (const Late& line : lines) FEATURES_MODULE::UpdateFeatureRecord(line, 0, 0, false);
    TapAt(1000, 0);
    TapAt(2000, 0);
    Record();
    before = BoxCount();
    Click("mnuTapsExtendCutback");
    EXPECT_EQ(Only(group), (Calls{"Begin(-8)", "ExtendCutback()", "end()", "TapsClear()"}));
    EXPECT_EQ(Shown(before), Calls{});
    EXPECT_EQ(TapCount(), 0);
    int modified = 0;
    for (const Late& line : Features(kPolylineClass))
        if (FEATURES_MODULE::GetFeatureFlags(line, 0, 0) & FEATURES_MODULE::FlagModified) ++modified;
    EXPECT_EQ(modified, 1);
    // One undo takes the extension back as one step.
    EXPECT_EQ(vb::CLng(Late(Real().get("Undo")).get("Tag")), frmTrevast::kExtendCutbackUndoTag);
}

// Photo: outside CAPTURE the camera message (critical), in CAPTURE without taps the sketch
// message, each changing nothing; with a tap a Photo symbol on the camera layer, the user's
// default layer in force again, the taps cleared and the symbol the target.
TEST_F(TapsMenu, PhotoNeedsCaptureAndATapAndLandsOnTheCameraLayer) {
    const struct {
        std::int16_t mode;
        int taps;
        const char* text;
        unsigned style;
    } refusals[] = {
        {0, 1, "The Camera interface is only available in OrbelGIS Capture.", 16},
        {1, 1, "The Camera interface is only available in OrbelGIS Capture.", 16},
        {2, 1, "The Camera interface is only available in OrbelGIS Capture.", 16},
        {3, 0, "You must specify a tap point before creating or editing a sketch.", 48},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.mode);
        Real().call("TapsClear");
        Taps(r.taps);
        m::OpMode = r.mode;
        const std::size_t before = BoxCount();
        boxes().expect(1, r.text);
        Click("mnuTapsPhoto");
        ASSERT_EQ(Shown(before), Calls{r.text});
        EXPECT_EQ(platform::testing::scriptedPrompter().boxes().back().style() & 0xF0u, r.style);
        EXPECT_EQ(TapCount(), r.taps);
        EXPECT_TRUE(Features(kSymbolClass).empty());
    }

    const std::int32_t userLayer = LAYERS_MODULE::GetCurrentLayer();
    ASSERT_NE(userLayer, LAYERS_MODULE::CameraImageLayerID);
    TapAt(3000, 4000);
    Click("mnuTapsPhoto");
    const std::vector<Late> symbols = Features(kSymbolClass);
    ASSERT_EQ(symbols.size(), 1u);
    EXPECT_EQ(vb::CStr(symbols[0].get("ShapeName")), "Photo");
    EXPECT_EQ(FEATURES_MODULE::GetFeatureLayer(symbols[0], 0, 0), LAYERS_MODULE::CameraImageLayerID);
    EXPECT_EQ(LAYERS_MODULE::GetCurrentLayer(), userLayer);
    EXPECT_EQ(TapCount(), 0);
    ASSERT_TRUE(m::TargetFeature);
    EXPECT_EQ(vb::CLng(m::TargetFeature.get("ID")), vb::CLng(symbols[0].get("ID")));
}

// The windows the items open: the radius window above the main window told REFRESH (and its
// box emptied), the jut/recess window shown, the text editor in "Create".
TEST_F(TapsMenu, ItemsOpenTheirWindows) {
    Click("mnuTapsToCircleCR");
    frmCircleRadius& radius = forms::ThisModule().instance<frmCircleRadius>();
    ASSERT_TRUE(radius.loaded());
    EXPECT_TRUE(radius.Visible());
    EXPECT_EQ(radius.Refreshes, 1);
    EXPECT_EQ(radius.Signal().Text(), "");
    Click("mnuTapsToCircleCR");
    EXPECT_EQ(radius.Refreshes, 2);

    Click("mnuTapsJutRecess");
    frmJutRecess& jut = forms::ThisModule().instance<frmJutRecess>();
    ASSERT_TRUE(jut.loaded());
    EXPECT_TRUE(jut.Visible());

    Click("mnuTapsAddText");
    frmTextCreateEdit& text = forms::ThisModule().instance<frmTextCreateEdit>();
    EXPECT_TRUE(text.Visible());
    EXPECT_EQ(text.LastSignal, "Create");
    EXPECT_EQ(frmTrevast::TextFormOwner, window_.get());
}

// Image runs the symbol tag of the Image shape: a symbol of that shape at the tap on the
// camera image layer; the taps go.
TEST_F(TapsMenu, ImageMakesAnImageSymbolAtTheTap) {
    TapAt(700, 800);
    Click("mnuTapsImage");
    const std::vector<Late> symbols = Features(kSymbolClass);
    ASSERT_EQ(symbols.size(), 1u);
    EXPECT_EQ(vb::CStr(symbols[0].get("ShapeName")), "Image");
    EXPECT_EQ(FEATURES_MODULE::GetFeatureLayer(symbols[0], 0, 0), LAYERS_MODULE::CameraImageLayerID);
}

// The polygon items and their toolbar tags reach their commands, and the intersections the
// document's Intersect (2 lines, 3 for the trisection): over taps on nothing each tells why;
// the taps stay but for Convert to Polygon, which takes the newest once it has looked.
TEST_F(TapsMenu, PolygonAndIntersectionItemsTellWhyOverNothing) {
    const struct {
        const char* item;
        const char* tag;  // the toolbar's, when the command has one
        const char* told;
        std::int32_t taps;
        const char* call;  // the document call made, when one is looked for
    } cases[] = {
        {"mnuTapsPolygonConvertPolygon", "TAPFEATURETONTPOLYGON", POLYGON_MODULE::kNoValidFeature, 2, nullptr},
        {"mnuTapsPolygonCreateHole", "TAPSTONTPOLYGONHOLE", POLYGON_MODULE::kNoPolygonForTaps, 3, nullptr},
        {"mnuTapsPolygonCreateIsland", "TAPADDHOLEISLAND", POLYGON_MODULE::kNoPolygonAtPosition, 3, nullptr},
        {"mnuTapsPolygonDeleteHole", "TAPDELETENTPOLYGONHOLE", POLYGON_MODULE::kNoPolygonAtPosition, 3, nullptr},
        {"mnuTapsPolygonOperationUnion", "TAPSPOLYGONUNION", POLYGON_MODULE::kPolygonsNotFound, 3, nullptr},
        {"mnuTapsPolygonOperationSubtract", "TAPSPOLYGONSUBTRACT", POLYGON_MODULE::kPolygonsNotFound, 3, nullptr},
        {"mnuTapsPolygonOperationIntersect", "TAPSPOLYGONINTERSECT", POLYGON_MODULE::kPolygonsNotFound, 3, nullptr},
        {"mnuTapsPolygonOperationXOR", "TAPSPOLYGONXOR", POLYGON_MODULE::kPolygonsNotFound, 3, nullptr},
        {"mnuTapsIntersect", nullptr, "Some failure", 3, "Intersect(2)"},
        {"mnuTapsTrisect", nullptr, "Some failure", 3, "Intersect(3)"},
    };
    // The map takes the focus after a toolbar command: the window is on the screen.
    window_->Show();
    for (const auto& c : cases) {
        for (const bool byTag : {false, true}) {
            if (byTag && !c.tag) continue;
            SCOPED_TRACE(std::string(c.item) + (byTag ? " by its tag" : ""));
            Real().call("TapsClear");
            Taps(3);
            Record();
            const std::size_t before = BoxCount();
            boxes().expect(1, c.told);
            if (byTag) {
                std::string tag = c.tag;
                std::int16_t down = 0;
                window_->RunToolbarCommand(tag, down);
            } else {
                Click(c.item);
            }
            m::MapDocument = real_;
            EXPECT_EQ(Shown(before), Calls{c.told});
            EXPECT_EQ(TapCount(), c.taps);
            if (c.call) {
                EXPECT_EQ(Only({"Intersect"}), Calls{c.call});
            }
        }
    }
}

// Create Polygon's tag makes the same call as its item.
TEST_F(TapsMenu, CreatePolygonTagMakesThePolygon) {
    window_->Show();
    Taps(3);
    Record();
    std::string tag = "TAPSTONTPOLYGON";
    std::int16_t down = 0;
    window_->RunToolbarCommand(tag, down);
    m::MapDocument = real_;
    EXPECT_EQ(Only({"TapsToNTPolygon", "TapsClear"}), (Calls{"TapsToNTPolygon()", "TapsClear()"}));
    EXPECT_EQ(Features(POLYGON_MODULE::ClassNTPolygon).size(), 1u);
    EXPECT_EQ(TapCount(), 0);
}

// The menu in its order with its submenus, and the single-key letters padded into the captions
// as stored (they are part of the text, no accelerators).
TEST_F(TapsMenu, TheMenuStandsInOrderWithItsPaddedCaptions) {
    const auto names = [](const std::vector<forms::Menu*>& items) {
        Calls out;
        for (const forms::Menu* item : items) out.push_back(item->Name());
        return out;
    };
    EXPECT_EQ(names(window_->mnuTaps().items()),
              (Calls{"mnuTapsClear", "mnuTapsClearLast", "mnuTapsSelect", "mnuTapsSep1", "mnuTapsJoin",
                     "mnuTapsCurve", "mnuTapsDimension", "mnuTapsAddText", "mnuTapsAddSymbols", "mnuTapsCircleArc",
                     "mnuTapsPolygon", "mnuTapsInsertPoints", "mnuTapsInsert", "mnuTapsMerge", "mnuTapsIsect",
                     "mnuTapsExtendCutback", "mnuTapsDeletePoints", "mnuTapsSplitatnode", "mnuTapsDeletepart",
                     "mnuTapsAdjustBackdrop", "mnuTapsReflectselection", "mnuTapsSep2", "mnuTapsSketch",
                     "mnuTapsImage", "mnuTapsPhoto", "mnuTapsCreateSymbols"}));
    const struct {
        const char* menu;
        Calls items;
    } submenus[] = {
        {"mnuTapsSelect", {"mnuTapsSelAdd", "mnuTapsSelReplace", "mnuTapsSelDeselect", "mnuTapsSelToggle"}},
        {"mnuTapsCircleArc", {"mnuTapsToArc", "mnuTapsToCircle3Pt", "mnuTapsToCircleCC", "mnuTapsToCircleCR"}},
        {"mnuTapsInsert", {"mnuTapsJutRecess", "mnuTapsInsertPolyline", "mnuTapsInsertCurve"}},
        {"mnuTapsMerge",
         {"mnuTapsJoinMerge", "mnuTapsCurveMerge", "mnuTapsMergeLink", "mnuTapsMergeAvg", "mnuTapsMergeMove"}},
        {"mnuTapsIsect", {"mnuTapsIntersect", "mnuTapsTrisect"}},
    };
    for (const auto& sub : submenus) EXPECT_EQ(names(window_->MenuEntry(sub.menu).items()), sub.items) << sub.menu;
    const struct {
        const char* item;
        const char* caption;
    } padded[] = {
        {"mnuTapsJoin", "&Join             J"},    {"mnuTapsDimension", "&Dimension...  D"},
        {"mnuTapsAddText", "Add &Text...     V"},  {"mnuTapsIntersect", "&Intersect     I  "},
        {"mnuTapsTrisect", "&Trisect        K"},
    };
    for (const auto& p : padded) EXPECT_EQ(window_->MenuEntry(p.item).Caption(), p.caption) << p.item;
}

}  // namespace
