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
#include "core/objects/CIRCARC.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/tests/memory_world.h"
#include "core/objects/tests/objects_testing.h"
#include "core/view/MAPOBJ.h"
#include "platform/com/late.h"
#include "platform/testing/testing.h"

namespace {

// An attached wrapper with one client reference, made by hand (not through the object's
// factory) so that each wrapper class can be put on a plain drawn object.
IUnknown* AttachWith(clsWrapperBase* (*factory)(), clsDrawnObject& object) {
    clsWrapperBase* wrapper = factory();
    wrapper->AttachObject(&object);
    wrapper->AddRef();  // the attachment's
    void* unknown = nullptr;
    EXPECT_EQ(wrapper->QueryInterface(IID_IUnknown, &unknown), S_OK);
    return static_cast<IUnknown*>(unknown);
}

clsObjectWrapper* AsWrapper(IUnknown* unknown) { return static_cast<clsObjectWrapper*>(unknown); }

void* CoreObject(IUnknown* unknown, REFCLSID clsid, HRESULT expected = S_OK) {
    void* out = &out;
    EXPECT_EQ(unknown->QueryInterface(clsid, &out), expected);
    return out;
}

}  // namespace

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
        static_cast<IUnknown*>(again)->Release();
        unknown->Release();
        EXPECT_EQ(object.GetWrapper(), nullptr) << c.what;
    }
}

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

    const std::int32_t parked = GetObjectWrapperPool()->GetCount();
    EXPECT_EQ(unknown->Release(), 1u);
    EXPECT_EQ(GetObjectWrapperPool()->GetCount(), parked + 1);
    EXPECT_EQ(object.GetNotifier().GetHandlerCount(), handlers);
    EXPECT_EQ(object.GetRefCount(), 0);

    // The next object of the class takes the parked wrapper.
    clsDrawnObject other;
    ASSERT_EQ(other.GetInterface(IID_IUnknown, &out), S_OK);
    EXPECT_EQ(out, unknown);
    EXPECT_EQ(GetObjectWrapperPool()->GetCount(), parked);
    static_cast<IUnknown*>(out)->Release();
}

TEST(ObjectWrapper, RemovedObjectDetachesItsWrapper) {
    clsDrawnObject object;
    IUnknown* unknown = AttachWith(&NewMapFeatureWrapper, object);
    const std::int32_t handlers = object.GetNotifier().GetHandlerCount();
    object.NotifyRemoved();
    EXPECT_EQ(object.GetWrapper(), nullptr);
    EXPECT_EQ(object.GetRefCount(), 0);
    EXPECT_EQ(object.GetNotifier().GetHandlerCount(), handlers - 1);
    clsDrawnObject* attached = &object;
    EXPECT_EQ(AsWrapper(unknown)->ObjectOrFail(&attached), E_FAIL);
    EXPECT_EQ(attached, nullptr);
    EXPECT_EQ(CoreObject(unknown, CLSID_MapFeature), nullptr);
    // The client's last reference destroys the detached wrapper rather than parking it.
    const std::int32_t parked = GetFeatureWrapperPool()->GetCount();
    EXPECT_EQ(unknown->Release(), 1u);
    EXPECT_EQ(GetFeatureWrapperPool()->GetCount(), parked);
}

TEST(ObjectWrapper, ReplacementMovesTheWrapperToTheNewObject) {
    clsDrawnObject oldObject, newObject, stranger;
    IUnknown* unknown = AttachWith(&NewMapFeatureWrapper, oldObject);
    const ULONG count = AsWrapper(unknown)->GetRefCount();

    // A replacement of another object is not this wrapper's business.
    clsObjectReplacement notMine{&stranger, &newObject};
    oldObject.Notify(NOTIFY_WRAPPER_REATTACH, &notMine);
    EXPECT_EQ(AsWrapper(unknown)->GetDrawnObject(), &oldObject);

    clsObjectReplacement replacement{&oldObject, &newObject};
    oldObject.Notify(NOTIFY_WRAPPER_REATTACH, &replacement);
    EXPECT_EQ(AsWrapper(unknown)->GetDrawnObject(), &newObject);
    EXPECT_EQ(newObject.GetWrapper(), AsWrapper(unknown));
    EXPECT_EQ(oldObject.GetWrapper(), nullptr);
    EXPECT_EQ(oldObject.GetRefCount(), 0);
    EXPECT_EQ(newObject.GetRefCount(), 1);
    EXPECT_EQ(AsWrapper(unknown)->GetRefCount(), count);
    EXPECT_EQ(CoreObject(unknown, CLSID_MapObject), &newObject);

    // It now follows the new object only.
    oldObject.NotifyRemoved();
    EXPECT_EQ(AsWrapper(unknown)->GetDrawnObject(), &newObject);
    newObject.NotifyRemoved();
    EXPECT_EQ(AsWrapper(unknown)->GetDrawnObject(), nullptr);
    unknown->Release();
}

TEST(ObjectWrapper, ClientReferenceOutlivesItsObject) {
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
    const std::int32_t parked = GetObjectWrapperPool()->GetCount();
    EXPECT_EQ(unknown->Release(), 1u);  // destroyed, never touching the freed object
    EXPECT_EQ(GetObjectWrapperPool()->GetCount(), parked);
}

// ---- Inner faces and the request order ----

namespace {

namespace com = platform::com;

inline constexpr IID IID_IProbe{0x7D3E91A0, 0x52C4, 0x4E1B, {0x8A, 0x60, 0x1F, 0x22, 0x93, 0x04, 0xB7, 0x5C}};

struct IProbe : IUnknown {
    virtual clsDrawnObject* Speaks() = 0;
};

// An inner face on the shared base that records each object it takes.
class ProbeFace final : public clsWrapperFace<ProbeFace, IProbe> {
public:
    ProbeFace(IUnknown* outer, const clsObjectWrapper* wrapper) : clsWrapperFace(outer, wrapper) {}
    clsDrawnObject* Speaks() override { return FaceObject(); }
    static com::InterfaceMap interface_map() {
        static const com::InterfaceEntry map[] = {com::own<ProbeFace, IProbe>(IID_IProbe)};
        return map;
    }
    mutable std::vector<clsDrawnObject*> taken;

protected:
    void OnObjectTaken(clsDrawnObject* object) const override { taken.push_back(object); }
};

class ProbeWrapper final : public clsObjectWrapper {
public:
    HRESULT QueryInterface(REFIID iid, void** out) override {
        return com::query_interface_map(this, interface_map(), this, iid, out);
    }
    static com::InterfaceMap interface_map() {
        static const com::InterfaceEntry map[] = {
            com::inner<ProbeWrapper, &ProbeWrapper::m_Probe, &ProbeWrapper::Make>(IID_IProbe),
            com::chain<ProbeWrapper, clsObjectWrapper>(),
        };
        return map;
    }

private:
    static IUnknown* Make(ProbeWrapper& wrapper, IUnknown* outer) { return com::make_inner<ProbeFace>(outer, &wrapper); }
    com::Ptr<IUnknown> m_Probe;
};

clsWrapperPool g_ProbePool;

class ProbeObject final : public clsDrawnObject {
public:
    clsWrapperBase* CreateWrapper() override { return new ProbeWrapper; }
    clsWrapperPool* GetWrapperPool() override { return &g_ProbePool; }
};

IProbe* ProbeOf(clsDrawnObject& object) {
    void* out = nullptr;
    EXPECT_EQ(GetObjectInterface(&object, IID_IProbe, &out), S_OK);
    return static_cast<IProbe*>(out);
}

const std::vector<clsDrawnObject*>& Taken(IProbe* probe) { return static_cast<ProbeFace*>(probe)->taken; }

}  // namespace

// The face has taken its object by the time the request returns, and again at each AddRef
// after its wrapper moved: replaced, parked and reused, detached, or back on the same object.
TEST(WrapperFace, TakesTheWrappersObjectAtEachAddRefAfterAMove) {
    ProbeObject a, b, c;
    IProbe* probe = ProbeOf(a);
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(Taken(probe), (std::vector<clsDrawnObject*>{&a}));
    IProbe* again = ProbeOf(a);
    EXPECT_EQ(again, probe) << "the same face while held";
    again->Release();
    EXPECT_EQ(Taken(probe).size(), 1u) << "nothing moved";

    clsObjectReplacement replaced{&a, &c};
    a.Notify(NOTIFY_WRAPPER_REATTACH, &replaced);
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
    const std::size_t before = Taken(reused).size();
    IProbe* back = ProbeOf(b);
    EXPECT_EQ(back, reused);
    EXPECT_EQ(Taken(back).size(), before + 1);
    EXPECT_EQ(Taken(back).back(), &b);

    b.NotifyRemoved();
    EXPECT_EQ(back->Speaks(), nullptr) << "a member never reaches the object its wrapper left";
    EXPECT_EQ(Taken(back).back(), nullptr);
    back->Release();
}

TEST(WrapperFace, ConverterGivesTheWrappersDispatchAndRefusesNulls) {
    clsDrawnObject object;
    clsDrawnObject* slot = &object;
    clsDrawnObject* none = nullptr;
    VARIANT out;
    com::VariantInit(&out);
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
    static_cast<IUnknown*>(face)->Release();
    com::VariantClear(&out);
    EXPECT_EQ(object.GetWrapper(), nullptr) << "parked again";

    face = &face;
    EXPECT_EQ(GetObjectInterface(nullptr, IID_IMapObject, &face), S_FALSE);
    EXPECT_EQ(face, nullptr);
}

// ---- Conventions as a script meets them ----

namespace {

using com::Late;
using com::Ptr;

// Restores the unit factor a test changed.
struct FactorKept {
    ~FactorKept() { SetUnitFactor(kept); }
    double kept = GetUnitFactor();
};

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
    return Late(Ptr<IDispatch>::adopt(static_cast<IDispatch*>(face)));
}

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
    const Case cases[] = {
        {"default factor: core 2500000 reads 2500", [&] { return Left(face.get("Bounds")); }, 2500},
        {"no z reads as no z", [&] {
             auto at = Ptr<IMapPoint>::query(face.get("Position").punkVal, IID_IMapPoint);
             at->get_Z(&z);
             return z;
         }, UNASSIGNED_DOUBLE},
        {"no z passed in stays no z", [&] {
             point->put_Z(UNASSIGNED_DOUBLE);
             point->get_Z(&z);
             return z;
         }, UNASSIGNED_DOUBLE},
        {"MapUnits 1.9 keeps 1", [&] {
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
    auto* arc = Held(new clsCircularArc(0, M(10, 10), 5e6, 0, 0x40000000u));
    Late face = FaceOf(arc);
    EXPECT_EQ(TypeOf(face), static_cast<std::int32_t>(CLSID_MapCircularArc.Data1));
    const std::int32_t id = face.get("ID").lVal;

    clsPolyline* line = NewLine({M(15, 10), M(10, 15)});
    arc->GiveIdentityTo(line);
    m_pDoc->MutateFeature(arc, line, 1);
    EXPECT_EQ(TypeOf(face), static_cast<std::int32_t>(CLSID_MapPolyline.Data1)) << "the held face";
    EXPECT_EQ(face.get("ID").lVal, id);
    Late asked = FaceOf(line);
    EXPECT_EQ(asked.object(), face.object()) << "a new request gives the same face";
    EXPECT_EQ(TypeOf(asked), static_cast<std::int32_t>(CLSID_MapPolyline.Data1));

    m_pDoc->DeleteFeature(line);
    EXPECT_EQ(com::failure_of([&] { face.get("ID"); }), E_FAIL) << "deleted";
    EXPECT_EQ(com::failure_of([&] { face.call("MoveTo", {com::Variant(1.0), com::Variant(2.0)}); }), E_FAIL);

    auto* other = Held(NewLine({M(0, 0), M(5, 5)}));
    Late gone = FaceOf(other);
    m_pDoc->DestroyFeature(other->GetAreaID(), other->GetID());
    EXPECT_EQ(com::failure_of([&] { gone.get("ID"); }), E_FAIL) << "destroyed";
    EXPECT_EQ(com::failure_of([&] { gone.get("Bounds"); }), E_FAIL);
}
