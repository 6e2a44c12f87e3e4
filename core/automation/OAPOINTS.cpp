#include "core/automation/OAPOINTS.h"

#include <memory>

#include "core/automation/OABASE.h"
#include "core/objects/PLHOLDER.h"
#include "platform/com/automation.h"
#include "platform/com/object.h"
#include "platform/com/typelib.h"

namespace com = platform::com;

// File-local names live in their own namespace: the folder compiles in unity batches.
namespace oapoints {
namespace {

class clsMapPoints final
    : public clsAutomationObject<clsMapPoints, IMapPoints, IID_IMapPoints, CLSID_MapPoints> {
public:
    clsMapPoints(clsPointListHolder* holder, bool owns) : m_pHolder(holder), m_bOwns(owns) {}
    ~clsMapPoints() override {
        if (m_bOwns) delete m_pHolder;
    }
    static const com::MemberTable& member_table();
    clsPointListHolder* GetHolder() const { return m_pHolder; }

    HRESULT get_Count(std::int32_t* value) override {
        return Member(value, [&](clsPointList& list) {
            *value = list.GetCount();
            return S_OK;
        });
    }

private:
    // Every member's frame: runs body(clsPointList&) on the held list and answers what it
    // answers; without a holder (or a list in it) "Invalid object", nothing run; E_POINTER
    // for a null result.
    template <class T, class F>
    HRESULT Member(T* out, F&& body) {
        clsMemberFrame frame;
        clsPointList* list = m_pHolder ? m_pHolder->GetMutableList() : nullptr;
        if (!list) return InvalidObject();
        if (!out) return com::E_POINTER;
        return body(*list);
    }

    clsPointListHolder* m_pHolder;
    bool m_bOwns;
};

constexpr com::ParamDesc kRetLong[] = {{"pVal", com::VT_I4, com::PARAM_RETVAL}};

constexpr com::Member kMembers[] = {
    {"Count", com::DISPID_AUTO, com::INVOKE_PROPERTYGET, kRetLong,
     [](void* s, const com::Call& c) {
         std::int32_t value = 0;
         const HRESULT hr = static_cast<clsMapPoints*>(s)->get_Count(&value);
         if (SUCCEEDED(hr)) c.return_i4(value);
         return hr;
     }},
};

constexpr auto kFuncs = com::describe_members(kMembers);
const com::InterfaceDesc kIMapPointsDesc{"IMapPoints", IID_IMapPoints, com::InterfaceKind::Dual, kFuncs};
const com::ImplDesc kMapPointsFaces[] = {{&kIMapPointsDesc, com::IMPLTYPEFLAG_FDEFAULT}};
// Not creatable: collections come from the engine only.
const com::CoClassDesc kMapPointsClassDesc{"MapPoints", CLSID_MapPoints, false, kMapPointsFaces};

const com::MemberTable& clsMapPoints::member_table() {
    static const com::MemberTable table(kMembers, &kIMapPointsDesc);
    return table;
}

const clsOrbelCoreEntry kIMapPointsEntry(kIMapPointsDesc, &clsMapPoints::member_table);
const clsOrbelCoreEntry kMapPointsClassEntry(kMapPointsClassDesc);

}  // namespace

}  // namespace oapoints

IMapPoints* NewMapPoints(clsPointListHolder* holder, bool ownsHolder) {
    return com::make_object<oapoints::clsMapPoints>(holder, ownsHolder).detach();
}

IMapPoints* NewOwnedMapPoints(std::span<const clsDPoint> points) {
    auto holder = std::make_unique<clsPointListHolder>();
    if (holder->Create(static_cast<std::int32_t>(points.size()), points.data()) != PL_DONE) return nullptr;
    IMapPoints* made = NewMapPoints(holder.get(), true);
    if (made) holder.release();
    return made;
}

bool GetPointListOfMapPoints(IMapPoints* points, clsPointListHolder** holder) {
    if (!holder) return false;
    const oapoints::clsMapPoints* collection = ObjectOfClass<oapoints::clsMapPoints>(points);
    if (!collection) return false;
    *holder = collection->GetHolder();
    return true;
}
