// Lists kept in the order of their compare function, found by binary search; the set
// refuses duplicates. Unlike the plain list, a successful find answers -2.
#pragma once

#include <cstdint>

#include "orbel/BASEKITS.h"
#include "orbel/BASEKITS_LIST.h"
#include "orbel/export.h"

// Orders elements that are 32-bit unsigned values, ascending.
ORBEL_CORE_API int CompareUInt32(const void* a, const void* b, std::intptr_t context);

class ORBEL_CORE_API clsSortedList : public clsList {
public:
    clsSortedList(std::int16_t elementSize, ListCompareFunc compare);
    ~clsSortedList() override;

    // Re-sorts the elements under the new order.
    void SetCompareFunc(ListCompareFunc compare) override;
    // After the last element equal to it.
    std::int32_t Add(const void* element) override;
    std::int32_t Remove(const void* key) override;
    std::int32_t CountMatches(const void* key) const override;
    bool Contains(const void* key) const override;
    clsSortedList* Clone() const override;
    // Removes the element at index and adds the new one in order.
    std::int32_t SetAt(const void* element, std::int32_t index) override;
    std::int32_t FindInRange(const void* key, std::int32_t from, std::int32_t to, std::int32_t* index) const override;
    std::int32_t Find(const void* key, std::int32_t* index) const override;

    // The first element equal to key (status 0) or the insertion position (status -3).
    virtual std::int32_t FindPosition(const void* key, std::int32_t* status) const;
    // Inserts the other list as one block when it fits in one gap of this one.
    virtual std::int32_t InsertSortedList(clsSortedList* other);
    virtual std::int32_t RemoveKeyRange(const void* key1, const void* key2);
    // Appends without regard to order; Resort restores it.
    virtual std::int32_t Append(const void* element);
    virtual std::int32_t Resort();

    // -2 with the index of an equal element, or -3 with the insertion position.
    std::int32_t BinarySearch(std::int32_t low, std::int32_t high, const void* key, std::int32_t* position) const;
    using clsList::Lookup;
    std::int32_t Lookup(const void* key, void* out) const;
    std::int32_t LookupIndex(const void* key, void* out, std::int32_t* index) const;

protected:
    // Copies the other list's elements in their order (a new list of the same layout).
    void CopyElementsFrom(const clsList& other);
};

// A sorted list that keeps duplicates, each after its equal peers (Add), found by binary
// search (Lookup: 0 with a copy of an equal element, -3 when none). It adds nothing to the
// list but its own type.
class ORBEL_CORE_API clsSortedTable : public clsSortedList {
public:
    clsSortedTable(std::int16_t elementSize, ListCompareFunc compare);
    ~clsSortedTable() override;
};

class ORBEL_CORE_API clsSortedSet : public clsSortedList {
public:
    clsSortedSet(std::int16_t elementSize, ListCompareFunc compare);
    ~clsSortedSet() override;

    // 2 when an equal element is already there.
    std::int32_t Add(const void* element) override;
    std::int32_t CountMatches(const void* key) const override;
    clsSortedSet* Clone() const override;
    std::int32_t Insert(const void* element, std::int32_t index) override;
    // 2, and nothing changes, when another element equals the new one.
    std::int32_t SetAt(const void* element, std::int32_t index) override;

    virtual std::int32_t GetAt(std::int32_t index, void* out) const;
    virtual std::int32_t LookupKey(const void* key, void* out) const;
    virtual std::int32_t Replace(const void* oldKey, const void* newElement);
    // A new set (owned by the caller) of the elements both sets hold.
    virtual clsSortedSet* Intersect(clsSortedSet* other) const;
};
