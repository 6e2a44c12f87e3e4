#include "orbel/BASEKITS_LIST.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "orbel/BASEKITS_internal.h"

namespace {

// Index arithmetic in 64 bits, stored back in 32.
std::int32_t Narrow(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }

}  // namespace

int CompareElementBytes(const void* a, const void* b, std::intptr_t elementSize) {
    return std::memcmp(a, b, static_cast<std::size_t>(elementSize));
}

// ---- clsListBase ----

clsListBase::~clsListBase() {
    if (m_pFirstObserver) m_pFirstObserver->OnListDestroyed();
    m_pFirstObserver = nullptr;
}

// ---- clsList ----

clsList::clsList(std::int16_t elementSize, ListCompareFunc compare)
    : m_Store(elementSize, 0, -40, false), m_pCompare(compare) {}

clsList::~clsList() = default;

void clsList::SetCompareFunc(ListCompareFunc compare) { m_pCompare = compare; }

ListCompareFunc clsList::GetCompareFunc() const { return m_pCompare; }

int clsList::Compare(const void* a, const void* b, std::intptr_t context) const {
    if (m_pCompare) return m_pCompare(a, b, context);
    return CompareElementBytes(a, b, m_Store.GetElementSize());
}

void clsList::NotifyInserted(std::int32_t index, std::int32_t n) {
    if (m_pFirstObserver) m_pFirstObserver->OnInserted(index, n);
}

void clsList::NotifyRemoved(std::int32_t index, std::int32_t n) {
    if (m_pFirstObserver) m_pFirstObserver->OnRemoved(index, n);
}

std::int32_t clsList::Add(const void* element) { return Insert(element, LIST_APPEND); }

std::int32_t clsList::Insert(const void* element, std::int32_t index) {
    // A negative index is one the store refuses: a failure, with no notice.
    if (!element || index < 0) return LIST_FAILED;
    bool stored = index < m_Store.GetCount() ? m_Store.InsertAt(index, element) : m_Store.Add(element);
    if (!stored) return LIST_FAILED;
    NotifyInserted(index, 1);
    return LIST_DONE;
}

std::int32_t clsList::RemoveAt(std::int32_t index) {
    if (!m_Store.RemoveAt(index)) return LIST_NOT_FOUND;
    NotifyRemoved(index, 1);
    return LIST_DONE;
}

std::int32_t clsList::Remove(const void* key) {
    std::int32_t index = 0;
    if (clsList::FindInRange(key, 0, GetCount() - 1, &index) != LIST_DONE) return LIST_NOT_FOUND;
    return RemoveAt(index);
}

std::int32_t clsList::RemoveAll() {
    std::int32_t count = m_Store.GetCount();
    m_Store.RemoveAll();
    NotifyRemoved(0, count);
    return LIST_DONE;
}

std::int32_t clsList::SetAt(const void* element, std::int32_t index) {
    return m_Store.SetAt(index, element) ? LIST_DONE : LIST_FAILED;
}

std::int32_t clsList::GetCount() const { return m_Store.GetCount(); }

bool clsList::IsEmpty() const { return m_Store.GetCount() == 0; }

std::int32_t clsList::GetElementSize() const { return m_Store.GetElementSize(); }

std::int32_t clsList::Reserve(std::int32_t n) { return m_Store.Reserve(n) ? LIST_DONE : LIST_FAILED; }

std::int32_t clsList::GetAt(std::int32_t index, void* out) const {
    return m_Store.GetAt(index, out) ? LIST_DONE : LIST_NOT_FOUND;
}

std::int32_t clsList::FindInRange(const void* key, std::int32_t from, std::int32_t to, std::int32_t* index) const {
    const std::int32_t count = m_Store.GetCount();
    if (from < 0 || from >= count) return LIST_NOT_FOUND;
    const std::int32_t step = to > from ? 1 : -1;
    to = std::clamp(to, 0, count - 1);
    for (std::int32_t i = from;; i += step) {
        if (Compare(key, m_Store.ElementPtr(i), 0) == 0) {
            if (index) *index = i;
            return LIST_DONE;
        }
        if (i == to) break;
    }
    return LIST_NOT_FOUND;
}

std::int32_t clsList::Find(const void* key, std::int32_t* index) const {
    return FindInRange(key, 0, GetCount() - 1, index);
}

std::int32_t clsList::Locate(const void* key, std::int32_t* index) const { return Find(key, index); }

bool clsList::Contains(const void* key) const {
    std::int32_t index = 0;
    return Find(key, &index) == LIST_DONE;
}

std::int32_t clsList::CountMatches(const void* key) const {
    std::int32_t n = 0;
    for (std::int32_t i = 0, count = m_Store.GetCount(); i < count; ++i)
        if (Compare(key, m_Store.ElementPtr(i), 0) == 0) ++n;
    return n;
}

std::int32_t clsList::Lookup(const void* key, void* out, std::intptr_t context) const {
    for (std::int32_t i = 0, count = m_Store.GetCount(); i < count; ++i)
        if (Compare(key, m_Store.ElementPtr(i), context) == 0) return GetAt(i, out);
    return LIST_NOT_FOUND;
}

std::int32_t clsList::LookupLast(const void* key, void* out, std::intptr_t context) const {
    for (std::int32_t i = m_Store.GetCount() - 1; i >= 0; --i)
        if (Compare(key, m_Store.ElementPtr(i), context) == 0) return GetAt(i, out);
    return LIST_NOT_FOUND;
}

clsListIterator* clsList::NewIterator() { return new clsListIterator(this); }

clsIteratorHolder clsList::GetIterator() { return clsIteratorHolder(this); }

clsListIterator clsList::GetRangeIterator(std::int32_t from, std::int32_t to) {
    return clsListIterator(this, from, to);
}

std::int32_t clsList::ForEach(ListVisitFunc callback, ListVisit* data) {
    clsListIterator it(this);
    return it.ForEach(callback, data);
}

std::int32_t clsList::ApplyInto(ListElementFunc function, clsList* target, void* data) {
    if (!function || !target) return LIST_FAILED;
    clsElementScratch copy(static_cast<std::size_t>(GetElementSize()));
    if (!copy.Get()) return LIST_FAILED;
    clsListIterator it(this);
    while (it.Next(copy.Get()) == LIST_DONE) {
        function(copy.Get(), data);
        std::int32_t result = target->Add(copy.Get());
        if (result != LIST_DONE) return result;
    }
    return LIST_DONE;
}

std::int32_t clsList::CopySelected(ListElementFunc function, clsList* target, void* data, bool wanted) {
    if (!function || !target) return LIST_FAILED;
    clsElementScratch copy(static_cast<std::size_t>(GetElementSize()));
    if (!copy.Get()) return LIST_FAILED;
    clsListIterator it(this);
    while (it.Next(copy.Get()) == LIST_DONE) {
        if ((function(copy.Get(), data) == 0) != wanted) continue;
        std::int32_t result = target->Add(copy.Get());
        if (result != LIST_DONE) return result;
    }
    return LIST_DONE;
}

std::int32_t clsList::SelectInto(ListElementFunc function, clsList* target, void* data) {
    return CopySelected(function, target, data, true);
}

std::int32_t clsList::RejectInto(ListElementFunc function, clsList* target, void* data) {
    return CopySelected(function, target, data, false);
}

bool clsList::FindFirstThat(ListElementFunc function, void* out, void* data) {
    if (!function) return false;
    clsElementScratch copy(static_cast<std::size_t>(GetElementSize()));
    if (!copy.Get()) return false;
    clsListIterator it(this);
    while (it.Next(copy.Get()) == LIST_DONE) {
        if (function(copy.Get(), data) == LIST_FOUND) {
            if (out) std::memcpy(out, copy.Get(), static_cast<std::size_t>(GetElementSize()));
            return true;
        }
    }
    return false;
}

std::int32_t clsList::AddList(clsList* other) {
    if (!other) return LIST_FAILED;
    if (other == this) {
        // Walk a copy, or the list would chase its own appends.
        std::unique_ptr<clsList> copy(Snapshot());
        if (!copy) return LIST_FAILED;
        return AddList(copy.get());
    }
    clsElementScratch element(static_cast<std::size_t>(other->GetElementSize()));
    if (!element.Get()) return LIST_FAILED;
    clsListIterator it(other);
    while (it.Next(element.Get()) == LIST_DONE) {
        std::int32_t result = Add(element.Get());
        if (result != LIST_DONE) return result;
    }
    return LIST_DONE;
}

std::int32_t clsList::RemoveList(clsList* other) {
    if (!other) return LIST_FAILED;
    if (other == this) return RemoveAll();
    clsElementScratch element(static_cast<std::size_t>(other->GetElementSize()));
    if (!element.Get()) return LIST_FAILED;
    clsListIterator it(other);
    while (it.Next(element.Get()) == LIST_DONE) {
        std::int32_t result = Remove(element.Get());
        if (result != LIST_DONE) return result;
    }
    return LIST_DONE;
}

std::int32_t clsList::InsertList(clsList* other, std::int32_t index) {
    if (!other || other->GetElementSize() != GetElementSize()) return LIST_FAILED;
    if (index < 0) return LIST_NOT_FOUND;
    std::unique_ptr<clsList> snapshot;
    if (other == this) {
        snapshot = Snapshot();
        if (!snapshot) return LIST_FAILED;
        other = snapshot.get();
    }
    const std::int32_t count = m_Store.GetCount();
    const std::int32_t n = other->GetCount();
    index = std::min(index, count);
    if (n == 0) return LIST_DONE;
    if (static_cast<std::int64_t>(count) + n > LIST_APPEND) return LIST_FAILED;
    if (!m_Store.SetSize(count + n)) return LIST_FAILED;
    const auto size = static_cast<std::size_t>(GetElementSize());
    for (std::int32_t k = count + n - 1; k >= index + n; --k)
        std::memcpy(m_Store.ElementPtr(k), m_Store.ElementPtr(k - n), size);
    for (std::int32_t k = 0; k < n; ++k) other->GetAt(k, m_Store.ElementPtr(index + k));
    return LIST_DONE;
}

std::int32_t clsList::RemoveRange(std::int32_t from, std::int32_t to) {
    const std::int32_t count = m_Store.GetCount();
    from = std::max(from, 0);
    to = std::min(to, count - 1);
    if (from > to) return LIST_NOT_FOUND;
    const std::int32_t n = to - from + 1;
    const auto size = static_cast<std::size_t>(GetElementSize());
    for (std::int32_t k = from; k + n < count; ++k)
        std::memcpy(m_Store.ElementPtr(k), m_Store.ElementPtr(k + n), size);
    m_Store.SetSize(count - n);
    return LIST_DONE;
}

std::int32_t clsList::Reverse() {
    clsElementScratch a(static_cast<std::size_t>(GetElementSize()));
    clsElementScratch b(static_cast<std::size_t>(GetElementSize()));
    if (!a.Get() || !b.Get()) return LIST_FAILED;
    for (std::int32_t i = 0, j = GetCount() - 1; i < j; ++i, --j) {
        GetAt(i, a.Get());
        GetAt(j, b.Get());
        SetAt(b.Get(), i);
        SetAt(a.Get(), j);
    }
    return LIST_DONE;
}

std::int32_t clsList::Sort(ListCompareFunc compare, std::intptr_t context) {
    if (compare)
        m_Store.Sort(compare, context);
    else if (m_pCompare)
        m_Store.Sort(m_pCompare, context);
    else
        m_Store.Sort(CompareElementBytes, m_Store.GetElementSize());
    return LIST_DONE;
}

std::unique_ptr<clsList> clsList::Snapshot() const {
    auto copy = std::make_unique<clsList>(m_Store.GetElementSize(), m_pCompare);
    const std::int32_t count = GetCount();
    if (!copy->m_Store.SetSize(count)) return nullptr;
    for (std::int32_t i = 0; i < count; ++i) GetAt(i, copy->m_Store.ElementPtr(i));
    return copy;
}

clsList* clsList::Clone() const {
    auto* copy = new clsList(m_Store.GetElementSize(), m_pCompare);
    copy->AddList(const_cast<clsList*>(this));
    return copy;
}

// ---- clsListObserver ----

clsListObserver::clsListObserver(clsList* list) { Attach(list); }

clsListObserver::clsListObserver(const clsListObserver& other) { Attach(other.m_pList); }

clsListObserver::~clsListObserver() { Unlink(); }

clsListObserver& clsListObserver::operator=(const clsListObserver& other) {
    if (this != &other) Attach(other.m_pList);
    return *this;
}

void clsListObserver::Unlink() {
    if (!m_pList) return;
    for (clsListObserver** link = &m_pList->m_pFirstObserver; *link; link = &(*link)->m_pNext) {
        if (*link == this) {
            *link = m_pNext;
            break;
        }
    }
    m_pNext = nullptr;
}

void clsListObserver::Attach(clsList* list) {
    Unlink();
    m_pList = list;
    Reset();
    if (list) {
        m_pNext = list->m_pFirstObserver;
        list->m_pFirstObserver = this;
    }
}

void clsListObserver::Reset() {}

std::int32_t clsListObserver::GetIndex() const { return -1; }

void clsListObserver::SetCurrent(std::int32_t) {}

std::int32_t clsListObserver::Next(void*) { return -1; }

std::int32_t clsListObserver::Prev(void*) { return -1; }

std::int32_t clsListObserver::ForEach(ListVisitFunc, ListVisit*) { return LIST_FAILED; }

void clsListObserver::OnRemoved(std::int32_t index, std::int32_t n) {
    if (m_pNext) m_pNext->OnRemoved(index, n);
}

void clsListObserver::OnInserted(std::int32_t index, std::int32_t n) {
    if (m_pNext) m_pNext->OnInserted(index, n);
}

void clsListObserver::OnChanged(std::int32_t index, std::int32_t n) {
    if (m_pNext) m_pNext->OnChanged(index, n);
}

void clsListObserver::OnListDestroyed() {
    if (m_pNext) m_pNext->OnListDestroyed();
    m_pList = nullptr;
    m_pNext = nullptr;
    Reset();
}

// ---- clsListIterator ----

clsListIterator::clsListIterator(clsList* list) : clsListObserver(list) { Reset(); }

clsListIterator::clsListIterator(clsList* list, std::int32_t from, std::int32_t to) : clsListObserver(list) {
    const std::int32_t last = (list ? list->GetCount() : 0) - 1;
    m_nFirst = std::min(std::max(from, 0), last);
    m_nLast = std::min(std::max(to, 0), last);
    m_nStep = m_nFirst <= m_nLast ? 1 : -1;
    m_nCurrent = -1;
}

clsListIterator::clsListIterator(const clsListIterator& other)
    : clsListObserver(other),
      m_nCurrent(other.m_nCurrent),
      m_nFirst(other.m_nFirst),
      m_nLast(other.m_nLast),
      m_nStep(other.m_nStep) {}

clsListObserver& clsListIterator::operator=(const clsListObserver& other) {
    if (this == &other) return *this;
    clsListObserver::operator=(other);
    if (auto* iterator = dynamic_cast<const clsListIterator*>(&other)) Assign(*iterator);
    return *this;
}

clsListIterator& clsListIterator::operator=(const clsListIterator& other) {
    operator=(static_cast<const clsListObserver&>(other));
    return *this;
}

void clsListIterator::Reset() {
    m_nCurrent = -1;
    m_nStep = 1;
    if (!m_pList) {
        m_nFirst = m_nLast = 0;
        return;
    }
    const std::int32_t count = m_pList->GetCount();
    m_nFirst = std::min(0, count - 1);
    m_nLast = count - 1;
}

std::int32_t clsListIterator::GetIndex() const { return m_nCurrent; }

void clsListIterator::SetCurrent(std::int32_t index) { m_nCurrent = index; }

void clsListIterator::SetState(std::int32_t current, std::int32_t first, std::int32_t last, std::int16_t step) {
    m_nCurrent = current;
    m_nFirst = first;
    m_nLast = last;
    m_nStep = step;
}

void clsListIterator::Assign(const clsListIterator& other) {
    SetState(other.m_nCurrent, other.m_nFirst, other.m_nLast, other.m_nStep);
}

void clsListIterator::Reattach(clsList* list) {
    Attach(list);
    Reset();
}

std::int32_t clsListIterator::Step(void* out) {
    if (!m_pList) return LIST_END;
    return m_pList->GetAt(m_nCurrent, out) == LIST_DONE ? LIST_DONE : LIST_END;
}

std::int32_t clsListIterator::Next(void* out) {
    if (m_nCurrent == m_nLast || m_nLast == -1) return LIST_END;
    m_nCurrent = m_nCurrent == -1 ? m_nFirst : m_nCurrent + m_nStep;
    return Step(out);
}

std::int32_t clsListIterator::Prev(void* out) {
    if (m_nCurrent == m_nFirst || m_nFirst == -1) return LIST_END;
    m_nCurrent = m_nCurrent == -1 ? m_nLast : m_nCurrent - m_nStep;
    return Step(out);
}

std::int32_t clsListIterator::ForEach(ListVisitFunc callback, ListVisit* data) {
    if (!callback || !m_pList) return LIST_FAILED;
    ListVisit own{m_pList, nullptr, 0, m_pList->GetElementSize()};
    ListVisit* visit = data ? data : &own;
    clsElementScratch element(static_cast<std::size_t>(m_pList->GetElementSize()));
    if (!element.Get()) return LIST_FAILED;
    std::int32_t result = LIST_DONE;
    // A walk stopped by the callback still takes one more step.
    while (Next(element.Get()) != LIST_END && result == LIST_DONE) {
        visit->index = GetIndex();
        result = callback(element.Get(), visit);
    }
    return result;
}

void clsListIterator::OnRemoved(std::int32_t index, std::int32_t n) {
    clsListObserver::OnRemoved(index, n);
    const std::int64_t e = static_cast<std::int64_t>(index) + n - 1;
    if (m_nCurrent >= index) m_nCurrent = m_nCurrent < e ? index : Narrow(static_cast<std::int64_t>(m_nCurrent) - n);
    if (m_nFirst >= index) m_nFirst = m_nFirst > e ? Narrow(static_cast<std::int64_t>(m_nFirst) - n) : index;
    if (m_nLast >= index) m_nLast = m_nLast > e ? Narrow(static_cast<std::int64_t>(m_nLast) - n) : index;
}

void clsListIterator::OnInserted(std::int32_t index, std::int32_t n) {
    clsListObserver::OnInserted(index, n);
    const std::int64_t e = static_cast<std::int64_t>(index) + n - 1;
    if (m_nCurrent >= index) m_nCurrent = Narrow((m_nCurrent > e ? m_nCurrent : static_cast<std::int64_t>(index)) + n);
    if (m_nFirst >= index) m_nFirst = Narrow((m_nFirst > e ? m_nFirst : static_cast<std::int64_t>(index)) + n);
    if (m_nLast >= index) m_nLast = Narrow((m_nLast > e ? m_nLast : static_cast<std::int64_t>(index)) + n);
}

void clsListIterator::OnChanged(std::int32_t index, std::int32_t n) { clsListObserver::OnChanged(index, n); }

// ---- clsIteratorHolder ----

clsIteratorHolder::clsIteratorHolder(clsList* list) : m_pIterator(list ? list->NewIterator() : nullptr) {}

clsIteratorHolder::clsIteratorHolder(const clsIteratorHolder& other) : clsIteratorHolder(other.GetList()) {}

clsIteratorHolder& clsIteratorHolder::operator=(const clsIteratorHolder& other) {
    if (this == &other) return *this;
    clsList* list = other.GetList();
    m_pIterator.reset(list ? list->NewIterator() : nullptr);
    return *this;
}

clsIteratorHolder::~clsIteratorHolder() = default;

std::int32_t clsIteratorHolder::Next(void* out) { return m_pIterator ? m_pIterator->Next(out) : -1; }

std::int32_t clsIteratorHolder::Prev(void* out) { return m_pIterator ? m_pIterator->Prev(out) : -1; }

std::int32_t clsIteratorHolder::GetIndex() const { return m_pIterator ? m_pIterator->GetIndex() : -1; }

void clsIteratorHolder::Reset() {
    if (m_pIterator) m_pIterator->Reset();
}

clsList* clsIteratorHolder::GetList() const { return m_pIterator ? m_pIterator->GetList() : nullptr; }

void clsIteratorHolder::SetList(clsList* list) {
    if (!m_pIterator)
        m_pIterator.reset(list ? list->NewIterator() : nullptr);
    else
        m_pIterator->Attach(list);
}

// ---- clsStack ----

clsStack::clsStack(std::int16_t elementSize) : clsList(elementSize, nullptr) {}

std::int32_t clsStack::Add(const void* element) { return Insert(element, GetCount()); }

clsStack* clsStack::Clone() const {
    auto* copy = new clsStack(m_Store.GetElementSize());
    copy->AddList(const_cast<clsStack*>(this));
    return copy;
}

std::int32_t clsStack::Pop(void* out) {
    const std::int32_t top = GetCount() - 1;
    if (top < 0 || GetAt(top, out) != LIST_DONE) return LIST_NOT_FOUND;
    return RemoveAt(top);
}

std::int32_t clsStack::Peek(std::int32_t depth, void* out) const {
    if (depth < 0) return LIST_NOT_FOUND;
    return GetAt(GetCount() - 1 - depth, out);
}

// ---- clsStackIterator ----

clsStackIterator::clsStackIterator(clsStack* stack, std::int32_t startDepth) { Begin(stack, startDepth); }

void clsStackIterator::Begin(clsStack* stack, std::int32_t startDepth) {
    m_pStack = stack;
    m_nStart = startDepth;
    m_nCount = stack ? stack->GetCount() : 0;
    m_nCurrent = Narrow(static_cast<std::int64_t>(startDepth) - 1);
}

std::int32_t clsStackIterator::Next(void* out) {
    if (m_nStart >= m_nCount) return Prev(out);
    if (!m_pStack) return LIST_FAILED;
    m_nCurrent = Narrow(static_cast<std::int64_t>(m_nCurrent) + 1);
    if (m_nCurrent < m_nCount) return m_pStack->Peek(m_nCurrent, out);
    return LIST_END;
}

std::int32_t clsStackIterator::Prev(void* out) {
    if (m_nStart < m_nCount) return Next(out);
    if (!m_pStack) return LIST_FAILED;
    m_nCurrent = Narrow(static_cast<std::int64_t>(m_nCurrent) - 1);
    if (m_nCurrent > m_nStart) return m_pStack->Peek(m_nCurrent, out);
    return LIST_END;
}
