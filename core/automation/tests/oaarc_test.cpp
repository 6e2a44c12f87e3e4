// MapCircularArc: the arc face late-bound by name as scripts drive it, its transfer face called
// through its vtable as an import module calls it, and both once the wrapper holds no arc.
#include "core/automation/OAARC.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "core/automation/OABASE.h"
#include "core/automation/OAFTR.h"
#include "core/automation/OAPOINT.h"
#include "core/automation/OAWRAP.h"
#include "core/automation/tests/kind_face_testing.h"
#include "core/objects/CIRCARC.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/tests/objects_testing.h"
#include "platform/com/automation.h"
#include "platform/com/late.h"
#include "platform/com/object.h"

namespace oaarc_test {
namespace {

namespace com = platform::com;
using com::Late;
using com::Ptr;
using com::Variant;

using kindtest::Ask;
using kindtest::Script;
Ptr<IMapCircularArc> ArcFace(clsDrawnObject& object) { return Ask<IMapCircularArc>(object, IID_IMapCircularArc); }

// Every transfer method once, in slot order.
std::vector<HRESULT> CallEveryTransferMethod(IMapTransferArc& transfer) {
    return {transfer.Reserved1(M(1, 1)), transfer.Reserved2(0x40000000), transfer.Reserved3(5000.0),
            transfer.Reserved4(0x20000000), transfer.Reserved5(1.0),    transfer.Reserved6(2.0)};
}

// A snapshot of the arc's stored values. The comparison is exact, doubles included, so a change in
// the last bit counts as a change.
struct ArcState {
    clsDPoint centre;
    double radius;
    BinaryAngle start;
    std::uint32_t sweep;
    std::int32_t count;

    explicit ArcState(const clsCircularArc& arc)
        : centre(arc.GetCentre()), radius(arc.GetRadius()), count(arc.GetCount()) {
        // Start and sweep come together through pointers, so they are filled here and not in the
        // initializer list.
        arc.GetAngles(&start, &sweep);
    }
    bool operator==(const ArcState&) const = default;
};

// Core lengths are in micrometres, 5e6 being 5 m, and a full turn is 2^32 binary units, so
// 0x40000000 is 90 degrees.
class ArcFaceTest : public DocumentTest {
protected:
    // A quarter arc of 5 m about (10 m, 10 m) from east.
    clsCircularArc* NewArc() { return Held(new clsCircularArc(0, M(10, 10), 5e6, 0, 0x40000000)); }
};

}  // namespace

TEST_F(ArcFaceTest, IMapObjectIsTheArcFaceAndTheTransferFaceAnswersNotImplemented) {
    clsCircularArc* arc = NewArc();
    Ptr<IMapCircularArc> face = ArcFace(*arc);
    // Equal pointers show that IMapObject is the base part of the arc face and no separate face of
    // the wrapper.
    EXPECT_EQ(static_cast<IMapObject*>(face.get()), Ask<IMapObject>(*arc, IID_IMapObject).get());
    Ptr<IDispatch> dispatch = Ask<IDispatch>(*arc, com::IID_IDispatch);
    // Asking the wrapper for IDispatch gives the feature face's, which is why Script() takes the
    // dispatch from the face pointer itself.
    EXPECT_EQ(dispatch.get(), static_cast<IDispatch*>(Ask<IMapFeature>(*arc, IID_IMapFeature).get()));
    EXPECT_NE(dispatch.get(), static_cast<IDispatch*>(face.get()));

    Ptr<IMapTransferArc> transfer = Ask<IMapTransferArc>(*arc, IID_IMapTransferArc);
    ASSERT_TRUE(transfer);
    // COM identity: a query for IUnknown from any face must give the same pointer. The cast
    // through clsWrapperBase picks the one base that stands for it.
    IUnknown* wrapper = static_cast<clsWrapperBase*>(arc->GetWrapper());
    EXPECT_EQ(Ptr<IUnknown>::query(transfer.get(), com::IID_IUnknown).get(), wrapper);
    EXPECT_EQ(Ptr<IMapCircularArc>::query(transfer.get(), IID_IMapCircularArc).get(), face.get());
    const ArcState before(*arc);
    for (HRESULT hr : CallEveryTransferMethod(*transfer)) EXPECT_EQ(hr, com::E_NOTIMPL);
    EXPECT_TRUE(ArcState(*arc) == before) << "nothing changed";

    Late late = Script(face);
    EXPECT_EQ(late.get("ID").lVal, arc->GetID()) << "IMapObject's members first";
    // Clients bind to these numbers, so a member put in before them must not shift them.
    EXPECT_EQ(late.id_of("Radius"), 27);
    EXPECT_EQ(late.id_of("StartAngle"), 28);
    EXPECT_EQ(late.id_of("SweepAngle"), 29);
}

TEST_F(ArcFaceTest, RadiusCrossesInInterfaceUnitsAndZeroIsIgnored) {
    // The numbers below rest on this factor: 2.0 put through the face is 2000 in the core, and
    // 2500 in the core reads as 2.5.
    ASSERT_EQ(GetUnitFactor(), 1000.0);
    clsCircularArc* arc = NewArc();
    Late face = Script(ArcFace(*arc));
    face.put("Radius", Variant(2.0));
    EXPECT_DOUBLE_EQ(arc->GetRadius(), 2000.0);
    arc->SetRadius(2500.0);
    EXPECT_DOUBLE_EQ(face.get("Radius").dblVal, 2.5);

    face.put("Radius", Variant(0.0));
    EXPECT_DOUBLE_EQ(arc->GetRadius(), 2500.0) << "a radius of 0 stays as it was";

    // A negative radius goes to the core as it is: the arc ends as its twin does.
    clsCircularArc twin(0, arc->GetCentre(), 2500.0, 0, 0x40000000);
    // The twin gets -3000 straight from the core's own setter, so the test holds the face to the
    // core's treatment of a negative radius without spelling that out. It starts from 2500, the
    // radius the arc has at this point.
    twin.SetRadius(-3000.0);
    face.put("Radius", Variant(-3.0));
    EXPECT_TRUE(ArcState(*arc) == ArcState(twin));
}

TEST_F(ArcFaceTest, AnglesCrossInDegreesAndReadBackFolded) {
    clsCircularArc* arc = NewArc();
    Late face = Script(ArcFace(*arc));
    // The rows build on one another: each starts from the arc the row before left, the first from
    // start 0 and sweep 90. Their order is part of the test.
    const struct {
        const char* member;
        double put;
        double start, sweep;  // read back afterwards
        bool circle;
    } cases[] = {
        {"StartAngle", 45, 45, 90, false},    // the sweep kept
        {"SweepAngle", 90, 45, 90, false},    // the start kept
        {"SweepAngle", 360, 45, 0, true},     // a full circle
        {"SweepAngle", 270, 45, -90, false},  // over a half turn reads negative
        {"SweepAngle", -90, 45, -90, false},
        {"StartAngle", 180, -180, -90, false},
        {"StartAngle", -30, -30, -90, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.member << " " << c.put);
        face.put(c.member, Variant(c.put));
        // One binary unit is 360 / 2^32, about 8.4e-8 degrees, so the tolerance covers the
        // rounding into binary angles.
        EXPECT_NEAR(face.get("StartAngle").dblVal, c.start, 1e-6);
        EXPECT_NEAR(face.get("SweepAngle").dblVal, c.sweep, 1e-6);
        // A full circle reads back with sweep 0, as 360 degrees wraps to 0 in 32 bits; this flag
        // is what tells it from an empty sweep.
        EXPECT_EQ(arc->IsCircle(), c.circle);
    }
    BinaryAngle start = 0;
    std::uint32_t sweep = 0;
    arc->GetAngles(&start, &sweep);
    EXPECT_EQ(start, DegreesToBinaryAngle(-30.0)) << "stored as binary angles";
    // The sweep put as -90 is stored unsigned as three quarters of a turn, 0.75 * 2^32. Read as a
    // signed number it is -0x40000000, which gives -90 again.
    EXPECT_EQ(sweep, 0xC0000000u);
}

TEST_F(ArcFaceTest, WithoutAnArcEveryMemberFailsAndWritesNothing) {
    clsCircularArc* arc = NewArc();
    // Both faces are taken while the wrapper still holds the arc; afterwards the arc has no
    // wrapper, and the faces can be reached only through these references.
    Ptr<IMapCircularArc> face = ArcFace(*arc);
    Ptr<IMapTransferArc> transfer = Ask<IMapTransferArc>(*arc, IID_IMapTransferArc);
    const ArcState before(*arc);
    // Replaced by an object of another class (as a mutation does), then removed.
    kindtest::WithAnotherClassThenDetached(*arc, face.get(), [&] {
        // A value no getter should write: it must still be 7.0 after three failed reads. The
        // lambda runs once for each state, so it starts afresh both times.
        double value = 7.0;
        const std::pair<const char*, HRESULT> answers[] = {
            {"Radius get", face->get_Radius(&value)},
            {"Radius put", face->put_Radius(1.0)},
            {"StartAngle get", face->get_StartAngle(&value)},
            {"StartAngle put", face->put_StartAngle(10.0)},
            {"SweepAngle get", face->get_SweepAngle(&value)},
            {"SweepAngle put", face->put_SweepAngle(10.0)},
        };
        for (auto [what, hr] : answers) EXPECT_EQ(hr, E_FAIL) << what;
        EXPECT_EQ(value, 7.0);
        // Late reports a failure by throwing; failure_of turns that back into the HRESULT to
        // compare.
        EXPECT_EQ(com::failure_of([&] { Script(face).get("Radius"); }), E_FAIL) << "late-bound as well";
        // The transfer face answers the same with or without an arc, so here the code is E_NOTIMPL
        // and not E_FAIL.
        for (HRESULT hr : CallEveryTransferMethod(*transfer)) EXPECT_EQ(hr, com::E_NOTIMPL);
    });
    // The puts above must not have reached the arc that the wrapper held before.
    EXPECT_TRUE(ArcState(*arc) == before);
}

TEST(ArcFaceTable, IsRegisteredAfterIMapObjectsMembersWithItsHelpStrings) {
    const com::InterfaceDesc* itf = kindtest::RegisteredKindFace(IID_IMapCircularArc);
    // Stops here when the face is not registered, as the description is dereferenced below.
    ASSERT_NE(itf, nullptr);
    // Each property stands twice because its get and its put are separate entries under one ID:
    // three properties make six members. The list must be complete and in order, since the count
    // is compared too.
    const kindtest::OwnMember own[] = {
        {"Radius", 27, "Set/returns the arc radius."},
        {"Radius", 27, "Set/returns the arc radius."},
        {"StartAngle", 28, "Sets/returns the arc start angle."},
        {"StartAngle", 28, "Sets/returns the arc start angle."},
        {"SweepAngle", 29, "Sets/returns the arc sweep angle."},
        {"SweepAngle", 29, "Sets/returns the arc sweep angle."},
    };
    kindtest::ExpectOwnMembers(*itf, CLSID_MapCircularArc, own);
}

}  // namespace oaarc_test
