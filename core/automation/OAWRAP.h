// The automation wrappers of drawn objects: the outer COM object that a drawn-object class
// makes on the first interface request (its CreateWrapper) and parks in its class's pool
// when the last client lets go (its GetWrapperPool).
//
// A wrapper carries identity and lifetime: IUnknown, and its class identifier (and those of
// the classes it extends), which yields the attached core object uncounted; every wrapper
// but the user object's answers IMapObject through an aggregated inner face (the MapObject
// face, or its kind's own), and IDispatch through the MapObject face (MapObject) or through
// the feature face (every feature kind). While attached it listens to its object: on 0x6000E
// it moves to the replacement object, on 0x6000F it detaches; a detached wrapper's members
// answer E_FAIL (`ObjectOrFail`). The wrappers of polylines and texts also answer
// IMapRenderObject for the external renderers.
#pragma once

#include <cstdint>

#include "core/export.h"
#include "orbel/BASEKITS_AUTOLINK.h"
#include "platform/com/object.h"

class clsDrawnObject;
struct clsTrevastObjectState;

// Class identifiers of the automation classes.
inline constexpr CLSID CLSID_MapObject{0xA98329B3, 0x7586, 0xA818, {0xA2, 0xBF, 0x96, 0xB1, 0x6A, 0xFA, 0x9B, 0xE5}};
inline constexpr CLSID CLSID_MapFeature{0xC389C656, 0xBCA8, 0xBCFB, {0x11, 0x4A, 0x24, 0x7C, 0x0C, 0xF9, 0x73, 0xA3}};
inline constexpr CLSID CLSID_MapPolyline{0x484C71FE, 0x2FD7, 0x98D1, {0x78, 0x15, 0x5B, 0x48, 0xE1, 0x05, 0x4D, 0xBF}};

// The face through which an external renderer has an object's device points: the object's
// render record made with the transform of the transform object given (a clsRenderTransform).
// The record stays the object's, valid until the next call. Polylines and texts answer it.
inline constexpr IID IID_IMapRenderObject{0xEEF3BC31, 0xE4AD, 0x6C7F, {0xDA, 0x3A, 0xA9, 0x84, 0x51, 0xDF, 0x1A, 0x9E}};
struct IMapRenderObject : IUnknown {
    virtual HRESULT GetRenderData(IUnknown* transform, clsTrevastObjectState** record) = 0;
};

// The wrapper of a plain drawn object (MapObject) and the base of every other wrapper.
class ORBEL_API clsObjectWrapper : public clsWrapperBase {
public:
    clsObjectWrapper() = default;
    ~clsObjectWrapper() override;

    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override;
    // Destroys the wrapper when the count reaches 0.
    ULONG Release() override;

    // The base's attach, then listening to the new object.
    std::int32_t AttachObject(clsAutomationLink* object) override;
    // Stops listening, then the base's detach.
    clsAutomationLink* DetachObject() override;
    // The notifications a wrapper follows; others are ignored.
    virtual void OnNotify(std::int32_t code, void* parameter, void* sender);

    // The wrapper keeps an object no document holds yet (a script's new feature): when the
    // client's last reference goes and the object is still nobody's (no core reference, not
    // held or waiting in the current document), the object goes too. Handing the object to a
    // document ends the keeping; so does detaching.
    void KeepUntilHandedOver() { m_bKeeps = true; }
    void HandedOver() { m_bKeeps = false; }

    // The member frame's check: S_OK and the attached drawn object, or E_FAIL and null.
    HRESULT ObjectOrFail(clsDrawnObject** object) const;
    clsDrawnObject* GetDrawnObject() const;
    // The attached object's render record (IMapRenderObject's answer); E_FAIL when detached.
    HRESULT RenderDataOf(IUnknown* transform, clsTrevastObjectState** record) const;
    // Counts every attach and detach, so a face tells a new object from an old one even at
    // the same address.
    std::uint32_t GetAttachment() const { return m_nAttachment; }

    static platform::com::InterfaceMap interface_map();

private:
    static void NotifyCallback(std::int32_t code, void* parameter, void* sender, void* context, bool* stop);
    static IUnknown* MakeMapObjectFace(clsObjectWrapper& wrapper, IUnknown* outer);

    // The inner IMapObject face (core/view/MAPOBJ), made on the first request and kept, so
    // every request answers the same pointer; it follows the wrapper to whatever it holds.
    platform::com::Ptr<IUnknown> m_MapObjectFace;
    bool m_bKeeps = false;
    std::uint32_t m_nAttachment = 0;
    // The pool of the class whose object the wrapper was first made for. A wrapper that has
    // followed its object into another class (a mutation) is not parked in that class's pool,
    // where a new object of the class would get faces of the wrong kind.
    clsWrapperPool* m_pHomePool = nullptr;
    bool m_bHomeKnown = false;
};

// ---- Inner faces of a wrapper ----

// The base of a wrapper's aggregated inner face D (faces Faces...): it keeps its own copy of
// the wrapper's core object and takes the wrapper's again whenever the wrapper has moved on
// (replaced, pooled and reused, detached): after each AddRef, which it forwards to the
// wrapper first, and before each member, so a face never reaches an object its wrapper left.
// A face that keeps more about its object (the feature face's data source) takes it again in
// OnObjectTaken. QueryInterface and Release go to the wrapper unchanged.
template <class D, class... Faces>
class clsWrapperFace : public platform::com::InnerBase<D, Faces...> {
public:
    clsWrapperFace(IUnknown* outer, const clsObjectWrapper* wrapper)
        : platform::com::InnerBase<D, Faces...>(outer), m_pFaceWrapper(wrapper) {}

    ULONG AddRef() override {
        const ULONG count = this->outer()->AddRef();
        FaceObject();
        return count;
    }

    // The object the face speaks for (the wrapper's current one); null when detached.
    clsDrawnObject* FaceObject() const;
    const clsObjectWrapper* FaceWrapper() const { return m_pFaceWrapper; }

protected:
    ~clsWrapperFace() = default;
    // The face has taken a new object (null: detached).
    virtual void OnObjectTaken(clsDrawnObject* /*object*/) const {}

private:
    const clsObjectWrapper* m_pFaceWrapper;
    mutable clsDrawnObject* m_pFaceObject = nullptr;
    mutable std::uint32_t m_nFaceAttachment = 0;
};

// The wrapper of a drawn object as the keeping above knows it; null for none.
ORBEL_API clsObjectWrapper* ObjectWrapperOf(clsDrawnObject* object);

// Features (and the lineal feature and NT polygon, which share its pool).
// IMapFeature and IDispatch come from the feature face (core/automation/OAFTR), made on the
// first request and kept; IMapObject stays the MapObject face's.
class ORBEL_API clsFeatureWrapper : public clsObjectWrapper {
public:
    HRESULT QueryInterface(REFIID iid, void** out) override;
    static platform::com::InterfaceMap interface_map();

private:
    static IUnknown* MakeFeatureFace(clsFeatureWrapper& wrapper, IUnknown* outer);
    platform::com::Ptr<IUnknown> m_FeatureFace;
};

// IMapPolyline and IMapObject come from the MapPolyline face, IMapTransferPolyline from a
// second face of its own (core/automation/OAPOLY), each made on the first request and kept.
class ORBEL_API clsPolylineWrapper : public clsFeatureWrapper, public IMapRenderObject {
public:
    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;
    // The polyline's render record; E_FAIL when detached.
    HRESULT GetRenderData(IUnknown* transform, clsTrevastObjectState** record) override;
    static platform::com::InterfaceMap interface_map();

private:
    static IUnknown* MakePolylineFace(clsPolylineWrapper& wrapper, IUnknown* outer);
    static IUnknown* MakeTransferFace(clsPolylineWrapper& wrapper, IUnknown* outer);
    platform::com::Ptr<IUnknown> m_PolylineFace;
    platform::com::Ptr<IUnknown> m_TransferFace;
};

// ---- The wrappers of the feature kinds and of user objects ----
//
// A kind with a face of its own (polyline, raster, text, annotation, circular arc, symbol)
// answers that face first, for its own interface and for IMapObject (the face begins with
// IMapObject's members), and its transfer face where it has one (not the annotation); then its
// class identifier (the attached core object, uncounted), the MapFeature set (IDispatch and
// IMapFeature: the feature face; MapFeature) and the MapObject set. So IDispatch on any
// feature kind is the feature face, and an annotation does not answer MapText. Features,
// NT polygons and dimensions keep the MapObject face for IMapObject. No raster class
// identifier is published: a raster answers MapFeature and MapObject only.

inline constexpr CLSID CLSID_MapText{0x8A070342, 0xED1A, 0xF64F, {0xC2, 0x81, 0x78, 0x0C, 0x48, 0xE0, 0xEC, 0xE8}};
inline constexpr CLSID CLSID_MapSymbol{0x8A070344, 0xED1A, 0xF64F, {0xC2, 0x81, 0x78, 0x0C, 0x48, 0xE0, 0xEC, 0xE8}};
inline constexpr CLSID CLSID_MapCircularArc{0xF062D9AD, 0xB693, 0x2D2A, {0x5B, 0x7F, 0x71, 0xBE, 0x76, 0x08, 0x41, 0xFE}};
inline constexpr CLSID CLSID_MapAnnotation{0x8A070348, 0xED1A, 0xF64F, {0xC2, 0x81, 0x78, 0x0C, 0x48, 0xE0, 0xEC, 0xE8}};

// The transfer faces import modules ask a new object's wrapper for.
inline constexpr IID IID_IMapTransferPolyline{0x29A6285D, 0x19AF, 0x0CEB, {0x37, 0x49, 0x6A, 0xF9, 0xCB, 0x21, 0x85, 0xF4}};
inline constexpr IID IID_IMapTransferText{0xA1C1EC6F, 0xBE90, 0x64F6, {0xFA, 0xE4, 0x82, 0xAD, 0x56, 0x7A, 0x61, 0x12}};
inline constexpr IID IID_IMapTransferArc{0xA1C1EC72, 0xBE90, 0x64F6, {0xFA, 0xE4, 0x82, 0xAD, 0x56, 0x7A, 0x61, 0x12}};
inline constexpr IID IID_IMapTransferSymbol{0xB2AC9535, 0x8AF3, 0x1F07, {0x49, 0x80, 0xB6, 0x82, 0xC5, 0xC9, 0x14, 0x23}};

// A feature-kind wrapper D: D::kClassID first (rasters and dimensions have none), then the
// MapFeature and MapObject sets. Each class has a pool of its own.
template <class D>
class ORBEL_API clsFeatureKindWrapper : public clsFeatureWrapper {
public:
    HRESULT QueryInterface(REFIID iid, void** out) override {
        return platform::com::query_interface_map(this, interface_map(), this, iid, out);
    }
    static platform::com::InterfaceMap interface_map();
};

// IMapText and IMapObject (the text face, core/automation/OATEXT) and IMapTransferText (its
// second pointer), before the kind's entries.
class ORBEL_API clsTextWrapper final : public clsFeatureKindWrapper<clsTextWrapper>, public IMapRenderObject {
public:
    static constexpr const CLSID* kClassID = &CLSID_MapText;
    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;
    // The text's render record; E_FAIL when detached.
    HRESULT GetRenderData(IUnknown* transform, clsTrevastObjectState** record) override;
    static platform::com::InterfaceMap interface_map();

private:
    static IUnknown* MakeTextFace(clsTextWrapper& wrapper, IUnknown* outer);
    platform::com::Ptr<IUnknown> m_TextFace;
};
// IMapAnnotation, IMapText and IMapObject (the annotation face, core/automation/OATEXT),
// before the kind's entries; no transfer face.
class ORBEL_API clsAnnotationWrapper final : public clsFeatureKindWrapper<clsAnnotationWrapper> {
public:
    static constexpr const CLSID* kClassID = &CLSID_MapAnnotation;
    HRESULT QueryInterface(REFIID iid, void** out) override;
    static platform::com::InterfaceMap interface_map();

private:
    static IUnknown* MakeAnnotationFace(clsAnnotationWrapper& wrapper, IUnknown* outer);
    platform::com::Ptr<IUnknown> m_AnnotationFace;
};
// IMapCircularArc and IMapObject through the arc face, IMapTransferArc through a second one
// (core/automation/OAARC), then the kind's set.
class ORBEL_API clsCircularArcWrapper final : public clsFeatureKindWrapper<clsCircularArcWrapper> {
public:
    static constexpr const CLSID* kClassID = &CLSID_MapCircularArc;
    HRESULT QueryInterface(REFIID iid, void** out) override;
    static platform::com::InterfaceMap interface_map();

private:
    static IUnknown* MakeArcFace(clsCircularArcWrapper& wrapper, IUnknown* outer);
    static IUnknown* MakeTransferFace(clsCircularArcWrapper& wrapper, IUnknown* outer);
    platform::com::Ptr<IUnknown> m_ArcFace;
    platform::com::Ptr<IUnknown> m_TransferFace;
};
// IMapSymbol and IMapObject through the symbol face, IMapTransferSymbol through a second one
// (core/automation/OASYMBOL), then the kind's set.
class ORBEL_API clsSymbolWrapper final : public clsFeatureKindWrapper<clsSymbolWrapper> {
public:
    static constexpr const CLSID* kClassID = &CLSID_MapSymbol;
    HRESULT QueryInterface(REFIID iid, void** out) override;
    static platform::com::InterfaceMap interface_map();

private:
    static IUnknown* MakeSymbolFace(clsSymbolWrapper& wrapper, IUnknown* outer);
    static IUnknown* MakeTransferFace(clsSymbolWrapper& wrapper, IUnknown* outer);
    platform::com::Ptr<IUnknown> m_SymbolFace;
    platform::com::Ptr<IUnknown> m_TransferFace;
};
// IMapRaster and IMapObject come from the MapRaster face (core/automation/OAPOLY), made on the
// first request and kept; then the MapFeature and MapObject sets.
class ORBEL_API clsRasterWrapper final : public clsFeatureWrapper {
public:
    HRESULT QueryInterface(REFIID iid, void** out) override;
    static platform::com::InterfaceMap interface_map();

private:
    static IUnknown* MakeRasterFace(clsRasterWrapper& wrapper, IUnknown* outer);
    platform::com::Ptr<IUnknown> m_RasterFace;
};
// Dimensions and the network dimensions answer as a plain feature does.
class ORBEL_API clsDimensionWrapper final : public clsFeatureKindWrapper<clsDimensionWrapper> {};

// The wrapper of a user object (MapUserObject, core/view/MAPUSER, which adds the user-object
// face). A component may aggregate it: the engine's requests then go to the component, and
// the wrapper's own answers (OwnQuery) come through the inner IUnknown the component holds.
// Its entries: IMapUserObject and IMapObject (the user-object face) and MapUserObject, then
// the MapFeature set and the MapObject set. There is no pool: the last release destroys it.
// Made by a client, its first reference makes a core user object of its own.
class ORBEL_API clsUserObjectWrapper : public clsFeatureWrapper {
public:
    HRESULT QueryInterface(REFIID iid, void** out) override;
    // A new core user object, only for a wrapper that never held one: a wrapper whose object
    // the document deleted stays detached.
    clsAutomationLink* CreateObject() override;
    // The wrapper lives inside the component, which the user object holds: it stays with its
    // object when the document takes the object out (an undo puts it back), and leaves it only
    // when the object is destroyed.
    void OnNotify(std::int32_t code, void* parameter, void* sender) override;

protected:
    explicit clsUserObjectWrapper(IUnknown* outer);
    // The aggregating component, or this wrapper.
    IUnknown* Controlling() const { return m_pControlling; }
    bool IsAggregated() const;
    // The wrapper's own answer; the controlling unknown makes and owns the inner faces.
    virtual HRESULT OwnQuery(REFIID iid, void** out) = 0;

private:
    IUnknown* m_pControlling;
};

// The drawn object behind a feature's wrapper, found by the MapFeature class identifier;
// null for null, a detached wrapper or any object that is not a feature of this engine.
ORBEL_API clsDrawnObject* FeatureBehind(IUnknown* object);
// The same for any drawn object of this engine, by the MapObject class identifier (every
// wrapper, and MapUserObject, answers it).
ORBEL_API clsDrawnObject* DrawnObjectBehind(IUnknown* object);

// Factories for the drawn-object classes' CreateWrapper: a new wrapper, count 0.
ORBEL_API clsWrapperBase* NewMapObjectWrapper();
ORBEL_API clsWrapperBase* NewMapFeatureWrapper();
ORBEL_API clsWrapperBase* NewMapPolylineWrapper();
ORBEL_API clsWrapperBase* NewMapTextWrapper();
ORBEL_API clsWrapperBase* NewMapAnnotationWrapper();
ORBEL_API clsWrapperBase* NewMapCircularArcWrapper();
ORBEL_API clsWrapperBase* NewMapSymbolWrapper();
ORBEL_API clsWrapperBase* NewMapRasterWrapper();
ORBEL_API clsWrapperBase* NewMapDimensionWrapper();

// The pools for the drawn-object classes' GetWrapperPool, one per wrapper class, alive for
// the whole run and freed at unload. The feature pool serves features, lineal features and
// NT polygons; user objects have none.
ORBEL_API clsWrapperPool* GetObjectWrapperPool();
ORBEL_API clsWrapperPool* GetFeatureWrapperPool();
ORBEL_API clsWrapperPool* GetPolylineWrapperPool();
ORBEL_API clsWrapperPool* GetTextWrapperPool();
ORBEL_API clsWrapperPool* GetAnnotationWrapperPool();
ORBEL_API clsWrapperPool* GetCircularArcWrapperPool();
ORBEL_API clsWrapperPool* GetSymbolWrapperPool();
ORBEL_API clsWrapperPool* GetRasterWrapperPool();
// Dimensions and both network dimensions.
ORBEL_API clsWrapperPool* GetDimensionWrapperPool();

template <class D, class... Faces>
clsDrawnObject* clsWrapperFace<D, Faces...>::FaceObject() const {
    clsDrawnObject* current = m_pFaceWrapper ? m_pFaceWrapper->GetDrawnObject() : nullptr;
    const std::uint32_t attachment = m_pFaceWrapper ? m_pFaceWrapper->GetAttachment() : 0;
    if (current != m_pFaceObject || attachment != m_nFaceAttachment) {
        m_pFaceObject = current;
        m_nFaceAttachment = attachment;
        OnObjectTaken(current);
    }
    return m_pFaceObject;
}
