#include "orbel/SPATIALB.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/sys/file.h"

namespace {

constexpr std::uint32_t ALL_BITS = 0xFFFFFFFFu;
constexpr std::int16_t MAX_CELLS = 8;
constexpr double EVERYWHERE = 1e307;

// Users know these reports by this file name and their fixed lines.
constexpr const char* REPORT_FILE = "SPATIALB";

std::int16_t ClampCells(std::int16_t n) {
    if (n > MAX_CELLS) return MAX_CELLS;
    return n < 1 ? std::int16_t{1} : n;
}

// Shifts that reach the word's width give 0 instead of undefined behaviour.
std::uint32_t ShiftLeft(std::uint32_t v, int shift) { return shift >= 32 || shift < 0 ? 0 : v << shift; }
std::uint32_t ShiftRight(std::uint32_t v, int shift) { return shift >= 32 || shift < 0 ? 0 : v >> shift; }

// Floats at or beyond the value, so that a box in floats holds the box in doubles.
float FloatBelow(double v) {
    if (std::isnan(v)) return -HUGE_VALF;
    auto f = static_cast<float>(v);
    if (static_cast<double>(f) > v) f = std::nextafter(f, -HUGE_VALF);
    return f;
}
float FloatAbove(double v) {
    if (std::isnan(v)) return HUGE_VALF;
    auto f = static_cast<float>(v);
    if (static_cast<double>(f) < v) f = std::nextafter(f, HUGE_VALF);
    return f;
}

std::int16_t ClampIndex(double v, std::int16_t count) {
    // NaN and far-away points clamp like any other value outside the grid.
    if (!(v >= 0.0)) return 0;
    if (v >= count - 1) return static_cast<std::int16_t>(count - 1);
    return static_cast<std::int16_t>(v);
}

}  // namespace

int CompareSpatialKeys(const void* a, const void* b, std::intptr_t) {
    const std::uint32_t ka = static_cast<const clsSpatialBagEntry*>(a)->key;
    const std::uint32_t kb = static_cast<const clsSpatialBagEntry*>(b)->key;
    return ka == kb ? 0 : ka < kb ? -1 : 1;
}

// ---- Bag ----

clsSpatialBag::clsSpatialBag(const Rectangle& bounds, std::int16_t depth, std::int16_t cellsAcross,
                             std::int16_t cellsDown)
    : m_Entries(static_cast<std::int16_t>(sizeof(clsSpatialBagEntry)), CompareSpatialKeys), m_Bounds(bounds) {
    cellsAcross = ClampCells(cellsAcross);
    cellsDown = ClampCells(cellsDown);
    const auto n = static_cast<unsigned>(cellsAcross * cellsDown);
    const auto bits = static_cast<std::int16_t>(std::bit_width(n));
    if (depth < 1) depth = 1;
    if (bits * depth > 32) {
        depth = static_cast<std::int16_t>(32 / bits);
        // The file and line shown are fixed, not this source's: users know the report by them.
        // The file and line shown are fixed, not this source's: users know the report by them.
        CoreError(REPORT_FILE, 252, CORE_ERROR, "Spatial bag too deep! Reset depth to %d", depth);
    }
    m_nCellsAcross = cellsAcross;
    m_nCellsDown = cellsDown;
    m_nDepth = depth;
    m_nBitsPerLevel = bits;
}

clsSpatialBag::~clsSpatialBag() = default;

std::uint32_t clsSpatialBag::CellNumber(std::int16_t column, std::int16_t row) const {
    const int n = column % 2 == 0 ? column * m_nCellsDown + row + 1 : column * m_nCellsDown + (m_nCellsDown - row);
    return static_cast<std::uint32_t>(n);
}

void clsSpatialBag::CellOfPoint(const clsDPoint& cellOrigin, const clsDPoint& point, double cellWidth,
                                double cellHeight, std::int16_t* column, std::int16_t* row) const {
    *column = ClampIndex(std::floor((point.x - cellOrigin.x) / cellWidth), m_nCellsAcross);
    *row = ClampIndex(std::floor((point.y - cellOrigin.y) / cellHeight), m_nCellsDown);
}

Rectangle clsSpatialBag::ChildCell(const Rectangle& parent, std::int16_t column, std::int16_t row) const {
    const double w = parent.Width() / m_nCellsAcross;
    const double h = parent.Height() / m_nCellsDown;
    return Rectangle(parent.MinX() + column * w, parent.MinY() + row * h, w, h);
}

Rectangle& clsSpatialBag::ChildCellOfPoint(Rectangle& out, const Rectangle& parent, const clsDPoint& point,
                                           std::int16_t* cellNumber) const {
    std::int16_t column = 0;
    std::int16_t row = 0;
    CellOfPoint(parent.Origin(), point, parent.Width() / m_nCellsAcross, parent.Height() / m_nCellsDown, &column,
                &row);
    // The division may round a point that lies on a child's edge, as the child is computed,
    // into the neighbour; the point goes to the child whose computed span holds it, so that an
    // item starting on an edge is filed to the right of (above) it, never in the parent.
    while (column < m_nCellsAcross - 1 && point.x >= ChildCell(parent, static_cast<std::int16_t>(column + 1), 0).MinX())
        ++column;
    while (column > 0 && point.x < ChildCell(parent, column, 0).MinX()) --column;
    while (row < m_nCellsDown - 1 && point.y >= ChildCell(parent, 0, static_cast<std::int16_t>(row + 1)).MinY()) ++row;
    while (row > 0 && point.y < ChildCell(parent, 0, row).MinY()) --row;
    out = ChildCell(parent, column, row);
    *cellNumber = static_cast<std::int16_t>(CellNumber(column, row));
    return out;
}

// The columns and rows of the children the rectangle overlaps. The point rule alone (floor
// of the rectangle's corners) would miss the child to the left of (below) a rectangle that
// starts exactly on a child edge, though that child's right (top) edge touches it and
// Overlaps counts touching there; the children are also checked as computed, so rounding in
// the division cannot drop one. A child taken in too many is rejected by its overlap test.
void clsSpatialBag::ChildRange(const Rectangle& cell, const Rectangle& rect, std::int16_t* firstColumn,
                               std::int16_t* lastColumn, std::int16_t* firstRow, std::int16_t* lastRow) const {
    const double w = cell.Width() / m_nCellsAcross;
    const double h = cell.Height() / m_nCellsDown;
    CellOfPoint(cell.Origin(), rect.Origin(), w, h, firstColumn, firstRow);
    CellOfPoint(cell.Origin(), rect.TopRight(), w, h, lastColumn, lastRow);
    while (*firstColumn > 0 && ChildCell(cell, static_cast<std::int16_t>(*firstColumn - 1), 0).MaxX() >= rect.MinX())
        --*firstColumn;
    while (*firstRow > 0 && ChildCell(cell, 0, static_cast<std::int16_t>(*firstRow - 1)).MaxY() >= rect.MinY())
        --*firstRow;
    while (*lastColumn < m_nCellsAcross - 1 &&
           ChildCell(cell, static_cast<std::int16_t>(*lastColumn + 1), 0).MinX() < rect.MaxX())
        ++*lastColumn;
    while (*lastRow < m_nCellsDown - 1 && ChildCell(cell, 0, static_cast<std::int16_t>(*lastRow + 1)).MinY() < rect.MaxY())
        ++*lastRow;
}

std::uint32_t clsSpatialBag::KeyOfRect(const Rectangle& rect) const {
    std::uint32_t key = 0;
    Rectangle cell = m_Bounds;
    int shift = 32 - m_nBitsPerLevel;
    for (int level = 1; level < m_nDepth; ++level) {
        Rectangle child;
        std::int16_t number = 0;
        ChildCellOfPoint(child, cell, rect.Origin(), &number);
        if (!child.Encloses(rect)) break;
        key |= ShiftLeft(static_cast<std::uint32_t>(number), shift);
        shift -= m_nBitsPerLevel;
        cell = child;
    }
    return key;
}

clsSpatialBagEntry clsSpatialBag::WithBounds(const clsSpatialBagEntry& entry) {
    clsSpatialBagEntry out = entry;
    Rectangle bounds;
    GetItemBounds(bounds, entry.item);
    // Both corners, so that a rectangle of negative size is held whole.
    out.minX = FloatBelow(std::min(bounds.MinX(), bounds.MaxX()));
    out.minY = FloatBelow(std::min(bounds.MinY(), bounds.MaxY()));
    out.maxX = FloatAbove(std::max(bounds.MinX(), bounds.MaxX()));
    out.maxY = FloatAbove(std::max(bounds.MinY(), bounds.MaxY()));
    if (std::isnan(bounds.MinX()) || std::isnan(bounds.MaxX())) out.minX = -HUGE_VALF, out.maxX = HUGE_VALF;
    if (std::isnan(bounds.MinY()) || std::isnan(bounds.MaxY())) out.minY = -HUGE_VALF, out.maxY = HUGE_VALF;
    return out;
}

bool clsSpatialBag::Add(void* item) {
    Rectangle bounds;
    return AddEntry(clsSpatialBagEntry(item, KeyOfRect(GetItemBounds(bounds, item))));
}

bool clsSpatialBag::AddEntry(const clsSpatialBagEntry& entry) {
    const clsSpatialBagEntry filed = WithBounds(entry);
    return m_Entries.Add(&filed) == LIST_DONE;
}

bool clsSpatialBag::AppendItem(void* item) {
    Rectangle bounds;
    return AppendEntry(clsSpatialBagEntry(item, KeyOfRect(GetItemBounds(bounds, item))));
}

bool clsSpatialBag::AppendEntry(const clsSpatialBagEntry& entry) {
    const clsSpatialBagEntry filed = WithBounds(entry);
    return m_Entries.Append(&filed) == LIST_DONE;
}

bool clsSpatialBag::Resort() { return m_Entries.Resort() == LIST_DONE; }

std::int32_t clsSpatialBag::FindLinear(void* item) const {
    clsSpatialBagEntry entry;
    for (std::int32_t i = 0, n = m_Entries.GetCount(); i < n; ++i)
        if (m_Entries.GetAt(i, &entry) == LIST_DONE && entry.item == item) return i;
    return -1;
}

std::int32_t clsSpatialBag::FindByKey(void* item) const {
    Rectangle bounds;
    const clsSpatialBagEntry probe(item, KeyOfRect(const_cast<clsSpatialBag*>(this)->GetItemBounds(bounds, item)));
    std::int32_t i = 0;
    if (m_Entries.Find(&probe, &i) != LIST_FOUND) return -1;
    clsSpatialBagEntry entry;
    for (const std::int32_t n = m_Entries.GetCount(); i < n; ++i) {
        if (m_Entries.GetAt(i, &entry) != LIST_DONE || entry.key != probe.key) break;
        if (entry.item == item) return i;
    }
    return -1;
}

bool clsSpatialBag::Remove(void* item) {
    const std::int32_t i = FindLinear(item);
    return i >= 0 && m_Entries.RemoveAt(i) == LIST_DONE;
}

bool clsSpatialBag::RemoveByKey(void* item) {
    const std::int32_t i = FindByKey(item);
    return i >= 0 && m_Entries.RemoveAt(i) == LIST_DONE;
}

bool clsSpatialBag::RemoveAll() { return m_Entries.RemoveAll() == LIST_DONE; }

bool clsSpatialBag::FindEntry(void* item, clsSpatialBagEntry* out) {
    const std::int32_t i = FindLinear(item);
    if (i < 0) return false;
    if (out) m_Entries.GetAt(i, out);
    return true;
}

bool clsSpatialBag::FindEntryByKey(void* item, clsSpatialBagEntry* out) {
    const std::int32_t i = FindByKey(item);
    if (i < 0) return false;
    if (out) m_Entries.GetAt(i, out);
    return true;
}

void clsSpatialBag::QueryRect(const Rectangle& rect, void* target) {
    CollectInRect(rect, m_Bounds, m_nDepth, 0, static_cast<std::int16_t>(32 - m_nBitsPerLevel), ALL_BITS, target);
}

void clsSpatialBag::CollectEntry(const clsSpatialBagEntry&, void*) {}

void clsSpatialBag::CollectInRect(const Rectangle& rect, const Rectangle& cell, std::int16_t levels,
                                  std::uint32_t key, std::int16_t shift, std::uint32_t mask, void* target) {
    if (!rect.Overlaps(cell)) return;
    if (rect.Encloses(cell)) {
        CollectKey(key, ~mask, target);
        return;
    }
    CollectKey(key, ALL_BITS, target);
    if (--levels <= 0) return;
    std::int16_t c0 = 0, c1 = 0, r0 = 0, r1 = 0;
    ChildRange(cell, rect, &c0, &c1, &r0, &r1);
    for (std::int16_t c = c0; c <= c1; ++c)
        for (std::int16_t r = r0; r <= r1; ++r)
            CollectInRect(rect, ChildCell(cell, c, r), levels, key | ShiftLeft(CellNumber(c, r), shift),
                          static_cast<std::int16_t>(shift - m_nBitsPerLevel), ShiftRight(mask, m_nBitsPerLevel),
                          target);
}

void clsSpatialBag::CollectKey(std::uint32_t key, std::uint32_t mask, void* target) {
    const clsSpatialBagEntry probe(nullptr, key);
    clsSpatialBagEntry entry;
    for (std::int32_t i = m_Entries.FindPosition(&probe, nullptr), n = m_Entries.GetCount(); i < n; ++i) {
        if (m_Entries.GetAt(i, &entry) != LIST_DONE || (entry.key & mask) != key) break;
        CollectEntry(entry, target);
    }
}

char* clsSpatialBag::KeyToText(std::uint32_t key, char* buffer) const {
    static const char DIGITS[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    if (m_nCellsAcross * m_nCellsDown > 35) {
        std::strcpy(buffer, "Too complex");
        return buffer;
    }
    char* p = buffer;
    const std::uint32_t digitMask = ShiftLeft(1, m_nBitsPerLevel) - 1;
    for (int shift = 32 - m_nBitsPerLevel; shift >= 0; shift -= m_nBitsPerLevel) *p++ = DIGITS[(key >> shift) & digitMask];
    std::snprintf(p, 24, "   (%u)", static_cast<unsigned>(key));
    return buffer;
}

void clsSpatialBag::DumpKeys(const char* fileName) const {
    using platform::sys::File;
    using platform::sys::FileException;
    File file;
    if (!file.Open(fileName, File::modeCreate | File::modeWrite | File::shareExclusive)) {
        // The file and line shown are fixed, not this source's: users know the report by them.
        // The file and line shown are fixed, not this source's: users know the report by them.
        CoreError(REPORT_FILE, 369, CORE_ERROR, "Can't dump keys to %s", fileName);
        return;
    }
    try {
        std::string text = std::to_string(m_Entries.GetCount()) + " Items:\r\n";
        clsSpatialBagEntry entry;
        char line[64];
        for (std::int32_t i = 0, n = m_Entries.GetCount(); i < n; ++i) {
            if (m_Entries.GetAt(i, &entry) != LIST_DONE) break;
            text += KeyToText(entry.key, line);
            text += "\r\n";
        }
        file.Write(text.data(), static_cast<std::uint32_t>(text.size()));
        file.Close();
    } catch (const FileException&) {
        // A file that took only part of the keys is as good as none.
        file.Abort();
        // The file and line shown are fixed, not this source's: users know the report by them.
        // The file and line shown are fixed, not this source's: users know the report by them.
        CoreError(REPORT_FILE, 369, CORE_ERROR, "Can't dump keys to %s", fileName);
    }
}

// ---- Search ----

clsSpatialBagSearch::clsSpatialBagSearch(clsSpatialBag* bag, const Rectangle* rect, std::int16_t flags)
    : m_pBag(bag),
      m_Rect(rect ? *rect : Rectangle(-EVERYWHERE, -EVERYWHERE, 2 * EVERYWHERE, 2 * EVERYWHERE)),
      m_Stack(static_cast<std::int16_t>(sizeof(clsSpatialBagSearchFrame))),
      m_nFlags(flags == -1 ? std::int16_t{0} : flags) {
    Reset();
}

clsSpatialBagSearch::clsSpatialBagSearch(const clsSpatialBagSearch& other)
    : m_Stack(static_cast<std::int16_t>(sizeof(clsSpatialBagSearchFrame))) {
    CopyFrom(other);
}

clsSpatialBagSearch& clsSpatialBagSearch::operator=(const clsSpatialBagSearch& other) {
    if (this != &other) CopyFrom(other);
    return *this;
}

clsSpatialBagSearch::~clsSpatialBagSearch() = default;

void clsSpatialBagSearch::CopyFrom(const clsSpatialBagSearch& other) {
    m_pBag = other.m_pBag;
    m_Rect = other.m_Rect;
    m_nPosition = other.m_nPosition;
    m_nCurrentKey = other.m_nCurrentKey;
    m_nCurrentMask = other.m_nCurrentMask;
    m_nFlags = other.m_nFlags;
    m_nSkipMask = other.m_nSkipMask;
    m_dMinimumCellSize = other.m_dMinimumCellSize;
    m_Stack.RemoveAll();
    clsSpatialBagSearchFrame frame;
    // Bottom first, so the copy pops in the same order.
    for (std::int32_t depth = other.m_Stack.GetCount() - 1; depth >= 0; --depth)
        if (other.m_Stack.Peek(depth, &frame) == LIST_DONE) m_Stack.Push(&frame);
}

void clsSpatialBagSearch::Restart(clsSpatialBag* bag, const Rectangle* rect, std::int16_t flags) {
    m_pBag = bag;
    if (rect) m_Rect = *rect;
    if (flags != -1) m_nFlags = flags;
    Reset();
}

void clsSpatialBagSearch::Reset() {
    m_Stack.RemoveAll();
    if (m_pBag) {
        clsSpatialBagSearchFrame root;
        root.cell = m_pBag->GetBounds();
        root.levelsLeft = m_pBag->GetDepth();
        root.shift = static_cast<std::int16_t>(32 - m_pBag->GetBitsPerLevel());
        root.key = 0;
        root.mask = ALL_BITS;
        m_Stack.Push(&root);
    }
    m_nPosition = NO_POSITION;
    m_nCurrentKey = 0;
    m_nCurrentMask = ALL_BITS;
}

void clsSpatialBagSearch::SetFilter(double, double minimumSize) {
    if (!(m_nFlags & SPATIAL_SEARCH_SIZE_FILTER)) {
        m_nSkipMask = 0;
        return;
    }
    m_dMinimumCellSize = minimumSize;
    if (!m_pBag) return;
    const Rectangle& bounds = m_pBag->GetBounds();
    const std::int16_t across = m_pBag->GetCellsAcross();
    const std::int16_t down = m_pBag->GetCellsDown();
    double size = bounds.Width();
    int divisor = across;
    if (bounds.Height() / down < bounds.Width() / across) {
        size = bounds.Height();
        divisor = down;
    }
    m_nSkipMask = ALL_BITS;
    while (size >= m_dMinimumCellSize && m_nSkipMask != 0) {
        m_nSkipMask = ShiftRight(m_nSkipMask, m_pBag->GetBitsPerLevel());
        size /= divisor;
    }
    if (m_nSkipMask == ALL_BITS) {
        // Even the root is too small: nothing is delivered.
        m_Stack.RemoveAll();
        m_nPosition = NO_POSITION;
    }
}

bool clsSpatialBagSearch::NextInCell(clsSpatialBagEntry* out) {
    if (!m_pBag || m_nPosition == NO_POSITION) return false;
    const clsSortedList& entries = m_pBag->GetEntries();
    const std::uint32_t key = m_nCurrentKey, mask = m_nCurrentMask, skip = m_nSkipMask;
    const bool tight = (m_nFlags & SPATIAL_SEARCH_ITEM_BOUNDS) != 0;
    const double x0 = m_Rect.MinX(), y0 = m_Rect.MinY(), x1 = m_Rect.MaxX(), y1 = m_Rect.MaxY();
    // A float is at or above a double exactly when it is at or above the least float at or
    // above it, so the boxes are tested in floats; a NaN side keeps the test in doubles.
    const bool floats = tight && !(std::isnan(x0) || std::isnan(y0) || std::isnan(x1) || std::isnan(y1));
    const float fx0 = FloatAbove(x0), fy0 = FloatAbove(y0), fx1 = FloatBelow(x1), fy1 = FloatBelow(y1);
    // Read in place, a block's run at a time; the position is kept in a local and stored on
    // the way out, so the loop over a long run stays in registers.
    std::int32_t position = m_nPosition;
    for (;;) {
        std::int32_t run = 0;
        const auto* entry = static_cast<const clsSpatialBagEntry*>(entries.ElementRun(position, &run));
        if (!entry) break;
        for (const clsSpatialBagEntry* end = entry + run; entry != end; ++entry) {
            ++position;
            if ((entry->key & mask) != key) {
                m_nPosition = position;
                return false;
            }
            // One branch, not four: whether a box meets the window is no better than a coin
            // toss to the branch predictor.
            if (floats) {
                if (!((entry->maxX >= fx0) & (fx1 >= entry->minX) & (entry->maxY >= fy0) & (fy1 >= entry->minY)))
                    continue;
            } else if (tight &&
                       !(entry->maxX >= x0 && x1 >= entry->minX && entry->maxY >= y0 && y1 >= entry->minY)) {
                continue;
            }
            if ((entry->key & skip) == 0) {
                m_nPosition = position;
                if (out) *out = *entry;
                return true;
            }
        }
    }
    m_nPosition = position;
    return false;
}

std::int32_t clsSpatialBagSearch::Next(clsSpatialBagEntry* out) {
    if (NextInCell(out)) return LIST_DONE;
    if (!m_pBag) return LIST_END;
    const std::int16_t bits = m_pBag->GetBitsPerLevel();
    const std::int16_t across = m_pBag->GetCellsAcross();
    const std::int16_t down = m_pBag->GetCellsDown();
    clsSpatialBagSearchFrame frame;
    const clsSortedList& entries = m_pBag->GetEntries();
    while (m_Stack.Pop(&frame) == LIST_DONE) {
        if (!m_Rect.Overlaps(frame.cell)) continue;
        // The cell's run starts at the first key not below its own; the keys of everything
        // at or below the cell lie between its key and its key with the lower levels' bits
        // set, so a first key past that means an empty subtree: nothing to read or enter.
        const clsSpatialBagEntry probe(nullptr, frame.key);
        const std::int32_t position = entries.FindPosition(&probe, nullptr);
        clsSpatialBagEntry first;
        if (entries.GetAt(position, &first) != LIST_DONE || first.key > (frame.key | frame.mask)) continue;
        m_nCurrentKey = frame.key;
        if (m_Rect.Encloses(frame.cell)) {
            m_nCurrentMask = ~frame.mask;
        } else {
            m_nCurrentMask = ALL_BITS;
            const double w = frame.cell.Width() / across;
            const double h = frame.cell.Height() / down;
            // Deeper cells below the minimum size are not entered.
            if (--frame.levelsLeft > 0 && w > m_dMinimumCellSize && h > m_dMinimumCellSize) {
                std::int16_t c0 = 0, c1 = 0, r0 = 0, r1 = 0;
                m_pBag->ChildRange(frame.cell, m_Rect, &c0, &c1, &r0, &r1);
                clsSpatialBagSearchFrame child;
                child.levelsLeft = frame.levelsLeft;
                child.shift = static_cast<std::int16_t>(frame.shift - bits);
                child.mask = ShiftRight(frame.mask, bits);
                // Last in, first out: the child pushed last is read first.
                for (std::int16_t c = c0; c <= c1; ++c)
                    for (std::int16_t r = r0; r <= r1; ++r) {
                        child.cell = m_pBag->ChildCell(frame.cell, c, r);
                        child.key = frame.key | ShiftLeft(m_pBag->CellNumber(c, r), frame.shift);
                        m_Stack.Push(&child);
                    }
            }
        }
        m_nPosition = position;
        if (NextInCell(out)) return LIST_DONE;
    }
    return LIST_END;
}
