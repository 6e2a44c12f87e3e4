// A member-table invoker that calls a dual interface's own vtable method, so that a member
// reached by name runs exactly what a caller of the vtable runs. The method's parameters
// follow the member's parameter list: a by-reference parameter is a pointer to its cell (or a
// reference to it), a retval one the method's last pointer; a VT_VARIANT by value is the
// VARIANT itself. The list and the method's signature are checked against each other when the
// invoker is made.
// `call_member` goes the other way: a vtable method that runs a member's invoker.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <tuple>
#include <type_traits>
#include <utility>

#include "platform/com/automation.h"

namespace platform::com {

namespace method_invoker_detail {

template <class M>
struct Method;
template <class C, class... A>
struct Method<HRESULT (C::*)(A...)> {
    using Class = C;
    using Args = std::tuple<A...>;
    static constexpr std::size_t count = sizeof...(A);
};

template <class S>
constexpr bool isInterface = std::is_pointer_v<S> && std::is_base_of_v<IDispatch, std::remove_pointer_t<S>>;
// A pointer to a cell (BSTR and interface pointers are values themselves).
template <class T>
constexpr bool isCell = std::is_pointer_v<T> && !isInterface<T> && !std::is_same_v<T, BSTR>;

// Whether a value of C++ type S is held in a VARIANT of type vt.
template <class S>
constexpr bool holds(VARTYPE vt) {
    if constexpr (std::is_same_v<S, VARIANT>) return vt == VT_VARIANT;
    else if constexpr (std::is_same_v<S, std::int16_t>) return vt == VT_I2 || vt == VT_BOOL;
    else if constexpr (std::is_same_v<S, std::int32_t>) return vt == VT_I4;
    else if constexpr (std::is_same_v<S, double>) return vt == VT_R8 || vt == VT_DATE;
    else if constexpr (std::is_same_v<S, BSTR>) return vt == VT_BSTR;
    else if constexpr (isInterface<S>) return vt == VT_DISPATCH;
    else return false;
}

template <class T>
constexpr bool fits(const ParamDesc& p, bool last) {
    if constexpr (std::is_lvalue_reference_v<T>) {
        return (p.flags & PARAM_BYREF) && holds<std::remove_reference_t<T>>(p.vt);
    } else if constexpr (isCell<T>) {
        const bool byPointer = (p.flags & PARAM_BYREF) || ((p.flags & PARAM_RETVAL) && last);
        return byPointer && holds<std::remove_pointer_t<T>>(p.vt);
    } else {
        return !(p.flags & (PARAM_BYREF | PARAM_RETVAL)) && holds<T>(p.vt);
    }
}

template <class Args, class List, std::size_t... I>
constexpr bool allFit(const List& params, std::index_sequence<I...>) {
    return (fits<std::tuple_element_t<I, Args>>(params[I], I + 1 == std::size(params)) && ...);
}

template <class T>
T argument(VARIANT& v) {
    if constexpr (std::is_same_v<T, VARIANT&>) return v.vt == (VT_BYREF | VT_VARIANT) ? *v.pvarVal : v;
    else if constexpr (std::is_lvalue_reference_v<T>) return *static_cast<std::remove_reference_t<T>*>(v.byref);
    else if constexpr (std::is_same_v<T, VARIANT>) return v;
    else if constexpr (std::is_same_v<T, VARIANT*>) return v.vt == (VT_BYREF | VT_VARIANT) ? v.pvarVal : &v;
    else if constexpr (isCell<T>) return static_cast<T>(v.byref);
    else if constexpr (std::is_same_v<T, std::int16_t>) return v.iVal;
    else if constexpr (std::is_same_v<T, std::int32_t>) return v.lVal;
    else if constexpr (std::is_same_v<T, double>) return v.dblVal;
    else if constexpr (std::is_same_v<T, BSTR>) return v.bstrVal;
    else return static_cast<T>(v.pdispVal);
}

template <class S>
void give(S& value, VARTYPE vt, VARIANT& result) {
    if constexpr (std::is_same_v<S, VARIANT>) {
        result = value;
    } else {
        result.vt = vt;
        if constexpr (std::is_same_v<S, std::int16_t>) result.iVal = value;
        else if constexpr (std::is_same_v<S, std::int32_t>) result.lVal = value;
        else if constexpr (std::is_same_v<S, double>) result.dblVal = value;
        else if constexpr (std::is_same_v<S, BSTR>) result.bstrVal = value;
        else result.pdispVal = static_cast<IDispatch*>(value);
    }
}

// Frees what a failed call may have left in its result.
template <class S>
void drop(S& value) {
    if constexpr (std::is_same_v<S, VARIANT>) VariantClear(&value);
    else if constexpr (std::is_same_v<S, BSTR>) SysFreeString(value);
    else if constexpr (isInterface<S>) {
        if (value) value->Release();
    }
}

template <const auto& P>
constexpr bool hasResult() {
    if constexpr (std::size(P) == 0) return false;
    else return (P[std::size(P) - 1].flags & PARAM_RETVAL) != 0;
}

template <auto F, const auto& P, std::size_t... I>
HRESULT call(void* self, const Call& c, std::index_sequence<I...>) {
    using M = Method<decltype(F)>;
    auto* object = static_cast<typename M::Class*>(self);
    constexpr std::size_t n = std::size(P);
    if constexpr (hasResult<P>()) {
        using S = std::remove_pointer_t<std::tuple_element_t<n - 1, typename M::Args>>;
        S out{};
        if constexpr (std::is_same_v<S, VARIANT>) VariantInit(&out);
        const HRESULT hr = (object->*F)(argument<std::tuple_element_t<I, typename M::Args>>(c.args[I])..., &out);
        if (SUCCEEDED(hr))
            give(out, P[n - 1].vt, *c.result);
        else
            drop(out);
        return hr;
    } else {
        return (object->*F)(argument<std::tuple_element_t<I, typename M::Args>>(c.args[I])...);
    }
}

template <class T>
void pack(VARIANT& v, const ParamDesc& p, T a) {
    if constexpr (std::is_same_v<T, VARIANT>) {
        v = a;
    } else if constexpr (std::is_same_v<T, VARIANT*>) {
        v.vt = VT_BYREF | VT_VARIANT;
        v.pvarVal = a;
    } else if constexpr (isCell<T>) {
        v.vt = VT_BYREF | p.vt;
        v.byref = a;
    } else {
        give(a, p.vt, v);
    }
}

template <class T>
bool present(T a) {
    if constexpr (isCell<T>) return a != nullptr;
    else return true;
}

// Takes a member's result into the caller's cell, in the parameter's type.
template <class S>
HRESULT take(Variant& r, VARTYPE vt, S* out) {
    if constexpr (std::is_same_v<S, VARIANT>) {
        r.detach(out);
    } else {
        static_assert(!isInterface<S> || std::is_same_v<S, IDispatch*>, "objects come back as IDispatch");
        if (r.vt == VT_EMPTY) {
            *out = S{};
            return S_OK;
        }
        if (r.vt != vt) {
            const HRESULT hr = r.change_type(vt);
            if (FAILED(hr)) return hr;
        }
        if constexpr (std::is_same_v<S, std::int16_t>) *out = r.iVal;
        else if constexpr (std::is_same_v<S, std::int32_t>) *out = r.lVal;
        else if constexpr (std::is_same_v<S, double>) *out = r.dblVal;
        else {
            // A text or an object changes hands.
            if constexpr (std::is_same_v<S, BSTR>) *out = r.bstrVal;
            else *out = r.pdispVal;
            r.vt = VT_EMPTY;
        }
    }
    return S_OK;
}

}  // namespace method_invoker_detail

// The invoker of the vtable method F, whose member lists the parameters P (a constexpr
// std::array of ParamDesc, empty for none).
template <auto F, const auto& P>
HRESULT call_method(void* self, const Call& c) {
    namespace d = method_invoker_detail;
    using M = d::Method<decltype(F)>;
    constexpr std::size_t n = std::size(P);
    static_assert(M::count == n, "the method and its member have as many parameters");
    static_assert(d::allFit<typename M::Args>(P, std::make_index_sequence<n>{}),
                  "each parameter's C++ type is what the member's list gives it");
    return d::call<F, P>(self, c, std::make_index_sequence<d::hasResult<P>() ? n - 1 : n>{});
}

// The other way round: a vtable method of a dual interface that runs a member's invoker, for a
// class whose members were written for calls by name. The method's arguments are handed to
// the invoker as the member's parameters (a pointer as a by-reference cell) and its result is
// taken into the last pointer, converted to the member's type.
template <const auto& P, class... A>
HRESULT call_member(Invoker invoke, void* self, A... args) {
    namespace d = method_invoker_detail;
    constexpr std::size_t n = std::size(P);
    static_assert(sizeof...(A) == n, "the method and its member have as many parameters");
    static_assert(d::allFit<std::tuple<A...>>(P, std::make_index_sequence<n>{}),
                  "each parameter's C++ type is what the member's list gives it");
    if (!(d::present(args) && ...)) return E_POINTER;
    constexpr bool hasResult = d::hasResult<P>();
    constexpr std::size_t inputs = hasResult ? n - 1 : n;
    std::array<VARIANT, inputs == 0 ? 1 : inputs> cells{};
    auto given = std::forward_as_tuple(args...);
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        (d::pack(cells[I], P[I], std::get<I>(given)), ...);
    }(std::make_index_sequence<inputs>{});
    Variant result;
    const Call call{cells.data(), static_cast<UINT>(inputs), &result};
    HRESULT hr = invoke(self, call);
    if constexpr (hasResult) {
        if (SUCCEEDED(hr)) hr = d::take(result, P[n - 1].vt, std::get<n - 1>(given));
    }
    return hr;
}

}  // namespace platform::com
