// A standard external renderer for the main program's tests, the module STDRENDER: it draws
// nothing; its styles are the lines of its configuration file (a missing file fails the
// loading), named through late binding as the program asks for them.
#include <fstream>
#include <string>
#include <vector>

#include "core/view/RENDERER_EXT.h"
#include "platform/com/automation.h"
#include "platform/com/bstr.h"
#include "platform/com/factory.h"
#include "platform/com/object.h"

namespace {

using namespace platform::com;

// The registration script repeats this value as text, both as the CLSID values and as the key
// under CLSID, so a change here has to be made there too.
inline constexpr CLSID CLSID_TestStandardRenderer{
    0x7D2A3C11, 0x4C5E, 0x4F60, {0x9B, 0xAC, 0x1D, 0x2E, 0x3F, 0x40, 0x51, 0x62}};

constexpr ParamDesc kRetText[] = {{"pVal", VT_BSTR, PARAM_RETVAL}};
constexpr ParamDesc kRetLong[] = {{"pVal", VT_I4, PARAM_RETVAL}};
constexpr ParamDesc kRetDispatch[] = {{"pVal", VT_DISPATCH, PARAM_RETVAL}};
// The handler of Item reads the index as argument 0; the return value entry comes last and is
// filled through the call's result.
constexpr ParamDesc kItem[] = {{"Index", VT_I4}, {"pVal", VT_DISPATCH, PARAM_RETVAL}};

// Item makes a new object for each request and copies the text into it, so asking twice for index
// 0 gives two distinct objects, and neither follows later changes to the list.
class Style final : public ObjectBase<Style, DispatchImpl<Style, IDispatch>> {
public:
    std::string name;
    static InterfaceMap interface_map() {
        static const InterfaceEntry map[] = {own<Style, IDispatch>(IID_IDispatch)};
        return map;
    }
    static const MemberTable& member_table() {
        static const Member members[] = {
            {"Name", DISPID_AUTO, INVOKE_PROPERTYGET, kRetText, [](void* s, const Call& c) {
                 // Names are kept as UTF-8, but automation texts are UTF-16, hence the conversion
                 // at each read.
                 c.return_text(utf16_from_utf8(static_cast<Style*>(s)->name));
                 return S_OK;
             }}};
        static const MemberTable table(members);
        return table;
    }
};

// The renderer keeps one such collection for its whole life, fills `names` in LoadStyles and hands
// out that same object, so a client that fetched it before the loading sees the names afterwards.
class Styles final : public ObjectBase<Styles, DispatchImpl<Styles, IRendererStyles>> {
public:
    std::vector<std::string> names;
    static InterfaceMap interface_map() {
        // Both identifiers lead to the same interface, so a client that knows only IDispatch can
        // still reach the members by name.
        static const InterfaceEntry map[] = {own<Styles, IRendererStyles>(IID_IRendererStyles),
                                             own<Styles, IRendererStyles>(IID_IDispatch)};
        return map;
    }
    HRESULT Item(std::int32_t index, IDispatch** style) override {
        if (!style) return E_POINTER;
        *style = nullptr;
        // Indexes start at 0: with three names 0 to 2 are taken, while -1 and 3 give E_INVALIDARG
        // with the out pointer already null.
        if (index < 0 || index >= static_cast<std::int32_t>(names.size())) return E_INVALIDARG;
        Ptr<Style> made = make_object<Style>();
        made->name = names[static_cast<std::size_t>(index)];
        // QueryInterface gives the caller its own reference; `made` drops the local one on return,
        // which leaves the caller as the owner.
        return made->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(style));
    }
    HRESULT Reserved(IUnknown** out) override {
        if (out) *out = nullptr;
        return E_FAIL;
    }
    HRESULT get_Count(std::int32_t* count) override {
        if (!count) return E_FAIL;
        *count = static_cast<std::int32_t>(names.size());
        return S_OK;
    }
    static const MemberTable& member_table() {
        static const Member members[] = {
            {"Count", DISPID_AUTO, INVOKE_PROPERTYGET, kRetLong,
             [](void* s, const Call& c) {
                 c.return_i4(static_cast<std::int32_t>(static_cast<Styles*>(s)->names.size()));
                 return S_OK;
             }},
            {"Item", DISPID_AUTO, INVOKE_FUNC, kItem, [](void* s, const Call& c) {
                 IDispatch* style = nullptr;
                 // Late-bound calls go through the same method as direct ones, so the range check
                 // is the same for both.
                 const HRESULT hr = static_cast<Styles*>(s)->Item(c.i4(0), &style);
                 if (FAILED(hr)) return hr;
                 c.result->vt = VT_DISPATCH;
                 // The reference obtained from Item moves into the result without another AddRef;
                 // clearing the result releases it.
                 c.result->pdispVal = style;
                 return S_OK;
             }}};
        static const MemberTable table(members);
        return table;
    }
};

class Renderer final : public ObjectBase<Renderer, DispatchImpl<Renderer, IExternalRenderer>> {
public:
    // Members are destroyed in reverse order of declaration, so `styles_` is released before
    // `lock_`. Keep `lock_` declared first.
    explicit Renderer(ModuleState& module) : lock_(module), styles_(make_object<Styles>()) {}
    static InterfaceMap interface_map() {
        static const InterfaceEntry map[] = {own<Renderer, IExternalRenderer>(IID_IExternalRenderer),
                                             own<Renderer, IExternalRenderer>(IID_IDispatch)};
        return map;
    }
    HRESULT LoadStyles(BSTR configSource, std::int32_t, std::int32_t* styleCount) override {
        std::ifstream file(bstr_to_utf8(configSource));
        if (!file) return E_FAIL;
        // A style's index is its position among the non-empty lines: the lines "Road", "" and
        // "River" give Road index 0, River index 1 and a count of 2.
        for (std::string line; std::getline(file, line);)
            if (!line.empty()) styles_->names.push_back(line);
        if (styleCount) *styleCount = static_cast<std::int32_t>(styles_->names.size());
        return S_OK;
    }
    HRESULT putref_Transform(IUnknown*) override { return S_OK; }
    HRESULT put_hDC(std::intptr_t) override { return S_OK; }
    HRESULT Draw(IMapRenderObject*, std::int32_t, const clsRenderAttributes*) override { return S_OK; }
    HRESULT get_Styles(IRendererStyles** styles) override {
        if (!styles) return E_POINTER;
        *styles = styles_.get();
        (*styles)->AddRef();
        return S_OK;
    }
    // Only Styles can be reached by name; loading and drawing go through the IExternalRenderer
    // interface.
    static const MemberTable& member_table() {
        static const Member members[] = {
            {"Styles", DISPID_AUTO, INVOKE_PROPERTYGET, kRetDispatch, [](void* s, const Call& c) {
                 c.return_dispatch(static_cast<Renderer*>(s)->styles_.get());
                 return S_OK;
             }}};
        static const MemberTable table(members);
        return table;
    }

private:
    ModuleLock lock_;
    Ptr<Styles> styles_;
};

// The caller receives the object with one reference taken for it. The outer object is ignored.
HRESULT makeRenderer(ModuleState& module, IUnknown*, IUnknown** object) {
    *object = static_cast<IExternalRenderer*>(new Renderer(module));
    (*object)->AddRef();
    return S_OK;
}

// The module's own name and the renderer's class name both name the class; the module
// registry lists the renderer class under the module.
constexpr const char* kScript = R"(
HKCR
{
    ForceRemove STDRENDER = s 'Test standard renderer module'
    {
        CLSID = s '{7D2A3C11-4C5E-4F60-9BAC-1D2E3F405162}'
    }
    ForceRemove StandardExternalRenderer = s 'Test standard renderer'
    {
        CLSID = s '{7D2A3C11-4C5E-4F60-9BAC-1D2E3F405162}'
    }
    NoRemove CLSID
    {
        ForceRemove {7D2A3C11-4C5E-4F60-9BAC-1D2E3F405162} = s 'StandardExternalRenderer'
        {
            InprocServer32 = s '%MODULE%'
        }
    }
}
HKLM
{
    NoRemove SOFTWARE
    {
        NoRemove Orbel
        {
            NoRemove Modules
            {
                NoRemove STDRENDER
                {
                    ForceRemove StandardExternalRenderer = s '{7D2A3C11-4C5E-4F60-9BAC-1D2E3F405162}'
                }
            }
        }
    }
}
)";

const ModuleClass classes[] = {{CLSID_TestStandardRenderer, &makeRenderer, false, kScript}};

}  // namespace

ORB_COM_MODULE(classes)
