#include "core/automation/OARENDER.h"

#include "core/automation/OABASE.h"
#include "core/automation/OAPOINT.h"
#include "core/automation/OAVIEW_internal.h"
#include "core/document/ACTX.h"
#include "core/document/COREDOC.h"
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
    static void* Identity(clsMapProperty& object) { return &object; }

    static InterfaceMap interface_map() {
        static constexpr InterfaceEntry entries[] = {
            platform::com::own<clsMapProperty, IMapProperty>(IID_IMapProperty),
            platform::com::raw_identity<clsMapProperty, &ServiceOf<clsMapProperty>>(IID_RenderService),
            platform::com::raw_identity<clsMapProperty, &clsMapProperty::Identity>(CLSID_MapProperty)};
        return entries;
    }

    // The property while it can be reached: a document's own goes with the document, a data
    // source's with its record.
    clsProperty* Target() const {
        if (m_bOwned && !m_Owner) return nullptr;
        if (m_bOfSource && !m_Source) return nullptr;
        return m_pProperty;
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

    clsProperty* m_pProperty;
    clsWeakLink<clsCoreDoc> m_Owner;
    bool m_bOwned;
    clsWeakLink<clsDatasource> m_Source;
    bool m_bOfSource;
    // The automation object the property lives in, kept alive while this object is.
    platform::com::Ptr<IUnknown> m_Holder;
};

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

IMapProperty* NewHeldMapProperty(clsProperty* property, IUnknown* holder) {
    if (!property) return nullptr;
    auto object = platform::com::make_object<clsMapProperty>(property, nullptr);
    object->Hold(holder);
    return object.detach();
}

clsProperty* MapPropertyTarget(IUnknown* property) {
    void* found = nullptr;
    if (FAILED(SafeQueryInterface(property, CLSID_MapProperty, &found)) || !found) return nullptr;
    return static_cast<clsMapProperty*>(found)->Target();
}

void DetachRenderService(IUnknown* service) {
    if (clsRenderService* found = FindService(service)) found->Detach();
    else if (clsMapView* view = ObjectOfClass<clsMapView>(service)) view->SetTarget(nullptr);
}
