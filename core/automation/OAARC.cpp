#include "core/automation/OAARC.h"

#include <vector>

#include "core/automation/OABASE.h"
#include "core/automation/OAFTR_ANNOT.h"
#include "core/automation/OAINVOKE.h"
#include "core/automation/OAWRAP.h"
#include "core/objects/CIRCARC.h"
#include "core/view/MAPOBJ_MEMBERS.h"
#include "platform/com/automation.h"

namespace com = platform::com;

template class clsMapObjectMembers<IMapCircularArc>;

namespace maparc {
namespace {

// The wrapper may be moved to an object of another class (a mutation's replacement): the arc
// members then have nothing to act on.
clsCircularArc* ArcOf(clsDrawnObject* object) {
    return object && object->IsKindOf(CLASSID_CIRCULAR_ARC) ? static_cast<clsCircularArc*>(object) : nullptr;
}

// The arc members are the feature face's (one conversion of units and angles for both).
class clsMapCircularArcFace final
    : public clsWrapperFace<clsMapCircularArcFace,
                            com::DispatchImpl<clsMapCircularArcFace, clsMapObjectMembers<IMapCircularArc>>> {
public:
    clsMapCircularArcFace(IUnknown* outer, const clsObjectWrapper* wrapper) : clsWrapperFace(outer, wrapper) {}
    ~clsMapCircularArcFace() override { clsMemberFrame frame; }

    HRESULT get_Radius(double* pVal) override {
        return mapobject::OnObject(Arc(), pVal, [&](clsCircularArc& a) { return ftrannot::GetRadius(a, pVal); });
    }
    HRESULT put_Radius(double value) override {
        return mapobject::OnObject(Arc(), [&](clsCircularArc& a) { return ftrannot::SetRadius(a, value); });
    }
    HRESULT get_StartAngle(double* pVal) override {
        return mapobject::OnObject(Arc(), pVal, [&](clsCircularArc& a) { return ftrannot::GetStartAngle(a, pVal); });
    }
    HRESULT put_StartAngle(double value) override {
        return mapobject::OnObject(Arc(), [&](clsCircularArc& a) { return ftrannot::SetStartAngle(a, value); });
    }
    HRESULT get_SweepAngle(double* pVal) override {
        return mapobject::OnObject(Arc(), pVal, [&](clsCircularArc& a) { return ftrannot::GetSweepAngle(a, pVal); });
    }
    HRESULT put_SweepAngle(double value) override {
        return mapobject::OnObject(Arc(), [&](clsCircularArc& a) { return ftrannot::SetSweepAngle(a, value); });
    }

    static com::InterfaceMap interface_map() {
        static const com::InterfaceEntry map[] = {
            com::own<clsMapCircularArcFace, IMapCircularArc>(IID_IMapCircularArc),
            com::own<clsMapCircularArcFace, IMapCircularArc>(IID_IMapObject),
            com::own<clsMapCircularArcFace, IMapCircularArc>(com::IID_IDispatch),
        };
        return map;
    }
    static const com::MemberTable& member_table();

protected:
    clsDrawnObject* MemberObject() const override { return FaceObject(); }

private:
    clsCircularArc* Arc() const { return ArcOf(FaceObject()); }
};

class clsMapArcTransfer final : public clsWrapperFace<clsMapArcTransfer, IMapTransferArc> {
public:
    clsMapArcTransfer(IUnknown* outer, const clsObjectWrapper* wrapper) : clsWrapperFace(outer, wrapper) {}
    ~clsMapArcTransfer() override { clsMemberFrame frame; }

    HRESULT Reserved1(clsDPoint) override { return NotBuilt(); }
    HRESULT Reserved2(std::int32_t) override { return NotBuilt(); }
    HRESULT Reserved3(double) override { return NotBuilt(); }
    HRESULT Reserved4(std::int32_t) override { return NotBuilt(); }
    HRESULT Reserved5(double) override { return NotBuilt(); }
    HRESULT Reserved6(double) override { return NotBuilt(); }

    static com::InterfaceMap interface_map() {
        static const com::InterfaceEntry map[] = {
            com::own<clsMapArcTransfer, IMapTransferArc>(IID_IMapTransferArc),
        };
        return map;
    }

private:
    static HRESULT NotBuilt() {
        clsMemberFrame frame;
        return com::E_NOTIMPL;
    }
};

// ---- Late binding and the type library ----

using D = clsMapCircularArcFace;
using namespace oainvoke::kinds;
using oainvoke::Gives;
using oainvoke::Takes;
using oainvoke::params::kDouble;
using oainvoke::params::kRetDouble;

constexpr DISPID kRadiusID = 27, kStartAngleID = 28, kSweepAngleID = 29;
constexpr const char* kRadiusHelp = "Set/returns the arc radius.";
constexpr const char* kStartAngleHelp = "Sets/returns the arc start angle.";
constexpr const char* kSweepAngleHelp = "Sets/returns the arc sweep angle.";

const com::Member kOwnMembers[] = {
    {"Radius", kRadiusID, GET, kRetDouble, &Gives<&D::get_Radius, com::VT_R8>},
    {"Radius", kRadiusID, PUT, kDouble, &Takes<&D::put_Radius, com::VT_R8>},
    {"StartAngle", kStartAngleID, GET, kRetDouble, &Gives<&D::get_StartAngle, com::VT_R8>},
    {"StartAngle", kStartAngleID, PUT, kDouble, &Takes<&D::put_StartAngle, com::VT_R8>},
    {"SweepAngle", kSweepAngleID, GET, kRetDouble, &Gives<&D::get_SweepAngle, com::VT_R8>},
    {"SweepAngle", kSweepAngleID, PUT, kDouble, &Takes<&D::put_SweepAngle, com::VT_R8>},
};
const char* const kOwnHelp[] = {kRadiusHelp,     kRadiusHelp,     kStartAngleHelp,
                                kStartAngleHelp, kSweepAngleHelp, kSweepAngleHelp};
static_assert(std::size(kOwnHelp) == std::size(kOwnMembers));

// IMapObject's entries first, so slot order and identifiers follow the face. Made on first
// use: the table may be asked for before this unit's statics are.
const std::vector<com::Member>& AllMembers() {
    static const std::vector<com::Member> all = [] {
        const std::span<const com::Member> shared = MapObjectMemberEntries<D>();
        std::vector<com::Member> out(shared.begin(), shared.end());
        out.insert(out.end(), std::begin(kOwnMembers), std::end(kOwnMembers));
        return out;
    }();
    return all;
}

const std::vector<com::FuncDesc>& AllFuncs() {
    static const std::vector<com::FuncDesc> funcs = [] {
        const std::span<const com::FuncDesc> shared = MapObjectFuncDescs();
        std::vector<com::FuncDesc> out(shared.begin(), shared.end());
        for (std::size_t i = 0; i < std::size(kOwnMembers); ++i) {
            const com::Member& m = kOwnMembers[i];
            out.push_back({m.name, m.id, m.kind, m.params, kOwnHelp[i]});
        }
        return out;
    }();
    return funcs;
}

const com::InterfaceDesc kIMapCircularArcDesc{"IMapCircularArc", IID_IMapCircularArc, com::InterfaceKind::Dual,
                                              AllFuncs()};
const com::ImplDesc kMapCircularArcFaces[] = {{&kIMapCircularArcDesc, com::IMPLTYPEFLAG_FDEFAULT}};
// Not creatable: an arc hands out its own wrapper.
const com::CoClassDesc kMapCircularArcClassDesc{"MapCircularArc", CLSID_MapCircularArc, false, kMapCircularArcFaces};
const clsOrbelCoreEntry kIMapCircularArcEntry(kIMapCircularArcDesc, &clsMapCircularArcFace::member_table);
const clsOrbelCoreEntry kMapCircularArcClassEntry(kMapCircularArcClassDesc);

const com::MemberTable& clsMapCircularArcFace::member_table() {
    static const com::MemberTable table(AllMembers(), &kIMapCircularArcDesc);
    return table;
}

}  // namespace
}  // namespace maparc

IUnknown* NewMapCircularArcFace(IUnknown* outer, const clsObjectWrapper* wrapper) {
    if (!outer || !wrapper) return nullptr;
    return com::make_inner<maparc::clsMapCircularArcFace>(outer, wrapper);
}

IUnknown* NewMapArcTransferFace(IUnknown* outer, const clsObjectWrapper* wrapper) {
    if (!outer || !wrapper) return nullptr;
    return com::make_inner<maparc::clsMapArcTransfer>(outer, wrapper);
}
