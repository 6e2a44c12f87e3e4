// The pen-plotter import module (PENPLOT_IN.DLL): its one class HPGLImporter, its registry
// script and its type library.
#include <filesystem>
#include <new>

#include "modules/penplot_in/HPGLIMP.h"
#include "platform/com/factory.h"
#include "platform/com/typelib.h"

namespace penplot {
namespace {

using namespace platform::com;

// The importer as the module hands it out: it keeps the module loaded while it lives.
class ModuleImporter final : public HPGLImporter {
public:
    // The base is constructed before m_Lock, so the settings are already read when the lock is
    // taken, and an exception from the base leaves no lock behind.
    ModuleImporter(ModuleState& module, const std::string& folder) : HPGLImporter(folder), m_Lock(module) {}

private:
    // Needs no release call of its own: HPGLImporter's destructor is virtual, so a delete through
    // the base pointer still destroys this member.
    ModuleLock m_Lock;
};

// Hands out the object with one reference that belongs to the caller: the importer's count starts
// at 0 and the AddRef after the try block makes it 1. The unnamed second argument is ignored.
HRESULT MakeImporter(ModuleState& module, IUnknown*, IUnknown** object) {
    try {
        const std::string path = module.path();
        // An empty module path gives an empty folder; otherwise the file name is cut off, so
        // /opt/orbel/PENPLOT_IN.DLL gives /opt/orbel.
        const std::string folder = path.empty() ? std::string() : std::filesystem::path(path).parent_path().string();
        *object = static_cast<IMapImportFilter*>(new ModuleImporter(module, folder));
    } catch (const std::bad_alloc&) {
        // The assignment comes after the allocation, so *object is untouched on this path.
        return E_OUTOFMEMORY;
    }
    (*object)->AddRef();
    return S_OK;
}

// Macros, because the script joins them to neighbouring string literals. The text must spell the
// same identifier as CLSID_HPGLImporter, and the next one the same as LIBID_PENPLOT_IN; the
// compiler does not compare the two forms.
#define PENPLOT_IN_CLSID "{B3BFC6EF-59F6-EEAD-5D3D-607D083265FB}"
#define PENPLOT_IN_LIBID "{FDF2AEFD-9976-D998-5F01-38D0FBC3BD4A}"
// The class and program keys are replaced on registration; SOFTWARE, Orbel, Modules,
// Categories and CLSID stay when the module is unregistered.
constexpr const char* kScript =
    "HKCR\n"
    "{\n"
    "    ForceRemove PENPLOT_IN.1 = s 'HPGL Import Class'\n"
    "    {\n"
    "        CLSID = s '" PENPLOT_IN_CLSID "'\n"
    "    }\n"
    "    ForceRemove PENPLOT_IN = s 'HPGL Import Class'\n"
    "    {\n"
    "        CLSID = s '" PENPLOT_IN_CLSID "'\n"
    "        CurVer = s 'PENPLOT_IN.1'\n"
    "    }\n"
    "    NoRemove CLSID\n"
    "    {\n"
    "        ForceRemove " PENPLOT_IN_CLSID " = s 'HPGL Import Class'\n"
    "        {\n"
    "            ProgID = s 'PENPLOT_IN.1'\n"
    "            VersionIndependentProgID = s 'PENPLOT_IN'\n"
    "            InprocServer32 = s '%MODULE%'\n"
    "            {\n"
    "                val ThreadingModel = s 'Apartment'\n"
    "            }\n"
    "            TypeLib = s '" PENPLOT_IN_LIBID "'\n"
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
    "                PENPLOT_IN\n"
    "                {\n"
    "                    val PENPLOT_IN = s '" PENPLOT_IN_CLSID "'\n"
    "                    PENPLOT_IN\n"
    "                    {\n"
    "                        FileFormats = s 'HPGL|*.hpg;*.hgl;*.plt'\n"
    "                    }\n"
    "                }\n"
    "            }\n"
    "            NoRemove Categories\n"
    "            {\n"
    "                Import\n"
    "                {\n"
    "                    val PENPLOT_IN = s '" PENPLOT_IN_CLSID "'\n"
    "                }\n"
    "            }\n"
    "        }\n"
    "    }\n"
    "}\n";

constexpr GUID LIBID_PENPLOT_IN{0xFDF2AEFD, 0x9976, 0xD998, {0x5F, 0x01, 0x38, 0xD0, 0xFB, 0xC3, 0xBD, 0x4A}};
constexpr CoClassDesc coclasses[] = {{"HPGLImporter", CLSID_HPGLImporter, true, {}, "HPGL Import Class"}};
// The 1, 0 is the version that the script registers as '1.0', so the two change together.
constexpr TypeLibDesc library{"PENPLOT_IN", LIBID_PENPLOT_IN, 1, 0, 0x409, "Orbel HPGL Module", coclasses};

const ModuleClass classes[] = {
    {CLSID_HPGLImporter, &MakeImporter, false, kScript},
};

}  // namespace
}  // namespace penplot

// Stands outside the namespaces, so both names are qualified; members of the unnamed namespace are
// still found through penplot:: in this translation unit.
ORB_COM_MODULE(penplot::classes, &penplot::library)
