/*
 * Checks that an object key compares and reports itself unassigned by its two parts, and that a
 * point reference stays on the right vertex while its feature is edited, split or merged. The
 * tests either let a feature's own notifications drive the reference through a small handler, or
 * pass hand-built change records straight to its methods, which separates the answer to a record
 * from the edit itself. Each answer is one of unchanged, changed or lost, and the key, index and
 * point are read back beside it. The last test needs a current document, because there the key is
 * looked up.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/objects/FEATURE.h"
#include "core/objects/OBJKEY.h"
#include "core/objects/tests/objects_testing.h"

namespace {

// Keeps a point reference in step with its feature as the reference's owners do: each
// change notification goes to its handler.
struct Follower {
    clsFeaturePointRef ref;
    std::vector<std::int32_t> results;

    // The context is the Follower given to AddHandler. The parameter is read as a change record
    // only under the point codes; the whole-object codes use the sender instead. A code outside
    // the switch returns before the push, so results holds one entry per handled notification.
    static void Callback(std::int32_t code, void* parameter, void* sender, void* context, bool*) {
        auto* self = static_cast<Follower*>(context);
        const auto* record = static_cast<const clsFeatureChangeRecord*>(parameter);
        std::int32_t result = POINTREF_UNCHANGED;
        switch (code) {
            case NOTIFY_POINTS_ADDED:
            case NOTIFY_REVERSED:
            case NOTIFY_ROTATED: result = self->ref.RebindToNearest(*record); break;
            case NOTIFY_POINTS_REMOVED: result = self->ref.OnPointsRemoved(*record); break;
            case NOTIFY_POINT_MOVED: result = self->ref.OnPointsMoved(*record); break;
            case NOTIFY_GEOMETRY_CHANGED:
            case NOTIFY_MOVED:
            case NOTIFY_TRANSFORMED: result = self->ref.Refresh(static_cast<clsDrawnObject*>(sender)); break;
            default: return;
        }
        self->results.push_back(result);
    }
};

// A feature with a key, as a document would have assigned it.
struct KeyedFeature : StraightFeature {
    // The base constructor passes ID 0, so area and ID are set here; references tell features
    // apart by this pair.
    KeyedFeature(std::int32_t area, std::int32_t id, const std::vector<clsDPoint>& points) : StraightFeature(points) {
        SetAreaID(area);
        SetID(id);
    }
};

}  // namespace

TEST(ObjectKey, BothPartsMustMatch) {
    struct Case {
        clsObjectKey a, b;
        bool equal;
    };
    const Case cases[] = {
        {{2, 7}, {2, 7}, true},
        {{2, 7}, {3, 7}, false},  // the same ID in another area
        {{2, 7}, {2, 8}, false},
        {{}, {}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal);
        EXPECT_EQ(c.a != c.b, !c.equal);
    }
    EXPECT_TRUE(clsObjectKey().IsUnassigned());
    // One missing half is enough to make the key unassigned, whichever half it is.
    EXPECT_TRUE(clsObjectKey(2, UNASSIGNED_LONG).IsUnassigned());
    EXPECT_TRUE(clsObjectKey(UNASSIGNED_LONG, 7).IsUnassigned());
    EXPECT_FALSE(clsObjectKey(2, 7).IsUnassigned());
}

TEST(FeaturePointRef, NewAndDimensionReferencesAreUnattached) {
    clsFeaturePointRef ref;
    EXPECT_TRUE(ref.IsUnattached());
    EXPECT_EQ(ref.GetVertexIndex(), UNASSIGNED_LONG);
    EXPECT_EQ(ref.GetKey(), clsObjectKey(UNASSIGNED_LONG, UNASSIGNED_LONG));
    EXPECT_TRUE(IsNullOrdinate(ref.GetPoint().x));
    EXPECT_TRUE(IsNullOrdinate(ref.GetPoint().y));
    EXPECT_EQ(ref.GetObject(), nullptr);

    // The dimension has a full key and its vertex 1 does hold the point, so only its class ID can
    // keep the reference unattached.
    StraightFeature dimension(kFive, false, CLASSID_DIMENSION);
    dimension.SetAreaID(2);
    dimension.SetID(4);
    ref.Set(M(10, 0), &dimension, 1);
    EXPECT_TRUE(ref.IsUnattached());
    EXPECT_EQ(ref.GetVertexIndex(), UNASSIGNED_LONG);
}

TEST(FeaturePointRef, AttachFindsTheVertexThatHoldsThePoint) {
    KeyedFeature feature(2, 5, kFive);
    struct Case {
        clsDPoint point;
        std::int32_t index, expected;
    };
    const Case cases[] = {
        {M(20, 0), 2, 2},                // the stored index holds the point
        {M(20, 0), 0, 2},                // a stale index moves to the vertex that does
        {M(20, 10), UNASSIGNED_LONG, 3},
        {M(7, 7), 1, UNASSIGNED_LONG},   // no vertex holds it
    };
    for (const Case& c : cases) {
        clsFeaturePointRef ref;
        ref.Set(c.point, &feature, c.index);
        // The key is taken even when no vertex holds the point; only the index stays unassigned
        // then.
        EXPECT_EQ(ref.GetKey(), clsObjectKey(2, 5));
        EXPECT_EQ(ref.GetVertexIndex(), c.expected);
    }
}

TEST(FeaturePointRef, FollowsInsertsAndDeletesBeforeIt) {
    KeyedFeature feature(2, 5, kFive);
    Follower follower;
    follower.ref.Set(M(20, 10), &feature, 3);
    feature.AddHandler(&follower, &Follower::Callback);

    feature.InsertPoint(1, M(5, 0));
    EXPECT_EQ(follower.ref.GetVertexIndex(), 4);
    // Both arguments are vertex indices, the last included: (0, 0) and the inserted (5, 0) go, so
    // index 4 becomes 2.
    feature.RemovePoints(0, 1);
    EXPECT_EQ(follower.ref.GetVertexIndex(), 2);
    const clsDPoint after[2] = {M(40, 10), M(50, 10)};
    feature.AddPoints(2, after);  // after it: nothing to do
    EXPECT_EQ(follower.ref.GetVertexIndex(), 2);
    // Six vertices are left at this point, so index 2 becomes 6 - 1 - 2 = 3.
    feature.ReversePoints();
    EXPECT_EQ(follower.ref.GetVertexIndex(), 3);
    feature.SetPoint(3, M(21, 11));
    EXPECT_EQ(follower.ref.GetPoint(), M(21, 11));
    feature.MoveTo(M(0, 0));
    clsDPoint vertex;
    feature.GetPoint(3, &vertex);
    EXPECT_EQ(follower.ref.GetPoint(), vertex);
    // One result for each of the six edits, in order; the points added behind the vertex are the
    // one edit that reports no change.
    EXPECT_EQ(follower.results,
              (std::vector<std::int32_t>{POINTREF_CHANGED, POINTREF_CHANGED, POINTREF_UNCHANGED, POINTREF_CHANGED,
                                         POINTREF_CHANGED, POINTREF_CHANGED}));
    // The follower is destroyed before the feature, which must not keep its address as a handler
    // context.
    feature.RemoveHandler(&follower);
}

TEST(FeaturePointRef, HandlersIgnoreOtherObjects) {
    KeyedFeature mine(2, 5, kFive);
    KeyedFeature other(3, 5, kFive);  // the same ID in another area
    clsFeaturePointRef ref;
    ref.Set(M(20, 0), &mine, 2);
    // The range covers all five vertices, so nothing but the foreign key can make the handlers
    // answer unchanged.
    const clsFeatureChangeRecord record{&other, 0, 5, 0};
    const clsFeatureHandOverRecord handOver{{&other, 0, 5, 0}, &mine};
    EXPECT_EQ(ref.RebindToNearest(record), POINTREF_UNCHANGED);
    EXPECT_EQ(ref.OnPointsMoved(record), POINTREF_UNCHANGED);
    EXPECT_EQ(ref.OnPointsRemoved(record), POINTREF_UNCHANGED);
    EXPECT_EQ(ref.OnPointsHandedOver(handOver), POINTREF_UNCHANGED);
    EXPECT_EQ(ref.Refresh(&other), POINTREF_UNCHANGED);
    EXPECT_EQ(ref.GetKey(), clsObjectKey(2, 5));
    EXPECT_EQ(ref.GetVertexIndex(), 2);
}

TEST(FeaturePointRef, MovedPointsOnlyInTheRecordsRangeUnlessItCountsNone) {
    KeyedFeature feature(2, 5, kFive);
    clsFeaturePointRef ref;
    ref.Set(M(20, 0), &feature, 2);
    // No handler is attached, so the reference still holds (20, 0) until a record reaches it. The
    // case that updates it therefore has to come last in the table.
    feature.SetPoint(2, M(21, 1));
    struct Case {
        std::int32_t first, count, result;
    };
    const Case cases[] = {
        {3, 1, POINTREF_UNCHANGED},  // another vertex moved
        {0, 2, POINTREF_UNCHANGED},
        {9, 0, POINTREF_CHANGED},    // count 0: read again whatever the first index
    };
    for (const Case& c : cases) {
        const clsFeatureChangeRecord record{&feature, c.first, c.count, 0};
        EXPECT_EQ(ref.OnPointsMoved(record), c.result) << c.first << " " << c.count;
    }
    EXPECT_EQ(ref.GetPoint(), M(21, 1));
    EXPECT_EQ(ref.OnPointsMoved({&feature, 2, 1, 0}), POINTREF_UNCHANGED);  // already in step
}

TEST(FeaturePointRef, RemovalsAndEmptyObjectsLoseTheReference) {
    KeyedFeature feature(2, 5, kFive);
    clsFeaturePointRef ref;
    ref.Set(M(20, 0), &feature, 2);
    // A removal record that counts no points answers lost, yet the reference keeps its object and
    // point: the next removal record still rebinds it.
    EXPECT_EQ(ref.OnPointsRemoved({&feature, 2, 0, 0}), POINTREF_LOST);
    // Its own vertex removed: the nearest one left takes over, the first of equals.
    feature.RemovePoint(2);
    EXPECT_EQ(ref.OnPointsRemoved({&feature, 2, 1, 0}), POINTREF_CHANGED);
    // From (20, 0) both (10, 0) and (20, 10) are ten metres away, and the lower index wins.
    EXPECT_EQ(ref.GetVertexIndex(), 1);
    EXPECT_EQ(ref.GetPoint(), M(10, 0));
    feature.RemoveAllPoints();
    EXPECT_EQ(ref.RebindToNearest({&feature, 0, 4, 0}), POINTREF_LOST);
    EXPECT_EQ(ref.Refresh(&feature), POINTREF_LOST);
}

TEST(FeaturePointRef, SplitsAndMergesHandTheReferenceOver) {
    KeyedFeature whole(2, 5, kFive);
    KeyedFeature tail(2, 6, {M(20, 0), M(20, 10), M(30, 10)});
    clsFeaturePointRef ref;
    ref.Set(M(20, 10), &whole, 3);

    // A split that keeps the reference's vertex leaves it alone; bounds are included.
    EXPECT_EQ(ref.OnPointsHandedOver({{&whole, 4, 1, 0}, &tail}), POINTREF_UNCHANGED);
    // First 2 and count 2 cover vertices 2 and 3, so the reference moves to the tail, where (20,
    // 10) is vertex 1.
    EXPECT_EQ(ref.OnPointsHandedOver({{&whole, 2, 2, 0}, &tail}), POINTREF_CHANGED);
    EXPECT_EQ(ref.GetKey(), clsObjectKey(2, 6));
    EXPECT_EQ(ref.GetVertexIndex(), 1);

    // Merged back: the record's object takes the points of its second object.
    EXPECT_EQ(ref.OnPointsTakenOver({{&tail, 0, 3, 0}, &whole}), POINTREF_UNCHANGED);
    // The whole was never really cut, so (20, 10) is found at index 3 again.
    EXPECT_EQ(ref.OnPointsTakenOver({{&whole, 0, 3, 0}, &tail}), POINTREF_CHANGED);
    EXPECT_EQ(ref.GetKey(), clsObjectKey(2, 5));
    EXPECT_EQ(ref.GetVertexIndex(), 3);
}

using FeaturePointRefInDocument = DocumentTest;

TEST_F(FeaturePointRefInDocument, GetObjectLooksTheKeyUp) {
    clsFeature* feature = Held(new StraightFeature(kFive));
    clsFeaturePointRef ref(M(20, 0), feature);
    EXPECT_EQ(ref.GetVertexIndex(), 2);
    EXPECT_EQ(ref.GetObject(), feature);
    clsFeaturePointRef missing;
    // Area 2 is the memory world's default area, where Held put the feature; the next ID up
    // belongs to nothing in this document.
    missing.Set(M(20, 0), 2, feature->GetID() + 1, 2);
    EXPECT_EQ(missing.GetObject(), nullptr);
    // The object is looked up at each call, so a reference that resolved a moment ago yields null
    // once no document is current.
    GetCoreApp()->SetDoc(nullptr);
    EXPECT_EQ(ref.GetObject(), nullptr);
    GetCoreApp()->SetDoc(m_pDoc);
}
