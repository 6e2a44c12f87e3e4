// The standard renderer module (STDRENDER.DLL): its one class StandardExternalRenderer, its
// registry script and its type library.
#include <new>

#include "modules/common/RENDERKIT.h"
#include "modules/stdrender/SERSTYLE.h"
#include "platform/com/factory.h"
#include "platform/com/typelib.h"

namespace stdrender {
namespace {

using namespace platform::com;

constexpr CLSID CLSID_StandardExternalRenderer{0x3453E3BD, 0xF3CC, 0xE150,
                                               {0x37, 0x49, 0x6A, 0xF9, 0xCB, 0x21, 0x85, 0xF4}};
// The style and collection classes are made by the renderer only.
constexpr CLSID CLSID_SERStyle{0x3453E3BE, 0xF3CC, 0xE150, {0x37, 0x49, 0x6A, 0xF9, 0xCB, 0x21, 0x85, 0xF4}};
constexpr CLSID CLSID_SERStyles{0x3453E3BF, 0xF3CC, 0xE150, {0x37, 0x49, 0x6A, 0xF9, 0xCB, 0x21, 0x85, 0xF4}};
constexpr GUID LIBID_STDRENDER{0xE079556A, 0x575B, 0xF09D, {0x35, 0x63, 0x2A, 0x7A, 0x4B, 0xAF, 0x3A, 0xCD}};

// The renderer as the module hands it out: it keeps the module loaded while it lives. Its
// default style is a THICKLINE with the type's defaults.
class StandardExternalRenderer final : public renderkit::clsRendererObject<StandardExternalRenderer> {
public:
    explicit StandardExternalRenderer(ModuleState& module)
        : clsRendererObject(new clsThickLineStyle, &ReadStyleSection, false), m_Lock(module) {}

private:
    ModuleLock m_Lock;
};

HRESULT MakeRenderer(ModuleState& module, IUnknown*, IUnknown** object) {
    try {
        *object = static_cast<IExternalRenderer*>(new StandardExternalRenderer(module));
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    (*object)->AddRef();
    return S_OK;
}

#define STDRENDER_CLSID "{3453E3BD-F3CC-E150-3749-6AF9CB2185F4}"
#define STDRENDER_LIBID "{E079556A-575B-F09D-3563-2A7A4BAF3ACD}"

// The class and program keys are replaced on registration; SOFTWARE, Orbel, Modules,
// Categories and CLSID stay when the module is unregistered.
constexpr const char* kScript =
    "HKCR\n"
    "{\n"
    "    ForceRemove StandardExternalRenderer.1 = s 'StandardExternalRenderer Class'\n"
    "    {\n"
    "        CLSID = s '" STDRENDER_CLSID "'\n"
    "    }\n"
    "    ForceRemove StandardExternalRenderer = s 'StandardExternalRenderer Class'\n"
    "    {\n"
    "        CLSID = s '" STDRENDER_CLSID "'\n"
    "        CurVer = s 'StandardExternalRenderer.1'\n"
    "    }\n"
    "    NoRemove CLSID\n"
    "    {\n"
    "        ForceRemove " STDRENDER_CLSID " = s 'StandardExternalRenderer Class'\n"
    "        {\n"
    "            ProgID = s 'StandardExternalRenderer.1'\n"
    "            VersionIndependentProgID = s 'StandardExternalRenderer'\n"
    "            Programmable\n"
    "            InprocServer32 = s '%MODULE%'\n"
    "            {\n"
    "                val ThreadingModel = s 'Apartment'\n"
    "            }\n"
    "            TypeLib = s '" STDRENDER_LIBID "'\n"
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
    "                STDRENDER\n"
    "                {\n"
    "                    val StandardExternalRenderer = s '" STDRENDER_CLSID "'\n"
    "                }\n"
    "            }\n"
    "            NoRemove Categories\n"
    "            {\n"
    "                Renderer\n"
    "                {\n"
    "                    val StandardExternalRenderer = s '" STDRENDER_CLSID "'\n"
    "                }\n"
    "            }\n"
    "        }\n"
    "    }\n"
    "}\n";

constexpr CoClassDesc coclasses[] = {
    {"StandardExternalRenderer", CLSID_StandardExternalRenderer, true, {}, "StandardExternalRenderer Class"},
    {"SERStyle", CLSID_SERStyle, false, {}, "SERStyle Class"},
    {"SERStyles", CLSID_SERStyles, false, {}, "SERStyles Class"},
};
constexpr TypeLibDesc library{"STDRENDER", LIBID_STDRENDER, 1, 0, 0x409, "Orbel Standard External Renderer",
                              coclasses};

const ModuleClass classes[] = {
    {CLSID_StandardExternalRenderer, &MakeRenderer, false, kScript},
};

}  // namespace
}  // namespace stdrender

ORB_COM_MODULE(stdrender::classes, &stdrender::library)
