// The drawing functions the controls share (fills, grid lines, icons and their masks,
// bitmap copies), the icon strip, the item record and the library's bitmap resources.
#include <algorithm>
#include <cstring>
#include <memory>
#include <iterator>
#include <new>

#include "obctrls/ITEMPAINT.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/dib.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/syscolours.h"
#include "platform/win/resources.h"

namespace gdi = platform::gdi;
namespace win = platform::win;

namespace {

// Stays 0 until SetLinePatternBitmap runs; until then FillRectColor gets no pattern for a dotted
// line and fills it solid.
gdi::Handle s_hLinePattern = 0;

// A memory device context showing the bitmap: the one it is selected into already (a
// bitmap is in one at a time), else a new one in own.
const gdi::DeviceContext* BitmapSource(gdi::Handle bitmap, std::unique_ptr<gdi::DeviceContext>& own) {
    // The result is borrowed. When a new context is made, own holds it, so the caller must keep
    // own alive for as long as it reads pixels.
    const auto object = gdi::objectAs<gdi::BitmapObject>(bitmap, gdi::OBJ_BITMAP);
    if (!object) return nullptr;
    if (object->selectedIn) return object->selectedIn;
    own = gdi::DeviceContext::memory();
    if (!own->SelectObject(bitmap)) return nullptr;
    return own.get();
}

// Resource 204: three 16 x 15 icons on magenta: empty, an unticked and a ticked box.
std::vector<std::uint8_t> DefaultIconsDib() {
    // Indices into the sixteen colours of the classic palette.
    constexpr std::uint8_t kBlack = 0, kLightGrey = 7, kMagenta = 13, kWhite = 15;
    // One byte per pixel while drawing; the palette indices are packed two to a byte at the end.
    std::uint8_t pixels[15][48];
    for (auto& row : pixels) std::fill(std::begin(row), std::end(row), kMagenta);
    for (int icon = 1; icon <= 2; ++icon) {
        // Icon 1 starts at column 18 and icon 2 at column 34, so the 11 x 11 boxes cover columns
        // 18 to 28 and 34 to 44, in rows 2 to 12.
        const int left = icon * 16 + 2;
        const int top = 2;
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < 11; ++x) {
                const bool border = x == 0 || y == 0 || x == 10 || y == 10;
                pixels[top + y][left + x] = border ? kLightGrey : kWhite;
            }
        if (icon == 2) {
            // The cross inside the border, two pixels thick along each diagonal.
            for (int i = 0; i < 9; ++i)
                for (int d = 0; d < 2; ++d) {
                    // The clamp keeps the second pixel inside the border: at i = 8, d = 1 the
                    // offset would be 9, which is the border column.
                    const int a = std::min(i + d, 8);
                    pixels[top + 1 + i][left + 1 + a] = kBlack;
                    pixels[top + 1 + i][left + 9 - a] = kBlack;
                }
        }
    }
    gdi::Dib dib;
    dib.header.biWidth = 48;
    dib.header.biHeight = 15;
    dib.header.biBitCount = 4;
    dib.colours = {
        gdi::RGB(0, 0, 0),       gdi::RGB(128, 0, 0),   gdi::RGB(0, 128, 0),   gdi::RGB(128, 128, 0),
        gdi::RGB(0, 0, 128),     gdi::RGB(128, 0, 128), gdi::RGB(0, 128, 128), gdi::RGB(192, 192, 192),
        gdi::RGB(128, 128, 128), gdi::RGB(255, 0, 0),   gdi::RGB(0, 255, 0),   gdi::RGB(255, 255, 0),
        gdi::RGB(0, 0, 255),     gdi::RGB(255, 0, 255), gdi::RGB(0, 255, 255), gdi::RGB(255, 255, 255)};
    // The header must be filled in first, since the row size follows from it: 48 pixels at 4 bits
    // make 24 bytes.
    dib.bits.assign(dib.rowBytes() * 15, 0);
    for (int y = 0; y < 15; ++y) {
        std::uint8_t* row = dib.row(y);
        // The left pixel goes into the high four bits, so a light grey 7 followed by a white 15
        // becomes 0x7F.
        for (int x = 0; x < 48; x += 2) row[x / 2] = static_cast<std::uint8_t>(pixels[y][x] << 4 | pixels[y][x + 1]);
    }
    return gdi::packedDib(dib);
}

// Resource 202: an 8 x 8 checkerboard, every other pixel set (white).
std::vector<std::uint8_t> LinePatternDib() {
    // 0xAA and 0x55 are one pixel out of step, so a line one pixel thick comes out dotted both
    // across and down.
    return gdi::packedPatternDib({0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55});
}

}  // namespace

void AddItemPaintResources(win::ResourceTable& table) {
    table.bitmaps[IDB_LINEPATTERN] = LinePatternDib();
    table.bitmaps[IDB_DEFAULTICONS] = DefaultIconsDib();
}

// The handle is passed through as it is. Replacing it does not delete the earlier bitmap, so that
// stays with the caller.
gdi::Handle LinePatternBitmap() { return s_hLinePattern; }
void SetLinePatternBitmap(gdi::Handle bitmap) { s_hLinePattern = bitmap; }

// ---- Fills and lines ----

std::int32_t PainterLineStyle(std::int32_t gridLineStyle) {
    // Other values pass through unchanged, and FillLine draws nothing for one that matches neither
    // of its two styles.
    if (gridLineStyle == ocGridLineSolid) return LINE_SOLID;
    if (gridLineStyle == ocGridLineDotted) return LINE_DOTTED;
    return gridLineStyle;
}

// Turns an OLE colour into a plain one. With the top bit set the low word is a system colour
// index, so 0x80000005 reads GetSysColor(5); otherwise the low 24 bits are the colour itself.
gdi::Colour OleColour(std::uint32_t colour) {
    if (colour & 0x80000000u) return gdi::GetSysColor(static_cast<int>(colour & 0xFFFF));
    return colour & 0xFFFFFF;
}

// Fills with a solid brush or, given a monochrome pattern, with a pattern brush. GDI paints the
// pattern's zero bits in the text colour and its one bits in the background colour, so colour
// travels through SetTextColor and the gaps take whatever background the caller has set on dc.
void FillRectColor(gdi::DeviceContext* dc, const gdi::RectL& rect, gdi::Colour colour, gdi::Handle pattern) {
    if (!dc) return;
    if (!pattern) {
        const gdi::Handle brush = gdi::CreateSolidBrush(colour);
        dc->FillRect(rect, brush);
        gdi::DeleteObject(brush);
        return;
    }
    const gdi::Handle brush = gdi::CreatePatternBrush(pattern);
    const gdi::Colour oldText = dc->SetTextColor(colour);
    dc->FillRect(rect, brush);
    dc->SetTextColor(oldText);
    gdi::DeleteObject(brush);
}

namespace {

void FillLine(const LineStylePair& style, gdi::DeviceContext* dc, const gdi::RectL& rect) {
    if (style.nStyle == LINE_DOTTED)
        FillRectColor(dc, rect, style.crColour, LinePatternBitmap());
    else if (style.nStyle == LINE_SOLID)
        FillRectColor(dc, rect, style.crColour, 0);
}

}  // namespace

// The right end is excluded, as in FillRect: y = 10 from 0 to 100 fills {0, 10, 100, 11}, which is
// pixels 0 to 99 of one row.
void DrawHGridLine(const LineStylePair& style, gdi::DeviceContext* dc, std::int32_t y, std::int32_t x1, std::int32_t x2) {
    FillLine(style, dc, {x1, y, x2, y + 1});
}

// The bottom end is excluded in the same way, so lines that share an end coordinate do not overlap
// there.
void DrawVGridLine(const LineStylePair& style, gdi::DeviceContext* dc, std::int32_t x, std::int32_t y1, std::int32_t y2) {
    FillLine(style, dc, {x, y1, x + 1, y2});
}

// ---- Bitmaps ----

gdi::Handle MakeIconMask(gdi::Handle bitmap, gdi::Colour colour) {
    // Builds a one-bit bitmap of the same size, white where the picture has exactly the given
    // colour and black elsewhere. A shade that is merely close counts as picture. The caller owns
    // the returned handle; 0 means no mask could be made.
    gdi::BitmapInfo info;
    if (!gdi::GetObject(bitmap, info) || info.bmWidth <= 0 || info.bmHeight <= 0) return 0;
    std::unique_ptr<gdi::DeviceContext> own;
    const gdi::DeviceContext* source = BitmapSource(bitmap, own);
    if (!source) return 0;
    const gdi::Handle mask = gdi::CreateBitmap(info.bmWidth, info.bmHeight, 1, 1, nullptr);
    if (!mask) return 0;
    {
        // The inner block ends the target context before the handle is returned, so the mask is
        // not handed out while still selected here.
        auto target = gdi::DeviceContext::memory();
        target->SelectObject(mask);
        for (int x = 0; x < info.bmWidth; ++x)
            for (int y = 0; y < info.bmHeight; ++y)
                target->SetPixel(x, y, source->GetPixel(x, y) == colour ? gdi::RGB(255, 255, 255) : gdi::RGB(0, 0, 0));
    }
    return mask;
}

void DrawTransparentIcon(gdi::DeviceContext* dc, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                         gdi::Handle bitmap, gdi::Handle mask, std::int32_t xSrc, std::int32_t ySrc) {
    if (!dc) return;
    std::unique_ptr<gdi::DeviceContext> ownPicture;
    std::unique_ptr<gdi::DeviceContext> ownMask;
    const gdi::DeviceContext* picture = BitmapSource(bitmap, ownPicture);
    if (!picture) return;
    // First of three steps that draw without a temporary bitmap. Take screen 0x3C and picture
    // 0x0F: the first invert gives 0x33. Under white mask the AND keeps 0x33 and the second invert
    // restores 0x3C; under black mask it gives 0, and the second invert leaves the picture's 0x0F.
    // Without a mask the two inverts cancel out and the screen is unchanged.
    dc->BitBlt(x, y, width, height, picture, xSrc, ySrc, gdi::SRCINVERT);
    if (const gdi::DeviceContext* m = BitmapSource(mask, ownMask)) {
        // A one-bit source is coloured by the target's text and background colours, so these must
        // be black and white for the AND to work. The caller's colours are put back afterwards.
        const gdi::Colour oldText = dc->SetTextColor(gdi::RGB(0, 0, 0));
        const gdi::Colour oldBack = dc->SetBkColor(gdi::RGB(255, 255, 255));
        dc->BitBlt(x, y, width, height, m, xSrc, ySrc, gdi::SRCAND);
        dc->SetTextColor(oldText);
        dc->SetBkColor(oldBack);
    }
    dc->BitBlt(x, y, width, height, picture, xSrc, ySrc, gdi::SRCINVERT);
}

// Copies the raw bits into a new bitmap of the same format, which the caller then owns. Returns 0
// on failure.
gdi::Handle CopyBitmap(gdi::Handle bitmap) {
    gdi::BitmapInfo info;
    if (!gdi::GetObject(bitmap, info) || info.bmWidth <= 0 || info.bmHeight <= 0) return 0;
    const long size = static_cast<long>(info.bmWidthBytes) * info.bmHeight;
    if (size <= 0) return 0;
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(size));
    // A short read counts as failure, so a partly filled copy is not returned.
    if (gdi::GetBitmapBits(bitmap, size, bits.data()) != size) return 0;
    const gdi::Handle copy = gdi::CreateBitmap(info.bmWidth, info.bmHeight, info.bmPlanes, info.bmBitsPixel, bits.data());
    if (!copy) return 0;
    return copy;
}

// ---- Icon strip ----

clsIconStrip::~clsIconStrip() {
    // The strip owns just its mask; m_hBitmap belongs to whoever set it.
    if (m_hMask) gdi::DeleteObject(m_hMask);
}

// Has to run after a change of bitmap or transparent colour, since the mask is computed from both.
// Without a bitmap the mask becomes 0.
void clsIconStrip::RebuildMask() {
    if (m_hMask) gdi::DeleteObject(m_hMask);
    m_hMask = m_hBitmap ? MakeIconMask(m_hBitmap, m_crTransparent) : 0;
}

int clsIconStrip::IconCount() const {
    gdi::BitmapInfo info;
    if (!m_hBitmap || m_nIconWidth <= 0 || !gdi::GetObject(m_hBitmap, info)) return 0;
    // Whole icons count: a bitmap 50 wide with icons of 16 gives 3, and the last 2 columns are
    // ignored.
    return info.bmWidth / m_nIconWidth;
}

// ---- Item record ----

ItemRecord MakeItemRecord(const char* text, std::int32_t itemData) {
    // A record is one block: the 32-bit data, then the text, then a zero. "ab" takes 4 + 2 + 1 = 7
    // bytes. Null text is stored as an empty one.
    const std::size_t length = text ? std::strlen(text) : 0;
    auto* block = new (std::nothrow) char[sizeof(std::int32_t) + length + 1];
    if (!block) return nullptr;
    std::memcpy(block, &itemData, sizeof itemData);
    if (length) std::memcpy(block + sizeof itemData, text, length);
    block[sizeof itemData + length] = 0;
    return block;
}

// Must match the char array allocation in MakeItemRecord; a null record is accepted.
void FreeItemRecord(ItemRecord record) { delete[] static_cast<char*>(record); }

// The returned text points into the record and dies with it. For a null record itemData is left
// untouched.
const char* ItemRecordText(ItemRecord record, std::int32_t* itemData) {
    if (!record) return nullptr;
    const char* block = static_cast<const char*>(record);
    if (itemData) std::memcpy(itemData, block, sizeof *itemData);
    return block + sizeof(std::int32_t);
}
