#include "vanilla/host/ImpDlgAPI.h"

#include <string>

#include "phrasebook/DISPATCH.h"
#include "vanilla/startup/TREVAST_MODULE.h"

using namespace platform::com;

// Named: the folder's sources are built as one unit.
namespace impdlg_members {

namespace m = TREVAST_MODULE;

ImpDlgAPI* self(void* p) { return static_cast<ImpDlgAPI*>(p); }

template <class F>
HRESULT run(F&& body) {
    return phrasebook::guarded("ImpDlgAPI", std::forward<F>(body));
}

constexpr ParamDesc dialogParams[] = {{"OnError", VT_BOOL, PARAM_BYREF}, {"pVal", VT_I4, PARAM_RETVAL}};
constexpr ParamDesc getText[] = {{"pVal", VT_BSTR, PARAM_RETVAL}};
constexpr ParamDesc getLong[] = {{"pVal", VT_I4, PARAM_RETVAL}};
constexpr ParamDesc getShort[] = {{"pVal", VT_I2, PARAM_RETVAL}};
constexpr ParamDesc letText[] = {{"RHS", VT_BSTR, PARAM_BYREF}};
constexpr ParamDesc letLong[] = {{"RHS", VT_I4}};
constexpr ParamDesc letShort[] = {{"RHS", VT_I2}};

HRESULT importDialog(void* p, const Call& c) {
    std::int32_t result = 0;
    const HRESULT hr = self(p)->ImportDialog(*c.arg(0).pboolVal, &result);
    if (hr == S_OK) c.return_i4(result);
    return hr;
}

// The accessors through the interface: a get fills the result, a let takes its argument.
template <HRESULT (ImpDlgAPI::*Get)(BSTR*)>
HRESULT textGet(void* p, const Call& c) {
    BSTR v = nullptr;
    const HRESULT hr = (self(p)->*Get)(&v);
    if (hr == S_OK) {
        c.result->vt = VT_BSTR;
        c.result->bstrVal = v;
    }
    return hr;
}
template <HRESULT (ImpDlgAPI::*Get)(std::int32_t*)>
HRESULT longGet(void* p, const Call& c) {
    std::int32_t v = 0;
    const HRESULT hr = (self(p)->*Get)(&v);
    if (hr == S_OK) c.return_i4(v);
    return hr;
}
template <HRESULT (ImpDlgAPI::*Get)(std::int16_t*)>
HRESULT shortGet(void* p, const Call& c) {
    std::int16_t v = 0;
    const HRESULT hr = (self(p)->*Get)(&v);
    if (hr == S_OK) {
        c.result->vt = VT_I2;
        c.result->iVal = v;
    }
    return hr;
}
template <HRESULT (ImpDlgAPI::*Put)(BSTR&)>
HRESULT textPut(void* p, const Call& c) {
    return (self(p)->*Put)(*c.arg(0).pbstrVal);
}
template <HRESULT (ImpDlgAPI::*Put)(std::int32_t)>
HRESULT longPut(void* p, const Call& c) {
    return (self(p)->*Put)(c.i4(0));
}
template <HRESULT (ImpDlgAPI::*Put)(std::int16_t)>
HRESULT shortPut(void* p, const Call& c) {
    return (self(p)->*Put)(c.i2(0));
}

constexpr WORD GET = INVOKE_PROPERTYGET;
constexpr WORD LET = INVOKE_PROPERTYPUT;
using A = ImpDlgAPI;

constexpr Member members[] = {
    {"ImportDialog", DISPID_AUTO, INVOKE_FUNC, dialogParams, &importDialog},
    {"IDDialogTitle", DISPID_AUTO, GET, getText, &textGet<&A::get_IDDialogTitle>},
    {"IDFlags", DISPID_AUTO, GET, getLong, &longGet<&A::get_IDFlags>},
    {"IDFilters", DISPID_AUTO, GET, getText, &textGet<&A::get_IDFilters>},
    {"IDFilterIndex", DISPID_AUTO, GET, getShort, &shortGet<&A::get_IDFilterIndex>},
    {"IDSource", DISPID_AUTO, GET, getText, &textGet<&A::get_IDSource>},
    {"IDSources", DISPID_AUTO, GET, getText, &textGet<&A::get_IDSources>},
    {"IDSourceIndex", DISPID_AUTO, GET, getLong, &longGet<&A::get_IDSourceIndex>},
    {"IDInitDir", DISPID_AUTO, GET, getText, &textGet<&A::get_IDInitDir>},
    {"IDFileName", DISPID_AUTO, GET, getText, &textGet<&A::get_IDFileName>},
    {"IDFileTitle", DISPID_AUTO, GET, getText, &textGet<&A::get_IDFileTitle>},
    {"IDDialogTitle", DISPID_AUTO, LET, letText, &textPut<&A::put_IDDialogTitle>},
    {"IDFlags", DISPID_AUTO, LET, letLong, &longPut<&A::put_IDFlags>},
    {"IDFilters", DISPID_AUTO, LET, letText, &textPut<&A::put_IDFilters>},
    {"IDFilterIndex", DISPID_AUTO, LET, letShort, &shortPut<&A::put_IDFilterIndex>},
    {"IDSource", DISPID_AUTO, LET, letText, &textPut<&A::put_IDSource>},
    {"IDSources", DISPID_AUTO, LET, letText, &textPut<&A::put_IDSources>},
    {"IDSourceIndex", DISPID_AUTO, LET, letLong, &longPut<&A::put_IDSourceIndex>},
    {"IDInitDir", DISPID_AUTO, LET, letText, &textPut<&A::put_IDInitDir>},
    {"IDFileName", DISPID_AUTO, LET, letText, &textPut<&A::put_IDFileName>},
    {"IDFileTitle", DISPID_AUTO, LET, letText, &textPut<&A::put_IDFileTitle>},
};

constexpr auto funcs = describe_members(members);
constexpr InterfaceDesc dialogInterface{"_ImpDlgAPI", IID__ImpDlgAPI, InterfaceKind::Dual, funcs};

HRESULT giveText(BSTR* out, const std::string& field) {
    if (!out) return E_POINTER;
    *out = bstr_from_utf8(field);
    return S_OK;
}

template <class T>
HRESULT giveNumber(T* out, T field) {
    if (!out) return E_POINTER;
    *out = field;
    return S_OK;
}

HRESULT takeText(std::string& field, BSTR value) {
    field = bstr_to_utf8(value);
    return S_OK;
}

}  // namespace impdlg_members

namespace idm = impdlg_members;

InterfaceMap ImpDlgAPI::interface_map() {
    static const InterfaceEntry map[] = {own<ImpDlgAPI, _ImpDlgAPI>(IID__ImpDlgAPI),
                                         own<ImpDlgAPI, _ImpDlgAPI>(IID_IDispatch)};
    return map;
}

const MemberTable& ImpDlgAPI::member_table() {
    static const MemberTable table(idm::members, &idm::dialogInterface);
    return table;
}

const InterfaceDesc& ImpDlgAPI::interface_desc() { return idm::dialogInterface; }

HRESULT ImpDlgAPI::ImportDialog(VARIANT_BOOL& OnError, std::int32_t* result) {
    if (!result) return E_POINTER;
    return idm::run([&] {
        bool raise = OnError != VARIANT_FALSE;
        *result = TREVAST_MODULE::ImportDialog(raise);
    });
}

namespace m = TREVAST_MODULE;

HRESULT ImpDlgAPI::get_IDDialogTitle(BSTR* v) { return idm::giveText(v, m::IDDialogTitle); }
HRESULT ImpDlgAPI::get_IDFlags(std::int32_t* v) { return idm::giveNumber(v, m::IDFlags); }
HRESULT ImpDlgAPI::get_IDFilters(BSTR* v) { return idm::giveText(v, m::IDFilters); }
HRESULT ImpDlgAPI::get_IDFilterIndex(std::int16_t* v) { return idm::giveNumber(v, m::IDFilterIndex); }
HRESULT ImpDlgAPI::get_IDSource(BSTR* v) { return idm::giveText(v, m::IDSource); }
HRESULT ImpDlgAPI::get_IDSources(BSTR* v) { return idm::giveText(v, m::IDSources); }
HRESULT ImpDlgAPI::get_IDSourceIndex(std::int32_t* v) { return idm::giveNumber(v, m::IDSourceIndex); }
HRESULT ImpDlgAPI::get_IDInitDir(BSTR* v) { return idm::giveText(v, m::IDInitDir); }
HRESULT ImpDlgAPI::get_IDFileName(BSTR* v) { return idm::giveText(v, m::IDFileName); }
HRESULT ImpDlgAPI::get_IDFileTitle(BSTR* v) { return idm::giveText(v, m::IDFileTitle); }

HRESULT ImpDlgAPI::put_IDDialogTitle(BSTR& v) { return idm::takeText(m::IDDialogTitle, v); }
HRESULT ImpDlgAPI::put_IDFlags(std::int32_t v) {
    m::IDFlags = v;
    return S_OK;
}
HRESULT ImpDlgAPI::put_IDFilters(BSTR& v) { return idm::takeText(m::IDFilters, v); }
HRESULT ImpDlgAPI::put_IDFilterIndex(std::int16_t v) {
    m::IDFilterIndex = v;
    return S_OK;
}
HRESULT ImpDlgAPI::put_IDSource(BSTR& v) { return idm::takeText(m::IDSource, v); }
HRESULT ImpDlgAPI::put_IDSources(BSTR& v) { return idm::takeText(m::IDSources, v); }
HRESULT ImpDlgAPI::put_IDSourceIndex(std::int32_t v) {
    m::IDSourceIndex = v;
    return S_OK;
}
HRESULT ImpDlgAPI::put_IDInitDir(BSTR& v) { return idm::takeText(m::IDInitDir, v); }
HRESULT ImpDlgAPI::put_IDFileName(BSTR& v) { return idm::takeText(m::IDFileName, v); }
HRESULT ImpDlgAPI::put_IDFileTitle(BSTR& v) { return idm::takeText(m::IDFileTitle, v); }
