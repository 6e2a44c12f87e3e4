/*
 * Turns recent taps into the points of a smooth curve and thins them to their corners. A capture
 * takes its taps oldest first, checks that they can carry a curve, fits one, thins the result at a
 * chosen level and assigns the new feature. These steps share no state beyond a constant table of
 * levels.
 */
#include "core/document/TAPCURVE.h"

#include <algorithm>

#include "core/document/COREDOC.h"
#include "core/document/TAPSTACK.h"

#include "orbel/BASEKITS_LIST.h"
#include "orbel/GEORECT_ARC.h"
#include "orbel/GEORECT_EDIT.h"

namespace {

constexpr std::int16_t THINNING_MINIMUM = 40;
// Indexed directly by level, so the rows must match the lowest and highest level constants.
constexpr clsThinningLevel kLevels[] = {{1, THINNING_MINIMUM, 6.0}, {3, THINNING_MINIMUM, 11.0},
                                        {4, THINNING_MINIMUM, 20.0}};

}  // namespace

std::vector<clsDPoint> RecentTaps(const clsTapStack& taps, std::int32_t n, std::int32_t least) {
    const std::int32_t m = std::min(n, taps.GetCount());
    // With three taps and n of 5, a least of 2 gives three points and a least of 4 gives none.
    if (m < least) return {};
    std::vector<clsDPoint> points(static_cast<std::size_t>(m));
    CopyTapsToPoints(taps, m, points.data());
    return points;
}

std::int32_t AssignNew(clsCoreDoc* doc, clsDrawnObject* feature, std::int32_t operation, std::int32_t label) {
    doc->BeginOperation(operation);
    // The result is kept so that the operation is closed whether or not the assignment succeeded.
    const std::int32_t result = doc->AssignFeatureUndoable(feature, nullptr, label, 0);
    doc->EndOperation();
    return result;
}

const clsThinningLevel* ThinningLevel(std::int32_t level) {
    if (level < LOWEST_THINNING_LEVEL || level > HIGHEST_THINNING_LEVEL) return nullptr;
    return &kLevels[level];
}

BinaryAngle ThinningAngle(const clsThinningLevel& level) { return DegreesToBinaryAngle(level.degrees); }

bool CurvePointsFit(const clsDPoint* points, std::int32_t m) {
    if (!points || m < 3) return false;
    for (std::int32_t i = 0; i + 2 < m; ++i)
        if (points[i] == points[i + 1] || points[i] == points[i + 2]) return false;
    // The loop stops short of the last pair. For four points it compares 0-1, 0-2, 1-2 and 1-3,
    // which leaves 2-3 for here.
    return !(points[m - 2] == points[m - 1]);
}

std::vector<clsDPoint> FitCurveThroughTaps(const clsDPoint* points, std::int32_t m) {
    std::vector<clsDPoint> fitted;
    clsList* list = nullptr;
    if (!points || FitCurveThroughPoints(true, m, points, &list) != 0 || !list) return fitted;
    fitted.reserve(static_cast<std::size_t>(list->GetCount()));
    for (std::int32_t i = 0; i < list->GetCount(); ++i) {
        // Reset on each pass, so a failed GetAt adds nothing. The list's points and the list
        // itself are freed here after copying.
        clsDPoint* point = nullptr;
        list->GetAt(i, &point);
        if (point) fitted.push_back(*point);
        delete point;
    }
    delete list;
    return fitted;
}

void ThinFittedPoints(std::int32_t level, std::vector<clsDPoint>* points) {
    const clsThinningLevel* row = ThinningLevel(level);
    if (!row || !points || points->empty()) return;
    // Goes in as the number of points and comes back as the number kept at the front of the
    // vector.
    auto count = static_cast<std::int32_t>(points->size());
    if (ReduceToDirectionBreaks(points->data(), &count, row->window, row->minimum, ThinningAngle(*row)) != 0) return;
    points->resize(static_cast<std::size_t>(count));
}
