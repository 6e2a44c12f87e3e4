// clsIniFile: one INI file as an automation object (dual interface: INIFile, SaveSetting,
// GetSetting, RemoveSection, in this order). Values are read afresh at every call.
#pragma once

#include <string>
#include <string_view>

#include "platform/com/automation.h"
#include "platform/com/object.h"
#include "platform/com/variant.h"

inline constexpr platform::com::IID IID__clsIniFile{
    0x0FB3FCD6, 0x8759, 0x4331, {0xA4, 0xD4, 0x71, 0x0A, 0x81, 0xE8, 0xF5, 0x11}};

class clsIniFile final
    : public platform::com::ObjectBase<clsIniFile, platform::com::DispatchImpl<clsIniFile, platform::com::IDispatch>> {
public:
    // At most this many bytes of a value come back.
    static constexpr std::uint32_t kBuffer = 255;

    static platform::com::InterfaceMap interface_map();
    static const platform::com::MemberTable& member_table();
    // The interface as its type information describes it.
    static const platform::com::InterfaceDesc& interface_desc();

    const std::string& INIFile() const { return INIFile_; }
    void setINIFile(std::string path) { INIFile_ = std::move(path); }
    // Writes the value's text (an error value included); a failed write is dropped.
    void SaveSetting(std::string_view section, std::string_view Key, const platform::com::VARIANT& Value);
    // The stored value, else the text of DefaultValue, as a string Variant.
    platform::com::Variant GetSetting(std::string_view section, std::string_view Key,
                                      const platform::com::VARIANT& DefaultValue);
    // Removes the section with all its keys.
    void RemoveSection(std::string_view section);

private:
    std::string INIFile_;
};
