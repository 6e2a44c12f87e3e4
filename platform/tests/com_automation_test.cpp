// Automation: dispatch by member table, late binding, error information, type-library
// tables and their registration, the collection enumerator and persistence by property map.
#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <string>
#include <vector>

#include "platform/com/automation.h"
#include "platform/com/enumvariant.h"
#include "platform/com/errorinfo.h"
#include "platform/com/factory.h"
#include "platform/com/late.h"
#include "platform/com/persist.h"
#include "platform/com/typelib.h"
#include "platform/com/typelibreg.h"
#include "platform/registry/registry.h"

using namespace platform::com;
namespace reg = platform::registry;

namespace {

constexpr IID IID_IThing{0x5A5A0001, 0x1111, 0x2222, {0x33, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x01}};
constexpr IID IID_ThingEvents{0x5A5A0002, 0x1111, 0x2222, {0x33, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x02}};
constexpr CLSID CLSID_Sample{0x5A5A0003, 0x1111, 0x2222, {0x33, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x03}};
constexpr GUID LIBID_Things{0x5A5A0004, 0x1111, 0x2222, {0x33, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x04}};
// A run-time error as scripts see it: 0x800A0000 with their error number, which they test for.
constexpr HRESULT E_INVALID_APPLICATION = make_hresult(0x800A0000u | 20000u);

// The dual interface: IDispatch's seven slots, then the members in type-library order.
struct IThing : IDispatch {
    // Slot order is a contract: the functions here, the entries of thingFuncs and the entries of
    // thingMembers line up by position. Inserting one in the middle moves every later slot, and
    // with it the identifiers numbered from the slot.
    virtual HRESULT get_Name(BSTR* out) = 0;
    virtual HRESULT put_Name(BSTR value) = 0;
    virtual HRESULT get_Count(std::int32_t* out) = 0;
    virtual HRESULT put_Count(std::int32_t value) = 0;
    virtual HRESULT get_Font(IDispatch** out) = 0;
    virtual HRESULT put_Font(IDispatch* value) = 0;
    // Assignment by reference has its own slot beside put_Font. Both share one dispatch
    // identifier, so the invoke flag alone tells them apart.
    virtual HRESULT putref_Font(IDispatch* value) = 0;
    virtual HRESULT get_Item(std::int32_t index, VARIANT* out) = 0;
    virtual HRESULT put_Item(std::int32_t index, VARIANT value) = 0;
    // The argument is read and written in place, which makes this the member that exercises
    // by-reference arguments and their write-back.
    virtual HRESULT Twice(std::int32_t* value) = 0;
    virtual HRESULT Add(std::int32_t a, VARIANT b, std::int32_t* out) = 0;
    virtual HRESULT Fail() = 0;
    virtual HRESULT get__NewEnum(IUnknown** out) = 0;
    virtual HRESULT get_Enabled(VARIANT_BOOL* out) = 0;
    virtual HRESULT put_Enabled(VARIANT_BOOL value) = 0;
};

// PARAM_RETVAL marks the value a member hands back. A caller of Invoke does not pass it as an
// argument, so a get with this list takes none.
constexpr ParamDesc retBstr[] = {{"value", VT_BSTR, PARAM_RETVAL}};
constexpr ParamDesc inBstr[] = {{"value", VT_BSTR}};
constexpr ParamDesc retI4[] = {{"value", VT_I4, PARAM_RETVAL}};
constexpr ParamDesc inI4[] = {{"value", VT_I4}};
constexpr ParamDesc retDisp[] = {{"value", VT_DISPATCH, PARAM_RETVAL}};
constexpr ParamDesc inDisp[] = {{"value", VT_DISPATCH}};
constexpr ParamDesc itemGet[] = {{"index", VT_I4}, {"value", VT_VARIANT, PARAM_RETVAL}};
constexpr ParamDesc itemPut[] = {{"index", VT_I4}, {"value", VT_VARIANT}};
constexpr ParamDesc twice[] = {{"value", VT_I4, PARAM_BYREF}};
// Callers may pass one or two arguments: b can be left out, and the sum is the return value. No
// arguments or three are answered with DISP_E_BADPARAMCOUNT.
constexpr ParamDesc add[] = {{"a", VT_I4}, {"b", VT_VARIANT, PARAM_OPTIONAL}, {"sum", VT_I4, PARAM_RETVAL}};
constexpr ParamDesc retUnk[] = {{"value", VT_UNKNOWN, PARAM_RETVAL}};
constexpr ParamDesc retBool[] = {{"value", VT_BOOL, PARAM_RETVAL}};
constexpr ParamDesc inBool[] = {{"value", VT_BOOL}};

// DISPID_AUTO numbers a member 0x60020000 plus its slot, counted from 0 after IDispatch's own.
// Count's get is slot 2, so 0x60020002, and its put in slot 3 shares that number instead of taking
// 0x60020003. Font is likewise 0x60020004, Item 0x60020007, Twice 0x60020009, Add 0x6002000A and
// Fail 0x6002000B. The tests write these numbers out, so moving an entry here breaks them.
constexpr FuncDesc thingFuncs[] = {
    {"Name", DISPID_VALUE, INVOKE_PROPERTYGET, retBstr},  {"Name", DISPID_VALUE, INVOKE_PROPERTYPUT, inBstr},
    {"Count", DISPID_AUTO, INVOKE_PROPERTYGET, retI4},    {"Count", DISPID_AUTO, INVOKE_PROPERTYPUT, inI4},
    {"Font", DISPID_AUTO, INVOKE_PROPERTYGET, retDisp},   {"Font", DISPID_AUTO, INVOKE_PROPERTYPUT, inDisp},
    {"Font", DISPID_AUTO, INVOKE_PROPERTYPUTREF, inDisp}, {"Item", DISPID_AUTO, INVOKE_PROPERTYGET, itemGet},
    {"Item", DISPID_AUTO, INVOKE_PROPERTYPUT, itemPut},   {"Twice", DISPID_AUTO, INVOKE_FUNC, twice},
    {"Add", DISPID_AUTO, INVOKE_FUNC, add},               {"Fail", DISPID_AUTO, INVOKE_FUNC},
    {"_NewEnum", DISPID_NEWENUM, INVOKE_PROPERTYGET, retUnk}, {"Enabled", -514, INVOKE_PROPERTYGET, retBool},
    {"Enabled", -514, INVOKE_PROPERTYPUT, inBool},
};
constexpr InterfaceDesc thingInterface{"IThing", IID_IThing, InterfaceKind::Dual, thingFuncs};
// The event interface has no members. It is there to be named as the default source of the class.
constexpr InterfaceDesc thingEvents{"_ThingEvents", IID_ThingEvents, InterfaceKind::DispatchOnly, {}};
// Each direction has its own default: thingInterface is what the object implements, thingEvents
// what it fires. GetGUID and default_interface tell them apart by IMPLTYPEFLAG_FSOURCE.
constexpr ImplDesc thingImpls[] = {{&thingInterface, IMPLTYPEFLAG_FDEFAULT},
                                   {&thingEvents, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE}};
constexpr CoClassDesc thingClasses[] = {{"Sample", CLSID_Sample, true, thingImpls, "A thing"}};
constexpr const InterfaceDesc* thingInterfaces[] = {&thingInterface, &thingEvents};
// Two names share the value 0, so a value does not lead back to a single name.
constexpr EnumValue sizes[] = {{"Small", 0}, {"Large", 1}, {"Default", 0}};
constexpr EnumDesc thingEnums[] = {{"ThingSize", sizes}};
constexpr FieldDesc pairFields[] = {{"X", VT_R8}, {"Y", VT_R8}};
constexpr RecordDesc thingRecords[] = {{"CoordinatePair", GUID{0x5A5A0005, 0, 0, {}}, pairFields}};
// The 1 and 0 are the version, registered as the key "1.0", and 0x409 is the locale, registered as
// the key "409" in hexadecimal without a prefix.
constexpr TypeLibDesc thingLibrary{"ThingLib",  LIBID_Things, 1,           0,           0x409,
                                   "Things 1.0", thingClasses, thingInterfaces, thingEnums, thingRecords};

// What gets saved, and in which order. Count has to be given by its computed number, 0x60020000
// plus slot 2, so this entry must follow if its slot in thingFuncs moves. Item and Font are not
// listed and are therefore not persisted.
constexpr PropertyMapEntry thingProperties[] = {{"Name", DISPID_VALUE}, {"Count", 0x60020002}, {"Enabled", -514}};

// Converter for the list enumerator: 0 means the element was converted, and any other result ends
// the Next call at that element.
int toVariant(const std::int32_t& value, VARIANT* out) {
    out->vt = VT_I4;
    out->lVal = value;
    return 0;
}

// The base templates call back into the static functions below for their tables, so Sample
// supplies data and the plain members, while Invoke, class information and persistence come from
// the bases.
class Sample final : public ObjectBase<Sample, DispatchImpl<Sample, IThing>, SupportErrorInfoImpl<Sample>,
                                      ProvideClassInfoImpl<Sample>, PersistImpl<Sample>> {
public:
    // A fresh object's name. The persistence tests compare against it to show that a partial or
    // failed load left the object alone.
    std::u16string name = u"first";
    std::int32_t count = 0;
    bool enabled = true;
    // Records which of the two Font setters ran, and in what order, since neither keeps the object
    // it is given.
    std::vector<std::string> fontCalls;
    Variant items[4];
    std::list<std::int32_t> list{10, 20, 30};

    // IID_IDispatch is answered with the IThing pointer, because IThing derives from IDispatch and
    // its table starts with the same slots. The older IProvideClassInfo is served by
    // IProvideClassInfo2 in the same way.
    static InterfaceMap interface_map() {
        static const InterfaceEntry map[] = {
            own<Sample, IThing>(IID_IThing),
            own<Sample, IThing>(IID_IDispatch),
            own<Sample, ISupportErrorInfo>(IID_ISupportErrorInfo),
            own<Sample, IProvideClassInfo2>(IID_IProvideClassInfo),
            own<Sample, IProvideClassInfo2>(IID_IProvideClassInfo2),
            own<Sample, IPersistPropertyBag>(IID_IPersistPropertyBag),
            own<Sample, IPersistStreamInit>(IID_IPersistStreamInit),
            own<Sample, IPersistStorage>(IID_IPersistStorage),
        };
        return map;
    }
    static const MemberTable& member_table();
    // Only IThing is listed. An error record raised for a call through IID_IDispatch is therefore
    // not accepted as this object's.
    static std::span<const IID* const> error_info_iids() {
        static const IID* const iids[] = {&IID_IThing};
        return iids;
    }
    static const CoClassDesc& coclass_desc() { return thingClasses[0]; }
    static std::span<const PropertyMapEntry> property_map() { return thingProperties; }
    static const CLSID& class_id() { return CLSID_Sample; }

    // The string is allocated with an explicit length, so embedded nulls survive, and by the BSTR
    // convention the caller frees it.
    HRESULT get_Name(BSTR* out) override { *out = SysAllocStringLen(name.data(), UINT(name.size())); return S_OK; }
    // Setters of persisted properties mark the object dirty. A load that goes through them has to
    // clear the mark afterwards, which the round-trip tests check.
    HRESULT put_Name(BSTR value) override { name = bstr_view(value); set_dirty(true); return S_OK; }
    HRESULT get_Count(std::int32_t* out) override { *out = count; return S_OK; }
    HRESULT put_Count(std::int32_t value) override { count = value; set_dirty(true); return S_OK; }
    HRESULT get_Font(IDispatch** out) override { *out = nullptr; return S_OK; }
    HRESULT put_Font(IDispatch*) override { fontCalls.push_back("put"); return S_OK; }
    HRESULT putref_Font(IDispatch*) override { fontCalls.push_back("putref"); return S_OK; }
    // Valid indexes are 0 to 3, the size of items. The copy gives the caller its own value, so
    // clearing the result does not touch the stored one.
    HRESULT get_Item(std::int32_t index, VARIANT* out) override {
        if (index < 0 || index > 3) return DISP_E_BADINDEX;
        return VariantCopy(out, &items[index]);
    }
    // The VARIANT arrives by value but may still point at the caller's string, so VariantCopy
    // makes a copy of its own and frees what the slot held. The object is not marked dirty, as
    // items are not saved.
    HRESULT put_Item(std::int32_t index, VARIANT value) override {
        if (index < 0 || index > 3) return DISP_E_BADINDEX;
        return VariantCopy(&items[index], &value);
    }
    HRESULT Twice(std::int32_t* value) override { *value *= 2; return S_OK; }
    // A left-out b adds 100, a result the tests can tell from an ordinary sum: Add(5) gives 105,
    // Add(5, 2) gives 7. Any failed conversion of b is answered as a type mismatch, even one that
    // failed by overflow.
    HRESULT Add(std::int32_t a, VARIANT b, std::int32_t* out) override {
        if (is_missing(b)) { *out = a + 100; return S_OK; }
        Variant n;
        if (FAILED(VariantChangeType(&n, &b, 0, VT_I4))) return DISP_E_TYPEMISMATCH;
        *out = a + n.lVal;
        return S_OK;
    }
    // The record is set before the failing code is returned. Invoke then moves it into EXCEPINFO
    // and answers DISP_E_EXCEPTION, with this code as the scode.
    HRESULT Fail() override {
        set_error_info(make_error_info({GUID_NULL, "Sample", "Invalid application object", "", 0}));
        return E_INVALID_APPLICATION;
    }
    // detach hands the enumerator's reference to the caller, who must release it. Without it the
    // local smart pointer would drop the reference on return.
    HRESULT get__NewEnum(IUnknown** out) override {
        *out = make_list_enum(list, &toVariant).detach();
        return S_OK;
    }
    // Automation's true is -1, not 1, so the bool goes through variant_bool on the way out. On the
    // way in, any nonzero value counts as true.
    HRESULT get_Enabled(VARIANT_BOOL* out) override { *out = variant_bool(enabled); return S_OK; }
    HRESULT put_Enabled(VARIANT_BOOL value) override { enabled = value != 0; set_dirty(true); return S_OK; }
};

// The pointer must have been made from a Sample*. A cast from void* adjusts nothing, so a pointer
// to one of the several bases would address the wrong place.
Sample& self(void* p) { return *static_cast<Sample*>(p); }

// The same members in the same order as thingFuncs, each with a thunk that unpacks the call.
// Getters set the result's type tag themselves because the typed member fills just the value.
// Item's getter does not, since get_Item writes a whole VARIANT. For an indexed put the index is
// argument 0 and the new value comes last, as argument 1.
constexpr Member thingMembers[] = {
    {"Name", DISPID_VALUE, INVOKE_PROPERTYGET, retBstr,
     [](void* s, const Call& c) { c.result->vt = VT_BSTR; return self(s).get_Name(&c.result->bstrVal); }},
    {"Name", DISPID_VALUE, INVOKE_PROPERTYPUT, inBstr,
     [](void* s, const Call& c) { return self(s).put_Name(c.arg(0).bstrVal); }},
    {"Count", DISPID_AUTO, INVOKE_PROPERTYGET, retI4,
     [](void* s, const Call& c) { c.result->vt = VT_I4; return self(s).get_Count(&c.result->lVal); }},
    {"Count", DISPID_AUTO, INVOKE_PROPERTYPUT, inI4, [](void* s, const Call& c) { return self(s).put_Count(c.i4(0)); }},
    {"Font", DISPID_AUTO, INVOKE_PROPERTYGET, retDisp,
     [](void* s, const Call& c) { c.result->vt = VT_DISPATCH; return self(s).get_Font(&c.result->pdispVal); }},
    {"Font", DISPID_AUTO, INVOKE_PROPERTYPUT, inDisp,
     [](void* s, const Call& c) { return self(s).put_Font(c.dispatch(0)); }},
    {"Font", DISPID_AUTO, INVOKE_PROPERTYPUTREF, inDisp,
     [](void* s, const Call& c) { return self(s).putref_Font(c.dispatch(0)); }},
    {"Item", DISPID_AUTO, INVOKE_PROPERTYGET, itemGet,
     [](void* s, const Call& c) { return self(s).get_Item(c.i4(0), c.result); }},
    {"Item", DISPID_AUTO, INVOKE_PROPERTYPUT, itemPut,
     [](void* s, const Call& c) { return self(s).put_Item(c.i4(0), c.arg(1)); }},
    {"Twice", DISPID_AUTO, INVOKE_FUNC, twice, [](void* s, const Call& c) { return self(s).Twice(c.arg(0).plVal); }},
    {"Add", DISPID_AUTO, INVOKE_FUNC, add,
     [](void* s, const Call& c) { c.result->vt = VT_I4; return self(s).Add(c.i4(0), c.arg(1), &c.result->lVal); }},
    {"Fail", DISPID_AUTO, INVOKE_FUNC, {}, [](void* s, const Call&) { return self(s).Fail(); }},
    {"_NewEnum", DISPID_NEWENUM, INVOKE_PROPERTYGET, retUnk,
     [](void* s, const Call& c) { c.result->vt = VT_UNKNOWN; return self(s).get__NewEnum(&c.result->punkVal); }},
    {"Enabled", -514, INVOKE_PROPERTYGET, retBool,
     [](void* s, const Call& c) { c.result->vt = VT_BOOL; return self(s).get_Enabled(&c.result->boolVal); }},
    {"Enabled", -514, INVOKE_PROPERTYPUT, inBool,
     [](void* s, const Call& c) { return self(s).put_Enabled(c.arg(0).boolVal); }},
};

// Defined after the class because the thunks in thingMembers need the complete Sample. The static
// local is built once, on the first call, and shared by all instances.
const MemberTable& Sample::member_table() {
    static const MemberTable table(thingMembers, &thingInterface);
    return table;
}

Ptr<Sample> makeThing() { return make_object<Sample>(); }

// Borrowed pointer: no reference is added, so it is good only while the Ptr it came from, or
// another reference, keeps the object alive.
IDispatch* disp(const Ptr<Sample>& t) { return static_cast<IThing*>(t.get()); }

// Invoke with arguments in natural order (reversed here) and an optional put value.
struct Invoked {
    // hr is what Invoke itself returned. For an error raised inside a member that is
    // DISP_E_EXCEPTION, and the member's own code is in scode.
    HRESULT hr;
    Variant result;
    // Keeps UINT(-1) when Invoke does not point at an argument, which tells that case from
    // argument 0.
    UINT argError = UINT(-1);
    ErrorRecord exception;
    SCODE scode = 0;
};

Invoked invoke(IDispatch* object, DISPID id, WORD flags, std::vector<VARIANT> args, bool named = false) {
    // DISPPARAMS holds its arguments last first. The copies are shallow and are not cleared here,
    // so the caller's values must outlive the call and keep ownership of their strings and
    // objects.
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    // A property put must name its new value with DISPID_PROPERTYPUT. Named arguments come first
    // in the array, and reversal puts the last natural argument there: {2, "two"} becomes {"two",
    // 2} with "two" named and 2 left as the index.
    DISPID put = DISPID_PROPERTYPUT;
    DISPPARAMS params{reversed.data(), named ? &put : nullptr, UINT(reversed.size()), named ? 1u : 0u};
    Invoked out;
    // Zeroed so that the string pointers are null when the call raises no exception and leaves the
    // structure untouched.
    EXCEPINFO info{};
    out.hr = object->Invoke(id, IID_NULL, 0, flags, &params, &out.result, &info, &out.argError);
    out.exception.description = bstr_to_utf8(info.bstrDescription);
    out.exception.source = bstr_to_utf8(info.bstrSource);
    out.scode = info.scode;
    // Must come after both strings have been converted, as it empties the structure.
    clear_excepinfo(&info);
    return out;
}

VARIANT argI4(std::int32_t v) { VARIANT x; x.vt = VT_I4; x.lVal = v; return x; }
// The automation convention for an argument left out in place: an error-typed value holding
// DISP_E_PARAMNOTFOUND. is_missing recognises it.
VARIANT missing() { VARIANT x; x.vt = VT_ERROR; x.scode = DISP_E_PARAMNOTFOUND; return x; }

}  // namespace

TEST(Dispatch, NamesMatchWhateverTheirCase) {
    Ptr<Sample> thing = makeThing();
    struct Case { std::u16string name; DISPID id; };
    const Case cases[] = {{u"Name", 0}, {u"NAME", 0}, {u"count", 0x60020002}, {u"iTeM", 0x60020007},
                          {u"_newenum", DISPID_NEWENUM}, {u"ENABLED", -514}, {u"Fail", 0x6002000B}};
    for (const Case& c : cases) {
        // A copy, because GetIDsOfNames takes pointers to writable characters and the case table
        // is const.
        std::u16string name = c.name;
        LPOLESTR names[] = {name.data()};
        DISPID id = 0;
        EXPECT_EQ(disp(thing)->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
        EXPECT_EQ(id, c.id) << utf8_from_utf16(c.name);
    }
    std::u16string unknown = u"Nothing", add = u"add", b = u"B", zz = u"zz";
    LPOLESTR one[] = {unknown.data()};
    DISPID id = 0;
    EXPECT_EQ(disp(thing)->GetIDsOfNames(IID_NULL, one, 1, 0, &id), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(id, DISPID_UNKNOWN);
    // The first name is the member, the rest are its parameters, answered by position from 0. "B"
    // is the second parameter of Add, hence 1. "zz" fails the whole call, yet the identifiers that
    // were found are still filled in.
    LPOLESTR withParams[] = {add.data(), b.data(), zz.data()};
    DISPID ids[3];
    EXPECT_EQ(disp(thing)->GetIDsOfNames(IID_NULL, withParams, 3, 0, ids), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(ids[0], 0x6002000A);
    EXPECT_EQ(ids[1], 1);
    EXPECT_EQ(ids[2], DISPID_UNKNOWN);
}

TEST(Dispatch, FailuresAnswerTheirCodes) {
    Ptr<Sample> thing = makeThing();
    Variant text = Variant::from_utf8("x");
    struct Case {
        const char* what;
        DISPID id;
        WORD flags;
        std::vector<VARIANT> args;
        bool named;
        HRESULT hr;
        UINT argError;
    };
    constexpr UINT none = UINT(-1);  // no argument named
    // argError counts in the reversed array. In "text for a number" the natural order {text, 2} is
    // passed as {2, text}, so the bad first argument is reported as 1. With a single argument the
    // index is 0 either way.
    const Case cases[] = {
        {"unknown id", 999, DISPATCH_METHOD, {}, false, DISP_E_MEMBERNOTFOUND, none},
        {"put of a method", 0x6002000B, DISPATCH_PROPERTYPUT, {argI4(1)}, true, DISP_E_MEMBERNOTFOUND, none},
        {"putref of a let-only", 0x60020002, DISPATCH_PROPERTYPUTREF, {argI4(1)}, true, DISP_E_MEMBERNOTFOUND, none},
        {"put, value not named", 0x60020002, DISPATCH_PROPERTYPUT, {argI4(1)}, false, DISP_E_PARAMNOTFOUND, none},
        {"named argument to a get", 0x60020002, DISPATCH_PROPERTYGET, {argI4(1)}, true, DISP_E_NONAMEDARGS, none},
        {"too few", 0x6002000A, DISPATCH_METHOD, {}, false, DISP_E_BADPARAMCOUNT, none},
        {"too many", 0x6002000A, DISPATCH_METHOD, {argI4(1), argI4(2), argI4(3)}, false, DISP_E_BADPARAMCOUNT, none},
        {"text for a number", 0x6002000A, DISPATCH_METHOD, {text, argI4(2)}, false, DISP_E_TYPEMISMATCH, 1},
        {"required left out", 0x6002000A, DISPATCH_METHOD, {missing()}, false, DISP_E_PARAMNOTFOUND, 0},
        {"raised inside", 0x6002000B, DISPATCH_METHOD, {}, false, DISP_E_EXCEPTION, none},
    };
    for (const Case& c : cases) {
        Invoked r = invoke(disp(thing), c.id, c.flags, c.args, c.named);
        EXPECT_EQ(r.hr, c.hr) << c.what;
        EXPECT_EQ(r.argError, c.argError) << c.what;
    }
    // The last case again, this time for the contents: the record set inside Fail has to arrive
    // complete in EXCEPINFO.
    Invoked raised = invoke(disp(thing), 0x6002000B, DISPATCH_METHOD, {});
    EXPECT_EQ(raised.scode, E_INVALID_APPLICATION);
    EXPECT_EQ(raised.exception.source, "Sample");
    EXPECT_EQ(raised.exception.description, "Invalid application object");
    EXPECT_FALSE(take_error_info()) << "the record went into EXCEPINFO";
}

TEST(Dispatch, ArgumentsConvertToTheirParameterTypes) {
    Ptr<Sample> thing = makeThing();
    struct Case {
        const char* what;
        Variant value;
        HRESULT hr;
        std::int32_t count;
    };
    // Count's put takes a 32-bit integer, so each value is converted before the setter runs. True
    // becomes -1, halves go to the even neighbour, and 1e12 lies beyond the largest value,
    // 2147483647, which is an overflow and not a mismatch.
    const Case cases[] = {
        {"true is -1", Variant(true), S_OK, -1},
        {"2.5 rounds to even", Variant(2.5), S_OK, 2},
        {"3.5 rounds to even", Variant(3.5), S_OK, 4},
        {"English number text", Variant::from_utf8("12"), S_OK, 12},
        {"short", Variant(std::int16_t{-7}), S_OK, -7},
        {"null", Variant::null(), DISP_E_TYPEMISMATCH, 0},
        {"not a number", Variant::from_utf8("twelve"), DISP_E_TYPEMISMATCH, 0},
        {"out of range", Variant(1e12), DISP_E_OVERFLOW, 0},
    };
    for (const Case& c : cases) {
        // Reset for each case, so that a count of 0 after a failure shows that the setter was not
        // reached.
        thing->count = 0;
        Invoked r = invoke(disp(thing), 0x60020002, DISPATCH_PROPERTYPUT, {c.value}, true);
        EXPECT_EQ(r.hr, c.hr) << c.what;
        EXPECT_EQ(thing->count, c.count) << c.what;
        if (FAILED(c.hr)) {
            EXPECT_EQ(r.argError, 0u) << c.what;
        }
    }
    // One argument is announced but the array is null. The call has to be refused before anything
    // reads the array.
    DISPPARAMS broken{nullptr, nullptr, 1, 0};
    EXPECT_EQ(disp(thing)->Invoke(0x6002000A, IID_NULL, 0, DISPATCH_METHOD, &broken, nullptr, nullptr, nullptr),
              E_INVALIDARG);
}

TEST(Dispatch, GetPutAndPutrefStayApart) {
    Ptr<Sample> thing = makeThing();
    VARIANT font;
    font.vt = VT_DISPATCH;
    // The pointer is stored without AddRef. That is sound here because a plain VARIANT does not
    // release what it holds, and thing outlives both calls.
    font.pdispVal = disp(thing);
    EXPECT_EQ(invoke(disp(thing), 0x60020004, DISPATCH_PROPERTYPUT, {font}, true).hr, S_OK);
    EXPECT_EQ(invoke(disp(thing), 0x60020004, DISPATCH_PROPERTYPUTREF, {font}, true).hr, S_OK);
    EXPECT_EQ(thing->fontCalls, (std::vector<std::string>{"put", "putref"}));

    EXPECT_EQ(invoke(disp(thing), 0x60020002, DISPATCH_PROPERTYPUT, {argI4(42)}, true).hr, S_OK);
    // Late-bound callers that cannot tell a property from a method pass both flags, and Count,
    // having no method entry, must be found as a get.
    Invoked got = invoke(disp(thing), 0x60020002, DISPATCH_PROPERTYGET | DISPATCH_METHOD, {});
    EXPECT_EQ(got.result.vt, VT_I4);
    EXPECT_EQ(got.result.lVal, 42);
}

// Twice wants a reference to a 32-bit integer. When the caller's reference is of another type, the
// value is converted to a 32-bit one for the call and the result is converted back into the
// caller's storage: the short 5 comes back as the short 10, and the nested variant's 6 as 12.
TEST(Dispatch, ByRefArgumentsComeBackInTheCallersType) {
    Ptr<Sample> thing = makeThing();
    std::int32_t same = 4;
    std::int16_t narrow = 5;
    Variant inner(std::int32_t{6});
    VARIANT a{}, b{}, c{};
    a.vt = VT_BYREF | VT_I4, a.plVal = &same;
    b.vt = VT_BYREF | VT_I2, b.piVal = &narrow;
    c.vt = VT_BYREF | VT_VARIANT, c.pvarVal = &inner;
    for (VARIANT* v : {&a, &b, &c}) EXPECT_EQ(invoke(disp(thing), 0x60020009, DISPATCH_METHOD, {*v}).hr, S_OK);
    EXPECT_EQ(same, 8);
    EXPECT_EQ(narrow, 10);
    EXPECT_EQ(inner.vt, VT_I4);
    EXPECT_EQ(inner.lVal, 12);
    VARIANT byValue = argI4(7);
    EXPECT_EQ(invoke(disp(thing), 0x60020009, DISPATCH_METHOD, {byValue}).hr, S_OK);  // nothing to write back
}

TEST(Dispatch, OmittedOptionalAndIndexedProperty) {
    Ptr<Sample> thing = makeThing();
    EXPECT_EQ(invoke(disp(thing), 0x6002000A, DISPATCH_METHOD, {argI4(5)}).result.lVal, 105);
    // An argument marked as missing must act just like one that was not passed, so both calls give
    // 5 + 100.
    EXPECT_EQ(invoke(disp(thing), 0x6002000A, DISPATCH_METHOD, {argI4(5), missing()}).result.lVal, 105);
    EXPECT_EQ(invoke(disp(thing), 0x6002000A, DISPATCH_METHOD, {argI4(5), argI4(2)}).result.lVal, 7);

    Variant text = Variant::from_utf8("two");
    // The index goes first and the value last. Only the value is named as the put argument.
    EXPECT_EQ(invoke(disp(thing), 0x60020007, DISPATCH_PROPERTYPUT, {argI4(2), text}, true).hr, S_OK);
    Invoked got = invoke(disp(thing), 0x60020007, DISPATCH_PROPERTYGET, {argI4(2)});
    EXPECT_EQ(got.hr, S_OK);
    EXPECT_EQ(bstr_to_utf8(got.result.bstrVal), "two");
    EXPECT_EQ(invoke(disp(thing), 0x60020007, DISPATCH_PROPERTYGET, {argI4(1)}).result.vt, VT_EMPTY);
}

TEST(Late, ByNameOverTheTable) {
    Ptr<Sample> thing = makeThing();
    Late late(disp(thing));
    EXPECT_EQ(bstr_to_utf8(late.get("NAME").bstrVal), "first");
    late.put("count", Variant(std::int32_t{5}));
    EXPECT_EQ(late.get("Count").lVal, 5);
    EXPECT_EQ(late.call("add", {Variant(std::int32_t{1}), Variant(std::int32_t{2})}).lVal, 3);
    EXPECT_EQ(late.call("Add", {Variant(std::int32_t{1})}).lVal, 101);
    // AddRef runs first, then the pointer is taken: adopt assumes ownership of a reference, so one
    // has to be made for the Variant to release later.
    late.putref("Font", Variant::adopt(static_cast<IDispatch*>((thing->AddRef(), disp(thing)))));
    EXPECT_EQ(thing->fontCalls, std::vector<std::string>{"putref"});
    EXPECT_EQ(bstr_to_utf8(late.get("item", {Variant(std::int32_t{0})}).bstrVal), "");

    std::vector<std::int32_t> seen;
    // The walk goes through the _NewEnum member, so the values are those of the object's own list.
    late.for_each([&](const Variant& v) { seen.push_back(v.lVal); });
    EXPECT_EQ(seen, (std::vector<std::int32_t>{10, 20, 30}));

    // The caller sees the member's own code from the scode, not the DISP_E_EXCEPTION that Invoke
    // returned, together with the source and description.
    try {
        late.call("Fail");
        ADD_FAILURE() << "no error";
    } catch (const ComError& e) {
        EXPECT_EQ(e.hr(), E_INVALID_APPLICATION);
        EXPECT_EQ(e.source(), "Sample");
        EXPECT_EQ(e.description(), "Invalid application object");
    }
    // The inner handler checks the code and then throws again, because EXPECT_THROW by itself
    // checks just the type.
    EXPECT_THROW(
        try { late.get("Colour"); } catch (const ComError& e) {
            EXPECT_EQ(e.hr(), DISP_E_UNKNOWNNAME);
            throw;
        },
        ComError);
    EXPECT_THROW(
        try { Late().call("Add"); } catch (const ComError& e) {
            EXPECT_EQ(e.hr(), E_NO_OBJECT);
            throw;
        },
        ComError);
}

TEST(ErrorInfo, RaisedRecordsAndTakingThem) {
    // The error number goes into the low part of 0x80040000: 512 is 0x200, giving 0x80040200. The
    // same call stores a record for the thread to pick up.
    HRESULT hr = raise_com_error(512, "Invalid object", nullptr);
    EXPECT_EQ(hr, make_hresult(0x80040200u));
    Ptr<IErrorInfo> info = take_error_info();
    ASSERT_TRUE(info);
    ErrorRecord r = read_error_info(info.get());
    EXPECT_EQ(r.guid, GUID_NULL);
    EXPECT_EQ(r.source, "");
    EXPECT_EQ(r.description, "Invalid object");
    EXPECT_FALSE(take_error_info()) << "taking clears";
    IErrorInfo* none = nullptr;
    EXPECT_EQ(GetErrorInfo(0, &none), S_FALSE);

    // An empty description is replaced when the record is made, so readers do not get an empty
    // message.
    raise_com_error(512, "", nullptr);
    EXPECT_EQ(read_error_info(take_error_info().get()).description, "Unknown Error");

    // A class with a program name gives it as the source.
    auto key = reg::Key::create(reg::HKEY_CLASSES_ROOT, "CLSID\\" + CLSID_Sample.to_string() + "\\ProgID");
    ASSERT_TRUE(key && key->setString({}, "Things.Sample.1"));
    EXPECT_EQ(raise_com_error(1, "x", &CLSID_Sample), make_hresult(0x80040001u));
    EXPECT_EQ(read_error_info(take_error_info().get()).source, "Things.Sample.1");
}

TEST(ErrorInfo, UsedOnlyWhereTheObjectSupportsIt) {
    // Three outcomes: a supported interface yields the record, an interface the object does not
    // list yields nothing and still discards it, and so does asking an object without such
    // support.
    Ptr<Sample> thing = makeThing();
    raise_com_error(512, "Invalid object", nullptr);
    EXPECT_TRUE(take_error_info_for(disp(thing), IID_IThing));
    raise_com_error(512, "Invalid object", nullptr);
    EXPECT_FALSE(take_error_info_for(disp(thing), IID_IDispatch));
    EXPECT_FALSE(take_error_info()) << "the stale record is dropped";
    raise_com_error(512, "Invalid object", nullptr);
    Ptr<PropertyBag> unsupported = PropertyBag::make();
    EXPECT_FALSE(take_error_info_for(unsupported.get(), IID_IPropertyBag));
}

TEST(VariantEnum, EdgeCases) {
    std::list<std::int32_t> three{10, 20, 30}, two{10, 20};
    struct Case {
        const char* what;
        // Points at a shared list. Each case copies it before use, so that the removal case does
        // not affect the others.
        const std::list<std::int32_t>* list;
        ULONG skip;   // before the Next, 0 for none
        bool clone;   // one Next of one element, then Clone, and the Next below on the clone
        bool removeDelivered;
        ULONG celt;
        HRESULT skipHr, nextHr;
        std::vector<std::int32_t> got;  // the elements delivered
    };
    // Asking for more than is left delivers the rest with S_FALSE: 3 asked of 2 gives 10 and 20.
    // Skipping 5 of 3 also answers S_FALSE and leaves the enumerator at the end, so the next call
    // delivers nothing.
    const Case cases[] = {
        {"celt 0, no buffers", &three, 0, false, false, 0, S_OK, S_OK, {}},
        {"3 asked of 2", &two, 0, false, false, 3, S_OK, S_FALSE, {10, 20}},
        {"skip 1 then one", &three, 1, false, false, 1, S_OK, S_OK, {20}},
        {"skip past the end", &three, 5, false, false, 1, S_FALSE, S_FALSE, {}},
        {"clone keeps the place", &three, 0, true, false, 1, S_OK, S_OK, {20}},
        {"removal of the current one", &three, 0, false, true, 2, S_OK, S_OK, {20, 30}},
    };
    for (const Case& c : cases) {
        std::list<std::int32_t> list = *c.list;
        Ptr<IEnumVARIANT> e = make_list_enum(list, &toVariant);
        if (c.skip) {
            EXPECT_EQ(e->Skip(c.skip), c.skipHr) << c.what;
        }
        if (c.clone || c.removeDelivered) {
            Variant first;
            ASSERT_EQ(e->Next(1, &first, nullptr), S_OK);
            // Removes the 10 that was just delivered. The enumerator must already stand past it,
            // and in a std::list erasing one element leaves iterators to the others valid, so 20
            // and 30 follow.
            if (c.removeDelivered) list.pop_front();
        }
        if (c.clone) {
            Ptr<IEnumVARIANT> copy;
            ASSERT_EQ(e->Clone(copy.put()), S_OK);
            // From here on the clone is tested. It has to start at 20, where the first enumerator
            // stood, not at the beginning.
            e = copy;
        }
        Variant out[3];
        // Starts at a value that no case delivers, so a count that was never written would show.
        ULONG fetched = 99;
        // With nothing asked for, both pointers may be null. Compare the call further down, where
        // one element is asked for without a buffer and the answer is E_INVALIDARG.
        EXPECT_EQ(e->Next(c.celt, c.celt ? out : nullptr, c.celt ? &fetched : nullptr), c.nextHr) << c.what;
        std::vector<std::int32_t> got;
        for (ULONG i = 0; i < c.celt; ++i)
            if (out[i].vt == VT_I4) got.push_back(out[i].lVal);
            else EXPECT_EQ(out[i].vt, VT_EMPTY) << c.what;
        EXPECT_EQ(got, c.got) << c.what;
        if (c.celt) {
            EXPECT_EQ(fetched, got.size()) << c.what;
        }
    }
    Ptr<IEnumVARIANT> e = make_list_enum(three, &toVariant);
    EXPECT_EQ(e->Next(1, nullptr, nullptr), E_INVALIDARG);
    EXPECT_EQ(e->Reset(), S_OK);
    // A converter that fails stops without counting the element.
    auto failOn20 = [](const std::int32_t& v, VARIANT* out) { return v == 20 ? 1 : toVariant(v, out); };
    // The plus turns the lambda into a plain function pointer, the form in which toVariant is
    // passed too.
    Ptr<IEnumVARIANT> partial = make_list_enum(three, +failOn20);
    Variant out[3];
    ULONG fetched = 0;
    // 10 is delivered, then 20 fails to convert. The call ends short with S_FALSE, a count of 1
    // and the second slot left empty.
    EXPECT_EQ(partial->Next(3, out, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 1u);
    EXPECT_EQ(out[1].vt, VT_EMPTY);
}

TEST(TypeLib, MemberTableMatchesItsInterface) {
    // Guards the two hand-written lists against drifting apart. Late-bound calls use the member
    // table, while direct calls use the slots the interface describes.
    EXPECT_EQ(member_table_differences(Sample::member_table(), thingInterface), std::vector<std::string>{});
    // The check sees a swapped pair and a wrong identifier.
    static constexpr Member swapped[] = {thingMembers[1], thingMembers[0]};
    // The first entry matches IThing and the second gives Name's put the identifier 7. Against the
    // swapped table, slot 1 differs in identifier, 0 against 7, as well as in kind.
    static constexpr FuncDesc two[] = {thingFuncs[0], {"Name", 7, INVOKE_PROPERTYPUT, inBstr}};
    static constexpr InterfaceDesc itf{"IThing", IID_IThing, InterfaceKind::Dual, two};
    MemberTable table(swapped);
    std::vector<std::string> differences = member_table_differences(table, itf);
    EXPECT_EQ(differences.size(), 5u);  // both kinds, both parameters' flags, one identifier
    EXPECT_NE(std::find(differences.begin(), differences.end(),
                        "slot 1 (Name): dispid 0x00000000, interface 0x00000007"),
              differences.end());
}

TEST(TypeLib, ClassInfoAndTypeInfo) {
    Ptr<Sample> thing = makeThing();
    Ptr<IProvideClassInfo2> provide = Ptr<IProvideClassInfo2>::query(disp(thing), IID_IProvideClassInfo2);
    ASSERT_TRUE(provide);
    GUID source;
    EXPECT_EQ(provide->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &source), S_OK);
    EXPECT_EQ(source, IID_ThingEvents);
    // 2 is a kind this object does not answer, and it must be refused.
    EXPECT_EQ(provide->GetGUID(2, &source), E_INVALIDARG);
    Ptr<ITypeInfo> info;
    ASSERT_EQ(provide->GetClassInfo(info.put()), S_OK);
    // The pointer itself is compared: type information refers to the constant tables and does not
    // copy them.
    EXPECT_EQ(info->coclass_desc(), &thingClasses[0]);
    // False asks for the interface the class implements, true would ask for the source. Both carry
    // the default flag.
    EXPECT_EQ(default_interface(*info->coclass_desc(), false), &thingInterface);
    ASSERT_EQ(disp(thing)->GetTypeInfo(0, 0, info.put()), S_OK);
    EXPECT_EQ(info->interface_desc(), &thingInterface);
    TYPEKIND kind;
    info->GetTypeKind(&kind);
    // A dual interface is described by its dispatch side, so the kind is TKIND_DISPATCH.
    EXPECT_EQ(kind, TKIND_DISPATCH);
    EXPECT_EQ(find_coclass(thingLibrary, CLSID_Sample), &thingClasses[0]);
}

TEST(TypeLib, RegistrationWritesKeysThatUnregistrationKeeps) {
    // Static: the module's state finds its file from its own address.
    static ModuleState module(std::span<const ModuleClass>(), &thingLibrary);
    // The class list is empty, so what is registered here comes from the type library alone.
    ASSERT_EQ(module.register_server(), S_OK);
    std::string base = "TypeLib\\" + LIBID_Things.to_string() + "\\1.0";
    // Tells a missing key from a key without the value, so that a failure shows which of the two
    // was wrong.
    auto value = [](const std::string& path, std::string_view name = {}) -> std::string {
        auto key = reg::Key::open(reg::HKEY_CLASSES_ROOT, path);
        return key ? key->getString(name).value_or("(none)") : "(no key)";
    };
    EXPECT_EQ(value(base), "Things 1.0");
    EXPECT_EQ(value(base + "\\409\\linux64"), module.path());
    EXPECT_EQ(value(base + "\\FLAGS"), "0");
    std::string itf = "Interface\\" + IID_IThing.to_string();
    EXPECT_EQ(value(itf), "IThing");
    EXPECT_EQ(value(itf + "\\TypeLib"), LIBID_Things.to_string());
    EXPECT_EQ(value(itf + "\\TypeLib", "Version"), "1.0");
    // Unregistering succeeds but leaves the type library and interface keys in place, as the two
    // checks after it show.
    ASSERT_EQ(module.unregister_server(), S_OK);
    EXPECT_EQ(value(base), "Things 1.0");
    EXPECT_EQ(value(itf + "\\TypeLib"), LIBID_Things.to_string());
}

TEST(Persist, PropertyBagRoundTrip) {
    Ptr<Sample> a = makeThing();
    a->name = u"alpha";
    a->count = 7;
    a->enabled = false;
    a->set_dirty(true);
    Ptr<PropertyBag> bag = PropertyBag::make();
    // The cast picks one of the persistence interfaces, which each have their own Save and Load.
    // The arguments ask to clear the dirty mark and to save all properties.
    ASSERT_EQ(static_cast<IPersistPropertyBag*>(a.get())->Save(bag.get(), 1, 1), S_OK);
    EXPECT_EQ(a->IsDirty(), S_FALSE);
    // One entry for each row of thingProperties, in the same order.
    ASSERT_EQ(bag->size(), 3u);
    EXPECT_EQ(utf8_from_utf16(bag->name(0)), "Name");
    EXPECT_EQ(utf8_from_utf16(bag->name(2)), "Enabled");

    Ptr<Sample> b = makeThing();
    // Marked dirty first, so that the clean state checked below must come from Load.
    b->set_dirty(true);
    ASSERT_EQ(static_cast<IPersistPropertyBag*>(b.get())->Load(bag.get(), nullptr), S_OK);
    EXPECT_EQ(b->name, u"alpha");
    EXPECT_EQ(b->count, 7);
    EXPECT_FALSE(b->enabled);
    EXPECT_EQ(b->IsDirty(), S_FALSE);

    // Names the bag lacks keep their values.
    Ptr<PropertyBag> partial = PropertyBag::make();
    Variant count(std::int32_t{3});
    // Spelled in another case than the map's "Count", and still found on loading.
    partial->Write(u"COUNT", &count);
    Ptr<Sample> c = makeThing();
    ASSERT_EQ(static_cast<IPersistPropertyBag*>(c.get())->Load(partial.get(), nullptr), S_OK);
    EXPECT_EQ(c->count, 3);
    EXPECT_EQ(c->name, u"first");
}

namespace {

// Refuses its second write.
class RefusingBag final : public ObjectBase<RefusingBag, IPropertyBag> {
public:
    int writes = 0;
    static InterfaceMap interface_map() {
        static const InterfaceEntry map[] = {own<RefusingBag, IPropertyBag>(IID_IPropertyBag)};
        return map;
    }
    HRESULT Read(LPCOLESTR, VARIANT*, IErrorLog*) override { return E_INVALIDARG; }
    // The failure comes midway: the first write succeeds and the second is refused.
    HRESULT Write(LPCOLESTR, VARIANT*) override { return ++writes == 2 ? E_ACCESSDENIED : S_OK; }
};

}  // namespace

TEST(Persist, FirstRefusedWriteStopsTheSave) {
    Ptr<Sample> a = makeThing();
    a->set_dirty(true);
    Ptr<RefusingBag> bag = make_object<RefusingBag>();
    EXPECT_EQ(static_cast<IPersistPropertyBag*>(a.get())->Save(bag.get(), 1, 1), E_ACCESSDENIED);
    // Two of three properties were tried, so nothing is written after the refusal. The object
    // stays dirty because the save did not complete.
    EXPECT_EQ(bag->writes, 2);
    EXPECT_EQ(a->IsDirty(), S_OK);
}

TEST(Persist, StreamRoundTripAndDamagedStreams) {
    Ptr<Sample> a = makeThing();
    a->name = u"beta";
    a->count = -2;
    a->set_extent({1000, 2000});
    Ptr<MemStream> stream = MemStream::make();
    ASSERT_EQ(static_cast<IPersistStreamInit*>(a.get())->Save(stream.get(), 1), S_OK);
    // The extent stands in bytes 4 to 11, little-endian: 1000 is 0x3E8, stored as E8 03 00 00, and
    // 2000 is 0x7D0, stored as D0 07 00 00. The next two bytes are the type of the first property,
    // the name.
    const std::vector<std::uint8_t> head(stream->bytes().begin(), stream->bytes().begin() + 14);
    EXPECT_EQ(head, (std::vector<std::uint8_t>{0x02, 0x02, 0, 0, 0xE8, 0x03, 0, 0, 0xD0, 0x07, 0, 0, VT_BSTR, 0}));
    std::uint64_t size;
    EXPECT_EQ(a->GetSizeMax(&size), E_NOTIMPL);

    Ptr<Sample> b = makeThing();
    b->set_dirty(true);
    // Saving leaves the position at the end, so loading has to start with a rewind.
    stream->Seek(0, STREAM_SEEK_SET, nullptr);
    ASSERT_EQ(static_cast<IPersistStreamInit*>(b.get())->Load(stream.get()), S_OK);
    EXPECT_EQ(b->name, u"beta");
    EXPECT_EQ(b->count, -2);
    EXPECT_EQ(b->extent().cx, 1000);
    EXPECT_EQ(b->IsDirty(), S_FALSE);

    // Cut anywhere, the stream changes nothing.
    const std::vector<std::uint8_t>& whole = stream->bytes();
    // Tries each length from 0 to one byte short. Load must read everything before it applies
    // anything, since even a cut in the last value has to leave the name and the extent, 5080 wide
    // on a fresh object, as they were.
    for (std::size_t cut = 0; cut < whole.size(); ++cut) {
        auto bytes = std::make_shared<std::vector<std::uint8_t>>(whole.begin(), whole.begin() + long(cut));
        Ptr<Sample> c = makeThing();
        EXPECT_EQ(static_cast<IPersistStreamInit*>(c.get())->Load(MemStream::make(bytes).get()), STG_E_READFAULT)
            << cut;
        EXPECT_EQ(c->name, u"first");
        EXPECT_EQ(c->extent().cx, 5080);
    }
    // A newer version has no extent; an unknown value type is refused.
    auto newer = std::make_shared<std::vector<std::uint8_t>>(whole);
    (*newer)[0] = 0x03;
    // Takes out the 8 bytes of the extent, so the first property's type moves from offset 12 to
    // offset 4. The changed byte further down hits that type.
    newer->erase(newer->begin() + 4, newer->begin() + 12);
    Ptr<Sample> d = makeThing();
    EXPECT_EQ(static_cast<IPersistStreamInit*>(d.get())->Load(MemStream::make(newer).get()), S_OK);
    EXPECT_EQ(d->name, u"beta");
    // With no extent in the stream the object keeps the one it was made with.
    EXPECT_EQ(d->extent().cx, 5080);
    (*newer)[4] = 0x77;
    EXPECT_EQ(static_cast<IPersistStreamInit*>(makeThing().get())->Load(MemStream::make(newer).get()),
              DISP_E_BADVARTYPE);
}

TEST(Persist, StorageThroughContents) {
    Ptr<Sample> a = makeThing();
    a->count = 99;
    Ptr<MemStorage> storage = MemStorage::make();
    // The storage is still empty, so the stream Load looks for does not exist. This check has to
    // come before the save.
    EXPECT_EQ(static_cast<IPersistStorage*>(makeThing().get())->Load(storage.get()), STG_E_FILENOTFOUND);
    ASSERT_EQ(static_cast<IPersistStorage*>(a.get())->Save(storage.get(), 1), S_OK);
    Ptr<IStream> contents;
    // Shows the name of the stream that Save created, which other readers of the storage depend
    // on.
    EXPECT_EQ(storage->OpenStream(u"Contents", nullptr, STGM_READ, 0, contents.put()), S_OK);
    Ptr<Sample> b = makeThing();
    ASSERT_EQ(static_cast<IPersistStorage*>(b.get())->Load(storage.get()), S_OK);
    EXPECT_EQ(b->count, 99);
}
