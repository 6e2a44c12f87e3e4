#include "core/objects/PMAP.h"

#include <cstring>
#include <memory>

#include "orbel/BASEKITS.h"

int ComparePropertyKeys(const void* a, const void* b, std::intptr_t) {
    std::uint32_t ka = 0, kb = 0;
    std::memcpy(&ka, a, sizeof ka);
    std::memcpy(&kb, b, sizeof kb);
    // A three-way answer rather than the difference, which overflows for keys far apart.
    return ka < kb ? -1 : ka > kb ? 1 : 0;
}

clsPropertyMap::clsPropertyMap()
    : clsSortedList(static_cast<std::int16_t>(sizeof(clsPropertyMapPair)), &ComparePropertyKeys) {
    m_DefaultProperty.SetSequence(PROPERTY_ANY_SEQUENCE);
}

clsPropertyMap::~clsPropertyMap() {
    for (std::int32_t i = 0, n = GetCount(); i < n; ++i) delete PairAt(i).entry;
    RemoveAll();
}

clsPropertyMapPair clsPropertyMap::PairAt(std::int32_t index) const {
    clsPropertyMapPair pair{};
    std::memcpy(&pair, m_Store.ElementPtr(index), sizeof pair);
    return pair;
}

std::int32_t clsPropertyMap::IndexOf(std::uint32_t styleID) const {
    const clsPropertyMapPair key{styleID, nullptr};
    std::int32_t index = 0;
    if (BinarySearch(0, GetCount() - 1, &key, &index) != LIST_FOUND) return -1;
    return index;
}

void clsPropertyMap::Set(std::uint32_t styleID, const clsProperty* property) {
    if (styleID == 0) return;
    clsProperty* entry = nullptr;
    const std::int32_t index = IndexOf(styleID);
    if (index >= 0) {
        entry = PairAt(index).entry;
    } else {
        auto made = std::make_unique<clsProperty>();
        const clsPropertyMapPair pair{styleID, made.get()};
        if (clsSortedList::Add(&pair) != LIST_DONE) return;  // the map is as it was
        entry = made.release();
    }
    if (property) *entry = *property;
    entry->SetSequence(PROPERTY_ANY_SEQUENCE);
    m_nCachedKey = styleID;
    m_pCachedEntry = entry;
}

clsProperty* clsPropertyMap::Lookup(std::uint32_t styleID) {
    if (styleID == m_nCachedKey) return m_pCachedEntry;
    const std::int32_t index = IndexOf(styleID);
    if (index < 0) return nullptr;
    m_nCachedKey = styleID;
    m_pCachedEntry = PairAt(index).entry;
    return m_pCachedEntry;
}

const clsProperty* clsPropertyMap::LookupChained(std::uint32_t styleID) {
    // One round more than the map has pairs: a chain of references through distinct IDs
    // that ends at an absent ID then still ends, and only a chain that meets an ID again
    // uses up every round.
    const std::int32_t rounds = GetCount() + 1;
    const clsProperty* e = nullptr;
    for (std::int32_t i = 0; i < rounds; ++i) {
        e = Lookup(styleID);
        if (!e) return &m_DefaultProperty;
        if (!e->IsReference()) return e;
        styleID = e->GetReference();
    }
    CORE_REPORT(CORE_ERROR, "Appears to be circular ref in property map!");
    return &m_DefaultProperty;
}

std::uint32_t clsPropertyMap::NextKey(std::uint32_t styleID) const {
    const std::int32_t count = GetCount();
    if (count == 0) return 0;
    if (styleID == 0) return PairAt(0).styleID;
    const std::int32_t index = IndexOf(styleID);
    if (index < 0 || index + 1 >= count) return 0;
    return PairAt(index + 1).styleID;
}

clsList* clsPropertyMap::CopyList(clsList* source) const {
    // Each element gives its first four bytes: a source of smaller elements has none to give.
    if (!source || source->GetElementSize() < 4) return nullptr;
    auto copy = std::make_unique<clsList>(static_cast<std::int16_t>(4), nullptr);
    copy->AddList(source);
    if (copy->GetCount() != source->GetCount()) {
        // A list lacking entries would pass for the whole: drop it.
        CORE_REPORT(CORE_ERROR, "AddAll doesn't work!");
        return nullptr;
    }
    return copy.release();
}
