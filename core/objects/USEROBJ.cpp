#include "core/objects/USEROBJ.h"

#include "core/view/MAPUSER.h"
#include "orbel/COMUTIL.h"

namespace {

// The face the outer object answers for iid, or null.
template <class T>
T* QueryFace(IUnknown* outer, REFIID iid) {
    void* face = nullptr;
    if (FAILED(SafeQueryInterface(outer, iid, &face))) return nullptr;
    return static_cast<T*>(face);
}

// A point the component answered, read through its getters (interface units, precision 3):
// a component may hand back a point object of its own making. False, out untouched, when a
// getter fails.
bool ComponentPointOf(IMapPoint* point, clsDPoint* out) {
    if (!point) return false;
    double x = 0.0, y = 0.0, z = 0.0;
    if (FAILED(point->get_X(&x)) || FAILED(point->get_Y(&y)) || FAILED(point->get_Z(&z))) return false;
    *out = clsDPoint(x, y, z, DEFAULT_PRECISION);
    return true;
}

// A rectangle the component answered, read through its getters (interface units), for the
// same reason.
bool ComponentRectangleOf(IMapRectangle* rectangle, Rectangle* out) {
    if (!rectangle) return false;
    double left = 0.0, bottom = 0.0, width = 0.0, height = 0.0;
    if (FAILED(rectangle->get_Left(&left)) || FAILED(rectangle->get_Bottom(&bottom)) ||
        FAILED(rectangle->get_Width(&width)) || FAILED(rectangle->get_Height(&height)))
        return false;
    *out = Rectangle(left, bottom, width, height);
    return true;
}

}  // namespace

clsUserObject::clsUserObject() = default;

clsUserObject* clsUserObject::Create() { return new clsUserObject(); }

clsUserObject::~clsUserObject() {
    if (ClassIDBeingDestroyed == 0) ClassIDBeingDestroyed = CLASSID_USER_OBJECT;
    // The wrapper lives inside the outer object: it forgets this object before the outer
    // object (and with it, perhaps, the wrapper) goes. The outer object's count on it is
    // the component's, not a stray reference, so it is no reason for a report.
    if (clsWrapperBase* wrapper = m_pWrapper) {
        m_pWrapper = nullptr;
        wrapper->ObjectDestroyed();
    }
    ReleaseFaces();
    SafeRelease(m_pOuter);
}

void clsUserObject::ReleaseFaces() {
    SafeRelease(m_pPosition);
    SafeRelease(m_pSelfHitDetect);
    SafeRelease(m_pSelfRender2);
    SafeRelease(m_pSelfRender);
}

// ---- Automation link: the wrapper is part of the component's outer object, so it holds
// no core reference on the user object ----

std::int32_t clsUserObject::AttachWrapper(clsWrapperBase* wrapper) { return clsAutomationLink::AttachWrapper(wrapper); }

clsWrapperBase* clsUserObject::DetachWrapper() { return clsAutomationLink::DetachWrapper(); }

clsWrapperBase* clsUserObject::CreateWrapper() { return NewMapUserObjectWrapper(); }

clsWrapperPool* clsUserObject::GetWrapperPool() { return nullptr; }

std::int32_t clsUserObject::GetClassID() const { return CLASSID_USER_OBJECT; }

bool clsUserObject::IsKindOf(std::int32_t classID) const {
    return classID == CLASSID_USER_OBJECT || clsDrawnObject::IsKindOf(classID);
}

// ---- The outer object ----

std::int32_t clsUserObject::SetOuter(IUnknown* outer) {
    if (outer) outer->AddRef();
    ReleaseFaces();
    SafeRelease(m_pOuter);
    m_pOuter = outer;
    m_pSelfRender = QueryFace<IMapSelfRender>(m_pOuter, IID_IMapSelfRender);
    m_pSelfRender2 = QueryFace<IMapSelfRender2>(m_pOuter, IID_IMapSelfRender2);
    m_pSelfHitDetect = QueryFace<IMapSelfHitDetect>(m_pOuter, IID_IMapSelfHitDetect);
    m_pPosition = QueryFace<IMapPosition>(m_pOuter, IID_IMapPosition);
    return 0;
}

HRESULT clsUserObject::QueryOuter(REFIID iid, void** out) const { return SafeQueryInterface(m_pOuter, iid, out); }

// ---- Placement ----

void clsUserObject::MoveTo(const clsDPoint& point) {
    if (!m_pPosition) {
        clsDrawnObject::MoveTo(point);
        return;
    }
    // The component answers for its own placement and notifications.
    if (IMapPoint* wrapped = NewMapPoint(point)) {
        m_pPosition->put_Position(wrapped);
        wrapped->Release();
    }
}

clsDPoint* clsUserObject::GetPosition(clsDPoint* out) const {
    if (m_pPosition) {
        IMapPoint* answer = nullptr;
        const HRESULT hr = m_pPosition->get_Position(&answer);
        clsDPoint point;
        const bool read = SUCCEEDED(hr) && ComponentPointOf(answer, &point);
        SafeRelease(answer);
        if (read) {
            *out = point * GetUnitFactor();
            return out;
        }
    }
    // A failed or empty answer: the object's own points, never an unset point.
    return clsDrawnObject::GetPosition(out);
}

Rectangle* clsUserObject::GetBounds(Rectangle* out) const {
    if (m_pPosition) {
        IMapRectangle* answer = nullptr;
        const HRESULT hr = m_pPosition->get_Bounds(&answer);
        Rectangle bounds;
        const bool read = SUCCEEDED(hr) && ComponentRectangleOf(answer, &bounds);
        SafeRelease(answer);
        if (read) {
            *out = bounds * GetUnitFactor();
            return out;
        }
    }
    return clsDrawnObject::GetBounds(out);
}
