// The view-frame tools through window messages into the hosted control: zoom, pick, pan and
// mask on the frame under the press, nothing off a frame, and the Action events they fire.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/automation/OASERVER.h"
#include "core/automation/tests/mapserver_peer.h"
#include "pagecomposer/TOOLS.h"
#include "pagecomposer/VFTOOLS.h"
#include "pagecomposer/VIEWFRAME.h"
#include "pagecomposer/tests/control_testing.h"
#include "pagecomposer/tests/pagecomposer_testing.h"
#include "platform/com/object.h"
#include "platform/gdi/metafile.h"
#include "platform/win/clipboard.h"

using namespace pagecomposer;
using namespace pagecomposer_testing;

// Named, not anonymous: the unity build puts this file beside the other tools' tests.
namespace vftools {

namespace gdi = platform::gdi;

using ActionIds = std::vector<com::DISPID>;

// Used for paper, map and device points alike; the call that takes the point decides its unit.
clsDPoint Pt(double x, double y) { return clsDPoint(x, y, UNASSIGNED_DOUBLE, 0); }

// Map units work out as millimetres: at 1:1000, 10 mm on paper are 10000 of them. At this size a
// double still resolves about 6e-8.
constexpr double kCentreX = 500000000.0, kCentreY = 200000000.0;

// The control with the real tools on an A4 page at zoom 100, and a view frame of 80 x 50 mm
// at (60, 120) showing the map at 1:1000 around a centre.
class FrameTools : public HostedControl {
protected:
    // Each test starts from the same frame, scale and centre. A failed assertion here keeps the
    // test body from running, so the tests can use the frame pointer without checking it.
    void SetUp() override {
        HostedControl::SetUp();
        SetToolFactory(nullptr);
        tpl = &plot->GetTemplate();
        tpl->New("");
        view->put_Zoom(100);
        view->PanTo(105, 148);
        view->put_Snapping(VARIANT_FALSE);
        frame = new clsViewFrameGraphic(Rectangle(60, 120, 80, 50), "View");
        ASSERT_TRUE(tpl->AddGraphic(frame, true));
        frame->SetViewScale(1000);
        frame->SetViewCentre(Pt(kCentreX, kCentreY));
        win::waitForPaint(container->window());
        sink.events.clear();
    }
    void Install(std::int32_t id) {
        ASSERT_EQ(view->InstallTool(id), com::S_OK);
        sink.events.clear();
    }
    // The whole device pixel of a paper point.
    win::POINT Px(double x, double y) const {
        // Rounds to the pixel a mouse message can carry, so the result is usually a little off the
        // paper point asked for.
        const clsDPoint d = plot->PaperToDevice(Pt(x, y));
        return win::POINT{static_cast<int>(std::lround(d.x)), static_cast<int>(std::lround(d.y))};
    }
    // Turns the pixel really sent back into paper units. Expected values built from it contain the
    // same rounding as the tool's input, which lets several tests compare exactly instead of
    // within a pixel.
    clsDPoint PaperOf(win::POINT p) const { return plot->DeviceToPaper(Pt(p.x, p.y)); }
    void Down(win::POINT p) { Send(win::WM_LBUTTONDOWN, win::MK_LBUTTON, At(p.x, p.y)); }
    void Move(win::POINT p) { Send(win::WM_MOUSEMOVE, win::MK_LBUTTON, At(p.x, p.y)); }
    void Up(win::POINT p) { Send(win::WM_LBUTTONUP, 0, At(p.x, p.y)); }
    // Two moves whatever the distance, which is what kDrag counts on. The release repeats the last
    // move's position.
    void Drag(win::POINT from, win::POINT to) {
        Down(from);
        Move(win::POINT{from.x + 1, from.y + 1});
        Move(to);
        Up(to);
    }
    ActionIds Actions() const {
        ActionIds out;
        for (const auto& e : sink.events)
            if (e.id >= events::ActionStart && e.id <= events::ActionEnd) out.push_back(e.id);
        return out;
    }
    // A frame without a centre beside the first one.
    clsViewFrameGraphic* AddBlankFrame() {
        auto* blank = new clsViewFrameGraphic(Rectangle(60, 175, 80, 10), "Blank");
        // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that
        // returns a value. The frame covers y 175 to 185, 5 mm clear of the first one, which ends
        // at 170.
        EXPECT_TRUE(tpl->AddGraphic(blank, true));
        return blank;
    }

    PlotTemplate* tpl = nullptr;
    // Borrowed: the template holds the graphic once it is added. A test that deletes a frame must
    // stop using its pointer.
    clsViewFrameGraphic* frame = nullptr;
};

const ActionIds kDrag{events::ActionStart, events::ActionTrack, events::ActionTrack, events::ActionEnd};

// A map server in this process that answers every request with a grey picture.
class PictureServer final : public com::ObjectBase<PictureServer, IMapServer> {
public:
    // The table is static because the returned map refers to it after the call ends.
    static com::InterfaceMap interface_map() {
        static const com::InterfaceEntry map[] = {com::own<PictureServer, IMapServer>(IID_IMapServer)};
        return map;
    }
    // The picture travels on the clipboard, not through the return value: it is recorded as a
    // metafile, copied out as bytes and put on the session clipboard. If the clipboard cannot be
    // opened, the request fails.
    HRESULT RenderView(clsCoreView::clsViewRequest*, const clsCoreView::clsOutputRequest*, clsMapServerPen*) override {
        auto recording = gdi::CreateEnhMetaFile(nullptr, nullptr, "test\0grey\0\0");
        const gdi::Handle grey = gdi::CreateSolidBrush(0x808080);
        recording->FillRect({0, 0, 100, 100}, grey);
        gdi::DeleteObject(grey);
        const gdi::Handle metafile = gdi::CloseEnhMetaFile(std::move(recording));
        // The first call, with no buffer, only returns the size needed; the second fills the
        // string. The bytes are then a copy, so the metafile can be deleted before they are used.
        std::string bytes(gdi::GetEnhMetaFileBits(metafile, 0, nullptr), '\0');
        gdi::GetEnhMetaFileBits(metafile, static_cast<std::uint32_t>(bytes.size()),
                                reinterpret_cast<std::uint8_t*>(bytes.data()));
        gdi::DeleteEnhMetaFile(metafile);
        auto clipboard = win::Clipboard::open(0);
        if (!clipboard) return E_FAIL;
        clipboard->setMetafile(bytes, "");
        return S_OK;
    }
    HRESULT Reserved(std::int32_t, std::int32_t) override { return E_NOTIMPL; }
    HRESULT RunClipboardRequest(std::int32_t, clsCoreView::clsClipboardResult*) override { return S_OK; }
    HRESULT Ping() override { return S_OK; }
};

TEST_F(FrameTools, OffAFrameNothingStartsAndTheCursorSaysSo) {
    // A box above the frame hides it from the tools.
    clsRectGraphic* box = addRect(*tpl, "Box", 120, 150, 15, 15);
    box->GetStyle().FillStyle = fsSolid;
    box->GetStyle().BackColour = 0xC0C0FF;
    const win::HCURSOR noFrame = win::LoadCursor(ToolCursorModule(), kCursorViewFrame);
    for (std::int32_t id : {40, 41, 42, 43, 44, 45}) {
        SCOPED_TRACE(id);
        Install(id);
        // The cast is unchecked and holds only because each id in this list makes a view-frame
        // tool.
        auto* tool = static_cast<clsViewFrameTool*>(plot->GetCurrentTool());
        EXPECT_EQ(tool->GetNoFrameCursor(), noFrame);
        // The first point is 5 mm left of the frame, the second is inside it but under the box at
        // 120 to 135 by 150 to 165.
        for (win::POINT p : {Px(55, 130), Px(127, 157)}) {
            // From (55, 130), 30 pixels are about 8 mm, so the release is at about x 63, inside
            // the frame. Still nothing may happen: the press alone decides the target.
            Drag(p, win::POINT{p.x + 30, p.y + 20});
            EXPECT_TRUE(Actions().empty());
            EXPECT_EQ(tool->GetTarget(), nullptr);
            ASSERT_TRUE(tool->OnSetCursor(p.x, p.y));
            EXPECT_EQ(win::GetCursor(), noFrame);
        }
        const win::POINT inside = Px(80, 130);
        ASSERT_TRUE(tool->OnSetCursor(inside.x, inside.y));
        EXPECT_EQ(win::GetCursor(), tool->GetCursor());
        EXPECT_NE(win::GetCursor(), noFrame);
    }
    // Checked once after all six tools, so a change made by one of them would show up here.
    EXPECT_EQ(frame->GetViewScale(), 1000);
    EXPECT_EQ(frame->GetViewCentre().x, kCentreX);
    EXPECT_FALSE(frame->HasMask());
    EXPECT_EQ(frame->GetPanCount(), 0);
}

TEST_F(FrameTools, ZoomFitsTheBandsMapIntoTheFrame) {
    struct Case {
        const char* what;
        std::int32_t scale;
        double x0, y0, x1, y1;  // the band in paper millimetres
        std::int32_t zoomed;    // 0: unchanged
    };
    // The frame is 80 by 50 mm and the smaller of the two factors counts. A 40 by 15 band allows 2
    // and 3.33, so 1000 becomes 500. 60 / 2 would be 30 and is raised to 50. A 40 by 40 band
    // allows 2 and 1.25, so 1000 becomes 800.
    for (const Case& c : {Case{"half as wide, less high: half the scale", 1000, 70, 125, 110, 140, 500},
                          Case{"below 1:50 stops there", 60, 70, 125, 110, 140, 50},
                          Case{"the tighter height sets it", 1000, 65, 125, 105, 165, 800}}) {
        SCOPED_TRACE(c.what);
        Install(40);
        // The case before left its own scale and centre on the frame, so both are set anew.
        frame->SetViewScale(c.scale);
        frame->SetViewCentre(Pt(kCentreX, kCentreY));
        const win::POINT from = Px(c.x0, c.y1), to = Px(c.x1, c.y0);
        // The map point under the band's centre, as the frame maps it before the zoom.
        const clsDPoint mid = plot->DeviceToPaper(Pt((from.x + to.x) / 2.0, (from.y + to.y) / 2.0));
        const clsDPoint map = frame->PaperToMap(mid, true);
        const clsDPoint a = PaperOf(from), b = PaperOf(to);
        // Worked out from the pixels sent, not from the table's millimetres; otherwise the exact
        // check of the scale could miss by a few units.
        const double f = std::min(80.0 / std::fabs(b.x - a.x), 50.0 / std::fabs(b.y - a.y));
        Drag(from, to);
        EXPECT_EQ(Actions(), kDrag);
        // The division is cut down to a whole number before the lower limit of 50 applies. The
        // next check compares with the table's round figure within 2 percent.
        EXPECT_EQ(frame->GetViewScale(), std::max(50, static_cast<std::int32_t>(c.scale / f)));
        EXPECT_NEAR(frame->GetViewScale(), c.zoomed, c.zoomed * 0.02);
        EXPECT_DOUBLE_EQ(frame->GetViewCentre().x, map.x);
        EXPECT_DOUBLE_EQ(frame->GetViewCentre().y, map.y);
        EXPECT_FALSE(plot->GetCurrentTool()->IsTracking());
    }
}

TEST_F(FrameTools, ZoomNeedsMoreThanFiveUnitsEachWayAndACentre) {
    Install(40);
    const win::POINT from = Px(70, 160);
    // 4 pixels wide and 100 high: one side under the limit is enough to leave scale and centre as
    // they were.
    Drag(from, win::POINT{from.x + 4, from.y + 100});
    EXPECT_EQ(Actions(), kDrag);  // reported all the same
    EXPECT_EQ(frame->GetViewScale(), 1000);
    EXPECT_EQ(frame->GetViewCentre().x, kCentreX);

    clsViewFrameGraphic* blank = AddBlankFrame();
    Install(40);
    // This band, 35 by 6 mm, is large enough, so only the lack of a centre stops the zoom. The
    // frame keeps the 1250 it was created with and gets no centre.
    Drag(Px(65, 183), Px(100, 177));
    EXPECT_EQ(Actions(), kDrag);
    EXPECT_EQ(blank->GetViewScale(), 1250);
    EXPECT_FALSE(blank->HasCentre());
}

// One drag, three targets: tool 41 sets the map point of the frame's corner, 42 the view centre
// and 43 the map origin of the grid.
TEST_F(FrameTools, PickTakesTheMapPointUnderTheRelease) {
    // With the map turned, paper and map axes no longer agree, so a pick that ignored the rotation
    // would miss.
    frame->SetViewRotation(30);
    for (std::int32_t id : {41, 42, 43}) {
        SCOPED_TRACE(id);
        frame->SetViewCentre(Pt(kCentreX, kCentreY));
        Install(id);
        // Pressed inside, released beyond the frame's right side: the release counts.
        const win::POINT at = Px(150, 140);
        // Must be worked out before the drag, because tool 42 moves the centre and with it the
        // whole conversion.
        const clsDPoint map = frame->PaperToMap(PaperOf(at), false);
        Drag(Px(100, 140), at);
        EXPECT_EQ(Actions(), kDrag);
        if (id == 41) {
            EXPECT_NEAR(frame->GetCornerMap().x, map.x, 1e-6);
            EXPECT_NEAR(frame->GetCornerMap().y, map.y, 1e-6);
        } else if (id == 42) {
            EXPECT_DOUBLE_EQ(frame->GetViewCentre().x, map.x);
            EXPECT_DOUBLE_EQ(frame->GetViewCentre().y, map.y);
        } else {
            EXPECT_EQ(frame->GetViewCentre().x, kCentreX);
            EXPECT_DOUBLE_EQ(frame->GetViewGrid().GetMapOrigin().x, map.x);
            EXPECT_DOUBLE_EQ(frame->GetViewGrid().GetMapOrigin().y, map.y);
        }
    }

    // Without a centre there is no map under the frame to pick from, so neither a centre nor a
    // grid origin may appear.
    clsViewFrameGraphic* blank = AddBlankFrame();
    for (std::int32_t id : {41, 42, 43}) {
        SCOPED_TRACE(id);
        Install(id);
        Drag(Px(70, 180), Px(90, 180));
        EXPECT_FALSE(blank->HasCentre());
        EXPECT_EQ(blank->GetViewGrid().GetMapOrigin().x, UNASSIGNED_DOUBLE);
    }
}

TEST_F(FrameTools, PanMovesTheMapWithThePointer) {
    struct Case {
        double rotation;
        double dx, dy;  // map units the centre moves for 10 mm to the right
    };
    // The map follows the pointer, so the centre goes the other way: 10 mm to the right at 1:1000
    // is -10000 in x. Turned by 90 degrees, the same drag acts on y.
    for (const Case& c : {Case{0, -10000, 0}, Case{90, 0, -10000}}) {
        SCOPED_TRACE(c.rotation);
        frame->SetViewRotation(c.rotation);
        frame->SetViewCentre(Pt(kCentreX, kCentreY));
        Install(44);
        // Created after the rotation and centre are set, so their notices are not counted.
        NoticeRecorder notices(frame->GetNotifier());
        const win::POINT from = Px(80, 140), to = Px(90, 140);
        // The share of the nominal 10 mm that the pixels really cover. Ends 38 pixels apart, at
        // 3.78 per millimetre, are 10.05 mm, or 1.005; the expected shift is scaled by it.
        const double moved = (PaperOf(to).x - PaperOf(from).x) / 10.0;  // whole pixels: nearly 1
        Down(from);
        // The press takes one pan on the frame, the moves add none, and the release gives it back.
        EXPECT_EQ(frame->GetPanCount(), 1);
        Move(win::POINT{from.x + 5, from.y});
        Move(to);
        EXPECT_EQ(frame->GetPanCount(), 1);
        EXPECT_EQ(notices.count(ntGraphicChanged), 0);
        Up(to);
        EXPECT_EQ(Actions(), kDrag);
        EXPECT_EQ(frame->GetPanCount(), 0);
        EXPECT_NEAR(frame->GetViewCentre().x, kCentreX + c.dx * moved, 1e-3);
        EXPECT_NEAR(frame->GetViewCentre().y, kCentreY + c.dy * moved, 1e-3);
        EXPECT_NEAR(moved, 1.0, 0.02);
        // Two centre notices for the whole drag, as many as it has moves, while the graphic's own
        // change is reported once, on release.
        EXPECT_EQ(notices.count(ntViewCentreChanged), 2);
        EXPECT_EQ(notices.count(ntGraphicChanged), 1);  // the next paint asks for the new picture
    }
}

TEST_F(FrameTools, OnlyADragThatMovedAKeptPictureAsksForANewOne) {
    // The session clipboard the picture travels on, kept from the desktop's and left empty.
    struct SessionClipboard {
        // The member is built before this body runs and destroyed after the destructor's body, so
        // the registered clipboard exists for as long as it is registered.
        SessionClipboard() { win::setSystemClipboardForTests(&system); }
        ~SessionClipboard() {
            if (auto clipboard = win::Clipboard::open(0)) clipboard->empty();
            win::setSystemClipboardForTests(nullptr);
        }
        mapserver_peer::NoSystemClipboard system;
    } session;
    view->put_ViewMode(vmPreview);  // the control's own paints keep the picture
    {
        const com::Ptr<PictureServer> server = com::make_object<PictureServer>();
        Canvas canvas(400, 300, 1.0, 0, 300);
        canvas.context.mode = vmPreview;
        canvas.context.mapServer = server->identity();
        // Drawing in preview mode with a server gets the picture. Server and canvas go with this
        // block, and the frame keeps the picture, as the two assertions after it require.
        frame->Draw(canvas.context);
    }
    ASSERT_TRUE(frame->HasPicture());
    ASSERT_FALSE(frame->IsRenderNeeded());
    Install(44);
    NoticeRecorder notices(frame->GetNotifier());
    const win::POINT at = Px(80, 140);
    Down(at);
    Up(at);
    // A press and release on the same spot has no track event and leaves the picture valid, so no
    // new one is asked for.
    EXPECT_EQ(Actions(), (ActionIds{events::ActionStart, events::ActionEnd}));
    EXPECT_EQ(notices.count(ntGraphicChanged), 0);
    EXPECT_EQ(frame->GetPanCount(), 0);
    EXPECT_TRUE(frame->HasPicture());

    Down(at);
    Move(Px(90, 140));  // repainted at once: the kept picture over the brindle
    EXPECT_EQ(frame->GetStyle().FillStyle, fsBrindle);
    Up(Px(90, 140));
    EXPECT_EQ(notices.count(ntGraphicChanged), 1);
    // The fill goes back to solid with the paint that follows the release, so the check has to
    // wait for it.
    win::waitForPaint(container->window());
    EXPECT_EQ(frame->GetStyle().FillStyle, fsSolid);

    // Without a picture even a still release asks again.
    frame->DiscardPicture();
    notices.clear();
    Down(at);
    Up(at);
    EXPECT_EQ(notices.count(ntGraphicChanged), 1);
}

// The drag is reported like any other, but it must not invent a centre, and the pan count must
// still return to zero.
TEST_F(FrameTools, PanLeavesAFrameWithoutACentreWithoutOne) {
    clsViewFrameGraphic* blank = AddBlankFrame();
    Install(44);
    NoticeRecorder notices(blank->GetNotifier());
    Drag(Px(70, 180), Px(100, 178));
    EXPECT_EQ(Actions(), kDrag);
    EXPECT_FALSE(blank->HasCentre());
    EXPECT_EQ(notices.count(ntViewCentreChanged), 0);
    EXPECT_EQ(blank->GetPanCount(), 0);
}

// No release ever reaches the old tool. It is kept as retired until the next paint, and when it
// goes it must hand back the pan it took, or the frame would stay in panning state.
TEST_F(FrameTools, APanToolReplacedMidDragGivesThePanBack) {
    Install(44);
    Down(Px(80, 140));
    Move(Px(85, 140));
    ASSERT_EQ(frame->GetPanCount(), 1);
    Install(10);  // the old tool goes with the next paint
    // Forces the paint that the removal of the old tool waits for.
    plot->InvalidateAll();
    win::waitForPaint(container->window());
    EXPECT_EQ(plot->RetiredToolCount(), 0u);
    EXPECT_EQ(frame->GetPanCount(), 0);
    EXPECT_TRUE(frame->IsRenderNeeded());
}

// The handler deletes the target while the press is still being processed, so the tool's later
// moves and its release must work without it. The four Action events are still fired.
TEST_F(FrameTools, AFrameDeletedDuringTheDragEndsItsEffect) {
    for (std::int32_t id : {40, 42, 44, 45}) {
        SCOPED_TRACE(id);
        // Made anew for each tool, because the round before deleted its frame.
        auto* doomed = new clsViewFrameGraphic(Rectangle(60, 175, 80, 10), "Doomed");
        ASSERT_TRUE(tpl->AddGraphic(doomed, true));
        doomed->SetViewCentre(Pt(kCentreX, kCentreY));
        Install(id);
        sink.onEvent = [&](com::DISPID event, com::DISPPARAMS*) {
            if (event == events::ActionStart) tpl->DeleteGraphic("Doomed");
        };
        Drag(Px(65, 183), Px(100, 177));
        // Removed at once, so the handler does not run for events after this drag.
        sink.onEvent = nullptr;
        EXPECT_EQ(Actions(), kDrag);
        EXPECT_EQ(tpl->GetGraphics()->GetCount(), 1);
    }
}

TEST_F(FrameTools, TheMaskIsThePaperBandFromTheFramesCorner) {
    frame->SetViewRotation(30);  // the map turns, the mask stays upright on the paper
    Install(45);
    const win::POINT from = Px(70, 150), to = Px(100, 130);
    Drag(from, to);
    EXPECT_EQ(Actions(), kDrag);
    const clsDPoint a = PaperOf(from), b = PaperOf(to);
    const Rectangle& mask = frame->GetMask();
    EXPECT_DOUBLE_EQ(mask.MinX(), a.x - 60);
    // The band runs from y 150 to 130, so the release gives the lower edge. Measured from the
    // frame's corner at (60, 120), the mask is nominally 30 by 20 mm at (10, 10).
    EXPECT_DOUBLE_EQ(mask.MinY(), b.y - 120);
    EXPECT_DOUBLE_EQ(mask.Width(), b.x - a.x);
    EXPECT_DOUBLE_EQ(mask.Height(), a.y - b.y);
    EXPECT_NEAR(mask.MinX(), 10, 0.3);
    EXPECT_NEAR(mask.Width(), 30, 0.3);

    // No least size: a band of two pixels is a mask too.
    const win::POINT p = Px(120, 160);
    Drag(p, win::POINT{p.x + 2, p.y + 2});
    EXPECT_TRUE(frame->HasMask());
    // At zoom 100 a millimetre is about 3.78 pixels, so two pixels are about 0.53 mm. The new mask
    // replaces the first one.
    EXPECT_NEAR(frame->GetMask().Width(), 2 / 3.78, 0.05);
}

TEST_F(FrameTools, EachToolHasItsCursor) {
    struct Tool {
        std::int32_t id;
        int cursor;
        std::int32_t mode;
    };
    // Tools 41 to 43 share a class and a cursor and differ by mode: 0 corner, 1 centre, 2 grid
    // origin. A mode of -1 marks a tool that is not asked for one.
    for (const Tool& t : {Tool{40, kCursorZoom, -1}, Tool{41, kCursorPickup, 0}, Tool{42, kCursorPickup, 1},
                          Tool{43, kCursorPickup, 2}, Tool{44, kCursorDragScroll, -1}, Tool{45, kCursorMask, -1}}) {
        SCOPED_TRACE(t.id);
        std::unique_ptr<clsTool> tool(CreateTool(t.id, plot));
        EXPECT_EQ(tool->GetCursor(), win::LoadCursor(ToolCursorModule(), t.cursor));
        if (t.mode >= 0) {
            // The cast is to a reference, so a tool of another class throws and fails the test
            // instead of yielding null.
            EXPECT_EQ(dynamic_cast<clsViewFramePickTool&>(*tool).GetMode(), t.mode);
        }
    }
}

}  // namespace vftools
