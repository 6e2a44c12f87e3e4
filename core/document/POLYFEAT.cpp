/*
 * Turns the rings of a polyline into closed point sequences with their holes bridged in. The input
 * is checked first, then each ring is copied into a node, and the nodes are inserted under a local
 * root that nests them. The tree is oriented and bridged, its output is measured, and only then is
 * anything written. Each failure returns before that last stage, so the caller's output stays
 * untouched on -1.
 */
#include "core/document/POLYFEAT.h"

#include <memory>
#include <new>
#include <vector>

#include "orbel/BASEKITS.h"

namespace {

std::int32_t AccessError() {
    CORE_REPORT(CORE_ERROR, "PolylineToFeatures: Array access error!");
    return -1;
}

}  // namespace

std::int32_t PolylineToFeatures(const double* inputPoints, std::int32_t inputRoom, std::int16_t pointCount,
                                const std::int16_t* ringStarts, std::int16_t ringCount,
                                PolylineFeatureOutput* output, const RingLink* links, std::int16_t linkCount) {
    if (output == nullptr) return -1;
    if (pointCount < 0 || ringCount < 0 || linkCount < 0) return AccessError();
    if (pointCount > inputRoom || (pointCount > 0 && inputPoints == nullptr)) return AccessError();
    if (ringCount > 0 && ringStarts == nullptr) return AccessError();
    if (linkCount > 0 && links == nullptr) return -1;
    if (ringCount > RING_OUTPUT_MAX_RINGS) return -1;  // every ring is written
    for (std::int32_t r = 0; r < ringCount; ++r) {
        const std::int32_t start = ringStarts[r];
        // Strictly ascending starts below pointCount leave no ring empty, so the first and last
        // points read below exist.
        if (start < 0 || start >= pointCount || (r > 0 && start <= ringStarts[r - 1])) return AccessError();
    }

    std::vector<std::unique_ptr<clsRingNode>> nodes;
    std::vector<std::int32_t> inputCounts;
    nodes.reserve(static_cast<std::size_t>(ringCount));
    for (std::int32_t r = 0; r < ringCount; ++r) {
        const std::int32_t start = ringStarts[r];
        // A ring ends where the next one starts: with starts 0 and 4 and 9 points, the rings have
        // 4 and 5 points.
        const std::int32_t end = r + 1 < ringCount ? ringStarts[r + 1] : pointCount;
        const std::int32_t n = end - start;
        const double* first = inputPoints + 2 * start;
        const double* last = inputPoints + 2 * (end - 1);
        // An open ring gets its closing repeat, or its last vertex would never be written.
        const bool open = first[0] != last[0] || first[1] != last[1];
        auto node = std::unique_ptr<clsRingNode>(new (std::nothrow) clsRingNode);
        if (!node || !node->AllocPoints(n + (open ? 1 : 0))) return -1;
        node->SetRingNumber(static_cast<std::int16_t>(r));
        for (std::int32_t i = 0; i < n; ++i) node->SetPoint(i, first[2 * i], first[2 * i + 1]);
        if (open) node->SetPoint(n, first[0], first[1]);
        // The count before closing is kept, so that a link cannot name the added repeat as a
        // vertex.
        inputCounts.push_back(n);
        nodes.push_back(std::move(node));
    }
    for (std::int32_t k = 0; k < linkCount; ++k) {
        const RingLink& link = links[k];
        const bool outerKnown = link.outerRing >= 0 && link.outerRing < ringCount;
        const bool innerKnown = link.innerRing >= 0 && link.innerRing < ringCount;
        if (!outerKnown || !innerKnown) continue;  // names other rings: never used
        if (link.outerVertex < 0 || link.outerVertex >= inputCounts[static_cast<std::size_t>(link.outerRing)]) return -1;
        if (link.innerVertex < 0 || link.innerVertex >= inputCounts[static_cast<std::size_t>(link.innerRing)]) return -1;
    }

    clsRingNode root;
    // The tree gets raw pointers while the vector keeps ownership, so nodes must outlive the work
    // on root.
    for (auto& node : nodes) root.Insert(node.get());
    root.Orient(false);
    if (!root.BridgeHoles(links, linkCount)) return -1;

    // Summed in 64 bits and compared with the limits before WritePoints counts in 32 bits.
    std::int64_t points = 0;
    std::int64_t rings = 0;
    for (std::int32_t k = 0; k < root.GetChildCount(); ++k) {
        points += root.GetChild(k)->CountOutputPoints();
        rings += root.GetChild(k)->CountOutputRings();
    }
    // Ring positions are 16-bit: with 32768 points the last index is 32767, the largest such a
    // position can hold.
    if (points > RING_OUTPUT_MAX_POINTS || rings > RING_OUTPUT_MAX_RINGS) return -1;
    if (points > 0 && (output->points == nullptr || points > output->pointRoom)) return -1;
    if (rings > 0 && (output->ringPositions == nullptr || rings > output->ringRoom)) return -1;

    std::int32_t pointIndex = 0;
    std::int32_t ringCounter = 0;
    for (std::int32_t k = 0; k < root.GetChildCount(); ++k)
        root.GetChild(k)->WritePoints(output->points, &pointIndex, output->ringPositions, &ringCounter);
    output->pointsWritten = pointIndex;
    output->ringsWritten = ringCounter;
    return 0;
}
