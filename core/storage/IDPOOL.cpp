/*
 * Keeps the free IDs between two bounds as a sorted list of inclusive ranges, and reads files that
 * list feature IDs grouped by area. An ID within the bounds that no range covers counts as used,
 * so taking an ID shrinks, splits or removes a range and releasing one grows, joins or adds a
 * range. The ranges never overlap or touch, and the binary search and the joining in Release
 * depend on that. Every change therefore inserts at a known index to keep the order. The file
 * reader is separate from the pool and yields one area and feature pair per call.
 */
#include "core/storage/IDPOOL.h"

#include <cstring>
#include <vector>

#include "core/storage/BLKFILE.h"
#include "platform/sys/bytes.h"
#include "platform/sys/sys.h"

namespace sys = platform::sys;

// ---- clsIDPool ----

int clsIDPool::CompareRanges(const void* a, const void* b, std::intptr_t) {
    // The low ends alone settle the order because ranges do not overlap. They are compared, not
    // subtracted, since the difference of two unsigned 32-bit values may not fit an int.
    const std::uint32_t x = static_cast<const clsIDRange*>(a)->low;
    const std::uint32_t y = static_cast<const clsIDRange*>(b)->low;
    return x < y ? -1 : (x > y ? 1 : 0);
}

clsIDPool::clsIDPool(std::uint32_t lower, std::uint32_t upper)
    : clsSortedList(sizeof(clsIDRange), &clsIDPool::CompareRanges), m_nLower(lower), m_nUpper(upper) {
    Reset();
}

clsIDPool::clsIDPool(const clsIDPool& other)
    : clsSortedList(sizeof(clsIDRange), &clsIDPool::CompareRanges), m_nLower(other.m_nLower),
      m_nUpper(other.m_nUpper) {
    CopyRangesFrom(other);
}

clsIDPool& clsIDPool::operator=(const clsIDPool& other) {
    // Without this test a self-assignment would lose every range, as CopyRangesFrom empties the
    // list before it reads the other one.
    if (this != &other) {
        m_nLower = other.m_nLower;
        m_nUpper = other.m_nUpper;
        CopyRangesFrom(other);
    }
    return *this;
}

clsIDPool::~clsIDPool() = default;

void clsIDPool::CopyRangesFrom(const clsIDPool& other) {
    RemoveAll();
    for (std::int32_t i = 0, n = other.GetCount(); i < n; ++i) clsList::Insert(&other.At(i), i);
}

clsIDRange& clsIDPool::At(std::int32_t index) { return *static_cast<clsIDRange*>(m_Store.ElementPtr(index)); }

const clsIDRange& clsIDPool::At(std::int32_t index) const {
    return *static_cast<const clsIDRange*>(m_Store.ElementPtr(index));
}

clsIDRange clsIDPool::RangeAt(std::int32_t index) const {
    // The answer {0, 0} can also be a real range when the lower bound is 0, so callers tell the
    // two apart by the count.
    if (index < 0 || index >= GetCount()) return {0, 0};
    return At(index);
}

// Finds the last range that starts at or below id, or -1 when all start above it. The range need
// not contain id: with 1-3, 7-9 and 20-30, id 10 gives index 1, and the caller must still compare
// it with the high end 9.
std::int32_t clsIDPool::IndexAtOrBelow(std::uint32_t id) const {
    std::int32_t lo = 0;
    std::int32_t hi = GetCount() - 1;
    std::int32_t found = -1;
    while (lo <= hi) {
        const std::int32_t mid = lo + (hi - lo) / 2;
        if (At(mid).low <= id) {
            found = mid;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    return found;
}

void clsIDPool::Reset() {
    RemoveAll();
    // With the lower bound above the upper one the list stays empty, and the pool has nothing to
    // give.
    if (m_nLower <= m_nUpper) {
        const clsIDRange all{m_nLower, m_nUpper};
        clsList::Insert(&all, 0);
    }
}

bool clsIDPool::PeekNext(std::uint32_t* id) const {
    if (GetCount() == 0) return false;
    if (id) *id = At(0).low;
    return true;
}

bool clsIDPool::TakeNext(std::uint32_t* id) {
    if (GetCount() == 0) return false;
    clsIDRange& first = At(0);
    // Copied first, because the element that first refers to may be removed before the value is
    // handed out.
    const std::uint32_t taken = first.low;
    if (first.low == first.high)
        RemoveAt(0);
    else
        ++first.low;
    if (id) *id = taken;
    return true;
}

bool clsIDPool::Take(std::uint32_t id) {
    if (id < m_nLower || id > m_nUpper) return false;
    const std::int32_t i = IndexAtOrBelow(id);
    if (i < 0) return false;
    clsIDRange& r = At(i);
    if (id > r.high) return false;
    // A range of one ID must be tested first: moving either of its ends would leave low above
    // high.
    if (r.low == r.high) {
        RemoveAt(i);
    } else if (id == r.low) {
        ++r.low;
    } else if (id == r.high) {
        --r.high;
    } else {
        // Taking 7 from 5-9 leaves 5-6 and 8-9. The lower part is cut before the insert, which may
        // move the element r refers to. Here id lies strictly inside the range, so id + 1 and id -
        // 1 cannot wrap.
        const clsIDRange above{id + 1, r.high};
        r.high = id - 1;
        clsList::Insert(&above, i + 1);
    }
    return true;
}

bool clsIDPool::IsUsed(std::uint32_t id) const {
    if (id < m_nLower || id > m_nUpper) return false;
    const std::int32_t i = IndexAtOrBelow(id);
    // No range at or below id means that it lies before the first free one, so it is used.
    return i < 0 || id > At(i).high;
}

bool clsIDPool::Release(std::uint32_t id) {
    // An ID that is already free or out of bounds is refused, so releasing twice changes nothing.
    if (!IsUsed(id)) return false;
    const std::int32_t below = IndexAtOrBelow(id);  // ends below id, as id is not free
    const std::int32_t above = below + 1;
    // id - 1 and id + 1 cannot wrap: a range ending at id - 1 exists only when id > lower,
    // one starting at id + 1 only when id < upper.
    const bool joinsBelow = below >= 0 && At(below).high == id - 1;
    const bool joinsAbove = above < GetCount() && At(above).low == id + 1;
    // With 1-4 and 6-9 free, releasing 5 joins both into 1-9. The high end has to be copied before
    // the upper range is removed.
    if (joinsBelow && joinsAbove) {
        At(below).high = At(above).high;
        RemoveAt(above);
    } else if (joinsBelow) {
        At(below).high = id;
    } else if (joinsAbove) {
        At(above).low = id;
    } else {
        const clsIDRange single{id, id};
        clsList::Insert(&single, above);
    }
    return true;
}

bool clsIDPool::GetLastFreeStart(std::uint32_t* id) const {
    const std::int32_t n = GetCount();
    if (n == 0) {
        if (id) *id = m_nLower;
        return false;
    }
    // When the last range reaches the upper bound, every ID from this one up is free.
    if (id) *id = At(n - 1).low;
    return true;
}

// Writes the count, the upper bound and then the lower one, followed by 8 bytes per range, all
// little-endian: two ranges take 12 + 16 = 28 bytes. Load depends on this order. Write errors are
// asked for once, at the end.
bool clsIDPool::Save(clsBlockFile& file) const {
    const std::int32_t n = GetCount();
    std::uint8_t head[12];
    sys::putLE32(head, static_cast<std::uint32_t>(n));
    sys::putLE32(head + 4, m_nUpper);
    sys::putLE32(head + 8, m_nLower);
    file.WriteBytes(head, sizeof head);
    for (std::int32_t i = 0; i < n; ++i) {
        std::uint8_t pair[8];
        sys::putLE32(pair, At(i).low);
        sys::putLE32(pair + 4, At(i).high);
        file.WriteBytes(pair, sizeof pair);
    }
    return file.IsGood();
}

// Everything is read and checked in a local list first, so a short or inconsistent stream leaves
// the pool as it was.
bool clsIDPool::Load(clsBlockFile& file) {
    std::uint8_t head[12];
    if (file.ReadBytes(head, sizeof head) != sizeof head) return false;
    const std::uint32_t count = sys::getLE32(head);
    const std::uint32_t upper = sys::getLE32(head + 4);
    const std::uint32_t lower = sys::getLE32(head + 8);
    // Ranges are read one by one, so a count larger than the stream ends at its short read
    // without claiming room for it first.
    std::vector<clsIDRange> ranges;
    for (std::uint32_t k = 0; k < count; ++k) {
        std::uint8_t pair[8];
        if (file.ReadBytes(pair, sizeof pair) != sizeof pair) return false;
        const clsIDRange r{sys::getLE32(pair), sys::getLE32(pair + 4)};
        if (r.low > r.high || r.low < lower || r.high > upper) return false;
        if (!ranges.empty()) {
            clsIDRange& last = ranges.back();
            if (r.low <= last.high) return false;  // out of order or overlapping
            // Touching ranges are merged, 1-4 and 5-9 becoming 1-9, to keep the rule that Release
            // relies on. The sum cannot wrap, as r.low is already known to be above last.high.
            if (r.low == last.high + 1) {
                last.high = r.high;
                continue;
            }
        }
        ranges.push_back(r);
    }
    if (!file.IsGood()) return false;
    RemoveAll();
    m_nLower = lower;
    m_nUpper = upper;
    for (std::size_t i = 0; i < ranges.size(); ++i) clsList::Insert(&ranges[i], static_cast<std::int32_t>(i));
    return true;
}

// ---- clsFeatureIDFile ----

clsFeatureIDFile::clsFeatureIDFile(const std::string& path) {
    const std::string found = sys::findPath(sys::fromText(path)).string();
    Open(found, modeRead | shareDenyNone | typeBinary);
}

clsFeatureIDFile::~clsFeatureIDFile() = default;

bool clsFeatureIDFile::ReadValue(std::uint32_t* value) {
    // Values come from a buffer of the file's bytes: one read a value would be a call into
    // the system for every feature listed.
    if (m_nBufferEnd - m_nBufferPos < 4) {
        const std::size_t left = m_nBufferEnd - m_nBufferPos;
        // Up to 3 bytes may be left of a value cut by the end of the buffer. They move to the
        // front so that the next read completes it.
        std::memmove(m_Buffer, m_Buffer + m_nBufferPos, left);
        m_nBufferPos = 0;
        m_nBufferEnd = left;
        // A read may bring fewer bytes than asked for, so it is repeated until a value is whole or
        // nothing more comes.
        while (m_nBufferEnd < 4) {
            const std::uint32_t n = Read(m_Buffer + m_nBufferEnd, static_cast<std::uint32_t>(sizeof m_Buffer - m_nBufferEnd));
            if (n == 0) break;
            m_nBufferEnd += n;
        }
        // One to three stray bytes at the end of the file count as the end, not as a value.
        if (m_nBufferEnd < 4) return false;
    }
    *value = sys::getLE32(m_Buffer + m_nBufferPos);
    m_nBufferPos += 4;
    return true;
}

// Zero closes a group, and zero in place of an area ends the list. The values 5, 11, 12, 0, 7, 30,
// 0, 0 give (5, 11), (5, 12), (7, 30) and then PAIR_END on every further call.
std::int32_t clsFeatureIDFile::Next(clsFeatureIDPair* pair) {
    try {
        if (m_bEnded) return PAIR_END;
        for (;;) {
            std::uint32_t value = 0;
            if (!m_bInGroup) {
                if (!ReadValue(&value) || value == 0) {
                    m_bEnded = true;
                    return PAIR_END;
                }
                m_nCurrentArea = static_cast<std::int32_t>(value);
                m_bInGroup = true;
            }
            // A file that stops inside a group closes it the same way; the next turn then finds no
            // area and ends the list. An area without features yields no pair.
            if (!ReadValue(&value) || value == 0) {
                m_bInGroup = false;
                m_nCurrentArea = NO_AREA;
                continue;
            }
            if (pair) *pair = {m_nCurrentArea, static_cast<std::int32_t>(value)};
            return PAIR_DONE;
        }
    } catch (const platform::sys::FileException&) {
        // The end mark is not set here, so a later call tries to read again.
        return PAIR_FAILED;
    }
}
