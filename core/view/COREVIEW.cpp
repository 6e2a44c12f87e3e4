#include "core/view/COREVIEW.h"

void clsCoreView::SetZoom(double zoom) {
    if (!(zoom >= MIN_ZOOM && zoom <= MAX_ZOOM)) return;
    m_dZoom = zoom;
}

void clsCoreView::MoveReferencePoint(const clsDPoint& point, std::int32_t redraw) {
    (void)redraw;
    m_ReferencePoint = point;
}
