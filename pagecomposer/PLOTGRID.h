// The page grid and the view grid: colour, origin, interval, major lines, styles and units,
// with their notifier; drawing the lines and points, snapping to the crossings, the view
// grid's labels beside its frame; the unit table and the label masks; the PlotGrid
// automation object over either grid.
#pragma once

#include <cstdint>
#include <string>

#include "orbel/DPOINT.h"
#include "orbel/NOTIFY.h"
#include "pagecomposer/DRAWCTX.h"
#include "pagecomposer/PCLIB.h"
#include "pagecomposer/PCLINK.h"

namespace pagecomposer {

inline constexpr std::int32_t ntGridChanged = 0xC0001;

// Millimetres per unit, indexed by UnitConstants; a value outside the table gives 1.
double MillimetresPerUnit(std::int32_t units);

// The label of a map value under a mask of "#", "." and other characters.
std::string FormatByMask(double value, const std::string& mask);

class clsPlotGrid {
public:
    clsPlotGrid() = default;
    virtual ~clsPlotGrid() { m_Live.Clear(); }
    clsPlotGrid(const clsPlotGrid&) = delete;
    clsPlotGrid& operator=(const clsPlotGrid&) = delete;
    virtual void OnNotify(std::int32_t code, void* argument, void* sender, bool* stop) {
        (void)code, (void)argument, (void)sender, (void)stop;
    }

    // Copies every value but the handlers of the notifier.
    void CopyFrom(const clsPlotGrid& other);

    // Draws the lines (or points) over the context's clip grown by half an interval, cut to
    // the clip rectangle when one is given (paper millimetres). Lines closer than 2 device
    // units are left out; a major line left out leaves its place empty.
    void Draw(DrawContext& context, const Rectangle* clip);

    // The grid crossing nearest the point.
    clsDPoint Snap(const clsDPoint& point) const;

    // Sends ntGridChanged with the grid as argument.
    void NotifyChanged();
    void AddHandler(void* context, NotifyCallback callback) { m_Notifier.AddHandler(context, callback); }
    void RemoveHandler(void* context) { m_Notifier.RemoveHandler(context); }
    static NotifyCallback GetNotifyCallback();

    std::uint32_t GetColour() const { return m_nColour; }
    const clsDPoint& GetOrigin() const { return m_Origin; }
    double GetInterval() const { return m_dInterval; }
    std::int16_t GetMajorCount() const { return m_nMajorCount; }
    GridLineStyleConstants GetStyle() const { return m_nStyle; }
    GridLineStyleConstants GetMajorStyle() const { return m_nMajorStyle; }
    UnitConstants GetUnits() const { return m_nUnits; }

    // Plain setters (no notice, no unit conversion): the owner's defaults and the file.
    void SetColour(std::uint32_t colour) { m_nColour = colour; }
    void SetOrigin(const clsDPoint& origin) { m_Origin = origin; }
    void SetInterval(double mm) { m_dInterval = mm; }
    void SetMajorCount(std::int16_t count) { m_nMajorCount = count; }
    void SetStyle(GridLineStyleConstants style) { m_nStyle = style; }
    void SetMajorStyle(GridLineStyleConstants style) { m_nMajorStyle = style; }
    void SetUnits(UnitConstants units) { m_nUnits = units; }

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

// What a view grid needs of the frame it is drawn in.
class clsViewGridFrame {
public:
    virtual bool HasCentre() const = 0;
    // Map millimetres per paper millimetre.
    virtual double ViewScale() const = 0;
    // The map point at the frame's lower-left corner.
    virtual clsDPoint GetCornerMap() const = 0;
    // The frame's extent on the paper.
    virtual Rectangle GetFrameExtent() const = 0;
    virtual std::uint32_t GetTextColour() const = 0;
    virtual std::int32_t GetLineStyle() const = 0;

protected:
    ~clsViewGridFrame() = default;
};

// A view frame's grid: interval and origin in map units, labels beside the frame.
class clsViewGrid : public clsPlotGrid {
public:
    // A view frame's initial grid: 10 m in metres, hidden, no major lines.
    clsViewGrid();

    void CopyFrom(const clsViewGrid& other);

    // The lines over the frame and the labels of the annotated sides; sets the widest label.
    void DrawViewGrid(DrawContext& context, const clsViewGridFrame& frame);

    // x and y UNASSIGNED_DOUBLE: the crossing on the frame's lower-left corner. Notifies.
    void SetMapOrigin(double x, double y);
    const clsDPoint& GetMapOrigin() const { return m_MapOrigin; }
    // Notifies.
    void SetAnnotationFlags(std::int32_t flags);
    std::int32_t GetAnnotationFlags() const { return m_nAnnotation; }
    bool HasAnnotations() const { return m_nAnnotation != 0; }
    // Whole paper millimetres, set by each draw.
    std::int16_t GetWidestLabel() const { return m_nWidestLabel; }
    void SetAnnotationMask(const std::string& mask) { m_strAnnotationMask = mask; }
    const std::string& GetAnnotationMask() const { return m_strAnnotationMask; }
    void SetAbbreviationMask(const std::string& mask) { m_strAbbreviationMask = mask; }
    const std::string& GetAbbreviationMask() const { return m_strAbbreviationMask; }

private:
    clsDPoint m_MapOrigin{UNASSIGNED_DOUBLE, UNASSIGNED_DOUBLE, UNASSIGNED_DOUBLE, 0};
    std::int32_t m_nAnnotation = gasNone;
    std::int16_t m_nWidestLabel = 0;
    std::string m_strAnnotationMask = ".##";
    std::string m_strAbbreviationMask = ".##";
};

// A new PlotGrid over the grid (one reference). Once the grid is gone every member answers
// E_FAIL and touches nothing.
IPlotGrid* MakePlotGridObject(clsPlotGrid* grid);

}  // namespace pagecomposer
