/*
 * Publishes a polygon region as an automation object and gives the engine the region back from
 * such an object. The object holds either a plain pointer, owned or borrowed, or a function that
 * finds the region anew at each call. Members run inside one common frame that checks for a region
 * before doing anything.
 */
#include "core/automation/OAREGION.h"

#include <utility>

#include "core/automation/OABASE.h"
#include "core/automation/OAINVOKE.h"
#include "core/objects/PREGION.h"
#include "platform/com/automation.h"
#include "platform/com/object.h"
#include "platform/com/typelib.h"

namespace com = platform::com;

// File-local names live in their own namespace: the folder compiles in unity batches.
namespace oaregion {
namespace {

class clsMapPolyRegion final
    : public clsAutomationObject<clsMapPolyRegion, IMapPolyRegion, IID_IMapPolyRegion, CLSID_MapPolyRegion> {
public:
    // With owns set, the region is deleted with this object, so nobody else may delete it. A null
    // region is allowed: members then answer "Invalid object".
    clsMapPolyRegion(clsPolyRegion* region, bool owns) : m_pRegion(region), m_bOwns(owns) {}
    // This form never owns what the function finds, and m_pRegion stays null.
    explicit clsMapPolyRegion(std::function<clsPolyRegion*()> find)
        : m_pRegion(nullptr), m_bOwns(false), m_Find(std::move(find)) {}
    ~clsMapPolyRegion() override {
        clsMemberFrame frame;
        if (m_bOwns) delete m_pRegion;
    }
    static const com::MemberTable& member_table();
    // The finder wins when there is one. An empty function falls back to the null pointer, so the
    // object behaves as one without a region.
    clsPolyRegion* GetRegion() const { return m_Find ? m_Find() : m_pRegion; }

    HRESULT get_IsEmpty(VARIANT_BOOL* pVal) override {
        return Member(pVal, [&](clsPolyRegion& region) {
            *pVal = ToVariantBool(region.IsEmpty());
            return S_OK;
        });
    }

private:
    // Every member's frame: without a region "Invalid object", nothing run; E_POINTER for a
    // null result.
    template <class T, class F>
    HRESULT Member(T* out, F&& body) {
        clsMemberFrame frame;
        clsPolyRegion* region = GetRegion();
        // The region is tested before the result pointer, so a call that lacks both gets "Invalid
        // object" and not E_POINTER.
        if (!region) return InvalidObject();
        if (!out) return com::E_POINTER;
        return body(*region);
    }

    clsPolyRegion* m_pRegion;
    bool m_bOwns;
    std::function<clsPolyRegion*()> m_Find;  // set for a region its owner may drop
};

using D = clsMapPolyRegion;

constexpr com::ParamDesc kRetBool[] = {{"pVal", com::VT_BOOL, com::PARAM_RETVAL}};

constexpr com::Member kMembers[] = {
    {"IsEmpty", com::DISPID_AUTO, com::INVOKE_PROPERTYGET, kRetBool, &oainvoke::Gives<&D::get_IsEmpty, com::VT_BOOL>},
};

constexpr auto kFuncs = com::describe_members(kMembers);
const com::InterfaceDesc kIMapPolyRegionDesc{"IMapPolyRegion", IID_IMapPolyRegion, com::InterfaceKind::Dual, kFuncs};
const com::ImplDesc kMapPolyRegionFaces[] = {{&kIMapPolyRegionDesc, com::IMPLTYPEFLAG_FDEFAULT}};
// Not creatable: regions come from the engine only.
const com::CoClassDesc kMapPolyRegionClassDesc{"MapPolyRegion", CLSID_MapPolyRegion, false, kMapPolyRegionFaces};

// The description has to be defined above its entry, because static objects in one file are
// constructed in order.
const clsOrbelCoreEntry kIMapPolyRegionEntry(kIMapPolyRegionDesc, &clsMapPolyRegion::member_table);
const clsOrbelCoreEntry kMapPolyRegionClassEntry(kMapPolyRegionClassDesc);

const com::MemberTable& clsMapPolyRegion::member_table() {
    static const com::MemberTable table(kMembers, &kIMapPolyRegionDesc);
    return table;
}

}  // namespace
}  // namespace oaregion

IMapPolyRegion* NewMapPolyRegion(clsPolyRegion* region, bool ownsRegion) {
    return com::make_object<oaregion::clsMapPolyRegion>(region, ownsRegion).detach();
}

IMapPolyRegion* NewMapPolyRegionOf(std::function<clsPolyRegion*()> find) {
    return com::make_object<oaregion::clsMapPolyRegion>(std::move(find)).detach();
}

// The pointer is not counted. An owned region dies with the object's last reference, so the caller
// must keep the object while using the region.
clsPolyRegion* GetRegionOfMapPolyRegion(IUnknown* object) {
    const oaregion::clsMapPolyRegion* found = ObjectOfClass<oaregion::clsMapPolyRegion>(object);
    return found ? found->GetRegion() : nullptr;
}
