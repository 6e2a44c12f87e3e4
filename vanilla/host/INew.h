// INew: the newer host object (IOrbelGIS) that start-up makes once beside the application
// object, for clients outside the extension mechanism. It keeps nothing: each member forwards
// to the main program's operation on the active view or the map document. Its default face
// _INew answers five of them again under "IOrbelGIS_" names (late bound only).
#pragma once

#include "ifaces/HOSTOBJLIB.h"
#include "platform/com/automation.h"
#include "platform/com/object.h"
#include "platform/com/typelib.h"

inline constexpr platform::com::IID IID__INew{
    0x8E41B6D2, 0x74C0, 0x4A3E, {0xB1, 0x9F, 0x26, 0x5D, 0xE8, 0x0C, 0x43, 0x7A}};
inline constexpr platform::com::CLSID CLSID_INew{
    0x84DD6594, 0xB30E, 0x4704, {0x98, 0x23, 0xE0, 0x8A, 0x20, 0x35, 0xD6, 0x3D}};

class INew final : public platform::com::ObjectBase<INew, platform::com::DispatchImpl<INew, IOrbelGIS>> {
public:
    static platform::com::InterfaceMap interface_map();
    // IOrbelGIS's members in slot order, then _INew's aliases.
    static const platform::com::MemberTable& member_table();
    // _INew (the aliases).
    static const platform::com::InterfaceDesc& interface_desc();
    // The host objects library: IOrbelGIS, _INew and the class.
    static const platform::com::TypeLibDesc& type_library();

    HRESULT DrawMarquee(VARIANT_BOOL enable, IDispatch* client) override;
    HRESULT PanToFeature(std::int32_t& AreaID, std::int32_t& FeatureID) override;
    HRESULT ShowFeatureEnquiry(std::int32_t& AreaID, std::int32_t& FeatureID) override;
    HRESULT BlinkFeature(std::int32_t& AreaID, std::int32_t& FeatureID) override;
    HRESULT get_Document(IDispatch** document) override;
    HRESULT AreaTableName(std::int32_t& AreaID, BSTR* name) override;
};
