#include "tools/compregister/REGCOMP.h"

#include <string>
#include <vector>

#include "platform/com/categories.h"
#include "platform/com/factory.h"
#include "platform/com/loader.h"
#include "platform/com/runtime.h"
#include "platform/com/typelibload.h"
#include "platform/ui/prompter.h"
#include "tools/compregister/ORBCOMP.h"

namespace {

namespace com = platform::com;
namespace ui = platform::ui;

constexpr const char* kCaption = "Orbel Component Registration";
constexpr const char* kUsage =
    "Usage: regcomp [/r] [/u] [/s] [/?] dllname\n"
    "r - register component (assumed default)\n"
    "u - unregister component\n"
    "s - silent operation\n"
    "? - display this notice\n"
    "/r and /u swicthes may be combined.";

bool g_silent = false;

void box(const std::string& text, unsigned icon) {
    if (!g_silent) ui::messageBox(text, kCaption, icon);
}
void warn(const std::string& text) { box(text, ui::MB_ICONEXCLAMATION); }
void inform(const std::string& text) { box(text, ui::MB_ICONINFORMATION); }

struct Options {
    bool reg = false, unreg = false, help = false;
    std::string module;
};

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

Options parse(const std::string& line) {
    Options o;
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == '/' && i + 1 < line.size() && (isAlpha(line[i + 1]) || line[i + 1] == '?')) {
            switch (line[i + 1]) {
            case '?': o.help = true; break;
            case 'u': case 'U': o.unreg = true; break;
            case 's': case 'S': g_silent = true; break;
            case 'r': case 'R': o.reg = true; break;
            default: break;
            }
            while (i < line.size() && !isBlank(line[i])) ++i;
        } else if (c == '"') {
            const std::size_t end = line.find('"', i + 1);
            o.module = line.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
            i = end == std::string::npos ? line.size() : end + 1;
        } else if (isAlpha(c) || isDigit(c) || c == '\\' || c == '.') {
            std::size_t end = i;
            while (end < line.size() && !isBlank(line[end])) ++end;
            o.module = line.substr(i, end - i);
            i = end;
        } else {
            ++i;
        }
    }
    return o;
}

std::string takeText(BSTR text) {
    std::string out = com::bstr_to_utf8(text);
    com::SysFreeString(text);
    return out;
}

// The categories a component lists, indexes 0 to count - 1; one that cannot be fetched or
// is no GUID is left out.
template <class Count, class Get>
std::vector<com::GUID> categoriesOf(IOrbelComponent* component, Count count, Get get) {
    std::vector<com::GUID> out;
    std::int32_t n = 0;
    if (FAILED((component->*count)(&n))) return out;
    for (std::int32_t i = 0; i < n; ++i) {
        BSTR text = nullptr;
        if (FAILED((component->*get)(i, &text))) {
            com::SysFreeString(text);
            continue;
        }
        if (auto guid = com::GUID::parse(takeText(text))) out.push_back(*guid);
    }
    return out;
}

void registerClass(const com::CLSID& clsid, IOrbelComponent* component) {
    com::Categories::register_implemented(
        clsid, categoriesOf(component, &IOrbelComponent::GetImplCategoryCount, &IOrbelComponent::GetImplCategory));
    com::Categories::register_required(
        clsid, categoriesOf(component, &IOrbelComponent::GetReqCategoryCount, &IOrbelComponent::GetReqCategory));
    for (std::int32_t i = 0; i < 3; ++i) {
        BSTR name = nullptr;
        HRESULT hr = component->GetName(i, &name);
        std::string text = takeText(name);
        com::Categories::set_user_type(clsid, static_cast<com::DWORD>(i + 1), SUCCEEDED(hr) ? text : "");
    }
}

platform::sys::NativeLibrary* load(const std::string& module) {
    std::string error;
    platform::sys::NativeLibrary* lib = com::ModuleLoader::load(module, &error);
    if (!lib) warn("Failed to load specified module.");
    return lib;
}

void registerModule(const std::string& module) {
    platform::sys::NativeLibrary* lib = load(module);
    if (!lib) return;
    auto entry = lib->function<com::DllRegisterServerFunction>("DllRegisterServer");
    if (!entry || FAILED(entry())) {
        warn("Can't find/error calling standard entry point: DllRegisterServer");
        return;
    }
    com::ITypeLib* typelib = nullptr;
    HRESULT hr = com::LoadTypeLib(module, &typelib);
    if (FAILED(hr)) {
        warn("Error (" + std::to_string(hr) + ") occurred during registration.");
        return;
    }
    bool found = false;
    for (com::UINT i = 0; i < typelib->GetTypeInfoCount(); ++i) {
        com::TYPEKIND kind;
        if (FAILED(typelib->GetTypeInfoType(i, &kind)) || kind != com::TKIND_COCLASS) continue;
        com::ITypeInfo* info = nullptr;
        if (FAILED(typelib->GetTypeInfo(i, &info))) continue;
        void* object = nullptr;
        com::GUID clsid;
        if (SUCCEEDED(info->CreateInstance(nullptr, IID_IOrbelComponent, &object)) && object &&
            SUCCEEDED(info->GetGuid(&clsid))) {
            auto* component = static_cast<IOrbelComponent*>(object);
            registerClass(clsid, component);
            found = true;
        }
        if (object) static_cast<IOrbelComponent*>(object)->Release();
        info->Release();
    }
    typelib->Release();
    if (found)
        inform("Successfully registered component.");
    else
        inform("IOrbelComponent interface not found. OrbelGIS compatible\ncomponents should implement IOrbelComponent.");
}

void unregisterModule(const std::string& module) {
    platform::sys::NativeLibrary* lib = load(module);
    if (!lib) return;
    auto entry = lib->function<com::DllUnregisterServerFunction>("DllUnregisterServer");
    if (!entry || FAILED(entry())) {
        warn("Can't find/error calling standard entry point: DllUnregisterServer");
        return;
    }
    inform("Successfully unregistered component.");
}

}  // namespace

std::int32_t RegComp(const char* commandLine) {
    g_silent = false;
    struct ComScope {
        ComScope() { com::Runtime::init(); }
        ~ComScope() { com::Runtime::uninit(); }
    };
    try {
        const Options o = parse(commandLine ? commandLine : "");
        ComScope com;
        if (o.help || o.module.empty()) {
            ui::messageBox(kUsage, kCaption, ui::MB_ICONINFORMATION);
        } else {
            if (o.unreg) unregisterModule(o.module);
            if (o.reg || !o.unreg) registerModule(o.module);
        }
    } catch (const std::bad_alloc&) {
        // What was done stays done; the answer is 0 whatever happened.
    }
    return 0;
}
