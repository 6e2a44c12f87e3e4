// Invokers for member tables (platform/com/automation.h): the late-bound call of a class's
// member, its arguments read as their automation types and its one result stored back, so a
// table entry is one line per member:
//     {"ID", AUTO, GET, kRetLong, &Gives<&D::get_ID, VT_I4>},
//     {"ID", AUTO, PUT, kLong, &Takes<&D::put_ID, VT_I4>},
//     {"Feature", AUTO, FUNC, kKey, &Calls<&D::Feature, IUnknown*, VT_UNKNOWN, VT_I4, VT_I4>},
// The class is the one the member pointer belongs to, and self must be its address: the
// table's invoke hands the address of the table's class, which is the same only when the
// member's class is that class or a base at its start. A table whose members sit in a base
// elsewhere converts the address first (core/view/MAPOBJ.h's On).
#pragma once

#include <cstdint>
#include <type_traits>
#include <utility>

#include "platform/com/automation.h"
#include "platform/com/typelib.h"
#include "platform/com/bstr.h"
#include "platform/com/variant.h"

namespace oainvoke {

namespace com = platform::com;

// A member of one parameter: In is its type, Out what it points at (a get's result). Texts
// are pointers too, so the use decides which it is.
template <class M>
struct MemberType;
template <class C, class T>
struct MemberType<HRESULT (C::*)(T)> {
    using Class = C;
    using In = T;
    using Out = std::remove_pointer_t<T>;
};
template <class M>
struct ClassOf;
template <class C, class... A>
struct ClassOf<HRESULT (C::*)(A...)> {
    using Class = C;
};

// A result of the given automation type from the member's C++ type. Objects hand the
// member's reference to the caller.
template <com::VARTYPE Vt, class T>
void Store(const com::Call& c, T value) {
    if constexpr (Vt == com::VT_BOOL) {
        c.return_bool(value != 0);
    } else if constexpr (Vt == com::VT_I2) {
        c.result->vt = com::VT_I2;
        c.result->iVal = value;
    } else if constexpr (Vt == com::VT_I4) {
        c.return_i4(static_cast<std::int32_t>(value));  // colours keep their bits
    } else if constexpr (Vt == com::VT_R8 || Vt == com::VT_DATE) {
        c.result->vt = Vt;
        c.result->dblVal = value;
    } else if constexpr (Vt == com::VT_BSTR) {
        c.result->vt = Vt;
        c.result->bstrVal = value;
    } else if constexpr (Vt == com::VT_DISPATCH) {
        c.result->vt = Vt;
        c.result->pdispVal = value;
    } else {
        c.result->vt = Vt;
        c.result->punkVal = value;
    }
}

// An argument as the member's C++ type reads it.
template <com::VARTYPE Vt>
auto Read(const com::Call& c, UINT i) {
    if constexpr (Vt == com::VT_BOOL) return c.arg(i).boolVal;
    else if constexpr (Vt == com::VT_I2) return c.i2(i);
    else if constexpr (Vt == com::VT_I4) return c.i4(i);
    else if constexpr (Vt == com::VT_R8 || Vt == com::VT_DATE) return c.arg(i).dblVal;
    else if constexpr (Vt == com::VT_BSTR) return c.arg(i).bstrVal;
    else if constexpr (Vt == com::VT_VARIANT) return c.arg(i);
    else if constexpr (Vt == com::VT_DISPATCH) return c.arg(i).pdispVal;
    else return c.arg(i).punkVal;
}

template <auto Method>
auto& Self(void* self) {
    using C = typename ClassOf<decltype(Method)>::Class;
    return *static_cast<C*>(self);
}

// A method of the arguments read by their automation types, and one result; the member's
// reference goes to the caller only when it succeeds.
template <auto Method, class Out, com::VARTYPE OutVt, com::VARTYPE... InVt>
HRESULT Calls(void* s, const com::Call& c) {
    Out value{};
    const HRESULT hr = [&]<std::size_t... I>(std::index_sequence<I...>) {
        return (Self<Method>(s).*Method)(Read<InVt>(c, static_cast<UINT>(I))..., &value);
    }(std::make_index_sequence<sizeof...(InVt)>{});
    if (SUCCEEDED(hr)) Store<OutVt>(c, value);
    else if constexpr (OutVt == com::VT_BSTR) com::SysFreeString(value);
    else if constexpr (std::is_pointer_v<Out>)
        if (value) value->Release();
    return hr;
}

// A method of arguments only.
template <auto Method, com::VARTYPE... InVt>
HRESULT Does(void* s, const com::Call& c) {
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
        return (Self<Method>(s).*Method)(Read<InVt>(c, static_cast<UINT>(I))...);
    }(std::make_index_sequence<sizeof...(InVt)>{});
}

// A get (or method) whose one parameter is its result.
template <auto Get, com::VARTYPE Vt>
HRESULT Gives(void* s, const com::Call& c) {
    return Calls<Get, typename MemberType<decltype(Get)>::Out, Vt>(s, c);
}

// A put (or method) of one argument.
template <auto Put, com::VARTYPE Vt>
HRESULT Takes(void* s, const com::Call& c) {
    using In = typename MemberType<decltype(Put)>::In;
    return (Self<Put>(s).*Put)(static_cast<In>(Read<Vt>(c, 0)));
}

// The kinds and the automatic DISPID of a table entry, for `using namespace oainvoke::kinds`.
namespace kinds {
inline constexpr auto GET = com::INVOKE_PROPERTYGET;
inline constexpr auto PUT = com::INVOKE_PROPERTYPUT;
inline constexpr auto FUNC = com::INVOKE_FUNC;
inline constexpr auto AUTO = com::DISPID_AUTO;
}  // namespace kinds

// The parameter lists most members share: one result (pVal), or one new value (newVal).
namespace params {
inline constexpr com::ParamDesc kRetText[] = {{"pVal", com::VT_BSTR, com::PARAM_RETVAL}};
inline constexpr com::ParamDesc kRetLong[] = {{"pVal", com::VT_I4, com::PARAM_RETVAL}};
inline constexpr com::ParamDesc kRetShort[] = {{"pVal", com::VT_I2, com::PARAM_RETVAL}};
inline constexpr com::ParamDesc kRetBool[] = {{"pVal", com::VT_BOOL, com::PARAM_RETVAL}};
inline constexpr com::ParamDesc kRetDouble[] = {{"pVal", com::VT_R8, com::PARAM_RETVAL}};
inline constexpr com::ParamDesc kRetDate[] = {{"pVal", com::VT_DATE, com::PARAM_RETVAL}};
inline constexpr com::ParamDesc kRetUnknown[] = {{"pVal", com::VT_UNKNOWN, com::PARAM_RETVAL}};
inline constexpr com::ParamDesc kRetDispatch[] = {{"pVal", com::VT_DISPATCH, com::PARAM_RETVAL}};
inline constexpr com::ParamDesc kText[] = {{"newVal", com::VT_BSTR}};
inline constexpr com::ParamDesc kLong[] = {{"newVal", com::VT_I4}};
inline constexpr com::ParamDesc kShort[] = {{"newVal", com::VT_I2}};
inline constexpr com::ParamDesc kBool[] = {{"newVal", com::VT_BOOL}};
inline constexpr com::ParamDesc kDouble[] = {{"newVal", com::VT_R8}};
inline constexpr com::ParamDesc kDate[] = {{"newVal", com::VT_DATE}};
}  // namespace params

}  // namespace oainvoke
