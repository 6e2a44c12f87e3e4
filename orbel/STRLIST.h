// Small containers built on the block array, the lists and the sorted lists: arrays, maps
// and sets of copied strings, the two-way map of word pairs, the bucket table that queries
// fill by priority, the set with use counts and the first-in-first-out queue.
//
// Strings stored in the string containers are private copies, made when they go in and
// freed when they come out, when the container is emptied and when it is destroyed. That
// holds through the untyped interface of the bases too: there an element is the record the
// container stores (a text pointer, or a map entry), given by address, and its text is
// copied; the caller's text stays the caller's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "orbel/BASEKITS.h"
#include "orbel/BASEKITS_BLOCK.h"
#include "orbel/BASEKITS_LIST.h"
#include "orbel/BASEKITS_SORTED.h"
#include "orbel/export.h"

// ---- Copied strings ----

// Array of copied strings; a slot may be empty (null).
class ORBEL_CORE_API clsStringArray : public clsBlockArray {
public:
    clsStringArray();
    ~clsStringArray() override;

    // Stores a copy of the text (null leaves the slot empty), growing the array to the index
    // when needed; the string that stood there is freed.
    bool SetAt(std::int32_t index, const char* text);
    bool SetAt(std::int32_t index, std::nullptr_t) { return SetAt(index, static_cast<const char*>(nullptr)); }
    bool SetAtGrow(std::int32_t index, const char* text) { return SetAt(index, text); }
    bool SetAtGrow(std::int32_t index, std::nullptr_t) { return SetAt(index, static_cast<const char*>(nullptr)); }
    // Appends a copy of the text.
    bool Add(const char* text);
    bool Add(std::nullptr_t) { return Add(static_cast<const char*>(nullptr)); }
    // Inserts a copy of the text before the index (at the end: appends).
    bool InsertAt(std::int32_t index, const char* text);
    bool InsertAt(std::int32_t index, std::nullptr_t) { return InsertAt(index, static_cast<const char*>(nullptr)); }
    // The element is the address of a text pointer; the text is copied as above, except that
    // this SetAt, like the base's, refuses an index outside the array.
    bool SetAt(std::int32_t index, const void* element) override;
    bool SetAtGrow(std::int32_t index, const void* element) override;
    bool Add(const void* element) override;
    bool InsertAt(std::int32_t index, const void* element) override;
    // Through the base the stored text pointer itself (owned by the array) is read.
    using clsBlockArray::GetAt;
    // Copies the string into the buffer; false outside the array or, with a maximum other
    // than -1, when the text and its terminator need more than maximum bytes.
    bool GetAtBuffer(std::int32_t index, char* buffer, std::int32_t maximum) const;
    // The stored text ("" for an empty slot); false outside the array. Valid until the slot
    // changes.
    bool GetAt(std::int32_t index, const char** text) const;
    bool RemoveAt(std::int32_t index) override;
    bool RemoveAll() override;
    // Frees the strings of the slots from n on; new slots are empty.
    bool SetSize(std::int32_t n, bool zeroFill = false) override;

private:
    char* SlotText(std::int32_t index) const;
};

// A key and its value; the key is the map's own copy.
struct ORBEL_CORE_API clsStringMapEntry {
    char* key;
    std::intptr_t value;
};

// strcmp of the keys of two clsStringMapEntry records.
ORBEL_CORE_API int CompareStringKeys(const void* a, const void* b, std::intptr_t context);
// strcmp of the texts two string pointers point at.
ORBEL_CORE_API int CompareStringPointers(const void* a, const void* b, std::intptr_t context);

// Sorted map from copied keys (byte order) to values; keys are unique. Values are
// pointer-sized: callers keep objects in them.
class ORBEL_CORE_API clsStringMap : public clsSortedList {
public:
    clsStringMap();
    ~clsStringMap() override;

    // 0 stored; 2 when the key is there already (nothing changes); -1 for a null key or
    // when the list refuses.
    std::int32_t Add(const char* key, std::intptr_t value);
    // 0 with the value; -3 when absent; -1 for a null key or out pointer.
    std::int32_t Lookup(const char* key, std::intptr_t* value) const;
    bool Contains(const char* key) const;
    // 0 with the value (when asked for) and the key copy freed; -3 when absent; -1 for a
    // null key or when the list refuses.
    std::int32_t Remove(const char* key, std::intptr_t* value = nullptr);
    std::int32_t RemoveAll() override;

    // The untyped interface takes the address of a clsStringMapEntry and stores a copy of
    // its key, as Add(key, value) does. A map keeps its key order, so positions given to
    // Insert, Append and InsertList are not used.
    std::int32_t Add(const void* entry) override;
    std::int32_t Insert(const void* entry, std::int32_t index) override;
    std::int32_t Append(const void* entry) override;
    std::int32_t InsertList(clsList* other, std::int32_t index) override;
    // Replaces the entry at the index; 2 when another entry has the new key.
    std::int32_t SetAt(const void* entry, std::int32_t index) override;
    // Removals free the key copies however they are asked for.
    std::int32_t RemoveAt(std::int32_t index) override;
    std::int32_t RemoveRange(std::int32_t from, std::int32_t to) override;
    // A map with its own copies of the keys.
    clsStringMap* Clone() const override;
    // Keys are read by address of an entry here.
    using clsSortedList::Contains;
    using clsSortedList::Lookup;
    using clsSortedList::Remove;
    bool Contains(std::nullptr_t) const { return false; }
    std::int32_t Remove(std::nullptr_t, std::intptr_t* = nullptr) { return LIST_FAILED; }
    // The order is fixed; re-adding through RemoveAll would free the copies.
    void SetCompareFunc(ListCompareFunc compare) override;
};

// Walks a string map in key order; follows insertions and removals.
class ORBEL_CORE_API clsStringMapIterator {
public:
    explicit clsStringMapIterator(clsStringMap* map);

    // The next key (the map's copy) and value; false at the end or without a map.
    bool Next(const char** key, std::intptr_t* value);
    void Reset() { m_Iterator.Reset(); }

private:
    clsListIterator m_Iterator;
};

// Sorted set of copied strings (byte order), no duplicates. Its elements are the string
// pointers, so the set's Contains takes the address of a text pointer.
class ORBEL_CORE_API clsStringSet : public clsSortedSet {
public:
    clsStringSet();
    ~clsStringSet() override;

    // Nothing for a null text or one already present; 0 stored, 2 present, -1 refused.
    std::int32_t Add(const char* text);
    // True when it was present (the copy is freed).
    bool Remove(const char* text);
    // By the text itself (the untyped Contains takes the address of a text pointer).
    bool Contains(const char* text) const;
    std::int32_t RemoveAll() override;
    // As clsStringArray::GetAtBuffer.
    bool GetAt(std::int32_t index, char* buffer, std::int32_t maximum) const;
    void SetCompareFunc(ListCompareFunc compare) override;

    // The untyped interface takes the address of a text pointer and stores a copy of the
    // text, as Add(text) does; the set keeps its order, so positions are not used.
    std::int32_t Add(const void* element) override;
    std::int32_t Insert(const void* element, std::int32_t index) override;
    std::int32_t Append(const void* element) override;
    std::int32_t InsertList(clsList* other, std::int32_t index) override;
    std::int32_t SetAt(const void* element, std::int32_t index) override;
    std::int32_t Replace(const void* oldKey, const void* newElement) override;
    std::int32_t RemoveAt(std::int32_t index) override;
    std::int32_t RemoveRange(std::int32_t from, std::int32_t to) override;
    // Sets with their own copies of the texts.
    clsStringSet* Clone() const override;
    clsStringSet* Intersect(clsSortedSet* other) const override;
    // Through the base: the stored text pointer (owned by the set) by address.
    using clsSortedSet::GetAt;
    using clsSortedSet::Remove;
    using clsSortedSet::Contains;
    std::int32_t Add(std::nullptr_t) { return LIST_FAILED; }
    bool Remove(std::nullptr_t) { return false; }
    bool Contains(std::nullptr_t) const { return false; }
};

// ---- Two-way map ----

// The words of a two-way map: 32-bit values in the stored records, held pointer-sized
// because some maps keep object addresses in them.
using BiMapWord = std::intptr_t;

struct ORBEL_CORE_API clsBiMapPair {
    BiMapWord first;
    BiMapWord second;
};

// Orders two BiMapWord values (for the word sets FirstWords and SecondWords).
ORBEL_CORE_API int CompareBiMapWords(const void* a, const void* b, std::intptr_t context);

// A ForEach callback of a two-way map: the pair's second word and the caller's argument;
// anything but 0 stops the walk.
using BiMapVisitFunc = int (*)(BiMapWord second, void* argument);

// Sorted set of (first, second) pairs with look-ups by either word. The set's compare
// function orders whole pairs; a second function compares first words. Either may be
// none, and then words are compared by value. Both functions are called with the
// addresses of pair records whose first word is the word compared.
class ORBEL_CORE_API clsBiMap : public clsSortedSet {
public:
    clsBiMap(ListCompareFunc pairCompare, ListCompareFunc firstCompare);
    ~clsBiMap() override;

    // Replaces the second word of the pair with the same first word; else adds the pair
    // (the set's add: 2 when an equal pair is there).
    virtual std::int32_t Add(const clsBiMapPair& pair);
    // The set's own add, by the address of a pair: no first-word replacement.
    using clsSortedSet::Add;
    virtual std::int32_t AddSecondFirst(BiMapWord second, BiMapWord first);
    virtual std::int32_t RemoveBySecond(BiMapWord second);
    // Removes by the pair's second word.
    virtual std::int32_t RemovePair(const clsBiMapPair& pair);
    clsBiMap* Clone() const override;
    // Adds (removes) the pairs of another list one by one through Add (RemovePair).
    std::int32_t AddList(clsList* other) override;
    std::int32_t RemoveList(clsList* other) override;

    std::int32_t AddPair(BiMapWord first, BiMapWord second) { return Add(clsBiMapPair{first, second}); }
    std::int32_t Add(BiMapWord first, BiMapWord second) { return Add(clsBiMapPair{first, second}); }
    // 0 with the first matching pair in set order; -3 when none. The out pair may be null.
    std::int32_t FindByFirst(BiMapWord first, clsBiMapPair* pair) const;
    std::int32_t FindBySecond(BiMapWord second, clsBiMapPair* pair) const;
    std::int32_t SecondOf(BiMapWord first, BiMapWord* second) const;
    std::int32_t LookupSecond(BiMapWord first, BiMapWord* second) const { return SecondOf(first, second); }
    std::int32_t FirstOf(BiMapWord second, BiMapWord* first) const;
    bool ContainsFirst(BiMapWord first) const;
    bool ContainsSecond(BiMapWord second) const;
    // Same first word and equal second word.
    bool ContainsPair(const clsBiMapPair& pair) const;
    std::int32_t RemoveByFirst(BiMapWord first);
    // Replaces the pair of that first word; -3 when there is none, 2 when the new pair
    // equals another pair (nothing changes).
    std::int32_t ReplaceByFirst(const clsBiMapPair& pair, BiMapWord first);
    std::int32_t SetSecondOf(BiMapWord second, BiMapWord first);
    // New sets of every first (second) word; the caller owns them.
    clsSortedSet* FirstWords() const;
    clsSortedSet* SecondWords() const;
    // Calls the function with each pair's second word, in set order, until one answers
    // other than 0, and answers that value (0 when all did; -1 without a function). The
    // walk follows pairs added or removed by the function.
    std::int32_t ForEach(BiMapVisitFunc function, void* argument);
    using clsSortedSet::ForEach;

    ListCompareFunc GetFirstCompareFunc() const { return m_pFirstCompare; }
    int CompareFirst(BiMapWord a, BiMapWord b) const;
    int CompareSecond(BiMapWord a, BiMapWord b) const;

private:
    // Index of the first pair whose first (second) word matches, or -1.
    std::int32_t IndexOfFirst(BiMapWord first) const;
    std::int32_t IndexOfSecond(BiMapWord second) const;
    clsSortedSet* WordSet(bool firsts) const;

    ListCompareFunc m_pFirstCompare;
};

// ---- Bucket table ----

// A fixed number of buckets of equal-sized elements; a bucket is made on its first Add.
class ORBEL_CORE_API clsBucketArray {
public:
    clsBucketArray(std::int32_t buckets, std::int16_t elementSize);
    virtual ~clsBucketArray();
    clsBucketArray(const clsBucketArray&) = delete;
    clsBucketArray& operator=(const clsBucketArray&) = delete;

    // Appends the element to the bucket; false for an index outside 0..last index.
    virtual bool Add(std::int32_t bucket, const void* element);
    // Empties every bucket; the buckets are kept.
    virtual void EmptyAll();
    virtual std::int32_t GetTotalCount() const;

    // The bucket, or null when it was never used or the index is outside.
    clsBlockArray* GetBucket(std::int32_t bucket) const;
    std::int32_t GetLastIndex() const { return m_nLastIndex; }
    std::int16_t GetElementSize() const { return m_nElementSize; }

    // The first bucket at or after the index that was made, or GetLastIndex() + 1: walks
    // pass over the buckets never used without looking at them.
    std::int32_t NextMade(std::int32_t bucket) const;

private:
    struct Made {
        std::int32_t bucket;
        std::unique_ptr<clsBlockArray> elements;
    };
    // The made bucket at or after the index.
    std::vector<Made>::const_iterator FirstMadeFrom(std::int32_t bucket) const;

    std::int32_t m_nLastIndex;
    std::int16_t m_nElementSize;
    std::vector<Made> m_Made;  // by bucket: a query fills one or two of its 256
};

// Walks a bucket table bucket by bucket, in bucket order.
class ORBEL_CORE_API clsBucketArrayCursor {
public:
    explicit clsBucketArrayCursor(clsBucketArray* array);

    // 0 with the next element; -4 when every bucket has been read.
    std::int32_t Next(void* element);
    void Reset();

private:
    clsBucketArray* m_pArray;
    clsBlockArray* m_pBucket = nullptr;
    std::int32_t m_nBucket = 0;
    std::int32_t m_nElement = 0;
};

// ---- Set with use counts ----

// Sorted list of elements of a fixed size, each stored with a 16-bit use count after it.
// The compare function sees the element part only; without one the element bytes are
// compared.
class ORBEL_CORE_API clsCountedSet : public clsSortedList {
public:
    explicit clsCountedSet(std::int16_t elementSize, ListCompareFunc compare = nullptr);
    ~clsCountedSet() override;

    int Compare(const void* a, const void* b, std::intptr_t context) const override;
    // Raises the count of an equal element, or inserts the element with count 1. 0, or -1
    // when the element cannot be stored.
    std::int32_t Add(const void* element) override;
    // Lowers the count; at 0 the element goes. -1 when absent.
    std::int32_t Remove(const void* element) override;
    // Answers as CountOf.
    std::int32_t CountMatches(const void* element) const override;

    std::int32_t CountOf(const void* element) const;
    // Copies the element without its count; -1 outside the list.
    std::int32_t GetAt(std::int32_t index, void* element) const;
    std::int32_t TotalCount() const;
    std::int16_t GetKeySize() const { return m_nKeySize; }

private:
    std::uint16_t CountAt(std::int32_t index) const;

    std::int16_t m_nKeySize;
    std::unique_ptr<unsigned char[]> m_pScratch;
};

// ---- Queue ----

// A list used first in, first out.
class ORBEL_CORE_API clsQueue : public clsList {
public:
    explicit clsQueue(std::int16_t elementSize);
    ~clsQueue() override;

    // Appends at the end.
    std::int32_t Add(const void* element) override;
    std::int32_t Remove(const void* element) override;
    std::int32_t GetCount() const override;
    std::int32_t Reserve(std::int32_t n) override;
    std::int32_t GetElementSize() const override;
    std::int32_t RemoveAt(std::int32_t index) override;

    // Copies out and removes the first element: 0, or -3 when empty.
    std::int32_t TakeFirst(void* element);
};

class ORBEL_CORE_API clsQueueCursor {
public:
    explicit clsQueueCursor(clsQueue* queue) : m_pQueue(queue) {}
    // -4 when the queue is empty (or missing), else TakeFirst.
    std::int32_t Next(void* element);

private:
    clsQueue* m_pQueue;
};
