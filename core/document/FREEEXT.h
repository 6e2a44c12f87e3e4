// The free extents of a single-file storage: (start, length) pairs kept sorted by start,
// never overlapping and never touching (neighbours are joined when freed).
#pragma once

#include <cstdint>

#include "core/export.h"
#include "orbel/BASEKITS_LIST.h"

// One element of the list, as an iterator hands it out.
struct ORBEL_API clsFreeExtent {
    std::int32_t start;
    std::int32_t length;
};

// Allocate's flags.
inline constexpr std::int32_t FREE_EXTENT_NOT_BEYOND = 1;  // only extents starting at or before *start
inline constexpr std::int32_t FREE_EXTENT_TAKE = 2;        // take the front of the extent found

class ORBEL_API clsFreeExtentList {
public:
    clsFreeExtentList();
    ~clsFreeExtentList();
    clsFreeExtentList(const clsFreeExtentList&) = delete;
    clsFreeExtentList& operator=(const clsFreeExtentList&) = delete;

    void RemoveAll();
    // 0 with *start set to the lowest extent of at least size bytes (see the flags); -1 when
    // there is none, *start unchanged.
    std::int32_t Allocate(std::int32_t* start, std::int32_t size, std::int32_t flags);
    // 0 when the range is added (joined with the extents it touches); -1, nothing changed,
    // when it cannot be stored: a negative range, one past 2^31 - 1, or one that overlaps a
    // free extent (freed twice). An empty range adds nothing.
    std::int32_t Free(std::int32_t start, std::int32_t length);
    // 0 when one free extent wholly holds the range (the parts of it before and after the
    // range stay free); -1 otherwise, nothing changed. An empty range answers 0.
    std::int32_t MarkUsed(std::int32_t start, std::int32_t length);

    std::int32_t GetCount() const { return m_List.GetCount(); }
    bool IsEmpty() const { return m_List.IsEmpty(); }
    // 0, or -3 outside the list.
    std::int32_t GetAt(std::int32_t index, clsFreeExtent* out) const { return m_List.GetAt(index, out); }
    // Iterators over the extents in order of start; the caller owns the one NewIterator gives.
    clsListIterator* NewIterator() { return m_List.NewIterator(); }
    clsIteratorHolder GetIterator() { return m_List.GetIterator(); }

private:
    clsFreeExtent At(std::int32_t index) const;
    // The index of the first extent starting after the position (the count when none).
    std::int32_t FirstAfter(std::int64_t position) const;

    clsList m_List;
};
