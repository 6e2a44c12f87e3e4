// The engine's C entry points on display properties: a program without the automation
// objects finds the property a document registered for a style and sets its fields
// directly. Setters given a null property do nothing.
#pragma once

#include <cstdint>

#include "core/export.h"

class clsCoreDoc;
class clsProperty;

extern "C" {

// The property registered for the style ID in the document's reference properties, or
// null (also for a null document).
ORBEL_API clsProperty* GetRefPropPtr(clsCoreDoc* doc, std::int32_t styleID);

// Colour (0x00BBGGRR) and thickness are not written to a reference property, whose ID they
// hold. Scales are rounded down to a step for the minimum and up for the maximum (0: no
// limit). The style carries the line style in bits 0-3 and the fill style in bits 4-8. A
// flag is set when not 0; of a bitmap number the low two bits are kept.
ORBEL_API void SetPropAll(clsProperty* property, std::int32_t colour, std::int32_t thickness, std::int32_t minScale,
                          std::int32_t maxScale, std::int32_t style, std::int32_t visible, std::int16_t nodeBitmap,
                          std::int16_t nearNodeBitmap, std::int16_t farNodeBitmap, std::int32_t hitable,
                          std::int32_t selectable, std::int32_t locked, std::int32_t snapRequired);
ORBEL_API void SetPropRendering(clsProperty* property, std::int32_t colour, std::int32_t thickness,
                                std::int32_t minScale, std::int32_t maxScale, std::int32_t style,
                                std::int32_t visible);
ORBEL_API void SetPropBitmaps(clsProperty* property, std::int16_t nodeBitmap, std::int16_t nearNodeBitmap,
                              std::int16_t farNodeBitmap);
ORBEL_API void SetPropFlags(clsProperty* property, std::int32_t hitable, std::int32_t selectable, std::int32_t locked,
                            std::int32_t snapRequired);

}  // extern "C"
