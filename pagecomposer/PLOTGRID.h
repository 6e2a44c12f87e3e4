// The page grid: colour, origin, interval, major lines, styles and units, with its
// notifier, and the PlotGrid automation object over it. Drawing, snapping to the lines and
// the unit conversions come with the grids' own work.
#pragma once

#include <cstdint>

#include "orbel/DPOINT.h"
#include "orbel/NOTIFY.h"
#include "pagecomposer/DRAWCTX.h"
#include "pagecomposer/PCLIB.h"
#include "pagecomposer/PCLINK.h"

namespace pagecomposer {

inline constexpr std::int32_t ntGridChanged = 0xC0001;

class clsPlotGrid {
public:
    clsPlotGrid() = default;
    virtual ~clsPlotGrid() { m_Live.Clear(); }
    clsPlotGrid(const clsPlotGrid&) = delete;
    clsPlotGrid& operator=(const clsPlotGrid&) = delete;
    virtual void OnNotify(std::int32_t code, void* argument, void* sender, bool* stop) {
        (void)code, (void)argument, (void)sender, (void)stop;
    }

    // Draws the grid over the clip rectangle (paper millimetres; none: the whole view);
    // the lines come with the grid's own work.
    virtual void Draw(DrawContext& context, const Rectangle* clip) { (void)context, (void)clip; }

    // The grid point nearest the point; until snapping lands, the point itself.
    clsDPoint Snap(const clsDPoint& point) const { return point; }

    std::uint32_t GetColour() const { return m_nColour; }
    const clsDPoint& GetOrigin() const { return m_Origin; }
    double GetInterval() const { return m_dInterval; }
    std::int16_t GetMajorCount() const { return m_nMajorCount; }
    GridLineStyleConstants GetStyle() const { return m_nStyle; }
    GridLineStyleConstants GetMajorStyle() const { return m_nMajorStyle; }
    UnitConstants GetUnits() const { return m_nUnits; }

    clsNotifier& GetNotifier() { return m_Notifier; }
    clsLiveToken& GetLiveToken() { return m_Live; }

private:
    std::uint32_t m_nColour = 0xC0C0C0;
    clsDPoint m_Origin{7.0, 19.0};
    double m_dInterval = 5.0;
    std::int16_t m_nMajorCount = 10;
    GridLineStyleConstants m_nStyle = glsLine;
    GridLineStyleConstants m_nMajorStyle = glsHeavy;
    UnitConstants m_nUnits = unMm;
    clsNotifier m_Notifier;
    clsLiveToken m_Live;
};

// A new PlotGrid over the grid (one reference). Once the grid is gone every member answers
// E_FAIL.
IPlotGrid* MakePlotGrid(clsPlotGrid* grid);

}  // namespace pagecomposer
