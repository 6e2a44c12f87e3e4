/*
 * Answers COM interface requests for drawn objects and ties each wrapper's lifetime to the object
 * it stands for. A request walks the static entry table of the wrapper's class, from the kind's
 * own entries through the chained tables down to the MapObject set, so an earlier entry hides a
 * later one for the same identifier. Attaching registers the wrapper as a listener on its object,
 * and notifications then move it to a replacement or detach it. Handlers must come off while the
 * old object is still known, before the base class forgets it. The lookups, factories and pools at
 * the end serve the drawn-object classes.
 */
#include "core/automation/OAWRAP.h"

#include <new>

#include "core/automation/OAARC.h"
#include "core/automation/OAFTR.h"
#include "core/automation/OAPOLY.h"
#include "core/automation/OASYMBOL.h"
#include "core/automation/OATEXT.h"
#include "core/document/COREDOC.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/USEROBJ.h"
#include "core/view/COREAPP.h"
#include "core/view/MAPOBJ.h"

using platform::com::InterfaceEntry;
using platform::com::InterfaceMap;

namespace {

// The class-identifier entry: the attached core object, uncounted.
template <class W>
void* CoreObjectOf(W& wrapper) {
    void* object = nullptr;
    // CLSID_MapObject is asked for whatever W is, so the MapFeature, MapPolyline and MapText
    // entries all yield the same link. Which identifiers a wrapper's table lists is what tells the
    // classes apart, not this call.
    clsWrapperBase::QueryCoreObject(&wrapper, CLSID_MapObject, &object, 0);
    return object;
}

}  // namespace

// ---- clsObjectWrapper ----

clsObjectWrapper::~clsObjectWrapper() { clsObjectWrapper::DetachObject(); }

// interface_map() is static and so is bound at compile time. Each wrapper class with its own table
// needs its own QueryInterface; one that merely inherited this function would search the MapObject
// table.
HRESULT clsObjectWrapper::QueryInterface(REFIID iid, void** out) {
    return platform::com::query_interface_map(this, interface_map(), this, iid, out);
}

ULONG clsObjectWrapper::AddRef() { return clsWrapperBase::AddRef(); }

// The kept object is read before anything detaches, because detaching clears both m_bKeeps and the
// attachment. With two clients the count is 3, kept stays null and the call merely counts down.
// With one client it is 2, so the object is remembered and can be examined once the wrapper has
// let go.
ULONG clsObjectWrapper::Release() {
    // The client's last reference (the attachment holds the other one).
    clsDrawnObject* kept = m_bKeeps && m_nRefCount == 2 ? GetDrawnObject() : nullptr;
    // Detached first, the wrapper is destroyed rather than parked in a foreign pool.
    if (m_nRefCount == 2 && GetDrawnObject() && GetDrawnObject()->GetWrapperPool() != m_pHomePool) DetachObject();
    ULONG count = clsWrapperBase::Release();  // detaches; may destroy this
    // From here on only locals may be used, since the wrapper may be gone; that is why the count
    // and the kept object were copied out.
    if (count == 0) delete this;
    // A core reference or a wrapper on the object means somebody still has a use for it, so it is
    // left alone.
    if (kept && kept->GetRefCount() == 0 && !kept->GetWrapper()) {
        // Without a current document nothing can hold the feature or have it waiting, so it is
        // deleted at once. Otherwise both the held and the pending features are asked first.
        const clsCoreDoc* doc = GetCurrentDoc();
        if (!doc || (!doc->HoldsFeature(kept) && !doc->IsPending(kept))) delete kept;
    }
    return count;
}

std::int32_t clsObjectWrapper::AttachObject(clsAutomationLink* object) {
    // The base detaches the previous object through its DetachWrapper; stop listening to it.
    if (clsDrawnObject* previous = GetDrawnObject()) previous->RemoveHandler(this);
    // After this call GetDrawnObject() answers the new object, so the previous one could no longer
    // be found to remove its handler.
    std::int32_t result = clsWrapperBase::AttachObject(object);
    // Lets faces notice a change that the address alone would hide: attach gives 1, detach 2, and
    // a new attach 3, even if the new object sits where the old one did.
    ++m_nAttachment;
    // Asks what is attached now instead of trusting the argument, so a handler is added only if
    // the base really holds an object.
    if (clsDrawnObject* attached = GetDrawnObject()) {
        attached->AddHandler(this, &NotifyCallback);
        // Recorded on the first attachment only; later ones leave it, which lets Release spot a
        // wrapper that has changed class. A separate flag is used because a null pool is a valid
        // answer, as for user objects.
        if (!m_bHomeKnown) m_pHomePool = attached->GetWrapperPool();
        m_bHomeKnown = true;
    }
    return result;
}

clsAutomationLink* clsObjectWrapper::DetachObject() {
    m_bKeeps = false;
    // The object must stop calling back before it is let go, as the handler's context is this
    // wrapper and would dangle once the wrapper is destroyed. With nothing attached this step is
    // skipped, but the counter below still moves.
    if (clsDrawnObject* attached = GetDrawnObject()) attached->RemoveHandler(this);
    ++m_nAttachment;
    return clsWrapperBase::DetachObject();
}

void clsObjectWrapper::OnNotify(std::int32_t code, void* parameter, void*) {
    clsDrawnObject* attached = GetDrawnObject();
    if (!attached || !parameter) return;
    if (code == NOTIFY_WRAPPER_REATTACH) {
        auto* replacement = static_cast<clsObjectReplacement*>(parameter);
        // A replacement that concerns some other object is ignored.
        if (replacement->oldObject != attached) return;
        // Detaching comes first and also ends any keeping, so the replacement is not kept. If
        // there is no new object the wrapper stays detached and its members fail from then on.
        DetachObject();
        if (replacement->newObject) AttachObject(replacement->newObject);
    } else if (code == NOTIFY_REMOVED) {
        // For this code the parameter is the removed object itself, not a record as in the branch
        // above, so it is compared directly.
        if (parameter == attached) DetachObject();
    }
}

void clsObjectWrapper::NotifyCallback(std::int32_t code, void* parameter, void* sender, void* context, bool*) {
    // The context is the pointer given to AddHandler in AttachObject. OnNotify is virtual, so a
    // user object's wrapper gets its own handling through this same callback.
    static_cast<clsObjectWrapper*>(context)->OnNotify(code, parameter, sender);
}

// The out pointer may be null for a caller that needs only the check. When given, it is written in
// both cases, with null on failure.
HRESULT clsObjectWrapper::ObjectOrFail(clsDrawnObject** object) const {
    clsDrawnObject* attached = GetDrawnObject();
    if (object) *object = attached;
    return attached ? S_OK : E_FAIL;
}

HRESULT clsObjectWrapper::RenderDataOf(IUnknown* transform, clsTrevastObjectState** record) const {
    clsMemberFrame frame;
    clsDrawnObject* object = nullptr;
    if (FAILED(ObjectOrFail(&object))) {
        // Cleared so that a caller ignoring the E_FAIL does not go on to use an old record.
        if (record) *record = nullptr;
        return E_FAIL;
    }
    return object->GetRenderState(transform, record);
}

// Only drawn objects derive from the automation link.
clsDrawnObject* clsObjectWrapper::GetDrawnObject() const { return static_cast<clsDrawnObject*>(m_pObject); }

// The Make functions in this source share this shape: the face sends identity and counting to the
// outer unknown and uses the wrapper pointer to find the current object.
IUnknown* clsObjectWrapper::MakeMapObjectFace(clsObjectWrapper& wrapper, IUnknown* outer) {
    return NewMapObjectFace(outer, &wrapper);
}

InterfaceMap clsObjectWrapper::interface_map() {
    using platform::com::inner;
    // Built once on first use and shared by every wrapper of the class. The entries name a member
    // and a maker function, not an instance, so the table holds no per-object state.
    static const InterfaceEntry map[] = {
        platform::com::raw_identity<clsObjectWrapper, &CoreObjectOf<clsObjectWrapper>>(CLSID_MapObject),
        inner<clsObjectWrapper, &clsObjectWrapper::m_MapObjectFace, &clsObjectWrapper::MakeMapObjectFace>(
            IID_IMapObject),
        inner<clsObjectWrapper, &clsObjectWrapper::m_MapObjectFace, &clsObjectWrapper::MakeMapObjectFace>(
            platform::com::IID_IDispatch),
    };
    return map;
}

// ---- clsFeatureWrapper, clsPolylineWrapper ----

HRESULT clsFeatureWrapper::QueryInterface(REFIID iid, void** out) {
    return platform::com::query_interface_map(this, interface_map(), this, iid, out);
}

// ---- the feature face ----
// IDispatch and IMapFeature come before the MapObject set, so a late-bound client of any
// feature kind reaches IMapFeature's members.
IUnknown* clsFeatureWrapper::MakeFeatureFace(clsFeatureWrapper& wrapper, IUnknown* outer) {
    return NewMapFeatureFace(outer, &wrapper);
}

InterfaceMap clsFeatureWrapper::interface_map() {
    using platform::com::inner;
    // A request for IMapObject matches none of the first three entries and goes through the chain
    // to the MapObject face. The IDispatch entry in that chained table is not reached for a
    // feature.
    static const InterfaceEntry map[] = {
        inner<clsFeatureWrapper, &clsFeatureWrapper::m_FeatureFace, &clsFeatureWrapper::MakeFeatureFace>(
            platform::com::IID_IDispatch),
        inner<clsFeatureWrapper, &clsFeatureWrapper::m_FeatureFace, &clsFeatureWrapper::MakeFeatureFace>(
            IID_IMapFeature),
        platform::com::raw_identity<clsFeatureWrapper, &CoreObjectOf<clsFeatureWrapper>>(CLSID_MapFeature),
        platform::com::chain<clsFeatureWrapper, clsObjectWrapper>(),
    };
    return map;
}

HRESULT clsPolylineWrapper::QueryInterface(REFIID iid, void** out) {
    // The wrapper has two IUnknown bases, its own and the one under IMapRenderObject, so the cast
    // picks one. COM requires every request for IUnknown to yield the same pointer, so the choice
    // must stay the same.
    return platform::com::query_interface_map(this, interface_map(), static_cast<clsWrapperBase*>(this), iid, out);
}

// This one override serves both IUnknown bases, so a reference taken through IMapRenderObject
// counts on the same wrapper. Release works the same way.
ULONG clsPolylineWrapper::AddRef() { return clsFeatureWrapper::AddRef(); }
ULONG clsPolylineWrapper::Release() { return clsFeatureWrapper::Release(); }

HRESULT clsPolylineWrapper::GetRenderData(IUnknown* transform, clsTrevastObjectState** record) {
    return RenderDataOf(transform, record);
}

IUnknown* clsPolylineWrapper::MakePolylineFace(clsPolylineWrapper& wrapper, IUnknown* outer) {
    return NewMapPolylineFace(outer, &wrapper);
}

IUnknown* clsPolylineWrapper::MakeTransferFace(clsPolylineWrapper& wrapper, IUnknown* outer) {
    return NewMapTransferPolylineFace(outer, &wrapper);
}

InterfaceMap clsPolylineWrapper::interface_map() {
    using platform::com::inner;
    using W = clsPolylineWrapper;
    // IMapObject is caught here and yields the polyline face, while IDispatch falls through the
    // chain to the feature face. IMapRenderObject is implemented by the wrapper itself and needs
    // no inner face.
    static const InterfaceEntry map[] = {
        inner<W, &W::m_PolylineFace, &W::MakePolylineFace>(IID_IMapPolyline),
        inner<W, &W::m_PolylineFace, &W::MakePolylineFace>(IID_IMapObject),
        platform::com::own<W, IMapRenderObject>(IID_IMapRenderObject),
        inner<W, &W::m_TransferFace, &W::MakeTransferFace>(IID_IMapTransferPolyline),
        platform::com::raw_identity<W, &CoreObjectOf<W>>(CLSID_MapPolyline),
        platform::com::chain<W, clsFeatureWrapper>(),
    };
    return map;
}

// ---- the feature kinds ----

template <class D>
InterfaceMap clsFeatureKindWrapper<D>::interface_map() {
    // Chosen at compile time: texts, annotations, arcs and symbols declare kClassID and get an
    // identifier entry, while dimensions do not and take the other branch. A kind whose constant
    // is missing or misnamed compiles without complaint and simply lacks its identifier.
    if constexpr (requires { D::kClassID; }) {
        static const InterfaceEntry map[] = {
            platform::com::raw_identity<D, &CoreObjectOf<D>>(*D::kClassID),
            platform::com::chain<D, clsFeatureWrapper>(),
        };
        return map;
    } else {
        static const InterfaceEntry map[] = {platform::com::chain<D, clsFeatureWrapper>()};
        return map;
    }
}

// ---- circular arcs and symbols: their own faces before the kind's set ----
// IMapObject is answered here first, so on these kinds it is the kind's face; IDispatch stays
// the feature face's.

HRESULT clsCircularArcWrapper::QueryInterface(REFIID iid, void** out) {
    return platform::com::query_interface_map(this, interface_map(), this, iid, out);
}

IUnknown* clsCircularArcWrapper::MakeArcFace(clsCircularArcWrapper& wrapper, IUnknown* outer) {
    return NewMapCircularArcFace(outer, &wrapper);
}

IUnknown* clsCircularArcWrapper::MakeTransferFace(clsCircularArcWrapper& wrapper, IUnknown* outer) {
    return NewMapArcTransferFace(outer, &wrapper);
}

InterfaceMap clsCircularArcWrapper::interface_map() {
    using platform::com::inner;
    using W = clsCircularArcWrapper;
    // The chain leads to the kind's table and not straight to clsFeatureWrapper's. Skipping that
    // level would drop the CLSID_MapCircularArc entry.
    static const InterfaceEntry map[] = {
        inner<W, &W::m_ArcFace, &W::MakeArcFace>(IID_IMapCircularArc),
        inner<W, &W::m_ArcFace, &W::MakeArcFace>(IID_IMapObject),
        inner<W, &W::m_TransferFace, &W::MakeTransferFace>(IID_IMapTransferArc),
        platform::com::chain<W, clsFeatureKindWrapper<W>>(),
    };
    return map;
}

// ---- texts and annotations ----

HRESULT clsTextWrapper::QueryInterface(REFIID iid, void** out) {
    return platform::com::query_interface_map(this, interface_map(), static_cast<clsWrapperBase*>(this), iid, out);
}

IUnknown* clsTextWrapper::MakeTextFace(clsTextWrapper& wrapper, IUnknown* outer) {
    return NewMapTextFace(outer, &wrapper);
}

ULONG clsTextWrapper::AddRef() { return clsFeatureWrapper::AddRef(); }
ULONG clsTextWrapper::Release() { return clsFeatureWrapper::Release(); }

HRESULT clsTextWrapper::GetRenderData(IUnknown* transform, clsTrevastObjectState** record) {
    return RenderDataOf(transform, record);
}

InterfaceMap clsTextWrapper::interface_map() {
    using platform::com::inner;
    // The transfer interface comes from the same face object as IMapText, unlike arcs and symbols,
    // which make a second face for it. The text face therefore has to answer both.
    static const InterfaceEntry map[] = {
        inner<clsTextWrapper, &clsTextWrapper::m_TextFace, &clsTextWrapper::MakeTextFace>(IID_IMapText),
        inner<clsTextWrapper, &clsTextWrapper::m_TextFace, &clsTextWrapper::MakeTextFace>(IID_IMapObject),
        platform::com::own<clsTextWrapper, IMapRenderObject>(IID_IMapRenderObject),
        inner<clsTextWrapper, &clsTextWrapper::m_TextFace, &clsTextWrapper::MakeTextFace>(IID_IMapTransferText),
        platform::com::chain<clsTextWrapper, clsFeatureKindWrapper<clsTextWrapper>>(),
    };
    return map;
}

HRESULT clsSymbolWrapper::QueryInterface(REFIID iid, void** out) {
    return platform::com::query_interface_map(this, interface_map(), this, iid, out);
}

IUnknown* clsSymbolWrapper::MakeSymbolFace(clsSymbolWrapper& wrapper, IUnknown* outer) {
    return NewMapSymbolFace(outer, &wrapper);
}

IUnknown* clsSymbolWrapper::MakeTransferFace(clsSymbolWrapper& wrapper, IUnknown* outer) {
    return NewMapSymbolTransferFace(outer, &wrapper);
}

InterfaceMap clsSymbolWrapper::interface_map() {
    using platform::com::inner;
    using W = clsSymbolWrapper;
    static const InterfaceEntry map[] = {
        inner<W, &W::m_SymbolFace, &W::MakeSymbolFace>(IID_IMapSymbol),
        inner<W, &W::m_SymbolFace, &W::MakeSymbolFace>(IID_IMapObject),
        inner<W, &W::m_TransferFace, &W::MakeTransferFace>(IID_IMapTransferSymbol),
        platform::com::chain<W, clsFeatureKindWrapper<W>>(),
    };
    return map;
}

HRESULT clsAnnotationWrapper::QueryInterface(REFIID iid, void** out) {
    return platform::com::query_interface_map(this, interface_map(), this, iid, out);
}

IUnknown* clsAnnotationWrapper::MakeAnnotationFace(clsAnnotationWrapper& wrapper, IUnknown* outer) {
    return NewMapAnnotationFace(outer, &wrapper);
}

InterfaceMap clsAnnotationWrapper::interface_map() {
    using platform::com::inner;
    // One face object serves all three interfaces. The class identifier comes from the chained
    // kind table and is the annotation's, so a check by CLSID_MapText does not match although
    // IMapText is answered.
    static const InterfaceEntry map[] = {
        inner<clsAnnotationWrapper, &clsAnnotationWrapper::m_AnnotationFace,
              &clsAnnotationWrapper::MakeAnnotationFace>(IID_IMapAnnotation),
        inner<clsAnnotationWrapper, &clsAnnotationWrapper::m_AnnotationFace,
              &clsAnnotationWrapper::MakeAnnotationFace>(IID_IMapText),
        inner<clsAnnotationWrapper, &clsAnnotationWrapper::m_AnnotationFace,
              &clsAnnotationWrapper::MakeAnnotationFace>(IID_IMapObject),
        platform::com::chain<clsAnnotationWrapper, clsFeatureKindWrapper<clsAnnotationWrapper>>(),
    };
    return map;
}

// The template's interface_map() is defined only in this source, so every kind has to be
// instantiated here. A new kind left out would fail to link wherever its table is needed. Rasters
// are absent because they derive from clsFeatureWrapper directly.
template class clsFeatureKindWrapper<clsTextWrapper>;
template class clsFeatureKindWrapper<clsAnnotationWrapper>;
template class clsFeatureKindWrapper<clsCircularArcWrapper>;
template class clsFeatureKindWrapper<clsSymbolWrapper>;
template class clsFeatureKindWrapper<clsDimensionWrapper>;

// ---- clsRasterWrapper ----

HRESULT clsRasterWrapper::QueryInterface(REFIID iid, void** out) {
    return platform::com::query_interface_map(this, interface_map(), this, iid, out);
}

IUnknown* clsRasterWrapper::MakeRasterFace(clsRasterWrapper& wrapper, IUnknown* outer) {
    return NewMapRasterFace(outer, &wrapper);
}

InterfaceMap clsRasterWrapper::interface_map() {
    using platform::com::inner;
    using W = clsRasterWrapper;
    // There is no identifier entry of its own, but CLSID_MapFeature is reached through the chain,
    // so FeatureBehind still finds a raster's object.
    static const InterfaceEntry map[] = {
        inner<W, &W::m_RasterFace, &W::MakeRasterFace>(IID_IMapRaster),
        inner<W, &W::m_RasterFace, &W::MakeRasterFace>(IID_IMapObject),
        platform::com::chain<W, clsFeatureWrapper>(),
    };
    return map;
}

// ---- clsUserObjectWrapper ----

clsUserObjectWrapper::clsUserObjectWrapper(IUnknown* outer)
    : m_pControlling(outer ? outer : static_cast<clsWrapperBase*>(this)) {}

bool clsUserObjectWrapper::IsAggregated() const {
    // The constructor stores the wrapper's own base pointer when no outer unknown is given, so
    // equality means it stands alone.
    return m_pControlling != static_cast<const clsWrapperBase*>(this);
}

// Aggregated, what the engine hands out for the user object is the component's.
HRESULT clsUserObjectWrapper::QueryInterface(REFIID iid, void** out) {
    // OwnQuery has to answer by itself; sending an aggregated request back through here would
    // return it to the component and go round in circles.
    return IsAggregated() ? m_pControlling->QueryInterface(iid, out) : OwnQuery(iid, out);
}

void clsUserObjectWrapper::OnNotify(std::int32_t code, void* parameter, void* sender) {
    // Only removal is filtered out. A replacement still reaches the base and moves the wrapper to
    // the new object.
    if (code != NOTIFY_REMOVED) clsFeatureWrapper::OnNotify(code, parameter, sender);
}

clsAutomationLink* clsUserObjectWrapper::CreateObject() {
    // Tests the counter and not the pointer, because the pointer is null both before the first
    // object and after losing one. After one attach and one detach the counter is 2, so no second
    // object is made.
    if (GetAttachment() != 0) return nullptr;
    // A shortage of memory also answers null, so the caller sees the same result as for a refusal.
    return new (std::nothrow) clsUserObject();
}

// ---- factories and pools ----

namespace {

// Class identifiers answer the attached object's automation link, uncounted.
clsDrawnObject* BehindIdentity(IUnknown* object, REFCLSID clsid) {
    if (!object) return nullptr;
    void* core = nullptr;
    // An object from elsewhere fails the query, and a null result is refused as well. The pointer
    // carries no reference, so nothing is released here.
    if (FAILED(object->QueryInterface(clsid, &core)) || !core) return nullptr;
    // A void pointer must first go back to the type it was stored as, the automation link. Only
    // then can the compiler adjust it to the derived class.
    return static_cast<clsDrawnObject*>(static_cast<clsAutomationLink*>(core));
}

}  // namespace

// A plain MapObject wrapper has no MapFeature entry, so a drawn object that is not a feature gives
// null here but is found by DrawnObjectBehind.
clsDrawnObject* FeatureBehind(IUnknown* object) { return BehindIdentity(object, CLSID_MapFeature); }

clsDrawnObject* DrawnObjectBehind(IUnknown* object) { return BehindIdentity(object, CLSID_MapObject); }

clsObjectWrapper* ObjectWrapperOf(clsDrawnObject* object) {
    // Null also when the object has no wrapper at present or when its wrapper is of another
    // family.
    return object ? dynamic_cast<clsObjectWrapper*>(object->GetWrapper()) : nullptr;
}

namespace {

// One pool per wrapper class, made on first use and freed at unload.
template <class W>
clsWrapperPool* PoolOf() {
    // Each W instantiates its own function and so its own pool. Getters that name the same W would
    // share one.
    static clsWrapperPool pool;
    return &pool;
}

}  // namespace

// Allocation failure gives null instead of an exception, so callers of these factories have to
// check. User objects have none here, as their wrapper class leaves OwnQuery abstract.
clsWrapperBase* NewMapObjectWrapper() { return new (std::nothrow) clsObjectWrapper; }
clsWrapperBase* NewMapFeatureWrapper() { return new (std::nothrow) clsFeatureWrapper; }
clsWrapperBase* NewMapPolylineWrapper() { return new (std::nothrow) clsPolylineWrapper; }
clsWrapperBase* NewMapTextWrapper() { return new (std::nothrow) clsTextWrapper; }
clsWrapperBase* NewMapAnnotationWrapper() { return new (std::nothrow) clsAnnotationWrapper; }
clsWrapperBase* NewMapCircularArcWrapper() { return new (std::nothrow) clsCircularArcWrapper; }
clsWrapperBase* NewMapSymbolWrapper() { return new (std::nothrow) clsSymbolWrapper; }
clsWrapperBase* NewMapRasterWrapper() { return new (std::nothrow) clsRasterWrapper; }
clsWrapperBase* NewMapDimensionWrapper() { return new (std::nothrow) clsDimensionWrapper; }

// The wrapper class named here must match the one made by the factory that a drawn-object class
// uses, since a pooled wrapper is reused in place of a new one and brings its faces with it.
clsWrapperPool* GetObjectWrapperPool() { return PoolOf<clsObjectWrapper>(); }

clsWrapperPool* GetFeatureWrapperPool() { return PoolOf<clsFeatureWrapper>(); }

clsWrapperPool* GetPolylineWrapperPool() { return PoolOf<clsPolylineWrapper>(); }

clsWrapperPool* GetTextWrapperPool() { return PoolOf<clsTextWrapper>(); }

clsWrapperPool* GetAnnotationWrapperPool() { return PoolOf<clsAnnotationWrapper>(); }

clsWrapperPool* GetCircularArcWrapperPool() { return PoolOf<clsCircularArcWrapper>(); }

clsWrapperPool* GetSymbolWrapperPool() { return PoolOf<clsSymbolWrapper>(); }

clsWrapperPool* GetRasterWrapperPool() { return PoolOf<clsRasterWrapper>(); }

clsWrapperPool* GetDimensionWrapperPool() { return PoolOf<clsDimensionWrapper>(); }
