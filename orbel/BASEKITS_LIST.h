// The general container of the engine: fixed-size elements held by value, an optional
// compare function, and a chain of observers (iterators) told about every insertion and
// removal so that an iteration survives changes to the list. Also the stack.
//
// Result codes of the list family: 0 done, -1 failure, -2 found (sorted lists and sets) or
// stopped by a callback, -3 not found or index outside the list, -4 end of iteration,
// 2 already present (sets).
#pragma once

#include <cstdint>
#include <memory>

#include "orbel/BASEKITS.h"
#include "orbel/BASEKITS_BLOCK.h"
#include "orbel/export.h"

class clsList;
class clsListObserver;
class clsListIterator;

inline constexpr std::int32_t LIST_DONE = 0;
inline constexpr std::int32_t LIST_FAILED = -1;
inline constexpr std::int32_t LIST_FOUND = -2;
inline constexpr std::int32_t LIST_NOT_FOUND = -3;
inline constexpr std::int32_t LIST_END = -4;
inline constexpr std::int32_t LIST_ALREADY_PRESENT = 2;
// The index that appends.
inline constexpr std::int32_t LIST_APPEND = 0x7fffffff;

// The record handed to every ForEach callback; index is written before each call.
struct ORBEL_CORE_API ListVisit {
    clsList* list;
    void* userData;
    std::int32_t index;
    std::int32_t elementSize;
};
// A ForEach callback: anything but 0 stops the walk.
using ListVisitFunc = int (*)(void* element, ListVisit* visit);
// The function of ApplyInto, SelectInto, RejectInto and FindFirstThat.
using ListElementFunc = int (*)(void* element, void* data);

class ORBEL_CORE_API clsListBase {
public:
    clsListBase() = default;
    // Detaches every observer still attached.
    virtual ~clsListBase();
    clsListBase(const clsListBase&) = delete;
    clsListBase& operator=(const clsListBase&) = delete;

    clsListObserver* GetFirstObserver() const { return m_pFirstObserver; }

protected:
    friend class clsListObserver;
    clsListObserver* m_pFirstObserver = nullptr;
};

class clsIteratorHolder;

class ORBEL_CORE_API clsList : public clsListBase {
public:
    clsList(std::int16_t elementSize, ListCompareFunc compare);
    ~clsList() override;

    virtual void SetCompareFunc(ListCompareFunc compare);
    virtual ListCompareFunc GetCompareFunc() const;
    virtual int Compare(const void* a, const void* b, std::intptr_t context) const;
    virtual std::int32_t Add(const void* element);
    virtual std::int32_t RemoveList(clsList* other);
    virtual std::int32_t Remove(const void* key);
    virtual std::int32_t RemoveAll();
    virtual std::int32_t AddList(clsList* other);
    virtual std::int32_t CountMatches(const void* key) const;
    virtual bool Contains(const void* key) const;
    virtual std::int32_t GetCount() const;
    virtual bool IsEmpty() const;
    // Room for n elements; the elements stay as they are. -1 when the room cannot be made.
    virtual std::int32_t Reserve(std::int32_t n);
    std::int32_t SetCount(std::int32_t n) { return Reserve(n); }
    virtual std::int32_t GetElementSize() const;
    // The caller owns the copy.
    virtual clsList* Clone() const;
    // The caller owns the iterator.
    virtual clsListIterator* NewIterator();
    virtual std::int32_t ForEach(ListVisitFunc callback, ListVisit* data = nullptr);
    virtual std::int32_t ApplyInto(ListElementFunc function, clsList* target, void* data);
    virtual std::int32_t SelectInto(ListElementFunc function, clsList* target, void* data);
    virtual std::int32_t RejectInto(ListElementFunc function, clsList* target, void* data);
    virtual bool FindFirstThat(ListElementFunc function, void* out, void* data);
    virtual std::int32_t Insert(const void* element, std::int32_t index);
    virtual std::int32_t RemoveAt(std::int32_t index);
    virtual std::int32_t InsertList(clsList* other, std::int32_t index);
    virtual std::int32_t RemoveRange(std::int32_t from, std::int32_t to);
    virtual std::int32_t SetAt(const void* element, std::int32_t index);
    virtual std::int32_t Reverse();
    virtual std::int32_t FindInRange(const void* key, std::int32_t from, std::int32_t to, std::int32_t* index) const;
    virtual std::int32_t Find(const void* key, std::int32_t* index) const;
    virtual std::int32_t Lookup(const void* key, void* out, std::intptr_t context) const;
    virtual std::int32_t LookupLast(const void* key, void* out, std::intptr_t context) const;
    virtual std::int32_t Locate(const void* key, std::int32_t* index) const;
    // Without a compare function the list's own comparison orders the elements.
    virtual std::int32_t Sort(ListCompareFunc compare, std::intptr_t context);

    std::int32_t GetAt(std::int32_t index, void* out) const;
    // Element index in place and how many follow it in memory (the block array's run), for
    // walks that read many elements; valid until the list next changes.
    const void* ElementRun(std::int32_t index, std::int32_t* count) const { return m_Store.ElementRun(index, count); }
    clsIteratorHolder GetIterator();
    clsListIterator GetRangeIterator(std::int32_t from, std::int32_t to);

protected:
    void NotifyInserted(std::int32_t index, std::int32_t n);
    void NotifyRemoved(std::int32_t index, std::int32_t n);
    // Adds or refuses each element by the function's answer (0 selects).
    std::int32_t CopySelected(ListElementFunc function, clsList* target, void* data, bool wanted);
    // A plain list holding a copy of the elements, or null when there is no room.
    std::unique_ptr<clsList> Snapshot() const;

    clsBlockArray m_Store;
    ListCompareFunc m_pCompare;
};

class ORBEL_CORE_API clsListObserver {
public:
    explicit clsListObserver(clsList* list = nullptr);
    clsListObserver(const clsListObserver& other);
    virtual ~clsListObserver();

    virtual clsListObserver& operator=(const clsListObserver& other);
    virtual void Reset();
    virtual std::int32_t GetIndex() const;
    virtual void SetCurrent(std::int32_t index);
    virtual std::int32_t Next(void* out);
    virtual std::int32_t Prev(void* out);
    virtual std::int32_t ForEach(ListVisitFunc callback, ListVisit* data);
    virtual void OnRemoved(std::int32_t index, std::int32_t n);
    virtual void OnInserted(std::int32_t index, std::int32_t n);
    virtual void OnChanged(std::int32_t index, std::int32_t n);
    // Passes the notice on, then detaches and resets.
    virtual void OnListDestroyed();

    void Attach(clsList* list);
    clsList* GetList() const { return m_pList; }

protected:
    void Unlink();

    clsList* m_pList = nullptr;
    clsListObserver* m_pNext = nullptr;
};

class ORBEL_CORE_API clsListIterator : public clsListObserver {
public:
    explicit clsListIterator(clsList* list);
    clsListIterator(clsList* list, std::int32_t from, std::int32_t to);
    clsListIterator(const clsListIterator& other);
    ~clsListIterator() override = default;

    // Attaches to the other's list; from another iterator it also takes its position.
    clsListObserver& operator=(const clsListObserver& other) override;
    clsListIterator& operator=(const clsListIterator& other);
    void Reset() override;
    std::int32_t GetIndex() const override;
    void SetCurrent(std::int32_t index) override;
    std::int32_t Next(void* out) override;
    std::int32_t Prev(void* out) override;
    std::int32_t ForEach(ListVisitFunc callback, ListVisit* data) override;
    void OnRemoved(std::int32_t index, std::int32_t n) override;
    void OnInserted(std::int32_t index, std::int32_t n) override;
    void OnChanged(std::int32_t index, std::int32_t n) override;
    virtual void SetState(std::int32_t current, std::int32_t first, std::int32_t last, std::int16_t step);
    // Takes the other's position; stays attached to its own list.
    virtual void Assign(const clsListIterator& other);
    virtual void Reattach(clsList* list);

    std::int32_t GetFirst() const { return m_nFirst; }
    std::int32_t GetLast() const { return m_nLast; }
    std::int16_t GetStep() const { return m_nStep; }

private:
    std::int32_t Step(void* out);

    std::int32_t m_nCurrent = -1;
    std::int32_t m_nFirst = -1;
    std::int32_t m_nLast = -1;
    std::int16_t m_nStep = 1;
};

// Owns one iterator (or none) and deletes it.
class ORBEL_CORE_API clsIteratorHolder {
public:
    explicit clsIteratorHolder(clsList* list);
    clsIteratorHolder(const clsIteratorHolder& other);
    clsIteratorHolder& operator=(const clsIteratorHolder& other);
    ~clsIteratorHolder();

    std::int32_t Next(void* out);
    std::int32_t Prev(void* out);
    std::int32_t GetIndex() const;
    void Reset();
    clsList* GetList() const;
    void SetList(clsList* list);
    clsListIterator* GetIterator() const { return m_pIterator.get(); }

private:
    std::unique_ptr<clsListIterator> m_pIterator;
};

// A list used as a stack: the last element is the top.
class ORBEL_CORE_API clsStack : public clsList {
public:
    explicit clsStack(std::int16_t elementSize);
    ~clsStack() override = default;

    // Pushes.
    std::int32_t Add(const void* element) override;
    clsStack* Clone() const override;

    std::int32_t Push(const void* element) { return Add(element); }
    std::int32_t Pop(void* out);
    // Pop under the name callers test for emptiness with: non-zero (-3) when empty.
    std::int32_t PopElement(void* out) { return Pop(out); }
    // Depth 0 is the top.
    std::int32_t Peek(std::int32_t depth, void* out) const;
};

// Walks a stack from a start depth towards the bottom.
class ORBEL_CORE_API clsStackIterator {
public:
    clsStackIterator() = default;
    clsStackIterator(clsStack* stack, std::int32_t startDepth);

    void Begin(clsStack* stack, std::int32_t startDepth);
    std::int32_t Next(void* out);
    std::int32_t Prev(void* out);
    std::int32_t GetDepth() const { return m_nCurrent; }

private:
    clsStack* m_pStack = nullptr;
    std::int32_t m_nStart = 0;
    std::int32_t m_nCount = 0;
    std::int32_t m_nCurrent = -1;
};
