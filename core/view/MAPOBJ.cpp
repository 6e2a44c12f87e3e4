/*
 * Builds the shared IMapObject members for the two faces that begin with them, and supplies the
 * inner IMapObject face of a drawn-object wrapper. A call on that face, direct or late-bound, runs
 * a member of clsMapObjectMembers, which asks MemberObject() for the core object at that moment.
 * The late binding table and the type library description come from the same entries, so names,
 * order and parameters agree.
 */
#include "core/view/MAPOBJ.h"

#include "core/automation/OABASE.h"
#include "core/automation/OAWRAP.h"
#include "core/view/MAPOBJ_MEMBERS.h"
#include "platform/com/automation.h"

namespace com = platform::com;

// The header declares both instantiations extern, so units that include only MAPOBJ.h link against
// the code generated here.
template class clsMapObjectMembers<IMapObject>;
template class clsMapObjectMembers<IMapUserObject>;

// ---- The wrappers' inner face ----

namespace mapobject {
namespace {

class clsMapObjectFace final
    : public clsWrapperFace<clsMapObjectFace, com::DispatchImpl<clsMapObjectFace, clsMapObjectMembers<IMapObject>>> {
public:
    clsMapObjectFace(IUnknown* outer, const clsObjectWrapper* wrapper) : clsWrapperFace(outer, wrapper) {}
    ~clsMapObjectFace() override { clsMemberFrame frame; }

    static com::InterfaceMap interface_map() {
        // Both identifiers lead to the same IMapObject pointer, which serves as the IDispatch too
        // because IMapObject derives from it.
        static const com::InterfaceEntry map[] = {
            com::own<clsMapObjectFace, IMapObject>(IID_IMapObject),
            com::own<clsMapObjectFace, IMapObject>(com::IID_IDispatch),
        };
        return map;
    }
    static const com::MemberTable& member_table();

protected:
    clsDrawnObject* MemberObject() const override { return FaceObject(); }
};

constexpr auto kFuncs = com::describe_members(Entries<clsMapObjectFace>());

const com::InterfaceDesc kIMapObjectDesc{"IMapObject", IID_IMapObject, com::InterfaceKind::Dual, kFuncs};
const com::ImplDesc kMapObjectFaces[] = {{&kIMapObjectDesc, com::IMPLTYPEFLAG_FDEFAULT}};
// Not creatable: a drawn object hands out its own wrapper.
const com::CoClassDesc kMapObjectClassDesc{"MapObject", CLSID_MapObject, false, kMapObjectFaces,
                                            "Every object in the geographic database is a MapObject."};
// The function is handed over, not the table, since the table is a static inside it that is built
// at the first call.
const clsOrbelCoreEntry kIMapObjectEntry(kIMapObjectDesc, &clsMapObjectFace::member_table);
const clsOrbelCoreEntry kMapObjectClassEntry(kMapObjectClassDesc);

const com::MemberTable& clsMapObjectFace::member_table() {
    static const com::MemberTable table(MapObjectMemberEntries<clsMapObjectFace>(), &kIMapObjectDesc);
    return table;
}

}  // namespace
}  // namespace mapobject

std::span<const com::FuncDesc> MapObjectFuncDescs() { return mapobject::kFuncs; }

IUnknown* NewMapObjectFace(IUnknown* outer, const clsObjectWrapper* wrapper) {
    if (!outer || !wrapper) return nullptr;
    return com::make_inner<mapobject::clsMapObjectFace>(outer, wrapper);
}
