// Text keys to pointers the caller owns, kept in byte-wise key order (case counts), and the
// key-only set beside it. The dictionary owns its copies of the keys, never the values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class clsStringDictionary {
public:
    clsStringDictionary() = default;
    ~clsStringDictionary() { DeleteAll(); }
    clsStringDictionary(const clsStringDictionary&) = delete;
    clsStringDictionary& operator=(const clsStringDictionary&) = delete;

    // 0 added; 2 the key is there already (nothing changes); -1 no key.
    std::int32_t Add(const char* key, void* value);
    // 0 and the value; -3 absent; -1 no key or no place for the value.
    std::int32_t Lookup(const char* key, void** value) const;
    // 0, the key's copy freed and the value handed out (when asked); -3 absent; -1 no key.
    std::int32_t Remove(const char* key, void** value = nullptr);
    // Forgets every entry; the values stay their owners'.
    void DeleteAll() { m_Entries.clear(); }
    std::int32_t GetCount() const { return static_cast<std::int32_t>(m_Entries.size()); }
    // Iteration in key order: start the iterator at 0; true with the entry, false at the end.
    bool GetNext(std::size_t* iterator, const char** key = nullptr, void** value = nullptr) const;

    // Unsigned bytes from the start; the first difference decides; -1, 0 or 1.
    static int Compare(const char* a, const char* b);

private:
    struct Entry {
        std::string key;
        void* value;
    };
    // The first entry whose key is not below the key.
    std::vector<Entry>::const_iterator Find(const char* key) const;
    std::vector<Entry> m_Entries;
};

// The keys alone, in the same order.
class clsStringSet {
public:
    // False (nothing changes) when the key is missing or there already.
    bool Add(const char* key);
    bool Contains(const char* key) const;
    void DeleteAll() { m_Keys.clear(); }
    std::int32_t GetCount() const { return static_cast<std::int32_t>(m_Keys.size()); }

private:
    std::vector<std::string> m_Keys;
};
