// The DGN export module (DESIGNFILE_OUT.DLL): its one class DGNExporter, its registry script
// and its type library.
#include <new>

#include "modules/designfile_out/DGNEXP.h"
#include "platform/com/factory.h"
#include "platform/com/typelib.h"

namespace designfile_out {
namespace {

using namespace platform::com;

// The exporter as the module hands it out: it keeps the module loaded while it lives.
class ModuleExporter final : public DGNExporter {
public:
    // The module reference is taken while the object is built, so a living exporter always holds
    // its lock.
    explicit ModuleExporter(ModuleState& module) : m_Lock(module) {}

private:
    // DGNExporter::Release deletes through the base class; its virtual destructor is what makes
    // that delete reach this member and give the lock back.
    ModuleLock m_Lock;
};

// On success the caller owns exactly one reference to the new exporter. On either error return the
// output pointer is left as it was.
HRESULT MakeExporter(ModuleState& module, IUnknown* outer, IUnknown** object) {
    // The exporter has no inner unknown to delegate to an outer object, so aggregation is refused
    // before anything is allocated.
    if (outer) return CLASS_E_NOAGGREGATION;
    try {
        *object = static_cast<IMapExportFilter*>(new ModuleExporter(module));
    } catch (const std::bad_alloc&) {
        // A C++ exception must not cross the COM boundary, so a failed allocation becomes a result
        // code here.
        return E_OUTOFMEMORY;
    }
    (*object)->AddRef();
    // The exporter is built with a count of zero, so the AddRef above makes the caller's reference
    // the first; without it the first AddRef and Release pair would delete the object.
    return S_OK;
}

// Both identifiers are macros so that the script can join them to its literals. This text must
// stay equal to CLSID_DGNExporter in DGNEXP.h, or the registry would name a class the table below
// does not offer.
#define DESIGNFILE_OUT_CLSID "{621AA5E3-418D-FCDE-5D3D-607D083265FB}"
#define DESIGNFILE_OUT_LIBID "{70C1C81E-F577-1EAD-5F01-38D0FBC3BD4A}"
// The class and program keys are replaced on registration; SOFTWARE, Orbel, Modules,
// Categories and CLSID stay when the module is unregistered.
constexpr const char* kScript =
    "HKCR\n"
    "{\n"
    "    ForceRemove DESIGNFILE_OUT.1 = s 'DGN Export Class'\n"
    "    {\n"
    "        CLSID = s '" DESIGNFILE_OUT_CLSID "'\n"
    "    }\n"
    "    ForceRemove DESIGNFILE_OUT = s 'DGN Export Class'\n"
    "    {\n"
    "        CLSID = s '" DESIGNFILE_OUT_CLSID "'\n"
    "        CurVer = s 'DESIGNFILE_OUT.1'\n"
    "    }\n"
    "    NoRemove CLSID\n"
    "    {\n"
    "        ForceRemove " DESIGNFILE_OUT_CLSID " = s 'DGN Export Class'\n"
    "        {\n"
    "            ProgID = s 'DESIGNFILE_OUT.1'\n"
    "            VersionIndependentProgID = s 'DESIGNFILE_OUT'\n"
    "            InprocServer32 = s '%MODULE%'\n"
    "            {\n"
    "                val ThreadingModel = s 'Apartment'\n"
    "            }\n"
    "            TypeLib = s '" DESIGNFILE_OUT_LIBID "'\n"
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
    "                DESIGNFILE_OUT\n"
    "                {\n"
    "                    val DESIGNFILE_OUT = s '" DESIGNFILE_OUT_CLSID "'\n"
    "                    DESIGNFILE_OUT\n"
    "                    {\n"
    "                        FileFormats = s 'DGN|*.dgn'\n"
    "                    }\n"
    "                }\n"
    "            }\n"
    "            NoRemove Categories\n"
    "            {\n"
    "                Export\n"
    "                {\n"
    "                    val DESIGNFILE_OUT = s '" DESIGNFILE_OUT_CLSID "'\n"
    "                }\n"
    "            }\n"
    "        }\n"
    "    }\n"
    "}\n";

// The binary form of DESIGNFILE_OUT_LIBID; the two must be changed together.
constexpr GUID LIBID_DESIGNFILE_OUT{0x70C1C81E, 0xF577, 0x1EAD, {0x5F, 0x01, 0x38, 0xD0, 0xFB, 0xC3, 0xBD, 0x4A}};
constexpr CoClassDesc coclasses[] = {{"DGNExporter", CLSID_DGNExporter, true, {}, "DGN Export Class"}};
// The version 1, 0 here and the Version '1.0' in the script describe the same library and have to
// agree.
constexpr TypeLibDesc library{"DESIGNFILE_OUT", LIBID_DESIGNFILE_OUT, 1, 0, 0x409, "Orbel DESIGNFILE_OUT Module", coclasses};

// Ties the class identifier to its factory function and its registry script; a further class of
// this module would need its own entry here.
const ModuleClass classes[] = {
    {CLSID_DGNExporter, &MakeExporter, false, kScript},
};

}  // namespace
}  // namespace designfile_out

// The tables sit in an unnamed namespace, which designfile_out:: reaches only within this source
// file, so this line has to stay here.
ORB_COM_MODULE(designfile_out::classes, &designfile_out::library)
