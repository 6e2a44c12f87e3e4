// The map control's conversions of the running Scribble's ink into map content: polylines,
// a lasso selection and a region.
#include "core/view/OCX.h"

#include <cmath>
#include <memory>
#include <vector>

#include "core/automation/OABASE.h"
#include "core/automation/OAEVENT.h"
#include "core/automation/OAPLYRGN.h"
#include "core/document/COREDOC.h"
#include "core/document/UNDO.h"
#include "core/exchange/INK.h"
#include "core/objects/FLIST.h"
#include "core/objects/HDETECT.h"
#include "core/objects/POLYLINE.h"
#include "core/objects/PREGION.h"
#include "core/view/COREAPP.h"
#include "core/view/COREVIEW.h"
#include "orbel/GEORECT.h"
#include "orbel/GEORECT_EDIT.h"
#include "platform/window/window.h"

namespace com = platform::com;
namespace win = platform::win;

// File-local names live in their own namespace: the folder compiles in unity batches.
namespace ocxink {
namespace {

constexpr std::int32_t OPERATION_INK_POLYLINES = 20;
constexpr std::int32_t UNDO_INK_POLYLINES = 10002;
// The Validation request of a stroke end about to snap to a feature.
constexpr std::int32_t VALIDATE_INK_SNAP = 2;

// The ring's reduction to the trace's corners.
constexpr std::int16_t RING_HALF_WINDOW = 3;
constexpr std::int16_t RING_MINIMUM = 20;
constexpr BinaryAngle RING_TOLERANCE = 8;
constexpr std::int32_t RING_MINIMUM_POINTS = 8;
// Ends this close (squared client pixels) close the trace whatever its size.
constexpr std::int32_t RING_CLOSE_PIXELS_SQUARED = 100;

// The polylines' simplification by filter level: smoothing and angle tolerance in degrees.
struct Simplification {
    std::int16_t smoothing;
    double degrees;
};
constexpr Simplification kSimplifications[] = {{1, 6.0}, {3, 11.0}, {4, 20.0}};
constexpr std::int16_t POLYLINE_MINIMUM = 40;

// The screen point of the ink as a map point, through the client offset.
clsDPoint ToMap(const clsCoreView& view, const clsLPoint& screen, const win::POINT& offset) {
    const clsDPoint client(static_cast<double>(screen.x + offset.x), static_cast<double>(screen.y + offset.y));
    const clsDPoint map = view.ToMapAt(client);
    return clsDPoint(map.x, map.y, UNASSIGNED_DOUBLE, DEFAULT_PRECISION);
}

// The stroke's points as map points.
std::vector<clsDPoint> StrokeToMap(const clsCoreView& view, const clsInk& ink, std::int32_t stroke,
                                   const win::POINT& offset) {
    std::vector<clsDPoint> out;
    clsLPoint p;
    for (std::int32_t i = 0; ink.GetPoint(stroke, i, &p); ++i) out.push_back(ToMap(view, p, offset));
    return out;
}

// The filter's simplification; none for a missing filter or one outside the table.
const Simplification* SimplificationOf(const com::VARIANT& filter) {
    std::int32_t level = -1;
    if (!ReadOptionalLong(filter, -1, &level) || level < 0 || level >= static_cast<std::int32_t>(std::size(kSimplifications)))
        return nullptr;
    return &kSimplifications[level];
}

}  // namespace
}  // namespace ocxink

// ---- The ink ----

win::POINT clsViewControl::InkClientOffset() const {
    win::POINT offset{0, 0};
    const win::HWND hwnd = window();
    if (hwnd) win::ScreenToClient(hwnd, &offset);
    return offset;
}

bool clsViewControl::InkToRing(const clsInk& ink, clsPointRing* ring) const {
    using namespace ocxink;
    *ring = clsPointRing();
    if (!m_pCoreView) return false;
    const win::POINT offset = InkClientOffset();

    std::int32_t stroke = 0;
    const std::int32_t strokes = ink.GetStrokeCount();
    while (stroke < strokes && ink.GetPointCount(stroke) < RING_MINIMUM_POINTS) ++stroke;
    if (stroke >= strokes) return false;
    const std::int32_t count = ink.GetPointCount(stroke);
    clsLPoint firstPixel, lastPixel;
    ink.GetPoint(stroke, 0, &firstPixel);
    ink.GetPoint(stroke, count - 1, &lastPixel);

    std::vector<clsDPoint> points = StrokeToMap(*m_pCoreView, ink, stroke, offset);
    auto corners = static_cast<std::int32_t>(points.size());
    if (ReduceToDirectionBreaks(points.data(), &corners, RING_HALF_WINDOW, RING_MINIMUM, RING_TOLERANCE) != 0)
        return false;
    clsPointRing kept(points.data(), corners);
    if (kept.count != corners) return false;

    const std::int16_t crossings = PolylineSelfIntersects(&kept);
    if (crossings >= 4) return false;
    if (crossings == 0) {
        // Open traces count as closed when the gap is small beside the ring, or in pixels.
        const Rectangle bounds(kept.points, kept.count);
        const double w = bounds.Width() / 3, h = bounds.Height() / 3;
        const double gap = kept.points[0].Distance(kept.points[kept.count - 1]);
        const std::int32_t dx = lastPixel.x - firstPixel.x, dy = lastPixel.y - firstPixel.y;
        if (gap > std::sqrt(w * w + h * h) && dx * dx + dy * dy > RING_CLOSE_PIXELS_SQUARED) return false;
    } else if (!CutSelfLoop(&kept)) {
        return false;
    }
    *ring = std::move(kept);
    return true;
}

com::HRESULT clsViewControl::InkToPolylines(std::int32_t ink, com::VARIANT_BOOL snap, com::VARIANT filter) {
    using namespace ocxink;
    clsFPGuard fp;
    const clsInk* strokes = LongToInk(ink);
    if (!strokes) return com::E_INVALIDARG;
    clsCoreDoc* doc = m_pCoreView ? m_pCoreView->GetDocument() : nullptr;
    if (!doc) return com::S_OK;
    const win::POINT offset = InkClientOffset();
    const Simplification* simplification = SimplificationOf(filter);
    const double hitSide = m_pCoreView->ToMapSize(clsDSize(doc->GetHitSize(), doc->GetHitSize())).Width();

    bool opened = false;
    for (std::int32_t s = 0; s < strokes->GetStrokeCount(); ++s) {
        if (!strokes->IsPenDownStroke(s) || strokes->GetPointCount(s) < 1) continue;
        std::vector<clsDPoint> points = StrokeToMap(*m_pCoreView, *strokes, s, offset);
        if (points.empty()) continue;
        if (snap) {
            bool vetoed = false;
            for (clsDPoint* end : {&points.front(), &points.back()}) {
                const Rectangle box(end->x - hitSide / 2, end->y - hitSide / 2, hitSide, hitSide);
                clsFeaturePoint found;
                clsFeatureList asked;
                if (doc->FindNearestVertexInRect(&found, box)) asked.Add(found.feature);
                clsValidationRequest request{VALIDATE_INK_SNAP, &asked};
                doc->Notify(NOTIFY_DOCUMENT_REQUEST, &request);
                asked.RemoveAll();
                if (request.operation == 0) {
                    vetoed = true;
                    break;
                }
                clsDPoint vertex;
                if (found.feature && found.feature->GetPoint(found.index, &vertex) == 0) *end = vertex;
            }
            // The host's veto drops this stroke and every later one.
            if (vetoed) break;
        }
        if (!opened) {
            doc->BeginOperation(OPERATION_INK_POLYLINES);
            doc->GetUndoManager().Begin(UNDO_INK_POLYLINES);
            opened = true;
        }
        auto* line = new clsPolyline(0, static_cast<std::int32_t>(points.size()), points.data(), false);
        if (simplification)
            delete line->FilterVertices(simplification->smoothing, POLYLINE_MINIMUM,
                                        DegreesToBinaryAngle(simplification->degrees));
        // A refused line the document keeps as pending; one it neither placed nor kept is ours.
        if (doc->AssignFeatureUndoable(line, nullptr, UNDO_INK_POLYLINES, 0) != DOC_DONE && !doc->IsPending(line) &&
            !doc->HoldsFeature(line))
            delete line;
    }
    if (opened) {
        doc->GetUndoManager().End();
        doc->EndOperation();
    }
    return com::S_OK;
}

com::HRESULT clsViewControl::InkToSelectionLasso(std::int32_t ink, com::VARIANT useFlags) {
    clsFPGuard fp;
    const clsInk* strokes = LongToInk(ink);
    if (!strokes) return com::E_INVALIDARG;
    std::int32_t flags = 1;
    if (!ReadOptionalLong(useFlags, 1, &flags) || flags < INT16_MIN || flags > INT16_MAX) return com::E_FAIL;
    clsPointRing ring;
    if (m_pCoreView && InkToRing(*strokes, &ring)) m_pCoreView->SelectInLasso(ring, flags != 0);
    return com::S_OK;
}

com::HRESULT clsViewControl::InkToRegion(std::int32_t ink, com::IDispatch** region) {
    clsFPGuard fp;
    if (!region) return com::E_POINTER;
    *region = nullptr;
    const clsInk* strokes = LongToInk(ink);
    if (!strokes) return com::E_INVALIDARG;
    clsPointRing ring;
    if (!InkToRing(*strokes, &ring)) return com::S_OK;
    auto made = std::make_unique<clsPolyRegion>(ring);
    *region = NewMapPolyRegion(made.get(), true);
    if (!*region) return com::E_OUTOFMEMORY;
    made.release();  // the region object's now
    return com::S_OK;
}
