// IDispatch from one member table per class. A class lists its members once (name, DISPID,
// kind, parameters, invoker); GetIDsOfNames and Invoke are answered from the table.
//
// Invoke: arguments come last first; DISPID_PROPERTYPUT is the only named argument (the value
// of a put); an omitted optional parameter reaches the invoker as VT_ERROR holding
// DISP_E_PARAMNOTFOUND. Each argument is converted to its parameter's type by
// VariantChangeType (by-reference arguments of another type are converted there and back).
// Failures: DISP_E_MEMBERNOTFOUND (no such member or kind), DISP_E_BADPARAMCOUNT,
// DISP_E_PARAMNOTFOUND / DISP_E_NONAMEDARGS (named arguments), the conversion's code with
// the argument's index in rgvarg; a failing invoker gives DISP_E_EXCEPTION with EXCEPINFO
// filled from the thread's error information (its own code when no EXCEPINFO is given).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/com/dispatch.h"
#include "platform/com/export.h"
#include "platform/com/typelib.h"
#include "platform/com/variant.h"

namespace platform::com {

// What an invoker is given: the arguments in declaration order (retval parameters left out),
// each of its parameter's type (by-reference ones as VT_BYREF), and the result to fill.
struct PLATFORM_COM_API Call {
    VARIANT* args;
    UINT count;
    VARIANT* result;  // empty on entry, never null

    VARIANT& arg(UINT i) const { return args[i]; }
    bool missing(UINT i) const { return is_missing(args[i]); }
    std::int32_t i4(UINT i) const { return args[i].lVal; }
    std::int16_t i2(UINT i) const { return args[i].iVal; }
    double r8(UINT i) const { return args[i].dblVal; }
    bool boolean(UINT i) const { return args[i].boolVal != 0; }
    std::u16string_view text(UINT i) const { return bstr_view(args[i].bstrVal); }
    IDispatch* dispatch(UINT i) const { return args[i].pdispVal; }

    void return_i4(std::int32_t v) const { result->vt = VT_I4; result->lVal = v; }
    void return_bool(bool v) const { result->vt = VT_BOOL; result->boolVal = variant_bool(v); }
    void return_r8(double v) const { result->vt = VT_R8; result->dblVal = v; }
    void return_text(std::u16string_view v) const;
    // Hands out a new reference.
    void return_dispatch(IDispatch* v) const;
};

using Invoker = HRESULT (*)(void* self, const Call& call);

struct Member {
    const char* name;
    DISPID id;  // DISPID_AUTO for 0x60020000 + index
    WORD kind;  // INVOKE_FUNC, INVOKE_PROPERTYGET, INVOKE_PROPERTYPUT, INVOKE_PROPERTYPUTREF
    std::span<const ParamDesc> params;  // a put's value is its last parameter
    Invoker invoke;
};

// The type-library entries of a member table: its own names, identifiers, kinds and
// parameters, in the same order (so the two cannot drift apart).
template <std::size_t N>
constexpr std::array<FuncDesc, N> describe_members(const std::array<Member, N>& members) {
    std::array<FuncDesc, N> out{};
    for (std::size_t i = 0; i < N; ++i) out[i] = {members[i].name, members[i].id, members[i].kind, members[i].params};
    return out;
}
template <std::size_t N>
constexpr std::array<FuncDesc, N> describe_members(const Member (&members)[N]) {
    return describe_members(std::to_array(members));
}

class PLATFORM_COM_API MemberTable {
public:
    // `itf`, when given, is the interface these members serve (for type information).
    explicit MemberTable(std::span<const Member> members, const InterfaceDesc* itf = nullptr);

    std::span<const Member> members() const { return members_; }
    const InterfaceDesc* interface_desc() const { return itf_; }
    DISPID dispid(std::size_t index) const { return ids_[index]; }
    // DISPID_UNKNOWN when no member has that name.
    DISPID id_of(std::u16string_view name) const;

    HRESULT ids_of_names(LPOLESTR* names, UINT count, DISPID* ids) const;
    HRESULT invoke(void* self, DISPID id, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                   UINT* argError) const;

private:
    struct Slots {
        int method = -1, get = -1, put = -1, putref = -1;
    };
    std::span<const Member> members_;
    const InterfaceDesc* itf_;
    std::vector<DISPID> ids_;
    std::unordered_map<std::u16string, DISPID> by_name_;
    std::unordered_map<DISPID, Slots> by_id_;
};

// The differences between a member table and its interface's type-library table, one line
// each (names, identifiers, kinds, parameters, in slot order); empty when they agree.
PLATFORM_COM_API std::vector<std::string> member_table_differences(const MemberTable& table,
                                                                   const InterfaceDesc& itf);

// IDispatch (or the dual interface I) for D, which gives `static const MemberTable&
// member_table()`; invokers receive the D*.
template <class D, class I = IDispatch>
class DispatchImpl : public I {
public:
    HRESULT GetTypeInfoCount(UINT* count) override {
        if (!count) return E_POINTER;
        *count = D::member_table().interface_desc() ? 1 : 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT index, LCID, ITypeInfo** out) override {
        if (out) *out = nullptr;
        const InterfaceDesc* itf = D::member_table().interface_desc();
        if (index != 0 || !itf) return DISP_E_BADINDEX;
        return make_type_info(itf, out);
    }
    HRESULT GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        if (iid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
        return D::member_table().ids_of_names(names, count, ids);
    }
    HRESULT Invoke(DISPID id, REFIID iid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* exception, UINT* argError) override {
        if (iid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
        return D::member_table().invoke(static_cast<D*>(this), id, flags, params, result, exception, argError);
    }
};

}  // namespace platform::com
