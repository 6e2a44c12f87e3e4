// The page and view grids, the unit table, the label masks and the PlotGrid object.
#include "pagecomposer/PLOTGRID.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "pagecomposer/GRAPHIC.h"
#include "pagecomposer/TEXTGR.h"
#include "platform/com/object.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/objects.h"

using namespace platform::com;
namespace gdi = platform::gdi;

namespace pagecomposer {

// ---- units and masks ----

double MillimetresPerUnit(std::int32_t units) {
    // The unit constant is the index, so the entries must keep the order of the enumeration. A
    // number outside 0 to 6 counts as millimetres.
    static const double table[] = {1.0, 25.4, 1000.0, 1000000.0, 304.8, 1609344.0, 1852000.0};
    return units >= 0 && units < 7 ? table[units] : 1.0;
}

// Each '#' of the mask shows the digit at its place, and another character swallows it: 512000
// with "###000" gives "512", and 1234.5 with "####.##" gives "1234.5". Before the point, digits
// beyond the mask's length are dropped from the left. An empty mask gives an empty label.
std::string FormatByMask(double value, const std::string& mask) {
    char buffer[400];
    // The value is rounded to four decimals here, and the rest only cuts. The largest double has
    // 309 digits before the point, so with sign and decimals it fits the buffer.
    std::snprintf(buffer, sizeof buffer, "%.4f", value);
    std::string n = buffer;
    // Zeros are stripped only behind a point: 1200.0000 loses its four decimals and the point, but
    // keeps the zeros of 1200.
    if (n.find('.') != std::string::npos) {
        while (!n.empty() && n.back() == '0') n.pop_back();
        if (!n.empty() && n.back() == '.') n.pop_back();
    }
    if (mask.empty() || n.empty()) return std::string();
    const std::size_t maskPoint = mask.find('.');
    std::size_t point = n.find('.');
    // Brings number and mask to the same form. A mask without a point cuts the fraction without
    // rounding, so 12.7 becomes 12; a mask with one gives a whole number an empty fraction.
    if (maskPoint == std::string::npos && point != std::string::npos) {
        n.erase(point);
        point = std::string::npos;
    } else if (maskPoint != std::string::npos && point == std::string::npos) {
        n += '.';
        point = n.size() - 1;
    }
    const std::string whole = point == std::string::npos ? n : n.substr(0, point);
    const std::string fraction = point == std::string::npos ? std::string() : n.substr(point + 1);
    std::string label;
    // A mask that begins with its point sets no limit on the whole part: 12.345 with ".##" gives
    // "12.34".
    if (maskPoint == 0) {
        label = whole;
    } else {
        // Laid over each other from their last characters.
        const std::string head = maskPoint == std::string::npos ? mask : mask.substr(0, maskPoint);
        // The shorter of the two decides how many places are compared, so neither index starts
        // before its string: 42 under "######" compares two places and gives "42".
        const std::size_t shift = std::min(head.size(), whole.size());
        for (std::size_t k = whole.size() - shift, m = head.size() - shift; k < whole.size(); ++k, ++m)
            if (head[m] == '#') label += whole[k];
    }
    if (maskPoint != std::string::npos) {
        label += '.';
        const std::string tail = mask.substr(maskPoint + 1);
        std::size_t k = 0;
        // After the point the places are matched from the left, and the loop ends when the digits
        // run out, so nothing is padded. A character other than '#' or '.' skips a digit: 3.25
        // with "#.0#" gives "3.5".
        for (std::size_t m = 0; m < tail.size() && k < fraction.size(); ++m) {
            if (tail[m] == '#')
                label += fraction[k++];
            else if (tail[m] == '.')
                label += '.';
            else
                ++k;
        }
        // A mask ending in a point lets the remaining decimals through: 7.125 with "#." gives
        // "7.125".
        if (mask.back() == '.' && k < fraction.size()) label += fraction.substr(k);
    }
    // Removes a point with nothing behind it: 1500 with "####.##" has become "1500." by now.
    if (!label.empty() && label.back() == '.') label.pop_back();
    return label;
}

// ---- the grid ----

namespace {

// Grid points are flat, so the third coordinate is marked as unassigned.
clsDPoint PaperPoint(double x, double y) { return clsDPoint(x, y, UNASSIGNED_DOUBLE, 0); }

constexpr std::int32_t kDeviceLimit = 1 << 26;

// The three pens and the brush of one draw.
struct GridTools {
    explicit GridTools(std::uint32_t colour)
        : thin(gdi::CreatePen(gdi::PS_SOLID, 1, colour)),
          heavy(gdi::CreatePen(gdi::PS_SOLID, 2, colour)),
          dotted(gdi::CreatePen(gdi::PS_DOT, 1, colour)),
          brush(gdi::CreateSolidBrush(colour)) {}
    // GDI does not delete a pen or brush properly while it is selected in a device context, so
    // Draw selects the old ones back before its tools go out of scope.
    ~GridTools() {
        gdi::DeleteObject(thin);
        gdi::DeleteObject(heavy);
        gdi::DeleteObject(dotted);
        gdi::DeleteObject(brush);
    }
    // A copy would delete the same four handles a second time.
    GridTools(const GridTools&) = delete;
    GridTools& operator=(const GridTools&) = delete;

    // Hidden and point styles also get the thin pen, but it draws nothing for them: hidden lines
    // are skipped and points are painted with the brush.
    gdi::Handle PenOf(GridLineStyleConstants style) const {
        if (style == glsHeavy) return heavy;
        if (style == glsDotted) return dotted;
        return thin;
    }

    gdi::Handle thin, heavy, dotted, brush;
};

// Device width and height of the paper size (size, size).
void DeviceSizeOf(const clsTransform& t, double size, double* w, double* h) {
    *w = std::fabs((t.A() + t.B()) * size);
    *h = std::fabs((t.C() + t.D()) * size);
}

// The first multiple of the interval from the origin at or past the value.
std::int64_t FirstIndex(double value, double origin, double interval) {
    // With origin 0 and interval 10, the value 23 gives the index 3, the line at 30.
    const double i = std::ceil((value - origin) / interval);
    // The limits keep the cast within 64 bits, and the index small enough for a double to hold
    // exactly.
    return static_cast<std::int64_t>(std::clamp(i, -1e15, 1e15));
}

}  // namespace

// Copies the settings but not the notifier, so listeners stay with the grid they registered on. No
// notice is sent; that is left to the caller.
void clsPlotGrid::CopyFrom(const clsPlotGrid& other) {
    m_nColour = other.m_nColour;
    m_Origin = other.m_Origin;
    m_dInterval = other.m_dInterval;
    m_nMajorCount = other.m_nMajorCount;
    m_nStyle = other.m_nStyle;
    m_nMajorStyle = other.m_nMajorStyle;
    m_nUnits = other.m_nUnits;
}

void clsPlotGrid::NotifyChanged() { m_Notifier.Notify(ntGridChanged, this, this); }

// The context registered together with this callback must be a clsPlotGrid pointer, since the cast
// back from void* checks nothing.
NotifyCallback clsPlotGrid::GetNotifyCallback() {
    return [](std::int32_t code, void* argument, void* sender, void* context, bool* stop) {
        static_cast<clsPlotGrid*>(context)->OnNotify(code, argument, sender, stop);
    };
}

// Moves each coordinate to the nearest line. Floor with a half added also works left of the
// origin: with origin 5 and interval 10, -1 goes to -5 and 20, halfway, goes up to 25. It divides
// by the interval, which must not be zero.
clsDPoint clsPlotGrid::Snap(const clsDPoint& p) const {
    const double i = m_dInterval;
    return PaperPoint(m_Origin.x + std::floor((p.x - m_Origin.x) / i + 0.5) * i,
                      m_Origin.y + std::floor((p.y - m_Origin.y) / i + 0.5) * i);
}

void clsPlotGrid::Draw(DrawContext& context, const Rectangle* clip) {
    if (!context.dc) return;
    const double interval = m_dInterval;
    // Written as a negated comparison so that a NaN is refused as well. The loops below rely on a
    // positive, finite step to come to an end.
    if (!(interval > 0.0) || !std::isfinite(interval)) return;
    Rectangle area = context.clip;
    area.Normalize();
    // The area is widened by half an interval first and cut to the caller's clip afterwards, so
    // the widening cannot carry lines past that clip.
    area.Inflate(interval / 2, interval / 2);
    if (clip) {
        Rectangle cut = *clip;
        cut.Normalize();
        if (!area.Intersect(cut)) return;
    }
    // Indices count from the grid's origin, not from the visible edge, so the major lines stay on
    // the same places when the view scrolls.
    const std::int64_t i0 = FirstIndex(area.MinX(), m_Origin.x, interval);
    const std::int64_t j0 = FirstIndex(area.MinY(), m_Origin.y, interval);
    double w, h;
    DeviceSizeOf(context.paperToDevice, interval, &w, &h);
    const std::int32_t major = m_nMajorCount;
    // Lines less than two device units apart would merge into a solid area. The major lines are
    // judged by their own distance: at 0.5 units with a major count of 10 the minor lines vanish,
    // but the major ones, 5 units apart, stay. A count of 0 hides the major lines.
    const GridLineStyleConstants minor = w < 2.0 || h < 2.0 ? glsHidden : m_nStyle;
    const GridLineStyleConstants heavy = major * w < 2.0 || major * h < 2.0 ? glsHidden : m_nMajorStyle;
    if (minor == glsHidden && heavy == glsHidden) return;

    gdi::DeviceContext& dc = *context.dc;
    GridTools tools(m_nColour);
    // The old pen and brush are kept for the end of the method, where they must go back before
    // tools deletes its handles.
    const gdi::Handle oldPen = dc.SelectObject(tools.PenOf(minor));
    const gdi::Handle oldBrush = dc.SelectObject(tools.brush);
    const double firstX = m_Origin.x + static_cast<double>(i0) * interval;
    const double firstY = m_Origin.y + static_cast<double>(j0) * interval;
    auto device = [&context](double x, double y) {
        gdi::PointL p;
        context.paperToDevice.ToDevicePoint(PaperPoint(x, y), &p.x, &p.y, kDeviceLimit);
        return p;
    };
    // One line across the area, vertical at v or horizontal at v. Points closer than a
    // device unit along the line fall on each other: only every n-th is painted.
    auto line = [&](bool vertical, double v, GridLineStyleConstants style) {
        if (style == glsHidden) return;
        if (style == glsPoint) {
            // The points of a vertical line follow each other in y, so their distance is the
            // device height of an interval; for a horizontal line it is the width.
            const double along = vertical ? h : w;
            // At 0.25 device units between points every fourth is painted. Only major lines get
            // here with so small a distance, as minor ones are hidden below 2.
            const double every = along >= 1.0 ? 1.0 : std::ceil(1.0 / along);
            const double from = vertical ? firstY : firstX, end = vertical ? area.MaxY() : area.MaxX();
            for (double n = 0;; n += every) {
                const double u = from + n * interval;
                if (!(u < end)) break;
                const gdi::PointL p = vertical ? device(v, u) : device(u, v);
                // PATCOPY fills the small square with the selected brush, so the point style
                // depends on the brush chosen above and not on the pen.
                dc.PatBlt(p.x, p.y, 2, 2, gdi::PATCOPY);
            }
            return;
        }
        const gdi::PointL ends[2] = {vertical ? device(v, area.MinY()) : device(area.MinX(), v),
                                     vertical ? device(v, area.MaxY()) : device(area.MaxX(), v)};
        dc.Polyline(ends, 2);
    };
    // Counted from the first index, so that a step too small for the value's precision
    // still ends. With the minor lines hidden only the major places are visited.
    auto lines = [&](bool vertical, double first, std::int64_t index, double end) {
        if (minor == glsHidden) {
            if (major == 0 || m_nMajorStyle == glsHidden) return;
            const std::int64_t m = major < 0 ? -major : major;
            // The remainder of a negative index is negative in C++, so it is brought into 0 to m -
            // 1 first. Index -3 with a major count of 5 gives r = 2 and skip = 3, which leads to
            // index 0, a major place.
            const std::int64_t r = ((index % m) + m) % m;
            const std::int64_t skip = r == 0 ? 0 : m - r;
            dc.SelectObject(tools.PenOf(heavy));
            for (std::int64_t n = skip;; n += m) {
                const double v = first + static_cast<double>(n) * interval;
                if (!(v < end)) break;
                line(vertical, v, heavy);
            }
            dc.SelectObject(tools.PenOf(minor));
            return;
        }
        // Here k may start negative, because only k == 0 is tested: index -3 with a count of 5
        // runs -3, -2, -1, 0 and meets the major line at index 0.
        std::int64_t k = major != 0 ? index % major : 0;
        for (std::int64_t n = 0;; ++n) {
            const double v = first + static_cast<double>(n) * interval;
            if (!(v < end)) break;
            // When the major style is hidden, a major place falls through to the minor line, so no
            // gap is left in the grid.
            if (major != 0 && k == 0 && m_nMajorStyle != glsHidden) {
                dc.SelectObject(tools.PenOf(heavy));
                line(vertical, v, heavy);
                dc.SelectObject(tools.PenOf(minor));
            } else {
                line(vertical, v, minor);
            }
            if (major != 0) k = (k + 1) % major;
        }
    };
    lines(true, firstX, i0, area.MaxX());
    lines(false, firstY, j0, area.MaxY());
    // Must happen before the method returns, because the destructor of tools deletes the pens and
    // the brush.
    dc.SelectObject(oldPen);
    dc.SelectObject(oldBrush);
}

// ---- the view grid ----

clsViewGrid::clsViewGrid() {
    // The interval is held in millimetres whatever the units are: 10000 is shown as 10 once the
    // units are metres. With both styles hidden, a new view grid draws no lines.
    SetInterval(10000.0);
    SetUnits(unMetres);
    SetMajorCount(0);
    SetStyle(glsHidden);
    SetMajorStyle(glsHidden);
}

void clsViewGrid::CopyFrom(const clsViewGrid& other) {
    clsPlotGrid::CopyFrom(other);
    m_MapOrigin = other.m_MapOrigin;
    m_nAnnotation = other.m_nAnnotation;
    m_nWidestLabel = other.m_nWidestLabel;
    m_strAnnotationMask = other.m_strAnnotationMask;
    m_strAbbreviationMask = other.m_strAbbreviationMask;
}

// UNASSIGNED_DOUBLE for either coordinate makes DrawViewGrid start the grid at the frame's lower
// left corner.
void clsViewGrid::SetMapOrigin(double x, double y) {
    m_MapOrigin = clsDPoint(x, y, UNASSIGNED_DOUBLE, 0);
    NotifyChanged();
}

void clsViewGrid::SetAnnotationFlags(std::int32_t flags) {
    m_nAnnotation = flags;
    NotifyChanged();
}

// Draws with the base class by lending it paper values: the map interval is divided by the view's
// scale and the map origin is moved into the frame. An interval of 10000 at scale 1000 becomes 10
// mm on paper. Labels outside the frame follow, and the map interval is put back at the end.
void clsViewGrid::DrawViewGrid(DrawContext& context, const clsViewGridFrame& frame) {
    // Stays 0 when no labels are drawn along the top or bottom.
    m_nWidestLabel = 0;
    if (!frame.HasCentre()) return;
    const double scale = frame.ViewScale();
    const clsDPoint corner = frame.GetCornerMap();
    Rectangle extent = frame.GetFrameExtent();
    extent.Normalize();
    const double mapInterval = GetInterval();
    const double interval = mapInterval / scale;
    if (!(interval > 0.0) || !std::isfinite(interval)) return;
    // From here to the end of the method the grid holds the paper interval. A return in between
    // would leave it there, and the next draw would divide it by the scale again.
    SetInterval(interval);
    const clsDPoint& mapOrigin = m_MapOrigin;
    if (mapOrigin.x == UNASSIGNED_DOUBLE || mapOrigin.y == UNASSIGNED_DOUBLE)
        SetOrigin(PaperPoint(extent.MinX(), extent.MinY()));
    else
        SetOrigin(PaperPoint(extent.MinX() + (mapOrigin.x - corner.x) / scale,
                             extent.MinY() + (mapOrigin.y - corner.y) / scale));
    // The frame's extent is the clip, so the lines end at the frame.
    Draw(context, &extent);

    if (context.dc && (m_nAnnotation & (gasTop | gasBottom | gasLeft | gasRight))) {
        gdi::DeviceContext& dc = *context.dc;
        dc.SetBkMode(gdi::TRANSPARENT);
        dc.SetTextColor(frame.GetTextColour());
        GraphicStyle outline;
        outline.LineStyle = frame.GetLineStyle();
        // Tenths divided by 20 give half the outline's width: 4 tenths make 0.2. The labels thus
        // keep their gap from the outer edge of the line, not from its middle.
        const double t = PenWidthTenths(outline) / 20;
        const clsDPoint origin = GetOrigin();
        const double perUnit = MillimetresPerUnit(GetUnits());
        double w, h;
        DeviceSizeOf(context.paperToDevice, interval, &w, &h);
        auto device = [&context](double x, double y) {
            gdi::PointL p;
            context.paperToDevice.ToDevicePoint(PaperPoint(x, y), &p.x, &p.y, kDeviceLimit);
            return p;
        };
        // The first and last label of a row use the full mask and those between them the
        // abbreviated one. A single label is both, and gets the full mask.
        auto maskOf = [this](bool first, bool last) -> const std::string& {
            return first || last ? m_strAnnotationMask : m_strAbbreviationMask;
        };
        // Labels closer than the grid's own lines would be drawn on top of each other.
        if ((m_nAnnotation & (gasTop | gasBottom)) && w >= 2.0) {
            const double end = extent.MaxX();
            double x = origin.x + std::ceil((extent.MinX() - origin.x) / interval) * interval;
            double v = corner.x + (x - extent.MinX()) * scale;
            const gdi::Handle font = MakeFont("Courier New, 9", context, DegreesToBinaryAngle(90.0));
            const gdi::Handle oldFont = dc.SelectObject(font);
            // The labels are turned by 90 degrees, and the extent may report their length as width
            // or as height. A long sample shows which: the larger side is the length.
            const gdi::Size probe = dc.GetTextExtentPoint("XXXXXXXXXXXX");
            const bool alongWidth = probe.cy < probe.cx;
            const double yBottom = extent.MinY() - 1.6 - t, yTop = extent.MaxY() + 1.6 + t;
            dc.SetTextAlign(gdi::TA_LEFT | gdi::TA_TOP);
            int widest = 0;
            for (bool first = true; x <= end; first = false) {
                // Looks one step ahead: if the next line would lie past the end, this label is the
                // last.
                const std::string text = FormatByMask(v / perUnit, maskOf(first, x + interval > end));
                const gdi::Size size = dc.GetTextExtentPoint(text);
                const int length = alongWidth ? size.cx : size.cy;
                if (m_nAnnotation & gasBottom) {
                    // The turned text runs upwards from its starting point, so below the frame it
                    // starts lower by its own length and ends at the gap. Above the frame it can
                    // start at the gap itself.
                    const gdi::PointL p = device(x - 1.6, yBottom);
                    dc.TextOut(p.x, p.y + length, text);
                }
                if (m_nAnnotation & gasTop) {
                    const gdi::PointL p = device(x - 1.6, yTop);
                    dc.TextOut(p.x, p.y, text);
                }
                widest = std::max(widest, length);
                // Position and value advance together, x by the paper interval and v by the map
                // interval. GetInterval would give the paper value here, hence the copy taken at
                // the start.
                x += interval;
                v += mapInterval;
            }
            const clsTransform& to = context.paperToDevice;
            // Turns the longest label from device units back into paper size. The clamp keeps it
            // within 16 bits, and the cast drops the fraction. Only labels at the top and bottom
            // are measured.
            const double mm = std::fabs((to.IA() + to.IB()) * widest);
            m_nWidestLabel = static_cast<std::int16_t>(std::clamp(mm, 0.0, 32767.0));
            // The font has to leave the device context before it can be deleted.
            dc.SelectObject(oldFont);
            gdi::DeleteObject(font);
        }
        if ((m_nAnnotation & (gasLeft | gasRight)) && h >= 2.0) {
            const double end = extent.MaxY();
            // The same search as for x, upwards from the lower edge; these labels are not turned.
            double y = origin.y + std::ceil((extent.MinY() - origin.y) / interval) * interval;
            double v = corner.y + (y - extent.MinY()) * scale;
            const gdi::Handle font = MakeFont("Courier New, 9", context, 0);
            const gdi::Handle oldFont = dc.SelectObject(font);
            const double xLeft = extent.MinX() - 1.6 - t, xRight = extent.MaxX() + 1.6 + t;
            for (bool first = true; y <= end; first = false) {
                const std::string text = FormatByMask(v / perUnit, maskOf(first, y + interval > end));
                if (m_nAnnotation & gasLeft) {
                    // The alignment is set anew for each label, because left and right labels
                    // alternate: those on the left end at the gap and those on the right begin
                    // there.
                    dc.SetTextAlign(gdi::TA_RIGHT | gdi::TA_TOP);
                    // Text hangs down from its top edge, so starting 1.6 above the line sets the
                    // label beside it.
                    const gdi::PointL p = device(xLeft, y + 1.6);
                    dc.TextOut(p.x, p.y, text);
                }
                if (m_nAnnotation & gasRight) {
                    dc.SetTextAlign(gdi::TA_LEFT | gdi::TA_TOP);
                    const gdi::PointL p = device(xRight, y + 1.6);
                    dc.TextOut(p.x, p.y, text);
                }
                y += interval;
                v += mapInterval;
            }
            dc.SelectObject(oldFont);
            gdi::DeleteObject(font);
        }
    }
    SetInterval(mapInterval);
}

// ---- PlotGrid ----

namespace {

// Callers can pass any number as a style, so the setters check it before it is stored.
bool IsGridStyle(std::int32_t style) { return style >= 0 && style <= 4; }

// The automation object of a grid. Getters go through Read and setters through Write, which deal
// with a grid that is gone and send the notice of a change, so each member holds only its own
// conversion or check.
class PlotGrid final : public ObjectBase<PlotGrid, IPlotGrid> {
public:
    explicit PlotGrid(clsPlotGrid* grid) : m_Grid(grid) {}

    static InterfaceMap interface_map() {
        static const InterfaceEntry map[] = {own<PlotGrid, IPlotGrid>(IID_IPlotGrid)};
        return map;
    }

    HRESULT get_Colour(std::int32_t* out) override {
        return Read(out, [](const clsPlotGrid& g) { return static_cast<std::int32_t>(g.GetColour()); });
    }
    HRESULT put_Colour(std::int32_t value) override {
        return Write([value](clsPlotGrid& g) {
            g.SetColour(static_cast<std::uint32_t>(value));
            return true;
        });
    }
    HRESULT get_Interval(double* out) override {
        // The caller sees the interval in the grid's units: 10000 mm in metres reads as 10.
        return Read(out, [](const clsPlotGrid& g) { return g.GetInterval() / MillimetresPerUnit(g.GetUnits()); });
    }
    HRESULT put_Interval(double value) override {
        return Write([value](clsPlotGrid& g) {
            // The limit applies after the conversion, in millimetres, so zero and negative
            // intervals are stored as 1 mm.
            g.SetInterval(AtLeastOne(value * MillimetresPerUnit(g.GetUnits())));
            return true;
        });
    }
    HRESULT get_Units(UnitConstants* out) override {
        return Read(out, [](const clsPlotGrid& g) { return g.GetUnits(); });
    }
    HRESULT put_Units(UnitConstants value) override {
        return Write([value](clsPlotGrid& g) {
            // A number that is no unit would index past the unit table.
            if (value < unMm || value > unNautical) return false;
            // The number shown is kept and the real distance changes: 10 at 1000 mm per unit,
            // moved to a unit of 304.8 mm, stays 10 and is stored as 3048. It must be read before
            // SetUnits replaces the old factor.
            const double shown = g.GetInterval() / MillimetresPerUnit(g.GetUnits());
            g.SetInterval(AtLeastOne(shown * MillimetresPerUnit(value)));
            g.SetUnits(value);
            return true;
        });
    }
    HRESULT get_MajorCount(std::int32_t* out) override {
        return Read(out, [](const clsPlotGrid& g) { return static_cast<std::int32_t>(g.GetMajorCount()); });
    }
    HRESULT put_MajorCount(std::int32_t value) override {
        return Write([value](clsPlotGrid& g) {
            // Only the low 16 bits count, and a minus sign is dropped: 65546 is stored as 10, and
            // -5 as 5.
            std::int16_t low = static_cast<std::int16_t>(value & 0xFFFF);
            if (low < 0) low = static_cast<std::int16_t>(-low);
            g.SetMajorCount(low);
            return true;
        });
    }
    HRESULT get_Style(GridLineStyleConstants* out) override {
        return Read(out, [](const clsPlotGrid& g) { return g.GetStyle(); });
    }
    HRESULT put_Style(GridLineStyleConstants value) override {
        return Write([value](clsPlotGrid& g) {
            // An unknown style is passed over quietly: the grid stays as it is, no notice goes
            // out, and the caller still gets S_OK.
            if (!IsGridStyle(value)) return false;
            g.SetStyle(value);
            return true;
        });
    }
    HRESULT get_MajorStyle(GridLineStyleConstants* out) override {
        return Read(out, [](const clsPlotGrid& g) { return g.GetMajorStyle(); });
    }
    HRESULT put_MajorStyle(GridLineStyleConstants value) override {
        return Write([value](clsPlotGrid& g) {
            if (!IsGridStyle(value)) return false;
            g.SetMajorStyle(value);
            return true;
        });
    }

private:
    static double AtLeastOne(double mm) { return mm < 1.0 ? 1.0 : mm; }
    template <class T, class F>
    HRESULT Read(T* out, F read) const {
        // The result is cleared before the grid is looked up, so a call that fails with E_FAIL
        // leaves a zero value and not the caller's old contents.
        if (!out) return E_POINTER;
        *out = T{};
        const clsPlotGrid* grid = m_Grid.Get();
        if (!grid) return E_FAIL;
        *out = read(*grid);
        return S_OK;
    }
    // The change answers whether it changed anything; only then is the notice sent.
    template <class F>
    HRESULT Write(F change) {
        // The link is read anew on each call, because the grid may have been deleted since the
        // last one.
        clsPlotGrid* grid = m_Grid.Get();
        if (!grid) return E_FAIL;
        if (change(*grid)) grid->NotifyChanged();
        return S_OK;
    }

    clsModuleHold m_Hold;
    // The object does not own its grid and does not keep it alive; once the grid is gone, members
    // answer E_FAIL.
    clsWeakLink<clsPlotGrid> m_Grid;
};

}  // namespace

// Detach hands the one reference to the caller, who must release it.
IPlotGrid* MakePlotGridObject(clsPlotGrid* grid) { return make_object<PlotGrid>(grid).detach(); }

}  // namespace pagecomposer
