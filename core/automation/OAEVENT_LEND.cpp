// The table of objects lent to running events.

#include <limits>
#include <mutex>
#include <utility>
#include <vector>

#include "core/automation/OAEVENT.h"
#include "platform/com/object.h"

namespace {

// An automation object (the table holds a reference) or an ink (borrowed).
struct LentObject {
    std::int32_t number;
    platform::com::Ptr<IUnknown> object;
    clsInk* ink = nullptr;
};

struct LendTable {
    std::mutex lock;
    std::vector<LentObject> lent;  // in lending order, so a scope withdraws a tail
    std::size_t scopes = 0;
    std::int32_t lastNumber = 0;
};

LendTable& LentTable() {
    static LendTable table;
    return table;
}

// Only an event can withdraw what it lends: without one nothing is lent (0).
std::int32_t LendEntry(LentObject entry) {
    LendTable& t = LentTable();
    std::lock_guard guard(t.lock);
    if (t.scopes == 0) return 0;
    // Positive numbers only; after the last one the count starts again at 1.
    t.lastNumber = t.lastNumber == std::numeric_limits<std::int32_t>::max() ? 1 : t.lastNumber + 1;
    entry.number = t.lastNumber;
    t.lent.push_back(std::move(entry));
    return t.lastNumber;
}

const LentObject* FindLent(LendTable& t, std::int32_t number) {
    if (number == 0) return nullptr;
    for (const LentObject& entry : t.lent)
        if (entry.number == number) return &entry;
    return nullptr;
}

}  // namespace

std::int32_t LendEventObject(IUnknown* object) {
    if (!object) return 0;
    return LendEntry({0, platform::com::Ptr<IUnknown>::retain_raw(object)});
}

IUnknown* LongToObject(std::int32_t number) {
    LendTable& t = LentTable();
    std::lock_guard guard(t.lock);
    const LentObject* entry = FindLent(t, number);
    return entry ? entry->object.get() : nullptr;
}

std::int32_t LendEventInk(clsInk* ink) {
    if (!ink) return 0;
    return LendEntry({0, nullptr, ink});
}

clsInk* LongToInk(std::int32_t number) {
    LendTable& t = LentTable();
    std::lock_guard guard(t.lock);
    const LentObject* entry = FindLent(t, number);
    return entry ? entry->ink : nullptr;
}

clsEventObjectScope::clsEventObjectScope() {
    LendTable& t = LentTable();
    std::lock_guard guard(t.lock);
    ++t.scopes;
    m_nMark = t.lent.size();
}

clsEventObjectScope::~clsEventObjectScope() {
    LendTable& t = LentTable();
    std::vector<LentObject> withdrawn;
    {
        std::lock_guard guard(t.lock);
        --t.scopes;
        if (m_nMark < t.lent.size()) {
            withdrawn.assign(std::make_move_iterator(t.lent.begin() + static_cast<std::ptrdiff_t>(m_nMark)),
                             std::make_move_iterator(t.lent.end()));
            t.lent.resize(m_nMark);
        }
    }
    // Released outside the lock: a last release may run code that lends or resolves again.
}
