// The drawing surface as far as the engine's storage side draws on it, and the renderer's
// drawing query that carries one. The surface works in world units; a surface over a
// device context (or a recording one in tests) implements it.
#pragma once

#include <cstdint>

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
