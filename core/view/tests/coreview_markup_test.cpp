// Features burnt into a raster's loaded tiles, a named shape drawn through the renderer, a
// property's pen and brush on the renderer's surface, and the renderer collection.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/objects/FLIST.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/PROPERTY.h"
#include "core/objects/SHAPE.h"
#include "core/objects/tests/memory_world.h"
#include "core/objects/tests/objects_testing.h"
#include "core/storage/RASTER.h"
#include "core/storage/WORLDDS.h"
#include "core/view/COREAPP.h"
#include "core/view/COREVIEW.h"
#include "core/view/RENDERER.h"
#include "core/view/RENDERER_EXT.h"
#include "core/view/SURFACE.h"
#include "core/view/tests/renderer_draw_testing.h"
#include "core/view/tests/view_window_testing.h"
#include "platform/gdi/dib.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/tests/gdi_testing.h"

namespace markuptest {
namespace {

namespace gdi = platform::gdi;
using renderdraw::kHeight;
using renderdraw::kWidth;
using renderdraw::Px;

constexpr std::int32_t SET = 1;
constexpr gdi::Colour RED = 0x0000FF, WHITE = 0xFFFFFF, GREY = 0x808080;
// A tile is 10 x 10 pixels of a millimetre; the raster is three tiles across, one high.
constexpr int TILE = 10;
constexpr double MM = 1000.0;

void AnswerTileCache(std::int32_t code, void* parameter, void*, void* context, bool*) {
    if (code == NOTIFY_RASTER_GET_TILE_CACHE)
        *static_cast<clsRasterTileCache**>(parameter) = static_cast<clsRasterTileCache*>(context);
}

// What the raster tells its views (its requests for the tile cache and its reference
// counting aside).
void CountNotices(std::int32_t code, void*, void*, void* context, bool*) {
    if (code != NOTIFY_RASTER_GET_TILE_CACHE && code != NOTIFY_REFERENCED && code != NOTIFY_UNREFERENCED)
        static_cast<std::vector<std::int32_t>*>(context)->push_back(code);
}

// The raster over map (0, 0) - (30 mm, 10 mm); tiles 0 and 2 are loaded (white, or grey
// when 8 bits: table entry 3 is red, entry 5 white, entry 9 grey), the middle one is not.
struct Sheet {
    clsRasterTileCache cache{nullptr};
    std::unique_ptr<clsRaster> raster;
    std::vector<std::int32_t> notices;
    clsRasterTile* tiles[3] = {};

    explicit Sheet(int bits) {
        const clsDPoint corners[4] = {clsDPoint(0, 0), clsDPoint(30 * MM, 0), clsDPoint(30 * MM, 10 * MM),
                                      clsDPoint(0, 10 * MM)};
        raster = std::make_unique<clsRaster>(1, 4, corners, "sheet.bmp");
        raster->AddHandler(&cache, &AnswerTileCache);
        raster->AddHandler(&notices, &CountNotices);
        raster->SetImageSize(3 * TILE, TILE);
        raster->SetTileSize(TILE, TILE);
        raster->GetScaleList() = {1};
        std::vector<std::uint32_t> table(256, 0x000000);
        table[3] = 0xFF0000;  // stored blue, green, red: red
        table[5] = 0xFFFFFF;
        table[9] = 0x808080;
        for (std::int16_t column = 0; column < 3; ++column) {
            auto* tile = new clsRasterTile(TILE, TILE, column, 0, 1, 1, column);
            if (column != 1) {
                const std::vector<std::uint8_t> pixels(clsDIB::RowBytes(TILE, bits) * TILE,
                                                       bits == 24 ? 0xFF : (column == 0 ? 5 : 9));
                EXPECT_EQ(tile->Create(TILE, TILE, bits, bits == 24 ? nullptr : table.data(), pixels.data()), 0);
            }
            raster->AddTile(tile);
            tiles[column] = tile;
        }
    }
    // The cache lets go of the tiles before the raster deletes them (for a raster given to a
    // document, before the document goes).
    void Forget() {
        for (clsRasterTile*& tile : tiles) {
            cache.RemoveTile(tile);
            tile = nullptr;
        }
    }
    ~Sheet() { Forget(); }
    // The pixel's colour through the tile's own table; (x, y) from the top-left corner.
    static gdi::Colour At(const clsRasterTile* tile, int x, int y) {
        gdi::Dib dib;
        if (!gdi::readPackedDib(tile->GetPackedImage(), dib)) return 0xFF000000;
        const std::uint8_t* row = dib.row(y);
        if (dib.header.biBitCount == 24) return row[3 * x + 2] | (row[3 * x + 1] << 8) | (row[3 * x] << 16);
        return dib.colours.at(row[x]);
    }
    // Every pixel's colour, row by row.
    static std::vector<gdi::Colour> Pixels(const clsRasterTile* tile) {
        std::vector<gdi::Colour> out;
        for (int y = 0; y < TILE; ++y)
            for (int x = 0; x < TILE; ++x) out.push_back(At(tile, x, y));
        return out;
    }
    static int Count(const clsRasterTile* tile, gdi::Colour colour, int y0 = 0, int y1 = TILE) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < TILE; ++x) n += At(tile, x, y) == colour;
        return n;
    }
};

// A view at a pixel a millimetre over a document whose source 0 draws.
class MarkupTest : public ::testing::Test {
protected:
    // The sheet whose raster the document takes: it outlives the document.
    std::unique_ptr<Sheet> docSheet;
    void SetUp() override {
        viewtest::QtApp();
        doc = new clsCoreDoc;
        renderdraw::AttachDrawingSource(*doc, 0);
        memory = std::make_unique<memworld::MemoryWorld>(*doc);
        previous = GetCoreApp()->SetDoc(doc);
        view = renderdraw::NewMillimetreView(doc, kWidth, kHeight, SET);
    }
    void TearDown() override {
        if (docSheet) docSheet->Forget();
        list.Clear();
        memory.reset();
        view.reset();
        GetCoreApp()->SetDoc(previous);
        for (clsShape* shape : shapes) clsShape::ReleaseAndDestroy(shape);
    }
    // The object drawn with the property in the view's set, whatever the sequence.
    static void ShowIn(clsDrawnObject* object, clsProperty property) {
        property.SetSequence(PROPERTY_ANY_SEQUENCE);
        clsPropertyList properties;
        properties.SetSize(1, &SET);
        properties.Set(SET, &property);
        object->SetProperties(properties);
    }
    // A red line three pixels wide along y, in the list.
    clsPolyline* AddLine(double x0, double x1, double y) {
        clsPolyline* line = NewLine({clsDPoint(x0, y), clsDPoint(x1, y)});
        ShowIn(line, renderdraw::Prop(RED, PROPERTY_NO_FILL, -3));
        EXPECT_EQ(AddToDoc(*doc, *memory, line), 0);
        list.Add(line);
        return line;
    }
    clsCoreDoc* doc = nullptr;
    std::unique_ptr<memworld::MemoryWorld> memory;
    clsCoreDoc* previous = nullptr;
    std::unique_ptr<clsCoreView> view;
    clsFeatureList list;
    std::vector<clsShape*> shapes;
};

TEST_F(MarkupTest, FeaturesAreBurntIntoTheLoadedTilesOnlyThroughTheirColourTable) {
    for (const int bits : {24, 8}) {
        SCOPED_TRACE(bits);
        Sheet sheet(bits);
        if (list.GetCount() == 0) AddLine(2 * MM, 25 * MM, 5 * MM);
        const gdi::Colour left = Sheet::At(sheet.tiles[0], 0, 0), right = Sheet::At(sheet.tiles[2], 0, 0);
        gdi::DeviceContext::memory();  // the stock objects a context makes on first use
        const std::size_t handles = gdi::liveObjectCount();
        const clsViewTransform before = view->GetTransform();

        EXPECT_EQ(view->MarkupRaster(&list, nullptr, sheet.raster.get()), 0);

        // The line at 5 mm crosses the middle rows of both loaded tiles, from pixel 2 of the
        // first to pixel 5 of the last; nothing else changes.
        for (const int t : {0, 2}) {
            SCOPED_TRACE(t);
            const clsRasterTile* tile = sheet.tiles[t];
            EXPECT_TRUE(tile->IsDirty());
            EXPECT_EQ(tile->GetLockCount(), 0);
            EXPECT_EQ(tile->GetImageWidth(), TILE);
            ASSERT_EQ(tile->GetBitCount(), bits);
            EXPECT_EQ(Sheet::Count(tile, RED, 0, 3) + Sheet::Count(tile, RED, 7, TILE), 0);
            EXPECT_GT(Sheet::Count(tile, RED, 3, 7), 8);
            EXPECT_EQ(Sheet::Count(tile, RED) + Sheet::Count(tile, t == 0 ? left : right), TILE * TILE);
        }
        EXPECT_EQ(Sheet::At(sheet.tiles[0], 0, 5), left);
        EXPECT_EQ(Sheet::At(sheet.tiles[0], 3, 5), RED);
        EXPECT_EQ(Sheet::At(sheet.tiles[2], 3, 5), RED);
        EXPECT_EQ(Sheet::At(sheet.tiles[2], 7, 5), right);
        if (bits == 8) {
            // Red is the table's own entry, not a colour the table lacks.
            gdi::Dib dib;
            ASSERT_TRUE(gdi::readPackedDib(sheet.tiles[0]->GetPackedImage(), dib));
            EXPECT_EQ(dib.row(5)[3], 3);
            EXPECT_EQ(dib.colours[3], RED);
        }
        // The tile that is not loaded stays so.
        EXPECT_FALSE(sheet.tiles[1]->HasImage());
        EXPECT_FALSE(sheet.tiles[1]->IsDirty());
        EXPECT_EQ(sheet.notices, std::vector<std::int32_t>{NOTIFY_GEOMETRY_CHANGED});
        // The bitmaps and the palette went; the view and the renderer are as they were.
        EXPECT_EQ(gdi::liveObjectCount(), handles);
        EXPECT_EQ(view->GetTransform().GetScale(), before.GetScale());
        EXPECT_EQ(view->GetTransform().GetOrigin(), before.GetOrigin());
        EXPECT_EQ(view->GetTransform().GetUnitY(), before.GetUnitY());
    }
}

TEST_F(MarkupTest, FeaturesOutsideTheLoadedTilesChangeNoPixelButStillTellTheViews) {
    Sheet sheet(24);
    AddLine(12 * MM, 18 * MM, 5 * MM);  // the unloaded middle tile only
    AddLine(2 * MM, 25 * MM, 50 * MM);  // above the raster
    const std::vector<gdi::Colour> first = Sheet::Pixels(sheet.tiles[0]), last = Sheet::Pixels(sheet.tiles[2]);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(view->MarkupRaster(&list, nullptr, sheet.raster.get()), 0);
    EXPECT_EQ(Sheet::Pixels(sheet.tiles[0]), first);
    EXPECT_EQ(Sheet::Pixels(sheet.tiles[2]), last);
    EXPECT_FALSE(sheet.tiles[1]->HasImage());
    EXPECT_EQ(sheet.notices, std::vector<std::int32_t>{NOTIFY_GEOMETRY_CHANGED});
}

TEST_F(MarkupTest, WithoutARasterGivenTheDocumentsRasterUnderTheListIsMarkedUp) {
    docSheet = std::make_unique<Sheet>(24);
    Sheet& sheet = *docSheet;
    ShowIn(sheet.raster.get(), renderdraw::Prop(RED));
    ASSERT_EQ(AddToDoc(*doc, *memory, sheet.raster.get()), 0);
    static_cast<void>(sheet.raster.release());  // the document's now
    AddLine(2 * MM, 25 * MM, 5 * MM);
    sheet.notices.clear();
    EXPECT_EQ(view->MarkupRaster(&list, nullptr, nullptr), 0);
    EXPECT_EQ(Sheet::At(sheet.tiles[0], 3, 5), RED);
    EXPECT_TRUE(sheet.tiles[2]->IsDirty());
    EXPECT_EQ(sheet.notices, std::vector<std::int32_t>{NOTIFY_GEOMETRY_CHANGED});
}

TEST_F(MarkupTest, WithoutARasterInTheListsBoundsNothingIsMarkedUp) {
    Sheet sheet(24);  // not in the document, so no search finds it
    AddLine(2 * MM, 25 * MM, 5 * MM);
    const std::vector<std::uint8_t> first = sheet.tiles[0]->GetPackedImage();
    EXPECT_EQ(view->MarkupRaster(&list, nullptr, nullptr), -1);
    EXPECT_EQ(view->MarkupRaster(nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(sheet.tiles[0]->GetPackedImage(), first);
    EXPECT_FALSE(sheet.tiles[0]->IsDirty());
    EXPECT_TRUE(sheet.notices.empty());
}

TEST(MarkupAngles, DegreesBecomeBinaryAnglesWrappedIntoAHalfTurnEitherWay) {
    struct Case {
        double degrees;
        BinaryAngle angle;
    };
    const Case cases[] = {
        {0, 0},
        {90, 0x40000000},
        {-90, -0x40000000},
        {180, INT32_MIN},  // the half turn, whichever way
        {-180, INT32_MIN},
        {270, -0x40000000},
        {450, 0x40000000},
        {-450, -0x40000000},
        {720, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(DegreesToBinaryAngle(c.degrees), c.angle) << c.degrees;
}

TEST_F(MarkupTest, AShapeIsRenderedOnTheRenderersSurfaceOnlyInMapUnits) {
    auto* dot = new clsBitmapShape("dot", renderdraw::Solid(RED, 3, 3), "");
    dot->CoreAddRef();
    shapes.push_back(dot);
    doc->GetShapeDictionary()->Add(dot);

    gdi_testing::Canvas canvas(kWidth, kHeight, WHITE);
    clsGdiSurface surface(canvas->handle());
    surface.Set(view->GetTransform().GetTransform());
    clsMapRenderer* renderer = view->GetRenderer();
    const auto reds = [&] {
        int n = 0;
        for (int y = 40; y < 60; ++y)
            for (int x = 40; x < 60; ++x) n += canvas->GetPixel(x, y) == RED;
        return n;
    };
    // No surface: nothing to draw on.
    view->RenderShape("dot", Px(50, 50).x, Px(50, 50).y, 1.0, 0, true, nullptr);
    renderer->SetSurface(&surface);
    view->RenderShape("dot", Px(50, 50).x, Px(50, 50).y, 1.0, 0, false, nullptr);
    EXPECT_EQ(reds(), 0);
    view->RenderShape("no such shape", Px(50, 50).x, Px(50, 50).y, 1.0, 0, true, nullptr);
    EXPECT_EQ(reds(), 0);
    view->RenderShape("dot", Px(50, 50).x, Px(50, 50).y, 1.0, 0, true, nullptr);
    EXPECT_GT(reds(), 0);
    EXPECT_EQ(canvas->GetPixel(10, 10), WHITE);
    renderer->SetSurface(nullptr);
}

TEST_F(MarkupTest, APropertysPenAndBrushGoOnTheRenderersSurface) {
    gdi_testing::Canvas canvas(kWidth, kHeight, WHITE);
    clsGdiSurface surface(canvas->handle());
    surface.Set(view->GetTransform().GetTransform());
    clsMapRenderer* renderer = view->GetRenderer();

    // Without a surface it is a no-op rather than a fault.
    view->ApplyPropertyToSurface(renderdraw::Prop(RED, 0, -3));
    renderer->SetSurface(&surface);
    view->ApplyPropertyToSurface(renderdraw::Prop(RED, 0, -3));
    EXPECT_EQ(surface.GetPenColour(), RED);
    EXPECT_EQ(surface.GetPenWidth(), 3);
    // The brush fills what the surface draws next: solid, in the property's colour.
    const clsDPoint square[4] = {Px(20, 20), Px(40, 20), Px(40, 40), Px(20, 40)};
    surface.FillPolygon(square, 4, false);
    EXPECT_EQ(canvas->GetPixel(30, 30), RED);

    view->ApplyPropertyToSurface(renderdraw::Prop(GREY, PROPERTY_NO_FILL, -1));
    EXPECT_EQ(surface.GetPenColour(), GREY);
    EXPECT_EQ(surface.GetPenWidth(), 1);
    const clsDPoint other[4] = {Px(60, 20), Px(80, 20), Px(80, 40), Px(60, 40)};
    surface.FillPolygon(other, 4, false);
    EXPECT_EQ(canvas->GetPixel(70, 30), WHITE);  // hollow
    renderer->SetSurface(nullptr);
}

TEST_F(MarkupTest, TheRenderersAreTheRenderersOwnCollection) {
    clsRendererCollection* renderers = view->GetRenderers();
    ASSERT_NE(renderers, nullptr);
    EXPECT_EQ(renderers, view->GetRenderer()->GetRendererCollection());
    EXPECT_EQ(renderers->GetCount(), 0);
}

}  // namespace
}  // namespace markuptest
