// The automation faces of databases and recordsets: one member table per face, each invoker
// a call of the native object, its errors handed over as error information.
#include "platform/dao/faces.h"

#include <exception>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/com/bstr.h"
#include "platform/dao/internal.h"
#include "platform/dao/recordset_state.h"
#include "platform/vb/error.h"

namespace platform::dao {

using com::Call;
using com::Member;
using com::ParamDesc;
using com::Ptr;

namespace detail {

// Late-bound calls reach a recordset or database through a member table: each invoker casts the
// untyped self pointer to its face, a runner catches what the body throws, and the body calls the
// native object. This test is the gate in the recordset, Fields and Field runners, asked on each
// call because the recordset can be closed natively while faces on it are still held. Close goes
// round that gate. Fields and Field faces hold the recordset's face, which holds the recordset, so
// a field kept by a caller keeps the whole chain alive.
bool RecordsetAccess::closed(const Recordset& rs) { return !rs.state_->open; }

}  // namespace detail

namespace {
namespace dao_faces {

// The faces alive now, by identity, so that only our own objects are taken for a recordset
// or a database, whatever a foreign object answers. Never destroyed: a face let go by a
// static object at exit still finds it.
enum class FaceKind { Recordset, Database };
// Keys are only compared, never dereferenced. The constructors of both face classes add their
// identity and the destructors erase it, so an address reused after a face has died is not
// mistaken for that face.
std::unordered_map<const void*, FaceKind>& live_faces() {
    static auto* faces = new std::unordered_map<const void*, FaceKind>;
    return *faces;
}

// Maps an engine number to the status the caller sees. 91 (0x5B) becomes 0x800A005B and 3265
// (0xCC1) becomes 0x800A0CC1. A negative number keeps its bits, so -2147467259 stays 0x80004005.
// Zero and anything above 65535 fit neither form and become E_FAIL, so a raised error is never
// reported as success.
com::HRESULT status_of(std::int32_t number) {
    if (number > 0 && number <= 0xFFFF) return to_hresult(number);
    if (number < 0) return com::make_hresult(static_cast<std::uint32_t>(number));  // already a status
    return com::E_FAIL;
}

// Sets the error information before the status is returned, so that a caller who sees the failure
// can already fetch its text. The guid names the interface the error is attributed to; Field and
// Fields errors carry the recordset's.
com::HRESULT fail(std::int32_t number, std::string_view source, std::string description, const com::IID& guid) {
    com::ErrorRecord record;
    record.guid = guid;
    record.source = std::string(source);
    record.description = std::move(description);
    com::set_error_info(com::make_error_info(record));
    return status_of(number);
}

// Runs a member's body: a raised error becomes the status and the error information (the
// error's own source, or the face's when it names none).
template <class F>
com::HRESULT guarded(std::string_view source, const com::IID& guid, F&& body) noexcept {
    // The function is noexcept because its caller is on the far side of a COM call, which C++
    // exceptions must not cross. The bad_alloc handler has to stand before the one for
    // std::exception, its base class, or running out of memory would be reported as a plain
    // E_FAIL.
    try {
        body();
        return com::S_OK;
    } catch (const vb::VbError& e) {
        return fail(e.number(), e.source().empty() ? source : std::string_view(e.source()), e.description(), guid);
    } catch (const std::bad_alloc&) {
        // The status goes back alone here: building an error record would itself need memory.
        return com::E_OUTOFMEMORY;
    } catch (const std::exception& e) {
        // Such an exception has no engine number to map, so the caller gets E_FAIL with the text
        // of what() and the face's own source.
        com::ErrorRecord record;
        record.guid = guid;
        record.source = std::string(source);
        record.description = e.what();
        com::set_error_info(com::make_error_info(record));
        return com::E_FAIL;
    }
}

// Raises error 91, the answer to any gated member of a closed object. It must be called inside a
// guarded body, which turns the throw into a status.
[[noreturn]] void not_set(std::string_view source) {
    throw Error(vb::err::ObjectNotSet, std::string(source), vb::errorText(vb::err::ObjectNotSet));
}

// Results leave as a Variant detached into the caller's slot: the local Variant gives up the
// string instead of freeing it, and the caller becomes its owner. The native side speaks UTF-8 and
// automation UTF-16, so text is converted here and in utf8_arg.
void return_utf8(const Call& c, std::string_view text) { Variant::from_utf8(text).detach(c.result); }
std::string utf8_arg(const Call& c, UINT i) { return com::utf8_from_utf16(c.text(i)); }

// ---- Fields and Field ------------------------------------------------------------------

class FieldObject final : public com::ObjectBase<FieldObject, com::DispatchImpl<FieldObject>,
                                                 com::SupportErrorInfoImpl<FieldObject>> {
public:
    // Keeps the field's place, not the native Field. The place must already have been checked, as
    // FieldsObject::item does before it makes one of these.
    FieldObject(Ptr<RecordsetObject> owner, int index) : owner_(std::move(owner)), index_(index) {}

    template <class F>
    static com::HRESULT run(void* self, F&& body) {
        // Valid only because these invokers stand in FieldObject's own member table; the same
        // table used for another class would make this cast wrong.
        auto& face = *static_cast<FieldObject*>(self);
        return guarded(detail::kField, IID_DaoRecordset, [&] {
            Recordset& rs = face.owner_->recordset();
            if (detail::RecordsetAccess::closed(rs)) not_set(detail::kField);
            // The field is looked up again on each call, after the closed test. Nothing native is
            // kept between calls, so a field face that outlives the recordset's closing answers 91
            // instead of reaching into a closed recordset.
            Field field = rs.fields().at(face.index_);
            body(field);
        });
    }

    static com::InterfaceMap interface_map();
    static const com::MemberTable& member_table();
    // Tells callers which interface leaves error information behind. Only IDispatch is listed,
    // since every member is called through it.
    static std::span<const com::IID* const> error_info_iids() {
        static const com::IID* const iids[] = {&com::IID_IDispatch};
        return iids;
    }

private:
    Ptr<RecordsetObject> owner_;
    int index_;
};

class FieldsObject final : public com::ObjectBase<FieldsObject, com::DispatchImpl<FieldsObject>,
                                                  com::SupportErrorInfoImpl<FieldsObject>> {
public:
    explicit FieldsObject(Ptr<RecordsetObject> owner) : owner_(std::move(owner)) {}

    // Passes the face as well as the recordset, because Item needs the owner to hand on to the
    // field it makes, while Count needs the recordset alone.
    template <class F>
    static com::HRESULT run(void* self, F&& body) {
        auto& face = *static_cast<FieldsObject*>(self);
        return guarded(detail::kFields, IID_DaoRecordset, [&] {
            Recordset& rs = face.owner_->recordset();
            if (detail::RecordsetAccess::closed(rs)) not_set(detail::kFields);
            body(face, rs);
        });
    }

    // A field by place (from 0) or by name.
    void item(const Call& c) {
        Recordset& rs = owner_->recordset();
        const VARIANT& which = c.arg(0);
        int index;
        // Only strings are taken as names, so the text "2" looks for a field called 2, while the
        // number 2 means the third field. A string passed by reference, as a caller's variable may
        // be, is followed to the string itself.
        if (which.vt == VT_BSTR || which.vt == (VT_BYREF | VT_BSTR)) {
            const BSTR name = which.vt == VT_BSTR ? which.bstrVal : *which.pbstrVal;
            const std::string wanted = com::bstr_to_utf8(name);
            const FieldList fields = rs.fields();
            const std::string found = fields.find(wanted).name();  // 3265 when missing
            // Turns the name into a place, since a field face stores a place. With fields ID, Name
            // and City, "City" ends at 2. The loop has no bound of its own: it ends because find
            // has already thrown for a missing name, and because it compares with the name the
            // list itself gave, not with the caller's spelling.
            index = 0;
            while (fields.at(index).name() != found) ++index;
        } else {
            Variant place(which);
            // A value that cannot become a number, and so names no place, is reported as an item
            // not found, not as a type mismatch.
            if (FAILED(place.change_type(VT_I4))) throw make_error(err::ItemNotFound, {}, detail::kFields);
            index = place.lVal;
            // Called only for its range check. Without it a bad place would yield a field face
            // that failed later, at its first use.
            rs.fields().at(index);  // 3265 out of range
        }
        auto field = com::make_object<FieldObject>(owner_, index);
        c.return_dispatch(field.get());
    }

    static com::InterfaceMap interface_map();
    static const com::MemberTable& member_table();
    static std::span<const com::IID* const> error_info_iids() {
        static const com::IID* const iids[] = {&com::IID_IDispatch};
        return iids;
    }

private:
    Ptr<RecordsetObject> owner_;
};

constexpr ParamDesc kRetText[] = {{"value", VT_BSTR, com::PARAM_RETVAL}};
constexpr ParamDesc kRetLong[] = {{"value", VT_I4, com::PARAM_RETVAL}};
constexpr ParamDesc kRetInteger[] = {{"value", VT_I2, com::PARAM_RETVAL}};
constexpr ParamDesc kRetBool[] = {{"value", VT_BOOL, com::PARAM_RETVAL}};
constexpr ParamDesc kRetVariant[] = {{"value", VT_VARIANT, com::PARAM_RETVAL}};
constexpr ParamDesc kRetObject[] = {{"value", VT_DISPATCH, com::PARAM_RETVAL}};
constexpr ParamDesc kInText[] = {{"value", VT_BSTR}};
constexpr ParamDesc kInVariant[] = {{"value", VT_VARIANT}};
constexpr ParamDesc kItem[] = {{"Item", VT_VARIANT}, {"value", VT_DISPATCH, com::PARAM_RETVAL}};

// Value appears twice under one DISPID, told apart by the invoke kind: reading and assigning. As
// DISPID_VALUE it is the default member, just as Item is for Fields and Fields is for a recordset.
constexpr Member kFieldMembers[] = {
    {"Name", com::DISPID_AUTO, com::INVOKE_PROPERTYGET, kRetText,
     [](void* s, const Call& c) { return FieldObject::run(s, [&](Field& f) { return_utf8(c, f.name()); }); }},
    {"Type", com::DISPID_AUTO, com::INVOKE_PROPERTYGET, kRetInteger,
     [](void* s, const Call& c) {
         return FieldObject::run(s, [&](Field& f) {
             // The tag and the member written must agree: VT_I2 goes with iVal, and both match the
             // VT_I2 that kRetInteger declares.
             c.result->vt = VT_I2;
             c.result->iVal = static_cast<std::int16_t>(f.type());
         });
     }},
    {"Size", com::DISPID_AUTO, com::INVOKE_PROPERTYGET, kRetLong,
     [](void* s, const Call& c) { return FieldObject::run(s, [&](Field& f) { c.return_i4(f.size()); }); }},
    {"Value", com::DISPID_VALUE, com::INVOKE_PROPERTYGET, kRetVariant,
     [](void* s, const Call& c) { return FieldObject::run(s, [&](Field& f) { f.value().detach(c.result); }); }},
    {"Value", com::DISPID_VALUE, com::INVOKE_PROPERTYPUT, kInVariant,
     [](void* s, const Call& c) { return FieldObject::run(s, [&](Field& f) { f.set_value(c.arg(0)); }); }},
};

constexpr Member kFieldsMembers[] = {
    {"Count", com::DISPID_AUTO, com::INVOKE_PROPERTYGET, kRetLong,
     [](void* s, const Call& c) {
         return FieldsObject::run(s, [&](FieldsObject&, Recordset& rs) { c.return_i4(rs.fields().count()); });
     }},
    {"Item", com::DISPID_VALUE, com::INVOKE_PROPERTYGET, kItem,
     [](void* s, const Call& c) { return FieldsObject::run(s, [&](FieldsObject& f, Recordset&) { f.item(c); }); }},
};

// Offers no entry for a native pointer, unlike the recordset and database maps below: a Field or
// Fields face cannot be turned back into a native object.
com::InterfaceMap FieldObject::interface_map() {
    static const com::InterfaceEntry map[] = {
        com::own<FieldObject, com::IDispatch>(com::IID_IDispatch),
        com::own<FieldObject, com::ISupportErrorInfo>(com::IID_ISupportErrorInfo),
    };
    return map;
}

const com::MemberTable& FieldObject::member_table() {
    static const com::MemberTable table(kFieldMembers);
    return table;
}

com::InterfaceMap FieldsObject::interface_map() {
    static const com::InterfaceEntry map[] = {
        com::own<FieldsObject, com::IDispatch>(com::IID_IDispatch),
        com::own<FieldsObject, com::ISupportErrorInfo>(com::IID_ISupportErrorInfo),
    };
    return map;
}

const com::MemberTable& FieldsObject::member_table() {
    static const com::MemberTable table(kFieldsMembers);
    return table;
}

// ---- Recordset -------------------------------------------------------------------------

template <class F>
com::HRESULT on_recordset(void* self, F&& body) {
    // The recordset's counterpart of the run functions above: errors are caught outside, the
    // closed test comes next, and the body runs last. The test sits inside the guarded body
    // because it reports by throwing.
    auto& face = *static_cast<RecordsetObject*>(self);
    return guarded(detail::kRecordset, IID_DaoRecordset, [&] {
        Recordset& rs = face.recordset();
        if (detail::RecordsetAccess::closed(rs)) not_set(detail::kRecordset);
        body(rs);
    });
}

// Seek's keys: those given, in order; one given after an omitted one is refused.
void seek(Recordset& rs, const Call& c) {
    std::vector<Variant> keys;
    bool omitted = false;
    // Argument 0 is the comparison, so keys start at 1. Seek "=", 5, 7 gives the keys 5 and 7.
    // Seek "=", 5, , 7 is refused: dropping the gap would move 7 to the second key and search for
    // something else. Omitted keys at the end are simply left out.
    for (UINT i = 1; i < c.count; ++i) {
        if (c.missing(i)) {
            omitted = true;
            continue;
        }
        if (omitted) throw make_error(err::InvalidArgument, {}, detail::kRecordset);
        keys.emplace_back(c.arg(i));
    }
    // The comparison is parsed after the keys are gathered, so a gap among the keys is reported
    // before a bad comparison.
    rs.seek(parse_compare(utf8_arg(c, 0)), keys);
}

// One comparison and 13 keys. The position in this list is the argument number that seek reads, so
// the comparison must stay first and the keys in order.
constexpr ParamDesc kSeek[] = {
    {"Comparison", VT_BSTR},
    {"Key1", VT_VARIANT},
    {"Key2", VT_VARIANT, com::PARAM_OPTIONAL},
    {"Key3", VT_VARIANT, com::PARAM_OPTIONAL},
    {"Key4", VT_VARIANT, com::PARAM_OPTIONAL},
    {"Key5", VT_VARIANT, com::PARAM_OPTIONAL},
    {"Key6", VT_VARIANT, com::PARAM_OPTIONAL},
    {"Key7", VT_VARIANT, com::PARAM_OPTIONAL},
    {"Key8", VT_VARIANT, com::PARAM_OPTIONAL},
    {"Key9", VT_VARIANT, com::PARAM_OPTIONAL},
    {"Key10", VT_VARIANT, com::PARAM_OPTIONAL},
    {"Key11", VT_VARIANT, com::PARAM_OPTIONAL},
    {"Key12", VT_VARIANT, com::PARAM_OPTIONAL},
    {"Key13", VT_VARIANT, com::PARAM_OPTIONAL},
};

// For methods without arguments or result. The second parameter is pasted as a member name, so
// move_next becomes rs.move_next(). Close is written out by hand because it must not pass the
// closed test.
#define ORBEL_DAO_RS_METHOD(name, call)                                                                   \
    {name, com::DISPID_AUTO, com::INVOKE_FUNC, {},                                                        \
     [](void* s, const Call&) { return on_recordset(s, [&](Recordset& rs) { rs.call(); }); }}

constexpr Member kRecordsetMembers[] = {
    {"Name", com::DISPID_AUTO, com::INVOKE_PROPERTYGET, kRetText,
     [](void* s, const Call& c) { return on_recordset(s, [&](Recordset& rs) { return_utf8(c, rs.name()); }); }},
    {"RecordCount", com::DISPID_AUTO, com::INVOKE_PROPERTYGET, kRetLong,
     [](void* s, const Call& c) {
         // Automation's Long is 32 bits wide, so the native count is narrowed to fit the declared
         // VT_I4.
         return on_recordset(s, [&](Recordset& rs) { c.return_i4(static_cast<std::int32_t>(rs.record_count())); });
     }},
    {"EOF", com::DISPID_AUTO, com::INVOKE_PROPERTYGET, kRetBool,
     [](void* s, const Call& c) { return on_recordset(s, [&](Recordset& rs) { c.return_bool(rs.eof()); }); }},
    {"BOF", com::DISPID_AUTO, com::INVOKE_PROPERTYGET, kRetBool,
     [](void* s, const Call& c) { return on_recordset(s, [&](Recordset& rs) { c.return_bool(rs.bof()); }); }},
    {"Index", com::DISPID_AUTO, com::INVOKE_PROPERTYGET, kRetText,
     [](void* s, const Call& c) { return on_recordset(s, [&](Recordset& rs) { return_utf8(c, rs.index()); }); }},
    {"Index", com::DISPID_AUTO, com::INVOKE_PROPERTYPUT, kInText,
     [](void* s, const Call& c) { return on_recordset(s, [&](Recordset& rs) { rs.set_index(utf8_arg(c, 0)); }); }},
    {"Seek", com::DISPID_AUTO, com::INVOKE_FUNC, kSeek,
     [](void* s, const Call& c) { return on_recordset(s, [&](Recordset& rs) { seek(rs, c); }); }},
    {"NoMatch", com::DISPID_AUTO, com::INVOKE_PROPERTYGET, kRetBool,
     [](void* s, const Call& c) { return on_recordset(s, [&](Recordset& rs) { c.return_bool(rs.no_match()); }); }},
    ORBEL_DAO_RS_METHOD("MoveFirst", move_first),
    ORBEL_DAO_RS_METHOD("MoveNext", move_next),
    ORBEL_DAO_RS_METHOD("MovePrevious", move_previous),
    ORBEL_DAO_RS_METHOD("MoveLast", move_last),
    ORBEL_DAO_RS_METHOD("AddNew", add_new),
    ORBEL_DAO_RS_METHOD("Edit", edit),
    ORBEL_DAO_RS_METHOD("Update", update),
    // Closing twice is harmless, as it is natively.
    {"Close", com::DISPID_AUTO, com::INVOKE_FUNC, {},
     [](void* s, const Call&) {
         // Uses guarded directly, since on_recordset would answer 91 to the second Close.
         auto& face = *static_cast<RecordsetObject*>(s);
         return guarded(detail::kRecordset, IID_DaoRecordset, [&] { face.recordset().close(); });
     }},
    {"Fields", com::DISPID_VALUE, com::INVOKE_PROPERTYGET, kRetObject,
     [](void* s, const Call& c) {
         return on_recordset(s, [&](Recordset&) {
             // Takes a further reference on this face for the new object, so a caller may let go
             // of the recordset and still use its fields. Each call makes a new Fields object, so
             // two reads do not give the same identity.
             auto fields = com::make_object<FieldsObject>(Ptr<RecordsetObject>::retain_raw(static_cast<RecordsetObject*>(s)));
             c.return_dispatch(fields.get());
         });
     }},
};

#undef ORBEL_DAO_RS_METHOD

// The pointer leaves as void*, so recordsetBehind must cast it back to exactly Recordset*, the
// type it had here.
void* native_recordset(RecordsetObject& face) { return &face.recordset(); }

// ---- Database --------------------------------------------------------------------------

template <class F>
com::HRESULT on_database(void* self, F&& body) {
    // Same order as on_recordset, with the database's own is_open as the test. The handle can be
    // dereferenced unchecked because DatabaseObject::make creates no face for a null one.
    auto& face = *static_cast<DatabaseObject*>(self);
    return guarded(detail::kDatabase, IID_DaoDatabase, [&] {
        Database& db = *face.database();
        if (!db.is_open()) not_set(detail::kDatabase);
        body(db);
    });
}

void open_recordset(Database& db, const Call& c) {
    const std::string source = utf8_arg(c, 0);
    std::unique_ptr<Recordset> rs;
    // Without a Type the native call's own defaults apply, and Options is not looked at. With a
    // Type, an omitted Options counts as 0.
    if (c.missing(1)) {
        rs = db.open_recordset(source);
    } else {
        const std::int32_t kind = c.i4(1);
        // Exactly one of the four values is accepted, so 3 is refused although it is 1 and 2
        // together. The test comes before the cast, which would let any number through as a Kind.
        if (kind != 1 && kind != 2 && kind != 4 && kind != 8) throw make_error(err::InvalidArgument, {}, detail::kDatabase);
        rs = db.open_recordset(source, static_cast<Database::Kind>(kind), c.missing(2) ? 0 : c.i4(2));
    }
    // The new face takes sole ownership of the recordset, which from here on lives as long as
    // references to that face do.
    auto face = RecordsetObject::make(std::move(rs));
    c.return_dispatch(face.get());
}

constexpr ParamDesc kOpenRecordset[] = {
    {"Name", VT_BSTR},
    {"Type", VT_I4, com::PARAM_OPTIONAL},
    {"Options", VT_I4, com::PARAM_OPTIONAL},
    {"value", VT_DISPATCH, com::PARAM_RETVAL},
};
// Options is declared so that callers may pass it; the invoker reads only the query.
constexpr ParamDesc kExecute[] = {{"Query", VT_BSTR}, {"Options", VT_I4, com::PARAM_OPTIONAL}};

constexpr Member kDatabaseMembers[] = {
    {"Name", com::DISPID_AUTO, com::INVOKE_PROPERTYGET, kRetText,
     [](void* s, const Call& c) { return on_database(s, [&](Database& db) { return_utf8(c, db.name()); }); }},
    {"OpenRecordset", com::DISPID_AUTO, com::INVOKE_FUNC, kOpenRecordset,
     [](void* s, const Call& c) { return on_database(s, [&](Database& db) { open_recordset(db, c); }); }},
    {"Execute", com::DISPID_AUTO, com::INVOKE_FUNC, kExecute,
     [](void* s, const Call& c) { return on_database(s, [&](Database& db) { db.execute(utf8_arg(c, 0)); }); }},
    {"Close", com::DISPID_AUTO, com::INVOKE_FUNC, {},
     [](void* s, const Call&) {
         // Goes round on_database for the same reason as the recordset's Close: a database already
         // closed would otherwise answer 91.
         auto& face = *static_cast<DatabaseObject*>(s);
         return guarded(detail::kDatabase, IID_DaoDatabase, [&] { face.database()->close(); });
     }},
};

void* native_database(DatabaseObject& face) { return face.database().get(); }

// Whether the object is a live face of ours of that kind.
bool is_face(com::IDispatch* object, FaceKind kind) {
    if (!object) return false;
    // COM promises one IUnknown pointer per object whichever interface is asked, so this is the
    // address to compare; the IDispatch pointer need not equal it. The reference taken is dropped
    // when the function returns.
    const auto identity = Ptr<com::IUnknown>::query(object, com::IID_IUnknown);
    if (!identity) return false;
    const auto& faces = live_faces();
    auto found = faces.find(identity.get());
    // The kind must match too, or a database's face would pass for a recordset.
    return found != faces.end() && found->second == kind;
}

}  // namespace dao_faces
}  // namespace


// ---- The faces -------------------------------------------------------------------------

com::Ptr<com::IDispatch> RecordsetObject::make(std::unique_ptr<Recordset> recordset) {
    // A null unique_ptr becomes an empty shared_ptr, which the overload below answers with an
    // empty pointer.
    return make(std::shared_ptr<Recordset>(std::move(recordset)));
}

com::Ptr<com::IDispatch> RecordsetObject::make(std::shared_ptr<Recordset> recordset) {
    if (!recordset) return nullptr;
    auto face = com::make_object<RecordsetObject>(std::move(recordset));
    // The returned pointer takes its own reference before the local one is released, so the new
    // face survives the return.
    return Ptr<com::IDispatch>::retain_raw(face.get());
}

RecordsetObject::RecordsetObject(std::shared_ptr<Recordset> recordset) : recordset_(std::move(recordset)) {
    // Registered in the constructor, so a face is known however it was made. The key must equal
    // what QueryInterface answers for IUnknown, or is_face would not find it.
    dao_faces::live_faces().emplace(identity(), dao_faces::FaceKind::Recordset);
}

RecordsetObject::~RecordsetObject() { dao_faces::live_faces().erase(identity()); }

// Besides the automation interfaces it answers the private IID with the native recordset's address
// in place of an interface pointer. That address must not be released or called as a COM object.
com::InterfaceMap RecordsetObject::interface_map() {
    static const com::InterfaceEntry map[] = {
        com::own<RecordsetObject, com::IDispatch>(com::IID_IDispatch),
        com::own<RecordsetObject, com::ISupportErrorInfo>(com::IID_ISupportErrorInfo),
        com::raw_identity<RecordsetObject, dao_faces::native_recordset>(IID_DaoRecordset),
    };
    return map;
}

const com::MemberTable& RecordsetObject::member_table() {
    static const com::MemberTable table(dao_faces::kRecordsetMembers);
    return table;
}

std::span<const com::IID* const> RecordsetObject::error_info_iids() {
    static const com::IID* const iids[] = {&com::IID_IDispatch};
    return iids;
}

com::Ptr<com::IDispatch> DatabaseObject::make(std::shared_ptr<Database> database) {
    if (!database) return nullptr;
    auto face = com::make_object<DatabaseObject>(std::move(database));
    return Ptr<com::IDispatch>::retain_raw(face.get());
}

DatabaseObject::DatabaseObject(std::shared_ptr<Database> database) : database_(std::move(database)) {
    dao_faces::live_faces().emplace(identity(), dao_faces::FaceKind::Database);
}

DatabaseObject::~DatabaseObject() { dao_faces::live_faces().erase(identity()); }

com::InterfaceMap DatabaseObject::interface_map() {
    static const com::InterfaceEntry map[] = {
        com::own<DatabaseObject, com::IDispatch>(com::IID_IDispatch),
        com::own<DatabaseObject, com::ISupportErrorInfo>(com::IID_ISupportErrorInfo),
        com::raw_identity<DatabaseObject, dao_faces::native_database>(IID_DaoDatabase),
    };
    return map;
}

const com::MemberTable& DatabaseObject::member_table() {
    static const com::MemberTable table(dao_faces::kDatabaseMembers);
    return table;
}

std::span<const com::IID* const> DatabaseObject::error_info_iids() {
    static const com::IID* const iids[] = {&com::IID_IDispatch};
    return iids;
}

Recordset* recordsetBehind(com::IDispatch* face) {
    // Comes before the private IID is asked for: a foreign object could answer that IID with a
    // pointer of its own, which the cast below would then take for a Recordset.
    if (!dao_faces::is_face(face, dao_faces::FaceKind::Recordset)) return nullptr;
    void* native = nullptr;
    // No Release follows, as the pointer is not counted. A closed recordset is still returned,
    // since neither check looks at its open state; the caller has to.
    if (FAILED(face->QueryInterface(IID_DaoRecordset, &native))) return nullptr;
    return static_cast<Recordset*>(native);
}

// Works as recordsetBehind does, with the database kind and IID. The result is borrowed from the
// face's shared handle and does not prolong the database's life.
Database* databaseBehind(com::IDispatch* face) {
    if (!dao_faces::is_face(face, dao_faces::FaceKind::Database)) return nullptr;
    void* native = nullptr;
    if (FAILED(face->QueryInterface(IID_DaoDatabase, &native))) return nullptr;
    return static_cast<Database*>(native);
}

}  // namespace platform::dao
