/*
 * Exercises the marker store of a document through its public calls: serials, extents, change
 * notices, searches, tracking of feature vertices and creation from automation arrays. A fixture
 * makes its own document the current one, keeps features in a world in memory and records the
 * rectangle of each change notice, so a test can compare what the store returns, what it announces
 * and what a search finds. Tracking tests put a line, polygon, text or symbol in place, hang
 * markers on its vertices, change the geometry and then hand the store a notice, after which
 * index, position and grid entry must agree. The array tests fill host arrays by hand and read the
 * assigned serials back out of them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <set>
#include <vector>

#include "core/automation/OAHAD.h"
#include "core/automation/OAPOINT.h"
#include "core/automation/OAWRAP.h"
#include "core/document/COREDOC.h"
#include "core/objects/DIM.h"
#include "core/objects/FEATURE.h"
#include "core/objects/FLIST.h"
#include "core/objects/NTPOLY.h"
#include "core/objects/SHAPE.h"
#include "core/objects/SYMBOL.h"
#include "core/objects/TEXT.h"
#include "core/objects/tests/memory_world.h"
#include "core/storage/MARKSTG.h"
#include "core/view/COREAPP.h"
#include "platform/testing/testing.h"
#include "platform/ui/prompter.h"

namespace {

// Area given to a feature that arrives without one; the world in memory is built for the same
// number, so both must change together.
constexpr std::int32_t MARK_AREA = 7;
// A full turn is 2^32 in a binary angle, so 0x40000000 is 90 degrees and QUARTER / 2 is 45. The
// type is signed: -QUARTER stands for 270 degrees.
constexpr BinaryAngle QUARTER = 0x40000000;
// World units are micrometres: V turns a metre into 1e6 of them, so a kilometre is 1e9.
constexpr double KM = 1e9;

// Takes raw world units, for tests that work with extents of a few units. The last argument is the
// precision, which a marker must hand back unchanged with its position.
clsDPoint P(double x, double y) { return clsDPoint(x, y, UNASSIGNED_DOUBLE, 3); }
// In metres: features keep their points to the millimetre.
clsDPoint V(double x, double y) { return P(x * 1e6, y * 1e6); }

// Every change notice of the store, with its rectangle.
struct Notices {
    std::vector<Rectangle> rects;
    static void Callback(std::int32_t code, void* parameter, void*, void* context, bool*) {
        // Copies the rectangle, as the parameter belongs to the sender and need not outlive the
        // call. Notices with another code are passed over, so the size of rects counts marker
        // changes alone.
        if (code == NOTIFY_MARKERS_CHANGED) static_cast<Notices*>(context)->rects.push_back(*static_cast<Rectangle*>(parameter));
    }
};

// A current document with the store it owns; features are held by its world in memory.
struct MarkStoreTest : ::testing::Test {
    MarkStoreTest() {
        // Member initializers have run by now, so the nullptr given to previous is overwritten
        // here and the destructor restores the real predecessor. Without that the application
        // would go on pointing at a document that has been destroyed.
        previous = GetCoreApp()->SetDoc(&doc);
        store().AddHandler(&heard, Notices::Callback);
    }
    ~MarkStoreTest() override { GetCoreApp()->SetDoc(previous); }

    clsMarkStore& store() { return *doc.GetMarkStore(); }
    template <class T>
    T* Held(T* feature) {
        // A feature that already has an area keeps it, which lets a test fix the key first, hang
        // markers on it and add the feature later under that same key.
        if (feature->GetAreaID() == UNASSIGNED_LONG) feature->SetAreaID(MARK_AREA);
        EXPECT_EQ(doc.AddFeature(feature), DOC_DONE);
        return feature;
    }
    clsFeature* Line(std::vector<clsDPoint> points, bool closed) {
        return Held(new clsFeature(0, static_cast<std::int32_t>(points.size()), points.data(), closed));
    }
    // Goes by the feature's key alone, so it also works for a feature the document does not hold
    // yet; the marker is then pending. Serial 0 asks for the next number in group 0, and
    // 0x02000000 for the next one in group 2.
    clsMarker* Track(clsDrawnObject* feature, std::int32_t index, std::uint16_t flags, std::uint32_t serial = 0) {
        clsMarker* marker = nullptr;
        EXPECT_NE(store().CreateTrackingMark(serial, feature->GetKey(), index, flags, nullptr, &marker), 0u);
        return marker;
    }
    // Hands the store a change record directly, without the feature taking part. The caller
    // therefore has to make first and count agree with the change it made to the points.
    void Tell(std::int32_t code, clsFeature* feature, std::int32_t first, std::int32_t count) {
        clsFeatureChangeRecord record{feature, first, count, 0};
        store().OnFeatureNotify(code, &record);
    }
    // Collects serials into a set, so the order in which the search walks its cells does not
    // matter, and a marker met twice would count once. Next answers 0 as long as it delivers a
    // marker.
    std::set<std::uint32_t> Search(const Rectangle& rect) {
        std::set<std::uint32_t> found;
        auto search = store().SearchMarkers(rect);
        clsMarker* marker = nullptr;
        while (search->Next(&marker) == 0) found.insert(marker->GetID());
        return found;
    }

    // Must stand before world, which is constructed from it; destruction then runs the other way
    // round and the world goes first.
    clsCoreDoc doc;
    memworld::MemoryWorld world{doc, MARK_AREA};
    clsCoreDoc* previous = nullptr;
    Notices heard;
};

// A shape with bounds from (-10, -5) to (10, 5), held by a dictionary for the test's life.
struct ShapeHolder {
    ShapeHolder() {
        shape = new clsVectorShape("Box");
        // The last two arguments are width and height, not the far corner: -10 + 20 gives 10 and
        // -5 + 10 gives 5.
        shape->SetBounds(Rectangle(-10, -5, 20, 10));
        dictionary.Add(shape);
    }
    clsShapeDictionary dictionary;
    clsShape* shape;
};

// Compares corners, where Rectangle is built from a corner and a size, so the expected values can
// be read straight off as positions plus or minus a shape's reach.
void ExpectRect(const Rectangle& r, double x0, double y0, double x1, double y1) {
    EXPECT_NEAR(r.MinX(), x0, 1e-6);
    EXPECT_NEAR(r.MinY(), y0, 1e-6);
    EXPECT_NEAR(r.MaxX(), x1, 1e-6);
    EXPECT_NEAR(r.MaxY(), y1, 1e-6);
}

}  // namespace

// ---- Markers ----

TEST(Marker, ExtentsAndAccessors) {
    ShapeHolder box;
    Rectangle r;
    clsMarker plain(1, P(5000, 7000));
    // Without a shape a marker still covers one unit from its position, 5000 to 5001, so that it
    // can be found and redrawn. With a shape the bounds are laid around the position: 5000 - 10 =
    // 4990 and 7000 - 5 = 6995.
    ExpectRect(plain.GetExtent(r), 5000, 7000, 5001, 7001);
    ExpectRect(plain.GetExtent(r, box.shape), 4990, 6995, 5010, 7005);

    clsExtendedMarker turned(2, P(0, 0), box.shape);
    turned.SetScale(2.0);
    turned.SetAngle(QUARTER);
    // The box reaches 10 sideways and 5 up. A quarter turn swaps these to 5 and 10, and scale 2
    // doubles them to 10 and 20.
    ExpectRect(turned.GetExtent(r), -10, -20, 10, 20);

    turned.SetScale(1.2345);
    // A scale is kept to three decimals: 1.2345 reads back as 1.234. Comparing a stored scale with
    // the value passed in can therefore fail.
    EXPECT_DOUBLE_EQ(turned.GetScale(), 1.234);
    turned.SetScale(1.0);
    turned.SetAngle(0);
    EXPECT_FALSE(turned.IsTransformed());

    clsTrackingMarker tracking(3, P(0, 0), nullptr);
    // The index is held to the range 0 to 32767: 40000 is cut to the top and -3 raised to 0,
    // rather than wrapping round to some other vertex.
    const struct { std::int32_t in, stored; } indexes[] = {{40000, 32767}, {-3, 0}, {12, 12}};
    for (const auto& c : indexes) {
        tracking.SetPointIndex(c.in);
        EXPECT_EQ(tracking.GetPointIndex(), c.stored) << c.in;
    }
    clsShapedMarker shaped(4, P(0, 0), box.shape);
    clsPointOfInterest poi(5, P(0, 0));
    // The list type is spelled out because the four pointers have different types and the compiler
    // could not deduce a common one. None of these kinds follows a vertex, so each has to answer
    // MARKER_NO_INDEX instead of 0, which would be a real vertex.
    for (const clsMarker* m : std::initializer_list<const clsMarker*>{&plain, &shaped, &turned, &poi})
        EXPECT_EQ(m->GetPointIndex(), MARKER_NO_INDEX) << m->GetClassID();
    EXPECT_EQ(plain.GetPosition().precision, 3);
}

TEST(Marker, BitmapExtentWithAViewIgnoresScaleAndAngle) {
    auto* bitmap = new clsBitmapShape("Pin");
    bitmap->SetBounds(Rectangle(-4, -4, 8, 8));
    clsShapeDictionary dictionary;
    dictionary.Add(bitmap);
    clsViewTransform view;
    view.SetScale(1000.0);
    clsExtendedMarker marker(1, P(100000, 200000), bitmap);
    Rectangle plain, turned;
    marker.GetExtent(plain, nullptr, &view);
    // Scale and angle are changed between two measurements of the same marker, and with the view
    // both must give the same rectangle. Without a view the 8 unit square scaled by 3 and turned
    // by 45 degrees would be about 33.9 wide; the last check asks just for more than 8.
    marker.SetScale(3.0);
    marker.SetAngle(QUARTER / 2);
    marker.GetExtent(turned, nullptr, &view);
    ExpectRect(turned, plain.MinX(), plain.MinY(), plain.MaxX(), plain.MaxY());
    Rectangle unviewed;
    marker.GetExtent(unviewed);
    EXPECT_GT(unviewed.Width(), 8.0) << "without a view the bitmap's bounds are scaled like any shape's";
}

TEST(MarkupWords, DefaultAndNormalized) {
    // The word holds five fields of five bits: 0x210842 is the value 2 in each of them, at bits 0,
    // 5, 10, 15 and 20. Normalizing leaves 0 and 31 alone and turns the other values tried, 2 and
    // 5, into 1, so 0x210842 becomes 0x108421. Bits 25 to 30 lie above the fields and pass through
    // unchanged.
    EXPECT_EQ(PackDefaultMarkerStyles(), 0x210842);
    const struct { std::int32_t in, out; } cases[] = {
        {0, 0}, {0x7E000000, 0x7E000000}, {0x210842, 0x108421}, {31 | (5 << 5), 31 | (1 << 5)}, {0x1FFFFFF, 0x1FFFFFF}};
    for (const auto& c : cases) EXPECT_EQ(NormalizeMarkupFilter(c.in), c.out) << std::hex << c.in;
}

// ---- Serials and ranges ----

TEST_F(MarkStoreTest, SerialRules) {
    // The top eight bits of a serial are its group, the lower 24 its number. Number 0 asks for the
    // one after the highest in the group, not for the first gap: once 0x10 is taken the next is
    // 0x11, although 3 is free.
    const clsDPoint at = P(0, 0);
    EXPECT_EQ(store().CreateSimpleMarker(0x03000000, at), 0x03000001u);
    EXPECT_EQ(store().CreateSimpleMarker(0x03000000, at), 0x03000002u);
    EXPECT_EQ(store().CreateSimpleMarker(0x03000010, at), 0x03000010u);
    EXPECT_EQ(store().CreateSimpleMarker(0x03000000, at), 0x03000011u);
    EXPECT_EQ(store().CreateSimpleMarker(0x03000010, at), 0u) << "an existing serial";
    EXPECT_EQ(store().CreateSimpleMarker(0xFF000007, at), 0u) << "group 255 is for points of interest";
    EXPECT_EQ(store().CreateSimpleMarker(0x04FFFFFF, at), 0x04FFFFFFu);
    // The highest number is taken, so there is no next one, and the call fails even though the
    // group holds a single marker. Adding 1 without this check would carry into the group bits and
    // give 0x05000000.
    EXPECT_EQ(store().CreateSimpleMarker(0x04000000, at), 0u) << "a full group does not spill into the next";
    EXPECT_EQ(store().CreatePointOfInterest(0, at, 0, 0), 0xFF000001u);
    EXPECT_EQ(store().CreatePointOfInterest(5, at, 0, 0), 0xFF000005u);
    EXPECT_EQ(store().CreatePointOfInterest(0, at, 0, 0), 0xFF000006u);
    // The group bits passed for a point of interest are replaced by 255, so this asks for
    // 0xFF000005, made three lines earlier.
    EXPECT_EQ(store().CreatePointOfInterest(0x01000005, at, 0, 0), 0u) << "taken as 0xFF000005";
    EXPECT_TRUE(store().MarkExists(0x03000011));
    EXPECT_FALSE(store().MarkExists(0x03000012));
    // Four in group 3, one in group 4 and three points of interest; refused calls leave nothing
    // behind.
    EXPECT_EQ(store().GetMarkerCount(), 8);
}

TEST_F(MarkStoreTest, RangesAcrossGroups) {
    // The serial doubles as the x position, which lets the rectangle of a removed range be worked
    // out from its end serials.
    for (std::uint32_t serial : {0x01000001u, 0x01000005u, 0x01000009u, 0x02000001u, 0x02000004u, 0x02000008u})
        ASSERT_EQ(store().CreateSimpleMarker(serial, P(serial, 0)), serial);
    // Both ends belong to the range, and it runs on from group 1 into group 2. The last argument
    // chooses what the set holds: serials when false, markers when true, and GetAt must be given a
    // variable of the matching type.
    auto set = store().MarkersInRange(0x01000005, 0x02000004, false);
    std::vector<std::uint32_t> serials;
    for (std::int32_t i = 0; i < set->GetCount(); ++i) {
        std::uint32_t s = 0;
        set->GetAt(i, &s);
        serials.push_back(s);
    }
    EXPECT_EQ(serials, (std::vector<std::uint32_t>{0x01000005, 0x01000009, 0x02000001, 0x02000004}));
    auto markers = store().MarkersInRange(0x01000005, 0x02000004, true);
    ASSERT_EQ(markers->GetCount(), 4);
    clsMarker* first = nullptr;
    markers->GetAt(0, &first);
    EXPECT_EQ(first, store().FindMarker(0x01000005));

    heard.rects.clear();
    EXPECT_EQ(store().UnmarkRange(0x01000005, 0x02000004), 4);
    ASSERT_EQ(heard.rects.size(), 1u) << "one notice with the union";
    ExpectRect(heard.rects[0], 0x01000005, 0, 0x02000004 + 1, 1);
    EXPECT_TRUE(store().MarkExists(0x01000001));
    EXPECT_TRUE(store().MarkExists(0x02000008));
    // One is left to remove here: of group 2, the range above already took 0x02000001 and
    // 0x02000004, which leaves 0x02000008.
    EXPECT_EQ(store().UnmarkGroup(0x02000000), 1);
    // Group numbers end at 255, so 256 names no single group; the walk given it still meets the
    // marker left in group 1 before it answers LIST_END.
    clsMarkerGroupIterator it(store(), 256);
    clsMarker* m = nullptr;
    ASSERT_EQ(it.Next(&m), 0);
    EXPECT_EQ(m->GetID(), 0x01000001u);
    EXPECT_EQ(it.Next(&m), LIST_END);
}

TEST_F(MarkStoreTest, ChangesAnnounceOldAndNewExtents) {
    ShapeHolder box;
    clsMarker* marker = nullptr;
    const std::uint32_t serial = store().CreateExtendedMark(0, P(1000, 1000), 1.0, 0, box.shape, &marker);
    ASSERT_NE(serial, 0u);
    heard.rects.clear();
    // A move sends two notices, first the extent left behind and then the new one, since both
    // places need redrawing. One union of the two would also cover all the ground between them.
    EXPECT_EQ(store().PositionMarker(marker, P(5000, 5000)), 1);
    ASSERT_EQ(heard.rects.size(), 2u);
    ExpectRect(heard.rects[0], 990, 995, 1010, 1005);
    ExpectRect(heard.rects[1], 4990, 4995, 5010, 5005);
    EXPECT_EQ(Search(Rectangle(4000, 4000, 2000, 2000)), std::set<std::uint32_t>{serial});
    EXPECT_TRUE(Search(Rectangle(900, 900, 200, 200)).empty()) << "the grid follows the move";
    // Half sizes 10 and 5 become 10 and 20 after the quarter turn and doubling, hence 4980 to 5020
    // in y.
    EXPECT_EQ(store().SetMarkerScaleAndAngle(marker, 2.0, QUARTER), 1);
    ExpectRect(heard.rects.back(), 4990, 4980, 5010, 5020);
    heard.rects.clear();
    // A null shape leaves the marker with no more than a spot at (5000, 5000). That lies inside
    // its former extent, so the union equals the old rectangle.
    EXPECT_EQ(store().ChangeMarker(marker, nullptr), 1);
    ASSERT_EQ(heard.rects.size(), 1u) << "one notice with the union of the old and new extents";
    ExpectRect(heard.rects[0], 4990, 4980, 5010, 5020);
    EXPECT_EQ(store().RemoveMarker(marker), 1);
    EXPECT_TRUE(Search(Rectangle(4000, 4000, 2000, 2000)).empty());
}

TEST_F(MarkStoreTest, PositionsThatAreNotFiniteAreRefused) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    ShapeHolder box;
    // One coordinate at a time is bad, in x and in y, so a check of x alone would let two of the
    // four through.
    for (const clsDPoint& bad : {P(nan, 5), P(5, nan), P(inf, 0), P(0, -inf)}) {
        EXPECT_EQ(store().CreateSimpleMarker(0, bad), 0u);
        EXPECT_EQ(store().CreateMarker(0, bad, box.shape), 0u);
        EXPECT_EQ(store().CreateExtendedMark(0, bad, 2.0, QUARTER, box.shape), 0u);
        EXPECT_EQ(store().CreatePointOfInterest(0, bad, 0, 0), 0u);
    }
    EXPECT_EQ(store().GetMarkerCount(), 0);
    // The first marker placed fixes where the grid's cells lie. A NaN taken as that origin would
    // carry into each later cell calculation, and good markers could no longer be found.
    EXPECT_EQ(store().GetGrid().GetCellCount(), 0) << "no origin taken from a bad position";
    clsMarker* marker = nullptr;
    const std::uint32_t serial = store().CreateSimpleMarker(0, P(10, 10), &marker);
    // A refused move answers 0 and leaves both the position and the grid entry as they were, so
    // the search below still finds the marker at its old place.
    EXPECT_EQ(store().PositionMarker(marker, P(nan, 0)), 0);
    EXPECT_TRUE(marker->GetPosition() == P(10, 10));
    EXPECT_EQ(Search(Rectangle(0, 0, 100, 100)), std::set<std::uint32_t>{serial});
}

// ---- Searches ----

TEST_F(MarkStoreTest, CountryWideSearchFindsEveryMarker) {
    // 1,200 km by 1,000 km: far more cells than a search probes one by one.
    std::set<std::uint32_t> made;
    // 120 markers, 100 km apart, with cells of one kilometre: each has a cell of its own and the
    // rectangle spans over a million cells, nearly all of them empty.
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 10; ++j) made.insert(store().CreateSimpleMarker(0, P(i * 100 * KM, j * 100 * KM)));
    EXPECT_EQ(Search(Rectangle(-KM, -KM, 1200 * KM, 1000 * KM)), made);
    // Reaches from -1 to 149 km on both axes, so the markers at 0 and 100 km match: two by two
    // makes four.
    const std::set<std::uint32_t> corner = Search(Rectangle(-KM, -KM, 150 * KM, 150 * KM));
    EXPECT_EQ(corner.size(), 4u);
}

TEST_F(MarkStoreTest, MarkersFortyThousandKilometresApart) {
    const std::uint32_t home = store().CreateSimpleMarker(0, P(0, 0));
    // This lies 40,000 cells from the first marker, more than the 32,767 a signed 16-bit cell
    // number could count.
    const std::uint32_t east = store().CreateSimpleMarker(0, P(40000 * KM, 0));
    const std::uint32_t west = store().CreateSimpleMarker(0, P(-40000 * KM, -40000 * KM));
    EXPECT_EQ(store().GetGrid().GetCellCount(), 3) << "no two share a cell";
    EXPECT_EQ(Search(Rectangle(-10, -10, 20, 20)), std::set<std::uint32_t>{home});
    EXPECT_EQ(Search(Rectangle(40000 * KM - 10, -10, 20, 20)), std::set<std::uint32_t>{east});
    EXPECT_EQ(Search(Rectangle(-40000 * KM - 10, -40000 * KM - 10, 20, 20)), std::set<std::uint32_t>{west});
    // Divided by the cell size these bounds are still around 1e291, beyond any integer type. The
    // search has to cope without turning them into cell numbers as they stand.
    EXPECT_EQ(Search(Rectangle(-1e300, -1e300, 2e300, 2e300)), (std::set<std::uint32_t>{home, east, west}));
}

// A symbol near its cell's edge is drawn in the next cell too: searches there must meet it,
// however the cells it reaches into are made.
TEST_F(MarkStoreTest, SearchesMeetSymbolsReachingIntoTheNextCell) {
    ShapeHolder box;  // 10 either side, 5 above and below
    const std::uint32_t origin = store().CreateSimpleMarker(0, P(0, 0));  // cells end KM / 2 from here
    // Reaches 10 to the east, so it ends at KM / 2 + 6, six units into the next cell. A search
    // starting one unit past the edge must meet it, and one starting seven units past must not.
    const std::uint32_t east = store().CreateMarker(0, P(KM / 2 - 4, 0), box.shape);
    // Reaches 5 down from two units above the lower edge, so it ends three units below it, where
    // no marker stands and no cell exists.
    const std::uint32_t south = store().CreateMarker(0, P(0, -KM / 2 + 2), box.shape);
    const std::uint32_t beyond = store().CreateSimpleMarker(0, P(KM / 2 + 100, 0));  // the next cell, made
    using Found = std::set<std::uint32_t>;
    // One cell holds origin, east and south, the other holds beyond. A shape reaching over an edge
    // makes no cell of its own, so a search cannot rely on the cells it covers being there.
    EXPECT_EQ(store().GetGrid().GetCellCount(), 2);
    EXPECT_EQ(Search(Rectangle(KM / 2 + 1, -1, 2, 2)), Found{east});
    EXPECT_EQ(Search(Rectangle(KM / 2 + 7, -1, 2, 2)), Found{});
    EXPECT_EQ(Search(Rectangle(KM / 2 + 1, -1, 200, 2)), (Found{east, beyond}));
    EXPECT_EQ(Search(Rectangle(-1, -KM / 2 - 3, 2, 1)), Found{south}) << "into a cell that was never made";
    EXPECT_EQ(Search(Rectangle(-1, -1, 2, 2)), (Found{origin}));
}

// ---- Tracking ----

TEST_F(MarkStoreTest, TrackingModesOnLines) {
    clsFeature* open = Line({V(0, 0), V(1000, 0), V(1000, 1000)}, false);
    clsFeature* closed = Line({V(0, 0), V(1000, 0), V(1000, 1000)}, true);
    // The closing segment of the triangle runs from the last vertex back to the first. It comes
    // into vertex 0 and goes out of vertex 2, which is why both closed cases expect this angle. At
    // the open line's middle vertex, east comes in and north goes out, and halfway between is
    // QUARTER / 2.
    const BinaryAngle east = 0, north = QUARTER, southWest = V(1000, 1000).BinaryAngleTo(V(0, 0));
    const struct {
        clsFeature* feature;
        std::int32_t index;
        std::uint16_t mode;
        BinaryAngle angle;
    } cases[] = {
        {open, 0, TRACK_MODE_BISECTOR, east},        // no previous: along the first segment
        {open, 2, TRACK_MODE_BISECTOR, north},       // no next: along the last segment
        {open, 1, TRACK_MODE_NEXT, north},
        {open, 1, TRACK_MODE_PREVIOUS, east},
        {open, 1, TRACK_MODE_BISECTOR, QUARTER / 2},
        {open, 1, TRACK_MODE_KEEP, 0},
        {closed, 0, TRACK_MODE_PREVIOUS, southWest},  // the closing segment comes in
        {closed, 2, TRACK_MODE_NEXT, southWest},
    };
    for (const auto& c : cases) {
        clsMarker* marker = Track(c.feature, c.index, c.mode);
        ASSERT_NE(marker, nullptr);
        EXPECT_EQ(marker->GetAngle(), c.angle) << c.index << " mode " << c.mode;
        // The expected position is read back from the feature and not taken from the literals, so
        // any rounding the feature applied to its points is the same on both sides.
        clsDPoint vertex;
        c.feature->GetPoint(c.index, &vertex);
        EXPECT_TRUE(marker->GetPosition() == vertex);
        EXPECT_EQ(marker->GetFlags() & TRACK_PENDING, 0);
    }
}

TEST_F(MarkStoreTest, TrackingTextsAndSymbolsTakeTheirAngle) {
    auto* symbol = Held(new clsSymbol(0, V(300, 400)));
    symbol->SetAngle(QUARTER / 4);
    // A symbol or text has no segments to follow, so TRACK_MODE_NEXT and TRACK_MODE_BISECTOR both
    // end up with the feature's own angle. TRACK_MODE_KEEP is the exception and leaves the new
    // marker at 0.
    clsMarker* onSymbol = Track(symbol, 0, TRACK_MODE_NEXT);
    EXPECT_EQ(onSymbol->GetAngle(), QUARTER / 4);
    clsMarker* kept = Track(symbol, 0, TRACK_MODE_KEEP);
    EXPECT_EQ(kept->GetAngle(), 0) << "TRACK_MODE_KEEP keeps the marker's angle";

    auto* text = Held(new clsText(0, nullptr, V(700, 800)));
    text->SetAngle(-QUARTER);
    clsMarker* onText = Track(text, 0, TRACK_MODE_BISECTOR);
    EXPECT_EQ(onText->GetAngle(), -QUARTER);
    EXPECT_TRUE(onText->GetPosition() == V(700, 800));
}

TEST_F(MarkStoreTest, PendingMarkersAndTheirCounts) {
    auto* line = new clsFeature(0, 2, std::vector<clsDPoint>{V(10, 10), V(20, 10)}.data(), false);
    line->SetAreaID(MARK_AREA);
    line->SetID(42);  // not in the document yet
    clsMarker* first = Track(line, 1, 0);
    // Index 5 is past the end of a line with two points. It is accepted because a pending marker
    // has no geometry to be checked against yet.
    clsMarker* second = Track(line, 5, 0);
    EXPECT_EQ(store().GetPendingCount(line->GetKey()), 2);
    EXPECT_NE(first->GetFlags() & TRACK_PENDING, 0);
    EXPECT_TRUE(Search(Rectangle(V(-5, -5), 10e6, 10e6)).empty()) << "a pending marker is not in the grid";

    // Pending markers are counted per feature key. Were the count not lowered here, the key would
    // seem to have a marker waiting after the last one was placed or removed.
    EXPECT_EQ(store().RemoveMarker(second), 1);
    EXPECT_EQ(store().GetPendingCount(line->GetKey()), 1) << "a pending marker gives up its count";

    Held(line);
    store().PlacePending(line);
    EXPECT_EQ(store().GetPendingCount(line->GetKey()), 0);
    EXPECT_TRUE(first->GetPosition() == V(20, 10));
    EXPECT_EQ(Search(Rectangle(V(15, 5), 10e6, 10e6)), std::set<std::uint32_t>{first->GetID()});

    // The feature is in the document now, so the marker is placed at once and never enters the
    // count. Its removal must not lower the count either, or it would fall below zero.
    clsMarker* placed = Track(line, 0, 0);
    EXPECT_EQ(store().GetPendingCount(line->GetKey()), 0);
    EXPECT_EQ(store().RemoveMarker(placed), 1);
    EXPECT_EQ(store().GetPendingCount(line->GetKey()), 0) << "a placed marker changes nothing";

    // Retargeting by index keeps the feature.
    EXPECT_EQ(store().TargetMarkIndex(first->GetID(), 0, 0), 1);
    EXPECT_TRUE(first->GetPosition() == V(10, 10));
    EXPECT_EQ(store().TargetMark(0x09000001, line->GetKey(), 0, 0), 0) << "unknown serial";
    const std::uint32_t plain = store().CreateSimpleMarker(0, V(0, 0));
    EXPECT_EQ(store().TargetMark(plain, line->GetKey(), 0, 0), 0) << "not a tracking marker";
}

TEST_F(MarkStoreTest, PointsMovedPlacesMarkersNearTheChange) {
    clsFeature* line = Line({V(0, 0), V(100, 0), V(200, 0), V(300, 0), V(400, 0)}, false);
    clsMarker* near = Track(line, 2, 0);
    clsMarker* far = Track(line, 4, 0);
    // Moved quietly: the store hears only the notice given here, not the line's own.
    line->SuspendNotifications();
    line->SetPoint(2, V(200, 50));
    line->SetPoint(4, V(400, 50));
    line->ResumeNotifications();
    // First 2 and count 1 reach the markers on vertices 1 to 3. The neighbours belong to it
    // because a moved vertex also turns the segments beside it, and a marker's angle can come from
    // those. Vertex 4 was moved too but not reported, so its marker shows whether the range is
    // kept.
    Tell(NOTIFY_POINT_MOVED, line, 2, 1);
    EXPECT_TRUE(near->GetPosition() == V(200, 50));
    EXPECT_TRUE(far->GetPosition() == V(400, 0)) << "outside first - 1 .. first + count";
    Tell(NOTIFY_POINT_MOVED, line, 0, 0);
    EXPECT_TRUE(far->GetPosition() == V(400, 50)) << "count 0 places every marker";
}

TEST_F(MarkStoreTest, DeletedVerticesShiftLaterMarkers) {
    std::vector<clsDPoint> points;
    for (int i = 0; i < 9; ++i) points.push_back(V(i * 100, 0));
    clsFeature* line = Line(points, false);
    clsMarker* doomed = Track(line, 3, TRACK_DELETE_WITH_VERTEX);
    clsMarker* snapped = Track(line, 3, 0);
    clsMarker* kept = Track(line, 3, TRACK_KEEP_INDEX);
    clsMarker* later = Track(line, 5, 0);
    clsMarker* before = Track(line, 1, 0);
    // The serial is taken beforehand, as the marker is gone after the notice and its pointer must
    // not be used again.
    const std::uint32_t doomedSerial = doomed->GetID();

    // Vertices 2 and 3 go; vertex 4 (at 400) is now nearest the marker that stood on 3.
    line->RemovePoints(2, 3);
    // Ten metres from the vertex at 400 and 290 from the one at 100, so the nearest remaining
    // vertex is beyond doubt. That vertex has index 2 now that two points before it are gone.
    store().PositionMarker(snapped, V(390, 0));
    Tell(NOTIFY_POINTS_REMOVED, line, 2, 2);
    EXPECT_FALSE(store().MarkExists(doomedSerial));
    EXPECT_EQ(snapped->GetPointIndex(), 2);
    EXPECT_TRUE(snapped->GetPosition() == V(400, 0));
    EXPECT_EQ(kept->GetPointIndex(), 3) << "flag 4 keeps the index";
    // Index 5 lay behind the two deleted vertices and drops by 2; the marker stays at 500. The
    // marker on vertex 1 lay before them and keeps its index.
    EXPECT_EQ(later->GetPointIndex(), 3);
    EXPECT_TRUE(later->GetPosition() == V(500, 0)) << "still on the vertex it tracked";
    EXPECT_EQ(before->GetPointIndex(), 1);
    EXPECT_EQ(store().GetTrackingCount(), 4);
}

TEST_F(MarkStoreTest, ReplacedGeometryResnapsUnlessFlagFour) {
    clsFeature* line = Line({V(0, 0), V(100, 0), V(200, 0)}, false);
    clsMarker* snapping = Track(line, 2, 0);
    clsMarker* keeping = Track(line, 2, TRACK_KEEP_INDEX);
    line->ReversePoints();
    // Reversed, the points run 200, 100, 0. The marker standing at 200 finds its nearest vertex at
    // index 0 and stays in place, while the one that keeps index 2 is carried to 0.
    Tell(NOTIFY_REVERSED, line, 0, 0);
    EXPECT_EQ(snapping->GetPointIndex(), 0);
    EXPECT_TRUE(snapping->GetPosition() == V(200, 0));
    EXPECT_EQ(keeping->GetPointIndex(), 2);
    EXPECT_TRUE(keeping->GetPosition() == V(0, 0));
    store().OnFeatureNotify(NOTIFY_MOVED, line);  // a feature parameter, not a record
    EXPECT_EQ(snapping->GetPointIndex(), 0);
}

TEST_F(MarkStoreTest, DestroyedFeatureDropsMarkersUnlessFlagSixteen) {
    clsFeature* line = Line({V(0, 0), V(100, 0)}, false);
    const std::uint32_t gone = Track(line, 1, 0)->GetID();
    // With this flag the marker outlives its feature as a mark at the last position. It loses its
    // target, so the tracking count falls to 0 while the serial remains.
    clsMarker* stays = Track(line, 1, TRACK_KEEP_ON_DESTROY);
    store().OnFeatureNotify(NOTIFY_REMOVING, line);
    EXPECT_FALSE(store().MarkExists(gone));
    ASSERT_TRUE(store().MarkExists(stays->GetID()));
    EXPECT_TRUE(stays->GetPosition() == V(100, 0));
    clsObjectKey target;
    EXPECT_FALSE(store().GetTarget(stays, &target));
    EXPECT_EQ(store().GetTrackingCount(), 0);
}

TEST_F(MarkStoreTest, EveryFeatureNoticeReachesItsFeature) {
    // The marker tracks vertex 0 and is then moved beside vertex 2: a replacement snaps it
    // there, a drop destroys it, any other notice leaves it alone.
    enum Parameter { FEATURE, CHANGE, REPLACEMENT, MERGE };
    // REPLACE moves the marker to index 2, as (90, 90) is about 14 metres from the corner (100,
    // 100) and much further from the others. NOTHING leaves index 0 together with the position
    // (90, 90), a pair that a placement would have corrected.
    enum Action { REPLACE, DROP, NOTHING };
    const struct {
        std::int32_t code;
        Parameter parameter;
        Action action;
    } cases[] = {
        {0x60001, FEATURE, NOTHING},
        {NOTIFY_REMOVING, FEATURE, DROP},
        {NOTIFY_WRAPPER_REATTACH, REPLACEMENT, DROP},
        {NOTIFY_POINTS_ADDED, CHANGE, REPLACE},
        {NOTIFY_REVERSED, CHANGE, REPLACE},
        {NOTIFY_ROTATED, CHANGE, REPLACE},
        {NOTIFY_REBIND, CHANGE, REPLACE},
        {NOTIFY_CLOSED_CHANGED, CHANGE, REPLACE},
        {NOTIFY_COMMITTED, FEATURE, REPLACE},
        {NOTIFY_MOVED, FEATURE, REPLACE},
        {NOTIFY_TRANSFORMED, FEATURE, REPLACE},
        {NOTIFY_SYMBOL_CHANGED, FEATURE, REPLACE},
        {NOTIFY_DIMENSION_CHANGED, FEATURE, REPLACE},
        {NOTIFY_NTPOLYGON_MERGED, MERGE, REPLACE},
    };
    const clsDPoint ring[] = {V(0, 0), V(100, 0), V(100, 100), V(0, 100)};
    const clsRingRange rings[] = {{0, 4}};
    for (const auto& c : cases) {
        // Each case gets a new polygon and marker, so a drop or snap in one case cannot affect the
        // next.
        clsNTPolygon* polygon = Held(new clsNTPolygon(0, rings, 1, 4, ring));
        clsMarker* marker = Track(polygon, 0, 0);
        const std::uint32_t serial = marker->GetID();
        store().PositionMarker(marker, V(90, 90));
        clsFeatureChangeRecord change{polygon, 0, 0, 1};
        clsObjectReplacement replacement{polygon, nullptr};
        clsNTPolygonMergeRecord merge{polygon, pboUnion, nullptr};
        // Indexed by Parameter, so the order here must match the enum. The store receives a bare
        // pointer and tells from the code alone which of the four types it points to; a wrong
        // pairing would read one type as another.
        void* parameters[] = {polygon, &change, &replacement, &merge};
        store().OnFeatureNotify(c.code, parameters[c.parameter]);
        if (c.action == DROP) {
            EXPECT_FALSE(store().MarkExists(serial)) << std::hex << c.code;
            continue;
        }
        ASSERT_TRUE(store().MarkExists(serial)) << std::hex << c.code;
        EXPECT_EQ(marker->GetPointIndex(), c.action == REPLACE ? 2 : 0) << std::hex << c.code;
        EXPECT_TRUE(marker->GetPosition() == (c.action == REPLACE ? V(100, 100) : V(90, 90))) << std::hex << c.code;
    }
}

TEST_F(MarkStoreTest, TrackingMarksNoticeRemovesByGroup) {
    clsFeature* line = Line({V(0, 0), V(100, 0)}, false);
    Track(line, 0, 0, 0x01000000);
    Track(line, 0, 0, 0x02000000);
    // The group is given as a plain number here, 1, and not as the shifted form 0x01000000 that
    // serial calls take.
    clsTrackingMarks one{line, 1};
    store().OnFeatureNotify(NOTIFY_TRACKING_MARKS, &one);
    EXPECT_FALSE(store().MarkExists(0x01000001));
    EXPECT_TRUE(store().MarkExists(0x02000001));
    clsTrackingMarks every{line, TRACKING_MARKS_ALL_GROUPS};
    store().OnFeatureNotify(NOTIFY_TRACKING_MARKS, &every);
    EXPECT_EQ(store().GetMarkerCount(), 0);
}

TEST_F(MarkStoreTest, TrackingIndexHoldsAreasOfHighSources) {
    // Area IDs of sources 0x8000 and up are negative as 32-bit numbers; the features are
    // placed by hand, as the document takes no such areas.
    const std::int32_t areas[] = {MARK_AREA, static_cast<std::int32_t>(0x80000001u), 0x7FFF0001,
                                  static_cast<std::int32_t>(0xFFFE0001u), 0x00010001};
    std::vector<std::unique_ptr<clsFeature>> lines;
    std::vector<clsMarker*> markers;
    for (std::int32_t area : areas) {
        auto line = std::make_unique<clsFeature>(0, 2, std::vector<clsDPoint>{V(0, 0), V(0, 100)}.data(), false);
        line->SetAreaID(area);
        // All five lines share ID 5, so the area is the one thing that tells their keys apart. An
        // index that ordered or cut the area wrongly would mix up their markers.
        line->SetID(5);
        markers.push_back(Track(line.get(), 0, 0));
        // The document does not hold these lines, so the marker starts out pending and is placed
        // by handing the store the feature itself. The test owns them through lines.
        store().PlacePending(line.get());
        lines.push_back(std::move(line));
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(store().GetPendingCount(lines[i]->GetKey()), 0) << i;
        lines[i]->SetPoint(0, V(static_cast<double>(i) * 10 + 10, 0));
        Tell(NOTIFY_POINT_MOVED, lines[i].get(), 0, 1);
        // After step i the markers 0 to i stand at their new places and the rest still at 0. At i
        // = 1 that is 10 and 20 metres, then three zeros, so a notice that reached a wrong feature
        // shows up at once.
        for (std::size_t j = 0; j < lines.size(); ++j)
            EXPECT_TRUE(markers[j]->GetPosition() == V(j <= i ? static_cast<double>(j) * 10 + 10 : 0.0, 0)) << i << " " << j;
    }
    store().OnFeatureNotify(NOTIFY_REMOVING, lines[1].get());
    EXPECT_EQ(store().GetTrackingCount(), 4);
    EXPECT_EQ(store().GetMarkerCount(), 4);
}

TEST_F(MarkStoreTest, DetachedMarkersLeaveTheGridUntilReattached) {
    clsFeature* line = Line({V(0, 0), V(100, 0)}, false);
    clsMarker* marker = Track(line, 1, 0);
    clsFeatureList list;
    list.Add(static_cast<clsDrawnObject*>(line));
    // Takes the markers out of the grid for as long as the features are being worked on. The
    // vertex moves meanwhile, and reattaching has to enter the marker where it is now, at 500
    // metres, not at the 100 where it left.
    store().DetachMarkersOf(list);
    EXPECT_TRUE(store().IsDetached(marker));
    EXPECT_TRUE(Search(Rectangle(V(90, -10), 20e6, 20e6)).empty());
    line->SetPoint(1, V(500, 0));
    Tell(NOTIFY_POINT_MOVED, line, 1, 1);
    store().ReattachMarkers();
    EXPECT_EQ(Search(Rectangle(V(490, -10), 20e6, 20e6)), std::set<std::uint32_t>{marker->GetID()});
}

TEST_F(MarkStoreTest, DocumentPassesNoticesOn) {
    Notices docHeard;
    doc.AddHandler(&docHeard, Notices::Callback);
    store().CreateSimpleMarker(0, P(3, 4));
    ASSERT_EQ(docHeard.rects.size(), 1u);
    ExpectRect(docHeard.rects[0], 3, 4, 4, 5);
    // The handler is removed by the same pointer it was added with. This has to happen before the
    // test ends, because docHeard dies then while the fixture's document lives on.
    doc.RemoveHandler(&docHeard);
}

// ---- Arrays from the automation ----

namespace {

// Descriptor and data are allocated in two steps so that element size, lower bound and count can
// be set freely in between, including combinations the store must refuse. Answers null if there is
// no descriptor.
SAFEARRAY* ArrayOf(std::size_t elementSize, std::int32_t lower, std::uint32_t count) {
    SAFEARRAY* array = nullptr;
    if (SafeArrayAllocDescriptor(1, &array) != S_OK) return nullptr;
    array->cbElements = static_cast<ULONG>(elementSize);
    array->rgsabound[0].lLbound = lower;
    array->rgsabound[0].cElements = count;
    SafeArrayAllocData(array);
    return array;
}

// Destroys the array when the scope ends, also when an ASSERT leaves the test early.
struct ArrayGuard {
    SAFEARRAY* array;
    ~ArrayGuard() { SafeArrayDestroy(array); }
};

}  // namespace

TEST_F(MarkStoreTest, MarkersFromAnArray) {
    ShapeHolder box;
    // Shape names are looked up in dictionary 2. The later check on GetShape compares pointers,
    // because the two shapes are both called Box and a name would not tell which was found.
    doc.GetShapeDictionary(2)->Add(box.shape);
    ShapeHolder vector;  // a vector symbol of the same name is not a marker's shape
    doc.GetShapeDictionary()->Add(vector.shape);
    clsFeature* line = Line({V(0, 0), V(1000, 0)}, false);
    // Positions in the array are multiplied by this factor: 3 and 4 become 3000 and 4000.
    SetUnitFactor(1000.0);
    // The bounds run from 2 to 7, but pvData points at the first element whatever the lower bound,
    // so infos counts from 0.
    ArrayGuard guard{ArrayOf(sizeof(MARK_INFO), 2, 6)};
    platform::com::BStr name = platform::com::BStr::from_utf8("Box");
    MARK_INFO* infos = static_cast<MARK_INFO*>(guard.array->pvData);
    infos[0] = MARK_INFO{0, CLASSID_MARKER, 1, 2, nullptr, 0, 0, 0, 0, 0, 0, 0};
    infos[1] = MARK_INFO{0x05000000, CLASSID_SHAPED_MARKER, 3, 4, name.get(), 0, 0, 0, 0, 0, 0, 0};
    infos[2] = MARK_INFO{0, CLASSID_EXTENDED_MARKER, 0, 0, name.get(), 0, 0, 0, 0, 0, 2.0, 90.0};
    infos[3] = MARK_INFO{0, CLASSID_TRACKING_MARKER, 0, 0, nullptr, MARK_AREA, line->GetID(), 1, 0, 0, 0, 0};
    // No marker class has this number. The element is skipped with its serial left at 0, and the
    // one after it is still made, which gives five out of six although the count passed in is 100.
    infos[4] = MARK_INFO{0, 0x123, 0, 0, nullptr, 0, 0, 0, 0, 0, 0, 0};
    infos[5] = MARK_INFO{0, CLASSID_POINT_OF_INTEREST, 5, 6, nullptr, 0, 0, 0, 0, 0, 0, 0};
    heard.rects.clear();
    EXPECT_EQ(NewMarkersFromHAD(store(), guard.array, 100), 5);
    EXPECT_EQ(infos[0].serial, 0x00000001u);
    EXPECT_EQ(infos[1].serial, 0x05000001u);
    EXPECT_EQ(infos[4].serial, 0u);
    EXPECT_EQ(infos[5].serial, 0xFF000001u);
    clsMarker* shaped = store().FindMarker(infos[1].serial);
    EXPECT_EQ(shaped->GetShape(), box.shape);
    EXPECT_TRUE(shaped->GetPosition() == P(3000, 4000));
    clsMarker* extended = store().FindMarker(infos[2].serial);
    EXPECT_EQ(extended->GetAngle(), QUARTER);
    EXPECT_DOUBLE_EQ(extended->GetScale(), 2.0);
    EXPECT_TRUE(store().FindMarker(infos[3].serial)->GetPosition() == V(1000, 0));
    Rectangle all;
    // Index 5 is left out: the point of interest lies at y = 6000, above the 4005 where the shaped
    // marker ends, so the last notice would be larger if it covered that point too.
    for (int i : {0, 1, 2, 3}) {
        Rectangle r;
        all.Union(store().FindMarker(infos[i].serial)->GetExtent(r));
    }
    ExpectRect(heard.rects.back(), all.MinX(), all.MinY(), all.MaxX(), all.MaxY());

    ArrayGuard two{ArrayOf(sizeof(MARK_INFO), 0, 3)};
    static_cast<MARK_INFO*>(two.array->pvData)[0] = MARK_INFO{0, CLASSID_MARKER, 0, 0, nullptr, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(NewMarkersFromHAD(store(), two.array, 1), 1) << "at most count elements";
}

TEST_F(MarkStoreTest, PointsOfInterestFromAnArray) {
    // The factor is set through a free function and is not restored by the fixture, so a test that
    // checks converted positions or fills arrays sets the one it needs.
    SetUnitFactor(1.0);
    ArrayGuard guard{ArrayOf(sizeof(POI_INFO), 0, 2)};
    auto* infos = static_cast<POI_INFO*>(guard.array->pvData);
    infos[0] = POI_INFO{0, 1, 2, 0x21, 77};
    infos[1] = POI_INFO{9, 3, 4, 0, 0};
    EXPECT_EQ(NewPointsOfInterestFromHAD(store(), guard.array, 2), 2);
    auto* poi = static_cast<clsPointOfInterest*>(store().FindMarker(infos[0].serial));
    ASSERT_NE(poi, nullptr);
    // 0x21 is the value 1 in the two lowest five-bit fields, a form that normalizing does not
    // alter, so it comes back as given.
    EXPECT_EQ(poi->GetMarkupFilter(), 0x21);
    EXPECT_EQ(poi->GetTag(), 77);
    EXPECT_EQ(infos[1].serial, 0xFF000009u);
}

// A bad array is reported by the store itself, whoever hands it over, and nothing is made.
TEST_F(MarkStoreTest, BadHostArraysAreReportedAndMakeNothing) {
    ArrayGuard wrongSize{ArrayOf(60, 0, 2)};
    ArrayGuard empty{ArrayOf(sizeof(MARK_INFO), 0, 0)};
    // The second element would have index 32768, one more than a signed 16-bit index can hold. The
    // other arrays fail by element size, by having no elements, by a negative lower bound and by
    // being null.
    ArrayGuard highBounds{ArrayOf(sizeof(MARK_INFO), 32767, 2)};
    ArrayGuard negative{ArrayOf(sizeof(MARK_INFO), -1, 2)};
    platform::ui::ScriptedPrompter& prompter = platform::testing::scriptedPrompter();
    for (SAFEARRAY* array : {wrongSize.array, empty.array, highBounds.array, negative.array, static_cast<SAFEARRAY*>(nullptr)}) {
        // The answer has to be scripted before the call that puts up the message. That none is
        // pending afterwards shows the report was made for this very array, and not skipped and
        // made up for by a later one.
        prompter.expect(platform::ui::IDOK, "NewMarkersFromHAD: Array access error!");
        EXPECT_EQ(NewMarkersFromHAD(store(), array, 10), 0);
        EXPECT_EQ(prompter.pending(), 0u);
    }
    prompter.expect(platform::ui::IDOK, "NewPointsOfInterestFromHAD: Array access error!");
    EXPECT_EQ(NewPointsOfInterestFromHAD(store(), wrongSize.array, 10), 0);
    EXPECT_EQ(prompter.pending(), 0u);
    EXPECT_EQ(store().GetMarkerCount(), 0);
}
