#include "core/storage/QUERY.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/document/COREDOC.h"
#include "core/document/FQUERY.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/FEATURE.h"
#include "core/objects/FLIST.h"
#include "core/objects/HDETECT.h"
#include "core/objects/NTPOLY.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/PROPERTY.h"
#include "core/storage/DATASRC.h"
#include "core/storage/tests/dataset_testing.h"
#include "core/storage/tests/storage_testing.h"
#include "orbel/STRLIST.h"

using stgtest::M;
using stgtest::NewLine;

namespace {

std::unique_ptr<clsFeature> Feature(std::int32_t id) {
    auto feature = std::make_unique<clsFeature>(id);
    feature->SetAreaID(2);
    return feature;
}

// Collects by the priority it is told for each object, holds back the ones it is told to,
// and records what comes back and in which order.
class ScriptedQuery : public clsQuery {
public:
    bool Examine(clsDrawnObject* object) override {
        examined.push_back(object);
        if (object == holdBack) AddUnmatched(object);
        else AddByPriority(priorityOf(object), object);
        return false;
    }
    bool ExamineAgain(clsDrawnObject* object) override {
        again.push_back(object);
        return false;
    }
    bool Deliver(clsDrawnObject* object) override {
        delivered.push_back(object);
        return object == stopAt;
    }
    std::int32_t (*priorityOf)(clsDrawnObject*) = [](clsDrawnObject* o) { return o->GetID() * 10; };
    clsDrawnObject* holdBack = nullptr;
    clsDrawnObject* stopAt = nullptr;
    std::vector<clsDrawnObject*> examined, again, delivered;
};

}  // namespace

TEST(Query, BaseStopsAtTheFirstCandidateAndHoldsNothing) {
    clsQuery query;
    auto f = Feature(1);
    EXPECT_EQ(query.GetType(), QUERY_TYPE);
    EXPECT_FALSE(query.IsCancelled());
    EXPECT_EQ(query.GetPropertyFilter(), 0x7fffffff);
    double first = 0, second = 1;
    query.GetSizeLimits(&first, &second);
    EXPECT_EQ(first, 1e308);
    EXPECT_EQ(second, 0.0);
    EXPECT_TRUE(query.GetRect().IsEmpty());

    clsFeatureList list;
    list.Add(f.get());
    query.Begin();
    EXPECT_EQ(list.Query(&query), -1);  // Examine answers true at once
    query.End();
    EXPECT_EQ(f->GetRefCount(), 1);
    list.RemoveAll();
}

TEST(Query, CollectedObjectsAreDeliveredByPriorityAndReleased) {
    auto a = Feature(3), b = Feature(1), c = Feature(2), d = Feature(1);
    d->SetAreaID(5);
    ScriptedQuery query;
    query.Begin();
    for (clsFeature* f : {a.get(), b.get(), c.get(), d.get()}) query.Examine(f);
    EXPECT_EQ(b->GetRefCount(), 1);  // held by the ordered collection
    EXPECT_EQ(query.GetCollectedCount(), 4);
    query.End();
    // Priority 10 (b, then d in the order they came), 20, 30.
    EXPECT_EQ(query.delivered, (std::vector<clsDrawnObject*>{b.get(), d.get(), c.get(), a.get()}));
    for (clsFeature* f : {a.get(), b.get(), c.get(), d.get()}) EXPECT_EQ(f->GetRefCount(), 0);
    EXPECT_EQ(query.GetCollectedCount(), 0);

    // A true answer ends the delivery; what was not delivered is released all the same.
    query.delivered.clear();
    query.stopAt = d.get();
    query.Begin();
    for (clsFeature* f : {a.get(), b.get(), c.get(), d.get()}) query.Examine(f);
    query.End();
    EXPECT_EQ(query.delivered, (std::vector<clsDrawnObject*>{b.get(), d.get()}));
    EXPECT_EQ(a->GetRefCount(), 0);

    // A priority outside 0..255 is not collected.
    query.priorityOf = [](clsDrawnObject*) { return 256; };
    query.Begin();
    query.Examine(a.get());
    EXPECT_EQ(query.GetCollectedCount(), 0);
    EXPECT_EQ(a->GetRefCount(), 0);
    query.End();
}

TEST(Query, DirectDeliveryNoFinishAndTheSecondLook) {
    auto a = Feature(1), b = Feature(2);
    ScriptedQuery query;
    // Direct: delivered at once, nothing ordered, the answer passed back.
    query.Begin();
    query.RaiseDirect();
    query.stopAt = a.get();
    EXPECT_TRUE(query.AddByPriority(4, a.get()));
    EXPECT_EQ(query.GetOrdered()->GetTotalCount(), 0);
    query.LowerDirect();
    query.stopAt = nullptr;
    query.End();
    EXPECT_EQ(query.delivered.size(), 1u);

    // No finish: both collections emptied without delivering, references dropped.
    query.delivered.clear();
    query.holdBack = b.get();
    query.Begin();
    query.Examine(a.get());
    query.Examine(b.get());
    query.SetNoFinish(true);
    query.End();
    EXPECT_TRUE(query.delivered.empty());
    EXPECT_TRUE(query.again.empty());
    EXPECT_EQ(a->GetRefCount(), 0);
    EXPECT_EQ(b->GetRefCount(), 0);

    // Held back objects get a second look only when a property set is chosen.
    query.Begin();  // clears no-finish
    query.Examine(b.get());
    query.End();
    EXPECT_TRUE(query.again.empty());
    query.SetPropertyFilter(2, 5);
    query.Begin();
    query.Examine(b.get());
    EXPECT_EQ(query.GetResultList()->GetCount(), 1);
    query.End();
    EXPECT_EQ(query.again, (std::vector<clsDrawnObject*>{b.get()}));
    EXPECT_EQ(b->GetRefCount(), 0);
}

TEST(Query, DestroyedMidRunReleasesWhatItHeld) {
    auto a = Feature(1), b = Feature(2);
    {
        ScriptedQuery query;
        query.holdBack = b.get();
        query.Begin();
        query.Examine(a.get());
        query.Examine(b.get());
    }
    EXPECT_EQ(a->GetRefCount(), 0);
    EXPECT_EQ(b->GetRefCount(), 0);
}

namespace {

// A data set that offers its objects to the query's Examine until one answer is true, and
// whose first data source record is the one given.
class OfferingDataset : public dstest::TestDataset {
public:
    std::int32_t RunQuery(clsQuery* query, std::int16_t flags) override {
        dstest::TestDataset::RunQuery(query, flags);
        for (clsDrawnObject* o : objects)
            if (query->Examine(o)) return DS_STOP;
        return DS_OK;
    }
    clsDatasource* GetNextDatasource(clsDatasource* after) override { return after ? nullptr : source; }
    std::vector<clsDrawnObject*> objects;
    clsDatasource* source = nullptr;
};

class ExamineRecorder : public clsQuery {
public:
    bool Examine(clsDrawnObject* object) override {
        examined.push_back(object);
        return clsQuery::Examine(object);
    }
    std::vector<clsDrawnObject*> examined;
};

}  // namespace

TEST(Query, RunOnStopsAtTheFirstCandidateAndSkipsRefusedSources) {
    auto a = Feature(1), b = Feature(2);
    clsDatasource source;
    OfferingDataset dataset;
    dataset.objects = {a.get(), b.get()};
    dataset.source = &source;
    ExamineRecorder query;
    query.Begin();
    EXPECT_EQ(dataset.AcceptQuery(&query, 7), DS_STOP);
    EXPECT_EQ(query.examined, (std::vector<clsDrawnObject*>{a.get()}));
    EXPECT_EQ(dataset.lastQueryFlags, 7);

    // A source the context refuses: the data set is never asked.
    struct Refusal {
        const char* name;
        void (*set)(clsDatasource&, clsQueryContext&);
    };
    const Refusal refusals[] = {
        {"disabled", [](clsDatasource& s, clsQueryContext&) { s.SetEnabled(false); }},
        {"invisible, visible wanted",
         [](clsDatasource& s, clsQueryContext& c) {
             s.SetVisible(false);
             c.SetVisibleFilter(1);
         }},
        {"scale outside its range, inside wanted",
         [](clsDatasource& s, clsQueryContext& c) {
             s.SetRenderMetrics(1000, 50000, 0, 128);
             c.SetScale(100000);
             c.SetScaleFilter(1);
         }},
    };
    for (const Refusal& r : refusals) {
        clsDatasource refused;
        OfferingDataset other;
        other.objects = {a.get()};
        other.source = &refused;
        ExamineRecorder q;
        r.set(refused, q.GetContext());
        q.Begin();
        EXPECT_EQ(q.RunOn(&other, 0), 0) << r.name;
        EXPECT_EQ(other.queries, 0) << r.name;
        EXPECT_TRUE(q.examined.empty()) << r.name;
        q.End();
    }
    // Within its range it is asked.
    source.SetRenderMetrics(1000, 50000, 0, 128);
    query.GetContext().SetScale(20000);
    query.GetContext().SetScaleFilter(1);
    EXPECT_EQ(query.RunOn(&dataset, 0), DS_STOP);
    EXPECT_EQ(dataset.queries, 2);
    query.End();
}

TEST(Query, EveryPriorityFromZeroTo255IsDeliveredInOrderHoldingAReference) {
    std::vector<std::unique_ptr<clsFeature>> features;
    for (std::int32_t i = 0; i < 258; ++i) features.push_back(Feature(i + 1));
    ScriptedQuery query;
    // Feature i goes to priority 256 - i: 0 and 257 fall outside (256 and -1) and are not
    // collected; the rest arrive from priority 255 down.
    query.priorityOf = [](clsDrawnObject* o) { return 257 - o->GetID(); };
    query.Begin();
    for (auto& f : features) query.Examine(f.get());
    EXPECT_EQ(query.GetCollectedCount(), 256);
    EXPECT_EQ(features.front()->GetRefCount(), 0);
    EXPECT_EQ(features.back()->GetRefCount(), 0);
    for (std::size_t i = 1; i < 257; ++i) ASSERT_EQ(features[i]->GetRefCount(), 1) << i;
    query.End();
    ASSERT_EQ(query.delivered.size(), 256u);
    for (std::size_t p = 0; p < 256; ++p) EXPECT_EQ(query.delivered[p], features[256 - p].get()) << p;
    for (auto& f : features) EXPECT_EQ(f->GetRefCount(), 0);
}

TEST(Query, SecondLookAsksTheDocumentToRefreshFirst) {
    clsCoreDoc doc;
    struct Heard {
        std::vector<std::int32_t> sets;
        std::int32_t count = 0;
        static void Hear(std::int32_t code, void* parameter, void*, void* context, bool*) {
            if (code != NOTIFY_REFRESH_PROPERTIES) return;
            auto* refresh = static_cast<clsPropertyRefresh*>(parameter);
            static_cast<Heard*>(context)->sets.push_back(refresh->propertySet);
            static_cast<Heard*>(context)->count = refresh->list->GetCount();
        }
    } heard;
    doc.AddHandler(&heard, &Heard::Hear);
    // The host is asked only for a set that a view shows.
    doc.RegisterPropertySet(4);
    doc.AddPropertySetView(4, doc.GetCurrentView());
    auto a = Feature(1);
    ScriptedQuery query;
    query.SetDocument(&doc);
    query.holdBack = a.get();
    query.Begin();  // no property set: no refresh, no second look
    query.Examine(a.get());
    query.End();
    EXPECT_TRUE(heard.sets.empty());
    query.SetPropertyFilter(4, 1);
    query.Begin();
    query.End();  // nothing held back: no refresh
    EXPECT_TRUE(heard.sets.empty());
    query.Begin();
    query.Examine(a.get());
    query.End();
    EXPECT_EQ(heard.sets, (std::vector<std::int32_t>{4}));
    EXPECT_EQ(heard.count, 1);
    EXPECT_EQ(query.again, (std::vector<clsDrawnObject*>{a.get()}));

    // With a world data source the notice goes through it, locked meanwhile.
    auto* world = new dstest::TestDataset;
    doc.SetWorldDataSource(std::unique_ptr<clsDataset, clsDatasetDeleter>(world));
    struct Locked {
        clsDataset* world;
        std::vector<bool> locked;
        static void Hear(std::int32_t code, void*, void*, void* context, bool*) {
            auto* self = static_cast<Locked*>(context);
            if (code == NOTIFY_REFRESH_PROPERTIES) self->locked.push_back(self->world->IsLocked());
        }
    } locked{world, {}};
    world->AddHandler(&locked, &Locked::Hear);
    query.Begin();
    query.Examine(a.get());
    query.End();
    EXPECT_EQ(locked.locked, (std::vector<bool>{true}));
    EXPECT_FALSE(world->IsLocked());
    EXPECT_EQ(heard.sets.size(), 1u);  // the document's own listeners hear nothing more
    world->RemoveHandler(&locked);
    doc.RemoveHandler(&heard);
}

namespace {

// The object's own display property of set 2, at the sequence given.
clsProperty* Style(clsDrawnObject* object, std::int16_t sequence) {
    if (object->GetPropertyRef()->IndexOf(2) == clsPropertyList::NOT_FOUND) {
        const std::int32_t ids[] = {2};
        object->GetPropertyRef()->SetSize(1, ids);
    }
    return object->GetProperties(2, sequence);
}

std::unique_ptr<clsDrawnObject> Line(std::int32_t id, double shift = 0) {
    return std::unique_ptr<clsDrawnObject>(NewLine(2, id, M(1 + shift, 1 + shift), M(9 + shift, 9 + shift)));
}

std::unique_ptr<clsDrawnObject> Polygon(std::int32_t id, bool filled, std::int16_t sequence) {
    const clsDPoint ring[] = {M(0, 0), M(10, 0), M(10, 10), M(0, 10), M(0, 0)};
    const clsRingRange rings[] = {{0, 5}};
    auto polygon = std::make_unique<clsNTPolygon>(id, rings, 1, 5, ring);
    polygon->SetAreaID(2);
    clsProperty* property = Style(polygon.get(), sequence);
    property->SetFillStyle(filled ? 1 : PROPERTY_NO_FILL);
    return polygon;
}

std::vector<std::int32_t> IDs(const clsFeatureList* list) {
    std::vector<std::int32_t> ids;
    clsDrawnObject* o = nullptr;
    for (std::int32_t i = 0; list && list->GetAt(i, &o) == 0; ++i) ids.push_back(o->GetID());
    return ids;
}

// A view pick over the objects, offered in the order given.
void Pick(clsViewQuery& view, const std::vector<clsDrawnObject*>& objects) {
    view.Begin();
    for (clsDrawnObject* o : objects)
        if (view.Examine(o)) break;
    view.End();
}

}  // namespace

TEST(ViewQuery, PicksKeepOnlyWhatLiesAboveTheFirstFilledPolygon) {
    clsCoreDoc doc;
    doc.SetCurrentSequence(2, 3);
    struct Case {
        const char* name;
        std::vector<int> kinds;  // 0 line, 1 filled polygon, 2 unfilled polygon
        std::vector<std::int32_t> kept;
    };
    const Case cases[] = {
        {"filled polygon first: only it stays", {1, 0, 1, 0}, {1}},
        {"filled polygon third: the two hits above it", {0, 2, 1, 0}, {1, 2}},
        {"no filled polygon: nothing goes", {0, 2, 0}, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        std::vector<std::unique_ptr<clsDrawnObject>> objects;
        std::vector<clsDrawnObject*> offered;
        for (std::size_t i = 0; i < c.kinds.size(); ++i) {
            const auto id = static_cast<std::int32_t>(i + 1);
            objects.push_back(c.kinds[i] == 0 ? Line(id) : Polygon(id, c.kinds[i] == 1, 3));
            if (c.kinds[i] == 0) Style(objects.back().get(), 3);
            offered.push_back(objects.back().get());
        }
        clsHitQuery hits;
        hits.GetObjectList();  // the hit list is kept once asked for
        clsViewQuery view(&hits);
        view.SetDocument(&doc);
        view.SetRect(Rectangle(M(-1, -1).x, M(-1, -1).y, 12e6, 12e6));
        Pick(view, offered);
        EXPECT_EQ(view.GetPropertyFilter(), 2) << c.name;
        EXPECT_EQ(hits.GetDocument(), &doc) << c.name;
        ASSERT_EQ(hits.GetObjectList()->GetCount(), static_cast<std::int32_t>(c.kinds.size())) << c.name;
        view.DropHitsBelowFilledPolygon();
        EXPECT_EQ(IDs(hits.GetResults()), c.kept) << c.name;
        hits.GetResults()->RemoveAll();
    }

    // Without a property set nothing is trimmed: a document that does not know set 2
    // leaves the view without one.
    clsCoreDoc unknown;
    auto filled = Polygon(1, true, 3), line = Line(2);
    clsHitQuery hits;
    hits.GetObjectList();
    clsViewQuery view(&hits);
    view.SetDocument(&unknown);
    view.SetRect(Rectangle(M(-1, -1).x, M(-1, -1).y, 12e6, 12e6));
    Pick(view, {filled.get(), line.get()});
    EXPECT_EQ(view.GetPropertyFilter(), 0x7fffffff);
    EXPECT_EQ(view.DropHitsBelowFilledPolygon(), 0);
    EXPECT_EQ(IDs(hits.GetResults()), (std::vector<std::int32_t>{1, 2}));
    hits.GetResults()->RemoveAll();
}

TEST(ViewQuery, FiltersWhatTheTargetSeesAndDropsHeldBackMismatches) {
    clsCoreDoc doc;
    doc.RegisterPropertySet(2);
    doc.AddPropertySetView(2, doc.GetCurrentView());
    doc.SetCurrentSequence(2, 3);
    // Collects every held-back object on its second look, whatever its sequence.
    struct Collecting : clsFeatureQuery {
        bool ExamineAgain(clsDrawnObject* object) override {
            GetResults()->Add(object);
            return false;
        }
    } target;
    auto current = Line(1), stale = Line(2), hidden = Line(3), away = Line(4, 100), refreshed = Line(5);
    Style(current.get(), 3);
    Style(stale.get(), 5);
    Style(hidden.get(), 3)->SetVisible(false);
    Style(away.get(), 3);
    Style(refreshed.get(), 5);
    // The document's refresh brings one held-back object to the current sequence.
    struct Refresher {
        clsDrawnObject* object;
        static void Hear(std::int32_t code, void*, void*, void* context, bool*) {
            if (code == NOTIFY_REFRESH_PROPERTIES) Style(static_cast<Refresher*>(context)->object, 3);
        }
    } refresher{refreshed.get()};
    doc.AddHandler(&refresher, &Refresher::Hear);

    clsViewQuery view(&target);
    view.SetDocument(&doc);
    view.GetContext().SetVisibleFilter(1);
    view.SetRect(Rectangle(0, 0, 10e6, 10e6));
    Pick(view, {current.get(), stale.get(), hidden.get(), away.get(), refreshed.get()});
    EXPECT_EQ(view.GetType(), VIEW_QUERY_TYPE);
    EXPECT_NE(view.GetContext().GetViewFlag(), 0);
    std::int16_t sequence = 0;
    EXPECT_EQ(target.GetPropertyFilter(&sequence), 2);
    EXPECT_EQ(sequence, 3);
    // Hidden and far objects never reach the target; the stale one came back on the second
    // look and was taken out again; the refreshed one stays.
    EXPECT_EQ(IDs(target.GetResults()), (std::vector<std::int32_t>{1, 5}));
    EXPECT_EQ(stale->GetRefCount(), 0);
    target.GetResults()->RemoveAll();
    doc.RemoveHandler(&refresher);
}
