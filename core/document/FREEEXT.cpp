/*
 * Keeps a sorted list of free ranges and hands out, takes back and carves up storage from it. Free
 * and MarkUsed find their place with the binary search in FirstAfter, which works only while the
 * extents stay sorted by start; Allocate instead scans from the lowest extent and takes the first
 * that fits. A change touches only the extent found or its direct neighbours, so the order holds
 * without sorting again. Range ends are worked out in 64 bits, because start plus length can pass
 * the 32-bit limit.
 */
#include "core/document/FREEEXT.h"

#include <cstdint>
#include <limits>

namespace {
constexpr std::int64_t LAST_OFFSET = std::numeric_limits<std::int32_t>::max();
}

clsFreeExtentList::clsFreeExtentList() : m_List(static_cast<std::int16_t>(sizeof(clsFreeExtent)), nullptr) {}

clsFreeExtentList::~clsFreeExtentList() = default;

void clsFreeExtentList::RemoveAll() { m_List.RemoveAll(); }

clsFreeExtent clsFreeExtentList::At(std::int32_t index) const {
    clsFreeExtent e{0, 0};
    m_List.GetAt(index, &e);
    return e;
}

// With extents starting at 0, 10 and 20, position 10 gives 2 and position 5 gives 1. The result
// minus one is therefore the last extent starting at or before the position, or -1 when there is
// none.
std::int32_t clsFreeExtentList::FirstAfter(std::int64_t position) const {
    std::int32_t low = 0, high = m_List.GetCount();
    while (low < high) {
        std::int32_t mid = low + (high - low) / 2;
        if (At(mid).start > position) high = mid;
        else low = mid + 1;
    }
    return low;
}

std::int32_t clsFreeExtentList::Allocate(std::int32_t* start, std::int32_t size, std::int32_t flags) {
    if (!start || size < 0) return LIST_FAILED;
    const std::int32_t n = m_List.GetCount();
    for (std::int32_t i = 0; i < n; ++i) {
        clsFreeExtent e = At(i);
        // The extents are sorted, so once one starts beyond *start all later ones do too and the
        // scan can end.
        if ((flags & FREE_EXTENT_NOT_BEYOND) && e.start > *start) return LIST_FAILED;
        if (e.length < size) continue;
        *start = e.start;
        // A size of 0 takes nothing. Taking 4 from (10, 6) leaves (14, 2), which keeps its place
        // in the order.
        if ((flags & FREE_EXTENT_TAKE) && size > 0) {
            if (e.length == size) {
                m_List.RemoveAt(i);
            } else {
                e.start += size;
                e.length -= size;
                m_List.SetAt(&e, i);
            }
        }
        return LIST_DONE;
    }
    return LIST_FAILED;
}

std::int32_t clsFreeExtentList::Free(std::int32_t start, std::int32_t length) {
    if (start < 0 || length < 0) return LIST_FAILED;
    const std::int64_t end = std::int64_t{start} + length;
    // The end is exclusive, so it may be one more than the last offset.
    if (end > LAST_OFFSET + 1) return LIST_FAILED;
    if (length == 0) return LIST_DONE;

    // The extents before and after the new one; neither may overlap it.
    const std::int32_t next = FirstAfter(start);
    const std::int32_t prev = next - 1;
    bool joinPrev = false, joinNext = false;
    clsFreeExtent before{0, 0}, after{0, 0};
    if (prev >= 0) {
        before = At(prev);
        const std::int64_t beforeEnd = std::int64_t{before.start} + before.length;
        if (beforeEnd > start) return LIST_FAILED;
        joinPrev = beforeEnd == start;
    }
    if (next < m_List.GetCount()) {
        after = At(next);
        if (after.start < end) return LIST_FAILED;
        joinNext = after.start == end;
    }

    // The range fills the whole gap: freeing (10, 5) between (0, 10) and (15, 5) gives (0, 20),
    // and the later extent goes.
    if (joinPrev && joinNext) {
        before.length = static_cast<std::int32_t>(std::int64_t{after.start} + after.length - before.start);
        if (m_List.SetAt(&before, prev) != LIST_DONE) return LIST_FAILED;
        m_List.RemoveAt(next);
    } else if (joinPrev) {
        before.length = static_cast<std::int32_t>(end - before.start);
        if (m_List.SetAt(&before, prev) != LIST_DONE) return LIST_FAILED;
    } else if (joinNext) {
        after.length = static_cast<std::int32_t>(std::int64_t{after.start} + after.length - start);
        after.start = start;
        if (m_List.SetAt(&after, next) != LIST_DONE) return LIST_FAILED;
    } else {
        clsFreeExtent e{start, length};
        if (m_List.Insert(&e, next) != LIST_DONE) return LIST_FAILED;
    }
    return LIST_DONE;
}

std::int32_t clsFreeExtentList::MarkUsed(std::int32_t start, std::int32_t length) {
    if (start < 0 || length < 0) return LIST_FAILED;
    if (length == 0) return LIST_DONE;
    const std::int64_t end = std::int64_t{start} + length;
    // Only the last extent starting at or before the range can hold it.
    const std::int32_t index = FirstAfter(start) - 1;
    if (index < 0) return LIST_FAILED;
    const clsFreeExtent e = At(index);
    const std::int64_t extentEnd = std::int64_t{e.start} + e.length;
    if (end > extentEnd) return LIST_FAILED;

    // Marking (12, 3) in (10, 10) leaves front (10, 2) and back (15, 5). A part of length 0 is not
    // stored.
    const clsFreeExtent front{e.start, static_cast<std::int32_t>(start - e.start)};
    const clsFreeExtent back{static_cast<std::int32_t>(end), static_cast<std::int32_t>(extentEnd - end)};
    if (front.length > 0 && back.length > 0) {
        // Room for the second part first, so that a refusal changes nothing.
        if (m_List.Insert(&back, index + 1) != LIST_DONE) return LIST_FAILED;
        m_List.SetAt(&front, index);
    } else if (front.length > 0) {
        m_List.SetAt(&front, index);
    } else if (back.length > 0) {
        m_List.SetAt(&back, index);
    } else {
        m_List.RemoveAt(index);
    }
    return LIST_DONE;
}
