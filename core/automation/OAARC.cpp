/*
 * Gives automation clients a circular arc through two aggregated faces over one object wrapper. A
 * call on the arc face looks up the object the wrapper holds at that moment, tests that it is an
 * arc and passes it to the ftrannot helpers, while the transfer face answers E_NOTIMPL throughout.
 * The tables after the classes describe the arc members once, for late binding and the type
 * library alike. The static entries pass those descriptions on as the program loads, and the two
 * functions at the end make the faces.
 */
#include "core/automation/OAARC.h"

#include <array>
#include <vector>

#include "core/automation/OABASE.h"
#include "core/automation/OAFTR_ANNOT.h"
#include "core/automation/OAINVOKE.h"
#include "core/automation/OAWRAP.h"
#include "core/objects/CIRCARC.h"
#include "core/view/MAPOBJ_MEMBERS.h"
#include "platform/com/automation.h"

namespace com = platform::com;

// The header declares this instantiation extern, so the shared members are compiled here alone;
// without this line the files that use them would not link.
template class clsMapObjectMembers<IMapCircularArc>;

namespace maparc {
namespace {

// The wrapper may be moved to an object of another class (a mutation's replacement): the arc
// members then have nothing to act on.
clsCircularArc* ArcOf(clsDrawnObject* object) {
    // The class test has to come first, since static_cast checks nothing at run time. Null and
    // objects of other classes both give null.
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

    // One pointer answers all three identifiers: IMapCircularArc extends IMapObject, so the base
    // slots come first in the same vtable and a client of either interface can use it.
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
    // Gives whatever the wrapper holds, with no arc test; only the radius and angle members go
    // through Arc().
    clsDrawnObject* MemberObject() const override { return FaceObject(); }

private:
    // Looked up on each call and not kept, because the wrapper may hold another object by the next
    // one.
    clsCircularArc* Arc() const { return ArcOf(FaceObject()); }
};

// Has no dispatch base and no member table, as its interface is a plain vtable reached by its
// identifier alone.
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

// Fixed numbers that follow the IMapObject members. Clients may have bound to them, so they must
// not shift when a member is added.
constexpr DISPID kRadiusID = 27, kStartAngleID = 28, kSweepAngleID = 29;

// A property's two rows share one identifier and differ in kind: 27 with GET reaches get_Radius,
// 27 with PUT reaches put_Radius. The array size must follow the rows, as a size too large would
// leave blank entries at the end.
constexpr std::array<com::Member, 6> kOwnMembers = {{
    {"Radius", kRadiusID, GET, kRetDouble, &Gives<&D::get_Radius, com::VT_R8>},
    {"Radius", kRadiusID, PUT, kDouble, &Takes<&D::put_Radius, com::VT_R8>},
    {"StartAngle", kStartAngleID, GET, kRetDouble, &Gives<&D::get_StartAngle, com::VT_R8>},
    {"StartAngle", kStartAngleID, PUT, kDouble, &Takes<&D::put_StartAngle, com::VT_R8>},
    {"SweepAngle", kSweepAngleID, GET, kRetDouble, &Gives<&D::get_SweepAngle, com::VT_R8>},
    {"SweepAngle", kSweepAngleID, PUT, kDouble, &Takes<&D::put_SweepAngle, com::VT_R8>},
}};
constexpr MemberHelp kHelp[] = {
    {"Radius", "Set/returns the arc radius."},
    {"StartAngle", "Sets/returns the arc start angle."},
    {"SweepAngle", "Sets/returns the arc sweep angle."},
};
// Both the dispatch table and the type description are built from these entries, so the two cannot
// drift apart.
constexpr auto kEntries = AfterMapObjectMembers<D>(kOwnMembers);
constexpr auto kFuncs = DescribeMembers(kEntries, kHelp);

const com::InterfaceDesc kIMapCircularArcDesc{"IMapCircularArc", IID_IMapCircularArc, com::InterfaceKind::Dual, kFuncs};
const com::ImplDesc kMapCircularArcFaces[] = {{&kIMapCircularArcDesc, com::IMPLTYPEFLAG_FDEFAULT}};
// Not creatable: an arc hands out its own wrapper.
const com::CoClassDesc kMapCircularArcClassDesc{"MapCircularArc", CLSID_MapCircularArc, false, kMapCircularArcFaces};
// Must stand below the descriptions it refers to, since objects in one file are initialised from
// top to bottom. The table is passed as a function and is built when first asked for.
const clsOrbelCoreEntry kIMapCircularArcEntry(kIMapCircularArcDesc, &clsMapCircularArcFace::member_table);
const clsOrbelCoreEntry kMapCircularArcClassEntry(kMapCircularArcClassDesc);

const com::MemberTable& clsMapCircularArcFace::member_table() {
    static const com::MemberTable table(kEntries, &kIMapCircularArcDesc);
    return table;
}

}  // namespace
}  // namespace maparc

IUnknown* NewMapCircularArcFace(IUnknown* outer, const clsObjectWrapper* wrapper) {
    // Both are required: with either one null no face is made and the caller gets null.
    if (!outer || !wrapper) return nullptr;
    return com::make_inner<maparc::clsMapCircularArcFace>(outer, wrapper);
}

IUnknown* NewMapArcTransferFace(IUnknown* outer, const clsObjectWrapper* wrapper) {
    if (!outer || !wrapper) return nullptr;
    return com::make_inner<maparc::clsMapArcTransfer>(outer, wrapper);
}
