// The record view's late-bound face: _RecordView in type-library order, the event interface
// __RecordView, and the library's table.
#include "panelkit/RecordPane/RECORDVIEW_MEMBERS.h"

#include "panelkit/FACES.h"
#include "panelkit/RecordPane/RECORDVIEW.h"
#include "phrasebook/DISPATCH.h"
#include "platform/vb/error.h"

namespace recordpane {

namespace vb = platform::vb;
using panelkit::DispatchPtr;
using panelkit::kIn;
using panelkit::kRet;
using com::Variant;

using RecordViewFace = panelkit::ControlFace<RecordView, IID__RecordView, CLSID_RecordView, DIID___RecordView>;

namespace {

// The cast is unchecked: s has to be the RecordViewFace itself, since a cast from void* makes no
// adjustment for a pointer to one of its bases.
RecordView& viewOf(void* s) { return static_cast<RecordViewFace*>(s)->control; }

// The list's column headers, reached by member name; held no longer than the control's form.
DispatchPtr columnHeadersOf(void* s) {
    // The aliasing shared_ptr shares the count of face.keep but points at the headers: a client
    // holding them keeps the form alive, and nothing tries to delete the headers on their own.
    auto& face = *static_cast<RecordViewFace*>(s);
    return panelkit::formsObjectFace(std::shared_ptr<forms::Object>(face.keep, &face.control.ColumnHeaders()));
}

// No recordset travels late-bound yet: the face gives Nothing for none and takes Nothing only.
DispatchPtr recordSetOf(void* s) {
    // A record set assigned from C++ raises here instead of reading as Nothing, so a client cannot
    // take it for none.
    if (viewOf(s).RecordSet()) vb::raise(vb::err::TypeMismatch);
    return {};
}
// The check comes first, so a refused object leaves the current record set in place. Nothing
// clears it, even one assigned from C++.
void putRecordSet(void* s, com::IDispatch* rs) {
    if (rs) vb::raise(vb::err::TypeMismatch);
    viewOf(s).RecordSet(nullptr);
}

// Token cuts its first argument in place, so the rest is written back before the head is returned:
// "one;two;three" with ";" returns "one" and leaves "two;three".
void token(const com::Call& c) {
    std::string a = phrasebook::textArg(c.arg(0));
    const std::string head = Token(a, phrasebook::textArg(c.arg(1)));
    phrasebook::setTextArg(c.arg(0), a);
    phrasebook::returnText(c, head);
}

// "a" has to be by reference because the rest is written back through it; "t" is only read.
constexpr com::ParamDesc kTokenParams[] = {{"a", com::VT_BSTR, com::PARAM_BYREF},
                                           {"t", com::VT_BSTR, com::PARAM_BYREF},
                                           {"value", com::VT_BSTR, com::PARAM_RETVAL}};

// SortOrder is 32 bits wide here but 16 in the control. A plain narrowing would turn 65536 into 0,
// a valid order, so values other than 0 and 1 become -1 before the call. Members that take an
// object are put by reference (Set).
constexpr com::Member kRecordViewMembers[] = {
    PK_METHOD(Refresh, {}, viewOf(s).Refresh()),
    PK_PROP(viewOf, AutoRedraw, bool),
    PK_PROP(viewOf, BackColor, std::int32_t),
    PK_PROP(viewOf, Sorted, bool),
    PK_PROP(viewOf, SortKey, std::int16_t),
    PK_GET(SortOrder, std::int32_t, viewOf(s).SortOrder()),
    // Only 0 and 1 are orders; anything else is the list's 380.
    PK_PUT(SortOrder, std::int32_t, viewOf(s).SortOrder(v == 0 || v == 1 ? std::int16_t(v) : std::int16_t{-1})),
    PK_PROP(viewOf, WhatsThisHelpID, std::int32_t),
    PK_PROP(viewOf, ForeColor, std::int32_t),
    PK_GET(Font, DispatchPtr, viewOf(s).Font()),
    {"Font", com::DISPID_AUTO, com::INVOKE_PROPERTYPUTREF, kIn<DispatchPtr>, PK_BODY(viewOf(s).Font(c.dispatch(0)))},
    PK_PROP(viewOf, HideColumnHeaders, bool),
    PK_GET(MouseIcon, DispatchPtr, viewOf(s).MouseIcon()),
    {"MouseIcon", com::DISPID_AUTO, com::INVOKE_PROPERTYPUTREF, kIn<DispatchPtr>,
     PK_BODY(viewOf(s).MouseIcon(c.dispatch(0)))},
    PK_PROP(viewOf, MousePointer, std::int16_t),
    PK_GET(ColumnHeaders, DispatchPtr, columnHeadersOf(s)),
    PK_PROP(viewOf, AutoColumnWidth, bool),
    PK_PROP(viewOf, LookupSQL, std::string),
    PK_PROP(viewOf, LookupDatabase, std::string),
    PK_PROP(viewOf, LookupMapSourceTable, std::string),
    PK_PROP(viewOf, LookupMapSourceField, std::string),
    PK_PROP(viewOf, LookupMapTargetTable, std::string),
    PK_PROP(viewOf, LookupMapTargetField, std::string),
    PK_PROP(viewOf, SearchMode, std::int16_t),
    PK_GET(RecordSet, DispatchPtr, recordSetOf(s)),
    {"RecordSet", com::DISPID_AUTO, com::INVOKE_PROPERTYPUTREF, kIn<DispatchPtr>,
     PK_BODY(putRecordSet(s, c.dispatch(0)))},
    PK_PROP(viewOf, LookupMapTable, std::string),
    PK_PROP(viewOf, LookupMapTargetValue, std::string),
    PK_PROP(viewOf, HideFields, std::string),
    PK_METHOD(Token, kTokenParams, token(c)),
};
// Derived from the array the member table uses, so the described interface and the callable one
// cannot drift apart.
constexpr auto kRecordViewFuncs = panelkit::FuncsOf(kRecordViewMembers);

using panelkit::kKeyAsciiEventParams;
using panelkit::kKeyEventParams;
using panelkit::kMouseEventParams;
// The entries have ids and parameters but no bodies: the client's sink implements them and the
// control calls them.
constexpr com::FuncDesc kRecordViewEvents[] = {
    {"Click", evClick, com::INVOKE_FUNC},
    {"Hide", evHide, com::INVOKE_FUNC},
    {"DblClick", evDblClick, com::INVOKE_FUNC},
    {"KeyDown", evKeyDown, com::INVOKE_FUNC, kKeyEventParams},
    {"KeyPress", evKeyPress, com::INVOKE_FUNC, kKeyAsciiEventParams},
    {"KeyUp", evKeyUp, com::INVOKE_FUNC, kKeyEventParams},
    {"MouseDown", evMouseDown, com::INVOKE_FUNC, kMouseEventParams},
    {"MouseMove", evMouseMove, com::INVOKE_FUNC, kMouseEventParams},
    {"MouseUp", evMouseUp, com::INVOKE_FUNC, kMouseEventParams},
};

// Both descriptions have static storage, so the constexpr tables below may hold their addresses.
const com::InterfaceDesc RecordViewInterface{"_RecordView", IID__RecordView, com::InterfaceKind::Dual,
                                             kRecordViewFuncs};
const com::InterfaceDesc RecordViewEventsInterface{"__RecordView", DIID___RecordView,
                                                   com::InterfaceKind::DispatchOnly, kRecordViewEvents};

// A source interface is one the object calls on its clients; the default one is what they connect
// to unless they name another.
constexpr unsigned kDefaultSource = com::IMPLTYPEFLAG_FDEFAULT | com::IMPLTYPEFLAG_FSOURCE;
constexpr com::ImplDesc kRecordViewImpls[] = {{&RecordViewInterface, com::IMPLTYPEFLAG_FDEFAULT},
                                              {&RecordViewEventsInterface, kDefaultSource}};
constexpr com::CoClassDesc kCoClasses[] = {{"RecordView", CLSID_RecordView, true, kRecordViewImpls}};
constexpr const com::InterfaceDesc* kInterfaces[] = {&RecordViewInterface, &RecordViewEventsInterface};

}  // namespace

}  // namespace recordpane

// RecordViewFace is an alias of a panelkit template, and a specialization has to stand in a
// namespace enclosing that template. That is why recordpane is closed here and reopened below.
template <>
const platform::com::MemberTable& recordpane::RecordViewFace::member_table() {
    static const platform::com::MemberTable table(recordpane::kRecordViewMembers, &recordpane::RecordViewInterface);
    return table;
}

namespace recordpane {

const com::TypeLibDesc& recordPaneLibrary() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const com::TypeLibDesc library{"RecordPane", LIBID_RecordPane, 1, 0, 0x409, "RecordPane",
                                          kCoClasses, kInterfaces, {}};
    return library;
}

// The view is held by reference only: it has to belong to the given form, whose shared ownership
// keeps it alive as long as the face.
com::Ptr<com::IDispatch> ownedRecordViewFace(RecordView& view, std::shared_ptr<void> form) {
    return (new RecordViewFace(view, std::move(form)))->ref();
}

}  // namespace recordpane
