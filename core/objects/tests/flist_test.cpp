#include "core/objects/FLIST.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/objects/DRAWNOBJ.h"
#include "core/objects/FEATURE.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/tests/objects_testing.h"
#include "core/storage/QUERY.h"
#include "orbel/STRLIST.h"
#include "platform/testing/testing.h"

using platform::testing::scriptedPrompter;

namespace {

// A feature that writes what happens to it, its deletion included, into a shared log.
class LoggedFeature : public clsFeature {
public:
    LoggedFeature(std::int32_t areaID, std::int32_t id, std::vector<std::string>* log) : clsFeature(id), m_pLog(log) {
        SetAreaID(areaID);
        AddHandler(this, &Heard);
    }
    ~LoggedFeature() override {
        RemoveHandler(this);
        m_pLog->push_back("deleted, count " + std::to_string(GetRefCount()));
    }

private:
    static void Heard(std::int32_t code, void*, void* sender, void* context, bool*) {
        auto* self = static_cast<LoggedFeature*>(context);
        char text[40];
        std::snprintf(text, sizeof text, "0x%X, count %d", static_cast<unsigned>(code),
                      static_cast<clsDrawnObject*>(sender)->GetRefCount());
        self->m_pLog->push_back(text);
    }
    std::vector<std::string>* m_pLog;
};

clsFeature* NewFeature(std::int32_t areaID, std::int32_t id) {
    auto* feature = new clsFeature(id);
    feature->SetAreaID(areaID);
    return feature;
}

clsPolyline* NewPolyline(std::int32_t areaID, std::int32_t id) {
    const clsDPoint points[] = {M(0, 0), M(1, 1)};
    auto* line = new clsPolyline(id, 2, points, false);
    line->SetAreaID(areaID);
    return line;
}

// A feature spanning the rectangle (x, y) to (x + w, y + h), in metres.
clsFeature* NewBox(std::int32_t id, double x, double y, double w, double h) {
    const clsDPoint points[] = {M(x, y), M(x + w, y + h)};
    auto* feature = new clsFeature(id, 2, points, false);
    feature->SetAreaID(2);
    return feature;
}

std::vector<std::int32_t> KeysOf(const clsFeatureList& list) {
    std::vector<std::int32_t> keys;
    clsDrawnObject* object = nullptr;
    for (std::int32_t i = 0; list.GetAt(i, &object) == 0; ++i) keys.push_back(object->GetAreaID() * 100 + object->GetID());
    return keys;
}

// A query that records what it is offered and stops at the object it is told to.
class RecordingQuery : public clsQuery {
public:
    bool Examine(clsDrawnObject* object) override {
        offered.push_back(object);
        return object == stopAt;
    }
    std::vector<clsDrawnObject*> offered;
    clsDrawnObject* stopAt = nullptr;
};

// Records the notifications a bag passes on; may stop them.
struct BagListener {
    static void Callback(std::int32_t code, void* parameter, void* sender, void* context, bool* stop) {
        auto* self = static_cast<BagListener*>(context);
        self->codes.push_back(code);
        self->parameters.push_back(parameter);
        self->senders.push_back(sender);
        if (self->stop) *stop = true;
    }
    std::vector<std::int32_t> codes;
    std::vector<void*> parameters;
    std::vector<void*> senders;
    bool stop = false;
};

}  // namespace

TEST(FeatureList, KeysOrderTheListAndADuplicateKeyIsRefusedWithoutAReference) {
    clsFeatureList list;
    std::unique_ptr<clsFeature> a(NewFeature(3, 7)), b(NewFeature(2, 7)), c(NewFeature(2, 9)), twin(NewFeature(3, 7));
    EXPECT_EQ(list.Add(a.get()), 0);
    EXPECT_EQ(list.Add(b.get()), 0);
    EXPECT_EQ(list.Add(c.get()), 0);
    // Same key as a: refused with 2, and neither object's count moves.
    EXPECT_EQ(list.Add(twin.get()), LIST_ALREADY_PRESENT);
    EXPECT_EQ(twin->GetRefCount(), 0);
    EXPECT_EQ(a->GetRefCount(), 1);
    // The same ID in two areas: both kept, by area ID first.
    EXPECT_EQ(KeysOf(list), (std::vector<std::int32_t>{207, 209, 307}));

    EXPECT_EQ(list.CountInArea(2), 2);
    EXPECT_EQ(list.CountInArea(UNASSIGNED_LONG), list.GetCount());
    EXPECT_TRUE(list.Contains(twin.get()));  // by key
    EXPECT_TRUE(list.ContainsKey(clsObjectKey(2, 9)));
    EXPECT_FALSE(list.ContainsKey(9, 3));

    clsDrawnObject* found = a.get();
    EXPECT_EQ(list.Find(8, 2, &found), LIST_NOT_FOUND);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(list.Find(9, 2, &found), 0);
    EXPECT_EQ(found, c.get());
    EXPECT_EQ(list.FindObject(7, 3), a.get());
    EXPECT_EQ(list.GetAt(3, &found), LIST_NOT_FOUND);
    EXPECT_EQ(found, nullptr);

    // Keys far apart compare by their signed 32-bit difference.
    std::unique_ptr<clsFeature> low(NewFeature(2, -2000000000)), high(NewFeature(2, 2000000000));
    clsFeatureList wide;
    wide.Add(high.get());
    wide.Add(low.get());
    EXPECT_TRUE(wide.ContainsKey(2000000000, 2));
    EXPECT_TRUE(wide.ContainsKey(-2000000000, 2));
    list.RemoveAll();
    wide.RemoveAll();
}

TEST(FeatureList, RemovalsReleaseWhatTheListHeld) {
    std::unique_ptr<clsFeature> a(NewFeature(2, 1)), b(NewFeature(2, 2)), c(NewFeature(2, 3)), d(NewFeature(2, 4));
    clsFeatureList list;
    for (clsFeature* f : {a.get(), b.get(), c.get(), d.get()}) list.Add(f);

    clsDrawnObject* out = nullptr;
    EXPECT_EQ(list.RemoveByKey(2, 2, &out), 0);
    EXPECT_EQ(out, b.get());
    EXPECT_EQ(b->GetRefCount(), 0);
    EXPECT_EQ(list.RemoveByKey(2, 2, &out), LIST_NOT_FOUND);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(list.Remove(b.get()), LIST_FAILED);
    EXPECT_EQ(b->GetRefCount(), 0);

    // Replace moves the reference from the old object to the new one; a new key already
    // held by another object is refused.
    EXPECT_EQ(list.Replace(a.get(), b.get()), 0);
    EXPECT_EQ(a->GetRefCount(), 0);
    EXPECT_EQ(b->GetRefCount(), 1);
    EXPECT_EQ(list.Replace(b.get(), c.get()), LIST_FAILED);
    EXPECT_EQ(KeysOf(list), (std::vector<std::int32_t>{202, 203, 204}));

    // Another list: each of its objects goes; the walk stops at the first that is not there.
    std::unique_ptr<clsFeature> e(NewFeature(2, 5));
    clsFeatureList other;
    other.Add(c.get());
    other.Add(e.get());
    EXPECT_EQ(list.RemoveList(&other), LIST_FAILED);
    EXPECT_EQ(c->GetRefCount(), 1);  // other's only
    EXPECT_EQ(KeysOf(list), (std::vector<std::int32_t>{202, 204}));

    // The list itself: everything goes, each object released once.
    EXPECT_EQ(list.RemoveList(&list), 0);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(b->GetRefCount(), 0);
    EXPECT_EQ(d->GetRefCount(), 0);

    // Clear empties without releasing.
    other.Clear();
    EXPECT_EQ(c->GetRefCount(), 1);
    EXPECT_EQ(e->GetRefCount(), 1);
    c->Release();
    e->Release();
}

TEST(FeatureList, AddListAndBounds) {
    std::unique_ptr<clsFeature> a(NewBox(1, 0, 0, 2, 1)), b(NewBox(2, 5, -3, 1, 1));
    clsFeatureList first, second;
    Rectangle bounds(9, 9, 9, 9);
    first.GetBounds(&bounds);
    EXPECT_TRUE(bounds.IsEmpty());
    first.Add(a.get());
    second.Add(a.get());
    second.Add(b.get());
    EXPECT_EQ(first.AddList(&second), 0);  // a is there already: not counted twice
    EXPECT_EQ(a->GetRefCount(), 2);
    EXPECT_EQ(b->GetRefCount(), 2);
    first.GetBounds(&bounds);
    ExpectBounds(bounds, 0, -3e6, 6e6, 4e6);
    first.RemoveAll();
    second.RemoveAll();
}

TEST(FeatureList, KeepClassAndKeepArea) {
    struct Case {
        const char* name;
        bool byClass;
        std::int32_t value;
        bool invert;
        std::vector<std::int32_t> left;
        std::int32_t result;
    };
    const Case cases[] = {
        {"polylines kept", true, CLASSID_POLYLINE, false, {201, 303}, 0},
        {"polylines dropped", true, CLASSID_POLYLINE, true, {202}, 0},
        {"every feature kept", true, CLASSID_FEATURE, false, {201, 202, 303}, 0},
        {"nothing of the class: empty", true, CLASSID_TEXT, false, {}, LIST_END},
        {"area 3 kept", false, 3, false, {303}, 0},
        {"area 3 dropped", false, 3, true, {201, 202}, 0},
        {"no such area: empty", false, 9, false, {}, LIST_END},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<clsDrawnObject> p1(NewPolyline(2, 1)), f(NewFeature(2, 2)), p2(NewPolyline(3, 3));
        clsFeatureList list;
        for (clsDrawnObject* o : {p1.get(), f.get(), p2.get()}) list.Add(o);
        const std::int32_t result = c.byClass ? list.KeepClass(c.value, c.invert) : list.KeepArea(c.value, c.invert);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(KeysOf(list), c.left);
        // What left the list was released; what stayed holds the list's reference only.
        for (clsDrawnObject* o : {p1.get(), f.get(), p2.get()}) EXPECT_EQ(o->GetRefCount(), list.Contains(o) ? 1 : 0);
        list.RemoveAll();
    }
    clsFeatureList empty;
    EXPECT_EQ(empty.KeepClass(CLASSID_FEATURE, false), LIST_END);
    EXPECT_EQ(empty.KeepArea(2, true), LIST_END);
}

TEST(FeatureList, DeleteAllReleasesTellsAndDeletes) {
    std::vector<std::string> log;
    clsFeatureList list;
    list.Add(new LoggedFeature(2, 1, &log));
    list.DeleteAll();  // not owning: deleted all the same
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(log, (std::vector<std::string>{"0x60002, count 0", "0x6000F, count 0", "deleted, count 0"}));
}

TEST(FeatureList, DestructorReleasesOrDeletes) {
    // Not owning: the objects are released and stay.
    std::unique_ptr<clsFeature> kept(NewFeature(2, 1));
    { clsFeatureList list; list.Add(kept.get()); }
    EXPECT_EQ(kept->GetRefCount(), 0);

    // Owning: each object is deleted without telling its listeners; one still referenced
    // elsewhere is reported and deleted all the same.
    CoreGlobalScope mode(ReferenceReportMode, REFERENCE_REPORT_ALL);
    std::vector<std::string> log;
    auto* shared = new LoggedFeature(2, 5, &log);
    shared->AddRef();
    scriptedPrompter().expect(1, "Feature 2:5 ref'd on destruction\nType=0x60000 RefCount=1 COMRefCount=0\nIn ~clsFeatureList");
    scriptedPrompter().expect(1, "In ~clsDrawnObject");
    {
        clsFeatureList list;
        list.SetOwnsObjects(true);
        list.Add(new LoggedFeature(2, 4, &log));
        list.Add(shared);
        log.clear();  // what the adds sent
    }
    EXPECT_EQ(log, (std::vector<std::string>{"deleted, count 0", "deleted, count 1"}));
}

TEST(FeatureList, QueryOffersInOrderUntilTheQueryStops) {
    std::unique_ptr<clsFeature> a(NewFeature(2, 1)), b(NewFeature(2, 2)), c(NewFeature(3, 1));
    clsFeatureList list;
    for (clsFeature* f : {c.get(), a.get(), b.get()}) list.Add(f);
    RecordingQuery all;
    EXPECT_EQ(list.Query(&all), 0);
    EXPECT_EQ(all.offered, (std::vector<clsDrawnObject*>{a.get(), b.get(), c.get()}));
    RecordingQuery stopping;
    stopping.stopAt = b.get();
    EXPECT_EQ(list.Query(&stopping), LIST_FAILED);
    EXPECT_EQ(stopping.offered, (std::vector<clsDrawnObject*>{a.get(), b.get()}));
    list.RemoveAll();
}

TEST(FeatureList, ReleaseAllInBuckets) {
    std::unique_ptr<clsFeature> a(NewFeature(2, 1)), b(NewFeature(2, 2));
    clsBucketArray buckets(4, static_cast<std::int16_t>(sizeof(clsDrawnObject*)));
    for (clsDrawnObject* o : {static_cast<clsDrawnObject*>(a.get()), static_cast<clsDrawnObject*>(b.get())}) {
        o->AddRef();
        buckets.Add(o == a.get() ? 3 : 0, &o);
    }
    a->AddRef();
    ReleaseAllInBuckets(&buckets);
    EXPECT_EQ(a->GetRefCount(), 1);
    EXPECT_EQ(b->GetRefCount(), 0);
    EXPECT_EQ(buckets.GetTotalCount(), 2);  // the pointers stay
    a->Release();
}

// ---- Feature bag ----

namespace {
const Rectangle kBagBounds(0, 0, 16e6, 16e6);
}

TEST(FeatureBag, AddAndRemoveTakeAndDropListenerAndReference) {
    clsFeatureBag bag(kBagBounds, 4, 2, 2);
    bag.SetOwnsObjects(false);
    std::unique_ptr<clsFeature> a(NewBox(1, 1, 1, 1, 1)), b(NewBox(2, 9, 9, 1, 1));
    EXPECT_EQ(bag.Add(a.get()), 0);
    EXPECT_EQ(bag.Add(b.get()), 0);
    EXPECT_EQ(a->GetRefCount(), 1);
    EXPECT_EQ(a->GetNotifier().GetHandlerCount(), 1);
    EXPECT_EQ(bag.GetCount(), 2);

    EXPECT_EQ(bag.Remove(a.get()), 0);
    EXPECT_EQ(a->GetRefCount(), 0);
    EXPECT_EQ(a->GetNotifier().GetHandlerCount(), 0);
    EXPECT_EQ(bag.Remove(a.get()), LIST_FAILED);
    EXPECT_EQ(a->GetRefCount(), 0);

    // By key, with or without a hint; a hint away from the object does not find it.
    const Rectangle away(0, 0, 2e6, 2e6), over(8e6, 8e6, 4e6, 4e6);
    EXPECT_EQ(bag.FindByKey(2, 2, &away), nullptr);
    EXPECT_EQ(bag.FindByKey(2, 2, &over), b.get());
    clsDrawnObject* out = nullptr;
    EXPECT_EQ(bag.RemoveByKey(2, 3, nullptr, &out), LIST_NOT_FOUND);
    EXPECT_EQ(bag.RemoveByKey(2, 2, nullptr, &out), 0);
    EXPECT_EQ(out, b.get());
    EXPECT_EQ(b->GetRefCount(), 0);
    EXPECT_EQ(b->GetNotifier().GetHandlerCount(), 0);
    EXPECT_EQ(bag.GetCount(), 0);

    // A list in and out; RemoveAll lets every object go.
    clsFeatureList list;
    list.Add(a.get());
    list.Add(b.get());
    EXPECT_EQ(bag.AddList(&list), 0);
    EXPECT_EQ(a->GetRefCount(), 2);
    EXPECT_EQ(bag.RemoveList(&list), 0);
    EXPECT_EQ(a->GetRefCount(), 1);
    bag.AddList(&list);
    EXPECT_TRUE(bag.RemoveAll());
    EXPECT_EQ(bag.GetCount(), 0);
    EXPECT_EQ(b->GetRefCount(), 1);
    EXPECT_EQ(b->GetNotifier().GetHandlerCount(), 0);
    list.RemoveAll();
}

TEST(FeatureBag, PassesNotificationsOnAndAStopReachesTheObject) {
    clsFeatureBag bag(kBagBounds, 4, 2, 2);
    bag.SetOwnsObjects(false);
    std::unique_ptr<clsFeature> a(NewBox(1, 1, 1, 1, 1));
    NotificationLog before(a.get());  // registered before the bag: called after it
    bag.Add(a.get());
    BagListener listener;
    bag.AddHandler(&listener, &BagListener::Callback);

    int parameter = 0;
    EXPECT_FALSE(a->Notify(NOTIFY_MOVED, &parameter));
    EXPECT_EQ(listener.codes, (std::vector<std::int32_t>{NOTIFY_MOVED}));
    EXPECT_EQ(listener.parameters[0], &parameter);  // unchanged
    EXPECT_EQ(listener.senders[0], &bag);            // the bag as sender
    EXPECT_EQ(before.Codes(), (std::vector<std::int32_t>{NOTIFY_MOVED}));

    // A bag listener that stops: the object's later listener hears nothing.
    listener.stop = true;
    EXPECT_TRUE(a->Notify(NOTIFY_COMMITTED, a.get()));
    EXPECT_EQ(listener.codes.back(), NOTIFY_COMMITTED);
    EXPECT_EQ(before.Codes().size(), 1u);

    // After removal nothing more reaches the bag's listener.
    bag.Remove(a.get());
    a->Notify(NOTIFY_MOVED, a.get());
    EXPECT_EQ(listener.codes.size(), 2u);
    bag.RemoveHandler(&listener);
}

TEST(FeatureBag, QueryWalksTheCellsThatMeetTheRectangleUntilStopped) {
    clsFeatureBag bag(kBagBounds, 4, 2, 2);
    bag.SetOwnsObjects(false);
    std::unique_ptr<clsFeature> nearOrigin(NewBox(1, 1, 1, 1, 1)), farCorner(NewBox(2, 13, 13, 1, 1)),
        straddling(NewBox(3, 7, 7, 2, 2));
    for (clsFeature* f : {nearOrigin.get(), farCorner.get(), straddling.get()}) bag.Add(f);

    RecordingQuery query;
    query.SetRect(Rectangle(0, 0, 3e6, 3e6));
    EXPECT_EQ(bag.Query(&query, 0), 0);
    // The one crossing the centre lines sits in the root and is offered to every query.
    EXPECT_EQ(query.offered.size(), 2u);
    EXPECT_NE(std::find(query.offered.begin(), query.offered.end(), nearOrigin.get()), query.offered.end());
    EXPECT_NE(std::find(query.offered.begin(), query.offered.end(), straddling.get()), query.offered.end());

    RecordingQuery everything;
    everything.SetRect(kBagBounds);
    everything.stopAt = nullptr;
    EXPECT_EQ(bag.Query(&everything, 0), 0);
    EXPECT_EQ(everything.offered.size(), 3u);
    RecordingQuery stopping;
    stopping.SetRect(kBagBounds);
    stopping.stopAt = everything.offered[0];
    EXPECT_EQ(bag.Query(&stopping, 0), LIST_FAILED);
    EXPECT_EQ(stopping.offered.size(), 1u);

    // The size filter of the query's lower size bound: with the size flag on, objects
    // filed in cells smaller than it are passed over.
    RecordingQuery coarse;
    coarse.SetRect(kBagBounds);
    coarse.SetScale(5e6);
    EXPECT_EQ(bag.Query(&coarse, SPATIAL_SEARCH_SIZE_FILTER), 0);
    EXPECT_EQ(coarse.offered, (std::vector<clsDrawnObject*>{straddling.get()}));
    bag.RemoveAll();
}

TEST(FeatureBag, DeleteAllAndTheDestructors) {
    std::vector<std::string> log;
    {
        clsFeatureBag bag(kBagBounds, 4, 2, 2);
        bag.Add(new LoggedFeature(2, 1, &log));
        EXPECT_EQ(bag.DeleteAll(), 0);
        EXPECT_EQ(bag.GetCount(), 0);
        EXPECT_EQ(log, (std::vector<std::string>{"0x60002, count 0", "0x6000F, count 0", "deleted, count 0"}));
    }

    // Owning (the default): deleted silently; one still referenced is reported first.
    CoreGlobalScope mode(ReferenceReportMode, REFERENCE_REPORT_ALL);
    log.clear();
    auto* shared = new LoggedFeature(2, 5, &log);
    shared->AddRef();
    scriptedPrompter().expect(1, "Feature 2:5 ref'd on destruction\nType=0x60000 RefCount=1 COMRefCount=0\nIn ~clsFeatureBag");
    scriptedPrompter().expect(1, "In ~clsDrawnObject");
    {
        clsFeatureBag bag(kBagBounds, 4, 2, 2);
        bag.Add(shared);
        log.clear();  // what the add sent
    }
    EXPECT_EQ(log, (std::vector<std::string>{"deleted, count 1"}));

    // Not owning: let go, listener and reference.
    std::unique_ptr<clsFeature> kept(NewBox(1, 1, 1, 1, 1));
    {
        clsFeatureBag bag(kBagBounds, 4, 2, 2);
        bag.SetOwnsObjects(false);
        bag.Add(kept.get());
    }
    EXPECT_EQ(kept->GetRefCount(), 0);
    EXPECT_EQ(kept->GetNotifier().GetHandlerCount(), 0);
}
