#include "core/document/FQUERY.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <memory>
#include <vector>

#include "core/document/ACTX.h"
#include "core/document/COREDOC.h"
#include "core/objects/CIRCARC.h"
#include "core/objects/DIM.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/FEATURE.h"
#include "core/objects/FLIST.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/PROPERTY.h"
#include "core/objects/SHAPE.h"
#include "core/objects/SYMBOL.h"
#include "core/objects/TEXT.h"
#include "core/objects/tests/objects_testing.h"
#include "orbel/BASEKITS_LIST.h"

namespace {

// A line of area 2.
std::unique_ptr<clsPolyline> AreaLine(std::int32_t id, const std::vector<clsDPoint>& points) {
    auto line = Line(points, false, id);
    line->SetAreaID(2);
    return line;
}

// The shared fallback property in one sequence for a scope; the application gives it 63,
// which takes part in every sequence.
struct FallbackSequence {
    explicit FallbackSequence(std::uint16_t sequence) {
        clsProperty property = saved;
        property.SetSequence(sequence);
        clsDrawnObject::SetDefaultProperty(property);
    }
    ~FallbackSequence() { clsDrawnObject::SetDefaultProperty(saved); }
    const clsProperty saved = clsDrawnObject::DefaultProperty();
};

// Runs the query over the objects, as a container offers them.
void RunQuery(clsFeatureQuery& query, const std::vector<clsDrawnObject*>& objects) {
    clsFeatureList offered;
    for (clsDrawnObject* o : objects) offered.Add(o);
    query.Begin();
    offered.Query(&query);
    query.End();
    offered.RemoveAll();
}

std::vector<std::int32_t> IDs(const clsFeatureList* list) {
    std::vector<std::int32_t> ids;
    clsDrawnObject* o = nullptr;
    for (std::int32_t i = 0; list->GetAt(i, &o) == 0; ++i) ids.push_back(o->GetID());
    return ids;
}

}  // namespace

TEST(FeatureQuery, ModesDecideWhatIsFound) {
    // Query rectangle (0, 0)-(10, 10) metres.
    auto inside = AreaLine(1, {M(1, 1), M(2, 2)});
    auto crossing = AreaLine(2, {M(-5, 5), M(5, 15)});      // bounds meet; no vertex inside
    auto cornerIn = AreaLine(3, {M(9, 9), M(20, 20)});       // one vertex inside
    auto outside = AreaLine(4, {M(11, 11), M(12, 12)});
    auto edge = AreaLine(5, {M(0, 0), M(0, 10)});            // on the left edge
    const std::vector<clsDrawnObject*> all{inside.get(), crossing.get(), cornerIn.get(), outside.get(), edge.get()};
    struct Case {
        std::int16_t mode;
        std::vector<std::int32_t> found;
    };
    for (const Case& c : {Case{FQ_BOUNDS_MEET, {1, 2, 3, 5}}, Case{FQ_BOUNDS_ENCLOSED, {1, 5}},
                          Case{FQ_VERTEX_INSIDE, {1, 3, 5}}}) {
        SCOPED_TRACE(c.mode);
        clsFeatureQuery query(nullptr, c.mode);
        query.SetRect(Rectangle(0, 0, 10e6, 10e6));
        EXPECT_EQ(query.GetType(), FEATURE_QUERY_TYPE);
        RunQuery(query, all);
        ASSERT_NE(query.GetResults(), nullptr);
        EXPECT_TRUE(query.OwnsResults());
        EXPECT_EQ(IDs(query.GetResults()), c.found);
        for (clsDrawnObject* o : all) EXPECT_EQ(o->GetRefCount(), query.GetResults()->Contains(o) ? 1 : 0);
    }
}

TEST(FeatureQuery, VertexModeCollectsTheVerticesFoundAndWhetherTheyCoincide) {
    auto a = AreaLine(1, {M(5, 5), M(20, 20)});
    auto b = AreaLine(2, {M(-20, 0), M(5, 5)});
    auto c = AreaLine(3, {M(30, 30), M(5.5, 5.5)});
    clsFeatureQuery query(nullptr, FQ_VERTEX_INSIDE);
    query.SetRect(Rectangle(4e6, 4e6, 2e6, 2e6));
    RunQuery(query, {a.get(), b.get()});
    EXPECT_EQ(query.GetFoundVertices().size(), 2u);
    EXPECT_TRUE(query.FoundVerticesCoincide());
    EXPECT_EQ(query.GetFirstFoundVertex().x, 5e6);
    RunQuery(query, {a.get(), b.get(), c.get()});
    EXPECT_EQ(query.GetFoundVertices().size(), 3u);  // emptied at Begin
    EXPECT_FALSE(query.FoundVerticesCoincide());
}

TEST(FeatureQuery, GivenListIsKeptAndUseResultListDropsTheOwnedOne) {
    auto a = AreaLine(1, {M(1, 1), M(2, 2)});
    clsFeatureList given;
    {
        clsFeatureQuery query(&given);
        query.SetRect(Rectangle(0, 0, 10e6, 10e6));
        RunQuery(query, {a.get()});
        EXPECT_FALSE(query.OwnsResults());
        EXPECT_EQ(query.GetResults(), &given);
    }
    EXPECT_EQ(given.GetCount(), 1);  // outlives the query
    EXPECT_EQ(a->GetRefCount(), 1);

    clsFeatureQuery query;
    query.SetRect(Rectangle(0, 0, 10e6, 10e6));
    RunQuery(query, {a.get()});
    EXPECT_EQ(a->GetRefCount(), 2);
    query.UseResultList(query.GetResults());  // its own list given back stays its own
    EXPECT_TRUE(query.OwnsResults());
    EXPECT_EQ(query.GetResults()->GetCount(), 1);
    query.UseResultList(nullptr);  // the owned list goes, with its reference
    EXPECT_EQ(a->GetRefCount(), 1);
    EXPECT_FALSE(query.OwnsResults());
    given.RemoveAll();
}

TEST(FeatureQuery, CandidateStepFiltersAndResultFilters) {
    auto line = AreaLine(1, {M(1, 1), M(2, 2)});
    auto plain = std::make_unique<clsFeature>(2, 2, std::vector<clsDPoint>{M(1, 1), M(3, 3)}.data(), false);
    plain->SetAreaID(3);
    clsFeatureQuery query;
    query.SetRect(Rectangle(0, 0, 10e6, 10e6));

    // Begin asks for visible and hitable objects whatever was set before.
    query.GetContext().SetVisibleFilter(0);
    query.Begin();
    EXPECT_EQ(query.GetContext().GetVisibleFilter(), 1);
    EXPECT_EQ(query.GetContext().GetHitableFilter(), 1);
    query.End();

    // A property of another sequence is held back, and not found when it stays so.
    const FallbackSequence sequenceZero(0);
    query.SetPropertyFilter(2, 5);
    RunQuery(query, {line.get(), plain.get()});
    EXPECT_TRUE(IDs(query.GetResults()).empty());
    EXPECT_EQ(line->GetRefCount(), 0);
    query.SetPropertyFilter(0x7fffffff, 0);
    RunQuery(query, {line.get(), plain.get()});
    EXPECT_EQ(IDs(query.GetResults()), (std::vector<std::int32_t>{1, 2}));

    EXPECT_EQ(query.KeepResultsOfClass(CLASSID_FEATURE), 0);  // polylines are features
    EXPECT_EQ(query.GetResults()->GetCount(), 2);
    EXPECT_EQ(query.DropResultsOfArea(3), 0);
    EXPECT_EQ(IDs(query.GetResults()), (std::vector<std::int32_t>{1}));
    EXPECT_EQ(query.DropResultsOfClass(CLASSID_POLYLINE), -4);
    EXPECT_EQ(query.KeepResultsOfArea(2), -4);  // empty: left alone
    EXPECT_EQ(line->GetRefCount(), 0);
}

TEST(FeatureQuery, TakesTheDocumentsSetTwoAndDeliversByDrawingPriority) {
    clsCoreDoc doc;
    struct Recording : clsFeatureQuery {
        bool Deliver(clsDrawnObject* object) override {
            delivered.push_back(object->GetID());
            return clsFeatureQuery::Deliver(object);
        }
        std::vector<std::int32_t> delivered;
    } query;
    query.SetDocument(&doc);
    query.Begin();  // the document does not know set 2: no property filter
    EXPECT_EQ(query.GetPropertyFilter(), 0x7fffffff);
    query.End();
    doc.SetCurrentSequence(2, 3);
    query.SetPropertyFilter(4, 1);  // a filter given is kept
    query.Begin();
    EXPECT_EQ(query.GetPropertyFilter(), 4);
    query.End();
    // No set, kept through Begin as chosen after it; the next SetPropertyFilter (below)
    // leaves it to Begin again.
    query.KeepPropertyFilter(0x7fffffff, 0);
    query.Begin();
    EXPECT_EQ(query.GetPropertyFilter(), 0x7fffffff);
    query.End();

    // Each line's own property of set 2 at the current sequence, with its drawing priority.
    const std::uint8_t priorities[] = {9, 0, 4, 0};
    std::vector<std::unique_ptr<clsPolyline>> lines;
    std::vector<clsDrawnObject*> offered;
    for (std::int32_t i = 0; i < 4; ++i) {
        lines.push_back(AreaLine(i + 1, {M(1, 1), M(2, 2)}));
        const std::int32_t ids[] = {2};
        lines.back()->GetPropertyRef()->SetSize(1, ids);
        lines.back()->GetProperties(2, 3)->SetPriority(priorities[i]);
        offered.push_back(lines.back().get());
    }
    query.SetPropertyFilter(0x7fffffff, 0);
    query.SetRect(Rectangle(0, 0, 10e6, 10e6));
    RunQuery(query, offered);
    std::int16_t sequence = 0;
    EXPECT_EQ(query.GetPropertyFilter(&sequence), 2);
    EXPECT_EQ(sequence, 3);
    EXPECT_EQ(query.delivered, (std::vector<std::int32_t>{2, 4, 3, 1}));
    EXPECT_EQ(query.GetResults()->GetCount(), 4);
    query.GetResults()->RemoveAll();
}

TEST(QueryContext, TestsByFilterAndSequence) {
    clsFeature feature(1);
    clsQueryContext context;
    EXPECT_EQ(context.TestArea(2), qryMatch);
    EXPECT_EQ(context.TestProperty(&feature, 0x7fffffff, 0), qryMatch);
    // The application's fallback takes part in every sequence.
    EXPECT_EQ(clsDrawnObject::DefaultProperty().GetSequence(), ANY_SEQUENCE);
    EXPECT_EQ(context.TestProperty(&feature, 2, 7), qryMatch);
    const FallbackSequence sequenceZero(0);
    const std::int16_t own = feature.GetEffectiveProperty(2)->GetSequence();
    EXPECT_EQ(context.TestProperty(&feature, 2, own), qryMatch);
    EXPECT_EQ(context.TestProperty(&feature, 2, static_cast<std::int16_t>(own + 1)), qryOtherSequence);
    context.SetEditableFilter(0);  // wants locked objects only
    EXPECT_EQ(context.TestProperty(&feature, 2, own), qryNoMatch);
    context.ResetFilters();
    EXPECT_EQ(context.GetEditableFilter(), -1);

    struct Case {
        bool flag;
        std::int32_t filter;
        bool passes;
    };
    for (const Case& c : {Case{true, -1, true}, Case{false, -1, true}, Case{true, 1, true}, Case{false, 1, false},
                          Case{false, 0, true}, Case{true, 0, false}, Case{true, 2, false}})
        EXPECT_EQ(clsQueryContext::Passes(c.flag, c.filter), c.passes) << c.flag << " " << c.filter;
}

TEST(FeatureQuery, BitmapSymbolsAreFoundWhereTheirBitmapLandsUnderAView) {
    // A 16-pixel bitmap on a symbol at (100, 100) m: its placed bounds are a few microns, but
    // under a view of 1 m a pixel it covers 8 m either way on screen.
    auto* shape = new clsBitmapShape("Bitmap");
    shape->SetBounds(Rectangle(-8, -8, 16, 16));
    shape->CoreAddRef();
    {
        clsSymbol symbol(1, M(100, 100), shape, 2.0, 2.0, 0x40000000);
        const clsTransform view(1e-6, 0, 0, -1e-6, 0, 0);
        for (const bool withView : {false, true}) {
            SCOPED_TRACE(withView);
            clsFeatureQuery query(nullptr, FQ_BOUNDS_MEET);
            query.SetRect(Rectangle(M(104, 104).x, M(104, 104).y, 2e6, 2e6));
            if (withView) query.SetViewTransform(&view);
            RunQuery(query, {&symbol});
            EXPECT_EQ(IDs(query.GetResults()), withView ? std::vector<std::int32_t>{1} : std::vector<std::int32_t>{});
        }
    }
    clsShape::ReleaseAndDestroy(shape);
}

namespace fqtest {

// The object's own display property of set 2 at the sequence, visible and hitable.
clsProperty* Style(clsDrawnObject* object, std::int16_t sequence) {
    if (object->GetPropertyRef()->IndexOf(2) == clsPropertyList::NOT_FOUND) {
        const std::int32_t ids[] = {2};
        object->GetPropertyRef()->SetSize(1, ids);
    }
    clsProperty* property = object->GetProperties(2, sequence);
    property->SetVisible(true);
    property->SetHitable(true);
    return property;
}

// The IDs of the results, in key order.
std::vector<std::int32_t> Found(const clsFeatureQuery& query) {
    std::vector<std::int32_t> ids;
    clsDrawnObject* o = nullptr;
    for (std::int32_t i = 0; query.GetResults() && query.GetResults()->GetAt(i, &o) == 0; ++i) ids.push_back(o->GetID());
    return ids;
}

// Records what reaches the end-of-run step, and can end the delivery at one object.
struct RecordingQuery : clsFeatureQuery {
    using clsFeatureQuery::clsFeatureQuery;
    bool Deliver(clsDrawnObject* object) override {
        delivered.push_back(object->GetID());
        clsFeatureQuery::Deliver(object);
        return object->GetID() == stopAt;
    }
    std::vector<std::int32_t> delivered;
    std::int32_t stopAt = -1;
};

// A floating dimension from (0, 0) to (30, 35) m with a grid extent round it: its grid's
// crossings fall between the millimetres.
std::unique_ptr<clsDimension> GridDimension() {
    auto dimension = std::make_unique<clsDimension>(5, clsFeaturePointRef(M(0, 0), nullptr),
                                                    clsFeaturePointRef(M(30, 35), nullptr));
    clsDimensionGrid& grid = dimension->GetGrid();
    grid.SetLimit(-100e6, 100e6, -100e6, 100e6);
    grid.SetExtent(-15e6, -10e6, 15e6, 60e6);
    return dimension;
}

}  // namespace fqtest

using namespace fqtest;

class FeatureQueryInDocument : public DocumentTest {};

// A run through the document: visible, hitable objects of property set 2 at its current
// sequence; objects of another sequence are judged again once the document refreshed them.
TEST_F(FeatureQueryInDocument, FindsVisibleHitableObjectsAndJudgesRefreshedOnesAgain) {
    m_pDoc->RegisterPropertySet(2);
    m_pDoc->AddPropertySetView(2, m_pDoc->GetCurrentView());
    m_pDoc->SetCurrentSequence(2, 3);
    struct Want {
        std::int32_t id;
        std::int16_t sequence;   // before the refresh
        std::int16_t refreshed;  // what the refresh brings (0: stays)
        bool visible;            // after the refresh
        bool hitable;
        double x;
        bool found;
    };
    const Want lines[] = {
        {1, 3, 0, true, true, 1, true},     // current
        {2, 3, 0, false, true, 1, false},   // invisible
        {3, 3, 0, true, false, 1, false},   // not hitable
        {4, 5, 3, true, true, 1, true},     // brought up to date
        {5, 5, 3, false, true, 1, false},   // brought up to date, and then invisible
        {6, 5, 0, true, true, 1, false},    // still of another sequence
        {7, 3, 0, true, true, 50, false},   // outside the rectangle
    };
    std::vector<clsDrawnObject*> objects;
    for (const Want& l : lines) {
        clsPolyline* line = Held(NewLine({M(l.x, 1), M(l.x + 1, 2)}, false, l.id));
        ASSERT_EQ(line->GetID(), l.id);
        clsProperty* property = Style(line, l.sequence);
        if (l.refreshed == 0) property->SetVisible(l.visible);
        property->SetHitable(l.hitable);
        objects.push_back(line);
    }
    // What evaluates property sets answers the document's refresh through the world.
    struct Refresher {
        const Want* lines;
        std::vector<std::int32_t> asked;
        static void Hear(std::int32_t code, void* parameter, void*, void* context, bool*) {
            if (code != NOTIFY_REFRESH_PROPERTIES) return;
            auto* self = static_cast<Refresher*>(context);
            auto* refresh = static_cast<clsPropertyRefresh*>(parameter);
            EXPECT_EQ(refresh->propertySet, 2);
            EXPECT_EQ(refresh->sequence, 3);
            clsDrawnObject* o = nullptr;
            for (std::int32_t i = 0; refresh->list->GetAt(i, &o) == 0; ++i) {
                self->asked.push_back(o->GetID());
                const Want& l = self->lines[o->GetID() - 1];
                if (l.refreshed == 0) continue;
                clsProperty* property = Style(o, l.refreshed);
                property->SetVisible(l.visible);
            }
        }
    } refresher{lines, {}};
    m_pWorld->World()->AddHandler(&refresher, &Refresher::Hear);

    clsFeatureQuery query;
    query.SetDocument(m_pDoc);
    query.SetRect(Rectangle(0, 0, 10e6, 10e6));
    // The caller's filters do not count: a feature query wants visible, hitable objects.
    query.GetContext().SetVisibleFilter(0);
    query.GetContext().SetHitableFilter(-1);
    EXPECT_EQ(m_pDoc->RunQuery(&query, -1), DS_OK);
    std::int16_t sequence = 0;
    EXPECT_EQ(query.GetPropertyFilter(&sequence), 2);
    EXPECT_EQ(sequence, 3);
    EXPECT_EQ(query.GetContext().GetVisibleFilter(), 1);
    EXPECT_EQ(query.GetContext().GetHitableFilter(), 1);
    EXPECT_EQ(refresher.asked, (std::vector<std::int32_t>{4, 5, 6}));
    EXPECT_EQ(Found(query), (std::vector<std::int32_t>{1, 4}));
    m_pWorld->World()->RemoveHandler(&refresher);
}

TEST(FeatureQuery, DeliversByPriorityThenInTheOrderAcceptedUntilAnAnswerEndsIt) {
    // Offered out of key order; priorities of their own display property of set 2.
    const std::int32_t ids[] = {5, 2, 7, 1, 3};
    const std::uint8_t priorities[] = {3, 0, 3, 0, 255};
    std::vector<std::unique_ptr<clsPolyline>> lines;
    for (std::size_t i = 0; i < std::size(ids); ++i) {
        lines.push_back(AreaLine(ids[i], {M(1, 1), M(2, 2)}));
        Style(lines.back().get(), 3)->SetPriority(priorities[i]);
    }
    for (const std::int32_t stopAt : {-1, 1}) {
        SCOPED_TRACE(stopAt);
        RecordingQuery query;
        query.stopAt = stopAt;
        query.SetPropertyFilter(2, 3);
        query.SetRect(Rectangle(0, 0, 10e6, 10e6));
        query.Begin();
        for (auto& line : lines) EXPECT_FALSE(query.Examine(line.get()));
        EXPECT_TRUE(query.delivered.empty());  // nothing before the end of the run
        query.End();
        const std::vector<std::int32_t> all{2, 1, 5, 7, 3};
        EXPECT_EQ(query.delivered, stopAt < 0 ? all : std::vector<std::int32_t>(all.begin(), all.begin() + 2));
        EXPECT_EQ(Found(query), stopAt < 0 ? (std::vector<std::int32_t>{1, 2, 3, 5, 7}) : (std::vector<std::int32_t>{1, 2}));
        // The waiting objects' references went with the end of the run.
        for (auto& line : lines) EXPECT_EQ(line->GetRefCount(), query.GetResults()->Contains(line.get()) ? 1 : 0);
        query.GetResults()->RemoveAll();
    }
}

TEST(FeatureQuery, BitmapSymbolIsTakenByItsDeviceExtentAndTestedByItsOwnBounds) {
    // A 16-pixel bitmap on a symbol at (100, 100) m: its own bounds are a few microns, but
    // under a view of 1 m a pixel (y up the screen) it covers 8 m either way on the device.
    auto* shape = new clsBitmapShape("Bitmap");
    shape->SetBounds(Rectangle(-8, -8, 16, 16));
    HeldShape held(shape);
    clsSymbol symbol(1, M(100, 100), shape, 2.0, 2.0, 0x40000000);
    const clsTransform view(1e-6, 0, 0, -1e-6, 0, 0);
    {
        clsFeatureQuery query;
        query.SetViewTransform(&view);
        const Rectangle device = query.GetTestBounds(&symbol);
        EXPECT_NEAR(device.MinX(), 92e6, 1e3);
        EXPECT_NEAR(device.MinY(), 92e6, 1e3);
        EXPECT_NEAR(device.Width(), 16e6, 1e3);
        EXPECT_NEAR(device.Height(), 16e6, 1e3);  // normalised: the view turns y over
    }
    const Rectangle around(M(99, 99).x, M(99, 99).y, 2e6, 2e6);     // holds the symbol
    const Rectangle beside(M(104, 104).x, M(104, 104).y, 2e6, 2e6);  // on its bitmap only
    struct Case {
        std::int16_t mode;
        bool withView;
        const Rectangle* rect;
        bool delivered;  // passed the candidate step
        bool found;
    };
    const Case cases[] = {
        {FQ_BOUNDS_MEET, false, &beside, false, false},  {FQ_BOUNDS_MEET, true, &beside, true, true},
        {FQ_BOUNDS_ENCLOSED, true, &beside, true, false}, {FQ_BOUNDS_ENCLOSED, true, &around, true, true},
        {FQ_BOUNDS_ENCLOSED, false, &around, true, true}, {FQ_BOUNDS_ENCLOSED, false, &beside, false, false},
        {FQ_VERTEX_INSIDE, true, &beside, true, false},   {FQ_VERTEX_INSIDE, true, &around, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " view " << c.withView << " around "
                                          << (c.rect == &around));
        RecordingQuery query(nullptr, c.mode);
        query.SetRect(*c.rect);
        if (c.withView) query.SetViewTransform(&view);
        RunQuery(query, {&symbol});
        EXPECT_EQ(query.delivered.size(), c.delivered ? 1u : 0u);
        EXPECT_EQ(Found(query), c.found ? std::vector<std::int32_t>{1} : std::vector<std::int32_t>{});
    }
}

TEST(FeatureQuery, VertexModeFindsAnArcByItsCentreAndADimensionByItsGridCrossings) {
    // A quarter arc of 10 m round the origin: only its centre lies in the rectangle. A line
    // through the same points is not found there.
    clsCircularArc arc(1, M(0, 0), 10e6, 0, QUARTER);
    auto line = Line(PointsOf(arc), false, 2);
    clsFeatureQuery query(nullptr, FQ_VERTEX_INSIDE);
    query.SetRect(Rectangle(-1e6, -1e6, 2e6, 2e6));
    RunQuery(query, {&arc, line.get()});
    EXPECT_EQ(IDs(query.GetResults()), (std::vector<std::int32_t>{1}));
    ASSERT_EQ(query.GetFoundVertices().size(), 1u);
    EXPECT_EQ(query.GetFirstFoundVertex(), M(0, 0));
    EXPECT_TRUE(query.FoundVerticesCoincide());

    // A dimension's grid: parallels at offsets 0 and 5 m (to the right) and a perpendicular
    // at 10 m along it meet twice; each crossing is listed once for each order of the pair.
    // The dimension's own vertices lie far off.
    auto dimension = GridDimension();
    clsDimensionGrid& grid = dimension->GetGrid();
    ASSERT_NE(grid.SetParallels(0.0, 0.0), 0);
    ASSERT_NE(grid.SetParallels(5e6, 0.0), 0);
    ASSERT_NE(grid.SetPerpendiculars(10e6, 0.0), 0);
    const double length = std::hypot(30.0, 35.0);
    const double ux = 30.0 / length, uy = 35.0 / length;
    auto at = [&](double along, double right) { return M(along * ux + right * uy, along * uy - right * ux); };
    const clsDPoint onBase = at(10, 0), onParallel = at(10, 5), between = at(28, 2);
    auto around = [](const clsDPoint& a, const clsDPoint& b) {
        return Rectangle(std::min(a.x, b.x) - 0.5e6, std::min(a.y, b.y) - 0.5e6, std::abs(a.x - b.x) + 1e6,
                         std::abs(a.y - b.y) + 1e6);
    };
    struct Case {
        Rectangle rect;
        std::size_t vertices;
        bool coincide;
    };
    const Case cases[] = {
        {around(onBase, onBase), 2, true},       // round one crossing
        {around(onBase, onParallel), 4, false},  // round both
        {around(between, between), 0, true},     // inside the grid, no crossing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vertices);
        clsFeatureQuery gridQuery(nullptr, FQ_VERTEX_INSIDE);
        gridQuery.SetRect(c.rect);
        RunQuery(gridQuery, {dimension.get()});
        EXPECT_EQ(gridQuery.GetResults()->GetCount(), c.vertices > 0 ? 1 : 0);
        ASSERT_EQ(gridQuery.GetFoundVertices().size(), c.vertices);
        EXPECT_EQ(gridQuery.FoundVerticesCoincide(), c.coincide);
        // The crossings, rounded to their precision: on the millimetre.
        for (const clsDPoint& p : gridQuery.GetFoundVertices()) {
            EXPECT_TRUE(NearPoint(p, onBase, 1000) || NearPoint(p, onParallel, 1000));
            EXPECT_EQ(p.x, std::round(p.x / 1000) * 1000);
            EXPECT_EQ(p.y, std::round(p.y / 1000) * 1000);
        }
        EXPECT_EQ(gridQuery.FindVerticesInRect(dimension.get(), c.rect, false), c.vertices > 0);
    }
    // One line alone makes no grid, so no crossing.
    grid.ClearLines();
    ASSERT_NE(grid.SetParallels(0.0, 0.0), 0);
    clsFeatureQuery one(nullptr, FQ_VERTEX_INSIDE);
    one.SetRect(cases[0].rect);
    RunQuery(one, {dimension.get()});
    EXPECT_EQ(one.GetResults()->GetCount(), 0);
}

TEST(FeatureQuery, ResultFilters) {
    // Keys: area 2 holds 1, 2 and 5, area 3 holds 3 and 4.
    auto line = AreaLine(1, {M(1, 1), M(2, 2)});
    clsText text(2, "T", M(1, 1));
    text.SetAreaID(2);
    clsSymbol symbol(3, M(1, 1));
    symbol.SetAreaID(3);
    clsCircularArc arc(4, M(0, 0), 10e6, 0, QUARTER);
    arc.SetAreaID(3);
    auto dimension = GridDimension();
    dimension->SetAreaID(2);
    const std::vector<clsDrawnObject*> all{line.get(), &text, &symbol, &arc, dimension.get()};
    auto stranger = AreaLine(9, {M(1, 1), M(2, 2)});
    clsFeatureList symbolAndStranger;
    symbolAndStranger.Add(&symbol);
    symbolAndStranger.Add(stranger.get());
    clsFeatureList emptyList;
    clsList pair(8, nullptr);  // of two-word elements, not class IDs
    const std::int64_t wide = CLASSID_POLYLINE;
    pair.Add(&wide);
    clsList classes(4, nullptr);
    for (const std::int32_t id : {CLASSID_POLYLINE, CLASSID_DIMENSION}) classes.Add(&id);
    clsList none(4, nullptr);

    struct Case {
        const char* what;
        std::function<std::int32_t(clsFeatureQuery&)> filter;
        std::vector<std::int32_t> kept;
    };
    const Case cases[] = {
        {"keep features: every kind", [](clsFeatureQuery& q) { return q.KeepResultsOfClass(CLASSID_FEATURE); }, {1, 2, 3, 4}},
        {"drop features", [](clsFeatureQuery& q) { return q.DropResultsOfClass(CLASSID_FEATURE); }, {5}},
        {"keep polylines: not arcs", [](clsFeatureQuery& q) { return q.KeepResultsOfClass(CLASSID_POLYLINE); }, {1}},
        {"keep an unknown class", [](clsFeatureQuery& q) { return q.KeepResultsOfClass(0x7ABC0000); }, {}},
        {"drop drawn objects", [](clsFeatureQuery& q) { return q.DropResultsOfClass(CLASSID_DRAWN_OBJECT); }, {}},
        {"keep area 3", [](clsFeatureQuery& q) { return q.KeepResultsOfArea(3); }, {3, 4}},
        {"drop area 3", [](clsFeatureQuery& q) { return q.DropResultsOfArea(3); }, {1, 2, 5}},
        {"drop an area not there", [](clsFeatureQuery& q) { return q.DropResultsOfArea(7); }, {1, 2, 5, 3, 4}},
        {"keep classes", [&](clsFeatureQuery& q) { return q.KeepResultsOfClasses(&classes); }, {1, 5}},
        {"keep no class", [&](clsFeatureQuery& q) { return q.KeepResultsOfClasses(&none); }, {}},
        {"keep classes of no list", [](clsFeatureQuery& q) { return q.KeepResultsOfClasses(nullptr); }, {}},
        {"keep classes of wide elements", [&](clsFeatureQuery& q) { return q.KeepResultsOfClasses(&pair); }, {}},
        {"keep those in a list", [&](clsFeatureQuery& q) { return q.KeepResultsInList(&symbolAndStranger); }, {3}},
        {"keep those in an empty list", [&](clsFeatureQuery& q) { return q.KeepResultsInList(&emptyList); }, {}},
        {"keep those in no list", [](clsFeatureQuery& q) { return q.KeepResultsInList(nullptr); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::int32_t> before;
        for (clsDrawnObject* o : all) before.push_back(o->GetRefCount());
        clsFeatureList results;
        for (clsDrawnObject* o : all) results.Add(o);
        clsFeatureQuery query;
        query.UseResultList(&results);
        EXPECT_EQ(c.filter(query), c.kept.empty() ? -4 : 0);
        EXPECT_EQ(IDs(&results), c.kept);
        // The objects that left were released, the others are held once.
        for (std::size_t i = 0; i < all.size(); ++i)
            EXPECT_EQ(all[i]->GetRefCount(), before[i] + (results.Contains(all[i]) ? 1 : 0)) << i;
        results.RemoveAll();

        // An empty result list is left alone.
        EXPECT_EQ(c.filter(query), -4);
        EXPECT_EQ(results.GetCount(), 0);
    }
    symbolAndStranger.RemoveAll();
}

TEST(FeatureQuery, PropertyFilterOnResultsWantsVisibleObjectsOnly) {
    auto visible = AreaLine(1, {M(1, 1), M(2, 2)});
    auto hidden = AreaLine(2, {M(1, 1), M(2, 2)});
    auto stale = AreaLine(3, {M(1, 1), M(2, 2)});
    auto lockedUnhitable = AreaLine(4, {M(1, 1), M(2, 2)});
    Style(visible.get(), 3);
    Style(hidden.get(), 3)->SetVisible(false);
    Style(stale.get(), 5)->SetVisible(false);  // of another sequence: stays
    clsProperty* locked = Style(lockedUnhitable.get(), 3);
    locked->SetLocked(true);
    locked->SetHitable(false);

    clsFeatureList results;
    for (auto* o : {visible.get(), hidden.get(), stale.get(), lockedUnhitable.get()}) results.Add(o);
    clsFeatureQuery query;
    query.UseResultList(&results);
    query.SetPropertyFilter(2, 3);
    // Whatever the other filters say, only visibility counts; they are back afterwards.
    query.GetContext().SetVisibleFilter(0);
    query.GetContext().SetHitableFilter(1);
    query.GetContext().SetEditableFilter(1);
    EXPECT_EQ(query.ApplyPropertyFilterToResults(), 0);
    EXPECT_EQ(IDs(&results), (std::vector<std::int32_t>{1, 3, 4}));
    EXPECT_EQ(hidden->GetRefCount(), 0);
    EXPECT_EQ(visible->GetRefCount(), 1);
    EXPECT_EQ(query.GetContext().GetVisibleFilter(), 0);
    EXPECT_EQ(query.GetContext().GetHitableFilter(), 1);
    EXPECT_EQ(query.GetContext().GetEditableFilter(), 1);

    // Nothing visible left: -4 and an empty list; an empty list stays so.
    results.Remove(visible.get());
    results.Remove(lockedUnhitable.get());
    Style(stale.get(), 3)->SetVisible(false);
    results.Add(hidden.get());
    EXPECT_EQ(query.ApplyPropertyFilterToResults(), -4);
    EXPECT_EQ(results.GetCount(), 0);
    EXPECT_EQ(query.ApplyPropertyFilterToResults(), -4);
}

TEST(FeatureQuery, RefilterKeepsWhatTheFiltersPassAndHoldsBackOtherSequences) {
    auto visible = AreaLine(1, {M(1, 1), M(2, 2)});
    auto hidden = AreaLine(2, {M(1, 1), M(2, 2)});
    auto stale = AreaLine(3, {M(1, 1), M(2, 2)});
    auto unhitable = AreaLine(4, {M(1, 1), M(2, 2)});
    Style(visible.get(), 3);
    Style(hidden.get(), 3)->SetVisible(false);
    Style(stale.get(), 5);
    Style(unhitable.get(), 3)->SetHitable(false);

    clsFeatureList results;
    for (auto* o : {visible.get(), hidden.get(), stale.get(), unhitable.get()}) results.Add(o);
    clsFeatureQuery query;
    query.UseResultList(&results);
    query.SetPropertyFilter(2, 3);
    query.GetContext().SetVisibleFilter(-1);
    query.GetContext().SetHitableFilter(1);  // the other filters stand
    EXPECT_EQ(query.RefilterResults(), 0);
    EXPECT_EQ(IDs(&results), (std::vector<std::int32_t>{1}));
    ASSERT_NE(query.GetResultList(), nullptr);
    EXPECT_EQ(IDs(query.GetResultList()), (std::vector<std::int32_t>{3}));
    EXPECT_EQ(query.GetContext().GetVisibleFilter(), -1);

    results.Remove(visible.get());
    EXPECT_EQ(query.RefilterResults(), -4);
    query.UseResultList(nullptr);
    EXPECT_EQ(query.RefilterResults(), -4);
}
