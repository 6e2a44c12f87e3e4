// The zoom-to-areas dialog over the real main window and engine document, with the form
// controls' list: the list and its Default item, selecting, the zoom to the chosen areas'
// extent in the active view, the placement, and View > Zoom to Area(s).
#include "vanilla/startup/tests/areas_testing.h"

#include <array>

#include "vanilla/services/TOPMOST_MODULE.h"
#include "vanilla/startup/tests/proxy_document.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/frmZoomToAreas.h"

namespace {

using namespace areas_testing;

// The engine's document with an extent of the test's choosing (the engine's own is the union
// of its areas, which leaves no area outside it).
class ExtentDocument final : public ProxyDocument<ExtentDocument> {
public:
    using ProxyDocument::ProxyDocument;
    // Left, bottom, width and height, in the order Intercept names them. The fixture sets it right
    // after making the proxy; until then all four are zero.
    std::array<double, 4> extent{};
    // Answers the four extent members itself, whatever the case of the name, and returns nullopt
    // for any other name, which marks the call as not handled here.
    std::optional<com::HRESULT> Intercept(const std::string& name, com::DISPPARAMS*, com::VARIANT* result) {
        const char* members[] = {"Left", "Bottom", "Width", "Height"};
        for (int i = 0; i < 4; ++i)
            if (vb::StrComp(name, members[i], vb::CompareMethod::Text) == 0) {
                // The position of the name in members is the index into extent, so the two orders
                // have to stay the same: "Width" is found at 2 and reads extent[2].
                Variant value(extent[static_cast<std::size_t>(i)]);
                // A caller may pass no place for the result; the call still counts as answered.
                if (result) com::VariantCopy(result, &value);
                return com::S_OK;
            }
        return std::nullopt;
    }
};

// Fixture with the main window as the active view and, on request, a document proxy with a fixed
// extent. WithExtent puts the proxy in m::MapDocument; whoever calls it puts engine_ back, with
// TearDown as the fallback.
class ZoomToAreas : public AreasTest {
protected:
    void SetUp() override {
        AreasTest::SetUp();
        m::MinZoomScale = 50;
        m::MaxZoomScale = 5000000;
        main_->Show();
        m::SetActiveViewForm(main_);
        // Each test starts from the same view, set only after the main window is shown and made
        // the active one.
        View().call("ZoomTo", {Variant(1000.0), Variant(0.0), Variant(0.0)});
    }
    // The program reaches the document through a proxy with the extent (0, 0) to (10000, 8000).
    void WithExtent() {
        // Taken before m::MapDocument is replaced, so that the engine's own document can be put
        // back later.
        engine_ = Document();
        proxy_ = com::make_object<ExtentDocument>(m::MapDocument);
        proxy_->extent = extent_;
        // proxy_ keeps its own reference beside the one m::MapDocument gets here, so the extent
        // can still be reached through the concrete type.
        m::MapDocument = com::Ptr<com::IDispatch>::retain_raw(proxy_.get());
    }
    // Undoes the shared state before the base fixture's own teardown: the document first, as the
    // steps after it work on the document, then the current area, the active view and the dialog.
    void TearDown() override {
        // proxy_ is still set here only if a test stopped between WithExtent and its own restoring
        // of the document.
        if (proxy_) m::MapDocument = com::Ptr<com::IDispatch>::retain_raw(engine_.object());
        proxy_ = {};
        engine_ = {};
        if (AREAS_MODULE::GetCurrentArea() != 1) AREAS_MODULE::SetCurrentArea(1);
        m::SetActiveViewForm(nullptr);
        // Cleared ahead of Unload, because the placement test turns it on to have the dialog's
        // position stored at closing.
        m::SaveLayout = false;
        Dialog().Unload();
        AreasTest::TearDown();
    }
    using Rect = std::array<double, 4>;  // left, bottom, width, height
    // The module's one instance of the dialog. Tests go on using it after it has closed, to ask
    // loaded() or to open it again.
    static frmZoomToAreas& Dialog() { return forms::ThisModule().instance<frmZoomToAreas>(); }
    Late View() { return main_->View(); }
    static double Number(const Late& object, const char* member) { return vb::CDbl(object.get(member)); }
    // A new area with the sheet.
    std::int32_t AreaWithSheet(const std::string& name, const Rect& sheet) {
        const std::int32_t id = MakeArea(name);
        const Late area(Document().get("Area", {Variant(id)}));
        // The last two numbers are sizes, not corners: {2000, 2000, 1000, 1000} reaches from 2000
        // to 3000 both ways.
        area.put("SheetLeft", Variant(sheet[0]));
        area.put("SheetBottom", Variant(sheet[1]));
        area.put("SheetWidth", Variant(sheet[2]));
        area.put("SheetHeight", Variant(sheet[3]));
        return id;
    }
    // A line from one corner to the other made as the user makes one in the area (current
    // meanwhile), the sheet put back afterwards as it was, whatever the line grew it to.
    void Line(std::int32_t id, double x1, double y1, double x2, double y2) {
        const Late area(Document().get("Area", {Variant(id)}));
        const char* sides[] = {"SheetLeft", "SheetBottom", "SheetWidth", "SheetHeight"};
        // Read before the line is added, since adding it may grow the sheet.
        Rect sheet{};
        for (int i = 0; i < 4; ++i) sheet[static_cast<std::size_t>(i)] = Number(area, sides[i]);
        // The new line goes to the area that is current, so this has to come before NewFeature and
        // AddFeature; the AreaID check below confirms where it landed.
        AREAS_MODULE::SetCurrentArea(id);
        const Variant made = Document().call("NewFeature", {Variant(std::int32_t{0xA0000})});
        const Late line = ENGINECALL::ObjectOf(made);
        line.call("AppendPoint", {Variant(x1), Variant(y1), Variant(0.0)});
        line.call("AppendPoint", {Variant(x2), Variant(y2), Variant(0.0)});
        Document().call("AddFeature", {made});
        AREAS_MODULE::SetCurrentArea(1);
        EXPECT_EQ(vb::CLng(line.get("AreaID")), id);
        for (int i = 0; i < 4; ++i) area.put(sides[i], Variant(sheet[static_cast<std::size_t>(i)]));
    }
    // Each list row as one text, "name=ItemData" with "*" behind it when selected, so that order,
    // ID and selection are compared together. A selected Default row with ID 1 reads "Default=1*".
    static std::vector<std::string> Items() {
        std::vector<std::string> items;
        const std::int32_t n = vb::CLng(Dialog().lstAreaNames().get("ListCount"));
        for (std::int32_t i = 0; i < n; ++i) {
            std::string item = vb::CStr(Dialog().lstAreaNames().get("List", {Variant(i)}));
            item += "=" + std::to_string(vb::CLng(Dialog().lstAreaNames().get("ItemData", {Variant(i)})));
            if (vb::CBool(Dialog().lstAreaNames().get("Selected", {Variant(i)}))) item += "*";
            items.push_back(item);
        }
        return items;
    }
    // Changes the first row of that name only; with two "Default" rows that is the upper one. A
    // name that is not listed fails the test without stopping it.
    static void Select(const std::string& name, bool on = true) {
        const std::int32_t n = vb::CLng(Dialog().lstAreaNames().get("ListCount"));
        for (std::int32_t i = 0; i < n; ++i)
            if (vb::CStr(Dialog().lstAreaNames().get("List", {Variant(i)})) == name) {
                // Selected is a property with an index: the new value comes first, the row follows
                // as the argument.
                Dialog().lstAreaNames().put("Selected", Variant(on), {Variant(i)});
                return;
            }
        ADD_FAILURE() << "no item " << name;
    }
    static void Open() { TOPMOST_MODULE::ShowTopmost(Dialog()); }
    // The view shows the rectangle: centred on it, holding it, its binding side filling it.
    void ExpectShows(const Rect& r) {
        // Everything is read back from the view after the zoom, so the check holds whatever the
        // shape of the window.
        const double left = Number(View(), "Left"), bottom = Number(View(), "Bottom");
        const double width = Number(View(), "Width"), height = Number(View(), "Height");
        // Document units for one pixel of the view at its present zoom. The tolerances below are
        // multiples of it, so they grow and shrink with the zoom.
        const double pixel = width / (main_->tvxView().Width() / 15);
        // For {2000, 2000, 1500, 1500} the centre has to be at 2750, 2750, within one pixel.
        EXPECT_NEAR(left + width / 2, r[0] + r[2] / 2, pixel);
        EXPECT_NEAR(bottom + height / 2, r[1] + r[3] / 2, pixel);
        EXPECT_GE(width + 2 * pixel, r[2]);
        EXPECT_GE(height + 2 * pixel, r[3]);
        // One matching side is enough: the view has the window's proportions, so the other side
        // usually shows more than the rectangle. An 800 x 400 rectangle in a square view fills the
        // width and leaves 400 units of height over.
        EXPECT_TRUE(std::abs(width - r[2]) <= 2 * pixel || std::abs(height - r[3]) <= 2 * pixel)
            << "view " << width << " x " << height << " for " << r[2] << " x " << r[3];
    }
    // With left and bottom at zero, the width and height are also the right and top edges, 10000
    // and 8000.
    const Rect extent_{0, 0, 10000, 8000};
    // The engine's own document while the proxy stands in for it; filled by WithExtent.
    Late engine_;
    com::Ptr<ExtentDocument> proxy_;
};

// The list comes from the stored rows: the Default area's row first, then the areas in the order
// they were made, not by name, as Quay stays ahead of Harbour.
TEST_F(ZoomToAreas, OpeningListsEveryRowInStoredOrderWithoutTheDefaultItem) {
    AreaWithSheet("Quay", {0, 0, 10, 10});
    AreaWithSheet("Harbour", {0, 0, 10, 10});
    Dialog().Load();
    Dialog().chkDefault().setValue(1);  // a checked box at opening adds nothing by itself
    Dialog().Unload();
    Open();
    EXPECT_EQ(Dialog().Caption(), "Zoom To Areas");
    const auto items = Items();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0], "Default=1");
    // Only the name is compared, as the IDs of new areas are the engine's choice.
    EXPECT_EQ(items[1].substr(0, 5), "Quay=");
    EXPECT_EQ(items[2].substr(0, 8), "Harbour=");
    // Centred on the screen while no placement is stored.
    EXPECT_NEAR(Dialog().Left(), (forms::Screen().Width() - Dialog().Width()) / 2, 15);
    EXPECT_NEAR(Dialog().Top(), (forms::Screen().Height() - Dialog().Height()) / 2, 15);
}

// Adding a row at the top moves Quay from index 1 to 2 and removing it moves Quay back; the "*"
// has to travel with the row, not stay at its index.
TEST_F(ZoomToAreas, TheDefaultBoxAddsAndRemovesOneItemAtTheTopAndSelectingKeepsTheRest) {
    const std::int32_t quay = AreaWithSheet("Quay", {0, 0, 10, 10});
    Open();
    Select("Quay");
    const std::string q = "Quay=" + std::to_string(quay);
    Dialog().chkDefault().setValue(1);
    EXPECT_EQ(Items(), (std::vector<std::string>{"Default=1", "Default=1", q + "*"}));
    Dialog().chkDefault().setValue(0);
    EXPECT_EQ(Items(), (std::vector<std::string>{"Default=1", q + "*"}));
    // Setting a command button's value to true acts as a click on it.
    Dialog().cmdSelectAll().setValue(true);
    EXPECT_EQ(Items(), (std::vector<std::string>{"Default=1*", q + "*"}));
    Dialog().cmdSelectNone().setValue(true);
    EXPECT_EQ(Items(), (std::vector<std::string>{"Default=1", q}));
}

// Runs each case through the whole path: areas made, extent replaced, dialog opened, rows
// selected, zoom clicked, view measured. The cases share one document, so areas of earlier cases
// are still there in later ones and the order of the cases matters.
TEST_F(ZoomToAreas, ZoomShowsTheChosenAreasAndCloses) {
    struct Case {
        const char* what;
        std::function<void()> setUp;
        std::vector<std::string> chosen;
        Rect shown;
    };
    // Case C joins the sheet, 2000 to 3000 both ways, with a line from (1500, 2500) to (2500,
    // 3500): left 1500, bottom 2000, right 3000, top 3500, so 1500 x 1500. Far runs to (13000,
    // 10000) and is stretched back to the extent's corner at (10000, 8000), which gives 3000 x
    // 2000.
    const Case cases[] = {
        {"the Default item alone: the default area (first, while it is the only area)",
         [&] {
             // The engine keeps the Default area's sheet round what it holds.
             Line(1, 4000, 4000, 4800, 4400);
             Dialog().Load();
             Dialog().chkDefault().setValue(1);
         },
         {}, Rect{4000, 4000, 800, 400}},
        {"two overlapping areas: their common bounding rectangle",
         [&] {
             // A ends at 3000 and B at 3500, so the common rectangle runs from 2000 to 3500 both
             // ways.
             AreaWithSheet("A", {2000, 2000, 1000, 1000});
             AreaWithSheet("B", {2500, 2500, 1000, 1000});
         },
         {"A", "B"}, Rect{2000, 2000, 1500, 1500}},
        {"features reaching outside the sheet are shown",
         [&] { Line(AreaWithSheet("C", {2000, 2000, 1000, 1000}), 1500, 2500, 2500, 3500); },
         {"C"}, Rect{1500, 2000, 1500, 1500}},
        {"features inside the sheet leave the sheet as it is",
         [&] { Line(AreaWithSheet("D", {2000, 2000, 1000, 1000}), 2200, 2200, 2400, 2600); },
         {"D"}, Rect{2000, 2000, 1000, 1000}},
        {"a listed area the document does not hold adds nothing",
         [&] {
             AreaWithSheet("E", {6000, 6000, 500, 500});
             // A row in the table without an area in the document: the dialog lists Ghost, but
             // there is no sheet to add and E's alone is left.
             DBMGR_MODULE::TrevastDB->execute(
                 "INSERT INTO Areas (Name, AreaID, NextObjectID, loaded, Selected) VALUES ('Ghost', 77, -1, False, False)");
         },
         {"Ghost", "E"}, Rect{6000, 6000, 500, 500}},
        {"an area beyond the document's extent also spans the gap to its nearest edges",
         [&] { AreaWithSheet("Far", {12000, 9000, 1000, 1000}); },
         {"Far"}, Rect{10000, 8000, 3000, 2000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The areas are made in the engine's own document; the proxy comes in only afterwards, for
        // the dialog's work.
        c.setUp();
        WithExtent();
        Open();
        // No names means the row at index 0, which is the Default item the first case added.
        if (c.chosen.empty()) Dialog().lstAreaNames().put("Selected", Variant(true), {Variant(std::int32_t{0})});
        for (const std::string& name : c.chosen) Select(name);
        Dialog().cmdZoom().setValue(true);
        // Closing matters for the next case too, whose Open then lists the areas made since.
        EXPECT_FALSE(Dialog().loaded());
        ExpectShows(c.shown);
        // The next case makes its areas in the engine's document again, and the emptied proxy_
        // tells TearDown there is nothing left to restore.
        m::MapDocument = com::Ptr<com::IDispatch>::retain_raw(engine_.object());
        proxy_ = {};
    }
}

TEST_F(ZoomToAreas, NothingSelectedSaysSoAndStaysWithoutAViewItClosesAll) {
    AreaWithSheet("A", {0, 0, 10, 10});
    Open();
    const Rect before{Number(View(), "Left"), Number(View(), "Bottom"), Number(View(), "Width"),
                      Number(View(), "Height")};
    // Set up ahead of the click, because the message comes up inside it.
    answerNextMessage(1, "You have to select at least one area.");
    Dialog().cmdZoom().setValue(true);
    // Nothing pending means the expected message was really shown and answered.
    EXPECT_EQ(boxes().pending(), 0u);
    EXPECT_TRUE(Dialog().loaded() && Dialog().Visible());
    EXPECT_TRUE(Dialog().ChosenIDs().empty());

    // Now an area is selected but there is no active view: the dialog closes without a message and
    // the main window's view stays where it was.
    m::SetActiveViewForm(nullptr);
    Select("A");
    Dialog().cmdZoom().setValue(true);
    EXPECT_FALSE(Dialog().loaded());
    EXPECT_DOUBLE_EQ(Number(View(), "Left"), before[0]);
    EXPECT_DOUBLE_EQ(Number(View(), "Width"), before[2]);
}

// The menu shows the dialog above the main window; its place is stored as it closes and taken
// at the next opening.
TEST_F(ZoomToAreas, TheMenuShowsItAboveTheMainWindowPlacedAsItWasLeft) {
    AreaWithSheet("Harbour", {0, 0, 10, 10});
    AreaWithSheet("Quay", {0, 0, 10, 10});
    m::SaveLayout = true;
    // Hidden in the menu tree until a configuration shows it.
    main_->mnuViewZoomToAreas().setVisible(true);
    main_->mnuViewZoomToAreas().click();
    ASSERT_TRUE(Dialog().loaded() && Dialog().Visible());
    // For a top-level window this value is its owner, and Windows keeps an owned window above its
    // owner.
    EXPECT_EQ(static_cast<platform::win::HWND>(platform::win::GetWindowLong(Dialog().hWnd(), platform::win::GWL_HWNDPARENT)),
              main_->hWnd());
    Select("Quay");
    // A fixed place, a fixed selection and the pending events handled first keep the picture the
    // same from run to run.
    Dialog().Move(0, 0);
    forms::doEvents();
    EXPECT_TRUE(platform::testing::matchesGolden(platform::testing::grabFromWidget(Dialog().widget()), "zoom_to_areas"));
    Dialog().Move(300, 600);
    Dialog().CloseDialog();
    // Stored as top, then left: Move(300, 600) sets left 300 and top 600, which is written as
    // "600,300".
    EXPECT_EQ(INIFILE_MODULE::GetINIFileString("Dialogs", frmZoomToAreas::kPlacement, ""), "600,300");
    main_->mnuViewZoomToAreas().click();
    EXPECT_EQ(Dialog().Left(), 300);
    EXPECT_EQ(Dialog().Top(), 600);
}

}  // namespace
