// The core application of the engine: one per module, made at load, with the compaction
// queue of expanded point lists and the current document (none yet).
#pragma once

#include <cstdint>

#include "core/export.h"
#include "orbel/BASEKITS_LIST.h"

class clsPointList;
class clsCoreDoc;

// Expanded (generic) point lists waiting to be compacted again, oldest first. A list
// enters when a read-only list expands into it and leaves when it is compacted or
// destroyed; the queue never holds more than the upper mark.
class ORBEL_API clsCompactionQueue {
public:
    // lower at least 1, upper at least lower.
    clsCompactionQueue(std::int32_t lower, std::int32_t upper);

    // At the upper mark the oldest list is compacted first (-1, nothing added, when that
    // fails); then the list is appended. 0 done.
    std::int32_t Add(clsPointList* list);
    // Takes the oldest entry out and compacts its list: 0, or -1 when the queue is empty.
    std::int32_t CompactOldest();
    // CompactOldest while above the lower mark, else -1.
    std::int32_t CompactIdle();
    // Takes the list out (by value); -3 when it is not there.
    std::int32_t Remove(clsPointList* list);

    std::int32_t GetCount() const { return m_Entries.GetCount(); }
    bool Contains(clsPointList* list) const { return m_Entries.Contains(&list); }
    std::int32_t GetLowerMark() const { return m_nLower; }
    std::int32_t GetUpperMark() const { return m_nUpper; }

private:
    std::int32_t m_nLower;
    std::int32_t m_nUpper;
    clsList m_Entries;  // of clsPointList*
};

inline constexpr std::int32_t COMPACTION_LOWER_MARK = 50;
inline constexpr std::int32_t COMPACTION_UPPER_MARK = 75;

class ORBEL_API clsCoreApp {
public:
    clsCoreApp();
    ~clsCoreApp();
    clsCoreApp(const clsCoreApp&) = delete;
    clsCoreApp& operator=(const clsCoreApp&) = delete;

    // The application's document; null while there is none.
    clsCoreDoc* GetDoc() const { return m_pDoc; }
    clsCompactionQueue& GetCompactionQueue() { return m_CompactionQueue; }

private:
    clsCoreDoc* m_pDoc = nullptr;
    clsCompactionQueue m_CompactionQueue;
};

// The module's core application; null before it is made and after it is gone.
ORBEL_API clsCoreApp* GetCoreApp();
// The document of the core application, or null.
ORBEL_API clsCoreDoc* GetCurrentDoc();

// Module-wide: the renderer sets it while it draws point lists; the packed decoder tries
// its integer device path only while it is set.
extern ORBEL_API std::uint8_t FastDrawingSwitch;
