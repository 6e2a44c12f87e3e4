// Objects reached by member name, as the language's late binding reaches forms and controls
// from other components: each class lists its members once in a member table (value get,
// put, method, object get), chained to its base class's table. Names match whatever their
// ASCII case; a name no table knows raises 438. Events are raised by our code, once per real
// change; a run-time error a handler lets out is reported as the run time reports it.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/com/variant.h"
#include "platform/forms/export.h"
#include "platform/vb/error.h"

namespace platform::forms {

using com::Variant;
using Args = std::span<const Variant>;

class Object;

// One member of a class; any of the four may be missing.
struct MemberDef {
    const char* name;
    Variant (*get)(Object&, Args) = nullptr;
    void (*put)(Object&, Args, const Variant&) = nullptr;
    Variant (*call)(Object&, Args) = nullptr;
    Object* (*object)(Object&, Args) = nullptr;
};

class PLATFORM_FORMS_API MemberMap {
public:
    MemberMap(const MemberMap* base, std::initializer_list<MemberDef> members);
    // Null when neither this table nor a base knows the name.
    const MemberDef* find(std::string_view name) const;

private:
    const MemberMap* base_;
    std::unordered_map<std::string, MemberDef> byName_;  // lower-case ASCII names
};

class PLATFORM_FORMS_API Object {
public:
    virtual ~Object();
    // What TypeName answers.
    virtual std::string typeName() const = 0;

    // Late binding; a member the object lacks raises 438, a wrong kind of use raises it too.
    Variant get(std::string_view name, Args args = {});
    Variant get(std::string_view name, std::initializer_list<Variant> args);
    void put(std::string_view name, const Variant& value, Args args = {});
    void put(std::string_view name, const Variant& value, std::initializer_list<Variant> args);
    Variant call(std::string_view name, Args args = {});
    Variant call(std::string_view name, std::initializer_list<Variant> args);
    // An object-valued member (what `Set x = o.Name(args)` takes).
    Object& object(std::string_view name, Args args = {});
    Object& object(std::string_view name, std::initializer_list<Variant> args);
    // Itself without arguments, else its Item with them (a collection's or array's element).
    Object& item(Args args);
    bool hasMember(std::string_view name) const { return members().find(name) != nullptr || hasUnlistedMember(name); }

    static const MemberMap& classMembers();

protected:
    virtual const MemberMap& members() const { return classMembers(); }
    // An object the table does not list (a form's controls by name); null none.
    virtual Object* memberObject(std::string_view) { return nullptr; }
    // A member no table lists, answered by the object itself (a hosted control's own members,
    // through the control); false when it has none of that name. Put gives the value.
    enum class Use { get, put, call };
    virtual bool unlistedMember(std::string_view name, Use use, Args args, const Variant* value, Variant& result) {
        (void)name, (void)use, (void)args, (void)value, (void)result;
        return false;
    }
    virtual bool hasUnlistedMember(std::string_view name) const {
        (void)name;
        return false;
    }

private:
    const MemberDef& member(std::string_view name) const;
    // The unlisted member's answer; 438 when there is none either.
    Variant unlisted(std::string_view name, Use use, Args args, const Variant* value);
};

PLATFORM_FORMS_API std::string TypeName(const Object& o);
template <class T>
bool TypeOf(const Object& o) {
    return dynamic_cast<const T*>(&o) != nullptr;
}

// --- values between members and Variants ---
inline Variant toVariant(const std::string& v) { return Variant::from_utf8(v); }
inline Variant toVariant(bool v) { return Variant(v); }
inline Variant toVariant(std::int16_t v) { return Variant(v); }
inline Variant toVariant(std::int32_t v) { return Variant(v); }
inline Variant toVariant(double v) { return Variant(v); }
inline Variant toVariant(float v) { return Variant(static_cast<double>(v)); }

template <class T>
T fromVariant(const Variant& v);
template <> PLATFORM_FORMS_API std::string fromVariant<std::string>(const Variant& v);
template <> PLATFORM_FORMS_API bool fromVariant<bool>(const Variant& v);
template <> PLATFORM_FORMS_API std::int16_t fromVariant<std::int16_t>(const Variant& v);
template <> PLATFORM_FORMS_API std::int32_t fromVariant<std::int32_t>(const Variant& v);
template <> PLATFORM_FORMS_API double fromVariant<double>(const Variant& v);

// Argument i, or raises 450-like "wrong number of arguments" (449 argument not optional).
PLATFORM_FORMS_API const Variant& argument(Args args, std::size_t i);
PLATFORM_FORMS_API bool hasArgument(Args args, std::size_t i);

namespace detail {
template <class F> struct MemFn;
template <class C, class R> struct MemFn<R (C::*)() const> { using Cls = C; using Ret = R; };
template <class C, class R> struct MemFn<R (C::*)()> { using Cls = C; using Ret = R; };
template <class C, class R, class I> struct MemFn<R (C::*)(I) const> { using Cls = C; using Ret = R; using Arg = std::decay_t<I>; };
template <class C, class R, class I> struct MemFn<R (C::*)(I)> { using Cls = C; using Ret = R; using Arg = std::decay_t<I>; };
template <class C, class I, class V> struct MemFn<void (C::*)(I, V)> { using Cls = C; using Arg = std::decay_t<I>; using Val = std::decay_t<V>; };
}  // namespace detail

// Table entries from member functions: getter<&C::Text> for `T Text() const`,
// putter<&C::setText> for `void setText(T)`, indexed ones for `T List(I) const` and
// `void setList(I, T)`, method<&C::Clear> for `void Clear()`.
template <auto F>
Variant getter(Object& o, Args) {
    using M = detail::MemFn<decltype(F)>;
    return toVariant((static_cast<typename M::Cls&>(o).*F)());
}
template <auto F>
void putter(Object& o, Args, const Variant& v) {
    using M = detail::MemFn<decltype(F)>;
    (static_cast<typename M::Cls&>(o).*F)(fromVariant<typename M::Arg>(v));
}
template <auto F>
Variant indexedGetter(Object& o, Args a) {
    using M = detail::MemFn<decltype(F)>;
    return toVariant((static_cast<typename M::Cls&>(o).*F)(fromVariant<typename M::Arg>(argument(a, 0))));
}
template <auto F>
void indexedPutter(Object& o, Args a, const Variant& v) {
    using M = detail::MemFn<decltype(F)>;
    (static_cast<typename M::Cls&>(o).*F)(fromVariant<typename M::Arg>(argument(a, 0)),
                                          fromVariant<typename M::Val>(v));
}
template <auto F>
Variant method(Object& o, Args) {
    using M = detail::MemFn<decltype(F)>;
    (static_cast<typename M::Cls&>(o).*F)();
    return {};
}

// --- events ---

// What happens to a run-time error a handler lets out: by default the standard report
// through the prompter, then the program ends. Tests install their own (a failure).
using UncaughtHandler = std::function<void(const vb::VbError&)>;
PLATFORM_FORMS_API UncaughtHandler setUncaughtErrorHandler(UncaughtHandler handler);
PLATFORM_FORMS_API void reportUncaught(const vb::VbError& error);
// Runs f as a handler runs: a run-time error it raises is reported as uncaught.
template <class F>
void runGuarded(F&& f) {
    try {
        f();
    } catch (const vb::VbError& e) {
        reportUncaught(e);
    }
}
// "Run-time error 'N':" and the description, as the report shows it.
PLATFORM_FORMS_API std::string uncaughtReportText(const vb::VbError& error);

// An event: a handler with the event's arguments (by-reference ones as references), or, for
// the elements of a control array, one that takes the element's Index first.
template <class... A>
class Event {
public:
    using Handler = std::function<void(A...)>;
    using IndexedHandler = std::function<void(std::int16_t, A...)>;

    Event& operator=(Handler h) { handler_ = std::move(h); return *this; }
    void setIndexed(IndexedHandler h) { indexed_ = std::move(h); }
    const IndexedHandler& indexed() const { return indexed_; }
    explicit operator bool() const { return handler_ || indexed_; }

    // Runs the handler; index is the raising element's Index (-1 outside arrays).
    void raise(std::int16_t index, A... args) const {
        try {
            if (indexed_ && index >= 0) indexed_(index, std::forward<A>(args)...);
            else if (handler_) handler_(std::forward<A>(args)...);
        } catch (const vb::VbError& e) {
            reportUncaught(e);
        }
    }

private:
    Handler handler_;
    IndexedHandler indexed_;
};

}  // namespace platform::forms
