/*
 * Exposes configuration services to COM clients through one dispatch object: folder paths,
 * reloading a configuration set, notices that colours or units have changed, and registration of
 * file filters. A single macro list produces both the interface description and the table that
 * ties names to methods, so the two agree. Apart from the folder getters, the methods do their
 * work inside a guard that supplies the HRESULT. The colour notices carry no value: the client
 * stores the new setting first, then calls, and the method reads it back from the configuration
 * into the program's shared state before prompting any redraw.
 */
#include "vanilla/host/ConfigurationAPI.h"

#include <array>
#include <string>

#include "lib/units/UNITS.h"
#include "phrasebook/DISPATCH.h"
#include "platform/com/method_invoker.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "vanilla/cliff/IOBOX_MODULE.h"
#include "vanilla/docdb/DBMGR_MODULE.h"
#include "vanilla/services/CONFIG_MODULE.h"
#include "vanilla/startup/TREVAST_MODULE.h"

using namespace platform::com;
namespace vb = platform::vb;

namespace {

namespace m = TREVAST_MODULE;

// Clients find the class and its type library by these values, so they have to stay as they are;
// the two differ only in the last digit of the first field.
inline constexpr CLSID CLSID_ConfigurationAPI{
    0x7A3D5E32, 0x52C4, 0x4B8E, {0x9F, 0x21, 0x6C, 0x0D, 0x83, 0xA4, 0x15, 0x01}};
inline constexpr GUID LIBID_ConfigurationAPI{
    0x7A3D5E33, 0x52C4, 0x4B8E, {0x9F, 0x21, 0x6C, 0x0D, 0x83, 0xA4, 0x15, 0x01}};

// Passes the body to phrasebook::guarded under this object's name and returns the HRESULT it
// gives, so method bodies can raise errors without handling them.
template <class F>
HRESULT run(F&& body) {
    return phrasebook::guarded("ConfigurationAPI", std::forward<F>(body));
}


std::string textOf(const VARIANT* v) { return vb::CStr(phrasebook::valueOf(*v)); }

// The word is a command carried as the text of the main form's Signal control. With no main form
// it raises ObjectNotSet, so callers store their new state before calling.
void toMainWindow(const char* word) {
    if (!m::CurrentMainForm) vb::raise(vb::err::ObjectNotSet);
    m::CurrentMainForm->Signal().setText(word);
}

// Goes through the forms already loaded, counting from 0, so the look itself loads nothing. The
// pointer is borrowed from the collection, and null means the form isn't loaded.
platform::forms::Form* loadedForm(std::string_view name) {
    platform::forms::FormsCollection& loaded = platform::forms::ThisModule().Forms();
    for (std::int16_t i = 0; i < loaded.Count(); ++i)
        if (loaded.Item(i).Name() == name) return &loaded.Item(i);
    return nullptr;
}

// Parameter lists shared by the members below. The names are part of the published description, so
// members with the same types still have separate lists where a name differs, as with export,
// ImpExp and Import.
constexpr std::array<ParamDesc, 0> none{};
constexpr ParamDesc inEnable[] = {{"enableMe", VT_BOOL, PARAM_BYREF}};
constexpr ParamDesc retText[] = {{"result", VT_BSTR, PARAM_RETVAL}};
constexpr ParamDesc inSet[] = {{"ConfigSet", VT_BSTR, PARAM_BYREF}};
constexpr ParamDesc inExport[] = {{"export", VT_VARIANT, PARAM_BYREF}, {"Suffix", VT_VARIANT, PARAM_BYREF}};
constexpr ParamDesc inImpExp[] = {{"ImpExp", VT_VARIANT, PARAM_BYREF}, {"Suffix", VT_VARIANT, PARAM_BYREF}};
constexpr ParamDesc inImport[] = {{"Import", VT_VARIANT, PARAM_BYREF}, {"Suffix", VT_VARIANT, PARAM_BYREF}};
constexpr ParamDesc inExt[] = {{"Ext", VT_BSTR, PARAM_BYREF}, {"result", VT_VARIANT, PARAM_RETVAL}};

// The one list of published members, expanded twice below. A new method needs a line here, with a
// parameter list that matches its C++ signature, to be reachable by name.
#define CONFIG_MEMBERS(X) \
    X(MonitorResources, inEnable) \
    X(tmpDir, retText) \
    X(ExeDir, retText) \
    X(HomeDir, retText) \
    X(StatePath, retText) \
    X(TrevastDir, retText) \
    X(DocDBPath, retText) \
    X(UpdateConfiguration, inSet) \
    X(SelectionsColourChange, none) \
    X(FocusColourChange, none) \
    X(DimensionColourChange, none) \
    X(ActiveDimensionColourChange, none) \
    X(UnitsChanged, none) \
    X(RegisterExportFilter, inExport) \
    X(RegisterImpExpFilter, inImpExp) \
    X(RegisterImportFilter, inImport) \
    X(SetDefaultExportFilter, inExt) \
    X(SetDefaultImportFilter, inExt)

// X(tmpDir, retText) becomes {"tmpDir", DISPID_AUTO, INVOKE_FUNC, retText} here; the second macro
// adds a pointer to the method's call wrapper. As the name is made from the identifier, renaming a
// method also renames it for clients.
#define CONFIG_FUNC(name, params) {#name, DISPID_AUTO, INVOKE_FUNC, params},
#define CONFIG_MEMBER(name, params) \
    {#name, DISPID_AUTO, INVOKE_FUNC, params, &call_method<&ConfigurationAPI::name, params>},
constexpr FuncDesc funcs[] = {CONFIG_MEMBERS(CONFIG_FUNC)};
constexpr Member members[] = {CONFIG_MEMBERS(CONFIG_MEMBER)};
#undef CONFIG_FUNC
#undef CONFIG_MEMBER
#undef CONFIG_MEMBERS
constexpr InterfaceDesc configInterface{"IConfigurationAPI", IID_IConfigurationAPI, InterfaceKind::Dual, funcs};

// Shared by the path getters. Each call makes a new BSTR, which by COM convention the caller
// frees; a null result pointer gives E_POINTER before anything is allocated.
HRESULT folder(BSTR* result, const std::string& path) {
    if (!result) return E_POINTER;
    *result = bstr_from_utf8(path);
    return S_OK;
}

}  // namespace

// Built on the first call and kept for the life of the process, so the returned reference stays
// valid and every instance shares one description.
const host_faces::SubObjectFace& ConfigurationAPI::face() {
    static const host_faces::SubObjectFace f(members, configInterface, "ConfigurationAPI", IID__ConfigurationAPI,
                                             CLSID_ConfigurationAPI, LIBID_ConfigurationAPI);
    return f;
}

// Three interface ids lead to the same IConfigurationAPI pointer, so clients bound early by either
// id and clients using plain IDispatch reach the same methods.
InterfaceMap ConfigurationAPI::interface_map() {
    static const InterfaceEntry map[] = {own<ConfigurationAPI, IConfigurationAPI>(IID_IConfigurationAPI),
                                         own<ConfigurationAPI, IConfigurationAPI>(IID__ConfigurationAPI),
                                         own<ConfigurationAPI, IConfigurationAPI>(IID_IDispatch)};
    return map;
}

const MemberTable& ConfigurationAPI::member_table() { return face().all(); }

HRESULT ConfigurationAPI::MonitorResources(VARIANT_BOOL* enableMe) {
    // VARIANT_BOOL true is -1, not 1, hence the comparison with 0.
    return run([&] { m::MonitorResources(*enableMe != 0); });
}

HRESULT ConfigurationAPI::tmpDir(BSTR* result) { return folder(result, m::tmpDir); }
HRESULT ConfigurationAPI::ExeDir(BSTR* result) { return folder(result, m::ExeDir); }
HRESULT ConfigurationAPI::HomeDir(BSTR* result) { return folder(result, m::HomeDir); }
HRESULT ConfigurationAPI::StatePath(BSTR* result) { return folder(result, m::StatePath); }
HRESULT ConfigurationAPI::TrevastDir(BSTR* result) { return folder(result, m::TrevastDir); }
HRESULT ConfigurationAPI::DocDBPath(BSTR* result) { return folder(result, DBMGR_MODULE::DocDBPath); }

HRESULT ConfigurationAPI::UpdateConfiguration(BSTR* ConfigSet) {
    // A null pointer is passed on as a null BSTR, which COM treats as an empty string.
    return run([&] { CONFIG_MODULE::LoadConfigSet(bstr_to_utf8(ConfigSet ? *ConfigSet : nullptr), true); });
}

HRESULT ConfigurationAPI::SelectionsColourChange() {
    return run([] {
        // The shared colour is replaced before the main window is signalled, so a redraw prompted
        // by the signal uses the new one.
        m::SelectionColour = vb::CLng(CONFIG_MODULE::GetConfigProperty("ColourSelected"));
        toMainWindow("UpdateSel");
    });
}

HRESULT ConfigurationAPI::FocusColourChange() {
    return run([] {
        m::FocusColour = vb::CLng(CONFIG_MODULE::GetConfigProperty("ColourFocus"));
        toMainWindow("UpdateSel");
    });
}

HRESULT ConfigurationAPI::DimensionColourChange() {
    return run([] {
        // Kept in the form the configuration returns it, without the CLng used for the selection
        // and focus colours. SetupClassProperties runs after the assignment so that it can see the
        // new value.
        m::DimensionColour = CONFIG_MODULE::GetConfigProperty("ColourDimension");
        m::SetupClassProperties();
    });
}

HRESULT ConfigurationAPI::ActiveDimensionColourChange() {
    return run([] {
        m::ActiveDimensionColour = CONFIG_MODULE::GetConfigProperty("ColourActiveDimension");
        // Looked for among the loaded forms: asking for the window would load it.
        if (platform::forms::Form* dimension = loadedForm("frmDimension")) dimension->Signal().setText("Update");
    });
}

HRESULT ConfigurationAPI::UnitsChanged() {
    return run([] {
        // Current distance and angle units are read from the library and set again on it;
        // UpdateUnits comes last, once both are in place.
        units::cUnitsFunctions& library = CONFIG_MODULE::UnitsLibrary();
        library.SetDistanceUnits(static_cast<std::int16_t>(library.CurrentDistanceUnits()));
        library.SetAngleUnits(static_cast<std::int16_t>(library.CurrentAngleUnits()));
        library.UpdateUnits();
    });
}

HRESULT ConfigurationAPI::RegisterExportFilter(VARIANT* exportText, VARIANT* Suffix) {
    return run([&] { IOBOX_MODULE::RegisterExportFilter(textOf(exportText), textOf(Suffix)); });
}

HRESULT ConfigurationAPI::RegisterImpExpFilter(VARIANT* ImpExp, VARIANT* Suffix) {
    return run([&] { IOBOX_MODULE::RegisterImpExpFilter(textOf(ImpExp), textOf(Suffix)); });
}

HRESULT ConfigurationAPI::RegisterImportFilter(VARIANT* Import, VARIANT* Suffix) {
    return run([&] { IOBOX_MODULE::RegisterImportFilter(textOf(Import), textOf(Suffix)); });
}

HRESULT ConfigurationAPI::SetDefaultExportFilter(BSTR* Ext, VARIANT* result) {
    // The call has no value to give back, so a supplied result is left empty whether or not the
    // body succeeds; a null one is accepted.
    if (result) VariantClear(result);
    return run([&] { IOBOX_MODULE::SetDefaultExportFilter(bstr_to_utf8(Ext ? *Ext : nullptr)); });
}

HRESULT ConfigurationAPI::SetDefaultImportFilter(BSTR* Ext, VARIANT* result) {
    if (result) VariantClear(result);
    return run([&] { IOBOX_MODULE::SetDefaultImportFilter(bstr_to_utf8(Ext ? *Ext : nullptr)); });
}
