// The MapConstrainer a feature hands out: which measurement sets reach the core constrainer
// and how they are converted, its collections, its target, and the life of the collection
// over its own constraint list.
#include "core/automation/OACONSTR.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>

#include "core/automation/OABASE.h"
#include "core/automation/OAEVENT.h"
#include "core/automation/OAFTR.h"
#include "core/automation/OAPOINT.h"
#include "core/automation/tests/collections_testing.h"
#include "core/document/COREDOC.h"
#include "core/objects/CONSTRNR.h"
#include "core/objects/DIM.h"
#include "core/objects/tests/objects_testing.h"
#include "platform/com/late.h"
#include "platform/com/object.h"
#include "platform/com/typelib.h"
#include "platform/com/variant.h"

namespace oaconstr_test {
namespace {

namespace com = platform::com;
using com::Late;
using com::Ptr;
using com::Variant;

constexpr double NONE = UNASSIGNED_DOUBLE;
constexpr double QUARTER_TURN = std::numbers::pi / 2;

clsDPoint U(double x, double y) { return clsDPoint(x, y, UNASSIGNED_DOUBLE, DEFAULT_PRECISION); }

// The face a script gets for a feature.
Late FaceOf(clsDrawnObject* object) {
    void* out = nullptr;
    EXPECT_EQ(object->GetInterface(com::IID_IDispatch, &out), S_OK);
    return Late(Ptr<IDispatch>::adopt(static_cast<IDispatch*>(out)));
}

// The target runs from S (0, 0) to the shared end E (3000, 4000); the other dimension from
// O (6000, 0) to E. With a target of 10000 units and the other due north (a quarter turn),
// E lies at (6000, 8000). The document is current while the scene lives.
struct Scene {
    Scene() {
        start = Held(new StraightFeature({U(0, 0), U(0, -5000)}));
        fixed = Held(new StraightFeature({U(6000, 0), U(6000, -5000)}));
        end = Held(new StraightFeature({U(3000, 4000), U(3000, 9000)}));
        target = Held(new clsDimension(0, Ref(start, 0), Ref(end, 0)));
        other = Held(new clsDimension(0, Ref(fixed, 0), Ref(end, 0)));
    }
    template <class T>
    T* Held(T* object) {
        EXPECT_EQ(AddToDoc(current.doc, current.world, object), 0);
        return object;
    }
    clsDPoint End() const { return target->GetEndRef().GetPoint(); }

    CurrentDoc current;
    clsFeature* start = nullptr;
    clsFeature* fixed = nullptr;
    clsFeature* end = nullptr;
    clsDimension* target = nullptr;
    clsDimension* other = nullptr;
};

Late ConstrainerOf(clsDrawnObject* feature) { return Late(FaceOf(feature).call("CreateConstrainer")); }
std::int16_t Bilaterate(const Late& c, double tl, double ol, double tb, double ob, std::int16_t cycle = 0) {
    return c.call("Bilateration", {Variant(tl), Variant(ol), Variant(tb), Variant(ob), Variant(cycle)}).iVal;
}

// The interface unit factor is 1000 for the test.
class Constrainer : public ::testing::Test {
protected:
    void SetUp() override {
        m_nFactor = GetUnitFactor();
        SetUnitFactor(1000);
    }
    void TearDown() override { SetUnitFactor(m_nFactor); }

private:
    double m_nFactor = 1000;
};

TEST(ConstrainerTable, IsRegisteredInSlotOrderAndAgreesWithItsDescription) {
    const com::InterfaceDesc* itf = FindOrbelCoreInterface(IID_IMapConstrainer);
    ASSERT_NE(itf, nullptr);
    const char* names[] = {"ConstraintCount", "GetConstraints", "ApplicableConstraint", "GetDependents",
                           "ReUpdate",        "SetTarget",      "Bilateration"};
    ASSERT_EQ(itf->members.size(), std::size(names));
    for (std::size_t i = 0; i < std::size(names); ++i) EXPECT_STREQ(itf->members[i].name, names[i]) << i;
    for (const clsOrbelCoreInterface& entry : OrbelCoreInterfaces()) {
        if (entry.itf != itf) continue;
        ASSERT_NE(entry.members, nullptr);
        EXPECT_TRUE(com::member_table_differences(entry.members(), *itf).empty());
    }
}

TEST(ConstrainerObject, WithoutACoreConstrainerEveryMemberIsAnInvalidObject) {
    Late c(Ptr<IDispatch>::adopt(NewMapConstrainer(nullptr)));
    const HRESULT failures[] = {
        com::failure_of([&] { c.get("ConstraintCount"); }),
        com::failure_of([&] { c.get("GetConstraints"); }),
        com::failure_of([&] { c.call("ApplicableConstraint", {Variant(std::int32_t{1})}); }),
        com::failure_of([&] { c.get("GetDependents"); }),
        com::failure_of([&] { c.call("ReUpdate"); }),
        com::failure_of([&] { c.call("SetTarget", {Variant(std::int32_t{2}), Variant(std::int32_t{1})}); }),
        com::failure_of([&] {
            c.call("Bilateration", {Variant(1.0), Variant(1.0), Variant(NONE), Variant(NONE), Variant(std::int16_t{0})});
        }),
    };
    for (std::size_t i = 0; i < std::size(failures); ++i) EXPECT_EQ(failures[i], HRESULT(0x80040200)) << i;
}

TEST_F(Constrainer, MeasurementSetsOtherThanOneOfEachDimensionAnswer65535AndMoveNothing) {
    Scene scene;
    Late c = ConstrainerOf(scene.target);
    struct Case {
        double tl, ol, tb, ob;
        const char* what;
    };
    const Case cases[] = {
        {NONE, NONE, NONE, NONE, "all absent"},
        {10, 8, QUARTER_TURN, QUARTER_TURN, "all present"},
        {10, 8, QUARTER_TURN, NONE, "target length and bearing"},
        {10, 8, NONE, QUARTER_TURN, "other length and bearing"},
        {10, NONE, NONE, NONE, "target length only"},
        {NONE, NONE, NONE, QUARTER_TURN, "other bearing only"},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(Bilaterate(c, k.tl, k.ol, k.tb, k.ob), -1) << k.what;
        EXPECT_EQ(scene.End().x, 3000) << k.what;
        EXPECT_EQ(scene.End().y, 4000) << k.what;
    }
}

TEST_F(Constrainer, EachModeTakesLengthsInInterfaceUnitsAndBearingsInRadians) {
    // E at (6000, 8000): 10 from S, 8 from O; S to E at atan2(8, 6), O to E due north.
    const double targetBearing = std::atan2(8.0, 6.0);
    struct Case {
        double tl, ol, tb, ob;
        std::int16_t solutions;
        const char* what;
    };
    const Case cases[] = {
        {10, 8, NONE, NONE, 2, "two lengths"},
        {NONE, NONE, targetBearing, QUARTER_TURN, 1, "two bearings"},
        {10, NONE, NONE, QUARTER_TURN, 1, "target length, other bearing"},
        {NONE, 8, targetBearing, NONE, 1, "target bearing, other length"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Scene scene;
        Late c = ConstrainerOf(scene.target);
        ASSERT_EQ(Bilaterate(c, k.tl, k.ol, k.tb, k.ob), k.solutions);
        const clsDPoint e = scene.End();
        // The length reached the core as 10000 units; the bearing pointed north.
        EXPECT_NEAR(std::hypot(e.x, e.y), 10000, 1);
        EXPECT_NEAR(std::hypot(e.x - 6000, e.y), 8000, 1);
        if (k.solutions == 1) {
            EXPECT_NEAR(e.x, 6000, 1);
            EXPECT_NEAR(e.y, 8000, 1);
        }
    }
}

TEST_F(Constrainer, AnyNonZeroCycleFlagMovesThePointToTheOtherSolution) {
    // Two lengths meet at (6000, 8000) and (6000, -8000); the first call takes the nearer.
    for (const std::int16_t cycle : {std::int16_t{1}, std::int16_t{256}, std::int16_t{-1}}) {
        SCOPED_TRACE(cycle);
        Scene scene;
        Late c = ConstrainerOf(scene.target);
        ASSERT_EQ(Bilaterate(c, 10, 8, NONE, NONE), 2);
        const double first = scene.End().y;
        EXPECT_NEAR(std::abs(first), 8000, 1);
        ASSERT_EQ(Bilaterate(c, 10, 8, NONE, NONE, cycle), 2);
        EXPECT_NEAR(scene.End().x, 6000, 1);
        EXPECT_NEAR(scene.End().y, -first, 1);
    }
}

TEST_F(Constrainer, ConstraintsCountAndDependentsFollowTheTarget) {
    Scene scene;
    clsDimension* target = scene.target;
    Late c = ConstrainerOf(target);
    Late constraints(c.get("GetConstraints"));
    EXPECT_EQ(c.get("ConstraintCount").lVal, 1);
    EXPECT_EQ(constraints.get("Count").lVal, 1);
    EXPECT_TRUE(c.call("ApplicableConstraint", {Variant(CONSTRAINT_BILATERATION)}).boolVal);
    EXPECT_FALSE(c.call("ApplicableConstraint", {Variant(std::int32_t{2})}).boolVal);
    EXPECT_EQ(Late(c.get("GetDependents")).get("Count").lVal, 1);

    // A constrainer over no target, then taking one.
    Late plain(Ptr<IDispatch>::adopt(NewMapConstrainer(new clsConstrainer(nullptr))));
    EXPECT_EQ(plain.get("ConstraintCount").lVal, 0);
    EXPECT_EQ(Late(plain.get("GetConstraints")).get("Count").lVal, 0);
    EXPECT_EQ(Bilaterate(plain, 10, NONE, NONE, QUARTER_TURN), -1);
    plain.call("SetTarget", {Variant(target->GetAreaID()), Variant(target->GetID())});
    EXPECT_EQ(plain.get("ConstraintCount").lVal, 1);
    plain.call("SetTarget", {Variant(target->GetAreaID()), Variant(std::int32_t{987654})});
    EXPECT_EQ(plain.get("ConstraintCount").lVal, 0);

    // A third dimension sharing the end: two dependents, bilateration no longer applies.
    clsFeature* third = scene.Held(new StraightFeature({U(0, 9000), U(0, 12000)}));
    scene.Held(new clsDimension(0, Ref(third, 0), Ref(scene.end, 0)));
    EXPECT_EQ(c.get("ConstraintCount").lVal, 1) << "until ReUpdate";
    c.call("ReUpdate");
    EXPECT_EQ(c.get("ConstraintCount").lVal, 0);
    EXPECT_EQ(constraints.get("Count").lVal, 0) << "the collection reads the live list";
    EXPECT_EQ(Late(c.get("GetDependents")).get("Count").lVal, 2);
}

TEST_F(Constrainer, TheConstraintsCollectionKeepsItsConstrainerAlive) {
    Scene scene;
    Late constraints;
    {
        Late c = ConstrainerOf(scene.target);
        constraints = Late(c.get("GetConstraints"));
    }
    // The last client reference is the collection's: the list it reads is still there.
    EXPECT_EQ(constraints.get("Count").lVal, 1);
    EXPECT_TRUE(constraints.call("Includes", {Variant(CONSTRAINT_BILATERATION)}).boolVal);
    constraints.call("First");
    EXPECT_EQ(constraints.call("Next").lVal, CONSTRAINT_BILATERATION);
}

TEST_F(Constrainer, TheDependentsCollectionFailsOnceItsConstrainerIsGone) {
    Scene scene;
    Late dependents;
    {
        Late c = ConstrainerOf(scene.target);
        dependents = Late(c.get("GetDependents"));
        EXPECT_EQ(dependents.get("Count").lVal, 1);
    }
    // The list went with the constrainer: the collection must not read it.
    EXPECT_EQ(com::failure_of([&] { dependents.get("Count"); }), HRESULT(0x80040200));
}

// ---- Kept past the document ----

// The constrainer of a dimension of the hosted control's document, and the collections it
// hands out, kept while the document lives, loses the target and goes: every member on an
// object of its own. With the document gone the constrainer and its dependents answer
// "Invalid object"; the constraint list a kept Integers reads stays, empty.
class KeptConstrainer : public collectionstest::KeptObjectsTest {
protected:
    void SetUp() override {
        KeptObjectsTest::SetUp();
        // The scene above in millimetres: the target from (0, 0) to E (3, 4), the other from (6, 0).
        auto held = [&](clsDrawnObject* object) {
            EXPECT_EQ(AddToDoc(*doc, *world, object), 0);
            return object;
        };
        auto* start = held(new StraightFeature({P(0, 0), P(0, -5)}));
        auto* fixed = held(new StraightFeature({P(6, 0), P(6, -5)}));
        auto* end = held(new StraightFeature({P(3, 4), P(3, 9)}));
        target = static_cast<clsDimension*>(held(new clsDimension(0, Ref(start, 0), Ref(end, 0))));
        other = static_cast<clsDimension*>(held(new clsDimension(0, Ref(fixed, 0), Ref(end, 0))));
        destroyed = target;
    }
    Variant NewConstrainer() const { return FaceOf(target).call("CreateConstrainer"); }
    collectionstest::MemberArguments Arguments() const {
        return {{"ConstraintType", Variant(CONSTRAINT_BILATERATION)},
                {"AID", Variant(other->GetAreaID())},
                {"FID", Variant(other->GetID())},
                {"TargetLength", Variant(10.0)},
                {"OtherLength", Variant(NONE)},
                {"TargetBearing", Variant(NONE)},
                {"OtherBearing", Variant(QUARTER_TURN)}};
    }

    clsDimension* target = nullptr;
    clsDimension* other = nullptr;
};

TEST_P(KeptConstrainer, TheConstrainer) {
    EXPECT_EQ(Late(NewConstrainer()).get("ConstraintCount").lVal, 1) << "bilateration applies";
    TryEveryMember(IID_IMapConstrainer, [&] { return NewConstrainer(); }, Arguments());
}

TEST_P(KeptConstrainer, ItsDependents) {
    // The collection reads the constrainer's own list: the script keeps the constrainer too.
    std::vector<Variant> constrainers;
    TryEveryMember(
        IID_IMapFeatures,
        [&] {
            constrainers.push_back(NewConstrainer());
            return Late(constrainers.back()).get("GetDependents");
        },
        CollectionArguments());
}

TEST_P(KeptConstrainer, ItsConstraints) {
    // A list of numbers, read from the constrainer the collection holds: it answers as one.
    TryEveryMember(IID_IIntegers, [&] { return Late(NewConstrainer()).get("GetConstraints"); }, {},
                   {collectionstest::EveryMemberAnswering(IID_IIntegers, S_OK)});
}

INSTANTIATE_TEST_SUITE_P(States, KeptConstrainer, ::testing::ValuesIn(collectionstest::kKeptStates),
                         collectionstest::KeptStateName);

}  // namespace
}  // namespace oaconstr_test
