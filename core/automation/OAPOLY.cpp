/*
 * Implements the inner faces that wrappers aggregate for polylines and rasters, plus the face
 * through which an importer fills an empty polyline. A member call asks FaceObject for the
 * wrapper's drawn object, and OnObject runs the member's lambda on it. Late-bound calls reach the
 * same members through tables built at compile time, and static entries register those tables and
 * the type descriptions. The factories at the end make a face only from both an outer identity and
 * a wrapper.
 */
#include "core/automation/OAPOLY.h"

#include <array>
#include <cstddef>
#include <vector>

#include "core/automation/OABASE.h"
#include "core/automation/OAFTR_ANNOT.h"
#include "core/automation/OAFTR_PROPS.h"
#include "core/automation/OAINVOKE.h"
#include "core/automation/OAPOINT.h"
#include "core/automation/OAWRAP.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/view/MAPOBJ_MEMBERS.h"
#include "core/view/MAPUSER.h"
#include "platform/com/automation.h"
#include "platform/com/object.h"
#include "platform/com/typelib.h"

namespace com = platform::com;

// The header declares these two instantiations extern, so the shared members are compiled here and
// other sources only link to them. Without these lines those sources would not link.
template class clsMapObjectMembers<IMapPolyline>;
template class clsMapObjectMembers<IMapRaster>;

// File-local names live in their own namespace: the folder compiles in unity batches.
namespace oapoly {
namespace {

using mapobject::OnObject;

// A binary angle counts 2^32 to the turn.
constexpr double BINARY_ANGLES_PER_TURN = 4294967296.0;

// All three identifiers in its map lead to the same IMapPolyline pointer. That works because
// IMapPolyline derives from IMapObject and its inherited slots come first, so a client that asks
// for the base interface can use the same table.
class clsMapPolylineFace final
    : public clsWrapperFace<clsMapPolylineFace,
                            com::DispatchImpl<clsMapPolylineFace, clsMapObjectMembers<IMapPolyline>>> {
public:
    clsMapPolylineFace(IUnknown* outer, const clsObjectWrapper* wrapper) : clsWrapperFace(outer, wrapper) {}
    // The frame is opened and closed before the base classes are destroyed; the derived destructor
    // body runs first.
    ~clsMapPolylineFace() override { clsMemberFrame frame; }

    static com::InterfaceMap interface_map() {
        // Static, so the entries are built on the first call and outlive the map that is returned.
        static const com::InterfaceEntry map[] = {
            com::own<clsMapPolylineFace, IMapPolyline>(IID_IMapPolyline),
            com::own<clsMapPolylineFace, IMapPolyline>(IID_IMapObject),
            com::own<clsMapPolylineFace, IMapPolyline>(com::IID_IDispatch),
        };
        return map;
    }
    static const com::MemberTable& member_table();

    HRESULT get_PointCount(std::int32_t* pVal) override {
        return OnObject(MemberObject(), pVal, [&](clsDrawnObject& object) {
            *pVal = object.GetCount();
            return S_OK;
        });
    }

    // Index goes on unchecked. E_FAIL here means that no point object could be made, not that the
    // index lies outside the list.
    HRESULT get_Points(std::int32_t Index, IMapPoint** pVal) override {
        return OnObject(MemberObject(), pVal, [&](clsDrawnObject& object) {
            *pVal = NewMapPointOfFeature(&object, Index);
            return *pVal ? S_OK : E_FAIL;
        });
    }

    // The object's set-point answer is not passed on.
    HRESULT put_Points(std::int32_t Index, IMapPoint* newVal) override {
        return OnObject(MemberObject(), [&](clsDrawnObject& object) {
            // The argument is read into a local point first, so one that gives no point ends in
            // E_FAIL before SetPoint is reached and the polyline stays as it was.
            clsDPoint point;
            if (!MapPointToPoint(newVal, &point)) return E_FAIL;
            object.SetPoint(Index, point);
            return S_OK;
        });
    }

    // Dividing by a double keeps the fraction: a quarter turn is 1073741824 binary angles, and
    // 1073741824 / 4294967296 gives 0.25. Two full left turns give 2.0, so the result is not
    // limited to one turn by this step.
    HRESULT get_TurningAngle(double* pVal) override {
        return OnObject(MemberObject(), pVal, [&](clsDrawnObject& object) {
            *pVal = object.TurningAngle() / BINARY_ANGLES_PER_TURN;
            return S_OK;
        });
    }

    // Never asks for the object, so the answer is the same whether or not the wrapper still holds
    // one.
    HRESULT SetPoint(double, double, VARIANT) override {
        clsMemberFrame frame;
        return E_FAIL;
    }

    HRESULT get_Closed(VARIANT_BOOL* pVal) override {
        return OnObject(MemberObject(), pVal, [&](clsDrawnObject& object) {
            *pVal = ToVariantBool(object.IsClosed());
            return S_OK;
        });
    }

    HRESULT put_Closed(VARIANT_BOOL newVal) override {
        return OnObject(MemberObject(), [&](clsDrawnObject& object) {
            object.SetClosed(FromVariantBool(newVal));
            return S_OK;
        });
    }

    // The helper writes the result itself, and its code goes back to the caller unchanged,
    // failures included.
    HRESULT Area(double* pVal) override {
        return OnObject(MemberObject(), pVal, [&](clsDrawnObject& object) { return ftrannot::Area(object, pVal); });
    }

protected:
    // The hook through which the inherited IMapObject members find their object. Answering with
    // FaceObject makes them act on the same object as the members above, looked up afresh at each
    // call.
    clsDrawnObject* MemberObject() const override { return FaceObject(); }
};

// Built like the polyline face: one pointer serves IMapRaster, IMapObject and IDispatch, and
// Export is the one member added to the shared ones.
class clsMapRasterFace final
    : public clsWrapperFace<clsMapRasterFace, com::DispatchImpl<clsMapRasterFace, clsMapObjectMembers<IMapRaster>>> {
public:
    clsMapRasterFace(IUnknown* outer, const clsObjectWrapper* wrapper) : clsWrapperFace(outer, wrapper) {}
    ~clsMapRasterFace() override { clsMemberFrame frame; }

    static com::InterfaceMap interface_map() {
        static const com::InterfaceEntry map[] = {
            com::own<clsMapRasterFace, IMapRaster>(IID_IMapRaster),
            com::own<clsMapRasterFace, IMapRaster>(IID_IMapObject),
            com::own<clsMapRasterFace, IMapRaster>(com::IID_IDispatch),
        };
        return map;
    }
    static const com::MemberTable& member_table();

    // The feature face's export, with this interface's failure code.
    HRESULT Export(BSTR FileName) override {
        return OnObject(MemberObject(), [&](clsDrawnObject& object) {
            // The export's own failure code is lost here: every failure becomes 0xFFFFFFFF and
            // every success code S_OK. A wrapper that holds no object is answered by OnObject
            // before this line, so that case keeps its E_FAIL.
            return SUCCEEDED(ftrprops::Export(object, FileName)) ? S_OK : RASTER_EXPORT_FAILED;
        });
    }

protected:
    clsDrawnObject* MemberObject() const override { return FaceObject(); }
};

// A plain custom interface without IDispatch: it has no member table and no type description
// below, so it is reached by its interface identifier and called through its slots.
class clsTransferPolylineFace final : public clsWrapperFace<clsTransferPolylineFace, IMapTransferPolyline> {
public:
    clsTransferPolylineFace(IUnknown* outer, const clsObjectWrapper* wrapper) : clsWrapperFace(outer, wrapper) {}

    static com::InterfaceMap interface_map() {
        static const com::InterfaceEntry map[] = {
            com::own<clsTransferPolylineFace, IMapTransferPolyline>(IID_IMapTransferPolyline),
        };
        return map;
    }

    // These do nothing but hold slots. AppendPoints must stay the third after IUnknown's, so
    // removing or moving one would make an importer call the wrong function.
    HRESULT Reserved1() override { return com::E_NOTIMPL; }
    HRESULT Reserved2() override { return com::E_NOTIMPL; }
    HRESULT Reserved4() override { return com::E_NOTIMPL; }
    HRESULT Reserved5() override { return com::E_NOTIMPL; }
    HRESULT Reserved6() override { return com::E_NOTIMPL; }

    // An importer's records are outside input: nothing is read past what the count and the
    // buffer allow, and a bad record adds nothing.
    HRESULT AppendPoints(const clsDPoint* points, std::int32_t start, std::int32_t count) override {
        return OnObject(FaceObject(), [&](clsDrawnObject& object) -> HRESULT {
            // Tested before the buffer is looked at. Since a filled polyline is refused, an
            // importer must hand over all points in one call: after a first call with 100 points,
            // a second one answers E_NOTIMPL.
            if (start != 0 || object.GetCount() > 0) return com::E_NOTIMPL;
            std::vector<clsDPoint> copy;
            // The records go into a local vector, and the object is touched only when the whole
            // copy succeeded. One bad record among 500 therefore adds none of them.
            const HRESULT hr = CopyPointRecords(points, count, &copy);
            // An empty vector may give a null data pointer, so a count of 0 stops here and does
            // not reach AddPoints.
            if (hr == S_OK && !copy.empty()) object.AddPoints(static_cast<std::int32_t>(copy.size()), copy.data());
            return hr;
        });
    }
};

// ---- Late binding and the type library ----

using namespace oainvoke;
using namespace oainvoke::kinds;
using namespace oainvoke::params;

// The entry marked PARAM_RETVAL is the result of the call, not an argument that a script passes.
constexpr com::ParamDesc kIndexGet[] = {{"Index", com::VT_I4}, {"pVal", com::VT_UNKNOWN, com::PARAM_RETVAL}};
constexpr com::ParamDesc kIndexPut[] = {{"Index", com::VT_I4}, {"newVal", com::VT_UNKNOWN}};
constexpr com::ParamDesc kSetPoint[] = {
    {"X", com::VT_R8}, {"Y", com::VT_R8}, {"Z", com::VT_VARIANT, com::PARAM_OPTIONAL}};
constexpr com::ParamDesc kFileName[] = {{"FileName", com::VT_BSTR}};

// The rows follow the slot order of the interface's own members. A property that can be read and
// written takes two rows of the same name, so six names make eight rows; the array size has to
// grow with each row added.
template <class D>
constexpr std::array<com::Member, 8> PolylineMembers() {
    return {{
        {"PointCount", AUTO, GET, kRetLong, &Gives<&D::get_PointCount, com::VT_I4>},
        {"Points", AUTO, GET, kIndexGet, &Calls<&D::get_Points, IMapPoint*, com::VT_UNKNOWN, com::VT_I4>},
        {"Points", AUTO, PUT, kIndexPut,
         [](void* s, const com::Call& c) -> HRESULT {
             // Whatever object comes, only its MapPoint face is read; none fails the read.
             auto point = com::Ptr<IMapPoint>::query(c.arg(1).punkVal, IID_IMapPoint);
             // An object without the MapPoint face arrives here as a null pointer, and put_Points
             // decides the answer. The smart pointer keeps the queried face alive until the call
             // returns.
             return static_cast<D*>(s)->put_Points(c.i4(0), point.get());
         }},
        {"TurningAngle", AUTO, GET, kRetDouble, &Gives<&D::get_TurningAngle, com::VT_R8>},
        {"SetPoint", AUTO, FUNC, kSetPoint, &Does<&D::SetPoint, com::VT_R8, com::VT_R8, com::VT_VARIANT>},
        {"Closed", AUTO, GET, kRetBool, &Gives<&D::get_Closed, com::VT_BOOL>},
        {"Closed", AUTO, PUT, kBool, &Takes<&D::put_Closed, com::VT_BOOL>},
        {"Area", AUTO, FUNC, kRetDouble, &Gives<&D::Area, com::VT_R8>},
    }};
}

template <class D>
constexpr std::array<com::Member, 1> RasterMembers() {
    return {{{"Export", AUTO, FUNC, kFileName, &Takes<&D::Export, com::VT_BSTR>}}};
}

// The shared entries come first, as their slots do in the interface. The dispatch table and the
// published description are both made from this one array, so they cannot disagree.
constexpr auto kPolylineEntries = AfterMapObjectMembers<clsMapPolylineFace>(PolylineMembers<clsMapPolylineFace>());
constexpr auto kPolylineFuncs = DescribeMembers(kPolylineEntries);
constexpr auto kRasterEntries = AfterMapObjectMembers<clsMapRasterFace>(RasterMembers<clsMapRasterFace>());
constexpr auto kRasterFuncs = DescribeMembers(kRasterEntries);

const com::InterfaceDesc kIMapPolylineDesc{"IMapPolyline", IID_IMapPolyline, com::InterfaceKind::Dual,
                                           kPolylineFuncs};
const com::InterfaceDesc kIMapRasterDesc{"IMapRaster", IID_IMapRaster, com::InterfaceKind::Dual, kRasterFuncs};
const com::ImplDesc kMapPolylineFaces[] = {{&kIMapPolylineDesc, com::IMPLTYPEFLAG_FDEFAULT}};
// Not creatable: a polyline hands out its own wrapper. Rasters publish no class identifier.
const com::CoClassDesc kMapPolylineClassDesc{"MapPolyline", CLSID_MapPolyline, false, kMapPolylineFaces};
// Registration happens while static objects are constructed. Objects in one source file are
// constructed in the order they are defined, so the descriptions must stay above the entries that
// refer to them. The entry receives the function, not the table, which is built later on first
// use.
const clsOrbelCoreEntry kIMapPolylineEntry(kIMapPolylineDesc, &clsMapPolylineFace::member_table);
const clsOrbelCoreEntry kIMapRasterEntry(kIMapRasterDesc, &clsMapRasterFace::member_table);
const clsOrbelCoreEntry kMapPolylineClassEntry(kMapPolylineClassDesc);

const com::MemberTable& clsMapPolylineFace::member_table() {
    static const com::MemberTable table(kPolylineEntries, &kIMapPolylineDesc);
    return table;
}

const com::MemberTable& clsMapRasterFace::member_table() {
    static const com::MemberTable table(kRasterEntries, &kIMapRasterDesc);
    return table;
}

}  // namespace
}  // namespace oapoly

// Without an outer identity or a wrapper nothing is made. The three factories share this rule and
// differ only in the class they make.
IUnknown* NewMapPolylineFace(IUnknown* outer, const clsObjectWrapper* wrapper) {
    if (!outer || !wrapper) return nullptr;
    return com::make_inner<oapoly::clsMapPolylineFace>(outer, wrapper);
}

IUnknown* NewMapTransferPolylineFace(IUnknown* outer, const clsObjectWrapper* wrapper) {
    if (!outer || !wrapper) return nullptr;
    return com::make_inner<oapoly::clsTransferPolylineFace>(outer, wrapper);
}

IUnknown* NewMapRasterFace(IUnknown* outer, const clsObjectWrapper* wrapper) {
    if (!outer || !wrapper) return nullptr;
    return com::make_inner<oapoly::clsMapRasterFace>(outer, wrapper);
}
