/*
 * Runs MapUserObject through its COM faces and checks the result on the clsUserObject behind them.
 * A Component plays the host: it creates the inner object through the class factory, forwards
 * unknown interface requests to it, and reaches the drawn object by asking for
 * CLSID_MapUserObject. After put_Outer the drawn object holds a reference on the component, which
 * in turn holds the inner object. The tests therefore drop their faces, delete the drawn object
 * and release the component, or the cycle would stay alive. Coordinates are stored in internal
 * units and divided by the unit factor on the way out, so 2000 reads as 2.0 at a factor of 1000.
 */
#include <gtest/gtest.h>

#include <cfenv>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/automation/OABAG.h"
#include "core/automation/OAFTR.h"
#include "core/automation/OAPOINT.h"
#include "core/objects/USEROBJ.h"
#include "core/storage/TVXFILE.h"
#include "core/storage/tests/usrtest_module.h"
#include "core/view/COREAPP.h"
#include "core/view/MAPUSER.h"
#include "orbel/COMUTIL.h"
#include "platform/com/errorinfo.h"
#include "platform/com/factory.h"
#include "platform/com/object.h"
#include "platform/com/runtime.h"
#include "platform/com/safearray.h"
#include "platform/registry/registry.h"
#include "platform/sys/memfile.h"

// Called directly in this process by the registration test, which needs the class in the registry
// before it can create it by CLSID.
extern "C" platform::com::HRESULT DllRegisterServer();
extern "C" platform::com::HRESULT DllUnregisterServer();

namespace {

namespace com = platform::com;
using com::Ptr;

// A component as a host writes one: it aggregates MapUserObject and answers the faces it
// was told to, counting the calls the engine makes on its IMapPosition.
class Component final : public IMapPosition, public IMapSelfHitDetect {
public:
    Component(bool position, bool hitDetect) : position_(position), hitDetect_(hitDetect) {}
    // Runs from the last Release. A component that was never aggregated has no inner object to let
    // go.
    ~Component() {
        if (inner_) inner_->Release();
    }

    // Both bases derive from IUnknown, so a plain conversion would be ambiguous. Going through
    // IMapPosition gives the same address that QueryInterface returns for IID_IUnknown, which COM
    // requires of an identity and which the tests compare against.
    IUnknown* Identity() { return static_cast<IMapPosition*>(this); }
    // Makes the inner object; with `setOuter`, hands it this component.
    void Aggregate(bool setOuter) {
        // Taking the factory from the module state needs no registry entries. The caller must
        // already hold a reference on the component, because temporary references taken here would
        // otherwise bring the count back to zero and delete it.
        Ptr<IClassFactory> factory;
        ASSERT_EQ(GetCoreModuleState().get_class_object(CLSID_MapUserObject, IID_IClassFactory, factory.put_void()),
                  S_OK);
        // Under aggregation COM lets the creator ask only for IID_IUnknown. What comes back is the
        // inner object's own IUnknown, which doesn't delegate to the component, so keeping it in
        // inner_ makes no cycle by itself.
        ASSERT_EQ(factory->CreateInstance(Identity(), IID_IUnknown, reinterpret_cast<void**>(&inner_)), S_OK);
        if (setOuter) {
            ASSERT_EQ(Face()->put_Outer(Identity()), S_OK);
        }
    }
    Ptr<IMapUserObject> Face() { return Ptr<IMapUserObject>::query(Identity(), IID_IMapUserObject); }
    // The class ID serves as an interface ID here and yields a raw clsUserObject pointer that the
    // caller never releases. Once the drawn object has been deleted the query still succeeds but
    // gives null.
    clsUserObject* Drawn() {
        void* drawn = nullptr;
        EXPECT_EQ(inner_->QueryInterface(CLSID_MapUserObject, &drawn), S_OK);
        return static_cast<clsUserObject*>(drawn);
    }
    // Gives the pointer without adding a reference, so callers must not release it.
    IUnknown* Inner() const { return inner_; }
    ULONG Count() const { return count_; }

    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        // The component's own faces come first and the rest goes to the inner object. With
        // position_ false, a request for IMapPosition also goes on to the inner object, or fails
        // with E_NOINTERFACE when there is none.
        if (iid == IID_IUnknown || (iid == IID_IMapPosition && position_))
            *out = static_cast<IMapPosition*>(this);
        else if (iid == IID_IMapSelfHitDetect && hitDetect_)
            *out = static_cast<IMapSelfHitDetect*>(this);
        else if (inner_)
            return inner_->QueryInterface(iid, out);
        else
            return E_NOINTERFACE;
        // Reached only for faces the component answers itself. A forwarded request returns
        // earlier, as the inner object has then done its own counting.
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++count_; }
    ULONG Release() override {
        // The count is copied first because count_ no longer exists once the object has deleted
        // itself.
        const ULONG c = --count_;
        if (c == 0) delete this;
        return c;
    }

    HRESULT MoveTo(double, double) override { return ++positionCalls, S_OK; }
    // Answers a place far from any point the tests append, so a result that came through the
    // component can't be mistaken for the object's own geometry. The call is counted as well.
    HRESULT get_Position(IMapPoint** point) override {
        ++positionCalls;
        *point = NewMapPoint(clsDPoint(-1e6, -1e6));
        return S_OK;
    }
    HRESULT put_Position(IMapPoint*) override { return ++positionCalls, S_OK; }
    HRESULT get_Bounds(IMapRectangle** bounds) override {
        ++positionCalls;
        *bounds = NewMapRectangle(Rectangle(-1e6, -1e6, 1.0, 1.0));
        return S_OK;
    }
    HRESULT HitTest(IMapPoint*, VARIANT_BOOL* hit) override { return *hit = 0, S_OK; }
    HRESULT HitTestRectangle(IMapRectangle*, VARIANT_BOOL* hit) override { return *hit = 0, S_OK; }

    // Counts calls on the IMapPosition members only; the hit tests leave it alone. A test may set
    // it back to zero between steps.
    int positionCalls = 0;

private:
    // Fixed at construction, these choose which optional faces QueryInterface offers, and so what
    // the engine finds when put_Outer hands it this component.
    bool position_, hitDetect_;
    // Owned: one reference, taken in Aggregate and given back in the destructor.
    IUnknown* inner_ = nullptr;
    // Starts at zero, so whoever creates a component must call AddRef before passing it to
    // anything that may add and release a reference.
    ULONG count_ = 0;
};

// A component with its first reference, aggregated.
Component* NewComponent(bool setOuter = true, bool position = false, bool hitDetect = false) {
    auto* component = new Component(position, hitDetect);
    component->AddRef();
    component->Aggregate(setOuter);
    return component;
}

class MapUserObjectTest : public testing::Test {
protected:
    // The unit factor is global to the process. Restoring it here, not at the end of a test body,
    // also covers a test that a failed ASSERT leaves early.
    void TearDown() override { SetUnitFactor(1000.0); }

    // The face takes the records' address as an integer, and the by-value vector keeps them alive
    // for the call. A failed ASSERT returns from this helper only, so the calling test carries on.
    static void Append(IMapUserObject* face, std::vector<clsDPoint> points) {
        ASSERT_EQ(face->AppendPointsCArray(reinterpret_cast<std::intptr_t>(points.data()),
                                           static_cast<std::int32_t>(points.size())),
                  S_OK);
    }
    // Returns a copy in internal units, independent of later changes to the object.
    static std::vector<clsDPoint> PointsOf(const clsDrawnObject* object) {
        std::vector<clsDPoint> points(static_cast<std::size_t>(object->GetCount()));
        object->GetPoints(points.data(), 0, object->GetCount());
        return points;
    }
    // Reads through the interface, so the value is in interface units: a stored 2000 gives 2.0 at
    // a factor of 1000.
    static double X(IMapPoint* point) {
        double x = 0.0;
        EXPECT_EQ(point->get_X(&x), S_OK);
        return x;
    }
};

// ---- Aggregation, identity and lifetime ----

TEST_F(MapUserObjectTest, TheComponentIsTheIdentityAndTheDrawnObjectHoldsIt) {
    // Aggregated but without put_Outer, so the test can see both the state before the drawn object
    // knows its component and the change that put_Outer makes.
    Component* component = NewComponent(false);
    clsUserObject* drawn = component->Drawn();
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->GetRefCount(), 0);  // the wrapper holds no core reference
    {
        Ptr<IMapUserObject> face = component->Face();
        ASSERT_TRUE(face);
        // A component that keeps no outer object yet.
        IUnknown* outer = reinterpret_cast<IUnknown*>(1);
        // The out pointer starts as a non-null dummy, which shows that the failing call itself
        // writes null.
        EXPECT_EQ(face->get_Outer(&outer), E_FAIL);
        EXPECT_EQ(outer, nullptr);

        const ULONG before = component->Count();
        ASSERT_EQ(face->put_Outer(component->Identity()), S_OK);
        // This one extra reference is the drawn object's hold on its component, and it is what
        // closes the cycle.
        EXPECT_EQ(component->Count(), before + 1);
        ASSERT_EQ(face->get_Outer(&outer), S_OK);
        EXPECT_EQ(outer, component->Identity());
        // get_Outer hands out a counted reference, so it must be given back or the counts compared
        // below would be one too high.
        outer->Release();

        // Every face passes identity and counting to the component; the drawn object gives
        // the same faces.
        for (const IID* iid : {&IID_IMapUserObject, &IID_IMapObject, &com::IID_IDispatch}) {
            Ptr<IUnknown> other = Ptr<IUnknown>::query(component->Inner(), *iid);
            ASSERT_TRUE(other);
            Ptr<IUnknown> identity = Ptr<IUnknown>::query(other.get(), IID_IUnknown);
            // COM identity: IID_IUnknown asked of any face must give the same pointer, here the
            // component's and not the inner object's.
            EXPECT_EQ(identity.get(), component->Identity());
        }
        Ptr<IUnknown> again;
        ASSERT_EQ(drawn->GetInterface(IID_IMapUserObject, again.put_void()), S_OK);
        EXPECT_EQ(static_cast<void*>(again.get()), static_cast<void*>(face.get()));
    }
    // The document's deletion breaks the cycle: the component goes with its last client.
    const ULONG held = component->Count();
    // Takes one reference after `held` was read, and deleting the drawn object gives one back, so
    // the two cancel out.
    Ptr<IMapUserObject> face = component->Face();
    delete drawn;
    EXPECT_EQ(component->Count(), held);  // one more for `face`, one fewer from the drawn object
    std::int32_t n = -1;
    // The wrapper outlives its drawn object and is then detached: calls reach it but fail with
    // E_FAIL.
    EXPECT_EQ(face->get_PointCount(&n), E_FAIL);
    void* none = reinterpret_cast<void*>(1);
    EXPECT_EQ(component->Inner()->QueryInterface(CLSID_MapUserObject, &none), S_OK);
    EXPECT_EQ(none, nullptr);
    // The face counts on the component, so it goes first. The Release after it is then the last
    // one and destroys the component together with its inner object.
    face.reset();
    component->Release();
}

// What the engine hands out for the drawn object (collections, bound points) is the
// component's identity and counts on the component, so a client that keeps it may outlive
// the drawn object and the component's other holders.
TEST_F(MapUserObjectTest, TheDrawnObjectHandsOutTheComponentsIdentity) {
    Component* component = NewComponent();
    clsUserObject* drawn = component->Drawn();
    Ptr<IUnknown> handed;
    ASSERT_EQ(drawn->GetInterface(IID_IUnknown, handed.put_void()), S_OK);
    EXPECT_EQ(handed.get(), component->Identity());
    Ptr<IMapPoint> point;
    {
        Ptr<IMapUserObject> face = component->Face();
        Append(face.get(), {clsDPoint(1000.0, 1000.0)});
        ASSERT_EQ(face->get_Points(0, point.put()), S_OK);
    }
    // From here on the component lives only through the drawn object's reference and those the
    // test's pointers hold.
    component->Release();
    delete drawn;  // as the document does; the component stays for its clients
    Ptr<IMapObject> object = Ptr<IMapObject>::query(handed.get(), IID_IMapObject);
    // The query still succeeds after the deletion because the component and its wrapper are alive.
    // Only members that need the drawn object fail.
    ASSERT_TRUE(object);
    std::int32_t id = 0;
    EXPECT_EQ(object->get_ID(&id), E_FAIL);
    double x = 0;
    // The bound point finds that its object has gone and fails, where it might have read freed
    // memory.
    EXPECT_EQ(point->get_X(&x), E_FAIL);
}

TEST_F(MapUserObjectTest, ComponentsCreateTheRegisteredClassAggregatedOrAlone) {
    ASSERT_EQ(DllRegisterServer(), S_OK);
    CLSID found{};
    EXPECT_EQ(CLSIDFromProgID(u"MapUserObject.MapUserObject", &found), S_OK);
    EXPECT_EQ(found, CLSID_MapUserObject);

    Ptr<IMapUserObject> alone;
    ASSERT_EQ(CoCreateInstance(CLSID_MapUserObject, nullptr, CLSCTX_INPROC_SERVER, IID_IMapUserObject,
                               alone.put_void()),
              S_OK);
    void* drawn = nullptr;
    ASSERT_EQ(alone->QueryInterface(CLSID_MapUserObject, &drawn), S_OK);
    ASSERT_NE(drawn, nullptr);
    Append(alone.get(), {clsDPoint(1.0, 2.0)});
    EXPECT_EQ(static_cast<clsUserObject*>(drawn)->GetCount(), 1);
    // Releasing the last face doesn't delete the drawn object. The test took the raw pointer
    // beforehand and owns the object, as a document would.
    alone.reset();
    delete static_cast<clsUserObject*>(drawn);

    auto* component = new Component(false, false);
    // This component never calls Aggregate, so its count has to be raised by hand before its
    // identity is passed out.
    component->AddRef();
    Ptr<IUnknown> inner;
    // An aggregating caller may only ask for the inner object's own IUnknown.
    EXPECT_EQ(CoCreateInstance(CLSID_MapUserObject, component->Identity(), CLSCTX_INPROC_SERVER,
                               IID_IMapUserObject, inner.put_void()),
              E_INVALIDARG);
    ASSERT_EQ(CoCreateInstance(CLSID_MapUserObject, component->Identity(), CLSCTX_INPROC_SERVER, IID_IUnknown,
                               inner.put_void()),
              S_OK);
    ASSERT_EQ(inner->QueryInterface(CLSID_MapUserObject, &drawn), S_OK);
    // The inner object is held by the test here and not by the component, so it is let go
    // separately before the component's last Release.
    delete static_cast<clsUserObject*>(drawn);
    inner.reset();
    component->Release();
    EXPECT_EQ(DllUnregisterServer(), S_OK);
}

// The replacement components have no inner object, so a face they don't offer fails with
// E_NOINTERFACE and isn't forwarded. The four cases go through one drawn object in turn, which
// means each call must also clear what the earlier outer object had offered.
TEST_F(MapUserObjectTest, OuterPutKeepsOnlyTheFacesTheNewOuterObjectOffers) {
    Component* host = NewComponent(false);
    clsUserObject* drawn = host->Drawn();
    Ptr<IMapUserObject> face = host->Face();
    struct Case {
        bool position, hitDetect;
    };
    const Case cases[] = {{true, true}, {true, false}, {false, true}, {false, false}};
    Component* previous = nullptr;
    ULONG previousBefore = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.position << c.hitDetect);
        auto* outer = new Component(c.position, c.hitDetect);
        // The loop keeps this one reference until the next round, so the earlier component is
        // still there to have its count read.
        outer->AddRef();
        ASSERT_EQ(face->put_Outer(outer->Identity()), S_OK);
        EXPECT_EQ(drawn->GetPositionInterface() != nullptr, c.position);
        EXPECT_EQ(drawn->GetSelfHitDetect() != nullptr, c.hitDetect);
        EXPECT_EQ(drawn->GetSelfRender(), nullptr);
        EXPECT_EQ(drawn->GetSelfRender2(), nullptr);
        // The earlier outer object and its faces are let go.
        if (previous) {
            // Only the loop's own reference may be left. A position or hit-test face still cached
            // by the drawn object would keep the count above 1.
            EXPECT_EQ(previous->Count(), previousBefore);
            previous->Release();
        }
        previous = outer;
        previousBefore = 1;
    }
    face.reset();
    // Drops the drawn object's hold on the last outer component, so the Release that follows is
    // the final one.
    delete drawn;
    previous->Release();
    host->Release();
}

// ---- The added members ----

TEST_F(MapUserObjectTest, InternalPlacementPassesByTheComponentsPosition) {
    // The component offers IMapPosition, so ordinary placement calls go to it. The Internal
    // members must work on the points themselves.
    Component* component = NewComponent(true, true);
    clsUserObject* drawn = component->Drawn();
    ASSERT_NE(drawn->GetPositionInterface(), nullptr);
    Ptr<IMapUserObject> face = component->Face();
    Append(face.get(), {clsDPoint(2000.0, 3000.0), clsDPoint(6000.0, 9000.0), clsDPoint(7000.0, 9500.0)});
    Rectangle through;
    drawn->GetBounds(&through);  // the component answers
    // Shows that the detour really is in place; without this, the zero count checked later would
    // prove nothing.
    EXPECT_EQ(component->positionCalls, 1);
    component->positionCalls = 0;

    Ptr<IMapRectangle> bounds;
    ASSERT_EQ(face->get_InternalBounds(bounds.put()), S_OK);
    double left = 0, width = 0;
    bounds->get_Left(&left);
    bounds->get_Width(&width);
    // The points span x from 2000 to 7000 internally, which gives left 2.0 and width (7000 - 2000)
    // / 1000 = 5.0. The component would have answered a left edge far below zero.
    EXPECT_DOUBLE_EQ(left, 2.0);
    EXPECT_DOUBLE_EQ(width, 5.0);
    ASSERT_EQ(face->get_InternalSpanBounds(1, 2, bounds.put()), S_OK);
    bounds->get_Left(&left);
    bounds->get_Width(&width);
    // The span covers the second and third points: 6000 / 1000 = 6.0 on the left, and (7000 -
    // 6000) / 1000 = 1.0 wide.
    EXPECT_DOUBLE_EQ(left, 6.0);
    EXPECT_DOUBLE_EQ(width, 1.0);
    Ptr<IMapPoint> position;
    ASSERT_EQ(face->get_InternalPosition(position.put()), S_OK);
    EXPECT_DOUBLE_EQ(X(position.get()), 2.0);

    ASSERT_EQ(face->InternalMoveTo(10.0, 20.0), S_OK);
    clsDPoint first;
    drawn->GetPoint(0, &first);
    // InternalMoveTo takes interface units and puts the first point there, so 10.0 becomes 10 *
    // 1000 = 10000 in storage.
    EXPECT_DOUBLE_EQ(first.x, 10000.0);
    EXPECT_DOUBLE_EQ(first.y, 20000.0);
    // NewMapPoint takes internal units, unlike InternalMoveTo, so 1000.0 here ends up as exactly
    // 1000.0 in the object.
    Ptr<IMapPoint> target = Ptr<IMapPoint>::adopt(NewMapPoint(clsDPoint(1000.0, 1000.0)));
    ASSERT_EQ(face->put_InternalPosition(target.get()), S_OK);
    drawn->GetPoint(0, &first);
    EXPECT_DOUBLE_EQ(first.x, 1000.0);
    EXPECT_EQ(face->put_InternalPosition(nullptr), E_FAIL);
    EXPECT_EQ(component->positionCalls, 0);

    Ptr<IMapPoint> last;
    // An index beyond the end is taken as the last point, not refused, so the largest 32-bit value
    // is a way to ask for the end.
    ASSERT_EQ(face->get_InternalPoint(0x7FFFFFFF, last.put()), S_OK);
    clsDPoint end;
    drawn->GetLastPoint(&end);
    EXPECT_DOUBLE_EQ(X(last.get()), end.x / 1000.0);
    face.reset();
    delete drawn;
    component->Release();
}

TEST_F(MapUserObjectTest, InternalAreaIsInInterfaceUnitsAndCancelsAFigureOfEight) {
    Component* component = NewComponent();
    Ptr<IMapUserObject> face = component->Face();
    const auto at = [](double x, double y) { return clsDPoint(x, y, 1e308, 0); };
    // An area scales with the square of the factor, so several sizes show that the result is
    // divided by it twice: f * f / (f * f) = 1.0.
    for (double factor : {1.0, 1000.0, 2.5e4, 3.0e6}) {
        SCOPED_TRACE(factor);
        SetUnitFactor(factor);
        const double f = factor;
        ASSERT_EQ(face->RemovePoints(), S_OK);
        // A unit square, clockwise.
        Append(face.get(), {at(0, 0), at(0, f), at(f, f), at(f, 0)});
        double area = 0.0;
        ASSERT_EQ(face->get_InternalArea(&area), S_OK);
        EXPECT_DOUBLE_EQ(area, 1.0);
        ASSERT_EQ(face->RemovePoints(), S_OK);
        // Two lobes of opposite turn.
        Append(face.get(), {at(0, 0), at(2 * f, 2 * f), at(2 * f, 0), at(0, 2 * f)});
        ASSERT_EQ(face->get_InternalArea(&area), S_OK);
        // By the shoelace sum the edges give 0, -4f², +4f² and 0, so the total is zero. Each lobe
        // alone is a triangle of base 2f and height f, an area of 1 in interface units, and the
        // opposite turns cancel.
        EXPECT_DOUBLE_EQ(area, 0.0);
    }
    ASSERT_EQ(face->RemovePoints(), S_OK);
    // Starts at a value no empty figure should give, so the zero must have been written by the
    // call.
    double area = -1.0;
    ASSERT_EQ(face->get_InternalArea(&area), S_OK);
    EXPECT_EQ(area, 0.0);
    face.reset();
    delete component->Drawn();
    component->Release();
}

// Each refused call must leave the object as it was, so the table checks both the result and the
// number of points added. A null address is accepted when the count is zero.
TEST_F(MapUserObjectTest, AppendPointsCArrayRefusesWhatItCannotRead) {
    Component* component = NewComponent();
    clsUserObject* drawn = component->Drawn();
    Ptr<IMapUserObject> face = component->Face();
    clsDPoint good[2] = {clsDPoint(1000.0, 2000.0), clsDPoint(3000.0, 4000.0)};
    clsDPoint bad[2] = {clsDPoint(5.0, 6.0), clsDPoint(7.0, 8.0)};
    // Only the second record is bad, yet the first must not be appended either: the whole array is
    // checked before any point is added.
    bad[1].precision = PRECISION_COUNT;  // not an index into the precision steps
    const auto address = [](const clsDPoint* p) { return reinterpret_cast<std::intptr_t>(p); };
    struct Case {
        const char* what;
        std::intptr_t points;
        std::int32_t count;
        HRESULT expected;
        std::int32_t appended;
    };
    const Case cases[] = {
        {"null with a count", 0, 3, E_INVALIDARG, 0},
        {"negative count", address(good), -1, E_INVALIDARG, 0},
        {"most negative count", address(good), INT32_MIN, E_INVALIDARG, 0},
        {"null, nothing", 0, 0, S_OK, 0},
        {"nothing", address(good), 0, S_OK, 0},
        {"a record of no precision", address(bad), 2, E_INVALIDARG, 0},
        {"two records", address(good), 2, S_OK, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::int32_t before = drawn->GetCount();
        EXPECT_EQ(face->AppendPointsCArray(c.points, c.count), c.expected);
        // Compares with the count before the call, since all cases share one object. Only the last
        // row adds points, which leaves two in it.
        EXPECT_EQ(drawn->GetCount() - before, c.appended);
    }
    // C++ callers pass a span; the object's own points can be appended to it.
    auto* object = static_cast<clsMapUserObject*>(drawn->GetWrapper());
    // This is a copy, so the span stays valid while the object's own storage grows. Appending it
    // doubles the two points to four, and the last one is again (3000, 4000).
    const std::vector<clsDPoint> own = PointsOf(drawn);
    EXPECT_EQ(object->AppendPointsCArray(std::span<const clsDPoint>(own)), S_OK);
    EXPECT_EQ(object->AppendPointsCArray(std::span<const clsDPoint>()), S_OK);
    ASSERT_EQ(drawn->GetCount(), 4);
    EXPECT_EQ(PointsOf(drawn)[3].y, 4000.0);
    face.reset();
    delete drawn;
    component->Release();
}

TEST_F(MapUserObjectTest, AppendPointsTakesAnotherObjectsPointsInEitherOrder) {
    Component* component = NewComponent();
    Component* source = NewComponent();
    clsUserObject* drawn = component->Drawn();
    Ptr<IMapUserObject> face = component->Face();
    Ptr<IMapUserObject> other = source->Face();
    Append(other.get(), {clsDPoint(1000, 1000), clsDPoint(2000, 2000), clsDPoint(3000, 3000)});

    std::int32_t n = -1;
    // No source object counts as an empty one: the call succeeds and writes 0 over the -1.
    EXPECT_EQ(face->AppendPoints(nullptr, &n), S_OK);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(drawn->GetCount(), 0);
    EXPECT_EQ(face->AppendPoints(other.get(), &n), S_OK);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(face->AppendPointsReversed(other.get(), &n), S_OK);
    EXPECT_EQ(n, 3);
    // Itself: the points it had, once more.
    EXPECT_EQ(face->AppendPointsReversed(face.get(), &n), S_OK);
    EXPECT_EQ(n, 6);
    std::vector<double> xs;
    for (const clsDPoint& p : PointsOf(drawn)) xs.push_back(p.x / 1000);
    EXPECT_EQ(xs, (std::vector<double>{1, 2, 3, 3, 2, 1, 1, 2, 3, 3, 2, 1}));

    other.reset();
    face.reset();
    delete source->Drawn();
    source->Release();
    delete drawn;
    component->Release();
}

TEST_F(MapUserObjectTest, PointsArrayGivesThirtyTwoByteRecords) {
    Component* component = NewComponent();
    Ptr<IMapUserObject> face = component->Face();
    com::SAFEARRAY* array = nullptr;
    ASSERT_EQ(face->PointsArray(&array), S_OK);
    // An object without points still gives a real array with zero elements, which the caller has
    // to destroy like any other.
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(com::SafeArrayGetDim(array), 1u);
    EXPECT_EQ(com::SafeArrayGetElemsize(array), 32u);
    EXPECT_EQ(array->rgsabound[0].cElements, 0u);
    EXPECT_EQ(array->rgsabound[0].lLbound, 0);
    EXPECT_EQ(com::SafeArrayDestroy(array), S_OK);

    Append(face.get(), {clsDPoint(1510.0, 2520.0, 3530.0, 1), clsDPoint(-7000.0, 8000.0)});
    ASSERT_EQ(face->PointsArray(&array), S_OK);
    ASSERT_EQ(array->rgsabound[0].cElements, 2u);
    void* data = nullptr;
    ASSERT_EQ(com::SafeArrayAccessData(array, &data), S_OK);
    const auto* bytes = static_cast<const unsigned char*>(data);
    // The second point was made from x and y alone, so its third value is the default 1e308 and
    // its precision the default 3, checked below.
    const double expected[2][3] = {{1510.0, 2520.0, 3530.0}, {-7000.0, 8000.0, 1e308}};
    for (int i = 0; i < 2; ++i) {
        for (int k = 0; k < 3; ++k) {
            double v = 0;
            // Record i starts at byte 32 * i and holds three doubles in a row, so the third value
            // of the second record is at 32 + 16 = 48. Copying the bytes avoids reading a double
            // through a byte pointer.
            std::memcpy(&v, bytes + 32 * i + 8 * k, 8);
            EXPECT_EQ(v, expected[i][k]) << i << "," << k;
        }
        // Byte 24 holds the precision. The seven padding bytes after it must be zero, so no stray
        // memory reaches the caller.
        for (int k = 25; k < 32; ++k) EXPECT_EQ(bytes[32 * i + k], 0) << i << "," << k;
    }
    EXPECT_EQ(bytes[24], 1);
    EXPECT_EQ(bytes[32 + 24], 3);
    // A SAFEARRAY stays locked while its data is being accessed, and a locked one can't be
    // destroyed, so this comes first.
    com::SafeArrayUnaccessData(array);
    com::SafeArrayDestroy(array);
    face.reset();
    delete component->Drawn();
    component->Release();
}

// The handler is a plain function, so the log travels as its context pointer. The same address
// later identifies the handler for RemoveHandler.
struct NotificationLog {
    std::vector<std::int32_t> codes;
    static void Record(std::int32_t code, void*, void*, void* context, bool*) {
        static_cast<NotificationLog*>(context)->codes.push_back(code);
    }
};

TEST_F(MapUserObjectTest, ClosedLocksAndBoundPoints) {
    Component* component = NewComponent();
    clsUserObject* drawn = component->Drawn();
    Ptr<IMapUserObject> face = component->Face();
    Append(face.get(), {clsDPoint(1000, 1000), clsDPoint(2000, 1000), clsDPoint(2000, 3000)});

    // Closed: only a change is bracketed.
    NotificationLog log;
    drawn->AddHandler(&log, &NotificationLog::Record);
    // The object starts open, so setting it to false changes nothing and must send no
    // notification.
    EXPECT_EQ(face->put_Closed(VARIANT_FALSE), S_OK);
    EXPECT_TRUE(log.codes.empty());
    EXPECT_EQ(face->put_Closed(VARIANT_TRUE), S_OK);
    EXPECT_EQ(log.codes, (std::vector<std::int32_t>{NOTIFY_GEOMETRY_CHANGING, NOTIFY_GEOMETRY_CHANGED}));
    // Removed before the next changes, so the point edits below add no codes and the object keeps
    // no pointer to this local log.
    drawn->RemoveHandler(&log);
    VARIANT_BOOL closed = 0;
    EXPECT_EQ(face->get_Closed(&closed), S_OK);
    EXPECT_EQ(closed, VARIANT_TRUE);

    // The locks are the drawn object's core references.
    for (int i = 0; i < 2; ++i) EXPECT_EQ(face->AddLock(), S_OK);
    EXPECT_EQ(drawn->GetRefCount(), 2);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(face->ReleaseLock(), S_OK);
    EXPECT_EQ(drawn->GetRefCount(), 0);

    // Points hands out a point bound to the object's point.
    Ptr<IMapPoint> second, last;
    ASSERT_EQ(face->get_Points(1, second.put()), S_OK);
    ASSERT_EQ(face->get_Points(0x7FFFFFFF, last.put()), S_OK);
    EXPECT_DOUBLE_EQ(X(second.get()), 2.0);
    // Writes through to the object's second point, with 5.0 stored as 5 * 1000 = 5000.
    EXPECT_EQ(second->put_X(5.0), S_OK);
    clsDPoint p;
    drawn->GetPoint(1, &p);
    EXPECT_DOUBLE_EQ(p.x, 5000.0);
    double y = 0;
    EXPECT_EQ(last->get_Y(&y), S_OK);
    EXPECT_DOUBLE_EQ(y, 3.0);
    std::int32_t count = 0;
    EXPECT_EQ(face->get_PointCount(&count), S_OK);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(face->RemovePoints(), S_OK);
    EXPECT_EQ(drawn->GetCount(), 0);
    // A bound point refers to a position in the object and keeps no copy of the coordinates, so it
    // fails once that point has been removed.
    EXPECT_EQ(second->get_X(&y), E_FAIL);
    face.reset();
    delete drawn;
    EXPECT_EQ(last->get_Y(&y), E_FAIL);  // the object has gone
    component->Release();
}

TEST_F(MapUserObjectTest, DetachedFacesFailEveryAddedMember) {
    Component* component = NewComponent();
    Ptr<IMapUserObject> face = component->Face();
    // The wrapper and the component stay alive; only the object they act on has gone.
    delete component->Drawn();
    IMapUserObject* f = face.get();
    std::int32_t n = 0;
    double d = 0;
    VARIANT_BOOL b = 0;
    IUnknown* unknown = nullptr;
    Ptr<IMapPoint> point;
    Ptr<IMapRectangle> rect;
    com::SAFEARRAY* array = nullptr;
    clsDPoint one(1.0, 1.0);
    // Clears any error object left on the thread by earlier calls, as GetErrorInfo below would
    // otherwise report that one.
    SetErrorInfo(0, nullptr);
    // The braced list runs in order, so a failure's index counts down it from 0 for get_Outer.
    // AppendPoints with null succeeds on a live object but must fail here, so the detached state
    // outranks the argument.
    const HRESULT results[] = {
        f->get_Outer(&unknown),
        f->put_Outer(component->Identity()),
        f->get_PointCount(&n),
        f->get_Points(0, point.put()),
        f->get_Closed(&b),
        f->put_Closed(VARIANT_TRUE),
        f->AppendPoints(nullptr, &n),
        f->AppendPointsReversed(nullptr, &n),
        f->PointsArray(&array),
        f->RemovePoints(),
        f->AppendPointsCArray(reinterpret_cast<std::intptr_t>(&one), 1),
        f->InternalMoveTo(1.0, 1.0),
        f->get_InternalPosition(point.put()),
        f->put_InternalPosition(nullptr),
        f->get_InternalBounds(rect.put()),
        f->get_InternalSpanBounds(0, 1, rect.put()),
        f->get_InternalArea(&d),
        f->get_InternalPoint(0, point.put()),
        f->AddLock(),
        f->ReleaseLock(),
    };
    for (std::size_t i = 0; i < std::size(results); ++i) EXPECT_EQ(results[i], E_FAIL) << i;
    EXPECT_EQ(array, nullptr);
    EXPECT_EQ(unknown, nullptr);
    // The failure comes without error information.
    Ptr<com::IErrorInfo> info;
    EXPECT_EQ(GetErrorInfo(0, info.put()), S_FALSE);
    face.reset();
    component->Release();
}

// IDispatch asked of the object is the feature face; the added members are late-bound through
// the IMapUserObject face itself, as it is dual.
TEST_F(MapUserObjectTest, LateBoundMembersReachTheAddedMembers) {
    Component* component = NewComponent();
    Ptr<IDispatch> asked = Ptr<IDispatch>::query(component->Identity(), com::IID_IDispatch);
    ASSERT_TRUE(asked);
    Ptr<IUnknown> feature = Ptr<IUnknown>::query(component->Identity(), IID_IMapFeature);
    // Both are compared as raw addresses: IDispatch must be the very pointer that serves
    // IMapFeature, not just another face of the same object.
    EXPECT_EQ(static_cast<void*>(asked.get()), static_cast<void*>(feature.get()));
    // The temporary face dies at the end of this statement, so the dispatch pointer needs a
    // reference of its own.
    Ptr<IDispatch> dispatch = Ptr<IDispatch>::retain_raw(component->Face().get());
    ASSERT_TRUE(dispatch);
    const auto call = [&](const char16_t* name, com::WORD flags, std::vector<com::Variant> args, VARIANT* out) {
        std::u16string text(name);
        LPOLESTR names[] = {text.data()};
        DISPID id = 0;
        EXPECT_EQ(dispatch->GetIDsOfNames(com::IID_NULL, names, 1, 0, &id), S_OK)
            << std::string(text.begin(), text.end());
        // DISPPARAMS lists arguments last first, so a call with (address, 2) is passed as 2,
        // address. The originals stay in `args` until Invoke has returned.
        std::vector<VARIANT> reversed(args.rbegin(), args.rend());
        DISPPARAMS params{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
        return dispatch->Invoke(id, com::IID_NULL, 0, flags, &params, out, nullptr, nullptr);
    };
    clsDPoint records[2] = {clsDPoint(4000.0, 0.0), clsDPoint(4000.0, 4000.0)};
    com::Variant result;
    EXPECT_EQ(call(u"AppendPointsCArray", DISPATCH_METHOD,
                   {com::Variant(static_cast<double>(reinterpret_cast<std::intptr_t>(records))),
                    com::Variant(std::int32_t{2})},
                   &result),
              S_OK);
    // A fraction can't be an address, so the call must be refused before anything is read from it.
    // The count of 2 checked next shows that nothing was added.
    EXPECT_NE(call(u"AppendPointsCArray", DISPATCH_METHOD, {com::Variant(0.5), com::Variant(std::int32_t{1})}, &result),
              S_OK);
    com::Variant count;
    ASSERT_EQ(call(u"PointCount", DISPATCH_PROPERTYGET, {}, &count), S_OK);
    EXPECT_EQ(count.vt, com::VT_I4);
    EXPECT_EQ(count.lVal, 2);
    com::Variant array;
    ASSERT_EQ(call(u"PointsArray", DISPATCH_METHOD, {}, &array), S_OK);
    // The two records as bytes.
    ASSERT_EQ(array.vt, com::VT_ARRAY | com::VT_UI1);
    // Two records of 32 bytes each make 64 single-byte elements.
    ASSERT_EQ(array.parray->rgsabound[0].cElements, 64u);
    void* data = nullptr;
    ASSERT_EQ(com::SafeArrayAccessData(array.parray, &data), S_OK);
    double y = 0;
    // The second record starts at byte 32 and its y follows an 8-byte x, so it is read at byte 40.
    std::memcpy(&y, static_cast<const unsigned char*>(data) + 32 + 8, 8);
    EXPECT_EQ(y, 4000.0);
    com::SafeArrayUnaccessData(array.parray);
    UINT infos = 0;
    EXPECT_EQ(dispatch->GetTypeInfoCount(&infos), S_OK);
    EXPECT_EQ(infos, 1u);
    // Frees the face before its object is deleted. `asked` and `feature` still count on the
    // component, so it is destroyed when they leave scope, after the Release below.
    dispatch.reset();
    delete component->Drawn();
    component->Release();
}

// The added members run in the member frame, as the shared ones do.
TEST_F(MapUserObjectTest, MembersLeaveNoFloatingPointStatus) {
    // The flag is global, so its value is saved and put back. The body itself uses no ASSERT, so a
    // failed check can't return before that happens.
    const bool saved = ActivateFPClear;
    ActivateFPClear = true;
    Component* component = NewComponent();
    Ptr<IMapUserObject> face = component->Face();
    Append(face.get(), {clsDPoint(1000.0, 1000.0), clsDPoint(3000.0, 1000.0), clsDPoint(3000.0, 7000.0)});
    const clsDPoint one(1.0, 1.0);
    std::int32_t n = 0;
    double d = 0;
    IUnknown* outer = nullptr;
    // The calls share one object and run in this order. RemovePoints is last, so the members
    // before it have points to work on.
    const std::pair<const char*, std::function<HRESULT()>> calls[] = {
        {"ID", [&] { return face->get_ID(&n); }},
        {"Outer", [&] {
             const HRESULT hr = face->get_Outer(&outer);
             // Gives back the reference get_Outer added; otherwise the component would never be
             // destroyed.
             if (outer) outer->Release();
             return hr;
         }},
        {"PointCount", [&] { return face->get_PointCount(&n); }},
        {"InternalArea", [&] { return face->get_InternalArea(&d); }},
        {"AppendPointsCArray", [&] { return face->AppendPointsCArray(reinterpret_cast<std::intptr_t>(&one), 1); }},
        {"AppendPoints", [&] { return face->AppendPoints(face.get(), &n); }},
        {"InternalMoveTo", [&] { return face->InternalMoveTo(0.5, 0.25); }},
        {"RemovePoints", [&] { return face->RemovePoints(); }},
    };
    for (const auto& [what, call] : calls) {
        SCOPED_TRACE(what);
        std::feclearexcept(FE_ALL_EXCEPT);
        // With no flag raised beforehand, a member that never touched the status would pass too.
        // This one must be gone after the call.
        std::feraiseexcept(FE_INEXACT);  // the caller's own flag
        EXPECT_EQ(call(), S_OK);
        EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0);
    }
    std::feclearexcept(FE_ALL_EXCEPT);
    ActivateFPClear = saved;
    face.reset();
    delete component->Drawn();
    component->Release();
}

// ---- The content file ----

TEST_F(MapUserObjectTest, AUserObjectRoundTripsThroughAContentFileByItsComponent) {
    using platform::registry::HKEY_CLASSES_ROOT;
    using platform::registry::Key;
    const int index = 0;  // UsrTest.Bag
    const std::string clsid = usrtest::ClassID(index).to_string();
    // Creation by ProgID takes two steps, from the name to the class ID and from the class ID to
    // the module, so both keys must exist before the object is created.
    Key::create(HKEY_CLASSES_ROOT, std::string(usrtest::kClasses[index].progid) + "\\CLSID")->setString("", clsid);
    Key::create(HKEY_CLASSES_ROOT, "CLSID\\" + clsid + "\\InprocServer32")->setString("", USRTEST_MODULE);

    Ptr<IMapObjectExtension> extension;
    ASSERT_EQ(com::Runtime::create_by_progid(usrtest::kClasses[index].progid, nullptr, IID_IMapObjectExtension,
                                             extension.put_void()),
              S_OK);
    Ptr<IMapUserObject> face = Ptr<IMapUserObject>::query(extension.get(), IID_IMapUserObject);
    ASSERT_TRUE(face);
    Append(face.get(), {clsDPoint(1000.0, 2000.0), clsDPoint(5000.0, 2000.0), clsDPoint(5000.0, 9000.0)});
    ASSERT_EQ(face->put_Closed(VARIANT_TRUE), S_OK);
    void* raw = nullptr;
    ASSERT_EQ(extension->QueryInterface(CLSID_MapUserObject, &raw), S_OK);
    auto* written = static_cast<clsUserObject*>(raw);
    // An ID the test can recognise after the round trip. It is set on the drawn object, while the
    // Count value further down is the component's own state.
    written->SetID(17);
    Ptr<usrtest::IUsrTestControl> control = Ptr<usrtest::IUsrTestControl>::query(extension.get(),
                                                                                   usrtest::IID_IUsrTestControl);
    control->GetState()->values.emplace_back(u"Count", com::Variant(std::int32_t{42}));
    // With the test's references gone, only the drawn object keeps the component alive, as in a
    // document. Writing must reach the component's state through that link.
    face.reset();
    control.reset();
    extension.reset();

    platform::sys::MemoryFile out;
    {
        // The writer ends with this block, so its output is complete before the bytes are copied
        // below.
        std::unique_ptr<clsTvxFile> file = clsTvxFile::Create(&out);
        ASSERT_TRUE(file->WriteFeature(written));
    }
    // Read back as the record stream of a file of this version.
    platform::sys::MemoryFile stream;
    // The reader gets a header built by hand, followed by what was written after the first
    // TVX_HEADER_SIZE bytes.
    stream.data.assign(TVX_HEADER, TVX_HEADER + 8);
    stream.data.push_back(0x00);
    stream.data.push_back(0x02);
    stream.data.insert(stream.data.end(), out.data.begin() + TVX_HEADER_SIZE, out.data.end());
    clsDrawnObject* read = nullptr;
    {
        std::unique_ptr<clsTvxFile> file = clsTvxFile::OpenForRead(&stream);
        ASSERT_TRUE(file);
        std::int32_t classID = 0;
        // The class ID comes ahead of the feature in the stream and ReadFeature needs it as an
        // argument, so it has to be read first.
        ASSERT_TRUE(file->ReadI32(classID));
        ASSERT_TRUE(file->ReadFeature(9, classID, &read));
    }
    ASSERT_NE(read, nullptr);
    auto* back = static_cast<clsUserObject*>(read);
    EXPECT_EQ(back->GetID(), 17);
    // The area ID is the 9 passed to ReadFeature, while the ID 17 comes from the file.
    EXPECT_EQ(back->GetAreaID(), 9);
    EXPECT_TRUE(back->IsClosed());
    const std::vector<clsDPoint> a = PointsOf(back), b = PointsOf(written);
    ASSERT_EQ(a.size(), b.size());
    // Compared exactly, without a tolerance: the file must return the same x and y bit for bit as
    // far as equality can tell.
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_TRUE(a[i].x == b[i].x && a[i].y == b[i].y) << i;
    // The read object stands behind a MapUserObject of its own component.
    Ptr<IMapUserObject> readFace;
    ASSERT_EQ(back->GetInterface(IID_IMapUserObject, readFace.put_void()), S_OK);
    IUnknown* outer = nullptr;
    ASSERT_EQ(readFace->get_Outer(&outer), S_OK);
    Ptr<usrtest::IUsrTestControl> readControl =
        Ptr<usrtest::IUsrTestControl>::query(outer, usrtest::IID_IUsrTestControl);
    // `readControl` has its own reference by now, so the one from get_Outer can go.
    outer->Release();
    ASSERT_TRUE(readControl);
    ASSERT_EQ(readControl->GetState()->values.size(), 1u);
    // The 42 was stored in the first component's state, so finding it here shows that the
    // component's data went through the file along with the geometry.
    EXPECT_EQ(readControl->GetState()->values[0].second.lVal, 42);
    readControl.reset();
    readFace.reset();
    // The test owns both drawn objects, as the file that read this one has already gone. Deleting
    // each also drops its hold on its component.
    delete read;
    delete written;
}

}  // namespace
