// The graphic base: style defaults and pen widths, the draw extent, handles, kinds,
// renaming and moving notices, the list of graphics and the handles' inversion.
#include <gtest/gtest.h>

#include <memory>

#include "pagecomposer/GRAPHIC.h"
#include "pagecomposer/RECTGR.h"
#include "pagecomposer/TEXTGR.h"
#include "pagecomposer/TOOLS.h"
#include "pagecomposer/tests/pagecomposer_testing.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/objects.h"
#include "platform/testing/testing.h"

using namespace pagecomposer;
using pagecomposer_testing::NoticeRecorder;

namespace {

// Extents come out of sums with fractions such as 0.075, so they are compared within a tolerance
// instead of exactly.
void expectRect(const Rectangle& r, double x, double y, double w, double h) {
    EXPECT_NEAR(r.MinX(), x, 1e-12);
    EXPECT_NEAR(r.MinY(), y, 1e-12);
    EXPECT_NEAR(r.Width(), w, 1e-12);
    EXPECT_NEAR(r.Height(), h, 1e-12);
}

}  // namespace

TEST(Graphic, NewStyleDrawsAThinBlackOutlineAndNoFill) {
    clsRectGraphic rect(Rectangle(0, 0, 10, 10), "Rect");
    EXPECT_EQ(rect.GetStyle(), GraphicStyle({0, 0, 0xFF000000, 0xFF000000, 0xFF000000, 100, 0}));
    EXPECT_FALSE(HasShadow(rect.GetStyle()));

    struct Case {
        std::int32_t lineStyle, tenths;
    };
    // From 100 upwards the style itself holds the width, style - 99 tenths of a millimetre: 109
    // gives 10 and 199 gives 100. The styles below 100 tried here all answer 1.
    for (Case c : {Case{lsTransparent, 1}, Case{lsDashDotDot, 1}, Case{99, 1}, Case{100, 1}, Case{109, 10},
                   Case{150, 51}, Case{199, 100}}) {
        GraphicStyle style;
        style.LineStyle = c.lineStyle;
        EXPECT_EQ(PenWidthTenths(style), c.tenths) << c.lineStyle;
    }
}

TEST(Graphic, DrawExtentGrowsByThePenAndTheShadow) {
    clsRectGraphic rect(Rectangle(0, 0, 10, 10), "Rect");
    Rectangle r;
    rect.GetDrawExtent(&r);
    // The default pen is 0.1 mm wide and three quarters of it go on each side: 0.075, so the size
    // is 10 + 2 * 0.075 = 10.15.
    expectRect(r, -0.075, -0.075, 10.15, 10.15);
    rect.GetStyle().ShadowColour = 0x808080;
    rect.GetDrawExtent(&r);
    // The shadow adds 2 on all four sides, not just on the side where it falls: 10.15 + 2 * 2 =
    // 14.15.
    expectRect(r, -2.075, -2.075, 14.15, 14.15);
    // A 1 mm pen grows it by three quarters of its width on each side.
    rect.GetStyle() = GraphicStyle();
    // The fresh style has also taken the shadow away; otherwise the extent would be 2 larger on
    // each side.
    rect.GetStyle().LineStyle = 109;
    rect.GetDrawExtent(&r);
    expectRect(r, -0.75, -0.75, 11.5, 11.5);
}

// Handles are numbered counterclockwise from the bottom-left corner: 0 there, 1 at the bottom
// midpoint, 4 at the top-right corner, 7 at the left midpoint. The first probe covers (0, 0) and
// (5, 0), so both 0 and 1 match and 0 wins.
TEST(Graphic, HandleAtAnswersTheLowestIndexInsideTheProbe) {
    const clsRectGraphic rect(Rectangle(0, 0, 10, 10), "Rect");
    struct Case {
        Rectangle probe;
        std::int16_t handle;
    };
    const Case cases[] = {
        {Rectangle(-1, -1, 7, 2), 0},    // the bottom-left corner and the bottom midpoint
        {Rectangle(4, -1, 7, 2), 1},     // the bottom midpoint and the bottom-right corner
        {Rectangle(10, 10, 1, 1), 4},    // on the top-right corner: edges count
        {Rectangle(-1, 4, 2, 2), 7},     // the left midpoint
        {Rectangle(3, 3, 2, 2), -1},     // inside, away from every handle
    };
    for (const Case& c : cases) EXPECT_EQ(rect.HandleAt(c.probe), c.handle) << c.probe.MinX() << "," << c.probe.MinY();
}

// A graphic is of its own kind and of each kind above it. Text counts as a rectangle, but a
// rectangle is no text, and text is none of the kinds beside or below it.
TEST(Graphic, KindsFollowTheClassChain) {
    const clsRectGraphic rect("Rect");
    const clsTextGraphic text;
    struct Case {
        const clsGraphic* graphic;
        std::int32_t cid;
        bool kind;
    };
    const Case cases[] = {
        {&rect, cidGraphic, true}, {&rect, cidRect, true},  {&rect, cidText, false}, {&rect, cidLine, false},
        {&text, cidGraphic, true}, {&text, cidRect, true},  {&text, cidText, true},  {&text, cidMetaText, false},
        {&text, cidScalebar, false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.graphic->IsKindOf(c.cid), c.kind) << c.graphic->ClassID() << " " << c.cid;
    EXPECT_EQ(rect.ClassID(), cidRect);
    EXPECT_EQ(text.ClassID(), cidText);
    EXPECT_EQ(text.GetName(), "Text");
}

TEST(Graphic, RenamingToTheSameTextStillTellsWithBothNames) {
    clsRectGraphic rect("Box");
    NoticeRecorder notices(rect.GetNotifier());
    std::string oldName, newName;
    struct Reader {
        static void Read(std::int32_t code, void* argument, void*, void* context, bool*) {
            // What the argument points to depends on the code, so the code is tested before the
            // cast.
            if (code != ntGraphicRenamed) return;
            auto* pair = static_cast<GraphicRenamePair*>(argument);
            // The context is the address given to AddHandler, the same one that RemoveHandler uses
            // to find the entry. The names are copied because the pair is only lent for the call.
            auto* out = static_cast<std::pair<std::string*, std::string*>*>(context);
            *out->first = *pair->oldName;
            *out->second = *pair->newName;
        }
    };
    std::pair<std::string*, std::string*> out{&oldName, &newName};
    rect.AddHandler(&out, &Reader::Read);
    rect.SetName("Box");
    // This overwrites what the first rename stored, so the names checked below are those of the
    // second one; the count of 2 shows that the first also told.
    rect.SetName("Frame");
    // The handler points at a local, so it is removed before that local goes.
    rect.RemoveHandler(&out);
    EXPECT_EQ(notices.count(ntGraphicRenamed), 2);
    EXPECT_EQ(oldName, "Box");
    EXPECT_EQ(newName, "Frame");
}

TEST(Graphic, MovingTellsBeforeAndAfterAndAStandstillTellsNothing) {
    clsRectGraphic rect(Rectangle(5, 5, 10, 10), "Rect");
    NoticeRecorder notices(rect.GetNotifier());
    rect.MoveBy(clsDPoint(2.0, -1.0, UNASSIGNED_DOUBLE, 0));
    // The first notice comes while the old geometry still stands, so a listener can deal with the
    // old place; the second comes after the move.
    EXPECT_EQ(notices.codes, (std::vector<std::int32_t>{ntGeometryChanging, ntGraphicChanged}));
    clsDPoint origin;
    rect.GetOrigin(&origin);
    EXPECT_DOUBLE_EQ(origin.x, 7.0);
    EXPECT_DOUBLE_EQ(origin.y, 4.0);
    notices.clear();
    rect.MoveBy(clsDPoint(0.0, 0.0, UNASSIGNED_DOUBLE, 0));
    // Handles end at 7, so 8 names none and must neither move anything nor tell.
    rect.MoveHandle(8, clsDPoint(0, 0));
    EXPECT_TRUE(notices.codes.empty());
}

TEST(Graphic, TheBaseDefaultsRefuseAndAMissingCloneIsReported) {
    pagecomposer_testing::RecordingGraphic graphic("Probe", Rectangle(0, 0, 4, 4));
    EXPECT_FALSE(graphic.OnKeyDown(13));
    EXPECT_FALSE(graphic.OnChar('a'));
    // The base's edit tool drags handles: one that finds none refuses the press.
    std::unique_ptr<clsTool> edit(graphic.CreateEditTool(nullptr));
    ASSERT_NE(dynamic_cast<clsHandleDragTool*>(edit.get()), nullptr);
    EXPECT_FALSE(edit->OnButtonDown(1, 0, 0));
    EXPECT_TRUE(graphic.IsKindOf(cidGraphic));
    EXPECT_FALSE(graphic.IsKindOf(cidRect));
    // The graphic covers 0 to 4 both ways: a probe from 3 to 5 overlaps it, one from 5 to 7 does
    // not.
    EXPECT_TRUE(graphic.Intersects(Rectangle(3, 3, 2, 2)));
    EXPECT_FALSE(graphic.Intersects(Rectangle(5, 5, 2, 2)));
    // The answer has to be scripted before Clone shows its box. The text must match letter for
    // letter, spelling included.
    platform::testing::scriptedPrompter().expect(platform::ui::IDOK, "Clone method called for abstact clsGraphic");
    // Null is the answer of a class without its own Clone, so callers have to expect it.
    EXPECT_EQ(graphic.Clone(), nullptr);
    ASSERT_EQ(platform::testing::scriptedPrompter().boxes().size(), 1u);
    EXPECT_EQ(platform::testing::scriptedPrompter().boxes()[0].caption, "Orbel GIS Core Error");

    // Defaults are copied whole; a copy takes the name and style, not the listeners.
    GraphicStyle style;
    style.FillStyle = fsHatchCross;
    style.BackColour = 0x00FF00;
    graphic.ApplyDefaults(style);
    EXPECT_EQ(graphic.GetStyle(), style);
    clsRectGraphic rect("Rect");
    // Gives the source a listener, so that the count of 0 on the copy proves that listeners stay
    // behind.
    NoticeRecorder notices(graphic.GetNotifier());
    rect.CopyFrom(graphic);
    EXPECT_EQ(rect.GetName(), "Probe");
    EXPECT_EQ(rect.GetStyle(), style);
    EXPECT_EQ(rect.GetNotifier().GetHandlerCount(), 0);
}

TEST(GraphicList, OwningListDeletesItsGraphicsAndAPlainOneDoesNot) {
    auto* kept = new clsRectGraphic(Rectangle(0, 0, 1, 1), "Kept");
    auto* owned = new clsRectGraphic(Rectangle(5, 5, 1, 1), "Owned");
    // A weak link turns null when its graphic is deleted, so the test can ask what is still alive
    // without touching freed memory.
    clsWeakLink<clsGraphic> keptLink(kept), ownedLink(owned);
    {
        clsGraphicList plain;
        plain.Append(kept);
        clsGraphicList owning;
        owning.SetOwnsGraphics(true);
        owning.Append(owned);
        EXPECT_EQ(owning.IndexOf(owned), 0);
        EXPECT_EQ(plain.IndexOf(owned), -1);
        expectRect(GetUnionExtent(owning), 5, 5, 1, 1);
        // The same graphic now sits in both lists. The owning list is declared last and so
        // destroyed first, which leaves the plain one with a pointer to a deleted graphic: its
        // destructor must not touch its entries.
        plain.Append(owned);
        // The squares at (0, 0) and (5, 5) span 0 to 6 both ways, with the gap between them
        // included.
        expectRect(GetUnionExtent(plain), 0, 0, 6, 6);
    }
    EXPECT_EQ(keptLink.Get(), kept);
    EXPECT_EQ(ownedLink.Get(), nullptr);
    delete kept;
    EXPECT_EQ(keptLink.Get(), nullptr);
    // An empty list gives a zero rectangle at the origin.
    expectRect(GetUnionExtent(clsGraphicList()), 0, 0, 0, 0);
}

TEST(Graphic, HandlesAreInvertedSquaresThatASecondDrawRestores) {
    namespace gdi = platform::gdi;
    auto screen = gdi::DeviceContext::display();
    auto dc = gdi::DeviceContext::memory(screen.get());
    gdi::Handle bitmap = gdi::CreateCompatibleBitmap(screen.get(), 40, 40);
    ASSERT_NE(bitmap, 0u);
    // The former bitmap is kept because GDI does not delete one that is still selected; it goes
    // back in before the cleanup at the end.
    gdi::Handle old = dc->SelectObject(bitmap);
    // A new bitmap has no defined content; starting from white makes every inverted pixel black.
    dc->PatBlt(0, 0, 40, 40, gdi::WHITENESS);

    // Paper (0, 0)-(10, 10) onto device (10, 30)-(30, 10): y turns downwards.
    clsRectGraphic rect(Rectangle(0, 0, 10, 10), "Rect");
    DrawContext context;
    context.dc = dc.get();
    context.paperToDevice = clsTransform(2.0, 0.0, 0.0, -2.0, 10.0, 30.0);
    rect.DrawHandles(context);
    struct Probe {
        int x, y;
        gdi::Colour colour;
    };
    // Around the corner at (10, 30) the square covers 7 to 13, three pixels each way, so 6 is
    // still white. (20, 30) is the bottom midpoint, (30, 10) the top-right corner, and the middle
    // of the rectangle stays untouched.
    for (Probe p : {Probe{10, 30, 0x000000}, Probe{7, 27, 0x000000}, Probe{13, 33, 0x000000}, Probe{6, 30, 0xFFFFFF},
                    Probe{20, 30, 0x000000}, Probe{30, 10, 0x000000}, Probe{20, 20, 0xFFFFFF}})
        EXPECT_EQ(dc->GetPixel(p.x, p.y) & 0xFFFFFF, p.colour) << p.x << "," << p.y;
    // Inverting twice gives back the first colours, so handles can be removed without repainting
    // what is below, as long as both draws use the same transform and geometry.
    rect.DrawHandles(context);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) ASSERT_EQ(dc->GetPixel(x, y) & 0xFFFFFF, 0xFFFFFFu) << x << "," << y;
    dc->SelectObject(old);
    gdi::DeleteObject(bitmap);
}
