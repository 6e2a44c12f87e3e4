// A table of handles as the window system hands them out: a slot (low 20 bits) and its
// generation (the 11 bits above, or fewer when a table keeps the top bits for handles of its
// own kind), so a handle fits a positive 32-bit long and survives a trip through decimal
// text; 0 is none. A freed slot's generation moves on, so a stale
// handle finds nothing, and so does a forged one. Thread-safe; the entries are borrowed.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

namespace platform::win {

template <class T, std::uint32_t GenerationBits = 11>
class HandleTable {
public:
    static constexpr std::uint32_t kSlotBits = 20;
    static constexpr std::uint32_t kSlotMask = (1u << kSlotBits) - 1;
    static_assert(GenerationBits >= 1 && GenerationBits <= 11);
    static constexpr std::uint32_t kGenerationMask = (1u << GenerationBits) - 1;

    // A new handle for the entry; 0 when the table is full.
    std::uint32_t add(T* entry) {
        std::lock_guard guard(lock_);
        std::uint32_t slot = 0;
        if (!free_.empty()) {
            slot = free_.back();
            free_.pop_back();
        } else {
            if (slots_.size() >= kSlotMask) return 0;
            slots_.push_back({});
            slot = static_cast<std::uint32_t>(slots_.size());  // slots count from 1
        }
        Slot& s = slots_[slot - 1];
        s.entry = entry;
        // Generation 0 with slot 0 never happens (slots start at 1), so no handle is 0.
        return slot | (s.generation << kSlotBits);
    }

    // The entry of a live handle, null for 0, forged and stale handles.
    T* find(std::uint32_t handle) const {
        std::lock_guard guard(lock_);
        const Slot* s = slotOf(handle);
        return s ? s->entry : nullptr;
    }

    // Frees the handle; false when it was not live.
    bool remove(std::uint32_t handle) {
        std::lock_guard guard(lock_);
        Slot* s = const_cast<Slot*>(slotOf(handle));
        if (!s) return false;
        s->entry = nullptr;
        s->generation = (s->generation + 1) & kGenerationMask;
        free_.push_back(handle & kSlotMask);
        return true;
    }

    // Every live handle, in slot order.
    std::vector<std::uint32_t> handles() const {
        std::lock_guard guard(lock_);
        std::vector<std::uint32_t> out;
        for (std::uint32_t i = 0; i < slots_.size(); ++i)
            if (slots_[i].entry) out.push_back((i + 1) | (slots_[i].generation << kSlotBits));
        return out;
    }

    // Every live entry, in slot order.
    std::vector<T*> entries() const {
        std::lock_guard guard(lock_);
        std::vector<T*> out;
        for (const Slot& s : slots_)
            if (s.entry) out.push_back(s.entry);
        return out;
    }

private:
    struct Slot {
        T* entry = nullptr;
        std::uint32_t generation = 0;
    };

    const Slot* slotOf(std::uint32_t handle) const {
        const std::uint32_t slot = handle & kSlotMask;
        if (slot == 0 || slot > slots_.size() || (handle >> kSlotBits) > kGenerationMask) return nullptr;
        const Slot& s = slots_[slot - 1];
        if (!s.entry || s.generation != (handle >> kSlotBits)) return nullptr;
        return &s;
    }

    mutable std::mutex lock_;
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_;
};

}  // namespace platform::win
