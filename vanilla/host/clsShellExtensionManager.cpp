#include "vanilla/host/clsShellExtensionManager.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "platform/com/late.h"
#include "platform/com/runtime.h"
#include "platform/forms/form.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

namespace com = platform::com;
namespace forms = platform::forms;
namespace vb = platform::vb;
using com::Variant;

namespace {

// The extensions whose main window is an instrument's tool window: one open at a time.
bool IsToolExtension(std::string_view extension) {
    const auto same = [&](std::string_view name) {
        return std::equal(extension.begin(), extension.end(), name.begin(), name.end(),
                          [](unsigned char a, unsigned char b) { return std::tolower(a) == std::tolower(b); });
    };
    return same("TotalStation") || same("Laser");
}

// The class's program name of the extension's [Shell Extensions] line, trimmed; "" unlisted.
std::string ProgIDOf(std::string_view extension) {
    std::string value = INIFILE_MODULE::GetINIFileString("Shell Extensions", extension, "");
    value = value.substr(0, value.find(','));
    const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    while (!value.empty() && blank(static_cast<unsigned char>(value.back()))) value.pop_back();
    std::size_t first = 0;
    while (first < value.size() && blank(static_cast<unsigned char>(value[first]))) ++first;
    return value.substr(first);
}

// A new object of the class, or none when the runtime cannot make it.
com::Ptr<com::IDispatch> Create(const std::string& progID) {
    if (progID.empty()) return {};
    com::CLSID clsid{};
    const std::u16string name = com::utf16_from_utf8(progID);
    if (com::CLSIDFromProgID(name.c_str(), &clsid) != com::S_OK) return {};
    com::Ptr<com::IDispatch> object;
    if (com::CoCreateInstance(clsid, nullptr, com::CLSCTX_INPROC_SERVER, com::IID_IDispatch,
                              reinterpret_cast<void**>(object.put())) != com::S_OK)
        return {};
    return object;
}

}  // namespace

bool clsShellExtensionManager::NoCase::operator()(std::string_view a, std::string_view b) const {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
        return std::tolower(x) < std::tolower(y);
    });
}

com::IDispatch* clsShellExtensionManager::Instance(std::string_view extension) const {
    const auto it = loaded_.find(extension);
    return it == loaded_.end() ? nullptr : it->second.get();
}

std::int32_t clsShellExtensionManager::Fire(std::string_view extension, std::string_view event, Variant* values,
                                            int count) {
    com::IDispatch* instance = Instance(extension);
    if (!instance) return -1;
    constexpr int kValues = 5;
    Variant missing[kValues];
    Variant args[1 + kValues];
    args[0] = Variant::from_utf8(event);
    for (int i = 0; i < kValues; ++i) {
        Variant& target = i < count && values ? values[i] : (missing[i] = Variant::missing());
        args[1 + i].vt = VT_BYREF | VT_VARIANT;
        args[1 + i].pvarVal = &target;
    }
    try {
        const Variant answer = com::Late(instance).call("Fire", com::Late::Args(args, 1 + kValues));
        return vb::CLng(answer);
    } catch (const com::ComError& e) {
        return vb::numberOf(e.hr());
    } catch (const vb::VbError& e) {
        return e.number();
    }
}

Variant clsShellExtensionManager::GetResult(std::string_view extension) {
    com::IDispatch* instance = Instance(extension);
    if (!instance) return Variant();
    try {
        return com::Late(instance).call("GetResult");
    } catch (const com::ComError& e) {
        TREVAST_MODULE::MsgBoxSub(
            STDFMT_MODULE::StdFmtMsg("Error in GetReturn. ^1", {Variant::from_utf8(e.description() + "\n")}), 0);
        return Variant();
    }
}

void clsShellExtensionManager::sendMsg(std::string_view extension, std::string_view message) {
    com::IDispatch* instance = Instance(extension);
    if (!instance) return;
    try {
        const com::Late object(instance);
        if (!vb::CBool(object.get("IsActive"))) return;
        object.call("Signal", {Variant::from_utf8(message), Variant::from_utf8("")});
    } catch (const com::ComError&) {
    } catch (const vb::VbError&) {
    }
}

com::Ptr<com::IDispatch> clsShellExtensionManager::Load(std::string_view extension) {
    if (com::IDispatch* instance = Instance(extension)) return com::Ptr<com::IDispatch>::retain_raw(instance);
    com::Ptr<com::IDispatch> made = Create(ProgIDOf(extension));
    if (!made) return {};
    const com::Late object(made);
    // The application object, or Nothing while there is none.
    const Variant application = Variant::adopt(com::Ptr<com::IDispatch>(TREVAST_MODULE::TrevastApp).detach());
    if (FAILED(com::failure_of([&] {
            object.put("ShellApplicationObject", application);
            object.call("Activate");
        }))) {
        com::failure_of([&] { object.call("Terminate"); });
        return {};
    }
    loaded_[std::string(extension)] = made;
    if (!IsToolExtension(extension)) return made;
    forms::Form* window = MainFormOf(made.get());
    if (window && TREVAST_MODULE::CheckToolFormClosed(*window)) {
        window->Show();
        return made;
    }
    Unload(extension);
    return {};
}

forms::Form* clsShellExtensionManager::MainFormOf(com::IDispatch* instance) {
    if (!instance) return nullptr;
    platform::win::HWND handle = 0;
    try {
        const Variant window = com::Late(instance).get("MainForm");
        if (window.vt != VT_DISPATCH || !window.pdispVal) return nullptr;
        handle = static_cast<platform::win::HWND>(vb::CLng(com::Late(window.pdispVal).get("hWnd")));
    } catch (const com::ComError&) {
        return nullptr;
    } catch (const vb::VbError&) {
        return nullptr;
    }
    if (handle == 0) return nullptr;
    forms::FormsCollection& loaded = forms::ThisModule().Forms();
    for (std::int16_t i = 0; i < loaded.Count(); ++i)
        if (loaded.Item(i).hWnd() == handle) return &loaded.Item(i);
    return nullptr;
}

void clsShellExtensionManager::UnloadAll() {
    // An unload may unload another extension: take the first that is left each time.
    while (!loaded_.empty()) {
        const std::string name = loaded_.begin()->first;
        Unload(name);
        loaded_.erase(name);
    }
}

void clsShellExtensionManager::Unload(std::string_view extension) {
    const auto it = loaded_.find(extension);
    if (it == loaded_.end()) return;
    const com::Late object(it->second);
    if (IsToolExtension(extension)) {
        bool active = false;
        try {
            active = vb::CBool(object.get("IsActive"));
        } catch (const com::ComError&) {
        } catch (const vb::VbError&) {
        }
        if (active) TREVAST_MODULE::ToolFormUnloaded(MainFormOf(it->second.get()));
    }
    for (const char* member : {"Deactivate", "Terminate"}) com::failure_of([&] { object.call(member); });
    loaded_.erase(it);
}

void clsShellExtensionManager::AppSuspend() {
    // Names first: an extension's Terminate may unload others.
    std::vector<std::string> names;
    for (const auto& entry : loaded_) names.push_back(entry.first);
    for (const std::string& name : names) Unload(name);
}

void clsShellExtensionManager::AppResume() {}

void clsShellExtensionManager::Broadcast(std::string_view message, std::string_view parameters) {
    // A copy: an extension's Signal may unload extensions.
    const auto loaded = loaded_;
    for (const auto& entry : loaded) {
        // One that an earlier Signal unloaded is passed over.
        const auto& object = entry.second;
        if (Instance(entry.first) != object.get()) continue;
        com::failure_of([&] {
            com::Late(object).call("Signal", {Variant::from_utf8(message), Variant::from_utf8(parameters)});
        });
    }
}

com::Ptr<com::IDispatch> clsShellExtensionManager::GetInstance(std::string_view extension) const {
    com::IDispatch* instance = Instance(extension);
    return instance ? com::Ptr<com::IDispatch>::retain_raw(instance) : com::Ptr<com::IDispatch>();
}

bool clsShellExtensionManager::isLoaded(std::string_view extension) const { return Instance(extension) != nullptr; }

bool clsShellExtensionManager::CanBeLoaded(std::string_view extension) const {
    return isLoaded(extension) || static_cast<bool>(Create(ProgIDOf(extension)));
}

void clsShellExtensionManager::Attach(std::string_view extension, com::Ptr<com::IDispatch> object) {
    if (object)
        loaded_[std::string(extension)] = std::move(object);
    else if (const auto it = loaded_.find(extension); it != loaded_.end())
        loaded_.erase(it);
}

clsShellExtensionManager& ShellExtensionManager() {
    static clsShellExtensionManager manager;
    return manager;
}
