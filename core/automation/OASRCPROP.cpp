/*
 * Publishes a view's display settings for one data source as a COM object. The shared base handles
 * the link to the view and the members common to display records, and this code adds Priority and
 * OverrideMask. NewMapDatasourceProperty attaches the source ID, the record and the view before
 * the object is handed out, and the member table joins both groups for dispatch and type
 * information.
 */
#include "core/automation/OASRCPROP.h"

#include "core/automation/OAVIEWRECORD.h"
#include "core/document/ACTX.h"
#include "platform/com/automation.h"
#include "platform/com/typelib.h"

namespace com = platform::com;

// File-local names live in their own namespace: the folder compiles in unity batches.
namespace oasrcprop {
namespace {

// The class has no published identifier: this one is ours, for the object's identity only.
// The library describes the interface alone.
constexpr CLSID CLSID_MapDatasourceProperty{0x7D3E51A2, 0x4C8B, 0x4F06,
                                            {0xA9, 0x5E, 0x21, 0xC4, 0x8F, 0x30, 0x6B, 0x1D}};

// The template arguments tie the base to this kind of record: a 16-bit source ID as the key, and
// the two clsCoreView functions that find and set the record under it.
class clsMapDatasourceProperty final
    : public clsViewRecordObject<clsMapDatasourceProperty, IMapDatasourceProperty, IID_IMapDatasourceProperty,
                                 CLSID_MapDatasourceProperty, std::uint16_t, clsDatasourceProperty,
                                 &clsCoreView::FindDatasourceProperty, &clsCoreView::SetDatasourceProperty> {
public:
    static const com::MemberTable& member_table();

    // Visible, Active and the scales are the shared members of a display record.
    HRESULT get_Priority(std::int16_t* pVal) override {
        return Get(pVal, [](const clsDatasourceProperty& r) { return r.Priority; });
    }
    HRESULT put_Priority(std::int16_t value) override {
        return Put([&](clsDatasourceProperty& r) { r.Priority = value; });
    }
    HRESULT get_OverrideMask(std::int32_t* pVal) override {
        // The cast keeps the bits, so a mask with bit 31 set reads as a negative number.
        return Get(pVal, [](const clsDatasourceProperty& r) { return static_cast<std::int32_t>(r.OverrideMask); });
    }
    HRESULT put_OverrideMask(std::int32_t value) override {
        return Put([&](clsDatasourceProperty& r) {
            // Bits outside DATASOURCE_PROPERTY_OVERRIDES are dropped without an error, so the
            // value read back can differ from the one put: -1 stores exactly that constant.
            r.OverrideMask = static_cast<std::uint32_t>(value) & DATASOURCE_PROPERTY_OVERRIDES;
        });
    }
};

using D = clsMapDatasourceProperty;
using namespace oainvoke::kinds;
using oainvoke::Gives;
using oainvoke::Takes;
using namespace oaviewrecord;

constexpr com::Member kOwnMembers[] = {
    {"Priority", AUTO, GET, kRetShort, &Gives<&D::get_Priority, com::VT_I2>},
    {"Priority", AUTO, PUT, kShort, &Takes<&D::put_Priority, com::VT_I2>},
    {"OverrideMask", AUTO, GET, kRetLong, &Gives<&D::get_OverrideMask, com::VT_I4>},
    {"OverrideMask", AUTO, PUT, kLong, &Takes<&D::put_OverrideMask, com::VT_I4>},
};
// The shared members come first and the two own ones last. This order goes into the description of
// a dual interface, so it must match the slots.
constexpr auto kMembers = Joined(SharedMembers<D>(), std::to_array(kOwnMembers));

constexpr auto kFuncs = com::describe_members(kMembers);
const com::InterfaceDesc kIMapDatasourcePropertyDesc{"IMapDatasourceProperty", IID_IMapDatasourceProperty,
                                                     com::InterfaceKind::Dual, kFuncs};

const clsOrbelCoreEntry kIMapDatasourcePropertyEntry(kIMapDatasourcePropertyDesc,
                                                     &clsMapDatasourceProperty::member_table);

const com::MemberTable& clsMapDatasourceProperty::member_table() {
    // Built at the first call and then shared by all objects of the class.
    static const com::MemberTable table(kMembers, &kIMapDatasourcePropertyDesc);
    return table;
}

}  // namespace
}  // namespace oasrcprop

// The view must be attached here, as the object has no other way to learn which view and source it
// speaks for.
IMapDatasourceProperty* NewMapDatasourceProperty(std::uint16_t sourceID, const clsDatasourceProperty& record,
                                                 clsCoreView* view) {
    return NewAutomationObject<oasrcprop::clsMapDatasourceProperty>(
        [&](oasrcprop::clsMapDatasourceProperty& object) { object.Attach(sourceID, record, view); });
}
