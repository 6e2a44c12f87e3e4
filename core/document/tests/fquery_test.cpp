#include "core/document/FQUERY.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/document/ACTX.h"
#include "core/document/COREDOC.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/FEATURE.h"
#include "core/objects/FLIST.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/PROPERTY.h"
#include "core/objects/SHAPE.h"
#include "core/objects/SYMBOL.h"
#include "core/objects/tests/objects_testing.h"

namespace {

// A line of area 2.
std::unique_ptr<clsPolyline> AreaLine(std::int32_t id, const std::vector<clsDPoint>& points) {
    auto line = Line(points, false, id);
    line->SetAreaID(2);
    return line;
}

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
