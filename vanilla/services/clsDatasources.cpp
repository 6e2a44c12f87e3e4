/*
 * Registers data sources as sections of an INI file and connects them in the map document, for
 * callers that come through automation. The constructor looks up the file's path and keeps a
 * clsIniFile on it; AddNew and QuilRemove both work through that object and raise 91 when it was
 * not made. An automation call passes through the member table, which converts the arguments
 * before the C++ method runs. AddNew writes the section before it connects, since the document is
 * given the source's name alone, while QuilRemove disconnects first and deletes the section last.
 * CreateProgramObject turns a ProgID into an object through a class factory.
 */
#include "vanilla/services/clsDatasources.h"

#include <algorithm>
#include <cctype>

#include "platform/com/late.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "vanilla/host/DelicateOperation.h"
#include "vanilla/services/INIFILE_MODULE.h"
#include "vanilla/services/STDFMT_MODULE.h"
#include "vanilla/startup/ENGINECALL.h"
#include "vanilla/startup/TREVAST_MODULE.h"

using namespace platform::com;
namespace vb = platform::vb;

namespace {

// The order is the one in which the handler in dsMembers reads c.arg(n): SourceName is 0 and
// Description 15. A parameter moved here has to move there too.
constexpr ParamDesc dsAddNewParams[] = {
    {"SourceName", VT_BSTR, PARAM_BYREF},   {"SourceType", VT_I4, PARAM_BYREF},
    {"connectString", VT_BSTR, PARAM_BYREF}, {"MinScale", VT_I4, PARAM_BYREF},
    {"MaxScale", VT_I4, PARAM_BYREF},       {"OverViewScale", VT_I4, PARAM_BYREF},
    {"ID", VT_VARIANT, PARAM_BYREF},        {"AutoConnect", VT_BOOL, PARAM_BYREF},
    {"Attributes", VT_I4, PARAM_BYREF},     {"AllowsImport", VT_BOOL, PARAM_BYREF},
    {"ReadOnly", VT_BOOL, PARAM_BYREF},     {"AllowsExport", VT_BOOL, PARAM_BYREF},
    {"AllowsAreaCreation", VT_BOOL, PARAM_BYREF}, {"AllowsAreaUnload", VT_BOOL, PARAM_BYREF},
    {"Priority", VT_I2, PARAM_BYREF},       {"Description", VT_BSTR, PARAM_BYREF},
    {"pVal", VT_DISPATCH, PARAM_RETVAL}};
constexpr ParamDesc dsRemoveParams[] = {{"pSourceName", VT_BSTR, PARAM_BYREF}, {"pVal", VT_VARIANT, PARAM_RETVAL}};

constexpr FuncDesc dsFuncs[] = {
    {"AddNew", DISPID_AUTO, INVOKE_FUNC, dsAddNewParams},
    {"QuilRemove", DISPID_AUTO, INVOKE_FUNC, dsRemoveParams},
};
constexpr InterfaceDesc dsInterface{"_clsDatasources", IID__clsDatasources, InterfaceKind::Dual, dsFuncs};

clsDatasources& dsSelf(void* p) { return *static_cast<clsDatasources*>(p); }

template <class F>
HRESULT dsRun(F&& body) {
    return phrasebook::guarded("clsDatasources", std::forward<F>(body));
}

// Reads a Boolean held by reference or by value; any non-zero value counts, so the automation True
// of -1 does. No other type is converted, so the variant must already hold a Boolean in one of
// these two forms.
bool dsBool(const VARIANT& v) {
    return (v.vt == (VT_BYREF | VT_BOOL) ? *v.pboolVal : v.boolVal) != 0;
}

constexpr Member dsMembers[] = {
    {"AddNew", DISPID_AUTO, INVOKE_FUNC, dsAddNewParams,
     [](void* s, const Call& c) {
         return dsRun([&] {
             using phrasebook::i2Arg;
             using phrasebook::i4Arg;
             using phrasebook::textArg;
             // The Ptr keeps the object alive until its raw pointer has been handed to the
             // caller's result.
             const Ptr<IDispatch> source = dsSelf(s).AddNew(
                 textArg(c.arg(0)), i4Arg(c.arg(1)), textArg(c.arg(2)), i4Arg(c.arg(3)), i4Arg(c.arg(4)),
                 i4Arg(c.arg(5)), phrasebook::valueOf(c.arg(6)), dsBool(c.arg(7)), i4Arg(c.arg(8)), dsBool(c.arg(9)),
                 dsBool(c.arg(10)), dsBool(c.arg(11)), dsBool(c.arg(12)), dsBool(c.arg(13)), i2Arg(c.arg(14)),
                 textArg(c.arg(15)));
             c.return_dispatch(source.get());
         });
     }},
    {"QuilRemove", DISPID_AUTO, INVOKE_FUNC, dsRemoveParams,
     [](void* s, const Call& c) { return dsRun([&] { dsSelf(s).QuilRemove(phrasebook::textArg(c.arg(0))); }); }},
};

const ModuleClass dsClasses[] = {{CLSID_clsDatasources, &phrasebook::makeObject<clsDatasources>, false, nullptr}};

// Built at the first call and then reused, so objects made through this factory share one module
// state.
ModuleState& dsModule() {
    static ModuleState module(dsClasses);
    return module;
}

}  // namespace

const MemberTable& clsDatasources::member_table() {
    static const MemberTable table(dsMembers, &dsInterface);
    return table;
}

const InterfaceDesc& clsDatasources::interface_desc() { return dsInterface; }

clsDatasources::clsDatasources(ModuleState& module) : DualObject(module) {
    path_ = INIFILE_MODULE::GetINIFileString("Connections", "Registry", "");
    // Without a path the object is still created, but ini_ stays null; creation succeeds and the
    // later calls are the ones that fail.
    if (path_.empty()) {
        TREVAST_MODULE::MsgBoxSub(STDFMT_MODULE::StdFmtMsg("No entry for datasource registry in ini file"), 48);
        return;
    }
    ini_ = make_object<clsIniFile>();
    ini_->setINIFile(path_);
}

clsDatasources::~clsDatasources() = default;

// Both methods call this first, so without a registry nothing is written and the map document is
// not asked for anything.
void clsDatasources::requireRegistry() const {
    if (!ini_) vb::raise(91);
}

Ptr<IDispatch> clsDatasources::AddNew(const std::string& SourceName, std::int32_t SourceType,
                                      const std::string& connectString, std::int32_t MinScale, std::int32_t MaxScale,
                                      std::int32_t OverViewScale, const VARIANT& ID, bool AutoConnect,
                                      std::int32_t Attributes, bool AllowsImport, bool ReadOnly, bool AllowsExport,
                                      bool AllowsAreaCreation, bool AllowsAreaUnload, std::int16_t Priority,
                                      const std::string& Description) {
    requireRegistry();
    // One bit for each permission: area creation with export gives 1 + 8 = 9, all four give 15.
    // ReadOnly is not among them and has its own key.
    const std::int32_t capabilities =
        (AllowsAreaCreation ? 1 : 0) + (AllowsImport ? 2 : 0) + (AllowsAreaUnload ? 4 : 0) + (AllowsExport ? 8 : 0);
    // No key of an earlier entry may survive.
    ini_->RemoveSection(SourceName);
    const auto put = [&](const char* key, const std::string& value) {
        ini_->SaveSetting(SourceName, key, Variant::from_utf8(value));
    };
    put("Type", std::to_string(SourceType));
    put("Description", Description);
    // Kept in clear: the registration program and the engine read it as it stands.
    put("Connect", connectString);
    put("ReadOnly", ReadOnly ? "1" : "0");
    put("ID", vb::CStr(ID));
    put("Attributes", std::to_string(Attributes));
    put("Capabilities", std::to_string(capabilities));
    put("AutoConnect", AutoConnect ? "1" : "0");
    // Three numbers share one key, in the order minimum, maximum, overview: 1000, 50000 and 250000
    // are stored as "1000,50000,250000".
    put("Scales", std::to_string(MinScale) + "," + std::to_string(MaxScale) + "," + std::to_string(OverViewScale));
    put("Priority", std::to_string(Priority));
    put("Private", "8");

    const Late document(TREVAST_MODULE::MapDocument);
    // The section must be complete by now. The handler receives the code whatever it is, and if it
    // returns, the lookup below still runs, so the result depends on what Datasource answers and
    // not on this code.
    std::int32_t code =
        ENGINECALL::Engine([&] { return vb::CLng(document.call("ConnectTo", {Variant::from_utf8(SourceName)})); });
    TREVAST_MODULE::StandardErrorHandler(code);
    const Variant found = ENGINECALL::Engine([&] { return document.call("Datasource", {Variant::from_utf8(SourceName)}); });
    // An answer that is no object, or a null one, becomes a null Ptr. Otherwise the query takes a
    // reference of its own, because `found` gives up its reference on return.
    if (found.vt != VT_DISPATCH || !found.pdispVal) return {};
    return Ptr<IDispatch>::query(found.pdispVal, IID_IDispatch);
}

void clsDatasources::QuilRemove(const std::string& pSourceName) {
    requireRegistry();
    const Late document(TREVAST_MODULE::MapDocument);
    const bool connected = ENGINECALL::Engine(
        [&] { return vb::CBool(document.call("IsConnected", {Variant::from_utf8(pSourceName)})); });
    if (connected)
        ENGINECALL::Engine([&] { (void)document.call("DisconnectFrom", {Variant::from_utf8(pSourceName)}); });
    // Comes last, so that an error raised while asking or disconnecting leaves the section in the
    // file.
    ini_->RemoveSection(pSourceName);
}

HRESULT CreateProgramObject(std::string_view progid, REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    // The lengths are compared first because std::equal reads as many characters from `ours` as
    // `progid` has. The casts to unsigned char are needed since tolower is undefined for negative
    // values other than EOF.
    const auto same = [progid](std::string_view ours) {
        return progid.size() == ours.size() &&
               std::equal(progid.begin(), progid.end(), ours.begin(), [](char a, char b) {
                   return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
               });
    };
    Ptr<IClassFactory> factory;
    // This stays the answer when neither ProgID below matches.
    HRESULT hr = REGDB_E_CLASSNOTREG;
    if (same(clsDatasources::kProgID))
        hr = dsModule().get_class_object(CLSID_clsDatasources, IID_IClassFactory, reinterpret_cast<void**>(factory.put()));
    else if (same(DelicateOperation::kProgID))
        hr = DelicateOperation::GetClassObject(IID_IClassFactory, reinterpret_cast<void**>(factory.put()));
    if (FAILED(hr)) return hr;
    return factory->CreateInstance(nullptr, iid, out);
}
