// The state of a device context, as SaveDC keeps and RestoreDC puts back. Shared by the
// drawing code and the text code.
#pragma once

#include <memory>
#include <optional>

#include "platform/gdi/gdi.h"
#include "platform/gdi/image.h"
#include "platform/gdi/objects.h"

namespace platform::gdi {

struct DcState {
    // Selected objects, with the handles they were selected by.
    std::shared_ptr<PenObject> pen;
    Handle penHandle = 0;
    std::shared_ptr<BrushObject> brush;
    Handle brushHandle = 0;
    std::shared_ptr<GdiObject> font;  // the font code's object
    Handle fontHandle = 0;
    std::shared_ptr<BitmapObject> bitmap;  // the surface drawn on
    Handle bitmapHandle = 0;
    std::shared_ptr<PaletteObject> palette;
    Handle paletteHandle = 0;

    int rop2 = R2_COPYPEN;
    int bkMode = OPAQUE;
    Colour bkColour = RGB(255, 255, 255);
    Colour textColour = RGB(0, 0, 0);
    unsigned textAlign = TA_LEFT | TA_TOP | TA_NOUPDATECP;
    int charExtra = 0;
    // SetTextJustification: extra pixels spread over the break characters of the next text.
    int breakExtra = 0;
    int breakCount = 0;
    int polyFillMode = ALTERNATE;
    int stretchMode = BLACKONWHITE;

    int mapMode = MM_TEXT;
    PointL windowOrg;
    Size windowExt{1, 1};
    PointL viewportOrg;
    Size viewportExt{1, 1};

    PointL brushOrg;     // device units, as SetBrushOrgEx set it
    PointL patternOrg;   // the origin in use: brushOrg as it was when the brush was selected
    PointL currentPos;   // logical units

    // Clip in device units; none = the whole surface.
    std::optional<PixelRegion> clip;
};

}  // namespace platform::gdi
