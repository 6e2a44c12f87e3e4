// The pagecomposer module: the control class PageComposer behind its class object, the
// registry script, and the four entry points. Registration first registers the
// "MetaText Servers" category; unregistration leaves it, and the type library, in place.
#include <algorithm>
#include <string>

#include "pagecomposer/PCCONTROL.h"
#include "pagecomposer/PCLINK.h"
#include "platform/com/categories.h"
#include "platform/com/factory.h"
#include "platform/com/object.h"
#include "platform/sys/library.h"

using namespace platform::com;

namespace pagecomposer {
namespace {

HRESULT makeComposer(ModuleState&, IUnknown*, IUnknown** object) {
    *object = (new PageComposer())->identity();
    (*object)->AddRef();
    return S_OK;
}

#define PC_CLSID "{445F06BE-2DD4-9E4F-6645-E0C39D0ACDBC}"
constexpr const char* kScript = R"(
HKCR
{
    PageComposer.PageComposer.1 = s 'PageComposer Class'
    {
        CLSID = s ')" PC_CLSID R"('
    }
    PageComposer.PageComposer = s 'PageComposer Class'
    {
        CLSID = s ')" PC_CLSID R"('
        CurVer = s 'PageComposer.PageComposer.1'
    }
    NoRemove CLSID
    {
        ForceRemove )" PC_CLSID R"( = s 'PageComposer Class'
        {
            ProgID = s 'PageComposer.PageComposer.1'
            VersionIndependentProgID = s 'PageComposer.PageComposer'
            ForceRemove 'Programmable'
            ForceRemove 'Control'
            ForceRemove 'Insertable'
            InprocServer32 = s '%MODULE%'
            {
                val ThreadingModel = s 'Apartment'
            }
            ForceRemove 'ToolboxBitmap32' = s '%MODULE%, 205'
            'MiscStatus' = s '0'
            {
                '1' = s '131473'
            }
            'TypeLib' = s '{2DE29719-B53A-9C0D-6645-E0C39D0ACDBC}'
            'Version' = s '1.0'
        }
    }
}
)";
#undef PC_CLSID

const ModuleClass classes[] = {{CLSID_PageComposer, &makeComposer, false, kScript}};

ModuleState& moduleState() {
    static ModuleState state{classes, &PageComposerLibrary};
    return state;
}

// The library's objects count in the module's state from the start.
const bool g_bCounted = (SetModuleState(&moduleState()), true);

}  // namespace
}  // namespace pagecomposer

PLATFORM_MODULE_ENTRY HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
    return pagecomposer::moduleState().get_class_object(clsid, iid, out);
}

PLATFORM_MODULE_ENTRY HRESULT DllCanUnloadNow() { return pagecomposer::moduleState().can_unload_now(); }

PLATFORM_MODULE_ENTRY HRESULT DllRegisterServer() {
    // The category's result does not decide the registration's.
    std::string description = pagecomposer::kMetaTextServersCategory;
    description.resize(std::min<std::size_t>(description.size(), 128));
    (void)Categories::register_category(pagecomposer::CATID_MetaTextServers, 0x409, description);
    return pagecomposer::moduleState().register_server();
}

PLATFORM_MODULE_ENTRY HRESULT DllUnregisterServer() {
    (void)pagecomposer::moduleState().unregister_server();
    return S_OK;
}

PLATFORM_MODULE_ENTRY const TypeLibDesc* orb_type_library() { return pagecomposer::moduleState().typelib(); }
