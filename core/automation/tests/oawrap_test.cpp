/*
 * Exercises the COM wrappers that stand between automation clients and the core's drawn objects.
 * The tests get a wrapper by hand, from an object's GetInterface or from the class factory, then
 * compare pointers, reference counts, notifier handlers and pool counts around releases, removals
 * and replacements. Probe classes record which object an inner face speaks for, Late drives the
 * faces as a script would, and a table puts the same questions to a range of object classes.
 * Pools, the module's object count and the unit factor outlive a single test, so counts are
 * compared with a baseline and the factor is put back.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/automation/OABAG.h"
#include "core/automation/OADOC.h"
#include "core/automation/OAENUM.h"
#include "core/automation/OAPOINT.h"
#include "core/automation/OAWRAP.h"
#include "core/document/COREDOC.h"
#include "core/exchange/IMPSINK.h"
#include "core/automation/OAFTR.h"
#include "core/objects/ANNOT.h"
#include "core/objects/CIRCARC.h"
#include "core/objects/DIM.h"
#include "core/objects/DIM_NET.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/FEATURE.h"
#include "core/objects/NTPOLY.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/SYMBOL.h"
#include "core/objects/TEXT.h"
#include "core/objects/USEROBJ.h"
#include "core/storage/RASTER.h"
#include "core/view/COREAPP.h"
#include "core/view/MAPUSER.h"
#include "platform/sys/library.h"
#include "core/objects/tests/memory_world.h"
#include "core/objects/tests/objects_testing.h"
#include "core/view/MAPOBJ.h"
#include "platform/com/late.h"
#include "platform/testing/testing.h"

// Declared by hand because the client module test at the end calls them directly, to register the
// classes before the module looks them up by name and to unregister them afterwards.
extern "C" platform::com::HRESULT DllRegisterServer();
extern "C" platform::com::HRESULT DllUnregisterServer();

namespace {

// An attached wrapper with one client reference, made by hand (not through the object's
// factory) so that each wrapper class can be put on a plain drawn object.
IUnknown* AttachWith(clsWrapperBase* (*factory)(), clsDrawnObject& object) {
    // Two references result: the AddRef below stands for the attachment and the QueryInterface
    // adds the client's. A test that releases the returned pointer once therefore sees Release
    // return 1, the attachment's share.
    clsWrapperBase* wrapper = factory();
    wrapper->AttachObject(&object);
    wrapper->AddRef();  // the attachment's
    void* unknown = nullptr;
    EXPECT_EQ(wrapper->QueryInterface(IID_IUnknown, &unknown), S_OK);
    return static_cast<IUnknown*>(unknown);
}

// An unchecked downcast, valid only for the pointer a wrapper answers for IID_IUnknown. An inner
// face is a different object with its own layout and must not be passed here.
clsObjectWrapper* AsWrapper(IUnknown* unknown) { return static_cast<clsObjectWrapper*>(unknown); }

void* CoreObject(IUnknown* unknown, REFCLSID clsid, HRESULT expected = S_OK) {
    // Seeded with its own address, which is not null, so that a null result proves QueryInterface
    // cleared the pointer and did not merely leave it alone. A core object returned here carries
    // no reference, so the caller must not release it.
    void* out = &out;
    EXPECT_EQ(unknown->QueryInterface(clsid, &out), expected);
    return out;
}

}  // namespace

// The object under each wrapper is a plain clsDrawnObject, so the answers can depend only on the
// wrapper's class. A feature wrapper, for example, yields the object for MapObject and MapFeature
// but E_NOINTERFACE and null for MapPolyline.
TEST(ObjectWrapper, ClassIdentifiersOfEachWrapperYieldTheCoreObjectUncounted) {
    struct Case {
        clsWrapperBase* (*factory)();
        bool object, feature, polyline;
        const char* what;
    };
    const Case cases[] = {
        {&NewMapObjectWrapper, true, false, false, "MapObject"},
        {&NewMapFeatureWrapper, true, true, false, "MapFeature"},
        {&NewMapPolylineWrapper, true, true, true, "MapPolyline"},
    };
    for (const Case& c : cases) {
        clsDrawnObject object;
        IUnknown* unknown = AttachWith(c.factory, object);
        // Both counts are read before the class identifiers are asked for and compared afterwards.
        // A class identifier hands out a bare core pointer, so neither the wrapper's count nor the
        // object's may move.
        const ULONG count = AsWrapper(unknown)->GetRefCount();
        const std::int32_t core = object.GetRefCount();
        const std::pair<const CLSID*, bool> ids[] = {
            {&CLSID_MapObject, c.object}, {&CLSID_MapFeature, c.feature}, {&CLSID_MapPolyline, c.polyline}};
        for (auto [clsid, answers] : ids) {
            void* out = CoreObject(unknown, *clsid, answers ? S_OK : E_NOINTERFACE);
            EXPECT_EQ(out, answers ? static_cast<void*>(&object) : nullptr) << c.what << " " << clsid->to_string();
        }
        EXPECT_EQ(AsWrapper(unknown)->GetRefCount(), count) << c.what;
        EXPECT_EQ(object.GetRefCount(), core) << c.what;
        // IUnknown is the wrapper whichever face asks.
        void* again = nullptr;
        EXPECT_EQ(unknown->QueryInterface(IID_IUnknown, &again), S_OK);
        EXPECT_EQ(again, unknown);
        // Unlike the class identifiers, IID_IUnknown gives a counted reference, so this one has to
        // be returned before the client's own is released.
        static_cast<IUnknown*>(again)->Release();
        unknown->Release();
        EXPECT_EQ(object.GetWrapper(), nullptr) << c.what;
    }
}

// Follows one full life of a pooled wrapper: attaching adds one notifier handler and one object
// reference, and the last client release takes both back and puts the wrapper in the pool.
TEST(ObjectWrapper, ListensWhileAttachedAndParksInItsClassPool) {
    clsDrawnObject object;
    const std::int32_t handlers = object.GetNotifier().GetHandlerCount();
    void* out = nullptr;
    ASSERT_EQ(object.GetInterface(IID_IUnknown, &out), S_OK);
    IUnknown* unknown = static_cast<IUnknown*>(out);
    ASSERT_NE(dynamic_cast<clsObjectWrapper*>(unknown), nullptr);
    EXPECT_EQ(object.GetNotifier().GetHandlerCount(), handlers + 1);
    EXPECT_EQ(object.GetRefCount(), 1);
    clsDrawnObject* attached = nullptr;
    EXPECT_EQ(AsWrapper(unknown)->ObjectOrFail(&attached), S_OK);
    EXPECT_EQ(attached, &object);

    // The pool is shared with other tests and may already hold wrappers, so only the change of one
    // is checked, not an absolute count.
    const std::int32_t parked = GetObjectWrapperPool()->GetCount();
    EXPECT_EQ(unknown->Release(), 1u);
    EXPECT_EQ(GetObjectWrapperPool()->GetCount(), parked + 1);
    EXPECT_EQ(object.GetNotifier().GetHandlerCount(), handlers);
    EXPECT_EQ(object.GetRefCount(), 0);

    // The next object of the class takes the parked wrapper.
    clsDrawnObject other;
    ASSERT_EQ(other.GetInterface(IID_IUnknown, &out), S_OK);
    // Equal addresses show that the wrapper was reused, and the pool count falling back to its
    // baseline shows that it was popped and not copied.
    EXPECT_EQ(out, unknown);
    EXPECT_EQ(GetObjectWrapperPool()->GetCount(), parked);
    static_cast<IUnknown*>(out)->Release();
}

// Removal detaches the wrapper at once, even though a client still holds it; the client keeps a
// valid pointer to a wrapper with no object.
TEST(ObjectWrapper, RemovedObjectDetachesItsWrapper) {
    clsDrawnObject object;
    IUnknown* unknown = AttachWith(&NewMapFeatureWrapper, object);
    // Read while the wrapper is attached, so its handler is included and detaching must lower the
    // count by one.
    const std::int32_t handlers = object.GetNotifier().GetHandlerCount();
    object.NotifyRemoved();
    EXPECT_EQ(object.GetWrapper(), nullptr);
    EXPECT_EQ(object.GetRefCount(), 0);
    EXPECT_EQ(object.GetNotifier().GetHandlerCount(), handlers - 1);
    // Starts non-null so that the check below proves ObjectOrFail writes null when it fails.
    clsDrawnObject* attached = &object;
    EXPECT_EQ(AsWrapper(unknown)->ObjectOrFail(&attached), E_FAIL);
    EXPECT_EQ(attached, nullptr);
    // A detached wrapper still answers S_OK for its class identifier, but with a null pointer.
    // Callers have to test the pointer as well as the HRESULT.
    EXPECT_EQ(CoreObject(unknown, CLSID_MapFeature), nullptr);
    // The client's last reference destroys the detached wrapper rather than parking it.
    const std::int32_t parked = GetFeatureWrapperPool()->GetCount();
    // Release returns 1 here just as it does when a wrapper is parked, so the return value cannot
    // tell the two outcomes apart. The unchanged pool count does.
    EXPECT_EQ(unknown->Release(), 1u);
    EXPECT_EQ(GetFeatureWrapperPool()->GetCount(), parked);
}

TEST(ObjectWrapper, ReplacementMovesTheWrapperToTheNewObject) {
    clsDrawnObject oldObject, newObject, stranger;
    IUnknown* unknown = AttachWith(&NewMapFeatureWrapper, oldObject);
    const ULONG count = AsWrapper(unknown)->GetRefCount();

    // A replacement of another object is not this wrapper's business.
    clsObjectReplacement notMine{&stranger, &newObject};
    // Sent through oldObject, whose notifier the wrapper listens to, but the record names stranger
    // as the object being replaced. The wrapper has to compare that name with its own object and
    // not react to the code alone.
    oldObject.Notify(NOTIFY_WRAPPER_REATTACH, &notMine);
    EXPECT_EQ(AsWrapper(unknown)->GetDrawnObject(), &oldObject);

    clsObjectReplacement replacement{&oldObject, &newObject};
    oldObject.Notify(NOTIFY_WRAPPER_REATTACH, &replacement);
    EXPECT_EQ(AsWrapper(unknown)->GetDrawnObject(), &newObject);
    EXPECT_EQ(newObject.GetWrapper(), AsWrapper(unknown));
    EXPECT_EQ(oldObject.GetWrapper(), nullptr);
    EXPECT_EQ(oldObject.GetRefCount(), 0);
    EXPECT_EQ(newObject.GetRefCount(), 1);
    // The move swaps the object behind the wrapper without touching the wrapper's own count, so
    // references that clients already hold stay valid.
    EXPECT_EQ(AsWrapper(unknown)->GetRefCount(), count);
    EXPECT_EQ(CoreObject(unknown, CLSID_MapObject), &newObject);

    // It now follows the new object only.
    oldObject.NotifyRemoved();
    // Had the wrapper kept its handler on the old object, the removal just sent would have
    // detached it from newObject.
    EXPECT_EQ(AsWrapper(unknown)->GetDrawnObject(), &newObject);
    newObject.NotifyRemoved();
    EXPECT_EQ(AsWrapper(unknown)->GetDrawnObject(), nullptr);
    unknown->Release();
}

TEST(ObjectWrapper, ClientReferenceOutlivesItsObject) {
    // Made on the heap so that the test can destroy it while the client reference is still out.
    auto* object = new clsDrawnObject;
    void* out = nullptr;
    ASSERT_EQ(object->GetInterface(IID_IUnknown, &out), S_OK);
    IUnknown* unknown = static_cast<IUnknown*>(out);
    // The destructor reports the reference the wrapper still holds, then detaches it.
    platform::testing::scriptedPrompter().expect(1, "ref'd on destruction");
    delete object;

    clsDrawnObject* attached = nullptr;
    EXPECT_EQ(AsWrapper(unknown)->ObjectOrFail(&attached), E_FAIL);
    EXPECT_EQ(CoreObject(unknown, CLSID_MapObject), nullptr);
    // Taken after the object is gone, so an unchanged count at the end shows that the detached
    // wrapper was not parked.
    const std::int32_t parked = GetObjectWrapperPool()->GetCount();
    EXPECT_EQ(unknown->Release(), 1u);  // destroyed, never touching the freed object
    EXPECT_EQ(GetObjectWrapperPool()->GetCount(), parked);
}

// ---- Inner faces and the request order ----

namespace {

namespace com = platform::com;

inline constexpr IID IID_IProbe{0x7D3E91A0, 0x52C4, 0x4E1B, {0x8A, 0x60, 0x1F, 0x22, 0x93, 0x04, 0xB7, 0x5C}};

// Speaks returns whatever object the face resolves at the moment of the call, which lets a test
// compare a member call with the recorded history.
struct IProbe : IUnknown {
    virtual clsDrawnObject* Speaks() = 0;
};

// An inner face on the shared base that records each object it takes.
class ProbeFace final : public clsWrapperFace<ProbeFace, IProbe> {
public:
    ProbeFace(IUnknown* outer, const clsObjectWrapper* wrapper) : clsWrapperFace(outer, wrapper) {}
    clsDrawnObject* Speaks() override { return FaceObject(); }
    // The table is a function-local static, so it is built once and the returned map keeps
    // referring to live storage.
    static com::InterfaceMap interface_map() {
        static const com::InterfaceEntry map[] = {com::own<ProbeFace, IProbe>(IID_IProbe)};
        return map;
    }
    // Mutable because OnObjectTaken, which appends to it, is a const hook.
    mutable std::vector<clsDrawnObject*> taken;

protected:
    // Also called with null once the wrapper has lost its object, so the history can end in a null
    // entry.
    void OnObjectTaken(clsDrawnObject* object) const override { taken.push_back(object); }
};

// Adds a single inner face to the ordinary object wrapper. The wrapper owns the face through
// m_Probe, which is why the same face comes back after the wrapper has been parked and reused.
class ProbeWrapper final : public clsObjectWrapper {
public:
    HRESULT QueryInterface(REFIID iid, void** out) override {
        return com::query_interface_map(this, interface_map(), this, iid, out);
    }
    // The inner entry ties IID_IProbe to the slot m_Probe and to Make, which fills it. The chain
    // entry passes other identifiers on to clsObjectWrapper's table, so the base interfaces keep
    // working.
    static com::InterfaceMap interface_map() {
        static const com::InterfaceEntry map[] = {
            com::inner<ProbeWrapper, &ProbeWrapper::m_Probe, &ProbeWrapper::Make>(IID_IProbe),
            com::chain<ProbeWrapper, clsObjectWrapper>(),
        };
        return map;
    }

private:
    // The face gets two pointers with different roles: outer is the unknown it belongs to, and the
    // wrapper is where it looks up its current object.
    static IUnknown* Make(ProbeWrapper& wrapper, IUnknown* outer) { return com::make_inner<ProbeFace>(outer, &wrapper); }
    com::Ptr<IUnknown> m_Probe;
};

// A pool of its own keeps parked ProbeWrappers apart from the drawn objects' pool, where a plain
// object could otherwise pop one.
clsWrapperPool g_ProbePool;

// The two overrides have to agree: a wrapper popped from the pool stands in for one that
// CreateWrapper would have made, so the pool may hold only ProbeWrappers.
class ProbeObject final : public clsDrawnObject {
public:
    clsWrapperBase* CreateWrapper() override { return new ProbeWrapper; }
    clsWrapperPool* GetWrapperPool() override { return &g_ProbePool; }
};

// Each call returns a counted reference that the caller has to release, even when the pointer is
// one it already holds.
IProbe* ProbeOf(clsDrawnObject& object) {
    void* out = nullptr;
    EXPECT_EQ(GetObjectInterface(&object, IID_IProbe, &out), S_OK);
    return static_cast<IProbe*>(out);
}

// The cast holds because ProbeFace is the only class here that implements IProbe. The result
// refers to the vector inside the face and is not a copy, so it changes as the face takes further
// objects.
const std::vector<clsDrawnObject*>& Taken(IProbe* probe) { return static_cast<ProbeFace*>(probe)->taken; }

}  // namespace

// The face has taken its object by the time the request returns, and again at each AddRef
// after its wrapper moved: replaced, parked and reused, detached, or back on the same object.
TEST(WrapperFace, TakesTheWrappersObjectAtEachAddRefAfterAMove) {
    ProbeObject a, b, c;
    IProbe* probe = ProbeOf(a);
    ASSERT_NE(probe, nullptr);
    // One entry exists before any explicit AddRef by the test, so the request itself made the face
    // take its object.
    EXPECT_EQ(Taken(probe), (std::vector<clsDrawnObject*>{&a}));
    IProbe* again = ProbeOf(a);
    EXPECT_EQ(again, probe) << "the same face while held";
    again->Release();
    EXPECT_EQ(Taken(probe).size(), 1u) << "nothing moved";

    clsObjectReplacement replaced{&a, &c};
    a.Notify(NOTIFY_WRAPPER_REATTACH, &replaced);
    // The notification moved the wrapper. This AddRef and Release pair leaves the count as it was
    // and serves only to make the face take the new object, c.
    probe->AddRef();
    probe->Release();
    EXPECT_EQ(Taken(probe).back(), &c);

    // Parked and popped for another object: the same face speaks for b.
    probe->Release();
    EXPECT_EQ(c.GetWrapper(), nullptr);
    IProbe* reused = ProbeOf(b);
    EXPECT_EQ(reused, probe);
    EXPECT_EQ(Taken(reused).back(), &b);
    EXPECT_EQ(reused->Speaks(), &b);

    // Parked and popped for the same object again: a new attachment all the same.
    reused->Release();
    // The history is read here after the client's last reference has gone. That works because the
    // parked wrapper still owns the face through m_Probe.
    const std::size_t before = Taken(reused).size();
    IProbe* back = ProbeOf(b);
    EXPECT_EQ(back, reused);
    // The object is b both before and after, so comparing pointers alone would miss the new
    // attachment. The history must still grow by one entry.
    EXPECT_EQ(Taken(back).size(), before + 1);
    EXPECT_EQ(Taken(back).back(), &b);

    b.NotifyRemoved();
    // No AddRef falls between the removal and this call, so Speaks has to notice the detachment
    // without one and return null.
    EXPECT_EQ(back->Speaks(), nullptr) << "a member never reaches the object its wrapper left";
    EXPECT_EQ(Taken(back).back(), nullptr);
    back->Release();
}

// Covers the three refusals first: a null slot address, a slot that holds null and a null output.
// After that it checks that a valid slot yields a counted IDispatch.
TEST(WrapperFace, ConverterGivesTheWrappersDispatchAndRefusesNulls) {
    clsDrawnObject object;
    clsDrawnObject* slot = &object;
    clsDrawnObject* none = nullptr;
    VARIANT out;
    com::VariantInit(&out);
    // Preloaded with the integer 5 so that a refused conversion that wrote to the output anyway
    // would show up in the type or the value.
    out.vt = com::VT_I4;
    out.lVal = 5;
    EXPECT_EQ(DrawnObjectToVariant(nullptr, &out), E_INVALIDARG);
    EXPECT_EQ(DrawnObjectToVariant(&none, &out), E_INVALIDARG);
    EXPECT_EQ(DrawnObjectToVariant(&slot, nullptr), E_INVALIDARG);
    EXPECT_EQ(out.vt, com::VT_I4) << "nothing written";
    EXPECT_EQ(out.lVal, 5);
    EXPECT_EQ(object.GetWrapper(), nullptr) << "no wrapper made";

    com::VariantInit(&out);
    ASSERT_EQ(DrawnObjectToVariant(&slot, &out), S_OK);
    ASSERT_EQ(out.vt, com::VT_DISPATCH);
    void* face = nullptr;
    ASSERT_EQ(GetObjectInterface(&object, com::IID_IDispatch, &face), S_OK);
    EXPECT_EQ(static_cast<void*>(out.pdispVal), face) << "the wrapper's own dispatch";
    // Two references are out at this point, one in face and one inside the variant. VariantClear
    // gives back the second, and only then can the wrapper be parked.
    static_cast<IUnknown*>(face)->Release();
    com::VariantClear(&out);
    EXPECT_EQ(object.GetWrapper(), nullptr) << "parked again";

    face = &face;
    // A null object gives S_FALSE, which passes a SUCCEEDED test, together with a null pointer.
    // Callers have to look at the pointer before using it.
    EXPECT_EQ(GetObjectInterface(nullptr, IID_IMapObject, &face), S_FALSE);
    EXPECT_EQ(face, nullptr);
}

// ---- Conventions as a script meets them ----

namespace {

using com::Late;
using com::Ptr;

// Restores the unit factor a test changed.
struct FactorKept {
    // Runs on leaving the scope however the test ends, so a changed factor does not leak into
    // later tests. The member below captures the old value at construction, so the object must
    // exist before the factor is changed.
    ~FactorKept() { SetUnitFactor(kept); }
    double kept = GetUnitFactor();
};

// The query takes its own reference on the rectangle and leaves the variant's alone. If the value
// is no rectangle, the check records a failure and 0 is returned, so no null pointer is used.
double Left(const com::Variant& bounds) {
    auto rect = Ptr<IMapRectangle>::query(bounds.punkVal, IID_IMapRectangle);
    double left = 0;
    EXPECT_TRUE(rect);
    if (rect) {
        EXPECT_EQ(rect->get_Left(&left), S_OK);
    }
    return left;
}

Late FaceOf(clsDrawnObject* object) {
    void* face = nullptr;
    EXPECT_EQ(GetObjectInterface(object, IID_IMapObject, &face), S_OK);
    // adopt takes over the reference that GetObjectInterface returned without adding another, so
    // the Late value's release is the only one needed.
    return Late(Ptr<IDispatch>::adopt(static_cast<IDispatch*>(face)));
}

// GetType reports through a by-reference argument, so the variant carries the address of a local
// integer. That address is good only for the duration of the call, and the variant does not own
// it.
std::int32_t TypeOf(const Late& face) {
    std::int32_t type = 0;
    com::Variant ref;
    ref.vt = com::VT_BYREF | com::VT_I4;
    ref.plVal = &type;
    face.call("GetType", {ref});
    return type;
}

class Conventions : public DocumentTest {};

}  // namespace

TEST_F(Conventions, UnitsAnglesAndTextsAsAScriptSeesThem) {
    // Declared first because the MapUnits row below changes the factor; its destructor then
    // restores the old value after everything else in the test has been destroyed.
    FactorKept kept;
    auto* line = Held(NewLine({clsDPoint(2500000, 100000), clsDPoint(3500000, 200000)}));
    Late face = FaceOf(line);
    Late doc(Ptr<IDispatch>::adopt(NewMapDocument(m_pDoc)));
    auto point = Ptr<IMapPoint>::adopt(NewMapPoint(clsDPoint(0, 0)));
    double z = 0;

    struct Case {
        const char* what;
        std::function<double()> got;
        double want;
    };
    // The rows form a sequence and are not independent. The lambdas run in order in the loop
    // below, and the MapUnits row sets the factor to 1, which is why the same Bounds call gives
    // 2500 before it and 2500000 after it. Moving a row across that one changes what it should
    // expect.
    const Case cases[] = {
        {"default factor: core 2500000 reads 2500", [&] { return Left(face.get("Bounds")); }, 2500},
        {"no z reads as no z", [&] {
             // The query takes its own reference before the temporary Position variant is
             // destroyed at the end of this statement, so the point is still valid on the next
             // line.
             auto at = Ptr<IMapPoint>::query(face.get("Position").punkVal, IID_IMapPoint);
             at->get_Z(&z);
             return z;
         }, UNASSIGNED_DOUBLE},
        {"no z passed in stays no z", [&] {
             // UNASSIGNED_DOUBLE marks a missing z and is not a length. It has to pass through
             // unscaled in both directions, or it would come back as an ordinary number.
             point->put_Z(UNASSIGNED_DOUBLE);
             point->get_Z(&z);
             return z;
         }, UNASSIGNED_DOUBLE},
        {"MapUnits 1.9 keeps 1", [&] {
             // 1.9 reads back as 1, so the fraction is cut off; rounding would have given 2.
             doc.put("MapUnits", com::Variant(1.9));
             return doc.get("MapUnits").dblVal;
         }, 1},
        {"factor 1: interface and core agree", [&] { return Left(face.get("Bounds")); }, 2500000},
        {"90 degrees", [] { return double(DegreesToBinaryAngle(90)); }, 1073741824.0},
        {"270 degrees", [] { return double(DegreesToBinaryAngle(270)); }, -1073741824.0},
        {"270 degrees reads back", [] { return BinaryAngleToDegrees(DegreesToBinaryAngle(270)); }, -90},
        {"180 degrees", [] { return double(DegreesToBinaryAngle(180)); }, -2147483648.0},
        {"-180 degrees", [] { return double(DegreesToBinaryAngle(-180)); }, -2147483648.0},
        {"pi radians", [] { return double(RadiansToBinaryAngle(PI)); }, -2147483648.0},
        {"-2^30 reads as radians", [] { return BinaryAngleToRadians(-1073741824); }, -PI / 2},
    };
    // The comparison is exact, with no tolerance. For the angles, a full circle is 2^32 steps in a
    // signed 32-bit value: 90 degrees is 2^30 = 1073741824, while 270 degrees is 3221225472, which
    // wraps by 2^32 to -1073741824 and so reads back as -90. 180 degrees lands on 2^31 and wraps
    // to -2147483648, the same value as -180.
    for (const Case& c : cases) EXPECT_EQ(c.got(), c.want) << c.what;

    // A null BSTR is the empty text: a value written under no name is read under "".
    MapPropertyBag* bag = nullptr;
    auto held = Ptr<IMapPropertyBag>::adopt(NewMapPropertyBag(&bag));
    com::Variant seven(std::int32_t{7});
    EXPECT_EQ(held->Write(nullptr, &seven), S_OK);
    com::BStr empty = com::BStr::from_utf8("");
    com::Variant read;
    EXPECT_EQ(held->Read(empty.get(), &read), S_OK);
    EXPECT_EQ(read.vt, com::VT_I4);
    EXPECT_EQ(read.lVal, 7);
}

// A face a script holds follows its object through the document's changes: a mutation into
// another class reaches the new feature; deleted or destroyed, every member answers E_FAIL.
TEST_F(Conventions, AHeldFaceFollowsMutationAndFailsOnceTheFeatureIsGone) {
    // 0x40000000 is 2^30, which is 90 degrees as a binary angle. The replacement line below joins
    // (15, 10) and (10, 15), the points at distance 5 from (10, 10) at 0 and 90 degrees.
    auto* arc = Held(new clsCircularArc(0, M(10, 10), 5e6, 0, 0x40000000u));
    Late face = FaceOf(arc);
    // GetType returns the first 32-bit field of the class identifier, so the number changes with
    // the object's class although the face stays the same.
    EXPECT_EQ(TypeOf(face), static_cast<std::int32_t>(CLSID_MapCircularArc.Data1));
    const std::int32_t id = face.get("ID").lVal;

    clsPolyline* line = NewLine({M(15, 10), M(10, 15)});
    // The line takes over the arc's identity before it replaces the arc in the document, so the ID
    // read through the face afterwards equals the one saved above.
    arc->GiveIdentityTo(line);
    m_pDoc->MutateFeature(arc, line, 1);
    EXPECT_EQ(TypeOf(face), static_cast<std::int32_t>(CLSID_MapPolyline.Data1)) << "the held face";
    EXPECT_EQ(face.get("ID").lVal, id);
    Late asked = FaceOf(line);
    EXPECT_EQ(asked.object(), face.object()) << "a new request gives the same face";
    EXPECT_EQ(TypeOf(asked), static_cast<std::int32_t>(CLSID_MapPolyline.Data1));

    m_pDoc->DeleteFeature(line);
    // A failing late-bound call surfaces as an HRESULT through failure_of, which gives S_OK when
    // the call succeeds. The face itself is still a valid object; only its members refuse.
    EXPECT_EQ(com::failure_of([&] { face.get("ID"); }), E_FAIL) << "deleted";
    EXPECT_EQ(com::failure_of([&] { face.call("MoveTo", {com::Variant(1.0), com::Variant(2.0)}); }), E_FAIL);

    auto* other = Held(NewLine({M(0, 0), M(5, 5)}));
    Late gone = FaceOf(other);
    // DestroyFeature is a second way for a feature to go, so it gets a feature and a face of its
    // own. Both IDs are read as arguments, before the call begins, so other is not used after the
    // feature is gone.
    m_pDoc->DestroyFeature(other->GetAreaID(), other->GetID());
    EXPECT_EQ(com::failure_of([&] { gone.get("ID"); }), E_FAIL) << "destroyed";
    EXPECT_EQ(com::failure_of([&] { gone.get("Bounds"); }), E_FAIL);
}

// ---- The wrapper of each class ----

namespace {

// What a wrapper answers for an identifier: nothing, the core object (a class identifier),
// the feature face, the MapObject face or a face of its own kind.
enum class Answer { None, Core, FeatureFace, ObjectFace, KindFace };

// One row of the table. The answers may stop short of the full question list; the questions left
// over are then judged by classCode in a separate loop.
struct KindCase {
    const char* what;
    std::function<clsDrawnObject*()> make;
    std::int32_t classCode;
    clsWrapperPool* pool;  // null: destroyed at the last release
    // Answers for MapObject, MapFeature, MapPolyline, MapText, MapAnnotation, MapCircularArc,
    // MapSymbol, MapUserObject, IMapRenderObject, IDispatch and IMapObject, then the transfer faces.
    std::vector<Answer> answers;
};

// The order is a contract with KindCase::answers, which is matched by index. The first eleven
// entries are covered by every row and the four transfer faces come last, so a new question in the
// middle would shift the meaning of all rows.
const std::pair<const IID*, const char*> kAsked[] = {
    {&CLSID_MapObject, "MapObject"},
    {&CLSID_MapFeature, "MapFeature"},
    {&CLSID_MapPolyline, "MapPolyline"},
    {&CLSID_MapText, "MapText"},
    {&CLSID_MapAnnotation, "MapAnnotation"},
    {&CLSID_MapCircularArc, "MapCircularArc"},
    {&CLSID_MapSymbol, "MapSymbol"},
    {&CLSID_MapUserObject, "MapUserObject"},
    {&IID_IMapRenderObject, "IMapRenderObject"},
    {&com::IID_IDispatch, "IDispatch"},
    {&IID_IMapObject, "IMapObject"},
    {&IID_IMapTransferPolyline, "IMapTransferPolyline"},
    {&IID_IMapTransferText, "IMapTransferText"},
    {&IID_IMapTransferArc, "IMapTransferArc"},
    {&IID_IMapTransferSymbol, "IMapTransferSymbol"},
};

// Works like CoreObject but leaves the judgement of the HRESULT to the caller. A face comes back
// counted and has to be released, while a core object from a class identifier does not.
void* Asked(IUnknown* unknown, REFIID iid, HRESULT* hr) {
    void* out = &out;
    *hr = unknown->QueryInterface(iid, &out);
    return out;
}

}  // namespace

TEST(KindWrappers, EachClassAnswersItsSetInOrderAndParksInItsPool) {
    using A = Answer;
    const A N = A::None, C = A::Core, F = A::FeatureFace, O = A::ObjectFace, K = A::KindFace;
    // Needed only for the raster row, whose constructor takes the four corners.
    const clsDPoint corners[] = {clsDPoint(0, 0), clsDPoint(1000, 0), clsDPoint(1000, 1000), clsDPoint(0, 1000)};
    //                                         Obj Ftr Pl  Txt Ann Arc Sym Usr Rnd Disp IMapObject
    const std::vector<A> feature = {C, C, N, N, N, N, N, N, N, F, O};
    // Pools are shared by wrapper class, not by object class: the feature, the lineal feature and
    // the NT polygon all park in the feature pool, and the three dimension rows share another.
    // IDispatch is the feature face in each row except the plain drawn object's, even where the
    // kind has its own face.
    const KindCase cases[] = {
        {"drawn object", [] { return new clsDrawnObject; }, CLASSID_DRAWN_OBJECT, GetObjectWrapperPool(),
         {C, N, N, N, N, N, N, N, N, O, O}},
        {"feature", [] { return new clsFeature(0); }, CLASSID_FEATURE, GetFeatureWrapperPool(), feature},
        {"lineal feature", [] { return new clsLinealFeature(); }, CLASSID_LINEAL_FEATURE, GetFeatureWrapperPool(),
         feature},
        {"NT polygon", [] { return new clsNTPolygon(0); }, CLASSID_NT_POLYGON, GetFeatureWrapperPool(), feature},
        {"polyline", [] { return new clsPolyline(); }, CLASSID_POLYLINE, GetPolylineWrapperPool(),
         {C, C, C, N, N, N, N, N, K, F, K}},
        {"text", [] { return new clsText(); }, CLASSID_TEXT, GetTextWrapperPool(),
         {C, C, N, C, N, N, N, N, K, F, K, N, K, N, N}},
        {"annotation", [] { return new clsAnnotation(); }, CLASSID_ANNOTATION, GetAnnotationWrapperPool(),
         {C, C, N, N, C, N, N, N, N, F, K}},
        {"circular arc", [] { return new clsCircularArc(); }, CLASSID_CIRCULAR_ARC, GetCircularArcWrapperPool(),
         {C, C, N, N, N, C, N, N, N, F, K}},
        {"symbol", [] { return new clsSymbol(); }, CLASSID_SYMBOL, GetSymbolWrapperPool(),
         {C, C, N, N, N, N, C, N, N, F, K}},
        {"raster", [&] { return new clsRaster(0, 4, corners, ""); }, CLASSID_RASTER, GetRasterWrapperPool(),
         {C, C, N, N, N, N, N, N, N, F, K}},
        {"dimension", [] { return new clsDimension(); }, CLASSID_DIMENSION, GetDimensionWrapperPool(), feature},
        {"network dimension base", [] { return new clsNetworkDimensionBase(); }, CLASSID_NETWORK_DIMENSION_BASE,
         GetDimensionWrapperPool(), feature},
        {"network dimension", [] { return new clsNetworkDimension(); }, CLASSID_NETWORK_DIMENSION,
         GetDimensionWrapperPool(), feature},
        {"user object", [] { return new clsUserObject(); }, CLASSID_USER_OBJECT, nullptr,
         {C, C, N, N, N, N, N, C, N, F, K}},
    };
    // Wrappers of other classes that tests attached by hand to plain drawn objects parked in
    // the drawn objects' pool; they are not what the class makes.
    while (clsWrapperBase* stray = GetObjectWrapperPool()->PopWrapper()) stray->Release();
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared before the pointers that hold its wrapper, so on any exit those are released
        // first. Otherwise the destructor would find a reference still held and report it.
        std::unique_ptr<clsDrawnObject> object(c.make());
        void* out = nullptr;
        ASSERT_EQ(object->GetInterface(IID_IUnknown, &out), S_OK);
        auto unknown = Ptr<IUnknown>::adopt(static_cast<IUnknown*>(out));
        // The feature face, which the answers are told apart by.
        HRESULT hr = S_OK;
        void* featureFace = Asked(unknown.get(), IID_IMapFeature, &hr);
        EXPECT_EQ(hr, c.classCode == CLASSID_DRAWN_OBJECT ? E_NOINTERFACE : S_OK);
        // Keeps the feature face alive for the whole row, so that comparing addresses with it
        // stays meaningful. For the plain drawn object it is simply null.
        auto held = Ptr<IUnknown>::adopt(static_cast<IUnknown*>(featureFace));
        // The baseline already includes the references in unknown and held, so each question below
        // has to give back exactly what it took.
        const ULONG count = static_cast<clsWrapperBase*>(object->GetWrapper())->GetRefCount();
        for (std::size_t i = 0; i < c.answers.size(); ++i) {
            const auto [iid, name] = kAsked[i];
            void* got = Asked(unknown.get(), *iid, &hr);
            const A want = c.answers[i];
            EXPECT_EQ(hr, want == N ? E_NOINTERFACE : S_OK) << name;
            if (want == N) {
                EXPECT_EQ(got, nullptr) << name;
                continue;
            }
            // Handled before the adopt below because a core pointer is uncounted and is not an
            // IUnknown; releasing it as a face would be wrong.
            if (want == C) {
                EXPECT_EQ(got, static_cast<void*>(object.get())) << name;
                continue;
            }
            auto face = Ptr<IUnknown>::adopt(static_cast<IUnknown*>(got));
            if (want == F) {
                EXPECT_EQ(got, featureFace) << name;
            } else {
                // ObjectFace and KindFace are checked alike: the pointer only has to differ from
                // the feature face. The two names tell a reader which face is meant. For the plain
                // drawn object the feature face is null, so this asks just for a non-null answer.
                EXPECT_NE(got, featureFace) << name;
            }
            // Every face passes identity to the wrapper.
            EXPECT_EQ(Ptr<IUnknown>::query(face.get(), IID_IUnknown).get(), unknown.get()) << name;
        }
        // The transfer faces come with the kinds' own faces: a polyline, an arc and a symbol
        // answer theirs (the text's row names its own).
        for (std::size_t i = c.answers.size(); i < std::size(kAsked); ++i) {
            const IID& iid = *kAsked[i].first;
            // Exactly one transfer face is expected for a polyline, an arc or a symbol, and none
            // for the other rows that get here. The text row lists all fifteen answers, so this
            // loop does not run for it.
            const bool own = (c.classCode == CLASSID_POLYLINE && iid == IID_IMapTransferPolyline) ||
                             (c.classCode == CLASSID_CIRCULAR_ARC && iid == IID_IMapTransferArc) ||
                             (c.classCode == CLASSID_SYMBOL && iid == IID_IMapTransferSymbol);
            void* got = Asked(unknown.get(), iid, &hr);
            EXPECT_EQ(got != nullptr, own) << kAsked[i].second;
            if (got) static_cast<IUnknown*>(got)->Release();
        }
        // The kind's own face answers IMapObject, and its interface only: the user object's
        // face is IMapUserObject.
        if (c.classCode == CLASSID_USER_OBJECT) {
            void* own = Asked(unknown.get(), IID_IMapUserObject, &hr);
            ASSERT_EQ(hr, S_OK);
            auto ownFace = Ptr<IUnknown>::adopt(static_cast<IUnknown*>(own));
            void* object2 = Asked(unknown.get(), IID_IMapObject, &hr);
            EXPECT_EQ(object2, own);
            // The second answer carries a reference of its own although the pointer is the same;
            // ownFace covers only the first.
            static_cast<IUnknown*>(object2)->Release();
        }
        // Late-bound, IDispatch reaches IMapFeature's members on every feature kind.
        if (c.classCode != CLASSID_DRAWN_OBJECT) {
            Late late(Ptr<IDispatch>::query(unknown.get(), com::IID_IDispatch));
            EXPECT_EQ(late.get("ClassID").lVal, c.classCode);
            // Expectation by kind and not by class code, so that classes derived from the
            // dimension are held to the same refusal.
            EXPECT_EQ(com::failure_of([&] { late.put("ID", com::Variant(std::int32_t{5})); }),
                      object->IsKindOf(CLASSID_DIMENSION) ? com::E_NOTIMPL : S_OK)
                << "a dimension takes no ID through the feature face";
        }
        EXPECT_EQ(static_cast<clsWrapperBase*>(object->GetWrapper())->GetRefCount(), count) << "balanced";

        // The last client reference parks the wrapper in its class's pool; a user object's
        // wrapper goes.
        const std::int32_t parked = c.pool ? c.pool->GetCount() : 0;
        // Parking keeps the wrapper alive, so the module's object count must not move; destroying
        // it lowers the count by one. Reading the count before the two resets lets the branches
        // below tell these cases apart.
        const long live = GetCoreModuleState().objects();
        held.reset();
        unknown.reset();
        EXPECT_EQ(object->GetWrapper(), nullptr);
        if (c.pool) {
            EXPECT_EQ(c.pool->GetCount(), parked + 1);
            EXPECT_EQ(GetCoreModuleState().objects(), live);
        } else {
            EXPECT_EQ(GetCoreModuleState().objects(), live - 1) << "destroyed, its module lock given up";
        }
    }
}

TEST(KindWrappers, AParkedTextWrapperComesBackWithItsInnerFaces) {
    auto first = std::make_unique<clsText>(7, "first", clsDPoint(0, 0));
    void* out = nullptr;
    ASSERT_EQ(first->GetInterface(IID_IMapFeature, &out), S_OK);
    // Kept as bare addresses. After the releases below they serve only for comparison with the
    // faces the second text is given.
    IUnknown* featureFace = static_cast<IUnknown*>(out);
    ASSERT_EQ(first->GetInterface(IID_IMapObject, &out), S_OK);
    IUnknown* objectFace = static_cast<IUnknown*>(out);
    clsWrapperBase* wrapper = first->GetWrapper();
    // Two client references are out, so this release leaves the wrapper attached and the next one
    // parks it.
    featureFace->Release();
    objectFace->Release();
    ASSERT_EQ(first->GetWrapper(), nullptr);

    // The pool is a stack: the next text takes the wrapper just parked, faces and all, and
    // the faces speak for it.
    auto second = std::make_unique<clsText>(8, "second", clsDPoint(0, 0));
    ASSERT_EQ(second->GetInterface(IID_IMapFeature, &out), S_OK);
    EXPECT_EQ(second->GetWrapper(), wrapper);
    EXPECT_EQ(out, static_cast<void*>(featureFace));
    Late late(Ptr<IDispatch>::adopt(static_cast<IDispatch*>(out)));
    EXPECT_EQ(late.get("ID").lVal, 8);
    void* again = nullptr;
    ASSERT_EQ(second->GetInterface(IID_IMapObject, &again), S_OK);
    EXPECT_EQ(again, static_cast<void*>(objectFace));
    Late object(Ptr<IDispatch>::adopt(static_cast<IDispatch*>(again)));
    EXPECT_EQ(object.get("ID").lVal, 8);
    // The class identifier answers the new text, never the old one.
    EXPECT_EQ(DrawnObjectBehind(late.object()), second.get());
    void* core = nullptr;
    // Asked through an inner face, not the wrapper itself, so the face has to hand class
    // identifiers on to its wrapper. The pointer received is uncounted and is not released.
    EXPECT_EQ(late.object()->QueryInterface(CLSID_MapText, &core), S_OK);
    EXPECT_EQ(core, static_cast<void*>(second.get()));
}

// ---- User objects ----

namespace {

// A MapUserObject as its class factory makes one for a client.
Ptr<IUnknown> MadeByFactory() {
    Ptr<IClassFactory> factory;
    EXPECT_EQ(GetCoreModuleState().get_class_object(CLSID_MapUserObject, IID_IClassFactory, factory.put_void()), S_OK);
    Ptr<IUnknown> made;
    // If the factory could not be obtained, the failure is already recorded and an empty pointer
    // is returned, so callers have to check the result.
    if (factory) {
        EXPECT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, made.put_void()), S_OK);
    }
    return made;
}

}  // namespace

TEST(UserObjectWrapper, ClientsMakeOneWithAUserObjectOfItsOwn) {
    const long live = GetCoreModuleState().objects();
    Ptr<IUnknown> made = MadeByFactory();
    ASSERT_TRUE(made);
    clsDrawnObject* drawn = DrawnObjectBehind(made.get());
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->GetClassID(), CLASSID_USER_OBJECT);
    EXPECT_EQ(FeatureBehind(made.get()), drawn) << "a user object answers MapFeature too";
    // The wrappers in the earlier tests add one reference to their object. Here the count stays 0,
    // which is why the object can be deleted below with the wrapper still held and no message
    // scripted for it.
    EXPECT_EQ(drawn->GetRefCount(), 0) << "the wrapper holds no core reference";
    Ptr<IUnknown> other = MadeByFactory();
    clsDrawnObject* second = DrawnObjectBehind(other.get());
    EXPECT_NE(second, drawn) << "each its own";
    // Releasing the wrapper does not delete the user object it made, so the test has to do so
    // itself once the wrapper is gone.
    other.reset();
    delete second;  // nobody took it, as the document would have

    // Once the document deleted it, the wrapper stays detached: a new reference makes no
    // object of its own again.
    delete drawn;
    Ptr<IUnknown> face = Ptr<IUnknown>::query(made.get(), IID_IMapUserObject);
    ASSERT_TRUE(face);
    EXPECT_EQ(DrawnObjectBehind(made.get()), nullptr);
    Late late(Ptr<IDispatch>::query(made.get(), com::IID_IDispatch));
    EXPECT_EQ(com::failure_of([&] { late.get("ClassID"); }), E_FAIL);
    // Late, face and made each hold a reference. All three have to go before the module's object
    // count can return to its starting value.
    late = Late();
    face.reset();
    made.reset();
    EXPECT_EQ(GetCoreModuleState().objects(), live);
}

// A user object offers a drawn object's operations only: the feature face's members that need
// a feature's refuse as not implemented and reach nothing of the core object.
TEST(UserObjectWrapper, FeatureOnlyMembersAnswerNotImplemented) {
    clsUserObject user;
    void* out = nullptr;
    ASSERT_EQ(user.GetInterface(com::IID_IDispatch, &out), S_OK);
    Late late(Ptr<IDispatch>::adopt(static_cast<IDispatch*>(out)));
    // Read after the dispatch was obtained, so the user object's own wrapper is already counted
    // and a stray copy made by Duplicate would show.
    const long live = GetCoreModuleState().objects();
    EXPECT_EQ(com::failure_of([&] { late.call("Duplicate"); }), com::E_NOTIMPL);
    EXPECT_EQ(GetCoreModuleState().objects(), live) << "no copy, no wrapper made";
    EXPECT_EQ(late.get("ClassID").lVal, CLASSID_USER_OBJECT) << "drawn-object members still answer";

    // The members built over a drawn object's operations reach no operation the user object
    // lacks (that would report a core error, which the test run turns into an exception).
    using V = com::Variant;
    // A typed constant, so that the variants below are built from a 32-bit integer.
    const std::int32_t zero = 0;
    struct Member {
        const char* name;
        std::function<void()> call;
        HRESULT expected;
    };
    // Only the HRESULT is compared, not the values read or written. Mutate is the one member here
    // expected to fail, with E_FAIL; the others have to succeed on a user object with nothing set.
    const Member members[] = {
        {"Mutate", [&] { late.call("Mutate", {V(CLASSID_POLYLINE)}); }, E_FAIL},
        {"PointsList", [&] { late.get("PointsList"); }, S_OK},
        {"Points", [&] { late.call("Points", {V(zero)}); }, S_OK},
        {"PointX", [&] { late.get("PointX", {V(zero)}); }, S_OK},
        {"OriginX", [&] { late.get("OriginX"); }, S_OK},
        {"Width", [&] { late.get("Width"); }, S_OK},
        {"MoveTo", [&] { late.call("MoveTo", {V(1.0), V(2.0)}); }, S_OK},
        {"CharSize", [&] { late.put("CharSize", V(std::int16_t{3})); }, S_OK},
        {"ClosedFlag", [&] { late.put("ClosedFlag", V(true)); }, S_OK},
        {"Angle", [&] { late.put("Angle", V(30.0)); }, S_OK},
        {"Text", [&] { late.put("Text", V(u"x")); }, S_OK},
    };
    for (const Member& m : members) EXPECT_EQ(com::failure_of(m.call), m.expected) << m.name;
}

TEST(UserObjectWrapper, AClientModuleCreatesAggregatesAndHoldsAUserObject) {
    // The client module asks for the class by name, so the registration has to be in place before
    // it runs.
    ASSERT_EQ(DllRegisterServer(), S_OK);
    // Outlives the loop, since the components' code lives in this library. The count of live
    // components has to be back at 0 before the library is let go.
    platform::sys::NativeLibrary module;
    ASSERT_TRUE(module.open(USEROBJECT_CLIENT_MODULE)) << module.error();
    using Make = int (*)(const char*, IUnknown**);
    auto create = reinterpret_cast<Make>(module.symbol("module_create_userobject"));
    auto component = reinterpret_cast<Make>(module.symbol("module_make_component"));
    auto liveComponents = reinterpret_cast<int (*)()>(module.symbol("module_live_components"));
    ASSERT_TRUE(create && component && liveComponents) << module.error();
    // A named string, because the loop's list stores only the pointer from c_str() and that has to
    // stay valid through the last pass.
    const std::string clsid = CLSID_MapUserObject.to_string();
    // The same class is asked for in three ways: by its program name, by the name with a version
    // number and by the class identifier as text. Each pass cleans up after itself, so the live
    // count of 1 below is right every time.
    for (const char* name : {"MapUserObject.MapUserObject", "MapUserObject.MapUserObject.1", clsid.c_str()}) {
        SCOPED_TRACE(name);
        IUnknown* alone = nullptr;
        ASSERT_EQ(create(name, &alone), 0);
        clsDrawnObject* drawn = DrawnObjectBehind(alone);
        ASSERT_NE(drawn, nullptr);
        EXPECT_EQ(drawn->GetClassID(), CLASSID_USER_OBJECT);
        // Alone, the wrapper and the user object are separate: the client's release comes first
        // and the object still has to be deleted by hand.
        alone->Release();
        delete drawn;

        IUnknown* identity = nullptr;
        // The component aggregates the user object, so identity is the component's own unknown,
        // and class identifier questions put to it still reach the core object inside.
        ASSERT_EQ(component(name, &identity), 0);
        EXPECT_EQ(liveComponents(), 1);
        auto* user = static_cast<clsUserObject*>(DrawnObjectBehind(identity));
        ASSERT_NE(user, nullptr);
        EXPECT_EQ(user->GetOuter(), identity) << "the component is the outer object";
        // What the engine hands out for its user object is the component.
        void* handed = nullptr;
        ASSERT_EQ(user->GetInterface(IID_IUnknown, &handed), S_OK);
        EXPECT_EQ(handed, static_cast<void*>(identity));
        static_cast<IUnknown*>(handed)->Release();
        // Taken out of the world (an undo may put it back), it keeps its component.
        user->NotifyRemoved();
        // A plain drawn object's wrapper is detached by NotifyRemoved. An aggregated user object
        // keeps its link in both directions, which this check and the next one confirm.
        EXPECT_EQ(DrawnObjectBehind(identity), user);
        ASSERT_EQ(user->GetInterface(IID_IUnknown, &handed), S_OK);
        EXPECT_EQ(handed, static_cast<void*>(identity));
        static_cast<IUnknown*>(handed)->Release();
        // Ownership runs the other way round from the unaggregated case: the client's reference is
        // gone, yet the component lives until the user object holding it is deleted.
        identity->Release();
        EXPECT_EQ(liveComponents(), 1) << "its user object holds it";
        delete user;  // as the document does
        EXPECT_EQ(liveComponents(), 0);
    }
    EXPECT_EQ(DllUnregisterServer(), S_OK);
}
