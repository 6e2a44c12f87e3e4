// The user object: a drawn object whose look, hit test and placement come from an outside
// component. The component's outer object is held with the four optional interfaces it may
// answer; an outer object that answers none leaves a plain drawn object over the user
// object's own points.
#pragma once

#include <cstdint>

#include "core/automation/OAPOINT.h"
#include "core/automation/OARENDER.h"
#include "core/export.h"
#include "core/objects/DRAWNOBJ.h"
#include "platform/com/variant.h"

inline constexpr IID IID_IMapSelfHitDetect{0x31044916, 0x0171, 0xEE87, {0x05, 0xA1, 0x88, 0x21, 0x37, 0xB2, 0x3C, 0x82}};
inline constexpr IID IID_IMapPosition{0xDD74F8C9, 0x3E01, 0x87E0, {0x4D, 0x5A, 0x64, 0xE2, 0xC1, 0x67, 0xF0, 0x6B}};

// The faces a component implements and the engine only calls (the self-render faces are
// the automation layer's).
struct IMapSelfHitDetect : IUnknown {
    virtual HRESULT HitTest(IMapPoint* point, VARIANT_BOOL* hit) = 0;
    virtual HRESULT HitTestRectangle(IMapRectangle* rectangle, VARIANT_BOOL* hit) = 0;
};
struct IMapPosition : IUnknown {
    virtual HRESULT MoveTo(double x, double y) = 0;
    virtual HRESULT get_Position(IMapPoint** point) = 0;
    virtual HRESULT put_Position(IMapPoint* point) = 0;
    virtual HRESULT get_Bounds(IMapRectangle** bounds) = 0;
};

class ORBEL_API clsUserObject : public clsDrawnObject {
public:
    // No ID, no points, precision 0, every reference empty.
    clsUserObject();
    static clsUserObject* Create();
    // Releases position, self hit detect, self render 2, self render and outer, in that order.
    ~clsUserObject() override;

    // A user object's wrapper holds no core reference on it: attaching and detaching only
    // store the pointer, as the automation link's own operations do.
    std::int32_t AttachWrapper(clsWrapperBase* wrapper) override;
    clsWrapperBase* DetachWrapper() override;
    clsWrapperBase* CreateWrapper() override;
    // None: user-object wrappers are not recycled.
    clsWrapperPool* GetWrapperPool() override;
    std::int32_t GetClassID() const override;
    bool IsKindOf(std::int32_t classID) const override;
    // Through IMapPosition when the outer object answers it, else the drawn object's.
    void MoveTo(const clsDPoint& point) override;
    // Through IMapPosition; a failed or empty answer gives the drawn object's value.
    clsDPoint* GetPosition(clsDPoint* out) const override;
    Rectangle* GetBounds(Rectangle* out) const override;

    // Holds the outer object (a reference taken, the old one released) and its answers for
    // the four faces (empty where it does not answer). 0.
    std::int32_t SetOuter(IUnknown* outer);
    // A query of the outer object; a failure code and null without one.
    HRESULT QueryOuter(REFIID iid, void** out) const;
    IUnknown* GetOuter() const { return m_pOuter; }
    // The held pointers (no reference added), or null.
    IMapSelfRender* GetSelfRender() const { return m_pSelfRender; }
    IMapSelfRender2* GetSelfRender2() const { return m_pSelfRender2; }
    IMapSelfHitDetect* GetSelfHitDetect() const { return m_pSelfHitDetect; }
    IMapPosition* GetPositionInterface() const { return m_pPosition; }

private:
    void ReleaseFaces();

    IUnknown* m_pOuter = nullptr;
    IMapSelfRender* m_pSelfRender = nullptr;
    IMapSelfRender2* m_pSelfRender2 = nullptr;
    IMapSelfHitDetect* m_pSelfHitDetect = nullptr;
    IMapPosition* m_pPosition = nullptr;
};
