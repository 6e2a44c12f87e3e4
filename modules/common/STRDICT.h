// Text keys to pointers the caller owns, kept in byte-wise key order (case counts). The
// dictionary owns its copies of the keys, never the values. The key-only form is the core
// library's clsStringSet (same order, owned copies), which this header brings in.
#pragma once

#include <cstddef>
#include <cstdint>

#include "orbel/BASEKITS_SORTED.h"
#include "orbel/STRLIST.h"

class clsStringDictionary {
public:
    clsStringDictionary();
    ~clsStringDictionary();
    clsStringDictionary(const clsStringDictionary&) = delete;
    clsStringDictionary& operator=(const clsStringDictionary&) = delete;

    // 0 added; 2 the key is there already (nothing changes); -1 no key, or the list refused
    // the entry (the key's copy is freed).
    std::int32_t Add(const char* key, void* value);
    // 0 and the value; -3 absent; -1 no key or no place for the value.
    std::int32_t Lookup(const char* key, void** value) const;
    // 0, the key's copy freed and the value handed out (when asked); -3 absent; -1 no key or
    // the list refused the removal.
    std::int32_t Remove(const char* key, void** value = nullptr);
    // Frees every key's copy and empties the list; the values stay their owners'.
    void DeleteAll();
    std::int32_t GetCount() const { return m_Entries.GetCount(); }
    // Iteration in key order: start the iterator at 0; true with the entry, false at the end.
    // The key stays the dictionary's.
    bool GetNext(std::size_t* iterator, const char** key = nullptr, void** value = nullptr) const;

    // Unsigned bytes from the start; the first difference decides; -1, 0 or 1.
    static int Compare(const char* a, const char* b);

private:
    struct Entry {
        char* key;
        void* value;
    };
    static int CompareEntries(const void* a, const void* b, std::intptr_t context);
    clsSortedList m_Entries;
};
