#include "core/automation/OARENDER.h"

#include "core/automation/OAAREAPROP.h"
#include "core/automation/OABASE.h"
#include "core/automation/OADOC.h"
#include "core/automation/OAINVOKE.h"
#include "core/automation/OAMARKPROP.h"
#include "core/automation/OAPOINT.h"
#include "core/automation/OASOURCE.h"
#include "core/automation/OASRCPROP.h"
#include "core/document/ACTX.h"
#include "core/document/COREDOC.h"
#include "core/objects/DRAWNOBJ.h"
#include "core/objects/PROPERTY.h"
#include "core/storage/DATASRC.h"
#include "core/view/COREVIEW.h"
#include "core/view/RENDERER.h"
#include "core/view/RENDERER_EXT.h"
#include "orbel/DXFORM.h"
#include "platform/com/automation.h"
#include "platform/com/object.h"

namespace {

using platform::com::InterfaceEntry;
using platform::com::InterfaceMap;

// Answered by the service objects made here only: the object's own address, uncounted.
constexpr IID IID_RenderService{0x5F0C2E61, 0x8B3D, 0x4A57, {0x9C, 0x12, 0x7E, 0x40, 0xD1, 0x6A, 0x23, 0xB8}};

constexpr VARIANT_BOOL TRUE_BOOL = -1;
constexpr VARIANT_BOOL FALSE_BOOL = 0;
constexpr std::uint32_t TRANSPARENT_BYTE = 0xFF000000u;

VARIANT_BOOL Bool(bool value) { return value ? TRUE_BOOL : FALSE_BOOL; }

class clsRenderService {
public:
    virtual void Detach() = 0;

protected:
    // Runs after the service's own destruction: the frame's exit comes last.
    ~clsRenderService() { clsMemberFrame frame; }
};

template <class D>
void* ServiceOf(D& object) {
    return static_cast<clsRenderService*>(&object);
}

clsRenderService* FindService(IUnknown* object) {
    void* found = nullptr;
    if (!object || FAILED(object->QueryInterface(IID_RenderService, &found))) return nullptr;
    return static_cast<clsRenderService*>(found);
}

class clsMapTransform final : public platform::com::ObjectBase<clsMapTransform, IMapTransform>,
                              public clsRenderService {
public:
    clsMapTransform(const clsTransform* transform, double scale) : m_pTransform(transform), m_dScale(scale) {}

    HRESULT Transform(double* x, double* y) override {
        clsMemberFrame frame;
        if (!m_pTransform) return E_FAIL;
        if (!x || !y) return E_POINTER;
        const double factor = GetUnitFactor();
        const clsDPoint device = m_pTransform->TransformPoint(clsDPoint(*x * factor, *y * factor));
        *x = device.x;
        *y = device.y;
        return S_OK;
    }
    HRESULT get_Scale(double* value) override {
        clsMemberFrame frame;
        if (!m_pTransform) return E_FAIL;
        if (!value) return E_POINTER;
        *value = m_dScale;
        return S_OK;
    }
    void Detach() override { m_pTransform = nullptr; }

    static InterfaceMap interface_map() {
        static constexpr InterfaceEntry entries[] = {
            platform::com::own<clsMapTransform, IMapTransform>(IID_IMapTransform),
            platform::com::raw_identity<clsMapTransform, &ServiceOf<clsMapTransform>>(IID_RenderService)};
        return entries;
    }

private:
    const clsTransform* m_pTransform;
    double m_dScale;
};

class clsMapProperty final : public platform::com::ObjectBase<clsMapProperty, IMapProperty>,
                             public clsRenderService {
public:
    clsMapProperty(clsProperty* property, clsCoreDoc* owner, clsDatasource* source = nullptr)
        : m_pProperty(property), m_Owner(owner), m_bOwned(owner != nullptr), m_Source(source),
          m_bOfSource(source != nullptr) {}

    HRESULT get_Color(std::uint32_t* value) override {
        return Get(value, [](const clsProperty& p) { return p.GetColor(); });
    }
    HRESULT put_Color(std::uint32_t value) override {
        // A reference holds its style ID where the colour would be.
        return Put([value](clsProperty& p) {
            if (!p.IsReference()) p.SetColor(value);
        });
    }
    HRESULT get_UseForSymbols(VARIANT_BOOL* value) override {
        return Get(value, [](const clsProperty& p) { return Bool(p.IsColourOpaque()); });
    }
    HRESULT put_UseForSymbols(VARIANT_BOOL value) override {
        return Put([value](clsProperty& p) {
            if (!p.IsReference()) p.SetColor(WithTransparency(p.GetColor(), value == 0));
        });
    }
    HRESULT get_FillBackColor(std::uint32_t* value) override {
        return Get(value, [](const clsProperty& p) { return p.GetFillBackColor(); });
    }
    HRESULT put_FillBackColor(std::uint32_t value) override {
        return Put([value](clsProperty& p) { p.SetFillBackColor(value); });
    }
    HRESULT get_FillBackColorTransparent(VARIANT_BOOL* value) override {
        return Get(value, [](const clsProperty& p) { return Bool(IsTransparentColour(p.GetPackedFillBackColor())); });
    }
    HRESULT put_FillBackColorTransparent(VARIANT_BOOL value) override {
        return Put([value](clsProperty& p) { p.SetFillBackColor(WithTransparency(p.GetFillBackColor(), value != 0)); });
    }
    HRESULT get_FillForeColor(std::uint32_t* value) override {
        return Get(value, [](const clsProperty& p) { return p.GetFillForeColor(); });
    }
    HRESULT put_FillForeColor(std::uint32_t value) override {
        return Put([value](clsProperty& p) { p.SetFillForeColor(value); });
    }
    HRESULT get_FillForeColorTransparent(VARIANT_BOOL* value) override {
        return Get(value, [](const clsProperty& p) { return Bool(IsTransparentColour(p.GetPackedFillForeColor())); });
    }
    HRESULT put_FillForeColorTransparent(VARIANT_BOOL value) override {
        return Put([value](clsProperty& p) { p.SetFillForeColor(WithTransparency(p.GetFillForeColor(), value != 0)); });
    }
    HRESULT get_LineStyle(std::int16_t* value) override {
        return Get(value, [](const clsProperty& p) { return static_cast<std::int16_t>(p.GetLineStyle()); });
    }
    HRESULT put_LineStyle(std::int16_t value) override {
        return Put([value](clsProperty& p) {
            p.SetLineStyle(static_cast<std::uint16_t>(value & 0xF));
            p.SetFillStyle(static_cast<std::uint16_t>((value >> 4) & 0x1F));
            p.SetNull(false);
        });
    }
    HRESULT get_FillStyle(std::int32_t* value) override {
        return Get(value, [](const clsProperty& p) { return static_cast<std::int32_t>(p.GetFillStyle()); });
    }
    HRESULT put_FillStyle(std::int32_t value) override {
        return Put([value](clsProperty& p) {
            p.SetFillStyle(static_cast<std::uint16_t>(value & 0x1F));
            p.SetNull(false);
        });
    }
    HRESULT get_LineStyleOnly(std::int32_t* value) override {
        return Get(value, [](const clsProperty& p) { return static_cast<std::int32_t>(p.GetLineStyleOnly()); });
    }
    HRESULT put_LineStyleOnly(std::int32_t value) override {
        return Put([value](clsProperty& p) {
            p.SetLineStyle(static_cast<std::uint16_t>(value & 0xF));
            p.SetNull(false);
        });
    }
    HRESULT get_LineThickness(std::int16_t* value) override {
        return Get(value, [](const clsProperty& p) { return p.GetLineThickness(); });
    }
    HRESULT put_LineThickness(std::int16_t value) override {
        return Put([value](clsProperty& p) {
            if (!p.IsReference()) p.SetLineThickness(value);
        });
    }
    HRESULT get_Visible(VARIANT_BOOL* value) override {
        return Get(value, [](const clsProperty& p) { return Bool(p.IsVisible()); });
    }
    HRESULT put_Visible(VARIANT_BOOL value) override {
        return Put([value](clsProperty& p) { p.SetVisible(value != 0); });
    }
    void Detach() override { m_pProperty = nullptr; }
    void Hold(IUnknown* holder) { m_Holder = platform::com::Ptr<IUnknown>::retain_raw(holder); }
    // Over a drawn object's entry for the property set, found afresh at each call.
    void BindToObject(clsDrawnObject* object, std::int32_t set) {
        m_Object.Reset(object);
        m_nSet = set;
        m_bOfObject = true;
    }

    static InterfaceMap interface_map() {
        static constexpr InterfaceEntry entries[] = {
            platform::com::own<clsMapProperty, IMapProperty>(IID_IMapProperty),
            platform::com::raw_identity<clsMapProperty, &ServiceOf<clsMapProperty>>(IID_RenderService)};
        return entries;
    }

private:
    static std::uint32_t WithTransparency(std::uint32_t rgb, bool transparent) {
        return (rgb & 0xFFFFFFu) | (transparent ? TRANSPARENT_BYTE : 0u);
    }
    template <class T, class F>
    HRESULT Get(T* value, F read) const {
        clsMemberFrame frame;
        clsProperty* property = Target();
        if (!property) return E_FAIL;
        if (!value) return E_POINTER;
        *value = read(*property);
        return S_OK;
    }
    template <class F>
    HRESULT Put(F write) {
        clsMemberFrame frame;
        clsProperty* property = Target();
        if (!property) return E_FAIL;
        write(*property);
        return S_OK;
    }

    // The property while it can be reached: a document's own goes with the document, a data
    // source's with its record.
    clsProperty* Target() const {
        if (m_bOwned && !m_Owner) return nullptr;
        if (m_bOfSource && !m_Source) return nullptr;
        if (m_bOfObject) return m_pProperty ? EntryOf(m_Object.Get(), m_nSet) : nullptr;
        return m_pProperty;
    }
    // A drawn object's entry moves when its list is rebuilt, and goes with the object.
    static clsProperty* EntryOf(clsDrawnObject* object, std::int32_t set) {
        clsPropertyList* list = object ? object->GetPropertyRef() : nullptr;
        for (std::int32_t i = 0; list && i < list->GetCount(); ++i) {
            std::int32_t id = 0;
            clsProperty* entry = list->GetAt(i, &id);
            if (entry && id == set) return entry;
        }
        return nullptr;
    }

    clsProperty* m_pProperty;
    clsWeakLink<clsCoreDoc> m_Owner;
    bool m_bOwned;
    clsWeakLink<clsDatasource> m_Source;
    bool m_bOfSource;
    clsWeakLink<clsDrawnObject> m_Object;
    std::int32_t m_nSet = 0;
    bool m_bOfObject = false;
    // The automation object the property lives in, kept alive while this object is.
    platform::com::Ptr<IUnknown> m_Holder;
};

class clsMapView final
    : public platform::com::ObjectBase<clsMapView, platform::com::DispatchImpl<clsMapView, IMapView>>,
      public clsRenderService {
public:
    explicit clsMapView(clsCoreView* view) : m_View(view) {}

    HRESULT get_ID(std::int32_t* value) override {
        clsMemberFrame frame;
        clsCoreView* view = m_View.Get();
        if (!view) return E_FAIL;
        if (!value) return E_POINTER;
        *value = static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(view));
        return S_OK;
    }
    HRESULT get_Document(IMapDocument** value) override {
        clsMemberFrame frame;
        clsCoreView* view = m_View.Get();
        if (!view) return E_FAIL;
        if (!value) return E_POINTER;
        clsCoreDoc* doc = view->GetDocument();
        *value = doc ? NewMapDocument(doc) : nullptr;
        return S_OK;
    }
    HRESULT get_Renderers(IDispatch** value) override {
        clsMemberFrame frame;
        clsCoreView* view = m_View.Get();
        if (!view) return E_FAIL;
        if (!value) return E_POINTER;
        *value = nullptr;
        clsRendererCollection* collection = view->GetRenderers();
        if (!collection) return E_FAIL;
        return collection->QueryInterface(platform::com::IID_IDispatch, reinterpret_cast<void**>(value));
    }
    // ---- The display records ----
    HRESULT get_DatasourceProperty(VARIANT SourceNameOrID, IMapDatasourceProperty** value) override {
        clsMemberFrame frame;
        clsCoreView* view = m_View.Get();
        if (!view) return E_FAIL;
        if (!value) return E_POINTER;
        *value = nullptr;
        // Named in the current document, as the document's own members name sources.
        const clsCoreDoc* doc = GetCurrentDoc();
        const std::uint16_t id = doc ? ResolveDatasourceID(*doc, SourceNameOrID) : NO_SOURCE_ID;
        if (id == NO_SOURCE_ID) return S_OK;
        clsDatasourceProperty record;
        view->FindDatasourceProperty(&record, id);
        *value = NewMapDatasourceProperty(id, record, view);
        return *value ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT get_AreaProperty(std::int32_t AreaID, IMapAreaProperty** value) override {
        clsMemberFrame frame;
        clsCoreView* view = m_View.Get();
        if (!view) return E_FAIL;
        if (!value) return E_POINTER;
        clsAreaProperty record;
        view->FindAreaProperty(&record, AreaID);
        *value = NewMapAreaProperty(AreaID, record, view);
        return *value ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT get_DefaultAreaProperty(IMapAreaProperty** value) override {
        return get_AreaProperty(clsCoreView::DEFAULT_AREA_PROPERTY, value);
    }
    // ---- Marker groups ----
    HRESULT get_MarkerGroupProperty(std::int16_t Group, IMapMarkerProperty** value) override {
        clsMemberFrame frame;
        clsCoreView* view = m_View.Get();
        if (!view) return E_FAIL;
        if (!value) return E_POINTER;
        *value = NewMapMarkerProperty(view->GetMarkerGroupRecord(Group), view);
        return *value ? S_OK : E_OUTOFMEMORY;
    }

    void Detach() override { m_View.Reset(); }
    void SetView(clsCoreView* view) { m_View.Reset(view); }
    clsCoreView* GetView() const { return m_View.Get(); }

    static InterfaceMap interface_map() {
        static constexpr InterfaceEntry entries[] = {
            platform::com::own<clsMapView, IMapView>(IID_IMapView),
            platform::com::own<clsMapView, IMapView>(platform::com::IID_IDispatch),
            platform::com::raw_identity<clsMapView, &ServiceOf<clsMapView>>(IID_RenderService)};
        return entries;
    }
    static const platform::com::MemberTable& member_table();

private:
    // A host may keep its MapView longer than the control keeps the view.
    clsWeakLink<clsCoreView> m_View;
};

constexpr platform::com::ParamDesc kViewRetLong[] = {{"pVal", platform::com::VT_I4, platform::com::PARAM_RETVAL}};
constexpr platform::com::ParamDesc kViewRetDispatch[] = {{"pVal", platform::com::VT_DISPATCH, platform::com::PARAM_RETVAL}};
constexpr platform::com::ParamDesc kViewSourceRecord[] = {
    {"SourceNameOrID", platform::com::VT_VARIANT}, {"pVal", platform::com::VT_DISPATCH, platform::com::PARAM_RETVAL}};
constexpr platform::com::ParamDesc kViewAreaRecord[] = {
    {"AreaID", platform::com::VT_I4}, {"pVal", platform::com::VT_DISPATCH, platform::com::PARAM_RETVAL}};
constexpr platform::com::ParamDesc kViewMarkerGroup[] = {
    {"Group", platform::com::VT_I2}, {"pVal", platform::com::VT_DISPATCH, platform::com::PARAM_RETVAL}};

// A member answering an object: its reference goes to the caller.
template <class T, HRESULT (clsMapView::*Get)(T**)>
HRESULT GivesViewObject(void* s, const platform::com::Call& c) {
    T* object = nullptr;
    const HRESULT hr = (static_cast<clsMapView*>(s)->*Get)(&object);
    if (SUCCEEDED(hr)) {
        c.result->vt = platform::com::VT_DISPATCH;
        c.result->pdispVal = object;
    }
    return hr;
}

constexpr platform::com::Member kViewMembers[] = {
    {"ID", platform::com::DISPID_AUTO, platform::com::INVOKE_PROPERTYGET, kViewRetLong,
     [](void* s, const platform::com::Call& c) {
         std::int32_t value = 0;
         const HRESULT hr = static_cast<clsMapView*>(s)->get_ID(&value);
         if (SUCCEEDED(hr)) c.return_i4(value);
         return hr;
     }},
    {"Document", platform::com::DISPID_AUTO, platform::com::INVOKE_PROPERTYGET, kViewRetDispatch,
     &GivesViewObject<IMapDocument, &clsMapView::get_Document>},
    {"Renderers", platform::com::DISPID_AUTO, platform::com::INVOKE_PROPERTYGET, kViewRetDispatch,
     &GivesViewObject<IDispatch, &clsMapView::get_Renderers>},
    {"DatasourceProperty", platform::com::DISPID_AUTO, platform::com::INVOKE_PROPERTYGET, kViewSourceRecord,
     &oainvoke::Calls<&clsMapView::get_DatasourceProperty, IMapDatasourceProperty*, platform::com::VT_DISPATCH,
                      platform::com::VT_VARIANT>},
    {"AreaProperty", platform::com::DISPID_AUTO, platform::com::INVOKE_PROPERTYGET, kViewAreaRecord,
     &oainvoke::Calls<&clsMapView::get_AreaProperty, IMapAreaProperty*, platform::com::VT_DISPATCH,
                      platform::com::VT_I4>},
    {"DefaultAreaProperty", platform::com::DISPID_AUTO, platform::com::INVOKE_PROPERTYGET, kViewRetDispatch,
     &GivesViewObject<IMapAreaProperty, &clsMapView::get_DefaultAreaProperty>},
    // ---- Marker groups ----
    {"MarkerGroupProperty", platform::com::DISPID_AUTO, platform::com::INVOKE_PROPERTYGET, kViewMarkerGroup,
     &oainvoke::Calls<&clsMapView::get_MarkerGroupProperty, IMapMarkerProperty*, platform::com::VT_DISPATCH,
                      platform::com::VT_I2>},
};

constexpr auto kViewFuncs = platform::com::describe_members(kViewMembers);
const platform::com::InterfaceDesc kIMapViewDesc{"IMapView", IID_IMapView, platform::com::InterfaceKind::Dual,
                                                 kViewFuncs};
const platform::com::ImplDesc kMapViewFaces[] = {{&kIMapViewDesc, platform::com::IMPLTYPEFLAG_FDEFAULT}};
// Not creatable: MapViews come from the control and the renderer only.
const platform::com::CoClassDesc kMapViewClassDesc{"MapView", CLSID_MapView, false, kMapViewFaces};

const platform::com::MemberTable& clsMapView::member_table() {
    static const platform::com::MemberTable table(kViewMembers, &kIMapViewDesc);
    return table;
}

const clsOrbelCoreEntry kIMapViewEntry(kIMapViewDesc, &clsMapView::member_table);
const clsOrbelCoreEntry kMapViewClassEntry(kMapViewClassDesc);

clsMapView* FindMapView(IUnknown* object) { return dynamic_cast<clsMapView*>(FindService(object)); }

}  // namespace

IMapTransform* NewMapTransform(const clsTransform* transform, double scale) {
    if (!transform) return nullptr;
    return platform::com::make_object<clsMapTransform>(transform, scale).detach();
}

IMapProperty* NewMapProperty(clsProperty* property, clsCoreDoc* owner) {
    if (!property) return nullptr;
    return platform::com::make_object<clsMapProperty>(property, owner).detach();
}

IMapProperty* NewMapProperty(clsProperty* property, clsCoreDoc* owner, clsDatasource* source) {
    if (!property) return nullptr;
    return platform::com::make_object<clsMapProperty>(property, owner, source).detach();
}

IMapProperty* NewMapPropertyOfObject(clsDrawnObject* object, std::int32_t set) {
    if (!object) return nullptr;
    // The record itself is looked up at each call; this only marks the object as attached.
    static clsProperty attached;
    auto made = platform::com::make_object<clsMapProperty>(&attached, nullptr);
    made->BindToObject(object, set);
    return made.detach();
}

IMapProperty* NewHeldMapProperty(clsProperty* property, IUnknown* holder) {
    if (!property) return nullptr;
    auto object = platform::com::make_object<clsMapProperty>(property, nullptr);
    object->Hold(holder);
    return object.detach();
}

IMapView* NewMapView(clsCoreView* view) { return platform::com::make_object<clsMapView>(view).detach(); }

bool SetMapViewTarget(IUnknown* view, clsCoreView* target) {
    clsMapView* found = FindMapView(view);
    if (!found) return false;
    found->SetView(target);
    return true;
}

clsCoreView* MapViewTarget(IUnknown* view) {
    clsMapView* found = FindMapView(view);
    return found ? found->GetView() : nullptr;
}

void DetachRenderService(IUnknown* service) {
    if (clsRenderService* found = FindService(service)) found->Detach();
}
