#include "core/automation/OAAREAPROP.h"

#include "core/automation/OAINVOKE.h"
#include "core/automation/OAVIEWRECORD.h"
#include "core/document/ACTX.h"
#include "platform/com/automation.h"
#include "platform/com/typelib.h"

namespace com = platform::com;

// File-local names live in their own namespace: the folder compiles in unity batches.
namespace oaareaprop {
namespace {

class clsMapAreaProperty final
    : public clsViewRecordObject<clsMapAreaProperty, IMapAreaProperty, IID_IMapAreaProperty, CLSID_MapAreaProperty,
                                 std::int32_t, clsAreaProperty, &clsCoreView::FindAreaProperty,
                                 &clsCoreView::SetAreaProperty> {
public:
    static const com::MemberTable& member_table();

    HRESULT get_Visible(VARIANT_BOOL* pVal) override {
        return Get(pVal, [](const clsAreaProperty& r) { return ToVariantBool(r.Visible != 0); });
    }
    HRESULT put_Visible(VARIANT_BOOL value) override {
        return Put([&](clsAreaProperty& r) { r.SetVisible(FromVariantBool(value)); }, Redraw::Yes);
    }
    HRESULT get_Active(VARIANT_BOOL* pVal) override {
        return Get(pVal, [](const clsAreaProperty& r) { return ToVariantBool(r.Active != 0); });
    }
    HRESULT put_Active(VARIANT_BOOL value) override {
        return Put([&](clsAreaProperty& r) { r.Active = FromVariantBool(value) ? 1 : 0; });
    }
    HRESULT get_MinScale(std::int32_t* pVal) override {
        return Get(pVal, [](const clsAreaProperty& r) { return r.MinScale; });
    }
    HRESULT put_MinScale(std::int32_t value) override {
        return Put([&](clsAreaProperty& r) { r.MinScale = value; });
    }
    HRESULT get_MaxScale(std::int32_t* pVal) override {
        return Get(pVal, [](const clsAreaProperty& r) { return r.MaxScale; });
    }
    HRESULT put_MaxScale(std::int32_t value) override {
        return Put([&](clsAreaProperty& r) { r.MaxScale = value; });
    }
};

using D = clsMapAreaProperty;
constexpr auto GET = com::INVOKE_PROPERTYGET;
constexpr auto PUT = com::INVOKE_PROPERTYPUT;
constexpr auto AUTO = com::DISPID_AUTO;
using oainvoke::Gives;
using oainvoke::Takes;

constexpr com::ParamDesc kRetBool[] = {{"pVal", com::VT_BOOL, com::PARAM_RETVAL}};
constexpr com::ParamDesc kRetLong[] = {{"pVal", com::VT_I4, com::PARAM_RETVAL}};
constexpr com::ParamDesc kBool[] = {{"newVal", com::VT_BOOL}};
constexpr com::ParamDesc kLong[] = {{"newVal", com::VT_I4}};

constexpr com::Member kMembers[] = {
    {"Visible", AUTO, GET, kRetBool, &Gives<&D::get_Visible, com::VT_BOOL>},
    {"Visible", AUTO, PUT, kBool, &Takes<&D::put_Visible, com::VT_BOOL>},
    {"Active", AUTO, GET, kRetBool, &Gives<&D::get_Active, com::VT_BOOL>},
    {"Active", AUTO, PUT, kBool, &Takes<&D::put_Active, com::VT_BOOL>},
    {"MinScale", AUTO, GET, kRetLong, &Gives<&D::get_MinScale, com::VT_I4>},
    {"MinScale", AUTO, PUT, kLong, &Takes<&D::put_MinScale, com::VT_I4>},
    {"MaxScale", AUTO, GET, kRetLong, &Gives<&D::get_MaxScale, com::VT_I4>},
    {"MaxScale", AUTO, PUT, kLong, &Takes<&D::put_MaxScale, com::VT_I4>},
};

constexpr auto kFuncs = com::describe_members(kMembers);
const com::InterfaceDesc kIMapAreaPropertyDesc{"IMapAreaProperty", IID_IMapAreaProperty, com::InterfaceKind::Dual,
                                               kFuncs};
const com::ImplDesc kMapAreaPropertyFaces[] = {{&kIMapAreaPropertyDesc, com::IMPLTYPEFLAG_FDEFAULT}};
// Not creatable: the view's members hand these out.
const com::CoClassDesc kMapAreaPropertyClassDesc{"MapAreaProperty", CLSID_MapAreaProperty, false,
                                                 kMapAreaPropertyFaces};

const clsOrbelCoreEntry kIMapAreaPropertyEntry(kIMapAreaPropertyDesc, &clsMapAreaProperty::member_table);
const clsOrbelCoreEntry kMapAreaPropertyClassEntry(kMapAreaPropertyClassDesc);

const com::MemberTable& clsMapAreaProperty::member_table() {
    static const com::MemberTable table(kMembers, &kIMapAreaPropertyDesc);
    return table;
}

}  // namespace
}  // namespace oaareaprop

IMapAreaProperty* NewMapAreaProperty(std::int32_t areaID, const clsAreaProperty& record, clsCoreView* view) {
    return NewAutomationObject<oaareaprop::clsMapAreaProperty>(
        [&](oaareaprop::clsMapAreaProperty& object) { object.Attach(areaID, record, view); });
}
