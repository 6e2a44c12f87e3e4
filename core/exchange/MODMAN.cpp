#include "core/exchange/MODMAN.h"

#include <algorithm>
#include <utility>

#include "orbel/BASEKITS.h"
#include "platform/com/runtime.h"
#include "platform/registry/registry.h"
#include "platform/sys/sys.h"

// ---- Module record ----

clsModule::clsModule(const std::string& category, std::int32_t sequence, const std::string& module,
                     std::int32_t flags, const std::string& className, const CLSID& classID)
    : m_strCategory(category), m_nSequence(sequence), m_strModule(module), m_nFlags(flags),
      m_strClass(className), m_ClassID(classID) {}

clsModule::~clsModule() { ReleaseFactory(); }

void clsModule::ReleaseFactory() {
    if (!m_pFactory) return;
    IClassFactory* factory = m_pFactory;
    m_pFactory = nullptr;
    factory->LockServer(0);
    factory->Release();
}

bool clsModule::GetClassFactory() {
    if (m_pFactory) return false;
    void* object = nullptr;
    if (FAILED(platform::com::CoGetClassObject(m_ClassID, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                                               &object)) ||
        !object)
        return false;
    m_pFactory = static_cast<IClassFactory*>(object);
    m_pFactory->LockServer(1);
    return true;
}

HRESULT clsModule::CreateInstance(REFIID iid, void** out) {
    if (out) *out = nullptr;
    GetClassFactory();
    if (!m_pFactory) return E_FAIL;
    const HRESULT hr = m_pFactory->CreateInstance(nullptr, iid, out);
    if (m_nFlags & MODULE_RELEASE_FACTORY) ReleaseFactory();
    return hr;
}

std::string clsModule::GetRegistryValue(const char* valueName) const {
    using platform::registry::Key;
    const std::string path = "SOFTWARE\\Orbel\\Modules\\" + m_strModule + "\\" + m_strClass;
    std::optional<Key> key = Key::open(platform::registry::HKEY_LOCAL_MACHINE, path);
    if (!key) {
        CORE_REPORT(CORE_ERROR, "Module %s has no registry entry under SOFTWARE\\Orbel\\Modules\\%s\\%s",
                    m_strModule.c_str(), m_strModule.c_str(), m_strClass.c_str());
        return {};
    }
    if (!valueName || !*valueName) return {};
    std::optional<Key> sub = key->openSub(valueName);
    if (!sub) return {};
    return sub->getString().value_or(std::string());
}

// ---- Manager ----

clsModuleManager::clsModuleManager() = default;

clsModuleManager::~clsModuleManager() { RemoveAll(); }

void clsModuleManager::RemoveAll() {
    // Records go one at a time, so that a factory's release never sees a half-emptied list.
    while (!m_Modules.empty()) m_Modules.pop_back();
}

clsModule* clsModuleManager::AddModule(const std::string& category, std::int32_t sequence,
                                       const std::string& module, std::int32_t flags, const std::string& className,
                                       const CLSID& classID) {
    auto record = std::make_unique<clsModule>(category, sequence, module, flags, className, classID);
    auto at = std::upper_bound(m_Modules.begin(), m_Modules.end(), record,
                               [](const std::unique_ptr<clsModule>& a, const std::unique_ptr<clsModule>& b) {
                                   // Category without regard to case, then sequence.
                                   return std::pair(platform::sys::lowerAscii(a->GetCategory()), a->GetSequence()) <
                                          std::pair(platform::sys::lowerAscii(b->GetCategory()), b->GetSequence());
                               });
    clsModule* added = record.get();
    m_Modules.insert(at, std::move(record));
    return added;
}

clsModule* clsModuleManager::GetModule(std::int32_t index) const {
    if (index < 0 || index >= GetCount()) return nullptr;
    return m_Modules[static_cast<std::size_t>(index)].get();
}

bool clsModuleManager::FindModule(const char* category, clsModule** module) const {
    if (!module) return false;
    const std::string wanted = category ? category : "";
    std::size_t i = 0;
    if (*module) {
        while (i < m_Modules.size() && m_Modules[i].get() != *module) ++i;
        ++i;  // after the one given (past the end when it is not ours)
    }
    for (; i < m_Modules.size(); ++i) {
        if (platform::sys::equalsNoCase(m_Modules[i]->GetCategory(), wanted)) {
            *module = m_Modules[i].get();
            return true;
        }
    }
    *module = nullptr;
    return false;
}

std::string clsModuleManager::GetModuleListText() const {
    std::string text;
    for (const auto& record : m_Modules) text += record->GetModuleName() + ";";
    return text;
}
