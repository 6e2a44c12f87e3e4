/*
 * Keeps the items in a linked list that sets their order, with a hash map from folded key to node
 * beside it. Lookups by key or position meet in one search that yields a list position, which
 * adding, reading and removing all use. Nodes are shared between the list and the walks standing
 * on them, so a removed node lives on until the last walk has left it.
 */
#include "platform/vb/collection.h"

#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "platform/vb/internal.h"

namespace platform::vb {

struct Collection::Node {
    Variant item;
    std::u32string key;  // folded; empty without a key
    bool hasKey = false;
    bool removed = false;
    // List iterators survive insertions and removals elsewhere, so a key lookup can go straight to
    // its place.
    List::iterator self;
    List* list = nullptr;
    // Where a walk standing on this node goes on once it is removed.
    std::shared_ptr<Node> successor;
};

namespace {

bool isText(const VARIANT& v) {
    VARTYPE t = v.vt & ~VT_BYREF;
    return t == VT_BSTR;
}

}  // namespace

Collection::Collection() = default;

// The mark sends a walk that outlives the collection along successor, so that ++ does not touch
// the destroyed list.
Collection::~Collection() {
    // Walks still standing on a node keep it; let go of the links between them.
    for (auto& node : items_) node->removed = true;
}

Collection::List::iterator Collection::find(const VARIANT& index) const {
    // Text is a key even if it looks like a number: "2" does not mean the second item.
    if (isText(index)) {
        auto key = detail::folded(detail::chars(CStr(index)));
        auto it = keys_.find(key);
        if (it == keys_.end()) raise(err::InvalidCall);
        return it->second->self;
    }
    std::int32_t position = CLng(index);
    if (position < 1 || position > Count()) raise(err::Subscript);
    // Steps from the nearer end. Of 10 items, position 3 is two steps from the front and position
    // 8 three steps back from the end.
    if (position <= Count() / 2) return std::next(items_.begin(), position - 1);
    return std::prev(items_.end(), Count() - position + 1);
}

void Collection::Add(const VARIANT& item, const VARIANT& key, const VARIANT& before, const VARIANT& after) {
    bool hasBefore = !com::is_missing(before), hasAfter = !com::is_missing(after);
    if (hasBefore && hasAfter) raise(err::InvalidCall);
    auto node = std::make_shared<Node>();
    if (!com::is_missing(key)) {
        if (!isText(key)) raise(err::TypeMismatch);
        node->key = detail::folded(detail::chars(CStr(key)));
        node->hasKey = true;
        if (keys_.contains(node->key)) raise(err::DuplicateKey);
    }
    auto at = items_.end();
    // Both lookups may raise, so they come before the insertion; a failed Add changes nothing.
    if (hasBefore) at = find(before);
    if (hasAfter) at = std::next(find(after));
    node->item = Variant(item);
    node->list = &items_;
    node->self = items_.insert(at, node);
    // The map holds a plain pointer and the list owns the node, so Remove must erase the key as
    // well.
    if (node->hasKey) keys_.emplace(node->key, node.get());
}

const Variant& Collection::Item(const VARIANT& index) const { return (*find(index))->item; }

void Collection::Remove(const VARIANT& index) {
    auto at = find(index);
    // This copy keeps the node alive while its key and list entry are erased.
    auto node = *at;
    auto next = std::next(at);
    node->successor = next == items_.end() ? nullptr : *next;
    node->removed = true;
    if (node->hasKey) keys_.erase(node->key);
    items_.erase(at);
}

const Variant& Collection::iterator::operator*() const { return node_->item; }

Collection::iterator& Collection::iterator::operator++() {
    if (node_->removed) {
        // Removed under the walk: the item that followed it is the next one.
        auto n = node_->successor;
        while (n && n->removed) n = n->successor;
        node_ = std::move(n);
    } else {
        auto next = std::next(node_->self);
        node_ = next == node_->list->end() ? nullptr : *next;
    }
    return *this;
}

// An empty collection gives a null node, which equals end().
Collection::iterator Collection::begin() const { return iterator(items_.empty() ? nullptr : items_.front()); }

}  // namespace platform::vb
