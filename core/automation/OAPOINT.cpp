/*
 * Implements the scriptable point and rectangle objects, together with the tables that describe
 * them to automation clients. Coordinates stay in core units inside the objects and are converted
 * through one shared unit factor as they enter and leave, so a change of factor alters what
 * existing objects report but not what they hold. Three kinds of point share one set of members
 * and differ in how they find, check and store their coordinates: by value, through a point list,
 * or through a drawn object. A script call passes through a member table to a small adapter and
 * then to the method, which opens a frame, checks its arguments and binding, and works on a copy
 * of the point. Free-standing points and rectangles are recycled on their last release, so the
 * order of reference counting in their factories matters.
 */
#include "core/automation/OAPOINT.h"

#include <charconv>
#include <cmath>
#include <new>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/automation/OABASE.h"
#include "core/automation/OAHAD.h"
#include "core/automation/OAINVOKE.h"
#include "core/automation/OAPOINTS.h"
#include "core/automation/OAWRAP.h"
#include "core/objects/CIRCARC.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/PLHOLDER.h"
#include "platform/com/automation.h"
#include "platform/com/factory.h"
#include "platform/com/object.h"
#include "platform/com/regscript.h"
#include "platform/com/typelib.h"

namespace com = platform::com;

// File-local names live in their own namespace: the folder compiles in unity batches.
namespace oapoint {
namespace {

using platform::com::InterfaceMap;

// Core units per interface unit: at 1000, an offset of 1.5 moves a point by 1500. Every point and
// rectangle shares it, and it is a plain variable with no locking here.
double g_UnitFactor = 1000.0;

// A number in its shortest form that reads back to the same double: 1.5, -2, 1e+308.
std::string ShortestNumber(double value) {
    // The longest shortest-form double, such as -1.7976931348623157e+308, takes 24 characters, so
    // the conversion cannot run out of room and its error code need not be looked at.
    char buffer[32];
    // to_chars ignores the locale and writes the decimal mark as a full stop, so the commas that
    // ToString puts between numbers stay unambiguous.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    // No terminating zero is written, so the length has to come from the returned end pointer.
    return std::string(buffer, result.ptr);
}

// The three points share every member; they differ only in where the point lives.
class clsMapPointBase : public clsAutomationObject<clsMapPointBase, IMapPoint, IID_IMapPoint, CLSID_MapPoint> {
public:
    // Defined further down, after kPointMembers, because that table takes the addresses of this
    // class's methods.
    static const com::MemberTable& member_table();

    // True while the point is bound to something.
    virtual bool IsValid() const = 0;
    // The point in core units; called only while valid.
    virtual clsDPoint GetPoint() const = 0;
    // Stores a point given in core units.
    virtual HRESULT SetPoint(const clsDPoint& point) = 0;

    // The getters hand Read a function that picks one ordinate in core units; Read does the checks
    // and the conversion.
    HRESULT get_X(double* value) override { return Read(value, [](const clsDPoint& p) { return p.x; }); }
    // The setters edit one ordinate of a copy, and Change then stores the whole point. On a list
    // entry or a vertex, setting X therefore writes Y and Z back as well, with the values just
    // read.
    HRESULT put_X(double value) override { return Change([&](clsDPoint& p) { p.x = ToCoreUnits(value); }); }
    HRESULT get_Y(double* value) override { return Read(value, [](const clsDPoint& p) { return p.y; }); }
    HRESULT put_Y(double value) override { return Change([&](clsDPoint& p) { p.y = ToCoreUnits(value); }); }
    HRESULT get_Z(double* value) override { return Read(value, [](const clsDPoint& p) { return p.z; }); }
    HRESULT put_Z(double value) override { return Change([&](clsDPoint& p) { p.z = ToCoreUnits(value); }); }

    // Replaces all three ordinates. A Z left out falls back to UNASSIGNED_DOUBLE and not to the
    // present height, so the old z is not kept. A Z that does not convert fails before anything is
    // stored.
    HRESULT Set(double X, double Y, VARIANT Z) override {
        return Member([&] {
            double z = 0.0;
            if (!ReadOptionalDouble(Z, UNASSIGNED_DOUBLE, &z)) return E_FAIL;
            return SetPoint(Scaled(X, Y, z));
        });
    }
    // Copies the coordinates once, so later changes to the source do not follow. A source that
    // yields no core point stores a default-constructed point instead of failing.
    HRESULT SetFrom(IMapPoint* SourcePoint) override {
        return Member([&] { return SetPoint(PointOrEmpty(SourcePoint)); });
    }
    // Unlike in Set, a DZ left out means zero, because this is a movement and not a position.
    HRESULT Offset(double DX, double DY, VARIANT DZ) override {
        return Member([&] {
            double dz = 0.0;
            if (!ReadOptionalDouble(DZ, 0.0, &dz)) return E_FAIL;
            // The deltas are lengths and are multiplied by the factor directly: at 1000, DX 2 and
            // DY -1 move the stored point by 2000 and -1000.
            const double f = GetUnitFactor();
            clsDPoint p = GetPoint();
            p.Offset(DX * f, DY * f, dz * f);
            return SetPoint(p);
        });
    }
    // Moves the point in the XY plane and leaves z as it was.
    HRESULT OffsetPolar(double Angle, double Distance) override {
        return Change([&](clsDPoint& p) {
            // The angle is given in degrees and passes through the binary angle form, the same
            // form the bearing members convert their results from.
            const double a = BinaryAngleToRadians(DegreesToBinaryAngle(Angle));
            const double d = Distance * GetUnitFactor();
            p.x += std::cos(a) * d;
            p.y += std::sin(a) * d;
        });
    }
    // Leaving Z out chooses a different test, not a default height: without it x and y are
    // compared, with it all three ordinates are.
    HRESULT IsCoincident(double X, double Y, VARIANT Z, VARIANT_BOOL* pVal) override {
        return Result(pVal, [&] {
            // This must be asked before ReadOptionalDouble, which would turn a missing Z into its
            // fallback of 0 and so compare heights the caller never gave.
            if (VariantIsMissing(Z)) {
                *pVal = ToVariantBool(GetPoint().EqualsXY(Scaled(X, Y, UNASSIGNED_DOUBLE)));
                return S_OK;
            }
            double z = 0.0;
            if (!ReadOptionalDouble(Z, 0.0, &z)) return E_FAIL;
            *pVal = ToVariantBool(GetPoint().Equals3D(Scaled(X, Y, z)));
            return S_OK;
        });
    }
    // The distance is measured in core units and divided by the factor at the end. From the origin
    // to X 3, Y 4, Z 0 at a factor of 1000, the differences are 3000, 4000 and 0, hypot gives 5000
    // and the caller reads 5.
    HRESULT DistanceTo(double X, double Y, VARIANT Z, double* pVal) override {
        return Result(pVal, [&] {
            const clsDPoint p = GetPoint();
            // Without a Z the measure is left to clsDPoint::Distance against a point with an
            // unassigned height; with one, the three differences are combined here.
            if (VariantIsMissing(Z)) {
                *pVal = p.Distance(Scaled(X, Y, UNASSIGNED_DOUBLE)) / GetUnitFactor();
                return S_OK;
            }
            double z = 0.0;
            if (!ReadOptionalDouble(Z, 0.0, &z)) return E_FAIL;
            const clsDPoint o = Scaled(X, Y, z);
            // hypot: an unassigned z against an assigned one stays finite (about 1e308).
            *pVal = std::hypot(p.x - o.x, p.y - o.y, p.z - o.z) / GetUnitFactor();
            return S_OK;
        });
    }
    // The arguments are scaled so that both points are in core units; the result is an angle in
    // degrees, so no unit factor is applied to it.
    HRESULT BearingTo(double X, double Y, double* pVal) override {
        return Result(pVal, [&] {
            *pVal = BinaryAngleToDegrees(GetPoint().BinaryAngleTo(Scaled(X, Y, UNASSIGNED_DOUBLE)));
            return S_OK;
        });
    }
    // Takes the same Distance path as DistanceTo without a Z. An Other that yields no core point
    // is measured as a default-constructed point, not refused.
    HRESULT DistanceToPoint(IMapPoint* Other, double* pVal) override {
        return Result(pVal, [&] {
            *pVal = GetPoint().Distance(PointOrEmpty(Other)) / GetUnitFactor();
            return S_OK;
        });
    }
    HRESULT BearingToPoint(IMapPoint* Other, double* pVal) override {
        return Result(pVal, [&] {
            *pVal = BinaryAngleToDegrees(GetPoint().BinaryAngleTo(PointOrEmpty(Other)));
            return S_OK;
        });
    }
    // The result is a free-standing point with one reference for the caller. It has no tie to the
    // list or object this point may belong to, so changing it leaves them alone.
    HRESULT MidPoint(double X, double Y, VARIANT Z, IMapPoint** pVal) override {
        return Result(pVal, [&] {
            double z = 0.0;
            // The height left out becomes UNASSIGNED_DOUBLE, as in Set, and Interpolate receives
            // it along with x and y.
            if (!ReadOptionalDouble(Z, UNASSIGNED_DOUBLE, &z)) return E_FAIL;
            *pVal = NewMapPoint(GetPoint().Interpolate(Scaled(X, Y, z), 0.5));
            return S_OK;
        });
    }
    // A Fraction left out is 0.5, which gives the same interpolation as MidPoint. A given fraction
    // is passed on as it stands, with no limit to the range 0 to 1 applied here.
    HRESULT MidPointBetween(IMapPoint* Other, VARIANT Fraction, IMapPoint** pVal) override {
        return Result(pVal, [&] {
            double t = 0.0;
            if (!ReadOptionalDouble(Fraction, 0.5, &t)) return E_FAIL;
            *pVal = NewMapPoint(GetPoint().Interpolate(PointOrEmpty(Other), t));
            return S_OK;
        });
    }
    // The edit runs on the stored core units, so what gets rounded is not the number the caller
    // reads from X or Y. The same holds for Truncate.
    HRESULT Round() override { return Change([](clsDPoint& p) { p.Round(); }); }
    HRESULT Truncate() override { return Change([](clsDPoint& p) { p.Truncate(); }); }
    // Writes x and y in interface units and leaves z out: a core point of 1500, -2000 at a factor
    // of 1000 reads (1.5,-2).
    HRESULT ToString(BSTR* pVal) override {
        return Result(pVal, [&] {
            const clsDPoint p = GetPoint();
            const std::string text = "(" + ShortestNumber(ToInterfaceUnits(p.x)) + "," + ShortestNumber(ToInterfaceUnits(p.y)) + ")";
            *pVal = AnsiToBSTR(text);
            return S_OK;
        });
    }

private:
    // Every member's frame: E_FAIL, nothing run, while the point is bound to nothing.
    template <class F>
    HRESULT Member(F&& body) {
        // The frame is built before the validity check and lives until the body has returned, so
        // the lookup inside IsValid and the work itself both run within it.
        clsMemberFrame frame;
        if (!IsValid()) return E_FAIL;
        return body();
    }
    // The frame for members with a result. The order counts: a null out is refused first, then out
    // is cleared, then the binding is checked. A caller whose point has lost its object therefore
    // gets E_FAIL with a zero, a false or a null pointer, not with what was in the variable
    // before.
    template <class T, class F>
    HRESULT Result(T* out, F&& body) {
        clsMemberFrame frame;
        if (!out) return com::E_POINTER;
        *out = T{};
        if (!IsValid()) return E_FAIL;
        return body();
    }
    // Adds the conversion to interface units on top of Result, so null and unbound cases are
    // already dealt with when the ordinate is picked.
    template <class F>
    HRESULT Read(double* value, F&& ordinate) {
        return Result(value, [&] {
            *value = ToInterfaceUnits(ordinate(GetPoint()));
            return S_OK;
        });
    }
    // Read, edit, store: the edit sees a copy, and SetPoint is called once with the finished
    // point. An edit of two ordinates, as in OffsetPolar, thus reaches a drawn object as one
    // change and not two.
    template <class F>
    HRESULT Change(F&& edit) {
        return Member([&] {
            clsDPoint p = GetPoint();
            edit(p);
            return SetPoint(p);
        });
    }

    // Brings a caller's three numbers into core units in one place, so they can be compared or
    // combined with what GetPoint returns.
    static clsDPoint Scaled(double x, double y, double z) {
        return clsDPoint(ToCoreUnits(x), ToCoreUnits(y), ToCoreUnits(z), DEFAULT_PRECISION);
    }
    // An optional number: the fallback when left out; false when it does not convert.
    static clsDPoint PointOrEmpty(IMapPoint* other) {
        // The result of the lookup is deliberately not looked at: on failure the point is left
        // untouched, which makes the default-constructed value the answer.
        clsDPoint p;
        MapPointToPoint(other, &p);
        return p;
    }
};

// A free-standing point, recycled through clsSpares.
class clsMapPoint final : public clsMapPointBase {
public:
    explicit clsMapPoint(const clsDPoint& point) : m_Point(point) {}

    // The point holds its own value and has nothing to lose, so its members do not meet the
    // unbound case.
    bool IsValid() const override { return true; }
    clsDPoint GetPoint() const override { return m_Point; }
    HRESULT SetPoint(const clsDPoint& point) override {
        m_Point = point;
        return S_OK;
    }

    // A point holding `point` that answers `iid` with the caller's only reference.
    static HRESULT Make(const clsDPoint& point, REFIID iid, void** out) {
        *out = nullptr;
        // A spare arrives still holding the one count it was parked with. QueryInterface raises it
        // to 2 and the Release below brings it back to 1, which is the caller's.
        if (clsMapPoint* spare = clsSpares<clsMapPoint>::Take()) {
            // The spare still has the coordinates of its last use, so they must be replaced before
            // anyone can see it.
            spare->m_Point = point;
            const HRESULT hr = spare->QueryInterface(iid, out);
            // Also right when QueryInterface failed: the parked count is then the last one, and
            // releasing it sends the object through on_final_release again.
            spare->Release();  // the parked count; the caller holds the one just added
            return hr;
        }
        // Unlike a spare, a new object carries no count yet, so the one that QueryInterface adds
        // is the caller's and nothing is to be released.
        auto* made = new (std::nothrow) clsMapPoint(point);
        if (!made) return E_OUTOFMEMORY;
        const HRESULT hr = made->QueryInterface(iid, out);
        // Nobody holds a count after a failed query, so no Release would ever free the object.
        if (FAILED(hr)) delete made;
        return hr;
    }

private:
    // The last Release offers the object to the spares. If they take it, it must stay alive and
    // hold the count that Make expects to find; if not, the base class ends it in the usual way.
    ULONG on_final_release() override {
        if (!clsSpares<clsMapPoint>::Park(this)) return clsMapPointBase::on_final_release();
        return park();
    }
    clsDPoint m_Point;
};

// An entry of a point list. The list replaces itself through the holder, so it is asked
// for at every call.
class clsMapListPoint final : public clsMapPointBase {
public:
    // The holder is kept as a bare pointer while the owner is retained. A null holder is accepted
    // and makes a point that is not valid, so its members answer E_FAIL.
    clsMapListPoint(clsPointListHolder* holder, std::int32_t index, IUnknown* owner)
        : m_pHolder(holder), m_nIndex(index), m_Owner(com::Ptr<IUnknown>::retain_raw(owner)) {
        // Decided once, while the holder given is still known to be good. If the owner is a
        // collection that reports this very holder, later calls ask the collection again;
        // otherwise the holder itself is used and the owner is simply kept alive.
        m_bFollowsOwner = m_pHolder && OwnersHolder() == m_pHolder;
    }

    bool IsValid() const override {
        // Both the holder and its list have to be there, since GetPoint goes through them without
        // a check of its own.
        const clsPointListHolder* holder = Holder();
        return holder && holder->GetList();
    }
    // The list can have shrunk since this object was made, so the index is checked on each read.
    // An index outside the list reads as a default-constructed point and not as an error.
    clsDPoint GetPoint() const override {
        clsDPoint point;
        const clsPointList* list = Holder()->GetList();
        if (m_nIndex >= 0 && m_nIndex < list->GetCount()) list->GetPoint(m_nIndex, &point);
        return point;
    }
    HRESULT SetPoint(const clsDPoint& point) override {
        // Checked here because IsValid says nothing about the index. An index at or past the end
        // is handed to the list as it is.
        if (m_nIndex < 0) return com::E_INVALIDARG;
        // Writing goes through GetMutableList, which may put another list in the holder's place. A
        // list pointer obtained before this call must not be used after it.
        Holder()->GetMutableList()->SetPoint(m_nIndex, point);
        return S_OK;
    }

private:
    // A point of a collection over a feature's geometry finds the geometry again through the
    // collection on each call, and none once the feature is gone: the holder it was given may
    // have gone with the feature.
    clsPointListHolder* Holder() const { return m_bFollowsOwner ? OwnersHolder() : m_pHolder; }
    // Asks the owner for its collection face and the collection for its present holder. Null when
    // there is no owner, when it is not such a collection, or when it has no list any more. The
    // local reference ends on return; m_Owner is what keeps the collection alive.
    clsPointListHolder* OwnersHolder() const {
        com::Ptr<IMapPoints> collection;
        if (!m_Owner || FAILED(m_Owner->QueryInterface(IID_IMapPoints, reinterpret_cast<void**>(collection.put()))))
            return nullptr;
        clsPointListHolder* holder = nullptr;
        return GetPointListOfMapPoints(collection.get(), &holder) ? holder : nullptr;
    }

    // Not owned. When m_bFollowsOwner is set it is used just for the comparison in the constructor
    // and not followed afterwards.
    clsPointListHolder* m_pHolder;
    // Counted from zero, and fixed: it names a position, so after an insertion or removal before
    // it the object shows a different point.
    std::int32_t m_nIndex;
    // A counted reference, so a client may drop the collection and go on using the point.
    com::Ptr<IUnknown> m_Owner;
    // Stays false for a null holder, as the constructor's test then stops before asking the owner.
    bool m_bFollowsOwner = false;
};

// A vertex of a drawn object, found again on every call through the object's wrapper,
// which forgets the object when it is destroyed.
class clsMapVertexPoint final : public clsMapPointBase {
public:
    // Takes the wrapper by value and moves it in, so the caller's reference is passed along
    // instead of a second one being added.
    clsMapVertexPoint(com::Ptr<IUnknown> wrapper, std::int32_t index) : m_Wrapper(std::move(wrapper)), m_nIndex(index) {}

    // An object that still exists but has lost this vertex also counts as gone, because Object
    // checks the index too.
    bool IsValid() const override {
        std::int32_t index = 0;
        return Object(&index) != nullptr;
    }
    // Finds the object afresh instead of relying on the earlier IsValid. If it is not found, the
    // point stays default-constructed.
    clsDPoint GetPoint() const override {
        std::int32_t index = 0;
        clsDPoint point;
        if (const clsDrawnObject* object = Object(&index)) object->GetPoint(index, &point);
        return point;
    }
    // Through the object, which tells its listeners.
    HRESULT SetPoint(const clsDPoint& point) override {
        std::int32_t index = 0;
        clsDrawnObject* object = Object(&index);
        if (!object) return E_FAIL;
        object->SetPoint(index, point);
        return S_OK;
    }

private:
    // The object and the vertex's index in it; null when either is gone.
    clsDrawnObject* Object(std::int32_t* index) const {
        // The wrapper outlives the object, so this lookup is what shows that the object has been
        // destroyed. The pointer it gives is for the present call and is not kept.
        clsDrawnObject* object = DrawnObjectBehind(m_Wrapper.get());
        if (!object) return nullptr;
        *index = m_nIndex == UNASSIGNED_LONG ? object->GetCount() - 1 : m_nIndex;
        // Covers an object with no vertices as well: the last-vertex rule gives 0 - 1 = -1, which
        // is refused. With 5 vertices it gives 4, and once one is added it gives 5, so such a
        // point follows the end of the line.
        return *index >= 0 && *index < object->GetCount() ? object : nullptr;
    }

    // Keeps the wrapper alive, not the drawn object behind it.
    com::Ptr<IUnknown> m_Wrapper;
    // A zero-based vertex index, or UNASSIGNED_LONG for whichever vertex is last at the time of
    // the call.
    std::int32_t m_nIndex;
};

using oainvoke::params::kRetDouble;
using oainvoke::params::kRetText;
// Shared by the property setters of the point and of the rectangle.
constexpr com::ParamDesc kInDouble[] = {{"pVal", com::VT_R8}};
// Z is declared as an optional variant and not as a number, so that a call without it can be told
// apart from a call with zero.
constexpr com::ParamDesc kXYZ[] = {
    {"X", com::VT_R8}, {"Y", com::VT_R8}, {"Z", com::VT_VARIANT, com::PARAM_OPTIONAL}};
constexpr com::ParamDesc kSource[] = {{"SourcePoint", com::VT_DISPATCH}};
constexpr com::ParamDesc kOffset[] = {
    {"DX", com::VT_R8}, {"DY", com::VT_R8}, {"DZ", com::VT_VARIANT, com::PARAM_OPTIONAL}};
constexpr com::ParamDesc kPolar[] = {{"Angle", com::VT_R8}, {"Distance", com::VT_R8}};
constexpr com::ParamDesc kXYZRetBool[] = {{"X", com::VT_R8},
                                          {"Y", com::VT_R8},
                                          {"Z", com::VT_VARIANT, com::PARAM_OPTIONAL},
                                          {"pVal", com::VT_BOOL, com::PARAM_RETVAL}};
constexpr com::ParamDesc kXYZRetDouble[] = {{"X", com::VT_R8},
                                            {"Y", com::VT_R8},
                                            {"Z", com::VT_VARIANT, com::PARAM_OPTIONAL},
                                            {"pVal", com::VT_R8, com::PARAM_RETVAL}};
constexpr com::ParamDesc kXYRetDouble[] = {{"X", com::VT_R8}, {"Y", com::VT_R8}, {"pVal", com::VT_R8, com::PARAM_RETVAL}};
constexpr com::ParamDesc kOtherRetDouble[] = {{"Other", com::VT_DISPATCH}, {"pVal", com::VT_R8, com::PARAM_RETVAL}};
constexpr com::ParamDesc kXYZRetPoint[] = {{"X", com::VT_R8},
                                           {"Y", com::VT_R8},
                                           {"Z", com::VT_VARIANT, com::PARAM_OPTIONAL},
                                           {"pVal", com::VT_DISPATCH, com::PARAM_RETVAL}};
// Fraction follows the same rule as Z: an optional variant, whose default is chosen in
// MidPointBetween.
constexpr com::ParamDesc kBetween[] = {{"Other", com::VT_DISPATCH},
                                       {"Fraction", com::VT_VARIANT, com::PARAM_OPTIONAL},
                                       {"pVal", com::VT_DISPATCH, com::PARAM_RETVAL}};

// A point argument as a script passes it: any object, asked for the point's face.
template <HRESULT (clsMapPointBase::*Method)(IMapPoint*)>
HRESULT WithPoint(void* self, const com::Call& c) {
    // A dispatch argument can be read through punkVal because IDispatch derives from IUnknown. The
    // smart pointer holds the queried face until the method has returned.
    auto point = com::Ptr<IMapPoint>::query(c.arg(0).punkVal, IID_IMapPoint);
    return (static_cast<clsMapPointBase*>(self)->*Method)(point.get());
}
// For methods that take a point and give a number. The number goes into a local first, so a failed
// call leaves the script's result unset.
template <HRESULT (clsMapPointBase::*Method)(IMapPoint*, double*)>
HRESULT WithPointGives(void* self, const com::Call& c) {
    auto point = com::Ptr<IMapPoint>::query(c.arg(0).punkVal, IID_IMapPoint);
    double value = 0.0;
    const HRESULT hr = (static_cast<clsMapPointBase*>(self)->*Method)(point.get(), &value);
    if (SUCCEEDED(hr)) c.return_r8(value);
    return hr;
}
// Written out by hand because its arguments mix an object that needs a query with an optional
// variant, and its result is an object.
HRESULT MidPointBetweenInvoke(void* self, const com::Call& c) {
    auto point = com::Ptr<IMapPoint>::query(c.arg(0).punkVal, IID_IMapPoint);
    IMapPoint* made = nullptr;
    const HRESULT hr = static_cast<clsMapPointBase*>(self)->MidPointBetween(point.get(), c.arg(1), &made);
    // The cast selects the IDispatch base of the new point, which is the type a VT_DISPATCH result
    // carries.
    if (SUCCEEDED(hr)) oainvoke::Store<com::VT_DISPATCH>(c, static_cast<IDispatch*>(made));
    return hr;
}

using oainvoke::Calls;
using oainvoke::Does;
using oainvoke::Gives;
using oainvoke::Takes;
using D = clsMapPointBase;
using namespace oainvoke::kinds;

// One row per accessor or method: its name, its kind, its parameters and the adapter that unpacks
// the arguments. A property that can be read and written has two rows under one name. The types
// listed in an adapter must agree with the parameter table beside it, since the two are written
// separately.
constexpr com::Member kPointMembers[] = {
    {"X", AUTO, GET, kRetDouble, &Gives<&D::get_X, com::VT_R8>},
    {"X", AUTO, PUT, kInDouble, &Takes<&D::put_X, com::VT_R8>},
    {"Y", AUTO, GET, kRetDouble, &Gives<&D::get_Y, com::VT_R8>},
    {"Y", AUTO, PUT, kInDouble, &Takes<&D::put_Y, com::VT_R8>},
    {"Z", AUTO, GET, kRetDouble, &Gives<&D::get_Z, com::VT_R8>},
    {"Z", AUTO, PUT, kInDouble, &Takes<&D::put_Z, com::VT_R8>},
    {"Set", AUTO, FUNC, kXYZ, &Does<&D::Set, com::VT_R8, com::VT_R8, com::VT_VARIANT>},
    {"SetFrom", AUTO, FUNC, kSource, &WithPoint<&D::SetFrom>},
    {"Offset", AUTO, FUNC, kOffset, &Does<&D::Offset, com::VT_R8, com::VT_R8, com::VT_VARIANT>},
    {"OffsetPolar", AUTO, FUNC, kPolar, &Does<&D::OffsetPolar, com::VT_R8, com::VT_R8>},
    {"IsCoincident", AUTO, FUNC, kXYZRetBool,
     &Calls<&D::IsCoincident, VARIANT_BOOL, com::VT_BOOL, com::VT_R8, com::VT_R8, com::VT_VARIANT>},
    {"DistanceTo", AUTO, FUNC, kXYZRetDouble,
     &Calls<&D::DistanceTo, double, com::VT_R8, com::VT_R8, com::VT_R8, com::VT_VARIANT>},
    {"BearingTo", AUTO, FUNC, kXYRetDouble, &Calls<&D::BearingTo, double, com::VT_R8, com::VT_R8, com::VT_R8>},
    {"DistanceToPoint", AUTO, FUNC, kOtherRetDouble, &WithPointGives<&D::DistanceToPoint>},
    {"BearingToPoint", AUTO, FUNC, kOtherRetDouble, &WithPointGives<&D::BearingToPoint>},
    {"MidPoint", AUTO, FUNC, kXYZRetPoint,
     &Calls<&D::MidPoint, IMapPoint*, com::VT_DISPATCH, com::VT_R8, com::VT_R8, com::VT_VARIANT>},
    {"MidPointBetween", AUTO, FUNC, kBetween, &MidPointBetweenInvoke},
    {"Round", AUTO, FUNC, {}, &Does<&D::Round>},
    {"Truncate", AUTO, FUNC, {}, &Does<&D::Truncate>},
    {"ToString", AUTO, FUNC, kRetText, &Gives<&D::ToString, com::VT_BSTR>},
};

// The published function descriptions are derived from the same rows that dispatch uses, so a
// member added to the table appears in both.
constexpr auto kPointFuncs = com::describe_members(kPointMembers);
const com::InterfaceDesc kIMapPointDesc{"IMapPoint", IID_IMapPoint, com::InterfaceKind::Dual, kPointFuncs};
// The default flag marks this as the interface a client gets when it asks for the object without
// naming one.
const com::ImplDesc kMapPointFaces[] = {{&kIMapPointDesc, com::IMPLTYPEFLAG_FDEFAULT}};
const com::CoClassDesc kMapPointClassDesc{"MapPoint", CLSID_MapPoint, true, kMapPointFaces, "MapPoint Class"};

const com::MemberTable& clsMapPointBase::member_table() {
    // Built on the first call and then shared by all three kinds of point, which is possible
    // because the rows call the base class's methods.
    static const com::MemberTable table(kPointMembers, &kIMapPointDesc);
    return table;
}

// Passes the function and not a finished table, which leaves the building of the table to its
// first use.
const clsOrbelCoreEntry kIMapPointEntry(kIMapPointDesc, &clsMapPointBase::member_table);
const clsOrbelCoreEntry kMapPointClassEntry(kMapPointClassDesc);

// The core point of one of this engine's points, whichever face the object is held by;
// false for anything else or a point bound to nothing.
bool CorePointOf(IUnknown* object, clsDPoint* out) {
    // Looks for the implementing class, not the interface, so a foreign object that implements
    // IMapPoint is not accepted.
    const clsMapPointBase* found = ObjectOfClass<clsMapPointBase>(object);
    // The validity check has to come before GetPoint, which a list point answers by following its
    // holder. On false, out is left as it was, and PointOrEmpty depends on that.
    if (!found || !found->IsValid()) return false;
    *out = found->GetPoint();
    return true;
}

// A rectangle of core units behind the interface; recycled through clsSpares.
class clsMapRectangle final
    : public clsAutomationObject<clsMapRectangle, IMapRectangle, IID_IMapRectangle, CLSID_MapRectangle> {
public:
    static const com::MemberTable& member_table();

    // Takes no reference; Make brings a new object to the count that a parked one has.
    explicit clsMapRectangle(const Rectangle& rectangle) : m_Rect(rectangle) {}

    // The value is worked out before Read checks the pointer. That does no harm, as it comes from
    // the held rectangle alone.
    HRESULT get_Left(double* value) override { return Read(value, ToInterfaceUnits(m_Rect.MinX())); }
    HRESULT put_Left(double value) override { return Change([&] { m_Rect.SetOriginX(ToCoreUnits(value)); }); }
    HRESULT get_Bottom(double* value) override { return Read(value, ToInterfaceUnits(m_Rect.MinY())); }
    HRESULT put_Bottom(double value) override { return Change([&] { m_Rect.SetOriginY(ToCoreUnits(value)); }); }
    HRESULT get_Width(double* value) override { return Read(value, ToInterfaceUnits(m_Rect.Width())); }
    HRESULT put_Width(double value) override { return Change([&] { m_Rect.SetWidth(ToCoreUnits(value)); }); }
    HRESULT get_Height(double* value) override { return Read(value, ToInterfaceUnits(m_Rect.Height())); }
    HRESULT put_Height(double value) override { return Change([&] { m_Rect.SetHeight(ToCoreUnits(value)); }); }

    // Replaces the whole rectangle at once, so nothing of the earlier origin or size takes part.
    HRESULT Set(double Left, double Bottom, double Width, double Height) override {
        return Change([&] {
            const double f = GetUnitFactor();
            m_Rect = Rectangle(ToCoreUnits(Left), ToCoreUnits(Bottom), Width * f, Height * f);
        });
    }
    // Reads all the points before touching the rectangle, so an array with one bad element leaves
    // the old rectangle in place.
    HRESULT SetToEnclose(VARIANT PointsArray) override {
        clsMemberFrame frame;
        std::vector<clsDPoint> points;
        if (!ReadPointArray(PointsArray, &points)) return E_FAIL;
        // Core units already: nothing to scale.
        m_Rect = Rectangle(points.data(), static_cast<std::int32_t>(points.size()));
        return S_OK;
    }
    HRESULT SetOrigin(double Left, double Bottom) override {
        return Change([&] {
            const double f = GetUnitFactor();
            m_Rect.SetOrigin(Left * f, Bottom * f);
        });
    }
    HRESULT SetSize(double Width, double Height) override {
        return Change([&] {
            const double f = GetUnitFactor();
            m_Rect.SetSize(Width * f, Height * f);
        });
    }
    HRESULT SetInfinite() override {
        return Change([&] {
            m_Rect.SetOrigin(-RECTANGLE_INFINITE_SIZE, -RECTANGLE_INFINITE_SIZE);
            m_Rect.SetSize(RECTANGLE_INFINITE_SIZE, RECTANGLE_INFINITE_SIZE);
        });
    }
    HRESULT IsInfinite(VARIANT_BOOL* pVal) override { return Read(pVal, ToVariantBool(m_Rect.IsInfinite())); }
    // Sets the size to zero and leaves the origin where it was.
    HRESULT SetEmpty() override { return Change([&] { m_Rect.SetSize(0.0, 0.0); }); }
    HRESULT IsEmpty(VARIANT_BOOL* pVal) override { return Read(pVal, ToVariantBool(m_Rect.IsEmpty())); }
    // The origin is derived from the arguments, not from the size just stored. X 10 and Width 4 at
    // a factor of 1000 give a left edge of (10 - 2) * 1000 = 8000 and a width of 4000.
    HRESULT SetCentreAndSize(double X, double Y, double Width, double Height) override {
        return Change([&] {
            const double f = GetUnitFactor();
            m_Rect.SetSize(Width * f, Height * f);
            m_Rect.SetOrigin((X - Width / 2) * f, (Y - Height / 2) * f);
        });
    }
    // No centre is stored; it is derived on each call. A left edge of 1000 and a width of 4000 at
    // a factor of 1000 give (1000 + 2000) / 1000 = 3.
    HRESULT CentreX(double* pVal) override {
        return Read(pVal, (m_Rect.MinX() + m_Rect.Width() / 2) / GetUnitFactor());
    }
    HRESULT CentreY(double* pVal) override {
        return Read(pVal, (m_Rect.MinY() + m_Rect.Height() / 2) / GetUnitFactor());
    }
    // Changes this rectangle and leaves the other as it is; Intersection does likewise.
    HRESULT Union(IMapRectangle* other) override {
        return WithRectangle(other, [&](const Rectangle& r) { m_Rect.Union(r); });
    }
    HRESULT Intersection(IMapRectangle* other) override {
        return WithRectangle(other, [&](const Rectangle& r) { m_Rect.Intersect(r); });
    }
    // In the paired tests the exclusive form uses the strict comparison of Rectangle and the
    // inclusive form the other one.
    HRESULT IntersectsExclusive(IMapRectangle* other, VARIANT_BOOL* pVal) override {
        return Test(other, pVal, [&](const Rectangle& r) { return m_Rect.OverlapsStrictly(r); });
    }
    HRESULT IntersectsInclusive(IMapRectangle* other, VARIANT_BOOL* pVal) override {
        return Test(other, pVal, [&](const Rectangle& r) { return m_Rect.Touches(r); });
    }
    // This rectangle is the container and the argument the one looked for inside it.
    HRESULT ContainsExclusive(IMapRectangle* other, VARIANT_BOOL* pVal) override {
        return Test(other, pVal, [&](const Rectangle& r) { return m_Rect.ContainsRectStrictly(r); });
    }
    HRESULT ContainsInclusive(IMapRectangle* other, VARIANT_BOOL* pVal) override {
        return Test(other, pVal, [&](const Rectangle& r) { return m_Rect.ContainsRect(r); });
    }
    // Passes its point twice because TestPoints always reads two; the test ignores the second.
    HRESULT ContainsPointExclusive(IMapPoint* point, VARIANT_BOOL* pVal) override {
        return TestPoints(point, point, pVal, [&](const clsDPoint& p, const clsDPoint&) {
            return m_Rect.ContainsStrictly(p);
        });
    }
    HRESULT ContainsPointInclusive(IMapPoint* point, VARIANT_BOOL* pVal) override {
        return TestPoints(point, point, pVal, [&](const clsDPoint& p, const clsDPoint&) { return m_Rect.Contains(p); });
    }
    // Treats the two points as the ends of a segment, not as a line without end.
    HRESULT ClipsLineInclusive(IMapPoint* Point1, IMapPoint* Point2, VARIANT_BOOL* pVal) override {
        return TestPoints(Point1, Point2, pVal, [&](const clsDPoint& a, const clsDPoint& b) {
            return m_Rect.SegmentIntersects(a, b);
        });
    }
    HRESULT OffsetBy(double DX, double DY) override {
        return Change([&] {
            const double f = GetUnitFactor();
            m_Rect.SetOrigin(m_Rect.MinX() + DX * f, m_Rect.MinY() + DY * f);
        });
    }
    // Keeps the origin, so the growth is all on the side away from it. Negative amounts shrink the
    // rectangle.
    HRESULT GrowBy(double DW, double DH) override {
        return Change([&] {
            const double f = GetUnitFactor();
            m_Rect.SetSize(m_Rect.Width() + DW * f, m_Rect.Height() + DH * f);
        });
    }
    // The origin moves back by half of the growth so that the centre stays put. With a left edge
    // of 0, a width of 10000, DW 2 and a factor of 1000, the left edge becomes -1000 and the width
    // 12000; the centre is 5000 before and after.
    HRESULT GrowByAboutCentre(double DW, double DH) override {
        return Change([&] {
            const double f = GetUnitFactor();
            m_Rect.SetOrigin(m_Rect.MinX() - DW * f / 2, m_Rect.MinY() - DH * f / 2);
            m_Rect.SetSize(m_Rect.Width() + DW * f, m_Rect.Height() + DH * f);
        });
    }
    HRESULT ScaleBy(double Factor) override { return Change([&] { m_Rect = m_Rect * Factor; }); }
    HRESULT ScaleByAboutCentre(double Factor) override {
        return Change([&] {
            // The old size and centre are taken first, because the rectangle is then replaced as a
            // whole. A left edge of 1000 and a width of 4000 have their centre at 3000; with
            // Factor 2 the left edge becomes 3000 - 4000 = -1000 and the width 8000.
            const double w = m_Rect.Width(), h = m_Rect.Height();
            const double cx = m_Rect.MinX() + w / 2, cy = m_Rect.MinY() + h / 2;
            m_Rect = Rectangle(cx - w * Factor / 2, cy - h * Factor / 2, w * Factor, h * Factor);
        });
    }
    // The short names forward to the long ones and so share their frame and null check. They can
    // be read but not set.
    HRESULT get_X(double* pVal) override { return get_Left(pVal); }
    HRESULT get_Y(double* pVal) override { return get_Bottom(pVal); }
    HRESULT get_W(double* pVal) override { return get_Width(pVal); }
    HRESULT get_H(double* pVal) override { return get_Height(pVal); }
    HRESULT ToString(BSTR* pVal) override {
        clsMemberFrame frame;
        if (!pVal) return com::E_POINTER;
        // Unassigned values are divided like any other.
        const double f = GetUnitFactor();
        // The second pair is the size and not the opposite corner: an origin of 1000, 2000 with a
        // size of 3000 by 4000 at a factor of 1000 reads (1,2)-(3x4).
        const std::string text = "(" + ShortestNumber(m_Rect.MinX() / f) + "," + ShortestNumber(m_Rect.MinY() / f) +
                                 ")-(" + ShortestNumber(m_Rect.Width() / f) + "x" +
                                 ShortestNumber(m_Rect.Height() / f) + ")";
        *pVal = AnsiToBSTR(text);
        return S_OK;
    }

    // The reference is to the live member, so it changes with the object and must not outlast it;
    // EngineRectangleOf copies from it.
    const Rectangle& Held() const { return m_Rect; }

    // A rectangle holding `rectangle` that answers `iid` with the caller's only reference;
    // a recycled one when there is one. The object is destroyed when it does not answer.
    static HRESULT Make(const Rectangle& rectangle, REFIID iid, void** out) {
        *out = nullptr;
        clsMapRectangle* made = clsSpares<clsMapRectangle>::Take();
        if (made) {
            // Overwrites what the spare held in its last use.
            made->m_Rect = rectangle;
        } else {
            made = new (std::nothrow) clsMapRectangle(rectangle);
            if (!made) return E_OUTOFMEMORY;
            // Gives a new object the same single count a spare has, so both branches can share the
            // ending: the query raises it to 2 and the Release leaves the caller's 1.
            made->AddRef();  // as a parked one holds
        }
        const HRESULT hr = made->QueryInterface(iid, out);
        if (FAILED(hr)) {
            // Deletes directly instead of releasing, since a Release would let on_final_release
            // park the object.
            delete made;
            return hr;
        }
        made->Release();  // the parked count; the caller holds the one just added
        return hr;
    }

private:
    // Follows the same parking rule as the free-standing point: a rectangle the spares accept
    // stays alive with one count for the next Make.
    ULONG on_final_release() override {
        if (!clsSpares<clsMapRectangle>::Park(this)) return clsAutomationObject::on_final_release();
        return park();
    }

    template <class T>
    static HRESULT Read(T* out, T value) {
        clsMemberFrame frame;
        if (!out) return com::E_POINTER;
        *out = value;
        return S_OK;
    }
    // There is no binding to check here, as there is for points: the rectangle owns its value, so
    // an edit goes ahead and the call succeeds.
    template <class F>
    HRESULT Change(F&& edit) {
        clsMemberFrame frame;
        edit();
        return S_OK;
    }
    // Works on a copy of the other rectangle, so passing a rectangle to itself is well defined. If
    // the argument is not one of this engine's rectangles, nothing is changed.
    template <class F>
    HRESULT WithRectangle(IMapRectangle* other, F&& use) {
        clsMemberFrame frame;
        Rectangle r;
        if (!MapRectangleToRectangle(other, &r)) return E_FAIL;
        use(r);
        return S_OK;
    }
    // The answer is set to false before the argument is looked at, so it has a definite value even
    // when E_FAIL is returned.
    template <class F>
    HRESULT Test(IMapRectangle* other, VARIANT_BOOL* pVal, F&& test) {
        clsMemberFrame frame;
        if (!pVal) return com::E_POINTER;
        *pVal = VARIANT_FALSE;
        Rectangle r;
        if (!MapRectangleToRectangle(other, &r)) return E_FAIL;
        *pVal = ToVariantBool(test(r));
        return S_OK;
    }
    // Stricter than the point members: an argument that yields no core point gives E_FAIL here and
    // is not replaced by an empty point.
    template <class F>
    static HRESULT TestPoints(IMapPoint* first, IMapPoint* second, VARIANT_BOOL* pVal, F&& test) {
        clsMemberFrame frame;
        if (!pVal) return com::E_POINTER;
        *pVal = VARIANT_FALSE;
        clsDPoint a, b;
        if (!CorePointOf(first, &a) || !CorePointOf(second, &b)) return E_FAIL;
        *pVal = ToVariantBool(test(a, b));
        return S_OK;
    }

    // The points of an array of this engine's MapPoints, the array checked as a handle of
    // object pointers; false for anything else, or for any element that is not such a point.
    static bool ReadPointArray(const VARIANT& value, std::vector<clsDPoint>* out) {
        // The type has to match exactly, so an array of variants is refused even if its elements
        // hold points.
        if (value.vt != (com::VT_ARRAY | com::VT_DISPATCH)) return false;
        std::int32_t lower = 0, upper = 0;
        // The element size must be that of a pointer, because the slots are read as object
        // pointers below.
        if (ValidateHAD(value.parray, sizeof(void*), 1, &lower, &upper) != HAD_OK) return false;
        // Both bounds are inclusive and come from the array itself, so an array running from 1 to
        // 3 gives its three elements.
        for (std::int32_t i = lower; i <= upper; ++i) {
            auto* const* slot = static_cast<IDispatch* const*>(HADElementPtr(value.parray, i));
            clsDPoint p;
            // The coordinates are copied out at once, so no reference to the element is taken. On
            // false, out may already hold the points before the bad one, and the caller has to
            // discard them.
            if (!slot || !CorePointOf(*slot, &p)) return false;
            out->push_back(p);
        }
        return true;
    }

    // In core units throughout.
    Rectangle m_Rect;
};

using oainvoke::params::kRetBool;
constexpr com::ParamDesc kRectLBWH[] = {
    {"Left", com::VT_R8}, {"Bottom", com::VT_R8}, {"Width", com::VT_R8}, {"Height", com::VT_R8}};
constexpr com::ParamDesc kRectPoints[] = {{"PointsArray", com::VT_VARIANT}};
constexpr com::ParamDesc kRectLB[] = {{"Left", com::VT_R8}, {"Bottom", com::VT_R8}};
constexpr com::ParamDesc kRectWH[] = {{"Width", com::VT_R8}, {"Height", com::VT_R8}};
constexpr com::ParamDesc kRectXYWH[] = {
    {"X", com::VT_R8}, {"Y", com::VT_R8}, {"Width", com::VT_R8}, {"Height", com::VT_R8}};
// Object parameters are declared as plain dispatch pointers; asking them for the right face is the
// job of the adapters below.
constexpr com::ParamDesc kRectOther[] = {{"Rectangle", com::VT_DISPATCH}};
constexpr com::ParamDesc kRectOtherRetBool[] = {{"Rectangle", com::VT_DISPATCH},
                                                {"pVal", com::VT_BOOL, com::PARAM_RETVAL}};
constexpr com::ParamDesc kRectPointRetBool[] = {{"Point", com::VT_DISPATCH}, {"pVal", com::VT_BOOL, com::PARAM_RETVAL}};
constexpr com::ParamDesc kRectLineRetBool[] = {
    {"Point1", com::VT_DISPATCH}, {"Point2", com::VT_DISPATCH}, {"pVal", com::VT_BOOL, com::PARAM_RETVAL}};
constexpr com::ParamDesc kRectDXDY[] = {{"DX", com::VT_R8}, {"DY", com::VT_R8}};
constexpr com::ParamDesc kRectDWDH[] = {{"DW", com::VT_R8}, {"DH", com::VT_R8}};
constexpr com::ParamDesc kRectFactor[] = {{"Factor", com::VT_R8}};

// Object arguments as a script passes them: any object, asked for the face. A foreign object
// that answers it is still refused by the member.
template <class I>
com::Ptr<I> ArgumentFace(const com::Call& c, UINT i, REFIID iid) {
    // The caller gets a counted pointer. As a temporary it lives to the end of the full
    // expression, so the raw pointer taken from it with get() stays good for the whole method
    // call.
    return com::Ptr<I>::query(c.arg(i).punkVal, iid);
}
template <HRESULT (clsMapRectangle::*Method)(IMapRectangle*)>
HRESULT WithRect(void* self, const com::Call& c) {
    return (static_cast<clsMapRectangle*>(self)->*Method)(ArgumentFace<IMapRectangle>(c, 0, IID_IMapRectangle).get());
}
// Serves both point and rectangle arguments: the interface type chooses the signature of the
// method as well as the identifier to query for.
template <class I, HRESULT (clsMapRectangle::*Method)(I*, VARIANT_BOOL*)>
HRESULT WithFaceGivesBool(void* self, const com::Call& c) {
    const REFIID iid = std::is_same_v<I, IMapPoint> ? IID_IMapPoint : IID_IMapRectangle;
    VARIANT_BOOL value = VARIANT_FALSE;
    const HRESULT hr = (static_cast<clsMapRectangle*>(self)->*Method)(ArgumentFace<I>(c, 0, iid).get(), &value);
    if (SUCCEEDED(hr)) c.return_bool(value != VARIANT_FALSE);
    return hr;
}
// Stands apart from the template above because it has two object arguments to query.
HRESULT ClipsLineInvoke(void* self, const com::Call& c) {
    VARIANT_BOOL value = VARIANT_FALSE;
    const HRESULT hr = static_cast<clsMapRectangle*>(self)->ClipsLineInclusive(
        ArgumentFace<IMapPoint>(c, 0, IID_IMapPoint).get(), ArgumentFace<IMapPoint>(c, 1, IID_IMapPoint).get(), &value);
    if (SUCCEEDED(hr)) c.return_bool(value != VARIANT_FALSE);
    return hr;
}

using R = clsMapRectangle;
// A short name that keeps the rows below readable.
constexpr auto R8 = com::VT_R8;

// Follows the layout of the point's table. X, Y, W and H have a GET row and no PUT row, which
// makes them read-only for scripts.
constexpr com::Member kRectMembers[] = {
    {"Left", AUTO, GET, kRetDouble, &Gives<&R::get_Left, R8>},
    {"Left", AUTO, PUT, kInDouble, &Takes<&R::put_Left, R8>},
    {"Bottom", AUTO, GET, kRetDouble, &Gives<&R::get_Bottom, R8>},
    {"Bottom", AUTO, PUT, kInDouble, &Takes<&R::put_Bottom, R8>},
    {"Width", AUTO, GET, kRetDouble, &Gives<&R::get_Width, R8>},
    {"Width", AUTO, PUT, kInDouble, &Takes<&R::put_Width, R8>},
    {"Height", AUTO, GET, kRetDouble, &Gives<&R::get_Height, R8>},
    {"Height", AUTO, PUT, kInDouble, &Takes<&R::put_Height, R8>},
    {"Set", AUTO, FUNC, kRectLBWH, &Does<&R::Set, R8, R8, R8, R8>},
    {"SetToEnclose", AUTO, FUNC, kRectPoints, &Does<&R::SetToEnclose, com::VT_VARIANT>},
    {"SetOrigin", AUTO, FUNC, kRectLB, &Does<&R::SetOrigin, R8, R8>},
    {"SetSize", AUTO, FUNC, kRectWH, &Does<&R::SetSize, R8, R8>},
    {"SetInfinite", AUTO, FUNC, {}, &Does<&R::SetInfinite>},
    {"IsInfinite", AUTO, FUNC, kRetBool, &Gives<&R::IsInfinite, com::VT_BOOL>},
    {"SetEmpty", AUTO, FUNC, {}, &Does<&R::SetEmpty>},
    {"IsEmpty", AUTO, FUNC, kRetBool, &Gives<&R::IsEmpty, com::VT_BOOL>},
    {"SetCentreAndSize", AUTO, FUNC, kRectXYWH, &Does<&R::SetCentreAndSize, R8, R8, R8, R8>},
    {"CentreX", AUTO, FUNC, kRetDouble, &Gives<&R::CentreX, R8>},
    {"CentreY", AUTO, FUNC, kRetDouble, &Gives<&R::CentreY, R8>},
    {"Union", AUTO, FUNC, kRectOther, &WithRect<&R::Union>},
    {"Intersection", AUTO, FUNC, kRectOther, &WithRect<&R::Intersection>},
    {"IntersectsExclusive", AUTO, FUNC, kRectOtherRetBool, &WithFaceGivesBool<IMapRectangle, &R::IntersectsExclusive>},
    {"IntersectsInclusive", AUTO, FUNC, kRectOtherRetBool, &WithFaceGivesBool<IMapRectangle, &R::IntersectsInclusive>},
    {"ContainsExclusive", AUTO, FUNC, kRectOtherRetBool, &WithFaceGivesBool<IMapRectangle, &R::ContainsExclusive>},
    {"ContainsInclusive", AUTO, FUNC, kRectOtherRetBool, &WithFaceGivesBool<IMapRectangle, &R::ContainsInclusive>},
    {"ContainsPointExclusive", AUTO, FUNC, kRectPointRetBool,
     &WithFaceGivesBool<IMapPoint, &R::ContainsPointExclusive>},
    {"ContainsPointInclusive", AUTO, FUNC, kRectPointRetBool,
     &WithFaceGivesBool<IMapPoint, &R::ContainsPointInclusive>},
    {"ClipsLineInclusive", AUTO, FUNC, kRectLineRetBool, &ClipsLineInvoke},
    {"OffsetBy", AUTO, FUNC, kRectDXDY, &Does<&R::OffsetBy, R8, R8>},
    {"GrowBy", AUTO, FUNC, kRectDWDH, &Does<&R::GrowBy, R8, R8>},
    {"GrowByAboutCentre", AUTO, FUNC, kRectDWDH, &Does<&R::GrowByAboutCentre, R8, R8>},
    {"ScaleBy", AUTO, FUNC, kRectFactor, &Does<&R::ScaleBy, R8>},
    {"ScaleByAboutCentre", AUTO, FUNC, kRectFactor, &Does<&R::ScaleByAboutCentre, R8>},
    {"X", AUTO, GET, kRetDouble, &Gives<&R::get_X, R8>},
    {"Y", AUTO, GET, kRetDouble, &Gives<&R::get_Y, R8>},
    {"W", AUTO, GET, kRetDouble, &Gives<&R::get_W, R8>},
    {"H", AUTO, GET, kRetDouble, &Gives<&R::get_H, R8>},
    {"ToString", AUTO, FUNC, kRetText, &Gives<&R::ToString, com::VT_BSTR>},
};

constexpr auto kRectFuncs = com::describe_members(kRectMembers);
const com::InterfaceDesc kIMapRectangleDesc{"IMapRectangle", IID_IMapRectangle, com::InterfaceKind::Dual, kRectFuncs};
const com::ImplDesc kMapRectangleFaces[] = {{&kIMapRectangleDesc, com::IMPLTYPEFLAG_FDEFAULT}};
const com::CoClassDesc kMapRectangleClassDesc{"MapRectangle", CLSID_MapRectangle, true, kMapRectangleFaces,
                                              "MapRectangle Class"};

const com::MemberTable& clsMapRectangle::member_table() {
    // Built once, on first use, and shared by all rectangles.
    static const com::MemberTable table(kRectMembers, &kIMapRectangleDesc);
    return table;
}

const clsOrbelCoreEntry kIMapRectangleEntry(kIMapRectangleDesc, &clsMapRectangle::member_table);
const clsOrbelCoreEntry kMapRectangleClassEntry(kMapRectangleClassDesc);

}  // namespace
}  // namespace oapoint

using oapoint::clsMapListPoint;
using oapoint::clsMapPoint;
using oapoint::clsMapPointBase;
using oapoint::clsMapRectangle;
using oapoint::clsMapVertexPoint;

double GetUnitFactor() { return oapoint::g_UnitFactor; }
// Stores the number as given and leaves existing objects alone. A rectangle with its centre at
// 2000 reports 2 at a factor of 1000 and 4 after a change to 500.
void SetUnitFactor(double factor) { oapoint::g_UnitFactor = factor; }

// The caller owns one reference to the result; null when no object could be made.
IMapPoint* NewMapPoint(const clsDPoint& point) {
    void* made = nullptr;
    if (FAILED(clsMapPoint::Make(point, IID_IMapPoint, &made))) return nullptr;
    return static_cast<IMapPoint*>(made);
}

IMapRectangle* NewMapRectangle(const Rectangle& rectangle) {
    void* made = nullptr;
    if (FAILED(clsMapRectangle::Make(rectangle, IID_IMapRectangle, &made))) return nullptr;
    return static_cast<IMapRectangle*>(made);
}

// An index of UNASSIGNED_LONG stands for the last vertex. The index is not checked here: one
// outside the object gives a point whose members answer E_FAIL until such a vertex exists.
IMapPoint* NewMapPointOfFeature(clsDrawnObject* object, std::int32_t index) {
    if (!object) return nullptr;
    com::Ptr<IUnknown> wrapper;
    // Holds the object's wrapper and not its bare address, because the wrapper can later tell that
    // the object is gone.
    if (FAILED(object->GetInterface(IID_IUnknown, wrapper.put_void())) || !wrapper) return nullptr;
    // detach hands the reference to the caller, so the smart pointer does not release it on the
    // way out.
    return com::make_object<clsMapVertexPoint>(std::move(wrapper), index).detach();
}

// The holder is borrowed and the owner retained. The caller gets one reference, or null when
// memory runs out.
IMapPoint* NewMapListPoint(clsPointListHolder* holder, std::int32_t index, IUnknown* owner) {
    auto* made = new (std::nothrow) clsMapListPoint(holder, index, owner);
    if (!made) return nullptr;
    // A newly allocated point has no count of its own, so the caller's reference is added by hand.
    made->AddRef();
    return made;
}

// A null out is refused before the lookup, which writes through it unchecked.
bool MapPointToPoint(IMapPoint* point, clsDPoint* out) { return out && oapoint::CorePointOf(point, out); }

const com::ModuleClass& MapPointModuleClass() {
    // Has to be declared before the entry, which keeps a pointer to its characters. Both are
    // static, so the pointer stays good as long as the entry is used.
    static const std::string script = [] {
        com::ClassScript c;
        c.clsid = CLSID_MapPoint.to_string();
        c.progId = "MapPoint.MapPoint";
        c.title = "MapPoint Class";
        c.typeLib = LIBID_OrbelCore.to_string();
        return com::class_registry_script(c);
    }();
    static const com::ModuleClass entry{CLSID_MapPoint,
                                        [](com::ModuleState&, IUnknown* outer, IUnknown** object) -> HRESULT {
                                            if (!object) return com::E_POINTER;
                                            *object = nullptr;
                                            // These objects cannot be part of an outer object, so
                                            // a request for that is turned down before anything is
                                            // made.
                                            if (outer) return com::CLASS_E_NOAGGREGATION;
                                            void* made = nullptr;
                                            // Passing a default-constructed point also clears a
                                            // recycled object, so a client that creates a point
                                            // does not see old coordinates. If Make fails, made is
                                            // null and so is the object returned.
                                            const HRESULT hr = clsMapPoint::Make(clsDPoint(), IID_IUnknown, &made);
                                            *object = static_cast<IUnknown*>(made);
                                            return hr;
                                        },
                                        false, script.c_str()};
    return entry;
}

const com::ModuleClass& MapRectangleModuleClass() {
    // As with the point, the text must exist before the entry that points into it.
    static const std::string script = [] {
        com::ClassScript c;
        c.clsid = CLSID_MapRectangle.to_string();
        c.progId = "MapRectangle.MapRectangle";
        c.title = "MapRectangle Class";
        c.typeLib = LIBID_OrbelCore.to_string();
        return com::class_registry_script(c);
    }();
    static const com::ModuleClass entry{CLSID_MapRectangle,
                                        [](com::ModuleState&, IUnknown* outer, IUnknown** object) -> HRESULT {
                                            if (!object) return com::E_POINTER;
                                            *object = nullptr;
                                            if (outer) return com::CLASS_E_NOAGGREGATION;
                                            // A recycled rectangle starts again as the null one.
                                            void* made = nullptr;
                                            // Asks for IUnknown because the result is cast
                                            // straight to that type below.
                                            const HRESULT hr = clsMapRectangle::Make(Rectangle(), IID_IUnknown, &made);
                                            *object = static_cast<IUnknown*>(made);
                                            return hr;
                                        },
                                        false, script.c_str()};
    return entry;
}

// Gives a copy in core units. An object of another class, or a null out, answers false with
// nothing written.
bool EngineRectangleOf(IUnknown* rectangle, Rectangle* out) {
    const clsMapRectangle* found = ObjectOfClass<clsMapRectangle>(rectangle);
    if (!out || !found) return false;
    *out = found->Held();
    return true;
}

// Holding an IMapRectangle is not enough: the object must also be this engine's own class, so
// foreign implementations are refused.
bool MapRectangleToRectangle(IMapRectangle* rectangle, Rectangle* out) { return EngineRectangleOf(rectangle, out); }
