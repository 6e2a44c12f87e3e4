// The language's Collection: items (VARIANTs) in order, each with an optional key that
// matches whatever its case. Positions count from 1. A walk (begin/end) goes on past items
// removed under it.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>

#include "platform/com/variant.h"
#include "platform/vb/export.h"

namespace platform::vb {

using com::Variant;

class PLATFORM_VB_API Collection {
    struct Node;
    using List = std::list<std::shared_ptr<Node>>;

public:
    Collection();
    ~Collection();
    Collection(const Collection&) = delete;
    Collection& operator=(const Collection&) = delete;

    // `key`, `before`, `after` may be missing (Variant::missing() or empty). `before` and
    // `after` name a position or a key; both at once raise 5, a position out of range 9, a
    // key not there 5. A key already there raises 457 and adds nothing.
    void Add(const VARIANT& item, const VARIANT& key = Variant::missing(),
             const VARIANT& before = Variant::missing(), const VARIANT& after = Variant::missing());
    // By position (out of range: 9) or by key (not there: 5).
    const Variant& Item(const VARIANT& index) const;
    void Remove(const VARIANT& index);
    std::int32_t Count() const noexcept { return static_cast<std::int32_t>(items_.size()); }

    class PLATFORM_VB_API iterator {
    public:
        const Variant& operator*() const;
        const Variant* operator->() const { return &**this; }
        iterator& operator++();
        bool operator==(const iterator& other) const { return node_ == other.node_; }

    private:
        friend class Collection;
        explicit iterator(std::shared_ptr<Node> node) : node_(std::move(node)) {}
        std::shared_ptr<Node> node_;
    };
    iterator begin() const;
    iterator end() const { return iterator(nullptr); }

private:
    List::iterator find(const VARIANT& index) const;
    mutable List items_;
    std::unordered_map<std::u32string, Node*> keys_;
};

}  // namespace platform::vb
