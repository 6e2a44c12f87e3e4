// clsDatasources: adds a data source to the registry file and connects it in the map
// document in one call, or disconnects and removes one (dual interface _clsDatasources:
// AddNew, QuilRemove). A creatable class of the program itself, made in-process by its ProgID.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "phrasebook/DISPATCH.h"
#include "platform/com/automation.h"
#include "platform/com/factory.h"
#include "platform/com/object.h"
#include "platform/com/variant.h"
#include "vanilla/services/clsIniFile.h"

inline constexpr platform::com::IID IID__clsDatasources{
    0x5C2E7A41, 0x93B0, 0x4F6D, {0x8E, 0x21, 0x4A, 0xD7, 0x0C, 0x96, 0x3B, 0x58}};
inline constexpr platform::com::CLSID CLSID_clsDatasources{
    0x5C2E7A42, 0x93B0, 0x4F6D, {0x8E, 0x21, 0x4A, 0xD7, 0x0C, 0x96, 0x3B, 0x58}};

class clsDatasources final : public phrasebook::DualObject<clsDatasources, IID__clsDatasources> {
public:
    static constexpr const char* kProgID = "orbelgis.clsDatasources";

    // Reads [Connections] Registry: with none, says so and keeps no INI-file object.
    explicit clsDatasources(platform::com::ModuleState& module);
    ~clsDatasources() override;

    static const platform::com::MemberTable& member_table();
    static const platform::com::InterfaceDesc& interface_desc();

    // The registry file's object; null when the main INI file names no registry.
    clsIniFile* Registry() const { return ini_.get(); }
    const std::string& RegistryPath() const { return path_; }

    // Writes the source's section afresh, connects it and answers the engine's data-source
    // object of that name (null: none). Without a registry: run-time error 91.
    platform::com::Ptr<platform::com::IDispatch> AddNew(
        const std::string& SourceName, std::int32_t SourceType, const std::string& connectString,
        std::int32_t MinScale, std::int32_t MaxScale, std::int32_t OverViewScale, const platform::com::VARIANT& ID,
        bool AutoConnect, std::int32_t Attributes, bool AllowsImport, bool ReadOnly, bool AllowsExport,
        bool AllowsAreaCreation, bool AllowsAreaUnload, std::int16_t Priority, const std::string& Description);
    // Disconnects the source when connected, then removes its section.
    void QuilRemove(const std::string& pSourceName);

private:
    void requireRegistry() const;
    std::string path_;
    platform::com::Ptr<clsIniFile> ini_;
};

// Makes an object of one of the program's own creatable classes (clsDatasources,
// DelicateOperation) by its ProgID (any case): S_OK and the interface, REGDB_E_CLASSNOTREG for
// a ProgID the program does not serve, or the creation's failure.
platform::com::HRESULT CreateProgramObject(std::string_view progid, platform::com::REFIID iid, void** out);
