#include "core/automation/OAPOINT.h"

#include <charconv>
#include <cmath>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "core/automation/OABASE.h"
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

double g_UnitFactor = 1000.0;


// The three points share every member; they differ only in where the point lives.
class clsMapPointBase : public clsAutomationObject<clsMapPointBase, IMapPoint, IID_IMapPoint, CLSID_MapPoint> {
public:
    static const com::MemberTable& member_table();

    // True while the point is bound to something.
    virtual bool IsValid() const = 0;
    // The point in core units; called only while valid.
    virtual clsDPoint GetPoint() const = 0;
    // Stores a point given in core units.
    virtual HRESULT SetPoint(const clsDPoint& point) = 0;

    HRESULT get_X(double* value) override { return Read(value, [](const clsDPoint& p) { return p.x; }); }
    HRESULT put_X(double value) override { return Change([&](clsDPoint& p) { p.x = ToCoreUnits(value); }); }
    HRESULT get_Y(double* value) override { return Read(value, [](const clsDPoint& p) { return p.y; }); }
    HRESULT put_Y(double value) override { return Change([&](clsDPoint& p) { p.y = ToCoreUnits(value); }); }
    HRESULT get_Z(double* value) override { return Read(value, [](const clsDPoint& p) { return p.z; }); }
    HRESULT put_Z(double value) override { return Change([&](clsDPoint& p) { p.z = ToCoreUnits(value); }); }

    HRESULT Set(double X, double Y, VARIANT Z) override {
        return Member([&] {
            double z = 0.0;
            if (!ReadOptionalDouble(Z, UNASSIGNED_DOUBLE, &z)) return E_FAIL;
            return SetPoint(Scaled(X, Y, z));
        });
    }
    HRESULT SetFrom(IMapPoint* SourcePoint) override {
        return Member([&] { return SetPoint(PointOrEmpty(SourcePoint)); });
    }
    HRESULT Offset(double DX, double DY, VARIANT DZ) override {
        return Member([&] {
            double dz = 0.0;
            if (!ReadOptionalDouble(DZ, 0.0, &dz)) return E_FAIL;
            const double f = GetUnitFactor();
            clsDPoint p = GetPoint();
            p.Offset(DX * f, DY * f, dz * f);
            return SetPoint(p);
        });
    }
    HRESULT OffsetPolar(double Angle, double Distance) override {
        return Change([&](clsDPoint& p) {
            const double a = BinaryAngleToRadians(DegreesToBinaryAngle(Angle));
            const double d = Distance * GetUnitFactor();
            p.x += std::cos(a) * d;
            p.y += std::sin(a) * d;
        });
    }
    HRESULT IsCoincident(double X, double Y, VARIANT Z, VARIANT_BOOL* pVal) override {
        return Result(pVal, [&] {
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
    HRESULT DistanceTo(double X, double Y, VARIANT Z, double* pVal) override {
        return Result(pVal, [&] {
            const clsDPoint p = GetPoint();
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
    HRESULT BearingTo(double X, double Y, double* pVal) override {
        return Result(pVal, [&] {
            *pVal = BinaryAngleToDegrees(GetPoint().BinaryAngleTo(Scaled(X, Y, UNASSIGNED_DOUBLE)));
            return S_OK;
        });
    }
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
    HRESULT MidPoint(double X, double Y, VARIANT Z, IMapPoint** pVal) override {
        return Result(pVal, [&] {
            double z = 0.0;
            if (!ReadOptionalDouble(Z, UNASSIGNED_DOUBLE, &z)) return E_FAIL;
            *pVal = NewMapPoint(GetPoint().Interpolate(Scaled(X, Y, z), 0.5));
            return S_OK;
        });
    }
    HRESULT MidPointBetween(IMapPoint* Other, VARIANT Fraction, IMapPoint** pVal) override {
        return Result(pVal, [&] {
            double t = 0.0;
            if (!ReadOptionalDouble(Fraction, 0.5, &t)) return E_FAIL;
            *pVal = NewMapPoint(GetPoint().Interpolate(PointOrEmpty(Other), t));
            return S_OK;
        });
    }
    HRESULT Round() override { return Change([](clsDPoint& p) { p.Round(); }); }
    HRESULT Truncate() override { return Change([](clsDPoint& p) { p.Truncate(); }); }
    HRESULT ToString(BSTR* pVal) override {
        return Result(pVal, [&] {
            const clsDPoint p = GetPoint();
            const std::string text = "(" + Shortest(ToInterfaceUnits(p.x)) + "," + Shortest(ToInterfaceUnits(p.y)) + ")";
            *pVal = AnsiToBSTR(text);
            return S_OK;
        });
    }

private:
    // Every member's frame: E_FAIL, nothing run, while the point is bound to nothing.
    template <class F>
    HRESULT Member(F&& body) {
        clsMemberFrame frame;
        if (!IsValid()) return E_FAIL;
        return body();
    }
    template <class T, class F>
    HRESULT Result(T* out, F&& body) {
        clsMemberFrame frame;
        if (!out) return com::E_POINTER;
        *out = T{};
        if (!IsValid()) return E_FAIL;
        return body();
    }
    template <class F>
    HRESULT Read(double* value, F&& ordinate) {
        return Result(value, [&] {
            *value = ToInterfaceUnits(ordinate(GetPoint()));
            return S_OK;
        });
    }
    template <class F>
    HRESULT Change(F&& edit) {
        return Member([&] {
            clsDPoint p = GetPoint();
            edit(p);
            return SetPoint(p);
        });
    }

    static clsDPoint Scaled(double x, double y, double z) {
        return clsDPoint(ToCoreUnits(x), ToCoreUnits(y), ToCoreUnits(z), DEFAULT_PRECISION);
    }
    // An optional number: the fallback when left out; false when it does not convert.
    static clsDPoint PointOrEmpty(IMapPoint* other) {
        clsDPoint p;
        MapPointToPoint(other, &p);
        return p;
    }
    static std::string Shortest(double value) {
        char buffer[32];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        return std::string(buffer, result.ptr);
    }
};

// A free-standing point, recycled through clsSpares.
class clsMapPoint final : public clsMapPointBase {
public:
    explicit clsMapPoint(const clsDPoint& point) : m_Point(point) {}

    bool IsValid() const override { return true; }
    clsDPoint GetPoint() const override { return m_Point; }
    HRESULT SetPoint(const clsDPoint& point) override {
        m_Point = point;
        return S_OK;
    }

    // A point holding `point` that answers `iid` with the caller's only reference.
    static HRESULT Make(const clsDPoint& point, REFIID iid, void** out) {
        *out = nullptr;
        if (clsMapPoint* spare = clsSpares<clsMapPoint>::Take()) {
            spare->m_Point = point;
            const HRESULT hr = spare->QueryInterface(iid, out);
            spare->Release();  // the parked count; the caller holds the one just added
            return hr;
        }
        auto* made = new (std::nothrow) clsMapPoint(point);
        if (!made) return E_OUTOFMEMORY;
        const HRESULT hr = made->QueryInterface(iid, out);
        if (FAILED(hr)) delete made;
        return hr;
    }

private:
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
    clsMapListPoint(clsPointListHolder* holder, std::int32_t index, IUnknown* owner)
        : m_pHolder(holder), m_nIndex(index), m_Owner(com::Ptr<IUnknown>::retain_raw(owner)) {
        m_bFollowsOwner = m_pHolder && OwnersHolder() == m_pHolder;
    }

    bool IsValid() const override {
        const clsPointListHolder* holder = Holder();
        return holder && holder->GetList();
    }
    clsDPoint GetPoint() const override {
        clsDPoint point;
        const clsPointList* list = Holder()->GetList();
        if (m_nIndex >= 0 && m_nIndex < list->GetCount()) list->GetPoint(m_nIndex, &point);
        return point;
    }
    HRESULT SetPoint(const clsDPoint& point) override {
        if (m_nIndex < 0) return com::E_INVALIDARG;
        Holder()->GetMutableList()->SetPoint(m_nIndex, point);
        return S_OK;
    }

private:
    // A point of a collection over a feature's geometry finds the geometry again through the
    // collection on each call, and none once the feature is gone: the holder it was given may
    // have gone with the feature.
    clsPointListHolder* Holder() const { return m_bFollowsOwner ? OwnersHolder() : m_pHolder; }
    clsPointListHolder* OwnersHolder() const {
        com::Ptr<IMapPoints> collection;
        if (!m_Owner || FAILED(m_Owner->QueryInterface(IID_IMapPoints, reinterpret_cast<void**>(collection.put()))))
            return nullptr;
        clsPointListHolder* holder = nullptr;
        return GetPointListOfMapPoints(collection.get(), &holder) ? holder : nullptr;
    }

    clsPointListHolder* m_pHolder;
    std::int32_t m_nIndex;
    com::Ptr<IUnknown> m_Owner;
    bool m_bFollowsOwner = false;
};

// A vertex of a drawn object, found again on every call through the object's wrapper,
// which forgets the object when it is destroyed.
class clsMapVertexPoint final : public clsMapPointBase {
public:
    clsMapVertexPoint(com::Ptr<IUnknown> wrapper, std::int32_t index) : m_Wrapper(std::move(wrapper)), m_nIndex(index) {}

    bool IsValid() const override {
        std::int32_t index = 0;
        return Object(&index) != nullptr;
    }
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
        clsDrawnObject* object = DrawnObjectBehind(m_Wrapper.get());
        if (!object) return nullptr;
        *index = m_nIndex == UNASSIGNED_LONG ? object->GetCount() - 1 : m_nIndex;
        return *index >= 0 && *index < object->GetCount() ? object : nullptr;
    }

    com::Ptr<IUnknown> m_Wrapper;
    std::int32_t m_nIndex;
};

using oainvoke::params::kRetDouble;
using oainvoke::params::kRetText;
constexpr com::ParamDesc kInDouble[] = {{"pVal", com::VT_R8}};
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
constexpr com::ParamDesc kBetween[] = {{"Other", com::VT_DISPATCH},
                                       {"Fraction", com::VT_VARIANT, com::PARAM_OPTIONAL},
                                       {"pVal", com::VT_DISPATCH, com::PARAM_RETVAL}};

// A point argument as a script passes it: any object, asked for the point's face.
template <HRESULT (clsMapPointBase::*Method)(IMapPoint*)>
HRESULT WithPoint(void* self, const com::Call& c) {
    auto point = com::Ptr<IMapPoint>::query(c.arg(0).punkVal, IID_IMapPoint);
    return (static_cast<clsMapPointBase*>(self)->*Method)(point.get());
}
template <HRESULT (clsMapPointBase::*Method)(IMapPoint*, double*)>
HRESULT WithPointGives(void* self, const com::Call& c) {
    auto point = com::Ptr<IMapPoint>::query(c.arg(0).punkVal, IID_IMapPoint);
    double value = 0.0;
    const HRESULT hr = (static_cast<clsMapPointBase*>(self)->*Method)(point.get(), &value);
    if (SUCCEEDED(hr)) c.return_r8(value);
    return hr;
}
HRESULT MidPointBetweenInvoke(void* self, const com::Call& c) {
    auto point = com::Ptr<IMapPoint>::query(c.arg(0).punkVal, IID_IMapPoint);
    IMapPoint* made = nullptr;
    const HRESULT hr = static_cast<clsMapPointBase*>(self)->MidPointBetween(point.get(), c.arg(1), &made);
    if (SUCCEEDED(hr)) oainvoke::Store<com::VT_DISPATCH>(c, static_cast<IDispatch*>(made));
    return hr;
}

using oainvoke::Calls;
using oainvoke::Does;
using oainvoke::Gives;
using oainvoke::Takes;
using D = clsMapPointBase;
using namespace oainvoke::kinds;

const com::Member kPointMembers[] = {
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

constexpr auto kPointFuncs = com::describe_members(kPointMembers);
const com::InterfaceDesc kIMapPointDesc{"IMapPoint", IID_IMapPoint, com::InterfaceKind::Dual, kPointFuncs};
const com::ImplDesc kMapPointFaces[] = {{&kIMapPointDesc, com::IMPLTYPEFLAG_FDEFAULT}};
const com::CoClassDesc kMapPointClassDesc{"MapPoint", CLSID_MapPoint, true, kMapPointFaces, "MapPoint Class"};

const com::MemberTable& clsMapPointBase::member_table() {
    static const com::MemberTable table(kPointMembers, &kIMapPointDesc);
    return table;
}

const clsOrbelCoreEntry kIMapPointEntry(kIMapPointDesc, &clsMapPointBase::member_table);
const clsOrbelCoreEntry kMapPointClassEntry(kMapPointClassDesc);

// Late-bound hosts (the map control's Panned event) reach the rectangle through IDispatch.
class clsMapRectangle final
    : public platform::com::ObjectBase<clsMapRectangle, IMapRectangle,
                                       platform::com::DispatchImpl<clsMapRectangle>> {
public:
    explicit clsMapRectangle(const Rectangle& rectangle) : m_Rect(rectangle) {}

    HRESULT get_Left(double* value) override { return Get(m_Rect.MinX(), value); }
    HRESULT put_Left(double value) override { m_Rect.SetOriginX(ToCoreUnits(value)); return S_OK; }
    HRESULT get_Bottom(double* value) override { return Get(m_Rect.MinY(), value); }
    HRESULT put_Bottom(double value) override { m_Rect.SetOriginY(ToCoreUnits(value)); return S_OK; }
    HRESULT get_Width(double* value) override { return Get(m_Rect.Width(), value); }
    HRESULT put_Width(double value) override { m_Rect.SetWidth(ToCoreUnits(value)); return S_OK; }
    HRESULT get_Height(double* value) override { return Get(m_Rect.Height(), value); }
    HRESULT put_Height(double value) override { m_Rect.SetHeight(ToCoreUnits(value)); return S_OK; }

    static InterfaceMap interface_map() {
        static constexpr platform::com::InterfaceEntry entries[] = {
            platform::com::own<clsMapRectangle, IMapRectangle>(IID_IMapRectangle),
            platform::com::own<clsMapRectangle, platform::com::IDispatch>(platform::com::IID_IDispatch),
            platform::com::raw_identity<clsMapRectangle, &clsMapRectangle::Identity>(CLSID_MapRectangle)};
        return entries;
    }
    static const platform::com::MemberTable& member_table();
    static void* Identity(clsMapRectangle& self) { return &self; }
    const Rectangle& Held() const { return m_Rect; }

private:
    static HRESULT Get(double ordinate, double* value) {
        if (!value) return E_POINTER;
        *value = ToInterfaceUnits(ordinate);
        return S_OK;
    }
    Rectangle m_Rect;
};

constexpr com::ParamDesc kRectRet[] = {{"value", com::VT_R8, com::PARAM_RETVAL}};
constexpr com::ParamDesc kRectIn[] = {{"value", com::VT_R8}};

template <HRESULT (clsMapRectangle::*Getter)(double*)>
HRESULT RectGet(void* self, const com::Call& call) {
    double value = 0.0;
    const HRESULT hr = (static_cast<clsMapRectangle*>(self)->*Getter)(&value);
    if (SUCCEEDED(hr)) call.return_r8(value);
    return hr;
}
template <HRESULT (clsMapRectangle::*Putter)(double)>
HRESULT RectPut(void* self, const com::Call& call) {
    return (static_cast<clsMapRectangle*>(self)->*Putter)(call.r8(0));
}

const com::Member kRectMembers[] = {
    {"Left", com::DISPID_AUTO, com::INVOKE_PROPERTYGET, kRectRet, &RectGet<&clsMapRectangle::get_Left>},
    {"Left", com::DISPID_AUTO, com::INVOKE_PROPERTYPUT, kRectIn, &RectPut<&clsMapRectangle::put_Left>},
    {"Bottom", com::DISPID_AUTO, com::INVOKE_PROPERTYGET, kRectRet, &RectGet<&clsMapRectangle::get_Bottom>},
    {"Bottom", com::DISPID_AUTO, com::INVOKE_PROPERTYPUT, kRectIn, &RectPut<&clsMapRectangle::put_Bottom>},
    {"Width", com::DISPID_AUTO, com::INVOKE_PROPERTYGET, kRectRet, &RectGet<&clsMapRectangle::get_Width>},
    {"Width", com::DISPID_AUTO, com::INVOKE_PROPERTYPUT, kRectIn, &RectPut<&clsMapRectangle::put_Width>},
    {"Height", com::DISPID_AUTO, com::INVOKE_PROPERTYGET, kRectRet, &RectGet<&clsMapRectangle::get_Height>},
    {"Height", com::DISPID_AUTO, com::INVOKE_PROPERTYPUT, kRectIn, &RectPut<&clsMapRectangle::put_Height>},
};

const com::MemberTable& clsMapRectangle::member_table() {
    static const com::MemberTable table(kRectMembers);
    return table;
}

}  // namespace
}  // namespace oapoint

using oapoint::clsMapListPoint;
using oapoint::clsMapPoint;
using oapoint::clsMapPointBase;
using oapoint::clsMapRectangle;
using oapoint::clsMapVertexPoint;

double GetUnitFactor() { return oapoint::g_UnitFactor; }
void SetUnitFactor(double factor) { oapoint::g_UnitFactor = factor; }

IMapPoint* NewMapPoint(const clsDPoint& point) {
    void* made = nullptr;
    if (FAILED(clsMapPoint::Make(point, IID_IMapPoint, &made))) return nullptr;
    return static_cast<IMapPoint*>(made);
}

IMapRectangle* NewMapRectangle(const Rectangle& rectangle) {
    return platform::com::make_object<clsMapRectangle>(rectangle).detach();
}

IMapPoint* NewMapPointOfFeature(clsDrawnObject* object, std::int32_t index) {
    if (!object) return nullptr;
    com::Ptr<IUnknown> wrapper;
    if (FAILED(object->GetInterface(IID_IUnknown, wrapper.put_void())) || !wrapper) return nullptr;
    return com::make_object<clsMapVertexPoint>(std::move(wrapper), index).detach();
}

IMapPoint* NewMapListPoint(clsPointListHolder* holder, std::int32_t index, IUnknown* owner) {
    auto* made = new (std::nothrow) clsMapListPoint(holder, index, owner);
    if (!made) return nullptr;
    made->AddRef();
    return made;
}

bool MapPointToPoint(IMapPoint* point, clsDPoint* out) {
    if (!out) return false;
    clsMapPointBase* found = ObjectOfClass<clsMapPointBase>(point);
    if (!found || !found->IsValid()) return false;
    *out = found->GetPoint();
    return true;
}

const com::ModuleClass& MapPointModuleClass() {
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
                                            if (outer) return com::CLASS_E_NOAGGREGATION;
                                            void* made = nullptr;
                                            const HRESULT hr = clsMapPoint::Make(clsDPoint(), IID_IUnknown, &made);
                                            *object = static_cast<IUnknown*>(made);
                                            return hr;
                                        },
                                        false, script.c_str()};
    return entry;
}

bool EngineRectangleOf(IUnknown* rectangle, Rectangle* out) {
    void* found = nullptr;
    if (!out || FAILED(SafeQueryInterface(rectangle, CLSID_MapRectangle, &found)) || !found) return false;
    *out = static_cast<const clsMapRectangle*>(found)->Held();
    return true;
}

bool MapRectangleToRectangle(IMapRectangle* rectangle, Rectangle* out) {
    if (!rectangle || !out) return false;
    double left = 0.0, bottom = 0.0, width = 0.0, height = 0.0;
    if (FAILED(rectangle->get_Left(&left)) || FAILED(rectangle->get_Bottom(&bottom)) ||
        FAILED(rectangle->get_Width(&width)) || FAILED(rectangle->get_Height(&height)))
        return false;
    *out = Rectangle(left, bottom, width, height);
    return true;
}
