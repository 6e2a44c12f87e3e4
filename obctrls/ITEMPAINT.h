// The item painter of the list-like controls (combo box, list box, grid) and what it reads:
// the byte-coded item text with icons from an icon strip, column and tab stops, several
// lines, colour and font commands, a separator bar, a user-draw hook and small vector
// drawings; the comma-separated font, colour and position texts of its commands; the icon
// strip and its mask; the item record of the combo and list boxes; the grid-line and fill
// functions the controls share; the library's bitmap resources 202 (line pattern) and 204
// (default icons). Plain code behind the controls: no window, no COM object.
//
// Item texts are 8-bit strings compared byte by byte. The system's 8-bit texts are UTF-8, so
// a well-formed multi-byte UTF-8 sequence is always text: its bytes are never taken as an
// icon, an escape or a separator (0x80-0x82 are continuation bytes of many characters).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gdi/gdi.h"

namespace platform::gdi {
class DeviceContext;
}
namespace platform::win {
struct ResourceTable;
}

// ---- Resources ----

inline constexpr unsigned IDB_LINEPATTERN = 202;   // 8 x 8 monochrome checkerboard
inline constexpr unsigned IDB_DEFAULTICONS = 204;  // three 16 x 15 icons on magenta

// Adds bitmaps 202 and 204 (packed DIBs) to the library's resource table.
void AddItemPaintResources(platform::win::ResourceTable& table);

// The line pattern the library loads from resource 202 when it is loaded; every control
// shares it. 0 until set: dotted lines then draw solid.
platform::gdi::Handle LinePatternBitmap();
void SetLinePatternBitmap(platform::gdi::Handle bitmap);

// ---- Icon strip ----

// A control's icons: equal-size icons side by side in one bitmap, drawn through a
// monochrome mask built from the transparent colour. The bitmap belongs to the control's
// Icons picture; the mask belongs to the strip.
class clsIconStrip {
public:
    clsIconStrip() = default;
    ~clsIconStrip();
    clsIconStrip(const clsIconStrip&) = delete;
    clsIconStrip& operator=(const clsIconStrip&) = delete;

    // Rebuilt from the bitmap and the transparent colour (null without a bitmap); the owner
    // calls it after either changed.
    void RebuildMask();
    // Bitmap width / icon width; 0 without a readable bitmap or with an icon width of 0 or less.
    int IconCount() const;

    platform::gdi::Handle m_hBitmap = 0;
    platform::gdi::Handle m_hMask = 0;
    std::int32_t m_nIconWidth = 16;
    std::int32_t m_nIconHeight = 15;
    platform::gdi::Colour m_crTransparent = 0xFF00FF;
};

// ---- User-draw hook ----

class IUserDrawCallback {
public:
    virtual void Draw(platform::gdi::DeviceContext* dc, const platform::gdi::RectL& rect, const char* text) = 0;

protected:
    ~IUserDrawCallback() = default;
};

// ---- The painter ----

// DrawItemText flags.
inline constexpr std::uint32_t IPF_MEASURE = 0x001;  // nothing drawn; the rectangle gets the extent
inline constexpr std::uint32_t IPF_FOCUS = 0x002;    // a focus rectangle around the item
inline constexpr std::uint32_t IPF_INDENT = 0x004;   // text indented by 2 pixels
inline constexpr std::uint32_t IPF_CENTRE = 0x010;
inline constexpr std::uint32_t IPF_RIGHT = 0x020;
inline constexpr std::uint32_t IPF_NOFG = 0x100;  // FG commands ignored (highlighted cells)

// Line styles of the painter and of LineStylePair.
inline constexpr std::int32_t LINE_NONE = 0;
inline constexpr std::int32_t LINE_DOTTED = 1;
inline constexpr std::int32_t LINE_SOLID = 2;

// The controls' GridLineStyleConstants. The names hold ("solid" draws solid), so they are
// the painter's numbers the other way round; stored values keep the library's numbers.
inline constexpr std::int32_t ocGridLineNone = 0;
inline constexpr std::int32_t ocGridLineSolid = 1;
inline constexpr std::int32_t ocGridLineDotted = 2;
// The painter's style for a grid-line constant (other values pass unchanged).
std::int32_t PainterLineStyle(std::int32_t gridLineStyle);

// An OLE_COLOR as a colour: with the high bit set, the system colour of the index in the low
// bits.
platform::gdi::Colour OleColour(std::uint32_t colour);

class clsItemPainter {
public:
    clsItemPainter();
    virtual ~clsItemPainter();
    clsItemPainter(const clsItemPainter&) = delete;
    clsItemPainter& operator=(const clsItemPainter&) = delete;

    // Draws or measures one item text (zero-terminated). 1 when done; 0 for a missing device
    // context, rectangle or text (nothing drawn) or when a line of a multi-line text failed.
    // The context's text and background colours and background mode are left as the text
    // set them; everything else is restored.
    int DrawItemText(std::uint32_t flags, platform::gdi::DeviceContext* dc, platform::gdi::RectL* rect,
                     const char* text, IUserDrawCallback* callback);

    // 0 frees the widths; n > 0 makes n widths of 100 and keeps the first ones; a negative
    // count counts as 0. Always true.
    bool SetColumnCount(std::int32_t n);
    bool SetColumnWidth(std::int32_t index, std::int32_t width);
    // -1 outside 0..count-1.
    std::int32_t GetColumnWidth(std::int32_t index) const;

    clsIconStrip* m_pIconStrip = nullptr;
    platform::gdi::Handle m_hFont = 0;         // 0: the context's font
    platform::gdi::Colour m_crDrawing;         // default of DR brushes and pens
    platform::gdi::Colour m_crSecond;          // kept for the owner; not read here
    std::int32_t m_nBackgroundMode = 2;        // 1 never fills the item; 2 fills it lazily
    std::int32_t m_nHLineStyle = LINE_NONE;    // a line along the item's bottom
    platform::gdi::Colour m_crHLine = 0;
    std::int32_t m_nVLineStyle = LINE_NONE;    // lines at the column stops
    platform::gdi::Colour m_crVLine = 0;
    std::int32_t m_nColumnCount = 0;
    std::vector<std::int32_t> m_vColumnWidths;  // absolute stops: stop k = sum of widths 0..k
    std::int32_t m_nTabWidth = 0;               // 0 ignores tab bytes

private:
    struct Walk;
    int DrawLines(std::uint32_t flags, platform::gdi::DeviceContext* dc, platform::gdi::RectL* rect,
                  const char* text);
    void DrawVector(Walk& w, const char*& cursor);
};

// ---- Field reader ----

// A cursor over the fields of a text split at a delimiter. Fields never hold the delimiter;
// empty fields count; an empty text has one empty field; a trailing delimiter adds one.
class clsFieldReader {
public:
    void Init(const char* text, std::int32_t length, char delimiter);
    void Reset();  // before the first field
    bool Next();   // false once the text is exhausted
    // Resets when the index lies behind the current field, then steps forward; false when
    // there are fewer fields. The character cursor goes to the field's start.
    bool Seek(std::int32_t index);
    // False when the field and its terminating zero do not fit in size bytes (-1: no limit).
    bool CopyField(std::int32_t index, char* buffer, std::int32_t size);
    // Spaces, an optional "-", then digits only up to the field's end; an empty field is 0.
    // On failure the result is left as it was.
    bool ReadSigned(std::int32_t index, std::int32_t* out);
    bool ReadUnsigned(std::int32_t index, std::uint32_t* out);
    // "=" and digits (the COLORREF itself) or "r,g,b"; the field starts with a digit or "=".
    bool ReadColor(std::int32_t index, platform::gdi::Colour* out);
    // The next byte of the current field, 0 at its end.
    char NextChar();

    std::int32_t Field() const { return m_nField; }

private:
    const char* m_pText = nullptr;
    std::int32_t m_nLength = 0;
    char m_chDelimiter = ',';
    std::int32_t m_nField = -1;  // -1 before the first, -2 exhausted
    std::int32_t m_nStart = 0;
    std::int32_t m_nEnd = 0;
    std::int32_t m_nChar = 0;
};

// ---- Parsers ----

// "face,size[,flags]" (flags B, I, S, U): a new font or 0. With a device context the size
// is in points at its LOGPIXELSY.
platform::gdi::Handle ParseFontSpec(const char* text, std::int32_t length, platform::gdi::DeviceContext* dc);
// "=number" or "r,g,b"; CLR_INVALID when not valid.
platform::gdi::Colour ParseColorSpec(const char* text, std::int32_t length);
// One DR position ("[!]x[,y]") read at the cursor: signed values are relative to the point,
// unsigned ones to the origin, "!" values percentages of the reference size. The cursor
// ends at the next "," (a list goes on) or after the next ":", never beyond a "." or the end.
void ParsePositionSpec(const char** cursor, platform::gdi::PointL* point, platform::gdi::PointL origin,
                       platform::gdi::Size reference);
// Skips skip bytes, takes up to the first terminator (or the end) as the argument, and
// leaves the cursor after the terminator (or at the end).
void TakeArgument(std::int32_t skip, const char** cursor, const char** start, std::int32_t* length, char terminator);

// ---- Drawing functions ----

struct LineStylePair {
    std::int32_t nStyle = LINE_NONE;
    platform::gdi::Colour crColour = 0;
};

// A solid fill, or with a monochrome pattern its clear pixels in the colour and its set
// pixels in the context's background colour.
void FillRectColor(platform::gdi::DeviceContext* dc, const platform::gdi::RectL& rect, platform::gdi::Colour colour,
                   platform::gdi::Handle pattern);
// {x1, y, x2, y+1}: style 1 dotted (the line pattern), 2 solid, others nothing.
void DrawHGridLine(const LineStylePair& style, platform::gdi::DeviceContext* dc, std::int32_t y, std::int32_t x1,
                   std::int32_t x2);
// {x, y1, x+1, y2}, the same styles.
void DrawVGridLine(const LineStylePair& style, platform::gdi::DeviceContext* dc, std::int32_t x, std::int32_t y1,
                   std::int32_t y2);
// Monochrome, white where the bitmap's pixel is the colour exactly; 0 for an unreadable bitmap.
platform::gdi::Handle MakeIconMask(platform::gdi::Handle bitmap, platform::gdi::Colour colour);
// One icon of a strip, its transparent pixels leaving the destination as it is.
void DrawTransparentIcon(platform::gdi::DeviceContext* dc, std::int32_t x, std::int32_t y, std::int32_t width,
                         std::int32_t height, platform::gdi::Handle bitmap, platform::gdi::Handle mask,
                         std::int32_t xSrc, std::int32_t ySrc);
// A new bitmap of the same size and format with the same pixels; 0 when a step fails.
platform::gdi::Handle CopyBitmap(platform::gdi::Handle bitmap);

// ---- Item text bytes ----

namespace itempaint {
// The length of a well-formed multi-byte UTF-8 sequence at p (bounded by end, or by the
// text's zero when end is null), else 0: the grid splits its cells by the same rule.
int Utf8SequenceLength(const char* p, const char* end);
}  // namespace itempaint

// ---- Item record ----

// One heap block: the 32-bit item data, then the text and its zero. Travels as the list
// item's data word.
using ItemRecord = void*;
ItemRecord MakeItemRecord(const char* text, std::int32_t itemData);
void FreeItemRecord(ItemRecord record);
// The text part; with itemData, also the record's data. Null for a null record.
const char* ItemRecordText(ItemRecord record, std::int32_t* itemData);
