/*
 * Finds, registers and creates the COM classes that the settings file lists as modules.
 * LoadModules drives the work: it reads the keys, writes the registry entries, checks them, lets a
 * module register itself when the check fails, and adds a record for each class it can identify.
 * The records sit in one sorted list owned by the manager, which FindModule walks by category. A
 * record gets its class factory on first use, or at the end of loading when it has no flags, and
 * gives it back with the lock undone.
 */
#include "core/exchange/MODMAN.h"

#include <algorithm>
#include <utility>

#include <cstdlib>
#include <optional>

#include "core/view/GLOBALS.h"
#include "orbel/BASEKITS.h"
#include "platform/com/loader.h"
#include "platform/com/runtime.h"
#include "platform/ini/ini.h"
#include "platform/win/keystate.h"
#include "platform/registry/registry.h"
#include "platform/sys/sys.h"

// ---- Module record ----

clsModule::clsModule(const std::string& category, std::int32_t sequence, const std::string& module,
                     std::int32_t flags, const std::string& className, const CLSID& classID)
    : m_strCategory(category), m_nSequence(sequence), m_strModule(module), m_nFlags(flags),
      m_strClass(className), m_ClassID(classID) {}

clsModule::~clsModule() { ReleaseFactory(); }

// The member is cleared before the factory is called, so a call that comes back into this record
// finds no factory and cannot release it twice. The unlock comes first because the release may end
// the factory's life.
void clsModule::ReleaseFactory() {
    if (!m_pFactory) return;
    IClassFactory* factory = m_pFactory;
    m_pFactory = nullptr;
    factory->LockServer(0);
    factory->Release();
}

// False does not tell a factory already held from one that could not be had. CreateInstance
// therefore ignores the result and looks at the pointer.
bool clsModule::GetClassFactory() {
    if (m_pFactory) return false;
    void* object = nullptr;
    if (FAILED(platform::com::CoGetClassObject(m_ClassID, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                                               &object)) ||
        !object)
        return false;
    m_pFactory = static_cast<IClassFactory*>(object);
    // The lock keeps the server in memory while the factory is held, even when none of its objects
    // exist. ReleaseFactory undoes it, so the two calls must stay paired.
    m_pFactory->LockServer(1);
    return true;
}

HRESULT clsModule::CreateInstance(REFIID iid, void** out) {
    // Cleared first, so the caller holds no stale pointer when there is no factory.
    if (out) *out = nullptr;
    GetClassFactory();
    if (!m_pFactory) return E_FAIL;
    const HRESULT hr = m_pFactory->CreateInstance(nullptr, iid, out);
    // The factory goes whether or not the object was made, and the next call fetches it again. A
    // created object has its own reference and does not need the factory.
    if (m_nFlags & MODULE_RELEASE_FACTORY) ReleaseFactory();
    return hr;
}

std::string clsModule::GetRegistryValue(const char* valueName) const {
    using platform::registry::Key;
    const std::string path = "SOFTWARE\\Orbel\\Modules\\" + m_strModule + "\\" + m_strClass;
    std::optional<Key> key = Key::open(platform::registry::HKEY_LOCAL_MACHINE, path);
    // This test comes before the one for an empty name, so a class without its key is reported
    // whatever value was asked for.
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

// Pointers handed out by AddModule, GetModule and FindModule are dead after this, since the list
// owns the records.
void clsModuleManager::RemoveAll() {
    // Records go one at a time, so that a factory's release never sees a half-emptied list.
    while (!m_Modules.empty()) m_Modules.pop_back();
}

clsModule* clsModuleManager::AddModule(const std::string& category, std::int32_t sequence,
                                       const std::string& module, std::int32_t flags, const std::string& className,
                                       const CLSID& classID) {
    auto record = std::make_unique<clsModule>(category, sequence, module, flags, className, classID);
    // The upper bound puts a new record behind its equals, so records of equal rank keep the order
    // in which they were added. With ("Import", 1) and ("import", 2) in the list, ("IMPORT", 1)
    // goes between them.
    auto at = std::upper_bound(m_Modules.begin(), m_Modules.end(), record,
                               [](const std::unique_ptr<clsModule>& a, const std::unique_ptr<clsModule>& b) {
                                   // Category without regard to case, then sequence.
                                   return std::pair(platform::sys::lowerAscii(a->GetCategory()), a->GetSequence()) <
                                          std::pair(platform::sys::lowerAscii(b->GetCategory()), b->GetSequence());
                               });
    // Taken before the move empties the unique_ptr. The address stays good when the vector grows,
    // because only the owning pointers move and not the records.
    clsModule* added = record.get();
    m_Modules.insert(at, std::move(record));
    return added;
}

clsModule* clsModuleManager::GetModule(std::int32_t index) const {
    if (index < 0 || index >= GetCount()) return nullptr;
    return m_Modules[static_cast<std::size_t>(index)].get();
}

// The caller's pointer is the cursor: start with null and pass the result back until false comes.
// The list is sorted, so the records of a category arrive by rising sequence. A null category is
// matched as an empty name.
bool clsModuleManager::FindModule(const char* category, clsModule** module) const {
    if (!module) return false;
    const std::string wanted = category ? category : "";
    std::size_t i = 0;
    // The given record is found by address and not read, so a foreign pointer does no harm here:
    // the search runs off the end and the answer is false.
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
    // A module with several classes has several records, so its name can appear more than once.
    for (const auto& record : m_Modules) text += record->GetModuleName() + ";";
    return text;
}

// ---- Loading from the settings file ----

namespace {

constexpr const char* MODULES_KEY = "SOFTWARE\\Orbel\\Modules";
constexpr const char* CATEGORIES_KEY = "SOFTWARE\\Orbel\\Categories";
constexpr std::size_t MODULE_VALUE_MAX = 255;

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// There is at least one field, even for empty text, which is why LoadModules may read fields[0]
// without a test. "{id}, Foo ,D" gives "{id}", "Foo" and "D"; a comma at the end gives an empty
// last field.
std::vector<std::string> SplitAtCommas(const std::string& text) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        fields.push_back(Trimmed(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
        if (comma == std::string::npos) return fields;
        start = comma + 1;
    }
}

// Letters count in either case and in any order, so "fD" gives 3. Other characters are passed over
// and set no bit.
std::int32_t FlagsOf(const std::string& letters) {
    std::int32_t flags = 0;
    for (char c : letters) {
        if (c == 'D' || c == 'd') flags |= MODULE_RELEASE_FACTORY;
        if (c == 'F' || c == 'f') flags |= MODULE_FLAG_F;
    }
    return flags;
}

std::optional<CLSID> ClassIDOf(const std::string& progID) {
    CLSID clsid{};
    if (FAILED(platform::com::Runtime::clsid_from_progid(progID, clsid))) return std::nullopt;
    return clsid;
}

}  // namespace

// There are three outcomes: the path, the marker text when the key is missing, and an empty string
// when the key has no readable text. A caller that tests only for empty would take the marker for
// a path.
std::string GetInProcServerPath(const CLSID& classID) {
    std::optional<platform::registry::Key> key = platform::registry::Key::open(
        platform::registry::HKEY_CLASSES_ROOT, "CLSID\\" + classID.to_string() + "\\InProcServer32");
    if (!key) return "<InProcServer32 unknown>";
    return key->getString().value_or(std::string());
}

std::string clsModuleManager::GetEngineFile() const {
    // Any address of the engine's own code names its file.
    return platform::com::module_path_of(reinterpret_cast<const void*>(&GetInProcServerPath));
}

HRESULT clsModuleManager::RegisterModuleClass(const std::string& category, const std::string& module) {
    using platform::registry::Key;
    // The class ID is looked up before the loop, so an unknown identifier leaves the registry as
    // it was. A failure on the second path does leave the first one written.
    const std::optional<CLSID> clsid = ClassIDOf(module);
    if (!clsid) return E_FAIL;
    const std::string text = clsid->to_string();
    for (const std::string& path : {std::string(CATEGORIES_KEY) + "\\" + category + "\\" + module,
                                    std::string(MODULES_KEY) + "\\" + module + "\\" + module}) {
        std::optional<Key> key = Key::create(platform::registry::HKEY_LOCAL_MACHINE, path);
        if (!key || !key->setString("", text)) return E_FAIL;
    }
    return S_OK;
}

// The tests run from the class ID through the module's key to the server file, and the first that
// fails decides. A registry entry alone is not enough: its server must also be found on disk.
HRESULT clsModuleManager::IsClassRegistered(const std::string& module, const std::string& className) {
    const std::optional<CLSID> clsid = ClassIDOf(className);
    if (!clsid) return E_FAIL;
    if (!platform::registry::Key::exists(platform::registry::HKEY_LOCAL_MACHINE,
                                         std::string(MODULES_KEY) + "\\" + module + "\\" + className))
        return E_FAIL;
    // The server file as the component loader would find it.
    if (!platform::com::ModuleLoader::resolve(GetInProcServerPath(*clsid))) return E_FAIL;
    return S_OK;
}

HRESULT clsModuleManager::CheckModule(const std::string& module) {
    // When the class named like the module is in order, the module's other classes are not looked
    // at.
    if (SUCCEEDED(IsClassRegistered(module, module))) return S_OK;
    std::optional<platform::registry::Key> modules =
        platform::registry::Key::open(platform::registry::HKEY_LOCAL_MACHINE, MODULES_KEY);
    if (!modules) return E_FAIL;
    std::optional<platform::registry::Key> key = modules->openSub(module);
    if (!key) return E_FAIL;
    // A module key without sub-keys keeps this S_OK; LoadModules then finds no class to record.
    HRESULT hr = S_OK;
    for (const std::string& className : key->subkeys()) {
        hr = IsClassRegistered(module, className);
        if (FAILED(hr)) break;
    }
    return hr;
}

HRESULT clsModuleManager::SelfRegister(const std::string& module) {
    // The loader stands for "<module>.DLL" (alias, ORBEL_MODULE_PATH, the program's folder).
    // It keeps what it loaded for the process, so nothing is freed here.
    platform::sys::NativeLibrary* library = platform::com::ModuleLoader::load(module + ".DLL");
    if (!library) return E_FAIL;
    auto registerServer = library->function<platform::com::DllRegisterServerFunction>("DllRegisterServer");
    if (!registerServer) {
        CORE_REPORT(CORE_WARNING, "Warning: couldn't access COM module %s's self registration facilities",
                    module.c_str());
        return E_FAIL;
    }
    if (FAILED(registerServer())) return E_FAIL;
    // A module that reports success is still checked, because its registration may not have
    // covered the classes listed under its key.
    return CheckModule(module);
}

bool clsModuleManager::LoadModules(const char* iniFile, const char* section) {
    const std::string file = iniFile ? iniFile : "";
    const std::string sectionName = section && *section ? section : "Modules";
    std::string source = file;
    // The file is tried as given first; only when the section yields no keys is the engine's
    // folder tried. From here on source names the file that was read last.
    std::vector<std::string> keys = platform::ini::keyNames(source, sectionName);
    if (keys.empty()) {
        // A bare settings file name lies next to the engine.
        const std::string engine = GetEngineFile();
        const std::size_t slash = engine.find_last_of("/\\");
        if (engine.empty() || slash == std::string::npos) return false;
        // The cut keeps the slash: an engine at "C:\App\engine.dll" and the name "mods.ini" give
        // "C:\App\mods.ini".
        source = engine.substr(0, slash + 1) + file;
        keys = platform::ini::keyNames(source, sectionName);
    }
    for (const std::string& keyName : keys) {
        std::string value = platform::ini::readString(source, sectionName, keyName);
        if (value.size() > MODULE_VALUE_MAX) value.resize(MODULE_VALUE_MAX);
        if (value.empty()) continue;

        // "Import.20" gives category "Import" and sequence 20. Without a dot the whole key is the
        // category and the sequence is 0; text after the dot that is no number also gives 0.
        const std::size_t stop = keyName.find('.');
        const std::string category = keyName.substr(0, stop);
        const std::int32_t sequence =
            stop == std::string::npos ? 0 : static_cast<std::int32_t>(std::strtol(keyName.c_str() + stop + 1, nullptr, 10));
        std::vector<std::string> fields = SplitAtCommas(value);
        std::size_t at = 0;
        // A leading class ID only shifts the fields by one; the ID used comes from the registry,
        // by way of the identifier.
        if (!fields[0].empty() && fields[0][0] == '{') ++at;
        if (at >= fields.size() || fields[at].empty()) continue;
        const std::string module = fields[at];
        const std::int32_t flags = at + 1 < fields.size() ? FlagsOf(fields[at + 1]) : 0;

        // The result is ignored because the check that follows decides. An identifier not yet
        // known to the registry fails here and gets its second chance after SelfRegister.
        RegisterModuleClass(category, module);
        HRESULT hr = CheckModule(module);
        if (platform::win::keyDown(platform::win::VK_SHIFT) ||
            ReadProfileInt("General", "AlwaysRegister", 0, file.c_str()) != 0)
            hr = E_FAIL;
        // In the forced case the earlier good check no longer counts, so a module whose
        // self-registration fails is left out.
        if (FAILED(hr) && SUCCEEDED(SelfRegister(module))) {
            // Done again because the identifier may have gained its class ID only now, when the
            // module's own registration ran.
            RegisterModuleClass(category, module);
            hr = CheckModule(module);
        }
        if (FAILED(hr)) continue;
        std::optional<platform::registry::Key> key = platform::registry::Key::open(
            platform::registry::HKEY_LOCAL_MACHINE, std::string(MODULES_KEY) + "\\" + module);
        if (!key) continue;
        // The sub-keys share category, sequence and flags, so their records stand in the order in
        // which the registry lists them. A class whose identifier has no class ID gets no record.
        for (const std::string& className : key->subkeys()) {
            if (const std::optional<CLSID> clsid = ClassIDOf(className))
                AddModule(category, sequence, module, flags, className, *clsid);
        }
    }
    // Modules without flags stay loaded for the engine's life.
    for (const auto& record : m_Modules)
        if (record->GetFlags() == 0) record->GetClassFactory();
    // Modules that failed or were skipped do not change the result; GetCount shows what was added.
    return true;
}
