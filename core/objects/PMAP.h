// The property map: the document's registry of the display properties that style IDs stand
// for. A reference property holds only a style ID; drawing and queries resolve it here.
#pragma once

#include <cstdint>

#include "core/export.h"
#include "core/objects/PROPERTY.h"
#include "orbel/BASEKITS_SORTED.h"

// One pair of the map, ordered by style ID. The ID comes first, so a list copied from the
// map into 4-byte elements holds its keys.
struct clsPropertyMapPair {
    std::uint32_t styleID;
    clsProperty* entry;  // owned by the map
};

// Ascending style IDs.
ORBEL_API int ComparePropertyKeys(const void* a, const void* b, std::intptr_t context);

// A sorted list of (style ID, owned property) pairs, a style ID at most once, never 0, with
// a one-entry cache of the last lookup or store.
class ORBEL_API clsPropertyMap : public clsSortedList {
public:
    clsPropertyMap();
    // Deletes every entry.
    ~clsPropertyMap() override;
    clsPropertyMap(const clsPropertyMap&) = delete;
    clsPropertyMap& operator=(const clsPropertyMap&) = delete;

    // Makes an entry for the ID when it has none (a null property), assigns the property to
    // it when one is given, and gives it sequence 63. ID 0 is never stored.
    void Set(std::uint32_t styleID, const clsProperty* property);
    // The entry stored for the ID, or none.
    clsProperty* Lookup(std::uint32_t styleID);
    using clsSortedList::Lookup;
    // The property the ID stands for, following entries that are themselves references.
    // An absent ID, and a chain that comes back on itself (reported once), answer the
    // default property; never none.
    const clsProperty* LookupChained(std::uint32_t styleID);
    const clsProperty* Resolve(std::uint32_t styleID) { return LookupChained(styleID); }
    // Style IDs in ascending order: 0 gives the first, a stored ID the one after it; 0
    // after the last and for an ID that is not stored.
    std::uint32_t NextKey(std::uint32_t styleID) const;
    // A new list of 4-byte elements with the first four bytes of every element of the
    // source (of the map itself: its style IDs). None when it cannot be made whole: a copy
    // that comes out short is reported and dropped. The caller owns it.
    clsList* CopyList(clsList* source) const;

    // The answer for IDs the map does not hold: a null property with sequence 63.
    const clsProperty& GetDefaultProperty() const { return m_DefaultProperty; }

private:
    // The index of the ID's pair, or -1.
    std::int32_t IndexOf(std::uint32_t styleID) const;
    clsPropertyMapPair PairAt(std::int32_t index) const;

    std::uint32_t m_nCachedKey = 0;
    clsProperty* m_pCachedEntry = nullptr;
    clsProperty m_DefaultProperty;
};
