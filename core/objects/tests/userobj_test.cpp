/*
 * Checks how clsUserObject behaves with no outer object, with one that lacks the position
 * interface, and with one that offers it. TestOuter plays the outer object: its flags choose what
 * QueryInterface grants and what the gets answer, while its counters record puts and references.
 * Results are compared with a plain clsDrawnObject holding the same points, or with the reference
 * count after SetOuter and after destruction. A TestOuter must outlive the user object that holds
 * it, so the tests declare it first.
 */
#include "core/objects/USEROBJ.h"

#include <gtest/gtest.h>

#include "core/automation/OAPOINT.h"
#include "core/objects/tests/objects_testing.h"

namespace {

// A component's outer object answering the faces it is told to; it records the last
// position put and answers the position and bounds it is given (interface units).
class TestOuter final : public IMapPosition, public IMapSelfHitDetect {
public:
    // QueryInterface reads these flags when it is called. SetOuter already fetches the faces, so a
    // test sets them before calling it.
    bool answersPosition = true;
    bool answersHitDetect = true;
    HRESULT getResult = S_OK;   // what the Position and Bounds gets answer
    bool answerNull = false;    // succeed without an object
    clsDPoint position{1.0, 2.0};
    Rectangle bounds{1.0, 2.0, 3.0, 4.0};
    clsDPoint lastPut{-1.0, -1.0};
    int puts = 0;
    // Starts at one for the test's own reference, so a count back at 1 means the user object holds
    // nothing.
    ULONG count = 1;

    HRESULT QueryInterface(REFIID iid, void** out) override {
        *out = nullptr;
        // IUnknown is answered through the IMapPosition base even when the position face is
        // refused, so the object keeps one identity pointer. The class has two IUnknown bases, and
        // a direct cast would be ambiguous.
        if (IsEqualGUID(iid, IID_IUnknown) || (answersPosition && IsEqualGUID(iid, IID_IMapPosition)))
            *out = static_cast<IMapPosition*>(this);
        else if (answersHitDetect && IsEqualGUID(iid, IID_IMapSelfHitDetect))
            *out = static_cast<IMapSelfHitDetect*>(this);
        if (!*out) return E_NOINTERFACE;
        ++count;
        return S_OK;
    }
    ULONG AddRef() override { return ++count; }
    ULONG Release() override { return --count; }  // lives on the stack

    HRESULT MoveTo(double, double) override { return E_NOTIMPL; }
    // The stored position is in interface units and is scaled up before the point is made: (1.0,
    // 2.0) at the factor 1000 becomes (1000, 2000).
    HRESULT get_Position(IMapPoint** out) override {
        *out = answerNull || FAILED(getResult) ? nullptr : NewMapPoint(position * GetUnitFactor());
        return getResult;
    }
    HRESULT put_Position(IMapPoint* point) override {
        ++puts;
        // What a component sees: the getters, in interface units.
        point->get_X(&lastPut.x);
        point->get_Y(&lastPut.y);
        // Failing here also shows that a move through the position face does not fall back to
        // moving the object's own points.
        return E_FAIL;  // not examined
    }
    HRESULT get_Bounds(IMapRectangle** out) override {
        *out = answerNull || FAILED(getResult) ? nullptr : NewMapRectangle(bounds * GetUnitFactor());
        return getResult;
    }
    HRESULT HitTest(IMapPoint*, VARIANT_BOOL* hit) override {
        *hit = VARIANT_TRUE;
        return S_OK;
    }
    HRESULT HitTestRectangle(IMapRectangle*, VARIANT_BOOL* hit) override {
        *hit = VARIANT_TRUE;
        return S_OK;
    }
};

const clsDPoint kPoints[] = {clsDPoint(1000.0, 2000.0), clsDPoint(5000.0, 7000.0)};

void GivePoints(clsDrawnObject& object) { object.AddPoints(2, kPoints); }

TEST(UserObject, WithoutPositionFaceActsAsAPlainDrawnObject) {
    TestOuter noPosition;
    noPosition.answersPosition = false;
    // The null pass never calls SetOuter, so it covers a user object that has had no outer object
    // at all.
    for (TestOuter* outer : {static_cast<TestOuter*>(nullptr), &noPosition}) {
        clsUserObject user;
        clsDrawnObject plain;
        GivePoints(user);
        GivePoints(plain);
        if (outer) {
            // The cast goes through IMapPosition to pick one of the two IUnknown bases;
            // QueryInterface still refuses the position face.
            IUnknown* unknown = static_cast<IMapPosition*>(outer);
            user.SetOuter(unknown);
            EXPECT_EQ(user.GetPositionInterface(), nullptr);
            // A missing position face does not stop the hit detect face from being taken; the two
            // are looked up independently.
            EXPECT_NE(user.GetSelfHitDetect(), nullptr);
        }
        const clsDPoint target(10000.0, 20000.0);
        user.MoveTo(target);
        plain.MoveTo(target);
        clsDPoint a, b;
        Rectangle ra, rb;
        // Both objects had the same points and the same move, so equal results mean the user
        // object took the drawn object's own path.
        EXPECT_EQ(*user.GetPosition(&a), *plain.GetPosition(&b));
        ExpectSameRect(*user.GetBounds(&ra), *plain.GetBounds(&rb));
    }
}

TEST(UserObject, PositionFaceAnswersMovesPositionAndBoundsInInterfaceUnits) {
    // Declared outside the inner block so that the count can still be read after the user object
    // is destroyed.
    TestOuter outer;
    {
        clsUserObject user;
        GivePoints(user);
        user.SetOuter(static_cast<IMapPosition*>(&outer));
        ASSERT_NE(user.GetPositionInterface(), nullptr);

        user.MoveTo(clsDPoint(4000.0, 6000.0));
        EXPECT_EQ(outer.puts, 1);
        EXPECT_EQ(outer.lastPut.x, 4.0);  // interface units at the factor 1000
        EXPECT_EQ(outer.lastPut.y, 6.0);
        clsDPoint first;
        user.GetGeometry()->GetList()->GetPoint(0, &first);
        EXPECT_EQ(first, kPoints[0]);  // the component places itself: own points untouched

        clsDPoint position;
        user.GetPosition(&position);
        EXPECT_EQ(position.x, 1000.0);
        EXPECT_EQ(position.y, 2000.0);
        Rectangle bounds;
        ExpectBounds(*user.GetBounds(&bounds), 1000.0, 2000.0, 3000.0, 4000.0);

        // A failed or empty answer gives the drawn object's values over its own points.
        clsDrawnObject plain;
        GivePoints(plain);
        clsDPoint own;
        Rectangle ownBounds;
        plain.GetPosition(&own);
        plain.GetBounds(&ownBounds);
        // Pass 0 succeeds with a null object and pass 1 returns E_FAIL, so a check of the result
        // alone or of the pointer alone would fail one of them.
        for (int failed = 0; failed < 2; ++failed) {
            outer.getResult = failed ? E_FAIL : S_OK;
            outer.answerNull = !failed;
            // The -5 values match no expected result, so an output left unwritten would show.
            clsDPoint p(-5.0, -5.0);
            Rectangle r(-5.0, -5.0, -5.0, -5.0);
            user.GetPosition(&p);
            user.GetBounds(&r);
            SCOPED_TRACE(failed ? "failed get" : "empty answer");
            EXPECT_EQ(p, own);
            ExpectSameRect(r, ownBounds);
        }
        // Proves that references are still held here; otherwise the check after the block could
        // pass without any release.
        EXPECT_GT(outer.count, 1u);
    }
    EXPECT_EQ(outer.count, 1u);  // every reference released with the user object
}

TEST(UserObject, ReplacingTheOuterObjectReleasesTheOldFaces) {
    TestOuter first;
    TestOuter second;
    second.answersPosition = false;
    clsUserObject user;
    user.SetOuter(static_cast<IMapPosition*>(&first));
    // One reference of the test's own plus the three held by the user object makes 4.
    EXPECT_EQ(first.count, 4u);  // outer, position and hit detect
    void* face = nullptr;
    EXPECT_EQ(user.QueryOuter(IID_IMapSelfHitDetect, &face), S_OK);
    // QueryOuter hands out a counted reference. Without this release the count of the first object
    // would stay at 2 below.
    static_cast<IUnknown*>(face)->Release();

    user.SetOuter(static_cast<IMapPosition*>(&second));
    EXPECT_EQ(first.count, 1u);
    EXPECT_EQ(user.GetPositionInterface(), nullptr);
    EXPECT_EQ(user.GetSelfHitDetect(), static_cast<IMapSelfHitDetect*>(&second));
    EXPECT_EQ(user.GetSelfRender(), nullptr);
    EXPECT_EQ(user.GetSelfRender2(), nullptr);

    user.SetOuter(nullptr);
    EXPECT_EQ(second.count, 1u);
    EXPECT_EQ(user.GetSelfHitDetect(), nullptr);
    // Starts non-null so that the last check proves QueryOuter clears the output when it fails.
    face = &user;
    EXPECT_TRUE(FAILED(user.QueryOuter(IID_IMapPosition, &face)));
    EXPECT_EQ(face, nullptr);
}

TEST(UserObject, IdentityAndWrapperLeaveTheCoreCountAlone) {
    clsUserObject* user = clsUserObject::Create();
    EXPECT_EQ(user->GetClassID(), CLASSID_USER_OBJECT);
    EXPECT_TRUE(user->IsKindOf(CLASSID_USER_OBJECT));
    EXPECT_TRUE(user->IsKindOf(CLASSID_DRAWN_OBJECT));
    EXPECT_FALSE(user->IsKindOf(CLASSID_FEATURE));
    EXPECT_EQ(user->GetCharSize(), -2);
    EXPECT_EQ(user->GetWrapperPool(), nullptr);
    EXPECT_EQ(user->GetCount(), 0);

    IUnknown* face = nullptr;
    // Asking for an interface creates the wrapper, whose references are counted apart from the
    // core object's own count, which stays 0.
    ASSERT_EQ(user->GetInterface(IID_IUnknown, reinterpret_cast<void**>(&face)), S_OK);
    EXPECT_NE(user->GetWrapper(), nullptr);
    EXPECT_EQ(user->GetRefCount(), 0);
    face->Release();  // no pool: the wrapper detaches and goes
    EXPECT_EQ(user->GetWrapper(), nullptr);
    EXPECT_EQ(user->GetRefCount(), 0);
    // Releasing the wrapper did not destroy the core object, so the test still owns it and deletes
    // it.
    delete user;
}

}  // namespace
