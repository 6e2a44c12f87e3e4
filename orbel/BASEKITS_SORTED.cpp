/*
 * Keeps fixed-size elements in compare order inside the storage inherited from clsList and finds
 * them by halving. BinarySearch is the root: it yields some equal element or the insertion
 * position, and FindPosition narrows that to the first of a run, on which Find, Remove and
 * RemoveKeyRange build. The set overrides Add to refuse duplicates, and because Add is virtual,
 * SetAt and SetCompareFunc in the base class follow that rule too. The searches rely on the
 * elements being in order, so after Append, Resort must run before the next lookup.
 */
#include "orbel/BASEKITS_SORTED.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "orbel/BASEKITS_internal.h"

int CompareUInt32(const void* a, const void* b, std::intptr_t) {
    const auto x = *static_cast<const std::uint32_t*>(a), y = *static_cast<const std::uint32_t*>(b);
    // Compared rather than subtracted, because an unsigned difference wraps: 0 - 4294967295 gives
    // 1, which would sort 0 after the largest value.
    return x < y ? -1 : x > y ? 1 : 0;
}

// ---- clsSortedList ----

clsSortedList::clsSortedList(std::int16_t elementSize, ListCompareFunc compare) : clsList(elementSize, compare) {}

clsSortedList::~clsSortedList() = default;

// With several equal elements the position is whichever one the halving hits, not necessarily the
// first. For 10, 20, 30 and key 25, the probe at 1 moves low to 2, the probe at 2 moves high to 1,
// and the insertion position is 2.
std::int32_t clsSortedList::BinarySearch(std::int32_t low, std::int32_t high, const void* key,
                                         std::int32_t* position) const {
    const std::int32_t count = GetCount();
    low = std::max(low, 0);
    if (high >= count) high = count - 1;
    if (count == 0 || high < low) {
        // On an empty list a whole-range search has low 0 and high -1, and -1 / 2 truncates to 0.
        // clsSortedSet::Add relies on that to insert its first element at the front.
        if (position) *position = static_cast<std::int32_t>((static_cast<std::int64_t>(high) - low) / 2);
        return LIST_NOT_FOUND;
    }
    int c = 0;
    std::int32_t p = low;
    while (low <= high) {
        p = static_cast<std::int32_t>((static_cast<std::int64_t>(low) + high) / 2);
        c = Compare(key, m_Store.ElementPtr(p), 0);
        if (c < 0)
            high = p - 1;
        else if (c > 0)
            low = p + 1;
        else
            break;
    }
    // After a last probe with c < 0, p is already the insertion position; with c > 0 the key
    // belongs behind the probed element.
    if (c > 0) ++p;
    if (position) *position = p;
    return c == 0 ? LIST_FOUND : LIST_NOT_FOUND;
}

std::int32_t clsSortedList::FindPosition(const void* key, std::int32_t* status) const {
    std::int32_t p = 0;
    if (BinarySearch(0, GetCount() - 1, key, &p) != LIST_FOUND) {
        if (status) *status = LIST_NOT_FOUND;
        return p;
    }
    // The first of the equal elements, found by halving: a walk back costs a step per equal
    // element, and a spatial bag's root run holds thousands of them.
    std::int32_t low = 0;
    // Throughout the loop p stays on an equal element and all elements before low are smaller. For
    // 5, 7, 7, 7, 9 and key 7, p starts at 2, mid 1 is equal so p becomes 1, mid 0 is smaller so
    // low becomes 1, and the answer is 1.
    while (low < p) {
        const std::int32_t mid = low + (p - low) / 2;
        if (Compare(m_Store.ElementPtr(mid), key, 0) == 0)
            p = mid;
        else
            low = mid + 1;
    }
    if (status) *status = LIST_DONE;
    return p;
}

// On a miss the index is left untouched; callers that need the insertion position use
// FindPosition.
std::int32_t clsSortedList::Find(const void* key, std::int32_t* index) const {
    std::int32_t status = 0;
    std::int32_t p = FindPosition(key, &status);
    if (status != LIST_DONE) return LIST_NOT_FOUND;
    if (index) *index = p;
    return LIST_FOUND;
}

bool clsSortedList::Contains(const void* key) const {
    std::int32_t p = 0;
    return BinarySearch(0, GetCount() - 1, key, &p) == LIST_FOUND;
}

std::int32_t clsSortedList::CountMatches(const void* key) const {
    std::int32_t first = 0;
    if (Find(key, &first) != LIST_FOUND) return 0;
    std::int32_t n = 0;
    for (std::int32_t i = first, count = GetCount(); i < count && Compare(key, m_Store.ElementPtr(i), 0) == 0; ++i)
        ++n;
    return n;
}

// The order of from and to gives the direction of the search. In 5, 7, 7, 7, 9 with key 7, going
// from 0 to 4 yields index 1 and going from 4 to 0 yields 3. Equal elements beyond from are not
// considered: from 2 to 4 yields 2.
std::int32_t clsSortedList::FindInRange(const void* key, std::int32_t from, std::int32_t to,
                                        std::int32_t* index) const {
    std::int32_t p = 0;
    if (BinarySearch(std::min(from, to), std::max(from, to), key, &p) != LIST_FOUND) return LIST_NOT_FOUND;
    // Of several equal elements, the one nearest to from.
    if (from <= to) {
        const std::int32_t start = std::max(from, 0);
        while (p - 1 >= start && Compare(m_Store.ElementPtr(p - 1), key, 0) == 0) --p;
    } else {
        const std::int32_t end = std::min(from, GetCount() - 1);
        while (p + 1 <= end && Compare(m_Store.ElementPtr(p + 1), key, 0) == 0) ++p;
    }
    if (index) *index = p;
    return LIST_FOUND;
}

std::int32_t clsSortedList::Add(const void* element) {
    const std::int32_t count = GetCount();
    if (count == 0) return clsList::Insert(element, LIST_APPEND);
    std::int32_t p = 0;
    // The search may land anywhere in a run of equal elements, so the walk below goes to the run's
    // end, at one comparison per element passed.
    if (BinarySearch(0, count - 1, element, &p) == LIST_FOUND) {
        // Equal elements keep the order in which they came.
        while (p + 1 < count && Compare(element, m_Store.ElementPtr(p + 1), 0) == 0) ++p;
        ++p;
    }
    return clsList::Insert(element, p);
}

// Of several equal elements, the first one goes.
std::int32_t clsSortedList::Remove(const void* key) {
    std::int32_t index = 0;
    if (Find(key, &index) != LIST_FOUND) return LIST_FAILED;
    return RemoveAt(index);
}

// The index names the element to replace, not where the new one ends up: in 10, 20, 30, setting 25
// at index 0 gives 20, 25, 30.
std::int32_t clsSortedList::SetAt(const void* element, std::int32_t index) {
    if (index < 0 || index >= GetCount() || !element) return LIST_FAILED;
    // The element may be one of ours.
    clsElementScratch copy(static_cast<std::size_t>(GetElementSize()));
    if (!copy.Get()) return LIST_FAILED;
    std::memcpy(copy.Get(), element, static_cast<std::size_t>(GetElementSize()));
    RemoveAt(index);
    return Add(copy.Get());
}

void clsSortedList::SetCompareFunc(ListCompareFunc compare) {
    std::unique_ptr<clsList> copy(Snapshot());
    if (!copy) {
        // No room for the copy: keep every element and order them in place.
        m_pCompare = compare;
        Resort();
        return;
    }
    // The list must be emptied before the compare function changes, since Add searches by the new
    // order and would go astray among elements still in the old one.
    RemoveAll();
    m_pCompare = compare;
    clsElementScratch element(static_cast<std::size_t>(GetElementSize()));
    if (!element.Get()) return;
    // Each element goes in on its own; a set drops the ones the new order makes equal.
    for (std::int32_t i = 0, count = copy->GetCount(); i < count; ++i) {
        // Elements arrive in their old order, so those equal under the new order keep it, and a
        // set keeps the first of them.
        copy->clsList::GetAt(i, element.Get());
        Add(element.Get());
    }
}

// The block goes in without any comparison, so the source must already be in this list's order;
// the Clone methods ensure this by passing on the same compare function.
void clsSortedList::CopyElementsFrom(const clsList& other) {
    clsList::InsertList(const_cast<clsList*>(&other), 0);
}

clsSortedList* clsSortedList::Clone() const {
    auto* copy = new clsSortedList(static_cast<std::int16_t>(GetElementSize()), m_pCompare);
    copy->CopyElementsFrom(*this);
    return copy;
}

std::int32_t clsSortedList::InsertSortedList(clsSortedList* other) {
    if (!other || other->GetElementSize() != GetElementSize()) return LIST_FAILED;
    const std::int32_t n = other->GetCount();
    if (n == 0) return LIST_DONE;
    const auto size = static_cast<std::size_t>(GetElementSize());
    clsElementScratch first(size), last(size);
    if (!first.Get() || !last.Get()) return LIST_FAILED;
    other->clsList::GetAt(0, first.Get());
    other->clsList::GetAt(n - 1, last.Get());
    std::int32_t position = FindPosition(first.Get(), nullptr);
    // Both ends must fall at the same position, or the block would straddle an element of this
    // list. With 10, 20, 30 here, 12 and 15 both give 1 and fit; 12 and 25 give 1 and 2 and are
    // refused with nothing changed. Only the ends are tested, so the other list must be sorted by
    // the same order.
    if (FindPosition(last.Get(), nullptr) != position) return LIST_FAILED;
    return InsertList(other, position);
}

std::int32_t clsSortedList::RemoveKeyRange(const void* key1, const void* key2) {
    std::int32_t status = 0;
    std::int32_t i1 = FindPosition(key1, nullptr);
    std::int32_t i2 = FindPosition(key2, &status);
    // When key2 is absent, its position is that of the first greater element, which must stay. In
    // 10, 20, 30, 40 the keys 15 and 35 give 1 and 3, so 1 to 2 are removed; the keys 12 and 18
    // give 1 and 0, an empty range.
    if (status != LIST_DONE) --i2;
    if (i2 < i1) return LIST_NOT_FOUND;
    return RemoveRange(i1, i2);
}

std::int32_t clsSortedList::Append(const void* element) { return clsList::Add(element); }

std::int32_t clsSortedList::Resort() {
    // Without a compare function the bytes decide, and CompareElementBytes needs the element size
    // as its context.
    if (m_pCompare)
        m_Store.Sort(m_pCompare, 0);
    else
        m_Store.Sort(CompareElementBytes, m_Store.GetElementSize());
    return LIST_DONE;
}

std::int32_t clsSortedList::Lookup(const void* key, void* out) const {
    std::int32_t index = 0;
    return LookupIndex(key, out, &index);
}

std::int32_t clsSortedList::LookupIndex(const void* key, void* out, std::int32_t* index) const {
    std::int32_t i = 0;
    if (Find(key, &i) != LIST_FOUND) return LIST_NOT_FOUND;
    if (index) *index = i;
    // A hit answers with the status of the copy, not with LIST_FOUND.
    return clsList::GetAt(i, out);
}

// ---- clsSortedTable ----

clsSortedTable::clsSortedTable(std::int16_t elementSize, ListCompareFunc compare)
    : clsSortedList(elementSize, compare) {}

clsSortedTable::~clsSortedTable() = default;

// ---- clsSortedSet ----

clsSortedSet::clsSortedSet(std::int16_t elementSize, ListCompareFunc compare) : clsSortedList(elementSize, compare) {}

clsSortedSet::~clsSortedSet() = default;

std::int32_t clsSortedSet::Add(const void* element) {
    std::int32_t p = 0;
    if (BinarySearch(0, GetCount() - 1, element, &p) == LIST_FOUND) return LIST_ALREADY_PRESENT;
    return clsList::Insert(element, p);
}

// The caller picks the index and only duplicates are checked here, so the index must suit the
// order or later searches miss elements. A null element skips Contains, which would compare it,
// and is left to clsList::Insert.
std::int32_t clsSortedSet::Insert(const void* element, std::int32_t index) {
    if (element && Contains(element)) return LIST_ALREADY_PRESENT;
    return clsList::Insert(element, index);
}

std::int32_t clsSortedSet::CountMatches(const void* key) const { return Contains(key) ? 1 : 0; }

std::int32_t clsSortedSet::SetAt(const void* element, std::int32_t index) {
    if (index < 0 || index >= GetCount() || !element) return LIST_FAILED;
    // Removing first and then refusing the duplicate would lose the old element.
    std::int32_t equal = 0;
    // Equality with the element being replaced is allowed, which lets a caller rewrite fields that
    // the compare function ignores.
    if (Find(element, &equal) == LIST_FOUND && equal != index) return LIST_ALREADY_PRESENT;
    return clsSortedList::SetAt(element, index);
}

std::int32_t clsSortedSet::GetAt(std::int32_t index, void* out) const { return clsList::GetAt(index, out); }

std::int32_t clsSortedSet::LookupKey(const void* key, void* out) const {
    std::int32_t p = 0;
    if (BinarySearch(0, GetCount() - 1, key, &p) != LIST_FOUND) return LIST_NOT_FOUND;
    return clsList::GetAt(p, out);
}

std::int32_t clsSortedSet::Replace(const void* oldKey, const void* newElement) {
    if (!oldKey || !newElement) return LIST_FAILED;
    clsElementScratch copy(static_cast<std::size_t>(GetElementSize()));
    if (!copy.Get()) return LIST_FAILED;
    // Copied before Remove, because newElement may point into this set's own storage, where
    // removal shifts elements.
    std::memcpy(copy.Get(), newElement, static_cast<std::size_t>(GetElementSize()));
    // If both keys are equal, Contains would find the very element about to go, so it is asked
    // only when they differ. In 10, 20, replacing 10 by 20 fails with nothing changed, while
    // replacing 10 by 15 gives 15, 20.
    if (Compare(oldKey, copy.Get(), 0) != 0 && Contains(copy.Get())) return LIST_FAILED;
    if (Remove(oldKey) != LIST_DONE) return LIST_FAILED;
    return Add(copy.Get());
}

// The result is never null: sets that differ in element size or compare function give an empty
// one.
clsSortedSet* clsSortedSet::Intersect(clsSortedSet* other) const {
    auto* result = new clsSortedSet(static_cast<std::int16_t>(GetElementSize()), m_pCompare);
    if (!other || other->GetElementSize() != GetElementSize() || other->GetCompareFunc() != m_pCompare)
        return result;
    const clsSortedSet* walked = other;
    const clsSortedSet* asked = this;
    // Walks the smaller set and searches the larger: 3 elements against 1000 take 3 searches
    // instead of 1000. The copies come from the walked set, which is other when the counts are
    // equal.
    if (GetCount() < other->GetCount()) std::swap(walked, asked);
    clsElementScratch element(static_cast<std::size_t>(GetElementSize()));
    if (!element.Get()) return result;
    for (std::int32_t i = 0, count = walked->GetCount(); i < count; ++i) {
        walked->clsList::GetAt(i, element.Get());
        if (asked->Contains(element.Get())) result->Add(element.Get());
    }
    return result;
}

clsSortedSet* clsSortedSet::Clone() const {
    auto* copy = new clsSortedSet(static_cast<std::int16_t>(GetElementSize()), m_pCompare);
    copy->CopyElementsFrom(*this);
    return copy;
}
