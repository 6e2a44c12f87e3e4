#include "core/automation/OABASE.h"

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
    return make_hresult(0x80040000u | (static_cast<std::uint32_t>(stringId) & 0xFFFFu));
}

HRESULT RaiseInvalidObject(const CLSID& coclass) { return RaiseCoreError(512, &coclass); }

// ---- Conversions ----

BSTR AnsiToBSTR(std::string_view text) { return bstr_from_utf8(text); }

double ToCoreUnits(double value) { return IsNullOrdinate(value) ? value : value * GetUnitFactor(); }
double ToInterfaceUnits(double value) { return IsNullOrdinate(value) ? value : value / GetUnitFactor(); }

double ToInterfaceArea(double value) {
    const double factor = GetUnitFactor();
    return value / (factor * factor);
}

clsDPoint CorePointFromXY(double x, double y) {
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

// What the registrars gave, and the library built from it on first request (after every
// unit's registrars have run at load).
struct OrbelCoreRegistry {
    std::vector<clsOrbelCoreInterface> interfaces;
    std::vector<const InterfaceDesc*> interfaceDescs;
    std::vector<CoClassDesc> coclasses;
    std::vector<EnumDesc> enums;
    TypeLibDesc lib{"OrbelCore", LIBID_OrbelCore, 1, 0};
    bool built = false;

    void Build() {
        if (built) return;
        built = true;
        auto byName = [](const char* a, const char* b) { return std::strcmp(a, b) < 0; };
        std::sort(interfaces.begin(), interfaces.end(),
                  [&](const clsOrbelCoreInterface& a, const clsOrbelCoreInterface& b) {
                      return byName(a.itf->name, b.itf->name);
                  });
        std::sort(coclasses.begin(), coclasses.end(),
                  [&](const CoClassDesc& a, const CoClassDesc& b) { return byName(a.name, b.name); });
        std::sort(enums.begin(), enums.end(), [&](const EnumDesc& a, const EnumDesc& b) { return byName(a.name, b.name); });
        for (const clsOrbelCoreInterface& entry : interfaces) interfaceDescs.push_back(entry.itf);
        lib.coclasses = coclasses;
        lib.interfaces = interfaceDescs;
        lib.enums = enums;
    }
};

OrbelCoreRegistry& Registry() {
    static OrbelCoreRegistry registry;
    return registry;
}

}  // namespace

clsOrbelCoreEntry::clsOrbelCoreEntry(const InterfaceDesc& itf, const MemberTable& (*members)()) {
    Registry().interfaces.push_back({&itf, members});
}

clsOrbelCoreEntry::clsOrbelCoreEntry(const CoClassDesc& coclass) { Registry().coclasses.push_back(coclass); }

clsOrbelCoreEntry::clsOrbelCoreEntry(const EnumDesc& enumeration) { Registry().enums.push_back(enumeration); }

const TypeLibDesc& OrbelCoreTypeLib() {
    OrbelCoreRegistry& registry = Registry();
    registry.Build();
    return registry.lib;
}

std::vector<clsOrbelCoreInterface> OrbelCoreInterfaces() {
    OrbelCoreRegistry& registry = Registry();
    registry.Build();
    return registry.interfaces;
}

const InterfaceDesc* FindOrbelCoreInterface(REFIID iid) {
    for (const InterfaceDesc* itf : OrbelCoreTypeLib().interfaces)
        if (itf->iid == iid) return itf;
    return nullptr;
}
