#include "core/automation/OATRAVERSE.h"

#include <memory>

#include "core/automation/OABASE.h"
#include "core/automation/OAINVOKE.h"
#include "core/document/COREDOC.h"
#include "core/document/GRAF.h"
#include "platform/com/automation.h"
#include "platform/com/typelib.h"

namespace com = platform::com;

namespace oatraverse {
namespace {

class clsMapTraverse final
    : public clsAutomationObject<clsMapTraverse, IMapTraverse, IID_IMapTraverse, CLSID_MapTraverse> {
public:
    static const com::MemberTable& member_table();

    void Attach(clsNetworkTrace* trace) {
        m_pTrace.reset(trace);
        if (trace) m_Document.Reset(trace->GetGraph().GetDocument());
    }
    // The trace while its document lives: the graph's junctions point into that document's
    // features, so a trace outliving it must not be walked.
    clsNetworkTrace* Trace() const { return m_pTrace && m_Document ? m_pTrace.get() : nullptr; }

    HRESULT SetVisualFeedback(VARIANT_BOOL Show, std::int32_t StepDelay, std::int32_t JuncDelay) override {
        clsMemberFrame frame;
        clsNetworkTrace* trace = Trace();
        if (!trace) return InvalidObject();
        trace->SetVisualFeedback(FromVariantBool(Show), StepDelay, JuncDelay);
        return S_OK;
    }
    HRESULT Reset() override { return NotYet(); }
    HRESULT Traverse(std::int32_t*) override { return NotYet(); }
    HRESULT TraversePath(std::int32_t, std::int32_t*) override { return NotYet(); }
    HRESULT TraverseLeftRelative(double, std::int32_t*) override { return NotYet(); }
    HRESULT TraverseRightRelative(double, std::int32_t*) override { return NotYet(); }
    HRESULT TraverseLeft(std::int32_t*) override { return NotYet(); }
    HRESULT TraverseRight(std::int32_t*) override { return NotYet(); }
    HRESULT Backtrack(std::int32_t*) override { return NotYet(); }
    HRESULT get_CurrentJunction(IMapJunction**) override { return NotYet(); }
    HRESULT get_RootJunction(IMapJunction**) override { return NotYet(); }
    HRESULT RouteFrom(std::int32_t, IMapPoints**) override { return NotYet(); }
    HRESULT Route(IMapPoints**) override { return NotYet(); }
    HRESULT RouteFromToPolyline(std::int32_t, VARIANT_BOOL, IMapFeature**) override { return NotYet(); }
    HRESULT RouteToPolyline(VARIANT_BOOL, IMapFeature**) override { return NotYet(); }
    HRESULT BuildRouteFromTaps(std::int16_t, std::int32_t*) override { return NotYet(); }
    HRESULT GetRouteAsMapPaths(IMapPaths**) override { return NotYet(); }
    HRESULT get_TraceRules(std::int16_t*) override { return NotYet(); }
    HRESULT put_TraceRules(std::int16_t) override { return NotYet(); }

    // A member still to come: not implemented, once the object is checked.
    HRESULT NotYet() {
        clsMemberFrame frame;
        return Trace() ? E_NOTIMPL : InvalidObject();
    }

private:
    std::unique_ptr<clsNetworkTrace> m_pTrace;
    clsWeakLink<clsCoreDoc> m_Document;
};

// The members not built yet answer late-bound calls the same way.
HRESULT NotYetInvoked(void* self, const com::Call&) {
    return static_cast<clsMapTraverse*>(self)->NotYet();
}

using oainvoke::params::kRetDispatch;
using oainvoke::params::kRetLong;
using oainvoke::params::kRetShort;
using oainvoke::params::kShort;
using oainvoke::Does;
using D = clsMapTraverse;
using namespace oainvoke::kinds;

constexpr com::ParamDesc kFeedback[] = {{"Show", com::VT_BOOL}, {"StepDelay", com::VT_I4}, {"JuncDelay", com::VT_I4}};
constexpr com::ParamDesc kPathID[] = {{"PathID", com::VT_I4}, {"pVal", com::VT_I4, com::PARAM_RETVAL}};
constexpr com::ParamDesc kDirection[] = {{"Direction", com::VT_R8}, {"pVal", com::VT_I4, com::PARAM_RETVAL}};
constexpr com::ParamDesc kRouteFrom[] = {{"JunctionID", com::VT_I4}, {"pVal", com::VT_DISPATCH, com::PARAM_RETVAL}};
constexpr com::ParamDesc kRouteFromToPolyline[] = {
    {"JunctionID", com::VT_I4}, {"Closed", com::VT_BOOL}, {"pVal", com::VT_DISPATCH, com::PARAM_RETVAL}};
constexpr com::ParamDesc kRouteToPolyline[] = {{"Closed", com::VT_BOOL}, {"pVal", com::VT_DISPATCH, com::PARAM_RETVAL}};
constexpr com::ParamDesc kRouteFlags[] = {{"RFlags", com::VT_I2}, {"pVal", com::VT_I4, com::PARAM_RETVAL}};

constexpr com::Member kMembers[] = {
    {"SetVisualFeedback", AUTO, FUNC, kFeedback, &Does<&D::SetVisualFeedback, com::VT_BOOL, com::VT_I4, com::VT_I4>},
    {"Reset", AUTO, FUNC, {}, &NotYetInvoked},
    {"Traverse", AUTO, FUNC, kRetLong, &NotYetInvoked},
    {"TraversePath", AUTO, FUNC, kPathID, &NotYetInvoked},
    {"TraverseLeftRelative", AUTO, FUNC, kDirection, &NotYetInvoked},
    {"TraverseRightRelative", AUTO, FUNC, kDirection, &NotYetInvoked},
    {"TraverseLeft", AUTO, FUNC, kRetLong, &NotYetInvoked},
    {"TraverseRight", AUTO, FUNC, kRetLong, &NotYetInvoked},
    {"Backtrack", AUTO, FUNC, kRetLong, &NotYetInvoked},
    {"CurrentJunction", AUTO, GET, kRetDispatch, &NotYetInvoked},
    {"RootJunction", AUTO, GET, kRetDispatch, &NotYetInvoked},
    {"RouteFrom", AUTO, FUNC, kRouteFrom, &NotYetInvoked},
    {"Route", AUTO, FUNC, kRetDispatch, &NotYetInvoked},
    {"RouteFromToPolyline", AUTO, FUNC, kRouteFromToPolyline, &NotYetInvoked},
    {"RouteToPolyline", AUTO, FUNC, kRouteToPolyline, &NotYetInvoked},
    {"BuildRouteFromTaps", AUTO, FUNC, kRouteFlags, &NotYetInvoked},
    {"GetRouteAsMapPaths", AUTO, FUNC, kRetDispatch, &NotYetInvoked},
    {"TraceRules", AUTO, GET, kRetShort, &NotYetInvoked},
    {"TraceRules", AUTO, PUT, kShort, &NotYetInvoked},
};

constexpr auto kFuncs = com::describe_members(kMembers);
const com::InterfaceDesc kIMapTraverseDesc{"IMapTraverse", IID_IMapTraverse, com::InterfaceKind::Dual, kFuncs};
const com::ImplDesc kMapTraverseFaces[] = {{&kIMapTraverseDesc, com::IMPLTYPEFLAG_FDEFAULT}};
// Not creatable: the document's tracing members hand these out.
const com::CoClassDesc kMapTraverseClassDesc{"MapTraverse", CLSID_MapTraverse, false, kMapTraverseFaces};

const clsOrbelCoreEntry kIMapTraverseEntry(kIMapTraverseDesc, &clsMapTraverse::member_table);
const clsOrbelCoreEntry kMapTraverseClassEntry(kMapTraverseClassDesc);

const com::MemberTable& clsMapTraverse::member_table() {
    static const com::MemberTable table(kMembers, &kIMapTraverseDesc);
    return table;
}

}  // namespace
}  // namespace oatraverse

IMapTraverse* NewMapTraverse(clsNetworkTrace* trace) {
    IMapTraverse* made = NewAutomationObject<oatraverse::clsMapTraverse>(
        [trace](oatraverse::clsMapTraverse& object) { object.Attach(trace); });
    if (!made) delete trace;
    return made;
}

clsNetworkTrace* GetTraceOfMapTraverse(IUnknown* object) {
    const oatraverse::clsMapTraverse* traverse = ObjectOfClass<oatraverse::clsMapTraverse>(object);
    return traverse ? traverse->Trace() : nullptr;
}
