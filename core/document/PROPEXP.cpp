/*
 * Sets display properties through plain functions with integer arguments. Three local helpers each
 * write one group of fields, rendering, bitmaps and flags; SetPropAll runs all three, and the
 * narrower setters run one each. The helpers take a reference, so the exported functions must test
 * the pointer before calling them. GetRefPropPtr supplies the property to change, and what it
 * returns may be null.
 */
#include "core/document/PROPEXP.h"

#include "core/document/COREDOC.h"
#include "core/objects/PMAP.h"
#include "core/objects/PROPERTY.h"
#include "core/view/COREAPP.h"

namespace {

// Thickness and style are cut to 16 bits without a range check: a thickness of 70000 arrives as
// 4464. Any visible value other than 0, -1 included, means shown.
void ApplyRendering(clsProperty& property, std::int32_t colour, std::int32_t thickness, std::int32_t minScale,
                    std::int32_t maxScale, std::int32_t style, std::int32_t visible) {
    property.SetColor(static_cast<std::uint32_t>(colour));
    property.SetLineThickness(static_cast<std::int16_t>(thickness));
    property.SetMinScale(minScale);
    property.SetMaxScale(maxScale);
    property.SetStyleBits(static_cast<std::uint16_t>(style));
    property.SetVisible(visible != 0);
}

// The signed numbers are reinterpreted, not rejected: -1 becomes 65535, of which the property
// keeps the low two bits, 3.
void ApplyBitmaps(clsProperty& property, std::int16_t node, std::int16_t nearNode, std::int16_t farNode) {
    property.SetNodeBitmap(static_cast<std::uint16_t>(node));
    property.SetNearNodeBitmap(static_cast<std::uint16_t>(nearNode));
    property.SetFarNodeBitmap(static_cast<std::uint16_t>(farNode));
}

void ApplyFlags(clsProperty& property, std::int32_t hitable, std::int32_t selectable, std::int32_t locked,
                std::int32_t snapRequired) {
    property.SetHitable(hitable != 0);
    property.SetSelectable(selectable != 0);
    property.SetLocked(locked != 0);
    property.SetSnapRequired(snapRequired != 0);
}

}  // namespace

clsProperty* GetRefPropPtr(clsCoreDoc* doc, std::int32_t styleID) {
    clsFPGuard fp;
    if (!doc) return nullptr;
    // The ID is looked up as unsigned, so -1 searches for 4294967295.
    return doc->GetReferenceProperties()->Lookup(static_cast<std::uint32_t>(styleID));
}

void SetPropAll(clsProperty* property, std::int32_t colour, std::int32_t thickness, std::int32_t minScale,
                std::int32_t maxScale, std::int32_t style, std::int32_t visible, std::int16_t nodeBitmap,
                std::int16_t nearNodeBitmap, std::int16_t farNodeBitmap, std::int32_t hitable, std::int32_t selectable,
                std::int32_t locked, std::int32_t snapRequired) {
    clsFPGuard fp;
    if (!property) return;
    // Every field is overwritten, as no argument value means "leave as it is"; to change one group
    // alone, use its own setter.
    ApplyRendering(*property, colour, thickness, minScale, maxScale, style, visible);
    ApplyBitmaps(*property, nodeBitmap, nearNodeBitmap, farNodeBitmap);
    ApplyFlags(*property, hitable, selectable, locked, snapRequired);
}

void SetPropRendering(clsProperty* property, std::int32_t colour, std::int32_t thickness, std::int32_t minScale,
                      std::int32_t maxScale, std::int32_t style, std::int32_t visible) {
    clsFPGuard fp;
    if (property) ApplyRendering(*property, colour, thickness, minScale, maxScale, style, visible);
}

void SetPropBitmaps(clsProperty* property, std::int16_t nodeBitmap, std::int16_t nearNodeBitmap,
                    std::int16_t farNodeBitmap) {
    clsFPGuard fp;
    if (property) ApplyBitmaps(*property, nodeBitmap, nearNodeBitmap, farNodeBitmap);
}

void SetPropFlags(clsProperty* property, std::int32_t hitable, std::int32_t selectable, std::int32_t locked,
                  std::int32_t snapRequired) {
    clsFPGuard fp;
    if (property) ApplyFlags(*property, hitable, selectable, locked, snapRequired);
}
