// Device contexts over images: memory device contexts (drawing on the bitmap selected into
// them) and the display device context (drawing on an image of the display profile's size,
// shared by every display device context of the process). The members keep the Windows
// call names and argument order, without the device-context argument; coordinates are
// logical units unless said otherwise.
//
// Coverage follows GDI exactly, with no antialiasing: rectangles, ellipses and FillRect
// leave out their right and bottom edges, LineTo leaves out its last pixel, a figure drawn
// with the null pen is one pixel smaller, polygons fill the pixels whose centres are inside
// (so a pixel on a left or top edge is in, on a right or bottom edge out) and their outline
// passes through every vertex, each pixel of a figure touched once so that XOR twice
// restores it. Pens and brushes mix with the sixteen ROP2 modes; text ignores them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/gdi/dc_state.h"
#include "platform/gdi/export.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/image.h"
#include "platform/gdi/objects.h"

namespace platform::gdi {

struct TextMetric;
struct ABC;
class Metafile;
class PrintSurface;
struct PrinterMetrics;
enum class MetaOp : std::uint16_t;
struct HANDLETABLE;
struct METARECORD;

class PLATFORM_GDI_API DeviceContext {
public:
    // CreateDC("DISPLAY"): the screen as the display profile sizes it.
    static std::unique_ptr<DeviceContext> display();
    // CreateCompatibleDC: a memory device context holding the stock one-pixel monochrome
    // bitmap until a bitmap is selected. The reference may be null (the display).
    static std::unique_ptr<DeviceContext> memory(const DeviceContext* reference = nullptr);
    // A device context drawing on a window's retained image (GetDC, BeginPaint): visible,
    // when given, bounds every drawing in device units whatever clip is selected (the
    // update region while painting), as the window system's visible region does.
    static std::unique_ptr<DeviceContext> onSurface(std::shared_ptr<BitmapObject> surface,
                                                    const PixelRegion* visible = nullptr);
    // The device context behind a handle: null for 0, forged and stale handles.
    static DeviceContext* fromHandle(Handle h);

    ~DeviceContext();  // DeleteDC
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;

    Handle handle() const { return handle_; }
    bool isMemory() const { return memory_; }

    // --- objects ---
    // Selects a pen, brush, font, bitmap (memory device contexts only) or palette and
    // answers the handle it replaces; 0 when the handle is not there, the bitmap is in
    // another device context or does not suit. A region sets the clip (as SelectClipRgn)
    // and answers its kind (NULLREGION, SIMPLEREGION, COMPLEXREGION).
    Handle SelectObject(Handle h);
    Handle GetCurrentObject(int type) const;
    Handle SelectPalette(Handle palette, bool forceBackground);
    unsigned RealizePalette();
    Colour GetNearestColor(Colour c) const;

    // --- state ---
    int SaveDC();             // the new depth, from 1; 0 on failure
    bool RestoreDC(int level);  // a depth, or a negative count back from the last

    int SetROP2(int mode);  // answers the old mode; 0 for a mode outside 1-16
    int GetROP2() const;
    int SetBkMode(int mode);
    int GetBkMode() const;
    Colour SetBkColor(Colour c);
    Colour GetBkColor() const;
    int SetPolyFillMode(int mode);
    int GetPolyFillMode() const;
    int SetStretchBltMode(int mode);
    int GetStretchBltMode() const;
    bool SetBrushOrgEx(int x, int y, PointL* old = nullptr);  // device units
    bool GetBrushOrgEx(PointL* out) const;
    bool MoveToEx(int x, int y, PointL* old = nullptr);
    bool GetCurrentPositionEx(PointL* out) const;

    // Mapping: device = (logical - window origin) x viewport extent / window extent +
    // viewport origin. The fixed metric and English modes set their extents from the
    // device's dots per inch, y upwards; the extents change only in the isotropic and
    // anisotropic modes, and the isotropic mode shrinks one viewport extent so that both
    // axes have the same scale.
    int SetMapMode(int mode);
    int GetMapMode() const;
    bool SetWindowOrgEx(int x, int y, PointL* old = nullptr);
    bool GetWindowOrgEx(PointL* out) const;
    bool SetWindowExtEx(int x, int y, Size* old = nullptr);
    bool GetWindowExtEx(Size* out) const;
    bool SetViewportOrgEx(int x, int y, PointL* old = nullptr);
    bool GetViewportOrgEx(PointL* out) const;
    bool SetViewportExtEx(int x, int y, Size* old = nullptr);
    bool GetViewportExtEx(Size* out) const;
    bool LPtoDP(PointL* points, int count) const;
    bool DPtoLP(PointL* points, int count) const;

    // Clipping. SelectClipRgn takes a region in device units (0 removes the clip); the
    // rectangle calls take logical units. Each answers the kind of clip left.
    int SelectClipRgn(Handle region);
    int ExcludeClipRect(int left, int top, int right, int bottom);
    int IntersectClipRect(int left, int top, int right, int bottom);
    // The smallest rectangle around the drawable part, logical units.
    int GetClipBox(RectL* out) const;

    int GetDeviceCaps(int index) const;

    // --- lines and figures ---
    bool LineTo(int x, int y);
    bool Polyline(const PointL* points, int count);
    bool Polygon(const PointL* points, int count);
    bool PolyPolygon(const PointL* points, const int* counts, int polygons);
    bool Rectangle(int left, int top, int right, int bottom);
    bool Ellipse(int left, int top, int right, int bottom);
    // Anticlockwise from the start radial to the end radial.
    bool Arc(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd,
             int yEnd);
    // The brush over [left, right) x [top, bottom), ROP2 not applied.
    bool FillRect(const RectL& rect, Handle brush);
    // A one-unit border of the brush inside the rectangle.
    bool FrameRect(const RectL& rect, Handle brush);
    // A dotted rectangle inverted in place: drawing it twice restores the pixels.
    bool DrawFocusRect(const RectL& rect);
    // The 3-D border of a rectangle (BDR_ parts, BF_ sides, BF_SOFT): one pixel a part, the
    // outer on the rectangle's edge. BF_ADJUST narrows rect to what is left inside.
    bool DrawEdge(RectL* rect, unsigned edge, unsigned flags);
    Colour SetPixel(int x, int y, Colour c);  // the colour set, CLR_INVALID outside
    Colour GetPixel(int x, int y) const;      // CLR_INVALID outside the surface or the clip

    // --- block transfers ---
    bool PatBlt(int x, int y, int width, int height, std::uint32_t rop);
    // From another device context (or this one); colour to monochrome makes the source's
    // background colour white and every other colour black; monochrome to colour draws
    // black in this context's text colour and white in its background colour.
    bool BitBlt(int x, int y, int width, int height, const DeviceContext* source, int xSrc,
                int ySrc, std::uint32_t rop);
    // Nearest pixel; a negative width or height mirrors.
    bool StretchBlt(int x, int y, int width, int height, const DeviceContext* source, int xSrc,
                    int ySrc, int widthSrc, int heightSrc, std::uint32_t rop);

    // --- idioms ---
    // The picture where the mask is black and the destination where it is white: the same
    // pixels as blitting the picture with SRCINVERT, the mask with SRCAND and the picture
    // with SRCINVERT again. Both bitmaps are stretched to the rectangle (nearest pixel).
    bool drawMaskedBitmap(const RectL& dst, Handle picture, Handle mask);
    // The polygons filled with the pattern brush's black bits in the given colour, its
    // white bits leaving the destination as it is: the two passes with the null pen,
    // R2_MASKPEN then R2_MERGEPEN. The state is as before afterwards.
    bool fillTransparentPattern(const PointL* points, const int* counts, int polygons,
                                Handle patternBrush, Colour colour);

    // --- text (implemented with the fonts) ---
    Colour SetTextColor(Colour c);
    Colour GetTextColor() const;
    unsigned SetTextAlign(unsigned align);
    unsigned GetTextAlign() const;
    int SetTextCharacterExtra(int extra);
    bool SetTextJustification(int breakExtra, int breakCount);
    // Texts are UTF-8: a well-formed sequence is one character, any other byte the
    // character of its own number, so the 8-bit codes 0-255 are U+0000-U+00FF. A dx array
    // holds one advance per character.
    bool TextOut(int x, int y, std::string_view text);
    bool ExtTextOut(int x, int y, unsigned options, const RectL* rect, std::string_view text,
                    const int* dx);
    Size GetTextExtentPoint(std::string_view text) const;
    bool GetTextMetrics(TextMetric& out) const;
    bool GetCharWidth(unsigned first, unsigned last, int* widths) const;
    bool GetCharABCWidths(unsigned first, unsigned last, ABC* widths) const;
    // USER's DrawText: lines broken at CR, LF and CR LF unless DT_SINGLELINE; DT_LEFT,
    // DT_CENTER, DT_RIGHT; DT_VCENTER and DT_BOTTOM only with DT_SINGLELINE (other text
    // starts at the top); "&" underlines the next character and "&&" is "&" unless
    // DT_NOPREFIX; DT_EXPANDTABS takes tabs to multiples of 8 average widths; clipped to
    // the rectangle unless DT_NOCLIP. Answers the text's height, or, for a single line
    // placed by DT_VCENTER or DT_BOTTOM, the distance from the top to the text's bottom;
    // 0 on failure.
    int DrawText(std::string_view text, const RectL* rect, unsigned format);
    // USER's DrawState for texts (DST_TEXT, no prefixes; tabs expanded): the text's top left
    // at x, y, clipped to cx x cy when both are above 0; a length of 0 or less takes the
    // whole text. DSS_NORMAL in the text colour; DSS_DISABLED embossed: in the button
    // highlight colour one pixel down and right, then in the button shadow colour at its
    // place. The background is left as it is; the state is as before afterwards.
    bool DrawState(std::string_view text, int length, int x, int y, int cx, int cy, unsigned flags);

    // --- metafiles and printers (metafile.cpp, printer.cpp) ---
    // CreateEnhMetaFile: a device context that records its drawing and draws nothing; the
    // reference (null: the screen) gives its device caps, the frame (0.01 mm; null: made from
    // what is drawn) its picture's extent, and GetClipBox answers the frame.
    static std::unique_ptr<DeviceContext> recordMetafile(const DeviceContext* reference,
                                                         const RectL* frame001mm,
                                                         std::string_view description);
    // CreateIC: an information context for a printer, empty for the default one; null for a
    // printer that is not there (printer.h's metrics source says which are).
    static std::unique_ptr<DeviceContext> printerInfo(std::string_view device);
    // A printer device context (platform/print's CreateDC): the state, mapping and clip rules
    // of every context, its drawing handed as vectors to the page the surface has open.
    static std::unique_ptr<DeviceContext> printer(const PrinterMetrics& metrics,
                                                  std::shared_ptr<PrintSurface> surface);
    bool isPrinter() const { return print_ != nullptr; }
    PrintSurface* printSurface() const { return print_.get(); }
    bool isRecording() const { return recorder_ != nullptr; }
    // Draws a metafile from its frame stretched to rect (logical units), inside this
    // context's clip: recorded clips only narrow it. The state is as before afterwards.
    bool PlayEnhMetaFile(Handle metafile, const RectL* rect);
    bool playMetafile(const Metafile& metafile, const RectL& rect);
    // Windows metafiles (wmf.h, wmf.cpp). PlayMetaFile plays every record through this
    // context's members; EnumMetaFile hands each record to the callback, which plays it with
    // PlayMetaFileRecord or passes over it, and stops when it answers false. Both save the
    // state first and restore it, and delete the metafile's objects, at the end whatever
    // happened; what was drawn stays. False when a record does not hold together (it ends
    // the playback there), the metafile has no end record, or the callback stopped.
    bool PlayMetaFile(Handle metafile);
    bool EnumMetaFile(Handle metafile,
                      bool (*proc)(DeviceContext&, HANDLETABLE&, const METARECORD&, int, std::intptr_t),
                      std::intptr_t data);
    // Plays one record; false (and the table marked failed) only when its parameters are fewer
    // than its function needs. A record of an unknown function is passed over.
    bool PlayMetaFileRecord(HANDLETABLE& table, const METARECORD& record, int objects);
    struct Recorder;
    struct DeviceCaps;
    friend Handle CloseEnhMetaFile(std::unique_ptr<DeviceContext> recording);
    // The hook of each drawing member: records the call (with the state it draws in) when
    // this context records and the call is not made by another drawing member.
    class RecordScope {
    public:
        explicit RecordScope(DeviceContext& dc);
        ~RecordScope();
        RecordScope(const RecordScope&) = delete;
        RecordScope& operator=(const RecordScope&) = delete;
        explicit operator bool() const { return top_; }
        // `points` logical x, y pairs from values[firstPoint] give the bounds.
        void call(MetaOp op, std::vector<std::int32_t> values, int points = 0,
                  std::string_view text = {}, std::size_t firstPoint = 0);
        void brushCall(MetaOp op, std::vector<std::int32_t> values, Handle brush);
        void blt(int x, int y, int width, int height, const DeviceContext* source, int xSrc,
                 int ySrc, int widthSrc, int heightSrc, std::uint32_t rop);
        void masked(const RectL& dst, Handle picture, Handle mask);
        void pattern(const PointL* points, const int* counts, int polygons, Handle brush,
                     Colour colour);

    private:
        DeviceContext& dc_;
        bool top_;
    };

    // --- for the drawing code of this library ---
    DcState& state() { return state_; }
    const DcState& state() const { return state_; }
    // The pixels drawn on (RGB32); a monochrome surface holds black and white only.
    Image& surface() { return state_.bitmap->image; }
    const Image& surface() const { return state_.bitmap->image; }
    bool isMono() const { return state_.bitmap->mono; }
    // A colour as it lands on the surface (black or white on a monochrome one), as 0xAARRGGBB.
    std::uint32_t deviceColour(Colour c) const;
    // Logical to device, rounded to the nearest pixel, and the scale of each axis.
    PointL toDevice(PointL p) const;
    double scaleX() const;
    double scaleY() const;
    // The drawable part of the surface in device units: its bounds within the clip.
    PixelRegion deviceClip() const;
    bool hasVisibleRegion() const { return visible_.has_value(); }
    // The x of each byte offset of a text (0 to its size), logical units: what
    // GetTextExtentPoint answers for the text up to the character there. One measure of the
    // whole text, for layouts that place many pieces of it.
    std::vector<int> textPositions(std::string_view text) const;
    // The rasteriser's scratch space (private to the library).
    struct Raster;
    const Raster& raster() const { return *raster_; }

private:
    DeviceContext(bool memory, std::shared_ptr<BitmapObject> surface, Handle surfaceHandle);

    void adjustIsotropic();
    void releaseBitmap(const std::shared_ptr<BitmapObject>& bitmap);
    RectL deviceRect(int left, int top, int right, int bottom) const;

    Handle handle_ = 0;
    bool memory_ = false;
    DcState state_;
    std::vector<DcState> saved_;
    std::unique_ptr<Raster> raster_;  // scratch buffers of the rasteriser
    std::optional<PixelRegion> visible_;  // outside the state: SaveDC and RestoreDC keep it
    std::unique_ptr<Recorder> recorder_;      // recording a metafile
    int recordDepth_ = 0;                     // drawing members running
    std::shared_ptr<const DeviceCaps> caps_;  // another device than the display
    std::shared_ptr<PrintSurface> print_;     // a printer's pages
};

}  // namespace platform::gdi
