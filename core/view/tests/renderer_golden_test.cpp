// Every kind of object the renderer draws, drawn by the view's DrawMap into a 400 x 300
// memory device context and compared with a golden picture.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/document/ACTX.h"
#include "core/document/COREDOC.h"
#include "core/document/TAPSTACK.h"
#include "core/document/tests/symbol_files.h"
#include "core/objects/CIRCARC.h"
#include "core/objects/DIM.h"
#include "core/objects/NTPOLY.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/SHAPE.h"
#include "core/objects/SYMBOL.h"
#include "core/objects/TEXT.h"
#include "core/objects/tests/memory_world.h"
#include "core/objects/tests/objects_testing.h"
#include "core/storage/MARKSTG.h"
#include "core/storage/DATASRC.h"
#include "core/storage/RASTER.h"
#include "core/storage/WORLDDS.h"
#include "core/view/COREAPP.h"
#include "core/view/COREVIEW.h"
#include "core/view/FMAP.h"
#include "core/view/tests/renderer_draw_testing.h"
#include "core/view/tests/view_window_testing.h"
#include "platform/gdi/image_qt.h"
#include "platform/testing/golden.h"
#include "platform/testing/testing.h"

namespace {

namespace gdi = platform::gdi;
using renderdraw::Px;

// The view's property set of the scene.
constexpr std::int32_t SCENE_SET = 1;

void AnswerSceneTileCache(std::int32_t code, void* parameter, void*, void* context, bool*) {
    if (code == NOTIFY_RASTER_GET_TILE_CACHE)
        *static_cast<clsRasterTileCache**>(parameter) = static_cast<clsRasterTileCache*>(context);
}

// The property set whose property a shape element draws with.
constexpr std::int32_t ELEMENT_SET = 6;

// A display property of the set, for every sequence.
void GiveIndexed(clsDrawnObject* object, std::int32_t set, clsProperty property) {
    property.SetSequence(PROPERTY_ANY_SEQUENCE);
    clsPropertyList list;
    list.SetSize(1, &set);
    list.Set(set, &property);
    object->SetProperties(list);
}
void Give(clsDrawnObject* object, const clsProperty& property) { GiveIndexed(object, SCENE_SET, property); }

clsProperty Colour(std::uint32_t colour, std::uint16_t fill = PROPERTY_NO_FILL, std::int16_t thickness = 0,
                   std::uint16_t lineStyle = 0) {
    return renderdraw::Prop(colour, fill, thickness, lineStyle);
}

class RendererGolden : public ::testing::Test {
protected:
    void SetUp() override {
        viewtest::QtApp();
        // Distinct node bitmaps, so that the picture shows which one is drawn where.
        const std::filesystem::path folder = platform::testing::testHome() / "bitmaps";
        std::filesystem::create_directories(folder);
        const std::pair<const char*, std::uint32_t> bitmaps[] = {
            {"node.bmp", 0x0000C0}, {"hotpoint.bmp", 0x00C000}, {"ufe.bmp", 0xC00000},
            {"rfe.bmp", 0x00C0C0},  {"netdim.bmp", 0xC000C0},   {"tap3.bmp", 0x404040}};
        for (const auto& [name, colour] : bitmaps) symtest::WriteBmp(folder / name, 5, 5, colour);
        const std::string ini = (platform::testing::testHome() / "scene.ini").string();
        std::ofstream(ini, std::ios::binary)
            << symtest::WithSymbolFiles("[General]\nOutlinePolygons=1\nEnableGreeking=1\n");
        savedOutline = OutlinePolygons;
        savedGreeking = EnableGreeking;
        doc = new clsCoreDoc;
        auto* scene = new renderdraw::SourceDataset(0);
        auto* worldSet = static_cast<clsWorldDataset*>(doc->GetWorldDataSource());
        worldSet->AttachDataset(scene);
        worldSet->SetSourceDataset(0, scene);
        world = std::make_unique<memworld::MemoryWorld>(*doc);
        previous = GetCoreApp()->SetDoc(doc);
        doc->SetIniFileName(ini.c_str());
        view = std::make_unique<clsCoreView>();
        view->SetClientSize(renderdraw::kWidth, renderdraw::kHeight);
        view->SetDocument(doc);
        view->SetPropertySet(SCENE_SET);
        // One pixel a millimetre, the canvas's top-left at the map's origin.
        view->SetZoom(1000.0 * view->GetTransform().GetUnitX());
        view->SetOrigin(clsDPoint(0, renderdraw::kHeight * 1000.0), true);
    }
    void TearDown() override {
        world.reset();
        view.reset();  // the document goes with its last view
        GetCoreApp()->SetDoc(previous);
        // The settings loader set the process-wide switches.
        OutlinePolygons = savedOutline;
        EnableGreeking = savedGreeking;
        for (clsShape* shape : shapes) clsShape::ReleaseAndDestroy(shape);
    }
    template <class T>
    T* Add(T* object, const clsProperty& property) {
        Give(object, property);
        EXPECT_EQ(AddToDoc(*doc, *world, object), 0);
        return object;
    }
    // A shape the test holds until its end.
    template <class T>
    T* Keep(T* shape) {
        shape->CoreAddRef();
        shapes.push_back(shape);
        return shape;
    }

    clsCoreDoc* doc = nullptr;
    std::unique_ptr<memworld::MemoryWorld> world;
    std::unique_ptr<clsCoreView> view;
    clsCoreDoc* previous = nullptr;
    std::vector<clsShape*> shapes;
    clsRasterTileCache cache{nullptr};
    bool savedOutline = false, savedGreeking = true;
};

}  // namespace

TEST_F(RendererGolden, EveryKindOfObjectAsTheGoldenPicture) {
    ASSERT_TRUE(OutlinePolygons);
    // Lines: dashed, wide, and one with near, far and node bitmaps.
    Add(NewLine({Px(20, 20), Px(180, 20)}), Colour(0x800000, PROPERTY_NO_FILL, 0, 1));
    Add(NewLine({Px(20, 32), Px(180, 32)}), Colour(0x008000, PROPERTY_NO_FILL, 4));
    {
        clsProperty bitmaps = Colour(0x000000);
        bitmaps.SetNearNodeBitmap(1);
        bitmaps.SetFarNodeBitmap(2);
        bitmaps.SetNodeBitmap(3);
        Add(NewLine({Px(200, 20), Px(240, 35), Px(280, 20), Px(320, 35)}), bitmaps);
    }
    // A style nothing claims: magenta.
    {
        clsProperty styled = Colour(0x000000);
        styled.SetStyle(77);
        Add(NewLine({Px(330, 20), Px(390, 45)}), styled);
    }
    // A filled closed line, outlined in black; an NT polygon with a hole.
    Add(NewLine({Px(20, 50), Px(80, 50), Px(80, 95), Px(20, 95), Px(20, 50)}, true), Colour(0x0000FF, 0));
    {
        const std::vector<clsDPoint> points = {Px(100, 50), Px(180, 50), Px(180, 110), Px(100, 110),
                                               Px(120, 65), Px(160, 65), Px(160, 95), Px(120, 95)};
        const clsRingRange rings[2] = {clsRingRange(0, 4), clsRingRange(4, 4)};
        Add(new clsNTPolygon(0, rings, 2, 8, points.data()), Colour(0x0080FF, 0));
    }
    // Text: one drawn, one greeked.
    {
        clsTextStyle style;
        style.fontSize = FONT_SIZE_SCALE;
        Add(new clsText(0, "Orbel", "", Px(200, 70), 0, style), Colour(0x800000));
        // A text as stored, its box 5 pixels high: below the threshold of 7.
        const clsDPoint box[5] = {Px(200, 95), Px(200, 95), Px(260, 95), Px(260, 90), Px(200, 90)};
        Add(new clsText(UNASSIGNED_LONG, 0, 5, box, Rectangle(box, 5), "too small to read", "", 0, style, 0.0, 0),
            Colour(0x800000));
    }
    // Symbols: a vector shape (a closed triangle and a circle), a bitmap shape, none.
    {
        auto* vector = Keep(new clsVectorShape("triangle"));
        vector->AddElement(NewLine(
            {clsDPoint(-8000, -6000), clsDPoint(8000, -6000), clsDPoint(0, 8000), clsDPoint(-8000, -6000)}, true, 1));
        vector->AddElement(new clsCircularArc(2, clsDPoint(0, -1000), 3000, 0, 0));
        Add(new clsSymbol(0, Px(230, 120), vector, 1.0, 1.0), Colour(0x008080, 15));
        auto* bitmap = Keep(new clsBitmapShape("square", renderdraw::Solid(gdi::RGB(128, 0, 128), 7, 7), ""));
        Add(new clsSymbol(0, Px(260, 120), bitmap, 1.0, 1.0), Colour(0x000000));
        // Made with no current document, the symbol has no default shape to stand in.
        GetCoreApp()->SetDoc(nullptr);
        auto* shapeless = new clsSymbol(0, Px(290, 120));
        GetCoreApp()->SetDoc(doc);
        Add(shapeless, Colour(0x000080));
    }
    // An arc and a circle.
    Add(new clsCircularArc(0, Px(45, 150), 20000, 0, 0x80000000u), Colour(0x000000, PROPERTY_NO_FILL, 2));
    Add(new clsCircularArc(0, Px(100, 150), 15000, 0, 0), Colour(0x00A000, 0));
    // Dimensions 18 and 19 device units long: only the first turns its heads.
    Add(new clsDimension(0, clsFeaturePointRef(Px(150, 140), nullptr), clsFeaturePointRef(Px(168, 140), nullptr)),
        Colour(0xA00000));
    Add(new clsDimension(0, clsFeaturePointRef(Px(150, 165), nullptr), clsFeaturePointRef(Px(169, 165), nullptr)),
        Colour(0xA00000));
    // A tinted 1-bit raster.
    {
        const clsDPoint corners[4] = {Px(200, 200), Px(260, 200), Px(260, 140), Px(200, 140)};
        auto* raster = new clsRaster(0, 4, corners, "scene.bmp");
        raster->AddHandler(&cache, &AnswerSceneTileCache);
        raster->SetImageSize(60, 60);
        raster->SetTileSize(60, 60);
        raster->GetScaleList() = {1};
        auto* tile = new clsRasterTile(60, 60, 0, 0, 1, 1, 1);
        ASSERT_EQ(tile->Create(60, 60, 1, nullptr, nullptr), 0);
        raster->AddTile(tile);
        Add(raster, Colour(0xC08000));
    }
    // Taps.
    for (const clsDPoint& at : {Px(20, 270), Px(60, 240), Px(100, 280), Px(140, 250)})
        doc->GetTapStack()->Push(clsTap(at, 1e6, 1e6));
    // Markers of three groups and points of interest; group 3 is hidden.
    clsMarkStore* store = doc->GetMarkStore();
    ASSERT_NE(store, nullptr);
    auto* dot = Keep(new clsBitmapShape("dot", renderdraw::Solid(gdi::RGB(0, 160, 160), 6, 6), ""));
    auto* star = Keep(new clsVectorShape("mark"));
    // Its elements carry their own colour: markers are drawn with no property of theirs.
    for (clsDrawnObject* arm : {NewLine({clsDPoint(-4000, 0), clsDPoint(4000, 0)}, false, 1),
                                NewLine({clsDPoint(0, -4000), clsDPoint(0, 4000)}, false, 2)}) {
        GiveIndexed(arm, ELEMENT_SET, Colour(0x0000A0));
        star->AddElement(arm);
    }
    auto* poiShape = Keep(new clsBitmapShape("poi", renderdraw::Solid(gdi::RGB(255, 128, 0), 4, 4), ""));
    store->CreateMarker((1u << MARKER_GROUP_SHIFT) | 1, Px(300, 200), dot);
    store->CreateExtendedMark((2u << MARKER_GROUP_SHIFT) | 1, Px(330, 200), 2.0, 0x20000000, star);
    store->CreateMarker((3u << MARKER_GROUP_SHIFT) | 1, Px(360, 200), dot);
    const std::uint32_t poi = store->CreatePointOfInterest(POI_GROUP << MARKER_GROUP_SHIFT | 1, Px(300, 240), 5, 0);
    store->CreatePointOfInterest(POI_GROUP << MARKER_GROUP_SHIFT | 2, Px(330, 240), 0, 0);

    // A view hides the points of interest once it has a document, and has 256 groups.
    ASSERT_NE(view->GetMarkerGroupRecord(POI_GROUP), nullptr);
    EXPECT_EQ(view->GetMarkerGroupRecord(POI_GROUP)->FlagWord & MARKER_VISIBLE, 0);
    EXPECT_NE(view->GetMarkerGroupRecord(1)->FlagWord & MARKER_VISIBLE, 0);
    EXPECT_EQ(view->GetMarkerGroupRecord(256), nullptr);
    // The view's records: group 3 hidden, the points of interest shown with a shape.
    view->GetMarkerGroupRecord(3)->FlagWord = 0;
    clsMarkerProperty* interest = view->GetMarkerGroupRecord(POI_GROUP);
    interest->FlagWord |= MARKER_VISIBLE;
    interest->Shape = poiShape;

    // With no current document a symbol without a shape has no default shape to stand in.
    GetCoreApp()->SetDoc(nullptr);
    gdi_testing::Canvas canvas(renderdraw::kWidth, renderdraw::kHeight);
    clsGdiSurface surface(canvas->handle());
    view->DrawMap(&surface, nullptr, 0);
    GetCoreApp()->SetDoc(doc);
    interest->Shape = nullptr;

    EXPECT_EQ(static_cast<clsPointOfInterest*>(store->FindMarker(poi))->GetMarkupFilter() & 31, 2);
    EXPECT_TRUE(platform::testing::matchesGolden(qimage(canvas->surface()), "renderer_every_kind"));
}
