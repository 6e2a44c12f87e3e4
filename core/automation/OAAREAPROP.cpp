/*
 * Publishes one area display record of a view as an automation object, with its member code taken
 * wholly from the shared display-record template. Static entries put the interface and the class
 * into the core type library at load, and the factory at the end makes the objects over a given
 * view.
 */
#include "core/automation/OAAREAPROP.h"

#include "core/automation/OAVIEWRECORD.h"
#include "core/document/ACTX.h"
#include "platform/com/automation.h"
#include "platform/com/typelib.h"

namespace com = platform::com;

// File-local names live in their own namespace: the folder compiles in unity batches.
namespace oaareaprop {
namespace {

// Every member is the shared one of a display record.
class clsMapAreaProperty final
    : public clsViewRecordObject<clsMapAreaProperty, IMapAreaProperty, IID_IMapAreaProperty, CLSID_MapAreaProperty,
                                 std::int32_t, clsAreaProperty, &clsCoreView::FindAreaProperty,
                                 &clsCoreView::SetAreaProperty> {
public:
    static const com::MemberTable& member_table();
};

constexpr auto kMembers = oaviewrecord::SharedMembers<clsMapAreaProperty>();

constexpr auto kFuncs = com::describe_members(kMembers);
// The registry keeps this description's address and the member table refers to it too, so it has
// to live as long as the module.
const com::InterfaceDesc kIMapAreaPropertyDesc{"IMapAreaProperty", IID_IMapAreaProperty, com::InterfaceKind::Dual,
                                               kFuncs};
const com::ImplDesc kMapAreaPropertyFaces[] = {{&kIMapAreaPropertyDesc, com::IMPLTYPEFLAG_FDEFAULT}};
// Not creatable: the view's members hand these out.
const com::CoClassDesc kMapAreaPropertyClassDesc{"MapAreaProperty", CLSID_MapAreaProperty, false,
                                                 kMapAreaPropertyFaces};

// The entry reads the description's name at once to find its sorted place, so the description must
// be defined above it. The table function is only stored here, not called.
const clsOrbelCoreEntry kIMapAreaPropertyEntry(kIMapAreaPropertyDesc, &clsMapAreaProperty::member_table);
const clsOrbelCoreEntry kMapAreaPropertyClassEntry(kMapAreaPropertyClassDesc);

const com::MemberTable& clsMapAreaProperty::member_table() {
    static const com::MemberTable table(kMembers, &kIMapAreaPropertyDesc);
    return table;
}

}  // namespace
}  // namespace oaareaprop

IMapAreaProperty* NewMapAreaProperty(std::int32_t areaID, const clsAreaProperty& record, clsCoreView* view) {
    // The lambda captures the arguments by reference, so it must run before this call returns.
    return NewAutomationObject<oaareaprop::clsMapAreaProperty>(
        [&](oaareaprop::clsMapAreaProperty& object) { object.Attach(areaID, record, view); });
}
