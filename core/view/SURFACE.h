// The drawing surface as far as the engine's storage side draws on it, and the renderer's
// drawing query that carries one. The surface works in world units; a surface over a
// device context (or a recording one in tests) implements it. The view surface adds what
// drawing over a map view as it stands needs (the steps of a network walk shown as it goes).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "core/export.h"
#include "core/storage/QUERY.h"
#include "orbel/DPOINT.h"
#include "orbel/DRECT.h"

inline constexpr std::int32_t DRAW_QUERY_TYPE = 0x2B0000;

// Pen styles and text alignment bits of the surface.
inline constexpr std::int16_t SURFACE_PEN_SOLID = 0;
inline constexpr std::int16_t SURFACE_PEN_DOT = 2;
inline constexpr std::uint32_t SURFACE_ALIGN_CENTER = 6;
inline constexpr std::uint32_t SURFACE_ALIGN_BASELINE = 24;

class ORBEL_API clsGdiSurface {
public:
    virtual ~clsGdiSurface() = default;
    // Colours are 0x00BBGGRR.
    virtual void SetPen(std::int16_t style, std::int32_t width, std::uint32_t colour) = 0;
    virtual void OutlineRect(const Rectangle& rect) = 0;
    // Height in world units.
    virtual void SetFont(const char* faceName, double height) = 0;
    virtual void SetTextAlign(std::uint32_t align) = 0;
    virtual void SetTextColour(std::uint32_t colour) = 0;
    virtual void DrawText(const clsDPoint& at, const char* text) = 0;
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

// The renderer's drawing query: a query over a drawing surface (not owned).
class ORBEL_API clsDrawQuery : public clsQuery {
public:
    explicit clsDrawQuery(clsGdiSurface* surface) : m_pSurface(surface) {}
    std::int32_t GetType() const override { return DRAW_QUERY_TYPE; }
    bool IsCancelled() override { return m_bCancelled; }
    void Cancel() { m_bCancelled = true; }
    clsGdiSurface* GetSurface() const { return m_pSurface; }

private:
    clsGdiSurface* m_pSurface;
    bool m_bCancelled = false;
};
