// ObjectsAPI: the attribute-form and feature-record operations of the main program for
// extensions (_ObjectsAPI, its members in the order extensions were built against). It
// keeps nothing: each member forwards to the operation of its name with the arguments it
// was given, and passes on its failures. Served by name through its member table and through
// the vtable, which runs the same invokers. A control
// an extension hands in is a face the program made of one of its own controls (a form's
// control reached by name); Nothing answers 91, an object the program did not make 424 and a
// control of another kind 13. The attribute record is a face sharing the program's current
// attribute recordset.
#pragma once

#include <cstdint>

#include "platform/com/automation.h"
#include "platform/com/object.h"
#include "platform/com/typelib.h"

inline constexpr platform::com::IID IID__ObjectsAPI{
    0xCB2A5F17, 0x5DF2, 0x479E, {0xAE, 0xCB, 0x84, 0x2A, 0xED, 0x08, 0xA7, 0xF0}};
inline constexpr platform::com::CLSID CLSID_ObjectsAPI{
    0x566A701E, 0x47A6, 0x4BE0, {0xA2, 0x19, 0x90, 0x30, 0x93, 0x3F, 0x25, 0x3E}};
inline constexpr platform::com::GUID LIBID_OrbelGISHost{
    0x3799D00A, 0x6BB8, 0x4484, {0x87, 0xD4, 0xB4, 0xB4, 0x3C, 0xD0, 0x68, 0xE5}};

// _ObjectsAPI, the class's default dual interface: its members in vtable order, each
// (member name, parameters; a result is the last pointer).
#define OBJECTSAPI_MEMBERS(X) \
    X(FG_LoadPicklist, (platform::com::IDispatch** ListCtrl, std::int32_t ListID)) \
    X(FG_ShowCard, (platform::com::IDispatch** card, platform::com::IDispatch** topCard, platform::com::IDispatch** SBar)) \
    X(FG_Token, (platform::com::BSTR* a, platform::com::BSTR* t, platform::com::BSTR* pVal)) \
    X(FG_BadValue, (platform::com::IDispatch** c, std::int16_t* iptype, VARIANT* LLimit, VARIANT ULimit, std::int16_t* pVal)) \
    X(FG_Format, (VARIANT v, std::int16_t* iptype, platform::com::BSTR* pVal)) \
    X(FG_RefreshList, (platform::com::IDispatch** ListCtrl, VARIANT fld, VARIANT_BOOL* editable, std::int16_t IndexType, std::int32_t ListID)) \
    X(FG_SetFont, (platform::com::IDispatch** c, platform::com::BSTR Font)) \
    X(AM_SeekFeatureAttrib, (platform::com::BSTR TableName, std::int32_t AreaID, std::int32_t FeatureID, VARIANT_BOOL CreateIfReqd, VARIANT_BOOL MakeCurrent, VARIANT_BOOL* pVal)) \
    X(OpenAttribTables, ()) \
    X(CloseAttribTables, ()) \
    X(AttributesRecord, (platform::com::IDispatch** pVal)) \
    X(amAttrTbl, (platform::com::IDispatch** pVal)) \
    X(GetTopLevelFeature, (std::int32_t* aid, std::int32_t* fid, std::int32_t* tlAID, std::int32_t* tlFID)) \
    X(FeatureParent, (std::int32_t AreaID, std::int32_t FeatureID, std::int32_t* ParentAreaID, std::int32_t* parentFeatureID, std::int16_t* pVal)) \
    X(FG_Variant, (platform::com::BSTR t, std::int16_t* iptype, VARIANT* pVal)) \
    X(FG_CommitList, (platform::com::IDispatch** ListCtrl, std::int16_t* IndexType, std::int32_t* ListID)) \
    X(FG_FloatIP, (std::int16_t* Index, std::int16_t* MyIndex, platform::com::IDispatch** parent, std::int16_t* iptype, VARIANT LLimit, VARIANT ULimit)) \
    X(FG_AutoIncPicture, (platform::com::IDispatch** PicCtrl, platform::com::BSTR FormName, platform::com::BSTR fieldName)) \
    X(FG_DatePicture, (platform::com::IDispatch** PicCtrl, VARIANT_BOOL* DateOnly)) \
    X(FG_DateStamp, (std::int16_t* Index, std::int16_t* MyIndex, platform::com::IDispatch** parent, VARIANT_BOOL* DateOnly)) \
    X(FG_HideScroll, (platform::com::IDispatch** SBar)) \
    X(FG_IsDigit, (platform::com::BSTR* c, VARIANT_BOOL* pVal)) \
    X(FG_LoadBmp, (platform::com::IDispatch** c, platform::com::IDispatch** bmp)) \
    X(FG_NextAutoIncMode, (std::int16_t* Index, std::int16_t* MyIndex, platform::com::IDispatch** AutoIncCtrl, platform::com::BSTR TableName, platform::com::BSTR fieldName)) \
    X(FG_RefreshOption, (platform::com::IDispatch** OptCtrl, VARIANT* fld, std::int16_t IndexType, std::int32_t ListID)) \
    X(FG_ShowScroll, (platform::com::IDispatch** SBar, std::int32_t minVal, std::int32_t maxVal)) \
    X(FG_Spin, (std::int16_t* Index, std::int16_t* MyIndex, platform::com::IDispatch** parent, VARIANT delta, std::int32_t MinV, std::int32_t MaxV)) \
    X(GetAddrSkipValue, (std::int16_t* pVal)) \
    X(AM_GetFieldAttribute, (platform::com::BSTR* TableName, platform::com::BSTR fieldName, platform::com::BSTR* pVal)) \
    X(GetFormNameForFeature, (std::int32_t* aid, std::int32_t* fid, platform::com::BSTR* pVal)) \
    X(RecodeFeature, (platform::com::IDispatch** Ftr, std::int32_t* AreaID, std::int32_t* ID, std::int32_t newLayer)) \
    X(FeatureExists, (std::int32_t AreaID, std::int32_t ID, VARIANT_BOOL* pVal)) \
    X(FeatureIsDeleted, (platform::com::IDispatch** Ftr, std::int32_t aid, std::int32_t fid, VARIANT_BOOL* pVal)) \
    X(FeatureDelete, (std::int32_t AreaID, std::int32_t ID)) \
    X(FeatureDestroy, (std::int32_t AreaID, std::int32_t ID)) \
    X(SetFeatureFlags, (platform::com::IDispatch** Ftr, std::int32_t* AreaID, std::int32_t* FtrID, std::int16_t* Flags)) \
    X(FeatureIsCompound, (std::int32_t AreaID, std::int32_t ID, VARIANT_BOOL* pVal)) \
    X(CompoundChildrenIterate, (std::int16_t* context, std::int32_t AreaID, std::int32_t ObjectID)) \
    X(CompoundChildrenNext, (std::int16_t* context, std::int32_t* AreaID, std::int32_t* FeatureID, VARIANT_BOOL* pVal)) \
    X(CompoundChildrenStop, (std::int16_t* context)) \
    X(CompoundChildrenCount, (std::int32_t AreaID, std::int32_t ID, std::int16_t* pVal)) \
    X(GetFeatureFlags, (platform::com::IDispatch** Ftr, std::int32_t* AreaID, std::int32_t* FtrID, std::int16_t* pVal)) \
    X(AddFeatureToDB, (platform::com::IDispatch** f, platform::com::IDispatch* p)) \
    X(CompoundAddFeature, (std::int32_t ObjectAreaID, std::int32_t ObjectID, std::int32_t FeatureAreaID, std::int32_t FeatureID)) \
    X(CompoundCreate, (std::int32_t AreaID, std::int32_t ID, std::int32_t* pVal)) \
    X(FeatureSetTimeStamp, (std::int32_t AreaID, std::int32_t ID, VARIANT datestamp)) \
    X(FeatureTouch, (std::int32_t AreaID, std::int32_t ID)) \
    X(FeatureClassID, (std::int32_t AreaID, std::int32_t ID, std::int32_t* pVal)) \
    X(TouchObject, (std::int32_t* AreaID, std::int32_t* FeatureID))

#define OBJECTSAPI_DECLARE(name, params) virtual platform::com::HRESULT name params = 0;
struct _ObjectsAPI : platform::com::IDispatch {
    OBJECTSAPI_MEMBERS(OBJECTSAPI_DECLARE)
};
#undef OBJECTSAPI_DECLARE

// The members' names in vtable order, which the member table keeps.
#define OBJECTSAPI_NAME(name, params) #name,
inline constexpr const char* kObjectsAPINames[] = {OBJECTSAPI_MEMBERS(OBJECTSAPI_NAME)};
#undef OBJECTSAPI_NAME

class ObjectsAPI final
    : public platform::com::ObjectBase<ObjectsAPI, platform::com::DispatchImpl<ObjectsAPI, _ObjectsAPI>> {
public:
#define OBJECTSAPI_OVERRIDE(name, params) platform::com::HRESULT name params override;
    OBJECTSAPI_MEMBERS(OBJECTSAPI_OVERRIDE)
#undef OBJECTSAPI_OVERRIDE

    static platform::com::InterfaceMap interface_map();
    static const platform::com::MemberTable& member_table();
    static const platform::com::InterfaceDesc& interface_desc();
    // The program's own library of these classes: ObjectsAPI, ImpDlgAPI (both made by the
    // application object) and the creatable DelicateOperation, each with its default face.
    static const platform::com::TypeLibDesc& program_library();
};
