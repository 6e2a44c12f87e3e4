// Style drawing: how a graphic's seven style values become pens, brushes and patterns, and
// the three figure painters every graphic paints a figure of device points with (its fill,
// its outline and its shadow). The two 8 x 8 pattern bitmaps are shared by the process.
#pragma once

#include <cstdint>

#include "pagecomposer/DRAWCTX.h"
#include "pagecomposer/GRAPHIC.h"
#include "platform/gdi/gdi.h"

namespace pagecomposer {

bool HasLine(const GraphicStyle& style);
bool IsFilled(const GraphicStyle& style);
// PS_SOLID for the solid styles, else PS_DASH..PS_DASHDOTDOT by the style's value.
unsigned PenStyleOf(const GraphicStyle& style);
// HS_HORIZONTAL..HS_DIAGCROSS for the hatches, 0 for any other fill.
int HatchIndexOf(const GraphicStyle& style);
// The brindle bitmap for fsBrindle, the stipple bitmap for any other fill.
platform::gdi::Handle PatternBitmapOf(const GraphicStyle& style);
platform::gdi::Handle StippleBitmap();
platform::gdi::Handle BrindleBitmap();

// Paper points to device points through the context's transform (whole parts, kept within
// what a device can draw).
void PaperToDevicePoints(const DrawContext& context, const clsDPoint* paper, platform::gdi::PointL* device,
                         int count);

// The pen's width in device units under the transform: never below 1.
int DevicePenWidth(const GraphicStyle& style, const clsTransform& paperToDevice);

// Each painter selects its own pen and brush and puts the previous ones back; the
// background mode and colours it sets stay set.
void FillFigure(DrawContext& context, const GraphicStyle& style, const platform::gdi::PointL* points,
                std::int16_t count, bool closed);
void StrokeFigure(DrawContext& context, const GraphicStyle& style, const platform::gdi::PointL* points,
                  std::int16_t count, bool closed);
// The points are already offset by the caller.
void ShadowFigure(DrawContext& context, const GraphicStyle& style, const platform::gdi::PointL* points,
                  std::int16_t count, bool closed);

}  // namespace pagecomposer
