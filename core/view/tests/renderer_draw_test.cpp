/*
 * Draws single objects through a renderer onto an in-memory scene and checks the result by reading
 * pixels back or counting a colour inside a rectangle. A typical test runs a table of cases: it
 * sets the global switches, builds a fresh scene, builds the object and its property, calls one
 * draw method and compares colours. Coordinates are given in device pixels through Px, with y
 * growing downwards, while shape geometry uses units of which 1000 make a pixel. Shapes are
 * reference counted, so a test that needs one beyond its symbol or store takes a reference of its
 * own and releases it last.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "core/document/ACTX.h"
#include "core/document/COREDOC.h"
#include "core/objects/AREA.h"
#include "core/objects/tests/memory_world.h"
#include "core/objects/DIM.h"
#include "core/objects/DIM_NET.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/GENPLIST.h"
#include "core/objects/NTPOLY.h"
#include "core/objects/OBJKEY.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/PREGION.h"
#include "core/objects/PROXYSHP.h"
#include "core/objects/SHAPE.h"
#include "core/objects/SYMBOL.h"
#include "core/objects/TEXT.h"
#include "core/storage/MARKSTG.h"
#include "core/storage/RASTER.h"
#include "core/view/COREAPP.h"
#include "core/view/FMAP.h"
#include "core/view/tests/renderer_draw_testing.h"

namespace {

using renderdraw::Prop;
using renderdraw::Px;
using renderdraw::Scene;
namespace gdi = platform::gdi;

constexpr gdi::Colour kWhite = gdi::RGB(255, 255, 255);
constexpr gdi::Colour kBlack = gdi::RGB(0, 0, 0);
constexpr gdi::Colour kRed = gdi::RGB(255, 0, 0);
constexpr gdi::Colour kBlue = gdi::RGB(0, 0, 255);
constexpr gdi::Colour kGreen = gdi::RGB(0, 255, 0);
// The colour expected for a greeked box; it differs from the blue given to the text, so a count
// tells a grey box from drawn text.
constexpr gdi::Colour kGreekGrey = gdi::RGB(192, 192, 192);

// A process-wide switch set for one scope.
template <class T>
class Switched {
public:
    // The old value is copied in the initialiser list, before the body overwrites the variable;
    // saving it later would save the new value.
    Switched(T& variable, T value) : m_Variable(variable), m_Saved(variable) { variable = value; }
    // Runs on an early return from a failed ASSERT too, so a switch does not leak into the next
    // case or test.
    ~Switched() { m_Variable = m_Saved; }
    Switched(const Switched&) = delete;
    Switched& operator=(const Switched&) = delete;

private:
    // Held by reference, so the variable has to outlive the guard; the switches used here are
    // globals.
    T& m_Variable;
    T m_Saved;
};

// Gives five points with the first repeated at the end. The left edge is the last segment, so it
// is drawn even when the object is marked as open, and the open case below can test a pixel on it.
std::vector<clsDPoint> Box(double x0, double y0, double x1, double y1) {
    return {Px(x0, y0), Px(x1, y0), Px(x1, y1), Px(x0, y1), Px(x0, y0)};
}

}  // namespace

TEST(RendererDrawing, ClosedSolidAreasAreOutlinedInBlackWithOutlinePolygons) {
    struct Case {
        bool closed;
        std::uint16_t fill;
        bool outline;
        gdi::Colour edge, inside;
    };
    // The edge turns black when three things hold together: the line is closed, it is solidly
    // filled and the switch is on. If one of them fails, the edge keeps the property's red.
    const Case cases[] = {
        {true, 0, true, kBlack, kRed},
        {true, 0, false, kRed, kRed},
        {true, PROPERTY_NO_FILL, true, kRed, kWhite},  // nothing filled, nothing outlined
        {false, 0, true, kRed, kWhite},                // an open line is never filled
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.closed << " " << c.fill << " " << c.outline);
        Switched<bool> outline(OutlinePolygons, c.outline);
        Scene s;
        const std::vector<clsDPoint> points = Box(100, 100, 200, 200);
        clsDrawnObject square(0, static_cast<std::int32_t>(points.size()), points.data(), c.closed);
        const clsProperty property = Prop(kRed, c.fill);
        s.renderer.DrawPolylineObject(&square, &property);
        // For the box from 100 to 200, (100, 150) lies on the left edge, (150, 150) is the centre
        // and (250, 150) is 50 pixels outside.
        EXPECT_EQ(s.At(100, 150), c.edge);
        EXPECT_EQ(s.At(150, 150), c.inside);
        EXPECT_EQ(s.At(250, 150), kWhite);
    }
}

TEST(RendererDrawing, ConversionsTakeTheFastPathUnlessManyPointsAtALargeScale) {
    // Records the fast conversion switch at every conversion.
    class RecordingList : public clsGenericPointList {
    public:
        // Notes the switch as it stands when the renderer asks for device points, then hands over
        // to the base class so that the list is really drawn; the red count at the end of the test
        // relies on that.
        std::int32_t ToDevicePoints(const clsTransform& transform, clsDPoint** array, std::int32_t* capacity,
                                    std::int32_t limit) const override {
            passes.push_back(FastDrawingSwitch);
            return clsGenericPointList::ToDevicePoints(transform, array, capacity, limit);
        }
        // Mutable because the overridden conversion is const.
        mutable std::vector<int> passes;
    };
    struct Case {
        // The passes are the switch values in the order of conversion, so {0, 1} means a normal
        // pass followed by a fast one.
        std::int32_t mode, points, scale;
        std::vector<int> passes;
    };
    const std::int32_t many = MaxFastDrawPoints + 1;
    // In mode 1 the normal pass needs both more than MaxFastDrawPoints points and a scale of at
    // most MinFastDrawScale. The first three rows step over one limit at a time: exactly the
    // maximum is still fast, one point more is normal, and one scale unit more is fast again. Mode
    // 2 adds the fast pass after the normal one, but drops it for many points at scale 100.
    const Case cases[] = {
        {1, MaxFastDrawPoints, MinFastDrawScale, {1}},
        {1, many, MinFastDrawScale, {0}},
        {1, many, MinFastDrawScale + 1, {1}},
        {0, 10, 100000, {0}},  // a rotated output: only the normal pass
        {0, many, 100, {0}},
        {2, 10, 100000, {0, 1}},
        {2, many, 100, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.points << " " << c.scale);
        Switched<std::int32_t> mode(RendererFastDrawingMode, c.mode);
        Scene s;
        s.renderer.GetContext().SetScale(c.scale);
        RecordingList list;
        // Wraps x after 300 points and alternates y between 10 and 60, so a long list stays within
        // a small part of the canvas; i = 301 gives (11, 60).
        for (std::int32_t i = 0; i < c.points; ++i) list.AddPoint(Px(10 + (i % 300), 10 + (i % 2) * 50));
        const clsProperty property = Prop(kRed);
        s.renderer.DrawPointList(&list, &property, nullptr, 0);
        EXPECT_EQ(list.passes, c.passes);
        // The switch is global, so a fast pass has to put it back to 0 or later conversions would
        // run in the wrong mode.
        EXPECT_EQ(FastDrawingSwitch, 0);
        EXPECT_GT(s.Count(kRed), 0);
    }
}

TEST(RendererDrawing, SmallTextIsGreekedAsAGreyBoxOrNotAtAll) {
    // Box corners given as laid out: 40 pixels wide, h high, bottom-left at (100, 100).
    struct Case {
        int height;
        bool greeking, pattern;
        bool grey, colour;
    };
    // The limit lies between 6 and 7 pixels of box height. At 6 the text is replaced by a grey
    // box, by the pattern, or by nothing when greeking is off; at 7 it is drawn although greeking
    // is on.
    const Case cases[] = {
        {6, true, false, true, false},
        {6, false, false, false, false},
        {6, true, true, false, true},  // the pattern in the text's colour
        {7, true, false, false, true},  // drawn as text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.height << " " << c.greeking << " " << c.pattern);
        Switched<bool> greeking(EnableGreeking, c.greeking);
        Scene s;
        const double h = c.height;
        // The first point repeats the bottom-left corner and the other four run round the box.
        // Since y grows downwards the top is at 100 - h, which is 94 for a height of 6.
        const clsDPoint points[5] = {Px(100, 100), Px(100, 100), Px(140, 100), Px(140, 100 - h), Px(100, 100 - h)};
        clsTextStyle style;
        style.fontSize = FONT_SIZE_SCALE;  // the smallest size the surface draws
        clsText text(2, 1, 5, points, Rectangle(points, 5), "Hi", "", 0, style, 0.0, 0);
        // A one-bit pattern of foreground only.
        const std::vector<std::uint8_t> zeros(16, 0);
        auto pattern = std::make_unique<clsBitmapTriple>();
        // Rows of a one-bit bitmap are padded to 16 bits, so 8 rows of 8 pixels take 8 * 2 = 16
        // bytes.
        pattern->Attach(gdi::CreateBitmap(8, 8, 1, 1, zeros.data()));
        if (c.pattern) s.renderer.SetGreekingPattern(pattern.get());
        const clsProperty property = Prop(kBlue);
        s.renderer.DrawTextObject(&text, &property);
        // Compares presence with the flag, so a row with both flags false also proves that nothing
        // was drawn in either colour.
        EXPECT_EQ(s.Count(kGreekGrey) > 0, c.grey);
        EXPECT_EQ(s.Count(kBlue) > 0, c.colour);
        if (c.grey) {
            // The right and bottom bounds of Count are exclusive: the two ranges cover columns 0
            // to 99 and 141 to 399, which leaves the box its columns 100 to 140.
            EXPECT_EQ(s.Count(kGreekGrey, 0, 0, 100, 300) + s.Count(kGreekGrey, 141, 0, 400, 300), 0);
        }
    }
}

TEST(RendererDrawing, ASymbolWithoutAShapeDrawsItsExtentOutline) {
    ASSERT_EQ(GetCurrentDoc(), nullptr);  // no document, no default shape
    Scene s;
    clsSymbol symbol(0, Px(100, 100));
    ASSERT_EQ(symbol.GetShape(), nullptr);
    const Rectangle extent = s.renderer.GetSymbolExtent(&symbol);
    // 2000 units are 2 pixels, so the outline is a tiny mark around the insertion point.
    EXPECT_NEAR(extent.Width(), 2000, 1);
    EXPECT_NEAR(extent.Height(), 2000, 1);
    EXPECT_TRUE(extent.Contains(Px(100, 100)));
    const clsProperty property = Prop(kRed);
    s.renderer.DrawSymbol(&symbol, &property);
    EXPECT_GT(s.Count(kRed, 97, 97, 104, 104), 0);
    // The total equals the count in the window of columns and rows 97 to 103, so no red lies
    // elsewhere.
    EXPECT_EQ(s.Count(kRed), s.Count(kRed, 97, 97, 104, 104));
}

TEST(RendererDrawing, BitmapShapesByTheSurfacesDrawMode) {
    struct Case {
        std::int32_t mode;
        gdi::Colour drawn;
    };
    const Case cases[] = {
        {0, kRed},     // the bitmap
        {8, kBlue},    // black and white modes: the background colour
        {9, kBlue},
        {10, kBlack},  // invert: the extent inverted over white
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Scene s;
        // Blue is neither the shape's red nor the canvas white, so a pixel filled from the
        // background colour can be recognised.
        s.surface.SetBackgroundColour(kBlue);
        // The symbol holds the only reference and deletes the shape.
        auto* shape = new clsBitmapShape("dot", renderdraw::Solid(kRed), "");
        clsSymbol symbol(0, Px(100, 100), shape, 1.0, 1.0);
        s.surface.SetDrawMode(c.mode);
        s.renderer.DrawSymbol(&symbol, nullptr);
        s.surface.SetDrawMode(SURFACE_DRAW_PLAIN);
        // One pixel in from the insertion point lies inside the bitmap, and ten pixels away lies
        // outside it. In the invert case white (255, 255, 255) becomes (0, 0, 0), whatever the
        // bitmap's own colour.
        EXPECT_EQ(s.At(101, 101), c.drawn);
        EXPECT_EQ(s.At(110, 110), kWhite);
    }
}

TEST(RendererDrawing, DimensionArrowheadsTurnAtEighteenDeviceUnitsApart) {
    // A horizontal dimension from (100, 150) of the length; turned heads reach past its ends.
    struct Case {
        int length;
        bool network, turned;
    };
    // An ordinary dimension turns its heads outwards at a length of 18 and keeps them inside from
    // 19 on. The last row shows that a network dimension of 18 does not turn them.
    const Case cases[] = {{18, false, true}, {19, false, false}, {40, false, false}, {18, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << " " << c.network);
        Scene s;
        const clsDPoint a = Px(100, 150), b = Px(100 + c.length, 150);
        std::unique_ptr<clsDimension> dimension;
        if (c.network) {
            // The network kind is filled through AddPoints, the ordinary kind from two point
            // references without a feature; the count check below makes sure both end up with two
            // points.
            dimension = std::make_unique<clsNetworkDimension>();
            const clsDPoint points[2] = {a, b};
            dimension->AddPoints(2, points);
        } else {
            dimension =
                std::make_unique<clsDimension>(0, clsFeaturePointRef(a, nullptr), clsFeaturePointRef(b, nullptr));
        }
        ASSERT_EQ(dimension->GetCount(), 2);
        const clsProperty property = Prop(kBlue);
        s.renderer.DrawDimension(dimension.get(), &property);
        // Leaves a little slack at both ends for the line itself. For a length of 18 it counts
        // columns 0 to 98 and 120 onwards, so blue found there has to come from turned heads.
        const int outside = s.Count(kBlue, 0, 0, 99, 300) + s.Count(kBlue, 100 + c.length + 2, 0, 400, 300);
        EXPECT_EQ(outside > 0, c.turned);
        // The middle of the line is drawn whether the heads are turned or not; for a length of 18
        // this is x = 109.
        EXPECT_EQ(s.At(100 + c.length / 2, 150), kBlue);
        // The end head is filled on whichever side it lies.
        EXPECT_EQ(s.At(c.turned ? 100 + c.length + 4 : 100 + c.length - 4, 151), kBlue);
    }
}

TEST(RendererDrawing, ANetworkDimensionWithoutNodesDrawsItsLineAndArrowheadsOnly) {
    Scene network, plain;
    std::unique_ptr<clsBitmapTriple> node(renderdraw::Solid(kGreen));
    // The last slot holds a solid green bitmap and the others are null, so drawing it for a node
    // would leave green pixels to count.
    const clsBitmapTriple* bitmaps[5] = {nullptr, nullptr, nullptr, nullptr, node.get()};
    const clsDPoint points[3] = {Px(100, 150), Px(200, 150), Px(250, 100)};
    clsNetworkDimension dimension;
    dimension.AddPoints(3, points);
    ASSERT_TRUE(dimension.GetJunctions().empty());
    clsDimension reference(0, clsFeaturePointRef(points[0], nullptr), clsFeaturePointRef(points[2], nullptr));
    // The reference starts with the two outer points and gets the middle one at index 1, which
    // gives it the same path as the network dimension.
    reference.InsertPoint(1, points[1]);
    ASSERT_EQ(reference.GetCount(), 3);
    const clsProperty property = Prop(kBlue);
    network.renderer.SetSystemBitmaps(bitmaps, 5);
    network.renderer.DrawDimension(&dimension, &property);
    plain.renderer.DrawDimension(&reference, &property);
    EXPECT_EQ(network.Count(kGreen), 0);
    // The first segment spans 100 pixels and the second 50 columns. The bound keeps the comparison
    // below from passing on two empty canvases.
    EXPECT_GT(network.Count(kBlue), 150);
    // Compares the complete surfaces, so heads and line must match the ordinary dimension pixel
    // for pixel.
    EXPECT_EQ(network.canvas->surface(), plain.canvas->surface());
}

namespace {

// Answers a raster that asks its handlers for a tile cache by writing the pointer given to
// AddHandler into the caller's variable. Other codes leave the parameter untouched.
void AnswerRasterTileCache(std::int32_t code, void* parameter, void*, void* context, bool*) {
    if (code == NOTIFY_RASTER_GET_TILE_CACHE)
        *static_cast<clsRasterTileCache**>(parameter) = static_cast<clsRasterTileCache*>(context);
}

// A 1-bit black raster over the device square (20, 20) - (120, 120), one tile.
struct OneBitRaster {
    // Declared before the raster, so it is destroyed after it: the raster's handler keeps the
    // address of this member. For the same reason the object must stay where it was built.
    clsRasterTileCache cache{nullptr};
    std::unique_ptr<clsRaster> raster;
    explicit OneBitRaster(std::int32_t colour = -1) {
        // The corners run from bottom-left to bottom-right, top-right and top-left, and span 100
        // device pixels for the 100 image pixels set below, so one image pixel falls on one device
        // pixel.
        const clsDPoint corners[4] = {Px(20, 120), Px(120, 120), Px(120, 20), Px(20, 20)};
        raster = std::make_unique<clsRaster>(1, 4, corners, "source.bmp");
        raster->AddHandler(&cache, &AnswerRasterTileCache);
        raster->SetImageSize(100, 100);
        raster->SetTileSize(100, 100);
        raster->GetScaleList() = {1};
        raster->SetColourOption(colour);
        auto* tile = new clsRasterTile(100, 100, 0, 0, 1, 1, 1);
        // A non-fatal check, because the fatal kind returns from the function in a way a
        // constructor does not allow.
        EXPECT_EQ(tile->Create(100, 100, 1, nullptr, nullptr), 0);
        raster->AddTile(tile);
    }
};

}  // namespace

TEST(RendererDrawing, RastersByExclusionVisibilityScaleRangeAndTint) {
    const std::int32_t low = GetVisScale(10), high = GetVisScale(20);
    // A limit of 0 stands for no limit, so both scales must be above it, and they must differ for
    // the rows just outside the range to mean anything.
    ASSERT_LT(0, low);
    ASSERT_LT(low, high);
    struct Case {
        const char* name;
        std::int32_t scale, minimum, maximum;
        bool visible, excluded;
        // With -1 the raster is drawn in the property's blue; another value, here green, takes
        // precedence over it.
        std::int32_t own;
        gdi::Colour shown;  // white: not drawn
    };
    // Both limits are inclusive: low and high are drawn, low - 1 and high + 1 are not. Invisible
    // and excluded rasters use no limits, so scale cannot be what hides them.
    const Case cases[] = {
        {"no limits, no scale", -1, 0, 0, true, false, -1, kBlue},
        {"no limits, smallest scale", 1, 0, 0, true, false, -1, kBlue},
        {"no limits, largest scale", 7500000, 0, 0, true, false, -1, kBlue},
        {"at the minimum", low, low, high, true, false, -1, kBlue},
        {"at the maximum", high, low, high, true, false, -1, kBlue},
        {"below the minimum", low - 1, low, high, true, false, -1, kWhite},
        {"above the maximum", high + 1, low, high, true, false, -1, kWhite},
        {"only a maximum", 1, 0, high, true, false, -1, kBlue},
        {"invisible", -1, 0, 0, false, false, -1, kWhite},
        {"excluded", -1, 0, 0, true, true, -1, kWhite},
        {"its own colour", -1, 0, 0, true, false, static_cast<std::int32_t>(kGreen), kGreen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        OneBitRaster r(c.own);
        s.renderer.GetContext().SetScale(c.scale);
        clsProperty property = Prop(kBlue);
        property.SetMinScale(c.minimum);
        property.SetMaxScale(c.maximum);
        property.SetVisible(c.visible);
        // The boundary rows are off by one scale unit, so the property must hand back exactly the
        // limits it was given.
        ASSERT_EQ(property.GetMinScale(), c.minimum);
        ASSERT_EQ(property.GetMaxScale(), c.maximum);
        if (c.excluded) s.renderer.SetExcludedRaster(r.raster.get());
        s.renderer.DrawRasterObject(r.raster.get(), &property);
        // (70, 70) is the centre of the raster and (150, 70) is 30 pixels beyond its right edge.
        EXPECT_EQ(s.At(70, 70), c.shown);
        EXPECT_EQ(s.At(150, 70), kWhite);
    }
}

TEST(RendererDrawing, MarkersOfAFailingGroupAreLeftOutWhilePointsOfInterestStillUpdateTheBands) {
    Scene s;
    auto* shape = new clsBitmapShape("dot", renderdraw::Solid(kRed), "");
    // This reference keeps the shape alive after the store has gone; it is given back at the end
    // of the test, once the inner scope has closed.
    shape->CoreAddRef();
    {
        clsMarkStore store;
        // A serial carries the group in its upper bits and a number in its lower ones, so these
        // two markers fall into groups 1 and 2.
        store.CreateMarker((1u << MARKER_GROUP_SHIFT) | 1, Px(50, 50), shape);
        store.CreateMarker((2u << MARKER_GROUP_SHIFT) | 1, Px(150, 50), shape);
        // Band 0 at 5, band 1 at the renderer's own 2: only band 0 reports it.
        const std::uint32_t serial =
            store.CreatePointOfInterest(POI_GROUP << MARKER_GROUP_SHIFT | 1, Px(250, 50), 5 | (2 << 5), 7);
        auto* point = static_cast<clsPointOfInterest*>(store.FindMarker(serial));
        ASSERT_NE(point, nullptr);
        clsMarkerProperty groups[MARKER_GROUPS];
        groups[1].FlagWord = 0;  // hidden
        groups[POI_GROUP].FlagWord = 0;
        // The point is created without a shape and takes this one from its group.
        groups[POI_GROUP].Shape = shape;
        s.renderer.GetContext().SetVisibleFilter(1);
        const std::unique_ptr<clsMarkerSearch> search = store.SearchMarkers(s.renderer.GetRect());
        s.renderer.DrawMarkers(search.get(), groups);
        // Group 1 and the point's group are hidden and leave no red; group 2 keeps its default
        // property and is drawn.
        EXPECT_EQ(s.Count(kRed, 40, 40, 60, 60), 0);
        EXPECT_EQ(s.At(151, 51), kRed);
        EXPECT_EQ(s.Count(kRed, 240, 40, 260, 60), 0);
        clsMarkupBand* bands = s.renderer.GetMarkupBands();
        // Hiding the group stops the drawing but not the band update. Band 0 goes from 5 to 2 and
        // lists the point, band 1 already stood at 2 and lists nothing, so the filter ends at 2 |
        // (2 << 5) = 66.
        ASSERT_EQ(bands[0].points.size(), 1u);
        EXPECT_EQ(bands[0].points[0], point);
        EXPECT_TRUE(bands[1].points.empty());
        EXPECT_EQ(point->GetMarkupFilter(), 2 | (2 << 5));
        // The group's shape also stands for the extent of a marker without one.
        const Rectangle extent = s.renderer.GetMarkerExtent(point, groups);
        EXPECT_NEAR(extent.Width(), 4000, 1);
        // The bands hold pointers to points owned by the store, so they are emptied before the
        // store is destroyed.
        s.renderer.ClearMarkupBands();
    }
    clsShape::ReleaseAndDestroy(shape);
}

TEST(RendererDrawing, NodeMarksDrawTheirShapesAtTheMarkedVerticesOnly) {
    Scene s;
    auto* mark = new clsBitmapShape("mark", renderdraw::Solid(kGreen), "");
    mark->CoreAddRef();
    // Indexed by mark number: mark 1 finds the green shape, while mark 2 lies past the end of this
    // table of two.
    clsShape* shapes[2] = {nullptr, mark};
    s.renderer.SetNodeMarkShapes(shapes, 2);
    const clsDPoint points[3] = {Px(50, 50), Px(100, 50), Px(150, 50)};
    clsDrawnObject line(0, 3, points, false);
    clsProperty property = Prop(kBlue);
    // Vertices count from 0, so this is the one at (100, 50).
    property.SetNodeMark(1, 1);
    property.SetNodeMark(2, 2);  // no shape for mark 2
    ASSERT_TRUE(property.HasNodeMarks());
    s.renderer.DrawPolylineObject(&line, &property);
    // Vertex 0 has no mark, so columns 45 to 55 around it hold no green.
    EXPECT_EQ(s.Count(kGreen, 45, 40, 56, 60), 0);
    EXPECT_EQ(s.At(101, 51), kGreen);
    EXPECT_EQ(s.Count(kGreen, 145, 40, 160, 60), 0);
    clsShape::ReleaseAndDestroy(mark);
}

TEST(RendererDrawing, AProxyShapeDrawsEveryShapeItsRulesChoose) {
    Scene s;
    auto* red = new clsBitmapShape("red", renderdraw::Solid(kRed), "");
    auto* green = new clsBitmapShape("green", renderdraw::Solid(kGreen, 2, 2), "");
    // The proxy's rules hold the two shapes, the symbol the proxy.
    auto* proxy = new clsProxyShape("either");
    // Both rules carry a default condition and both apply, so the proxy draws its shapes one after
    // the other in the order they were added.
    proxy->AddRule(red, clsShapeRuleCondition());
    proxy->AddRule(green, clsShapeRuleCondition());
    {
        clsSymbol symbol(0, Px(100, 100), proxy, 1.0, 1.0);
        s.renderer.DrawSymbol(&symbol, nullptr);
        // Drawing goes through to the chosen shapes but leaves the proxy in place as the symbol's
        // shape.
        EXPECT_EQ(symbol.GetShape(), proxy);
    }
    // Green last, over red.
    EXPECT_EQ(s.At(100, 100), kGreen);
    // The green bitmap is 2 by 2 and covers pixels 100 and 101, so the larger red one below it
    // still shows at 103.
    EXPECT_EQ(s.At(103, 103), kRed);
}

TEST(RendererDrawing, TheSymbolSizeFactorScalesAboutTheInsertionPoint) {
    for (const std::int16_t factor : {1, 3}) {
        SCOPED_TRACE(factor);
        Scene s;
        auto* square = new clsVectorShape("square");
        // The square is centred on the shape's origin and reaches 5000 units, or 5 pixels, to each
        // side, so scaling about the insertion point must keep it symmetrical.
        const std::vector<clsDPoint> corners = {clsDPoint(-5000, -5000), clsDPoint(5000, -5000), clsDPoint(5000, 5000),
                                                clsDPoint(-5000, 5000), clsDPoint(-5000, -5000)};
        square->AddElement(new clsPolyline(1, 5, corners.data(), false));
        clsSymbol symbol(0, Px(100, 100), square, 1.0, 1.0);
        s.renderer.SetSymbolSizeFactor(factor);
        const clsProperty property = Prop(kBlue);
        s.renderer.DrawSymbol(&symbol, &property);
        // With a factor of 3 the sides move to 100 - 15 = 85 and 100 + 15 = 115; the count below
        // then finds nothing in columns 0 to 84.
        EXPECT_EQ(s.At(100 - 5 * factor, 100), kBlue);
        EXPECT_EQ(s.At(100 + 5 * factor, 100), kBlue);
        EXPECT_EQ(s.Count(kBlue, 0, 0, 100 - 5 * factor, 300), 0);
    }
}

TEST(RendererDrawing, RegionsFillWithTheirHolesOrOutlineAndFarRingsAreClippedFirst) {
    struct Case {
        const char* name;
        bool filled, huge;
        gdi::Colour centre, hole, edge;
    };
    const Case cases[] = {
        {"filled", true, false, kBlue, kWhite, kBlue},
        {"outlined", false, false, kWhite, kWhite, kBlue},
        // Rings a million pixels out: clipped before they become 16-bit device points.
        {"filled, far beyond the device range", true, true, kBlue, kWhite, kBlue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        // Pushes the outer ring a million pixels out on all sides, far past the 32767 a signed
        // 16-bit coordinate can hold, while the hole stays on the canvas.
        const double far = c.huge ? 1e6 : 0;
        const std::vector<clsDPoint> outer = {Px(50 - far, 50 - far), Px(250 + far, 50 - far), Px(250 + far, 250 + far),
                                              Px(50 - far, 250 + far)};
        const std::vector<clsDPoint> hole = {Px(140, 140), Px(160, 140), Px(160, 160), Px(140, 160)};
        clsPolyRegion region;
        // PointRun takes a pointer to non-const points, hence the cast. The rings have four points
        // and do not repeat the first.
        region.UnionRing(PointRun{const_cast<clsDPoint*>(outer.data()), 4});
        region.SubtractRing(PointRun{const_cast<clsDPoint*>(hole.data()), 4});
        // The hole must survive as a ring of its own, or the pixel checks would not test what the
        // renderer does with holes.
        ASSERT_EQ(region.GetRingCount(), 2);
        const clsProperty property = Prop(kBlue, c.filled ? 0 : PROPERTY_NO_FILL);
        s.renderer.DrawRegion(&region, &property);
        EXPECT_EQ(s.At(100, 100), c.centre);
        EXPECT_EQ(s.At(150, 150), c.hole);
        // This pixel lies on the left side of the hole and is blue both as the border of the fill
        // and as an outline.
        EXPECT_EQ(s.At(140, 150), c.edge);
        // (5, 5) is outside the normal ring, which starts at 50, but inside the huge one, so it
        // shows that clipping keeps the fill up to the canvas corner.
        if (c.huge) EXPECT_EQ(s.At(5, 5), kBlue);
        else EXPECT_EQ(s.At(300, 100), kWhite);
    }
}

TEST(RendererDrawing, ShapesThatPlaceThemselvesAndDamagedRingTablesDrawWithoutRunningAway) {
    Scene s;
    // A shape whose only element is a symbol of that same shape.
    auto* loop = new clsVectorShape("loop");
    // The test's own reference keeps the shape alive when the outer symbol is destroyed, so that
    // it can still be taken apart below.
    loop->CoreAddRef();
    auto* inner = new clsSymbol(1, clsDPoint(0, 0), loop, 1.0, 1.0);
    loop->AddElement(inner);
    {
        clsSymbol symbol(0, Px(100, 100), loop, 1.0, 1.0);
        // There is no pixel check here; the point is that the call returns although the shape
        // contains itself.
        s.renderer.DrawSymbol(&symbol, nullptr);
    }
    // The inner symbol refers to the shape that contains it. Taking it out and deleting it breaks
    // that cycle before the last reference is released.
    loop->RemoveElement(inner);
    delete inner;
    clsShape::ReleaseAndDestroy(loop);
    // A ring table that counts more points than the polygon has.
    const clsDPoint points[4] = {Px(200, 50), Px(300, 50), Px(300, 150), Px(200, 150)};
    const clsRingRange rings[1] = {clsRingRange(0, 4)};
    clsNTPolygon polygon(0, rings, 1, 4, points);
    // The second range starts at point 4 and claims 5000 points, but the polygon has just points 0
    // to 3. It is set after construction, so the polygon itself starts out valid.
    const clsRingRange damaged[2] = {clsRingRange(0, 4), clsRingRange(4, 5000)};
    polygon.SetRings(2, damaged);
    const clsProperty property = Prop(kBlue, 0);
    s.renderer.DrawNTPolygon(&polygon, &property);
    // The valid first ring is still filled; this is the centre of its square.
    EXPECT_EQ(s.At(250, 100), kBlue);
}

TEST(RendererDrawing, MarkerExtentsOfOneShapeFollowEachMarkersPositionScaleAndAngle) {
    Scene s;
    auto* square = new clsVectorShape("square");
    square->CoreAddRef();
    const std::vector<clsDPoint> corners = {clsDPoint(0, 0), clsDPoint(4000, 0), clsDPoint(4000, 4000),
                                            clsDPoint(0, 4000), clsDPoint(0, 0)};
    square->AddElement(new clsPolyline(1, 5, corners.data(), false));
    {
        clsMarkStore store;
        clsMarker* plain = nullptr;
        clsMarker* moved = nullptr;
        clsMarker* doubled = nullptr;
        store.CreateExtendedMark(1, Px(50, 50), 1.0, 0, square, &plain);
        store.CreateExtendedMark(2, Px(150, 50), 1.0, 0, square, &moved);
        store.CreateExtendedMark(3, Px(250, 50), 2.0, 0, square, &doubled);
        // The plain marker comes round again after the others, so an extent remembered for the
        // shared shape must not carry over the position or scale of the marker asked about last.
        for (clsMarker* marker : {plain, moved, doubled, plain}) {
            Rectangle own;
            marker->GetExtent(own, nullptr, &s.view);
            const Rectangle cached = s.renderer.GetMarkerExtent(marker, nullptr);
            // The marker's own answer is the reference. The shape is 4000 units wide, so the
            // marker created with 2.0 differs from the other two in size as well as position.
            EXPECT_NEAR(cached.MinX(), own.MinX(), 1e-6);
            EXPECT_NEAR(cached.MinY(), own.MinY(), 1e-6);
            EXPECT_NEAR(cached.Width(), own.Width(), 1e-6);
            EXPECT_NEAR(cached.Height(), own.Height(), 1e-6);
        }
    }
    clsShape::ReleaseAndDestroy(square);
}

TEST(RendererDrawing, AnAreaTableThatHidesUnlistedAreasKeepsMarkersInsideTheListedCoverages) {
    // Area 2 covers (50, 50) - (150, 150); a marker inside it and one outside.
    clsCoreDoc* doc = new clsCoreDoc;
    // The previous document is kept and put back at the end; the test for a symbol without a shape
    // depends on there being no current document.
    clsCoreDoc* previous = GetCoreApp()->SetDoc(doc);
    {
        memworld::MemoryWorld world(*doc);
        clsArea* area = world.MakeArea(2);
        // The corners are the bottom-left and top-right ones, given that y grows downwards on the
        // device.
        memworld::SetRectangleRegion(area->GetCoverage(), Rectangle(Px(50, 150), Px(150, 50)));
        auto* shape = new clsBitmapShape("dot", renderdraw::Solid(kRed), "");
        shape->CoreAddRef();
        for (const bool listed : {false, true}) {
            SCOPED_TRACE(listed);
            Scene s;
            clsSortedList table(static_cast<std::int16_t>(sizeof(clsAreaPropertyEntry)), &CompareAreaPropertyEntries);
            clsAreaPropertyEntry hidden{0x7FFFFFFF, clsAreaProperty{}};
            // This entry hides what the table does not list, while the entry for area 2 keeps the
            // default property and stays visible.
            hidden.Property.Visible = 0;
            const clsAreaPropertyEntry shown{2, clsAreaProperty{}};
            table.Add(&hidden);
            table.Add(&shown);
            clsQueryContext& context = s.renderer.GetContext();
            context.SetVisibleFilter(1);
            if (listed) context.SetAreaPropertyList(&table);
            // Comes after the filter and the table are set, so that nothing the context cached
            // earlier takes part in the drawing.
            context.ResetCache();
            clsMarkStore store;
            store.CreateMarker((1u << MARKER_GROUP_SHIFT) | 1, Px(100, 100), shape);
            store.CreateMarker((1u << MARKER_GROUP_SHIFT) | 2, Px(200, 100), shape);
            clsMarkerProperty groups[MARKER_GROUPS];
            const std::unique_ptr<clsMarkerSearch> search = store.SearchMarkers(s.renderer.GetRect());
            s.renderer.DrawMarkers(search.get(), groups);
            EXPECT_EQ(s.At(101, 101), kRed);
            // Without the table both markers show; with it, the one at (200, 100) lies outside
            // area 2 and is left out.
            EXPECT_EQ(s.At(201, 101), listed ? kWhite : kRed);
            // The table is declared after the scene and so is destroyed first; the context must
            // let go of it while it still exists.
            context.SetAreaPropertyList(nullptr);
        }
        clsShape::ReleaseAndDestroy(shape);
    }
    // The world on top of the document has already gone with the inner scope, and the application
    // lets go of the document here, before it is deleted.
    GetCoreApp()->SetDoc(previous);
    delete doc;
}
