/*
 * Holds what the automation objects share: raising errors with a description, reading optional
 * arguments, converting between interface and core units, and building the OrbelCore type library.
 * The library is filled by static entry objects in the units that define interfaces, classes and
 * enumerations. Each entry inserts its description in name order and republishes the lists, which
 * the lookup functions at the end then read.
 */
#include "core/automation/OABASE.h"

#include <cstdint>
#include <ctime>

#include <algorithm>
#include <cstring>

#include "core/automation/OAPOINT.h"
#include "core/view/CORESTR.h"

using namespace platform::com;

// ---- Errors ----

HRESULT RaiseCoreError(std::int32_t stringId, const CLSID* coclass) {
    ErrorRecord record;
    record.guid = GUID_NULL;
    record.description = LoadCoreString(stringId);
    if (record.description.empty()) record.description = "Unknown Error";
    // The engine registers program names only for classes outside programs create, none of
    // which raises through here, so the source stays unset.
    (void)coclass;
    set_error_info(make_error_info(record));
    // The low 16 bits of the string ID become the error code, and the mask keeps a larger ID out
    // of the upper half. ID 512 is 0x200, which gives 0x80040200, the "Invalid object" result.
    return make_hresult(0x80040000u | (static_cast<std::uint32_t>(stringId) & 0xFFFFu));
}

HRESULT RaiseInvalidObject(const CLSID& coclass) { return RaiseCoreError(512, &coclass); }

// ---- Conversions ----

BSTR AnsiToBSTR(std::string_view text) { return bstr_from_utf8(text); }

namespace {

// A missing argument yields the fallback and counts as success. One that does not convert to Vt
// returns false and leaves *out unchanged, so callers must test the result before using it.
template <platform::com::VARTYPE Vt, class T, class Take>
bool ReadOptional(const VARIANT& value, T fallback, T* out, Take take) {
    if (VariantIsMissing(value)) {
        *out = fallback;
        return true;
    }
    // Converted into a local, so the caller's argument keeps its own type and value.
    platform::com::Variant read;
    if (FAILED(platform::com::VariantChangeType(&read, &value, 0, Vt))) return false;
    *out = take(read);
    return true;
}

}  // namespace

IUnknown* ObjectInVariant(const VARIANT& value) {
    using namespace platform::com;
    // Looks through one level of reference to another VARIANT. The pointer returned is borrowed:
    // no reference is added, so it is good only while the argument holds the object.
    const VARIANT* v = value.vt == (VT_BYREF | VT_VARIANT) && value.pvarVal ? value.pvarVal : &value;
    switch (v->vt) {
        case VT_DISPATCH: return v->pdispVal;
        case VT_UNKNOWN: return v->punkVal;
        case VT_BYREF | VT_DISPATCH: return v->ppdispVal ? *v->ppdispVal : nullptr;
        case VT_BYREF | VT_UNKNOWN: return v->ppunkVal ? *v->ppunkVal : nullptr;
        default: return nullptr;
    }
}

bool ReadOptionalLong(const VARIANT& value, std::int32_t fallback, std::int32_t* out) {
    return ReadOptional<platform::com::VT_I4>(value, fallback, out, [](const VARIANT& v) { return v.lVal; });
}

bool ReadOptionalDouble(const VARIANT& value, double fallback, double* out) {
    return ReadOptional<platform::com::VT_R8>(value, fallback, out, [](const VARIANT& v) { return v.dblVal; });
}

bool OleDateToStampSeconds(double date, std::uint32_t* seconds) {
    const std::time_t time = OleDateToTime(date);
    // Only 0 to 4294967295 fits the unsigned 32-bit stamp. Anything outside is refused with
    // *seconds untouched, instead of wrapping to a wrong date.
    if (time < 0 || static_cast<std::uint64_t>(time) > UINT32_MAX) return false;
    *seconds = static_cast<std::uint32_t>(time);
    return true;
}

// A null ordinate is a marker, not a length, so it passes unscaled; multiplying would turn it into
// an ordinary number. With a factor of 1000, 2.5 becomes 2500 here and 2.5 again on the way back.
double ToCoreUnits(double value) { return IsNullOrdinate(value) ? value : value * GetUnitFactor(); }
double ToInterfaceUnits(double value) { return IsNullOrdinate(value) ? value : value / GetUnitFactor(); }

double ToInterfaceArea(double value) {
    const double factor = GetUnitFactor();
    // An area scales by the square of the factor: with a factor of 1000, 3000000 core units become
    // 3.
    return value / (factor * factor);
}

clsDPoint CorePointFromXY(double x, double y) {
    // Only x and y are converted; the third ordinate is left unassigned.
    return clsDPoint(ToCoreUnits(x), ToCoreUnits(y), UNASSIGNED_DOUBLE, DEFAULT_PRECISION);
}

// ---- The OrbelCore type library ----

namespace {

constexpr EnumValue kMapConstantValues[] = {
    {"mapUnassignedLong", mapUnassignedLong},
    {"mapUnassignedID", mapUnassignedID},
    {"mapUnassignedDouble", mapUnassignedDouble},
    {"mapUnassignedZ", mapUnassignedZ},
};
constexpr EnumDesc kMapConstants{"MapConstants", kMapConstantValues};
const clsOrbelCoreEntry kMapConstantsEntry(kMapConstants);

// What the registrars gave, kept in name order so the library reads the same whatever order
// the units load in. The library's lists are re-pointed at each registration, so it is whole
// at any time (the module state holds it from load on).
struct OrbelCoreRegistry {
    std::vector<clsOrbelCoreInterface> interfaces;
    // Derived from interfaces at each Publish, because the library lists bare descriptions while
    // the registry also keeps the member table functions.
    std::vector<const InterfaceDesc*> interfaceDescs;
    std::vector<CoClassDesc> coclasses;
    std::vector<EnumDesc> enums;
    TypeLibDesc lib{"OrbelCore", LIBID_OrbelCore, 1, 0, 0x409, "Orbel GIS Core 1.0"};

    template <class T, class Name>
    static void Insert(std::vector<T>& list, T entry, Name name) {
        // upper_bound places an entry after those of an equal name, so equal names keep the order
        // they registered in. Names compare byte by byte, so capitals sort before small letters.
        const auto at = std::upper_bound(list.begin(), list.end(), entry, [&](const T& a, const T& b) {
            return std::strcmp(name(a), name(b)) < 0;
        });
        list.insert(at, entry);
    }
    // Must follow every insertion, since a growing vector may move its storage and leave the
    // library's lists pointing at the old one.
    void Publish() {
        interfaceDescs.clear();
        for (const clsOrbelCoreInterface& entry : interfaces) interfaceDescs.push_back(entry.itf);
        lib.coclasses = coclasses;
        lib.interfaces = interfaceDescs;
        lib.enums = enums;
    }
};

OrbelCoreRegistry& CoreLibraryRegistry() {
    // Made on first use, because entries in other units may register during load before this
    // unit's own statics are initialised.
    static OrbelCoreRegistry registry;
    return registry;
}

}  // namespace

clsOrbelCoreEntry::clsOrbelCoreEntry(const InterfaceDesc& itf, const MemberTable& (*members)()) {
    OrbelCoreRegistry& registry = CoreLibraryRegistry();
    // Only the address of the description is kept, so it must outlive the registry's use of it;
    // class and enumeration descriptions are copied instead.
    OrbelCoreRegistry::Insert(registry.interfaces, clsOrbelCoreInterface{&itf, members},
                              [](const clsOrbelCoreInterface& e) { return e.itf->name; });
    registry.Publish();
}

clsOrbelCoreEntry::clsOrbelCoreEntry(const CoClassDesc& coclass) {
    OrbelCoreRegistry& registry = CoreLibraryRegistry();
    OrbelCoreRegistry::Insert(registry.coclasses, coclass, [](const CoClassDesc& e) { return e.name; });
    registry.Publish();
}

clsOrbelCoreEntry::clsOrbelCoreEntry(const EnumDesc& enumeration) {
    OrbelCoreRegistry& registry = CoreLibraryRegistry();
    OrbelCoreRegistry::Insert(registry.enums, enumeration, [](const EnumDesc& e) { return e.name; });
    registry.Publish();
}

const TypeLibDesc& OrbelCoreTypeLib() { return CoreLibraryRegistry().lib; }

// Returns a copy, so a caller's list does not change with later registrations, unlike the library
// reference above.
std::vector<clsOrbelCoreInterface> OrbelCoreInterfaces() { return CoreLibraryRegistry().interfaces; }

// A linear search over the registered interfaces; null when none has this identifier.
const InterfaceDesc* FindOrbelCoreInterface(REFIID iid) {
    for (const InterfaceDesc* itf : OrbelCoreTypeLib().interfaces)
        if (itf->iid == iid) return itf;
    return nullptr;
}
