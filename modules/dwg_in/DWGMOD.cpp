// The CAD drawing import module (DWGMOD.DLL): its one class AutoCADImporter, its registry
// script and its type library.
#include <new>

#include "modules/dwg_in/DWGIMP.h"
#include "platform/com/factory.h"
#include "platform/com/typelib.h"

namespace dwgin {
namespace {

using namespace platform::com;

// The importer as the module hands it out: it keeps the module loaded while it lives.
class ModuleImporter final : public AutoCADImporter {
public:
    ModuleImporter(ModuleState& module, IUnknown* outer) : AutoCADImporter(outer), m_Lock(module) {}

private:
    ModuleLock m_Lock;
};

HRESULT MakeImporter(ModuleState& module, IUnknown* outer, IUnknown** object) {
    try {
        // Aggregated, the outer object holds the inner IUnknown.
        *object = (new ModuleImporter(module, outer))->Inner();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    (*object)->AddRef();
    return S_OK;
}

#define DWGMOD_CLSID "{369D6B40-14C5-D284-BEB8-ABBFBE93869B}"
#define DWGMOD_LIBID "{54A4F33E-B5A8-C994-9A3B-5B76B0F6007C}"
// The class and program keys are replaced on registration; SOFTWARE, Orbel, Modules,
// Categories and CLSID stay when the module is unregistered.
constexpr const char* kScript =
    "HKCR\n"
    "{\n"
    "    ForceRemove DWGMOD.1 = s 'Autocad DWG/DXF Import'\n"
    "    {\n"
    "        CLSID = s '" DWGMOD_CLSID "'\n"
    "    }\n"
    "    ForceRemove DWGMOD = s 'Autocad DWG/DXF Import'\n"
    "    {\n"
    "        CLSID = s '" DWGMOD_CLSID "'\n"
    "        CurVer = s 'DWGMOD.1'\n"
    "    }\n"
    "    NoRemove CLSID\n"
    "    {\n"
    "        ForceRemove " DWGMOD_CLSID " = s 'Autocad DWG/DXF Import'\n"
    "        {\n"
    "            ProgID = s 'DWGMOD.1'\n"
    "            VersionIndependentProgID = s 'DWGMOD'\n"
    "            InprocServer32 = s '%MODULE%'\n"
    "            {\n"
    "                val ThreadingModel = s 'Apartment'\n"
    "            }\n"
    "            TypeLib = s '" DWGMOD_LIBID "'\n"
    "            Version = s '1.0'\n"
    "        }\n"
    "    }\n"
    "}\n"
    "HKLM\n"
    "{\n"
    "    NoRemove SOFTWARE\n"
    "    {\n"
    "        NoRemove Orbel\n"
    "        {\n"
    "            NoRemove Modules\n"
    "            {\n"
    "                DWGMOD\n"
    "                {\n"
    "                    val DWGMOD = s '" DWGMOD_CLSID "'\n"
    "                    DWGMOD\n"
    "                    {\n"
    "                        FileFormats = s 'Autocad|*.dwg;*.dxf'\n"
    "                    }\n"
    "                }\n"
    "            }\n"
    "            NoRemove Categories\n"
    "            {\n"
    "                Import\n"
    "                {\n"
    "                    val DWGMOD = s '" DWGMOD_CLSID "'\n"
    "                }\n"
    "            }\n"
    "        }\n"
    "    }\n"
    "}\n";

constexpr GUID LIBID_DWGMOD{0x54A4F33E, 0xB5A8, 0xC994, {0x9A, 0x3B, 0x5B, 0x76, 0xB0, 0xF6, 0x00, 0x7C}};
constexpr CoClassDesc coclasses[] = {{"AutoCADImporter", CLSID_AutoCADImporter, true, {}, "Autocad DWG/DXF Import"}};
constexpr TypeLibDesc library{"DWGMOD", LIBID_DWGMOD, 1, 0, 0x409, "Orbel AutoCAD Import Module", coclasses};

const ModuleClass classes[] = {
    {CLSID_AutoCADImporter, &MakeImporter, true, kScript},
};

}  // namespace
}  // namespace dwgin

ORB_COM_MODULE(dwgin::classes, &dwgin::library)
