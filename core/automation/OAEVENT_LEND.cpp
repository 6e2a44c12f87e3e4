// The table of objects lent to running events.

#include <limits>
#include <mutex>
#include <utility>
#include <vector>

#include "core/automation/OAEVENT.h"
#include "platform/com/object.h"

namespace {

struct LentObject {
    std::int32_t number;
    platform::com::Ptr<IUnknown> object;
};

struct LendTable {
    std::mutex lock;
    std::vector<LentObject> lent;  // in lending order, so a scope withdraws a tail
    std::size_t scopes = 0;
    std::int32_t lastNumber = 0;
};

LendTable& Table() {
    static LendTable table;
    return table;
}

}  // namespace

std::int32_t LendEventObject(IUnknown* object) {
    if (!object) return 0;
    LendTable& t = Table();
    std::lock_guard guard(t.lock);
    // Only an event can withdraw what it lends: without one nothing is lent.
    if (t.scopes == 0) return 0;
    // Positive numbers only; after the last one the count starts again at 1.
    t.lastNumber = t.lastNumber == std::numeric_limits<std::int32_t>::max() ? 1 : t.lastNumber + 1;
    t.lent.push_back({t.lastNumber, platform::com::Ptr<IUnknown>::retain_raw(object)});
    return t.lastNumber;
}

IUnknown* LongToObject(std::int32_t number) {
    if (number == 0) return nullptr;
    LendTable& t = Table();
    std::lock_guard guard(t.lock);
    for (const LentObject& entry : t.lent)
        if (entry.number == number) return entry.object.get();
    return nullptr;
}

clsEventObjectScope::clsEventObjectScope() {
    LendTable& t = Table();
    std::lock_guard guard(t.lock);
    ++t.scopes;
    m_nMark = t.lent.size();
}

clsEventObjectScope::~clsEventObjectScope() {
    LendTable& t = Table();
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
