// The view frame's map picture: the requests the map server receives, the picture kept
// between paints and asked for again only when needed, the failed render, the playback
// clipped to the frame (and to the mask in print), the mask hatch in preview and the fill
// each paint writes into the frame's style; then the sample's frames on the hosted control
// with the engine in a child process (what it receives, the view it lends, the printed
// mask) against golden images.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>

#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "core/automation/OASERVER.h"
#include "core/automation/tests/mapserver_peer.h"
#include "core/view/BUSY.h"
#include "pagecomposer/PLOTGRID.h"
#include "pagecomposer/PSERVER.h"
#include "pagecomposer/TOOLS.h"
#include "pagecomposer/VIEWFRAME.h"
#include "pagecomposer/tests/control_testing.h"
#include "pagecomposer/tests/engine_testing.h"
#include "pagecomposer/tests/pagecomposer_testing.h"
#include "platform/com/object.h"
#include "platform/gdi/image_qt.h"
#include "platform/gdi/metafile.h"
#include "platform/print/job.h"
#include "platform/print/tests/print_testing.h"
#include "platform/sys/sys.h"
#include "platform/testing/golden.h"
#include "platform/testing/testing.h"
#include "platform/win/clipboard.h"

using namespace pagecomposer;
using pagecomposer_testing::Canvas;

// Named, not anonymous: the unity build puts this file beside the other view-frame tests.
namespace viewframe_picture {

namespace com = platform::com;
namespace gdi = platform::gdi;
namespace win = platform::win;

// Colours are 0xBBGGRR, with blue in the high byte, so 0x0000FF is red. PageColour reorders Qt's
// pixels to this layout before they are compared with these constants.
constexpr std::uint32_t kGrey = 0xC0C0C0, kRed = 0x0000FF, kBlue = 0xFF0000, kGreen = 0x00FF00, kWhite = 0xFFFFFF;

// The third value is left unassigned and the fourth is zero; the tests here read back x and y
// alone. Map units are millimetres on the ground: 10000 units at 1:1000 make 10 mm on paper.
clsDPoint MapPoint(double x, double y) { return clsDPoint(x, y, UNASSIGNED_DOUBLE, 0); }

// A picture of two halves, blue on the left and green on the right, as the engine's bytes.
std::string TwoHalves() {
    // The description holds two names, each ended by a null, with one more null to end the list,
    // as Win32 asks of an enhanced metafile's description. Writing it as a plain C string without
    // the embedded nulls would break that format.
    auto recording = gdi::CreateEnhMetaFile(nullptr, nullptr, "test\0halves\0\0");
    const gdi::Handle blue = gdi::CreateSolidBrush(kBlue), green = gdi::CreateSolidBrush(kGreen);
    recording->FillRect({0, 0, 100, 100}, blue);
    recording->FillRect({100, 0, 200, 100}, green);
    gdi::DeleteObject(blue);
    gdi::DeleteObject(green);
    // Closing consumes the recording and gives back a handle, which has to be deleted here once
    // its bytes are copied out.
    const gdi::Handle metafile = gdi::CloseEnhMetaFile(std::move(recording));
    // The first call passes no buffer and so returns the size needed; the second fills a string of
    // exactly that size. The string holds binary data with nulls in it, so it must be handled by
    // its size.
    std::string bytes(gdi::GetEnhMetaFileBits(metafile, 0, nullptr), '\0');
    gdi::GetEnhMetaFileBits(metafile, static_cast<std::uint32_t>(bytes.size()),
                            reinterpret_cast<std::uint8_t*>(bytes.data()));
    gdi::DeleteEnhMetaFile(metafile);
    return bytes;
}

std::string ClipboardText() {
    // A clipboard that cannot be opened gives the same empty text as one without text, so a test
    // that expects certain areas fails in both cases instead of crashing.
    auto clipboard = win::Clipboard::open(0);
    return clipboard ? clipboard->text() : "";
}

// A map server in this process that records what it receives, as the engine would, and
// answers as told: the view's centre (and for a bound view its scale) for a request without
// a centre, the picture and the rendered areas' list on the clipboard.
class RecordingServer final : public com::ObjectBase<RecordingServer, IMapServer> {
public:
    static com::InterfaceMap interface_map() {
        static const com::InterfaceEntry map[] = {com::own<RecordingServer, IMapServer>(IID_IMapServer)};
        return map;
    }
    // The records are held by value because RenderView afterwards writes its answer into the
    // caller's request. A pointer would show the answered centre in place of the unset one that
    // came in.
    struct Call {
        clsCoreView::clsViewRequest request;
        clsCoreView::clsOutputRequest output;
        clsMapServerPen pen;
        std::string areas;  // the clipboard's text during the call
        win::HCURSOR busyCursor;
    };
    // The order matters: the call is recorded first, then the hook runs, then a failure may be
    // returned, and last the answer is written. Calls that fail are therefore counted too, and
    // they leave the request and the clipboard as they came.
    HRESULT RenderView(clsCoreView::clsViewRequest* request, const clsCoreView::clsOutputRequest* output,
                       clsMapServerPen* pen) override {
        // Swapping is how the cursor is read here: SetBusyCursor returns the one that was set
        // before, and the next line puts it straight back, so the frame's own restoring after the
        // call is not disturbed.
        const win::HCURSOR busy = SetBusyCursor(0);
        SetBusyCursor(busy);
        calls.push_back({*request, *output, *pen, ClipboardText(), busy});
        // The hook runs while the caller is still inside its render, which lets a test paint the
        // same frame again at that moment. The outer call is already in the list, so a nested
        // request would show up as a second entry.
        if (duringCall) duringCall();
        if (FAILED(answer)) return answer;
        // An unset centre is a fixed marker value compared exactly, and x alone decides. A request
        // that brings its own centre gets neither centre nor scale written back.
        if (request->centreX == clsCoreView::REQUEST_CENTRE_UNSET) {
            request->centreX = viewCentreX;
            request->centreY = viewCentreY;
            // Selector 0 is the document, which has no scale of its own to lend, so the request's
            // scale stays as it was. This is what lets a document frame keep 1250 while a bound
            // one takes the view's scale.
            if (request->selector != 0) request->scale = viewScale;
        }
        auto clipboard = win::Clipboard::open(0);
        if (!clipboard) return E_FAIL;
        // Without a picture the call still succeeds and still lists areas. That is a different
        // case from a failed answer, and the frame has to cope with both.
        if (picture) clipboard->setMetafile(*picture, "");
        clipboard->set(win::CF_TEXT, rendered);
        return S_OK;
    }
    HRESULT Reserved(std::int32_t, std::int32_t) override { return E_NOTIMPL; }
    HRESULT RunClipboardRequest(std::int32_t, clsCoreView::clsClipboardResult*) override { return S_OK; }
    HRESULT Ping() override { return S_OK; }

    std::vector<Call> calls;
    HRESULT answer = S_OK;
    // The scale has a fraction on purpose of the checks: a frame holds whole scales, so 8000.7
    // must arrive as 8000 and not be rounded to 8001.
    double viewCentreX = 400000, viewCentreY = 300000, viewScale = 8000.7;
    std::optional<std::string> picture = TwoHalves();
    // This list differs from the "3;9" that a test selects, so the areas sent to the server cannot
    // be mistaken for the areas it reports back.
    std::string rendered = "4;5";
    std::function<void()> duringCall;
};

// A 400 x 300 canvas at 4 pixels a millimetre, paper (0, 0) at device (40, 260), and a
// 60 x 40 mm frame at paper (10, 10): device x 80-320, y 60-220.
class PictureTest : public ::testing::Test {
protected:
    void SetUp() override {
        win::setSystemClipboardForTests(&system);
        if (auto clipboard = win::Clipboard::open(0)) clipboard->empty();
        server = com::make_object<RecordingServer>();
        frame = std::make_unique<clsViewFrameGraphic>(Rectangle(10, 10, 60, 40), "View");
        // With a transparent outline, the pixels at the frame's border come from the fill and the
        // map, which the colour counts below depend on.
        frame->GetStyle().LineStyle = lsTransparent;
    }
    void TearDown() override {
        // The frame goes first, while the clipboard it may have used is still installed. The
        // pointer handed over in SetUp is then withdrawn before the member it points to is
        // destroyed.
        frame.reset();
        win::setSystemClipboardForTests(nullptr);
    }
    // One paint on a fresh canvas in the mode, with the server unless withServer is false.
    std::unique_ptr<Canvas> Paint(ViewMode mode, double zoom = 1.0, bool withServer = true) {
        auto canvas = std::make_unique<Canvas>(400, 300, 4.0, 40, 260);
        canvas->context.mode = mode;
        canvas->context.zoom = zoom;
        // The clip covers exactly the canvas: paper x from -10 to 90 is device 0 to 400, and paper
        // y from -10 to 65 is device 300 to 0. Nothing the frame draws wrongly beside itself is
        // hidden by it.
        canvas->context.clip = Rectangle(-10, -10, 100, 75);
        // This value is expected to turn up unchanged as the request's visibilityScale. A quarter
        // is distinct from the zooms used here, so a mix-up of the two would show.
        canvas->context.pseudoRenderScale = 0.25;
        canvas->context.mapServer = withServer ? server->identity() : nullptr;
        frame->Draw(canvas->context);
        return canvas;
    }

    mapserver_peer::NoSystemClipboard system;
    com::Ptr<RecordingServer> server;
    std::unique_ptr<clsViewFrameGraphic> frame;
};

TEST_F(PictureTest, TheRequestCarriesTheFramesValuesAsTheServerReceivesThem) {
    struct Case {
        const char* name;
        std::int32_t binding;
        bool centre;
        double zoom;
        ViewMode mode;
        double scale;  // asked for
        std::int32_t printing;
    };
    // Bound views with a centre on a magnified sheet are asked at S / z; the document view,
    // a frame without a centre and a sheet zoomed out at S.
    const Case cases[] = {
        {"document", pvbDocument, true, 1.0, vmPreview, 2000, 0},
        {"document magnified", pvbDocument, true, 4.0, vmPreview, 2000, 0},
        {"bound magnified", pvbMainview, true, 4.0, vmPreview, 500, 0},
        {"bound zoomed out", pvbSubview1, true, 0.5, vmPreview, 2000, 0},
        {"bound without centre", pvbMainview, false, 4.0, vmPreview, 2000, 0},
        {"printing", pvbSubview2, true, 1.0, vmPrint, 2000, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server->calls.clear();
        // A fresh frame for each case has no picture yet, so its paint must ask the server.
        // Reusing the frame could leave the call list empty when the picture kept from the case
        // before still served.
        frame = std::make_unique<clsViewFrameGraphic>(Rectangle(10, 10, 60, 40), "View");
        frame->SetViewScale(2000);
        frame->SetViewBinding(c.binding);
        frame->SetViewRotation(30);
        frame->SetViewMinLineThickness(25);
        frame->SetViewVectorSymbolScaling(3);
        frame->SetViewBitmapSymbolScaling(2);
        frame->SetSelectedAreas("3;9");
        if (c.centre) frame->SetViewCentre(MapPoint(150000, 250000));
        Paint(c.mode, c.zoom);
        ASSERT_EQ(server->calls.size(), 1u);
        const RecordingServer::Call& call = server->calls[0];
        EXPECT_EQ(call.request.selector, c.binding);
        EXPECT_EQ(call.request.reserved, 0);
        // Magnified four times, the bound view is asked at 2000 / 4 = 500. At zoom 0.5 the same
        // division would give 4000, a coarser picture, so the request stays at 2000.
        EXPECT_DOUBLE_EQ(call.request.scale, c.scale);
        EXPECT_DOUBLE_EQ(call.request.visibilityScale, 0.25);
        // A frame without a centre sends 1e308 for both coordinates, which is the marker that
        // makes the server answer with its own centre.
        EXPECT_EQ(call.request.centreX, c.centre ? 150000 : 1e308);
        EXPECT_EQ(call.request.centreY, c.centre ? 250000 : 1e308);
        // The size on the ground follows the frame's own scale and not the one asked for: 60 mm at
        // 1:2000 is 120000, also in the magnified case where the requested scale is 500.
        EXPECT_DOUBLE_EQ(call.request.width, 60 * 2000);
        EXPECT_DOUBLE_EQ(call.request.height, 40 * 2000);
        EXPECT_DOUBLE_EQ(call.request.rotation, 30);
        EXPECT_EQ(call.output.kind, 1);
        EXPECT_EQ(call.output.referenceDevice, c.printing);
        EXPECT_EQ(call.pen.lineWidth, 25);
        EXPECT_EQ(call.pen.symbolSizeFactor, 3);
        EXPECT_EQ(call.pen.bitmapFactor, 2);
        EXPECT_EQ(call.pen.reserved[0], 0);
        EXPECT_EQ(call.pen.reserved[1], 0);
        EXPECT_EQ(call.areas, "3;9") << "the areas are on the clipboard before the call";
        EXPECT_EQ(frame->GetVisibleAreas(), "4;5") << "the rendered areas come back";
        EXPECT_FALSE(frame->IsRenderNeeded());
    }
}

// While the engine renders: the frame's busy cursor, and a paint that reaches the frame then
// is turned away with a word and no second request.
TEST_F(PictureTest, DuringTheCallTheBusyCursorIsTheFramesAndAPaintIsTurnedAway) {
    std::vector<std::string> said;
    auto previous = platform::sys::setDebugSink([&](std::string_view text) { said.emplace_back(text); });
    const win::HCURSOR before = SetBusyCursor(0);
    // This paints the same frame from within its own render. It ends there because the frame
    // refuses the inner paint before reaching the server; otherwise the hook would call itself
    // without end.
    server->duringCall = [this] { Paint(vmPreview); };
    Paint(vmPreview);
    // The sink captures the local list by reference, so the earlier one is put back before the
    // first ASSERT, which may leave the test at once.
    platform::sys::setDebugSink(previous);
    ASSERT_EQ(server->calls.size(), 1u);
    EXPECT_EQ(server->calls[0].busyCursor, win::LoadCursor(ToolCursorModule(), kCursorRendering));
    EXPECT_NE(server->calls[0].busyCursor, 0u);
    // The paint must have put back the 0 set at the start, which this call returns while it
    // restores the cursor from before the test.
    EXPECT_EQ(SetBusyCursor(before), 0u) << "the cursor before is back";
    // The refusal comes first because it is said inside the call, before the outer paint knows
    // that it has its data. The 1250 is the scale of a frame that was given none.
    EXPECT_EQ(said, (std::vector<std::string>{"    Tried to draw @ 1250 while drawing.\n", " GOT DATA "}));
    // The frame is whole afterwards.
    EXPECT_TRUE(frame->HasPicture());
    said.clear();
    server->duringCall = nullptr;
    server->answer = E_FAIL;
    // Without this the kept picture would serve the next paint, and the failing server would not
    // be asked. After the failure the frame still needs a render, so the paint without a server
    // has something to complain about.
    frame->SetRenderNeeded();
    previous = platform::sys::setDebugSink([&](std::string_view text) { said.emplace_back(text); });
    Paint(vmPreview);
    Paint(vmPreview, 1.0, false);
    platform::sys::setDebugSink(previous);
    EXPECT_EQ(said, (std::vector<std::string>{" FAILED GET DATA ", "No server while drawing\n"}));
}

TEST_F(PictureTest, ANewFrameTakesTheEnginesCentreAndABoundOneItsScaleSilently) {
    struct Case {
        const char* name;
        std::int32_t binding;
        double centreX, scale;
        bool takesCentre;
        std::int32_t scaleAfter;
    };
    // NaN compares unequal to everything, so the unset marker does not catch it; the frame needs a
    // check of its own to refuse such a centre or scale.
    const double nan = std::nan("");
    // What no frame can hold is left out: the frame stays without a centre, or keeps its scale.
    const Case cases[] = {
        {"document", pvbDocument, 400000, 8000.7, true, 1250},
        {"main view", pvbMainview, 400000, 8000.7, true, 8000},
        {"no number", pvbMainview, nan, nan, false, 1250},
        {"out of range", pvbSubview1, 1e308, 1e12, false, 1250},
        {"below one", pvbSubview1, 400000, 0.5, true, 1250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame = std::make_unique<clsViewFrameGraphic>(Rectangle(10, 10, 60, 40), "View");
        frame->SetViewBinding(c.binding);
        // The centre's y stays a good 300000 in each case, so the refused ones show that a bad x
        // is enough to turn down the whole centre. A centre and a scale are judged apart: the last
        // case takes the centre and refuses the scale of 0.5.
        server->viewCentreX = c.centreX;
        server->viewScale = c.scale;
        // The recorder is attached after the binding is set, so what it collects can come from the
        // paint alone. Taking over the engine's centre and scale must not look like an edit by the
        // user.
        pagecomposer_testing::NoticeRecorder notices(frame->GetNotifier());
        Paint(vmPreview);
        EXPECT_EQ(frame->HasCentre(), c.takesCentre);
        if (c.takesCentre) {
            EXPECT_EQ(frame->GetViewCentre().x, 400000);
            EXPECT_EQ(frame->GetViewCentre().y, 300000);
        }
        EXPECT_EQ(frame->GetViewScale(), c.scaleAfter);
        EXPECT_TRUE(notices.codes.empty());
    }
}

TEST_F(PictureTest, KeepsThePictureUntilSomethingThatChangesItChanges) {
    // The frame is bound and has a centre because magnification changes the requested scale just
    // for such frames; on the document view the "magnified" step would ask for nothing new.
    frame->SetViewBinding(pvbMainview);
    frame->SetViewCentre(MapPoint(1000, 2000));
    struct Step {
        const char* name;
        std::function<void()> before;
        ViewMode mode;
        double zoom;
        // The number is the running total since the test began, not the calls of this step. A step
        // added in the middle shifts the totals of those after it.
        std::size_t calls;  // after the paint
    };
    // The steps share one frame and depend on their order. A finer picture serves a smaller sheet,
    // printing asks afresh each time, a change of centre waits while the pan count is above zero,
    // and a design paint drops the picture, so the preview after it goes from 7 calls to 8.
    const Step steps[] = {
        {"first paint", [] {}, vmPreview, 1.0, 1},
        {"repaint", [] {}, vmPreview, 1.0, 1},
        {"zoomed out", [] {}, vmPreview, 0.5, 1},
        {"magnified", [] {}, vmPreview, 2.0, 2},
        {"still magnified", [] {}, vmPreview, 2.0, 2},
        {"printed", [] {}, vmPrint, 1.0, 3},
        {"printed again", [] {}, vmPrint, 1.0, 4},
        {"new scale", [this] { frame->SetViewScale(3000); }, vmPreview, 1.0, 5},
        {"dragged", [this] { frame->SetPanCount(1), frame->SetViewCentre(MapPoint(1500, 2000)); }, vmPreview, 1.0, 5},
        {"dropped", [this] { frame->SetPanCount(0); }, vmPreview, 1.0, 6},
        {"refreshed", [this] { frame->SetRenderNeeded(); }, vmPreview, 1.0, 7},
        {"design", [] {}, vmDesign, 1.0, 7},
        {"after design", [] {}, vmPreview, 1.0, 8},
    };
    for (const Step& s : steps) {
        s.before();
        Paint(s.mode, s.zoom);
        EXPECT_EQ(server->calls.size(), s.calls) << s.name;
    }
    EXPECT_EQ(server->calls[1].request.scale, 625) << "magnified: 1250 / 2";
}

TEST_F(PictureTest, AsksAgainAtEveryPaintWhenTheEngineLeftNoPicture) {
    // The server now reports success but leaves no metafile. The frame must not take that as done,
    // or it would stay blank until something else changed.
    server->picture.reset();
    frame->SetViewCentre(MapPoint(1000, 2000));
    for (std::size_t i = 1; i <= 3; ++i) {
        const auto canvas = Paint(vmPreview);
        EXPECT_EQ(server->calls.size(), i);
        EXPECT_FALSE(frame->HasPicture());
        // Device (200, 140) is the middle of the frame: x runs from 80 to 320 and y from 60 to
        // 220.
        EXPECT_EQ(canvas->at(200, 140), kWhite) << "only the fill";
    }
}

TEST_F(PictureTest, AFailedRenderSaysSoAndKeepsNoPicture) {
    frame->SetViewCentre(MapPoint(1000, 2000));
    // A good paint first gives the frame a picture and an area list, so the checks after the
    // failure show that both were dropped and not merely absent from the start.
    Paint(vmPreview);
    ASSERT_TRUE(frame->HasPicture());
    ASSERT_EQ(frame->GetVisibleAreas(), "4;5");
    server->answer = E_FAIL;
    frame->SetRenderNeeded();
    const auto canvas = Paint(vmPreview);
    EXPECT_FALSE(frame->HasPicture());
    EXPECT_EQ(frame->GetVisibleAreas(), "");
    EXPECT_TRUE(frame->IsRenderNeeded());
    // A failed call still counts as having asked the server; the context tells its caller that the
    // server was polled, not that it answered well.
    EXPECT_TRUE(canvas->context.serverPolled);
    EXPECT_GT(canvas->count(80, 60, 320, 220, kGrey), 0) << "[Get Data Failed]";
    EXPECT_EQ(canvas->count(80, 60, 320, 220, kBlue), 0);
    // Every paint asks again.
    Paint(vmPreview);
    // One call for the good paint and one for each of the two after the failure make three. The
    // failure is not remembered as a reason to stop asking.
    EXPECT_EQ(server->calls.size(), 3u);
}

TEST_F(PictureTest, WithoutServerThePaperModesSayNoServerWithTheGrid) {
    frame->SetViewScale(1000);
    frame->SetViewCentre(MapPoint(50000, 50000));
    frame->GetViewGrid().SetColour(kRed);
    frame->GetViewGrid().SetStyle(glsLine);
    // At 1:1000 an interval of 10000 is 10 mm on paper, or 40 pixels on this canvas. The frame
    // covers 20000 to 80000 across, so several lines fall inside it and the red count cannot be
    // zero by chance of position.
    frame->GetViewGrid().SetInterval(10000.0);
    for (ViewMode mode : {vmPreview, vmPrint}) {
        const auto canvas = Paint(mode, 1.0, false);
        EXPECT_GT(canvas->count(80, 60, 320, 220, kGrey), 0) << mode;
        EXPECT_GT(canvas->count(80, 60, 320, 220, kRed), 0) << mode;
    }
    EXPECT_TRUE(server->calls.empty());
}

TEST_F(PictureTest, PlaysThePictureInTheFrameMovedForAnOlderCentre) {
    frame->SetViewScale(1000);
    frame->SetViewCentre(MapPoint(1000, 2000));
    {
        // The picture is stretched over the whole frame, so its halves meet at device x 200. The
        // samples at 190 and 210 stand on both sides of that seam, and those at 90 and 310 lie
        // near the frame's edges.
        const auto canvas = Paint(vmPreview);
        // The two halves fill the frame and nothing outside it.
        EXPECT_EQ(canvas->at(90, 140), kBlue);
        EXPECT_EQ(canvas->at(190, 140), kBlue);
        EXPECT_EQ(canvas->at(210, 140), kGreen);
        EXPECT_EQ(canvas->at(310, 140), kGreen);
        // The counted bands begin two pixels away from the frame, so rounding at its border does
        // not fail the test while a real overflow does.
        EXPECT_EQ(canvas->count(0, 0, 400, 58, kBlue) + canvas->count(0, 222, 400, 300, kBlue), 0);
        EXPECT_EQ(canvas->count(0, 0, 78, 300, kBlue) + canvas->count(322, 0, 400, 300, kGreen), 0);
    }
    // Dragged 10 mm of map to the right (10 m at 1:1000): the kept picture follows, over the
    // brindle, and its left stays clipped to the frame.
    frame->SetPanCount(1);
    // The centre moves from 1000 to -9000, so the map goes right by 10000 / 1000 = 10 mm, or 40
    // pixels. Blue then covers x 120 to 240 and green starts at 240; unclipped, it would run on to
    // 360.
    frame->SetViewCentre(MapPoint(-9000, 2000));
    const auto canvas = Paint(vmPreview);
    // While the pan count is above zero the changed centre causes no new request; the picture
    // rendered for the old centre is shifted instead.
    EXPECT_EQ(server->calls.size(), 1u);
    EXPECT_NE(canvas->at(110, 140), kBlue) << "the picture's left edge is now 40 px in";
    EXPECT_EQ(canvas->at(130, 140), kBlue);
    EXPECT_EQ(canvas->at(230, 140), kBlue) << "the old middle moved 40 px right";
    EXPECT_EQ(canvas->at(250, 140), kGreen);
    EXPECT_EQ(canvas->count(322, 60, 400, 220, kGreen), 0) << "clipped on the right";
}

TEST_F(PictureTest, PreviewHatchesOutsideTheMaskAndPrintClipsTheMapToIt) {
    frame->SetViewCentre(MapPoint(1000, 2000));
    // The mask is given relative to the frame, whose corner is at paper (10, 10). It therefore
    // covers paper x 25 to 55 and y 20 to 40; on the canvas, x 25 becomes 40 + 4 * 25 = 140 and y
    // 40 becomes 260 - 4 * 40 = 100.
    frame->SetMask(Rectangle(15, 10, 30, 20));  // device x 140-260, y 100-180
    {
        const auto canvas = Paint(vmPreview);
        EXPECT_EQ(canvas->at(100, 140), kBlue) << "preview shows the whole map";
        EXPECT_GT(canvas->count(82, 62, 138, 218, kGrey), 100) << "the hatch outside the mask";
        EXPECT_EQ(canvas->count(142, 102, 258, 178, kGrey), 0) << "none inside";
        // The box reaches two pixels beyond the mask on its four sides, so the outline is counted
        // whether its pixels fall just inside or just outside the edge.
        EXPECT_GT(canvas->count(138, 98, 262, 182, kRed), 200) << "the mask's red outline";
    }
    const auto canvas = Paint(vmPrint);
    EXPECT_EQ(canvas->at(100, 140), kWhite) << "print leaves out the map outside the mask";
    EXPECT_EQ(canvas->at(150, 140), kBlue);
    EXPECT_EQ(canvas->at(250, 140), kGreen);
    // Both the hatch and the red outline are aids for the screen, so neither colour may remain in
    // the printed frame.
    EXPECT_EQ(canvas->count(80, 60, 320, 220, kGrey) + canvas->count(80, 60, 320, 220, kRed), 0)
        << "no hatch in print";

    // A mask reaching past the frame's right side (a file may hold one): the hatch stays on
    // the frame.
    frame->SetMask(Rectangle(30, 10, 60, 20));
    // The mask now spans device x 200 to 440 while the frame ends at 320. The hatch must still
    // cover the left part, and the checks of the four bands show that it does not follow the mask
    // out of the frame.
    const auto past = Paint(vmPreview);
    EXPECT_GT(past->count(82, 62, 198, 218, kGrey), 100);
    EXPECT_EQ(past->count(0, 0, 78, 300, kGrey) + past->count(324, 0, 400, 300, kGrey) +
                  past->count(0, 0, 400, 58, kGrey) + past->count(0, 224, 400, 300, kGrey),
              0);
}

TEST_F(PictureTest, EachPaintWritesItsFillIntoTheStyleAndASaveKeepsIt) {
    frame->SetViewCentre(MapPoint(1000, 2000));
    // A hatch and a back colour that no paint chooses are set first, so the values read afterwards
    // must have been written by the paint itself.
    frame->GetStyle().FillStyle = fsHatchCross;
    frame->GetStyle().BackColour = 0x123456;
    Paint(vmPreview);
    EXPECT_EQ(frame->GetStyle().FillStyle, fsSolid);
    EXPECT_EQ(frame->GetStyle().BackColour, kWhite);
    // A raised pan count turns the fill into a brindle of grey on white, which shows where a
    // dragged picture no longer covers the frame.
    frame->SetPanCount(1);
    Paint(vmPreview);
    EXPECT_EQ(frame->GetStyle().FillStyle, fsBrindle);
    EXPECT_EQ(frame->GetStyle().BackColour, kWhite);
    EXPECT_EQ(frame->GetStyle().ForeColour, kGrey);

    // The template's file carries what the last paint left.
    auto tpl = pagecomposer_testing::openTemplate();
    // The fixture lets go of the frame before the template takes it, so TearDown finds an empty
    // pointer and does not delete a graphic that the template holds.
    clsViewFrameGraphic* held = frame.release();
    ASSERT_TRUE(tpl->AddGraphic(held, true));
    const std::string file = (platform::testing::testHome() / "panned.lpt").string();
    ASSERT_TRUE(tpl->Save(&file));
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    // The saved line names the front colour before the back colour. Painting thus affects the
    // file: the style set by hand above is gone, and a template saved in the middle of a drag
    // carries the brindle.
    EXPECT_NE(text.str().find("Fillstyle Grey White 9"), std::string::npos) << text.str();
}

// The print on the PDF printer, as poppler renders it: the map inside the mask only, and no
// hatch.
// The frame printed alone on an A4 page of the PDF printer, as poppler renders it at 150 dpi
// without smoothing; null when a step fails.
QImage PrintedPage(clsViewFrameGraphic& frame, IUnknown* server, const std::string& name) {
    // The name serves as document title, PDF name and image name in one folder, so two calls in
    // the same test need different names to keep the first result.
    const std::string file = (platform::testing::testHome() / (name + ".pdf")).string();
    auto dc = platform::print::CreateDC({}, "Orbel PDF", {}, nullptr);
    if (!dc) return {};
    platform::print::DOCINFO info;
    info.lpszDocName = name.c_str();
    info.lpszOutput = file.c_str();
    if (platform::print::StartDoc(*dc, info) <= 0 || platform::print::StartPage(*dc) <= 0) return {};
    DrawContext context;
    context.dc = dc.get();
    // The horizontal resolution serves both axes, which takes the printer's pixels to be square.
    const double perMm = dc->GetDeviceCaps(gdi::LOGPIXELSX) / 25.4;
    // Paper y grows upwards and device y downwards, so the vertical factor is negative and the
    // origin lies at the bottom of the page: paper y 0 maps to the page's full height and larger
    // values move up.
    context.paperToDevice = clsTransform(perMm, 0.0, 0.0, -perMm, 0.0, dc->GetDeviceCaps(gdi::VERTRES));
    context.clip = Rectangle(0, 0, 210, 297);
    context.mode = vmPrint;
    context.mapServer = server;
    frame.Draw(context);
    // The document has to be ended before it is converted, since the PDF is complete only then.
    if (platform::print::EndPage(*dc) <= 0 || platform::print::EndDoc(*dc) <= 0) return {};
    const std::string stem = (platform::testing::testHome() / (name + "-page")).string();
    // Smoothing is off so that edge pixels keep their pure colours and can be compared exactly.
    // With -singlefile, poppler writes one image without a page number in its name, which is the
    // name loaded below.
    printtest::commandOutput("pdftoppm -r 150 -aa no -aaVector no -png -singlefile " + printtest::quoted(file) + " " +
                             printtest::quoted(stem));
    // A failed conversion leaves no file to load, and the null image stays null through the format
    // change, so callers can test the result once with isNull.
    return QImage(QString::fromStdString(stem + ".png")).convertToFormat(QImage::Format_RGB32);
}

// The colour of the rendered page at paper millimetres from the sheet's lower-left corner.
std::uint32_t PageColour(const QImage& page, double x, double y) {
    // At 150 dpi, 30 mm is 30 * 150 / 25.4 = 177 pixels after truncation. Image rows count from
    // the top, so the height is measured back from the last row. The point must lie on the page.
    const QRgb p = page.pixel(static_cast<int>(x * 150 / 25.4), page.height() - 1 - static_cast<int>(y * 150 / 25.4));
    // Qt keeps red in the high byte; the channels are swapped here to match the colour constants.
    return static_cast<std::uint32_t>(qBlue(p) << 16 | qGreen(p) << 8 | qRed(p));
}

// The print on the PDF printer: the map inside the mask only, and no hatch.
TEST_F(PictureTest, PrintsTheMapClippedToTheMaskOnThePdfPrinter) {
    frame->SetViewCentre(MapPoint(1000, 2000));
    frame->SetMask(Rectangle(15, 10, 30, 20));  // paper x 25-55, y 20-40
    const QImage page = PrintedPage(*frame, server->identity(), "masked");
    ASSERT_FALSE(page.isNull());
    ASSERT_EQ(server->calls.size(), 1u);
    EXPECT_EQ(server->calls[0].output.referenceDevice, 1) << "the default printer is the reference";
    // The picture spans paper x 10 to 70 and changes colour at 40, so 30 and 50 lie inside the
    // mask on either side of the seam.
    EXPECT_EQ(PageColour(page, 30, 30), kBlue);
    EXPECT_EQ(PageColour(page, 50, 30), kGreen);
    // The four points lie in the frame but just beyond one side of the mask each: left of 25,
    // right of 55, below 20 and above 40.
    for (auto [x, y] : {std::pair{15.0, 30.0}, {65.0, 30.0}, {40.0, 15.0}, {40.0, 45.0}})
        EXPECT_EQ(PageColour(page, x, y), kWhite) << x << "," << y << ": outside the mask";
    int grey = 0;
    // Every second pixel in both directions is looked at, a quarter of the page. The grey has
    // three equal bytes, so the order of the channels makes no difference.
    for (int y = 0; y < page.height(); y += 2)
        for (int x = 0; x < page.width(); x += 2) grey += (page.pixel(x, y) & 0xFFFFFF) == 0xC0C0C0;
    EXPECT_EQ(grey, 0) << "no hatch on paper";
}

// ---- with the engine ----

using namespace std::chrono_literals;

using pagecomposer_testing::Engine;

// The hosted control over a 100 x 75 mm page without grid, with the engine running unless
// a test says otherwise before SetUp.
class SampleFrames : public pagecomposer_testing::HostedControl {
protected:
    void SetUp() override {
        // The order counts: the clipboard is replaced and the map server described before the
        // engine starts, and the engine is ready before the control is created. If it does not get
        // ready, the ASSERT leaves this function and the test body is skipped, but TearDown still
        // runs.
        win::setSystemClipboardForTests(&system);
        DescribeMapServer();
        if (withEngine) {
            engine = std::make_unique<Engine>(recording);
            ASSERT_TRUE(engine->Ready());
        }
        HostedControl::SetUp();
        PlotTemplate& tpl = plot->GetTemplate();
        tpl.New("");
        tpl.GetPage()->SetPaperExtent(100, 75);
        tpl.GetPage()->SetShowMargins(false);
        // Both grids of the page are hidden so that the golden images show the frames and not the
        // page's own lines.
        tpl.GetGrid()->SetStyle(glsHidden);
        tpl.GetGrid()->SetMajorStyle(glsHidden);
    }
    void TearDown() override {
        // This undoes SetUp in reverse: the control goes while the engine it may be linked to
        // still runs, then the engine, and last the clipboard.
        HostedControl::TearDown();
        engine.reset();
        win::setSystemClipboardForTests(nullptr);
    }
    clsViewFrameGraphic* Frame(const Rectangle& box, const std::string& name, std::int32_t binding) {
        // The raw pointer is handed to the template and is returned for the test to use, not to
        // delete. It is valid as long as the graphic stays in the template.
        auto* frame = new clsViewFrameGraphic(box, name);
        frame->GetStyle() = GraphicStyle{0, 0, kNoColour, 0xFFFFFF, kNoColour, lsSolid, fsSolid};
        frame->SetViewBinding(binding);
        // An EXPECT is used because ASSERT cannot leave a function that returns a value.
        EXPECT_TRUE(plot->GetTemplate().AddGraphic(frame, true));
        return frame;
    }
    // The page fitted into the control in the mode, painted.
    void Show(ViewMode mode, double magnify = 1.0) {
        view->put_ViewMode(mode);
        win::RECT client{};
        win::GetClientRect(Window(), &client);
        // The client's pixels become millimetres at 96 per inch, and the tighter direction
        // decides. For a 400 x 300 client both give 105.8 / 100 and 79.4 / 75, about 1.058; less 5
        // per cent for a margin this is a zoom of about 100.5 per cent.
        const double fit = std::min(client.right * 25.4 / 96 / 100, client.bottom * 25.4 / 96 / 75) * 0.95;
        view->put_Zoom(100 * fit * magnify);
        // The pan goes to the middle of the 100 x 75 mm page, so a magnified sheet is cut evenly
        // on its sides.
        view->PanTo(50, 37.5);
        // Selection marks would otherwise be painted over the frames and enter the golden images.
        plot->GetTemplate().ClearSelection();
        Repaint();
    }
    void Repaint() {
        win::InvalidateRect(Window(), nullptr, false);
        // Invalidating just requests a paint. Waiting for it makes the frame's state ready for the
        // checks that follow a call to Repaint.
        win::waitForPaint(container->window());
    }
    bool MatchesGolden(const std::string& name) {
        auto* window = win::Window::fromHandle(container->window());
        return window && platform::testing::matchesGolden(platform::testing::grabFromWidget(window), name);
    }
    // What the engine's current view answers a request without a centre: its centre and scale.
    static clsCoreView::clsViewRequest EngineView() {
        com::Ptr<IMapServer> server;
        clsCoreView::clsViewRequest request = mapserver_peer::CaseRequest(mapserver_peer::kCases[1]);
        // On failure the request goes back unanswered, its centre still unset, and the caller's
        // ASSERT on the centre reports it.
        if (CoCreateInstance(CLSID_MapServer, nullptr, com::CLSCTX_LOCAL_SERVER, IID_IMapServer,
                             server.put_void()) != com::S_OK)
            return request;
        const clsCoreView::clsOutputRequest output;
        clsMapServerPen pen;
        server->RenderView(&request, &output, &pen);
        return request;
    }

    // SetUp reads both flags, so a derived fixture has to set them before it calls the base
    // version.
    bool withEngine = true, recording = false;
    mapserver_peer::NoSystemClipboard system;
    std::unique_ptr<Engine> engine;
};

TEST_F(SampleFrames, NewFramesTakeTheEnginesViewAsTheirBindingSays) {
    clsViewFrameGraphic* main = Frame(Rectangle(5, 40, 44, 30), "Main", pvbMainview);
    clsViewFrameGraphic* doc = Frame(Rectangle(51, 40, 44, 30), "Document", pvbDocument);
    clsViewFrameGraphic* selection = Frame(Rectangle(5, 5, 44, 30), "Selection", pvbSelection);
    clsViewFrameGraphic* missing = Frame(Rectangle(51, 5, 44, 30), "Missing", pvbSubview1);
    Show(vmPreview);
    // The engine is asked directly and after the frames were painted, so its answer is an
    // independent measure of what the frames should have taken.
    const clsCoreView::clsViewRequest engineView = EngineView();
    ASSERT_NE(engineView.centreX, clsCoreView::REQUEST_CENTRE_UNSET);
    for (clsViewFrameGraphic* frame : {main, doc}) {
        SCOPED_TRACE(frame->GetName());
        ASSERT_TRUE(frame->HasCentre());
        EXPECT_DOUBLE_EQ(frame->GetViewCentre().x, engineView.centreX);
        EXPECT_DOUBLE_EQ(frame->GetViewCentre().y, engineView.centreY);
        EXPECT_TRUE(frame->HasPicture());
        EXPECT_FALSE(frame->IsRenderNeeded());
    }
    // The cast cuts off the fraction as the frame does; comparing with the plain double would fail
    // for a scale such as 8000.7.
    EXPECT_EQ(main->GetViewScale(), static_cast<std::int32_t>(engineView.scale)) << "the bound view's scale";
    EXPECT_EQ(doc->GetViewScale(), 1250) << "the document keeps its own";
    EXPECT_FALSE(main->GetVisibleAreas().empty()) << "the engine tells the areas it drew";
    // No selection view, and no second view: "[Get Data Failed]".
    for (clsViewFrameGraphic* frame : {selection, missing}) {
        SCOPED_TRACE(frame->GetName());
        EXPECT_FALSE(frame->HasCentre());
        EXPECT_FALSE(frame->HasPicture());
        EXPECT_TRUE(frame->IsRenderNeeded());
        EXPECT_EQ(frame->GetVisibleAreas(), "");
    }
    EXPECT_TRUE(MatchesGolden("pagecomposer-viewframes-preview-400x300"));
}

TEST_F(SampleFrames, MagnifyingRendersAgainAndZoomingOutDoesNot) {
    clsViewFrameGraphic* main = Frame(Rectangle(5, 5, 90, 65), "Main", pvbMainview);
    Show(vmPreview);
    ASSERT_TRUE(main->HasPicture());
    const double first = main->GetRenderedScale();
    Show(vmPreview, 2.0);
    EXPECT_NEAR(main->GetRenderedScale(), first / 2, 1e-9) << "asked again for the magnified sheet";
    Show(vmPreview, 1.0);
    // The scale left from the magnified paint proves that no new picture was made: a fresh render
    // for the smaller sheet would have brought back the first value.
    EXPECT_NEAR(main->GetRenderedScale(), first / 2, 1e-9) << "the finer picture serves the smaller sheet";
}

TEST_F(SampleFrames, HomeCentresTheFrameOnTheEnginesViewAgain) {
    clsViewFrameGraphic* main = Frame(Rectangle(5, 5, 90, 65), "Main", pvbMainview);
    Show(vmPreview);
    ASSERT_TRUE(main->HasCentre());
    const clsDPoint centre = main->GetViewCentre();
    EXPECT_TRUE(main->OnKeyDown(0x27));  // a tenth of the frame to the right
    Repaint();
    EXPECT_GT(main->GetViewCentre().x, centre.x);
    EXPECT_TRUE(main->OnKeyDown(0x24));
    // Home just clears the centre. The next paint then sends a request without one and takes the
    // engine's answer, so the repaint below is needed before the centre can be compared.
    EXPECT_FALSE(main->HasCentre());
    Repaint();
    EXPECT_DOUBLE_EQ(main->GetViewCentre().x, centre.x);
    EXPECT_DOUBLE_EQ(main->GetViewCentre().y, centre.y);
}

TEST_F(SampleFrames, ADuplicateOfATurnedMaskedBoundFrameStartsUnturnedOnTheDocument) {
    clsViewFrameGraphic* turned = Frame(Rectangle(5, 5, 44, 65), "Turned", pvbMainview);
    turned->SetViewRotation(30);
    turned->SetMask(Rectangle(6, 10, 32, 40));
    Show(vmPreview);
    ASSERT_TRUE(turned->HasPicture());
    PlotTemplate& tpl = plot->GetTemplate();
    tpl.Select(turned, smReplace);
    // The frame ends at x 49 and the copy, moved by 46 mm, begins at 51, so the two stand side by
    // side in the golden image.
    tpl.DuplicateSelection(clsDPoint(46, 0));
    ASSERT_EQ(tpl.GetGraphics()->GetCount(), 2);
    // The copy is found as the one of the two graphics that is not the original, so the test does
    // not depend on where the template inserts it.
    auto* copy = static_cast<clsViewFrameGraphic*>(tpl.GetGraphics()->At(tpl.GetGraphics()->GetCount() - 1) == turned
                                                       ? tpl.GetGraphics()->At(0)
                                                       : tpl.GetGraphics()->At(tpl.GetGraphics()->GetCount() - 1));
    ASSERT_NE(copy, turned);
    EXPECT_EQ(copy->GetViewBinding(), pvbDocument);
    EXPECT_EQ(copy->GetViewRotation(), 0.0);
    EXPECT_FALSE(copy->HasMask());
    EXPECT_EQ(copy->GetViewScale(), turned->GetViewScale());
    EXPECT_DOUBLE_EQ(copy->GetViewCentre().x, turned->GetViewCentre().x);
    tpl.ClearSelection();
    Repaint();
    EXPECT_TRUE(copy->HasPicture());
    // The original's mask is hatched in preview; the copy has none.
    EXPECT_TRUE(MatchesGolden("pagecomposer-viewframes-duplicate-400x300"));
}

TEST_F(SampleFrames, PrintModeClipsTheEnginesMapToTheMask) {
    clsViewFrameGraphic* frame = Frame(Rectangle(10, 10, 60, 40), "Masked", pvbMainview);
    frame->SetMask(Rectangle(15, 10, 30, 20));  // device x 140-260, y 100-180
    frame->GetStyle().LineStyle = lsTransparent;
    IMapServer* server = GetMapServer();
    if (!server) {
        VARIANT_BOOL available = 0;
        // Nothing has been shown in this test yet, so there may be no link to the engine. Asking
        // the plot server whether it is available gives it the occasion to connect, and the server
        // is then fetched a second time.
        if (IPlotServer* link = GetPlotServerObject()) link->IsAvailable(&available), link->Release();
        server = GetMapServer();
    }
    ASSERT_TRUE(server);
    Canvas canvas(400, 300, 4.0, 40, 260);
    canvas.context.mode = vmPrint;
    canvas.context.clip = Rectangle(-10, -10, 100, 75);
    canvas.context.mapServer = server;
    frame->Draw(canvas.context);
    // The reference from GetMapServer is given back once drawing is done; the context must not be
    // used for another paint after this.
    server->Release();
    ASSERT_TRUE(frame->HasPicture());
    // Inked pixels of the frame and of the mask (with the clip's extra unit right and below).
    const int inFrame = 240 * 160 - canvas.count(80, 60, 320, 220, kWhite);
    // The box is 262 - 140 = 122 wide and 182 - 100 = 82 high: the mask's 120 x 80 pixels and two
    // more in both directions. The factors must change together with the corners.
    const int inside = 122 * 82 - canvas.count(140, 100, 262, 182, kWhite);
    const int outside = inFrame - inside;
    EXPECT_GT(inside, 200) << "the map inside the mask";
    EXPECT_EQ(outside, 0) << "and nothing of it outside";
    EXPECT_TRUE(platform::testing::matchesGolden(qimage(canvas.dc().surface()), "pagecomposer-viewframe-print-mask"));
}

// The sample printed on the PDF printer through the engine: ink inside the mask only.
TEST_F(SampleFrames, PrintsTheSampleClippedToTheMaskOnThePdfPrinter) {
    clsViewFrameGraphic* frame = Frame(Rectangle(10, 10, 60, 40), "Masked", pvbMainview);
    frame->SetMask(Rectangle(15, 10, 30, 20));  // paper x 25-55, y 20-40
    frame->GetStyle().LineStyle = lsTransparent;
    // The preview links the control to the engine and lets the frame take its centre and scale, so
    // the server fetched next exists and the print asks for a known view.
    Show(vmPreview);
    IMapServer* server = GetMapServer();
    ASSERT_TRUE(server);
    const QImage page = PrintedPage(*frame, server, "sample");
    server->Release();
    ASSERT_FALSE(page.isNull());
    // The frame's part of the sheet, 5 mm round it: ink only within the mask (its edge pixel
    // aside).
    const double px = 150 / 25.4;
    int inside = 0, outside = 0;
    for (int y = static_cast<int>(page.height() - 55 * px); y < page.height() - 5 * px; ++y)
        for (int x = static_cast<int>(5 * px); x < 75 * px; ++x) {
            if ((page.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF) continue;
            // This reverses PageColour's sums, turning a column and a row back into paper
            // millimetres from the lower-left corner.
            const double mx = x / px, my = (page.height() - 1 - y) / px;
            // A pixel is about 0.17 mm here. The tolerance is wider on the right and below, where
            // the clip takes in an extra unit, so ink at the edge is not counted as lying outside.
            const bool inMask = mx >= 24.8 && mx <= 55.4 && my >= 19.6 && my <= 40.2;
            (inMask ? inside : outside) += 1;
        }
    EXPECT_GT(inside, 1000) << "the map inside the mask";
    EXPECT_EQ(outside, 0) << "and nothing outside it";
    EXPECT_TRUE(platform::testing::matchesGolden(
        page.copy(static_cast<int>(5 * px), static_cast<int>(page.height() - 55 * px), static_cast<int>(70 * px),
                  static_cast<int>(50 * px)),
        "pagecomposer-viewframe-print-mask-pdf"));
}

TEST_F(SampleFrames, DesignModeShowsTheServersStateShortenedInANarrowFrame) {
    Frame(Rectangle(5, 40, 20, 30), "Narrow", pvbMainview);      // 9 of "[Server OK]"
    Frame(Rectangle(30, 40, 65, 30), "Wide", pvbDocument);
    Frame(Rectangle(5, 20, 90, 12), "Low", pvbDocument);         // no text
    // The last two frames bracket the height that the text needs: 12 mm is too low and 12.5 mm is
    // enough.
    Frame(Rectangle(5, 5, 90, 12.5), "Just high enough", pvbDocument);
    Show(vmDesign);
    EXPECT_TRUE(MatchesGolden("pagecomposer-viewframes-design-400x300"));
}

TEST_F(SampleFrames, ShowSelectedAreasFitsTheDocumentWithoutAreas) {
    clsViewFrameGraphic* frame = Frame(Rectangle(5, 5, 90, 65), "Main", pvbDocument);
    Show(vmPreview);
    com::Ptr<IMapServer> server;
    ASSERT_EQ(CoCreateInstance(CLSID_MapServer, nullptr, com::CLSCTX_LOCAL_SERVER, IID_IMapServer, server.put_void()),
              com::S_OK);
    if (auto clipboard = win::Clipboard::open(0)) clipboard->set(win::CF_TEXT, "");
    clsCoreView::clsClipboardResult extent{};
    // The expected extent comes from the engine through the same kind of request, so the test does
    // not depend on the sample's actual size.
    ASSERT_EQ(server->RunClipboardRequest(0, &extent), com::S_OK);
    frame->ShowSelectedAreas(true);
    EXPECT_DOUBLE_EQ(frame->GetViewCentre().x, extent.centreX);
    EXPECT_DOUBLE_EQ(frame->GetViewCentre().y, extent.centreY);
    EXPECT_EQ(frame->GetViewScale(), 1250) << "no zoom";
    frame->ShowSelectedAreas(false);
    // The larger ratio wins so that the extent fits both ways: 900000 wide over 90 mm gives 10000,
    // 325000 high over 65 mm gives 5000, and the frame takes 10000. The absolute values guard
    // against an extent measured downwards or leftwards.
    EXPECT_EQ(frame->GetViewScale(),
              static_cast<std::int32_t>(std::max(std::fabs(extent.height / 65), std::fabs(extent.width / 90))));
}

// The records as the engine receives them across the link, with the areas on the clipboard.
class RecordedFrames : public SampleFrames {
protected:
    void SetUp() override {
        // The engine is created in the base SetUp with this flag, so setting it later would have
        // no effect.
        recording = true;
        SampleFrames::SetUp();
    }
    struct Received {
        clsCoreView::clsViewRequest request;
        clsCoreView::clsOutputRequest output;
        clsMapServerPen pen;
        std::string areas;
    };
    std::vector<Received> Renders() {
        std::vector<Received> out;
        // A render arrives as four words in hex: request, output, pen and areas. The tests find
        // one entry after each paint, so a call here yields the renders since the call before.
        for (const auto& words : engine->Received()) {
            Received r{};
            // The bytes go straight into the structures, so this checks their layout as it crosses
            // the link and not just their values.
            EXPECT_TRUE(mapserver_peer::FromHex(words[0], &r.request, sizeof r.request));
            EXPECT_TRUE(mapserver_peer::FromHex(words[1], &r.output, sizeof r.output));
            EXPECT_TRUE(mapserver_peer::FromHex(words[2], &r.pen, sizeof r.pen));
            if (words[3] != "-") {
                // Two hex digits make one byte, hence half the length; "3;9" travels as six
                // digits. A lone dash marks a call without areas and leaves the string empty.
                r.areas.resize(words[3].size() / 2);
                EXPECT_TRUE(mapserver_peer::FromHex(words[3], r.areas.data(), r.areas.size()));
            }
            out.push_back(r);
        }
        return out;
    }
};

TEST_F(RecordedFrames, TheEngineReceivesTheFramesRecords) {
    clsViewFrameGraphic* frame = Frame(Rectangle(10, 10, 60, 40), "Main", pvbMainview);
    frame->SetViewScale(2000);
    frame->SetViewRotation(30);
    frame->SetViewMinLineThickness(25);
    frame->SetViewVectorSymbolScaling(3);
    frame->SetViewBitmapSymbolScaling(2);
    frame->SetSelectedAreas("3;9");
    // The control's setting has to be in place before the first paint, where it becomes the
    // request's visibilityScale.
    view->put_PseudoRenderScale(0.5);
    Show(vmPreview);
    std::vector<Received> renders = Renders();
    ASSERT_EQ(renders.size(), 1u);
    // A new frame: no centre, its own scale, its size on the ground.
    EXPECT_EQ(renders[0].request.selector, pvbMainview);
    EXPECT_EQ(renders[0].request.reserved, 0);
    EXPECT_EQ(renders[0].request.scale, 2000);
    EXPECT_EQ(renders[0].request.visibilityScale, 0.5);
    EXPECT_EQ(renders[0].request.centreX, 1e308);
    EXPECT_EQ(renders[0].request.centreY, 1e308);
    EXPECT_EQ(renders[0].request.width, 60 * 2000);
    EXPECT_EQ(renders[0].request.height, 40 * 2000);
    EXPECT_EQ(renders[0].request.rotation, 30);
    EXPECT_EQ(renders[0].output.kind, 1);
    EXPECT_EQ(renders[0].output.referenceDevice, 0);
    EXPECT_EQ(renders[0].pen.lineWidth, 25);
    EXPECT_EQ(renders[0].pen.symbolSizeFactor, 3);
    EXPECT_EQ(renders[0].pen.bitmapFactor, 2);
    EXPECT_EQ(renders[0].pen.reserved[0] | renders[0].pen.reserved[1], 0);
    EXPECT_EQ(renders[0].areas, "3;9");
    ASSERT_TRUE(frame->HasCentre());
    // The scale is read again because the bound frame has by now replaced its 2000 with the
    // engine's; the later requests are built on this value.
    const std::int32_t taken = frame->GetViewScale();

    // Magnified: the bound view at S / z, the frame's centre, its size still at S.
    Show(vmPreview, 3.0);
    renders = Renders();
    ASSERT_EQ(renders.size(), 1u);
    EXPECT_DOUBLE_EQ(renders[0].request.scale, frame->GetRenderedScale());
    EXPECT_LT(renders[0].request.scale, taken);
    EXPECT_EQ(renders[0].request.centreX, frame->GetViewCentre().x);
    EXPECT_EQ(renders[0].request.centreY, frame->GetViewCentre().y);
    // The ground size still uses the frame's scale, so a magnified request covers the same area in
    // finer detail.
    EXPECT_EQ(renders[0].request.width, 60.0 * taken);

    // Printed: the print flag.
    Canvas canvas(400, 300, 4.0, 40, 260);
    canvas.context.mode = vmPrint;
    IMapServer* server = GetMapServer();
    ASSERT_TRUE(server);
    canvas.context.mapServer = server;
    frame->Draw(canvas.context);
    server->Release();
    renders = Renders();
    ASSERT_EQ(renders.size(), 1u);
    EXPECT_EQ(renders[0].output.referenceDevice, 1);
    // The earlier request was for the magnified sheet. This canvas is not magnified, so the scale
    // returns to the frame's own.
    EXPECT_EQ(renders[0].request.scale, taken);
}

// Without an engine a frame that has a centre says so, and its grid and labels stand over it.
class FramesWithoutEngine : public SampleFrames {
protected:
    void SetUp() override {
        // With the flag cleared, SetUp starts no child process, and the engine pointer that
        // TearDown resets is simply empty.
        withEngine = false;
        SampleFrames::SetUp();
    }
};

TEST_F(FramesWithoutEngine, AFrameWithACentreShowsNoServerUnderItsGrid) {
    clsViewFrameGraphic* frame = Frame(Rectangle(10, 12, 80, 55), "Alone", pvbDocument);
    frame->SetViewScale(1000);
    frame->SetViewCentre(MapPoint(500000, 200000));
    clsViewGrid& grid = frame->GetViewGrid();
    grid.SetColour(kRed);
    grid.SetStyle(glsLine);
    grid.SetInterval(10000.0);
    grid.SetAnnotationFlags(gasBottom | gasLeft);
    Show(vmPreview);
    EXPECT_FALSE(frame->HasPicture());
    EXPECT_TRUE(MatchesGolden("pagecomposer-viewframe-noserver-400x300"));
    // Nothing to ask: nothing changes.
    frame->ShowSelectedAreas(false);
    // Fitting to areas needs the engine's extent. With no engine to give one, the frame must keep
    // its centre and scale and not take over an empty extent.
    EXPECT_EQ(frame->GetViewCentre().x, 500000);
    EXPECT_EQ(frame->GetViewScale(), 1000);
}

}  // namespace viewframe_picture
