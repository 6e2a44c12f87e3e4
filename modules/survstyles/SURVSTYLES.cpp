// The other-styles renderer module (SURVSTYLES.DLL): its one class OSRenderer, its registry
// script and its type library ALTSTYLES.
#include <cfenv>
#include <new>

#include "modules/common/RENDERKIT.h"
#include "modules/survstyles/OSSTYLE.h"
#include "platform/com/factory.h"
#include "platform/com/typelib.h"

namespace survstyles {
namespace {

using namespace platform::com;

constexpr CLSID CLSID_OSRenderer{0x60B4AD30, 0xAED3, 0x7D5A, {0x95, 0xE0, 0x7A, 0x58, 0xD1, 0x5A, 0x2E, 0xE1}};
// The style and collection classes are made by the renderer only.
constexpr CLSID CLSID_OSMapRenderStyle{0x60B4AD31, 0xAED3, 0x7D5A, {0x95, 0xE0, 0x7A, 0x58, 0xD1, 0x5A, 0x2E, 0xE1}};
constexpr CLSID CLSID_OSMapRenderStyles{0x60B4AD32, 0xAED3, 0x7D5A, {0x95, 0xE0, 0x7A, 0x58, 0xD1, 0x5A, 0x2E, 0xE1}};
constexpr GUID LIBID_ALTSTYLES{0x102D881F, 0x181A, 0xBF86, {0x95, 0xE0, 0x7A, 0x58, 0xD1, 0x5A, 0x2E, 0xE1}};

// The renderer as the module hands it out; its default style is a MULTIPECK without
// elements, and it measures the device's pixels per millimetre when given a device context.
class OSRenderer final : public renderkit::clsRendererObject<OSRenderer> {
public:
    explicit OSRenderer(ModuleState& module)
        : clsRendererObject(new clsMultiPeckStyle, &ReadStyleSection, true), m_Lock(module) {}

protected:
    // Overflow is watched instead of trapped: the status is cleared before the style draws
    // and read after it; an overflow ends the drawing and the Draw fails.
    HRESULT DrawWith(renderkit::clsRendererStyle* style, const renderkit::clsStyleDraw& draw, bool text) override {
        std::feclearexcept(FE_ALL_EXCEPT);
        HRESULT hr = text ? style->DrawText(draw) : style->DrawLine(draw);
        if (std::fetestexcept(FE_OVERFLOW)) hr = E_FAIL;
        std::feclearexcept(FE_ALL_EXCEPT);
        return hr;
    }

private:
    ModuleLock m_Lock;
};

HRESULT MakeRenderer(ModuleState& module, IUnknown*, IUnknown** object) {
    try {
        *object = static_cast<IExternalRenderer*>(new OSRenderer(module));
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    (*object)->AddRef();
    return S_OK;
}

#define OSRENDERER_CLSID "{60B4AD30-AED3-7D5A-95E0-7A58D15A2EE1}"
#define ALTSTYLES_LIBID "{102D881F-181A-BF86-95E0-7A58D15A2EE1}"

// The class and program keys are replaced on registration; SOFTWARE, Orbel, Modules,
// Categories and CLSID stay when the module is unregistered.
constexpr const char* kScript =
    "HKCR\n"
    "{\n"
    "    ForceRemove OSRenderer.1 = s 'OSRenderer Class'\n"
    "    {\n"
    "        CLSID = s '" OSRENDERER_CLSID "'\n"
    "    }\n"
    "    ForceRemove OSRenderer = s 'OSRenderer Class'\n"
    "    {\n"
    "        CLSID = s '" OSRENDERER_CLSID "'\n"
    "        CurVer = s 'OSRenderer.1'\n"
    "    }\n"
    "    NoRemove CLSID\n"
    "    {\n"
    "        ForceRemove " OSRENDERER_CLSID " = s 'OSRenderer Class'\n"
    "        {\n"
    "            ProgID = s 'OSRenderer.1'\n"
    "            VersionIndependentProgID = s 'OSRenderer'\n"
    "            Programmable\n"
    "            InprocServer32 = s '%MODULE%'\n"
    "            {\n"
    "                val ThreadingModel = s 'Apartment'\n"
    "            }\n"
    "            TypeLib = s '" ALTSTYLES_LIBID "'\n"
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
    "                ALTSTYLES\n"
    "                {\n"
    "                    val OSRenderer = s '" OSRENDERER_CLSID "'\n"
    "                }\n"
    "            }\n"
    "            NoRemove Categories\n"
    "            {\n"
    "                Renderer\n"
    "                {\n"
    "                    val OSRenderer = s '" OSRENDERER_CLSID "'\n"
    "                }\n"
    "            }\n"
    "        }\n"
    "    }\n"
    "}\n";

constexpr CoClassDesc coclasses[] = {
    {"OSRenderer", CLSID_OSRenderer, true, {}, "OSRenderer Class"},
    {"OSMapRenderStyle", CLSID_OSMapRenderStyle, false, {}, "OSMapRenderStyle Class"},
    {"OSMapRenderStyles", CLSID_OSMapRenderStyles, false, {}, "OSMapRenderStyles Class"},
};
constexpr TypeLibDesc library{"ALTSTYLES", LIBID_ALTSTYLES, 1, 0, 0x409, "Ordnance Survey External Renderer", coclasses};

const ModuleClass classes[] = {
    {CLSID_OSRenderer, &MakeRenderer, false, kScript},
};

}  // namespace
}  // namespace survstyles

ORB_COM_MODULE(survstyles::classes, &survstyles::library)
