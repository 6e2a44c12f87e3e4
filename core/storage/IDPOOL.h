// Two small tools for identifiers. The ID pool hands out and takes back 32-bit IDs between
// two bounds, keeping the free ones as sorted ranges; areas, data sources and data sets take
// their IDs from one and save it with their records. The feature-ID file lists features by
// (area ID, feature ID) for the export of listed features.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/export.h"
#include "orbel/BASEKITS.h"
#include "orbel/BASEKITS_SORTED.h"

class clsBlockFile;

// A run of free IDs, both ends inclusive.
struct ORBEL_API clsIDRange {
    std::uint32_t low;
    std::uint32_t high;
};

// The free IDs between the bounds as ranges ordered by low (unsigned), never overlapping
// or touching. An ID between the bounds that no range holds is in use.
class ORBEL_API clsIDPool : public clsSortedList {
public:
    // Everything between the bounds is free (none when lower is above upper).
    clsIDPool(std::uint32_t lower, std::uint32_t upper);
    clsIDPool(const clsIDPool& other);
    clsIDPool& operator=(const clsIDPool& other);
    ~clsIDPool() override;

    // One free range from the lower to the upper bound.
    void Reset();
    // Takes the lowest free ID; false when nothing is free.
    bool TakeNext(std::uint32_t* id);
    // The lowest free ID, left free; false when nothing is free.
    bool PeekNext(std::uint32_t* id) const;
    // Takes this ID; false when it lies outside the bounds or is not free.
    bool Take(std::uint32_t id);
    // Within the bounds and not free.
    bool IsUsed(std::uint32_t id) const;
    // Gives an ID back, joining it to the free ranges beside it; false outside the bounds
    // or when it is already free.
    bool Release(std::uint32_t id);
    // The low of the highest free range; the lower bound and false when nothing is free.
    bool GetLastFreeStart(std::uint32_t* id) const;

    // Saved form, u32 values: the number of ranges, the upper bound, the lower bound, then
    // each range's low and high. Both answer the file's good state after the last value;
    // file exceptions pass to the caller. Load replaces the bounds and the ranges, and only
    // when the saved pool is whole and sound: ranges in order, within the bounds, not
    // overlapping, low not above high (touching ranges are joined). Otherwise it answers
    // false and the pool stays as it was.
    bool Save(clsBlockFile& file) const;
    bool Load(clsBlockFile& file);

    std::uint32_t GetLowerBound() const { return m_nLower; }
    std::uint32_t GetUpperBound() const { return m_nUpper; }
    clsIDRange RangeAt(std::int32_t index) const;

private:
    static int CompareRanges(const void* a, const void* b, std::intptr_t context);
    clsIDRange& At(std::int32_t index);
    const clsIDRange& At(std::int32_t index) const;
    // The index of the last range whose low is at most id, or -1.
    std::int32_t IndexAtOrBelow(std::uint32_t id) const;
    void CopyRangesFrom(const clsIDPool& other);

    std::uint32_t m_nLower;
    std::uint32_t m_nUpper;
};

// One listed feature.
struct ORBEL_API clsFeatureIDPair {
    std::int32_t areaID;
    std::int32_t featureID;
};

// A file of u32 values, little-endian: groups of an area ID (not 0), that area's feature
// IDs (not 0) and a 0 closing the group; an area ID of 0 in place of the next group ends
// the list, and so does the end of the file.
class ORBEL_API clsFeatureIDFile : public File {
public:
    static constexpr std::int32_t NO_AREA = UNASSIGNED_LONG;
    static constexpr std::int32_t PAIR_DONE = 0;
    static constexpr std::int32_t PAIR_END = -4;
    static constexpr std::int32_t PAIR_FAILED = -1;

    // Opens the file for reading, shared (both separators taken, found whatever its case).
    // A file that does not open makes Next answer PAIR_FAILED.
    explicit clsFeatureIDFile(const std::string& path);
    ~clsFeatureIDFile() override;

    // PAIR_DONE with the next pair; PAIR_END at the end of the list, and from then on;
    // PAIR_FAILED when reading throws a file exception.
    std::int32_t Next(clsFeatureIDPair* pair);
    std::int32_t GetCurrentArea() const { return m_bInGroup ? m_nCurrentArea : NO_AREA; }

private:
    // True with the value; false at the end of the file (fewer than 4 bytes).
    bool ReadValue(std::uint32_t* value);

    std::int32_t m_nCurrentArea = NO_AREA;
    // A stored area ID may be any value but 0, NO_AREA included.
    bool m_bInGroup = false;
    // Once the list has ended, what follows its end mark is not read.
    bool m_bEnded = false;
    // Bytes read ahead and not yet taken.
    std::uint8_t m_Buffer[4096];
    std::size_t m_nBufferPos = 0;
    std::size_t m_nBufferEnd = 0;
};
