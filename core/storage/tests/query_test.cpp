#include "core/storage/QUERY.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/objects/DRAWNOBJ.h"
#include "core/objects/FEATURE.h"
#include "core/objects/FLIST.h"
#include "orbel/STRLIST.h"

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
