// The drawing surface's plain types and constants: colours as 0x00BBGGRR, handles, points,
// rectangles, sizes, the mixing modes and the records objects are made from. The constants
// keep their Windows names and numbers, as the callers pass and store them.
#pragma once

#include <cstdint>

namespace platform::gdi {

// 0x00BBGGRR. A non-zero top byte is no colour of ours (callers use it as a flag).
using Colour = std::uint32_t;
// An object or device-context handle: a table slot and its generation, 0 = none. Handles
// fit in 31 bits, so they survive a trip through a 32-bit long or decimal text.
using Handle = std::intptr_t;

inline constexpr Colour CLR_INVALID = 0xFFFFFFFF;

constexpr Colour RGB(int r, int g, int b) {
    return static_cast<Colour>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int GetRValue(Colour c) { return static_cast<int>(c & 0xFF); }
constexpr int GetGValue(Colour c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int GetBValue(Colour c) { return static_cast<int>((c >> 16) & 0xFF); }

struct PointL {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const PointL&, const PointL&) = default;
};

// Right and bottom are outside the rectangle.
struct RectL {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    friend bool operator==(const RectL&, const RectL&) = default;
};

struct Size {
    std::int32_t cx = 0;
    std::int32_t cy = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

// How a pen or a brush mixes with the pixels under it (a pen colour P, a destination D).
enum Rop2 : int {
    R2_BLACK = 1,        // every bit clear
    R2_NOTMERGEPEN = 2,  // ~(P | D)
    R2_MASKNOTPEN = 3,   // ~P & D
    R2_NOTCOPYPEN = 4,   // ~P
    R2_MASKPENNOT = 5,   // P & ~D
    R2_NOT = 6,          // ~D
    R2_XORPEN = 7,       // P ^ D
    R2_NOTMASKPEN = 8,   // ~(P & D)
    R2_MASKPEN = 9,      // P & D
    R2_NOTXORPEN = 10,   // ~(P ^ D)
    R2_NOP = 11,         // D
    R2_MERGENOTPEN = 12, // ~P | D
    R2_COPYPEN = 13,     // P
    R2_MERGEPENNOT = 14, // P | ~D
    R2_MERGEPEN = 15,    // P | D
    R2_WHITE = 16,       // every bit set
};

// Raster operations of the block transfers: bits 16-23 are the truth table of the pattern
// (the brush), the source and the destination.
enum Rop3 : std::uint32_t {
    SRCCOPY = 0x00CC0020,
    SRCPAINT = 0x00EE0086,
    SRCAND = 0x008800C6,
    SRCINVERT = 0x00660046,
    SRCERASE = 0x00440328,
    NOTSRCCOPY = 0x00330008,
    NOTSRCERASE = 0x001100A6,
    MERGECOPY = 0x00C000CA,
    MERGEPAINT = 0x00BB0226,
    PATCOPY = 0x00F00021,
    PATPAINT = 0x00FB0A09,
    PATINVERT = 0x005A0049,
    DSTINVERT = 0x00550009,
    BLACKNESS = 0x00000042,
    WHITENESS = 0x00FF0062,
};

// Background modes.
inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;

// Polygon fill modes.
inline constexpr int ALTERNATE = 1;
inline constexpr int WINDING = 2;

// Stretch modes.
inline constexpr int BLACKONWHITE = 1;
inline constexpr int WHITEONBLACK = 2;
inline constexpr int COLORONCOLOR = 3;
inline constexpr int HALFTONE = 4;

// Mapping modes.
inline constexpr int MM_TEXT = 1;
inline constexpr int MM_LOMETRIC = 2;
inline constexpr int MM_HIMETRIC = 3;
inline constexpr int MM_LOENGLISH = 4;
inline constexpr int MM_HIENGLISH = 5;
inline constexpr int MM_TWIPS = 6;
inline constexpr int MM_ISOTROPIC = 7;
inline constexpr int MM_ANISOTROPIC = 8;

// Text alignment.
inline constexpr unsigned TA_NOUPDATECP = 0;
inline constexpr unsigned TA_UPDATECP = 1;
inline constexpr unsigned TA_LEFT = 0;
inline constexpr unsigned TA_RIGHT = 2;
inline constexpr unsigned TA_CENTER = 6;
inline constexpr unsigned TA_TOP = 0;
inline constexpr unsigned TA_BOTTOM = 8;
inline constexpr unsigned TA_BASELINE = 24;

// Text output options.
inline constexpr unsigned ETO_OPAQUE = 0x0002;
inline constexpr unsigned ETO_CLIPPED = 0x0004;

// Object types (GetObjectType).
inline constexpr int OBJ_PEN = 1;
inline constexpr int OBJ_BRUSH = 2;
inline constexpr int OBJ_DC = 3;
inline constexpr int OBJ_PAL = 5;
inline constexpr int OBJ_FONT = 6;
inline constexpr int OBJ_BITMAP = 7;
inline constexpr int OBJ_REGION = 8;
inline constexpr int OBJ_MEMDC = 10;

// Stock objects.
inline constexpr int WHITE_BRUSH = 0;
inline constexpr int LTGRAY_BRUSH = 1;
inline constexpr int GRAY_BRUSH = 2;
inline constexpr int DKGRAY_BRUSH = 3;
inline constexpr int BLACK_BRUSH = 4;
inline constexpr int NULL_BRUSH = 5;
inline constexpr int HOLLOW_BRUSH = NULL_BRUSH;
inline constexpr int WHITE_PEN = 6;
inline constexpr int BLACK_PEN = 7;
inline constexpr int NULL_PEN = 8;
inline constexpr int OEM_FIXED_FONT = 10;
inline constexpr int ANSI_FIXED_FONT = 11;
inline constexpr int ANSI_VAR_FONT = 12;
inline constexpr int SYSTEM_FONT = 13;
inline constexpr int DEVICE_DEFAULT_FONT = 14;
inline constexpr int DEFAULT_PALETTE = 15;
inline constexpr int SYSTEM_FIXED_FONT = 16;
inline constexpr int DEFAULT_GUI_FONT = 17;

// Pen styles, end caps, joins and types.
inline constexpr unsigned PS_SOLID = 0;
inline constexpr unsigned PS_DASH = 1;
inline constexpr unsigned PS_DOT = 2;
inline constexpr unsigned PS_DASHDOT = 3;
inline constexpr unsigned PS_DASHDOTDOT = 4;
inline constexpr unsigned PS_NULL = 5;
inline constexpr unsigned PS_INSIDEFRAME = 6;
inline constexpr unsigned PS_STYLE_MASK = 0x0000000F;
inline constexpr unsigned PS_ENDCAP_ROUND = 0x00000000;
inline constexpr unsigned PS_ENDCAP_SQUARE = 0x00000100;
inline constexpr unsigned PS_ENDCAP_FLAT = 0x00000200;
inline constexpr unsigned PS_ENDCAP_MASK = 0x00000F00;
inline constexpr unsigned PS_JOIN_ROUND = 0x00000000;
inline constexpr unsigned PS_JOIN_BEVEL = 0x00001000;
inline constexpr unsigned PS_JOIN_MITER = 0x00002000;
inline constexpr unsigned PS_JOIN_MASK = 0x0000F000;
inline constexpr unsigned PS_COSMETIC = 0x00000000;
inline constexpr unsigned PS_GEOMETRIC = 0x00010000;
inline constexpr unsigned PS_TYPE_MASK = 0x000F0000;

// Brush styles and hatches.
inline constexpr unsigned BS_SOLID = 0;
inline constexpr unsigned BS_NULL = 1;
inline constexpr unsigned BS_HOLLOW = BS_NULL;
inline constexpr unsigned BS_HATCHED = 2;
inline constexpr unsigned BS_PATTERN = 3;
inline constexpr unsigned BS_DIBPATTERN = 5;  // Windows metafiles only: a pattern of a DIB's own colours
inline constexpr int HS_HORIZONTAL = 0;
inline constexpr int HS_VERTICAL = 1;
inline constexpr int HS_FDIAGONAL = 2;
inline constexpr int HS_BDIAGONAL = 3;
inline constexpr int HS_CROSS = 4;
inline constexpr int HS_DIAGCROSS = 5;

// Region answers.
inline constexpr int RGN_ERROR = 0;
inline constexpr int NULLREGION = 1;
inline constexpr int SIMPLEREGION = 2;
inline constexpr int COMPLEXREGION = 3;

// Device capabilities (GetDeviceCaps).
inline constexpr int DRIVERVERSION = 0;
inline constexpr int TECHNOLOGY = 2;
inline constexpr int HORZSIZE = 4;
inline constexpr int VERTSIZE = 6;
inline constexpr int HORZRES = 8;
inline constexpr int VERTRES = 10;
inline constexpr int BITSPIXEL = 12;
inline constexpr int PLANES = 14;
inline constexpr int NUMBRUSHES = 16;
inline constexpr int NUMPENS = 18;
inline constexpr int NUMFONTS = 22;
inline constexpr int NUMCOLORS = 24;
inline constexpr int RASTERCAPS = 38;
inline constexpr int ASPECTX = 40;
inline constexpr int ASPECTY = 42;
inline constexpr int ASPECTXY = 44;
inline constexpr int LOGPIXELSX = 88;
inline constexpr int LOGPIXELSY = 90;
inline constexpr int SIZEPALETTE = 104;
inline constexpr int NUMRESERVED = 106;
inline constexpr int COLORRES = 108;
inline constexpr int PHYSICALWIDTH = 110;
inline constexpr int PHYSICALHEIGHT = 111;
inline constexpr int PHYSICALOFFSETX = 112;
inline constexpr int PHYSICALOFFSETY = 113;

inline constexpr int DT_RASDISPLAY = 1;
// Printers and metafiles.
inline constexpr int SCALINGFACTORX = 114;
inline constexpr int SCALINGFACTORY = 115;
inline constexpr int DT_RASPRINTER = 2;

// DrawText formats.
inline constexpr unsigned DT_TOP = 0x0000;
inline constexpr unsigned DT_LEFT = 0x0000;
inline constexpr unsigned DT_CENTER = 0x0001;
inline constexpr unsigned DT_RIGHT = 0x0002;
inline constexpr unsigned DT_VCENTER = 0x0004;
inline constexpr unsigned DT_BOTTOM = 0x0008;
inline constexpr unsigned DT_SINGLELINE = 0x0020;
inline constexpr unsigned DT_EXPANDTABS = 0x0040;
inline constexpr unsigned DT_NOCLIP = 0x0100;
inline constexpr unsigned DT_NOPREFIX = 0x0800;

// DrawState: what is drawn, and how.
inline constexpr unsigned DST_TEXT = 0x0001;
inline constexpr unsigned DSS_NORMAL = 0x0000;
inline constexpr unsigned DSS_DISABLED = 0x0020;

// DrawEdge: the borders (outer and inner, raised or sunken), their combinations, the sides.
inline constexpr unsigned BDR_RAISEDOUTER = 0x0001;
inline constexpr unsigned BDR_SUNKENOUTER = 0x0002;
inline constexpr unsigned BDR_RAISEDINNER = 0x0004;
inline constexpr unsigned BDR_SUNKENINNER = 0x0008;
inline constexpr unsigned EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER;
inline constexpr unsigned EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER;
inline constexpr unsigned EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER;
inline constexpr unsigned EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER;
inline constexpr unsigned BF_LEFT = 0x0001;
inline constexpr unsigned BF_TOP = 0x0002;
inline constexpr unsigned BF_RIGHT = 0x0004;
inline constexpr unsigned BF_BOTTOM = 0x0008;
inline constexpr unsigned BF_RECT = BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM;
inline constexpr unsigned BF_SOFT = 0x1000;
inline constexpr unsigned BF_ADJUST = 0x2000;

inline constexpr int RC_BITBLT = 0x0001;
inline constexpr int RC_BANDING = 0x0002;
inline constexpr int RC_SCALING = 0x0004;
inline constexpr int RC_BITMAP64 = 0x0008;
inline constexpr int RC_DI_BITMAP = 0x0080;
inline constexpr int RC_PALETTE = 0x0100;
inline constexpr int RC_DIBTODEV = 0x0200;
inline constexpr int RC_BIGFONT = 0x0400;
inline constexpr int RC_STRETCHBLT = 0x0800;
inline constexpr int RC_FLOODFILL = 0x1000;
inline constexpr int RC_STRETCHDIB = 0x2000;

// A pen as CreatePenIndirect takes it. Width 0 is the cosmetic one-pixel pen.
struct LogPen {
    unsigned lopnStyle = PS_SOLID;
    std::int32_t lopnWidth = 0;
    Colour lopnColor = 0;
};

// A brush as CreateBrushIndirect takes it: lbHatch is the hatch (BS_HATCHED) or the
// pattern bitmap's handle (BS_PATTERN).
struct LogBrush {
    unsigned lbStyle = BS_SOLID;
    Colour lbColor = 0;
    std::intptr_t lbHatch = 0;
};

// A bitmap's description (GetObject on a bitmap). Rows of a monochrome bitmap are 16-bit
// aligned; colour bitmaps here are 32 bits a pixel.
struct BitmapInfo {
    std::int32_t bmType = 0;
    std::int32_t bmWidth = 0;
    std::int32_t bmHeight = 0;
    std::int32_t bmWidthBytes = 0;
    std::uint16_t bmPlanes = 1;
    std::uint16_t bmBitsPixel = 1;
    const void* bmBits = nullptr;  // CreateBitmapIndirect's bits; GetObject leaves it null
};

struct PaletteEntry {
    std::uint8_t peRed = 0;
    std::uint8_t peGreen = 0;
    std::uint8_t peBlue = 0;
    std::uint8_t peFlags = 0;
};

inline constexpr std::uint8_t PC_RESERVED = 0x01;
inline constexpr std::uint8_t PC_EXPLICIT = 0x02;
inline constexpr std::uint8_t PC_NOCOLLAPSE = 0x04;

}  // namespace platform::gdi
