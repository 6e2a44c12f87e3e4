/*
 * Exposes a late-bound automation object whose members are rows in a static table, each pairing a
 * name and call kind with a function that does the work. Incoming arguments are first unwrapped
 * and converted by textOf, shortOf or given. The main window is looked up afresh on each call that
 * needs it, so the object keeps no state and can outlive a window. Callers get S_OK even when the
 * work inside throws a standard exception.
 */
#include "plot/CStub.h"

#include <exception>
#include <string>

#include "platform/com/bstr.h"
#include "platform/com/variant.h"
#include "platform/vb/convert.h"
#include "platform/vb/interaction.h"
#include "plot/frmMainView.h"

namespace plot {

namespace com = platform::com;
using namespace platform::com;

namespace {

// An argument as the caller passed it: by value or by reference.
const VARIANT& given(const VARIANT& v) {
    // Only one level of reference is followed; with a null pvarVal the outer variant itself is
    // returned, so the result is a valid reference either way.
    if (v.vt == (VT_BYREF | VT_VARIANT) && v.pvarVal) return *v.pvarVal;
    return v;
}

std::string textOf(const VARIANT& v) {
    const VARIANT& g = given(v);
    // Typed strings are read directly, and a null by-reference pointer gives empty text. Other
    // types go through CStr, where a value it throws on also becomes empty text.
    if (g.vt == (VT_BYREF | VT_BSTR)) return g.pbstrVal ? bstr_to_utf8(*g.pbstrVal) : std::string();
    if (g.vt == VT_BSTR) return bstr_to_utf8(g.bstrVal);
    try {
        return platform::vb::CStr(g);
    } catch (const std::exception&) {
        return {};
    }
}

std::int16_t shortOf(const VARIANT& v) {
    const VARIANT& g = given(v);
    // The 16-bit forms bypass CInt; for the rest, a value that CInt throws on counts as 0.
    if (g.vt == (VT_BYREF | VT_I2)) return g.piVal ? *g.piVal : 0;
    if (g.vt == VT_I2) return g.iVal;
    try {
        return platform::vb::CInt(g);
    } catch (const std::exception&) {
        return 0;
    }
}

// The mailbox is the main window's; with none loaded reads give the empty items and writes
// are dropped.
frmMainView* owner() { return frmMainView::Current(); }

// No member fails: whatever goes wrong on the way is passed over.
template <class F>
HRESULT quietly(F&& body) {
    // The result stays as the body left it when it threw, so a getter that fails midway still
    // reports success. Exceptions not derived from std::exception pass through.
    try {
        body();
    } catch (const std::exception&) {
    }
    return S_OK;
}

constexpr ParamDesc retObject[] = {{"pVal", VT_DISPATCH, PARAM_RETVAL}};
constexpr ParamDesc retText[] = {{"pVal", VT_BSTR, PARAM_RETVAL}};
constexpr ParamDesc retValue[] = {{"pVal", VT_VARIANT, PARAM_RETVAL}};
constexpr ParamDesc retShort[] = {{"pVal", VT_I2, PARAM_RETVAL}};
constexpr ParamDesc inText[] = {{"value", VT_BSTR}};
constexpr ParamDesc inValue[] = {{"value", VT_VARIANT}};
constexpr ParamDesc inShort[] = {{"value", VT_I2}};
constexpr ParamDesc inMessage[] = {{"message", VT_BSTR}};
constexpr ParamDesc inBox[] = {{"prompt", VT_BSTR}, {"buttons", VT_I2}};

HRESULT noObject(void*, const Call& c) {
    // The type is set along with the null pointer, so the caller receives an object reference to
    // nothing instead of an empty variant.
    c.result->vt = VT_DISPATCH;
    c.result->pdispVal = nullptr;
    return S_OK;
}

}  // namespace

InterfaceMap CStub::interface_map() {
    static const InterfaceEntry map[] = {own<CStub, IDispatch>(IID_IDispatch)};
    return map;
}

const MemberTable& CStub::member_table() {
    // A property takes two rows under the same name, one to get and one to put, told apart by the
    // invoke kind.
    static const Member members[] = {
        {"MainView", DISPID_AUTO, INVOKE_PROPERTYGET, retObject, noObject},
        {"tvxView", DISPID_AUTO, INVOKE_PROPERTYGET, retObject, noObject},
        {"Broadcast", DISPID_AUTO, INVOKE_FUNC, inMessage,
         [](void*, const Call& c) {
             return quietly([&] {
                 if (frmMainView* w = owner()) w->Broadcast(textOf(c.arg(0)));
             });
         }},
        // The answer is not the caller's to know.
        {"MsgBoxSub", DISPID_AUTO, INVOKE_FUNC, inBox,
         [](void*, const Call& c) {
             return quietly([&] {
                 const frmMainView* w = owner();
                 // The box appears even without a main window, just with an empty title. The cast
                 // keeps the bit pattern of the flags: -1 arrives as 65535.
                 platform::vb::MsgBox(textOf(c.arg(0)), static_cast<std::uint16_t>(shortOf(c.arg(1))),
                                      w ? w->Title : std::string());
             });
         }},
        {"aString", DISPID_AUTO, INVOKE_PROPERTYGET, retText,
         [](void*, const Call& c) {
             return quietly([&] { c.return_text(utf16_from_utf8(owner() ? owner()->CommandText : std::string())); });
         }},
        {"aString", DISPID_AUTO, INVOKE_PROPERTYPUT, inText,
         [](void*, const Call& c) {
             return quietly([&] {
                 if (frmMainView* w = owner()) w->CommandText = textOf(c.arg(0));
             });
         }},
        {"aValue", DISPID_AUTO, INVOKE_PROPERTYGET, retValue,
         [](void*, const Call& c) {
             return quietly([&] {
                 // Without a window the result is not touched here. VariantCopy clears the
                 // destination before it copies, so both variants must be initialised.
                 if (frmMainView* w = owner()) VariantCopy(c.result, &w->CommandValue);
             });
         }},
        {"aValue", DISPID_AUTO, INVOKE_PROPERTYPUT, inValue,
         [](void*, const Call& c) {
             return quietly([&] {
                 // Copying through given stores the contents of a variant passed by reference, not
                 // a pointer into the caller's variable.
                 if (frmMainView* w = owner()) VariantCopy(&w->CommandValue, &given(c.arg(0)));
             });
         }},
        {"aCmdFlag", DISPID_AUTO, INVOKE_PROPERTYGET, retShort,
         [](void*, const Call& c) {
             c.result->vt = VT_I2;
             c.result->iVal = owner() ? owner()->CommandFlag : std::int16_t(0);
             return S_OK;
         }},
        {"aCmdFlag", DISPID_AUTO, INVOKE_PROPERTYPUT, inShort,
         [](void*, const Call& c) {
             return quietly([&] {
                 if (frmMainView* w = owner()) w->CommandFlag = shortOf(c.arg(0));
             });
         }},
    };
    static const MemberTable table(members);
    return table;
}

// The new object is held by a temporary until the end of this expression, so query obtains its own
// reference before that one is dropped.
Ptr<IDispatch> CStub::Make() { return Ptr<IDispatch>::query(make_object<CStub>().get(), IID_IDispatch); }

}  // namespace plot
