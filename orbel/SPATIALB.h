// The engine's small in-memory spatial index. Items (pointers the bag does not own) are
// filed under a 32-bit key naming the smallest cell of a fixed hierarchical grid over the
// bag's bounds that holds the item's rectangle whole. The entries sit in one list sorted
// by key, so that a cell's whole subtree is one run of keys: a rectangle query walks the
// cells that meet the rectangle and reads runs found by binary search, never touching the
// items. An item that crosses a cell edge stays in the parent cell, up to the root.
//
// Cell numbers inside a parent run in a serpentine, 1 to across x down: up the even columns
// (column 0 at the left), down the odd ones (row 0 at the bottom). Each level takes
// BitsPerLevel bits of the key, level 1 in the top bits; lower levels unused are 0, and
// key 0 is the root.
#pragma once

#include <cmath>
#include <cstdint>

#include "orbel/BASEKITS.h"
#include "orbel/BASEKITS_LIST.h"
#include "orbel/BASEKITS_SORTED.h"
#include "orbel/DRECT.h"
#include "orbel/export.h"

struct ORBEL_CORE_API clsSpatialBagEntry {
    clsSpatialBagEntry() = default;
    clsSpatialBagEntry(void* item, std::uint32_t key) : key(key), item(item) {}

    std::uint32_t key = 0;
    void* item = nullptr;
    // The item's bounds when it was filed, rounded outward to floats (unbounded until the
    // bag files it): a search with SPATIAL_SEARCH_ITEM_BOUNDS tests these, not the item.
    float minX = -HUGE_VALF, minY = -HUGE_VALF, maxX = HUGE_VALF, maxY = HUGE_VALF;
};

// Orders entries by key alone, as unsigned 32-bit numbers: -1, 0 or 1.
ORBEL_CORE_API int CompareSpatialKeys(const void* a, const void* b, std::intptr_t context);

class ORBEL_CORE_API clsSpatialBag {
public:
    // Cells across and down above 8 are taken as 8 (below 1 as 1); a depth whose keys would
    // not fit 32 bits is cut down and reported; a depth below 1 is taken as 1.
    clsSpatialBag(const Rectangle& bounds, std::int16_t depth, std::int16_t cellsAcross, std::int16_t cellsDown);
    // Destroys the entries; the items are not touched.
    virtual ~clsSpatialBag();
    clsSpatialBag(const clsSpatialBag&) = delete;
    clsSpatialBag& operator=(const clsSpatialBag&) = delete;

    // Fills out with the item's bounding rectangle and returns it.
    virtual Rectangle& GetItemBounds(Rectangle& out, void* item) = 0;
    // Files the item under the key of its present bounds; true when the list took it.
    virtual bool Add(void* item);
    // In key order, after the entries of equal key; the entry keeps the item's present bounds.
    virtual bool AddEntry(const clsSpatialBagEntry& entry);
    // Linear: the first entry of this item, whatever its key.
    virtual bool Remove(void* item);
    // Only while the item's bounds still give the key it was filed under.
    virtual bool RemoveByKey(void* item);
    virtual bool RemoveAll();
    virtual bool FindEntry(void* item, clsSpatialBagEntry* out);
    virtual bool FindEntryByKey(void* item, clsSpatialBagEntry* out);
    // Every entry whose cell meets the rectangle goes to CollectEntry with the target.
    virtual void QueryRect(const Rectangle& rect, void* target);
    // Does nothing here.
    virtual void CollectEntry(const clsSpatialBagEntry& entry, void* target);
    // Bulk loading: appended unsorted; Resort restores the order.
    virtual bool AppendItem(void* item);
    virtual bool AppendEntry(const clsSpatialBagEntry& entry);
    virtual bool Resort();

    std::uint32_t KeyOfRect(const Rectangle& rect) const;
    // The level-1 digit first, one digit per level that fits 32 bits, then "   (key)".
    // The buffer must hold 48 characters.
    char* KeyToText(std::uint32_t key, char* buffer) const;
    // One line per key; a file that cannot be written is reported, nothing else happens.
    void DumpKeys(const char* fileName) const;
    // Column and row of the point in a parent whose children are cellWidth x cellHeight,
    // clamped to the grid.
    void CellOfPoint(const clsDPoint& cellOrigin, const clsDPoint& point, double cellWidth, double cellHeight,
                     std::int16_t* column, std::int16_t* row) const;
    // The child of the parent cell that holds the point: its rectangle and cell number.
    Rectangle& ChildCellOfPoint(Rectangle& out, const Rectangle& parent, const clsDPoint& point,
                                std::int16_t* cellNumber) const;
    // The child at column and row of the parent cell, and its serpentine number.
    Rectangle ChildCell(const Rectangle& parent, std::int16_t column, std::int16_t row) const;
    std::uint32_t CellNumber(std::int16_t column, std::int16_t row) const;
    // The columns (rows) of the children of the cell that the rectangle may meet.
    void ChildRange(const Rectangle& cell, const Rectangle& rect, std::int16_t* firstColumn, std::int16_t* lastColumn,
                    std::int16_t* firstRow, std::int16_t* lastRow) const;

    // The two halves of QueryRect.
    void CollectInRect(const Rectangle& rect, const Rectangle& cell, std::int16_t levels, std::uint32_t key,
                       std::int16_t shift, std::uint32_t mask, void* target);
    void CollectKey(std::uint32_t key, std::uint32_t mask, void* target);

    const clsSortedList& GetEntries() const { return m_Entries; }
    std::int32_t GetCount() const { return m_Entries.GetCount(); }
    const Rectangle& GetBounds() const { return m_Bounds; }
    std::int16_t GetCellsAcross() const { return m_nCellsAcross; }
    std::int16_t GetCellsDown() const { return m_nCellsDown; }
    std::int16_t GetDepth() const { return m_nDepth; }
    std::int16_t GetBitsPerLevel() const { return m_nBitsPerLevel; }

    // The entry with the item's present bounds as its box.
    clsSpatialBagEntry WithBounds(const clsSpatialBagEntry& entry);

private:
    // Index of the first entry of this item in the run of its present key, or -1.
    std::int32_t FindByKey(void* item) const;
    std::int32_t FindLinear(void* item) const;

    clsSortedList m_Entries;
    Rectangle m_Bounds;
    std::int16_t m_nCellsAcross = 1;
    std::int16_t m_nCellsDown = 1;
    std::int16_t m_nDepth = 1;
    std::int16_t m_nBitsPerLevel = 1;
};

// One cell still to visit.
struct ORBEL_CORE_API clsSpatialBagSearchFrame {
    Rectangle cell;
    std::int16_t levelsLeft = 0;
    std::int16_t shift = 0;
    std::uint32_t key = 0;
    // Bits of the levels below the cell set.
    std::uint32_t mask = 0;
};

// Search flag: the minimum-size filter of SetFilter is on.
inline constexpr std::int16_t SPATIAL_SEARCH_SIZE_FILTER = 1;
// Search flag: of the entries whose cells meet the rectangle, only those whose filed bounds
// meet it too (touching counts) are delivered, tested on the bag's own copy of the bounds.
// For callers that test the items' bounds themselves and never move an item without filing
// it again.
inline constexpr std::int16_t SPATIAL_SEARCH_ITEM_BOUNDS = 2;

// A walk over the entries whose cells meet a rectangle, one per Next, with its own stack of
// cells, so that several walks may be open and resumed later. It holds its bag by pointer
// and must not outlive it; a bag changed during a walk leaves the walk at the same index.
class ORBEL_CORE_API clsSpatialBagSearch {
public:
    static constexpr std::int32_t NO_POSITION = 2147483647;

    // Without a rectangle the walk covers everything. Flags -1 are stored as 0.
    clsSpatialBagSearch(clsSpatialBag* bag, const Rectangle* rect, std::int16_t flags);
    // The copy resumes where the other walk stands.
    clsSpatialBagSearch(const clsSpatialBagSearch& other);
    clsSpatialBagSearch& operator=(const clsSpatialBagSearch& other);
    ~clsSpatialBagSearch();

    // Keeps the rectangle when none is given, the flags when they are -1.
    void Restart(clsSpatialBag* bag, const Rectangle* rect, std::int16_t flags);
    void Reset();
    // With the size filter on, entries of cells whose parents are smaller than the minimum
    // are passed over, and the walk does not go down into cells at or below it. The first
    // size is not used.
    void SetFilter(double firstSize, double minimumSize);
    // 0 with the next entry, -4 when the walk is over.
    std::int32_t Next(clsSpatialBagEntry* out);
    // True with the next entry of the run being read.
    bool NextInCell(clsSpatialBagEntry* out);

    clsSpatialBag* GetBag() const { return m_pBag; }
    const Rectangle& GetRect() const { return m_Rect; }
    std::int16_t GetFlags() const { return m_nFlags; }
    std::uint32_t GetSkipMask() const { return m_nSkipMask; }
    double GetMinimumCellSize() const { return m_dMinimumCellSize; }
    std::int32_t GetPosition() const { return m_nPosition; }
    std::int32_t GetStackDepth() const { return m_Stack.GetCount(); }

private:
    void CopyFrom(const clsSpatialBagSearch& other);

    clsSpatialBag* m_pBag = nullptr;
    Rectangle m_Rect;
    clsStack m_Stack;
    std::int32_t m_nPosition = NO_POSITION;
    std::uint32_t m_nCurrentKey = 0;
    std::uint32_t m_nCurrentMask = 0xFFFFFFFFu;
    std::int16_t m_nFlags = 0;
    std::uint32_t m_nSkipMask = 0;
    double m_dMinimumCellSize = 0.0;
};
