// The drawing surface over a device context, the renderer's drawing query that carries one.
// The surface takes world units through its transform; a recording one in tests overrides
// the calls it records. The view surface adds what
// drawing over a map view as it stands needs (the steps of a network walk shown as it goes).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/export.h"
#include "core/storage/QUERY.h"
#include "orbel/DPOINT.h"
#include "orbel/DRECT.h"
#include "orbel/DXFORM.h"

inline constexpr std::int32_t DRAW_QUERY_TYPE = 0x2B0000;

// Pen styles of the surface.
inline constexpr std::int16_t SURFACE_PEN_SOLID = 0;
inline constexpr std::int16_t SURFACE_PEN_DOT = 2;

// Draw modes (SetDrawMode's indexes): plain copy, black, white, and the inverse of what is there.
inline constexpr std::int32_t SURFACE_DRAW_PLAIN = 0;
inline constexpr std::int32_t SURFACE_DRAW_BLACK = 8;
inline constexpr std::int32_t SURFACE_DRAW_WHITE = 9;
inline constexpr std::int32_t SURFACE_DRAW_NOT = 10;

// A GDI pen style code that makes no pen.
inline constexpr std::uint32_t SURFACE_NO_PEN_STYLE = 0xFFFF;
// Device coordinates are 16-bit: beyond the range they saturate, never wrap.
inline constexpr std::int32_t SURFACE_DEVICE_MIN = -32768;
inline constexpr std::int32_t SURFACE_DEVICE_MAX = 32767;
// The initial room of the device-point buffer.
inline constexpr std::int32_t SURFACE_BUFFER_POINTS = 200;

// The base of every surface: its clip rectangle.
class ORBEL_API clsDrawingSurface {
public:
    virtual ~clsDrawingSurface() = default;
    virtual void SetClipRect(const Rectangle& rect) = 0;
    virtual void GetClipRect(Rectangle* rect) const = 0;
};

// A device point as the context takes it.
struct SurfaceDevicePoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

class clsBitmapTriple;
class clsRaster;
struct clsFillShape;
struct clsFontMetrics;

// A text object's font: height in the surface's font units, angle in degrees, weight code
// 0 normal, 1 light, 2 bold, 3 extra bold.
struct SurfaceFontDescription {
    std::string face = "Arial";
    std::int32_t height = 0;
    double angle = 0.0;
    std::int32_t weight = 0;
    std::uint8_t italic = 0, underline = 0, strikeOut = 0;
};

struct SurfaceTextSize {
    double cx = 0, cy = 0;
};

// The engine's drawing object over a device context (not owned; 0: none), itself the
// world-to-device transform. Colours are 0x00BBGGRR; a non-zero top byte is no colour. It
// remembers what it selected and puts the context back as it found it.
class ORBEL_API clsGdiSurface : public clsDrawingSurface, public clsTransform {
public:
    explicit clsGdiSurface(std::intptr_t dc = 0);
    ~clsGdiSurface() override;
    clsGdiSurface(const clsGdiSurface&) = delete;
    clsGdiSurface& operator=(const clsGdiSurface&) = delete;

    // Text scale 1250, greeking 50, alignment 0 / 1, draw mode 0, the context's background.
    void Attach(std::intptr_t dc);
    // Puts back what the surface selected; the surface then draws nothing.
    void Detach();
    std::intptr_t GetDC() const { return m_hDC; }

    // ---- Clip ----
    void SetClipRect(const Rectangle& rect) override;
    void GetClipRect(Rectangle* rect) const override;
    void ExcludeClipRect(const Rectangle& rect);

    // ---- Transform ----
    // Device units per micro-unit along the transformed x axis.
    double WorldScale() const;
    // The direction of the transformed x axis, y negated (device y grows downwards).
    static BinaryAngle BinaryAngleOfVector(const clsTransform& transform);
    // Micro-units per device pixel.
    double GetPixelSizeX() const;
    double GetPixelSizeY() const;
    // Through the transform, truncated, saturated to 16 bits.
    clsLPoint ToDevicePoint(const clsDPoint& point) const;
    void ToDevicePoints(SurfaceDevicePoint* out, const clsDPoint* points, std::int32_t count) const;
    void WorldRectToDevice(Rectangle* rect) const;
    // Drops the current font (the one it replaced goes back into the context), then takes a
    // copy of the transform.
    void SetTransform(const clsTransform& transform);
    // The context's background colour as it stands; 0 without a context.
    std::uint32_t GetCurrentBackgroundColour() const;
    // The device's width and height in millimetres and in pixels; 0 without a context.
    void GetDeviceSizes(double* widthMM, double* heightMM, double* widthPixels, double* heightPixels) const;
    // A new surface over a memory device context compatible with this one's, which it owns.
    std::unique_ptr<clsGdiSurface> NewMemorySurface() const;

    // ---- Pens, brushes, modes ----
    static std::uint32_t PenStyleOf(std::int32_t code);
    static std::int32_t FillStyleOf(std::int32_t code);
    static bool IsNoColour(std::uint32_t colour) { return (colour & 0xFF000000u) != 0; }
    // Whether a colour must be complemented to show on the background: both near white or
    // both near black (all three high nibbles F, or all 0); never with no colour.
    static bool VanishesOn(std::uint32_t colour, std::uint32_t background);
    // Width: positive millimetres, negative device pixels (scaled on fine devices unless the
    // pixel-width mode is on), 0 the one-pixel pen. Codes 5-14 make no pen.
    virtual void SetPen(std::int16_t style, std::int32_t width, std::uint32_t colour);
    // Pattern 15 hollow, 0 solid, others the table's bitmap (solid without one).
    void SetBrush(std::uint32_t colour, std::int32_t pattern, const clsBitmapTriple* const* patterns,
                  std::uint32_t foreground, std::uint32_t background);
    void SetDrawMode(std::int32_t mode);
    // -1 when the context's raster operation is not one of the table's.
    std::int32_t GetDrawMode() const;
    void SetBackgroundColour(std::uint32_t colour);
    virtual void SetPixelWidthMode(bool on) { m_bPixelWidth = on; }
    void SetGeometricPens(bool on) { m_bGeometricPen = on; }
    void SetTextScale(float scale) { m_fTextScale = scale; }
    float GetTextScale() const { return m_fTextScale; }
    void SetGreekThreshold(std::int32_t threshold) { m_nGreekThreshold = threshold; }
    void SetBrushOrigin(std::int32_t x, std::int32_t y) { m_nBrushOriginX = x; m_nBrushOriginY = y; }
    // The current pen as made (style, device width, colour); width -1 before any pen.
    std::uint32_t GetPenStyle() const { return m_PenStyle; }
    std::int32_t GetPenWidth() const { return m_nPenWidth; }
    std::uint32_t GetPenColour() const { return m_PenColour; }

    // ---- Lines and areas ----
    void DrawDevicePolyline(const SurfaceDevicePoint* points, std::int32_t count, bool closed);
    void DrawPolyline(const clsDPoint* points, std::int32_t count, bool closed, const clsBitmapTriple* vertexBitmap = nullptr,
                      bool noLine = false);
    virtual void DrawRectangle(const Rectangle& rect);
    void FillPolygon(const clsDPoint* points, std::int32_t count, bool transparent);
    void FillPolyPolygon(const clsDPoint* points, const std::int32_t* counts, std::int32_t rings);
    void FillCircle(const clsDPoint& centre, double radius);
    void DrawArc(const clsDPoint& centre, double radius, std::uint32_t start, std::uint32_t end);
    void FillRectColour(const Rectangle& rect, std::uint32_t colour);
    void FillRectangle(const Rectangle& rect, std::uint32_t colour);
    // The same fills over device points as the renderer's point lists convert them, and the
    // background colour that bitmap shapes are cleared to in the black and white modes.
    void FillDevicePolygon(const SurfaceDevicePoint* points, std::int32_t count, bool transparent);
    void FillDevicePolyPolygon(const SurfaceDevicePoint* points, const std::int32_t* counts, std::int32_t rings);
    std::uint32_t GetBackgroundColour() const { return m_Background; }

    // ---- Text and bitmaps ----
    virtual void SetTextColour(std::uint32_t colour);
    // Fonts are made when first needed and dropped when the description changes.
    virtual void SetFont(const SurfaceFontDescription& font);
    // Vertical 0 bottom, 1 baseline, 2 centred on the baseline's middle, 3 top; horizontal
    // 0 left, 1 centre, 2 right, 3 left. The text advances the current position.
    virtual void SetTextAlignment(std::int32_t vertical, std::int32_t horizontal);
    // World units, through the measuring font: the same at every map scale.
    SurfaceTextSize MeasureText(const char* text);
    // The measuring font's metrics in world units.
    clsFontMetrics GetTextMetrics();
    // Device widths of the measuring font's characters first to last; factor turns them
    // into world units.
    void GetCharWidths(std::int16_t* widths, std::int32_t first, std::int32_t last, double* factor);
    // Draws the text at the world point with spacing world units spread over its characters;
    // end gets the point after it (the start when the text is too small to draw).
    virtual void DrawText(clsDPoint* end, const char* text, const clsDPoint& at, double spacing);
    // A copy, magnified about its centre when magnification is 2 or more.
    static void BlitMagnified(std::intptr_t destination, std::int32_t x, std::int32_t y, std::int32_t width,
                              std::int32_t height, std::intptr_t source, std::int32_t sourceX,
                              std::int32_t sourceY, std::uint32_t rop, std::int32_t magnification);
    // At the device point plus the bitmap's hot-spot offset.
    void DrawBitmap(const clsBitmapTriple& bitmap, const clsLPoint& at, std::int32_t magnification);
    void DrawMaskedBitmap(const clsBitmapTriple& bitmap, const clsLPoint& at, std::int32_t magnification);
    // DrawMaskedBitmap at the device point of the world point.
    void DrawMaskedBitmapAt(const clsBitmapTriple& bitmap, const clsDPoint& at, std::int32_t magnification) {
        DrawMaskedBitmap(bitmap, ToDevicePoint(at), magnification);
    }
    void DrawBitmapAtPoints(const clsBitmapTriple& bitmap, const SurfaceDevicePoint* points, std::int32_t count);
    // The raster's tiles meeting the query rectangle, from the coarsest scale set that still
    // has a pixel per device pixel; 1-bit tiles draw their first colour in the tint. The
    // bounds argument is not read: the raster knows its own.
    void DrawRaster(clsRaster& raster, const Rectangle& bounds, const Rectangle& query, std::uint32_t tint);
    // The magnification of the scale set the last DrawRaster drew and its tiles (tests).
    std::int32_t GetLastRasterScale() const { return m_nLastRasterScale; }
    std::int32_t GetLastRasterTiles() const { return m_nLastRasterTiles; }
    // The copies the bitmap calls made since the surface was made (tests).
    std::int32_t GetBlitCount() const { return m_nBlits; }
    // The character extra and justification of the last drawn text (tests).
    std::int32_t GetLastCharacterExtra() const { return m_nLastExtra; }
    std::int32_t GetLastJustification() const { return m_nLastJustify; }

    std::int32_t GetBufferCapacity() const { return static_cast<std::int32_t>(m_Buffer.size()); }
    // The points the last area call drew, as the context got them (tests).
    std::int32_t GetArcPointCount() const { return m_nLastArcPoints; }

private:
    void* Context() const;
    void SelectMade(std::intptr_t object, std::intptr_t kept, std::intptr_t* first, std::intptr_t* current);
    void SelectPen(std::intptr_t pen);
    void SelectBrush(std::intptr_t brush);
    std::uint32_t ShownColour(std::uint32_t colour) const;
    void Fill(clsFillShape& shape);
    void Convert(const clsDPoint* points, std::int32_t count, std::int32_t at = 0);
    void Ensure(std::int32_t count);

    std::intptr_t m_hDC = 0;
    std::intptr_t m_hFont = 0, m_hOldFont = 0;
    std::intptr_t m_hPen = 0, m_hOldPen = 0;
    std::intptr_t m_hBrush = 0, m_hOldBrush = 0;
    std::int32_t m_nOldFillMode = 0;
    std::uint32_t m_PenStyle = 0;
    std::int32_t m_nPenWidth = 0;
    std::uint32_t m_PenColour = 0;
    bool m_bPenMade = false;
    std::intptr_t m_hHollowBrush = 0;
    std::intptr_t m_hNullPen = 0;
    std::uint32_t m_Background = 0xFFFFFF;
    std::vector<SurfaceDevicePoint> m_Buffer;
    float m_fTextScale = 1250.0f;
    std::int32_t m_nGreekThreshold = 50;
    std::uint32_t m_nAlignH = 0, m_nAlignV = 1;
    std::int32_t m_nBrushOriginX = 0, m_nBrushOriginY = 0;
    bool m_bPixelWidth = false;
    bool m_bGeometricPen = false;
    std::uint32_t m_PatternFore = 0xFF000000u;
    std::uint32_t m_PatternBack = 0xFF000000u;
    std::int32_t m_nLastArcPoints = 0;
    // Text and bitmaps.
    void UseFont(bool measuring);
    void DropFont();
    SurfaceFontDescription m_Font;
    std::int32_t m_nEscapement = 0;  // fiftieths of a degree
    bool m_bMeasureFont = false;
    bool m_bFontDescribed = false;
    std::int32_t m_nBlits = 0;
    std::int32_t m_nLastExtra = 0, m_nLastJustify = 0;
    std::int32_t m_nLastRasterScale = 0, m_nLastRasterTiles = 0;
};

// A surface that keeps its clip rectangle as four whole numbers: at first the context's
// clip box; a world clip rectangle (origin at the left and bottom, as the window's
// invalidation takes it) is kept with each side truncated toward zero, then clipped to as
// by every surface. Its clip rectangle runs from (left, bottom) to (right, top).
class ORBEL_API clsClipBoxSurface : public clsGdiSurface {
public:
    explicit clsClipBoxSurface(std::intptr_t dc);
    void SetClipRect(const Rectangle& rect) override;
    void GetClipRect(Rectangle* rect) const override;

private:
    std::int32_t m_nLeft = 0, m_nTop = 0, m_nRight = 0, m_nBottom = 0;
};

class clsCoreView;

// A drawing surface over a map view, made and released per use. Points go to device points
// through the view's transform; polylines and markers are drawn at device points.
class ORBEL_API clsViewSurface : public clsGdiSurface {
public:
    // On: a negative pen width is that many device pixels.
    virtual void SetPixelWidthMode(bool on) = 0;
    virtual void SetBrush(std::uint32_t colour) = 0;
    virtual clsLPoint ToDevice(const clsDPoint& point) const = 0;
    virtual void Polyline(const clsLPoint* points, std::int32_t count) = 0;
    // The view's marker, size pixels across, centred on the point, in the pen and brush.
    virtual void DrawMarker(const clsLPoint& at, std::int32_t size) = 0;
};

// The views have no window of their own yet: whatever shows one (the control, a test)
// installs the maker of its surfaces. Answers the maker it replaces.
using ViewSurfaceMaker = std::function<std::unique_ptr<clsViewSurface>(clsCoreView* view)>;
ORBEL_API ViewSurfaceMaker SetViewSurfaceMaker(ViewSurfaceMaker maker);
// A new surface over the view, the caller's; none without a view or a maker.
ORBEL_API std::unique_ptr<clsViewSurface> NewViewSurface(clsCoreView* view);

// The drawing surface of the current view (not owned), none while no view shows one; the
// window showing the view installs it for as long as the surface lives. Answers the one it
// replaces.
ORBEL_API clsGdiSurface* SetCurrentSurface(clsGdiSurface* surface);
ORBEL_API clsGdiSurface* GetCurrentSurface();

// The renderer's drawing query: a query over a drawing surface (not owned).
class ORBEL_API clsDrawQuery : public clsQuery {
public:
    explicit clsDrawQuery(clsGdiSurface* surface) : m_pSurface(surface) {}
    std::int32_t GetType() const override { return DRAW_QUERY_TYPE; }
    bool IsCancelled() override { return m_bCancelled; }
    void Cancel() { m_bCancelled = true; }
    clsGdiSurface* GetSurface() const { return m_pSurface; }

protected:
    // The map renderer changes its surface between runs and clears its stop flag at Begin.
    void SetQuerySurface(clsGdiSurface* surface) { m_pSurface = surface; }
    void ClearCancelled() { m_bCancelled = false; }

private:
    clsGdiSurface* m_pSurface;
    bool m_bCancelled = false;
};
