#include "orbel/STRLIST.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace {

char* CopyText(const char* text) {
    if (!text) return nullptr;
    const std::size_t n = std::strlen(text) + 1;
    char* copy = new char[n];
    std::memcpy(copy, text, n);
    return copy;
}

// Null reads as the smallest text, so a stray null never reaches strcmp.
int CompareTexts(const char* a, const char* b) {
    if (a == b) return 0;
    if (!a) return -1;
    if (!b) return 1;
    return std::strcmp(a, b);
}

// Element records are read by copy: their slots carry no alignment promise.
template <class T>
T ReadRecord(const void* at) {
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

bool CopyTextOut(const char* text, char* buffer, std::int32_t maximum) {
    if (!buffer) return false;
    if (!text) text = "";
    const std::size_t n = std::strlen(text) + 1;
    if (maximum != -1 && (maximum < 0 || n > static_cast<std::size_t>(maximum))) return false;
    std::memcpy(buffer, text, n);
    return true;
}

int CompareValues(BiMapWord a, BiMapWord b) { return a < b ? -1 : (a > b ? 1 : 0); }

// The text pointer at an untyped element's address.
const char* TextAt(const void* element) { return ReadRecord<const char*>(element); }

// The clamped index range RemoveRange works on; false when it is empty.
bool ClampRange(std::int32_t count, std::int32_t* from, std::int32_t* to) {
    *from = std::max(*from, 0);
    *to = std::min(*to, count - 1);
    return *from <= *to;
}

}  // namespace

// ---- clsStringArray ----

clsStringArray::clsStringArray() : clsBlockArray(static_cast<std::int16_t>(sizeof(char*))) {}

clsStringArray::~clsStringArray() {
    for (std::int32_t i = 0, n = GetCount(); i < n; ++i) delete[] SlotText(i);
}

char* clsStringArray::SlotText(std::int32_t index) const {
    const void* slot = ElementPtr(index);
    return slot ? ReadRecord<char*>(slot) : nullptr;
}

bool clsStringArray::SetAt(std::int32_t index, const char* text) {
    if (index < 0 || index == std::numeric_limits<std::int32_t>::max()) return false;
    // Copy before freeing: the text may be the very string stored at the index.
    char* copy = CopyText(text);
    char* old = index < GetCount() ? SlotText(index) : nullptr;
    // Slots passed over by the growth stay empty.
    bool stored = (index < GetCount() || clsBlockArray::SetSize(index + 1, true)) && clsBlockArray::SetAt(index, &copy);
    if (!stored) {
        delete[] copy;
        return false;
    }
    delete[] old;
    return true;
}

bool clsStringArray::Add(const char* text) { return SetAt(GetCount(), text); }

bool clsStringArray::InsertAt(std::int32_t index, const char* text) {
    if (index < 0 || index > GetCount()) return false;
    if (index == GetCount()) return Add(text);
    char* copy = CopyText(text);
    if (!clsBlockArray::InsertAt(index, &copy)) {
        delete[] copy;
        return false;
    }
    return true;
}

// The base's own Add, SetAtGrow and InsertAt are never used with a text: they store
// through the virtual SetAt and Add, which would copy a second time.
bool clsStringArray::SetAt(std::int32_t index, const void* element) {
    if (!element || index < 0 || index >= GetCount()) return false;
    return SetAt(index, TextAt(element));
}

bool clsStringArray::SetAtGrow(std::int32_t index, const void* element) {
    return element && SetAt(index, TextAt(element));
}

bool clsStringArray::Add(const void* element) { return element && Add(TextAt(element)); }

bool clsStringArray::InsertAt(std::int32_t index, const void* element) {
    return element && InsertAt(index, TextAt(element));
}

bool clsStringArray::GetAtBuffer(std::int32_t index, char* buffer, std::int32_t maximum) const {
    if (index < 0 || index >= GetCount()) return false;
    return CopyTextOut(SlotText(index), buffer, maximum);
}

bool clsStringArray::GetAt(std::int32_t index, const char** text) const {
    if (index < 0 || index >= GetCount() || !text) return false;
    const char* stored = SlotText(index);
    *text = stored ? stored : "";
    return true;
}

bool clsStringArray::RemoveAt(std::int32_t index) {
    if (index < 0 || index >= GetCount()) return false;
    char* old = SlotText(index);
    if (!clsBlockArray::RemoveAt(index)) return false;
    delete[] old;
    return true;
}

bool clsStringArray::RemoveAll() { return SetSize(0); }

bool clsStringArray::SetSize(std::int32_t n, bool) {
    if (n < 0) return false;
    for (std::int32_t i = n, count = GetCount(); i < count; ++i) {
        delete[] SlotText(i);
        char* none = nullptr;
        clsBlockArray::SetAt(i, &none);
    }
    return clsBlockArray::SetSize(n, true);
}

// ---- Comparisons ----

int CompareStringKeys(const void* a, const void* b, std::intptr_t) {
    return CompareTexts(ReadRecord<clsStringMapEntry>(a).key, ReadRecord<clsStringMapEntry>(b).key);
}

int CompareStringPointers(const void* a, const void* b, std::intptr_t) {
    return CompareTexts(ReadRecord<const char*>(a), ReadRecord<const char*>(b));
}

int CompareBiMapWords(const void* a, const void* b, std::intptr_t) {
    return CompareValues(ReadRecord<BiMapWord>(a), ReadRecord<BiMapWord>(b));
}

// ---- clsStringMap ----

clsStringMap::clsStringMap()
    : clsSortedList(static_cast<std::int16_t>(sizeof(clsStringMapEntry)), CompareStringKeys) {}

clsStringMap::~clsStringMap() {
    for (std::int32_t i = 0, n = GetCount(); i < n; ++i) delete[] ReadRecord<clsStringMapEntry>(m_Store.ElementPtr(i)).key;
}

std::int32_t clsStringMap::Add(const char* key, std::intptr_t value) {
    if (!key) return LIST_FAILED;
    clsStringMapEntry probe{const_cast<char*>(key), 0};
    if (clsSortedList::Contains(&probe)) return LIST_ALREADY_PRESENT;
    clsStringMapEntry entry{CopyText(key), value};
    if (clsSortedList::Add(&entry) != LIST_DONE) {
        delete[] entry.key;
        return LIST_FAILED;
    }
    return LIST_DONE;
}

std::int32_t clsStringMap::Lookup(const char* key, std::intptr_t* value) const {
    if (!key || !value) return LIST_FAILED;
    clsStringMapEntry probe{const_cast<char*>(key), 0};
    std::int32_t index = 0;
    if (Find(&probe, &index) != LIST_FOUND) return LIST_NOT_FOUND;
    *value = ReadRecord<clsStringMapEntry>(m_Store.ElementPtr(index)).value;
    return LIST_DONE;
}

bool clsStringMap::Contains(const char* key) const {
    if (!key) return false;
    clsStringMapEntry probe{const_cast<char*>(key), 0};
    return clsSortedList::Contains(&probe);
}

std::int32_t clsStringMap::Remove(const char* key, std::intptr_t* value) {
    if (!key) return LIST_FAILED;
    clsStringMapEntry probe{const_cast<char*>(key), 0};
    std::int32_t index = 0;
    if (Find(&probe, &index) != LIST_FOUND) return LIST_NOT_FOUND;
    const std::intptr_t stored = ReadRecord<clsStringMapEntry>(m_Store.ElementPtr(index)).value;
    if (RemoveAt(index) != LIST_DONE) return LIST_FAILED;
    if (value) *value = stored;
    return LIST_DONE;
}

std::int32_t clsStringMap::RemoveAll() {
    for (std::int32_t i = 0, n = GetCount(); i < n; ++i) delete[] ReadRecord<clsStringMapEntry>(m_Store.ElementPtr(i)).key;
    return clsSortedList::RemoveAll();
}

void clsStringMap::SetCompareFunc(ListCompareFunc compare) {
    m_pCompare = compare;
    Resort();
}

std::int32_t clsStringMap::Add(const void* entry) {
    if (!entry) return LIST_FAILED;
    const auto e = ReadRecord<clsStringMapEntry>(entry);
    return Add(e.key, e.value);
}

std::int32_t clsStringMap::Insert(const void* entry, std::int32_t index) {
    return index < 0 ? LIST_FAILED : Add(entry);
}

std::int32_t clsStringMap::Append(const void* entry) { return Add(entry); }

std::int32_t clsStringMap::InsertList(clsList* other, std::int32_t index) {
    if (!other || other->GetElementSize() != GetElementSize()) return LIST_FAILED;
    if (index < 0) return LIST_NOT_FOUND;
    return AddList(other);
}

std::int32_t clsStringMap::SetAt(const void* entry, std::int32_t index) {
    if (!entry || index < 0 || index >= GetCount()) return LIST_FAILED;
    const auto wanted = ReadRecord<clsStringMapEntry>(entry);
    if (!wanted.key) return LIST_FAILED;
    std::int32_t equal = 0;
    if (Find(&wanted, &equal) == LIST_FOUND && equal != index) return LIST_ALREADY_PRESENT;
    // Copy before the old key goes: the new key may be that very string.
    clsStringMapEntry fresh{CopyText(wanted.key), wanted.value};
    const auto old = ReadRecord<clsStringMapEntry>(m_Store.ElementPtr(index));
    clsList::RemoveAt(index);
    if (clsSortedList::Add(&fresh) != LIST_DONE) {
        delete[] fresh.key;
        clsSortedList::Add(&old);
        return LIST_FAILED;
    }
    delete[] old.key;
    return LIST_DONE;
}

std::int32_t clsStringMap::RemoveAt(std::int32_t index) {
    if (index < 0 || index >= GetCount()) return LIST_NOT_FOUND;
    char* key = ReadRecord<clsStringMapEntry>(m_Store.ElementPtr(index)).key;
    const std::int32_t result = clsSortedList::RemoveAt(index);
    if (result == LIST_DONE) delete[] key;
    return result;
}

std::int32_t clsStringMap::RemoveRange(std::int32_t from, std::int32_t to) {
    if (!ClampRange(GetCount(), &from, &to)) return LIST_NOT_FOUND;
    std::vector<char*> keys;
    for (std::int32_t i = from; i <= to; ++i) keys.push_back(ReadRecord<clsStringMapEntry>(m_Store.ElementPtr(i)).key);
    const std::int32_t result = clsSortedList::RemoveRange(from, to);
    if (result == LIST_DONE)
        for (char* key : keys) delete[] key;
    return result;
}

clsStringMap* clsStringMap::Clone() const {
    auto* copy = new clsStringMap();
    copy->m_pCompare = m_pCompare;
    for (std::int32_t i = 0, n = GetCount(); i < n; ++i) {
        const auto e = ReadRecord<clsStringMapEntry>(m_Store.ElementPtr(i));
        clsStringMapEntry entry{CopyText(e.key), e.value};
        if (copy->clsList::Insert(&entry, LIST_APPEND) != LIST_DONE) {
            delete[] entry.key;
            break;
        }
    }
    return copy;
}

// ---- clsStringMapIterator ----

clsStringMapIterator::clsStringMapIterator(clsStringMap* map) : m_Iterator(map) {}

bool clsStringMapIterator::Next(const char** key, std::intptr_t* value) {
    clsStringMapEntry entry{};
    if (m_Iterator.Next(&entry) != LIST_DONE) return false;
    if (key) *key = entry.key;
    if (value) *value = entry.value;
    return true;
}

// ---- clsStringSet ----

clsStringSet::clsStringSet() : clsSortedSet(static_cast<std::int16_t>(sizeof(char*)), CompareStringPointers) {}

clsStringSet::~clsStringSet() {
    for (std::int32_t i = 0, n = GetCount(); i < n; ++i) delete[] ReadRecord<char*>(m_Store.ElementPtr(i));
}

std::int32_t clsStringSet::Add(const char* text) {
    if (!text) return LIST_FAILED;
    if (clsSortedSet::Contains(&text)) return LIST_ALREADY_PRESENT;
    char* copy = CopyText(text);
    const std::int32_t result = clsSortedSet::Add(&copy);
    if (result != LIST_DONE) delete[] copy;
    return result;
}

bool clsStringSet::Contains(const char* text) const { return text && clsSortedSet::Contains(&text); }

bool clsStringSet::Remove(const char* text) {
    if (!text) return false;
    std::int32_t index = 0;
    if (Find(&text, &index) != LIST_FOUND) return false;
    return RemoveAt(index) == LIST_DONE;
}

std::int32_t clsStringSet::RemoveAll() {
    for (std::int32_t i = 0, n = GetCount(); i < n; ++i) delete[] ReadRecord<char*>(m_Store.ElementPtr(i));
    return clsSortedSet::RemoveAll();
}

bool clsStringSet::GetAt(std::int32_t index, char* buffer, std::int32_t maximum) const {
    if (index < 0 || index >= GetCount()) return false;
    return CopyTextOut(ReadRecord<const char*>(m_Store.ElementPtr(index)), buffer, maximum);
}

void clsStringSet::SetCompareFunc(ListCompareFunc compare) {
    m_pCompare = compare;
    Resort();
}

std::int32_t clsStringSet::Add(const void* element) { return element ? Add(TextAt(element)) : LIST_FAILED; }

std::int32_t clsStringSet::Insert(const void* element, std::int32_t index) {
    return index < 0 ? LIST_FAILED : Add(element);
}

std::int32_t clsStringSet::Append(const void* element) { return Add(element); }

std::int32_t clsStringSet::InsertList(clsList* other, std::int32_t index) {
    if (!other || other->GetElementSize() != GetElementSize()) return LIST_FAILED;
    if (index < 0) return LIST_NOT_FOUND;
    return AddList(other);
}

std::int32_t clsStringSet::SetAt(const void* element, std::int32_t index) {
    if (!element || index < 0 || index >= GetCount()) return LIST_FAILED;
    const char* text = TextAt(element);
    if (!text) return LIST_FAILED;
    std::int32_t equal = 0;
    if (Find(&text, &equal) == LIST_FOUND && equal != index) return LIST_ALREADY_PRESENT;
    // Copy before the old text goes: the new text may be that very string.
    char* fresh = CopyText(text);
    char* old = ReadRecord<char*>(m_Store.ElementPtr(index));
    clsList::RemoveAt(index);
    if (clsSortedSet::Add(&fresh) != LIST_DONE) {
        delete[] fresh;
        clsSortedSet::Add(&old);
        return LIST_FAILED;
    }
    delete[] old;
    return LIST_DONE;
}

std::int32_t clsStringSet::Replace(const void* oldKey, const void* newElement) {
    if (!oldKey || !newElement) return LIST_FAILED;
    std::int32_t index = 0;
    if (Find(oldKey, &index) != LIST_FOUND) return LIST_FAILED;
    return SetAt(newElement, index) == LIST_DONE ? LIST_DONE : LIST_FAILED;
}

std::int32_t clsStringSet::RemoveAt(std::int32_t index) {
    if (index < 0 || index >= GetCount()) return LIST_NOT_FOUND;
    char* text = ReadRecord<char*>(m_Store.ElementPtr(index));
    const std::int32_t result = clsSortedSet::RemoveAt(index);
    if (result == LIST_DONE) delete[] text;
    return result;
}

std::int32_t clsStringSet::RemoveRange(std::int32_t from, std::int32_t to) {
    if (!ClampRange(GetCount(), &from, &to)) return LIST_NOT_FOUND;
    std::vector<char*> texts;
    for (std::int32_t i = from; i <= to; ++i) texts.push_back(ReadRecord<char*>(m_Store.ElementPtr(i)));
    const std::int32_t result = clsSortedSet::RemoveRange(from, to);
    if (result == LIST_DONE)
        for (char* text : texts) delete[] text;
    return result;
}

clsStringSet* clsStringSet::Clone() const {
    auto* copy = new clsStringSet();
    copy->m_pCompare = m_pCompare;
    for (std::int32_t i = 0, n = GetCount(); i < n; ++i) {
        char* text = CopyText(ReadRecord<const char*>(m_Store.ElementPtr(i)));
        if (copy->clsList::Insert(&text, LIST_APPEND) != LIST_DONE) {
            delete[] text;
            break;
        }
    }
    return copy;
}

clsStringSet* clsStringSet::Intersect(clsSortedSet* other) const {
    auto* result = new clsStringSet();
    if (!other || other->GetElementSize() != GetElementSize() || other->GetCompareFunc() != m_pCompare)
        return result;
    result->m_pCompare = m_pCompare;
    for (std::int32_t i = 0, n = GetCount(); i < n; ++i) {
        const char* text = ReadRecord<const char*>(m_Store.ElementPtr(i));
        if (other->Contains(&text)) result->Add(text);
    }
    return result;
}

// ---- clsBiMap ----

clsBiMap::clsBiMap(ListCompareFunc pairCompare, ListCompareFunc firstCompare)
    : clsSortedSet(static_cast<std::int16_t>(sizeof(clsBiMapPair)), pairCompare), m_pFirstCompare(firstCompare) {}

clsBiMap::~clsBiMap() = default;

int clsBiMap::CompareFirst(BiMapWord a, BiMapWord b) const {
    if (!m_pFirstCompare) return CompareValues(a, b);
    // Whole records, so that a function reading both words stays inside them.
    const clsBiMapPair pa{a, 0}, pb{b, 0};
    return m_pFirstCompare(&pa, &pb, 0);
}

int clsBiMap::CompareSecond(BiMapWord a, BiMapWord b) const {
    if (!m_pCompare) return CompareValues(a, b);
    const clsBiMapPair pa{a, 0}, pb{b, 0};
    return m_pCompare(&pa, &pb, 0);
}

std::int32_t clsBiMap::IndexOfFirst(BiMapWord first) const {
    for (std::int32_t i = 0, n = GetCount(); i < n; ++i)
        if (CompareFirst(first, ReadRecord<clsBiMapPair>(m_Store.ElementPtr(i)).first) == 0) return i;
    return -1;
}

std::int32_t clsBiMap::IndexOfSecond(BiMapWord second) const {
    for (std::int32_t i = 0, n = GetCount(); i < n; ++i)
        if (CompareSecond(second, ReadRecord<clsBiMapPair>(m_Store.ElementPtr(i)).second) == 0) return i;
    return -1;
}

std::int32_t clsBiMap::Add(const clsBiMapPair& pair) {
    if (IndexOfFirst(pair.first) >= 0) return ReplaceByFirst(pair, pair.first);
    return clsSortedSet::Add(&pair);
}

std::int32_t clsBiMap::AddSecondFirst(BiMapWord second, BiMapWord first) { return Add(clsBiMapPair{first, second}); }

std::int32_t clsBiMap::FindByFirst(BiMapWord first, clsBiMapPair* pair) const {
    const std::int32_t i = IndexOfFirst(first);
    if (i < 0) return LIST_NOT_FOUND;
    if (pair) *pair = ReadRecord<clsBiMapPair>(m_Store.ElementPtr(i));
    return LIST_DONE;
}

std::int32_t clsBiMap::FindBySecond(BiMapWord second, clsBiMapPair* pair) const {
    const std::int32_t i = IndexOfSecond(second);
    if (i < 0) return LIST_NOT_FOUND;
    if (pair) *pair = ReadRecord<clsBiMapPair>(m_Store.ElementPtr(i));
    return LIST_DONE;
}

std::int32_t clsBiMap::SecondOf(BiMapWord first, BiMapWord* second) const {
    clsBiMapPair pair{};
    if (FindByFirst(first, &pair) != LIST_DONE) return LIST_NOT_FOUND;
    if (second) *second = pair.second;
    return LIST_DONE;
}

std::int32_t clsBiMap::FirstOf(BiMapWord second, BiMapWord* first) const {
    clsBiMapPair pair{};
    if (FindBySecond(second, &pair) != LIST_DONE) return LIST_NOT_FOUND;
    if (first) *first = pair.first;
    return LIST_DONE;
}

bool clsBiMap::ContainsFirst(BiMapWord first) const { return IndexOfFirst(first) >= 0; }

bool clsBiMap::ContainsSecond(BiMapWord second) const { return IndexOfSecond(second) >= 0; }

bool clsBiMap::ContainsPair(const clsBiMapPair& pair) const {
    for (std::int32_t i = 0, n = GetCount(); i < n; ++i) {
        const auto stored = ReadRecord<clsBiMapPair>(m_Store.ElementPtr(i));
        if (CompareFirst(pair.first, stored.first) == 0 && CompareSecond(pair.second, stored.second) == 0) return true;
    }
    return false;
}

std::int32_t clsBiMap::RemoveByFirst(BiMapWord first) {
    const std::int32_t i = IndexOfFirst(first);
    return i < 0 ? LIST_NOT_FOUND : RemoveAt(i);
}

std::int32_t clsBiMap::RemoveBySecond(BiMapWord second) {
    const std::int32_t i = IndexOfSecond(second);
    return i < 0 ? LIST_NOT_FOUND : RemoveAt(i);
}

std::int32_t clsBiMap::RemovePair(const clsBiMapPair& pair) { return RemoveBySecond(pair.second); }

std::int32_t clsBiMap::ReplaceByFirst(const clsBiMapPair& pair, BiMapWord first) {
    const std::int32_t i = IndexOfFirst(first);
    if (i < 0) return LIST_NOT_FOUND;
    // The set's SetAt re-files the pair in order and keeps the old one when the new one
    // would duplicate another.
    return clsSortedSet::SetAt(&pair, i);
}

std::int32_t clsBiMap::SetSecondOf(BiMapWord second, BiMapWord first) {
    const std::int32_t i = IndexOfFirst(first);
    if (i < 0) return LIST_NOT_FOUND;
    auto pair = ReadRecord<clsBiMapPair>(m_Store.ElementPtr(i));
    pair.second = second;
    return clsSortedSet::SetAt(&pair, i);
}

clsSortedSet* clsBiMap::WordSet(bool firsts) const {
    auto* words = new clsSortedSet(static_cast<std::int16_t>(sizeof(BiMapWord)), CompareBiMapWords);
    for (std::int32_t i = 0, n = GetCount(); i < n; ++i) {
        const auto pair = ReadRecord<clsBiMapPair>(m_Store.ElementPtr(i));
        const BiMapWord word = firsts ? pair.first : pair.second;
        words->Add(&word);
    }
    return words;
}

clsSortedSet* clsBiMap::FirstWords() const { return WordSet(true); }

clsSortedSet* clsBiMap::SecondWords() const { return WordSet(false); }

std::int32_t clsBiMap::ForEach(BiMapVisitFunc function, void* argument) {
    if (!function) return LIST_FAILED;
    clsBiMapPair pair{};
    clsListIterator it(this);
    while (it.Next(&pair) == LIST_DONE)
        if (const int answer = function(pair.second, argument)) return answer;
    return LIST_DONE;
}

clsBiMap* clsBiMap::Clone() const {
    auto* copy = new clsBiMap(m_pCompare, m_pFirstCompare);
    copy->CopyElementsFrom(*this);
    return copy;
}

std::int32_t clsBiMap::AddList(clsList* other) {
    if (!other || other->GetElementSize() != GetElementSize()) return LIST_FAILED;
    // Every pair of the map is in the map already.
    if (other == this) return LIST_DONE;
    std::int32_t result = LIST_DONE;
    clsBiMapPair pair{};
    clsListIterator it(other);
    while (it.Next(&pair) == LIST_DONE)
        if (Add(pair) == LIST_FAILED) result = LIST_FAILED;
    return result;
}

std::int32_t clsBiMap::RemoveList(clsList* other) {
    if (!other || other->GetElementSize() != GetElementSize()) return LIST_FAILED;
    if (other == this) return RemoveAll();
    clsBiMapPair pair{};
    clsListIterator it(other);
    while (it.Next(&pair) == LIST_DONE) RemovePair(pair);
    return LIST_DONE;
}

// ---- clsBucketArray ----

clsBucketArray::clsBucketArray(std::int32_t buckets, std::int16_t elementSize)
    : m_nLastIndex(buckets > 0 ? buckets - 1 : -1), m_nElementSize(elementSize) {}

clsBucketArray::~clsBucketArray() = default;

std::vector<clsBucketArray::Made>::const_iterator clsBucketArray::FirstMadeFrom(std::int32_t bucket) const {
    return std::lower_bound(m_Made.begin(), m_Made.end(), bucket,
                            [](const Made& made, std::int32_t b) { return made.bucket < b; });
}

clsBlockArray* clsBucketArray::GetBucket(std::int32_t bucket) const {
    const auto at = FirstMadeFrom(bucket);
    return at != m_Made.end() && at->bucket == bucket ? at->elements.get() : nullptr;
}

std::int32_t clsBucketArray::NextMade(std::int32_t bucket) const {
    const auto at = FirstMadeFrom(bucket);
    return at == m_Made.end() ? m_nLastIndex + 1 : at->bucket;
}

bool clsBucketArray::Add(std::int32_t bucket, const void* element) {
    if (bucket < 0 || bucket > m_nLastIndex || !element) return false;
    auto at = m_Made.begin() + (FirstMadeFrom(bucket) - m_Made.cbegin());
    if (at == m_Made.end() || at->bucket != bucket)
        at = m_Made.insert(at, Made{bucket, std::make_unique<clsBlockArray>(m_nElementSize)});
    return at->elements->Add(element);
}

void clsBucketArray::EmptyAll() {
    for (Made& made : m_Made) made.elements->SetSize(0);
}

std::int32_t clsBucketArray::GetTotalCount() const {
    std::int32_t total = 0;
    for (const Made& made : m_Made) total += made.elements->GetCount();
    return total;
}

// ---- clsBucketArrayCursor ----

clsBucketArrayCursor::clsBucketArrayCursor(clsBucketArray* array) : m_pArray(array) { Reset(); }

void clsBucketArrayCursor::Reset() {
    m_nBucket = 0;
    m_nElement = 0;
    m_pBucket = m_pArray ? m_pArray->GetBucket(0) : nullptr;
}

std::int32_t clsBucketArrayCursor::Next(void* element) {
    if (!m_pArray) return LIST_END;
    while (m_nBucket <= m_pArray->GetLastIndex()) {
        // Looked up again on each step: a bucket may have been made since the last one.
        const std::int32_t made = m_pArray->NextMade(m_nBucket);
        if (made != m_nBucket) {
            m_nBucket = made;
            m_nElement = 0;
            continue;
        }
        m_pBucket = m_pArray->GetBucket(m_nBucket);
        if (m_pBucket && m_nElement < m_pBucket->GetCount()) {
            m_pBucket->GetAt(m_nElement++, element);
            return LIST_DONE;
        }
        ++m_nBucket;
        m_nElement = 0;
    }
    return LIST_END;
}

// ---- clsCountedSet ----

clsCountedSet::clsCountedSet(std::int16_t elementSize, ListCompareFunc compare)
    : clsSortedList(static_cast<std::int16_t>(elementSize + static_cast<std::int16_t>(sizeof(std::uint16_t))), compare),
      m_nKeySize(elementSize),
      m_pScratch(new unsigned char[static_cast<std::size_t>(elementSize) + sizeof(std::uint16_t)]) {}

clsCountedSet::~clsCountedSet() = default;

int clsCountedSet::Compare(const void* a, const void* b, std::intptr_t context) const {
    if (m_pCompare) return m_pCompare(a, b, context);
    return std::memcmp(a, b, static_cast<std::size_t>(m_nKeySize));
}

std::uint16_t clsCountedSet::CountAt(std::int32_t index) const {
    const auto* record = static_cast<const unsigned char*>(m_Store.ElementPtr(index));
    return record ? ReadRecord<std::uint16_t>(record + m_nKeySize) : 0;
}

std::int32_t clsCountedSet::Add(const void* element) {
    if (!element) return LIST_FAILED;
    unsigned char* record = m_pScratch.get();
    const auto key = static_cast<std::size_t>(m_nKeySize);
    std::int32_t index = 0;
    if (Find(element, &index) == LIST_FOUND) {
        std::memcpy(record, m_Store.ElementPtr(index), key);
        // The count keeps its 16 bits.
        const auto count = static_cast<std::uint16_t>(CountAt(index) + 1);
        std::memcpy(record + key, &count, sizeof count);
        return clsList::SetAt(record, index) == LIST_DONE ? LIST_DONE : LIST_FAILED;
    }
    std::memcpy(record, element, key);
    const std::uint16_t one = 1;
    std::memcpy(record + key, &one, sizeof one);
    return clsSortedList::Add(record) == LIST_DONE ? LIST_DONE : LIST_FAILED;
}

std::int32_t clsCountedSet::Remove(const void* element) {
    if (!element) return LIST_FAILED;
    std::int32_t index = 0;
    if (Find(element, &index) != LIST_FOUND) return LIST_FAILED;
    const auto count = static_cast<std::uint16_t>(CountAt(index) - 1);
    if (count == 0) return RemoveAt(index) == LIST_DONE ? LIST_DONE : LIST_FAILED;
    unsigned char* record = m_pScratch.get();
    const auto key = static_cast<std::size_t>(m_nKeySize);
    std::memcpy(record, m_Store.ElementPtr(index), key);
    std::memcpy(record + key, &count, sizeof count);
    return clsList::SetAt(record, index) == LIST_DONE ? LIST_DONE : LIST_FAILED;
}

std::int32_t clsCountedSet::CountOf(const void* element) const {
    std::int32_t index = 0;
    if (!element || Find(element, &index) != LIST_FOUND) return 0;
    return CountAt(index);
}

std::int32_t clsCountedSet::CountMatches(const void* element) const { return CountOf(element); }

std::int32_t clsCountedSet::GetAt(std::int32_t index, void* element) const {
    const void* record = m_Store.ElementPtr(index);
    if (!record || !element) return LIST_FAILED;
    std::memcpy(element, record, static_cast<std::size_t>(m_nKeySize));
    return LIST_DONE;
}

std::int32_t clsCountedSet::TotalCount() const {
    std::int32_t total = 0;
    for (std::int32_t i = 0, n = GetCount(); i < n; ++i) total += CountAt(i);
    return total;
}

// ---- clsQueue ----

clsQueue::clsQueue(std::int16_t elementSize) : clsList(elementSize, nullptr) {}

clsQueue::~clsQueue() = default;

std::int32_t clsQueue::Add(const void* element) { return clsList::Insert(element, GetCount()); }

std::int32_t clsQueue::Remove(const void* element) { return clsList::Remove(element); }

std::int32_t clsQueue::GetCount() const { return clsList::GetCount(); }

std::int32_t clsQueue::Reserve(std::int32_t n) { return clsList::Reserve(n) == LIST_DONE ? LIST_DONE : LIST_FAILED; }

std::int32_t clsQueue::GetElementSize() const { return clsList::GetElementSize(); }

std::int32_t clsQueue::RemoveAt(std::int32_t index) { return clsList::RemoveAt(index); }

std::int32_t clsQueue::TakeFirst(void* element) {
    const std::int32_t status = clsList::GetAt(0, element) == LIST_DONE ? LIST_DONE : LIST_NOT_FOUND;
    if (status == LIST_DONE) RemoveAt(0);
    return status;
}

// ---- clsQueueCursor ----

std::int32_t clsQueueCursor::Next(void* element) {
    if (!m_pQueue || m_pQueue->GetCount() == 0) return LIST_END;
    return m_pQueue->TakeFirst(element);
}
