#include "vanilla/host/ObjectsAPI.h"

#include <string>

#include "phrasebook/DISPATCH.h"
#include "platform/vb/convert.h"
#include "vanilla/attribforms/ATTRMGR_MODULE.h"
#include "vanilla/attribforms/FGSUPP_MODULE.h"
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

template <class F>
HRESULT run(F&& body) {
    return phrasebook::guarded("ObjectsAPI", std::forward<F>(body));
}

// By-reference arguments, read and written through.
std::int32_t& refLong(const Call& c, UINT i) { return *c.arg(i).plVal; }
std::int16_t& refShort(const Call& c, UINT i) { return *c.arg(i).piVal; }
Late refObject(const Call& c, UINT i) { return Late(c.arg(i).ppdispVal ? *c.arg(i).ppdispVal : nullptr); }
std::string refText(const Call& c, UINT i) { return phrasebook::textArg(c.arg(i)); }

void returnShort(const Call& c, std::int16_t v) {
    c.result->vt = VT_I2;
    c.result->iVal = v;
}

// A member whose routine is not in the program yet.
HRESULT notBuilt(void*, const Call&) { return E_NOTIMPL; }

constexpr unsigned R = PARAM_BYREF;
constexpr ParamDesc pLoadPicklist[] = {{"ListCtrl", VT_DISPATCH, R}, {"ListID", VT_I4}};
constexpr ParamDesc pShowCard[] = {{"card", VT_DISPATCH, R}, {"topCard", VT_DISPATCH, R}, {"SBar", VT_DISPATCH, R}};
constexpr ParamDesc pToken[] = {{"a", VT_BSTR, R}, {"t", VT_BSTR, R}, {"pVal", VT_BSTR, PARAM_RETVAL}};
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
constexpr ParamDesc pRecord[] = {{"pVal", VT_DISPATCH, PARAM_RETVAL}};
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
constexpr ParamDesc pIdsBool[] = {{"AreaID", VT_I4}, {"ID", VT_I4}, {"pVal", VT_BOOL, PARAM_RETVAL}};
constexpr ParamDesc pIsDeleted[] = {
    {"Ftr", VT_DISPATCH, R}, {"aid", VT_I4}, {"fid", VT_I4}, {"pVal", VT_BOOL, PARAM_RETVAL}};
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
constexpr ParamDesc pIdsLong[] = {{"AreaID", VT_I4}, {"ID", VT_I4}, {"pVal", VT_I4, PARAM_RETVAL}};
constexpr ParamDesc pTimeStamp[] = {{"AreaID", VT_I4}, {"ID", VT_I4}, {"datestamp", VT_VARIANT}};
constexpr ParamDesc pTouchObject[] = {{"AreaID", VT_I4, R}, {"FeatureID", VT_I4, R}};

constexpr WORD FUNC = INVOKE_FUNC;

constexpr Member members[] = {
    {"FG_LoadPicklist", DISPID_AUTO, FUNC, pLoadPicklist, &notBuilt},
    {"FG_ShowCard", DISPID_AUTO, FUNC, pShowCard, &notBuilt},
    {"FG_Token", DISPID_AUTO, FUNC, pToken,
     [](void*, const Call& c) {
         return run([&] {
             std::string a = refText(c, 0);
             const std::string token = FGSUPP_MODULE::FG_Token(a, refText(c, 1));
             phrasebook::setTextArg(c.arg(0), a);
             phrasebook::returnText(c, token);
         });
     }},
    {"FG_BadValue", DISPID_AUTO, FUNC, pBadValue, &notBuilt},
    {"FG_Format", DISPID_AUTO, FUNC, pFormat,
     [](void*, const Call& c) {
         return run([&] { phrasebook::returnText(c, FGSUPP_MODULE::FG_Format(c.arg(0), refShort(c, 1))); });
     }},
    {"FG_RefreshList", DISPID_AUTO, FUNC, pRefreshList, &notBuilt},
    {"FG_SetFont", DISPID_AUTO, FUNC, pSetFont, &notBuilt},
    {"AM_SeekFeatureAttrib", DISPID_AUTO, FUNC, pSeek, &notBuilt},
    {"OpenAttribTables", DISPID_AUTO, FUNC, {}, &notBuilt},
    {"CloseAttribTables", DISPID_AUTO, FUNC, {}, &notBuilt},
    {"AttributesRecord", DISPID_AUTO, INVOKE_PROPERTYGET, pRecord, &notBuilt},
    {"amAttrTbl", DISPID_AUTO, INVOKE_PROPERTYGET, pRecord, &notBuilt},
    {"GetTopLevelFeature", DISPID_AUTO, FUNC, pTopLevel,
     [](void*, const Call& c) {
         return run([&] { cm::GetTopLevelFeature(refLong(c, 0), refLong(c, 1), refLong(c, 2), refLong(c, 3)); });
     }},
    {"FeatureParent", DISPID_AUTO, FUNC, pParent,
     [](void*, const Call& c) {
         return run([&] {
             const bool has = cm::FeatureParent(c.i4(0), c.i4(1), refLong(c, 2), refLong(c, 3));
             returnShort(c, has ? -1 : 0);
         });
     }},
    {"FG_Variant", DISPID_AUTO, FUNC, pVariant,
     [](void*, const Call& c) {
         return run([&] {
             FGSUPP_MODULE::FG_Variant(phrasebook::textArg(c.arg(0)), refShort(c, 1)).detach(c.result);
         });
     }},
    {"FG_CommitList", DISPID_AUTO, FUNC, pCommitList, &notBuilt},
    {"FG_FloatIP", DISPID_AUTO, FUNC, pFloatIP, &notBuilt},
    {"FG_AutoIncPicture", DISPID_AUTO, FUNC, pAutoIncPicture, &notBuilt},
    {"FG_DatePicture", DISPID_AUTO, FUNC, pDatePicture, &notBuilt},
    {"FG_DateStamp", DISPID_AUTO, FUNC, pDateStamp, &notBuilt},
    {"FG_HideScroll", DISPID_AUTO, FUNC, pScroll, &notBuilt},
    {"FG_IsDigit", DISPID_AUTO, FUNC, pIsDigit,
     [](void*, const Call& c) { return run([&] { c.return_bool(ATTRMGR_MODULE::FG_IsDigit(refText(c, 0))); }); }},
    {"FG_LoadBmp", DISPID_AUTO, FUNC, pLoadBmp, &notBuilt},
    {"FG_NextAutoIncMode", DISPID_AUTO, FUNC, pNextAutoInc, &notBuilt},
    {"FG_RefreshOption", DISPID_AUTO, FUNC, pRefreshOption, &notBuilt},
    {"FG_ShowScroll", DISPID_AUTO, FUNC, pShowScroll, &notBuilt},
    {"FG_Spin", DISPID_AUTO, FUNC, pSpin, &notBuilt},
    // Nothing the program has ever answered here: callers get a plain 0.
    {"GetAddrSkipValue", DISPID_AUTO, FUNC, pShortResult,
     [](void*, const Call& c) {
         returnShort(c, 0);
         return S_OK;
     }},
    {"AM_GetFieldAttribute", DISPID_AUTO, FUNC, pFieldAttribute,
     [](void*, const Call& c) {
         return run([&] {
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
         return run([&] { cm::CompoundChildrenIterate(refShort(c, 0), c.i4(1), c.i4(2)); });
     }},
    {"CompoundChildrenNext", DISPID_AUTO, FUNC, pNext,
     [](void*, const Call& c) {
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
         return run([&] { TREVAST_MODULE::AddFeatureToDB(refObject(c, 0), Late(c.dispatch(1))); });
     }},
    {"CompoundAddFeature", DISPID_AUTO, FUNC, pCompoundAdd,
     [](void*, const Call& c) {
         return run([&] { cm::CompoundAddFeature(c.i4(0), c.i4(1), c.i4(2), c.i4(3)); });
     }},
    {"CompoundCreate", DISPID_AUTO, FUNC, pIdsLong,
     [](void*, const Call& c) { return run([&] { c.return_i4(cm::CompoundCreate(c.i4(0), c.i4(1))); }); }},
    {"FeatureSetTimeStamp", DISPID_AUTO, FUNC, pTimeStamp,
     [](void*, const Call& c) {
         return run([&] {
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

constexpr auto funcs = describe_members(members);
constexpr InterfaceDesc objectsInterface{"_ObjectsAPI", IID__ObjectsAPI, InterfaceKind::Dual, funcs};

}  // namespace objects_members

namespace objects_library {

constexpr ImplDesc objectsFaces[] = {{&objects_members::objectsInterface, IMPLTYPEFLAG_FDEFAULT}};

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
    static const InterfaceEntry map[] = {own<ObjectsAPI, IDispatch>(IID__ObjectsAPI),
                                         own<ObjectsAPI, IDispatch>(IID_IDispatch)};
    return map;
}

const MemberTable& ObjectsAPI::member_table() {
    static const MemberTable table(objects_members::members, &objects_members::objectsInterface);
    return table;
}

const InterfaceDesc& ObjectsAPI::interface_desc() { return objects_members::objectsInterface; }

const TypeLibDesc& ObjectsAPI::program_library() {
    namespace ol = objects_library;
    static const CoClassDesc classes[] = {
        {"ObjectsAPI", CLSID_ObjectsAPI, false, ol::objectsFaces},
        {"ImpDlgAPI", CLSID_ImpDlgAPI, false, {ol::dialogFaces(), 1}},
        {"DelicateOperation", CLSID_DelicateOperation, true, {ol::delicateFaces(), 1}},
    };
    static const InterfaceDesc* const faces[] = {&objects_members::objectsInterface, &ImpDlgAPI::interface_desc(),
                                                 &DelicateOperation::interface_desc()};
    static const TypeLibDesc library{"OrbelGIS", LIBID_OrbelGISHost, 1, 0, 0x409, "Orbel GIS host classes",
                                     classes, faces};
    return library;
}
