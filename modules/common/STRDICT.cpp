/*
 * Keeps the pairs in a sorted list whose order comes from CompareEntries, so finding a key and
 * walking in order share one structure. Each slot holds a pointer to a heap copy of the key beside
 * the caller's value pointer. Add makes that copy, and Remove and DeleteAll free it.
 */
#include "modules/common/STRDICT.h"

#include <cstring>
#include <new>

namespace {

// Entries are read by copy: the list's slots promise no alignment.
template <class T>
T Read(const void* at) {
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

}  // namespace

clsStringDictionary::clsStringDictionary()
    : m_Entries(static_cast<std::int16_t>(sizeof(Entry)), &clsStringDictionary::CompareEntries) {}

clsStringDictionary::~clsStringDictionary() { DeleteAll(); }

int clsStringDictionary::Compare(const char* a, const char* b) {
    for (;; ++a, ++b) {
        const auto x = static_cast<unsigned char>(*a);
        const auto y = static_cast<unsigned char>(*b);
        // Bytes compare unsigned, so 0x80 and above sort after ASCII. A prefix comes first: "ab"
        // against "abc" meets 0 against 'c' and gives -1.
        if (x != y) return x < y ? -1 : 1;
        if (x == 0) return 0;
    }
}

int clsStringDictionary::CompareEntries(const void* a, const void* b, std::intptr_t) {
    return Compare(Read<Entry>(a).key, Read<Entry>(b).key);
}

std::int32_t clsStringDictionary::Add(const char* key, void* value) {
    if (!key) return -1;
    // The probe borrows the caller's key; the cast only fits the field's type, as comparing just
    // reads it.
    Entry probe{const_cast<char*>(key), nullptr};
    if (m_Entries.Contains(&probe)) return 2;
    const std::size_t length = std::strlen(key) + 1;
    char* copy = new (std::nothrow) char[length];
    if (!copy) return -1;
    std::memcpy(copy, key, length);
    const Entry entry{copy, value};
    if (m_Entries.Add(&entry) != LIST_DONE) {
        delete[] copy;
        return -1;
    }
    return 0;
}

std::int32_t clsStringDictionary::Lookup(const char* key, void** value) const {
    if (!key || !value) return -1;
    Entry probe{const_cast<char*>(key), nullptr};
    Entry found{};
    if (m_Entries.Lookup(&probe, &found) != LIST_DONE) return -3;
    *value = found.value;
    return 0;
}

std::int32_t clsStringDictionary::Remove(const char* key, void** value) {
    if (!key) return -1;
    Entry probe{const_cast<char*>(key), nullptr};
    std::int32_t index = 0;
    if (m_Entries.Find(&probe, &index) != LIST_FOUND) return -3;
    Entry found{};
    // The entry is copied out before its slot goes, because the key's pointer and the value are
    // needed afterwards.
    if (m_Entries.GetAt(index, &found) != LIST_DONE || m_Entries.RemoveAt(index) != LIST_DONE) return -1;
    if (value) *value = found.value;
    delete[] found.key;
    return 0;
}

void clsStringDictionary::DeleteAll() {
    // Between this loop and RemoveAll the slots point at freed keys, so nothing may search the
    // list there.
    for (std::int32_t i = 0, n = m_Entries.GetCount(); i < n; ++i) {
        Entry entry{};
        if (m_Entries.GetAt(i, &entry) == LIST_DONE) delete[] entry.key;
    }
    m_Entries.RemoveAll();
}

bool clsStringDictionary::GetNext(std::size_t* iterator, const char** key, void** value) const {
    if (!iterator || *iterator >= static_cast<std::size_t>(m_Entries.GetCount())) return false;
    Entry entry{};
    // The iterator is a plain position: removing an entry already passed shifts the rest down, and
    // the walk skips one.
    if (m_Entries.GetAt(static_cast<std::int32_t>((*iterator)++), &entry) != LIST_DONE) return false;
    if (key) *key = entry.key;
    if (value) *value = entry.value;
    return true;
}
