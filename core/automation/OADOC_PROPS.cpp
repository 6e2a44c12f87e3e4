// The class, reference and font property members of MapDocument: the application's class
// properties, the document's property sets and property map, its markup counters and
// filter mask, and its font map.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/automation/OADOC_internal.h"
#include "core/automation/OAEVENT.h"
#include "core/automation/OARENDER.h"
#include "core/document/COREDOC.h"
#include "core/objects/PMAP.h"
#include "core/view/COREAPP.h"
#include "core/view/FMAP.h"
#include "platform/com/bstr.h"

namespace com = platform::com;

// ---- The font map ----

HRESULT clsMapDocument::MapFont(std::int32_t Code, BSTR LogicalFontName, BSTR PhysicalFontName) {
    return Member([&](clsCoreDoc& doc) {
        // The font map takes UTF-8, so each name is converted from the host's BSTR first. The
        // lookups below convert in the same way, which keeps the names comparable.
        doc.GetFontMap()->MapFont(Code, com::bstr_to_utf8(LogicalFontName), com::bstr_to_utf8(PhysicalFontName));
        return S_OK;
    });
}

HRESULT clsMapDocument::get_LogicalFonts(IStrings** pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        auto names = std::make_unique<clsStringList>();
        doc.GetFontMap()->GetLogicalFonts(names.get());
        *pVal = NewStringsCollection(names.get(), true);
        // The collection owns the names once it is made, so the unique_ptr lets go only then;
        // without a collection it frees them itself.
        if (*pVal) names.release();
        return S_OK;
    });
}

HRESULT clsMapDocument::get_PhysicalFonts(IStrings** pVal) {
    return Member(pVal, [&](clsCoreDoc&) {
        *pVal = nullptr;
        // The result has been set to null before the failure is reported, so a host that ignores
        // the error does not find a stale pointer.
        return E_NOTIMPL;
    });
}

HRESULT clsMapDocument::get_LogicalFontCode(BSTR LogicalFontName, std::int32_t* pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        *pVal = doc.GetFontMap()->FindFontCode(com::bstr_to_utf8(LogicalFontName));
        return S_OK;
    });
}

HRESULT clsMapDocument::get_PhysicalFontCode(BSTR PhysicalFontName, std::int32_t* pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        *pVal = doc.GetFontMap()->GetPhysicalFontCode(com::bstr_to_utf8(PhysicalFontName));
        return S_OK;
    });
}

// ---- Property sets and class properties ----

HRESULT clsMapDocument::PropertyChanged(std::int32_t PropertySet) {
    return Member([&](clsCoreDoc& doc) {
        doc.PropertyChanged(PropertySet, nullptr, 0);
        return S_OK;
    });
}

HRESULT clsMapDocument::get_CurrentSequence(std::int32_t* pVal) {
    // The caller must load the property set into the variable before the call, because it is read
    // before it is overwritten. The answer is never negative: a sequence of -1 comes out as 65535.
    return Member(pVal, [&](clsCoreDoc& doc) {
        // The set comes in where the sequence goes out; 16 bits, so "none" reads 0xFFFF.
        *pVal = static_cast<std::uint16_t>(doc.GetCurrentSequence(*pVal));
        return S_OK;
    });
}

HRESULT clsMapDocument::GetClassProperty(std::int32_t PropertySet, std::int32_t ClassID, IMapProperty** pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        *pVal = nullptr;
        clsCoreApp* app = GetCoreApp();
        // Class properties belong to the application and not to the document, so without an
        // application there is nothing to give, and null goes out with S_OK.
        if (!app) return S_OK;
        clsProperty* property = app->TakeClassProperty(PropertySet, ClassID);
        // The override and the sequence flags are set before the property is wrapped, so the host
        // never sees it without them.
        property->SetOverride(false);
        property->SetLowFlags(PROPERTY_ANY_SEQUENCE);
        *pVal = NewMapProperty(property, &doc);
        return S_OK;
    });
}

HRESULT clsMapDocument::RegisterPropertySet(std::int32_t PropertySet) {
    return Member([&](clsCoreDoc& doc) {
        doc.RegisterPropertySet(PropertySet);
        return S_OK;
    });
}

HRESULT clsMapDocument::get_RegisteredPropertySets(IIntegers** pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        *pVal = OwnedIntegers(doc.GetRegisteredPropertySets());
        return S_OK;
    });
}

HRESULT clsMapDocument::CommitPropertySets() {
    return Member([&](clsCoreDoc& doc) {
        const clsPropertyList* table = doc.GetPropertyMap();
        // The sets are committed only while the property map is missing or empty. Once it has an
        // entry, a further call changes nothing and still answers S_OK, so the host may repeat it.
        if (!table || table->GetCount() == 0) doc.CommitPropertySets();
        return S_OK;
    });
}

// ---- Reference properties ----

HRESULT clsMapDocument::RegisterReferenceProperty(std::int32_t Reference, IMapProperty** pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        clsPropertyMap* map = doc.GetReferenceProperties();
        // Keys are unsigned in the map, and the cast keeps the bits: reference -1 is key
        // 4294967295. The other reference members cast alike, so they all reach the same entry.
        const auto key = static_cast<std::uint32_t>(Reference);
        map->Set(key, nullptr);
        // Set is given no property, so the entry is fetched back from the map, and what the host
        // gets is a wrapper on the entry the map holds.
        clsProperty* entry = map->Lookup(key);
        *pVal = entry ? NewMapProperty(entry, &doc) : nullptr;
        return S_OK;
    });
}

HRESULT clsMapDocument::GetReferenceProperty(std::int32_t Reference, IMapProperty** pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        // Only looks up and registers nothing: an unknown reference gives null with S_OK.
        clsProperty* entry = doc.GetReferenceProperties()->Lookup(static_cast<std::uint32_t>(Reference));
        *pVal = entry ? NewMapProperty(entry, &doc) : nullptr;
        return S_OK;
    });
}

HRESULT clsMapDocument::GetNextReference(std::int32_t Reference, std::int32_t* pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        *pVal = static_cast<std::int32_t>(doc.GetReferenceProperties()->NextKey(static_cast<std::uint32_t>(Reference)));
        return S_OK;
    });
}

HRESULT clsMapDocument::get_PropertyReferences(IIntegers** pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        // OwnedIntegers takes over whatever it is given, so it gets the result of CopyList and not
        // the map, which the document still uses.
        clsPropertyMap* map = doc.GetReferenceProperties();
        *pVal = OwnedIntegers(map->CopyList(map));
        return S_OK;
    });
}

HRESULT clsMapDocument::get_IsReferencePropertyRegistered(std::int32_t ref, VARIANT_BOOL* pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        // The test is whether a property is held for the key; its contents play no part.
        const bool held = doc.GetReferenceProperties()->Lookup(static_cast<std::uint32_t>(ref)) != nullptr;
        *pVal = ToVariantBool(held);
        return S_OK;
    });
}

// ---- Markup ----

HRESULT clsMapDocument::RefreshMarkup(std::int16_t EventIndex) {
    return Member([&](clsCoreDoc& doc) {
        doc.RefreshMarkup(EventIndex);
        return S_OK;
    });
}

HRESULT clsMapDocument::get_MarkupFilterMask(std::int32_t* pVal) {
    return Member(pVal, [&](clsCoreDoc& doc) {
        *pVal = static_cast<std::int32_t>(doc.GetMarkupFilterMask());
        return S_OK;
    });
}

HRESULT clsMapDocument::put_MarkupFilterMask(std::int32_t value) {
    return Member([&](clsCoreDoc& doc) {
        // The cast undoes the one in the getter, so a mask that was read can be written back
        // unchanged, and -1 sets all 32 bits.
        doc.SetMarkupFilterMask(static_cast<std::uint32_t>(value));
        return S_OK;
    });
}
