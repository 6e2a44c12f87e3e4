/*
 * Calls IDispatch objects by name and turns failures into ComError. The named operations look the
 * name up with id_of and pass the DISPID to invoke, which lays out the arguments, makes the call
 * and translates the error. for_each asks for the enumerator under DISPID_NEWENUM and then walks
 * it item by item. Both id_of and invoke check for a missing object, so an empty Late throws
 * E_NO_OBJECT instead of crashing.
 */
#include "platform/com/late.h"

#include <cstdio>
#include <vector>

#include "platform/com/enumvariant.h"

namespace platform::com {

namespace {

// Builds the what() text, leaving out empty parts: a call on no object reads "0x800A005B: Object
// variable or With block variable not set".
std::string what_of(HRESULT hr, const std::string& source, const std::string& description) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
    std::string text = code;
    if (!source.empty()) text += " " + source;
    if (!description.empty()) text += ": " + description;
    return text;
}

[[noreturn]] void throw_no_object() {
    throw ComError(E_NO_OBJECT, "", "Object variable or With block variable not set");
}

}  // namespace

ComError::ComError(HRESULT hr, std::string source, std::string description)
    : std::runtime_error(what_of(hr, source, description)),
      hr_(hr),
      source_(std::move(source)),
      description_(std::move(description)) {}

// A reference to a VARIANT is followed by recursion until a dispatch pointer or some other type
// turns up. Other types leave object_ null, which shows only at the first call.
Late::Late(const VARIANT& value) {
    if (value.vt == VT_DISPATCH) object_ = Ptr<IDispatch>::retain_raw(value.pdispVal);
    else if (value.vt == (VT_BYREF | VT_DISPATCH) && value.ppdispVal)
        object_ = Ptr<IDispatch>::retain_raw(*value.ppdispVal);
    else if (value.vt == (VT_BYREF | VT_VARIANT) && value.pvarVal)
        *this = Late(*value.pvarVal);
}

DISPID Late::id_of(std::string_view name) const {
    if (!object_) throw_no_object();
    // Must live through the GetIDsOfNames call, as names[0] points into its buffer.
    std::u16string wide = utf16_from_utf8(name);
    LPOLESTR names[1] = {wide.data()};
    DISPID id = DISPID_UNKNOWN;
    HRESULT hr = object_->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(hr))
        throw ComError(hr, "", "Object doesn't support this property or method: " + std::string(name));
    return id;
}

Variant Late::invoke(DISPID id, WORD flags, Args args, const VARIANT* value) const {
    if (!object_) throw_no_object();
    // rgvarg holds the arguments last first, a put's value (the named argument) at 0.
    std::vector<VARIANT> reversed;
    // Room for the arguments and a put's value. Arguments {1, 2} with the value 9 become {9, 2,
    // 1}.
    reversed.reserve(args.size() + 1);
    if (value) reversed.push_back(*value);
    for (auto it = args.rbegin(); it != args.rend(); ++it) reversed.push_back(*it);
    // IDispatch wants the new value of a property named DISPID_PROPERTYPUT, for putref as well as
    // for put.
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{reversed.data(), value ? &named : nullptr, static_cast<UINT>(reversed.size()),
                      value ? 1u : 0u};
    Variant result;
    EXCEPINFO exception{};
    UINT argError = 0;
    HRESULT hr = object_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, value ? nullptr : &result,
                                 &exception, &argError);
    if (hr == DISP_E_EXCEPTION) {
        // A server may put off filling in the texts; this has to run before any field of the
        // exception is read.
        if (exception.pfnDeferredFillIn) exception.pfnDeferredFillIn(&exception);
        // A server sets either scode or wCode. A bare wCode is placed in the 0x800A range: 91
        // becomes 0x800A005B.
        HRESULT code = exception.scode ? exception.scode : make_hresult(0x800A0000u | exception.wCode);
        // Both texts are copied out before clear_excepinfo, which ends the use of the BSTRs.
        std::string source = bstr_to_utf8(exception.bstrSource);
        std::string description = bstr_to_utf8(exception.bstrDescription);
        clear_excepinfo(&exception);
        throw ComError(code, std::move(source), std::move(description));
    }
    if (FAILED(hr)) {
        std::string where;
        // argError indexes the reversed array, so it is turned back into a position counted from
        // 1: of three arguments, index 0 is argument 3 and index 2 is argument 1. A put's value
        // counts as the last.
        if (hr == DISP_E_TYPEMISMATCH || hr == DISP_E_PARAMNOTFOUND || hr == DISP_E_OVERFLOW)
            where = "argument " + std::to_string(reversed.size() - argError);
        throw ComError(hr, "", where);
    }
    return result;
}

Variant Late::get(std::string_view name, Args args) const {
    // Both flags are passed because a script's read of obj.Name looks the same for a property and
    // for a method without arguments.
    return invoke(id_of(name), DISPATCH_PROPERTYGET | DISPATCH_METHOD, args, nullptr);
}
Variant Late::get(std::string_view name, std::initializer_list<Variant> args) const {
    // The span only borrows the list, which lives until the caller's full expression ends and so
    // outlasts the call.
    return get(name, Args(args.begin(), args.size()));
}
void Late::put(std::string_view name, const VARIANT& value, Args index) const {
    invoke(id_of(name), DISPATCH_PROPERTYPUT, index, &value);
}
void Late::putref(std::string_view name, const VARIANT& value, Args index) const {
    invoke(id_of(name), DISPATCH_PROPERTYPUTREF, index, &value);
}
Variant Late::call(std::string_view name, Args args) const {
    return invoke(id_of(name), DISPATCH_METHOD | DISPATCH_PROPERTYGET, args, nullptr);
}
Variant Late::call(std::string_view name, std::initializer_list<Variant> args) const {
    return call(name, Args(args.begin(), args.size()));
}

void Late::for_each(const std::function<void(const Variant&)>& body) const {
    Variant source = invoke(DISPID_NEWENUM, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {}, nullptr);
    // punkVal serves for VT_DISPATCH too, since the pointers share the union and IDispatch derives
    // from IUnknown. Other types give null and end in the type mismatch below.
    IUnknown* unknown = source.vt == VT_UNKNOWN || source.vt == VT_DISPATCH ? source.punkVal : nullptr;
    Ptr<IEnumVARIANT> items = Ptr<IEnumVARIANT>::query(unknown, IID_IEnumVARIANT);
    if (!items) throw ComError(DISP_E_TYPEMISMATCH, "", "The object gives no enumeration");
    for (;;) {
        // A fresh Variant each round, so Next never writes over an element that still holds a
        // value.
        Variant item;
        ULONG fetched = 0;
        // S_FALSE marks the end; any other result but S_OK also ends the loop without throwing.
        if (items->Next(1, &item, &fetched) != S_OK || fetched != 1) break;
        body(item);
    }
}

void Late::for_each(std::string_view name, const std::function<void(const Variant&)>& body) const {
    Variant collection = get(name);
    // When the property's value is no object, the Late is empty and for_each throws E_NO_OBJECT.
    Late(collection).for_each(body);
}

}  // namespace platform::com
