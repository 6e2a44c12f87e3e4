// The library object's late-bound face `_ObctrlsLibrary`, its members in slot order. Host
// forms come as faces of forms objects, bars as toolbar faces; the face goes dead (91) with
// the library.
#include "panelkit/barkit/OBCTRLSLIBRARY.h"
#include "panelkit/barkit/OBCTRLSLIBRARY_internal.h"

#include "panelkit/FACES.h"
#include "panelkit/OBTOOLBAR.h"
#include "platform/forms/form.h"
#include "platform/vb/error.h"

namespace barkit {

using panelkit::kOpt;

// Face and library point at each other without either owning the other, and whichever goes first
// clears the other's pointer: the destructor here, or releaseFace on the library's side. A client
// may therefore keep a face longer than the library lives. Its calls then end in lib() with an
// error instead of reaching a destroyed object.
class ObctrlsLibraryFace final
    : public panelkit::Face<ObctrlsLibraryFace, IID__ObctrlsLibrary, CLSID_ObctrlsLibrary> {
public:
    explicit ObctrlsLibraryFace(ObctrlsLibrary& l) : library(&l) {}
    // A library still set here is alive, so its face_ must be cleared, or the next dispatch()
    // would take a reference on a deleted face. After releaseFace the pointer is null and the
    // library is left alone.
    ~ObctrlsLibraryFace() override {
        if (library) library->face_ = nullptr;
    }
    // Null after releaseFace, so whoever asks for the object behind a face has to allow for none.
    static void* implementation(ObctrlsLibraryFace& f) { return f.library; }
    static const com::MemberTable& member_table();
    ObctrlsLibrary* library;  // null once the library has gone
};

// While a face lives, repeated calls give that same one, so clients see a single identity. Once
// the last holder lets go, the destructor empties face_ and the next call makes a new face.
DispatchPtr ObctrlsLibrary::dispatch() {
    if (!face_) face_ = new ObctrlsLibraryFace(*this);
    return face_->ref();
}

void ObctrlsLibrary::releaseFace() {
    // The face's pointer is cut before face_ is forgotten, as face_ is the way to reach it. The
    // face itself is not deleted here, since clients may still hold it.
    if (face_) face_->library = nullptr;
    face_ = nullptr;
}

namespace {

// The s of a member body is the face, not the library, and has to be exactly an ObctrlsLibraryFace
// pointer because the cast from void* checks nothing. The bodies in kMembers reach the library
// through here, which is what makes a dead face fail the same way for each of them.
ObctrlsLibrary& lib(void* s) {
    auto* l = static_cast<ObctrlsLibraryFace*>(s)->library;
    if (!l) vb::raise(vb::err::ObjectNotSet);
    return *l;
}

// A form argument: none when nothing (or nothing at all) is passed; 13 for an object that
// is not a form of ours.
forms::Form* formOrNone(const com::Call& c, com::UINT i) {
    if (c.missing(i) || !c.dispatch(i)) return nullptr;
    auto* form = dynamic_cast<forms::Form*>(panelkit::formsObjectBehind(c.dispatch(i)));
    // A wrong object must not pass as none, because none has a meaning of its own: ObTBeginScan
    // without a form scans every form. dynamic_cast also gives null for a forms object that is not
    // a form, such as a control.
    if (!form) vb::raise(vb::err::TypeMismatch);
    return form;
}

// For members that cannot work without a form: nothing passed raises 91 here, while a wrong object
// has already raised 13 in formOrNone.
forms::Form& formArg(const com::Call& c, com::UINT i) {
    forms::Form* form = formOrNone(c, i);
    if (!form) vb::raise(vb::err::ObjectNotSet);
    return *form;
}

// A bar is required wherever one is taken: nothing raises 91 and an object of another class raises
// 13. The class identifier is what tells a toolbar's face from other faces, so the implementation
// pointer is not cast blindly.
ObToolbar& barArg(const com::Call& c, com::UINT i) {
    if (!c.dispatch(i)) vb::raise(vb::err::ObjectNotSet);
    auto* bar = panelkit::implementationOf<ObToolbar>(c.dispatch(i), panelkit::CLSID_ObToolbar);
    if (!bar) vb::raise(vb::err::TypeMismatch);
    return *bar;
}

std::string text(const com::Call& c, com::UINT i) { return panelkit::argOf<std::string>(c, i); }

// Writes back only into a true by-reference Boolean with a target. An argument passed by value or
// as another type is left as it is, and the result is dropped without an error.
void setBoolRef(const com::Call& c, com::UINT i, bool v) {
    if (c.arg(i).vt == (VT_BYREF | VT_BOOL) && c.arg(i).pboolVal) *c.arg(i).pboolVal = com::variant_bool(v);
}
// The same rule as setBoolRef, for a by-reference Long.
void setI4Ref(const com::Call& c, com::UINT i, std::int32_t v) {
    if (c.arg(i).vt == (VT_BYREF | VT_I4) && c.arg(i).plVal) *c.arg(i).plVal = v;
}

// Type letters of the parameter tables: D an object, S text, B a Boolean, I2 and I4 integers of 16
// and 32 bits, V a Variant.
constexpr auto D = com::VT_DISPATCH, S = com::VT_BSTR, B = com::VT_BOOL, I2 = com::VT_I2, I4 = com::VT_I4,
               V = com::VT_VARIANT;
// Ref marks an argument the member writes back to. Ret marks the result, which the caller does not
// pass: kBarName has one argument, number 0, and a text result. The indexes used in kMembers count
// the arguments from 0 in the order of these tables, so reordering a table means changing its
// bodies too.
constexpr auto Ref = com::PARAM_BYREF, Ret = com::PARAM_RETVAL;

// A left-out lngfile reaches the library as empty text.
constexpr com::ParamDesc kInit[] = {{"TBM", D}, {"BarsCfgFile", S}, {"BarsBmpsDir", S}, {"lngfile", S, kOpt}};
constexpr com::ParamDesc kShellApp[] = {{"ShellApp", D}};
constexpr com::ParamDesc kBarName[] = {{"aBar", D}, {"value", S, Ret}};
constexpr com::ParamDesc kForm[] = {{"f", D}};
constexpr com::ParamDesc kFormFn[] = {{"f", D}, {"fn", S}};
// isPalette counts as False when left out.
constexpr com::ParamDesc kBuild[] = {{"tb", D}, {"barName", S}, {"isPalette", B, kOpt}};
constexpr com::ParamDesc kBar[] = {{"tb", D}};
constexpr com::ParamDesc kTwoBars[] = {{"fromBar", D}, {"toBar", D}};
constexpr com::ParamDesc kFloat[] = {{"theForm", D}, {"theToolBar", D}};
// Value and value are two things: the first goes in and comes back by reference, the second is the
// result. Both members using this table read the caller's Value before the call and write it
// after, so an error raised by the library leaves the caller's variable unchanged.
constexpr com::ParamDesc kFnOutBool[] = {{"frm", D}, {"fn", S}, {"Value", B, Ref}, {"value", V, Ret}};
constexpr com::ParamDesc kGetProp[] = {{"tb", D}, {"Key", S}, {"dv", V}, {"value", V, Ret}};
// The four numbers only come out. The body starts them at 0 without reading the caller's, then
// stores v[0] to v[3] in arguments 1 to 4, as argument 0 is the form.
constexpr com::ParamDesc kLayout[] = {{"frm", D}, {"vl", I2, Ref}, {"vt", I2, Ref}, {"vr", I2, Ref}, {"vb", I2, Ref}};
constexpr com::ParamDesc kNextScan[] = {{"value", V, Ret}};
constexpr com::ParamDesc kNextScanFunction[] = {{"value", B, Ret}};
constexpr com::ParamDesc kSetProp[] = {{"tb", D}, {"Key", S}, {"v", V}};
constexpr com::ParamDesc kSetup[] = {{"frm", D}, {"barSet", S}, {"excludeBars", S, kOpt}};
constexpr com::ParamDesc kSetVisible[] = {{"f", D}, {"tb", D}, {"v", B}};
// iconSetNumber is read before the lookup and written back whether or not the set was found; the
// I2 result tells which, as -1 or 0.
constexpr com::ParamDesc kIconSet[] = {{"iconSetName", S}, {"iconSetNumber", I2, Ref}, {"value", I2, Ret}};
constexpr com::ParamDesc kSetConfig[] = {{"section", S}, {"Key", S}, {"Value", S}, {"value", V, Ret}};
constexpr com::ParamDesc kClearConfig[] = {{"section", S}, {"value", V, Ret}};
constexpr com::ParamDesc kFnBool[] = {{"frm", D}, {"fn", S}, {"Value", B}};
constexpr com::ParamDesc kStatusMsg[] = {{"f", D}, {"pan", S}, {"msg", S}, {"UpdateNow", B}};
constexpr com::ParamDesc kStatusProg[] = {{"f", D}, {"pan", S}, {"Percent", I2}};
// The result is declared as an integer, so the body turns the bool into -1 or 0 with vbBool.
// kNextScanFunction declares a true Boolean and passes its bool on directly.
constexpr com::ParamDesc kFnState[] = {{"frm", D}, {"fn", S}, {"value", I2, Ret}};
constexpr com::ParamDesc kGetConfig[] = {{"section", S}, {"item", S}, {"def", S}, {"value", V, Ret}};
constexpr com::ParamDesc kAddItem[] = {{"frm", D}, {"fn", S}, {"item", S}, {"Data", I4}};
constexpr com::ParamDesc kFnText[] = {{"frm", D}, {"fn", S}, {"item", S}};
// item and Data are read before the call and written after it, so the library starts from the
// caller's values.
constexpr com::ParamDesc kListItem[] = {{"frm", D}, {"fn", S}, {"item", S, Ref}, {"Data", I4, Ref}};
constexpr com::ParamDesc kFnTip[] = {{"frm", D}, {"fn", S}, {"Tip", S}};
// Shared by ObSetItemIndexByData and ObSetItemIndex; for the latter the argument named Data
// carries the index.
constexpr com::ParamDesc kFnLong[] = {{"frm", D}, {"fn", S}, {"Data", I4}};
constexpr com::ParamDesc kStatusText[] = {{"f", D}, {"pan", S}, {"value", S, Ret}};
constexpr com::ParamDesc kIsVisible[] = {{"tb", D}, {"value", I2, Ret}};
constexpr com::ParamDesc kABarPut[] = {{"value", D}};

// Basic's True is -1, all bits set, so that Not turns it into 0. A plain 1 would make Not give -2,
// which still counts as true.
std::int16_t vbBool(bool v) { return v ? -1 : 0; }

// Order matters beyond the slots: the workspace face mirrors the first 42 entries by position,
// from the getter of BarsConfigFile to ObTIsVisible. An entry added or removed before that point
// needs kMirrored changed with it. The entries from aBar on are not mirrored; the workspace has
// aBar and the spin steps as fields of its own. A getter and its setter are two entries of the
// same name, told apart by their kind.
const com::Member kMembers[] = {
    PK_GET(BarsConfigFile, std::string, lib(s).BarsConfigFile()),
    PK_PUT(BarsConfigFile, std::string, lib(s).BarsConfigFile(v)),
    PK_GET(BarsBitmapsDir, std::string, lib(s).BarsBitmapsDir()),
    PK_PUT(BarsBitmapsDir, std::string, lib(s).BarsBitmapsDir(v)),
    PK_METHOD(InitialiseBARKIT, kInit,
              lib(s).InitialiseBARKIT(c.dispatch(0), text(c, 1), text(c, 2), c.missing(3) ? "" : text(c, 3))),
    {"ShellApplicationObject", com::DISPID_AUTO, com::INVOKE_PROPERTYPUTREF, kShellApp,
     PK_BODY(lib(s).ShellApplicationObject(c.dispatch(0)))},
    PK_METHOD(ObTBarName, kBarName, panelkit::give(c, lib(s).ObTBarName(barArg(c, 0)))),
    PK_METHOD(ObTBeginScan, kForm, lib(s).ObTBeginScan(formOrNone(c, 0))),
    PK_METHOD(ObTBeginScanFunction, kFormFn, lib(s).ObTBeginScanFunction(formOrNone(c, 0), text(c, 1))),
    PK_METHOD(ObTBuildBar, kBuild,
              lib(s).ObTBuildBar(barArg(c, 0), text(c, 1), panelkit::optionalArg(c, 2, false))),
    PK_METHOD(ObTRebuildBar, kBar, lib(s).ObTRebuildBar(barArg(c, 0))),
    PK_METHOD(ObTCopyBarState, kTwoBars, lib(s).ObTCopyBarState(barArg(c, 0), barArg(c, 1))),
    PK_METHOD(ObTFloat, kFloat, lib(s).ObTFloat(formArg(c, 0), barArg(c, 1))),
    PK_METHOD(ObTGetFunctionState, kFnOutBool, {
        bool value = c.arg(2).pboolVal && *c.arg(2).pboolVal;
        panelkit::give(c, lib(s).ObTGetFunctionState(formOrNone(c, 0), text(c, 1), value));
        setBoolRef(c, 2, value);
    }),
    PK_METHOD(ObTGetProp, kGetProp,
              panelkit::give(c, lib(s).ObTGetProp(barArg(c, 0), text(c, 1), panelkit::argOf<com::Variant>(c, 2)))),
    PK_METHOD(ObTLayout, kLayout, {
        std::int16_t v[4] = {};
        lib(s).ObTLayout(formArg(c, 0), v[0], v[1], v[2], v[3]);
        for (com::UINT i = 0; i < 4; ++i) panelkit::setI2Ref(c, i + 1, v[i]);
    }),
    PK_METHOD(OBTNextScan, kNextScan, panelkit::give(c, lib(s).OBTNextScan())),
    PK_METHOD(ObTNextScanFunction, kNextScanFunction, panelkit::give(c, lib(s).ObTNextScanFunction())),
    PK_METHOD(ObTSetProp, kSetProp,
              lib(s).ObTSetProp(barArg(c, 0), text(c, 1), panelkit::argOf<com::Variant>(c, 2))),
    PK_METHOD(ObTSetup, kSetup, lib(s).ObTSetup(formArg(c, 0), text(c, 1), c.missing(2) ? "" : text(c, 2))),
    PK_METHOD(ObTSetVisible, kSetVisible, lib(s).ObTSetVisible(formArg(c, 0), barArg(c, 1), c.boolean(2))),
    PK_METHOD(GetIconSetNumber, kIconSet, {
        std::int16_t number = panelkit::i2Ref(c, 1);
        const bool found = lib(s).GetIconSetNumber(text(c, 0), number);
        panelkit::setI2Ref(c, 1, number);
        panelkit::give(c, vbBool(found));
    }),
    PK_METHOD(SetConfigValue, kSetConfig,
              panelkit::give(c, com::Variant(lib(s).SetConfigValue(text(c, 0), text(c, 1), text(c, 2))))),
    PK_METHOD(ClearConfigSection, kClearConfig,
              panelkit::give(c, com::Variant(lib(s).ClearConfigSection(text(c, 0))))),
    PK_METHOD(ObTUnloadBars, kForm, lib(s).ObTUnloadBars(formArg(c, 0))),
    PK_METHOD(ObSetButtonEnable, kFnBool, lib(s).ObSetButtonEnable(formOrNone(c, 0), text(c, 1), c.boolean(2))),
    PK_METHOD(StatusMsg, kStatusMsg, lib(s).StatusMsg(formOrNone(c, 0), text(c, 1), text(c, 2), c.boolean(3))),
    PK_METHOD(StatusProg, kStatusProg, lib(s).StatusProg(formOrNone(c, 0), text(c, 1), c.i2(2))),
    PK_METHOD(ObGetFunctionState, kFnState,
              panelkit::give(c, vbBool(lib(s).ObGetFunctionState(formOrNone(c, 0), text(c, 1))))),
    PK_METHOD(ObGetFunctionEnabled, kFnOutBool, {
        bool value = c.arg(2).pboolVal && *c.arg(2).pboolVal;
        panelkit::give(c, lib(s).ObGetFunctionEnabled(formOrNone(c, 0), text(c, 1), value));
        setBoolRef(c, 2, value);
    }),
    PK_METHOD(GetConfigValue, kGetConfig,
              panelkit::give(c, com::Variant::from_utf8(lib(s).GetConfigValue(text(c, 0), text(c, 1), text(c, 2))))),
    PK_METHOD(ObSetFunctionEnabled, kFnBool,
              lib(s).ObSetFunctionEnabled(formOrNone(c, 0), text(c, 1), c.boolean(2))),
    PK_METHOD(ObSetFunctionState, kFnBool, lib(s).ObSetFunctionState(formOrNone(c, 0), text(c, 1), c.boolean(2))),
    PK_METHOD(ObSetFunctionVisible, kFnBool,
              lib(s).ObSetFunctionVisible(formOrNone(c, 0), text(c, 1), c.boolean(2))),
    PK_METHOD(ObAddFunctionListItem, kAddItem,
              lib(s).ObAddFunctionListItem(formOrNone(c, 0), text(c, 1), text(c, 2), c.i4(3))),
    PK_METHOD(ObSetItemIndexByText, kFnText, lib(s).ObSetItemIndexByText(formOrNone(c, 0), text(c, 1), text(c, 2))),
    PK_METHOD(ObGetFunctionListItem, kListItem, {
        std::string item = phrasebook::textArg(c.arg(2));
        std::int32_t data = phrasebook::i4Arg(c.arg(3));
        lib(s).ObGetFunctionListItem(formOrNone(c, 0), text(c, 1), item, data);
        phrasebook::setTextArg(c.arg(2), item);
        setI4Ref(c, 3, data);
    }),
    PK_METHOD(ObSetButtonTip, kFnTip, lib(s).ObSetButtonTip(formOrNone(c, 0), text(c, 1), text(c, 2))),
    PK_METHOD(ObSetItemIndexByData, kFnLong, lib(s).ObSetItemIndexByData(formOrNone(c, 0), text(c, 1), c.i4(2))),
    PK_METHOD(ObSetItemIndex, kFnLong, lib(s).ObSetItemIndex(formOrNone(c, 0), text(c, 1), c.i4(2))),
    PK_METHOD(GetStatusMsg, kStatusText, panelkit::give(c, lib(s).GetStatusMsg(formOrNone(c, 0), text(c, 1)))),
    PK_METHOD(ObTIsVisible, kIsVisible, panelkit::give(c, vbBool(lib(s).ObTIsVisible(barArg(c, 0))))),
    PK_GET(aBar, DispatchPtr, lib(s).aBar()),
    {"aBar", com::DISPID_AUTO, com::INVOKE_PROPERTYPUTREF, kABarPut,
     PK_BODY(lib(s).aBar(DispatchPtr::retain_raw(c.dispatch(0))))},
    PK_GET(aSpinDown, float, lib(s).aSpinDown()),
    PK_PUT(aSpinDown, float, lib(s).aSpinDown(v)),
    PK_GET(aSpinUp, float, lib(s).aSpinUp()),
    PK_PUT(aSpinUp, float, lib(s).aSpinUp(v)),
    PK_METHOD(ObTDisableFloatingMenu, {}, lib(s).ObTDisableFloatingMenu()),
    PK_METHOD(ObTEnableFloatingMenu, {}, lib(s).ObTEnableFloatingMenu()),
    PK_METHOD(ObTReleaseBars, kForm, lib(s).ObTReleaseBars(formArg(c, 0))),
};

// Derived from kMembers, so the interface description and the calls cannot drift apart. It has to
// stay below kMembers, since objects in one source file are initialised in the order they are
// written.
const auto kFuncs = panelkit::FuncsOf(kMembers);

}  // namespace

const com::InterfaceDesc ObctrlsLibraryInterface{"_ObctrlsLibrary", IID__ObctrlsLibrary, com::InterfaceKind::Dual,
                                                 kFuncs};

// Gives the whole table, the entries after ObTIsVisible included; a caller that wants fewer has to
// stop by itself.
std::span<const com::Member> libraryMembers() { return kMembers; }

HRESULT invokeLibraryMember(ObctrlsLibrary& library, const com::Member& member, const com::Call& call) {
    const DispatchPtr face = library.dispatch();  // held for the call
    // The cast to the face class has to come before the pointer turns into void*, because lib()
    // casts it back to exactly that class. It holds because dispatch() gives no other kind of
    // object.
    return member.invoke(static_cast<ObctrlsLibraryFace*>(face.get()), call);
}

// Defined down here because the class stands above kMembers. One table, made at the first call,
// serves the faces of all libraries.
const com::MemberTable& ObctrlsLibraryFace::member_table() {
    static const com::MemberTable table(kMembers, &ObctrlsLibraryInterface);
    return table;
}

}  // namespace barkit
