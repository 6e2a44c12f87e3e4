// The document's spatial feature queries: features in, crossing or inside a rectangle, in a
// region, lines ending at a point, and features with a vertex at a point.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/FQUERY.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/FLIST.h"
#include "core/objects/HDETECT.h"
#include "core/objects/NTPOLY.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/PREGION.h"
#include "core/objects/PROPERTY.h"
#include "core/objects/SYMBOL.h"
#include "core/objects/TEXT.h"
#include "core/objects/tests/objects_testing.h"
#include "orbel/DRECT.h"

namespace findtest {
namespace {

constexpr std::int32_t SET = 2;
constexpr std::int16_t SEQUENCE = 3;

using List = std::unique_ptr<clsFeatureList>;

// The IDs of the list, in key order (every feature is of area 2).
std::vector<std::int32_t> IDs(const clsFeatureList* list) {
    std::vector<std::int32_t> ids;
    clsDrawnObject* o = nullptr;
    for (std::int32_t i = 0; list && list->GetAt(i, &o) == 0; ++i) ids.push_back(o->GetID());
    return ids;
}

// A document that knows property set 2 at sequence 3; the objects it holds get a visible,
// hitable display property of that set.
class Find : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        m_pDoc->RegisterPropertySet(SET);
        m_pDoc->SetCurrentSequence(SET, SEQUENCE);
    }

    template <class T>
    T* Styled(T* object, std::int16_t sequence = SEQUENCE) {
        const std::int32_t ids[] = {SET};
        object->GetPropertyRef()->SetSize(1, ids);
        clsProperty* property = object->GetProperties(SET, sequence);
        property->SetVisible(true);
        property->SetHitable(true);
        return Held(object);
    }
    clsPolyline* HeldLine(std::int32_t id, const std::vector<clsDPoint>& points, bool closed = false) {
        return Styled(NewLine(points, closed, id));
    }
};

enum class Search { In, Intersecting, Contained };

clsFeatureList* RunSearch(clsCoreDoc* doc, Search search, const Rectangle& rect, std::int32_t set, std::int32_t classID) {
    switch (search) {
        case Search::In: return doc->FeaturesIn(rect, set, classID);
        case Search::Intersecting: return doc->FeaturesIntersecting(rect, set, classID);
        case Search::Contained: return doc->FeaturesContained(rect, set, classID);
    }
    return nullptr;
}

// In a rectangle of 10 m: the rectangle searches by mode and class. A line of another
// sequence, which the property filter turns away, lies inside too.
TEST_F(Find, RectangleSearchesByTestModeAndClass) {
    HeldLine(1, {M(1, 1), M(2, 2)});
    HeldLine(2, {M(8, 5), M(15, 5)});  // crosses the right edge
    Styled(new clsText(3, "in", M(5, 5)));
    HeldLine(4, {M(20, 20), M(21, 21)});  // outside
    Styled(new clsSymbol(5, M(3, 7)));
    Styled(NewLine({M(1, 3), M(2, 3)}, false, 6), SEQUENCE + 1);
    const Rectangle rect(0, 0, 10e6, 10e6);
    struct Case {
        const char* name;
        Search search;
        std::int32_t classID;
        std::vector<std::int32_t> found;
    };
    const Case cases[] = {
        {"in, any", Search::In, ANY_CLASS, {1, 2, 3, 5}},
        {"in, lines", Search::In, CLASSID_POLYLINE, {1, 2}},
        {"in, texts", Search::In, CLASSID_TEXT, {3}},
        {"intersecting, any", Search::Intersecting, ANY_CLASS, {1, 2, 3, 5}},
        {"intersecting, lines", Search::Intersecting, CLASSID_POLYLINE, {1, 2}},
        {"contained, any", Search::Contained, ANY_CLASS, {1, 3, 5}},
        {"contained, lines", Search::Contained, CLASSID_POLYLINE, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        List found(RunSearch(m_pDoc, c.search, rect, SET, c.classID));
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(IDs(found.get()), c.found);
    }
}

// A square polygon of 10 m, hollow or filled in set 2, searched with a 1 m rectangle round a
// point inside it and round a point of its edge. No property set (0x7fffffff) restricts
// nothing: the interior counts as solid. With set 2 the polygon's fill there decides.
TEST_F(Find, PolygonInteriorIsFoundAsItsFillInTheSetGivenDecides) {
    struct Case {
        const char* name;
        bool filled;
        std::int32_t set;
        bool inside;
    };
    const Case cases[] = {
        {"hollow, no set", false, UNASSIGNED_LONG, true},
        {"filled, no set", true, UNASSIGNED_LONG, true},
        {"hollow, set 2", false, SET, false},
        {"filled, set 2", true, SET, true},
    };
    // Each case's square lies 20 m east of the last.
    double x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* square =
            Styled(Polygon({{M(x, 0), M(x + 10, 0), M(x + 10, 10), M(x, 10), M(x, 0)}}).release());
        square->GetProperties(SET, SEQUENCE)->SetFillStyle(c.filled ? 0 : PROPERTY_NO_FILL);
        ASSERT_EQ(square->GetProperties(SET, SEQUENCE)->IsFilled(), c.filled);
        const std::vector<std::int32_t> hit = {square->GetID()};
        List inside(m_pDoc->FeaturesIn(Rectangle(M(x + 4.5, 4.5), 1e6, 1e6), c.set, CLASSID_NT_POLYGON));
        EXPECT_EQ(IDs(inside.get()), c.inside ? hit : std::vector<std::int32_t>{});
        List edge(m_pDoc->FeaturesIn(Rectangle(M(x - 0.5, 4.5), 1e6, 1e6), c.set, CLASSID_NT_POLYGON));
        EXPECT_EQ(IDs(edge.get()), hit);
        x += 20;
    }
}

// The list is the caller's and holds one reference on each feature until it goes.
TEST_F(Find, ResultListIsTheCallersAndReleasesWhenDeleted) {
    clsPolyline* line = HeldLine(1, {M(1, 1), M(2, 2)});
    const std::int32_t held = line->GetRefCount();
    List found(m_pDoc->FeaturesIn(Rectangle(0, 0, 10e6, 10e6), SET, ANY_CLASS));
    EXPECT_EQ(IDs(found.get()), std::vector<std::int32_t>{1});
    EXPECT_EQ(line->GetRefCount(), held + 1);
    found.reset();
    EXPECT_EQ(line->GetRefCount(), held);
}

// An L of 10 m whose notch (4..10, 4..10) lies inside its bounds: the box decides for texts,
// the region for lines and symbols.
TEST_F(Find, RegionDropsLinesAndSymbolsOutsideItButKeepsTextsInItsBox) {
    Styled(new clsText(1, "notch", M(7, 7)));
    HeldLine(2, {M(6, 6), M(8, 8)});  // in the notch
    Styled(new clsSymbol(3, M(7, 8)));  // in the notch
    HeldLine(4, {M(1, 1), M(2, 8)});  // inside the L
    HeldLine(5, {M(2, 6), M(8, 6)});  // from the L into the notch
    Styled(new clsSymbol(6, M(8, 2)));  // inside the L
    HeldLine(7, {M(20, 20), M(21, 21)});  // outside the box
    const std::vector<clsDPoint> l = {M(0, 0), M(10, 0), M(10, 4), M(4, 4), M(4, 10), M(0, 10)};
    const clsPolyRegion region(PointRun{const_cast<clsDPoint*>(l.data()), static_cast<std::int32_t>(l.size())});
    struct Case {
        std::int32_t classID;
        std::vector<std::int32_t> found;
    };
    for (const Case& c : {Case{ANY_CLASS, {1, 4, 5, 6}}, Case{CLASSID_POLYLINE, {4, 5}}, Case{CLASSID_TEXT, {1}}}) {
        SCOPED_TRACE(c.classID);
        List found(m_pDoc->FeaturesInRegion(region, SET, c.classID));
        EXPECT_EQ(IDs(found.get()), c.found);
    }
    // A region without rings covers nothing, not even a feature across the origin, where its
    // all-zero bounds lie.
    auto* across = new StraightFeature({M(-1, -1), M(1, 1)});
    across->SetID(8);
    Styled(across);
    const clsPolyRegion empty;
    List none(m_pDoc->FeaturesInRegion(empty, SET, ANY_CLASS));
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->GetCount(), 0);
}

// Only open lines whose first or last point is the point (within a millimetre, the
// precision of both) are found.
TEST_F(Find, EndsAtFindsOpenLinesEndingAtThePoint) {
    const clsDPoint p = M(50, 50);
    HeldLine(1, {p, M(60, 50)});                         // starts there
    HeldLine(2, {M(40, 40), M(45, 50), p});              // ends there
    HeldLine(3, {M(50.0004, 49.9996), M(50, 60)});       // within the precision
    HeldLine(4, {M(50.003, 50), M(50, 60)});             // 3 mm away
    HeldLine(5, {p, M(60, 50), M(60, 60)}, true);        // closed, first point there
    HeldLine(6, {M(40, 50), p, M(60, 50)});              // passes through a vertex there
    HeldLine(7, {M(40, 40), M(60, 60)});                 // passes through without a vertex
    Styled(new clsText(8, "at", p));                     // not a line
    Styled(NewLine({M(50, 40), p}, false, 9), SEQUENCE + 1);  // another sequence
    List found(m_pDoc->FeatureEndsAt(p, SET));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(IDs(found.get()), (std::vector<std::int32_t>{1, 2, 3}));
}

TEST_F(Find, EndPointQueryAnswersFalseAndKeepsTheBaseType) {
    clsPolyline* line = HeldLine(1, {M(0, 0), M(1, 0)});
    clsFeatureList results;
    clsEndPointQuery query(&results, M(1, 0));
    EXPECT_EQ(query.GetType(), QUERY_TYPE);
    EXPECT_EQ(query.GetEndPoint().Precision(), DEFAULT_PRECISION);
    query.SetRect(Rectangle(0, -1e6, 2e6, 2e6));
    query.Begin();
    EXPECT_FALSE(query.Examine(line));  // taken at once, never collected for the end
    EXPECT_EQ(IDs(&results), std::vector<std::int32_t>{1});
    EXPECT_EQ(query.GetCollectedCount(), 0);
    query.End();
    query.Begin();  // a new run starts empty
    EXPECT_EQ(results.GetCount(), 0);
    query.End();
}

// Two lines share a vertex at (20, 20) m; a third passes through it without one, a fourth
// has a vertex a millimetre off (on the search square's edge, but not equal).
TEST_F(Find, CoincidentDataPointsCountsFeaturesWithAVertexThere) {
    HeldLine(1, {M(10, 20), M(20, 20)});
    HeldLine(2, {M(20, 20), M(20, 30)});
    HeldLine(3, {M(15, 15), M(25, 25)});
    HeldLine(4, {clsDPoint(19.999e6, 20e6), M(10, 30)});
    struct Case {
        double x, y;
        std::int32_t count;
    };
    const Case cases[] = {
        {20, 20, 2},
        {20.0004, 19.9996, 2},  // rounds onto the vertex
        {20.005, 20, 0},        // 5 mm away
        {10, 20, 1},
        {25, 25, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(m_pDoc->CoincidentDataPoints(c.x * 1e6, c.y * 1e6), c.count);
    }
}

}  // namespace
}  // namespace findtest
