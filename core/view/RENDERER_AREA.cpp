// Area frames: the tiled area annotation, the map grid's lines and references, the sheet's
// outline, and the tint of read-only areas.
#include "core/view/RENDERER.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "core/document/ACTX.h"
#include "core/document/COREDOC.h"
#include "core/objects/AREA.h"
#include "core/objects/PREGION.h"
#include "core/objects/PROPERTY.h"
#include "core/view/FMAP.h"
#include "orbel/NATGRID.h"

namespace {

// Device units the drawing rectangle is grown by, so that cut edges fall outside the window.
constexpr double FRAME_MARGIN = 10.0;
// How far past a multiple of the major step a line still counts as major, in steps.
constexpr double MAJOR_TOLERANCE = 0.0001;
// Grid label spacings are turned into millimetres for the reference's digit count.
constexpr double MICRONS_PER_MILLIMETRE = 1000000.0 / 1000.0;

// The property a reference stands for; a plain one itself.
const clsProperty& Resolved(const clsProperty& property) {
    const clsProperty* target = property.Resolve();
    return target ? *target : property;
}

// More grid lines across, or reference cells in all, than this would only paint the window
// solid, and would take minutes to: none are drawn.
constexpr double MAX_GRID_STEPS = 65536;

// The multiples of the step from the one at or below `from` to the one at or above `to`:
// (first + i) x step for i below count, each a product so that no sum drifts off the grid.
// None for a step that is not positive (it would never get there) or would give more than
// MAX_GRID_STEPS.
struct GridSteps {
    double first = 0, step = 0;
    std::int32_t count = 0;
    double At(std::int32_t i) const { return (first + i) * step; }
};
GridSteps StepsOver(double from, double to, double step) {
    if (!(step > 0) || !std::isfinite(step)) return {};
    const double first = std::floor(from / step), last = std::ceil(to / step);
    if (!(last - first < MAX_GRID_STEPS)) return {};
    return {first, step, static_cast<std::int32_t>(last - first) + 1};
}

SurfaceFontDescription FrameFont(const std::string& face, double height, std::int32_t weight) {
    SurfaceFontDescription font;
    font.face = face;
    // Truncated; a size past the 32-bit range (or none at all) is held at its end.
    const double size = height / FONT_SIZE_SCALE;
    font.height = std::isnan(size) ? 0 : static_cast<std::int32_t>(std::clamp(size, -2147483647.0, 2147483647.0));
    font.weight = weight;
    return font;
}

}  // namespace

bool clsMapRenderer::IsMajorGridPosition(double position, double majorStep) {
    // Divided, not multiplied by the reciprocal: that rounds many whole multiples (every
    // tenth line of 10 km) to just below a whole number, where they would count as minor.
    const double steps = position / majorStep;
    return steps - std::floor(steps) <= MAJOR_TOLERANCE;
}

bool clsMapRenderer::DrawAreaFrame(clsArea* area, const clsGrid* grid) {
    if (!m_pSurface || !area || !grid) return false;
    const Rectangle sheet = area->GetSheetBounds();
    const Rectangle query = GetRect();
    if (!sheet.Overlaps(query) || TestArea(area->GetAreaID()) == qryNoMatch) return false;

    const double margin =
        std::abs(ViewDeviceToMap(clsDPoint(FRAME_MARGIN, 0)).x - ViewDeviceToMap(clsDPoint(0, 0)).x);
    Rectangle visible = query;
    visible.Inflate(margin, margin);
    if (!visible.Intersect(sheet)) return false;

    clsCoreDoc* doc = GetDocument();
    const std::uint32_t savedBackground = m_pSurface->GetBackgroundColour();
    if (doc && area->IsReadOnly()) m_pSurface->SetBackgroundColour(static_cast<std::uint32_t>(doc->GetReadOnlyColor()));

    // The area's annotation, once in every tile the coverage holds.
    std::string text;
    std::int16_t tilesX = 0, tilesY = 0;
    double maxHeight = 0, maxWidthFraction = 0;
    area->GetAnnotation(&text, &tilesX, &tilesY, &maxHeight, &maxWidthFraction);
    const clsProperty* annotation = doc ? &Resolved(*doc->GetAreaAnnotationProperty()) : nullptr;
    if (!text.empty() && annotation && annotation->IsVisible() && tilesX >= 1 && tilesY >= 1) {
        const std::uint32_t* mask = area->GetAnnotationTileMask();
        const double tileWidth = sheet.Width() / tilesX;
        const double tileHeight = sheet.Height() / tilesY;
        const double maxWidth = tileWidth * maxWidthFraction;
        SurfaceFontDescription font = FrameFont("Courier New", maxHeight, 2);
        m_pSurface->SetFont(font);
        const double width = m_pSurface->MeasureText(text.c_str()).cx;
        if (width > maxWidth) {
            // Shrunk to fit its share of the tile, never to a negative height.
            font = FrameFont("Courier New", std::max(0.0, maxHeight * maxWidth / width), 2);
            m_pSurface->SetFont(font);
        }
        m_pSurface->SetTextAlignment(2, 1);
        m_pSurface->SetTextColour(annotation->GetColor());
        // Counted in 32 bits: a 16-bit count would never end past 32767 tiles.
        const std::int32_t tiles = static_cast<std::int32_t>(tilesX) * tilesY;
        for (std::int32_t i = 0; i < tiles; ++i) {
            if (!mask || (mask[i / 32] & (1u << (i % 32))) == 0) continue;
            const Rectangle tile(sheet.MinX() + tileWidth * (i % tilesX), sheet.MaxY() - tileHeight * (i / tilesX + 1),
                                 tileWidth, tileHeight);
            if (tile.Overlaps(query)) m_pSurface->DrawText(nullptr, text.c_str(), tile.Centre(), 0.0);
        }
    }

    // The grid lines: every k-th one major while the major pen shows.
    const clsProperty& major = Resolved(grid->major);
    const clsProperty& minor = Resolved(grid->minor);
    const double s = grid->spacing;
    const double k = major.IsVisible() ? grid->majorSpacing : 1;
    const GridSteps xs = StepsOver(visible.MinX(), visible.MaxX(), s);
    const GridSteps ys = StepsOver(visible.MinY(), visible.MaxY(), s);
    if (xs.count > 0 && ys.count > 0 && (major.IsVisible() || minor.IsVisible())) {
        const double x0 = xs.At(0), x1 = xs.At(xs.count - 1);
        const double y0 = ys.At(0), y1 = ys.At(ys.count - 1);
        const double majorStep = k * s;
        // The pen of a line at that position; false: no line there.
        const auto pen = [&](double at) {
            const clsProperty& p = IsMajorGridPosition(at, majorStep) && major.IsVisible() ? major : minor;
            if (!p.IsVisible()) return false;
            SetPlainPen(p);
            return true;
        };
        for (std::int32_t i = 0; i < xs.count; ++i) {
            const double x = xs.At(i);
            if (!Rectangle(x, y0, 1.0, y1 - y0).Overlaps(visible) || !pen(x)) continue;
            const clsDPoint line[2] = {clsDPoint(x, visible.MinY()), clsDPoint(x, visible.MaxY())};
            m_pSurface->DrawPolyline(line, 2, false);
        }
        for (std::int32_t i = 0; i < ys.count; ++i) {
            const double y = ys.At(i);
            if (!Rectangle(x0, y, x1 - x0, 1.0).Overlaps(visible) || !pen(y)) continue;
            const clsDPoint line[2] = {clsDPoint(visible.MinX(), y), clsDPoint(visible.MaxX(), y)};
            m_pSurface->DrawPolyline(line, 2, false);
        }
    }

    // The grid references: a cell's corner, at the middle of every cell centred on the sheet.
    const double L = grid->labelSpacing;
    const GridSteps cx = StepsOver(visible.MinX(), visible.MaxX(), L);
    const GridSteps cy = StepsOver(visible.MinY(), visible.MaxY(), L);
    if (cx.count > 0 && cy.count > 0 && static_cast<double>(cx.count) * cy.count <= MAX_GRID_STEPS) {
        m_pSurface->SetFont(FrameFont(grid->labelFont, grid->labelSize, 0));
        m_pSurface->SetTextAlignment(2, 1);
        m_pSurface->SetTextColour(grid->labelColour);
        const int digits = GridDigitsForSpacing(L / MICRONS_PER_MILLIMETRE);
        for (std::int32_t i = 0; i < cx.count; ++i)
            for (std::int32_t j = 0; j < cy.count; ++j) {
                const double x = cx.At(i), y = cy.At(j);
                const clsDPoint centre(x + L / 2, y + L / 2);
                if (sheet.Contains(centre))
                    m_pSurface->DrawText(nullptr, FormatNationalGridReference(x, y, digits), centre, 0.0);
            }
    }

    // The outline: the sheet as far as it shows without a coverage, else the coverage.
    const clsProperty& outline = Resolved(grid->outline);
    if (outline.IsVisible()) {
        SetPlainPen(outline);
        if (area->GetCoverage().IsEmpty())
            m_pSurface->DrawRectangle(visible);
        else
            DrawRegion(&area->GetCoverage(), &outline);
    }

    m_pSurface->SetBackgroundColour(savedBackground);
    return false;
}

bool clsMapRenderer::DrawAreaShade(clsArea* area, std::uint32_t colour) {
    if (!m_pSurface || !area || m_pExcludedRaster || TestArea(area->GetAreaID()) == qryNoMatch) return false;
    clsPolyRegion& coverage = area->GetCoverage();
    if (coverage.IsEmpty()) {
        Rectangle part = area->GetSheetBounds();
        const bool shows = part.Intersect(GrownClipInMap(FRAME_MARGIN));
        m_pSurface->SetBrush(colour, 0, nullptr, rgbTransparent, rgbTransparent);
        if (shows) m_pSurface->FillRectColour(part, colour);
        return false;
    }
    const clsProperty tint(colour, 0, 15, 0, 0, 0, 0, clsPropertyFlags{});
    DrawRegion(&coverage, &tint);
    return false;
}
