/*
 * Gives extensions the program's attribute-form helpers, attribute tables and feature and compound
 * operations as one dual interface. A single table, members, holds a name, a parameter description
 * and an invoker for each member. A call by name reaches the invoker through that table, and a
 * call through the vtable reaches the same one through call_member and a fixed row number, so the
 * order of the rows must match the numbers at the end. The invokers unpack arguments with the
 * small helpers above the table, call the service inside run where something can fail, and put any
 * return value in the call's result. The last part also describes the type library, which covers
 * the import dialog and DelicateOperation classes too.
 */
#include "vanilla/host/ObjectsAPI.h"

#include <array>
#include <string>

#include "panelkit/FACES.h"
#include "phrasebook/DISPATCH.h"
#include "platform/com/method_invoker.h"
#include "platform/dao/faces.h"
#include "platform/forms/controls.h"
#include "platform/forms/scrollbar.h"
#include "platform/vb/convert.h"
#include "platform/vb/error.h"
#include "vanilla/attribforms/ATTRMGR_MODULE.h"
#include "vanilla/attribforms/FGSUPP_MODULE.h"
#include "vanilla/attribforms/FGSUPP_PICTURES.h"
#include "vanilla/attribforms/FORMMGR_MODULE.h"
#include "vanilla/docdb/COMPOUND_MODULE.h"
#include "vanilla/docdb/FEATURES_MODULE.h"
#include "vanilla/docdb/RECODE_MODULE.h"
#include "vanilla/host/DelicateOperation.h"
#include "vanilla/host/ImpDlgAPI.h"
#include "vanilla/startup/TREVAST_MODULE.h"

using namespace platform::com;

// Named: the folder's sources are built as one unit.
namespace objects_members {

namespace cm = COMPOUND_MODULE;
namespace fm = FEATURES_MODULE;

// Errors thrown by the helpers below, such as 424, 13 and 91, have to be raised inside this
// wrapper, since the invokers are called from COM and may not let a C++ exception out.
template <class F>
HRESULT run(F&& body) {
    return phrasebook::guarded("ObjectsAPI", std::forward<F>(body));
}

// By-reference arguments, read and written through.
std::int32_t& refLong(const Call& c, UINT i) { return *c.arg(i).plVal; }
// Returns a reference into the caller's own variable, so a service that takes the argument by
// reference writes straight back to it. The type tag is not checked, so use it only where the
// parameter is described as VT_I2 by reference; refLong has the same rule for VT_I4.
std::int16_t& refShort(const Call& c, UINT i) { return *c.arg(i).piVal; }
// A null pointer and a variable holding Nothing are treated alike and give an empty Late. How an
// empty feature is handled is then up to the service called.
Late refObject(const Call& c, UINT i) { return Late(c.arg(i).ppdispVal ? *c.arg(i).ppdispVal : nullptr); }
// Unlike the number helpers this returns a copy. A change made to the text reaches the caller only
// if the invoker writes it back with setTextArg, as FG_Token does.
std::string refText(const Call& c, UINT i) { return phrasebook::textArg(c.arg(i)); }

// Sets the type together with the value, because the result is a variant and its reader picks the
// field by the type. Members described with a VT_I2 return value use this, including those that
// answer true or false as a 16-bit number.
void returnShort(const Call& c, std::int16_t v) {
    c.result->vt = VT_I2;
    c.result->iVal = v;
}

namespace forms = platform::forms;
namespace fg = FGSUPP_MODULE;
namespace vb = platform::vb;

// An object argument, by reference or by value.
IDispatch* objectArg(const Call& c, UINT i) {
    // The pointer returned is borrowed: no reference is added, so it is good only for the length
    // of the call and must not be released. A variant of some other type gives null, which the
    // control helpers then treat like Nothing.
    const VARIANT& v = c.arg(i);
    if (v.vt == (VT_BYREF | VT_DISPATCH)) return v.ppdispVal ? *v.ppdispVal : nullptr;
    return v.vt == VT_DISPATCH ? v.pdispVal : nullptr;
}

// The program's control behind a face the program handed out (a form's control reached by
// name): none when Nothing was passed. An object the program did not make is 424, a control
// of another kind 13.
template <class C>
C* controlOrNone(const Call& c, UINT i) {
    // The three outcomes are told apart in order: Nothing returns null without an error, a foreign
    // object raises 424, and only then is the kind of control tested. The control returned belongs
    // to its form, not to the caller of this helper.
    IDispatch* face = objectArg(c, i);
    if (!face) return nullptr;
    forms::Object* object = panelkit::formsObjectBehind(face);
    if (!object) throw vb::VbError(424);
    // The cast accepts C and classes derived from it. Asking for forms::Control therefore lets
    // different kinds of control through, while FG_HideScroll asks for a VScrollBar and refuses a
    // text box with 13.
    C* control = dynamic_cast<C*>(object);
    if (!control) throw vb::VbError(13);
    return control;
}
// The same, where Nothing is 91.
template <class C>
C& controlArg(const Call& c, UINT i) {
    // For arguments a member cannot do without. Invokers whose control may be left out call
    // controlOrNone instead and pass the null on.
    C* control = controlOrNone<C>(c, i);
    if (!control) throw vb::VbError(91);
    return *control;
}

// Compares with zero instead of with VARIANT_TRUE, so besides the usual -1 a caller's 1 also
// counts as true.
bool refBool(const Call& c, UINT i) { return *c.arg(i).pboolVal != 0; }
// Sees through a reference, so an invoker can read a variant parameter in the same way whether it
// is described as by value or by reference.
const VARIANT& variantArg(const Call& c, UINT i) { return phrasebook::valueOf(c.arg(i)); }

// The face of the program's current attribute recordset (sharing it), Nothing without one.
HRESULT attributesRecord(void*, const Call& c) {
    return run([&] {
        // Bound by reference and looked up on each call, so the answer follows whichever recordset
        // is current at that moment. A face fetched earlier is not replaced when the program moves
        // on to another recordset.
        const auto& rows = ATTRMGR_MODULE::amAttrTbl;
        c.result->vt = VT_DISPATCH;
        // A recordset that is missing or closed gives a null object under the type VT_DISPATCH,
        // which a Basic caller sees as Nothing. Otherwise detach passes the face's reference to
        // the caller, who releases it.
        c.result->pdispVal =
            rows && rows->is_open() ? platform::dao::RecordsetObject::make(rows).detach() : nullptr;
    });
}

// Short for by reference, to keep the rows below readable. The flag decides which helper an
// invoker may use: refLong, refShort and refBool go through a pointer and fit only parameters
// marked R, while c.i4, c.i2 and c.boolean serve the plain ones.
constexpr unsigned R = PARAM_BYREF;
constexpr ParamDesc pLoadPicklist[] = {{"ListCtrl", VT_DISPATCH, R}, {"ListID", VT_I4}};
constexpr ParamDesc pShowCard[] = {{"card", VT_DISPATCH, R}, {"topCard", VT_DISPATCH, R}, {"SBar", VT_DISPATCH, R}};
// The entry marked PARAM_RETVAL is not an argument. FG_Token reads arguments 0 and 1 and answers
// through the call's result, so the positions the invokers use count only the entries before it.
constexpr ParamDesc pToken[] = {{"a", VT_BSTR, R}, {"t", VT_BSTR, R}, {"pVal", VT_BSTR, PARAM_RETVAL}};
// The lower limit comes by reference and the upper by value. Callers depend on that difference,
// and the invoker evens it out by reading both with variantArg.
constexpr ParamDesc pBadValue[] = {{"c", VT_DISPATCH, R},
                                   {"iptype", VT_I2, R},
                                   {"LLimit", VT_VARIANT, R},
                                   {"ULimit", VT_VARIANT},
                                   {"pVal", VT_I2, PARAM_RETVAL}};
constexpr ParamDesc pFormat[] = {{"v", VT_VARIANT}, {"iptype", VT_I2, R}, {"pVal", VT_BSTR, PARAM_RETVAL}};
constexpr ParamDesc pRefreshList[] = {{"ListCtrl", VT_DISPATCH, R},
                                      {"fld", VT_VARIANT},
                                      {"editable", VT_BOOL, R},
                                      {"IndexType", VT_I2},
                                      {"ListID", VT_I4}};
constexpr ParamDesc pSetFont[] = {{"c", VT_DISPATCH, R}, {"Font", VT_BSTR}};
constexpr ParamDesc pSeek[] = {{"TableName", VT_BSTR},   {"AreaID", VT_I4},
                               {"FeatureID", VT_I4},     {"CreateIfReqd", VT_BOOL},
                               {"MakeCurrent", VT_BOOL}, {"pVal", VT_BOOL, PARAM_RETVAL}};
// Shared by AttributesRecord and amAttrTbl, two names for one property.
constexpr ParamDesc pRecord[] = {{"pVal", VT_DISPATCH, PARAM_RETVAL}};
// All four ids are by reference, so the routine can leave its answer in the caller's variables;
// the member has no return value.
constexpr ParamDesc pTopLevel[] = {{"aid", VT_I4, R}, {"fid", VT_I4, R}, {"tlAID", VT_I4, R}, {"tlFID", VT_I4, R}};
constexpr ParamDesc pParent[] = {{"AreaID", VT_I4},
                                 {"FeatureID", VT_I4},
                                 {"ParentAreaID", VT_I4, R},
                                 {"parentFeatureID", VT_I4, R},
                                 {"pVal", VT_I2, PARAM_RETVAL}};
constexpr ParamDesc pVariant[] = {{"t", VT_BSTR}, {"iptype", VT_I2, R}, {"pVal", VT_VARIANT, PARAM_RETVAL}};
constexpr ParamDesc pCommitList[] = {{"ListCtrl", VT_DISPATCH, R}, {"IndexType", VT_I2, R}, {"ListID", VT_I4, R}};
constexpr ParamDesc pFloatIP[] = {{"Index", VT_I2, R},   {"MyIndex", VT_I2, R},  {"parent", VT_DISPATCH, R},
                                  {"iptype", VT_I2, R},  {"LLimit", VT_VARIANT}, {"ULimit", VT_VARIANT}};
constexpr ParamDesc pAutoIncPicture[] = {{"PicCtrl", VT_DISPATCH, R}, {"FormName", VT_BSTR}, {"fieldName", VT_BSTR}};
constexpr ParamDesc pDatePicture[] = {{"PicCtrl", VT_DISPATCH, R}, {"DateOnly", VT_BOOL, R}};
constexpr ParamDesc pDateStamp[] = {
    {"Index", VT_I2, R}, {"MyIndex", VT_I2, R}, {"parent", VT_DISPATCH, R}, {"DateOnly", VT_BOOL, R}};
constexpr ParamDesc pScroll[] = {{"SBar", VT_DISPATCH, R}};
constexpr ParamDesc pIsDigit[] = {{"c", VT_BSTR, R}, {"pVal", VT_BOOL, PARAM_RETVAL}};
constexpr ParamDesc pLoadBmp[] = {{"c", VT_DISPATCH, R}, {"bmp", VT_DISPATCH, R}};
constexpr ParamDesc pNextAutoInc[] = {{"Index", VT_I2, R},
                                      {"MyIndex", VT_I2, R},
                                      {"AutoIncCtrl", VT_DISPATCH, R},
                                      {"TableName", VT_BSTR},
                                      {"fieldName", VT_BSTR}};
constexpr ParamDesc pRefreshOption[] = {
    {"OptCtrl", VT_DISPATCH, R}, {"fld", VT_VARIANT, R}, {"IndexType", VT_I2}, {"ListID", VT_I4}};
constexpr ParamDesc pShowScroll[] = {{"SBar", VT_DISPATCH, R}, {"minVal", VT_I4}, {"maxVal", VT_I4}};
constexpr ParamDesc pSpin[] = {{"Index", VT_I2, R}, {"MyIndex", VT_I2, R}, {"parent", VT_DISPATCH, R},
                               {"delta", VT_VARIANT}, {"MinV", VT_I4},     {"MaxV", VT_I4}};
constexpr ParamDesc pShortResult[] = {{"pVal", VT_I2, PARAM_RETVAL}};
constexpr ParamDesc pFieldAttribute[] = {
    {"TableName", VT_BSTR, R}, {"fieldName", VT_BSTR}, {"pVal", VT_BSTR, PARAM_RETVAL}};
constexpr ParamDesc pFormName[] = {{"aid", VT_I4, R}, {"fid", VT_I4, R}, {"pVal", VT_BSTR, PARAM_RETVAL}};
constexpr ParamDesc pRecode[] = {
    {"Ftr", VT_DISPATCH, R}, {"AreaID", VT_I4, R}, {"ID", VT_I4, R}, {"newLayer", VT_I4}};
// Shared by FeatureExists and FeatureIsCompound, so a change made for one of them also changes the
// other's signature.
constexpr ParamDesc pIdsBool[] = {{"AreaID", VT_I4}, {"ID", VT_I4}, {"pVal", VT_BOOL, PARAM_RETVAL}};
constexpr ParamDesc pIsDeleted[] = {
    {"Ftr", VT_DISPATCH, R}, {"aid", VT_I4}, {"fid", VT_I4}, {"pVal", VT_BOOL, PARAM_RETVAL}};
// Shared by FeatureDelete, FeatureDestroy and FeatureTouch. As their signatures are the same, only
// the row number in the vtable methods keeps these three apart.
constexpr ParamDesc pIds[] = {{"AreaID", VT_I4}, {"ID", VT_I4}};
constexpr ParamDesc pSetFlags[] = {
    {"Ftr", VT_DISPATCH, R}, {"AreaID", VT_I4, R}, {"FtrID", VT_I4, R}, {"Flags", VT_I2, R}};
constexpr ParamDesc pIterate[] = {{"context", VT_I2, R}, {"AreaID", VT_I4}, {"ObjectID", VT_I4}};
constexpr ParamDesc pNext[] = {
    {"context", VT_I2, R}, {"AreaID", VT_I4, R}, {"FeatureID", VT_I4, R}, {"pVal", VT_BOOL, PARAM_RETVAL}};
constexpr ParamDesc pStop[] = {{"context", VT_I2, R}};
constexpr ParamDesc pIdsShort[] = {{"AreaID", VT_I4}, {"ID", VT_I4}, {"pVal", VT_I2, PARAM_RETVAL}};
constexpr ParamDesc pGetFlags[] = {
    {"Ftr", VT_DISPATCH, R}, {"AreaID", VT_I4, R}, {"FtrID", VT_I4, R}, {"pVal", VT_I2, PARAM_RETVAL}};
constexpr ParamDesc pAddToDB[] = {{"f", VT_DISPATCH, R}, {"p", VT_DISPATCH}};
constexpr ParamDesc pCompoundAdd[] = {
    {"ObjectAreaID", VT_I4}, {"ObjectID", VT_I4}, {"FeatureAreaID", VT_I4}, {"FeatureID", VT_I4}};
// Shared by CompoundCreate and FeatureClassID, both of which answer with a 32-bit number.
constexpr ParamDesc pIdsLong[] = {{"AreaID", VT_I4}, {"ID", VT_I4}, {"pVal", VT_I4, PARAM_RETVAL}};
constexpr ParamDesc pTimeStamp[] = {{"AreaID", VT_I4}, {"ID", VT_I4}, {"datestamp", VT_VARIANT}};
constexpr ParamDesc pTouchObject[] = {{"AreaID", VT_I4, R}, {"FeatureID", VT_I4, R}};

constexpr WORD FUNC = INVOKE_FUNC;

// A std::array because a built-in array cannot have length zero. It also serves as the template
// argument of call_member for the members that take nothing.
constexpr std::array<ParamDesc, 0> pNone{};

// The position of a row is part of its meaning: the methods at the end pick their invoker by
// number, so members[10] has to stay AttributesRecord. Inserting or moving a row means renumbering
// the calls after it. The invokers capture nothing, so they turn into plain function pointers, and
// they ignore the object pointer they are given, working from the call alone.
constexpr Member members[] = {
    {"FG_LoadPicklist", DISPID_AUTO, FUNC, pLoadPicklist,
     [](void*, const Call& c) {
         return run([&] {
             fg::FG_LoadPicklist(controlArg<forms::ListControl>(c, 0), c.i4(1));
         });
     }},
    {"FG_ShowCard", DISPID_AUTO, FUNC, pShowCard,
     [](void*, const Call& c) {
         return run([&] {
             // Only the card itself is required. The top card and the scroll bar may be Nothing
             // and then reach the routine as null pointers.
             fg::FG_ShowCard(controlArg<forms::Control>(c, 0), controlOrNone<forms::Control>(c, 1),
                             controlOrNone<forms::Control>(c, 2));
         });
     }},
    {"FG_Token", DISPID_AUTO, FUNC, pToken,
     [](void*, const Call& c) {
         return run([&] {
             // FG_Token is given this local copy as a variable it can change, which is why it has
             // a name, while the second text is passed as a temporary.
             std::string a = refText(c, 0);
             const std::string token = FGSUPP_MODULE::FG_Token(a, refText(c, 1));
             // The text as FG_Token left it goes back to the caller's variable, so repeated calls
             // can work their way through one string. If FG_Token raises, this line is not reached
             // and the caller's text is unchanged.
             phrasebook::setTextArg(c.arg(0), a);
             phrasebook::returnText(c, token);
         });
     }},
    {"FG_BadValue", DISPID_AUTO, FUNC, pBadValue,
     [](void*, const Call& c) {
         return run([&] {
             const bool bad = fg::FG_BadValue(controlArg<forms::Control>(c, 0), refShort(c, 1), variantArg(c, 2),
                                              variantArg(c, 3));
             // The answer is a 16-bit number, so true has to be -1, the value of True in Basic.
             // Not -1 is 0 there, whereas Not 1 would be -2 and still count as true.
             returnShort(c, bad ? -1 : 0);
         });
     }},
    {"FG_Format", DISPID_AUTO, FUNC, pFormat,
     [](void*, const Call& c) {
         // The value is passed on as it came, without variantArg, while the type code is read
         // through the caller's pointer.
         return run([&] { phrasebook::returnText(c, FGSUPP_MODULE::FG_Format(c.arg(0), refShort(c, 1))); });
     }},
    {"FG_RefreshList", DISPID_AUTO, FUNC, pRefreshList,
     [](void*, const Call& c) {
         return run([&] {
             // The argument forms are mixed here: editable is by reference and needs refBool,
             // while the index type and list id are by value.
             fg::FG_RefreshList(controlArg<forms::ListControl>(c, 0), variantArg(c, 1), refBool(c, 2), c.i2(3), c.i4(4));
         });
     }},
    {"FG_SetFont", DISPID_AUTO, FUNC, pSetFont,
     [](void*, const Call& c) {
         return run([&] {
             fg::FG_SetFont(controlArg<forms::Control>(c, 0), phrasebook::textArg(c.arg(1)));
         });
     }},
    {"AM_SeekFeatureAttrib", DISPID_AUTO, FUNC, pSeek,
     [](void*, const Call& c) {
         return run([&] {
             // The record is named by table, area and feature; the two switches are passed on
             // unchanged. The result tells the caller whether the seek succeeded according to the
             // routine, separately from an error, which comes back as the HRESULT.
             c.return_bool(ATTRMGR_MODULE::AM_SeekFeatureAttrib(phrasebook::textArg(c.arg(0)), c.i4(1), c.i4(2),
                                                                c.boolean(3), c.boolean(4)));
         });
     }},
    {"OpenAttribTables", DISPID_AUTO, FUNC, pNone,
     [](void*, const Call&) { return run([] { ATTRMGR_MODULE::OpenAttribTables(); }); }},
    {"CloseAttribTables", DISPID_AUTO, FUNC, pNone,
     [](void*, const Call&) { return run([] { ATTRMGR_MODULE::CloseAttribTables(); }); }},
    {"AttributesRecord", DISPID_AUTO, INVOKE_PROPERTYGET, pRecord, &attributesRecord},
    {"amAttrTbl", DISPID_AUTO, INVOKE_PROPERTYGET, pRecord, &attributesRecord},
    {"GetTopLevelFeature", DISPID_AUTO, FUNC, pTopLevel,
     [](void*, const Call& c) {
         return run([&] { cm::GetTopLevelFeature(refLong(c, 0), refLong(c, 1), refLong(c, 2), refLong(c, 3)); });
     }},
    {"FeatureParent", DISPID_AUTO, FUNC, pParent,
     [](void*, const Call& c) {
         return run([&] {
             // The parent's ids go straight into the caller's variables and the return value only
             // says whether there is a parent. A caller should test it before using the two ids.
             const bool has = cm::FeatureParent(c.i4(0), c.i4(1), refLong(c, 2), refLong(c, 3));
             returnShort(c, has ? -1 : 0);
         });
     }},
    {"FG_Variant", DISPID_AUTO, FUNC, pVariant,
     [](void*, const Call& c) {
         return run([&] {
             // detach moves the value into the result without copying it, so a text or object
             // inside then belongs to the caller and is not freed when the temporary ends.
             FGSUPP_MODULE::FG_Variant(phrasebook::textArg(c.arg(0)), refShort(c, 1)).detach(c.result);
         });
     }},
    {"FG_CommitList", DISPID_AUTO, FUNC, pCommitList,
     [](void*, const Call& c) {
         return run([&] {
             // The interface gives the value to store no way back: the call only reads the list.
             fg::FG_CommitList(controlArg<forms::ListControl>(c, 0), refShort(c, 1), refLong(c, 2));
         });
     }},
    {"FG_FloatIP", DISPID_AUTO, FUNC, pFloatIP,
     [](void*, const Call& c) {
         return run([&] {
             // The parent is accepted as any kind of control, unlike in FG_Spin, which insists on
             // a text box. Both limits are unwrapped in case they hold references.
             fg::FG_FloatIP(refShort(c, 0), refShort(c, 1), controlArg<forms::Control>(c, 2), refShort(c, 3),
                            variantArg(c, 4), variantArg(c, 5));
         });
     }},
    {"FG_AutoIncPicture", DISPID_AUTO, FUNC, pAutoIncPicture,
     [](void*, const Call& c) {
         return run([&] {
             fg::FG_AutoIncPicture(controlArg<forms::Control>(c, 0), phrasebook::textArg(c.arg(1)),
                                   phrasebook::textArg(c.arg(2)));
         });
     }},
    {"FG_DatePicture", DISPID_AUTO, FUNC, pDatePicture,
     [](void*, const Call& c) {
         return run([&] {
             fg::FG_DatePicture(controlArg<forms::Control>(c, 0), refBool(c, 1));
         });
     }},
    {"FG_DateStamp", DISPID_AUTO, FUNC, pDateStamp,
     [](void*, const Call& c) {
         return run([&] {
             fg::FG_DateStamp(refShort(c, 0), refShort(c, 1), controlArg<forms::Control>(c, 2), refBool(c, 3));
         });
     }},
    {"FG_HideScroll", DISPID_AUTO, FUNC, pScroll,
     [](void*, const Call& c) {
         return run([&] {
             // Needs a real vertical scroll bar: Nothing gives 91 here, although FG_ShowCard
             // accepts Nothing for its scroll bar.
             fg::FG_HideScroll(controlArg<forms::VScrollBar>(c, 0));
         });
     }},
    {"FG_IsDigit", DISPID_AUTO, FUNC, pIsDigit,
     [](void*, const Call& c) { return run([&] { c.return_bool(ATTRMGR_MODULE::FG_IsDigit(refText(c, 0))); }); }},
    {"FG_LoadBmp", DISPID_AUTO, FUNC, pLoadBmp,
     [](void*, const Call& c) {
         return run([&] {
             // The control is resolved before the picture, so a wrong or missing control raises
             // its error even when the picture would have been ignored.
             forms::Control& control = controlArg<forms::Control>(c, 0);
             // A picture object's pixels; anything else leaves the control as it was.
             VARIANT picture{};
             // A plain VARIANT has no destructor, so the borrowed picture pointer placed in it is
             // not released at the end of the block. Clearing it here would give up a reference
             // that belongs to the caller.
             picture.vt = VT_DISPATCH;
             picture.pdispVal = objectArg(c, 1);
             const auto image = TREVAST_MODULE::ImageOfPicture(Variant(picture));
             if (!image.isNull()) fg::SetControlPicture(control, image);
         });
     }},
    {"FG_NextAutoIncMode", DISPID_AUTO, FUNC, pNextAutoInc,
     [](void*, const Call& c) {
         return run([&] {
             fg::FG_NextAutoIncMode(refShort(c, 0), refShort(c, 1), controlArg<forms::Control>(c, 2),
                                    phrasebook::textArg(c.arg(3)), phrasebook::textArg(c.arg(4)));
         });
     }},
    {"FG_RefreshOption", DISPID_AUTO, FUNC, pRefreshOption,
     [](void*, const Call& c) {
         return run([&] {
             // Only an option button will do; another kind of control is refused with 13 before
             // the field value is looked at.
             fg::FG_RefreshOption(controlArg<forms::OptionButton>(c, 0), variantArg(c, 1), c.i2(2), c.i4(3));
         });
     }},
    {"FG_ShowScroll", DISPID_AUTO, FUNC, pShowScroll,
     [](void*, const Call& c) {
         return run([&] {
             fg::FG_ShowScroll(controlArg<forms::VScrollBar>(c, 0), c.i4(1), c.i4(2));
         });
     }},
    {"FG_Spin", DISPID_AUTO, FUNC, pSpin,
     [](void*, const Call& c) {
         return run([&] {
             // The control must be a text box. The step arrives as a variant and is passed on
             // unconverted, whereas the two bounds are already 32-bit numbers.
             fg::FG_Spin(refShort(c, 0), refShort(c, 1), controlArg<forms::TextBox>(c, 2), variantArg(c, 3), c.i4(4),
                         c.i4(5));
         });
     }},
    // Nothing the program has ever answered here: callers get a plain 0.
    {"GetAddrSkipValue", DISPID_AUTO, FUNC, pShortResult,
     [](void*, const Call& c) {
         // Does not go through run, because setting a constant cannot raise. The result still
         // needs its type set, or the caller would find an empty variant in place of a number.
         returnShort(c, 0);
         return S_OK;
     }},
    {"AM_GetFieldAttribute", DISPID_AUTO, FUNC, pFieldAttribute,
     [](void*, const Call& c) {
         return run([&] {
             // The table name comes by reference but is read as a copy and not written back, so
             // the caller's variable keeps its text.
             phrasebook::returnText(c, ATTRMGR_MODULE::AM_GetFieldAttribute(refText(c, 0), phrasebook::textArg(c.arg(1))));
         });
     }},
    {"GetFormNameForFeature", DISPID_AUTO, FUNC, pFormName,
     [](void*, const Call& c) {
         return run([&] {
             phrasebook::returnText(c, FORMMGR_MODULE::GetFormNameForFeature(refLong(c, 0), refLong(c, 1)));
         });
     }},
    {"RecodeFeature", DISPID_AUTO, FUNC, pRecode,
     [](void*, const Call& c) {
         return run([&] {
             // The new layer came by value, so it is put in a local variable, and nothing done to
             // it reaches the caller. The two ids, in contrast, are passed as the caller's own
             // variables.
             std::int32_t layer = c.i4(3);
             RECODE_MODULE::RecodeFeature(refObject(c, 0), refLong(c, 1), refLong(c, 2), layer);
         });
     }},
    {"FeatureExists", DISPID_AUTO, FUNC, pIdsBool,
     [](void*, const Call& c) { return run([&] { c.return_bool(cm::FeatureExists(c.i4(0), c.i4(1))); }); }},
    {"FeatureIsDeleted", DISPID_AUTO, FUNC, pIsDeleted,
     [](void*, const Call& c) {
         return run([&] { c.return_bool(fm::FeatureIsDeleted(refObject(c, 0), c.i4(1), c.i4(2))); });
     }},
    {"FeatureDelete", DISPID_AUTO, FUNC, pIds,
     [](void*, const Call& c) { return run([&] { RECODE_MODULE::FeatureDelete(c.i4(0), c.i4(1)); }); }},
    {"FeatureDestroy", DISPID_AUTO, FUNC, pIds,
     [](void*, const Call& c) { return run([&] { RECODE_MODULE::FeatureDestroy(c.i4(0), c.i4(1)); }); }},
    {"SetFeatureFlags", DISPID_AUTO, FUNC, pSetFlags,
     [](void*, const Call& c) {
         return run([&] { fm::SetFeatureFlags(refObject(c, 0), refLong(c, 1), refLong(c, 2), refShort(c, 3)); });
     }},
    {"FeatureIsCompound", DISPID_AUTO, FUNC, pIdsBool,
     [](void*, const Call& c) { return run([&] { c.return_bool(cm::FeatureIsCompound(c.i4(0), c.i4(1))); }); }},
    {"CompoundChildrenIterate", DISPID_AUTO, FUNC, pIterate,
     [](void*, const Call& c) {
         // The context is the caller's own 16-bit variable, which the routine can set. The same
         // variable has to be given to CompoundChildrenNext, which is how the calls of one walk
         // are tied together.
         return run([&] { cm::CompoundChildrenIterate(refShort(c, 0), c.i4(1), c.i4(2)); });
     }},
    {"CompoundChildrenNext", DISPID_AUTO, FUNC, pNext,
     [](void*, const Call& c) {
         // Here the context and both ids are the caller's variables, so each step can update the
         // walk and deliver a child in them. The ids are meaningful only when the result is true.
         return run([&] { c.return_bool(cm::CompoundChildrenNext(refShort(c, 0), refLong(c, 1), refLong(c, 2))); });
     }},
    // The routine is handed a copy: the caller's context is left as it was.
    {"CompoundChildrenStop", DISPID_AUTO, FUNC, pStop,
     [](void*, const Call& c) {
         return run([&] {
             const std::int16_t copy = refShort(c, 0);
             cm::CompoundChildrenStop(copy);
         });
     }},
    {"CompoundChildrenCount", DISPID_AUTO, FUNC, pIdsShort,
     [](void*, const Call& c) { return run([&] { returnShort(c, cm::CompoundChildrenCount(c.i4(0), c.i4(1))); }); }},
    {"GetFeatureFlags", DISPID_AUTO, FUNC, pGetFlags,
     [](void*, const Call& c) {
         return run([&] { returnShort(c, fm::GetFeatureFlags(refObject(c, 0), refLong(c, 1), refLong(c, 2))); });
     }},
    {"AddFeatureToDB", DISPID_AUTO, FUNC, pAddToDB,
     [](void*, const Call& c) {
         // The feature is by reference and read through refObject; the second object is by value
         // and comes from c.dispatch. Both are wrapped in Late, so the routine gets them in the
         // same form.
         return run([&] { TREVAST_MODULE::AddFeatureToDB(refObject(c, 0), Late(c.dispatch(1))); });
     }},
    {"CompoundAddFeature", DISPID_AUTO, FUNC, pCompoundAdd,
     [](void*, const Call& c) {
         // Four numbers of one type, told apart only by position: the compound's area and id
         // first, then those of the feature being added. A swap would still compile.
         return run([&] { cm::CompoundAddFeature(c.i4(0), c.i4(1), c.i4(2), c.i4(3)); });
     }},
    {"CompoundCreate", DISPID_AUTO, FUNC, pIdsLong,
     [](void*, const Call& c) { return run([&] { c.return_i4(cm::CompoundCreate(c.i4(0), c.i4(1))); }); }},
    {"FeatureSetTimeStamp", DISPID_AUTO, FUNC, pTimeStamp,
     [](void*, const Call& c) {
         return run([&] {
             // The date is converted before the routine is called, so a value that is no date
             // raises an error and the feature is left alone. valueOf comes first because a
             // variant passed by value can itself hold a reference.
             cm::FeatureSetTimeStamp(c.i4(0), c.i4(1), platform::vb::CDate(phrasebook::valueOf(c.arg(2))));
         });
     }},
    {"FeatureTouch", DISPID_AUTO, FUNC, pIds,
     [](void*, const Call& c) { return run([&] { cm::FeatureTouch(c.i4(0), c.i4(1)); }); }},
    {"FeatureClassID", DISPID_AUTO, FUNC, pIdsLong,
     [](void*, const Call& c) { return run([&] { c.return_i4(cm::FeatureClassID(c.i4(0), c.i4(1))); }); }},
    {"TouchObject", DISPID_AUTO, FUNC, pTouchObject,
     [](void*, const Call& c) { return run([&] { TREVAST_MODULE::TouchObject(refLong(c, 0), refLong(c, 1)); }); }},
};

// Compares the counts only. A row added or dropped on one side stops the build, but two rows
// exchanged within the table go unnoticed.
static_assert(std::size(members) == std::size(kObjectsAPINames));
// The description is derived from the table, so the signatures published in the type library
// cannot drift from those used for calls by name.
constexpr auto funcs = describe_members(members);
constexpr InterfaceDesc objectsInterface{"_ObjectsAPI", IID__ObjectsAPI, InterfaceKind::Dual, funcs};

}  // namespace objects_members

namespace objects_library {

// Can be a compile-time constant because the interface description above is one. The other two
// classes hand theirs out through functions, so their lists are built on first use below.
constexpr ImplDesc objectsFaces[] = {{&objects_members::objectsInterface, IMPLTYPEFLAG_FDEFAULT}};

// Returns a bare pointer to the first element, which loses the length. The caller has to state the
// count itself, so a second interface added here also needs the 1 in program_library changed.
const ImplDesc* dialogFaces() {
    static const ImplDesc faces[] = {{&ImpDlgAPI::interface_desc(), IMPLTYPEFLAG_FDEFAULT}};
    return faces;
}
const ImplDesc* delicateFaces() {
    static const ImplDesc faces[] = {{&DelicateOperation::interface_desc(), IMPLTYPEFLAG_FDEFAULT}};
    return faces;
}

}  // namespace objects_library

InterfaceMap ObjectsAPI::interface_map() {
    // Both ids lead to the same vtable, since the dual interface begins with the IDispatch
    // methods. The map is static, so what is returned stays valid after the call.
    static const InterfaceEntry map[] = {own<ObjectsAPI, _ObjectsAPI>(IID__ObjectsAPI),
                                         own<ObjectsAPI, _ObjectsAPI>(IID_IDispatch)};
    return map;
}

const MemberTable& ObjectsAPI::member_table() {
    // Built once, on first use, from the same rows the vtable methods index, so both ways of
    // calling end in the same invokers.
    static const MemberTable table(objects_members::members, &objects_members::objectsInterface);
    return table;
}

const InterfaceDesc& ObjectsAPI::interface_desc() { return objects_members::objectsInterface; }

// One library description serves the three classes, so a client that loads it finds the import
// dialog and DelicateOperation beside ObjectsAPI. It is put together on the first call and then
// reused.
const TypeLibDesc& ObjectsAPI::program_library() {
    namespace ol = objects_library;
    // The last two entries pair a pointer with a hand-written count of 1, because dialogFaces and
    // delicateFaces return no length. A larger count would read past the end of their arrays.
    static const CoClassDesc classes[] = {
        {"ObjectsAPI", CLSID_ObjectsAPI, false, ol::objectsFaces},
        {"ImpDlgAPI", CLSID_ImpDlgAPI, false, {ol::dialogFaces(), 1}},
        {"DelicateOperation", CLSID_DelicateOperation, true, {ol::delicateFaces(), 1}},
    };
    // The interfaces named by the classes above have to be listed here as well. A class added to
    // the library with an interface of its own needs an entry in both arrays.
    static const InterfaceDesc* const faces[] = {&objects_members::objectsInterface, &ImpDlgAPI::interface_desc(),
                                                 &DelicateOperation::interface_desc()};
    static const TypeLibDesc library{"OrbelGIS", LIBID_OrbelGISHost, 1, 0, 0x409, "Orbel GIS host classes",
                                     classes, faces};
    return library;
}

// The vtable runs the same invokers as calls by name.
HRESULT ObjectsAPI::FG_LoadPicklist(IDispatch** ListCtrl, std::int32_t ListID) {
    // The description in the angle brackets and the row number must name the same member: the
    // first decides how the arguments are packed, the second which invoker unpacks them. The
    // methods below follow this pattern, with rows 0 to 48 in table order.
    return call_member<objects_members::pLoadPicklist>(objects_members::members[0].invoke, this, ListCtrl, ListID);
}
HRESULT ObjectsAPI::FG_ShowCard(IDispatch** card, IDispatch** topCard, IDispatch** SBar) {
    return call_member<objects_members::pShowCard>(objects_members::members[1].invoke, this, card, topCard, SBar);
}
HRESULT ObjectsAPI::FG_Token(BSTR* a, BSTR* t, BSTR* pVal) {
    // The first text goes in and out through its pointer, and the token comes back in pVal as a
    // new string, which the caller frees as usual in COM.
    return call_member<objects_members::pToken>(objects_members::members[2].invoke, this, a, t, pVal);
}
HRESULT ObjectsAPI::FG_BadValue(IDispatch** c, std::int16_t* iptype, VARIANT* LLimit, VARIANT ULimit, std::int16_t* pVal) {
    return call_member<objects_members::pBadValue>(objects_members::members[3].invoke, this, c, iptype, LLimit, ULimit, pVal);
}
HRESULT ObjectsAPI::FG_Format(VARIANT v, std::int16_t* iptype, BSTR* pVal) {
    return call_member<objects_members::pFormat>(objects_members::members[4].invoke, this, v, iptype, pVal);
}
HRESULT ObjectsAPI::FG_RefreshList(IDispatch** ListCtrl, VARIANT fld, VARIANT_BOOL* editable, std::int16_t IndexType, std::int32_t ListID) {
    return call_member<objects_members::pRefreshList>(objects_members::members[5].invoke, this, ListCtrl, fld, editable, IndexType, ListID);
}
HRESULT ObjectsAPI::FG_SetFont(IDispatch** c, BSTR Font) {
    return call_member<objects_members::pSetFont>(objects_members::members[6].invoke, this, c, Font);
}
HRESULT ObjectsAPI::AM_SeekFeatureAttrib(BSTR TableName, std::int32_t AreaID, std::int32_t FeatureID, VARIANT_BOOL CreateIfReqd, VARIANT_BOOL MakeCurrent, VARIANT_BOOL* pVal) {
    return call_member<objects_members::pSeek>(objects_members::members[7].invoke, this, TableName, AreaID, FeatureID, CreateIfReqd, MakeCurrent, pVal);
}
HRESULT ObjectsAPI::OpenAttribTables() {
    // With no parameters described there is nothing to pack; the row number alone separates
    // opening the tables from closing them in the next method.
    return call_member<objects_members::pNone>(objects_members::members[8].invoke, this);
}
HRESULT ObjectsAPI::CloseAttribTables() {
    return call_member<objects_members::pNone>(objects_members::members[9].invoke, this);
}
HRESULT ObjectsAPI::AttributesRecord(IDispatch** pVal) {
    // Rows 10 and 11 hold the same function, so this and amAttrTbl give equal answers. Both rows
    // are needed, because the later numbers count them.
    return call_member<objects_members::pRecord>(objects_members::members[10].invoke, this, pVal);
}
HRESULT ObjectsAPI::amAttrTbl(IDispatch** pVal) {
    return call_member<objects_members::pRecord>(objects_members::members[11].invoke, this, pVal);
}
HRESULT ObjectsAPI::GetTopLevelFeature(std::int32_t* aid, std::int32_t* fid, std::int32_t* tlAID, std::int32_t* tlFID) {
    return call_member<objects_members::pTopLevel>(objects_members::members[12].invoke, this, aid, fid, tlAID, tlFID);
}
HRESULT ObjectsAPI::FeatureParent(std::int32_t AreaID, std::int32_t FeatureID, std::int32_t* ParentAreaID, std::int32_t* parentFeatureID, std::int16_t* pVal) {
    // The input ids go by value and the parent's ids as pointers, in the order of pParent. The
    // yes-or-no answer arrives in pVal as -1 or 0.
    return call_member<objects_members::pParent>(objects_members::members[13].invoke, this, AreaID, FeatureID, ParentAreaID, parentFeatureID, pVal);
}
HRESULT ObjectsAPI::FG_Variant(BSTR t, std::int16_t* iptype, VARIANT* pVal) {
    return call_member<objects_members::pVariant>(objects_members::members[14].invoke, this, t, iptype, pVal);
}
HRESULT ObjectsAPI::FG_CommitList(IDispatch** ListCtrl, std::int16_t* IndexType, std::int32_t* ListID) {
    return call_member<objects_members::pCommitList>(objects_members::members[15].invoke, this, ListCtrl, IndexType, ListID);
}
HRESULT ObjectsAPI::FG_FloatIP(std::int16_t* Index, std::int16_t* MyIndex, IDispatch** parent, std::int16_t* iptype, VARIANT LLimit, VARIANT ULimit) {
    return call_member<objects_members::pFloatIP>(objects_members::members[16].invoke, this, Index, MyIndex, parent, iptype, LLimit, ULimit);
}
HRESULT ObjectsAPI::FG_AutoIncPicture(IDispatch** PicCtrl, BSTR FormName, BSTR fieldName) {
    return call_member<objects_members::pAutoIncPicture>(objects_members::members[17].invoke, this, PicCtrl, FormName, fieldName);
}
HRESULT ObjectsAPI::FG_DatePicture(IDispatch** PicCtrl, VARIANT_BOOL* DateOnly) {
    return call_member<objects_members::pDatePicture>(objects_members::members[18].invoke, this, PicCtrl, DateOnly);
}
HRESULT ObjectsAPI::FG_DateStamp(std::int16_t* Index, std::int16_t* MyIndex, IDispatch** parent, VARIANT_BOOL* DateOnly) {
    return call_member<objects_members::pDateStamp>(objects_members::members[19].invoke, this, Index, MyIndex, parent, DateOnly);
}
HRESULT ObjectsAPI::FG_HideScroll(IDispatch** SBar) {
    return call_member<objects_members::pScroll>(objects_members::members[20].invoke, this, SBar);
}
HRESULT ObjectsAPI::FG_IsDigit(BSTR* c, VARIANT_BOOL* pVal) {
    return call_member<objects_members::pIsDigit>(objects_members::members[21].invoke, this, c, pVal);
}
HRESULT ObjectsAPI::FG_LoadBmp(IDispatch** c, IDispatch** bmp) {
    return call_member<objects_members::pLoadBmp>(objects_members::members[22].invoke, this, c, bmp);
}
HRESULT ObjectsAPI::FG_NextAutoIncMode(std::int16_t* Index, std::int16_t* MyIndex, IDispatch** AutoIncCtrl, BSTR TableName, BSTR fieldName) {
    return call_member<objects_members::pNextAutoInc>(objects_members::members[23].invoke, this, Index, MyIndex, AutoIncCtrl, TableName, fieldName);
}
HRESULT ObjectsAPI::FG_RefreshOption(IDispatch** OptCtrl, VARIANT* fld, std::int16_t IndexType, std::int32_t ListID) {
    return call_member<objects_members::pRefreshOption>(objects_members::members[24].invoke, this, OptCtrl, fld, IndexType, ListID);
}
HRESULT ObjectsAPI::FG_ShowScroll(IDispatch** SBar, std::int32_t minVal, std::int32_t maxVal) {
    return call_member<objects_members::pShowScroll>(objects_members::members[25].invoke, this, SBar, minVal, maxVal);
}
HRESULT ObjectsAPI::FG_Spin(std::int16_t* Index, std::int16_t* MyIndex, IDispatch** parent, VARIANT delta, std::int32_t MinV, std::int32_t MaxV) {
    return call_member<objects_members::pSpin>(objects_members::members[26].invoke, this, Index, MyIndex, parent, delta, MinV, MaxV);
}
HRESULT ObjectsAPI::GetAddrSkipValue(std::int16_t* pVal) {
    return call_member<objects_members::pShortResult>(objects_members::members[27].invoke, this, pVal);
}
HRESULT ObjectsAPI::AM_GetFieldAttribute(BSTR* TableName, BSTR fieldName, BSTR* pVal) {
    return call_member<objects_members::pFieldAttribute>(objects_members::members[28].invoke, this, TableName, fieldName, pVal);
}
HRESULT ObjectsAPI::GetFormNameForFeature(std::int32_t* aid, std::int32_t* fid, BSTR* pVal) {
    return call_member<objects_members::pFormName>(objects_members::members[29].invoke, this, aid, fid, pVal);
}
HRESULT ObjectsAPI::RecodeFeature(IDispatch** Ftr, std::int32_t* AreaID, std::int32_t* ID, std::int32_t newLayer) {
    return call_member<objects_members::pRecode>(objects_members::members[30].invoke, this, Ftr, AreaID, ID, newLayer);
}
HRESULT ObjectsAPI::FeatureExists(std::int32_t AreaID, std::int32_t ID, VARIANT_BOOL* pVal) {
    // Row 31 here and row 36 in FeatureIsCompound share one description, so a mistaken number
    // would compile and quietly answer the other question.
    return call_member<objects_members::pIdsBool>(objects_members::members[31].invoke, this, AreaID, ID, pVal);
}
HRESULT ObjectsAPI::FeatureIsDeleted(IDispatch** Ftr, std::int32_t aid, std::int32_t fid, VARIANT_BOOL* pVal) {
    return call_member<objects_members::pIsDeleted>(objects_members::members[32].invoke, this, Ftr, aid, fid, pVal);
}
HRESULT ObjectsAPI::FeatureDelete(std::int32_t AreaID, std::int32_t ID) {
    // Rows 33, 34 and 46 take the same two ids. Confusing them gives no build error, yet would
    // delete or destroy a feature where a touch was meant, so check these numbers first after any
    // change to the table.
    return call_member<objects_members::pIds>(objects_members::members[33].invoke, this, AreaID, ID);
}
HRESULT ObjectsAPI::FeatureDestroy(std::int32_t AreaID, std::int32_t ID) {
    return call_member<objects_members::pIds>(objects_members::members[34].invoke, this, AreaID, ID);
}
HRESULT ObjectsAPI::SetFeatureFlags(IDispatch** Ftr, std::int32_t* AreaID, std::int32_t* FtrID, std::int16_t* Flags) {
    return call_member<objects_members::pSetFlags>(objects_members::members[35].invoke, this, Ftr, AreaID, FtrID, Flags);
}
HRESULT ObjectsAPI::FeatureIsCompound(std::int32_t AreaID, std::int32_t ID, VARIANT_BOOL* pVal) {
    return call_member<objects_members::pIdsBool>(objects_members::members[36].invoke, this, AreaID, ID, pVal);
}
HRESULT ObjectsAPI::CompoundChildrenIterate(std::int16_t* context, std::int32_t AreaID, std::int32_t ObjectID) {
    return call_member<objects_members::pIterate>(objects_members::members[37].invoke, this, context, AreaID, ObjectID);
}
HRESULT ObjectsAPI::CompoundChildrenNext(std::int16_t* context, std::int32_t* AreaID, std::int32_t* FeatureID, VARIANT_BOOL* pVal) {
    return call_member<objects_members::pNext>(objects_members::members[38].invoke, this, context, AreaID, FeatureID, pVal);
}
HRESULT ObjectsAPI::CompoundChildrenStop(std::int16_t* context) {
    // The context is passed by pointer like in the two calls before it, but row 39 only reads it,
    // so the variable still holds its old number afterwards.
    return call_member<objects_members::pStop>(objects_members::members[39].invoke, this, context);
}
HRESULT ObjectsAPI::CompoundChildrenCount(std::int32_t AreaID, std::int32_t ID, std::int16_t* pVal) {
    return call_member<objects_members::pIdsShort>(objects_members::members[40].invoke, this, AreaID, ID, pVal);
}
HRESULT ObjectsAPI::GetFeatureFlags(IDispatch** Ftr, std::int32_t* AreaID, std::int32_t* FtrID, std::int16_t* pVal) {
    return call_member<objects_members::pGetFlags>(objects_members::members[41].invoke, this, Ftr, AreaID, FtrID, pVal);
}
HRESULT ObjectsAPI::AddFeatureToDB(IDispatch** f, IDispatch* p) {
    // The two objects differ in form, a pointer to a variable and then a plain pointer, as
    // pAddToDB describes. The caller keeps its own references to both.
    return call_member<objects_members::pAddToDB>(objects_members::members[42].invoke, this, f, p);
}
HRESULT ObjectsAPI::CompoundAddFeature(std::int32_t ObjectAreaID, std::int32_t ObjectID, std::int32_t FeatureAreaID, std::int32_t FeatureID) {
    return call_member<objects_members::pCompoundAdd>(objects_members::members[43].invoke, this, ObjectAreaID, ObjectID, FeatureAreaID, FeatureID);
}
HRESULT ObjectsAPI::CompoundCreate(std::int32_t AreaID, std::int32_t ID, std::int32_t* pVal) {
    // Row 44 creates, while row 47 in FeatureClassID only asks, and both use the same description.
    // The numbers have to be kept right by hand.
    return call_member<objects_members::pIdsLong>(objects_members::members[44].invoke, this, AreaID, ID, pVal);
}
HRESULT ObjectsAPI::FeatureSetTimeStamp(std::int32_t AreaID, std::int32_t ID, VARIANT datestamp) {
    return call_member<objects_members::pTimeStamp>(objects_members::members[45].invoke, this, AreaID, ID, datestamp);
}
HRESULT ObjectsAPI::FeatureTouch(std::int32_t AreaID, std::int32_t ID) {
    return call_member<objects_members::pIds>(objects_members::members[46].invoke, this, AreaID, ID);
}
HRESULT ObjectsAPI::FeatureClassID(std::int32_t AreaID, std::int32_t ID, std::int32_t* pVal) {
    return call_member<objects_members::pIdsLong>(objects_members::members[47].invoke, this, AreaID, ID, pVal);
}
HRESULT ObjectsAPI::TouchObject(std::int32_t* AreaID, std::int32_t* FeatureID) {
    // The last row: 48 is the highest index of the 49 entries. A member appended to the table
    // continues at 49 and also needs its name in kObjectsAPINames to satisfy the count check.
    return call_member<objects_members::pTouchObject>(objects_members::members[48].invoke, this, AreaID, FeatureID);
}
