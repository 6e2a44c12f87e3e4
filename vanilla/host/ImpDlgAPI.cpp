/*
 * Lets automation clients set up, run and read back the main program's import dialog. The
 * properties are windows onto variables of TREVAST_MODULE, and ImportDialog calls that module's
 * function of the same name. The object holds no values itself, so a put through one instance is
 * seen by every other instance and by the main program. Property values should be in place before
 * ImportDialog is called, as the call itself passes only the error flag.
 */
#include "vanilla/host/ImpDlgAPI.h"

#include <string>

#include "phrasebook/DISPATCH.h"
#include "platform/com/method_invoker.h"
#include "vanilla/startup/TREVAST_MODULE.h"

using namespace platform::com;

// Named: the folder's sources are built as one unit.
namespace impdlg_members {

namespace m = TREVAST_MODULE;

// Only ImportDialog goes through this wrapper; the property methods just copy a value and return
// their HRESULT directly.
template <class F>
HRESULT run(F&& body) {
    return phrasebook::guarded("ImpDlgAPI", std::forward<F>(body));
}

// The descriptions must agree with the C++ signatures they are paired with in call_method: OnError
// is by reference because the method takes VARIANT_BOOL&.
constexpr ParamDesc dialogParams[] = {{"OnError", VT_BOOL, PARAM_BYREF}, {"pVal", VT_I4, PARAM_RETVAL}};
constexpr ParamDesc getText[] = {{"pVal", VT_BSTR, PARAM_RETVAL}};
constexpr ParamDesc getLong[] = {{"pVal", VT_I4, PARAM_RETVAL}};
constexpr ParamDesc getShort[] = {{"pVal", VT_I2, PARAM_RETVAL}};
// Text is put by reference, as the setters take BSTR&, while the numbers below are put by value.
constexpr ParamDesc letText[] = {{"RHS", VT_BSTR, PARAM_BYREF}};
constexpr ParamDesc letLong[] = {{"RHS", VT_I4}};
constexpr ParamDesc letShort[] = {{"RHS", VT_I2}};

constexpr WORD GET = INVOKE_PROPERTYGET;
constexpr WORD LET = INVOKE_PROPERTYPUT;
using A = ImpDlgAPI;

// A readable and writable property takes two rows under one name, told apart by GET and LET, each
// with its own method and parameter description. A new property needs both rows; with only the
// first, late-bound clients could read it but not assign it.
constexpr Member members[] = {
    {"ImportDialog", DISPID_AUTO, INVOKE_FUNC, dialogParams, &call_method<&A::ImportDialog, dialogParams>},
    {"IDDialogTitle", DISPID_AUTO, GET, getText, &call_method<&A::get_IDDialogTitle, getText>},
    {"IDFlags", DISPID_AUTO, GET, getLong, &call_method<&A::get_IDFlags, getLong>},
    {"IDFilters", DISPID_AUTO, GET, getText, &call_method<&A::get_IDFilters, getText>},
    {"IDFilterIndex", DISPID_AUTO, GET, getShort, &call_method<&A::get_IDFilterIndex, getShort>},
    {"IDSource", DISPID_AUTO, GET, getText, &call_method<&A::get_IDSource, getText>},
    {"IDSources", DISPID_AUTO, GET, getText, &call_method<&A::get_IDSources, getText>},
    {"IDSourceIndex", DISPID_AUTO, GET, getLong, &call_method<&A::get_IDSourceIndex, getLong>},
    {"IDInitDir", DISPID_AUTO, GET, getText, &call_method<&A::get_IDInitDir, getText>},
    {"IDFileName", DISPID_AUTO, GET, getText, &call_method<&A::get_IDFileName, getText>},
    {"IDFileTitle", DISPID_AUTO, GET, getText, &call_method<&A::get_IDFileTitle, getText>},
    {"IDDialogTitle", DISPID_AUTO, LET, letText, &call_method<&A::put_IDDialogTitle, letText>},
    {"IDFlags", DISPID_AUTO, LET, letLong, &call_method<&A::put_IDFlags, letLong>},
    {"IDFilters", DISPID_AUTO, LET, letText, &call_method<&A::put_IDFilters, letText>},
    {"IDFilterIndex", DISPID_AUTO, LET, letShort, &call_method<&A::put_IDFilterIndex, letShort>},
    {"IDSource", DISPID_AUTO, LET, letText, &call_method<&A::put_IDSource, letText>},
    {"IDSources", DISPID_AUTO, LET, letText, &call_method<&A::put_IDSources, letText>},
    {"IDSourceIndex", DISPID_AUTO, LET, letLong, &call_method<&A::put_IDSourceIndex, letLong>},
    {"IDInitDir", DISPID_AUTO, LET, letText, &call_method<&A::put_IDInitDir, letText>},
    {"IDFileName", DISPID_AUTO, LET, letText, &call_method<&A::put_IDFileName, letText>},
    {"IDFileTitle", DISPID_AUTO, LET, letText, &call_method<&A::put_IDFileTitle, letText>},
};

constexpr auto funcs = describe_members(members);
constexpr InterfaceDesc dialogInterface{"_ImpDlgAPI", IID__ImpDlgAPI, InterfaceKind::Dual, funcs};

// Makes a new BSTR from the UTF-8 field on each call; the caller owns it and frees it, and later
// changes to the field do not reach it.
HRESULT giveText(BSTR* out, const std::string& field) {
    if (!out) return E_POINTER;
    *out = bstr_from_utf8(field);
    return S_OK;
}

// T is deduced from both arguments, so the module's variable must have exactly the type of the out
// pointer. Changing IDFilterIndex from 16 to 32 bits in TREVAST_MODULE, for example, stops its
// getter compiling until the interface type is changed too.
template <class T>
HRESULT giveNumber(T* out, T field) {
    if (!out) return E_POINTER;
    *out = field;
    return S_OK;
}

// The field gets its own UTF-8 copy; the BSTR stays the caller's and is not freed here.
HRESULT takeText(std::string& field, BSTR value) {
    field = bstr_to_utf8(value);
    return S_OK;
}

}  // namespace impdlg_members

namespace idm = impdlg_members;

InterfaceMap ImpDlgAPI::interface_map() {
    // The interface is dual, so its own identifier and IDispatch can share one pointer:
    // early-bound and late-bound clients reach the same methods.
    static const InterfaceEntry map[] = {own<ImpDlgAPI, _ImpDlgAPI>(IID__ImpDlgAPI),
                                         own<ImpDlgAPI, _ImpDlgAPI>(IID_IDispatch)};
    return map;
}

// A function-local static, built on the first call, so the returned reference stays valid
// afterwards.
const MemberTable& ImpDlgAPI::member_table() {
    static const MemberTable table(idm::members, &idm::dialogInterface);
    return table;
}

const InterfaceDesc& ImpDlgAPI::interface_desc() { return idm::dialogInterface; }

HRESULT ImpDlgAPI::ImportDialog(VARIANT_BOOL& OnError, std::int32_t* result) {
    // Checked before anything runs, so a caller with nowhere to put the answer does not bring up
    // the dialog.
    if (!result) return E_POINTER;
    return idm::run([&] {
        // Converts the 16-bit automation flag, where True is -1, to a C++ bool; any value other
        // than VARIANT_FALSE counts as true.
        bool raise = OnError != VARIANT_FALSE;
        *result = TREVAST_MODULE::ImportDialog(raise);
    });
}

namespace m = TREVAST_MODULE;

// The getters read the module's variable at the moment of the call, so a client that wants the
// values after a dialog must ask again and not rely on ones fetched earlier.
HRESULT ImpDlgAPI::get_IDDialogTitle(BSTR* v) { return idm::giveText(v, m::IDDialogTitle); }
HRESULT ImpDlgAPI::get_IDFlags(std::int32_t* v) { return idm::giveNumber(v, m::IDFlags); }
HRESULT ImpDlgAPI::get_IDFilters(BSTR* v) { return idm::giveText(v, m::IDFilters); }
// This index is 16 bits wide, whereas IDSourceIndex is 32; the difference is part of the interface
// and must match the GET and LET descriptions above.
HRESULT ImpDlgAPI::get_IDFilterIndex(std::int16_t* v) { return idm::giveNumber(v, m::IDFilterIndex); }
HRESULT ImpDlgAPI::get_IDSource(BSTR* v) { return idm::giveText(v, m::IDSource); }
HRESULT ImpDlgAPI::get_IDSources(BSTR* v) { return idm::giveText(v, m::IDSources); }
HRESULT ImpDlgAPI::get_IDSourceIndex(std::int32_t* v) { return idm::giveNumber(v, m::IDSourceIndex); }
HRESULT ImpDlgAPI::get_IDInitDir(BSTR* v) { return idm::giveText(v, m::IDInitDir); }
HRESULT ImpDlgAPI::get_IDFileName(BSTR* v) { return idm::giveText(v, m::IDFileName); }
HRESULT ImpDlgAPI::get_IDFileTitle(BSTR* v) { return idm::giveText(v, m::IDFileTitle); }

HRESULT ImpDlgAPI::put_IDDialogTitle(BSTR& v) { return idm::takeText(m::IDDialogTitle, v); }
// The numbers are stored as they come, with no range check, and the put always answers S_OK.
HRESULT ImpDlgAPI::put_IDFlags(std::int32_t v) {
    m::IDFlags = v;
    return S_OK;
}
HRESULT ImpDlgAPI::put_IDFilters(BSTR& v) { return idm::takeText(m::IDFilters, v); }
// Not compared with the entries of IDFilters, so a client that replaces the filter text has to set
// a fitting index itself.
HRESULT ImpDlgAPI::put_IDFilterIndex(std::int16_t v) {
    m::IDFilterIndex = v;
    return S_OK;
}
HRESULT ImpDlgAPI::put_IDSource(BSTR& v) { return idm::takeText(m::IDSource, v); }
HRESULT ImpDlgAPI::put_IDSources(BSTR& v) { return idm::takeText(m::IDSources, v); }
// Sets the index alone: IDSource and IDSources keep their values, and putting either of those
// leaves the index as it was.
HRESULT ImpDlgAPI::put_IDSourceIndex(std::int32_t v) {
    m::IDSourceIndex = v;
    return S_OK;
}
HRESULT ImpDlgAPI::put_IDInitDir(BSTR& v) { return idm::takeText(m::IDInitDir, v); }
// The name and the title are separate variables; putting one does not derive or update the other.
HRESULT ImpDlgAPI::put_IDFileName(BSTR& v) { return idm::takeText(m::IDFileName, v); }
HRESULT ImpDlgAPI::put_IDFileTitle(BSTR& v) { return idm::takeText(m::IDFileTitle, v); }
