/*
 * Gives objects late-bound members: a name is looked up without regard to case in a chain of
 * member tables, and the entry found does the read, write, call or object fetch. Names outside the
 * tables go to the object's own hooks, unlistedMember or memberObject, before an error is raised.
 * The rest converts variants, checks arguments and reports errors nobody caught, through a
 * replaceable handler guarded by a mutex.
 */
#include "platform/forms/object.h"

#include <cstdlib>
#include <mutex>

#include "platform/sys/sys.h"
#include "platform/vb/convert.h"
#include "platform/vb/interaction.h"

namespace platform::forms {

// Keys are lower-cased here and again in find, and the two must agree. A name listed twice keeps
// its last entry. The base is held by pointer, so it must outlive this map.
MemberMap::MemberMap(const MemberMap* base, std::initializer_list<MemberDef> members) : base_(base) {
    for (const MemberDef& m : members) byName_[sys::lowerAscii(m.name)] = m;
}

const MemberDef* MemberMap::find(std::string_view name) const {
    const std::string key = sys::lowerAscii(std::string(name));
    // The object's own table is searched before its bases, so a derived entry hides a base one of
    // the same name.
    for (const MemberMap* t = this; t; t = t->base_) {
        auto it = t->byName_.find(key);
        if (it != t->byName_.end()) return &it->second;
    }
    return nullptr;
}

Object::~Object() = default;

const MemberMap& Object::classMembers() {
    static const MemberMap table(nullptr, {});
    return table;
}

const MemberDef& Object::member(std::string_view name) const {
    const MemberDef* m = members().find(name);
    if (!m) vb::raise(vb::err::MemberNotFound);
    return *m;
}

// Last resort for a name in no table: unlistedMember fills `result` and answers true, or the
// member counts as not found. `value` is null except for a put.
Variant Object::unlisted(std::string_view name, Use use, Args args, const Variant* value) {
    Variant result;
    if (!unlistedMember(name, use, args, value, result)) vb::raise(vb::err::MemberNotFound);
    return result;
}

Variant Object::get(std::string_view name, Args args) {
    if (!members().find(name)) return unlisted(name, Use::get, args, nullptr);
    const MemberDef& m = member(name);
    if (m.get) return m.get(*this, args);
    // A method that answers a value reads as a property, as the language allows.
    if (m.call) return m.call(*this, args);
    // Reached when the entry is listed but has neither a getter nor a call, such as one that can
    // only be written.
    vb::raise(vb::err::MemberNotFound);
}
Variant Object::get(std::string_view name, std::initializer_list<Variant> args) {
    return get(name, Args(args.begin(), args.size()));
}

void Object::put(std::string_view name, const Variant& value, Args args) {
    if (!members().find(name)) {
        unlisted(name, Use::put, args, &value);
        return;
    }
    const MemberDef& m = member(name);
    // Unlike get and call, a put has no second choice: a listed member without a setter raises.
    if (!m.put) vb::raise(vb::err::MemberNotFound);
    m.put(*this, args, value);
}
void Object::put(std::string_view name, const Variant& value, std::initializer_list<Variant> args) {
    put(name, value, Args(args.begin(), args.size()));
}

Variant Object::call(std::string_view name, Args args) {
    if (!members().find(name)) return unlisted(name, Use::call, args, nullptr);
    const MemberDef& m = member(name);
    // The reverse of get's order: a member with both is called here and read there.
    if (m.call) return m.call(*this, args);
    if (m.get) return m.get(*this, args);
    vb::raise(vb::err::MemberNotFound);
}
Variant Object::call(std::string_view name, std::initializer_list<Variant> args) {
    return call(name, Args(args.begin(), args.size()));
}

// With an unlisted name, the arguments index the object that memberObject finds. With a listed
// one, they go to the member itself. If memberObject finds nothing, member() raises the not-found
// error.
Object& Object::object(std::string_view name, Args args) {
    if (!members().find(name))
        if (Object* o = memberObject(name)) return o->item(args);
    const MemberDef& m = member(name);
    if (!m.object) vb::raise(vb::err::MemberNotFound);
    Object* o = m.object(*this, args);
    // The member exists but holds no object now, which is a different error from an unknown name.
    if (!o) vb::raise(vb::err::ObjectNotSet);
    return *o;
}
Object& Object::object(std::string_view name, std::initializer_list<Variant> args) {
    return object(name, Args(args.begin(), args.size()));
}

Object& Object::item(Args args) {
    // Without arguments the object stands for itself; with them, its "Item" member picks the
    // element.
    if (args.empty()) return *this;
    return object("Item", args);
}

std::string TypeName(const Object& o) { return o.typeName(); }

template <> std::string fromVariant<std::string>(const Variant& v) { return vb::CStr(v); }
template <> bool fromVariant<bool>(const Variant& v) { return vb::CBool(v); }
template <> std::int16_t fromVariant<std::int16_t>(const Variant& v) { return vb::CInt(v); }
template <> std::int32_t fromVariant<std::int32_t>(const Variant& v) { return vb::CLng(v); }
template <> double fromVariant<double>(const Variant& v) { return vb::CDbl(v); }

// An argument skipped in the middle of a list arrives as a missing marker, so the count alone does
// not settle it.
bool hasArgument(Args args, std::size_t i) { return i < args.size() && !com::is_missing(args[i]); }

const Variant& argument(Args args, std::size_t i) {
    if (!hasArgument(args, i)) throw vb::VbError(449, {}, "Argument not optional");
    return args[i];
}

namespace {
std::mutex uncaughtMutex;
UncaughtHandler& uncaught() {
    static UncaughtHandler h;
    return h;
}
}  // namespace

UncaughtHandler setUncaughtErrorHandler(UncaughtHandler handler) {
    std::lock_guard lock(uncaughtMutex);
    // Returns the handler replaced, so a caller can put it back later.
    return std::exchange(uncaught(), std::move(handler));
}

std::string uncaughtReportText(const vb::VbError& error) {
    // Error 481 with "Invalid picture" gives "Run-time error '481':", a blank line, then "Invalid
    // picture".
    return "Run-time error '" + std::to_string(error.number()) + "':\n\n" + error.description();
}

void reportUncaught(const vb::VbError& error) {
    UncaughtHandler h;
    {
        std::lock_guard lock(uncaughtMutex);
        // Copied under the lock and run after it is released, so a handler may itself call
        // setUncaughtErrorHandler without deadlock.
        h = uncaught();
    }
    // With a handler set, control returns to the caller when it does; only the default path below
    // ends the program.
    if (h) return h(error);
    try {
        vb::messageBoxFor(vb::appOf(nullptr), uncaughtReportText(error), 16, {});
    } catch (...) {
        // The report could not be shown; the program ends all the same.
    }
    std::exit(1);
}

}  // namespace platform::forms
