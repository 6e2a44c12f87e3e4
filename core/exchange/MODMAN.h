// The module registry: one record per module class (category, sequence, module, flags,
// class, class ID and the class factory while it is held), kept sorted by category
// (compared without regard to case) and then by sequence number. Image libraries, import
// and export filters and renderers are found here by category.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/export.h"
#include "platform/com/factory.h"

// Record flags.
inline constexpr std::int32_t MODULE_RELEASE_FACTORY = 1;  // letter D: factory released after each object
inline constexpr std::int32_t MODULE_FLAG_F = 2;           // letter F

class ORBEL_API clsModule {
public:
    clsModule(const std::string& category, std::int32_t sequence, const std::string& module, std::int32_t flags,
              const std::string& className, const CLSID& classID);
    // Unlocks and releases a held factory.
    virtual ~clsModule();
    clsModule(const clsModule&) = delete;
    clsModule& operator=(const clsModule&) = delete;

    // An object of the module's class with the interface asked for: E_FAIL without a
    // factory, else the factory's answer. With MODULE_RELEASE_FACTORY the factory is then
    // unlocked and released.
    HRESULT CreateInstance(REFIID iid, void** out);
    // False when a factory is already held or the class object cannot be had; otherwise the
    // class object of the class ID, locked, and true.
    bool GetClassFactory();
    // The default value of the sub-key of that name under the class's key,
    // HKEY_LOCAL_MACHINE\SOFTWARE\Orbel\Modules\<module>\<class>; empty when there is none.
    // A class without that key is reported (level 2).
    std::string GetRegistryValue(const char* valueName) const;

    const std::string& GetCategory() const { return m_strCategory; }
    std::int32_t GetSequence() const { return m_nSequence; }
    const std::string& GetModuleName() const { return m_strModule; }
    std::int32_t GetFlags() const { return m_nFlags; }
    const std::string& GetClassName() const { return m_strClass; }
    const std::string& GetName() const { return m_strClass; }
    const CLSID& GetClassID() const { return m_ClassID; }
    IClassFactory* GetHeldFactory() const { return m_pFactory; }

private:
    void ReleaseFactory();

    std::string m_strCategory;
    std::int32_t m_nSequence;
    std::string m_strModule;
    std::int32_t m_nFlags;
    std::string m_strClass;
    CLSID m_ClassID;
    IClassFactory* m_pFactory = nullptr;
};

class ORBEL_API clsModuleManager {
public:
    clsModuleManager();
    virtual ~clsModuleManager();
    clsModuleManager(const clsModuleManager&) = delete;
    clsModuleManager& operator=(const clsModuleManager&) = delete;

    // A record of those fields, placed after every record of the same category and
    // sequence; the manager owns it.
    clsModule* AddModule(const std::string& category, std::int32_t sequence, const std::string& module,
                         std::int32_t flags, const std::string& className, const CLSID& classID);
    // With *module none, the first record of the category (case ignored); given a record,
    // the next one of the category after it. False, and *module none, when there is none.
    bool FindModule(const char* category, clsModule** module) const;
    // Every record's module name followed by ";", in list order.
    std::string GetModuleListText() const;
    // Deletes every record (releasing held factories).
    void RemoveAll();

    std::int32_t GetCount() const { return static_cast<std::int32_t>(m_Modules.size()); }
    clsModule* GetModule(std::int32_t index) const;

    // ---- Loading from the settings file ----
    // Reads the section ("Modules" when none is given) of the settings file: every key
    // "Category.N" names a module ("{class ID}," skipped, the identifier, flag letters D, F,
    // P). Each module is registered in the categories (self-registering when it is not, or
    // always while Shift is held or [General] AlwaysRegister is non-zero) and gives one record
    // per class sub-key; records without flags get their factory held. An empty section is
    // read again from the file of that name beside the engine. False only when the section is
    // empty and the engine's file has no folder. Loading twice adds the records twice.
    bool LoadModules(const char* iniFile, const char* section = nullptr);
    // Writes Categories\<category>\<module> and Modules\<module>\<module> with the class ID of
    // the module's identifier; E_FAIL, writing nothing, when the identifier is unknown.
    HRESULT RegisterModuleClass(const std::string& category, const std::string& module);
    // S_OK when the class identifier is known, the module's class key exists and the class's
    // server file exists.
    HRESULT IsClassRegistered(const std::string& module, const std::string& className);
    // The module's own class, else every class sub-key of its key (E_FAIL without the key).
    HRESULT CheckModule(const std::string& module);
    // Loads the module through the component loader and runs its DllRegisterServer; on
    // success, CheckModule.
    HRESULT SelfRegister(const std::string& module);

protected:
    // The engine's own library file; empty when it cannot be had.
    virtual std::string GetEngineFile() const;

private:
    std::vector<std::unique_ptr<clsModule>> m_Modules;
};

// The server file the component store names for the class (its InprocServer32), or
// "<InProcServer32 unknown>" when the store has no such key.
ORBEL_API std::string GetInProcServerPath(const CLSID& classID);
