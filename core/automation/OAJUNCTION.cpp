/*
 * Gives automation clients a view of one junction of a traced graph, with a cursor that picks one
 * of its paths. The object stores just the IDs of the junction and the path, and looks both up
 * again in the graph at each call. Members go through a few private wrappers that open the member
 * frame, find the junction and settle what a null out pointer or a missing cursor means. The Path
 * members read or change the path under the cursor, so a client first sets it with FirstPath,
 * NextPath or CurrentPath. The tables at the end describe the members to clients and route
 * late-bound calls to them.
 */
#include "core/automation/OAJUNCTION.h"

#include "core/automation/OABASE.h"
#include "core/automation/OAFTR.h"
#include "core/automation/OAINVOKE.h"
#include "core/automation/OAPOINT.h"
#include "core/document/GRAF.h"
#include "core/objects/DRAWNOBJ.h"
#include "orbel/BASEKITS_AUTOLINK.h"
#include "platform/com/automation.h"
#include "platform/com/typelib.h"

namespace com = platform::com;

namespace oajunction {
namespace {

// Degrees from a binary angle (2^31 is half a turn).
double BinaryAngleToDegrees(BinaryAngle angle) { return angle * 180.0 / 2147483648.0; }

class clsMapJunction final
    : public clsLinkedObject<clsMapJunction, IMapJunction, IID_IMapJunction, CLSID_MapJunction, clsGraph> {
public:
    static const com::MemberTable& member_table();

    // Must run before any member is used, since until then there is no junction ID to look up.
    // Both pointers have to be non-null; NewMapJunction tests them first. The junction's address
    // is not kept, just its ID.
    void Attach(clsGraph* graph, const clsGraphJunction* junction) {
        SetTarget(graph);
        m_nJunction = junction->GetID();
    }

    HRESULT get_ID(std::int32_t* pVal) override {
        return Member(pVal, [&](clsGraphJunction& j) { *pVal = j.GetID(); });
    }
    HRESULT get_Node(IMapPoint** pVal) override {
        return Made(pVal, [&](clsGraphJunction& j) { return NewMapPoint(j.GetNode()); });
    }
    HRESULT IsEqualTo(std::int32_t, VARIANT_BOOL* pVal) override {
        return Member(pVal, [&](clsGraphJunction&) { *pVal = VARIANT_FALSE; });
    }
    HRESULT IsTerminal(VARIANT_BOOL* pVal) override {
        return Member(pVal, [&](clsGraphJunction& j) { *pVal = ToVariantBool(j.IsTerminal()); });
    }
    HRESULT get_PathCount(std::int16_t* pVal) override {
        return Member(pVal, [&](clsGraphJunction& j) { *pVal = static_cast<std::int16_t>(j.GetPathCount()); });
    }
    HRESULT get_UntraversedPathCount(std::int16_t* pVal) override {
        return Member(pVal,
                      [&](clsGraphJunction& j) { *pVal = static_cast<std::int16_t>(j.GetUntraversedPathCount()); });
    }
    HRESULT get_StubPathCount(std::int16_t* pVal) override {
        return Member(pVal, [&](clsGraphJunction& j) { *pVal = static_cast<std::int16_t>(j.GetStubPathCount()); });
    }
    HRESULT IncludesPath(std::int32_t PathID, VARIANT_BOOL* pVal) override {
        return Member(pVal, [&](clsGraphJunction& j) { *pVal = ToVariantBool(j.FindPath(PathID) != nullptr); });
    }
    HRESULT FirstPath(VARIANT_BOOL* pVal) override {
        // Asking for the path after null gives the first one. A junction without paths clears the
        // cursor and answers false.
        return Member(pVal, [&](clsGraphJunction& j) { *pVal = ToVariantBool(MoveTo(j.NextPath(nullptr))); });
    }
    HRESULT NextPath(VARIANT_BOOL* pVal) override {
        // With no cursor PathOf gives null, so this acts like FirstPath. Running off the end
        // clears the cursor, and a further call therefore starts again: for paths 4 and 9,
        // FirstPath sets 4, NextPath sets 9, the next call answers false with the cursor at 0, and
        // the one after sets 4.
        return Member(pVal, [&](clsGraphJunction& j) { *pVal = ToVariantBool(MoveTo(j.NextPath(PathOf(j)))); });
    }
    HRESULT get_CurrentPath(std::int32_t* pVal) override { return get_PathID(pVal); }
    HRESULT put_CurrentPath(std::int32_t value) override {
        return OnJunction([&](clsGraphJunction& j) {
            // An ID the junction does not have clears the cursor and the put still succeeds; a
            // client can tell by reading CurrentPath back as 0.
            MoveTo(j.FindPath(value));
            return S_OK;
        });
    }
    HRESULT get_PathFeature(IMapFeature** pVal) override {
        return OnJunction([&](clsGraphJunction& j) {
            const clsGraphPath* path = PathOf(j);
            // Without a cursor a null feature is handed on. The out pointer is not tested here but
            // passed as it came, unlike in the members built on Member or Made.
            return HandOutMapFeature(path ? path->GetFeature() : nullptr, pVal);
        });
    }
    HRESULT get_PathID(std::int32_t* pVal) override {
        return OfPath(pVal, 0, [](const clsGraphPath& p) { return p.GetID(); });
    }
    HRESULT get_PathIsStub(VARIANT_BOOL* pVal) override {
        // No cursor reads as a stub, while the other yes/no path members fall back to false; a
        // client that goes on only from paths that are not stubs thus stops here.
        return OfPath(pVal, VARIANT_TRUE, [](const clsGraphPath& p) { return ToVariantBool(p.IsStub()); });
    }
    HRESULT get_PathIsTraced(VARIANT_BOOL* pVal) override {
        return OfPath(pVal, VARIANT_FALSE, [](const clsGraphPath& p) { return ToVariantBool(p.IsTraced()); });
    }
    HRESULT PathIsKindOf(std::int32_t FeatureClassID, VARIANT_BOOL* pVal) override {
        return OfPath(pVal, VARIANT_FALSE, [&](const clsGraphPath& p) {
            // A path may have no feature, which counts as not being of the class.
            return ToVariantBool(p.GetFeature() && p.GetFeature()->IsKindOf(FeatureClassID));
        });
    }
    HRESULT get_PathIsTraversed(VARIANT_BOOL* pVal) override {
        return OfPath(pVal, VARIANT_FALSE, [](const clsGraphPath& p) { return ToVariantBool(p.IsTraversed()); });
    }
    HRESULT put_PathIsTraversed(VARIANT_BOOL value) override {
        return ToPath([&](clsGraphPath& p) { p.SetTraversed(FromVariantBool(value)); });
    }
    HRESULT get_PathLength(double* pVal) override {
        return OfPath(pVal, 0.0, [](const clsGraphPath& p) { return p.GetLength(); });
    }
    HRESULT get_PathStartDirection(double* pVal) override {
        // A quarter turn, 1073741824, comes out as 1073741824 * 180 / 2147483648 = 90 degrees.
        return OfPath(pVal, 0.0, [](const clsGraphPath& p) { return BinaryAngleToDegrees(p.GetStartDirection()); });
    }
    HRESULT get_PathEndDirection(double* pVal) override {
        return OfPath(pVal, 0.0, [](const clsGraphPath& p) { return BinaryAngleToDegrees(p.GetEndDirection()); });
    }
    HRESULT get_PathNextJunction(IMapJunction** pVal) override {
        // Built on Member rather than Made because null is an ordinary answer here: no cursor or
        // an untraced path gives S_OK with a null object. GetNextJunction is asked only of a
        // traced path. The new object shares this one's graph but starts with its own empty
        // cursor.
        return Member(pVal, [&](clsGraphJunction& j) {
            const clsGraphPath* path = PathOf(j);
            *pVal = path && path->IsTraced() ? NewMapJunction(GetTarget(), path->GetNextJunction()) : nullptr;
        });
    }
    HRESULT get_PathStart(IMapPoint** pVal) override {
        return Made(pVal, [&](clsGraphJunction& j) {
            const clsGraphPath* path = PathOf(j);
            // Without a cursor the client still gets a point object, made from a default
            // clsDPoint, so the call does not fail.
            return NewMapPoint(path ? path->GetStartPoint() : clsDPoint());
        });
    }
    HRESULT get_PathEnd(IMapPoint** pVal) override {
        return Made(pVal, [&](clsGraphJunction& j) {
            const clsGraphPath* path = PathOf(j);
            return NewMapPoint(path ? path->GetEndPoint() : clsDPoint());
        });
    }
    HRESULT get_PathStartIndex(double* pVal) override {
        // The fallback is UNASSIGNED_DOUBLE and not 0, which could be taken for a real position on
        // the feature.
        return OfPath(pVal, UNASSIGNED_DOUBLE, [](const clsGraphPath& p) { return p.GetStartPosition().AsDouble(); });
    }
    HRESULT get_PathEndIndex(double* pVal) override {
        return OfPath(pVal, UNASSIGNED_DOUBLE, [](const clsGraphPath& p) { return p.GetEndPosition().AsDouble(); });
    }
    HRESULT get_PathData(std::int32_t* pVal) override {
        return OfPath(pVal, 0, [](const clsGraphPath& p) { return p.GetData(); });
    }
    HRESULT put_PathData(std::int32_t value) override {
        return ToPath([&](clsGraphPath& p) { p.SetData(value); });
    }

private:
    // The junction while the graph, its document and the junction itself live: going back
    // destroys the junctions beyond, so it is found by ID at each call.
    clsGraphJunction* Junction() const {
        // The lost document is tested before the graph is searched. A null from here becomes the
        // Invalid object answer in OnJunction.
        clsGraph* graph = GetTarget();
        if (!graph || graph->HasLostDocument()) return nullptr;
        return graph->FindJunctionByID(m_nJunction);
    }
    clsGraphPath* PathOf(const clsGraphJunction& junction) const {
        // The path is searched for within this junction alone. If the stored ID is no longer
        // found, the members behave as with no cursor, though m_nPath keeps its value.
        return m_nPath ? junction.FindPath(m_nPath) : nullptr;
    }
    // The cursor on the path (none clears it); whether there is one.
    bool MoveTo(const clsGraphPath* path) {
        m_nPath = path ? path->GetID() : 0;
        return path != nullptr;
    }

    // The body's answer on the junction; Invalid object without one.
    template <class F>
    HRESULT OnJunction(F&& body) {
        // Declared first so that the frame spans both the lookup and the body. The junction
        // pointer is good for this one call and must not be stored by a body.
        clsMemberFrame frame;
        clsGraphJunction* junction = Junction();
        return junction ? body(*junction) : InvalidObject();
    }
    template <class T, class F>
    HRESULT Member(T* out, F&& body) {
        // The junction is checked before the out pointer, so a null pointer on a dead junction
        // gives Invalid object, not E_POINTER. On either failure nothing is written out.
        return OnJunction([&](clsGraphJunction& j) {
            if (!out) return E_POINTER;
            body(j);
            return S_OK;
        });
    }
    // A new object for the caller; E_OUTOFMEMORY when none was made.
    template <class T, class F>
    HRESULT Made(T** out, F&& make) {
        // Differs from Member in that a null result is a failure; the out pointer is then left
        // null. The reference made goes to the caller.
        return OnJunction([&](clsGraphJunction& j) {
            if (!out) return E_POINTER;
            *out = make(j);
            return *out ? S_OK : E_OUTOFMEMORY;
        });
    }
    // The cursor's path's value, or the fallback with no cursor.
    template <class T, class F>
    HRESULT OfPath(T* out, T fallback, F&& read) {
        // T is deduced from both the out pointer and the fallback, so their types must agree
        // exactly: a double member has to pass 0.0, as 0 would not compile.
        return Member(out, [&](clsGraphJunction& j) {
            const clsGraphPath* path = PathOf(j);
            *out = path ? static_cast<T>(read(*path)) : fallback;
        });
    }
    // Changes the cursor's path; nothing with no cursor.
    template <class F>
    HRESULT ToPath(F&& change) {
        // A put without a cursor returns S_OK and changes nothing, so success does not prove that
        // a path was there.
        return OnJunction([&](clsGraphJunction& j) {
            if (clsGraphPath* path = PathOf(j)) change(*path);
            return S_OK;
        });
    }

    // Kept as an ID because the junction can be destroyed while a client still holds this object;
    // a stored pointer would then dangle.
    std::int32_t m_nJunction = 0;
    std::int32_t m_nPath = 0;  // the cursor: 0 for none
};

using oainvoke::params::kBool;
using oainvoke::params::kLong;
using oainvoke::params::kRetBool;
using oainvoke::params::kRetDispatch;
using oainvoke::params::kRetDouble;
using oainvoke::params::kRetLong;
using oainvoke::params::kRetShort;
using oainvoke::Calls;
using oainvoke::Gives;
using oainvoke::Takes;
using D = clsMapJunction;
using namespace oainvoke::kinds;

// In these lists the arguments come first, in call order, and the result last; the VT codes given
// to Calls below must follow the same order.
constexpr com::ParamDesc kJunctionID[] = {{"JunctionID", com::VT_I4}, {"pVal", com::VT_BOOL, com::PARAM_RETVAL}};
constexpr com::ParamDesc kPathID[] = {{"PathID", com::VT_I4}, {"pVal", com::VT_BOOL, com::PARAM_RETVAL}};
constexpr com::ParamDesc kClassID[] = {{"FeatureClassID", com::VT_I4}, {"pVal", com::VT_BOOL, com::PARAM_RETVAL}};

// Each row's VT code must suit the member's C++ type, since it picks the VARIANT field that is
// read or written. The members named through D must be declared in clsMapJunction itself: a
// pointer to an inherited member has the base's type, and Self would cast the object's address to
// that base. Methods with the result as sole parameter use Gives, like the gets; those with an
// argument use Calls, which names the result type first.
constexpr com::Member kMembers[] = {
    {"ID", AUTO, GET, kRetLong, &Gives<&D::get_ID, com::VT_I4>},
    {"Node", AUTO, GET, kRetDispatch, &Gives<&D::get_Node, com::VT_DISPATCH>},
    {"IsEqualTo", AUTO, FUNC, kJunctionID, &Calls<&D::IsEqualTo, VARIANT_BOOL, com::VT_BOOL, com::VT_I4>},
    {"IsTerminal", AUTO, FUNC, kRetBool, &Gives<&D::IsTerminal, com::VT_BOOL>},
    {"PathCount", AUTO, GET, kRetShort, &Gives<&D::get_PathCount, com::VT_I2>},
    {"UntraversedPathCount", AUTO, GET, kRetShort, &Gives<&D::get_UntraversedPathCount, com::VT_I2>},
    {"StubPathCount", AUTO, GET, kRetShort, &Gives<&D::get_StubPathCount, com::VT_I2>},
    {"IncludesPath", AUTO, FUNC, kPathID, &Calls<&D::IncludesPath, VARIANT_BOOL, com::VT_BOOL, com::VT_I4>},
    {"FirstPath", AUTO, FUNC, kRetBool, &Gives<&D::FirstPath, com::VT_BOOL>},
    {"NextPath", AUTO, FUNC, kRetBool, &Gives<&D::NextPath, com::VT_BOOL>},
    {"CurrentPath", AUTO, GET, kRetLong, &Gives<&D::get_CurrentPath, com::VT_I4>},
    {"CurrentPath", AUTO, PUT, kLong, &Takes<&D::put_CurrentPath, com::VT_I4>},
    {"PathFeature", AUTO, GET, kRetDispatch, &Gives<&D::get_PathFeature, com::VT_DISPATCH>},
    {"PathID", AUTO, GET, kRetLong, &Gives<&D::get_PathID, com::VT_I4>},
    {"PathIsStub", AUTO, GET, kRetBool, &Gives<&D::get_PathIsStub, com::VT_BOOL>},
    {"PathIsTraced", AUTO, GET, kRetBool, &Gives<&D::get_PathIsTraced, com::VT_BOOL>},
    {"PathIsKindOf", AUTO, FUNC, kClassID, &Calls<&D::PathIsKindOf, VARIANT_BOOL, com::VT_BOOL, com::VT_I4>},
    {"PathIsTraversed", AUTO, GET, kRetBool, &Gives<&D::get_PathIsTraversed, com::VT_BOOL>},
    {"PathIsTraversed", AUTO, PUT, kBool, &Takes<&D::put_PathIsTraversed, com::VT_BOOL>},
    {"PathLength", AUTO, GET, kRetDouble, &Gives<&D::get_PathLength, com::VT_R8>},
    {"PathStartDirection", AUTO, GET, kRetDouble, &Gives<&D::get_PathStartDirection, com::VT_R8>},
    {"PathEndDirection", AUTO, GET, kRetDouble, &Gives<&D::get_PathEndDirection, com::VT_R8>},
    {"PathNextJunction", AUTO, GET, kRetDispatch, &Gives<&D::get_PathNextJunction, com::VT_DISPATCH>},
    {"PathStart", AUTO, GET, kRetDispatch, &Gives<&D::get_PathStart, com::VT_DISPATCH>},
    {"PathEnd", AUTO, GET, kRetDispatch, &Gives<&D::get_PathEnd, com::VT_DISPATCH>},
    {"PathStartIndex", AUTO, GET, kRetDouble, &Gives<&D::get_PathStartIndex, com::VT_R8>},
    {"PathEndIndex", AUTO, GET, kRetDouble, &Gives<&D::get_PathEndIndex, com::VT_R8>},
    {"PathData", AUTO, GET, kRetLong, &Gives<&D::get_PathData, com::VT_I4>},
    {"PathData", AUTO, PUT, kLong, &Takes<&D::put_PathData, com::VT_I4>},
};

// Derived from the same rows that the invoke table uses, so a member added or changed there shows
// up in both the description and the dispatch.
constexpr auto kFuncs = com::describe_members(kMembers);
const com::InterfaceDesc kIMapJunctionDesc{"IMapJunction", IID_IMapJunction, com::InterfaceKind::Dual, kFuncs};
const com::ImplDesc kMapJunctionFaces[] = {{&kIMapJunctionDesc, com::IMPLTYPEFLAG_FDEFAULT}};
// Not creatable: traversals and other junctions hand these out.
const com::CoClassDesc kMapJunctionClassDesc{"MapJunction", CLSID_MapJunction, false, kMapJunctionFaces};

// Takes the function itself, not a finished table, as the table is a local static of member_table.
const clsOrbelCoreEntry kIMapJunctionEntry(kIMapJunctionDesc, &clsMapJunction::member_table);
const clsOrbelCoreEntry kMapJunctionClassEntry(kMapJunctionClassDesc);

const com::MemberTable& clsMapJunction::member_table() {
    // Built on the first call and shared by all objects of the class; the language makes this
    // initialisation thread-safe.
    static const com::MemberTable table(kMembers, &kIMapJunctionDesc);
    return table;
}

}  // namespace
}  // namespace oajunction

IMapJunction* NewMapJunction(clsGraph* graph, const clsGraphJunction* junction) {
    // Attach reads the junction's ID, so null has to be turned away before the object is made.
    // get_PathNextJunction passes such a null result on to its client.
    if (!graph || !junction) return nullptr;
    return NewAutomationObject<oajunction::clsMapJunction>(
        [&](oajunction::clsMapJunction& object) { object.Attach(graph, junction); });
}
