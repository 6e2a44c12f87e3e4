#include "core/exchange/MODMAN.h"

#include <algorithm>

#include "platform/com/runtime.h"

namespace {

int Lower(int c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

// Case-blind order of categories, then sequence numbers.
int CompareCategories(const std::string& a, const std::string& b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const int ca = Lower(static_cast<unsigned char>(a[i]));
        const int cb = Lower(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace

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
                                   const int c = CompareCategories(a->GetCategory(), b->GetCategory());
                                   return c != 0 ? c < 0 : a->GetSequence() < b->GetSequence();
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
        if (CompareCategories(m_Modules[i]->GetCategory(), wanted) == 0) {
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
