// The DGN import module (DESIGNFILE_IN.DLL): its one class DGNImporter, its registry script
// and its type library.
#include <filesystem>
#include <new>

#include "modules/designfile_in/DGNIMP.h"
#include "platform/com/factory.h"
#include "platform/com/typelib.h"

namespace designfile {
namespace {

using namespace platform::com;

// The importer as the module hands it out: it keeps the module loaded while it lives.
class ModuleImporter final : public DGNImporter {
public:
    ModuleImporter(ModuleState& module, const std::string& folder, IUnknown* outer)
        : DGNImporter(folder, outer), m_Lock(module) {}

private:
    ModuleLock m_Lock;
};

// On success the caller receives the inner IUnknown with one reference added here. When allocation
// fails, the exception is turned into E_OUTOFMEMORY before *object is assigned, so the caller's
// pointer keeps its earlier value and must not be used.
HRESULT MakeImporter(ModuleState& module, IUnknown* outer, IUnknown** object) {
    try {
        const std::string path = module.path();
        // The folder is where the importer first looks for its settings file. A module at
        // C:\Orbel\Modules\DESIGNFILE_IN.DLL gives C:\Orbel\Modules, while an empty path gives an
        // empty folder, which makes the importer fall back to the bare settings name.
        const std::string folder = path.empty() ? std::string() : std::filesystem::path(path).parent_path().string();
        // Aggregated, the outer object holds the inner IUnknown.
        *object = (new ModuleImporter(module, folder, outer))->Inner();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    (*object)->AddRef();
    return S_OK;
}

// This text goes into the registry script four times as a key or value, while the class table uses
// the binary CLSID_DGNImporter. Both must name the same class, or a client would look up one
// identifier and the module would answer to another.
#define DESIGNFILE_IN_CLSID "{AC42149D-5264-81B2-A903-7F9C1886E109}"
#define DESIGNFILE_IN_LIBID "{2A7CE7A0-9A42-817D-A2F0-7A58F62238F8}"
// The class and program keys are replaced on registration; SOFTWARE, Orbel, Modules,
// Categories and CLSID stay when the module is unregistered.
constexpr const char* kScript =
    "HKCR\n"
    "{\n"
    "    ForceRemove DESIGNFILE_IN.1 = s 'DGNImporter Class'\n"
    "    {\n"
    "        CLSID = s '" DESIGNFILE_IN_CLSID "'\n"
    "    }\n"
    "    ForceRemove DESIGNFILE_IN = s 'DGNImporter Class'\n"
    "    {\n"
    "        CLSID = s '" DESIGNFILE_IN_CLSID "'\n"
    "        CurVer = s 'DESIGNFILE_IN.1'\n"
    "    }\n"
    "    NoRemove CLSID\n"
    "    {\n"
    "        ForceRemove " DESIGNFILE_IN_CLSID " = s 'DGNImporter Class'\n"
    "        {\n"
    "            ProgID = s 'DESIGNFILE_IN.1'\n"
    "            VersionIndependentProgID = s 'DESIGNFILE_IN'\n"
    "            InprocServer32 = s '%MODULE%'\n"
    "            {\n"
    "                val ThreadingModel = s 'Apartment'\n"
    "            }\n"
    "            TypeLib = s '" DESIGNFILE_IN_LIBID "'\n"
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
    "                DESIGNFILE_IN\n"
    "                {\n"
    "                    val DESIGNFILE_IN = s '" DESIGNFILE_IN_CLSID "'\n"
    "                    DESIGNFILE_IN\n"
    "                    {\n"
    "                        FileFormats = s 'DGN|*.dgn'\n"
    "                    }\n"
    "                }\n"
    "            }\n"
    "            NoRemove Categories\n"
    "            {\n"
    "                Import\n"
    "                {\n"
    "                    val DESIGNFILE_IN = s '" DESIGNFILE_IN_CLSID "'\n"
    "                }\n"
    "            }\n"
    "        }\n"
    "    }\n"
    "}\n";

// The binary form of DESIGNFILE_IN_LIBID: the two must be changed together, because the script
// registers the text and the library description carries this value.
constexpr GUID LIBID_DESIGNFILE_IN{0x2A7CE7A0, 0x9A42, 0x817D, {0xA2, 0xF0, 0x7A, 0x58, 0xF6, 0x22, 0x38, 0xF8}};
constexpr CoClassDesc coclasses[] = {{"DGNImporter", CLSID_DGNImporter, true, {}, "DGNImporter Class"}};
constexpr TypeLibDesc library{"DESIGNFILE_IN", LIBID_DESIGNFILE_IN, 1, 0, 0x409, "Orbel DesignFile_IN Module", coclasses};

// Ties the class identifier to its factory function and registration script. A further class would
// need its own row here and its own entry in coclasses.
const ModuleClass classes[] = {
    {CLSID_DGNImporter, &MakeImporter, true, kScript},
};

}  // namespace
}  // namespace designfile

// The macro stands outside the namespaces, so both tables are named in full; the unnamed namespace
// inside designfile does not hide them within this source file.
ORB_COM_MODULE(designfile::classes, &designfile::library)
