/*
 * Lets automation clients walk a network trace and take its route out as points, paths or a
 * polyline. A client's call arrives directly or through the member table, and reaches the trace by
 * way of a few private templates that check that the trace is live, then that the result pointer
 * is there, before they run the small action they were given. The object owns one trace, whose
 * position, route and rules carry over from call to call, so the order of a client's calls
 * matters. The tables after the class describe the same methods for late-bound callers, and the
 * two functions at the end wrap a trace and get it back out of an object.
 */
#include "core/automation/OATRAVERSE.h"

#include <memory>
#include <vector>

#include "core/automation/OABASE.h"
#include "core/automation/OAFTR.h"
#include "core/automation/OAINVOKE.h"
#include "core/automation/OAJUNCTION.h"
#include "core/automation/OAPATH.h"
#include "core/automation/OAPOINTS.h"
#include "core/document/COREDOC.h"
#include "core/document/GRAF.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/POLYLINE.h"
#include "core/view/COREAPP.h"
#include "orbel/DPOINT.h"
#include "platform/com/automation.h"
#include "platform/com/typelib.h"

namespace com = platform::com;

namespace oatraverse {
namespace {

// Holds no state but the trace. An object with no trace attached and one whose trace has lost its
// document behave alike: their members answer InvalidObject() and leave the result unwritten.
class clsMapTraverse final
    : public clsAutomationObject<clsMapTraverse, IMapTraverse, IID_IMapTraverse, CLSID_MapTraverse> {
public:
    // Defined below kMembers, because that table takes the addresses of this class's methods and
    // so needs the class complete.
    static const com::MemberTable& member_table();

    // Takes ownership; a trace already held is deleted by the reset.
    void Attach(clsNetworkTrace* trace) {
        m_pTrace.reset(trace);
    }
    // The trace while its document lives: the graph's junctions point into that document's
    // features, so a trace outliving it must not be walked.
    clsNetworkTrace* Trace() const {
        // Tested afresh at each call, since the document can go between two calls. The trace is
        // only hidden then, not freed: it stays in m_pTrace until the object goes. The null test
        // must come first, as GetGraph() is called through the pointer.
        return m_pTrace && !m_pTrace->GetGraph().HasLostDocument() ? m_pTrace.get() : nullptr;
    }

    HRESULT SetVisualFeedback(VARIANT_BOOL Show, std::int32_t StepDelay, std::int32_t JuncDelay) override {
        clsMemberFrame frame;
        clsNetworkTrace* trace = Trace();
        if (!trace) return InvalidObject();
        trace->SetVisualFeedback(FromVariantBool(Show), StepDelay, JuncDelay);
        return S_OK;
    }
    HRESULT Reset() override {
        // Whatever the trace's own Reset reports is not passed on; S_OK says only that there was a
        // live trace to reset.
        return Walk([](clsNetworkTrace& t) {
            t.Reset();
            return S_OK;
        });
    }
    // The outcome of the step is the number in pVal. The HRESULT says only whether the call could
    // be made, so a client has to look at the value even after S_OK; the same goes for the other
    // stepping members.
    HRESULT Traverse(std::int32_t* pVal) override {
        return Step(pVal, [](clsNetworkTrace& t) { return t.Traverse(); });
    }
    HRESULT TraversePath(std::int32_t PathID, std::int32_t* pVal) override {
        return Step(pVal, [PathID](clsNetworkTrace& t) { return t.TraversePath(PathID); });
    }
    // A client's direction has no path of its own to prefer on a tie.
    HRESULT TraverseLeftRelative(double Direction, std::int32_t* pVal) override {
        return Step(pVal, [Direction](clsNetworkTrace& t) {
            return t.TraverseLeftRelative(DegreesToBinaryAngle(Direction), nullptr);
        });
    }
    HRESULT TraverseRightRelative(double Direction, std::int32_t* pVal) override {
        return Step(pVal, [Direction](clsNetworkTrace& t) {
            return t.TraverseRightRelative(DegreesToBinaryAngle(Direction), nullptr);
        });
    }
    // At the root, before any path was followed, the direction is east.
    HRESULT TraverseLeft(std::int32_t* pVal) override {
        return Step(pVal, [](clsNetworkTrace& t) { return t.TraverseLeft(); });
    }
    HRESULT TraverseRight(std::int32_t* pVal) override {
        return Step(pVal, [](clsNetworkTrace& t) { return t.TraverseRight(); });
    }
    HRESULT Backtrack(std::int32_t* pVal) override {
        return Step(pVal, [](clsNetworkTrace& t) { return t.Backtrack(); });
    }
    HRESULT get_CurrentJunction(IMapJunction** pVal) override {
        return Junction(pVal, [](const clsNetworkTrace& t) { return t.GetCurrentJunction(); });
    }
    HRESULT get_RootJunction(IMapJunction** pVal) override {
        return Junction(pVal, [](const clsNetworkTrace& t) { return t.GetRootJunction(); });
    }
    // Where the lookup finds no junction for the id, the client gets S_OK with a null collection,
    // the same answer as for a junction without a route. RouteFromToPolyline answers S_FALSE in
    // both cases.
    HRESULT RouteFrom(std::int32_t JunctionID, IMapPoints** pVal) override {
        return RoutePoints(pVal, [JunctionID](clsNetworkTrace& t) { return t.GetGraph().FindJunctionByID(JunctionID); });
    }
    HRESULT Route(IMapPoints** pVal) override {
        return RoutePoints(pVal, [](clsNetworkTrace& t) { return t.GetRootJunction(); });
    }
    HRESULT RouteFromToPolyline(std::int32_t JunctionID, VARIANT_BOOL Closed, IMapFeature** pVal) override {
        return RoutePolyline(pVal, Closed,
                             [JunctionID](clsNetworkTrace& t) { return t.GetGraph().FindJunctionByID(JunctionID); });
    }
    HRESULT RouteToPolyline(VARIANT_BOOL Closed, IMapFeature** pVal) override {
        return RoutePolyline(pVal, Closed, [](clsNetworkTrace& t) { return t.GetRootJunction(); });
    }
    // A script cannot answer the search's question, so the search gives up where an
    // interactive caller would have asked.
    HRESULT BuildRouteFromTaps(std::int16_t RFlags, std::int32_t* pVal) override {
        return Step(pVal, [RFlags](clsNetworkTrace& t) {
            // The taps are those of the document that is current at the call. Without one the
            // search still runs, with a null tap stack, and its answer goes to the client as
            // usual.
            clsCoreDoc* doc = GetCurrentDoc();
            return t.BuildRouteFromTaps(doc ? doc->GetTapStack() : nullptr, static_cast<std::uint16_t>(RFlags),
                                        kRouteCheckInterval, nullptr);
        });
    }
    HRESULT GetRouteAsMapPaths(IMapPaths** pVal) override {
        clsMemberFrame frame;
        clsNetworkTrace* trace = Trace();
        if (!trace) return InvalidObject();
        if (!pVal) return E_POINTER;
        *pVal = nullptr;
        const clsGraphJunction* root = trace->GetRootJunction();
        if (!root) return S_OK;
        // The vector keeps the paths and frees them on return. It is const, so the collection
        // cannot take them over the way the one in RoutePoints takes its points.
        const std::vector<std::unique_ptr<clsGraphPath>> route = trace->GetRoute(root, true);
        if (route.empty()) return S_OK;
        *pVal = NewMapPaths(route);
        return *pVal ? S_OK : E_OUTOFMEMORY;
    }
    // The rules are 16 flag bits carried in a signed automation type. A set top bit shows as a
    // negative number: 0x8001 reads as -32767, and put_TraceRules casts -32767 back to 0x8001, so
    // the casts lose no bit.
    HRESULT get_TraceRules(std::int16_t* pVal) override {
        return Step(pVal, [](clsNetworkTrace& t) { return static_cast<std::int16_t>(t.GetTraceRules()); });
    }
    // The graph takes the rules too, and its node queries follow them.
    HRESULT put_TraceRules(std::int16_t value) override {
        return Walk([value](clsNetworkTrace& t) {
            t.SetTraceRules(static_cast<std::uint16_t>(value));
            return S_OK;
        });
    }

private:
    // The check interval of the tap route search: negative, so it stops instead of asking.
    static constexpr std::int32_t kRouteCheckInterval = -50;

    // The action on the live trace.
    template <class F>
    HRESULT Walk(F&& act) {
        // Unlike Step, this returns the action's own HRESULT, so each action must end in one.
        clsMemberFrame frame;
        clsNetworkTrace* trace = Trace();
        if (!trace) return InvalidObject();
        return act(*trace);
    }
    // The trace's answer into the result.
    template <class T, class F>
    HRESULT Step(T* out, F&& act) {
        clsMemberFrame frame;
        clsNetworkTrace* trace = Trace();
        if (!trace) return InvalidObject();
        // Refused before the action runs, so a call with a null result pointer does not move the
        // trace.
        if (!out) return E_POINTER;
        *out = act(*trace);
        return S_OK;
    }
    // The route's points from the junction the choice names as a collection that owns them;
    // null for no junction or no route.
    template <class F>
    HRESULT RoutePoints(IMapPoints** out, F&& choose) {
        clsMemberFrame frame;
        clsNetworkTrace* trace = Trace();
        if (!trace) return InvalidObject();
        if (!out) return E_POINTER;
        *out = nullptr;
        const clsGraphJunction* from = choose(*trace);
        // The holder owns the points until the collection exists. If NewMapPoints gives null, the
        // early return frees them here; releasing before that test would leak them.
        std::unique_ptr<clsPointListHolder> points = from ? trace->RouteFromPoints(from, true) : nullptr;
        if (!points) return S_OK;
        *out = NewMapPoints(points.get(), true);
        if (!*out) return E_OUTOFMEMORY;
        points.release();  // the collection's now
        return S_OK;
    }
    // A new polyline over the route from the junction the choice names, added to the current
    // document as one "Create Feature" step; null and S_FALSE when there is no route or the
    // document did not take it.
    template <class F>
    HRESULT RoutePolyline(IMapFeature** out, VARIANT_BOOL closed, F&& choose) {
        clsMemberFrame frame;
        clsNetworkTrace* trace = Trace();
        if (!trace) return InvalidObject();
        if (!out) return E_POINTER;
        *out = nullptr;
        const clsGraphJunction* from = choose(*trace);
        std::unique_ptr<clsPolyline> line = from ? trace->RouteToPolyline(from, FromVariantBool(closed)) : nullptr;
        clsCoreDoc* doc = GetCurrentDoc();
        // One answer for two cases: no route, or no current document to take the line. In the
        // second the finished polyline is freed on return.
        if (!line || !doc) return S_FALSE;
        // The document gets a plain pointer while line still owns the polyline; who owns it
        // afterwards is settled by the tests below.
        const std::int32_t result = doc->AssignFeatureUndoable(line.get(), nullptr, UNDO_CREATE_FEATURE, 0);
        // Kept apart because release() empties line, and the pointer is still needed for the
        // hand-out.
        clsPolyline* added = line.get();
        // Taken, or waiting on the pending list: the document's now.
        if (result == DOC_DONE || doc->IsPending(added) || doc->HoldsFeature(added)) line.release();
        // This must follow the release: a polyline on the pending list also ends here, with
        // S_FALSE and a null result, and would otherwise be deleted while the document holds it.
        if (result != DOC_DONE) return S_FALSE;
        return HandOutMapFeature(added, out);
    }
    // A new MapJunction over the trace's junction the choice names; null for none.
    template <class F>
    HRESULT Junction(IMapJunction** out, F&& choose) {
        clsMemberFrame frame;
        clsNetworkTrace* trace = Trace();
        if (!trace) return InvalidObject();
        if (!out) return E_POINTER;
        const clsGraphJunction* junction = choose(*trace);
        *out = junction ? NewMapJunction(&trace->GetGraph(), junction) : nullptr;
        // Reads as (!junction || *out) ? S_OK : E_OUTOFMEMORY. No junction gives S_OK with null; a
        // junction whose wrapper could not be made gives E_OUTOFMEMORY.
        return !junction || *out ? S_OK : E_OUTOFMEMORY;
    }

    // Null until Attach; deletes the trace together with the object.
    std::unique_ptr<clsNetworkTrace> m_pTrace;
};

using oainvoke::params::kRetDispatch;
using oainvoke::params::kRetLong;
using oainvoke::params::kRetShort;
using oainvoke::params::kShort;
using oainvoke::Calls;
using oainvoke::Does;
using oainvoke::Takes;
using oainvoke::Gives;
using D = clsMapTraverse;
using namespace oainvoke::kinds;

// These lists put the result last, marked PARAM_RETVAL, while Calls in kMembers names the result's
// types first and the arguments after. For kDirection that is VT_R8 then VT_I4 here, but VT_I4
// then VT_R8 there. Change both together.
constexpr com::ParamDesc kFeedback[] = {{"Show", com::VT_BOOL}, {"StepDelay", com::VT_I4}, {"JuncDelay", com::VT_I4}};
constexpr com::ParamDesc kPathID[] = {{"PathID", com::VT_I4}, {"pVal", com::VT_I4, com::PARAM_RETVAL}};
constexpr com::ParamDesc kDirection[] = {{"Direction", com::VT_R8}, {"pVal", com::VT_I4, com::PARAM_RETVAL}};
constexpr com::ParamDesc kRouteFrom[] = {{"JunctionID", com::VT_I4}, {"pVal", com::VT_DISPATCH, com::PARAM_RETVAL}};
constexpr com::ParamDesc kRouteFromToPolyline[] = {
    {"JunctionID", com::VT_I4}, {"Closed", com::VT_BOOL}, {"pVal", com::VT_DISPATCH, com::PARAM_RETVAL}};
constexpr com::ParamDesc kRouteToPolyline[] = {{"Closed", com::VT_BOOL}, {"pVal", com::VT_DISPATCH, com::PARAM_RETVAL}};
constexpr com::ParamDesc kRouteFlags[] = {{"RFlags", com::VT_I2}, {"pVal", com::VT_I4, com::PARAM_RETVAL}};

// Read twice: describe_members builds the interface description from it and member_table the
// dispatch table, so an entry changed here changes both. Does binds a method without a result,
// Gives one with only a result, Calls one with arguments and a result, and Takes a property put.
// TraceRules has two entries under one name, told apart by GET and PUT.
constexpr com::Member kMembers[] = {
    {"SetVisualFeedback", AUTO, FUNC, kFeedback, &Does<&D::SetVisualFeedback, com::VT_BOOL, com::VT_I4, com::VT_I4>},
    {"Reset", AUTO, FUNC, {}, &Does<&D::Reset>},
    {"Traverse", AUTO, FUNC, kRetLong, &Gives<&D::Traverse, com::VT_I4>},
    {"TraversePath", AUTO, FUNC, kPathID, &Calls<&D::TraversePath, std::int32_t, com::VT_I4, com::VT_I4>},
    {"TraverseLeftRelative", AUTO, FUNC, kDirection,
     &Calls<&D::TraverseLeftRelative, std::int32_t, com::VT_I4, com::VT_R8>},
    {"TraverseRightRelative", AUTO, FUNC, kDirection,
     &Calls<&D::TraverseRightRelative, std::int32_t, com::VT_I4, com::VT_R8>},
    {"TraverseLeft", AUTO, FUNC, kRetLong, &Gives<&D::TraverseLeft, com::VT_I4>},
    {"TraverseRight", AUTO, FUNC, kRetLong, &Gives<&D::TraverseRight, com::VT_I4>},
    {"Backtrack", AUTO, FUNC, kRetLong, &Gives<&D::Backtrack, com::VT_I4>},
    {"CurrentJunction", AUTO, GET, kRetDispatch, &Gives<&D::get_CurrentJunction, com::VT_DISPATCH>},
    {"RootJunction", AUTO, GET, kRetDispatch, &Gives<&D::get_RootJunction, com::VT_DISPATCH>},
    {"RouteFrom", AUTO, FUNC, kRouteFrom, &Calls<&D::RouteFrom, IMapPoints*, com::VT_DISPATCH, com::VT_I4>},
    {"Route", AUTO, FUNC, kRetDispatch, &Gives<&D::Route, com::VT_DISPATCH>},
    {"RouteFromToPolyline", AUTO, FUNC, kRouteFromToPolyline,
     &Calls<&D::RouteFromToPolyline, IMapFeature*, com::VT_DISPATCH, com::VT_I4, com::VT_BOOL>},
    {"RouteToPolyline", AUTO, FUNC, kRouteToPolyline,
     &Calls<&D::RouteToPolyline, IMapFeature*, com::VT_DISPATCH, com::VT_BOOL>},
    {"BuildRouteFromTaps", AUTO, FUNC, kRouteFlags,
     &Calls<&D::BuildRouteFromTaps, std::int32_t, com::VT_I4, com::VT_I2>},
    {"GetRouteAsMapPaths", AUTO, FUNC, kRetDispatch, &Gives<&D::GetRouteAsMapPaths, com::VT_DISPATCH>},
    {"TraceRules", AUTO, GET, kRetShort, &Gives<&D::get_TraceRules, com::VT_I2>},
    {"TraceRules", AUTO, PUT, kShort, &Takes<&D::put_TraceRules, com::VT_I2>},
};

constexpr auto kFuncs = com::describe_members(kMembers);
const com::InterfaceDesc kIMapTraverseDesc{"IMapTraverse", IID_IMapTraverse, com::InterfaceKind::Dual, kFuncs};
const com::ImplDesc kMapTraverseFaces[] = {{&kIMapTraverseDesc, com::IMPLTYPEFLAG_FDEFAULT}};
// Not creatable: the document's tracing members hand these out.
const com::CoClassDesc kMapTraverseClassDesc{"MapTraverse", CLSID_MapTraverse, false, kMapTraverseFaces};

// The values are the core's own constants, so the numbers a script sees follow them.
constexpr com::EnumValue kTraceRulesValues[] = {{"trfDefault", trfDefault}, {"trfTX", trfTX}, {"trfClean", trfClean}};
constexpr com::EnumDesc kTraceRulesFlags{"TraceRulesFlags", kTraceRulesValues};
const clsOrbelCoreEntry kTraceRulesFlagsEntry(kTraceRulesFlags);

// Must stay below the descriptions: objects at this level are initialised in the order they are
// defined in the file, and the entries take those descriptions as they are constructed.
const clsOrbelCoreEntry kIMapTraverseEntry(kIMapTraverseDesc, &clsMapTraverse::member_table);
const clsOrbelCoreEntry kMapTraverseClassEntry(kMapTraverseClassDesc);

// Built at the first call, so the entry above can hold the function's address without depending on
// when the table is initialised.
const com::MemberTable& clsMapTraverse::member_table() {
    static const com::MemberTable table(kMembers, &kIMapTraverseDesc);
    return table;
}

}  // namespace
}  // namespace oatraverse

// Takes the trace whatever the outcome: the object owns it on success, and it is deleted here on
// failure. The caller must not delete it or go on using it after a null answer.
IMapTraverse* NewMapTraverse(clsNetworkTrace* trace) {
    IMapTraverse* made = NewAutomationObject<oatraverse::clsMapTraverse>(
        [trace](oatraverse::clsMapTraverse& object) { object.Attach(trace); });
    if (!made) delete trace;
    return made;
}

// The pointer is borrowed: the object still owns the trace, so it is good only while that object
// lives. Null also comes back for a MapTraverse whose trace has lost its document.
clsNetworkTrace* GetTraceOfMapTraverse(IUnknown* object) {
    const oatraverse::clsMapTraverse* traverse = ObjectOfClass<oatraverse::clsMapTraverse>(object);
    return traverse ? traverse->Trace() : nullptr;
}
