// The map server's requests (a view's window drawn into a metafile on the clipboard, where
// areas, the view or the selection lie) and the view's pictures (map bitmap and metafile,
// the shape picture).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/SELECTN.h"
#include "core/objects/AREA.h"
#include "core/objects/FLIST.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/PROPERTY.h"
#include "core/objects/SHAPE.h"
#include "core/objects/tests/memory_world.h"
#include "core/objects/tests/objects_testing.h"
#include "core/storage/WORLDDS.h"
#include "core/view/COREAPP.h"
#include "core/view/COREVIEW.h"
#include "core/view/tests/renderer_draw_testing.h"
#include "core/view/tests/view_window_testing.h"
#include "orbel/LINE.h"
#include "platform/gdi/metafile.h"
#include "platform/gdi/printer.h"
#include "platform/gdi/tests/gdi_testing.h"
#include "platform/testing/testing.h"
#include "platform/win/clipboard.h"

namespace {

namespace gdi = platform::gdi;
namespace win = platform::win;
using renderdraw::kHeight;
using renderdraw::kWidth;
using renderdraw::Px;

constexpr std::int32_t SET = 1;
constexpr std::int32_t AREA_3 = 3;
constexpr std::int32_t AREA_4 = 4;
// Red is in the low byte and blue in the high one, so 0x0000FF is red. The background 0x123456
// used further down reads the same way, with 0x56 as its red part.
constexpr gdi::Colour RED = 0x0000FF, GREEN = 0x00FF00, BLUE = 0xFF0000, WHITE = 0xFFFFFF;
using Request = clsCoreView::clsViewRequest;
using Output = clsCoreView::clsOutputRequest;
using Pen = clsCoreView::clsPenRecord;

// The system clipboard kept out of the tests.
class NoSystemClipboard : public win::SystemClipboard {
public:
    // Reading gives nothing and writing is dropped, so the tests neither see what the desktop's
    // clipboard holds nor change it.
    win::SystemClipboardContent read() override { return {}; }
    void write(const win::SystemClipboardContent&) override {}
};

// Micro-units per pixel of a device across.
double PixelSize(const gdi::DeviceContext& dc) {
    // HORZSIZE is in millimetres and HORZRES in pixels: 400 mm over 1600 pixels gives 250. The
    // size is a whole number of millimetres, so the result is slightly rounded, which NearSame
    // allows for.
    return dc.GetDeviceCaps(gdi::HORZSIZE) * 1000.0 / dc.GetDeviceCaps(gdi::HORZRES);
}

// A view of 400 x 300 pixels at a pixel a millimetre over a document with areas 2, 3 and 4,
// each holding a horizontal line of its own colour.
class ServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        viewtest::QtApp();
        // Set before anything can open the clipboard. The object is a member of the fixture, so
        // TearDown has to take it out again before it is destroyed.
        win::setSystemClipboardForTests(&system);
        doc = new clsCoreDoc;
        renderdraw::AttachDrawingSource(*doc, 0);
        memory = std::make_unique<memworld::MemoryWorld>(*doc);
        memory->MakeArea(AREA_3);
        memory->MakeArea(AREA_4);
        previous = GetCoreApp()->SetDoc(doc);
        view = renderdraw::NewMillimetreView(doc, kWidth, kHeight, SET);
        // The red line goes into the default area, 2, where the selection request below looks it
        // up as feature 1.
        AddLine(100, RED, memworld::MemoryWorld::DEFAULT_AREA);
        AddLine(150, GREEN, AREA_3);
        AddLine(200, BLUE, AREA_4);
    }
    void TearDown() override {
        memory.reset();
        view.reset();
        GetCoreApp()->SetDoc(previous);
        for (clsShape* shape : shapes) clsShape::ReleaseAndDestroy(shape);
        win::setSystemClipboardForTests(nullptr);
    }
    clsPolyline* AddLine(double y, gdi::Colour colour, std::int32_t area) {
        clsPolyline* line = NewLine({Px(20, y), Px(380, y)});
        Colour(line, colour);
        line->SetAreaID(area);
        EXPECT_EQ(AddToDoc(*doc, *memory, line), 0);
        return line;
    }
    // The element draws in the colour in the view's property set.
    static void Colour(clsDrawnObject* element, gdi::Colour colour) {
        clsProperty property = renderdraw::Prop(colour, PROPERTY_NO_FILL, -3);
        // The property is stored under SET, the set the view was made with, so the view draws the
        // element in this colour.
        property.SetSequence(PROPERTY_ANY_SEQUENCE);
        clsPropertyList list;
        list.SetSize(1, &SET);
        list.Set(SET, &property);
        element->SetProperties(list);
    }
    static void PutText(const std::string& text) {
        // The clipboard object lives for this call alone, so it is not held while the view puts
        // its own data there.
        auto clipboard = win::Clipboard::open(0);
        ASSERT_TRUE(clipboard);
        clipboard->set(win::CF_TEXT, text);
    }
    static std::string Text() {
        auto clipboard = win::Clipboard::open(0);
        return clipboard ? clipboard->text() : "";
    }
    // The metafile on the clipboard played 1:1 into a canvas of its frame's size.
    static std::unique_ptr<gdi_testing::Canvas> PlayedMetafile() {
        // Null means that the clipboard could not be opened, that it holds no metafile or that its
        // bytes do not make one; callers assert on the result before they use it.
        auto clipboard = win::Clipboard::open(0);
        if (!clipboard) return nullptr;
        const std::optional<std::string> bytes = clipboard->get(win::CF_ENHMETAFILE);
        if (!bytes) return nullptr;
        // Builds a new metafile from the bytes. The handle belongs to this function and is deleted
        // once it has been played.
        const gdi::Handle metafile =
            gdi::SetEnhMetaFileBits(static_cast<std::uint32_t>(bytes->size()),
                                    reinterpret_cast<const std::uint8_t*>(bytes->data()));
        const gdi::Metafile* m = gdi::metafileOf(metafile);
        if (!m) return nullptr;
        const int w = static_cast<int>(std::lround(m->frameWidthPixels()));
        const int h = static_cast<int>(std::lround(m->frameHeightPixels()));
        // The grey ground is neither white nor one of the line colours, so a part the metafile
        // left undrawn cannot pass for drawn.
        auto canvas = std::make_unique<gdi_testing::Canvas>(w, h, 0x808080);
        const gdi::RectL rect{0, 0, w, h};
        (*canvas)->PlayEnhMetaFile(metafile, &rect);
        gdi::DeleteEnhMetaFile(metafile);
        return canvas;
    }
    // A request for the whole view at its own scale.
    Request WholeView(std::int32_t selector) const {
        // Request lengths are in millimetres of the map and the view's are in thousandths, hence
        // the division by 1000. At a pixel a millimetre the pixel counts serve directly as width
        // and height.
        Request r;
        r.selector = selector;
        r.scale = view->GetZoom();
        r.centreX = view->GetCentre().x / 1000.0;
        r.centreY = view->GetCentre().y / 1000.0;
        r.width = kWidth;
        r.height = kHeight;
        return r;
    }
    static int Count(const gdi_testing::Canvas& c, gdi::Colour colour, int width, int height) {
        // Counts within the top-left width by height pixels. Callers give 380 by 280 for a played
        // metafile, because its frame can come out a little smaller than the view.
        int n = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) n += c->GetPixel(x, y) == colour;
        return n;
    }
    // The device's pixel and the view's differ by the screen's whole millimetres: a pixel's
    // match may lie one pixel over.
    static bool NearSame(const gdi_testing::Canvas& a, const gdi_testing::Canvas& b, int x, int y) {
        // Looks for pixel (x, y) of a in the 3 by 3 pixels around the same place in b, leaving out
        // neighbours beyond the view's edges.
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (x + dx >= 0 && y + dy >= 0 && x + dx < kWidth && y + dy < kHeight &&
                    a->GetPixel(x, y) == b->GetPixel(x + dx, y + dy))
                    return true;
        return false;
    }
    clsShape* Keep(clsShape* shape, std::int32_t dictionary) {
        // The extra reference is the fixture's own and keeps the shape past the end of the
        // document's dictionary; TearDown gives it back.
        shape->CoreAddRef();
        shapes.push_back(shape);
        doc->GetShapeDictionary(dictionary)->Add(shape);
        return shape;
    }

    NoSystemClipboard system;
    clsCoreDoc* doc = nullptr;
    std::unique_ptr<memworld::MemoryWorld> memory;
    std::unique_ptr<clsCoreView> view;
    clsCoreDoc* previous = nullptr;
    std::vector<clsShape*> shapes;
};

}  // namespace

// ---- RenderView ----

TEST_F(ServerTest, ARotatedRequestPlaysBackAsDrawMapUnderTheRotatedTransform) {
    // At the scale that gives the device the view's own pixel, the window is the view.
    const double pixel = PixelSize(*gdi::DeviceContext::display());
    Request request = WholeView(1);
    // Zoom over unit is the map distance of a view pixel, 1000. With a device pixel of 250 the
    // scale becomes 4, and one device pixel again covers 1000 map units.
    request.scale = view->GetZoom() / (view->GetTransform().GetUnitX() * pixel);
    // Width and height are measured on the map, so the scale does not enter: 400 pixels of 1000
    // units are 400 mm.
    request.width = kWidth * view->GetZoom() / view->GetTransform().GetUnitX() / 1000.0;
    request.height = kHeight * view->GetZoom() / view->GetTransform().GetUnitX() / 1000.0;
    request.rotation = 30;
    Pen pen;
    ASSERT_TRUE(view->RenderView(&request, Output{}, &pen));
    const auto played = PlayedMetafile();
    ASSERT_TRUE(played);

    gdi_testing::Canvas direct(kWidth, kHeight, WHITE);
    {
        clsGdiSurface surface(direct->handle());
        surface.SetPixelWidthMode(true);
        surface.SetGeometricPens(true);
        // A binary angle has 180 degrees at 2 to the 31st, so 30 degrees is a sixth of that,
        // 357913941 after rounding. The turn is about the view's centre.
        clsCoreView::SetOutputRotation(static_cast<BinaryAngle>(std::lround(30.0 / 180 * 2147483648.0)),
                                       view->GetCentre());
        view->DrawMap(&surface, nullptr, 0);
        // The rotation is static and not kept in a view. Left in place, it would tilt drawings
        // made after this one.
        clsCoreView::SetOutputRotation(0, clsDPoint());
    }
    int differ = 0, red = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            differ += !NearSame(*played, direct, x, y);
            // Counted so that two empty pictures cannot pass as equal. The line is 360 by 3
            // pixels, about 1080, and 500 leaves room for what the turn carries out of view.
            red += direct->GetPixel(x, y) == RED;
        }
    EXPECT_GT(red, 500) << "the red line is drawn";
    EXPECT_EQ(differ, 0) << "pixels without their match within a pixel";
    // Tilted: the red line's row 100 is not its own row any more at the left.
    EXPECT_NE(direct->GetPixel(40, 100), RED);
    EXPECT_FALSE(view->GetOutputInProgress());
}

// The peer's rotation is taken as it comes: one that is no number of degrees turns nothing.
TEST_F(ServerTest, ARotationThatIsNoNumberDrawsUnrotated) {
    Request request = WholeView(1);
    Pen pen;
    ASSERT_TRUE(view->RenderView(&request, Output{}, &pen));
    const auto unrotated = PlayedMetafile();
    ASSERT_TRUE(unrotated);
    const double inf = std::numeric_limits<double>::infinity();
    for (const double rotation : {std::nan(""), inf, -inf}) {
        SCOPED_TRACE(rotation);
        // Built anew for each value, because RenderView takes the request by pointer and can write
        // into it, as the test without a centre shows.
        request = WholeView(1);
        request.rotation = rotation;
        ASSERT_TRUE(view->RenderView(&request, Output{}, &pen));
        const auto played = PlayedMetafile();
        ASSERT_TRUE(played);
        int differ = 0;
        // Both pictures come from the same device at the same scale, so here the pixels must agree
        // exactly, without the one-pixel allowance of the rotated test.
        for (int y = 0; y < 280; ++y)
            for (int x = 0; x < 380; ++x) differ += (*played)->GetPixel(x, y) != (*unrotated)->GetPixel(x, y);
        EXPECT_EQ(differ, 0);
    }
    EXPECT_GT(Count(*unrotated, RED, 380, 280), 0);
}

TEST_F(ServerTest, SelectorZeroDrawsTheListedAreasOnlyAndLeavesTextAndMetafile) {
    const clsAreaProperty shown;
    // One record in the view's own table before the run. The count of 1 checked after each request
    // shows that the areas listed for drawing have not stayed behind in it.
    view->SetAreaProperty(77, shown);  // the view's own table comes back after the run
    struct Case {
        const char* name;
        std::int32_t selector;
        std::string ids;
        bool red, green, blue;
    } cases[] = {
        {"two listed", 0, "3;4", false, true, true},
        {"nothing listed", 0, "", true, true, true},
        {"listed but selector 1", 1, "3", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With selector 0 the clipboard's text is the list of area IDs to draw, and an empty text
        // means all of them. Selector 1 pays it no attention: "3" is there and all three lines are
        // still drawn.
        PutText(c.ids);
        Request request = WholeView(c.selector);
        Pen pen;
        ASSERT_TRUE(view->RenderView(&request, Output{}, &pen));
        const auto played = PlayedMetafile();
        ASSERT_TRUE(played);
        const int w = 380, h = 280;  // within the frame whatever the screen's pixel
        EXPECT_EQ(Count(*played, RED, w, h) > 0, c.red);
        EXPECT_EQ(Count(*played, GREEN, w, h) > 0, c.green);
        EXPECT_EQ(Count(*played, BLUE, w, h) > 0, c.blue);
        EXPECT_EQ(view->GetAreaPropertyTable().GetCount(), 1);
        EXPECT_TRUE(win::IsClipboardFormatAvailable(win::CF_TEXT) || Text().empty());
    }
    // The list of what was drawn stays beside the metafile.
    PutText("3;4");
    Request request = WholeView(0);
    Pen pen;
    ASSERT_TRUE(view->RenderView(&request, Output{}, &pen));
    // The text is no longer the "3;4" that was put there, which contains neither of the strings
    // looked for, but the list of areas drawn. Area 2 is missing because it was not asked for.
    const std::string text = Text();
    EXPECT_NE(text.find(";3;V"), std::string::npos) << text;
    EXPECT_NE(text.find(";4;V"), std::string::npos) << text;
    EXPECT_EQ(text.find(";2;V"), std::string::npos) << text;
    auto clipboard = win::Clipboard::open(0);
    ASSERT_TRUE(clipboard);
    EXPECT_TRUE(clipboard->has(win::CF_ENHMETAFILE));
    EXPECT_TRUE(clipboard->has(win::CF_TEXT));
}

TEST_F(ServerTest, ZeroFactorsAreFilledInFromTheDevicesAndOthersKept) {
    const double screen = PixelSize(*gdi::DeviceContext::display());
    const double printer = PixelSize(*gdi::CreateIC("", "Orbel PDF"));
    // How many printer pixels fit into one of the screen's: 250 against 42.3 would give 5.9,
    // rounded to 6. Symbols and bitmaps grow by this to keep their size on the finer device.
    const auto printerRatio = static_cast<std::int16_t>(std::lround(screen / printer));
    struct Case {
        std::int32_t device;
        // The values are line width, symbol factor and bitmap factor. A 0 asks for the device's
        // own factor; in the last case the given 3 is kept and just the bitmap factor is filled
        // in.
        Pen given;
        std::int16_t symbols, bitmaps;
    } cases[] = {
        {0, {10, 0, 0}, 1, 1},
        {1, {10, 0, 0}, printerRatio, printerRatio},
        {1, {10, 3, 0}, 3, printerRatio},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        Request request = WholeView(1);
        Pen pen = c.given;
        Output output;
        // Device 0 measures against the screen, where the factors are 1, and device 1 against the
        // printer.
        output.referenceDevice = c.device;
        ASSERT_TRUE(view->RenderView(&request, output, &pen));
        EXPECT_EQ(pen.symbolSizeFactor, c.symbols);
        EXPECT_EQ(pen.bitmapFactor, c.bitmaps);
        EXPECT_EQ(pen.lineWidth, 10);
        // The pen's factors are lent to the renderer for the run only, so the factor must be back
        // at 1 afterwards.
        EXPECT_EQ(view->GetRenderer()->GetSymbolSizeFactor(), 1) << "the renderer's own come back";
    }
    // If the ratio were 1, the printer's cases would expect the same as the screen's and prove
    // nothing.
    EXPECT_GT(printerRatio, 1);
}

TEST_F(ServerTest, AnUnknownDeviceFailsWithoutDrawingAndNoCentreTakesTheViews) {
    PutText("before");
    // Just beyond the two known devices, 0 and 1, on either side. The refusal has to come before
    // the clipboard is touched, so the text must still be there and no metafile beside it.
    for (const std::int32_t device : {2, -1}) {
        Request request = WholeView(1);
        Pen pen;
        Output output;
        output.referenceDevice = device;
        EXPECT_FALSE(view->RenderView(&request, output, &pen)) << device;
    }
    Pen pen;
    EXPECT_FALSE(view->GetOutputInProgress());
    EXPECT_EQ(Text(), "before");
    EXPECT_FALSE(win::IsClipboardFormatAvailable(win::CF_ENHMETAFILE));

    // Without a centre: the view's centre and scale; the window shrinks by the scales' ratio.
    Request request = WholeView(1);
    request.centreX = clsCoreView::REQUEST_CENTRE_UNSET;
    // The request gives 400 mm at twice the view's scale. Its scale is replaced by the view's,
    // half as large, and the width is halved with it to 200. The results are written back into the
    // request.
    request.scale = view->GetZoom() * 2;
    ASSERT_TRUE(view->RenderView(&request, Output{}, &pen));
    EXPECT_DOUBLE_EQ(request.scale, view->GetZoom());
    EXPECT_DOUBLE_EQ(request.width, kWidth / 2.0);
    EXPECT_DOUBLE_EQ(request.centreX, view->GetCentre().x / 1000.0);
    EXPECT_DOUBLE_EQ(request.centreY, view->GetCentre().y / 1000.0);
}

// ---- RunClipboardRequest ----

TEST_F(ServerTest, ClipboardRequestsAnswerAreasViewAndSelection) {
    // Corner, width and height: area 3 spans x 1000 to 5000 and y 2000 to 8000, area 4 x -3000 to
    // -2000 and y 0 to 1000. Together they span -3000 to 5000 and 0 to 8000, which in millimetres
    // is an origin of (-3, 0), a size of 8 by 8 and a centre of (1, 4).
    doc->GetArea(AREA_3)->SetSheetBounds(Rectangle(1000, 2000, 4000, 6000));
    doc->GetArea(AREA_4)->SetSheetBounds(Rectangle(-3000, 0, 1000, 1000));
    using Result = clsCoreView::clsClipboardResult;
    const auto values = [](const Result& r) {
        return std::vector<double>{r.centreX, r.centreY, r.originX, r.originY, r.width, r.height};
    };
    Result result;

    PutText("3;999;4");  // an unknown ID is skipped
    ASSERT_TRUE(view->RunClipboardRequest(0, &result));
    EXPECT_EQ(values(result), (std::vector<double>{1, 4, -3, 0, 8, 8}));
    EXPECT_EQ(Text(), "3;999;4") << "a list given stays";

    const Rectangle extent = view->GetViewExtent();
    ASSERT_TRUE(view->RunClipboardRequest(1, &result));
    EXPECT_DOUBLE_EQ(result.originX, extent.MinX() / 1000);
    EXPECT_DOUBLE_EQ(result.width, extent.Width() / 1000);
    EXPECT_DOUBLE_EQ(result.height, extent.Height() / 1000);

    clsFeatureList list;
    // Feature 1 of the default area is the red line from column 20 to 380, which gives the origin
    // of 20 and the width of 360 expected below.
    list.Add(doc->FindFeature(1, memworld::MemoryWorld::DEFAULT_AREA, nullptr));
    doc->AddToActiveSelection(&list);
    // The list only carried the feature into the selection. Emptying it leaves the selection as it
    // is, and the request still finds the line.
    list.RemoveAll();
    ASSERT_TRUE(view->RunClipboardRequest(2, &result));
    EXPECT_NEAR(result.originX, 20, 1e-9);
    EXPECT_NEAR(result.width, 360, 1e-9);

    // Request numbers run from 0 to 2; the ones on either side are refused.
    EXPECT_FALSE(view->RunClipboardRequest(3, &result));
    EXPECT_FALSE(view->RunClipboardRequest(-1, &result));

    // An empty clipboard: the document's extent, and the list of every area put there.
    PutText("");
    Rectangle whole;
    doc->GetExtent(&whole);
    ASSERT_TRUE(view->RunClipboardRequest(0, &result));
    EXPECT_DOUBLE_EQ(result.width, whole.Width() / 1000);
    const std::string text = Text();
    // The bar stands between two entries, so it follows area 3. For area 4 none is asked for,
    // since the last entry need not have one.
    EXPECT_NE(text.find(";3;V|"), std::string::npos) << text;
    EXPECT_NE(text.find(";4;V"), std::string::npos) << text;
}

// ---- Pictures ----

TEST_F(ServerTest, TheMapBitmapShowsTheBoundsTopLeftAtItsCornerOnTheBackground) {
    doc->SetBackgroundColor(0x123456);
    // The red line's left end at the picture's top-left corner, whatever the picture size.
    const double pixel = view->ToMapSize(clsDSize(1, 1)).Width();
    // Map y grows upwards, so the lower edge is 50 pixels' worth below the line's row. The bounds
    // are 50 by 50 view pixels with the line's left end at the top-left corner.
    view->SetPictureBounds(Rectangle(Px(20, 100).x, Px(20, 100).y - 50 * pixel, 50 * pixel, 50 * pixel));
    // One size below and one above the 50 pixels of the bounds. The corner must hold in both, so
    // the drawing is neither centred nor moved by the difference.
    for (const int size : {40, 60}) {
        SCOPED_TRACE(size);
        view->SetPictureSize(size, size);
        const gdi::Handle bitmap = view->MakeMapBitmap();
        ASSERT_TRUE(bitmap);
        gdi_testing::Canvas canvas(size, size);
        {
            auto source = gdi::DeviceContext::memory();
            const gdi::Handle old = source->SelectObject(bitmap);
            canvas->BitBlt(0, 0, size, size, source.get(), 0, 0, gdi::SRCCOPY);
            // A bitmap cannot be deleted while it is selected into a device context, so the former
            // one goes back in first. The bitmap from MakeMapBitmap is the caller's to delete.
            source->SelectObject(old);
        }
        // The line is three pixels wide around the top edge, so half of it is cut off, but row 0
        // is still red. Row 10 is well clear of it and shows the background.
        EXPECT_EQ(canvas->GetPixel(10, 0), RED);
        EXPECT_EQ(canvas->GetPixel(0, 0), RED);
        EXPECT_EQ(canvas->GetPixel(10, 10), 0x123456u);
        EXPECT_EQ(canvas->GetPixel(size - 1, size - 1), 0x123456u);
        gdi::DeleteObject(bitmap);
    }
    EXPECT_DOUBLE_EQ(view->GetTransform().GetOrigin().x, 0) << "the view's transform comes back";

    // The metafile: the same drawing, the bounds on the background.
    const gdi::Handle metafile = view->MakeMapMetafile();
    gdi::EnhMetaHeader header;
    ASSERT_TRUE(gdi::GetEnhMetaFileHeader(metafile, header));
    // The length is given because the text holds zero bytes, at which a plain string would stop: 8
    // characters, a zero, 4 characters and two zeros make 15.
    EXPECT_EQ(header.description, std::string("OrbelGIS\0View\0\0", 15));
    // Starts out green, so the red and the background colour read below must have been painted by
    // the metafile.
    gdi_testing::Canvas played(50, 50, GREEN);
    // The target is the metafile's own frame in pixels, so it plays unscaled and the pixel
    // positions stay comparable with the bitmap's.
    const gdi::RectL whole{0, 0, static_cast<int>(std::lround(gdi::metafileOf(metafile)->frameWidthPixels())),
                           static_cast<int>(std::lround(gdi::metafileOf(metafile)->frameHeightPixels()))};
    played->PlayEnhMetaFile(metafile, &whole);
    EXPECT_EQ(played->GetPixel(10, 0), RED);
    EXPECT_EQ(played->GetPixel(10, 10), 0x123456u);
    gdi::DeleteEnhMetaFile(metafile);
}

TEST_F(ServerTest, TheShapePictureFitsTheShapeOnItsOwnBackground) {
    auto* flat = new clsVectorShape("flat");  // no height: scaled by its width alone
    clsPolyline* element = NewLine({clsDPoint(0, 0), clsDPoint(100000, 0)}, false, 1);
    flat->AddElement(element);
    flat->SetAnchor(clsDPoint(0, 0));
    Keep(flat, 1);
    auto* dot = new clsBitmapShape("dot", renderdraw::Solid(RED, 3, 3), "");
    Keep(dot, 1);
    auto* arrow = new clsTemplateShape("arrow");
    clsPolyline* along = NewLine({clsDPoint(0, 0), clsDPoint(100000, 0)}, false, 1);
    arrow->AddElement(along);
    arrow->SetAnchor(clsDPoint(0, 0));
    // The anchor segment runs along the line from (0, 0) to (100000, 0). Its direction decides
    // which end carries the arrowhead checked at the end.
    arrow->SetAnchorSegment(clsSegment(clsDPoint(0, 0), clsDPoint(100000, 0)));
    Keep(arrow, 3);

    const auto picture = [&](const char* name, std::int32_t dictionary, std::uint32_t background) {
        // A picture of 21 by 21 with a margin of 2 on each side is 25 by 25 in all, the size of
        // the canvas. The middle is at pixel 12 both ways.
        view->SetShapePictureInfo(21, 21, 2, background, name, dictionary);
        const gdi::Handle bitmap = view->MakeShapePicture();
        auto canvas = std::make_unique<gdi_testing::Canvas>(25, 25);
        auto source = gdi::DeviceContext::memory();
        const gdi::Handle old = source->SelectObject(bitmap);
        (*canvas)->BitBlt(0, 0, 25, 25, source.get(), 0, 0, gdi::SRCCOPY);
        source->SelectObject(old);
        gdi::DeleteObject(bitmap);
        return canvas;
    };
    const auto inked = [](const gdi_testing::Canvas& c, int y) {
        int n = 0;
        // Anything that is not white counts as ink, so this is of use just for pictures made on a
        // white background.
        for (int x = 0; x < 25; ++x) n += c->GetPixel(x, y) != WHITE;
        return n;
    };

    // No shape: the plain background, white until given.
    EXPECT_EQ(Count(*picture("none", 1, 0xFFFFFF), WHITE, 25, 25), 625);
    EXPECT_EQ(Count(*picture("none", 1, GREEN), GREEN, 25, 25), 625);

    // 20 pixels of line across the middle row, centred; no other row inked.
    const auto flatPicture = picture("flat", 1, WHITE);
    int rows = 0;
    for (int y = 0; y < 25; ++y) {
        const int n = inked(*flatPicture, y);
        if (n == 0) continue;
        ++rows;
        EXPECT_EQ(y, 12);
        // Within the margins the line has columns 2 to 22 to fill. One pixel either way of 20 is
        // allowed for how its ends are rounded.
        EXPECT_GE(n, 19);
        EXPECT_LE(n, 21);
    }
    EXPECT_EQ(rows, 1);
    EXPECT_EQ((*flatPicture)->GetPixel(12, 12), 0u) << "an element without a property draws black";
    // Column 1 is inside the margin of 2, which the line must leave free.
    EXPECT_EQ((*flatPicture)->GetPixel(1, 12), WHITE);

    // A bitmap shape is centred unscaled.
    const auto dotPicture = picture("dot", 1, WHITE);
    EXPECT_EQ((*dotPicture)->GetPixel(12, 12), RED);
    // The dot is 3 by 3 pixels, so exactly 9 red ones show that it was not stretched to the 21
    // pixels available.
    EXPECT_EQ(Count(*dotPicture, RED, 25, 25), 9);

    // A template shows its anchor with a red arrowhead at the end.
    const auto arrowPicture = picture("arrow", 3, WHITE);
    int redOffTheLine = 0;
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 25; ++x)
            if (std::abs(y - 12) > 1) redOffTheLine += (*arrowPicture)->GetPixel(x, y) == RED;
    // Rows 11 to 13 are left out of the count, so the line itself cannot add to it; red further
    // off the middle has to come from the arrowhead.
    EXPECT_GT(redOffTheLine, 6);
    EXPECT_EQ((*arrowPicture)->GetPixel(3, 8), WHITE) << "no head at the start";
}
