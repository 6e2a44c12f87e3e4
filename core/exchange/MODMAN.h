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
    ~clsModuleManager();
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

private:
    std::vector<std::unique_ptr<clsModule>> m_Modules;
};
