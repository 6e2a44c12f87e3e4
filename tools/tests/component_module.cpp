// The registration tools' test module (see component_module.h).
#include "tools/tests/component_module.h"

#include <atomic>

#include "platform/com/factory.h"
#include "platform/com/typelib.h"
#include "tools/compregister/ORBCOMP.h"

namespace {

using namespace platform::com;
using namespace toolstest;

class Thing final : public IOrbelComponent {
public:
    Thing(ModuleState& module, bool component) : lock_(module), component_(component) {}

    HRESULT QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
#ifndef TOOLS_TEST_PLAIN
        if (iid == IID_IOrbelComponent && component_) *out = static_cast<IOrbelComponent*>(this);
#endif
        if (iid == IID_IUnknown) *out = static_cast<IUnknown*>(this);
        if (!*out) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++count_; }
    ULONG Release() override {
        ULONG count = --count_;
        if (count == 0) delete this;
        return count;
    }

    HRESULT GetProgID(BSTR* out) override { return text("Orbel.ToolsComponent", out); }
    HRESULT GetName(std::int32_t index, BSTR* out) override {
        static const char* names[] = {"Orbel Tools Test Component", "Tools Component", "Orbel Tools"};
        if (index < 0 || index > 2) return E_INVALIDARG;
        return text(names[index], out);
    }
    HRESULT GetImplCategoryCount(std::int32_t* count) override {
        *count = 3;
        return S_OK;
    }
    HRESULT GetImplCategory(std::int32_t index, BSTR* out) override {
        if (index < 0 || index > 2) return E_INVALIDARG;
        return text(kImplemented[index], out);
    }
    HRESULT GetReqCategoryCount(std::int32_t* count) override {
        *count = 2;
        return S_OK;
    }
    // The second required category is no GUID: it is left out.
    HRESULT GetReqCategory(std::int32_t index, BSTR* out) override {
        if (index < 0 || index > 1) return E_INVALIDARG;
        return text(index == 0 ? kRequired : "not a category", out);
    }

private:
    static HRESULT text(const char* value, BSTR* out) {
        if (!out) return E_POINTER;
        *out = bstr_from_utf8(value);
        return S_OK;
    }

    ModuleLock lock_;
    bool component_;
    std::atomic<ULONG> count_{0};
};

HRESULT makeComponent(ModuleState& module, IUnknown*, IUnknown** object) {
    *object = static_cast<IOrbelComponent*>(new Thing(module, true));
    (*object)->AddRef();
    return S_OK;
}

HRESULT makeHelper(ModuleState& module, IUnknown*, IUnknown** object) {
    *object = static_cast<IOrbelComponent*>(new Thing(module, false));
    (*object)->AddRef();
    return S_OK;
}

constexpr const char* kComponentScript = R"(
HKCR
{
    Orbel.ToolsComponent.1 = s 'Tools Component'
    {
        CLSID = s '{6E4A1F01-3C2B-4D5E-9F10-213243546576}'
    }
    Orbel.ToolsComponent = s 'Tools Component'
    {
        CLSID = s '{6E4A1F01-3C2B-4D5E-9F10-213243546576}'
        CurVer = s 'Orbel.ToolsComponent.1'
    }
    NoRemove CLSID
    {
        ForceRemove {6E4A1F01-3C2B-4D5E-9F10-213243546576} = s 'Tools Component'
        {
            ProgID = s 'Orbel.ToolsComponent.1'
            VersionIndependentProgID = s 'Orbel.ToolsComponent'
            InprocServer32 = s '%MODULE%'
            {
                val ThreadingModel = s 'Apartment'
            }
            TypeLib = s '{6E4A1F00-3C2B-4D5E-9F10-213243546576}'
        }
    }
}
)";

constexpr const char* kHelperScript = R"(
HKCR
{
    Orbel.ToolsHelper.1 = s 'Tools Helper'
    {
        CLSID = s '{6E4A1F02-3C2B-4D5E-9F10-213243546576}'
    }
    NoRemove CLSID
    {
        ForceRemove {6E4A1F02-3C2B-4D5E-9F10-213243546576} = s 'Tools Helper'
        {
            ProgID = s 'Orbel.ToolsHelper.1'
            InprocServer32 = s '%MODULE%'
            {
                val ThreadingModel = s 'Apartment'
            }
            TypeLib = s '{6E4A1F00-3C2B-4D5E-9F10-213243546576}'
        }
    }
}
)";

const InterfaceDesc kDualDesc{"ITestDual", IID_ITestDual, InterfaceKind::Dual, {}};
const ImplDesc kImpls[] = {{&kDualDesc, IMPLTYPEFLAG_FDEFAULT}};
const CoClassDesc kCoClasses[] = {{"ToolsComponent", CLSID_Component, true, kImpls},
                                  {"ToolsHelper", CLSID_Helper, true, kImpls}};
const InterfaceDesc* const kInterfaces[] = {&kDualDesc};
const TypeLibDesc kLibrary{"ToolsTestLib", LIBID_ToolsTest, 1, 0, 0x409, nullptr, kCoClasses, kInterfaces};

const ModuleClass kClasses[] = {{CLSID_Component, &makeComponent, false, kComponentScript},
                                {CLSID_Helper, &makeHelper, false, kHelperScript}};

}  // namespace

ORB_COM_MODULE(kClasses, &kLibrary)
