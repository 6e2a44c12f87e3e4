// The map view's scale and reference point: the part of the view that the document's saved
// view state reads and writes. There is no window behind it yet, so bringing the window up to
// date after a move is left to it.
#pragma once

#include <cstdint>

#include "core/export.h"
#include "orbel/DPOINT.h"

class ORBEL_API clsCoreView {
public:
    static constexpr double MIN_ZOOM = 1e-30;
    static constexpr double MAX_ZOOM = 1e30;

    clsCoreView() = default;

    double GetZoom() const { return m_dZoom; }
    // Values outside MIN_ZOOM to MAX_ZOOM, and values that are not numbers, are ignored.
    void SetZoom(double zoom);
    // A copy of the world point the view's transform holds as its reference point.
    clsDPoint GetReferencePoint() const { return m_ReferencePoint; }
    // Makes the point the reference point. Flag 0 would scroll the window by the shift where
    // it can; any other flag redraws it.
    void MoveReferencePoint(const clsDPoint& point, std::int32_t redraw);

private:
    double m_dZoom = 1.0;
    clsDPoint m_ReferencePoint;
};
