/*
 * Reads and writes the settings of one INI file, for automation callers and C++ callers alike.
 * Automation calls reach the methods through the member table, which unpacks the arguments; C++
 * code such as clsDatasources calls the methods directly. The only state is the file's path, which
 * must be set before a setting is saved, read or removed, because each of these passes it on as it
 * stands.
 */
#include "vanilla/services/clsIniFile.h"

#include "phrasebook/DISPATCH.h"
#include "platform/ini/ini.h"
#include "vanilla/services/INIFILE_MODULE.h"

using namespace platform::com;

namespace {

constexpr ParamDesc retText[] = {{"pVal", VT_BSTR, PARAM_RETVAL}};
constexpr ParamDesc inText[] = {{"pVal", VT_BSTR}};
constexpr ParamDesc inSave[] = {
    {"section", VT_BSTR, PARAM_BYREF}, {"Key", VT_BSTR, PARAM_BYREF}, {"Value", VT_VARIANT, PARAM_BYREF}};
constexpr ParamDesc inGet[] = {{"section", VT_BSTR, PARAM_BYREF},
                               {"Key", VT_BSTR, PARAM_BYREF},
                               {"DefaultValue", VT_VARIANT, PARAM_BYREF},
                               {"pVal", VT_VARIANT, PARAM_RETVAL}};
constexpr ParamDesc inSection[] = {{"section", VT_BSTR, PARAM_BYREF}};

constexpr FuncDesc funcs[] = {
    {"INIFile", DISPID_AUTO, INVOKE_PROPERTYGET, retText},
    {"INIFile", DISPID_AUTO, INVOKE_PROPERTYPUT, inText},
    {"SaveSetting", DISPID_AUTO, INVOKE_FUNC, inSave},
    {"GetSetting", DISPID_AUTO, INVOKE_FUNC, inGet},
    {"RemoveSection", DISPID_AUTO, INVOKE_FUNC, inSection},
};
constexpr InterfaceDesc iniFileInterface{"_clsIniFile", IID__clsIniFile, InterfaceKind::Dual, funcs};

clsIniFile& self(void* p) { return *static_cast<clsIniFile*>(p); }

template <class F>
HRESULT run(F&& body) {
    return phrasebook::guarded("clsIniFile", std::forward<F>(body));
}

using phrasebook::textArg;
using phrasebook::valueOf;

// The two INIFile entries share a name and differ in the invoke kind, which separates reading the
// path from assigning it.
constexpr Member members[] = {
    {"INIFile", DISPID_AUTO, INVOKE_PROPERTYGET, retText,
     [](void* s, const Call& c) { return run([&] { phrasebook::returnText(c, self(s).INIFile()); }); }},
    {"INIFile", DISPID_AUTO, INVOKE_PROPERTYPUT, inText,
     [](void* s, const Call& c) { return run([&] { self(s).setINIFile(textArg(c.arg(0))); }); }},
    {"SaveSetting", DISPID_AUTO, INVOKE_FUNC, inSave,
     [](void* s, const Call& c) {
         return run([&] { self(s).SaveSetting(textArg(c.arg(0)), textArg(c.arg(1)), valueOf(c.arg(2))); });
     }},
    {"GetSetting", DISPID_AUTO, INVOKE_FUNC, inGet,
     [](void* s, const Call& c) {
         // detach passes the content of the returned Variant to the caller's result, so the
         // temporary does not free it.
         return run([&] {
             self(s).GetSetting(textArg(c.arg(0)), textArg(c.arg(1)), valueOf(c.arg(2))).detach(c.result);
         });
     }},
    {"RemoveSection", DISPID_AUTO, INVOKE_FUNC, inSection,
     [](void* s, const Call& c) { return run([&] { self(s).RemoveSection(textArg(c.arg(0))); }); }},
};

}  // namespace

// Both identifiers answer with the object's IDispatch, so a caller asking for either one gets the
// same interface.
InterfaceMap clsIniFile::interface_map() {
    static const InterfaceEntry map[] = {own<clsIniFile, IDispatch>(IID__clsIniFile),
                                         own<clsIniFile, IDispatch>(IID_IDispatch)};
    return map;
}

const MemberTable& clsIniFile::member_table() {
    static const MemberTable table(members, &iniFileInterface);
    return table;
}

const InterfaceDesc& clsIniFile::interface_desc() { return iniFileInterface; }

// A string_view need not end in a zero character, which the profile call requires, hence the
// std::string copies. They live until the end of the statement, so the pointers stay valid during
// the call.
void clsIniFile::SaveSetting(std::string_view section, std::string_view Key, const VARIANT& Value) {
    WritePrivateProfileString(std::string(section).c_str(), std::string(Key).c_str(),
                              INIFILE_MODULE::INIValueText(Value).c_str(), INIFile_.c_str());
}

// The default goes through the same text conversion as a value in SaveSetting, so a default reads
// like a stored value of the same content. The caller gets text in both cases and converts numbers
// itself.
Variant clsIniFile::GetSetting(std::string_view section, std::string_view Key, const VARIANT& DefaultValue) {
    return Variant::from_utf8(
        INIFILE_MODULE::ReadINIValue(INIFile_, section, Key, INIFILE_MODULE::INIValueText(DefaultValue), kBuffer));
}

// A null key makes the profile call delete the whole section; with a key and a null value it would
// delete that key alone.
void clsIniFile::RemoveSection(std::string_view section) {
    WritePrivateProfileString(std::string(section).c_str(), nullptr, nullptr, INIFile_.c_str());
}
