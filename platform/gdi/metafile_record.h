// The records of a recorded metafile, shared by the recorder (the drawing members' hooks),
// the player and the byte format. Private to the library.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/objects.h"

namespace platform::gdi {

// Numbers are stored: never renumber, only add.
enum class MetaOp : std::uint16_t {
    State = 1,  // the scalar state and the mapping, as DcState holds them
    Pen = 2,
    Brush = 3,  // with the pattern origin in device units
    Font = 4,
    Clip = 5,   // none, or rectangles in device units
    LineTo = 10,
    Polyline = 11,
    PolyPolygon = 12,  // counts, then points
    Rectangle = 13,
    Ellipse = 14,
    Arc = 15,
    FillRect = 16,   // rect, system colour index + 1 or 0 for the record's brush
    FrameRect = 17,
    DrawFocusRect = 18,
    DrawEdge = 19,
    SetPixel = 20,
    PatBlt = 21,
    StretchBlt = 22,  // destination, source offset and size in the image, rop, source bk colour
    MaskedBitmap = 23,
    TransparentPattern = 24,  // colour, counts, then points; the brush as object
    ExtTextOut = 25,  // x, y, options, has rect, rect, has dx, dx...
    DrawText = 26,
    DrawState = 27,
};

struct MetaRecord {
    MetaOp op = MetaOp::State;
    std::vector<std::int32_t> v;
    std::string text;
    // Bitmaps the record draws (blits, the masked bitmap's picture and mask).
    std::vector<std::shared_ptr<const BitmapObject>> images;
    // The pen, brush or font of the record: a private copy, never in the table.
    std::shared_ptr<const GdiObject> object;
};

// Index of each value in a State record.
enum StateField : int {
    kRop2, kBkMode, kBkColour, kTextColour, kTextAlign, kCharExtra, kBreakExtra, kBreakCount,
    kPolyFill, kStretch, kCurX, kCurY, kWinOrgX, kWinOrgY, kWinExtX, kWinExtY, kViewOrgX,
    kViewOrgY, kViewExtX, kViewExtY, kMapMode, kStateFields
};

}  // namespace platform::gdi

#include <array>

#include <optional>

#include <QRect>

#include "platform/gdi/dc.h"
#include "platform/gdi/image.h"
#include "platform/gdi/metafile.h"

namespace platform::gdi {

// The answers of GetDeviceCaps for a device other than the display, by index.
struct DeviceContext::DeviceCaps {
    std::array<int, 128> values{};
    static DeviceCaps of(const DeviceContext& dc);
};

// What a recording keeps: the records, and the state they last set.
struct DeviceContext::Recorder {
    EnhMetaHeader header;
    bool frameGiven = false;
    std::vector<MetaRecord> records;
    std::vector<std::int32_t> lastScalars;
    std::shared_ptr<PenObject> lastPen;
    std::shared_ptr<BrushObject> lastBrush;
    PointL lastPatternOrg;
    std::shared_ptr<GdiObject> lastFont;
    std::optional<PixelRegion> lastClip;
    bool clipSent = false;
    QRect bounds;  // device pixels drawn, at most
};


}  // namespace platform::gdi
