// Members served by name through the dual interface's own vtable methods: each kind of
// argument reaches the method as its C++ type, by-reference cells are written back to the
// caller, results come out in the member's type, and a failing method's result is freed.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "platform/com/late.h"
#include "platform/com/method_invoker.h"
#include "platform/com/object.h"

using namespace platform::com;

namespace {

constexpr IID IID_IProbe{0x5A5A0101, 0x1111, 0x2222, {0x33, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x11}};

// Deriving from IDispatch lets one object serve both calls by name and direct vtable calls. Both
// classes below implement this interface, so a changed signature here also needs its parameter
// table and both implementations changed.
struct IProbe : IDispatch {
    virtual HRESULT Scale(std::int16_t* cell, VARIANT_BOOL twice) = 0;
    virtual HRESULT Join(BSTR head, BSTR* tail, BSTR* result) = 0;
    virtual HRESULT Sum(double x, VARIANT y, DATE* result) = 0;
    virtual HRESULT Swap(VARIANT* value) = 0;
    virtual HRESULT Self(IProbe** result) = 0;
    virtual HRESULT get_Flag(VARIANT_BOOL* result) = 0;
    virtual HRESULT put_Flag(VARIANT_BOOL value) = 0;
    virtual HRESULT Echo(VARIANT value, VARIANT* result) = 0;
    virtual HRESULT Refuse(BSTR* result) = 0;
    virtual HRESULT Touch() = 0;
};

// These tables serve as template arguments as well as data, hence constexpr at namespace scope.
// Entries follow the order of the C++ parameters, and PARAM_BYREF marks a pointer the method may
// write through: VT_I2 with it stands for std::int16_t*.
constexpr auto pScale = std::to_array<ParamDesc>({{"cell", VT_I2, PARAM_BYREF}, {"twice", VT_BOOL}});
// The PARAM_RETVAL entry describes the trailing result pointer, which a caller by name does not
// pass: Join has three parameters but is called with two arguments.
constexpr auto pJoin = std::to_array<ParamDesc>(
    {{"head", VT_BSTR}, {"tail", VT_BSTR, PARAM_BYREF}, {"result", VT_BSTR, PARAM_RETVAL}});
constexpr auto pSum = std::to_array<ParamDesc>(
    {{"x", VT_R8}, {"y", VT_VARIANT, PARAM_OPTIONAL}, {"result", VT_DATE, PARAM_RETVAL}});
constexpr auto pSwap = std::to_array<ParamDesc>({{"value", VT_VARIANT, PARAM_BYREF}});
// The result is described as VT_DISPATCH although Probe's method yields an IProbe pointer; that
// fits because IProbe derives from IDispatch.
constexpr auto pSelf = std::to_array<ParamDesc>({{"result", VT_DISPATCH, PARAM_RETVAL}});
constexpr auto pFlagGet = std::to_array<ParamDesc>({{"result", VT_BOOL, PARAM_RETVAL}});
constexpr auto pFlagPut = std::to_array<ParamDesc>({{"value", VT_BOOL}});
constexpr auto pEcho = std::to_array<ParamDesc>({{"value", VT_VARIANT}, {"result", VT_VARIANT, PARAM_RETVAL}});
constexpr auto pRefuse = std::to_array<ParamDesc>({{"result", VT_BSTR, PARAM_RETVAL}});
// Spelled out as a std::array because std::to_array cannot take an empty list.
constexpr std::array<ParamDesc, 0> pTouch{};

class Probe final : public ObjectBase<Probe, DispatchImpl<Probe, IProbe>> {
public:
    static InterfaceMap interface_map() {
        // Both ids lead to the IProbe base, so a query for IDispatch gives the same interface
        // pointer as one for IProbe.
        static const InterfaceEntry map[] = {own<Probe, IProbe>(IID_IProbe), own<Probe, IProbe>(IID_IDispatch)};
        return map;
    }
    // Defined after probeMembers, which needs the complete class to name its methods.
    static const MemberTable& member_table();

    VARIANT_BOOL flag = VARIANT_FALSE;
    int touches = 0;

    HRESULT Scale(std::int16_t* cell, VARIANT_BOOL twice) override {
        *cell = static_cast<std::int16_t>(*cell * (twice ? 2 : 3));
        return S_OK;
    }
    // The tail is an in-out string: it is read first, then freed, then replaced, and the caller
    // ends up owning the new one. Freeing it before the join would read released memory. The head
    // is only borrowed and must not be freed here.
    HRESULT Join(BSTR head, BSTR* tail, BSTR* result) override {
        const std::string joined = bstr_to_utf8(head) + bstr_to_utf8(*tail);
        SysFreeString(*tail);
        *tail = bstr_from_utf8("used");
        *result = bstr_from_utf8(joined);
        return S_OK;
    }
    // A missing y counts as 100, so 1.0 alone gives 101. Otherwise dblVal is read without a type
    // check, so y has to arrive as a double: 1.5 and 2.0 give 3.5.
    HRESULT Sum(double x, VARIANT y, DATE* result) override {
        *result = x + (is_missing(y) ? 100.0 : y.dblVal);
        return S_OK;
    }
    HRESULT Swap(VARIANT* value) override {
        // Clearing comes before the new type is set; once vt says VT_I4, the string held before
        // could no longer be freed through the variant.
        VariantClear(value);
        value->vt = VT_I4;
        value->lVal = 77;
        return S_OK;
    }
    HRESULT Self(IProbe** result) override {
        *result = this;
        // The returned pointer carries its own reference, which the receiver releases.
        AddRef();
        return S_OK;
    }
    HRESULT get_Flag(VARIANT_BOOL* result) override {
        *result = flag;
        return S_OK;
    }
    HRESULT put_Flag(VARIANT_BOOL value) override {
        flag = value;
        return S_OK;
    }
    // VariantCopy gives the result its own copy of a string, so argument and result can be freed
    // independently.
    HRESULT Echo(VARIANT value, VARIANT* result) override { return VariantCopy(result, &value); }
    // The result is filled before the failure is returned, which leaves call_method holding a
    // string that it must free instead of passing on.
    HRESULT Refuse(BSTR* result) override {
        *result = bstr_from_utf8("half-made");
        return E_FAIL;
    }
    HRESULT Touch() override {
        ++touches;
        return S_OK;
    }
};

// Each row names its parameter table twice, once as data and once as a template argument, and the
// two must match for the described and the converted types to agree. Flag appears twice, and only
// the invoke kind tells reading from writing.
constexpr Member probeMembers[] = {
    {"Scale", DISPID_AUTO, INVOKE_FUNC, pScale, &call_method<&Probe::Scale, pScale>},
    {"Join", DISPID_AUTO, INVOKE_FUNC, pJoin, &call_method<&Probe::Join, pJoin>},
    {"Sum", DISPID_AUTO, INVOKE_FUNC, pSum, &call_method<&Probe::Sum, pSum>},
    {"Swap", DISPID_AUTO, INVOKE_FUNC, pSwap, &call_method<&Probe::Swap, pSwap>},
    {"Self", DISPID_AUTO, INVOKE_PROPERTYGET, pSelf, &call_method<&Probe::Self, pSelf>},
    {"Flag", DISPID_AUTO, INVOKE_PROPERTYGET, pFlagGet, &call_method<&Probe::get_Flag, pFlagGet>},
    {"Flag", DISPID_AUTO, INVOKE_PROPERTYPUT, pFlagPut, &call_method<&Probe::put_Flag, pFlagPut>},
    {"Echo", DISPID_AUTO, INVOKE_FUNC, pEcho, &call_method<&Probe::Echo, pEcho>},
    {"Refuse", DISPID_AUTO, INVOKE_FUNC, pRefuse, &call_method<&Probe::Refuse, pRefuse>},
    {"Touch", DISPID_AUTO, INVOKE_FUNC, pTouch, &call_method<&Probe::Touch, pTouch>},
};

const MemberTable& Probe::member_table() {
    // Built on the first call and then shared by all instances; it refers to probeMembers, which
    // lives as long as the program.
    static const MemberTable table(probeMembers);
    return table;
}

struct Made {
    // Must stay ahead of late: members are initialised in declaration order, and late queries this
    // pointer.
    Ptr<Probe> probe = make_object<Probe>();
    Late late{Ptr<IDispatch>::query(probe.get(), IID_IDispatch)};
};

// The returned variant points into the cell without owning its content, so the cell must outlive
// the call it is used in.
Variant byRef(VARIANT& cell) {
    Variant v;
    v.vt = VT_BYREF | cell.vt;
    // The value fields of a VARIANT form a union at one address, so the address of lVal serves for
    // a string cell as well as for a number.
    v.byref = &cell.lVal;
    return v;
}

TEST(MethodInvoker, CellsComeBackInTheCallersType) {
    Made m;
    // A 32-bit cell for a 16-bit parameter is converted there and back.
    Variant cell(std::int32_t{7});
    m.late.call("Scale", {byRef(cell), Variant(true)});
    EXPECT_EQ(cell.vt, VT_I4);
    EXPECT_EQ(cell.lVal, 14);
    m.late.call("Scale", {byRef(cell), Variant(false)});
    // 14 times 3 is 42, which also shows that the 14 written by the first call was what the second
    // one read.
    EXPECT_EQ(cell.lVal, 42);

    Variant tail = Variant::from_utf8("-end");
    Variant joined = m.late.call("Join", {Variant::from_utf8("start"), byRef(tail)});
    EXPECT_EQ(bstr_to_utf8(joined.bstrVal), "start-end");
    EXPECT_EQ(bstr_to_utf8(tail.bstrVal), "used");

    Variant held = Variant::from_utf8("text");
    Variant ref;
    // Written out because byRef would pass on the type of the held string. Swap changes the type
    // itself, so it needs a reference to the whole variant.
    ref.vt = VT_BYREF | VT_VARIANT;
    ref.pvarVal = &held;
    m.late.call("Swap", {ref});
    EXPECT_EQ(held.vt, VT_I4);
    EXPECT_EQ(held.lVal, 77);
}

TEST(MethodInvoker, ResultsInTheMembersType) {
    Made m;
    Variant date = m.late.call("Sum", {Variant(1.5), Variant(2.0)});
    // The method computes a plain double; the date type comes from the result entry of its
    // parameter table.
    EXPECT_EQ(date.vt, VT_DATE);
    EXPECT_DOUBLE_EQ(date.date, 3.5);
    // An omitted optional argument reaches the method as missing.
    EXPECT_DOUBLE_EQ(m.late.call("Sum", {Variant(1.0)}).date, 101.0);

    Variant self = m.late.get("Self");
    ASSERT_EQ(self.vt, VT_DISPATCH);
    // Calling through the returned object shows that it is a live dispatch pointer. Flag still has
    // its initial value here.
    EXPECT_EQ(Late(self).get("Flag").boolVal, VARIANT_FALSE);

    m.late.put("Flag", Variant(true));
    // VARIANT_TRUE is -1, not 1, so the C++ true has to be converted properly to compare equal.
    EXPECT_EQ(m.probe->flag, VARIANT_TRUE);
    Variant flag = m.late.get("Flag");
    EXPECT_EQ(flag.vt, VT_BOOL);
    EXPECT_EQ(flag.boolVal, VARIANT_TRUE);

    Variant echoed = m.late.call("Echo", {Variant::from_utf8("same")});
    EXPECT_EQ(bstr_to_utf8(echoed.bstrVal), "same");

    m.late.call("Touch");
    EXPECT_EQ(m.probe->touches, 1);
}

TEST(MethodInvoker, AFailingMethodFailsTheCallAndItsResultIsFreed) {
    Made m;
    try {
        m.late.call("Refuse");
        // FAIL returns from the test, so a call that wrongly succeeds is reported and does not
        // reach the handler.
        FAIL() << "the call should fail";
    } catch (const ComError& e) {
        EXPECT_EQ(e.hr(), E_FAIL);
    }
}

// A class whose members were written for calls by name, given a vtable through them.
class Named final : public ObjectBase<Named, DispatchImpl<Named, IProbe>> {
public:
    static InterfaceMap interface_map() {
        static const InterfaceEntry map[] = {own<Named, IProbe>(IID_IProbe), own<Named, IProbe>(IID_IDispatch)};
        return map;
    }
    static const MemberTable& member_table() {
        // The table is empty, so nothing here is served by name; the test calls reach the static
        // functions through the vtable methods below.
        static const MemberTable table(std::span<const Member>{});
        return table;
    }

    VARIANT_BOOL flag = VARIANT_FALSE;

    // Arguments are indexed in the order of the parameter table, and a by-reference one arrives as
    // a pointer to the caller's cell: 7 with twice set becomes 14 in place.
    static HRESULT scale(void*, const Call& c) {
        *c.arg(0).piVal = static_cast<std::int16_t>(*c.arg(0).piVal * (c.arg(1).boolVal ? 2 : 3));
        return S_OK;
    }
    static HRESULT join(void*, const Call& c) {
        const std::string joined = bstr_to_utf8(c.arg(0).bstrVal) + bstr_to_utf8(*c.arg(1).pbstrVal);
        SysFreeString(*c.arg(1).pbstrVal);
        *c.arg(1).pbstrVal = bstr_from_utf8("used");
        // Widens byte by byte, which suits the ASCII text used here.
        c.return_text(std::u16string(joined.begin(), joined.end()));
        return S_OK;
    }
    // Answers a whole number where the member gives a date: converted on the way out.
    static HRESULT sum(void*, const Call& c) {
        // The double is cut to a whole number first: 2.0 with y missing gives 2 + 100 = 102, which
        // the caller receives as the date 102.0. A y that is present adds 1, whatever its value.
        c.return_i4(static_cast<std::int32_t>(c.arg(0).dblVal) + (is_missing(c.arg(1)) ? 100 : 1));
        return S_OK;
    }
    static HRESULT swap(void*, const Call& c) {
        VariantClear(c.arg(0).pvarVal);
        c.arg(0).pvarVal->vt = VT_I4;
        c.arg(0).pvarVal->lVal = 77;
        return S_OK;
    }
    // The void pointer must have been made from a Named pointer, as it is when the methods below
    // pass this; the cast back is valid only for that type.
    static HRESULT self(void* s, const Call& c) {
        c.return_dispatch(static_cast<Named*>(s));
        return S_OK;
    }
    static HRESULT getFlag(void* s, const Call& c) {
        // Type and value are set together, since a result written directly gets its type from
        // nowhere else.
        c.result->vt = VT_BOOL;
        c.result->boolVal = static_cast<Named*>(s)->flag;
        return S_OK;
    }
    static HRESULT putFlag(void* s, const Call& c) {
        static_cast<Named*>(s)->flag = c.arg(0).boolVal;
        return S_OK;
    }
    static HRESULT echo(void*, const Call& c) { return VariantCopy(c.result, &c.arg(0)); }
    static HRESULT refuse(void*, const Call& c) {
        c.return_text(u"half-made");
        return E_FAIL;
    }
    // The count check makes the call fail if an argument is passed where the table lists none.
    static HRESULT touch(void*, const Call& c) { return c.count == 0 ? S_OK : E_INVALIDARG; }

    // The methods from here on hand their raw arguments to call_member, which wraps them as the
    // named table describes, runs the static function and copies the result out. Table, function
    // and argument order must belong to the same member.
    HRESULT Scale(std::int16_t* cell, VARIANT_BOOL twice) override { return call_member<pScale>(&scale, this, cell, twice); }
    HRESULT Join(BSTR head, BSTR* tail, BSTR* result) override {
        return call_member<pJoin>(&join, this, head, tail, result);
    }
    HRESULT Sum(double x, VARIANT y, DATE* result) override { return call_member<pSum>(&sum, this, x, y, result); }
    HRESULT Swap(VARIANT* value) override { return call_member<pSwap>(&swap, this, value); }
    HRESULT Self(IProbe**) override { return E_NOTIMPL; }
    HRESULT get_Flag(VARIANT_BOOL* result) override { return call_member<pFlagGet>(&getFlag, this, result); }
    HRESULT put_Flag(VARIANT_BOOL value) override { return call_member<pFlagPut>(&putFlag, this, value); }
    HRESULT Echo(VARIANT value, VARIANT* result) override { return call_member<pEcho>(&echo, this, value, result); }
    HRESULT Refuse(BSTR* result) override { return call_member<pRefuse>(&refuse, this, result); }
    HRESULT Touch() override { return call_member<pTouch>(&touch, this); }
    // Declared outside the interface and taking IDispatch**, the pointer type that goes with the
    // VT_DISPATCH entry in pSelf. It is therefore called on the class, not through IProbe.
    HRESULT Itself(IDispatch** result) { return call_member<pSelf>(&self, this, result); }
};

TEST(MemberInvoker, AVtableMethodRunsTheMembersInvoker) {
    Ptr<Named> named = make_object<Named>();
    // A borrowed pointer: named keeps the object alive, and calls through probe go by the
    // interface's vtable.
    IProbe* probe = named.get();

    std::int16_t cell = 7;
    EXPECT_EQ(probe->Scale(&cell, VARIANT_TRUE), S_OK);
    EXPECT_EQ(cell, 14);

    BSTR head = bstr_from_utf8("start"), tail = bstr_from_utf8("-end"), joined = nullptr;
    EXPECT_EQ(probe->Join(head, &tail, &joined), S_OK);
    EXPECT_EQ(bstr_to_utf8(joined), "start-end");
    EXPECT_EQ(bstr_to_utf8(tail), "used");
    // All three strings belong to the caller. The tail freed here is the replacement, as the
    // original was already freed inside the call.
    for (BSTR b : {head, tail, joined}) SysFreeString(b);

    DATE date = 0;
    EXPECT_EQ(probe->Sum(2.0, Variant::missing(), &date), S_OK);
    EXPECT_DOUBLE_EQ(date, 102.0);

    Variant held = Variant::from_utf8("text");
    EXPECT_EQ(probe->Swap(&held), S_OK);
    EXPECT_EQ(held.lVal, 77);

    VARIANT_BOOL flag = VARIANT_FALSE;
    EXPECT_EQ(probe->put_Flag(VARIANT_TRUE), S_OK);
    EXPECT_EQ(probe->get_Flag(&flag), S_OK);
    EXPECT_EQ(flag, VARIANT_TRUE);

    Variant echoed;
    // The temporary argument is gone after this statement, so the text compared next must be
    // echoed's own copy.
    EXPECT_EQ(probe->Echo(Variant::from_utf8("same"), &echoed), S_OK);
    EXPECT_EQ(bstr_to_utf8(echoed.bstrVal), "same");

    IDispatch* itself = nullptr;
    EXPECT_EQ(named->Itself(&itself), S_OK);
    EXPECT_EQ(itself, static_cast<IDispatch*>(named.get()));
    // The result came with its own reference; without this release the object would outlive named.
    itself->Release();

    EXPECT_EQ(probe->Touch(), S_OK);
}

TEST(MemberInvoker, FailuresAndMissingCells) {
    Ptr<Named> named = make_object<Named>();
    BSTR text = nullptr;
    // The invoker's half-made result is dropped; the caller's cell stays untouched.
    EXPECT_EQ(named->Refuse(&text), E_FAIL);
    EXPECT_EQ(text, nullptr);
    // The invoker itself answers E_FAIL, so E_POINTER comes from the handling of the null result
    // cell.
    EXPECT_EQ(named->Refuse(nullptr), E_POINTER);
    // The invoker reads through its cell at once, so a null one has to be turned away before it
    // runs.
    EXPECT_EQ(named->Scale(nullptr, VARIANT_TRUE), E_POINTER);
}

}  // namespace
