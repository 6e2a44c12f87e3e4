// The view frame's values and their notices, its mapping between paper and map, its keys,
// its copies and its framed box with the status texts.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "pagecomposer/PLOTGRID.h"
#include "pagecomposer/VIEWFRAME.h"
#include "pagecomposer/tests/pagecomposer_testing.h"
#include "platform/win/keystate.h"

using namespace pagecomposer;
using pagecomposer_testing::Canvas;
using pagecomposer_testing::NoticeRecorder;

namespace {

// Checks one graphic, the view frame, by setting values on it and reading back its state, its
// notices or the pixels it paints. Two listeners take part: a recorder that counts notices by
// code, and a small log that also keeps the old and new centre carried by the centre notice. Paper
// values are in millimetres, and the map value is the paper offset from the frame's middle times
// the scale, turned by the rotation. A centre whose x is UNASSIGNED_DOUBLE means no map is shown,
// and mapping, panning and grid drawing depend on that. The drawing tests paint onto a small
// canvas at 4 pixels per millimetre and look for exact colours in pixel regions.
constexpr std::uint32_t kStatusGrey = 0xC0C0C0;

// Serves for paper points as well as map points. z stays unassigned and precision is 0, so tests
// that care about those two build the clsDPoint themselves.
clsDPoint MapPoint(double x, double y) { return clsDPoint(x, y, UNASSIGNED_DOUBLE, 0); }

// The centre's change as the frame told it.
struct CentreLog {
    // The log's own address is both the key of the registration and the context handed back to
    // Record. The log must therefore be destroyed before the frame, which holds when it is
    // declared after it in the same scope.
    explicit CentreLog(clsGraphic& frame) : m_Frame(frame) { frame.AddHandler(this, &Record); }
    ~CentreLog() { m_Frame.RemoveHandler(this); }
    // A copy would have a different address from the registered one: it would receive no notices,
    // and its destructor would try to remove a handler that was never added.
    CentreLog(const CentreLog&) = delete;
    CentreLog& operator=(const CentreLog&) = delete;
    int count = 0;
    // Holds a meaningful change only once count is above 0.
    ViewCentreChange last;

private:
    // Static, because the handler is a plain function pointer; the log is found again through
    // context. The code is tested first since argument may be read as a ViewCentreChange only for
    // that notice.
    static void Record(std::int32_t code, void* argument, void*, void* context, bool*) {
        if (code != ntViewCentreChanged) return;
        auto* self = static_cast<CentreLog*>(context);
        ++self->count;
        // Takes a copy, so the tests can read the change after the notice has returned.
        self->last = *static_cast<ViewCentreChange*>(argument);
    }
    clsGraphic& m_Frame;
};

}  // namespace

TEST(ViewFrame, StartsWithTheInitialValues) {
    const clsViewFrameGraphic frame(Rectangle(10, 20, 80, 60), "View");
    EXPECT_EQ(frame.ClassID(), cidViewFrame);
    for (std::int32_t cid : {cidViewFrame, cidRect, cidGraphic}) EXPECT_TRUE(frame.IsKindOf(cid)) << cid;
    EXPECT_FALSE(frame.IsKindOf(cidText));
    EXPECT_FALSE(frame.HasCentre());
    // The unassigned mark is stored as is and never calculated with, so exact comparison is right
    // here.
    EXPECT_EQ(frame.GetViewCentre().x, UNASSIGNED_DOUBLE);
    EXPECT_EQ(frame.GetViewScale(), 1250);
    EXPECT_EQ(frame.GetViewBinding(), pvbDocument);
    EXPECT_EQ(frame.GetViewRotation(), 0.0);
    EXPECT_FALSE(frame.HasMask());
    EXPECT_EQ(frame.GetViewVectorSymbolScaling(), 1);
    EXPECT_EQ(frame.GetViewBitmapSymbolScaling(), 0);
    EXPECT_EQ(frame.GetViewMinLineThickness(), 10);
    EXPECT_EQ(frame.GetSelectedAreas(), "");
    EXPECT_EQ(frame.GetVisibleAreas(), "");
    EXPECT_TRUE(frame.IsRenderNeeded());
    EXPECT_EQ(frame.GetPanCount(), 0);
    // The frame's own grid: 10 m in metres, no lines, no origin.
    EXPECT_EQ(frame.GetViewGrid().GetUnits(), unMetres);
    // The interval is kept in thousandths of the grid's unit: 10000.0 with unMetres is 10 m.
    EXPECT_DOUBLE_EQ(frame.GetViewGrid().GetInterval(), 10000.0);
    EXPECT_EQ(frame.GetViewGrid().GetStyle(), glsHidden);
    EXPECT_EQ(frame.GetViewGrid().GetMapOrigin().x, UNASSIGNED_DOUBLE);
}

// Each row pairs a setter with a check of the stored value. A successful set must send exactly one
// ntGraphicChanged and no centre notice, since the centre has its own notice.
TEST(ViewFrame, SettersStoreAndTellTheChange) {
    struct Case {
        const char* name;
        std::function<void(clsViewFrameGraphic&)> set;
        std::function<bool(const clsViewFrameGraphic&)> stored;
    };
    // The lambdas take auto parameters, and std::function fixes them to the mutable frame for set
    // and the const frame for stored. The rectangle arguments are x, y, width and height, so the
    // mask (1, 2, 3, 4) ends at y = 2 + 4 = 6. The clear mask row starts from a frame without a
    // mask, so it also shows that clearing nothing still sends the notice.
    const Case cases[] = {
        {"scale", [](auto& f) { f.SetViewScale(5000); }, [](const auto& f) { return f.GetViewScale() == 5000; }},
        // No range check on the binding.
        {"binding", [](auto& f) { f.SetViewBinding(99); }, [](const auto& f) { return f.GetViewBinding() == 99; }},
        {"rotation", [](auto& f) { f.SetViewRotation(30.5); },
         [](const auto& f) { return f.GetViewRotation() == 30.5; }},
        {"mask", [](auto& f) { f.SetMask(Rectangle(1, 2, 3, 4)); },
         [](const auto& f) { return f.HasMask() && f.GetMask().MaxY() == 6.0; }},
        {"clear mask", [](auto& f) { f.ClearMask(); }, [](const auto& f) { return !f.HasMask(); }},
        {"line thickness", [](auto& f) { f.SetViewMinLineThickness(25); },
         [](const auto& f) { return f.GetViewMinLineThickness() == 25; }},
        {"bitmap symbols", [](auto& f) { f.SetViewBitmapSymbolScaling(2); },
         [](const auto& f) { return f.GetViewBitmapSymbolScaling() == 2; }},
        {"vector symbols", [](auto& f) { f.SetViewVectorSymbolScaling(3); },
         [](const auto& f) { return f.GetViewVectorSymbolScaling() == 3; }},
        {"areas", [](auto& f) { f.SetSelectedAreas("3;7"); },
         [](const auto& f) { return f.GetSelectedAreas() == "3;7"; }},
    };
    for (const Case& c : cases) {
        // A new frame and recorder per row keep the counts at one and stop one setter's value from
        // reaching the next row.
        clsViewFrameGraphic frame(Rectangle(0, 0, 50, 40), "View");
        NoticeRecorder notices(frame.GetNotifier());
        c.set(frame);
        EXPECT_TRUE(c.stored(frame)) << c.name;
        EXPECT_EQ(notices.count(ntGraphicChanged), 1) << c.name;
        EXPECT_EQ(notices.count(ntViewCentreChanged), 0) << c.name;
    }
}

TEST(ViewFrame, SettingTheCentreTellsTheOldAndTheNewCentreOnly) {
    clsViewFrameGraphic frame(Rectangle(0, 0, 50, 40), "View");
    NoticeRecorder notices(frame.GetNotifier());
    CentreLog log(frame);
    const clsDPoint centre(1000.0, 2000.0, 5.0, 3);
    frame.SetViewCentre(centre);
    EXPECT_TRUE(frame.HasCentre());
    EXPECT_EQ(log.count, 1);
    EXPECT_EQ(log.last.frame, &frame);
    EXPECT_EQ(log.last.oldCentre.x, UNASSIGNED_DOUBLE);
    EXPECT_EQ(log.last.newCentre.x, 1000.0);
    EXPECT_EQ(notices.count(ntGraphicChanged), 0);
    // z and precision come along.
    EXPECT_EQ(frame.GetViewCentre().z, 5.0);
    EXPECT_EQ(frame.GetViewCentre().precision, 3);
    // The second set proves that the old centre in the notice is the one being replaced: 1000.0
    // from the first call, no longer the unassigned mark.
    frame.SetViewCentre(MapPoint(10.0, 20.0));
    EXPECT_EQ(log.last.oldCentre.x, 1000.0);
    EXPECT_EQ(log.last.newCentre.y, 20.0);
    EXPECT_TRUE(frame.IsRenderNeeded());
}

TEST(ViewFrame, MapsPaperAndMapBothWaysAtItsScaleAndRotation) {
    // A 40 x 20 mm frame centred on paper (30, 20), showing map (1000, 5000) at 1:100.
    clsViewFrameGraphic frame(Rectangle(10, 10, 40, 20), "View");
    frame.SetViewScale(100);
    frame.SetViewCentre(MapPoint(1000, 5000));
    struct Case {
        double rotation, px, py, mx, my;
    };
    // Worked through for the second row: (40, 25) lies (10, 5) from the middle (30, 20), times 100
    // gives (1000, 500), added to (1000, 5000) gives (2000, 5500). Positive rotation turns the
    // offset counterclockwise, so at 90 degrees (10, 0) becomes (0, 10) and lands at (1000, 6000).
    const Case cases[] = {
        {0, 30, 20, 1000, 5000},    // the frame's centre shows the map centre
        {0, 40, 25, 2000, 5500},    // 10 mm right and 5 up
        {90, 40, 20, 1000, 6000},   // turned: the paper's right is the map's north
        {-90, 30, 25, 1500, 5000},  // and the other way: the paper's up is the map's east
        {180, 35, 20, 500, 5000},
    };
    for (const Case& c : cases) {
        frame.SetViewRotation(c.rotation);
        const clsDPoint map = frame.PaperToMap(MapPoint(c.px, c.py), true);
        EXPECT_NEAR(map.x, c.mx, 1e-6) << c.rotation << " " << c.px << "," << c.py;
        EXPECT_NEAR(map.y, c.my, 1e-6) << c.rotation << " " << c.px << "," << c.py;
        // The way back starts from the computed map point, not the table's. Its tolerance can be
        // tighter because paper values are a hundredth of the map distances at this scale.
        const clsDPoint back = frame.MapToPaper(map);
        EXPECT_NEAR(back.x, c.px, 1e-9) << c.rotation;
        EXPECT_NEAR(back.y, c.py, 1e-9) << c.rotation;
    }
    // Any angle goes there and back.
    for (double rotation : {0.0, 30.0, 90.0, 180.0}) {
        frame.SetViewRotation(rotation);
        // Naming std::pair in the first element gives the list its type, which the bare braces
        // after it then take. The first two points lie close to opposite corners of the frame, the
        // third is its middle.
        for (auto [px, py] : {std::pair{12.5, 11.0}, {49.0, 29.0}, {30.0, 20.0}}) {
            const clsDPoint back = frame.MapToPaper(frame.PaperToMap(MapPoint(px, py), false));
            EXPECT_NEAR(back.x, px, 1e-9) << rotation;
            EXPECT_NEAR(back.y, py, 1e-9) << rotation;
        }
    }
    // 30 degrees: 10 mm right of the centre is 1000 * (cos 30, sin 30) on the map.
    frame.SetViewRotation(30);
    const clsDPoint turned = frame.PaperToMap(MapPoint(40, 20), true);
    EXPECT_NEAR(turned.x, 1000 + 1000 * std::sqrt(3.0) / 2, 1e-6);
    EXPECT_NEAR(turned.y, 5000 + 500, 1e-6);
    // Off the frame: no value with insideOnly, the formula without.
    frame.SetViewRotation(0);
    // The frame ends at x = 50, so 60 is outside. Without the inside check the same formula runs
    // on: 30 mm from the middle times 100, plus 1000, is 4000.
    EXPECT_EQ(frame.PaperToMap(MapPoint(60, 20), true).x, UNASSIGNED_DOUBLE);
    EXPECT_NEAR(frame.PaperToMap(MapPoint(60, 20), false).x, 4000, 1e-6);
    // Without a centre there is no map to point at.
    clsViewFrameGraphic unset(Rectangle(10, 10, 40, 20), "View");
    EXPECT_EQ(unset.PaperToMap(MapPoint(30, 20), false).x, UNASSIGNED_DOUBLE);
    EXPECT_EQ(unset.MapToPaper(MapPoint(0, 0)).x, UNASSIGNED_DOUBLE);
    EXPECT_EQ(unset.GetCornerMap().x, UNASSIGNED_DOUBLE);
}

TEST(ViewFrame, PutsAMapPointOnItsLowerLeftCorner) {
    clsViewFrameGraphic frame(Rectangle(10, 10, 40, 20), "View");
    frame.SetViewScale(1000);
    CentreLog log(frame);
    // The corner is reached by moving the centre, hence the single centre notice. Half the frame
    // at 1:1000 is 20 mm * 1000 = 20000 across and 10 mm * 1000 = 10000 up, which gives (520000,
    // 210000). The frame's own place on the paper does not enter into it.
    frame.SetCornerAt(MapPoint(500000, 200000));
    EXPECT_EQ(log.count, 1);
    EXPECT_DOUBLE_EQ(frame.GetViewCentre().x, 520000);
    EXPECT_DOUBLE_EQ(frame.GetViewCentre().y, 210000);
    EXPECT_DOUBLE_EQ(frame.GetCornerMap().x, 500000);
    EXPECT_DOUBLE_EQ(frame.GetCornerMap().y, 200000);
}

TEST(ViewFrame, PansWithHomeAndTheArrowKeys) {
    clsViewFrameGraphic frame(Rectangle(0, 0, 40, 20), "View");
    frame.SetViewScale(100);  // steps of 400 across, 200 up and down
    struct Case {
        std::int32_t key;
        double x, y;
    };
    // The keys are Windows virtual key codes for left, right, up and down. A step is a tenth of
    // the frame's size on the map: 40 * 100 / 10 = 400 across and 20 * 100 / 10 = 200 in height.
    // Up lowers the centre's y and down raises it.
    const Case cases[] = {{0x25, 600, 2000}, {0x27, 1400, 2000}, {0x26, 1000, 1800}, {0x28, 1000, 2200}};
    for (const Case& c : cases) {
        frame.SetViewCentre(MapPoint(1000, 2000));
        // Created after the centre is reset, so it counts only what the key press sends. Unlike a
        // plain SetViewCentre, a pan also sends ntGraphicChanged.
        NoticeRecorder notices(frame.GetNotifier());
        EXPECT_TRUE(frame.OnKeyDown(c.key)) << c.key;
        EXPECT_DOUBLE_EQ(frame.GetViewCentre().x, c.x) << c.key;
        EXPECT_DOUBLE_EQ(frame.GetViewCentre().y, c.y) << c.key;
        EXPECT_EQ(notices.count(ntGraphicChanged), 1) << c.key;
    }
    // With Shift the step is the whole frame.
    {
        auto table = std::make_unique<platform::win::KeyStateTable>();
        table->press(platform::win::VK_SHIFT);
        // Installing a source hands over ownership of the table and returns the one that was
        // active, which must be kept to be put back.
        auto previous = platform::win::installKeyStateSource(std::move(table));
        // Whole frame steps are 4000 and 2000, so left gives 1000 - 4000 = -3000 and up gives 2000
        // - 2000 = 0.
        const Case shifted[] = {{0x25, -3000, 2000}, {0x27, 5000, 2000}, {0x26, 1000, 0}, {0x28, 1000, 4000}};
        for (const Case& c : shifted) {
            frame.SetViewCentre(MapPoint(1000, 2000));
            EXPECT_TRUE(frame.OnKeyDown(c.key)) << c.key;
            EXPECT_DOUBLE_EQ(frame.GetViewCentre().x, c.x) << "shift " << c.key;
            EXPECT_DOUBLE_EQ(frame.GetViewCentre().y, c.y) << "shift " << c.key;
        }
        // The key state source outlives this test, so leaving it in place would make Shift look
        // pressed in later ones. The EXPECT checks above do not leave the function when they fail,
        // so this line is still reached.
        platform::win::installKeyStateSource(std::move(previous));
    }
    // Home drops the centre altogether instead of moving to some starting point.
    EXPECT_TRUE(frame.OnKeyDown(0x24));
    EXPECT_FALSE(frame.HasCentre());
    // A frame without a centre keeps none whatever arrow is pressed.
    EXPECT_TRUE(frame.OnKeyDown(0x25));
    EXPECT_FALSE(frame.HasCentre());
    // The result tells whether the frame acts on the key, not whether anything moved: the arrow
    // above returned true with no centre to pan, while these two codes are refused.
    EXPECT_FALSE(frame.OnKeyDown(0x41));
    EXPECT_FALSE(frame.OnKeyDown(0x2E));
}

// The source gets values that differ from a new frame's, so a field missed by the copy shows up as
// its starting value. Binding, rotation and mask are set too, precisely because they must not come
// along.
TEST(ViewFrame, CopiesTheMapValuesAndStartsTheRestAfresh) {
    clsViewFrameGraphic frame(Rectangle(0, 0, 40, 20), "Main");
    frame.SetViewScale(2500);
    frame.SetViewCentre(MapPoint(7, 8));
    frame.SetViewBinding(pvbSubview2);
    frame.SetViewRotation(45);
    frame.SetMask(Rectangle(1, 1, 5, 5));
    frame.SetViewMinLineThickness(30);
    frame.SetViewVectorSymbolScaling(4);
    frame.SetViewBitmapSymbolScaling(5);
    frame.SetSelectedAreas("12;13");
    frame.GetViewGrid().SetAnnotationFlags(gasTop | gasLeft);
    frame.GetViewGrid().SetAnnotationMask("#.#");
    frame.GetViewGrid().SetInterval(250000.0);
    // Clone returns a raw pointer that the caller owns.
    std::unique_ptr<clsGraphic> copy(frame.Clone());
    auto* clone = static_cast<clsViewFrameGraphic*>(copy.get());
    EXPECT_EQ(clone->ClassID(), cidViewFrame);
    EXPECT_EQ(clone->GetName(), "Main");
    EXPECT_EQ(clone->GetViewScale(), 2500);
    EXPECT_EQ(clone->GetViewCentre().y, 8);
    EXPECT_EQ(clone->GetViewMinLineThickness(), 30);
    EXPECT_EQ(clone->GetViewVectorSymbolScaling(), 4);
    EXPECT_EQ(clone->GetViewBitmapSymbolScaling(), 5);
    EXPECT_EQ(clone->GetSelectedAreas(), "12;13");
    EXPECT_EQ(clone->GetViewGrid().GetAnnotationFlags(), gasTop | gasLeft);
    EXPECT_EQ(clone->GetViewGrid().GetAnnotationMask(), "#.#");
    EXPECT_DOUBLE_EQ(clone->GetViewGrid().GetInterval(), 250000.0);
    EXPECT_EQ(clone->GetViewBinding(), pvbDocument);
    EXPECT_EQ(clone->GetViewRotation(), 0.0);
    EXPECT_FALSE(clone->HasMask());
    EXPECT_TRUE(clone->IsRenderNeeded());
    // The copy follows its own grid, not the original's.
    NoticeRecorder original(frame.GetNotifier()), copied(clone->GetNotifier());
    // A grid change is told through the notifier of the frame that owns the grid, so a grid still
    // tied to the source frame would raise the wrong count.
    clone->GetViewGrid().SetAnnotationFlags(gasNone);
    EXPECT_EQ(copied.count(ntGraphicChanged), 1);
    EXPECT_EQ(original.count(ntGraphicChanged), 0);
}

TEST(ViewFrame, TakesDefaultsScalesAndHits) {
    clsViewFrameGraphic frame(Rectangle(0, 0, 40, 20), "View");
    GraphicStyle style;
    style.FillStyle = fsHatchCross;
    style.BackColour = 0x123456;
    style.LineColour = 0x00FF00;
    // Only part of the given style survives: the line colour is taken, while fill and background
    // end up solid white.
    frame.ApplyDefaults(style);
    EXPECT_EQ(frame.GetStyle().FillStyle, fsSolid);
    EXPECT_EQ(frame.GetStyle().BackColour, 0xFFFFFFu);
    EXPECT_EQ(frame.GetStyle().LineColour, 0x00FF00u);
    // A default scale fills in only a scale of 0; the 1250 a new frame starts with counts as set.
    frame.ApplyDefaultScale(5000);
    EXPECT_EQ(frame.GetViewScale(), 1250);
    frame.SetViewScale(0);
    frame.ApplyDefaultScale(5000);
    EXPECT_EQ(frame.GetViewScale(), 5000);
    // Inside counts whatever the fill.
    frame.GetStyle().FillStyle = fsTransparent;
    // The result is 2 for a rectangle fully inside, 1 for one that crosses the edge (39 to 41 over
    // the edge at 40) and -1 for one that misses the frame.
    EXPECT_EQ(frame.HitTest(Rectangle(10, 5, 2, 2)), 2);
    EXPECT_EQ(frame.HitTest(Rectangle(39, 5, 2, 2)), 1);
    EXPECT_EQ(frame.HitTest(Rectangle(50, 5, 2, 2)), -1);
}

TEST(ViewFrame, DrawsItsBoxWithTheStatusTextOfTheMode) {
    struct Case {
        ViewMode mode;
        double height;
        bool text;
    };
    // Design mode shows its text only in a frame higher than 12 mm; without an engine the
    // paper modes say so in every frame.
    const Case cases[] = {
        {vmDesign, 40, true}, {vmDesign, 12, false}, {vmDesign, 12.5, true}, {vmPreview, 12, true}, {vmPrint, 40, true},
    };
    for (const Case& c : cases) {
        // Paper (0, 0) sits at pixel (20, 280) with y running upwards, so the 80 mm frame reaches
        // pixel 20 + 80 * 4 = 340.
        Canvas canvas(400, 300, 4.0, 20, 280);
        canvas.context.mode = c.mode;
        clsViewFrameGraphic frame(Rectangle(0, 0, 80, c.height), "View");
        frame.GetStyle().FillStyle = fsTransparent;
        frame.Draw(canvas.context);
        // The fill is made solid white for every paint.
        EXPECT_EQ(frame.GetStyle().FillStyle, fsSolid);
        // The region covers the frame's full box; at a height of 40 its top row is 280 - 160 =
        // 120. The 12 mm design row expects no grey at all, so the box itself must not use that
        // colour.
        const int grey = canvas.count(20, 280 - static_cast<int>(c.height * 4), 340, 280, kStatusGrey);
        EXPECT_EQ(grey > 0, c.text) << c.mode << " " << c.height;
    }
}

TEST(ViewFrame, ShortensTheStatusTextInANarrowFrame) {
    // 20 mm shows 9 of the 11 characters of "[Server OK]"; 24 mm shows all of "[Server Inactive]".
    auto greyWidth = [](double width) {
        Canvas canvas(400, 300, 4.0, 20, 280);
        clsViewFrameGraphic frame(Rectangle(0, 0, width, 40), "View");
        frame.Draw(canvas.context);
        // Starting from 400 and -1, a canvas without grey yields -401, which the check that narrow
        // is above 0 catches.
        int left = 400, right = -1;
        for (int y = 120; y < 280; ++y)
            for (int x = 0; x < 400; ++x)
                if (canvas.at(x, y) == kStatusGrey) left = std::min(left, x), right = std::max(right, x);
        return right - left;
    };
    // Widths are compared rather than positions, because the frames differ in size. Equal widths
    // at 24 and 60 mm mean the text is already whole at 24.
    const int narrow = greyWidth(10), wide = greyWidth(24), wider = greyWidth(60);
    EXPECT_GT(narrow, 0);
    EXPECT_LT(narrow, wide);
    EXPECT_EQ(wide, wider);
}

TEST(ViewFrame, DrawsItsGridOverThePaperModesOnceItHasACentre) {
    // Colours keep red in the lowest byte.
    constexpr std::uint32_t kRed = 0x0000FF;
    struct Case {
        ViewMode mode;
        bool centre, grid;
    };
    const Case cases[] = {
        {vmPreview, true, true}, {vmPrint, true, true}, {vmPreview, false, false}, {vmDesign, true, false},
    };
    for (const Case& c : cases) {
        Canvas canvas(400, 300, 4.0, 40, 260);
        canvas.context.mode = c.mode;
        // Reaches 10 mm beyond the frame's left and lower edges, so the labels under the frame are
        // not clipped away.
        canvas.context.clip = Rectangle(-10, -10, 90, 70);
        clsViewFrameGraphic frame(Rectangle(0, 0, 60, 40), "View");
        frame.SetViewScale(1000);
        if (c.centre) frame.SetViewCentre(MapPoint(50000, 50000));
        clsViewGrid& grid = frame.GetViewGrid();
        grid.SetColour(kRed);
        grid.SetStyle(glsLine);
        grid.SetInterval(10000.0);  // 10 mm on the paper
        grid.SetAnnotationFlags(gasBottom);
        frame.Draw(canvas.context);
        // The frame covers pixels 40 to 280 across and 100 to 260 down; staying one pixel inside
        // keeps its border out of the count.
        EXPECT_EQ(canvas.count(41, 101, 279, 259, kRed) > 0, c.grid) << c.mode << " " << c.centre;
        // The labels stand below the frame and widen what it draws.
        EXPECT_EQ(canvas.count(30, 262, 300, 300, 0x000000) > 0, c.grid) << c.mode << " " << c.centre;
        Rectangle drawn;
        frame.GetDrawExtent(&drawn);
        // The frame's lower edge is at y = 0, so an extent well below it comes from the labels.
        // The half millimetre leaves room for a small overhang of the box.
        EXPECT_EQ(drawn.MinY() < -0.5, c.grid) << c.mode << " " << c.centre;
    }
}
