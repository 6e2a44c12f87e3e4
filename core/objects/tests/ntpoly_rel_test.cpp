// Relations and region booleans of the NT polygon, and the region's pieces as polygons.
#include <gtest/gtest.h>

#include <geos_c.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/UNDO.h"
#include "core/objects/NTPOLY.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/PREGION.h"
#include "core/view/COREAPP.h"
#include "core/objects/tests/objects_testing.h"
#include "orbel/BASEKITS_LIST.h"

namespace {

using Ring = std::vector<std::pair<double, double>>;  // metres

// Corners run from (x0, y0) along x first, counter-clockwise with y upwards when x0 < x1 and y0 <
// y1. The first corner is not repeated at the end, so code that needs a closed ring must close it
// itself, as Geos::Polygon does.
Ring Box(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

// A polygon of rings in metres, the first the exterior.
std::unique_ptr<clsNTPolygon> MetrePolygon(const std::vector<Ring>& rings) {
    // PointsOf scales by METRE, the engine's units per metre, so the tables can stay in metres
    // while the polygon gets engine coordinates.
    std::vector<std::vector<clsDPoint>> points;
    for (const Ring& ring : rings) points.push_back(PointsOf(ring, METRE));
    return Polygon(points);
}

// Reads the list without changing it or taking ownership. A null list gives an empty vector, so
// callers can pass whatever an operation left in its out pointer.
std::vector<clsNTPolygon*> Pieces(const clsList* list) {
    std::vector<clsNTPolygon*> out;
    for (std::int32_t i = 0; list && i < list->GetCount(); ++i) {
        // The list's elements are clsFeature pointers, so GetAt must write into a variable of that
        // type. The downcast comes afterwards and holds as long as the list has polygons alone in
        // it.
        clsFeature* piece = nullptr;
        list->GetAt(i, &piece);
        out.push_back(static_cast<clsNTPolygon*>(piece));
    }
    return out;
}

// Owns the pieces a call handed out when no document took them.
struct OwnedPieces {
    // Passed as &out.list to a boolean operation, which fills it in. It may stay null, and then
    // the destructor has nothing to do.
    clsList* list = nullptr;
    // Set to false once a document has taken the pieces. The destructor then frees the list and
    // leaves the features to their new owner, where deleting them here would free them twice.
    bool ownFeatures = true;
    ~OwnedPieces() {
        if (!list) return;
        // The pieces go before the list because Pieces reads their pointers out of it.
        if (ownFeatures)
            for (clsNTPolygon* piece : Pieces(list)) delete piece;
        delete list;
    }
};

// Every 0x940001 the polygon sends.
struct MergeListener {
    // Each record is copied, so it can be read after the notification has ended. The pointers
    // inside a record are copied as they are and own nothing.
    std::vector<clsNTPolygonMergeRecord> records;
    // Static so that it fits the plain function pointer AddHandler takes. The listener itself
    // arrives as the context, the same pointer that was registered, and notifications with other
    // codes are ignored.
    static void Callback(std::int32_t code, void* parameter, void*, void* context, bool*) {
        if (code == NOTIFY_NTPOLYGON_MERGED)
            static_cast<MergeListener*>(context)->records.push_back(*static_cast<clsNTPolygonMergeRecord*>(parameter));
    }
};

// What GEOS's standard predicates say of a to b.
struct Predicates {
    // The four standard GEOS answers, always with a as the subject: contains means a holds b,
    // within means b holds a.
    bool contains = false, within = false, touches = false, disjoint = false;
    bool overlapping = false;     // interiors meet and neither holds the other
    bool boundariesMeet = false;  // a's boundary meets b's boundary (or b, a line)
};

// The engine's relationship code for those predicates: a polygon that holds the other
// contains it (even where their boundaries meet), and shapes whose interiors do not meet
// only touch.
std::int32_t RelationshipOf(const Predicates& p) {
    // The order decides ties. Two equal shapes both contain and lie within each other, and testing
    // contains first makes them REL_CONTAINS seen from either side. What is left after the four
    // tests shares interior points without either shape holding the other, which is
    // REL_INTERSECTS.
    if (p.disjoint) return REL_DISJOINT;
    if (p.contains) return REL_CONTAINS;
    if (p.within) return REL_CONTAINED_BY;
    if (p.touches) return REL_TOUCHES;
    return REL_INTERSECTS;
}

// The rings moved by (dx, dy) metres; reversed when asked.
std::vector<Ring> Moved(std::vector<Ring> rings, double d, bool reversed) {
    // The rings came in by value, so the caller's table stays as it was. The one distance d is
    // added to both coordinates, which shifts the shape along the diagonal: with d = 5e5 the
    // corner (10, 0) becomes (500010, 500000). Reversing turns the winding and leaves the outline
    // the same.
    for (Ring& ring : rings) {
        for (auto& [x, y] : ring) x += d, y += d;
        if (reversed) std::reverse(ring.begin(), ring.end());
    }
    return rings;
}

// The reference: GEOS areas and predicates of the same shapes, in metres.
class Geos {
public:
    // Uses the reentrant GEOS interface, so each call needs this handle and geometries must be
    // destroyed before the object goes.
    Geos() : m_h(GEOS_init_r()) {}
    ~Geos() { GEOS_finish_r(m_h); }
    // A copy would share the handle and finish it a second time in its destructor.
    Geos(const Geos&) = delete;
    Geos& operator=(const Geos&) = delete;

    // The first ring becomes the shell and the others holes, so there must be at least one ring.
    // The caller gets ownership of the geometry, and usually passes it straight on to Relate,
    // which destroys it.
    GEOSGeometry* Polygon(const std::vector<Ring>& rings) const {
        std::vector<GEOSGeometry*> linear;
        for (const Ring& ring : rings) {
            GEOSCoordSequence* seq = GEOSCoordSeq_create_r(m_h, static_cast<unsigned>(ring.size() + 1), 2);
            // GEOS wants a linear ring whose last coordinate repeats the first. The loop runs one
            // step past the end and the modulo brings it back to vertex 0, so a box of 4 corners
            // is written as 5 coordinates.
            for (std::size_t k = 0; k <= ring.size(); ++k) {
                const auto& [x, y] = ring[k % ring.size()];
                GEOSCoordSeq_setXY_r(m_h, seq, static_cast<unsigned>(k), x, y);
            }
            // The ring takes over the coordinate sequence, and the polygon created below takes
            // over the rings, so neither is destroyed here.
            linear.push_back(GEOSGeom_createLinearRing_r(m_h, seq));
        }
        // With a single ring the hole count is 0 and the pointer past the first element is not
        // read.
        return GEOSGeom_createPolygon_r(m_h, linear[0], linear.data() + 1, static_cast<unsigned>(linear.size() - 1));
    }

    // Unlike Polygon this adds no closing point. A line that should return to its start has to
    // repeat the first point, as the case "round the whole outline" does.
    GEOSGeometry* Line(const Ring& points) const {
        GEOSCoordSequence* seq = GEOSCoordSeq_create_r(m_h, static_cast<unsigned>(points.size()), 2);
        for (std::size_t k = 0; k < points.size(); ++k)
            GEOSCoordSeq_setXY_r(m_h, seq, static_cast<unsigned>(k), points[k].first, points[k].second);
        return GEOSGeom_createLineString_r(m_h, seq);
    }

    // The standard predicates of a to b; takes both geometries.
    Predicates Relate(GEOSGeometry* a, GEOSGeometry* b) const {
        Predicates p;
        // GEOS predicates return 1 for true, 0 for false and 2 for an exception. Comparing with 1
        // keeps an exception from counting as true.
        p.contains = GEOSContains_r(m_h, a, b) == 1;
        p.within = GEOSWithin_r(m_h, a, b) == 1;
        p.touches = GEOSTouches_r(m_h, a, b) == 1;
        p.disjoint = GEOSDisjoint_r(m_h, a, b) == 1;
        // Interiors meet, and each has points outside the other: overlaps for two areas,
        // crosses for an area and a line.
        p.overlapping = GEOSGeomTypeId_r(m_h, b) == GEOS_POLYGON ? GEOSOverlaps_r(m_h, a, b) == 1
                                                                  : GEOSCrosses_r(m_h, a, b) == 1;
        // The boundary of a polygon is its shell together with its holes, so contact along a
        // hole's edge counts as well.
        GEOSGeometry* edge = GEOSBoundary_r(m_h, a);
        // A line stands for itself here, not for its two end points, which are what GEOS calls its
        // boundary. Cloning it gives a separate geometry, so otherEdge can be destroyed below in
        // the same way for both kinds.
        GEOSGeometry* otherEdge =
            GEOSGeomTypeId_r(m_h, b) == GEOS_POLYGON ? GEOSBoundary_r(m_h, b) : GEOSGeom_clone_r(m_h, b);
        // Broader than touches: for a 4 x 4 square in the corner of the 10 x 10 one, touches is
        // false because the interiors meet, while boundariesMeet is true.
        p.boundariesMeet = GEOSIntersects_r(m_h, edge, otherEdge) == 1;
        GEOSGeom_destroy_r(m_h, otherEdge);
        GEOSGeom_destroy_r(m_h, edge);
        // Destroying the operands lets callers write the geometries as temporaries in the call. A
        // geometry can't be used for a second Relate, so callers build new ones for the opposite
        // direction.
        GEOSGeom_destroy_r(m_h, a);
        GEOSGeom_destroy_r(m_h, b);
        return p;
    }

    // Area of a op b in square metres, with subtract meaning a minus b. Both operands and the
    // result are built and destroyed here, so the caller has nothing to free.
    double Area(const std::vector<Ring>& a, const std::vector<Ring>& b, PolygonBooleanOperation op) const {
        GEOSGeometry* ga = Polygon(a);
        GEOSGeometry* gb = Polygon(b);
        GEOSGeometry* result = nullptr;
        switch (op) {
        case pboUnion: result = GEOSUnion_r(m_h, ga, gb); break;
        case pboIntersect: result = GEOSIntersection_r(m_h, ga, gb); break;
        case pboSubtract: result = GEOSDifference_r(m_h, ga, gb); break;
        case pboXOR: result = GEOSSymDifference_r(m_h, ga, gb); break;
        }
        // A negative start can't be mistaken for the area of an empty result, which is 0.
        double area = -1;
        GEOSArea_r(m_h, result, &area);
        GEOSGeom_destroy_r(m_h, result);
        GEOSGeom_destroy_r(m_h, ga);
        GEOSGeom_destroy_r(m_h, gb);
        return area;
    }

private:
    GEOSContextHandle_t m_h;
};

// METRE is a factor for lengths, so an area has to be divided by it twice.
double SquareMetres(double area) { return area / (METRE * METRE); }

// Lets tables name the operation as data. Polygon a is changed in place, and pieces may be null
// where the caller wants no list.
NTPolygonMergeResults Combine(clsNTPolygon& a, clsNTPolygon& b, PolygonBooleanOperation op, clsList** pieces) {
    switch (op) {
    case pboUnion: return a.Union(&b, pieces);
    case pboIntersect: return a.Intersect(&b, pieces);
    case pboSubtract: return a.Subtract(&b, pieces);
    case pboXOR: return a.XOR(&b, pieces);
    }
    // Reached just for a value outside the four operations. No test expects this result from
    // Combine, so such a value fails the comparison.
    return pmrInvalidThis;
}

// Indexes the table with the enumerator's numeric value, so the names must stay in the order of
// PolygonBooleanOperation.
const char* OpName(PolygonBooleanOperation op) {
    static const char* names[] = {"union", "intersect", "subtract", "xor"};
    return names[op];
}

// A current document for the scope whose world places new features in area 2; asked to
// refuse them, it finds no area for them, as a host with no writeable area answers, and
// every assignment of a new feature is refused.
struct AreaDoc : CurrentDoc {
    // The refusing setup has two parts: the world loses its default area, and a handler empties
    // the areas offered for each assignment. With placing left at true neither is done and the
    // world keeps its defaults.
    explicit AreaDoc(bool placing = true) : refusing(!placing) {
        if (!refusing) return;
        world.SetDefaultArea(UNASSIGNED_LONG);
        doc.AddHandler(this, &LeaveNoArea);
    }
    ~AreaDoc() {
        // The handler is registered with this object as its context, so it has to go before the
        // object does. The document belongs to the base class and still exists while this body
        // runs.
        if (refusing) doc.RemoveHandler(this);
    }
    // Needs no state of its own, so the context goes unused. Emptying the notice's list of areas
    // is what leaves the document without a place for the feature.
    static void LeaveNoArea(std::int32_t code, void* parameter, void*, void*, bool*) {
        if (code == NOTIFY_ASSIGN_FEATURE && parameter) static_cast<clsAssignmentNotice*>(parameter)->areas->RemoveAll();
    }
    bool refusing;
};

// The 10 x 10 square, of area 100, that most tables below take as their polygon a or as its
// exterior.
const Ring OUTER = Box(0, 0, 10, 10);

}  // namespace

// ---- Relations ----

TEST(NTPolygonRelations, TableOfPolygonPairs) {
    // The three flags are not derived from the relationship, because boundaries can meet or stay
    // apart under the same code. Overlapping squares both intersect and touch, while a square
    // covering a hole intersects without touching: its edge runs in a's solid part, clear of the
    // hole and the exterior.
    struct Case {
        const char* name;
        std::vector<Ring> a, b;
        std::int32_t relationship;  // of a to b
        bool contains, intersects, touches;
    };
    const std::vector<Case> cases = {
        {"far apart", {OUTER}, {Box(20, 0, 30, 10)}, REL_DISJOINT, false, false, false},
        {"bounds overlap, shapes apart", {{{0, 0}, {10, 0}, {0, 10}}}, {{{10, 10}, {4, 10}, {10, 4}}},
         REL_DISJOINT, false, false, false},
        {"overlapping", {OUTER}, {Box(5, 5, 15, 15)}, REL_INTERSECTS, false, true, true},
        {"one inside the other", {OUTER}, {Box(2, 2, 4, 4)}, REL_CONTAINS, true, false, false},
        {"inside, seen from within", {Box(2, 2, 4, 4)}, {OUTER}, REL_CONTAINED_BY, false, false, false},
        {"sharing an edge", {OUTER}, {Box(10, 0, 20, 10)}, REL_TOUCHES, false, false, true},
        {"sharing part of an edge", {OUTER}, {Box(10, 2, 20, 8)}, REL_TOUCHES, false, false, true},
        {"sharing a corner", {OUTER}, {Box(10, 10, 20, 20)}, REL_TOUCHES, false, false, true},
        {"inside a hole", {OUTER, Box(2, 2, 8, 8)}, {Box(4, 4, 6, 6)}, REL_DISJOINT, false, false, false},
        {"covering a hole", {OUTER, Box(4, 4, 6, 6)}, {Box(2, 2, 8, 8)}, REL_INTERSECTS, false, true, false},
        {"covering a hole, both holed", {OUTER, Box(4, 4, 6, 6)}, {Box(2, 2, 8, 8), Box(4.5, 4.5, 5.5, 5.5)},
         REL_INTERSECTS, false, true, false},
        {"a holed polygon inside", {Box(2, 2, 8, 8), Box(4, 4, 6, 6)}, {OUTER}, REL_CONTAINED_BY, false, false, false},
        {"holes nested the other way", {OUTER, Box(4, 4, 6, 6)}, {Box(2, 2, 8, 8), Box(3, 3, 7, 7)}, REL_CONTAINS,
         true, false, false},
        {"holding a polygon with a hole", {OUTER}, {Box(2, 2, 8, 8), Box(4, 4, 6, 6)}, REL_CONTAINS, true, false,
         false},
        {"crossing through a hole", {OUTER, Box(4, 4, 6, 6)}, {Box(4.5, -1, 5.5, 11)}, REL_INTERSECTS, false, true,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto a = MetrePolygon(c.a);
        auto b = MetrePolygon(c.b);
        EXPECT_EQ(a->Relationship(b.get()), c.relationship);
        EXPECT_EQ(a->Contains(b.get()), c.contains);
        EXPECT_EQ(a->Intersects(b.get()), c.intersects);
        EXPECT_EQ(a->Touches(b.get()), c.touches);
        // Boundaries that meet meet from both sides.
        EXPECT_EQ(b->Intersects(a.get()), c.intersects);
        EXPECT_EQ(b->Touches(a.get()), c.touches);
        // Overlaps asks whether the interiors share any area, so it's true for containment in
        // either direction and false for contact along an edge or at a corner.
        EXPECT_EQ(a->Overlaps(b.get()), c.relationship == REL_INTERSECTS || c.relationship == REL_CONTAINS ||
                                            c.relationship == REL_CONTAINED_BY);
    }
}

// Polygons whose boundaries share edges, corners, a whole outline or a hole's outline, each
// way round, against GEOS's predicates: near the origin and 500 km out, with the second
// polygon's rings taken either way round.
TEST(NTPolygonRelations, TouchingBoundariesAnswerAsGeosPredicates) {
    const Geos geos;
    // An L of which the square from (10, 10) to (20, 20) is the missing quarter. That square fills
    // the notch and shares two edges with it.
    const Ring ell = {{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}};
    // The outline of OUTER with a vertex added in the middle of each side. Edges that lie on one
    // another then have different end points, so comparing vertices alone can't give the right
    // answer.
    const Ring outerWithMidpoints = {{0, 0}, {5, 0}, {10, 0}, {10, 5}, {10, 10}, {5, 10}, {0, 10}, {0, 5}};
    struct Case {
        const char* name;
        std::vector<Ring> a, b;
        std::int32_t relationship;  // of a to b
    };
    const std::vector<Case> cases = {
        {"a square in a corner", {OUTER}, {Box(0, 0, 4, 4)}, REL_CONTAINS},
        {"a square along one edge", {OUTER}, {Box(3, 0, 6, 4)}, REL_CONTAINS},
        {"a triangle in a corner", {OUTER}, {{{0, 0}, {4, 0}, {0, 4}}}, REL_CONTAINS},
        {"a triangle touching two sides", {OUTER}, {{{0, 5}, {5, 0}, {5, 5}}}, REL_CONTAINS},
        {"a triangle on a whole side", {OUTER}, {{{0, 5}, {10, 0}, {10, 10}}}, REL_CONTAINS},
        {"a diamond touching every side", {OUTER}, {{{5, 0}, {10, 5}, {5, 10}, {0, 5}}}, REL_CONTAINS},
        {"touching a side from inside at a corner", {OUTER}, {{{10, 5}, {5, 3}, {5, 7}}}, REL_CONTAINS},
        {"a square in a corner, with a hole", {OUTER}, {Box(0, 0, 4, 4), Box(1, 1, 2, 2)}, REL_CONTAINS},
        {"the same outline", {OUTER}, {OUTER}, REL_CONTAINS},
        {"the same outline with more vertices", {OUTER}, {outerWithMidpoints}, REL_CONTAINS},
        {"a hole in the same outline", {OUTER, Box(4, 4, 6, 6)}, {OUTER}, REL_CONTAINED_BY},
        {"the same outline round a hole", {OUTER}, {OUTER, Box(4, 4, 6, 6)}, REL_CONTAINS},
        {"the same outline, a larger hole", {OUTER, Box(4, 4, 6, 6)}, {OUTER, Box(3, 3, 7, 7)}, REL_CONTAINS},
        {"the same hole", {OUTER, Box(4, 4, 6, 6)}, {Box(2, 2, 8, 8), Box(4, 4, 6, 6)}, REL_CONTAINS},
        {"filling the hole", {OUTER, Box(4, 4, 6, 6)}, {Box(4, 4, 6, 6)}, REL_TOUCHES},
        {"in the hole, on its edge", {OUTER, Box(2, 2, 8, 8)}, {Box(2, 4, 4, 6)}, REL_TOUCHES},
        {"in the hole's corner", {OUTER, Box(2, 2, 8, 8)}, {Box(5, 5, 8, 8)}, REL_TOUCHES},
        {"over the hole's corner", {OUTER, Box(4, 4, 6, 6)}, {Box(4, 4, 8, 8)}, REL_INTERSECTS},
        {"sharing an edge", {OUTER}, {Box(10, 0, 20, 10)}, REL_TOUCHES},
        {"sharing an edge with a vertex inside it", {outerWithMidpoints}, {Box(10, 0, 20, 10)}, REL_TOUCHES},
        {"sharing part of an edge", {OUTER}, {Box(10, 2, 20, 8)}, REL_TOUCHES},
        {"sharing a corner", {OUTER}, {Box(10, 10, 20, 20)}, REL_TOUCHES},
        {"a corner on an edge", {OUTER}, {{{10, 5}, {15, 0}, {15, 10}}}, REL_TOUCHES},
        {"filling the notch", {ell}, {Box(10, 10, 20, 20)}, REL_TOUCHES},
        {"across the notch", {ell}, {Box(5, 5, 15, 15)}, REL_INTERSECTS},
        {"overlapping along two edges", {OUTER}, {Box(5, 0, 15, 10)}, REL_INTERSECTS},
        {"overlapping at a corner", {OUTER}, {Box(5, 5, 15, 15)}, REL_INTERSECTS},
        {"inside, apart", {OUTER}, {Box(2, 2, 4, 4)}, REL_CONTAINS},
        {"apart", {OUTER}, {Box(20, 0, 30, 10)}, REL_DISJOINT},
    };
    for (const Case& c : cases) {
        // At 500 km the same small shapes have much larger coordinates, which leaves fewer digits
        // for the differences between them. Exact contact must still be recognised there.
        for (const double offset : {0.0, 5e5}) {
            // Just b is reversed, so the pair is tried with both rings wound alike and with them
            // wound opposite ways.
            for (const bool reversed : {false, true}) {
                SCOPED_TRACE(testing::Message() << c.name << (reversed ? ", reversed" : "") << ", offset " << offset);
                const std::vector<Ring> ra = Moved(c.a, offset, false), rb = Moved(c.b, offset, reversed);
                // Both directions are asked of GEOS, each with its own geometries because Relate
                // destroys what it is given.
                const Predicates ab = geos.Relate(geos.Polygon(ra), geos.Polygon(rb));
                const Predicates ba = geos.Relate(geos.Polygon(rb), geos.Polygon(ra));
                // Checks the table's expected code against GEOS before the engine is asked, so a
                // mistake in a new row shows up as such and not as an engine failure. ASSERT ends
                // the test there.
                ASSERT_EQ(RelationshipOf(ab), c.relationship) << "the table disagrees with GEOS";
                auto a = MetrePolygon(ra);
                auto b = MetrePolygon(rb);
                // Runs the same checks for both directions, each with the predicates computed for
                // that direction. For "the same outline" both sets have contains true, so
                // REL_CONTAINS is expected both ways.
                for (const auto& [x, y, p] : {std::tuple{a.get(), b.get(), ab}, std::tuple{b.get(), a.get(), ba}}) {
                    SCOPED_TRACE(x == a.get() ? "a to b" : "b to a");
                    EXPECT_EQ(x->Relationship(y), RelationshipOf(p));
                    EXPECT_EQ(x->Contains(y), p.contains);
                    EXPECT_EQ(x->ContainedBy(y), p.within);
                    EXPECT_EQ(x->Intersects(y), p.overlapping);
                    // The engine's Touches is compared with boundariesMeet and not with GEOS's
                    // touches. A square in a corner is expected to be contained and to touch as
                    // well.
                    EXPECT_EQ(x->Touches(y), p.boundariesMeet);
                    EXPECT_EQ(x->Overlaps(y), !p.disjoint && !p.touches);
                    EXPECT_EQ(x->ContainsOrIntersects(y), p.contains || p.overlapping);
                }
            }
        }
    }
}

// Lines that lie along the boundary, end on it or pass through a vertex, both ways round,
// against GEOS's predicates.
TEST(NTPolygonRelations, LinesOnTheBoundaryAnswerAsGeosPredicates) {
    const Geos geos;
    // The hole gives the lines a second boundary to lie on or end at. Its inside counts as outside
    // the polygon, so a line from corner to corner of the hole merely touches.
    const std::vector<Ring> holed = {OUTER, Box(4, 4, 6, 6)};
    struct Case {
        const char* name;
        // Here a Ring is just a list of points, and the line isn't closed.
        Ring line;
        // A line lying wholly on the boundary has no point in the interior, so the answer for it
        // is REL_TOUCHES and not REL_CONTAINS. Adding one stretch inside, as in "along an edge,
        // then inside", turns it into REL_CONTAINS.
        std::int32_t relationship;  // of the polygon to the line
    };
    const std::vector<Case> cases = {
        {"along an edge", {{2, 0}, {8, 0}}, REL_TOUCHES},
        {"along an edge and past the corner", {{5, 0}, {15, 0}}, REL_TOUCHES},
        {"round the whole outline", {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, REL_TOUCHES},
        {"out from a corner", {{10, 10}, {15, 15}}, REL_TOUCHES},
        {"along the hole's edge", {{4, 4}, {6, 4}}, REL_TOUCHES},
        {"across the hole, corner to corner", {{4, 4}, {6, 6}}, REL_TOUCHES},
        {"from the hole's edge into it", {{5, 4}, {5, 5}}, REL_TOUCHES},
        {"from inside to an edge", {{5, 2}, {5, 0}}, REL_CONTAINS},
        {"along an edge, then inside", {{2, 0}, {5, 0}, {5, 2}}, REL_CONTAINS},
        {"inside, touching two edges", {{0, 2}, {2, 2}, {2, 0}}, REL_CONTAINS},
        {"from the hole's edge outwards", {{5, 4}, {5, 2}}, REL_CONTAINS},
        {"through a corner", {{8, 8}, {10, 10}, {12, 12}}, REL_INTERSECTS},
        {"through the hole's corner", {{3, 3}, {5, 5}}, REL_INTERSECTS},
        {"along an edge, then out", {{2, 0}, {5, 0}, {5, -2}}, REL_TOUCHES},
        {"in and out along an edge", {{2, 2}, {2, 0}, {12, 0}}, REL_INTERSECTS},
        {"apart", {{12, 0}, {12, 10}}, REL_DISJOINT},
    };
    for (const Case& c : cases) {
        for (const double offset : {0.0, 5e5}) {
            SCOPED_TRACE(testing::Message() << c.name << ", offset " << offset);
            const std::vector<Ring> rings = Moved(holed, offset, false);
            // Moved works on lists of rings, so the line is wrapped in a list of one and taken out
            // again. It must get the same offset as the polygon.
            const Ring points = Moved({c.line}, offset, false)[0];
            const Predicates p = geos.Relate(geos.Polygon(rings), geos.Line(points));
            ASSERT_EQ(RelationshipOf(p), c.relationship) << "the table disagrees with GEOS";
            auto polygon = MetrePolygon(rings);
            const std::vector<clsDPoint> vertices = PointsOf(points, METRE);
            clsPolyline line;
            line.AddPoints(static_cast<std::int32_t>(vertices.size()), vertices.data());
            EXPECT_EQ(polygon->Relationship(&line), c.relationship);
            EXPECT_EQ(polygon->Contains(&line), p.contains);
            EXPECT_EQ(polygon->Intersects(&line), p.overlapping);
            // For a line this compares the polygon's boundary with the whole line. "From inside to
            // an edge" ends at (5, 0) on the exterior, so it's contained and touches too.
            EXPECT_EQ(polygon->Touches(&line), p.boundariesMeet);
            EXPECT_EQ(polygon->ContainsOrIntersects(&line), p.contains || p.overlapping);
            // The line sees it the other way round.
            EXPECT_EQ(line.Relationship(polygon.get()),
                      c.relationship == REL_CONTAINS ? REL_CONTAINED_BY : c.relationship);
        }
    }
}

// Shapes on a coarse grid, so that their boundaries often share edges, corners and vertices:
// every relation of every pair as GEOS's predicates have it.
TEST(NTPolygonRelations, ShapesOnACoarseGridAnswerAsGeosPredicates) {
    const Geos geos;
    // The fixed seed gives the same sequence of shapes on each run with a given standard library,
    // so the pair number in a failure message can be found again.
    std::mt19937 random(2121);
    // Both ends are included, which leaves 7 values per axis. So few values make shared edges and
    // corners frequent.
    std::uniform_int_distribution<int> coordinate(0, 6);
    // Draws until it has a shape with area: kind 2 is a triangle, kind 0 a plain box, and kind 1 a
    // box that gets a hole if it is large enough.
    const auto shape = [&]() -> std::vector<Ring> {
        for (;;) {
            const int kind = std::uniform_int_distribution<int>(0, 2)(random);
            if (kind == 2) {
                Ring triangle;
                for (int k = 0; k < 3; ++k) triangle.emplace_back(coordinate(random), coordinate(random));
                const auto [ax, ay] = triangle[0];
                const auto [bx, by] = triangle[1];
                const auto [cx, cy] = triangle[2];
                // Twice the signed area of the triangle. It's zero when the corners lie on one
                // line or coincide: (0, 0), (2, 2), (4, 4) gives 2 * 4 - 2 * 4 = 0, and the draw
                // is repeated.
                if ((bx - ax) * (cy - ay) - (by - ay) * (cx - ax) != 0) return {triangle};
                continue;
            }
            int x0 = coordinate(random), x1 = coordinate(random), y0 = coordinate(random), y1 = coordinate(random);
            // Equal coordinates would make a box without width or height, so a new shape is drawn,
            // kind included.
            if (x0 == x1 || y0 == y1) continue;
            // Box expects the smaller coordinate first. Swapped corners would also turn the hole's
            // insets below outwards.
            if (x0 > x1) std::swap(x0, x1);
            if (y0 > y1) std::swap(y0, y1);
            // A hole needs a side of at least 3 each way. At width 3 it runs from x0 + 1 to x0 +
            // 1.5, but at width 2 it would run from x0 + 1 back to x0 + 0.5 and be inside out.
            if (kind == 0 || x1 - x0 < 3 || y1 - y0 < 3) return {Box(x0, y0, x1, y1)};
            // A hole clear of the exterior, on the grid's half steps.
            return {Box(x0, y0, x1, y1), Box(x0 + 1, y0 + 1, x1 - 1.5, y1 - 1)};
        }
    };
    // Indexed directly by relationship code, so the codes must stay within 0 to 15.
    int counts[16] = {};
    for (int k = 0; k < 1500; ++k) {
        const std::vector<Ring> ra = shape(), rb = shape();
        const Predicates ab = geos.Relate(geos.Polygon(ra), geos.Polygon(rb));
        auto a = MetrePolygon(ra);
        auto b = MetrePolygon(rb);
        const std::int32_t want = RelationshipOf(ab);
        // Counts what GEOS answered, not the engine. The check after the loop wants more than 30
        // of each code, so the test fails if a change to the generator stops producing one of the
        // relations.
        ++counts[want];
        EXPECT_EQ(a->Relationship(b.get()), want) << "pair " << k;
        EXPECT_EQ(a->Intersects(b.get()), ab.overlapping) << "pair " << k;
        EXPECT_EQ(a->Touches(b.get()), ab.boundariesMeet) << "pair " << k;
        EXPECT_EQ(a->Overlaps(b.get()), !ab.disjoint && !ab.touches) << "pair " << k;
    }
    // The grid gives every answer.
    for (std::int32_t code : {REL_DISJOINT, REL_INTERSECTS, REL_CONTAINS, REL_CONTAINED_BY, REL_TOUCHES})
        EXPECT_GT(counts[code], 30) << code << ": " << counts[code];
}

// Uses lines that keep clear of the boundary or cross it outright, with the expected answers
// written in the table and no GEOS involved.
TEST(NTPolygonRelations, LinesAndPointsOfOtherObjects) {
    auto square = MetrePolygon({OUTER, Box(4, 4, 6, 6)});
    struct Case {
        const char* name;
        Ring line;
        // Whether the polyline gets an edge from its last point back to its first. Only the row "a
        // ring round the hole" sets it.
        bool closed;
        bool contains, intersects, containsOrIntersects;
    };
    const std::vector<Case> cases = {
        {"inside", {{1, 1}, {3, 1}, {3, 3}}, false, true, false, true},
        {"across the exterior", {{5, 1}, {12, 1}}, false, false, true, true},
        {"across the hole", {{3, 5}, {7, 5}}, false, false, true, true},
        {"outside", {{11, 1}, {12, 5}}, false, false, false, false},
        {"inside the hole", {{4.5, 4.5}, {5.5, 5.5}}, false, false, false, false},
        {"a ring round the hole", Box(3, 3, 7, 7), true, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<clsDPoint> points = PointsOf(c.line, METRE);
        clsPolyline line;
        line.AddPoints(static_cast<std::int32_t>(points.size()), points.data());
        // Box lists 4 corners, so the flag supplies the fourth side, from (3, 7) back to (3, 3).
        // The polygon contains this ring even though the hole lies inside it, because the line
        // itself stays in the solid part.
        line.SetClosed(c.closed);
        EXPECT_EQ(square->Contains(&line), c.contains);
        EXPECT_EQ(square->Intersects(&line), c.intersects);
        EXPECT_EQ(square->ContainsOrIntersects(&line), c.containsOrIntersects);
    }
    // A polygon without rings holds and meets nothing.
    clsNTPolygon empty;
    // An empty polygon is tried both as the object asked and as the argument, and neither may
    // count as contained.
    EXPECT_FALSE(empty.Contains(square.get()));
    EXPECT_FALSE(empty.Intersects(square.get()));
    EXPECT_FALSE(square->Contains(&empty));
}

TEST(NTPolygonRelations, RingTableOutOfStepReadsNothingBeyondThePoints) {
    // Four points, but a table naming a hole after them and a ring reaching past them: those
    // rings count as no points, so the polygon relates as its exterior alone.
    const std::vector<clsDPoint> points = PointsOf(OUTER, METRE);
    // Each entry is a first point and a count. With 4 points, {0, 4} is valid, {4, 4} starts just
    // past the last index, 3, and {2, 1000} starts on a real point but runs far beyond the end.
    const clsRingRange rings[] = {{0, 4}, {4, 4}, {2, 1000}};
    // The constructor is told of 3 rings and 4 points, so the point count is what the table's
    // entries can be checked against.
    const clsNTPolygon broken(1, rings, 3, 4, points.data());
    auto inside = MetrePolygon({Box(2, 2, 4, 4)});
    auto overlapping = MetrePolygon({Box(5, 5, 15, 15)});
    auto neighbour = MetrePolygon({Box(10, 0, 20, 10)});
    // With both extra rings empty, what remains is the 10 x 10 square. The broken polygon is asked
    // and also passed as the argument, since both roles read its ring table.
    EXPECT_TRUE(broken.Contains(inside.get()));
    EXPECT_TRUE(broken.Intersects(overlapping.get()));
    EXPECT_TRUE(overlapping->Intersects(&broken));
    EXPECT_TRUE(broken.Touches(neighbour.get()));
    EXPECT_TRUE(neighbour->Touches(&broken));
    EXPECT_FALSE(inside->Contains(&broken));
}

// ---- Booleans ----

TEST(NTPolygonBooleans, ResultAreasAgreeWithGeos) {
    // Must stand before the polygons: the operations other than union hand their pieces to the
    // current document.
    AreaDoc current;
    const Geos geos;
    struct Case {
        const char* name;
        std::vector<Ring> a, b;
    };
    const std::vector<Case> cases = {
        {"overlap reaching into a hole", {OUTER, Box(3, 3, 5, 5)}, {Box(4, 4, 14, 14)}},
        {"a strip across a hole", {OUTER, Box(4, 4, 6, 6)}, {Box(2, -2, 8, 12)}},
        {"a ring with a hole inside", {OUTER}, {Box(3, 3, 7, 7), Box(4, 4, 6, 6)}},
        {"two holes, one covered", {OUTER, Box(1, 1, 3, 3), Box(6, 6, 8, 8)}, {Box(5, 5, 12, 9)}},
        {"both with holes", {OUTER, Box(2, 2, 4, 4)}, {Box(3, 3, 13, 13), Box(8, 8, 11, 11)}},
        {"a triangle over a corner", {OUTER, Box(6, 6, 8, 8)}, {{{5, 11}, {11, 5}, {11, 11}}}},
    };
    for (const Case& c : cases) {
        for (PolygonBooleanOperation op : {pboUnion, pboIntersect, pboSubtract, pboXOR}) {
            SCOPED_TRACE(std::string(c.name) + ", " + OpName(op));
            // Made anew for each operation, because the operation replaces a's own points with the
            // piece it keeps.
            auto a = MetrePolygon(c.a);
            // New pieces are expected to be placed in the area of the polygon they came from,
            // which is checked further down.
            a->SetAreaID(2);
            auto b = MetrePolygon(c.b);
            MergeListener listener;
            a->AddHandler(&listener, &MergeListener::Callback);
            OwnedPieces out;
            out.ownFeatures = op == pboUnion;  // the other operations give their pieces to the document
            // Taken before the operation, because the one document serves all the cases and
            // gathers features from earlier ones.
            const std::int32_t features = current.doc.GetFeatureCount();
            ASSERT_EQ(Combine(*a, *b, op, &out.list), pmrIntersection);

            // The result is split between a, which keeps one piece, and the list, which has the
            // others. For "a ring with a hole inside", subtract leaves 100 - 12 = 88: a keeps the
            // frame of 100 - 16 = 84 and the list holds the island of 4.
            double total = a->Area(0);
            for (clsNTPolygon* piece : Pieces(out.list)) total += piece->Area(0);
            EXPECT_NEAR(SquareMetres(total), geos.Area(c.a, c.b, op), 1e-6);
            // Every piece is clean, even where exclusive or leaves regions meeting at a point.
            EXPECT_FALSE(a->FindDefect());
            for (clsNTPolygon* piece : Pieces(out.list)) EXPECT_FALSE(piece->FindDefect());

            // One operation sends one notification, however many pieces it makes.
            ASSERT_EQ(listener.records.size(), 1u);
            EXPECT_EQ(listener.records[0].polygon, a.get());
            EXPECT_EQ(listener.records[0].operation, op);
            // Union differs from the others: its record names no pieces and the document gets no
            // features, so any pieces in the list are still the test's to delete.
            if (op == pboUnion) {
                EXPECT_EQ(listener.records[0].pieces, nullptr);
                EXPECT_EQ(current.doc.GetFeatureCount(), features);
            } else {
                // The record must carry the very list the caller receives, not a copy of it.
                EXPECT_EQ(listener.records[0].pieces, out.list);
                // The others became features of the document, in the polygon's area.
                EXPECT_EQ(current.doc.GetFeatureCount(), features + out.list->GetCount());
                for (clsNTPolygon* piece : Pieces(out.list)) {
                    EXPECT_TRUE(current.doc.HoldsFeature(piece));
                    EXPECT_EQ(piece->GetAreaID(), 2);
                    EXPECT_GT(piece->Area(0), 0.0);
                    // The kept polygon is the largest piece.
                    EXPECT_LE(piece->Area(0), a->Area(0));
                }
            }
            // The listener is declared after a and is destroyed before it, so the polygon would
            // otherwise keep a pointer to a listener that is gone.
            a->RemoveHandler(&listener);
        }
    }
}

TEST(NTPolygonBooleans, PiecesGoToTheDocumentOneUndoStepEach) {
    AreaDoc current;
    auto a = MetrePolygon({OUTER, Box(4, 4, 6, 6)});
    a->SetAreaID(2);
    auto strip = MetrePolygon({Box(2, -2, 8, 12)});
    // Counted after the set-up, so the difference at the end is due to the subtraction alone.
    const std::int32_t steps = current.doc.GetUndoManager().GetCount();
    clsList* pieces = nullptr;
    // The strip covers x from 2 to 8 and takes the hole away with it. What is left is x from 0 to
    // 2 and from 8 to 10, each 10 high.
    ASSERT_EQ(a->Subtract(strip.get(), &pieces), pmrIntersection);
    // Two strips of 2 x 10 are left: the first kept, the second a new feature.
    EXPECT_NEAR(SquareMetres(a->Area(0)), 20.0, 1e-9);
    ASSERT_EQ(pieces->GetCount(), 1);
    // One piece went to the document, so there is one more step. Changing the kept polygon adds
    // none of its own here.
    EXPECT_EQ(current.doc.GetUndoManager().GetCount(), steps + 1);
    EXPECT_EQ(current.doc.GetUndoManager().GetCurrentCode(), UNDO_CREATE_FEATURE);
    delete pieces;  // the features are the document's
}

TEST(NTPolygonBooleans, RefusedPiecesStayWithTheDocumentAndLeaveTheList) {
    AreaDoc current(false);  // no area takes the pieces: the document keeps refused pieces pending
    auto a = MetrePolygon({OUTER});
    a->SetAreaID(2);
    auto strip = MetrePolygon({Box(2, -2, 8, 12)});
    clsList* pieces = nullptr;
    // A refusal by the document doesn't alter the result code: the subtraction itself succeeded
    // and a has already changed.
    ASSERT_EQ(a->Subtract(strip.get(), &pieces), pmrIntersection);
    // The caller still receives a list and must delete it, though its one piece was taken out
    // again. The pending count below shows where the piece went.
    ASSERT_NE(pieces, nullptr);
    EXPECT_EQ(pieces->GetCount(), 0);
    EXPECT_EQ(current.doc.GetPendingCount(), 1);
    delete pieces;
}

TEST(NTPolygonBooleans, WithoutADocumentThePiecesStayTheCallers) {
    // SetDoc returns the document it replaces, which is kept so that it can be put back at the
    // end.
    clsCoreDoc* previous = GetCoreApp()->SetDoc(nullptr);
    auto a = MetrePolygon({OUTER});
    auto strip = MetrePolygon({Box(2, -2, 8, 12)});
    // With no document to take the pieces, the default ownFeatures = true is right, and the second
    // strip is deleted together with the list.
    OwnedPieces out;
    EXPECT_EQ(a->Subtract(strip.get(), &out.list), pmrIntersection);
    ASSERT_EQ(Pieces(out.list).size(), 1u);
    EXPECT_NEAR(SquareMetres(Pieces(out.list)[0]->Area(0)), 20.0, 1e-9);
    // No list wanted: the pieces go with it.
    auto b = MetrePolygon({OUTER});
    // A null out pointer is allowed and doesn't change the result code.
    EXPECT_EQ(b->Subtract(strip.get(), nullptr), pmrIntersection);
    // The current document is shared by the whole application, so tests that run later depend on
    // its being restored.
    GetCoreApp()->SetDoc(previous);
}

// The polygon keeps its points, its rings and its silence.
::testing::AssertionResult Unchanged(const clsNTPolygon& polygon, const std::vector<Ring>& rings,
                                     const MergeListener& listener) {
    // Built from the same metres by the same conversion as the polygon under test, so untouched
    // points are equal to the last bit.
    auto expected = MetrePolygon(rings);
    if (polygon.GetRingCount() != expected->GetRingCount()) return ::testing::AssertionFailure() << "ring count";
    if (polygon.GetCount() != expected->GetCount()) return ::testing::AssertionFailure() << "point count";
    for (std::int32_t i = 0; i < polygon.GetCount(); ++i) {
        clsDPoint p, q;
        polygon.GetPoint(i, &p);
        expected->GetPoint(i, &q);
        // Compared exactly and without a tolerance, since even a rounding change would mean that
        // the points had been rewritten. The order matters too: the same outline starting at
        // another vertex counts as changed.
        if (p.x != q.x || p.y != q.y) return ::testing::AssertionFailure() << "point " << i;
    }
    if (!listener.records.empty()) return ::testing::AssertionFailure() << "notified";
    return ::testing::AssertionSuccess();
}

TEST(NTPolygonBooleans, OperationsThatChangeNothing) {
    AreaDoc current;
    // The first vertex is the tip of a spike of no width, which no piece of the union keeps.
    const std::vector<Ring> spiked = {{{15, 5}, {10, 5}, {10, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 5}}};
    struct Case {
        const char* name;
        std::vector<Ring> a, b;
        PolygonBooleanOperation op;
        // pmrNoIntersection stands for an operation that doesn't apply to the pair, pmrEmptyResult
        // for one that would leave no area at all. In both cases the polygon must stay as it was.
        NTPolygonMergeResults result;
    };
    const std::vector<Case> cases = {
        {"subtract of a touching polygon", {OUTER}, {Box(10, 0, 20, 10)}, pboSubtract, pmrNoIntersection},
        {"intersect with a touching polygon", {OUTER}, {Box(10, 0, 20, 10)}, pboIntersect, pmrNoIntersection},
        {"union with a disjoint polygon", {OUTER}, {Box(20, 0, 30, 10)}, pboUnion, pmrNoIntersection},
        {"xor with a disjoint polygon", {OUTER}, {Box(20, 0, 30, 10)}, pboXOR, pmrNoIntersection},
        {"union keeping no piece", spiked, {Box(2, 2, 4, 4)}, pboUnion, pmrNoIntersection},
        {"subtract of a cover", {OUTER}, {Box(-1, -1, 11, 11)}, pboSubtract, pmrEmptyResult},
        {"xor with itself", {OUTER, Box(2, 2, 4, 4)}, {OUTER, Box(2, 2, 4, 4)}, pboXOR, pmrEmptyResult},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto a = MetrePolygon(c.a);
        a->SetAreaID(2);
        auto b = MetrePolygon(c.b);
        MergeListener listener;
        a->AddHandler(&listener, &MergeListener::Callback);
        // Any non-null address would do as the starting value. It is compared and never followed,
        // and a call that left the pointer alone would fail the check below.
        clsList* pieces = reinterpret_cast<clsList*>(&listener);  // must be cleared
        EXPECT_EQ(Combine(*a, *b, c.op, &pieces), c.result);
        EXPECT_EQ(pieces, nullptr);
        EXPECT_TRUE(Unchanged(*a, c.a, listener));
        a->RemoveHandler(&listener);
    }
    // Checked once for all the cases together: none of them may have left a feature in the
    // document.
    EXPECT_EQ(current.doc.GetFeatureCount(), 0);
}

TEST(NTPolygonBooleans, TouchOnlyPairRefusesSubtractButTakesXor) {
    AreaDoc current;
    auto a = MetrePolygon({OUTER});
    a->SetAreaID(2);
    auto b = MetrePolygon({Box(10, 0, 20, 10)});
    // Establishes that the pair has contact and no common area, since the rest of the test depends
    // on it.
    ASSERT_EQ(a->Relationship(b.get()), REL_TOUCHES);
    // There is no common area to take away, so a is left whole for the exclusive or that follows.
    EXPECT_EQ(a->Subtract(b.get(), nullptr), pmrNoIntersection);
    clsList* pieces = nullptr;
    EXPECT_EQ(a->XOR(b.get(), &pieces), pmrIntersection);
    // The two squares merge into one 20 x 10 piece.
    EXPECT_NEAR(SquareMetres(a->Area(0)), 200.0, 1e-9);
    // The operation succeeded with a single piece, which a kept, so the list is there but empty.
    // This differs from a refused operation, which leaves the pointer null.
    ASSERT_NE(pieces, nullptr);
    EXPECT_EQ(pieces->GetCount(), 0);
    delete pieces;
}

TEST(NTPolygonBooleans, RegionOperandsAndRefusals) {
    AreaDoc current;
    auto a = MetrePolygon({OUTER});
    a->SetAreaID(2);
    clsList* pieces = nullptr;
    // A missing region gives pmrInvalidOther, whereas a missing polygon, tried at the end of this
    // test, gives pmrNoIntersection.
    EXPECT_EQ(a->UnionRegion(nullptr, &pieces), pmrInvalidOther);
    EXPECT_EQ(a->SubtractRegion(nullptr, &pieces), pmrInvalidOther);
    EXPECT_EQ(a->IntersectRegion(nullptr, &pieces), pmrInvalidOther);
    EXPECT_EQ(a->XorRegion(nullptr, &pieces), pmrInvalidOther);
    // Intersecting with a region elsewhere leaves nothing of any area.
    const std::vector<clsDPoint> far = PointsOf(Box(20, 20, 30, 30), METRE);
    // PointRun takes a pointer to non-const points, hence the cast. The points are declared before
    // the region and so outlive it.
    const clsPolyRegion region(PointRun{const_cast<clsDPoint*>(far.data()), 4});
    // Regions aren't held to the rule for polygons that a pair must meet first: the intersection
    // is computed and found empty. The polygon still keeps its 100 square metres.
    EXPECT_EQ(a->IntersectRegion(&region, &pieces), pmrEmptyResult);
    EXPECT_NEAR(SquareMetres(a->Area(0)), 100.0, 1e-9);
    // A polygon without rings has nothing to combine.
    clsNTPolygon empty;
    // The polygon's own lack of rings is reported as pmrInvalidThis although the region is valid.
    EXPECT_EQ(empty.UnionRegion(&region, &pieces), pmrInvalidThis);
    // Other kinds of object are no operand.
    clsPolyline line;
    const std::vector<clsDPoint> points = PointsOf(Box(2, -2, 8, 12), METRE);
    line.AddPoints(4, points.data());
    line.SetClosed(true);
    // The closed line has the outline of the strip that cuts a in two elsewhere, so the refusal
    // comes from its type and not from its position.
    EXPECT_EQ(a->Subtract(&line, &pieces), pmrNoIntersection);
    EXPECT_EQ(a->Union(nullptr, &pieces), pmrNoIntersection);
    // After this row of refusals the out pointer is still null, so there is no list to delete.
    EXPECT_EQ(pieces, nullptr);
}

TEST(NTPolygonBooleans, TakeLargestPieceDropsPiecesOfNoArea) {
    // The list stores its elements by size, here one clsFeature pointer each, which is the layout
    // Pieces reads.
    auto* list = new clsList(static_cast<std::int16_t>(sizeof(clsFeature*)), nullptr);
    const std::vector<std::vector<Ring>> shapes = {
        {{{0, 0}, {5, 0}, {10, 0}}},  // no area
        {Box(0, 0, 2, 2)},
        {Box(0, 0, 3, 3)},
        {Box(5, 5, 8, 8)},  // as large: the first stays the largest
    };
    std::vector<clsNTPolygon*> made;
    for (const auto& rings : shapes) {
        // The list is given the address of a clsFeature pointer, so the variable must have that
        // type and not clsNTPolygon*. Releasing the unique_ptr leaves the piece to the list's
        // user.
        clsFeature* piece = MetrePolygon(rings).release();
        made.push_back(static_cast<clsNTPolygon*>(piece));
        list->Add(&piece);
    }
    // The areas are 0, 4, 9 and 9 square metres. The first of the two nines is returned and taken
    // out of the list, and the piece without area leaves it too.
    clsNTPolygon* largest = clsNTPolygon::TakeLargestPiece(list);
    EXPECT_EQ(largest, made[2]);
    const std::vector<clsNTPolygon*> left = Pieces(list);
    // The pieces that remain keep their order, with the equally large one still among them.
    EXPECT_EQ(left, (std::vector<clsNTPolygon*>{made[1], made[3]}));
    // A piece that has been taken belongs to the caller and is no longer in the list, so the
    // clean-up below doesn't delete it again.
    delete largest;
    OwnedPieces cleanup{list};
    // A null list is accepted and yields no piece.
    EXPECT_EQ(clsNTPolygon::TakeLargestPiece(nullptr), nullptr);
}

// ---- Regions as polygons ----

TEST(PolyRegionAsFeatures, NestingMakesPolygonsWithHolesAndIslands) {
    // Two outer rings; the first has two holes, and an island sits in one of them.
    std::string text = "5";
    // The rings come from Box and so all wind the same way. Which of them are holes and which are
    // islands can be told from their nesting alone.
    for (const Ring& ring : {Box(0, 0, 20, 20), Box(2, 2, 10, 10), Box(4, 4, 6, 6), Box(12, 12, 14, 14),
                             Box(30, 0, 35, 5)}) {
        text += " 4 0,0";
        // Coordinates are written as whole engine units, rounded to the nearest, because the text
        // form holds integers here.
        for (auto [x, y] : ring) text += " " + std::to_string(std::llround(x * METRE)) + "," + std::to_string(std::llround(y * METRE));
    }
    const clsPolyRegion region(text);
    ASSERT_EQ(region.GetRingCount(), 5);
    // The unique_ptr frees the list but not the polygons in it, which are deleted separately at
    // the end of the checks.
    std::unique_ptr<clsList> list(region.AsFeatures());
    ASSERT_NE(list, nullptr);
    std::vector<clsNTPolygon*> pieces = Pieces(list.get());
    // Five rings make three polygons: the large square with its two holes, the island inside one
    // of them, and the separate square.
    ASSERT_EQ(pieces.size(), 3u);
    double total = 0;
    std::vector<std::int32_t> ringCounts;
    for (clsNTPolygon* piece : pieces) {
        total += piece->Area(0);
        ringCounts.push_back(piece->GetRingCount());
        EXPECT_FALSE(piece->FindDefect());
    }
    // Sorted so that the test doesn't depend on the order in which AsFeatures lists the polygons.
    std::sort(ringCounts.begin(), ringCounts.end());
    EXPECT_EQ(ringCounts, (std::vector<std::int32_t>{1, 1, 3}));
    // The terms are the large square 20 x 20, its 8 x 8 hole, the 2 x 2 island, the 2 x 2 hole and
    // the 5 x 5 square, 361 in all.
    EXPECT_NEAR(SquareMetres(total), 400 - 64 + 4 - 4 + 25, 1e-9);
    // Every point of the region is in exactly one piece, none outside.
    for (double x = 0.5; x < 36; x += 1.0) {
        for (double y = 0.5; y < 21; y += 1.0) {
            const clsDPoint p(x * METRE, y * METRE);
            int holders = 0;
            for (clsNTPolygon* piece : pieces) holders += piece->ContainsPoint(p) ? 1 : 0;
            // The region itself is the reference. A count of 2 would mean overlapping polygons,
            // for instance an island whose hole had not been cut out.
            EXPECT_EQ(holders, region.ContainsPoint(p) ? 1 : 0) << x << "," << y;
        }
    }
    for (clsNTPolygon* piece : pieces) delete piece;

    // A region without rings gives an empty list and not a null one, so callers can read the count
    // without a test for null.
    std::unique_ptr<clsList> none(clsPolyRegion().AsFeatures());
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->GetCount(), 0);
}
