#include "modules/common/STRDICT.h"

#include <algorithm>

namespace {

bool Below(const std::string& a, const char* b) { return clsStringDictionary::Compare(a.c_str(), b) < 0; }

}  // namespace

int clsStringDictionary::Compare(const char* a, const char* b) {
    for (;; ++a, ++b) {
        const auto x = static_cast<unsigned char>(*a);
        const auto y = static_cast<unsigned char>(*b);
        if (x != y) return x < y ? -1 : 1;
        if (x == 0) return 0;
    }
}

std::vector<clsStringDictionary::Entry>::const_iterator clsStringDictionary::Find(const char* key) const {
    return std::lower_bound(m_Entries.begin(), m_Entries.end(), key,
                            [](const Entry& e, const char* k) { return Below(e.key, k); });
}

std::int32_t clsStringDictionary::Add(const char* key, void* value) {
    if (!key) return -1;
    const auto at = Find(key);
    if (at != m_Entries.end() && at->key == key) return 2;
    m_Entries.insert(at, Entry{key, value});
    return 0;
}

std::int32_t clsStringDictionary::Lookup(const char* key, void** value) const {
    if (!key || !value) return -1;
    const auto at = Find(key);
    if (at == m_Entries.end() || at->key != key) return -3;
    *value = at->value;
    return 0;
}

std::int32_t clsStringDictionary::Remove(const char* key, void** value) {
    if (!key) return -1;
    const auto at = Find(key);
    if (at == m_Entries.end() || at->key != key) return -3;
    if (value) *value = at->value;
    m_Entries.erase(at);
    return 0;
}

bool clsStringDictionary::GetNext(std::size_t* iterator, const char** key, void** value) const {
    if (!iterator || *iterator >= m_Entries.size()) return false;
    const Entry& e = m_Entries[(*iterator)++];
    if (key) *key = e.key.c_str();
    if (value) *value = e.value;
    return true;
}

bool clsStringSet::Add(const char* key) {
    if (!key) return false;
    const auto at = std::lower_bound(m_Keys.begin(), m_Keys.end(), key, Below);
    if (at != m_Keys.end() && *at == key) return false;
    m_Keys.insert(at, key);
    return true;
}

bool clsStringSet::Contains(const char* key) const {
    if (!key) return false;
    const auto at = std::lower_bound(m_Keys.begin(), m_Keys.end(), key, Below);
    return at != m_Keys.end() && *at == key;
}
