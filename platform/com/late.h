// Late binding by name, as a script calls an object: get, put (let), putref (set), call and
// For Each. Names match whatever their case. Every failure throws ComError with the HRESULT,
// the source and the description: the member's own (from EXCEPINFO) when it raised one,
// DISP_E_UNKNOWNNAME for a name the object does not know, 0x800A005B for a call on no object.
#pragma once

#include <functional>
#include <initializer_list>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/com/dispatch.h"
#include "platform/com/export.h"
#include "platform/com/object.h"
#include "platform/com/variant.h"

namespace platform::com {

// "Object variable not set": a call on no object.
inline constexpr HRESULT E_NO_OBJECT = make_hresult(0x800A005Bu);

class PLATFORM_COM_API ComError : public std::runtime_error {
public:
    ComError(HRESULT hr, std::string source, std::string description);
    HRESULT hr() const noexcept { return hr_; }
    const std::string& source() const noexcept { return source_; }
    const std::string& description() const noexcept { return description_; }

private:
    HRESULT hr_;
    std::string source_;
    std::string description_;
};

// The HRESULT a late-bound call fails with (its ComError's); S_OK when it does not fail.
template <class F>
HRESULT failure_of(F&& call) {
    try {
        call();
    } catch (const ComError& error) {
        return error.hr();
    }
    return S_OK;
}

class PLATFORM_COM_API Late {
public:
    using Args = std::span<const Variant>;

    Late() = default;
    explicit Late(IDispatch* object) : object_(Ptr<IDispatch>::retain_raw(object)) {}
    explicit Late(Ptr<IDispatch> object) : object_(std::move(object)) {}
    // A VT_DISPATCH value (also by reference); anything else is no object.
    explicit Late(const VARIANT& value);

    IDispatch* object() const { return object_.get(); }
    explicit operator bool() const { return bool(object_); }

    // Arguments in their natural order; a by-reference argument is a Variant holding VT_BYREF.
    Variant get(std::string_view name, Args args = {}) const;
    Variant get(std::string_view name, std::initializer_list<Variant> args) const;
    void put(std::string_view name, const VARIANT& value, Args index = {}) const;
    void putref(std::string_view name, const VARIANT& value, Args index = {}) const;
    Variant call(std::string_view name, Args args = {}) const;
    Variant call(std::string_view name, std::initializer_list<Variant> args) const;
    // Each element of the object's own enumeration (_NewEnum), or of the collection a
    // property of that name answers.
    void for_each(const std::function<void(const Variant&)>& body) const;
    void for_each(std::string_view name, const std::function<void(const Variant&)>& body) const;

    DISPID id_of(std::string_view name) const;
    Variant invoke(DISPID id, WORD flags, Args args, const VARIANT* value) const;

private:
    Ptr<IDispatch> object_;
};

}  // namespace platform::com
