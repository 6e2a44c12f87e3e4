#include "core/automation/OAPOINT.h"

#include <utility>
#include <vector>

#include "core/automation/OABASE.h"
#include "core/automation/OAWRAP.h"
#include "core/objects/DRAWNOBJ.h"
#include "platform/com/automation.h"
#include "platform/com/object.h"

namespace {

using platform::com::InterfaceMap;

double g_UnitFactor = 1000.0;


class clsMapPoint final : public platform::com::ObjectBase<clsMapPoint, IMapPoint> {
public:
    explicit clsMapPoint(const clsDPoint& point) : m_Point(point) {}

    HRESULT get_X(double* value) override { return Get(m_Point.x, value); }
    HRESULT put_X(double value) override { m_Point.x = ToCoreUnits(value); return S_OK; }
    HRESULT get_Y(double* value) override { return Get(m_Point.y, value); }
    HRESULT put_Y(double value) override { m_Point.y = ToCoreUnits(value); return S_OK; }
    HRESULT get_Z(double* value) override { return Get(m_Point.z, value); }
    HRESULT put_Z(double value) override { m_Point.z = ToCoreUnits(value); return S_OK; }

    static InterfaceMap interface_map() {
        static constexpr platform::com::InterfaceEntry entries[] = {
            platform::com::own<clsMapPoint, IMapPoint>(IID_IMapPoint)};
        return entries;
    }

private:
    static HRESULT Get(double ordinate, double* value) {
        if (!value) return E_POINTER;
        *value = ToInterfaceUnits(ordinate);
        return S_OK;
    }
    clsDPoint m_Point;
};

// A point of a drawn object, found again on every call through the object's wrapper, which
// forgets the object when it is destroyed.
class clsFeatureMapPoint final : public platform::com::ObjectBase<clsFeatureMapPoint, IMapPoint> {
public:
    clsFeatureMapPoint(platform::com::Ptr<IUnknown> wrapper, std::int32_t index)
        : m_Wrapper(std::move(wrapper)), m_nIndex(index) {}

    HRESULT get_X(double* value) override { return Get(&clsDPoint::x, value); }
    HRESULT put_X(double value) override { return Put(&clsDPoint::x, value); }
    HRESULT get_Y(double* value) override { return Get(&clsDPoint::y, value); }
    HRESULT put_Y(double value) override { return Put(&clsDPoint::y, value); }
    HRESULT get_Z(double* value) override { return Get(&clsDPoint::z, value); }
    HRESULT put_Z(double value) override { return Put(&clsDPoint::z, value); }

    static InterfaceMap interface_map() {
        static constexpr platform::com::InterfaceEntry entries[] = {
            platform::com::own<clsFeatureMapPoint, IMapPoint>(IID_IMapPoint)};
        return entries;
    }

private:
    // The object and the point's index in it; null when either is gone.
    clsDrawnObject* Object(std::int32_t* index, clsDPoint* point) const {
        clsDrawnObject* object = DrawnObjectBehind(m_Wrapper.get());
        if (!object) return nullptr;
        *index = m_nIndex == UNASSIGNED_LONG ? object->GetCount() - 1 : m_nIndex;
        if (*index < 0 || *index >= object->GetCount() || object->GetPoint(*index, point) != 0) return nullptr;
        return object;
    }
    HRESULT Get(double clsDPoint::*ordinate, double* value) const {
        if (!value) return E_POINTER;
        std::int32_t index = 0;
        clsDPoint point;
        if (!Object(&index, &point)) return E_FAIL;
        *value = ToInterfaceUnits(point.*ordinate);
        return S_OK;
    }
    HRESULT Put(double clsDPoint::*ordinate, double value) {
        std::int32_t index = 0;
        clsDPoint point;
        clsDrawnObject* object = Object(&index, &point);
        if (!object) return E_FAIL;
        point.*ordinate = ToCoreUnits(value);
        object->SetPoint(index, point);
        return S_OK;
    }

    platform::com::Ptr<IUnknown> m_Wrapper;
    std::int32_t m_nIndex;
};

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

namespace com = platform::com;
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

double GetUnitFactor() { return g_UnitFactor; }
void SetUnitFactor(double factor) { g_UnitFactor = factor; }

IMapPoint* NewMapPoint(const clsDPoint& point) {
    return platform::com::make_object<clsMapPoint>(point).detach();
}

IMapRectangle* NewMapRectangle(const Rectangle& rectangle) {
    return platform::com::make_object<clsMapRectangle>(rectangle).detach();
}

IMapPoint* NewMapPointOfFeature(clsDrawnObject* object, std::int32_t index) {
    if (!object) return nullptr;
    platform::com::Ptr<IUnknown> wrapper;
    if (FAILED(object->GetInterface(IID_IUnknown, wrapper.put_void())) || !wrapper) return nullptr;
    return platform::com::make_object<clsFeatureMapPoint>(std::move(wrapper), index).detach();
}

bool MapPointToPoint(IMapPoint* point, clsDPoint* out) {
    if (!point || !out) return false;
    double x = 0.0, y = 0.0, z = 0.0;
    if (FAILED(point->get_X(&x)) || FAILED(point->get_Y(&y)) || FAILED(point->get_Z(&z))) return false;
    *out = clsDPoint(x, y, z, DEFAULT_PRECISION);
    return true;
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

// ---- to be built ----
IMapPoint* NewMapListPoint(clsPointListHolder*, std::int32_t) { return nullptr; }
