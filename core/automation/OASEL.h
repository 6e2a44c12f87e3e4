// MapSelection: the automation face of one of a document's selections, a feature collection
// (IMapFeatures, with the selection as its list) that adds naming, activation, the focus
// object, redraw, the display-property overrides and the blink effect's settings. It links
// to its selection weakly: once the document deletes the selection every member answers
// "Invalid object" (0x80040200), as does one made over no selection. It owns nothing.
#pragma once

#include <cstdint>

#include "core/automation/OAFEATURES.h"
#include "core/export.h"
#include "platform/com/dispatch.h"

class clsSelection;
struct IMapFeature;
struct IMapProperty;
struct IMapRectangle;

inline constexpr CLSID CLSID_MapSelection{0x257E8D29, 0xAD46, 0x275F, {0xEC, 0xAB, 0x30, 0xDE, 0x97, 0xDC, 0x12, 0x76}};
// The type library gives the face no identifier: this one is our own.
inline constexpr IID IID_IMapSelection{0x6E1F3A52, 0x0C4D, 0x4B87, {0x9A, 0x3E, 0x51, 0xD2, 0x7B, 0x08, 0xC4, 0x19}};

// IMapFeatures' members, then these. Effects are MapSelectionEffect values (SELECTN.h's
// sfx...), masks OverrideFlags bits; pst is a property set. The effect settings are stored
// as given: they take effect at the timer's next start.
struct IMapSelection : IMapFeatures {
    virtual HRESULT get_Name(BSTR* pVal) = 0;
    virtual HRESULT IsActive(VARIANT_BOOL* pVal) = 0;
    virtual HRESULT Activate() = 0;
    // The document's default selection becomes the active one.
    virtual HRESULT DeActivate() = 0;
    // None: null and S_FALSE.
    virtual HRESULT get_FocusObject(IMapFeature** pVal) = 0;
    // A feature that is no member joins the selection; E_FAIL for null or a foreign object.
    virtual HRESULT put_FocusObject(IMapFeature* newVal) = 0;
    virtual HRESULT get_Bounds(IMapRectangle** pVal) = 0;
    // Tells the selection's listeners to redraw it (0x570003).
    virtual HRESULT ReDraw() = 0;
    // The member override property of the set; none: null and S_OK.
    virtual HRESULT GetProperty(std::int32_t pst, IMapProperty** pVal) = 0;
    // The focus override property of the set; for a set without one, a property object
    // over nothing (every member "Invalid object").
    virtual HRESULT GetFocusProperty(std::int32_t pst, IMapProperty** pVal) = 0;
    // 0 while the overrides are switched off or for a set the table lacks.
    virtual HRESULT GetOverrideMask(std::int32_t pst, std::int32_t* pVal) = 0;
    // E_FAIL, nothing stored, for a set the table lacks.
    virtual HRESULT SetOverrideMask(std::int32_t pst, std::int32_t newVal) = 0;
    virtual HRESULT GetFocusOverrideMask(std::int32_t pst, std::int32_t* pVal) = 0;
    virtual HRESULT SetFocusOverrideMask(std::int32_t pst, std::int32_t newVal) = 0;
    // Any value is kept; one outside the enumeration gives no timed effect.
    virtual HRESULT get_Effect(std::int32_t* pVal) = 0;
    virtual HRESULT put_Effect(std::int32_t newVal) = 0;
    // Milliseconds.
    virtual HRESULT get_EffectParameter1(std::int32_t* pVal) = 0;
    virtual HRESULT put_EffectParameter1(std::int32_t newVal) = 0;
    virtual HRESULT get_EffectParameter2(std::int32_t* pVal) = 0;
    virtual HRESULT put_EffectParameter2(std::int32_t newVal) = 0;
    virtual HRESULT get_EffectOn(VARIANT_BOOL* pVal) = 0;
    // Starts or stops the effect's timer when the flag changes.
    virtual HRESULT put_EffectOn(VARIANT_BOOL newVal) = 0;
};

// A new MapSelection over the selection (not owned; null makes one that answers "Invalid
// object"), one reference for the caller; null when none can be made.
ORBEL_API IMapSelection* NewMapSelection(clsSelection* selection);
// The selection behind a MapSelection made here; null for any other object and once the
// selection is gone.
ORBEL_API clsSelection* MapSelectionTarget(IUnknown* object);
